/*
 * Routes failures of the text log into the program's message box: installing registers a callback,
 * and each reported failure then has its German text built from path and reason and shown through
 * ui().
 */
#include "platform/ui/LogFailureMessage.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/TextLog.h"
#include "platform/ui/Ui.h"

namespace platform {

QString logFailureText(const QString &path, const QString &reason) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Die Protokolldatei") + crlf + QDir::fromNativeSeparators(path) + crlf +
           QStringLiteral("kann nicht geschrieben werden (") + reason + QStringLiteral(").") +
           crlf + crlf +
           QStringLiteral("Bis sie wieder beschreibbar ist, fehlen ihr die neuen Einträge.");
}

void installLogFailureMessages() {
    setLogFailureHandler([](const QString &path, const QString &reason) {
        // ui() is asked at the time of the failure, so an instance installed later with setUi()
        // shows the message too.
        ui().msgBox(logFailureText(path, reason), MB_OK | MB_ICONEXCLAMATION,
                    QCoreApplication::applicationName() + QStringLiteral(" Protokollfehler"));
    });
}

}  // namespace platform

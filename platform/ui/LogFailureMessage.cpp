#include "platform/ui/LogFailureMessage.h"

#include <QCoreApplication>

#include "platform/TextLog.h"
#include "platform/ui/Ui.h"

namespace platform {

void installLogFailureMessages() {
    setLogFailureHandler([](const QString &path, const QString &reason) {
        ui().msgBox(QStringLiteral("Die Protokolldatei\n") + path +
                        QStringLiteral("\nkann nicht geschrieben werden (") + reason +
                        QStringLiteral(").\n\nDie Einträge gehen verloren, bis sie wieder "
                                       "beschreibbar ist."),
                    MB_OK | MB_ICONEXCLAMATION, QCoreApplication::applicationName());
    });
}

}  // namespace platform

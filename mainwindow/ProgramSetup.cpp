#include "mainwindow/ProgramSetup.h"

#include <QDir>

#include "calibration/KonsFak.h"
#include "platform/TextLog.h"
#include "platform/ui/Ui.h"

namespace mainwindow {

QString logFailureText(const QString &path, const QString &reason) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Die Protokolldatei") + crlf + QDir::fromNativeSeparators(path) + crlf +
           QStringLiteral("kann nicht geschrieben werden (") + reason + QStringLiteral(").") +
           crlf + crlf +
           QStringLiteral("Bis sie wieder beschreibbar ist, fehlen ihr die neuen Einträge.");
}

void installLogFailureBox() {
    platform::setLogFailureHandler([](const QString &path, const QString &reason) {
        platform::ui().msgBox(logFailureText(path, reason),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION,
                              QStringLiteral("Corvane Protokollfehler"));
    });
}

void installCalibrationErrorBox() {
    setKonsFakErrorSink([](const QString &text, const QString &title) {
        platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONSTOP, title);
    });
}

bool displayAvailable() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString noDisplayLine() {
    return QStringLiteral(
        "Corvane: keine grafische Anzeige gefunden (DISPLAY ist leer). Starten Sie Corvane in "
        "einer "
        "Desktop-Sitzung, oder zur Probe ohne Bildschirm mit: xvfb-run -a bash tools/run.sh");
}

}  // namespace mainwindow

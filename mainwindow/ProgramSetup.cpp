/*
 * Sends calibration read errors to a message box and judges from three environment variables
 * whether a display can be expected.
 */
#include "mainwindow/ProgramSetup.h"

#include "calibration/KonsFak.h"
#include "platform/ui/Ui.h"

namespace mainwindow {

void installCalibrationErrorBox() {
    setKonsFakErrorSink([](const QString &text, const QString &title) {
        platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONSTOP, title);
    });
}

bool displayAvailable() {
    // One non-empty variable is enough; a variable set to an empty text counts as not set, and no
    // connection is tried.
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

#pragma once
// What the Corvane program installs before its main window loads, and the
// check that a display is there at all.
#include <QString>

namespace mainwindow {

// Shows the calibration files' read errors in a message box.
void installCalibrationErrorBox();

// Whether a graphical display can be reached: a platform named in
// QT_QPA_PLATFORM, or DISPLAY / WAYLAND_DISPLAY set.
bool displayAvailable();
// The one line printed instead of starting without a display.
QString noDisplayLine();

}  // namespace mainwindow

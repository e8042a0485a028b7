/*
 * Registers a callback that reads the primary screen's logical DPI anew at each call.
 */
#include "platform/ui/QtScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/ScreenMetrics.h"

namespace platform {

namespace {
double primaryScreenDpi() {
    // Without a GUI application there is no screen to ask, so the answer is 0.0.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 0.0;
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInch() : 0.0;
}
}  // namespace

void installScreenMetrics() {
    setLogicalDpiSource(&primaryScreenDpi);
}

}  // namespace platform

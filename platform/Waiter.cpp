/*
 * Blocks the calling thread or runs pending Qt events; without a QCoreApplication the pumps do
 * nothing.
 */
#include "platform/Waiter.h"

#include <QCoreApplication>
#include <QThread>

namespace platform {

namespace {
bool g_pauses = true;
}

void sleepMs(int ms) {
    // A negative time, cast to unsigned, would become a huge wait.
    if (g_pauses && ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void setPausesEnabled(bool on) {
    g_pauses = on;
}
bool pausesEnabled() {
    return g_pauses;
}

void pumpEvents() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void pumpEventsWithoutInput() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace platform

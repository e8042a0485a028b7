/*
 * Keeps a single armed point: armKillPoint() replaces the whole state, and killPoint() counts
 * matching passes down until it runs the action or ends the process.
 */
#include "platform/KillPoint.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

namespace platform {

namespace {

struct KillState {
    QByteArray name;  // empty: unarmed
    int remaining = 0;
    std::function<void()> action;  // empty: die
};

KillState g_kill;

}  // namespace

void armKillPoint(const QString &name, int pass, std::function<void()> action) {
    g_kill = KillState();
    if (name.isEmpty() || pass < 1)
        return;
    g_kill.name = name.toLatin1();
    g_kill.remaining = pass;
    g_kill.action = std::move(action);
}

void killPoint(const char *name) {
    if (g_kill.name.isEmpty() || std::strcmp(g_kill.name.constData(), name) != 0)
        return;
    // Armed with pass 3, the count goes 2, 1, 0 and the third pass gets through.
    if (--g_kill.remaining > 0)
        return;
    if (g_kill.action) {
        // Moved out and disarmed before the call, so the action may arm a new point and cannot
        // trigger itself again.
        const std::function<void()> action = std::move(g_kill.action);
        g_kill = KillState();
        action();
        return;
    }
    std::fflush(nullptr);
    std::raise(SIGKILL);
}

}  // namespace platform

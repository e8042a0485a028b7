#include "platform/KillPoint.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

struct KillState {
    QByteArray name;  // empty: unarmed
    int remaining = 0;
};

KillState g_kill;

}  // namespace

void armKillPoint(const QString &name, int pass) {
    g_kill = KillState();
    if (name.isEmpty() || pass < 1)
        return;
    g_kill.name = name.toLatin1();
    g_kill.remaining = pass;
}

void killPoint(const char *name) {
    if (g_kill.name.isEmpty() || std::strcmp(g_kill.name.constData(), name) != 0)
        return;
    if (--g_kill.remaining > 0)
        return;
    std::fflush(nullptr);
    std::raise(SIGKILL);
}

}  // namespace platform

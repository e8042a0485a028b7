/*
 * Routes programming() through one platform::Installed slot whose fallback gives a null dialog
 * and, by the inherited default, no sensor selection.
 */
#include "programming/ProgrammingServices.h"

#include "platform/Installed.h"

namespace {

class SilentProgramming : public ProgrammingServices {
public:
    QDialog *Dlg_Pgmieren(MainServices *) override { return nullptr; }
};

platform::Installed<ProgrammingServices, SilentProgramming> g_programming;

}  // namespace

ProgrammingServices &programming() {
    return g_programming.get();
}

void setProgramming(ProgrammingServices *p) {
    g_programming.install(p);
}

#include "programming/ProgrammingServices.h"

namespace {

class SilentProgramming : public ProgrammingServices {
public:
    QDialog *Dlg_Pgmieren(MainServices *) override { return nullptr; }
};

SilentProgramming g_silent;
ProgrammingServices *g_programming = nullptr;

}  // namespace

ProgrammingServices &programming() {
    return g_programming ? *g_programming : g_silent;
}

void setProgramming(ProgrammingServices *p) {
    g_programming = p;
}

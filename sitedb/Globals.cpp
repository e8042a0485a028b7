#include "sitedb/Globals.h"

ProgrammStand Programm;

void ProgrammStand::reset() {
    *this = ProgrammStand();
}

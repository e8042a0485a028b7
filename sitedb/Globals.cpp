/*
 * Holds the one shared settings object, whose reset restores the declared defaults.
 */
#include "sitedb/Globals.h"

ProgrammState Programm;

void ProgrammState::reset() {
    *this = ProgrammState();
}

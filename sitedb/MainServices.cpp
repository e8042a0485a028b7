/*
 * Keeps the installed services, which it does not own, and the shared flags; without services,
 * auswahl() empties and returns one static selection.
 */
#include "sitedb/MainServices.h"

#include "sitedb/Selection.h"

namespace {
MainServices *g_services = nullptr;
}

MainServices *mainServices() {
    return g_services;
}
void setMainServices(MainServices *s) {
    g_services = s;
}

Selection &auswahl() {
    if (g_services)
        return g_services->auswahl();
    static Selection ohneFenster;
    ohneFenster.leeren();
    return ohneFenster;
}

MainFlagsState MainFlags;

void MainFlagsState::reset() {
    *this = MainFlagsState();
}

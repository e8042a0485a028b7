#include "sitedb/MainServices.h"

namespace {
MainServices *g_services = nullptr;
}

MainServices *mainServices() {
    return g_services;
}
void setMainServices(MainServices *s) {
    g_services = s;
}

MainFlagsStand MainFlags;

void MainFlagsStand::reset() {
    *this = MainFlagsStand();
}

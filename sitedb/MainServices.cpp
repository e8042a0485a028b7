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

bool bNeueDaten = false;
bool bFirstTick = true;
bool bIsPgmDlg = false;
bool bLetzteMesswerte = false;

#include "mainwindow/ViewFlags.h"

namespace {
ViewFlags g_flags;
}

ViewFlags &viewFlags() {
    return g_flags;
}

bool &bObjektGewaehlt = g_flags.bObjektGewaehlt;
bool &bBereichGewaehlt = g_flags.bBereichGewaehlt;
bool &bKKSTabAktiv = g_flags.bKKSTabAktiv;
bool &bKartexEmpfang = g_flags.bKartexEmpfang;
bool &bSensorPgmErlaubt = g_flags.bSensorPgmErlaubt;
bool &bGrafikMoeglich = g_flags.bGrafikMoeglich;
bool &bDruckGrafik = g_flags.bDruckGrafik;
bool &bDruckTabelle = g_flags.bDruckTabelle;
bool &bModemAktiv = g_flags.bModemAktiv;
bool &bNurFernwerte = g_flags.bNurFernwerte;
QString &sDruckTitel = g_flags.sDruckTitel;

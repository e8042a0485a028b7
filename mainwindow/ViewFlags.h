#pragma once
// What the current selection and the shown view allow: the flags the tree
// selection, the tab dispatch and the view builders set and the menu and
// toolbar states are derived from. One program-wide object; the names
// below are references into it.
#include "views/engine/ViewState.h"

using ViewFlags = views::ViewFlags;

ViewFlags &viewFlags();

extern bool &bObjektGewaehlt;
extern bool &bBereichGewaehlt;
extern bool &bKKSTabAktiv;
extern bool &bKartexEmpfang;
extern bool &bSensorPgmErlaubt;
extern bool &bGrafikMoeglich;
extern bool &bDruckGrafik;
extern bool &bDruckTabelle;
extern bool &bModemAktiv;
extern bool &bNurFernwerte;
extern QString &sDruckTitel;

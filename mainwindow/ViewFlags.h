#pragma once
// What the current selection and the shown view allow: the flags the tree
// selection, the tab dispatch and the view builders set and the menu and
// toolbar states are derived from. One program-wide object; the names
// below are references into it.
#include <QString>

struct ViewFlags {
    bool bObjektGewaehlt = false;    // a protected object is the selection
    bool bBereichGewaehlt = false;   // an area is the selection
    bool bKKSTabAktiv = false;       // an object is shown with its KKS tab
    bool bKartexEmpfang = true;      // the handheld tool receives (else sends)
    bool bSensorPgmErlaubt = false;  // sensor programming is possible
    bool bGrafikMoeglich = false;    // a chart exists for the shown view
    bool bDruckGrafik = false;       // series view shown: table and plot report
    bool bDruckTabelle = false;      // the shown view prints as a table
    bool bModemAktiv = false;        // the modem is switched on
    // The series view shows the remote values of one date, not a series.
    bool bNurFernwerte = false;
    // Caption of the table report.
    QString sDruckTitel;

    void reset() { *this = ViewFlags(); }
};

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

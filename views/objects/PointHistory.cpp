// The history of one measuring point (view 8): every value record of the
// point, newest first. Only the comment can be edited; rows can be deleted.
// On an LKS site the point's two tabs "MESS" and "LKS" are shown, "MESS"
// selected.
#include "sitedb/Globals.h"
#include "sitedb/Kundenprofil.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/ValueItems.h"
#include "views/engine/ViewBuilders.h"
#include "views/objects/AreaBuilders.h"
#include "views/objects/MesswertColumns.h"
#include "views/objects/MesswertKopf.h"
#include "views/objects/ViewFrame.h"

namespace views {

ViewDef AreaBuilders::Grid_ShowMPHistorie(qint32 punktId) {
    Selection sel = auswahl();
    // sel is a local copy; the new point takes effect only through v.auswahl at the end.
    sel.MPID = punktId;
    ViewDef v = viewFrame(8);
    v.gridModus = 0;
    v.bGrafikMoeglich = true;
    v.bDruckTabelle = true;
    Permissions &p = v.permissions;
    p.allowUpdate = true;
    p.allowAddNew = false;
    p.allowDelete = true;
    p.allowRowSelect = true;
    p.marqueeStyle = 1;
    p.delErlaubt = true;
    v.alignment = Rechts;

    ColumnDef id = column(QStringLiteral("MP_ID"), QStringLiteral("ID"), 0, Rechts);
    id.visible = false;
    v.addColumn(id);
    ColumnDef datum = column(QStringLiteral("Datum"), QStringLiteral("Datum"),
                             ViewBuilders::state().GridBreite_DatumZeit, Zentriert);
    datum.numberFormat = Programm.sDateTimeFormat;
    datum.locked = true;
    v.addColumn(datum, Role::Datum);
    ColumnDef typ = column(QStringLiteral("MessTyp"), QStringLiteral("Typ"), 30, Zentriert);
    SetValueItems_TypSymbol(typ);
    typ.locked = true;
    v.addColumn(typ);
    // ID, Datum and Typ hold indexes 0 to 2, so the twelve measured-value columns start at 3 and
    // the call returns 14. Passing true locks them, which leaves the comment as the one column
    // with a write target.
    const int letzte = Grid_AddMesswertColumns(v, 3, true, sel.Korrosionsmeter != 0);
    ColumnDef komm =
        column(QStringLiteral("Kommentar"), QStringLiteral("\rKommentar\r\r"), 150, Links);
    // The row's record is found by MW_ID, the alias of MP_MW.ID. MP_ID would not do as key, since
    // the rows of this view share the same point.
    komm.write =
        writesTo(QStringLiteral("MP_MW"), QStringLiteral("Kommentar"), QStringLiteral("MW_ID"));
    komm.freeText = true;
    // Cuts the list to 15 columns, so that the comment lands at index 15, directly behind the
    // measured values.
    v.columns.resize(letzte + 1);
    v.addColumn(komm);

    sel.setzeMesspunkt(Get_Messpunkt(punktId));
    messwertKopf(v.header, 8, sel);

    // The LEFT JOIN starts from the point, so a point without values still gives one row, with
    // MW_ID and the value fields null. The differences StromD and MikD are worked out here and are
    // null as soon as one operand is null.
    v.sql.text = QStringLiteral(
        "SELECT MP_MW.MP_ID, MP_MW.ID AS MW_ID, MP_MW.Datum, MP_MW.Kan1E, MP_MW.Kan1A, "
        "MP_MW.Kan1AC, MP_MW.Kan2E, MP_MW.Kan2A, MP_MW.Kan2AC, MP_MW.StromE, MP_MW.StromA, "
        "MP_MW.StromE - MP_MW.StromA AS StromD, MP_MW.MikE, MP_MW.MikA, "
        "MP_MW.MikE - MP_MW.MikA AS MikD, MP_MW.RRohr, MP_MW.MessTyp, MP_MW.Kommentar, "
        "MP_MW.QM FROM Messpunkte LEFT JOIN MP_MW ON Messpunkte.ID = MP_MW.MP_ID "
        "WHERE Messpunkte.ID = :MP_ID ORDER BY MP_MW.Datum DESC");
    v.sql.values = {BoundValue::fixed(QStringLiteral("MP_ID"), punktId)};
    // Deletion goes by MW_ID as well, so it removes the value record and leaves the point.
    v.deleteTarget = {QStringLiteral("MP_MW"), QStringLiteral("MW_ID")};

    const bool lks = IsLKSAnlage(sel);
    v.tabStripVisible = lks;
    v.pointTabs = lks;
    // Tab 1 is "MESS"; the watchdog list sets 2. The number is set on every site, but the tabs
    // show only where lks is true.
    v.pointTab = 1;
    v.auswahl = sel;
    return v;
}

}  // namespace views

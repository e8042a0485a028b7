// The watchdog list of an LKS station point (view 9): the watched points
// with area, object, number, type, symbol, location and the state of the
// latest watchdog analysis. Rows can be deleted, not edited; a deleted row
// removes only its MP_Watchdog record.
#include <utility>

#include "decoding/LKS.h"
#include "sitedb/Kundenprofil.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/ValueItems.h"
#include "views/engine/ViewBuilders.h"
#include "views/objects/AreaBuilders.h"
#include "views/objects/MesswertKopf.h"
#include "views/objects/ViewFrame.h"

namespace views {

namespace {

void watchdogSpalten(ViewDef &v, const Selection &sel) {
    ColumnDef id = column(QStringLiteral("MP_ID"), QStringLiteral("ID"), 0, Links);
    id.visible = false;
    v.addColumn(id);
    for (const auto &[feld, titel] :
         {std::pair{QStringLiteral("Eigentuemer_1.Name"), QStringLiteral("Bereich")},
          std::pair{QStringLiteral("Schutzobjekte_1.Name"), QStringLiteral("Schutzobjekt")}}) {
        ColumnDef name = column(feld, titel, 150, Links);
        name.freeText = true;
        v.addColumn(name);
    }
    ColumnDef nummer =
        column(QStringLiteral("Nummer"), QStringLiteral("Nummer"), Get_KundenWert(55, 100, sel), Links);
    nummer.allowSizing = true;
    v.addColumn(nummer, Role::Nummer);
    v.addColumn(column(QStringLiteral("Typ"), QStringLiteral("Typ"), 45, Links), Role::Typ);
    ColumnDef sym = column(QStringLiteral("Typ"), QStringLiteral("Sym"), 30, Zentriert);
    sym.numberFormat = kFormatTextEvent;
    SetValueItems_TypSymbol(sym);
    sym.locked = true;
    v.addColumn(sym, Role::Sym);
    ColumnDef ort =
        column(QStringLiteral("Ort"), QStringLiteral("Örtlichkeit"), GridBreite_Ort(0), Links);
    ort.allowSizing = ort.freeText = true;
    v.addColumn(ort, Role::Ort);
    ColumnDef wd = unboundColumn(QStringLiteral("Watchdog"), 70, Zentriert);
    wd.fetchStyle = true;
    v.addColumn(wd, Role::Watchdog);
    // The right-most column takes the free width.
    v.addColumn(unboundColumn(QString(), 0, Links));
}

}  // namespace

ViewDef AreaBuilders::Grid_ShowWatchdogs(qint32 punktId) {
    // The analysis shows its progress window, which lets window events run:
    // a view built meanwhile is the newer choice and stays shown.
    // While an analysis runs its tables are not whole: the view is not built.
    const quint64 vorher = ViewBuilders::state().angewendet;
    if (!lksZustand().LKS_AnalyseAktuell)
        LKS_Analyse();

    if (ViewBuilders::state().angewendet != vorher || LKS_AnalyseLaeuft()) {
        ViewDef ueberholt;
        ueberholt.ueberholt = true;
        return ueberholt;
    }

    Selection sel = auswahl();
    sel.MPID = punktId;
    ViewDef v = viewFrame(9);
    v.gridModus = 0;
    v.bGrafikMoeglich = false;
    v.bDruckTabelle = false;
    Permissions &p = v.permissions;
    p.allowUpdate = false;
    p.allowAddNew = false;
    p.allowDelete = true;
    p.allowRowSelect = true;
    p.marqueeStyle = 1;
    p.delErlaubt = true;
    v.alignment = Links;
    watchdogSpalten(v, sel);

    sel.setzeMesspunkt(Get_Messpunkt(punktId));
    messwertKopf(v.header, 9, sel);
    v.shownControls = {GridControl::btnLKS};
    v.callMenuRefresh = true;

    v.sql.text = QStringLiteral(
        "SELECT MP_Watchdog.ID AS WD_ID, MP_Watchdog.MP_ID, MP_Watchdog.MPWATCH_ID, "
        "Eigentuemer_1.Name AS \"Eigentuemer_1.Name\", "
        "Schutzobjekte_1.Name AS \"Schutzobjekte_1.Name\", "
        "Messpunkte_1.Nummer, Messpunkte_1.Typ, Messpunkte_1.Ort "
        "FROM MP_Watchdog "
        "INNER JOIN Messpunkte ON Messpunkte.ID = MP_Watchdog.MP_ID "
        "INNER JOIN Messpunkte AS Messpunkte_1 ON MP_Watchdog.MPWATCH_ID = Messpunkte_1.ID "
        "INNER JOIN Schutzobjekte AS Schutzobjekte_1 ON Messpunkte_1.SO_ID = Schutzobjekte_1.ID "
        "INNER JOIN Eigentuemer AS Eigentuemer_1 ON Schutzobjekte_1.E_ID = Eigentuemer_1.ID "
        "WHERE Messpunkte.ID = :MP_ID ORDER BY Messpunkte_1.Nummer COLLATE NR ASC");
    v.sql.values = {BoundValue::fixed(QStringLiteral("MP_ID"), punktId)};
    v.deleteTarget = {QStringLiteral("MP_Watchdog"), QStringLiteral("WD_ID")};

    v.tabStripVisible = IsLKSAnlage(sel);
    v.auswahl = sel;
    v.pointTabs = true;
    v.pointTab = 2;
    return v;
}

}  // namespace views

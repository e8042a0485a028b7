// The measured values of a protected object (view 7): one row per point and
// value, from one stored series, from the latest value of every point or
// from the remote values of one date and time. The builder sets up the
// columns and the series controls; the loader switches between the sources
// while the table keeps its position.
#include <QSqlError>
#include <QSqlQuery>

#include "sitedb/Datenbank.h"
#include "sitedb/DbZeit.h"
#include "sitedb/Globals.h"
#include "sitedb/Kundenprofil.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/ValueItems.h"
#include "views/engine/ViewBuilders.h"
#include "views/objects/AreaBuilders.h"
#include "views/objects/Log.h"
#include "views/objects/MesswertColumns.h"
#include "views/objects/MesswertKopf.h"
#include "views/objects/ViewFrame.h"

namespace views {

namespace {

// The value fields every source selects after the point fields.
const QString kWerte = QStringLiteral(
    "MP_MW.ID AS MW_ID, MP_MW.Kan1E, MP_MW.Kan1A, MP_MW.Kan2E, MP_MW.Kan2A, MP_MW.Kan1AC, "
    "MP_MW.Kan2AC, MP_MW.StromE, MP_MW.StromA, MP_MW.StromE - MP_MW.StromA AS StromD, "
    "MP_MW.MikE, MP_MW.MikA, MP_MW.MikE - MP_MW.MikA AS MikD, MP_MW.RRohr, MP_MW.Res, "
    "MP_MW.Kommentar, MP_MW.QM ");

const QString kPunktFelder = QStringLiteral(
    "SELECT Messpunkte.Nummer, MP_MW.Datum, MP_MW.MessTyp, Messpunkte.Typ, Messpunkte.Meter, "
    "Messpunkte.Ort, Messpunkte.Section, Messpunkte.DN, Messpunkte.ID, "
    "Messpunkte.ID AS MP_ID, Messpunkte.SO_ID, ");

void punktSpalten(ViewDef &v, const Selection &sel) {
    ColumnDef id = column(QStringLiteral("MP_ID"), QStringLiteral("ID"), 0);
    id.visible = false;
    v.addColumn(id);
    ColumnDef nummer =
        column(QStringLiteral("Nummer"), QStringLiteral("Nummer"), Get_KundenWert(55, 100, sel), Links);
    nummer.locked = nummer.allowSizing = true;
    v.addColumn(nummer, Role::Nummer);
    ColumnDef typ = column(QStringLiteral("Typ"), QStringLiteral("Typ"), 45, Links);
    typ.locked = true;
    v.addColumn(typ, Role::Typ);
    ColumnDef sym = unboundColumn(QStringLiteral("Sym"), 30, Zentriert);
    sym.numberFormat = kFormatTextEvent;
    SetValueItems_TypSymbol(sym);
    v.addColumn(sym, Role::Sym);
    ColumnDef meter = column(QStringLiteral("Meter"), QStringLiteral("Meter"), 50, Rechts);
    meter.numberFormat = QStringLiteral("###,##0 ");
    meter.locked = meter.allowSizing = true;
    v.addColumn(meter, Role::Meter);
    ColumnDef ort =
        column(QStringLiteral("Ort"), QStringLiteral("Örtlichkeit"), GridBreite_Ort(1), Links);
    ort.locked = ort.allowSizing = ort.freeText = true;
    v.addColumn(ort, Role::Ort2);
    ColumnDef datum = column(QStringLiteral("Datum"), QStringLiteral("Datum"),
                             std::max(20, ViewBuilders::state().GridBreite_Datum - 9), Links);
    datum.numberFormat = Programm.sDateFormat + QStringLiteral("   HH:mm");
    datum.locked = datum.allowSizing = true;
    v.addColumn(datum, Role::Datum);
    ColumnDef art = column(QStringLiteral("MessTyp"), QStringLiteral("Typ"), 30, Zentriert);
    SetValueItems_TypSymbol(art);
    art.locked = true;
    v.addColumn(art, Role::MessTyp);
}

// The series view shows no corrosion meter columns: `sel` says no meter.
void wertSpalten(ViewDef &v, Selection &sel) {
    sel.Korrosionsmeter = 0;
    Grid_AddMesswertColumns(v, 8, false, false);
    const bool selvaro = Programm.KundenProfil == QLatin1String("SELVARO_CV");
    ColumnDef res =
        column(QStringLiteral("Res"), QStringLiteral("Wider-\rstand"), selvaro ? 0 : 45, Rechts);
    res.visible = !selvaro;
    res.numberFormat = kFormatTextEvent;
    res.fetchStyle = true;
    res.write = writesTo(QStringLiteral("MP_MW"), QStringLiteral("Res"), QStringLiteral("MW_ID"));
    v.addColumn(res, Role::Res);
    ColumnDef komm =
        column(QStringLiteral("Kommentar"), QStringLiteral("\rKommentar\r\r"), 150, Links);
    komm.write =
        writesTo(QStringLiteral("MP_MW"), QStringLiteral("Kommentar"), QStringLiteral("MW_ID"));
    komm.freeText = true;
    v.addColumn(komm);
}

SqlDef serie(qint32 soId, qint32 messreiheId) {
    SqlDef s;
    s.text = kPunktFelder + kWerte +
             // The series' values first (its index), then their points.
             QStringLiteral("FROM MP_MW CROSS JOIN Messpunkte ON Messpunkte.ID = MP_MW.MP_ID "
                            "WHERE MP_MW.MessreiheID = :MessreiheID "
                            "AND Messpunkte.SO_ID = :SO_ID ");
    s.values = {BoundValue::fixed(QStringLiteral("SO_ID"), soId),
                BoundValue::fixed(QStringLiteral("MessreiheID"), messreiheId)};
    return s;
}

SqlDef fernwerte(qint32 soId, const QString &datumZeit) {
    SqlDef s;
    s.text = kPunktFelder + kWerte +
             QStringLiteral("FROM Messpunkte INNER JOIN MP_MW ON Messpunkte.ID = MP_MW.MP_ID "
                            "WHERE Messpunkte.SO_ID = :SO_ID AND MP_MW.Datum = :Datum "
                            "AND MP_MW.MessTyp = 2 ");
    s.values = {BoundValue::fixed(QStringLiteral("SO_ID"), soId),
                BoundValue::fixed(QStringLiteral("Datum"), datumZeit)};
    return s;
}

}  // namespace

SqlDef AreaBuilders::letzteMesswerte(qint32 soId) {
    SqlDef s;
    s.text = QStringLiteral("SELECT [AB MP_MW Last].Nummer, MP_DFU.VL_ID, [AB MP_MW Last].Typ, "
                            "[AB MP_MW Last].Meter, [AB MP_MW Last].Ort, [AB MP_MW Last].Section, "
                            "[AB MP_MW Last].DN, [AB MP_MW Last].ID, [AB MP_MW Last].ID AS MP_ID, "
                            "MP_MW.Datum, MP_MW.MessTyp, ") +
             kWerte +
             QStringLiteral("FROM [AB MP_MW Last] "
                            "LEFT JOIN MP_MW ON MP_MW.MP_ID = [AB MP_MW Last].ID "
                            "AND MP_MW.Datum = [AB MP_MW Last].Datum "
                            "LEFT JOIN MP_DFU ON [AB MP_MW Last].ID = MP_DFU.MP_ID "
                            "WHERE [AB MP_MW Last].SO_ID = :SO_ID ");
    s.values = {BoundValue::fixed(QStringLiteral("SO_ID"), soId)};
    return s;
}

QList<QTime> AreaBuilders::Messzeiten(qint32 soId, const QDate &datum) {
    QList<QTime> zeiten;
    QSqlQuery q(dbMain());
    // The day's bounds from its digits: a midnight the local clock skips
    // bounds the day all the same.
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT DISTINCT time(MP_MW.Datum) AS Messzeit "
                                      "FROM Messpunkte INNER JOIN MP_MW "
                                      "ON Messpunkte.ID = MP_MW.MP_ID "
                                      "WHERE Messpunkte.SO_ID = ? AND MP_MW.Datum >= ? "
                                      "AND MP_MW.Datum < ? AND MP_MW.Messtyp = 2 "
                                      "ORDER BY Messzeit DESC"),
                       {soId, Zeitstempeltext(datum, QTime(0, 0)),
                        Zeitstempeltext(datum.addDays(1), QTime(0, 0))})) {
        qCWarning(lcViews) << "times of the remote values not read:" << q.lastError().text();
        return zeiten;
    }
    while (q.next()) {
        const QTime t = QTime::fromString(q.value(0).toString(), QStringLiteral("HH:mm:ss"));
        if (t.isValid())
            zeiten << t;
    }
    SqlZuEnde(q);
    return zeiten;
}

bool AreaBuilders::bLetzteMesswerte() const {
    return MainFlags.bLetzteMesswerte;
}

ViewDef AreaBuilders::Grid_ShowMesswerte(qint32 objektId) {
    Fill_MPSensoren(objektId);
    Selection sel = auswahl();
    sel.SObjektID = objektId;
    ViewDef v = viewFrame(7);
    v.gridModus = 0;
    v.bDruckGrafik = true;
    v.bDruckTabelle = false;
    v.bGrafikMoeglich = false;
    v.callMenuRefresh = true;
    v.headLines = 3;
    Permissions &p = v.permissions;
    p.allowUpdate = true;
    p.allowAddNew = false;
    p.marqueeStyle = 1;
    p.allowRowSelect = false;
    p.delErlaubt = false;
    v.alignment = Rechts;
    punktSpalten(v, sel);
    wertSpalten(v, sel);
    messwertKopf(v.header, 7, sel);

    // The point list until the series controls load a source.
    v.sql.text =
        QStringLiteral("SELECT Messpunkte.ID, Messpunkte.Nummer, Messpunkte.Typ, Messpunkte.Meter "
                       "FROM Messpunkte WHERE Messpunkte.SO_ID = :SO_ID ");
    v.sql.values = {BoundValue::fixed(QStringLiteral("SO_ID"), objektId)};
    v.pointOrder = true;
    v.seriesRow = true;
    v.tabStripVisible = true;
    v.auswahl = sel;
    return v;
}

SqlDef AreaBuilders::Grid_LoadMessreihe(qint32 messreiheId, Selection &sel) {
    sel.ohneReihe();
    sel.MessreiheID = messreiheId;
    const ViewState &s = ViewBuilders::state();
    if (s.fernDatum) {
        // The values of the time chosen, as stored (midnight's at 00:00:01);
        // without one, of the date's midnight, which normally has none.
        sel.FernwerteZeit = {*s.fernDatum, s.fernZeit.isValid() ? s.fernZeit : QTime(0, 0)};
        sel.MessreiheDatum = QLocale().toString(*s.fernDatum, Programm.sDateFormat) +
                             QLatin1Char(' ') + sel.FernwerteZeit.zeit.toString(u"HH:mm");
        MainFlags.bLetzteMesswerte = false;
        return fernwerte(sel.SObjektID,
                         Zeitstempeltext(sel.FernwerteZeit.datum, sel.FernwerteZeit.zeit));
    }
    if (messreiheId != 0) {
        sel.setzeSchutzobjekt(Get_Schutzobjekt(sel.SObjektID, sel.MessreiheID));
        MainFlags.bLetzteMesswerte = false;
        return serie(sel.SObjektID, messreiheId);
    }
    MainFlags.bLetzteMesswerte = true;
    return letzteMesswerte(sel.SObjektID);
}

}  // namespace views

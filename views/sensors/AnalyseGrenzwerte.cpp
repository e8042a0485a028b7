// The two limit lists: point values of the last days outside the limit band
// of their point (view 16) and off potentials above the level-1 limit of
// -0.85 V (view 15), newest first, with the hour filter box "nur für
// streustromarme Zeit" that keeps only readings taken before 05:00.
#include <QStringList>

#include "platform/Clock.h"
#include "sitedb/Globals.h"
#include "sitedb/Grenzwerte.h"
#include "views/engine/ValueItems.h"
#include "views/objects/ViewFrame.h"
#include "views/sensors/AnalyseFrame.h"
#include "views/sensors/SensorBuilders.h"

namespace views {

namespace {

// The readings of the last three days are those after 00:00 of today - 3.
constexpr int kTage = 3;

// Up to this many limit records that set a bound count as few (see
// grenzSql).
constexpr int kWenigeGrenzen = 1000;

// The clock mode of the row's sensor in its first statistics of the
// reading's day, read with the list: Null without statistics, an empty text
// for statistics without a clock mode (the Takt column shows it).
const QString kTaktFeld = QStringLiteral(
    "(SELECT IFNULL(SensorStat.TaktModus, '') FROM SensorStat "
    "WHERE SensorStat.Sensor_ID = MP_DFU.VL_ID "
    "AND SensorStat.Datum = substr(MP_MW.Datum, 1, 10) || ' 00:00:00' "
    "ORDER BY SensorStat.ID LIMIT 1) AS TaktModus");

// The readings are the outer loop (CROSS JOIN keeps them there), walked
// newest first through their Datum index: the first screen costs the rows
// of the newest readings, not a walk over every point of the site and a
// sort of every match. The limit band of a reading's point is its limit
// record read through MP_GRENZ's MP_ID index, in the form the work table
// holds it; a point without a limit record has no bounds.
QString grenzSql(bool band, bool datumsFenster, bool stundenFilter) {
    QString sql = QStringLiteral(
        "SELECT Eigentuemer.Name AS \"Eigentuemer.Name\", MP_DFU.VL_ID, Sensoren.Serial, "
        "Schutzobjekte.Name AS \"Schutzobjekte.Name\", Messpunkte.Nummer, Messpunkte.Typ, "
        "Messpunkte.Ort, MP_MW.Datum, MP_MW.Kan1E, MP_MW.Kan1A, MP_MW.Kan1AC, MP_MW.Kan2E, "
        "MP_MW.Kan2A, MP_MW.Kan2AC, MP_MW.StromE, MP_MW.StromA, "
        "MP_MW.StromE - MP_MW.StromA AS StromD, ") + kTaktFeld;
    QStringList baender;
    for (const char *k : kGrenzGroessen) {
        const QString x = QLatin1String(k);
        if (band)
            sql += QStringLiteral(", Grenzen.%1_Dn, Grenzen.%1_Up").arg(x);
        // The bounds are single-precision numbers: the value is compared in
        // the same precision, so a value equal to its bound stays inside.
        // Rounding keeps the order, so only a value beyond its bound in
        // full precision can be beyond it in single precision: the cheap
        // test first spares the rounding for every value inside its band.
        baender << QStringLiteral("((MP_MW.%1 < Grenzen.%1_Up AND SINGLE(MP_MW.%1) < "
                                  "Grenzen.%1_Up) OR (MP_MW.%1 > Grenzen.%1_Dn AND "
                                  "SINGLE(MP_MW.%1) > Grenzen.%1_Dn))")
                       .arg(x);
    }
    sql += QStringLiteral(" FROM MP_MW ");
    // A point without a limit record has no bounds and so never a row: its
    // readings need no further look-up.
    if (band)
        sql += QStringLiteral("CROSS JOIN (") + GrenzwertZeilenSql() +
               QStringLiteral(") AS Grenzen ON Grenzen.MP_ID = MP_MW.MP_ID ");
    sql += QStringLiteral("CROSS JOIN Messpunkte ON Messpunkte.ID = MP_MW.MP_ID "
                          "CROSS JOIN Schutzobjekte ON Schutzobjekte.ID = Messpunkte.SO_ID "
                          "CROSS JOIN Eigentuemer ON Eigentuemer.ID = Schutzobjekte.E_ID "
                          "LEFT JOIN MP_DFU ON MP_DFU.MP_ID = Messpunkte.ID "
                          "LEFT JOIN Sensoren ON Sensoren.ID = MP_DFU.VL_ID");
    QStringList wo;
    if (datumsFenster)
        wo << QStringLiteral("MP_MW.Datum > :ab");
    if (stundenFilter)
        wo << QStringLiteral("CAST(strftime('%H', MP_MW.Datum) AS INTEGER) < 5");
    if (band) {
        // Where few limit records set a bound, a reading whose point has
        // none of them can be outside its band only beyond the bounds of a
        // side without a limit: the others are passed over after a look
        // into the small index of those points (MP_GRENZ_Wirksam, made at
        // every opening where it is missing), before the point's records
        // are read. Where many records set one, the look would cost as much
        // as reading the records: then it is left out, counted once per run
        // of the query in that index (a scan of the table and its
        // conditions would cost some 100 ms at 100 000 points; the index
        // holds the columns the condition reads). The index is named: the
        // figures SQLite keeps on a database analysed before the index was
        // made would have it take the table's MP_ID index, and read every
        // record after all.
        const QString wirksam = GrenzwertWirksamSql();
        wo << QStringLiteral("((SELECT count(*) FROM (SELECT 1 FROM MP_GRENZ INDEXED BY "
                             "MP_GRENZ_Wirksam WHERE %1 LIMIT %2)) >= %2 OR EXISTS (SELECT 1 FROM "
                             "MP_GRENZ INDEXED BY MP_GRENZ_Wirksam WHERE MP_GRENZ.MP_ID = "
                             "MP_MW.MP_ID AND (%1)) OR %3)")
                  .arg(wirksam)
                  .arg(kWenigeGrenzen)
                  .arg(GrenzwertJenseitsSql());
    }
    wo << (band ? QLatin1Char('(') + baender.join(QStringLiteral(" OR ")) + QLatin1Char(')')
                : QStringLiteral("MP_MW.Kan1A > -0.85"));
    sql += QStringLiteral(" WHERE ") + wo.join(QStringLiteral(" AND "));
    sql += QStringLiteral(
        " ORDER BY MP_MW.Datum DESC, Eigentuemer.Name COLLATE DE, Schutzobjekte.Name COLLATE DE, "
        "Messpunkte.Nummer COLLATE NR");
    return sql;
}

ColumnDef kanal(const char *feld, const QString &caption, int width, const char *format,
                const QColor &farbe) {
    ColumnDef c = column(QLatin1String(feld), caption, width, Rechts);
    c.numberFormat = QLatin1String(format);
    if (farbe.isValid())
        c.foreColor = farbe;
    c.fetchStyle = true;
    return c;
}

// Columns 0 to 16 of both lists; the Takt column `taktBreite` px wide.
void grenzSpalten(ViewDef &v, int taktBreite) {
    const ViewState &st = ViewBuilders::state();
    ColumnDef datum = column(QStringLiteral("Datum"), QStringLiteral("Datum"),
                             st.GridBreite_DatumZeit, Zentriert);
    datum.numberFormat = Programm.sDateTimeFormat;
    v.addColumn(datum);
    v.addColumn(bereichSpalte(70));
    v.addColumn(objektSpalte(70));
    v.addColumn(nummerSpalte(45));
    ColumnDef sym = column(QStringLiteral("VL_ID"), QStringLiteral("Sym"), 30, Zentriert);
    sym.numberFormat = kFormatTextEvent;
    SetValueItems_TypSymbol(sym);
    sym.locked = true;
    v.addColumn(sym, Role::Sym);
    ColumnDef ort = ortSpalte(15);
    ort.locked = true;
    v.addColumn(ort, Role::Ort2);
    ColumnDef sensor = sensorSpalte();
    sensor.locked = true;
    v.addColumn(sensor, Role::Sensor);

    const bool selvaro = Programm.KundenProfil == QLatin1String("SELVARO_CV");
    const auto nurSelvaro = [selvaro](ColumnDef c, const QString &titel) {
        if (selvaro) {
            c.caption = titel;
            c.width = 55;
        }
        return c;
    };
    const auto ohneSelvaro = [selvaro](ColumnDef c) {
        if (selvaro) {
            c.width = 0;
            c.visible = false;
        }
        return c;
    };
    const QString ev = kFormatTextEvent;
    v.addColumn(nurSelvaro(kanal("Kan1E", QStringLiteral(" Pot.\r Ein"), 36, "0.00 ", st.Farbe_Ein),
                           QStringLiteral(" Füllstand\r Sensor 1")),
                Role::Kan1E);
    v.addColumn(
        ohneSelvaro(kanal("Kan1A", QStringLiteral(" Pot.\r Aus"), 36, "#0.00 ", st.Farbe_Aus)),
        Role::Kan1A);
    v.addColumn(
        ohneSelvaro(kanal("Kan1AC", QStringLiteral(" Pot.\r  AC"), 36, "#0.0 ", st.Farbe_Diff)),
        Role::Kan1AC);
    v.addColumn(
        nurSelvaro(kanal("Kan2E", QStringLiteral(" Spg.\r  Ein"), 38, "##0.00 ", st.Farbe_Ein),
                   QStringLiteral(" Füllstand\r Sensor 2")),
        Role::Kan2E);
    v.addColumn(
        ohneSelvaro(kanal("Kan2A", QStringLiteral(" Spg.\r Aus"), 38, "##0.00 ", st.Farbe_Aus)),
        Role::Kan2A);
    ColumnDef stromE = kanal("StromE", QStringLiteral("Strom\r  Ein"), 46, "", st.Farbe_Ein);
    stromE.numberFormat = ev;
    v.addColumn(nurSelvaro(stromE, QStringLiteral(" Batterie\r Spg.")), Role::StromE);
    ColumnDef stromA = kanal("StromA", QStringLiteral("Strom\r  Aus"), 46, "", st.Farbe_Aus);
    stromA.numberFormat = ev;
    v.addColumn(ohneSelvaro(stromA), Role::StromA);

    ColumnDef takt = unboundColumn(QStringLiteral("Takt"), taktBreite, Zentriert);
    takt.numberFormat = ev;
    takt.fetchStyle = true;
    v.addColumn(takt, Role::Takt);
    ColumnDef typ = column(QStringLiteral("Typ"), QString(), 0);
    typ.visible = false;
    v.addColumn(typ, Role::Typ);
    v.addColumn(unboundColumn(QString(), 1, Rechts));
    // No difference column: every column from StromE up to this index is a
    // current, so it lies past the last one.
    v.setRole(Role::StromD, 19);
}

ViewDef grenzListe(int gridTyp) {
    const bool band = gridTyp == 16;
    const bool osk = Programm.KundenProfil == QLatin1String("OSK");
    QString titel;
    if (!osk)
        titel = (band ? QStringLiteral("Grenzwertsignale ab ")
                      : QStringLiteral("Grenzwertsignale Stufe 1 ab ")) +
                platform::today().addDays(-kTage).toString(Programm.sDateFormat);
    ViewDef v = analyseFrame(gridTyp, Rechts, titel, 250);
    v.shownControls = {GridControl::chkGrid};
    v.controlCaptions = {
        {GridControl::chkGrid, QStringLiteral("nur für streustromarme Zeit (00:00-05:00)"), 300}};
    grenzSpalten(v, band ? 55 : 40);
    // The list of every date (OSK) applies the hour filter all the same.
    const bool fenster = !(band && osk);
    v.sql.text = grenzSql(band, fenster, ViewBuilders::state().bStundenFilter);
    if (fenster)
        v.sql.values = {BoundValue::daysBeforeToday(QStringLiteral("ab"), kTage)};
    return v;
}

}  // namespace

ViewDef SensorBuilders::Grid_ShowGrenzwertanalyse() {
    return grenzListe(16);
}

ViewDef SensorBuilders::Grid_ShowGrenzwerte1Stufe() {
    return grenzListe(15);
}

}  // namespace views

// The five sensor analysis lists: sensors whose newest raw reading is older
// than the failure limit (view 17), sensors that should run on mains but
// report none (view 18), statistics records with clock-reception problems
// (view 19) or battery problems (view 20) of the last days, and sensors left
// in continuous clocking (view 21). Each row names the sensor and the point
// it serves; a sensor serving two points gives two rows, one serving none a
// row with empty location cells.
#include "platform/Clock.h"
#include "sitedb/DbZeit.h"
#include "sitedb/Globals.h"
#include "views/engine/ValueItems.h"
#include "views/objects/ViewFrame.h"
#include "views/sensors/AnalyseFrame.h"
#include "views/sensors/SensorBuilders.h"

namespace views {

namespace {

// The statistics lists start from SensorStat (CROSS JOIN keeps it the outer
// loop): its Datum index gives the window and the newest-first order.

// From a sensor to the point, object and area it serves.
const QString kOrtJoins =
    QStringLiteral("LEFT JOIN MP_DFU ON MP_DFU.VL_ID = Sensoren.ID "
                   "LEFT JOIN Messpunkte ON Messpunkte.ID = MP_DFU.MP_ID "
                   "LEFT JOIN Schutzobjekte ON Schutzobjekte.ID = Messpunkte.SO_ID "
                   "LEFT JOIN Eigentuemer ON Eigentuemer.ID = Schutzobjekte.E_ID ");
const QString kOrtFelder = QStringLiteral(
    "Eigentuemer.Name AS \"Eigentuemer.Name\", Schutzobjekte.Name AS \"Schutzobjekte.Name\", "
    "Messpunkte.Nummer, Messpunkte.Typ, Messpunkte.Ort");
const QString kOrtOrdnung =
    QStringLiteral("Eigentuemer.Name COLLATE DE, Schutzobjekte.Name COLLATE DE, "
                   "Messpunkte.Nummer COLLATE NR, Sensoren.Serial");

ColumnDef gesperrt(ColumnDef c) {
    c.locked = true;
    return c;
}

// Sensor, Bereich (100 px), Objekt (120 px), Nummer, Typ and Örtlichkeit.
void ortSpalten(ViewDef &v) {
    v.addColumn(gesperrt(sensorSpalte()));
    v.addColumn(gesperrt(bereichSpalte(100)));
    v.addColumn(gesperrt(objektSpalte(120)));
    v.addColumn(gesperrt(nummerSpalte()));
    v.addColumn(gesperrt(column(QStringLiteral("Typ"), QStringLiteral("Typ"), 45, Links)),
                Role::Typ);
    v.addColumn(gesperrt(ortSpalte()), Role::Ort);
}

// The empty closing column that takes the table's free width.
void schlussSpalte(ViewDef &v, int width = 100) {
    v.addColumn(unboundColumn(QString(), width, Links));
}

ColumnDef ereignis(const char *feld, const QString &caption, int width, int align,
                   bool stil = true) {
    ColumnDef c = column(QLatin1String(feld), caption, width, align);
    c.numberFormat = kFormatTextEvent;
    c.fetchStyle = stil;
    c.locked = true;
    return c;
}

ColumnDef tagSpalte() {
    ColumnDef c = column(QStringLiteral("Datum"), QStringLiteral("Datum"),
                         ViewBuilders::state().GridBreite_Datum, Zentriert);
    c.numberFormat = Programm.sDateFormat;
    c.locked = true;
    return c;
}

}  // namespace

ViewDef SensorBuilders::Grid_ShowSensorausfaelle() {
    const QDate grenze = Ausfallgrenze(platform::today());
    ViewDef v = analyseFrame(
        17, Rechts,
        QStringLiteral("Fehlende Sensoren ohne Werte ab ") + grenze.toString(Programm.sDateFormat), 300);
    v.addColumn(gesperrt(sensorSpalte()));
    ColumnDef letzter = column(QStringLiteral("Datum"), QStringLiteral("Letzter Messwert"),
                               ViewBuilders::state().GridBreite_DatumZeit + 10, Zentriert);
    letzter.numberFormat = Programm.sDateTimeFormat;
    v.addColumn(gesperrt(letzter));
    ColumnDef pgm =
        column(QStringLiteral("PgmDatum"), QStringLiteral("Office\rInfo  "), 52, Zentriert);
    pgm.numberFormat = Programm.sDateFormat;
    pgm.headingAlignment = Rechts;
    v.addColumn(gesperrt(pgm), Role::PgmDatum);
    ColumnDef bestaetigt = unboundColumn(QStringLiteral(" "), 20, Rechts);
    SetValueItems_CheckB(bestaetigt);
    v.addColumn(bestaetigt);
    v.addColumn(
        gesperrt(column(QStringLiteral("Telefon"), QStringLiteral("Telefon"), 90, Zentriert)));
    v.addColumn(gesperrt(bereichSpalte(85)));
    v.addColumn(gesperrt(objektSpalte(110)));
    v.addColumn(gesperrt(nummerSpalte()));
    v.addColumn(gesperrt(column(QStringLiteral("Typ"), QStringLiteral("Typ"), 45, Links)),
                Role::Typ);
    v.addColumn(gesperrt(ortSpalte()), Role::Ort2);

    // The sensors with a reading since the limit are found through the
    // readings' date index, whose newest entries (and rows) lie together:
    // a few hundred pages (the index is named: SQLite would rather skip
    // through the (Sensor_ID, Datum) index, a look per sensor). Only for
    // the others is the newest reading looked
    // up through their (Sensor_ID, Datum) index, once per sensor
    // (materialized: a subquery flattened into the list would look it up
    // for the filter and again for the column). Looking it up for every
    // sensor read a page of that index per sensor, some 7 000 at 6 000
    // sensors, on the fresh connection each opening of the list reads on.
    // Sensors without readings have none and drop out.
    v.sql.text =
        QStringLiteral("WITH Letzte AS MATERIALIZED (SELECT Sensoren.ID AS Sensor_ID, (SELECT "
                       "MAX(SensorMW.Datum) FROM SensorMW WHERE SensorMW.Sensor_ID = Sensoren.ID) "
                       "AS Datum FROM Sensoren WHERE Sensoren.ID NOT IN (SELECT Sensor_ID FROM "
                       "SensorMW INDEXED BY SensorMW_Datum WHERE Datum >= :grenze AND Sensor_ID "
                       "IS NOT NULL)) "
                       "SELECT DISTINCT Sensoren.ID, Sensoren.Serial, Sensoren.Telefon, "
                       "Letzte.Datum AS Datum, VL_PGM.PgmDatum, Eigentuemer.Name AS "
                       "\"Eigentuemer.Name\", Schutzobjekte.Name AS \"Schutzobjekte.Name\", "
                       "Messpunkte.Nummer, MP_DFU.VL_ID, Messpunkte.Ort, Messpunkte.Typ ") +
        QStringLiteral("FROM Letzte JOIN Sensoren ON Sensoren.ID = Letzte.Sensor_ID ") + kOrtJoins +
        QStringLiteral("LEFT JOIN VL_PGM ON VL_PGM.VL_ID = Sensoren.ID "
                       "WHERE Letzte.Datum < :grenze ORDER BY ") +
        kOrtOrdnung;
    v.sql.values = {
        BoundValue::fixed(QStringLiteral("grenze"), Zeitstempeltext(grenze, QTime(0, 0)))};
    return v;
}

ViewDef SensorBuilders::Grid_ShowNetzausfaelle() {
    ViewDef v = analyseFrame(18, Links, QStringLiteral("Netzausfälle"), 200);
    ortSpalten(v);
    schlussSpalte(v);
    // A flag never set reads as No.
    v.sql.text =
        QStringLiteral(
            "SELECT Sensoren.Serial, Sensoren.NetzSoll, Sensoren.Netz, Messpunkte.Nummer, "
            "Messpunkte.Typ, Messpunkte.Ort, Schutzobjekte.Name AS \"Schutzobjekte.Name\", "
            "Eigentuemer.Name AS \"Eigentuemer.Name\" FROM Sensoren ") +
        kOrtJoins +
        QStringLiteral("WHERE COALESCE(Sensoren.NetzSoll, 0) <> 0 AND "
                       "COALESCE(Sensoren.Netz, 0) = 0 ORDER BY ") +
        kOrtOrdnung;
    return v;
}

ViewDef SensorBuilders::Grid_ShowDCFProbleme() {
    ViewDef v = analyseFrame(19, Links, QStringLiteral("DCF-Probleme"), 200);
    ortSpalten(v);
    v.addColumn(tagSpalte());
    v.addColumn(ereignis("DCF_OK", QStringLiteral("DCF\rErfolge"), 45, Rechts), Role::DCFOK);
    ColumnDef ko =
        gesperrt(column(QStringLiteral("DCF_KO"), QStringLiteral("DCF\rAusfälle"), 45, Rechts));
    ko.numberFormat = QStringLiteral("0  ");
    v.addColumn(ko, Role::DCFKO);
    v.addColumn(ereignis("DCF_DiffMax", QStringLiteral("DCF\rDiff. Max"), 52, Rechts),
                Role::DCFDiffMax);
    v.addColumn(ereignis("DCF_DiffMin", QStringLiteral("DCF\rDiff. Min"), 52, Rechts),
                Role::DCFDiffMin);
    v.addColumn(ereignis("TaktModus", QStringLiteral("Takt"), 55, Zentriert), Role::Takt);
    schlussSpalte(v);
    // The largest deviation beyond +490 ms (raw 105) or missing (raw 0) in
    // the last two days; the smallest below -490 ms (raw 7) or missing since
    // yesterday.
    v.sql.text =
        QStringLiteral(
            "SELECT Sensoren.Serial, SensorStat.Datum, SensorStat.DCF_OK, SensorStat.DCF_KO, "
            "SensorStat.DCF_DiffMax, SensorStat.DCF_DiffMin, SensorStat.TaktModus, ") +
        kOrtFelder +
        QStringLiteral(
            " FROM SensorStat CROSS JOIN Sensoren ON Sensoren.ID = SensorStat.Sensor_ID ") +
        kOrtJoins +
        QStringLiteral("WHERE SensorStat.Datum > :vorgestern AND (SensorStat.DCF_DiffMax > 105 OR "
                       "SensorStat.DCF_DiffMax = 0 OR (SensorStat.Datum > :gestern AND "
                       "(SensorStat.DCF_DiffMin < 7 OR SensorStat.DCF_DiffMin = 0))) "
                       "ORDER BY SensorStat.Datum DESC, ") +
        kOrtOrdnung;
    v.sql.values = {BoundValue::daysBeforeToday(QStringLiteral("vorgestern"), 2),
                    BoundValue::daysBeforeToday(QStringLiteral("gestern"), 1)};
    return v;
}

ViewDef SensorBuilders::Grid_ShowBatterieProbleme() {
    ViewDef v = analyseFrame(20, Links, QStringLiteral("Batterie-Probleme"), 200);
    ortSpalten(v);
    v.addColumn(tagSpalte(), Role::Datum);
    v.addColumn(ereignis("Batterie", QStringLiteral("Batterie"), 50, Rechts), Role::Batterie);
    v.addColumn(ereignis("Temperatur", QStringLiteral("Temp\r[°C]"), 45, Rechts, false),
                Role::Temperatur);
    ColumnDef verbrauch = unboundColumn(QStringLiteral("Verbrauch\r[mAh]"), 60, Rechts);
    verbrauch.fetchStyle = true;
    v.addColumn(verbrauch, Role::Verbrauch);
    schlussSpalte(v, 1);
    // A low battery or more than 10500 mAh used since the battery change,
    // in the last two days.
    v.sql.text =
        QStringLiteral("SELECT Sensoren.Serial, SensorStat.Datum, SensorStat.Batterie, "
                       "SensorStat.Temperatur, ") +
        kOrtFelder +
        QStringLiteral(
            ", SensorStat.PWR_Mess, SensorStat.PWR_Funk, SensorStat.PWR_Base "
            "FROM SensorStat CROSS JOIN Sensoren ON Sensoren.ID = SensorStat.Sensor_ID ") +
        kOrtJoins +
        QStringLiteral(
            "WHERE SensorStat.Datum > :vorgestern AND (SensorStat.Batterie < 6480 OR "
            "CAST(SensorStat.PWR_Base * 0.325 + SensorStat.PWR_Mess * 5 + SensorStat.PWR_Funk * "
            "0.9 AS INTEGER) > 10500) ORDER BY SensorStat.Datum DESC, ") +
        kOrtOrdnung;
    v.sql.values = {BoundValue::daysBeforeToday(QStringLiteral("vorgestern"), 2)};
    return v;
}

ViewDef SensorBuilders::Grid_ShowDauertakt() {
    ViewDef v = analyseFrame(21, Links, QStringLiteral("Dauertakt"), 200, false);
    ortSpalten(v);
    v.addColumn(ereignis("Modus", QStringLiteral("Takt"), 55, Zentriert), Role::Takt);
    schlussSpalte(v);
    // The lowest three bits hold the clock mode: 2 and up is anything but
    // measuring clocking. Empty names sort last.
    v.sql.text =
        QStringLiteral("SELECT Sensoren.Serial, Sensoren.Modus, ") + kOrtFelder +
        QStringLiteral(", (CAST(Sensoren.Modus AS INTEGER) % 8) AS Ausdr3 "
                       "FROM Sensoren ") +
        kOrtJoins +
        QStringLiteral("WHERE (CAST(Sensoren.Modus AS INTEGER) % 8) >= 2 "
                       "ORDER BY Eigentuemer.Name COLLATE DE DESC, Schutzobjekte.Name COLLATE DE "
                       "DESC, Messpunkte.Nummer COLLATE NR DESC");
    return v;
}

}  // namespace views

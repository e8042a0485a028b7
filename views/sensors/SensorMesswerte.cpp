// The raw readings of the sensors (view 10), newest first: for a serial range
// (the root of all sensors or a group node) and for one sensor. Readings can
// be deleted, not edited.
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/ValueItems.h"
#include "views/engine/ViewBuilders.h"
#include "views/objects/ViewFrame.h"
#include "views/sensors/SensorBuilders.h"
#include "views/sensors/SensorViews.h"

namespace views {

namespace {

// The list leaves out SensorMW.ID, which messAnsicht() puts in front, and ends in a blank because
// further SQL text follows it directly. MikD is no stored field: the database works it out per
// row, so MikE 120 and MikA 95 give 25, and a NULL in either gives NULL.
const QString kMessFelder = QStringLiteral(
    "SensorMW.Datum, SensorMW.DC1E, SensorMW.DC1A, SensorMW.DC2E, SensorMW.DC2A, SensorMW.AC1, "
    "SensorMW.AC2, SensorMW.MikE - SensorMW.MikA AS MikD, SensorMW.MikE, SensorMW.MikA, "
    "SensorMW.MikZ, SensorMW.Modus, SensorMW.Netz ");

}  // namespace

// Appends to whatever columns `v` already holds, so the range form can put its "Sensor" column
// first. Datum, the nine values of the table, MikZ, Netz and DX make the 13 columns; the index
// returned is that of DX.
int Grid_AddSensorMessColumns(ViewDef &v, const WertFarben &f) {
    ColumnDef datum = column(QStringLiteral("Datum"), QStringLiteral("Datum"),
                             ViewBuilders::state().GridBreite_DatumZeit, Zentriert);
    datum.numberFormat = Programm.sDateTimeFormat;
    v.addColumn(datum, Role::Datum);

    // `farbe` points into `f`, which outlives the loop below. MikD is the one value without
    // `stil`, so its cells ask for no style of their own.
    const struct {
        const char *feld;
        const char *titel;
        int breite;
        const QColor *farbe;
        bool stil;
        Role rolle;
    } werte[] = {
        {"DC1E", "DC 1 E", 50, &f.ein, true, Role::Kan1E},
        {"DC1A", "DC 1 A", 50, &f.aus, true, Role::Kan1A},
        {"DC2E", "DC 2 E", 50, &f.ein, true, Role::Kan2E},
        {"DC2A", "DC 2 A", 50, &f.aus, true, Role::Kan2A},
        {"AC1", "AC 1", 50, &f.diff, true, Role::Kan1AC},
        {"AC2", "AC 2", 50, &f.diff, true, Role::Kan2AC},
        {"MikE", "Mik E", 45, &f.ein, true, Role::MikE},
        {"MikA", "Mik A", 45, &f.aus, true, Role::MikA},
        {"MikD", "Mik D", 45, &f.diff, false, Role::MikD},
    };
    // Titles go through QLatin1String, which fits while they are plain ASCII; an umlaut here would
    // need fromUtf8.
    for (const auto &w : werte) {
        ColumnDef c = column(QLatin1String(w.feld), QLatin1String(w.titel), w.breite);
        c.numberFormat = kFormatTextEvent;
        c.foreColor = *w.farbe;
        c.fetchStyle = w.stil;
        v.addColumn(c, w.rolle);
    }
    v.addColumn(column(QStringLiteral("MikZ"), QStringLiteral("Null"), 40), Role::MikZ);
    ColumnDef netz = column(QStringLiteral("Netz"), QStringLiteral("Netz"), 40, Zentriert);
    SetValueItems_Netz(netz);
    v.addColumn(netz, Role::Netz);
    ColumnDef dx = column(QStringLiteral("Modus"), QStringLiteral("DX"), 40, Zentriert);
    dx.numberFormat = kFormatTextEvent;
    return v.addColumn(dx, Role::DX);
}

namespace {

// The lambda holds its own copy of the colours, since it is stored in the returned description and
// runs after this function has ended.
SensorZeilenAnsicht messAnsicht() {
    // The value colours are taken before the columns.
    auto spalten = [farben = wertFarben()](ViewDef &v) {
        Grid_AddSensorMessColumns(v, farben);
        // The zero-width column without a field comes after DX, outside the 13 that
        // Grid_AddSensorMessColumns() counts.
        v.addColumn(unboundColumn(QString(), 0));
    };
    return {10,
            QStringLiteral("SensorMW"),
            QStringLiteral("Sensoren: Messwerte für "),
            QStringLiteral("SensorMW.ID, ") + kMessFelder,
            spalten,
            Role::Sensor};
}

}  // namespace

ViewDef SensorBuilders::Grid_ShowSensorMesswerte(const QString &key) {
    return bereichsAnsicht(messAnsicht(), key);
}

// The chart is switched on here and not in messAnsicht(), so the range form built from the same
// description does not get it from there.
ViewDef SensorBuilders::Grid_ShowSensorMesswerteID(qint32 sensorId) {
    ViewDef v = sensorAnsicht(messAnsicht(), sensorId);
    v.bGrafikMoeglich = true;
    return v;
}

}  // namespace views

/*
 * Builds small table views and hands them out in place of the program's real ones. Each override
 * first notes its name and arguments in calls; the view it then returns comes from testviews, with
 * columns and SQL over fixture tables, or from gerahmt(), a frame with only a heading set.
 * Grid_LoadMessreihe() alone returns a query, an empty one. ScopedTestViewBuilders puts the object
 * into both program-wide builder slots while it lives.
 */
#include "testsupport/TestViewBuilders.h"

namespace testsupport {

using views::ColumnDef;
using views::Role;
using views::ViewDef;

namespace testviews {

ViewDef bereiche() {
    ViewDef v = views::viewFrame(0);
    ColumnDef id;
    id.dataField = QStringLiteral("ID");
    id.caption = QStringLiteral("ID");
    id.visible = false;
    v.addColumn(id);
    ColumnDef name;
    name.dataField = QStringLiteral("Name");
    name.caption = QStringLiteral("Bereich /\rKunde");
    name.width = 150;
    name.allowSizing = true;
    name.write = views::WriteTarget::to(QStringLiteral("Eigentuemer"), QStringLiteral("Name"),
                                        QStringLiteral("ID"));
    v.addColumn(name);
    // The copy keeps the sizing and the write target's table and key, so only the column written
    // has to change: Kommentar goes to Eigentuemer by ID, as Name does.
    ColumnDef kommentar = name;
    kommentar.dataField = QStringLiteral("Kommentar");
    kommentar.caption = QStringLiteral("Kommentar");
    kommentar.width = 300;
    kommentar.write.column = QStringLiteral("Kommentar");
    v.addColumn(kommentar);
    v.header.setHeading(QStringLiteral("Bereiche"), 140);
    // DE is not one of SQLite's built-in collations, so this statement fails on a connection where
    // it has not been registered.
    v.sql.text =
        QStringLiteral("SELECT ID, Name, Kommentar FROM Eigentuemer ORDER BY Name COLLATE DE");
    v.insertTable = QStringLiteral("Eigentuemer");
    v.deleteTarget = {QStringLiteral("Eigentuemer"), QStringLiteral("ID")};
    return v;
}

ViewDef messpunkte(qint32 objektId) {
    ViewDef v = views::viewFrame(3);
    ColumnDef id;
    id.dataField = QStringLiteral("ID");
    id.visible = false;
    v.addColumn(id);
    ColumnDef nummer;
    nummer.dataField = QStringLiteral("Nummer");
    nummer.caption = QStringLiteral("Nummer");
    nummer.width = 60;
    nummer.write = views::WriteTarget::to(QStringLiteral("Messpunkte"), QStringLiteral("Nummer"),
                                          QStringLiteral("ID"));
    v.addColumn(nummer, Role::Nummer);
    // Copied for the write target: table Messpunkte and key ID stay, and write.column must be set
    // anew, or edits of Meter would be aimed at Nummer.
    ColumnDef meter = nummer;
    meter.dataField = QStringLiteral("Meter");
    meter.caption = QStringLiteral("Meter");
    meter.alignment = views::Rechts;
    meter.numberFormat = QStringLiteral("0.0");
    meter.write.column = QStringLiteral("Meter");
    v.addColumn(meter, Role::Meter);
    // Copied from nummer and not from meter, so the right alignment and the number format of Meter
    // do not carry over.
    ColumnDef ort = nummer;
    ort.dataField = QStringLiteral("Ort");
    ort.caption = QStringLiteral("Ort");
    ort.width = 150;
    ort.write.column = QStringLiteral("Ort");
    v.addColumn(ort, Role::Ort);
    v.header.setHeading(QStringLiteral("Messpunkte"), 90);
    v.sql.text = QStringLiteral("SELECT Messpunkte.ID, Messpunkte.Nummer, Messpunkte.Meter, "
                                "Messpunkte.Ort FROM Messpunkte WHERE Messpunkte.SO_ID = :SO_ID "
                                "ORDER BY Messpunkte.ID");
    // Bound by name without the colon: SO_ID here fills :SO_ID in the text above.
    v.sql.values = {views::BoundValue::fixed(QStringLiteral("SO_ID"), objektId)};
    v.pointOrder = true;
    v.insertTable = QStringLiteral("Messpunkte");
    // The same SO_ID the query filters by; a row stored under another object would not come back
    // in this view.
    v.insertValues = {{QStringLiteral("SO_ID"), objektId}};
    v.deleteTarget = {QStringLiteral("Messpunkte"), QStringLiteral("ID")};
    return v;
}

// Sensor 0 stands for no sensor and selects the rows of all of them. No column gets a write target
// and the view no insert table, unlike the two views above; only a delete target is set.
ViewDef sensorMesswerte(qint32 sensorId) {
    ViewDef v = views::viewFrame(10);
    // Sensor 7 gives mode 3 and the filtered query below, sensor 0 gives mode 1 and the unfiltered
    // one. Both tests of sensorId must agree, or the mode would not fit the rows.
    v.gridModus = sensorId ? 3 : 1;
    ColumnDef id;
    id.dataField = QStringLiteral("ID");
    id.visible = false;
    v.addColumn(id);
    ColumnDef datum;
    datum.dataField = QStringLiteral("Datum");
    datum.caption = QStringLiteral("Datum");
    datum.width = 90;
    datum.numberFormat = QStringLiteral("dd.MM.yy HH:mm");
    v.addColumn(datum, Role::Datum);
    ColumnDef dc1e;
    dc1e.dataField = QStringLiteral("DC1E");
    dc1e.caption = QStringLiteral("DC1E");
    dc1e.width = 60;
    dc1e.alignment = views::Rechts;
    v.addColumn(dc1e, Role::Kan1E);
    v.header.setHeading(QStringLiteral("Sensoren: Messwerte"), 340);
    // Both statements select the same fields in the same order, so the columns added above serve
    // either one.
    if (sensorId) {
        v.sql.text = QStringLiteral("SELECT ID, Datum, DC1E FROM SensorMW WHERE Sensor_ID = :id "
                                    "ORDER BY Datum DESC");
        v.sql.values = {views::BoundValue::fixed(QStringLiteral("id"), sensorId)};
    } else {
        v.sql.text = QStringLiteral("SELECT ID, Datum, DC1E FROM SensorMW ORDER BY Datum DESC");
    }
    v.deleteTarget = {QStringLiteral("SensorMW"), QStringLiteral("ID")};
    return v;
}

}  // namespace testviews

namespace {
// Adds no columns and no SQL to what viewFrame() gives, which is enough for tests that look only
// at which view was asked for.
ViewDef gerahmt(int gridTyp, const QString &name) {
    ViewDef v = views::viewFrame(gridTyp);
    v.header.setHeading(name, 140);
    return v;
}
}  // namespace

ViewDef TestViewBuilders::Grid_ShowEigentuemer() {
    note(QStringLiteral("Grid_ShowEigentuemer()"));
    return testviews::bereiche();
}
// The id goes into the note alone: 5 is noted as "Grid_ShowSchutzobjekte(5)", while the view
// returned is the same for every area. The other builders that use gerahmt() treat their argument
// likewise.
ViewDef TestViewBuilders::Grid_ShowSchutzobjekte(qint32 bereichId) {
    note(QStringLiteral("Grid_ShowSchutzobjekte(%1)").arg(bereichId));
    return gerahmt(1, QStringLiteral("Schutzobjekte"));
}
ViewDef TestViewBuilders::Grid_ShowTypen(qint32 bereichId) {
    note(QStringLiteral("Grid_ShowTypen(%1)").arg(bereichId));
    return gerahmt(2, QStringLiteral("Typen"));
}
ViewDef TestViewBuilders::Grid_ShowMaskendaten(qint32 objektId) {
    note(QStringLiteral("Grid_ShowMaskendaten(%1)").arg(objektId));
    return testviews::messpunkte(objektId);
}
// The point view of type 3 turned into type 4: only the type and the permissions are replaced.
// Columns, query, point order, insert and delete targets and even the heading "Messpunkte" stay
// those of messpunkte().
ViewDef TestViewBuilders::Grid_ShowKorrekturwerte(qint32 objektId) {
    note(QStringLiteral("Grid_ShowKorrekturwerte(%1)").arg(objektId));
    ViewDef v = testviews::messpunkte(objektId);
    ViewDef f = views::viewFrame(4);
    v.gridTyp = 4;
    v.permissions = f.permissions;
    return v;
}
// Made like the view above, with type 5 and its permissions.
ViewDef TestViewBuilders::Grid_ShowGrenzwerte(qint32 objektId) {
    note(QStringLiteral("Grid_ShowGrenzwerte(%1)").arg(objektId));
    ViewDef v = testviews::messpunkte(objektId);
    v.gridTyp = 5;
    v.permissions = views::viewFrame(5).permissions;
    return v;
}
ViewDef TestViewBuilders::Grid_ShowProgrammierung(qint32 objektId) {
    note(QStringLiteral("Grid_ShowProgrammierung(%1)").arg(objektId));
    return gerahmt(6, QStringLiteral("Programmierung"));
}
ViewDef TestViewBuilders::Grid_ShowMesswerte(qint32 objektId) {
    note(QStringLiteral("Grid_ShowMesswerte(%1)").arg(objektId));
    return gerahmt(7, QStringLiteral("Messwerte"));
}
ViewDef TestViewBuilders::Grid_ShowMPHistorie(qint32 punktId) {
    note(QStringLiteral("Grid_ShowMPHistorie(%1)").arg(punktId));
    return gerahmt(8, QStringLiteral("Historie"));
}
ViewDef TestViewBuilders::Grid_ShowWatchdogs(qint32 punktId) {
    note(QStringLiteral("Grid_ShowWatchdogs(%1)").arg(punktId));
    return gerahmt(9, QStringLiteral("Watchdogs"));
}
ViewDef TestViewBuilders::Grid_ShowGSM() {
    note(QStringLiteral("Grid_ShowGSM()"));
    return gerahmt(14, QStringLiteral("GSM"));
}
// The selection is left untouched, and a test sees the call only through the note.
views::SqlDef TestViewBuilders::Grid_LoadMessreihe(qint32 messreiheId, Selection &) {
    note(QStringLiteral("Grid_LoadMessreihe(%1)").arg(messreiheId));
    return {};
}

// The area is noted but does not narrow the query, so the rows of all sensors come back.
// sensorMesswerte() has set mode 1 for sensor 0; the reset leaves the mode unset, which sets this
// view apart from the one for a single sensor.
ViewDef TestViewBuilders::Grid_ShowSensorMesswerte(const QString &bereich) {
    note(QStringLiteral("Grid_ShowSensorMesswerte(%1)").arg(bereich));
    ViewDef v = testviews::sensorMesswerte();
    v.gridModus.reset();
    return v;
}
ViewDef TestViewBuilders::Grid_ShowSensorStatus(const QString &bereich) {
    note(QStringLiteral("Grid_ShowSensorStatus(%1)").arg(bereich));
    return gerahmt(11, QStringLiteral("Status"));
}
ViewDef TestViewBuilders::Grid_ShowSensorBasis(const QString &bereich) {
    note(QStringLiteral("Grid_ShowSensorBasis(%1)").arg(bereich));
    return gerahmt(12, QStringLiteral("Basis"));
}
ViewDef TestViewBuilders::Grid_ShowSensorProgrammierung(const QString &bereich) {
    note(QStringLiteral("Grid_ShowSensorProgrammierung(%1)").arg(bereich));
    return gerahmt(13, QStringLiteral("Programmierung"));
}
// An id of 0 would give the view of all sensors in mode 1, as sensorMesswerte() takes 0 for no
// sensor.
ViewDef TestViewBuilders::Grid_ShowSensorMesswerteID(qint32 sensorId) {
    note(QStringLiteral("Grid_ShowSensorMesswerteID(%1)").arg(sensorId));
    return testviews::sensorMesswerte(sensorId);
}
// Mode 3 is set for every id, 0 included, unlike in Grid_ShowSensorMesswerteID().
ViewDef TestViewBuilders::Grid_ShowSensorStatusID(qint32 sensorId) {
    note(QStringLiteral("Grid_ShowSensorStatusID(%1)").arg(sensorId));
    ViewDef v = gerahmt(11, QStringLiteral("Status"));
    v.gridModus = 3;
    return v;
}
ViewDef TestViewBuilders::Grid_ShowGrenzwerte1Stufe() {
    note(QStringLiteral("Grid_ShowGrenzwerte1Stufe()"));
    return gerahmt(15, QStringLiteral("Grenzwerte 1. Stufe"));
}
ViewDef TestViewBuilders::Grid_ShowGrenzwertanalyse() {
    note(QStringLiteral("Grid_ShowGrenzwertanalyse()"));
    return gerahmt(16, QStringLiteral("Grenzwerte"));
}
ViewDef TestViewBuilders::Grid_ShowSensorausfaelle() {
    note(QStringLiteral("Grid_ShowSensorausfaelle()"));
    return gerahmt(17, QStringLiteral("Sensorausfälle"));
}
ViewDef TestViewBuilders::Grid_ShowNetzausfaelle() {
    note(QStringLiteral("Grid_ShowNetzausfaelle()"));
    return gerahmt(18, QStringLiteral("Netzausfälle"));
}
ViewDef TestViewBuilders::Grid_ShowDCFProbleme() {
    note(QStringLiteral("Grid_ShowDCFProbleme()"));
    return gerahmt(19, QStringLiteral("DCF-Probleme"));
}
ViewDef TestViewBuilders::Grid_ShowBatterieProbleme() {
    note(QStringLiteral("Grid_ShowBatterieProbleme()"));
    return gerahmt(20, QStringLiteral("Batterie-Probleme"));
}
ViewDef TestViewBuilders::Grid_ShowDauertakt() {
    note(QStringLiteral("Grid_ShowDauertakt()"));
    return gerahmt(21, QStringLiteral("Dauertakt"));
}

// One object serves as both kinds of builder, so it goes into two slots, and each setter hands
// back the builders that were there before. The slots hold the address of this object, which must
// therefore stay where it is while installed.
ScopedTestViewBuilders::ScopedTestViewBuilders()
    : m_area(views::ViewBuilders::setArea(this)), m_sensor(views::ViewBuilders::setSensor(this)) {}

// Nested scopes must end innermost first. If an outer one went first, the inner one would later
// put back a pointer to an object that is gone.
ScopedTestViewBuilders::~ScopedTestViewBuilders() {
    views::ViewBuilders::setArea(m_area);
    views::ViewBuilders::setSensor(m_sensor);
}

}  // namespace testsupport

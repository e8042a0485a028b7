#pragma once
// Pieces the sensor tree's views (10 to 13) share: the serial range key of
// the root and group nodes, the headings over a range, the sensor info
// fields above the one-sensor views and the column sets of the raw-value
// and status views.
#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "views/engine/ViewDef.h"

Q_DECLARE_LOGGING_CATEGORY(lcSensorViews)

namespace views {

// Both serial bounds of a range key, inclusive.
struct SerienBereich {
    qint32 von = 0;
    qint32 bis = 0;
};

// "S" + digits + "_" + digits; anything else (including a bound beyond
// 32 bits) gives no range and a logged error.
std::optional<SerienBereich> leseSerienBereich(const QString &key);

// `vorsatz` + "0100 - 0199"; a key without a range gives `vorsatz` alone.
QString bereichTitel(const QString &vorsatz, const std::optional<SerienBereich> &b);

// The text colours of on, off and difference values: blue, red and green
// with the table option for coloured values, black without it.
struct WertFarben {
    QColor ein;
    QColor aus;
    QColor diff;
};
WertFarben wertFarben();

// The info fields above the one-sensor views: area, object and point of the
// channel A point of the sensor of `sel` (the area's and the object's names
// whole where the line has room, else cut with "…"), or the two channel
// summaries of a Dualix sensor ("Dualix A", "Dualix B"). Slot 3 is left to
// the caller.
void Grid_SetInfoSensor(HeaderDef &h, const Selection &sel);
// The caller's slot 3 of an ordinary sensor: its point's location, whole
// where the line has room, else cut with "…".
void zeigeSensorOrt(HeaderDef &h, const Selection &sel);

// The 13 raw-value columns from `first` on (v.columns.size() must be
// `first`); returns the index of the last one.
int Grid_AddSensorMessColumns(ViewDef &v, const WertFarben &farben);
// The 15 status columns, appended likewise; returns the last index.
int Grid_AddStatusColumns(ViewDef &v);

// What the readings views 10 and 11 differ in: number, table, heading,
// the select list (without Sensoren.Serial; its table's ID first, ending in
// a blank) and the columns after the "Sensor" column of the range form.
struct SensorZeilenAnsicht {
    int gridTyp = 10;
    QString tabelle;
    QString titel;
    QString felder;
    std::function<void(ViewDef &)> spalten;
    std::optional<Role> serialRolle;
};
// The range form: whole rows selectable and deletable (each by its table's
// ID), the heading over the range, newest rows first and equal times by
// serial. The root key takes every serial, led by the table so its Datum
// index gives the order; a range of up to kJeSensorGrenze sensors is read
// per sensor (bereichsSqlJeSensor), a wider one like the root; a malformed
// key gives no rows.
ViewDef bereichsAnsicht(const SensorZeilenAnsicht &a, const QString &key);
// Ranges of up to this many sensors are read per sensor.
inline constexpr int kJeSensorGrenze = 32;
// The IDs of the sensors whose serial lies in `b`, by serial; none when
// they cannot be read (logged), another program's lock among the causes:
// it is not waited for.
std::optional<std::vector<qint32>> sensorenImBereich(const SerienBereich &b);
// The rows' SQL of a range form: all serials (`wurzel`) or :von to :bis,
// led by the table's Datum index (`datumIndex`) or by the sensors and
// sorted.
QString bereichsSql(const SensorZeilenAnsicht &a, bool wurzel, bool datumIndex);
// The rows' SQL of a range read per sensor: one part for each of `ids`, led
// by that sensor's (Sensor_ID, Datum) index, and one for the sensors of the
// range not among them, merged into the order of bereichsSql. The same rows
// as bereichsSql gives for the range whatever sensors it holds by the time
// the query runs.
SqlDef bereichsSqlJeSensor(const SensorZeilenAnsicht &a, const SerienBereich &b,
                           const std::vector<qint32> &ids);
// The form of one sensor (context 3): the info fields and its rows.
ViewDef sensorAnsicht(const SensorZeilenAnsicht &a, qint32 sensorId);

// Views 12 and 13 over a range: their frame with the tabs, no chart, and the
// heading `titel` over the range.
ViewDef sensorListe(int gridTyp, const QString &titel, const std::optional<SerienBereich> &b);
// The bound values :von and :bis of a range's SQL.
std::vector<BoundValue> serienGrenzen(const SerienBereich &b);

// The "Sensor" column of the range forms: the serial as "0000", centred.
ColumnDef serialSpalte();

}  // namespace views

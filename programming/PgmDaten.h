#pragma once
// What the programming dialog reads of the site database and how it hands
// the sensor shown to the program's current selection. Every value is bound;
// a failing query is logged by the data layer and reads as "nothing found".
#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace pgmdaten {

struct SensorZeile {
    qint32 id = 0;
    qint32 serial = 0;
    QString telefon;
};
// Every sensor (ID, Serial, Telefon), ordered by serial.
std::vector<SensorZeile> alleSensoren();

// The serial as the sensor list shows it: a blank and four digits up to
// 9999 (" 0007", " 0123"), longer serials in full ("12345", "123456").
QString serialText(qint32 serial);

// Where a sensor feeds its channel A: point, object, area (0 / empty when
// nowhere).
struct Einbauort {
    qint32 mpId = 0;
    qint32 objektId = 0;
    qint32 bereichId = 0;
    QString bereichName;
};
Einbauort einbauort(qint32 sensorId, qint32 serial);

// The sensor of a point (its first assignment), 0 when none.
struct SensorAmPunkt {
    qint32 sensorId = 0;
    qint32 serial = 0;
    QString telefon;
};
SensorAmPunkt sensorAmPunkt(qint32 mpId);

// The VL_PGM row of the sensor, nothing when it has none.
std::optional<QSqlRecord> programmierung(qint32 sensorId);

// What the dialog shows of the sensor's own row: its software text, the
// date of its last battery change (invalid when none is stored) and whether
// the Dualix add-on is fitted (Sensoren.DX). Nothing when the row is gone.
struct SensorDaten {
    QString software;
    QDate battNew;
    bool dualix = false;
};
std::optional<SensorDaten> sensorDaten(qint32 sensorId);

// The phone book as the number lists offer it: "Nummer, Kommentar" per row
// (Null fields as empty texts), ordered by Kommentar in German text order.
QStringList telefonbuch();

// The current selection's sensor (0 = none).
qint32 aktuellerSensor();
// Hands the sensor shown and its place to the current selection.
void setzeAuswahl(qint32 sensorId, qint32 serial, const QString &telefon, qint32 mpId,
                  qint32 objektId, qint32 bereichId, const QString &bereichName);
// Puts the selection's object back after the tree was filled.
void setzeObjekt(qint32 objektId);

}  // namespace pgmdaten

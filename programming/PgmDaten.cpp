/*
 * Fetches the dialog's data from the site database on each call and keeps no copy of its own, so a
 * caller that needs a stable view has to hold the result. The sensor, programming and phone book
 * readers run their own statements on dbMain(), while the two place lookups repack the results of
 * shared lookup functions. The remaining functions read or overwrite the program-wide selection
 * behind auswahl().
 */
#include "programming/PgmDaten.h"

#include <QSqlQuery>
#include <QVariant>

#include "sitedb/Selection.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"

namespace pgmdaten {

std::vector<SensorZeile> alleSensoren() {
    std::vector<SensorZeile> zeilen;
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q, QStringLiteral("SELECT ID, Serial, Telefon FROM Sensoren ORDER BY Serial")))
        return zeilen;
    while (q.next())
        zeilen.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()});
    return zeilen;
}

// Short serials come out five characters wide: 42 becomes "42", then "0042", then " 0042", while
// 12345 returns early unchanged.
QString serialText(qint32 serial) {
    const QString s = QString::number(serial);
    if (s.size() > 4)
        return s;
    return QLatin1Char(' ') + s.rightJustified(4, QLatin1Char('0'));
}

Einbauort einbauort(qint32 sensorId, qint32 serial) {
    const Kanalpunkt a = Get_MPVonSensor(sensorId, serial).a;
    return {a.mpId, a.soId, a.eId, a.bereichName};
}

SensorAmPunkt sensorAmPunkt(qint32 mpId) {
    const SensorVonMP s = Get_SensorVonMP(mpId);
    return {s.sensorId, s.serial, s.telefon};
}

std::optional<SensorDaten> sensorDaten(qint32 sensorId) {
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT Software, BattNew, DX FROM Sensoren WHERE ID = ?"),
                       {sensorId}) ||
        !q.next())
        return std::nullopt;
    // Only the first ten characters count: "2024-03-05 10:30" gives 5 March 2024, and a Null field
    // gives an empty text and so an invalid date.
    QString batt = q.value(1).toString();
    batt.replace(QLatin1Char('T'), QLatin1Char(' '));
    return SensorDaten{q.value(0).toString(),
                       QDate::fromString(batt.left(10), QStringLiteral("yyyy-MM-dd")),
                       q.value(2).toInt() != 0};
}

std::optional<QSqlRecord> programmierung(qint32 sensorId) {
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q, QStringLiteral("SELECT * FROM VL_PGM WHERE VL_ID = ?"), {sensorId}) ||
        !q.next())
        return std::nullopt;
    // The record carries its own field values, so it stays usable after q is gone.
    return q.record();
}

QStringList telefonbuch() {
    QStringList l;
    QSqlQuery q(dbMain());
    // The connection must know the collation DE; otherwise the statement fails and the list stays
    // empty.
    if (!SqlAusfuehren(q, QStringLiteral("SELECT Nummer, Kommentar FROM GSM ORDER BY Kommentar COLLATE DE")))
        return l;
    while (q.next())
        l << q.value(0).toString() + QStringLiteral(", ") + q.value(1).toString();
    return l;
}

qint32 aktuellerSensor() {
    return auswahl().SensorID;
}

// Overwrites all seven fields together, so nothing of the previously selected sensor remains
// beside the new one.
void setzeAuswahl(qint32 sensorId, qint32 serial, const QString &telefon, qint32 mpId,
                  qint32 objektId, qint32 bereichId, const QString &bereichName) {
    auswahl().SensorID = sensorId;
    auswahl().Serial = serial;
    auswahl().Telefon = telefon;
    auswahl().MPID = mpId;
    auswahl().SObjektID = objektId;
    auswahl().BereichID = bereichId;
    auswahl().BereichName = bereichName;
}

void setzeObjekt(qint32 objektId) {
    auswahl().SObjektID = objektId;
}

}  // namespace pgmdaten

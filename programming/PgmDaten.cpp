#include "programming/PgmDaten.h"

#include <QSqlQuery>
#include <QVariant>

#include "sitedb/AktAuswahl.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Lookups.h"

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

QString serialText(qint32 serial) {
    const QString s = QString::number(serial);
    if (s.size() > 4)
        return s;
    return QLatin1Char(' ') + s.rightJustified(4, QLatin1Char('0'));
}

Einbauort einbauort(qint32 sensorId, qint32 serial) {
    Akt_Serial = serial;
    Get_MPVonSensor(sensorId);
    return {Akt_MPID, Akt_SObjektID, Akt_BereichID, Akt_BereichName};
}

SensorAmPunkt sensorAmPunkt(qint32 mpId) {
    const qint32 id = Get_SensorVonMP(mpId);
    return {id, Akt_Serial, Akt_Telefon};
}

std::optional<QSqlRecord> programmierung(qint32 sensorId) {
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q, QStringLiteral("SELECT * FROM VL_PGM WHERE VL_ID = ?"), {sensorId}) ||
        !q.next())
        return std::nullopt;
    return q.record();
}

qint32 aktuellerSensor() {
    return Akt_SensorID;
}

void setzeAuswahl(qint32 sensorId, qint32 serial, const QString &telefon, qint32 mpId,
                  qint32 objektId, qint32 bereichId, const QString &bereichName) {
    Akt_SensorID = sensorId;
    Akt_Serial = serial;
    Akt_Telefon = telefon;
    Akt_MPID = mpId;
    Akt_SObjektID = objektId;
    Akt_BereichID = bereichId;
    Akt_BereichName = bereichName;
}

void setzeObjekt(qint32 objektId) {
    Akt_SObjektID = objektId;
}

}  // namespace pgmdaten

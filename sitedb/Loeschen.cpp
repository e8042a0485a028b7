/*
 * Deletes one kind of received data for a span of days and reports the reason on failure. The
 * steps are chained, so the commit is reached only after a successful delete.
 */
#include "sitedb/Loeschen.h"

#include <QSqlError>
#include <QSqlQuery>

#include "sitedb/Datenbank.h"

bool Loesche_Werte(bool sensorwerte, const QDate &von, const QDate &bis, QString *fehler) {
    const QString sql =
        sensorwerte
            ? QStringLiteral("DELETE FROM SensorMW WHERE Datum >= ? AND Datum <= ?")
            : QStringLiteral("DELETE FROM MP_MW WHERE Messtyp = 2 AND Datum >= ? AND Datum <= ?");
    QSqlDatabase db = dbMain();
    DbTransaktion t(db);
    QSqlQuery q(db);
    const bool ok =
        t.ok() &&
        SqlAusfuehren(q, sql,
                      {von.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"),
                       bis.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")}) &&
        t.commit();
    // q carries an error only when the delete itself failed; for a refused begin or commit the
    // last noted database error is used.
    if (!ok && fehler)
        *fehler = q.lastError().isValid() ? DB_Fehler(q.lastError()).meldung()
                                          : DB_LetzterFehler().meldung();
    return ok;
}

#pragma once
// Shared by the benchmarks that read raw readings: a site database file with
// `zeilen` SensorMW rows of `sensoren` sensors (IDs 1.., serials 1001..), and
// the rows a view's query finds.
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <functional>
#include <vector>

#include "sitedb/Schema.h"
#include "views/engine/ViewDef.h"

namespace bench {

// A new site database at `pfad` with `sensoren` sensors (IDs 1.., serials
// 1001..); `fuellen` adds further rows in the same transaction. Analysed.
inline bool neueDatenbank(const QString &pfad, int sensoren,
                          const std::function<bool(QSqlQuery &)> &fuellen) {
    QString fehler;
    if (!schema::createStartDatabase(pfad, &fehler)) {
        std::fprintf(stderr, "%s\n", qPrintable(fehler));
        return false;
    }
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fuellen");
        db.setDatabaseName(pfad);
        ok = db.open() && schema::configureConnection(db);
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("BEGIN"));
        ok = ok && q.prepare(QStringLiteral("INSERT INTO Sensoren (ID, Serial) VALUES (?, ?)"));
        for (int s = 1; ok && s <= sensoren; ++s) {
            q.addBindValue(s);
            q.addBindValue(1000 + s);
            ok = q.exec();
        }
        ok = ok && fuellen(q);
        ok = ok && q.exec(QStringLiteral("COMMIT")) && q.exec(QStringLiteral("ANALYZE"));
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase("fuellen");
    return ok;
}

// The sensors take turns a minute apart; each sensor's readings lie
// `abstandSek` seconds apart from 1 January 2020 on. Indexed on Datum too.
inline bool fuelleSensorMW(const QString &pfad, int zeilen, int sensoren, qint64 abstandSek) {
    return neueDatenbank(pfad, sensoren, [&](QSqlQuery &q) {
        bool ok = q.prepare(QStringLiteral(
            "INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, DC2E, DC1A, DC2A, AC1, AC2, "
            "MikE, MikA, MikZ, Modus, Netz, MWIndex) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        for (int i = 0; ok && i < zeilen; ++i) {
            const QDateTime t =
                start.addSecs(qint64(i / sensoren) * abstandSek + (i % sensoren) * 60);
            q.addBindValue(1 + i % sensoren);
            q.addBindValue(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            for (int k = 0; k < 6; ++k)
                q.addBindValue(-8501.0 - k * 10 - (i % 7));
            q.addBindValue(120.0);
            q.addBindValue(80.0);
            q.addBindValue(3.0);
            q.addBindValue(64);
            q.addBindValue(-1);
            q.addBindValue(i % 24);
            ok = q.exec();
        }
        ok =
            ok &&
            q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS SensorMW_Datum ON SensorMW (Datum)"));
        return ok;
    });
}

// The rows the query `sql` finds in all (the table fetches only its first
// screen's block); -1 when it cannot run.
inline qint64 gefundeneZeilen(QSqlDatabase db, const views::SqlDef &sql) {
    QVariantList werte;
    const QString text = sql.positional(&werte);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM (") + text + QLatin1Char(')'));
    for (const QVariant &w : werte)
        q.addBindValue(w);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

}  // namespace bench

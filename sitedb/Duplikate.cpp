#include "sitedb/Duplikate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "platform/Progress.h"
#include "platform/Waiter.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Log.h"
#include "sitedb/MainServices.h"

namespace {

struct Mitglied {
    const char *name;
    QString tabelle;
    // ID and the two key columns of every row considered, in walking order.
    QString abfrage;
    QString suchText;
    QString loeschText;
};

// The rows of every group of more than one row with equal key: the key is
// counted over all rows of the table, `bedingung` selects the rows that are
// read (and may be removed).
QString gruppenAbfrage(const QString &tabelle, const QString &schluessel, const QString &bedingung,
                       const QString &reihenfolge) {
    return QStringLiteral(
               "SELECT t.ID, t.%2, t.Datum FROM %1 AS t "
               "INNER JOIN (SELECT %2, Datum FROM %1 WHERE %2 IS NOT NULL AND Datum IS NOT NULL "
               "GROUP BY %2, Datum HAVING COUNT(*) > 1) AS g "
               "ON t.%2 = g.%2 AND t.Datum = g.Datum %3"
               "ORDER BY t.%2, t.Datum, %4")
        .arg(tabelle, schluessel, bedingung, reihenfolge);
}

const Mitglied &sensorwerte() {
    static const Mitglied m{"Loesche_DoppelteSensorwerte", QStringLiteral("SensorMW"),
                            gruppenAbfrage(QStringLiteral("SensorMW"), QStringLiteral("Sensor_ID"),
                                           QString(), QStringLiteral("t.ID")),
                            QStringLiteral("Suche doppelte Sensorwerte ..."),
                            QStringLiteral("Lösche doppelte Sensorwerte ...")};
    return m;
}

const Mitglied &messwerte() {
    // Descending in the database's text order (German, case ignored); Null
    // comments sort last.
    static const Mitglied m{"Loesche_DoppelteMesswerte", QStringLiteral("MP_MW"),
                            gruppenAbfrage(QStringLiteral("MP_MW"), QStringLiteral("MP_ID"),
                                           QStringLiteral("WHERE t.Messtyp = 2 "),
                                           QStringLiteral("t.Kommentar COLLATE DE DESC, t.ID")),
                            QStringLiteral("Suche doppelte Messwerte ..."),
                            QStringLiteral("Lösche doppelte Messwerte ...")};
    return m;
}

const Mitglied &statistiken() {
    static const Mitglied m{"Loesche_DoppelteStatistiken", QStringLiteral("SensorStat"),
                            gruppenAbfrage(QStringLiteral("SensorStat"),
                                           QStringLiteral("Sensor_ID"), QString(),
                                           QStringLiteral("t.ID")),
                            QStringLiteral("Suche doppelte Statistiken ..."),
                            QStringLiteral("Lösche doppelte Statistiken ...")};
    return m;
}

struct Zeile {
    qint64 id;
    QVariant schluessel;
    QString datum;
};

bool gleicherSchluessel(const Zeile &a, const Zeile &b) {
    return a.schluessel == b.schluessel && a.datum == b.datum;
}

void busy(bool an) {
    if (MainServices *s = mainServices())
        s->setBusyCursor(an);
}

// Removes the rows `ids` of `tabelle` in one transaction.
bool entferne(const QString &tabelle, const std::vector<qint64> &ids, QString *fehler) {
    QSqlDatabase db = dbMain();
    DbTransaktion t(db);
    if (!t.ok()) {
        *fehler = db.lastError().text();
        return false;
    }
    constexpr size_t kBlock = 500;
    QSqlQuery q(db);
    QString vorbereitet;
    for (size_t von = 0; von < ids.size(); von += kBlock) {
        const size_t n = std::min(kBlock, ids.size() - von);
        QStringList platz;
        for (size_t i = 0; i < n; ++i)
            platz << QStringLiteral("?");
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE ID IN (%2)")
                                .arg(tabelle, platz.join(QLatin1Char(',')));
        if (sql != vorbereitet) {
            if (!SqlVorbereiten(q, sql)) {
                *fehler = q.lastError().text();
                return false;
            }
            vorbereitet = sql;
        }
        QVariantList werte;
        for (size_t i = 0; i < n; ++i)
            werte << ids[von + i];
        if (!SqlAusfuehren(q, werte)) {
            *fehler = q.lastError().text();
            return false;
        }
    }
    if (!t.commit()) {
        *fehler = db.lastError().text();
        return false;
    }
    return true;
}

// A page cache of up to 256 MB for the connection while it lives (the size
// before comes back after): the search and the removal walk the table and
// its indexes more than once, and the default cache of 2 MB would read most
// pages from the file again.
class GrosserCache {
public:
    GrosserCache() {
        QSqlQuery q(dbMain());
        if (SqlAusfuehren(q, QStringLiteral("PRAGMA cache_size")) && q.next()) {
            m_vorher = q.value(0).toLongLong();
            m_gesetzt = SqlAusfuehren(q, QStringLiteral("PRAGMA cache_size = -262144"));
        }
    }
    ~GrosserCache() {
        if (!m_gesetzt)
            return;
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, QStringLiteral("PRAGMA cache_size = %1").arg(m_vorher));
    }

private:
    qint64 m_vorher = 0;
    bool m_gesetzt = false;
};

bool entferneDoppelte(const Mitglied &m) {
    const GrosserCache cache;
    platform::Progress &w = platform::progress();
    w.setText(m.suchText);
    w.setRange(0, 100);
    w.setValue(0);
    w.show();
    platform::pumpEvents();

    // The rows considered, read whole before any window event runs again.
    std::vector<Zeile> zeilen;
    {
        QSqlQuery q(dbMain());
        q.setForwardOnly(true);
        if (!SqlAusfuehren(q, m.abfrage)) {
            w.hide();
            return false;
        }
        while (q.next())
            zeilen.push_back({q.value(0).toLongLong(), q.value(1), q.value(2).toString()});
        if (q.lastError().isValid()) {
            LogFehler(m.name, q.lastError().text());
            w.hide();
            return false;
        }
    }

    if (zeilen.empty()) {
        w.setValue(100);
        w.hide();
        platform::pumpEvents();
        return true;
    }

    const qint32 anzahl = qint32(zeilen.size());
    w.setRange(0, anzahl);
    w.setValue(0);
    w.setText(m.loeschText);
    platform::pumpEvents();
    busy(true);

    // Within each run of equal keys the first row stays. The bar moves when
    // a group ends at a multiple of 10 rows passed.
    std::vector<qint64> weg;
    qint32 rest = anzahl;
    qint32 vorbei = 0;
    size_t i = 0;
    while (rest > 1) {
        const Zeile &erste = zeilen[i];
        ++i;
        --rest;
        ++vorbei;
        bool ende = false;
        while (gleicherSchluessel(zeilen[i], erste)) {
            weg.push_back(zeilen[i].id);
            --rest;
            ++i;
            ++vorbei;
            if (i == zeilen.size()) {
                ende = true;
                break;
            }
        }
        if (ende)
            break;
        if (vorbei % 10 == 0) {
            w.setValue(vorbei);
            platform::pumpEvents();
        }
    }

    QString fehler;
    const bool ok = weg.empty() || entferne(m.tabelle, weg, &fehler);
    if (!ok)
        LogFehler(m.name, fehler);
    busy(false);
    w.hide();
    return ok;
}

}  // namespace

bool Loesche_DoppelteSensorwerte() {
    return entferneDoppelte(sensorwerte());
}

bool Loesche_DoppelteMesswerte() {
    return entferneDoppelte(messwerte());
}

bool Loesche_DoppelteStatistiken() {
    return entferneDoppelte(statistiken());
}

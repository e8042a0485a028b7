#include "sitedb/Duplikate.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/Progress.h"
#include "platform/Waiter.h"
#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"

namespace {

struct Mitglied {
    const char *name;
    QString tabelle;
    // ID, key and time of the rows considered, in walking order: rows of
    // equal key and time follow each other.
    QString abfrage;
    // The query reads every row with key and time, so a row alone with its
    // key is left out while reading; otherwise every row read is considered.
    bool alleZeilen;
    QString suchText;
    QString loeschText;
};

// Every row with key and time in the order of the (key, Datum) index, which
// holds the ID as its last column: no sort, the table itself is not read.
QString indexAbfrage(const QString &tabelle, const QString &schluessel) {
    return QStringLiteral("SELECT ID, %2, Datum FROM %1 WHERE %2 IS NOT NULL AND Datum IS NOT NULL "
                          "ORDER BY %2, Datum, ID")
        .arg(tabelle, schluessel);
}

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
    static const Mitglied m{"Loesche_DoppelteSensorwerte",
                            QStringLiteral("SensorMW"),
                            indexAbfrage(QStringLiteral("SensorMW"), QStringLiteral("Sensor_ID")),
                            true,
                            QStringLiteral("Suche doppelte Sensorwerte ..."),
                            QStringLiteral("Lösche doppelte Sensorwerte ...")};
    return m;
}

const Mitglied &messwerte() {
    // Descending in the database's text order (German, case ignored); Null
    // comments sort last.
    static const Mitglied m{"Loesche_DoppelteMesswerte",
                            QStringLiteral("MP_MW"),
                            gruppenAbfrage(QStringLiteral("MP_MW"), QStringLiteral("MP_ID"),
                                           QStringLiteral("WHERE t.Messtyp = 2 "),
                                           QStringLiteral("t.Kommentar COLLATE DE DESC, t.ID")),
                            false,
                            QStringLiteral("Suche doppelte Messwerte ..."),
                            QStringLiteral("Lösche doppelte Messwerte ...")};
    return m;
}

const Mitglied &statistiken() {
    static const Mitglied m{"Loesche_DoppelteStatistiken",
                            QStringLiteral("SensorStat"),
                            indexAbfrage(QStringLiteral("SensorStat"), QStringLiteral("Sensor_ID")),
                            true,
                            QStringLiteral("Suche doppelte Statistiken ..."),
                            QStringLiteral("Lösche doppelte Statistiken ...")};
    return m;
}

// A row considered and the number of its group (rows of equal key and time).
struct Zeile {
    qint64 id;
    qint32 gruppe;
};

// The rows considered in walking order, and the time of each group as its
// bytes: the removal goes in time order.
struct Gefunden {
    std::vector<Zeile> zeilen;
    std::vector<std::string> zeiten;
};

// A column value as SQLite holds it. Two values are equal where GROUP BY
// puts them together: numbers by value, texts and blobs byte for byte (the
// key and time columns compare binary).
struct Wert {
    int art = SQLITE_NULL;
    sqlite3_int64 ganz = 0;
    double reell = 0;
    std::string bytes;

    void lies(sqlite3_stmt *s, int spalte) {
        art = sqlite3_column_type(s, spalte);
        bytes.clear();
        switch (art) {
        case SQLITE_INTEGER: ganz = sqlite3_column_int64(s, spalte); break;
        case SQLITE_FLOAT: reell = sqlite3_column_double(s, spalte); break;
        case SQLITE_TEXT:
            bytes.assign(reinterpret_cast<const char *>(sqlite3_column_text(s, spalte)),
                         size_t(sqlite3_column_bytes(s, spalte)));
            break;
        case SQLITE_BLOB:
            if (const void *b = sqlite3_column_blob(s, spalte))
                bytes.assign(static_cast<const char *>(b), size_t(sqlite3_column_bytes(s, spalte)));
            break;
        default: break;
        }
    }
};

// Whole numbers in these columns are always stored as integers (the key
// columns have integer affinity, the time columns text), so values of two
// storage classes never are equal.
bool operator==(const Wert &a, const Wert &b) {
    if (a.art != b.art)
        return false;
    switch (a.art) {
    case SQLITE_INTEGER: return a.ganz == b.ganz;
    case SQLITE_FLOAT: return a.reell == b.reell;
    default: return a.bytes == b.bytes;
    }
}

// Reads the rows of `m` with their groups.
bool leseGruppen(const Mitglied &m, Gefunden &g) {
    // Key and time of this row and of the one before, used in turn.
    Wert schluessel[2];
    Wert datum[2];
    int jetzt = 0;
    bool ersteZeile = true;
    // The first row of a group, kept back until a second row joins it.
    std::optional<qint64> wartend;
    NativeAnweisung q(dbMain(), m.abfrage);
    return q.ausfuehren([&](sqlite3_stmt *s) {
        const int vorher = jetzt;
        jetzt = 1 - jetzt;
        schluessel[jetzt].lies(s, 1);
        datum[jetzt].lies(s, 2);
        const qint64 id = sqlite3_column_int64(s, 0);
        const bool gleich =
            !ersteZeile && schluessel[jetzt] == schluessel[vorher] && datum[jetzt] == datum[vorher];
        ersteZeile = false;
        if (!gleich) {
            if (m.alleZeilen) {
                wartend = id;
                return;
            }
            g.zeiten.push_back(datum[jetzt].bytes);
        } else if (wartend) {
            g.zeiten.push_back(datum[jetzt].bytes);
            g.zeilen.push_back({*wartend, qint32(g.zeiten.size() - 1)});
            wartend.reset();
        }
        g.zeilen.push_back({id, qint32(g.zeiten.size() - 1)});
    });
}

void busy(bool an) {
    if (MainServices *s = mainServices())
        s->setBusyCursor(an);
}

QString platzhalter(int n) {
    QString r;
    r.reserve(2 * n);
    for (int i = 0; i < n; ++i)
        r += i ? QStringLiteral(",?") : QStringLiteral("?");
    return r;
}

// Removes the rows `weg` of `m`'s table in one transaction, in the order of
// their times. Most of SQLite's work for a removed row is finding its
// entries in the indexes; in time order the time index is walked from front
// to back, and the (key, time) index meets each key once per time.
bool entferne(const Mitglied &m, std::vector<Zeile> weg, const std::vector<std::string> &zeiten) {
    std::stable_sort(weg.begin(), weg.end(), [&zeiten](const Zeile &a, const Zeile &b) {
        return zeiten[size_t(a.gruppe)] < zeiten[size_t(b.gruppe)];
    });
    QSqlDatabase db = dbMain();
    DbTransaktion t(db);
    // Every statement logs its own failure.
    if (!t.ok())
        return false;
    constexpr int kBlock = 500;
    std::unique_ptr<NativeAnweisung> q;
    int vorbereitet = 0;
    for (size_t von = 0; von < weg.size(); von += kBlock) {
        const int n = int(std::min(size_t(kBlock), weg.size() - von));
        if (n != vorbereitet) {
            q = std::make_unique<NativeAnweisung>(
                db,
                QStringLiteral("DELETE FROM %1 WHERE ID IN (%2)").arg(m.tabelle, platzhalter(n)));
            if (!q->ok())
                return false;
            vorbereitet = n;
        }
        for (int i = 0; i < n; ++i)
            sqlite3_bind_int64(q->stmt(), i + 1, weg[von + size_t(i)].id);
        if (!q->ausfuehren())
            return false;
    }
    q.reset();
    return t.commit();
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
    Gefunden gefunden;
    if (!leseGruppen(m, gefunden)) {
        w.hide();
        return false;
    }
    const std::vector<Zeile> &zeilen = gefunden.zeilen;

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
    std::vector<Zeile> weg;
    qint32 rest = anzahl;
    qint32 vorbei = 0;
    size_t i = 0;
    while (rest > 1) {
        const Zeile &erste = zeilen[i];
        ++i;
        --rest;
        ++vorbei;
        bool ende = false;
        while (zeilen[i].gruppe == erste.gruppe) {
            weg.push_back(zeilen[i]);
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

    const bool ok = weg.empty() || entferne(m, std::move(weg), gefunden.zeiten);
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

#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

#include <sqlite3.h>

#include "sitedb/Datenbank.h"

namespace exchange {

// An insert an import runs for every line or row it reads, prepared once per
// run straight on SQLite on dbMain (a hundred thousand rows and more).
// Values are bound in the order of the statement's "?"; missing values and
// empty texts are bound as Null.
class Einfuegung {
public:
    explicit Einfuegung(const QString &sql) : m_anweisung(dbMain(), sql) {}
    Einfuegung &operator<<(const std::optional<double> &v) {
        if (v)
            sqlite3_bind_double(m_anweisung.stmt(), ++m_k, *v);
        else
            sqlite3_bind_null(m_anweisung.stmt(), ++m_k);
        return *this;
    }
    Einfuegung &operator<<(const std::optional<int> &v) {
        return *this << (v ? std::optional<double>(*v) : std::nullopt);
    }
    Einfuegung &operator<<(qint64 v) {
        sqlite3_bind_int64(m_anweisung.stmt(), ++m_k, v);
        return *this;
    }
    Einfuegung &operator<<(const QString &s) {
        if (s.isEmpty()) {
            sqlite3_bind_null(m_anweisung.stmt(), ++m_k);
        } else {
            const QByteArray u = s.toUtf8();
            sqlite3_bind_text(m_anweisung.stmt(), ++m_k, u.constData(), int(u.size()),
                              SQLITE_TRANSIENT);
        }
        return *this;
    }
    // Runs the insert with the values given since the last run; the new
    // row's ID, or 0 with `fehler` set.
    qint64 ausfuehren(QString *fehler) {
        m_k = 0;
        sqlite3 *db = m_anweisung.ok() ? sqlite3_db_handle(m_anweisung.stmt()) : nullptr;
        if (db && m_anweisung.ausfuehren())
            return sqlite3_last_insert_rowid(db);
        *fehler = db ? DB_LetzterFehler().meldung()
                     : QStringLiteral("Die Anweisung kann nicht vorbereitet werden.");
        return 0;
    }

private:
    NativeAnweisung m_anweisung;
    int m_k = 0;
};

}  // namespace exchange

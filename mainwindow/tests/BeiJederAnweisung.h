#pragma once
// Runs a test's code at the start of each statement dbMain runs (SQLite's
// statement trace, on the window thread that owns dbMain), a statement
// refused for a lock included: to look at the window while the statement
// runs, or at what it reads (its text with the values bound).
#include <sqlite3.h>

#include <QSqlDatabase>
#include <QString>

#include <functional>

#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"

namespace mainwindow {

class BeiJederAnweisung {
public:
    explicit BeiJederAnweisung(std::function<void(const QString &sql)> bei)
        : m_bei(std::move(bei)), m_db(dbMain()), m_h(schema::nativeHandle(m_db)) {
        sqlite3_trace_v2(m_h, SQLITE_TRACE_STMT, &BeiJederAnweisung::gelaufen, this);
    }
    ~BeiJederAnweisung() { sqlite3_trace_v2(m_h, 0, nullptr, nullptr); }
    BeiJederAnweisung(const BeiJederAnweisung &) = delete;
    BeiJederAnweisung &operator=(const BeiJederAnweisung &) = delete;

private:
    static int gelaufen(unsigned, void *ich, void *anweisung, void *) {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(anweisung));
        static_cast<BeiJederAnweisung *>(ich)->m_bei(QString::fromUtf8(sql));
        sqlite3_free(sql);
        return 0;
    }
    std::function<void(const QString &)> m_bei;
    QSqlDatabase m_db;
    sqlite3 *m_h;
};

}  // namespace mainwindow

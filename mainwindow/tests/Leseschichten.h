#pragma once
// dbMain behind the layers that count SQLite's waits and fail its reads, the
// file in a rollback journal (where another program's write locks readers
// out), the table on it; and the other program's connection that takes the
// file for itself. For the tests of what the window reads while another
// program holds the file or the disk refuses a read.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

#include "TreeFixture.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "testsupport/Schlafzaehler.h"
#include "testsupport/SqliteStoerung.h"

namespace mainwindow {

inline bool fuehreAus(QSqlDatabase db, const QString &sql) {
    QSqlQuery q(db);
    return SqlAusfuehren(q, sql);
}

// dbMain lets go of the pages it holds: its next statements read them from
// the file.
inline void vergissSeiten() {
    QSqlDatabase db = dbMain();
    sqlite3_db_release_memory(schema::nativeHandle(db));
}

struct Leseschichten {
    TreeFixture &f;
    QString altDb = Programm.sDBPath;
    std::unique_ptr<testsupport::Schlafzaehler> schlaf;
    std::unique_ptr<testsupport::SqliteStoerung> schicht;
    QSqlDatabase fremd;

    // The rows of the fixture are written: the table's connection lets the
    // file go, dbMain is opened again behind the layers.
    explicit Leseschichten(TreeFixture &fixture) : f(fixture) {
        f.w.closeDataSource();
        schlaf = std::make_unique<testsupport::Schlafzaehler>();
        schicht = std::make_unique<testsupport::SqliteStoerung>(f.db.path());
        EXPECT_TRUE(schicht->bereit());
        EXPECT_TRUE(f.db.connect());
        QSqlQuery j(dbMain());
        EXPECT_TRUE(j.exec("PRAGMA journal_mode=DELETE") && j.next() &&
                    j.value(0).toString() == "delete")
            << j.value(0).toString().toStdString() << j.lastError().text().toStdString();
        j.finish();
        DbFehler fehler;
        EXPECT_TRUE(f.w.setDataSourceDatabase(f.db.path(), fehler));
        Programm.sDBPath = f.db.path();
    }
    // The other program, once the window shows.
    void oeffneFremde() {
        fremd = QSqlDatabase::addDatabase("QSQLITE", "fremd");
        fremd.setDatabaseName(f.db.path());
        fremd.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        EXPECT_TRUE(fremd.open());
    }
    // The table's source and its reader threads go before the layers they
    // open their connections through.
    ~Leseschichten() {
        f.w.closeDataSource();
        fremd.close();
        fremd = QSqlDatabase();
        QSqlDatabase::removeDatabase("fremd");
        DB_Schliessen();
        schicht.reset();
        schlaf.reset();
        Programm.sDBPath = altDb;
    }
};

}  // namespace mainwindow

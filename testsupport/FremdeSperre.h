#pragma once
// Another program that holds the site database for itself (BEGIN EXCLUSIVE
// on a connection of its own), with dbMain in the rollback journal where
// such a lock keeps every reader out; and the window's timer while work
// waits for that lock on a thread of its own.
//
//   const testsupport::Schlafzaehler schlaf;   // before the work's connection opens
//   testsupport::imRollbackJournal(db.path(), 300);
//   testsupport::FremdeSperre fremd(db.path());
//   fremd.sperre();
//   const testsupport::Fenstertimer timer(schlaf, 3, [&] { fremd.gibFrei(); });
//   ... the work ...
//   EXPECT_GE(timer.waehrendWarten, 3);
#include <gtest/gtest.h>

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <functional>

#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "testsupport/Schlafzaehler.h"
#include "testsupport/WaitUntil.h"

namespace testsupport {

// dbMain on `pfad` again, in the rollback journal; it and every connection
// made after it from its place (EigeneVerbindung) wait `wartezeitMs` for a
// lock.
inline void imRollbackJournal(const QString &pfad, int wartezeitMs) {
    DB_Schliessen();
    QSqlDatabase db = QSqlDatabase::database(kDbMainName, false);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(wartezeitMs));
    db.setDatabaseName(pfad);
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(schema::configureConnection(db, false));
    QSqlQuery j(db);
    ASSERT_TRUE(j.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && j.next());
    ASSERT_EQ(j.value(0).toString(), QStringLiteral("delete"));
}

// The other program's connection to `pfad`, on the test's thread.
class FremdeSperre {
public:
    explicit FremdeSperre(const QString &pfad) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        m_db.setDatabaseName(pfad);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        EXPECT_TRUE(m_db.open()) << m_db.lastError().text().toStdString();
    }
    ~FremdeSperre() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kName);
    }
    FremdeSperre(const FremdeSperre &) = delete;
    FremdeSperre &operator=(const FremdeSperre &) = delete;

    // Takes the file for itself: no other connection reads it meanwhile.
    void sperre() {
        QSqlQuery q(m_db);
        EXPECT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
            << q.lastError().text().toStdString();
    }
    // The same once no other connection reads the file any more (the
    // table's reader finishing a block, say); false when none let it go.
    bool sperreSobaldFrei() {
        return waitUntil(
            [this] {
                QSqlQuery q(m_db);
                return q.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            },
            20000);
    }
    void gibFrei() {
        QSqlQuery q(m_db);
        EXPECT_TRUE(q.exec(QStringLiteral("ROLLBACK"))) << q.lastError().text().toStdString();
    }

private:
    static inline const QString kName = QStringLiteral("fremde_sperre");
    QSqlDatabase m_db;
};

// The window's timer while work waits: counts its ticks that come while
// SQLite waits for a lock (a sleep of SQLite counted since the tick
// before), and once it counted `bisFrei` of them calls `gibFrei` (none:
// never).
struct Fenstertimer {
    QTimer takt;
    int waehrendWarten = 0;
    int schlaefe;

    Fenstertimer(const Schlafzaehler &schlaf, int bisFrei = 0, std::function<void()> gibFrei = {})
        : schlaefe(schlaf.schlaefe()) {
        takt.setInterval(1);
        QObject::connect(&takt, &QTimer::timeout, [this, &schlaf, bisFrei, gibFrei] {
            const int jetzt = schlaf.schlaefe();
            if (jetzt == schlaefe)
                return;
            schlaefe = jetzt;
            if (++waehrendWarten == bisFrei && gibFrei)
                gibFrei();
        });
        takt.start();
    }
    Fenstertimer(const Fenstertimer &) = delete;
    Fenstertimer &operator=(const Fenstertimer &) = delete;
};

}  // namespace testsupport

// The query tools of the view tests: rows of two texts compared in order,
// the plan's way to the readings tables, a small big site database, the
// counter of statements and the trace of which thread ran them.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "sitedb/Schema.h"
#include "testsupport/Anweisungsspur.h"
#include "testsupport/Anweisungszaehler.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QueryPlan.h"
#include "testsupport/SqlEquivalence.h"

using testsupport::BigSiteDb;
using testsupport::QueryPlan;

TEST(QueryTools, BigSiteDbHasItsLayout) {
    BigSiteDb big(BigSiteDb::Groesse::klein());
    ASSERT_TRUE(big.ok());
    auto zahl = [&](const char *sql) {
        QSqlQuery q(big.db());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    };
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM Eigentuemer"), 4);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM Schutzobjekte"), 12);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM Messpunkte WHERE SO_ID = 1"), 15);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM MP_GRENZ"), 60);
    // Six sensors, sensor 5 a Dualix sensor with a point for channel B,
    // sensor 2 with two statistics a day.
    EXPECT_EQ(zahl("SELECT COUNT(DISTINCT MP_ID) FROM MP_DFU"), 7);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM SensorMW"), 7 * 30);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM SensorMW WHERE Sensor_ID = 5 AND Datum > '2026-06-30'"),
              2);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM SensorStat"), 7 * 30);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM SensorStat WHERE Sensor_ID = 2 AND Datum > '2026-06-29'"),
              2 * 2);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM MP_MW WHERE Messtyp = 2"), 7 * 30);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM MP_MW WHERE Messtyp = 1"), 60 * 2);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM SensorMW WHERE Datum > '2026-06-30'"), 7);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM SensorMW WHERE Datum < '2026-06-01'"), 0);
    // Stored as they came in: day by day.
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM SensorMW a JOIN SensorMW b ON b.ID = a.ID + 1 "
                   "WHERE b.Datum < a.Datum"),
              0);
}

TEST(QueryTools, SameRowsAndTheFirstDifference) {
    BigSiteDb big(BigSiteDb::Groesse::klein());
    ASSERT_TRUE(big.ok());
    const QString rechts =
        "SELECT m.ID, m.Nummer, d.VL_ID, s.Serial FROM Sensoren s RIGHT JOIN (Messpunkte m LEFT "
        "JOIN MP_DFU d ON m.ID = d.MP_ID) ON s.ID = d.VL_ID WHERE m.SO_ID = :so ORDER BY m.ID";
    const QString links =
        "SELECT m.ID, m.Nummer, d.VL_ID, s.Serial FROM Messpunkte m LEFT JOIN MP_DFU d ON m.ID = "
        "d.MP_ID LEFT JOIN Sensoren s ON s.ID = d.VL_ID WHERE m.SO_ID = :so ORDER BY m.ID";
    const std::vector<views::BoundValue> so = {views::BoundValue::fixed("so", 1)};
    EXPECT_TRUE(testsupport::sameRows(big.db(), rechts, links, so));

    const auto anders = testsupport::sameRows(
        big.db(), links,
        "SELECT m.ID, m.Nummer, NULL, NULL FROM Messpunkte m WHERE m.SO_ID = :so "
        "ORDER BY m.ID",
        so);
    ASSERT_FALSE(anders);
    EXPECT_NE(std::string(anders.message()).find("row 0:"), std::string::npos) << anders.message();
    EXPECT_FALSE(testsupport::sameRows(big.db(), links, "SELECT kaputt FROM", so));
}

TEST(QueryTools, PlanTellsScansAndSorts) {
    BigSiteDb big(BigSiteDb::Groesse::klein());
    ASSERT_TRUE(big.ok());
    const struct {
        const char *sql;
        bool durchIndex;
    } faelle[] = {
        {"SELECT * FROM SensorMW WHERE Sensor_ID = 3 ORDER BY Datum DESC", true},
        {"SELECT * FROM SensorMW ORDER BY Datum DESC", true},
        {"SELECT * FROM SensorMW w WHERE w.Datum > '2026-06-20'", true},
        {"SELECT * FROM SensorMW AS w WHERE w.DC1E > 3", false},
        {"SELECT * FROM MP_MW ORDER BY Kan1E", false},
        {"SELECT * FROM Messpunkte ORDER BY Ort", false},
        {"SELECT s.Serial, (SELECT MAX(Datum) FROM SensorStat t WHERE t.Sensor_ID = s.ID) "
         "FROM Sensoren s",
         true},
    };
    for (const auto &c : faelle) {
        const QueryPlan p = QueryPlan::of(big.db(), {c.sql, {}});
        EXPECT_EQ(bool(p.readingsThroughIndex()), c.durchIndex) << c.sql << "\n" << p;
    }
    EXPECT_FALSE(QueryPlan::of(big.db(), {"SELECT * FROM Nichts", {}}).readingsThroughIndex());
}

// The statement counter counts every run of a statement on its connection
// while it lives, a prepared one run again included, and not the statements
// of a trigger or of another connection.
TEST(QueryTools, StatementCounterCountsRunsOnItsConnection) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    QSqlQuery q(db.db());
    ASSERT_TRUE(q.exec("CREATE TEMP TRIGGER zaehl AFTER INSERT ON Eigentuemer BEGIN "
                       "UPDATE Eigentuemer SET Kommentar = 'x' WHERE ID = new.ID; END"));
    testsupport::Anweisungszaehler zaehler(db.db());
    ASSERT_TRUE(zaehler.bereit());
    ASSERT_TRUE(q.prepare("INSERT INTO Eigentuemer (Name) VALUES (?)"));
    for (const char *name : {"A", "B"}) {
        q.addBindValue(name);
        ASSERT_TRUE(q.exec());
    }
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM Eigentuemer WHERE Kommentar = 'x'") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2) << "the trigger ran";
    {
        QSqlDatabase andere = QSqlDatabase::addDatabase("QSQLITE", "andere");
        andere.setDatabaseName(db.path());
        ASSERT_TRUE(andere.open());
        QSqlQuery a(andere);
        ASSERT_TRUE(a.exec("SELECT COUNT(*) FROM Eigentuemer"));
        a.finish();
        andere.close();
    }
    QSqlDatabase::removeDatabase("andere");
    EXPECT_EQ(zaehler.anzahl(), 3);
    EXPECT_TRUE(zaehler.texte().first().startsWith("INSERT INTO Eigentuemer (Name) VALUES"))
        << zaehler.texte().first().toStdString();
    zaehler.leeren();
    EXPECT_EQ(zaehler.anzahl(), 0);
}

// The trace records the thread of every statement: on a connection it was
// given and on one another thread opened while it lived, that thread's
// statements slowed down when asked. Two threads that were inside one
// connection at once are named, here a query one thread left running while
// another ran a statement on the same connection.
TEST(QueryTools, StatementTraceNamesTheThreadOfEveryStatement) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    db.addBereich(QStringLiteral("A"));
    db.addBereich(QStringLiteral("B"));
    testsupport::Anweisungsspur spur(testsupport::Anweisungsspur::AlleNeuen);
    ASSERT_TRUE(spur.alleNeuen());
    const int haupt = spur.beobachte(db.db());
    ASSERT_GE(haupt, 0);
    const std::thread::id hier = std::this_thread::get_id();
    {
        QSqlQuery q(db.db());
        ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM Eigentuemer") && q.next());
    }

    constexpr std::chrono::milliseconds kPause(30);
    spur.bremseAndereFaeden(kPause);
    std::thread::id arbeiter;
    qint64 dauerMs = -1;
    std::thread faden([&] {
        arbeiter = std::this_thread::get_id();
        {
            QSqlDatabase eigene = QSqlDatabase::addDatabase("QSQLITE", "spur_eigene");
            eigene.setDatabaseName(db.path());
            if (eigene.open()) {
                QElapsedTimer uhr;
                uhr.start();
                QSqlQuery q(eigene);
                if (q.exec("SELECT COUNT(*) FROM Messpunkte") && q.next())
                    dauerMs = uhr.elapsed();
                q.finish();
            }
            eigene.close();
        }
        QSqlDatabase::removeDatabase("spur_eigene");
    });
    faden.join();
    spur.bremseAndereFaeden(std::chrono::milliseconds(0));

    ASSERT_EQ(spur.neueVerbindungen().size(), 1u);
    const int eigene = spur.neueVerbindungen().front();
    EXPECT_EQ(spur.datei(eigene), QFileInfo(db.path()).canonicalFilePath());
    EXPECT_EQ(spur.texte(eigene), QStringList{"SELECT COUNT(*) FROM Messpunkte"});
    EXPECT_EQ(spur.faeden(eigene), std::set<std::thread::id>{arbeiter});
    EXPECT_EQ(spur.faeden(haupt), std::set<std::thread::id>{hier});
    EXPECT_GE(dauerMs, kPause.count()) << "the other thread's statement did not wait";
    EXPECT_EQ(spur.verbindung(db.db()), haupt);
    EXPECT_TRUE(spur.ueberschneidungen().isEmpty())
        << spur.ueberschneidungen().join('\n').toStdString();

    // One row read, the query still running; then another thread's
    // statement on the same connection (the two never call SQLite at the
    // same moment: the thread starts after the row was read and ends before
    // the query is finished).
    QSqlQuery offen(db.db());
    ASSERT_TRUE(offen.exec("SELECT Name FROM Eigentuemer ORDER BY Name") && offen.next());
    QSqlDatabase verbindung = db.db();
    sqlite3 *h = schema::nativeHandle(verbindung);
    std::thread zweiter([&] { sqlite3_exec(h, "SELECT 1", nullptr, nullptr, nullptr); });
    zweiter.join();
    offen.finish();
    spur.nenneFaden(hier, QStringLiteral("test"));
    const QStringList befund = spur.ueberschneidungen();
    ASSERT_EQ(befund.size(), 1) << befund.join('\n').toStdString();
    EXPECT_TRUE(befund[0].contains("\"SELECT 1\"")) << befund[0].toStdString();
    EXPECT_TRUE(befund[0].contains("\"SELECT Name FROM Eigentuemer ORDER BY Name\" (test"))
        << befund[0].toStdString();
}

// The query tools of the view tests: rows of two texts compared in order,
// the plan's way to the readings tables, a small big site database and the
// counter of statements.
#include <gtest/gtest.h>

#include <QSqlQuery>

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

// The query tools of the view tests: rows of two texts compared in order,
// the plan's way to the readings tables, and a small big site database.
#include <gtest/gtest.h>

#include <QSqlQuery>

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

// How the sensor views reach the readings: the root forms of views 10 and
// 11 walk the Datum index newest first without sorting all rows, a group
// reads each sensor's rows newest first through its own index and merges
// them; no form scans a readings table without an index.
#include <gtest/gtest.h>

#include "testsupport/BigSiteDb.h"
#include "testsupport/QueryPlan.h"
#include "views/sensors/SensorBuilders.h"
#include "views/sensors/SensorViews.h"

using testsupport::BigSiteDb;
using testsupport::QueryPlan;

TEST(SensorPlan, ReadingsThroughTheirIndexes) {
    // Areas, objects, points, points of object 1, sensors, days, series.
    const BigSiteDb::Groesse g{4, 12, 60, 15, 20, 40, 1};
    BigSiteDb big(g);
    ASSERT_TRUE(big.ok());
    views::SensorBuilders b;
    const struct {
        const char *name;
        views::ViewDef view;
        bool ganzeOrdnung;  // the index gives the whole order
    } faelle[] = {
        {"readings, root", b.Grid_ShowSensorMesswerte("S0_999999"), true},
        {"status, root", b.Grid_ShowSensorStatus("S0_999999"), true},
        {"readings, one sensor", b.Grid_ShowSensorMesswerteID(3), true},
        {"status, one sensor", b.Grid_ShowSensorStatusID(3), true},
        {"readings, range", b.Grid_ShowSensorMesswerte("S1000_1009"), false},
        {"status, range", b.Grid_ShowSensorStatus("S1000_1009"), false},
        {"master data, root", b.Grid_ShowSensorBasis("S0_999999"), true},
        {"programming, root", b.Grid_ShowSensorProgrammierung("S0_999999"), true},
    };
    views::SensorZeilenAnsicht mw;
    mw.tabelle = "SensorMW";
    mw.felder = "SensorMW.ID, SensorMW.Datum ";
    const QueryPlan weg = QueryPlan::of(
        big.db(), {views::bereichsSql(mw, false, true), views::serienGrenzen({1000, 1009})});
    EXPECT_TRUE(weg.readingsThroughIndex()) << "a range of many sensors";
    EXPECT_EQ(views::sensorenImBereich({1000, 1009})->size(), 9u);
    for (const auto &c : faelle) {
        const QueryPlan p = QueryPlan::of(big.db(), c.view.sql);
        ASSERT_TRUE(p.error.isEmpty()) << c.name << "\n" << p;
        if (c.ganzeOrdnung) {
            EXPECT_TRUE(p.readingsThroughIndex()) << c.name;
            continue;
        }
        // Each sensor's part comes in its order through its index; only the
        // last part, for sensors not in the range when the view was built
        // (normally none), sorts its rows.
        for (const char *t : {"SensorMW", "SensorStat"})
            EXPECT_FALSE(p.scansWithoutIndex(QLatin1String(t))) << c.name << "\n" << p;
        const int rest = int(p.details.lastIndexOf(QStringLiteral("RIGHT")));
        ASSERT_GT(rest, 0) << c.name << "\n" << p;
        QueryPlan teile = p;
        teile.details = p.details.mid(0, rest);
        EXPECT_FALSE(teile.sortsAll()) << c.name << "\n" << p;
        EXPECT_EQ(p.details.filter(QStringLiteral("USING INDEX %1_Sensor_Datum (Sensor_ID=?)")
                                       .arg(c.name[0] == 'r' ? "SensorMW" : "SensorStat"))
                      .size(),
                  10)
            << c.name << "\n" << p;
    }
}

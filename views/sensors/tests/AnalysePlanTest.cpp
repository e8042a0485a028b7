// How the analysis lists reach the big readings tables: through their
// indexes, never by reading a whole table or sorting the whole result.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "sitedb/Globals.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QueryPlan.h"
#include "testsupport/ScopedNow.h"
#include "views/engine/ViewBuilders.h"
#include "views/sensors/SensorBuilders.h"

namespace {

struct PlanFixture : ::testing::Test {
    testsupport::ScopedFakeUi ui;
    testsupport::BigSiteDb big{testsupport::BigSiteDb::Groesse::klein()};
    testsupport::ScopedNow jetzt{QDateTime(big.groesse().heute, QTime(12, 0))};
    views::SensorBuilders sensor;
};

// The readings are the outer loop, walked through their Datum index, with
// the figures SQLite keeps on the tables and without them (a database that
// never had them counted): never every point of the site with a search of
// its readings each. The limits come through MP_GRENZ's MP_ID index; the
// work table, rebuilt by others, is not read.
TEST_F(PlanFixture, LimitListsWalkMpMwByItsDateIndex) {
    ASSERT_TRUE(big.ok());
    for (bool zahlen : {true, false}) {
        SCOPED_TRACE(zahlen);
        if (!zahlen) {
            QSqlQuery q(big.db());
            ASSERT_TRUE(q.exec("DELETE FROM sqlite_stat1"));
            ASSERT_TRUE(q.exec("ANALYZE sqlite_master"));
        }
        for (const char *profil : {"", "OSK"})
            for (bool stunden : {false, true}) {
                SCOPED_TRACE(profil);
                SCOPED_TRACE(stunden);
                Programm.KundenProfil = profil;
                views::ViewState st;
                st.GridBreite_Ort = {150, 100};
                st.bStundenFilter = stunden;
                views::ViewBuilders::setState(&st);
                for (const views::ViewDef &v :
                     {sensor.Grid_ShowGrenzwertanalyse(), sensor.Grid_ShowGrenzwerte1Stufe()}) {
                    SCOPED_TRACE(v.gridTyp);
                    const auto plan = testsupport::QueryPlan::of(big.db(), v.sql);
                    ASSERT_FALSE(plan.details.isEmpty()) << plan;
                    EXPECT_TRUE(plan.readingsThroughIndex(
                        {"MP_MW", "SensorStat", "MP_GRENZ", "Messpunkte", "Schutzobjekte"}))
                        << plan;
                    EXPECT_TRUE(plan.details.first().contains("MP_MW USING INDEX MP_MW_Datum"))
                        << plan;
                    EXPECT_FALSE(plan.details.join('\n').contains("MP_GRENZ_TEMP")) << plan;
                    if (v.gridTyp == 16) {
                        EXPECT_TRUE(plan.details.join('\n').contains("MP_GRENZ USING INDEX"))
                            << plan;
                        // Whether a reading's point has a record that sets
                        // a bound is looked up in the small index of those
                        // points, before its records are read.
                        EXPECT_TRUE(plan.details.join('\n').contains(
                            "SEARCH MP_GRENZ USING COVERING INDEX MP_GRENZ_Wirksam (MP_ID=?)"))
                            << plan;
                    }
                }
                views::ViewBuilders::setState(nullptr);
                Programm.KundenProfil.clear();
            }
    }
}

// Every list of the whole site reads its first rows while the window stays
// alive, whatever the site's size.
TEST_F(PlanFixture, EveryAnalysisListIsReadOffTheWindowThread) {
    using B = views::SensorBuilders;
    for (auto bau : {&B::Grid_ShowGrenzwerte1Stufe, &B::Grid_ShowGrenzwertanalyse,
                     &B::Grid_ShowSensorausfaelle, &B::Grid_ShowNetzausfaelle,
                     &B::Grid_ShowDCFProbleme, &B::Grid_ShowBatterieProbleme,
                     &B::Grid_ShowDauertakt}) {
        const views::ViewDef v = (sensor.*bau)();
        EXPECT_TRUE(v.sql.imHintergrund) << v.gridTyp;
        EXPECT_FALSE(v.sql.empty()) << v.gridTyp;
    }
}

TEST_F(PlanFixture, SensorListsReachTheirReadingsThroughIndexes) {
    ASSERT_TRUE(big.ok());
    const auto ausfaelle =
        testsupport::QueryPlan::of(big.db(), sensor.Grid_ShowSensorausfaelle().sql);
    EXPECT_TRUE(ausfaelle.error.isEmpty()) << ausfaelle;
    EXPECT_FALSE(ausfaelle.scansWithoutIndex("SensorMW")) << ausfaelle;
    // The sensors that sent since the limit through the readings' date
    // index (their newest entries lie together); the newest reading of each
    // other sensor looked up once through its (Sensor_ID, Datum) index, not
    // again for the column after the filter.
    const QStringList lesen = ausfaelle.details.filter("SensorMW");
    EXPECT_EQ(lesen.size(), 2) << ausfaelle;
    EXPECT_EQ(lesen.filter("SEARCH SensorMW USING INDEX SensorMW_Datum (Datum>?)").size(), 1)
        << ausfaelle;
    EXPECT_EQ(
        lesen.filter("SEARCH SensorMW USING COVERING INDEX SensorMW_Sensor_Datum (Sensor_ID=?)")
            .size(),
        1)
        << ausfaelle;

    for (const views::ViewDef &v :
         {sensor.Grid_ShowDCFProbleme(), sensor.Grid_ShowBatterieProbleme()}) {
        SCOPED_TRACE(v.gridTyp);
        const auto plan = testsupport::QueryPlan::of(big.db(), v.sql);
        EXPECT_TRUE(plan.readingsThroughIndex()) << plan;
        EXPECT_TRUE(plan.details.join('\n').contains("SensorStat USING INDEX SensorStat_Datum"))
            << plan;
    }
}

}  // namespace

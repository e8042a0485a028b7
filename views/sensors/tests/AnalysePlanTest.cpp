// How the analysis lists reach the big readings tables: through their
// indexes, never by reading a whole table or sorting the whole result.
#include <gtest/gtest.h>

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

TEST_F(PlanFixture, LimitListsSearchMpMwByItsDateIndex) {
    ASSERT_TRUE(big.ok());
    for (bool stunden : {false, true}) {
        views::ViewState st;
        st.GridBreite_Ort = {150, 100};
        st.bStundenFilter = stunden;
        views::ViewBuilders::setState(&st);
        for (const views::ViewDef &v :
             {sensor.Grid_ShowGrenzwertanalyse(), sensor.Grid_ShowGrenzwerte1Stufe()}) {
            SCOPED_TRACE(v.gridTyp);
            const auto plan = testsupport::QueryPlan::of(big.db(), v.sql);
            EXPECT_TRUE(plan.readingsThroughIndex()) << plan;
            EXPECT_TRUE(plan.details.join('\n').contains("MP_MW USING INDEX MP_MW_Datum")) << plan;
        }
        views::ViewBuilders::setState(nullptr);
    }
}

TEST_F(PlanFixture, SensorListsReachTheirReadingsThroughIndexes) {
    ASSERT_TRUE(big.ok());
    const auto ausfaelle =
        testsupport::QueryPlan::of(big.db(), sensor.Grid_ShowSensorausfaelle().sql);
    EXPECT_TRUE(ausfaelle.error.isEmpty()) << ausfaelle;
    EXPECT_FALSE(ausfaelle.scansWithoutIndex("SensorMW")) << ausfaelle;
    for (const QString &d : ausfaelle.details)
        if (d.contains("SensorMW"))
            EXPECT_TRUE(d.contains("SensorMW_Sensor_Datum")) << ausfaelle;
    EXPECT_TRUE(ausfaelle.details.join('\n').contains("SensorMW_Sensor_Datum")) << ausfaelle;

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

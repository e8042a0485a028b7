// How the queries of the mask data and limits views reach their tables on
// the big site database: the points by their object, the links, limits and
// sensors by key, no table scanned.
#include <gtest/gtest.h>

#include <algorithm>

#include "sitedb/Sortierung.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QueryPlan.h"
#include "views/objects/AreaBuilders.h"

using testsupport::BigSiteDb;
using testsupport::QueryPlan;

TEST(ObjectTabsPlan, PointsByObjectLinksLimitsAndSensorsByKey) {
    testsupport::ScopedFakeUi ui;
    // The full layout with two days of readings.
    BigSiteDb::Groesse g;
    g.tage = 2;
    BigSiteDb big(g);
    ASSERT_TRUE(big.ok());
    views::AreaBuilders area;
    const struct {
        const char *name;
        views::ViewDef v;
        QStringList suchen;
    } faelle[] = {
        {"mask data",
         area.Grid_ShowMaskendaten(BigSiteDb::kGrossesObjekt),
         {"SEARCH Messpunkte USING INDEX Messpunkte_SO_ID (SO_ID=?)",
          "SEARCH MP_DFU USING INDEX MP_DFU_MP_ID (MP_ID=?)",
          "SEARCH Sensoren USING INTEGER PRIMARY KEY (rowid=?)"}},
        {"limits",
         area.Grid_ShowGrenzwerte(BigSiteDb::kGrossesObjekt),
         {"SEARCH Messpunkte USING INDEX Messpunkte_SO_ID (SO_ID=?)",
          "SEARCH MP_GRENZ USING INDEX MP_GRENZ_MP_ID (MP_ID=?)"}},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.name);
        views::SqlDef sql = c.v.sql;
        Grid_SetSortOrder(sql.text, c.v.auswahl ? c.v.auswahl->SortCrit : 0);
        const QueryPlan plan = QueryPlan::of(big.db(), sql);
        ASSERT_TRUE(plan.error.isEmpty()) << plan;
        for (const QString &zeile : c.suchen) {
            const bool da = std::any_of(plan.details.begin(), plan.details.end(),
                                        [&](const QString &d) { return d.startsWith(zeile); });
            EXPECT_TRUE(da) << zeile.toStdString() << "\n" << plan;
        }
        for (const char *t : {"Messpunkte", "MP_DFU", "MP_GRENZ", "Sensoren"})
            EXPECT_FALSE(plan.scansWithoutIndex(t)) << t << "\n" << plan;
    }
}

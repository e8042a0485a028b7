#pragma once
// The plan SQLite makes for a view's query (EXPLAIN QUERY PLAN), for tests
// that pin how the big readings tables are reached: SensorMW, SensorStat and
// MP_MW only through an index (a SEARCH, or a SCAN that walks an index),
// and no sorting of the whole result in a temporary tree.
//
//   const auto plan = testsupport::QueryPlan::of(db.db(), view.sql);
//   EXPECT_TRUE(plan.readingsThroughIndex()) << plan;
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QStringList>

#include <ostream>

#include "views/engine/ViewDef.h"

namespace testsupport {

struct QueryPlan {
    // The plan's detail lines in order ("SEARCH m USING INDEX ...").
    QStringList details;
    // Why the plan could not be made (empty when it was).
    QString error;
    // The query the plan is for.
    QString sqlText;

    static QueryPlan of(QSqlDatabase db, const views::SqlDef &sql);

    // A line reaches `table` (or an alias the query gives it) without an
    // index of its own: "SCAN w" alone, or through an automatic index.
    bool scansWithoutIndex(const QString &table) const;
    // The whole result is sorted ("USE TEMP B-TREE FOR ORDER BY").
    bool sortsAll() const;
    // SensorMW, SensorStat and MP_MW never scanned without an index, and
    // the result never fully sorted.
    ::testing::AssertionResult readingsThroughIndex(
        const QStringList &tables = {QStringLiteral("SensorMW"), QStringLiteral("SensorStat"),
                                     QStringLiteral("MP_MW")}) const;
};

std::ostream &operator<<(std::ostream &os, const QueryPlan &p);

}  // namespace testsupport

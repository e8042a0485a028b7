#pragma once
// Two SQL texts of one view, run with the same bound values, must give the
// same rows in the same order: the text as the view's description writes it
// (nested RIGHT JOINs run as written on SQLite 3.39 and later) against the
// LEFT JOIN chain a builder uses. On a difference the failure shows the row
// counts and the first rows that differ.
//
//   EXPECT_TRUE(testsupport::sameRows(db.db(), literal, rewritten,
//                                     {views::BoundValue::fixed("SO_ID", 4)}));
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <vector>

#include "views/engine/ViewDef.h"

namespace testsupport {

// Rows of `sql` (":name" placeholders bound from `values`), each as
// rowText() writes it; the first `hoechstens` of them when that is not -1.
// False with the error in `fehler` when the query cannot run.
bool readRows(QSqlDatabase db, const views::SqlDef &sql, std::vector<QString> &rows,
              QString *fehler = nullptr, qint64 hoechstens = -1);

// A row's fields joined by " | "; Null shows as "<null>".
QString rowText(const std::vector<QVariant> &felder);

::testing::AssertionResult sameRows(QSqlDatabase db, const QString &a, const QString &b,
                                    const std::vector<views::BoundValue> &values = {});

}  // namespace testsupport

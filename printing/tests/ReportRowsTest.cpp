/*
 * Checks that a shown query is read into report rows whose fields are all text. Each test gets a
 * fresh in-memory SQLite table with two rows of series 7 and one of series 8, so the row count
 * tells whether the series condition was applied. A query that cannot run gives an empty result.
 */
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "printing/ReportRows.h"
#include "testsupport/QtPrinters.h"

namespace {

class ReportRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reportrows"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(
            QStringLiteral("CREATE TABLE W (ID INTEGER, Nummer TEXT, Meter REAL, Section INTEGER, "
                           "StromD REAL, Kan1E REAL, Kommentar TEXT, MessreiheID INTEGER)")));
        // The NULLs are spread over number and text columns to test their reading as empty text.
        ASSERT_TRUE(q.exec(QStringLiteral(
            "INSERT INTO W VALUES (1, '12', 3456, 1, NULL, -1.25, 'a''b', 7), "
            "(2, '13', NULL, NULL, 7, NULL, NULL, 7), (3, '14', 10, 3, NULL, -1, NULL, 8)")));
    }
    void TearDown() override {
        db.close();
        // The handle must be let go before removeDatabase(), or Qt warns that the connection is
        // still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("reportrows"));
    }
    QSqlDatabase db;
};

}  // namespace

TEST_F(ReportRowsTest, SeriesBoundByNameAndNullAsEmpty) {
    ShownQuery q;
    q.sql = QStringLiteral("SELECT * FROM W WHERE MessreiheID = :MessreiheID ORDER BY ID");
    q.values = {{QStringLiteral("MessreiheID"), 7}};
    const ReportRows rows = Lies_ReportRows(q, db);
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.at(0).Nummer, QStringLiteral("12"));
    // A whole number in a REAL column reads without decimals.
    EXPECT_EQ(rows.at(0).Meter, QStringLiteral("3456"));
    EXPECT_EQ(rows.at(0).Section, QStringLiteral("1"));
    EXPECT_EQ(rows.at(0).Kan1E, QStringLiteral("-1.25"));
    EXPECT_EQ(rows.at(0).Kommentar, QStringLiteral("a'b"));
    EXPECT_EQ(rows.at(1).Meter, QString());
    EXPECT_EQ(rows.at(1).Section, QString());
    EXPECT_EQ(rows.at(1).StromD, QStringLiteral("7"));
    // Fields the query does not have read as empty.
    EXPECT_EQ(rows.at(1).Res, QString());
    EXPECT_TRUE(hatMessreiheBedingung(q));
}

TEST_F(ReportRowsTest, QueryWithoutSeriesAndQueriesThatCannotOpen) {
    ShownQuery all;
    all.sql = QStringLiteral("SELECT * FROM W ORDER BY ID");
    // The value is supplied although the text has no placeholder for it; it must neither filter
    // the rows nor count as a condition.
    all.values = {{QStringLiteral("MessreiheID"), 7}};
    EXPECT_EQ(Lies_ReportRows(all, db).count(), 3);
    EXPECT_FALSE(hatMessreiheBedingung(all));

    ShownQuery quoted;
    // Inside quotes the name is plain text, not a placeholder.
    quoted.sql = QStringLiteral("SELECT ':MessreiheID' AS Nummer");
    EXPECT_FALSE(hatMessreiheBedingung(quoted));

    for (const char *sql : {"", "SELECT * FROM Missing", "SELECT * FROM W WHERE ID = :Unbound"}) {
        ShownQuery bad;
        bad.sql = QString::fromLatin1(sql);
        EXPECT_TRUE(Lies_ReportRows(bad, db).empty()) << sql;
    }
    // A query that worked above gives no rows on an invalid connection.
    EXPECT_TRUE(Lies_ReportRows(all, QSqlDatabase()).empty());
}

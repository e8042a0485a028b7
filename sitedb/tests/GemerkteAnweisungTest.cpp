// Statements kept prepared per connection, and the one savepoint name of
// nested transactions.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include <sqlite3.h>

#include <vector>

#include "sitedb/Datenbank.h"
#include "sitedb/tests/DatenbankTestHilfen.h"
#include "testsupport/FixtureDb.h"

namespace {

int sensoren() {
    return dbtest::wert(QStringLiteral("SELECT COUNT(*) FROM Sensoren"), {}).toInt();
}

bool fuegeSensorHinzu(int serial) {
    return GemerkteAnweisung(dbMain(), QStringLiteral("INSERT INTO Sensoren (Serial) VALUES (?)"))
        .ausfuehren({serial});
}

// A kept statement runs on the connection as it is now: after it was closed
// and opened again, also on another file, and when it was closed behind the
// keeper's back.
TEST(GemerkteAnweisung, RunsOnTheConnectionAsItIsNow) {
    FixtureDb a;
    ASSERT_TRUE(a.ok() && a.connect());
    ASSERT_TRUE(fuegeSensorHinzu(1));
    {
        GemerkteAnweisung q(dbMain(),
                            QStringLiteral("SELECT Serial FROM Sensoren WHERE Serial = ?"));
        ASSERT_TRUE(q.ausfuehren({1}));
        EXPECT_TRUE(q->next());
    }

    FixtureDb b;
    ASSERT_TRUE(b.ok() && b.connect());
    ASSERT_TRUE(fuegeSensorHinzu(2));
    ASSERT_TRUE(fuegeSensorHinzu(3));
    EXPECT_EQ(sensoren(), 2);

    dbMain().close();
    ASSERT_TRUE(dbMain().open());
    ASSERT_TRUE(fuegeSensorHinzu(4));
    EXPECT_EQ(sensoren(), 3);

    ASSERT_TRUE(a.connect());
    EXPECT_EQ(sensoren(), 1);
    EXPECT_FALSE(
        GemerkteAnweisung(dbMain(), QStringLiteral("SELECT Unsinn FROM Sensoren")).ausfuehren());
    DB_Schliessen();
}

// Inner transactions share their savepoint name with the outer one: rolling
// back an inner one undoes only its own rows, and the outer one decides.
TEST(GemerkteAnweisung, NestedTransactionsEndInTheirOwnLevel) {
    FixtureDb db;
    ASSERT_TRUE(db.ok() && db.connect());
    {
        DbTransaktion aussen(dbMain());
        ASSERT_TRUE(aussen.ok());
        ASSERT_TRUE(fuegeSensorHinzu(1));
        {
            DbTransaktion innen(dbMain());
            ASSERT_TRUE(innen.ok());
            ASSERT_TRUE(fuegeSensorHinzu(2));
            {
                DbTransaktion ganzInnen(dbMain());
                ASSERT_TRUE(fuegeSensorHinzu(3));
                ASSERT_TRUE(ganzInnen.commit());
            }
            innen.rollback();
        }
        {
            DbTransaktion innen(dbMain());
            ASSERT_TRUE(fuegeSensorHinzu(4));
            ASSERT_TRUE(innen.commit());
        }
        EXPECT_EQ(sensoren(), 2);
        ASSERT_TRUE(aussen.commit());
    }
    EXPECT_EQ(dbtest::wert(QStringLiteral("SELECT group_concat(Serial) FROM Sensoren"), {}),
              QVariant(QStringLiteral("1,4")));
    {
        DbTransaktion verworfen(dbMain());
        ASSERT_TRUE(fuegeSensorHinzu(5));
    }
    EXPECT_EQ(sensoren(), 2);
    DB_Schliessen();
}

// A statement prepared straight on SQLite: it runs again with the bindings
// it has, and a statement that cannot be prepared, a row the database
// refuses and a closed connection each fail with one log line naming the
// statement.
TEST(NativeAnweisung, RunsAgainAndLogsEachFailureOnce) {
    FixtureDb db;
    ASSERT_TRUE(db.ok() && db.connect());
    {
        NativeAnweisung neu(dbMain(), QStringLiteral("INSERT INTO Sensoren (Serial) VALUES (?)"));
        ASSERT_TRUE(neu.ok());
        sqlite3_bind_int(neu.stmt(), 1, 7);
        ASSERT_TRUE(neu.ausfuehren());
        sqlite3_bind_int(neu.stmt(), 1, 8);
        ASSERT_TRUE(neu.ausfuehren());

        dbtest::LogMitschnitt log;
        // Serial is unique: 8 again is refused, and the statement stays usable.
        EXPECT_FALSE(neu.ausfuehren());
        ASSERT_EQ(log.zeilen.size(), 1);
        EXPECT_TRUE(log.zeilen[0].contains(QStringLiteral("UNIQUE")));
        EXPECT_TRUE(log.zeilen[0].contains(QStringLiteral("INSERT INTO Sensoren")));
        sqlite3_bind_int(neu.stmt(), 1, 9);
        EXPECT_TRUE(neu.ausfuehren());
    }
    std::vector<int> serials;
    {
        NativeAnweisung lesen(dbMain(),
                              QStringLiteral("SELECT Serial FROM Sensoren ORDER BY Serial"));
        ASSERT_TRUE(lesen.ausfuehren(
            [&](sqlite3_stmt *s) { serials.push_back(sqlite3_column_int(s, 0)); }));
    }
    EXPECT_EQ(serials, (std::vector<int>{7, 8, 9}));
    {
        dbtest::LogMitschnitt log;
        NativeAnweisung falsch(dbMain(), QStringLiteral("SELECT Unsinn FROM Sensoren"));
        EXPECT_FALSE(falsch.ok());
        EXPECT_FALSE(falsch.ausfuehren());
        ASSERT_EQ(log.zeilen.size(), 1);
        EXPECT_TRUE(log.zeilen[0].contains(QStringLiteral("Unsinn")));
    }
    DB_Schliessen();
    dbtest::LogMitschnitt log;
    EXPECT_FALSE(NativeAnweisung(dbMain(), QStringLiteral("SELECT 1")).ausfuehren());
    EXPECT_EQ(log.zeilen.size(), 1);
}

}  // namespace

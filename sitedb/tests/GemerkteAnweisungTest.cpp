// Statements kept prepared per connection, and the one savepoint name of
// nested transactions.
#include <gtest/gtest.h>

#include <QSqlQuery>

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

}  // namespace

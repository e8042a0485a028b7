// Statements kept prepared per connection, the one savepoint name of nested
// transactions, and a connection lent to another thread.
#include <gtest/gtest.h>

#include <QMetaType>
#include <QSqlQuery>

#include <sqlite3.h>

#include <functional>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "sitedb/tests/DatenbankTestHilfen.h"
#include "testsupport/Anweisungszaehler.h"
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

// A kept statement run straight on SQLite stores each value as Qt's binding
// of the same value does: the same storage class and the same value, Null
// for a missing number and a null text, the empty text for an empty one.
TEST(GemerkteAnweisung, RunStraightStoresWhatQtsBindingStores) {
    FixtureDb db;
    ASSERT_TRUE(db.ok() && db.connect());
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE w (Nr INTEGER, Weg TEXT, x)")));
    const struct {
        SqlWert nativ;
        QVariant qt;
    } faelle[] = {
        {7, 7},
        {qint64(5000000000), qint64(5000000000)},
        {-1.25, -1.25},
        {std::optional<double>(), QVariant(QMetaType::fromType<double>())},
        {std::optional<double>(2.5), 2.5},
        {QString(), QVariant(QString())},
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("Prüfstelle Süd ½"), QStringLiteral("Prüfstelle Süd ½")},
        {QStringLiteral("0815"), QStringLiteral("0815")},
        {SqlWert(), QVariant()},
    };
    const QString sql = QStringLiteral("INSERT INTO w (Nr, Weg, x) VALUES (?, ?, ?)");
    int nr = 0;
    for (const auto &f : faelle) {
        ++nr;
        ASSERT_TRUE(GemerkteAnweisung(dbMain(), sql).laufe({nr, QStringLiteral("nativ"), f.nativ}));
        ASSERT_TRUE(GemerkteAnweisung(dbMain(), sql).ausfuehren({nr, QStringLiteral("qt"), f.qt}));
    }
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT a.Nr, typeof(a.x), quote(a.x), typeof(b.x), quote(b.x) FROM w a JOIN w b "
        "ON a.Nr = b.Nr AND a.Weg = 'nativ' AND b.Weg = 'qt' ORDER BY a.Nr")));
    int gesehen = 0;
    while (q.next()) {
        ++gesehen;
        SCOPED_TRACE(q.value(0).toInt());
        EXPECT_EQ(q.value(1).toString(), q.value(3).toString());
        EXPECT_EQ(q.value(2).toString(), q.value(4).toString());
    }
    EXPECT_EQ(gesehen, nr);
    DB_Schliessen();
}

// A run straight on SQLite: rows until the reader stops, nothing held open
// after it, the rows a change reached, and failures (a parameter missing, a
// row the database refuses) logged once with the statement, which stays
// usable, also through Qt.
TEST(GemerkteAnweisung, RunStraightReadsChangesAndFails) {
    FixtureDb db;
    ASSERT_TRUE(db.ok() && db.connect());
    for (int serial : {11, 12, 13})
        ASSERT_TRUE(fuegeSensorHinzu(serial));
    {
        const QString lesen =
            QStringLiteral("SELECT Serial FROM Sensoren WHERE Serial > ? ORDER BY Serial");
        std::vector<int> gelesen;
        const auto merke = [&gelesen](sqlite3_stmt *s) {
            gelesen.push_back(sqlite3_column_int(s, 0));
            return gelesen.size() < 2;
        };
        GemerkteAnweisung q(dbMain(), lesen);
        ASSERT_TRUE(q.laufe({10}, merke));
        EXPECT_EQ(gelesen, (std::vector<int>{11, 12}));
        QSqlDatabase main = dbMain();
        sqlite3 *h = schema::nativeHandle(main);
        for (sqlite3_stmt *s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
            EXPECT_FALSE(sqlite3_stmt_busy(s)) << sqlite3_sql(s);

        // The same text through Qt, and straight again.
        ASSERT_TRUE(q.ausfuehren({12}));
        ASSERT_TRUE(q->next());
        EXPECT_EQ(q->value(0).toInt(), 13);
        gelesen.clear();
        ASSERT_TRUE(q.laufe({11}, merke));
        EXPECT_EQ(gelesen, (std::vector<int>{12, 13}));

        GemerkteAnweisung upd(dbMain(),
                              QStringLiteral("UPDATE Sensoren SET Telefon = ? WHERE Serial >= ?"));
        ASSERT_TRUE(upd.laufe({QStringLiteral("4917"), 12}));
        EXPECT_EQ(upd.geaenderteZeilen(), 2);
        ASSERT_TRUE(upd.laufe({QStringLiteral("4917"), 99}));
        EXPECT_EQ(upd.geaenderteZeilen(), 0);

        GemerkteAnweisung neu(dbMain(), QStringLiteral("INSERT INTO Sensoren (Serial) VALUES (?)"));
        {
            dbtest::LogMitschnitt log;
            EXPECT_FALSE(neu.laufe({}));
            EXPECT_FALSE(neu.laufe({11}));  // Serial is unique
            ASSERT_EQ(log.zeilen.size(), 2);
            EXPECT_TRUE(log.zeilen[1].contains(QStringLiteral("UNIQUE")));
            for (const QString &zeile : log.zeilen)
                EXPECT_TRUE(zeile.contains(QStringLiteral("INSERT INTO Sensoren")))
                    << zeile.toStdString();
        }
        EXPECT_TRUE(neu.laufe({14}));
        EXPECT_EQ(sensoren(), 4);
    }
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

// A lent connection is used by the thread that took it alone: every way of
// running a statement (prepared, bound, kept, run straight, native, a
// transaction, the wait switched off) is refused on any other thread, and on
// every thread before the work took it; refused means logged, noted as a
// lock and never reaching SQLite. Once the lending ends, the window thread
// has it back.
TEST(DbLeihe, OnlyTheThreadThatTookTheConnectionRunsStatementsOnIt) {
    FixtureDb f;
    ASSERT_TRUE(f.ok() && f.connect());
    ASSERT_TRUE(fuegeSensorHinzu(1));
    const struct {
        const char *name;
        std::function<bool()> laufe;
    } wege[] = {
        {"SqlAusfuehren",
         [] {
             QSqlQuery q(dbMain());
             return SqlAusfuehren(q, QStringLiteral("SELECT COUNT(*) FROM Sensoren")) && q.next();
         }},
        {"GemerkteAnweisung::ausfuehren", [] { return fuegeSensorHinzu(7); }},
        {"GemerkteAnweisung::laufe",
         [] {
             return GemerkteAnweisung(dbMain(), QStringLiteral("SELECT COUNT(*) FROM Sensoren"))
                 .laufe({});
         }},
        {"NativeAnweisung",
         [] {
             NativeAnweisung n(dbMain(), QStringLiteral("SELECT COUNT(*) FROM Sensoren"));
             return n.ok() && n.ausfuehren();
         }},
        {"DbTransaktion", [] { return DbTransaktion(dbMain()).ok(); }},
    };
    // Whether every way runs (true) or every way is refused (false), each
    // refusal logged and noted as a lock; the statements SQLite ran.
    const auto pruefe = [&](bool laeuft) {
        dbtest::LogMitschnitt log;
        testsupport::Anweisungszaehler zaehler(dbMain());
        for (const auto &w : wege) {
            SCOPED_TRACE(w.name);
            const DbFehlerWache wache;
            EXPECT_EQ(w.laufe(), laeuft);
            if (!laeuft) {
                EXPECT_EQ(wache.erster().art, DbFehlerart::Gesperrt);
                EXPECT_TRUE(wache.gestoert());
            }
        }
        { const DbOhneWarten ohneWarten(dbMain()); }
        if (!laeuft) {
            EXPECT_EQ(zaehler.anzahl(), 0) << zaehler.texte().join('|').toStdString();
            EXPECT_EQ(log.zeilen.filter(QStringLiteral("lent to another thread")).size(),
                      qsizetype(std::size(wege) + 1))
                << log.zeilen.join('\n').toStdString();
        } else {
            EXPECT_GT(zaehler.anzahl(), 0);
            EXPECT_TRUE(log.zeilen.isEmpty()) << log.zeilen.join('\n').toStdString();
        }
        return ::testing::Test::HasFailure();
    };

    EXPECT_FALSE(DB_MainVerliehen());
    {
        DbLeihe leihe(dbMain());
        EXPECT_TRUE(DB_MainVerliehen());
        {
            SCOPED_TRACE("the window thread, the connection lent");
            pruefe(false);
        }
        // The work's thread takes it and runs a statement straight on it.
        QSqlDatabase db = dbMain();
        sqlite3 *h = schema::nativeHandle(db);
        int rc = -1;
        std::thread arbeit([&] {
            leihe.nimm();
            rc = sqlite3_exec(h, "SELECT 1", nullptr, nullptr, nullptr);
        });
        arbeit.join();
        EXPECT_EQ(rc, SQLITE_OK);
        SCOPED_TRACE("the window thread, the connection taken by the work");
        EXPECT_TRUE(DB_MainVerliehen());
        pruefe(false);
    }
    EXPECT_FALSE(DB_MainVerliehen());
    SCOPED_TRACE("the window thread, the connection given back");
    pruefe(true);
    DB_Schliessen();
}

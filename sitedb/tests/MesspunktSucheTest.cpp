// The measuring-point search of the imports: number forms, positions, the
// question when only other positions match, and the per-object cache.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include <vector>

#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Meldungen.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"

using platform::ID_NO;
using platform::ID_YES;

namespace {

// Gives each test its own database and fake UI. The search cache is shared by the whole program
// and survives the fixture, so it is reset at both ends of a test.
class MesspunktSucheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        // Zero means that no object is cached, so the first search reads the table. Without the
        // reset, an object id that also occurred in an earlier test could be answered with that
        // test's rows.
        mpSuchCache().lMPSuchSOID = 0;
        bereich = db.addBereich(QStringLiteral("Nord"));
    }
    void TearDown() override { mpSuchCache().leeren(); }

    // Writes straight to the table and leaves the cache alone, so points must be inserted before
    // the first search of their object. The QVariant parameters allow a Null number or position.
    // Returns the ID of the new row.
    qint32 punkt(qint32 so, const QVariant &nummer, const QVariant &meter) {
        return db.insert(QStringLiteral("Messpunkte"), {{QStringLiteral("SO_ID"), so},
                                                        {QStringLiteral("Nummer"), nummer},
                                                        {QStringLiteral("Meter"), meter}});
    }

    FixtureDb db;
    testsupport::ScopedFakeUi ui;
    qint32 bereich = 0;
};

}  // namespace

// Runs many searches over one object and one cache. A result of 0 means that no point fits or that
// the user asked for a new one. A point with the right number but another position leads to
// message 18, where No takes the existing point and Yes gives 0.
TEST_F(MesspunktSucheTest, Ergebnisse) {
    const qint32 so = db.addSchutzobjekt(bereich, QStringLiteral("L1"));
    const qint32 p12 = punkt(so, QStringLiteral(" 12"), 100.0);
    const qint32 p7 = punkt(so, QStringLiteral(" 7 "), 0.0);
    const qint32 a5 = punkt(so, QStringLiteral("A5"), 200.0);
    const qint32 d50 = punkt(so, QStringLiteral("D"), 50.0);
    const qint32 d60 = punkt(so, QStringLiteral("D"), 60.0);
    // The ID is not kept because no search may return this point: for position 30 both E points
    // differ, and No picks the later one, at 20.
    punkt(so, QStringLiteral("E"), 10.0);
    const qint32 e20 = punkt(so, QStringLiteral("E"), 20.0);
    const qint32 mMinus1 = punkt(so, QStringLiteral("M"), -1.0);
    const qint32 nNachM = punkt(so, QStringLiteral("N"), 5.0);
    // Stored positions are rounded when cached, so 100.6 becomes 101. The given position is not
    // rounded, which is why "101" matches below while "100.6" raises the question.
    const qint32 f = punkt(so, QStringLiteral("F"), 100.6);
    const qint32 halb = punkt(so, QStringLiteral("H"), 2.5);
    // The characters would have a meaning in SQL text or a LIKE pattern; the number has to be
    // compared as plain text.
    const qint32 sonder = punkt(so, QStringLiteral("O'B%_;"), 1.0);
    const qint32 ohneMeter = punkt(so, QStringLiteral("Z"), QVariant());
    const qint32 ohneNummer = punkt(so, QVariant(), 3.0);

    struct Fall {
        const char *name;
        QString nummer;
        QString meter;
        int antwort;  // answer to message 18; 0 when none is expected
        qint32 erwartet;
    };
    const std::vector<Fall> faelle = {
        {"leading blank stored, found without it (NummerL)", "12", "", 0, p12},
        {"leading blank stored, found with it", " 12", "", 0, p12},
        {"blanks on both sides, found trimmed (NummerT)", "7", "", 0, p7},
        {"blanks on both sides, found with the leading one (NummerR)", " 7", "", 0, p7},
        {"letter case counts", "a5", "", 0, 0},
        {"the given number is trimmed too", "A5 ", "", 0, a5},
        {"a file's padded number", " 7  ", "", 0, p7},
        {"a blank inside counts", "1 2", "", 0, 0},
        {"same position", "A5", "200", 0, a5},
        {"position read by the leading-number rule", "12", " 100 m", 0, p12},
        {"other position, No: the existing point", "A5", "999", ID_NO, a5},
        {"other position, Yes: a new point", "A5", "999", ID_YES, 0},
        {"empty position: the first match", "D", "", 0, d50},
        {"second point at the given position wins without a question", "D", "60", 0, d60},
        {"only other positions, No: the last of them", "E", "30", ID_NO, e20},
        {"only other positions, Yes", "E", "30", ID_YES, 0},
        {"a point at position -1 is found", "M", "-1", 0, mMinus1},
        {"and so is one cached after it", "N", "5", 0, nNachM},
        {"stored fraction made whole", "F", "101", 0, f},
        {"a given fraction is never the same position", "F", "100.6", ID_YES, 0},
        {"halves to even", "H", "2", 0, halb},
        {"quote, percent, underscore and semicolon", "O'B%_;", "1", 0, sonder},
        {"Null position counts as 0", "Z", "0", 0, ohneMeter},
        {"Null number is the empty text", "", "3", 0, ohneNummer},
        {"no such number: no question", "X", "5", 0, 0},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Drops the boxes of the row before, so that the counts below belong to this row alone.
        ui.clear();
        if (fall.antwort)
            ui.answer(fall.antwort);
        EXPECT_EQ(Suche_Messpunkt(fall.nummer, fall.meter, so), fall.erwartet);
        if (fall.antwort) {
            // One question for each search, however many points differ: number E has two at other
            // positions and still asks once.
            ASSERT_EQ(ui.count(testsupport::UiCall::MsgBox), 1);
            const Meldung m = Meldung_Bauen(18, fall.nummer);
            EXPECT_EQ(ui.last().text, m.text);
            EXPECT_EQ(ui.last().title, m.title);
        } else {
            EXPECT_EQ(ui.count(testsupport::UiCall::MsgBox), 0);
        }
    }
    // The object without a change of cache: all rows above were answered for the same object, and
    // its id is still the cached one.
    EXPECT_EQ(mpSuchCache().lMPSuchSOID, so);
}

// The cache holds one object at a time. Both objects have a point numbered "1", so an answer from
// the wrong object's rows would show up as the wrong ID.
TEST_F(MesspunktSucheTest, CacheProObjekt) {
    const qint32 l1 = db.addSchutzobjekt(bereich, QStringLiteral("L1"));
    const qint32 l2 = db.addSchutzobjekt(bereich, QStringLiteral("L2"));
    const qint32 ohnePunkte = db.addSchutzobjekt(bereich, QStringLiteral("leer"));
    const qint32 a = punkt(l1, QStringLiteral("1"), 0.0);
    const qint32 b = punkt(l2, QStringLiteral("1"), 0.0);

    EXPECT_EQ(Suche_Messpunkt(QStringLiteral("1"), QString(), l1), a);
    // One point gives two entries, because row 0 is not a point and the points start at row 1.
    ASSERT_EQ(mpSuchCache().zeilen.size(), 2u);

    // An object without points: 0, and the cache of L1 stays.
    EXPECT_EQ(Suche_Messpunkt(QStringLiteral("1"), QString(), ohnePunkte), 0);
    // The search returned 0 although the cached L1 has a point "1", so the rows kept from another
    // object must not be used for the answer.
    EXPECT_EQ(mpSuchCache().lMPSuchSOID, l1);
    ASSERT_EQ(mpSuchCache().zeilen.size(), 2u);
    EXPECT_EQ(mpSuchCache().zeilen[1].ID, a);

    // A point inserted without resetting the cache is not seen...
    const qint32 neu = punkt(l1, QStringLiteral("2"), 0.0);
    EXPECT_EQ(Suche_Messpunkt(QStringLiteral("2"), QString(), l1), 0);
    // ...until the caller resets it, or another object is searched.
    mpSuchCache().lMPSuchSOID = 0;
    EXPECT_EQ(Suche_Messpunkt(QStringLiteral("2"), QString(), l1), neu);
    EXPECT_EQ(Suche_Messpunkt(QStringLiteral("1"), QString(), l2), b);
    EXPECT_EQ(mpSuchCache().lMPSuchSOID, l2);
}

// Looks into one cached row and then at the comparison that the search builds on.
TEST_F(MesspunktSucheTest, CacheZeilen) {
    const qint32 so = db.addSchutzobjekt(bereich, QStringLiteral("L1"));
    const qint32 id = punkt(so, QStringLiteral("  4711 "), 12.5);
    // No point is called "x"; the call is there to load the cache.
    ASSERT_EQ(Suche_Messpunkt(QStringLiteral("x"), QString(), so), 0);
    ASSERT_EQ(mpSuchCache().zeilen.size(), 2u);
    const MPSuchZeile &z = mpSuchCache().zeilen[1];
    EXPECT_EQ(z.ID, id);
    EXPECT_EQ(z.Nummer, QStringLiteral("  4711 "));
    // L lacks the leading blanks, R the trailing ones and T both, while Nummer stays as stored.
    EXPECT_EQ(z.NummerL, QStringLiteral("4711 "));
    EXPECT_EQ(z.NummerR, QStringLiteral("  4711"));
    EXPECT_EQ(z.NummerT, QStringLiteral("4711"));
    EXPECT_EQ(z.Meter, 12);

    // The results are 0 for another number, 1 for the number with no position given, 2 for the
    // same position and 3 for a different one. The stored 12.5 was cached as 12, so "12" gives 2
    // and "12.4" gives 3.
    EXPECT_EQ(Vergleiche_Messpunkt(1, QStringLiteral("4711"), QString()), 1);
    EXPECT_EQ(Vergleiche_Messpunkt(1, QStringLiteral("4711"), QStringLiteral("12")), 2);
    EXPECT_EQ(Vergleiche_Messpunkt(1, QStringLiteral("4711"), QStringLiteral("12.4")), 3);
    EXPECT_EQ(Vergleiche_Messpunkt(1, QStringLiteral("4712"), QString()), 0);
    EXPECT_EQ(Vergleiche_Messpunkt(1, QStringLiteral("4711  "), QString()), 1);
    // Row 0 holds no point, and 2 and -1 lie outside the two entries; all of them must give 0 and
    // not read past the cache.
    for (qint32 zeile : {0, 2, -1})
        EXPECT_EQ(Vergleiche_Messpunkt(zeile, QStringLiteral("4711"), QString()), 0) << zeile;
}

TEST_F(MesspunktSucheTest, GrossesObjekt) {
    // More points than the 998 rows of a fixed-size table: every one of them is found.
    const qint32 so = db.addSchutzobjekt(bereich, QStringLiteral("L1"));
    std::vector<qint32> ids;
    {
        // The points have to be committed before the first search, which loads them all at once.
        DbTransaktion t(dbMain());
        for (int i = 0; i < 1200; ++i)
            ids.push_back(punkt(so, QString::number(i), double(i)));
        ASSERT_TRUE(t.commit());
    }
    // Takes both ends and the two numbers around the old limit. Number and position are the same
    // value for each point, so every hit is exact and no question may appear.
    for (int i : {0, 997, 998, 1199})
        EXPECT_EQ(Suche_Messpunkt(QString::number(i), QString::number(i), so), ids[size_t(i)]) << i;
    EXPECT_EQ(ui.count(testsupport::UiCall::MsgBox), 0);
}

// A search whose points cannot be read must not read as "no such point": the
// importer would create a second point. The user gets the database message
// once; the cache and the table stay as they were.
TEST_F(MesspunktSucheTest, AbfragefehlerIstKeinNichtGefunden) {
    const qint32 so = db.addSchutzobjekt(bereich, QStringLiteral("L1"));
    punkt(so, QStringLiteral("1"), 0.0);
    QSqlQuery q(dbMain());
    // Renaming the table makes the search's query fail while the point itself is kept for the
    // second half of the test.
    ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE Messpunkte RENAME TO Messpunkte_weg")));

    // Starts as true so that the false below must have been written by the search. The return
    // value is 0 in both halves, and only this flag tells a failed read from a missing number.
    bool ok = true;
    EXPECT_EQ(Suche_Messpunkt(QStringLiteral("1"), QString(), so, &ok), 0);
    EXPECT_FALSE(ok);
    // The object must not count as cached after a failed read, or the next search would find no
    // rows and take the point for missing.
    EXPECT_EQ(mpSuchCache().lMPSuchSOID, 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages().front().title, QStringLiteral("Datenbank Zugriffsfehler"));

    ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE Messpunkte_weg RENAME TO Messpunkte")));
    ui.clear();
    // The flag is still false from the failed search, so a successful one has to set it to true
    // itself.
    EXPECT_EQ(Suche_Messpunkt(QStringLiteral("2"), QString(), so, &ok), 0);
    EXPECT_TRUE(ok) << "a number the object lacks is found missing, not failed";
    EXPECT_TRUE(ui.messages().empty());
}

// A point an import creates joins the cache of its object in place: the next
// search finds it without reading the object's points again, with the same
// number forms and rounded position as a read row.
TEST_F(MesspunktSucheTest, NeuerPunktKommtInDenCache) {
    const qint32 so = db.addSchutzobjekt(bereich, QStringLiteral("L1"));
    const qint32 andere = db.addSchutzobjekt(bereich, QStringLiteral("L2"));
    const qint32 a = punkt(so, QStringLiteral("1"), 0.0);
    // Loads the cache first, since a new point is only added when its own object is the cached
    // one.
    ASSERT_EQ(Suche_Messpunkt(QStringLiteral("1"), QString(), so), a);

    // Not in the table at all: only the cache can know it.
    MPSuchCache_Hinzufuegen(so, 9001, QStringLiteral(" 7 "), 12.5);
    MPSuchCache_Hinzufuegen(andere, 9002, QStringLiteral("8"), 0.0);  // not the cached object
    EXPECT_EQ(Suche_Messpunkt(QStringLiteral("7"), QString(), so), 9001);
    // The added position 12.5 was rounded to 12 just like a read one, so "12" is the same
    // position.
    EXPECT_EQ(Suche_Messpunkt(QStringLiteral(" 7"), QStringLiteral("12"), so), 9001);
    EXPECT_EQ(Suche_Messpunkt(QStringLiteral("8"), QString(), so), 0);
    EXPECT_EQ(mpSuchCache().lMPSuchSOID, so);

    // Emptying the cache forces a new read. Point 9001 was never in the table and disappears,
    // while the real point is found again.
    mpSuchCache().leeren();
    EXPECT_EQ(Suche_Messpunkt(QStringLiteral("7"), QString(), so), 0);
    EXPECT_EQ(Suche_Messpunkt(QStringLiteral("1"), QString(), so), a);
}

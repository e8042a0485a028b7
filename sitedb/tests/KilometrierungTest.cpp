// New positions for the points of an object, and moving objects and points
// between areas and objects: the rows written, the question asked, and
// edits that the database refuses half-way.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

#include "DatenbankTestHilfen.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Kilometrierung.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"

namespace {

using platform::ID_CANCEL;
using platform::ID_NO;
using platform::ID_OK;
using platform::ID_YES;

using dbtest::wert;

// Each test starts with two areas holding one object each, so a move has a target and a change
// that reaches too far shows up in the second object.
class KilometrierungTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        nord = db.addBereich("Nord");
        sued = db.addBereich("Süd");
        objekt = db.addSchutzobjekt(nord, "Leitung 1");
        anderes = db.addSchutzobjekt(sued, "Leitung 2");
    }

    // SortIndex and Meter are given separately, so the shown order can differ from the order by
    // position.
    qint32 punkt(qint32 so, const QString &nummer, double meter, int sortIndex) {
        return db.insert(
            "Messpunkte",
            {{"SO_ID", so}, {"Nummer", nummer}, {"Meter", meter}, {"SortIndex", sortIndex}});
    }
    // Nummer -> Meter of the points of object `so`.
    std::map<QString, double> positionen(qint32 so) {
        std::map<QString, double> r;
        QSqlQuery q(dbMain());
        q.prepare("SELECT Nummer, Meter FROM Messpunkte WHERE SO_ID = ?");
        q.addBindValue(so);
        q.exec();
        while (q.next())
            r[q.value(0).toString()] = q.value(1).toDouble();
        return r;
    }

    // Records the questions the functions ask and plays back the answers queued with answer().
    // When none is queued the renumbering still goes ahead, which most tests here count on.
    testsupport::ScopedFakeUi ui;
    FixtureDb db;
    qint32 nord = 0, sued = 0, objekt = 0, anderes = 0;
};

struct KmFall {
    qint16 sortCrit;
    std::map<QString, double> erwartet;
};

TEST_F(KilometrierungTest, PositionsFollowTheShownOrder) {
    // Shown by SortIndex as C, A, E, B, D.
    punkt(objekt, "A", 120, 2);
    punkt(objekt, "B", 5, 4);
    punkt(objekt, "C", 300, 1);
    punkt(objekt, "D", 7.5, 5);
    punkt(objekt, "E", 40, 3);
    // Shares the Nummer "A" with a point of the renumbered object, so an update that picked rows
    // by Nummer alone would overwrite its 999.
    const qint32 fremd = punkt(anderes, "A", 999, 1);

    // Positions are handed out in steps of 10 from 0 along the order the criterion gives. After
    // the first case C is at 0 and D at 40, so Meter descending puts D first and yields D 0, B 10,
    // E 20, A 30, C 40. The last case sorts by the positions of the one before it and so changes
    // nothing. Reordering the cases would change what 5 and 4 must give.
    const std::vector<KmFall> faelle = {
        {0, {{"C", 0}, {"A", 10}, {"E", 20}, {"B", 30}, {"D", 40}}},
        // Each case starts from the positions the one before wrote.
        {5, {{"D", 0}, {"B", 10}, {"E", 20}, {"A", 30}, {"C", 40}}},  // Meter descending
        {2, {{"A", 0}, {"B", 10}, {"C", 20}, {"D", 30}, {"E", 40}}},  // Nummer ascending
        {3, {{"E", 0}, {"D", 10}, {"C", 20}, {"B", 30}, {"A", 40}}},  // Nummer descending
        {4, {{"E", 0}, {"D", 10}, {"C", 20}, {"B", 30}, {"A", 40}}},  // Meter ascending
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.sortCrit);
        // The recorded messages are dropped so that the count below covers this run alone: one
        // question per renumbering.
        ui.clear();
        ASSERT_TRUE(Neu_Kilometrieren(objekt, f.sortCrit));
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.last().title, QStringLiteral("Neue Kilometrierung"));
        EXPECT_EQ(positionen(objekt), f.erwartet);
    }
    // Nummer and SortIndex stay; the other object's point is not touched.
    EXPECT_EQ(dbtest::inhalt("Messpunkte").filter("|C|").size(), 1);
    EXPECT_EQ(
        wert("SELECT SortIndex FROM Messpunkte WHERE Nummer = 'C' AND SO_ID = ?", {objekt}).toInt(),
        1);
    EXPECT_EQ(wert("SELECT Meter FROM Messpunkte WHERE ID = ?", {fremd}).toDouble(), 999.0);
}

// Only ID_NO stops the renumbering; ID_CANCEL lets it run just as ID_YES does.
TEST_F(KilometrierungTest, RunsOnAnyAnswerButNo) {
    punkt(objekt, "A", 50, 1);
    punkt(objekt, "B", 60, 2);
    const std::vector<std::pair<int, bool>> antworten = {
        {ID_NO, false}, {ID_YES, true}, {ID_CANCEL, true}, {ID_OK, true}};
    for (const auto &[antwort, laeuft] : antworten) {
        SCOPED_TRACE(antwort);
        // Puts A at 51 and B at 52 before each answer. Without this the positions 0 and 10 left by
        // an earlier run would hide whether the current one wrote anything.
        ASSERT_TRUE(dbtest::ausfuehren("UPDATE Messpunkte SET Meter = 50 + SortIndex"));
        const auto vorher = dbtest::alleInhalte();
        ui.answer(antwort);
        // Declining is no failure: the call returns true after ID_NO as well, so the caller cannot
        // tell from the result whether positions were written.
        ASSERT_TRUE(Neu_Kilometrieren(objekt, 0));
        if (laeuft) {
            EXPECT_EQ(positionen(objekt), (std::map<QString, double>{{"A", 0}, {"B", 10}}));
        } else {
            EXPECT_EQ(dbtest::alleInhalte(), vorher);
        }
    }
}

// The point of the other object sits at 70 and would move to 0 if the object were not part of the
// selection. The question comes even when there is nothing to renumber.
TEST_F(KilometrierungTest, ObjectWithoutPointsOnlyAsks) {
    punkt(anderes, "X", 70, 1);
    const auto vorher = dbtest::alleInhalte();
    ASSERT_TRUE(Neu_Kilometrieren(objekt, 0));
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(dbtest::alleInhalte(), vorher);
}

// Only E_ID of the object changes. Its points hang on the object's ID and their values on the
// point's ID, so both follow the move without being written.
TEST_F(KilometrierungTest, MoveObjectIntoAnotherArea) {
    const qint32 p = punkt(objekt, "1", 0, 1);
    db.addMesswert(p, "2024-01-01 00:00:00");
    ASSERT_TRUE(SObjekt_Verschieben(objekt, sued));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(wert("SELECT E_ID FROM Schutzobjekte WHERE ID = ?", {objekt}).toInt(), sued);
    EXPECT_EQ(wert("SELECT SO_ID FROM Messpunkte WHERE ID = ?", {p}).toInt(), objekt);
    EXPECT_EQ(db.count("MP_MW"), 1);
}

TEST_F(KilometrierungTest, MoveObjectIntoItsOwnAreaChangesNothing) {
    const auto vorher = dbtest::alleInhalte();
    ASSERT_TRUE(SObjekt_Verschieben(objekt, nord));
    EXPECT_EQ(dbtest::alleInhalte(), vorher);
}

// Moving a point detaches its measured values from their series, while the values themselves stay
// with the point. The rows cover a value with a series, one with none, one with series 0 and one
// of a point that stays behind.
TEST_F(KilometrierungTest, MovePointIntoAnotherObject) {
    const qint32 p = punkt(objekt, "7", 0, 1);
    const qint32 bleibt = punkt(objekt, "8", 0, 2);
    const qint32 reihe =
        db.insert("Messreihen", {{"Titel", "Begehung"}, {"Datum", "2024-02-01 00:00:00"}});
    const qint32 w1 = db.insert(
        "MP_MW",
        {{"MP_ID", p}, {"MessreiheID", reihe}, {"Datum", "2024-02-01 10:00:00"}, {"Messtyp", 1}});
    const qint32 w2 = db.insert(
        "MP_MW",
        {{"MP_ID", p}, {"MessreiheID", reihe}, {"Datum", "2024-02-01 11:00:00"}, {"Messtyp", 1}});
    const qint32 fern =
        db.insert("MP_MW", {{"MP_ID", p}, {"Datum", "2024-02-02 12:00:00"}, {"Messtyp", 2}});
    const qint32 null0 = db.insert(
        "MP_MW",
        {{"MP_ID", p}, {"MessreiheID", 0}, {"Datum", "2024-02-03 12:00:00"}, {"Messtyp", 2}});
    const qint32 nachbar = db.insert("MP_MW", {{"MP_ID", bleibt},
                                               {"MessreiheID", reihe},
                                               {"Datum", "2024-02-01 10:00:00"},
                                               {"Messtyp", 1}});

    ASSERT_TRUE(Messpunkt_Verschieben(p, anderes));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(wert("SELECT SO_ID FROM Messpunkte WHERE ID = ?", {p}).toInt(), anderes);
    EXPECT_EQ(wert("SELECT SO_ID FROM Messpunkte WHERE ID = ?", {bleibt}).toInt(), objekt);
    // w1 and w2 lose their series, fern had none, and the 0 of null0 stays 0 instead of turning
    // into Null. The neighbour keeps the series although it shares series and date with w1.
    const std::vector<std::pair<qint32, QVariant>> reihen = {
        {w1, QVariant()}, {w2, QVariant()}, {fern, QVariant()}, {null0, 0}, {nachbar, reihe}};
    for (const auto &[id, erwartet] : reihen) {
        const QVariant ist = wert("SELECT MessreiheID FROM MP_MW WHERE ID = ?", {id});
        // Null is compared before the number because toInt gives 0 for a Null, which would make
        // null0 look the same as a detached value.
        EXPECT_EQ(ist.isNull(), erwartet.isNull()) << id;
        if (!erwartet.isNull()) {
            EXPECT_EQ(ist.toInt(), erwartet.toInt()) << id;
        }
    }
    EXPECT_EQ(db.count("MP_MW"), 5);
}

// Each trigger has to be called stoerung, since the loop drops it under that name after the case.
struct Stoerung {
    const char *name;
    const char *trigger;
    std::function<bool()> aktion;
};

TEST_F(KilometrierungTest, RefusedStepLeavesEveryTableAsItWas) {
    // SortIndex runs from 0 to 4 and P follows with 9, so the renumbering writes 0, 10 and 20
    // before the fourth point gets 30 and the trigger strikes. Three updates are then there to be
    // undone.
    for (int i = 0; i < 5; ++i)
        punkt(objekt, QString::number(i), 100 + i, i);
    const qint32 p = punkt(objekt, "P", 0, 9);
    // The point move fails only if there is a value to detach: a row trigger on MP_MW does not
    // fire when the update touches no row.
    const qint32 reihe = db.insert("Messreihen", {{"Titel", "Begehung"}});
    for (int i = 0; i < 3; ++i)
        db.insert("MP_MW", {{"MP_ID", p}, {"MessreiheID", reihe}, {"Messtyp", 1}});

    const std::vector<Stoerung> faelle = {
        {"renumbering, fourth point",
         "CREATE TEMP TRIGGER stoerung BEFORE UPDATE OF Meter ON Messpunkte WHEN NEW.Meter = 30 "
         "BEGIN SELECT RAISE(ABORT, 'Störung'); END",
         [&] { return Neu_Kilometrieren(objekt, 0); }},
        {"object move",
         "CREATE TEMP TRIGGER stoerung BEFORE UPDATE ON Schutzobjekte BEGIN SELECT RAISE(ABORT, "
         "'Störung'); END",
         [&] { return SObjekt_Verschieben(objekt, sued); }},
        {"point move, after the point is written",
         "CREATE TEMP TRIGGER stoerung BEFORE UPDATE ON MP_MW BEGIN SELECT RAISE(ABORT, "
         "'Störung'); END",
         [&] { return Messpunkt_Verschieben(p, anderes); }},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        // Taken afresh for each case and before the trigger exists. As a refused action leaves
        // nothing behind, the later cases still find the points and values set up at the start.
        const auto vorher = dbtest::alleInhalte();
        ASSERT_TRUE(dbtest::ausfuehren(f.trigger));
        EXPECT_FALSE(f.aktion());
        EXPECT_EQ(dbtest::alleInhalte(), vorher);
        // The next case creates a trigger of the same name, which would fail while this one is
        // still there.
        ASSERT_TRUE(dbtest::ausfuehren("DROP TRIGGER stoerung"));
    }
}

}  // namespace

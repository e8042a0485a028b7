// Point values from sensor readings: correction factors and constants, the
// channel crossing of doubled sensors, channel B of the add-on, micro-volt
// values with and without pipe resistance, the customer-profile swap, Null
// readings, and the cases that store nothing.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/MPMesswert.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"

namespace {

// The same instant as kDatum below, as the text stored in SensorMW.Datum. Both must change
// together: a reading is looked up to the exact second, so a mismatch finds nothing and the call
// still returns true.
const QString kZeit = QStringLiteral("2024-03-05 12:00:00");
const QDateTime kDatum(QDate(2024, 3, 5), QTime(12, 0, 0));
// Value columns checked in each case of Werte, including those that must stay Null. A new value
// column in MP_MW belongs here, otherwise a stray value in it goes unnoticed.
const QStringList kWertSpalten = {"Kan1E", "Kan1A", "Kan2E",  "Kan2A",  "Kan1AC", "Kan2AC",
                                  "MikE",  "MikA",  "StromE", "StromA", "RRohr"};

// The reading most cases use.
QVariantMap standardMesswert() {
    // The two channels differ in both DC and AC values, so a crossed or exchanged channel shows up
    // in the result.
    return {{"DC1E", 1000.0}, {"DC1A", 900.0}, {"DC2E", 2000.0}, {"DC2A", 1800.0},
            {"AC1", 50.0},    {"AC2", 70.0},   {"MikE", 10.5},   {"MikA", 4.2}};
}

// A test builds its data in a fixed order: punkt() gives the point ID, zuordnung() ties a sensor
// to it with the correction values, messwert() stores the raw reading. Speichere_MPMesswert() then
// joins the three, and zeilen() reads back what it wrote.
class MPMesswertTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a database
        // that did not open.
        ASSERT_TRUE(db.ok());
        so = db.addSchutzobjekt(db.addBereich(QStringLiteral("Nord")), QStringLiteral("L1"));
    }
    // Programm is global and outlives the fixture, so a profile set by one case would otherwise
    // reach later tests. This also runs when an ASSERT ends the test body early.
    void TearDown() override { Programm.KundenProfil = m_profil; }

    // rRohr is a QVariant because Null and 0 mean different things: with Null the micro-volt
    // values are stored as currents, with 0 they stay micro-volt values and no current is stored.
    // Each point gets the Nummer 1, so only the returned ID tells points apart.
    qint32 punkt(const QVariant &rRohr, const QString &ort = QString(),
                 const QString &kommentar = QString()) {
        return db.insert(QStringLiteral("Messpunkte"),
                         {{QStringLiteral("SO_ID"), so},
                          {QStringLiteral("Nummer"), QStringLiteral("1")},
                          {QStringLiteral("RRohr"), rRohr},
                          {QStringLiteral("Ort"), ort},
                          {QStringLiteral("Kommentar"), kommentar}});
    }
    // werte is a copy, so one map of factors can serve several assignments. The method returns
    // void because ASSERT_NE needs that; a failed insert ends only this helper, and the calling
    // test goes on.
    void zuordnung(qint32 sensor, qint32 mp, QVariantMap werte, bool kanalB = false,
                   bool kanalX = false) {
        werte.insert(QStringLiteral("VL_ID"), sensor);
        werte.insert(QStringLiteral("MP_ID"), mp);
        // Flags are stored as -1 for true and 0 for false. Together with the sensor they pick the
        // assignment that a call uses.
        werte.insert(QStringLiteral("DX_B"), kanalB ? -1 : 0);
        werte.insert(QStringLiteral("VD_X"), kanalX ? -1 : 0);
        ASSERT_NE(db.insert(QStringLiteral("MP_DFU"), werte), 0);
    }
    qint32 messwert(qint32 sensor, QVariantMap werte = standardMesswert(), int index = 1,
                    const QString &zeit = kZeit) {
        werte.insert(QStringLiteral("Sensor_ID"), sensor);
        werte.insert(QStringLiteral("MWIndex"), index);
        werte.insert(QStringLiteral("Datum"), zeit);
        return db.insert(QStringLiteral("SensorMW"), werte);
    }
    // The MP_MW rows of a point.
    std::vector<QSqlRecord> zeilen(qint32 mp) {
        // Sorting by ID puts the rows in the order they were stored; KanalBUndKanalX relies on
        // this when it takes row 1 as the second call's result.
        std::vector<QSqlRecord> r;
        QSqlQuery q(dbMain());
        q.prepare(QStringLiteral("SELECT * FROM MP_MW WHERE MP_ID = ? ORDER BY ID"));
        q.addBindValue(mp);
        q.exec();
        while (q.next())
            r.push_back(q.record());
        return r;
    }

    FixtureDb db;
    qint32 so = 0;

private:
    // Filled while the fixture is constructed, before a test body can change the profile, so
    // TearDown() gets the original value back.
    QString m_profil = Programm.KundenProfil;
};

}  // namespace

TEST_F(MPMesswertTest, Werte) {
    const QVariant null;
    // A factor left out of korrektur acts like 0: the first case names no MikF and expects MikE
    // and StromE to be Null.
    struct Fall {
        const char *name;
        QVariantMap korrektur;  // MP_DFU columns
        QVariant rRohr;
        QString profil;
        QString ort, kommentar;
        bool kanalX = false;
        QVariantMap lesung = standardMesswert();
        std::map<QString, QVariant> erwartet;  // columns not named are Null
    };
    // Channel factors are scaled by 100000, constants are not, and MikF is used as it stands. DC
    // is reading * factor / 100000 + constant: 1000 * 1 + 0.1 = 1000.1. AC takes the factor
    // without sign and no constant: factor -100000 leaves 50 at 50. With channel X the readings
    // cross before the correction, so Kan2E is 1000 * 0.5 - 1 = 499. The profile exchange swaps
    // finished results: 2000 * 2 = 4000 lands in Kan1E. Micro-volt: 10.5 * 0.5 + 1 = 6.25, divided
    // by resistance 4 gives the current 1.5625.
    const std::vector<Fall> faelle = {
        {"factor 1 and constant 0.1; channel 2 switched off",
         {{"Kan1F", 100000.0}, {"Kan1K", 0.1}, {"Kan2F", 0.0}},
         null,
         "",
         "",
         "",
         false,
         standardMesswert(),
         {{"Kan1E", 1000.1}, {"Kan1A", 900.1}, {"Kan1AC", 50.0}}},
        {"inverted channel 1, AC keeps its sign",
         {{"Kan1F", -100000.0}},
         null,
         "",
         "",
         "",
         false,
         standardMesswert(),
         {{"Kan1E", -1000.0}, {"Kan1A", -900.0}, {"Kan1AC", 50.0}}},
        {"Null factors and constants read as 0",
         {{"Kan1F", null}, {"Kan2F", 100000.0}, {"Kan2K", null}},
         null,
         "",
         "",
         "",
         false,
         standardMesswert(),
         {{"Kan2E", 2000.0}, {"Kan2A", 1800.0}, {"Kan2AC", 70.0}}},
        {"channel X crosses the channels",
         {{"Kan1F", 100000.0}, {"Kan2F", 50000.0}, {"Kan2K", -1.0}},
         null,
         "",
         "",
         "",
         true,
         standardMesswert(),
         {{"Kan1E", 2000.0},
          {"Kan1A", 1800.0},
          {"Kan1AC", 70.0},
          {"Kan2E", 499.0},
          {"Kan2A", 449.0},
          {"Kan2AC", 25.0}}},
        {"no pipe resistance: micro-volt values become currents",
         {{"MikF", 1.0}, {"MikK", 0.0}},
         null,
         "",
         "",
         "",
         false,
         standardMesswert(),
         {{"StromE", 10.5}, {"StromA", 4.2}}},
        {"pipe resistance 0: micro-volt values only",
         {{"MikF", 1.0}},
         0.0,
         "",
         "",
         "",
         false,
         standardMesswert(),
         {{"MikE", 10.5}, {"MikA", 4.2}, {"RRohr", 0.0}}},
        {"pipe resistance 2: currents from the corrected values",
         {{"MikF", 1.0}},
         2.0,
         "",
         "",
         "",
         false,
         standardMesswert(),
         {{"MikE", 10.5}, {"MikA", 4.2}, {"StromE", 5.25}, {"StromA", 2.1}, {"RRohr", 2.0}}},
        {"micro-volt factor and constant",
         {{"MikF", 0.5}, {"MikK", 1.0}},
         4.0,
         "",
         "",
         "",
         false,
         standardMesswert(),
         {{"MikE", 6.25}, {"MikA", 3.1}, {"StromE", 1.5625}, {"StromA", 0.775}, {"RRohr", 4.0}}},
        {"OSTVALDA and SELVARO in the location: channels exchanged",
         {{"Kan1F", 100000.0}, {"Kan2F", 200000.0}},
         null,
         "OSTVALDA",
         "am selvaro-weg",
         "",
         false,
         standardMesswert(),
         {{"Kan1E", 4000.0},
          {"Kan1A", 3600.0},
          {"Kan1AC", 140.0},
          {"Kan2E", 1000.0},
          {"Kan2A", 900.0},
          {"Kan2AC", 50.0}}},
        {"OSTVALDA and SELVARO in the comment; an empty channel moves too",
         {{"Kan1F", 100000.0}},
         null,
         "OSTVALDA",
         "",
         "Station Selvaro",
         false,
         standardMesswert(),
         {{"Kan2E", 1000.0}, {"Kan2A", 900.0}, {"Kan2AC", 50.0}}},
        {"another profile: the word changes nothing",
         {{"Kan1F", 100000.0}, {"Kan2F", 200000.0}},
         null,
         "ZEB",
         "am selvaro-weg",
         "",
         false,
         standardMesswert(),
         {{"Kan1E", 1000.0},
          {"Kan1A", 900.0},
          {"Kan1AC", 50.0},
          {"Kan2E", 4000.0},
          {"Kan2A", 3600.0},
          {"Kan2AC", 140.0}}},
        {"all factors 0: only point, date, kind and resistance",
         {{"Kan1F", 0.0}, {"Kan2F", 0.0}, {"MikF", 0.0}, {"Kan1K", 5.0}},
         3.0,
         "",
         "",
         "",
         false,
         standardMesswert(),
         {{"RRohr", 3.0}}},
        {"Null readings give Null values, the rest is stored",
         {{"Kan1F", 100000.0}, {"Kan2F", 100000.0}, {"MikF", 1.0}},
         null,
         "",
         "",
         "",
         false,
         {{"DC1E", 1000.0},
          {"DC1A", null},
          {"DC2E", 2000.0},
          {"DC2A", 1800.0},
          {"AC1", null},
          {"AC2", null},
          {"MikE", null},
          {"MikA", 4.2}},
         {{"Kan1E", 1000.0}, {"Kan2E", 2000.0}, {"Kan2A", 1800.0}, {"StromA", 4.2}}},
    };
    // The cases share one database, time and index, so each needs its own sensor; otherwise a case
    // would also meet the assignments and readings of earlier ones.
    qint32 sensor = 40000;  // sensor IDs beyond 16 bits
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // Set on each pass, so that the profile of one case does not carry over into the next.
        Programm.KundenProfil = f.profil;
        ++sensor;
        const qint32 mp = punkt(f.rRohr, f.ort, f.kommentar);
        // The X flag must be the same here and in the call below, or no assignment is found and
        // nothing is stored.
        zuordnung(sensor, mp, f.korrektur, false, f.kanalX);
        // Index 70000 does not fit in 16 bits even unsigned, so a narrowed index would miss the
        // reading.
        messwert(sensor, f.lesung, 70000);

        ASSERT_TRUE(Speichere_MPMesswert(sensor, 70000, kDatum, 2, false, f.kanalX));
        const auto r = zeilen(mp);
        // The return value alone does not prove a row was written, since a call with nothing to
        // store also returns true. The check also guards r[0].
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].value(QStringLiteral("Datum")).toString(), kZeit);
        EXPECT_EQ(r[0].value(QStringLiteral("Messtyp")).toInt(), 2);
        EXPECT_TRUE(r[0].value(QStringLiteral("MessreiheID")).isNull());
        for (const QString &spalte : kWertSpalten) {
            SCOPED_TRACE(spalte.toStdString());
            const QVariant ist = r[0].value(spalte);
            const auto soll = f.erwartet.find(spalte);
            // Unnamed columns must be Null and not 0. Comparing numbers would hide the difference,
            // because a Null QVariant converts to 0.0.
            if (soll == f.erwartet.end()) {
                EXPECT_TRUE(ist.isNull()) << ist.toString().toStdString();
            } else {
                // Needed before the comparison: in the case with pipe resistance 0, a Null RRohr
                // would otherwise pass as 0.0.
                ASSERT_FALSE(ist.isNull());
                const double s = soll->second.toDouble();
                // Relative tolerance with a floor of 1e-6: 4000 may be off by 0.004, 0.775 by
                // 0.000001. It absorbs the single-precision constants, whose exact effect
                // FaktorenInEinfacherGenauigkeit checks.
                EXPECT_NEAR(ist.toDouble(), s, 1e-6 * std::max(1.0, std::abs(s)));
            }
        }
    }
}

// Factor and constant are rounded to single precision, while the product and sum with the reading
// run in double. The comparisons are exact, so moving either step to the other precision breaks
// the test.
TEST_F(MPMesswertTest, FaktorenInEinfacherGenauigkeit) {
    const qint32 mp = punkt(QVariant());
    zuordnung(7, mp, {{"Kan1F", 100000.0}, {"Kan1K", 0.1}, {"Kan2F", 33333.0}});
    messwert(7);
    ASSERT_TRUE(Speichere_MPMesswert(7, 1, kDatum, 2, false, false));
    const auto r = zeilen(mp);
    ASSERT_EQ(r.size(), 1u);
    // The constant 0.1 as a single-precision number is 0.100000001490116...
    EXPECT_EQ(r[0].value(QStringLiteral("Kan1E")).toDouble(), 1000.0 + double(0.1f));
    // The division by 100000 happens in single precision too, and only its result is widened
    // before it is multiplied by 2000.
    EXPECT_EQ(r[0].value(QStringLiteral("Kan2E")).toDouble(),
              2000.0 * double(33333.0f / 100000.0f));
}

// One sensor has three assignments that differ only in their flags, each leading to its own point,
// so the point that receives a row shows which assignment was chosen.
TEST_F(MPMesswertTest, KanalBUndKanalX) {
    const qint32 mpA = punkt(QVariant());
    const qint32 mpB = punkt(QVariant());
    const qint32 mpX = punkt(QVariant());
    const QVariantMap eins = {{"Kan1F", 100000.0}, {"Kan2F", 100000.0}};
    zuordnung(9, mpA, eins);
    zuordnung(9, mpB, eins, true);
    zuordnung(9, mpX, eins, false, true);
    messwert(9);

    ASSERT_TRUE(Speichere_MPMesswert(9, 1, kDatum, 2, true, false));
    ASSERT_EQ(zeilen(mpB).size(), 1u);
    EXPECT_EQ(zeilen(mpB)[0].value(QStringLiteral("Kan1E")).toDouble(), 1000.0);
    EXPECT_TRUE(zeilen(mpA).empty());

    // Channel B with the X flag: the B assignment, channels crossed.
    ASSERT_TRUE(Speichere_MPMesswert(9, 1, kDatum, 2, true, true));
    ASSERT_EQ(zeilen(mpB).size(), 2u);
    EXPECT_EQ(zeilen(mpB)[1].value(QStringLiteral("Kan1E")).toDouble(), 2000.0);
    // Channel B takes precedence when both flags are set: the X assignment is not used, although
    // the readings still cross.
    EXPECT_TRUE(zeilen(mpX).empty());

    // The decoder's order for a doubled sensor: X, then N.
    ASSERT_TRUE(Speichere_MPMesswert(9, 1, kDatum, 2, false, true));
    ASSERT_TRUE(Speichere_MPMesswert(9, 1, kDatum, 2, false, false));
    ASSERT_EQ(zeilen(mpX).size(), 1u);
    EXPECT_EQ(zeilen(mpX)[0].value(QStringLiteral("Kan1E")).toDouble(), 2000.0);
    EXPECT_EQ(zeilen(mpX)[0].value(QStringLiteral("Kan2E")).toDouble(), 1000.0);
    // Exactly one row shows that the X call before it did not write to the normal point as well.
    ASSERT_EQ(zeilen(mpA).size(), 1u);
    EXPECT_EQ(zeilen(mpA)[0].value(QStringLiteral("Kan1E")).toDouble(), 1000.0);
}

// Having nothing to store counts as success: each case expects true and an empty table. False is
// kept for database errors, see DatenbankfehlerGemeldet.
TEST_F(MPMesswertTest, NichtsGespeichert) {
    const qint32 mp = punkt(QVariant());
    zuordnung(11, mp, {{"Kan1F", 100000.0}});
    zuordnung(12, 987654, {{"Kan1F", 100000.0}});  // the point does not exist
    messwert(11);
    messwert(12);
    // Sensor 13 has a reading but no assignment, so the missing assignment is the only reason
    // nothing is stored.
    messwert(13);

    struct Fall {
        const char *name;
        qint32 sensor, index;
        QDateTime datum;
        bool kanalB, kanalX;
    };
    const std::vector<Fall> faelle = {
        {"no assignment for the sensor", 13, 1, kDatum, false, false},
        {"no assignment for channel B", 11, 1, kDatum, true, false},
        {"no assignment for channel X", 11, 1, kDatum, false, true},
        {"the assigned point does not exist", 12, 1, kDatum, false, false},
        {"no reading with this index", 11, 2, kDatum, false, false},
        {"no reading at this second", 11, 1, kDatum.addSecs(1), false, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(Speichere_MPMesswert(f.sensor, f.index, f.datum, 2, f.kanalB, f.kanalX));
        // Counts the whole table, so a row written to a wrong point is caught too.
        EXPECT_EQ(db.count(QStringLiteral("MP_MW")), 0);
    }
}

// Two readings agree in sensor, index and second and differ only in DC1E, 1000 against 1234.
// Calling twice adds a second row instead of replacing the first, and both rows carry 1234.
TEST_F(MPMesswertTest, WiederholungUndLetzteLesung) {
    const qint32 mp = punkt(QVariant());
    zuordnung(20, mp, {{"Kan1F", 100000.0}});
    QVariantMap erste = standardMesswert();
    messwert(20, erste, 3, QStringLiteral("2024-03-05 00:00:01"));
    QVariantMap zweite = standardMesswert();
    zweite.insert(QStringLiteral("DC1E"), 1234.0);
    messwert(20, zweite, 3, QStringLiteral("2024-03-05 00:00:01"));

    // One second after midnight, so hours and minutes are zero and the date text must still match
    // with its leading zeros.
    const QDateTime nachMitternacht(QDate(2024, 3, 5), QTime(0, 0, 1));
    ASSERT_TRUE(Speichere_MPMesswert(20, 3, nachMitternacht, 2, false, false));
    ASSERT_TRUE(Speichere_MPMesswert(20, 3, nachMitternacht, 2, false, false));
    const auto r = zeilen(mp);
    ASSERT_EQ(r.size(), 2u) << "a reading stored twice gives two point values";
    for (const QSqlRecord &z : r) {
        EXPECT_EQ(z.value(QStringLiteral("Datum")).toString(),
                  QStringLiteral("2024-03-05 00:00:01"));
        EXPECT_EQ(z.value(QStringLiteral("Kan1E")).toDouble(), 1234.0)
            << "the last reading stored is used";
    }
}

// Point, assignment and reading must all exist here; without them the call would return true
// before it ever tried to insert, and the trigger would not fire.
TEST_F(MPMesswertTest, DatenbankfehlerGemeldet) {
    const qint32 mp = punkt(QVariant());
    zuordnung(30, mp, {{"Kan1F", 100000.0}});
    messwert(30);
    QSqlQuery q(dbMain());
    // The trigger rejects inserts into MP_MW only, so reading the assignment and the sensor values
    // still works and the failure comes from the final write.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER nein BEFORE INSERT ON MP_MW "
                                      "BEGIN SELECT RAISE(ABORT, 'nein'); END")));
    EXPECT_FALSE(Speichere_MPMesswert(30, 1, kDatum, 2, false, false));
    EXPECT_EQ(db.count(QStringLiteral("MP_MW")), 0);
}

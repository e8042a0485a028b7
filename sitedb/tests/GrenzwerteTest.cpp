// The limit work table: the band of each quantity from a limit and its
// direction, the defaults, which records give a row, and a rebuild that the
// database refuses half-way.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <map>
#include <vector>

#include "DatenbankTestHilfen.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Grenzwerte.h"
#include "testsupport/FixtureDb.h"

namespace {

// Each name is the stem of two work-table columns, _Up and _Dn, so a row is compared on fourteen
// bounds. Kan2AC and StromD are left out although MP_GRENZ has columns for them: limits on those
// two must not move any bound listed here.
const char *const kGroessen[] = {"Kan1E", "Kan1A", "Kan1AC", "Kan2E", "Kan2A", "StromE", "StromA"};

// The bounds of one work-table row: "Kan1A_Dn" -> value.
using Baender = std::map<QString, double>;

// An unset band has the large negative value in _Up and the large positive one in _Dn. A limit
// with code 1 replaces _Up and one with code 2 replaces _Dn, while the opposite bound keeps its
// default. Expectations start from this map and overwrite only what differs.
Baender standard() {
    Baender b;
    for (const char *g : kGroessen) {
        b[QLatin1String(g) + "_Up"] = -999999.0;
        b[QLatin1String(g) + "_Dn"] = 999999.0;
    }
    return b;
}

// Work-table rows (MP_ID, bounds) in key order.
std::vector<std::pair<qint32, Baender>> arbeitstabelle() {
    std::vector<std::pair<qint32, Baender>> r;
    QSqlQuery q(dbMain());
    q.exec("SELECT * FROM MP_GRENZ_TEMP ORDER BY ID");
    while (q.next()) {
        Baender b;
        for (const char *g : kGroessen)
            for (const char *s : {"_Up", "_Dn"}) {
                const QString n = QLatin1String(g) + QLatin1String(s);
                b[n] = q.value(n).isNull() ? -1.0 : q.value(n).toDouble();
            }
        // The key ID orders the rows but is not returned, so two rebuilds that differ only in
        // their keys compare equal.
        r.emplace_back(q.value("MP_ID").toInt(), b);
    }
    return r;
}

class GrenzwerteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        objekt = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
    }
    // MP_ID goes in last and so wins over an entry of the same name in werte. Columns that werte
    // does not name are not written at all.
    qint32 grenze(qint32 punkt, const QVariantMap &werte) {
        QVariantMap w = werte;
        w.insert("MP_ID", punkt);
        return db.insert("MP_GRENZ", w);
    }

    FixtureDb db;
    qint32 objekt = 0;
};

struct BandFall {
    const char *name;
    QVariantMap grenzen;  // MP_GRENZ columns besides MP_ID
    Baender abweichend;   // bounds that differ from the defaults
};

TEST_F(GrenzwerteTest, BandOfEachLimitAndDirection) {
    const QVariant null;
    // The limits -0.85 and 0.1 are expected as double(-0.85f) and double(0.1f), because they pass
    // through single precision on their way into the work table. Values such as -1.5, 3.25 and 1e6
    // are exact in a float and come back unchanged.
    const std::vector<BandFall> faelle = {
        {"upper limit", {{"Kan1A_G", -0.85}, {"Kan1A_GUD", 2}}, {{"Kan1A_Dn", double(-0.85f)}}},
        {"lower limit", {{"Kan1E_G", -1.5}, {"Kan1E_GUD", 1}}, {{"Kan1E_Up", -1.5}}},
        {"each quantity",
         {{"Kan1E_G", 1.0},
          {"Kan1E_GUD", 1},
          {"Kan1A_G", 2.0},
          {"Kan1A_GUD", 2},
          {"Kan1AC_G", 3.25},
          {"Kan1AC_GUD", 2},
          {"Kan2E_G", -4.0},
          {"Kan2E_GUD", 1},
          {"Kan2A_G", 0.1},
          {"Kan2A_GUD", 2},
          {"StromE_G", 0.0},
          {"StromE_GUD", 1},
          {"StromA_G", 1e6},
          {"StromA_GUD", 2}},
         {{"Kan1E_Up", 1.0},
          {"Kan1A_Dn", 2.0},
          {"Kan1AC_Dn", 3.25},
          {"Kan2E_Up", -4.0},
          {"Kan2A_Dn", double(0.1f)},
          {"StromE_Up", 0.0},
          {"StromA_Dn", 1e6}}},
        {"code 0", {{"Kan1E_G", -1.0}, {"Kan1E_GUD", 0}}, {}},
        {"code 3", {{"Kan1E_G", -1.0}, {"Kan1E_GUD", 3}}, {}},
        {"code -1", {{"Kan1E_G", -1.0}, {"Kan1E_GUD", -1}}, {}},
        {"Null code", {{"Kan1E_G", -1.0}, {"Kan1E_GUD", null}}, {}},
        {"Null limit, code 1", {{"Kan1E_G", null}, {"Kan1E_GUD", 1}}, {}},
        {"Null limit, code 2", {{"StromA_G", null}, {"StromA_GUD", 2}}, {}},
        {"only Kan2AC and StromD",
         {{"Kan2AC_G", 5.0}, {"Kan2AC_GUD", 2}, {"StromD_G", 1.0}, {"StromD_GUD", 1}},
         {}},
        {"everything Null", {}, {}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        // The points of earlier cases stay in the database, but without a limit record they give
        // no row. Emptying MP_GRENZ is therefore enough to get exactly one row per case.
        ASSERT_TRUE(dbtest::ausfuehren("DELETE FROM MP_GRENZ"));
        const qint32 mp = db.addMesspunkt(objekt, f.name);
        grenze(mp, f.grenzen);
        ASSERT_TRUE(Erzeuge_GrenzwertTabelle());
        Baender erwartet = standard();
        for (const auto &[k, v] : f.abweichend)
            erwartet[k] = v;
        const auto zeilen = arbeitstabelle();
        // The size is asserted, not just expected, because the next lines read zeilen[0].
        ASSERT_EQ(zeilen.size(), 1u);
        EXPECT_EQ(zeilen[0].first, mp);
        EXPECT_EQ(zeilen[0].second, erwartet);
    }
}

TEST_F(GrenzwerteTest, OneRowPerLimitRecordOfAnExistingPoint) {
    const qint32 ohne = db.addMesspunkt(objekt, "ohne Grenzen");
    const qint32 zwei = db.addMesspunkt(objekt, "zwei Sätze");
    const qint32 einer = db.addMesspunkt(objekt, "ein Satz");
    grenze(zwei, {{"Kan1E_G", -1.0}, {"Kan1E_GUD", 1}});
    grenze(zwei, {{"Kan1E_G", -2.0}, {"Kan1E_GUD", 2}});
    grenze(einer, {{"StromE_G", 3.0}, {"StromE_GUD", 2}});
    grenze(9999, {{"Kan1E_G", -1.0}, {"Kan1E_GUD", 1}});  // point deleted long ago
    Q_UNUSED(ohne);

    ASSERT_TRUE(Erzeuge_GrenzwertTabelle());
    // A multimap, since the point "zwei Sätze" has two limit records and so two rows under the
    // same MP_ID.
    std::multimap<qint32, Baender> ist;
    for (const auto &z : arbeitstabelle())
        ist.emplace(z.first, z.second);
    Baender a = standard(), b = standard(), c = standard();
    a["Kan1E_Up"] = -1.0;
    b["Kan1E_Dn"] = -2.0;
    c["StromE_Dn"] = 3.0;
    const std::multimap<qint32, Baender> erwartet = {{zwei, a}, {zwei, b}, {einer, c}};
    // Equal sizes rule out extra rows, such as one for the point without limits or for the missing
    // point 9999. The loop then looks for each expected band among the rows of its point, in
    // whatever order they were written.
    EXPECT_EQ(ist.size(), erwartet.size());
    for (const auto &[mp, band] : erwartet) {
        bool gefunden = false;
        auto [von, bis] = ist.equal_range(mp);
        for (auto it = von; it != bis; ++it)
            gefunden = gefunden || it->second == band;
        EXPECT_TRUE(gefunden) << "point " << mp;
    }

    // A second rebuild gives the same rows again (under new keys).
    const auto erste = arbeitstabelle();
    ASSERT_TRUE(Erzeuge_GrenzwertTabelle());
    EXPECT_EQ(arbeitstabelle(), erste);

    // Without limit records the table ends empty.
    ASSERT_TRUE(dbtest::ausfuehren("DELETE FROM MP_GRENZ"));
    ASSERT_TRUE(Erzeuge_GrenzwertTabelle());
    EXPECT_EQ(db.count("MP_GRENZ_TEMP"), 0);
}

TEST_F(GrenzwerteTest, RefusedInsertLeavesEveryTableAsItWas) {
    // Five records are needed so that the refusal on the third insert falls in the middle of the
    // rebuild.
    for (int i = 0; i < 5; ++i)
        grenze(db.addMesspunkt(objekt, QString::number(i)),
               {{"Kan1E_G", -1.0 * i}, {"Kan1E_GUD", 1}});
    ASSERT_TRUE(Erzeuge_GrenzwertTabelle());
    // The old rows must survive a failed rebuild: change the limits, then let
    // the third insert fail.
    ASSERT_TRUE(dbtest::ausfuehren("UPDATE MP_GRENZ SET Kan1E_GUD = 2"));
    // With code 2 the limits now belong in _Dn, so rows of a new rebuild would differ from the old
    // ones in _Up. Without that change a rebuild that went through would look the same as one
    // undone.
    const auto vorher = dbtest::alleInhalte();
    // The condition holds when two rows are in the table, which is the third insert after the old
    // rows have gone. RAISE(ABORT) undoes only the failing statement, so bringing back the rows
    // deleted before it is up to the rebuild itself.
    ASSERT_TRUE(dbtest::ausfuehren(
        "CREATE TEMP TRIGGER stoerung BEFORE INSERT ON MP_GRENZ_TEMP "
        "WHEN (SELECT COUNT(*) FROM MP_GRENZ_TEMP) = 2 BEGIN SELECT RAISE(ABORT, 'Störung'); END"));
    EXPECT_FALSE(Erzeuge_GrenzwertTabelle());
    EXPECT_EQ(dbtest::alleInhalte(), vorher);

    ASSERT_TRUE(dbtest::ausfuehren("DROP TRIGGER stoerung"));
    // With the trigger gone the same call succeeds, which shows that the failed one left no open
    // transaction or half state in its way.
    EXPECT_TRUE(Erzeuge_GrenzwertTabelle());
    EXPECT_EQ(db.count("MP_GRENZ_TEMP"), 5);
}

}  // namespace

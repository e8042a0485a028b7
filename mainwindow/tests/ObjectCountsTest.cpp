// The point counts of the object list: exactly the shown area's objects,
// LA by the area's own codes (bound, case not significant), LAA and LAP
// never, objects without points 0/0/0, however many objects other areas
// have.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "AreaFixture.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Typen.h"
#include "testsupport/Artifacts.h"

namespace {

struct Zaehlung {
    qint32 a = 0, b = 0, c = 0;
    qint32 voll = 0, leer = 0, ohneTypen = 0;
};

Zaehlung fuelle(AreaFixture &f) {
    Zaehlung z;
    // 2,005 objects of another area first, so this area's have higher IDs.
    z.b = f.db.addBereich("Andere");
    {
        DbTransaktion t(f.db.db());
        QSqlQuery q(f.db.db());
        SqlVorbereiten(q, "INSERT INTO Schutzobjekte (E_ID, Name) VALUES (?, ?)");
        for (int i = 0; i < 2005; ++i)
            SqlAusfuehren(q, {z.b, QString("X%1").arg(i)});
        t.commit();
    }
    z.a = f.db.addBereich("Nord");
    for (const auto &[standard, user, sort] : std::vector<std::tuple<QString, QString, int>>{
             {"LA", "AS", 1}, {"LAA", "A'A", 2}, {"LAP", "LAP", 3}, {"RA", "RA", 4}})
        f.db.insert("Typen",
                    {{"E_ID", z.a}, {"Standard", standard}, {"User", user}, {"SortIndex", sort}});
    z.voll = f.db.addSchutzobjekt(z.a, "Leitung 1");
    z.leer = f.db.addSchutzobjekt(z.a, "Leitung 2");
    for (const char *typ : {"AS", "as", "LA", "A'A", "LAP", "RA"})
        f.db.addMesspunkt(z.voll, typ, typ);
    const qint32 s = f.db.addSensor(7);
    f.db.addZuordnung(s, f.db.addMesspunkt(z.voll, "7", "RA"));
    z.c = f.db.addBereich("Ohne Typen");
    z.ohneTypen = f.db.addSchutzobjekt(z.c, "Leitung 3");
    f.db.addMesspunkt(z.ohneTypen, "1", "LA");
    return z;
}

QStringList zaehler(AreaFixture &f, int row) {
    return {f.model().displayText(row, 5), f.model().displayText(row, 6),
            f.model().displayText(row, 7)};
}

}  // namespace

TEST(ObjectCounts, OnlyTheAreasObjectsByItsOwnCodes) {
    AreaFixture f;
    const Zaehlung z = fuelle(f);
    f.start();
    f.click(QString("E%1").arg(z.a));
    ASSERT_EQ(f.state().GridTyp, 1);
    EXPECT_FALSE(f.w.findChild<QWidget *>("TabStrip1")->isVisibleTo(&f.w))
        << "no tabs after the tree's click either";
    ASSERT_EQ(f.model().dataRows(), 2);
    EXPECT_EQ(f.spalte(1), (QStringList{"Leitung 1", "Leitung 2"}));
    EXPECT_EQ(zaehler(f, 0), (QStringList{"7", "2", "1"}))
        << "AS and as count as LA; LA, the LAA code A'A and LAP do not";
    EXPECT_EQ(zaehler(f, 1), (QStringList{"0", "0", "0"}));
    auto one = f.area.SO_Zaehler(z.voll);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->anzahlMP, 7);
    EXPECT_FALSE(f.area.SO_Zaehler(z.ohneTypen).has_value()) << "only the shown area";
    testsupport::saveWidgetPng(&f.w, "view1-object-list");

    f.click(QString("E%1").arg(z.c));
    ASSERT_EQ(f.model().dataRows(), 1);
    EXPECT_EQ(zaehler(f, 0), (QStringList{"1", "0", "0"})) << "no type list, no LA";

    f.click(QString("E%1").arg(z.b));
    ASSERT_GT(f.model().dataRows(), 0);
    EXPECT_EQ(zaehler(f, 0), (QStringList{"0", "0", "0"}));
    EXPECT_TRUE(f.area.SO_Zaehler(1).has_value());
    EXPECT_TRUE(f.area.SO_Zaehler(2005).has_value()) << "no cap on the objects counted";
    EXPECT_FALSE(f.area.SO_Zaehler(z.voll).has_value());
}

TEST(ObjectCounts, LaCodesFollowTheTypeTable) {
    AreaFixture f;
    const Zaehlung z = fuelle(f);
    Lade_Typen(z.a);
    EXPECT_EQ(views::AreaBuilders::laCodes(),
              (std::array<QString, 6>{"", "AS", "", "", "", "A'A"}));
    Lade_Typen(z.c);
    EXPECT_EQ(views::AreaBuilders::laCodes(), (std::array<QString, 6>{}));
}

// The LA count of an area whose type list lacks codes (older files, a
// TYPEN.TXT without a line): the points typed with the area's codes for LAF,
// LA, LAG, LAS and LAD count whatever the list lacks; a lacking counted code
// counts nothing (not the points without a type), a lacking LAA code
// excludes nothing.
TEST(ObjectCounts, LaCountWhereTheTypeListLacksCodes) {
    const std::vector<std::pair<QString, QString>> voll = {
        {"LAF", "FS"}, {"LA", "AS"},  {"LAG", "GA"}, {"LAS", "SO"},
        {"LAD", "DR"}, {"LAA", "AB"}, {"LAP", "PV"}, {"RA", "RA"}};
    const struct {
        const char *name;
        const char *ohne;  // the standard code the list lacks
        const char *la;    // the LA count, written out
    } faelle[] = {{"voll", "", "6"}, {"ohne LAA", "LAA", "6"}, {"ohne LAS", "LAS", "5"}};
    AreaFixture f;
    std::vector<qint32> bereiche;
    for (const auto &fall : faelle) {
        const qint32 e = f.db.addBereich(fall.name);
        int sort = 0;
        for (const auto &[standard, user] : voll)
            if (standard != QLatin1String(fall.ohne))
                f.db.insert(
                    "Typen",
                    {{"E_ID", e}, {"Standard", standard}, {"User", user}, {"SortIndex", ++sort}});
        const qint32 so = f.db.addSchutzobjekt(e, "Leitung");
        // FS, AS, as, GA, SO and DR are the counted codes of the full list.
        for (const char *typ : {"FS", "AS", "as", "GA", "SO", "DR", "AB", "PV", "RA", "", "LAA"})
            f.db.addMesspunkt(so, typ, typ);
        bereiche.push_back(e);
    }
    f.start();
    for (size_t i = 0; i < bereiche.size(); ++i) {
        SCOPED_TRACE(faelle[i].name);
        f.click(QString("E%1").arg(bereiche[i]));
        ASSERT_EQ(f.state().GridTyp, 1);
        ASSERT_EQ(f.model().dataRows(), 1);
        EXPECT_EQ(zaehler(f, 0), (QStringList{"11", faelle[i].la, "0"}));
    }
}

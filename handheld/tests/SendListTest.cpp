/*
 * Fills a small site database through the fixture, has the send lists built for one area and
 * compares the result as text. Each entry is flattened into one string with its fields joined by
 * "|", so a single comparison of the whole list covers content, number and order of the entries.
 * The last two tests work without site data: one maps the priority filter's texts to numbers, the
 * other reads the areas from a faked tree.
 */
#include <gtest/gtest.h>

#include "handheld/SendList.h"
#include "handheld/tests/SendFixture.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/QtPrinters.h"

using namespace kartex;
using handheld_test::Site;

namespace {

QStringList masks(qint32 area) {
    QStringList r;
    const auto entries = Fill_SendMasken(area);
    for (const SendEntry &e : entries.value())
        r << QStringLiteral("%1|%2|%3").arg(e.objectName, e.file).arg(e.points);
    return r;
}

QStringList series(qint32 area) {
    QStringList r;
    const auto entries = Fill_SendMessreihen(area);
    // The four texts go into one arg call, so a "%1" inside a title or name would stay as it is.
    for (const SendEntry &e : entries.value())
        r << QStringLiteral("%1|%2|%3|%4").arg(e.objectName, e.file, e.date, e.title);
    return r;
}

}  // namespace

TEST(SendList, MasksByNameWithTheirPointCounts) {
    Site s;
    ASSERT_TRUE(s.db.ok());
    const qint32 nord = s.area("Nord");
    const qint32 sued = s.area("Süd");
    const qint32 zeta = s.object(nord, "Zeta", "zeta");
    s.point(zeta, "1", 2);  // two sensor assignments count 2
    s.point(zeta, "2", 0);  // none counts once
    s.point(zeta, "3", 1);
    s.object(nord, "alpha", QString());  // no file name, no points
    const qint32 beta = s.object(nord, "Beta", "  b1 ");
    s.point(beta, "1");
    s.point(s.object(sued, "Anderswo", "X"), "1");
    s.object(sued, "Bahnhofstraße", "Straße");  // ß keeps its place: no "SS"
    // Zeta counts 2 + 1 + 1 = 4: a point counts once per sensor assignment, but at least once. The
    // order ignores case, else "Beta" would come before "alpha"; file names come out trimmed and
    // in capitals, "  b1 " as "B1".
    EXPECT_EQ(masks(nord), QStringList({"alpha||0", "Beta|B1|1", "Zeta|ZETA|4"}));
    EXPECT_EQ(masks(sued), QStringList({"Anderswo|X|1", "Bahnhofstraße|STRAßE|0"}));
    // An area that does not exist gives an empty list, not an error.
    EXPECT_EQ(masks(999), QStringList());
}

TEST(SendList, EveryObjectOfALargeSiteHasItsCount) {
    Site s;
    const qint32 area = s.area("Groß");
    s.point(s.object(s.area("Vorher"), "vorher", "V"), "1");
    QStringList expected;
    for (int i = 0; i < 150; ++i) {
        // Padded to three digits so that the order by name is the order of insertion; unpadded,
        // "O10" would sort before "O2".
        const QString name = QStringLiteral("O%1").arg(i, 3, 10, QLatin1Char('0'));
        const qint32 o = s.object(area, name, name);
        for (int p = 0; p < i % 4; ++p)
            s.point(o, QString::number(p), p == 2 ? 2 : 0);
        // With i % 4 == 3 the points are 0, 1 and 2, and the last has two sensors: 1 + 1 + 2 = 4.
        // Otherwise the count is the number of points, 0 included.
        const int count = i % 4 == 3 ? 4 : i % 4;
        expected << QStringLiteral("%1|%1|%2").arg(name).arg(count);
    }
    EXPECT_EQ(masks(area), expected);
}

TEST(SendList, SeriesPerObjectNewestFirst) {
    Site s;
    const qint32 area = s.area("Nord");
    const qint32 a = s.object(area, "A-Leitung", "a");
    const qint32 b = s.object(area, "B-Leitung", "b");
    s.object(area, "Ohne Reihen", "c");
    const qint32 a1 = s.point(a, "1"), a2 = s.point(a, "2"), b1 = s.point(b, "1");
    const qint32 alt = s.series("Alt", "2019-05-02 00:00:00");
    const qint32 neu = s.series("Neu", "2025-11-30 08:15:00");
    const qint32 mitte = s.series("Mitte", "2021-01-09 00:00:00");
    const qint32 beide = s.series("Beide", "2023-07-04 00:00:00");
    s.series("Leer", "2026-01-01 00:00:00");  // no values: not listed
    // The values' date differs from those of the series, so the dates expected below can only be
    // the series' own.
    for (qint32 r : {alt, neu, mitte}) {
        s.value(r, a1, 1.0, "2020-01-01 00:00:00");
        s.value(r, a2, 1.0, "2020-01-01 00:00:00");  // two values, one entry
    }
    s.value(beide, a2, 1.0, "2023-07-04 00:00:00");
    s.value(beide, b1, 1.0, "2023-07-04 00:00:00");
    s.db.addMesswert(b1, "2026-02-02 00:00:00");  // a remote value belongs to no series
    // "Beide" has values at points of both objects and stands once under each. Sorting by the
    // shown text would fail here: "09.01.21" is the greater text but the older date than
    // "04.07.23".
    EXPECT_EQ(series(area), QStringList({"A-Leitung|A|30.11.25|Neu", "A-Leitung|A|04.07.23|Beide",
                                         "A-Leitung|A|09.01.21|Mitte", "A-Leitung|A|02.05.19|Alt",
                                         "B-Leitung|B|04.07.23|Beide"}));
    const std::vector<SendEntry> e = Fill_SendMessreihen(area).value();
    EXPECT_EQ(e[0].seriesId, neu);
    EXPECT_EQ(e[0].objectId, a);
    EXPECT_EQ(e[4].seriesId, beide);
    EXPECT_EQ(e[4].objectId, b);
}

TEST(SendList, PriorityFilterTexts) {
    // The number is not the limit in the text: "> 2" is 3. An empty text counts as "nein".
    const struct {
        const char *text;
        int filter;
    } rows[] = {{"nein", 0},        {"ja, nur > 0", 1}, {"ja, nur > 1", 2},
                {"ja, nur > 2", 3}, {"ja, nur < 3", 4}, {"", 0}};
    for (const auto &r : rows)
        EXPECT_EQ(priorityFilter(QString::fromUtf8(r.text)), r.filter) << r.text;
}

TEST(SendList, AreasComeFromTheTreeInItsOrder) {
    testsupport::ScopedFakeMainServices main;
    EXPECT_TRUE(treeAreas().empty());
    // E7 stands before E2 and "West" before "Ost", so sorting by number or name would show. The
    // number comes from the key after the "E"; the "TYP2" node is no area and drops out.
    main.tree[QStringLiteral("D")] = {{QStringLiteral("E7"), QStringLiteral("West"), {}, false},
                                      {QStringLiteral("E2"), QStringLiteral("Ost"), {}, false},
                                      {QStringLiteral("TYP2"), QStringLiteral("Typen"), {}, false}};
    const auto areas = treeAreas();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0], std::make_pair(qint32(7), QStringLiteral("West")));
    EXPECT_EQ(areas[1], std::make_pair(qint32(2), QStringLiteral("Ost")));
}

/*
 * Checks how the navigation tree is filled from the site database, mostly by comparing text dumps
 * of its nodes with expected lines. A test adds its rows first and then starts the window, because
 * the rows are read while the tree is built; a later change shows after a refill. Node keys lead
 * back to the rows: a letter prefix with an ID, or for sensor groups the range of serials. The
 * later tests compare the start with a fill area by area, count its SQL statements and hold the
 * order of sorted children against a stable sort.
 */
#include <gtest/gtest.h>

#include <QCollator>
#include <QTest>

#include <algorithm>
#include <random>

#include "TreeFixture.h"
#include "sitedb/Sortierung.h"
#include "sitedb/Typen.h"
#include "testsupport/Anweisungszaehler.h"
#include "testsupport/Artifacts.h"

using namespace mainwindow;

namespace {

// Builds the expected dump lines below the root M in the format of dumpNode(): two blanks of
// indent, "-" because these nodes have no key, the text in quotes and the picture. A text passed
// as first goes ahead of the six fixed ones.
QStringList listen(const char *first = nullptr) {
    QStringList l;
    if (first)
        l << QString::fromUtf8(first);
    l << "Grenzwerte"
      << "Sensorausfälle"
      << "Netzausfälle"
      << "DCF-Probleme"
      << "Batterie-Probleme"
      << "Dauertakt";
    QStringList out;
    for (const QString &s : l)
        out << "  - '" + s + "' list";
    return out;
}

}  // namespace

// The text fills a serial up to four digits and puts a blank before it, so 42 becomes " 0042",
// while five and six digits stand as they are. The group is derived from that text and spans one
// hundred: 1234 falls in 1200 to 1299. Leading blanks belong to the group's text but not to its
// key.
TEST(TreeTexts, SensorTextsAndGroups) {
    const struct {
        qint32 serial;
        const char *text, *groupKey, *groupText;
    } cases[] = {
        {1, " 0001", "S0_99", "  0-99"},
        {42, " 0042", "S0_99", "  0-99"},
        {1234, " 1234", "S1200_1299", " 1200-1299"},
        {19999, "19999", "S19900_19999", "19900-19999"},
        {10050, "10050", "S10000_10099", "10000-10099"},
        {950, " 0950", "S900_999", "  900-999"},
        {99999, "99999", "S99900_99999", "99900-99999"},
        {100000, "100000", "S100000_100099", "100000-100099"},
        {103508, "103508", "S103500_103599", "103500-103599"},
        {123456, "123456", "S123400_123499", "123400-123499"},
        {125000, "125000", "S125000_125099", "125000-125099"},
        {999999, "999999", "S999900_999999", "999900-999999"},
    };
    for (const auto &c : cases) {
        const QString t = sensorText(c.serial);
        EXPECT_EQ(t, c.text) << c.serial;
        EXPECT_EQ(sensorGruppe(t).key, c.groupKey) << c.serial;
        EXPECT_EQ(sensorGruppe(t).text, c.groupText) << c.serial;
    }
    // Prefixes of one, two and three letters are skipped alike to get at the number.
    EXPECT_EQ(keyNummer("TYP12"), 12);
    EXPECT_EQ(keyNummer("E12"), 12);
    EXPECT_EQ(keyNummer("VL7"), 7);
}

TEST(TreeBuild, EmptyDatabaseGivesFourRootsAndSixLists) {
    TreeFixture f;
    f.start();
    QStringList want;
    want << "M 'Fehlerlisten' bookclosed +" << listen() << "D 'KKS-Datenbank' closed +"
         << "S 'Sensor-Datenbank' closed +"
         << "GSM 'GSM' bookclosed";
    // The dump prints the picture for the collapsed state, so D reads "closed" here although it is
    // expanded and shows the open one.
    EXPECT_EQ(dump(f.tree()), want);
    EXPECT_EQ(f.tree().selectedNode(), f.node("D"));
    EXPECT_FALSE(treeZustand().TreeFillAktiv);
    // The expanded roots show their open picture.
    EXPECT_EQ(f.node("D")->icon(0).cacheKey(), NavTree::picture("open").cacheKey());
    // Two null pictures would have equal cache keys as well, so the comparison above means
    // something only together with this check.
    EXPECT_FALSE(NavTree::picture("open").isNull());
}

TEST(TreeBuild, FirstLevelLimitListOnlyForTheExactProfile) {
    // The fixture sets the profile before its window is constructed, so each profile gets a
    // fixture of its own. Lower case does not count as a match.
    for (const char *profil : {"TANDOR", "tandor", ""}) {
        TreeFixture f(QString::fromLatin1(profil));
        f.start();
        const QStringList want =
            QString(profil) == "TANDOR" ? listen("Grenzwerte 1. Stufe") : listen();
        // mid(1) drops the line of the root M, which listen() does not produce.
        EXPECT_EQ(dump(f.node("M")).mid(1), want) << profil;
    }
}

// Groups and serials stand in numeric order, six-digit serials whole in the
// group of their own hundred.
TEST(TreeBuild, SensorsInGroupsOfOneHundredWithTheirPictures) {
    TreeFixture f;
    // IDs count up in the order of insertion, so 42, added fourth, is VL4 yet stands first in the
    // tree. The last two arguments choose the picture: Netz -1 gives NZ, NetzSoll -1 with Netz 0
    // gives NZ_ERR, two zeros give neither. The serials 19998 and 19999 lie on either side of the
    // change from VL to VLL pictures.
    f.addSensor(123456, 0, 0);
    f.addSensor(19999, -1, 0);
    f.addSensor(1234, -1, -1);
    f.addSensor(42, 0, -1);
    f.addSensor(19998, -1, 0);
    f.addSensor(125000, 0, 0);
    f.addSensor(100000, 0, 0);
    f.addSensor(99999, 0, 0);
    f.addSensor(100099, 0, 0);
    f.start();
    const QStringList want = {
        "S 'Sensor-Datenbank' closed +",
        "  S0_99 '  0-99' closed",
        "    VL4 ' 0042' VL_NZ",
        "  S1200_1299 ' 1200-1299' closed",
        "    VL3 ' 1234' VL_NZ",
        "  S19900_19999 '19900-19999' closed",
        "    VL5 '19998' VL_NZ_ERR",
        "    VL2 '19999' VLL_NZ_ERR",
        "  S99900_99999 '99900-99999' closed",
        "    VL8 '99999' VLL",
        "  S100000_100099 '100000-100099' closed",
        "    VL7 '100000' VLL",
        "    VL9 '100099' VLL",
        "  S123400_123499 '123400-123499' closed",
        "    VL1 '123456' VLL",
        "  S125000_125099 '125000-125099' closed",
        "    VL6 '125000' VLL",
    };
    // The edges of a hundred are covered: 100099 still shares the group of 100000, while 99999
    // ends the group before.
    EXPECT_EQ(dump(f.node("S")), want);
    f.w.resize(1024, 768);
    f.w.show();
    for (const char *g : {"S99900_99999", "S100000_100099", "S125000_125099"})
        f.node(g)->setExpanded(true);
    // The tree as wide as its names, as at the first start.
    f.w.treeWidthAtFirstStart();
    // Layout and paint events may still be queued after show() and the change of width; they run
    // here, before the picture is taken.
    QCoreApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWidgetPng(&f.w, "tree-six-digit-serials").isEmpty());
}

// The sensor keeps its ID and so its key VL1, but 1301 belongs to the next hundred. The refill has
// to take the node out of the old group and create the new one; the group 1200 to 1299 stays in
// the tree, empty.
TEST(TreeBuild, SensorMovingToAnotherHundredLeavesItsOldGroup) {
    TreeFixture f;
    const qint32 id = f.addSensor(1234);
    f.start();
    f.exec("UPDATE Sensoren SET Serial = 1301, Netz = -1 WHERE ID = ?", {id});
    f.w.fillSensorTree();
    const QStringList want = {
        "S 'Sensor-Datenbank' closed +",
        "  S1200_1299 ' 1200-1299' closed",
        "  S1300_1399 ' 1300-1399' closed",
        "    VL1 ' 1301' VL_NZ",
    };
    EXPECT_EQ(dump(f.node("S")), want);
}

TEST(TreeBuild, PhoneBookByCommentAndAnEmptyComment) {
    TreeFixture f;
    f.db.insert("GSM", {{"Nummer", "0171 2"}, {"Kommentar", "Zentrale"}});
    // Without a comment the text still gets its comma and blank, and the entry sorts ahead of the
    // others.
    f.db.insert("GSM", {{"Nummer", "0171 1"}});
    f.db.insert("GSM", {{"Nummer", "0171 3"}, {"Kommentar", "Bereitschaft"}});
    f.start();
    // The number does not decide the order: 0171 3 stands before 0171 2 because Bereitschaft comes
    // before Zentrale.
    const QStringList want = {
        "GSM 'GSM' bookclosed",
        "  N2 '0171 1, ' list",
        "  N3 '0171 3, Bereitschaft' list",
        "  N1 '0171 2, Zentrale' list",
    };
    EXPECT_EQ(dump(f.node("GSM")), want);
    // ID 2 is the second row inserted, 0171 1. Two children afterwards show that a refill drops
    // old nodes instead of adding to them.
    f.exec("DELETE FROM GSM WHERE ID = 2");
    f.w.fillPhoneBook();
    EXPECT_EQ(f.node("GSM")->childCount(), 2);
}

// Until it is expanded, an area holds its TYP node and at most one object, and that object at most
// one point. For Zürich this is Ärger, first in German order although Zaun was inserted earlier,
// with A1 and not B2. Areas of the same name stand by rising ID.
TEST(TreeBuild, AreasInGermanOrderWithPlaceholders) {
    TreeFixture f;
    const qint32 zuerich = f.db.addBereich("Zürich");
    const qint32 nord1 = f.db.addBereich("Nord");
    const qint32 aeber = f.db.addBereich("Äbersee");
    const qint32 nord2 = f.db.addBereich("Nord");
    const qint32 zaun = f.db.addSchutzobjekt(zuerich, "Zaun");
    const qint32 aerger = f.db.addSchutzobjekt(zuerich, "Ärger");
    f.db.addSchutzobjekt(zuerich, "Bach");
    f.db.addMesspunkt(aerger, "B2", "P", 20);
    f.db.addMesspunkt(aerger, "A1", "P", 10);
    f.db.addMesspunkt(zaun, "Z1");
    f.db.addSchutzobjekt(nord2, "Leer");
    f.start();
    const QStringList want = {
        "D 'KKS-Datenbank' closed +",
        QString("  E%1 'Äbersee' closed").arg(aeber),
        QString("    TYP%1 'Typen' list").arg(aeber),
        QString("  E%1 'Nord' closed").arg(nord1),
        QString("    TYP%1 'Typen' list").arg(nord1),
        QString("  E%1 'Nord' closed").arg(nord2),
        QString("    TYP%1 'Typen' list").arg(nord2),
        "    SO4 'Leer' SO",
        QString("  E%1 'Zürich' closed").arg(zuerich),
        QString("    TYP%1 'Typen' list").arg(zuerich),
        QString("    SO%1 'Ärger' SO").arg(aerger),
        "      MP2 'A1' TP",
    };
    EXPECT_EQ(dump(f.node("D")), want);
    EXPECT_EQ(auswahl().BereichID, zuerich);  // the last area added
}

// The type picks the base picture and the linked serial the suffix: none without a sensor, _VL for
// 19998, _VLL for 19999. LAA is not treated as LA and gets TP_VLL.
TEST(TreeBuild, PointPicturesFromTypeAndLinkedSerial) {
    TreeFixture f;
    const qint32 e = f.db.addBereich("Nord");
    const qint32 so = f.db.addSchutzobjekt(e, "L1");
    const qint32 s1 = f.addSensor(19998);
    const qint32 s2 = f.addSensor(19999);
    const struct {
        const char *nummer, *typ;
        qint32 sensor;
        const char *image;
    } cases[] = {
        {"1", "P", 0, "TP"},        {"2", "LA", 0, "LA"},     {"3", "P", s1, "TP_VL"},
        {"4", "P", s2, "TP_VLL"},   {"5", "LA", s1, "LA_VL"}, {"6", "LA", s2, "LA_VLL"},
        {"7", "LAA", s2, "TP_VLL"},
    };
    QStringList want = {QString("SO%1 'L1' SO +").arg(so)};
    // Positions rise together with the numbers 1 to 7, so the expected lines can be collected in
    // the same loop.
    double meter = 0;
    for (const auto &c : cases) {
        const qint32 mp = f.db.addMesspunkt(so, c.nummer, c.typ, meter += 10);
        // A sensor of 0 means that no link is stored for the point.
        if (c.sensor)
            f.db.addZuordnung(c.sensor, mp);
        want << QString("  MP%1 '%2' %3").arg(mp).arg(c.nummer, c.image);
    }
    f.start();
    // Expanding the area loads its objects, so the object's node is looked up after that and not
    // before.
    f.expand(QString("E%1").arg(e));
    f.expand(QString("SO%1").arg(so));
    EXPECT_EQ(dump(f.node(QString("SO%1").arg(so))), want);
}

TEST(TreeBuild, RefillKeepsExpandedObjectsWithAllTheirPoints) {
    TreeFixture f;
    const qint32 e = f.db.addBereich("Nord");
    const qint32 a = f.db.addSchutzobjekt(e, "A");
    const qint32 b = f.db.addSchutzobjekt(e, "B");
    for (const char *n : {"1", "2", "3"}) {
        f.db.addMesspunkt(a, n);
        f.db.addMesspunkt(b, n);
    }
    f.start();
    const QString ek = QString("E%1").arg(e), ak = QString("SO%1").arg(a),
                  bk = QString("SO%1").arg(b);
    f.expand(ek);
    f.expand(ak);
    f.tree().selectNode(f.node(ak)->child(1));
    f.db.addMesspunkt(a, "4");
    // A was expanded and comes back with its points read anew, now four. B was not, and holds a
    // single placeholder although the database has three points for it.
    f.w.fillObjects(e, true);
    EXPECT_TRUE(f.node(ak)->isExpanded());
    EXPECT_EQ(f.node(ak)->childCount(), 4);
    EXPECT_FALSE(f.node(bk)->isExpanded());
    EXPECT_EQ(f.node(bk)->childCount(), 1);
    EXPECT_FALSE(treeZustand().TreeFillAktiv);
    // The refilled object's selected point is gone.
    EXPECT_EQ(f.tree().selectedNode(), nullptr);
}

TEST(TreeBuild, PictureOfTheExpandedTree) {
    TreeFixture f;
    const qint32 e = f.db.addBereich("Nord");
    const qint32 so = f.db.addSchutzobjekt(e, "Leitung 1");
    const qint32 s = f.addSensor(1234, -1, -1);
    f.addSensor(19999, -1, 0);
    f.db.addZuordnung(s, f.db.addMesspunkt(so, "MP 1", "P", 0));
    f.db.addMesspunkt(so, "MP 2", "LA", 100);
    f.db.insert("GSM", {{"Nummer", "0171 1"}, {"Kommentar", "Bereitschaft"}});
    f.start();
    f.expand(QString("E%1").arg(e));
    f.expand(QString("SO%1").arg(so));
    f.expand("S1200_1299");
    f.expand("S19900_19999");
    f.expand("GSM");
    f.click(QString("SO%1").arg(so));
    f.w.show();
    // The picture needs a window that is on screen, so the test ends here if it is not exposed in
    // time.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.w));
    EXPECT_FALSE(testsupport::saveWidgetPng(&f.w, "mainwindow-tree").isEmpty());
}

// --- the start on a wide site -------------------------------------------------

namespace {

// Every node of a branch: key, text, both pictures, expanded, in order.
void vollDump(const QTreeWidgetItem *n, int tiefe, QStringList &out) {
    // The picture for the expanded state follows the slash, so a difference that dumpNode() cannot
    // show counts too. SO/SO means one picture for both states.
    out << QString(tiefe * 2, QLatin1Char(' ')) + NavTree::key(n) + " '" + n->text(0) + "' " +
               NavTree::imageKey(n) + "/" + NavTree::expandedImageKey(n) +
               (n->isExpanded() ? " +" : "");
    for (int i = 0; i < n->childCount(); ++i)
        vollDump(n->child(i), tiefe + 1, out);
}

// What a fill leaves behind: the areas' branch, the area in the selection
// and the type codes loaded.
struct Stand {
    QStringList baum;
    qint32 bereich = 0;
    QStringList typen;
    bool typenGeladen = false;
};

// The selection and the type table are globals that the next fill overwrites, so this copy must be
// taken right after the fill it describes. Row 0 of the table is left out.
Stand stand(TreeFixture &f) {
    Stand s;
    vollDump(f.node("D"), 0, s.baum);
    s.bereich = auswahl().BereichID;
    for (int k = 1; k < kTypZeilen; ++k)
        s.typen << Typen.TypTabelle[k][3];
    s.typenGeladen = Typen.bTypenGeladen;
    return s;
}

// Called before both fills, so that neither can match merely by finding the area and types the
// other left behind.
void vergessen() {
    auswahl().BereichID = 0;
    Lade_Typen(-1);
}

}  // namespace

// The start reads the placeholders of all areas at once; the tree it shows
// is the one the object fill gives area by area: texts that differ only in
// case, umlauts and ß (equal names keep the order of their IDs), empty areas,
// areas with and without their own types, objects without points, points
// equal in every sort field, a point linked twice.
TEST(TreeBuild, StartShowsWhatTheFillAreaByAreaShows) {
    TreeFixture f;
    auto bereich = [&](const char *name) { return f.db.addBereich(QString::fromUtf8(name)); };
    auto objekt = [&](qint32 e, const char *name) {
        return f.db.addSchutzobjekt(e, QString::fromUtf8(name));
    };
    // The sort index is written by a separate update; an empty QVariant is bound as NULL.
    auto punkt = [&](qint32 so, const char *nummer, double meter, QVariant sortIndex) {
        const qint32 id = f.db.addMesspunkt(so, QString::fromUtf8(nummer), "P", meter);
        f.exec("UPDATE Messpunkte SET SortIndex = ? WHERE ID = ?", {sortIndex, id});
        return id;
    };
    auto typ = [&](qint32 e, const char *standard, const char *user) {
        f.db.insert("Typen",
                    {{"E_ID", e}, {"Standard", standard}, {"User", user}, {"SortIndex", 1}});
    };

    const qint32 nord = bereich("Nord");
    bereich("NORD");  // no objects
    const qint32 nord3 = bereich("nord");
    // Equal by name; in binary order and by falling ID another would come first.
    const qint32 mueller = objekt(nord, "müller");
    objekt(nord, "MÜLLER");
    const qint32 mueller3 = objekt(nord, "Müller");
    objekt(nord, "Zaun");
    // The last two of these four points agree in number, position and missing index, so the sort
    // fields cannot decide between them. The point "0" of the other object would appear in the
    // dump if the wrong one of the equal names were shown first.
    punkt(mueller, "1", 5, QVariant());
    punkt(mueller, "1", 0, 2);
    punkt(mueller, "1", 0, QVariant());
    punkt(mueller, "1", 0, QVariant());
    punkt(mueller3, "0", 0, QVariant());
    objekt(nord3, "Straße");  // objects without points
    objekt(nord3, "Strasse");
    typ(nord3, "LA", "KKS");

    const qint32 aeber = bereich("Äbersee");
    const qint32 aber = bereich("abersee");
    const qint32 oel = objekt(aeber, "Öl");
    // Index and position disagree: b has index 1 at 30, a has index 2 at 10. Fills that weigh the
    // two fields differently would show different points.
    const qint32 erster = punkt(oel, "b", 30, 1);
    punkt(oel, "a", 10, 2);
    const qint32 dualix = f.addSensor(20100);
    f.exec("UPDATE Sensoren SET DX = -1 WHERE ID = ?", {dualix});
    // Both links join the same sensor and point, the second with DX_B at -1. A join over them
    // yields the point twice, which must not make the two trees differ.
    f.db.addZuordnung(dualix, erster);
    f.db.insert("MP_DFU", {{"VL_ID", dualix}, {"MP_ID", erster}, {"DX_B", -1}});
    objekt(aber, "Ärger");
    const qint32 aerger = objekt(aber, "ärger");
    // Position and index are equal here, which leaves the number; as text 10 comes before 9, as a
    // number after it.
    punkt(aerger, "10", 0, QVariant());
    punkt(aerger, "9", 0, QVariant());
    typ(aber, "P", "Pot");

    bereich("Strasse");
    const qint32 strasse = bereich("Straße");
    punkt(objekt(strasse, "ß"), "ẞ", 0, QVariant());
    const qint32 zuerich = bereich("Zürich");
    const qint32 zaun = objekt(zuerich, "Zaun");
    f.db.addZuordnung(f.addSensor(19999), punkt(zaun, "1", 0, QVariant()));
    // Zürich is the last area by name, so its codes are the ones left in the type table, and the
    // check for SA relies on that.
    typ(zuerich, "LA", "SA");
    typ(zuerich, "RA", "AA");

    vergessen();
    f.start();
    const Stand start = stand(f);

    // The areas added one by one, each with the object fill of one area.
    vergessen();
    NavTree &t = f.tree();
    // Empties the branch but keeps the root, so the second fill runs in the same window over the
    // same data.
    t.removeChildren(f.node("D"));
    QSqlQuery q(f.db.db());
    ASSERT_TRUE(q.exec("SELECT Name, ID FROM Eigentuemer ORDER BY Name COLLATE DE"));
    while (q.next()) {
        // The loop adds just the area's own node; the TYP node and the placeholders have to come
        // from the object fill. The selection moves along and ends on the last area, as it does
        // after the start.
        const qint32 id = q.value(1).toInt();
        t.add("D", QString("E%1").arg(id), q.value(0).toString(), "closed", "open");
        auswahl().BereichID = id;
        TreeView1_Fill_Schutzobjekte(id, false);
    }
    const Stand einzeln = stand(f);

    EXPECT_EQ(start.baum, einzeln.baum);
    EXPECT_EQ(start.bereich, einzeln.bereich);
    EXPECT_EQ(start.typen, einzeln.typen);
    EXPECT_EQ(start.typenGeladen, einzeln.typenGeladen);
    // What the fixture means to show: the first of equal names by ID, and
    // the last area by name in the selection with its codes.
    EXPECT_TRUE(start.baum.contains(QString("    SO%1 'müller' SO/SO").arg(mueller)))
        << start.baum.join('\n').toStdString();
    EXPECT_EQ(start.bereich, zuerich);
    EXPECT_TRUE(start.typen.contains("SA"));
    EXPECT_FALSE(treeZustand().TreeFillAktiv);
}

// The start runs as many statements for forty areas as for two.
TEST(TreeBuild, StartStatementsDoNotGrowWithTheAreas) {
    // The two runs differ in the number of areas, so a single query issued per area would raise
    // the second count by 38.
    int anzahl[2] = {0, 0};
    const int bereiche[2] = {2, 40};
    for (int i = 0; i < 2; ++i) {
        TreeFixture f;
        f.db.db().transaction();
        for (int b = 0; b < bereiche[i]; ++b) {
            const qint32 e = f.db.addBereich(QString("B%1").arg(b));
            for (int o = 0; o < 2; ++o) {
                const qint32 so = f.db.addSchutzobjekt(e, QString("O%1").arg(o));
                // Serials run without gaps from 1000, as 1000 + 2b + o, so forty areas end at
                // 1079.
                f.db.addZuordnung(f.addSensor(1000 + b * 2 + o), f.db.addMesspunkt(so, "1"));
                f.db.addMesspunkt(so, "2");
            }
        }
        ASSERT_TRUE(f.db.db().commit());
        // Created after the commit, which keeps the inserts out of the count. The build is called
        // directly because start() would also run Grid_Init().
        testsupport::Anweisungszaehler zaehler(f.db.db());
        ASSERT_TRUE(zaehler.bereit());
        f.w.TreeView1_Build();
        anzahl[i] = zaehler.anzahl();
        EXPECT_EQ(f.node("D")->childCount(), bereiche[i]);
        // Counts the hundreds from 10 on with integer division: 1 + 1079 / 100 - 10 = 1 for forty
        // areas and 1 + 1003 / 100 - 10 = 1 for two.
        EXPECT_EQ(f.node("S")->childCount(), 1 + (1000 + bereiche[i] * 2 - 1) / 100 - 10);
    }
    EXPECT_EQ(anzahl[0], anzahl[1]);
}

// Children of a sorted parent stand as if each had been placed after every
// sibling not after it: in text order, equal texts in the order they came,
// whatever order they are added in.
TEST(NavTreeOrder, SortedChildrenWhateverTheOrderOfAdding) {
    // Case is ignored, so Nord, nord and NORD compare equal and the order of adding alone decides
    // between them.
    const QCollator deutsch = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const struct {
        ChildOrder order;
        QStringList texte;
    } faelle[] = {
        {ChildOrder::German,
         {"Nord", "nord", "NORD", "Straße", "Strasse", "Äbersee", "abersee", "Zürich", "zurich",
          "Bach", "bach", "Öl", "Ol", "ol", "1", "10", "9"}},
        {ChildOrder::Numbers,
         {" 0042", " 1234", "19999", "100000", " 0042", "  0-99", " 1200-1299", "10000-10099",
          "a10", "A9", "a9", "Ä9", "9"}},
    };
    // The fixed seed repeats the same shuffles on the next run, so a failing round can be
    // reproduced.
    std::mt19937 zufall(92);
    for (const auto &fall : faelle) {
        // Answers whether a stands strictly before b. Equal texts give false in both directions,
        // as the sort below requires.
        auto vor = [&](const QString &a, const QString &b) {
            return fall.order == ChildOrder::German ? deutsch.compare(a, b) < 0
                                                    : Nummernvergleich(a, b) < 0;
        };
        for (int runde = 0; runde < 20; ++runde) {
            // Keys number the texts in the order they are added.
            QList<QPair<QString, QString>> folge;
            for (const QString &t : fall.texte)
                folge.append({t, QString()});
            std::shuffle(folge.begin(), folge.end(), zufall);
            // Numbered after the shuffle, the keys record the order of adding. Of the two entries
            // " 0042" the one added first gets the lower number and must stand first.
            for (int i = 0; i < folge.size(); ++i)
                folge[i].second = QString("K%1").arg(i);
            NavTree t;
            QTreeWidgetItem *eltern = t.add(nullptr, "P", "P", "closed", "open", fall.order);
            for (const auto &[text, key] : folge)
                t.add(eltern, key, text, "list");
            auto erwartet = folge;
            // A stable sort leaves equal texts in the order they were added; std::sort would not
            // promise that.
            std::stable_sort(erwartet.begin(), erwartet.end(),
                             [&](const auto &a, const auto &b) { return vor(a.first, b.first); });
            QStringList soll, ist;
            for (const auto &[text, key] : erwartet)
                soll << key + " " + text;
            for (int i = 0; i < eltern->childCount(); ++i)
                ist << NavTree::key(eltern->child(i)) + " " + eltern->child(i)->text(0);
            // Keys are part of the compared lines, so two equal texts in the wrong order are found
            // as well.
            ASSERT_EQ(ist, soll) << int(fall.order) << " round " << runde;
        }
    }
}

#include <gtest/gtest.h>

#include <QTest>

#include "TreeFixture.h"
#include "testsupport/Artifacts.h"

using namespace mainwindow;

namespace {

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
    EXPECT_EQ(dump(f.tree()), want);
    EXPECT_EQ(f.tree().selectedNode(), f.node("D"));
    EXPECT_FALSE(treeZustand().TreeFillAktiv);
    // The expanded roots show their open picture.
    EXPECT_EQ(f.node("D")->icon(0).cacheKey(), NavTree::picture("open").cacheKey());
    EXPECT_FALSE(NavTree::picture("open").isNull());
}

TEST(TreeBuild, FirstLevelLimitListOnlyForTheExactProfile) {
    for (const char *profil : {"TANDOR", "tandor", ""}) {
        TreeFixture f(QString::fromLatin1(profil));
        f.start();
        const QStringList want =
            QString(profil) == "TANDOR" ? listen("Grenzwerte 1. Stufe") : listen();
        EXPECT_EQ(dump(f.node("M")).mid(1), want) << profil;
    }
}

// Groups and serials stand in numeric order, six-digit serials whole in the
// group of their own hundred.
TEST(TreeBuild, SensorsInGroupsOfOneHundredWithTheirPictures) {
    TreeFixture f;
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
    EXPECT_EQ(dump(f.node("S")), want);
    f.w.resize(1024, 768);
    f.w.show();
    for (const char *g : {"S99900_99999", "S100000_100099", "S125000_125099"})
        f.node(g)->setExpanded(true);
    // The tree as wide as its names, as at the first start.
    f.w.treeWidthAtFirstStart();
    QCoreApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWidgetPng(&f.w, "tree-six-digit-serials").isEmpty());
}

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
    f.db.insert("GSM", {{"Nummer", "0171 1"}});
    f.db.insert("GSM", {{"Nummer", "0171 3"}, {"Kommentar", "Bereitschaft"}});
    f.start();
    const QStringList want = {
        "GSM 'GSM' bookclosed",
        "  N2 '0171 1, ' list",
        "  N3 '0171 3, Bereitschaft' list",
        "  N1 '0171 2, Zentrale' list",
    };
    EXPECT_EQ(dump(f.node("GSM")), want);
    f.exec("DELETE FROM GSM WHERE ID = 2");
    f.w.fillPhoneBook();
    EXPECT_EQ(f.node("GSM")->childCount(), 2);
}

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
    double meter = 0;
    for (const auto &c : cases) {
        const qint32 mp = f.db.addMesspunkt(so, c.nummer, c.typ, meter += 10);
        if (c.sensor)
            f.db.addZuordnung(c.sensor, mp);
        want << QString("  MP%1 '%2' %3").arg(mp).arg(c.nummer, c.image);
    }
    f.start();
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.w));
    EXPECT_FALSE(testsupport::saveWidgetPng(&f.w, "mainwindow-tree").isEmpty());
}

/*
 * Clicks nodes of the navigation tree and checks what a click leaves behind: the recorded view
 * builder calls, the grid type and tab of the view engine, the current selection and the view
 * flags. The fixture fills the database, starts the window, opens the tree and then empties the
 * call list. Tests that prepare the window with further clicks empty it again before the click
 * under test, so that earlier calls do not count. Selection and flags come from free functions,
 * not from the fixture, so tests set or clear there what their checks depend on.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "TreeFixture.h"
#include "views/engine/GridView.h"
#include "views/engine/ViewBuilders.h"

using namespace mainwindow;

namespace {

// An area "Nord" with object "L1" and points "12" (sensor 42 linked) and
// "13" (no sensor), a phone entry; the tree built.
struct Gebiet : TreeFixture {
    qint32 e, so, mp12, mp13, sensor;
    explicit Gebiet(const QString &profil = QString(), const QString &bereich = "Nord")
        : TreeFixture(profil) {
        // Parents go in first: each insert needs the id an earlier one returned, from the area
        // through the object and its points to the sensor's link.
        e = db.addBereich(bereich);
        so = db.addSchutzobjekt(e, "L1");
        mp12 = db.addMesspunkt(so, "12", "P", 0);
        mp13 = db.addMesspunkt(so, "13", "P", 10);
        sensor = addSensor(42);
        db.addZuordnung(sensor, mp12);
        db.insert("GSM", {{"Nummer", "0171"}, {"Kommentar", "Dienst"}});
        start();
        expand(ek());
        expand(sok());
        // Drops what starting and expanding recorded, so a test can compare the calls of its first
        // click directly.
        builders.clear();
    }
    QString ek() const { return QString("E%1").arg(e); }
    QString sok() const { return QString("SO%1").arg(so); }
    QString mpk(qint32 mp) const { return QString("MP%1").arg(mp); }
    // Built from the sensor's database id, not from its serial number 42.
    QString vlk() const { return QString("VL%1").arg(sensor); }
    views::ViewState &state() { return w.engine().state(); }
    views::ViewTabs &tabs() { return *w.tabs(); }
};

}  // namespace

// Only the area row expects bBereichGewaehlt, although the type and point rows fill in the area's
// name as well.
TEST(TreeClick, EachKindOfNodeBuildsItsView) {
    Gebiet f;
    const struct {
        QString key;
        QStringList calls;
        int gridTyp;
        bool bereich;
        QString bereichName;  // empty: not checked
    } cases[] = {
        {"D", {"Grid_ShowEigentuemer()"}, 0, false, {}},
        {"GSM", {"Grid_ShowGSM()"}, 14, false, {}},
        {f.ek(), {QString("Grid_ShowSchutzobjekte(%1)").arg(f.e)}, 1, true, "Nord"},
        {QString("TYP%1").arg(f.e), {QString("Grid_ShowTypen(%1)").arg(f.e)}, 2, false, "Nord"},
        {f.mpk(f.mp13), {QString("Grid_ShowMPHistorie(%1)").arg(f.mp13)}, 8, false, "Nord"},
        {"S", {"Grid_ShowSensorMesswerte(S0_999999)"}, 10, false, {}},
        {"S0_99", {"Grid_ShowSensorMesswerte(S0_99)"}, 10, false, {}},
    };
    for (const auto &c : cases) {
        const std::string what = c.key.toStdString();
        f.builders.clear();
        // Emptied for each row, or the name left by the row before would satisfy the check below.
        auswahl().BereichName.clear();
        f.click(c.key);
        EXPECT_EQ(f.calls(), c.calls) << what;
        EXPECT_EQ(f.state().GridTyp, c.gridTyp) << what;
        EXPECT_EQ(viewFlags().bBereichGewaehlt, c.bereich) << what;
        EXPECT_FALSE(viewFlags().bObjektGewaehlt) << what;
        EXPECT_FALSE(viewFlags().bKKSTabAktiv) << what;
        EXPECT_FALSE(viewFlags().bSensorPgmErlaubt) << what;
        EXPECT_EQ(f.w.iExplorerViewType, 2) << what;
        if (!c.bereichName.isEmpty())
            EXPECT_EQ(auswahl().BereichName, c.bereichName) << what;
    }
    // These two look at what the last row left behind, so the row "S0_99" has to stay last.
    EXPECT_EQ(auswahl().SensorBereich, "S0_99");
    EXPECT_EQ(f.state().GridModus, 2);
}

TEST(TreeClick, AnalysisListsByTextAmongTheListsOnly) {
    // The area is named like the seventh list on purpose: a click that went by the text alone
    // would take the area for that list.
    Gebiet f("TANDOR", "Dauertakt");
    const struct {
        const char *label, *builder;
    } cases[] = {
        {"Grenzwerte 1. Stufe", "Grid_ShowGrenzwerte1Stufe()"},
        {"Grenzwerte", "Grid_ShowGrenzwertanalyse()"},
        {"Sensorausfälle", "Grid_ShowSensorausfaelle()"},
        {"Netzausfälle", "Grid_ShowNetzausfaelle()"},
        {"DCF-Probleme", "Grid_ShowDCFProbleme()"},
        {"Batterie-Probleme", "Grid_ShowBatterieProbleme()"},
        {"Dauertakt", "Grid_ShowDauertakt()"},
    };
    QTreeWidgetItem *m = f.node("M");
    // Stops the test here on another count, since the loop indexes both the children and the seven
    // cases.
    ASSERT_EQ(m->childCount(), 7);
    for (int i = 0; i < 7; ++i) {
        f.builders.clear();
        QTreeWidgetItem *liste = m->child(i);
        ASSERT_EQ(liste->text(0), QString::fromUtf8(cases[i].label));
        f.w.TreeView1_NodeClick(liste);
        EXPECT_EQ(f.calls(), QStringList{cases[i].builder}) << cases[i].label;
        EXPECT_EQ(viewFlags().sDruckTitel, f.w.lblGrid(0)->text()) << cases[i].label;
        // Without this, two empty texts would pass the comparison above.
        EXPECT_FALSE(viewFlags().sDruckTitel.isEmpty()) << cases[i].label;
    }
    // An area that carries a list's name shows its objects only.
    f.builders.clear();
    f.click(f.ek());
    EXPECT_EQ(f.calls(), QStringList{QString("Grid_ShowSchutzobjekte(%1)").arg(f.e)});
    // The last list clicked had set a caption, so an empty one shows that the area click cleared
    // it.
    EXPECT_TRUE(viewFlags().sDruckTitel.isEmpty());
}

TEST(TreeClick, ObjectOnItsThirdTabShowsTheFirstTab) {
    Gebiet f;
    f.click(f.sok());
    f.tabs().select(3);
    // Cleared after the tab change, because selecting a tab runs a builder of its own.
    f.builders.clear();
    f.click(f.sok());
    EXPECT_EQ(f.tabs().selectedIndex(), 1);
    // The tab click builds the first tab's view, the branch builds it again.
    const QString view = QString("Grid_ShowMaskendaten(%1)").arg(f.so);
    EXPECT_EQ(f.calls(), (QStringList{view, view}));
    EXPECT_EQ(f.state().GridTyp, 3);
    EXPECT_TRUE(viewFlags().bKKSTabAktiv);
    EXPECT_TRUE(viewFlags().bObjektGewaehlt);
    EXPECT_FALSE(viewFlags().bDruckTabelle);
    EXPECT_EQ(auswahl().SObjektID, f.so);
    EXPECT_EQ(auswahl().BereichID, f.e);
    EXPECT_EQ(auswahl().SObjektName, "L1");
    EXPECT_EQ(auswahl().BereichName, "Nord");
}

// Looks at the last call only, since the change back to the first tab may record a build before
// it.
TEST(TreeClick, SensorRootOnTheFifthTabShowsAllRawValuesOnTheFirstTab) {
    Gebiet f;
    f.click(f.sok());
    f.tabs().select(5);
    f.builders.clear();
    f.click("S");
    // last() needs a non-empty list, so the test ends here if nothing was recorded.
    ASSERT_FALSE(f.calls().isEmpty());
    EXPECT_EQ(f.calls().last(), "Grid_ShowSensorMesswerte(S0_999999)");
    EXPECT_EQ(f.tabs().selectedIndex(), 1);
    EXPECT_EQ(f.tabs().selectedCaption(), "MESS");
    EXPECT_EQ(f.state().GridTyp, 10);
    EXPECT_EQ(auswahl().SensorBereich, "S0_999999");
}

// One click on a point fills the selection upwards with its object and area, and sideways with the
// linked sensor, whose serial 42 comes through the link row.
TEST(TreeClick, PointSetsTheSelectionAndThePrintCaption) {
    Gebiet f;
    f.click(f.mpk(f.mp12));
    EXPECT_EQ(auswahl().MPID, f.mp12);
    EXPECT_EQ(auswahl().SObjektID, f.so);
    EXPECT_EQ(auswahl().MPNummer, "12");
    EXPECT_EQ(auswahl().SObjektName, "L1");
    EXPECT_EQ(auswahl().BereichName, "Nord");
    EXPECT_EQ(auswahl().SensorID, f.sensor);
    EXPECT_EQ(auswahl().Serial, 42);
    EXPECT_EQ(viewFlags().sDruckTitel, "Bereich : Nord        Objekt : L1        Messpunkt : 12");
    EXPECT_EQ(f.state().GridTyp, 8);
}

// The list comparison also fixes the order: raw values first, then status, whose grid type 11 is
// the one that remains. The selection is filled from the sensor up to its linked point and object.
TEST(TreeClick, SensorOnTheSecondObjectTabShowsRawValuesThenStatus) {
    Gebiet f;
    f.click(f.sok());
    f.tabs().select(2);
    f.builders.clear();
    f.click(f.vlk());
    EXPECT_EQ(f.calls(), (QStringList{QString("Grid_ShowSensorMesswerteID(%1)").arg(f.sensor),
                                      QString("Grid_ShowSensorStatusID(%1)").arg(f.sensor)}));
    EXPECT_EQ(f.state().GridTyp, 11);
    EXPECT_EQ(auswahl().SensorID, f.sensor);
    EXPECT_EQ(auswahl().MPID, f.mp12);
    EXPECT_EQ(auswahl().SObjektID, f.so);
    EXPECT_TRUE(viewFlags().bSensorPgmErlaubt);
}

// Serials are padded to four digits and longer ones are not cut: 42 gives "0042", 12345 stays
// "12345".
TEST(TreeClick, SensorPrintCaptionKeepsEveryDigit) {
    TreeFixture f;
    const struct {
        qint32 serial;
        const char *caption;
    } cases[] = {{42, "Sensor :  0042"},
                 {1234, "Sensor :  1234"},
                 {12345, "Sensor :  12345"},
                 {123456, "Sensor :  123456"}};
    for (const auto &c : cases)
        f.addSensor(c.serial);
    f.start();
    for (int i = 0; i < 4; ++i) {
        // Counts on the sensors getting the ids 1 to 4 in the order they were added, so i = 0 is
        // "VL1" with serial 42.
        f.click(QString("VL%1").arg(i + 1));
        EXPECT_EQ(viewFlags().sDruckTitel, cases[i].caption);
        EXPECT_EQ(auswahl().Serial, cases[i].serial);
    }
}

// A phone number builds nothing; the analysis lists' root shows its own
// view, so nothing of the view before stays.
TEST(TreeClick, PhoneNumberBuildsNothingAndTheListRootItsOwnView) {
    Gebiet f;
    for (const char *key : {"N1", "M"}) {
        const bool wurzel = QString(key) == "M";
        f.click(f.mpk(f.mp12));
        // Set by hand after the point click, which decides the programming flag itself; the next
        // click then has something to clear or to leave alone.
        viewFlags().bSensorPgmErlaubt = true;
        viewFlags().bDruckTabelle = viewFlags().bDruckGrafik = true;
        f.builders.clear();
        f.chart.calls.clear();
        f.click(key);
        EXPECT_TRUE(f.calls().isEmpty()) << key;
        // The phone number keeps the point's type 8 from the click before, and the programming
        // flag with it; the root replaces both.
        EXPECT_EQ(f.state().GridTyp, wurzel ? views::kAnsichtFehlerlisten : 8) << key;
        EXPECT_EQ(viewFlags().bSensorPgmErlaubt, !wurzel) << key;
        EXPECT_FALSE(viewFlags().bDruckTabelle) << key;
        EXPECT_FALSE(viewFlags().bDruckGrafik) << key;
        EXPECT_TRUE(f.chart.called("Chart_Hide()")) << key;
    }
}

TEST(TreeClick, LksPointOnTheLksTabShowsItsWatchdogs) {
    Gebiet f("ZEB", "LKS Nord");
    f.click(f.mpk(f.mp12));
    // The lock keeps the tab change from building a view, so the watchdog view can only come from
    // the point click that follows.
    f.state().GridTabSperre = true;
    f.tabs().select(2);
    f.state().GridTabSperre = false;
    ASSERT_EQ(f.tabs().selectedCaption(), "LKS");
    f.builders.clear();
    f.click(f.mpk(f.mp12));
    EXPECT_EQ(f.calls(), QStringList{QString("Grid_ShowWatchdogs(%1)").arg(f.mp12)});
    EXPECT_EQ(f.state().GridTyp, 9);
    EXPECT_EQ(f.w.iExplorerViewType, 2);
    EXPECT_TRUE(f.w.gridShown());
}

TEST(TreeClick, ProgrammingOnlyForALinkedPointWithTheModemOn) {
    Gebiet f;
    const struct {
        bool linked, modem, allowed;
    } cases[] = {
        {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto &c : cases) {
        // Set before the click, because the click works out the permission from it.
        viewFlags().bModemAktiv = c.modem;
        f.click(f.mpk(c.linked ? f.mp12 : f.mp13));
        EXPECT_EQ(viewFlags().bSensorPgmErlaubt, c.allowed) << c.linked << c.modem;
    }
    // Switched off again, as the flag does not belong to the fixture.
    viewFlags().bModemAktiv = false;
}

TEST(TreeClick, ChartModeRedrawsForPointsAndSensors) {
    Gebiet f;
    const struct {
        QString key;
        QStringList chart;
        bool stays;
    } cases[] = {
        {f.mpk(f.mp12), {"Graphic_LoadMP_MW()", "Graphic_Init()"}, true},
        {f.vlk(), {"Graphic_LoadSensorMW()", "Graphic_Init()"}, true},
        {f.ek(), {"Chart_Hide()"}, false},
    };
    for (const auto &c : cases) {
        // Chart mode is set up anew for each row, since a click that leaves it, like the area's,
        // shows the table again.
        f.w.Grid1()->hide();
        f.w.picGraphic()->show();
        f.w.iExplorerViewType = 1;
        f.builders.clear();
        f.chart.calls.clear();
        f.click(c.key);
        // Copied into a QStringList so that the whole sequence can be compared with the expected
        // one.
        QStringList chart;
        for (const QString &s : f.chart.calls)
            chart << s;
        EXPECT_EQ(chart, c.chart) << c.key.toStdString();
        EXPECT_EQ(viewFlags().bGrafikMoeglich, c.stays) << c.key.toStdString();
        EXPECT_EQ(f.w.iExplorerViewType, c.stays ? 1 : 2) << c.key.toStdString();
        EXPECT_EQ(f.w.gridShown(), !c.stays) << c.key.toStdString();
        // While the chart stays, no table builder runs; leaving it must record at least one call.
        EXPECT_EQ(f.calls().isEmpty(), c.stays) << c.key.toStdString();
    }
}

// Sends a real mouse event instead of calling the handler, so the signal connection is covered
// too.
TEST(TreeClick, AUserClickOnANodeReachesTheDispatch) {
    Gebiet f;
    f.w.show();
    // The item's rectangle is only useful once the window is laid out. It is in viewport
    // coordinates, hence the click on the viewport.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.w));
    QTreeWidgetItem *gsm = f.node("GSM");
    const QPoint p = f.tree().visualItemRect(gsm).center();
    QTest::mouseClick(f.tree().viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(f.calls(), QStringList{"Grid_ShowGSM()"});
}

TEST(TreeClick, TabClickIsIgnoredWhileTheTabsAreLocked) {
    Gebiet f;
    f.click(f.sok());
    f.builders.clear();
    f.state().GridTabSperre = true;
    f.tabs().select(2);
    EXPECT_TRUE(f.calls().isEmpty());
    // Back on the first tab, still locked, so that selecting the second
    // one again is a change (the tab shown raises no click).
    f.tabs().select(1);
    EXPECT_TRUE(f.calls().isEmpty());
    f.state().GridTabSperre = false;
    f.tabs().select(2);
    // The same tab change that recorded nothing under the lock now builds its view, so it was the
    // lock that held it back.
    EXPECT_EQ(f.calls(), QStringList{QString("Grid_ShowMesswerte(%1)").arg(f.so)});
}

// The window's layout: minimum size, splitter bounds and its drag, the chart
// and table layouts, the report preview over the window and the handheld
// dialog shown again.
#include <gtest/gtest.h>

#include <QSplitterHandle>
#include <QTest>

#include "TreeFixture.h"
#include "handheld/HandheldState.h"
#include "mainwindow/Layout.h"
#include "testsupport/Artifacts.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/GridView.h"

using namespace mainwindow;
using platform::pixelsToTwips;
using platform::twipsToPixels;

namespace {

// An area with one object of two points, the tree built, the window shown.
struct Fenster : TreeFixture {
    // Members of a derived struct are destroyed before those of its base, where the window w
    // lives, so the destructor takes both fakes out of the window first.
    testsupport::FakePrintWindow print;
    testsupport::FakeHandheld handheld;
    qint32 e = 0, so = 0;

    Fenster() {
        w.setPrintPreview(&print);
        w.setHandheld(&handheld);
        e = db.addBereich("Nord");
        so = db.addSchutzobjekt(e, "L1");
        db.addMesspunkt(so, "12", "P", 0);
        db.addMesspunkt(so, "13", "P", 10);
        start();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Whatever start and show recorded is dropped, so a test sees only the calls it causes
        // itself.
        builders.clear();
    }
    ~Fenster() {
        // This flag lives outside the fixture; left set, it would reach the next test.
        handheldState().bIsKartexDlg = false;
        w.setPrintPreview(nullptr);
        w.setHandheld(nullptr);
    }

    // Resizes the window and waits until it has that size.
    bool groesse(int wPx, int hPx) {
        w.resize(wPx, hPx);
        // The window system may apply a new size later, so the event loop runs until the size is
        // there. The result is false after 5 s without it, which is why the tests assert on it.
        return testsupport::waitUntil([&] { return w.size() == QSize(wPx, hPx); }, 5000);
    }
    // QSplitter keeps handle 0 hidden; handle 1 is the bar between the first two parts.
    QSplitterHandle *griff() { return w.splitter()->handle(1); }
    int treeWidth() { return w.TreeView1()->width(); }
};

}  // namespace

TEST(Layout, SplitterBounds) {
    const struct {
        // The values are twips. The range runs from 2000 to breite - 2000: at 13500 the upper
        // bound is 11500, at 4000 both bounds meet at 2000, and at 3000 the upper one, 1000, lies
        // below the lower one.
        qint32 pos, breite, erwartet;
    } faelle[] = {
        {0, 13500, 2000},
        {1999, 13500, 2000},
        {5000, 13500, 5000},
        {11500, 13500, 11500},
        {20000, 13500, 11500},
        // A window 4000 wide leaves one place only.
        {0, 4000, 2000},
        {2000, 4000, 2000},
        {3999, 4000, 2000},
        {99999, 4000, 2000},
        // Narrower still: the upper bound wins.
        {2500, 3000, 1000},
    };
    for (const auto &f : faelle) {
        qint32 p = f.pos;
        clampSplitterTwips(p, f.breite);
        EXPECT_EQ(p, f.erwartet) << f.pos << " in " << f.breite;
    }
    EXPECT_EQ(tabStripWidthPx(5), 240);
    // In twips: left 1500 + 60, top 3000 + 350, width 12000 - 125, height 9000 - 720.
    EXPECT_EQ(previewPlace(QRect(1500, 3000, 12000, 9000)), QRect(1560, 3350, 11875, 8280));
}

TEST(Layout, WindowSnapsBackToItsMinimumAndTheSplitterStaysInBounds) {
    Fenster f;
    const int min = twipsToPixels(kMinWindowTwips);
    f.w.resize(60, 40);
    // At 15 twips to the pixel the minimum of 3000 twips is 200 px. The window gets there through
    // the event loop, so the size is not compared right after the resize.
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.w.width() == min; }, 5000));
    EXPECT_EQ(pixelsToTwips(f.w.width()), 3000);
    EXPECT_EQ(pixelsToTwips(f.w.height()), 3000);

    ASSERT_TRUE(f.groesse(900, 600));
    for (qint32 pos : {0, 1000, 4500, 12000, 30000}) {
        qint32 p = pos;
        // SizeControls writes the clamped position back into its argument, so it gets a copy: 0
        // becomes 2000 and 12000 becomes 11500.
        f.w.SizeControls(p);
        EXPECT_EQ(p, qBound<qint32>(2000, pos, 13500 - 2000)) << pos;
        EXPECT_EQ(f.w.lSplitterPos(), p);
        EXPECT_EQ(f.w.splitter()->sizes().at(0), twipsToPixels(p)) << pos;
    }

    // 267 px are 4005 twips: every position ends on the same few twips.
    ASSERT_TRUE(f.groesse(267, 600));
    for (qint32 pos : {0, 2000, 3000, 9000}) {
        qint32 p = pos;
        f.w.SizeControls(p);
        EXPECT_GE(p, 2000);
        EXPECT_LE(p, 2005);
    }
}

TEST(Layout, SplitterDragStopsAtTheBoundsAndShowsTheSelectedNodeAgain) {
    Fenster f;
    ASSERT_TRUE(f.groesse(900, 600));
    qint32 start = 4500;
    f.w.SizeControls(start);
    QTest::qWait(0);

    // No node selected: the release shows nothing.
    f.tree().selectNode(nullptr);
    ASSERT_EQ(f.tree().selectedNode(), nullptr);
    QSplitterHandle *g = f.griff();
    const QPoint mitte(g->width() / 2, g->height() / 2);
    QTest::mousePress(g, Qt::LeftButton, {}, mitte);
    // The bar starts at 300 px (4500 twips), so 800 px to the left would put it outside the
    // window.
    QTest::mouseMove(g, mitte + QPoint(-800, 0));
    EXPECT_EQ(f.w.splitter()->sizes().at(0), twipsToPixels(2000));
    QTest::mouseRelease(g, Qt::LeftButton, {}, mitte + QPoint(-800, 0));
    EXPECT_TRUE(f.calls().isEmpty()) << f.calls().join(",").toStdString();
    // 2000 twips are no whole number of pixels (133 px are 1995), so the stored position must be
    // the bound itself and not one computed back from the bar's pixels.
    EXPECT_EQ(f.w.lSplitterPos(), 2000);

    // The area node selected: dragged far right, the bar stops at W - 2000;
    // the release shows the area list again.
    f.tree().setCurrentItem(f.node("D"));
    // Drops what selecting the node may have recorded, so that only the drag counts below.
    f.builders.clear();
    const QPoint von(f.griff()->width() / 2, f.griff()->height() / 2);
    QTest::mousePress(f.griff(), Qt::LeftButton, {}, von);
    QTest::mouseMove(f.griff(), von + QPoint(2000, 0));
    EXPECT_EQ(f.w.splitter()->sizes().at(0), twipsToPixels(13500 - 2000));
    EXPECT_TRUE(f.calls().isEmpty()) << "nothing is shown before the release";
    QTest::mouseRelease(f.griff(), Qt::LeftButton, {}, von + QPoint(2000, 0));
    EXPECT_EQ(f.calls(), QStringList({"Grid_ShowEigentuemer()"}));
    EXPECT_EQ(f.w.lSplitterPos(), 11500);
}

TEST(Layout, ChartAndTableLayouts) {
    Fenster f;
    f.click(QString("SO%1").arg(f.so));
    ASSERT_TRUE(f.groesse(900, 600));
    EXPECT_FALSE(f.w.Grid1()->isHidden());
    EXPECT_TRUE(f.w.picGraphic()->isHidden());
    EXPECT_GE(f.w.tabs()->width(), tabStripWidthPx(f.w.tabs()->count()));
    EXPECT_EQ(f.chart.count("Graphic_SizeControls"), 0);

    // Chart: the chart lays itself out, the table stays hidden.
    f.w.iExplorerViewType = 1;
    // The size must differ from the last one: Qt sends no resize event for an unchanged size, and
    // the layout would not run.
    ASSERT_TRUE(f.groesse(950, 620));
    EXPECT_GE(f.chart.count("Graphic_SizeControls"), 1);
    EXPECT_TRUE(f.w.Grid1()->isHidden());
    f.w.iExplorerViewType = 2;
    ASSERT_TRUE(f.groesse(900, 600));
    EXPECT_FALSE(f.w.Grid1()->isHidden());
}

TEST(Layout, ReportPreviewFollowsTheWindowAndTheHandheldDialogComesBack) {
    Fenster f;
    ASSERT_TRUE(f.groesse(900, 600));
    f.print.calls.clear();
    f.w.move(30, 20);
    QTest::qWait(0);
    EXPECT_EQ(f.print.count("placePreview"), 0) << "no preview shown: nothing follows";

    f.print.previewVisible = true;
    f.w.move(120, 90);
    // The frame is read anew at each call, as the window may still be moving. A frame at x = 120
    // px gives 1800 + 60 = 1860 twips.
    const auto erwartet = [&] {
        const QRect g = f.w.frameGeometry();
        return QString("placePreview(%1,%2,%3,%4)")
            .arg(pixelsToTwips(g.x()) + 60)
            .arg(pixelsToTwips(g.y()) + 350)
            .arg(pixelsToTwips(g.width()) - 125)
            .arg(pixelsToTwips(g.height()) - 720);
    };
    // The last call is compared and not the number of calls, so places reported on the way to the
    // final one do no harm.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !f.print.calls.empty() && f.print.calls.back() == erwartet(); }, 5000))
        << (f.print.calls.empty() ? std::string("no call") : f.print.calls.back().toStdString());
    ASSERT_TRUE(f.groesse(800, 500));
    EXPECT_EQ(f.print.calls.back(), erwartet());

    EXPECT_EQ(f.handheld.count("setDialogVisible"), 0);
    // The earlier resizes with the flag unset made no such call; the next one, with it set, has to
    // bring the dialog back.
    handheldState().bIsKartexDlg = true;
    ASSERT_TRUE(f.groesse(820, 520));
    EXPECT_TRUE(f.handheld.called("setDialogVisible(1)"));
}

TEST(Layout, PictureOfTreeTableAndTabs) {
    Fenster f;
    f.builders.clear();
    ASSERT_TRUE(f.groesse(900, 560));
    f.click(QString("SO%1").arg(f.so));
    QTest::qWait(0);
    // Only the saving is checked; how the picture looks is left to whoever opens it.
    EXPECT_FALSE(testsupport::saveWidgetPng(&f.w, "mainwindow-layout").isEmpty());
}

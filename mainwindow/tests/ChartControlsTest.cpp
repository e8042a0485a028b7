// The chart's controls on the main window call the chart's routines: zoom
// buttons, scroll bars (not while the chart writes them itself), series
// boxes, and the filter boxes beside the table.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "TreeFixture.h"
#include "chart/ChartState.h"
#include "chart/ChartWidget.h"
#include "testsupport/QtPrinters.h"
#include "views/engine/GridView.h"

using namespace mainwindow;

namespace {

struct ChartFenster : TreeFixture {
    ChartFenster() {
        start();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    ~ChartFenster() {
        chartState().bScrollSperre = false;
        chartState().bGrafikSensor = false;
    }
    const ChartHost &h() { return w.chartHost(); }
    // The chart shown, as the chart shows it.
    void chartZeigen() {
        w.iExplorerViewType = 1;
        w.Grid1()->hide();
        h().picGraphic->show();
        chart.calls.clear();
    }
};

}  // namespace

TEST(ChartControls, EachControlCallsItsRoutineWhileTheChartIsShown) {
    ChartFenster f;
    const ChartHost &h = f.h();
    // The ranges the chart gives the bars when it starts.
    h.HScroll1->setRange(0, 20000);
    h.VScroll1->setRange(0, 10000);

    // Table shown: the chart's controls call nothing.
    for (QAbstractButton *b : {h.btnZoomXPlus, h.btnZoomXMinus, h.btnZoomYPlus, h.btnZoomYMinus})
        b->click();
    h.HScroll1->setValue(400);
    h.chkChart[0]->show();
    QTest::mouseClick(h.chkChart[0], Qt::LeftButton);
    EXPECT_TRUE(f.chart.calls.empty());

    f.chartZeigen();
    const struct {
        QAbstractButton *b;
        const char *call;
    } knoepfe[] = {{h.btnZoomXPlus, "Graphic_ZoomXIn()"},
                   {h.btnZoomXMinus, "Graphic_ZoomXOut()"},
                   {h.btnZoomYPlus, "Graphic_ZoomYIn()"},
                   {h.btnZoomYMinus, "Graphic_ZoomYOut()"}};
    for (const auto &k : knoepfe) {
        f.chart.calls.clear();
        k.b->show();
        QTest::mouseClick(k.b, Qt::LeftButton);
        EXPECT_EQ(f.chart.calls, std::vector<QString>{k.call});
    }

    // Scroll bars: one call per step, also for the thumb's drag (tracking).
    f.chart.calls.clear();
    h.HScroll1->setValue(2000);
    h.VScroll1->setValue(600);
    EXPECT_EQ(f.chart.calls, (std::vector<QString>{"Graphic_HScroll()", "Graphic_VScroll()"}));
    f.chart.calls.clear();
    h.HScroll1->setSliderDown(true);
    h.HScroll1->setSliderPosition(2600);
    h.HScroll1->setSliderPosition(3000);
    h.HScroll1->setSliderDown(false);
    EXPECT_EQ(f.chart.count("Graphic_HScroll"), 2);

    // The chart's own writes call nothing.
    f.chart.calls.clear();
    chartState().bScrollSperre = true;
    h.HScroll1->setValue(8000);
    h.VScroll1->setValue(1000);
    chartState().bScrollSperre = false;
    EXPECT_TRUE(f.chart.calls.empty());

    // A box the chart ticks itself draws nothing; a user's click redraws and
    // leaves the focus on the chart.
    h.chkChart[5]->setChecked(true);
    EXPECT_TRUE(f.chart.calls.empty());
    h.chkChart[3]->show();
    QTest::mouseClick(h.chkChart[3], Qt::LeftButton);
    EXPECT_EQ(f.chart.calls, std::vector<QString>{"Graphic_Draw()"});
    EXPECT_TRUE(h.picGraphic->hasFocus());
}

TEST(ChartControls, FilterBoxesReloadTheChart) {
    ChartFenster f;
    f.chartZeigen();
    QCheckBox *chkGrid3 = f.h().chkGrid3;
    QCheckBox *chkGrid = f.h().chkGrid;
    chkGrid3->show();
    chkGrid->show();

    QTest::mouseClick(chkGrid3, Qt::LeftButton);
    EXPECT_EQ(f.chart.calls, (std::vector<QString>{"Graphic_LoadMP_MW()", "Graphic_Draw()"}));
    f.chart.calls.clear();
    chartState().bGrafikSensor = true;
    QTest::mouseClick(chkGrid, Qt::LeftButton);
    EXPECT_EQ(f.chart.calls, (std::vector<QString>{"Graphic_LoadSensorMW()", "Graphic_Draw()"}));

    // chkGrid2 over a point's chart: remote values flag, reload and a
    // restart that keeps the window and the series boxes.
    chartState().bGrafikSensor = false;
    chartState().bGrafikInit = true;
    f.chart.calls.clear();
    QCheckBox *chkGrid2 = f.h().chkGrid2;
    chkGrid2->show();
    QTest::mouseClick(chkGrid2, Qt::LeftButton);
    EXPECT_TRUE(viewFlags().bNurFernwerte);
    EXPECT_TRUE(chartState().bGrafikInit);
    EXPECT_EQ(f.chart.calls, (std::vector<QString>{"Graphic_LoadMP_MW()", "Graphic_Init()"}));
    viewFlags().bNurFernwerte = false;

    // With the table shown the chart is left alone.
    f.w.iExplorerViewType = 2;
    f.w.Grid1()->show();
    f.chart.calls.clear();
    QTest::mouseClick(chkGrid, Qt::LeftButton);
    EXPECT_TRUE(f.chart.calls.empty());
}

// The chart on a bare host window: scroll bars and zoom buttons set from the
// view state without firing back, one redraw per scroll step, the buttons'
// states.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "chart/ChartWidget.h"
#include "chart/ChartZoom.h"
#include "chart/tests/ChartTestUtil.h"
#include "testsupport/Artifacts.h"

using charttest::utc;

namespace {

// Works the chart's scroll bars and zoom buttons on a shown window and checks the view state, the
// bars and the number of redraws that follow. The chart is the counting one from ChartUmgebung,
// whose Graphic_Draw paints nothing, so counters and state are checked here instead of chart
// pixels. A test first calls starte, which fills the view state and then sets the bars from it;
// after that it moves a bar or clicks a button and compares the draws with the valueChanged
// signals or the clicks.
constexpr qint64 kTag = 86400;

class ChartFenster : public ::testing::Test {
protected:
    // Must stay ahead of the references below: fenster binds to the window that u creates.
    charttest::ChartUmgebung u;
    testsupport::BareChartHost &fenster = *u.fenster;
    ChartAnsicht &a = chartAnsicht();

    void SetUp() override {
        fenster.iExplorerViewType = 1;
        fenster.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    }

    // A started chart: data from `von` to tomorrow, a window of `spanne`.
    void starte(const QDateTime &von, qint64 spanne) {
        a.dDatenVon = von;
        a.dDatenBis = utc(2026, 12, 15);
        a.dFensterBis = a.dDatenBis;
        a.lZeitSpanne = spanne;
        Graphic_StepXAxis(a);
        Graphic_StepYAxis(a);
        chartState().bGrafikInit = true;
        u.chart->Graphic_SetHScrollBar();
        u.chart->Graphic_SetVScrollBar();
        u.chart->zeichnungen = 0;
    }

    // Asks the style for the thumb's rectangle, since that depends on range, page step and value
    // as well as on the style itself. The horizontal flag has to be set by hand.
    QRect griff(QScrollBar *bar) {
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.subControls = QStyle::SC_All;
        opt.orientation = bar->orientation();
        if (bar->orientation() == Qt::Horizontal)
            opt.state |= QStyle::State_Horizontal;
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.singleStep = bar->singleStep();
        opt.pageStep = bar->pageStep();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider,
                                            bar);
    }

    // Drags the thumb of `bar` by `schritte` moves of `px` pixels.
    void ziehe(QScrollBar *bar, int schritte, int px) {
        QPoint p = griff(bar).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, p);
        for (int i = 0; i < schritte; ++i) {
            p += bar->orientation() == Qt::Horizontal ? QPoint(px, 0) : QPoint(0, px);
            // Built by hand so that the move carries the left button as held, which makes it a
            // drag for the bar. sendEvent delivers it at once, so one step is finished before the
            // next.
            QMouseEvent zug(QEvent::MouseMove, p, bar->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                            Qt::NoModifier);
            QApplication::sendEvent(bar, &zug);
        }
        QTest::mouseRelease(bar, Qt::LeftButton, {}, p);
    }
};

// Both bars start at 9000, away from the 0 and 4750 expected later, so the chart has to move them.
// The data cover 44 days and the window 60, which leaves nothing to scroll across.
TEST_F(ChartFenster, SettingTheBarsNeverFiresTheirHandlers) {
    fenster.host.picGraphic->hide();
    fenster.host.HScroll1->setRange(0, 10000);
    fenster.host.HScroll1->setValue(9000);
    fenster.host.VScroll1->setRange(0, 10000);
    fenster.host.VScroll1->setValue(9000);
    fenster.host.picGraphic->show();
    starte(utc(2026, 11, 1), 60 * kTag);  // the window holds all data
    EXPECT_EQ(u.chart->zeichnungen, 0);
    EXPECT_EQ(fenster.scrollUnterSperre, 0);
    EXPECT_EQ(fenster.host.HScroll1->maximum(), 1);
    EXPECT_EQ(fenster.host.HScroll1->value(), 0);
    EXPECT_EQ(fenster.host.HScroll1->pageStep(), 10000);
    EXPECT_FALSE(fenster.host.btnZoomXMinus->isEnabled());
    // The span of 10000000 is a twentieth of the widest, 200000000, and 9500 is 10000 less a
    // twentieth. The window lies evenly about zero, hence the middle value 4750.
    EXPECT_EQ(fenster.host.VScroll1->maximum(), 9500);
    EXPECT_EQ(fenster.host.VScroll1->value(), 4750);
    EXPECT_FALSE(chartState().bScrollSperre);
    // The window stayed as the chart set it.
    EXPECT_EQ(a.dFensterBis, utc(2026, 12, 15));
    EXPECT_EQ(a.lWertVon, -5000000);
}

TEST_F(ChartFenster, ADragRedrawsOncePerStep) {
    starte(utc(2020, 1, 1), 30 * kTag);
    // The 30-day window is about 1.2 % of the 2540 days of data, so the bar keeps nearly its full
    // range.
    ASSERT_GT(fenster.host.HScroll1->maximum(), 9000);
    fenster.host.HScroll1->setValue(0);
    u.chart->zeichnungen = 0;
    QSignalSpy schritte(fenster.host.HScroll1, &QScrollBar::valueChanged);
    ziehe(fenster.host.HScroll1, 20, 6);
    ziehe(fenster.host.HScroll1, 20, -5);
    // A mouse move need not change the bar's value, so draws are compared with the signals, not
    // with the 40 moves.
    EXPECT_GT(schritte.count(), 10);
    EXPECT_EQ(u.chart->zeichnungen, schritte.count());
    EXPECT_EQ(u.chart->unterSperre, 0);
    EXPECT_EQ(fenster.scrollUnterSperre, 0);
    EXPECT_LE(a.dFensterBis, a.dDatenBis);
    EXPECT_GE(a.dFensterVon, a.dDatenVon);
    testsupport::saveWidgetPng(&fenster, QStringLiteral("chart-host-after-drag"));

    u.chart->zeichnungen = 0;
    QSignalSpy wertSchritte(fenster.host.VScroll1, &QScrollBar::valueChanged);
    ziehe(fenster.host.VScroll1, 10, 4);
    EXPECT_GT(wertSchritte.count(), 3);
    EXPECT_EQ(u.chart->zeichnungen, wertSchritte.count());
}

TEST_F(ChartFenster, DataAllAheadOfTheClockScrollsWithoutHarm) {
    // Every reading two days ahead: the data span ends before it starts.
    starte(utc(2026, 12, 16), 0);
    EXPECT_EQ(fenster.host.HScroll1->maximum(), 1);
    EXPECT_EQ(fenster.host.HScroll1->pageStep(), 10000);
    EXPECT_EQ(fenster.host.HScroll1->value(), 0);
    EXPECT_FALSE(fenster.host.btnZoomXMinus->isEnabled());
    EXPECT_FALSE(fenster.host.btnZoomXPlus->isEnabled());

    u.chart->zeichnungen = 0;
    QSignalSpy schritte(fenster.host.HScroll1, &QScrollBar::valueChanged);
    // A range of 0 to 1 has room for one step up from 0. The spy also covers the drag below, so
    // the 3 signals are expected of both together.
    for (int i = 0; i < 3; ++i) {
        fenster.host.HScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_LE(a.dFensterVon, a.dFensterBis);
    }
    ziehe(fenster.host.HScroll1, 5, 10);
    EXPECT_GE(schritte.count(), 3);
    EXPECT_EQ(u.chart->zeichnungen, schritte.count());
    EXPECT_LE(a.dFensterVon, a.dFensterBis);
    EXPECT_EQ(u.chart->unterSperre, 0);
    EXPECT_EQ(fenster.scrollUnterSperre, 0);
}

TEST_F(ChartFenster, AScrollCallAtTheLastPositionDoesNothing) {
    starte(utc(2020, 1, 1), 30 * kTag);
    // Called directly while the bars stand still: the handlers must notice that this position is
    // already shown. Likewise the direct call after the jump by 500 adds no second draw.
    u.chart->Graphic_HScroll();
    u.chart->Graphic_VScroll();
    EXPECT_EQ(u.chart->zeichnungen, 0);
    fenster.host.HScroll1->setValue(fenster.host.HScroll1->value() - 500);
    EXPECT_EQ(u.chart->zeichnungen, 1);
    u.chart->Graphic_HScroll();
    EXPECT_EQ(u.chart->zeichnungen, 1);
    EXPECT_EQ(fenster.focusWidget(), static_cast<QWidget *>(fenster.host.picGraphic));
}

TEST_F(ChartFenster, ZoomButtonsFollowTheLadders) {
    starte(utc(2020, 1, 1), 30 * kTag);
    int klicks = 0;
    while (fenster.host.btnZoomXPlus->isEnabled() && klicks < 20) {
        QTest::mouseClick(fenster.host.btnZoomXPlus, Qt::LeftButton);
        ++klicks;
    }
    EXPECT_EQ(klicks, 7);  // 14 d, 7 d, 2 d, 1 d, 12 h, 6 h, 2 h
    EXPECT_EQ(a.lZeitSpanne, 7200);
    EXPECT_EQ(u.chart->zeichnungen, klicks);
    EXPECT_TRUE(fenster.host.btnZoomXMinus->isEnabled());
    QTest::mouseClick(fenster.host.btnZoomXMinus, Qt::LeftButton);
    EXPECT_TRUE(fenster.host.btnZoomXPlus->isEnabled());
    EXPECT_EQ(a.lZeitSpanne, 21600);

    klicks = 0;
    while (fenster.host.btnZoomYMinus->isEnabled() && klicks < 20) {
        QTest::mouseClick(fenster.host.btnZoomYMinus, Qt::LeftButton);
        ++klicks;
    }
    // At the widest span the value bar has nothing left to scroll; one step in halves the span and
    // enables zooming out again.
    EXPECT_EQ(a.lWertSpanne, 200000000);
    EXPECT_EQ(fenster.host.VScroll1->maximum(), 1);
    QTest::mouseClick(fenster.host.btnZoomYPlus, Qt::LeftButton);
    EXPECT_TRUE(fenster.host.btnZoomYMinus->isEnabled());
    EXPECT_EQ(a.lWertSpanne, 100000000);
    EXPECT_EQ(u.chart->unterSperre, 0);
    testsupport::saveWidgetPng(&fenster, QStringLiteral("chart-host-after-zoom"));
}

}  // namespace

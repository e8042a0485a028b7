// Zoom and scroll arithmetic on the chart's view state.
#include <gtest/gtest.h>

#include <vector>

#include "chart/ChartState.h"
#include "chart/ChartZoom.h"
#include "chart/tests/ChartTestUtil.h"

using charttest::utc;

namespace {

// Checks the zoom, scroll and scroll-bar functions of the chart's time and value axes against
// worked numbers. A test puts a data span, a window or a value range into the view `a` through the
// fixture's helpers, calls the Graphic_ functions and reads spans, window ends, zoom flags and bar
// settings back from `a`. Later calls in a test start from what the earlier ones left there, so
// their order matters. The chart state behind chartState() is shared between tests and is
// therefore reset around each one.
constexpr qint64 kTag = 86400;
// A flat 365 days without leap days, so ten of these are 3,650 days and fall short of ten calendar
// years.
constexpr qint64 kJahr = 365 * kTag;

class Zoom : public ::testing::Test {
protected:
    void SetUp() override {
        // gtest builds a new fixture for each test, so `a` and `d` start fresh, but chartState()
        // outlives them and has to be cleared by hand.
        chartState().reset();
        chartState().bGrafikInit = true;
        d.leeren();
    }
    // Flags a test raises and does not lower, such as bScrollSperre, end here and cannot reach a
    // later test.
    void TearDown() override { chartState().reset(); }

    // Data from `von` to `bis`, a window of `spanne` (snapped) ending at
    // `fensterBis`, the default value range.
    void zeit(const QDateTime &von, const QDateTime &bis, qint64 spanne,
              const QDateTime &fensterBis) {
        // The window start is not set here: the tests expect it to follow from the window end and
        // the snapped span. All four inputs must be in place before the axis steps are worked out.
        a.dDatenVon = von;
        a.dDatenBis = bis;
        a.dFensterBis = fensterBis;
        a.lZeitSpanne = spanne;
        Graphic_StepXAxis(a);
        Graphic_StepYAxis(a);
    }
    void wert(qint32 von, qint32 bis) {
        a.lWertVon = von;
        a.lWertBis = bis;
        // The span must agree with the two limits, so it is derived here and not passed in.
        a.lWertSpanne = bis - von;
        Graphic_StepYAxis(a);
    }
    ChartAnsicht a;
    ChartDaten d;
};

// Each zoom starts from the span the previous one left, so one wrong rung also fails the rungs
// after it. Zooming in stays possible until the two-hour rung, where zoomXPlus drops.
TEST_F(Zoom, TimeZoomInWalksDownTheLadder) {
    zeit(utc(1990, 1, 1), utc(2026, 12, 15), 10 * kJahr, utc(2026, 12, 15));
    const std::vector<qint64> stufen = {5 * kJahr, 2 * kJahr, kJahr,    180 * kTag, 60 * kTag,
                                        30 * kTag, 14 * kTag, 7 * kTag, 2 * kTag,   kTag,
                                        43200,     21600,     7200};
    for (qint64 stufe : stufen) {
        Graphic_ZoomXIn(a);
        EXPECT_EQ(a.lZeitSpanne, stufe);
        EXPECT_EQ(a.dFensterVon.secsTo(a.dFensterBis), stufe);
        EXPECT_EQ(a.zoomXPlus, stufe != 7200) << stufe;
        EXPECT_TRUE(a.zoomXMinus);
        EXPECT_LE(a.dFensterBis, a.dDatenBis);
    }
    // Three years is no rung of the ladder; one zoom in from there has to land on one year, not on
    // two.
    zeit(utc(1990, 1, 1), utc(2026, 12, 15), 3 * kJahr, utc(2026, 12, 15));
    Graphic_ZoomXIn(a);
    EXPECT_EQ(a.lZeitSpanne, kJahr);
}

// The way up is not the way down reversed: from six hours it goes straight to one day and passes
// over the twelve-hour rung.
TEST_F(Zoom, TimeZoomOutWalksUpTheLadder) {
    zeit(utc(1990, 1, 1), utc(2026, 12, 15), 7200, utc(2026, 12, 15));
    ASSERT_FALSE(a.zoomXPlus);
    const std::vector<qint64> stufen = {21600,     kTag,      2 * kTag,  7 * kTag,
                                        14 * kTag, 30 * kTag, 60 * kTag, 180 * kTag,
                                        kJahr,     2 * kJahr, 5 * kJahr, 10 * kJahr};
    for (qint64 stufe : stufen) {
        Graphic_ZoomXOut(a);
        EXPECT_EQ(a.lZeitSpanne, stufe);
        EXPECT_TRUE(a.zoomXPlus);
        // The window already ends at the data end, so it can grow only towards earlier times.
        EXPECT_EQ(a.dFensterBis, a.dDatenBis) << stufe;
    }
    // Twelve hours is reached only by zooming in. Zooming out from it gives two days, not one.
    zeit(utc(1990, 1, 1), utc(2026, 12, 15), 43200, utc(2026, 12, 15));
    Graphic_ZoomXOut(a);
    EXPECT_EQ(a.lZeitSpanne, 2 * kTag);
}

// From 1 September to 15 December is 105 days. Doubling 60 days would need 120, so the window
// takes the data's own 105 days, a span that is no rung, and zooming out further is switched off.
TEST_F(Zoom, ADoubledSpanThatDoesNotFitShowsTheWholeData) {
    zeit(utc(2026, 9, 1), utc(2026, 12, 15), 60 * kTag, utc(2026, 12, 15));
    Graphic_ZoomXOut(a);
    EXPECT_EQ(a.lZeitSpanne, 105 * kTag);
    EXPECT_EQ(a.dFensterVon, a.dDatenVon);
    EXPECT_EQ(a.dFensterBis, a.dDatenBis);
    EXPECT_EQ(a.lZeitTeilung, 604800);  // the 60-day rung's steps
    EXPECT_EQ(a.lZeitRaster, 86400);
    EXPECT_FALSE(a.zoomXMinus);
    EXPECT_EQ(a.hBalken.maximum, 1);
}

// Ten years is the top rung, so the span stays and the window end moves by a quarter of it: 3,650
// / 4 = 912.5 days. From 2020 that step would end in mid-2022, with under five years of data left,
// less than the ten-year span, so the window goes to the data end instead.
TEST_F(Zoom, AtTenYearsZoomOutOnlyMovesTheWindowLater) {
    const QDateTime ende = utc(2026, 12, 15);
    const struct {
        QDateTime fensterBis;
        QDateTime erwartet;
    } faelle[] = {
        {utc(2010, 1, 1), utc(2012, 7, 1, 12)},  // 912.5 days later
        {utc(2025, 1, 1), ende},                 // not after the data end
        {utc(2020, 1, 1), ende},                 // less than a span would be left
    };
    for (const auto &f : faelle) {
        zeit(utc(1990, 1, 1), ende, 10 * kJahr, f.fensterBis);
        Graphic_ZoomXOut(a);
        EXPECT_EQ(a.lZeitSpanne, 10 * kJahr);
        EXPECT_EQ(a.dFensterBis, f.erwartet) << qPrintable(f.fensterBis.toString(Qt::ISODate));
        EXPECT_EQ(a.dFensterVon, a.dFensterBis.addSecs(-10 * kJahr));
    }
}

// The rungs are uneven: 2,000,000 is followed by 500,000 and then 100,000. At 10,000 zoomYPlus
// drops.
TEST_F(Zoom, ValueZoomInWalksDownTheLadder) {
    wert(-100000000, 100000000);
    ASSERT_EQ(a.lWertSpanne, 200000000);
    const std::vector<qint32> stufen = {100000000, 50000000, 20000000, 10000000, 5000000, 2000000,
                                        500000,    100000,   50000,    25000,    10000};
    for (qint32 stufe : stufen) {
        Graphic_ZoomYIn(a, d);
        EXPECT_EQ(a.lWertSpanne, stufe);
        EXPECT_EQ(a.lWertBis - a.lWertVon, stufe);
        EXPECT_TRUE(a.zoomYMinus);
        EXPECT_EQ(a.zoomYPlus, stufe != 10000) << stufe;
    }
}

TEST_F(Zoom, ValueZoomOut) {
    const struct {
        qint32 von, bis, stufe;
        bool minus;
    } faelle[] = {
        {-2500000, 2500000, 10000000, true},  // 10,500,000 rounds to m = 10
        {-5000, 5000, 25000, true},
        {-50000000, 50000000, 200000000, false},
    };
    // The full-range case must stay last, because the bar checks after the loop read the view it
    // leaves behind.
    for (const auto &f : faelle) {
        wert(f.von, f.bis);
        Graphic_ZoomYOut(a, d);
        EXPECT_EQ(a.lWertSpanne, f.stufe);
        EXPECT_TRUE(a.zoomYPlus);
        EXPECT_EQ(a.zoomYMinus, f.minus) << f.stufe;
    }
    // The whole scroll range shows: the bar is full.
    EXPECT_EQ(a.vBalken.grosserSchritt, 10000);
    EXPECT_EQ(a.vBalken.maximum, 1);
    EXPECT_EQ(a.vBalken.position, 0);
}

// The scroll range is -100,000,000 to 100,000,000 and the bar counts it in 10,000 parts. A window
// of 10,000,000 is a twentieth, so the page is 500 and the last position 10,000 - 500 = 9,500,
// which puts the lower limit at -100,000,000 + 0.95 * 200,000,000 = 90,000,000.
TEST_F(Zoom, ValueScrollRunsOverTheScrollRange) {
    wert(-5000000, 5000000);
    Graphic_VScroll(a, d, 0);
    EXPECT_EQ(a.lWertVon, -100000000);
    EXPECT_EQ(a.lWertBis, -90000000);
    EXPECT_EQ(a.vBalken.grosserSchritt, 500);
    EXPECT_EQ(a.vBalken.maximum, 9500);
    EXPECT_EQ(a.vBalken.kleinerSchritt, 25);  // 10,000 / 400 grid steps
    EXPECT_EQ(a.vBalken.position, 0);
    Graphic_VScroll(a, d, 9500);
    EXPECT_EQ(a.lWertVon, 90000000);
    EXPECT_EQ(a.lWertBis, 100000000);
    EXPECT_EQ(a.vBalken.position, 9500);
}

// Zooming out keeps the centre at -95,000,000 and widens the span to 50,000,000, so the lower
// limit passes the scroll range. Its position would be -1,000 and is held at 0; the page of 2,500
// leaves a maximum of 7,500.
TEST_F(Zoom, ARangeReachingBelowTheScrollRangeSetsPositionZero) {
    wert(-100000000, -90000000);
    Graphic_ZoomYOut(a, d);
    EXPECT_EQ(a.lWertVon, -120000000);
    EXPECT_EQ(a.lWertBis, -70000000);
    EXPECT_EQ(a.vBalken.position, 0);
    EXPECT_EQ(a.vBalken.maximum, 7500);
}

TEST_F(Zoom, TheValueBarStaysWhileTheScrollGuardIsRaised) {
    wert(-5000000, 5000000);
    chartState().bScrollSperre = true;
    Graphic_SetVScrollBar(a, d);
    EXPECT_FALSE(a.vBalkenGesetzt);
}

// The grid is one day, but the data starts at 9:30. Snapping the start back to midnight would put
// it before the first data, so the data start itself is kept.
TEST_F(Zoom, TimeScrollNeverStartsBeforeTheData) {
    zeit(utc(2026, 10, 10, 9, 30), utc(2026, 12, 15), 30 * kTag, utc(2026, 12, 15));
    ASSERT_EQ(a.lZeitRaster, kTag);
    Graphic_HScroll(a, 0);
    EXPECT_EQ(a.dFensterVon, utc(2026, 10, 10, 9, 30));
    EXPECT_EQ(a.dFensterBis, utc(2026, 11, 9, 9, 30));
    EXPECT_EQ(a.hBalken.position, 0);
}

TEST_F(Zoom, TimeScrollSnapsToTheGridAndTheMonthAndKeepsTheWindow) {
    zeit(utc(2000, 1, 1), utc(2026, 12, 15), kJahr, utc(2026, 12, 15));
    Graphic_HScroll(a, 5000);
    EXPECT_EQ(a.dFensterVon.date().day(), 1);
    EXPECT_EQ(a.dFensterVon.time(), QTime(0, 0));
    EXPECT_EQ(a.dFensterVon.secsTo(a.dFensterBis), kJahr);
    // Snapping to the first of a month can shift the start by up to a month, about 31 of the
    // 10,000 parts of this 9,845-day span, hence the tolerance.
    EXPECT_NEAR(a.hBalken.position, 5000, 60);

    // At the end the window keeps its length inside the data.
    Graphic_HScroll(a, a.hBalken.maximum);
    EXPECT_LE(a.dFensterBis, a.dDatenBis);
    // Moving the start back to the first of a month costs less than 31 days, so the window may end
    // that much before the data does.
    EXPECT_GT(a.dFensterBis, a.dDatenBis.addSecs(-31 * kTag));
    EXPECT_EQ(a.dFensterVon.secsTo(a.dFensterBis), kJahr);
}

// The window starts on 1 July, 181 days into the data: 181 / 364 * 10,000 = 4,972.5, rounded up to
// 4,973. The page, 824, and the maximum add up to 10,000.
TEST_F(Zoom, TimeBarFollowsWindowAndData) {
    zeit(utc(2026, 1, 1), utc(2026, 12, 31), 30 * kTag, utc(2026, 7, 31));
    Graphic_SetHScrollBar(a);
    EXPECT_EQ(a.hBalken.kleinerSchritt, 27);   // 10,000 / 364 days
    EXPECT_EQ(a.hBalken.grosserSchritt, 824);  // 30 of 364 days
    EXPECT_EQ(a.hBalken.maximum, 9176);
    EXPECT_EQ(a.hBalken.position, 4973);  // 181 of 364 days
    EXPECT_TRUE(a.zoomXMinus);
}

// 32,874 days are 2,840,313,600 seconds, more than a signed 32-bit integer holds.
TEST_F(Zoom, ALongDataSpanCountsSecondsBeyond32Bits) {
    // A 1980 data start against a 2070 clock.
    zeit(utc(1980, 1, 1), utc(2070, 1, 2), 10 * kJahr, utc(2070, 1, 2));
    Graphic_SetHScrollBar(a);
    EXPECT_EQ(a.hBalken.grosserSchritt, 1110);  // 3,650 of 32,874 days
    EXPECT_EQ(a.hBalken.position, 8890);
    Graphic_HScroll(a, 0);
    EXPECT_EQ(a.dFensterVon, utc(1980, 1, 1));
    EXPECT_EQ(a.dFensterVon.secsTo(a.dFensterBis), 10 * kJahr);
    Graphic_HScroll(a, 5000);
    // Half of 32,874 days after the data start is 1 January 2025; the limits leave a year on
    // either side for snapping.
    EXPECT_GT(a.dFensterVon, utc(2024, 1, 1));
    EXPECT_LT(a.dFensterVon, utc(2026, 1, 1));
    EXPECT_NEAR(a.hBalken.position, 5000, 100);
}

// The span passed in is minus one day. It has to come out as the smallest rung, two hours, and the
// bar has to be full, without a division by the empty data span upsetting either.
TEST_F(Zoom, DataSpanOfNoLengthKeepsAnOrderedWindow) {
    // Every reading two days ahead: the data span ends before it starts.
    zeit(utc(2026, 12, 16), utc(2026, 12, 15), utc(2026, 12, 16).secsTo(utc(2026, 12, 15)),
         utc(2026, 12, 15));
    EXPECT_EQ(a.lZeitSpanne, 7200);
    EXPECT_EQ(a.lZeitRaster, 300);
    EXPECT_LT(a.dFensterVon, a.dFensterBis);
    Graphic_SetHScrollBar(a);
    EXPECT_EQ(a.hBalken.grosserSchritt, 10000);
    EXPECT_EQ(a.hBalken.maximum, 1);
    EXPECT_EQ(a.hBalken.position, 0);
    EXPECT_GE(a.hBalken.kleinerSchritt, 1);
    EXPECT_FALSE(a.zoomXMinus);
    // The remaining calls run one after another on the same degenerate view; after each the window
    // start must not lie after its end.
    Graphic_HScroll(a, 1);
    EXPECT_LE(a.dFensterVon, a.dFensterBis);
    Graphic_ZoomXOut(a);
    EXPECT_GT(a.lZeitSpanne, 0);
    EXPECT_LE(a.dFensterVon, a.dFensterBis);
    Graphic_ZoomXIn(a);
    EXPECT_LE(a.dFensterVon, a.dFensterBis);
    EXPECT_FALSE(a.zoomXMinus);
}

}  // namespace

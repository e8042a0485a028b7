// Ladders, alignment, clamping and coordinates of the chart's view state.
#include <gtest/gtest.h>

#include <limits>

#include "chart/ChartAnsicht.h"
#include "chart/ChartState.h"
#include "chart/tests/ChartTestUtil.h"
#include "testsupport/QtPrinters.h"

using charttest::utc;

namespace {

constexpr qint64 kTag = 86400;

// chartState() is shared by the whole process, and Graphic_StepXAxis behaves differently once its
// bGrafikInit is set. Resetting before and after each test keeps one test's flag out of the next.
class Achsen : public ::testing::Test {
protected:
    void SetUp() override { chartState().reset(); }
    void TearDown() override { chartState().reset(); }
    ChartAnsicht a;
};

// A span in seconds as it goes in, then the span, tick step and grid step expected after snapping.
struct ZeitFall {
    qint64 spanne;
    qint64 stufe;
    qint64 teilung;
    qint64 raster;
};

// In the row notes m is the span in units of 30 days, d in days and h in hours, rounded half to
// even: 45 days are 1.5 and count as 2, while 9000 s are 2.5 hours and also count as 2. The two
// rows around one day fix the change from hours to days: 86,400 s go to the 172,800 rung, 86,399 s
// to the 86,400 rung.
TEST_F(Achsen, TimeSpansSnapToTheirRung) {
    const ZeitFall faelle[] = {
        {400 * 30 * kTag, 315360000, 31536000, 15552000},  // m = 400
        {1100 * kTag, 94608000, 31536000, 5184000},        // m = 37
        {32400000, 31536000, 2592000, 2592000},            // 12.5 months: m = 12
        {34992000, 63072000, 5184000, 2592000},            // 13.5 months: m = 14
        {200 * kTag, 31536000, 2592000, 2592000},          // m = 7
        {100 * kTag, 15552000, 2592000, 259200},           // m = 3
        {45 * kTag, 5184000, 604800, 86400},               // m = 2 (1.5 to even)
        {40 * kTag, 2592000, 604800, 86400},               // m = 1
        {20 * kTag, 2592000, 604800, 86400},               // d = 20
        {10 * kTag, 1209600, 86400, 21600},
        {3 * kTag, 604800, 86400, 21600},
        {kTag, 172800, 14400, 3600},    // exactly one day: d = 1
        {kTag - 1, 86400, 7200, 3600},  // h = 24
        {43200, 86400, 7200, 3600},     // h = 12
        {7 * 3600, 43200, 3600, 900},
        {4 * 3600, 21600, 1800, 900},
        {9000, 7200, 600, 300},  // h = 2.5 to even
    };
    for (const ZeitFall &f : faelle) {
        SCOPED_TRACE(f.spanne);
        a.reset();
        // The end is the fixed side of the window: the start is worked out from it by subtracting
        // the snapped span, not the span that was put in.
        a.dFensterBis = utc(2026, 12, 15);
        a.lZeitSpanne = f.spanne;
        Graphic_StepXAxis(a);
        EXPECT_EQ(a.lZeitSpanne, f.stufe);
        EXPECT_EQ(a.lZeitTeilung, f.teilung);
        EXPECT_EQ(a.lZeitRaster, f.raster);
        EXPECT_EQ(a.dFensterVon, a.dFensterBis.addSecs(-f.stufe));
        // On the smallest rung, 7200 s, zooming in further is switched off.
        EXPECT_EQ(a.zoomXPlus, f.stufe != 7200);
    }
}

// A zero or negative span must not give an empty or reversed window. It becomes two hours, so the
// start still lies before the end.
TEST_F(Achsen, ASpanOfNoLengthTakesTheSmallestRung) {
    for (qint64 spanne : {qint64(0), -2 * kTag}) {
        a.reset();
        a.dFensterBis = utc(2026, 12, 15);
        a.lZeitSpanne = spanne;
        Graphic_StepXAxis(a);
        EXPECT_EQ(a.lZeitSpanne, 7200);
        EXPECT_EQ(a.lZeitRaster, 300);
        EXPECT_FALSE(a.zoomXPlus);
        EXPECT_LT(a.dFensterVon, a.dFensterBis);
    }
}

// A span too long for the ladder is left as it is, and the start stays at the end minus that span.
// The first call has no steps set by the test and must still come out with usable ones.
TEST_F(Achsen, ASpanBeyondTheLadderKeepsItsStepsAndNeverHasNone) {
    // 1980 to 2070: 90 years, beyond 32-bit seconds and m = 1096.
    a.dDatenVon = a.dFensterVon = utc(1980, 1, 1);
    a.dDatenBis = a.dFensterBis = utc(2070, 1, 2);
    a.lZeitSpanne = a.dDatenVon.secsTo(a.dDatenBis);
    ASSERT_GT(a.lZeitSpanne, std::numeric_limits<qint32>::max());
    Graphic_StepXAxis(a);
    EXPECT_EQ(a.lZeitSpanne, utc(1980, 1, 1).secsTo(utc(2070, 1, 2)));
    EXPECT_EQ(a.lZeitTeilung, 31536000);
    EXPECT_EQ(a.lZeitRaster, 15552000);
    EXPECT_EQ(a.dFensterVon, utc(1980, 1, 1));

    // With steps already present, the second call keeps them: the grid stays at 300 although the
    // span is still 90 years.
    a.lZeitTeilung = 600;
    a.lZeitRaster = 300;
    Graphic_StepXAxis(a);
    EXPECT_EQ(a.lZeitRaster, 300);
}

// Three days snap to the seven-day rung, so the start falls on 7 December, before the data begins
// on the 10th. Before bGrafikInit is set that start stands; afterwards it is raised to the data
// start.
TEST_F(Achsen, TheWindowStartIsHeldAtTheDataStartOnlyOnceInitialised) {
    a.dDatenVon = utc(2026, 12, 10, 9, 30);
    a.dFensterBis = utc(2026, 12, 14);
    a.lZeitSpanne = 3 * kTag;
    Graphic_StepXAxis(a);
    EXPECT_EQ(a.dFensterVon, utc(2026, 12, 7));
    chartState().bGrafikInit = true;
    // The first call overwrote the span with its rung, so the three days are put in again for an
    // equal second run.
    a.lZeitSpanne = 3 * kTag;
    Graphic_StepXAxis(a);
    EXPECT_EQ(a.dFensterVon, utc(2026, 12, 10, 9, 30));
}

// The same layout as ZeitFall, in value units.
struct WertFall {
    qint32 spanne;
    qint32 stufe;
    qint32 teilung;
    qint32 raster;
};

// Snapping can go up or down: 150,000,000 becomes 200,000,000, but 2,500,000 becomes 2,000,000.
// The last row is the smallest rung after a zoom in, 10,000 / 2.6 = 3846, which must land on
// 10,000 again. The zoom flags go off only at the two ends of the ladder.
TEST_F(Achsen, ValueSpansSnapToTheirRung) {
    const WertFall faelle[] = {
        {150000000, 200000000, 20000000, 10000000},
        {80000000, 100000000, 10000000, 5000000},
        {30000000, 50000000, 5000000, 2500000},
        {15000000, 20000000, 2000000, 1000000},
        {5500000, 10000000, 1000000, 500000},
        {4000000, 5000000, 500000, 250000},
        {2500000, 2000000, 200000, 100000},
        {1400000, 1000000, 100000, 50000},
        {999999, 500000, 50000, 50000},
        {300000, 200000, 20000, 10000},
        {150000, 100000, 10000, 5000},
        {40000, 50000, 10000, 5000},
        {20000, 25000, 5000, 1000},
        {3846, 10000, 1000, 1000},
    };
    for (const WertFall &f : faelle) {
        SCOPED_TRACE(f.spanne);
        a.reset();
        a.lWertSpanne = f.spanne;
        Graphic_StepYAxis(a);
        EXPECT_EQ(a.lWertSpanne, f.stufe);
        EXPECT_EQ(a.lWertTeilung, f.teilung);
        EXPECT_EQ(a.lWertRaster, f.raster);
        EXPECT_EQ(a.zoomYMinus, f.stufe != 200000000);
        EXPECT_EQ(a.zoomYPlus, f.stufe != 10000);
    }
}

TEST_F(Achsen, ValueRangeIsReCentredAndRoundedToTheGrid) {
    Graphic_StepYAxis(a);  // the default range
    EXPECT_EQ(a.lWertSpanne, 10000000);
    EXPECT_EQ(a.lWertTeilung, 1000000);
    EXPECT_EQ(a.lWertRaster, 500000);
    EXPECT_EQ(a.lWertVon, -5000000);
    EXPECT_EQ(a.lWertBis, 5000000);

    // The centre is taken from the old limits, -2,500,000, and the width from lWertSpanne, even
    // though the limits are only 1,000,000 apart. Half of the snapped 2,000,000 on each side gives
    // -3,500,000 to -1,500,000, already on the grid of 100,000.
    a.lWertVon = -3000000;
    a.lWertBis = -2000000;
    a.lWertSpanne = 2100000;
    Graphic_StepYAxis(a);
    EXPECT_EQ(a.lWertSpanne, 2000000);
    EXPECT_EQ(a.lWertRaster, 100000);
    EXPECT_EQ(a.lWertVon, -3500000);
    EXPECT_EQ(a.lWertBis, -1500000);
}

// Weekly steps go to a Monday and keep the time of day: Sunday moves forward, Saturday back.
// Monthly steps go to the first of the month, with the 15th as the turning point, and yearly steps
// to 1 January, with 1 July as the turning point; both drop the time. A step even one second short
// of a week leaves the date alone.
TEST_F(Achsen, TicksAlignToWeekMonthAndYear) {
    const struct {
        QDateTime datum;
        qint64 schritt;
        QDateTime erwartet;
    } faelle[] = {
        {utc(2026, 12, 13, 18), 7 * kTag, utc(2026, 12, 14, 18)},   // Sunday
        {utc(2026, 12, 14, 6), 7 * kTag, utc(2026, 12, 14, 6)},     // Monday
        {utc(2026, 12, 19, 23), 14 * kTag, utc(2026, 12, 14, 23)},  // Saturday
        {utc(2024, 3, 14, 10), 30 * kTag, utc(2024, 3, 1)},
        {utc(2024, 3, 15), 30 * kTag, utc(2024, 4, 1)},
        {utc(2024, 12, 20), 60 * kTag, utc(2025, 1, 1)},
        {utc(2024, 6, 30, 12), 365 * kTag, utc(2024, 1, 1)},
        {utc(2024, 7, 1), 365 * kTag, utc(2025, 1, 1)},
        {utc(2024, 7, 1, 13, 5), kTag, utc(2024, 7, 1, 13, 5)},
        {utc(2024, 7, 3, 13, 5), 7 * kTag - 1, utc(2024, 7, 3, 13, 5)},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(Graphic_AlignTick(f.datum, f.schritt), f.erwartet)
            << qPrintable(f.datum.toString(Qt::ISODate)) << " " << f.schritt;
}

TEST_F(Achsen, CoordinatesMapTheWindowOntoThePlot) {
    a.PlotRect.Links = 750;
    a.PlotRect.Breite = 9000;
    a.PlotRect.Unten = 5000;
    a.PlotRect.Y0 = 5000;
    a.PlotRect.Oben = 1000;
    // The height is negative because y grows downwards while values grow upwards: the middle value
    // gives 5000 - 4000 * 0.5 = 3000.
    a.PlotRect.Hoehe = -4000;
    a.dFensterVon = utc(2026, 12, 7);
    a.lZeitSpanne = 7 * kTag;
    a.dFensterBis = a.dFensterVon.addSecs(a.lZeitSpanne);
    a.lWertVon = -2000000;
    a.lWertBis = 0;
    a.lWertSpanne = 2000000;

    EXPECT_EQ(Graphic_DateToX(a, a.dFensterVon), 750);
    EXPECT_EQ(Graphic_DateToX(a, a.dFensterBis), 9750);
    EXPECT_EQ(Graphic_DateToX(a, utc(2026, 12, 7, 12)), 1393);  // 750 + 642.86
    EXPECT_EQ(Graphic_ValueToY(a, a.lWertVon), 5000);
    EXPECT_EQ(Graphic_ValueToY(a, a.lWertBis), 1000);
    EXPECT_EQ(Graphic_ValueToY(a, -1000000), 3000);
    // The left edge is the origin of the time grid here, so it gives the window start whatever the
    // step.
    for (qint64 schritt : {qint64(1), qint64(300), qint64(3600), qint64(21600), qint64(7 * kTag)})
        EXPECT_EQ(Graphic_XToDate(a, 750, schritt), a.dFensterVon) << schritt;
    // 643 of 9000 twips are 43,209.6 s: to the second, the hour and 6 hours.
    EXPECT_EQ(Graphic_XToDate(a, 1393, 1), utc(2026, 12, 7, 12, 0, 10));
    EXPECT_EQ(Graphic_XToDate(a, 1393, 3600), utc(2026, 12, 7, 12));
    EXPECT_EQ(Graphic_XToDate(a, 1393, 21600), utc(2026, 12, 7, 12));
}

TEST_F(Achsen, PositionsFarOutsideThePlotAreClamped) {
    a.PlotRect.Links = 750;
    a.PlotRect.Breite = 9000;
    a.dFensterVon = utc(2070, 1, 1);
    a.lZeitSpanne = 7200;
    EXPECT_EQ(Graphic_DateToX(a, utc(1980, 1, 1)), std::numeric_limits<qint32>::min());
    EXPECT_EQ(Graphic_DateToX(a, utc(2200, 1, 1)), std::numeric_limits<qint32>::max());
    a.PlotRect.Hoehe = -4000;
    a.lWertVon = 0;
    a.lWertSpanne = 10;
    // The lowest value lies far below the plot, and since y grows downwards it ends at the largest
    // y.
    EXPECT_EQ(Graphic_ValueToY(a, std::numeric_limits<qint32>::min()),
              std::numeric_limits<qint32>::max());
}

TEST_F(Achsen, ClampingKeepsTheWindowInsideTheData) {
    // Both cases start on 1 December 2025, a month before the data. The 400 days would have to
    // start in November 2025 to end with the data, so holding the start leaves a window shorter
    // than lZeitSpanne.
    const struct {
        qint64 spanne;
        QDateTime von, bis;
    } faelle[] = {
        // Starting before the data: moved forward, keeping its span.
        {30 * kTag, utc(2026, 1, 1), utc(2026, 1, 31)},
        // Longer than the data: moved back to the end, the start held at the
        // data start.
        {400 * kTag, utc(2026, 1, 1), utc(2026, 12, 15)},
    };
    a.dDatenVon = utc(2026, 1, 1);
    a.dDatenBis = utc(2026, 12, 15);
    for (const auto &f : faelle) {
        a.lZeitSpanne = f.spanne;
        a.dFensterVon = utc(2025, 12, 1);
        a.dFensterBis = a.dFensterVon.addSecs(a.lZeitSpanne);
        Graphic_ClampXRange(a);
        EXPECT_EQ(a.dFensterVon, f.von) << f.spanne;
        EXPECT_EQ(a.dFensterBis, f.bis) << f.spanne;
    }

    // A data span ending before it starts still leaves an ordered window.
    a.dDatenVon = utc(2026, 12, 16);
    a.lZeitSpanne = 7200;
    a.dFensterBis = utc(2026, 12, 15);
    a.dFensterVon = a.dFensterBis.addSecs(-7200);
    Graphic_ClampXRange(a);
    EXPECT_LE(a.dFensterVon, a.dFensterBis);
}

}  // namespace

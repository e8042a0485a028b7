/*
 * Holds the chart's one view state and does the arithmetic on it: snapping spans to the ladders,
 * keeping the time window inside the data, and turning dates and values into picture positions.
 * The two step functions look up a rung and rewrite span, steps and window together.
 * Graphic_ClampXRange and the mapping functions then rely on that span and, for positions, on
 * PlotRect. Differences are taken in 64 bits or double and narrowed to 32 bits last.
 */
#include "chart/ChartAnsicht.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/ChartState.h"

namespace {

// Rounded to the nearest whole number, halves to the even neighbour.
qint64 rund(double v) {
    return qint64(std::nearbyint(v));
}

qint32 auf32(qint64 v) {
    return qint32(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

qint32 auf32(double v) {
    // NaN would pass through the clamp and has no integer value, so it becomes 0 first. Clamping
    // before rounding keeps the conversion to 64 bits in range.
    if (std::isnan(v))
        return 0;
    return auf32(rund(std::clamp<double>(v, std::numeric_limits<qint32>::min(),
                                         std::numeric_limits<qint32>::max())));
}

constexpr qint64 kTag = 86400;
constexpr qint64 kMonat = 30 * kTag;
constexpr qint64 kJahr = 365 * kTag;

struct ZeitStufe {
    qint64 spanne;
    qint64 teilung;
    qint64 raster;
};

// The time ladder, longest rung first.
enum ZeitStufen {
    // These names index kZeitStufen, so both lists must keep the same order and length.
    k10J,
    k5J,
    k3J,
    k2J,
    k1J,
    k180T,
    k60T,
    k30T,
    k14T,
    k7T,
    k2T,
    k1T,
    k12h,
    k6h,
    k2h
};
// Span, label step and grid step of each rung, in seconds.
const ZeitStufe kZeitStufen[] = {
    {10 * kJahr, kJahr, 180 * kTag}, {5 * kJahr, kJahr, 60 * kTag}, {3 * kJahr, kJahr, 60 * kTag},
    {2 * kJahr, 60 * kTag, kMonat},  {kJahr, kMonat, kMonat},       {180 * kTag, kMonat, 3 * kTag},
    {60 * kTag, 7 * kTag, kTag},     {kMonat, 7 * kTag, kTag},      {14 * kTag, kTag, 6 * 3600},
    {7 * kTag, kTag, 6 * 3600},      {2 * kTag, 4 * 3600, 3600},    {kTag, 2 * 3600, 3600},
    {12 * 3600, 3600, 900},          {6 * 3600, 1800, 900},         {2 * 3600, 600, 300},
};

// The rung a time span snaps to; -1 leaves it unchanged.
int zeitStufe(qint64 spanne) {
    if (spanne <= 0)
        return k2h;
    if (spanne >= kJahr) {
        // Months count 30 days here, so a 365-day year gives 12.17, rounded to 12, and stays on
        // the one-year rung. 420 days give 14 and go to two years.
        const qint64 m = rund(double(spanne) / kMonat);
        if (m > 999)
            return -1;
        return m >= 62 ? k10J : m >= 38 ? k5J : m >= 26 ? k3J : m >= 14 ? k2J : k1J;
    }
    if (spanne >= kMonat) {
        // 75 days give 2.5, which rounds to the even 2 and picks 60 days; 200 days give 6.67,
        // round to 7 and jump to a full year.
        const qint64 m = rund(double(spanne) / kMonat);
        return m >= 7 ? k1J : m >= 3 ? k180T : m == 2 ? k60T : k30T;
    }
    if (spanne >= kTag) {
        const qint64 d = rund(double(spanne) / kTag);
        return d >= 15 ? k30T : d >= 8 ? k14T : d >= 3 ? k7T : k2T;
    }
    const qint64 h = rund(double(spanne) / 3600);
    return h >= 12 ? k1T : h >= 6 ? k12h : h >= 3 ? k6h : k2h;
}

struct WertStufe {
    qint32 spanne;
    qint32 teilung;
    qint32 raster;
};

// The value ladder, largest rung first.
enum WertStufen {
    // Only the two end rungs have names, as Graphic_StepYAxis tests for them. wertStufe returns
    // the others as plain row numbers, so a row added to the table shifts its results.
    k200M = 0,
    k10k = 13
};
const WertStufe kWertStufen[] = {
    {200000000, 20000000, 10000000},
    {100000000, 10000000, 5000000},
    {50000000, 5000000, 2500000},
    {20000000, 2000000, 1000000},
    {10000000, 1000000, 500000},
    {5000000, 500000, 250000},
    {2000000, 200000, 100000},
    {1000000, 100000, 50000},
    {500000, 50000, 50000},
    {200000, 20000, 10000},
    {100000, 10000, 5000},
    {50000, 10000, 5000},
    {25000, 5000, 1000},
    {10000, 1000, 1000},
};

// The rung a value span snaps to; -1 leaves it unchanged.
int wertStufe(qint32 spanne) {
    if (spanne >= 1000000) {
        // 7,400,000 rounds to 7 and picks row 4, a span of 10,000,000.
        const qint64 m = rund(double(spanne) / 1000000);
        if (m > 999)
            return -1;
        return m >= 106  ? 0
               : m >= 51 ? 1
               : m >= 21 ? 2
               : m >= 11 ? 3
               : m >= 6  ? 4
               : m >= 3  ? 5
               : m == 2  ? 6
                         : 7;
    }
    if (spanne >= 1000) {
        const qint64 t = rund(double(spanne) / 1000);
        return t >= 401 ? 8 : t >= 201 ? 9 : t >= 51 ? 10 : t >= 26 ? 11 : t >= 11 ? 12 : k10k;
    }
    // Spans under 1,000, zero and negative ones included, have no rung.
    return -1;
}

// The window never starts after it ends.
void ordne(ChartAnsicht &a) {
    // A start raised to dDatenVon can pass an end that lies before the data. The end wins then,
    // even if the start falls before dDatenVon again.
    if (a.dFensterVon > a.dFensterBis)
        a.dFensterVon = a.dFensterBis.addSecs(-std::max<qint64>(a.lZeitSpanne, 0));
}

}  // namespace

ChartAnsicht &chartAnsicht() {
    // Built on the first call and shared by reference, so a change made through one caller is seen
    // by the others.
    static ChartAnsicht ansicht;
    return ansicht;
}

namespace grafik {

QDateTime rasterBasis() {
    return QDateTime(QDate(1999, 1, 1), QTime(0, 0), Qt::UTC);
}

qint64 sekunden(const QDateTime &von, const QDateTime &bis) {
    return von.secsTo(bis);
}

}  // namespace grafik

void Graphic_StepXAxis(ChartAnsicht &a) {
    const int i = zeitStufe(a.lZeitSpanne);
    if (i >= 0) {
        a.lZeitSpanne = kZeitStufen[i].spanne;
        a.lZeitTeilung = kZeitStufen[i].teilung;
        a.lZeitRaster = kZeitStufen[i].raster;
        // The flag is only cleared here; leaving the rung does not set it again.
        if (i == k2h)
            a.zoomXPlus = false;
    } else if (a.lZeitTeilung <= 0 || a.lZeitRaster <= 0) {
        // A span beyond the ladder keeps the steps it had; never none.
        a.lZeitTeilung = kZeitStufen[k10J].teilung;
        a.lZeitRaster = kZeitStufen[k10J].raster;
    }
    a.dFensterVon = a.dFensterBis.addSecs(-a.lZeitSpanne);
    // Only the start moves; lZeitSpanne keeps the rung's length. The window can thus be shorter
    // than the span that the position functions scale by.
    if (chartState().bGrafikInit && a.dFensterVon < a.dDatenVon)
        a.dFensterVon = a.dDatenVon;
    ordne(a);
}

void Graphic_StepYAxis(ChartAnsicht &a) {
    const int i = wertStufe(a.lWertSpanne);
    if (i >= 0) {
        a.lWertSpanne = kWertStufen[i].spanne;
        a.lWertTeilung = kWertStufen[i].teilung;
        a.lWertRaster = kWertStufen[i].raster;
        if (i == k200M)
            a.zoomYMinus = false;
        if (i == k10k)
            a.zoomYPlus = false;
    }
    // Example: 100,000 to 10,100,000 with a new span of 5,000,000 gives a start of 2,600,000. On
    // the 250,000 grid that is 10.4 steps, rounded to 10, so the range becomes 2,500,000 to
    // 7,500,000.
    const qint64 spanne = a.lWertSpanne;
    qint64 von = rund(double(qint64(a.lWertBis) - a.lWertVon - spanne) / 2 + a.lWertVon);
    if (a.lWertRaster > 0)
        von = rund(double(von) / a.lWertRaster) * a.lWertRaster;
    a.lWertVon = auf32(von);
    a.lWertBis = auf32(qint64(a.lWertVon) + spanne);
}

void Graphic_ClampXRange(ChartAnsicht &a) {
    // The start is checked first, then the end, and the start once more, so a window longer than
    // the data shrinks to the data span. With data from 1 to 10 March and a 14-day window from 25
    // February, the end goes to 15 March, back to 10 March, and the start finishes on 1 March.
    if (a.dFensterVon < a.dDatenVon) {
        a.dFensterVon = a.dDatenVon;
        a.dFensterBis = a.dFensterVon.addSecs(a.lZeitSpanne);
    }
    if (a.dFensterBis > a.dDatenBis) {
        a.dFensterBis = a.dDatenBis;
        a.dFensterVon = a.dFensterBis.addSecs(-a.lZeitSpanne);
        if (a.dFensterVon < a.dDatenVon)
            a.dFensterVon = a.dDatenVon;
    }
    ordne(a);
}

QDateTime Graphic_AlignTick(const QDateTime &datum, qint64 schritt) {
    const QDate tag = datum.date();
    if (schritt >= 7 * kTag && schritt < kMonat) {
        // Day of week counted from Sunday = 1: Monday stays, Tuesday to
        // Saturday go back to Monday, Sunday forward to the next Monday.
        const int wochentag = tag.dayOfWeek() % 7 + 1;
        // Wednesday counts as 4 and moves back two days, Sunday as 1 and moves on one. The time of
        // day stays, while the month and year cases go to midnight.
        return datum.addDays(2 - wochentag);
    }
    if (schritt >= kMonat && schritt < kJahr) {
        // Goes to the nearer month start: 14 March becomes 1 March, 15 March becomes 1 April.
        const QDate erster(tag.year(), tag.month(), 1);
        return QDateTime(tag.day() < 15 ? erster : erster.addMonths(1), QTime(0, 0), Qt::UTC);
    }
    // January to June go back to 1 January, July to December forward to the next one.
    if (schritt >= kJahr)
        return QDateTime(QDate(tag.month() < 7 ? tag.year() : tag.year() + 1, 1, 1), QTime(0, 0),
                         Qt::UTC);
    return datum;
}

QDateTime Graphic_XToDate(const ChartAnsicht &a, qint32 x, qint64 schritt) {
    if (a.PlotRect.Breite == 0)
        return a.dFensterVon;
    // With Links 1000, Breite 6000 and a one-day span, x 2600 lies 23,040 seconds in; a step of
    // 7,200 rounds that to 21,600, six hours.
    qint64 d = rund(double(qint64(x) - a.PlotRect.Links) / a.PlotRect.Breite * a.lZeitSpanne);
    if (schritt != 1 && schritt > 0)
        d = rund(std::floor(double(d) / schritt + 0.5) * schritt);
    return a.dFensterVon.addSecs(d);
}

qint32 Graphic_DateToX(const ChartAnsicht &a, const QDateTime &datum) {
    if (a.lZeitSpanne <= 0)
        return a.PlotRect.Links;
    const qint64 s = grafik::sekunden(a.dFensterVon, datum);
    // Dates outside the window get positions outside the plot; they are not cut off at its edges.
    return auf32(double(a.PlotRect.Breite) / a.lZeitSpanne * s + a.PlotRect.Links);
}

qint32 Graphic_ValueToY(const ChartAnsicht &a, qint32 wert) {
    if (a.lWertSpanne == 0)
        return a.PlotRect.Y0;
    // Hoehe is negative, so larger values lie higher up. With Y0 9000, Hoehe -8000 and a range of
    // 0 to 10,000,000, the value 2,500,000 lands at 7000.
    return auf32(a.PlotRect.Hoehe * (double(qint64(wert) - a.lWertVon) / a.lWertSpanne) +
                 a.PlotRect.Y0);
}

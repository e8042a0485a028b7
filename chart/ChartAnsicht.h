#pragma once
// The chart's view state: which stretch of time and which band of values is
// shown, the label and grid steps of both axes, the plot rectangle, and the
// mapping of dates and values to positions in the chart picture (twips).
// Every change of span snaps to a rung of a fixed ladder: time from 2 hours
// to 10 years, values from 10,000 to 200,000,000 µV.
//
// Dates are civil date-times without daylight saving (QDateTime in Qt::UTC).
// Seconds are counted in 64 bits; only a final position is clamped to 32.
#include <QDateTime>
#include <QtGlobal>

// The header above the plot, pixels from the picture's top: the title line,
// then the legend's labels (LegendeY) with the series and filter boxes.
constexpr int kTitelObenPx = 5;
constexpr int kLegendeObenPx = 23;

// The plot rectangle in twips of the chart picture.
struct ChartPlotRect {
    qint32 Links = 0;   // x of the value axis
    qint32 Breite = 0;  // plot width
    qint32 Unten = 0;   // y of the time axis
    qint32 Y0 = 0;      // y of the lowest visible value (= Unten)
    qint32 Hoehe = 0;   // Oben - Unten (negative)
    qint32 Oben = 0;    // y of the top edge
    qint32 LegendeX = 0;
    qint32 LegendeY = 0;
};

// What the chart shows on a scroll bar (range 0..10,000).
struct ChartScrollBalken {
    int minimum = 0;
    int maximum = 1;
    int kleinerSchritt = 1;
    int grosserSchritt = 10000;
    int position = 0;
};

struct ChartAnsicht {
    // Data span (how far the time scroll bar reaches) and visible window.
    QDateTime dDatenVon;
    QDateTime dDatenBis;
    QDateTime dFensterVon;
    QDateTime dFensterBis;
    // Visible span, label step and grid step of the time axis, seconds.
    qint64 lZeitSpanne = 0;
    qint64 lZeitTeilung = 0;
    qint64 lZeitRaster = 0;
    // Visible values, span, label step and grid step, microvolts.
    qint32 lWertVon = -5000000;
    qint32 lWertBis = 5000000;
    qint32 lWertSpanne = 10000000;
    qint32 lWertTeilung = 0;
    qint32 lWertRaster = 0;

    ChartPlotRect PlotRect;
    // Twips per screen pixel across and down.
    float sngPixelX = 15.0f;
    qint32 lPixelY = 15;

    // Enabled state of btnZoomXPlus, btnZoomXMinus, btnZoomYPlus,
    // btnZoomYMinus as the chart leaves it.
    bool zoomXPlus = true;
    bool zoomXMinus = true;
    bool zoomYPlus = true;
    bool zoomYMinus = true;

    // The scroll bars as the chart last set them; the flags say which one
    // the last operation set.
    ChartScrollBalken hBalken;
    ChartScrollBalken vBalken;
    bool hBalkenGesetzt = false;
    bool vBalkenGesetzt = false;

    void reset() { *this = ChartAnsicht(); }
};

// The program-wide view state.
ChartAnsicht &chartAnsicht();

namespace grafik {

// The base of the time grid: 1 January 1999 00:00.
QDateTime rasterBasis();
// Whole seconds from `von` to `bis` (negative when `bis` lies before).
qint64 sekunden(const QDateTime &von, const QDateTime &bis);

}  // namespace grafik

// Snaps lZeitSpanne to the time ladder (a span of 0 or less to the 2-hour
// rung), sets the label and grid steps and puts dFensterVon lZeitSpanne
// before dFensterBis; while bGrafikInit is set not before
// dDatenVon. The 2-hour rung disables btnZoomXPlus.
void Graphic_StepXAxis(ChartAnsicht &a);
// Snaps lWertSpanne to the value ladder, sets the steps, re-centres the
// range on its old middle and rounds its start to the grid. The largest rung
// disables btnZoomYMinus, the smallest btnZoomYPlus.
void Graphic_StepYAxis(ChartAnsicht &a);
// Pulls the time window back inside the data span.
void Graphic_ClampXRange(ChartAnsicht &a);
// A tick date moved to the start of its week, month or year by the step
// (seconds); other steps leave it unchanged.
QDateTime Graphic_AlignTick(const QDateTime &datum, qint64 schritt);
// The date at position x, rounded to a multiple of `schritt` seconds after
// dFensterVon (1: not rounded).
QDateTime Graphic_XToDate(const ChartAnsicht &a, qint32 x, qint64 schritt);
qint32 Graphic_DateToX(const ChartAnsicht &a, const QDateTime &datum);
qint32 Graphic_ValueToY(const ChartAnsicht &a, qint32 wert);

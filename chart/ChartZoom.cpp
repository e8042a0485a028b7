/*
 * Zooms and scrolls the visible time and value window of a ChartAnsicht and keeps its two scroll
 * bars in step. A zoom changes the span, lets the step functions adjust the axis and then
 * recomputes the bar; a scroll turns a bar position back into a window start, snaps it to the grid
 * and recomputes the bar likewise. Bar positions are fractions of 10,000 of the whole range, so
 * the scroll and bar functions must keep using the same scale.
 */
#include "chart/ChartZoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/ChartState.h"

namespace {

constexpr int kBalken = 10000;

qint64 rund(double v) {
    return qint64(std::nearbyint(v));
}

// Saturates at the 32-bit limits, so repeated zooming out cannot wrap the value span.
qint32 auf32(qint64 v) {
    return qint32(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

// Small step of a bar over `gesamt` units with grid `raster`: 10,000 per
// grid step count, at least 1 and at most the bar.
int kleinerSchritt(qint64 gesamt, qint64 raster) {
    // A range of 1000 with a grid of 50 has 20 grid steps, so one small step is 10000 / 20 = 500.
    if (gesamt <= 0 || raster <= 0)
        return 1;
    const qint64 s = rund(kBalken / (double(gesamt) / raster));
    return int(std::clamp<qint64>(s, 1, kBalken));
}

// Large step, maximum and position of a bar showing `sichtbar` of `gesamt`
// units from `offset` on; false (and the bar full) when all of it shows.
bool setzeBalken(ChartScrollBalken &b, qint64 gesamt, qint64 sichtbar, qint64 offset,
                 bool begrenzeUnten) {
    // Showing 250 of 1000 units from offset 500 gives a large step of 2500, a maximum of 7500 and
    // a position of 5000. An empty or negative range counts as fully visible.
    b.minimum = 0;
    const float r = gesamt > 0 ? float(sichtbar) / float(gesamt) : 1.0f;
    if (r >= 1.0f) {
        b.grosserSchritt = kBalken;
        b.position = 0;
        b.maximum = 1;
        return false;
    }
    b.grosserSchritt = int(std::max<qint64>(rund(r * float(kBalken)), 1));
    b.maximum = kBalken - b.grosserSchritt;
    if (begrenzeUnten)
        offset = std::max<qint64>(offset, 0);
    // Compared with the maximum before rounding, so a far too large offset never reaches the int
    // conversion; a negative one ends at 0.
    const double p = double(offset) / gesamt * kBalken;
    b.position = p > b.maximum ? b.maximum : int(std::max<qint64>(rund(p), 0));
    return true;
}

}  // namespace

void Graphic_ZoomXIn(ChartAnsicht &a) {
    a.lZeitSpanne = rund(a.lZeitSpanne / 2.8);
    Graphic_StepXAxis(a);
    // Moves the end back by half the new span. If a window from 0 to 28000 seconds shrinks to
    // 10000, it ends at 23000 and starts at 13000.
    a.dFensterBis = a.dFensterBis.addSecs(-(a.lZeitSpanne / 2));
    a.dFensterVon = a.dFensterBis.addSecs(-a.lZeitSpanne);
    Graphic_ClampXRange(a);
    a.zoomXMinus = true;
    Graphic_SetHScrollBar(a);
}

void Graphic_ZoomXOut(ChartAnsicht &a) {
    const qint64 alt = a.lZeitSpanne;
    a.lZeitSpanne *= 2;
    if (a.dDatenVon.addSecs(a.lZeitSpanne) > a.dDatenBis) {
        // The doubled span does not fit: the whole data span, unsnapped.
        const qint64 daten = grafik::sekunden(a.dDatenVon, a.dDatenBis);
        if (daten > 0) {
            a.lZeitSpanne = daten;
            a.dFensterBis = a.dDatenBis;
            a.dFensterVon = a.dDatenVon;
        } else {
            a.lZeitSpanne = alt;  // no data span to widen to
        }
    } else {
        Graphic_StepXAxis(a);
        // A quarter of the doubled span keeps the centre: 40000 to 50000 becomes 35000 to 55000,
        // unless the data end cuts it short.
        a.dFensterBis = std::min(a.dFensterBis.addSecs(a.lZeitSpanne / 4), a.dDatenBis);
        a.dFensterVon = a.dFensterBis.addSecs(-a.lZeitSpanne);
        // Less than about one span left after the window: to the data end.
        if (a.dFensterBis.addSecs(rund(0.9999 * a.lZeitSpanne)) > a.dDatenBis) {
            a.dFensterBis = a.dDatenBis;
            a.dFensterVon = a.dFensterBis.addSecs(-a.lZeitSpanne);
        }
    }
    Graphic_ClampXRange(a);
    a.zoomXPlus = true;
    Graphic_SetHScrollBar(a);
}

void Graphic_ZoomYIn(ChartAnsicht &a, const ChartDaten &d) {
    a.lWertSpanne = auf32(rund(a.lWertSpanne / 2.6));
    Graphic_StepYAxis(a);
    // Matters when bScrollSperre is set: the bar update then returns early and this value stays.
    a.zoomYMinus = true;
    Graphic_SetVScrollBar(a, d);
}

void Graphic_ZoomYOut(ChartAnsicht &a, const ChartDaten &d) {
    a.lWertSpanne = auf32(rund(a.lWertSpanne * 2.1));
    Graphic_StepYAxis(a);
    a.zoomYPlus = true;
    Graphic_SetVScrollBar(a, d);
}

void Graphic_HScroll(ChartAnsicht &a, int position) {
    const qint64 daten = grafik::sekunden(a.dDatenVon, a.dDatenBis);
    const qint64 fenster = grafik::sekunden(a.dFensterVon, a.dFensterBis);
    // Position 2500 over 40000 seconds of data starts the window 10000 seconds after the first
    // data.
    a.dFensterVon = a.dDatenVon.addSecs(rund(position / double(kBalken) * daten));
    if (a.lZeitRaster > 0) {
        const QDateTime basis = grafik::rasterBasis();
        const qint64 s = grafik::sekunden(basis, a.dFensterVon);
        // Snaps to the nearest grid multiple counted from the common base, not from the data
        // start.
        a.dFensterVon = basis.addSecs(rund(double(s) / a.lZeitRaster) * a.lZeitRaster);
    }
    a.dFensterVon = Graphic_AlignTick(a.dFensterVon, a.lZeitRaster);
    // Snapping can move the start before the data, so the limit is applied afterwards.
    if (a.dFensterVon < a.dDatenVon)
        a.dFensterVon = a.dDatenVon;
    a.dFensterBis = a.dFensterVon.addSecs(fenster);
    if (a.dFensterBis > a.dDatenBis) {
        a.dFensterBis = a.dDatenBis;
        // At the data end the window moves back as a whole to keep its width, though not past the
        // data start.
        a.dFensterVon = std::max(a.dFensterBis.addSecs(-fenster), a.dDatenVon);
        if (a.dFensterVon > a.dFensterBis)
            a.dFensterVon = a.dFensterBis.addSecs(-fenster);
    }
    Graphic_SetHScrollBar(a);
}

void Graphic_VScroll(ChartAnsicht &a, const ChartDaten &d, int position) {
    const qint64 gesamt = qint64(d.lScrollWertBis) - d.lScrollWertVon;
    const qint64 sichtbar = qint64(a.lWertBis) - a.lWertVon;
    qint64 von = rund(position / double(kBalken) * gesamt + d.lScrollWertVon);
    // Nearest grid multiple: 123456 with a grid of 50000 becomes 100000. Rounding down may fall
    // below the scroll range, hence the lower limit that follows.
    if (a.lWertRaster > 0)
        von = rund(double(von) / a.lWertRaster) * a.lWertRaster;
    von = std::max<qint64>(von, d.lScrollWertVon);
    a.lWertVon = auf32(von);
    a.lWertBis = auf32(von + sichtbar);
    Graphic_SetVScrollBar(a, d);
}

void Graphic_SetHScrollBar(ChartAnsicht &a) {
    const qint64 daten = grafik::sekunden(a.dDatenVon, a.dDatenBis);
    const qint64 fenster = grafik::sekunden(a.dFensterVon, a.dFensterBis);
    ChartScrollBalken &b = a.hBalken;
    b.kleinerSchritt = kleinerSchritt(daten, a.lZeitRaster);
    // The flag ends up true only while part of the data lies outside the window.
    a.zoomXMinus =
        setzeBalken(b, daten, fenster, grafik::sekunden(a.dDatenVon, a.dFensterVon), true);
    a.hBalkenGesetzt = true;
}

void Graphic_SetVScrollBar(ChartAnsicht &a, const ChartDaten &d) {
    // While locked, the bar, zoomYMinus and vBalkenGesetzt all keep their values.
    if (chartState().bScrollSperre)
        return;
    const qint64 gesamt = qint64(d.lScrollWertBis) - d.lScrollWertVon;
    const qint64 sichtbar = qint64(a.lWertBis) - a.lWertVon;
    ChartScrollBalken &b = a.vBalken;
    b.kleinerSchritt = kleinerSchritt(gesamt, a.lWertRaster);
    a.zoomYMinus = setzeBalken(b, gesamt, sichtbar, qint64(a.lWertVon) - d.lScrollWertVon, false);
    a.vBalkenGesetzt = true;
}

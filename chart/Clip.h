#pragma once
// Cutting a line segment at a clip rectangle, for the chart (twips) and the
// pipeline plot (page units) alike. A cut end lies one unit outside the edge
// it was cut at, its other coordinate on the crossing with the edge, so a
// caller that gives markers only to end points inside the rectangle never
// marks a cut end. Slopes are held in single precision and crossings rounded
// half to even.
#include <QtGlobal>

namespace grafik {

struct ClipRect {
    qint32 left = 0;    // smallest x inside
    qint32 right = 0;   // largest x inside
    qint32 top = 0;     // smallest y inside (upper edge)
    qint32 bottom = 0;  // largest y inside (lower edge)

    bool enthaelt(qint32 x, qint32 y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};

// Left and right edges, for a segment running left to right (x1 <= x2):
// only x2 is tested against `right` and only x1 against `left`. A vertical
// segment (x1 = x2) is left alone.
void ClipLineX(const ClipRect &r, qint32 &x1, qint32 &y1, qint32 &x2, qint32 &y2);
// Upper and lower edges, any direction; each end is tested against both
// edges. A horizontal segment (y1 = y2) is left alone.
void ClipLineY(const ClipRect &r, qint32 &x1, qint32 &y1, qint32 &x2, qint32 &y2);

}  // namespace grafik

#include "chart/Clip.h"

#include <cmath>

#include "platform/Vb.h"

namespace grafik {

namespace {

// m * t + b with the single-precision slope and intercept, rounded half to
// even into 32 bits.
qint32 kreuzung(float m, float b, qint32 t) {
    return vb::CLng(double(m) * double(t) + double(b));
}

// Slope m and intercept b of the line through (a1, b1) and (a2, b2) as b
// over a, single precision (a1 != a2).
void gerade(qint32 a1, qint32 b1, qint32 a2, qint32 b2, float &m, float &b) {
    m = float((double(b2) - b1) / (double(a2) - a1));
    b = float(double(b2) - double(m) * a2);
}

// Cuts an end lying beyond the edge at `kante` (when `jenseits`): its
// coordinate across the edge becomes the crossing, its own one unit beyond.
void schneide(bool jenseits, float m, float b, qint32 kante, qint32 richtung, qint32 &eigene,
              qint32 &quer) {
    if (jenseits) {
        quer = kreuzung(m, b, kante);
        eigene = kante + richtung;
    }
}

// One end cut at the lower edge, then (as it may now stand) at the upper.
void endeY(const ClipRect &r, float k, float c, qint32 &x, qint32 &y) {
    schneide(y > r.bottom, k, c, r.bottom, 1, y, x);
    schneide(y < r.top, k, c, r.top, -1, y, x);
}

}  // namespace

void ClipLineX(const ClipRect &r, qint32 &x1, qint32 &y1, qint32 &x2, qint32 &y2) {
    if (x1 == x2)
        return;
    float m, b;
    gerade(x1, y1, x2, y2, m, b);
    schneide(x2 > r.right, m, b, r.right, 1, x2, y2);
    schneide(x1 < r.left, m, b, r.left, -1, x1, y1);
}

void ClipLineY(const ClipRect &r, qint32 &x1, qint32 &y1, qint32 &x2, qint32 &y2) {
    if (y1 == y2)
        return;
    float k, c;
    gerade(y1, x1, y2, x2, k, c);
    endeY(r, k, c, x2, y2);
    endeY(r, k, c, x1, y1);
}

}  // namespace grafik

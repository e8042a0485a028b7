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

}  // namespace

void ClipLineX(const ClipRect &r, qint32 &x1, qint32 &y1, qint32 &x2, qint32 &y2) {
    if (x1 == x2)
        return;
    const float m = float((double(y2) - y1) / (double(x2) - x1));
    const float b = float(double(y2) - double(m) * x2);
    if (x2 > r.right) {
        y2 = kreuzung(m, b, r.right);
        x2 = r.right + 1;
    }
    if (x1 < r.left) {
        y1 = kreuzung(m, b, r.left);
        x1 = r.left - 1;
    }
}

void ClipLineY(const ClipRect &r, qint32 &x1, qint32 &y1, qint32 &x2, qint32 &y2) {
    if (y1 == y2)
        return;
    const float k = float((double(x2) - x1) / (double(y2) - y1));
    const float c = float(double(x2) - double(k) * y2);
    if (y2 > r.bottom) {
        x2 = kreuzung(k, c, r.bottom);
        y2 = r.bottom + 1;
    }
    if (y2 < r.top) {
        x2 = kreuzung(k, c, r.top);
        y2 = r.top - 1;
    }
    if (y1 > r.bottom) {
        x1 = kreuzung(k, c, r.bottom);
        y1 = r.bottom + 1;
    }
    if (y1 < r.top) {
        x1 = kreuzung(k, c, r.top);
        y1 = r.top - 1;
    }
}

}  // namespace grafik

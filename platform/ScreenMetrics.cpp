/*
 * Converts both ways through one whole-number ratio, worked out afresh on each call unless
 * overridden.
 */
#include "platform/ScreenMetrics.h"

#include <QtGlobal>

namespace platform {

namespace {
int g_override = 0;
double (*g_source)() = nullptr;
}  // namespace

int twipsPerPixel() {
    if (g_override > 0)
        return g_override;
    double dpi = g_source ? g_source() : 96.0;
    // Negated so that NaN, too, becomes 96.
    if (!(dpi > 0.0))
        dpi = 96.0;
    // 120 DPI gives 12; above 2880 DPI the rounding would give 0, and twipsToPixels() divides by
    // this.
    return qMax(1, qRound(1440.0 / dpi));
}

int twipsToPixels(int twips) {
    return qRound(static_cast<double>(twips) / twipsPerPixel());
}

int pixelsToTwips(int pixels) {
    return pixels * twipsPerPixel();
}

void setTwipsPerPixelOverride(int twipsPerPixel) {
    g_override = twipsPerPixel;
}
void setLogicalDpiSource(double (*source)()) {
    g_source = source;
}

}  // namespace platform

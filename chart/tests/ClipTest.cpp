// Cutting segments at the clip rectangle: each edge, wholly outside each
// side, vertical and horizontal segments, crossings that round half to even.
#include <gtest/gtest.h>

#include <array>
#include <iterator>

#include "chart/Clip.h"

using grafik::ClipRect;

namespace {

// Runs the two clip functions, one per axis, over tables of segments and compares all four
// coordinates with the expected ones. The rectangle spans x from 100 to 200 and y from 50 to 150.
// A cut end is placed one unit outside the edge, at 99 or 201 in x and 49 or 151 in y, while its
// other coordinate is taken at the edge itself.
const ClipRect kRect{100, 200, 50, 150};

struct Fall {
    const char *name;
    std::array<qint32, 4> ein;
    std::array<qint32, 4> aus;
};

void pruefe(const Fall *von, const Fall *bis,
            void (*clip)(const ClipRect &, qint32 &, qint32 &, qint32 &, qint32 &)) {
    for (const Fall *f = von; f != bis; ++f) {
        // Binds to a copy of the input, so the clip function can write through its references
        // without changing the table.
        auto [x1, y1, x2, y2] = f->ein;
        clip(kRect, x1, y1, x2, y2);
        EXPECT_EQ((std::array<qint32, 4>{x1, y1, x2, y2}), f->aus) << f->name;
    }
}

// From (150, 100) to (250, 200) the line meets x = 200 at y = 150, giving (201, 150). Vertical
// segments come back unchanged, even outside the rectangle.
TEST(Clip, LineX) {
    const Fall faelle[] = {
        {"inside", {120, 60, 180, 140}, {120, 60, 180, 140}},
        {"ends on the right edge", {150, 100, 200, 120}, {150, 100, 200, 120}},
        {"crosses the right edge", {150, 100, 250, 200}, {150, 100, 201, 150}},
        {"crosses the left edge", {50, 100, 150, 200}, {99, 150, 150, 200}},
        {"crosses both", {0, 0, 300, 300}, {99, 100, 201, 200}},
        {"wholly right: x1 stays", {250, 100, 300, 150}, {250, 100, 201, 50}},
        {"wholly left: x2 stays", {0, 100, 50, 150}, {99, 200, 50, 150}},
        {"vertical", {300, 0, 300, 500}, {300, 0, 300, 500}},
        {"crossing at 104.5 rounds to 104", {191, 100, 211, 110}, {191, 100, 201, 104}},
        {"crossing at 105.5 rounds to 106", {189, 100, 211, 111}, {189, 100, 201, 106}},
    };
    pruefe(std::begin(faelle), std::end(faelle), grafik::ClipLineX);
}

// Unlike in x, a segment wholly outside has both ends moved, so it shrinks to one point: (100, 0)
// to (200, 20), extended to y = 50, gives x = 350 twice.
TEST(Clip, LineY) {
    const Fall faelle[] = {
        {"inside", {120, 60, 180, 140}, {120, 60, 180, 140}},
        {"ends on the lower edge", {100, 100, 120, 150}, {100, 100, 120, 150}},
        {"crosses the lower edge", {100, 100, 200, 200}, {100, 100, 150, 151}},
        {"crosses the upper edge", {100, 100, 200, 0}, {100, 100, 150, 49}},
        {"crosses both", {100, 0, 200, 200}, {125, 49, 175, 151}},
        {"wholly above", {100, 0, 200, 20}, {350, 49, 350, 49}},
        {"wholly below", {100, 300, 200, 400}, {-50, 151, -50, 151}},
        {"horizontal", {0, 300, 500, 300}, {0, 300, 500, 300}},
        {"upward across both", {100, 200, 200, 0}, {125, 151, 175, 49}},
    };
    pruefe(std::begin(faelle), std::end(faelle), grafik::ClipLineY);
}

TEST(Clip, WideRectangleBeyond16Bits) {
    const ClipRect r{0, 100000, 0, 50000};
    qint32 x1 = 50000, y1 = 25000, x2 = 150000, y2 = 25000;
    grafik::ClipLineX(r, x1, y1, x2, y2);
    EXPECT_EQ(x2, 100001);
    EXPECT_EQ(y2, 25000);
}

}  // namespace

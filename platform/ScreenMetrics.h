#pragma once
// Twips (1/1440 inch) as the stored layouts measure sizes, and their relation
// to screen pixels: twips per pixel = 1440 / logical DPI (15 at 96 DPI).
// The screen's DPI comes from a source the window layer installs
// (platform::installScreenMetrics() in platform/ui/QtScreenMetrics.h); without
// one, 96 DPI is assumed. Tests fix the value with setTwipsPerPixelOverride.

namespace platform {

// 1440 / logical DPI, rounded to a whole number (at least 1).
int twipsPerPixel();
// twips / twipsPerPixel(), rounded to the nearest pixel.
int twipsToPixels(int twips);
// pixels * twipsPerPixel().
int pixelsToTwips(int pixels);

// Fixes twipsPerPixel() (tests); 0 or less goes back to the screen's value.
void setTwipsPerPixelOverride(int twipsPerPixel);
// Installs the function that tells the logical DPI of the screen (nullptr:
// assume 96). A source returning 0 or less counts as 96 as well.
void setLogicalDpiSource(double (*source)());

}  // namespace platform

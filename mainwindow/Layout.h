#pragma once
// The window's layout rules in twips: its minimum size, the splitter's
// bounds, the tab strip's width and where the report preview lies over it.
#include <QRect>
#include <QtGlobal>

namespace mainwindow {

// Neither side of the window may be smaller (twips).
constexpr qint32 kMinWindowTwips = 3000;
// The splitter keeps this much room on either side (twips).
constexpr qint32 kSplitterRandTwips = 2000;

// Raises `pos` to 2000 when smaller, then lowers it to `widthTwips` - 2000
// when larger (so a window 4000 wide always gives 2000).
void clampSplitterTwips(qint32 &pos, qint32 widthTwips);

// Width of a tab strip with `tabs` tabs, in pixels.
int tabStripWidthPx(int tabs);

// The report preview's place over the main window whose outer rectangle is
// `windowTwips`: 60 right, 350 down, 125 narrower and 720 lower.
QRect previewPlace(const QRect &windowTwips);

}  // namespace mainwindow

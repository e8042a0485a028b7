#pragma once
// Zoom and scroll of the chart on its view state: the four zooms, the move
// of the window to a scroll position, and what the scroll bars (0..10,000)
// show for the view. These set the view state and the bars' values in it;
// putting them on the widgets and drawing is the chart's part.
#include "chart/ChartAnsicht.h"
#include "chart/ChartDaten.h"

// Time zoom in (span / 2.8) and out (span x 2, at most the data span).
void Graphic_ZoomXIn(ChartAnsicht &a);
void Graphic_ZoomXOut(ChartAnsicht &a);
// Value zoom in (span / 2.6) and out (span x 2.1), re-centred.
void Graphic_ZoomYIn(ChartAnsicht &a, const ChartDaten &d);
void Graphic_ZoomYOut(ChartAnsicht &a, const ChartDaten &d);
// The time window moved to scroll position `position`, snapped to the grid
// (counted from 1 January 1999) and to the start of its week, month or year.
void Graphic_HScroll(ChartAnsicht &a, int position);
// The value range moved to scroll position `position` (0 is the low end of
// the value scroll range), snapped to the grid.
void Graphic_VScroll(ChartAnsicht &a, const ChartDaten &d, int position);
// The time scroll bar for the window and data span; a window at least as
// long as the data span (or a data span of 0 or less) disables btnZoomXMinus.
void Graphic_SetHScrollBar(ChartAnsicht &a);
// The value scroll bar for the value range; nothing while bScrollSperre is
// raised. A range at least as large as the scroll range disables
// btnZoomYMinus.
void Graphic_SetVScrollBar(ChartAnsicht &a, const ChartDaten &d);

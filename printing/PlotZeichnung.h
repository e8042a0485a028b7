#pragma once
// What the pipeline potential profile draws on a page after its frame: the
// station axis with the point symbols and labels, the potential curves with
// their markers and the minimum and maximum of the page, and the section
// values (current density and coating resistance) above the plot area. Each
// reads the page geometry and the point sets of the PlotReport it is given.
#include "printing/PlotReport.h"

namespace printing {

// The three drawing steps, for PlotReport::zeichner.
PlotZeichner plotZeichnung();

// The station axis and the points of set `set` on the current page; sets the
// plot area's right edge and may end the page earlier (Fit_PlotBereich).
void Draw_Stationen(PlotReport &r, int set);
// Pulls lPageEnd back to the last full 100 m before the first label of the
// current series that does not fit; the page is never cut to nothing.
void Fit_PlotBereich(PlotReport &r);
// The type symbol and the current of point `i` of set `set`.
void Draw_MesspunktSymbol(PlotReport &r, int i, int set);
// The ohm sign lying on its side, its feet at x from y up, with the pen set.
void Draw_Ohmzeichen(PlotReport &r, int x, int y);
// Curve 1 (Ein), 2 (Aus) or 3 (AC) of set `set`.
void Draw_Kurve(PlotReport &r, int curve, int set);
// Marker kind 1 diamond, 2 diagonal cross, 4 square around (x, y).
void Draw_Marker(PrintDoc &doc, int x, int y, int kind);
// The sections of set `set` with their current density and coating resistance.
void Draw_Stromdichte(PlotReport &r, int set);
// Places the coating resistance texts of the page (comparison series first)
// so that none touches another: each is moved down its tick as far as
// needed. The text rows placed afterwards keep clear of them.
void planeWiderstaende(PlotReport &r);

// The text of a current (mA) beside a point symbol: A from 1 A on, mA below.
QString PlotStromText(double mA);

}  // namespace printing

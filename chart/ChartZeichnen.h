#pragma once
// The drawing of the measurement chart on a canvas: frame, legend and title,
// unit captions, the time and value axes with their labels and dotted grids,
// the ticked series with their markers, the comment labels, the right-hand
// current axis and the protection criterion. Reads the store, the view state,
// the current selection and the chart flags; writes only the canvas and the
// drawing's own state.
#include <QtGlobal>

#include <array>
#include <vector>

#include "chart/ChartAnsicht.h"
#include "chart/ChartCanvas.h"
#include "chart/ChartDaten.h"
#include "chart/Clip.h"

namespace grafik {

// What a drawing reads of the window's controls.
struct ZeichenEingaben {
    // Series boxes chkChart 0 to 8 ticked.
    std::array<bool, 9> kasten{};
    // The comments box chkGrid3 ticked.
    bool kommentare = false;
    // The colour depth as the table engine keeps it (below 1024: 8 bits or
    // fewer per pixel).
    int lMaxColors = 9999;
    // Size of the picture, twips.
    qint32 bildBreite = 0;
    qint32 bildHoehe = 0;
    QRgb hintergrund = qRgb(255, 255, 255);
    // Each stroke drawn by itself instead of one batch per series (the same
    // pixels, slower; for comparison).
    bool einzelStriche = false;
};

// The state a drawing pass leaves behind.
struct ZeichenState {
    bool bRechteAchse = false;
    qint32 lNullLinieY = 0;
    // ChartXPos and lChartErsterPunkt hold this pass's values.
    bool bChartXPosGueltig = false;
    qint32 lChartErsterPunkt = 1;
    // x of each point, indexed like ChartDatum (0 unused).
    std::vector<qint32> ChartXPos = std::vector<qint32>(size_t(kPunkte) + 1, 0);
    ClipRect clip;
};
ZeichenState &zeichenZustand();

// Colour of series 1 to 9.
QRgb reihenFarbe(int art);

// Draws the whole chart. False when it stopped after the unit captions
// because the view state is not set up yet (bGrafikInit clear).
bool Graphic_Draw(ChartCanvas &c, const ChartAnsicht &a, const ChartDaten &d,
                  const ZeichenEingaben &e, ZeichenState &z);
// Draws series `art` (1 to 8 values, 9 comments).
void Graphic_DrawSeries(ChartCanvas &c, int art, const ChartAnsicht &a, const ChartDaten &d,
                        const ZeichenEingaben &e, ZeichenState &z);
// Marker kind 1 (filled square), 2 (square with cut corners) or 3
// (diamond) at (x, y); other kinds draw nothing.
void Graphic_DrawPointMarker(ChartCanvas &c, int art, qint32 x, qint32 y, QRgb farbe);

// Week number with weeks starting on Sunday, week 1 holding 1 January.
int kalenderWoche(const QDate &tag);
// German weekday name.
QString wochentagName(const QDate &tag);

}  // namespace grafik

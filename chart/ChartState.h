#pragma once
// The chart's program-wide state that the main window sets or reads.
#include <QtGlobal>

struct ChartState {
    // While set, Graphic_Init keeps the current time and value window; the
    // main window clears it before a reload that starts with the default
    // window. Graphic_Init sets it at its end.
    bool bGrafikInit = false;
    // True while the chart shows a sensor, false for a measuring point.
    bool bGrafikSensor = false;
    // Set by the chart around its own writes of the scroll bars' values; the
    // scroll handlers return at once while it is set.
    bool bScrollSperre = false;
    // The value window at the chart's start.
    qint32 lGrafikYMin = -5000000;
    qint32 lGrafikYMax = 5000000;

    void reset() { *this = ChartState(); }
};
ChartState &chartState();

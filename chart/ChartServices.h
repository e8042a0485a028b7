#pragma once
// What the main window needs of the measurement chart. The chart draws into
// the main window's chart area and reads the loaded series of the current
// point or sensor. The program installs the chart (chart/Chart.h) on the
// window's controls; tests install it on a bare host or the recording fake
// of testsupport/.
#include <QtGlobal>

// The chart's program-wide state that the main window sets or reads.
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

class ChartServices {
public:
    virtual ~ChartServices() = default;

    // Starts the chart from the loaded series (axes, scroll bars, legend) and
    // draws it; sets bGrafikInit.
    virtual void Graphic_Init() = 0;
    // Redraws from the loaded series.
    virtual void Graphic_Draw() = 0;
    // Moves the visible window to the scroll bar's value and redraws.
    virtual void Graphic_HScroll() = 0;
    virtual void Graphic_VScroll() = 0;
    // Loads the point values of auswahl().MPID / the raw values of auswahl().SensorID.
    virtual void Graphic_LoadMP_MW() = 0;
    virtual void Graphic_LoadSensorMW() = 0;
    // Lays the chart's controls out in the main window's work area.
    virtual void Graphic_SizeControls() = 0;
    virtual void Graphic_ZoomXIn() = 0;
    virtual void Graphic_ZoomXOut() = 0;
    virtual void Graphic_ZoomYIn() = 0;
    virtual void Graphic_ZoomYOut() = 0;
    // Hides the chart's controls (scroll bars, zoom buttons, series boxes).
    virtual void Chart_Hide() = 0;
};

// The program-wide instance; a silent one (does nothing) until a program or a
// test installs its own.
ChartServices &chart();
// Installs `c` (not owned; null restores the silent one).
void setChart(ChartServices *c);

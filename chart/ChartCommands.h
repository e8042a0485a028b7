#pragma once
// What the main window tells the measurement chart to do. The chart draws
// into the main window's chart area and reads the loaded series of the
// current point or sensor. The program's is Chart (chart/Chart.h) on the
// window's controls; the main window's tests hand the window a recording one,
// as they check which operations a command starts, not what is drawn.

class ChartCommands {
public:
    virtual ~ChartCommands() = default;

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
    // The load waits for another program's lock / failed (or waits), and
    // the chart shows a sign that names Esc / F5.
    virtual bool Graphic_Wartet() const { return false; }
    virtual bool Graphic_NichtGelesen() const { return false; }
    // The window's Esc: the wait ends, the values stay not read.
    virtual void Graphic_WartenBeenden() {}
    // The window's F5: a load that failed is made again.
    virtual void Graphic_Nachlesen() {}
};

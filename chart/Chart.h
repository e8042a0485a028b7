#pragma once
// The measurement chart on the main window's controls: loads the series
// store, and zooms and scrolls the view, putting the scroll bars and zoom
// buttons as the view state says. Every change the chart makes to a scroll
// bar runs under bScrollSperre and with the bar's signals blocked, so that
// the window's scroll handlers never answer the chart's own changes.
#include "chart/ChartAnsicht.h"
#include "chart/ChartDaten.h"
#include "chart/ChartHost.h"
#include "chart/ChartServices.h"

class Chart : public ChartServices {
public:
    // `host` is copied; its widgets must outlive the chart. The store and the
    // view state are the program-wide ones.
    explicit Chart(const ChartHost &host);

    const ChartHost &host() const { return m_host; }

    // Start and layout of the chart and hiding its controls: not built yet,
    // they do nothing.
    void Graphic_Init() override {}
    void Graphic_SizeControls() override {}
    void Chart_Hide() override {}

    // Repaints the chart from the store and the view state. Every zoom and
    // scroll ends here; the drawing itself is still to come.
    void Graphic_Draw() override {}

    void Graphic_LoadMP_MW() override;
    void Graphic_LoadSensorMW() override;
    // The time / value window moved to the bar's position. A call while the
    // bar still stands where the chart last left it (the thumb's move and the
    // value change of one drag step) does nothing.
    void Graphic_HScroll() override;
    void Graphic_VScroll() override;
    void Graphic_ZoomXIn() override;
    void Graphic_ZoomXOut() override;
    void Graphic_ZoomYIn() override;
    void Graphic_ZoomYOut() override;

    // Puts the time / value scroll bar as the view state says.
    void Graphic_SetHScrollBar();
    void Graphic_SetVScrollBar();

private:
    // Puts the bars the last operation set and the zoom buttons' states on
    // the widgets.
    void uebernehmen();
    void setzeBalken(QScrollBar *bar, const ChartScrollBalken &b, int *zuletzt);
    void fokusAufBild();

    ChartHost m_host;
    // The bars' positions as the chart last left them (-1: never).
    int m_letzteH = -1;
    int m_letzteV = -1;
};

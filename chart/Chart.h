#pragma once
// The measurement chart on the main window's controls: loads the series
// store, and zooms and scrolls the view, putting the scroll bars and zoom
// buttons as the view state says. Every change the chart makes to a scroll
// bar runs under bScrollSperre and with the bar's signals blocked, so that
// the window's scroll handlers never answer the chart's own changes.
#include "chart/ChartAnsicht.h"
#include "chart/ChartDaten.h"
#include "chart/ChartHost.h"
#include "chart/ChartCommands.h"
#include "chart/ChartState.h"

class Chart : public ChartCommands {
public:
    // `host` is copied; its widgets must outlive the chart. The store and the
    // view state are the program-wide ones.
    explicit Chart(const ChartHost &host);

    const ChartHost &host() const { return m_host; }

    ~Chart() override;

    // Starts the chart from the loaded store: a first start (bGrafikInit
    // clear) with the default window and value range and the series boxes
    // reset, or a restart that keeps them.
    void Graphic_Init() override;
    // Places picture, series and filter boxes, scroll bars and zoom buttons
    // over the table's place, computes the plot rectangle and draws.
    void Graphic_SizeControls() override;
    // Hides both scroll bars, the zoom buttons and the nine series boxes.
    void Chart_Hide() override;
    // Paints the chart from the store and the view state into the picture.
    // Every zoom and scroll ends here.
    void Graphic_Draw() override;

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
    void startHinweis();
    void legendeErsterStart();
    void filterErsterStart();
    void datenSpanne(bool ersterStart);
    // Both place their boxes and return the pixels they cover (area
    // coordinates).
    QRect legendeSetzen(qint32 left0, qint32 top0, qint32 h);
    // `legende`: the pixels the series boxes cover.
    QRect filterSetzen(qint32 left0, qint32 top0, qint32 h, const QRect &legende);
    // The plot's top edge (twips of the picture, `bildBreite` wide) below
    // the header whose boxes cover `kopf` (pixels, area coordinates).
    qint32 obenUnterDemKopf(const QRect &kopf, double bildBreite) const;
    void setzen(QWidget *w, double links, double oben, double breite, double hoehe);
    void sanduhr(bool an);

    ChartHost m_host;
    // The bars' positions as the chart last left them (-1: never).
    int m_letzteH = -1;
    int m_letzteV = -1;
    // The hourglass is up (a drawing without the view state leaves it up).
    bool m_sanduhr = false;
};

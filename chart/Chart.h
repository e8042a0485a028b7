#pragma once
// The measurement chart on the main window's controls: loads the series
// store, and zooms and scrolls the view, putting the scroll bars and zoom
// buttons as the view state says. Every change the chart makes to a scroll
// bar runs under bScrollSperre and with the bar's signals blocked, so that
// the window's scroll handlers never answer the chart's own changes.
#include "chart/ChartAnsicht.h"
#include "chart/ChartCommands.h"
#include "chart/ChartDaten.h"
#include "chart/ChartHost.h"
#include "chart/ChartState.h"
#include "sitedb/Datenbank.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

class QTimer;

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

    // A load never waits for another program's lock. Where one holds the
    // file, the chart shows the wait's sign (the picture says so, a busy
    // pointer over it, the status bar) and reads again every kNachleseMs
    // until the lock is gone, then starts with the values, as long as the
    // selection names the point or sensor it waits for (while the node
    // clicked is not read, its build loads the chart again); the window's
    // Esc (Graphic_WartenBeenden) or another view ends the wait. A load
    // that failed draws a notice with the file and the cause in place of
    // the curves (never an empty chart, as if there were no values); the
    // window's F5 (Graphic_Nachlesen) reads again.
    void Graphic_LoadMP_MW() override;
    void Graphic_LoadSensorMW() override;
    static constexpr int kNachleseMs = 250;
    // Why the last load failed (none: it succeeded).
    const DbFehler &ladefehler() const { return m_ladefehler; }
    // The chart waits for another program's lock to read its values.
    bool wartet() const;
    bool Graphic_Wartet() const override { return wartet(); }
    bool Graphic_NichtGelesen() const override { return m_ladefehler.vorhanden() && gezeigt(); }
    void Graphic_WartenBeenden() override;
    void Graphic_Nachlesen() override;
    // The notice drawn in place of the curves while the chart waits or
    // after a load that failed: the wait and its keys, or the file, the
    // cause and F5 (none after a load that succeeded).
    QStringList hinweiszeilen() const;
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
    // Which values the chart shows.
    enum class Quelle {
        Keine,
        Punkt,
        Sensor,
    };
    // Loads the values of `m_quelle`; on a lock the wait begins.
    void lade();
    // Reads again while the chart waits (its timer) or on F5.
    void nachlesen();
    // Ends the wait for the lock (Esc, another view): the values stay not read.
    void beendeWarten();
    // The notice drawn in place of the curves after a load that failed.
    void zeichneHinweis();
    void zeigeStand();
    bool gezeigt() const;
    // The point (or sensor) the selection names for the chart's values.
    qint32 gewaehlt() const;

    Quelle m_quelle = Quelle::Keine;
    DbFehler m_ladefehler;
    // The point or sensor of the last load.
    qint32 m_fuer = 0;
    // A child of the picture: it goes with it.
    QPointer<QTimer> m_nachlese;
    bool m_standGezeigt = false;

    ChartHost m_host;
    // The bars' positions as the chart last left them (-1: never).
    int m_letzteH = -1;
    int m_letzteV = -1;
    // The hourglass is up (a drawing without the view state leaves it up).
    bool m_sanduhr = false;
};

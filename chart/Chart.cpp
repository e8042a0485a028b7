/*
 * Ties the chart's values and view state to the Qt controls around the picture. A load call
 * records the source and reads the values without drawing them; if the database is locked, a timer
 * repeats the read. Graphic_Init() then sets the time span, lays out the controls and draws, and a
 * cleared bGrafikInit makes it start afresh. Scroll and zoom calls change the shared ChartAnsicht
 * first, then uebernehmen() carries bar and button states to the widgets, then Graphic_Draw()
 * repaints. Positions are computed in twips and turned into pixels when a widget is placed.
 */
#include "chart/Chart.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>

#include <optional>

#include <algorithm>
#include <climits>
#include <cmath>

#include "chart/ChartCanvas.h"
#include "chart/ChartLaden.h"
#include "chart/ChartWidget.h"
#include "chart/ChartZeichnen.h"
#include "chart/ChartZoom.h"
#include "platform/Clock.h"
#include "platform/ScreenMetrics.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"

Chart::Chart(const ChartHost &host) : m_host(host) {}

// Keeps the source so that a repeated read fetches the same kind of values. The picture is
// unchanged until Graphic_Init() or Graphic_Draw() runs.
void Chart::Graphic_LoadMP_MW() {
    m_quelle = Quelle::Punkt;
    lade();
}

void Chart::Graphic_LoadSensorMW() {
    m_quelle = Quelle::Sensor;
    lade();
}

// isHidden() looks at the picture's own flag, so a picture inside a window not yet on screen still
// counts as shown. Without a view type pointer the chart view is assumed.
bool Chart::gezeigt() const {
    return m_host.picGraphic && !m_host.picGraphic->isHidden() &&
           (!m_host.iExplorerViewType || *m_host.iExplorerViewType == 1);
}

// The running timer is itself the record of waiting. Status text, notice and colour all depend on
// it, so it must be switched before they are refreshed.
bool Chart::wartet() const {
    return m_nachlese && m_nachlese->isActive();
}

void Chart::lade() {
    if (m_quelle == Quelle::Keine)
        return;
    // Remembers what this read was for; the timer compares it with the current selection before it
    // reads again.
    m_fuer = gewaehlt();
    m_ladefehler = m_quelle == Quelle::Punkt ? grafik::ladePunktwerte(chartDaten(), m_host)
                                             : grafik::ladeSensorwerte(chartDaten(), m_host);
    const bool sperre = m_ladefehler.art == DbFehlerart::Gesperrt;
    // The timer is created once, as a child of the picture. Without a picture there is none, so a
    // lock is then reported like any other failed read.
    if (m_host.picGraphic && !m_nachlese) {
        m_nachlese = new QTimer(m_host.picGraphic);
        m_nachlese->setInterval(kNachleseMs);
        QObject::connect(m_nachlese, &QTimer::timeout, m_host.picGraphic, [this] {
            // Waiting ends once the chart is out of view, but the load error stays, so
            // Graphic_Nachlesen() can still read later.
            if (!gezeigt()) {
                beendeWarten();
                return;
            }
            // The selection names another point or sensor while the node
            // clicked is not read: its build loads the chart again.
            if (gewaehlt() != m_fuer)
                return;
            nachlesen();
        });
    }
    // A timer already running is not restarted, so repeated refusals keep its rhythm. Success and
    // errors other than a lock both stop it.
    if (m_nachlese) {
        if (sperre && !m_nachlese->isActive())
            m_nachlese->start();
        else if (!sperre)
            m_nachlese->stop();
        m_host.picGraphic->setCursor(sperre ? Qt::BusyCursor : Qt::ArrowCursor);
    }
    // Must come after the timer is switched, because the text depends on wartet().
    zeigeStand();
}

qint32 Chart::gewaehlt() const {
    return m_quelle == Quelle::Sensor ? auswahl().SensorID : auswahl().MPID;
}

// Reads again for both the timer and Graphic_Nachlesen(), and rebuilds the chart only when there
// is something new to show.
void Chart::nachlesen() {
    // Taken before lade(), which may start or stop the timer and so change the answer.
    const bool warGesperrt = wartet();
    {
        // The wait tries again and again: its refusals are logged once.
        std::optional<DbOhneLog> still;
        // The optional limits the log suppression to this block and to repeats; the first refusal
        // is still logged.
        if (warGesperrt)
            still.emplace();
        lade();
    }
    // Still locked while already waiting: the notice is on screen and nothing has changed. A lock
    // met for the first time goes on, so that the waiting notice gets drawn.
    if (m_ladefehler.art == DbFehlerart::Gesperrt && warGesperrt)
        return;
    // The values (or why they could not be read) as a new start shows them.
    chartState().bGrafikInit = false;
    Graphic_Init();
}

// Leaves m_ladefehler as it is, so after a lock the status text changes from waiting to the
// request to press F5.
void Chart::beendeWarten() {
    if (m_nachlese)
        m_nachlese->stop();
    if (m_host.picGraphic)
        m_host.picGraphic->setCursor(Qt::ArrowCursor);
    zeigeStand();
}

// The redraw replaces the black waiting notice with the red error notice.
void Chart::Graphic_WartenBeenden() {
    if (!wartet())
        return;
    beendeWarten();
    Graphic_Draw();
}

// Does nothing after a successful load; values already read are not fetched again here.
void Chart::Graphic_Nachlesen() {
    if (m_ladefehler.vorhanden())
        nachlesen();
}

void Chart::zeigeStand() {
    if (!m_host.standZeigen)
        return;
    if (!m_ladefehler.vorhanden()) {
        // Clears the status text only if this chart set it, so a message from elsewhere is not
        // wiped by a successful load.
        if (m_standGezeigt)
            m_host.standZeigen(QString(), false);
        m_standGezeigt = false;
        return;
    }
    m_standGezeigt = true;
    // The words that matter first: the status bar cuts the end.
    if (wartet()) {
        m_host.standZeigen(QStringLiteral("Grafik nicht gelesen – kommt von selbst, sobald die "
                                          "Datenbank frei ist (Esc bricht ab)"),
                           false);
        return;
    }
    // The cause and the file stand in the notice in place of the curves.
    m_host.standZeigen(QStringLiteral("Grafik nicht gelesen – F5 liest sie erneut."), true);
}

// Waiting is tested first because a lock is also a load error and would otherwise get the general
// text. An empty list means there is nothing to report.
QStringList Chart::hinweiszeilen() const {
    if (wartet())
        return {QStringLiteral("Die Datenbank ist von einem anderen Programm gesperrt."),
                QStringLiteral("Die Messwerte werden gelesen, sobald sie frei ist …"),
                QStringLiteral("Esc bricht das Warten ab.")};
    if (!m_ladefehler.vorhanden())
        return {};
    return {QStringLiteral("Die Messwerte konnten nicht gelesen werden:"),
            QDir::toNativeSeparators(Programm.sDBPath), m_ladefehler.meldung(),
            QStringLiteral("F5 liest sie erneut.")};
}

void Chart::zeichneHinweis() {
    grafik::ChartWidget *pic = m_host.picGraphic;
    if (!pic)
        return;
    const ChartAnsicht &a = chartAnsicht();
    QImage &bild = pic->bild();
    bild.fill(pic->hintergrund());
    const QStringList zeilen = hinweiszeilen();
    // Black while waiting, dark red once the read has failed for good or the wait was ended.
    const QRgb farbe = wartet() ? qRgb(0, 0, 0) : qRgb(192, 0, 0);
    {
        grafik::BildCanvas c(bild, a.sngPixelX, a.lPixelY);
        // Canvas coordinates are twips: the text starts 20 pixels from the left and a third of the
        // way down. The line step of 300 twips is 20 pixels at 15 twips per pixel.
        const double x = 20 * double(a.sngPixelX);
        double y = bild.height() * double(a.lPixelY) / 3;
        for (const QString &z : zeilen) {
            c.text(x, y, z, grafik::Ausrichtung::LinksOben, grafik::Schrift{10, false}, farbe);
            y += 300;
        }
    }
    pic->update();
}

// A value equal to the last one taken over is ignored, so a report without movement costs no
// redraw. The global function of the same name computes the new window; this method only brings it
// to the screen.
void Chart::Graphic_HScroll() {
    if (!m_host.HScroll1 || m_host.HScroll1->value() == m_letzteH)
        return;
    ::Graphic_HScroll(chartAnsicht(), m_host.HScroll1->value());
    uebernehmen();
    Graphic_Draw();
    fokusAufBild();
}

void Chart::Graphic_VScroll() {
    if (!m_host.VScroll1 || m_host.VScroll1->value() == m_letzteV)
        return;
    ::Graphic_VScroll(chartAnsicht(), chartDaten(), m_host.VScroll1->value());
    uebernehmen();
    Graphic_Draw();
    fokusAufBild();
}

void Chart::Graphic_ZoomXIn() {
    ::Graphic_ZoomXIn(chartAnsicht());
    uebernehmen();
    Graphic_Draw();
}

void Chart::Graphic_ZoomXOut() {
    ::Graphic_ZoomXOut(chartAnsicht());
    uebernehmen();
    Graphic_Draw();
}

void Chart::Graphic_ZoomYIn() {
    ::Graphic_ZoomYIn(chartAnsicht(), chartDaten());
    uebernehmen();
    Graphic_Draw();
}

void Chart::Graphic_ZoomYOut() {
    ::Graphic_ZoomYOut(chartAnsicht(), chartDaten());
    uebernehmen();
    Graphic_Draw();
}

void Chart::Graphic_SetHScrollBar() {
    ::Graphic_SetHScrollBar(chartAnsicht());
    uebernehmen();
}

void Chart::Graphic_SetVScrollBar() {
    ::Graphic_SetVScrollBar(chartAnsicht(), chartDaten());
    uebernehmen();
}

// Bars are written only when the calculation marked them as set, and the marks are then cleared so
// that a later call cannot put back an old position. The buttons are written on each call.
void Chart::uebernehmen() {
    ChartAnsicht &a = chartAnsicht();
    if (a.hBalkenGesetzt)
        setzeBalken(m_host.HScroll1, a.hBalken, &m_letzteH);
    if (a.vBalkenGesetzt)
        setzeBalken(m_host.VScroll1, a.vBalken, &m_letzteV);
    a.hBalkenGesetzt = false;
    a.vBalkenGesetzt = false;
    const std::pair<QAbstractButton *, bool> knoepfe[] = {
        {m_host.btnZoomXPlus, a.zoomXPlus},
        {m_host.btnZoomXMinus, a.zoomXMinus},
        {m_host.btnZoomYPlus, a.zoomYPlus},
        {m_host.btnZoomYMinus, a.zoomYMinus},
    };
    for (const auto &[knopf, an] : knoepfe)
        if (knopf)
            knopf->setEnabled(an);
}

// Does nothing without a bar. The value is read back at the end because Qt may have limited it to
// the range; the scroll handlers compare against what the bar really holds.
void Chart::setzeBalken(QScrollBar *bar, const ChartScrollBalken &b, int *zuletzt) {
    if (!bar)
        return;
    // Lowering the maximum would move the value and report it: the whole
    // change runs with the bar's signals blocked.
    const bool vorher = chartState().bScrollSperre;
    // The earlier lock state is restored afterwards, so a caller that already holds the lock keeps
    // it.
    chartState().bScrollSperre = true;
    {
        const QSignalBlocker sperre(bar);
        bar->setRange(b.minimum, b.maximum);
        bar->setSingleStep(b.kleinerSchritt);
        bar->setPageStep(b.grosserSchritt);
        // Set after the range, since Qt would clamp the new position to the old limits.
        bar->setValue(b.position);
    }
    chartState().bScrollSperre = vorher;
    *zuletzt = bar->value();
}

void Chart::fokusAufBild() {
    if (m_host.picGraphic)
        m_host.picGraphic->setFocus();
}

// --- start, layout, drawing ---------------------------------------------------

namespace {

// Design width of the series boxes, twips.
constexpr double kKastenBreite = 735;

// Indexed like chkChart, so box i has the same colour at the first start and after each layout.
constexpr QRgb kKastenFarben[9] = {qRgb(0, 0, 255),   qRgb(255, 0, 0),   qRgb(0, 128, 0),
                                   qRgb(0, 0, 128),   qRgb(128, 0, 0),   qRgb(0, 64, 0),
                                   qRgb(0, 128, 255), qRgb(255, 0, 255), qRgb(127, 127, 0)};

bool selvaro() {
    return Programm.KundenProfil == QLatin1String("SELVARO_CV");
}

// In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4. The
// result must fit into 32 bits.
qint32 rund(double v) {
    return qint32(std::nearbyint(v));
}

// Text and background are each set for two palette roles, so the colours do not depend on which
// role a style uses. The background is filled only where autoFillBackground is on, which
// legendeErsterStart() sees to.
void kastenFarbe(QCheckBox *k, QRgb text, QRgb hinten) {
    QPalette pal = k->palette();
    pal.setColor(QPalette::WindowText, QColor(text));
    pal.setColor(QPalette::ButtonText, QColor(text));
    pal.setColor(QPalette::Window, QColor(hinten));
    pal.setColor(QPalette::Button, QColor(hinten));
    k->setPalette(pal);
    k->setBackgroundRole(QPalette::Window);
}

}  // namespace

// The override cursor belongs to the whole application and would outlive the chart, so it is given
// back first.
Chart::~Chart() {
    sanduhr(false);
    // The timer calls this chart; where the picture still stands, it goes
    // now.
    delete m_nachlese.data();
}

// Qt stacks override cursors, and each one set needs its own restore. The flag keeps the pair
// balanced when Graphic_Draw() asks for the hourglass several times in a row.
void Chart::sanduhr(bool an) {
    if (an == m_sanduhr)
        return;
    if (an)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
    m_sanduhr = an;
}

void Chart::Graphic_Draw() {
    grafik::ChartWidget *pic = m_host.picGraphic;
    if (!pic)
        return;
    if (m_ladefehler.vorhanden()) {
        zeichneHinweis();
        return;
    }
    // Stays on when the drawing function returns false; a later call that returns true takes it
    // away.
    sanduhr(true);
    const ChartAnsicht &a = chartAnsicht();
    QImage &bild = pic->bild();
    grafik::ZeichenEingaben e;
    // A missing box counts as unticked. Visibility is not considered, so a hidden box that is
    // ticked still passes its tick to the drawing.
    for (size_t i = 0; i < e.kasten.size(); ++i)
        e.kasten[i] = m_host.chkChart[i] && m_host.chkChart[i]->isChecked();
    e.kommentare = m_host.chkGrid3 && m_host.chkGrid3->isChecked();
    e.lMaxColors = m_host.lMaxColors ? *m_host.lMaxColors : 9999;
    e.bildBreite = rund(bild.width() * double(a.sngPixelX));
    e.bildHoehe = bild.height() * a.lPixelY;
    e.hintergrund = pic->hintergrund();
    bool ganz;
    {
        grafik::BildCanvas c(bild, a.sngPixelX, a.lPixelY);
        ganz = grafik::Graphic_Draw(c, a, chartDaten(), e, grafik::zeichenZustand());
    }
    pic->update();
    if (ganz)
        sanduhr(false);
}

void Chart::startHinweis() {
    grafik::ChartWidget *pic = m_host.picGraphic;
    if (!pic)
        return;
    const ChartAnsicht &a = chartAnsicht();
    QImage &bild = pic->bild();
    {
        grafik::BildCanvas c(bild, a.sngPixelX, a.lPixelY);
        c.text(bild.width() * double(a.sngPixelX) / 2.5, bild.height() * double(a.lPixelY) / 2,
               QStringLiteral("Grafik wird initialisiert ..."), grafik::Ausrichtung::LinksOben,
               grafik::Schrift{10, false}, qRgb(0, 0, 0));
    }
    // repaint() paints at once, whereas update() would wait for the event loop, which
    // Graphic_Init() does not return to before its work is done.
    pic->repaint();
}

// Ends the wait first, so that the busy cursor and the waiting text do not outlast the chart view.
// The picture itself is not hidden here.
void Chart::Chart_Hide() {
    beendeWarten();
    QWidget *const steuer[] = {m_host.HScroll1,     m_host.VScroll1,      m_host.btnZoomYPlus,
                               m_host.btnZoomXPlus, m_host.btnZoomYMinus, m_host.btnZoomXMinus};
    for (QWidget *w : steuer)
        if (w)
            w->hide();
    for (QCheckBox *k : m_host.chkChart)
        if (k)
            k->hide();
}

// Run after a load. With bGrafikInit cleared it resets axes, legend and filters; with it set, the
// value range and the window's end are not reset here.
void Chart::Graphic_Init() {
    ChartAnsicht &a = chartAnsicht();
    chartState().bScrollSperre = false;
    const int tpp = platform::twipsPerPixel();
    // Every twips conversion below divides or multiplies by these two, so they are set before any
    // layout.
    a.sngPixelX = float(tpp);
    a.lPixelY = tpp;
    if (m_host.iExplorerViewType)
        *m_host.iExplorerViewType = 1;
    const bool ersterStart = !chartState().bGrafikInit;
    if (ersterStart) {
        Graphic_SizeControls();
        if (m_host.picGraphic)
            m_host.picGraphic->bild().fill(m_host.picGraphic->hintergrund());
        Graphic_Draw();
        if (m_host.picGraphic)
            m_host.picGraphic->show();
        if (m_host.Grid1)
            m_host.Grid1->hide();
        startHinweis();
        a.zoomXPlus = a.zoomXMinus = a.zoomYPlus = a.zoomYMinus = true;
        uebernehmen();
        legendeErsterStart();
        filterErsterStart();
    }
    // Comes before the window is set, because a first start shows the whole data span.
    datenSpanne(ersterStart);
    if (ersterStart) {
        // The span is the difference of the two limits, 5000000 - (-5000000) = 10000000, and the
        // three must stay consistent.
        a.lWertVon = -5000000;
        a.lWertBis = 5000000;
        a.lWertSpanne = 10000000;
        Graphic_StepYAxis(a);
        Graphic_SetVScrollBar();
        a.dFensterBis = a.dDatenBis;
        a.dFensterVon = a.dDatenVon;
        a.lZeitSpanne = grafik::sekunden(a.dFensterVon, a.dFensterBis);
    }
    chartState().bGrafikInit = false;
    Graphic_StepXAxis(a);
    Graphic_SetHScrollBar();
    Graphic_SizeControls();
    // The time axis starts at the first value shown at the earliest, not
    // where the span's rung would reach back to.
    if (a.dFensterVon < a.dDatenVon)
        a.dFensterVon = a.dDatenVon;
    // The bar and the layout are done a second time because the start of the window may just have
    // been moved; the first pass used the start before that limit.
    chartState().bGrafikInit = true;
    Graphic_SetHScrollBar();
    Graphic_SizeControls();
    if (m_host.TreeView1 && m_host.TreeView1->isVisible())
        m_host.TreeView1->setFocus();
    if (m_host.picGraphic)
        m_host.picGraphic->show();
}

// Sets the time range of the data: from the first value, or two hours before the end if nothing is
// loaded, up to the coming midnight.
void Chart::datenSpanne(bool ersterStart) {
    ChartAnsicht &a = chartAnsicht();
    const ChartDaten &d = chartDaten();
    // The end is the midnight after today, so today's values fit in: on 15 May it is 16 May 00:00.
    // The local date is stored as UTC, which keeps daylight saving shifts out of the arithmetic.
    a.dDatenBis = QDateTime(platform::today(), QTime(0, 0), Qt::UTC).addDays(1);
    // Values count from 1, and the first is taken as the earliest. On later calls the start can
    // move back to an earlier value but not forward.
    if (d.ChartAnzahl > 0) {
        const QDateTime erster = d.ChartDatum(1);
        if (ersterStart || a.dDatenVon > erster)
            a.dDatenVon = erster;
    } else if (ersterStart || !a.dDatenVon.isValid()) {
        // Nothing loaded: the slot at index 1 may hold an earlier load's date.
        a.dDatenVon = a.dDatenBis.addSecs(-7200);
    }
    // Compares calendar months, not days. With an end in May 2024, a start in May 2023 is 12
    // months back and stays; one in April 2023 is 13 back and becomes 1 April 2023. Years before
    // 1980 are raised to 1980.
    const QDate von = a.dDatenVon.date(), bis = a.dDatenBis.date();
    if (12 * bis.year() + bis.month() - (12 * von.year() + von.month()) > 12)
        a.dDatenVon =
            QDateTime(QDate(std::max(von.year(), 1980), von.month(), 1), QTime(0, 0), Qt::UTC);
}

// Applies the starting colours, ticks and visibility of the nine boxes; later layouts leave the
// ticks alone, so the user's choice survives resizing.
void Chart::legendeErsterStart() {
    const auto &k = m_host.chkChart;
    const QRgb hinten = m_host.picGraphic ? m_host.picGraphic->hintergrund() : qRgb(255, 255, 255);
    const bool korrosion = auswahl().Korrosionsmeter != 0;
    // shown, ticked (-1: left as it is)
    const int ein[9][2] = {{1, 1},  {1, 1}, {1, 0}, {1, -1}, {-1, 0},
                           {0, -1}, {1, 0}, {1, 0}, {1, 0}};
    for (int i = 0; i < 9; ++i) {
        if (!k[size_t(i)])
            continue;
        k[size_t(i)]->setAutoFillBackground(true);
        kastenFarbe(k[size_t(i)], kKastenFarben[i], hinten);
        if (ein[i][1] >= 0)
            k[size_t(i)]->setChecked(ein[i][1] == 1);
        // Box 4 has -1 in the first column because its visibility depends on the selection and the
        // profile, not on the table.
        const bool zeigen = i == 4 ? !korrosion && !selvaro() : ein[i][0] == 1;
        k[size_t(i)]->setVisible(zeigen);
    }
    if (selvaro()) {
        for (int i : {1, 4, 7, 8, 2, 5})
            if (k[size_t(i)])
                k[size_t(i)]->hide();
        // The table above ticks box 1, and a hidden box still counts when drawing, so hiding it
        // alone would leave its curve on.
        if (k[1])
            k[1]->setChecked(false);
    }
}

void Chart::filterErsterStart() {
    if (m_host.chkGrid) {
        m_host.chkGrid->setText(QStringLiteral("nur 00:00-05:00"));
        m_host.chkGrid->show();
    }
    // Only the sensor chart gives this box its caption and clears it; otherwise both stay as they
    // were.
    if (chartState().bGrafikSensor && m_host.chkGrid2) {
        m_host.chkGrid2->setText(QStringLiteral("nur DX-Kanal B"));
        m_host.chkGrid2->setChecked(false);
    }
    if (m_host.chkGrid3) {
        m_host.chkGrid3->setText(QStringLiteral("Kommentare"));
        m_host.chkGrid3->setVisible(!chartState().bGrafikSensor);
    }
    if (selvaro())
        for (QCheckBox *f : {m_host.chkGrid, m_host.chkGrid2, m_host.chkGrid3})
            if (f)
                f->hide();
}

// Takes twips in the coordinates of the widget's parent and ignores a missing widget.
void Chart::setzen(QWidget *w, double links, double oben, double breite, double hoehe) {
    if (!w)
        return;
    const ChartAnsicht &a = chartAnsicht();
    const double p = a.sngPixelX, q = a.lPixelY;
    // The edges are rounded, not the size: controls that meet in twips meet
    // in pixels and never cover each other.
    const int x = rund(links / p), y = rund(oben / q);
    // At 15 twips per pixel, two controls 100 twips wide at 100 and 200 get edges at 7, 13 and 20
    // pixels. Rounding the width separately would give 7 + 7 = 14 and cover the neighbour by a
    // pixel.
    w->setGeometry(x, y, std::max(rund((links + breite) / p) - x, 0),
                   std::max(rund((oben + hoehe) / q) - y, 0));
    // Whatever is placed later lies on top, so the order of the calls decides what covers what.
    w->raise();
}

// Places the filter boxes beside the legend or, if they do not fit, below it, and returns the
// covered area in pixels. left0, top0 and h are twips, while legende is in pixels.
QRect Chart::filterSetzen(qint32 left0, qint32 top0, qint32 h, const QRect &legende) {
    const ChartAnsicht &a = chartAnsicht();
    const double p = a.sngPixelX, q = a.lPixelY;
    // The design width, or what the caption needs in the program's font (px).
    const auto breite = [&](QCheckBox *k, double design) {
        return std::max(std::max(rund(design / p), 0), k ? k->sizeHint().width() : 0);
    };
    QRect bedeckt;
    // Returns the right edge of the box placed, in twips.
    const auto setze = [&](QCheckBox *k, double links, double oben, double design) -> double {
        // A missing box still takes up its design width, so the boxes after it keep their places.
        const int pixel = breite(k, design);
        if (!k)
            return links + pixel * p;
        const QRect r(rund(links / p), rund(oben / q), pixel, k->sizeHint().height());
        // The host may place the box itself; it gets the rectangle in pixels, and the same
        // rectangle counts as covered.
        if (m_host.filterKastenSetzen) {
            m_host.filterKastenSetzen(k, r);
        } else {
            k->setGeometry(r);
            k->raise();
        }
        bedeckt |= r;
        return links + pixel * p;
    };
    double x = left0 + 400 * p;
    // Where the boxes would reach past the picture's right edge they take a
    // row of their own below the legend, from its left edge on.
    const int noetig =
        chartState().bGrafikSensor
            ? std::max(breite(m_host.chkGrid, 100 * p), breite(m_host.chkGrid2, 100 * p))
            : breite(m_host.chkGrid2, 140 * p) +
                  std::max(breite(m_host.chkGrid3, 100 * p), breite(m_host.chkGrid, 100 * p));
    // QRect::right() is the last pixel inside, hence the + 1. Without a picture there is no edge
    // and the row never wraps.
    const int rand = m_host.picGraphic ? m_host.picGraphic->geometry().right() + 1 : INT_MAX;
    // Outside the sensor chart, at 15 twips per pixel and design widths, the boxes start 130 + 400
    // = 530 pixels into the picture and need 140 + 100 more, so a picture narrower than 770 pixels
    // wraps them.
    if (rund(x / p) + noetig > rand) {
        x = left0;
        const double unten = (legende.y() + legende.height() + 3) * q;
        if (chartState().bGrafikSensor) {
            const double rechts = setze(m_host.chkGrid, x, unten, 100 * p);
            setze(m_host.chkGrid2, rechts, unten, 100 * p);
        } else {
            const double rechts = setze(m_host.chkGrid2, x, unten, 140 * p);
            // The inner call runs first and its right edge is where the outer box begins, so the
            // row reads chkGrid2, chkGrid3, chkGrid.
            setze(m_host.chkGrid, setze(m_host.chkGrid3, rechts, unten, 100 * p), unten, 100 * p);
        }
        return bedeckt;
    }
    if (chartState().bGrafikSensor) {
        setze(m_host.chkGrid, x, top0, 100 * p);
        setze(m_host.chkGrid2, x, top0 + 20 * q, 100 * p);
    } else {
        // The comment box directly right of the sensor-values box.
        const double rechts = setze(m_host.chkGrid2, x, top0, 140 * p);
        setze(m_host.chkGrid, x, top0 + 1.15 * h, 100 * p);
        setze(m_host.chkGrid3, rechts, top0, 100 * p);
    }
    return bedeckt;
}

// Places and labels the legend boxes and returns their joint area in pixels, which the filter row
// and the top of the plot are worked out from.
QRect Chart::legendeSetzen(qint32 left0, qint32 top0, qint32 h) {
    const ChartAnsicht &a = chartAnsicht();
    const double p = a.sngPixelX;
    const bool sv = selvaro(), korrosion = auswahl().Korrosionsmeter != 0;
    const auto &k = m_host.chkChart;
    const double breite = kKastenBreite;
    // As high as the captions need.
    const double hoehe = k[0] ? k[0]->sizeHint().height() * double(a.lPixelY) : 315;
    const QRgb hinten = m_host.picGraphic ? m_host.picGraphic->hintergrund() : qRgb(255, 255, 255);
    struct Platz {
        int box;
        QString text;
        double links, oben, breite;
    };
    const QString fuellstand = QStringLiteral("Füllstand");
    // Box 5 has no entry and is not placed. Boxes 1, 4 and 7 stand in the second row, h below the
    // first.
    const Platz plaetze[] = {
        {0, sv ? fuellstand : QStringLiteral("Ein"), double(left0), double(top0),
         sv ? 80 * p : breite},
        {1, QStringLiteral("Aus"), double(left0), double(top0 + h), breite},
        {2, QStringLiteral("AC"), left0 + 50 * p, double(top0), breite},
        {3,
         sv          ? fuellstand
         : korrosion ? QStringLiteral("Rate")
                     : QStringLiteral("Ein"),
         left0 + (sv ? 160 : 170) * p, double(top0), sv ? 80 * p : breite},
        {4, QStringLiteral("Aus"), left0 + 170 * p, double(top0 + h), breite},
        {6, sv ? QString() : QStringLiteral("Ein"), left0 + 290 * p, double(top0), breite},
        {7, QStringLiteral("Aus"), left0 + 290 * p, double(top0 + h), breite},
        {8, QStringLiteral("Diff."), left0 + 340 * p, double(top0), breite},
    };
    QRect bedeckt;
    for (const Platz &pl : plaetze) {
        QCheckBox *kasten = k[size_t(pl.box)];
        if (!kasten)
            continue;
        kasten->setText(pl.text);
        kastenFarbe(kasten, kKastenFarben[pl.box], hinten);
        // The design width, or what the caption needs in the program's font.
        const double b = std::max(pl.breite, kasten->sizeHint().width() * p);
        setzen(kasten, pl.links, pl.oben, b, hoehe);
        // Hidden boxes count too, so the plot does not jump when one of them is shown or hidden.
        bedeckt |= kasten->geometry();
    }
    // Set on each layout, not just at the first start, because the selection it depends on can
    // change in between.
    if (k[4])
        k[4]->setVisible(!korrosion && !sv);
    return bedeckt;
}

// Returns the top of the plot in twips, at least 50 pixels down, so that neither boxes nor unit
// captions run into the curves.
qint32 Chart::obenUnterDemKopf(const QRect &kopf, double bildBreite) const {
    const ChartAnsicht &a = chartAnsicht();
    const double p = a.sngPixelX, q = a.lPixelY;
    // The boxes are measured in the surrounding area, the plot inside the picture; subtracting the
    // picture's position brings them together.
    const QPoint bild = m_host.picGraphic ? m_host.picGraphic->pos() : QPoint();
    // The legend's samples hang 20 px below its labels.
    const int unten = std::max(kopf.bottom() + 1 - bild.y(), kLegendeObenPx + 24);
    // The unit captions stand up to 40 px above the plot: left of the
    // legend, and over the right axis from 15 px right of the plot. Where a
    // box reaches over that right caption the plot starts 42 px below the
    // boxes, else 12 px.
    const double rechterRand = bildBreite - 50 * p;
    // In a picture 800 pixels wide the right axis is at 750, so boxes reaching past 765 need the
    // larger gap. If they end at 60 pixels, the plot starts at 102 instead of 72.
    const bool ueberRechterAchse = (kopf.right() + 1 - bild.x()) * p > rechterRand + 15 * p;
    const int abstand = ueberRechterAchse ? 42 : 12;
    return std::max(rund(50 * q), rund((unten + abstand) * q));
}

// Lays out everything from the table's place and the area's height, then draws. The plot's top
// depends on where the boxes ended up, so the plot rectangle comes last.
void Chart::Graphic_SizeControls() {
    ChartAnsicht &a = chartAnsicht();
    const double p = a.sngPixelX, q = a.lPixelY;
    for (QWidget *w : m_host.lblGrid)
        if (w)
            w->hide();
    for (QWidget *w : m_host.txtGrid)
        if (w)
            w->hide();
    ChartPlotRect &r = a.PlotRect;
    r.LegendeX = rund(220 * p);
    // The title line at the top, the legend below it.
    r.LegendeY = kLegendeObenPx * a.lPixelY;
    grafik::ChartWidget *pic = m_host.picGraphic;
    const qint32 left0 = rund((pic ? pic->x() * p : 0) + r.LegendeX - 90 * p);
    const qint32 top0 = r.LegendeY + 5 * a.lPixelY;
    // The rows of boxes lie 0.7 of the design height apart, or a box's
    // height where that is more, so that no box covers the one below.
    const double kastenHoehe = m_host.chkChart[0] ? m_host.chkChart[0]->sizeHint().height() * q : 0;
    // 0.7 * 315 = 220.5 rounds to 220 twips. A box 17 pixels high at 15 twips per pixel takes 255,
    // and then 255 is the distance.
    const qint32 h = std::max(rund(0.7 * 315), rund(kastenHoehe));

    // The table's place and the area's height, twips.
    QWidget *platz = m_host.GridPlatz ? m_host.GridPlatz : m_host.Grid1;
    QRect g = platz ? platz->geometry() : QRect();
    // The geometry is relative to the widget's own parent; mapTo() converts it and needs the area
    // to be an ancestor of the widget.
    if (platz && m_host.Bereich && platz->parentWidget() != m_host.Bereich)
        g.moveTopLeft(platz->mapTo(m_host.Bereich, QPoint(0, 0)));
    const double gL = g.x() * p, gT = g.y() * q, gW = g.width() * p, gH = g.height() * q;
    const double baumH = (m_host.Bereich ? m_host.Bereich->height() : 0) * q;

    // Placed before the boxes because each placement raises its widget; afterwards the picture
    // would cover them. The 250 twips left free on the left and at the bottom are for the scroll
    // bars.
    if (pic)
        setzen(pic, gL + 250, 0, gW - 250, baumH - 250);
    const QRect legende = legendeSetzen(left0, top0, h);
    const QRect kopf = legende | filterSetzen(left0, top0, h, legende);
    // Across the width: 250 for the vertical bar, gW - 750 for this bar and twice 250 for the X
    // buttons, which adds up to gW.
    const double hLinks = gL + 250, hBreite = gW - 750, hOben = gT + gH - 250;
    setzen(m_host.HScroll1, hLinks, hOben, hBreite, 250);
    // Starts below the two Y buttons, 2 * 250 = 500, and ends at baumH - 250, level with the
    // picture's lower edge.
    setzen(m_host.VScroll1, gL, 500, 250, baumH - 750);
    setzen(m_host.btnZoomYPlus, gL, 0, 250, 250);
    setzen(m_host.btnZoomYMinus, gL, 250, 250, 250);
    setzen(m_host.btnZoomXMinus, hLinks + hBreite, hOben, 250, 250);
    setzen(m_host.btnZoomXPlus, hLinks + hBreite + 250, hOben, 250, 250);
    QWidget *const zeigen[] = {m_host.HScroll1,      m_host.VScroll1,      m_host.btnZoomYPlus,
                               m_host.btnZoomYMinus, m_host.btnZoomXMinus, m_host.btnZoomXPlus};
    for (QWidget *w : zeigen)
        if (w)
            w->show();

    const double bildH = baumH - 250, bildW = gW - 250;
    r.Links = rund(50 * p);
    r.Unten = rund(bildH - 50 * q);
    r.Breite = rund(bildW - 100 * p);
    r.Oben = obenUnterDemKopf(kopf, bildW);
    r.Y0 = r.Unten;
    // Negative on purpose: y grows downwards and the height is counted from the bottom line, so a
    // top of 1000 and a bottom of 6000 give -5000.
    r.Hoehe = r.Oben - r.Unten;
    Graphic_Draw();
}

namespace grafik {

// Creates the controls as children of bereich, so Qt deletes them with it, and enters them in the
// host. All start hidden; the chart shows them when it is laid out.
void chartSteuerelementeAnlegen(QWidget *bereich, ChartHost &h) {
    const int tpp = platform::twipsPerPixel();
    // Never less than one pixel. At 15 twips per pixel 735 becomes 49, 315 becomes 21 and 255
    // becomes 17.
    const auto px = [tpp](int twips) { return std::max(int(std::lround(double(twips) / tpp)), 1); };
    h.Bereich = bereich;
    h.picGraphic = new ChartWidget(bereich);
    h.picGraphic->hide();
    static const char *const kaesten[] = {"DC1E", "DC1A", "AC1",  "DC2E", "DC2A",
                                          "AC2",  "MikE", "MikA", "MikD"};
    QFont schrift(QStringLiteral("Arial"));
    schrift.setPointSizeF(8.25);
    for (int i = 0; i < 9; ++i) {
        auto *k = new QCheckBox(QString::fromLatin1(kaesten[i]), bereich);
        k->setObjectName(QStringLiteral("chkChart%1").arg(i));
        k->setFont(schrift);
        k->resize(px(735), px(315));
        k->hide();
        h.chkChart[size_t(i)] = k;
    }
    h.HScroll1 = new QScrollBar(Qt::Horizontal, bereich);
    h.HScroll1->setObjectName(QStringLiteral("HScroll1"));
    h.VScroll1 = new QScrollBar(Qt::Vertical, bereich);
    h.VScroll1->setObjectName(QStringLiteral("VScroll1"));
    struct Knopf {
        // A pointer to member lets one loop fill a different host field for each button.
        QAbstractButton *ChartHost::*ziel;
        const char *name;
        const char *text;
        QString tipp;
    };
    const Knopf knoepfe[] = {
        {&ChartHost::btnZoomXPlus, "btnZoomXPlus", "+", QStringLiteral("X-Achse vergrößern")},
        {&ChartHost::btnZoomXMinus, "btnZoomXMinus", "-", QStringLiteral("X-Achse verkleinern")},
        {&ChartHost::btnZoomYPlus, "btnZoomYPlus", "+", QStringLiteral("Y-Zoom")},
        {&ChartHost::btnZoomYMinus, "btnZoomYMinus", "-", QStringLiteral("Y-Zoom")},
    };
    for (const Knopf &k : knoepfe) {
        auto *b = new QPushButton(QString::fromLatin1(k.text), bereich);
        b->setObjectName(QString::fromLatin1(k.name));
        b->setToolTip(k.tipp);
        b->resize(px(255), px(255));
        b->hide();
        h.*(k.ziel) = b;
    }
    h.HScroll1->hide();
    h.VScroll1->hide();
}

}  // namespace grafik

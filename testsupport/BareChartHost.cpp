/*
 * Builds the chart's controls on a plain window and routes their signals to the chart. The
 * handlers read `chart` when a signal arrives, so a test may set or change it after construction.
 * Apart from chkGrid2_Click(), which asks for its own box, they act only while picGraphic is
 * visible, so the window has to be shown first. The scroll handlers also obey the lock in the
 * shared chartState().
 */
#include "testsupport/BareChartHost.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>

#include "chart/ChartCommands.h"
#include "chart/ChartState.h"
#include "chart/ChartWidget.h"

namespace testsupport {

BareChartHost::BareChartHost(QWidget *parent) : QWidget(parent) {
    ChartHost &h = host;
    resize(640, 400);
    // The table's place, which the chart covers.
    tabelle = new QWidget(this);
    tabelle->setObjectName(QStringLiteral("Grid1"));
    tabelle->setGeometry(0, 30, 640, 370);
    h.Grid1 = tabelle;
    h.GridPlatz = tabelle;
    // Has to come before the placing and connecting below, which use the controls made here.
    grafik::chartSteuerelementeAnlegen(this, h);
    for (size_t i = 0; i < h.chkChart.size(); ++i) {
        h.chkChart[i]->move(int(i) * 50, 0);
        connect(h.chkChart[i], &QCheckBox::toggled, this, [this] {
            if (host.picGraphic->isVisible() && chart)
                chart->Graphic_Draw();
        });
    }
    h.chkGrid = new QCheckBox(QStringLiteral("chkGrid"), this);
    h.chkGrid2 = new QCheckBox(QStringLiteral("chkGrid2"), this);
    h.chkGrid3 = new QCheckBox(QStringLiteral("chkGrid3"), this);
    h.chkGrid3->setChecked(true);
    h.chkGrid->setGeometry(450, 0, 60, 21);
    h.chkGrid2->setGeometry(510, 0, 60, 21);
    h.chkGrid3->setGeometry(570, 0, 60, 21);
    // Until the chart lays them out: a plain arrangement, all shown.
    h.btnZoomYPlus->move(0, 30);
    h.btnZoomYMinus->move(0, 47);
    h.VScroll1->setGeometry(0, 64, 17, 300);
    h.picGraphic->setGeometry(17, 30, 623, 340);
    h.HScroll1->setGeometry(17, 380, 560, 17);
    h.btnZoomXMinus->move(577, 380);
    h.btnZoomXPlus->move(594, 380);
    for (QWidget *w :
         std::initializer_list<QWidget *>{h.picGraphic, h.VScroll1, h.HScroll1, h.btnZoomYPlus,
                                          h.btnZoomYMinus, h.btnZoomXMinus, h.btnZoomXPlus})
        w->show();
    for (QCheckBox *k : h.chkChart)
        k->show();

    connect(h.chkGrid2, &QCheckBox::toggled, this, [this] { chkGrid2_Click(); });
    connect(h.HScroll1, &QScrollBar::valueChanged, this, [this] { scrollH(); });
    // With tracking on, dragging the thumb emits both signals, so a single move can enter the
    // handler twice.
    connect(h.HScroll1, &QScrollBar::sliderMoved, this, [this] { scrollH(); });
    connect(h.VScroll1, &QScrollBar::valueChanged, this, [this] { scrollV(); });
    connect(h.VScroll1, &QScrollBar::sliderMoved, this, [this] { scrollV(); });
    // Ties a button to one chart operation; `op` is captured by value because it is gone once the
    // constructor returns.
    const auto zoom = [this](QAbstractButton *b, void (ChartCommands::*op)()) {
        connect(b, &QAbstractButton::clicked, this, [this, op] {
            if (host.picGraphic->isVisible() && chart)
                (chart->*op)();
        });
    };
    zoom(h.btnZoomXPlus, &ChartCommands::Graphic_ZoomXIn);
    zoom(h.btnZoomXMinus, &ChartCommands::Graphic_ZoomXOut);
    zoom(h.btnZoomYPlus, &ChartCommands::Graphic_ZoomYIn);
    zoom(h.btnZoomYMinus, &ChartCommands::Graphic_ZoomYOut);

    // The chart gets the addresses of this window's own members, so both sides see each other's
    // changes, and the pointers hold only while the window lives.
    h.iExplorerViewType = &iExplorerViewType;
    h.bNurSensorwerte = &bNurSensorwerte;
    h.lMaxColors = &lMaxColors;
}

// The call is counted before the guards, so ignored ones show up too. iExplorerViewType starts at
// 2, so a test must set it to 1 to get past them.
void BareChartHost::chkGrid2_Click() {
    ++chkGrid2Aufrufe;
    if (!host.chkGrid2->isVisible() || iExplorerViewType != 1)
        return;
    // These two are set even when no chart is there; with one, they are in place before it reloads
    // and then initialises.
    chartState().bGrafikInit = false;
    bNurSensorwerte = host.chkGrid2->isChecked();
    if (!chart)
        return;
    chart->Graphic_LoadMP_MW();
    chart->Graphic_Init();
}

// A call under the lock is counted and dropped before visibility or `chart` is looked at, so the
// count works without a chart.
void BareChartHost::scrollH() {
    if (chartState().bScrollSperre) {
        ++scrollUnterSperre;
        return;
    }
    if (host.picGraphic->isVisible() && chart)
        chart->Graphic_HScroll();
}

void BareChartHost::scrollV() {
    if (chartState().bScrollSperre) {
        ++scrollUnterSperre;
        return;
    }
    if (host.picGraphic->isVisible() && chart)
        chart->Graphic_VScroll();
}

}  // namespace testsupport

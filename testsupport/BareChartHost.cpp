#include "testsupport/BareChartHost.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>

#include "chart/ChartServices.h"

namespace testsupport {

BareChartHost::BareChartHost(QWidget *parent) : QWidget(parent) {
    ChartHost &h = host;
    auto *raster = new QGridLayout(this);
    auto *kaesten = new QHBoxLayout;
    for (size_t i = 0; i < h.chkChart.size(); ++i) {
        h.chkChart[i] = new QCheckBox(QStringLiteral("%1").arg(i), this);
        kaesten->addWidget(h.chkChart[i]);
        connect(h.chkChart[i], &QCheckBox::toggled, this, [this] {
            if (host.picGraphic->isVisible())
                chart().Graphic_Draw();
        });
    }
    h.chkGrid = new QCheckBox(this);
    h.chkGrid2 = new QCheckBox(this);
    h.chkGrid3 = new QCheckBox(this);
    h.chkGrid3->setChecked(true);
    kaesten->addWidget(h.chkGrid);
    kaesten->addWidget(h.chkGrid2);
    kaesten->addWidget(h.chkGrid3);
    raster->addLayout(kaesten, 0, 0, 1, 4);

    h.btnZoomYPlus = new QPushButton(QStringLiteral("+"), this);
    h.btnZoomYMinus = new QPushButton(QStringLiteral("-"), this);
    h.btnZoomXMinus = new QPushButton(QStringLiteral("-"), this);
    h.btnZoomXPlus = new QPushButton(QStringLiteral("+"), this);
    h.VScroll1 = new QScrollBar(Qt::Vertical, this);
    h.HScroll1 = new QScrollBar(Qt::Horizontal, this);
    h.picGraphic = new QWidget(this);
    h.picGraphic->setFocusPolicy(Qt::StrongFocus);
    h.picGraphic->setMinimumSize(400, 240);
    raster->addWidget(h.btnZoomYPlus, 1, 0);
    raster->addWidget(h.btnZoomYMinus, 2, 0);
    raster->addWidget(h.VScroll1, 3, 0);
    raster->addWidget(h.picGraphic, 1, 1, 3, 3);
    raster->addWidget(h.HScroll1, 4, 1);
    raster->addWidget(h.btnZoomXMinus, 4, 2);
    raster->addWidget(h.btnZoomXPlus, 4, 3);

    connect(h.chkGrid2, &QCheckBox::toggled, this, [this] { chkGrid2_Click(); });
    connect(h.HScroll1, &QScrollBar::valueChanged, this, [this] { scrollH(); });
    connect(h.HScroll1, &QScrollBar::sliderMoved, this, [this] { scrollH(); });
    connect(h.VScroll1, &QScrollBar::valueChanged, this, [this] { scrollV(); });
    connect(h.VScroll1, &QScrollBar::sliderMoved, this, [this] { scrollV(); });
    const auto zoom = [this](QAbstractButton *b, void (ChartServices::*op)()) {
        connect(b, &QAbstractButton::clicked, this, [this, op] {
            if (host.picGraphic->isVisible())
                (chart().*op)();
        });
    };
    zoom(h.btnZoomXPlus, &ChartServices::Graphic_ZoomXIn);
    zoom(h.btnZoomXMinus, &ChartServices::Graphic_ZoomXOut);
    zoom(h.btnZoomYPlus, &ChartServices::Graphic_ZoomYIn);
    zoom(h.btnZoomYMinus, &ChartServices::Graphic_ZoomYOut);

    h.iExplorerViewType = &iExplorerViewType;
    h.bNurSensorwerte = &bNurSensorwerte;
    resize(640, 400);
}

void BareChartHost::chkGrid2_Click() {
    ++chkGrid2Aufrufe;
    if (!host.chkGrid2->isVisible() || iExplorerViewType != 1)
        return;
    bGrafikInitialisiert = false;
    bNurSensorwerte = host.chkGrid2->isChecked();
    chart().Graphic_LoadMP_MW();
    chart().Graphic_Init();
}

void BareChartHost::scrollH() {
    if (bScrollSperre) {
        ++scrollUnterSperre;
        return;
    }
    if (host.picGraphic->isVisible())
        chart().Graphic_HScroll();
}

void BareChartHost::scrollV() {
    if (bScrollSperre) {
        ++scrollUnterSperre;
        return;
    }
    if (host.picGraphic->isVisible())
        chart().Graphic_VScroll();
}

}  // namespace testsupport

// The controls the measurement chart steers on the main window: the nine
// series boxes, both scroll bars and the four zoom buttons (made, placed,
// shown and captioned by the chart, chartHost()). The window hands their
// clicks and scroll steps to the chart's routines.
#include <QAbstractButton>
#include <QCheckBox>
#include <QScrollBar>

#include "chart/ChartServices.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ViewFlags.h"
#include "views/engine/GridView.h"

namespace mainwindow {

void MainWindow::connectChartControls() {
    const ChartHost &h = m_chartHost;
    const auto shown = [this] { return m_picGraphic && !m_picGraphic->isHidden(); };
    const auto zoom = [this, shown](QAbstractButton *b, void (ChartServices::*op)()) {
        connect(b, &QAbstractButton::clicked, this, [shown, op] {
            if (shown())
                (chart().*op)();
        });
    };
    zoom(h.btnZoomXPlus, &ChartServices::Graphic_ZoomXIn);
    zoom(h.btnZoomXMinus, &ChartServices::Graphic_ZoomXOut);
    zoom(h.btnZoomYPlus, &ChartServices::Graphic_ZoomYIn);
    zoom(h.btnZoomYMinus, &ChartServices::Graphic_ZoomYOut);

    // One call per step: the thumb's drag moves the value while tracking.
    const auto scroll = [this, shown](QScrollBar *bar, void (ChartServices::*op)()) {
        connect(bar, &QScrollBar::valueChanged, this, [shown, op] {
            if (chartState().bScrollSperre)
                return;
            if (shown())
                (chart().*op)();
        });
    };
    scroll(h.HScroll1, &ChartServices::Graphic_HScroll);
    scroll(h.VScroll1, &ChartServices::Graphic_VScroll);

    // The user's clicks only: the chart ticks the boxes itself when it starts.
    for (QCheckBox *box : h.chkChart) {
        connect(box, &QCheckBox::clicked, this, [this, shown] {
            if (!shown())
                return;
            m_picGraphic->setFocus();
            chart().Graphic_Draw();
        });
    }
}

}  // namespace mainwindow

// The controls the measurement chart steers on the main window: the nine
// series boxes, both scroll bars and the four zoom buttons (made, placed,
// shown and captioned by the chart, chartHost()). The window hands their
// clicks and scroll steps to the chart's routines.
#include <QAbstractButton>
#include <QCheckBox>
#include <QScrollBar>

#include "chart/ChartCommands.h"
#include "chart/ChartState.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ViewFlags.h"
#include "views/engine/GridView.h"

namespace mainwindow {

void MainWindow::connectChartControls() {
    const ChartHost &h = m_chartHost;
    const auto shown = [this] { return m_picGraphic && !m_picGraphic->isHidden(); };
    const auto zoom = [this, shown](QAbstractButton *b, void (ChartCommands::*op)()) {
        connect(b, &QAbstractButton::clicked, this, [this, shown, op] {
            if (shown() && m_chart)
                (m_chart->*op)();
        });
    };
    zoom(h.btnZoomXPlus, &ChartCommands::Graphic_ZoomXIn);
    zoom(h.btnZoomXMinus, &ChartCommands::Graphic_ZoomXOut);
    zoom(h.btnZoomYPlus, &ChartCommands::Graphic_ZoomYIn);
    zoom(h.btnZoomYMinus, &ChartCommands::Graphic_ZoomYOut);

    // One call per step: the thumb's drag moves the value while tracking.
    const auto scroll = [this, shown](QScrollBar *bar, void (ChartCommands::*op)()) {
        connect(bar, &QScrollBar::valueChanged, this, [this, shown, op] {
            if (chartState().bScrollSperre)
                return;
            if (shown() && m_chart)
                (m_chart->*op)();
        });
    };
    scroll(h.HScroll1, &ChartCommands::Graphic_HScroll);
    scroll(h.VScroll1, &ChartCommands::Graphic_VScroll);

    // The user's clicks only: the chart ticks the boxes itself when it starts.
    for (QCheckBox *box : h.chkChart) {
        connect(box, &QCheckBox::clicked, this, [this, shown] {
            if (!shown())
                return;
            m_picGraphic->setFocus();
            if (m_chart)
                m_chart->Graphic_Draw();
        });
    }
}

}  // namespace mainwindow

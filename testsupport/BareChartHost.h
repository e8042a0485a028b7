#pragma once
// A window with nothing but the controls the chart uses (picture, series and
// filter boxes, both scroll bars, the four zoom buttons; the chart's own made
// by the chart, outside any layout, over a blank table place) and the handlers the
// main window wires to them: a series box redraws a shown chart, chkGrid2
// reloads a point's chart while visible, the scroll bars call the chart's
// scroll operations unless bScrollSperre is raised (on the value change and
// the thumb move alike), the buttons call the zooms. The handlers reach the
// chart through `chart`, so a test sets the chart it wants.
#include <QWidget>

#include "chart/ChartHost.h"

class ChartCommands;

namespace testsupport {

class BareChartHost : public QWidget {
public:
    explicit BareChartHost(QWidget *parent = nullptr);

    // The controls, handed to the chart.
    ChartHost host;
    // The chart the handlers drive (not owned; none: they do nothing).
    ChartCommands *chart = nullptr;

    // The window's variables the chart reads or sets.
    qint16 iExplorerViewType = 2;
    bool bNurSensorwerte = false;
    int lMaxColors = 9999;
    // The table's place.
    QWidget *tabelle = nullptr;

    // How often chkGrid2's handler was entered at all, and how often a
    // scroll handler was entered while bScrollSperre was raised.
    int chkGrid2Aufrufe = 0;
    int scrollUnterSperre = 0;

private:
    void chkGrid2_Click();
    void scrollH();
    void scrollV();
};

}  // namespace testsupport

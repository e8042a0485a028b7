/*
 * Keeps the program-wide chart and its state. Callers reach the chart through chart() and need no
 * null check, because a do-nothing object stands in until one is installed.
 */
#include "chart/ChartServices.h"

#include "platform/Installed.h"

namespace {

class SilentChart : public ChartServices {
public:
    void Graphic_Init() override {}
    void Graphic_Draw() override {}
    void Graphic_HScroll() override {}
    void Graphic_VScroll() override {}
    void Graphic_LoadMP_MW() override {}
    void Graphic_LoadSensorMW() override {}
    void Graphic_SizeControls() override {}
    void Graphic_ZoomXIn() override {}
    void Graphic_ZoomXOut() override {}
    void Graphic_ZoomYIn() override {}
    void Graphic_ZoomYOut() override {}
    void Chart_Hide() override {}
};

platform::Installed<ChartServices, SilentChart> g_chart;
ChartState g_state;

}  // namespace

ChartState &chartState() {
    return g_state;
}

ChartServices &chart() {
    return g_chart.get();
}

// The installed object must outlive its use here; install null before destroying it.
void setChart(ChartServices *c) {
    g_chart.install(c);
}

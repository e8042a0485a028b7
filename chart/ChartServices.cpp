#include "chart/ChartServices.h"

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

SilentChart g_silent;
ChartServices *g_chart = nullptr;
ChartState g_state;

}  // namespace

ChartState &chartState() {
    return g_state;
}

bool &bGrafikInit = g_state.bGrafikInit;
bool &bGrafikSensor = g_state.bGrafikSensor;
bool &bGrafikInitialisiert = g_state.bGrafikInit;
bool &bChartSensor = g_state.bGrafikSensor;
bool &bScrollSperre = g_state.bScrollSperre;
qint32 &lGrafikYMin = g_state.lGrafikYMin;
qint32 &lGrafikYMax = g_state.lGrafikYMax;

ChartServices &chart() {
    return g_chart ? *g_chart : g_silent;
}

void setChart(ChartServices *c) {
    g_chart = c;
}

// The sensor views and analysis lists not built yet: each answers with the
// engine's stand-in. A view's own source file replaces its line here.
#include "views/sensors/SensorBuilders.h"

namespace views {

using B = SensorViewBuilders;

ViewDef SensorBuilders::Grid_ShowGrenzwerte1Stufe() {
    return B::Grid_ShowGrenzwerte1Stufe();
}
ViewDef SensorBuilders::Grid_ShowGrenzwertanalyse() {
    return B::Grid_ShowGrenzwertanalyse();
}
ViewDef SensorBuilders::Grid_ShowSensorausfaelle() {
    return B::Grid_ShowSensorausfaelle();
}
ViewDef SensorBuilders::Grid_ShowNetzausfaelle() {
    return B::Grid_ShowNetzausfaelle();
}
ViewDef SensorBuilders::Grid_ShowDCFProbleme() {
    return B::Grid_ShowDCFProbleme();
}
ViewDef SensorBuilders::Grid_ShowBatterieProbleme() {
    return B::Grid_ShowBatterieProbleme();
}
ViewDef SensorBuilders::Grid_ShowDauertakt() {
    return B::Grid_ShowDauertakt();
}

}  // namespace views

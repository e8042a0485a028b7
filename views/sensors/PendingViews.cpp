// The sensor views and analysis lists not built yet: each answers with the
// engine's stand-in. A view's own source file replaces its line here.
#include "views/sensors/SensorBuilders.h"

namespace views {

using B = SensorViewBuilders;

ViewDef SensorBuilders::Grid_ShowSensorMesswerte(const QString &b) {
    return B::Grid_ShowSensorMesswerte(b);
}
ViewDef SensorBuilders::Grid_ShowSensorStatus(const QString &b) {
    return B::Grid_ShowSensorStatus(b);
}
ViewDef SensorBuilders::Grid_ShowSensorBasis(const QString &b) {
    return B::Grid_ShowSensorBasis(b);
}
ViewDef SensorBuilders::Grid_ShowSensorProgrammierung(const QString &b) {
    return B::Grid_ShowSensorProgrammierung(b);
}
ViewDef SensorBuilders::Grid_ShowSensorMesswerteID(qint32 id) {
    return B::Grid_ShowSensorMesswerteID(id);
}
ViewDef SensorBuilders::Grid_ShowSensorStatusID(qint32 id) {
    return B::Grid_ShowSensorStatusID(id);
}

}  // namespace views

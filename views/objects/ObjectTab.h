#pragma once
// What the correction values and programming tabs of a protected object
// (views 4 and 6) share besides objectTab(): a read-only start, and the point
// number, symbol and sensor columns.
#include <QString>

#include "views/engine/ViewDef.h"

namespace views {

// objectTab() of `gridTyp` for object `objektId`, read-only, without row
// selection and menu deletion and without chart, until the caller allows
// more.
ViewDef objektTab(int gridTyp, qint32 objektId);

// "Nr.": the point number, as wide as the profile wants, resizable.
ColumnDef tabNummerSpalte();
// "Sym": the point's symbol from the sensor ID in field "VL_ID", locked.
ColumnDef tabSymbolSpalte();
// "Sensor": the serial with the channel letter the engine appends.
ColumnDef tabSensorSpalte();

}  // namespace views

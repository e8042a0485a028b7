#pragma once
// What the correction values and programming tabs of a protected object
// (views 4 and 6) share: the start of the build with the object header, the
// point number, symbol and sensor columns, and the rows of the object's
// points in its point order.
#include <QString>

#include "views/engine/ViewDef.h"

namespace views {

// The frame of object tab `gridTyp` for object `objektId` (Akt_SObjektID),
// read-only and without row selection until the caller allows more, with
// the object header; loads the object and with it its point order.
ViewDef objektTab(int gridTyp, qint32 objektId);

// "Nr.": the point number, as wide as the profile wants, resizable.
ColumnDef nummerSpalte();
// "Sym": the point's symbol from the sensor ID in field "VL_ID", locked.
ColumnDef symbolSpalte();
// "Sensor": the serial with the channel letter the engine appends.
ColumnDef sensorSpalte();

// The rows: `sql` (ending in its WHERE on ":SO_ID") for the object, in the
// object's point order.
void objektZeilen(ViewDef &v, const QString &sql, qint32 objektId);

}  // namespace views

#pragma once
// What the object tabs share besides objectTab(): the read-only start of the
// correction values and programming tabs (views 4 and 6), the point's own
// columns and the point number, symbol and sensor columns.
#include <QString>

#include <optional>

#include "views/engine/ViewDef.h"

namespace views {

// objectTab() of `gridTyp` for object `objektId`, read-only, without row
// selection and menu deletion and without chart, until the caller allows
// more.
ViewDef objektTab(int gridTyp, qint32 objektId);

// A column of Messpunkte.`field`, written back by the point's ID.
ColumnDef punktSpalte(const QString &field, const QString &caption, int width,
                      std::optional<int> alignment = std::nullopt);

// "Nr.": the point number, as wide as the profile wants for the object of
// `sel`, resizable.
ColumnDef tabNummerSpalte(const Selection &sel);
// "Sym": the point's symbol from the sensor ID in field "VL_ID", locked.
ColumnDef tabSymbolSpalte();
// "Sensor": the serial with the channel letter the engine appends.
ColumnDef tabSensorSpalte();

}  // namespace views

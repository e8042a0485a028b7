#pragma once
// The value list of the sensor column of the mask data view: each stored
// sensor ID shown as the sensor's serial, with "A"/"B" for the two channels
// of a sensor with the Dualix add-on and "N"/"X" for the two entries of a
// doubled sensor. While the column is being edited the list offers only the
// entries no point uses yet.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include "views/engine/ViewDef.h"

namespace views {

// The serial as the list shows it (Sensor_Text): a blank and four digits
// below five characters (" 0007", " 0000" for none), else the whole serial.
QString sensorListSerial(const QVariant &serial);

// The list: the empty entry, then per sensor (and per assignment of it) its
// entries in order of serial; `nurFreie`: only the entries no point uses.
// Translates values into texts and shows ten entries when dropped down.
ValueList sensorListe(QSqlDatabase db, bool nurFreie);

// The list with every entry as above, the sensors' entries read from `db`
// only when they are first needed (the cells of the sensor column show
// their serial without them; see ValueList::spaeter), so that a view's
// first screen does not grow with the sensors.
ValueList sensorListeBeiBedarf(QSqlDatabase db);

// Rebuilds the value list of `col` from dbMain as above: the free entries
// at once (an editor opens on them), every entry when it is first needed.
void Grid_FillSensorList(ColumnDef &col, bool nurFreie);

}  // namespace views

#pragma once
// The header line of the series view (7), the point history (8) and the
// watchdog list (9): the object and point fields, shown as each view needs.
#include "views/engine/ViewDef.h"

namespace views {

// The object of `sel` is reloaded into it (Grid_SetInfoObjekt).
void messwertKopf(HeaderDef &h, int gridTyp, Selection &sel);

}  // namespace views

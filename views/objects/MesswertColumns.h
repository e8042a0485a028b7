#pragma once
// The twelve columns of one row of point values (MP_MW), shared by the
// series view of an object (view 7) and the history of one point (view 8).
#include "views/engine/ViewDef.h"

namespace views {

// Defines columns f to f + 11 of `v` (appended when `v` has fewer) with
// their roles; roles of columns the set replaces name no column. `lock`:
// the columns the user could edit are locked as well (the differences and
// the pipe resistance are always locked); unlocked ones write MP_MW by the
// hidden result field "MW_ID". Reads KundenProfil (SELVARO_CV: fill levels
// and battery) and `korrosionsmeter` (a corrosion meter is fitted at the
// point shown). Returns f + 11.
int Grid_AddMesswertColumns(ViewDef &v, int f, bool lock, bool korrosionsmeter);

}  // namespace views

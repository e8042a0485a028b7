#pragma once
// The object header above the table of the object tabs (views 3 to 7) and
// the point views (8, 9): four labels in one row, each with a display field
// below it:
//
//   "Schutzobjekt"  "Kartex "  "Schutz" / "Örtlichkeit "  "Messreihe "
//   object name     file name  -850 mV   / point location  Letzte
//
// Grid_SetInfoObjekt() reloads the object of `sel` (sel.SObjektID) into it and fills
// pairs 0 to 3 of a view's HeaderDef; it shows no pair. The calling builder
// shows the pairs its view needs (showInfoPairs(h, 3) for the three first
// ones) and may relabel or widen a pair afterwards. Every field carries its
// own text as tooltip; the object's name and the point's location are
// shown whole where the line has room and cut with "…" where it has not.
// The table engine clears GridEditAktiv when it applies
// the view (its column reset).
#include <QtGlobal>

#include "views/engine/ViewDef.h"

namespace views {

// The third pair by the view it heads: the point's location ("Örtlichkeit ")
// outside the area tree (`gridModus` not 0) and in the point history
// (`gridTyp` 8), else the object's protection criterion ("Schutz").
void Grid_SetInfoObjekt(HeaderDef &h, int gridModus, int gridTyp, Selection &sel);

// Shows the labels and fields of pairs 0 to `count` - 1 and hides the rest.
void showInfoPairs(HeaderDef &h, int count);

// The common start of the object tabs 3 to 6 for object `objektId`: sets
// sel.SObjektID (and the object's data) and hands `sel` to the view; the frame of view `gridTyp` in the area tree with the tab
// strip, the object header (name, file, criterion shown), three heading
// lines, the solid cell border, the object's point order on the rows and the
// object ID bound to ":SO_ID". The builder adds rights, columns and SQL.
ViewDef objectTab(int gridTyp, qint32 objektId, Selection &sel);

}  // namespace views

#pragma once
// The fixed value lists of the table's code columns: each routine puts its
// items (stored value, text or picture key) on a freshly reset column and
// sets how the list translates, cycles on a click or drops down. The view
// builders call them while they define their columns.
#include "views/engine/ViewDef.h"

namespace views {

// Editable flags (-1 / 0): tick pictures, a click toggles.
void SetValueItems_Check(ColumnDef &col);
// Flags in read-only places: the grey tick pictures, no toggling.
void SetValueItems_CheckB(ColumnDef &col);
// Mains state: nothing for 0, the mains picture for -1; a click toggles.
void SetValueItems_Netz(ColumnDef &col);
// Calculation section: empty, "U", "S", "N"; a click steps on.
void SetValueItems_Abschnitt(ColumnDef &col);
// Priority: empty, 1, 2, 3 (values only); a click steps on.
void SetValueItems_Prioritaet(ColumnDef &col);
// Limit direction: off, up, down pictures, centred; a click steps on.
void SetValueItems_GrenzRichtung(ColumnDef &col);
// Measuring ranges "  1 V ", " 10 V ", "200 V ".
void SetValueItems_Messbereich(ColumnDef &col);
// Protection criterion in mV, chosen from a drop-down list.
void SetValueItems_Schutzkriterium(ColumnDef &col);
// Relay clocking mode texts.
void SetValueItems_Taktmodus(ColumnDef &col);
// Averaging count: the tick picture beside the number for 1, 2, 4 and 8.
void SetValueItems_Mittelwert(ColumnDef &col);
// Kind of a measured value (1, 2) and point symbols (3 to 8), centred.
void SetValueItems_TypSymbol(ColumnDef &col);

}  // namespace views

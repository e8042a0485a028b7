#pragma once
// The current selection of the main program: what the user has chosen in the
// tree (area, protected object, ...). Set by the tree and by the lookups of
// the data layer; read as the context of queries and captions.
#include <QString>

// Name of the current area; empty when none is chosen.
extern QString Akt_BereichName;
// Name and comment of the current protected object; empty when none is chosen.
extern QString Akt_SObjektName;
extern QString Akt_SObjektKommentar;

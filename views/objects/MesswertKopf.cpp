#include "views/objects/MesswertKopf.h"

#include "views/objects/ObjectHeader.h"

namespace views {

void messwertKopf(HeaderDef &h, int gridTyp, Selection &sel) {
    Grid_SetInfoObjekt(h, 0, gridTyp, sel);
    switch (gridTyp) {
    case 7:
        // The series controls take the place of field 1; its label shows
        // the caption of label 3.
        showInfoPairs(h, 1);
        h.pairs[1].caption = h.pairs[3].caption;
        h.pairs[1].labelShown = true;
        break;
    case 8:
        showInfoPairs(h, 3);
        h.pairs[2].fieldWidth = h.pairs[2].fieldWidth * 13 / 10;
        break;
    case 9:
        showInfoPairs(h, 1);
        h.pairs[2].caption = QStringLiteral("Watchdog-Liste");
        h.pairs[2].labelWidth = 120;
        h.pairs[2].labelShown = true;
        break;
    default: break;
    }
}

}  // namespace views

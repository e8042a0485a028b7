#include "views/objects/MesswertKopf.h"

namespace views {

namespace {

void zeige(HeaderSlot &s, bool label, bool feld) {
    s.labelShown = label;
    s.fieldShown = feld;
}

}  // namespace

void messwertKopf(HeaderDef &h, int gridTyp) {
    h = HeaderDef();
    h.layout = HeaderLayout::Object;
    switch (gridTyp) {
    case 7:
        // The series controls take the place of field 1; its label shows
        // the caption of label 3.
        zeige(h.pairs[0], true, true);
        h.pairs[1].caption = h.pairs[3].caption;
        zeige(h.pairs[1], true, false);
        for (int i = 2; i < 5; ++i)
            zeige(h.pairs[i], false, false);
        break;
    case 8:
        for (int i = 0; i < 5; ++i)
            zeige(h.pairs[i], i < 3, i < 3);
        h.pairs[2].fieldWidth = h.pairs[2].fieldWidth * 13 / 10;
        break;
    case 9:
        zeige(h.pairs[0], true, true);
        for (int i = 1; i < 5; ++i)
            zeige(h.pairs[i], false, false);
        h.pairs[2].caption = QStringLiteral("Watchdog-Liste");
        h.pairs[2].labelWidth = 120;
        h.pairs[2].labelShown = true;
        break;
    default: break;
    }
}

}  // namespace views

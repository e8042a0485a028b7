#include "views/objects/ObjectHeader.h"

#include "sitedb/Lookups.h"
#include "sitedb/Selection.h"
#include "views/engine/ViewBuilders.h"

namespace views {

namespace {

// Field height: 2.4 times the field's font size.
constexpr double kFeldHoehe = 2.4;

}  // namespace

void Grid_SetInfoObjekt(HeaderDef &h, int gridModus, int gridTyp, Selection &sel) {
    sel.setzeSchutzobjekt(Get_Schutzobjekt(sel.SObjektID, sel.MessreiheID));
    h = HeaderDef();
    h.layout = HeaderLayout::Object;
    h.fieldHeightFactor = kFeldHoehe;
    // The names are free texts: whole where the line has room, else cut
    // with "…".
    h.pairs[0].fill(QStringLiteral("Schutzobjekt"), 80, sel.SObjektName, 80);
    h.pairs[0].kuerzbar = true;
    h.pairs[1].fill(QStringLiteral("Kartex "), 80, sel.KartexFile, 80);
    if (gridModus != 0 || gridTyp == 8) {
        h.pairs[2].fill(QStringLiteral("Örtlichkeit "), 100, sel.MPOrt, 150);
        h.pairs[2].kuerzbar = true;
    } else {
        const QString schutz = sel.Skrit.isEmpty()
                                   ? QString()
                                   : QStringLiteral("-") + sel.Skrit + QStringLiteral(" mV");
        h.pairs[2].fill(QStringLiteral("Schutz"), 50, schutz, 50);
    }
    h.pairs[3].fill(QStringLiteral("Messreihe "), 70, QStringLiteral("Letzte"), 100);
}

void showInfoPairs(HeaderDef &h, int count) {
    for (int i = 0; i < static_cast<int>(h.pairs.size()); ++i)
        h.pairs[static_cast<size_t>(i)].labelShown = h.pairs[static_cast<size_t>(i)].fieldShown =
            i < count;
}

ViewDef objectTab(int gridTyp, qint32 objektId, Selection &sel) {
    sel.SObjektID = objektId;
    ViewDef v = viewFrame(gridTyp);
    v.gridModus = 0;
    // The object's name, comment and point order first: the profile tests
    // and the row order read them.
    Grid_SetInfoObjekt(v.header, 0, gridTyp, sel);
    showInfoPairs(v.header, 3);
    v.headLines = 3;
    v.permissions.marqueeStyle = 1;
    v.sql.values = {BoundValue::fixed(QStringLiteral("SO_ID"), objektId)};
    v.pointOrder = true;
    v.tabStripVisible = true;
    v.auswahl = sel;
    return v;
}

}  // namespace views

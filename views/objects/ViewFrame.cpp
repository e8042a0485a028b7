/*
 * Supplies the parts a view builder puts together: columns, write targets, header lines and a
 * remembered column width. Column and target functions return plain values that the builder may
 * change before use. Header functions instead overwrite the HeaderDef they are given, starting
 * from a blank one, so a builder's own header changes must come after the call.
 */
#include "views/objects/ViewFrame.h"

#include <algorithm>

#include "sitedb/Lookups.h"
#include "sitedb/Selection.h"
#include "views/engine/ViewBuilders.h"

namespace views {

ColumnDef column(const QString &field, const QString &caption, int width,
                 std::optional<int> alignment) {
    ColumnDef c;
    c.dataField = field;
    c.caption = caption;
    c.width = width;
    c.alignment = alignment;
    return c;
}

ColumnDef unboundColumn(const QString &caption, int width, std::optional<int> alignment) {
    ColumnDef c = column(QString(), caption, width, alignment);
    // Without a data field there is nothing an edit could be written to.
    c.locked = true;
    return c;
}

WriteTarget writesTo(const QString &table, const QString &tableColumn, const QString &keyField,
                     const QString &keyColumn) {
    return WriteTarget::to(table, tableColumn, keyField, keyColumn);
}

void headingOnly(HeaderDef &h, const QString &caption, int width) {
    h = HeaderDef();
    h.layout = HeaderLayout::None;
    h.setHeading(caption, width);
}

void areaHeader(HeaderDef &h, const QString &bereichName, const QString &kommentar) {
    h = HeaderDef();
    h.layout = HeaderLayout::Area;
    h.setHeading(QStringLiteral("Bereich / Kunde :"), 90);
    // The area's name is a free text: whole where the line has room, else
    // cut with "…" and whole in the tool tip.
    HeaderSlot &name = h.pairs[0];
    name.text = name.tooltip = bereichName;
    name.fieldWidth = 120;
    name.fieldShown = true;
    name.kuerzbar = true;
    HeaderSlot &komm = h.pairs[1];
    komm.caption = QStringLiteral("Kommentar : ");
    komm.labelWidth = 60;
    komm.labelShown = true;
    komm.text = kommentar;
    komm.fieldWidth = 150;
    komm.fieldShown = true;
}

void areaHeader(HeaderDef &h, qint32 bereichId, Selection &sel) {
    const std::optional<EigentuemerDaten> bereich = Get_Eigentuemer(bereichId);
    // The header is filled before sel takes the stored name; swapping the two steps would change
    // the name shown. If the area is not found, the comment is empty and sel keeps its name.
    areaHeader(h, sel.BereichName, bereich ? bereich->kommentar : QString());
    if (bereich)
        sel.BereichName = bereich->name;
}

int GridBreite_Ort(int which, int minus) {
    static const int start[2] = {150, 100};
    const int i = which == 0 ? 0 : 1;
    // Works on a copy, so the remembered width stays as it is. Example for which = 0 and minus =
    // 30: a stored 15 reads as 150 and gives 120, while a stored 45 gives 15, raised to 20.
    int breite = ViewBuilders::state().GridBreite_Ort[i];
    if (breite < 20)
        breite = start[i];
    return std::max(20, breite - minus);
}

}  // namespace views

// The point-type list (view 2): the area's own code beside each built-in
// code, with the built-in code's picture and description. Only the area's
// code can be changed.
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Typen.h"
#include "views/objects/AreaBuilders.h"
#include "views/objects/ViewFrame.h"

namespace views {

ViewDef AreaBuilders::Grid_ShowTypen(qint32 bereichId) {
    Lade_Typen(bereichId);
    Selection sel = auswahl();
    sel.BereichID = bereichId;
    ViewDef v = viewFrame(2);
    v.gridModus = 0;
    v.bGrafikMoeglich = false;
    // No row can be selected, added or deleted from the menu; the marquee is
    // the area views' solid cell border.
    Permissions &p = v.permissions;
    p.allowRowSelect = false;
    p.delErlaubt = false;
    p.allowAddNew = false;
    p.allowUpdate = p.allowDelete = true;
    p.multiSelect = 1;
    p.marqueeStyle = 1;
    v.headLines = 3;
    v.rowHeightFactor = 2.5;

    ColumnDef standard = column(QStringLiteral("Standard"), QStringLiteral("Standard"), 50, Links);
    standard.locked = true;
    v.addColumn(standard);
    ColumnDef user = column(QStringLiteral("User"), QStringLiteral("Definiert"), 50, Links);
    user.write = writesTo(QStringLiteral("Typen"), QStringLiteral("User"));
    v.addColumn(user);
    ColumnDef symbol = unboundColumn(QStringLiteral("Symbol"), 50, Zentriert);
    symbol.fetchStyle = true;
    v.addColumn(symbol, Role::Symbol);
    ColumnDef beschreibung = unboundColumn(QStringLiteral("Beschreibung"), 150, Links);
    beschreibung.freeText = true;
    v.addColumn(beschreibung, Role::Beschreibung);

    v.sql.text = QStringLiteral("SELECT Typen.ID, Typen.Standard, Typen.User, Typen.SortIndex "
                                "FROM Typen WHERE Typen.E_ID = :E_ID ORDER BY Typen.SortIndex");
    v.sql.values = {BoundValue::fixed(QStringLiteral("E_ID"), bereichId)};
    v.tabStripVisible = false;

    areaHeader(v.header, bereichId, sel);
    v.auswahl = sel;
    return v;
}

}  // namespace views

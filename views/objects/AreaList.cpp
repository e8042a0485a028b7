// The area list (view 0, the start view) and the GSM phone book (view 14):
// two flat editable lists under a heading of their own.
#include "views/objects/AreaBuilders.h"
#include "views/objects/ViewFrame.h"

namespace views {

ViewDef AreaBuilders::Grid_ShowEigentuemer() {
    ViewDef v = viewFrame(0);
    v.gridModus = 0;
    v.bGrafikMoeglich = false;
    Permissions &p = v.permissions;
    p.marqueeStyle = 1;
    p.allowUpdate = p.allowAddNew = p.allowDelete = p.allowRowSelect = true;
    p.multiSelect = 0;
    p.delErlaubt = true;
    v.headLines = 2;
    v.rowHeightFactor = 2.4;

    const QString t = QStringLiteral("Eigentuemer");
    ColumnDef name = column(QStringLiteral("Name"), QStringLiteral("Bereich / Kunde"), 200);
    name.write = writesTo(t, QStringLiteral("Name"));
    name.freeText = true;
    v.addColumn(name);
    ColumnDef komm = column(QStringLiteral("Kommentar"), QStringLiteral("Kommentar"), 400);
    komm.write = writesTo(t, QStringLiteral("Kommentar"));
    komm.freeText = true;
    v.addColumn(komm);

    v.sql.text = QStringLiteral(
        "SELECT Eigentuemer.ID, Eigentuemer.Name, Eigentuemer.Kommentar FROM Eigentuemer "
        "ORDER BY Eigentuemer.Name COLLATE DE ASC");
    v.insertTable = t;
    v.deleteTarget = {t, QStringLiteral("ID")};
    v.tabStripVisible = false;
    headingOnly(v.header, QStringLiteral("KKS-Datenbank"), 140);
    return v;
}

// The phone book keeps nothing of the view before: row selection, the solid
// cell marquee and the delete tool are on, as the Delete key needs them.
ViewDef AreaBuilders::Grid_ShowGSM() {
    ViewDef v = viewFrame(14);
    v.gridModus = 4;
    v.bGrafikMoeglich = false;
    Permissions &p = v.permissions;
    p.allowUpdate = p.allowAddNew = p.allowDelete = p.allowRowSelect = true;
    p.multiSelect = 1;
    p.marqueeStyle = 1;
    p.delErlaubt = true;
    v.headLines = 3;
    v.rowHeightFactor = 2.5;

    const QString t = QStringLiteral("GSM");
    ColumnDef nummer =
        column(QStringLiteral("Nummer"), QStringLiteral("Telefonnummer"), 200, Links);
    nummer.write = writesTo(t, QStringLiteral("Nummer"));
    v.addColumn(nummer);
    ColumnDef komm = column(QStringLiteral("Kommentar"), QStringLiteral("Kommentar"), 200, Links);
    komm.write = writesTo(t, QStringLiteral("Kommentar"));
    komm.freeText = true;
    v.addColumn(komm);

    v.sql.text = QStringLiteral("SELECT GSM.ID, GSM.Nummer, GSM.Kommentar FROM GSM "
                                "ORDER BY GSM.Kommentar COLLATE DE ASC");
    v.insertTable = t;
    v.deleteTarget = {t, QStringLiteral("ID")};
    v.tabStripVisible = false;
    headingOnly(v.header, QStringLiteral("GSM-Datenbank"), 140);
    return v;
}

}  // namespace views

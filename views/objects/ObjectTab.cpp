#include "views/objects/ObjectTab.h"

#include "sitedb/AktAuswahl.h"
#include "sitedb/Kundenprofil.h"
#include "sitedb/Lookups.h"
#include "views/engine/ValueItems.h"
#include "views/engine/ViewBuilders.h"
#include "views/objects/ViewFrame.h"

namespace views {

ViewDef objektTab(int gridTyp, qint32 objektId) {
    Akt_SObjektID = objektId;
    ViewDef v = viewFrame(gridTyp);
    v.gridModus = 0;
    v.bGrafikMoeglich = false;
    Permissions &p = v.permissions;
    p.allowAddNew = p.allowUpdate = p.allowDelete = false;
    p.allowRowSelect = false;
    p.delErlaubt = false;
    v.alignment = Links;
    // The object, and with it its point order, before the rows.
    Get_Schutzobjekt(objektId);
    return v;
}

ColumnDef nummerSpalte() {
    ColumnDef c =
        column(QStringLiteral("Nummer"), QStringLiteral("Nr."), Get_KundenWert(55, 100), Links);
    c.allowSizing = true;
    return c;
}

ColumnDef symbolSpalte() {
    ColumnDef c = column(QStringLiteral("VL_ID"), QStringLiteral("Sym"), 30, Zentriert);
    c.numberFormat = kFormatTextEvent;
    SetValueItems_TypSymbol(c);
    c.locked = true;
    return c;
}

ColumnDef sensorSpalte() {
    ColumnDef c = column(QStringLiteral("Serial"), QStringLiteral("Sensor"), 45, Links);
    c.numberFormat = kFormatTextEvent;
    return c;
}

void objektZeilen(ViewDef &v, const QString &sql, qint32 objektId) {
    v.sql.text = sql;
    v.sql.values = {BoundValue::fixed(QStringLiteral("SO_ID"), objektId)};
    v.pointOrder = true;
    v.tabStripVisible = true;
}

}  // namespace views

/*
 * Gives the object tabs a locked-down view to start from and ready-made columns to put into it.
 * objektTab() returns a whole ViewDef for a builder to loosen and fill. The column functions only
 * return definitions, so the builder still has to add them, in its own order and with its own
 * roles.
 */
#include "views/objects/ObjectTab.h"

#include "sitedb/Kundenprofil.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/ValueItems.h"
#include "views/objects/ObjectHeader.h"
#include "views/objects/ViewFrame.h"

namespace views {

ViewDef objektTab(int gridTyp, qint32 objektId) {
    Selection sel = auswahl();
    ViewDef v = objectTab(gridTyp, objektId, sel);
    // These locks come after objectTab() and so override whatever rights it gave.
    v.bGrafikMoeglich = false;
    Permissions &p = v.permissions;
    p.allowAddNew = p.allowUpdate = p.allowDelete = false;
    p.allowRowSelect = false;
    p.delErlaubt = false;
    v.alignment = Links;
    return v;
}

ColumnDef punktSpalte(const QString &field, const QString &caption, int width,
                      std::optional<int> alignment) {
    ColumnDef c = column(field, caption, width, alignment);
    // The key keeps the default "ID" on both sides, so the view's SQL must select the point's own
    // ID under that name.
    c.write = writesTo(QStringLiteral("Messpunkte"), field);
    return c;
}

ColumnDef tabNummerSpalte(const Selection &sel) {
    ColumnDef c =
        column(QStringLiteral("Nummer"), QStringLiteral("Nr."), Get_KundenWert(55, 100, sel), Links);
    c.allowSizing = true;
    return c;
}

ColumnDef tabSymbolSpalte() {
    ColumnDef c = column(QStringLiteral("VL_ID"), QStringLiteral("Sym"), 30, Zentriert);
    c.numberFormat = kFormatTextEvent;
    SetValueItems_TypSymbol(c);
    c.locked = true;
    return c;
}

ColumnDef tabSensorSpalte() {
    ColumnDef c = column(QStringLiteral("Serial"), QStringLiteral("Sensor"), 45, Links);
    c.numberFormat = kFormatTextEvent;
    return c;
}

}  // namespace views

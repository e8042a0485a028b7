// The mask data view (view 3): the master data of every point of one
// protected object with the sensor channel assigned to it, edited in place.
// The point's own fields go to Messpunkte by the point's ID; the sensor and
// its two channel flags go to the point's MP_DFU row (made when the point has
// none). New points, deletions and the sensor bookkeeping are the engine's.
#include "sitedb/Kundenprofil.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/SensorList.h"
#include "views/engine/ValueItems.h"
#include "views/objects/AreaBuilders.h"
#include "views/objects/ObjectHeader.h"
#include "views/objects/ObjectTab.h"
#include "views/objects/ViewFrame.h"

namespace views {

namespace {

const QString kMesspunkte = QStringLiteral("Messpunkte");

// A column of MP_DFU.`field` of the row's link (by its rowid), a link made
// for a point that has none.
ColumnDef zuordnungSpalte(const QString &field, const QString &caption, int width) {
    ColumnDef c = column(field, caption, width);
    c.write = writesTo(QStringLiteral("MP_DFU"), field, QStringLiteral("DFU_ROWID"),
                       QStringLiteral("rowid"));
    c.write.insertWhenMissing = true;
    c.write.linkColumn = QStringLiteral("MP_ID");
    c.write.linkField = QStringLiteral("ID");
    return c;
}

ColumnDef versteckt(ColumnDef c) {
    c.width = 0;
    c.visible = false;
    return c;
}

void maskenSpalten(ViewDef &v, bool lks) {
    ColumnDef soId = column(QStringLiteral("SO_ID"), QStringLiteral("ID"), 0);
    v.addColumn(versteckt(soId));
    ColumnDef nummer =
        punktSpalte(QStringLiteral("Nummer"), QStringLiteral("Nummer"), Get_KundenWert(55, 100, *v.auswahl));
    nummer.allowSizing = true;
    v.addColumn(nummer, Role::Nummer);
    v.addColumn(punktSpalte(QStringLiteral("Typ"), QStringLiteral("Typ"), 45), Role::Typ);
    v.addColumn(tabSymbolSpalte(), Role::Sym);
    ColumnDef meter = punktSpalte(QStringLiteral("Meter"), QStringLiteral("Meter"), 50, Rechts);
    meter.numberFormat = QStringLiteral("###,##0 ");
    v.addColumn(meter, Role::Meter);
    ColumnDef ort =
        punktSpalte(QStringLiteral("Ort"), QStringLiteral("Örtlichkeit"), GridBreite_Ort(0));
    ort.allowSizing = ort.freeText = true;
    v.addColumn(ort, Role::Ort);
    ColumnDef rrohr = punktSpalte(QStringLiteral("RRohr"), QStringLiteral("R-Rohr"), 50, Rechts);
    rrohr.numberFormat = kFormatTextEvent;
    v.addColumn(rrohr, Role::RRohr);
    ColumnDef dn = punktSpalte(QStringLiteral("DN"), QStringLiteral("DN"), 30, Rechts);
    dn.numberFormat = QStringLiteral("#### ");
    v.addColumn(dn, Role::DN);
    ColumnDef ba = punktSpalte(QStringLiteral("Section"), QStringLiteral("BA"), 25, Zentriert);
    SetValueItems_Abschnitt(ba);
    v.addColumn(ba, Role::Section);
    ColumnDef prio = punktSpalte(QStringLiteral("Priority"), QStringLiteral("Prio"), 25, Zentriert);
    SetValueItems_Prioritaet(prio);
    v.addColumn(prio, Role::Priority);
    if (lks) {
        ColumnDef c = punktSpalte(QStringLiteral("LKS"), QStringLiteral("LKS"), 30, Zentriert);
        SetValueItems_Check(c);
        v.addColumn(c, Role::LKS);
    }
    ColumnDef sensor = zuordnungSpalte(QStringLiteral("VL_ID"), QStringLiteral("Sensor"), 65);
    sensor.numberFormat = kFormatTextEvent;
    Grid_FillSensorList(sensor, false);
    v.addColumn(sensor, Role::Sensor);
    ColumnDef kommentar =
        punktSpalte(QStringLiteral("Kommentar"), QStringLiteral("Kommentar"), 150);
    kommentar.freeText = true;
    v.addColumn(kommentar);
    // The sensor column's helpers: the serial it shows and the link's
    // channel flags, which a chosen sensor sets.
    v.addColumn(versteckt(column(QStringLiteral("Serial"), QString(), 0)), Role::SerialHidden);
    v.addColumn(versteckt(zuordnungSpalte(QStringLiteral("DX_B"), QString(), 0)), Role::DX_B);
    const int vd =
        v.addColumn(versteckt(zuordnungSpalte(QStringLiteral("VD_X"), QString(), 0)), Role::VD_X);
    v.setRole(Role::VD, vd);
}

}  // namespace

ViewDef AreaBuilders::Grid_ShowMaskendaten(qint32 objektId) {
    Selection sel = auswahl();
    ViewDef v = objectTab(3, objektId, sel);
    const bool lks = IsLKSAnlage(sel);
    Permissions &p = v.permissions;
    p.allowUpdate = p.allowAddNew = p.allowDelete = true;
    p.allowRowSelect = true;
    p.multiSelect = 0;
    p.delErlaubt = true;
    v.alignment = Links;
    maskenSpalten(v, lks);

    v.sql.text =
        QStringLiteral("SELECT MP_DFU.VL_ID, Messpunkte.ID, Messpunkte.SO_ID, Messpunkte.Nummer, "
                       "Messpunkte.Typ, Messpunkte.Priority, Sensoren.Serial, MP_DFU.DX_B, "
                       "MP_DFU.VD_X, Messpunkte.Meter, Messpunkte.DN, Messpunkte.Section, "
                       "Messpunkte.RRohr, Messpunkte.Ort, Messpunkte.Kommentar, "
                       "Messpunkte.SortIndex ") +
        (lks ? QStringLiteral(", Messpunkte.LKS ") : QString()) +
        QStringLiteral(", MP_DFU.rowid AS DFU_ROWID "
                       "FROM Messpunkte LEFT JOIN MP_DFU ON Messpunkte.ID = MP_DFU.MP_ID "
                       "LEFT JOIN Sensoren ON Sensoren.ID = MP_DFU.VL_ID "
                       "WHERE Messpunkte.SO_ID = :SO_ID ");
    v.insertTable = kMesspunkte;
    v.insertValues = {{QStringLiteral("SO_ID"), objektId}};
    v.deleteTarget = {kMesspunkte, QStringLiteral("ID")};
    return v;
}

}  // namespace views

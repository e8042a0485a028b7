#pragma once
// Fixture views for the edit tests: the columns the edit checks look at,
// each with its role and write target, over the fixture tables.
#include "views/engine/ValueItems.h"
#include "views/engine/ViewBuilders.h"
#include "views/engine/ViewDef.h"

namespace editviews {

using views::ColumnDef;
using views::Role;
using views::ViewDef;

// A column of `field`, written to `table` by the row's key `keyField`.
inline ColumnDef spalte(const QString &field, const QString &table = QString(),
                        const QString &keyField = QStringLiteral("ID"), bool visible = true) {
    ColumnDef c;
    c.dataField = field;
    c.caption = field;
    c.width = visible ? 70 : 0;
    c.visible = visible;
    if (!table.isEmpty())
        c.write = views::WriteTarget::to(table, field, keyField);
    return c;
}

// View 0: ID (hidden), Name, Kommentar.
inline ViewDef bereiche() {
    ViewDef v = views::viewFrame(0);
    v.addColumn(spalte("ID", {}, {}, false));
    v.addColumn(spalte("Name", "Eigentuemer"));
    v.addColumn(spalte("Kommentar", "Eigentuemer"));
    v.sql.text = QStringLiteral("SELECT ID, Name, Kommentar FROM Eigentuemer ORDER BY ID");
    v.insertTable = QStringLiteral("Eigentuemer");
    v.deleteTarget = {QStringLiteral("Eigentuemer"), QStringLiteral("ID")};
    return v;
}

// View 1 of area `e`: ID (hidden), Name, KartexFile.
inline ViewDef objekte(qint32 e) {
    ViewDef v = views::viewFrame(1);
    v.addColumn(spalte("ID", {}, {}, false));
    v.addColumn(spalte("Name", "Schutzobjekte"));
    v.addColumn(spalte("KartexFile", "Schutzobjekte"), Role::Kartexfile);
    v.sql.text = QStringLiteral(
        "SELECT ID, E_ID, Name, KartexFile FROM Schutzobjekte WHERE E_ID = :e ORDER BY ID");
    v.sql.values = {views::BoundValue::fixed(QStringLiteral("e"), e)};
    v.insertTable = QStringLiteral("Schutzobjekte");
    v.deleteTarget = {QStringLiteral("Schutzobjekte"), QStringLiteral("ID")};
    return v;
}

enum MaskeSpalte {
    mID,
    mNummer,
    mDN,
    mSection,
    mSensor,
    mDXB,
    mVDX,
    mAnzahl
};

// View 3 of object `so`, in the order of Nummer: ID (hidden), Nummer, DN,
// Section ("BA"), the sensor (MP_DFU.VL_ID by the link's rowid, a link made
// when the point has none) and the hidden DX_B and VD_X of the link.
inline ViewDef maske(qint32 so) {
    ViewDef v = views::viewFrame(3);
    v.addColumn(spalte("ID", {}, {}, false));
    v.addColumn(spalte("Nummer", "Messpunkte"), Role::Nummer);
    v.addColumn(spalte("DN", "Messpunkte"), Role::DN);
    ColumnDef ba = spalte("Section", "Messpunkte");
    views::SetValueItems_Abschnitt(ba);
    v.addColumn(ba, Role::Section);
    for (const char *f : {"VL_ID", "DX_B", "VD_X"}) {
        ColumnDef c = spalte(QLatin1String(f), "MP_DFU", "DFU_ROWID", f[0] == 'V' && f[1] == 'L');
        c.write.keyColumn = QStringLiteral("rowid");
        c.write.insertWhenMissing = true;
        c.write.linkColumn = QStringLiteral("MP_ID");
        c.write.linkField = QStringLiteral("ID");
        v.addColumn(c);
    }
    v.setRole(Role::Sensor, mSensor);
    v.setRole(Role::DX_B, mDXB);
    v.setRole(Role::VD_X, mVDX);
    v.sql.text = QStringLiteral(
        "SELECT Messpunkte.ID, Messpunkte.SO_ID, Messpunkte.Nummer, Messpunkte.DN, "
        "Messpunkte.Section, Messpunkte.SortIndex, MP_DFU.VL_ID, MP_DFU.DX_B, MP_DFU.VD_X, "
        "MP_DFU.rowid AS DFU_ROWID FROM Messpunkte LEFT JOIN MP_DFU ON MP_DFU.MP_ID = "
        "Messpunkte.ID WHERE Messpunkte.SO_ID = :so ORDER BY Messpunkte.Nummer");
    v.sql.values = {views::BoundValue::fixed(QStringLiteral("so"), so)};
    v.insertTable = QStringLiteral("Messpunkte");
    v.insertValues = {{QStringLiteral("SO_ID"), so}};
    v.deleteTarget = {QStringLiteral("Messpunkte"), QStringLiteral("ID")};
    return v;
}

enum WertSpalte {
    wID,
    wKan1E,
    wStromE,
    wRes,
    wMikE,
    wAnzahl
};

// View 7 (or 8) over the values of point `mp`: ID (hidden), Kan1E, StromE,
// Res and MikE, written to MP_MW. QM is read with the row but, as in the
// program's views, no column shows it.
inline ViewDef werte(qint32 mp, int gridTyp = 7) {
    ViewDef v = views::viewFrame(gridTyp);
    v.addColumn(spalte("ID", {}, {}, false));
    v.addColumn(spalte("Kan1E", "MP_MW"), Role::Kan1E);
    v.addColumn(spalte("StromE", "MP_MW"), Role::StromE);
    v.addColumn(spalte("Res", "MP_MW"), Role::Res);
    v.addColumn(spalte("MikE", "MP_MW"), Role::MikE);
    v.sql.text = QStringLiteral(
        "SELECT ID, Kan1E, StromE, Res, MikE, QM FROM MP_MW WHERE MP_ID = :mp ORDER BY ID");
    v.sql.values = {views::BoundValue::fixed(QStringLiteral("mp"), mp)};
    v.deleteTarget = {QStringLiteral("MP_MW"), QStringLiteral("ID")};
    return v;
}

// View 12 of all sensors: ID (hidden), Serial, VD (a click toggles), DX.
inline ViewDef sensoren() {
    ViewDef v = views::viewFrame(12);
    v.gridModus = 1;
    v.addColumn(spalte("ID", {}, {}, false));
    v.addColumn(spalte("Serial"));
    ColumnDef vd = spalte("VD", "Sensoren");
    views::SetValueItems_Check(vd);
    v.addColumn(vd, Role::VD);
    ColumnDef dx = spalte("DX");
    views::SetValueItems_CheckB(dx);
    v.addColumn(dx, Role::DX);
    v.sql.text = QStringLiteral("SELECT ID, Serial, VD, DX FROM Sensoren ORDER BY Serial");
    v.deleteTarget = {QStringLiteral("Sensoren"), QStringLiteral("ID")};
    return v;
}

}  // namespace editviews

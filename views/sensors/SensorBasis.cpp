// The master data of the sensors of a serial range (view 12): phone, mains
// supply wanted and present, add-on, doubled flag, battery change, firmware,
// comment and the GSM targets of the last programming. Mains wanted, doubled
// and the comment are edited into Sensoren; deleting a row deletes the
// sensor with everything recorded for it.
#include "sitedb/Globals.h"
#include "views/engine/ValueItems.h"
#include "views/objects/ViewFrame.h"
#include "views/sensors/SensorBuilders.h"
#include "views/sensors/SensorViews.h"

namespace views {

namespace {

ColumnDef gesperrt(const char *feld, const char *titel, int breite,
                   std::optional<int> ausrichtung = std::nullopt) {
    ColumnDef c = column(QString::fromUtf8(feld), QString::fromUtf8(titel), breite, ausrichtung);
    c.locked = true;
    return c;
}

ColumnDef editierbar(const char *feld, const char *titel, int breite) {
    ColumnDef c = column(QString::fromUtf8(feld), QString::fromUtf8(titel), breite);
    c.write = writesTo(QStringLiteral("Sensoren"), c.dataField);
    return c;
}

void basisSpalten(ViewDef &v) {
    ColumnDef id = column(QStringLiteral("ID"), QStringLiteral("ID"), 0);
    id.visible = false;
    v.addColumn(id);
    ColumnDef serial = serialSpalte();
    serial.locked = true;
    v.addColumn(serial);
    v.addColumn(gesperrt("Telefon", "Telefon", 85, Links));
    ColumnDef netzSoll = editierbar("NetzSoll", "Netz\rSoll", 40);
    SetValueItems_Check(netzSoll);
    v.addColumn(netzSoll, Role::NetzSoll);
    ColumnDef netz = gesperrt("Netz", "Netz\rIst", 40);
    SetValueItems_Netz(netz);
    netz.fetchStyle = true;
    v.addColumn(netz, Role::Netz);
    ColumnDef dx = gesperrt("DX", "Dua-\rlix", 40);
    SetValueItems_CheckB(dx);
    v.addColumn(dx, Role::DX);
    ColumnDef vd = editierbar("VD", "Vantrel\rdoppelt", 55);
    SetValueItems_Check(vd);
    v.addColumn(vd, Role::VD);
    ColumnDef batt = gesperrt("BattNew", "Batterie", 55);
    batt.numberFormat = Programm.sDateFormat;
    v.addColumn(batt);
    v.addColumn(gesperrt("GSM_Service", "Service-Center", 80));
    v.addColumn(gesperrt("GSM_Ziel1", "Office 1", 85), Role::Ziel1);
    ColumnDef ziel2 = gesperrt("GSM_Ziel2", "Office 2", 85);
    ziel2.fetchStyle = true;
    v.addColumn(ziel2, Role::Ziel2);
    ColumnDef ziel3 = gesperrt("GSM_Ziel3", "Office 3", 85);
    ziel3.fetchStyle = true;
    v.addColumn(ziel3, Role::Ziel3);
    v.addColumn(gesperrt("Software", "Firmware", 85));
    ColumnDef komm = editierbar("Kommentar", "Kommentar", 100);
    komm.alignment = Links;
    komm.allowSizing = komm.freeText = true;
    v.addColumn(komm);
}

}  // namespace

ViewDef SensorBuilders::Grid_ShowSensorBasis(const QString &key) {
    const std::optional<SerienBereich> b = leseSerienBereich(key);
    ViewDef v = sensorListe(12, QStringLiteral("Sensoren : Basisdaten für "), b);
    // Update, add, delete, row selection, several rows, solid cell marquee,
    // the delete tool.
    v.permissions = {true, false, true, true, 1, 1, true};
    v.alignment = Zentriert;
    v.deleteTarget = {QStringLiteral("Sensoren"), QStringLiteral("ID")};
    basisSpalten(v);
    if (!b)
        return v;
    v.sql.text = QStringLiteral(
        "SELECT Sensoren.ID, Sensoren.Serial, Sensoren.Telefon, Sensoren.NetzSoll, Sensoren.Netz, "
        "Sensoren.DX, Sensoren.VD, Sensoren.Software, Sensoren.BattNew, Sensoren.Kalibrierung, "
        "Sensoren.Kommentar, VL_PGM.GSM_Service, VL_PGM.GSM_Ziel1, VL_PGM.GSM_Ziel2, "
        "VL_PGM.GSM_Ziel3, VL_PGM.GSM_bSenden2, VL_PGM.GSM_bSenden3 "
        "FROM Sensoren LEFT JOIN VL_PGM ON Sensoren.ID = VL_PGM.VL_ID "
        "WHERE Sensoren.Serial >= :von AND Sensoren.Serial <= :bis ORDER BY Sensoren.Serial");
    v.sql.values = serienGrenzen(*b);
    return v;
}

}  // namespace views

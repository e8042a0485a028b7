// The correction values view (view 4, object tab "DFÜ"): one row per sensor
// channel assignment (MP_DFU) of the object's points, with the point's
// master data, the sensor and per channel its description, factor and
// constant. The channel fields go to the assignment by its rowid (MP_DFU has
// no key of its own, and one Dualix sensor may serve two points of the
// object); type, position and location go to the point by its ID. The sensor
// column only shows the serial: a typed number would renumber the sensor
// every cache and incoming message is keyed by.
#include "sitedb/Datenbank.h"
#include "views/engine/ValueItems.h"
#include "views/objects/AreaBuilders.h"
#include "views/objects/ObjectTab.h"
#include "views/objects/ViewFrame.h"

namespace views {

namespace {

// A field of the row's assignment, written back by its rowid.
ColumnDef kanalSpalte(const QString &field, const QString &caption, int width,
                      std::optional<int> alignment = std::nullopt) {
    ColumnDef c = column(field, caption, width, alignment);
    c.write = writesTo(QStringLiteral("MP_DFU"), field, QStringLiteral("DFU_ROWID"),
                       QStringLiteral("rowid"));
    return c;
}

// Factor or constant of a channel, shown by the engine.
void zahlSpalte(ViewDef &v, const QString &field, const QString &caption, int width, Role r) {
    ColumnDef c = kanalSpalte(field, caption, width, Rechts);
    c.numberFormat = kFormatTextEvent;
    v.addColumn(c, r);
}

// A channel's description, free text.
ColumnDef beschreibungSpalte(const QString &field, const QString &caption) {
    ColumnDef c = kanalSpalte(field, caption, 80);
    c.freeText = true;
    return c;
}

void punktSpalten(ViewDef &v) {
    ColumnDef nummer = tabNummerSpalte(*v.auswahl);
    nummer.locked = true;
    v.addColumn(nummer, Role::Nummer);
    v.addColumn(punktSpalte(QStringLiteral("Typ"), QStringLiteral("Typ"), 45, Links), Role::Typ);
    v.addColumn(tabSymbolSpalte(), Role::Sym);
    ColumnDef meter = punktSpalte(QStringLiteral("Meter"), QStringLiteral("Meter"), 50, Rechts);
    meter.numberFormat = QStringLiteral("###,##0 ");
    v.addColumn(meter, Role::Meter);
    ColumnDef ort = punktSpalte(QStringLiteral("Ort"), QStringLiteral("Örtlichkeit"),
                                GridBreite_Ort(1, 30), Links);
    ort.allowSizing = true;
    ort.freeText = true;
    v.addColumn(ort, Role::Ort);
    ColumnDef sensor = tabSensorSpalte();
    sensor.locked = true;
    v.addColumn(sensor, Role::Sensor);
}

void kanalSpalten(ViewDef &v) {
    v.addColumn(beschreibungSpalte(QStringLiteral("Kan1T"), QStringLiteral("Kanal 1\rBeschreibung")));
    zahlSpalte(v, QStringLiteral("Kan1F"), QStringLiteral("Kanal 1\r Faktor"), 50, Role::Kan1F);
    zahlSpalte(v, QStringLiteral("Kan1K"), QStringLiteral("Kanal 1\r Konst."), 45, Role::Kan1K);
    v.addColumn(beschreibungSpalte(QStringLiteral("Kan2T"), QStringLiteral("Kanal 2\rBeschreibung")));
    zahlSpalte(v, QStringLiteral("Kan2F"), QStringLiteral("Kanal 2\rFaktor"), 50, Role::Kan2F);
    zahlSpalte(v, QStringLiteral("Kan2K"), QStringLiteral("Kanal 2\rKonst."), 45, Role::Kan2K);
    // Bound to the field also where the database lacks it (the cells stay
    // empty); only a field that exists is written.
    ColumnDef korrosion = DbSpalten.bDBHat_bIsCorrosionmeter
                              ? kanalSpalte(QStringLiteral("bIsCorrosionmeter"),
                                            QStringLiteral("Korrosions-\rMeter"), 60, Zentriert)
                              : column(QStringLiteral("bIsCorrosionmeter"),
                                       QStringLiteral("Korrosions-\rMeter"), 60, Zentriert);
    SetValueItems_Check(korrosion);
    korrosion.locked = !DbSpalten.bDBHat_bIsCorrosionmeter;
    v.addColumn(korrosion, Role::Korrosion);
    v.addColumn(beschreibungSpalte(QStringLiteral("MikT"), QStringLiteral("Mikro\rBeschreibung")));
    zahlSpalte(v, QStringLiteral("MikF"), QStringLiteral("Mikro\rFaktor"), 55, Role::MikF);
    zahlSpalte(v, QStringLiteral("MikK"), QStringLiteral("Mikro\rKonst."), 45, Role::MikK);
    // The channel letter after the serial comes from these two by name.
    for (const QString &f : {QStringLiteral("DX_B"), QStringLiteral("VD_X")}) {
        ColumnDef c = column(f, QString(), 1, Links);
        c.visible = false;
        v.addColumn(c);
    }
    ColumnDef rest = unboundColumn(QString(), 1, Links);
    v.addColumn(rest);
}

}  // namespace

ViewDef AreaBuilders::Grid_ShowKorrekturwerte(qint32 objektId) {
    ViewDef v = objektTab(4, objektId);
    v.permissions.allowUpdate = true;
    v.permissions.marqueeStyle = 1;
    punktSpalten(v);
    kanalSpalten(v);

    const QString sql =
        QStringLiteral(
            "SELECT MP_DFU.VL_ID, Messpunkte.ID, Messpunkte.Nummer, Messpunkte.Meter, "
            "Messpunkte.Typ, Messpunkte.Ort, Sensoren.Serial, "
            "MP_DFU.Kan1T, MP_DFU.Kan1F, MP_DFU.Kan1K, MP_DFU.Kan2T, "
            "MP_DFU.Kan2F, MP_DFU.Kan2K, MP_DFU.MikT, MP_DFU.MikF, MP_DFU.MikK, MP_DFU.DX_B, "
            "MP_DFU.VD_X") +
        (DbSpalten.bDBHat_bIsCorrosionmeter ? QStringLiteral(", MP_DFU.bIsCorrosionmeter")
                                            : QString()) +
        // Inner joins in a chain: the same rows as the nest, and the
        // assignment's rowid stays reachable (a bracketed join hides it).
        QStringLiteral(", MP_DFU.rowid AS DFU_ROWID "
                       "FROM Messpunkte INNER JOIN MP_DFU ON Messpunkte.ID = MP_DFU.MP_ID "
                       "INNER JOIN Sensoren ON Sensoren.ID = MP_DFU.VL_ID "
                       "WHERE Messpunkte.SO_ID = :SO_ID ");
    v.sql.text = sql;
    return v;
}

}  // namespace views

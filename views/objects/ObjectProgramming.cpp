// The object programming view (view 6, object tab "PGM"), read-only: per
// sensor channel assignment of the object's points the sensor's last
// programming as VL_PGM holds it: its date and whether the sensor confirmed
// it, measuring ranges, averaging, measuring and radio times, switching cycle
// and data-logger registration. The SMS-saving column exists only where the
// database has the field; every later column then moves one index on.
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "views/engine/ValueItems.h"
#include "views/objects/AreaBuilders.h"
#include "views/objects/ObjectTab.h"
#include "views/objects/ViewFrame.h"

namespace views {

namespace {

ColumnDef zentriert(const QString &field, const QString &caption, int width) {
    return column(field, caption, width, Zentriert);
}

// A time of day "HH:mm", coloured by the engine (hidden while the diagnosis
// interval runs).
void zeitSpalte(ViewDef &v, const QString &field, const QString &caption, Role r) {
    ColumnDef c = zentriert(field, caption, 32);
    c.numberFormat = QStringLiteral("HH:mm");
    c.fetchStyle = true;
    v.addColumn(c, r);
}

ColumnDef haken(const QString &field, const QString &caption, int width) {
    ColumnDef c = zentriert(field, caption, width);
    SetValueItems_CheckB(c);
    return c;
}

ColumnDef versteckt(ColumnDef c) {
    c.visible = false;
    return c;
}

void kopfSpalten(ViewDef &v) {
    v.addColumn(tabNummerSpalte(*v.auswahl), Role::Nummer);
    v.addColumn(tabSymbolSpalte(), Role::Sym);
    v.addColumn(tabSensorSpalte(), Role::Sensor);
    ColumnDef datum = zentriert(QStringLiteral("PgmDatum"), QStringLiteral("Office\rInfo  "), 55);
    datum.numberFormat = Programm.sDateFormat;
    datum.headingAlignment = Rechts;
    v.addColumn(datum, Role::PgmDatum);
    // Whether the sensor confirmed it, from the hour of PgmDatum.
    ColumnDef bestaetigt = unboundColumn(QStringLiteral(" "), 20, Links);
    SetValueItems_CheckB(bestaetigt);
    v.addColumn(bestaetigt);
    for (const char *mr : {"MR1", "MR2"}) {
        ColumnDef c =
            column(QLatin1String(mr), QStringLiteral("Kanal\r") + QLatin1Char(mr[2]), 35, Rechts);
        SetValueItems_Messbereich(c);
        v.addColumn(c);
    }
    ColumnDef mittel = zentriert(QStringLiteral("MMittel"), QStringLiteral("Mittel\rwert"), 30);
    SetValueItems_Mittelwert(mittel);
    v.addColumn(mittel);
}

void zeitSpalten(ViewDef &v) {
    const Role mess[] = {Role::MZeit1, Role::MZeit2, Role::MZeit3, Role::MZeit4};
    for (int i = 0; i < 4; ++i)
        zeitSpalte(v, QStringLiteral("MZeit%1").arg(i + 1), QStringLiteral("Mess\r%1").arg(i + 1),
                   mess[i]);
    ColumnDef diag = zentriert(QStringLiteral("FDiagnose"), QStringLiteral("Diag"), 35);
    diag.numberFormat = kFormatTextEvent;
    v.addColumn(diag, Role::Diagnose);
    const Role funk[] = {Role::FZeit1, Role::FZeit2, Role::FZeit3, Role::FZeit4};
    for (int i = 0; i < 4; ++i)
        zeitSpalte(v, QStringLiteral("FZeit%1").arg(i + 1), QStringLiteral("Funk\r%1").arg(i + 1),
                   funk[i]);
    v.addColumn(haken(QStringLiteral("FbWorkDay"), QStringLiteral("Werk\rtag"), 38), Role::Werktag);
    if (DbSpalten.bDBHat_bIsSMSSpare)
        v.addColumn(haken(QStringLiteral("bIsSMSSpare"), QStringLiteral("SMS\rsparen"), 40),
                    Role::SMSSparen);
}

void taktSpalten(ViewDef &v) {
    ColumnDef ein = zentriert(QStringLiteral("TaktEin"), QStringLiteral("Ein/Aus"), 50);
    ein.numberFormat = kFormatTextEvent;
    v.addColumn(ein, Role::TaktEin);
    v.addColumn(versteckt(zentriert(QStringLiteral("TaktAus"), QStringLiteral("Aus"), 25)));
    ColumnDef takt = zentriert(QStringLiteral("TaktMode"), QStringLiteral(" Takt"), 55);
    SetValueItems_Taktmodus(takt);
    takt.numberFormat = kFormatTextEvent;
    takt.fetchStyle = true;
    v.addColumn(takt, Role::Takt);
    // Bound to bIsNA also where the rows lack it: then no row is in the
    // night switch-off mode.
    ColumnDef na = haken(QStringLiteral("bIsNA"), QStringLiteral(" NA"), 35);
    na.fetchStyle = true;
    v.addColumn(versteckt(na), Role::NA);
}

void registrierSpalten(ViewDef &v) {
    ColumnDef aktiv = zentriert(QStringLiteral("RegMode"), QStringLiteral("Reg.\rAktiv"), 35);
    aktiv.numberFormat = kFormatTextEvent;
    SetValueItems_CheckB(aktiv);
    aktiv.fetchStyle = true;
    v.addColumn(aktiv, Role::RegAktiv);
    ColumnDef start = zentriert(QStringLiteral("RegStart"), QStringLiteral("Reg.\rStart"), 65);
    start.numberFormat = QStringLiteral("dd.MM HH:mm");
    start.fetchStyle = true;
    v.addColumn(start, Role::RegStart);
    ColumnDef send = zentriert(QStringLiteral("RegMode"), QStringLiteral("Reg.\rSend."), 35);
    send.numberFormat = kFormatTextEvent;
    SetValueItems_CheckB(send);
    send.fetchStyle = true;
    v.addColumn(send, Role::RegSend);
}

void hilfsSpalten(ViewDef &v) {
    v.addColumn(versteckt(column(QStringLiteral("Typ"), QString(), 0, Links)), Role::Typ);
    v.addColumn(versteckt(column(QStringLiteral("DX_bIsDefB"), QString(), 1, Links)),
                Role::DX_bIsDefB);
    // The channel letter after the serial comes from these two by name.
    v.addColumn(versteckt(column(QStringLiteral("DX_B"), QString(), 1, Links)));
    v.addColumn(versteckt(column(QStringLiteral("VD_X"), QString(), 1, Links)));
    // Takes the free width; shows nothing.
    v.addColumn(unboundColumn(QString(), 0, Links));
}

}  // namespace

ViewDef AreaBuilders::Grid_ShowProgrammierung(qint32 objektId) {
    ViewDef v = objektTab(6, objektId);
    v.permissions.marqueeStyle = 5;
    kopfSpalten(v);
    zeitSpalten(v);
    taktSpalten(v);
    registrierSpalten(v);
    hilfsSpalten(v);

    const QString sql =
        QStringLiteral(
            "SELECT VL_PGM.VL_ID, Messpunkte.SO_ID, Messpunkte.Nummer, Messpunkte.Typ, "
            "Sensoren.Serial, Sensoren.Telefon, VL_PGM.PgmDatum, VL_PGM.RegMode, "
            "VL_PGM.RegStart, VL_PGM.MR1, VL_PGM.MR2, VL_PGM.MZeiten, VL_PGM.MMittel, "
            "VL_PGM.MZeit1, VL_PGM.MZeit2, VL_PGM.MZeit3, VL_PGM.MZeit4, VL_PGM.FZeiten, "
            "VL_PGM.FZeit1, VL_PGM.FZeit2, VL_PGM.FZeit3, VL_PGM.FZeit4, VL_PGM.FDiagnose, "
            "VL_PGM.FbWorkDay, VL_PGM.TaktMode, VL_PGM.TaktDiff, VL_PGM.TaktEin, "
            "VL_PGM.TaktAus, VL_PGM.DX_bIsDefB, MP_DFU.DX_B, MP_DFU.VD_X ") +
        (DbSpalten.bDBHat_bIsNA ? QStringLiteral(", VL_PGM.bIsNA ") : QString()) +
        (DbSpalten.bDBHat_bIsSMSSpare ? QStringLiteral(", VL_PGM.bIsSMSSpare ") : QString()) +
        QStringLiteral("FROM (Sensoren INNER JOIN (Messpunkte INNER JOIN MP_DFU "
                       "ON Messpunkte.ID = MP_DFU.MP_ID) ON Sensoren.ID = MP_DFU.VL_ID) "
                       "LEFT JOIN VL_PGM ON Sensoren.ID = VL_PGM.VL_ID "
                       "WHERE Messpunkte.SO_ID = :SO_ID ");
    v.sql.text = sql;
    return v;
}

}  // namespace views

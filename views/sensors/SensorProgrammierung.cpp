// The programming records of the sensors of a serial range (view 13), read
// only: last programming and its confirmation, measuring ranges, averaging,
// measuring and radio times, diagnose mode, workday and SMS saving, relay
// clocking and the data-logger registration.
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include <array>

#include "views/engine/ValueItems.h"
#include "views/objects/ViewFrame.h"
#include "views/sensors/SensorBuilders.h"
#include "views/sensors/SensorViews.h"

namespace views {

namespace {

// Column count that programmSpalten() fills up to. Its own columns number 26 with the SMS column
// and 25 without, so one or two empty ones follow and the total is 27 either way. A new column
// above the filler loop uses up a filler; beyond 27 the loop adds none and the last real column
// ends the grid.
constexpr int kSpalten = 27;

// A centred column bound to `feld`. Texts are read as UTF-8, and a "\r" in a title breaks the
// heading into two lines. The default empty `format` sets no number format.
ColumnDef mitte(const char *feld, const char *titel, int breite, const QString &format = QString(),
                bool stil = false) {
    ColumnDef c = column(QString::fromUtf8(feld), QString::fromUtf8(titel), breite, Zentriert);
    c.numberFormat = format;
    c.fetchStyle = stil;
    return c;
}

// As mitte(), with the cell values shown through the check box items.
ColumnDef haken(const char *feld, const char *titel, int breite, const QString &format = QString(),
                bool stil = false) {
    ColumnDef c = mitte(feld, titel, breite, format, stil);
    SetValueItems_CheckB(c);
    return c;
}

// Four numbered columns in a row: "MZeit" and "Mess\r" give MZeit1 under "Mess 1" up to MZeit4
// under "Mess 4", with rollen[0] going to MZeit1. The names are built from 1 while the roles count
// from 0. `f` and `t` are named variables so that the pointers handed to mitte() stay valid during
// the call.
void zeiten(ViewDef &v, const char *feld, const char *titel, std::array<Role, 4> rollen) {
    for (int i = 0; i < 4; ++i) {
        const QByteArray f = QByteArray(feld) + QByteArray::number(i + 1);
        const QByteArray t = QByteArray(titel) + QByteArray::number(i + 1);
        v.addColumn(mitte(f.constData(), t.constData(), 32, QStringLiteral("HH:mm"), true),
                    rollen[size_t(i)]);
    }
}

// Builds the columns without looking at the range or the query, so the headings stand even when
// there are no rows. Each field bound here has to appear in the select list of
// Grid_ShowSensorProgrammierung(), apart from bIsNA, which may be absent.
void programmSpalten(ViewDef &v) {
    const QString ft = kFormatTextEvent;
    ColumnDef nr = unboundColumn(QStringLiteral("Nr."), 50);
    nr.visible = false;
    v.addColumn(nr);
    ColumnDef serial = serialSpalte();
    v.addColumn(serial, Role::Sensor);
    ColumnDef datum = mitte("PgmDatum", "Office\rInfo  ", 52, Programm.sDateFormat);
    datum.headingAlignment = Rechts;
    v.addColumn(datum, Role::PgmDatum);
    ColumnDef bestaetigt = unboundColumn(QStringLiteral(" "), 20);
    SetValueItems_CheckB(bestaetigt);
    v.addColumn(bestaetigt);
    // The third character of the field name picks the heading: mr[2] is '1' in "MR1", giving
    // "Kanal 1", and '2' in "MR2".
    for (const char *mr : {"MR1", "MR2"}) {
        ColumnDef c = mitte(mr, mr[2] == '1' ? "Kanal\r1" : "Kanal\r2", 35);
        SetValueItems_Messbereich(c);
        v.addColumn(c);
    }
    ColumnDef mittel = mitte("MMittel", "Mittel-\rwert", 35);
    SetValueItems_Mittelwert(mittel);
    v.addColumn(mittel);
    zeiten(v, "MZeit", "Mess\r", {Role::MZeit1, Role::MZeit2, Role::MZeit3, Role::MZeit4});
    v.addColumn(mitte("FDiagnose", "Diag", 35, ft), Role::Diagnose);
    zeiten(v, "FZeit", "Funk\r", {Role::FZeit1, Role::FZeit2, Role::FZeit3, Role::FZeit4});
    v.addColumn(haken("FbWorkDay", "Werk\rtag", 38), Role::Werktag);
    // Must follow the same flag as the select list below. Without the field the column is left out
    // altogether, and those after it move one place to the left.
    if (DbSpalten.bDBHat_bIsSMSSpare)
        v.addColumn(haken("bIsSMSSpare", "SMS\rsparen", 40), Role::SMSSparen);
    v.addColumn(mitte("TaktEin", "Ein/Aus", 50, ft), Role::TaktEin);
    ColumnDef aus = mitte("TaktAus", "Aus", 25);
    aus.visible = false;
    v.addColumn(aus);
    ColumnDef takt = mitte("TaktMode", " Takt", 55, ft, true);
    SetValueItems_Taktmodus(takt);
    v.addColumn(takt, Role::Takt);
    // Bound also where the database lacks the field: its cells stay empty.
    ColumnDef na = haken("bIsNA", " NA", 35);
    na.visible = false;
    v.addColumn(na, Role::NA);
    // RegMode is bound twice, here and under "Send."; the roles RegAktiv and RegSend tell the two
    // columns apart, as field, format and style flag are equal.
    v.addColumn(haken("RegMode", "Reg.\rAktiv", 35, ft, true), Role::RegAktiv);
    v.addColumn(mitte("RegStart", "Reg.\rStart", 65, QStringLiteral("dd.MM HH:mm"), true),
                Role::RegStart);
    v.addColumn(haken("RegMode", "Reg.\rSend.", 35, ft, true), Role::RegSend);
    ColumnDef defB = column(QStringLiteral("DX_bIsDefB"), QString(), 1, Links);
    defB.visible = false;
    v.addColumn(defB, Role::DX_bIsDefB);
    // The rest of the reset's columns show nothing; the last takes the
    // free width.
    while (static_cast<int>(v.columns.size()) < kSpalten)
        v.addColumn(unboundColumn(QString(), 50));
}

}  // namespace

// A key that gives no range still yields the full frame with its columns, but the SQL stays empty.
// The return before the query also guards `*b`, which must not be read without a value.
ViewDef SensorBuilders::Grid_ShowSensorProgrammierung(const QString &key) {
    const std::optional<SerienBereich> b = leseSerienBereich(key);
    ViewDef v = sensorListe(13, QStringLiteral("Sensoren: Programmierung für "), b);
    v.gridModus = 2;
    // Read only: no update, add or delete; rows selectable one at a time,
    // no marquee, no delete tool.
    v.permissions = {false, false, false, true, 0, 5, false};
    v.alignment = Links;
    programmSpalten(v);
    if (!b)
        return v;
    // Each piece of the statement ends in a blank, so that the optional fields, which bring their
    // own leading comma, and the FROM part can be appended directly.
    QString sql = QStringLiteral(
        "SELECT Sensoren.Serial, VL_PGM.PgmDatum, VL_PGM.MR1, VL_PGM.MR2, VL_PGM.MZeiten, "
        "VL_PGM.MMittel, VL_PGM.MZeit1, VL_PGM.MZeit2, VL_PGM.MZeit3, VL_PGM.MZeit4, "
        "VL_PGM.FZeiten, VL_PGM.FZeit1, VL_PGM.FZeit2, VL_PGM.FZeit3, VL_PGM.FZeit4, "
        "VL_PGM.FDiagnose, VL_PGM.FbWorkDay, VL_PGM.TaktMode, VL_PGM.TaktEin, VL_PGM.TaktAus, "
        "VL_PGM.RegMode, VL_PGM.RegStart, VL_PGM.RegEnd, VL_PGM.DX_bIsDefB, VL_PGM.TaktDiff ");
    // The optional fields are named just where the database has them; an unknown column would make
    // the whole statement fail, not leave a cell empty.
    if (DbSpalten.bDBHat_bIsNA)
        sql += QStringLiteral(", VL_PGM.bIsNA ");
    if (DbSpalten.bDBHat_bIsSMSSpare)
        sql += QStringLiteral(", VL_PGM.bIsSMSSpare ");
    // The LEFT JOIN keeps sensors without a programming record: they appear with their serial and
    // NULL in the VL_PGM fields. Both bounds are inclusive, so "S1100_1104" binds 1100 and 1104
    // and lists both ends but not 1200.
    sql += QStringLiteral("FROM Sensoren LEFT JOIN VL_PGM ON Sensoren.ID = VL_PGM.VL_ID "
                          "WHERE Sensoren.Serial >= :von AND Sensoren.Serial <= :bis "
                          "ORDER BY Sensoren.Serial");
    v.sql.text = sql;
    v.sql.values = serienGrenzen(*b);
    return v;
}

}  // namespace views

// Cell tips: the unit of a value, the meaning of a flag or of a colour, per
// view and column. Other cells show no tip, also when cut off.
#include "views/engine/CellRules.h"

namespace views {

namespace {

struct Tip {
    Role role;
    const char *text;
};

// Asks, entry by entry, whether `col` holds that role in this view; the first match wins, and a
// column in no entry gives a null text.
QString ausTabelle(const ViewState &st, int col, const Tip *tips, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (st.is(col, tips[i].role))
            return QString::fromUtf8(tips[i].text);
    return QString();
}

// Takes N from the array itself, so a table can grow without a count to keep in step. The four
// arguments passed on fit the overload above, so this does not call itself.
template <size_t N>
QString ausTabelle(const ViewState &st, int col, const Tip (&tips)[N]) {
    return ausTabelle(st, col, tips, N);
}

const Tip kSensorBasis[] = {
    {Role::NetzSoll, "Sollzustand Netzversorgung"},
    {Role::VD, "Sensornummer verdoppeln für doppelte und verkreuzte Messtellenbelegung: Ja/Nein"},
    {Role::DX, "Dualix angeschlossen: Ja/Nein"},
};

const Tip kKorrektur[] = {
    {Role::MikF, " bei Shuntmessung: Faktor = (1/Shuntwert[mOhm]) "},
    {Role::Korrosion, "Korrosionsmeter von Metricorr angeschlossen ?"},
};

// DX also stands in kSensorBasis, with another meaning (connected or not, here the channel), so
// the tables cannot be merged into one text per role.
const Tip kSensorMess[] = {
    {Role::Netz, "Messwert mit Netzversorgung: Ja/Nein"},
    {Role::DX, "Messung mit Dualix-Kanal: A/B"},
    {Role::MikZ, "Wert der Nullpunktkalibrierung"},
};

const Tip kProgrammierung[] = {
    {Role::Werktag, " Wenn markiert, sendet Vantrel am Wochenende nicht "},
    {Role::SMSSparen, " Wenn markiert, sendet Vantrel nur Montags, Mittwochs und Freitags"},
    {Role::RegAktiv, " Wenn markiert, wartet Vantrel noch auf den Start der Registrierung "},
    {Role::RegStart, "Start der Registrierung, rot wenn Datum bereits überschritten, grün wenn "
                     "Vantrel auf Datum wartet"},
    {Role::RegSend, " Wenn markiert, wurde Registrierung korrekt übertragen "},
    {Role::TaktEin, "Einschalttakt / Ausschalttakt + evtl. Verschiebung"},
};

const Tip kMaske[] = {
    {Role::RRohr, " Widerstand in Milli-Ohm "},
    {Role::DN, " Durchmesser in Millimeter "},
    {Role::Section, " Berechnungsabschnitt:  U=Umhüllungswiderstand/Schutzstromdichte,  "
                    "S=Schutzstromdichte,  N=Abschnittsende"},
    {Role::Priority, " Priorität: leer bzw. 1, 2 oder 3 "},
    {Role::Sensor, " Seriennummer des Funksensors, A/B für Dualix, N/X für verdoppelte Sensoren "},
    {Role::Typ, " Art der Meßstelle "},
    {Role::LKS, " Wenn markiert, ist Messpunkt eine abschaltbare LKS-Anlage mit einem "
                "Vantrel-Watchdog"},
};

QString werteTip(const ViewState &st, const RowRef &row, int col) {
    const int t = st.GridTyp;
    const bool punkt = t == 7 || t == 8;
    if (st.is(col, Role::Kan1E) || st.is(col, Role::Kan1A))
        return QStringLiteral("Potential in Volt");
    if (st.is(col, Role::Kan1AC))
        return QStringLiteral("Wechselspannung in Volt");
    // In a point view with a corrosion column, Kan2E and Kan2A fail the voltage test below and end
    // without a tip.
    const bool korrosion = punkt && st.role(Role::Korrosion) >= 0;
    if (korrosion && st.is(col, Role::Korrosion))
        return QStringLiteral("Korrosionsrate in µm / Jahr");
    if (korrosion && st.is(col, Role::Restdicke))
        return QStringLiteral("Korrionsmeter, verbleibende Dicke in %");
    if (!korrosion && (st.is(col, Role::Kan2E) || st.is(col, Role::Kan2A)))
        return QStringLiteral("Spannung in Volt");
    // The unit comes from the cell's own text, not from the column: "1,5 A" gives Ampere, while
    // "350" or an empty cell gives mA. StromD counts only in views 7 and 8.
    if (st.is(col, Role::StromE) || st.is(col, Role::StromA) || (punkt && st.is(col, Role::StromD)))
        return row.text(col).contains(QLatin1Char('A')) ? QStringLiteral("Strom in Ampere")
                                                        : QStringLiteral("Strom in mA");
    if (punkt && st.is(col, Role::RRohr))
        return QStringLiteral("Rohrwiderstand in Milli-Ohm");
    if (t == 7 && st.is(col, Role::Res))
        return QStringLiteral("Widerstand in Ohm");
    return QString();
}

QString programmTip(const ViewState &st, int col) {
    const int t = st.GridTyp;
    const int datum = st.role(Role::PgmDatum);
    // The date and the column right of it share one tip. Without the `datum >= 0` test, a view
    // lacking PgmDatum (-1) would show it on column 0, since -1 + 1 is 0.
    if (col >= 0 && datum >= 0 && (col == datum || col == datum + 1))
        return QStringLiteral(" Datum der letzten Programmierung ohne/mit erfolgter Bestätigung ");
    // View 17 gets the date tip alone; the tests below serve views 6 and 13.
    if (t == 17)
        return QString();
    // The tip belongs to the column left of NA: with NA at 5 it shows on column 4. The test is `>
    // 0`, not `>= 0`, because nothing lies left of column 0.
    if (col >= 0 && st.role(Role::NA) > 0 && col == st.role(Role::NA) - 1)
        return QStringLiteral("NA=Nachtabschaltung:   Kein Takt in der Nacht und am Wochenende");
    return ausTabelle(st, col, kProgrammierung);
}

}  // namespace

// Picks the tip by view number. View 11 and the value views also read the row's text; the others
// need just the view state and the column. An unlisted view gives a null text.
QString Grid_FetchCellTips(const CellKontext &k, const RowRef &row, int col) {
    const ViewState &st = k.st;
    switch (st.GridTyp) {
    case 11:
        // A capital G anywhere in the cell decides for GPS; an empty cell therefore reads as DCF.
        if (st.is(col, Role::DCFOK) || st.is(col, Role::DCFKO) || st.is(col, Role::DCFDiffMax) ||
            st.is(col, Role::DCFDiffMin))
            return row.text(col).contains(QLatin1Char('G')) ? QStringLiteral("GPS-Wert")
                                                            : QStringLiteral("DCF-Wert");
        return QString();
    case 12: return ausTabelle(st, col, kSensorBasis);
    case 4: return ausTabelle(st, col, kKorrektur);
    case 10: return ausTabelle(st, col, kSensorMess);
    case 6:
    case 13:
    case 17: return programmTip(st, col);
    case 3: return ausTabelle(st, col, kMaske);
    case 5:
    case 7:
    case 8:
    case 15:
    case 16: return werteTip(st, row, col);
    default: return QString();
    }
}

}  // namespace views

// Cell colours and pictures: values outside their limit band, failing
// sensors, clock modes that need attention, the registration state of a
// sensor program, quality flags of handheld values and watchdog states.
#include <cmath>

#include "views/engine/CellRules.h"
#include "views/engine/CellWerte.h"

namespace views {

using namespace zelle;

namespace {

// "Dauer", "Dauer NA" and "Offen" in the clock-mode cell.
void taktRegel(const CellKontext &k, const RowRef &row, int col, CellStyle &s) {
    // The texts are compared exactly, and any other mode leaves the style as the caller had it.
    const QString t = row.text(col);
    if (t == QLatin1String("Dauer"))
        s.background = k.st.Farbe_Warn1;
    else if (t == QLatin1String("Dauer NA"))
        s.background = k.st.Farbe_Warn2;
    else if (t == QLatin1String("Offen"))
        s.background = k.st.Farbe_Alarm;
}

// A band of single-precision bounds: below the lower one orange, above the
// upper one the alarm colour. An empty bound tests nothing.
void band(const ViewState &st, const QVariant &wert, const QVariant &unten, const QVariant &oben,
          CellStyle &s) {
    // The value and both bounds are narrowed to float before comparing. A value equal to its bound
    // therefore stays unmarked, whereas -0.85 held as float on one side and double on the other
    // would differ. The upper test comes last, so its colour wins if both apply.
    const float v = static_cast<float>(zahl(wert));
    if (!leer(unten) && v < static_cast<float>(zahl(unten)))
        s.background = st.Farbe_Grenzstufe[1];
    if (!leer(oben) && v > static_cast<float>(zahl(oben)))
        s.background = st.Farbe_Grenzstufe[0];
}

void grenzwertanalyse(const CellKontext &k, const RowRef &row, int col, CellStyle &s) {
    const ViewState &st = k.st;
    if (col == 0 || row.text(col).isEmpty())
        return;
    if (st.is(col, Role::Takt)) {
        taktRegel(k, row, col, s);
        return;
    }
    // The role picks the text colour and `feld` is the stem of the two bound fields: for "Kan1E"
    // the row is asked for "Kan1E_Up" and "Kan1E_Dn". A new measuring column needs an entry here
    // and both fields in the view's query.
    static const struct {
        Role role;
        const char *feld;
        int farbe;  // 0 on, 1 off, 2 AC
    } spalten[] = {{Role::Kan1E, "Kan1E", 0},   {Role::Kan1A, "Kan1A", 1},
                   {Role::Kan1AC, "Kan1AC", 2}, {Role::Kan2E, "Kan2E", 0},
                   {Role::Kan2A, "Kan2A", 1},   {Role::StromE, "StromE", 0},
                   {Role::StromA, "StromA", 1}};
    for (const auto &sp : spalten) {
        if (!st.is(col, sp.role))
            continue;
        // Tested before fewColours(), so AC values keep Farbe_Diff even where the on and off
        // values turn black.
        if (sp.farbe == 2)
            s.foreground = st.Farbe_Diff;
        else if (st.fewColours())
            s.foreground = QColor(0, 0, 0);
        else
            s.foreground = sp.farbe == 0 ? st.Farbe_Ein : st.Farbe_Aus;
        const QString f = QLatin1String(sp.feld);
        band(st, row.value(col), row.field(f + QStringLiteral("_Up")),
             row.field(f + QStringLiteral("_Dn")), s);
        return;
    }
}

void grenzwerte1Stufe(const CellKontext &k, const RowRef &row, int col, CellStyle &s) {
    const ViewState &st = k.st;
    if (col == 0 || row.text(col).isEmpty())
        return;
    if (st.is(col, Role::Takt)) {
        taktRegel(k, row, col, s);
    } else if (st.is(col, Role::Kan1A)) {
        s.foreground = st.fewColours() ? QColor(0, 0, 0) : st.Farbe_Aus;
        // The bounds are fixed here instead of read from the row. The lower one is so far down
        // that in practice only the upper one acts: -0.80 is marked with Farbe_Grenzstufe[0],
        // -0.90 is not.
        band(st, row.value(col), -100000000.0, -0.85, s);
    }
}

void messwerte(const CellKontext &k, const RowRef &row, int col, CellStyle &s) {
    const ViewState &st = k.st;
    if (!row.hasField(QStringLiteral("QM")))
        return;
    // QM is a set of bits, one for each measured quantity, and a set bit turns that quantity's
    // cell yellow. The three current columns share bit 32.
    const int q = static_cast<qint16>(ganz(row.field(QStringLiteral("QM"))));
    if (st.is(col, Role::Kan1A)) {
        const QVariant kan1a = row.field(QStringLiteral("Kan1A"));
        if (leer(kan1a))
            return;
        const qint32 mv = vb::CLng(zahl(kan1a) * 1000);
        const double skrit = vb::Val(k.skrit);
        // The criterion is a positive number of mV while the reading is negative volts, hence the
        // minus sign. With "850" a reading of -0.80 gives -800, which is above -850, and the cell
        // gets the alarm colour; -0.90 gives -900 and does not. An empty or zero criterion
        // switches the test off.
        if (skrit != 0 && !k.skrit.isEmpty() && mv > -skrit)
            s.background = st.Farbe_Alarm;
        // The alarm colour takes precedence: the quality bit colours the cell only if the
        // criterion has not.
        if (s.background != st.Farbe_Alarm && (q & 2))
            s.background = st.Farbe_Gelb;
        return;
    }
    static const struct {
        Role role;
        int bit;
    } spalten[] = {{Role::Kan1E, 1},   {Role::Kan2E, 4},   {Role::Kan2A, 8},  {Role::Res, 16},
                   {Role::StromE, 32}, {Role::StromA, 32}, {Role::StromD, 32}};
    for (const auto &sp : spalten)
        if (st.is(col, sp.role)) {
            // In view 8 the resistance stays uncoloured even when its bit is set.
            if (sp.role == Role::Res && st.GridTyp != 7)
                return;
            if (q & sp.bit)
                s.background = st.Farbe_Gelb;
            return;
        }
}

// The registration start of the row as a date, else invalid.
QDate regStart(const CellKontext &k, const RowRef &row) {
    // role() is negative for a column the view does not have, so the caller checks it before
    // asking for the date.
    const QVariant v = row.value(k.st.role(Role::RegStart));
    return leseDatumZeit(v).datum;
}

void programmierung(const CellKontext &k, const RowRef &row, int col, CellStyle &s) {
    const ViewState &st = k.st;
    static const Role zeiten[] = {Role::MZeit1, Role::MZeit2, Role::MZeit3, Role::MZeit4,
                                  Role::FZeit1, Role::FZeit2, Role::FZeit3, Role::FZeit4};
    for (Role z : zeiten)
        if (st.is(col, z)) {
            // A row with a nonzero Diagnose value shows none of its eight times; a view without
            // that column shows them all.
            if (st.role(Role::Diagnose) >= 0 && zahl(row.value(st.role(Role::Diagnose))) != 0)
                s.hideText = true;
            return;
        }
    if (st.is(col, Role::Takt)) {
        taktRegel(k, row, col, s);
        return;
    }
    const int r = static_cast<qint16>(ganz(row.field(QStringLiteral("RegMode"))));
    if (st.is(col, Role::RegAktiv) || st.is(col, Role::RegStart)) {
        const QDate start = st.role(Role::RegStart) >= 0 ? regStart(k, row) : QDate();
        if ((r & 1) && start.isValid()) {
            const QDate heute = k.heute();
            // Only the month and day of the start count, moved into the current year. A start
            // stored as 2021-03-10 is compared as 2024-03-10 when today is 2024-05-02 and gives
            // the alarm colour; on 2024-02-01 it gives green, as it does on the day itself.
            const QDate d = vb::DateSerial(heute.year(), start.month(), start.day());
            s.background = d < heute ? st.Farbe_Alarm : st.Farbe_Gruen;
        }
        if (st.is(col, Role::RegStart)) {
            if ((r & 3) == 0)
                s.hideText = true;
            // Runs after the date rule and replaces its colour, in this column only. With RegMode
            // 3 the RegAktiv cell keeps green or alarm while RegStart turns yellow; with 7 bit 4
            // is set and both keep the date's colour.
            if ((r & 6) == 2)
                s.background = st.Farbe_Gelb;
        }
        return;
    }
    if (st.is(col, Role::RegSend) && (r & 6) == 2)
        s.background = st.Farbe_Gelb;
}

void sensorBasis(const CellKontext &k, const RowRef &row, int col, CellStyle &s) {
    const ViewState &st = k.st;
    if (st.is(col, Role::Ziel2) || st.is(col, Role::Ziel3)) {
        const QVariant senden = row.field(st.is(col, Role::Ziel2) ? QStringLiteral("GSM_bSenden2")
                                                                  : QStringLiteral("GSM_bSenden3"));
        // An empty flag is not taken as "off": only a stored false greys the target. The Netz rule
        // below treats an empty value the same way.
        if (!leer(senden) && !wahr(senden))
            s.foreground = kFarbeGrauText;
    } else if (st.is(col, Role::Netz)) {
        const QVariant netz = row.field(QStringLiteral("Netz"));
        if (!leer(netz) && !wahr(netz) && wahr(row.field(QStringLiteral("NetzSoll"))))
            s.background = st.Farbe_Alarm;
    }
}

void dcfRegel(const ViewState &st, const RowRef &row, int col, CellStyle &s) {
    // With DCFOK at 0 the difference is hidden whatever its value. A view without the DCFOK column
    // skips this test and judges the difference alone.
    if (st.role(Role::DCFOK) >= 0 && ganz(row.value(st.role(Role::DCFOK))) == 0) {
        s.background = st.Farbe_Alarm;
        s.hideText = true;
        return;
    }
    // The sign is dropped, so -20 and 20 are judged alike. Amounts from 16 to 96 stay plain, 100
    // gets the alarm colour but remains readable, and 0 is coloured and hidden.
    const qint32 d = std::abs(ganz(row.value(col)));
    if (d == 0) {
        s.background = st.Farbe_Alarm;
        s.hideText = true;
    } else if (d > 96 || d < 16) {
        s.background = st.Farbe_Alarm;
    }
}

// The views share one chain, each with its own part of it: 11 uses every branch but the
// watchdog's, 20 battery and consumption, 19 the clock mode and the DCF columns, 21 the clock mode
// alone and 9 the watchdog alone.
void statusListen(const CellKontext &k, const RowRef &row, int col, CellStyle &s) {
    const ViewState &st = k.st;
    const int t = st.GridTyp;
    const bool v11 = t == 11;
    if ((v11 || t == 20) && st.is(col, Role::Batterie)) {
        if (zahl(row.value(col)) < 6480)
            s.background = st.Farbe_Hinweis;
    } else if ((v11 || t == 20) && st.is(col, Role::Verbrauch)) {
        if (zahl(row.value(col)) > 10500)
            s.background = st.Farbe_Gelb;
    } else if ((v11 || t == 19 || t == 21) && st.is(col, Role::Takt)) {
        taktRegel(k, row, col, s);
    } else if (v11 && st.is(col, Role::FunkOK)) {
        if (st.role(Role::FunkKO) < 0)
            return;
        const qint32 ko = ganz(row.value(st.role(Role::FunkKO)));
        // The two counts are compared within the row: 3 against a FunkKO of 5 gives the alarm
        // colour, 5 against 5 does not. A FunkKO of 0 never marks this cell.
        if (ko != 0 && ganz(row.value(col)) < ko)
            s.background = st.Farbe_Alarm;
    } else if (v11 && st.is(col, Role::FunkKO)) {
        if (ganz(row.value(col)) > 0)
            s.background = st.Farbe_Gelb;
    } else if ((v11 || t == 19) && st.is(col, Role::DCFOK)) {
        if (ganz(row.value(col)) == 0)
            s.background = st.Farbe_Alarm;
    } else if ((v11 || t == 19) && (st.is(col, Role::DCFDiffMax) || st.is(col, Role::DCFDiffMin))) {
        dcfRegel(st, row, col, s);
    } else if (t == 9 && st.is(col, Role::Watchdog)) {
        const QString w = text(row.value(col));
        if (w == QLatin1String("FEHLER"))
            s.foreground = kFarbeWatchFehler;
        else if (w == QLatin1String("OK"))
            s.foreground = kFarbeWatchOK;
    }
}

}  // namespace

// Starts from a default style that the rules change only where they apply, so a view number
// without a case gives a plain cell. A new view needs its number here before any rule reaches it.
CellStyle Grid_FetchCellStyle(const CellKontext &k, const RowRef &row, int col) {
    CellStyle s;
    switch (k.st.GridTyp) {
    case 10:
        // Looks for the "Over" that Format_Mikrovolt writes for values beyond its range, so
        // changing that word there would end the colouring here.
        if (row.text(col).contains(QLatin1String("Over")))
            s.background = k.st.Farbe_Alarm;
        break;
    case 16: grenzwertanalyse(k, row, col, s); break;
    case 15: grenzwerte1Stufe(k, row, col, s); break;
    case 7:
    case 8: messwerte(k, row, col, s); break;
    case 6:
    case 13: programmierung(k, row, col, s); break;
    case 12: sensorBasis(k, row, col, s); break;
    case 2:
        if (k.st.is(col, Role::Symbol)) {
            // The cell's text serves as the picture's key and is not shown itself; an empty text
            // leaves the cell without a picture.
            const QString key = row.text(col);
            if (!key.isEmpty()) {
                s.picture = key;
                s.pictureOnly = true;
            }
        }
        break;
    case 9:
    case 11:
    case 19:
    case 20:
    case 21: statusListen(k, row, col, s); break;
    default: break;
    }
    return s;
}

}  // namespace views

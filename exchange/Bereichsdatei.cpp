/*
 * Turns database values into semicolon-separated lines of text. The field lists at the end pair
 * each column name with a form, and Datenzeile() walks such a list beside an array of values while
 * Feldtext() writes each value by its form. The array must follow the list's order and be at least
 * as long, because its length is not checked. Numbers take the decimal separator of the current
 * locale, while dates come out the same in any locale.
 */
#include "exchange/Bereichsdatei.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

#include "sitedb/DbZeit.h"
#include "sitedb/Lookups.h"
#include "sitedb/Tageszeit.h"

namespace exchange {

namespace {

// A stored date or date-time (Lies_Zeitstempel) of a value.
bool gespeicherteZeit(const QVariant &v, QDate *datum, QTime *zeit) {
    return Lies_Zeitstempel(v.toString().trimmed(), datum, zeit);
}

// `wert` with as many decimals as it has (the fewest that read back as
// it), at least `mindestens`, in plain decimals with the decimal separator
// of QLocale(); empty when it is no finite number.
QString ganzeZahl(double wert, int mindestens) {
    if (!std::isfinite(wert))
        return QString();
    // QString::number() writes a point in every locale, so the point can be searched for here and
    // swapped at the end.
    QString s = QString::number(wert, 'f', QLocale::FloatingPointShortest);  // zero: "0"
    qsizetype punkt = s.indexOf(QLatin1Char('.'));
    const qsizetype stellen = punkt < 0 ? 0 : s.size() - punkt - 1;
    // Only fills up, never rounds: with a minimum of 3, 12.5 gets two zeros and becomes 12.500,
    // while 1.23456 stays as it is. A whole number first needs its point: 12 with a minimum of 2
    // becomes 12.00.
    if (stellen < mindestens) {
        if (punkt < 0) {
            punkt = s.size();
            s += QLatin1Char('.');
        }
        s += QString(mindestens - stellen, QLatin1Char('0'));
    }
    if (punkt >= 0)
        s[punkt] = QLocale().decimalPoint().at(0);
    return s;
}

int mindestStellen(Feldform form) {
    switch (form) {
    case Feldform::Dezimal1: return 1;
    case Feldform::Dezimal2: return 2;
    case Feldform::Dezimal3: return 3;
    case Feldform::Dezimal5: return 5;
    default: return 0;
    }
}

// "dd.MM.yyyy HH:mm:ss" of a date as gespeicherteZeit() reads it (years 1
// to 9999), written digit by digit: a value or two for each of a hundred
// thousand rows, and no locale or time zone comes into it.
QString datumZeit(const QDate &d, const QTime &t) {
    // The text starts out uninitialised, so each of the 19 places must be written below: seven
    // pairs of digits and five separators.
    QString s(19, Qt::Uninitialized);
    QChar *c = s.data();
    // Writes n, which must lie in 0 to 99, as two digits and moves c on; danach = 0 means no
    // separator follows.
    const auto zwei = [&c](int n, char16_t danach) {
        *c++ = QChar(u'0' + n / 10);
        *c++ = QChar(u'0' + n % 10);
        if (danach)
            *c++ = QChar(danach);
    };
    zwei(d.day(), u'.');
    zwei(d.month(), u'.');
    // The year goes out in two halves: 2013 as 20 and 13, 987 as 09 and 87.
    zwei(d.year() / 100, 0);
    zwei(d.year() % 100, u' ');
    zwei(t.hour(), u':');
    zwei(t.minute(), u':');
    zwei(t.second(), 0);
    return s;
}

// Null and text that is no number count as 0 and so as false; -1 is true like 1.
bool wahr(const QVariant &v) {
    return v.toLongLong() != 0;
}

}  // namespace

// The two flag forms come before the null check because they write a digit even for null: Flag
// gives 0, FlagSonstEins gives 1. With the other forms null leaves the field empty.
QString Feldtext(const QVariant &wert, Feldform form) {
    if (form == Feldform::Flag)
        return wahr(wert) ? QStringLiteral("1") : QStringLiteral("0");
    if (form == Feldform::FlagSonstEins)
        return !wert.isNull() && !wahr(wert) ? QStringLiteral("0") : QStringLiteral("1");
    if (wert.isNull())
        return QString();
    switch (form) {
    case Feldform::Text: return Bereinige_Ort(wert.toString());
    case Feldform::Zahl:
    case Feldform::Dezimal1:
    case Feldform::Dezimal2:
    case Feldform::Dezimal3:
    case Feldform::Dezimal5: return ganzeZahl(wert.toDouble(), mindestStellen(form));
    case Feldform::Ganz: {
        const double d = std::round(wert.toDouble());  // halves away from zero
        // Zero is left empty here, unlike with Zahl: 0.4 rounds to 0 and gives nothing, 2.5 gives
        // 3 and -2.5 gives -3. The test for a finite number must come before the cast, which is
        // undefined for the others.
        return d == 0.0 || !std::isfinite(d) ? QString() : QString::number(qint64(d));
    }
    case Feldform::DatumZeit: {
        QDate d;
        QTime t;
        return gespeicherteZeit(wert, &d, &t) ? datumZeit(d, t) : QString();
    }
    case Feldform::Uhrzeit: return Tageszeit_Text(wert);
    case Feldform::DatumAllgemein: {
        QDate d;
        QTime t;
        if (!gespeicherteZeit(wert, &d, &t))
            return QString();
        // The general date as German installations write it, whatever the
        // locale: the day alone at midnight.
        const QString s = datumZeit(d, t);
        return t == QTime(0, 0) ? s.left(10) : s;
    }
    // Both have returned above; naming them instead of using a default lets the compiler warn when
    // a new form is not handled.
    case Feldform::Flag:
    case Feldform::FlagSonstEins: break;
    }
    return QString();
}

// An empty field keeps its separator, so the number of separators depends on the list alone: the
// Reihenfelder() values 7, null and 07.05.2013 at midnight give "7;;07.05.2013".
QString Datenzeile(const Feldliste &felder, const QVariant *werte) {
    QString zeile;
    zeile.reserve(qsizetype(felder.size()) * 8);
    for (size_t i = 0; i < felder.size(); ++i) {
        if (i > 0)
            zeile += QLatin1Char(';');
        zeile += Feldtext(werte[i], felder[i].form);
    }
    return zeile;
}

// dx is looked at before vd, and dxB and vdX count only under their own flag. Serial 1234 gives
// 1234B or 1234A with dx, 1234X or 1234N with vd alone, and plain 1234 with neither; a null serial
// gives an empty text.
QString Sensorverweis(const QVariant &serial, const QVariant &dx, const QVariant &vd,
                      const QVariant &dxB, const QVariant &vdX) {
    if (serial.isNull())
        return QString();
    QString s = Feldtext(serial, Feldform::Zahl);
    if (wahr(dx))
        s += wahr(dxB) ? QLatin1Char('B') : QLatin1Char('A');
    else if (wahr(vd))
        s += wahr(vdX) ? QLatin1Char('X') : QLatin1Char('N');
    return s;
}

QString Punktzeile(const QVariant *punktwerte, const QString &sensorverweis,
                   const QVariant &telefon) {
    // Both added fields keep their semicolon when empty, so a line has twelve fields.
    return Datenzeile(Punktfelder(), punktwerte) + QLatin1Char(';') + sensorverweis +
           QLatin1Char(';') + Feldtext(telefon, Feldform::Text);
}

QString Einzelzeile(const QVariant &text) {
    QString s = text.toString();
    // The pairs must go first: removing each '\r' first would leave the '\n' behind. Nothing is
    // put in their place, so "ab\r\ncd" becomes "abcd".
    s.remove(QStringLiteral("\r\n"));
    s.remove(QLatin1Char('\r'));
    return s;
}

const Feldliste &Objektfelder() {
    static const Feldliste f = {
        {"Name", Feldform::Text},       {"Kommentar", Feldform::Text},
        {"KartexFile", Feldform::Text}, {"Skrit", Feldform::Zahl},
        {"SortCrit", Feldform::Zahl},
    };
    return f;
}

const Feldliste &Punktfelder() {
    static const Feldliste f = {
        {"Messpunkte.Nummer", Feldform::Text},    {"Messpunkte.Typ", Feldform::Text},
        {"Messpunkte.Meter", Feldform::Zahl},     {"Messpunkte.Ort", Feldform::Text},
        {"Messpunkte.RRohr", Feldform::Zahl},     {"Messpunkte.Section", Feldform::Zahl},
        {"Messpunkte.DN", Feldform::Zahl},        {"Messpunkte.Kommentar", Feldform::Text},
        {"Messpunkte.SortIndex", Feldform::Zahl}, {"Messpunkte.Priority", Feldform::Zahl},
    };
    return f;
}

// A null D.DX_B comes out as 1, unlike the plain flags of Programmfelder(), where null gives 0.
const Feldliste &Kanalfelder() {
    static const Feldliste f = {
        {"S.Serial", Feldform::Zahl},     {"D.Kan1T", Feldform::Text},
        {"D.Kan1F", Feldform::Dezimal3},  {"D.Kan1K", Feldform::Dezimal2},
        {"D.Kan2T", Feldform::Text},      {"D.Kan2F", Feldform::Dezimal3},
        {"D.Kan2K", Feldform::Dezimal2},  {"D.MikT", Feldform::Text},
        {"D.MikF", Feldform::Dezimal5},   {"D.MikK", Feldform::Ganz},
        {"D.DX_B", Feldform::FlagSonstEins},
    };
    return f;
}

// P.PgmDatum carries its time even at midnight, while S.BattNew then shows the day alone.
const Feldliste &Programmfelder() {
    static const Feldliste f = {
        {"S.Serial", Feldform::Zahl},        {"P.PgmDatum", Feldform::DatumZeit},
        {"P.MR1", Feldform::Ganz},           {"P.MR2", Feldform::Ganz},
        {"P.MZeiten", Feldform::Ganz},       {"P.MMittel", Feldform::Ganz},
        {"P.MZeit1", Feldform::Uhrzeit},     {"P.MZeit2", Feldform::Uhrzeit},
        {"P.MZeit3", Feldform::Uhrzeit},     {"P.MZeit4", Feldform::Uhrzeit},
        {"P.FZeiten", Feldform::Ganz},       {"P.FZeit1", Feldform::Uhrzeit},
        {"P.FZeit2", Feldform::Uhrzeit},     {"P.FZeit3", Feldform::Uhrzeit},
        {"P.FZeit4", Feldform::Uhrzeit},     {"P.FDiagnose", Feldform::Ganz},
        {"P.FbWorkDay", Feldform::Flag},     {"P.TaktMode", Feldform::Ganz},
        {"P.TaktEin", Feldform::Ganz},       {"P.TaktAus", Feldform::Ganz},
        {"P.TaktDiff", Feldform::Ganz},      {"P.GSM_Service", Feldform::Text},
        {"P.GSM_bAllOffice", Feldform::Flag}, {"P.GSM_Ziel1", Feldform::Text},
        {"P.GSM_Ziel2", Feldform::Text},     {"P.GSM_Ziel3", Feldform::Text},
        {"P.GSM_bSenden2", Feldform::Flag},  {"P.GSM_bSenden3", Feldform::Flag},
        {"P.DX_bIsDefB", Feldform::Flag},    {"P.GSM_bAllMobil", Feldform::Flag},
        {"P.GSM_Mobil1", Feldform::Text},    {"P.GSM_Mobil2", Feldform::Text},
        {"P.GSM_Mobil3", Feldform::Text},    {"P.GSM_Mobil4", Feldform::Text},
        {"S.Software", Feldform::Text},      {"S.BattNew", Feldform::DatumAllgemein},
        {"S.NetzSoll", Feldform::Flag},      {"S.Netz", Feldform::Flag},
        {"S.Kommentar", Feldform::Text},     {"S.DX", Feldform::Flag},
        {"S.VD", Feldform::Flag},
    };
    return f;
}

const Feldliste &Grenzfelder() {
    // The quantities in the file's order, which is not the table's.
    static const Feldliste f = [] {
        static const char *const spalten[] = {
            "G.Kan1E_G",  "G.Kan1E_GUD",  "G.Kan1A_G",  "G.Kan1A_GUD",  "G.Kan2E_G",
            "G.Kan2E_GUD", "G.Kan2A_G",   "G.Kan2A_GUD", "G.Kan1AC_G",  "G.Kan1AC_GUD",
            "G.Kan2AC_G", "G.Kan2AC_GUD", "G.StromE_G", "G.StromE_GUD", "G.StromA_G",
            "G.StromA_GUD"};
        Feldliste l{{"S.Serial", Feldform::Zahl}};
        // Sixteen columns of one form follow the serial, so a line has 17 fields.
        for (const char *s : spalten)
            l.push_back({s, Feldform::Zahl});
        return l;
    }();
    return f;
}

// W.Kan1AC stands right after W.Kan1E and W.Kan1A, while Grenzfelder() puts the AC columns behind
// the E and A columns of both Kan1 and Kan2.
const Feldliste &Wertfelder() {
    static const Feldliste f = {
        {"W.Datum", Feldform::DatumZeit},  {"W.Kan1E", Feldform::Dezimal1},
        {"W.Kan1A", Feldform::Dezimal1},   {"W.Kan1AC", Feldform::Dezimal1},
        {"W.Kan2E", Feldform::Dezimal1},   {"W.Kan2A", Feldform::Dezimal1},
        {"W.Kan2AC", Feldform::Dezimal1},  {"W.StromE", Feldform::Dezimal1},
        {"W.StromA", Feldform::Dezimal1},  {"W.MikE", Feldform::Zahl},
        {"W.MikA", Feldform::Zahl},        {"W.Res", Feldform::Zahl},
        {"W.RRohr", Feldform::Zahl},       {"W.Kommentar", Feldform::Text},
        {"W.Messtyp", Feldform::Zahl},     {"W.QM", Feldform::Text},
    };
    return f;
}

const Feldliste &Reihenfelder() {
    static const Feldliste f = {
        {"R.ID", Feldform::Zahl},
        {"R.Titel", Feldform::Text},
        {"R.Datum", Feldform::DatumAllgemein},
    };
    return f;
}

}  // namespace exchange

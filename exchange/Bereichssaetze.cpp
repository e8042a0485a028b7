/*
 * Turns single lines of the exchange file into typed records. The record readers check the number
 * of fields, split the line at ";" and let liesFelder() convert the parts through Lies_Feldtext()
 * by the form given in the field list. A part that does not read becomes Null and is listed in
 * `unlesbar`, so one bad field does not cost the record. A wrong field count, or a value without a
 * readable date, gives nullopt with the reason in `fehler`. Besides constant tables nothing is
 * kept between calls, so their order does not matter.
 */
#include "exchange/Bereichssaetze.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cmath>

#include "exchange/Zeilen.h"
#include "sitedb/Lookups.h"
#include "sitedb/Tageszeit.h"

namespace exchange {

namespace {

// "dd.MM.yyyy", alone or followed by " HH:mm:ss", read by position, as the
// writer puts it (a value line each, so by hand). Date and time are read
// apart: no time zone comes into it, so an hour that a clock change skips
// locally is read all the same.
std::optional<QString> datumZeit(const QString &s, bool ohneZeit) {
    // The length is settled first, so the positions read below exist: 19 characters for
    // "05.03.2024 14:07:09", 10 for the date alone.
    const bool mitZeit = s.size() == 19;
    if (!(mitZeit || (ohneZeit && s.size() == 10)) || s.at(2) != u'.' || s.at(5) != u'.')
        return std::nullopt;
    if (mitZeit && (s.at(10) != u' ' || s.at(13) != u':' || s.at(16) != u':'))
        return std::nullopt;
    const int jahr = Ziffernwert(s, 6, 4);
    const QDate d(jahr, Ziffernwert(s, 3, 2), Ziffernwert(s, 0, 2));
    const int h = mitZeit ? Ziffernwert(s, 11, 2) : 0, m = mitZeit ? Ziffernwert(s, 14, 2) : 0,
              sek = mitZeit ? Ziffernwert(s, 17, 2) : 0;
    // QDate takes negative years as valid, so a negative `jahr` has to be refused by itself.
    if (jahr < 0 || !d.isValid() || !QTime::isValid(h, m, sek))
        return std::nullopt;
    return Zeitstempeltext(d, QTime(h, m, sek));
}

std::optional<QVariant> uhrzeit(const QString &s) {
    const QTime t = QTime::fromString(s, QStringLiteral("HH:mm"));
    if (!t.isValid())
        return std::nullopt;
    return QVariant(Tageszeit_Speicherform(t));
}

// A set flag is kept as -1, so "1" turns into -1. Text other than empty, "0" or "1" does not read,
// not even "-1".
std::optional<QVariant> flag(const QString &s) {
    if (s.isEmpty() || s == QLatin1String("0"))
        return QVariant(0);
    if (s == QLatin1String("1"))
        return QVariant(-1);
    return std::nullopt;
}

// A whole number becomes a qint64 in whatever number form: "12,0" gives 12. "12,5" stays a double,
// but does not read as Feldform::Ganz.
std::optional<QVariant> zahl(const QString &s, Feldform form) {
    const std::optional<double> d = Lies_Zahl(s);
    if (!d)
        return std::nullopt;
    if (form == Feldform::Ganz || *d == std::trunc(*d)) {
        // A double holds whole numbers exactly up to 2^53, about 9.007e15; within this limit the
        // cast to qint64 is exact and cannot overflow.
        if (std::fabs(*d) > 9.0e15)
            return std::nullopt;
        if (form == Feldform::Ganz && *d != std::trunc(*d))
            return std::nullopt;
        return QVariant(qint64(*d));
    }
    return QVariant(*d);
}

// Gives the same count as split(): an empty line has 1 field, "a;b;" has 3.
int feldzahl(const QString &zeile) {
    return int(zeile.count(QLatin1Char(';'))) + 1;
}

bool falscheFeldzahl(const QString &zeile, int soll, QString *fehler) {
    const int ist = feldzahl(zeile);
    if (ist == soll)
        return false;
    *fehler = QStringLiteral("%1 statt %2 Felder").arg(ist).arg(soll);
    return true;
}

// Fields [von, bis) of `werte` as their own list.
std::vector<QVariant> teil(const std::vector<QVariant> &werte, size_t von, size_t bis) {
    return std::vector<QVariant>(werte.begin() + qint64(von), werte.begin() + qint64(bis));
}

}  // namespace

Satzart Lies_Satzart(const QString &zeile) {
    // The whole line must equal the marker; with one character more it is Keine and counts as
    // data.
    static const QHash<QString, Satzart> marken = {
        {kBereichTypMarke, Satzart::Typ},    {kBereichVersionMarke, Satzart::Version},
        {kBereichMarke, Satzart::Bereich},   {kObjektMarke, Satzart::Objekt},
        {kPunktMarke, Satzart::Punkt},       {kKanalMarke, Satzart::Kanal},
        {kProgrammMarke, Satzart::Programm}, {kGrenzMarke, Satzart::Grenzen},
        {kFernwertMarke, Satzart::Fernwert}, {kReihenwertMarke, Satzart::Reihenwert},
        {kReihenQmMarke, Satzart::ReihenQm},
    };
    return marken.value(zeile, Satzart::Keine);
}

// The result is ten times the version number, so that callers can compare it: Lies_Wertsatz() asks
// for 11 or more.
std::optional<int> Lies_Dateiversion(const QString &zeile) {
    if (zeile == QLatin1String("V1.0"))
        return 10;
    if (zeile == QLatin1String("V1.1"))
        return 11;
    if (zeile == kBereichVersion)
        return 12;
    return std::nullopt;
}

std::optional<double> Lies_Zahl(const QString &feld) {
    // Only the first comma becomes a point: "3,5" reads as 3.5, while "1.234,5" turns into
    // "1.234.5" and fails.
    QString s = feld.trimmed();
    const int komma = int(s.indexOf(QLatin1Char(',')));
    if (komma >= 0)
        s[komma] = QLatin1Char('.');
    bool ok = false;
    const double d = s.toDouble(&ok);  // always with "." as the decimal point
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Two kinds of nothing are kept apart: nullopt means the text does not read in this form, a Null
// QVariant means the field is empty. Only the first is reported in `unlesbar`.
std::optional<QVariant> Lies_Feldtext(const QString &text, Feldform form) {
    // Text and flags come before the test for empty, so an empty text stays an empty string and an
    // empty flag is 0; neither becomes Null.
    if (form == Feldform::Text)
        return QVariant(text);
    if (form == Feldform::Flag || form == Feldform::FlagSonstEins)
        return flag(text);
    // "#" writes 0 as nothing; the counts and times it carries are numbers
    // in the rows the program writes, so nothing reads as 0.
    if (text.isEmpty())
        return form == Feldform::Ganz ? QVariant(0) : QVariant();
    switch (form) {
    case Feldform::DatumZeit: {
        const std::optional<QString> s = datumZeit(text, false);
        return s ? std::optional<QVariant>(*s) : std::nullopt;
    }
    case Feldform::Uhrzeit: return uhrzeit(text);
    case Feldform::DatumAllgemein: {
        const std::optional<QString> s = Lies_Allgemeindatum(text);
        return s ? std::optional<QVariant>(*s) : std::nullopt;
    }
    default: return zahl(text, form);
    }
}

// The forms are tried in turn and the first that reads wins: the fixed form with or without time,
// then the timestamp, then whatever Lies_Datum() knows. The result has the form of
// Zeitstempeltext() in each case.
std::optional<QString> Lies_Allgemeindatum(const QString &text) {
    const QString s = text.trimmed();
    if (std::optional<QString> fest = datumZeit(s, true))
        return fest;
    QDate d;
    QTime t;
    QString iso = s;
    if (iso.size() == 19 && iso.at(10) == u'T')
        iso[10] = u' ';
    if (Lies_Zeitstempel(iso, &d, &t))
        return Zeitstempeltext(d, t);
    const QDateTime lokal = Lies_Datum(s);
    if (!lokal.isValid())
        return std::nullopt;
    return Zeitstempeltext(lokal.date(), lokal.time());
}

// `feld` counts from 1, as in `unlesbar`, so it is one more than the index into the split line.
bool Feld_gelesen(const Feldfehlerliste &unlesbar, int feld) {
    return std::none_of(unlesbar.cbegin(), unlesbar.cend(),
                        [feld](const Feldfehler &f) { return f.feld == feld; });
}

namespace {

// The column a field carries, without its table prefix ("D.Kan1T").
QString spaltenname(const Feld &f) {
    const QString s = QString::fromLatin1(f.spalte);
    // Without a point indexOf() gives -1, and mid(0) returns the whole name.
    return s.mid(s.indexOf(QLatin1Char('.')) + 1);
}

// The fields `felder` read from the first parts of `teile`; a field that
// does not read is Null and named in `unlesbar`, numbered from `erstesFeld`.
std::vector<QVariant> liesFelder(const Feldliste &felder, const QStringList &teile,
                                 int erstesFeld, Feldfehlerliste *unlesbar) {
    std::vector<QVariant> werte;
    werte.reserve(felder.size());
    for (size_t i = 0; i < felder.size(); ++i) {
        // `teile` needs at least as many parts as `felder`; the callers check the count or fill it
        // up before. Further parts are ignored, which lets Lies_Punktsatz() pass the whole line.
        std::optional<QVariant> v = Lies_Feldtext(teile[qsizetype(i)], felder[i].form);
        if (!v) {
            unlesbar->push_back(
                {erstesFeld + int(i), spaltenname(felder[i]), teile[qsizetype(i)]});
            // The Null holds the place, so that an index into `werte` still matches the field
            // list.
            v = QVariant();
        }
        werte.push_back(std::move(*v));
    }
    return werte;
}

}  // namespace

std::optional<std::vector<QVariant>> Lies_Datenzeile(const Feldliste &felder,
                                                     const QString &zeile, QString *fehler,
                                                     Feldfehlerliste *unlesbar) {
    if (falscheFeldzahl(zeile, int(felder.size()), fehler))
        return std::nullopt;
    return liesFelder(felder, zeile.split(QLatin1Char(';')), 1, unlesbar);
}

std::optional<Objektsatz> Lies_Objektsatz(const QString &zeile, QString *fehler) {
    Objektsatz s;
    const auto w = Lies_Datenzeile(Objektfelder(), zeile, fehler, &s.unlesbar);
    if (!w)
        return std::nullopt;
    s.name = (*w)[0].toString();
    s.kommentar = (*w)[1].toString();
    s.kartexFile = (*w)[2].toString().trimmed();
    s.skrit = (*w)[3];
    const double sort = (*w)[4].toDouble();
    // The range is tested before rounding, so a huge number cannot overflow: 4 stays 4, 7 becomes
    // 0. An unreadable field is Null and gives 0 too.
    s.sortCrit = sort >= 0 && sort <= 5 ? int(std::lround(sort)) : 0;
    return s;
}

std::optional<Punktsatz> Lies_Punktsatz(const QString &zeile, QString *fehler) {
    const int punktfelder = int(Punktfelder().size());
    // Two fields follow the point's own: the serial with its letters, and the telephone text.
    if (falscheFeldzahl(zeile, punktfelder + 2, fehler))
        return std::nullopt;
    const QStringList teile = zeile.split(QLatin1Char(';'));
    Punktsatz s;
    s.werte = liesFelder(Punktfelder(), teile, 1, &s.unlesbar);
    const QStringList rest = teile.mid(punktfelder);
    QString serial = rest[0];
    // The channel letter stands last and must come off first: "4711NA" gives channel A, half N and
    // serial "4711". In "4711AN" only the N comes off, and "4711A" then fails the digit test.
    if (serial.endsWith(QLatin1Char('A')) || serial.endsWith(QLatin1Char('B'))) {
        s.kanal = serial.back();
        serial.chop(1);
    }
    if (serial.endsWith(QLatin1Char('N')) || serial.endsWith(QLatin1Char('X'))) {
        s.haelfte = serial.back();
        serial.chop(1);
    }
    // This holds for an empty serial too, so an empty field passes as a point without a sensor.
    // Letters alone, such as "NA", are refused below, since nothing is left of a filled field.
    // Nine digits at most stay under 2147483647.
    const bool ziffern = std::all_of(serial.cbegin(), serial.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    // A serial is a 32-bit number in the database.
    if (!ziffern || serial.size() > 9 || (serial.isEmpty() && !rest[0].isEmpty())) {
        s.unlesbar.push_back({punktfelder + 1, QStringLiteral("Serial"), rest[0]});
        // The letters go together with the serial, so no channel or half is left without a number.
        s.kanal = QChar();
        s.haelfte = QChar();
        serial.clear();
    }
    s.serial = serial;
    s.telefon = rest[1];
    return s;
}

std::optional<Kanalsatz> Lies_Kanalsatz(const QString &zeile, QString *fehler) {
    Kanalsatz s;
    const auto w = Lies_Datenzeile(Kanalfelder(), zeile, fehler, &s.unlesbar);
    if (!w)
        return std::nullopt;
    // The serial is cut from the line itself and stays as written, whatever the field's form makes
    // of it. The values start at field 2, so werte[i] is field i + 2.
    s.serial = zeile.section(QLatin1Char(';'), 0, 0);
    s.werte = teil(*w, 1, w->size());
    return s;
}

std::optional<Programmsatz> Lies_Programmsatz(const QString &zeile, QString *fehler) {
    Programmsatz s;
    const auto w = Lies_Datenzeile(Programmfelder(), zeile, fehler, &s.unlesbar);
    if (!w)
        return std::nullopt;
    s.serial = zeile.section(QLatin1Char(';'), 0, 0);
    // kErstesSensorfeld counts from 1, hence the index one lower: the fields before it go to
    // `programm`, the rest to `sensor`.
    s.programm = teil(*w, 1, kErstesSensorfeld - 1);
    s.sensor = teil(*w, kErstesSensorfeld - 1, w->size());
    // A clocking mode the program does not know becomes the measuring cycle.
    QVariant &taktMode = s.programm[18 - 2];
    // Field 18 has index 16 here, as `programm` starts with field 2. Modes 0 to 4 stay, 7 becomes
    // 1, and Null stays Null.
    if (!taktMode.isNull() && (taktMode.toLongLong() < 0 || taktMode.toLongLong() > 4))
        taktMode = QVariant(1);
    return s;
}

std::optional<Grenzsatz> Lies_Grenzsatz(const QString &zeile, QString *fehler) {
    Grenzsatz s;
    const auto w = Lies_Datenzeile(Grenzfelder(), zeile, fehler, &s.unlesbar);
    if (!w)
        return std::nullopt;
    s.serial = zeile.section(QLatin1Char(';'), 0, 0);
    s.werte = teil(*w, 1, w->size());
    // Limits stand in pairs, the value at i and its direction at i + 1. With a direction of 0 or
    // Null the pair is cleared as a whole: 5 and 0 become Null and Null.
    for (size_t i = 0; i + 1 < s.werte.size(); i += 2) {
        QVariant &richtung = s.werte[i + 1];
        if (richtung.isNull() || richtung.toDouble() == 0.0) {
            s.werte[i] = QVariant();
            richtung = QVariant();
        }
    }
    return s;
}

std::optional<Wertsatz> Lies_Wertsatz(const QString &zeile, int dateiversion, QString *fehler) {
    const Feldliste &felder = Wertfelder();
    const int n = feldzahl(zeile);
    const int mindestens = int(felder.size()) - 1;  // a file before the QM field
    const int hoechstens = int(felder.size() + Reihenfelder().size());
    if (n < mindestens || n > hoechstens) {
        *fehler = QStringLiteral("%1 statt %2 bis %3 Felder").arg(n).arg(mindestens).arg(hoechstens);
        return std::nullopt;
    }
    QStringList teile = zeile.split(QLatin1Char(';'));
    // Filling up with empty parts lets the fixed indexes below hold for short lines as well.
    while (teile.size() < hoechstens)
        teile.append(QString());
    // The QM field is taken as raw text further down, so it is kept out of the converted fields.
    static const Feldliste ohneQm(felder.begin(), felder.end() - 1);
    Wertsatz s;
    const std::vector<QVariant> w = liesFelder(ohneQm, teile, 1, &s.unlesbar);
    s.datum = w[0].toString();
    // An empty and an unreadable date both arrive here as empty text; only teile[0] tells which
    // one to report.
    if (s.datum.isEmpty()) {
        *fehler = teile[0].isEmpty()
                      ? QStringLiteral("Feld 1 (Datum) leer")
                      : QStringLiteral("Feld 1 (Datum) ungültig: \"%1\"").arg(teile[0]);
        return std::nullopt;
    }
    s.werte = teil(w, 1, 13);
    s.kommentar = w[13].toString();
    // Before version 11 the QM is "0", whatever the line holds there.
    s.qm = dateiversion >= 11 ? teile[15] : QStringLiteral("0");
    // Only a whole number names a series: "12" gives 12, while "12,5" or an empty field leaves
    // `reihe` unset without an entry in `unlesbar`.
    const std::optional<double> reihe = Lies_Zahl(teile[16]);
    if (reihe && *reihe == std::trunc(*reihe) && std::fabs(*reihe) < 9.0e15)
        s.reihe = qint64(*reihe);
    s.reihenTitel = teile[17];
    // A date without a series is ignored. One that does not read is noted as field 19 (index 18),
    // and the value still counts.
    if (s.reihe && !teile[18].isEmpty()) {
        const std::optional<QString> datum = Lies_Allgemeindatum(teile[18]);
        if (datum)
            s.reihenDatum = *datum;
        else
            s.unlesbar.push_back({19, QStringLiteral("Messreihen.Datum"), teile[18]});
    }
    return s;
}

}  // namespace exchange

#pragma once
// The handheld measurement file (".OVD"): ten header lines, point lines of
// 22 fields each followed by ";", and the end line. Only the text forms live
// here; Messdateiexport.h and Messdateiimport.h move them to and from the
// site database.
//
// Header: 1 version, 2 and 3 the object comment in two parts, 4 the series
// date, 5 the series title, 6 "-<criterion> mV", 7 empty, 8 the series' QM
// information, 9 empty, 10 version; the writer adds one empty line.
// Point line fields: 1 number, 2 type, 3 metre, 4 location, 5 Kan1E, 6 Kan1A,
// 7 Kan2E, 8 Kan2A (mV), 9 resistance x 100, 10 current difference x 100,
// 11 micro-volt difference, 12 pipe resistance (decimal comma), 13 nominal
// diameter, 14 Kan1AC (mV), 15 section U/S/N, 17 comment, 19 QM, 20 current
// off x 100, 21 micro-volt off, 22 priority; 16 and 18 stay empty.
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

#include "sitedb/DbZeit.h"

namespace exchange {

// The version line the writer puts on lines 1 and 10.
inline const QString kMessdateiVersion = QStringLiteral("V3.4");
// The end line: "ENDE" and 16 semicolons.
inline const QString kMessdateiEnde = QStringLiteral("ENDE;;;;;;;;;;;;;;;;");

enum class Messdateiversion {
    V31,
    V32,
    V33,
    V34,
    V35,
    Neuer,     // sorts after "V3.5": a later handheld format (message 39)
    Ungueltig  // anything else (message 5)
};
Messdateiversion Lies_Messdateiversion(const QString &zeile);

// Header lines 2 and 3 from an object comment: the text before the first
// comma, and the text after it (one blank after the comma skipped) up to the
// next comma.
struct Kommentarteile {
    QString zeile2;
    QString zeile3;
};
Kommentarteile Teile_Kommentar(const QString &kommentar);

// The protection criterion of header line 6: the absolute value of the
// number at the start of the line ("-1200 mV" gives 1200); nothing when the
// line is empty.
std::optional<double> Lies_Schutzkriterium(const QString &zeile6);
// The criterion of the mask and tank headers: the absolute value of the
// number in the line's first four characters ("-1200 mV" gives 120); 0 when
// there is none.
double Lies_Kurzkriterium(const QString &zeile);
// Header line 6 for criterion `skrit` (empty: a lone minus sign).
QString Schutzkriteriumzeile(const std::optional<double> &skrit);

// A series date as the handheld files carry it (header line 4 here, the
// tank file's date line): "dd.MM.yyyy", followed by " HH:mm:ss" when the time
// is not midnight, in these digits and characters whatever the locale; empty
// for an invalid `z`.
QString Dateidatum(const DbZeit &z);
// The date the selection holds for the series shown, in the files' form: a
// series' date in the general date form (Datum_Allgemein) or another form
// Lies_Datum reads; a text that is neither (a stored series date that is no
// date) as it stands, empty as empty. (The remote values' date and time
// come as a value, Selection::FernwerteZeit, and go to Dateidatum.)
QString Dateidatum_Aus(const QString &datum);

// The series date header line 4 proposes (the tank file's date line reads
// alike), read by its digits. Blanks at either end are left out; an empty
// line proposes `heute`. A time of day may follow the date ("2:30",
// "02:30:00", "02:30 Uhr"); the proposal is the day. Read are:
// - day, month and year parted by "." or "-" ("31.03.2024", "1.3.2024",
//   "31-03-24"), the layout the program and the handhelds write; numbers out
//   of range carry over as a calendar does ("31.02.2025" is 03.03.2025);
// - "yyyy-MM-dd" ("2024-03-31");
// - the slash form earlier versions wrote in the system's short date, where
//   its order is unambiguous: a first number above 12 is the day
//   ("31/03/2024"), a second above 12 the day behind the month ("3/31/2024",
//   en_US); with both at most 12 a leading zero marks the padded day-first
//   form ("05/03/2024" is 5 March) and a lone digit without one the en_US
//   month-first form ("3/4/2024" is 4 March), while two two-digit numbers
//   without one ("10/11/2024") could be either and are not read.
// A two-digit year is read around `heute` (platform::yearOfTwoDigits: in
// 2026 "76" is 1976 and "75" 2075). Anything else (other
// text, a time that is none, a slash or ISO date the calendar lacks)
// proposes `heute`, as an empty line does.
QDate Lies_Datumsvorschlag(const QString &zeile4, const QDate &heute);

// The handheld file name an object gets from the file `pfad`: the base name
// (after the last folder separator, before the first ".") as Kartexname_Text
// makes it.
QString Kartexname(const QString &pfad);
// A handheld file name made of `text`: upper case, with only A-Z, 0-9, "_"
// and "-" kept, at most 8 characters.
QString Kartexname_Text(const QString &text);

// A line after the header that carries a point: not empty and not starting
// with "ENDE".
bool Ist_Punktzeile(const QString &zeile);

// One point line as read. Values that are missing stay empty; the database
// stores them as Null.
struct Messdateipunkt {
    QString nummer;  // as it stands, not trimmed
    QString typ;     // converted, trimmed
    QString meter;   // the field as it stands; empty: no metre
    QString ort;     // converted
    QString kommentar;
    std::optional<double> meterWert;
    std::optional<double> kan1E, kan1A, kan2E, kan2A, kan1AC;  // volts
    std::optional<double> res, stromE, stromA, mikE, mikA, rrohr, dn;
    std::optional<int> section;
    double qm = 0.0;
    std::optional<double> prioritaet;
};
Messdateipunkt Lies_Punktzeile(const QString &zeile, Messdateiversion version);

// One point with its values as written. Missing values are written as empty
// fields.
struct Messdateiwerte {
    QString nummer, typ, ort, kommentar, qm;
    std::optional<double> meter, dn, section, prioritaet, rrohr;
    std::optional<double> kan1E, kan1A, kan2E, kan2A, kan1AC;  // volts
    std::optional<double> res, stromE, stromA, mikE, mikA;
};
QString Schreibe_Punktzeile(const Messdateiwerte &w);

// A difference of an on-value and an off-value as written, times 10 to the
// power `stellen`: on - off, a missing on-value counting as 0; the on-value
// alone when there is no off-value; empty when both are missing. The
// difference is exact in the decimals the values are written with, so that
// difference + off read back is the on-value.
QString Differenztext(const std::optional<double> &ein, const std::optional<double> &aus,
                      int stellen);
QString Differenztext(const std::optional<double> &, const std::optional<double> &,
                      double) = delete;
// A section as written: 1 "U", 2 "S", 3 "N", any other value as it stands,
// empty when missing.
QString Sectiontext(const std::optional<double> &section);

// The pre-scan's verdict on the metre fields of a file's point lines:
// 1 some line has none, 2 all have one and no step between neighbours
// exceeds 10, 3 all have one and some step does (the first compared with 0).
class Meterpruefung {
public:
    void zeile(const QString &meterfeld);
    int code() const;

private:
    bool m_ohneMeter = false;
    bool m_sprung = false;
    qint64 m_letzter = 0;
};

}  // namespace exchange

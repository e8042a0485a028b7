#pragma once
// The area exchange file (".cvd"): one area with its protected objects,
// measuring points, sensor links, channel data, programming, limits and
// point values, for another installation of Corvane.
//
// The file is a sequence of records: a marker line ("[Object]", "[MP]" ...)
// followed by exactly one data line of fields separated by ";" (no quoting,
// no terminating ";"). Lines are in code page 1252, each ended by CR LF; there
// is no end marker. Order:
//   [Type] / "Corvane Section Export", [Version] / "V1.2", [Section] / area
//   then per object (by name):      [Object]
//     per point (object's order):   [MP]                (with its first sensor link)
//                                   [MPDFU] + [MPPGM]   (link, sensor and programming exist)
//                                   [MPGRENZ]           (limits and link exist)
//                                   [ValuesMM] + [ValuesMMQM], then [Values]
//                                   (kind 1 before kind 2, each newest first)
//       per further sensor link:    [MP]                (the same point, that link)
//                                   [MPDFU] + [MPPGM]   (of that link)
//
// A point with two sensors is thus written as two "[MP]" records with the
// same fields but the sensor; its limits and values come once, under the
// first. Dates are written in fixed forms, never the running locale's.
//
// This header holds the records' field lists and the text forms of their
// values; the writer is Bereichsexport.h.
#include <QString>
#include <QVariant>

#include <vector>

namespace exchange {

inline const QString kBereichTypMarke = QStringLiteral("[Type]");
inline const QString kBereichTyp = QStringLiteral("Corvane Section Export");
inline const QString kBereichVersionMarke = QStringLiteral("[Version]");
inline const QString kBereichVersion = QStringLiteral("V1.2");
inline const QString kBereichMarke = QStringLiteral("[Section]");
inline const QString kObjektMarke = QStringLiteral("[Object]");
inline const QString kPunktMarke = QStringLiteral("[MP]");
inline const QString kKanalMarke = QStringLiteral("[MPDFU]");
inline const QString kProgrammMarke = QStringLiteral("[MPPGM]");
inline const QString kGrenzMarke = QStringLiteral("[MPGRENZ]");
inline const QString kFernwertMarke = QStringLiteral("[Values]");
inline const QString kReihenwertMarke = QStringLiteral("[ValuesMM]");
inline const QString kReihenQmMarke = QStringLiteral("[ValuesMMQM]");

// How a stored value is written into its field. Null is an empty field in
// every form but the flags.
//
// Numbers are written whole: plain decimals (no exponent, no grouping, the
// decimal separator of QLocale()) with as many decimals as the stored value
// has, so that reading the text gives the stored value again, whatever the
// locale of the reader. The Dezimal forms write at least their number of
// decimals: the layout of earlier versions, whose patterns ("0.0#",
// "0.00#", "0.000#", "0.0####", "0.00000#") cut potentials to 10 mV and
// currents and factors to their last place; readers of those files read
// these as well.
enum class Feldform {
    Text,           // the text without ";" and line breaks (Bereinige_Ort)
    Zahl,           // the number whole, "0" for zero
    Dezimal1,       // the number whole, at least one decimal (potentials, currents)
    Dezimal2,       // ... two (channel constants)
    Dezimal3,       // ... three (channel factors)
    Dezimal5,       // ... five (micro-volt factor)
    Ganz,           // "#": the nearest whole number, zero an empty field
    Flag,           // "1" when true, "0" when false or Null
    FlagSonstEins,  // "0" when false, "1" otherwise (Null too)
    DatumZeit,      // "dd.MM.yyyy HH:mm:ss"
    Uhrzeit,        // "HH:mm" of a stored time of day
    DatumAllgemein  // "dd.MM.yyyy", followed by " HH:mm:ss" when the time is not
                    // midnight: the general date of a German system, whatever
                    // the locale the file is written under
};

// One field of a record: the column it is read from (as the writer's query
// names it) and its form.
struct Feld {
    const char *spalte;
    Feldform form;
};
using Feldliste = std::vector<Feld>;

// The field lists of the records whose fields all come straight from
// columns. The "[MP]" record is its point fields, the sensor link and the
// phone (Punktzeile); "[ValuesMM]" is the value fields and, when the value's
// series exists, the series fields.
const Feldliste &Objektfelder();   // "[Object]", 5 fields
const Feldliste &Punktfelder();    // "[MP]" fields 1 to 10
const Feldliste &Kanalfelder();    // "[MPDFU]", 11 fields
const Feldliste &Programmfelder(); // "[MPPGM]", 41 fields
const Feldliste &Grenzfelder();    // "[MPGRENZ]", 17 fields
const Feldliste &Wertfelder();     // "[Values]" and "[ValuesMM]" fields 1 to 16
const Feldliste &Reihenfelder();   // "[ValuesMM]" fields 17 to 19

// `wert` in `form`.
QString Feldtext(const QVariant &wert, Feldform form);

// The data line of `felder` with `werte` (one value per field, in order).
QString Datenzeile(const Feldliste &felder, const QVariant *werte);

// Field 11 of "[MP]": the serial with the channel letter: "A" or "B" (channel
// B: `dxB`) on a sensor with the Dualix add-on (`dx`), else "N" or "X"
// (`vdX`) on a doubled sensor (`vd`), else nothing. Empty without a serial.
QString Sensorverweis(const QVariant &serial, const QVariant &dx, const QVariant &vd,
                      const QVariant &dxB, const QVariant &vdX);

// The "[MP]" data line: the point fields, the sensor link and the phone.
QString Punktzeile(const QVariant *punktwerte, const QString &sensorverweis,
                   const QVariant &telefon);

// A text that stands alone on its line (the area name, a series' QM info):
// written as stored but for line breaks (CR LF pairs, then lone CRs), which
// would end the line.
QString Einzelzeile(const QVariant &text);

}  // namespace exchange

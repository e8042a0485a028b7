#pragma once
// The records of an area exchange file read back into their stored values:
// the reader's side of the field lists in Bereichsdatei.h. Nothing here
// touches the database; the import stores what these functions return.
//
// A line with another number of fields than its record has (a line cut
// short, a marker in its place) is refused with the reason, so a record is
// never applied from half a line. A field that does not read in its form is
// left empty and named (Feldfehler); the record is refused for it only when
// the import cannot do without it (the date of a value).
//
// Reading back the forms of Bereichsdatei.h:
//   text               the text as it stands
//   numbers            "." or "," as the decimal point; an empty field has
//                      no value, but 0 in the "#" form (which writes 0 as
//                      nothing)
//   flags              "1" true (-1, as the database keeps it), "0" or an
//                      empty field false (0)
//   "dd.MM.yyyy HH:mm:ss" the stored form "yyyy-MM-dd HH:mm:ss"
//   "HH:mm"            the stored time of day (Tageszeit_Speicherform)
//   general date       "dd.MM.yyyy" with or without " HH:mm:ss" (what German
//                      installations write), the ISO form, else the forms of
//                      the running locale (Lies_Datum); stored as
//                      "yyyy-MM-dd HH:mm:ss"
// Dates are read by their digits: no local clock change can void one.
#include <QChar>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

#include "exchange/Bereichsdatei.h"

namespace exchange {

// The marker lines the reader knows. A line is a marker only when it equals
// the marker's text exactly (same case, no blanks around it).
enum class Satzart {
    Keine,
    Typ,
    Version,
    Bereich,
    Objekt,
    Punkt,
    Kanal,
    Programm,
    Grenzen,
    Fernwert,
    Reihenwert,
    ReihenQm
};
Satzart Lies_Satzart(const QString &zeile);

// The format version a "[Version]" data line names: 10, 11 or 12 for "V1.0",
// "V1.1" and "V1.2"; nothing for any other text.
std::optional<int> Lies_Dateiversion(const QString &zeile);

// A number field: blanks around it are ignored, "." or "," is the decimal
// point. Nothing when the field is empty, not a number or not finite.
std::optional<double> Lies_Zahl(const QString &feld);

// `text` of a field in `form` back into its stored value. An empty field is
// Null but for the flags and the "#" form (0) and text (an empty text).
// Nothing when the text does not read in its form.
std::optional<QVariant> Lies_Feldtext(const QString &text, Feldform form);

// A general date field ("[MPPGM]" field 36, "[ValuesMM]" field 19) in the
// stored form "yyyy-MM-dd HH:mm:ss"; nothing when the text is no date in any
// of the forms above.
std::optional<QString> Lies_Allgemeindatum(const QString &text);

// A field that did not read in its form and was left empty.
struct Feldfehler {
    int feld = 0;    // its number in the record, from 1
    QString spalte;  // the column it carries
    QString text;    // what the file holds
};
using Feldfehlerliste = std::vector<Feldfehler>;
// Whether field `feld` of a record read (is not in `unlesbar`).
bool Feld_gelesen(const Feldfehlerliste &unlesbar, int feld);

// A data line split at ";" and read by `felder`: one value per field, Null
// for a field that does not read (named in `unlesbar`, numbered from
// `erstesFeld`). Nothing, with the reason in `fehler`, when the line has
// another number of fields.
std::optional<std::vector<QVariant>> Lies_Datenzeile(const Feldliste &felder,
                                                     const QString &zeile, QString *fehler,
                                                     Feldfehlerliste *unlesbar);

// "[Object]".
struct Objektsatz {
    QString name;
    QString kommentar;
    QString kartexFile;  // without blanks around it
    QVariant skrit;      // Null when empty
    int sortCrit = 0;    // a known point order (0 to 5), else 0
    Feldfehlerliste unlesbar;
};
std::optional<Objektsatz> Lies_Objektsatz(const QString &zeile, QString *fehler);

// "[MP]".
struct Punktsatz {
    std::vector<QVariant> werte;  // Punktfelder() in order, Nummer to Priority
    QString serial;               // up to 9 digits; empty: no sensor named (or
                                  // none that reads, named in `unlesbar`)
    QChar kanal;                  // 'A' or 'B' for a Dualix channel, else null
    QChar haelfte;                // 'N' or 'X' for a doubled sensor's half, else null
    QString telefon;
    Feldfehlerliste unlesbar;
};
std::optional<Punktsatz> Lies_Punktsatz(const QString &zeile, QString *fehler);

// "[MPDFU]": the link's channel data.
struct Kanalsatz {
    QString serial;               // field 1: the sensor the record was written for
    std::vector<QVariant> werte;  // Kanalfelder() from field 2 (Kan1T to DX_B)
    Feldfehlerliste unlesbar;
};
std::optional<Kanalsatz> Lies_Kanalsatz(const QString &zeile, QString *fehler);

// "[MPPGM]": the sensor's programming row and its master data.
struct Programmsatz {
    QString serial;
    std::vector<QVariant> programm;  // Programmfelder() fields 2 to 34 (VL_PGM)
    std::vector<QVariant> sensor;    // fields 35 to 41 (Sensoren)
    Feldfehlerliste unlesbar;
};
inline constexpr int kErstesSensorfeld = 35;  // field number of S.Software
std::optional<Programmsatz> Lies_Programmsatz(const QString &zeile, QString *fehler);

// "[MPGRENZ]": the point's limits. A quantity whose direction is empty or 0
// has neither limit nor direction.
struct Grenzsatz {
    QString serial;
    std::vector<QVariant> werte;  // Grenzfelder() from field 2, limit then direction
    Feldfehlerliste unlesbar;
};
std::optional<Grenzsatz> Lies_Grenzsatz(const QString &zeile, QString *fehler);

// "[Values]" and "[ValuesMM]": one value. The QM field is carried from
// version 11 on; earlier files and files without a version give "0". A value
// whose date does not read is refused.
struct Wertsatz {
    QString datum;                  // "yyyy-MM-dd HH:mm:ss"
    std::vector<QVariant> werte;    // Wertfelder() fields 2 to 13 (Kan1E to RRohr)
    QString kommentar;
    QString qm;
    std::optional<qint64> reihe;    // the file's series ID (field 17), when it is one
    QString reihenTitel;            // field 18
    QVariant reihenDatum;           // field 19, Null when empty or no date
    Feldfehlerliste unlesbar;
};
std::optional<Wertsatz> Lies_Wertsatz(const QString &zeile, int dateiversion, QString *fehler);

}  // namespace exchange

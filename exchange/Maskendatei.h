#pragma once
// The mask file (".BEZ"): the point list of one protected object for the
// first-generation handheld. Only the text forms live here; Maskenimport.h
// and Maskenexport.h move them to and from the site database.
//
// Header: 1 "Maske", 2 and 3 the object comment in two parts, 4 empty,
// 5 "-<criterion> mV", 6 "Daten V2.0". Point lines of eight fields, each
// followed by ";": 1 number, 2 type (padded to 5), 3 metre, 4 location,
// 5 pipe resistance, 6 nominal diameter (right-aligned in 4; empty when its
// number is longer), 7 section
// U/S/N, 8 priority. The end line "######;P   ;;;;;" closes the file.
// Header line 5 reads with Lies_Kurzkriterium() (Messdatei.h).
#include <QString>
#include <QStringList>

#include <optional>

namespace exchange {

inline const QString kMaskeKennung = QStringLiteral("Maske");
inline const QString kMaskeDaten = QStringLiteral("Daten V2.0");
inline const QString kMaskeEnde = QStringLiteral("######;P   ;;;;;");
// The only point line of a mask without any point.
inline const QString kMaskePlatzhalter = QStringLiteral("0;P;;;;;");

// Header lines 1 to 6 of object comment `kommentar` and criterion `skrit`;
// lines 2, 3 and 5 stay empty when the object was not found.
QStringList Maskenkopf(bool objektGefunden, const QString &kommentar,
                       const std::optional<double> &skrit);

// The line that ends the header: its first five characters are "Daten".
bool Ist_Maskendatenkopf(const QString &zeile);
// A line after the header that carries a point: not empty and not starting
// with "##".
bool Ist_Maskenpunkt(const QString &zeile);

// One point of a mask. Missing values are empty fields in the file and Null
// in the database.
struct Maskenpunkt {
    QString nummer;  // read: trailing blanks removed
    QString typ;     // read: converted back, blanks at both ends removed
    QString meter;   // the metre field as it stands; empty: no metre
    QString ort;     // read: converted, trailing blanks removed
    std::optional<double> meterWert, rrohr, dn, section, prioritaet;
};

// The width of the nominal diameter's field.
constexpr int kMaskeDnBreite = 4;

// A nominal diameter whose number is longer than its field (12345, 150.5)
// is left out rather than cut to another number; `dnLeer`, when given,
// tells whether it was.
QString Schreibe_Maskenzeile(const Maskenpunkt &p, bool *dnLeer = nullptr);
// Reads a point line; the type comes back from the handheld's code page
// as it was written.
Maskenpunkt Lies_Maskenzeile(const QString &zeile);
// A stored number as a mask gives it back: its first fifteen characters,
// without blanks at the end.
QString Maskennummer(const QString &nummer);

}  // namespace exchange

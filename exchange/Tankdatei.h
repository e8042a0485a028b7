#pragma once
// The tank file (".SLD") of the tank-measurement software: a header of
// thirteen lines and data lines of exactly twelve fields. Only the text forms
// live here; Tankimport.h and Tankexport.h move them to and from the site
// database.
//
// Header: 1 "V1.0", 2 "[KOPF]", 3 and 4 the object comment in two parts,
// 5 the series date, 6 the criterion, 7-12 empty, 13 "[DATEN]". Data line
// fields: 1-3 the point number (characters 1-4, a blank and 6-12, 13-14),
// 4 type, 5 Kan1E, 6 Kan1A, 7 Kan2E, 8 Kan2A (mV), 9 current on minus off
// (mA), 10 nominal diameter (right-aligned in 3; empty when its number is
// longer), 11 location, 12 the value's
// comment. The end line of the measurement file (kMessdateiEnde) closes it;
// data lines are those of Ist_Punktzeile(), header line 6 reads with
// Lies_Kurzkriterium() (Messdatei.h).
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace exchange {

inline const QString kTankVersion = QStringLiteral("V1.0");
inline const QString kTankKopf = QStringLiteral("[KOPF]");
inline const QString kTankDaten = QStringLiteral("[DATEN]");
// The line of the first data line.
constexpr int kTankErsteDatenzeile = 14;

// Header lines 1 to 13: comment `kommentar` split at its commas, the series
// date `datum` as it stands, criterion `skrit` (empty when missing).
QStringList Tankkopf(const QString &kommentar, const QString &datum,
                     const std::optional<double> &skrit);

// Whether lines 1 and 2 are exactly the version and "[KOPF]".
bool Ist_Tankkopf(const QString &zeile1, const QString &zeile2);

// Fields 1 to 3 of a point number: characters 1-4; a blank and characters
// 6-12; characters 13-14. Character 5 and everything after 14 are dropped.
QStringList Teile_Tanknummer(const QString &nummer);
// A stored number as a tank file gives it back: fields 1 to 3 joined.
QString Tanknummer(const QString &nummer);

// One data line. Potentials in volts, currents in amperes; missing values
// are empty fields in the file and Null in the database.
struct Tankpunkt {
    QString nummer, typ, ort, kommentar;
    std::optional<double> kan1E, kan1A, kan2E, kan2A, stromE, stromA, dn;
};

// The width of the nominal diameter's field.
constexpr int kTankDnBreite = 3;

// Writes the twelve fields; ";" and line breaks in type, location and comment
// are removed, so a line always has twelve fields. A nominal diameter whose
// number is longer than its field (1000, 150.5) is left out rather than cut
// to another number; `dnLeer`, when given, tells whether it was.
QString Schreibe_Tankzeile(const Tankpunkt &p, bool *dnLeer = nullptr);
// Reads a data line: the number is fields 1-3 joined as they are; fields 5
// and 6 above 90000 are missing; field 9 becomes StromE with StromA 0.
Tankpunkt Lies_Tankzeile(const QString &zeile);

}  // namespace exchange

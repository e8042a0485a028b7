#pragma once
// The SMS forwarding table: five rows, each pairing a sensor serial with the
// mobile number that receives a readable copy of that sensor's measurements.
// It lives in the program's "Corvane.ini" (sections "SMS Sensoren" and
// "SMS Nummern", keys "1" to "5") and nowhere else.
#include <QString>
#include <QtGlobal>

#include <vector>

#include "platform/Dateischreiber.h"

// Number of rows of the table.
constexpr int kWeiterleitungZeilen = 5;

// Where the table is kept: "Corvane.ini" in the program folder.
QString Weiterleitung_Datei();

// One row as stored: the serial text and the number text ("#" first when the
// row is inactive). A missing file, section or key reads as an empty text;
// a stored value is seen with at most 49 characters.
struct WeiterleitungZeile {
    QString sSerial;
    QString sNummer;

    // Both values present and the number not marked inactive.
    bool aktiv() const;
};

// Row `zeile` (1 to 5) of the file.
WeiterleitungZeile Weiterleitung_Lesen(int zeile);
// A row as it is written: its place (1 to 5), the serial (written as a
// plain decimal number) and the number text as given.
struct WeiterleitungEintrag {
    int zeile = 0;
    qint64 serial = 0;
    QString nummer;
};

// Writes the rows in the order given, in one rewrite of the file: it takes
// all of them or none. False when the file could not be written; then
// `fehler`, unless it holds a failure already, says why.
bool Weiterleitung_Schreiben(const std::vector<WeiterleitungEintrag> &zeilen,
                             platform::Schreibfehler *fehler = nullptr);
// Writes row `zeile` alone.
bool Weiterleitung_Schreiben(int zeile, qint64 serial, const QString &nummer,
                             platform::Schreibfehler *fehler = nullptr);

// The number a stored serial text stands for: its leading number, 0 when it
// has none ("0123abc" -> 123).
double Weiterleitung_SerialWert(const QString &serialText);

// The mobile number (as stored) of the first active row for the sensor with
// serial `iSearchNummer`; "" when no row forwards that sensor. The table is
// read again whenever its file's size, modification time or inode changed
// since it was last read (and on every call while the file was written in
// the last two seconds).
QString TestIfMsgToSend(qint32 iSearchNummer);

// True when `nummer` is empty or, once blanks and one leading "+" are taken
// away, consists of one or more digits and nothing else.
bool Weiterleitung_NummerGueltig(const QString &nummer);

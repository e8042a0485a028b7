#pragma once
// Decoding of a sensor's data-logger recording (module Reglog).
//
// A recording fetched by a data call is stored as a text file: a few preamble
// lines (line 6 start address, line 7 end address, a "SERIAL" line, a "Data"
// line), then the sensor's memory as 32 hex digits per line. The decoder walks
// the memory block by block (2048 bytes: a 32-byte header, then the samples),
// converts every sample with the sensor's calibration constants and writes,
// under "Logging" in the program folder:
//   - the value table  Log<serial>_<ddmmyy_hhmm>.txt
//   - the evaluation file  <serial>_<ddmm_hhmm>.log
//   - the micro-volt evaluation file  <serial>M<ddmm_hhmm>.log (when recorded)
//
// The outputs are collected in memory and each file is replaced whole at the
// end (written completely or not at all; those that cannot be written are
// told in one message box). A recording that ends early or holds
// a block header that cannot be read keeps the blocks before it and reports
// where it stopped; a missing or foreign calibration file, or closing the
// progress window, writes nothing.
#include <QString>
#include <QStringList>
#include <QtGlobal>

enum class RegistrierungStatus {
    Dekodiert,       // read to its end; the outputs written when a sample was found
    KeineDaten,      // no "Data" line after a "SERIAL" line: nothing decoded
    DateiFehlt,      // the recording could not be opened: nothing written, no message
    Unvollstaendig,  // the file ended before the end address: whole blocks written, message
    Fehlerhaft,      // a block header could not be read: the blocks before it written, message
    KonsFakFehlt,    // calibration file missing or of another serial: message 10, nothing written
    Abgebrochen,     // the progress window was closed: nothing written
    Eingereiht       // called while a decoding ran: decoded right after that one
};

struct RegistrierungErgebnis {
    RegistrierungStatus status = RegistrierungStatus::KeineDaten;
    int bloecke = 0;       // blocks read whole and converted
    int proben = 0;        // sample lines of the value table
    int abbruchBlock = 0;  // number (from 1) of the block at which decoding stopped, 0 if none
    qint64 abbruchAdresse = -1;  // that block's address in the sensor's memory
    QStringList dateien;         // output files written
    bool schreibfehler = false;  // an output file could not be written (the old one stays; told)
    // The calibration file's check value did not verify (profile ZEB): the
    // values of the channels whose constants it voids (all but DC channel 2)
    // are left empty, and message 10 says so once.
    bool pruefwertUngueltig = false;
};

// Decodes the recording file `path`. Shows the progress window while it runs;
// closing that window cancels. Called again while a decoding runs (events are
// let through between blocks), the path is queued and decoded right after the
// running one; that call returns Eingereiht.
RegistrierungErgebnis Dekodiere_Registrierung(const QString &path);

// The serial number held in characters 9 to 14 of the "SERIAL" line (leading
// number of that text, rounded to an integer).
qint32 Get_SerialNr(const QString &line);

// Converts the raw text (five hex digits) of channel 1 to 6 with the range
// code that the range byte gives the channel, of channels 7 to 9 as a
// micro-volt value against `mikroNullpunkt`, with the constants in KonsFak_Tab.
// The result is single precision; `ok` false when the conversion failed
// (unknown channel, arithmetic outside 32 bits).
float Kalibriere_Wert(int kanal, int bereichsByte, QStringView roh, qint32 mikroNullpunkt,
                      bool *ok = nullptr);

// The decoder's error box: code 1 "Unvollständige Datenübertragung !" (the file
// ended early), code 2 "Fehlerhafte Datenübertragung !" (a block header could
// not be read), each with the remedy for the sensor `serial` ("0000" form).
// `stelle`, when given, is added as a last line telling where decoding
// stopped. Returns the button pressed.
int Registrierung_Fehler(int code, const QString &serial, const QString &stelle = QString());

#pragma once
// The decoders of the two reception tests. Both read the whole monitor text
// anew after every received group; only the GSM test keeps a little state
// between calls (FunkState).
//
// DCF77: the sensor writes status lines of exactly 48 characters between
// CR LF pairs: 16 fields of three characters, each a byte in two hex digits
// and a separator. Fields 0-5 are the character codes of the time digits
// (hhmmss), 7-12 those of the date digits (ddmmyy); the second digit of field
// 14 is the reception status ("0" trying, "3" success, "4" aborted), that of
// field 15 the signal quality ("8", "C", "E", "F" give 1 to 4, else 0).
//
// GSM: the sensor relays its modem's answers to "+CREG", "+COPS" and "+CSQ",
// each completed by "OK", in the short form or with three-digit numbers;
// "999" ends the test.
#include <QString>

#include <optional>

// One DCF77 status line, decoded.
struct DcfZeile {
    QString sDCFZeile;  // the 48 characters
    QString zeit;       // "hh:mm:ss"
    QString datum;      // "dd.mm.yy"
    QChar status;       // the status character
    int qualitaet = 0;  // 0..4
};

// The last complete status line near the end of the monitor: nothing while
// the monitor holds 100 characters or fewer, or the first CR LF from 80
// characters before the end is not followed by exactly 48 characters and the
// next CR LF.
std::optional<DcfZeile> Dekodiere_DCF(const QString &monitor);

// What the GSM test has learnt; reset when a test starts.
struct FunkState {
    bool bIsRegistriert = false;
    bool bIsDreistellig = false;
    QString sNetzName;
    void reset() { *this = FunkState(); }
};

// What a call of the GSM decoder changes on the display.
struct FunkErgebnis {
    bool ende = false;              // "999" came: the test ends
    std::optional<QString> label1;  // the new state text
    std::optional<int> signal;      // the signal bar's value (0..33), shown from now on
};

// Signal bar maximum (the value 99, "no value", shows a full bar).
constexpr int kFunkSignalMax = 33;

// Decodes the monitor with the state `z` (changed in place); `label1` is
// the state text shown now (the network name is appended to it).
FunkErgebnis Dekodiere_Funk(const QString &monitor, FunkState &z, const QString &label1);

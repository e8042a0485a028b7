#pragma once
// The measurement reply of the sensor and its display texts, without widgets:
// the reply is picked out of the serial monitor text and turned into a
// measurement line in the layout of a sensor measurement block (which
// Kalibriere_SDU converts), the calibrated values become display texts, and
// the fourth reply line becomes the status line.
//
// The reply: four lines of 21 characters, each ending with CR LF.
//   line 1 / 2  channel 1 / 2: DC on (1-6), DC off (8-13), AC (15-20)
//   line 3      micro-volt: on (1-6), blank, off (8-13), blank, zero (15-20)
//   line 4      battery (2-5), temperature (10-13), mains (18-21)
// Values are hexadecimal: six digits in lines 1 to 3, four in line 4.
#include <QString>
#include <QtGlobal>

#include <optional>

#include "servicetool/Kalibrierschritt.h"

class KonsFakTabelle;

struct MessAntwort {
    // 88 characters: "EE000000", two blanks, "221198", "000000", the range
    // byte (two hex digits), the nine value fields, "0001", the serial.
    QString sMessString;
    // The range byte (the running measurement's) and the raw values.
    MessRohwerte roh;
    // The fourth line with its line end (23 characters when it came whole).
    QString sZeile4;
    bool zeile4Komplett() const { return sZeile4.size() == 23; }
};

// Looks for a complete reply in the monitor text `monitor`. `modus` is the
// range byte of the running measurement, `serial` the sensor's six-character
// serial. Nothing when the text holds no complete reply (75 characters or
// fewer, no 21-character line between two line ends, a line shorter than 20
// characters, no blanks at characters 7 and 14 of the micro-volt line).
std::optional<MessAntwort> Dekodiere_Mess(const QString &monitor, int modus, const QString &serial);

// Display text of a calibrated value of kind 3 to 10:
//   3 channel 1 DC on, 4 channel 1 DC off, 5 channel 2 DC on,
//   6 channel 2 DC off, 7 channel 1 AC, 8 channel 2 AC (hundredths of a
//   millivolt, the last digit carrying the range index), 9 micro-volt on,
//   10 micro-volt off (whole microvolts).
// The decimal separator is the locale's. Other kinds give an empty text.
QString Format_Messwert(int kind, double value);

// The status line from the fourth reply line (23 characters) and the
// battery and temperature constants of `tab`: "Batt: 2,99   Temp: 21,5 °C"
// followed by "Netzbetrieb" when the mains reading is above FF hex. Empty
// when the line is incomplete or a factor is 0.
QString Messstatus_Zeile(const QString &zeile4, const KonsFakTabelle &tab);

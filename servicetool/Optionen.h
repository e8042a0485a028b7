#pragma once
// The factory settings of the sensor as the options dialog reads and writes
// them: which cells each reset clears and in which order, the clock commands
// that set the sensor clock, the serial number's cells and the date of the
// last battery change. Pure functions; the dialog talks to the sensor.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "servicetool/ParamZellen.h"

namespace optionen {

// The error counters in the order of their labels: real-time clock, GSM
// sending, RAM copy, watchdog, power, modem.
constexpr int kFehlerZellen[6] = {0x110, 0x111, 0x113, 0x114, 0x115, 0x112};

// The writes of the three resets, in order. The consumption reset stores
// `heute` as the date of the battery change.
QList<param::Zelle> fehlerReset();
QList<param::Zelle> indexReset();
QList<param::Zelle> verbrauchReset(const QDate &heute);

// The commands that set the sensor clock to `t`: weekday (Monday 01 to
// Sunday 07), year, month, day, hour, minute, second, then the four fixed
// registers.
QStringList uhrBefehle(const QDateTime &t);

// The three cells of a typed serial number: up to six decimal digits, filled
// with zeros on the left ("3500" -> 00 35 00). Nothing for anything else.
std::optional<QByteArray> serialZellen(const QString &text);
// The serial as shown: each cell in hexadecimal, a "0" before values below 10.
QString serialText(quint8 a, quint8 b, quint8 c);

// The date of the last battery change from its BCD cells, "dd.MM.yy"; the
// two-digit year read around `heute` (platform::yearOfTwoDigits), out-of-range
// months and days carry into the neighbouring ones.
QString batterieDatum(quint8 jahr, quint8 monat, quint8 tag, const QDate &heute);

// A consumption in the form "0 mAh".
QString mAhText(qint32 mAh);

}  // namespace optionen

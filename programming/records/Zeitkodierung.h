#pragma once
// How a sensor holds times of day and small numbers: packed decimal bytes
// (the hour 08 is the byte 0x08, the minute 59 the byte 0x59), a switching
// time one minute before the time meant (00:00 as 23:59), a list of times
// ended by FF FF. The programming SMS of Corvane and the cable parameters of
// Sentune use the same rule.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace sensorzeit {

// A stored byte read as BCD: its hexadecimal digits (no leading zero) up to
// the first one that is not 0-9 (0x45 -> 45, 0x05 -> 5, 0x3A -> 3, 0xA3 -> 0).
int bcdDecode(quint8 byte);
// 0..99 as two decimal digits in one byte (values outside are clamped).
quint8 bcdEncode(int value);

// A time of day in minutes since midnight from typed text "H:MM" or "HH:MM";
// nothing for anything else.
std::optional<int> parseTime(const QString &text);
// Minutes since midnight as "HH:mm".
QString timeText(int minutes);
// A time as stored: hour and minute of (time - 1 minute), BCD; 00:00 is held
// as 23:59.
QByteArray encodeTime(int minutes);
// The time a stored pair stands for (the pair plus one minute).
int decodeTime(quint8 hour, quint8 minute);

// A time list as stored: the entries, then the end marker FF FF.
QByteArray encodeTimeList(const QList<int> &minutes);
// The times of a stored list, at most `maxEntries`, up to the end marker.
QList<int> decodeTimeList(const QByteArray &cells, int maxEntries);

}  // namespace sensorzeit

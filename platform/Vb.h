#pragma once
// Arithmetic and text conversions with the exact rules of the Basic run time
// the stored data and the sensor protocols were designed around: the
// leading-number reading of texts, rounding of halves to even when a value
// becomes an integer, date parts that carry over, and number patterns.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace vb {

// Reads the number a text begins with. Blanks, tabs and line feeds are
// skipped wherever they stand; then an optional sign, digits with at most one
// decimal point ".", and an exponent ("E" or "D", optional sign, digits) when
// it is complete. Reading stops at the first other character; a text that
// does not begin with a number reads as 0 (" 12abc" -> 12, "1.5e" -> 1.5).
// "&H1F" / "&O17" read hexadecimal / octal: up to 4 digits as a signed 16-bit
// value ("&HFFFF" -> -1), up to 8 digits as a signed 32-bit value.
double Val(const QString &s);

// Conversion to a 16-bit / 32-bit integer, halves rounded to even
// (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -2.5 -> -2). A value outside the range
// (or not a number) gives false from the to... forms and leaves *out alone;
// CInt/CLng then return the nearest end of the range (0 for not a number).
bool toCInt(double v, qint16 *out);
bool toCLng(double v, qint32 *out);
qint16 CInt(double v);
qint32 CLng(double v);

// Int: the greatest integer not above v (-2.5 -> -3). Fix: cuts the
// fraction off (-2.5 -> -2).
double Int(double v);
double Fix(double v);

// A date from year, month and day where month and day may lie outside their
// range and carry over: month 0 is December of the year before, month 13
// January of the next year, day 0 the last day of the month before, day 31 of
// a 30-day month the 1st of the next; negative values count backwards.
QDate DateSerial(int year, int month, int day);
// As DateSerial, with hours, minutes and seconds carrying into the day
// (hour 24 is 00 of the next day, minute -1 the minute before midnight...).
// The result is local wall time: date() and time() always give the parts as
// computed. A wall time in the hour that clocks skip when daylight saving
// time begins cannot be a local QDateTime; it comes back with Qt::UTC as its
// Qt::TimeSpec instead (same date(), time() and text).
QDateTime DateTimeSerial(int year, int month, int day, int hour, int minute, int second);

// Number pattern of the forms "0", "00", "0000", "0.0", "0.00", "#0.00",
// "#0.000", "0.0#": '0' is a digit always shown, '#' a digit shown only when
// needed, one '.' stands for the decimal separator of QLocale(), a ','
// between two digit placeholders before it for the group separator of
// QLocale() every three integer digits ("###,##0" of 1500: "1,500", German
// "1.500"). Halves are
// rounded away from zero on the value's 15-significant-digit decimal form
// (so 1.005 gives "1.01" with "0.00"); integer digits beyond the pattern are
// all shown; a negative value gets a leading "-" (also when it rounds to
// zero). Characters before the first and after the last placeholder are
// copied as they stand.
QString Format(double v, const QString &pattern);

// The general number form: up to 15 significant digits, trailing zeros
// dropped, the decimal separator of QLocale(), no grouping; exponent form
// ("1E+15", "1E-05") below 0.0001 and from 1E+15 on.
QString FormatGeneral(double v);

}  // namespace vb

#pragma once
// The data-logger registration as the sensor holds it: start and end as day,
// month, hour and minute (BCD, the start one minute early), the sampling rate
// in half seconds and the channel bits; and the figures the tab shows for a
// registration (samples, bytes, KByte, battery consumption). Pure functions;
// the parameter dialog reads and writes the cells.
//
// Dates carry a fixed year 2000 for their arithmetic (29.02 exists); the year
// is neither shown nor stored.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace param {

// The entries of the length list, blanks included.
QStringList regLaengen();

// The six sampling rates: caption and code (half seconds).
struct RegRate {
    const char *caption;
    int code;
};
constexpr int kRegRates = 6;
extern const RegRate kRegRate[kRegRates];
// The option of a rate code, or -1 when none has it.
int regRateOption(int code);

// The five channel boxes in their order "DC 1", "DC 2", "AC 1", "AC 2",
// "Mikro": caption, bit of the channel cell and bytes per sample.
struct RegKanal {
    const char *caption;
    quint8 bit;
    float bytes;
};
constexpr int kRegKanaele = 5;
extern const RegKanal kRegKanal[kRegKanaele];
constexpr int kRegMikro = 4;

// A point of time of the registration in the year 2000 (UTC, no daylight
// saving); day, month, hour and minute carry like calendar arithmetic.
QDateTime regZeit(int day, int month, int hour, int minute);
// From the tab's texts: day from the first two characters of the date text,
// month from its last two, hour and minute likewise from the time text; each
// the leading number of its characters, to the nearest whole number, 0 when
// there is none.
QDateTime regZeitAusText(const QString &datum, const QString &zeit);
// "dd.MM" and "hh:mm".
QString regDatumText(const QDateTime &t);
QString regZeitText(const QDateTime &t);

// Minutes of a length text: its leading number as a whole number, times 60
// when the text holds "h".
int regLaengeMinuten(const QString &text);

// What a registration of `minuten` at rate `code` with `bytesJeMessung` per
// sample comes to.
struct RegUmfang {
    qint64 samples = 0;
    qint64 bytes = 0;
    QString kbyte;         // "0.0" with the locale's decimal separator
    bool zuGross = false;  // above 93 KByte
    qint64 mAh = 0;
};
RegUmfang regUmfang(int minuten, int code, float bytesJeMessung);

// The four BCD bytes day, month, hour, minute of a point of time.
QByteArray regZeitBytes(const QDateTime &t);
// The point of time of four stored bytes day, month, hour, minute.
QDateTime regZeitAusBytes(quint8 day, quint8 month, quint8 hour, quint8 minute);

// The length text of a stored registration: the minutes from start to end,
// an end before the start taken in the next year when that is the nearer
// reading (a registration over New Year). Whole hours read "<h> h", anything
// else "<minutes> min", so the text always gives back the stored end.
QString regLaengeText(const QDateTime &start, const QDateTime &ende);

}  // namespace param

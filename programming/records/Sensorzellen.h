#pragma once
// Cell contents that the programming SMS and the service tool's cable
// parameters write alike: the range byte, the operating and cycle mode codes,
// the averaging count, the relay cycle's lists of seconds, the number cells
// of target, service-centre and mobile numbers, and the data-logger
// registration (its points of time, sampling rates, channels and the figures
// the tabs show for it). Pure functions.
//
// Registration dates are stored in the year 2000 (29.02 exists there); only
// day, month, hour and minute count. The year is neither shown nor stored,
// but arithmetic that must match the calendar the sensor runs in (a minute
// before 01.03, a length over the end of February) is done in that year.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace sensorzeit {

// --- main parameters ---------------------------------------------------------

// The range byte: channel 1 option (0 1000 mV, 1 10 V, 2 200 V) in bits 0-1,
// channel 2 in bits 2-3; an option outside counts as its nearest.
quint8 encodeBereiche(int kanal1, int kanal2);

// Operating mode: 8 normal, else the diagnosis codes of the five diagnosis
// options (every 5, 5/60, 10, 60, 120 minutes).
constexpr quint8 kNormalbetrieb = 8;
constexpr quint8 kDiagCodes[5] = {1, 2, 3, 5, 6};

// The cycle mode codes of the options "Kein Takt", "Messtakt", "Dauertakt",
// "Schutzanlage abschalten".
constexpr int kTaktCodes[4] = {0, 1, 2, 4};

// --- relay cycle -------------------------------------------------------------

// On and off time of one cycle in seconds.
struct Takt {
    int an = 12;
    int aus = 3;
    bool operator==(const Takt &o) const { return an == o.an && aus == o.aus; }
};
// The cycle as the lists show it: the on time right-aligned in two
// characters, " / ", the off time (" 4 / 2", "12 / 3", "40 / 20").
QString taktText(const Takt &t);
// The instants start, start + period, ... below 60 as BCD, then FF. A period
// below 2 gives the end mark alone.
QByteArray secondsList(int start, int period);

// A cycle as the sensor's two lists hold it: on and off time and the shift
// of every switching instant (the programming by SMS shifts by 0 or 7 s).
struct TaktLage {
    Takt takt;
    int verschiebung = 0;
    bool operator==(const TaktLage &o) const {
        return takt == o.takt && verschiebung == o.verschiebung;
    }
};
// The lists of a cycle with period P = on + off: the switch-off instants
// shift, shift + P, ... (cells 0x200 on) and the switch-on instants
// shift + off, shift + off + P, ... (cells 0x220 on), each as secondsList
// makes them.
struct TaktListen {
    QByteArray abschalten;
    QByteArray einschalten;
};
TaktListen taktListen(const TaktLage &t);
// The cycle two lists stand for, read from the seconds of their first
// entries (an end mark reads 0): a1 and a2 the first two switch-off
// instants, b1 the first switch-on instant. Off time b1 - a1; on time
// a2 - b1, or 60 minus the off time when that is negative (a single
// switch-off instant comes round once a minute); shift a1. Both programs
// read the lists by this rule: the settings report and the cable.
TaktLage taktAusListen(int a1, int a2, int b1);

// The period the averaging counts in: on + off, doubled when below 10.
int mittelPeriode(const Takt &t);
// The averaging count stored for `minutes` (0, 1, 2, 4, 8): 2 * floor(M * 60
// / P / 2) with M the minutes and P the period; 0 without averaging or
// without a period.
quint8 mittelwertCount(int minutes, const Takt &t);
// The minutes a stored averaging count stands for: count x P seconds to the
// nearest minute, a half to the even one.
int mittelwertMinutes(quint8 count, const Takt &t);
// Whether `minutes` of averaging can go to the sensor with the cycle `t`:
// the count sent for them stands for those minutes again. The count is an
// even number of periods, so "1 Minute" with a 60 s period (0 periods) and
// "2 Minuten" with a 40 s period (80 s) cannot; no averaging always can.
bool mittelwertSendbar(int minutes, const Takt &t);

// --- number cells ------------------------------------------------------------

// Office (target) numbers 1-3, the service centre, mobile numbers.
enum class NummerArt {
    Office,
    Servicezentrale,
    Mobil
};

// A number cell's content: its digits and, for office numbers 2 and 3, that
// sending to it is not released.
struct Nummer {
    QString ziffern;
    bool gesperrt = false;
    bool operator==(const Nummer &o) const {
        return ziffern == o.ziffern && gesperrt == o.gesperrt;
    }
};

// The longest number a cell takes.
constexpr int kMaxZiffern = 15;

// The bytes of a number cell: a count byte (the digit count in its low four
// bits, + 0x10 when `gesperrt`), the digits two per byte (the first in the
// high four bits, F after an odd count), then the end marker (FF for office
// and service-centre numbers, FF FF for mobile numbers). An empty number is
// FF FF FF (office, service centre) or FF FF FF FF (mobile). Nothing when the
// text holds anything but the digits 0-9 or more than 15 of them.
std::optional<QByteArray> encodeNummer(const Nummer &n, NummerArt art);

// --- registration ------------------------------------------------------------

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
// "Mikro": caption, bit of the channel mask and bytes per sample.
struct RegKanal {
    const char *caption;
    quint8 bit;
    float bytes;
};
constexpr int kRegKanaele = 5;
extern const RegKanal kRegKanal[kRegKanaele];
constexpr int kRegMikro = 4;

// A point of time of the registration in the year `jahr`, by default its
// stored year 2000 (UTC, no daylight saving); day, month, hour and minute
// carry like calendar arithmetic.
QDateTime regZeit(int day, int month, int hour, int minute, int jahr = 2000);
// "dd.MM" and "hh:mm".
QString regDatumText(const QDateTime &t);
QString regZeitText(const QDateTime &t);

// Minutes of a length text: its leading number as a whole number, times 60
// when the text holds "h".
int regLaengeMinuten(const QString &text);

// What a registration of `minuten` at rate `code` with `bytesJeMessung` per
// sample comes to. Every rounding goes to the nearest whole number, halves to
// the even one.
struct RegUmfang {
    qint64 samples = 0;
    qint64 bytes = 0;
    double kb = 0;         // bytes / 1024
    QString kbyte;         // "0.0" with the locale's decimal separator
    bool zuGross = false;  // above 93 KByte
    qint64 mAh = 0;
};
RegUmfang regUmfang(int minuten, int code, float bytesJeMessung);

// The four BCD bytes day, month, hour, minute of a point of time.
QByteArray regZeitBytes(const QDateTime &t);

// The minutes from a stored start to a stored end, never negative: an end
// before the start is taken in the next year when that is the nearer reading
// (a registration over New Year), else the distance.
qint64 regMinuten(const QDateTime &start, const QDateTime &ende);

}  // namespace sensorzeit

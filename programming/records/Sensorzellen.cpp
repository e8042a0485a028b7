/*
 * Translates between the choices of a programming and the bytes in the sensor's cells, holding no
 * state beyond constant tables. mittelPeriode is the common base of the averaging: one function
 * goes from minutes to a count, another back, and mittelwertSendbar chains the two as a round
 * trip. taktListen expands a cycle into two lists and taktAusListen rebuilds it from their first
 * entries. The registration functions stand apart and work on UTC dates and plain sizes.
 */
#include "programming/records/Sensorzellen.h"

#include <cmath>
#include <cstdlib>

#include "platform/Vb.h"
#include "programming/records/Zeitkodierung.h"

namespace sensorzeit {

// A row's index is the option regRateOption returns, so reordering the rows renumbers the options.
const RegRate kRegRate[kRegRates] = {{"0.5 s", 1},  {"  1 s", 2}, {"  2 s", 4},
                                     {"  5 s", 10}, {"10 s", 20}, {"30  s", 60}};

// The channel mask has "AC 1" on bit 0x02 and "DC 2" on 0x04.
const RegKanal kRegKanal[kRegKanaele] = {{"DC 1", 0x01, 2.0f},
                                         {"DC 2", 0x04, 2.0f},
                                         {"AC 1", 0x02, 2.0f},
                                         {"AC 2", 0x08, 2.0f},
                                         {"Mikro", 0x10, 3.3f}};

namespace {

QString zweistellig(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

}  // namespace

quint8 encodeBereiche(int kanal1, int kanal2) {
    // The tables hold values already shifted into place, so OR joins them without overlap: options
    // 1 and 2 give 1 | 8 = 9.
    static const quint8 k1[3] = {0, 1, 2};
    static const quint8 k2[3] = {0, 4, 8};
    return k1[qBound(0, kanal1, 2)] | k2[qBound(0, kanal2, 2)];
}

int mittelPeriode(const Takt &t) {
    const int p = t.an + t.aus;
    return p < 10 ? 2 * p : p;
}

quint8 mittelwertCount(int minutes, const Takt &t) {
    const int p = mittelPeriode(t);
    if (minutes <= 0 || p <= 0)
        return 0;
    // The divisions must run left to right in integers, since the last one drops an odd period.
    // One minute at 12 / 3 gives 60 / 15 = 4 and stays 4; at 4 / 2 (period 12) it gives 5, stored
    // as 4. The cap at 255 comes before the narrowing to a byte.
    return static_cast<quint8>(qMin(255, 2 * (minutes * 60 / p / 2)));
}

int mittelwertMinutes(quint8 count, const Takt &t) {
    const qint64 num = qint64(count) * mittelPeriode(t);
    if (num <= 0)
        return 0;
    qint64 q = num / 60;
    // Twice the remainder is compared with 60, which finds the half without floating point. 90 s
    // gives q = 1 and r2 = 60, and the odd q goes up to 2; 150 s gives q = 2 and stays.
    const qint64 r2 = (num % 60) * 2;
    if (r2 > 60 || (r2 == 60 && (q & 1)))
        ++q;
    return static_cast<int>(q);
}

bool mittelwertSendbar(int minutes, const Takt &t) {
    // The match is on rounded minutes, not exact seconds: 1 minute at 4 / 2 sends count 4, which
    // is 48 s and still reads as 1.
    return minutes <= 0 || mittelwertMinutes(mittelwertCount(minutes, t), t) == minutes;
}

QString taktText(const Takt &t) {
    return QString::number(t.an).rightJustified(2, QLatin1Char(' ')) + QStringLiteral(" / ") +
           QString::number(t.aus);
}

QByteArray secondsList(int start, int period) {
    QByteArray out;
    // The loop ends only because the period moves t forward; a period of 0 would repeat one second
    // endlessly. Start 7 with period 15 lists 07 22 37 52, then FF.
    if (period >= 2)
        for (int t = start; t < 60; t += period)
            out.append(static_cast<char>(bcdEncode(t)));
    out.append(char(0xFF));
    return out;
}

TaktListen taktListen(const TaktLage &t) {
    const int periode = t.takt.an + t.takt.aus;
    return {secondsList(t.verschiebung, periode),
            secondsList(t.verschiebung + t.takt.aus, periode)};
}

TaktLage taktAusListen(int a1, int a2, int b1) {
    TaktLage t;
    t.takt.aus = b1 - a1;
    t.takt.an = a2 - b1;
    // With 57 / 3 and no shift each list has one entry, so a1 = 0, a2 = 0 (the end mark) and b1 =
    // 3. The difference is -3, and 60 - 3 restores 57.
    if (t.takt.an < 0)
        t.takt.an = 60 - t.takt.aus;
    t.verschiebung = a1;
    return t;
}

std::optional<QByteArray> encodeNummer(const Nummer &n, NummerArt art) {
    const QByteArray ende =
        art == NummerArt::Mobil ? QByteArray(2, char(0xFF)) : QByteArray(1, char(0xFF));
    // An empty number returns before the count byte is built, so `gesperrt` leaves no trace in it.
    if (n.ziffern.isEmpty())
        return QByteArray(1, char(0xFF)) + QByteArray(1, char(0xFF)) + ende;
    if (n.ziffern.size() > kMaxZiffern)
        return std::nullopt;
    // Comparing with '0' and '9' also rejects digits of other scripts, for which the subtraction
    // below would not give 0 to 9.
    for (const QChar c : n.ziffern)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    QByteArray r;
    // At most 15 digits fit the low four bits, which keeps 0x10 free for the flag. A blocked "123"
    // becomes 13 12 3F FF.
    r.append(char(n.ziffern.size() | (n.gesperrt ? 0x10 : 0)));
    for (int i = 0; i < n.ziffern.size(); i += 2) {
        const int hoch = n.ziffern.at(i).unicode() - '0';
        const int tief = i + 1 < n.ziffern.size() ? n.ziffern.at(i + 1).unicode() - '0' : 0xF;
        r.append(char((hoch << 4) | tief));
    }
    return r + ende;
}

int regRateOption(int code) {
    for (int i = 0; i < kRegRates; ++i)
        if (kRegRate[i].code == code)
            return i;
    return -1;
}

QDateTime regZeit(int day, int month, int hour, int minute, int jahr) {
    // Starting from midnight and adding seconds lets hour 24 or minute -1 carry into the
    // neighbouring day.
    const QDateTime tag(vb::DateSerial(jahr, month, day), QTime(0, 0), Qt::UTC);
    return tag.addSecs(qint64(hour) * 3600 + qint64(minute) * 60);
}

QString regDatumText(const QDateTime &t) {
    return zweistellig(t.date().day()) + QLatin1Char('.') + zweistellig(t.date().month());
}

QString regZeitText(const QDateTime &t) {
    return zweistellig(t.time().hour()) + QLatin1Char(':') + zweistellig(t.time().minute());
}

int regLaengeMinuten(const QString &text) {
    const qint32 n = vb::CLng(vb::Val(text));
    // The product is formed in 64 bits and then bounded to 2^30 either way, so the cast to int
    // cannot overflow.
    const qint64 minuten = text.contains(QLatin1Char('h'), Qt::CaseInsensitive) ? qint64(n) * 60 : n;
    return static_cast<int>(qBound(qint64(-(1 << 30)), minuten, qint64(1 << 30)));
}

RegUmfang regUmfang(int minuten, int code, float bytesJeMessung) {
    RegUmfang u;
    // A code without a rate counts as 2 (one second), which also prevents a division by zero.
    if (code <= 0)
        code = 2;
    // nearbyint does the rounding, to even on halves in the default rounding mode; llround alone
    // would round halves away from zero and here only converts. The code is in half seconds, hence
    // the factor 2: 10 minutes at code 4 make 300 samples.
    u.samples = std::llround(std::nearbyint(double(minuten) * 60 / code * 2));
    const double bytes = double(bytesJeMessung) * double(u.samples);
    u.bytes = std::llround(std::nearbyint(bytes));
    u.kb = double(u.bytes) / 1024;
    u.kbyte = vb::Format(u.kb, QStringLiteral("0.0"));
    u.zuGross = u.kb > 93;
    // 350 mA while the data go out, 23 mA while the registration runs.
    const double m = std::nearbyint(double(minuten) * 23 / 60);
    u.mAh = std::llround(std::nearbyint(((double(u.bytes) / 450 + 120) / 60) * (350.0 / 60) + m));
    return u;
}

QByteArray regZeitBytes(const QDateTime &t) {
    QByteArray out;
    for (int v : {t.date().day(), t.date().month(), t.time().hour(), t.time().minute()})
        out.append(static_cast<char>(bcdEncode(v)));
    return out;
}

qint64 regMinuten(const QDateTime &start, const QDateTime &ende) {
    qint64 minuten = std::llabs(start.secsTo(ende)) / 60;
    // Both dates normally carry the same year, so 31.12 23:00 to 01.01 01:00 looks like 524280
    // minutes backwards; with the end a year later it is 120, and the smaller wins.
    if (ende < start)
        minuten = qMin(minuten, start.secsTo(ende.addYears(1)) / 60);
    return minuten;
}

}  // namespace sensorzeit

#include "servicetool/Registrierung.h"

#include <cmath>
#include <cstdlib>

#include "platform/Vb.h"
#include "servicetool/ParamZellen.h"

namespace param {

const RegRate kRegRate[kRegRates] = {{"0.5 s", 1},  {"  1 s", 2}, {"  2 s", 4},
                                     {"  5 s", 10}, {"10 s", 20}, {"30  s", 60}};

// The channel cell has "AC 1" on bit 0x02 and "DC 2" on 0x04.
const RegKanal kRegKanal[kRegKanaele] = {{"DC 1", 0x01, 2.0f},
                                         {"DC 2", 0x04, 2.0f},
                                         {"AC 1", 0x02, 2.0f},
                                         {"AC 2", 0x08, 2.0f},
                                         {"Mikro", 0x10, 3.3f}};

namespace {

// The leading number of a text to the nearest whole number (halves to even).
int ganzzahl(const QString &text) {
    return vb::CInt(vb::Val(text));
}

QString zweistellig(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

}  // namespace

QStringList regLaengen() {
    return {QStringLiteral("  5 min"), QStringLiteral("10 min"), QStringLiteral("15 min"),
            QStringLiteral("30 min "), QStringLiteral("  1 h"),  QStringLiteral("  2 h"),
            QStringLiteral("  3 h"),   QStringLiteral("  4 h"),  QStringLiteral("  5 h"),
            QStringLiteral("  6 h"),   QStringLiteral("12 h"),   QStringLiteral("24 h"),
            QStringLiteral("36 h"),    QStringLiteral("48 h")};
}

int regRateOption(int code) {
    for (int i = 0; i < kRegRates; ++i)
        if (kRegRate[i].code == code)
            return i;
    return -1;
}

QDateTime regZeit(int day, int month, int hour, int minute) {
    const QDateTime tag(vb::DateSerial(2000, month, day), QTime(0, 0), Qt::UTC);
    return tag.addSecs(qint64(hour) * 3600 + qint64(minute) * 60);
}

QDateTime regZeitAusText(const QString &datum, const QString &zeit) {
    return regZeit(ganzzahl(datum.left(2)), ganzzahl(datum.right(2)), ganzzahl(zeit.left(2)),
                   ganzzahl(zeit.right(2)));
}

QString regDatumText(const QDateTime &t) {
    return zweistellig(t.date().day()) + QLatin1Char('.') + zweistellig(t.date().month());
}

QString regZeitText(const QDateTime &t) {
    return zweistellig(t.time().hour()) + QLatin1Char(':') + zweistellig(t.time().minute());
}

int regLaengeMinuten(const QString &text) {
    const qint32 n = vb::CLng(vb::Val(text));
    const qint64 minuten = text.contains(QLatin1Char('h')) ? qint64(n) * 60 : n;
    return static_cast<int>(qBound(qint64(-(1 << 30)), minuten, qint64(1 << 30)));
}

RegUmfang regUmfang(int minuten, int code, float bytesJeMessung) {
    RegUmfang u;
    if (code <= 0)
        code = 2;
    u.samples = std::llround(std::nearbyint(double(minuten) * 60 / code * 2));
    const double bytes = double(bytesJeMessung) * double(u.samples);
    u.bytes = std::llround(std::nearbyint(bytes));
    const double kb = double(u.bytes) / 1024;
    u.kbyte = vb::Format(kb, QStringLiteral("0.0"));
    u.zuGross = kb > 93;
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

QDateTime regZeitAusBytes(quint8 day, quint8 month, quint8 hour, quint8 minute) {
    return regZeit(bcdDecode(day), bcdDecode(month), bcdDecode(hour), bcdDecode(minute));
}

QString regLaengeText(const QDateTime &start, const QDateTime &ende) {
    qint64 minuten = std::llabs(start.secsTo(ende)) / 60;
    if (ende < start)
        minuten = qMin(minuten, start.secsTo(ende.addYears(1)) / 60);
    if (minuten % 60 == 0)
        return QString::number(minuten / 60) + QStringLiteral(" h");
    return QString::number(minuten) + QStringLiteral(" min");
}

}  // namespace param

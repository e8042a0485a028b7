/*
 * Turns reset requests, a clock time and a typed serial number into data for the sensor, and turns
 * stored cells back into display text. Each reset returns EEPROM writes in list order, and the
 * clock commands come back as plain strings; sending either is left to the caller. Results depend
 * on the arguments alone, so the current date has to be passed in.
 */
#include "servicetool/Optionen.h"

#include <QRegularExpression>

#include "platform/Clock.h"
#include "platform/Vb.h"
#include "servicetool/VLAdr.h"

namespace optionen {

namespace {

QList<param::Zelle> nullen(std::initializer_list<int> adressen) {
    QList<param::Zelle> out;
    for (int a : adressen)
        out.append({false, a, 0});
    return out;
}

QString zweistellig(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

}  // namespace

QList<param::Zelle> fehlerReset() {
    QList<param::Zelle> out;
    for (int a : kFehlerZellen)
        out.append({false, a, 0});
    out.append({false, VLAdr::ErrCleared, 0});
    return out;
}

QList<param::Zelle> indexReset() {
    return nullen({VLAdr::MesswertIndex, VLAdr::MesswertIndex + 1, VLAdr::StatistikIndex,
                   VLAdr::RegIndex, VLAdr::RegIndex + 1});
}

QList<param::Zelle> verbrauchReset(const QDate &heute) {
    QList<param::Zelle> out = nullen({VLAdr::ConsumptionRadio, VLAdr::ConsumptionRadio + 1,
                                      VLAdr::ConsumptionBase, VLAdr::ConsumptionBase + 1,
                                      VLAdr::ConsumptionMeasure, VLAdr::ConsumptionMeasure + 1});
    out.append({false, VLAdr::BatteryDate, param::bcdEncode(heute.day())});
    // The date goes out as day, month, year, one BCD cell each: 15 March 2024 becomes 0x15, 0x03,
    // 0x24. batterieDatum takes the same three cells in the opposite order.
    out.append({false, VLAdr::BatteryDate + 1, param::bcdEncode(heute.month())});
    out.append({false, VLAdr::BatteryDate + 2, param::bcdEncode(heute.year() % 100)});
    out.append({false, VLAdr::BatteryMarker, 0});
    return out;
}

QStringList uhrBefehle(const QDateTime &t) {
    const QDate d = t.date();
    const QTime z = t.time();
    const int werte[7] = {d.dayOfWeek(), d.year() % 100, d.month(), d.day(),
                          z.hour(),      z.minute(),     z.second()};
    QStringList out;
    // Registers count down from 27 for the weekday to 21 for the second, with decimal values.
    // Friday 15.03.2024 14:05:09 gives MUW27:05, MUW26:24, MUW25:03, MUW24:15, MUW23:14, MUW22:05,
    // MUW21:09.
    for (int i = 0; i < 7; ++i)
        out << QStringLiteral("MUW%1:%2").arg(27 - i).arg(zweistellig(werte[i]));
    out << QStringLiteral("MUW20:80") << QStringLiteral("MUW10:DC") << QStringLiteral("MUW00:00")
        << QStringLiteral("MUWF1:00");
    return out;
}

std::optional<QByteArray> serialZellen(const QString &text) {
    static const QRegularExpression ziffern(QStringLiteral("^[0-9]{1,6}$"));
    if (!ziffern.match(text).hasMatch())
        return std::nullopt;
    const QString sechs = text.rightJustified(6, QLatin1Char('0'));
    QByteArray out;
    // Reading each pair of decimal digits as hexadecimal yields the BCD byte: "123456" becomes
    // 0x12, 0x34, 0x56. The pattern above admits digits only, so the conversion cannot fail.
    for (int k = 0; k < 3; ++k)
        out.append(char(sechs.mid(2 * k, 2).toInt(nullptr, 16)));
    return out;
}

QString serialText(quint8 a, quint8 b, quint8 c) {
    QString out;
    for (quint8 v : {a, b, c})
        out += (v < 10 ? QStringLiteral("0") : QString()) + QString::number(v, 16).toUpper();
    return out;
}

QString batterieDatum(quint8 jahr, quint8 monat, quint8 tag, const QDate &heute) {
    const QDate d = vb::DateSerial(platform::yearOfTwoDigits(param::bcdDecode(jahr), heute),
                                   param::bcdDecode(monat), param::bcdDecode(tag));
    // An invalid date is shown as empty text.
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yy")) : QString();
}

QString mAhText(qint32 mAh) {
    return QString::number(mAh) + QStringLiteral(" mAh");
}

}  // namespace optionen

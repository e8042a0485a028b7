/*
 * Converts times of day between typed text, minutes since midnight and stored byte pairs. Minutes
 * are the common form: encodeTimeList takes each entry through encodeTime and bcdEncode,
 * decodeTimeList comes back through decodeTime and bcdDecode. The minute subtracted on the way out
 * is added on the way in, so both must change together.
 */
#include "programming/records/Zeitkodierung.h"

#include <QRegularExpression>

namespace sensorzeit {

namespace {
constexpr int kDay = 24 * 60;
}

int bcdDecode(quint8 byte) {
    const int hi = byte >> 4;
    const int lo = byte & 0x0F;
    if (hi == 0)
        return lo <= 9 ? lo : 0;
    if (hi > 9)
        return 0;
    return lo <= 9 ? hi * 10 + lo : hi;
}

quint8 bcdEncode(int value) {
    value = qBound(0, value, 99);
    return static_cast<quint8>(((value / 10) << 4) | (value % 10));
}

std::optional<int> parseTime(const QString &text) {
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    if (h > 23 || min > 59)
        return std::nullopt;
    return h * 60 + min;
}

QString timeText(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QByteArray encodeTime(int minutes) {
    // A C++ remainder keeps its sign, so kDay is added: 0 gives -1, then 1439, stored as 23 59.
    const int early = ((minutes - 1) % kDay + kDay) % kDay;
    QByteArray out;
    out.append(static_cast<char>(bcdEncode(early / 60)));
    out.append(static_cast<char>(bcdEncode(early % 60)));
    return out;
}

int decodeTime(quint8 hour, quint8 minute) {
    return (bcdDecode(hour) * 60 + bcdDecode(minute) + 1) % kDay;
}

QByteArray encodeTimeList(const QList<int> &minutes) {
    QByteArray out;
    for (int m : minutes)
        out += encodeTime(m);
    // No entry can look like this marker: the hour byte from encodeTime is at most 0x23.
    out.append(2, char(0xFF));
    return out;
}

QList<int> decodeTimeList(const QByteArray &cells, int maxEntries) {
    QList<int> times;
    // A lone last byte makes no pair and is ignored.
    for (int i = 0; i + 1 < cells.size() && times.size() < maxEntries; i += 2) {
        const auto h = static_cast<quint8>(cells.at(i));
        const auto m = static_cast<quint8>(cells.at(i + 1));
        if (h == 0xFF && m == 0xFF)
            break;
        times.append(decodeTime(h, m));
    }
    return times;
}

}  // namespace sensorzeit

#include "platform/Vb.h"

#include <QByteArray>
#include <QLocale>
#include <QTime>

#include <charconv>
#include <cmath>
#include <limits>

namespace vb {

namespace {

bool isSkipped(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "&H..." / "&O..." after the "&": the leading run of digits of the base.
double radixNumber(const QByteArray &t, int i, int base) {
    quint64 v = 0;
    bool big = false;
    for (; i < t.size(); ++i) {
        const int d = hexDigit(t[i]);
        if (d < 0 || d >= base)
            break;
        if (v > (std::numeric_limits<quint64>::max() >> 4))
            big = true;
        else
            v = v * base + d;
    }
    if (big)
        return std::numeric_limits<double>::infinity();
    if (v <= 0xFFFFu)
        return static_cast<double>(static_cast<qint16>(static_cast<quint16>(v)));
    if (v <= 0xFFFFFFFFu)
        return static_cast<double>(static_cast<qint32>(static_cast<quint32>(v)));
    return static_cast<double>(v);
}

qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

}  // namespace

double Val(const QString &s) {
    // Drop the skipped characters first; they may stand anywhere, even
    // between the digits or inside "&H".
    QByteArray t;
    t.reserve(s.size());
    for (QChar c : s) {
        if (isSkipped(c))
            continue;
        // Anything outside ASCII ends the number anyway.
        t.append(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x7f');
    }

    int i = 0;
    if (i < t.size() && t[i] == '&') {
        if (i + 1 < t.size() && (t[i + 1] == 'H' || t[i + 1] == 'h'))
            return radixNumber(t, i + 2, 16);
        if (i + 1 < t.size() && (t[i + 1] == 'O' || t[i + 1] == 'o'))
            return radixNumber(t, i + 2, 8);
        return 0.0;
    }

    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    QByteArray num;
    int mantissaDigits = 0;
    while (i < t.size() && isDigit(t[i])) {
        num.append(t[i++]);
        ++mantissaDigits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (num.isEmpty())
            num.append('0');
        num.append('.');
        while (i < t.size() && isDigit(t[i])) {
            num.append(t[i++]);
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return 0.0;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        int j = i + 1;
        QByteArray exp("e");
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            exp.append(t[j++]);
        int expDigits = 0;
        while (j < t.size() && isDigit(t[j])) {
            exp.append(t[j++]);
            ++expDigits;
        }
        if (expDigits > 0)
            num.append(exp);
    }

    double v = 0.0;
    const char *first = num.constData();
    const char *last = first + num.size();
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double.
        const int e = num.indexOf('e');
        v = (e >= 0 && e + 1 < num.size() && num[e + 1] == '-')
                ? 0.0
                : std::numeric_limits<double>::infinity();
    } else if (res.ec != std::errc()) {
        v = 0.0;
    }
    return negative ? -v : v;
}

bool toCInt(double v, qint16 *out) {
    if (std::isnan(v))
        return false;
    const double r = std::nearbyint(v);
    if (r < -32768.0 || r > 32767.0)
        return false;
    if (out)
        *out = static_cast<qint16>(r);
    return true;
}

bool toCLng(double v, qint32 *out) {
    if (std::isnan(v))
        return false;
    const double r = std::nearbyint(v);
    if (r < -2147483648.0 || r > 2147483647.0)
        return false;
    if (out)
        *out = static_cast<qint32>(r);
    return true;
}

qint16 CInt(double v) {
    qint16 r = 0;
    if (toCInt(v, &r))
        return r;
    if (std::isnan(v))
        return 0;
    return v < 0 ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint16>::max();
}

qint32 CLng(double v) {
    qint32 r = 0;
    if (toCLng(v, &r))
        return r;
    if (std::isnan(v))
        return 0;
    return v < 0 ? std::numeric_limits<qint32>::min() : std::numeric_limits<qint32>::max();
}

double Int(double v) {
    return std::floor(v);
}
double Fix(double v) {
    return std::trunc(v);
}

QDate DateSerial(int year, int month, int day) {
    const qint64 m0 = static_cast<qint64>(month) - 1;
    const qint64 yearCarry = floorDiv(m0, 12);
    const int mon = static_cast<int>(m0 - yearCarry * 12) + 1;
    const QDate first(static_cast<int>(year + yearCarry), mon, 1);
    if (!first.isValid())
        return QDate();
    return first.addDays(static_cast<qint64>(day) - 1);
}

QDateTime DateTimeSerial(int year, int month, int day, int hour, int minute, int second) {
    const qint64 total =
        static_cast<qint64>(hour) * 3600 + static_cast<qint64>(minute) * 60 + second;
    const qint64 days = floorDiv(total, 86400);
    const qint64 rest = total - days * 86400;
    const QDate d = DateSerial(year, month, day);
    if (!d.isValid())
        return QDateTime();
    const QDate date = d.addDays(days);
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(rest));
    QDateTime local(date, time);
    if (!local.isValid() && date.isValid())
        return QDateTime(date, time, Qt::UTC);  // in the hour skipped by daylight saving time
    return local;
}

QString Format(double v, const QString &pattern) {
    if (!std::isfinite(v))
        return QString::number(v);

    // Split the pattern into literal prefix, placeholders and literal suffix.
    auto isPlaceholder = [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.');
    };
    int firstPh = -1, lastPh = -1;
    for (int i = 0; i < pattern.size(); ++i) {
        if (isPlaceholder(pattern[i])) {
            if (firstPh < 0)
                firstPh = i;
            lastPh = i;
        }
    }
    if (firstPh < 0)
        return pattern;
    const QString prefix = pattern.left(firstPh);
    const QString suffix = pattern.mid(lastPh + 1);
    const QString core = pattern.mid(firstPh, lastPh - firstPh + 1);
    const int dot = core.indexOf(QLatin1Char('.'));
    const QString intPat = dot < 0 ? core : core.left(dot);
    const QString fracPat = dot < 0 ? QString() : core.mid(dot + 1);
    const int minInt = intPat.count(QLatin1Char('0'));
    const int minFrac = fracPat.count(QLatin1Char('0'));
    const int maxFrac = fracPat.count(QLatin1Char('0')) + fracPat.count(QLatin1Char('#'));

    // The magnitude's 15 significant digits and the position of the point
    // (number of digits before it; may be negative or beyond the digits).
    QByteArray digits;
    int pointPos = 1;
    if (v != 0.0) {
        const QByteArray e = QByteArray::number(std::fabs(v), 'e', 14);  // d.ddddddddddddddde+XX
        const int ePos = e.indexOf('e');
        digits = e.left(ePos);
        digits.remove(1, 1);  // the '.'
        pointPos = e.mid(ePos + 1).toInt() + 1;
    } else {
        digits = "0";
    }

    // Round to maxFrac decimals, halves away from zero.
    const int keep = pointPos + maxFrac;
    if (keep < digits.size()) {
        const bool up = keep >= 0 && digits[keep] >= '5';
        if (keep <= 0) {
            // Nothing kept: zero, or a 1 in the last decimal place.
            digits = up ? QByteArray("1") : QByteArray("0");
            pointPos = up ? 1 - maxFrac : 1;
        } else {
            digits.truncate(keep);
            if (up) {
                int k = keep - 1;
                while (k >= 0 && digits[k] == '9')
                    digits[k--] = '0';
                if (k >= 0) {
                    digits[k] = static_cast<char>(digits[k] + 1);
                } else {
                    digits.prepend('1');
                    ++pointPos;
                }
            }
        }
    }

    auto digitAt = [&](int idx) -> char {
        return (idx >= 0 && idx < digits.size()) ? digits[idx] : '0';
    };
    QString intPart;
    for (int k = 0; k < pointPos; ++k)
        intPart.append(QLatin1Char(digitAt(k)));
    while (!intPart.isEmpty() && intPart[0] == QLatin1Char('0'))
        intPart.remove(0, 1);
    while (intPart.size() < minInt)
        intPart.prepend(QLatin1Char('0'));
    QString fracPart;
    for (int k = 0; k < maxFrac; ++k)
        fracPart.append(QLatin1Char(digitAt(pointPos + k)));
    while (fracPart.size() > minFrac && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);

    QString out;
    if (v < 0)
        out += QLatin1Char('-');
    out += prefix;
    out += intPart;
    if (dot >= 0) {
        out += QLocale().decimalPoint();
        out += fracPart;
    }
    out += suffix;
    return out;
}

QString FormatGeneral(double v) {
    if (v == 0.0)
        return QStringLiteral("0");
    if (!std::isfinite(v))
        return QString::number(v);
    QString s = QString::asprintf("%.15G", v);
    s.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return s;
}

}  // namespace vb

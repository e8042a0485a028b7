#include "platform/Vb.h"

#include <QByteArray>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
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

namespace {

// The first 15 significant digits of `v` > 0, the last one rounded half up
// as Qt's own conversion does, into `digits`; `*pointPos` gets the number of
// digits before the decimal point. Returns 15.
int fuenfzehnStellen(double v, char *digits, int *pointPos) {
    // 21 digits tell the 16th digit of the exact value apart from a rounding
    // of it, except when they read "…500000": an exact half, or nearly one,
    // is left to Qt's conversion.
    char e[48];
    const auto r = std::to_chars(e, e + sizeof e, v, std::chars_format::scientific, 20);
    *r.ptr = '\0';
    const char *ePos = std::strchr(e, 'e');
    char alle[21];
    int n = 0;
    for (const char *c = e; c < ePos && n < 21; ++c)
        if (*c != '.')
            alle[n++] = *c;
    int exponent = std::atoi(ePos + 1);
    if (std::memcmp(alle + 15, "500000", 6) == 0) {
        const QByteArray q = QByteArray::number(v, 'e', 14);  // d.dddde+XX
        const char *qe = std::strchr(q.constData(), 'e');
        int k = 0;
        for (const char *c = q.constData(); c < qe; ++c)
            if (*c != '.')
                digits[k++] = *c;
        *pointPos = std::atoi(qe + 1) + 1;
        return k;
    }
    std::memcpy(digits, alle, 15);
    if (alle[15] >= '5') {
        int k = 14;
        while (k >= 0 && digits[k] == '9')
            digits[k--] = '0';
        if (k >= 0) {
            ++digits[k];
        } else {
            digits[0] = '1';  // 999… became 1000…: the last digit falls away
            ++exponent;
        }
    }
    *pointPos = exponent + 1;
    return 15;
}

// The placeholders of a number pattern: where they stand, how many digits
// they ask for, and whether the integer digits are grouped.
struct Muster {
    int firstPh = -1;
    int lastPh = -1;
    int dot = -1;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
    bool group = false;
};

Muster leseMuster(const QString &pattern) {
    auto isPlaceholder = [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.');
    };
    Muster m;
    const int n = int(pattern.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        if (!isPlaceholder(c))
            continue;
        if (m.firstPh < 0)
            m.firstPh = i;
        m.lastPh = i;
        if (c == QLatin1Char('.')) {
            if (m.dot < 0)
                m.dot = i;
        } else if (m.dot < 0) {
            m.minInt += c == QLatin1Char('0');
        } else {
            m.minFrac += c == QLatin1Char('0');
            ++m.maxFrac;
        }
    }
    if (m.firstPh < 0)
        return m;
    // A "," between two digit placeholders of the integer part groups the
    // integer digits by thousands.
    auto isDigitPh = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); };
    for (int i = m.firstPh + 1; i < (m.dot < 0 ? m.lastPh : m.dot); ++i)
        m.group = m.group || (pattern[i] == QLatin1Char(',') && isDigitPh(pattern[i - 1]) &&
                              isDigitPh(pattern[i + 1]));
    return m;
}

}  // namespace

QString Format(double v, const QString &pattern) {
    if (!std::isfinite(v))
        return QString::number(v);

    const Muster m = leseMuster(pattern);
    if (m.firstPh < 0)
        return pattern;
    const int n = int(pattern.size());
    const int firstPh = m.firstPh, lastPh = m.lastPh, dot = m.dot;
    const int minInt = m.minInt, minFrac = m.minFrac, maxFrac = m.maxFrac;
    const bool group = m.group;
    // The magnitude's 15 significant digits and the position of the point
    // (number of digits before it; may be negative or beyond the digits).
    char digits[40];
    int len = 1;
    int pointPos = 1;
    if (v != 0.0) {
        len = fuenfzehnStellen(std::fabs(v), digits, &pointPos);
    } else {
        digits[0] = '0';
    }

    // Round to maxFrac decimals, halves away from zero.
    // One slot before the digits takes a carry out of the first digit.
    char buf[48];
    std::memcpy(buf + 1, digits, size_t(len));
    char *d = buf + 1;
    const int keep = pointPos + maxFrac;
    if (keep < len) {
        const bool up = keep >= 0 && d[keep] >= '5';
        if (keep <= 0) {
            // Nothing kept: zero, or a 1 in the last decimal place.
            d[0] = up ? '1' : '0';
            len = 1;
            pointPos = up ? 1 - maxFrac : 1;
        } else {
            len = keep;
            if (up) {
                int k = keep - 1;
                while (k >= 0 && d[k] == '9')
                    d[k--] = '0';
                if (k >= 0) {
                    d[k] = char(d[k] + 1);
                } else {
                    --d;
                    d[0] = '1';
                    ++len;
                    ++pointPos;
                }
            }
        }
    }
    auto digitAt = [&](int idx) -> char { return (idx >= 0 && idx < len) ? d[idx] : '0'; };

    QString out;
    out.reserve(n + std::max(pointPos, 0) + maxFrac + 2);
    if (v < 0)
        out += QLatin1Char('-');
    out += QStringView(pattern).left(firstPh);
    // The integer part without leading zeros, padded to minInt.
    const int intDigits = std::max(pointPos, 0);
    int k = 0;
    while (k < intDigits && digitAt(k) == '0')
        ++k;
    QString ganz;
    for (int pad = intDigits - k; pad < minInt; ++pad)
        ganz += QLatin1Char('0');
    for (; k < intDigits; ++k)
        ganz += QLatin1Char(digitAt(k));
    if (group) {
        const QString sep = QLocale().groupSeparator();
        for (int pos = int(ganz.size()) - 3; pos > 0; pos -= 3)
            ganz.insert(pos, sep);
    }
    out += ganz;
    if (dot >= 0) {
        int frac = maxFrac;
        while (frac > minFrac && digitAt(pointPos + frac - 1) == '0')
            --frac;
        out += QLocale().decimalPoint();
        for (int j = 0; j < frac; ++j)
            out += QLatin1Char(digitAt(pointPos + j));
    }
    out += QStringView(pattern).mid(lastPh + 1);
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

#include "exchange/Dezimalzahl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "exchange/Zeilen.h"

namespace exchange {

namespace {

// The digits of `z` followed by `nullen` zeros.
QByteArray mitNullen(const QByteArray &z, int nullen) {
    return z + QByteArray(nullen, '0');
}

// -1, 0 or 1 as the digit string `a` is below, equal to or above `b`, both
// of the same length.
int vergleiche(const QByteArray &a, const QByteArray &b) {
    const int c = std::memcmp(a.constData(), b.constData(), size_t(a.size()));
    return (c > 0) - (c < 0);
}

// The sum of two digit strings of the same length.
QByteArray summe(const QByteArray &a, const QByteArray &b) {
    QByteArray s(a.size() + 1, '0');
    int uebertrag = 0;
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        const int d = (a.at(i) - '0') + (b.at(i) - '0') + uebertrag;
        s[i + 1] = char('0' + d % 10);
        uebertrag = d / 10;
    }
    s[0] = char('0' + uebertrag);
    return s;
}

// `a` - `b` for digit strings of the same length with `a` not below `b`.
QByteArray differenz(const QByteArray &a, const QByteArray &b) {
    QByteArray s(a.size(), '0');
    int borg = 0;
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        int d = (a.at(i) - '0') - (b.at(i) - '0') - borg;
        borg = d < 0;
        if (borg)
            d += 10;
        s[i] = char('0' + d);
    }
    return s;
}

}  // namespace

std::optional<Dezimalzahl> Dezimalzahl::praefix(const QString &feld) {
    if (feld.isEmpty())
        return std::nullopt;
    Dezimalzahl z;
    qsizetype i = 0;
    const qsizetype n = feld.size();
    z.m_ziffern.reserve(n);
    while (i < n && feld.at(i) == QLatin1Char(' '))
        ++i;
    if (i < n && (feld.at(i) == QLatin1Char('-') || feld.at(i) == QLatin1Char('+')))
        z.m_negativ = feld.at(i++) == QLatin1Char('-');
    bool punkt = false;
    for (; i < n; ++i) {
        const QChar c = feld.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            z.m_ziffern.append(char(c.unicode()));
            if (punkt)
                --z.m_exponent;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !punkt) {
            punkt = true;
        } else {
            break;
        }
    }
    z.kuerzen();
    return z;
}

std::optional<Dezimalzahl> Dezimalzahl::aus(double wert) {
    if (!std::isfinite(wert))
        return std::nullopt;
    return praefix(Zahltext(wert, QLatin1Char('.')));
}

void Dezimalzahl::kuerzen() {
    qsizetype vorn = 0;
    while (vorn < m_ziffern.size() && m_ziffern.at(vorn) == '0')
        ++vorn;
    if (vorn > 0)
        m_ziffern.remove(0, vorn);
    qsizetype hinten = m_ziffern.size();
    while (hinten > 0 && m_ziffern.at(hinten - 1) == '0')
        --hinten;
    m_exponent += int(m_ziffern.size() - hinten);
    m_ziffern.truncate(hinten);
    if (m_ziffern.isEmpty()) {
        m_negativ = false;
        m_exponent = 0;
    }
}

Dezimalzahl Dezimalzahl::verschoben(int stellen) const {
    Dezimalzahl z = *this;
    if (!z.m_ziffern.isEmpty())
        z.m_exponent += stellen;
    return z;
}

Dezimalzahl Dezimalzahl::operator-() const {
    Dezimalzahl z = *this;
    z.m_negativ = !m_negativ && !m_ziffern.isEmpty();
    return z;
}

Dezimalzahl Dezimalzahl::operator-(const Dezimalzahl &b) const {
    return *this + -b;
}

Dezimalzahl Dezimalzahl::operator+(const Dezimalzahl &b) const {
    if (b.m_ziffern.isEmpty())
        return *this;
    if (m_ziffern.isEmpty())
        return b;
    // Both digit strings on the smaller exponent and to the same length.
    const int exponent = std::min(m_exponent, b.m_exponent);
    QByteArray x = mitNullen(m_ziffern, m_exponent - exponent);
    QByteArray y = mitNullen(b.m_ziffern, b.m_exponent - exponent);
    const qsizetype laenge = std::max(x.size(), y.size());
    x.prepend(QByteArray(laenge - x.size(), '0'));
    y.prepend(QByteArray(laenge - y.size(), '0'));
    Dezimalzahl z;
    z.m_exponent = exponent;
    if (m_negativ == b.m_negativ) {
        z.m_negativ = m_negativ;
        z.m_ziffern = summe(x, y);
    } else {
        const int c = vergleiche(x, y);
        z.m_negativ = c >= 0 ? m_negativ : b.m_negativ;
        z.m_ziffern = c >= 0 ? differenz(x, y) : differenz(y, x);
    }
    z.kuerzen();
    return z;
}

double Dezimalzahl::wert() const {
    if (m_ziffern.isEmpty())
        return 0.0;
    // One conversion of the whole decimal, "[-]digits e exponent": correctly
    // rounded, whatever the locale.
    char puffer[80];
    std::string gross;
    const size_t bedarf = size_t(m_ziffern.size()) + 16;
    char *anfang = puffer;
    if (bedarf > sizeof puffer) {
        gross.resize(bedarf);
        anfang = gross.data();
    }
    char *ende = anfang;
    if (m_negativ)
        *ende++ = '-';
    std::memcpy(ende, m_ziffern.constData(), size_t(m_ziffern.size()));
    ende += m_ziffern.size();
    *ende++ = 'e';
    ende = std::to_chars(ende, anfang + bedarf, m_exponent).ptr;
    double w = 0.0;
    const std::from_chars_result r = std::from_chars(anfang, ende, w);
    return r.ec == std::errc() && std::isfinite(w) ? w : 0.0;
}

QString Dezimalzahl::text(QChar trenner) const {
    if (m_ziffern.isEmpty())
        return QStringLiteral("0");
    const QLatin1StringView ziffern(m_ziffern);
    const qsizetype ganz = ziffern.size() + m_exponent;  // digits before the separator
    QString s;
    s.reserve(std::max(ganz, qsizetype(1)) + std::max(-qsizetype(m_exponent), qsizetype(0)) + 2);
    if (m_negativ)
        s.append(QLatin1Char('-'));
    if (m_exponent >= 0) {
        s.append(ziffern);
        s.resize(s.size() + m_exponent, QLatin1Char('0'));
    } else if (ganz > 0) {
        s.append(ziffern.left(ganz)).append(trenner).append(ziffern.mid(ganz));
    } else {
        s.append(QLatin1Char('0')).append(trenner);
        s.resize(s.size() - ganz, QLatin1Char('0'));
        s.append(ziffern);
    }
    return s;
}

std::optional<qint64> Ganz_verschoben(double wert, int stellen) {
    // The powers of ten a double holds exactly.
    static constexpr double kZehnhoch[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (stellen < 0 || stellen > 22)
        return std::nullopt;
    const double faktor = kZehnhoch[stellen];
    const double ganz = std::nearbyint(wert * faktor);
    // Both are exact, so the division rounds once: to the double nearest to
    // the decimal ganz x 10^-stellen, which has at most 15 digits and is
    // therefore what the value's text in 15 digits says.
    if (!(std::fabs(ganz) < 1e15) || ganz / faktor != wert)
        return std::nullopt;
    return qint64(ganz);
}

}  // namespace exchange

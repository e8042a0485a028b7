#include "exchange/Zeilen.h"

#include <QDateTime>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <cmath>

#include "exchange/Codepage.h"

namespace exchange {

namespace {

constexpr qint64 kBlock = 64 * 1024;

}  // namespace

int Ziffernwert(QStringView s, int pos, int n) {
    int r = 0;
    for (int i = pos; i < pos + n; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        r = r * 10 + (c - u'0');
    }
    return r;
}

bool Lies_Zeitstempel(QStringView s, QDate *datum, QTime *zeit) {
    if (s.size() != 10 && s.size() != 19)
        return false;
    if (s.at(4) != u'-' || s.at(7) != u'-')
        return false;
    const int jahr = Ziffernwert(s, 0, 4), monat = Ziffernwert(s, 5, 2), tag = Ziffernwert(s, 8, 2);
    if (jahr < 0 || monat < 0 || tag < 0)
        return false;
    *datum = QDate(jahr, monat, tag);
    *zeit = QTime(0, 0);
    if (s.size() == 19) {
        if (s.at(10) != u' ' || s.at(13) != u':' || s.at(16) != u':')
            return false;
        const int h = Ziffernwert(s, 11, 2), m = Ziffernwert(s, 14, 2), sek = Ziffernwert(s, 17, 2);
        if (h < 0 || m < 0 || sek < 0)
            return false;
        *zeit = QTime(h, m, sek);
    }
    return datum->isValid() && zeit->isValid();
}

Zeilenleser::Zeilenleser(QIODevice *geraet) : m_geraet(geraet) {}

bool Zeilenleser::fuellen() {
    if (m_ende)
        return false;
    const QByteArray neu = m_geraet->read(kBlock);
    if (neu.isEmpty()) {
        m_ende = true;
        if (!m_geraet->atEnd())
            m_fehler = m_geraet->errorString();
        return false;
    }
    // The unread rest moves to the front only when more has come.
    m_puffer.remove(0, m_pos);
    m_pos = 0;
    m_puffer.append(neu);
    return true;
}

bool Zeilenleser::naechste(QByteArray *zeile) {
    int suche = m_pos;
    for (;;) {
        const int cr = m_puffer.indexOf('\r', suche);
        if (cr >= 0) {
            // A CR at the end of the buffer may be the first half of CR LF.
            if (cr + 1 >= m_puffer.size()) {
                const int relativ = cr - m_pos;
                if (fuellen()) {  // moves the unread rest to the front
                    suche = relativ;
                    continue;
                }
            }
            *zeile = m_puffer.mid(m_pos, cr - m_pos);
            int weiter = cr + 1;
            if (weiter < m_puffer.size() && m_puffer.at(weiter) == '\n')
                ++weiter;
            m_gelesen += weiter - m_pos;
            m_pos = weiter;
            return true;
        }
        const int bisher = m_puffer.size() - m_pos;
        if (!fuellen()) {
            if (bisher == 0 || !m_fehler.isEmpty())
                return false;
            *zeile = m_puffer.mid(m_pos);
            m_gelesen += bisher;
            m_pos = m_puffer.size();
            return true;
        }
        suche = bisher;  // the unread rest now starts the buffer
    }
}

bool Zeilenleser::naechste(QString *zeile) {
    QByteArray bytes;
    if (!naechste(&bytes))
        return false;
    *zeile = fromCp1252(bytes);
    return true;
}

Zeilenschreiber::Zeilenschreiber(const QString &pfad) : m_datei(pfad) {}

bool Zeilenschreiber::oeffnen() {
    return m_datei.oeffnen();
}

// The writer keeps the first failure; later writes and abschliessen() fail
// with it.
void Zeilenschreiber::zeile(const QString &text) {
    bool verlust = false;
    m_puffer.append(toCp1252(text, &verlust));
    if (verlust)
        m_verluste.pruefe(text);
    m_puffer.append("\r\n", 2);
    if (m_puffer.size() >= kBlock) {
        m_datei.write(m_puffer);
        m_puffer.clear();
    }
}

bool Zeilenschreiber::abschliessen() {
    if (!m_puffer.isEmpty())
        m_datei.write(m_puffer);
    m_puffer.clear();
    return m_datei.abschliessen();
}

QString Zeitstempeltext(const QDate &datum, const QTime &zeit) {
    if (datum.year() < 1 || datum.year() > 9999)
        return QDateTime(datum, zeit).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString s(19, Qt::Uninitialized);
    QChar *c = s.data();
    const auto zwei = [&c](int n, char16_t danach) {
        *c++ = QChar(u'0' + n / 10);
        *c++ = QChar(u'0' + n % 10);
        if (danach)
            *c++ = QChar(danach);
    };
    zwei(datum.year() / 100, 0);
    zwei(datum.year() % 100, u'-');
    zwei(datum.month(), u'-');
    zwei(datum.day(), u' ');
    zwei(zeit.hour(), u':');
    zwei(zeit.minute(), u':');
    zwei(zeit.second(), 0);
    return s;
}

std::optional<double> Zahlpraefix(const QString &feld) {
    if (feld.isEmpty())
        return std::nullopt;
    int i = 0;
    const int n = int(feld.size());
    while (i < n && feld.at(i) == QLatin1Char(' '))
        ++i;
    QByteArray zahl;
    if (i < n && (feld.at(i) == QLatin1Char('-') || feld.at(i) == QLatin1Char('+')))
        zahl.append(char(feld.at(i++).unicode()));
    bool punkt = false;
    bool ziffern = false;
    for (; i < n; ++i) {
        const QChar c = feld.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            zahl.append(char(c.unicode()));
            ziffern = true;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !punkt) {
            zahl.append('.');
            punkt = true;
        } else {
            break;
        }
    }
    if (!ziffern)
        return 0.0;
    bool ok = false;
    const double wert = zahl.toDouble(&ok);
    return ok && std::isfinite(wert) ? wert : 0.0;
}

QString Zahltext(double wert, QChar trenner) {
    if (!std::isfinite(wert))
        return QString();
    if (wert == 0.0)
        return QStringLiteral("0");
    // A whole number has no decimals to cut and no separator to set.
    if (std::fabs(wert) < 1e15 && std::trunc(wert) == wert)
        return QString::number(qint64(wert));
    // 15 significant digits, as the value's general form has them.
    const int exponent = int(std::floor(std::log10(std::fabs(wert))));
    const int stellen = std::clamp(14 - exponent, 0, 340);
    QString s = QString::number(wert, 'f', stellen);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        return QStringLiteral("0");
    const QChar t = trenner.isNull() ? QLocale().decimalPoint().at(0) : trenner;
    s.replace(QLatin1Char('.'), t);
    return s;
}

QString Zahlfeld(const std::optional<double> &wert, double mal) {
    return wert ? Zahltext(*wert * mal) : QString();
}

QString Feldtext(const QStringList &felder, int n) {
    return n <= felder.size() ? felder.at(n - 1) : QString();
}

QString Lesefehler(const QString &pfad, const QString &grund) {
    return QStringLiteral("Die Datei\r\n%1\r\nkann nicht gelesen werden:\r\n%2").arg(pfad, grund);
}

QString Schreibfehler(const QString &pfad, const QString &grund) {
    return QStringLiteral("Die Datei\r\n%1\r\nkann nicht geschrieben werden:\r\n%2").arg(pfad, grund);
}

}  // namespace exchange

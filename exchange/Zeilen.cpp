/*
 * Splits a device's bytes into lines, gathers written lines into blocks, and converts numbers to
 * and from the files' text forms. The reader holds its bytes in m_puffer with m_pos at the first
 * unread one; naechste looks for a CR there and calls fuellen when the buffer runs out. The writer
 * collects encoded lines in a buffer of its own and needs oeffnen before the first line and
 * abschliessen after the last. Where a decimal point has to move, the number functions use
 * Dezimalzahl.
 */
#include "exchange/Zeilen.h"

#include <QDateTime>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <cmath>

#include "exchange/Codepage.h"
#include "exchange/Dezimalzahl.h"

namespace exchange {

namespace {

constexpr qint64 kBlock = 64 * 1024;

}  // namespace

QChar trennzeichen() {
    // QLocale() is the default locale at the time of the call, so a changed default takes effect
    // at once.
    return QLocale().decimalPoint().at(0);
}

Zeilenleser::Zeilenleser(QIODevice *geraet) : m_geraet(geraet) {}

bool Zeilenleser::fuellen() {
    if (m_ende)
        return false;
    const QByteArray neu = m_geraet->read(kBlock);
    if (neu.isEmpty()) {
        m_ende = true;
        // An empty read means either the end or a failure; only a device that is not at its end
        // yields an error text.
        if (!m_geraet->atEnd())
            m_fehler = m_geraet->errorString();
        return false;
    }
    // The unread rest moves to the front only when more has come.
    m_puffer.remove(0, m_pos);
    // Any index into the buffer taken before this call is stale now; naechste therefore keeps its
    // offsets relative to m_pos.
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
                // With m_pos at 100 and the CR at 149, the CR sits at 49 after the refill. The
                // search resumes on that same CR, now with its following byte known. If nothing
                // more comes, the indexes still hold and the CR alone ends the line.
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
            // The ending counts too: "ab" with CR LF adds 4.
            m_gelesen += weiter - m_pos;
            m_pos = weiter;
            return true;
        }
        const int bisher = m_puffer.size() - m_pos;
        if (!fuellen()) {
            // After a read error the rest is withheld, since it may be only part of a line.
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
    // Checked after a whole line was added, so a block can be longer than kBlock but ends with a
    // complete line.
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

std::optional<double> Zahlpraefix(const QString &feld, int stellen) {
    const std::optional<Dezimalzahl> z = Dezimalzahl::praefix(feld);
    if (!z)
        return std::nullopt;
    return z->verschoben(-stellen).wert();
}

QString Zahltext(double wert, QChar trenner) {
    if (!std::isfinite(wert))
        return QString();
    // Catches -0.0 as well, which compares equal to 0.0, so no sign is written.
    if (wert == 0.0)
        return QStringLiteral("0");
    // A whole number has no decimals to cut and no separator to set.
    if (std::fabs(wert) < 1e15 && std::trunc(wert) == wert)
        return QString::number(qint64(wert));
    // 15 significant digits, as the value's general form has them.
    const int exponent = int(std::floor(std::log10(std::fabs(wert))));
    // For 1250.5 the exponent is 3, which gives 11 decimals and, once the zeros are cut, "1250.5".
    // For 0.0012 it is -3, which gives 17 decimals. Very large values would need a negative count
    // and get 0.
    const int stellen = std::clamp(14 - exponent, 0, 340);
    QString s = QString::number(wert, 'f', stellen);
    // Without a point the trailing zeros belong to the whole number and must stay.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        return QStringLiteral("0");
    s.replace(QLatin1Char('.'), trenner.isNull() ? trennzeichen() : trenner);
    return s;
}

QString Zahlfeld(const std::optional<double> &wert, int stellen) {
    if (!wert)
        return QString();
    if (stellen == 0)
        return Zahltext(*wert);
    // An integer result needs no separator; otherwise the point moves within the decimal digits,
    // which avoids the rounding of a multiplication.
    if (const std::optional<qint64> ganz = Ganz_verschoben(*wert, stellen))
        return QString::number(*ganz);
    const std::optional<Dezimalzahl> z = Dezimalzahl::aus(*wert);
    return z ? z->verschoben(stellen).text(trennzeichen()) : QString();
}

std::optional<QString> Rechtsbuendig(double wert, int breite) {
    const QString text = Zahltext(wert);
    // 12.5 in 6 characters gets two blanks in front, in 3 characters it gives nothing. A value
    // that is not finite has an empty text and becomes blanks only.
    if (text.size() > breite)
        return std::nullopt;
    return QString(breite - text.size(), QLatin1Char(' ')) + text;
}

QString Feldtext(const QStringList &felder, int n) {
    // `n` has to be at least 1; only the upper end is checked.
    return n <= felder.size() ? felder.at(n - 1) : QString();
}

QString Lesefehler(const QString &pfad, const QString &grund) {
    return QStringLiteral("Die Datei\r\n%1\r\nkann nicht gelesen werden:\r\n%2").arg(pfad, grund);
}

QString Schreibfehler(const QString &pfad, const QString &grund) {
    return QStringLiteral("Die Datei\r\n%1\r\nkann nicht geschrieben werden:\r\n%2").arg(pfad, grund);
}

}  // namespace exchange

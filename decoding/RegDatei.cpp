/*
 * Turns the text of a recording into lines, numbers and block headers. ZeilenLeser pulls the file
 * in chunks and cuts it at carriage returns, keeping its place between calls. The header reader
 * takes fixed columns out of one string, checks them through small hex and decimal helpers and
 * builds its two times with wandzeit. Bad input comes back as false, an empty optional or an
 * invalid time.
 */
#include "decoding/RegDatei.h"

#include "platform/Clock.h"

namespace reglog {

// Text after the last carriage return still counts as a line; a file that ends with one yields no
// extra empty line.
bool ZeilenLeser::lies(QString *zeile) {
    for (;;) {
        const int cr = m_puffer.indexOf('\r', m_pos);
        if (cr >= 0) {
            *zeile = QString::fromLatin1(m_puffer.constData() + m_pos, cr - m_pos);
            m_pos = cr + 1;
            m_lfUeberspringen = true;
            ueberspringeLf();
            return true;
        }
        if (m_ende) {
            if (m_pos >= m_puffer.size())
                return false;
            *zeile = QString::fromLatin1(m_puffer.constData() + m_pos, m_puffer.size() - m_pos);
            m_pos = m_puffer.size();
            return true;
        }
        nachladen();
    }
}

// Cuts off what has been handed out but keeps an unfinished line, so a line may span chunks. An
// empty read, at the end or on an error, ends the loading.
void ZeilenLeser::nachladen() {
    m_puffer.remove(0, m_pos);
    m_pos = 0;
    const QByteArray neu = m_datei.read(64 * 1024);
    if (neu.isEmpty())
        m_ende = true;
    m_puffer.append(neu);
    // When a CR was the last byte of the chunk before, the skip is still pending and its LF now
    // stands first in the buffer.
    ueberspringeLf();
}

void ZeilenLeser::ueberspringeLf() {
    if (!m_lfUeberspringen || m_pos >= m_puffer.size())
        return;
    if (m_puffer.at(m_pos) == '\n')
        ++m_pos;
    m_lfUeberspringen = false;
}

namespace {

bool istHex(const QString &s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

// A header field of exactly `laenge` hex digits.
bool hexFeld(const QString &s, int laenge, qint64 *wert) {
    if (s.size() != laenge || !istHex(s))
        return false;
    *wert = s.toLongLong(nullptr, 16);
    return true;
}

// Two decimal digits.
bool zweiZiffern(const QString &s, int *wert) {
    const auto ziffer = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; };
    if (s.size() != 2 || !ziffer(s.at(0)) || !ziffer(s.at(1)))
        return false;
    *wert = (s.at(0).unicode() - '0') * 10 + (s.at(1).unicode() - '0');
    return true;
}

}  // namespace

bool hexZahl(const QString &s, qint64 *wert) {
    const QString t = s.trimmed();
    // Eight digits reach at most FFFFFFFF, which the 64-bit result holds.
    if (t.size() > 8 || !istHex(t))
        return false;
    *wert = t.toLongLong(nullptr, 16);
    return true;
}

QDateTime wandzeit(int jahr, int monat, int tag, int stunde, int minute, int sekunde) {
    const QDate d(jahr, monat, tag);
    const QTime t(stunde, minute, sekunde);
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t, Qt::UTC);
}

std::optional<BlockKopf> liesKopf(const QString &kopf, const QDate &heute) {
    BlockKopf k;
    // mid() past the end returns a shorter string, so a truncated header fails the length check.
    if (!hexFeld(kopf.mid(0, 4), 4, &k.naechste))
        return std::nullopt;
    int tag = 0, monat = 0, jahr = 0, stunde = 0, minute = 0, sekunde = 0;
    if (!zweiZiffern(kopf.mid(14, 2), &tag) || !zweiZiffern(kopf.mid(16, 2), &monat) ||
        !zweiZiffern(kopf.mid(18, 2), &jahr) || !zweiZiffern(kopf.mid(20, 2), &stunde) ||
        !zweiZiffern(kopf.mid(22, 2), &minute) || !zweiZiffern(kopf.mid(24, 2), &sekunde))
        return std::nullopt;
    jahr = platform::yearOfTwoDigits(jahr, heute);
    k.probenZeit = wandzeit(jahr, monat, tag, stunde, minute, sekunde);
    if (!k.probenZeit.isValid())
        return std::nullopt;
    // Seconds are dropped before the minute is added, and the date rolls over with it: 31 December
    // 23:59:30 gives 1 January 00:00.
    k.dateiZeit = wandzeit(jahr, monat, tag, stunde, minute, 0).addSecs(60);

    qint64 flags = 0, bereich = 0, intervall = 0;
    if (!hexFeld(kopf.mid(26, 2), 2, &flags) || !hexFeld(kopf.mid(28, 2), 2, &bereich) ||
        !hexFeld(kopf.mid(30, 2), 2, &intervall))
        return std::nullopt;
    if ((flags & kFlagMikro) && !hexFeld(kopf.mid(32, 6), 6, &k.mikroNull))
        return std::nullopt;
    k.flags = static_cast<int>(flags);
    k.bereich = static_cast<int>(bereich);
    k.intervall = static_cast<int>(intervall);
    return k;
}

}  // namespace reglog

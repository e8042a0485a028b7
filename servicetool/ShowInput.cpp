/*
 * Turns received bytes into monitor text and reads the sensor's replies out of that text. Each
 * group passes through feed(), which appends it, advances the identification chain from the "Z"
 * echo over MS, MP and MV to MUS, then runs the active decoders and any pending EEPROM read.
 * Replies are searched in the accumulated text, so one split over several groups is found once its
 * rest arrives. beginRead() must come before a read can be decoded.
 */
#include "servicetool/ShowInput.h"

#include "platform/Clock.h"
#include "platform/Vb.h"

namespace {

bool isHex(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

}  // namespace

// The match must start within the last n + 1 characters, or anywhere in a shorter text: with 100
// characters and n = 20 the search starts at 79. Returns an index into the whole monitor, or -1.
int ShowInput::findInLast(const QString &needle, int n) const {
    const int len = m_monitor.size();
    const int from = len > n ? len - n - 1 : 0;
    return m_monitor.indexOf(needle, from);
}

// Takes day, month and year from positions 0, 3 and 6, skipping the separators: "24.03.05" gives
// day 24, month 3, year 5, and `today` helps choose the century.
QDate ShowInput::programDate(const QString &ramVersion, const QDate &today) {
    const int day = static_cast<int>(vb::Val(ramVersion.mid(0, 2)));
    const int month = static_cast<int>(vb::Val(ramVersion.mid(3, 2)));
    const int year = static_cast<int>(vb::Val(ramVersion.mid(6, 2)));
    return vb::DateSerial(platform::yearOfTwoDigits(year, today), month, day);
}

int ShowInput::feed(const QByteArray &group) {
    int changes = 0;
    // Byte 0 is line noise: it is left out, the rest of the group counts.
    QString text;
    text.reserve(group.size() + 8);
    for (const char ch : group) {
        if (ch == '\0')
            continue;
        const QChar c = QChar::fromLatin1(ch);
        // Line ends are rebuilt from CR alone, so CR and CR LF both end up as one CR LF.
        if (c == QLatin1Char('\n'))
            continue;
        text.append(c);
        if (c == QLatin1Char('\r'))
            text.append(QLatin1Char('\n'));
        if (m_state.bIsWaitEcho && c == QLatin1Char('Z')) {
            m_state.bIsWaitEcho = false;
            m_state.bSendMS = true;
            m_state.bWaitMS = true;
            changes |= EchoSeen;
        }
    }

    // Trimming happens before the append; m_dropped counts what went, so stream positions stay
    // valid.
    if (m_monitor.size() >= MonitorLimit) {
        const int cut = m_monitor.size() - MonitorKeep;
        m_monitor.remove(0, cut);
        m_dropped += cut;
        ++m_rebuilds;
    }
    m_monitor.append(text);
    const int L = m_monitor.size();

    if (m_state.bIsCommandMode && findInLast(QStringLiteral("PWR Off"), 20) >= 0) {
        m_state.resetStatus();
        changes |= PowerOff;
    }
    // Each step arms the next one's wait flag, so a single group can complete several steps.
    if (m_state.bWaitMS) {
        const int p = findInLast(QStringLiteral("MS"), 50);
        // All six characters after "MS" must be there: at p = 10 the text needs 18.
        if (p >= 0 && p < L - 7) {
            m_state.sSerial = m_monitor.mid(p + 2, 6);
            m_state.bWaitMS = m_state.bSendMS = false;
            m_state.bWaitMP = m_state.bSendMP = true;
            changes |= SerialFound;
        }
    }
    if (m_state.bWaitMP) {
        const int p = findInLast(QStringLiteral("MP"), 50);
        // Waits for two characters beyond the eight of the version.
        if (p >= 0 && p < L - 11) {
            m_state.sCpuVersion = m_monitor.mid(p + 2, 8);
            m_state.bWaitMP = m_state.bSendMP = false;
            m_state.bWaitMV = m_state.bSendMV = true;
            changes |= CpuFound;
        }
    }
    if (m_state.bWaitMV) {
        const int p = findInLast(QStringLiteral("MV"), 50);
        if (p >= 0 && p < L - 11) {
            m_state.sRamVersion = m_monitor.mid(p + 2, 8);
            m_state.dProgrammDatum = programDate(m_state.sRamVersion, platform::today());
            m_state.bWaitMV = m_state.bSendMV = false;
            m_state.bWaitMUS = m_state.bSendMUS = true;
            m_state.bIsCommandMode = true;
            changes |= RamFound;
        }
    }
    if (m_state.bWaitMUS) {
        const int p = findInLast(QStringLiteral("MUS"), 50);
        if (p >= 0 && p < L - 24) {
            const QString t = m_monitor.mid(p + 3, 20);
            m_state.bWaitMUS = m_state.bSendMUS = false;
            m_clock =
                QStringLiteral("Vantrel Datum\r") + t.left(8) + QLatin1Char(' ') + t.mid(12, 5);
            m_state.bIsCommandMode = true;
            changes |= ClockFound;
        }
    }

    for (const Decoder &d : m_decoders) {
        if (d.active && d.active() && d.decode)
            d.decode(*this);
    }
    if (m_state.bIsEpromRead) {
        decodeRead();
        if (!m_state.bIsEpromRead)
            changes |= ReadAnswered;
    }
    return changes;
}

void ShowInput::beginRead(const QString &addressHex) {
    m_readAddress = addressHex;
    m_readFrom = endPosition();
    m_readValue.reset();
    m_state.bIsEpromRead = true;
}

void ShowInput::cancelRead() {
    m_state.bIsEpromRead = false;
}

void ShowInput::decodeRead() {
    const QString needle = QStringLiteral("ER") + m_readAddress + QLatin1Char(':');
    // Stream position to index: 1500 with 1000 dropped gives 500; a start already trimmed away
    // becomes 0.
    const qint64 from = qMax<qint64>(0, m_readFrom - m_dropped);
    const int L = m_monitor.size();
    int p = m_monitor.indexOf(needle, static_cast<int>(qMin<qint64>(from, L)));
    while (p >= 0) {
        const int digits = p + needle.size();
        // Two hex digits and at least one character after them.
        if (digits + 2 >= L)
            return;
        const QChar hi = m_monitor.at(digits);
        const QChar lo = m_monitor.at(digits + 1);
        if (isHex(hi) && isHex(lo)) {
            m_readValue = static_cast<quint8>(QString(hi).append(lo).toUInt(nullptr, 16));
            m_state.bIsEpromRead = false;
            return;
        }
        p = m_monitor.indexOf(needle, p + 1);
    }
}

void ShowInput::clearMonitor() {
    m_dropped += m_monitor.size();
    m_monitor.clear();
    ++m_rebuilds;
}

void ShowInput::setMonitor(const QString &text) {
    clearMonitor();
    m_monitor = text;
}

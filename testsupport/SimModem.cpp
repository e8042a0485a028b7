/*
 * Plays the modem end of a serial line as a small state machine that moves only inside service().
 * Bytes read from the peer gather in m_in, are cut into requests at their end characters, and go
 * to handleLine() or, after a "> " prompt, to handlePdu(). Answers and injected results share one
 * queue, m_out, which flushOut() empties once per service(), so they leave in the order they were
 * queued. m_inPdu and m_online decide how the same incoming bytes are read.
 */
#include "testsupport/SimModem.h"

#include <QDeadlineTimer>

namespace testsupport {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr char kEsc = 0x1B;

QString hex2(int v) {
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// Semi-octets: digits padded with "F" to an even count, each pair swapped.
QString semiOctets(const QString &digits) {
    QString s = digits;
    if (s.size() % 2)
        s += QLatin1Char('F');
    // "491710760000" becomes "947101670000"; the odd "12345" is padded to "12345F" and becomes
    // "2143F5".
    for (int i = 0; i + 1 < s.size(); i += 2) {
        const QChar c = s.at(i);
        s[i] = s.at(i + 1);
        s[i + 1] = c;
    }
    return s;
}

bool isHex(const QByteArray &s) {
    // An empty string counts as not hex, so an empty PDU is refused like a malformed one.
    if (s.isEmpty() || s.size() % 2)
        return false;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The number after `prefix` in `cmd` ("AT+CMGR=12" -> 12); -1 when none.
int numberAfter(const QByteArray &cmd, int prefixLength) {
    bool ok = false;
    // The whole rest must be a number: "AT+CMGD=1,4" gives -1, not 1.
    const int n = cmd.mid(prefixLength).trimmed().toInt(&ok);
    return ok ? n : -1;
}

}  // namespace

SimModem::SimModem() = default;
SimModem::~SimModem() = default;

void SimModem::setModemType(int type) {
    m_type = type;
    // This overwrites an earlier setRejectReadList(), so a test that wants its own setting must
    // make it after choosing the type.
    m_rejectReadList = type == 4 || type == 5;
}

void SimModem::setSilent(bool on) {
    m_silent = on;
    // Falling silent also drops answers not yet written and closes an open "> " prompt. Switching
    // silence off does not bring them back.
    if (on) {
        m_out.clear();
        m_inPdu = false;
    }
}

void SimModem::setReply(const QByteArray &prefix, const QByteArray &reply) {
    m_scripts.append({prefix, reply, -1});
}

void SimModem::failNext(const QByteArray &prefix, int times, const QByteArray &reply) {
    // A count of zero or less adds nothing; stored as it is, -1 would mean a permanent script.
    if (times > 0)
        m_scripts.append({prefix, reply, times});
}

void SimModem::clearReplies() {
    m_scripts.clear();
}

void SimModem::interleaveNextListing(int afterEntries, const QByteArray &text) {
    // Stays armed across listings that have too few entries, until one reaches this count.
    m_interleaveAfter = afterEntries;
    m_interleaveText = text;
}

void SimModem::storeSms(int index, const QString &pduHex, bool read) {
    // Replaces a message already in this slot. Upper case keeps later listings uniform whatever
    // the test passed in.
    m_store.insert(index, Stored{pduHex.toUpper(), read});
}

int SimModem::receiveSms(const QString &pduHex) {
    const int slot = firstFreeSlot();
    storeSms(slot, pduHex);
    // Only queued here; the program sees it after a later service(). A silent modem stores the
    // message but drops the announcement.
    injectCmti(slot);
    return slot;
}

int SimModem::firstFreeSlot() const {
    // With slots 1, 2 and 4 taken, the next message goes to 3.
    int slot = m_type == 5 ? 0 : 1;
    while (m_store.contains(slot))
        ++slot;
    return slot;
}

void SimModem::injectCmti(int index) {
    out("\r\n+CMTI: \"SM\"," + QByteArray::number(index) + "\r\n");
}

void SimModem::injectCmt(const QString &pduHex) {
    out("\r\n+CMT: ," + QByteArray::number(tpduLength(pduHex)) + "\r\n" + pduHex.toLatin1() +
        "\r\n");
}

void SimModem::sendRaw(const QByteArray &bytes) {
    out(bytes);
}

void SimModem::ring(const QString &number, bool clip) {
    out("\r\nRING\r\n");
    if (clip)
        out("\r\n+CLIP: \"" + number.toLatin1() + "\"," + (number.isEmpty() ? "128" : "145") +
            "\r\n");
}

void SimModem::connectCall(const QByteArray &result) {
    out("\r\n" + result + "\r\n");
    // Input changes meaning at once, although the result is still queued: bytes left in m_in from
    // an incomplete command also go to the caller at the next service().
    m_online = true;
}

void SimModem::hangUp(const QByteArray &result) {
    out("\r\n" + result + "\r\n");
    // Whatever the program writes before it has read the result is already parsed as commands.
    m_online = false;
}

QByteArray SimModem::takeOnlineData() {
    QByteArray taken;
    // The swap empties m_onlineIn, so each byte is handed out once; m_onlineLog keeps its own
    // copy.
    taken.swap(m_onlineIn);
    return taken;
}

void SimModem::clearLog() {
    m_onlineLog.clear();
    m_commands.clear();
    m_submitted.clear();
    m_sent.clear();
    m_deleted.clear();
}

int SimModem::service(int waitMs) {
    int taken = 0;
    // Qt takes a negative time as "never expires", so it is turned into zero to keep service()
    // from hanging.
    QDeadlineTimer deadline(waitMs < 0 ? 0 : waitMs);
    for (;;) {
        m_in += m_peer.readAvailable(0);
        // Emptying m_in leaves the parser below nothing to do, so `taken` stays 0 and the call
        // lasts for the whole of waitMs.
        if (m_online) {
            // Connected: everything goes to the caller.
            m_onlineIn += m_in;
            m_onlineLog += m_in;
            m_in.clear();
        }
        for (;;) {
            int end = -1;
            // Finds the first end character. Ctrl-Z ends a request in either mode, but Esc does so
            // only after a prompt; elsewhere it is ordinary text.
            for (int i = 0; i < m_in.size(); ++i) {
                const char c = m_in.at(i);
                if (c == '\r' || c == kCtrlZ || (m_inPdu && c == kEsc)) {
                    end = i;
                    break;
                }
            }
            if (end < 0)
                break;
            const char endChar = m_in.at(end);
            QByteArray request = m_in.left(end);
            m_in.remove(0, end + 1);
            // Drops the line feed left by a CR LF pair: "AT\r\nAT+CSQ\r" splits into "AT" and
            // "\nAT+CSQ".
            while (request.startsWith('\n'))
                request.remove(0, 1);
            if (m_inPdu) {
                // A bare carriage return keeps the prompt open. After some text, a carriage return
                // ends the PDU just as Ctrl-Z does.
                if (endChar == '\r' && request.isEmpty())
                    continue;
                m_inPdu = false;
                if (endChar == kEsc) {
                    // Sending cancelled.
                    out("\r\nOK\r\n");
                    ++taken;
                    continue;
                }
                handlePdu(request);
                ++taken;
                continue;
            }
            if (request.isEmpty())
                continue;  // the carriage return after a Ctrl-Z, or a stray one
            if (endChar == kCtrlZ) {
                // A PDU without a prompt is no command.
                m_commands.append(request);
                if (m_echo)
                    out(request);
                out("\r\nERROR\r\n");
                ++taken;
                continue;
            }
            handleLine(request);
            ++taken;
        }
        // Ends early only when something was taken and no partial request is left over. A partial
        // request still there at the deadline stays in m_in for the next service().
        if ((taken > 0 && m_in.isEmpty()) || deadline.hasExpired())
            break;
        const qint64 left = deadline.remainingTime();
        // Passes on at most 20 ms at a time, then the loop parses what came and tests the deadline
        // again.
        QByteArray more = m_peer.readAvailable(static_cast<int>(qMin<qint64>(left, 20)));
        if (more.isEmpty() && deadline.hasExpired())
            break;
        m_in += more;
    }
    flushOut();
    return taken;
}

void SimModem::handleLine(const QByteArray &line) {
    // Logged before the silence test, so silent modems still record. Since answer() is then not
    // reached, a silent modem also opens no prompt, keeps its echo setting and uses up no script.
    m_commands.append(line);
    if (m_silent)
        return;
    // Queued before answer() can change m_echo: ATE0 is itself still echoed, and an ATE1 that
    // turns the echo on is not.
    if (m_echo)
        out(line + '\r');
    out(answer(line));
}

bool SimModem::scripted(const QByteArray &cmd, QByteArray *reply) {
    // The first match in the order of adding wins, so a permanent script hides later ones whose
    // prefix it covers. Prefixes must be upper case, because the command was upper-cased before it
    // came here.
    for (int i = 0; i < m_scripts.size(); ++i) {
        Script &s = m_scripts[i];
        if (!cmd.startsWith(s.prefix))
            continue;
        *reply = s.reply;
        // With times 2 the count goes 2, 1, 0 and the script is removed on its second use. The
        // reply has to be copied first, since removeAt() invalidates `s`.
        if (s.times > 0 && --s.times == 0)
            m_scripts.removeAt(i);
        return true;
    }
    return false;
}

QByteArray SimModem::answer(const QByteArray &line) {
    const QByteArray cmd = line.trimmed().toUpper();
    // Tested before the scripts, so garbage uses up no failNext() count and opens no prompt.
    if (m_garbage)
        return QByteArray("\r\n#\xA7?\xFE~%\x05 zz\x7F\r\n");

    QByteArray reply;
    // Looked up once, before the commands are told apart. For "AT+CMGS=" this spends the count
    // now, while the reply waits in m_cmgsReply until the PDU has come; the prompt appears even
    // when that reply is an error.
    const bool isScripted = scripted(cmd, &reply);
    if (cmd.startsWith("AT+CMGS=")) {
        m_inPdu = true;
        // A malformed length becomes -1, which no PDU can match later.
        m_pduLength = numberAfter(cmd, 8);
        m_cmgsScripted = isScripted;
        m_cmgsReply = reply;
        return QByteArray("\r\n> ");
    }
    if (isScripted)
        return reply;

    static const QByteArray ok("\r\nOK\r\n");
    if (!cmd.startsWith("AT"))
        return QByteArray("\r\nERROR\r\n");
    if (cmd == "ATE0" || cmd == "ATE1") {
        m_echo = cmd == "ATE1";
        return ok;
    }
    if (cmd.startsWith("AT+CPIN=")) {
        QByteArray pin = cmd.mid(8).trimmed();
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (pin.startsWith('"') && pin.endsWith('"') && pin.size() >= 2)
            pin = pin.mid(1, pin.size() - 2);
        // Without a configured PIN, every PIN is accepted.
        if (m_pin.isEmpty() || pin == m_pin.toLatin1())
            return ok;
        return QByteArray("\r\n+CME ERROR: 16\r\n");
    }
    if (cmd == "AT+CPIN?")
        return QByteArray("\r\n+CPIN: READY\r\n") + ok;
    if (cmd == "AT+CREG?")
        return "\r\n+CREG: 0," + QByteArray::number(m_creg) + "\r\n" + ok;
    if (cmd == "AT+CSQ")
        return "\r\n+CSQ: " + QByteArray::number(m_csq) + ",99\r\n" + ok;
    if (cmd.startsWith("AT+CMGL=")) {
        const int stat = numberAfter(cmd, 8);
        if (stat == 1 && m_rejectReadList)
            return QByteArray("\r\n+CMS ERROR: 302\r\n");
        if (stat < 0 || stat > 4)
            return QByteArray("\r\n+CMS ERROR: 302\r\n");
        return listing(stat == 1);
    }
    if (cmd.startsWith("AT+CMGR=")) {
        const int index = numberAfter(cmd, 8);
        const int first = m_type == 5 ? 0 : 1;
        // With 20 slots the range is 0 to 19 for type 5 and 1 to 20 for the others. An unreadable
        // index is -1 and so falls outside both.
        if (index < first || index >= first + m_capacity)
            return QByteArray("\r\n+CMS ERROR: 321\r\n");
        auto it = m_store.find(index);
        if (it == m_store.end())
            return ok;
        // Built before the flag changes, so the first read reports status 0 and the next one 1.
        QByteArray r = "\r\n" + entry("+CMGR:", index, it.value(), false) + "\r\n" + ok;
        it->read = true;
        return r;
    }
    if (cmd.startsWith("AT+CMGD=")) {
        const int index = numberAfter(cmd, 8);
        // Only a real removal is logged, yet an empty slot gets OK too.
        if (m_store.remove(index) > 0)
            m_deleted.append(index);
        return ok;
    }
    // Any other line starting with "AT" is accepted without effect, so setup commands need no
    // script.
    return ok;
}

QByteArray SimModem::entry(const QByteArray &tag, int index, const Stored &s,
                           bool withIndex) const {
    QByteArray head = tag + ' ';
    if (withIndex)
        head += QByteArray::number(index) + ',';
    // Gives "+CMGL: 3,0,,21" with the index and "+CMGR: 0,,21" without it. The PDU line gets no
    // line end here; the callers add it.
    head += QByteArray(s.read ? "1" : "0") + ",," + QByteArray::number(tpduLength(s.pdu));
    return head + "\r\n" + s.pdu.toLatin1();
}

QByteArray SimModem::listing(bool readOnes) {
    QByteArray r;
    int n = 0;
    for (auto it = m_store.begin(); it != m_store.end(); ++it) {
        if (it->read != readOnes)
            continue;
        // The leading line end also closes the previous PDU line. Interleaved text lands directly
        // behind a PDU, so it must bring its own. QMap yields the slots in ascending order.
        r += "\r\n" + entry("+CMGL:", it.key(), it.value(), true);
        it->read = true;
        ++n;
        // `n` is at least 1 here, so -1 means disarmed, and the text goes out once.
        if (n == m_interleaveAfter) {
            r += m_interleaveText;
            m_interleaveAfter = -1;
        }
    }
    if (n > 0)
        r += "\r\n";
    return r + "\r\nOK\r\n";
}

void SimModem::handlePdu(const QByteArray &pdu) {
    m_submitted.append(QString::fromLatin1(pdu));
    if (m_silent)
        return;
    if (m_echo)
        out(pdu);
    // A scripted reply replaces the checks below, and the PDU does not enter m_sent even if that
    // reply reports success.
    if (m_cmgsScripted) {
        m_cmgsScripted = false;
        out(m_cmgsReply);
        return;
    }
    bool valid = isHex(pdu);
    if (valid) {
        int octets = static_cast<int>(pdu.size() / 2);
        if (m_type != 1) {
            // The first octet counts the service-centre octets after it: a PDU of 30 octets
            // starting with "07" leaves 30 - 1 - 7 = 22, which must equal the length given with
            // "AT+CMGS=".
            const int sc = pdu.left(2).toInt(nullptr, 16);
            octets -= 1 + sc;
        }
        valid = octets == m_pduLength && octets > 0;
    }
    if (!valid) {
        out("\r\n+CMS ERROR: 304\r\n");
        return;
    }
    m_sent.append(QString::fromLatin1(pdu));
    // The first accepted PDU gets 1, and 255 is followed by 0. Refused PDUs do not advance it.
    m_messageRef = (m_messageRef + 1) & 0xFF;
    out("\r\n+CMGS: " + QByteArray::number(m_messageRef) + "\r\n\r\nOK\r\n");
}

void SimModem::out(const QByteArray &bytes) {
    // Output during silence is lost, not delayed.
    if (m_silent)
        return;
    m_out += bytes;
}

void SimModem::flushOut() {
    if (m_out.isEmpty())
        return;
    const int n = m_chunk > 0 ? qMin<int>(m_chunk, m_out.size()) : static_cast<int>(m_out.size());
    const QByteArray piece = m_out.left(n);
    // Bytes leave the queue only after a successful write, so a failed piece is tried again at the
    // next service(). With a chunk size of 8, 20 pending bytes take three calls: 8, 8 and 4.
    if (m_peer.write(piece)) {
        m_out.remove(0, n);
        m_bytesSent += n;
    }
}

QString SimModem::deliverPdu(const QString &sender, const QByteArray &userData,
                             const QString &stamp, const QString &smsc) {
    // The length octet counts the type octet "91" plus the digit pairs: 12 digits give 1 + 6, so
    // "07".
    QString sc;
    if (smsc.isEmpty())
        sc = QStringLiteral("00");
    else
        sc = hex2(1 + (smsc.size() + 1) / 2) + QStringLiteral("91") + semiOctets(smsc);
    // The sender's length counts digits without the padding, so 11 digits give "0B" though they
    // fill six octets; the user-data length counts bytes.
    return sc + QStringLiteral("04") + hex2(sender.size()) + QStringLiteral("91") +
           semiOctets(sender) + QStringLiteral("0004") + semiOctets(stamp) + QStringLiteral("00") +
           hex2(userData.size()) + QString::fromLatin1(userData.toHex().toUpper());
}

int SimModem::tpduLength(const QString &pduHex) {
    bool ok = false;
    const int sc = pduHex.left(2).toInt(&ok, 16);
    // Without a readable first octet nothing is subtracted; an empty string gives 0.
    if (!ok)
        return static_cast<int>(pduHex.size() / 2);
    return static_cast<int>(pduHex.size() / 2) - 1 - sc;
}

}  // namespace testsupport

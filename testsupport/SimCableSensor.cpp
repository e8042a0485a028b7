/*
 * Plays a sensor at the far end of a pty from a thread of its own. run() reads the line and feeds
 * it byte by byte to handleByte(), which echoes and gathers a command; complete() logs it, updates
 * the state and replies through deliver(), and output goes out through writeLine(). Tests call the
 * public methods from their own thread: m_mutex guards the state they share, m_writeMutex keeps
 * writes apart, and atomic flags ask the thread to pause, hang up or stop. The mutexes are not
 * recursive, so code holding m_mutex must not call a method that takes it.
 */
#include "testsupport/SimCableSensor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace testsupport {

namespace {

// In a pattern 'h' stands for one hex digit and '*' for any byte; other characters stand for
// themselves. No pattern may be the beginning of another: match() reports the shorter one as soon
// as it is full, so the longer could never be reached.
const char *const kPatterns[] = {"Z",        "MO",        "MS",     "MP",        "MV",   "MUS",
                                 "MUWhh:hh", "MWhhhh:hh", "ERhhhh", "EWhhhh:hh", "DJD*", "DLE"};

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

enum class Match {
    None,
    Prefix,
    Complete
};

// Compares the bytes gathered so far with each pattern. "MU" is a Prefix (of MUS and MUWhh:hh),
// "MUS" is Complete, and "MX" is None because no pattern can still grow out of it.
Match match(const QByteArray &cmd) {
    Match best = Match::None;
    for (const char *pat : kPatterns) {
        const int n = static_cast<int>(qstrlen(pat));
        // Skipping the shorter patterns also keeps pat[i] below inside the string.
        if (cmd.size() > n)
            continue;
        bool ok = true;
        for (int i = 0; i < cmd.size() && ok; ++i) {
            const char p = pat[i];
            const char c = cmd.at(i);
            ok = p == 'h' ? isHex(c) : p == '*' ? true : c == p;
        }
        if (!ok)
            continue;
        if (cmd.size() == n)
            return Match::Complete;
        best = Match::Prefix;
    }
    return best;
}

QByteArray hex2(int v) {
    return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0');
}

// A six-digit field of a measurement line.
QByteArray field6(qint32 v) {
    // A negative value is sent one lower than its 24-bit two's complement: -200 becomes FFFF37,
    // not FFFF38. The sum is made in 64 bits and stays positive for values above -FFFFFF hex.
    const qint64 w = v < 0 ? qint64(v) + 0xFFFFFF : qint64(v) & 0xFFFFFF;
    return QByteArray::number(w, 16).toUpper().rightJustified(6, '0');
}

QByteArray field4(quint16 v) {
    return QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
}

int hexValue(const QByteArray &two) {
    bool ok = false;
    const int v = two.toInt(&ok, 16);
    // toInt() alone would also take a sign, as in "+F", so both characters are checked as hex
    // digits. The size is tested first because at() needs both positions to exist.
    return ok && two.size() == 2 && isHex(two.at(0)) && isHex(two.at(1)) ? v : -1;
}

// The bytes of a record (count, address, type, data, checksum), or empty
// when it is no well-formed record with a matching checksum.
QByteArray recordBytes(const QByteArray &record) {
    // The shortest record is the colon and five bytes (count, two address bytes, type, checksum),
    // which makes 11 characters. After the colon the digits must come in pairs.
    if (!record.startsWith(':') || record.size() < 11 || (record.size() - 1) % 2 != 0)
        return {};
    QByteArray bytes;
    for (int i = 1; i + 1 < record.size(); i += 2) {
        const int v = hexValue(record.mid(i, 2));
        if (v < 0)
            return {};
        bytes += static_cast<char>(v);
    }
    // The count byte covers the data only; the other five bytes are added here. This also
    // guarantees that a good record never returns an empty array, which callers take as the sign
    // of a bad one.
    if (static_cast<quint8>(bytes.at(0)) + 5 != bytes.size())
        return {};
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<quint8>(c);
    // The checksum byte is part of the sum and brings it to a multiple of 256. For ":00000001FF"
    // the sum is 01 + FF = 256, so it passes.
    return sum % 256 == 0 ? bytes : QByteArray();
}

int pageSum(const QByteArray &image, int page) {
    unsigned sum = 0;
    for (int i = 0; i < 256; ++i)
        sum += static_cast<quint8>(image.at(page * 256 + i));
    return static_cast<int>(sum % 256);
}

// Rebuilds the image from the records of one download (the end record left
// out) and checks it: pages of 16 records, then the pointer record, then the
// four table records.
QString checkDownload(const QList<QByteArray> &records, QByteArray *image) {
    *image = QByteArray(0x8000, '\0');
    // These start values remain when no page record comes before the pointer record. The first
    // pointer is then expected to be 99 - 0x38 = 43, and the second is not checked because 0 lies
    // below 0x38.
    int lowest = 99;
    int highest = 0;
    int pointerAt = -1;
    for (int n = 0; n < records.size(); ++n) {
        const QByteArray bytes = recordBytes(records.at(n));
        if (bytes.isEmpty())
            return QStringLiteral("record %1 damaged").arg(n + 1);
        const int count = static_cast<quint8>(bytes.at(0));
        const int address =
            (static_cast<quint8>(bytes.at(1)) << 8) | static_cast<quint8>(bytes.at(2));
        if (bytes.at(3) != 0 || address + count > 0x8000)
            return QStringLiteral("record %1 not a data record of the image").arg(n + 1);
        // The first two-byte record at 3F40 ends the page part. From there on lowest and highest
        // stay as they are, so the table records in page 3F do not count as a sent page.
        if (pointerAt < 0 && address == 0x3F40 && count == 2) {
            pointerAt = n;
        } else if (pointerAt < 0) {
            const int page = address / 256;
            lowest = qMin(lowest, page);
            highest = qMax(highest, page);
        }
        for (int i = 0; i < count; ++i)
            (*image)[address + i] = bytes.at(4 + i);
    }
    // Whole pages of 16 records put the pointer record at a multiple of 16, and it and the four
    // table records are the last five. Three pages give records 0 to 47, the pointer at 48 and 53
    // records in all.
    if (pointerAt < 0 || pointerAt % 16 != 0 || records.size() - pointerAt != 5)
        return QStringLiteral("pages, pointer and table out of order");
    for (int k = 0; k < 4; ++k) {
        // The table must come as 16-byte records at 3F00, 3F10, 3F20 and 3F30, in that order. The
        // text is compared directly, so the hex letters must be upper case.
        if (!records.at(pointerAt + 1 + k).startsWith(":103F" + QByteArray::number(k) + "000"))
            return QStringLiteral("table record %1 out of place").arg(k + 1);
    }
    for (int p = 0; p < 128; ++p) {
        bool sent = false;
        bool data = false;
        // Characters 3 and 4 of a record are the high byte of its address, which is the page
        // number.
        for (int n = 0; n < pointerAt; ++n)
            sent = sent || records.at(n).mid(3, 2).toInt(nullptr, 16) == p;
        for (int i = 0; sent && i < 256; ++i)
            data = data || image->at(p * 256 + i) != 0;
        // A page of zeros equals what the image holds anyway, so sending it counts as an error.
        // Page 3F is exempt; by now it also holds the table and the pointers.
        if (sent && !data && p != 0x3F)
            return QStringLiteral("empty page %1 sent").arg(p);
    }
    const auto at = [image](int a) { return static_cast<quint8>(image->at(a)); };
    // Pointers are stored relative to page 38 hex: page 40 is stored as 8. The range test skips
    // pages whose distance does not fit a byte.
    if (lowest - 0x38 >= 0 && lowest - 0x38 <= 255 && at(0x3F40) != lowest - 0x38)
        return QStringLiteral("lowest page pointer wrong");
    if (highest - 0x38 >= 0 && highest - 0x38 <= 255 && at(0x3F41) != highest - 0x38)
        return QStringLiteral("highest page pointer wrong");
    // The table has one byte per page from page 38 at 3F00, so page 40 is at 3F08 and page 77 at
    // 3F3F, just before the pointers. Pages in between that were not sent are checked too and need
    // a sum of 0.
    for (int p = 0x40; p <= qMin(highest, 0x77); ++p) {
        if (at(0x3F08 + p - 0x40) != pageSum(*image, p))
            return QStringLiteral("sum of page %1 wrong").arg(p);
    }
    return QStringLiteral("image ok");
}

// Lets the program under test react while a wait goes on. Call it without m_mutex: the sim thread
// needs the lock to make progress, and an event handler may call back into the sim.
void pumpBriefly() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    QThread::msleep(2);
}

}  // namespace

SimCableSensor::SimCableSensor() : m_eeprom(EepromSize, char(0xFF)) {
    m_startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count();
    m_slavePath = m_peer.slavePath();
    m_fd = m_peer.masterFd();
    setClock("24", "12", "08", "03", "12", "34", "56");
    // The thread starts last because run() uses the descriptor, the start time and the clock set
    // above. Without a valid descriptor there is no thread, and the waiting methods run into their
    // time-outs.
    if (m_fd >= 0)
        m_thread = std::thread([this]() { run(); });
}

SimCableSensor::~SimCableSensor() {
    m_stop = true;
    // The thread uses the members, so it must have ended before they are destroyed. A delay or
    // script pause in progress is slept out first.
    if (m_thread.joinable())
        m_thread.join();
}

// Uses the steady clock, so log times never run backwards when the system time is changed.
qint64 SimCableSensor::nowUs() const {
    const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
    return (ns - m_startNs) / 1000;
}

void SimCableSensor::run() {
    char buf[512];
    while (!m_stop) {
        // The line is closed here, on the sim thread, so it cannot vanish between this thread's
        // own poll and read. m_hungUp is set last, as the sign to hangUp() that the closing is
        // done.
        if (m_hangUpRequested && !m_hungUp) {
            m_peer.hangUp();
            m_fd = -1;
            m_hungUp = true;
        }
        if (m_hungUp || !m_reading) {
            // Tells setReading() that nothing more will be read. It is reached only after the
            // bytes of the last read have been handled.
            m_paused = true;
            QThread::msleep(5);
            continue;
        }
        m_paused = false;
        pollfd p{m_fd, POLLIN, 0};
        // The 10 ms limit lets the loop notice a stop, pause or hang-up request even when the line
        // is silent.
        if (::poll(&p, 1, 10) <= 0)
            continue;
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n <= 0)
            continue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.append(buf, static_cast<int>(n));
        }
        // A hang-up request stops the parsing in the middle of the buffer. received() can
        // therefore hold bytes that were neither echoed nor parsed.
        for (ssize_t i = 0; i < n && !m_stop && !m_hangUpRequested; ++i)
            handleByte(buf[i]);
    }
}

// Writes from the sim thread and from a test take turns, so the bytes of one call stay together. A
// partial write is continued. If the line stays full past the two-second deadline, or fails, the
// rest is dropped without notice.
void SimCableSensor::writeLine(const QByteArray &bytes) {
    std::lock_guard<std::mutex> lock(m_writeMutex);
    qsizetype done = 0;
    const QDeadlineTimer deadline(2000);
    while (done < bytes.size() && m_fd >= 0 && !m_stop) {
        const ssize_t n =
            ::write(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if ((n < 0 && errno != EAGAIN) || deadline.hasExpired())
            return;
        pollfd p{m_fd, POLLOUT, 0};
        ::poll(&p, 1, 5);
    }
}

void SimCableSensor::handleByte(char c) {
    // The echo goes out before the byte is parsed, so it always comes ahead of the answer to the
    // command it completes.
    writeLine(QByteArray(1, c));
    // Line ends and zero bytes are skipped only between commands. Inside one they count as data:
    // "M" and CR match no pattern and are logged as not valid.
    if (m_cmd.isEmpty() && (c == '\r' || c == '\n' || c == '\0'))
        return;
    m_cmd.append(c);
    if (m_cmd.startsWith(':')) {
        if (c == '\r') {
            const QByteArray record = m_cmd.chopped(1);
            m_cmd.clear();
            complete(record);
        } else if (m_cmd.size() > 600) {
            // The longest well-formed record has 255 data bytes, 521 characters with the colon.
            // Anything past 600 has lost its CR and is given up, so that the buffer cannot grow
            // without end.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_log.append({nowUs(), m_cmd, false});
            m_cmd.clear();
        }
        return;
    }
    switch (match(m_cmd)) {
    case Match::Prefix: return;
    case Match::Complete: {
        const QByteArray cmd = m_cmd;
        m_cmd.clear();
        complete(cmd);
        return;
    }
    // The byte that broke the match is dropped with the rest and does not start a new command: in
    // "MZ" the Z does not wake the sensor.
    case Match::None: {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.append({nowUs(), m_cmd, false});
        m_cmd.clear();
        return;
    }
    }
}

// Works out the effect and the answer under m_mutex, then releases it before sending, since
// deliver() sleeps and takes the lock itself.
void SimCableSensor::complete(const QByteArray &cmd) {
    QByteArray answer;
    bool answers = false;
    int extraDelay = 0;
    QList<QByteArray> script;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Logged before any check of the mode, so commands without effect appear too. A record
        // counts as valid here whatever its checksum; that is examined only at the end record.
        m_log.append({nowUs(), cmd, true});
        if (cmd.startsWith(':')) {
            takeRecordLocked(cmd);
            return;
        }
        // Stands ahead of the command-mode test, so a download can begin in either mode. The image
        // of an earlier download is kept until the next end record.
        if (cmd == "DLE") {
            m_download = true;
            m_records.clear();
            m_verdict.clear();
        }
        script = m_scripts.value(cmd);
        if (cmd == "Z") {
            m_command = true;
            return;
        }
        // Also leaves out the script: one set for a command is written only if that command came
        // in command mode.
        if (!m_command)
            return;
        answers = true;
        if (cmd == "MO") {
            m_command = false;
            answer = "PWR Off";
        } else if (cmd == "MS") {
            answer = m_serial;
        } else if (cmd == "MP") {
            answer = m_cpu;
        } else if (cmd == "MV") {
            answer = m_ramVersion;
        } else if (cmd == "MUS") {
            // The text is built here as in clockText(), which cannot be called because it would
            // lock m_mutex a second time.
            answer = m_clock.value(0x24) + '.' + m_clock.value(0x25) + '.' + m_clock.value(0x26) +
                     ' ' + m_clock.value(0x27) + ' ' + m_clock.value(0x23) + ':' +
                     m_clock.value(0x22) + ':' + m_clock.value(0x21);
        } else if (cmd.startsWith("MUW")) {
            // The register number is read as hex to match the keys of setClock(), while the value
            // stays text: "MUW23:07" stores "07" under 0x23, and MUS sends it back unchanged.
            m_clock.insert(cmd.mid(3, 2).toInt(nullptr, 16), cmd.mid(6, 2));
            answers = false;
        } else if (cmd.startsWith("MW")) {
            m_ram.insert(cmd.mid(2, 4).toInt(nullptr, 16),
                         static_cast<quint8>(cmd.mid(7, 2).toUInt(nullptr, 16)));
            answers = false;
        } else if (cmd.startsWith("ER")) {
            const int a = cmd.mid(2, 4).toInt(nullptr, 16);
            // Addresses past the end read as FF, the same as a byte never written; writes there
            // are ignored.
            const quint8 v = a < EepromSize ? static_cast<quint8>(m_eeprom.at(a)) : 0xFF;
            answer = ':' + hex2(v);
        } else if (cmd.startsWith("EW")) {
            const int a = cmd.mid(2, 4).toInt(nullptr, 16);
            if (a < EepromSize)
                m_eeprom[a] = static_cast<char>(cmd.mid(7, 2).toUInt(nullptr, 16));
            answers = false;
        } else if (cmd == "DJD3" || cmd == "DJD9") {
            answer = replyLocked();
            extraDelay = m_measurementDelayMs;
        } else {
            // Reached by DLE and by the DJD commands other than DJD3 and DJD9. They get no answer
            // of their own, only a script if one is set.
            answers = false;
        }
    }
    if (answers)
        deliver(answer + "\r\n", extraDelay);
    // The first chunk comes a moment after the command, as from a device
    // that takes its time to answer.
    int gap = 100;
    // Chunks go straight to the line, so dropAnswers() and the delivery mode do not affect them.
    for (const QByteArray &chunk : std::as_const(script)) {
        QThread::msleep(static_cast<unsigned long>(gap));
        writeLine(chunk);
        gap = 10;
    }
}

void SimCableSensor::takeRecordLocked(const QByteArray &record) {
    if (!m_download)
        return;
    // The end record is recognised by its exact text and is not stored, so downloadRecords() and
    // the hang-up count leave it out.
    if (record == ":00000001FF") {
        m_download = false;
        m_verdict = checkDownload(m_records, &m_image);
        return;
    }
    m_records.append(record);
    // Only asks for the hang-up; run() carries it out once this byte is done. If n equals the
    // number of records, the end record is no longer parsed and the verdict stays empty.
    if (m_hangUpAfter > 0 && m_records.size() >= m_hangUpAfter)
        m_hangUpRequested = true;
}

void SimCableSensor::setScript(const QByteArray &command, const QList<QByteArray> &chunks) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripts.insert(command, chunks);
}

void SimCableSensor::sendRaw(const QByteArray &bytes) {
    writeLine(bytes);
}

// Each digit becomes its character code and a space, so '1' gives "31 ". With six digits each the
// length is 18 + 3 + 18 + 3 + 3 + 3 = 48; other lengths are not corrected.
QByteArray SimCableSensor::dcfLine(const QByteArray &hhmmss, const QByteArray &ddmmyy, char status,
                                   char quality) {
    QByteArray line;
    for (char c : hhmmss)
        line += hex2(static_cast<quint8>(c)) + ' ';
    line += "00 ";
    for (char c : ddmmyy)
        line += hex2(static_cast<quint8>(c)) + ' ';
    line += "00 ";
    line += QByteArray("0") + status + ' ';
    line += QByteArray("0") + quality + ' ';
    return line;
}

// Returns five chunks ready for setScript(). Registration is first reported as 2 (searching) and
// then as 1 (registered), so the reader must cope with a change of state.
QList<QByteArray> SimCableSensor::gsmDialogue(bool threeDigit, const QByteArray &network) {
    const QByteArray creg = threeDigit ? "+CREG: 000,001" : "+CREG: 0,1";
    const QByteArray cops = threeDigit ? "+COPS: 000,000,\"" : "+COPS: 0,0,\"";
    const QByteArray csq = threeDigit ? "+CSQ: 017,099" : "+CSQ: 17,99";
    return {"\r\n" + QByteArray(threeDigit ? "+CREG: 000,002" : "+CREG: 0,2") + "\r\n\r\nOK\r\n",
            "\r\n" + creg + "\r\n\r\nOK\r\n", "\r\n" + cops + network + "\"\r\n\r\nOK\r\n",
            "\r\n" + csq + "\r\n\r\nOK\r\n", "\r\n999\r\n"};
}

QList<QByteArray> SimCableSensor::downloadRecords() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

QByteArray SimCableSensor::downloadImage() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_image;
}

QString SimCableSensor::downloadVerdict() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_verdict;
}

void SimCableSensor::setHangUpAfterRecords(int n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hangUpAfter = n;
}

// Copies the settings under the lock and then sleeps without it, so tests can go on using the sim.
// A change made during the delay applies from the next answer.
void SimCableSensor::deliver(QByteArray answer, int extraDelayMs) {
    Delivery how;
    int delay;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_drop > 0) {
            --m_drop;
            return;
        }
        how = m_delivery;
        delay = m_delayMs + extraDelayMs;
    }
    if (delay > 0)
        QThread::msleep(static_cast<unsigned long>(delay));
    switch (how) {
    case Delivery::Whole: writeLine(answer); break;
    case Delivery::ByteByByte:
        for (char c : answer) {
            writeLine(QByteArray(1, c));
            QThread::msleep(3);
        }
        break;
    // clockText() takes m_mutex, which is free again here. The answer already ends in CR LF, so
    // the clock report begins a new line within the same write.
    case Delivery::Merged: writeLine(answer + "MUS" + clockText() + "\r\n"); break;
    case Delivery::TrailingGarbage: writeLine(answer + "#~?x"); break;
    case Delivery::NulInside: writeLine(answer.left(1) + '\0' + answer.mid(1)); break;
    }
}

QByteArray SimCableSensor::replyLocked() const {
    const Measurement &m = m_measurement;
    auto line = [](qint32 a, qint32 b, qint32 c) {
        return field6(a) + ' ' + field6(b) + ' ' + field6(c) + ' ';
    };
    return "\r\n" + line(m.dc1On, m.dc1Off, m.ac1) + "\r\n" + line(m.dc2On, m.dc2Off, m.ac2) +
           "\r\n" + line(m.microOn, m.microOff, m.microZero) + "\r\n" + ' ' + field4(m.battery) +
           "    " + field4(m.temperature) + "    " + field4(m.mains);
}

void SimCableSensor::setMeasurement(const Measurement &m) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_measurement = m;
}

SimCableSensor::Measurement SimCableSensor::measurement() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_measurement;
}

void SimCableSensor::setMeasurementDelayMs(int ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_measurementDelayMs = ms;
}

QByteArray SimCableSensor::measurementReply() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return replyLocked() + "\r\n";
}

void SimCableSensor::repeatMeasurement() {
    // Written from the caller's thread, past the command mode, delays, drops and delivery mode.
    // measurementReply() has released m_mutex before the write begins.
    writeLine(measurementReply());
}

void SimCableSensor::setSerial(const QByteArray &six) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_serial = six;
}

void SimCableSensor::setCpuVersion(const QByteArray &eight) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cpu = eight;
}

void SimCableSensor::setRamVersion(const QByteArray &eight) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ramVersion = eight;
}

void SimCableSensor::setClock(const QByteArray &day, const QByteArray &month,
                              const QByteArray &year, const QByteArray &weekday,
                              const QByteArray &hour, const QByteArray &minute,
                              const QByteArray &second) {
    // All seven registers change under one lock, so a clock report never mixes old and new values.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock[0x24] = day;
    m_clock[0x25] = month;
    m_clock[0x26] = year;
    m_clock[0x27] = weekday;
    m_clock[0x23] = hour;
    m_clock[0x22] = minute;
    m_clock[0x21] = second;
}

QByteArray SimCableSensor::clockText() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clock.value(0x24) + '.' + m_clock.value(0x25) + '.' + m_clock.value(0x26) + ' ' +
           m_clock.value(0x27) + ' ' + m_clock.value(0x23) + ':' + m_clock.value(0x22) + ':' +
           m_clock.value(0x21);
}

quint8 SimCableSensor::eeprom(int address) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return address >= 0 && address < EepromSize ? static_cast<quint8>(m_eeprom.at(address)) : 0xFF;
}

void SimCableSensor::setEeprom(int address, quint8 value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (address >= 0 && address < EepromSize)
        m_eeprom[address] = static_cast<char>(value);
}

QByteArray SimCableSensor::eepromImage() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eeprom;
}

std::optional<quint8> SimCableSensor::ram(int address) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_ram.constFind(address);
    // An empty result means the address was never written, which a stored 0 would not show.
    if (it == m_ram.constEnd())
        return std::nullopt;
    return it.value();
}

bool SimCableSensor::commandMode() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_command;
}

QList<SimCableSensor::Entry> SimCableSensor::log() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

QList<QByteArray> SimCableSensor::commands() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<QByteArray> out;
    for (const Entry &e : m_log)
        out.append(e.command);
    return out;
}

QByteArray SimCableSensor::received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void SimCableSensor::clearLog() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bytes of a command still being gathered are not cleared; they appear in the new log once the
    // command is complete.
    m_log.clear();
    m_received.clear();
}

bool SimCableSensor::waitForEntries(int n, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Counts all entries, the ones marked not valid included. The log is looked at before
            // the deadline, so a time-out of 0 still checks once.
            if (m_log.size() >= n)
                return true;
        }
        if (deadline.hasExpired())
            return false;
        pumpBriefly();
    }
}

bool SimCableSensor::waitForCommand(const QByteArray &command, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const Entry &e : m_log) {
                // An entry from before the call matches as well, so call clearLog() first to wait
                // for a new one. Entries are logged before the answer is sent, so true does not
                // mean that the answer has arrived.
                if (e.command == command)
                    return true;
            }
        }
        if (deadline.hasExpired())
            return false;
        pumpBriefly();
    }
}

void SimCableSensor::setDelivery(Delivery d) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delivery = d;
}

void SimCableSensor::dropAnswers(int n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drop = n;
}

void SimCableSensor::setAnswerDelayMs(int ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delayMs = ms;
}

void SimCableSensor::setReading(bool on) {
    m_reading = on;
    // Returns once the thread has seen it, so nothing sent afterwards is read.
    const QDeadlineTimer deadline(2000);
    // After a hang-up m_paused stays true for good; without the test of m_hungUp, switching
    // reading on would then wait out the full two seconds.
    while (m_paused != !on && !m_hungUp && !deadline.hasExpired())
        QThread::msleep(1);
}

void SimCableSensor::hangUp() {
    m_hangUpRequested = true;
    const QDeadlineTimer deadline(2000);
    // Waits for the sim thread to do the closing. If it is busy for longer than two seconds this
    // returns early, and hungUp() tells whether the line is closed.
    while (!m_hungUp && !deadline.hasExpired())
        QThread::msleep(1);
}

}  // namespace testsupport

#include "gsm/SmsQueue.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>
#include <QUuid>
#include <QtDebug>

#include <utility>

#include "gsm/Driver.h"
#include "gsm/GsmDriver.h"
#include "gsm/GsmLog.h"
#include "gsm/GsmState.h"
#include "gsm/ModemReply.h"
#include "gsm/SmsPdu.h"
#include "platform/Clock.h"
#include "platform/DateiState.h"
#include "platform/Dateischreiber.h"
#include "platform/KillPoint.h"
#include "platform/ProgramLock.h"
#include "platform/Schreibmeldung.h"
#include "platform/TextLog.h"
#include "platform/ui/Ui.h"
#include "sitedb/Globals.h"

namespace {

// Line breaks and the backslash are escaped so that every record, whatever
// its text holds, stays one line of the mirror file.
QString escapeRecord(const QString &record) {
    QString out;
    out.reserve(record.size());
    for (QChar c : record) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        default: out += c;
        }
    }
    return out;
}

QString unescapeRecord(const QString &line) {
    QString out;
    out.reserve(line.size());
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= line.size()) {
            out += c;
            continue;
        }
        const QChar n = line.at(++i);
        if (n == QLatin1Char('r')) {
            out += QLatin1Char('\r');
        } else if (n == QLatin1Char('n')) {
            out += QLatin1Char('\n');
        } else if (n == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
        } else {
            out += c;
            out += n;
        }
    }
    return out;
}

// A mirror line that carries a key of its own: "\k", the key, a blank and
// the escaped record. Escaping never starts a line with a backslash followed
// by "k", so such a line cannot be taken for a record. With nothing after
// the blank it is a kept key (no record is empty); a reader of the earlier
// versions takes it for an empty record, which it never sends.
const QLatin1String kKeyMark("\\k");

// A mirror line that takes the oldest record out of the queue. Like the key
// mark it cannot begin an escaped record.
const QByteArray kTakeLine("\\d\r\n");

// Once a mirror holds more take lines than this and than records, the next
// change writes it whole again.
constexpr int kMinTakeLines = 64;

// Another program has the program folder's queues: nothing of them is read
// or written here.
bool folderElsewhere() {
    return !gsm::driver().sFolderElsewhere.isEmpty();
}

// The test hook's word on a mirror about to replace its file.
bool commitAllowed(const QString &path) {
    const auto &hook = gsm::driver().Hooks.commitHook;
    return !hook || hook(path);
}

// A mirror that cannot be written is told once (until it can be written
// again); what it means depends on the queue. `genommen`: a record the file
// holds has left the queue since the file was last written.
void meldeMirror(const platform::Schreibfehler &fehler, bool genommen) {
    const bool empfang = fehler.pfad == GSM_RcvQueueFile();
    QString folge;
    if (empfang) {
        folge = QStringLiteral("Empfangene SMS bleiben auf der SIM-Karte, bis die Datei wieder "
                               "geschrieben werden kann.");
    } else {
        folge = QStringLiteral("Die SMS der Sendewarteschlange warten, bis die Datei wieder "
                               "geschrieben werden kann; Corvane versucht es bei jedem Takt und "
                               "beim Beenden. Endet das Programm vorher, fehlen danach die "
                               "seither eingereihten SMS. Weiterleitungen von Messwerten gehen "
                               "dabei nicht verloren: Sie bleiben in der Datenbank, bis die "
                               "Datei sie aufgenommen hat.");
        if (genommen)
            folge += QStringLiteral(" Die zuletzt gesendete SMS steht noch in der Datei und wird "
                                    "dann noch einmal gesendet.");
    }
    platform::meldeHintergrundfehler(fehler, folge);
}

}  // namespace

// --- one queue and its mirror ---------------------------------------------------

SmsQueue::SmsQueue(std::function<QString()> path, bool keepKeys)
    : m_path(std::move(path)), m_keepKeys(keepKeys) {}

int SmsQueue::size() {
    ensureLoaded();
    return int(m_records.size());
}

QString SmsQueue::at(int i) {
    ensureLoaded();
    return m_records.value(i);
}

QString SmsQueue::keyAt(int i) {
    ensureLoaded();
    return m_keys.value(i);
}

void SmsQueue::append(const QString &record, const QString &key) {
    ensureLoaded();
    m_differs = true;
    m_records.append(record);
    m_keys.append(key);
    m_keep.append(m_keepKeys && !key.isEmpty());
}

void SmsQueue::removeAt(int i) {
    ensureLoaded();
    if (i < 0 || i >= m_records.size())
        return;
    m_differs = true;
    if (i < m_inFile) {
        m_takenSinceWrite = true;
        if (i == 0)
            ++m_pendingTakes;
        else
            m_rewrite = true;
        --m_inFile;
    }
    // Kept in the same change of the file as the record's removal.
    if (m_keep.at(i))
        m_kept.append(m_keys.at(i));
    m_records.removeAt(i);
    m_keys.removeAt(i);
    m_keep.removeAt(i);
}

QStringList SmsQueue::keptKeys() {
    ensureLoaded();
    return m_kept;
}

bool SmsQueue::letKeyGo(const QString &key) {
    ensureLoaded();
    if (key.isEmpty())
        return false;
    for (int i = 0; i < m_keys.size(); ++i)
        if (m_keys.at(i) == key)
            m_keep[i] = false;
    bool gone = false;
    for (int j = int(m_kept.size()) - 1; j >= 0; --j) {
        if (m_kept.at(j) != key)
            continue;
        if (j < m_keptInFile) {
            --m_keptInFile;
            m_rewrite = true;
        }
        m_kept.removeAt(j);
        m_differs = true;
        gone = true;
    }
    return gone;
}

bool SmsQueue::keepKey(const QString &key) {
    ensureLoaded();
    if (key.isEmpty() || m_kept.contains(key))
        return false;
    m_kept.append(key);
    m_differs = true;
    return true;
}

bool SmsQueue::save() {
    ensureLoaded();
    if (Programm.sAppPath.isEmpty() || folderElsewhere())
        return false;  // no program folder yet, or not this program's
    const QString path = m_path();
    if (m_records.isEmpty() && m_kept.isEmpty())
        return removeFile(path);
    if (canAppend(path))
        return appendChanges(path);
    return writeWhole(path);
}

bool SmsQueue::inFile() const {
    return !m_differs || Programm.sAppPath.isEmpty() || folderElsewhere();
}

void SmsQueue::load() {
    m_records.clear();
    m_keys.clear();
    m_keep.clear();
    m_kept.clear();
    forgetFile();
    m_loaded = !Programm.sAppPath.isEmpty() && !folderElsewhere();
    if (!m_loaded)
        return;
    QFile file(m_path());
    if (!file.open(QIODevice::ReadOnly))
        return;
    QList<QByteArray> lines = file.readAll().split('\n');
    // What follows the last line end: empty, or a line cut short by a write
    // that failed, which holds no whole record.
    const QByteArray cut = lines.takeLast();
    if (!cut.isEmpty())
        qCWarning(lcGsm) << "last line cut short, passed over:" << m_path() << cut;
    for (QByteArray line : std::as_const(lines)) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line == kTakeLine.left(2)) {
            if (!m_records.isEmpty()) {
                m_records.removeFirst();
                m_keys.removeFirst();
                m_keep.removeFirst();
            }
            continue;
        }
        if (line.trimmed().isEmpty())
            continue;
        if (m_records.size() >= SMS_QUEUE_CAPACITY)
            continue;
        QString text = QString::fromUtf8(line);
        QString key;
        if (text.startsWith(kKeyMark)) {
            const int blank = text.indexOf(QLatin1Char(' '));
            if (blank < 0) {
                // Cut short while it was written: no record made it.
                qCWarning(lcGsm) << "incomplete line skipped in" << m_path() << text;
                continue;
            }
            key = text.mid(kKeyMark.size(), blank - kKeyMark.size());
            text = text.mid(blank + 1);
            if (text.isEmpty()) {
                if (!m_kept.contains(key))
                    m_kept.append(key);
                continue;
            }
        }
        m_records.append(unescapeRecord(text));
        m_keys.append(key);
        m_keep.append(m_keepKeys && !key.isEmpty());
    }
}

// The first use in a run reads the mirror. Records queued before the
// program folder was known come after those of the file.
void SmsQueue::ensureLoaded() {
    if (m_loaded || Programm.sAppPath.isEmpty() || folderElsewhere())
        return;
    const QStringList early = m_records;
    const QStringList earlyKeys = m_keys;
    const QList<bool> earlyKeep = m_keep;
    const QStringList earlyKept = m_kept;
    load();
    m_differs = !early.isEmpty() || !earlyKept.isEmpty();
    for (int i = 0; i < early.size(); ++i) {
        if (m_records.size() < SMS_QUEUE_CAPACITY) {
            m_records.append(early.at(i));
            m_keys.append(earlyKeys.at(i));
            m_keep.append(earlyKeep.at(i));
        }
    }
    for (const QString &key : earlyKept)
        if (!m_kept.contains(key))
            m_kept.append(key);
}

QByteArray SmsQueue::line(int i) const {
    QByteArray bytes;
    if (!m_keys.at(i).isEmpty())
        bytes += (kKeyMark + m_keys.at(i) + QLatin1Char(' ')).toUtf8();
    bytes += escapeRecord(m_records.at(i)).toUtf8();
    bytes += "\r\n";
    return bytes;
}

QByteArray SmsQueue::keptLine(int j) const {
    return (kKeyMark + m_kept.at(j) + QLatin1Char(' ')).toUtf8() + "\r\n";
}

// Nothing is known of the file: the next change writes it whole.
void SmsQueue::forgetFile() {
    m_differs = false;
    m_takenSinceWrite = false;
    m_fileCut = false;
    m_known = false;
    m_rewrite = false;
    m_inFile = 0;
    m_keptInFile = 0;
    m_pendingTakes = 0;
    m_takeLines = 0;
}

// The file is as this run left it, the changes since are appends and
// takes from the front, and it is not due to be written whole.
bool SmsQueue::canAppend(const QString &path) const {
    if (!m_known || m_rewrite || path != m_knownPath)
        return false;
    if (m_takeLines + m_pendingTakes > qMax(kMinTakeLines, int(m_records.size())))
        return false;
    platform::DateiState now;
    return platform::dateiStand(path, &now) && now == m_stand;
}

bool SmsQueue::removeFile(const QString &path) {
    if (!QFile::exists(path) || QFile::remove(path)) {
        forgetFile();
        written(path);
        return true;
    }
    // A write-protected file: made writable first.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::ReadOther);
    if (QFile::remove(path)) {
        forgetFile();
        written(path);
        return true;
    }
    m_known = false;
    m_differs = true;
    if (!m_failing)
        qCWarning(lcGsm) << "cannot remove" << path;
    m_failing = true;
    return false;
}

// A write that failed: logged and told once until a write succeeds; the
// next save writes the file whole.
void SmsQueue::writeFailed(const platform::Schreibfehler &fehler) {
    m_known = false;
    m_differs = true;
    if (m_failing)
        return;
    m_failing = true;
    qCWarning(lcGsm) << "cannot write" << fehler.pfad << fehler.grund
                     << "- written again on every tick until it can be";
    platform::Schreibfehler gesagt = fehler;
    // What a failed append left in the file is there still.
    if (m_fileCut)
        gesagt.altDa = false;
    meldeMirror(gesagt, m_takenSinceWrite);
}

// The file holds the queue.
void SmsQueue::written(const QString &path) {
    platform::wiederGeschrieben(path);
    m_differs = false;
    m_takenSinceWrite = false;
    if (m_failing)
        qCInfo(lcGsm) << "written again:" << path;
    m_failing = false;
}

bool SmsQueue::writeWhole(const QString &path) {
    platform::Dateischreiber file(path);
    QByteArray bytes;
    for (int i = 0; i < m_records.size(); ++i)
        bytes += line(i);
    for (int j = 0; j < m_kept.size(); ++j)
        bytes += keptLine(j);
    if (file.oeffnen() && file.write(bytes) == bytes.size()) {
        if (!commitAllowed(path))
            return false;  // the temporary file goes with `file`
        platform::killPoint(platform::kill::kMirrorWritten);
    }
    if (!file.abschliessen()) {
        writeFailed(file.fehler());
        return false;
    }
    forgetFile();
    written(path);
    m_known = platform::dateiStand(path, &m_stand);
    m_knownPath = path;
    m_inFile = int(m_records.size());
    m_keptInFile = int(m_kept.size());
    return true;
}

bool SmsQueue::appendChanges(const QString &path) {
    // The kept keys first: an append cut short never takes a record out
    // without the key it leaves behind.
    QByteArray bytes;
    for (int j = m_keptInFile; j < m_kept.size(); ++j)
        bytes += keptLine(j);
    for (int t = 0; t < m_pendingTakes; ++t)
        bytes += kTakeLine;
    for (int i = m_inFile; i < m_records.size(); ++i)
        bytes += line(i);
    if (bytes.isEmpty()) {
        written(path);
        return true;
    }
    if (!commitAllowed(path))
        return false;
    platform::Schreibfehler fehler;
    if (!platform::haengeAn(path, bytes, true, &fehler)) {
        qCWarning(lcGsm) << "cannot append to" << path << fehler.grund << "- writing it whole";
        m_known = false;
        m_fileCut = m_fileCut || !fehler.altDa;
        return writeWhole(path);
    }
    written(path);
    platform::killPoint(platform::kill::kMirrorAppended);
    m_takeLines += m_pendingTakes;
    m_pendingTakes = 0;
    m_inFile = int(m_records.size());
    m_keptInFile = int(m_kept.size());
    m_known = platform::dateiStand(path, &m_stand);
    return true;
}

GsmQueueState::GsmQueueState() : send(GSM_SendQueueFile, true), rcv(GSM_RcvQueueFile) {}

namespace {

GsmQueueState &queues() {
    return gsm::driver().Queues;
}

SmsQueue &sendQueue() {
    return queues().send;
}

SmsQueue &rcvQueue() {
    return queues().rcv;
}

bool isBinaryPayload(const QString &payload) {
    return payload.startsWith(QLatin1String("00")) || payload.startsWith(QLatin1String("01"));
}

// A log record is one line whatever it holds: a line break inside it (a
// stray CR or LF in a modem's line, a forward text of several lines) is
// written escaped as in the mirror files, so it can neither cut the line
// nor make a second one of its rest.
bool appendLine(const QString &fileName, const QString &line) {
    return platform::appendLogLine(Programm.sAppPath + fileName, escapeRecord(line));
}

}  // namespace

// --- send queue --------------------------------------------------------------

QString GSM_PayloadTooLong(const QString &payload) {
    if (isBinaryPayload(payload)) {
        const int octets = GSM_DataOctets(payload);
        if (octets > GSM_MAX_DATA_OCTETS)
            return QStringLiteral("%1 octets of data, one SMS holds %2")
                .arg(octets)
                .arg(GSM_MAX_DATA_OCTETS);
    } else {
        const int septets = GSM_TextSeptets(payload);
        if (septets > GSM_MAX_TEXT_SEPTETS)
            return QStringLiteral("a text of %1 septets, one SMS holds %2")
                .arg(septets)
                .arg(GSM_MAX_TEXT_SEPTETS);
    }
    return QString();
}

bool GSM_SendSMS(const QString &record, const QString &key) {
    const int comma = record.indexOf(QLatin1Char(','));
    const QString payload = record.mid(comma + 1);
    QString digits;
    QString refusal;
    if (folderElsewhere())
        refusal = QStringLiteral("another program has the program folder's queues");
    else if (comma < 0)
        refusal = QStringLiteral("no comma after the number");
    else if (!GSM_NormalizeNumber(record.left(comma), &digits))
        refusal = QStringLiteral("the number is no telephone number");
    else if (sendQueue().size() >= SMS_QUEUE_CAPACITY)
        refusal = QStringLiteral("the send queue is full");
    else
        refusal = GSM_PayloadTooLong(payload);
    if (!refusal.isEmpty()) {
        qCWarning(lcGsm).noquote() << "SMS not queued:" << refusal;
        return false;
    }
    sendQueue().append(digits + QLatin1Char(',') + payload, key);
    // The record is queued in any case; a mirror that cannot be written only
    // means it would not survive a restart.
    sendQueue().save();
    return true;
}

GsmSendKeys GSM_SendKeys() {
    GsmSendKeys k;
    for (int i = 0; i < sendQueue().size(); ++i)
        if (!sendQueue().keyAt(i).isEmpty())
            k.waiting << sendQueue().keyAt(i);
    k.sent = sendQueue().keptKeys();
    return k;
}

namespace {

// `schritt` for each of `keys`; the file is written once when one of them
// changed what is kept.
void mitSchluesseln(const QStringList &keys, bool (SmsQueue::*schritt)(const QString &)) {
    bool geaendert = false;
    for (const QString &key : keys)
        geaendert = (sendQueue().*schritt)(key) || geaendert;
    if (geaendert)
        sendQueue().save();
}

}  // namespace

void GSM_LetSendKeysGo(const QStringList &keys) {
    mitSchluesseln(keys, &SmsQueue::letKeyGo);
}

void GSM_KeepSendKeys(const QStringList &keys) {
    mitSchluesseln(keys, &SmsQueue::keepKey);
}

qint16 GSM_SendQueueCount() {
    return static_cast<qint16>(sendQueue().size());
}

QString GSM_SendSlot(int slot) {
    if (slot < 1 || slot > sendQueue().size())
        return QString();
    return sendQueue().at(slot - 1);
}

bool GSM_RemoveSendSlot(int slot) {
    if (slot < 1 || slot > sendQueue().size())
        return false;
    sendQueue().removeAt(slot - 1);
    sendQueue().save();
    return true;
}

bool GSM_SendNextFromQueue() {
    gsm::Driver &d = gsm::driver();
    if (d.Gsm.RegState != GSM_REG_HOME && d.Gsm.RegState != GSM_REG_ROAMING)
        return false;
    // While the file does not hold the queue as it is (a write failed),
    // nothing is sent: the removal of a record sent meanwhile could not
    // reach the file either, and a restart would send it again (and a
    // forward's key kept as sent would be lost with it). The file is tried
    // first.
    if (!sendQueue().inFile() && !sendQueue().save())
        return false;
    while (GSM_SendQueueCount() > 0 && sendQueue().inFile()) {
        const QString record = GSM_SendSlot(1);
        d.Queues.iCurSendSlot = 1;
        const int comma = record.indexOf(QLatin1Char(','));
        const QString destination = comma < 0 ? record : record.left(comma);
        const QString payload = comma < 0 ? QString() : record.mid(comma + 1);
        const bool handed = isBinaryPayload(payload) ? GSM_SendBinary(destination, payload)
                                                     : GSM_SendText(destination, payload);
        if (handed)
            return true;
        qCWarning(lcGsm) << "send record dropped, the encoder refused it:" << record;
        GSM_RemoveSendSlot(1);
    }
    return false;
}

// --- receive queue -----------------------------------------------------------

qint16 GSM_RcvQueueCount() {
    return static_cast<qint16>(rcvQueue().size());
}

QString GSM_GetRcvMsg() {
    if (rcvQueue().size() == 0)
        return QString();
    const QString record = rcvQueue().at(0);
    rcvQueue().removeAt(0);
    rcvQueue().save();
    return record;
}

GsmRcvEntry GSM_PeekRcvMsg() {
    GsmRcvEntry e;
    if (rcvQueue().size() == 0)
        return e;
    e.record = rcvQueue().at(0);
    const QString own = rcvQueue().keyAt(0);
    e.key = own.isEmpty() ? GSM_MessageKey(e.record) : own;
    e.readAgain = !own.isEmpty();
    return e;
}

bool GSM_DropRcvMsg(const QString &key) {
    if (rcvQueue().size() == 0 || GSM_PeekRcvMsg().key != key)
        return false;
    rcvQueue().removeAt(0);
    return rcvQueue().save();
}

bool GSM_RcvQueueHasKey(const QString &key) {
    for (int i = 0; i < rcvQueue().size(); ++i) {
        const QString own = rcvQueue().keyAt(i);
        if ((own.isEmpty() ? GSM_MessageKey(rcvQueue().at(i)) : own) == key)
            return true;
    }
    return false;
}

bool GSM_PutRcvQueue(const QString &record, const QString &key) {
    if (folderElsewhere())
        return false;
    if (rcvQueue().size() >= SMS_QUEUE_CAPACITY) {
        rcvQueue().save();
        return false;
    }
    rcvQueue().append(record, key == GSM_MessageKey(record) ? QString() : key);
    if (rcvQueue().save())
        return true;
    // Not on disk: leave the message where it came from rather than hold a
    // record a restart would lose.
    rcvQueue().removeAt(rcvQueue().size() - 1);
    return false;
}

QString GSM_MessageKey(const QString &record) {
    // Sender, user data and time stamp: the first three fields.
    const QString fields = record.section(QLatin1Char(','), 0, 2).toUpper();
    return QString::fromLatin1(
        QCryptographicHash::hash(fields.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString GSM_ReadAgainKey(const QString &record) {
    return GSM_MessageKey(record) + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128);
}

void GSM_SetReceiptCheck(std::function<bool(const QString &key)> check) {
    gsm::driver().Hooks.receiptCheck = std::move(check);
}

// --- the program folder ----------------------------------------------------------

bool GSM_TakeProgramFolder(platform::ProgramLock &lock) {
    gsm::Driver &d = gsm::driver();
    d.sFolderElsewhere.clear();
    d.sElsewhereHost.clear();
    d.sElsewhereLockFile.clear();
    if (lock.tryLock())
        return true;
    if (lock.error() != QLockFile::LockFailedError) {
        qCWarning(lcGsm) << "program lock not taken:" << lock.fileName() << lock.error()
                         << "- this program goes on as the folder's";
        return true;
    }
    d.sFolderElsewhere = QFileInfo(lock.fileName()).absolutePath();
    d.sElsewhereHost = lock.otherHost();
    d.sElsewhereLockFile = QFileInfo(lock.fileName()).absoluteFilePath();
    // Nothing of the folder's queues stays from before.
    d.Queues = GsmQueueState();
    qCWarning(lcGsm).noquote() << "another program runs from" << d.sFolderElsewhere << "on"
                               << (d.sElsewhereHost.isEmpty() ? QStringLiteral("this machine")
                                                              : d.sElsewhereHost)
                               << "- its queues, their files and the modem are left to it";
    platform::ui().msgBox(GSM_FolderElsewhereText(), platform::MB_OK | platform::MB_ICONINFORMATION,
                          QStringLiteral("Corvane"));
    return false;
}

bool GSM_FolderElsewhere() {
    return folderElsewhere();
}

QString GSM_FolderElsewhereText() {
    const gsm::Driver &d = gsm::driver();
    QString text = QStringLiteral("Corvane läuft bereits aus diesem Ordner:\r\n%1\r\n\r\n")
                       .arg(QDir::toNativeSeparators(d.sFolderElsewhere));
    if (!d.sElsewhereHost.isEmpty())
        text += platform::ProgramLock::otherHostText(QStringLiteral("Corvane"), d.sElsewhereHost,
                                                     d.sElsewhereLockFile) +
                QStringLiteral("\r\nStarten Sie danach dieses Corvane neu.\r\n\r\n");
    return text + QStringLiteral("Dieses Corvane arbeitet deshalb ohne Modem und lässt die Sende- "
                                 "und Empfangswarteschlange unberührt: Es empfängt und sendet "
                                 "keine SMS, damit keine doppelt gesendet wird. SMS empfängt und "
                                 "sendet nur das zuerst gestartete Corvane.");
}

// --- mirror files ------------------------------------------------------------

QString GSM_SendQueueFile() {
    return Programm.sAppPath + QStringLiteral("SMS Send.tmp");
}

QString GSM_RcvQueueFile() {
    QString exe = QStringLiteral("Corvane");
    if (QCoreApplication::instance())
        exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return Programm.sAppPath + exe + QStringLiteral(" SMS Receive.tmp");
}

bool GSM_SaveSendQueue() {
    return sendQueue().inFile() || sendQueue().save();
}

bool GSM_SendQueueInFile() {
    return sendQueue().inFile();
}

void GSM_LoadSendQueue() {
    sendQueue().load();
}

void GSM_LoadRcvQueue() {
    rcvQueue().load();
}

void GSM_LoadQueues() {
    GSM_LoadSendQueue();
    GSM_LoadRcvQueue();
}

void GSM_SetMirrorCommitHook(std::function<bool(const QString &)> hook) {
    gsm::driver().Hooks.commitHook = std::move(hook);
}

// --- SIM deletion ------------------------------------------------------------

int GSM_NextSimDeleteSlot() {
    const gsm::Driver &d = gsm::driver();
    for (int slot = (d.GsmConfig.lModemTyp == 5 ? 0 : 1); slot < SIM_SLOT_COUNT; ++slot) {
        if (d.Queues.bSimDelete[slot])
            return slot;
    }
    return -1;
}

bool GSM_DeleteNextMsg() {
    const int slot = GSM_NextSimDeleteSlot();
    if (slot < 0)
        return false;
    GSM_CmdCMGD(slot);
    return true;
}

// --- logs --------------------------------------------------------------------

bool GSM_LogReceived(QString &header, QString &pdu) {
    header = GSM_CleanReceivedHeader(header);
    if (!GSM_StripServiceCentre(pdu))
        return false;
    const QString stamp = platform::now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    appendLine(QStringLiteral("SMS Receive.txt"),
               stamp + QLatin1Char(' ') + header + QLatin1Char(',') + pdu);
    platform::killPoint(platform::kill::kLogged);
    return true;
}

bool GSM_LogSent(const QString &record) {
    const QString stamp = platform::now().toString(QStringLiteral("dd.MM.yyyy HH.mm.ss"));
    return appendLine(QStringLiteral("SMS Send.txt"), stamp + QLatin1Char(' ') + record);
}

// --- decoding into the receive queue ------------------------------------------

PduDecodeResult GSM_DecodePdu(const QString &header, const QString &pdu, bool fromLog) {
    QString record;
    if (!GSM_BuildRcvRecord(pdu, fromLog, &record))
        return PduDecodeResult::Malformed;
    if (fromLog) {
        // Read in again on purpose: decoded even when it was stored before.
        return GSM_PutRcvQueue(record, GSM_ReadAgainKey(record)) ? PduDecodeResult::Queued
                                                                 : PduDecodeResult::NotQueued;
    }
    // A message already waiting in the queue or already stored is not taken
    // again; its SIM copy may go.
    const QString key = GSM_MessageKey(record);
    const auto &receiptCheck = gsm::driver().Hooks.receiptCheck;
    const bool known = GSM_RcvQueueHasKey(key) || (receiptCheck && receiptCheck(key));
    if (!known) {
        // The SIM copy is the only other copy: it may go only once the record
        // is queued and on disk.
        if (!GSM_PutRcvQueue(record))
            return PduDecodeResult::NotQueued;
        platform::killPoint(platform::kill::kQueued);
    }

    const int slot = GSM_HeaderSlot(header);
    if (slot >= 0) {
        gsm::Driver &d = gsm::driver();
        const qint32 typ = d.GsmConfig.lModemTyp;
        if (!((typ == 4 || typ == 5) && d.Gsm.bCmgrFallback))
            d.Queues.bSimDelete[slot] = true;
        if (slot > 9 && typ == 1)
            d.Gsm.bGetNewSMS = true;
    }
    return known ? PduDecodeResult::AlreadyReceived : PduDecodeResult::Queued;
}

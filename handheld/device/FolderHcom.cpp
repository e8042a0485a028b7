/*
 * Plays the serial handheld out of a local folder. An operation call examines the folder at once,
 * stores what it found in the channel's one Pending and normally returns 213. HCOMGetResult then
 * counts down the configured polls and passes to finish, where a deletion, a transfer or a change
 * of folder takes effect. A channel has to be obtained, opened, checked with HCOMCheckConnect and
 * polled to a 0 before the other device operations accept it. Local names travel as raw bytes,
 * because a code page 437 name may not survive a trip through QString.
 */
#include "handheld/device/FolderHcom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exchange/Codepage.h"
#include "handheld/device/DeviceNames.h"

namespace kartex {

// Bytes behind the text keep their old value: "50 %" written over "100 %" leaves "50 %%", so a
// caller that reuses a buffer has to fill it with blanks first.
void putResultText(QByteArray &buffer, const QByteArray &text) {
    const qsizetype n = qMin(buffer.size(), text.size());
    for (qsizetype i = 0; i < n; ++i)
        buffer[i] = text[i];
}

QByteArray directoryLine(const QByteArray &dosName, qint64 size, bool folder,
                         const QDateTime &modified) {
    // The widths 12 + 1 + 10 + 6 + 1 put the date at column 31, and its 14 characters end at 44.
    // The name is cut as well as padded, since a longer one would push the later columns to the
    // right.
    QByteArray line = dosName.left(12).leftJustified(12, ' ');
    line += ' ';
    line += QByteArray::number(size).rightJustified(10, ' ');
    line += QByteArray(folder ? "D" : "").leftJustified(6, ' ');
    line += ' ';
    line += modified.toString(QStringLiteral("dd.MM.yy HH:mm")).toLatin1();
    return line.leftJustified(100, ' ');
}

// What an operation found out when it started, kept until its result is due. Paths are not looked
// up again, so a file that vanishes in between shows up as a failed unlink or read.
struct FolderHcom::Pending {
    HcomOp op = HcomOp::CheckConnect;
    int pollsLeft = 0;
    int pollsDone = 0;
    bool fails = false;
    QByteArray text;          // free space
    QList<QByteArray> lines;  // listing, delivered front first
    QByteArray deviceFile;    // local path of the device file (transfers, delete)
    QByteArray folder;        // set directory: the folder below the root
    QString pcPath;
};

// A default Channel is the closed state. Opening and closing assign a fresh one, which drops the
// connection, the silence, the broken link, the current folder and the pending operation together.
struct FolderHcom::Channel {
    int port = 0;  // 0: not open
    bool connected = false;
    bool gone = false;  // the link broke; nothing answers any more
    bool silent = false;
    int linesBeforeSilence = 0;
    QByteArray current;  // current device folder below the root ("" = "C:\")
    std::optional<Pending> pending;
};

enum class Lookup {
    Found,
    Missing,
    Unreadable
};

struct FolderHcom::Found {
    Lookup state = Lookup::Missing;
    QByteArray path;  // local bytes
};

namespace {

// A local entry as the device sees it: its DOS name and, when it cannot be
// one, why.
struct DosEntry {
    QByteArray local;
    QByteArray dos;
    QString shown;
    std::optional<NameProblem> problem;
};

DosEntry dosEntry(const QByteArray &local) {
    DosEntry e;
    e.local = local;
    if (const auto text = textName(local)) {
        e.dos = toDosName(*text);  // a character code page 437 lacks becomes "?"
        e.shown = *text;
    } else {
        e.dos = local;  // code page 437, as the device wrote it
        e.shown = Konvertiere_DOS2Win(fromDosName(local));
    }
    // "TALVIN." becomes "TALVIN", while "..." shrinks to ".." and stops there, so that the check
    // below can refuse it.
    while (e.dos.endsWith('.') && e.dos != "." && e.dos != "..")
        e.dos.chop(1);
    static const QByteArray notInDosNames = "\\/:*?\"<>|";
    for (const char ch : std::as_const(e.dos)) {
        // The cast matters where char is signed: "ü" (0x81) would be negative and count as a
        // control character. A real control character overrides an earlier ForeignCharacters; the
        // test on e.problem bars the reverse.
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
            e.problem = NameProblem::Unreadable;
        else if (!e.problem && notInDosNames.contains(ch))
            e.problem = NameProblem::ForeignCharacters;
    }
    if (e.problem)
        return e;
    // One reason is kept per name, and blanks are tested before length: a name of 13 characters
    // that ends in a blank is reported as Blanks.
    if (e.dos.isEmpty() || e.dos == "." || e.dos == "..")
        e.problem = NameProblem::Unreadable;
    else if (e.dos.startsWith(' ') || e.dos.endsWith(' '))
        e.problem = NameProblem::Blanks;
    else if (e.dos.size() > 12)
        e.problem = NameProblem::TooLong;
    return e;
}

QByteArray dosWithoutTrailingDots(QByteArray dos) {
    while (dos.endsWith('.') && dos != "." && dos != "..")
        dos.chop(1);
    return dos;
}

bool statOf(const QByteArray &path, struct stat *st) {
    return ::stat(path.constData(), st) == 0;
}

bool isDir(const QByteArray &path) {
    struct stat st {};
    return statOf(path, &st) && S_ISDIR(st.st_mode);
}

bool isFile(const QByteArray &path) {
    struct stat st {};
    return statOf(path, &st) && S_ISREG(st.st_mode);
}

QDateTime modified(const struct stat &st) {
    return QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
}

QDateTime toMinute(const QDateTime &t) {
    QDateTime m = t;
    m.setTime(QTime(t.time().hour(), t.time().minute()));
    return m;
}

QByteArray lastPart(const QByteArray &path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// Takes the path as bytes and opens it directly, since QFile would need a name that decodes to
// text. After a failure `bytes` may hold the part read so far.
bool readLocal(const QByteArray &path, QByteArray *bytes) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char block[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes->append(block, n);
    }
    ::close(fd);
    return ok;
}

// Writes the file at the local path `path` through the checked writer. A
// name that is no text (code page 437 bytes) cannot be handed to the writer:
// the file is written under a text name beside it and renamed in one step.
bool writeLocal(const QByteArray &path, const QByteArray &bytes, platform::Schreibfehler *fehler) {
    const QString text = QFile::decodeName(path);
    if (QFile::encodeName(text) == path)
        return platform::schreibeDatei(text, bytes, fehler);
    const QByteArray folder = path.left(path.lastIndexOf('/'));
    const QString folderText = QFile::decodeName(folder);
    if (QFile::encodeName(folderText) != folder) {
        *fehler = {text, QStringLiteral("Der Name des Ordners ist in keinem lesbaren Zeichensatz"), EINVAL};
        return false;
    }
    const QString temp = folderText + QStringLiteral("/.hcom-") +
                         QString::number(QRandomGenerator::global()->generate(), 16);
    if (!platform::schreibeDatei(temp, bytes, fehler))
        return false;
    if (::rename(QFile::encodeName(temp).constData(), path.constData()) != 0) {
        // Saved first, because unlink may overwrite errno.
        const int e = errno;
        ::unlink(QFile::encodeName(temp).constData());
        *fehler = {text, platform::systemGrund(e), e};
        return false;
    }
    return true;
}

}  // namespace

FolderHcom::FolderHcom() = default;
FolderHcom::~FolderHcom() = default;

void FolderHcom::setPortFolder(int port, const QString &folder) {
    if (port >= 1 && port <= 4)
        m_ports[port - 1] = folder;
}

QString FolderHcom::portFolder(int port) const {
    return (port >= 1 && port <= 4) ? m_ports[port - 1] : QString();
}

// cleanPath removes a trailing slash, so that adding '/' and a name gives one separator and
// HCOMSetDirectory can cut the root off by its length. The port's folder is read anew on each
// call.
QByteArray FolderHcom::root(const Channel &c) const {
    return QFile::encodeName(QDir::cleanPath(portFolder(c.port)));
}

QByteArray FolderHcom::currentFolder(const Channel &c) const {
    return c.current.isEmpty() ? root(c) : root(c) + '/' + c.current;
}

bool FolderHcom::deviceThere(const Channel &c) const {
    return isDir(root(c));
}

FolderHcom::Channel *FolderHcom::channel(qint32 ch) {
    auto it = m_channels.find(ch);
    return it == m_channels.end() ? nullptr : &it->second;
}

FolderHcom::Channel *FolderHcom::connectedChannel(qint32 ch) {
    Channel *c = channel(ch);
    return (c && c->port && c->connected && !c->gone) ? c : nullptr;
}

// Walks the path part by part, matching each part by DOS name against the entries of the folder
// reached so far, and collects the local spelling: "C:\OVIN\NEU" under the root "/a/dev" may end
// as "/a/dev/ovin/Neu". The last part can be a file or a folder; callers test which.
FolderHcom::Found FolderHcom::resolve(const Channel &c, const QByteArray &devicePath) const {
    QByteArray s = devicePath;
    QByteArray dir = currentFolder(c);
    // The drive alone does not make a path absolute: "C:NEU" is still taken from the current
    // folder, as in DOS.
    if (s.size() >= 2 && (s[0] == 'C' || s[0] == 'c') && s[1] == ':')
        s = s.mid(2);
    if (s.startsWith('\\')) {
        dir = root(c);
        s = s.mid(1);
    }
    // HCOMGetDirectory passes the folder part with its last backslash, which would otherwise leave
    // an empty last part.
    if (s.endsWith('\\'))
        s.chop(1);
    if (s.isEmpty())
        return {Lookup::Found, dir};
    // Serves as a test here; the parts themselves are split from the bytes below. It refuses "..",
    // "." and empty parts. fromLatin1 makes one character of each byte, so code page 437 bytes are
    // not lost in the conversion.
    if (!splitDevicePath(QString::fromLatin1(s)))
        return {Lookup::Missing, {}};
    for (const QByteArray &part : s.split('\\')) {
        const auto names = readFolder(dir);
        // errno is read directly after readFolder, before another call can change it. A file in
        // the middle of the path gives ENOTDIR and counts as missing.
        if (!names)
            return {errno == ENOENT || errno == ENOTDIR ? Lookup::Missing : Lookup::Unreadable,
                    {}};
        // Two lists in step: the index of a DOS name is the index of its local name. Entries with
        // a problem go into neither, so a name left out of listings cannot be reached by path
        // either.
        QList<QByteArray> dosNames;
        QList<QByteArray> locals;
        for (const QByteArray &local : *names) {
            const DosEntry e = dosEntry(local);
            if (!e.problem) {
                dosNames << e.dos;
                locals << local;
            }
        }
        const auto picked = pickName(dosNames, dosWithoutTrailingDots(part), dosNameKey);
        if (!picked)
            return {Lookup::Missing, {}};
        dir += '/' + locals.at(dosNames.indexOf(*picked));
    }
    return {Lookup::Found, dir};
}

qint64 FolderHcom::freeBytes(const Channel &c) const {
    if (faults.freeSpace)
        return *faults.freeSpace;
    return QStorageInfo(QFile::decodeName(root(c))).bytesAvailable();
}

qint32 FolderHcom::HCOMGetVersion(QByteArray &buffer) {
    putResultText(buffer, "HCOM Geraeteordner 1.0");
    return HCOM_DONE;
}

qint32 FolderHcom::HCOMGetFreeChannel(qint32 &ch) {
    if (faults.failing.contains(HcomOp::GetFreeChannel))
        return HCOM_FAILED;
    ch = m_nextChannel++;
    m_channels[ch] = Channel{};
    return HCOM_DONE;
}

qint32 FolderHcom::HCOMOpenChannel(qint32 ch, const QByteArray &port) {
    Channel *c = channel(ch);
    const QByteArray p = port.trimmed().toUpper();
    // "COM3" gives 3; "COMA" gives 17, which the range test below refuses, and a text of another
    // form gives 0.
    const int n = (p.size() == 4 && p.startsWith("COM")) ? p.at(3) - '0' : 0;
    if (!c || c->port || n < 1 || n > 4 || portFolder(n).isEmpty() ||
        faults.failing.contains(HcomOp::OpenChannel))
        return HCOM_FAILED;
    *c = Channel{};
    c->port = n;
    portLog << QStringLiteral("open COM%1").arg(n);
    return HCOM_DONE;
}

qint32 FolderHcom::HCOMCloseChannel(qint32 ch) {
    Channel *c = channel(ch);
    if (c && c->port) {
        portLog << QStringLiteral("close COM%1").arg(c->port);
        *c = Channel{};
    }
    return HCOM_DONE;
}

// Makes `p` the pending operation, replacing one still running. With pendingPolls at 2,
// HCOMGetResult answers 213 twice before the result.
qint32 FolderHcom::start(Channel &c, HcomOp op, Pending p) {
    m_writeError = {};
    p.op = op;
    p.pollsLeft = faults.pendingPolls;
    p.fails = p.fails || faults.failing.contains(op);
    // The flag stays set until the channel is opened or closed anew. HCOMGetResult goes quiet when
    // the line count is used up, which for an operation other than a listing is at once.
    if (faults.silentFrom == op) {
        c.silent = true;
        c.linesBeforeSilence = op == HcomOp::GetDirectory ? faults.linesBeforeSilence : 0;
    }
    c.pending = std::move(p);
    return HCOM_PENDING;
}

qint32 FolderHcom::HCOMCheckConnect(qint32 ch, qint32) {
    Channel *c = channel(ch);
    if (!c || !c->port || c->gone)
        return HCOM_FAILED;
    Pending p;
    p.fails = !deviceThere(*c);
    return start(*c, HcomOp::CheckConnect, std::move(p));
}

qint32 FolderHcom::HCOMGetFreeSpace(qint32 ch, qint32) {
    Channel *c = connectedChannel(ch);
    if (!c)
        return HCOM_FAILED;
    Pending p;
    // Without its folder the operation still starts, with an empty Pending: HCOMGetResult answers
    // 213 while the folder is missing and does not get as far as finish.
    if (deviceThere(*c)) {
        // The result field has 7 characters: 512 becomes four blanks and "512", 12000000 becomes
        // 9999999, and the -1 of an invalid QStorageInfo becomes 0.
        const qint64 free = qBound<qint64>(0, freeBytes(*c), kMaxFreeSpace);
        p.text = QByteArray::number(free).rightJustified(7, ' ');
    }
    return start(*c, HcomOp::GetFreeSpace, std::move(p));
}

qint32 FolderHcom::HCOMGetDirectory(qint32 ch, const QByteArray &pattern) {
    Channel *c = connectedChannel(ch);
    if (!c)
        return HCOM_FAILED;
    m_unlisted.clear();
    if (!deviceThere(*c))
        return start(*c, HcomOp::GetDirectory, Pending{});
    // "C:\OVIN\NEU\*.ovd" splits into "C:\OVIN\NEU\" and "*.ovd". Without a backslash lastIndexOf
    // gives -1, the folder part is empty and the current folder is listed.
    const qsizetype cut = pattern.lastIndexOf('\\');
    QByteArray names = pattern.mid(cut + 1);
    if (names.isEmpty())
        names = "*";
    Pending p;
    const Found dir = resolve(*c, pattern.left(cut + 1));
    if (dir.state == Lookup::Unreadable)
        return HCOM_FAILED;
    if (dir.state == Lookup::Missing || !isDir(dir.path)) {
        p.fails = true;  // nothing to list
        return start(*c, HcomOp::GetDirectory, std::move(p));
    }
    const auto entries = readFolder(dir.path);
    if (!entries)
        return HCOM_FAILED;
    for (const QByteArray &local : *entries) {
        struct stat st {};
        const DosEntry e = dosEntry(local);
        if (!dosNameMatches(names, e.dos) || !statOf(dir.path + '/' + local, &st))
            continue;
        const bool folder = S_ISDIR(st.st_mode);
        if (e.problem) {
            if (!folder)
                m_unlisted << UnlistedFile{e.shown, *e.problem};
            continue;
        }
        p.lines << directoryLine(e.dos, folder ? 0 : qint64(st.st_size), folder, modified(st));
    }
    return start(*c, HcomOp::GetDirectory, std::move(p));
}

qint32 FolderHcom::HCOMSetDirectory(qint32 ch, const QByteArray &folder) {
    Channel *c = connectedChannel(ch);
    if (!c)
        return HCOM_FAILED;
    Pending p;
    if (deviceThere(*c)) {
        const Found dir = resolve(*c, folder);
        p.fails = dir.state != Lookup::Found || !isDir(dir.path);
        // With the root "/a/dev", "/a/dev/OVIN" leaves "OVIN", and the root itself leaves "",
        // which currentFolder reads as the root.
        if (!p.fails)
            p.folder = dir.path.mid(root(*c).size() + 1);
    }
    return start(*c, HcomOp::SetDirectory, std::move(p));
}

FolderHcom::Pending FolderHcom::onFile(const Channel &c, const QByteArray &devicePath) const {
    Pending p;
    if (!deviceThere(c))
        return p;
    const Found file = resolve(c, devicePath);
    p.fails = file.state != Lookup::Found || !isFile(file.path);
    p.deviceFile = file.path;
    return p;
}

qint32 FolderHcom::HCOMDeleteFile(qint32 ch, const QByteArray &name) {
    Channel *c = connectedChannel(ch);
    if (!c)
        return HCOM_FAILED;
    return start(*c, HcomOp::DeleteFile, onFile(*c, name));
}

qint32 FolderHcom::HCOMReceiveFile(qint32 ch, const QString &pcPath) {
    Channel *c = connectedChannel(ch);
    if (!c)
        return HCOM_FAILED;
    Pending p = onFile(*c, toDosName(QFileInfo(pcPath).fileName()));
    p.pcPath = pcPath;
    return start(*c, HcomOp::ReceiveFile, std::move(p));
}

qint32 FolderHcom::HCOMTransmitFile(qint32 ch, const QString &pcPath) {
    Channel *c = connectedChannel(ch);
    if (!c)
        return HCOM_FAILED;
    Pending p;
    p.pcPath = pcPath;
    if (!deviceThere(*c))
        return start(*c, HcomOp::TransmitFile, std::move(p));
    // Into the current folder, over the file of the same DOS name; a new
    // file takes the PC file's name without trailing dots, as DOS does.
    QString name = QFileInfo(pcPath).fileName();
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    const DosEntry e = dosEntry(QFile::encodeName(name));
    const QByteArray dir = currentFolder(*c);
    // A "mess1.ovd" sent to a folder whose one match is "MESS1.OVD" overwrites that file and keeps
    // its spelling.
    const Found existing = resolve(*c, e.dos);
    p.deviceFile = existing.state == Lookup::Found ? existing.path
                                                   : dir + '/' + QFile::encodeName(name);
    // A missing device file is fine here, as it will be created; an unreadable folder, or a folder
    // that already has the name, is not.
    p.fails = e.problem || existing.state == Lookup::Unreadable ||
              !QFileInfo(pcPath).isFile() || isDir(p.deviceFile);
    return start(*c, HcomOp::TransmitFile, std::move(p));
}

qint32 FolderHcom::HCOMGetResult(qint32 ch, qint32 &progress, QByteArray &buffer) {
    Channel *c = channel(ch);
    if (!c || !c->port || c->gone || !c->pending)
        return HCOM_FAILED;
    if (c->silent && c->linesBeforeSilence <= 0)
        return HCOM_PENDING;
    // The test on connected lets a first HCOMCheckConnect with no folder behind the port report
    // 210 instead of staying at 213.
    if (c->connected && !deviceThere(*c))
        return HCOM_PENDING;  // the device went away: it answers no more
    Pending &p = *c->pending;
    if (p.pollsLeft > 0) {
        --p.pollsLeft;
        ++p.pollsDone;
        if (p.op == HcomOp::ReceiveFile || p.op == HcomOp::TransmitFile) {
            // With pendingPolls at 3 the polls show 25, 50 and 75; the + 1 leaves 100 for transfer
            // to set.
            progress = p.pollsDone * 100 / (faults.pendingPolls + 1);
            putResultText(buffer, QByteArray::number(progress) + " %");
        }
        return HCOM_PENDING;
    }
    return finish(*c, progress, buffer);
}

qint32 FolderHcom::nextLine(Channel &c, QByteArray &buffer) {
    Pending &p = *c.pending;
    if (p.lines.isEmpty()) {
        c.pending.reset();
        return HCOM_FAILED;  // the end of the listing
    }
    putResultText(buffer, p.lines.takeFirst());
    p.pollsLeft = faults.pendingPolls;
    p.pollsDone = 0;
    if (c.silent)
        --c.linesBeforeSilence;
    return HCOM_DONE;
}

qint32 FolderHcom::finish(Channel &c, qint32 &progress, QByteArray &buffer) {
    Pending &p = *c.pending;
    // A listing that failed at its start takes the branch below and ends with the same 210 as an
    // exhausted one.
    if (p.op == HcomOp::GetDirectory && !p.fails)
        return nextLine(c, buffer);
    if (p.fails) {
        c.pending.reset();
        return HCOM_FAILED;
    }
    qint32 result = HCOM_DONE;
    switch (p.op) {
    case HcomOp::CheckConnect:
        c.connected = true;
        break;
    case HcomOp::GetFreeSpace:
        putResultText(buffer, p.text);
        break;
    case HcomOp::SetDirectory:
        c.current = p.folder;
        break;
    case HcomOp::DeleteFile:
        result = ::unlink(p.deviceFile.constData()) == 0 ? HCOM_DONE : HCOM_FAILED;
        if (result == HCOM_DONE)
            deviceLog << QStringLiteral("delete ") + QFile::decodeName(lastPart(p.deviceFile));
        break;
    case HcomOp::ReceiveFile:
        result = transfer(c, progress);
        break;
    case HcomOp::TransmitFile:
        result = transfer(c, progress);
        if (result == HCOM_DONE)
            deviceLog << QStringLiteral("send ") + QFile::decodeName(lastPart(p.deviceFile));
        break;
    default:
        break;
    }
    if (c.pending)
        c.pending.reset();
    return result;
}

// Reads the source whole before writing anything, so an unreadable source leaves the target as it
// was and m_writeError empty.
qint32 FolderHcom::transfer(Channel &c, qint32 &progress) {
    const Pending &p = *c.pending;
    const bool receive = p.op == HcomOp::ReceiveFile;
    m_writeError = {};
    QByteArray bytes;
    if (!readLocal(receive ? p.deviceFile : QFile::encodeName(p.pcPath), &bytes))
        return HCOM_FAILED;
    const QByteArray target = receive ? QFile::encodeName(p.pcPath) : p.deviceFile;
    if (!receive && (faults.diskFull || (faults.freeSpace && bytes.size() > *faults.freeSpace))) {
        // Refused as a full disk refuses the file: the old one stays.
        m_writeError = {QFile::decodeName(target), platform::systemGrund(ENOSPC), ENOSPC};
        m_writeError.altDa = isFile(target);
        return HCOM_FAILED;
    }
    if (faults.disconnectMidTransfer) {
        platform::Schreibfehler ignored;
        // Of 101 bytes 50 are written. The writer's error is dropped, because the answer is 210 in
        // either case and lastWriteError stays empty.
        writeLocal(target, bytes.left(bytes.size() / 2), &ignored);
        c.gone = true;
        return HCOM_FAILED;
    }
    if (!writeLocal(target, bytes, &m_writeError))
        return HCOM_FAILED;
    if (receive) {
        // The PC file gets the device file's time, to the listing's minute.
        struct stat st {};
        QFile f(p.pcPath);
        // setFileTime needs an open file. If the times cannot be set, the transfer still ends with
        // 0.
        if (statOf(p.deviceFile, &st) && f.open(QIODevice::ReadOnly)) {
            const QDateTime t = toMinute(modified(st));
            f.setFileTime(t, QFileDevice::FileModificationTime);
            f.setFileTime(t, QFileDevice::FileAccessTime);
        }
    }
    progress = 100;
    return HCOM_DONE;
}

}  // namespace kartex

#include "handheld/device/FolderHcom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include "handheld/device/DeviceNames.h"

namespace kartex {

void putResultText(QByteArray &buffer, const QByteArray &text) {
    const qsizetype n = qMin(buffer.size(), text.size());
    for (qsizetype i = 0; i < n; ++i)
        buffer[i] = text[i];
}

QByteArray directoryLine(const QByteArray &dosName, qint64 size, bool folder,
                         const QDateTime &modified) {
    QByteArray line = dosName.left(12).leftJustified(12, ' ');
    line += ' ';
    line += QByteArray::number(size).rightJustified(10, ' ');
    line += QByteArray(folder ? "D" : "").leftJustified(6, ' ');
    line += ' ';
    line += modified.toString(QStringLiteral("dd.MM.yy HH:mm")).toLatin1();
    return line.leftJustified(100, ' ');
}

struct FolderHcom::Pending {
    HcomOp op = HcomOp::CheckConnect;
    int pollsLeft = 0;
    int pollsDone = 0;
    bool fails = false;
    QByteArray text;          // free space
    QList<QByteArray> lines;  // listing, delivered front first
    QString deviceFile;       // local path of the device file (transfers, delete)
    QString folder;           // set directory: the folder below the root
    QString pcPath;
};

struct FolderHcom::Channel {
    int port = 0;  // 0: not open
    bool connected = false;
    bool gone = false;  // the link broke; nothing answers any more
    bool silent = false;
    int linesBeforeSilence = 0;
    QString current;  // current device folder below the root ("" = "C:\")
    std::optional<Pending> pending;
};

namespace {

bool sameDosName(const QString &local, const QByteArray &dos) {
    return foldDosName(toDosName(local)) == foldDosName(dos);
}

// A local name the device can hold: at most 12 characters in code page 437,
// each of which the code pages have.
std::optional<QByteArray> dosNameOf(const QString &local) {
    const QByteArray dos = toDosName(local);
    if (dos.size() > 12 || dos.count('?') != local.count(QLatin1Char('?')))
        return std::nullopt;
    return dos;
}

QDateTime toMinute(const QDateTime &t) {
    QDateTime m = t;
    m.setTime(QTime(t.time().hour(), t.time().minute()));
    return m;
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

QString FolderHcom::root(const Channel &c) const {
    return QDir::cleanPath(portFolder(c.port));
}

FolderHcom::Channel *FolderHcom::channel(qint32 ch) {
    auto it = m_channels.find(ch);
    return it == m_channels.end() ? nullptr : &it->second;
}

FolderHcom::Channel *FolderHcom::connectedChannel(qint32 ch) {
    Channel *c = channel(ch);
    return (c && c->port && c->connected && !c->gone) ? c : nullptr;
}

std::optional<QString> FolderHcom::resolve(const Channel &c, const QByteArray &devicePath) const {
    QString s = QString::fromLatin1(devicePath);
    QString dir = c.current.isEmpty() ? root(c) : root(c) + QLatin1Char('/') + c.current;
    if (s.startsWith(QLatin1String("C:"), Qt::CaseInsensitive))
        s = s.mid(2);
    if (s.startsWith(QLatin1Char('\\'))) {
        dir = root(c);
        s = s.mid(1);
    }
    if (s.endsWith(QLatin1Char('\\')))
        s.chop(1);
    if (s.isEmpty())
        return dir;
    const auto parts = splitDevicePath(s);
    if (!parts)
        return std::nullopt;
    for (const QString &part : *parts) {
        const QByteArray dos = part.toLatin1();
        const QString name =
            findEntry(QDir(dir), [&](const QString &local) { return sameDosName(local, dos); });
        if (name.isEmpty())
            return std::nullopt;
        dir += QLatin1Char('/') + name;
    }
    return dir;
}

qint64 FolderHcom::freeBytes(const Channel &c) const {
    if (faults.freeSpace)
        return *faults.freeSpace;
    return QStorageInfo(root(c)).bytesAvailable();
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

qint32 FolderHcom::start(Channel &c, HcomOp op, Pending p) {
    p.op = op;
    p.pollsLeft = faults.pendingPolls;
    p.fails = p.fails || faults.failing.contains(op);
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
    p.fails = !QFileInfo(root(*c)).isDir();
    return start(*c, HcomOp::CheckConnect, std::move(p));
}

qint32 FolderHcom::HCOMGetFreeSpace(qint32 ch, qint32) {
    Channel *c = connectedChannel(ch);
    if (!c)
        return HCOM_FAILED;
    Pending p;
    const qint64 free = qBound<qint64>(0, freeBytes(*c), kMaxFreeSpace);
    p.text = QByteArray::number(free).rightJustified(7, ' ');
    return start(*c, HcomOp::GetFreeSpace, std::move(p));
}

qint32 FolderHcom::HCOMGetDirectory(qint32 ch, const QByteArray &pattern) {
    Channel *c = connectedChannel(ch);
    if (!c)
        return HCOM_FAILED;
    const qsizetype cut = pattern.lastIndexOf('\\');
    QByteArray names = pattern.mid(cut + 1);
    if (names.isEmpty())
        names = "*";
    Pending p;
    const auto dir = resolve(*c, pattern.left(cut + 1));
    if (!dir || !QFileInfo(*dir).isDir()) {
        p.fails = true;
        return start(*c, HcomOp::GetDirectory, std::move(p));
    }
    const QFileInfoList entries = QDir(*dir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : entries) {
        const auto dos = dosNameOf(fi.fileName());
        if (dos && dosNameMatches(names, *dos))
            p.lines << directoryLine(*dos, fi.isDir() ? 0 : fi.size(), fi.isDir(), fi.lastModified());
    }
    return start(*c, HcomOp::GetDirectory, std::move(p));
}

qint32 FolderHcom::HCOMSetDirectory(qint32 ch, const QByteArray &folder) {
    Channel *c = connectedChannel(ch);
    if (!c)
        return HCOM_FAILED;
    Pending p;
    const auto dir = resolve(*c, folder);
    p.fails = !dir || !QFileInfo(*dir).isDir();
    if (!p.fails)
        p.folder = QDir(root(*c)).relativeFilePath(*dir);
    if (p.folder == QLatin1String("."))
        p.folder.clear();
    return start(*c, HcomOp::SetDirectory, std::move(p));
}

FolderHcom::Pending FolderHcom::onFile(const Channel &c, const QByteArray &devicePath) const {
    Pending p;
    const auto file = resolve(c, devicePath);
    p.fails = !file || !QFileInfo(*file).isFile();
    p.deviceFile = file.value_or(QString());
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
    // Into the current folder, over a file of the same name in any case.
    const QString name = QFileInfo(pcPath).fileName();
    const QString dir = *resolve(*c, QByteArray());
    const QByteArray dos = toDosName(name);
    QString existing =
        findEntry(QDir(dir), [&](const QString &local) { return sameDosName(local, dos); });
    p.deviceFile = dir + QLatin1Char('/') + (existing.isEmpty() ? name : existing);
    p.fails = !dosNameOf(name) || !QFileInfo(pcPath).isFile() || QFileInfo(p.deviceFile).isDir();
    p.pcPath = pcPath;
    return start(*c, HcomOp::TransmitFile, std::move(p));
}

qint32 FolderHcom::HCOMGetResult(qint32 ch, qint32 &progress, QByteArray &buffer) {
    Channel *c = channel(ch);
    if (!c || !c->port || c->gone || !c->pending)
        return HCOM_FAILED;
    if (c->silent && c->linesBeforeSilence <= 0)
        return HCOM_PENDING;
    Pending &p = *c->pending;
    if (p.pollsLeft > 0) {
        --p.pollsLeft;
        ++p.pollsDone;
        if (p.op == HcomOp::ReceiveFile || p.op == HcomOp::TransmitFile) {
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
        result = QFile::remove(p.deviceFile) ? HCOM_DONE : HCOM_FAILED;
        if (result == HCOM_DONE)
            deviceLog << QStringLiteral("delete ") + QFileInfo(p.deviceFile).fileName();
        break;
    case HcomOp::ReceiveFile:
        result = transfer(c, progress);
        break;
    case HcomOp::TransmitFile:
        result = transfer(c, progress);
        if (result == HCOM_DONE)
            deviceLog << QStringLiteral("send ") + QFileInfo(p.deviceFile).fileName();
        break;
    default:
        break;
    }
    if (c.pending)
        c.pending.reset();
    return result;
}

namespace {

bool writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

qint32 FolderHcom::transfer(Channel &c, qint32 &progress) {
    const Pending &p = *c.pending;
    const bool receive = p.op == HcomOp::ReceiveFile;
    QFile src(receive ? p.deviceFile : p.pcPath);
    if (!src.open(QIODevice::ReadOnly))
        return HCOM_FAILED;
    const QByteArray bytes = src.readAll();
    const QString target = receive ? p.pcPath : p.deviceFile;
    if (!receive && (faults.diskFull || bytes.size() > freeBytes(c)))
        return HCOM_FAILED;
    if (faults.disconnectMidTransfer) {
        writeAll(target, bytes.left(bytes.size() / 2));
        c.gone = true;
        return HCOM_FAILED;
    }
    if (!writeAll(target, bytes))
        return HCOM_FAILED;
    if (receive) {
        const QDateTime t = toMinute(QFileInfo(p.deviceFile).lastModified());
        QFile f(target);
        if (f.open(QIODevice::ReadWrite)) {
            f.setFileTime(t, QFileDevice::FileModificationTime);
            f.setFileTime(t, QFileDevice::FileAccessTime);
        }
    }
    progress = 100;
    return HCOM_DONE;
}

}  // namespace kartex

#include "handheld/device/FolderCeRemote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include "handheld/device/DeviceNames.h"

namespace kartex {

struct FolderCeRemote::Search {
    QStringList paths;  // local paths of the entries still to deliver
};

namespace {

bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

FolderCeRemote::FolderCeRemote(const QString &root) : m_root(QDir::cleanPath(root)) {
    if (root.isEmpty())
        m_root.clear();
}

FolderCeRemote::~FolderCeRemote() = default;

bool FolderCeRemote::fail(quint32 error) {
    m_lastError = error;
    return false;
}

bool FolderCeRemote::usable() {
    if (!m_initialised || m_gone || m_root.isEmpty() || !QFileInfo(m_root).isDir())
        return fail(CE_ERROR_NOT_CONNECTED);
    return true;
}

bool FolderCeRemote::ready(CeOp op) {
    if (!usable())
        return false;
    return !faults.failing.contains(op) || fail(CE_ERROR_ACCESS_DENIED);
}

std::optional<std::pair<QString, QString>> FolderCeRemote::resolvePair(const QString &from,
                                                                      const QString &to) {
    const auto src = resolve(from, false);
    if (!src)
        return std::nullopt;
    const auto dst = resolve(to, true);
    if (!dst)
        return std::nullopt;
    return std::make_pair(*src, *dst);
}

qint32 FolderCeRemote::CeRapiInitEx() {
    m_initialised = true;
    return 0;
}

qint32 FolderCeRemote::CeRapiUninit() {
    m_initialised = false;
    m_files.clear();
    m_searches.clear();
    return 0;
}

bool FolderCeRemote::CeGetVersionEx(CeOsVersionInfo &info) {
    if (!usable() || faults.failing.contains(CeOp::Connect))
        return fail(CE_ERROR_NOT_CONNECTED);
    info.major = 4;
    info.minor = 20;
    info.build = 1088;
    info.platformId = 3;
    info.servicePack = QStringLiteral("Geraeteordner");
    return true;
}

std::optional<QString> FolderCeRemote::resolve(const QString &devicePath, bool newLast) {
    QString s = devicePath;
    if (s.startsWith(QLatin1Char('\\')))
        s = s.mid(1);
    const auto parts = splitDevicePath(s);
    if (s.isEmpty() || !parts || sameName(parts->first(), QLatin1String(kCreationTimesFile))) {
        fail(CE_ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    QString dir = m_root;
    for (qsizetype i = 0; i < parts->size(); ++i) {
        const QString &part = parts->at(i);
        const QString name =
            findEntry(QDir(dir), [&](const QString &local) { return sameName(local, part); });
        const bool last = i + 1 == parts->size();
        if (name.isEmpty()) {
            if (last && newLast)
                return dir + QLatin1Char('/') + part;
            fail(last ? CE_ERROR_FILE_NOT_FOUND : CE_ERROR_PATH_NOT_FOUND);
            return std::nullopt;
        }
        if (!last && !QFileInfo(dir + QLatin1Char('/') + name).isDir()) {
            fail(CE_ERROR_PATH_NOT_FOUND);
            return std::nullopt;
        }
        dir += QLatin1Char('/') + name;
    }
    return dir;
}

CeFindData FolderCeRemote::findData(const QString &localPath) {
    const QFileInfo fi(localPath);
    CeFindData d;
    d.attributes = fi.isDir() ? CE_ATTRIBUTE_DIRECTORY : CE_ATTRIBUTE_NORMAL;
    if (!fi.isWritable())
        d.attributes |= CE_ATTRIBUTE_READONLY;
    const auto times = loadTimes();
    const auto it = times.find(timesKey(localPath));
    d.creationTime = it != times.end() ? it->second : fi.birthTime().toUTC();
    if (!d.creationTime.isValid())
        d.creationTime = fi.lastModified().toUTC();
    d.lastAccessTime = fi.lastRead().toUTC();
    d.lastWriteTime = fi.lastModified().toUTC();
    const quint64 size = fi.isDir() ? 0 : static_cast<quint64>(fi.size());
    d.sizeHigh = static_cast<quint32>(size >> 32);
    d.sizeLow = static_cast<quint32>(size & 0xFFFFFFFFu);
    d.oid = m_nextOid++;
    const QString name = fi.fileName().left(static_cast<int>(d.fileName.size()) - 1);
    for (qsizetype i = 0; i < name.size(); ++i)
        d.fileName[static_cast<size_t>(i)] = name.at(i).unicode();
    return d;
}

CeHandle FolderCeRemote::CeFindFirstFile(const QString &pattern, CeFindData &data) {
    if (!ready(CeOp::Find))
        return kInvalidHandle;
    const qsizetype cut = pattern.lastIndexOf(QLatin1Char('\\'));
    const QString names = pattern.mid(cut + 1);
    QString folderPath = cut > 0 ? pattern.left(cut) : QString();
    if (folderPath.startsWith(QLatin1Char('\\')))
        folderPath = folderPath.mid(1);
    QString dir = m_root;
    if (!folderPath.isEmpty()) {
        const auto folder = resolve(folderPath, false);
        if (!folder) {
            if (m_lastError == CE_ERROR_FILE_NOT_FOUND)
                m_lastError = CE_ERROR_PATH_NOT_FOUND;
            return kInvalidHandle;
        }
        dir = *folder;
    }
    auto search = std::make_unique<Search>();
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &e : entries) {
        const bool sideFile = dir == m_root && sameName(e, QLatin1String(kCreationTimesFile));
        if (!sideFile && ceNameMatches(names, e))
            search->paths << dir + QLatin1Char('/') + e;
    }
    if (search->paths.isEmpty()) {
        fail(CE_ERROR_FILE_NOT_FOUND);
        return kInvalidHandle;
    }
    data = findData(search->paths.takeFirst());
    const CeHandle h = m_nextHandle++;
    m_searches[h] = std::move(search);
    return h;
}

bool FolderCeRemote::CeFindNextFile(CeHandle search, CeFindData &data) {
    if (!usable())
        return false;
    const auto it = m_searches.find(search);
    if (it == m_searches.end())
        return fail(CE_ERROR_INVALID_HANDLE);
    if (it->second->paths.isEmpty())
        return fail(CE_ERROR_NO_MORE_FILES);
    data = findData(it->second->paths.takeFirst());
    return true;
}

bool FolderCeRemote::CeFindClose(CeHandle search) {
    return m_searches.erase(search) > 0 || fail(CE_ERROR_INVALID_HANDLE);
}

CeHandle FolderCeRemote::CeCreateFile(const QString &path, quint32 access, quint32 creation,
                                      quint32) {
    if (!ready(CeOp::CreateFile))
        return kInvalidHandle;
    const bool createNew = creation == CE_CREATE_NEW;
    const auto local = resolve(path, createNew);
    if (!local)
        return kInvalidHandle;
    const QFileInfo fi(*local);
    if (createNew && fi.exists()) {
        fail(CE_ERROR_FILE_EXISTS);
        return kInvalidHandle;
    }
    if (fi.isDir()) {
        fail(CE_ERROR_ACCESS_DENIED);
        return kInvalidHandle;
    }
    QIODevice::OpenMode mode;
    if (access & CE_GENERIC_READ)
        mode |= QIODevice::ReadOnly;
    if (access & CE_GENERIC_WRITE)
        mode |= QIODevice::WriteOnly;
    if (createNew)
        mode |= QIODevice::NewOnly | QIODevice::WriteOnly;
    else
        mode |= QIODevice::ExistingOnly;
    auto file = std::make_unique<QFile>(*local);
    if (!file->open(mode)) {
        fail(CE_ERROR_ACCESS_DENIED);
        return kInvalidHandle;
    }
    if (createNew)
        moveTime(QString(), *local, QDateTime::currentDateTimeUtc());
    const CeHandle h = m_nextHandle++;
    m_files[h] = std::move(file);
    return h;
}

qint32 FolderCeRemote::transferLimit(qint32 size) {
    if (faults.disconnectAfterBytes < 0)
        return size;
    return static_cast<qint32>(qMin<qint64>(size, faults.disconnectAfterBytes - m_bytesMoved));
}

bool FolderCeRemote::CeReadFile(CeHandle file, char *buffer, qint32 size, qint32 &read) {
    read = 0;
    if (!ready(CeOp::Read))
        return false;
    const auto it = m_files.find(file);
    if (it == m_files.end())
        return fail(CE_ERROR_INVALID_HANDLE);
    const qint32 n = transferLimit(size);
    if (n <= 0 && size > 0) {
        m_gone = true;
        return fail(CE_ERROR_NOT_CONNECTED);
    }
    const qint64 got = it->second->read(buffer, n);
    if (got < 0)
        return fail(CE_ERROR_ACCESS_DENIED);
    read = static_cast<qint32>(got);
    m_bytesMoved += got;
    return true;
}

bool FolderCeRemote::CeWriteFile(CeHandle file, const char *data, qint32 size, qint32 &written) {
    written = 0;
    if (!ready(CeOp::Write))
        return false;
    const auto it = m_files.find(file);
    if (it == m_files.end())
        return fail(CE_ERROR_INVALID_HANDLE);
    qint32 n = transferLimit(size);
    if (faults.freeSpace)
        n = static_cast<qint32>(qBound(qint64(0), *faults.freeSpace, qint64(n)));
    const qint64 put = n > 0 ? it->second->write(data, n) : 0;
    if (put < 0)
        return fail(it->second->error() == QFileDevice::ResourceError ? CE_ERROR_DISK_FULL
                                                                       : CE_ERROR_ACCESS_DENIED);
    it->second->flush();
    written = static_cast<qint32>(put);
    m_bytesMoved += put;
    if (faults.freeSpace)
        *faults.freeSpace -= put;
    if (written < size) {
        if (faults.disconnectAfterBytes >= 0 && m_bytesMoved >= faults.disconnectAfterBytes) {
            m_gone = true;
            return fail(CE_ERROR_NOT_CONNECTED);
        }
        return fail(CE_ERROR_DISK_FULL);
    }
    return true;
}

bool FolderCeRemote::CeCloseHandle(CeHandle file) {
    return m_files.erase(file) > 0 || fail(CE_ERROR_INVALID_HANDLE);
}

bool FolderCeRemote::CeDeleteFile(const QString &path) {
    if (!ready(CeOp::Delete))
        return false;
    const auto local = resolve(path, false);
    if (!local)
        return false;
    if (QFileInfo(*local).isDir() || !QFile::remove(*local))
        return fail(CE_ERROR_ACCESS_DENIED);
    moveTime(*local, QString(), QDateTime());
    return true;
}

bool FolderCeRemote::CeMoveFile(const QString &from, const QString &to) {
    if (!ready(CeOp::Move))
        return false;
    const auto paths = resolvePair(from, to);
    if (!paths)
        return false;
    const auto &[src, dst] = *paths;
    if (QFileInfo::exists(dst))
        return fail(CE_ERROR_ALREADY_EXISTS);
    const QDateTime created = creationTime(from);
    if (!QDir().rename(src, dst))
        return fail(CE_ERROR_ACCESS_DENIED);
    moveTime(src, dst, created);
    return true;
}

bool FolderCeRemote::CeCopyFile(const QString &from, const QString &to, bool failIfExists) {
    if (!ready(CeOp::Copy))
        return false;
    const auto paths = resolvePair(from, to);
    if (!paths)
        return false;
    const auto &[src, dst] = *paths;
    if (QFileInfo(src).isDir() || QFileInfo(dst).isDir())
        return fail(CE_ERROR_ACCESS_DENIED);
    if (QFileInfo::exists(dst)) {
        if (failIfExists)
            return fail(CE_ERROR_FILE_EXISTS);
        QFile::remove(dst);
    }
    if (!QFile::copy(src, dst))
        return fail(CE_ERROR_ACCESS_DENIED);
    moveTime(QString(), dst, QDateTime::currentDateTimeUtc());
    return true;
}

bool FolderCeRemote::CeCreateDirectory(const QString &path) {
    if (!ready(CeOp::CreateDirectory))
        return false;
    const auto local = resolve(path, true);
    if (!local)
        return false;
    if (QFileInfo::exists(*local))
        return fail(CE_ERROR_ALREADY_EXISTS);
    if (!QDir().mkdir(*local))
        return fail(CE_ERROR_ACCESS_DENIED);
    moveTime(QString(), *local, QDateTime::currentDateTimeUtc());
    return true;
}

// The side file: one line per entry, "<path below the root, case folded>"
// TAB "<creation time, ISO UTC>".

QString FolderCeRemote::timesKey(const QString &localPath) const {
    return QDir(m_root).relativeFilePath(localPath).toCaseFolded();
}

std::map<QString, QDateTime> FolderCeRemote::loadTimes() const {
    std::map<QString, QDateTime> times;
    QFile f(m_root + QLatin1Char('/') + QLatin1String(kCreationTimesFile));
    if (!f.open(QIODevice::ReadOnly))
        return times;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype tab = line.lastIndexOf(QLatin1Char('\t'));
        const QDateTime t = QDateTime::fromString(line.mid(tab + 1), Qt::ISODate);
        if (tab > 0 && t.isValid())
            times[line.left(tab)] = t.toUTC();
    }
    return times;
}

bool FolderCeRemote::saveTimes(const std::map<QString, QDateTime> &times) const {
    QSaveFile f(m_root + QLatin1Char('/') + QLatin1String(kCreationTimesFile));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray out;
    for (const auto &[key, t] : times)
        out += (key + QLatin1Char('\t') + t.toString(Qt::ISODate) + QLatin1Char('\n')).toUtf8();
    f.write(out);
    return f.commit();
}

void FolderCeRemote::moveTime(const QString &fromLocal, const QString &toLocal,
                              const QDateTime &t) {
    auto times = loadTimes();
    if (!fromLocal.isEmpty())
        times.erase(timesKey(fromLocal));
    if (!toLocal.isEmpty() && t.isValid())
        times[timesKey(toLocal)] = t.toUTC();
    saveTimes(times);
}

QDateTime FolderCeRemote::creationTime(const QString &devicePath) {
    const auto local = resolve(devicePath, false);
    if (!local)
        return {};
    return findData(*local).creationTime;
}

bool FolderCeRemote::setCreationTime(const QString &devicePath, const QDateTime &t) {
    const auto local = resolve(devicePath, false);
    if (!local)
        return false;
    moveTime(*local, *local, t);
    return true;
}

}  // namespace kartex

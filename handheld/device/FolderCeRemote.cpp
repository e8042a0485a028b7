/*
 * Plays the device's remote interface on a local folder. A path operation first checks the
 * connection and the set faults, then resolve() walks the device path folder by folder to a local
 * path, and only then is the file system touched. Searches and open files live in two maps under
 * handles from one shared counter, and ending the connection empties both. Failures leave their
 * reason in m_lastError, which a later success does not reset. Operations that create, move or
 * delete an entry also update the side file of creation times, after the local change has
 * succeeded.
 */
#include "handheld/device/FolderCeRemote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>

#include "handheld/device/DeviceNames.h"
#include "platform/Dateischreiber.h"

namespace kartex {

// The list is fixed when the search starts, but size, times and attributes are read when an entry
// is delivered.
struct FolderCeRemote::Search {
    QStringList paths;  // local paths of the entries still to deliver
};

// A file opened by CeCreateFile: read from the local file, or written
// through the checked writer, which puts it in place at the close.
struct FolderCeRemote::OpenFile {
    // Exactly one of the two pointers is set once the file is open, and it decides whether
    // CeReadFile or CeWriteFile accepts the handle.
    std::unique_ptr<QFile> read;
    std::unique_ptr<platform::Dateischreiber> write;
    QString local;
    bool created = false;
    bool failed = false;  // a write failed: the close drops the file
};

namespace {

bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key for pickName(): it counts only when no entry has the exact spelling.
QString folded(const QString &name) {
    return name.toCaseFolded();
}

quint32 writeErrorOf(const platform::Schreibfehler &f) {
    return f.datentraegerVoll() ? CE_ERROR_DISK_FULL : CE_ERROR_ACCESS_DENIED;
}

}  // namespace

FolderCeRemote::FolderCeRemote(const QString &root) : m_root(QDir::cleanPath(root)) {
    if (root.isEmpty())
        m_root.clear();
}

// Defined here because the maps' unique_ptr members need the complete Search and OpenFile to
// destroy them.
FolderCeRemote::~FolderCeRemote() = default;

// Returns false so that a bool operation can end with "return fail(...)"; those that return a
// handle or an optional call it and then return their own failure value.
bool FolderCeRemote::fail(quint32 error) {
    m_lastError = error;
    return false;
}

bool FolderCeRemote::usable() {
    // Tested anew on each call, so a root folder that vanishes in the middle of a session counts
    // as a lost device. Once a break has set m_gone, a new CeRapiInitEx() does not bring the
    // device back.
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
    // The source comes first, so its reason is the one reported when both paths are bad. The
    // target may or may not exist afterwards; the callers check that themselves.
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
    // Files still open for writing are dropped without abschliessen(). The handle counter runs on,
    // so a handle from before cannot hit a file opened later.
    m_files.clear();
    m_searches.clear();
    return 0;
}

bool FolderCeRemote::CeGetVersionEx(CeOsVersionInfo &info) {
    // ready() is not used here because its reason would be "access denied", while a device that
    // does not answer must report "not connected".
    if (!usable() || faults.failing.contains(CeOp::Connect))
        return fail(CE_ERROR_NOT_CONNECTED);
    info.major = 4;
    info.minor = 20;
    info.build = 1088;
    info.platformId = 3;
    info.servicePack = QStringLiteral("Geraeteordner");
    return true;
}

std::optional<QStringList> FolderCeRemote::entriesOf(const QString &dir) {
    const auto names = readFolder(QFile::encodeName(dir));
    if (!names) {
        // errno still holds the reason from readFolder(), so it must be read before any other
        // system call.
        fail(errno == ENOENT || errno == ENOTDIR ? CE_ERROR_PATH_NOT_FOUND
                                                 : CE_ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    QStringList texts;
    for (const QByteArray &raw : *names) {
        if (const auto text = textName(raw))
            texts << *text;
    }
    return texts;
}

std::optional<QString> FolderCeRemote::resolve(const QString &devicePath, bool newLast) {
    QString s = devicePath;
    // One leading "\" is allowed; a second one leaves an empty part, which splitDevicePath()
    // refuses.
    if (s.startsWith(QLatin1Char('\\')))
        s = s.mid(1);
    const auto parts = splitDevicePath(s);
    // The order matters: parts->first() may be read only after the test for nullopt. Checking the
    // first part is enough to hide the side file, since it lies at the root; the same name in a
    // subfolder is an ordinary file.
    if (s.isEmpty() || !parts || sameName(parts->first(), QLatin1String(kCreationTimesFile))) {
        fail(CE_ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    QString dir = m_root;
    for (qsizetype i = 0; i < parts->size(); ++i) {
        const QString &part = parts->at(i);
        const bool last = i + 1 == parts->size();
        const auto names = entriesOf(dir);
        if (!names)
            return std::nullopt;
        // With "DUP.ovd" and "dup.ovd" in the folder, each spelling finds its own file, while
        // "Dup.ovd" fits both by key and so finds none.
        const auto name = pickName(*names, part, folded);
        if (!name) {
            // A new entry keeps the spelling the caller gave, while existing folders above it keep
            // their local spelling.
            if (last && newLast)
                return dir + QLatin1Char('/') + part;
            fail(last ? CE_ERROR_FILE_NOT_FOUND : CE_ERROR_PATH_NOT_FOUND);
            return std::nullopt;
        }
        // A file in the middle of a path makes the path wrong, not the file missing.
        if (!last && !QFileInfo(dir + QLatin1Char('/') + *name).isDir()) {
            fail(CE_ERROR_PATH_NOT_FOUND);
            return std::nullopt;
        }
        dir += QLatin1Char('/') + *name;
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
    // A recorded creation time wins over the local birth time. Some file systems have no birth
    // time, and then the last change stands in.
    const auto it = times.find(timesKey(localPath));
    d.creationTime = it != times.end() ? it->second : fi.birthTime().toUTC();
    if (!d.creationTime.isValid())
        d.creationTime = fi.lastModified().toUTC();
    d.lastAccessTime = fi.lastRead().toUTC();
    d.lastWriteTime = fi.lastModified().toUTC();
    // Split into two halves: 5,000,000,000 bytes give sizeHigh 1 and sizeLow 705,032,704.
    const quint64 size = fi.isDir() ? 0 : static_cast<quint64>(fi.size());
    d.sizeHigh = static_cast<quint32>(size >> 32);
    d.sizeLow = static_cast<quint32>(size & 0xFFFFFFFFu);
    // Counts deliveries, not files: the same file gets a new number each time it is described.
    d.oid = m_nextOid++;
    // At most 259 units are copied, so the zero-filled array keeps its ending zero.
    const QString name = fi.fileName().left(static_cast<int>(d.fileName.size()) - 1);
    for (qsizetype i = 0; i < name.size(); ++i)
        d.fileName[static_cast<size_t>(i)] = name.at(i).unicode();
    return d;
}

CeHandle FolderCeRemote::CeFindFirstFile(const QString &pattern, CeFindData &data) {
    if (!ready(CeOp::Find))
        return kInvalidHandle;
    // "\Daten\*.ovd" splits into folder "Daten" and names "*.ovd". With "\*" (cut 0) or "*" (cut
    // -1) the folder stays empty and the root is searched.
    const qsizetype cut = pattern.lastIndexOf(QLatin1Char('\\'));
    const QString names = pattern.mid(cut + 1);
    QString folderPath = cut > 0 ? pattern.left(cut) : QString();
    if (folderPath.startsWith(QLatin1Char('\\')))
        folderPath = folderPath.mid(1);
    QString dir = m_root;
    if (!folderPath.isEmpty()) {
        const auto folder = resolve(folderPath, false);
        if (!folder) {
            // resolve() sees the folder as the last part and reports a missing file; for a search
            // it is the path that is missing.
            if (m_lastError == CE_ERROR_FILE_NOT_FOUND)
                m_lastError = CE_ERROR_PATH_NOT_FOUND;
            return kInvalidHandle;
        }
        dir = *folder;
    }
    m_unlisted.clear();
    const auto entries = readFolder(QFile::encodeName(dir));
    if (!entries) {
        fail(CE_ERROR_ACCESS_DENIED);
        return kInvalidHandle;
    }
    auto search = std::make_unique<Search>();
    for (const QByteArray &raw : *entries) {
        const auto e = textName(raw);
        // An undecodable name is matched in its readable form, with replacement characters, so
        // that it can still be reported.
        const QString shown = e ? *e : QString::fromUtf8(raw);
        const bool sideFile = dir == m_root && sameName(shown, QLatin1String(kCreationTimesFile));
        if (sideFile || !ceNameMatches(names, shown))
            continue;
        if (e)
            search->paths << dir + QLatin1Char('/') + *e;
        else
            m_unlisted << UnlistedFile{shown, NameProblem::Unreadable};
    }
    // unlistedFiles() may hold entries even now, when each match had an unreadable name.
    if (search->paths.isEmpty()) {
        fail(CE_ERROR_FILE_NOT_FOUND);
        return kInvalidHandle;
    }
    // The first entry is handed out with the handle, so the handle stays open and needs
    // CeFindClose() even when nothing is left to deliver.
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
    // This reason tells the normal end of a search from a lost connection.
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
    // Any creation value other than CE_CREATE_NEW is handled as opening an existing file.
    const bool createNew = creation == CE_CREATE_NEW;
    const auto local = resolve(path, createNew);
    if (!local)
        return kInvalidHandle;
    const QFileInfo fi(*local);
    // resolve() also finds an entry that differs in case alone, so creating "A.OVD" beside "a.ovd"
    // fails here.
    if (createNew && fi.exists()) {
        fail(CE_ERROR_FILE_EXISTS);
        return kInvalidHandle;
    }
    if (fi.isDir()) {
        fail(CE_ERROR_ACCESS_DENIED);
        return kInvalidHandle;
    }
    auto file = std::make_unique<OpenFile>();
    file->local = *local;
    file->created = createNew;
    if (access & CE_GENERIC_WRITE) {
        // The whole file is written anew and takes its place at the close.
        file->write = std::make_unique<platform::Dateischreiber>(*local);
        if (!file->write->oeffnen()) {
            fail(writeErrorOf(file->write->fehler()));
            return kInvalidHandle;
        }
    } else {
        file->read = std::make_unique<QFile>(*local);
        if (!file->read->open(QIODevice::ReadOnly | QIODevice::ExistingOnly)) {
            fail(CE_ERROR_ACCESS_DENIED);
            return kInvalidHandle;
        }
    }
    const CeHandle h = m_nextHandle++;
    m_files[h] = std::move(file);
    return h;
}

qint32 FolderCeRemote::transferLimit(qint32 size) {
    if (faults.disconnectAfterBytes < 0)
        return size;
    // With a break after 1000 bytes and 900 already moved, a request for 256 is cut to 100 and the
    // next one to 0.
    return static_cast<qint32>(qMin<qint64>(size, faults.disconnectAfterBytes - m_bytesMoved));
}

bool FolderCeRemote::CeReadFile(CeHandle file, char *buffer, qint32 size, qint32 &read) {
    read = 0;
    if (!ready(CeOp::Read))
        return false;
    const auto it = m_files.find(file);
    if (it == m_files.end() || !it->second->read)
        return fail(CE_ERROR_INVALID_HANDLE);
    const qint32 n = transferLimit(size);
    // The read that reaches the limit still succeeds with fewer bytes; the break shows on the next
    // one. A request for 0 bytes does not trigger it.
    if (n <= 0 && size > 0) {
        m_gone = true;
        return fail(CE_ERROR_NOT_CONNECTED);
    }
    const qint64 got = it->second->read->read(buffer, n);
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
    if (it == m_files.end() || !it->second->write)
        return fail(CE_ERROR_INVALID_HANDLE);
    OpenFile &f = *it->second;
    qint32 n = transferLimit(size);
    // With 10 bytes free, a write of 64 puts 10, reports them in `written` and then fails below as
    // a short write.
    if (faults.freeSpace)
        n = static_cast<qint32>(qBound(qint64(0), *faults.freeSpace, qint64(n)));
    const qint64 put = n > 0 ? f.write->write(data, n) : 0;
    if (put < 0) {
        f.failed = true;
        return fail(writeErrorOf(f.write->fehler()));
    }
    written = static_cast<qint32>(put);
    m_bytesMoved += put;
    if (faults.freeSpace)
        *faults.freeSpace -= put;
    // One short write marks the whole file as failed, even if later writes would fit. The link
    // limit is tested before the disk, as reaching it also cuts the write short.
    if (written < size) {
        f.failed = true;
        if (faults.disconnectAfterBytes >= 0 && m_bytesMoved >= faults.disconnectAfterBytes) {
            m_gone = true;
            return fail(CE_ERROR_NOT_CONNECTED);
        }
        return fail(CE_ERROR_DISK_FULL);
    }
    return true;
}

// A written file takes its place here, whole, or not at all.
bool FolderCeRemote::CeCloseHandle(CeHandle file) {
    const auto it = m_files.find(file);
    if (it == m_files.end())
        return fail(CE_ERROR_INVALID_HANDLE);
    // Taken out of the map first, so the handle is used up whether the close succeeds or not.
    const std::unique_ptr<OpenFile> f = std::move(it->second);
    m_files.erase(it);
    if (!f->write)
        return true;
    // Returning before abschliessen() means a file whose link broke is not put in place.
    if (m_gone || !m_initialised)
        return fail(CE_ERROR_NOT_CONNECTED);
    if (f->failed) {
        f->write->verwerfen();
        return false;  // the failed write set the reason
    }
    if (!f->write->abschliessen())
        return fail(writeErrorOf(f->write->fehler()));
    // Only a new file gets a time; writing over an existing one keeps its recorded creation time,
    // as the device entry is still the same.
    if (f->created)
        moveTime(QString(), f->local, QDateTime::currentDateTimeUtc());
    return true;
}

bool FolderCeRemote::CeDeleteFile(const QString &path) {
    if (!ready(CeOp::Delete))
        return false;
    const auto local = resolve(path, false);
    if (!local)
        return false;
    if (QFileInfo(*local).isDir() || !QFile::remove(*local))
        return fail(CE_ERROR_ACCESS_DENIED);
    // Without this, a later file of the same name could take over the deleted file's creation
    // time.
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
    // A target that differs from the source only in case resolves to the source itself, so such a
    // rename ends here too.
    if (QFileInfo::exists(dst))
        return fail(CE_ERROR_ALREADY_EXISTS);
    // Must be read before the rename, after which `from` no longer resolves. It also turns a local
    // birth time into a recorded one, so the time survives the move.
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
    if (QFileInfo::exists(dst) && failIfExists)
        return fail(CE_ERROR_FILE_EXISTS);
    // The copy replaces a file there only once it is whole.
    platform::Schreibfehler fehler;
    if (!platform::kopiereDatei(src, dst, &fehler))
        return fail(writeErrorOf(fehler));
    // A copy counts as newly created, even when it replaces an existing file.
    moveTime(QString(), dst, QDateTime::currentDateTimeUtc());
    return true;
}

bool FolderCeRemote::CeCreateDirectory(const QString &path) {
    if (!ready(CeOp::CreateDirectory))
        return false;
    const auto local = resolve(path, true);
    if (!local)
        return false;
    // A file of that name blocks the folder just as a folder does.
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
    // For root "/dev1" the file "/dev1/Daten/A.ovd" has the key "daten/a.ovd"; being relative,
    // keys stay valid when the whole folder is moved.
    return QDir(m_root).relativeFilePath(localPath).toCaseFolded();
}

std::map<QString, QDateTime> FolderCeRemote::loadTimes() const {
    std::map<QString, QDateTime> times;
    QFile f(m_root + QLatin1Char('/') + QLatin1String(kCreationTimesFile));
    if (!f.open(QIODevice::ReadOnly))
        return times;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The last tab is the separator, since a name may contain tabs but the time does not. The
        // empty piece after the final line break has no tab and is passed over.
        const qsizetype tab = line.lastIndexOf(QLatin1Char('\t'));
        const QDateTime t = QDateTime::fromString(line.mid(tab + 1), Qt::ISODate);
        if (tab > 0 && t.isValid())
            times[line.left(tab)] = t.toUTC();
    }
    return times;
}

bool FolderCeRemote::saveTimes(const std::map<QString, QDateTime> &times) const {
    QByteArray out;
    // This ISO form has no milliseconds, so a time is read back in whole seconds.
    for (const auto &[key, t] : times)
        out += (key + QLatin1Char('\t') + t.toString(Qt::ISODate) + QLatin1Char('\n')).toUtf8();
    return platform::schreibeDatei(m_root + QLatin1Char('/') + QLatin1String(kCreationTimesFile),
                                   out);
}

void FolderCeRemote::moveTime(const QString &fromLocal, const QString &toLocal,
                              const QDateTime &t) {
    // The file is read and rewritten on each change, with no copy in memory. An empty `fromLocal`
    // only adds and an empty `toLocal` only removes.
    auto times = loadTimes();
    if (!fromLocal.isEmpty())
        times.erase(timesKey(fromLocal));
    // The old key is erased before this, so with the same path twice a valid time replaces the
    // record, and an invalid one removes it and brings back the local file's own times.
    if (!toLocal.isEmpty() && t.isValid())
        times[timesKey(toLocal)] = t.toUTC();
    saveTimes(times);
}

QDateTime FolderCeRemote::creationTime(const QString &devicePath) {
    // No connection is needed here or in setCreationTime(), since neither calls usable().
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

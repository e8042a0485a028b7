#pragma once
// A second-generation handheld kept as a local folder: the folder is the
// device's root, a device path names a file or folder below it and can
// never leave it. Letter case is ignored where the name's own spelling finds
// nothing ("DUP.ovd" and "dup.ovd" stay two files). A folder that does not
// exist is a device that does not answer; a local name that is no UTF-8
// text is no name the device can hold: searches leave it out and report it
// by unlistedFiles(). Every file is written through the program's checked
// writer: a file written through a handle appears whole at its close or
// not at all, and a full disk leaves the old file whole.
//
// The device keeps the creation time of each file; a local file system
// cannot set it, so the folder keeps the creation times of the files made
// through it in the side file kCreationTimesFile at its root (files without
// an entry there show the local file's own times). The side file is not a
// device file: no search shows it and no path reaches it.
//
// Faults can be set for tests: operations that fail, a given free space
// (a write beyond it stops short with "disk full"), a link that breaks after
// some bytes.
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "handheld/device/CeRemote.h"

namespace kartex {

enum class CeOp { Connect, Find, CreateFile, Read, Write, Delete, Move, Copy, CreateDirectory };

struct CeFaults {
    // Operations that fail (reason CE_ERROR_ACCESS_DENIED; Connect: no answer).
    QSet<CeOp> failing;
    // Bytes the device still takes; each write uses them up.
    std::optional<qint64> freeSpace;
    // Reads and writes together move this many bytes, then the device is
    // gone (every call fails with CE_ERROR_NOT_CONNECTED); -1: no break.
    qint64 disconnectAfterBytes = -1;
};

class FolderCeRemote : public CeRemote {
public:
    explicit FolderCeRemote(const QString &root = {});
    ~FolderCeRemote() override;

    static constexpr const char *kCreationTimesFile = ".erstellzeiten";

    QString root() const { return m_root; }
    CeFaults faults;

    // The creation time of the file or folder at `devicePath` (UTC); an
    // invalid value when there is none.
    QDateTime creationTime(const QString &devicePath);
    // Records `t` as the creation time of the entry at `devicePath`.
    bool setCreationTime(const QString &devicePath, const QDateTime &t);

    qint32 CeRapiInitEx() override;
    qint32 CeRapiUninit() override;
    bool CeGetVersionEx(CeOsVersionInfo &info) override;
    CeHandle CeFindFirstFile(const QString &pattern, CeFindData &data) override;
    bool CeFindNextFile(CeHandle search, CeFindData &data) override;
    bool CeFindClose(CeHandle search) override;
    CeHandle CeCreateFile(const QString &path, quint32 access, quint32 creation,
                          quint32 attributes) override;
    bool CeReadFile(CeHandle file, char *buffer, qint32 size, qint32 &read) override;
    bool CeWriteFile(CeHandle file, const char *data, qint32 size, qint32 &written) override;
    bool CeCloseHandle(CeHandle file) override;
    quint32 CeGetLastError() override { return m_lastError; }
    bool CeDeleteFile(const QString &path) override;
    bool CeMoveFile(const QString &from, const QString &to) override;
    bool CeCopyFile(const QString &from, const QString &to, bool failIfExists) override;
    bool CeCreateDirectory(const QString &path) override;
    QList<UnlistedFile> unlistedFiles() const override { return m_unlisted; }

private:
    struct Search;
    struct OpenFile;

    bool fail(quint32 error);
    bool usable();
    // usable(), and `op` is not set to fail.
    bool ready(CeOp op);
    // The local path of `devicePath`; with `newLast` its last part need not
    // exist (its folder must). Sets the reason on failure.
    std::optional<QString> resolve(const QString &devicePath, bool newLast);
    // The names of a local folder that are text; nullopt (the reason set)
    // when the folder cannot be read.
    std::optional<QStringList> entriesOf(const QString &dir);
    // resolve(from) of an existing entry and resolve(to) of a new one.
    std::optional<std::pair<QString, QString>> resolvePair(const QString &from, const QString &to);
    qint32 transferLimit(qint32 size);
    CeFindData findData(const QString &localPath);
    QString timesKey(const QString &localPath) const;
    std::map<QString, QDateTime> loadTimes() const;
    bool saveTimes(const std::map<QString, QDateTime> &times) const;
    void moveTime(const QString &fromLocal, const QString &toLocal, const QDateTime &t);

    QString m_root;
    bool m_initialised = false;
    bool m_gone = false;
    qint64 m_bytesMoved = 0;
    quint32 m_lastError = 0;
    CeHandle m_nextHandle = 1;
    quint32 m_nextOid = 1;
    std::map<CeHandle, std::unique_ptr<OpenFile>> m_files;
    std::map<CeHandle, std::unique_ptr<Search>> m_searches;
    QList<UnlistedFile> m_unlisted;
};

}  // namespace kartex

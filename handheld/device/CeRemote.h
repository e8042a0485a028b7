#pragma once
// The second-generation handheld (Kartex2) as its remote interface presents
// it: a connection that each operation opens and ends, file searches, files
// opened by handle and read or written in blocks, and the file operations
// delete, move, copy and create folder. Device paths are UTF-16 texts with
// "\" between folders, relative to the device's root. A failed call leaves
// its reason for CeGetLastError.
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

#include "handheld/device/DeviceNames.h"

namespace kartex {

// What a file search delivers for one entry.
struct CeFindData {
    quint32 attributes = 0;
    // File times in UTC.
    QDateTime creationTime;
    QDateTime lastAccessTime;
    QDateTime lastWriteTime;
    quint32 sizeHigh = 0;
    quint32 sizeLow = 0;
    quint32 oid = 0;
    // The name as 16-bit code units, ended by the first zero unit.
    std::array<char16_t, 260> fileName{};
};

struct CeOsVersionInfo {
    quint32 major = 0;
    quint32 minor = 0;
    quint32 build = 0;
    quint32 platformId = 0;
    QString servicePack;
};

// Handles of open files and searches; kInvalidHandle on failure.
using CeHandle = qint64;
constexpr CeHandle kInvalidHandle = -1;

// Access and creation rules of CeCreateFile.
constexpr quint32 CE_GENERIC_READ = 0x80000000u;
constexpr quint32 CE_GENERIC_WRITE = 0x40000000u;
constexpr quint32 CE_CREATE_NEW = 1;
constexpr quint32 CE_OPEN_EXISTING = 3;
// Attributes.
constexpr quint32 CE_ATTRIBUTE_READONLY = 0x01;
constexpr quint32 CE_ATTRIBUTE_HIDDEN = 0x02;
constexpr quint32 CE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr quint32 CE_ATTRIBUTE_NORMAL = 0x80;
// Reasons of CeGetLastError.
constexpr quint32 CE_ERROR_FILE_NOT_FOUND = 2;
constexpr quint32 CE_ERROR_PATH_NOT_FOUND = 3;
constexpr quint32 CE_ERROR_ACCESS_DENIED = 5;
constexpr quint32 CE_ERROR_INVALID_HANDLE = 6;
constexpr quint32 CE_ERROR_NO_MORE_FILES = 18;
constexpr quint32 CE_ERROR_FILE_EXISTS = 80;
constexpr quint32 CE_ERROR_INVALID_PARAMETER = 87;
constexpr quint32 CE_ERROR_DISK_FULL = 112;
constexpr quint32 CE_ERROR_ALREADY_EXISTS = 183;
constexpr quint32 CE_ERROR_NOT_CONNECTED = 1167;

class CeRemote {
public:
    virtual ~CeRemote() = default;

    // Starts the connection; its result says nothing about a device.
    virtual qint32 CeRapiInitEx() = 0;
    // Ends the connection.
    virtual qint32 CeRapiUninit() = 0;
    // True and the device's version when a device answers.
    virtual bool CeGetVersionEx(CeOsVersionInfo &info) = 0;

    // A search of `pattern` (a path whose last part may hold "*" and "?"):
    // a handle and the first entry, or kInvalidHandle when nothing matches.
    virtual CeHandle CeFindFirstFile(const QString &pattern, CeFindData &data) = 0;
    // True and the next entry; false when there is none.
    virtual bool CeFindNextFile(CeHandle search, CeFindData &data) = 0;
    virtual bool CeFindClose(CeHandle search) = 0;

    // Opens (CE_OPEN_EXISTING) or creates (CE_CREATE_NEW, failing with
    // CE_ERROR_FILE_EXISTS when the file is there) a file for reading and/or
    // writing; kInvalidHandle on failure.
    virtual CeHandle CeCreateFile(const QString &path, quint32 access, quint32 creation,
                                  quint32 attributes) = 0;
    // Reads up to `size` bytes; true with `read` 0 at the end of the file.
    virtual bool CeReadFile(CeHandle file, char *buffer, qint32 size, qint32 &read) = 0;
    // Writes `size` bytes; `written` says how many were written.
    virtual bool CeWriteFile(CeHandle file, const char *data, qint32 size, qint32 &written) = 0;
    virtual bool CeCloseHandle(CeHandle file) = 0;
    // The reason of the last failed call.
    virtual quint32 CeGetLastError() = 0;

    virtual bool CeDeleteFile(const QString &path) = 0;
    virtual bool CeMoveFile(const QString &from, const QString &to) = 0;
    virtual bool CeCopyFile(const QString &from, const QString &to, bool failIfExists) = 0;
    virtual bool CeCreateDirectory(const QString &path) = 0;

    // The files that match the last search's pattern but that a search
    // cannot deliver, each with why; none where the device cannot hold such
    // files.
    virtual QList<UnlistedFile> unlistedFiles() const { return {}; }
};

}  // namespace kartex

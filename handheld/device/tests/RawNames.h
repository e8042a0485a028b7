#pragma once
// Files whose local names are bytes that are no text, as a DOS copy of a
// handheld keeps its code page 437 names: QFile cannot name them, so the
// tests make, read, list and remove them through the system's calls.
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "handheld/device/DeviceNames.h"

namespace raw_names {

// Writes `bytes` as <folder>/<name>, the folder made when missing; with a
// valid `modified`, that is the file's time.
inline void writeRaw(const QString &folder, const QByteArray &name, const QByteArray &bytes,
                     const QDateTime &modified = {}) {
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
    if (modified.isValid()) {
        const timespec t[2] = {{modified.toSecsSinceEpoch(), 0}, {modified.toSecsSinceEpoch(), 0}};
        ::utimensat(AT_FDCWD, path.constData(), t, 0);
    }
}

inline QByteArray readRaw(const QString &folder, const QByteArray &name) {
    QByteArray bytes;
    const int fd = ::open((QFile::encodeName(folder) + '/' + name).constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        bytes.append(buf, n);
    ::close(fd);
    return bytes;
}

// The local names in `folder`, sorted by their bytes.
inline QList<QByteArray> localNames(const QString &folder) {
    return kartex::readFolder(QFile::encodeName(folder))
        .value_or(QList<QByteArray>{"<unreadable>"});
}

// Removes everything below and with `folder`, names that are no text too.
inline void removeTree(const QString &folder) {
    ::nftw(QFile::encodeName(folder).constData(),
           [](const char *path, const struct stat *, int, struct FTW *) {
               ::remove(path);
               return 0;
           },
           16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace raw_names

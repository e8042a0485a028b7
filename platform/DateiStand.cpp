/*
 * Takes a file's size, modification time and inode as a fingerprint, counts rounds for callers
 * that keep what they read, and appends bytes that must reach the disk.
 */
#include "platform/DateiStand.h"

#include <QFile>

#include <chrono>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr qint64 kRuheNs = 2'000'000'000;

quint64 g_runde = 0;

qint64 jetztNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

bool dateiStand(const QString &pfad, DateiStand *stand) {
    struct stat st;
    if (::stat(QFile::encodeName(pfad).constData(), &st) != 0)
        return false;
    stand->groesse = qint64(st.st_size);
    stand->geaendertNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stand->inode = quint64(st.st_ino);
    return true;
}

bool kuerzlichGeaendert(const DateiStand &stand) {
    return jetztNs() - stand.geaendertNs < kRuheNs;
}

void neueDateiRunde() {
    ++g_runde;
}

quint64 dateiRunde() {
    return g_runde;
}

bool appendSynced(const QString &pfad, const QByteArray &bytes, qint64 alteGroesse) {
    // Without O_CREAT a missing file is a failure, not a new file.
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    qint64 geschrieben = 0;
    while (geschrieben < bytes.size()) {
        // A write may take fewer bytes than asked, so the loop continues from what was written; an
        // interrupted call is simply repeated.
        const ssize_t n =
            ::write(fd, bytes.constData() + geschrieben, size_t(bytes.size() - geschrieben));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        geschrieben += n;
    }
    const bool ok = geschrieben == bytes.size() && ::fdatasync(fd) == 0;
    // Cuts a partial or unsynced record off again. A negative alteGroesse skips this, and the
    // result stays false even when the cut succeeds.
    if (!ok && alteGroesse >= 0 && ::ftruncate(fd, off_t(alteGroesse)) == 0)
        ::fdatasync(fd);
    ::close(fd);
    return ok;
}

}  // namespace platform

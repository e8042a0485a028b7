/*
 * Reads a file's size, modification time and inode without opening it, and keeps the round counter
 * that callers compare to decide whether to look again.
 */
#include "platform/DateiState.h"

#include <QFile>

#include <chrono>

#include <sys/stat.h>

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

bool dateiStand(const QString &pfad, DateiState *stand) {
    struct stat st;
    if (::stat(QFile::encodeName(pfad).constData(), &st) != 0)
        return false;
    stand->groesse = qint64(st.st_size);
    stand->geaendertNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stand->inode = quint64(st.st_ino);
    return true;
}

bool kuerzlichGeaendert(const DateiState &stand) {
    // A modification time in the future gives a negative difference and so counts as recent too.
    return jetztNs() - stand.geaendertNs < kRuheNs;
}

void neueDateiRunde() {
    ++g_runde;
}

quint64 dateiRunde() {
    return g_runde;
}

}  // namespace platform

#include "platform/ProgramLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace platform {

namespace {

// A lock file written within the last moment may be a starting program's
// that has not locked it yet.
bool geradeGeschrieben(const QString &path) {
    const QDateTime geschrieben = QFileInfo(path).lastModified();
    return !geschrieben.isValid() ||
           std::abs(geschrieben.msecsTo(QDateTime::currentDateTime())) < 100;
}

}  // namespace

ProgramLock::ProgramLock(const QString &folder, const QString &program)
    : m_fileName(lockFileName(folder, program)), m_lock(m_fileName) {
    // Only a dead owner makes a lock stale, however long the program runs.
    m_lock.setStaleLockTime(0);
}

ProgramLock::~ProgramLock() = default;

bool ProgramLock::tryLock() {
    // A run that ends cleanly removes its lock file.
    const bool there = QFileInfo::exists(m_fileName);
    bool taken = m_lock.tryLock(0);
    // The file names a live process, yet it is not held: the process of
    // that number came after the owner died (numbers come round again), or
    // the owner died before it had written the file. A live owner keeps the
    // file locked by the system, and the lock file is not removed while it
    // does; otherwise it is taken over, as left behind.
    if (!taken && m_lock.error() == QLockFile::LockFailedError && !geradeGeschrieben(m_fileName) &&
        m_lock.removeStaleLockFile())
        taken = m_lock.tryLock(0);
    m_leftBehind = taken && there;
    return taken;
}

bool ProgramLock::isLocked() const {
    return m_lock.isLocked();
}

void ProgramLock::unlock() {
    m_lock.unlock();
}

QLockFile::LockError ProgramLock::error() const {
    return m_lock.error();
}

QString ProgramLock::lockFileName(const QString &folder, const QString &program) {
    return QDir(folder).filePath(program + QStringLiteral(".lock"));
}

bool ProgramLock::isHeld(const QString &folder, const QString &program) {
    ProgramLock probe(folder, program);
    QFile file(probe.fileName());
    const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    if (probe.tryLock()) {
        probe.unlock();
        // A lock left behind stays, so the program's next start still sees
        // that its last run did not end cleanly.
        if (probe.leftBehind() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            file.write(before);
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

}  // namespace platform

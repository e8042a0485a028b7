#include "platform/ProgramLock.h"

#include <QDir>

namespace platform {

ProgramLock::ProgramLock(const QString &folder, const QString &program)
    : m_fileName(lockFileName(folder, program)), m_lock(m_fileName) {
    // Only a dead owner makes a lock stale, however long the program runs.
    m_lock.setStaleLockTime(0);
}

ProgramLock::~ProgramLock() = default;

bool ProgramLock::tryLock() {
    return m_lock.tryLock(0);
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
    if (probe.tryLock()) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

}  // namespace platform

#include "platform/ProgramLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

ProgramLock::ProgramLock(const QString &folder, const QString &program)
    : m_fileName(lockFileName(folder, program)), m_lock(m_fileName) {
    // Only a dead owner makes a lock stale, however long the program runs.
    m_lock.setStaleLockTime(0);
}

ProgramLock::~ProgramLock() = default;

bool ProgramLock::tryLock() {
    // A run that ends cleanly removes its lock file.
    const bool there = QFileInfo::exists(m_fileName);
    const bool taken = m_lock.tryLock(0);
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

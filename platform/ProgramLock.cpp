#include "platform/ProgramLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryFile>

#include <cstdlib>

namespace platform {

namespace {

// Now by the clock of the file system that holds `folder`: the time a file
// written there now is given. A folder on a share gets its times from the
// server, whose clock may differ from this machine's (and the program's
// clock may be set to another time altogether). Where no file can be
// written, the system clock, by which this machine's own file systems go.
QDateTime jetztImOrdner(const QString &folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".zeitprobe-XXXXXX")));
    if (probe.open()) {
        const QDateTime jetzt = QFileInfo(probe.fileName()).lastModified();
        if (jetzt.isValid())
            return jetzt;
    }
    return QDateTime::currentDateTime();
}

// A lock file written within the last moment may be a starting program's
// that has not locked it yet. Its time is compared with a time of the same
// clock.
bool geradeGeschrieben(const QString &path) {
    const QFileInfo info(path);
    const QDateTime geschrieben = info.lastModified();
    return !geschrieben.isValid() ||
           std::abs(geschrieben.msecsTo(jetztImOrdner(info.absolutePath()))) < 100;
}

// The machine the lock file names when it is not this one. A file that names
// none (empty, or its owner died before writing it) is this machine's.
QString andererRechner(const QLockFile &lock) {
    qint64 pid = 0;
    QString rechner, programm;
    if (!lock.getLockInfo(&pid, &rechner, &programm) || rechner == QSysInfo::machineHostName())
        return {};
    return rechner;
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
    m_otherHost.clear();
    bool taken = m_lock.tryLock(0);
    if (!taken && m_lock.error() == QLockFile::LockFailedError) {
        // The lock of another machine's program stays its own: the system's
        // file lock, which tells a live owner from a dead one, reaches this
        // machine through a share only if the share passes it on.
        m_otherHost = andererRechner(m_lock);
        // The file names a live process of this machine, yet it is not
        // held: the process of that number came after the owner died
        // (numbers come round again), or the owner died before it had
        // written the file. A live owner keeps the file locked by the
        // system, and the lock file is not removed while it does; otherwise
        // it is taken over, as left behind.
        if (m_otherHost.isEmpty() && !geradeGeschrieben(m_fileName) && m_lock.removeStaleLockFile())
            taken = m_lock.tryLock(0);
    }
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

bool ProgramLock::isHeld(const QString &folder, const QString &program, QString *otherHost) {
    if (otherHost)
        otherHost->clear();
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
    if (otherHost)
        *otherHost = probe.otherHost();
    return probe.error() == QLockFile::LockFailedError;
}

QString ProgramLock::otherHostText(const QString &program, const QString &host,
                                   const QString &lockFile) {
    return QStringLiteral("%1 wurde auf dem Rechner „%2“ gestartet.\r\nBeenden Sie %1 dort. "
                          "Läuft jener Rechner nicht mehr, löschen Sie die Sperrdatei\r\n%3")
        .arg(program, host, QDir::toNativeSeparators(lockFile));
}

}  // namespace platform

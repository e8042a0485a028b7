#pragma once
// The lock a program holds in its program folder for as long as it runs
// ("<folder>/<program>.lock", e.g. "corvane.lock"), so that the updater can
// tell that the program is running and leave its files alone. A lock left
// behind by a process that has died does not count.
#include <QLockFile>
#include <QString>

namespace platform {

class ProgramLock {
public:
    // The lock of `program` (its binary's name) in `folder`.
    ProgramLock(const QString &folder, const QString &program);
    ~ProgramLock();
    ProgramLock(const ProgramLock &) = delete;
    ProgramLock &operator=(const ProgramLock &) = delete;

    // Takes the lock without waiting. False when a live process holds it or
    // the lock file cannot be written (see error()).
    bool tryLock();
    // Whether the lock just taken was left behind by a run that did not end
    // cleanly (a crash, a kill, a power loss): its file was there, held by
    // no live process.
    bool leftBehind() const { return m_leftBehind; }
    bool isLocked() const;
    void unlock();
    QLockFile::LockError error() const;
    QString fileName() const { return m_fileName; }

    static QString lockFileName(const QString &folder, const QString &program);
    // True when a live process holds the lock of `program` in `folder`.
    static bool isHeld(const QString &folder, const QString &program);

private:
    QString m_fileName;
    QLockFile m_lock;
    bool m_leftBehind = false;
};

}  // namespace platform

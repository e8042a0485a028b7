#pragma once
// The lock a program holds in its program folder for as long as it runs
// ("<folder>/<program>.lock", e.g. "corvane.lock"), so that the updater can
// tell that the program is running and leave its files alone. A lock left
// behind by a process that has died on this machine does not count; a lock
// file written within the last 100 ms, by the clock of the file system that
// holds it (a share's server may have a clock of its own), is a starting
// program's and counts as held. A lock
// whose file names another machine (a program folder on a share, run from
// there) counts as held until the user frees it: whether that machine's
// program still runs cannot be told from here, as many shares do not pass
// the system's file locks between machines.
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

    // Takes the lock without waiting. False when a live process holds it, the
    // lock file names another machine (see otherHost()) or cannot be written
    // (see error()).
    bool tryLock();
    // The machine the lock file names when the last tryLock() failed on it
    // because it is another machine than this one; empty otherwise.
    QString otherHost() const { return m_otherHost; }
    // Whether the lock just taken was left behind by a run that did not end
    // cleanly (a crash, a kill, a power loss): its file was there, held by
    // no live process.
    bool leftBehind() const { return m_leftBehind; }
    bool isLocked() const;
    void unlock();
    QLockFile::LockError error() const;
    QString fileName() const { return m_fileName; }

    static QString lockFileName(const QString &folder, const QString &program);
    // True when a live process holds the lock of `program` in `folder`, or
    // its file names another machine; that machine goes to `otherHost`
    // (empty when it is this one).
    static bool isHeld(const QString &folder, const QString &program, QString *otherHost = nullptr);
    // What the user is told of a lock that the machine `host` holds: that
    // `program` (the name shown, e.g. "Corvane") was started there, to end it
    // there, and to delete `lockFile` when that machine is gone.
    static QString otherHostText(const QString &program, const QString &host,
                                 const QString &lockFile);

private:
    QString m_fileName;
    QLockFile m_lock;
    bool m_leftBehind = false;
    QString m_otherHost;
};

}  // namespace platform

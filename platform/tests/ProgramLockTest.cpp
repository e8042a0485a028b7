// The program lock as the updater sees it: held while a program runs, free
// once it ends, and a lock left by a dead process of this machine counts as
// free; a lock another machine wrote is held until the user frees it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/ProgramLock.h"
#include "testsupport/ScopedNow.h"

using platform::ProgramLock;

namespace {

QByteArray inhalt(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// The lock file `path` with `content`, last written `ageMs` before
// platform::now() (a negative age: after it).
void writeLockFile(const QString &path, const QByteArray &content, qint64 ageMs) {
    QFile lock(path);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write(content);
    ASSERT_TRUE(lock.flush());
    ASSERT_TRUE(
        lock.setFileTime(platform::now().addMSecs(-ageMs), QFileDevice::FileModificationTime));
}

}  // namespace

TEST(ProgramLock, HeldWhileTheProgramRuns) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(ProgramLock::isHeld(dir.path(), QStringLiteral("corvane")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("corvane.lock"))))
        << "probing leaves no lock behind";
    {
        ProgramLock running(dir.path(), QStringLiteral("corvane"));
        ASSERT_TRUE(running.tryLock());
        EXPECT_EQ(running.fileName(), dir.filePath(QStringLiteral("corvane.lock")));
        QString otherHost = QStringLiteral("?");
        EXPECT_TRUE(ProgramLock::isHeld(dir.path(), QStringLiteral("corvane"), &otherHost));
        EXPECT_EQ(otherHost, QString()) << "held on this machine";
        EXPECT_FALSE(ProgramLock::isHeld(dir.path(), QStringLiteral("sentune")));
        ProgramLock second(dir.path(), QStringLiteral("corvane"));
        EXPECT_FALSE(second.tryLock());
        EXPECT_EQ(second.error(), QLockFile::LockFailedError);
    }
    EXPECT_FALSE(ProgramLock::isHeld(dir.path(), QStringLiteral("corvane")));
}

// The lock file of a run that died: the pid of a finished process.
void leaveDeadLock(const QString &folder) {
    QProcess p;
    p.start(QStringLiteral("true"), {});
    ASSERT_TRUE(p.waitForStarted());
    const qint64 deadPid = p.processId();
    ASSERT_TRUE(p.waitForFinished());

    QFile lock(ProgramLock::lockFileName(folder, QStringLiteral("corvane")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\ncorvane\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    lock.close();
}

TEST(ProgramLock, LockOfADeadProcessDoesNotCount) {
    QTemporaryDir dir;
    leaveDeadLock(dir.path());

    EXPECT_FALSE(ProgramLock::isHeld(dir.path(), QStringLiteral("corvane")));
    ProgramLock next(dir.path(), QStringLiteral("corvane"));
    EXPECT_TRUE(next.tryLock()) << "the stale lock is taken over";
    EXPECT_TRUE(next.leftBehind()) << "the updater's probe kept the sign of the unclean end";
}

// A lock file whose owner died, though the file does not say so: the
// number it names is a live process of the program's name now (numbers come
// round again; here the test itself), or the owner died before it wrote the
// file. Neither is held by a live program; a lock a live program holds is,
// however old its file.
TEST(ProgramLock, ALockNoLiveProgramHoldsIsTakenOverWhateverItsFileSays) {
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QByteArray lebend = QByteArray::number(qint64(::getpid())) + "\n" + name.toUtf8() + "\n" +
                              QSysInfo::machineHostName().toUtf8() + "\n";
    const struct {
        const char *fall;
        QByteArray inhalt;
    } faelle[] = {
        {"its number a live process of its name", lebend},
        {"empty", QByteArray()},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        QTemporaryDir dir;
        // Left there ten seconds ago (the updater's probe writes it anew).
        const auto hinterlasse = [&] {
            QFile lock(ProgramLock::lockFileName(dir.path(), name));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
            lock.write(f.inhalt);
            ASSERT_TRUE(lock.flush());
            ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-10),
                                         QFileDevice::FileModificationTime));
        };
        hinterlasse();
        EXPECT_FALSE(ProgramLock::isHeld(dir.path(), name));
        hinterlasse();
        ProgramLock next(dir.path(), name);
        EXPECT_TRUE(next.tryLock());
        EXPECT_TRUE(next.leftBehind());
        ProgramLock second(dir.path(), name);
        EXPECT_FALSE(second.tryLock()) << "held now by a live program";
    }
    QTemporaryDir dir;
    ProgramLock running(dir.path(), name);
    ASSERT_TRUE(running.tryLock());
    QFile lock(running.fileName());
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    lock.close();
    ProgramLock second(dir.path(), name);
    EXPECT_FALSE(second.tryLock()) << "an old file of a live program";
    EXPECT_TRUE(ProgramLock::isHeld(dir.path(), name));
}

// A program folder on a share, run from another machine: the lock file it
// wrote names that machine. Whether its program still runs cannot be told
// from here (the share may not pass the system's file lock on), so the lock
// is held whatever its age, the file stays as it is, and the machine is
// named. Once the user has deleted the file, the lock is free.
TEST(ProgramLock, ALockNamingAnotherMachineIsHeldUntilTheUserDeletesIt) {
    const QByteArray andererRechner = "4711\ncorvane\nleitstelle-2\n";
    const struct {
        const char *fall;
        qint64 alterMs;
    } faelle[] = {
        {"a minute old", 60 * 1000},
        {"written just now", 0},
        {"a month old", qint64(30) * 24 * 3600 * 1000},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        QTemporaryDir dir;
        const QString datei = ProgramLock::lockFileName(dir.path(), QStringLiteral("corvane"));
        writeLockFile(datei, andererRechner, f.alterMs);

        QString rechner;
        EXPECT_TRUE(ProgramLock::isHeld(dir.path(), QStringLiteral("corvane"), &rechner));
        EXPECT_EQ(rechner, QStringLiteral("leitstelle-2"));
        ProgramLock next(dir.path(), QStringLiteral("corvane"));
        EXPECT_FALSE(next.tryLock());
        EXPECT_EQ(next.error(), QLockFile::LockFailedError);
        EXPECT_EQ(next.otherHost(), QStringLiteral("leitstelle-2"));
        EXPECT_FALSE(next.leftBehind());
        EXPECT_EQ(inhalt(datei), andererRechner) << "the file stays as that machine wrote it";

        ASSERT_TRUE(QFile::remove(datei));
        EXPECT_TRUE(next.tryLock());
        EXPECT_EQ(next.otherHost(), QString());
        EXPECT_FALSE(next.leftBehind());
    }
}

namespace {

// Now by the clock of the file system that holds `folder`, worked out here:
// the time a file written there now is given.
QDateTime dateisystemJetzt(const QString &folder) {
    const QString pfad = QDir(folder).filePath(QStringLiteral("uhr.probe"));
    QFile probe(pfad);
    EXPECT_TRUE(probe.open(QIODevice::WriteOnly | QIODevice::Truncate));
    probe.write("x");
    probe.close();
    const QDateTime jetzt = QFileInfo(pfad).lastModified();
    QFile::remove(pfad);
    return jetzt;
}

}  // namespace

// A program starting creates its lock file and locks it a moment later.
// A file of this machine written within the last 100 ms is left to it and
// counts as held, though no live program holds it yet; an older one is
// taken over. The moment is measured by the clock that dated the file (the
// file system's, whose server may be a share's with a clock of its own),
// never by the program's: that is fixed here to other times, years or an
// hour away, and the file's time is set by the file system's clock. A call
// that came too late for the file still to be within its moment (a busy
// machine) proves nothing and is made again.
TEST(ProgramLock, AFileJustWrittenIsLeftToTheProgramStarting) {
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Before the starting program has written it, or once it has.
    const QByteArray leer;
    const QByteArray lebend = QByteArray::number(qint64(::getpid())) + "\n" + name.toUtf8() + "\n" +
                              QSysInfo::machineHostName().toUtf8() + "\n";
    const struct {
        const char *uhr;
        QDateTime programm;
    } uhren[] = {
        {"the program's clock years back", QDateTime(QDate(2024, 3, 20), QTime(10, 0))},
        {"the program's clock an hour ahead", QDateTime::currentDateTime().addSecs(3600)},
        {"the program's clock an hour back", QDateTime::currentDateTime().addSecs(-3600)},
    };
    const struct {
        const char *fall;
        QByteArray inhalt;
        qint64 alterMs;  // before the file system's now; negative: after it
        bool gehalten;
    } faelle[] = {
        {"empty, just now", leer, 0, true},
        {"empty, dated 50 ms ahead", leer, -50, true},
        {"empty, a second ago", leer, 1000, false},
        {"empty, a minute ago", leer, 60 * 1000, false},
        {"its own process, just now", lebend, 0, true},
        {"its own process, a second ago", lebend, 1000, false},
        {"dated a second ahead", leer, -1000, false},
    };
    for (const auto &u : uhren) {
        testsupport::ScopedNow uhr(u.programm);
        for (const auto &f : faelle) {
            SCOPED_TRACE(std::string(u.uhr) + ", " + f.fall);
            QTemporaryDir dir;
            const QString datei = ProgramLock::lockFileName(dir.path(), name);
            // The file written `alterMs` before the file system's now; the
            // milliseconds since then.
            QDateTime geschrieben;
            const auto schreibe = [&] {
                QFile lock(datei);
                ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
                lock.write(f.inhalt);
                ASSERT_TRUE(lock.flush());
                geschrieben = dateisystemJetzt(dir.path()).addMSecs(-f.alterMs);
                ASSERT_TRUE(lock.setFileTime(geschrieben, QFileDevice::FileModificationTime));
            };
            const auto noch = [&] {
                return std::abs(geschrieben.msecsTo(dateisystemJetzt(dir.path()))) < 100;
            };
            for (int versuch = 0;; ++versuch) {
                ASSERT_LT(versuch, 50) << "never called within the file's moment";
                schreibe();
                const bool gehalten = ProgramLock::isHeld(dir.path(), name);
                if (f.gehalten && !noch())
                    continue;
                EXPECT_EQ(gehalten, f.gehalten);
                break;
            }
            for (int versuch = 0;; ++versuch) {
                ASSERT_LT(versuch, 50) << "never called within the file's moment";
                schreibe();
                ProgramLock next(dir.path(), name);
                const bool genommen = next.tryLock();
                if (f.gehalten && !noch())
                    continue;
                EXPECT_EQ(genommen, !f.gehalten);
                if (f.gehalten) {
                    EXPECT_EQ(inhalt(datei), f.inhalt)
                        << "the starting program's file is left alone";
                } else {
                    EXPECT_TRUE(next.leftBehind());
                    ProgramLock second(dir.path(), name);
                    EXPECT_FALSE(second.tryLock()) << "held now by this program";
                }
                break;
            }
        }
    }
}

// Whether the run before ended cleanly, as the next start sees it.
TEST(ProgramLock, TellsWhetherTheRunBeforeEndedCleanly) {
    QTemporaryDir dir;
    {
        ProgramLock first(dir.path(), QStringLiteral("corvane"));
        ASSERT_TRUE(first.tryLock());
        EXPECT_FALSE(first.leftBehind()) << "no run before";
    }
    {
        ProgramLock afterCleanEnd(dir.path(), QStringLiteral("corvane"));
        ASSERT_TRUE(afterCleanEnd.tryLock());
        EXPECT_FALSE(afterCleanEnd.leftBehind());
    }
    leaveDeadLock(dir.path());
    {
        ProgramLock afterCrash(dir.path(), QStringLiteral("corvane"));
        ASSERT_TRUE(afterCrash.tryLock());
        EXPECT_TRUE(afterCrash.leftBehind());
        ProgramLock second(dir.path(), QStringLiteral("corvane"));
        EXPECT_FALSE(second.tryLock());
        EXPECT_FALSE(second.leftBehind()) << "a lock held by a live run is no unclean end";
    }
    ProgramLock next(dir.path(), QStringLiteral("corvane"));
    ASSERT_TRUE(next.tryLock());
    EXPECT_FALSE(next.leftBehind()) << "the run after the crash ended cleanly";
}

TEST(ProgramLock, AFolderThatCannotHoldTheLockIsNoRunningProgram) {
    EXPECT_FALSE(
        ProgramLock::isHeld(QStringLiteral("/nonexistent/folder"), QStringLiteral("corvane")));
}

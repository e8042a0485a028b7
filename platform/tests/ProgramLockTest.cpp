// The program lock as the updater sees it: held while a program runs, free
// once it ends, and a lock left by a dead process counts as free.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include "platform/ProgramLock.h"

using platform::ProgramLock;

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
        EXPECT_TRUE(ProgramLock::isHeld(dir.path(), QStringLiteral("corvane")));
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

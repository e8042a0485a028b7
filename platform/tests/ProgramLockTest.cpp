// The program lock as the updater sees it: held while a program runs, free
// once it ends, and a lock left by a dead process counts as free.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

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

TEST(ProgramLock, LockOfADeadProcessDoesNotCount) {
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("true"), {});
    ASSERT_TRUE(p.waitForStarted());
    const qint64 deadPid = p.processId();
    ASSERT_TRUE(p.waitForFinished());

    QFile lock(ProgramLock::lockFileName(dir.path(), QStringLiteral("corvane")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\ncorvane\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    lock.close();

    EXPECT_FALSE(ProgramLock::isHeld(dir.path(), QStringLiteral("corvane")));
    ProgramLock next(dir.path(), QStringLiteral("corvane"));
    EXPECT_TRUE(next.tryLock()) << "the stale lock is taken over";
}

TEST(ProgramLock, AFolderThatCannotHoldTheLockIsNoRunningProgram) {
    EXPECT_FALSE(
        ProgramLock::isHeld(QStringLiteral("/nonexistent/folder"), QStringLiteral("corvane")));
}

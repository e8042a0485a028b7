/*
 * Checks the steps around a program start: the folder path gets one closing slash, large SMS logs
 * are moved aside, and the texts for the access message and the version are put together. The path
 * and text checks compare plain return values. The log checks build a temporary program folder,
 * call rotateLog for one log or rotateSmsLogs for the receive and send logs, and read the files
 * back from disk. A log counts as moved when it is gone from the folder and its bytes lie in
 * Backup/ under a numbered name; after a failure it must still be in place.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "mainwindow/Startup.h"
#include "testsupport/Schreibprobe.h"
#include "testsupport/TempAppDir.h"

using namespace mainwindow;

TEST(ProgramFolder, EndsInExactlyOneSlash) {
    // A closing backslash counts as a slash, and repeated slashes shrink to one: "/opt/corvane//"
    // gives "/opt/corvane/". The bare root must stay "/" and become neither an empty path nor
    // "//".
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"/opt/corvane", "/opt/corvane/"},
        {"/opt/corvane/", "/opt/corvane/"},
        {"/opt/corvane//", "/opt/corvane/"},
        {"/opt/corvane\\", "/opt/corvane/"},
        {"/", "/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(programFolder(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

namespace {

QByteArray bytes(qint64 n) {
    return QByteArray(int(n), 'x');
}

}  // namespace

// Which backup name a large receive log gets, depending on what Backup/
// already holds; a log at the limit stays.
TEST(LogRotation, MovesALargeLogToTheFirstFreeNumber) {
    // The limit itself still fits: 50000 bytes stay, 50001 move. The number taken is the lowest
    // one free for this log, so a gap is filled: with just 0002 present the log becomes 0001.
    // Numbers used by SMS Send do not count for SMS Receive.
    const struct {
        const char *name;
        qint64 size;
        QStringList present;  // in Backup/
        const char *target;   // empty: the log stays
    } cases[] = {
        {"at the limit", 50000, {}, ""},
        {"one byte over", 50001, {}, "SMS Receive 0001.txt"},
        {"after two",
         50001,
         {"SMS Receive 0001.txt", "SMS Receive 0002.txt"},
         "SMS Receive 0003.txt"},
        {"gap first", 50001, {"SMS Receive 0002.txt"}, "SMS Receive 0001.txt"},
        {"other log's numbers", 60000, {"SMS Send 0001.txt"}, "SMS Receive 0001.txt"},
    };
    for (const auto &c : cases) {
        testsupport::TempAppDir app;
        QDir().mkpath(app.filePath("Backup"));
        for (const QString &p : c.present)
            app.writeFile("Backup/" + p, "old");
        const QByteArray log = bytes(c.size);
        app.writeFile("SMS Receive.txt", log);

        const RotateResult r = rotateLog(app.path() + "/", "SMS Receive");
        EXPECT_FALSE(r.accessFailure) << c.name;
        if (*c.target == 0) {
            EXPECT_FALSE(r.moved) << c.name;
            EXPECT_EQ(app.readFile("SMS Receive.txt"), log) << c.name;
            continue;
        }
        EXPECT_TRUE(r.moved) << c.name;
        EXPECT_FALSE(QFileInfo::exists(app.filePath("SMS Receive.txt"))) << c.name;
        EXPECT_EQ(app.readFile(QString("Backup/") + c.target), log) << c.name;
        // Earlier backups must keep their content; a move onto a used number would show here as x
        // bytes in place of "old".
        for (const QString &p : c.present)
            EXPECT_EQ(app.readFile("Backup/" + p), QByteArray("old")) << c.name;
    }
}

TEST(LogRotation, OnlyTheLargeLogMovesAndAMissingLogIsNoFailure) {
    testsupport::TempAppDir app;
    QDir().mkpath(app.filePath("Backup"));
    app.writeFile("SMS Receive.txt", bytes(50001));
    app.writeFile("SMS Send.txt", bytes(100));

    // The result tells of an access failure, not of a move: one log is moved here and it is still
    // false.
    EXPECT_FALSE(rotateSmsLogs(app.path() + "/"));
    EXPECT_TRUE(QFileInfo::exists(app.filePath("Backup/SMS Receive 0001.txt")));
    EXPECT_EQ(app.readFile("SMS Send.txt").size(), 100);
    EXPECT_FALSE(QFileInfo::exists(app.filePath("Backup/SMS Send 0001.txt")));

    // No logs at all: nothing to do, nothing failed.
    testsupport::TempAppDir empty;
    EXPECT_FALSE(rotateSmsLogs(empty.path() + "/"));
}

// A Backup that cannot take the copy (here a plain file in its place) keeps
// the log where it is and reports an access failure.
TEST(LogRotation, UnwritableBackupKeepsTheLog) {
    testsupport::TempAppDir app;
    // Nothing can be created below a plain file, whatever rights the user has, so the failure does
    // not depend on who runs the test.
    app.writeFile("Backup", "not a folder");
    const QByteArray log = bytes(50001);
    app.writeFile("SMS Receive.txt", log);
    app.writeFile("SMS Send.txt", log);

    const RotateResult r = rotateLog(app.path() + "/", "SMS Receive");
    EXPECT_TRUE(r.accessFailure);
    EXPECT_FALSE(r.moved);
    EXPECT_EQ(app.readFile("SMS Receive.txt"), log);
    EXPECT_TRUE(rotateSmsLogs(app.path() + "/"));
    EXPECT_EQ(app.readFile("SMS Send.txt"), log);
}

// Fault: the one writer's seam, at every system call of the copy into
// Backup/. The log stays where it is, byte for byte, no partial copy is left
// in Backup/, and the failure names the copy.
TEST(LogRotation, ACopyThatCannotBeWrittenKeepsTheLog) {
    testsupport::TempAppDir app;
    const QByteArray log = bytes(70000);
    RotateResult r;
    testsupport::jedenAufrufStoeren({
        [&] {
            // Backup/ is emptied before a run so that 0001 is free again; the path check below
            // counts on that number.
            QDir(app.filePath("Backup")).removeRecursively();
            QDir().mkpath(app.filePath("Backup"));
            app.writeFile("SMS Receive.txt", log);
        },
        [&] {
            r = rotateLog(app.path() + "/", "SMS Receive");
            return r.moved;
        },
        [&](bool ok, int, int) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(r.accessFailure);
            EXPECT_EQ(app.readFile("SMS Receive.txt"), log);
            EXPECT_TRUE(testsupport::dateienIn(app.filePath("Backup")).isEmpty());
            EXPECT_EQ(r.fehler.pfad, app.filePath("Backup/SMS Receive 0001.txt"));
        },
    });
}

TEST(AccessMessage, NamesTheThreeFoldersWithSlashes) {
    EXPECT_EQ(accessMessageText("/opt/cv/"),
              "Fehler beim Zugriff auf eines\r\nder folgenden Programmverzeichnisse:\r\n\r\n"
              "/opt/cv/Upload\r\n/opt/cv/Kartex\r\n/opt/cv/Backup");
}

TEST(Version, CaptionAndBuildCarryTheRevisionInThreeDigits) {
    // Three digits are a minimum, not a limit: 45 becomes 045, while 1234 keeps its four digits in
    // "Build 1234".
    const struct {
        int major, minor, revision;
        const char *version, *build, *caption;
    } cases[] = {
        {1, 0, 0, "1.0", "Build 000", "Corvane 1.0000"},
        {1, 0, 45, "1.0", "Build 045", "Corvane 1.0045"},
        {2, 13, 1234, "2.13", "Build 1234", "Corvane 1.01234"},
    };
    for (const auto &c : cases) {
        const VersionTexts v = versionTexts(c.major, c.minor, c.revision);
        EXPECT_EQ(v.sVersion, c.version);
        EXPECT_EQ(v.sBuild, c.build);
        EXPECT_EQ(v.caption, c.caption);
    }
    EXPECT_EQ(programMajor(), 1);
    EXPECT_EQ(programMinor(), 0);
}

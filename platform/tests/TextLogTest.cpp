/*
 * Checks the bytes a text log receives, how often its failures are reported, and the progress
 * display while none is installed. The failure handler is shared by the whole process, so the
 * guard sets it for one test and clears it again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/Progress.h"
#include "platform/TextLog.h"

namespace {

// The handler holds a pointer to this object, so it must be cleared before the object goes.
struct HandlerGuard {
    QStringList reports;
    HandlerGuard() {
        platform::setLogFailureHandler(
            [this](const QString &path, const QString &) { reports << path; });
    }
    ~HandlerGuard() { platform::setLogFailureHandler({}); }
};

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(TextLog, AppendsLatin1LinesWithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("GSM_Msg.Log"));
    ASSERT_TRUE(platform::appendLogLine(path, QStringLiteral("Süd 1")));
    ASSERT_TRUE(platform::appendLogLine(path, QStringLiteral("€ x")));
    // Latin-1 has no euro sign, which becomes a question mark. The literal is split because the
    // escape \xfc would otherwise take the d as a further hex digit.
    EXPECT_EQ(readAll(path), QByteArray("S\xfc"
                                        "d 1\r\n? x\r\n"));
}

TEST(TextLog, UnwritableLogIsReportedOncePerFileUntilItWorksAgain) {
    HandlerGuard guard;
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("missing/folder/x.txt"));
    EXPECT_FALSE(platform::appendLogLine(bad, QStringLiteral("a")));
    EXPECT_FALSE(platform::appendLogLine(bad, QStringLiteral("b")));
    EXPECT_EQ(guard.reports, QStringList{bad});

    // Once the file can be written again, a later failure is reported anew.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("missing/folder")));
    EXPECT_TRUE(platform::appendLogLine(bad, QStringLiteral("c")));
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("missing"), QStringLiteral("gone")));
    // The successful write of "c" ended the silence for this path, so this failure adds a second
    // report.
    EXPECT_FALSE(platform::appendLogLine(bad, QStringLiteral("d")));
    EXPECT_EQ(guard.reports.size(), 2);
}

TEST(Progress, SilentUntilInstalledAndNeverCancelled) {
    platform::Progress &p = platform::progress();
    p.setText(QStringLiteral("x"));
    p.show();
    EXPECT_FALSE(p.isVisible());
    EXPECT_FALSE(p.cancelRequested());
}

/*
 * Runs the Kartex program installation against a device that is a plain folder on COM1, with a
 * fake progress window and fake message boxes. A test fills the source and device folders, sets
 * faults on the device, runs the install and then compares messages, logs and folder snapshots.
 * The device log shows the order of deletes and sends, the port log whether COM1 was opened and
 * closed again, and the snapshots which bytes ended up where. One test goes through KartexTransfer
 * instead, where the source folder comes from the folder browser or from the stored setting.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QLocale>

#include <map>

#include "handheld/HandheldServices.h"
#include "handheld/KartexInstall.h"
#include "handheld/KartexTransfer.h"
#include "handheld/device/FolderHcom.h"
#include "handheld/tests/Devices.h"
#include "platform/UserSettings.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"

using namespace kartex;
using namespace handheld_test;
using testsupport::FakeProgress;
using testsupport::ScopedFakeUi;
using testsupport::ScopedLocale;

namespace {

const QString kNoConnection = QStringLiteral("Keine Kartex-Verbindung !");
const QString kTransferFailed =
    QStringLiteral("Übertragungsfehler !\r\nProgramminstallation wird abgebrochen.");

// The number is the free space alone, in whole KB: with 100 KB free and 50 KB of old files on the
// device the text still says 100.
QString lowSpace(int kb) {
    return QStringLiteral("Zu wenig freier Kartex-Speicher !\r\nNur %1 KB frei.").arg(kb);
}

QString endText(const QString &program) {
    return QStringLiteral("Zur vollständigen Installation von ") + program +
           QStringLiteral(" müssen\r\nSie einen Warmstart (<CTRL> + <ALT> + <DEL>)\r\n"
                          "auf dem Husky Hunter 16 durchführen!");
}

// An install folder, a device on COM1 and the staging folder.
struct Install {
    // src is initialised from f, so f has to stay declared before it.
    Folders f;
    FolderHcom hcom;
    FakeProgress progress;
    ScopedFakeUi ui;
    QString src;

    // The trailing slash is needed because put() joins src and the file name directly.
    Install() : src(f.app.filePath(QStringLiteral("quelle/"))) {
        hcom.setPortFolder(1, f.kartex(QString()));
        QDir().mkpath(src);
    }
    void put(const QString &name, const QByteArray &bytes) { writeFile(src + name, bytes); }
    void onDevice(const QString &rel, const QByteArray &bytes = "alt") {
        writeFile(f.kartex(rel), bytes);
    }
    // Every file the install sends, WEGMATE.EXE as the program.
    void fullSet() {
        // Each file contains its own name, so a test can tell which source file reached which
        // device name: OLBRIK. arrives as AUTOEXEC.BAT.
        for (const char *name : {"GESTRA.EXE", "WEGMATE.EXE", "BRASKO.EXE", "QUENDOR.EXE",
                                 "PIRSAL.COM", "DORVANT.EXE", "TALVIN.", "JOVETA", "OLBRIK.",
                                 "ZELMAR"})
            put(QString::fromLatin1(name), QByteArray("inhalt von ") + name);
    }
    // An empty staging path stands for the receive folder itself; the blocked staging case passes
    // a path of its own.
    void run(const QString &staging = {}) {
        KartexInstall(hcom, src, staging.isEmpty() ? f.rcv(QString()) : staging).run();
    }
    // Name -> bytes of every file under `dir`.
    static std::map<QString, QByteArray> snapshot(const QString &dir) {
        // Keys are paths relative to dir, so two snapshots are equal only if the same files, those
        // in subfolders included, hold the same bytes. Empty folders do not show up.
        std::map<QString, QByteArray> files;
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[QDir(dir).relativeFilePath(path)] = readFile(path);
        }
        return files;
    }
    // Keeps the order of the log and drops the deletes, so it can be compared with an expected
    // sequence of sends.
    QStringList sent() const { return hcom.deviceLog.filter(QStringLiteral("send ")); }
};

}  // namespace

// GESTRA.EXE, JOVETA, ZELMAR and one of the two programs must be there. The program found sets the
// title even when another file is missing; without a program both title and message stay neutral.
TEST(KartexInstall, TheInstallFolderDecidesTheProgramAndWhetherItIsComplete) {
    struct Case {
        const char *what;
        QStringList files;
        QString message;  // empty: the run goes through
        QString title;
    };
    const QStringList base = {"GESTRA.EXE", "JOVETA", "ZELMAR"};
    const Case cases[] = {
        {"Wegmate only", base + QStringList{"WEGMATE.EXE"}, {}, "Wegmate-Installation"},
        {"Pellmate only", base + QStringList{"PELLMATE.EXE"}, {}, "Pellmate-Installation"},
        {"both: Pellmate wins", base + QStringList{"WEGMATE.EXE", "PELLMATE.EXE"}, {},
         "Pellmate-Installation"},
        {"other case, dots", {"gestra.exe", "Joveta.", "zelmar.", "wegmate.EXE"}, {},
         "Wegmate-Installation"},
        {"no ZELMAR", {"GESTRA.EXE", "JOVETA", "WEGMATE.EXE"}, "Wegmate-Diskette unvollständig!",
         "Wegmate-Installation"},
        {"no JOVETA", {"GESTRA.EXE", "ZELMAR", "PELLMATE.EXE"}, "Pellmate-Diskette unvollständig!",
         "Pellmate-Installation"},
        {"no GESTRA.EXE", {"JOVETA", "ZELMAR", "WEGMATE.EXE"}, "Wegmate-Diskette unvollständig!",
         "Wegmate-Installation"},
        {"no program", base, "Diskette unvollständig!", "Kartex Installation"},
        {"empty folder", {}, "Diskette unvollständig!", "Kartex Installation"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Install in;
        for (const QString &name : c.files)
            in.put(name, "x");
        // An old program on the device makes an unwanted delete visible: an incomplete source must
        // leave this file as it was.
        in.onDevice(QStringLiteral("WEGMATE.EXE"));
        const auto device = Install::snapshot(in.f.kartex(QString()));
        in.run();
        ASSERT_FALSE(in.ui.messages().empty());
        const testsupport::UiCall last = in.ui.messages().back();
        EXPECT_EQ(last.title, c.title);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(last.text.startsWith("Zur vollständigen Installation")) << last.text.toStdString();
            // Four files lie in the source but three are sent: GESTRA.EXE, the program and JOVETA.
            // ZELMAR is required for completeness, yet it is not transferred.
            EXPECT_EQ(in.sent().size(), 3) << in.hcom.deviceLog.join(", ").toStdString();
            continue;
        }
        EXPECT_EQ(last.text, c.message);
        EXPECT_EQ(last.style, platform::MB_OK | platform::MB_ICONSTOP);
        EXPECT_EQ(in.ui.messages().size(), 1u);
        // The completeness check comes before the port is opened, so an incomplete source never
        // touches COM1.
        EXPECT_TRUE(in.hcom.portLog.isEmpty());
        EXPECT_EQ(Install::snapshot(in.f.kartex(QString())), device);
    }
}

// Old files go first, then the new set is sent. AUTOEXEC.BAT is not deleted beforehand; the send
// overwrites it.
TEST(KartexInstall, AFullRunReplacesTheOldFilesInOrderAndLeavesTheSourceAlone) {
    Install in;
    in.fullSet();
    // Without TALVIN. in the source the log must still show its delete, but no send after it: an
    // old language file does not survive next to the new program.
    QFile::remove(in.src + "TALVIN.");
    for (const char *old : {"KORVELA.EXE", "VELTRO.SYS", "BRASKO.EXE", "WEGMATE.EXE",
                            "OVIN/WEGMATE.EXE", "TALVIN.", "AUTOEXEC.BAT"})
        in.onDevice(QString::fromLatin1(old));
    // A data file in the device's OVIN/NEU folder must outlive the installation.
    in.onDevice(QStringLiteral("OVIN/NEU/MESS.OVD"), "bleibt");
    const auto source = Install::snapshot(in.src);

    in.run();

    // The log names files without their folder, so WEGMATE.EXE is deleted twice: once in the root
    // and once in OVIN. TALVIN. is deleted only when its turn in the transfer comes, between
    // DORVANT.EXE and JOVETA.
    EXPECT_EQ(in.hcom.deviceLog,
              QStringList({"delete KORVELA.EXE", "delete VELTRO.SYS", "delete BRASKO.EXE",
                           "delete WEGMATE.EXE", "delete WEGMATE.EXE", "send GESTRA.EXE",
                           "send WEGMATE.EXE", "send BRASKO.EXE", "send QUENDOR.EXE",
                           "send PIRSAL.COM", "send DORVANT.EXE", "delete TALVIN.", "send JOVETA",
                           "send AUTOEXEC.BAT"}));
    const auto device = Install::snapshot(in.f.kartex(QString()));
    EXPECT_EQ(device.at("AUTOEXEC.BAT"), "inhalt von OLBRIK.");
    EXPECT_EQ(device.at("WEGMATE.EXE"), "inhalt von WEGMATE.EXE");
    EXPECT_EQ(device.at("OVIN/NEU/MESS.OVD"), "bleibt");
    for (const char *gone : {"KORVELA.EXE", "VELTRO.SYS", "OVIN/WEGMATE.EXE", "TALVIN."})
        EXPECT_EQ(device.count(QString::fromLatin1(gone)), 0u) << gone;
    EXPECT_EQ(Install::snapshot(in.src), source);
    EXPECT_TRUE(Install::snapshot(in.f.rcv(QString())).empty());  // staging copies removed
    EXPECT_EQ(in.hcom.portLog.last(), "close COM1");
    ASSERT_EQ(in.ui.messages().size(), 1u);
    EXPECT_EQ(in.ui.messages()[0].text, endText("Wegmate"));
    EXPECT_EQ(in.ui.messages()[0].style, platform::MB_OK | platform::MB_ICONINFORMATION);
    // The progress window carried the program's caption and gave it back.
    EXPECT_TRUE(in.progress.log.contains("caption Wegmate-Installation"));
    // The caption is checked after the run because the window is shared: the next user must find
    // the program's normal caption again.
    EXPECT_EQ(in.progress.caption(), "Corvane");
    EXPECT_FALSE(in.progress.isVisible());
    for (const char *text : {"Überprüfe Diskette A:", "Lösche alte Kartex-Dateien ...",
                             "Lösche Kartex-Datei: VELTRO.SYS", "Überprüfe freien Speicher ...",
                             "Übertrage Datei: AUTOEXEC.BAT"})
        EXPECT_TRUE(in.progress.texts.contains(QString::fromUtf8(text))) << text;
}

TEST(KartexInstall, TheFreeSpaceIsWholeKilobytesUnderEveryLocale) {
    struct Case {
        qint64 freeBytes;
        bool goesOn;
    };
    // 190 KB is the least that lets the run go on, and 190 * 1024 = 194560 bytes. 194457 / 1024 is
    // 189.9, which rounding would lift to 190 and let through; cutting off gives 189 and stops the
    // run.
    const Case cases[] = {{194457 /* 189.9 KB */, false}, {194560 /* 190 KB */, true}};
    // German writes a decimal comma and C a point, so a size that went through text on its way to
    // the comparison could differ between the two.
    for (const char *locale : {"de_DE", "C"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(locale).arg(c.freeBytes).toStdString());
            ScopedLocale scoped{QLocale(QString::fromLatin1(locale))};
            Install in;
            in.fullSet();
            in.hcom.faults.freeSpace = c.freeBytes;
            in.run();
            ASSERT_EQ(in.ui.messages().size(), 1u);
            if (c.goesOn) {
                EXPECT_EQ(in.ui.messages()[0].text, endText("Wegmate"));
                // Ten files are in the source; ZELMAR is the one that is not sent.
                EXPECT_EQ(in.sent().size(), 9);
            } else {
                EXPECT_EQ(in.ui.messages()[0].text, lowSpace(189));
                EXPECT_EQ(in.ui.messages()[0].title, "Wegmate-Installation");
                // The log is empty, so the run stopped before the first delete as well as before
                // the first send.
                EXPECT_TRUE(in.hcom.deviceLog.isEmpty());
                EXPECT_EQ(in.hcom.portLog.last(), "close COM1");
            }
        }
    }
}

// The space of the old files counts as available because they will be deleted, but the check has
// to come before the deletes. Otherwise a device too small for the new set would lose its working
// program.
TEST(KartexInstall, TooLittleSpaceForTheNewSetStopsBeforeAnythingIsDeleted) {
    struct Case {
        const char *what;
        qint64 freeKb;
        int oldProgramKb;
        int gestraKb;
        int reportedKb;
    };
    // First case: 100 + 50 = 150 KB is below the 190 KB limit. Second case: 250 + 50 = 300 KB
    // passes that limit, but GESTRA.EXE alone needs 310.
    const Case cases[] = {
        {"free and old files below 190 KB", 100, 50, 1, 100},
        {"the new set larger than free and old files", 250, 50, 310, 250},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Install in;
        in.fullSet();
        in.put("GESTRA.EXE", QByteArray(c.gestraKb * 1024, 'g'));
        in.onDevice("WEGMATE.EXE", QByteArray(c.oldProgramKb * 1024, 'w'));
        in.hcom.faults.freeSpace = c.freeKb * 1024;
        in.run();
        ASSERT_EQ(in.ui.messages().size(), 1u);
        EXPECT_EQ(in.ui.messages()[0].text, lowSpace(c.reportedKb));
        EXPECT_TRUE(in.hcom.deviceLog.isEmpty());
        EXPECT_TRUE(QFile::exists(in.f.kartex("WEGMATE.EXE")));
        EXPECT_EQ(in.hcom.portLog.last(), "close COM1");
    }
}

// However the transfer ends, the port must be closed. A failure is told once, with the reason
// added if a local file could not be written; a cancel by the user is not told at all.
TEST(KartexInstall, AFailedStalledOrCancelledTransferEndsTheRun) {
    struct Case {
        const char *what;
        std::function<void(Install &)> arrange;
        QStringList sent;
        bool failedMessage;
        const char *why = "";  // the failed write told after the message
    };
    const Case cases[] = {
        {"device refuses", [](Install &in) { in.hcom.faults.failing << HcomOp::TransmitFile; }, {},
         true},
        {"transfer stalls",
         [](Install &in) { in.hcom.faults.silentFrom = HcomOp::TransmitFile; }, {}, true},
        {"cancel after the first file",
         [](Install &in) {
             // The condition looks at the device log, so the cancel takes effect once GESTRA.EXE
             // has arrived and before WEGMATE.EXE is sent.
             in.progress.cancelWhen = [&in](const FakeProgress &) {
                 return in.hcom.deviceLog.contains("send GESTRA.EXE");
             };
         },
         {"send GESTRA.EXE"}, false},
        {"staging impossible",
         [](Install &in) { writeFile(in.f.rcv("ablage"), "eine Datei, kein Ordner"); }, {}, true,
         "/Kartex/ablage/GESTRA.EXE\" konnte nicht geschrieben werden"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Install in;
        in.fullSet();
        c.arrange(in);
        // The staging case has put a file where the folder should be, so the folder cannot be
        // created. That file also tells this loop to pass the path on; the other cases use the
        // default.
        const bool blockStaging = QFile::exists(in.f.rcv("ablage"));
        in.run(blockStaging ? in.f.rcv("ablage") : QString());
        EXPECT_EQ(in.sent(), c.sent);
        EXPECT_EQ(in.hcom.portLog.last(), "close COM1");
        if (c.failedMessage) {
            ASSERT_EQ(in.ui.messages().size(), 1u);
            const QString text = in.ui.messages()[0].text;
            if (*c.why)
                EXPECT_TRUE(text.startsWith(kTransferFailed + "\r\n\r\nDie Datei \"") &&
                            text.contains(QString::fromUtf8(c.why)))
                    << text.toStdString();
            else
                EXPECT_EQ(text, kTransferFailed);
            EXPECT_EQ(in.ui.messages()[0].style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        } else {
            EXPECT_TRUE(in.ui.messages().empty());
        }
    }
}

// A silent device does not end the run at the first delete. Each delete reports the lost
// connection and the run goes on until the free space check, which stops it.
TEST(KartexInstall, ADeviceFallingSilentDuringTheDeletesStopsAtTheFreeSpaceCheck) {
    Install in;
    in.fullSet();
    in.onDevice("KORVELA.EXE");
    in.hcom.faults.silentFrom = HcomOp::DeleteFile;
    in.run();
    // Five deletes are tried although only KORVELA.EXE exists: KORVELA.EXE, VELTRO.SYS, BRASKO.EXE
    // and WEGMATE.EXE in two folders. The unanswered free space query then counts as 0 KB.
    QStringList expected(5, kNoConnection);
    expected << lowSpace(0);
    EXPECT_EQ(in.ui.messageTexts(), expected);
    EXPECT_TRUE(in.sent().isEmpty());
    // Hidden, not closed: the run was not cancelled by it.
    EXPECT_FALSE(in.progress.cancel);
    EXPECT_TRUE(in.progress.texts.contains("Überprüfe freien Speicher ..."));
    EXPECT_TRUE(QFile::exists(in.f.kartex("KORVELA.EXE")));
}

// The four calls build on each other: start message cancelled, browser cancelled, folder chosen,
// folder taken from the setting. Their order must stay as it is.
TEST(KartexInstall, TheInstallFolderIsAskedForOnceAndTheStartMessageCanCancel) {
    Folders f;
    FakeProgress progress;
    ScopedFakeUi ui;
    const QString src = f.app.filePath(QStringLiteral("quelle"));
    QDir().mkpath(src);
    KartexTransfer transfer;

    // Set beforehand so that the check after the call proves the cancelled start clears it.
    handheldState().bIsKartexDlg = true;
    ui.answer(platform::ID_CANCEL);
    transfer.Kartex_DiskInstall();
    EXPECT_FALSE(handheldState().bIsKartexDlg);
    EXPECT_EQ(ui.messages()[0].title, "Kartex Programminstallation");
    EXPECT_EQ(ui.messages()[0].style, platform::MB_OKCANCEL | platform::MB_ICONINFORMATION |
                                          platform::MB_DEFBUTTON2);
    EXPECT_EQ(ui.count(testsupport::UiCall::BrowseFolder), 0);

    ui.clear();
    ui.answerText(QString(512, QLatin1Char(' ')));  // the folder browser cancelled
    transfer.Kartex_DiskInstall();
    EXPECT_EQ(ui.count(testsupport::UiCall::BrowseFolder), 1);
    // A cancelled browser must not store its blank answer, or the next call would take it for a
    // folder and not ask again.
    EXPECT_TRUE(platform::GetSetting("Corvane", "Kartex", "Install").isEmpty());
    EXPECT_EQ(progress.shows, 0);

    ui.clear();
    ui.answerText(src);
    transfer.Kartex_DiskInstall();  // an empty folder: incomplete
    // The folder is stored although the installation from it fails, so the last call finds it
    // without asking.
    EXPECT_EQ(platform::GetSetting("Corvane", "Kartex", "Install"), src);
    EXPECT_EQ(ui.messageTexts().last(), "Diskette unvollständig!");

    ui.clear();
    transfer.Kartex_DiskInstall();
    EXPECT_EQ(ui.count(testsupport::UiCall::BrowseFolder), 0);
    EXPECT_EQ(ui.messageTexts().last(), "Diskette unvollständig!");
}

// The source file is TALVIN. and the device file TALVIN. The folder behind the fake device may
// tell the two names apart, so a send under the dotted name could leave the old language file
// beside the new one.
TEST(KartexInstall, TheLanguageFileReplacesTheOneOnTheDeviceWhateverItsTrailingDot) {
    Install in;
    in.fullSet();
    in.onDevice(QStringLiteral("TALVIN"), "alte Sprache");
    in.run();
    const auto device = Install::snapshot(in.f.kartex(QString()));
    EXPECT_EQ(device.count(QStringLiteral("TALVIN.")), 0u) << "DOS names it TALVIN";
    ASSERT_EQ(device.count(QStringLiteral("TALVIN")), 1u);
    EXPECT_EQ(device.at(QStringLiteral("TALVIN")), "inhalt von TALVIN.");
}

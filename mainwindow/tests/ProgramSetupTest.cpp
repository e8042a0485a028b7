/*
 * Checks pieces the program is set up with: the message for a log that can't be written, the
 * handheld transfer, the customer database import and the test for a display. The first three
 * tests put a ScopedFakeUi in place before anything else, so that messages and file dialogs are
 * recorded there and can be counted and read afterwards. Handheld, exchange and log handler state
 * is shared by the whole process, as are the environment variables of the last test, so a test
 * that changes them has to mind what it leaves behind.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "exchange/ExchangeState.h"
#include "exchange/Fremdimport.h"
#include "handheld/HandheldState.h"
#include "handheld/KartexTransfer.h"
#include "mainwindow/ProgramSetup.h"
#include "platform/TextLog.h"
#include "platform/ui/LogFailureMessage.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeUi.h"
#include "testsupport/TempAppDir.h"

using namespace mainwindow;

TEST(ProgramSetup, AnUnwritableLogIsShownOnce) {
    testsupport::ScopedFakeUi ui;
    testsupport::TempAppDir app;
    platform::installLogFailureMessages();
    // A plain file takes the name of the folder, so no log can be opened below it and both appends
    // fail.
    app.writeFile("Logs", "a file, not a folder");
    const QString path = app.filePath("Logs/SMS Receive.txt");

    EXPECT_FALSE(platform::appendLogLine(path, "one"));
    EXPECT_FALSE(platform::appendLogLine(path, "two"));
    // The handler is global; taking it off keeps it from reporting failures in later tests.
    platform::setLogFailureHandler({});

    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title,
              QCoreApplication::applicationName() + QStringLiteral(" Protokollfehler"));
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Die Protokolldatei\r\n" + path + "\r\n"));
}

// The program's handheld transfer, as the window's handheld entries reach it.
TEST(ProgramSetup, TheHandheldEntriesOpenTheTransferDialog) {
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress progress;
    kartex::KartexTransfer handheld;
    // No handheld set: the search tells so and the dialog closes unseen.
    handheldState().bIsKartexDlg = true;
    handheld.showTransferDialog(true);
    EXPECT_TRUE(progress.isVisible());
    // The dialog ends from the event loop, so the test waits until the flag set above is cleared,
    // for 5 seconds at most.
    EXPECT_TRUE(QTest::qWaitFor([] { return !handheldState().bIsKartexDlg; }, 5000));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("Kartex-Transfer"));
    // Send mode searches the same way.
    handheldState().bIsKartexDlg = true;
    handheld.showTransferDialog(false);
    EXPECT_TRUE(QTest::qWaitFor([] { return !handheldState().bIsKartexDlg; }, 5000));
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[1].title, QStringLiteral("Kartex-Transfer"));
    // The install asks before it starts.
    ui.answer(platform::ID_CANCEL);
    handheld.Kartex_DiskInstall();
    ASSERT_EQ(ui.messages().size(), 3u);
    EXPECT_EQ(ui.messages()[2].title, "Kartex Programminstallation");
}

// The customer database import asks for the file, starting at the import
// place, and leaves that place as it was.
TEST(ProgramSetup, CustomerDatabaseImportAsksForTheFileAtTheImportPlace) {
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices fenster;
    testsupport::TempAppDir app;
    exchangeState().sImportPath = app.filePath("Kunde");
    // Writing a file into it makes the import folder exist.
    app.writeFile("Kunde/x", "");
    exchange::Import_FremdDatenbank(exchangeState().sImportPath, 3);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, testsupport::UiCall::OpenFile);
    EXPECT_EQ(ui.calls[0].title, "TIRV-Datenbank importieren");
    // The dialog starts at the import place with Kunde.mdb added, although no such file was
    // written.
    EXPECT_EQ(ui.calls[0].start, app.filePath("Kunde/Kunde.mdb"));
    EXPECT_EQ(exchangeState().sImportPath, app.filePath("Kunde"));
    // Shared state: later tests would otherwise start from this test's temporary path.
    exchangeState().sImportPath.clear();
}

// Saves and removes the three variables, then checks them singly: none means no display, DISPLAY
// alone is enough, and so is the offscreen platform. The checks are all EXPECT, because an ASSERT
// would leave the test before the environment is put back.
TEST(ProgramSetup, DisplayCheck) {
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(displayAvailable());
    qputenv("DISPLAY", ":99");
    EXPECT_TRUE(displayAvailable());
    qunsetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EXPECT_TRUE(displayAvailable());
    EXPECT_TRUE(noDisplayLine().contains("xvfb-run"));
    EXPECT_FALSE(noDisplayLine().contains('\n'));
    qputenv("QT_QPA_PLATFORM", qpa);
    // A variable that was empty or not set stays removed instead of coming back as an empty one.
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    if (!wayland.isEmpty())
        qputenv("WAYLAND_DISPLAY", wayland);
}

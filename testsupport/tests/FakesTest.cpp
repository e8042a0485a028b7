/*
 * Checks the test helpers themselves, since other tests rely on them: the scripted user interface,
 * the temporary program folder and the fixed clock. Each test opens a helper in an inner block, or
 * nests two, and looks after the block whether the state from before is back. The first test
 * instead follows one fake through scripted answers, defaults and its record of calls.
 */
#include <gtest/gtest.h>

#include "testsupport/QtPrinters.h"

#include <QDir>
#include <QFile>

#include "platform/Clock.h"
#include "platform/ui/Ui.h"
#include "sitedb/Globals.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/TempAppDir.h"

using namespace testsupport;
using namespace platform;

TEST(FakeUi, RecordsCallsAndAnswersFromTheScriptThenByDefault) {
    ScopedFakeUi fake;
    fake.answer(ID_NO).answerText(QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(ui().msgBox(QStringLiteral("Wirklich?"), MB_YESNO | MB_ICONQUESTION,
                          QStringLiteral("Frage")),
              ID_NO);
    EXPECT_EQ(ui().openFile(QStringLiteral("Öffnen"), QStringLiteral("Text (*.txt)|*.txt"),
                            QStringLiteral("/tmp")),
              QStringLiteral("/tmp/a.txt"));
    // The scripts are used up: defaults per button set, cancel for texts.
    struct Case {
        int style;
        int expected;
    };
    // MB_DEFBUTTON2 does not move the default: the Yes/No/Cancel box with it still answers ID_YES.
    // The icon bits do not matter either.
    for (const Case &c : {Case{MB_OK | MB_ICONSTOP, ID_OK}, Case{MB_OKCANCEL, ID_OK},
                          Case{MB_YESNO, ID_YES}, Case{MB_YESNOCANCEL | MB_DEFBUTTON2, ID_YES},
                          Case{MB_RETRYCANCEL, ID_RETRY}, Case{MB_ABORTRETRYIGNORE, ID_ABORT}})
        EXPECT_EQ(ui().msgBox(QStringLiteral("x"), c.style, QString()), c.expected) << c.style;
    // The suggested text "01.01.24" is not taken as the answer. QString() also compares equal to
    // an empty text, so this does not tell null from empty.
    EXPECT_EQ(
        ui().inputBox(QStringLiteral("Datum"), QStringLiteral("Neu"), QStringLiteral("01.01.24")),
        QString());
    fake.setDefaultAnswer(MB_YESNO, ID_NO);
    EXPECT_EQ(ui().msgBox(QStringLiteral("y"), MB_YESNO | MB_DEFBUTTON2, QString()), ID_NO);
    // Without a button set the default reaches MB_OKCANCEL, which answered ID_OK in the loop
    // above.
    fake.setDefaultAnswer(ID_CANCEL);
    EXPECT_EQ(ui().msgBox(QStringLiteral("z"), MB_OKCANCEL, QString()), ID_CANCEL);

    // One box and one file dialog from the script, six boxes in the loop, one input box and two
    // boxes with changed defaults make 11, nine of them message boxes. ASSERT, because the lines
    // below index into the list.
    ASSERT_EQ(fake.calls.size(), 11u);
    EXPECT_EQ(fake.calls[0].text, QStringLiteral("Wirklich?"));
    EXPECT_EQ(fake.calls[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(fake.calls[0].title, QStringLiteral("Frage"));
    EXPECT_EQ(fake.calls[1].kind, UiCall::OpenFile);
    EXPECT_EQ(fake.calls[1].arg, QStringLiteral("Text (*.txt)|*.txt"));
    EXPECT_EQ(fake.calls[1].start, QStringLiteral("/tmp"));
    EXPECT_EQ(fake.count(UiCall::MsgBox), 9);
    EXPECT_EQ(fake.count(UiCall::InputBox), 1);
    EXPECT_EQ(fake.messageTexts().first(), QStringLiteral("Wirklich?"));
    EXPECT_EQ(fake.last().text, QStringLiteral("z"));
}

TEST(FakeUi, ScopesNestAndRestore) {
    ScopedFakeUi outer;
    {
        ScopedFakeUi inner;
        ui().msgBox(QStringLiteral("innen"), MB_OK, QString());
        EXPECT_EQ(inner.calls.size(), 1u);
    }
    ui().msgBox(QStringLiteral("außen"), MB_OK, QString());
    // Exactly one call: the message shown while the inner fake was installed did not reach the
    // outer one.
    ASSERT_EQ(outer.calls.size(), 1u);
    EXPECT_EQ(outer.calls[0].text, QStringLiteral("außen"));
}

TEST(TempAppDir, SetsAndRestoresTheProgramFolders) {
    Programm.sAppPath = QStringLiteral("/vorher/");
    Programm.sKonsfakPfad = QStringLiteral("/vorher/Konsfak");
    // Kept outside the block, so that the removal can be checked once the object is gone.
    QString folder;
    {
        TempAppDir app;
        ASSERT_TRUE(app.isValid());
        folder = app.path();
        EXPECT_EQ(Programm.sAppPath, folder + QLatin1Char('/'));
        EXPECT_EQ(Programm.sKonsfakPfad, folder + QStringLiteral("/Konsfak"));
        EXPECT_TRUE(QDir(Programm.sKonsfakPfad).exists());
        const QString p = app.writeFile(QStringLiteral("Konsfak/VLKF0012.txt"), "1\r\n");
        EXPECT_EQ(p, Programm.sKonsfakPfad + QStringLiteral("/VLKF0012.txt"));
        EXPECT_EQ(app.readFile(QStringLiteral("Konsfak/VLKF0012.txt")), QByteArray("1\r\n"));
    }
    EXPECT_EQ(Programm.sAppPath, QStringLiteral("/vorher/"));
    EXPECT_EQ(Programm.sKonsfakPfad, QStringLiteral("/vorher/Konsfak"));
    EXPECT_FALSE(QDir(folder).exists());
    Programm.sAppPath.clear();
    Programm.sKonsfakPfad.clear();
}

TEST(ScopedNow, FixesAndRestoresTheClock) {
    const QDateTime t(QDate(2024, 3, 31), QTime(1, 59, 0));
    {
        ScopedNow clock(t);
        EXPECT_EQ(platform::now(), t);
        // From 01:59:00 this passes 02:00, where zones such as Europe/Berlin skip an hour that
        // night; addSecs() on the expected side counts elapsed time as well.
        clock.advanceSecs(61);
        EXPECT_EQ(platform::now(), t.addSecs(61));
        {
            ScopedNow inner(t.addDays(1));
            EXPECT_EQ(platform::today(), QDate(2024, 4, 1));
        }
        // The inner clock gives back the advanced time, not the t the outer one started with.
        EXPECT_EQ(platform::now(), t.addSecs(61));
    }
    // An invalid time means that no clock is fixed any more.
    EXPECT_FALSE(platform::fixedNow().isValid());
}

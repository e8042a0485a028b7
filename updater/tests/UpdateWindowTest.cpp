// The updater's windows, offscreen: the backdrop, the progress window during
// and after an update, and the program's run from the welcome question to
// "Beenden".
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QtTest/QTest>

#include "UpdaterTestSupport.h"
#include "platform/ProgramLock.h"
#include "updater/UpdateWindows.h"

using namespace updater;
using updtest::World;

namespace {

// Drives the real windows: one test hands an engine to a FrmPrompt itself, the other calls
// runUpdater and works its window from outside. runUpdater keeps its window to itself and returns
// only at the end, so a timer has to find the window through shownPrompt and press the button
// while the call is still running. Before the window is shown and after it is closed, shownPrompt
// gives null.
FrmPrompt *shownPrompt() {
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<FrmPrompt *>(w); p && p->isVisible())
            return p;
    }
    return nullptr;
}

void savePicture(QWidget *w, const QString &name) {
    const QString dir = QStringLiteral(CORVANE_TEST_ARTIFACTS);
    QDir().mkpath(dir);
    // grab() draws the widget into a picture itself, so this works without a real screen. A
    // picture that cannot be saved fails the test.
    EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name));
}

}  // namespace

TEST(UpdateWindow, ResultWindowAfterAFullUpdate) {
    World w;
    w.recordCorvane();
    w.recordSentune();
    w.fullUpdate();
    w.oldInstallation();
    // Sentune counts as running, so the window has to show a mixed result: three boxes ticked, one
    // enabled but left empty, and a failed line in the list.
    platform::ProgramLock running(w.para(), QStringLiteral("sentune"));
    ASSERT_TRUE(running.tryLock());

    FrmBack back;
    back.showOverScreen();
    FrmPrompt prompt(&back);
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Fernüberwachung/Nachmessung"));
    EXPECT_EQ(prompt.btnCancel->text(), QStringLiteral("Abbrechen"));
    for (QCheckBox *b : {prompt.chkPara, prompt.chkParaKF, prompt.chkCV, prompt.chkCVKF}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(b->isChecked());
        EXPECT_EQ(b->layoutDirection(), Qt::RightToLeft) << "text left of the box";
    }
    FileOps ops;
    UpdateEngine engine(w.update(), ops, &prompt);
    // The two need each other: the engine reports to the window as its listener, and the window's
    // button cancels this engine. The pointer is taken back after run(), since the engine is
    // destroyed before the window and nothing is left to cancel.
    prompt.setEngine(&engine);
    prompt.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&prompt));
    engine.run();
    prompt.setEngine(nullptr);

    EXPECT_EQ(prompt.lblPrompt->text(), QStringLiteral("Update nur teilweise durchgeführt !"));
    EXPECT_EQ(prompt.btnCancel->text(), QStringLiteral("Beenden"));
    EXPECT_TRUE(prompt.btnCancel->hasFocus());
    EXPECT_TRUE(prompt.chkParaKF->isChecked());
    EXPECT_TRUE(prompt.chkCV->isChecked());
    EXPECT_TRUE(prompt.chkCVKF->isChecked());
    EXPECT_TRUE(prompt.chkPara->isEnabled());
    EXPECT_FALSE(prompt.chkPara->isChecked()) << "Sentune was running";
    EXPECT_TRUE(prompt.fraPara->isEnabled());
    const QString list = prompt.txtDateien->toPlainText();
    EXPECT_TRUE(list.contains(QStringLiteral("ersetzt: ") + w.cv() + QStringLiteral("/rapi.dll")));
    EXPECT_TRUE(list.contains(QStringLiteral("fehlgeschlagen: ") + w.para() +
                              QStringLiteral("/sentune – Sentune läuft noch")))
        << list.toStdString();
    EXPECT_TRUE(list.endsWith(QStringLiteral("Update nur teilweise durchgeführt !")));
    ASSERT_EQ(w.ui.messages().size(), 1u);
    EXPECT_TRUE(
        w.ui.messages().front().text.startsWith(QStringLiteral("Das Programm Sentune ist")));

    // The colour is read near the top edge of the backdrop, in the middle of its width.
    const QImage backdrop = back.grab().toImage();
    EXPECT_EQ(backdrop.pixelColor(backdrop.width() / 2, 5), QColor(0, 0, 128));
    EXPECT_EQ(back.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    // Has to come before the click below, which closes the window.
    savePicture(&prompt, QStringLiteral("updater-result.png"));

    QTest::mouseClick(prompt.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_FALSE(back.isVisible()) << "closing the progress window closes the backdrop";
}

TEST(UpdateWindow, ProgramRunFromWelcomeToBeenden) {
    struct Case {
        const char *what;
        int answer;              // to the welcome question
        const char *press;       // button text to press once shown, "" for none
        bool pressDuringTheRun;  // at the first window events of the run
        bool copied;
        const char *lastLine;
    } cases[] = {
        {"No to the welcome question", platform::ID_NO, "", false, false, ""},
        {"update, then Beenden", platform::ID_YES, "Beenden", false, true,
         "Update vollständig durchgeführt !"},
        {"Abbrechen at the start of the run", platform::ID_YES, "Abbrechen", true, false,
         "Update abgebrochen."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.recordCorvane();
        w.recordSentune();
        w.fullUpdate();
        w.ui.answer(c.answer);
        const QString press = QString::fromUtf8(c.press);
        bool pressed = false;
        QTimer presser;
        // An interval of 0 fires each time the program lets events run. That includes the pauses
        // inside the update, which is how a press can arrive during the run.
        presser.setInterval(0);
        QObject::connect(&presser, &QTimer::timeout, [&] {
            FrmPrompt *p = shownPrompt();
            // The button's text decides the moment: "Abbrechen" is there from the start, "Beenden"
            // appears only with the result. Until the text fits, the timer waits; after one click
            // it does nothing more.
            if (!p || pressed || p->btnCancel->text() != press)
                return;
            pressed = true;
            QTest::mouseClick(p->btnCancel, Qt::LeftButton);
        });
        if (!press.isEmpty())
            presser.start();

        QString output;
        QTextStream out(&output);
        FileOps ops;
        // The exit status is 0 in the three cases, also when the user declines or cancels.
        EXPECT_EQ(runUpdater(w.update(), ops, out), 0);
        presser.stop();

        ASSERT_GE(w.ui.messages().size(), 1u);
        EXPECT_EQ(w.ui.messages().front().text,
                  QStringLiteral("Willkommen zum Corvane-Update !\r\rMöchten Sie das Update jetzt "
                                 "durchführen ? "));
        EXPECT_EQ(w.ui.messages().front().style, platform::MB_YESNO | platform::MB_ICONQUESTION);
        EXPECT_EQ(w.ui.messages().front().title, QStringLiteral("Corvane-Update"));
        // Makes sure the button was really found and pressed, so a cancel case cannot pass without
        // a click.
        EXPECT_EQ(pressed, !press.isEmpty());
        // One program and one calibration file stand for the rest. After the early cancel neither
        // may exist, not even the calibration file, whose step comes first.
        EXPECT_EQ(w.has(QStringLiteral("corvane/corvane")), c.copied);
        EXPECT_EQ(w.has(QStringLiteral("sentune/KonsFak/vlkf3512.txt")), c.copied);
        // Empty parts are dropped because the line break at the end of the output would otherwise
        // make the last entry empty.
        const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.isEmpty() ? QString() : lines.last(), QString::fromUtf8(c.lastLine))
            << output.toStdString();
        if (c.copied) {
            EXPECT_TRUE(
                output.contains(QStringLiteral("ersetzt: ") + w.cv() + QStringLiteral("/corvane")));
        }
        EXPECT_EQ(shownPrompt(), nullptr);
    }
}

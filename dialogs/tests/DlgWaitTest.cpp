/*
 * Checks the shared progress window: its fixed look and controls, that showing it blocks no other
 * window, when its cancel flag is set, and that it disappears while a message box is up. The tests
 * work on the same window, returned by dlgWait(), so what one leaves visible or flagged would
 * reach the next, and the fixtures tidy up after each test. The message tests install the window
 * as progress display first, then raise a message through a fake user interface that notes at that
 * moment whether the window can be seen.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

#include "dialogs/DlgWait.h"
#include "platform/Progress.h"
#include "sitedb/Meldungen.h"
#include "testsupport/FakeUi.h"

namespace {

class DlgWaitTest : public ::testing::Test {
protected:
    // The window outlives the test, so its state is put back by hand. It is hidden and not closed,
    // because close() would set bIsCancel.
    void TearDown() override {
        dlgWait().hide();
        dlgWait().bIsCancel = false;
    }
};

TEST_F(DlgWaitTest, EineInstanzFuerDasProgramm) {
    Dlg_Wait &a = dlgWait();
    EXPECT_EQ(&a, &dlgWait());
    EXPECT_EQ(dlgWaitIfCreated(), &a);
}

TEST_F(DlgWaitTest, FensterUndSteuerelemente) {
    Dlg_Wait &w = dlgWait();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Corvane"));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(w.size(), QSize(241, 68));

    auto *label = w.findChild<QLabel *>(QStringLiteral("txtWait"));
    auto *bar = w.findChild<QProgressBar *>(QStringLiteral("ProgressBar"));
    // ASSERT ends the test on a mismatch, before label and bar are dereferenced below.
    ASSERT_EQ(label, w.txtWait);
    ASSERT_EQ(bar, w.ProgressBar);
    EXPECT_EQ(label->geometry(), QRect(16, 6, 209, 27));
    EXPECT_EQ(bar->geometry(), QRect(16, 40, 209, 17));

    w.setText(QStringLiteral("Noch 3 SMS zu senden"));
    w.setRange(0, 40);
    w.setValue(30);
    EXPECT_EQ(label->text(), QStringLiteral("Noch 3 SMS zu senden"));
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 40);
    EXPECT_EQ(bar->value(), 30);
}

TEST_F(DlgWaitTest, ZeigenIstNichtModal) {
    Dlg_Wait &w = dlgWait();
    w.show();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    w.hide();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.bIsCancel) << "hiding is no close";
}

TEST_F(DlgWaitTest, SchliessenDurchCodeSetztBIsCancelBisZumLoeschen) {
    Dlg_Wait &w = dlgWait();
    w.bIsCancel = false;
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.bIsCancel);

    // Showing again does not clear it; only the operation that uses it does.
    w.show();
    EXPECT_TRUE(w.bIsCancel);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Corvane"));
    w.bIsCancel = false;

    // Closing a window that is not shown counts as well.
    w.hide();
    w.close();
    EXPECT_TRUE(w.bIsCancel);
}

TEST_F(DlgWaitTest, SchliessenDurchDenBenutzerSetztBIsCancel) {
    Dlg_Wait &w = dlgWait();
    w.bIsCancel = false;
    w.show();
    // What the window manager sends when the close box is pressed.
    QCloseEvent e;
    // sendEvent runs the handler before it returns, so the event can be asked right away whether
    // the window accepted being closed.
    QApplication::sendEvent(&w, &e);
    EXPECT_TRUE(e.isAccepted());
    EXPECT_TRUE(w.bIsCancel);
}

// A message box hides the progress window while it is up.
class FortschrittUndMeldungTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (Dlg_Wait *w = dlgWaitIfCreated())
            w->hide();
        platform::setProgress(nullptr);
    }
};

// Notes whether the progress window is visible while a message box is up.
class BeobachtendeUi : public testsupport::ScopedFakeUi {
public:
    std::vector<bool> fortschrittSichtbar;
    int msgBox(const QString &text, int style, const QString &title) override {
        Dlg_Wait *w = dlgWaitIfCreated();
        // Noted before the base class answers the box. A window that was never created counts as
        // not visible.
        fortschrittSichtbar.push_back(w && w->isVisible());
        return ScopedFakeUi::msgBox(text, style, title);
    }
};

TEST_F(FortschrittUndMeldungTest, FortschrittsfensterIstWaehrendDerMeldungVerborgen) {
    BeobachtendeUi fake;
    installDlgWaitProgress();
    Dlg_Wait &w = dlgWait();
    w.show();
    ASSERT_TRUE(w.isVisible());

    Zeige_Meldung(meldung::SmsUngueltig, QStringLiteral("004711"));

    // One entry means one box was raised, and false means the window was hidden during it. The
    // next check shows that it came back afterwards.
    EXPECT_EQ(fake.fortschrittSichtbar, std::vector<bool>{false});
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.bIsCancel) << "hiding for a message is no close";
}

TEST_F(FortschrittUndMeldungTest, VerborgenesFortschrittsfensterBleibtVerborgen) {
    BeobachtendeUi fake;
    installDlgWaitProgress();
    Dlg_Wait &w = dlgWait();
    w.hide();
    Zeige_Meldung(meldung::SmsNichtGesendet, QString());
    // Here the window was hidden beforehand, so the message must not bring it up at the end.
    EXPECT_EQ(fake.fortschrittSichtbar, std::vector<bool>{false});
    EXPECT_FALSE(w.isVisible());
}

}  // namespace

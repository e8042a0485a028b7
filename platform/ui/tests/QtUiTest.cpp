/*
 * Exercises QtUi with real message boxes, and the filter conversion and screen metrics beside it.
 * A modal box blocks its caller, so runBox() registers a callback first; the callback records the
 * box's state in a Seen and answers it, which lets msgBox() return its result for comparison. The
 * notice test needs no such callback, because notice() returns while its box is still open. The
 * tests need a running application with a primary screen.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "testsupport/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <vector>

#include "platform/ScreenMetrics.h"
#include "platform/ui/QtScreenMetrics.h"
#include "platform/ui/QtUi.h"
#include "testsupport/ModalBox.h"
#include "testsupport/WaitUntil.h"

using namespace platform;
using SB = QMessageBox::StandardButton;

namespace {

// What the box looked like when it came up.
struct Seen {
    // Stays false when the callback did not run; the tests assert it first, as the other fields
    // would then hold only their initial values.
    bool shown = false;
    QSet<int> buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Remains NoButton when the box has no default button.
    int defaultButton = QMessageBox::NoButton;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    // Boxes counted as open while this one waited.
    int open = -1;
};

// Escape tests the answer of a box closed without a choice, Enter that of the default button.
enum class Act {
    Click,
    Escape,
    Enter
};

// Shows the message box through QtUi and, once it is up, looks at it and
// answers it: clicks `button`, or presses Escape or Enter.
int runBox(const QString &text, int style, const QString &title, Act act, SB button, Seen *seen) {
    // Has to be in place before msgBox() is called, which does not return until the box is
    // answered.
    testsupport::BeiMeldung bei([&](QMessageBox *box) {
        seen->shown = true;
        for (QAbstractButton *b : box->buttons())
            seen->buttons.insert(box->standardButton(b));
        seen->icon = box->icon();
        if (box->defaultButton())
            seen->defaultButton = box->standardButton(box->defaultButton());
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->format = box->textFormat();
        // Read inside the callback, while msgBox() still holds its OpenDialog.
        seen->open = openDialogs();
        switch (act) {
        case Act::Click:
            if (QAbstractButton *b = box->button(button))
                b->click();
            else
                box->close();  // not there: the test fails on the buttons seen
            break;
        case Act::Escape: QTest::keyClick(box, Qt::Key_Escape); break;
        case Act::Enter: QTest::keyClick(box, Qt::Key_Return); break;
        }
    });
    // Built without an owner, so the box has no parent window.
    QtUi ui;
    return ui.msgBox(text, style, title);
}

}  // namespace

TEST(QtUi, MessageBoxButtonsIconsDefaultsAndResults) {
    const QSet<int> ok{SB::Ok}, okCancel{SB::Ok, SB::Cancel}, yesNo{SB::Yes, SB::No},
        yesNoCancel{SB::Yes, SB::No, SB::Cancel};
    // One style with one way of answering it; `click` matters only for Act::Click and is NoButton
    // otherwise.
    struct Case {
        int style;
        QSet<int> buttons;
        QMessageBox::Icon icon;
        int defaultButton;
        Act act;
        SB click;
        int expected;
    };
    const auto Q = QMessageBox::Question, W = QMessageBox::Warning, C = QMessageBox::Critical;
    // The styles are sums of button, icon and default bits: 35 is 32 + 3, a question with Yes, No
    // and Cancel; 52 is 48 + 4, a warning with Yes and No; 292 is 256 + 32 + 4, a question
    // starting on No. Escape gives Cancel where there is one, the only button for 16, and the last
    // button, No, for 292.
    const std::vector<Case> cases = {
        {16, ok, C, SB::Ok, Act::Click, SB::Ok, ID_OK},
        {16, ok, C, SB::Ok, Act::Escape, SB::NoButton, ID_OK},
        {35, yesNoCancel, Q, SB::Yes, Act::Click, SB::Yes, ID_YES},
        {35, yesNoCancel, Q, SB::Yes, Act::Click, SB::No, ID_NO},
        {35, yesNoCancel, Q, SB::Yes, Act::Click, SB::Cancel, ID_CANCEL},
        {35, yesNoCancel, Q, SB::Yes, Act::Escape, SB::NoButton, ID_CANCEL},
        {36, yesNo, Q, SB::Yes, Act::Click, SB::No, ID_NO},
        {36, yesNo, Q, SB::Yes, Act::Enter, SB::NoButton, ID_YES},
        {48, ok, W, SB::Ok, Act::Enter, SB::NoButton, ID_OK},
        {49, okCancel, W, SB::Ok, Act::Click, SB::Ok, ID_OK},
        {49, okCancel, W, SB::Ok, Act::Escape, SB::NoButton, ID_CANCEL},
        {51, yesNoCancel, W, SB::Yes, Act::Click, SB::No, ID_NO},
        {52, yesNo, W, SB::Yes, Act::Click, SB::Yes, ID_YES},
        {292, yesNo, Q, SB::No, Act::Click, SB::Yes, ID_YES},
        {292, yesNo, Q, SB::No, Act::Enter, SB::NoButton, ID_NO},
        {292, yesNo, Q, SB::No, Act::Escape, SB::NoButton, ID_NO},
    };
    for (const auto &c : cases) {
        // Fresh for each case, since the callback adds to the button set and would mix in those of
        // the case before.
        Seen seen;
        const int r =
            runBox(QStringLiteral("Text"), c.style, QStringLiteral("Titel"), c.act, c.click, &seen);
        ASSERT_TRUE(seen.shown) << c.style;
        EXPECT_EQ(r, c.expected) << "style " << c.style << " click " << c.click << " act "
                                 << int(c.act);
        EXPECT_EQ(seen.buttons, c.buttons) << c.style;
        EXPECT_EQ(seen.icon, c.icon) << c.style;
        EXPECT_EQ(seen.defaultButton, c.defaultButton) << c.style;
        EXPECT_EQ(seen.title, QStringLiteral("Titel"));
    }
}

TEST(QtUi, MessageTextIsShownAsPlainText) {
    // Angle brackets are text, not markup; CR LF and lone CR or LF are line breaks.
    Seen seen;
    // Holds each form of line break once; the CR LF must come out as a single break, and the tags
    // must survive as typed.
    runBox(QStringLiteral("Sensor <b>12345</b> fehlt\r\nZeile 2\nZeile 3\rZeile 4"), MB_OK,
           QStringLiteral("T"), Act::Enter, SB::NoButton, &seen);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.text, QStringLiteral("Sensor <b>12345</b> fehlt\nZeile 2\nZeile 3\nZeile 4"));
}

TEST(QtUi, ABoxWaitingForTheUserCountsAsOpen) {
    // The count is shared by the whole process, so the 1 expected below holds only if no box is
    // open beforehand.
    EXPECT_EQ(openDialogs(), 0);
    Seen seen;
    runBox(QStringLiteral("Text"), MB_OK, QStringLiteral("Titel"), Act::Enter, SB::NoButton, &seen);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.open, 1);
    // The OpenDialog is a local of msgBox(), so the count has dropped again once the call returns.
    EXPECT_EQ(openDialogs(), 0);
}

TEST(QtUi, FileFilterConversion) {
    struct Case {
        const char *vb, *qt;
    };
    // The first case has both outcomes: "*.txt" gets a second group for any letter case, while
    // "*.*" becomes "*" in label and pattern alike and needs none. In the third the ";" between
    // patterns turns into a space inside the added group only. An empty filter stays empty.
    const std::vector<Case> cases = {
        {"Text (*.txt)|*.txt|Alle Dateien (*.*)|*.*",
         "Text (*.txt) (*.[tT][xX][tT]);;Alle Dateien (*)"},
        {"HEX-Dateien (*.hex)|*.hex", "HEX-Dateien (*.hex) (*.[hH][eE][xX])"},
        {"Kartex (*.OVD;*.BEZ)|*.OVD;*.BEZ", "Kartex (*.OVD;*.BEZ) (*.[oO][vV][dD] *.[bB][eE][zZ])"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qtFileFilter(QLatin1String(c.vb)), QLatin1String(c.qt)) << c.vb;
}

TEST(QtUi, FileFilterPatternsMatchAnyLetterCase) {
    // What the dialog does with the last group: wildcard patterns, matched
    // case-sensitively on this file system.
    const QString qt = qtFileFilter(QStringLiteral("Messdatei (*.ovd)|*.ovd"));
    // Cuts out what stands between the last pair of brackets: "Messdatei (*.ovd) (*.[oO][vV][dD])"
    // yields "*.[oO][vV][dD]".
    const QString group = qt.mid(qt.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
    // Matching is case-sensitive on purpose, so that only the bracket pairs can make "B.OVD" fit.
    const auto re = QRegularExpression::fromWildcard(group, Qt::CaseSensitive);
    for (const char *name : {"a.ovd", "B.OVD", "c.Ovd"})
        EXPECT_TRUE(re.match(QLatin1String(name)).hasMatch()) << name;
    // fromWildcard() anchors the pattern to the whole name, so one more letter at the end rules a
    // match out.
    EXPECT_FALSE(re.match(QStringLiteral("a.ovdx")).hasMatch());
}

TEST(QtUi, ScreenMetricsFollowThePrimaryScreen) {
    installScreenMetrics();
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // An inch has 1440 twips; at 96 dpi that makes 15 per pixel.
    EXPECT_EQ(twipsPerPixel(), qRound(1440.0 / screen->logicalDotsPerInch()));
    // The source is process-wide; this takes the one installed above out again.
    setLogicalDpiSource(nullptr);
}

// A notice comes back at once and leaves its box open, without blocking the
// owner; closing the box deletes it.
TEST(QtUiNotice, ReturnsAtOnceWithTheBoxOpen) {
    // Declared before `ui`, which keeps a bare pointer to it, and used as the box's parent so that
    // findChild() can find the box.
    QWidget owner;
    QtUi ui(&owner);
    // The style carries no button bits; the OK button clicked below is the one notice() always
    // sets.
    ui.notice("Zeile 1\r\nZeile 2", MB_ICONEXCLAMATION, "Titel");
    QMessageBox *box = owner.findChild<QMessageBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(box->windowTitle(), "Titel");
    EXPECT_EQ(box->text(), "Zeile 1\nZeile 2");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // Turns null when the box is destroyed, where a bare pointer would dangle.
    QPointer<QMessageBox> alive(box);
    box->button(QMessageBox::Ok)->click();
    // Deletion on closing is deferred to the event loop, so the test waits for it and does not
    // check right after the click.
    EXPECT_TRUE(testsupport::waitUntil([&] { return alive.isNull(); }, 5000));
}

// The open and save dialogs of the exchange commands: the proposed name,
// the start folder, and the open dialog's insistence on a visible file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "exchange/Dateidialoge.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"

using namespace exchange;
using testsupport::UiCall;

// Each refused answer costs one message and one more dialog. A hidden file, a folder and a missing
// file are refused; an empty answer cancels and gives an empty path without a message.
TEST(Dateidialoge, OpenAsksAgainUntilAVisibleFileOrCancel) {
    QTemporaryDir dir;
    const QString sichtbar = dir.filePath(QStringLiteral("A.OVD"));
    // The leading dot makes the file hidden on Unix. It exists all the same, so its refusal comes
    // from visibility alone.
    const QString versteckt = dir.filePath(QStringLiteral(".B.OVD"));
    for (const QString &p : {sichtbar, versteckt}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString filter = QStringLiteral("Kartex-Datei (*.ovd)|*.ovd");
    const struct {
        QStringList antworten;
        QString ergebnis;
        int meldungen;
    } cases[] = {
        {{sichtbar}, sichtbar, 0},
        {{versteckt, sichtbar}, sichtbar, 1},
        {{dir.path(), dir.filePath(QStringLiteral("fehlt.ovd")), QString()}, QString(), 2},
        {{QString()}, QString(), 0},
    };
    for (const auto &c : cases) {
        // A new fake for each case keeps calls and unused answers of one case out of the next
        // one's counts.
        testsupport::ScopedFakeUi ui;
        for (const QString &a : c.antworten)
            ui.answerText(a);
        QString name = QStringLiteral("  A.OVD ");
        EXPECT_EQ(GetPathOpen(QStringLiteral("Kartex-Datei importieren"), filter, dir.path(), name),
                  c.ergebnis);
        // The name is trimmed in place through the reference, also when the user cancels.
        EXPECT_EQ(name, QStringLiteral("A.OVD"));
        EXPECT_EQ(ui.count(UiCall::MsgBox), c.meldungen);
        if (c.meldungen > 0)
            EXPECT_EQ(ui.messages()[0].text,
                      QDir::toNativeSeparators(c.antworten[0]) + QStringLiteral(" nicht gefunden!"));
        // Every dialog starts as the first did.
        for (const UiCall &call : ui.calls) {
            if (call.kind != UiCall::OpenFile)
                continue;
            // The start is the folder joined with the trimmed proposal, even after another path
            // was refused.
            EXPECT_EQ(call.start, dir.filePath(QStringLiteral("A.OVD")));
            EXPECT_EQ(call.arg, filter);
        }
    }
}

// Unlike opening, saving takes a path without a check that the file exists. The caller's name ends
// as the trimmed proposal, not as the chosen X.OVD.
TEST(Dateidialoge, SaveTakesAnyNameAndStartsWithTheTrimmedProposal) {
    testsupport::ScopedFakeUi ui;
    ui.answerText(QStringLiteral("/neu/X.OVD"));
    QString name = QStringLiteral(" OBJA.OVD ");
    EXPECT_EQ(GetPathSave(QStringLiteral("Kartex-Datei exportieren"), QString(), QString(), name),
              QStringLiteral("/neu/X.OVD"));
    EXPECT_EQ(name, QStringLiteral("OBJA.OVD"));
    EXPECT_EQ(ui.last().start, QStringLiteral("OBJA.OVD"));  // no folder: the system chooses
    // The only queued answer is used up by now, so this dialog counts as cancelled and the path is
    // empty.
    EXPECT_EQ(GetPathSave(QStringLiteral("T"), QString(), QStringLiteral("/tmp"), name), QString());
}

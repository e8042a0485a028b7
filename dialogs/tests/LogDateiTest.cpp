// The command that reads an SMS receive log in again and its dialog.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialogs/LogDatei.h"
#include "gsm/SmsPdu.h"
#include "gsm/SmsQueue.h"
#include "sitedb/Globals.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/SimModem.h"
#include "testsupport/TempAppDir.h"

using testsupport::SimModem;
using testsupport::UiCall;

namespace {

// Each test starts with an empty receive queue in its own temporary program folder, so the
// messages counted at the end can only come from the log the test wrote itself.
class LogDateiTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, while TearDown() still runs. The
    // queue must be empty at the start because nimmAlle() counts whatever it holds.
    void SetUp() override {
        ASSERT_TRUE(app.isValid());
        GSM_LoadQueues();
        ASSERT_EQ(GSM_RcvQueueCount(), 0);
        setReadLogFileDialogRunner({});
    }
    // The runner a test installs refers to that test's local variables, so it must not outlive the
    // test. The queues are loaded again while the temporary folder still exists, since the members
    // are destroyed only after this.
    void TearDown() override {
        setReadLogFileDialogRunner({});
        GSM_LoadQueues();
    }

    // Writes "SMS Receive.txt" in the program folder with `n` logged
    // messages and returns its path.
    QString log(int n) {
        // Sender and payload both depend on i, which tells the messages apart: i = 1 gives the
        // sender 491711000001 and the bytes 2 and 1.
        QByteArray b;
        for (int i = 0; i < n; ++i) {
            QString pdu = SimModem::deliverPdu(QStringLiteral("49171%1").arg(1000000 + i),
                                               QByteArray(1, char(2)) + char(i),
                                               QStringLiteral("130507142405"));
            EXPECT_TRUE(GSM_StripServiceCentre(pdu));
            // A line is the time stamp, a number counted from 1, two fixed fields and the PDU,
            // ended by CR LF; the first begins "07.05.2013 14:24:05 1,1,24,".
            b += QStringLiteral("07.05.2013 14:24:05 %1,1,24,").arg(i + 1).toLatin1() +
                 pdu.toLatin1() + "\r\n";
        }
        return app.writeFile(QStringLiteral("SMS Receive.txt"), b);
    }
    // Counts by taking messages until none is left, which also leaves an empty queue for the next
    // case of a table.
    static int nimmAlle() {
        int n = 0;
        for (; GSM_RcvQueueCount() > 0; ++n)
            GSM_GetRcvMsg();
        return n;
    }

    testsupport::TempAppDir app;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices dienste;
    testsupport::FakeProgress fortschritt;
};

// ---------------------------------------------------------------------------
// The dialog

TEST_F(LogDateiTest, DialogControlsAndButtons) {
    // Only this file is really written; fehlt is just a path, so the check behind the "..." button
    // has one name to accept and one to refuse.
    const QString vorhanden = app.writeFile(QStringLiteral("alt/SMS Receive 2012.txt"), "x\r\n");
    const QString fehlt = app.filePath(QStringLiteral("gibt es nicht.txt"));

    Dlg_ReadLogFile dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Logdatei einlesen"));
    EXPECT_EQ(dlg.lblPath()->text(), QStringLiteral("Datei :"));
    EXPECT_EQ(dlg.btnPfad()->text(), QStringLiteral("..."));
    EXPECT_EQ(dlg.btnOk()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dlg.btnCancel()->text(), QStringLiteral("Abbrechen"));
    EXPECT_TRUE(dlg.btnCancel()->isDefault());
    EXPECT_FALSE(dlg.btnOk()->isDefault());
    dlg.txtPath()->setText(QStringLiteral("/vorher.txt"));
    dlg.show();

    // "...": a name that is no file is reported and the box comes again; a
    // cancelled box leaves the path alone.
    ui.answerText(fehlt).answerText(vorhanden);
    QTest::mouseClick(dlg.btnPfad(), Qt::LeftButton);
    EXPECT_EQ(dlg.txtPath()->text(), vorhanden);
    EXPECT_EQ(dlg.focusWidget(), dlg.btnOk());
    ASSERT_EQ(ui.count(UiCall::OpenFile), 2);
    EXPECT_EQ(ui.calls[0].title, QStringLiteral("Logdatei lesen"));
    EXPECT_EQ(ui.calls[0].arg, QStringLiteral("Text-Dateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*"));
    EXPECT_EQ(ui.calls[0].start, Programm.sAppPath);
    EXPECT_EQ(ui.messageTexts(), QStringList{fehlt + QStringLiteral(" nicht gefunden!")});
    EXPECT_EQ(ui.messages()[0].style, platform::MB_OK | platform::MB_ICONEXCLAMATION);

    ui.clear();
    // Both answers are used up, so this click finds none, which stands for a cancelled box.
    QTest::mouseClick(dlg.btnPfad(), Qt::LeftButton);
    EXPECT_EQ(dlg.txtPath()->text(), vorhanden);

    // Enter in the path field cancels.
    dlg.txtPath()->setFocus();
    // The cancel button is the default one, so Return presses it; the path still in the field is
    // then not handed out.
    QTest::keyClick(dlg.txtPath(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(dlg.gewaehlterPfad().isEmpty());
    EXPECT_FALSE(dlg.isVisible());

    // "OK" takes the path as typed, unchecked.
    dlg.show();
    dlg.txtPath()->setText(QStringLiteral("/von Hand/getippt.txt"));
    QTest::mouseClick(dlg.btnOk(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.gewaehlterPfad(), QStringLiteral("/von Hand/getippt.txt"));

    // Cancelling after an accepted run must also drop the path taken then.
    dlg.show();
    QTest::mouseClick(dlg.btnCancel(), Qt::LeftButton);
    EXPECT_TRUE(dlg.gewaehlterPfad().isEmpty());
}

// The command: which answers read the log, and what is asked.
TEST_F(LogDateiTest, CommandAsksBeforeReading) {
    const QString pfad = log(2);
    struct Fall {
        const char *name;
        // What the user does in the dialog: empty = "Abbrechen", else the
        // path put in before "OK" ("-" for an empty field).
        QString eingabe;
        std::vector<int> antworten;
        bool frage;
        int gelesen;
    };
    // "No" and "Yes" use the same path, so the answer alone decides between 0 and 2 messages.
    const std::vector<Fall> faelle = {
        {"Abbrechen", QString(), {}, false, 0},
        {"OK with an empty path", QStringLiteral("-"), {}, false, 0},
        {"No", pfad, {platform::ID_NO}, true, 0},
        {"Yes", pfad, {platform::ID_YES}, true, 2},
        {"Yes to a file that cannot be opened",
         app.filePath(QStringLiteral("fehlt.txt")),
         {platform::ID_YES},
         true,
         0},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        ui.clear();
        dienste.clear();
        for (int a : f.antworten)
            ui.answer(a);
        QString vorgabe;
        // Stands in for the user while ReadLogFile() runs; it notes the path offered before
        // changing the field.
        setReadLogFileDialogRunner([&](Dlg_ReadLogFile &dlg) {
            vorgabe = dlg.txtPath()->text();
            if (f.eingabe.isEmpty()) {
                dlg.btnCancel()->click();
                return;
            }
            dlg.txtPath()->setText(f.eingabe == QLatin1String("-") ? QString() : f.eingabe);
            dlg.btnOk()->click();
        });

        ReadLogFile();

        EXPECT_EQ(vorgabe, Programm.sAppPath + QStringLiteral("SMS Receive.txt"));
        if (f.frage) {
            EXPECT_EQ(ui.messages().size(), 1u);
            // EXPECT_EQ does not stop the test, so this keeps messages()[0] from being read out of
            // an empty list.
            if (ui.messages().size() != 1u)
                continue;
            const UiCall m = ui.messages()[0];
            EXPECT_EQ(m.text, QStringLiteral("Soll die Logdatei: ") + f.eingabe +
                                  QStringLiteral("\r\njetzt eingelesen werden ?"));
            // MB_DEFBUTTON2 presets the second button, "No".
            EXPECT_EQ(m.style,
                      platform::MB_YESNO | platform::MB_DEFBUTTON2 | platform::MB_ICONQUESTION);
            EXPECT_EQ(m.title, QStringLiteral("Datenbankverwaltung"));
        } else {
            EXPECT_TRUE(ui.messages().empty());
        }
        EXPECT_EQ(nimmAlle(), f.gelesen);
        // The refresh follows the answer, not the number read: the file that cannot be opened
        // gives 0 messages and still expects it.
        const bool nachJa = f.antworten == std::vector<int>{platform::ID_YES};
        EXPECT_EQ(dienste.called(QStringLiteral("refreshData()")), nachJa);
    }
}

}  // namespace

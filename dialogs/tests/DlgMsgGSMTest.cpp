/*
 * Drives a dialog that links five rows of sensor serial and phone number, and checks what it
 * shows, what it stores in an ini file and what it reports when a save fails. A test that needs
 * stored rows writes the file first, because the table is loaded when the dialog opens; it then
 * sets the controls, clicks a button and compares the file byte for byte. In the file, sensor 0
 * means none, and a "#" before the number marks an inactive row. Message boxes go to a fake that
 * records them, so nothing waits for a user. The last tests share one set of edits and make the
 * save fail, first at single system calls and then on a full disk.
 */
#include <gtest/gtest.h>

#include "testsupport/QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include "dialogs/DlgMsgGSM.h"
#include "gsm/Weiterleitung.h"
#include "testsupport/FakeUi.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/Schreibprobe.h"
#include "testsupport/TempAppDir.h"

namespace {

// GoogleTest builds a new fixture for each test, so neither an ini file nor a recorded message
// carries over. The dialog is given no path: it finds the file in the directory set up by m_dir.
class DlgMsgGSMTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString iniPath() const { return m_dir.filePath("Corvane.ini"); }
    // The helper returns an empty string when writing fails. The assertion then leaves only this
    // function; the calling test is marked as failed but goes on.
    void writeIni(const QByteArray &bytes) {
        ASSERT_FALSE(m_dir.writeFile("Corvane.ini", bytes).isEmpty());
    }
    // Returns raw bytes, so comparisons cover the line ends and the sections the dialog doesn't
    // own.
    QByteArray readIni() const { return m_dir.readFile("Corvane.ini"); }

    // A dialog over the given serials, shown (not modal).
    std::unique_ptr<Dlg_MsgGSM> open(const QList<int> &serials) {
        // Stands in for the site database as the source of serials. The list is captured by copy,
        // since the dialog can outlive the argument of open().
        auto dlg = std::make_unique<Dlg_MsgGSM>(nullptr, [serials](QComboBox *list) {
            list->clear();
            // Serials are padded to at least four digits: 7 becomes "0007", while 12345 keeps its
            // five.
            for (int s : serials)
                list->addItem(QStringLiteral("%1").arg(s, 4, 10, QLatin1Char('0')));
        });
        // show() returns at once, where exec() would wait, so the test can go on to use the
        // controls. Visibility later tells whether a button closed the dialog.
        dlg->show();
        return dlg;
    }

    // Rows count from 0 here and from 1 in the file and in messages: row 4 is key 5 and "Zeile 5".
    // The text is set as if typed, without adding a list entry.
    static void setNumber(Dlg_MsgGSM &dlg, int row, const QString &text) {
        dlg.cboGSM(row)->setEditText(text);
    }

    testsupport::TempAppDir m_dir;
    testsupport::ScopedFakeUi m_ui;
};

// Keys with the same number in the two SMS sections form one row, so 1=123 goes with 1=0170111. A
// comment, blank lines and foreign sections lie before, between and after them, so a save that
// disturbs anything else shows up in a comparison.
const QByteArray kOtherSettings = "; Corvane\r\n"
                                  "[Schnittstelle]\r\n"
                                  "Modemtyp=3\r\n"
                                  "Com=2\r\n"
                                  "\r\n"
                                  "[SMS Sensoren]\r\n"
                                  "1=123\r\n"
                                  "2=0123abc\r\n"
                                  "3=999\r\n"
                                  "4=12345\r\n"
                                  "5=0\r\n"
                                  "\r\n"
                                  "[Verzeichnisse]\r\n"
                                  "Datenbank=/daten/site.mdb\r\n"
                                  "\r\n"
                                  "[SMS Nummern]\r\n"
                                  "1=0170111\r\n"
                                  "2=#0170222\r\n"
                                  "3=0170333\r\n"
                                  "4=\r\n"
                                  "5=#\r\n"
                                  "[Startoptionen]\r\n"
                                  "Modem=1\r\n";

TEST_F(DlgMsgGSMTest, ShowsTheStoredTable) {
    writeIni(kOtherSettings);
    // Serial 999 from the file is left out of this list on purpose, which gives row 2 a stored
    // sensor that can't be selected.
    auto dlg = open({7, 123, 12345});

    struct Row {
        QString sensor;
        QString number;
        bool aktiv;
    };
    const Row rows[5] = {
        {"0123", "0170111", true},   // serial 123 shown as 0123
        {"0123", "0170222", false},  // "0123abc" read as 123; "#" dropped, row inactive
        {"", "0170333", true},       // 999 names no sensor: no selection, the stored state ticks
        {"12345", "", false},        // serial without number
        {"", "", false},             // empty row as written by "OK"
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dlg->cboSensor(i)->currentText(), rows[i].sensor);
        EXPECT_EQ(dlg->cboGSM(i)->currentText(), rows[i].number);
        EXPECT_EQ(dlg->chkActiv(i)->isChecked(), rows[i].aktiv);
    }
    // The text alone can't tell this apart from the empty entry at index 0, which also reads as
    // "". Only -1 means that nothing is selected.
    EXPECT_EQ(dlg->cboSensor(2)->currentIndex(), -1);
    // The number list holds an empty entry and the stored number.
    EXPECT_EQ(dlg->cboGSM(0)->count(), 2);
    EXPECT_EQ(dlg->cboGSM(0)->itemText(0), QString());
    // A lone "#" leaves no number once the mark is dropped, so the list holds just the empty
    // entry.
    EXPECT_EQ(dlg->cboGSM(4)->count(), 1);
}

TEST_F(DlgMsgGSMTest, SerialListsOfTheRows) {
    auto dlg = open({7, 123, 12345});
    // Row 0: the serials only; rows 1 to 4: an empty entry first.
    const QStringList row0 = {"0007", "0123", "12345"};
    // Row 0 has no empty entry, so its indexes are one lower than those of the other rows for the
    // same serial.
    ASSERT_EQ(dlg->cboSensor(0)->count(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(dlg->cboSensor(0)->itemText(k), row0[k]);
    for (int i = 1; i < 5; ++i) {
        // Three serials and the empty entry make four; the last serial, at index 2 in row 0, is at
        // index 3 here.
        ASSERT_EQ(dlg->cboSensor(i)->count(), 4);
        EXPECT_EQ(dlg->cboSensor(i)->itemText(0), QString());
        EXPECT_EQ(dlg->cboSensor(i)->itemText(3), "12345");
        EXPECT_FALSE(dlg->cboSensor(i)->isEditable());
        EXPECT_TRUE(dlg->cboGSM(i)->isEditable());
    }
    // Without a stored table nothing is chosen, row 0 included.
    EXPECT_EQ(dlg->cboSensor(0)->currentIndex(), -1);
}

TEST_F(DlgMsgGSMTest, OkWritesTheFiveRowsAndKeepsTheRestOfTheFile) {
    writeIni(kOtherSettings);
    auto dlg = open({7, 123, 12345, 70000});

    // The edits cover different outcomes in one save: a changed sensor, a row made active, a new
    // sensor with a new number, a tick without a number, and a number without a tick.
    dlg->cboSensor(0)->setCurrentIndex(0);  // 0007
    dlg->chkActiv(1)->setChecked(true);     // "#0170222" becomes active
    // The empty entry at 0 moves the four serials to indexes 1 to 4.
    dlg->cboSensor(2)->setCurrentIndex(4);  // 70000, a serial above 16 bits
    setNumber(*dlg, 2, "+49 170 333");
    dlg->chkActiv(3)->setChecked(true);     // ticked, but no number
    dlg->cboSensor(4)->setCurrentIndex(0);  // the empty entry
    setNumber(*dlg, 4, "0170555");          // not ticked: inactive
    dlg->btnOK()->click();

    EXPECT_TRUE(m_ui.calls.empty());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // Each row follows from its controls: "0123abc" was read as 123 and is written back that way,
    // the tick in row 1 removes its "#", the ticked row without a number gives an empty value, and
    // the unticked number gets a "#". The lines outside the two sections stay as they were.
    EXPECT_EQ(readIni(), QByteArray("; Corvane\r\n"
                                    "[Schnittstelle]\r\n"
                                    "Modemtyp=3\r\n"
                                    "Com=2\r\n"
                                    "\r\n"
                                    "[SMS Sensoren]\r\n"
                                    "1=7\r\n"
                                    "2=123\r\n"
                                    "3=70000\r\n"
                                    "4=12345\r\n"
                                    "5=0\r\n"
                                    "\r\n"
                                    "[Verzeichnisse]\r\n"
                                    "Datenbank=/daten/site.mdb\r\n"
                                    "\r\n"
                                    "[SMS Nummern]\r\n"
                                    "1=0170111\r\n"
                                    "2=0170222\r\n"
                                    "3=+49 170 333\r\n"
                                    "4=\r\n"
                                    "5=#0170555\r\n"
                                    "[Startoptionen]\r\n"
                                    "Modem=1\r\n"));

    // Read back: the row ticked without a number is inactive.
    EXPECT_EQ(TestIfMsgToSend(7), "0170111");
    EXPECT_EQ(TestIfMsgToSend(123), "0170222");
    EXPECT_EQ(TestIfMsgToSend(70000), "+49 170 333");
    // The row still holds sensor 12345, but without a number there is nobody to send to, so the
    // lookup returns an empty string.
    EXPECT_EQ(TestIfMsgToSend(12345), "");
    // Serial 0 is what an empty choice stores, and it must not match as if it were a sensor. Its
    // row is inactive besides.
    EXPECT_EQ(TestIfMsgToSend(0), "");
}

TEST_F(DlgMsgGSMTest, OkWithoutSensorsWritesEmptyRowsIntoANewFile) {
    // No file exists and no serials are offered: row 0 is left with no entry at all, the other
    // rows with their empty one.
    auto dlg = open({});
    EXPECT_EQ(dlg->cboSensor(0)->count(), 0);
    EXPECT_EQ(dlg->cboSensor(1)->count(), 1);
    dlg->btnOK()->click();
    // Both sections are created in full. An untouched row has no sensor, which gives 0, and no
    // tick, which gives "#" even without a number.
    EXPECT_EQ(readIni(), QByteArray("[SMS Sensoren]\r\n1=0\r\n2=0\r\n3=0\r\n4=0\r\n5=0\r\n"
                                    "[SMS Nummern]\r\n1=#\r\n2=#\r\n3=#\r\n4=#\r\n5=#\r\n"));
}

TEST_F(DlgMsgGSMTest, SavedTableLoadsAgainUnchanged) {
    {
        // The inner block destroys the first dialog, so what the second one shows can only come
        // from the file.
        auto dlg = open({7, 123, 12345});
        dlg->cboSensor(0)->setCurrentIndex(1);  // no empty entry in row 0
        setNumber(*dlg, 0, "0170111");
        dlg->chkActiv(0)->setChecked(true);
        // Index 2 here is the same serial, 123, as index 1 in row 0. One sensor may stand in two
        // rows.
        dlg->cboSensor(3)->setCurrentIndex(2);
        // Left unticked, so it is stored as "#0170444"; on loading, the mark has to turn into the
        // missing tick and not into part of the number.
        setNumber(*dlg, 3, "0170444");
        dlg->btnOK()->click();
    }
    const QByteArray saved = readIni();
    auto dlg = open({7, 123, 12345});
    EXPECT_EQ(dlg->cboSensor(0)->currentText(), "0123");
    EXPECT_TRUE(dlg->chkActiv(0)->isChecked());
    EXPECT_EQ(dlg->cboSensor(3)->currentText(), "0123");
    EXPECT_EQ(dlg->cboGSM(3)->currentText(), "0170444");
    EXPECT_FALSE(dlg->chkActiv(3)->isChecked());
    // Saving without an edit must give the same bytes, or the file would change each time someone
    // confirms the dialog.
    dlg->btnOK()->click();
    EXPECT_EQ(readIni(), saved);
}

TEST_F(DlgMsgGSMTest, CancelWritesNothing) {
    for (const QByteArray &before : {kOtherSettings, QByteArray()}) {
        // The first round leaves its file behind, so the second has to remove it to start without
        // one.
        if (before.isEmpty())
            QFile::remove(iniPath());
        else
            writeIni(before);
        auto dlg = open({7, 123});
        dlg->cboSensor(0)->setCurrentIndex(0);
        setNumber(*dlg, 0, "0170999");
        dlg->chkActiv(3)->setChecked(true);
        dlg->btnCancel()->click();
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
        EXPECT_FALSE(dlg->isVisible());
        // Cancel must not even create an empty file.
        if (before.isEmpty())
            EXPECT_FALSE(QFile::exists(iniPath()));
        else
            EXPECT_EQ(readIni(), before);
    }
}

TEST_F(DlgMsgGSMTest, NumberThatIsNotDigitsIsRefused) {
    // Digits, spaces and a leading plus pass, as the corrected number below shows. A dash, a plus
    // alone and letters are refused. So is a line break, which would start a new line in the ini
    // file, and a "#", which would be read back as the mark of an inactive row.
    for (const QString bad : {"0170-1234", "+", "0170\"\r\nAT+CMGD=1", "#0170", "ab12"}) {
        writeIni(kOtherSettings);
        m_ui.clear();
        auto dlg = open({7, 123});
        dlg->chkActiv(4)->setChecked(true);
        setNumber(*dlg, 4, bad);
        dlg->btnOK()->click();

        // The size is asserted first because last() needs a recorded message.
        ASSERT_EQ(m_ui.messages().size(), 1u) << qPrintable(bad);
        EXPECT_TRUE(m_ui.last().text.contains("Zeile 5")) << qPrintable(m_ui.last().text);
        EXPECT_EQ(m_ui.last().title, "Handymitteilungen organisieren");
        EXPECT_TRUE(dlg->isVisible());         // the user can correct it
        EXPECT_EQ(readIni(), kOtherSettings);  // no row written, not even the good ones

        // Corrected, it goes through.
        setNumber(*dlg, 4, "+49 170 1234");
        dlg->btnOK()->click();
        // The recorder wasn't cleared after the refusal, so still one message means that the
        // second OK raised none.
        EXPECT_EQ(m_ui.messages().size(), 1u);
        EXPECT_FALSE(dlg->isVisible());
        // Read back through the forwarding code, which counts rows from 1, so row 4 of the dialog
        // is 5 here.
        EXPECT_EQ(Weiterleitung_Lesen(5).sNummer, "+49 170 1234");
    }
}

TEST_F(DlgMsgGSMTest, CaptionsAndVisibility) {
    EXPECT_FALSE(Dlg_MsgGSM::isShown());
    auto dlg = open({});
    EXPECT_TRUE(Dlg_MsgGSM::isShown());
    EXPECT_EQ(dlg->windowTitle(), QString("Handymitteilungen organisieren"));
    EXPECT_EQ(dlg->lblMsgGSM(0)->text(), "Vantrel");
    EXPECT_EQ(dlg->lblMsgGSM(1)->text(), "Ziel Handy-Nummer");
    EXPECT_EQ(dlg->lblMsgGSM(2)->text(), "Status");
    EXPECT_EQ(dlg->chkActiv(0)->text(), "Aktiv");
    EXPECT_EQ(dlg->btnCancel()->text(), "Abbrechen");
    dlg->btnCancel()->click();
    // The dialog object still exists at this point: isShown() follows whether the dialog is on
    // screen, not whether it has been destroyed.
    EXPECT_FALSE(Dlg_MsgGSM::isShown());

    // Shown modally, it is counted until a button ends it.
    bool shownInside = false;
    Dlg_MsgGSM modal(nullptr, [](QComboBox *list) { list->clear(); });
    // Queued before exec(), it runs inside the event loop that exec() starts. The click has to
    // happen there, as exec() doesn't return until a button ends the dialog.
    QTimer::singleShot(0, &modal, [&] {
        shownInside = Dlg_MsgGSM::isShown();
        modal.btnOK()->click();
    });
    EXPECT_EQ(modal.exec(), QDialog::Accepted);
    EXPECT_TRUE(shownInside);
    EXPECT_FALSE(Dlg_MsgGSM::isShown());
}

TEST_F(DlgMsgGSMTest, SerialsComeFromTheSiteDatabaseByDefault) {
    {
        // The dialog finds the database by the connection name "dbMain". The block matters: Qt
        // wants every database and query object that uses a connection gone before
        // removeDatabase() is called.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbMain");
        db.setDatabaseName(":memory:");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE Sensoren (ID INTEGER PRIMARY KEY, Serial INTEGER)"));
        // Inserted out of order, so the ascending list expected below shows that the dialog sorts
        // the serials.
        for (int s : {12345, 7, 123, 70000}) {
            q.prepare("INSERT INTO Sensoren (Serial) VALUES (?)");
            q.addBindValue(s);
            ASSERT_TRUE(q.exec());
        }
        // Built without a list function, so it reads the serials from the database itself.
        Dlg_MsgGSM dlg;
        dlg.show();
        QStringList got;
        for (int k = 0; k < dlg.cboSensor(0)->count(); ++k)
            got << dlg.cboSensor(0)->itemText(k);
        EXPECT_EQ(got, QStringList({"0007", "0123", "12345", "70000"}));
        dlg.btnCancel()->click();
        db.close();
    }
    QSqlDatabase::removeDatabase("dbMain");

    // No open site database: an empty list.
    Dlg_MsgGSM dlg;
    dlg.show();
    EXPECT_EQ(dlg.cboSensor(0)->count(), 0);
    EXPECT_EQ(dlg.cboSensor(1)->count(), 1);
}

// The edits the save tests make, and the file they give from the stored
// table above or from no file: row 0 takes sensor 0007, row 1 is ticked,
// row 2 gets another number.
void editRows(Dlg_MsgGSM &dlg) {
    // Row 0 has no empty entry, so index 0 is already the serial 0007.
    dlg.cboSensor(0)->setCurrentIndex(0);
    dlg.chkActiv(1)->setChecked(true);
    dlg.cboGSM(2)->setEditText(QStringLiteral("+49 170 333"));
}
// Two rows change without being edited. Sensor 999 couldn't be selected, so row 3 is saved with 0,
// and row 4 had an empty number, was loaded without a tick and therefore gets a "#".
const QByteArray kEditedSettings = "; Corvane\r\n"
                                   "[Schnittstelle]\r\n"
                                   "Modemtyp=3\r\n"
                                   "Com=2\r\n"
                                   "\r\n"
                                   "[SMS Sensoren]\r\n"
                                   "1=7\r\n"
                                   "2=123\r\n"
                                   "3=0\r\n"
                                   "4=12345\r\n"
                                   "5=0\r\n"
                                   "\r\n"
                                   "[Verzeichnisse]\r\n"
                                   "Datenbank=/daten/site.mdb\r\n"
                                   "\r\n"
                                   "[SMS Nummern]\r\n"
                                   "1=0170111\r\n"
                                   "2=0170222\r\n"
                                   "3=+49 170 333\r\n"
                                   "4=#\r\n"
                                   "5=#\r\n"
                                   "[Startoptionen]\r\n"
                                   "Modem=1\r\n";
// Without stored values the same edits give other rows: row 2 is ticked but has no number, so its
// value is empty, and row 3 has a number but no tick, so it is stored with a "#".
const QByteArray kEditedNewFile = "[SMS Sensoren]\r\n1=7\r\n2=0\r\n3=0\r\n4=0\r\n5=0\r\n"
                                  "[SMS Nummern]\r\n1=#\r\n2=\r\n3=#+49 170 333\r\n4=#\r\n5=#\r\n";

// The dialog still shows what editRows() typed.
void expectEditsShown(Dlg_MsgGSM &dlg) {
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.cboSensor(0)->currentText(), "0007");
    EXPECT_TRUE(dlg.chkActiv(1)->isChecked());
    EXPECT_EQ(dlg.cboGSM(2)->currentText(), "+49 170 333");
}

// A disk that refuses any system call of the save (full or failing): the
// file holds the whole old table or the whole new one, never a sensor
// paired with another row's number; the message says "unverändert" only
// when the file is; the dialog stays with what was typed.
TEST_F(DlgMsgGSMTest, ASaveThatFailsAnywhereLeavesTheOldTableWholeAndTheDialogOpen) {
    const struct {
        const char *name;
        QByteArray before;  // empty: no file
        QByteArray after;
    } cases[] = {
        {"stored table", kOtherSettings, kEditedSettings},
        {"no file yet", QByteArray(), kEditedNewFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Dlg_MsgGSM> dlg;
        int failed = 0;
        // Takes three steps and repeats them with faults put into the save: the first rebuilds the
        // starting state, the second clicks OK and reports success, the third checks the result.
        // It returns the number of calls it counted.
        const int calls = testsupport::jedenAufrufStoeren({
            [&] {
                // The order counts: the old dialog goes first, then the file is restored, and only
                // then does a new dialog open, since it loads the table at that moment.
                dlg.reset();
                QFile::remove(iniPath());
                if (!c.before.isEmpty())
                    writeIni(c.before);
                m_ui.clear();
                dlg = open({7, 123, 12345});
                editRows(*dlg);
            },
            [&] {
                dlg->btnOK()->click();
                // The dialog closes only after a successful save, so being hidden serves as the
                // result.
                return !dlg->isVisible();
            },
            [&](bool ok, int, int) {
                // A missing file reads as empty, which equals the starting state of the second
                // case, so one comparison serves both.
                const QByteArray disk = QFile::exists(iniPath()) ? readIni() : QByteArray();
                const bool unchanged = disk == c.before;
                EXPECT_TRUE(unchanged || disk == c.after) << disk.toStdString();
                // Nothing but the ini file may be left in the directory, such as a temporary file
                // from a save that broke off.
                EXPECT_EQ(testsupport::dateienIn(m_dir.path()),
                          disk.isEmpty() ? QStringList() : QStringList{"Corvane.ini"});
                // A closed dialog tells the user that the table is saved, so the new content must
                // be on disk and no message may have appeared.
                if (ok) {
                    EXPECT_EQ(disk, c.after);
                    EXPECT_TRUE(m_ui.calls.empty());
                    return;
                }
                // Counted so that the test can't pass merely because no fault ever reached the
                // save.
                ++failed;
                ASSERT_EQ(m_ui.messages().size(), 1u);
                const QString text = m_ui.last().text;
                EXPECT_TRUE(text.contains(QDir::toNativeSeparators(iniPath())))
                    << text.toStdString();
                // The sentence must appear exactly when an old file existed and is still intact.
                // It has to be missing if the new content already reached the disk before the
                // failure, and also if there was no earlier file to speak of.
                EXPECT_EQ(text.contains("Die bisherige Datei ist unverändert."),
                          unchanged && !c.before.isEmpty())
                    << text.toStdString();
                EXPECT_TRUE(text.endsWith("Die Weiterleitungstabelle ist nicht gespeichert."))
                    << text.toStdString();
                expectEditsShown(*dlg);
            },
        });
        EXPECT_GT(failed, 0) << calls << " calls";

        // Without a fault the new table is saved and the dialog closes.
        QFile::remove(iniPath());
        if (!c.before.isEmpty())
            writeIni(c.before);
        dlg = open({7, 123, 12345});
        editRows(*dlg);
        dlg->btnOK()->click();
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(readIni(), c.after);
    }
}

// A real disk that runs full: the old table stays whole and the dialog
// open; once there is room, the same OK saves the new table.
TEST_F(DlgMsgGSMTest, OnAFullDiskTheTableStaysUntilThereIsRoom) {
    testsupport::KleinesDateisystem fs(64);
    if (!fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here; the seam test covers the save";
    SCOPED_TRACE(testsupport::KleinesDateisystem::art());
    // Takes over from m_dir as the directory the dialog uses, so the file is read through app here
    // and not through readIni().
    testsupport::TempAppDir app(fs.pfad());
    ASSERT_FALSE(app.writeFile("Corvane.ini", kOtherSettings).isEmpty());
    auto dlg = open({7, 123, 12345});
    editRows(*dlg);
    // Filled only after the old table is in place and the dialog is open, so the save is the first
    // thing to meet the full disk.
    ASSERT_TRUE(fs.fuelle(0));
    dlg->btnOK()->click();
    EXPECT_EQ(app.readFile("Corvane.ini"), kOtherSettings);
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.last().text,
              "Der Datenträger ist voll: Die Datei \"" +
                  QDir::toNativeSeparators(app.filePath("Corvane.ini")) +
                  "\" konnte nicht geschrieben werden. Die bisherige Datei ist unverändert."
                  "\r\n\r\nDie Weiterleitungstabelle ist nicht gespeichert.");
    expectEditsShown(*dlg);

    // The dialog isn't reopened: the second OK has to save from the edits it kept after the
    // failure.
    fs.leere();
    dlg->btnOK()->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(app.readFile("Corvane.ini"), kEditedSettings);
    // Still the one message from the full disk; the successful save added none.
    EXPECT_EQ(m_ui.messages().size(), 1u);
}

}  // namespace

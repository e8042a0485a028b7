// Pictures of the handheld dialog and its messages as a user sees them: in
// German, on a screen of 1024×768. The pictures go to the build tree's
// test-artifacts/ for a person to look at; the tests check what can be
// checked: no line of a message is broken, nothing is cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "exchange/Exportlauf.h"
#include "handheld/DlgKartexRcv.h"
#include "handheld/FileTransfer.h"
#include "handheld/HandheldState.h"
#include "handheld/SendList.h"
#include "handheld/device/FolderCeRemote.h"
#include "handheld/device/FolderHcom.h"
#include "handheld/device/tests/RawNames.h"
#include "handheld/tests/Devices.h"
#include "handheld/tests/SendFixture.h"
#include "platform/ui/QtUi.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/ModalBox.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedFolderAccess.h"
#include "testsupport/ScopedLocale.h"

using namespace kartex;
using namespace handheld_test;
using namespace raw_names;

namespace {

const QDateTime kDeviceTime(QDate(2024, 3, 5), QTime(14, 7, 42));
const QSize kScreen(1024, 768);

// True when this process shows on a screen of 1024×768. Otherwise the
// current test runs again in a child process whose offscreen screen has
// that size, and the child's result counts here.
bool onTheScreenOfThePictures() {
    // This check also ends the recursion: the child starts with a screen of the wanted size, gets
    // true here and runs the test body instead of starting another child.
    if (QGuiApplication::primaryScreen()->geometry().size() == kScreen)
        return true;
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("bildschirm.json")));
    EXPECT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("{\"screens\": [{\"name\": \"Bildschirm\", \"x\": 0, \"y\": 0, "
                                "\"width\": %1, \"height\": %2, \"logicalDpi\": 96}]}")
                     .arg(kScreen.width())
                     .arg(kScreen.height())
                     .toUtf8());
    // Closing writes the buffered text out; the child reads this file when it starts, so it has to
    // be complete by then. The temporary folder lives until the function returns, after the child
    // has ended.
    config.close();
    // Suite and test name of the running test form the filter, so the child runs that one test and
    // its result can stand for this one.
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=") + config.fileName());
    child.setProcessEnvironment(env);
    // Both channels in one stream, so that a failure here shows Qt's warnings together with the
    // test output.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(test->test_suite_name()),
                          QString::fromLatin1(test->name()))});
    // Four minutes, given in milliseconds.
    EXPECT_TRUE(child.waitForFinished(240000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // An exit code of 0 is not enough: a filter that matches nothing also ends with 0. The output
    // must therefore name one test that passed or was skipped.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test") || out.contains("[  SKIPPED ] 1 test"))
        << out.toStdString();
    // The caller has to return at once on false, since its pictures were already made and checked
    // in the child.
    return false;
}

// The screen with the windows `windows` where they stand, the later above.
QImage screenWith(const QList<QWidget *> &windows) {
    QImage screen(kScreen, QImage::Format_RGB32);
    screen.fill(QColor(58, 110, 165));
    QPainter p(&screen);
    for (QWidget *w : windows) {
        // Messages without an owner pass a null pointer for it; only the box is drawn then.
        if (!w)
            continue;
        const QPoint at = w->geometry().topLeft();
        // A black edge of one pixel around the window, hence one up and left and two more in width
        // and height. The grab holds no window frame, and without the edge a window would be hard
        // to tell from what lies behind it.
        p.fillRect(QRect(at - QPoint(1, 1), w->size() + QSize(2, 2)), Qt::black);
        p.drawPixmap(at, w->grab());
    }
    return screen;
}

// The longest line of a message box that its label had to break; empty
// when every line stands whole.
QString brokenLine(QMessageBox *box) {
    // The name Qt itself gives to the text label of a message box. Should it not be found, the
    // text returned below is not empty, so picture() fails instead of taking the message as whole.
    const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return QStringLiteral("<kein Text>");
    const QFontMetrics fm(label->font());
    for (const QString &line : label->text().split(QLatin1Char('\n'))) {
        // A line wider than the label's inner area must have been wrapped. The search ends at the
        // first such line.
        if (fm.horizontalAdvance(line) > label->contentsRect().width())
            return line;
    }
    return {};
}

// Shows `m` as the program shows it, above `owner`, and saves the box and
// the screen with both. `mayBreak`: a line holding a path may be broken.
void picture(const testsupport::UiCall &m, QWidget *owner, const QString &name,
             bool mayBreak = false) {
    QString saved;
    QString broken;
    QSize size;
    // The hook has to be in place before msgBox is called, because that call blocks until the box
    // closes. What the checks need is copied out inside the hook, as the box is gone afterwards.
    testsupport::BeiMeldung bei([&](QMessageBox *box) {
        saved = testsupport::saveWidgetPng(box, name);
        testsupport::saveImagePng(screenWith({owner, box}), name + QStringLiteral("-bildschirm"));
        broken = brokenLine(box);
        size = box->size();
        // Closes the box; without it the call of msgBox would not return and the test would hang.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // Uses the real QtUi, not the fake that recorded the message, so the box has the layout a user
    // gets.
    platform::QtUi(owner).msgBox(m.text, m.style, m.title);
    // Stays empty when no box came up or the picture could not be written, so this also proves
    // that the hook ran.
    EXPECT_FALSE(saved.isEmpty()) << name.toStdString();
    EXPECT_LE(size.width(), kScreen.width()) << name.toStdString();
    if (!mayBreak) {
        EXPECT_TRUE(broken.isEmpty()) << name.toStdString() << ": " << broken.toStdString();
    }
}

// The receive dialog over a device of either generation; the program folder
// on `appParent` when given.
struct Dialog {
    // Declared first and thus destroyed last: the folders outlive the devices and the dialog that
    // work on them.
    std::unique_ptr<testsupport::TempAppDir> app;
    QTemporaryDir devices;
    FolderHcom hcom;
    std::unique_ptr<FolderCeRemote> ce;
    testsupport::FakeProgress progress;
    testsupport::ScopedFakeUi ui;
    // A guarded pointer turns null if the dialog is deleted elsewhere, which keeps the delete in
    // the destructor from running twice. The tests also check it before they use the dialog.
    QPointer<Dlg_KartexRcv> dlg;
    bool second;

    explicit Dialog(bool second, const QString &appParent = {})
        : app(appParent.isEmpty() ? std::make_unique<testsupport::TempAppDir>()
                                  : std::make_unique<testsupport::TempAppDir>(appParent)),
          second(second) {
        QDir().mkpath(app->filePath(QStringLiteral("Kartex")));
        // Creates the folder of new files for the chosen generation only. The dialog therefore
        // finds one device, although the port folder of the first generation is set in both cases.
        QDir().mkpath(neu());
        hcom.setPortFolder(1, devices.filePath(QStringLiteral("geraet1")));
        ce = std::make_unique<FolderCeRemote>(second ? devices.filePath(QStringLiteral("geraet2"))
                                                     : QString());
    }
    ~Dialog() {
        // The dialog goes first, while hcom and ce, to which it was given references, still exist.
        // The shared handheld state is then reset so that the next Dialog does not inherit it.
        delete dlg.data();
        handheldState().reset();
        // Raw names such as the one with byte 0x9a are not valid text, so the tree is removed here
        // and not left to QTemporaryDir.
        removeTree(devices.path());
    }
    QString neu() const {
        return second ? devices.filePath(QStringLiteral("geraet2/Program Files/Wegmate/Neu"))
                      : devices.filePath(QStringLiteral("geraet1/OVIN/NEU"));
    }
    // Does by hand what the running program does through events: the state and the dialog's kind
    // are set before Form_Load, and the timer's handler is called directly, so no test has to wait
    // for it. Processing the events afterwards lets the window appear and lay out its rows before
    // anything is clicked or grabbed.
    void open() {
        handheldState().bIsKartexDlg = true;
        dlg = new Dlg_KartexRcv(hcom, *ce);
        dlg->bIsRcvDlg = true;
        dlg->Form_Load();
        dlg->Timer1_Timer();
        QApplication::processEvents();
    }
    void clickRow(const QString &name) {
        QTreeWidget *l = dlg->lvwKartex;
        for (int i = 0; i < l->topLevelItemCount(); ++i) {
            // Compares the exact spelling, so the twins DUP.OVD and dup.ovd are told apart. The
            // rectangle is in the coordinates of the viewport, which is why the click goes there
            // and not to the tree widget.
            if (l->topLevelItem(i)->text(0) == name)
                QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                                  l->visualItemRect(l->topLevelItem(i)).center());
        }
    }
    // The names from top to bottom, so a comparison with a fixed list checks the order as well.
    QStringList rows() const {
        QStringList r;
        for (int i = 0; i < dlg->lvwKartex->topLevelItemCount(); ++i)
            r << dlg->lvwKartex->topLevelItem(i)->text(0);
        return r;
    }
};

}  // namespace

TEST(HandheldPictures, TheReceiveListWithRealWorldNamesAndWhatItLeavesOut) {
    if (!onTheScreenOfThePictures())
        return;
    testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    {
        Dialog d(false);
        // Shown in whole KB, rounded down and grouped in the German way: 9999999 / 1024 is 9765.6,
        // which gives the \"9 765 KB frei\" expected below.
        d.hcom.faults.freeSpace = 9999999;
        for (const char *name :
             {"DUP.OVD", "dup.ovd", "klein.ovd", "STRAßE.OVD", "ABCDE.OVD", "ABCDEFGHI.OVD",
              "M\x9aHLE.OVD", "MESS 1.OVD", " ANFANG.OVD", "Łódź.ovd"})
            writeRaw(d.neu(), name, QByteArray(7577, 'x'), kDeviceTime);
        // The local copy has the name as the list shows it, with a real Ü, and the time of the
        // device file, whose own name holds the byte 0x9a instead.
        writeFile(d.app->filePath(QStringLiteral("Kartex/MÜHLE.OVD")), "r", kDeviceTime);
        d.open();
        ASSERT_TRUE(d.dlg && d.dlg->isVisible());
        // Seven of the ten files get a row. KLEIN.OVD is shown in capitals but stands after
        // dup.ovd, where its device spelling klein.ovd belongs. The name of 13 characters, the one
        // with a leading blank and Łódź.ovd are missing.
        EXPECT_EQ(d.rows(), QStringList({"ABCDE.OVD", "DUP.OVD", "MESS 1.OVD", "MÜHLE.OVD",
                                         "STRAßE.OVD", "dup.ovd", "KLEIN.OVD"}));
        EXPECT_EQ(d.dlg->lblKartex->text(), QStringLiteral("9 765 KB frei"));
        EXPECT_LE(d.dlg->lblKartex->sizeHint().width(), d.dlg->lblKartex->width())
            << "the free space within its label";
        d.clickRow(QStringLiteral("dup.ovd"));
        testsupport::saveWidgetPng(d.dlg, QStringLiteral("handheld-namen-kartex"));
        testsupport::saveImagePng(screenWith({d.dlg}),
                                  QStringLiteral("handheld-namen-kartex-bildschirm"));
        // One message covers the names left out together; a box for each would fail here.
        ASSERT_EQ(d.ui.messages().size(), 1u);
        picture(d.ui.messages()[0], d.dlg, QStringLiteral("handheld-nicht-angezeigt"));
    }
    {
        // The second generation takes the name of 13 characters, so it is the unreadable byte 0x9a
        // that still causes a message.
        Dialog d(true);
        for (const char *name : {"DUP.ovd", "dup.ovd", "STRAßE.ovd", "ABCDE.ovd", "ABCDEFGHI.ovd",
                                 "M\x9aHLE.ovd", "MESS 1.ovd"})
            writeRaw(d.neu(), name, QByteArray(7577, 'x'), kDeviceTime);
        d.open();
        ASSERT_TRUE(d.dlg && d.dlg->isVisible());
        testsupport::saveWidgetPng(d.dlg, QStringLiteral("handheld-namen-kartex2"));
        ASSERT_EQ(d.ui.messages().size(), 1u);
        picture(d.ui.messages()[0], d.dlg, QStringLiteral("handheld-nicht-angezeigt-kartex2"));
    }
}

TEST(HandheldPictures, TheMessagesOfADeviceThatRefusesOrOfAFullDisk) {
    if (!onTheScreenOfThePictures())
        return;
    testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    {
        // A name the first generation cannot take.
        testsupport::ScopedFakeUi ui;
        SendEntry e;
        // Nine characters, one more than the eight that fit: with the extension the name would
        // have 13, and the first generation takes 12.
        e.file = QStringLiteral("NEUNZEHN9");
        e.objectName = QStringLiteral("Bahnhofstraße Süd-West, Abzweig 12");
        EXPECT_FALSE(checkKartexFile(e, true, QStringLiteral("Kartex-Transfer")));
        ASSERT_EQ(ui.messages().size(), 1u);
        picture(ui.messages()[0], nullptr, QStringLiteral("handheld-name-abgelehnt"));
    }
    {
        // A device made read-only, then unreadable, after the connection.
        Dialog d(false);
        writeRaw(d.neu(), "A.OVD", "a", kDeviceTime);
        writeRaw(d.neu(), "B.OVD", "b", kDeviceTime);
        d.open();
        const QString root = d.devices.filePath(QStringLiteral("geraet1"));
        {
            // The access is withdrawn only after open(), so the dialog has its rows and the
            // failure comes from the deletion itself. The end of the block gives the access back
            // before the next case.
            testsupport::ScopedFolderAccess readOnly(root,
                                                     testsupport::ScopedFolderAccess::ReadOnly);
            d.clickRow(QStringLiteral("B.OVD"));
            d.ui.clear();
            // The answer has to be queued before the click, because the deletion asks first. The
            // question is message 0 and the refusal message 1.
            d.ui.answer(platform::ID_YES);
            QTest::mouseClick(d.dlg->btnDelete, Qt::LeftButton);
            ASSERT_EQ(d.ui.messages().size(), 2u);
            picture(d.ui.messages()[1], d.dlg, QStringLiteral("handheld-nicht-geloescht"));
        }
        {
            testsupport::ScopedFolderAccess none(root, testsupport::ScopedFolderAccess::None);
            d.ui.clear();
            // Clicking the tab makes the dialog read the folder again, now without any access to
            // it.
            QTest::mouseClick(d.dlg->TabStrip1, Qt::LeftButton, {},
                              d.dlg->TabStrip1->tabRect(0).center());
            ASSERT_EQ(d.ui.messages().size(), 1u);
            picture(d.ui.messages()[0], d.dlg, QStringLiteral("handheld-ordner-nicht-lesbar"));
        }
    }
    {
        // The second generation's own German texts: its memory is full.
        testsupport::ScopedFakeUi ui;
        // The message is put together from the device's path and the text for the error code, with
        // no transfer behind it. It holds a path, so a broken line is allowed.
        reportFailedFiles({{QStringLiteral("NORD.ovd"),
                            QStringLiteral("Die Datei \"Program Files\\Wegmate\\Neu\\NORD.ovd\" "
                                           "konnte nicht auf die Kartex2 geschrieben werden. ") +
                                rapiErrorText(CE_ERROR_DISK_FULL,
                                              QStringLiteral("Program Files\\Wegmate\\Neu"))}},
                          Run::Send, QStringLiteral("Kartex2"));
        ASSERT_EQ(ui.messages().size(), 1u);
        picture(ui.messages()[0], nullptr, QStringLiteral("handheld-kartex2-voll"), true);
    }
    {
        // A receive onto a full disk.
        testsupport::KleinesDateisystem fs(64);
        if (!fs.bereit())
            GTEST_SKIP() << "no tmpfs can be mounted here";
        Dialog d(false, fs.pfad());
        writeRaw(d.neu(), "NORD.OVD", QByteArray(7577, 'x'), kDeviceTime);
        writeFile(d.app->filePath(QStringLiteral("Kartex/NORD.OVD")), "vorher");
        d.open();
        // Filled only now, since the local file and the opening of the dialog still need room. The
        // receive that follows has to find the disk full.
        ASSERT_TRUE(fs.fuelle(4096));
        d.clickRow(QStringLiteral("NORD.OVD"));
        d.ui.clear();
        QTest::mouseClick(d.dlg->btnReceive, Qt::LeftButton);
        ASSERT_EQ(d.ui.messages().size(), 1u);
        EXPECT_TRUE(d.ui.last().text.contains(QStringLiteral("Der Datenträger ist voll")));
        picture(d.ui.messages()[0], d.dlg, QStringLiteral("handheld-empfang-datentraeger-voll"),
                true);
    }
}

// What a send and an export tell when the database cannot be read (another
// office holds it) or the device misses its folder.
TEST(HandheldPictures, TheMessagesOfAFileTheDatabaseDidNotGive) {
    if (!onTheScreenOfThePictures())
        return;
    testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    const DbFehler sperre = DB_Fehler(5 /* SQLITE_BUSY */, QStringLiteral("database is locked"));
    const QString datenbank = QStringLiteral("/srv/kks/Buero Nord/Datenbank/corvane.mdb");
    // The same reason goes into the message of a send and that of an export below, so both
    // pictures show how one text reads in either frame.
    const QString grund = exchange::Datenbank_Lesefehler(sperre, datenbank);
    {
        testsupport::ScopedFakeUi ui;
        // Two kinds of entry in one message: NORD failed with the database's reason, while SUED
        // was not tried after that.
        reportFailedFiles(
            {{QStringLiteral("NORD.ovd"), notWritten(grund, QStringLiteral("Kartex2"))},
             {QStringLiteral("SUED.ovd"), notTriedUnread()}},
            Run::Send, QStringLiteral("Kartex2"));
        ASSERT_EQ(ui.messages().size(), 1u);
        picture(ui.messages()[0], nullptr, QStringLiteral("handheld-senden-datenbank-gesperrt"),
                true);
    }
    {
        testsupport::ScopedFakeUi ui;
        reportFailedFiles(
            {{QStringLiteral("NORD.ovd"),
              QStringLiteral("Die Datei \"Programme\\Wegmate\\Neu\\NORD.ovd\" konnte nicht auf die "
                             "Kartex2 geschrieben werden. ") +
                  rapiErrorText(CE_ERROR_PATH_NOT_FOUND,
                                QStringLiteral("Programme\\Wegmate\\Neu"))}},
            Run::Send, QStringLiteral("Kartex2"));
        ASSERT_EQ(ui.messages().size(), 1u);
        picture(ui.messages()[0], nullptr, QStringLiteral("handheld-kartex2-ordner-fehlt"), true);
    }
    {
        // Filled in by hand, as only the look of the finished text matters here and no export has
        // to run for it.
        testsupport::UiCall box;
        box.text = exchange::Exportlesefehler(QStringLiteral("/home/kks/Kartex/LTG2.OVD"), grund);
        box.style = platform::MB_OK | platform::MB_ICONEXCLAMATION;
        box.title = QStringLiteral("Messdatei-Export");
        picture(box, nullptr, QStringLiteral("objekt-export-datenbank-gesperrt"), true);
    }
}

/*
 * Drives the receive and delete dialog through its widgets, against local folders that stand in
 * for the handheld. A Dialog fixture joins those folders, a serial channel, a second-generation
 * remote, a fake progress window and a fake UI that records messages and supplies answers; its
 * open() loads the dialog and can run the start-up search at once. Tests put device files in place
 * first, open, click, then compare the rows, messages, port log and files on disk. The flag
 * bIsKartexDlg in handheldState() is shared by the whole process, so it is set before each opening
 * and reset at the end. Closing only schedules the dialog's deletion, so tests check its closed
 * state first and flush the deletion afterwards.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include "handheld/DlgKartexRcv.h"
#include "handheld/HandheldState.h"
#include "handheld/KartexTransfer.h"
#include "handheld/device/FolderCeRemote.h"
#include "handheld/device/FolderHcom.h"
#include "handheld/tests/Devices.h"
#include "platform/UserSettings.h"
#include "platform/ui/Ui.h"
#include "sitedb/Meldungen.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedFolderAccess.h"
#include "testsupport/ScopedLocale.h"

using namespace kartex;
using namespace handheld_test;
using testsupport::FakeProgress;
using testsupport::ScopedFakeUi;
using testsupport::ScopedLocale;

namespace {

// The 42 seconds are there on purpose: the list shows minutes only, so this time must appear as
// "05.03.24 14:07". It is a local time, as no zone is given.
const QDateTime kDeviceTime(QDate(2024, 3, 5), QTime(14, 7, 42));

// A deferred delete normally waits for control to return to the event loop, which a test body does
// not do. Sending these events by hand destroys a closed dialog now, so that a QPointer to it
// turns null and can be checked.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts how often a widget was shown.
struct ShowCounter : QObject {
    // Runs on over the life of one Dialog fixture. A count catches a dialog that was shown briefly
    // and hidden again, which isVisible() at the end would miss.
    int shows = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Show)
            ++shows;
        // False passes the event on to the widget; true would swallow it and change the behaviour
        // under test.
        return false;
    }
};

// Counts the second-generation searches; the first connection may take a while.
struct SlowCe : FolderCeRemote {
    using FolderCeRemote::FolderCeRemote;
    int searches = 0;
    int delayMs = 0;
    CeHandle CeFindFirstFile(const QString &pattern, CeFindData &data) override {
        // Counts and delays only a find for exactly this folder. Finds with another pattern go
        // straight through, so listing files does not raise the count.
        if (pattern == QLatin1String("Program Files\\Wegmate")) {
            ++searches;
            // qWait keeps processing events while it waits, so the dialog's own timer can fire in
            // the middle of a search. A plain sleep would block the timer and hide a second search
            // started that way.
            QTest::qWait(delayMs);
        }
        return FolderCeRemote::CeFindFirstFile(pattern, data);
    }
};

// A dialog in receive mode over a first-generation device on COM3 (COM1 and
// COM2 lead to missing folders) or a second-generation device.
struct Dialog {
    // Members are destroyed in reverse order, so the folders outlive the channel and the remote
    // that point into them. Keep this one first.
    Folders f;
    FolderHcom hcom;
    // A pointer because the root folder depends on the generation and is only chosen in the
    // constructor's body. The dialog gets a reference to the object, so it must not be replaced
    // while a dialog is open.
    std::unique_ptr<SlowCe> ce;
    FakeProgress progress;
    ScopedFakeUi ui;
    ShowCounter shown;
    // The dialog goes away by itself after closing. QPointer then becomes null, which makes the
    // destructor's delete harmless and lets tests see that the object is gone.
    QPointer<Dlg_KartexRcv> dlg;

    explicit Dialog(bool second) {
        hcom.setPortFolder(1, f.kartex(QStringLiteral("fehlt")));
        hcom.setPortFolder(2, f.kartex(QStringLiteral("fehlt")));
        hcom.setPortFolder(3, f.kartex(QString()));
        // In bytes: 1024 gives the label "1 KB frei". Tests that need another value or a fault set
        // it after construction but before open().
        hcom.faults.freeSpace = 1024;
        ce = std::make_unique<SlowCe>(second ? f.kartex2(QString()) : QString());
    }
    ~Dialog() {
        // Must happen here, in the body: the dialog holds references to hcom and *ce, which are
        // destroyed only after the body ends. Deleting a null pointer does nothing, so an already
        // flushed dialog is no problem.
        delete dlg.data();
        // The state outlives the fixture; without the reset, a flag left set would leak into the
        // next test or the next round of a loop.
        handheldState().reset();
    }
    // Loads the dialog; with `search` the start-up search runs at once.
    void open(bool search = true) {
        // Set by whoever opens the dialog, and cleared when it closes. Without setting it here,
        // the later checks that it is false would prove nothing.
        handheldState().bIsKartexDlg = true;
        dlg = new Dlg_KartexRcv(hcom, *ce);
        // Installed before Form_Load so that no show event can come before the counter.
        dlg->installEventFilter(&shown);
        // The mode is chosen before loading; the dialog is not told again later.
        dlg->bIsRcvDlg = true;
        dlg->Form_Load();
        if (search)
            dlg->Timer1_Timer();
    }
    QStringList tabs() const {
        QStringList t;
        for (int i = 0; i < dlg->TabStrip1->count(); ++i)
            t << dlg->TabStrip1->tabText(i);
        return t;
    }
    // Name of each row, with "*" for a row marked as received.
    QStringList rows() const {
        QStringList r;
        for (int i = 0; i < dlg->lvwKartex->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *it = dlg->lvwKartex->topLevelItem(i);
            // The mark is an icon in the first column. It is turned into a "*" so that name and
            // mark can be compared as one string.
            r << it->text(0) + (it->icon(0).isNull() ? QString() : QStringLiteral("*"));
        }
        return r;
    }
    void clickRow(int row) {
        QTreeWidget *l = dlg->lvwKartex;
        // The rectangle is in the viewport's coordinates, so the click has to go to the viewport
        // and not to the tree widget itself. The row must exist. A click without modifier keys
        // selects this row alone.
        const QRect r = l->visualItemRect(l->topLevelItem(row));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
    }
};

void firstGenerationFiles(const Folders &f) {
    writeFile(f.kartex(QStringLiteral("OVIN/NEU/Müller.ovd")), QByteArray(2345, 'x'), kDeviceTime);
    writeFile(f.kartex(QStringLiteral("OVIN/NEU/NORD0815.OVD")), QByteArray(123456, 'x'),
              kDeviceTime.addDays(-40));
    writeFile(f.kartex(QStringLiteral("OVIN/NEU/LEITUNG1.BEZ")), QByteArray(812, 'x'), kDeviceTime);
    writeFile(f.kartex(QStringLiteral("OVIN/ALT/LEITUNG1.OVD")), QByteArray(77, 'x'), kDeviceTime);
    // A folder among the files; it must not turn up as a row in any tab.
    QDir().mkpath(f.kartex(QStringLiteral("OVIN/NEU/ARCHIV")));
    for (const char *n : {"MÜLLER.OVD", "LEITUNG1.BEZ", "LEITUNG1.OVD"})
        writeFile(f.rcv(QString::fromUtf8(n)), "r", kDeviceTime);
}

}  // namespace

// A second-generation device settles the search before any serial port is tried, so the port log
// must stay empty from opening to closing.
TEST(DlgKartexRcv, SecondGenerationIsFoundFirstAndNeedsNoPort) {
    Dialog d(true);
    writeFile(d.f.kartex2(QStringLiteral("Program Files/Wegmate/Neu/Grün.ovd")), "12345", kDeviceTime);
    // An empty file is still a file and must be listed.
    writeFile(d.f.kartex2(QStringLiteral("Program Files/Wegmate/Neu/b.ovd")), "", kDeviceTime);
    // The copy has the device file's time but 1 byte instead of 5, so the mark must not depend on
    // equal sizes.
    writeFile(d.f.rcv(QStringLiteral("Grün.ovd")), "1", kDeviceTime);
    d.open();
    EXPECT_TRUE(d.hcom.portLog.isEmpty());
    EXPECT_TRUE(d.dlg->bIsKartex2);
    EXPECT_EQ(d.dlg->windowTitle(), QStringLiteral("Kartex2 Empfangen/Löschen"));
    EXPECT_EQ(d.tabs(), QStringList({"Messreihen"}));
    // Capitals sort before small letters: "G" comes before "b". An order that ignores case would
    // put b.ovd first.
    EXPECT_EQ(d.rows(), QStringList({QStringLiteral("Grün.ovd*"), QStringLiteral("b.ovd")}));
    EXPECT_EQ(d.dlg->lblPC->text(), QStringLiteral("Kartex2 Dateien"));
    EXPECT_FALSE(d.dlg->lblKartex->isVisible());
    EXPECT_TRUE(d.dlg->isVisible());
    EXPECT_FALSE(d.dlg->isModal());
    EXPECT_TRUE(d.dlg->windowFlags() & Qt::WindowStaysOnTopHint);
    // The flags also carry hints such as staying on top; the mask leaves only the window type to
    // compare.
    EXPECT_EQ(d.dlg->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(d.dlg->lvwKartex->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(d.dlg->lvwKartex->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(d.dlg->lvwKartex->columnCount(), 3);
    EXPECT_FALSE(d.progress.isVisible());
    EXPECT_EQ(d.progress.texts.first(), QStringLiteral("Suche Kartex2-Verbindung ..."));
    EXPECT_TRUE(handheldState().bIsKartexDlg);

    QTest::mouseClick(d.dlg->btnCancel, Qt::LeftButton);
    // The flag and the visibility change at once on closing, while the object lives on until its
    // deferred deletion is delivered.
    EXPECT_FALSE(handheldState().bIsKartexDlg);
    EXPECT_FALSE(d.dlg->isVisible());
    flushDeletes();
    EXPECT_TRUE(d.dlg.isNull());
    EXPECT_TRUE(d.hcom.portLog.isEmpty()) << "no channel opened, none closed";
}

TEST(DlgKartexRcv, FirstGenerationOnCom3ListsEachTab) {
    // The date column follows the locale, so the expected "05.03.24" needs a fixed one.
    ScopedLocale de(ScopedLocale::deutsch());
    Dialog d(false);
    firstGenerationFiles(d.f);
    d.open();
    EXPECT_FALSE(d.dlg->bIsKartex2);
    // Each port that leads nowhere is closed again before the next is opened. COM3 answers and
    // stays open, as the dialog goes on talking through it; its closing is checked at the end of
    // the test.
    EXPECT_EQ(d.hcom.portLog,
              QStringList({"open COM1", "close COM1", "open COM2", "close COM2", "open COM3"}));
    EXPECT_EQ(d.dlg->windowTitle(), QStringLiteral("Kartex Empfangen/Löschen"));
    EXPECT_EQ(d.tabs(), QStringList({"Masken", "Messreihen", "Vergleiche"}));
    EXPECT_EQ(d.dlg->TabStrip1->currentIndex(), 1);
    EXPECT_EQ(d.dlg->lblKartex->text(), QStringLiteral("1 KB frei"));
    EXPECT_TRUE(d.dlg->lblKartex->isVisible());
    EXPECT_EQ(d.rows(), QStringList({QStringLiteral("MÜLLER.OVD*"), QStringLiteral("NORD0815.OVD")}));
    EXPECT_EQ(d.dlg->lvwKartex->topLevelItem(0)->text(1), QStringLiteral("2345"));
    EXPECT_EQ(d.dlg->lvwKartex->topLevelItem(0)->text(2), QStringLiteral("05.03.24 14:07"));
    EXPECT_TRUE(d.dlg->btnReceive->isVisible());
    // Nothing is selected after loading, so both buttons wait for a row.
    EXPECT_FALSE(d.dlg->btnReceive->isEnabled());
    EXPECT_FALSE(d.dlg->btnDelete->isEnabled());

    d.clickRow(1);
    EXPECT_TRUE(d.dlg->btnDelete->isEnabled());
    EXPECT_TRUE(d.dlg->btnReceive->isEnabled());

    // The order 0, 2, 1 leaves the start tab and comes back to it, so the receive button has to
    // disappear and return. Only tab 1 offers receiving; deleting works in each tab.
    const struct {
        int tab;
        QStringList rows;
        bool receive;
    } tabs[] = {
        {0, {QStringLiteral("LEITUNG1.BEZ*")}, false},
        {2, {QStringLiteral("LEITUNG1.OVD")}, false},  // never marked
        {1, {QStringLiteral("MÜLLER.OVD*"), QStringLiteral("NORD0815.OVD")}, true},
    };
    for (const auto &t : tabs) {
        // A real click on the tab's centre takes the same path as the user's. The click on a row
        // further down then shows that the newly filled list can be used.
        QTest::mouseClick(d.dlg->TabStrip1, Qt::LeftButton, {},
                          d.dlg->TabStrip1->tabRect(t.tab).center());
        EXPECT_EQ(d.dlg->TabStrip1->currentIndex(), t.tab);
        EXPECT_EQ(d.rows(), t.rows) << t.tab;
        EXPECT_EQ(d.dlg->btnReceive->isVisible(), t.receive) << t.tab;
        d.clickRow(0);
        EXPECT_TRUE(d.dlg->btnDelete->isEnabled()) << t.tab;
        EXPECT_TRUE(d.dlg->TabStrip1->isEnabled());
    }

    d.dlg->close();
    EXPECT_EQ(d.hcom.portLog.last(), QStringLiteral("close COM3"));
    EXPECT_FALSE(handheldState().bIsKartexDlg);
}

// Two ways to find nothing, each with its own text: no port is set up at all, or ports exist but
// no device answers on them.
TEST(DlgKartexRcv, WithoutHandheldTheDialogIsNeverShown) {
    const struct {
        const char *name;
        bool portsWithoutDevice;
        QString message;
    } rows[] = {
        {"no port configured", false,
         QStringLiteral("Keine freie serielle Schnittstelle\r\nfür Kartex-Transfer gefunden.")},
        {"ports without device", true,
         QStringLiteral("Kann keine Verbindung zum\r\nKartex-Gerät herstellen !")},
    };
    for (const auto &r : rows) {
        Dialog d(false);
        // Overrides all the ports the fixture has set, COM3 included, which would otherwise lead
        // to a device.
        for (int n = 1; n <= 4; ++n)
            d.hcom.setPortFolder(n, r.portsWithoutDevice ? d.f.kartex(QStringLiteral("fehlt")) : QString());
        d.open();
        ASSERT_EQ(d.ui.messages().size(), 1u) << r.name;
        EXPECT_EQ(d.ui.last().text, r.message) << r.name;
        // Not even a brief flash of the window is allowed, hence the count of show events.
        EXPECT_EQ(d.shown.shows, 0) << r.name;
        EXPECT_FALSE(handheldState().bIsKartexDlg) << r.name;
        EXPECT_FALSE(d.progress.isVisible()) << r.name;
        flushDeletes();
        EXPECT_TRUE(d.dlg.isNull()) << r.name;
    }
}

// A request that is refused and one that is never answered must end alike: one message, the port
// closed, the dialog gone. The third row breaks off at the listing instead of the free space.
TEST(DlgKartexRcv, LostFreeSpaceClosesWithMessage20) {
    const struct {
        const char *name;
        std::function<void(HcomFaults &)> fault;
    } rows[] = {
        {"free space fails", [](HcomFaults &f) { f.failing << HcomOp::GetFreeSpace; }},
        {"free space never comes", [](HcomFaults &f) { f.silentFrom = HcomOp::GetFreeSpace; }},
        {"listing stops", [](HcomFaults &f) { f.silentFrom = HcomOp::GetDirectory; }},
    };
    for (const auto &r : rows) {
        Dialog d(false);
        firstGenerationFiles(d.f);
        r.fault(d.hcom.faults);
        d.open();
        ASSERT_EQ(d.ui.messages().size(), 1u) << r.name;
        // Built by the same function with the same message number, so a change of the wording does
        // not break the test.
        const Meldung m20 = Meldung_Bauen(meldung::KartexVerbindung, QString());
        EXPECT_EQ(d.ui.last().text, m20.text) << r.name;
        EXPECT_EQ(d.ui.last().title, QStringLiteral("Kartex HCOM-Problem"));
        EXPECT_FALSE(handheldState().bIsKartexDlg) << r.name;
        // Reads the dialog before flushDeletes(), as the pointer is null after it.
        EXPECT_FALSE(d.dlg->isVisible()) << r.name;
        EXPECT_EQ(d.hcom.portLog.last(), QStringLiteral("close COM3")) << r.name;
        flushDeletes();
        EXPECT_TRUE(d.dlg.isNull()) << r.name;
    }
}

TEST(DlgKartexRcv, ASlowSearchRunsOnce) {
    Dialog d(true);
    // Longer than the 500 ms the timer waits, so a timer that keeps running would fire during the
    // first search and start a second one.
    d.ce->delayMs = 700;
    // Without the direct call, the dialog's own timer has to start the search; only the progress
    // window is visible until then.
    d.open(false);
    EXPECT_FALSE(d.dlg->isVisible());
    EXPECT_TRUE(d.progress.isVisible());
    QTest::qWait(100);
    EXPECT_EQ(d.ce->searches, 0) << "the search waits 500 ms";
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.dlg && d.dlg->isVisible(); }, 5000));
    // Long enough for two more timer intervals of 500 ms, in which a late second search would be
    // counted.
    QTest::qWait(1200);
    EXPECT_EQ(d.ce->searches, 1);
    d.dlg->Timer1_Timer();
    EXPECT_EQ(d.ce->searches, 1) << "a later tick does not search again";
}

TEST(DlgKartexRcv, NamesTheListCannotTakeAreToldOnce) {
    Dialog d(true);
    writeFile(d.f.kartex2(QStringLiteral("Program Files/Wegmate/Neu/gut.ovd")), "1");
    // A local name may hold "\\", which on the device separates folders.
    writeFile(d.f.kartex2(QStringLiteral("Program Files/Wegmate/Neu/..\\x.ovd")), "1");
    // The row list must hold only the usable name, and the message must end with the other one and
    // its reason.
    d.open();
    EXPECT_EQ(d.rows(), QStringList({"gut.ovd"}));
    ASSERT_EQ(d.ui.messages().size(), 1u);
    EXPECT_TRUE(d.ui.last().text.startsWith(QStringLiteral("Folgende Dateien der Kartex")));
    EXPECT_TRUE(d.ui.last().text.endsWith(QStringLiteral("'..\\x.ovd' (hier kein gültiger Dateiname)")));
}

// The list is filled again after every receive; what it leaves out is told
// once in the dialog's session, and a file left out later is told then.
TEST(DlgKartexRcv, NamesLeftOutAreToldOncePerSession) {
    // For the first generation the names left out have 13 characters, 9 and ".OVD", one more than
    // the 12 allowed. For the second they contain a backslash. `spaeter` is created only after the
    // first receives.
    const struct {
        bool second;
        const char *folder, *gut, *aus, *spaeter;
        const char *grund;
    } faelle[] = {
        {false, "OVIN/NEU/", "GUT.OVD", "ABCDEFGHI.OVD", "ZWEITERXY.OVD",
         "Name länger als 12 Zeichen"},
        {true, "Program Files/Wegmate/Neu/", "gut.ovd", "..\\x.ovd", "..\\y.ovd",
         "hier kein gültiger Dateiname"},
    };
    // Picks the messages about files left out and cuts off the heading up to the first blank line.
    // Each entry is thus the file list of one message: two files in one message would give one
    // entry, two messages give two.
    const auto ausgelassen = [](const Dialog &d) {
        QStringList t;
        for (const QString &m : d.ui.messageTexts())
            if (m.startsWith(QStringLiteral("Folgende Dateien der Kartex werden nicht angezeigt")))
                t << m.section(QStringLiteral("\r\n\r\n"), 1);
        return t;
    };
    for (const auto &fall : faelle) {
        SCOPED_TRACE(fall.second ? "Kartex2" : "Kartex");
        Dialog d(fall.second);
        const auto geraet = [&](const char *name) {
            const QString rel = QLatin1String(fall.folder) + QString::fromUtf8(name);
            return fall.second ? d.f.kartex2(rel) : d.f.kartex(rel);
        };
        const auto zeile = [&](const char *name) {
            return QStringLiteral("'%1' (%2)").arg(QString::fromUtf8(name), QString::fromUtf8(fall.grund));
        };
        writeFile(geraet(fall.gut), "1", kDeviceTime);
        writeFile(geraet(fall.aus), "1", kDeviceTime);
        d.open();
        ASSERT_EQ(d.rows(), QStringList{QString::fromUtf8(fall.gut)});
        EXPECT_EQ(ausgelassen(d), QStringList{zeile(fall.aus)});
        // Each receive fills the list again, which is the chance for the same name to be reported
        // once more. The check for an open dialog guards the next click.
        for (int i = 0; i < 2; ++i) {
            d.clickRow(0);
            QTest::mouseClick(d.dlg->btnReceive, Qt::LeftButton);
            ASSERT_TRUE(d.dlg && d.dlg->isVisible());
        }
        EXPECT_EQ(ausgelassen(d), QStringList{zeile(fall.aus)}) << "not after the receives";
        writeFile(geraet(fall.spaeter), "1", kDeviceTime);
        d.clickRow(0);
        QTest::mouseClick(d.dlg->btnReceive, Qt::LeftButton);
        // The second message names only the new file; the one already told is not repeated in it.
        EXPECT_EQ(ausgelassen(d), QStringList({zeile(fall.aus), zeile(fall.spaeter)}));
    }
}

// Runs the same course for both generations: a delete that is refused, a receive, and a delete
// that is confirmed.
TEST(DlgKartexRcv, DeleteAsksFirstAndAFileReceivedButNotImportedStaysUnmarked) {
    for (const bool second : {false, true}) {
        Dialog d(second);
        if (second) {
            writeFile(d.f.kartex2("Program Files/Wegmate/Neu/A.ovd"), "a", kDeviceTime);
            writeFile(d.f.kartex2("Program Files/Wegmate/Neu/B.ovd"), "b", kDeviceTime);
        } else {
            writeFile(d.f.kartex("OVIN/NEU/A.OVD"), "a", kDeviceTime);
            writeFile(d.f.kartex("OVIN/NEU/B.OVD"), "b", kDeviceTime);
        }
        d.open();
        const QString a = second ? "A.ovd" : "A.OVD";
        const QString b = second ? "B.ovd" : "B.OVD";
        ASSERT_EQ(d.rows(), QStringList({a, b})) << second;

        // Two rows, answered No: nothing goes, the list comes back.
        d.dlg->lvwKartex->selectAll();
        // The answer must be waiting before the click, as the question is asked and answered
        // inside it.
        d.ui.answer(platform::ID_NO);
        QTest::mouseClick(d.dlg->btnDelete, Qt::LeftButton);
        // Only the question itself: after a No there is no report of files not deleted.
        ASSERT_EQ(d.ui.messages().size(), 1u);
        EXPECT_EQ(d.ui.last().text,
                  QStringLiteral("Sollen die markierten Dateien\r\nwirklich gelöscht werden ?"));
        EXPECT_EQ(d.rows(), QStringList({a, b})) << second;
        EXPECT_TRUE(d.dlg->isVisible());

        // Received, but no object takes it in: the copy is there, unmarked
        // (a file imported is marked: KartexFiles, Kartex2Files).
        d.clickRow(0);
        QTest::mouseClick(d.dlg->btnReceive, Qt::LeftButton);
        // Proves that the receive did happen. The next check shows that a copy of the same name is
        // not enough for the mark.
        EXPECT_EQ(readFile(d.f.rcv(a)), "a") << second;
        EXPECT_EQ(d.rows(), QStringList({a, b})) << second;
        EXPECT_TRUE(d.dlg->isVisible());
        EXPECT_TRUE(d.dlg->btnCancel->isEnabled());

        d.clickRow(1);
        d.ui.answer(platform::ID_YES);
        QTest::mouseClick(d.dlg->btnDelete, Qt::LeftButton);
        // A single selected row is asked about by name, several rows with a general text as above.
        EXPECT_EQ(d.ui.last().text, "Soll die Datei: " + b + "\r\nwirklich gelöscht werden ?");
        // Only the selected row B goes; A, received before, stays on the device.
        EXPECT_EQ(d.rows(), QStringList({a})) << second;
        EXPECT_TRUE(d.dlg->isVisible());
    }
}

TEST(DlgKartexRcv, ReceiveViewPictures) {
    ScopedLocale de(ScopedLocale::deutsch());
    {
        Dialog d(false);
        firstGenerationFiles(d.f);
        // A size of seven digits, the widest text the size column has to hold in this test.
        writeFile(d.f.kartex(QStringLiteral("OVIN/NEU/SÜDRING.OVD")), QByteArray(9876543, 'x'),
                  kDeviceTime.addSecs(3600));
        d.hcom.faults.freeSpace = 1234567;
        d.open();
        d.clickRow(0);
        ASSERT_FALSE(testsupport::saveWidgetPng(d.dlg, QStringLiteral("handheld-kartex-empfangen")).isEmpty());
        // Size and date columns hold their widest texts.
        QTreeWidget *l = d.dlg->lvwKartex;
        // Measured with the list's own font, so the check holds for whatever font is installed.
        // The 8 pixels are room beside the text, and the last check makes sure that all columns
        // fit without scrolling sideways.
        const QFontMetrics fm(l->font());
        EXPECT_GE(l->columnWidth(1), fm.horizontalAdvance(QStringLiteral("9876543")) + 8);
        EXPECT_GE(l->columnWidth(2), fm.horizontalAdvance(QStringLiteral("05.03.24 14:07")) + 8);
        EXPECT_LE(l->columnWidth(0) + l->columnWidth(1) + l->columnWidth(2), l->viewport()->width());
    }
    {
        Dialog d(true);
        writeFile(d.f.kartex2(QStringLiteral("Program Files/Wegmate/Neu/Grün.ovd")), "12345", kDeviceTime);
        writeFile(d.f.rcv(QStringLiteral("Grün.ovd")), "1", kDeviceTime);
        d.open();
        ASSERT_FALSE(testsupport::saveWidgetPng(d.dlg, QStringLiteral("handheld-kartex2-empfangen")).isEmpty());
    }
}

// Here KartexTransfer creates the devices and the dialog itself, from the settings. The test goes
// through one opening without any device, one in receive mode and one in send mode.
TEST(KartexTransfer, OpensOverTheHandheldsOfTheSettings) {
    Folders f;
    FakeProgress progress;
    ScopedFakeUi ui;
    KartexTransfer t;

    // None set: no port, no second generation.
    handheldState().bIsKartexDlg = true;
    t.showTransferDialog(true);
    ASSERT_NE(t.dialog(), nullptr);
    t.dialog()->Timer1_Timer();
    // dialog() gives null as soon as the dialog has closed, without waiting for the deferred
    // deletion.
    EXPECT_EQ(t.dialog(), nullptr);
    EXPECT_FALSE(handheldState().bIsKartexDlg);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Keine freie serielle Schnittstelle")));

    // Must succeed, or the rest of the test would run without a device. The setting stays in place
    // for the send mode below.
    ASSERT_TRUE(platform::SaveSetting("Corvane", "Kartex", "Kartex2", f.kartex2(QString())));
    handheldState().bIsKartexDlg = true;
    t.showTransferDialog(true);
    Dlg_KartexRcv *dlg = t.dialog();
    ASSERT_NE(dlg, nullptr);
    dlg->Timer1_Timer();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->bIsKartex2);

    t.showTransferDialog(false);
    // Asking for send mode while the receive dialog is open returns the same object and leaves its
    // mode alone. Hiding and showing it then does not end its session either.
    EXPECT_EQ(t.dialog(), dlg) << "one dialog at a time, in its own mode";
    EXPECT_TRUE(dlg->bIsRcvDlg);
    t.setDialogVisible(false);
    EXPECT_FALSE(dlg->isVisible());
    t.setDialogVisible(true);
    EXPECT_TRUE(dlg->isVisible());
    // The main window's database gone: the dialog closes.
    t.closeTransferDialog();
    // Uses the raw pointer after closing, which works only because the deletion is deferred. Do
    // not let deferred deletes be delivered before this line.
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(t.dialog(), nullptr);
    EXPECT_FALSE(handheldState().bIsKartexDlg);

    // Send mode.
    handheldState().bIsKartexDlg = true;
    t.showTransferDialog(false);
    ASSERT_NE(t.dialog(), nullptr);
    EXPECT_TRUE(t.dialog()->bIsSendDlg);
    EXPECT_FALSE(t.dialog()->bIsRcvDlg);
    t.dialog()->Timer1_Timer();
    EXPECT_EQ(t.dialog()->windowTitle(), QStringLiteral("Kartex2 Senden"));
    t.dialog()->close();
    // No Dialog fixture is used here, so the shared state has to be reset by hand.
    handheldState().reset();
}

// The device changes between connecting and deleting. An empty list alone could be taken for an
// empty device, so each change must either close the dialog with a message or name what failed.
TEST(DlgKartexRcv, ADeviceFolderThatChangesAfterTheConnectionIsToldNeverShownEmpty) {
    enum Change { Removed, ReadOnly, Unreadable };
    using testsupport::ScopedFolderAccess;
    struct Case {
        bool second;
        Change change;
        QStringList messages;  // after the question of the delete
        bool open;             // the dialog after the delete
        QStringList rows;      // then
    };
    const QString m20 = Meldung_Bauen(meldung::KartexVerbindung, QString()).text;
    const QString m36 = Meldung_Bauen(meldung::Kartex2Verbindung, QString()).text;
    const QString notDeleted1 =
        QStringLiteral("Folgende Dateien konnten auf der Kartex nicht gelöscht werden:\r\n\r\nB.OVD");
    const QString notDeleted2 =
        QStringLiteral("Folgende Dateien konnten auf der Kartex2 nicht gelöscht werden:\r\n\r\nB.ovd");
    const QString unreadable1 = QStringLiteral(
        "Der Ordner \"C:\\OVIN\\NEU\" der Kartex kann nicht gelesen werden.\r\n"
        "Seine Dateien können nicht angezeigt werden.");
    const QString unreadable2 = QStringLiteral(
        "Der Ordner \"Program Files\\Wegmate\\Neu\" der Kartex2 kann nicht gelesen werden.\r\n"
        "Seine Dateien können nicht angezeigt werden.");
    // Removed: the connection counts as lost, and the dialog closes. ReadOnly: the delete is
    // refused, and both rows stay. Unreadable: the delete is refused and the new listing fails
    // too, so there are two messages in this order and no rows, but the dialog stays open.
    const Case cases[] = {
        {false, Removed, {m20}, false, {}},
        {false, ReadOnly, {notDeleted1}, true, {"A.OVD", "B.OVD"}},
        {false, Unreadable, {notDeleted1, unreadable1}, true, {}},
        {true, Removed, {m36}, false, {}},
        {true, ReadOnly, {notDeleted2}, true, {"A.ovd", "B.ovd"}},
        {true, Unreadable, {notDeleted2, unreadable2}, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1. Generation, Fall %2").arg(c.second ? 2 : 1).arg(int(c.change)).toStdString());
        Dialog d(c.second);
        const QString root = c.second ? d.f.kartex2(QString()) : d.f.kartex(QString());
        const QString neu = c.second ? QStringLiteral("Program Files/Wegmate/Neu/") : QStringLiteral("OVIN/NEU/");
        const QString a = c.second ? "A.ovd" : "A.OVD", b = c.second ? "B.ovd" : "B.OVD";
        writeFile(root + "/" + neu + a, "a", kDeviceTime);
        writeFile(root + "/" + neu + b, "b", kDeviceTime);
        d.open();
        ASSERT_EQ(d.rows(), QStringList({a, b}));
        {
            // Lives only inside this block. The rights must be back before the files are read
            // below, which would fail for the unreadable case otherwise. It stays empty when the
            // folder was removed.
            std::unique_ptr<ScopedFolderAccess> access;
            if (c.change == Removed)
                ASSERT_TRUE(QDir(root).removeRecursively());
            else
                access = std::make_unique<ScopedFolderAccess>(
                    root, c.change == ReadOnly ? ScopedFolderAccess::ReadOnly : ScopedFolderAccess::None);
            if (access) {
                // Permission bits do not stop a superuser. If the restriction did not hold, the
                // delete would go through and the expected messages would be wrong.
                ASSERT_TRUE(access->wirksam());
            }
            d.ui.clear();
            d.clickRow(1);
            d.ui.answer(platform::ID_YES);
            QTest::mouseClick(d.dlg->btnDelete, Qt::LeftButton);
            QStringList texts = d.ui.messageTexts();
            ASSERT_FALSE(texts.isEmpty());
            // Takes the question off the list, so that only the messages after it are compared.
            EXPECT_TRUE(texts.takeFirst().startsWith("Soll die Datei: " + b));
            EXPECT_EQ(texts, c.messages);
            // A closed dialog may already be deleted or still be waiting for it; both count as
            // closed.
            EXPECT_EQ(d.dlg && !d.dlg->isUnloaded(), c.open);
            EXPECT_EQ(handheldState().bIsKartexDlg, c.open);
            if (c.open) {
                EXPECT_TRUE(d.dlg->isVisible());
                EXPECT_EQ(d.rows(), c.rows);
            }
        }
        // A removed folder has no files left to compare.
        if (c.change != Removed) {
            EXPECT_EQ(readFile(root + "/" + neu + a), "a") << "nothing deleted that was not asked";
            EXPECT_EQ(readFile(root + "/" + neu + b), "b") << "the device refused it";
        }
    }
}

// A receive folder that takes no file is named once; nothing is received,
// nothing is asked of the device, and the dialog stays with its list.
TEST(DlgKartexRcv, AWriteProtectedReceiveFolderIsNamed) {
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "Kartex2" : "Kartex");
        Dialog d(second);
        const QString root = second ? d.f.kartex2(QString()) : d.f.kartex(QString());
        const QString neu = root + (second ? "/Program Files/Wegmate/Neu/" : "/OVIN/NEU/");
        const QString a = second ? "A.ovd" : "A.OVD";
        writeFile(neu + a, "a", kDeviceTime);
        // Not listed as a row, but it lies beside the file received. Its bytes are checked at the
        // end to show that the receive did not touch it.
        writeFile(neu + "TYPEN.TXT", "t", kDeviceTime);
        d.open();
        ASSERT_EQ(d.rows(), QStringList{a});
        d.ui.clear();
        {
            // The block ends the write protection before the folder is listed and the temporary
            // folders are removed.
            testsupport::ScopedFolderAccess schreibgeschuetzt(
                d.f.rcv(QString()), testsupport::ScopedFolderAccess::ReadOnly);
            ASSERT_TRUE(schreibgeschuetzt.wirksam());
            d.clickRow(0);
            QTest::mouseClick(d.dlg->btnReceive, Qt::LeftButton);
        }
        const QStringList texte = d.ui.messageTexts();
        ASSERT_EQ(texte.size(), 1) << texte.join('|').toStdString();
        // rcv() ends with "/", which cleanPath removes; the message shows the folder without it
        // and with the system's separators.
        const QString ordner = QDir::toNativeSeparators(QDir::cleanPath(d.f.rcv(QString())));
        // The start and the end are compared separately, leaving open the reason in brackets
        // between them.
        EXPECT_TRUE(texte[0].startsWith("Im Empfangsordner \"" + ordner +
                                        "\" kann keine Datei angelegt werden ("))
            << texte[0].toStdString();
        EXPECT_TRUE(texte[0].endsWith(QStringLiteral(").\r\nEs wurde keine Datei von der ") +
                                      (second ? "Kartex2" : "Kartex") + " empfangen."))
            << texte[0].toStdString();
        EXPECT_EQ(d.ui.messages()[0].title, second ? "Kartex2-Transfer" : "Kartex-Transfer");
        // Hidden files and folders count as well, so neither a partial copy nor a file made to
        // test the folder may remain.
        EXPECT_TRUE(QDir(d.f.rcv(QString()))
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty());
        EXPECT_EQ(readFile(neu + a), "a");
        EXPECT_EQ(readFile(neu + "TYPEN.TXT"), "t") << "the device was left alone";
        ASSERT_TRUE(d.dlg && d.dlg->isVisible());
        EXPECT_EQ(d.rows(), QStringList{a});
    }
}

// The device vanishes after it was listed, so the row is still there to be received. One message
// about the connection, in the wording of its generation, must be all; a second one about the file
// itself would fail the comparison.
TEST(DlgKartexRcv, AReceiveFromADeviceThatWentAwayIsToldOnceAndCloses) {
    for (const bool second : {false, true}) {
        Dialog d(second);
        const QString root = second ? d.f.kartex2(QString()) : d.f.kartex(QString());
        writeFile(root + (second ? "/Program Files/Wegmate/Neu/A.ovd" : "/OVIN/NEU/A.OVD"), "a",
                  kDeviceTime);
        d.open();
        ASSERT_EQ(d.rows().size(), 1);
        ASSERT_TRUE(QDir(root).removeRecursively());
        d.ui.clear();
        d.clickRow(0);
        QTest::mouseClick(d.dlg->btnReceive, Qt::LeftButton);
        EXPECT_EQ(d.ui.messageTexts(),
                  QStringList({Meldung_Bauen(second ? meldung::Kartex2Verbindung
                                                    : meldung::KartexVerbindung,
                                             QString())
                                   .text}))
            << second;
        // Checks for null first, as the dialog may already have been deleted by now.
        EXPECT_TRUE(!d.dlg || d.dlg->isUnloaded()) << second;
        EXPECT_FALSE(handheldState().bIsKartexDlg) << second;
        // A failed receive must not leave an empty or partial file behind.
        EXPECT_TRUE(QDir(d.f.rcv(QString())).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// The tool dispatch on a loaded window: print routing, modem on and off,
// modem settings, handheld captions, the table/chart pair, the database
// commands and the About box.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>

#include <functional>

#include "TickWindow.h"
#include "dialogs/DlgComPort.h"
#include "dialogs/Loeschen.h"
#include "exchange/ui/BereichsexportDialog.h"
#include "gsm/Driver.h"
#include "handheld/HandheldState.h"
#include "mainwindow/DlgOptionen.h"
#include "mainwindow/NavTree.h"
#include "mainwindow/ToolDispatcher.h"
#include "mainwindow/ToolRegistry.h"
#include "platform/IniFile.h"
#include "platform/UserSettings.h"
#include "platform/ui/SettingsMessage.h"
#include "printing/PrintTable.h"
#include "sitedb/Datenbank.h"
#include "testsupport/FakeNeighbours.h"
#include "testsupport/Schreibprobe.h"
#include "testsupport/ScopedReadOnlyFolder.h"
#include "testsupport/SimModem.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/engine/TablePreview.h"

using namespace mainwindow;

namespace {

// A loaded window whose modal dialogs go to `onDialog` (rejected unless a
// test says otherwise), with recording neighbours.
struct Dispatch : TickWindow {
    // The window holds plain pointers to these two recorders. They are members here while the
    // window sits in the base class, so they die before it; the destructor has to detach them
    // first.
    testsupport::FakeChart chart;
    testsupport::FakeHandheld handheld;
    // Tests replace this function after the window is built. The runner set in the constructor
    // looks it up at each dialog, so the latest one is used.
    std::function<void(QDialog &)> onDialog = [](QDialog &d) { d.reject(); };
    int previews = 0;

    Dispatch() {
        w.setChart(&chart);
        w.setHandheld(&handheld);
        w.setDialogRunner([this](QDialog &d) { onDialog(d); });
        // This runner is set through a free function, not on the window, and it captures this
        // object; it would outlive the test if the destructor did not put an empty one back.
        views::setTablePreviewRunner([this](views::TablePreview &) { ++previews; });
        w.Timer1_Timer();  // the first tick: serial port, area list, tool states
        // Loading and the first tick may have recorded calls of their own. They are dropped here,
        // so a test can compare the recorded calls with an exact list.
        f.ui.clear();
        f.print.calls.clear();
    }
    // Runs before ~TickWindow unloads the window. By then the two recorders no longer exist, so
    // the window must not hold their addresses any more.
    ~Dispatch() {
        views::setTablePreviewRunner({});
        w.setChart(nullptr);
        w.setHandheld(nullptr);
    }

    // click triggers the tool itself, with the change of its checked state that belongs to it,
    // while send hands the key straight to the dispatcher. Tests of checked states use click; send
    // also takes keys that belong to no tool.
    void click(const char *key) { w.tools().tool(QString::fromLatin1(key))->trigger(); }
    void send(const char *key) { w.dispatcher().barMain_ToolClick(QString::fromLatin1(key)); }
    ToolRegistry &t() { return w.tools(); }
    // The file is opened without text mode, so its "\r\n" stays visible to the callers. A missing
    // file reads as an empty string.
    QString ini() const {
        QFile file(Programm.sAppPath + QStringLiteral("Corvane.ini"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    // Returns the ID that the database gave the new row.
    qint32 addArea(const QString &name) {
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES (?)"), {name});
        return q.lastInsertId().toInt();
    }
    // A table name cannot be bound as a parameter, so it is joined into the statement. A query
    // without a result gives -1, which no real count can be.
    int rows(const char *table) {
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table));
        return q.next() ? q.value(0).toInt() : -1;
    }
    // A mark on the tree's database node; a rebuilt tree has lost it.
    void markTree() { w.TreeView1()->node("D")->setData(0, Qt::UserRole + 77, 1); }
    // Needs markTree() before the command under test; without a mark it is true for an untouched
    // tree as well.
    bool treeRebuilt() { return !w.TreeView1()->node("D")->data(0, Qt::UserRole + 77).isValid(); }
};

}  // namespace

TEST(ToolDispatch, PrintRoutingTable) {
    // The mode and the type decide together: type 10 goes to the preview in mode 3 but not in mode
    // 0, and type 8 in mode 0 but not in mode 3. In mode 5 the rows test both edges, with 16 and
    // 21 inside and 15 and 22 outside.
    const struct {
        int modus, typ;
        bool preview;
    } cases[] = {
        {3, 10, true},  {3, 11, true},  {0, 8, true},  {5, 16, true},
        {5, 21, true},  {5, 15, false}, {0, 0, false}, {3, 12, false},
        {0, 10, false}, {5, 22, false}, {3, 8, false}, {1, 3, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ToolDispatcher::printsThroughTablePreview(c.modus, c.typ), c.preview)
            << c.modus << "," << c.typ;
}

TEST(ToolDispatch, PrintTableGoesToThePreviewOrTheReportWindowAndThePlotAlwaysToTheReport) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    // Moved off the origin so that the window's position has a part in the twips values checked at
    // the end.
    d.w.move(100, 80);
    views::ViewState &s = d.w.engine().state();
    const QRect place = d.w.previewTwips();
    // The recorder notes a call as text, so the expected text is built from the rectangle the
    // window itself gives for the preview.
    const QString shown = QStringLiteral("showPreview(%1,%2,%3,%4)")
                              .arg(place.left())
                              .arg(place.top())
                              .arg(place.width())
                              .arg(place.height());
    d.f.print.calls.clear();

    // Mode 0 with type 8 is a preview pair in the routing table, so the print recorder must stay
    // empty.
    s.GridModus = 0;
    s.GridTyp = 8;
    d.send("tlPrintTable");
    EXPECT_EQ(d.previews, 1);
    EXPECT_TRUE(d.f.print.calls.empty());

    d.send("tlPrintGraphic");  // the plot ignores the routing
    EXPECT_EQ(d.previews, 1);
    EXPECT_EQ(std::vector<QString>(d.f.print.calls),
              (std::vector<QString>{shown, "Init(0)", "btnPrint_Click(0)"}));

    d.f.print.calls.clear();
    // Mode 5 with type 15 is just outside the preview types, so the same command now opens the
    // report window. Init(-1) stands for the table, where the plot above gave Init(0).
    s.GridModus = 5;
    s.GridTyp = 15;
    d.send("miPrintTable");
    EXPECT_EQ(d.previews, 1);
    EXPECT_EQ(std::vector<QString>(d.f.print.calls),
              (std::vector<QString>{shown, "Init(-1)", "btnPrint_Click(0)"}));
    // The report window lies at +60/+350 twips, 125 narrower, 720 lower.
    const QRect g = d.w.frameGeometry();
    // One pixel is 15 twips here. A frame at x = 100, y = 80 gives a left edge of 100 * 15 + 60 =
    // 1560 and a top edge of 80 * 15 + 350 = 1550.
    EXPECT_EQ(place, QRect(g.x() * 15 + 60, g.y() * 15 + 350, g.width() * 15 - 125,
                           g.height() * 15 - 720));
}

TEST(ToolDispatch, UnknownKeysAndOtherLetterCasesDoNothing) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    // The first key differs from tlPrintTable in its letter case alone, so keys must be compared
    // exactly. An empty key has to pass without effect too.
    for (const char *key : {"tlprinttable", "MIEXIT", "miNichts", "", "mnuFile"})
        d.send(key);
    EXPECT_TRUE(d.f.print.calls.empty());
    EXPECT_TRUE(d.f.ui.calls.empty());
    EXPECT_TRUE(d.handheld.calls.empty());
}

TEST(ToolDispatch, ModemOnWithoutADeviceShowsMessage6AndLeavesEverythingOff) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    // The Ports entry maps the name COM1 to a device path. It points at a file that was never
    // created, so opening the port must fail.
    platform::SaveSetting(QCoreApplication::applicationName(), "Ports", "COM1",
                          d.f.app.filePath("kein-geraet"));
    // The click itself already changes the tool's checked state, so the failed start has to take
    // that back, on the menu item as well as on the toolbar button.
    d.click("tlModem");
    EXPECT_FALSE(viewFlags().bModemAktiv);
    EXPECT_FALSE(d.t().isChecked("tlModem"));
    EXPECT_FALSE(d.t().isChecked("miModem"));
    EXPECT_EQ(d.t().toolTip("tlModem"), "Modem aktivieren");
    EXPECT_TRUE(d.t().isEnabled("miCom"));
    ASSERT_EQ(d.f.ui.messages().size(), 1u);
    // The message speaks of COM1, the name the user knows, and not of the device path behind it.
    EXPECT_TRUE(d.f.ui.messages()[0].text.startsWith("COM1 ist nicht vorhanden oder belegt."));
    EXPECT_EQ(d.f.ui.messages()[0].title, "Modem-Steuerung");
}

TEST(ToolDispatch, ModemFromEitherToolKeepsTheModemSettingsLockedWhileOn) {
    // Taken once for both rounds, although each Dispatch resets the driver: the state is reached
    // through the driver's own object, not through a window.
    GsmDriverState &Gsm = gsm::driver().Gsm;
    for (const char *key : {"miModem", "tlModem"}) {
        SCOPED_TRACE(key);
        // Declared before the window so that it is destroyed after it: the simulated modem is
        // still there while the window unloads.
        testsupport::SimModem sim;
        ASSERT_TRUE(sim.isOpen());
        Dispatch d;
        ASSERT_TRUE(d.loaded);
        platform::SaveSetting(QCoreApplication::applicationName(), "Ports", "COM1",
                              sim.slavePath());
        d.click(key);
        EXPECT_TRUE(viewFlags().bModemAktiv);
        EXPECT_TRUE(d.t().isChecked("tlModem"));
        EXPECT_TRUE(d.t().isChecked("miModem"));
        EXPECT_EQ(d.t().toolTip("tlModem"), "Modem deaktivieren");
        // While the port is open, type and port must not be changed, so the settings item is
        // locked; switching off unlocks it again.
        EXPECT_FALSE(d.t().isEnabled("miCom"));
        EXPECT_TRUE(gsm::driver().Rs232.bPortOpen);

        // The request is just a flag on the driver. No tick follows in this test, so nothing takes
        // the flag back in between.
        d.send("miGetNewSMS");
        EXPECT_TRUE(Gsm.bGetNewSMS);

        d.click(key);  // off again
        EXPECT_FALSE(viewFlags().bModemAktiv);
        EXPECT_FALSE(gsm::driver().Rs232.bPortOpen);
        EXPECT_FALSE(d.t().isChecked("tlModem"));
        EXPECT_FALSE(d.t().isChecked("miModem"));
        EXPECT_EQ(d.t().toolTip("tlModem"), "Modem aktivieren");
        EXPECT_TRUE(d.t().isEnabled("miCom"));
        EXPECT_TRUE(d.f.ui.calls.empty());
        // Cleared by hand, because the first request left it set. Otherwise the check below could
        // not tell an ignored command from an old flag.
        Gsm.bGetNewSMS = false;
        d.send("miGetNewSMS");  // only while the modem is on
        EXPECT_FALSE(Gsm.bGetNewSMS);
    }
}

TEST(ToolDispatch, ModemSettingsWriteTypeAndPortWithALeadingBlankAlsoOnCancel) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    d.onDialog = [](QDialog &dlg) {
        // The cast is to a reference, so a command that opened some other dialog would throw here
        // and not go on with a null pointer.
        auto &com = dynamic_cast<Dlg_ComPort &>(dlg);
        // The runner stands in for the modal run, so the test loads the dialog's fields itself
        // before it changes them.
        com.Form_Load();
        com.Option1(1)->setChecked(true);
        com.cboModemTyp()->setCurrentIndex(2);
        com.btnOK()->click();
    };
    d.send("miCom");
    // Controls count from 0 and the stored values from 1: option 1 gives port 2, and list index 2
    // gives modem type 3.
    EXPECT_EQ(d.w.iComPort, 2);
    EXPECT_EQ(d.w.iModemTyp, 3);
    const platform::IniFile ini(Programm.sAppPath + "Corvane.ini");
    // The blank before the digit belongs to the stored value, and reading must not trim it away.
    EXPECT_EQ(ini.read("Schnittstelle", "Com"), " 2");
    EXPECT_EQ(ini.read("Schnittstelle", "Modemtyp"), " 3");

    // With the file gone, the values found after Cancel can come from nowhere but the cancelled
    // run, which writes the window's unchanged port and type.
    QFile::remove(ini.path());
    d.onDialog = [](QDialog &dlg) { dlg.reject(); };
    d.send("miCom");
    EXPECT_EQ(ini.read("Schnittstelle", "Com"), " 2");
    EXPECT_EQ(ini.read("Schnittstelle", "Modemtyp"), " 3");
}

TEST(ToolDispatch, TrafficMonitorFollowsItsMenuItem) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    d.click("miWatch");
    // Kept to compare later: unchecking the item hides the monitor, and the next click must show
    // this same object again instead of building a second one.
    Watch *watch = d.w.dispatcher().watch();
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(watch->isVisible());
    EXPECT_TRUE(d.t().isChecked("miWatch"));
    d.click("miWatch");
    EXPECT_FALSE(watch->isVisible());
    EXPECT_FALSE(d.t().isChecked("miWatch"));
    d.click("miWatch");
    EXPECT_EQ(d.w.dispatcher().watch(), watch);
    watch->close();  // closing the monitor unchecks its item
    EXPECT_FALSE(d.t().isChecked("miWatch"));
}

TEST(ToolDispatch, PrinterSetUpAndForwardingTableRunAsModalDialogs) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    QStringList titles;
    d.onDialog = [&](QDialog &dlg) {
        titles << dlg.windowTitle();
        dlg.reject();
    };
    // A copy taken before the dialogs run; after a cancelled set-up the printer's layout must
    // still be equivalent to it.
    const QPageLayout before = printing::appPrinter().pageLayout();
    d.send("tlPrinter");
    d.send("miHandy");
    EXPECT_EQ(titles, (QStringList{"Drucker einrichten", "Handymitteilungen organisieren"}));
    EXPECT_TRUE(printing::appPrinter().pageLayout().isEquivalentTo(before));
}

TEST(ToolDispatch, PrinterSetUpOpensWithThePrintersOwnMarginsInGerman) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    QPrinter &drucker = printing::appPrinter();
    // As a print leaves the printer: the whole sheet, no margins.
    drucker.setFullPage(true);
    // Landscape with zero margins is a layout the test can recognise: the dialog must replace the
    // margins but keep the orientation.
    drucker.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    const QPageLayout gedruckt = drucker.pageLayout();
    QMarginsF imDialog;
    QPageLayout::Orientation lage = QPageLayout::Portrait;
    QStringList knoepfe;
    // Layout and button texts are noted while the dialog is open. Afterwards it would be too late,
    // as Cancel puts the earlier layout back.
    d.onDialog = [&](QDialog &dlg) {
        imDialog = printing::appPrinter().pageLayout().margins();
        lage = printing::appPrinter().pageLayout().orientation();
        for (QAbstractButton *b : dlg.findChildren<QAbstractButton *>())
            knoepfe << b->text();
        dlg.reject();
    };
    d.send("miPrinter");
    // Compared with zero and not with fixed numbers, since a printer's own margins depend on the
    // printer.
    EXPECT_GT(imDialog.left(), 0);
    EXPECT_GT(imDialog.top(), 0);
    EXPECT_EQ(lage, QPageLayout::Landscape);
    // On a failure the message lists the button texts that were found. The two checks together
    // show that the German text replaces the English one and does not stand beside it.
    EXPECT_TRUE(knoepfe.contains("Abbrechen")) << knoepfe.join(", ").toStdString();
    EXPECT_FALSE(knoepfe.contains("Cancel"));
    // Cancel leaves the printer as the print left it.
    EXPECT_TRUE(printing::appPrinter().pageLayout().isEquivalentTo(gedruckt));
}

TEST(ToolDispatch, HandheldCaptionFollowsReceiveAndSend) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    EXPECT_EQ(d.t().text("tlKartex"), "Empfang");
    // The rows build on each other and must run in this order. tlKartex repeats the last
    // direction: at first it receives (1), after miSend it sends (0). The disk installation leaves
    // direction and caption alone.
    const struct {
        const char *key;
        const char *call;
        const char *caption;
    } steps[] = {
        {"tlKartex", "showTransferDialog(1)", "Empfang"},
        {"miSend", "showTransferDialog(0)", "Senden"},
        {"tlKartex", "showTransferDialog(0)", "Senden"},
        {"miReceive", "showTransferDialog(1)", "Empfang"},
        {"miKartexInstall", "Kartex_DiskInstall()", "Empfang"},
    };
    for (const auto &s : steps) {
        d.handheld.calls.clear();
        // Cleared before each step, so that a true flag afterwards was set by this step and not by
        // the one before.
        handheldState().bIsKartexDlg = false;
        d.send(s.key);
        EXPECT_EQ(std::vector<QString>(d.handheld.calls), std::vector<QString>{s.call}) << s.key;
        EXPECT_EQ(d.t().text("tlKartex"), s.caption) << s.key;
        // The installation opens no transfer dialog, so the flag is checked just for the calls
        // that begin with "show".
        if (QString(s.call).startsWith("show"))
            EXPECT_TRUE(handheldState().bIsKartexDlg) << s.key;
    }
}

// Each exchange command asks for its file (the area export in its own modal
// dialog, which proposes the window's area): the object's for a selected
// object, the area's for a selected area, the customer database's always.
TEST(ToolDispatch, ImportAndExportActOnTheSelection) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    d.w.sel.BereichID = 4;
    // The slash cannot be part of a file name. The dialog proposes the area's name without it, as
    // SüdOst.cvd.
    d.w.sel.BereichName = QStringLiteral("Süd/Ost");
    d.w.sel.SObjektID = 7;
    QStringList exportDialog;
    // The export dialog waits in an event loop of its own, so send does not return while it is
    // open. The timer fires inside that loop, reads the dialog and closes it; without it the test
    // would hang.
    QTimer wache;
    wache.setInterval(5);
    QObject::connect(&wache, &QTimer::timeout, [&] {
        auto *dlg = qobject_cast<exchangeui::BereichsexportDialog *>(
            QApplication::activeModalWidget());
        // The timer also fires when no export dialog is open; the cast then gives null and the
        // next tick looks again.
        if (!dlg)
            return;
        exportDialog << dlg->windowTitle() << QFileInfo(dlg->pfad()->text()).fileName();
        dlg->reject();
    });
    wache.start();
    // With both flags set, a command asks for the object first and then for the area. tlImport
    // therefore gives two file requests, and miExport gives one and then the area dialog.
    viewFlags().bObjektGewaehlt = true;
    viewFlags().bBereichGewaehlt = true;
    d.send("tlImport");
    d.send("miExport");
    // With nothing selected miImport asks for no file and adds no title. The customer database
    // needs no selection, so its request follows directly in the list.
    viewFlags().bObjektGewaehlt = viewFlags().bBereichGewaehlt = false;
    d.send("miImport");
    d.send("miTIRVImport");
    wache.stop();
    QStringList titles;
    for (const testsupport::UiCall &c : d.f.ui.calls)
        titles << c.title;
    EXPECT_EQ(titles, (QStringList{"Kartex-Datei importieren", "Bereich/Kunde importieren",
                                   "Kartex-Datei exportieren", "TIRV-Datenbank importieren"}));
    EXPECT_EQ(exportDialog, (QStringList{"Exportiere Bereich/Kunde", "SüdOst.cvd"}));
}

TEST(ToolDispatch, ChartToolTwiceShowsTheChartThenTheTableOfTheNodeAgain) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    NavTree &tree = *d.w.TreeView1();
    tree.setCurrentItem(tree.node("D"));
    // Type 8 marks the table as it stands; the change to 0 later shows that the node's list was
    // built again. The chart tool is enabled by hand, as the chart is refused without it.
    d.w.engine().state().GridTyp = 8;
    d.t().setEnabled("tlViewGraphic", true);

    d.click("tlViewGraphic");
    EXPECT_TRUE(d.t().isChecked("tlViewGraphic"));
    EXPECT_FALSE(d.t().isChecked("tlViewTable"));
    // 1 stands for the chart and 2 for the table; the value must agree with the pair of checked
    // tools.
    EXPECT_EQ(d.w.iExplorerViewType, 1);
    EXPECT_EQ(std::vector<QString>(d.chart.calls),
              (std::vector<QString>{"Graphic_LoadMP_MW()", "Graphic_Init()"}));

    d.chart.calls.clear();
    // The second click on the same tool leads back: the chart is hidden and the other tool of the
    // pair becomes checked.
    d.click("tlViewGraphic");
    EXPECT_FALSE(d.t().isChecked("tlViewGraphic"));
    EXPECT_TRUE(d.t().isChecked("tlViewTable"));
    EXPECT_EQ(d.w.iExplorerViewType, 2);
    EXPECT_TRUE(d.chart.called("Chart_Hide()"));
    EXPECT_EQ(d.w.engine().state().GridTyp, 0);  // the node's area list again

    // No chart possible: the pair stays and the table is shown again.
    d.t().setEnabled("tlViewGraphic", false);
    d.chart.calls.clear();
    // Set back to 8, since it is already 0 from the step before and a rebuilt table could not be
    // seen otherwise.
    d.w.engine().state().GridTyp = 8;
    d.send("miViewGraphic");
    EXPECT_TRUE(d.t().isChecked("tlViewTable"));
    EXPECT_FALSE(d.chart.called("Graphic_Init()"));
    EXPECT_EQ(d.w.engine().state().GridTyp, 0);
}

TEST(ToolDispatch, CompactionAnsweredNoChangesNothing) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    // The answer has to be queued before the command, as the question is asked while send runs.
    d.f.ui.answer(platform::ID_NO);
    d.markTree();
    // A view built anew for the node would set this to 0, so a 5 at the end shows that the table
    // was left alone.
    d.w.engine().state().GridTyp = 5;
    d.send("miDBcomp");
    ASSERT_EQ(d.f.ui.messages().size(), 1u);
    const testsupport::UiCall q = d.f.ui.messages()[0];
    EXPECT_EQ(q.title, "Corvane");
    // The second button, No, is the default, so pressing Enter without reading does not start a
    // compaction.
    EXPECT_EQ(q.style, platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2);
    EXPECT_EQ(q.text, "Die Komprimierung der Datenbank sollte nur durchgeführt werden,\r\n"
                      "wenn keine anderen Netzwerkzugriffe auf die Datenbank erfolgen\r\n"
                      "und eine Datensicherung durchgeführt ist!\r\n\r\nKomprimierung jetzt "
                      "durchführen ?");
    EXPECT_EQ(d.w.engine().state().GridTyp, 5);
    EXPECT_FALSE(d.treeRebuilt());
    EXPECT_TRUE(dbMain().isOpen());
}

namespace {

// Notes whether the main timer ran at each message box.
struct TimerAtMessages : testsupport::ScopedFakeUi {
    // Must be set before the first message, because msgBox asks this window for its timer.
    const MainWindow *w = nullptr;
    std::vector<bool> timerOn;
    int msgBox(const QString &text, int style, const QString &title) override {
        // Noted before the call is passed on, so the entry shows the timer as it was when the box
        // appeared. Entries are in the order of the boxes.
        timerOn.push_back(w->timer1Enabled());
        return ScopedFakeUi::msgBox(text, style, title);
    }
};

}  // namespace

TEST(ToolDispatch, CompactionStopsTheTimerKeepsTheRowsAndShowsTheAreaList) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    for (const char *name : {"Nord", "Süd", "West"})
        d.addArea(name);
    d.markTree();
    d.w.engine().state().GridTyp = 5;
    // No answer is queued this time; the fake's own answer lets the compaction go ahead, as the
    // rebuilt tree below shows.
    d.send("miDBcomp");
    EXPECT_EQ(d.rows("Eigentuemer"), 3);
    EXPECT_EQ(d.w.engine().state().GridTyp, 0);
    EXPECT_TRUE(d.w.engine().data().isOpen());
    EXPECT_TRUE(d.treeRebuilt());
    // The command has to start the timer again. The test stops it afterwards, as it wants no ticks
    // of its own accord.
    EXPECT_TRUE(d.w.timer1Enabled());
    EXPECT_EQ(d.f.ui.messages().size(), 1u);  // the question only
    d.w.Timer1().stop();

    // A compaction that fails reports it while the timer is still stopped.
    TimerAtMessages ui;
    ui.w = &d.w;
    // An empty file already holds the name the backup would take, which is enough to make the
    // compaction fail.
    QFile bak(DB_Sicherungsname(Programm.sDBPath));
    ASSERT_TRUE(bak.open(QIODevice::WriteOnly));
    bak.close();
    d.send("miDBcomp");
    // Two boxes are expected: the question while the timer still runs, and the failure report
    // while it is stopped. After that the timer must run again, with all three rows still there.
    EXPECT_EQ(ui.timerOn, (std::vector<bool>{true, false}));
    EXPECT_EQ(d.rows("Eigentuemer"), 3);
    EXPECT_TRUE(d.w.timer1Enabled());
    d.w.Timer1().stop();
}

// The database gone while the program runs: the compaction tells that it
// found nothing to compact and that the file is missing (message 9), then
// that no database is open; the window stays, without a database.
TEST(ToolDispatch, CompactionThatCannotReopenTheDatabaseLeavesTheWindowWithoutOne) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    // Shown first, because the later check that the window stays visible would mean nothing for a
    // window that never was.
    d.w.show();
    d.f.ui.answer(platform::ID_YES);
    ASSERT_TRUE(QFile::remove(Programm.sDBPath));  // gone while the program runs
    d.send("miDBcomp");
    const QStringList texts = d.f.ui.messageTexts();
    // The first of the four texts is the question itself, so the checks begin at index 1. The
    // count is asserted because the list is indexed afterwards.
    ASSERT_EQ(texts.size(), 4) << texts.join("\n").toStdString();
    EXPECT_TRUE(texts[1].contains("nicht gefunden"));
    EXPECT_TRUE(texts[2].contains(Programm.sDBPath));  // message 9
    EXPECT_EQ(texts[3], MainWindow::keineDatenbankText());
    EXPECT_TRUE(d.w.isVisible());
    EXPECT_TRUE(d.w.ohneDatenbank());
    // Without a database the timer stays off and the tree is empty, unlike after a compaction that
    // merely fails.
    EXPECT_FALSE(d.w.timer1Enabled());
    EXPECT_EQ(d.w.TreeView1()->topLevelItemCount(), 0);
}

TEST(ToolDispatch, DeleteValueDialogsCarryTheirCaptions) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    QStringList captions;
    // This dialog has a runner of its own and does not pass through onDialog. The lambda clicks
    // Cancel, so no values are deleted.
    setDeleteValuesDialogRunner([&](Dlg_DeleteValues &dlg) {
        captions << dlg.windowTitle();
        dlg.btnCancel()->click();
    });
    d.send("miDBDelVLMW");
    d.send("miDBDelMPMW");
    // The runner refers to the local list of captions, so it is taken out before that list goes
    // out of scope.
    setDeleteValuesDialogRunner({});
    EXPECT_EQ(captions, (QStringList{"Lösche alte Sensorwerte", "Lösche alte Messwerte"}));
}

TEST(ToolDispatch, DecodingARecordingStartsInTheDownloadFolderAndCancelEndsIt) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    // No file is offered, so the fake cancels the request. The single recorded call shows that
    // nothing more was asked or reported after it.
    d.send("miDecodeReglog");
    ASSERT_EQ(d.f.ui.calls.size(), 1u);
    EXPECT_EQ(d.f.ui.calls[0].kind, testsupport::UiCall::OpenFile);
    EXPECT_EQ(d.f.ui.calls[0].title, "Registrierung dekodieren");
    // Text and pattern alternate, separated by "|": two filters make four parts.
    EXPECT_EQ(d.f.ui.calls[0].arg, "Registrierungen (*.txt)|*.txt|Alle Dateien (*.*)|*.*");
    EXPECT_EQ(d.f.ui.calls[0].start, Programm.sAppPath + "Download/*.txt");
}

TEST(ToolDispatch, AboutTextAndBox) {
    // The parts are joined with two blanks each, and "DB" is put before the database version.
    EXPECT_EQ(ToolDispatcher::aboutText("1.0", "Build 0042", "V1.2"),
              "Corvane 1.0  Build 0042  DB V1.2");
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    d.send("miInfo");
    ASSERT_EQ(d.f.ui.calls.size(), 1u);
    const testsupport::UiCall &c = d.f.ui.calls[0];
    EXPECT_EQ(c.kind, testsupport::UiCall::About);
    EXPECT_EQ(c.text, "Corvane " + d.w.version().sVersion + "  " + d.w.version().sBuild + "  DB " +
                          Get_DBVersion());
    // An empty version would still satisfy the comparison above, as both sides would lack it; this
    // check rules that out.
    EXPECT_FALSE(Get_DBVersion().isEmpty());
    EXPECT_EQ(c.arg.count("\r\n"), 1);
}

// --- options --------------------------------------------------------------------

namespace {

// Runs the options dialog: `change` on its controls, then OK.
std::function<void(QDialog &)> optionsOk(std::function<void(Dlg_Optionen &)> change) {
    // The returned function keeps its own copy of change. What change itself captured by reference
    // must still exist when the dialog runs, so it is built and used within one test.
    return [change](QDialog &dlg) {
        auto &o = dynamic_cast<Dlg_Optionen &>(dlg);
        // An empty function is allowed and means OK without any change to the controls.
        if (change)
            change(o);
        o.btnOK()->click();
    };
}

// This is the order in which OK writes the keys to a new file, over all sections. The database
// path is not among them; it comes first when it is written at all.
const char *const kSevenKeys[] = {
    "ClrDuplicate", "Modem", "Rundung", "Zeilenfarbe", "Wertfarbe", "Achsenoptimierung", "Cursor"};

// The keys of the file in file order.
QStringList keysInOrder(const QString &text) {
    // Section lines are left out and everything from the first "=" is cut off, so "Modem=1" gives
    // "Modem". A comment line would count as a key, so this is meant for files the program wrote
    // from nothing.
    QStringList keys;
    for (const QString &line : text.split("\r\n", Qt::SkipEmptyParts))
        if (!line.startsWith('['))
            keys << line.section('=', 0, 0);
    return keys;
}

}  // namespace

TEST(ToolDispatch, OptionsWriteTheSevenKeysInOrderAndRebuildTheViewNotTheTree) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    // Without an old file the order of the keys is purely the order of writing.
    QFile::remove(Programm.sAppPath + "Corvane.ini");
    // Starts as true, so that the "0" in the file and the false flag at the end are a visible
    // change.
    iniSettings().bOptGrafikCursor = true;
    d.markTree();
    d.w.TreeView1()->setCurrentItem(d.w.TreeView1()->node("D"));
    d.w.engine().state().GridTyp = 5;
    d.onDialog = optionsOk([&](Dlg_Optionen &o) {
        // The runner does not show the dialog by itself. It is shown here because the window's
        // visibility check is to be true during the run and false after it.
        o.show();
        EXPECT_TRUE(d.w.isOptionsDialogVisible());
        // The boxes are not numbered in the order of the file: box 0 is Rundung and box 2 is
        // Zeilenfarbe. Box 1, Wertfarbe, stays off and is expected as "0".
        o.chkTable(0)->setChecked(true);
        o.chkTable(2)->setChecked(true);
        o.chkStartModemActiv()->setChecked(true);
    });
    d.send("miOptions");
    EXPECT_FALSE(d.w.isOptionsDialogVisible());
    QStringList expected;
    for (const char *k : kSevenKeys)
        expected << k;
    EXPECT_EQ(keysInOrder(d.ini()), expected);
    const platform::IniFile ini(Programm.sAppPath + "Corvane.ini");
    EXPECT_EQ(ini.read("Tabellenoptionen", "Rundung"), "1");
    EXPECT_EQ(ini.read("Tabellenoptionen", "Wertfarbe"), "0");
    EXPECT_EQ(ini.read("Startoptionen", "Modem"), "1");
    EXPECT_EQ(ini.read("Grafikoptionen", "Cursor"), "0");
    EXPECT_TRUE(iniSettings().bOptRunden && iniSettings().bOptZeilenfarbe &&
                iniSettings().bStartModem);
    EXPECT_FALSE(iniSettings().bOptGrafikCursor);
    // The table engine holds options of its own, so it is checked besides the global settings: new
    // options that did not reach it would not show in the table.
    EXPECT_TRUE(d.w.engine().optionen().bOptRunden);
    EXPECT_TRUE(d.w.engine().optionen().bOptZeilenfarbe);
    // Options change how rows are shown, not which areas exist. The tree must therefore keep its
    // mark, while the view is built again.
    EXPECT_FALSE(d.treeRebuilt());
    EXPECT_EQ(d.w.engine().state().GridTyp, 0);  // the node's view built again

    // Cancel applies nothing.
    QFile::remove(ini.path());
    d.onDialog = [](QDialog &dlg) { dlg.reject(); };
    d.send("miOptions");
    EXPECT_FALSE(QFile::exists(ini.path()));
    EXPECT_TRUE(iniSettings().bOptRunden);
}

TEST(ToolDispatch, OptionsSwitchToAValidDatabaseAfterWritingItsPath) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    const QString other = d.f.app.filePath("andere.mdb");
    ASSERT_TRUE(schema::createStartDatabase(other));
    {
        // A connection with its own name leaves the program's connection untouched. The inner
        // block ends before removeDatabase, since Qt wants no connection or query object left in
        // use when a connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "andere");
        db.setDatabaseName(other);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("INSERT INTO Eigentuemer (Name) VALUES ('Neuland')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("andere");
    QFile::remove(Programm.sAppPath + "Corvane.ini");
    // Field 0 of the folder fields holds the database path.
    d.onDialog = optionsOk([&](Dlg_Optionen &o) { o.txtDir(0)->setText(other); });
    d.send("miOptions");
    EXPECT_EQ(Programm.sDBPath, other);
    QStringList expected{"Datenbank"};
    for (const char *k : kSevenKeys)
        expected << k;
    EXPECT_EQ(keysInOrder(d.ini()), expected);
    EXPECT_EQ(
        platform::IniFile(Programm.sAppPath + "Corvane.ini").read("Verzeichnisse", "Datenbank"),
        other);
    // The areas are read from the tree and not by a query: the one name "Neuland" shows that the
    // tree now follows the new database.
    d.w.TreeView1()->node("D")->setExpanded(true);
    QStringList areas;
    for (int i = 0; i < d.w.TreeView1()->node("D")->childCount(); ++i)
        areas << d.w.TreeView1()->node("D")->child(i)->text(0);
    EXPECT_EQ(areas, QStringList{"Neuland"});
}

TEST(ToolDispatch, OptionsKeepTheOpenDatabaseWhenTheNewPathIsNoSiteDatabase) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    // This single row tells the old database from any other: if it is still counted at the end,
    // the connection is still the old one.
    d.addArea("Bleibt");
    const QString before = Programm.sDBPath;
    const QString text = d.f.app.filePath("notiz.txt");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keine Datenbank\n");
    }
    // A settings file that already holds what OK writes.
    QFile::remove(Programm.sAppPath + "Corvane.ini");
    platform::IniFile ini(Programm.sAppPath + "Corvane.ini");
    // The file is filled with the present path and options beforehand. OK without a new database
    // then has nothing to change, and the file can be compared as a whole.
    ini.write("Verzeichnisse", "Datenbank", before);
    const struct {
        const char *s, *k;
        bool v;
    } keys[] = {{"Startoptionen", "ClrDuplicate", iniSettings().bStartClrDuplicate},
                {"Startoptionen", "Modem", iniSettings().bStartModem},
                {"Tabellenoptionen", "Rundung", iniSettings().bOptRunden},
                {"Tabellenoptionen", "Zeilenfarbe", iniSettings().bOptZeilenfarbe},
                {"Tabellenoptionen", "Wertfarbe", iniSettings().bOptWertfarbe},
                {"Grafikoptionen", "Achsenoptimierung", false},
                {"Grafikoptionen", "Cursor", false}};
    // The values follow the settings as they are at this moment; the two chart options are entered
    // as "0", as the dialog writes them.
    for (const auto &k : keys)
        ini.write(k.s, k.k, k.v ? "1" : "0");
    const QString fileBefore = d.ini();

    // Two kinds of wrong path: a file that exists but holds plain text, and a file that does not
    // exist.
    for (const QString &path : {text, d.f.app.filePath("fehlt.mdb")}) {
        SCOPED_TRACE(path.toStdString());
        d.f.ui.clear();
        d.onDialog = optionsOk([&](Dlg_Optionen &o) { o.txtDir(0)->setText(path); });
        d.send("miOptions");
        EXPECT_EQ(Programm.sDBPath, before);
        EXPECT_EQ(d.ini(), fileBefore);
        EXPECT_EQ(d.rows("Eigentuemer"), 1);
        EXPECT_EQ(d.f.ui.messages().size(), 1u);  // why the file was not taken
        // SQLite creates a missing file when it opens one for writing, so a careless trial would
        // leave an empty database behind.
        EXPECT_FALSE(QFile::exists(d.f.app.filePath("fehlt.mdb")));
    }
}

namespace {

// Every folder and file under `path` open to every user (the store and the
// databases stay writable while the program folder is not).
void allenOffen(const QString &path) {
    // Each hex digit holds the rights of one class: owner, user, group and others. 7 is read,
    // write and execute, which a folder needs to be entered; files get 6, without execute. The
    // folder is opened before its entries are listed.
    QFile::setPermissions(path, QFileDevice::Permissions(0x7777));
    for (const QFileInfo &fi :
         QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (fi.isDir())
            allenOffen(fi.filePath());
        else
            QFile::setPermissions(fi.filePath(), QFileDevice::Permissions(0x6666));
    }
}

}  // namespace

// A program folder that refuses writes: OK in the options is told once, the
// settings file stays byte for byte, and a new database is not taken (the
// next start would open the old one): the old one stays open.
TEST(ToolDispatch, OptionsIntoAReadOnlyProgramFolderAreToldAndTheFileStays) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    d.addArea("Bleibt");
    const QString before = Programm.sDBPath;
    // The new database lies in a folder of its own, outside the one that is locked later, so the
    // refusal can come from the settings file alone.
    QTemporaryDir anderswo;
    const QString other = anderswo.filePath("andere.mdb");
    ASSERT_TRUE(schema::createStartDatabase(other));
    // Gives the test an existing file to compare with; in an empty folder "unchanged" could not be
    // told from "never written".
    platform::IniFile(Programm.sAppPath + "Corvane.ini").write("Verzeichnisse", "Datenbank", before);
    const QString fileBefore = d.ini();
    allenOffen(anderswo.path());
    allenOffen(d.f.app.path());
    allenOffen(d.f.store.root());
    // The write's own message: the file and the reason, then what it means.
    const QString ini = QDir::toNativeSeparators(Programm.sAppPath + "Corvane.ini");
    // Checks the start and the end of the text. The reason in brackets comes from the system and
    // is left open.
    const auto einstellungenNichtGespeichert = [&](const QString &text) {
        return text.startsWith("Die Datei \"" + ini + "\" konnte nicht geschrieben werden (") &&
               text.endsWith("Die Einstellungen gelten nur bis zum Programmende.");
    };

    // Options only: one message, the options hold for this run.
    bool runden = iniSettings().bOptRunden;
    {
        // The lock holds for this block alone. It ends before the file is read back and before the
        // next step begins.
        testsupport::ScopedReadOnlyFolder readOnly(d.f.app.path());
        // The option is turned to the opposite of its present value, so the check works whichever
        // way it stood before.
        d.onDialog = optionsOk([&](Dlg_Optionen &o) { o.chkTable(0)->setChecked(!runden); });
        d.send("miOptions");
    }
    ASSERT_EQ(d.f.ui.messages().size(), 1u);
    EXPECT_TRUE(einstellungenNichtGespeichert(d.f.ui.messages()[0].text))
        << d.f.ui.messages()[0].text.toStdString();
    EXPECT_EQ(d.ini(), fileBefore);
    EXPECT_EQ(iniSettings().bOptRunden, !runden);

    // A new database: refused with its reason, the open one stays.
    d.f.ui.clear();
    {
        testsupport::ScopedReadOnlyFolder readOnly(d.f.app.path());
        d.onDialog = optionsOk([&](Dlg_Optionen &o) { o.txtDir(0)->setText(other); });
        d.send("miOptions");
    }
    EXPECT_EQ(Programm.sDBPath, before);
    EXPECT_EQ(d.ini(), fileBefore);
    EXPECT_TRUE(dbMain().isOpen());
    EXPECT_EQ(d.rows("Eigentuemer"), 1);
    const QStringList texte = d.f.ui.messageTexts();
    // Two messages in a fixed order: first why the database is not changed, naming the one that
    // stays, then that the settings were not saved.
    ASSERT_EQ(texte.size(), 2) << texte.join("\n---\n").toStdString();
    EXPECT_TRUE(texte[0].startsWith("Die Datenbank kann nicht gewechselt werden"))
        << texte[0].toStdString();
    EXPECT_TRUE(texte[0].contains(QDir::toNativeSeparators(before)));
    EXPECT_TRUE(einstellungenNichtGespeichert(texte[1])) << texte[1].toStdString();
}

// --- settings on a disk that fails ---------------------------------------------------

namespace {

// The program's name for the life of the object (the store's file follows
// it).
struct ScopedProgramName {
    // The member is filled before the constructor's body runs, so it holds the old name and not
    // the new one. The destructor puts it back even when an assertion ends the test early.
    QString before = QCoreApplication::applicationName();
    explicit ScopedProgramName(const QString &name) { QCoreApplication::setApplicationName(name); }
    ~ScopedProgramName() { QCoreApplication::setApplicationName(before); }
};

// After a run whose write failed at some system call: the file at `pfad` is
// `vorher` or `nachher` whole, and a message naming it says "unverändert"
// exactly when it is unchanged (then it is named once). Returns the number
// of messages that name it.
int pruefeDatei(const QString &pfad, const QByteArray &vorher, const QByteArray &nachher,
                const QStringList &texte) {
    const QByteArray disk = testsupport::dateiInhalt(pfad);
    const bool unveraendert = disk == vorher;
    // No third state is allowed: a shortened file or a mix of old and new keys matches neither
    // content and is printed in full.
    EXPECT_TRUE(unveraendert || disk == nachher) << pfad.toStdString() << ":\n"
                                                 << disk.toStdString();
    // The quotes are part of the search text, so a longer path that merely contains this one does
    // not match.
    const QString name = '"' + QDir::toNativeSeparators(pfad) + '"';
    int genannt = 0;
    for (const QString &t : texte) {
        if (!t.contains(name))
            continue;
        ++genannt;
        // Compared in both directions: the sentence must stand there when the file is unchanged
        // and must be missing when it is not.
        EXPECT_EQ(t.contains("Die bisherige Datei ist unverändert."), unveraendert)
            << t.toStdString();
        EXPECT_TRUE(t.endsWith("Die Einstellungen gelten nur bis zum Programmende."))
            << t.toStdString();
    }
    // An unchanged file must be reported exactly once. A file with its new content may still be
    // named once, which leaves room for a failure that comes after the content is in place.
    if (unveraendert)
        EXPECT_EQ(genannt, 1) << pfad.toStdString();
    else
        EXPECT_LE(genannt, 1) << pfad.toStdString();
    return genannt;
}

}  // namespace

// OK in the options on a disk that refuses any one system call of its
// writes: Corvane.ini keeps all seven old keys or takes all seven new ones,
// the store both old keys or both new ones, and each file left as it was is
// told once as unchanged. The options hold for this run either way.
TEST(ToolDispatch, OptionsOnAFailingDiskLeaveEachFileOldOrWholeNew) {
    ScopedProgramName programm("Corvane");  // the store's two keys in one file, as in the program
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    const QString ini = Programm.sAppPath + "Corvane.ini";
    const QString store = platform::userSettingsFile(kStoreApp);
    const QByteArray db = Programm.sDBPath.toLatin1();
    // The comment line and the key Fremd are not the dialog's own. They stand in the expected
    // result too, so writing must change values in place and keep everything else.
    const QByteArray iniVorher =
        "; Corvane\r\n"
        "[Verzeichnisse]\r\nDatenbank=" +
        db +
        "\r\n\r\n"
        "[Startoptionen]\r\nClrDuplicate=0\r\nModem=0\r\nFremd=x\r\n\r\n"
        "[Tabellenoptionen]\r\nRundung=0\r\nZeilenfarbe=0\r\nWertfarbe=0\r\n"
        "[Grafikoptionen]\r\nAchsenoptimierung=1\r\nCursor=1\r\n";
    const QByteArray iniNachher =
        "; Corvane\r\n"
        "[Verzeichnisse]\r\nDatenbank=" +
        db +
        "\r\n\r\n"
        "[Startoptionen]\r\nClrDuplicate=1\r\nModem=1\r\nFremd=x\r\n\r\n"
        "[Tabellenoptionen]\r\nRundung=1\r\nZeilenfarbe=1\r\nWertfarbe=1\r\n"
        "[Grafikoptionen]\r\nAchsenoptimierung=0\r\nCursor=0\r\n";
    // The store uses "\n" where Corvane.ini uses "\r\n". Its Corvane entry must survive the change
    // of the two other keys.
    const QByteArray storeVorher =
        "[Folders]\nCorvane=/opt/corvane\nKonsfak=/alt/Konsfak\n\n[Settings]\nSMSC=4917100000\n";
    const QByteArray storeNachher =
        "[Folders]\nCorvane=/opt/corvane\nKonsfak=/neu/Konsfak\n\n[Settings]\nSMSC=4917200000\n";
    // Sets each option to the opposite of what the prepared file holds, and enters a new folder
    // and a new SMSC number. Every run of the command uses this same change.
    d.onDialog = optionsOk([](Dlg_Optionen &o) {
        for (int i = 0; i < 3; ++i)
            o.chkTable(i)->setChecked(true);
        o.chkStartModemActiv()->setChecked(true);
        o.chkStartClrDup()->setChecked(true);
        o.txtDir(1)->setText("/neu/Konsfak");
        o.cboSMSC()->setEditText("4917200000");
    });

    int fehlgeschlagen = 0;
    testsupport::jedenAufrufStoeren({
        [&] {
            // Both files are put back before a run, since the run before may have replaced one of
            // them.
            testsupport::legeDatei(ini, iniVorher);
            testsupport::legeDatei(store, storeVorher);
            // The options in memory are switched off again, so that finding them on afterwards is
            // the work of this run.
            IniSettings &s = iniSettings();
            s.bStartClrDuplicate = s.bStartModem = false;
            s.bOptRunden = s.bOptZeilenfarbe = s.bOptWertfarbe = false;
            d.f.ui.clear();
        },
        [&] {
            d.send("miOptions");
            // A run counts as successful when it showed no message, so a failure that goes
            // unreported would be counted as success and be caught by the file check.
            return d.f.ui.messages().empty();
        },
        [&](bool ok, int, int) {
            const QStringList texte = d.f.ui.messageTexts();
            // The sum must equal the number of messages, so each message has to belong to one of
            // the two files and no other box may appear.
            const int genannt = pruefeDatei(ini, iniVorher, iniNachher, texte) +
                                pruefeDatei(store, storeVorher, storeNachher, texte);
            EXPECT_EQ(genannt, texte.size()) << texte.join("\n---\n").toStdString();
            fehlgeschlagen += ok ? 0 : 1;
            // Checked whether or not the write succeeded, because the chosen values apply to the
            // running program in both cases.
            EXPECT_TRUE(iniSettings().bOptRunden && iniSettings().bStartModem);
            EXPECT_EQ(Programm.sKonsfakPfad, "/neu/Konsfak");
            EXPECT_EQ(GSM_GetSMSC(), "4917200000");
        },
    });
    // Guards the test itself: if no fault had caused a failure, the checks above would have shown
    // nothing about failing writes.
    EXPECT_GT(fehlgeschlagen, 0);

    // Without a fault both files take the new values.
    d.f.ui.clear();
    d.send("miOptions");
    EXPECT_TRUE(d.f.ui.calls.empty());
    EXPECT_EQ(testsupport::dateiInhalt(ini), iniNachher);
    EXPECT_EQ(testsupport::dateiInhalt(store), storeNachher);
}

// The COM command on a disk that refuses any one system call of its write:
// Modemtyp and Com stay the old pair or become the new one, never one of
// each, and an unchanged file is told as such.
TEST(ToolDispatch, ModemSettingsOnAFailingDiskKeepTypeAndPortTogether) {
    Dispatch d;
    ASSERT_TRUE(d.loaded);
    const QString ini = Programm.sAppPath + "Corvane.ini";
    // Just Com and Modemtyp differ between the two contents. A file with port 2 and type 1 would
    // match neither, which is how a torn pair is found.
    const QByteArray vorher = "; Corvane\r\n[Schnittstelle]\r\nCom= 1\r\nModemtyp= "
                              "1\r\n\r\n[Startoptionen]\r\nModem=0\r\n";
    const QByteArray nachher = "; Corvane\r\n[Schnittstelle]\r\nCom= 2\r\nModemtyp= "
                               "3\r\n\r\n[Startoptionen]\r\nModem=0\r\n";
    d.onDialog = [](QDialog &dlg) {
        auto &com = dynamic_cast<Dlg_ComPort &>(dlg);
        com.Form_Load();
        com.Option1(1)->setChecked(true);
        com.cboModemTyp()->setCurrentIndex(2);
        com.btnOK()->click();
    };
    int fehlgeschlagen = 0;
    testsupport::jedenAufrufStoeren({
        [&] {
            testsupport::legeDatei(ini, vorher);
            // The window's values go back to 1 along with the file; otherwise the 2 and 3 from the
            // run before would satisfy the checks below.
            d.w.iComPort = 1;
            d.w.iModemTyp = 1;
            d.f.ui.clear();
        },
        [&] {
            d.send("miCom");
            return d.f.ui.messages().empty();
        },
        [&](bool ok, int, int) {
            const QStringList texte = d.f.ui.messageTexts();
            EXPECT_EQ(pruefeDatei(ini, vorher, nachher, texte), texte.size())
                << texte.join("\n---\n").toStdString();
            fehlgeschlagen += ok ? 0 : 1;
            // The window takes the new port and type even when they could not be saved, which fits
            // the message that they last until the program ends.
            EXPECT_EQ(d.w.iComPort, 2);
            EXPECT_EQ(d.w.iModemTyp, 3);
        },
    });
    EXPECT_GT(fehlgeschlagen, 0);

    d.f.ui.clear();
    // The last run has no fault and no preparation: whatever the round before left on disk, the
    // file must end up with the new pair and without a message.
    d.send("miCom");
    EXPECT_TRUE(d.f.ui.calls.empty());
    EXPECT_EQ(testsupport::dateiInhalt(ini), nachher);
}

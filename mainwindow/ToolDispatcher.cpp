/*
 * Turns clicks on toolbar tools and menu items into the program's commands. barMain_ToolClick
 * receives the registry's toolClicked signal, looks up the handler in commandOf and runs it once
 * two gates let it pass: the database check and, for commands that leave or reload the view, the
 * table's mayLeaveView. The handlers keep almost no state here; they work on the window's
 * selection and tools and on shared flags such as viewFlags().bModemAktiv. Flags, tools and driver
 * calls therefore have to change in a fixed order, above all around opening and closing the modem.
 */
#include "mainwindow/ToolDispatcher.h"

#include <QPageSetupDialog>
#include <QSet>
#include <QPrinter>

#include <map>

#include "exchange/Kartexbefehle.h"
#include "exchange/ui/BereichsexportDialog.h"
#include "exchange/ui/Bereichsimportbefehl.h"
#include "dialogs/DlgComPort.h"
#include "dialogs/DlgMsgGSM.h"
#include "gsm/Driver.h"
#include "gsm/GsmDriver.h"
#include "gsm/RS232.h"
#include "gsm/SmsQueue.h"
#include "dialogs/Watch.h"
#include "handheld/HandheldState.h"
#include "handheld/HandheldWindow.h"
#include "mainwindow/DlgOptionen.h"
#include "mainwindow/Log.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Settings.h"
#include "mainwindow/ToolRegistry.h"
#include "mainwindow/ViewFlags.h"
#include "platform/IniFile.h"
#include "platform/ui/SettingsMessage.h"
#include "platform/ui/Ui.h"
#include "printing/PrintPreview.h"
#include "printing/PrintState.h"
#include "printing/PrintTable.h"
#include "sitedb/Globals.h"
#include "sitedb/Meldungen.h"
#include "views/engine/TableEngine.h"
#include "views/engine/TablePreview.h"

namespace mainwindow {

namespace {

const QString kTlModem = QStringLiteral("tlModem");
const QString kTlViewTable = QStringLiteral("tlViewTable");
const QString kTlViewGraphic = QStringLiteral("tlViewGraphic");

bool is(const QString &key, const char *name) {
    return key == QLatin1String(name);
}

// The program prints over the whole sheet and leaves no margins in the
// printer's layout; the set-up shows the printer's own margins instead, those
// a fresh set-up of the same printer has. Page size and orientation stay.
void eigeneRaender(QPrinter &drucker) {
    // Margins that are not zero were chosen in an earlier set-up and are kept.
    if (!drucker.pageLayout().margins().isNull())
        return;
    QPrinter frisch(QPrinter::HighResolution);
    // Only a native printer is looked up by name; PDF output has no device whose margins could be
    // asked for.
    if (drucker.outputFormat() == QPrinter::NativeFormat)
        frisch.setPrinterName(drucker.printerName());
    QPageLayout l = drucker.pageLayout();
    l.setMode(QPageLayout::StandardMode);
    // The margins are fetched in the units of l, because setMargins takes bare numbers and does
    // not convert them.
    l.setMargins(frisch.pageLayout().margins(l.units()));
    drucker.setFullPage(false);
    drucker.setPageLayout(l);
}

}  // namespace

// The window is both Qt parent and the source of the signal, so its tool registry must exist
// before the dispatcher is created.
ToolDispatcher::ToolDispatcher(MainWindow &window) : QObject(&window), w(window) {
    connect(&w.tools(), &ToolRegistry::toolClicked, this, &ToolDispatcher::barMain_ToolClick);
}

ToolDispatcher::~ToolDispatcher() {
    // The hook goes first, so the driver cannot call into the watch window while it is being
    // deleted.
    GSM_SetWatchHook({});
    delete m_watch;
}

// Returns the handler for a key, or nullptr for an unknown one. Tool and menu item usually share a
// handler, which gets the key as its argument and can so tell the two apart where they behave
// differently. The map is built once, at the first call.
ToolDispatcher::Command ToolDispatcher::commandOf(const QString &key) {
    using D = ToolDispatcher;
    static const std::map<QString, Command> commands = {
        {QStringLiteral("tlPrintTable"), &D::printTable},
        {QStringLiteral("miPrintTable"), &D::printTable},
        {QStringLiteral("tlPrintGraphic"), &D::printGraphic},
        {QStringLiteral("miPrintGraphic"), &D::printGraphic},
        {QStringLiteral("tlPrinter"), &D::printerSetup},
        {QStringLiteral("miPrinter"), &D::printerSetup},
        {QStringLiteral("tlImport"), &D::importSelection},
        {QStringLiteral("miImport"), &D::importSelection},
        {QStringLiteral("tlExport"), &D::exportSelection},
        {QStringLiteral("miExport"), &D::exportSelection},
        {QStringLiteral("tlKartex"), &D::kartexTransfer},
        {QStringLiteral("miReceive"), &D::kartexTransfer},
        {QStringLiteral("miSend"), &D::kartexSend},
        {QStringLiteral("miKartexInstall"), &D::kartexInstall},
        {QStringLiteral("tlHandy"), &D::forwardingTable},
        {QStringLiteral("miHandy"), &D::forwardingTable},
        {QStringLiteral("tlSensor"), &D::sensorProgramming},
        {QStringLiteral("miSensor"), &D::sensorProgramming},
        {QStringLiteral("tlViewTable"), &D::viewTable},
        {QStringLiteral("miViewTable"), &D::viewTable},
        {QStringLiteral("tlViewGraphic"), &D::viewGraphic},
        {QStringLiteral("miViewGraphic"), &D::viewGraphic},
        {QStringLiteral("tlModem"), &D::modemOnOff},
        {QStringLiteral("miModem"), &D::modemOnOff},
        {QStringLiteral("miCom"), &D::modemSettings},
        {QStringLiteral("miWatch"), &D::watchToggle},
        {QStringLiteral("miGetNewSMS"), &D::getNewSms},
        {QStringLiteral("miDBcomp"), &D::compactDatabase},
        {QStringLiteral("miDBdup"), &D::removeDuplicates},
        {QStringLiteral("miDBDelVLMW"), &D::deleteSensorValues},
        {QStringLiteral("miDBDelMPMW"), &D::deletePointValues},
        {QStringLiteral("miDBlog"), &D::readLog},
        {QStringLiteral("miDecodeReglog"), &D::decodeRecording},
        {QStringLiteral("miTIRVImport"), &D::importCustomerDatabase},
        {QStringLiteral("miDel"), &D::deleteRows},
        {QStringLiteral("miRenumberMeter"), &D::renumberMeter},
        {QStringLiteral("miEditLKSWatch"), &D::editLksWatch},
        {QStringLiteral("miOptions"), &D::options},
        {QStringLiteral("miInfo"), &D::about},
        {QStringLiteral("miExit"), &D::exitProgram},
    };
    const auto it = commands.find(key);
    return it == commands.end() ? nullptr : it->second;
}

namespace {

// Commands after which the table shows another view or reads its rows
// again, or that change what it shows in the database: what was typed into
// the table is written before them.
bool verlaesstAnsicht(const QString &key) {
    // The set holds keys, not commands: a command reachable from toolbar and menu needs both of
    // its keys here, or one of the two ways would skip the check.
    static const QSet<QString> keys = {
        QStringLiteral("tlImport"),       QStringLiteral("miImport"),
        QStringLiteral("tlKartex"),       QStringLiteral("miReceive"),
        QStringLiteral("tlViewTable"),    QStringLiteral("miViewTable"),
        QStringLiteral("tlViewGraphic"),  QStringLiteral("miViewGraphic"),
        QStringLiteral("miDBcomp"),       QStringLiteral("miDBdup"),
        QStringLiteral("miDBDelVLMW"),    QStringLiteral("miDBDelMPMW"),
        QStringLiteral("miDBlog"),        QStringLiteral("miDecodeReglog"),
        QStringLiteral("miTIRVImport"),   QStringLiteral("miRenumberMeter"),
        QStringLiteral("miEditLKSWatch"), QStringLiteral("miOptions"),
    };
    return keys.contains(key);
}

}  // namespace

// Tells whether a command has to be refused while there is no database. The list names the
// exceptions, so a key that is missing from it counts as needing one, which is the cautious
// default for new commands.
bool ToolDispatcher::brauchtDatenbank(const QString &key) {
    static const QSet<QString> ohne = {
        QStringLiteral("tlPrinter"), QStringLiteral("miPrinter"),       QStringLiteral("miCom"),
        QStringLiteral("miWatch"),   QStringLiteral("miKartexInstall"), QStringLiteral("miDBcomp"),
        QStringLiteral("miOptions"), QStringLiteral("miInfo"),          QStringLiteral("miExit"),
    };
    // A modem switched on would take messages no database can store.
    if (key == kTlModem || is(key, "miModem"))
        return !viewFlags().bModemAktiv;
    return !ohne.contains(key);
}

void ToolDispatcher::barMain_ToolClick(const QString &key) {
    // A key without a handler is ignored silently.
    if (const Command c = commandOf(key)) {
        qCDebug(lcMainWindow) << "tool" << key;
        // Asked before mayLeaveView, so a command that is refused anyway does not make the table
        // write its pending input.
        if (w.ohneDatenbank() && brauchtDatenbank(key)) {
            w.sageKeineDatenbank();
            return;
        }
        // When the table may not be left, the command is dropped and the view stays as it is.
        if (verlaesstAnsicht(key) && !w.engine().mayLeaveView())
            return;
        (this->*c)(key);
    }
}

// --- print ----------------------------------------------------------------------

bool ToolDispatcher::printsThroughTablePreview(int gridModus, int gridTyp) {
    // The raw values and the status of one sensor, the values of one
    // measuring point and the analysis lists 16 to 21.
    return (gridModus == 3 && (gridTyp == 10 || gridTyp == 11)) ||
           (gridModus == 0 && gridTyp == 8) || (gridModus == 5 && gridTyp >= 16 && gridTyp <= 21);
}

void ToolDispatcher::printTable(const QString &) {
    const views::ViewState &s = w.engine().state();
    // The view's state picks the way: GridModus 3 with GridTyp 10 prints through the table preview
    // and ends here, GridModus 3 with GridTyp 9 goes on to the print window.
    if (printsThroughTablePreview(s.GridModus, s.GridTyp)) {
        views::Grid_Tabellendruck(w.engine());
        return;
    }
    printState().bPrintTable = -1;
    openPrintWindow();
}

void ToolDispatcher::printGraphic(const QString &) {
    printState().bPrintTable = 0;
    openPrintWindow();
}

// Common end of printTable and printGraphic. It takes no argument for what to print, so
// bPrintTable must be set before the call: -1 for the table, 0 for the chart. Without a preview
// window nothing happens.
void ToolDispatcher::openPrintWindow() {
    PrintPreview *p = w.printPreview();
    if (!p)
        return;
    p->showPreview(&w, w.previewTwips());
    w.activateWindow();
    p->Init();
    p->btnPrint_Click(0);
}

void ToolDispatcher::printerSetup(const QString &) {
    // The set-up works on the program's printer; cancel leaves it as it was.
    // The system printer's own orientation cannot be set from here, so the
    // program's printer keeps the chosen one.
    QPrinter &drucker = printing::appPrinter();
    // Layout and full-page flag are saved before eigeneRaender changes them; saved later, Cancel
    // would bring back the margins meant for the dialog only.
    const QPageLayout vorher = drucker.pageLayout();
    const bool ganzesBlatt = drucker.fullPage();
    eigeneRaender(drucker);
    QPageSetupDialog dlg(&drucker, &w);
    dlg.setWindowTitle(QStringLiteral("Drucker einrichten"));
    w.runDialog(dlg);
    if (dlg.result() != QDialog::Accepted) {
        // The flag is restored first because setFullPage also touches the layout's mode; the saved
        // layout then has the last word.
        drucker.setFullPage(ganzesBlatt);
        drucker.setPageLayout(vorher);
    }
}

// --- exchange and handheld ----------------------------------------------------------

void ToolDispatcher::importSelection(const QString &) {
    // The two tests are independent of each other: with neither flag set the command does nothing,
    // with both set both imports run.
    if (viewFlags().bObjektGewaehlt)
        ::Import_KartexDatei(w.sel);
    if (viewFlags().bBereichGewaehlt)
        exchangeui::Import_Bereich(w.sel.BereichID, w.sel.BereichName);
}

void ToolDispatcher::exportSelection(const QString &) {
    // A handheld file written outside the measured-values view holds no
    // series: the selection shows none afterwards.
    if (viewFlags().bObjektGewaehlt && ::Export_KartexDatei(w.sel))
        w.sel.ohneReihe();
    if (viewFlags().bBereichGewaehlt)
        exchangeui::Export_Bereich(&w, w.sel.BereichID, w.sel.BereichName);
}

// The area chosen in the transfer dialog becomes the current area.
void ToolDispatcher::folgeHandheldBereich(HandheldWindow *h) {
    // Must be called before showTransferDialog, as both callers do, so that a choice made in the
    // dialog reaches the selection. The callback holds this dispatcher and writes id and name
    // together.
    h->setBereichsmeldung([this](qint32 bereichId, const QString &name) {
        w.sel.BereichID = bereichId;
        w.sel.BereichName = name;
    });
}

void ToolDispatcher::kartexTransfer(const QString &key) {
    // The tool has one key for both directions and its current text decides: "Empfang" means
    // receive, another text send. miReceive means receive whatever the tool shows.
    const bool receive = w.tools().text(QStringLiteral("tlKartex")) == QLatin1String("Empfang") ||
                         is(key, "miReceive");
    viewFlags().bKartexEmpfang = receive;
    // Set before the dialog loads: a dialog that finds no handheld and
    // closes at once clears it again.
    handheldState().bIsKartexDlg = true;
    if (HandheldWindow *h = w.handheld()) {
        folgeHandheldBereich(h);
        h->showTransferDialog(receive);
    }
    w.Menu_Refresh();
}

void ToolDispatcher::kartexSend(const QString &) {
    // The direction is set before the menu is refreshed, so the refresh already sees sending.
    viewFlags().bKartexEmpfang = false;
    w.Menu_Refresh();
    handheldState().bIsKartexDlg = true;
    if (HandheldWindow *h = w.handheld()) {
        folgeHandheldBereich(h);
        h->showTransferDialog(false);
    }
}

void ToolDispatcher::kartexInstall(const QString &) {
    if (HandheldWindow *h = w.handheld())
        h->Kartex_DiskInstall();
}

void ToolDispatcher::forwardingTable(const QString &) {
    Dlg_MsgGSM dlg(&w);
    w.runDialog(dlg);
}

void ToolDispatcher::sensorProgramming(const QString &key) {
    // Checks the key that was clicked, so tool and menu item each follow their own enabled state.
    if (w.tools().isEnabled(key))
        w.Sensor_programmieren();
}

// --- table and chart ----------------------------------------------------------------

void ToolDispatcher::viewGraphic(const QString &key) {
    switchViewPair(kTlViewGraphic, kTlViewTable, is(key, "miViewGraphic"));
}

void ToolDispatcher::viewTable(const QString &key) {
    switchViewPair(kTlViewTable, kTlViewGraphic, is(key, "miViewTable"));
}

// Clicking the chart tool while it is unchecked checks it, unchecks the table tool and shows the
// chart; a second click reverses both and shows the table. From the menu the named view ends up
// checked however often it is chosen. With the chart tool disabled, the named tool keeps its state
// and the view is merely applied again.
void ToolDispatcher::switchViewPair(const QString &named, const QString &other, bool fromMenu) {
    // The toolbar tool toggles the pair, the menu item sets it; only while a
    // chart exists for the selection.
    ToolRegistry &t = w.tools();
    // The chart tool's state is asked for both directions, since without a chart there is nothing
    // to switch to.
    if (t.isEnabled(kTlViewGraphic)) {
        t.setChecked(named, !t.isChecked(named));
        if (fromMenu)
            t.setChecked(named, true);
    }
    // Deriving the other tool from the named one leaves exactly one of the pair checked.
    t.setChecked(other, !t.isChecked(named));
    applyViewPair();
}

void ToolDispatcher::applyViewPair() {
    if (w.tools().isChecked(kTlViewGraphic))
        w.ViewGraphic();
    // This state is read only after ViewGraphic has returned, so a change made there to the table
    // tool counts.
    if (w.tools().isChecked(kTlViewTable))
        w.ViewTable();
}

// --- modem ---------------------------------------------------------------------------

void ToolDispatcher::showModemTools(bool on) {
    ToolRegistry &t = w.tools();
    t.setChecked(kTlModem, on);
    t.setChecked(QStringLiteral("miModem"), on);
    t.setToolTip(kTlModem,
                 on ? QStringLiteral("Modem deaktivieren") : QStringLiteral("Modem aktivieren"));
    t.setEnabled(QStringLiteral("miCom"), !on);
}

void ToolDispatcher::modemOnOff(const QString &) {
    // One command serves both directions: a running modem is switched off and the rest is skipped.
    if (viewFlags().bModemAktiv) {
        modemOff();
        return;
    }
    if (GSM_FolderElsewhere()) {
        // Puts tool and menu item back to off, in case the click has already changed their check
        // marks.
        showModemTools(false);
        platform::ui().msgBox(GSM_FolderElsewhereText(),
                              platform::MB_OK | platform::MB_ICONINFORMATION,
                              QStringLiteral("Corvane"));
        return;
    }
    viewFlags().bModemAktiv = true;
    showModemTools(true);
    // Port and modem type have to be known to the driver before GSM_OpenModem uses them.
    GSM_SetComPort(w.iComPort);
    GSM_SetModemTyp(w.iModemTyp);
    if (GSM_OpenModem())
        return;  // the next tick takes the modem over
    qCInfo(lcMainWindow) << "modem could not be opened on port" << w.iComPort;
    // Off before the message: no tick may drive a modem whose port is closed.
    viewFlags().bModemAktiv = false;
    showModemTools(false);
    Zeige_Meldung(meldung::ComPortBelegt, QString::number(w.iComPort));
}

// Also called by modemSettings. The reset comes first, while the port is still open, and the flag
// is cleared before the port closes, so that no tick works on a closed port.
void ToolDispatcher::modemOff() {
    Modem_Zuruecksetzen();
    viewFlags().bModemAktiv = false;
    showModemTools(false);
    GSM_CloseModem();
}

void ToolDispatcher::modemSettings(const QString &) {
    // The port must not change under a running modem.
    if (viewFlags().bModemAktiv)
        modemOff();
    Dlg_ComPort dlg(&w);
    dlg.ComPort = w.iComPort;
    dlg.iModemTypNew = w.iModemTyp;
    w.runDialog(dlg);

    // Read back after OK and after Cancel alike (Cancel leaves them as given).
    platform::IniFile ini(portIniPath(Programm.sAppPath, w.exeName(), Programm.KundenProfil));
    const QString port = QStringLiteral("Schnittstelle");
    w.iModemTyp = dlg.iModemTypNew;
    w.iComPort = dlg.ComPort;
    // Both in one write: the file keeps the old pair or takes the new one.
    const bool written = ini.write(
        {{port, QStringLiteral("Modemtyp"), QLatin1Char(' ') + QString::number(w.iModemTyp)},
         {port, QStringLiteral("Com"), QLatin1Char(' ') + QString::number(w.iComPort)}});
    GSM_SetModemTyp(w.iModemTyp);
    // A failed write is reported but not undone: the window and the driver go on with the new pair
    // for this run.
    if (!written)
        platform::reportSettingsNotSaved(ini.path(), ini.fehler());
    // A port still open belongs to the old number, so it is closed before the driver is given the
    // new one.
    if (gsm::driver().Rs232.bPortOpen)
        RS232_Close();
    GSM_SetComPort(w.iComPort);
}

void ToolDispatcher::watchToggle(const QString &) {
    ToolRegistry &t = w.tools();
    const QString key = QStringLiteral("miWatch");
    // The check mark is switched first and then serves as the wanted state: checked shows the
    // window, unchecked hides it.
    t.setChecked(key, !t.isChecked(key));
    if (!t.isChecked(key)) {
        // Hidden, not deleted: the window and its hook stay in place for the next time.
        if (m_watch)
            m_watch->hide();
        return;
    }
    // Source, signal and hook are set up once, at the first opening; later openings reuse the
    // window.
    if (!m_watch) {
        m_watch = new Watch(&w);
        m_watch->setObjectName(QStringLiteral("Watch"));
        m_watch->setSource([] { return GSM_TakeWatchBuffer(); });
        // When the window is closed directly, the menu item has to lose its check mark, or the
        // next click would hide a window that is already gone.
        connect(m_watch, &Watch::closed, this,
                [this] { w.tools().setChecked(QStringLiteral("miWatch"), false); });
        GSM_SetWatchHook([watch = m_watch] {
            if (watch)
                watch->pullTraffic();
        });
    }
    // Read again at each opening, so a PIN setting changed in the meantime is shown.
    m_watch->setSimPin(GSM_ReadSimPinSetting());
    m_watch->Form_Topmost();
}

void ToolDispatcher::getNewSms(const QString &) {
    // Only leaves a request in the driver's state and returns at once; without an active modem the
    // click has no effect.
    if (viewFlags().bModemAktiv)
        gsm::driver().Gsm.bGetNewSMS = true;
}

}  // namespace mainwindow

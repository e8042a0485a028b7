#include "mainwindow/MainWindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

#include "chart/ChartCommands.h"
#include "chart/ChartState.h"
#include "chart/ChartWidget.h"
#include "decoding/MainLoop.h"
#include "dialogs/Datumsfeld.h"
#include "dialogs/DlgMsgGSM.h"
#include "dialogs/Loeschen.h"
#include "exchange/ExchangeState.h"
#include "gsm/GsmDriver.h"
#include "gsm/RS232.h"
#include "gsm/SmsQueue.h"
#include "handheld/HandheldState.h"
#include "handheld/HandheldWindow.h"
#include "mainwindow/Layout.h"
#include "mainwindow/Log.h"
#include "mainwindow/MenuRefresh.h"
#include "mainwindow/Settings.h"
#include "mainwindow/Splash.h"
#include "mainwindow/Splitter.h"
#include "mainwindow/StatusPanels.h"
#include "mainwindow/ToolDispatcher.h"
#include "mainwindow/ToolRegistry.h"
#include "mainwindow/TreeView1.h"
#include "mainwindow/ViewFlags.h"
#include "mainwindow/Wartetasten.h"
#include "platform/Clock.h"
#include "platform/ScreenMetrics.h"
#include "platform/UserSettings.h"
#include "platform/Waiter.h"
#include "platform/ui/SettingsMessage.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WidgetUtils.h"
#include "printing/PrintPreview.h"
#include "printing/PrintState.h"
#include "programming/Dlg_Pgmieren.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Kundenprofil.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Netzlaufwerk.h"
#include "sitedb/Utils.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewTabs.h"

Q_LOGGING_CATEGORY(lcMainWindow, "corvane.mainwindow")

namespace mainwindow {

namespace {

constexpr int kTimerInterval = 1100;
constexpr int kSplashWaits = 2;
constexpr int kSplashWaitMs = 1000;
constexpr int kShutdownWaitMs = 300;
// In the status bar while a write of the table waits for another program's lock.
const QString kSperreWartenText =
    QStringLiteral("Die Datenbank ist von einem anderen Programm gesperrt. Corvane wartet, "
                   "um die Änderung zu speichern …");

void pumpAndSleep(int ms) {
    platform::pumpEvents();
    platform::sleepMs(ms);
    platform::pumpEvents();
}

}  // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainWindow"));
    m_tools = new ToolRegistry(this);

    m_engine = std::make_unique<views::TableEngine>();
    m_engine->useFlags(&viewFlags());

    m_splitter = new Splitter(this);
    m_splitter->setObjectName(QStringLiteral("picSplitter"));
    m_tree = new NavTree(m_splitter);
    m_tree->setEvents(this);
    m_tree->setMinimumWidth(1);
    m_rightSide = buildRightSide();
    m_rightSide->setMinimumWidth(1);
    m_splitter->addWidget(m_rightSide);
    m_splitter->setStretchFactor(1, 1);
    setCentralWidget(m_splitter);
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { TreeView1_NodeClick(item); });
    connect(m_tree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { TreeView1_ExpandNode(item, *this); });
    connect(m_tree, &NavTree::aktualisierenGewuenscht, this, [this] {
        treeZustand().TreeForm = this;
        TreeView1_LiesNach();
    });
    connect(m_tabs, &views::ViewTabs::clicked, this, &MainWindow::TabStrip1_Click);
    m_tabs->setGate([this] { return m_engine->mayLeaveView(); });
    wireGridEvents();
    wartetastenAnlegen();
    m_dispatcher = new ToolDispatcher(*this);
    m_splitter->setClamp([this](int px) {
        qint32 pos = platform::pixelsToTwips(px);
        clampSplitterTwips(pos, platform::pixelsToTwips(width()));
        return platform::twipsToPixels(pos);
    });
    connect(m_splitter, &Splitter::released, this, &MainWindow::splitterReleased);

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    m_panels = std::make_unique<StatusPanels>(statusBar());
    m_loop = std::make_unique<MainLoop>();

    m_timer.setObjectName(QStringLiteral("Timer1"));
    connect(&m_timer, &QTimer::timeout, this, &MainWindow::Timer1_Timer);

    m_splash = new Splash();
    setMainServices(this);
}

MainWindow::~MainWindow() {
    m_timer.stop();
    if (m_serial && GSM_GetSerialLink() == m_serial)
        GSM_SetSerialLink(nullptr);
    // The child widgets are destroyed after this body, when the window is no
    // longer whole: nothing they send or filter may reach its handlers then.
    delete m_cboFilter;
    for (QObject *kind : findChildren<QObject *>())
        kind->disconnect(this);
    if (treeZustand().TreeForm == this)
        treeZustand().reset();
    m_engine.reset();
    if (mainServices() == this)
        setMainServices(nullptr);
    delete m_splash;
}

ScreenInfo MainWindow::screenInfo() const {
    if (m_hasScreenOverride)
        return m_screenOverride;
    ScreenInfo s;
    if (const QScreen *scr = screen() ? screen() : QGuiApplication::primaryScreen()) {
        s.sizePx = scr->size();
        s.depth = scr->depth();
    }
    return s;
}

// The version in the caption and on the start-up window, which stays about
// two seconds.
void MainWindow::zeigeStartfenster() {
    m_version = versionTexts(programMajor(), programMinor(), mainwindow::programRevision());
    m_splash->Label3->setText(m_version.sBuild);
    m_splash->Label3->adjustSize();
    setCaption(m_version.caption);
    m_splash->show();
    for (int i = 0; i < kSplashWaits; ++i) {
        platform::pumpEvents();
        platform::sleepMs(kSplashWaitMs);
    }
}

// The database of the settings, opened for the start; false, told, when it
// is not there (opening never creates it) or cannot be opened, read or
// written (told by its cause).
bool MainWindow::oeffneStartdatenbank(bool unsauberBeendet) {
    if (!QFileInfo(Programm.sDBPath).isFile()) {
        qCInfo(lcMainWindow) << "no database at" << Programm.sDBPath;
        Zeige_Meldung(9, Programm.sDBPath);
        return false;
    }
    return Oeffne_Datenbank(unsauberBeendet ? DateiPruefung::Voll : DateiPruefung::Kurz);
}

// The tree built for the start. A part of it that cannot be read ends the
// start, told as the opening tells its failures: a tree without it would
// pass for a database without it. Nothing of the program stays on the file
// then.
bool MainWindow::baueStartbaum() {
    const DbFehlerWache baum;
    TreeView1_Build();
    if (!baum.erster().vorhanden())
        return true;
    closeDataSource();
    DB_Schliessen();
    DB_ZeigeOeffnungsfehler(Programm.sDBPath, baum.gestoert() ? baum.stoerung() : baum.erster());
    return false;
}

bool MainWindow::Form_Load(const StartOptions &options) {
    // 1-2
    iTimerCounter = 0;
    m_tools->setToolTip(QStringLiteral("tlModem"), QStringLiteral("Modem aktivieren"));

    // 3: program folder and default database
    const QString folder = options.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                           : options.programFolder;
    Programm.sAppPath = programFolder(folder);
    Programm.sDBPath = Programm.sAppPath + QStringLiteral("Datenbank/corvane.mdb");

    // 4-5
    Lade_KundenProfil();
    exchangeState().reset(platform::today());
    Init_DelDatum();

    // 6: settings file and /DB=; a settings file that cannot be read whole
    // stops the start (its defaults would open another database than the
    // one it names). Nothing of the run is put away then: the placement
    // stored stays as it is.
    m_commandLine = parseCommandLine(options.arguments);
    m_exeName = options.exeName.isEmpty()
                    ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                    : options.exeName;
    if (!ReadIniSettings(m_exeName)) {
        m_unloaded = true;
        return false;
    }

    // 7: working folders (an existing folder is no error)
    for (const char *sub : {"Upload", "Kartex", "Backup"})
        Util_MakeDir(Programm.sAppPath + QString::fromLatin1(sub));

    // 8-9: SMS logs into Backup/
    platform::Schreibfehler kopie;
    if (rotateSmsLogs(Programm.sAppPath, &kopie))
        platform::ui().msgBox(
            accessMessageText(Programm.sAppPath) +
                (kopie.vorhanden() ? QStringLiteral("\r\n\r\n") + kopie.meldung() : QString()),
            platform::MB_OK | platform::MB_ICONSTOP, kAccessMessageTitle);

    // 10-11
    zeigeStartfenster();

    // 12: flags, print options, chart defaults
    viewFlags().reset();
    MainFlags.bIsPgmDlg = false;
    printState().reset();
    chartState().lGrafikYMin = -5000000;
    chartState().lGrafikYMax = 5000000;

    // 13-14
    ReadRegistrySettings();
    m_splash->hide();

    // 15-16
    if (!oeffneStartdatenbank(options.unsauberBeendet)) {
        Form_Unload();
        return false;
    }

    // 17
    iExplorerViewType = 2;
    m_tools->setEnabled(QStringLiteral("miSensor"), false);
    chartState().bGrafikInit = false;
    handheldState().bIsKartexDlg = false;

    // 18-21
    if (!baueStartbaum()) {
        Form_Unload();
        return false;
    }
    if (!m_splitterGespeichert)
        treeWidthAtFirstStart();
    m_timer.setInterval(kTimerInterval);
    setTimerEnabled(true);
    MainFlags.bFirstTick = true;
    MainFlags.bNeueDaten = false;
    Grid_Init();
    return true;
}

bool MainWindow::ReadIniSettings(const QString &exeName) {
    const IniReadResult r = readIniSettings(Programm.sAppPath, exeName, Programm.KundenProfil,
                                            m_commandLine, Programm.sDBPath);
    if (!r.nichtGelesen.isEmpty()) {
        qCWarning(lcMainWindow).noquote() << "settings not read:" << r.nichtGelesen;
        platform::ui().msgBox(
            QStringLiteral(
                "Corvane kann seine Einstellungen nicht lesen und wird beendet.\r\n\r\n") +
                r.nichtGelesen +
                QStringLiteral("\r\n\r\nPrüfen Sie den Datenträger oder die Freigabe der Datei "
                               "und starten Sie Corvane dann erneut."),
            platform::MB_OK | platform::MB_ICONSTOP, kAccessMessageTitle);
        return false;
    }
    iniSettings() = r.settings;
    Programm.sDBPath = r.settings.sDBPath;
    netzlaufwerk::setzeImNetzLautIni(r.settings.bDBImNetz);
    iComPort = r.settings.iComPort;
    iModemTyp = r.settings.iModemTyp;
    if (!r.missingDbPath.isEmpty())
        Zeige_Meldung(24, r.missingDbPath);
    return true;
}

void MainWindow::ReadRegistrySettings() {
    const QString folders = QStringLiteral("Folders");
    Programm.sKonsfakPfad = platform::GetSetting(kStoreApp, folders, QStringLiteral("Konsfak"),
                                                 Programm.sAppPath + QStringLiteral("Konsfak"));
    QString programDir = Programm.sAppPath;
    if (programDir.size() > 1)
        programDir.chop(1);
    // The updater finds the program and calibration folders here.
    platform::Schreibfehler fehler;
    const bool saved = platform::SaveSettings(
        {{kStoreApp, folders, QStringLiteral("Corvane"), programDir},
         {kStoreApp, folders, QStringLiteral("Konsfak"), Programm.sKonsfakPfad}},
        &fehler);
    if (!saved)
        platform::reportSettingsNotSaved(platform::userSettingsFile(kStoreApp), fehler);

    const DateFormats df = dateFormats(QLocale().toString(platform::today(), QLocale::ShortFormat));
    Programm.sDateFormat = df.date;
    Programm.sDateTimeFormat = df.dateTime;

    const StoredPlacement gespeichert = readStoredPlacement();
    m_splitterGespeichert = !gespeichert.splitter.isEmpty();
    const Placement p = computePlacement(gespeichert, screenInfo().sizePx,
                                         platform::twipsPerPixel(), m_lSplitterPos);
    m_lSplitterPos = p.splitterTwips;
    setWindowState(Qt::WindowNoState);
    setGeometry(p.normalPx);
    if (p.state == 2)
        setWindowState(Qt::WindowMaximized);
    else if (p.state == 1)
        setWindowState(Qt::WindowMinimized);
    if (m_lSplitterPos > 0) {
        const int left = platform::twipsToPixels(m_lSplitterPos);
        m_splitter->setSizes({left, qMax(1, p.normalPx.width() - left)});
    }

    AddCustomerTools();
}

void MainWindow::treeWidthAtFirstStart() {
    qint32 pos = platform::pixelsToTwips(qMin(m_tree->namesWidth(), width() * 2 / 5));
    clampSplitterTwips(pos, platform::pixelsToTwips(width()));
    m_lSplitterPos = pos;
    const int left = platform::twipsToPixels(pos);
    m_splitter->setSizes({left, qMax(1, width() - left)});
}

void MainWindow::AddCustomerTools() {
    m_tools->addTool(QStringLiteral("mnuKartex"), kToolIdKartexInstall,
                     QStringLiteral("miKartexInstall"),
                     QStringLiteral("Programm von Disk [A:] installieren..."));
    if (Programm.KundenProfil == QLatin1String("TIRV") ||
        Programm.KundenProfil == QLatin1String("BRAMMEL"))
        m_tools->addTool(QStringLiteral("mnuDatabase"), kToolIdTIRVImport,
                         QStringLiteral("miTIRVImport"), QStringLiteral("TIRV Import..."));
    if (Programm.KundenProfil == QLatin1String("ZEB"))
        m_tools->addTool(QStringLiteral("mnuEdit"), kToolIdEditLKSWatch,
                         QStringLiteral("miEditLKSWatch"),
                         QStringLiteral("Watchdog hinzufügen ..."), false);
}

void MainWindow::TreeView1_Build() {
    mainwindow::TreeView1_Build(*this);
}

void MainWindow::Grid_Init() {
    m_engine->optionen() = {iniSettings().bOptZeilenfarbe, iniSettings().bOptWertfarbe,
                            iniSettings().bOptRunden};
    m_engine->Grid_Init(this);
}

void MainWindow::TreeView1_NodeClick(QTreeWidgetItem *node) {
    TreeView1_ShowNode(node, *this);
}

void MainWindow::TabStrip1_Click() {
    if (m_engine->state().GridTabSperre || !m_engine->mayLeaveView())
        return;
    setBusyCursor(true);
    m_engine->Grid_ShowTab();
    setBusyCursor(false);
}

void MainWindow::Form_Unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;

    setTimerEnabled(false);
    if (viewFlags().bModemAktiv)
        GSM_CloseModem();
    // The send queue's file that could not be written: a last try, so the
    // next start finds what this run sent and queued.
    GSM_SaveSendQueue();
    pumpAndSleep(kShutdownWaitMs);

    const QString sec = QStringLiteral("Settings");
    const Qt::WindowStates st = windowState();
    const int state = st.testFlag(Qt::WindowMinimized)   ? 1
                      : st.testFlag(Qt::WindowMaximized) ? 2
                                                         : 0;
    // The placement is one write of the store: all of it or none.
    std::vector<platform::Einstellung> werte;
    const auto save = [&](const char *key, qint64 value) {
        werte.push_back({kStoreApp, sec, QLatin1String(key), QString::number(value)});
    };
    if (state == 0) {
        const QRect g = geometry();
        save("MainLeft", platform::pixelsToTwips(g.x()));
        save("MainTop", platform::pixelsToTwips(g.y()));
        save("MainWidth", platform::pixelsToTwips(g.width()));
        save("MainHeight", qMin(32767, platform::pixelsToTwips(g.height())));
    }
    save("MainSplitter", m_lSplitterPos);
    save("MainState", state);
    platform::Schreibfehler fehler;
    if (!platform::SaveSettings(werte, &fehler))
        platform::reportSettingsNotSaved(platform::userSettingsFile(kStoreApp), fehler);
    pumpAndSleep(kShutdownWaitMs);

    // Every other window of the program, the last opened first.
    const QWidgetList all = QApplication::topLevelWidgets();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        QWidget *w = *it;
        if (w != this && w->isVisible())
            w->close();
    }
    m_splash->hide();
}

void MainWindow::closeEvent(QCloseEvent *e) {
    if (m_preview && m_preview->isPreviewVisible()) {
        m_preview->closePreview();
        e->ignore();
        raise();
        activateWindow();
        return;
    }
    // What was typed into the table is written first; a row the database
    // refuses keeps the program open with it.
    if (!m_unloaded && !m_engine->mayLeaveView()) {
        e->ignore();
        return;
    }
    // A point order still waiting for another program's lock: a last try,
    // and the user told of one that is lost.
    if (!m_unloaded)
        m_engine->beendeReihenfolgen();
    Form_Unload();
    e->accept();
}

int MainWindow::Get_MaxColors(QWidget *frm) const {
    if (!m_hasScreenOverride && frm && frm->screen())
        return maxColorsForDepth(frm->screen()->depth());
    return maxColorsForDepth(screenInfo().depth);
}

void MainWindow::Menu_Refresh() {
    MenuInputs in;
    in.flags = viewFlags();
    in.kundenProfil = Programm.KundenProfil;
    in.gridTyp = m_engine->state().GridTyp;
    in.gridVisible = gridShown();
    const MenuChanges changes = menuRefresh(in);
    if (changes.clearGridDelErlaubt)
        m_engine->state().GridDelErlaubt = false;
    applyMenuChanges(*m_tools, changes);
}

void MainWindow::Sensor_programmieren() {
    ::Dlg_Pgmieren dlg(this, this);
    Util_PlatziereDialog(&dlg, this, DialogLage::Mitte);
    dlg.exec();
    // The sensor the dialog showed last, with its place, is the current one.
    const PgmSensorwahl w = dlg.sensorwahl();
    if (w.sensorId != 0) {
        sel.SensorID = w.sensorId;
        sel.Serial = w.serial;
        sel.Telefon = w.telefon;
        sel.MPID = w.mpId;
        sel.SObjektID = w.objektId;
        sel.BereichID = w.bereichId;
        sel.BereichName = w.bereichName;
    }
}

// --- MainServices --------------------------------------------------------------

QWidget *MainWindow::window() const {
    return const_cast<MainWindow *>(this);
}

bool MainWindow::isActiveWindow() const {
    return QWidget::isActiveWindow();
}

void MainWindow::setCaption(const QString &caption) {
    setWindowTitle(caption);
}

void MainWindow::setBusyCursor(bool busy) {
    // A view's try by itself while it waits: the user did nothing, the
    // view keeps its own steady hourglass.
    if (m_engine->versuchtVonSelbst())
        return;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busyDepth;
    } else if (m_busyDepth > 0) {
        QApplication::restoreOverrideCursor();
        --m_busyDepth;
    }
}

void MainWindow::showLockWait(bool waiting) {
    const QString frei = QStringLiteral("Help");
    if (waiting) {
        if (m_warten++ == 0) {
            m_textVorWarten = m_panels->text(frei);
            m_panels->setText(frei, kSperreWartenText);
        }
        setBusyCursor(true);
        return;
    }
    if (m_warten == 0)
        return;
    setBusyCursor(false);
    if (--m_warten == 0)
        m_panels->setText(frei, m_textVorWarten);
}

void MainWindow::wartetastenAnlegen() {
    Wartetasten::Ziele z;
    z.wartet = [this] {
        return m_engine->wartetAufAnsicht() || (m_chart && m_chart->Graphic_Wartet());
    };
    z.nichtGelesen = [this] {
        return m_engine->ansichtNichtGelesen() || (m_chart && m_chart->Graphic_NichtGelesen());
    };
    z.abbrechen = [this] {
        m_engine->brichAnsichtAb();
        if (m_chart)
            m_chart->Graphic_WartenBeenden();
    };
    z.neuLesen = [this] {
        // What F5 in the tree reads besides.
        if (m_tree->hasFocus()) {
            treeZustand().TreeForm = this;
            TreeView1_LiesNach();
        }
        // The node's view read again loads its chart again too (with the
        // selection it names).
        if (m_engine->ansichtNichtGelesen())
            m_engine->aktualisiere();
        else if (m_chart && m_chart->Graphic_NichtGelesen())
            m_chart->Graphic_Nachlesen();
    };
    m_wartetasten = std::make_unique<Wartetasten>(this, std::move(z));
}

void MainWindow::ansichtsstandGeaendert() {
    if (m_wartetasten)
        m_wartetasten->stellen();
}

void MainWindow::zeigeSchreibstand(const QString &text, bool fehler) {
    const QString frei = QStringLiteral("Help");
    if (text.isEmpty()) {
        if (m_schreibstand.isEmpty())
            return;
        if (m_panels->text(frei) == m_schreibstand) {
            m_panels->setText(frei, QString());
            m_panels->setWarning(frei, false);
        }
        // Not brought back by the end of a row write's wait either.
        if (m_warten > 0 && m_textVorWarten == m_schreibstand)
            m_textVorWarten.clear();
        m_schreibstand.clear();
        return;
    }
    m_schreibstand = text;
    // A row write's wait shown meanwhile keeps its text; this one follows it.
    if (m_warten > 0) {
        m_textVorWarten = text;
        return;
    }
    m_panels->setText(frei, text);
    m_panels->setWarning(frei, fehler);
}

void MainWindow::zeigeTabellenstand(const QString &text, bool fehler) {
    const QString panel = QStringLiteral("Tabelle");
    m_panels->setText(panel, text);
    m_panels->setWarning(panel, fehler);
}

bool MainWindow::isOptionsDialogVisible() const {
    const QWidget *dlg = m_dispatcher ? m_dispatcher->optionsDialog() : nullptr;
    return dlg && dlg->isVisible();
}

bool MainWindow::isForwardingDialogVisible() const {
    return Dlg_MsgGSM::isShown();
}

bool MainWindow::setDataSourceDatabase(const QString &path, DbFehler &fehler) {
    return m_engine->data().setDatabase(path, &fehler);
}

void MainWindow::closeDataSource() {
    m_engine->data().closeDatabase();
}

void MainWindow::refreshData() {
    m_engine->refresh();
}

bool MainWindow::isGridEditActive() const {
    return m_engine->state().GridEditAktiv;
}

bool MainWindow::prepareRefresh() {
    return m_engine->mayLeaveView(views::Wechsel::Aktualisierung);
}

void MainWindow::buildTree() {
    TreeView1_Build();
}

void MainWindow::fillAreas() {
    treeZustand().TreeForm = this;
    TreeView1_Fill_Bereiche();
}

void MainWindow::fillPhoneBook() {
    treeZustand().TreeForm = this;
    TreeView1_Fill_GSM();
}

void MainWindow::fillSensorTree() {
    treeZustand().TreeForm = this;
    MainFlags.bSensorbaumNeu = false;
    TreeView1_Fill_Sensoren();
}

void MainWindow::fillObjects(int areaId, bool all) {
    treeZustand().TreeForm = this;
    TreeView1_Fill_Schutzobjekte(areaId, all);
}

void MainWindow::fillPoints(int objectId, bool all) {
    treeZustand().TreeForm = this;
    TreeView1_Fill_Messpunkte(objectId, all);
}

std::vector<TreeNodeInfo> MainWindow::treeChildren(const QString &key) const {
    std::vector<TreeNodeInfo> kinder;
    const QTreeWidgetItem *knoten = m_tree->node(key);
    if (!knoten)
        return kinder;
    for (int i = 0; i < knoten->childCount(); ++i) {
        const QTreeWidgetItem *k = knoten->child(i);
        kinder.push_back({NavTree::key(k), k->text(0), NavTree::imageKey(k), k->isExpanded()});
    }
    return kinder;
}

void MainWindow::removeTreeNode(const QString &key) {
    m_tree->remove(key);
}

void MainWindow::clickSelectedNode() {
    TreeView1_NodeClick(m_tree->currentItem());
}

void MainWindow::setTimerInterval(int ms) {
    m_timer.setInterval(ms);
}

void MainWindow::setTimerEnabled(bool on) {
    m_timerEnabled = on;
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}

int MainWindow::programRevision() const {
    return mainwindow::programRevision();
}

QComboBox *MainWindow::cboGrid() const {
    return qobject_cast<QComboBox *>(gridControl(views::GridControl::cboGrid));
}

bool MainWindow::isSeriesViewShown() const {
    return viewFlags().bDruckGrafik;
}

ShownQuery MainWindow::shownQuery() const {
    const views::SqlDef &sql = m_engine->data().sql();
    ShownQuery q;
    q.sql = sql.text;
    for (const views::BoundValue &v : sql.values)
        q.values.emplace_back(v.name, v.current());
    return q;
}

// --- the table side ---------------------------------------------------------------

QWidget *MainWindow::buildRightSide() {
    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("picRight"));
    auto *rows = new QVBoxLayout(side);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(3);

    // Info-label row.
    auto *head = new QHBoxLayout;
    m_header.create(side, head);
    head->addStretch(1);
    rows->addLayout(head);

    // Series-control row.
    auto *controls = new QHBoxLayout;
    buildSeriesRow(side, controls);
    controls->addStretch(1);
    rows->addLayout(controls);

    // The tab strip, right-aligned above the table.
    auto *tabRow = new QHBoxLayout;
    tabRow->addStretch(1);
    m_tabs = new views::ViewTabs(side);
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    tabRow->addWidget(m_tabs);
    rows->addLayout(tabRow);

    // The table's place keeps its room in the rows while the chart hides
    // the table and covers the place.
    auto *gridPlatz = new QWidget(side);
    gridPlatz->setObjectName(QStringLiteral("GridPlatz"));
    auto *platz = new QVBoxLayout(gridPlatz);
    platz->setContentsMargins(0, 0, 0, 0);
    m_grid = new views::GridView(gridPlatz);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    platz->addWidget(m_grid);
    rows->addWidget(gridPlatz, 1);
    m_controlRow = controls;
    chartHostFuellen(side, gridPlatz);
    connectSeriesControls();
    connectChartControls();
    return side;
}

void MainWindow::chartHostFuellen(QWidget *side, QWidget *gridPlatz) {
    using views::GridControl;
    ChartHost &h = m_chartHost;
    grafik::chartSteuerelementeAnlegen(side, h);
    m_picGraphic = h.picGraphic;
    h.chkGrid = qobject_cast<QCheckBox *>(gridControl(GridControl::chkGrid));
    h.chkGrid2 = qobject_cast<QCheckBox *>(gridControl(GridControl::chkGrid2));
    h.chkGrid3 = qobject_cast<QCheckBox *>(gridControl(GridControl::chkGrid3));
    h.Grid1 = m_grid;
    h.GridPlatz = gridPlatz;
    h.TreeView1 = m_tree;
    for (size_t i = 0; i < h.lblGrid.size(); ++i) {
        h.lblGrid[i] = m_header.labels.at(i);
        h.txtGrid[i] = m_header.fields.at(i);
    }
    h.iExplorerViewType = &iExplorerViewType;
    h.bNurSensorwerte = &viewFlags().bNurFernwerte;
    h.lMaxColors = &m_engine->state().GridMaxColors;
    h.standZeigen = [this](const QString &text, bool fehler) {
        const QString panel = QStringLiteral("Help");
        m_panels->setText(panel, text);
        m_panels->setWarning(panel, fehler);
        // The chart tells each change of its load's state here.
        if (m_wartetasten)
            m_wartetasten->stellen();
    };
    // The filter boxes leave their row while the chart places them.
    h.filterKastenSetzen = [this](QCheckBox *box, const QRect &r) {
        const int i = m_controlRow->indexOf(box);
        if (i >= 0) {
            m_controlRow->removeWidget(box);
            m_filterPlatz.emplace_back(i, box);
        }
        box->setGeometry(r);
        box->raise();
    };
}

void MainWindow::filterKaestenZurueck() {
    std::sort(m_filterPlatz.begin(), m_filterPlatz.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[i, box] : m_filterPlatz)
        m_controlRow->insertWidget(i, box);
    m_filterPlatz.clear();
}

void MainWindow::ViewGraphic() {
    iExplorerViewType = 1;
    m_tabs->hide();
    chartState().bGrafikInit = false;
    if (!m_chart)
        return;
    if (m_engine->state().GridTyp == 8)
        m_chart->Graphic_LoadMP_MW();
    else
        m_chart->Graphic_LoadSensorMW();
    m_chart->Graphic_Init();
}

void MainWindow::ViewTable() {
    m_grid->show();
    iExplorerViewType = 2;
    if (m_chart)
        m_chart->Chart_Hide();
    chartState().bGrafikInit = false;
    hideChartArea();
    // The node's lookups do not wait for another program's lock either.
    const DbOhneWarten ohneWarten(dbMain());
    TreeView1_NodeClick(m_tree->currentItem());
}

QWidget *MainWindow::gridControl(views::GridControl c) const {
    const auto it = m_controls.find(c);
    return it == m_controls.end() ? nullptr : it->second;
}

bool MainWindow::gridShown() const {
    return !m_grid->isHidden();
}

// The tab strip is left to the view built next (the node click builds one
// before, the table tool after): views without tabs keep it hidden.
void MainWindow::hideChartArea() {
    m_picGraphic->hide();
    m_grid->show();
    filterKaestenZurueck();
}

void MainWindow::showHeader(const views::HeaderDef &h) {
    m_header.show(h);
}

void MainWindow::setHeadingVisible(bool visible) {
    lblGrid(0)->setVisible(visible);
}

void MainWindow::setControlVisible(views::GridControl control, bool visible) {
    if (QWidget *w = gridControl(control))
        w->setVisible(visible);
}

void MainWindow::setControlCaption(views::GridControl control, const QString &caption, int width) {
    auto *b = qobject_cast<QAbstractButton *>(gridControl(control));
    if (!b)
        return;
    // The control row gives the box the room its text needs (the chart
    // places the same boxes with sizes of its own), so `width` is not forced.
    Q_UNUSED(width);
    b->setText(caption);
}

void MainWindow::resetGridControls() {
    using views::GridControl;
    for (GridControl c : {GridControl::chkGrid, GridControl::chkGrid2, GridControl::chkGrid3})
        setControlVisible(c, false);
    if (QCheckBox *c = checkBox(GridControl::chkGrid))
        c->setChecked(false);
    if (QCheckBox *c = checkBox(GridControl::chkGrid2))
        c->setChecked(viewFlags().bNurFernwerte);
    for (QLineEdit *f : m_header.fields)
        f->hide();
    if (auto *d = qobject_cast<Datumsfeld *>(gridControl(GridControl::DTPicker)))
        d->setDate(platform::today());
}

// --- tree events --------------------------------------------------------------------

void MainWindow::treeMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods,
                               const QPoint &pos) {
    TreeView1_OnMouseDown(button, mods, pos, *this);
}

bool MainWindow::treeMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods,
                               const QPoint &pos) {
    return TreeView1_OnMouseMove(buttons, mods, pos);
}

void MainWindow::treeMouseUp() {
    treeZustand().bDragSObjekt = false;
    treeZustand().bDragMesspunkt = false;
}

QString MainWindow::treeDragOver(const QPoint &pos) {
    return TreeView1_OnDragOver(pos);
}

void MainWindow::treeDragDrop(const QPoint &pos) {
    TreeView1_OnDragDrop(pos);
}

bool MainWindow::treeMayLeave() {
    return m_engine->mayLeaveView();
}

}  // namespace mainwindow

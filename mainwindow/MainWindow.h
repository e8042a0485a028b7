#pragma once
// The main window of Corvane. Loading it is the program's start (Form_Load:
// folders, logs, version, start-up window, settings, database, timer);
// closing it is the program's end (Form_Unload: timer and modem off,
// placement saved, every window closed). It is what the lower layers know
// as MainServices.
#include <QMainWindow>
#include <QSize>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "chart/ChartHost.h"

#include "mainwindow/NavTree.h"
#include "mainwindow/Settings.h"
#include "mainwindow/Startup.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/GridHost.h"
#include "views/engine/HeaderLine.h"

class QBoxLayout;
class QCheckBox;
class QDialog;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QSplitter;
class QTreeWidgetItem;
class ChartCommands;
class HandheldWindow;
class MainLoop;
class PrintPreview;
class QSerialPortLink;

namespace views {
class TableEngine;
}

namespace mainwindow {

class Splash;
class Splitter;
class StatusPanels;
class ToolDispatcher;
class ToolRegistry;
class Wartetasten;

// The screen as the placement and the colour palette see it.
struct ScreenInfo {
    QSize sizePx;
    int depth = 24;  // bits per pixel
};

struct StartOptions {
    // The program folder; the executable's folder when empty.
    QString programFolder;
    // The executable's name without its extension (the ZEB port file is
    // <name>.ini); the running executable's when empty.
    QString exeName;
    // The command-line arguments, without the program itself.
    QStringList arguments;
    // The run before did not end cleanly (its program lock was left
    // behind): the database is checked page by page when it is opened.
    bool unsauberBeendet = false;
};

class MainWindow : public QMainWindow,
                   public MainServices,
                   public views::GridHost,
                   public NavTreeEvents {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The current selection: set from the chosen tree node and from what the
    // lookups return; read by everything below the window through auswahl().
    Selection sel;

    // The start-up sequence. False when the program ends instead (no
    // database, or it could not be opened); the shutdown has then run and
    // the timer never started.
    bool Form_Load(const StartOptions &options = {});
    // The shutdown sequence (runs once).
    void Form_Unload();

    // --- public operations --------------------------------------------------
    // 9999 when the display behind `frm` has more than 8 bits per pixel, else 0.
    int Get_MaxColors(QWidget *frm) const;
    // Sets the tools' states from the selection, the view and the modem.
    void Menu_Refresh() override;
    // Shows the sensor programming dialog modally, centred over this window.
    void Sensor_programmieren();
    // The tree's node click; shows the view of `node` (also called with the
    // selected node to show its view again).
    void TreeView1_NodeClick(QTreeWidgetItem *node);
    // Shows the selected node's view again on the tab it shows, with the
    // series it shows (an object's click alone starts on its first tab).
    void showNodeAgain();
    // The tab strip's click: the selected tab's view (nothing while
    // GridTabSperre is set).
    void TabStrip1_Click();
    // Kept for callers of the window; they do nothing.
    void TreeView1_RenameSObjekt(const QString &) {}
    void TreeView1_DeleteSObjekt(const QString &) {}
    void TreeView1_AddSObjekt(const QString &) {}
    void ListView1_Extendstyle() {}
    // The table's key handler (VB key codes; shift 1 Shift, 2 Ctrl, 4 Alt):
    // Esc, Enter (row written, then as Tab), Tab and Shift+Tab over all
    // columns, Delete (rows deleted after a question). A consumed key comes
    // back as 0. The delete tool calls it with Delete and no shift.
    void Grid1_KeyDown(int &keyCode, int shift);

    // The main timer's tick: the first one finishes the start-up, every later
    // one serves the modem, shows its state, decodes at most one received
    // message, shows the send progress and refreshes after new data. Nothing
    // happens while the timer is disabled (setTimerEnabled).
    void Timer1_Timer();

    // --- the site database -------------------------------------------------
    // No database is open: a switch or a compaction could open neither the
    // file asked for nor the one before. The window holds this state until
    // a database is open again, and every command asks it (the tool
    // dispatch refuses what needs the database with keineDatenbankText()).
    bool ohneDatenbank() const { return m_ohneDatenbank; }
    // Enters the state (the opening has told why): the tick stopped, the
    // report window and the handheld transfer dialog closed, the chart, the
    // table and the tree emptied, no selection, the state in the status
    // bar's table panel.
    void keineDatenbank();
    // A database is open again (or still, after a compaction): the tree
    // built, the area list shown, the tools set; the tick (and with it the
    // receiving and sending) runs again when `tickWieder` or when the window
    // was without a database.
    void datenbankWieder(bool tickWieder);
    // What a command that needs the database says while none is open.
    static QString keineDatenbankText();
    // Says it, once per command, over the window.
    void sageKeineDatenbank();

    // --- public variables ---------------------------------------------------
    qint16 iTimerCounter = 0;
    // The signal level last shown (99: show it again).
    qint16 iSignalAlt = 99;
    qint16 iComPort = 1;
    qint16 iModemTyp = 1;
    qint16 iExplorerViewType = 2;  // 1 chart, 2 table

    // --- parts, for the other modules and tests -----------------------------
    ToolRegistry &tools() const { return *m_tools; }
    // The handler of every tool click.
    ToolDispatcher &dispatcher() const { return *m_dispatcher; }
    // The executable's name as the start saw it (the ZEB port file's name).
    QString exeName() const { return m_exeName; }
    QTimer &Timer1() { return m_timer; }
    // The timer's Enabled: tests stop the QTimer and call the tick themselves.
    bool timer1Enabled() const { return m_timerEnabled; }
    StatusPanels &statusPanels() const { return *m_panels; }
    MainLoop &mainLoop() const { return *m_loop; }
    // The modem's serial port (made by the first tick).
    QSerialPortLink *serialLink() const { return m_serial; }
    Splash *splash() const { return m_splash; }
    // Version texts of the running program (About box), set by the start.
    const VersionTexts &version() const { return m_version; }
    NavTree *TreeView1() const { return m_tree; }
    views::GridView *Grid1() const { return m_grid; }
    views::TableEngine &engine() const { return *m_engine; }
    // The tree gets the width its names need, at most two fifths of the
    // window; Form_Load calls it once the tree is built when no splitter
    // position was stored (the first start).
    void treeWidthAtFirstStart();
    QLabel *lblGrid(int i) const { return m_header.labels.at(i); }
    QLineEdit *txtGrid(int i) const { return m_header.fields.at(i); }
    QWidget *gridControl(views::GridControl c) const;
    QWidget *picGraphic() const { return m_picGraphic; }
    // The controls the chart uses, for the program's chart.
    const ChartHost &chartHost() const { return m_chartHost; }
    // The chart on chartHost(), the report preview and the handheld transfer
    // the window drives (not owned; main() hands over the program's, a test
    // a recording one). Without one, the window's commands leave it out.
    void setChart(ChartCommands *chart) { m_chart = chart; }
    void setPrintPreview(PrintPreview *preview) { m_preview = preview; }
    void setHandheld(HandheldWindow *handheld) { m_handheld = handheld; }
    ChartCommands *chart() const { return m_chart; }
    PrintPreview *printPreview() const { return m_preview; }
    HandheldWindow *handheld() const { return m_handheld; }
    // The chart and table tools (tlViewGraphic / tlViewTable and their menu
    // entries): the chart of the point or sensor shown, or back to the table
    // of the selected node.
    void ViewGraphic();
    void ViewTable();
    // The table is shown (else the chart).
    bool gridShown() const;
    // Hides the chart area and shows the table.
    void hideChartArea();
    // Builds the navigation tree from the database.
    void TreeView1_Build();
    // One-time set-up of the table engine; shows the area list.
    void Grid_Init();
    QSplitter *splitter() const;
    // The command line as parsed at start, for the first tick.
    const CommandLine &commandLine() const { return m_commandLine; }
    qint32 lSplitterPos() const { return m_lSplitterPos; }

    // --- layout ----------------------------------------------------------------
    // The window's resize: minimum size, controls placed for the splitter
    // position, chart or table laid out, handheld dialog shown again.
    void Form_Resize();
    // Places tree and table for splitter position `pos` (twips), clamped in
    // place to 2000 .. W - 2000 and kept as lSplitterPos.
    void SizeControls(qint32 &pos);
    // The visible report preview laid over the work area again.
    void followPreview();
    // Where the report preview lies (twips: left, top, width, height).
    QRect previewTwips() const;

    // --- series controls ---------------------------------------------------------
    // Choosing an entry of cboGrid (also run by the code that chooses one).
    void cboGrid_Click();
    // Its work: the values of the entry chosen loaded; `kastenZuerst`: the
    // box painted with it first.
    void zeigeGewaehlteReihe(bool kastenZuerst);
    // The focus left cboGrid: an edited text renames the series.
    void cboGrid_LostFocus();
    // btnNew, btnDelete, btnCombine, btnLKS, chkGrid, chkGrid3 clicks.
    void NeueMessreihe();
    void btnDelete_Click();
    void btnCombine_Click();
    void btnLKS_Click();
    void chkGrid_Click();
    void chkGrid3_Click();
    // The date picker's date chosen; a time chosen in cboGridTime.
    void DTPicker_Click();
    void cboGridTime_Click();
    // The remote values' date and time for the next load, the time list
    // filled first when it is empty.
    void fernwerteWaehlen();
    // How the window shows its modal dialogs (Dlg_LKS); exec() by default.
    // Tests drive the dialog instead. An empty function restores exec().
    void setDialogRunner(std::function<void(QDialog &)> runner) { m_runDialog = std::move(runner); }
    // Shows `dlg` modally through the runner.
    void runDialog(QDialog &dlg);

    // Replaces the screen the placement and Get_MaxColors look at (tests).
    void setScreenInfo(const ScreenInfo &s) {
        m_screenOverride = s;
        m_hasScreenOverride = true;
    }
    ScreenInfo screenInfo() const;

    // --- MainServices --------------------------------------------------------
    Selection &auswahl() override { return sel; }
    QWidget *window() const override;
    bool isActiveWindow() const override;
    void setCaption(const QString &caption) override;
    void setBusyCursor(bool busy) override;
    bool isOptionsDialogVisible() const override;
    bool isForwardingDialogVisible() const override;
    bool setDataSourceDatabase(const QString &path, DbFehler &fehler) override;
    void closeDataSource() override;
    void refreshData() override;
    bool isGridEditActive() const override;
    bool prepareRefresh() override;
    void buildTree() override;
    void fillAreas() override;
    void fillPhoneBook() override;
    void fillSensorTree() override;
    void fillObjects(int areaId, bool all) override;
    void fillPoints(int objectId, bool all) override;
    std::vector<TreeNodeInfo> treeChildren(const QString &key) const override;
    void removeTreeNode(const QString &key) override;
    void clickSelectedNode() override;
    void setTimerInterval(int ms) override;
    void setTimerEnabled(bool on) override;
    int programRevision() const override;
    QComboBox *cboGrid() const override;
    bool isSeriesViewShown() const override;
    ShownQuery shownQuery() const override;

    // --- GridHost ------------------------------------------------------------
    views::GridView *grid() override { return m_grid; }
    views::ViewTabs *tabs() override { return m_tabs; }
    void showHeader(const views::HeaderDef &header) override;
    void setHeadingVisible(bool visible) override;
    void setControlVisible(views::GridControl control, bool visible) override;
    void setControlCaption(views::GridControl control, const QString &caption, int width) override;
    void resetGridControls() override;
    void TabStrip1_Resize() override;
    // chkGrid2's click (also MainServices: the series view calls it).
    void chkGrid2_Click() override;
    void showSeriesRow() override;
    void waehleMessreihe(qint32 messreiheId) override;
    int Get_MaxColors() override { return Get_MaxColors(this); }
    // The delete tool follows the row selection.
    void Grid1_SelChange() override;
    void auswahlUebernehmen(const Selection &s) override { sel = s; }
    // The hourglass and, in the status bar's free panel, what the program
    // waits for.
    void showLockWait(bool waiting) override;
    // In the status bar's panel "Tabelle", in red for a failed read.
    void zeigeTabellenstand(const QString &text, bool fehler) override;
    void ansichtsstandGeaendert() override;
    // The window's Esc and F5 for the views' signs (tests).
    const Wartetasten &wartetasten() const { return *m_wartetasten; }
    // In the status bar's free panel ("Help"), in red once the user was
    // told; taken away only while the panel still shows it.
    void zeigeSchreibstand(const QString &text, bool fehler) override;

    // --- NavTreeEvents -------------------------------------------------------
    void treeMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods,
                       const QPoint &pos) override;
    bool treeMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods,
                       const QPoint &pos) override;
    void treeMouseUp() override;
    QString treeDragOver(const QPoint &pos) override;
    void treeDragDrop(const QPoint &pos) override;
    bool treeMayLeave() override;

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void moveEvent(QMoveEvent *e) override;

private:
    // False, told, when a settings file cannot be read whole.
    bool ReadIniSettings(const QString &exeName);
    // Form_Load's steps.
    void zeigeStartfenster();
    bool oeffneStartdatenbank(bool unsauberBeendet);
    bool baueStartbaum();
    void ReadRegistrySettings();
    void AddCustomerTools();
    // The tick's parts (MainTick.cpp).
    void FirstTick();
    void firstTickCommandLine();
    void showObjectOfCommandLine();
    void showModemState();
    void showSendProgress();
    QWidget *buildRightSide();
    void chartHostFuellen(QWidget *side, QWidget *gridPlatz);
    // Puts the filter boxes the chart placed back into their row.
    void filterKaestenZurueck();
    // The table's key filter and focus loss (GridEvents.cpp).
    void wireGridEvents();
    // The window's Esc and F5 for the signs of the table's view and the chart.
    void wartetastenAnlegen();
    bool gridKey(QKeyEvent *e);
    // Delete with selected rows; true when the window handled the key.
    bool Grid_ZeilenLoeschen();
    void Grid_LoescheMesspunkt(int zeile);
    void Grid_LoescheMarkierte();
    void Grid1_LostFocus();
    void buildSeriesRow(QWidget *side, QBoxLayout *row);
    void connectSeriesControls();
    void connectChartControls();
    void splitterReleased(int pos);
    bool cboGridKey(QKeyEvent *e);
    bool cboGridEvent(QEvent *event);
    void chooseSeries(int index);
    // The series controls change the rows shown only once what was typed
    // into the table is written (or the table is hidden).
    bool tabelleFrei();
    void showSeriesView();
    void setDateColumnWidth(int px);
    QCheckBox *checkBox(views::GridControl c) const;
    bool controlShown(views::GridControl c) const;

    ToolRegistry *m_tools = nullptr;
    ToolDispatcher *m_dispatcher = nullptr;
    QString m_exeName;
    Splash *m_splash = nullptr;
    VersionTexts m_version;
    Splitter *m_splitter = nullptr;
    NavTree *m_tree = nullptr;
    views::GridView *m_grid = nullptr;
    views::ViewTabs *m_tabs = nullptr;
    views::HeaderLine m_header;
    std::map<views::GridControl, QWidget *> m_controls;
    QWidget *m_picGraphic = nullptr;
    ChartHost m_chartHost;
    ChartCommands *m_chart = nullptr;
    PrintPreview *m_preview = nullptr;
    HandheldWindow *m_handheld = nullptr;
    QBoxLayout *m_controlRow = nullptr;
    // Filter boxes taken out of the row for the chart, with their places.
    std::vector<std::pair<int, QCheckBox *>> m_filterPlatz;
    QWidget *m_rightSide = nullptr;
    std::function<void(QDialog &)> m_runDialog;
    std::unique_ptr<views::TableEngine> m_engine;
    // The series box's key and focus filter (deleted first when the window goes).
    QObject *m_cboFilter = nullptr;
    QTimer m_timer;
    bool m_timerEnabled = false;
    std::unique_ptr<StatusPanels> m_panels;
    std::unique_ptr<Wartetasten> m_wartetasten;
    std::unique_ptr<MainLoop> m_loop;
    QSerialPortLink *m_serial = nullptr;
    // The send progress set the busy cursor.
    bool m_sendCursor = false;
    CommandLine m_commandLine;
    qint32 m_lSplitterPos = 0;
    // The per-user store held a splitter position at start.
    bool m_splitterGespeichert = false;
    int m_busyDepth = 0;
    // The free panel's text before a wait for a lock, and the waits running.
    QString m_textVorWarten;
    int m_warten = 0;
    // The sign of a table's write that waits without holding the window up.
    QString m_schreibstand;
    bool m_unloaded = false;
    bool m_ohneDatenbank = false;
    bool m_hasScreenOverride = false;
    ScreenInfo m_screenOverride;
};

}  // namespace mainwindow

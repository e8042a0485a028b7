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

#include "mainwindow/Settings.h"
#include "mainwindow/Startup.h"
#include "sitedb/MainServices.h"

class QSplitter;
class QTableView;
class QTreeWidget;

namespace mainwindow {

class Splash;
class ToolRegistry;

// Version texts of the running program (About box, report footers).
extern QString sVersion;
extern QString sBuild;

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
};

class MainWindow : public QMainWindow, public MainServices {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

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
    void Menu_Refresh();
    // Shows the sensor programming dialog modally, centred over this window.
    void Sensor_programmieren();

    // --- public variables ---------------------------------------------------
    qint16 iTimerCounter = 0;
    qint16 iComPort = 1;
    qint16 iModemTyp = 1;
    qint16 iExplorerViewType = 2;  // 1 chart, 2 table

    // --- parts, for the other modules and tests -----------------------------
    ToolRegistry &tools() const { return *m_tools; }
    QTimer &Timer1() { return m_timer; }
    Splash *splash() const { return m_splash; }
    QTreeWidget *TreeView1() const { return m_tree; }
    QTableView *Grid1() const { return m_grid; }
    QSplitter *splitter() const { return m_splitter; }
    // The command line as parsed at start, for the first tick.
    const CommandLine &commandLine() const { return m_commandLine; }
    qint32 lSplitterPos() const { return m_lSplitterPos; }

    // Replaces the screen the placement and Get_MaxColors look at (tests).
    void setScreenInfo(const ScreenInfo &s) {
        m_screenOverride = s;
        m_hasScreenOverride = true;
    }
    ScreenInfo screenInfo() const;

    // --- MainServices --------------------------------------------------------
    QWidget *window() const override;
    bool isActiveWindow() const override;
    void setCaption(const QString &caption) override;
    void setBusyCursor(bool busy) override;
    bool isOptionsDialogVisible() const override;
    bool isForwardingDialogVisible() const override;
    void setDataSourceDatabase(const QString &path) override;
    void refreshData() override;
    bool isGridEditActive() const override;
    void fillSensorTree() override;
    void fillObjects(int areaId, bool all) override;
    void fillPoints(int objectId, bool all) override;
    void removeTreeNode(const QString &key) override;
    void setTimerInterval(int ms) override;
    void setTimerEnabled(bool on) override;
    int programRevision() const override;
    QComboBox *cboGrid() const override;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void ReadIniSettings(const QString &exeName);
    void ReadRegistrySettings();
    void AddCustomerTools();
    // Builds the navigation tree from the database (filled by the tree's
    // own module).
    void TreeView1_Build();
    // One-time set-up of the table view engine (filled by the engine).
    void Grid_Init();
    void Timer1_Timer();

    ToolRegistry *m_tools = nullptr;
    Splash *m_splash = nullptr;
    QSplitter *m_splitter = nullptr;
    QTreeWidget *m_tree = nullptr;
    QTableView *m_grid = nullptr;
    QTimer m_timer;
    CommandLine m_commandLine;
    qint32 m_lSplitterPos = 0;
    QString m_dataSourcePath;
    int m_busyDepth = 0;
    bool m_unloaded = false;
    bool m_hasScreenOverride = false;
    ScreenInfo m_screenOverride;
};

}  // namespace mainwindow

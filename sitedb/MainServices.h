#pragma once
// What the data layer, the modem code and the decoders need of the main window,
// its tree, its timer and its table. The main window implements it; tests use
// the recording fake in testsupport/. Nothing below the main window includes
// the window itself.
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

class QComboBox;
class QWidget;
struct DbFehler;
struct Selection;

// The query of the table shown: SQL text with ":name" placeholders and the
// value bound to each name. The measured values of a series bind the series
// as ":MessreiheID".
struct ShownQuery {
    QString sql;
    std::vector<std::pair<QString, QVariant>> values;

    bool empty() const { return sql.trimmed().isEmpty(); }
};

// One node of the navigation tree as the tree query reports it.
struct TreeNodeInfo {
    QString key;    // "D", "E<area>", "TYP<area>", "SO<object>", "MP<point>" ...
    QString text;
    QString image;  // the picture's key; a point with a sensor has a "_" in it
    bool expanded = false;
};

class MainServices {
public:
    virtual ~MainServices() = default;

    // --- the current selection ---------------------------------------------
    // The one selection the main window owns (Selection.h); what lies below
    // the window reads it and leaves writing it to the window.
    virtual Selection &auswahl() = 0;

    // --- the window --------------------------------------------------------
    // The main window widget (dialogs are placed over it); may be null.
    virtual QWidget *window() const = 0;
    // Whether the main window is the program's active window.
    virtual bool isActiveWindow() const = 0;
    virtual void setCaption(const QString &caption) = 0;
    virtual void setBusyCursor(bool busy) = 0;

    // --- dialogs that make the main window "not the one in use" -------------
    virtual bool isOptionsDialogVisible() const = 0;
    virtual bool isForwardingDialogVisible() const = 0;

    // --- data source and table ---------------------------------------------
    // Points the bound table's own connection at the database file; false,
    // with the cause in `fehler`, when that connection cannot be opened or
    // cannot write (DB_VerbindungOeffnen).
    virtual bool setDataSourceDatabase(const QString &path, DbFehler &fehler) = 0;
    // Closes the bound table's own connection (its rows go with it).
    virtual void closeDataSource() = 0;
    // Runs the table's query again and repaints it.
    virtual void refreshData() = 0;
    // True while a table cell is being edited.
    virtual bool isGridEditActive() const = 0;
    // Gets the table ready to be read again after new data: false while it
    // must stay as it is (a cell being edited, a message box open, a row the
    // database refused); a pending row is written first.
    virtual bool prepareRefresh() { return !isGridEditActive(); }

    // --- tree ---------------------------------------------------------------
    // Builds the tree anew from the database (shows no view).
    virtual void buildTree() = 0;
    // Adds missing areas (with their placeholders) and renames changed ones.
    virtual void fillAreas() = 0;
    // Replaces the phone-book entries.
    virtual void fillPhoneBook() = 0;
    virtual void fillSensorTree() = 0;
    virtual void fillObjects(int areaId, bool all) = 0;
    virtual void fillPoints(int objectId, bool all) = 0;
    // Removes the tree node with `key`; a missing key is ignored.
    virtual void removeTreeNode(const QString &key) = 0;
    // Clicks the tree's selected node again, which rebuilds the current view.
    virtual void clickSelectedNode() = 0;
    // The children of the node with `key`, first to last; empty when the
    // node is missing or has none. Reads the tree only.
    virtual std::vector<TreeNodeInfo> treeChildren(const QString &key) const = 0;

    // --- main timer ---------------------------------------------------------
    virtual void setTimerInterval(int ms) = 0;
    virtual void setTimerEnabled(bool on) = 0;

    // --- program ------------------------------------------------------------
    // The program's revision number (shown in captions as "000").
    virtual int programRevision() const = 0;

    // --- measured-values view -------------------------------------------------
    // The series combo box `cboGrid`: entry 0 "(letzte Messwerte)" with item
    // data 0, then the object's series (text "<date>, <title>", item data the
    // series ID). Choosing an entry shows that series. May be null.
    virtual QComboBox *cboGrid() const = 0;
    // Whether the measured-values view of an object is shown.
    virtual bool isSeriesViewShown() const = 0;

    // --- reports ------------------------------------------------------------
    // The query of the table shown, its live values worked out for a run now;
    // empty while no table is shown.
    virtual ShownQuery shownQuery() const { return {}; }

    // The click of the remote-values box `chkGrid2`: the series view calls it
    // after showing its controls; controls and table follow the box.
    virtual void chkGrid2_Click() = 0;
};

// The program-wide instance (set by the main window, or by a test).
MainServices *mainServices();
void setMainServices(MainServices *s);

// The current selection of the installed services. Without services (no
// window) there is no selection: an empty one is handed out, anew on every
// call, so nothing written to it is kept.
Selection &auswahl();

// Flags the main window keeps and the lower layers read or set.
struct MainFlagsState {
    bool bNeueDaten = false;  // sensor data may have been stored since the last refresh
    bool bFirstTick = true;   // start-up work of the first tick not yet done
    bool bIsPgmDlg = false;   // the sensor programming dialog is open
    // The series view shows the latest value of every point ("(letzte
    // Messwerte)" chosen); the file exports and the handheld transfer read it.
    bool bLetzteMesswerte = false;
    // A sensor was added or its mains state changed since the sensor tree was
    // last filled. The decoders and the sensor lookup set it; the window
    // fills the sensor tree again once the message that set it is stored.
    bool bSensorbaumNeu = false;

    // The state of a program start.
    void reset();
};
extern MainFlagsState MainFlags;

#pragma once
// The controller of the main window's one table. Builders describe a view
// (ViewDef); the engine applies it to the grid in the order the views rely
// on, keeps the view state, gives each family of views its look and tab set,
// dispatches tab clicks, keeps the table position across rebuilds and sorts
// the point views by a header click. It answers the grid's events
// (IGridEvents) from the view state and the roles of the shown view.
#include <QColor>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QPair>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "views/engine/IGridEvents.h"
#include "views/engine/RecordSource.h"
#include "views/engine/ViewDef.h"
#include "views/engine/ViewState.h"

class LesenOhneWarten;
class QTimer;
struct DbFehler;

namespace views {

class GridHost;
class GridModel;

// Why the shown view is to be left or rebuilt.
enum class Wechsel {
    Benutzer,        // the user's action: a click, a command, closing
    Aktualisierung,  // rows read again after new data (main loop, data layer)
};

// Base set-up look of the grid: what Grid_InitKKS / Grid_InitSensor set.
struct GridLook {
    bool alternatingRows = false;
    QColor evenRows;
    QColor oddRows;
    // Highlighted row (the area views set it; the sensor views keep it).
    std::optional<QColor> highlightBack;
    std::optional<QColor> highlightText;
    // Row height in px (9 pt times the family's factor).
    double rowHeight = 0;
    int headLines = 3;
    int fontSize = 9;
    int cellTipsDelay = 0;  // ms; 0: kept
};

class TableEngine : public IGridEvents {
public:
    TableEngine();
    ~TableEngine() override;
    TableEngine(const TableEngine &) = delete;
    TableEngine &operator=(const TableEngine &) = delete;

    ViewState &state() { return m_state; }
    const ViewState &state() const { return m_state; }
    TabellenOptionen &optionen() { return m_optionen; }
    // The view flags the engine and the builders' views write: the engine's
    // own until the window hands over its set (null: the own set again).
    ViewFlags &flags() { return *m_flags; }
    void useFlags(ViewFlags *flags) { m_flags = flags ? flags : &m_ownFlags; }

    // The rows (Data1) and the table's model.
    RecordSource &data();
    GridModel &model();
    GridHost *form() const { return m_form; }

    // One-time set-up with the window `form` (kept as GridForm); shows the
    // area list.
    void Grid_Init(GridHost *form);

    // The base set-ups of the two families of views.
    void Grid_InitKKS();
    void Grid_InitSensor();
    // The look the last base set-up gave the grid.
    const GridLook &look() const { return m_look; }

    // Removes every column and creates `count` plain ones with `alignment`;
    // clears GridEditAktiv and the roles of the view before.
    void Grid_ResetColumns(int count, int alignment);

    // Runs the builder contract for `def`: view recorded, base set-up,
    // permissions, columns and roles, header and controls, rows, tab strip.
    void apply(const ViewDef &def);

    // Shows the view the user asked for (a node's click, a tab's) as
    // `aufbau` builds and applies it, the lookups of its builder on dbMain
    // not waiting for another program's lock. Where one of them failed
    // before the view was applied (a lock, a read the disk refused), the
    // view is not shown with what was missing: the table shows the part as
    // not read (a node's view offers no tabs meanwhile: those shown were
    // another node's), the selection stays as it was before and the view's
    // flags are off, and the heading and the status line say so, naming
    // the cause and the file. A lock is waited for off the window thread:
    // the table keeps the wait's sign (a steady hourglass over it, the
    // heading and the status text) and `aufbau` runs again by itself every
    // kNochmalMs until it passes; the window's Esc ends the wait. F5 and a
    // refresh run it again; another view forgets it. The sign goes once
    // the view came, also where it is the chart's. A build inside a build
    // is part of the outer one.
    using Aufbau = std::function<void()>;
    enum class Aufbauart {
        Ansicht,  // a view of its own: a node's
        Reiter,   // another tab of the view shown, for the same node
    };
    void baue(Aufbau aufbau, Aufbauart art = Aufbauart::Ansicht);
    static constexpr int kNochmalMs = 200;
    // The view asked for last was not read (shown as not read).
    bool ansichtNichtGelesen() const { return static_cast<bool>(m_offenerAufbau); }
    // It waits for another program's lock (the sign is shown).
    bool wartetAufAnsicht() const { return m_ansichtWartet; }
    // A try by itself of the view waited for is running (the user did
    // nothing: no hourglass over the window for it).
    bool versuchtVonSelbst() const { return m_vonSelbst; }
    // The user's Esc: the wait for the view ends; F5 reads it.
    void brichAnsichtAb();

    // The tab click: the builder of the selected tab's caption runs for the
    // current context, the table position is kept.
    void Grid_ShowTab();
    void Grid_SavePosition();
    void Grid_RestorePosition();

    // The object's point order (auswahl().SortCrit) into `sql`, and the sort
    // pictures on the Nummer and Meter headings.
    QString Grid_SetSortOrder(QString &sql);
    // The same with the point order `sortCrit`.
    QString Grid_SetSortOrder(QString &sql, int sortCrit);
    // A click on heading `col`: in the point views on Nummer or Meter the
    // order steps on, is stored with the object and the rows come again in
    // it. Where another program holds the database the click does not wait:
    // the order is stored as soon as the lock is given back (tried every
    // kNochmalMs, the status line saying so meanwhile, a lock that lasts
    // longer than a write waits told once), and the rows then come in it;
    // until then the table shows the stored order.
    void Grid_HeadClickSort(int col);
    // Orders chosen that the database has not taken yet.
    bool reihenfolgeOffen() const { return !m_offeneOrdnungen.empty(); }
    // The program ends: each order not taken yet is tried once more; one
    // still not stored is told.
    void beendeReihenfolgen();

    // The series view's rows for series `messreiheId`, position kept: a
    // view the user asked for (baue()), its lookups not waiting for another
    // program's lock. Where the series view went meanwhile (shown as not
    // read), it comes again with the series chosen.
    void loadMessreihe(qint32 messreiheId);

    // The one gate before the shown view is rebuilt or left; every path
    // that does either asks it first. For the user's action an open cell
    // editor's text is taken into the row and a pending row is written; a
    // row the database refused before is written again, and when it is
    // refused again the user chooses: try once more (told as at first when
    // it fails), drop the typed values, or stay. For a refresh nothing
    // waits while a cell is edited, and a pending row is written (one
    // refused before again, without waiting for a lock). False while the
    // view must stay as it is: a message box is open, the typed value or
    // the row was refused (said once), the user chose to stay, or (refresh)
    // a cell is being edited. The row then keeps what was typed.
    bool mayLeaveView(Wechsel anlass = Wechsel::Benutzer);

    // Runs the rows' query again (Data1.Refresh) once the gate lets the rows
    // go; false when it did not (the table stays as it is) or the query
    // failed (the table is then empty and the failure was reported).
    bool refresh();
    // The user's F5: the rows read anew at the table's place, once the
    // gate lets the rows go.
    void aktualisiere();

    // --- editing (the grid's events) ------------------------------------
    // Refuses typing into the columns chosen from a list or by a click, and
    // the doubled flag of a sensor with the Dualix add-on.
    void Grid_BeforeColEdit(int col, int keyCode, bool &cancel);
    // The sensor column's list: only free sensors while its editor is open.
    void Grid_SensorEditStart(int col);
    void Grid_SensorEditEnd(int col);
    void Grid_BeforeColUpdate(RowBuffer &row, int col, QVariant &value, const QVariant &old,
                              bool &cancel);
    void Grid_SetParentID(RowBuffer &row);
    void Grid_NeueZeile();
    void Grid_NeuerBereich(const RowRef &row);
    // `width` in px, as the header reports it.
    void Grid_ColResize(int col, int width);
    void Grid_AfterColUpdate(RowBuffer &row, int col);
    void Grid_RefreshTree();
    void Grid_BeforeDelete(const RowRef &row);
    // Rebuilds the value list of the sensor column of the mask data view.
    void Grid_FillSensorList(bool nurFreie);
    // The table's current row changed: the editing flag off and the sensor
    // column's full list again.
    void Grid_RowChanged();

    // IGridEvents
    void headClick(int col) override;
    bool beforeColEdit(int col, int keyCode) override;
    void colEdit(int col) override { Grid_SensorEditStart(col); }
    void afterColEdit(int col) override { Grid_SensorEditEnd(col); }
    void onAddNew(RowBuffer &) override { Grid_NeueZeile(); }
    void beforeColUpdate(RowBuffer &row, int col, QVariant &value, const QVariant &old,
                         bool &cancel) override {
        Grid_BeforeColUpdate(row, col, value, old, cancel);
    }
    void afterColUpdate(RowBuffer &row, int col) override { Grid_AfterColUpdate(row, col); }
    void beforeUpdate(RowBuffer &row, bool &) override { Grid_SetParentID(row); }
    bool writeDependents(QSqlDatabase db, const RowRef &row, bool neu, QString *fehler) override;
    void afterUpdate(const RowRef &row) override;
    void afterInsert(const RowRef &row) override;
    void beforeDelete(const RowRef &row, bool &) override { Grid_BeforeDelete(row); }
    bool deleteDependents(QSqlDatabase db, const RowRef &row, QString *fehler) override;
    void colResize(int col, int width) override { Grid_ColResize(col, width); }
    void writeWaits(bool waiting) override;
    void selChange() override;
    void rowColChange() override { Grid_RowChanged(); }

    // What a cell shows: the unbound values, the formatted texts, the
    // colours and the tips of the shown view.
    QVariant unboundColumnFetch(const RowRef &row, int col) override;
    QString formatText(const RowRef &row, int col, const QVariant &value) override;
    CellStyle fetchCellStyle(const RowRef &row, int col) override;
    // No tip while the progress window is shown.
    QString fetchCellTips(const RowRef &row, int col) override;
    // Statistics queries run for the clock-mode column since the rows were
    // last loaded (their answers are kept until then).
    int taktAbfragen() const { return m_taktAbfragen; }

private:
    // Hands what the table found for the current selection to the window.
    void auswahlMelden(const Selection &s);
    // A point order chosen by a heading that the database has not taken
    // (another program's lock): stored as soon as it can be.
    struct OffeneOrdnung {
        qint32 objekt = 0;
        int code = 0;
        int gespeichert = 0;  // the order the object keeps until then
        QString name;         // the object's, for the user
        QString datei;        // the database the object is in
        // A lock lasts once it is held longer than a write waits for one
        // (ms, the connection's wait).
        int wartezeit = 0;
        QElapsedTimer seit;
        bool gesagt = false;  // the lasting lock was told
        QString grund;        // why the last try failed, for the user
    };
    enum class Ordnungsschreiben {
        Gespeichert,
        ObjektFehlt,
        Gesperrt,
        Fehler
    };
    // One try without waiting; `fehler` the cause where it failed.
    Ordnungsschreiben schreibeOrdnung(qint32 objekt, int code, DbFehler *fehler);
    // The orders not taken yet tried again (m_ordnungsTakt).
    void versucheOffeneOrdnungen();
    // The object's order `code` is stored: the selection and its shown
    // point view follow it.
    void ordnungGespeichert(qint32 objekt, int code);
    // The status line's sign while an order waits.
    void zeigeOrdnungsstand();
    // A point order (SortCrit `o.code`) the database did not take: told once;
    // `stand` says what became of it ("wurde nicht gespeichert."), then
    // `grund` and `folge`, what the user sees of it.
    void meldeReihenfolge(const OffeneOrdnung &o, const QString &stand, const QString &grund,
                          const QString &folge);
    // The series `messreiheId` of `objekt` (loadMessreihe's build), with
    // the series view around it where that is not shown (`ansichtFehlt`),
    // and the series' rows alone.
    void zeigeMessreihe(qint32 objekt, qint32 messreiheId, bool ansichtFehlt);
    void ladeMessreihe(qint32 messreiheId);
    void applyPermissions(const ViewDef &def);
    void applyTabStrip(const ViewDef &def);
    void recordView(const ViewDef &def);
    // The base set-ups' state and look, not yet given to the grid.
    void grundeinstellungKKS();
    void grundeinstellungSensor();
    void applyLook();
    void setTabSet(const QStringList &captions, const QStringList &tips);
    bool setRecordSource(const SqlDef &sql, std::optional<RecordSource::Lauf> vorab = {});
    // Runs the rows' query again, without the gate (after the engine's own
    // writes and once a path passed the gate).
    // Runs the record source (or takes its first block read before).
    bool ladeNeu(std::optional<RecordSource::Lauf> vorab = {});
    // Tells the window's status line what became of the rows (a failed
    // read once, until reading goes on).
    void zeigeLesestand();
    QSqlDatabase db() const;
    // One try of the view `aufbau` builds; `vonSelbst`: the wait's own try,
    // which leaves the sign as it is until the view came.
    void versuche(Aufbau aufbau, Aufbauart art, bool vonSelbst);
    // The table shows the view asked for as not read, why in `hinweis`;
    // `wartet`: it is read again by itself once the lock is given back.
    void zeigeNichtGelesen(const QString &hinweis, bool wartet);
    // The view not read is wanted no more (it came, or another view did):
    // its sign goes.
    void vergissOffeneAnsicht();
    // The header line with `text` as its heading alone.
    void zeigeUeberschrift(const QString &text);
    // The builder of the selected tab (Grid_ShowTab's).
    void zeigeReiter();
    bool pruefeZahl(int col, QVariant &value, bool &cancel, int einheit);
    // What the column's target in the database holds: numbers only, texts
    // up to their length.
    bool pruefeZielspalte(int col, QVariant &value, bool &cancel);
    // Declared type of `table`.`column` in the database ("" when the table
    // has no such column); none where the table's columns could not be read
    // now (`fehler` says why), which is not kept: the next edit reads them.
    std::optional<QString> spaltenTyp(const QString &table, const QString &column,
                                      DbFehler *fehler = nullptr);
    // The declared types of the columns of `table` (lower-case names), read
    // without waiting for another program's lock; false when they could
    // not be read.
    bool liesSpaltenTypen(const QString &table, QHash<QString, QString> &typen,
                          DbFehler *fehler = nullptr);
    // Those of the tables the columns of `def` write into; a table whose
    // read failed is left out.
    QHash<QString, QHash<QString, QString>> liesSpaltenTypen(const ViewDef &def);
    void markiereQM(RowBuffer &row, int col, const QVariant &value, const QVariant &old);
    // The checks of Grid_BeforeColUpdate per view; false when the edit stops
    // there (cancelled, or the user was told).
    bool pruefeKalibrierung(int col, QVariant &value, bool &cancel);
    bool pruefeGrenzen(RowBuffer &row, int col, QVariant &value, bool &cancel);
    bool pruefeKartexName(const QVariant &id, QVariant &value, bool &cancel);
    bool pruefeMesspunkt(RowBuffer &row, int col, QVariant &value, bool &cancel);
    bool pruefeMesswert(RowBuffer &row, int col, QVariant &value, const QVariant &old,
                        bool &cancel);
    void neuerMesspunkt(RowBuffer &row);
    QVariant taktModusAm(qint32 sensorId, const QDate &tag);

    ViewState m_state;
    ViewFlags m_ownFlags;
    ViewFlags *m_flags = &m_ownFlags;
    TabellenOptionen m_optionen;
    GridLook m_look;
    GridHost *m_form = nullptr;
    std::unique_ptr<RecordSource> m_data;
    std::unique_ptr<GridModel> m_model;
    // An emptied sensor cell of the mask data view: the links without a
    // sensor go with the row's write.
    bool m_sensorGeleert = false;
    // The doubled flag of a sensor was edited: its links and the cache
    // follow with the row's write.
    bool m_vdGeaendert = false;
    // Declared column types by table (lower-case names), read with the
    // view; a table whose read failed is not in it.
    QHash<QString, QHash<QString, QString>> m_spaltenTypen;
    // Clock modes by (sensor, day) for the rows loaded.
    QHash<QPair<qint32, qint64>, QVariant> m_taktCache;
    int m_taktAbfragen = 0;
    // What the status line was told last of the rows, and the failure of
    // a read it tells.
    QString m_lesestand;
    QString m_gesagterFehler;
    // The read of the build running (baue()), and whether it applied a
    // view and whether one was refused for a failed lookup.
    LesenOhneWarten *m_aufbau = nullptr;
    bool m_aufbauAngewandt = false;
    bool m_aufbauVerweigert = false;
    // The build of the view shown as not read, run again by F5 and (a
    // lock) by m_nochmal; its kind, and what its sign says.
    Aufbau m_offenerAufbau;
    Aufbauart m_offeneArt = Aufbauart::Ansicht;
    QString m_ansichtHinweis;
    bool m_ansichtWartet = false;
    bool m_vonSelbst = false;
    // The views applied (ViewState::angewendet) when the sign was shown.
    quint64 m_zeichenAnsicht = 0;
    std::unique_ptr<QTimer> m_nochmal;
    // Point orders the database has not taken yet, and the try again.
    std::vector<OffeneOrdnung> m_offeneOrdnungen;
    std::unique_ptr<QTimer> m_ordnungsTakt;
};

}  // namespace views

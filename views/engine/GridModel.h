#pragma once
// The table's model over the record source: display texts through the
// engine's formatting and the columns' patterns and value lists, per-cell
// styles and tips, multi-line headings with sort pictures, and edits that go
// into a row buffer and are written per target table in one transaction.
#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QSet>
#include <QSqlError>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "views/engine/IGridEvents.h"
#include "views/engine/ViewDef.h"

namespace views {

class RecordSource;

// What the user is told of a statement the connection `db` refused: the
// reason in German, the database's own text after it (DbFehler::meldung).
QString datenbankGrund(const QSqlError &e, const QSqlDatabase &db);

// The heading styles of a column: plain, or with a sort picture.
enum class HeadingStyle {
    Heading,
    Ascending,
    Descending,
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Why a row was not written: the table whose statement the database
    // refused (empty: the row as a whole) and its error, or a reason of our
    // own.
    struct Schreibfehler {
        QString tabelle;
        QSqlError db;
        QString text;
    };

    explicit GridModel(RecordSource *source, QObject *parent = nullptr);
    ~GridModel() override;

    void setEvents(IGridEvents *events) { m_events = events; }
    IGridEvents *events() const { return m_events; }
    RecordSource &source() const { return *m_source; }

    // --- columns ---------------------------------------------------------
    // Drops every column and makes `count` plain ones (visible, unbound, not
    // resizable) with `alignment`.
    void resetColumns(int count, int alignment);
    void setColumn(int col, const ColumnDef &def);
    const ColumnDef &column(int col) const { return m_columns.at(static_cast<size_t>(col)); }
    // The width (px) column `col` has from now on, as the user dragged it.
    void setColumnWidth(int col, int width) {
        if (col >= 0 && col < columns())
            m_columns[static_cast<size_t>(col)].width = width;
    }
    // The heading of column `col` on one line (its field where it has none).
    QString columnName(int col) const;
    int columns() const { return static_cast<int>(m_columns.size()); }
    // Index of the result field column `col` shows, -1 for none.
    int fieldOf(int col) const;

    void setHeadingStyle(int col, HeadingStyle style);
    HeadingStyle headingStyle(int col) const;

    // --- permissions and look -------------------------------------------
    void setAllowUpdate(bool on) { m_allowUpdate = on; }
    void setAllowAddNew(bool on);
    void setAllowDelete(bool on) { m_allowDelete = on; }
    bool allowUpdate() const { return m_allowUpdate; }
    bool allowAddNew() const { return m_allowAddNew; }
    bool allowDelete() const { return m_allowDelete; }
    void setRowColours(bool alternating, const QColor &even, const QColor &odd);
    bool alternatingRows() const { return m_alternating; }
    QColor rowColour(int row) const;

    // Rows written by add-new go into `table` with `values`; deletions use
    // `target`.
    void setInsertTarget(const QString &table, const QVariantMap &values);
    // One value of the insert besides the typed cells (set or replaced).
    void setInsertValue(const QString &column, const QVariant &value) {
        m_insertValues[column] = value;
    }
    // Replaces the value list of column `col` (a list built from the
    // database); an open drop-down keeps the items it was given.
    void setValueList(int col, const ValueList &values);
    void setDeleteTarget(const RowTarget &target) { m_deleteTarget = target; }

    // Picture for a key of a value list or a cell style.
    void setPictureSource(std::function<QIcon(const QString &)> source) {
        m_pictures = std::move(source);
    }

    // --- rows ------------------------------------------------------------
    // The record source was run again (or cleared): the rows shown follow it
    // and the row buffer is dropped.
    void reload();
    // The rows known so far shown as rows of the model (after a fetch
    // behind the model's back); the rows from `von` to before `bis` came.
    void syncRows(int von = 0, int bis = 0);
    // The rows `erste` to `letzte` are on screen: those not held are read
    // (RecordSource::sichtbar()).
    void zeige(int erste, int letzte);
    // The rows the view keeps besides its screen (RecordSource::halte()).
    void halte(const std::vector<int> &zeilen);
    // The rows `erste` to `letzte` are to be shown, known yet or not: they
    // are read (RecordSource::springe()).
    void springe(int erste, int letzte);
    // The list's length is known and every row of it is a row of the
    // model.
    bool laengeBekannt() const;
    // Rows of a list counted told to the view at a time (the rest follow
    // once the window's events ran).
    static constexpr int kZeilenJeSchritt = 250000;
    // Tests: `zeilen` rows told at a time.
    void setZeilenJeSchritt(int zeilen) { m_zeilenJeSchritt = std::max(1, zeilen); }
    // Counts the list's rows (RecordSource::zaehle()).
    void zaehle();
    // Row `row`'s values are at hand (held, buffered or the add-new row);
    // a row that is not shows empty until its values come.
    bool haeltWerte(int row) const;
    // The extra last row for adding.
    bool isNewRow(int row) const;
    // Rows with data (without the add-new row).
    int dataRows() const { return m_shown; }

    // The row as the engine's rules see it.
    QVariant rawValue(int row, int col) const;
    QString displayText(int row, int col) const;
    QVariant fieldValue(int row, const QString &name) const;

    // --- editing ---------------------------------------------------------
    // Row with edits not yet written, -1 for none.
    int bufferRow() const { return m_bufRow; }
    bool isDirty() const {
        return m_bufRow >= 0 && (!m_dirty.isEmpty() || !m_dirtyFields.isEmpty());
    }
    // Writes the buffered row (no-op without edits) in one transaction with
    // the rows of other tables its hooks change. False when the hooks
    // cancelled or the database refused: the row keeps its edits, nothing is
    // written and the refusal was reported once, naming the columns and the
    // reason. A refused row is not tried again (false, nothing said) until
    // it is edited, reverted, or `again` asks for it (the user's Enter, a way
    // out of the view). With `melden` false a refusal is not shown: the
    // caller tells it (refusalText()).
    bool submitRow(bool again = false, bool melden = true);
    // The database refused the buffered row as it stands.
    bool rowRefused() const { return m_rowRefused; }
    // The last refusal: the columns and the reason, as the message shows
    // them; empty while the row is not refused.
    QString refusalText() const { return m_rowRefused ? m_refusalText : QString(); }
    // The refusal, or the question about it, was told in the user's action
    // still running (a click that leaves the table and then the view): the
    // further ways out within it say nothing more. Cleared once the
    // window's events run again.
    bool refusalJustTold() const { return m_rowRefused && m_refusalTold; }
    // The refusal's message told the user that leaving the table writes the
    // row again and asks when that fails: so it stays, through later edits
    // of the row, until the row is written or its edits are dropped.
    bool leavingAsks() const { return m_leavingAsks && isDirty(); }
    void markRefusalTold();
    // Drops the buffered edits (the row shows its stored values again) and
    // any refusal.
    void revertRow();
    // `value` is what the checks last refused for the cell at `index` (as
    // typed or as the checks left it): committing it again would only be
    // refused again.
    bool isRefusedValue(const QModelIndex &index, const QVariant &value) const;
    // Column `col` of row `row` writes into a table where the row has no
    // record to write into (and none is made for it): the cell is read-only.
    bool hasNoRecord(int row, int col) const;
    // The last setData was refused (by a hook or missing permission).
    bool lastEditRefused() const { return m_refused; }
    // The value a refused edit had after the checks (what its editor shows).
    QVariant refusedValue() const { return m_refusedValue; }
    // Deletes the rows (indices into the model) in one transaction after
    // the hooks agreed, with the rows that hang on them; false when deleting
    // is not allowed or the database refused (then no row is gone).
    // `evenIfLocked`: the window's own deletions after its question, which do
    // not depend on the grid's delete permission.
    bool deleteRows(QList<int> rows, bool evenIfLocked = false);

    // The text of the list entry a drop-down edit chose (several entries may
    // share one value); unset while no drop-down edit is being committed.
    const std::optional<QString> &pendingText() const { return m_pendingText; }
    void setPendingText(const std::optional<QString> &text) { m_pendingText = text; }

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // More rows can be asked for: not at the end, no block on its way, and
    // no wait for the first rows ended by the user (RecordSource::brichAb()).
    bool canFetchMore(const QModelIndex &parent) const override;
    // Asks for the next block and returns at once.
    void fetchMore(const QModelIndex &parent) override;
    // Fetches until row `row` is there (or the end), every row, waiting
    // for them as RecordSource::fetchUpTo does.
    bool fetchUpTo(int row);
    void fetchAll();

signals:
    // Rows came, the end was reached or reading failed (RecordSource::
    // lastError()).
    void lesestandGeaendert();

private:
    class Row;
    friend class Row;

    void beginBuffer(int row);
    QVariant bufferedField(int field) const;
    QString applyPattern(const QVariant &raw, const QString &pattern) const;
    const ValueItem *matchItem(const ColumnDef &c, const QString &text, const QVariant &raw) const;
    // One value the row's write stores: where, and what.
    struct Assignment {
        WriteTarget ziel;
        QVariant wert;
    };
    bool collectAssignments(bool neu, std::vector<Assignment> *zuweisungen,
                           Schreibfehler *fehler) const;
    bool writeRow(Schreibfehler *fehler);
    bool insertRecord(const std::vector<Assignment> &zuweisungen, Schreibfehler *fehler);
    bool writeTable(const QString &t, const std::vector<Assignment> &zuweisungen,
                    Schreibfehler *fehler);
    bool insertLinked(const WriteTarget &w, QStringList spalten, QVariantList werte, bool keyNeu,
                      Schreibfehler *fehler);
    QVariant bufferedValue(const QString &name) const;
    std::vector<int> rowKeys() const;
    QVariant bufferedColumnValue(int col) const;
    void report(const QString &was, const QString &fehler) const;
    QString rowError(const Schreibfehler &f) const;
    // The add-new row as the view knows it, and whether the source's rows
    // call for one now.
    bool showsNewRow() const;
    bool neueZeileGehoert() const;
    // The data rows of the list as far as known: its length once known.
    int datenZeilen() const;
    // The result field each column shows, by its name.
    void ordneFelderZu();

    RecordSource *m_source;
    IGridEvents *m_events = nullptr;
    IGridEvents m_noEvents;
    std::vector<ColumnDef> m_columns;
    std::vector<int> m_colField;
    std::vector<HeadingStyle> m_heading;
    int m_shown = 0;
    bool m_neueZeile = false;
    int m_zeilenJeSchritt = kZeilenJeSchritt;
    // More rows to tell the view are on their way.
    bool m_weiterMelden = false;
    // The columns were given their fields (the source knew them).
    bool m_mitFeldern = false;

    bool m_allowUpdate = false;
    bool m_allowAddNew = false;
    bool m_allowDelete = false;
    bool m_alternating = false;
    QColor m_even = Qt::white;
    QColor m_odd = Qt::white;
    QString m_insertTable;
    QVariantMap m_insertValues;
    RowTarget m_deleteTarget;
    std::function<QIcon(const QString &)> m_pictures;

    // Row buffer.
    int m_bufRow = -1;
    std::vector<QVariant> m_buf;
    std::map<int, QVariant> m_bufUnbound;
    QSet<int> m_dirty;  // columns edited
    // Fields the checks set (shown or not): each goes into its own table.
    QSet<int> m_dirtyFields;
    bool m_refused = false;
    QVariant m_refusedValue;
    // The database refused the buffered row as it stands, for this reason.
    bool m_rowRefused = false;
    QString m_refusalText;
    bool m_refusalTold = false;
    bool m_leavingAsks = false;
    // The cell value the checks refused last: as typed and as checked.
    struct RefusedCell {
        int row = -1;
        int col = -1;
        QVariant typed;
        QVariant checked;
    };
    RefusedCell m_refusedCell;
    std::optional<QString> m_pendingText;
};

}  // namespace views

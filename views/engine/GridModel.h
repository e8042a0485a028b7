#pragma once
// The table's model over the record source: display texts through the
// engine's formatting and the columns' patterns and value lists, per-cell
// styles and tips, multi-line headings with sort pictures, and edits that go
// into a row buffer and are written per target table in one transaction.
#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QSet>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "views/engine/IGridEvents.h"
#include "views/engine/ViewDef.h"

namespace views {

class RecordSource;

// The heading styles of a column: plain, or with a sort picture.
enum class HeadingStyle {
    Heading,
    Ascending,
    Descending,
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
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
    // Rows fetched so far shown as rows of the model (after a fetch behind
    // the model's back).
    void syncRows();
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
    bool isDirty() const { return m_bufRow >= 0 && !m_dirty.isEmpty(); }
    // Writes the buffered row (no-op without edits). False when the hooks
    // cancelled or the database refused: the row keeps its edits, nothing is
    // written and a refusal was reported.
    bool submitRow();
    // Drops the buffered edits.
    void revertRow();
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
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    class Row;
    friend class Row;

    void beginBuffer(int row);
    QVariant bufferedField(int field) const;
    QString applyPattern(const QVariant &raw, const QString &pattern) const;
    const ValueItem *matchItem(const ColumnDef &c, const QString &text, const QVariant &raw) const;
    bool writeRow(QString *fehler);
    bool fuegeZeileEin(const std::vector<int> &spalten, QString *fehler);
    bool schreibeTabelle(const QString &t, const std::vector<int> &spalten, QString *fehler);
    bool fuegeVerknuepftEin(const WriteTarget &w, QStringList spalten, QVariantList werte,
                            bool keyNeu, QString *fehler);
    QVariant feldWert(const QString &name) const;
    QVariant spaltenWert(int col) const;
    void report(const QString &was, const QString &fehler) const;
    bool showsNewRow() const;

    RecordSource *m_source;
    IGridEvents *m_events = nullptr;
    IGridEvents m_noEvents;
    std::vector<ColumnDef> m_columns;
    std::vector<int> m_colField;
    std::vector<HeadingStyle> m_heading;
    int m_shown = 0;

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
    bool m_refused = false;
    QVariant m_refusedValue;
    std::optional<QString> m_pendingText;
};

}  // namespace views

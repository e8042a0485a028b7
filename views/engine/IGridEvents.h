#pragma once
// The events of the table, in the order the table raises them. The table
// engine implements them; every hook has a neutral default.
//
// Editing a cell: beforeColEdit (may refuse) -> colEdit when the editor opens
// -> beforeColUpdate when the value is committed (may change it or other
// cells of the row, or cancel: the editor stays open and nothing changes) ->
// the row buffer takes the value -> afterColUpdate -> afterColEdit when the
// editor closes. The first edit of the add-new row raises onAddNew first.
// Writing the row (current row changed, Enter, focus lost, the view left):
// beforeUpdate (may cancel) -> the row's INSERT and UPDATEs and
// writeDependents in one transaction -> afterUpdate or afterInsert. Deleting rows: beforeDelete per row (may
// cancel) -> the DELETEs in one transaction -> afterDelete.
#include <QColor>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

#include "views/engine/RowRef.h"

namespace views {

// A cell's look as the engine answers for a fetch-style column.
struct CellStyle {
    std::optional<QColor> background;
    std::optional<QColor> foreground;
    QString picture;           // picture key; empty: none
    bool pictureOnly = false;  // the picture without the text
    // The text in the cell's background colour (hidden).
    bool hideText = false;
};

class IGridEvents {
public:
    virtual ~IGridEvents() = default;

    // Per-cell answers; they write nothing.
    virtual QVariant unboundColumnFetch(const RowRef &, int /*col*/) { return {}; }
    virtual QString formatText(const RowRef &, int /*col*/, const QVariant &value) {
        return value.toString();
    }
    virtual CellStyle fetchCellStyle(const RowRef &, int /*col*/) { return {}; }
    virtual QString fetchCellTips(const RowRef &, int /*col*/) { return {}; }

    // Editing. `keyCode` is the key that started the edit, 0 for a mouse.
    virtual bool beforeColEdit(int /*col*/, int /*keyCode*/) { return true; }
    virtual void colEdit(int /*col*/) {}
    virtual void afterColEdit(int /*col*/) {}
    virtual void onAddNew(RowBuffer &) {}
    // `value` is the new value and may be changed; `old` the value before.
    virtual void beforeColUpdate(RowBuffer &, int /*col*/, QVariant & /*value*/,
                                 const QVariant & /*old*/, bool & /*cancel*/) {}
    virtual void afterColUpdate(RowBuffer &, int /*col*/) {}

    // Writing and deleting rows.
    virtual void beforeUpdate(RowBuffer &, bool & /*cancel*/) {}
    // Inside the row write's transaction on `db`, after the row's own
    // statements (`neu`: the row was inserted, its new key is in the row):
    // changes the rows of other tables that follow from the row's edits.
    // False (with `fehler`, said to the user) rolls the whole write back.
    virtual bool writeDependents(QSqlDatabase /*db*/, const RowRef &, bool /*neu*/,
                                 QString * /*fehler*/) {
        return true;
    }
    virtual void afterUpdate(const RowRef &) {}
    virtual void afterInsert(const RowRef &) {}
    virtual void beforeDelete(const RowRef &, bool & /*cancel*/) {}
    // Inside the deletion's transaction on `db`, before the row itself goes:
    // removes the rows of other tables that hang on it. False (with `fehler`)
    // rolls the whole deletion back.
    virtual bool deleteDependents(QSqlDatabase /*db*/, const RowRef &, QString * /*fehler*/) {
        return true;
    }
    virtual void afterDelete() {}
    // The write or deletion waits for the write lock another program holds
    // (true; the window's events run meanwhile, the user's input waits), and
    // no longer (false).
    virtual void writeWaits(bool /*waiting*/) {}

    // The header and the selection.
    virtual void headClick(int /*col*/) {}
    // The user dragged column `col` to `width` px.
    virtual void colResize(int /*col*/, int /*width*/) {}
    virtual void selChange() {}
    virtual void rowColChange() {}
};

}  // namespace views

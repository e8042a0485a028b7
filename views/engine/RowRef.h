#pragma once
// One row of the table as the engine's per-cell rules see it: the value and
// display text of a column, and any field of the row's query result, shown
// or not. Edits not yet written are part of the row.
#include <QString>
#include <QVariant>

namespace views {

class RowRef {
public:
    virtual ~RowRef() = default;
    // Row index in the table (the bookmark until the next refresh).
    virtual int row() const = 0;
    // The add-new row at the end of an editable table.
    virtual bool isNewRow() const = 0;
    // The raw value of column `col` (bound field or unbound value).
    virtual QVariant value(int col) const = 0;
    // The display text of column `col`.
    virtual QString text(int col) const = 0;
    // Field `name` of the row (case-insensitive); an invalid QVariant when
    // the result has no such field.
    virtual QVariant field(const QString &name) const = 0;
    virtual bool hasField(const QString &name) const = 0;
};

// A row being edited: its fields can be changed before it is written.
class RowBuffer : public RowRef {
public:
    // Sets field `name` of the row (it is written with the row when a column
    // targets it); false when the result has no such field.
    virtual bool setField(const QString &name, const QVariant &v) = 0;
    // Sets column `col`'s value in the row.
    virtual void setValue(int col, const QVariant &v) = 0;
};

}  // namespace views

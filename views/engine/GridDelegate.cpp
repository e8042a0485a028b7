/*
 * Creates, fills and reads back the cell editors, and handles clicks and tooltips that need no
 * editor. An edit runs from createEditor() through setEditorData() and setModelData() to
 * destroyEditor(), with the model's event receiver told at its start and end. Column definitions
 * come from the model, and changed values go back through setData(), so the delegate stores no
 * cell data. Drop-down items carry both a text and a value; the value is what gets written.
 */
#include "views/engine/GridDelegate.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolTip>
#include <QValidator>

#include <algorithm>

#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"

namespace views {

namespace {

// Puts what is typed in upper case (the ">" of an edit mask).
class GrossValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Changes the text in place, which the line edit then takes over, and accepts all input, so
    // typing is never blocked.
    State validate(QString &input, int &) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// The data width and edit mask of column `c` on a line editor: the mask's
// "&" places limit the length as the data width does.
void setzeEingabegrenzen(QLineEdit *line, const ColumnDef &c) {
    // The smaller of the two limits wins: width 10 with a mask of four "&" allows 4 characters. A
    // width of 0 leaves the mask alone to decide, and with neither the line edit keeps its default
    // length.
    int laenge = c.dataWidth;
    const int maske = static_cast<int>(c.editMask.count(QLatin1Char('&')));
    if (maske > 0)
        laenge = laenge > 0 ? std::min(laenge, maske) : maske;
    if (laenge > 0)
        line->setMaxLength(laenge);
    // The line edit is the validator's parent and deletes it together with the editor.
    if (c.editMask.startsWith(QLatin1Char('>')))
        line->setValidator(new GrossValidator(line));
}

}  // namespace

GridDelegate::GridDelegate(GridModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model) {}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const {
    // The engine may rebuild the column's list as the edit starts.
    if (IGridEvents *ev = m_model->events())
        ev->colEdit(index.column());
    // Fetched after colEdit() so that a list rebuilt there is the one used below.
    const ColumnDef &c = m_model->column(index.column());
    QWidget *editor = nullptr;
    if (c.values.dropDown) {
        auto *box = new QComboBox(parent);
        box->setMaxVisibleItems(c.values.maxVisible);
        // The value is stored as item data, where setEditorData() looks it up and setModelData()
        // reads it. An item without text shows its value instead.
        for (const ValueItem &it : c.values.alle())
            box->addItem(it.text.isEmpty() ? it.value.toString() : it.text, it.value);
        editor = box;
    } else {
        auto *line = new QLineEdit(parent);
        line->setFrame(false);
        setzeEingabegrenzen(line, c);
        editor = line;
    }
    return editor;
}

// Reached for committed and cancelled edits alike, so afterColEdit() does not tell that a value
// was written. The editor is already given up for deletion when it is called.
void GridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const {
    QStyledItemDelegate::destroyEditor(editor, index);
    if (IGridEvents *ev = m_model->events())
        ev->afterColEdit(index.column());
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    const QVariant v = index.data(Qt::EditRole);
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // Looks for the value first, then for its text. When neither is in the list, index -1
        // leaves nothing chosen, which setModelData() takes as a sign to write nothing.
        int i = box->findData(v);
        if (i < 0)
            i = box->findText(v.toString());
        box->setCurrentIndex(i);
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(v.toString());
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                const QModelIndex &index) const {
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // Nothing chosen (the cell's value is not in the list): the cell
        // keeps its value.
        if (box->currentIndex() < 0)
            return;
        // The chosen text is set for this one setData() call, which itself passes on just the
        // value. It must be cleared afterwards, or a later write would still find it.
        m_model->setPendingText(box->currentText());
        model->setData(index, box->currentData(), Qt::EditRole);
        m_model->setPendingText(std::nullopt);
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

// Reads the editor without writing to the model. Where setModelData() would leave the cell alone,
// the result is an invalid QVariant; an empty line edit gives an empty string instead.
QVariant GridDelegate::editorValue(QWidget *editor) const {
    if (auto *box = qobject_cast<QComboBox *>(editor))
        return box->currentIndex() < 0 ? QVariant() : box->currentData();
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line->text();
    return QVariant();
}

// A key the handler consumes does not reach the base class, which would otherwise act on keys such
// as Tab, Enter and Esc by committing or closing the editor.
bool GridDelegate::eventFilter(QObject *watched, QEvent *event) {
    // The window's key handling sees the editor's keys first.
    if (event->type() == QEvent::KeyPress && m_keyHandler &&
        m_keyHandler(static_cast<QKeyEvent *>(event)))
        return true;
    return QStyledItemDelegate::eventFilter(watched, event);
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                               const QStyleOptionViewItem &option, const QModelIndex &index) {
    const ColumnDef &c = m_model->column(index.column());
    if (event->type() == QEvent::MouseButtonRelease && c.values.cycleOnClick &&
        !c.values.items.empty() && (model->flags(index) & Qt::ItemIsEditable)) {
        // A click is an edit begun with the mouse; the engine may refuse it.
        if (IGridEvents *ev = m_model->events(); ev && !ev->beforeColEdit(index.column(), 0))
            return true;
        const QVariant jetzt = m_model->rawValue(index.row(), index.column());
        // A local copy, so the list stays valid during setData() even if the column's definition
        // changes meanwhile.
        const std::vector<ValueItem> items = c.values.alle();
        // Values are compared as strings, so a number matches its text form. After the last item
        // the modulo leads back to the first: with three items, index 2 gives 3 % 3 = 0. A value
        // not in the list also goes to the first item.
        size_t next = 0;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].value.toString() == jetzt.toString()) {
                next = (i + 1) % items.size();
                break;
            }
        model->setData(index, items[next].value, Qt::EditRole);
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool GridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                             const QStyleOptionViewItem &option, const QModelIndex &index) {
    auto *grid = qobject_cast<GridView *>(view);
    if (event && event->type() == QEvent::ToolTip && grid && index.isValid() &&
        index.column() < m_model->columns() && m_model->column(index.column()).freeText) {
        const QString text = index.data(Qt::DisplayRole).toString();
        // A text that fits gets no special tooltip and goes on to the base class.
        if (grid->cellWidthFor(text) > grid->columnWidth(index.column())) {
            // The whole text as typed (also where it looks like markup),
            // and the column's own explanation below it.
            QString tipp = QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped();
            const QString regel = index.data(Qt::ToolTipRole).toString();
            if (!regel.isEmpty())
                tipp += QStringLiteral("<br>") + regel.toHtmlEscaped();
            tipp += QStringLiteral("</p>");
            // The cell's rectangle is passed along so that the tooltip disappears once the mouse
            // leaves the cell.
            QToolTip::showText(event->globalPos(), tipp, view->viewport(), option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace views

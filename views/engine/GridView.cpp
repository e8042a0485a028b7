#include "views/engine/GridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "views/engine/GridDelegate.h"
#include "views/engine/GridModel.h"

namespace views {

GridView::GridView(QWidget *parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameShape(QFrame::NoFrame);
    setWordWrap(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setMinimumWidth(14);
    verticalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (m_model && m_model->events())
            m_model->events()->headClick(col);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int neu) {
        if (m_headerPressed && m_model && m_model->events())
            m_model->events()->colResize(col, neu);
    });
}

void GridView::setGridModel(GridModel *model) {
    m_model = model;
    setModel(model);
    if (!m_delegate || m_delegate->parent() != this) {
        m_delegate = new GridDelegate(model, this);
        m_delegate->setKeyHandler(m_keyHandler);
        setItemDelegate(m_delegate);
    }
    connect(model, &QAbstractItemModel::modelReset, this, &GridView::applyColumnLayout);
}

void GridView::setRowSelect(bool allow, bool multi) {
    m_rowSelect = allow;
    m_multi = multi;
    clearSelection();
    setSelectionMode(!allow  ? QAbstractItemView::NoSelection
                     : multi ? QAbstractItemView::MultiSelection
                             : QAbstractItemView::SingleSelection);
}

void GridView::setMarqueeStyle(int style) {
    m_marquee = style;
}

void GridView::setHeadLines(int lines) {
    const int zeile = fontMetrics().lineSpacing();
    horizontalHeader()->setFixedHeight(std::max(1, lines) * zeile + 6);
}

void GridView::applyColumnLayout() {
    if (!m_model)
        return;
    for (int c = 0; c < m_model->columns(); ++c) {
        const ColumnDef &s = m_model->column(c);
        setColumnHidden(c, !s.visible);
        horizontalHeader()->setSectionResizeMode(c, s.allowSizing ? QHeaderView::Interactive
                                                                  : QHeaderView::Fixed);
        // A heading with its sort picture keeps its whole caption.
        int breite = s.width;
        if (s.visible && m_model->headerData(c, Qt::Horizontal, Qt::DecorationRole).isValid())
            breite = std::max(breite, horizontalHeader()->sectionSizeHint(c));
        setColumnWidth(c, breite);
    }
    horizontalHeader()->setStretchLastSection(true);
}

QList<int> GridView::selectedRowIndexes() const {
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int GridView::firstVisibleRow() const {
    return rowAt(0);
}

void GridView::setFirstVisibleRow(int row) {
    if (!m_model || row < 0)
        return;
    while (row >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    if (row >= m_model->rowCount())
        return;
    // The scroll range follows the rows fetched just now.
    updateGeometries();
    verticalScrollBar()->setValue(row);
}

void GridView::scrollToFirstRow() {
    updateGeometries();
    verticalScrollBar()->setValue(0);
}

void GridView::setKeyHandler(std::function<bool(QKeyEvent *)> handler) {
    m_keyHandler = std::move(handler);
    if (m_delegate)
        m_delegate->setKeyHandler(m_keyHandler);
}

bool GridView::commitEditor(bool unlessRefused) {
    if (!isEditing())
        return true;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    if (unlessRefused && m_model && m_delegate &&
        m_model->istAbgelehnt(currentIndex(), m_delegate->editorValue(editor)))
        return false;
    commitData(editor);
    m_keepEditor = false;
    return !(m_model && m_model->lastEditRefused());
}

void GridView::closeOpenEditor() {
    if (!isEditing())
        return;
    if (QWidget *editor = indexWidget(currentIndex()))
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool GridView::event(QEvent *event) {
    // Before the widget's own Tab handling moves the focus.
    if (event->type() == QEvent::KeyPress && m_keyHandler &&
        m_keyHandler(static_cast<QKeyEvent *>(event)))
        return true;
    return QTableView::event(event);
}

void GridView::keyPressEvent(QKeyEvent *event) {
    // Delete with whole rows selected: the table deletes them itself where
    // the view allows it.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && m_model &&
        m_model->allowDelete()) {
        const QList<int> rows = selectedRowIndexes();
        if (!rows.isEmpty()) {
            m_model->deleteRows(rows);
            clearSelection();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

bool GridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
    if (!index.isValid() || !m_model || !(m_model->flags(index) & Qt::ItemIsEditable))
        return QTableView::edit(index, trigger, event);
    const bool startet = trigger == AnyKeyPressed || trigger == EditKeyPressed ||
                         trigger == DoubleClicked || trigger == SelectedClicked ||
                         trigger == AllEditTriggers;
    // Another row is edited only once the pending one is written.
    if (startet && state() != EditingState && m_model->isDirty() &&
        index.row() != m_model->bufferRow() && !m_model->submitRow())
        return false;
    if (startet && state() != EditingState && m_model->events()) {
        int taste = 0;
        if (event && event->type() == QEvent::KeyPress)
            taste = static_cast<QKeyEvent *>(event)->key();
        if (!m_model->events()->beforeColEdit(index.column(), taste))
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

void GridView::commitData(QWidget *editor) {
    QTableView::commitData(editor);
    m_keepEditor = m_model && m_model->lastEditRefused();
    // The refused text as the checks left it (a name upper-cased).
    if (m_keepEditor)
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(m_model->refusedValue().toString());
}

void GridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    if (m_keepEditor) {
        // The value was refused: the editor stays with the typed text.
        m_keepEditor = false;
        editor->setFocus();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    if (!m_model)
        return;
    const int puffer = m_model->bufferRow();
    if (previous.isValid() && current.row() != previous.row() && m_model->isDirty() &&
        current.row() != puffer && !m_model->submitRow()) {
        // The row was not written: the current cell goes back to it.
        selectionModel()->setCurrentIndex(m_model->index(puffer, previous.column()),
                                          QItemSelectionModel::NoUpdate);
        return;
    }
    if (m_model->events())
        m_model->events()->rowColChange();
}

void GridView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) {
    QTableView::selectionChanged(selected, deselected);
    if (m_model && m_model->events())
        m_model->events()->selChange();
}

bool GridView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_headerPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_headerPressed = false;
    } else if (watched == verticalHeader()->viewport() && !m_rowSelect) {
        // Without row selection the record selectors select nothing.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseMove)
            return true;
    }
    return QTableView::eventFilter(watched, event);
}

}  // namespace views

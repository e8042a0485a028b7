#pragma once
// Cell editors of the table: a line edit, or a drop-down list of the
// column's value list; a click steps a cycling column to its next value.
// A free-text cell cut by its column's width shows its whole text as its
// tooltip.
#include <QStyledItemDelegate>

#include <functional>

class QKeyEvent;

namespace views {

class GridModel;

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(GridModel *model, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    // The value committing `editor` would give the cell.
    QVariant editorValue(QWidget *editor) const;
    // Keys pressed in an open editor go to `handler` first; true consumes.
    void setKeyHandler(std::function<bool(QKeyEvent *)> handler) {
        m_keyHandler = std::move(handler);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GridModel *m_model;
    std::function<bool(QKeyEvent *)> m_keyHandler;
};

}  // namespace views

#pragma once
// The navigation tree widget (TreeView1): nodes found by their key, added
// under a parent at the end or, for parents whose children are kept sorted,
// at their place by text; pictures by image key that swap when a node opens
// or closes; the mouse and drag events handed to the window's handlers.
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QTreeWidget>

#include <functional>

class QDrag;

namespace mainwindow {

// How a node keeps its children.
enum class ChildOrder {
    Insertion,  // in the order they were added
    Numbers,    // by text, numbers by their value (sensor groups, serials; Nummernvergleich)
    German,     // by text in the German collation of the site database (names)
};

// The window's handlers of the tree's mouse and drag events.
class NavTreeEvents {
public:
    virtual ~NavTreeEvents() = default;
    virtual void treeMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods,
                               const QPoint &pos) = 0;
    // True when the move started a drag.
    virtual bool treeMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods,
                               const QPoint &pos) = 0;
    virtual void treeMouseUp() = 0;
    // The drag icon key for the pointer at `pos`: "DragSO", "DragMP" or
    // "DragStop".
    virtual QString treeDragOver(const QPoint &pos) = 0;
    virtual void treeDragDrop(const QPoint &pos) = 0;
    // A click on a node, or a key moving to one (an arrow, Home, End, its
    // name typed), is about to select it and show its view: false keeps the
    // selection and the view as they are.
    virtual bool treeMayLeave() { return true; }
};

class NavTree : public QTreeWidget {
    Q_OBJECT
public:
    // Mime type of a dragged node; the data is the node's key.
    static const QString kDragMime;

    explicit NavTree(QWidget *parent = nullptr);

    void setEvents(NavTreeEvents *events) { m_events = events; }

    // The node with `key`, null when there is none.
    QTreeWidgetItem *node(const QString &key) const { return m_index.value(key); }
    bool exists(const QString &key) const { return m_index.contains(key); }

    // Adds a node under `parent` (null: top level). A node with a non-empty
    // key that exists already is not added again (null is returned).
    QTreeWidgetItem *add(QTreeWidgetItem *parent, const QString &key, const QString &text,
                         const QString &image, const QString &expandedImage = QString(),
                         ChildOrder order = ChildOrder::Insertion);
    // The same under the node with `parentKey`; null when that node is missing.
    QTreeWidgetItem *add(const QString &parentKey, const QString &key, const QString &text,
                         const QString &image, const QString &expandedImage = QString(),
                         ChildOrder order = ChildOrder::Insertion);
    // Removes the node with its children; a missing key is ignored.
    void remove(const QString &key);
    void remove(QTreeWidgetItem *item);
    void removeChildren(QTreeWidgetItem *item);
    // Removes every node.
    void removeAll();
    // The width (px) the shown nodes' names need, with their indentation,
    // the frame and a vertical scroll bar.
    int namesWidth() const;

    // Replaces the text; in a sorted parent the node moves to its place.
    void setNodeText(QTreeWidgetItem *item, const QString &text);
    // Gives `item` the text `text` broken into lines that fit the tree's
    // width where the node stands, again as the width changes (the node
    // keeps its place): a sign the user must read whole in a narrow tree.
    void setUmbrochenerText(QTreeWidgetItem *item, const QString &text);
    // Sets the pictures (the expanded one defaults to `image`).
    void setImage(QTreeWidgetItem *item, const QString &image,
                  const QString &expandedImage = QString());

    static QString key(const QTreeWidgetItem *item);
    static QString imageKey(const QTreeWidgetItem *item);
    static QString expandedImageKey(const QTreeWidgetItem *item);
    // The picture under `key` (empty when the key names none).
    static QIcon picture(const QString &key);

    // The selected node (null when none).
    QTreeWidgetItem *selectedNode() const;
    // Selects `item` without a node click.
    void selectNode(QTreeWidgetItem *item);

    // The node under the drop pointer is marked (null: no mark).
    void setDropHighlight(QTreeWidgetItem *item);
    QTreeWidgetItem *dropHighlight() const { return m_dropHighlight; }

    // Runs a drag that the handlers start; the default runs QDrag::exec.
    // Tests replace it to look at the drag instead of running it.
    std::function<void(QDrag *)> dragRunner;
    // Starts a drag of the node `key`: its own picture goes with the pointer,
    // and the drag icon (the cursor) is `allowedIcon` over an allowed target
    // and "DragStop" elsewhere.
    void startDrag(const QString &key, const QString &allowedIcon);

signals:
    // F5 in the tree: what could not be read is to be read again.
    void aktualisierenGewuenscht();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    // A key that moves to another node chooses it as a click does.
    void keyPressEvent(QKeyEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    void index(QTreeWidgetItem *item);
    void unindex(QTreeWidgetItem *item);
    void insertSorted(QTreeWidgetItem *parent, QTreeWidgetItem *item);
    void showPicture(QTreeWidgetItem *item);
    bool dragOver(QDropEvent *e);
    // Breaks the whole text of `item` (setUmbrochenerText) for the width.
    void brichUm(QTreeWidgetItem *item);
    // Selects `ziel` and shows its view, as a click on it.
    void waehle(QTreeWidgetItem *ziel);

    QHash<QString, QTreeWidgetItem *> m_index;
    NavTreeEvents *m_events = nullptr;
    QTreeWidgetItem *m_dropHighlight = nullptr;
    QPoint m_pressPos;
    // The viewport's width the texts were broken for, and the nodes whose
    // texts are broken.
    int m_umbruchBreite = -1;
    QList<QPersistentModelIndex> m_umbrochen;
    // The press made its click itself (the user was asked on the way out of
    // the table): its release, should it still come, makes none.
    bool m_klickGemacht = false;
};

}  // namespace mainwindow

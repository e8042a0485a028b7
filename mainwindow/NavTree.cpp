#include "mainwindow/NavTree.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCollator>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>

#include "platform/ui/Ui.h"
#include "sitedb/Sortierung.h"

namespace mainwindow {

namespace {

constexpr int kKeyRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kExpandedImageRole = Qt::UserRole + 2;
constexpr int kOrderRole = Qt::UserRole + 3;

ChildOrder childOrder(const QTreeWidgetItem *parent) {
    return parent ? static_cast<ChildOrder>(parent->data(0, kOrderRole).toInt())
                  : ChildOrder::Insertion;
}

int compareTexts(ChildOrder order, const QString &a, const QString &b) {
    if (order == ChildOrder::German) {
        static const QCollator collator = [] {
            QCollator c(QLocale(QLocale::German, QLocale::Germany));
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        return collator.compare(a, b);
    }
    return Nummernvergleich(a, b);
}

}  // namespace

const QString NavTree::kDragMime = QStringLiteral("application/x-corvane-treekey");

NavTree::NavTree(QWidget *parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    // Node texts are never cut (a six-digit serial group is long): the
    // column takes the widest text, a narrow tree scrolls sideways.
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setIndentation(16);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setAutoScroll(true);
    viewport()->setMouseTracking(true);
    connect(this, &QTreeWidget::itemExpanded, this, &NavTree::showPicture);
    connect(this, &QTreeWidget::itemCollapsed, this, &NavTree::showPicture);
    dragRunner = [](QDrag *drag) { drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction); };
}

QIcon NavTree::picture(const QString &key) {
    static QHash<QString, QIcon> cache;
    if (key.isEmpty())
        return QIcon();
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, QIcon(QStringLiteral(":/tree/") + key + QStringLiteral(".png")));
    return *it;
}

QString NavTree::key(const QTreeWidgetItem *item) {
    return item ? item->data(0, kKeyRole).toString() : QString();
}

QString NavTree::imageKey(const QTreeWidgetItem *item) {
    return item ? item->data(0, kImageRole).toString() : QString();
}

QString NavTree::expandedImageKey(const QTreeWidgetItem *item) {
    return item ? item->data(0, kExpandedImageRole).toString() : QString();
}

void NavTree::showPicture(QTreeWidgetItem *item) {
    const QString k = item->isExpanded() ? expandedImageKey(item) : imageKey(item);
    item->setIcon(0, picture(k));
}

void NavTree::setImage(QTreeWidgetItem *item, const QString &image, const QString &expandedImage) {
    if (!item)
        return;
    item->setData(0, kImageRole, image);
    item->setData(0, kExpandedImageRole, expandedImage.isEmpty() ? image : expandedImage);
    showPicture(item);
}

void NavTree::index(QTreeWidgetItem *item) {
    const QString k = key(item);
    if (!k.isEmpty())
        m_index.insert(k, item);
}

void NavTree::unindex(QTreeWidgetItem *item) {
    for (int i = 0; i < item->childCount(); ++i)
        unindex(item->child(i));
    const QString k = key(item);
    if (!k.isEmpty() && m_index.value(k) == item)
        m_index.remove(k);
    if (m_dropHighlight == item)
        m_dropHighlight = nullptr;
}

void NavTree::insertSorted(QTreeWidgetItem *parent, QTreeWidgetItem *item) {
    const ChildOrder order = childOrder(parent);
    if (!parent) {
        addTopLevelItem(item);
        return;
    }
    // After every child whose text is not after its own: equal texts stay in
    // the order they came. The children stand in order, so the place is
    // found by halving; a node after the last one (rows read in order) at
    // once.
    int at = parent->childCount();
    if (order != ChildOrder::Insertion && at > 0) {
        const QString text = item->text(0);
        auto vor = [&](int i) { return compareTexts(order, text, parent->child(i)->text(0)) < 0; };
        if (vor(at - 1)) {
            int von = 0;
            int bis = at - 1;
            while (von < bis) {
                const int mitte = von + (bis - von) / 2;
                if (vor(mitte))
                    bis = mitte;
                else
                    von = mitte + 1;
            }
            at = von;
        }
    }
    parent->insertChild(at, item);
}

QTreeWidgetItem *NavTree::add(QTreeWidgetItem *parent, const QString &key, const QString &text,
                              const QString &image, const QString &expandedImage,
                              ChildOrder order) {
    if (!key.isEmpty() && m_index.contains(key))
        return nullptr;
    auto *item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kKeyRole, key);
    item->setData(0, kOrderRole, static_cast<int>(order));
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    insertSorted(parent, item);
    setImage(item, image, expandedImage);
    index(item);
    return item;
}

QTreeWidgetItem *NavTree::add(const QString &parentKey, const QString &key, const QString &text,
                              const QString &image, const QString &expandedImage,
                              ChildOrder order) {
    QTreeWidgetItem *parent = nullptr;
    if (!parentKey.isEmpty()) {
        parent = node(parentKey);
        if (!parent)
            return nullptr;
    }
    return add(parent, key, text, image, expandedImage, order);
}

void NavTree::remove(const QString &key) {
    remove(node(key));
}

void NavTree::remove(QTreeWidgetItem *item) {
    if (!item)
        return;
    // A removed selected node leaves no node selected (the view would
    // otherwise select a neighbour).
    bool selected = false;
    for (QTreeWidgetItem *n = selectedNode(); n && !selected; n = n->parent())
        selected = n == item;
    unindex(item);
    delete item;
    if (selected) {
        clearSelection();
        setCurrentItem(nullptr);
    }
}

void NavTree::removeChildren(QTreeWidgetItem *item) {
    if (!item)
        return;
    while (item->childCount() > 0)
        remove(item->child(item->childCount() - 1));
}

void NavTree::removeAll() {
    m_index.clear();
    m_dropHighlight = nullptr;
    clear();
}

int NavTree::namesWidth() const {
    return sizeHintForColumn(0) + 2 * frameWidth() + verticalScrollBar()->sizeHint().width() + 4;
}

void NavTree::setNodeText(QTreeWidgetItem *item, const QString &text) {
    if (!item || item->text(0) == text)
        return;
    item->setText(0, text);
    QTreeWidgetItem *parent = item->parent();
    if (childOrder(parent) == ChildOrder::Insertion)
        return;
    const bool expanded = item->isExpanded();
    const bool selected = currentItem() == item;
    parent->removeChild(item);
    insertSorted(parent, item);
    item->setExpanded(expanded);
    if (selected)
        setCurrentItem(item);
}

namespace {

// The whole text of a node whose text is broken into lines.
constexpr int kGanzerText = Qt::UserRole + 40;

int breitesteZeile(const QString &text, const QFontMetrics &fm) {
    int breit = 0;
    for (const QString &z : text.split(QLatin1Char('\n')))
        breit = std::max(breit, fm.horizontalAdvance(z));
    return breit;
}

// `text` in lines of at most `breite` px, broken between words (a word
// wider than that stands on a line of its own).
QString umbrochen(const QString &text, const QFontMetrics &fm, int breite) {
    QStringList zeilen;
    QString zeile;
    for (const QString &wort : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString laenger = zeile.isEmpty() ? wort : zeile + QLatin1Char(' ') + wort;
        if (zeile.isEmpty() || fm.horizontalAdvance(laenger) <= breite) {
            zeile = laenger;
            continue;
        }
        zeilen << zeile;
        zeile = wort;
    }
    if (!zeile.isEmpty())
        zeilen << zeile;
    return zeilen.join(QLatin1Char('\n'));
}

}  // namespace

void NavTree::setUmbrochenerText(QTreeWidgetItem *item, const QString &text) {
    if (!item)
        return;
    item->setData(0, kGanzerText, text);
    const QPersistentModelIndex platz(indexFromItem(item));
    if (!m_umbrochen.contains(platz))
        m_umbrochen.append(platz);
    brichUm(item);
}

void NavTree::brichUm(QTreeWidgetItem *item) {
    const QString ganz = item->data(0, kGanzerText).toString();
    if (ganz.isEmpty())
        return;
    int tiefe = rootIsDecorated() ? 1 : 0;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++tiefe;
    const QFontMetrics fm(item->font(0));
    QStyleOptionViewItem o;
    initViewItemOption(&o);
    const QModelIndex platz = indexFromItem(item);
    // The picture and the margins: the node's width without its text.
    const int ohneText =
        itemDelegateForIndex(platz)->sizeHint(o, platz).width() - breitesteZeile(item->text(0), fm);
    const int breite =
        std::max(viewport()->width() - tiefe * indentation() - ohneText, fm.averageCharWidth() * 6);
    const QString text = umbrochen(ganz, fm, breite);
    if (item->text(0) != text)
        item->setText(0, text);
}

bool NavTree::viewportEvent(QEvent *e) {
    if (e->type() == QEvent::Resize && viewport()->width() != m_umbruchBreite) {
        m_umbruchBreite = viewport()->width();
        // Nodes removed since are gone from the list.
        m_umbrochen.removeIf([](const QPersistentModelIndex &i) { return !i.isValid(); });
        for (const QPersistentModelIndex &i : std::as_const(m_umbrochen))
            brichUm(itemFromIndex(i));
    }
    return QTreeWidget::viewportEvent(e);
}

QTreeWidgetItem *NavTree::selectedNode() const {
    const QList<QTreeWidgetItem *> sel = selectedItems();
    return sel.isEmpty() ? nullptr : sel.first();
}

void NavTree::selectNode(QTreeWidgetItem *item) {
    if (item)
        setCurrentItem(item);
    else
        clearSelection();
}

void NavTree::setDropHighlight(QTreeWidgetItem *item) {
    if (m_dropHighlight == item)
        return;
    if (m_dropHighlight) {
        m_dropHighlight->setBackground(0, QBrush());
        m_dropHighlight->setForeground(0, QBrush());
    }
    m_dropHighlight = item;
    if (item) {
        item->setBackground(0, palette().brush(QPalette::Highlight));
        item->setForeground(0, palette().brush(QPalette::HighlightedText));
    }
}

void NavTree::startDrag(const QString &key, const QString &allowedIcon) {
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(kDragMime, key.toUtf8());
    drag->setMimeData(mime);
    drag->setPixmap(picture(imageKey(node(key))).pixmap(16, 16));
    drag->setHotSpot(QPoint(-8, -8));
    const QPixmap stop = picture(QStringLiteral("DragStop")).pixmap(32, 32);
    drag->setDragCursor(picture(allowedIcon).pixmap(32, 32), Qt::MoveAction);
    drag->setDragCursor(stop, Qt::CopyAction);
    drag->setDragCursor(stop, Qt::IgnoreAction);
    dragRunner(drag);
    drag->deleteLater();
}

void NavTree::mousePressEvent(QMouseEvent *e) {
    m_pressPos = e->position().toPoint();
    m_klickGemacht = false;
    // A press on a node's text (not its expand mark) leaves the view shown.
    const QModelIndex unter = indexAt(m_pressPos);
    if (m_events && e->button() == Qt::LeftButton && unter.isValid() &&
        m_pressPos.x() >= visualRect(unter).left()) {
        // Leaving the table may write its row again and refill the node's
        // branch: the node is found again by its key.
        const QString schluessel = key(itemFromIndex(unter));
        const int gefragt = platform::dialogsShown();
        if (!m_events->treeMayLeave()) {
            e->accept();
            return;
        }
        if (platform::dialogsShown() != gefragt) {
            // The user answered a question on the way out: the mouse button
            // came up over its box, so this press gets no release and Qt
            // makes no click of it. The click is made here, or the tree
            // would show the node while the table still shows the view
            // before.
            QTreeWidgetItem *ziel = schluessel.isEmpty() ? itemAt(m_pressPos) : node(schluessel);
            m_klickGemacht = true;
            e->accept();
            waehle(ziel);
            return;
        }
    }
    // The handler sees the selection as it was before this press.
    if (m_events)
        m_events->treeMouseDown(e->button(), e->modifiers(), e->position().toPoint());
    QTreeWidget::mousePressEvent(e);
}

void NavTree::mouseMoveEvent(QMouseEvent *e) {
    // A press that has not moved far yet is still a click.
    const bool nah = (e->position().toPoint() - m_pressPos).manhattanLength() <
                     QApplication::startDragDistance();
    if (e->buttons() != Qt::NoButton && nah) {
        QTreeWidget::mouseMoveEvent(e);
        return;
    }
    if (m_events && m_events->treeMouseMove(e->buttons(), e->modifiers(), e->position().toPoint()))
        return;
    QTreeWidget::mouseMoveEvent(e);
}

void NavTree::mouseReleaseEvent(QMouseEvent *e) {
    if (m_events)
        m_events->treeMouseUp();
    if (m_klickGemacht) {
        m_klickGemacht = false;
        e->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(e);
}

void NavTree::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F5 && e->modifiers() == Qt::NoModifier) {
        e->accept();
        emit aktualisierenGewuenscht();
        return;
    }
    QTreeWidgetItem *vorher = currentItem();
    // Arrows, Home, End, the page keys and a typed name move the current node.
    QTreeWidget::keyPressEvent(e);
    QTreeWidgetItem *ziel = currentItem();
    if (!m_events || !ziel || ziel == vorher)
        return;
    // The tree shows the node the table stands for while the table is asked
    // to let its view go (it may ask the user); leaving it may write its row
    // again and refill the node's branch, so the node is found again by its
    // key, a node without one by its place.
    const QString schluessel = key(ziel);
    const QPersistentModelIndex platz = indexFromItem(ziel);
    if (vorher)
        setCurrentItem(vorher);
    if (!m_events->treeMayLeave())
        return;
    waehle(schluessel.isEmpty() ? itemFromIndex(platz) : node(schluessel));
}

void NavTree::waehle(QTreeWidgetItem *ziel) {
    if (!ziel)
        return;
    setCurrentItem(ziel);
    emit itemClicked(ziel, 0);
}

// An allowed target takes the node as a move; any other place takes it as a
// copy, so that the drop still arrives (and selects the node under it) while
// the cursor shows "DragStop".
bool NavTree::dragOver(QDropEvent *e) {
    if (!m_events || !e->mimeData()->hasFormat(kDragMime))
        return false;
    const QString icon = m_events->treeDragOver(e->position().toPoint());
    e->setDropAction(icon == QLatin1String("DragStop") ? Qt::CopyAction : Qt::MoveAction);
    e->accept();
    return true;
}

void NavTree::dragEnterEvent(QDragEnterEvent *e) {
    if (!dragOver(e))
        e->ignore();
}

void NavTree::dragMoveEvent(QDragMoveEvent *e) {
    // The base scrolls the tree when the pointer is near an edge.
    QTreeWidget::dragMoveEvent(e);
    if (!dragOver(e))
        e->ignore();
}

void NavTree::dragLeaveEvent(QDragLeaveEvent *e) {
    setDropHighlight(nullptr);
    QTreeWidget::dragLeaveEvent(e);
}

void NavTree::dropEvent(QDropEvent *e) {
    stopAutoScroll();
    if (!m_events || !e->mimeData()->hasFormat(kDragMime)) {
        e->ignore();
        return;
    }
    m_events->treeDragDrop(e->position().toPoint());
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

}  // namespace mainwindow

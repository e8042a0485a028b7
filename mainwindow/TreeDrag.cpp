// Expanding an area or object reads its full content; dragging an object
// onto an area or a point onto an object moves it.
#include "mainwindow/MainWindow.h"
#include "mainwindow/NavTree.h"
#include "mainwindow/TreeView1.h"
#include "sitedb/Kilometrierung.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Typen.h"

namespace mainwindow {

namespace {

NavTree *tree() {
    MainWindow *form = treeZustand().TreeForm;
    return form ? form->TreeView1() : nullptr;
}

QString dragIcon(const QTreeWidgetItem *target) {
    const TreeModulZustand &z = treeZustand();
    if (!target)
        return QStringLiteral("DragStop");
    const QString key = NavTree::key(target);
    if (z.bDragSObjekt && key.startsWith(QLatin1Char('E')))
        return QStringLiteral("DragSO");
    if (z.bDragMesspunkt && key.startsWith(QLatin1String("SO")))
        return QStringLiteral("DragMP");
    return QStringLiteral("DragStop");
}

}  // namespace

void TreeView1_ExpandNode(QTreeWidgetItem *node, MainWindow &form) {
    TreeModulZustand &z = treeZustand();
    if (!node)
        return;
    form.setBusyCursor(true);
    const QString key = NavTree::key(node);
    if (key.contains(QLatin1Char('E'))) {
        form.sel.BereichName = node->text(0);
        form.sel.BereichID = keyNummer(key);
        TreeView1_Fill_Schutzobjekte(form.sel.BereichID, true);
    }
    if (key.contains(QLatin1String("SO"))) {
        QTreeWidgetItem *bereich = node->parent();
        form.sel.SObjektName = node->text(0);
        form.sel.SObjektID = keyNummer(key);
        form.sel.BereichID = keyNummer(NavTree::key(bereich));
        form.sel.BereichName = bereich ? bereich->text(0) : QString();
        Lade_Typen(form.sel.BereichID);
        if (node->childCount() < 2 && !z.TreeFillAktiv)
            TreeView1_Fill_Messpunkte(form.sel.SObjektID, true);
    }
    form.setBusyCursor(false);
    z.TreeFillAktiv = false;
}

void TreeView1_OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint &pos,
                           MainWindow &form) {
    if (button == Qt::LeftButton)
        TreeView1_DragSelect(pos, form);
}

void TreeView1_DragSelect(const QPoint &pos, MainWindow &form) {
    TreeModulZustand &z = treeZustand();
    NavTree *t = form.TreeView1();
    QTreeWidgetItem *node = t->itemAt(pos);
    if (!node || node != t->selectedNode())
        return;
    const QString key = NavTree::key(node);
    z.bDragSObjekt = key.startsWith(QLatin1String("SO"));
    z.bDragMesspunkt = key.startsWith(QLatin1String("MP"));
    z.sDragKey = z.bDragSObjekt || z.bDragMesspunkt ? key : QString();
}

bool TreeView1_OnMouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers, const QPoint &pos) {
    TreeModulZustand &z = treeZustand();
    if (button == Qt::NoButton) {
        z.bDragSObjekt = false;
        z.bDragMesspunkt = false;
        return false;
    }
    NavTree *t = tree();
    if (!t || button != Qt::LeftButton || !(z.bDragSObjekt || z.bDragMesspunkt))
        return false;
    QTreeWidgetItem *node = t->itemAt(pos);
    if (!node)
        return false;
    z.sDragIcon = dragIcon(node);
    t->startDrag(z.sDragKey, z.bDragSObjekt ? QStringLiteral("DragSO") : QStringLiteral("DragMP"));
    return true;
}

QString TreeView1_OnDragOver(const QPoint &pos) {
    TreeModulZustand &z = treeZustand();
    NavTree *t = tree();
    if (!t || !(z.bDragSObjekt || z.bDragMesspunkt))
        return QStringLiteral("DragStop");
    QTreeWidgetItem *node = t->itemAt(pos);
    t->setDropHighlight(node);
    z.sDragIcon = dragIcon(node);
    return z.sDragIcon;
}

void TreeView1_OnDragDrop(const QPoint &pos) {
    TreeModulZustand &z = treeZustand();
    NavTree *t = tree();
    if (!t)
        return;
    QTreeWidgetItem *node = t->itemAt(pos);
    if (!node) {
        z.bDragSObjekt = false;
        t->setDropHighlight(nullptr);
        return;
    }
    t->selectNode(node);
    const QString ziel = NavTree::key(node);
    if (z.bDragSObjekt) {
        if (ziel.startsWith(QLatin1Char('E')))
            Verschiebe_SObjekt(z.sDragKey, ziel);
        z.bDragSObjekt = false;
    }
    if (z.bDragMesspunkt) {
        if (ziel.startsWith(QLatin1String("SO")))
            Verschiebe_Messpunkt(z.sDragKey, ziel);
        z.bDragMesspunkt = false;
    }
    z.sDragKey.clear();
    t->setDropHighlight(nullptr);
}

}  // namespace mainwindow

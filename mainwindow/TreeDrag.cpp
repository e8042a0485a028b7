// Expanding an area or object reads its full content; dragging an object
// onto an area or a point onto an object moves it.
#include "mainwindow/Log.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/NavTree.h"
#include "mainwindow/TreeView1.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Kilometrierung.h"
#include "sitedb/Lookups.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Selection.h"
#include "sitedb/Typen.h"

namespace mainwindow {

namespace {

// A result other than null also proves that TreeForm is set; TreeView1_OnDragDrop relies on this
// when it dereferences the form.
NavTree *tree() {
    MainWindow *form = treeZustand().TreeForm;
    return form ? form->TreeView1() : nullptr;
}

// Names the drag icon for a target from the drag flags, which must be set before. While an object
// is dragged, E7 gives DragSO, but SO12 or empty space gives DragStop.
QString dragIcon(const QTreeWidgetItem *target) {
    const TreeModulState &z = treeZustand();
    if (!target)
        return QStringLiteral("DragStop");
    const QString key = NavTree::key(target);
    if (z.bDragSObjekt && key.startsWith(QLatin1Char('E')))
        return QStringLiteral("DragSO");
    if (z.bDragMesspunkt && key.startsWith(QLatin1String("SO")))
        return QStringLiteral("DragMP");
    return QStringLiteral("DragStop");
}

// The ID in a tree key after its prefix of `praefix` characters.
bool schluesselId(const QString &schluessel, int praefix, qint32 *id) {
    // toInt() wants the whole rest to be a number: SO12 with a prefix of 2 gives 12, while SO
    // alone fails and leaves the id at 0.
    bool ok = false;
    *id = schluessel.mid(praefix).toInt(&ok);
    return ok;
}

// Only logs, without a message to the user; it returns false so that a move can end with its
// result.
bool keineSchluessel(const char *wo, const QString &sQuelle, const QString &sZiel) {
    qCWarning(lcMainWindow) << wo << "no tree keys:" << sQuelle << sZiel;
    return false;
}

// The question of a move (message 22): "Soll <was>: '<name>'" CR LF
// "<wohin>: '<ziel>'" CR LF "verschoben werden ?". True on Yes.
bool verschiebenFragen(const QString &was, const QString &name, const QString &wohin,
                       const QString &ziel) {
    const QString crLf = QStringLiteral("\r\n");
    const QString frage = QStringLiteral("Soll ") + was + QStringLiteral(": '") + name +
                          QStringLiteral("'") + crLf + wohin + QStringLiteral(": '") + ziel +
                          QStringLiteral("'") + crLf + QStringLiteral("verschoben werden ?");
    return Zeige_Meldung(meldung::Verschieben, frage) == platform::ID_YES;
}

// What the user sees when the names for the question could not be read: the
// database message; nothing is asked and nothing moved.
bool datenbankFehler(const QString &sQuelle) {
    Zeige_Meldung(meldung::DatenbankZugriff, sQuelle);
    return false;
}

}  // namespace

// Returns true when the object was moved and also when the user declined; false means unusable
// keys, a failed read or a failed move. The selection is filled before the question because the
// question takes its names from there, so it stays changed after a No.
bool TreeView1_Verschiebe_SObjekt(const QString &sQuelle, const QString &sZiel, MainWindow &form) {
    Selection &sel = form.sel;
    sel.MessreiheID = 0;
    qint32 objekt = 0;
    qint32 bereich = 0;
    if (!schluesselId(sQuelle, 2, &objekt) || !schluesselId(sZiel, 1, &bereich))
        return keineSchluessel("TreeView1_Verschiebe_SObjekt", sQuelle, sZiel);
    // Each read has its own flag, and both are tested only after the second read, so two failures
    // still give one message.
    bool gelesen = true;
    bool bereichGelesen = true;
    sel.setzeSchutzobjekt(Get_Schutzobjekt(objekt, sel.MessreiheID, &gelesen));
    if (const auto e = Get_Eigentuemer(bereich, &bereichGelesen))
        sel.BereichName = e->name;
    if (!gelesen || !bereichGelesen)
        return datenbankFehler(sQuelle);

    if (!verschiebenFragen(QStringLiteral("das Schutzobjekt"), sel.SObjektName,
                           QStringLiteral("in den Bereich/Kunde"), sel.BereichName))
        return true;
    if (!SObjekt_Verschieben(objekt, bereich))
        return false;
    // The tree follows only after the database move succeeded. The old node is removed by key
    // before the target is filled, since afterwards a node with the same key may stand there.
    form.removeTreeNode(sQuelle);
    form.fillObjects(bereich, true);
    return true;
}

// Works like the object move one level lower. Both keys have a prefix of two characters here, and
// the object read into the selection is the target, not the thing being moved.
bool TreeView1_Verschiebe_Messpunkt(const QString &sQuelle, const QString &sZiel,
                                    MainWindow &form) {
    Selection &sel = form.sel;
    sel.MessreiheID = 0;
    qint32 punkt = 0;
    qint32 objekt = 0;
    if (!schluesselId(sQuelle, 2, &punkt) || !schluesselId(sZiel, 2, &objekt))
        return keineSchluessel("TreeView1_Verschiebe_Messpunkt", sQuelle, sZiel);
    bool gelesen = true;
    bool punktGelesen = true;
    sel.setzeSchutzobjekt(Get_Schutzobjekt(objekt, sel.MessreiheID, &gelesen));
    if (const auto m = Get_Messpunkt(punkt, &punktGelesen))
        sel.setzeMesspunkt(m);
    if (!gelesen || !punktGelesen)
        return datenbankFehler(sQuelle);

    if (!verschiebenFragen(QStringLiteral("der Messpunkt"), sel.MPNummer,
                           QStringLiteral("in das Schutzobjekt"), sel.SObjektName))
        return true;
    if (!Messpunkt_Verschieben(punkt, objekt))
        return false;
    form.removeTreeNode(sQuelle);
    form.fillPoints(objekt, true);
    return true;
}

// Takes the expanded node into the selection and has its content read. An area key such as E3 sets
// only the area; an object key also sets the area from the parent node, because loading the types
// needs its ID.
void TreeView1_ExpandNode(QTreeWidgetItem *node, MainWindow &form) {
    TreeModulState &z = treeZustand();
    if (!node)
        return;
    form.setBusyCursor(true);
    // The content is read without waiting for another program's lock: where
    // one holds the file the node says so and is read when it is free.
    const QString key = NavTree::key(node);
    if (key.contains(QLatin1Char('E'))) {
        form.sel.BereichName = node->text(0);
        form.sel.BereichID = keyNummer(key);
        TreeView1_LiesOhneWarten(key);
    }
    if (key.contains(QLatin1String("SO"))) {
        QTreeWidgetItem *bereich = node->parent();
        form.sel.SObjektName = node->text(0);
        form.sel.SObjektID = keyNummer(key);
        form.sel.BereichID = keyNummer(NavTree::key(bereich));
        form.sel.BereichName = bereich ? bereich->text(0) : QString();
        const bool nachlesen = z.ungelesen.count(key) > 0;
        // An object with fewer than two children counts as not yet read, and one listed in
        // ungelesen is read again. While TreeFillAktiv is set nothing is read into the node; only
        // the types of its area are loaded.
        if ((node->childCount() < 2 || nachlesen) && !z.TreeFillAktiv) {
            TreeView1_LiesOhneWarten(key);
        } else {
            // Has to stay a named local: it must live until the end of the block to cover
            // Lade_Typen.
            const DbOhneWarten ohneWarten(dbMain());
            Lade_Typen(form.sel.BereichID);
        }
    }
    form.setBusyCursor(false);
    // Cleared at each expansion, so the flag holds back the reading for one expansion only.
    z.TreeFillAktiv = false;
}

void TreeView1_OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint &pos,
                           MainWindow &form) {
    if (button == Qt::LeftButton)
        TreeView1_DragSelect(pos, form);
}

// Prepares a drag but does not start it; that is left to the mouse move. The node under the
// pointer must already be the selected one. For an area, say E3, both flags become false and the
// key empty, so areas cannot be dragged.
void TreeView1_DragSelect(const QPoint &pos, MainWindow &form) {
    TreeModulState &z = treeZustand();
    NavTree *t = form.TreeView1();
    QTreeWidgetItem *node = t->itemAt(pos);
    if (!node || node != t->selectedNode())
        return;
    const QString key = NavTree::key(node);
    z.bDragSObjekt = key.startsWith(QLatin1String("SO"));
    z.bDragMesspunkt = key.startsWith(QLatin1String("MP"));
    z.sDragKey = z.bDragSObjekt || z.bDragMesspunkt ? key : QString();
}

// Returns true only when it started a drag. A move without a pressed button drops the prepared
// one.
bool TreeView1_OnMouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers, const QPoint &pos) {
    TreeModulState &z = treeZustand();
    if (button == Qt::NoButton) {
        z.bDragSObjekt = false;
        z.bDragMesspunkt = false;
        return false;
    }
    NavTree *t = tree();
    // The whole set of buttons is compared, so left and right held together start nothing.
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
    TreeModulState &z = treeZustand();
    NavTree *t = tree();
    if (!t || !(z.bDragSObjekt || z.bDragMesspunkt))
        return QStringLiteral("DragStop");
    QTreeWidgetItem *node = t->itemAt(pos);
    t->setDropHighlight(node);
    z.sDragIcon = dragIcon(node);
    return z.sDragIcon;
}

// Carries out the move if the target fits the dragged kind; on another kind of node the drag just
// ends.
void TreeView1_OnDragDrop(const QPoint &pos) {
    TreeModulState &z = treeZustand();
    MainWindow *form = z.TreeForm;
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
    // The key is copied before the move, because moving removes and refills tree nodes and the
    // node pointer may no longer be valid afterwards.
    const QString ziel = NavTree::key(node);
    if (z.bDragSObjekt) {
        if (ziel.startsWith(QLatin1Char('E')))
            TreeView1_Verschiebe_SObjekt(z.sDragKey, ziel, *form);
        z.bDragSObjekt = false;
    }
    if (z.bDragMesspunkt) {
        if (ziel.startsWith(QLatin1String("SO")))
            TreeView1_Verschiebe_Messpunkt(z.sDragKey, ziel, *form);
        z.bDragMesspunkt = false;
    }
    z.sDragKey.clear();
    t->setDropHighlight(nullptr);
}

}  // namespace mainwindow

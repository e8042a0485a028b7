/*
 * Drives the navigation tree's drag and drop, and the reading of child nodes on expanding, against
 * a database filled by the test. Gelaende builds a small tree, puts its own recorder in place of
 * the tree's dragRunner and sends the mouse and drag events itself. A drag runs through startDrag,
 * dragOver and drop in that order, with treeZustand().sDragKey carrying the dragged node's key
 * between them. Two tests leave out the mouse and call the move functions directly to check
 * question, answers and failures. Outcomes are read from the database rows, the dumped tree and
 * the selection. The last two tests use a bare TreeFixture to check expanding.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include "TreeFixture.h"
#include "platform/ui/Ui.h"

using namespace mainwindow;

namespace {

// Two areas, "Nord" with objects "A" (points 1, 2) and "B" (point 3) and
// "Süd" with object "C"; the tree built and both areas and objects open,
// the window shown.
struct Gelaende : TreeFixture {
    // Row ids as the add calls returned them. Together with a prefix they make the node keys:
    // key("SO", 3) is "SO3".
    qint32 nord, sued, a, b, c, p1, p2, p3;
    // What the drags that were started carried.
    QStringList drags;
    QImage dragPicture;
    // The drag icons over an allowed target and elsewhere.
    QImage allowedCursor, stopCursor;

    Gelaende() {
        nord = db.addBereich("Nord");
        sued = db.addBereich("Süd");
        a = db.addSchutzobjekt(nord, "A");
        b = db.addSchutzobjekt(nord, "B");
        c = db.addSchutzobjekt(sued, "C");
        p1 = db.addMesspunkt(a, "1", "P", 0);
        p2 = db.addMesspunkt(a, "2", "P", 10);
        p3 = db.addMesspunkt(b, "3", "P", 0);
        start();
        for (const QString &k : {key("E", nord), key("E", sued), key("SO", a), key("SO", b)})
            expand(k);
        // Takes the place of running the drag, because QDrag::exec would block until the drag
        // ends. Payload and pictures are copied out here, so that the tests can look at them after
        // the runner has returned.
        tree().dragRunner = [this](QDrag *d) {
            drags << QString::fromUtf8(d->mimeData()->data(NavTree::kDragMime));
            dragPicture = d->pixmap().toImage();
            // The drop action doubles as the sign for allowed or not: the cursor for a move shows
            // an allowed target, the one for a copy shows the stop picture. dragOver() returns the
            // same two actions.
            allowedCursor = d->dragCursor(Qt::MoveAction).toImage();
            stopCursor = d->dragCursor(Qt::CopyAction).toImage();
        };
        w.show();
        QTest::qWaitForWindowExposed(&w);
        // Forgets what building and opening the tree recorded, so a test sees only what it causes
        // itself.
        builders.clear();
    }
    static QString key(const char *prefix, qint32 id) {
        return QString::fromLatin1(prefix) + QString::number(id);
    }
    // The node has to be visible, because an item below a closed parent has no rectangle in the
    // view. That is why the constructor opens the areas and objects first.
    QPoint at(const QString &k) { return tree().visualItemRect(node(k)).center(); }
    // Three pixels above the lower edge, which is free only as long as the tree is shorter than
    // its viewport.
    QPoint nowhere() { return QPoint(5, tree().viewport()->height() - 3); }
    QWidget *vp() { return tree().viewport(); }

    void press(const QPoint &p) { QTest::mousePress(vp(), Qt::LeftButton, {}, p); }
    // Built by hand so that the event says the left button is still held: a move has no button of
    // its own, and the held one is given in the second button argument.
    void moveWithButton(const QPoint &p) {
        QMouseEvent e(QEvent::MouseMove, p, vp()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(vp(), &e);
    }
    // Selects `source` with a click, presses on it again and moves away.
    void startDrag(const QString &source, const QString &over) {
        // The click has to come first, since a press on a node that is not selected starts no
        // drag.
        QTest::mouseClick(vp(), Qt::LeftButton, {}, at(source));
        press(at(source));
        moveWithButton(at(over));
    }
    // Drag events reach the widget that accepted the drag's entry.
    void enter(const QPoint &p, const QMimeData &mime) {
        QDragEnterEvent e(p, Qt::MoveAction | Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(vp(), &e);
    }
    // The payload is taken from the tree's own state, so startDrag() has to come before. Both
    // actions are offered and the one the tree picked is returned, or IgnoreAction if it did not
    // accept the event.
    Qt::DropAction dragOver(const QPoint &p) {
        QMimeData mime;
        mime.setData(NavTree::kDragMime, treeZustand().sDragKey.toUtf8());
        enter(p, mime);
        QDragMoveEvent e(p, Qt::MoveAction | Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(vp(), &e);
        return e.isAccepted() ? e.dropAction() : Qt::IgnoreAction;
    }
    // Sends the entry and the drop but no move in between. The tests therefore call dragOver()
    // with the same point first, as a real drag would pass over its target.
    void drop(const QPoint &p) {
        QMimeData mime;
        mime.setData(NavTree::kDragMime, treeZustand().sDragKey.toUtf8());
        enter(p, mime);
        QDropEvent e(p, Qt::MoveAction | Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(vp(), &e);
    }
    // The statement takes exactly one parameter, the id. The result is -1 if there is no such row
    // or the query fails, so neither can be mistaken for an expected parent id.
    qint32 scalar(const QString &sql, qint32 id) {
        QSqlQuery q(db.db());
        q.prepare(sql);
        q.addBindValue(id);
        q.exec();
        return q.next() ? q.value(0).toInt() : -1;
    }
};

}  // namespace

TEST(TreeDrag, PressOnANodeNotSelectedStartsNothing) {
    Gelaende f;
    f.press(f.at(f.key("MP", f.p1)));
    EXPECT_FALSE(treeZustand().bDragMesspunkt);
    f.moveWithButton(f.at(f.key("SO", f.b)));
    EXPECT_TRUE(f.drags.isEmpty());
}

// Two of the nine rows are allowed: an object over another area and a point over another object.
// Every other pairing, and free space, shows the stop icon.
TEST(TreeDrag, IconForEachSourceAndTargetKind) {
    Gelaende f;
    const struct {
        QString source, target;
        const char *icon;
    } cases[] = {
        {f.key("SO", f.a), f.key("E", f.sued), "DragSO"},
        {f.key("SO", f.a), f.key("SO", f.b), "DragStop"},
        {f.key("SO", f.a), f.key("MP", f.p1), "DragStop"},
        {f.key("SO", f.a), "D", "DragStop"},
        {f.key("SO", f.a), QString(), "DragStop"},
        {f.key("MP", f.p1), f.key("SO", f.b), "DragMP"},
        {f.key("MP", f.p1), f.key("E", f.nord), "DragStop"},
        {f.key("MP", f.p1), f.key("MP", f.p3), "DragStop"},
        {f.key("MP", f.p1), QString(), "DragStop"},
    };
    for (const auto &c : cases) {
        const std::string what = (c.source + " over " + c.target).toStdString();
        f.drags.clear();
        const QPoint target = c.target.isEmpty() ? f.nowhere() : f.at(c.target);
        // Free space has no node to move to, so the drag is started towards the area "Nord" and
        // only dragOver() goes to the empty spot.
        f.startDrag(c.source, c.target.isEmpty() ? f.key("E", f.nord) : c.target);
        ASSERT_EQ(f.drags, QStringList{c.source}) << what;
        // The two cursors depend on the source alone. An object dragged over a point still has
        // DragSO as its move cursor; the refusal shows in sDragIcon and in the action.
        const char *allowed = c.source.startsWith("SO") ? "DragSO" : "DragMP";
        EXPECT_EQ(f.allowedCursor, NavTree::picture(allowed).pixmap(32, 32).toImage()) << what;
        EXPECT_EQ(f.stopCursor, NavTree::picture("DragStop").pixmap(32, 32).toImage()) << what;
        const Qt::DropAction action = f.dragOver(target);
        EXPECT_EQ(treeZustand().sDragIcon, c.icon) << what;
        // Allowed targets take the drop as a move; elsewhere the stop cursor shows.
        EXPECT_EQ(action, QString(c.icon) == "DragStop" ? Qt::CopyAction : Qt::MoveAction) << what;
        // The highlight follows the node under the pointer even if it would refuse the drop; over
        // free space there is none.
        EXPECT_EQ(f.tree().dropHighlight(), c.target.isEmpty() ? nullptr : f.node(c.target))
            << what;
        // The recorder returned while the button was still down. The release has to clear both
        // drag flags, or the next row would start with an old drag.
        QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, target);
        EXPECT_FALSE(treeZustand().bDragSObjekt || treeZustand().bDragMesspunkt) << what;
    }
    EXPECT_FALSE(f.dragPicture.isNull());
}

TEST(TreeDrag, ObjectMovesToAnotherAreaOnYes) {
    Gelaende f;
    // Set before the drop, because the question is asked and answered while the drop event is
    // being handled.
    f.ui.answer(platform::ID_YES);
    // Any value but 0 will do: it shows that selecting the target clears the series chosen before.
    auswahl().MessreiheID = 7;
    f.startDrag(f.key("SO", f.a), f.key("E", f.sued));
    f.builders.clear();
    f.dragOver(f.at(f.key("E", f.sued)));
    f.drop(f.at(f.key("E", f.sued)));
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_TRUE(f.ui.messageTexts().first().contains("'A'"));
    EXPECT_EQ(f.scalar("SELECT E_ID FROM Schutzobjekte WHERE ID = ?", f.a), f.sued);
    QTreeWidgetItem *moved = f.node(f.key("SO", f.a));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(NavTree::key(moved->parent()), f.key("E", f.sued));
    // The selection goes to the area that received the object and not to the object that moved.
    EXPECT_EQ(f.tree().selectedNode(), f.node(f.key("E", f.sued)));
    EXPECT_EQ(auswahl().MessreiheID, 0);
    EXPECT_TRUE(f.calls().isEmpty());
    EXPECT_TRUE(treeZustand().sDragKey.isEmpty());
    EXPECT_EQ(f.tree().dropHighlight(), nullptr);
}

TEST(TreeDrag, PointMovesToAnotherObjectOnYes) {
    Gelaende f;
    f.ui.answer(platform::ID_YES);
    f.startDrag(f.key("MP", f.p1), f.key("SO", f.b));
    f.dragOver(f.at(f.key("SO", f.b)));
    f.drop(f.at(f.key("SO", f.b)));
    EXPECT_EQ(f.scalar("SELECT SO_ID FROM Messpunkte WHERE ID = ?", f.p1), f.b);
    QTreeWidgetItem *moved = f.node(f.key("MP", f.p1));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(NavTree::key(moved->parent()), f.key("SO", f.b));
    // A starts with points 1 and 2 and B with point 3. Moving point 1 leaves one child under A and
    // makes two under B.
    EXPECT_EQ(f.node(f.key("SO", f.a))->childCount(), 1);
    EXPECT_EQ(f.node(f.key("SO", f.b))->childCount(), 2);
}

// The answer decides only about the move. Row and tree stay as they were, yet the target is
// selected and the chosen series cleared, just as after Yes.
TEST(TreeDrag, NoLeavesTheDatabaseButSelectsTheTarget) {
    Gelaende f;
    f.ui.answer(platform::ID_NO);
    auswahl().MessreiheID = 7;
    const QStringList vorher = dump(f.tree());
    f.startDrag(f.key("MP", f.p1), f.key("SO", f.b));
    f.dragOver(f.at(f.key("SO", f.b)));
    f.drop(f.at(f.key("SO", f.b)));
    EXPECT_EQ(f.ui.messages().size(), 1u);
    EXPECT_EQ(f.scalar("SELECT SO_ID FROM Messpunkte WHERE ID = ?", f.p1), f.a);
    EXPECT_EQ(dump(f.tree()), vorher);
    EXPECT_EQ(f.tree().selectedNode(), f.node(f.key("SO", f.b)));
    EXPECT_EQ(auswahl().MessreiheID, 0);
}

// A point cannot take an object, so no question is asked, but the drop still selects the node it
// landed on.
TEST(TreeDrag, WrongTargetSelectsItAndMovesNothing) {
    Gelaende f;
    f.startDrag(f.key("SO", f.a), f.key("MP", f.p3));
    f.dragOver(f.at(f.key("MP", f.p3)));
    f.drop(f.at(f.key("MP", f.p3)));
    EXPECT_TRUE(f.ui.messages().empty());
    EXPECT_EQ(f.tree().selectedNode(), f.node(f.key("MP", f.p3)));
    EXPECT_EQ(f.scalar("SELECT E_ID FROM Schutzobjekte WHERE ID = ?", f.a), f.nord);
}

TEST(TreeDrag, DropOutsideAnyNodeChangesNothing) {
    Gelaende f;
    const QStringList vorher = dump(f.tree());
    f.startDrag(f.key("SO", f.a), f.key("E", f.sued));
    f.dragOver(f.nowhere());
    f.drop(f.nowhere());
    EXPECT_TRUE(f.ui.messages().empty());
    EXPECT_EQ(dump(f.tree()), vorher);
    // The object is still selected from the click that began the drag.
    EXPECT_EQ(f.tree().selectedNode(), f.node(f.key("SO", f.a)));
    EXPECT_FALSE(treeZustand().bDragSObjekt);
    EXPECT_EQ(f.scalar("SELECT E_ID FROM Schutzobjekte WHERE ID = ?", f.a), f.nord);
}

// The tree's moves called as the drop calls them: the question names the
// source and the target as the database has them, the selection holds them
// whatever the answer, and only Yes moves rows and nodes.
TEST(TreeDrag, MoveAsksWithTheStoredNamesAndLoadsTheSelection) {
    Gelaende f;
    // Changed after the tree was built, so the new name can reach the question only from the
    // database and not from the node's text. The space and the ß also check that it arrives
    // unaltered.
    f.exec("UPDATE Messpunkte SET Nummer = 'MP 1 ß' WHERE ID = ?", {f.p1});
    const QStringList vorher = dump(f.tree());
    struct Fall {
        const char *name;
        std::function<bool()> zug;
        QString frage;
        // The names expected in the selection afterwards. An empty bereich or punkt means that
        // this name is not checked, as for the area in the point row. objekt is the moved object
        // in the first row and the target in the second.
        QString objekt, bereich, punkt;
    };
    const std::vector<Fall> faelle = {
        {"object",
         [&] { return TreeView1_Verschiebe_SObjekt(f.key("SO", f.a), f.key("E", f.sued), f.w); },
         "Soll das Schutzobjekt: 'A'\r\nin den Bereich/Kunde: 'Süd'\r\nverschoben werden ?", "A",
         "Süd", QString()},
        {"point",
         [&] { return TreeView1_Verschiebe_Messpunkt(f.key("MP", f.p1), f.key("SO", f.c), f.w); },
         "Soll der Messpunkt: 'MP 1 ß'\r\nin das Schutzobjekt: 'C'\r\nverschoben werden ?", "C",
         QString(), "MP 1 ß"},
    };
    for (const Fall &fall : faelle) {
        // Cancel has to behave like No: neither may move anything.
        for (int antwort : {platform::ID_NO, platform::ID_CANCEL}) {
            SCOPED_TRACE(testing::Message() << fall.name << " " << antwort);
            f.ui.clear();
            // Emptied before each call, so the names found below come from this call and not from
            // the one before.
            f.w.sel.leeren();
            f.w.sel.MessreiheID = 7;
            f.ui.answer(antwort);
            // A declined question still returns true; false is the result when a move fails, as
            // the next test shows.
            EXPECT_TRUE(fall.zug());
            ASSERT_EQ(f.ui.messages().size(), 1u);
            EXPECT_EQ(f.ui.last().title, QStringLiteral("Verschieben"));
            EXPECT_EQ(f.ui.last().text, fall.frage);
            EXPECT_EQ(f.w.sel.MessreiheID, 0);
            EXPECT_EQ(f.w.sel.SObjektName, fall.objekt);
            if (!fall.bereich.isEmpty())
                EXPECT_EQ(f.w.sel.BereichName, fall.bereich);
            if (!fall.punkt.isEmpty())
                EXPECT_EQ(f.w.sel.MPNummer, fall.punkt);
        }
    }
    EXPECT_EQ(f.scalar("SELECT E_ID FROM Schutzobjekte WHERE ID = ?", f.a), f.nord);
    EXPECT_EQ(f.scalar("SELECT SO_ID FROM Messpunkte WHERE ID = ?", f.p1), f.a);
    EXPECT_EQ(dump(f.tree()), vorher);
}

// A move the database refuses, or whose names cannot be read for its
// question, leaves rows and nodes as they were; the user hears of it once.
TEST(TreeDrag, FailedMoveLeavesTheTreeAsItWas) {
    Gelaende f;
    const QStringList vorher = dump(f.tree());
    // The two rows fail at different stages. The trigger aborts the update, so the question is
    // asked and answered before the write fails. With the table renamed the names cannot be read,
    // so the first message is the access error and no question comes before it.
    const struct {
        const char *name;
        const char *vorbereitung, *nachher;
        const char *titel;
    } faelle[] = {
        {"refused", "CREATE TEMP TRIGGER stoerung BEFORE UPDATE ON Messpunkte BEGIN "
                    "SELECT RAISE(ABORT, 'Störung'); END",
         "DROP TRIGGER stoerung", "Verschieben"},
        {"unreadable", "ALTER TABLE Schutzobjekte RENAME TO weg",
         "ALTER TABLE weg RENAME TO Schutzobjekte", "Datenbank Zugriffsfehler"},
    };
    for (const auto &fall : faelle) {
        SCOPED_TRACE(fall.name);
        f.ui.clear();
        // Yes in both rows, so that a row left in place is due to the failure and not to the
        // answer.
        f.ui.answer(platform::ID_YES);
        f.exec(fall.vorbereitung);
        EXPECT_FALSE(TreeView1_Verschiebe_Messpunkt(f.key("MP", f.p1), f.key("SO", f.b), f.w));
        // Undone before the checks, because the tree and the next row need the database whole
        // again.
        f.exec(fall.nachher);
        ASSERT_GE(f.ui.messages().size(), 1u);
        EXPECT_EQ(f.ui.messages().front().title, QString::fromUtf8(fall.titel));
        EXPECT_EQ(f.scalar("SELECT SO_ID FROM Messpunkte WHERE ID = ?", f.p1), f.a);
        EXPECT_EQ(dump(f.tree()), vorher);
    }
}

TEST(TreeExpand, AreaListsAllObjectsAfterItsTypes) {
    TreeFixture f;
    const qint32 e = f.db.addBereich("Nord");
    // Added as C, A, B on purpose: the expected children A, B, C show that they are listed by name
    // and not in the order they were stored. The type node comes before them and carries the
    // area's id.
    const qint32 c = f.db.addSchutzobjekt(e, "C");
    const qint32 a = f.db.addSchutzobjekt(e, "A");
    const qint32 b = f.db.addSchutzobjekt(e, "B");
    for (const char *n : {"1", "2"})
        f.db.addMesspunkt(a, n);
    f.start();
    const QString ek = QString("E%1").arg(e);
    f.expand(ek);
    QStringList kinder;
    for (int i = 0; i < f.node(ek)->childCount(); ++i)
        kinder << NavTree::key(f.node(ek)->child(i));
    EXPECT_EQ(kinder, (QStringList{QString("TYP%1").arg(e), QString("SO%1").arg(a),
                                   QString("SO%1").arg(b), QString("SO%1").arg(c)}));
    EXPECT_EQ(auswahl().BereichID, e);
    EXPECT_EQ(auswahl().BereichName, "Nord");
    EXPECT_TRUE(f.calls().isEmpty());
}

TEST(TreeExpand, ObjectWithOnePointIsReadAgainWithTwoNot) {
    TreeFixture f;
    const qint32 e = f.db.addBereich("Nord");
    const qint32 so = f.db.addSchutzobjekt(e, "L1");
    const qint32 anderes = f.db.addSchutzobjekt(e, "L2");
    for (const char *n : {"1", "2", "3"})
        f.db.addMesspunkt(so, n);
    f.start();
    const QString sok = QString("SO%1").arg(so);
    f.expand(QString("E%1").arg(e));
    // Selects the other object first, so that the selection checked below can only come from
    // expanding L1.
    f.click(QString("SO%1").arg(anderes));
    f.builders.clear();
    // Before it is first opened, the object has a single child although three points are stored.
    // One child is what makes expanding read the points, which turns 1 into 3.
    ASSERT_EQ(f.node(sok)->childCount(), 1);
    f.expand(sok);
    EXPECT_EQ(f.node(sok)->childCount(), 3);
    EXPECT_EQ(auswahl().SObjektID, so);
    EXPECT_EQ(auswahl().SObjektName, "L1");
    EXPECT_TRUE(f.calls().isEmpty());
    EXPECT_EQ(f.w.engine().state().GridTyp, 3);

    f.node(sok)->setExpanded(false);
    // Stored while the node is closed. It has three children by now, so opening it again does not
    // read the points anew and the fourth one does not appear.
    f.db.addMesspunkt(so, "4");
    f.expand(sok);
    EXPECT_EQ(f.node(sok)->childCount(), 3);
    EXPECT_FALSE(treeZustand().TreeFillAktiv);
}

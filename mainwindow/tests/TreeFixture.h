/*
 * Gives each tree test the same starting state and a readable form of the result. Constructing a
 * TreeFixture resets the global selection and flags; the test then inserts its rows and calls
 * start() to build the tree. Nodes are reached by key, and dump() turns the tree or one branch
 * into lines to compare.
 */
#pragma once
// A main window over a fixture database with recording view builders, a
// recording chart and scripted dialogs, for the navigation tree tests.
#include <QSqlQuery>
#include <QStringList>
#include <QTreeWidgetItem>

#include "mainwindow/MainWindow.h"
#include "mainwindow/NavTree.h"
#include "mainwindow/TreeView1.h"
#include "mainwindow/ViewFlags.h"
#include "platform/ScreenMetrics.h"
#include "sitedb/Globals.h"
#include "sitedb/Selection.h"
#include "testsupport/FakeNeighbours.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestViewBuilders.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewTabs.h"

// Sets KundenProfil for its lifetime.
struct ScopedProfil {
    QString old = Programm.KundenProfil;
    explicit ScopedProfil(const QString &p) { Programm.KundenProfil = p; }
    ~ScopedProfil() { Programm.KundenProfil = old; }
};

struct TreeFixture {
    // The order of the members matters: the profile is set before the window is constructed, and
    // the chart, whose address the window is given, outlives it.
    ScopedProfil profil;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeChart chart;
    testsupport::ScopedTestViewBuilders builders;
    mainwindow::MainWindow w;
    FixtureDb db;

    explicit TreeFixture(const QString &kundenProfil = QString()) : profil(kundenProfil) {
        // These settings are global and would otherwise carry over from the test before.
        platform::setTwipsPerPixelOverride(15);
        auswahl().leeren();
        viewFlags().reset();
        w.setChart(&chart);
        w.resize(900, 600);
    }
    ~TreeFixture() { platform::setTwipsPerPixelOverride(0); }

    // The tree built and the table set up, the recorded calls cleared.
    void start() {
        // Rows must be stored by now to appear in the tree. Clearing comes last, so a test sees
        // the calls of its own actions and not those of the setup.
        w.TreeView1_Build();
        w.Grid_Init();
        builders.clear();
        chart.calls.clear();
    }
    mainwindow::NavTree &tree() { return *w.TreeView1(); }
    QTreeWidgetItem *node(const QString &key) { return tree().node(key); }
    void click(const QString &key) { w.TreeView1_NodeClick(node(key)); }
    // The key must already be in the tree; an object or point not loaded yet needs its parent
    // expanded first.
    void expand(const QString &key) { node(key)->setExpanded(true); }

    void exec(const QString &sql, const QVariantList &values = {}) {
        QSqlQuery q(db.db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        q.exec();
    }
    // The returned ID is the number in the node's key: ID 4 gives VL4.
    qint32 addSensor(qint32 serial, int netzSoll = 0, int netz = 0) {
        const qint32 id = db.addSensor(serial);
        exec(QStringLiteral("UPDATE Sensoren SET NetzSoll = ?, Netz = ? WHERE ID = ?"),
             {netzSoll, netz, id});
        return id;
    }
    QStringList calls() const {
        QStringList l;
        for (const QString &c : builders.calls)
            l << c;
        return l;
    }
};

// One line per node, depth-first: indent, key ("-" for none), text in
// quotes, image key, "+" when expanded.
inline void dumpNode(const QTreeWidgetItem *n, int depth, QStringList &out) {
    QString key = mainwindow::NavTree::key(n);
    out << QString(depth * 2, QLatin1Char(' ')) + (key.isEmpty() ? QStringLiteral("-") : key) +
               QStringLiteral(" '") + n->text(0) + QStringLiteral("' ") +
               mainwindow::NavTree::imageKey(n) + (n->isExpanded() ? QStringLiteral(" +") : "");
    // Children are listed even below a collapsed node.
    for (int i = 0; i < n->childCount(); ++i)
        dumpNode(n->child(i), depth + 1, out);
}
inline QStringList dump(const QTreeWidget &t) {
    QStringList out;
    for (int i = 0; i < t.topLevelItemCount(); ++i)
        dumpNode(t.topLevelItem(i), 0, out);
    return out;
}
// The dump of one branch.
inline QStringList dump(const QTreeWidgetItem *n) {
    QStringList out;
    // Indents count from this node, wherever it stands in the tree.
    dumpNode(n, 0, out);
    return out;
}

// A session on a seeded database, driven offscreen by mouse clicks: an
// area, an object, a point and a sensor chosen in the tree, a tab switched,
// the table preview printed to PDF, OK in the options, the window closed.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include "TickWindow.h"
#include "mainwindow/DlgOptionen.h"
#include "mainwindow/NavTree.h"
#include "mainwindow/ToolRegistry.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Selection.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeNeighbours.h"
#include "views/engine/TableEngine.h"
#include "views/engine/TablePreview.h"
#include "views/engine/ViewTabs.h"

using namespace mainwindow;

namespace {

// Returns the new row's ID, which the caller uses as foreign key and in tree keys, or 0 when the
// statement fails.
qint32 insertRow(const QString &sql, const QVariantList &values) {
    QSqlQuery q(dbMain());
    return SqlAusfuehren(q, sql, values) ? q.lastInsertId().toInt() : 0;
}

// The seeded window of the session. The base class has already made the window when the rows go
// in, so the tree is built afresh afterwards. Each ID feeds the next insert: the area goes into
// the object's E_ID, the object into the point's SO_ID, and the point into MP_ID of its one
// reading.
struct Session : TickWindow {
    testsupport::FakeChart chart;
    qint32 area = 0, object = 0, point = 0, sensor = 0;

    Session() {
        w.setChart(&chart);
        area = insertRow("INSERT INTO Eigentuemer (Name) VALUES (?)", {"Stadtwerke Nord"});
        object = insertRow("INSERT INTO Schutzobjekte (E_ID, Name, Skrit, SortCrit) "
                           "VALUES (?, ?, 850, 0)",
                           {area, "Leitung L1"});
        point = insertRow("INSERT INTO Messpunkte (SO_ID, Nummer, Typ, Meter) VALUES (?, ?, ?, ?)",
                          {object, "12", "P", 120.0});
        sensor = insertRow("INSERT INTO Sensoren (Serial, Telefon, NetzSoll, Netz) "
                           "VALUES (?, '', 0, 0)",
                           {4711});
        insertRow("INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kan1E) VALUES (?, ?, 1, -1.1)",
                  {point, "2026-12-01 08:00:00"});
        w.TreeView1_Build();
        // Runs the timer's work at once instead of waiting for a tick.
        w.Timer1_Timer();
        w.resize(900, 600);
        w.show();
    }
    // The chart belongs to this struct and is destroyed before the window in the base class, so
    // the window has to let go of it first.
    ~Session() { w.setChart(nullptr); }
    NavTree &tree() { return *w.TreeView1(); }
    // Clicks the middle of the node's row. The parents must be expanded before, as a hidden item
    // has no rectangle to click; scrolling comes first because the rectangle is in viewport
    // coordinates. A missing node fails the test but ends just this function, not the caller.
    void clickNode(const QString &key) {
        QTreeWidgetItem *n = tree().node(key);
        ASSERT_NE(n, nullptr) << key.toStdString();
        tree().scrollToItem(n);
        QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, tree().visualItemRect(n).center());
    }
    // An unknown key is passed over here; the clickNode that follows reports it.
    void expand(const QString &key) {
        if (QTreeWidgetItem *n = tree().node(key))
            n->setExpanded(true);
    }
    void png(const char *step) {
        EXPECT_FALSE(testsupport::saveWidgetPng(&w, QStringLiteral("mainwindow-session-") +
                                                        QString::fromLatin1(step))
                         .isEmpty());
    }
};

}  // namespace

TEST(ScriptedSession, ClicksThroughTheTreePrintsAndSetsOptions) {
    Session s;
    ASSERT_TRUE(s.loaded);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.w));
    s.png("start");

    s.expand("D");
    // Keys are a prefix and the row's ID, so area 1 is "E1".
    s.clickNode(QString("E%1").arg(s.area));
    EXPECT_EQ(auswahl().BereichID, s.area);
    s.png("area");

    s.expand(QString("E%1").arg(s.area));
    s.clickNode(QString("SO%1").arg(s.object));
    EXPECT_EQ(auswahl().SObjektID, s.object);
    EXPECT_TRUE(viewFlags().bObjektGewaehlt);
    s.png("object");

    // Another tab of the object.
    views::ViewTabs *tabs = s.w.tabs();
    ASSERT_GE(tabs->count(), 2);
    const int before = s.w.engine().state().GridTyp;
    // tabRect counts from 0 and selectedIndex from 1, so a click on rectangle 1 selects tab 2.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_NE(s.w.engine().state().GridTyp, before);
    s.png("object-tab2");

    s.expand(QString("SO%1").arg(s.object));
    s.clickNode(QString("MP%1").arg(s.point));
    EXPECT_EQ(auswahl().MPID, s.point);
    EXPECT_EQ(s.w.engine().state().GridTyp, 8);
    s.png("point");

    // The point's values print through the table's own preview: to PDF.
    const QString pdf = testsupport::artifactDir() + "/mainwindow-session-table.pdf";
    // A PDF left by an earlier run would satisfy the size check below.
    QFile::remove(pdf);
    // The runner gets the preview in place of a user, sends its printer to the PDF file and
    // prints. It holds pdf by reference and is taken off right after the click.
    views::setTablePreviewRunner([&](views::TablePreview &p) {
        p.printer().setOutputFormat(QPrinter::PdfFormat);
        p.printer().setOutputFileName(pdf);
        p.drucken(1, 0);
    });
    // A disabled button ignores clicks, so the tool is switched on by hand.
    s.w.tools().setEnabled("tlPrintTable", true);
    QTest::mouseClick(s.w.tools().toolButton("tlPrintTable"), Qt::LeftButton);
    views::setTablePreviewRunner({});
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    // The window's print service was not asked: the table's own preview did the printing.
    EXPECT_EQ(s.f.print.count("showPreview"), 0);

    s.expand("S");
    // The sensor sits below one of the children of "S"; opening them all saves knowing which.
    for (int i = 0; i < s.tree().node("S")->childCount(); ++i)
        s.tree().node("S")->child(i)->setExpanded(true);
    s.clickNode(QString("VL%1").arg(s.sensor));
    EXPECT_EQ(auswahl().SensorID, s.sensor);
    s.png("sensor");

    // OK in the options: nothing changed, the settings file written.
    bool shown = false;
    // Called with the dialog the window wants to run. The cast to a reference throws if it is any
    // other dialog, and shown carries the result out to the check after the trigger.
    s.w.setDialogRunner([&](QDialog &d) {
        auto &o = dynamic_cast<Dlg_Optionen &>(d);
        o.show();
        shown = QTest::qWaitForWindowExposed(&o);
        testsupport::saveWidgetPng(&o, "mainwindow-session-options");
        QTest::mouseClick(o.btnOK(), Qt::LeftButton);
    });
    s.w.tools().tool("miOptions")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(QFileInfo::exists(Programm.sAppPath + "Corvane.ini"));
    s.png("after-options");

    s.w.tools().tool("miExit")->trigger();
    EXPECT_FALSE(s.w.isVisible());
}

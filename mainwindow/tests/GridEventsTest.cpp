// The table's keys and row deletion in the main window: Tab, Shift+Tab and
// Enter over all columns, the safety questions per view, what a deletion
// takes with it from the database and the tree, and the delete tool.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

#include "mainwindow/ToolRegistry.h"
#include "mainwindow/tests/TreeFixture.h"
#include "platform/ui/Ui.h"
#include "testsupport/Artifacts.h"
#include "testsupport/EditViews.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"

using namespace editviews;

namespace {

// Drives the main window's table with real key events and checks the outcome in the grid, the
// database and the tree. The fixture fills a small database, connects the table engine to it and
// shows the window. A test then applies a view, sets the current cell and the marked rows
// separately, and sends a key. Answers to questions must be queued before the key, since the key
// click returns only once the deletion has run. Row numbers refer to the applied view's order, so
// they shift after a deletion.
struct Tabelle : TreeFixture {
    // Ids of the inserted rows. Tests bind them in queries and build tree keys from them, for
    // example "MP" followed by mp2 for that point's node.
    qint32 e = 0, so = 0, mp1 = 0, mp2 = 0, mp3 = 0, s7 = 0, s8 = 0;

    Tabelle() {
        e = db.addBereich("Nord");
        so = db.addSchutzobjekt(e, "L1");
        mp1 = db.addMesspunkt(so, "1");
        mp2 = db.addMesspunkt(so, "2");
        mp3 = db.addMesspunkt(so, "3");
        db.addSchutzobjekt(e, "L2");
        db.addSchutzobjekt(e, "L3");
        s7 = addSensor(7);
        s8 = addSensor(8);
        // Sensor 7 and point 2 get all the dependent rows below, while sensor 8 and points 1 and 3
        // get none. A dependent table that is empty after deleting sensor 7 or point 2 therefore
        // proves that the rows went along.
        db.addZuordnung(s7, mp2);
        db.addMesswert(mp2, "2026-01-05 10:00:00");
        db.insert("MP_GRENZ", {{"MP_ID", mp2}});
        db.insert("SensorMW", {{"Sensor_ID", s7}, {"Datum", "2026-01-05 10:00:00"}});
        db.insert("SensorStat", {{"Sensor_ID", s7}, {"Datum", "2026-01-05 10:00:00"}});
        db.insert("VL_PGM", {{"VL_ID", s7}});
        // Three rows let the phone book test delete one and then two, ending at zero.
        db.insert("GSM", {{"Nummer", "0171"}});
        db.insert("GSM", {{"Nummer", "0172"}});
        db.insert("GSM", {{"Nummer", "0173"}});
        // The engine must read the same connection that the helpers write to and the counts query,
        // otherwise a view would not show the rows inserted above.
        w.engine().data().setConnection(db.db());
        w.show();
        // Focus and key handling need a window that is really on screen. EXPECT is used because a
        // fatal gtest assertion cannot return from a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        start();
        auswahl().BereichID = e;
        auswahl().SObjektID = so;
    }
    views::GridView *grid() { return w.Grid1(); }
    views::GridModel &model() { return w.engine().model(); }
    // Applies the view first and then moves the focus to the grid, because keys and the delete
    // tool depend on the table having it.
    void zeige(const views::ViewDef &v) {
        w.engine().apply(v);
        grid()->setFocus();
    }
    // NoUpdate moves the current cell without touching the marked rows, so a test can make the
    // current row differ from the selection.
    void aktuell(int row, int col) {
        grid()->selectionModel()->setCurrentIndex(model().index(row, col),
                                                  QItemSelectionModel::NoUpdate);
    }
    // Adds whole rows to the selection without clearing it first. Rows marked by an earlier call
    // stay marked unless something else has cleared them.
    void markiere(std::initializer_list<int> rows) {
        for (int r : rows)
            grid()->selectionModel()->select(model().index(r, 0), QItemSelectionModel::Select |
                                                                      QItemSelectionModel::Rows);
    }
    // Model column of the current cell, with hidden columns counted. It is -1 when there is no
    // current cell.
    int spalte() { return grid()->currentIndex().column(); }
    // Gives the first value of the first row as a number, so it also serves to fetch an id and not
    // just a count. Values bind to the question marks in order. A failed query or an empty result
    // gives -1, which cannot pass for an expected count of 0.
    int zaehle(const QString &sql, const QVariantList &werte = {}) {
        QSqlQuery q(db.db());
        q.prepare(sql);
        for (const QVariant &v : werte)
            q.addBindValue(v);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    void entf() { QTest::keyClick(grid(), Qt::Key_Delete); }
};

views::ViewDef gsm() {
    views::ViewDef v = views::viewFrame(14);
    v.addColumn(spalte("ID", {}, {}, false));
    v.addColumn(spalte("Nummer", "GSM"));
    v.sql.text = "SELECT ID, Nummer FROM GSM ORDER BY ID";
    // Names the table and key column for the deletion. The hidden ID column must stay in the
    // query, as it carries the key of each row.
    v.deleteTarget = {"GSM", "ID"};
    return v;
}

// View 3 with hidden columns at both edges and a column whose writes fail.
views::ViewDef raender(qint32 so) {
    views::ViewDef v = views::viewFrame(3);
    v.addColumn(spalte("ID", {}, {}, false));
    v.addColumn(spalte("Nummer", "Messpunkte"));
    v.addColumn(spalte("Ort", "Messpunkte"));
    views::ColumnDef kaputt = spalte("Kommentar", "Messpunkte");
    // Reading still works because the query selects the real Kommentar column. Only the write goes
    // to a column the table does not have, so the database refuses it.
    kaputt.write.column = "GibtEsNicht";
    v.addColumn(kaputt);
    v.addColumn(spalte("SO_ID", {}, {}, false));
    // Sorting by Nummer puts point "1" in row 0, which is why the tests expect a write in row 0 to
    // reach mp1. The model columns are 0 ID (hidden), 1 Nummer, 2 Ort, 3 Kommentar and 4 SO_ID
    // (hidden).
    v.sql.text = "SELECT ID, Nummer, Ort, Kommentar, SO_ID FROM Messpunkte WHERE SO_ID = :so "
                 "ORDER BY Nummer";
    v.sql.values = {views::BoundValue::fixed("so", so)};
    return v;
}

TEST(GridKeys, TabAndShiftTabRunOverHiddenColumnsAndStopAtTheEdges) {
    Tabelle f;
    f.zeige(raender(f.so));
    const struct {
        int von;
        Qt::KeyboardModifiers mods;
        int nach;
    } faelle[] = {
        {0, Qt::NoModifier, 1},    {3, Qt::NoModifier, 4},    {4, Qt::NoModifier, 4},
        {1, Qt::ShiftModifier, 0}, {0, Qt::ShiftModifier, 0},
    };
    for (const auto &c : faelle) {
        f.aktuell(0, c.von);
        // Set before every key so that the check below proves the key itself clears it.
        f.w.engine().state().GridEditAktiv = true;
        QTest::keyClick(f.grid(), Qt::Key_Tab, c.mods);
        EXPECT_EQ(f.spalte(), c.nach) << c.von;
        EXPECT_FALSE(f.w.engine().state().GridEditAktiv);
        EXPECT_TRUE(f.grid()->hasFocus()) << "the key is consumed, the focus stays";
    }
}

TEST(GridKeys, EnterWritesTheRowThenMovesAsTab) {
    Tabelle f;
    f.zeige(raender(f.so));
    // Starts in Ort, column 2, so that a step to the left ends in column 1.
    f.aktuell(0, 2);
    f.grid()->edit(f.model().index(0, 2));
    ASSERT_TRUE(f.grid()->isEditing());
    // The open editor holds the focus, so the text and the Enter key go to it and not to the grid.
    QTest::keyClicks(QApplication::focusWidget(), "Weg");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM Messpunkte WHERE Ort = 'Weg' AND ID = ?", {f.mp1}), 1);
    EXPECT_EQ(f.spalte(), 1) << "Shift+Enter moves left";
    EXPECT_FALSE(f.grid()->isEditing());

    // A row the database refuses: the key is consumed and the cell stays.
    f.aktuell(0, 3);
    f.grid()->edit(f.model().index(0, 3));
    QTest::keyClicks(QApplication::focusWidget(), "x");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(f.spalte(), 3);
    EXPECT_TRUE(f.model().isDirty());
    // The count covers the whole test, so it also shows that the successful write above raised no
    // message.
    EXPECT_EQ(f.ui.count(testsupport::UiCall::MsgBox), 1);
}

TEST(GridEdit, RefusedKartexNameStaysUpperCasedInItsEditor) {
    Tabelle f;
    // L1 takes the name first. Typing " abc " for L2 in row 1 then becomes the same "ABC" once
    // trimmed and upper-cased, which is the clash that gets refused.
    f.exec("UPDATE Schutzobjekte SET KartexFile = 'ABC' WHERE Name = 'L1'");
    f.zeige(objekte(f.e));
    f.aktuell(1, 2);
    f.grid()->edit(f.model().index(1, 2));
    QTest::keyClicks(QApplication::focusWidget(), " abc ");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(f.grid()->isEditing());
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "ABC");
    EXPECT_EQ(f.spalte(), 2);
    // Still one row, the one of L1: the refused name never reached L2.
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM Schutzobjekte WHERE KartexFile = 'ABC'"), 1);
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_FALSE(f.grid()->isEditing());
}

TEST(GridEdit, SensorIsChosenFromTheFreeOnesAndWrittenAtOnce) {
    Tabelle f;
    f.zeige(maske(f.so));
    f.aktuell(0, mSensor);
    f.grid()->edit(f.model().index(0, mSensor));
    ASSERT_TRUE(f.grid()->isEditing());
    // For a cell being edited, indexWidget gives the open editor, here the drop-down list.
    auto *box = qobject_cast<QComboBox *>(f.grid()->indexWidget(f.model().index(0, mSensor)));
    ASSERT_TRUE(box);
    QStringList eintraege;
    for (int i = 0; i < box->count(); ++i)
        eintraege << box->itemText(i);
    EXPECT_EQ(eintraege, (QStringList{"", " 0008"})) << "7 is linked to point 2";
    // Entry 1 is sensor 8, as entry 0 is the empty choice. Enter then closes the editor and writes
    // the link.
    box->setCurrentIndex(1);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(f.grid()->isEditing());
    // Reads the linked sensor's id rather than a count. A missing link would give -1.
    EXPECT_EQ(f.zaehle("SELECT VL_ID FROM MP_DFU WHERE MP_ID = ?", {f.mp1}), f.s8);
    // Three entries are the empty one, 7 and 8. The list was cut to the free sensors only while
    // the editor was open, so other rows can still show the name of a linked sensor.
    EXPECT_EQ(f.model().column(mSensor).values.alle().size(), 3u) << "the full list again";
    EXPECT_EQ(f.model().displayText(0, mSensor), " 0008");
}

TEST(GridDelete, SensorQuestionAndNoKeepsEveryRow) {
    Tabelle f;
    f.zeige(sensoren());
    f.aktuell(0, 1);
    f.markiere({0});
    f.ui.answer(platform::ID_NO);
    f.entf();
    ASSERT_EQ(f.ui.messages().size(), 1u);
    const testsupport::UiCall m = f.ui.messages()[0];
    EXPECT_EQ(m.text, "Soll der Sensor 0007 mit allen\r\nMesswerten wirklich gelöscht werden ?");
    EXPECT_EQ(m.title, "Sicherheitsabfrage");
    // The second button, No, is the default, so a stray Enter deletes nothing.
    EXPECT_EQ(m.style, platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM Sensoren"), 2);
    EXPECT_EQ(f.model().dataRows(), 2);
    EXPECT_TRUE(f.w.tools().isEnabled("miDel"));

    // Yes: the sensor with its readings, statistics, programming and links.
    ASSERT_TRUE(f.node(QString("VL%1").arg(f.s7)));
    f.ui.answer(platform::ID_YES);
    f.entf();
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM Sensoren"), 1);
    for (const char *sql : {"SELECT COUNT(*) FROM SensorMW", "SELECT COUNT(*) FROM SensorStat",
                            "SELECT COUNT(*) FROM VL_PGM", "SELECT COUNT(*) FROM MP_DFU"})
        EXPECT_EQ(f.zaehle(sql), 0) << sql;
    EXPECT_FALSE(f.node(QString("VL%1").arg(f.s7)));
}

TEST(GridDelete, SeveralSensorsGoWithTheirNodes) {
    Tabelle f;
    f.zeige(sensoren());
    f.aktuell(0, 1);
    f.markiere({0, 1});
    f.ui.answer(platform::ID_YES);
    f.entf();
    // With more than one row marked the question names no single sensor.
    EXPECT_EQ(f.ui.messages().at(0).text,
              "Sollen die markierten Sensoren mit allen\r\nMesswerten wirklich gelöscht werden ?");
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM Sensoren"), 0);
    EXPECT_FALSE(f.node(QString("VL%1").arg(f.s7)));
    EXPECT_FALSE(f.node(QString("VL%1").arg(f.s8)));
    EXPECT_TRUE(f.grid()->selectedRowIndexes().isEmpty());
}

TEST(GridDelete, PhoneBookRowsGoWithoutAQuestion) {
    Tabelle f;
    f.zeige(gsm());
    f.aktuell(0, 1);
    f.markiere({0});
    f.entf();
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM GSM"), 2);
    // The rows have moved up after the first deletion, so the cell and the marks are set afresh: 3
    // rows less 1 leaves 2, and both go now.
    f.aktuell(0, 1);
    f.markiere({0, 1});
    f.entf();
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM GSM"), 0) << "the table's own deletion";
    EXPECT_EQ(f.ui.count(testsupport::UiCall::MsgBox), 0);
}

TEST(GridDelete, AreasAndObjectsLoseOnlyTheCurrentRow) {
    Tabelle f;
    const qint32 sued = f.db.addBereich("Süd");
    const qint32 ost = f.db.addBereich("Ost");
    const struct {
        views::ViewDef view;
        QString frage;
        QString zaehlen;
        // Rows left afterwards: three objects or three areas less the current one gives 2,
        // although all three rows are marked.
        int danach;
    } faelle[] = {
        {objekte(f.e),
         "Soll das Schutzobjekt : 'L2' mit allen\r\nMeßstellen und Messwerten wirklich gelöscht "
         "werden ?",
         "SELECT COUNT(*) FROM Schutzobjekte", 2},
        {bereiche(),
         "Soll der Bereich / Kunde : 'Süd' mit allen\r\nSchutzobjekten / Meßstellen wirklich "
         "gelöscht werden ?",
         "SELECT COUNT(*) FROM Eigentuemer", 2},
    };
    for (const auto &c : faelle) {
        // Drops the messages of the previous case, so that the single message checked below
        // belongs to this one.
        f.ui.clear();
        f.zeige(c.view);
        f.aktuell(1, 1);
        f.markiere({0, 1, 2});
        f.ui.answer(platform::ID_YES);
        f.entf();
        ASSERT_EQ(f.ui.messages().size(), 1u);
        EXPECT_EQ(f.ui.messages()[0].text, c.frage);
        EXPECT_EQ(f.zaehle(c.zaehlen), c.danach) << c.zaehlen.toStdString();
    }
    // Süd was the current row and is gone; Ost was only marked and stays.
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM Eigentuemer WHERE ID = ?", {sued}), 0);
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM Eigentuemer WHERE ID = ?", {ost}), 1);
}

TEST(GridDelete, PointGoesWithItsValuesLinksAndNodeAndThePositionStays) {
    Tabelle f;
    // Opening the area and then the object brings the point nodes into the tree, so that their
    // removal can be seen.
    f.expand(QString("E%1").arg(f.e));
    f.expand(QString("SO%1").arg(f.so));
    ASSERT_TRUE(f.node(QString("MP%1").arg(f.mp2)));
    f.zeige(maske(f.so));
    f.aktuell(1, mNummer);
    f.markiere({1});
    f.ui.answer(platform::ID_YES);
    f.entf();
    EXPECT_EQ(f.ui.messages().at(0).text,
              "Soll die Meßstelle '2' mit allen\r\nMesswerten wirklich gelöscht werden ?");
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM Messpunkte WHERE ID = ?", {f.mp2}), 0);
    // The fixture gave point 2 a row in each of these tables. The table name is put into the text
    // because SQL cannot bind it as a value.
    for (const char *t : {"MP_MW", "MP_DFU", "MP_GRENZ"})
        EXPECT_EQ(f.zaehle(QString("SELECT COUNT(*) FROM %1 WHERE MP_ID = ?").arg(t), {f.mp2}), 0)
            << t;
    EXPECT_FALSE(f.node(QString("MP%1").arg(f.mp2)));
    EXPECT_TRUE(f.node(QString("MP%1").arg(f.mp1)));
    // The current row stays at 1, and the point numbered "3" has moved up into it.
    EXPECT_EQ(f.grid()->currentIndex().row(), 1);
    EXPECT_EQ(f.grid()->firstVisibleRow(), 0);
    EXPECT_EQ(f.model().displayText(1, mNummer), "3");
    testsupport::saveWidgetPng(&f.w, "grid_after_point_deletion");
}

TEST(GridDelete, SeveralPointsGoWithTheirNodes) {
    Tabelle f;
    f.expand(QString("E%1").arg(f.e));
    f.expand(QString("SO%1").arg(f.so));
    f.zeige(maske(f.so));
    f.aktuell(0, mNummer);
    f.markiere({0, 1});
    f.ui.answer(platform::ID_YES);
    f.entf();
    EXPECT_EQ(
        f.ui.messages().at(0).text,
        "Sollen die markierten Meßstellen mit allen\r\nMesswerten wirklich gelöscht werden ?");
    // Point 3 is the one left of three.
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM Messpunkte WHERE SO_ID = ?", {f.so}), 1);
    // The whole table can be checked because the only reading belonged to point 2.
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM MP_MW"), 0);
    EXPECT_FALSE(f.node(QString("MP%1").arg(f.mp1)));
    EXPECT_FALSE(f.node(QString("MP%1").arg(f.mp2)));
    EXPECT_TRUE(f.node(QString("MP%1").arg(f.mp3)));
    EXPECT_TRUE(f.grid()->isVisible());
    EXPECT_TRUE(f.grid()->selectedRowIndexes().isEmpty());
}

TEST(GridDelete, DeletedAreaTakesItsSubtreeAndRows) {
    Tabelle f;
    f.expand(QString("E%1").arg(f.e));
    f.expand(QString("SO%1").arg(f.so));
    f.zeige(bereiche());
    f.aktuell(0, 1);
    f.markiere({0});
    f.ui.answer(platform::ID_YES);
    f.entf();
    for (const QString &key : {QString("E%1").arg(f.e), QString("SO%1").arg(f.so),
                               QString("TYP%1").arg(f.e), QString("MP%1").arg(f.mp1)})
        EXPECT_FALSE(f.node(key)) << key.toStdString();
    for (const char *sql : {"SELECT COUNT(*) FROM Schutzobjekte", "SELECT COUNT(*) FROM Messpunkte",
                            "SELECT COUNT(*) FROM MP_MW", "SELECT COUNT(*) FROM MP_DFU",
                            "SELECT COUNT(*) FROM MP_GRENZ"})
        EXPECT_EQ(f.zaehle(sql), 0) << sql;
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM Typen WHERE E_ID = ?", {f.e}), 0);
    // Both sensors outlive the area, including 7, whose link to point 2 went with it.
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM Sensoren"), 2);
}

// A deleted area or object takes the series whose values lay only at its
// points; a series with values elsewhere stays, and so does a series that
// never had values.
TEST(GridDelete, DeletedAreaAndObjectTakeTheirOwnSeries) {
    Tabelle f;
    const qint32 l2 = f.zaehle("SELECT ID FROM Schutzobjekte WHERE Name = 'L2'");
    const qint32 l2Punkt = f.db.addMesspunkt(l2, "1");
    const qint32 sued = f.db.addBereich("Süd");
    const qint32 suedPunkt = f.db.addMesspunkt(f.db.addSchutzobjekt(sued, "S1"), "1");
    const auto reihe = [&](const char *titel) {
        return f.db.insert("Messreihen", {{"Titel", titel}, {"Datum", "2026-01-01 00:00:00"}});
    };
    // The series and their values: "nur L1" at points 1 and 2, "nur L2" at the point of L2,
    // "beide" at point 1 and at the point in Süd, "leer" with none.
    const qint32 nurL1 = reihe("nur L1");
    const qint32 nurL2 = reihe("nur L2");
    const qint32 beide = reihe("beide");
    reihe("leer");
    const auto wert = [&](qint32 punkt, qint32 r) {
        // The reading is inserted first and then assigned to its series by a separate update.
        const qint32 id = f.db.addMesswert(punkt, "2026-01-01 00:00:00");
        f.exec("UPDATE MP_MW SET MessreiheID = ? WHERE ID = ?", {r, id});
    };
    wert(f.mp1, nurL1);
    wert(f.mp2, nurL1);
    wert(l2Punkt, nurL2);
    wert(f.mp1, beide);
    wert(suedPunkt, beide);
    const auto reihen = [&] {
        QStringList l;
        QSqlQuery q(f.db.db());
        // Ordering by ID gives the order of creation, so the result can be compared with a fixed
        // list.
        q.exec("SELECT Titel FROM Messreihen ORDER BY ID");
        while (q.next())
            l << q.value(0).toString();
        return l;
    };

    // The object L2 (the second row of the area's objects).
    f.zeige(objekte(f.e));
    f.aktuell(1, 1);
    f.markiere({1});
    f.ui.answer(platform::ID_YES);
    f.entf();
    EXPECT_EQ(reihen(), (QStringList{"nur L1", "beide", "leer"}));

    // The area Nord with L1.
    f.ui.clear();
    f.zeige(bereiche());
    // Looks up the row by name, so the test does not depend on how the view sorts the two areas.
    const int nord = f.model().displayText(0, 1) == "Nord" ? 0 : 1;
    f.aktuell(nord, 1);
    f.markiere({nord});
    f.ui.answer(platform::ID_YES);
    f.entf();
    // Stops here if the area is still there, since the series checks below would then say nothing
    // about the deletion.
    ASSERT_EQ(f.zaehle("SELECT COUNT(*) FROM Eigentuemer WHERE ID = ?", {f.e}), 0);
    EXPECT_EQ(reihen(), (QStringList{"beide", "leer"}));
    // Of its two values "beide" loses the one at point 1 and keeps the one in Süd, which is why
    // the series survives.
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM MP_MW WHERE MessreiheID = ?", {beide}), 1);
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM MP_MW WHERE MessreiheID NOT IN "
                       "(SELECT ID FROM Messreihen)"),
              0)
        << "no value without its series";
}

TEST(GridDelete, DeleteToolFollowsTheSelectionAndTheViewsPermission) {
    Tabelle f;
    f.zeige(sensoren());
    EXPECT_FALSE(f.w.tools().isEnabled("miDel"));
    f.markiere({0});
    EXPECT_TRUE(f.w.tools().isEnabled("miDel"));
    f.grid()->clearSelection();
    EXPECT_FALSE(f.w.tools().isEnabled("miDel"));

    views::ViewDef pgm = sensoren();
    // The same sensor rows, but with type and permissions of frame 13. Only the permission differs
    // from the case above, so it alone must keep the tool off.
    pgm.gridTyp = 13;
    pgm.permissions = views::viewFrame(13).permissions;
    f.zeige(pgm);
    ASSERT_FALSE(f.w.engine().state().GridDelErlaubt);
    f.markiere({0});
    ASSERT_FALSE(f.grid()->selectedRowIndexes().isEmpty());
    EXPECT_FALSE(f.w.tools().isEnabled("miDel"));
    // The key is tried as well as the tool, because it is a separate way to start a deletion.
    f.entf();
    EXPECT_EQ(f.zaehle("SELECT COUNT(*) FROM Sensoren"), 2) << "the view allows no deleting";

    // Focus leaving the table switches the tool off.
    f.zeige(sensoren());
    f.markiere({0});
    EXPECT_TRUE(f.w.tools().isEnabled("miDel"));
    f.w.TreeView1()->setFocus();
    // Lets pending events run, so that the tool's state reflects the focus change before it is
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(f.w.tools().isEnabled("miDel"));
}

}  // namespace

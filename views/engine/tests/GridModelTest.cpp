// The table over a fixture view: what it shows, how edits go through the
// hooks into the row buffer and are written per target table in one
// transaction, add-new rows, deletions, refusals and the lazy fetch.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>

#include <ctime>
#include <iterator>
#include <vector>

#include "sitedb/Datenbank.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"

using namespace views;

namespace {

// Notes the editing hooks in order; can refuse a column's update.
class Aufzeichner : public IGridEvents {
public:
    std::vector<QString> hooks;
    int ablehnenSpalte = -1;
    // Run on every cell update: sets fields of the row as a check would.
    std::function<void(RowBuffer &)> beimAendern;

    QVariant unboundColumnFetch(const RowRef &r, int col) override {
        return QStringLiteral("U:") + r.field("Nummer").toString() + QString::number(col);
    }
    bool beforeColEdit(int col, int key) override {
        hooks.push_back(QStringLiteral("beforeColEdit(%1,%2)").arg(col).arg(key));
        return true;
    }
    void colEdit(int col) override { hooks.push_back(QStringLiteral("colEdit(%1)").arg(col)); }
    void afterColEdit(int col) override {
        hooks.push_back(QStringLiteral("afterColEdit(%1)").arg(col));
    }
    void onAddNew(RowBuffer &) override { hooks.push_back(QStringLiteral("onAddNew")); }
    void beforeColUpdate(RowBuffer &r, int col, QVariant &value, const QVariant &old,
                         bool &cancel) override {
        hooks.push_back(QStringLiteral("beforeColUpdate(%1,%2->%3)")
                            .arg(col)
                            .arg(old.toString(), value.toString()));
        cancel = col == ablehnenSpalte;
        if (beimAendern && !cancel)
            beimAendern(r);
    }
    void afterColUpdate(RowBuffer &, int col) override {
        hooks.push_back(QStringLiteral("afterColUpdate(%1)").arg(col));
    }
    void beforeUpdate(RowBuffer &, bool &) override {
        hooks.push_back(QStringLiteral("beforeUpdate"));
    }
    void afterUpdate(const RowRef &r) override {
        hooks.push_back(QStringLiteral("afterUpdate(%1)").arg(r.row()));
    }
    void afterInsert(const RowRef &r) override {
        hooks.push_back(QStringLiteral("afterInsert(%1)").arg(r.row()));
    }
    void beforeDelete(const RowRef &r, bool &) override {
        hooks.push_back(QStringLiteral("beforeDelete(%1)").arg(r.field("Nummer").toString()));
    }
    void afterDelete() override { hooks.push_back(QStringLiteral("afterDelete")); }
};

enum Spalte {
    cID,
    cNummer,
    cMeter,
    cLKS,
    cSensor,
    cInfo,
    cAnzahl
};

// Points of one object with their sensor link: Nummer, Meter and LKS go to
// Messpunkte by ID, the sensor to MP_DFU by rowid (a link row is made when
// the point has none); one unbound column.
class GridModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        so = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
        for (int i = 0; i < 5; ++i)
            mp.push_back(db.addMesspunkt(so, QStringLiteral("P%1").arg(i), "P", 10.0 * i + 0.125));
        ASSERT_TRUE(db.addZuordnung(101, mp[0]));
        ASSERT_TRUE(db.addZuordnung(102, mp[1]));
        // A sensor serves one point only.
        QSqlQuery q(dbMain());
        ASSERT_TRUE(SqlAusfuehren(q, "CREATE UNIQUE INDEX Test_VL_Eindeutig ON MP_DFU (VL_ID)"));
        ASSERT_TRUE(quelle.setDatabase(db.path()));
        modell.setEvents(&sink);
        modell.setPictureSource([this](const QString &k) {
            bilder << k;
            QPixmap p(4, 4);
            p.fill(Qt::red);
            return QIcon(p);
        });
        aufbauen();
    }

    void aufbauen() {
        SqlDef sql;
        sql.text = "SELECT Messpunkte.ID, Messpunkte.Nummer, Messpunkte.Meter, Messpunkte.LKS, "
                   "MP_DFU.rowid AS DFU_Key, MP_DFU.VL_ID, MP_DFU.DX_B, Messpunkte.SortIndex, "
                   "Messpunkte.Meter * 2 AS Doppelt FROM Messpunkte "
                   "LEFT JOIN MP_DFU ON MP_DFU.MP_ID = Messpunkte.ID "
                   "WHERE Messpunkte.SO_ID = :so ORDER BY Messpunkte.ID";
        sql.values = {BoundValue::fixed("so", so)};
        quelle.setSql(sql);
        modell.resetColumns(cAnzahl, Links);
        ColumnDef id;
        id.dataField = "ID";
        id.visible = false;
        modell.setColumn(cID, id);
        ColumnDef nummer;
        nummer.dataField = "Nummer";
        nummer.caption = "Mess-\rpunkt";
        nummer.write = WriteTarget::to("Messpunkte", "Nummer", "ID");
        modell.setColumn(cNummer, nummer);
        ColumnDef meter = nummer;
        meter.dataField = "Meter";
        meter.numberFormat = "0.00";
        meter.write.column = "Meter";
        meter.alignment = Rechts;
        modell.setColumn(cMeter, meter);
        ColumnDef lks = nummer;
        lks.dataField = "LKS";
        lks.write.column = "LKS";
        lks.values.translate = true;
        lks.values.cycleOnClick = true;
        lks.values.items = {{-1, "", "ChkOn"}, {0, "", "ChkOff"}};
        modell.setColumn(cLKS, lks);
        ColumnDef sensor;
        sensor.dataField = "VL_ID";
        sensor.write = WriteTarget::to("MP_DFU", "VL_ID", "DFU_Key", "rowid");
        sensor.write.insertWhenMissing = true;
        sensor.write.linkColumn = "MP_ID";
        sensor.write.linkField = "ID";
        modell.setColumn(cSensor, sensor);
        ColumnDef info;
        info.caption = "Info";
        info.locked = true;
        modell.setColumn(cInfo, info);
        modell.setAllowUpdate(true);
        modell.setAllowAddNew(true);
        modell.setAllowDelete(true);
        modell.setInsertTarget("Messpunkte", {{"SO_ID", so}});
        modell.setDeleteTarget({"Messpunkte", "ID"});
        ASSERT_TRUE(quelle.refresh()) << quelle.lastError().toStdString();
        modell.reload();
    }

    QVariant wert(const QString &sql, const QVariantList &binds = {}) {
        QSqlQuery q(dbMain());
        if (!SqlAusfuehren(q, sql, binds) || !q.next())
            return QVariant();
        return q.value(0);
    }
    bool setze(int row, int col, const QVariant &v) {
        return modell.setData(modell.index(row, col), v);
    }

    testsupport::ScopedFakeUi ui;
    FixtureDb db;
    qint32 so = 0;
    std::vector<qint32> mp;
    RecordSource quelle;
    GridModel modell{&quelle};
    Aufzeichner sink;
    QStringList bilder;
};

TEST_F(GridModelTest, ShowsBoundUnboundPatternAndValueListCells) {
    EXPECT_EQ(modell.rowCount(), 6);  // five points and the add-new row
    EXPECT_TRUE(modell.isNewRow(5));
    EXPECT_EQ(modell.data(modell.index(1, cNummer)).toString(), "P1");
    EXPECT_EQ(modell.data(modell.index(1, cMeter)).toString(), "10.13");
    EXPECT_EQ(modell.data(modell.index(1, cMeter), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(modell.data(modell.index(1, cInfo)).toString(), "U:P15");
    EXPECT_EQ(modell.data(modell.index(0, cSensor)).toString(), "101");
    EXPECT_EQ(modell.data(modell.index(3, cSensor)).toString(), "");
    // The value list shows the picture of the stored value and no text.
    EXPECT_EQ(modell.data(modell.index(0, cLKS)).toString(), "");
    EXPECT_FALSE(modell.data(modell.index(0, cLKS), Qt::DecorationRole).isNull());
    EXPECT_EQ(bilder.last(), "ChkOff");
    EXPECT_EQ(modell.headerData(cNummer, Qt::Horizontal).toString(), "Mess-\npunkt");
    // Every field is readable, shown or not.
    EXPECT_EQ(modell.fieldValue(0, "DFU_Key").isNull(), false);
    EXPECT_EQ(modell.fieldValue(3, "DFU_Key").isNull(), true);
}

// A value list whose items are read late reads them only for a cell whose
// text could be one of their values (a whole number, or the cell's own
// value), and shows what the list read at once shows.
TEST_F(GridModelTest, ItemsReadLateOnlyForATextThatCouldBeTheirs) {
    const std::vector<ValueItem> spaet = {{101, "Sensor 101", ""}, {7, "Sensor 7", ""}};
    const struct {
        const char *muster;
        int zeile;  // 0: sensor 101, 1: sensor 102 (not listed), 3: none
        const char *text;
        bool gelesen;
    } faelle[] = {
        {"", 0, "Sensor 101", true},  {"", 1, "102", true},   {"", 3, "", false},
        {"0.00", 0, "101.00", false}, {"0.00", 3, "", false},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(std::string(f.muster) + " row " + std::to_string(f.zeile));
        ColumnDef c = modell.column(cSensor);
        c.numberFormat = f.muster;
        c.values.translate = true;
        c.values.items = {{QString(), QString(), QString()}};
        ValueList sofort = c.values;
        sofort.items.insert(sofort.items.end(), spaet.begin(), spaet.end());
        int gelesen = 0;
        c.values.spaeter = std::make_shared<SpaeteEintraege>([&] {
            ++gelesen;
            return spaet;
        });
        modell.setColumn(cSensor, c);
        EXPECT_EQ(modell.displayText(f.zeile, cSensor), f.text);
        EXPECT_EQ(modell.data(modell.index(f.zeile, cSensor)).toString(), f.text);
        EXPECT_EQ(gelesen, f.gelesen ? 1 : 0);
        modell.setValueList(cSensor, sofort);
        EXPECT_EQ(modell.displayText(f.zeile, cSensor), f.text) << "as the list read at once";
    }
}

TEST_F(GridModelTest, EditsRunTheHooksInOrderAndWriteBoundValues) {
    GridView view;
    view.setGridModel(&modell);
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setCurrentIndex(modell.index(1, cNummer));
    QTest::keyClick(&view, Qt::Key_O);
    auto *editor = qobject_cast<QLineEdit *>(view.indexWidget(modell.index(1, cNummer)));
    ASSERT_NE(editor, nullptr);
    editor->setText("O'Brien\"; DROP TABLE Messpunkte; --");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the editor commits after its own key handling
    // The row is written when the current row changes.
    EXPECT_TRUE(modell.isDirty());
    view.setCurrentIndex(modell.index(2, cNummer));
    EXPECT_FALSE(modell.isDirty());

    const std::vector<QString> erwartet = {"beforeColEdit(1,79)",
                                           "colEdit(1)",
                                           "beforeColUpdate(1,P1->O'Brien\"; DROP TABLE "
                                           "Messpunkte; --)",
                                           "afterColUpdate(1)",
                                           "afterColEdit(1)",
                                           "beforeUpdate",
                                           "afterUpdate(1)"};
    EXPECT_EQ(sink.hooks, erwartet);
    EXPECT_EQ(wert("SELECT Nummer FROM Messpunkte WHERE ID=?", {mp[1]}).toString(),
              "O'Brien\"; DROP TABLE Messpunkte; --");
    EXPECT_EQ(db.count("Messpunkte"), 5);
}

TEST_F(GridModelTest, CancelledUpdateKeepsTheEditorAndWritesNothing) {
    GridView view;
    view.setGridModel(&modell);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    sink.ablehnenSpalte = cNummer;
    view.setCurrentIndex(modell.index(0, cNummer));
    view.edit(modell.index(0, cNummer));
    auto *editor = qobject_cast<QLineEdit *>(view.indexWidget(modell.index(0, cNummer)));
    ASSERT_NE(editor, nullptr);
    editor->setText("abgelehnt");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(sink.hooks.back(), "beforeColUpdate(1,P0->abgelehnt)");
    EXPECT_TRUE(view.isEditing());
    EXPECT_EQ(view.indexWidget(modell.index(0, cNummer)), editor);
    EXPECT_EQ(editor->text(), "abgelehnt");
    EXPECT_FALSE(modell.isDirty());
    EXPECT_TRUE(modell.submitRow());
    EXPECT_EQ(wert("SELECT Nummer FROM Messpunkte WHERE ID=?", {mp[0]}).toString(), "P0");
    EXPECT_EQ(modell.data(modell.index(0, cNummer)).toString(), "P0");
}

TEST_F(GridModelTest, RowOfTwoTablesIsWrittenInOneGoAndALinkRowIsMadeWhenMissing) {
    ASSERT_TRUE(setze(3, cMeter, "12.5"));
    ASSERT_TRUE(setze(3, cSensor, 77));
    ASSERT_TRUE(modell.submitRow());
    EXPECT_EQ(wert("SELECT Meter FROM Messpunkte WHERE ID=?", {mp[3]}).toDouble(), 12.5);
    EXPECT_EQ(wert("SELECT VL_ID FROM MP_DFU WHERE MP_ID=?", {mp[3]}).toInt(), 77);
    // The new link row's key is kept: a second edit updates that row.
    ASSERT_TRUE(setze(3, cSensor, 78));
    ASSERT_TRUE(modell.submitRow());
    EXPECT_EQ(wert("SELECT COUNT(*) FROM MP_DFU WHERE MP_ID=?", {mp[3]}).toInt(), 1);
    EXPECT_EQ(wert("SELECT VL_ID FROM MP_DFU WHERE MP_ID=?", {mp[3]}).toInt(), 78);
    EXPECT_EQ(modell.data(modell.index(3, cSensor)).toString(), "78");
}

TEST_F(GridModelTest, RefusedWriteChangesNothingAndKeepsTheEdits) {
    const QVariant belegt = 102;
    ASSERT_TRUE(setze(0, cNummer, "neu"));
    ASSERT_TRUE(setze(0, cSensor, belegt));  // the sensor link is unique
    EXPECT_FALSE(modell.submitRow());
    EXPECT_EQ(wert("SELECT Nummer FROM Messpunkte WHERE ID=?", {mp[0]}).toString(), "P0");
    EXPECT_NE(wert("SELECT VL_ID FROM MP_DFU WHERE MP_ID=?", {mp[0]}), belegt);
    EXPECT_TRUE(modell.isDirty());
    EXPECT_EQ(modell.data(modell.index(0, cNummer)).toString(), "neu");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Die Zeile konnte nicht gespeichert werden."));
    // Put right, the same row is written.
    ASSERT_TRUE(setze(0, cSensor, 555));
    EXPECT_TRUE(modell.submitRow());
    EXPECT_EQ(wert("SELECT Nummer FROM Messpunkte WHERE ID=?", {mp[0]}).toString(), "neu");
}

TEST_F(GridModelTest, RefusedRowIsToldOnceUntilEditedAgainOrWrittenOnPurpose) {
    ASSERT_TRUE(setze(0, cNummer, "neu"));
    ASSERT_TRUE(setze(0, cSensor, 102));  // the sensor link is unique
    EXPECT_FALSE(modell.submitRow());
    ASSERT_EQ(ui.messages().size(), 1u);
    const QString text = ui.messages()[0].text;
    EXPECT_TRUE(text.contains("Spalte: VL_ID")) << text.toStdString();
    EXPECT_TRUE(text.contains("Grund: Der Wert verletzt eine Regel der Datenbank"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Mess-")) << "only the column the database refused";
    EXPECT_TRUE(modell.rowRefused());

    // Leaving the row, editing another or writing it as it stands: refused
    // without a second message.
    EXPECT_FALSE(modell.submitRow());
    EXPECT_FALSE(setze(2, cNummer, "anders"));
    EXPECT_EQ(ui.messages().size(), 1u);
    // Written on purpose (Enter) it is tried and told again.
    EXPECT_FALSE(modell.submitRow(true));
    EXPECT_EQ(ui.messages().size(), 2u);
    // Edited again, it is tried again.
    ASSERT_TRUE(setze(0, cSensor, 555));
    EXPECT_FALSE(modell.rowRefused());
    EXPECT_TRUE(modell.submitRow());
    EXPECT_EQ(wert("SELECT Nummer FROM Messpunkte WHERE ID=?", {mp[0]}).toString(), "neu");

    // Reverted, the row shows what is stored and the others take edits.
    ASSERT_TRUE(setze(1, cSensor, 555));
    EXPECT_FALSE(modell.submitRow());
    modell.revertRow();
    EXPECT_FALSE(modell.isDirty());
    EXPECT_FALSE(modell.rowRefused());
    EXPECT_EQ(modell.data(modell.index(1, cSensor)).toString(), "102");
    EXPECT_TRUE(setze(2, cNummer, "anders"));
    EXPECT_TRUE(modell.submitRow());
}

TEST_F(GridModelTest, NewRowAndItsLinkRowAreWrittenTogetherOrNotAtAll) {
    ASSERT_TRUE(setze(5, cSensor, 77));
    ASSERT_TRUE(setze(5, cNummer, "N1"));
    EXPECT_TRUE(modell.submitRow());
    const QVariant id = wert("SELECT ID FROM Messpunkte WHERE Nummer = 'N1'");
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(wert("SELECT VL_ID FROM MP_DFU WHERE MP_ID = ?", {id}).toInt(), 77);
    EXPECT_FALSE(modell.fieldValue(5, "DFU_Key").isNull());

    // The link refused (its sensor serves another point): no point either.
    ASSERT_TRUE(modell.isNewRow(6));
    ASSERT_TRUE(setze(6, cNummer, "N2"));
    ASSERT_TRUE(setze(6, cSensor, 101));
    EXPECT_FALSE(modell.submitRow());
    EXPECT_TRUE(wert("SELECT ID FROM Messpunkte WHERE Nummer = 'N2'").isNull());
    EXPECT_EQ(db.count("Messpunkte"), 6);
    EXPECT_EQ(ui.messages().size(), 1u);
}

TEST_F(GridModelTest, AddNewRowInsertsWithTheViewsFixedValues) {
    ASSERT_TRUE(setze(5, cNummer, "N1"));
    ASSERT_TRUE(setze(5, cMeter, 3));
    EXPECT_TRUE(modell.submitRow());
    EXPECT_EQ(sink.hooks.front(), "onAddNew");
    EXPECT_EQ(sink.hooks.back(), "afterInsert(5)");
    EXPECT_EQ(
        wert("SELECT COUNT(*) FROM Messpunkte WHERE SO_ID=? AND Nummer='N1' AND Meter=3", {so})
            .toInt(),
        1);
    EXPECT_EQ(modell.rowCount(), 7);
    EXPECT_TRUE(modell.isNewRow(6));
    EXPECT_EQ(modell.fieldValue(5, "ID").toInt(),
              wert("SELECT ID FROM Messpunkte WHERE Nummer='N1'").toInt());
}

// A list longer than one block, scrolled to its end: the add-new row comes
// with the last rows, and the view shows it below them (a row counted
// twice or announced once too few would leave it out of the view).
TEST_F(GridModelTest, AtTheEndOfAListLongerThanOneBlockTheViewShowsTheAddNewRow) {
    {
        DbTransaktion t(dbMain());
        for (int i = 5; i < 500; ++i)
            db.addMesspunkt(so, QStringLiteral("P%1").arg(i), "P", i);
        ASSERT_TRUE(t.commit());
    }
    aufbauen();
    GridView view;
    view.setGridModel(&modell);
    view.resize(600, 400);
    view.show();
    QScrollBar *leiste = view.verticalScrollBar();
    for (int zug = 0; zug < 50 && !quelle.atEnd(); ++zug) {
        const int vorher = quelle.rowCount();
        leiste->setValue(leiste->maximum());
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return quelle.rowCount() > vorher || quelle.atEnd(); }, 20000));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(quelle.atEnd());
    EXPECT_EQ(modell.rowCount(), 501);
    EXPECT_EQ(view.verticalHeader()->count(), 501);
    EXPECT_TRUE(modell.isNewRow(500));
    QCoreApplication::processEvents();
    leiste->setValue(leiste->maximum());
    EXPECT_EQ(view.rowAt(view.viewport()->height() - 1), 500) << "the add-new row is the last";
    // A new point typed there is written.
    view.setCurrentIndex(modell.index(500, cNummer));
    ASSERT_TRUE(setze(500, cNummer, "N500"));
    EXPECT_TRUE(modell.submitRow());
    EXPECT_EQ(wert("SELECT COUNT(*) FROM Messpunkte WHERE SO_ID = ?", {so}).toInt(), 501);
    EXPECT_EQ(view.verticalHeader()->count(), 502);
}

TEST_F(GridModelTest, DeletesExactlyTheSelectedRows) {
    EXPECT_TRUE(modell.deleteRows({3, 0, 2}));
    EXPECT_EQ(sink.hooks, (std::vector<QString>{"beforeDelete(P0)", "beforeDelete(P2)",
                                                "beforeDelete(P3)", "afterDelete"}));
    QSqlQuery q(dbMain());
    ASSERT_TRUE(SqlAusfuehren(q, "SELECT Nummer FROM Messpunkte ORDER BY ID"));
    QStringList rest;
    while (q.next())
        rest << q.value(0).toString();
    EXPECT_EQ(rest, QStringList({"P1", "P4"}));
    EXPECT_EQ(modell.dataRows(), 2);
    EXPECT_EQ(modell.data(modell.index(1, cNummer)).toString(), "P4");
}

TEST_F(GridModelTest, MissingPermissionsRefuse) {
    modell.setAllowUpdate(false);
    EXPECT_FALSE(setze(0, cNummer, "x"));
    EXPECT_TRUE(modell.lastEditRefused());
    EXPECT_FALSE(modell.flags(modell.index(0, cNummer)) & Qt::ItemIsEditable);
    modell.setAllowUpdate(true);
    EXPECT_FALSE(setze(0, cInfo, "gesperrt"));  // locked column
    modell.setAllowDelete(false);
    EXPECT_FALSE(modell.deleteRows({0}));
    modell.setAllowAddNew(false);
    EXPECT_EQ(modell.rowCount(), 5);
    EXPECT_EQ(db.count("Messpunkte"), 5);
    EXPECT_TRUE(sink.hooks.empty());
}

TEST_F(GridModelTest, ClickStepsACyclingColumn) {
    GridView view;
    view.setGridModel(&modell);
    view.resize(700, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QRect r = view.visualRect(modell.index(0, cLKS));
    const QVariant vorher = modell.rawValue(0, cLKS);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(modell.rawValue(0, cLKS).toInt(), vorher.toInt() == -1 ? 0 : -1);
    EXPECT_TRUE(modell.isDirty());
}

TEST(RecordSource, FetchesLazilyInBlocks) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    {
        DbTransaktion t(dbMain());
        QSqlQuery q(dbMain());
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(SqlAusfuehren(q, "INSERT INTO GSM (Nummer, Kommentar) VALUES (?, ?)",
                                      {QString::number(i), "k"}));
        ASSERT_TRUE(t.commit());
    }
    RecordSource s;
    ASSERT_TRUE(s.setDatabase(db.path()));
    s.setSql({"SELECT * FROM GSM ORDER BY ID", {}});
    ASSERT_TRUE(s.refresh());
    EXPECT_EQ(s.rowCount(), RecordSource::kBlockSize);
    EXPECT_EQ(s.blocksFetched(), 1);
    EXPECT_FALSE(s.atEnd());
    EXPECT_TRUE(s.fetchUpTo(500));
    EXPECT_EQ(s.blocksFetched(), 4);
    EXPECT_EQ(s.value(500, s.fieldIndex("Nummer")).toString(), "500");
    EXPECT_EQ(s.fieldIndex("GSM.Kommentar"), s.fieldIndex("Kommentar"));
    EXPECT_FALSE(s.fetchUpTo(5000));
    EXPECT_EQ(s.rowCount(), 1000);
    EXPECT_TRUE(s.atEnd());

    // A bad query leaves no rows and says why.
    s.setSql({"SELECT * FROM GibtEsNicht", {}});
    EXPECT_FALSE(s.refresh());
    EXPECT_EQ(s.rowCount(), 0);
    EXPECT_FALSE(s.lastError().isEmpty());
}

TEST(RecordSource, NeverCreatesAMissingDatabase) {
    QTemporaryDir dir;
    RecordSource s;
    EXPECT_FALSE(s.setDatabase(dir.filePath("fehlt.mdb")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("fehlt.mdb")));
}

}  // namespace

// A field a check sets is written with the row into the table it was read
// from, whether or not a column shows it: by the key the view writes that
// table with (a link row made where the row has none); a computed field is
// refused with the reason and nothing of the row is written.
TEST_F(GridModelTest, FieldsTheChecksSetAreWrittenWhateverTheColumnsShow) {
    const struct {
        const char *fall;
        int zeile;
        const char *feld;
        QVariant wert;
        const char *pruefung;  // reads the stored value back by the point's ID
        bool geschrieben;
    } faelle[] = {
        {"point's own table", 1, "SortIndex", 77, "SELECT SortIndex FROM Messpunkte WHERE ID = ?",
         true},
        {"link table, the link exists", 0, "DX_B", -1, "SELECT DX_B FROM MP_DFU WHERE MP_ID = ?",
         true},
        {"link table, a link made", 3, "DX_B", -1, "SELECT DX_B FROM MP_DFU WHERE MP_ID = ?",
         true},
        {"computed", 2, "Doppelt", 5, nullptr, false},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        aufbauen();
        ui.clear();
        const QString feld = QString::fromLatin1(f.feld);
        sink.beimAendern = [&](RowBuffer &r) { r.setField(feld, f.wert); };
        const QString nummer = QStringLiteral("N%1").arg(f.zeile);
        ASSERT_TRUE(setze(f.zeile, cNummer, nummer));
        EXPECT_EQ(modell.submitRow(), f.geschrieben);
        const QVariant id = mp[static_cast<size_t>(f.zeile)];
        EXPECT_EQ(wert("SELECT Nummer FROM Messpunkte WHERE ID = ?", {id}).toString() == nummer,
                  f.geschrieben);
        if (f.pruefung)
            EXPECT_EQ(wert(QString::fromLatin1(f.pruefung), {id}).toInt(), f.wert.toInt());
        if (!f.geschrieben) {
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("'Doppelt' wird von der "
                                                                      "Ansicht berechnet")))
                << ui.messages()[0].text.toStdString();
            modell.revertRow();
        }
        sink.beimAendern = nullptr;
    }
    // A field set to the value it has is not written.
    aufbauen();
    QSqlQuery q(dbMain());
    ASSERT_TRUE(SqlAusfuehren(q, "CREATE TRIGGER Test_KeinSortIndex BEFORE UPDATE OF SortIndex "
                                 "ON Messpunkte BEGIN SELECT RAISE(ABORT, 'geschrieben'); END"));
    const QVariant alt = modell.fieldValue(1, "SortIndex");
    sink.beimAendern = [&](RowBuffer &r) { r.setField("SortIndex", alt); };
    ASSERT_TRUE(setze(1, cNummer, "N1b"));
    EXPECT_TRUE(modell.submitRow());
    sink.beimAendern = nullptr;
}

// A written row shows what the view's query works out of it (Doppelt is
// Meter * 2) before anything reads the rows again: a point's own row, a
// point whose link row is made with the write, and a new row.
TEST_F(GridModelTest, WrittenRowShowsWhatTheQueryWorksOutOfIt) {
    const struct {
        const char *fall;
        int zeile;
        double meter;
        QVariant sensor;  // invalid: left alone
        double doppelt;
    } faelle[] = {
        {"point with a link", 1, 7.5, {}, 15.0},
        {"point whose link is made", 3, 4.0, 77, 8.0},
        {"new row", 5, 2.25, {}, 4.5},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        aufbauen();
        ASSERT_TRUE(setze(f.zeile, cMeter, f.meter));
        if (f.sensor.isValid())
            ASSERT_TRUE(setze(f.zeile, cSensor, f.sensor));
        ASSERT_TRUE(modell.submitRow());
        EXPECT_DOUBLE_EQ(modell.fieldValue(f.zeile, "Doppelt").toDouble(), f.doppelt);
        EXPECT_DOUBLE_EQ(modell.fieldValue(f.zeile, "Meter").toDouble(), f.meter);
        if (f.sensor.isValid()) {
            EXPECT_EQ(modell.fieldValue(f.zeile, "VL_ID"), f.sensor);
            EXPECT_EQ(modell.fieldValue(f.zeile, "DFU_Key"),
                      wert("SELECT rowid FROM MP_DFU WHERE MP_ID = ?",
                           {mp[static_cast<size_t>(f.zeile)]}));
        }
    }

    // A point linked to two sensors shows two rows that only its Meter
    // writes (by the point's ID): each keeps its own sensor.
    QSqlQuery q(dbMain());
    ASSERT_TRUE(SqlAusfuehren(q, "INSERT INTO MP_DFU (VL_ID, MP_ID) VALUES (103, ?)", {mp[0]}));
    RecordSource zwei;
    ASSERT_TRUE(zwei.setDatabase(db.path()));
    SqlDef sql;
    sql.text = "SELECT Messpunkte.ID, Messpunkte.Meter, Messpunkte.Meter * 2 AS Doppelt, "
               "MP_DFU.VL_ID FROM Messpunkte LEFT JOIN MP_DFU ON MP_DFU.MP_ID = Messpunkte.ID "
               "WHERE Messpunkte.ID = :mp ORDER BY MP_DFU.VL_ID";
    sql.values = {BoundValue::fixed("mp", mp[0])};
    zwei.setSql(sql);
    GridModel m(&zwei);
    m.resetColumns(2, Links);
    ColumnDef meter;
    meter.dataField = "Meter";
    meter.write = WriteTarget::to("Messpunkte", "Meter", "ID");
    m.setColumn(1, meter);
    m.setAllowUpdate(true);
    for (const int zeile : {0, 1}) {
        SCOPED_TRACE(zeile);
        ASSERT_TRUE(zwei.refresh());
        m.reload();
        ASSERT_EQ(m.dataRows(), 2);
        const QVariant sensor = m.fieldValue(zeile, "VL_ID");
        ASSERT_TRUE(m.setData(m.index(zeile, 1), 20.5 + zeile));
        ASSERT_TRUE(m.submitRow());
        EXPECT_EQ(m.fieldValue(zeile, "VL_ID"), sensor);
        EXPECT_DOUBLE_EQ(m.fieldValue(zeile, "Doppelt").toDouble(), 41.0 + 2 * zeile);
    }
}

namespace {

// Runs a test in a time zone with daylight saving time.
class BerlinerZeit {
public:
    BerlinerZeit() : m_vorher(qgetenv("TZ")), m_gesetzt(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    ~BerlinerZeit() {
        if (m_gesetzt)
            qputenv("TZ", m_vorher);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_vorher;
    bool m_gesetzt;
};

}  // namespace

// A stored time is shown as it is stored, also in the hour the clock skips
// in spring and the one it repeats in autumn; a text that is no date (or
// names a day the calendar lacks) is shown as it stands.
TEST(GridModelZeit, StoredTimesAreShownAsStored) {
    BerlinerZeit berlin;
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    const struct {
        const char *gespeichert;
        const char *gezeigt;
    } faelle[] = {
        {"2024-03-31 02:30:00", "31.03.2024 02:30:00"},
        {"2024-10-27 02:30:00", "27.10.2024 02:30:00"},
        {"2024-02-29 23:59:59", "29.02.2024 23:59:59"},
        {"2024-03-05", "05.03.2024 00:00:00"},
        {"2023-02-29 10:00:00", "2023-02-29 10:00:00"},
        {"2024-03-05 24:00:00", "2024-03-05 24:00:00"},
        {"gestern", "gestern"},
    };
    QStringList teile;
    for (const auto &f : faelle)
        teile << QStringLiteral("SELECT '%1' AS Datum").arg(QLatin1String(f.gespeichert));
    RecordSource quelle;
    ASSERT_TRUE(quelle.setDatabase(db.path()));
    quelle.setSql({teile.join(QStringLiteral(" UNION ALL ")), {}});
    ASSERT_TRUE(quelle.refresh()) << quelle.lastError().toStdString();
    GridModel modell(&quelle);
    modell.resetColumns(1, Zentriert);
    ColumnDef datum;
    datum.dataField = "Datum";
    datum.numberFormat = "dd.MM.yyyy hh:mm:ss";
    modell.setColumn(0, datum);
    modell.reload();
    ASSERT_EQ(modell.dataRows(), int(std::size(faelle)));
    for (int i = 0; i < modell.dataRows(); ++i)
        EXPECT_EQ(modell.displayText(i, 0), QLatin1String(faelle[i].gezeigt))
            << faelle[i].gespeichert;
}

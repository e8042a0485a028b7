// Editing the four lists in the main window: a changed cell, a new row and a
// deleted row reach their tables in the area list, the phone book and the
// object list; in the type list only the area's own code can be changed.
#include <gtest/gtest.h>

#include <QApplication>

#include "AreaFixture.h"
#include "platform/ui/Ui.h"
#include "testsupport/Artifacts.h"

namespace {

// One editable list. tabelle and namensFeld are pasted into SQL text, so they must be plain
// identifiers; namensSpalte is the grid column of the same field, which is 1 in the object list
// because the hidden E_ID takes column 0.
struct Editierbar {
    const char *name;
    std::function<views::ViewDef()> ansicht;
    QString tabelle;
    int namensSpalte;
    QString namensFeld;
    bool frage;  // deleting asks first
};

}  // namespace

// Runs one cycle per list: change row 0, add a row, build the view again, delete the changed row.
// Each table starts with two rows, so its count goes 2, 3, 2.
TEST(AreaEdit, CellsNewRowsAndDeletionsReachTheTables) {
    AreaFixture f;
    const qint32 e = f.db.addBereich("Nord");
    f.db.addBereich("Süd");
    f.db.addSchutzobjekt(e, "L1");
    f.db.addSchutzobjekt(e, "L2");
    f.db.insert("GSM", {{"Nummer", "0171"}, {"Kommentar", "A"}});
    f.db.insert("GSM", {{"Nummer", "0172"}, {"Kommentar", "B"}});
    f.start();
    testsupport::saveWidgetPng(&f.w, "view0-area-list");
    views::AreaViewBuilders &b = views::ViewBuilders::area();
    // The object list first: deleting the area takes its objects.
    const Editierbar faelle[] = {
        {"object list", [&] { return b.Grid_ShowSchutzobjekte(e); }, "Schutzobjekte", 1, "Name",
         true},
        {"phone book", [&] { return b.Grid_ShowGSM(); }, "GSM", 0, "Nummer", false},
        {"area list", [&] { return b.Grid_ShowEigentuemer(); }, "Eigentuemer", 0, "Name", true},
    };
    for (const Editierbar &c : faelle) {
        SCOPED_TRACE(c.name);
        const QString zahl = QString("SELECT COUNT(*) FROM %1").arg(c.tabelle);
        f.zeige(c.ansicht());
        ASSERT_EQ(f.model().dataRows(), 2);
        EXPECT_EQ(f.model().rowCount(), 3) << "the new-row line";
        // The ID is kept from before the edit, since the new name can move the row to another
        // place in the list.
        const QVariant id = f.model().fieldValue(0, "ID");

        f.tippe(0, c.namensSpalte, "neu");
        const QString gezeigt = f.model().displayText(0, c.namensSpalte);
        EXPECT_TRUE(gezeigt.endsWith("neu")) << gezeigt.toStdString();
        EXPECT_EQ(
            f.wert(QString("SELECT %1 FROM %2 WHERE ID = ?").arg(c.namensFeld, c.tabelle), {id})
                .toString(),
            gezeigt);

        // Row indexes start at 0, so with two data rows the index dataRows() = 2 is the new-row
        // line.
        f.tippe(f.model().dataRows(), c.namensSpalte, "Zuwachs");
        EXPECT_EQ(f.wert(zahl).toInt(), 3);
        // Only the name was typed, so the area's ID has to come from the view that was built for
        // area e.
        if (c.tabelle == "Schutzobjekte")
            EXPECT_EQ(f.wert("SELECT E_ID FROM Schutzobjekte WHERE Name = 'Zuwachs'").toInt(), e);

        f.zeige(c.ansicht());
        int zeile = 0;
        while (zeile < f.model().dataRows() && f.model().fieldValue(zeile, "ID") != id)
            ++zeile;
        // Without this stop a failed search would leave zeile on the new-row line, and the
        // deletion would try the wrong row.
        ASSERT_LT(zeile, f.model().dataRows());
        f.ui.clear();
        f.grid()->setCurrentIndex(f.model().index(zeile, c.namensSpalte));
        f.grid()->selectionModel()->select(f.model().index(zeile, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The answer is set before the key press because the question comes up while keyClick
        // runs; the question itself is the one message counted below.
        if (c.frage)
            f.ui.answer(platform::ID_YES);
        QTest::keyClick(f.grid(), Qt::Key_Delete);
        EXPECT_EQ(f.ui.messages().size(), c.frage ? 1u : 0u);
        EXPECT_EQ(f.wert(zahl).toInt(), 2);
        EXPECT_EQ(f.wert(zahl + " WHERE ID = ?", {id}).toInt(), 0);
    }
}

TEST(AreaEdit, TypeListChangesOnlyTheAreasCode) {
    AreaFixture f;
    const qint32 e = f.db.addBereich("Nord");
    // Inserted against their SortIndex, so the order LA, RA cannot come from the order of
    // insertion.
    f.db.insert("Typen", {{"E_ID", e}, {"Standard", "RA"}, {"User", "RA"}, {"SortIndex", 2}});
    f.db.insert("Typen", {{"E_ID", e}, {"Standard", "LA"}, {"User", "LA"}, {"SortIndex", 1}});
    f.start();
    f.click(QString("TYP%1").arg(e));
    ASSERT_EQ(f.state().GridTyp, 2);
    EXPECT_EQ(f.spalte(0), (QStringList{"LA", "RA"})) << "in SortIndex order";
    EXPECT_EQ(f.model().rowCount(), 2) << "no new-row line";
    EXPECT_FALSE(f.grid()->rowSelect());
    EXPECT_FALSE(f.state().GridDelErlaubt);
    EXPECT_FALSE(f.model().displayText(0, 3).isEmpty()) << "the description of LA";
    EXPECT_FALSE(f.model().flags(f.model().index(0, 0)) & Qt::ItemIsEditable);

    // The Standard cell is not editable and opens no editor, so tippe's keys go to the widget that
    // has the focus; the LA row must survive them.
    f.tippe(0, 0, "XX");
    EXPECT_EQ(f.wert("SELECT COUNT(*) FROM Typen WHERE Standard = 'LA'").toInt(), 1);
    f.tippe(0, 1, "AS");
    const QString code = f.wert("SELECT User FROM Typen WHERE Standard = 'LA'").toString();
    EXPECT_TRUE(code.endsWith("AS")) << code.toStdString();
    EXPECT_EQ(code, f.model().displayText(0, 1));
    testsupport::saveWidgetPng(&f.w, "view2-type-list");
}

TEST(AreaEdit, HandheldNameIsUpperCaseAndAtMostEightCharacters) {
    AreaFixture f;
    const qint32 e = f.db.addBereich("Nord");
    const qint32 so = f.db.addSchutzobjekt(e, "L1");
    f.start();
    f.zeige(views::ViewBuilders::area().Grid_ShowSchutzobjekte(e));
    // Eleven letters go in and the first eight are stored, in upper case. Column 3 is the
    // Kartexfile column, counted with the hidden E_ID as 0.
    f.tippe(0, 3, "abcdefghijk");
    const QString k = f.wert("SELECT KartexFile FROM Schutzobjekte WHERE ID = ?", {so}).toString();
    EXPECT_EQ(k, "ABCDEFGH");
}

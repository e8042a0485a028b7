// The widths of the shown table: a value column grows to the widest text of
// the rows on screen (also rows scrolled to later and edited ones), a
// free-text column keeps its width and tells its whole text in the tooltip,
// a dragged width stays through a refresh and when the view comes again,
// and a sort picture leaves its heading's caption readable.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QHelpEvent>
#include <QSqlQuery>
#include <QTest>
#include <QToolTip>

#include "sitedb/Datenbank.h"
#include "testsupport/Artifacts.h"
#include "testsupport/BareGridHost.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedSelection.h"
#include "testsupport/TestViewBuilders.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"

using namespace views;

namespace {

enum Spalte {
    cId,
    cNummer,
    cMeter,
    cOrt,
    cDatum,
    cAnzahl
};

ColumnDef spalte(const QString &feld, const QString &titel, int breite) {
    ColumnDef c;
    c.dataField = feld;
    c.caption = titel;
    c.width = breite;
    return c;
}

// A point list (view 3 of the test builders' kind) with widths far too
// narrow for its values: number, metre, location (free text), date.
ViewDef punkte(int gridTyp = 3) {
    ViewDef v = viewFrame(gridTyp);
    ColumnDef id = spalte("ID", "ID", 0);
    id.visible = false;
    v.addColumn(id);
    v.addColumn(spalte("Nummer", "Nr.", 20), Role::Nummer);
    ColumnDef meter = spalte("Meter", "Meter", 20);
    meter.numberFormat = QStringLiteral("###,##0 ");
    meter.alignment = Rechts;
    v.addColumn(meter, Role::Meter);
    ColumnDef ort = spalte("Ort", QStringLiteral("Örtlichkeit"), 60);
    ort.freeText = true;
    v.addColumn(ort);
    ColumnDef datum = spalte("Datum", "Datum", 20);
    datum.numberFormat = QStringLiteral("dd.MM.yy   HH:mm");
    v.addColumn(datum, Role::Datum);
    v.sql.text = QStringLiteral("SELECT ID, Nummer, Meter, Ort, Datum FROM Liste ORDER BY ID");
    return v;
}

class ColumnWidthTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        QSqlQuery q(dbMain());
        ASSERT_TRUE(q.exec("CREATE TABLE Liste (ID INTEGER PRIMARY KEY, Nummer TEXT, Meter REAL, "
                           "Ort TEXT, Datum TEXT)"));
        ASSERT_TRUE(engine.data().setDatabase(db.path()));
        host.resize(900, 500);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        engine.Grid_Init(&host);
    }

    // Rows 1..n: short values, the widest ones in row `weit`.
    void zeilen(int n, int weit) {
        QSqlQuery q(dbMain());
        ASSERT_TRUE(dbMain().transaction());
        for (int i = 1; i <= n; ++i) {
            const bool w = i == weit;
            ASSERT_TRUE(SqlAusfuehren(
                q, "INSERT INTO Liste (ID, Nummer, Meter, Ort, Datum) VALUES (?, ?, ?, ?, ?)",
                {i, w ? QStringLiteral("MP 123-4567") : QString::number(i % 10),
                 w ? 123456.0 : double(i % 10),
                 QStringLiteral("Schieberschacht an der Bundesstraße 243"),
                 QStringLiteral("2026-10-27 14:35:00")}));
        }
        ASSERT_TRUE(dbMain().commit());
    }
    GridView *grid() { return host.grid(); }
    GridModel &model() { return engine.model(); }
    // The text of cell (row, col) is shown whole in its column.
    bool ganz(int row, int col) {
        const QString text = model().displayText(row, col);
        const int rand = grid()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
        const QRect zelle = grid()->visualRect(model().index(row, col));
        return grid()->fontMetrics().horizontalAdvance(text) <= zelle.width() - 2 * rand;
    }
    // Drags the right border of column `col` by `dx` pixels, as the user does.
    void ziehe(int col, int dx) {
        QHeaderView *kopf = grid()->horizontalHeader();
        QWidget *vp = kopf->viewport();
        const int x = kopf->sectionViewportPosition(col) + kopf->sectionSize(col) - 1;
        const QPoint von(x, kopf->height() / 2), nach(x + dx, kopf->height() / 2);
        QTest::mousePress(vp, Qt::LeftButton, {}, von);
        QMouseEvent zug(QEvent::MouseMove, nach, vp->mapToGlobal(nach), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &zug);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, nach);
    }

    testsupport::ScopedSelection akt;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedTestViewBuilders builders;
    FixtureDb db;
    testsupport::BareGridHost host;
    TableEngine engine;
};

TEST_F(ColumnWidthTest, ValueColumnsGrowToTheWidestTextOfTheRowsShown) {
    // The widest row lies beyond the first screen and the first block of
    // rows read.
    const int weit = RecordSource::kBlockSize + 5;
    zeilen(RecordSource::kBlockSize + 10, weit);
    engine.apply(punkte());
    ASSERT_LT(model().dataRows(), weit);
    const int erste = grid()->rowAt(0);
    const int letzte = grid()->rowAt(grid()->viewport()->height() - 1);
    ASSERT_EQ(erste, 0);
    ASSERT_GT(letzte, 10);
    for (int c : {cNummer, cMeter, cDatum}) {
        EXPECT_GT(grid()->columnWidth(c), 20) << c;
        for (int r = erste; r <= letzte; ++r)
            EXPECT_TRUE(ganz(r, c)) << c << " row " << r;
    }
    const int meterVorher = grid()->columnWidth(cMeter);
    // The free text keeps the view's width and is cut.
    EXPECT_EQ(grid()->columnWidth(cOrt), 60);
    EXPECT_FALSE(ganz(0, cOrt));

    // Reading on to the widest row widens its columns once it is on screen.
    model().fetchAll();
    ASSERT_EQ(model().displayText(weit - 1, cMeter), QStringLiteral("123,456 "));
    EXPECT_EQ(grid()->columnWidth(cMeter), meterVorher) << "row " << weit << " not shown yet";
    grid()->scrollTo(model().index(weit - 1, cMeter));
    EXPECT_GT(grid()->columnWidth(cMeter), meterVorher);
    for (int c : {cNummer, cMeter, cDatum})
        EXPECT_TRUE(ganz(weit - 1, c)) << c;
    EXPECT_EQ(grid()->columnWidth(cOrt), 60);
    testsupport::saveWidgetPng(&host, QStringLiteral("spaltenbreiten-werte-wachsen"));
}

TEST_F(ColumnWidthTest, AnEditedValueWidensItsColumn) {
    zeilen(3, 0);
    // A view without checks of its own on a typed number.
    ViewDef v = punkte(0);
    v.permissions.allowUpdate = true;
    v.columns[cNummer].write = WriteTarget::to("Liste", "Nummer", "ID");
    engine.apply(v);
    const int vorher = grid()->columnWidth(cNummer);
    grid()->setFocus();
    grid()->setCurrentIndex(model().index(1, cNummer));
    grid()->edit(model().index(1, cNummer));
    QWidget *ed = QApplication::focusWidget();
    ASSERT_TRUE(ed);
    QTest::keyClicks(ed, "MP 123-4567-890");
    QTest::keyClick(ed, Qt::Key_Return);
    // The editor commits once the event loop runs.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(model().displayText(1, cNummer), QStringLiteral("MP 123-4567-890"));
    EXPECT_GT(grid()->columnWidth(cNummer), vorher);
    EXPECT_TRUE(ganz(1, cNummer));
}

TEST_F(ColumnWidthTest, ACutFreeTextShowsItsWholeTextAsTooltip) {
    zeilen(2, 0);
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec("UPDATE Liste SET Ort = 'Wehr' WHERE ID = 1"));
    engine.apply(punkte());
    ASSERT_EQ(grid()->columnWidth(cOrt), 60);
    // The tip the pointer resting on the cell brings up ("-": none; a tip
    // being hidden stays up a moment).
    const auto tipp = [&](int row) {
        const QRect zelle = grid()->visualRect(model().index(row, cOrt));
        const QPoint global = grid()->viewport()->mapToGlobal(zelle.center());
        QToolTip::showText(global, QStringLiteral("-"), grid()->viewport());
        QHelpEvent e(QEvent::ToolTip, zelle.center(), global);
        QApplication::sendEvent(grid()->viewport(), &e);
        return QToolTip::text();
    };
    EXPECT_TRUE(tipp(1).contains(QStringLiteral("Schieberschacht an der Bundesstraße 243")));
    // A text that fits has no tip of its own.
    EXPECT_EQ(tipp(0), QStringLiteral("-"));
    // Markup typed into a comment is shown as typed.
    ASSERT_TRUE(q.exec("UPDATE Liste SET Ort = '<b>Schacht</b> an der Bundesstraße' WHERE ID = 2"));
    ASSERT_TRUE(engine.refresh());
    const QString markiert = tipp(1);
    EXPECT_TRUE(markiert.contains(QStringLiteral("&lt;b&gt;Schacht"))) << markiert.toStdString();
    QToolTip::hideText();
}

TEST_F(ColumnWidthTest, ADraggedWidthStaysThroughARefreshAndWhenTheViewComesAgain) {
    zeilen(3, 0);
    engine.apply(punkte());
    const int ort = grid()->columnWidth(cOrt);
    const int meter = grid()->columnWidth(cMeter);
    ziehe(cOrt, 90);
    EXPECT_EQ(grid()->columnWidth(cOrt), ort + 90);
    ziehe(cMeter, 40);
    EXPECT_EQ(grid()->columnWidth(cMeter), meter + 40);

    ASSERT_TRUE(engine.refresh());
    EXPECT_EQ(grid()->columnWidth(cOrt), ort + 90);
    EXPECT_EQ(grid()->columnWidth(cMeter), meter + 40);

    // Another view with the same columns keeps its own widths; the first
    // view comes back with the dragged ones.
    engine.apply(punkte(4));
    EXPECT_EQ(grid()->columnWidth(cOrt), 60);
    engine.apply(punkte());
    EXPECT_EQ(grid()->columnWidth(cOrt), ort + 90);
    EXPECT_EQ(grid()->columnWidth(cMeter), meter + 40);

    // A value column dragged narrower than its widest text comes back to it.
    ziehe(cMeter, -(meter + 30));
    ASSERT_TRUE(engine.refresh());
    EXPECT_EQ(grid()->columnWidth(cMeter), meter);
}

TEST_F(ColumnWidthTest, TheSortPictureLeavesTheCaptionWhole) {
    zeilen(3, 0);
    engine.apply(punkte());
    model().setHeadingStyle(cNummer, HeadingStyle::Ascending);
    model().setHeadingStyle(cMeter, HeadingStyle::Descending);
    grid()->horizontalHeader()->viewport()->repaint();
    const QImage bild = grid()->horizontalHeader()->grab().toImage();
    testsupport::saveImagePng(bild, QStringLiteral("spaltenbreiten-sortierbild"));
    // The caption's row of the heading holds no pixel of the picture: the
    // picture of an ascending order sits below it, that of a descending
    // order above it.
    QHeaderView *kopf = grid()->horizontalHeader();
    const int mitte = kopf->height() / 2;
    const int zeile = kopf->fontMetrics().height() / 2;
    for (int col : {cNummer, cMeter}) {
        const int x0 = kopf->sectionViewportPosition(col);
        const int breite = kopf->sectionSize(col);
        bool dunkelUeber = false, dunkelUnter = false;
        for (int y = 0; y < bild.height(); ++y)
            for (int x = x0 + 2; x < x0 + breite - 2; ++x) {
                if (qGray(bild.pixel(x, y)) > 100)
                    continue;
                if (y < mitte - zeile)
                    dunkelUeber = true;
                if (y > mitte + zeile)
                    dunkelUnter = true;
            }
        EXPECT_EQ(dunkelUeber, col == cMeter) << col;
        EXPECT_EQ(dunkelUnter, col == cNummer) << col;
    }
}

}  // namespace

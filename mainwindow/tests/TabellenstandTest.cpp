// What the status bar says of the table's rows: how many the list has once
// they are counted, and in red, once, that rows failed to come, why, and
// that the table reads them once the cause is gone.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>

#include <optional>

#include "AreaFixture.h"
#include "mainwindow/StatusPanels.h"
#include "sitedb/Datenbank.h"
#include "testsupport/Artifacts.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/ViewBuilders.h"

namespace {

TEST(Tabellenstand, TheStatusBarTellsTheListsRowsAndAFailedRead) {
    const testsupport::ScopedLocale deutsch(QLocale(QLocale::German, QLocale::Germany));
    AreaFixture f;
    f.w.resize(1024, 768);
    f.start();
    {
        DbTransaktion t(f.db.db());
        QSqlQuery q(f.db.db());
        ASSERT_TRUE(SqlVorbereiten(q, "INSERT INTO GSM (ID, Nummer) VALUES (?, ?)"));
        for (int i = 1; i <= 3000; ++i)
            ASSERT_TRUE(SqlAusfuehren(q, {i, QStringLiteral("0171 %1").arg(i)}));
        ASSERT_TRUE(t.commit());
    }
    // The reader's connection, opened with the first rows after the first
    // block, can be made to fail its reads.
    testsupport::SqliteStoerung stoerung(f.db.path());
    ASSERT_TRUE(stoerung.bereit());
    views::ViewDef v = views::viewFrame(0);
    v.permissions.allowAddNew = false;
    for (const char *feld : {"ID", "Nummer"}) {
        views::ColumnDef c;
        c.dataField = feld;
        c.caption = feld;
        c.width = 120;
        v.addColumn(c);
    }
    v.sql = {"SELECT ID, Nummer FROM GSM ORDER BY ID", {}};
    f.zeige(v);
    mainwindow::StatusPanels &panels = f.w.statusPanels();
    EXPECT_EQ(panels.text("Tabelle"), QStringLiteral("Mehr als 128 Zeilen"));

    QTest::keyClick(f.grid(), Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f.grid()->wartetAufsEnde(); }, 20000));
    EXPECT_EQ(f.grid()->currentIndex().row(), 2999);
    // The last rows' values may come after the table went to them: till
    // then the panel says they are being read.
    views::RecordSource &quelle = f.w.engine().data();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !f.grid()->wartetAufZeilen(); }, 20000));
    EXPECT_TRUE(quelle.hat(f.grid()->rowAt(0)) && quelle.hat(2999));
    EXPECT_EQ(f.grid()->model()->index(2999, 1).data().toString(), QStringLiteral("0171 3000"));
    EXPECT_EQ(panels.text("Tabelle"), QStringLiteral("3.000 Zeilen"));
    testsupport::saveWidgetPng(&f.w, QStringLiteral("tabellenstand-gezaehlt"));

    // Rows of a screen that fail to come: told in red, once.
    const auto fertig = [&] { return !quelle.isReading() && !quelle.zaehlt(); };
    QLabel *panel = panels.panel("Tabelle");
    const QColor normal = panel->palette().color(QPalette::WindowText);
    // Another connection commits: the reader reads the file again.
    QSqlQuery q(f.db.db());
    ASSERT_TRUE(SqlAusfuehren(q, "INSERT INTO Eigentuemer (Name) VALUES ('Süd')"));
    ASSERT_TRUE(testsupport::waitUntil(fertig, 20000));
    stoerung.stoereLesenAb(1);
    const int schreibe = panels.textWrites();
    for (const int zeile : {1500, 1501}) {
        f.grid()->verticalScrollBar()->setValue(zeile);
        ASSERT_TRUE(testsupport::waitUntil(fertig, 20000));
    }
    const QString gesagt = panels.text("Tabelle");
    EXPECT_EQ(gesagt, QStringLiteral("Nicht alle der 3.000 Zeilen gelesen; der Rest folgt beim "
                                     "Weiterblättern oder Aktualisieren, sobald das behoben ist: "
                                     "Die Datenbankdatei konnte nicht gelesen oder geschrieben "
                                     "werden (Ein-/Ausgabefehler)."));
    // The rows' wait ("Zeilen werden gelesen …"), then the failure, once.
    EXPECT_EQ(panels.textWrites(), schreibe + 2) << "told once";
    EXPECT_EQ(panel->toolTip(), gesagt);
    EXPECT_EQ(panel->palette().color(QPalette::WindowText), QColor(176, 0, 0));
    // Where the panel is narrower than the text, it is cut with "…".
    if (panel->fontMetrics().horizontalAdvance(gesagt) > panel->width())
        EXPECT_TRUE(panel->text().endsWith(QChar(0x2026))) << panel->text().toStdString();
    else
        EXPECT_EQ(panel->text(), gesagt);
    EXPECT_TRUE(f.ui.messages().empty()) << "no box";
    testsupport::saveWidgetPng(&f.w, QStringLiteral("tabellenstand-lesefehler"));

    stoerung.aufheben();
    f.grid()->verticalScrollBar()->setValue(1502);
    ASSERT_TRUE(testsupport::waitUntil(fertig, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.model().data(f.model().index(1502, 1)).toString(), QStringLiteral("0171 1503"));
    EXPECT_EQ(panels.text("Tabelle"), QStringLiteral("3.000 Zeilen"));
    EXPECT_EQ(panel->palette().color(QPalette::WindowText), normal);

    // F5 reads the rows anew where the table stands.
    const int oben = f.grid()->firstVisibleRow();
    ASSERT_GT(oben, 1000);
    f.grid()->setFocus();
    QTest::keyClick(f.grid(), Qt::Key_F5);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return fertig() && !f.grid()->wartetAufPosition() && !f.grid()->wartetAufZeilen(); },
        20000));
    EXPECT_EQ(f.grid()->firstVisibleRow(), oben);
    EXPECT_EQ(f.model().data(f.model().index(oben, 1)).toString(),
              QStringLiteral("0171 %1").arg(oben + 1));
}

}  // namespace

// The table print: pages as a PDF read back as text (landscape, page header,
// headings and page numbers on every page, selected rows only), and the
// preview window with its German texts.
#include <gtest/gtest.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "sitedb/AktAuswahl.h"
#include "testsupport/Artifacts.h"
#include "testsupport/BareGridHost.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestViewBuilders.h"
#include "views/engine/GridModel.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/engine/TablePreview.h"
#include "views/engine/TablePrinter.h"

using namespace views;

namespace {

const QString kTitel = QStringLiteral("Bereich : Testdruck Nord");

class TablePrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        for (int i = 1; i <= 120; ++i)
            db.insert(QStringLiteral("Eigentuemer"),
                      {{QStringLiteral("Name"),
                        QStringLiteral("Zeile%1").arg(i, 3, 10, QLatin1Char('0'))},
                       {QStringLiteral("Kommentar"), QStringLiteral("K%1").arg(i)}});
        ASSERT_TRUE(engine.data().setDatabase(db.path()));
        host.resize(700, 500);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        engine.Grid_Init(&host);
        engine.apply(testsupport::testviews::bereiche());
        engine.flags().sDruckTitel = kTitel;
    }

    // The pages of the PDF printed from the table, as text.
    QStringList pdfSeiten(const TabellenDruck &inhalt, QString *groesse = nullptr) {
        const QString pdf = dir.filePath(QStringLiteral("tabelle.pdf"));
        {
            QPdfWriter writer(pdf);
            EXPECT_GT(TablePrinter(inhalt).drucken(writer), 0);
        }
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        QStringList seiten = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!seiten.isEmpty() && seiten.last().trimmed().isEmpty())
            seiten.removeLast();
        if (groesse) {
            QProcess info;
            info.start(QStringLiteral("pdfinfo"), {pdf});
            EXPECT_TRUE(info.waitForFinished(30000));
            const QRegularExpression re(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"));
            const auto m = re.match(QString::fromUtf8(info.readAllStandardOutput()));
            *groesse = m.hasMatch() ? m.captured(1) + QLatin1Char('x') + m.captured(2) : QString();
        }
        return seiten;
    }
    static int zeilen(const QString &seite) {
        return static_cast<int>(seite.count(QRegularExpression(QStringLiteral("Zeile\\d{3}"))));
    }

    AktuelleAuswahl alt = Akt;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedTestViewBuilders builders;
    FixtureDb db;
    testsupport::BareGridHost host;
    TableEngine engine;
    QTemporaryDir dir;
};

bool hatPoppler() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

}  // namespace

TEST_F(TablePrintTest, AllRowsOnLandscapePagesWithHeaderHeadingsAndPageNumbers) {
    if (!hatPoppler())
        GTEST_SKIP() << "pdftotext/pdfinfo missing (poppler-utils)";
    const TabellenDruck inhalt = TabellenDruck::ausTabelle(*host.grid(), kTitel);
    ASSERT_EQ(inhalt.zeilen.size(), 120u);
    // The hidden ID column is not printed.
    EXPECT_EQ(inhalt.kopf,
              QStringList({QStringLiteral("Bereich /\nKunde"), QStringLiteral("Kommentar")}));

    QString groesse;
    const QStringList seiten = pdfSeiten(inhalt, &groesse);
    ASSERT_GE(seiten.size(), 2);
    const QStringList wh = groesse.split(QLatin1Char('x'));
    ASSERT_EQ(wh.size(), 2) << groesse.toStdString();
    EXPECT_GT(wh[0].toDouble(), wh[1].toDouble()) << "landscape: " << groesse.toStdString();

    int summe = 0;
    for (int i = 0; i < seiten.size(); ++i) {
        const QString &s = seiten[i];
        EXPECT_TRUE(s.contains(kTitel)) << "page " << i + 1;
        EXPECT_TRUE(s.contains(QStringLiteral("Bereich /"))) << "page " << i + 1;
        EXPECT_TRUE(s.contains(QStringLiteral("Kommentar"))) << "page " << i + 1;
        EXPECT_TRUE(s.contains(QStringLiteral("Seite: %1").arg(i + 1))) << "page " << i + 1;
        summe += zeilen(s);
    }
    EXPECT_EQ(summe, 120);
    EXPECT_TRUE(seiten[0].contains(QStringLiteral("Zeile001")));
    EXPECT_FALSE(seiten[1].contains(QStringLiteral("Zeile001")));
    EXPECT_TRUE(seiten.last().contains(QStringLiteral("Zeile120")));
}

TEST_F(TablePrintTest, SelectedRowsAloneArePrinted) {
    if (!hatPoppler())
        GTEST_SKIP() << "pdftotext/pdfinfo missing (poppler-utils)";
    GridView *g = host.grid();
    for (int r : {4, 17, 99})
        g->selectionModel()->select(g->model()->index(r, 1),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const TabellenDruck inhalt = TabellenDruck::ausTabelle(*g, kTitel);
    const QStringList seiten = pdfSeiten(inhalt);
    ASSERT_EQ(seiten.size(), 1);
    EXPECT_EQ(zeilen(seiten[0]), 3);
    for (const char *z : {"Zeile005", "Zeile018", "Zeile100"})
        EXPECT_TRUE(seiten[0].contains(QLatin1String(z))) << z;
    EXPECT_TRUE(seiten[0].contains(QStringLiteral("Seite: 1")));
}

TEST_F(TablePrintTest, PreviewWindowWithGermanTextsShowsThePages) {
    int gezeigt = 0;
    setTablePreviewRunner([&](TablePreview &dlg) {
        ++gezeigt;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Corvane Tabellendruck"));
        const std::vector<std::pair<const char *, const char *>> texte = {
            {"Drucken", "Drucke das Dokument"},
            {"Drucke aktuelle Seite", "Drucke aktuelle Seite"},
            {"Drucke mehrere Seiten", "Drucke mehrere Seiten"},
            {"Beenden", "Beenden"},
            {"Vergrössern", "Vergrössern"},
            {"Verkleinern", "Verkleinern"},
            {"Auf Seite einpassen", "Auf Seite einpassen"},
            {"Erste Seite", "Gehe zu erster Seite"},
            {"Vorherige Seite", "Gehe zu vorheriger Seite"},
            {"Nächste Seite", "Gehe zu nächster Seite"},
            {"Letzte Seite", "Gehe zu letzter Seite"},
        };
        for (const auto &t : texte) {
            QAction *a = dlg.aktion(QString::fromUtf8(t.first));
            ASSERT_NE(a, nullptr) << t.first;
            EXPECT_EQ(a->toolTip(), QString::fromUtf8(t.second));
        }
        QStringList menus;
        for (QMenu *m : dlg.findChildren<QMenu *>())
            menus << m->title();
        EXPECT_TRUE(menus.contains(QStringLiteral("Datei")));
        EXPECT_TRUE(menus.contains(QStringLiteral("Ansicht")));
        EXPECT_EQ(dlg.printer().pageLayout().orientation(), QPageLayout::Landscape);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.vorschau()->updatePreview();
        EXPECT_EQ(dlg.vorschau()->pageCount(), dlg.druck().seiten(dlg.printer()));
        EXPECT_GE(dlg.vorschau()->pageCount(), 2);
        dlg.aktion(QStringLiteral("Letzte Seite"))->trigger();
        EXPECT_EQ(dlg.vorschau()->currentPage(), dlg.vorschau()->pageCount());
        dlg.aktion(QStringLiteral("Erste Seite"))->trigger();
        EXPECT_EQ(dlg.vorschau()->currentPage(), 1);
        EXPECT_FALSE(
            testsupport::saveWidgetPng(&dlg, QStringLiteral("table-print-preview")).isEmpty());
    });
    Grid_Tabellendruck(engine);
    setTablePreviewRunner({});
    EXPECT_EQ(gezeigt, 1);
}

// "Drucke mehrere Seiten": a text that names no pages of the document is
// told and asked for again as typed; Cancel then prints nothing.
TEST_F(TablePrintTest, PagesThatAreNoneAreToldAndAskedAgain) {
    setTablePreviewRunner([&](TablePreview &dlg) {
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.vorschau()->updatePreview();
        const int seiten = dlg.vorschau()->pageCount();
        ui.clear();
        ui.answerText("abc").answerText(QStringLiteral("2-%1").arg(seiten + 1)).answerText("");
        dlg.aktion(QStringLiteral("Drucke mehrere Seiten"))->trigger();
        ASSERT_EQ(ui.calls.size(), 5u);
        EXPECT_EQ(ui.calls[0].arg, QStringLiteral("1-%1").arg(seiten));
        EXPECT_EQ(ui.calls[1].kind, testsupport::UiCall::MsgBox);
        EXPECT_TRUE(ui.calls[1].text.contains("„abc“")) << ui.calls[1].text.toStdString();
        EXPECT_EQ(ui.calls[2].arg, "abc");
        EXPECT_EQ(ui.calls[3].kind, testsupport::UiCall::MsgBox);
        EXPECT_EQ(ui.calls[4].kind, testsupport::UiCall::InputBox);
    });
    Grid_Tabellendruck(engine);
    setTablePreviewRunner({});
}

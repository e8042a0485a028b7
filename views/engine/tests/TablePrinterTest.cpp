// The table print: pages as a PDF read back as text (landscape, page header,
// headings and page numbers on every page, selected rows only), and the
// preview window with its German texts.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QDir>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "testsupport/Artifacts.h"
#include "testsupport/BareGridHost.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedSelection.h"
#include "testsupport/TestViewBuilders.h"
#include "views/engine/GridModel.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/engine/TablePreview.h"
#include "views/engine/TablePrinter.h"

using namespace views;
using testsupport::UiCall;

namespace {

// The fixture stores this title in the engine's flags for the runs through Grid_Tabellendruck; the
// tests that build a TabellenDruck straight from the grid pass it in themselves. The page checks
// look for it in the text of the PDF.
const QString kTitel = QStringLiteral("Bereich : Testdruck Nord");

// Fixture with a filled database, a shown grid and an applied view. Tests reach the print in two
// ways: TabellenDruck::ausTabelle with pdfSeiten, which needs no window of its own, or
// Grid_Tabellendruck(engine), where a runner set beforehand receives the preview dialog.
class TablePrintTest : public ::testing::Test {
protected:
    // Order matters: the rows are inserted before the engine opens the database, and the host is
    // on screen before Grid_Init gets it. A failed ASSERT here keeps googletest from running the
    // test body, so no test works on a half-built grid.
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        // The number is padded to three digits, so row 7 reads Zeile007 and no name is the
        // beginning of another. 120 rows are enough for more than one page, which several tests
        // require.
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
        // Grid_Tabellendruck takes no title argument, so the title has to be in the flags before a
        // test calls it.
        engine.flags().sDruckTitel = kTitel;
    }

    // The pages of the PDF printed from the table, as text.
    QStringList pdfSeiten(const TabellenDruck &inhalt, QString *groesse = nullptr) {
        // The name is fixed, so a second call in the same test replaces the first PDF. Tests do
        // not disturb one another because googletest builds a new fixture, and with it a new
        // temporary folder, for each test.
        const QString pdf = dir.filePath(QStringLiteral("tabelle.pdf"));
        {
            // The inner block destroys the writer before pdftotext starts; until then the PDF may
            // not be completely on disk.
            QPdfWriter writer(pdf);
            // drucken returns the number of pages printed. The checks in this helper are EXPECT
            // and not ASSERT because a fatal assertion needs a function that returns void.
            EXPECT_GT(TablePrinter(inhalt).drucken(writer), 0);
        }
        QProcess p;
        // The dash sends the text to standard output, and -layout keeps the cells of a table row
        // side by side.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        QStringList seiten = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        // pdftotext ends a page with a form feed, so two pages split into three parts with the
        // last one empty. That part is dropped so that the list size equals the page count.
        if (!seiten.isEmpty() && seiten.last().trimmed().isEmpty())
            seiten.removeLast();
        // The page size costs another process, so pdfinfo runs only when the caller asks for it.
        if (groesse) {
            QProcess info;
            info.start(QStringLiteral("pdfinfo"), {pdf});
            EXPECT_TRUE(info.waitForFinished(30000));
            // "Page size: 842 x 595 pts" becomes "842x595". Without a match the result is empty,
            // and the caller's check for two parts then fails.
            const QRegularExpression re(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"));
            const auto m = re.match(QString::fromUtf8(info.readAllStandardOutput()));
            *groesse = m.hasMatch() ? m.captured(1) + QLatin1Char('x') + m.captured(2) : QString();
        }
        return seiten;
    }
    // Counts table rows on a page by their Name cell. The Kommentar cells (K1, K2 and so on) do
    // not match the pattern, so a row counts once.
    static int zeilen(const QString &seite) {
        return static_cast<int>(seite.count(QRegularExpression(QStringLiteral("Zeile\\d{3}"))));
    }

    // Members are destroyed in reverse order. The engine therefore goes before the host widget and
    // the database it was given, and the three scoped helpers, declared first, stay in force until
    // all of these are gone.
    testsupport::ScopedSelection auswahlScope;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedTestViewBuilders builders;
    FixtureDb db;
    testsupport::BareGridHost host;
    TableEngine engine;
    QTemporaryDir dir;
};

// Both tools must be on the search path. Tests that read a PDF back are skipped without them
// instead of failing.
bool hatPoppler() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

}  // namespace

TEST_F(TablePrintTest, AllRowsOnLandscapePagesWithHeaderHeadingsAndPageNumbers) {
    if (!hatPoppler())
        GTEST_SKIP() << "pdftotext/pdfinfo missing (poppler-utils)";
    // Nothing is selected here, so the whole table is taken; with selected rows the same call
    // yields those alone, as the next test shows.
    const TabellenDruck inhalt = TabellenDruck::ausTabelle(*host.grid(), kTitel);
    ASSERT_EQ(inhalt.zeilen.size(), 120u);
    // The hidden ID column is not printed.
    EXPECT_EQ(inhalt.kopf,
              QStringList({QStringLiteral("Bereich /\nKunde"), QStringLiteral("Kommentar")}));

    QString groesse;
    const QStringList seiten = pdfSeiten(inhalt, &groesse);
    // Fatal, because seiten[1] is read further down.
    ASSERT_GE(seiten.size(), 2);
    const QStringList wh = groesse.split(QLatin1Char('x'));
    ASSERT_EQ(wh.size(), 2) << groesse.toStdString();
    // pdfinfo gives the width first, so landscape means that the first number is the larger one.
    EXPECT_GT(wh[0].toDouble(), wh[1].toDouble()) << "landscape: " << groesse.toStdString();

    // Adds up the rows over all pages. A total of 120, with the first row on page one and not on
    // page two and the last row on the last page, shows that the table runs on across the page
    // breaks.
    int summe = 0;
    for (int i = 0; i < seiten.size(); ++i) {
        const QString &s = seiten[i];
        EXPECT_TRUE(s.contains(kTitel)) << "page " << i + 1;
        // The heading has two lines, "Bereich /" above "Kunde", which are separate lines in the
        // extracted text too, so the check looks for the first one.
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
    // Model rows count from 0 and names from 1, so rows 4, 17 and 99 are Zeile005, Zeile018 and
    // Zeile100. Select adds to the selection instead of replacing it, and Rows widens the single
    // index to its whole row.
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
    // The runner is called with the finished dialog while Grid_Tabellendruck is still running, so
    // the captured references are valid. An ASSERT in the lambda leaves just the lambda; the test
    // goes on and still resets the runner.
    setTablePreviewRunner([&](TablePreview &dlg) {
        ++gezeigt;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Corvane Tabellendruck"));
        // Left is the text by which aktion() finds the action, right the tool tip expected on it.
        // The two differ for "Drucken" and for the four page moves.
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
        // findChildren searches all levels below the dialog, so menus nested in a menu bar are
        // found as well.
        for (QMenu *m : dlg.findChildren<QMenu *>())
            menus << m->title();
        EXPECT_TRUE(menus.contains(QStringLiteral("Datei")));
        EXPECT_TRUE(menus.contains(QStringLiteral("Ansicht")));
        EXPECT_EQ(dlg.printer().pageLayout().orientation(), QPageLayout::Landscape);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // Lays out the pages now, so that the page count read next belongs to the current content.
        dlg.vorschau()->updatePreview();
        // The preview's count comes from the pages it was given, the other from TablePrinter's own
        // calculation for the same printer. They must agree, or the page numbers offered to the
        // user would not fit the print.
        EXPECT_EQ(dlg.vorschau()->pageCount(), dlg.druck().seiten(dlg.printer()));
        EXPECT_GE(dlg.vorschau()->pageCount(), 2);
        dlg.aktion(QStringLiteral("Letzte Seite"))->trigger();
        // currentPage counts from 1, so on the last page it equals the page count.
        EXPECT_EQ(dlg.vorschau()->currentPage(), dlg.vorschau()->pageCount());
        dlg.aktion(QStringLiteral("Erste Seite"))->trigger();
        EXPECT_EQ(dlg.vorschau()->currentPage(), 1);
        // Saves a picture of the window for viewing; an empty result means that nothing was
        // written.
        EXPECT_FALSE(
            testsupport::saveWidgetPng(&dlg, QStringLiteral("table-print-preview")).isEmpty());
    });
    Grid_Tabellendruck(engine);
    // An empty function takes the runner out again; it holds references to locals of this test and
    // must not outlive them.
    setTablePreviewRunner({});
    // The checks above sit inside the runner and would be passed over unnoticed if it were never
    // called. The count rules that out and also catches a second window.
    EXPECT_EQ(gezeigt, 1);
}

// Values and identifiers count as whole: numbers with or without a unit, times, phone numbers,
// codes such as LIN00016. A digit alone does not decide it, since "Messstelle 12" and "Schieber
// Nord 3" are names, and the empty text is not a value either.
TEST(TablePrint, WhichTextsPrintWhole) {
    const struct {
        const char *text;
        bool ganz;
    } cases[] = {
        {"-1,234", true},          {"0,01 A", true},          {"4,02 mA", true},
        {"15.04.24 10:00", true},  {"810001", true},          {"0042", true},
        {"+49 171 1234567", true}, {"LIN00016", true},        {"1,50 k", true},
        {"Im Gewerbegebiet", false}, {"Messstelle 12", false}, {"", false},
        {"ja", false},             {"Schieber Nord 3", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ganzDrucken(QString::fromUtf8(c.text)), c.ganz) << c.text;
}

namespace {

// The text of the pages of `inhalt` printed to a PDF (pdftotext -layout),
// page by page; the PDF stays in `dir`.
QStringList pdfText(const TabellenDruck &inhalt, const QTemporaryDir &dir, const QString &name,
                    int *gedruckt = nullptr) {
    // The name serves twice, for the PDF in the temporary folder and for the page images in the
    // artifact folder, so it has to differ between tests.
    const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
    {
        // As in pdfSeiten, the block closes the PDF before the tools open it.
        QPdfWriter writer(pdf);
        const int n = TablePrinter(inhalt).drucken(writer);
        if (gedruckt)
            *gedruckt = n;
    }
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    QStringList seiten = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!seiten.isEmpty() && seiten.last().trimmed().isEmpty())
        seiten.removeLast();
    // Renders the pages at 80 dpi as PNG files; a one-page document called x gives x-1.png.
    // execute waits for the tool, so the images can be read as soon as this function returns.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf,
                       QDir(testsupport::artifactDir()).filePath(name)});
    return seiten;
}

}  // namespace

TEST(TablePrint, ATableTooWideGoesOnOnFurtherPagesWithEveryValueWhole) {
    if (!hatPoppler())
        GTEST_SKIP() << "pdftotext/pdfinfo missing (poppler-utils)";
    // 14 columns 40 px wide on screen, each with numbers far wider.
    TabellenDruck d;
    d.titel = QStringLiteral("Breite Liste");
    for (int c = 0; c < 14; ++c) {
        d.kopf << QStringLiteral("Wert %1").arg(c + 1);
        d.breiten.push_back(40);
        d.ausrichtung.push_back(Qt::AlignRight);
    }
    // Column and row are both part of the value: the first cell reads "-1.0100,01 mA", the last
    // "-14.2113,01 mA". No two cells are alike, so a text found on a page identifies its cell.
    for (int z = 0; z < 3; ++z) {
        QStringList zeile;
        for (int c = 0; c < 14; ++c)
            zeile << QStringLiteral("-%1.%2%3,01 mA").arg(c + 1).arg(z).arg(c + 100);
        d.zeilen.push_back(zeile);
    }
    QTemporaryDir dir;
    // baender measures against a paint device, so a separate writer is used for the question and
    // the real print gets its own file.
    QPdfWriter probe(dir.filePath(QStringLiteral("probe.pdf")));
    // A band is the group of columns that share a page. Fourteen columns this wide must need at
    // least two.
    const auto baender = TablePrinter(d).baender(probe);
    ASSERT_GE(baender.size(), 2u);
    int gedruckt = 0;
    const QStringList seiten = pdfText(d, dir, QStringLiteral("table-print-bands"), &gedruckt);
    // Three rows fit on one page, so there is exactly one page per band.
    ASSERT_EQ(seiten.size(), static_cast<int>(baender.size()));
    EXPECT_EQ(gedruckt, seiten.size());
    for (int c = 0; c < 14; ++c) {
        // Each column on exactly one page, its heading with it, every value whole.
        int seite = -1;
        for (int i = 0; i < seiten.size(); ++i)
            if (seiten[i].contains(d.zeilen[0][c]))
                seite = i;
        // seite stays -1 when no page holds the value; stopping here keeps the index below valid.
        ASSERT_GE(seite, 0) << "column " << c + 1;
        // The character after the heading is checked as well, since "Wert 1" is also the beginning
        // of "Wert 10" to "Wert 14".
        EXPECT_TRUE(seiten[seite].contains(d.kopf[c] + QLatin1Char(' ')) ||
                    seiten[seite].contains(d.kopf[c] + QLatin1Char('\n')))
            << "column " << c + 1;
        for (const QStringList &z : d.zeilen)
            EXPECT_TRUE(seiten[seite].contains(z[c])) << z[c].toStdString();
    }
    // Title and page number appear on the further bands too, and the numbering runs on across
    // them.
    for (int i = 0; i < seiten.size(); ++i) {
        EXPECT_TRUE(seiten[i].contains(QStringLiteral("Breite Liste")));
        EXPECT_TRUE(seiten[i].contains(QStringLiteral("Seite: %1").arg(i + 1)));
    }
}

TEST(TablePrint, PictureCellsPrintTheirPicture) {
    // hatPoppler does not look for pdfimages, so this test checks for it itself.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        GTEST_SKIP() << "pdfimages missing (poppler-utils)";
    TabellenDruck d;
    d.titel = QStringLiteral("Bilder");
    d.kopf = QStringList{QStringLiteral("Nummer"), QStringLiteral("Netz")};
    d.breiten = {60, 30};
    d.ausrichtung = {Qt::AlignLeft, Qt::AlignHCenter};
    QPixmap bild(12, 12);
    bild.fill(Qt::blue);
    for (int z = 0; z < 3; ++z) {
        d.zeilen.push_back({QString::number(z + 1), QString()});
        // bilder runs parallel to zeilen, with one icon per cell; an empty QIcon stands for no
        // picture. The second row has none, so three rows give two pictures.
        d.bilder.push_back({QIcon(), z == 1 ? QIcon() : QIcon(bild)});
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bilder.pdf"));
    {
        QPdfWriter writer(pdf);
        ASSERT_EQ(TablePrinter(d).drucken(writer), 1);
    }
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_TRUE(p.waitForFinished(30000));
    // Empty parts are skipped because the newline at the end of the output would otherwise count
    // as one more picture.
    const QStringList zeilen =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two header lines, then one line per picture drawn.
    EXPECT_EQ(zeilen.size() - 2, 2) << zeilen.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TablePrintTest, AFailedPrintIsSaidAndTheSamePreviewWritesAPdfAfterwards) {
    if (!hatPoppler())
        GTEST_SKIP() << "pdftotext/pdfinfo missing (poppler-utils)";
    const QString pdf = dir.filePath(QStringLiteral("danach.pdf"));
    // Printers that cannot start: the installed one when there is none (as on
    // a new office PC), and a PDF file in a folder that does not exist.
    std::vector<std::function<void(QPrinter &)>> fehler = {[](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QStringLiteral("/gibt/es/nicht/liste.pdf"));
    }};
    // With a printer installed, the native format could start a real print job, so this case is
    // added just where there is none.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        fehler.push_back([](QPrinter &p) { p.setOutputFormat(QPrinter::NativeFormat); });
    int gezeigt = 0;
    setTablePreviewRunner([&](TablePreview &dlg) {
        ++gezeigt;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.vorschau()->updatePreview();
        const int seiten = dlg.vorschau()->pageCount();
        // "Vorherige Seite" and "Nächste Seite" below need a second page to move to.
        ASSERT_GE(seiten, 2);
        // The page box follows the page shown.
        dlg.aktion(QStringLiteral("Letzte Seite"))->trigger();
        EXPECT_EQ(dlg.seitenfeld()->value(), seiten);
        dlg.aktion(QStringLiteral("Vorherige Seite"))->trigger();
        EXPECT_EQ(dlg.seitenfeld()->value(), seiten - 1);
        // The other direction: a number entered in the box moves the preview.
        dlg.seitenfeld()->setValue(1);
        EXPECT_EQ(dlg.vorschau()->currentPage(), 1);

        for (const auto &einrichten : fehler) {
            // Forgets the messages of the round before, so that the count of one below belongs to
            // this attempt.
            ui.clear();
            // Changes the dialog's own printer, so the settings stay on it until the next round or
            // the PDF print below replaces them.
            einrichten(dlg.printer());
            dlg.aktion(QStringLiteral("Drucke aktuelle Seite"))->trigger();
            ASSERT_EQ(ui.messages().size(), 1u);
            const UiCall m = ui.messages().front();
            EXPECT_TRUE(m.text.startsWith(QStringLiteral("Der Druck konnte nicht")))
                << m.text.toStdString();
            // The reason depends on the case: either no printer is set up, or the message names
            // the path that could not be written.
            EXPECT_TRUE(m.text.contains(QStringLiteral("nicht eingerichtet")) ||
                        m.text.contains(QStringLiteral("/gibt/es/nicht")))
                << m.text.toStdString();
            EXPECT_EQ(m.title, QStringLiteral("Corvane Tabellendruck"));
            // The preview stays usable.
            dlg.aktion(QStringLiteral("Nächste Seite"))->trigger();
            EXPECT_EQ(dlg.vorschau()->currentPage(), 2);
            // Back to page one, because the next round again expects "Nächste Seite" to lead to
            // page 2.
            dlg.aktion(QStringLiteral("Erste Seite"))->trigger();
        }
        // "Drucken" to a PDF file from the same preview.
        ui.clear();
        // Takes the place of the print dialog: it sets the printer as a user would and returns
        // true for accepted. Format and file name are both set because the failed attempts left
        // their own values behind.
        setTablePrintDialogRunner([&](QPrintDialog &pd) {
            pd.printer()->setOutputFormat(QPrinter::PdfFormat);
            pd.printer()->setOutputFileName(pdf);
            return true;
        });
        dlg.aktion(QStringLiteral("Drucken"))->trigger();
        setTablePrintDialogRunner({});
        EXPECT_TRUE(ui.messages().empty());
        // Idle means that the job has ended and that no error state remains from the failed
        // attempts.
        EXPECT_EQ(dlg.printer().printerState(), QPrinter::Idle);
    });
    Grid_Tabellendruck(engine);
    setTablePreviewRunner({});
    EXPECT_EQ(gezeigt, 1);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(kTitel));
    // Zeile120 is the last row, so the print ran through to the end of the table and did not stop
    // at the page shown.
    EXPECT_TRUE(text.contains(QStringLiteral("Zeile120")));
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
        // The answers are used up one per input box. The second is a well-formed range that goes
        // one page too far: with 5 pages it is "2-6".
        ui.answerText("abc").answerText(QStringLiteral("2-%1").arg(seiten + 1)).answerText("");
        dlg.aktion(QStringLiteral("Drucke mehrere Seiten"))->trigger();
        // The order is box, message, box, message, box: two refused texts with a message each, and
        // the third answer ends the asking.
        ASSERT_EQ(ui.calls.size(), 5u);
        // The first box proposes the whole document, so accepting it unchanged would print every
        // page.
        EXPECT_EQ(ui.calls[0].arg, QStringLiteral("1-%1").arg(seiten));
        EXPECT_EQ(ui.calls[1].kind, testsupport::UiCall::MsgBox);
        EXPECT_TRUE(ui.calls[1].text.contains("„abc“")) << ui.calls[1].text.toStdString();
        EXPECT_EQ(ui.calls[1].title, QStringLiteral("Corvane Tabellendruck"));
        EXPECT_EQ(ui.calls[2].arg, "abc");
        EXPECT_EQ(ui.calls[3].kind, testsupport::UiCall::MsgBox);
        EXPECT_EQ(ui.calls[4].kind, testsupport::UiCall::InputBox);
    });
    Grid_Tabellendruck(engine);
    setTablePreviewRunner({});
}

// The limit list as it is printed: long area and object names get the room
// they need and wrap inside their cells (the values still print whole), and
// the limit colours of the screen print too.
TEST(TablePrint, LongNamesWrapInTheirCellsAndTheLimitColoursPrint) {
    // pdftoppm is needed as well, because the colours are checked on a rendered image and not in
    // the text.
    if (!hatPoppler() || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    TabellenDruck d;
    d.titel = QStringLiteral("Grenzwertverletzungen");
    // Heading, screen width and alignment per column. The cells added below follow this order, and
    // index 7 in the colour lists is the column "Pot.\nAus".
    const struct {
        const char *kopf;
        int breite;
        Qt::Alignment a;
    } spalten[] = {
        {"Datum", 90, Qt::AlignHCenter}, {"Bereich", 70, Qt::AlignLeft},
        {"Objekt", 70, Qt::AlignLeft},   {"Nummer", 45, Qt::AlignLeft},
        {"Örtlichkeit", 15, Qt::AlignLeft}, {"Sensor", 65, Qt::AlignRight},
        {"Pot.\nEin", 36, Qt::AlignRight}, {"Pot.\nAus", 36, Qt::AlignRight},
        {"Pot.\nAC", 36, Qt::AlignRight},  {"Spg.\nEin", 38, Qt::AlignRight},
        {"Spg.\nAus", 38, Qt::AlignRight}, {"Strom\nEin", 46, Qt::AlignRight},
        {"Strom\nAus", 46, Qt::AlignRight}, {"Takt", 40, Qt::AlignHCenter},
    };
    for (const auto &s : spalten) {
        d.kopf << QString::fromUtf8(s.kopf);
        d.breiten.push_back(s.breite);
        d.ausrichtung.push_back(s.a);
    }
    const QString bereich = QStringLiteral("Chemiepark Süd-West Erweiterungsgebiet Hafenbecken");
    const QString objekt = QStringLiteral("Fernwärmeleitung Hirschtal Abschnitt Straßenbahndepot");
    const QColor rot(255, 0, 0);
    // All four rows carry the long object name, but just the second has the long area name, so a
    // tall row stands among lower ones.
    for (int z = 0; z < 4; ++z) {
        d.zeilen.push_back({QStringLiteral("05.09.26 07:00"), z == 1 ? bereich : QStringLiteral("Nord"),
                            objekt, QStringLiteral("00%1").arg(z + 1), QStringLiteral("Schacht"),
                            QStringLiteral("  20001A"), QStringLiteral("-1,11 "),
                            QStringLiteral("-0,71 "), QStringLiteral("0,4 "),
                            QStringLiteral("-12,00 "), QStringLiteral("-11,90 "),
                            QStringLiteral("999,99 mA"), QStringLiteral("12,34 mA"),
                            QStringLiteral("Mess")});
        // One colour per column, as many as there are headings. A default QColor is invalid and
        // marks a cell without a colour of its own.
        std::vector<QColor> hinten(d.kopf.size()), vorn(d.kopf.size());
        hinten[7] = z == 2 ? rot : QColor();  // Pot. Aus above its band
        vorn[7] = QColor(192, 0, 0);
        d.hintergrund.push_back(hinten);
        d.vordergrund.push_back(vorn);
    }
    QTemporaryDir dir;
    int gedruckt = 0;
    const QStringList seiten = pdfText(d, dir, QStringLiteral("limit-list-print"), &gedruckt);
    // A single page is needed further down too, where the image is opened under the page number 1.
    ASSERT_EQ(gedruckt, 1) << "the list fits one landscape page";
    const QString seite = seiten.value(0);
    // The words are looked for one by one, because a wrapped name is spread over several lines of
    // the extracted text with other columns in between.
    for (const QString &name : {bereich, objekt})
        for (const QString &wort : name.split(QLatin1Char(' ')))
            EXPECT_TRUE(seite.contains(wort)) << wort.toStdString();
    // U+2026 is the ellipsis that Qt puts in place of text it cuts off.
    EXPECT_FALSE(seite.contains(QChar(0x2026))) << "no name is cut";
    for (const QString &wert : {QStringLiteral("05.09.26 07:00"), QStringLiteral("20001A"),
                                QStringLiteral("999,99 mA"), QStringLiteral("-11,90")})
        EXPECT_TRUE(seite.contains(wert)) << wert.toStdString();

    // The red cell is on the page.
    const QImage bild(QDir(testsupport::artifactDir()).filePath(
        QStringLiteral("limit-list-print-1.png")));
    ASSERT_FALSE(bild.isNull());
    int roteBildpunkte = 0;
    // Counts the pixels that are nearly pure red. The text colour of the column has a red value of
    // 192 and stays below the limit of 240, so dark red digits do not count and the cell
    // background has to supply the pixels.
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x) {
            const QColor c = bild.pixelColor(x, y);
            roteBildpunkte += c.red() > 240 && c.green() < 30 && c.blue() < 30;
        }
    // The limit of 100 asks for an area, not for a few stray pixels at an edge.
    EXPECT_GT(roteBildpunkte, 100);
}

/*
 * Drives the print preview window through its buttons, boxes and lists and checks what reaches the
 * shared print options, the display document and a PDF file. The fixture registers a builder that
 * counts its builds, so a test can tell from the count whether a step rendered the report again or
 * reused its pages. Options, selection and profile are global, so a test starts from a cleared
 * state, sets what the window is to find and opens it afterwards. Kind -1 opens a table and kind 0
 * a plot; in the option flags -1 means on and 0 off.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "printing/PreviewWidget.h"
#include "printing/PrintTable.h"
#include "printing/tests/OpenWindow.h"
#include "sitedb/Globals.h"
#include "sitedb/Selection.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/QtPrinters.h"

using namespace printing;

namespace {

// Counts its builds and writes `pages` pages with a frame and a few texts.
class RecordingBuilder : public ReportBuilder {
public:
    // Grows by one per rendering, which separates a new build from paging, zooming or printing.
    int builds = 0;
    // Read when build() runs, so a test sets it before it opens the window.
    int pages = 1;
    void build(PrintTable &w) override {
        ++builds;
        PrintDoc &d = w.doc();
        for (int p = 1; p <= pages; ++p) {
            // An opened document already has its first page, so three pages take two newPage()
            // calls.
            if (p > 1)
                d.newPage();
            d.setPen(2, PenStyle::Solid, qRgb(0, 0, 0));
            d.rect(150, 200, 2800, 1975);
            d.line(150, 450, 2800, 450);
            d.setFont(w.sPrintFont, 12);
            d.setAlign(Align::Centre, true, false, false);
            d.textBox(933, 250, 2017, -1, QString::fromUtf8("Messprotokoll für den"));
            d.setFont(w.sPrintFont, 10);
            d.setAlign(Align::Left, false, false, false);
            d.textAt(200, 300, QStringLiteral("Seite : %1").arg(p));
            d.setPen(0, PenStyle::Dot, qRgb(0, 0, 255));
            d.line(300, 1200, 2700, 1000);
        }
        // Narrowed to 16 bits, so `pages` must stay at 32767 or below.
        w.iPrintPages = static_cast<qint16>(pages);
        w.zeigeSeite(1);
    }
};

class PrintTableTest : public ::testing::Test {
protected:
    // Clears the global options, selection and profile first, since values left by an earlier test
    // would change which boxes start checked. A test overrides them in its own body, before it
    // opens a window.
    void SetUp() override {
        printState().reset();
        auswahl().leeren();
        Programm.KundenProfil.clear();
        main.resize(1200, 800);
        main.show();
        services.windowWidget = &main;
        // The query names the series as a placeholder and binds it, which is what lets a plot
        // offer its comparison list. The comparison test replaces this text to take the condition
        // away.
        services.query.sql = QStringLiteral("SELECT 1 AS ID WHERE :MessreiheID = 7");
        services.query.values = {{QStringLiteral("MessreiheID"), 7}};
        // The same builder serves both kinds of report, so `builds` counts tables and plots
        // together.
        setReportBuilders(&builder, &builder);
    }
    // The registered pointers lead to a member of this fixture, so they are taken back before it
    // is destroyed. The dialog runner goes too, because a test's lambda may refer to its local
    // variables.
    void TearDown() override {
        setReportBuilders(nullptr, nullptr);
        setPrintDialogRunner(nullptr);
        Programm.KundenProfil.clear();
        auswahl().leeren();
    }
    // A window as the main window opens it: shown, Init, first rendering.
    PrintTable *open(qint16 kind) { return printing_test::oeffneFenster(&main, kind); }

    // Declared before `services`, which keeps a pointer to it: members are destroyed in reverse
    // order, so the widget outlives that pointer's holder.
    QWidget main;
    testsupport::ScopedFakeMainServices services;
    RecordingBuilder builder;
};

// Four decimals hide the rounding of repeated float products, so zoom steps can be compared as
// text.
QString vier(float v) {
    return QString::number(static_cast<double>(v), 'f', 4);
}

}  // namespace

// Button 3 multiplies the zoom by 1.33 and button 4 by 0.75. A step beyond a limit is refused, not
// clipped to the limit: 4.4833 * 1.33 = 5.9627 is taken but 7.9304 is not, and 0.3417 * 0.75 =
// 0.2563 is taken but 0.1922 is not.
TEST_F(PrintTableTest, ZoomStepsAndTheirLimits) {
    PrintTable *w = open(-1);
    EXPECT_EQ(vier(w->sngZoom), QStringLiteral("0.8100"));
    // The zoom after each of `n` presses of button `index`.
    auto presses = [w](int index, int n) {
        QStringList steps;
        for (int i = 0; i < n; ++i) {
            w->btnPrint_Click(index);
            steps << vier(w->sngZoom);
        }
        return steps.join(QLatin1Char(' '));
    };
    EXPECT_EQ(presses(3, 9),
              QStringLiteral("1.0773 1.4328 1.9056 2.5345 3.3709 4.4833 5.9627 5.9627 5.9627"));
    EXPECT_DOUBLE_EQ(w->preview()->zoom(), static_cast<double>(w->sngZoom));
    // Init() puts the zoom back to 0.81, so the first step down gives 0.6075; going on from 5.9627
    // it would give 4.4720.
    w->Init();
    EXPECT_EQ(presses(4, 6), QStringLiteral("0.6075 0.4556 0.3417 0.2563 0.2563 0.2563"));
    // Still the build from opening: zooming and a second Init() reuse the finished pages.
    EXPECT_EQ(builder.builds, 1);
    w->close();
}

// Button 1 turns forward and button 2 back, and each is disabled where no page lies in its
// direction. btnPrint_Click() is called directly and so gets past a disabled button; the page must
// stay in range even then.
TEST_F(PrintTableTest, PageButtonsForOneAndThreePages) {
    PrintTable *w = open(-1);
    EXPECT_FALSE(w->btnPrint[1]->isEnabled());
    EXPECT_FALSE(w->btnPrint[2]->isEnabled());
    w->btnPrint_Click(1);
    EXPECT_EQ(w->preview()->page(), 1);
    w->close();

    // The window has to be opened anew, since the number of pages comes from the build.
    builder.pages = 3;
    w = open(-1);
    EXPECT_TRUE(w->btnPrint[1]->isEnabled());
    EXPECT_FALSE(w->btnPrint[2]->isEnabled());
    w->btnPrint_Click(1);
    EXPECT_TRUE(w->btnPrint[2]->isEnabled());
    QCoreApplication::processEvents();
    testsupport::saveWidgetPng(w, QStringLiteral("printtable-table-page2"));
    w->btnPrint_Click(1);
    EXPECT_EQ(w->preview()->page(), 3);
    EXPECT_FALSE(w->btnPrint[1]->isEnabled());
    // A press on the last page has no effect: page 3 of 3 stays page 3.
    w->btnPrint_Click(1);
    EXPECT_EQ(w->preview()->page(), 3);
    w->btnPrint_Click(2);
    EXPECT_EQ(w->preview()->page(), 2);
    for (int i : {6, 7})
        EXPECT_FALSE(w->btnPrint[static_cast<size_t>(i)]->isEnabled());
    w->close();
}

// In a plot a changed option is stored at once and renders exactly once, so `builds` climbs by one
// per change, from 1 after opening to 6. Qt signals a box or list only when its value really
// changes, so each step here sets a value that differs from the present one.
TEST_F(PrintTableTest, PlotOptionsStoreAndRenderOncePerClick) {
    PrintTable *w = open(0);
    QCoreApplication::processEvents();
    testsupport::saveWidgetPng(w, QStringLiteral("printtable-plot"));
    ASSERT_EQ(builder.builds, 1);
    EXPECT_FALSE(w->chkPrintCol[2]->isVisible());
    EXPECT_FALSE(w->chkPrintCol[1]->isVisible());
    EXPECT_TRUE(w->cboPrintScale->isVisible());
    EXPECT_EQ(w->lblPrint[2]->text(), QStringLiteral("Vergleich : "));

    // The list index is translated into a scale: entry 3 stores 25000, entry 0 stores 0.
    w->cboPrintScale->setCurrentIndex(3);
    EXPECT_EQ(printState().lPlotScale, 25000);
    EXPECT_EQ(builder.builds, 2);
    w->cboPrintScale->setCurrentIndex(0);
    EXPECT_EQ(printState().lPlotScale, 0);
    EXPECT_EQ(builder.builds, 3);
    w->cboPrintText->setCurrentIndex(2);
    EXPECT_EQ(printState().iPlotText, 2);
    EXPECT_EQ(builder.builds, 4);
    w->chkPrintCol[0]->setChecked(true);
    EXPECT_EQ(printState().bPlotAC, -1);
    EXPECT_EQ(builder.builds, 5);
    w->chkPrintCol[3]->setChecked(false);
    EXPECT_EQ(printState().bPrintQM, 0);
    EXPECT_EQ(builder.builds, 6);

    // While this flag is set, the controls change but their handlers neither store nor render. The
    // options therefore keep 0, 2 and -1 although the controls now show entry 5, entry 1 and an
    // unchecked box.
    w->bIgnoreOptionClick = -1;
    w->cboPrintScale->setCurrentIndex(5);
    w->cboPrintText->setCurrentIndex(1);
    w->chkPrintCol[0]->setChecked(false);
    w->bIgnoreOptionClick = 0;
    EXPECT_EQ(builder.builds, 6);
    EXPECT_EQ(printState().lPlotScale, 0);
    EXPECT_EQ(printState().iPlotText, 2);
    EXPECT_EQ(printState().bPlotAC, -1);

    w->close();
    EXPECT_EQ(printState().bPrintMeter, -1);  // nothing stored from the boxes after a plot
    EXPECT_EQ(printState().bPrintMikro, -1);
}

// In a table a click on a column box renders at once, but the option keeps its old value until the
// window closes. Code that reads the print options while the window is open therefore sees the
// earlier choice.
TEST_F(PrintTableTest, TableColumnsReachTheOptionsWhenTheWindowCloses) {
    PrintTable *w = open(-1);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(w->chkPrintCol[static_cast<size_t>(i)]->isChecked()) << i;
    EXPECT_FALSE(w->cboPrintScale->isVisible());
    w->chkPrintCol[1]->setChecked(false);
    EXPECT_EQ(builder.builds, 2);
    EXPECT_EQ(printState().bPrintMikro, -1);
    w->close();
    EXPECT_EQ(printState().bPrintMikro, 0);
    EXPECT_EQ(printState().bPrintAC, -1);

    // The second window takes its boxes from the options the first one stored on closing.
    w = open(-1);
    EXPECT_FALSE(w->chkPrintCol[1]->isChecked());
    EXPECT_TRUE(w->chkPrintCol[0]->isChecked());
    w->close();
}

TEST_F(PrintTableTest, TankStartsWithoutAcAndMicroAndStoresThemOff) {
    // Profile and area name are set before opening, because the window decides on the initial
    // state of its boxes then.
    Programm.KundenProfil = QStringLiteral("DRM");
    auswahl().BereichName = QStringLiteral("Tanklager Süd");
    PrintTable *w = open(-1);
    EXPECT_FALSE(w->chkPrintCol[0]->isChecked());
    EXPECT_FALSE(w->chkPrintCol[1]->isChecked());
    EXPECT_TRUE(w->chkPrintCol[2]->isChecked());
    // Closing stores the boxes as they stand, so AC and micro turn to 0 in the options without a
    // single click.
    w->close();
    EXPECT_EQ(printState().bPrintAC, 0);
    EXPECT_EQ(printState().bPrintMikro, 0);
    EXPECT_EQ(printState().bPrintMeter, -1);
}

TEST_F(PrintTableTest, ComparisonListOnlyForATableOfOneSeries) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    const qint32 so =
        db.addSchutzobjekt(db.addBereich(QStringLiteral("Nord")), QStringLiteral("L1"));
    const qint32 mp = db.addMesspunkt(so, QStringLiteral("1"));
    // Adds a series together with one value at the measuring point, which ties the series to the
    // protected object selected below.
    auto reihe = [&](const char *titel, const char *datum) {
        const qint32 id = db.insert(QStringLiteral("Messreihen"),
                                    {{QStringLiteral("Titel"), QString::fromUtf8(titel)},
                                     {QStringLiteral("Datum"), QString::fromLatin1(datum)}});
        db.insert(QStringLiteral("MP_MW"), {{QStringLiteral("MP_ID"), mp},
                                            {QStringLiteral("MessreiheID"), id},
                                            {QStringLiteral("Datum"), QString::fromLatin1(datum)}});
        return id;
    };
    const qint32 fruehjahr = reihe("Frühjahr", "2024-04-15 00:00:00");
    reihe("Kontrollmessung 10/2024 nach Umbau", "2024-10-10 00:00:00");
    auswahl().SObjektID = so;

    // The series shown leaves "(ohne)" and the other series.
    auswahl().MessreiheID = fruehjahr;
    PrintTable *w = open(0);
    ASSERT_EQ(w->cboPrintCompare->count(), 2);
    EXPECT_EQ(w->cboPrintCompare->itemText(0), QStringLiteral("(ohne)"));
    EXPECT_TRUE(w->cboPrintCompare->isVisible());
    EXPECT_TRUE(w->cboPrintCompare->isEnabled());
    // The flag follows the list: 0 while "(ohne)" is chosen, -1 once a series is.
    EXPECT_EQ(w->bPlotCompare, 0);
    // Its field shows the longest entry whole, whatever the font.
    QComboBox *liste = w->cboPrintCompare;
    // The style computes the edit field, which is the list's width less its frame and arrow.
    // Comparing texts with the whole widget's width would miss an entry cut off by the arrow.
    QStyleOptionComboBox stil;
    stil.initFrom(liste);
    stil.editable = false;
    const QRect feld =
        liste->style()->subControlRect(QStyle::CC_ComboBox, &stil, QStyle::SC_ComboBoxEditField, liste);
    for (int i = 0; i < liste->count(); ++i)
        EXPECT_GE(feld.width(), liste->fontMetrics().horizontalAdvance(liste->itemText(i)))
            << liste->itemText(i).toStdString();
    EXPECT_GE(liste->width(), 100);
    QCoreApplication::processEvents();
    testsupport::saveWidgetPng(w, QStringLiteral("printtable-plot-comparison"));
    // In the preview of a 1000 px window (the table area beside the tree)
    // and a wide one: the label beside its list, the list whole inside the
    // window, clear of the other options, the pages below it.
    for (const int breite : {740, 980, 1500}) {
        SCOPED_TRACE(breite);
        w->resize(breite, 600);
        // Lets the layout settle at the new width before any geometry is read.
        QCoreApplication::processEvents();
        const QRect label = w->lblPrint[2]->geometry(), box = liste->geometry();
        // QRect::right() is the last column inside the rectangle, so this allows touching but no
        // shared pixel: a label from 10 with width 50 ends at 59, and the list may begin at 60.
        EXPECT_LE(label.right(), box.left() - 1);
        EXPECT_NEAR(label.center().y(), box.center().y(), 6);
        EXPECT_LE(box.right(), w->width() - 1);
        EXPECT_GE(box.width(), liste->sizeHint().width());
        // Label and list are each checked against these seven controls. geometry() counts from the
        // parent widget, so the rectangles are comparable among siblings.
        for (QWidget *andere : std::initializer_list<QWidget *>{
                 w->cboPrintScale, w->cboPrintText, w->lblPrint[0], w->lblPrint[1],
                 w->chkPrintCol[0], w->chkPrintCol[3], w->btnPrint[5]})
            for (const QRect &r : {label, box})
                EXPECT_FALSE(r.intersects(andere->geometry())) << andere->objectName().toStdString();
        const QWidget *seiten = w->findChild<QScrollArea *>();
        ASSERT_NE(seiten, nullptr);
        EXPECT_GE(seiten->y(), box.bottom());
        testsupport::saveWidgetPng(w, QStringLiteral("printtable-plot-comparison-%1").arg(breite));
    }
    w->resize(1100, 700);
    w->cboPrintCompare->setCurrentIndex(1);
    EXPECT_EQ(w->bPlotCompare, -1);
    // One build from opening and one from the choice; the four resizes above rendered nothing.
    EXPECT_EQ(builder.builds, 2);
    w->cboPrintCompare->setCurrentIndex(0);
    EXPECT_EQ(w->bPlotCompare, 0);
    w->close();

    // The latest values: the query holds no series condition, no comparison offered.
    auswahl().MessreiheID = 0;
    services.query.sql = QStringLiteral("SELECT 1 AS ID");
    w = open(0);
    EXPECT_FALSE(w->cboPrintCompare->isVisible());
    EXPECT_FALSE(w->cboPrintCompare->isEnabled());
    EXPECT_FALSE(w->lblPrint[2]->isVisible());
    EXPECT_FALSE(w->lblPrint[2]->isEnabled());
    EXPECT_EQ(w->bPlotCompare, 0);
    w->close();

    // One series only: "(ohne)" alone, hidden with its label.
    services.query.sql = QStringLiteral("SELECT 1 AS ID WHERE :MessreiheID > 0");
    auswahl().MessreiheID = fruehjahr;
    // The condition is back in the query, but the new object has no measuring point and so no
    // other series to compare with. The short list alone now hides the control.
    auswahl().SObjektID =
        db.addSchutzobjekt(db.addBereich(QStringLiteral("Süd")), QStringLiteral("L2"));
    w = open(0);
    EXPECT_EQ(w->cboPrintCompare->count(), 1);
    EXPECT_FALSE(w->cboPrintCompare->isVisible());
    w->close();
}

// A dialog runner that returns false stands for "cancel" and must leave no file behind. On
// acceptance the dialog is asked once and the pages already built are printed, so `builds` stays
// at 1.
TEST_F(PrintTableTest, PrintGivesEveryPageAndCancelNothing) {
    builder.pages = 3;
    PrintTable *w = open(-1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("druck.pdf"));
    QPrinter &printer = appPrinter();
    // PDF output lets the test print without a printer being installed.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);

    setPrintDialogRunner([](QPrintDialog &) { return false; });
    w->btnPrint_Click(0);
    EXPECT_FALSE(QFile::exists(pdf));

    int asked = 0;
    setPrintDialogRunner([&](QPrintDialog &) {
        ++asked;
        return true;
    });
    w->btnPrint_Click(0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(builder.builds, 1);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(w->doc().isPrinting());
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    // Without pdfinfo the page count goes unchecked; the test still requires that the file exists.
    if (!exe.isEmpty()) {
        QProcess p;
        p.start(exe, {pdf});
        p.waitForFinished(60000);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput())
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))));
    }
    w->close();
}

TEST_F(PrintTableTest, AFailedPrintIsSaidAndThePdfStillWorks) {
    testsupport::ScopedFakeUi ui;
    builder.pages = 2;
    PrintTable *w = open(-1);
    QTemporaryDir dir;
    QPrinter &printer = appPrinter();
    setPrintDialogRunner([](QPrintDialog &) { return true; });
    // A PDF file in a folder that does not exist; no printer when none is set up.
    std::vector<std::function<void()>> fehler = {[&] {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QStringLiteral("/gibt/es/nicht/bericht.pdf"));
    }};
    // With a printer installed this case would send it a real job, so it is added only when none
    // is found.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        fehler.push_back([&] { printer.setOutputFormat(QPrinter::NativeFormat); });
    for (const auto &einrichten : fehler) {
        // Messages of the round before are dropped, so the size of 1 below belongs to this attempt
        // alone.
        ui.clear();
        einrichten();
        w->btnPrint_Click(0);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages().front().text.startsWith(QStringLiteral("Der Druck konnte nicht")));
        EXPECT_FALSE(w->doc().isPrinting());
        // Paging must still work after a failure. The press of button 2 then returns to page 1, so
        // the next round can expect page 2 again.
        w->btnPrint_Click(1);
        EXPECT_EQ(w->preview()->page(), 2);
        w->btnPrint_Click(2);
    }
    // The same printer object and window are used again, which shows that a failed attempt leaves
    // neither of them stuck.
    ui.clear();
    const QString pdf = dir.filePath(QStringLiteral("danach.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    w->btnPrint_Click(0);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(printer.printerState(), QPrinter::Idle);
    // The printer is shared by the program, so it must not keep a path into the temporary folder
    // that vanishes with this test.
    printer.setOutputFileName(QString());
    w->close();
}

// Fault: a real tmpfs filled until nothing is free. "Drucken" into a PDF
// file there keeps the PDF before and says so once, naming the file; with
// room again the same window writes it.
TEST_F(PrintTableTest, APdfOntoAFullDiskKeepsTheOneBeforeAndIsSaidOnce) {
    testsupport::KleinesDateisystem fs(256);
    if (!fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here; the writer's seam test covers the PDF";
    SCOPED_TRACE(testsupport::KleinesDateisystem::art());
    testsupport::ScopedFakeUi ui;
    builder.pages = 2;
    PrintTable *w = open(-1);
    const QString pdf = fs.pfad() + QStringLiteral("/bericht.pdf");
    {
        // The inner scope closes the file, and so writes its bytes out, before the disk is filled.
        QFile alt(pdf);
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        alt.write("%PDF alt");
    }
    ASSERT_TRUE(fs.fuelle(0));
    QPrinter &printer = appPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    setPrintDialogRunner([](QPrintDialog &) { return true; });
    w->btnPrint_Click(0);
    ASSERT_EQ(ui.messages().size(), 1u);
    const QString text = ui.messages().front().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Der Druck konnte nicht"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Der Datenträger ist voll"))) << text.toStdString();
    EXPECT_TRUE(text.contains(pdf)) << text.toStdString();
    EXPECT_FALSE(w->doc().isPrinting());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("%PDF alt"));
    f.close();
    // Hidden files are listed too, so a partly written temporary file left beside the PDF would
    // make three.
    EXPECT_EQ(QDir(fs.pfad()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // and the filler

    fs.leere();
    ui.clear();
    w->btnPrint_Click(0);
    EXPECT_TRUE(ui.messages().empty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The hyphen matters: the old content "%PDF alt" does not start with "%PDF-", so a match
    // proves that a new file was written.
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
    printer.setOutputFileName(QString());
    w->close();
}

TEST_F(PrintTableTest, ClosingIsRefusedWhilePrintingAndEndsTheWindowOtherwise) {
    PrintTable *w = open(-1);
    QPointer<PrintTable> guard(w);
    // Button 5 closes the window. With the printing flag set the close is refused, and the
    // document must stay open because a running print still reads it.
    w->doc().setPrinting(true);
    w->btnPrint_Click(5);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->doc().isOpen());
    w->doc().setPrinting(false);
    w->btnPrint_Click(5);
    // deleteLater() takes effect only when its event is delivered, and no event loop runs here.
    // Sending it by hand deletes the window, and the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(PrintTableTest, ServiceOpensAFreshWindowEachTime) {
    PrintWindowService service;
    printState().bPrintTable = -1;
    // The rectangle counts 15 units to a pixel, so 1000 x 600 pixels are passed as 15000 x 9000.
    service.showPreview(&main, QRect(main.mapToGlobal(QPoint(0, 0)) * 15 + QPoint(60, 350),
                                     QSize(1000 * 15, 600 * 15)));
    service.Init();
    // This call is what opens the document; the second window below goes without it, and its
    // document stays closed.
    service.btnPrint_Click(0);
    ASSERT_TRUE(service.isPreviewVisible());
    EXPECT_EQ(service.window()->parentWidget(), &main);
    EXPECT_TRUE(service.window()->doc().isOpen());
    service.window()->chkPrintCol[2]->setChecked(false);
    // Closing through the service stores the boxes as well, so the next window starts with box 2
    // unchecked.
    service.closePreview();
    EXPECT_FALSE(service.isPreviewVisible());
    EXPECT_EQ(printState().bPrintMeter, 0);

    service.showPreview(&main, QRect(0, 0, 9000, 6000));
    service.Init();
    EXPECT_FALSE(service.window()->chkPrintCol[2]->isChecked());
    EXPECT_FALSE(service.window()->doc().isOpen());
    service.closePreview();
}

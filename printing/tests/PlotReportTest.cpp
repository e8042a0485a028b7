/*
 * Tests the plot report from the report rows to the finished page. Most tests build rows, set
 * `opt` and call baue(), then compare the report state it copied out and the print operations left
 * in `doc`; two call Print_PlotSeite directly with a state set by hand. PlotVergleichTest adds a
 * table with two series for the comparison, and PlotWindowTest renders through the preview window.
 * Page coordinates have y growing downwards, and the plot area spans x 375 to 2775 and y 350 to
 * 1475.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>

#include "platform/Vb.h"
#include "printing/PlotReport.h"
#include "printing/PrintRender.h"
#include "printing/tests/OpenWindow.h"
#include "printing/tests/PipeFixture.h"
#include "printing/tests/PlotFixture.h"
#include "printing/tests/ReportTestUtil.h"
#include "sitedb/Globals.h"
#include "sitedb/Lookups.h"
#include "sitedb/Selection.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/TempAppDir.h"

using namespace printing;
using namespace printing_test;
using testsupport::ScopedLocale;

namespace {

// Every row made here has an Ein and an Aus value, so a test that needs a missing value has to
// clear it. The numbers are given as text because that is how a ReportRow holds them.
ReportRow punkt(const QString &nummer, const QString &meter, double ein = -1.2) {
    ReportRow r;
    r.Nummer = nummer;
    r.Meter = meter;
    r.Typ = QStringLiteral("ST");
    r.Kan1E = QString::number(ein);
    r.Kan1A = QStringLiteral("-0.9");
    return r;
}

// Keeps the order of the pairs, which the cases with descending or mixed stations depend on. An
// empty second string gives a row without Meter.
ReportRows reihe(const std::vector<std::pair<const char *, const char *>> &punkte) {
    ReportRows rs;
    for (const auto &[n, m] : punkte)
        rs.rows.push_back(punkt(QString::fromUtf8(n), QString::fromUtf8(m)));
    return rs;
}

// The stations of set `set`, points 1 to anzahl.
std::vector<qint32> stationen(const PlotReportState &st, int set) {
    // The arrays of a set count from 1, so the copy starts one past begin() and takes anzahl
    // elements; with anzahl 0 the result is empty.
    const PlotSet &s = st.sets[set];
    return std::vector<qint32>(s.station.begin() + 1, s.station.begin() + 1 + s.anzahl);
}

std::vector<QString> nummern(const PlotReportState &st, int set) {
    const PlotSet &s = st.sets[set];
    return std::vector<QString>(s.nummer.begin() + 1, s.nummer.begin() + 1 + s.anzahl);
}

}  // namespace

// `scale` is the requested scale and `skala` the one left after loading. A refused scale shows as
// 0, and the stations are then the running numbers 1, 2, 3 in place of metres, as for the row
// without Meter.
TEST_F(PlotReportTest, LoadingKeepsOrRefusesTheScaleAndDropsPoints) {
    using V = std::vector<qint32>;
    // Dropped rows show in the expected numbers: "12-1" vanishes while "12*a" is cut to "12"; 100
    // and 100.5 both become station 100 and the first row wins; without scale a repeated or blank
    // number is left out, so four rows give two points. Station 300.9 loses its fraction.
    const struct {
        const char *name;
        std::vector<std::pair<const char *, const char *>> punkte;
        qint32 scale, skala;
        V stationen;
        std::vector<const char *> nummern;
    } cases[] = {
        {"one row at 50", {{"1", "50"}}, 10000, 10000, {50}, {"1"}},
        {"one row at 15", {{"1", "15"}}, 10000, 0, {1}, {"1"}},
        {"steps of 20",
         {{"1", "0"}, {"2", "10"}, {"3", "20"}},
         5000,
         0,
         {1, 2, 3},
         {"1", "2", "3"}},
        {"a row without Meter",
         {{"1", "100"}, {"2", ""}, {"3", "300"}},
         10000,
         0,
         {1, 2, 3},
         {"1", "2", "3"}},
        {"numbers with - and *",
         {{"12-1", "100"}, {"12*a", "200"}, {"13", "300.9"}},
         10000,
         10000,
         {200, 300},
         {"12", "13"}},
        {"two rows at one station",
         {{"1", "100"}, {"2", "100.5"}, {"3", "130"}},
         10000,
         10000,
         {100, 130},
         {"1", "3"}},
        {"first point at 0", {{"1", "0"}, {"2", "100"}}, 10000, 10000, {0, 100}, {"1", "2"}},
        {"repeated number without scale",
         {{"1", ""}, {"1", ""}, {"", ""}, {"2", ""}},
         10000,
         0,
         {1, 2},
         {"1", "2"}},
        {"descending",
         {{"3", "3756"}, {"2", "3556"}, {"1", "3456"}},
         10000,
         10000,
         {3456, 3556, 3756},
         {"1", "2", "3"}},
        {"one out of order",
         {{"1", "100"}, {"3", "300"}, {"2", "200"}},
         10000,
         10000,
         {100, 200, 300},
         {"1", "2", "3"}},
    };
    for (const auto &c : cases) {
        // Set anew for each case, since `opt` belongs to the fixture and would otherwise carry the
        // scale of the case before.
        opt.scale = c.scale;
        baue(reihe(c.punkte));
        EXPECT_EQ(skala, c.skala) << c.name;
        EXPECT_EQ(stationen(st, 0), c.stationen) << c.name;
        std::vector<QString> n;
        for (const char *s : c.nummern)
            n.push_back(QString::fromUtf8(s));
        EXPECT_EQ(nummern(st, 0), n) << c.name;
        // Index 0 stays blank.
        EXPECT_EQ(st.sets[0].station[0], 0) << c.name;
        // A value at index 0 would mean that loading had begun one place too early, and the
        // 1-based helpers above would not show it.
        EXPECT_TRUE(st.sets[0].nummer[0].isEmpty()) << c.name;
    }
}

// Row 1 carries texts, diameter, section and resistance, row 2 both currents and an AC value, row
// 3 a current without its counterpart and no Aus value. Each gap in the rows is therefore checked
// next to a filled field.
TEST_F(PlotReportTest, PointValuesTextsAndExtremes) {
    ReportRows rows = reihe({{"1", "100"}, {"2", "200"}, {"3", "300"}});
    rows.rows[0].Ort = QStringLiteral("Nord*alt");
    rows.rows[0].Kommentar = QStringLiteral("Anode*x");
    rows.rows[0].DN = QStringLiteral("150");
    rows.rows[0].Section = QStringLiteral("1");
    rows.rows[0].Res = QStringLiteral("850");
    rows.rows[1].StromE = QStringLiteral("7");
    rows.rows[1].StromA = QStringLiteral("0.5");
    rows.rows[1].Kan1AC = QStringLiteral("27.5");
    rows.rows[2].StromE = QStringLiteral("3");
    rows.rows[2].Kan1E = QStringLiteral("-2.3456");
    rows.rows[2].Kan1A.clear();
    opt.scale = 10000;
    // textRow picks the text under a point: 0 none, 1 the Ort, 2 the Kommentar. Either text is cut
    // at the asterisk, so "Nord*alt" gives "Nord".
    for (int textRow : {0, 1, 2}) {
        opt.textRow = textRow;
        baue(rows);
        const PlotSet &s = st.sets[0];
        EXPECT_EQ(s.text[1], textRow == 1   ? QStringLiteral("Nord")
                             : textRow == 2 ? QStringLiteral("Anode")
                                            : QString());
    }
    const PlotSet &s = st.sets[0];
    EXPECT_EQ(s.dn[1], 150);
    // Only the first row names a diameter; it is carried on to the later points until a row gives
    // another one.
    EXPECT_EQ(s.dn[3], 150);
    EXPECT_EQ(s.section[1], 1);
    EXPECT_EQ(s.res[1], 850);
    // A missing number is marked with kPlotKeinWert and not with 0, which would be a valid
    // measurement.
    EXPECT_EQ(s.res[2], kPlotKeinWert);
    // Point 2 has both currents, so 7 - 0.5 = 6.5 is kept. Point 3 has no StromA, and there StromE
    // counts in full as 3.
    EXPECT_EQ(s.wert[2][kPlotStrom], 6.5);
    EXPECT_EQ(s.wert[3][kPlotStrom], 3);
    EXPECT_EQ(s.wert[1][kPlotStrom], kPlotKeinWert);
    EXPECT_EQ(s.wert[3][kPlotAus], kPlotKeinWert);
    // The value passes through single precision before it is stored as double, so comparing with
    // the plain double -2.3456 would fail.
    EXPECT_EQ(s.wert[3][kPlotEin], static_cast<double>(-2.3456f));
    // Volts become whole millivolts by rounding: -2.3456 V is -2345.6 mV and gives -2346, where
    // cutting off would give -2345.
    EXPECT_EQ(st.lMinEinMV, -2346);
    EXPECT_EQ(st.lMaxACMV, 27500);
    // An absurd potential is held at the end of the range and the report is built.
    rows.rows[2].Kan1E = QStringLiteral("-2500000");
    rows.rows[1].Kan1AC = QStringLiteral("1e12");
    EXPECT_EQ(baue(rows), 1);
    // -2500000 V would be -2.5e9 mV, below the smallest qint32 of about -2.147e9, and 1e12 V would
    // be 1e15 mV, far above the largest. The conversion has to clamp both.
    EXPECT_EQ(st.lMinEinMV, std::numeric_limits<qint32>::min());
    EXPECT_EQ(st.lMaxACMV, std::numeric_limits<qint32>::max());
    // However low the minimum is, the axis ends at -9 V.
    EXPECT_EQ(st.seite.iAxisTopMV, -9000);
}

// Each page is noted by `baue` as a pair of first and last station. Neighbouring pages share their
// border: the first ends at 5400 and the second begins there.
TEST_F(PlotReportTest, PagesFollowTheStationsOfTheCurrentSeries) {
    ReportRows viele;
    // The stations run from 3010 to 18000. At 1:25000 a page holds 6000 m, so 3000 to 21000 takes
    // three pages.
    for (int i = 1; i <= 1500; ++i)
        viele.rows.push_back(punkt(QString::number(i), QString::number(3000 + 10 * i)));
    // Without Meter the points are numbered 1 to 25. A page spans 24 steps, so point 25 lies on
    // the border of the first page and still opens a second one.
    ReportRows fuenfundzwanzig;
    for (int i = 1; i <= 25; ++i)
        fuenfundzwanzig.rows.push_back(punkt(QString::number(i), QString()));
    ReportRows absteigend = viele;
    // The same points backwards must give the same pages, because loading puts them into ascending
    // order first.
    std::reverse(absteigend.rows.begin(), absteigend.rows.end());
    using Seiten = std::vector<std::pair<qint32, qint32>>;
    // A page is 2400 units wide, which is 2400 m at 1:10000 and 6000 m at 1:25000. The first page
    // starts at a round station below the first point: 3456 gives 3000. A last point exactly on
    // the page end, as 5400, gets one more page.
    const struct {
        const char *name;
        ReportRows rows;
        qint32 scale;
        Seiten seiten;
        const char *scaleText;
    } cases[] = {
        {"1:10000 from 3456",
         reihe({{"1", "3456"}, {"2", "5000"}, {"3", "6000"}}),
         10000,
         {{3000, 5400}, {5400, 7800}},
         "1 : 10000"},
        {"last point on the page end",
         reihe({{"1", "3456"}, {"2", "5400"}}),
         10000,
         {{3000, 5400}, {5400, 7800}},
         "1 : 10000"},
        {"25 points without scale", fuenfundzwanzig, 10000, {{1, 25}, {25, 49}}, "(ohne)"},
        {"every row dropped", reihe({{"1-1", "100"}, {"2-1", "200"}}), 10000, {}, "1 : 10000"},
        {"1,500 points at 1:25000",
         viele,
         25000,
         {{3000, 9000}, {9000, 15000}, {15000, 21000}},
         "1 : 25000"},
        {"descending at 1:25000",
         absteigend,
         25000,
         {{3000, 9000}, {9000, 15000}, {15000, 21000}},
         "1 : 25000"},
    };
    for (const auto &c : cases) {
        opt.scale = c.scale;
        const int n = baue(c.rows);
        EXPECT_EQ(seiten, c.seiten) << c.name;
        EXPECT_EQ(n, static_cast<int>(c.seiten.size())) << c.name;
        // With every row dropped Print_Plot reports 0 pages, yet the document still has one.
        EXPECT_EQ(doc.pageCount(), std::max(1, n)) << c.name;
        // Without a printed page the scale text is not compared.
        if (n > 0) {
            EXPECT_EQ(st.sScaleText, QString::fromLatin1(c.scaleText)) << c.name;
        }
    }
    // The state is that of the last case, the descending rows, and none of the 1500 points was
    // lost in reordering.
    EXPECT_EQ(st.sets[0].anzahl, 1500);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("plot.pdf"));
    ASSERT_TRUE(writePdf(doc, pdf));
    const int seitenPdf = pdfSeiten(pdf);
    // A negative count means that the pages of the PDF could not be counted; the check is left out
    // then.
    if (seitenPdf >= 0) {
        EXPECT_EQ(seitenPdf, 3);
    }
}

TEST_F(PlotReportTest, TitleBlockLegendAndMinMaxTable) {
    opt.scale = 10000;
    auswahl().MessreiheDatum = QStringLiteral("10.10.2024");
    const ReportRows rows = reihe({{"1", "3456"}, {"2", "3556"}});
    baue(rows);
    // The first four lines are the frame from 175,200 to 2810,1975, the next ones divide the title
    // block below y 1775 into its fields and rows, and the last one is the value axis at x 300.
    for (const QLineF &l :
         {QLineF(175, 200, 2810, 200), QLineF(2810, 200, 2810, 1975), QLineF(2810, 1975, 175, 1975),
          QLineF(175, 1975, 175, 200), QLineF(175, 1775, 2810, 1775), QLineF(645, 1775, 645, 1975),
          QLineF(1525, 1775, 1525, 1975), QLineF(2310, 1775, 2310, 1975),
          QLineF(2510, 1775, 2510, 1975), QLineF(2510, 1825, 2810, 1825),
          QLineF(2510, 1875, 2810, 1875), QLineF(2510, 1925, 2810, 1925),
          QLineF(1525, 1895, 2310, 1895), QLineF(1715, 1895, 1715, 1975),
          QLineF(300, 350, 300, 1475)})
        EXPECT_TRUE(linie(doc, 1, l.x1(), l.y1(), l.x2(), l.y2())) << l.x1() << "," << l.y1();
    // Gives -1 for a text that is not on the page, so one comparison covers both the position and
    // the absence, as for ":  AC" below.
    auto oben = [this](const char *t) {
        const PrintOp *op = einText(doc, 1, QString::fromUtf8(t));
        return op ? op->box.top() : -1.0;
    };
    EXPECT_EQ(oben("Legende:"), 1785);
    // Two curves leave 50 units between the legend lines; with the AC curve three lines share the
    // same field and the distance shrinks to 40.
    EXPECT_EQ(oben(":  Ein"), 1864);
    EXPECT_EQ(oben(":  Aus"), 1914);
    EXPECT_EQ(oben(":  AC"), -1);
    EXPECT_EQ(oben("Ein"), 1805);
    EXPECT_EQ(oben("Aus"), 1805);
    EXPECT_EQ(oben("Min"), 1865);
    EXPECT_EQ(oben("Max"), 1915);
    for (const char *t : {"Nummer", "Meßdatum", "Maßstab", "Seite"})
        EXPECT_EQ(einText(doc, 1, QString::fromUtf8(t))->box.left(), 2325) << t;
    // The comment set by the fixture, "Leitung Nord, 4711, Teil 2", is taken apart at its commas:
    // the first part goes to the line field and the second to the number field.
    for (const char *t : {"4711", "10.10.2024", "1 : 10000", "1"}) {
        const PrintOp *op = einText(doc, 1, QString::fromUtf8(t));
        ASSERT_NE(op, nullptr) << t;
        EXPECT_EQ(op->text.color, qRgb(0, 0, 255)) << t;
        EXPECT_EQ(op->box.left(), 2510) << t;
        EXPECT_EQ(op->text.align, Align::Centre) << t;
    }
    const PrintOp *leitung = einText(doc, 1, QStringLiteral("Leitung Nord"));
    ASSERT_NE(leitung, nullptr);
    // The text box lies inside the field that reaches from 1715 to 2310 and from 1895 to 1975, so
    // the text keeps clear of the lines around it.
    EXPECT_EQ(leitung->box, QRectF(QPointF(1740, 1913), QPointF(2300, 1974)));
    EXPECT_EQ(leitung->text.points, 12);
    EXPECT_TRUE(beginnend(doc, 1, QStringLiteral("CV 1.0")).empty());

    // With the AC curve and QM; a line text of 26 characters.
    opt.ac = true;
    opt.qm = true;
    // The switch to the smaller type comes after 25 characters: "Leitung Nord Abschnitt 12b" has
    // 26 and is set in 9 points, while the same text without the "b" has 25 and stays at 12.
    auswahl().SObjektKommentar = QStringLiteral("Leitung Nord Abschnitt 12b, 4711");
    baue(rows);
    EXPECT_EQ(oben(":  Ein"), 1844);
    EXPECT_EQ(oben(":  Aus"), 1884);
    EXPECT_EQ(oben(":  AC"), 1924);
    EXPECT_EQ(einText(doc, 1, QStringLiteral("Leitung Nord Abschnitt 12b"))->text.points, 9);
    const auto qm = beginnend(doc, 1, QStringLiteral("CV 1.0"));
    ASSERT_EQ(qm.size(), 1u);
    EXPECT_EQ(qm[0]->box.topLeft(), QPointF(175, 175));
    auswahl().SObjektKommentar = QStringLiteral("Leitung Nord Abschnitt 12, 4711");
    baue(rows);
    EXPECT_EQ(einText(doc, 1, QStringLiteral("Leitung Nord Abschnitt 12"))->text.points, 12);
}

// Every text of the title block stays in its field: a line text of two
// lines is drawn smaller, one that does not fit even so is cut with "…";
// neither reaches the labels, the date or the frame.
TEST_F(PlotReportTest, TitleBlockTextsStayInTheirFields) {
    opt.scale = 10000;
    auswahl().MessreiheDatum = QStringLiteral("05.09.2026");
    const ReportRows rows = reihe({{"1", "3456"}, {"2", "3556"}});
    // Both rectangles follow the dividing lines of the title block, so ink outside them would
    // cross a line or run into the next field.
    const QRectF leitungsFeld(QPointF(1715, 1895), QPointF(2310, 1975));
    const QRectF nummernFeld(QPointF(2510, 1775), QPointF(2810, 1825));
    // The first comment has two lines that fit when set smaller. The second has four lines and a
    // number far too long for its field, so shrinking alone is not enough.
    const struct {
        const char *kommentar;
        const char *anfang;  // how the line text begins on the page
        bool gekuerzt;
    } faelle[] = {
        {"Leitung Nord\r\nEpoxid-Beschichtung, 4711", "Leitung Nord", false},
        {"Fernwärmeleitung Hirschtal Abschnitt Straßenbahndepot West Epoxid-Beschichtung "
         "nach DIN EN ISO 21809 mit Kathodenschutz und Isolierstück\r\nzweite Zeile\r\ndritte "
         "Zeile\r\nvierte Zeile, LIN0000000000000000000016",
         "Fernwärmeleitung", true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.kommentar);
        auswahl().SObjektKommentar = QString::fromUtf8(f.kommentar);
        baue(rows);
        const auto leitung = beginnend(doc, 1, QString::fromUtf8(f.anfang));
        ASSERT_EQ(leitung.size(), 1u);
        // The drawn ink is measured and not the text box, because text can run out of its box
        // while the box itself lies well inside the field.
        const QRectF tinte = inkRect(*leitung[0]);
        EXPECT_TRUE(leitungsFeld.contains(tinte)) << tinte.left() << "," << tinte.top() << " "
                                                  << tinte.right() << "," << tinte.bottom();
        // The ellipsis must end the long text and must not appear on the short one, which shows
        // that a text that fits is left whole.
        EXPECT_EQ(text(*leitung[0]).endsWith(QChar(0x2026)), f.gekuerzt);
        const PrintOp *datum = einText(doc, 1, QStringLiteral("05.09.2026"));
        ASSERT_NE(datum, nullptr);
        EXPECT_FALSE(tinte.intersects(inkRect(*datum)));
        // The number field: one line within its row.
        const auto nummer = beginnend(doc, 1, QStringLiteral("4711"));
        const auto langeNummer = beginnend(doc, 1, QStringLiteral("LIN"));
        // The first case has the number 4711, the second one that begins with "LIN". Only the
        // beginning is looked up, so the text is found even if its end was cut. With neither on
        // the page, at(0) throws and the test fails.
        const PrintOp *n = !nummer.empty() ? nummer[0] : langeNummer.at(0);
        EXPECT_TRUE(nummernFeld.contains(inkRect(*n)))
            << inkRect(*n).left() << "," << inkRect(*n).right();
        if (!f.gekuerzt)
            layoutText(doc, QStringLiteral("plot-title-block-two-line-comment"));
    }
    layoutText(doc, QStringLiteral("plot-title-block-long-comment"));
}

// The object has no comment here, so the line text has to come from its name and the number from
// KartexFile. The state is checked first, then the page text.
TEST_F(PlotReportTest, ObjectNameAndNumberInTheHeaderWithoutAComment) {
    PipeFixture fx;
    // ohneKommentar() selects the changed object, replacing the comment that SetUp put into the
    // selection; it has to run before the rendering that reads it.
    ASSERT_TRUE(fx.ok() && fx.ohneKommentar());
    opt.scale = 10000;
    zeichnen = true;
    // The three points from 3456 to 3756 m all fall on the page from 3000 to 5400.
    ASSERT_EQ(baue(Lies_ReportRows(fx.query())), 1);
    EXPECT_EQ(st.sLineText, QString::fromUtf8("Leitung Süd"));
    EXPECT_EQ(st.sNumberText, QStringLiteral("LIN00016"));
    const QString txt = layoutText(doc, QStringLiteral("plot-header-from-object"));
    if (txt.isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    // Label and value are separate texts on the page, and the width of the gap between them in the
    // extracted text is not fixed, hence \s+.
    EXPECT_TRUE(txt.contains(QRegularExpression(QString::fromUtf8("Leitung\\s+Leitung Süd"))))
        << txt.toStdString();
    EXPECT_TRUE(txt.contains(QRegularExpression(QStringLiteral("Nummer\\s+LIN00016"))))
        << txt.toStdString();
}

TEST_F(PlotReportTest, LogoFromTheProgramFolder) {
    opt.scale = 10000;
    const ReportRows rows = reihe({{"1", "3456"}});
    // The same rows are rendered before and after the picture is laid into the folder. The second
    // result shows that the folder is looked at for each rendering.
    baue(rows);
    EXPECT_EQ(bilder(doc, 1), 0);
    ASSERT_TRUE(legeLogo(app, QStringLiteral("plot.bmp")));
    baue(rows);
    ASSERT_EQ(bilder(doc, 1), 1);
    for (const PrintOp &op : doc.ops(1))
        if (op.kind == PrintOp::Picture) {
            // The width is 2285 - 1550 = 735 and the height 735 * 80 / 588 = 100, so the picture
            // keeps the ratio 588 to 80 and ends at y 1888, above the dividing line at 1895.
            EXPECT_EQ(op.box, QRectF(QPointF(1550, 1788), QPointF(2285, 1788 + 735 * 80 / 588.0)));
        }
}

// The extremes are put straight into the report state and a single page is printed, so the axis is
// tested without any rows.
TEST_F(PlotReportTest, ValueAxisRangesAndLabels) {
    // The axis ends at a whole volt and tolerates one millivolt: -2001 keeps -2000, -2002 goes on
    // to -3000. The AC curve shares the axis with 10 V for each volt, so 25000 mV AC counts like
    // -2500 mV and also needs -3000.
    const struct {
        const char *name;
        qint32 minEin, maxAC;
        bool ac;
        int top;
        int labels;  // highest label in tenths of a volt
    } cases[] = {
        {"-2000", -2000, 20000, false, -2000, 20},   {"-2001", -2001, 20000, false, -2000, 20},
        {"-2002", -2002, 20000, false, -3000, 30},   {"-9500", -9500, 20000, false, -9000, 90},
        {"AC 25000", -2000, 25000, true, -3000, 30}, {"AC 20000", -2000, 20000, true, -2000, 20},
    };
    for (const auto &c : cases) {
        doc.open();
        opt.ac = c.ac;
        PlotReport report(doc, opt);
        report.st.lMinEinMV = c.minEin;
        report.st.lMaxACMV = c.maxAC;
        report.Print_PlotSeite(QStringLiteral("1"), QString(), QString(), QString(),
                               QStringLiteral("(ohne)"));
        const PlotSeite &p = report.st.seite;
        EXPECT_EQ(p.iAxisTopMV, c.top) << c.name;
        EXPECT_EQ(p.clip.top, 350);
        EXPECT_EQ(p.clip.bottom, 1475);
        EXPECT_EQ(p.clip.left, 375);
        // The height of 1125 units covers the range from -0.2 V to the top. For -2000 mV that is
        // -1125 / -1.8 = 625 units per volt.
        EXPECT_FLOAT_EQ(p.sngAxisScale, -1125.0f / ((c.top + 200) / 1000.0f)) << c.name;
        // Ticks and labels at the even tenths from -0.4 V up.
        int n = 0;
        // M counts tenths of a volt: M = 4 is -0.4 V, and with an axis to -2 V the last step is M
        // = 20.
        for (int M = 4; M <= c.labels; M += 2, ++n) {
            // As the axis computes it, in single precision.
            const int y = static_cast<int>(std::nearbyint(
                1475 + p.sngAxisScale / 1000.0f * static_cast<float>(200 - 100 * M)));
            EXPECT_TRUE(linie(doc, 1, 290, y, 310, y)) << c.name << " " << M;
            const PrintOp *label = einText(doc, 1, vb::Format(-M / 10.0, QStringLiteral("0.0")));
            ASSERT_NE(label, nullptr) << c.name << " " << M;
            EXPECT_EQ(label->box.top(), y - 20) << c.name << " " << M;
            EXPECT_EQ(label->text.align, Align::Right);
            // "4" is also the index of the three "Cu/CuSO4".
            EXPECT_EQ(texte(doc, 1, QString::number(M)).size(),
                      (c.ac ? 1u : 0u) + (M == 4 ? 3u : 0u))
                << c.name << M;
        }
        // -0.2 V is the lower edge of the plot and carries no label.
        EXPECT_EQ(einText(doc, 1, QStringLiteral("-0.2")), nullptr);
        // "AC" over the topmost AC label, in a box narrower than the text.
        int ac = 0;
        for (const PrintOp &op : doc.ops(1))
            ac += op.kind == PrintOp::Text && op.box.left() == 325 &&
                  text(op).remove(QLatin1Char('\n')) == QLatin1String("AC");
        EXPECT_EQ(ac, c.ac ? 1 : 0) << c.name;
        if (c.labels == 20) {
            // With 625 units per volt, -0.4 V lies 0.2 V above the lower edge: 1475 - 125 = 1350.
            // At -2.0 V it is 1475 - 1125 = 350, the upper edge.
            EXPECT_EQ(p.yVon(-0.4), 1350);
            EXPECT_EQ(p.yVon(-2.0), 350);
        }
    }
}

namespace {

// A series table of its own: Nummer, Meter and the series of each row.
class PlotVergleichTest : public PlotReportTest {
protected:
    // The base SetUp comes first because it clears the selection. Series 8 is the current one and
    // series 7 the comparison; only series 7 needs a row in Messreihen here, which supplies its
    // date. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        PlotReportTest::SetUp();
        ASSERT_TRUE(db.ok());
        QSqlQuery q(db.db());
        ASSERT_TRUE(q.exec(QStringLiteral(
            "CREATE TABLE W (ID INTEGER PRIMARY KEY, Nummer TEXT, Meter REAL, Typ TEXT, "
            "Kan1E REAL, Kan1A REAL, Section INTEGER, DN REAL, StromE REAL, "
            "MessreiheID INTEGER)")));
        ASSERT_TRUE(db.insert(QStringLiteral("Messreihen"),
                              {{QStringLiteral("ID"), 7},
                               {QStringLiteral("Titel"), QStringLiteral("Alt")},
                               {QStringLiteral("Datum"), QStringLiteral("2024-04-15 00:00:00")}}));
        // The named placeholder lets the report run the same statement again for the comparison
        // series. ORDER BY ID keeps the rows in the order in which a test adds them.
        opt.query.sql =
            QStringLiteral("SELECT * FROM W WHERE MessreiheID = :MessreiheID ORDER BY ID");
        opt.query.values = {{QStringLiteral("MessreiheID"), 8}};
        opt.compare = true;
        opt.compareId = 7;
    }
    // `mehr` gives further columns. Its Kan1E wins over the default -1.1, whereas Nummer, Meter
    // and MessreiheID are overwritten by the other arguments.
    void zeile(const char *nummer, const char *meter, int reihe, QVariantMap mehr = {}) {
        mehr.insert(QStringLiteral("Nummer"), QString::fromUtf8(nummer));
        mehr.insert(QStringLiteral("Meter"), QString::fromUtf8(meter));
        if (!mehr.contains(QStringLiteral("Kan1E")))
            mehr.insert(QStringLiteral("Kan1E"), -1.1);
        mehr.insert(QStringLiteral("MessreiheID"), reihe);
        db.insert(QStringLiteral("W"), mehr);
    }
    ReportRows aktuelle() { return Lies_ReportRows(opt.query); }
    FixtureDb db;
};

}  // namespace

// Without scale there are no metres to place the comparison by, so its points take the slot of the
// current point with the same number. Of 2, 4 and 9 the first two land in slots 2 and 4, slots 1
// and 3 stay blank, and 9 finds no partner and is dropped.
TEST_F(PlotVergleichTest, ComparisonAlignedByNumberWithoutScale) {
    for (const char *n : {"1", "2", "3", "4"})
        zeile(n, "", 8);
    for (const char *n : {"2", "4", "9"})
        zeile(n, "", 7);
    auswahl().MessreiheID = 8;
    auswahl().MessreiheDatum = QStringLiteral("10.10.2024");
    auswahl().SObjektName = QStringLiteral("Leitung Nord");
    // A copy of the selection, to show that loading the comparison series leaves the current
    // object, series and date as they were.
    const Selection vorher = auswahl();
    opt.scale = 10000;
    baue(aktuelle());
    EXPECT_EQ(skala, 0);
    EXPECT_EQ(st.sets[1].anzahl, 4);
    EXPECT_EQ(st.sets[1].nummer[2], QStringLiteral("2"));
    EXPECT_EQ(st.sets[1].nummer[4], QStringLiteral("4"));
    EXPECT_TRUE(st.sets[1].nummer[1].isEmpty());
    EXPECT_TRUE(st.sets[1].nummer[3].isEmpty());
    EXPECT_EQ(st.sets[1].station[2], 2);
    // A blank slot still has its running station, so the positions of the later points do not
    // shift.
    EXPECT_EQ(st.sets[1].station[3], 3);
    EXPECT_EQ(st.lCompareID, 7);
    EXPECT_EQ(Datum_AusAllgemein(st.sCompareDate).date(), QDate(2024, 4, 15));
    EXPECT_EQ(auswahl().MessreiheID, vorher.MessreiheID);
    EXPECT_EQ(auswahl().MessreiheDatum, vorher.MessreiheDatum);
    EXPECT_EQ(auswahl().SObjektName, vorher.SObjektName);

    // No comparison chosen: no comparison points and no date of an earlier rendering.
    opt.compare = false;
    baue(aktuelle());
    EXPECT_EQ(st.sets[1].anzahl, 0);
    EXPECT_TRUE(st.sCompareDate.isEmpty());
    // A table without a series condition loads no comparison.
    opt.compare = true;
    // The series number is written into the statement itself, so there is no placeholder to
    // exchange for the comparison and the same rows would come back.
    opt.query.sql = QStringLiteral("SELECT * FROM W WHERE MessreiheID = 8 ORDER BY ID");
    baue(aktuelle());
    EXPECT_EQ(st.sets[1].anzahl, 0);
    EXPECT_TRUE(st.sCompareDate.isEmpty());
}

TEST_F(PlotVergleichTest, ComparisonWithScaleKeepsItsOwnStationsAndLayout) {
    for (const auto &[n, m] : {std::pair{"1", "3456"}, {"2", "3556"}, {"3", "3756"}})
        zeile(n, m, 8);
    // Point 2 of the comparison has no Meter. It is only left out, giving 3460 and 3800; in the
    // current series such a row would have cost the whole report its scale.
    for (const auto &[n, m] : {std::pair{"1", "3460"}, {"2", ""}, {"3", "3800"}})
        zeile(n, m, 7);
    opt.scale = 10000;
    auswahl().MessreiheDatum = Datum_Allgemein(QDateTime(QDate(2024, 10, 10), QTime(0, 0)));
    // The dates expected below, such as "10.10.24", are written in this format, so a different
    // default is reported here first.
    ASSERT_EQ(Programm.sDateFormat, QStringLiteral("dd.MM.yy"));
    baue(aktuelle());
    EXPECT_EQ(skala, 10000);
    EXPECT_EQ(stationen(st, 1), (std::vector<qint32>{3460, 3800}));
    // Legend and table in the comparison layout, the two dates blue and red.
    auto oben = [this](const char *t) {
        // Texts such as "Ein" may occur more than once in this layout, so the first one found on
        // the page is taken.
        const auto ops = texte(doc, 1, QString::fromUtf8(t));
        return ops.empty() ? -1.0 : ops.front()->box.top();
    };
    EXPECT_EQ(oben("Legende:"), 1775);
    EXPECT_EQ(oben("Ein"), 1780);
    EXPECT_EQ(oben("Aus"), 1780);
    EXPECT_EQ(texte(doc, 1, QStringLiteral(":  Ein ")).size(), 2u);
    // The trailing space tells the entries apart: ":  Aus " with it and ":  Aus" without it each
    // occur once.
    EXPECT_EQ(texte(doc, 1, QStringLiteral(":  Aus ")).size(), 1u);
    EXPECT_EQ(texte(doc, 1, QStringLiteral(":  Aus")).size(), 1u);
    EXPECT_EQ(oben(":  Aus"), 1940);
    const auto jetzt = texte(doc, 1, QStringLiteral("10.10.24"));
    const auto vorher = texte(doc, 1, QStringLiteral("15.04.24"));
    // Two in the legend, two in the table, one in the date row.
    ASSERT_EQ(jetzt.size(), 5u);
    ASSERT_EQ(vorher.size(), 5u);
    const PrintOp *blau = nullptr, *rot = nullptr;
    // Top 1834 singles out the date row, which lies between the lines at 1825 and 1875, from the
    // other four places with the same date.
    for (const PrintOp *op : jetzt)
        if (op->box.top() == 1834)
            blau = op;
    for (const PrintOp *op : vorher)
        if (op->box.top() == 1834)
            rot = op;
    ASSERT_TRUE(blau && rot);
    EXPECT_EQ(blau->text.color, qRgb(0, 0, 255));
    EXPECT_EQ(rot->text.color, qRgb(255, 0, 0));
    EXPECT_EQ(blau->box.left(), 2370);
    EXPECT_EQ(rot->box.left(), 2650);
    EXPECT_EQ(blau->text.points, 9);
}

// Replaces the drawing steps by ones that write their name into a list: S stations, K curve, D
// current density, each followed by the set, 0 for the current series and 1 for the comparison.
TEST_F(PlotReportTest, DrawingStepsInTheirOrder) {
    opt.scale = 10000;
    std::vector<QString> schritte;
    for (bool vergleich : {false, true}) {
        opt.compare = vergleich;
        // AC is on only without the comparison, so curve 3 is expected in the first pass alone.
        opt.ac = !vergleich;
        doc.open();
        PlotReport report(doc, opt);
        // Print_PlotSeite is called without loading rows, so the page limits and the station scale
        // have to be set here.
        report.st.sngStationScale = 1;
        report.st.lPageStart = 3000;
        report.st.lPageEnd = 5400;
        schritte.clear();
        report.zeichner.drawStationen = [&](PlotReport &, int set) {
            schritte.push_back(QStringLiteral("S%1").arg(set));
        };
        report.zeichner.drawKurve = [&](PlotReport &, int set, int kurve) {
            schritte.push_back(QStringLiteral("K%1.%2").arg(set).arg(kurve));
        };
        report.zeichner.drawStromdichte = [&](PlotReport &p, int set) {
            schritte.push_back(QStringLiteral("D%1").arg(set));
            // The page's geometry is set when the steps run.
            EXPECT_EQ(p.st.seite.clip.right, 2775);
            EXPECT_GT(p.st.seite.iMinMaxXEin, 795);
        };
        report.Print_PlotSeite(QStringLiteral("1"), QString(), QString(), QString(), QString());
        // Stations and densities of the comparison come before those of the current series, which
        // is therefore painted on top. The curves go the other way round, current series first.
        const QStringList erwartet =
            vergleich ? QStringList{"S1", "S0", "K0.1", "K0.2", "K1.1", "K1.2", "D1", "D0"}
                      : QStringList{"S0", "K0.1", "K0.2", "K0.3", "D0"};
        EXPECT_EQ(QStringList(schritte.begin(), schritte.end()), erwartet);
    }
}

namespace {

// `builder` must stand before `fenster`, which takes its address, and the two references after it,
// since they point into `fenster`. No table builder is given, so these tests can open only the
// plot kind. Making `fenster` resets the print state, and a test sets its options after that.
class PlotWindowTest : public PlotReportTest {
protected:
    PlotReportBuilder builder;
    Hauptfenster fenster{nullptr, &builder};
    testsupport::FakeMainServices &services = fenster.services;
    QWidget &main = fenster.main;
};

}  // namespace

TEST_F(PlotWindowTest, PipelineProfileAsPdf) {
    PipeFixture fx;
    ASSERT_TRUE(fx.ok());
    // The window gets its rows through the main services, so the query, the print state and the
    // logo must all be in place before it is opened, because opening already renders once.
    services.query = fx.query();
    printState().lPlotScale = 10000;
    printState().bPrintQM = 0;
    ASSERT_TRUE(legeLogo(app, QStringLiteral("plot.bmp")));
    PrintTable *w = oeffneFenster(&main, 0);
    EXPECT_EQ(w->iPrintPages, 1);
    EXPECT_EQ(w->cboPrintScale->currentText(), QStringLiteral("1:10000"));
    // Follows from bPrintQM = 0 above.
    EXPECT_FALSE(w->chkPrintCol[3]->isChecked());
    EXPECT_TRUE(services.called(QStringLiteral("setBusyCursor(0)")));
    testsupport::saveWidgetPng(w, QStringLiteral("plot-report-preview"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("plot.pdf"));
    ASSERT_TRUE(writePdf(w->doc(), pdf));
    const QString txt = poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (txt.isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    for (const char *s : {"Legende:", "Nummer", "Meßdatum", "Maßstab", "1 : 10000", "Seite",
                          "Leitung", "Leitung Nord", "4711"})
        EXPECT_TRUE(txt.contains(QString::fromUtf8(s))) << s;
    EXPECT_EQ(pdfSeiten(pdf), 1);
    pdfPng(pdf, QStringLiteral("plot-report"));

    // A scale the data refuse is forgotten and shown as "(ohne)"; a
    // comparison switches the AC curve off and hides its box.
    printState().bPlotAC = -1;
    w->close();
    printState().lPlotScale = 10000;
    // Two points at 5 and 10 m, too close together for 1:10000. The scale is set again just
    // before, so the 0 expected below can only come from this rendering.
    services.query.sql = QStringLiteral("SELECT 1 AS Nummer, 5 AS Meter UNION ALL SELECT 2, 10");
    w = oeffneFenster(&main, 0);
    EXPECT_EQ(printState().lPlotScale, 0);
    EXPECT_EQ(w->cboPrintScale->currentText(), QStringLiteral("(ohne)"));
    EXPECT_TRUE(w->chkPrintCol[0]->isChecked());
    EXPECT_FALSE(w->chkPrintCol[0]->isHidden());
    w->bPlotCompare = -1;
    // The document of the first rendering is closed before the same window renders again with the
    // comparison.
    w->doc().close();
    w->btnPrint_Click(0);
    EXPECT_EQ(printState().bPlotAC, 0);
    EXPECT_TRUE(w->chkPrintCol[0]->isHidden());
    w->close();
}

TEST_F(PlotVergleichTest, ComparisonDrawnThinDottedRedAndHigher) {
    // Both series: a "U" section from 3100 to 3300 m fed at 3200 m.
    for (int reihe : {8, 7}) {
        // The comparison lies 0.05 V higher, as in PipeFixture, so its Ein values are -1.15, -1.25
        // and -1.15 V.
        const double d = reihe == 7 ? 0.05 : 0.0;
        zeile("1", "3100", reihe,
              {{"Section", 1}, {"DN", 100}, {"Kan1E", -1.2 + d}, {"Kan1A", -1.0 + d}});
        zeile("2", "3200", reihe,
              {{"Typ", "LA"}, {"StromE", 7}, {"Kan1E", -1.3 + d}, {"Kan1A", -1.0 + d}});
        zeile("3", "3300", reihe, {{"Section", 3}, {"Kan1E", -1.2 + d}, {"Kan1A", -0.9 + d}});
    }
    opt.scale = 10000;
    zeichnen = true;
    baue(aktuelle());
    ASSERT_EQ(st.sets[1].anzahl, 3);
    int duenn = 0, marker = 0;
    // Blue lines are the Ein curve of both series. Width 0 marks the thin comparison curve, and
    // width 2 the outlines of the markers.
    for (const PrintOp &op : doc.ops(1)) {
        if (op.kind != PrintOp::Line || op.pen.color != qRgb(0, 0, 255))
            continue;
        if (op.pen.width == 0) {
            EXPECT_EQ(op.pen.style, PenStyle::Dot);
            ++duenn;
        }
        // The comparison's Ein markers (-1.15 V at y 881) are solid.
        if (op.line.y1() == 881 - 11 && op.pen.width == 2)
            ++marker;
    }
    EXPECT_GE(duenn, 3);   // legend sample and two segments
    EXPECT_EQ(marker, 2);  // points 1 and 3: the line from the top corner to the right
    // Min and max of both series side by side at 8 points.
    const PrintOp *jetzt = einText(doc, 1, QStringLiteral("-1.30 V"));
    const PrintOp *vorher = einText(doc, 1, QStringLiteral("-1.25 V"));
    ASSERT_TRUE(jetzt && vorher);
    EXPECT_EQ(jetzt->text.points, 8);
    EXPECT_EQ(jetzt->box.left(), st.seite.iMinMaxXEin - 120);
    EXPECT_EQ(vorher->box.left(), st.seite.iMinMaxXEin + 120);
    EXPECT_EQ(vorher->box.top(), st.seite.iMinMaxYMin + 5);
    // Section marks: the comparison's red, 40 higher and drawn first; its
    // resistance 25 further inside.
    int rot = -1, schwarz = -1, index = 0;
    // Notes the index of the first red line at y 260 and of the first black one at y 300. The
    // index is the drawing order, so the smaller one was drawn first.
    for (const PrintOp &op : doc.ops(1)) {
        if (op.kind == PrintOp::Line && op.line.y1() == 260 && op.line.y2() == 260 &&
            op.pen.color == qRgb(255, 0, 0) && rot < 0)
            rot = index;
        if (op.kind == PrintOp::Line && op.line.y1() == 300 && op.line.y2() == 300 &&
            op.pen.color == qRgb(0, 0, 0) && schwarz < 0)
            schwarz = index;
        ++index;
    }
    ASSERT_GE(rot, 0);
    ASSERT_GE(schwarz, 0);
    EXPECT_LT(rot, schwarz);
    std::vector<double> links;
    for (const PrintOp *op : beginnend(doc, 1, QStringLiteral("x m")))
        links.push_back(op->box.left());
    // Sorted by position, since the operations come in drawing order, with the comparison ahead of
    // the current series.
    std::sort(links.begin(), links.end());
    // At 1:10000 one metre is one unit, so station 3100 lies at 375 + 100 = 475 and station 3300
    // at 675. The expected positions are 490, 515, 605 and 630, the outer pair from the current
    // series and the inner pair from the comparison.
    const double tL = 475 + 5;
    EXPECT_EQ(links, (std::vector<double>{tL + 10, tL + 25 + 10, 675 - 5 - 25 - 40, 675 - 5 - 40}));
}

TEST_F(PlotReportTest, CriterionLineOnlyForAPositiveNumberInsideThePlot) {
    zeichnen = true;
    opt.scale = 10000;
    ReportRows rows;
    // The rows are built by hand and not with punkt(), so they have no Typ and no Aus value. Ein
    // at -1.2 V keeps the axis at -2 V.
    for (int i = 0; i < 2; ++i) {
        ReportRow r;
        r.Nummer = QString::number(i + 1);
        r.Meter = QString::number(3100 + 100 * i);
        r.Kan1E = QStringLiteral("-1.2");
        rows.rows.push_back(r);
    }
    // A criterion of 850 means -850 mV: 1475 + 0.625 * (200 - 850) = 1068.75, rounded to 1069.
    // 5000 would lie above the upper edge at -2 V and 150 below the lower edge at -0.2 V, so
    // neither gets a line.
    const struct {
        const char *skrit;
        int y;  // 0: no line
    } cases[] = {{"850", 1069}, {"", 0}, {"abc", 0}, {"-850", 0}, {"5000", 0}, {"150", 0}};
    for (const auto &c : cases) {
        auswahl().Skrit = QString::fromLatin1(c.skrit);
        baue(rows);
        int striche = 0;
        // The line is made of single dashes, recognised as level lines exactly 25 long. Fifty of
        // them are expected, the first from x 300 to 325, starting at the value axis.
        for (const PrintOp &op : doc.ops(1))
            striche += op.kind == PrintOp::Line && op.line.dx() == 25 && op.line.dy() == 0;
        EXPECT_EQ(striche, c.y ? 50 : 0) << c.skrit;
        if (c.y) {
            EXPECT_TRUE(linie(doc, 1, 300, c.y, 325, c.y));
        }
    }
}

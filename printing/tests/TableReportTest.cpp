/*
 * Draws measurement reports from short row lists into a PrintDoc, which records every text, line
 * and picture as an operation, and checks wording, position, font and paging on those records. The
 * fixture's baue does the drawing and keeps the column positions for later checks. Tests of long
 * texts also write the document to a PDF, read its words back with the poppler tools and compare
 * them with the ruled lines; without poppler they skip. The window tests let a PrintTable build
 * the same report through fake services. Customer profile and selection are globals that the
 * report reads by itself, so they are set before drawing and cleared around each fixture test.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "printing/PrintRender.h"
#include "printing/TableReport.h"
#include "printing/tests/OpenWindow.h"
#include "printing/tests/PipeFixture.h"
#include "printing/tests/ReportTestUtil.h"
#include "sitedb/Globals.h"
#include "sitedb/Selection.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/ScopedSelection.h"
#include "testsupport/TempAppDir.h"

using namespace printing;
using namespace printing_test;
using testsupport::ScopedLocale;

namespace {

// The slot (1 to 17) a text whose top is `top` stands in.
int slotVon(double top) {
    // A slot is (1975 - 740) / 17 = 72.65 units high. A top of 740 gives slot 1, and 1000 gives
    // floor(260 / 72.65) + 1 = 4. A text above 740, in the page header, would give 0 or less.
    return static_cast<int>(std::floor((top - 740) / ((1975.0 - 740) / 17))) + 1;
}

// The row has potentials but neither DN nor current, so a section made of such rows has no density
// to print. Section 0 becomes an empty text, the form an unmarked row has.
ReportRow zeile(int nr, int meter, int section = 0) {
    ReportRow r;
    r.Nummer = QString::number(nr);
    r.Typ = QStringLiteral("ST");
    r.Meter = QString::number(meter);
    r.Section = section ? QString::number(section) : QString();
    r.Kan1E = QStringLiteral("-1.2");
    r.Kan1A = QStringLiteral("-0.9");
    return r;
}

// Shared ground for the report tests: a test fills `rows`, sets the globals it needs and calls
// baue, or constructs a TableReport on the already opened `doc` to try single cells or the table
// header.
class TableReportTest : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the other members and destroyed after them, once
    // TearDown has run.
    testsupport::ScopedSelection auswahlScope;

    void SetUp() override {
        Programm.KundenProfil.clear();
        auswahl().leeren();
        doc.open();
    }
    // The profile changes titles, column widths and fonts, and the selection feeds the page
    // header. Both outlive the test, so a leftover would alter the expected positions of a later
    // one.
    void TearDown() override {
        Programm.KundenProfil.clear();
        auswahl().leeren();
    }
    // Builds the report of `rows` into `doc`; returns the page count.
    int baue(const TableOptions &opt = TableOptions()) {
        // Several tests build repeatedly into the same document and then count its pages and
        // texts, so each build has to start over from page 1.
        doc.open();
        TableReport report(doc, rows, opt);
        const int n = report.Print_Messprotokoll();
        // The report object ends with this function. The copied state keeps the column positions
        // that zellenWoerter needs to find the cells of a printed page.
        st = report.st;
        return n;
    }
    testsupport::ScopedNow clock{QDateTime(QDate(2026, 12, 14), QTime(9, 30))};
    testsupport::TempAppDir app;
    PrintDoc doc;
    ReportRows rows;
    TableReportState st;
};

}  // namespace

TEST(TableReportTexts, CommentSplitAndMeterDecision) {
    // The split is at the first comma, and a second comma ends the number, so ", alt" is lost.
    // Exactly one space behind the comma is dropped: "A ,  B" keeps the space before the comma and
    // one of the two behind it. Without a comma the number is empty.
    const struct {
        const char *kommentar, *objekt, *nummer;
    } split[] = {
        {"Leitung Nord, 4711", "Leitung Nord", "4711"},
        {"Leitung Nord,4711", "Leitung Nord", "4711"},
        {"Leitung Nord, 4711, alt", "Leitung Nord", "4711"},
        {"Leitung Nord", "Leitung Nord", ""},
        {"Leitung Nord,", "Leitung Nord", ""},
        {"", "", ""},
        {"A ,  B", "A ", " B"},
    };
    for (const auto &c : split) {
        const auto [o, n] = Kommentar_Teilen(QString::fromUtf8(c.kommentar));
        EXPECT_EQ(o, QString::fromUtf8(c.objekt)) << c.kommentar;
        EXPECT_EQ(n, QString::fromUtf8(c.nummer)) << c.kommentar;
    }
    // The cases fit one rule: the Meter column is switched on only if every row's Meter, rounded
    // and without its sign, is above 20. An empty or unreadable Meter counts as 0 and switches it
    // off. 20.5 rounds to the even 20 and stays off, 20.6 rounds to 21 and is on, and -21 is on as
    // well.
    const struct {
        std::vector<const char *> meter;
        bool on;
    } meter[] = {
        {{"0", "10", "25", "40"}, false},
        {{"100", "110"}, true},
        {{"100", "", "300"}, false},
        {{"10", "20", "40.4"}, false},
        {{"20.5", "40"}, false},
        {{"20.6", "40"}, true},
        {{"abc", "5"}, false},
        {{"-21"}, true},
    };
    for (const auto &c : meter) {
        ReportRows rs;
        for (const char *m : c.meter) {
            ReportRow r;
            r.Meter = QString::fromUtf8(m);
            rs.rows.push_back(r);
        }
        EXPECT_EQ(Meter_Entscheidung(rs), c.on) << c.meter.size() << " rows from " << c.meter[0];
    }
}

// Object and number fall back separately: an empty object takes SObjektName, an empty number takes
// KartexFile. So "Hauptleitung" keeps its own name but gets the file's number, and ", 4711" does
// the reverse. Parts made only of spaces count as empty too, as " ,  " shows.
TEST(TableReportTexts, HeaderTextsFromTheCommentOrTheObject) {
    const struct {
        const char *kommentar, *name, *kartex, *objekt, *nummer;
    } cases[] = {
        {"Leitung Nord, 4711", "LN", "LIN00001", "Leitung Nord", "4711"},
        {"", "Leitung Süd", "LIN00016", "Leitung Süd", "LIN00016"},
        {"Hauptleitung", "HL", "LIN00016", "Hauptleitung", "LIN00016"},
        {", 4711", "Leitung Süd", "LIN00016", "Leitung Süd", "4711"},
        {" ,  ", "Leitung Süd", "LIN00016", "Leitung Süd", "LIN00016"},
        {"", "", "", "", ""},
    };
    testsupport::ScopedSelection auswahlScope;
    for (const auto &c : cases) {
        auswahl().SObjektKommentar = QString::fromUtf8(c.kommentar);
        auswahl().SObjektName = QString::fromUtf8(c.name);
        auswahl().KartexFile = QString::fromUtf8(c.kartex);
        const auto [objekt, nummer] = Objekt_Kopftexte();
        EXPECT_EQ(objekt, QString::fromUtf8(c.objekt)) << c.kommentar;
        EXPECT_EQ(nummer, QString::fromUtf8(c.nummer)) << c.kommentar;
    }
    auswahl().leeren();
}

// The number of decimals shrinks as the amount grows, whatever its sign: 0.5 gets three, 12.5 and
// 900 get two, 4020 gets one and 10000 gets none. Digits are not grouped, unlike in the Meter
// column, and the trailing space keeps the right-aligned text off the column's rule.
TEST(TableReportTexts, CurrentsInMilliampereAsTheColumnSays) {
    // The column is headed "Strom [mA]": no value carries another unit.
    const struct {
        double v;
        const char *en, *de;
    } cases[] = {
        {0.5, "0.500 ", "0,500 "},
        {12.5, "12.50 ", "12,50 "},
        {899.5, "899.50 ", "899,50 "},
        {900, "900.00 ", "900,00 "},
        {4020, "4020.0 ", "4020,0 "},
        {9999, "9999.0 ", "9999,0 "},
        {10000, "10000 ", "10000 "},
        {-950, "-950.00 ", "-950,00 "},
        {0, "0.000 ", "0,000 "},
        {-0.25, "-0.250 ", "-0,250 "},
        {-123456.4, "-123456 ", "-123456 "},
    };
    for (const auto &c : cases) {
        ScopedLocale en(ScopedLocale::englisch());
        EXPECT_EQ(Format_Strom(c.v), QString::fromUtf8(c.en)) << c.v;
        // The German locale is laid over the English one. Both scopes end with the loop body in
        // reverse order, so the next value starts again from the outer state.
        ScopedLocale de(ScopedLocale::deutsch());
        EXPECT_EQ(Format_Strom(c.v), QString::fromUtf8(c.de)) << c.v;
    }
}

// Calls Print_Zellen for single cells and checks the returned text along with the alignment and
// style it leaves in the document. In number, location and comment the text from "*" on is kept
// off the paper: "12A*alt" prints 12A, and "*nur intern" leaves just the leading space.
TEST_F(TableReportTest, CellTextsAlignmentsAndTheHighlight) {
    ScopedLocale en(ScopedLocale::englisch());
    // The criterion is given in millivolts while the potentials are in volts, so 850 stands for
    // -0.85. Only an off potential less negative than that is highlighted: -0.84 is, while -0.85,
    // exactly on the limit, -0.86 and an empty value are not.
    auswahl().Skrit = QStringLiteral("850");
    ReportRow r;
    r.Nummer = QStringLiteral("12A*alt");
    r.Typ = QStringLiteral("ST");
    r.Meter = QStringLiteral("1500");
    r.Ort = QStringLiteral("Nord*x");
    r.Kan1E = QStringLiteral("-1.255");
    r.Kan1AC = QStringLiteral("0.25");
    r.Kan2E = QStringLiteral("5");
    r.StromE = QStringLiteral("3");
    r.MikE = QStringLiteral("0");
    r.Res = QStringLiteral("999.5");
    r.Kommentar = QStringLiteral("*nur intern");
    const char *kan1a[] = {"-0.84", "-0.85", "-0.86", ""};
    for (const char *a : kan1a) {
        r.Kan1A = QString::fromUtf8(a);
        rows.rows.push_back(r);
    }
    rows.rows[1].StromA = QStringLiteral("12.5");  // 3 - 12.5
    // The cell shows MikE minus MikA: 0 - -4 = 4. In row 0, with MikE 0 and no MikA, it stays
    // blank apart from its space.
    rows.rows[1].MikA = QStringLiteral("-4");
    // Above the plain range the resistance switches to thousands: 1500 prints as "1.50 k ", while
    // row 0's 999.5 stays "999.50 ".
    rows.rows[1].Res = QStringLiteral("1500");
    rows.rows[1].Meter.clear();
    rows.rows[1].Kommentar = QStringLiteral("gut");
    TableReport report(doc, rows, TableOptions());

    const struct {
        int row, column;
        const char *text;
        Align align;
        bool bold;
    } cases[] = {
        {0, 0, "   12A", Align::Left, false},    {0, 1, "  ST", Align::Left, false},
        {0, 2, "1,500  ", Align::Right, false},  {1, 2, "", Align::Right, false},
        {0, 3, "  Nord", Align::Left, false},    {0, 4, "-1.26  ", Align::Right, false},
        {0, 5, "-0.84  ", Align::Right, true},   {1, 5, "-0.85  ", Align::Right, false},
        {2, 5, "-0.86  ", Align::Right, false},  {3, 5, "", Align::Right, false},
        {0, 6, "0.3  ", Align::Right, false},    {0, 7, "5.00  ", Align::Right, false},
        {0, 8, "", Align::Right, false},         {0, 12, "3.00 ", Align::Right, false},
        {1, 12, "-9.50 ", Align::Right, false},  {0, 15, " ", Align::Right, false},
        {1, 15, "4 ", Align::Right, false},      {0, 16, "999.50 ", Align::Right, false},
        {1, 16, "1.50 k ", Align::Right, false}, {0, 17, " ", Align::Left, false},
        {1, 17, " gut", Align::Left, false},     {0, 9, "", Align::Right, false},
    };
    for (const auto &c : cases) {
        // Alignment and all three styles are first set to values that no ordinary cell leaves
        // behind. A cell that forgot to set its own would show Centre or italic instead of passing
        // on the state of the cell before.
        doc.setAlign(Align::Centre, true, true, true);
        EXPECT_EQ(report.Print_Zellen(c.column, c.row), QString::fromUtf8(c.text))
            << "row " << c.row << " column " << c.column;
        const TextState &t = doc.textState();
        EXPECT_EQ(t.align, c.align) << "row " << c.row << " column " << c.column;
        EXPECT_EQ(t.bold, c.bold) << "row " << c.row << " column " << c.column;
        EXPECT_EQ(t.underline, c.bold) << "row " << c.row << " column " << c.column;
        EXPECT_FALSE(t.italic);
    }
    // Without a criterion nothing is highlighted.
    auswahl().Skrit.clear();
    // The same report object is asked again after the criterion was cleared, so the criterion has
    // to be read when the cell is printed, not when the report is constructed. The locale below
    // works the same way.
    report.Print_Zellen(5, 0);
    EXPECT_FALSE(doc.textState().bold);
    {
        ScopedLocale de(ScopedLocale::deutsch());
        EXPECT_EQ(report.Print_Zellen(2, 0), QStringLiteral("1.500  "));
        EXPECT_EQ(report.Print_Zellen(4, 0), QStringLiteral("-1,26  "));
    }
}

// Checks the column layout for combinations of options, profile and object name. iColPos[k] is the
// left edge of column k measured from the frame's left side at 150, so a last edge of 2650 lies on
// the frame's right side at 2800. With all options off the columns end at 2607, and the comment
// caption still runs on to the frame.
TEST_F(TableReportTest, ColumnTablesByOptionsAndProfile) {
    const struct {
        const char *name;
        const char *profil;
        bool tank;
        TableOptions opt;
        int col0, col3, col17, ende;
        const char *gruppe0;
    } cases[] = {
        {"all on", "", false, {true, true, true, true}, 180, 635, 460, 2650, "Meßstelle"},
        {"all off", "", false, {false, false, false, false}, 180, 820, 650, 2607, "Meßstelle"},
        {"QAF", "QAF", false, {true, true, true, true}, 340, 615, 460, 2650, "Meßstelle"},
        {"QAFGAS", "QAFGAS", false, {true, true, true, true}, 340, 615, 460, 2650, "Meßstelle"},
        {"TORVEN", "TORVEN", false, {true, true, true, true}, 180, 635, 460, 2650, "Messstelle"},
        {"tank", "DRM", true, {true, false, false, true}, 340, 723, 460, 2650, "Meßstelle"},
    };
    for (const auto &c : cases) {
        // Profile and object name go in through the globals, not as arguments, so they have to be
        // in place before the report is constructed. The tank layout needs both: the profile DRM
        // and an object name that speaks of a tank.
        Programm.KundenProfil = QString::fromLatin1(c.profil);
        auswahl().SObjektName = c.tank ? QStringLiteral("Tanklager 3") : QStringLiteral("Leitung");
        doc.open();
        TableReport report(doc, rows, c.opt);
        // Draws only the table's caption block. That is enough to fill in the column and group
        // positions, so the case needs no rows.
        report.Print_TabellenKopf();
        const Spaltentabelle &s = report.st.spalten;
        EXPECT_EQ(s.iColPos[1], c.col0) << c.name;
        EXPECT_EQ(s.iColPos[4] - s.iColPos[3], c.col3) << c.name;
        EXPECT_EQ(s.iColPos[18] - s.iColPos[17], c.col17) << c.name;
        EXPECT_EQ(s.iColPos[18], c.ende) << c.name;
        EXPECT_EQ(report.st.iTableTop, 740);
        EXPECT_TRUE(linie(doc, 1, 150, 740, 2800, 740)) << c.name;
        const PrintOp *g0 = einText(doc, 1, QString::fromUtf8(c.gruppe0));
        ASSERT_NE(g0, nullptr) << c.name;
        EXPECT_EQ(g0->box.top(), 605);
        // One prefix test covers both QAF and QAFGAS: these two profiles print neither the "R"
        // caption nor its unit.
        const bool qaf = Programm.KundenProfil.startsWith(QLatin1String("QAF"));
        EXPECT_EQ(texte(doc, 1, QStringLiteral(" [Ohm]")).size(), qaf ? 0u : 1u) << c.name;
        EXPECT_EQ(texte(doc, 1, QStringLiteral("R")).size(), qaf ? 0u : 1u) << c.name;
        // The comment caption is centred between its column's left edge and the frame.
        const PrintOp *k = einText(doc, 1, QStringLiteral("Kommentar"));
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->box.left(), 150 + s.iColPos[17]);
        EXPECT_EQ(k->box.right(), 2800);
        EXPECT_EQ(k->text.align, Align::Centre);
        // Without Mikrovolt the group has no width, no caption and its line on the one before.
        EXPECT_EQ(texte(doc, 1, QStringLiteral("Mikro")).size(), c.opt.mikro ? 1u : 0u) << c.name;
        EXPECT_EQ(s.iGroupPos[6] == s.iGroupPos[5], !c.opt.mikro) << c.name;
        if (c.tank) {
            // The three captions share one right edge, 490 = 150 + 340, the end of the first
            // column. Their boxes therefore overlap, and it is the left alignment that puts them
            // apart.
            for (const auto &[t, x] : {std::pair{"Nr.", 180}, {"KL", 330}, {"E", 445}}) {
                const PrintOp *op = einText(doc, 1, QString::fromLatin1(t));
                ASSERT_NE(op, nullptr) << t;
                EXPECT_EQ(op->box.left(), x) << t;
                EXPECT_EQ(op->box.right(), 490) << t;
                EXPECT_EQ(op->text.align, Align::Left) << t;
            }
        }
    }
}

// The profile decides the word before the object's name and the wording and order of the two title
// lines. All profiles share the title box, 1033 to 1917, which keeps 100 units clear of the rules
// at 933 and 2017.
TEST_F(TableReportTest, PageHeaderLinesTextsAndTitlesByProfile) {
    PipeFixture fx;
    ASSERT_TRUE(fx.ok());
    // Reading the rows through the query also exercises the path from database to report. The
    // header texts expected below, such as "Leitung Nord" and 4711, belong to the same fixture.
    rows = Lies_ReportRows(fx.query());
    ASSERT_EQ(rows.count(), 3);
    const struct {
        const char *profil, *objekt, *titel1, *titel2;
    } cases[] = {
        {"", "Leitung : ", "Messprotokoll für den", "kathodischen Korrosionsschutz"},
        {"DRM", "Objekt : ", "Kathodischer Korrosionsschutz", "Messprotokoll"},
        {"TESSALINE", "Objekt : ", "Messprotokoll für den", "kathodischen Korrosionsschutz"},
        {"TREVALONISCHEN", "Leitung : ", "Kathodischer Korrosionsschutz",
         "Messprotokoll nach DVGW GW 10"},
    };
    for (const auto &c : cases) {
        Programm.KundenProfil = QString::fromLatin1(c.profil);
        ASSERT_EQ(baue(), 1);
        EXPECT_NE(einText(doc, 1, QString::fromUtf8(c.objekt) + QStringLiteral("Leitung Nord")),
                  nullptr)
            << c.profil;
        const PrintOp *t1 = einText(doc, 1, QString::fromUtf8(c.titel1));
        const PrintOp *t2 = einText(doc, 1, QString::fromUtf8(c.titel2));
        ASSERT_TRUE(t1 && t2) << c.profil;
        EXPECT_TRUE(t1->text.bold && t2->text.bold);
        EXPECT_EQ(t1->text.align, Align::Centre);
        EXPECT_EQ(t1->box.left(), 1033);
        EXPECT_EQ(t1->box.right(), 1917);
        EXPECT_LT(t1->box.top(), t2->box.top());
    }
    // The remaining checks are for the layout without a profile, so the page is built anew. The
    // outer frame lies 8 units outside the inner one on every side (150 and 142, 1975 and 1983),
    // and the double rule under the strip has the same gap, 540 to 548.
    Programm.KundenProfil.clear();
    baue();
    // Inner and outer frame, header verticals, strip and its double rule.
    for (const QLineF &l :
         {QLineF(150, 200, 2800, 200), QLineF(2800, 200, 2800, 1975), QLineF(2800, 1975, 150, 1975),
          QLineF(150, 1975, 150, 200), QLineF(142, 192, 2808, 192), QLineF(2808, 192, 2808, 1983),
          QLineF(2808, 1983, 142, 1983), QLineF(142, 1983, 142, 192), QLineF(933, 200, 933, 450),
          QLineF(2017, 200, 2017, 450), QLineF(150, 450, 2800, 450), QLineF(1475, 450, 1475, 540),
          QLineF(150, 540, 2800, 540), QLineF(150, 548, 2800, 548)})
        EXPECT_TRUE(linie(doc, 1, l.x1(), l.y1(), l.x2(), l.y2())) << l.x1() << "," << l.y1();
    // The frame has to be the first operation of the page, so everything else is drawn over it.
    const PrintOp &rahmen = doc.ops(1).front();
    EXPECT_EQ(rahmen.pen.width, 2);
    EXPECT_EQ(rahmen.pen.style, PenStyle::Solid);
    // Page data top to bottom, values right of "Nummer".
    const PrintOp *seite = einText(doc, 1, QStringLiteral("Seite"));
    const PrintOp *datum = einText(doc, 1, QStringLiteral("Datum"));
    const PrintOp *nummer = einText(doc, 1, QStringLiteral("Nummer"));
    ASSERT_TRUE(seite && datum && nummer);
    EXPECT_LT(seite->box.top(), datum->box.top());
    EXPECT_LT(datum->box.top(), nummer->box.top());
    EXPECT_EQ(seite->box.left(), 200);
    EXPECT_EQ(seite->text.points, 12);
    const PrintOp *eins = einText(doc, 1, QStringLiteral(": 1"));
    const PrintOp *nr = einText(doc, 1, QStringLiteral(": 4711"));
    ASSERT_TRUE(eins && nr);
    EXPECT_EQ(eins->box.top(), seite->box.top());
    EXPECT_EQ(nr->box.top(), nummer->box.top());
    // The values line up 10 units to the right of the label "Nummer", whatever width the font
    // gives that label, and the position is rounded to a whole unit.
    EXPECT_EQ(eins->box.left(), std::nearbyint(nummer->box.right() + 10));
    EXPECT_NE(einText(doc, 1, QStringLiteral("Messreihe : Herbst")), nullptr);
    EXPECT_NE(einText(doc, 1, QStringLiteral(": ") + auswahl().MessreiheDatum), nullptr);
    // QM line above the frame only with the option.
    const auto qm = beginnend(doc, 1, QStringLiteral("CV 1.0"));
    ASSERT_EQ(qm.size(), 1u);
    // 160 is above the outer frame's top line at 192, which leaves the small 5-point line between
    // the sheet's edge and the frame.
    EXPECT_EQ(qm[0]->box.topLeft(), QPointF(150, 160));
    EXPECT_EQ(qm[0]->text.points, 5);
    TableOptions ohneQm;
    ohneQm.qm = false;
    baue(ohneQm);
    EXPECT_TRUE(beginnend(doc, 1, QStringLiteral("CV 1.0")).empty());
}

// Without the bitmap file the report is still built and the logo box stays empty. The file is
// looked for at each build, so saving it between two builds is enough to make it appear.
TEST_F(TableReportTest, LogoFromTheProgramFolderOrAnEmptyBox) {
    rows.rows = {zeile(1, 0)};
    baue();
    EXPECT_EQ(bilder(doc, 1), 0);
    QImage logo(400, 100, QImage::Format_RGB32);
    logo.fill(Qt::gray);
    // QImage::save does not create folders, so the subfolder has to exist before the picture is
    // written.
    ASSERT_TRUE(QDir().mkpath(app.filePath(QStringLiteral("bitmaps"))));
    ASSERT_TRUE(logo.save(app.filePath(QStringLiteral("bitmaps/tabelle.bmp"))));
    baue();
    for (const PrintOp &op : doc.ops(1)) {
        if (op.kind != PrintOp::Picture)
            continue;
        // The logo is fitted to the width 2750 - 2067 = 683 and keeps its proportions: 400 by 100
        // pixels become 683 by 170.75 units, starting 25 below the box's top.
        EXPECT_EQ(op.box, QRectF(QPointF(2067, 225), QPointF(2750, 225 + 683 / 4.0)));
    }
    // The loop above checks only pictures it meets and would pass on a page with none. This count
    // makes sure there was exactly one.
    EXPECT_EQ(bilder(doc, 1), 1);
}

// A page has 17 slots, and a totals line takes one like a row does. It follows the row that ends a
// section, either mark 3 or the next mark that opens a section: with marks 1 at rows 2 and 5 and 3
// at row 8, totals stand in slots 6 and 10. If the ending row fills slot 17, its totals move to
// slot 1 of the next page, even when no row follows. Mark 3 without an opening mark, or a section
// left open, gives no totals.
TEST_F(TableReportTest, SlotsPagesAndSectionTotals) {
    // rows: count; marks: row (from 1) -> mark; what pages and totals follow.
    const struct {
        const char *name;
        int count;
        std::vector<std::pair<int, int>> marks;
        int pages;
        // (page, slot) of each totals line.
        std::vector<std::pair<int, int>> totals;
        int ersteZeileSeite2;  // row in slot 1 or 2 of page 2 (0 none)
    } cases[] = {
        {"rows end in slot 9", 9, {}, 1, {}, 0},
        {"section ends in slot 17", 30, {{3, 1}, {17, 3}}, 2, {{2, 1}}, 18},
        {"last row ends a section in slot 17", 17, {{3, 1}, {17, 3}}, 2, {{2, 1}}, 0},
        {"U at 2 and 5, N at 8", 10, {{2, 1}, {5, 1}, {8, 3}}, 1, {{1, 6}, {1, 10}}, 0},
        {"N alone and a section never closed", 12, {{2, 3}, {4, 2}}, 1, {}, 0},
        {"34 rows fill two pages", 34, {}, 2, {}, 18},
        {"35 rows", 35, {}, 3, {}, 18},
    };
    for (const auto &c : cases) {
        rows.rows.clear();
        for (int i = 1; i <= c.count; ++i)
            rows.rows.push_back(zeile(i, i * 100));
        for (const auto &[row, mark] : c.marks)
            rows.rows[static_cast<size_t>(row - 1)].Section = QString::number(mark);
        // Counting slots gives the pages: 30 rows and one totals line need 31 slots, hence two
        // pages. 34 rows fill two pages exactly without starting an empty third, and the 35th
        // opens it.
        ASSERT_EQ(baue(), c.pages) << c.name;
        EXPECT_EQ(doc.pageCount(), c.pages) << c.name;
        std::vector<std::pair<int, int>> totals;
        int gedruckt = 0;
        for (int p = 1; p <= doc.pageCount(); ++p) {
            for (const PrintOp *op : beginnend(doc, p, QStringLiteral("Schutzstromdichte")))
                totals.emplace_back(p, slotVon(op->box.top()));
            // Every row once, in the order of the rows.
            for (int i = 1; i <= c.count; ++i)
                gedruckt += static_cast<int>(texte(doc, p, QStringLiteral("   %1").arg(i)).size());
        }
        // The rows of zeile carry no current, yet the totals line is printed and uses its slot.
        // Paging therefore depends on the marks alone and not on whether a value could be worked
        // out.
        EXPECT_EQ(totals, c.totals) << c.name;
        // Sections opened by "U" print both values.
        for (int p = 1; p <= doc.pageCount(); ++p)
            for (const PrintOp *op : beginnend(doc, p, QStringLiteral("Schutzstromdichte")))
                EXPECT_TRUE(text(*op).contains(QStringLiteral("Umh"))) << c.name;
        EXPECT_EQ(gedruckt, c.count) << c.name;
        if (c.ersteZeileSeite2) {
            const PrintOp *op = einText(doc, 2, QStringLiteral("   %1").arg(c.ersteZeileSeite2));
            ASSERT_NE(op, nullptr) << c.name;
            // Row 18 is the first row of page 2. It stands in slot 1, or in slot 2 when a totals
            // line carried over from page 1 comes before it.
            EXPECT_EQ(slotVon(op->box.top()), c.totals.empty() ? 1 : 2) << c.name;
        }
        // Every slot of every page has its bottom line.
        for (int p = 1; p <= doc.pageCount(); ++p) {
            for (int slot = 1; slot <= 17; ++slot) {
                // The lines lie at rounded multiples of the slot height: 813 below slot 1, 885
                // below slot 2 and 1975, the frame's bottom, below slot 17. They are expected
                // under empty slots too, so a page with nine rows still shows the whole grid.
                const double y = std::nearbyint(740 + slot * ((1975.0 - 740) / 17));
                EXPECT_TRUE(linie(doc, p, 150, y, 2800, y))
                    << c.name << " page " << p << " slot " << slot;
            }
        }
    }
}

TEST_F(TableReportTest, TotalsLineTexts) {
    ScopedLocale en(ScopedLocale::englisch());
    // Sections of 300 m and DN 100 from row 1 to row 3.
    const struct {
        const char *name;
        int kind;
        const char *dn;
        const char *strom;  // StromD of row 2 (a feeding point)
        const char *aus3;   // Kan1A of row 3
        const char *text;
    } cases[] = {
        {"U", 1, "100", "7", "-0.75",
         "Schutzstromdichte = 74.27 µA / m²       Umhüllungswiderstand = 5.05 kΩ x m²"},
        {"S", 2, "100", "1.1780972451", "-0.75", "Schutzstromdichte = 12.50 µA / m²"},
        {"no current", 1, "100", "", "-0.75",
         "Schutzstromdichte = ??? µA / m²       Umhüllungswiderstand = ??? kΩ x m²"},
        {"no current, S", 2, "100", "", "-0.75", "Schutzstromdichte = ??? µA / m²"},
        {"no surface", 1, "0", "7", "-0.75",
         "Schutzstromdichte = 0.00 µA / m²       Umhüllungswiderstand = ??? kΩ x m²"},
        {"off below on", 1, "100", "7", "-2.00",
         "Schutzstromdichte = 74.27 µA / m²       Umhüllungswiderstand = ??? kΩ x m²"},
        {"negative density", 1, "100", "-7", "-0.75",
         "Schutzstromdichte = -74.27 µA / m²       Umhüllungswiderstand = ??? kΩ x m²"},
    };
    for (const auto &c : cases) {
        // The Meter values start at 3456, so the length has to come from the difference 3756 -
        // 3456 = 300 and not from the end row's own Meter.
        rows.rows = {zeile(1, 3456, c.kind), zeile(2, 3556), zeile(3, 3756, 3)};
        // The diameter stands only on the section's first row and holds for the rows after it.
        rows.rows[0].DN = QString::fromLatin1(c.dn);
        rows.rows[0].Kan1E = QStringLiteral("-1.25");
        rows.rows[0].Kan1A = QStringLiteral("-1.00");
        rows.rows[1].Typ = QStringLiteral("LA");
        rows.rows[1].StromD = QString::fromLatin1(c.strom);
        rows.rows[1].Kan1E = QStringLiteral("-1.50");
        rows.rows[1].Kan1A = QStringLiteral("-1.00");
        rows.rows[2].Kan1E = QStringLiteral("-1.00");
        rows.rows[2].Kan1A = QString::fromLatin1(c.aus3);
        baue();
        const auto totals = beginnend(doc, 1, QStringLiteral("Schutzstromdichte"));
        ASSERT_EQ(totals.size(), 1u) << c.name;
        EXPECT_EQ(text(*totals[0]), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(totals[0]->text.align, Align::Centre);
        EXPECT_EQ(totals[0]->box.left(), 150);
        EXPECT_EQ(totals[0]->box.right(), 2800);
        // Three rows fill slots 1 to 3, so the totals follow directly in slot 4.
        EXPECT_EQ(slotVon(totals[0]->box.top()), 4) << c.name;
    }
}

// Follows three profile and size rules through whole pages: texts too wide for their cell drop
// below the usual 10 points, the KLU profile switches the font of one column, and the tank layout
// breaks a point number into three parts.
TEST_F(TableReportTest, LongNumbersShrinkAndTankNumbersSplit) {
    rows.rows = {zeile(1, 0), zeile(2, 100)};
    rows.rows[0].Nummer = QStringLiteral("123456789012345678");
    rows.rows[0].Ort = QStringLiteral("Kreuzung Hauptstraße und Nebenweg am alten Schieber");
    rows.rows[0].Kommentar = QStringLiteral("Kommentar");
    Programm.KundenProfil = QStringLiteral("KLU");
    baue();
    const PrintOp *kurz = einText(doc, 1, QStringLiteral("   2"));
    ASSERT_NE(kurz, nullptr);
    EXPECT_EQ(kurz->text.points, 10);
    const auto lang = beginnend(doc, 1, QStringLiteral("   1234"));
    ASSERT_EQ(lang.size(), 1u);
    // The 18-digit number goes down to 7 points, while the long location text gets by with 8. Both
    // are lowered by the same 7 units, as the checks below require.
    EXPECT_EQ(lang[0]->text.points, 7);
    // Seven lower than the other texts of its row.
    const double typTop = texte(doc, 1, QStringLiteral("  ST")).front()->box.top();
    EXPECT_EQ(lang[0]->box.top(), typTop + 7);
    const auto ort = beginnend(doc, 1, QStringLiteral("  Kreuzung"));
    ASSERT_EQ(ort.size(), 1u);
    EXPECT_EQ(ort[0]->text.points, 8);
    EXPECT_EQ(ort[0]->box.top(), lang[0]->box.top());
    // KLU: the comment column in Courier New, the next row's first column back in the report font.
    const PrintOp *kommentar = einText(doc, 1, QStringLiteral(" Kommentar"));
    ASSERT_NE(kommentar, nullptr);
    EXPECT_EQ(kommentar->text.face, QStringLiteral("Courier New"));
    // The font is part of the document's running state. If it were not set back after the comment
    // column, the number in the next row would come out in Courier New as well.
    EXPECT_EQ(kurz->text.face, QStringLiteral("Arial"));

    // Under this profile, and with an object whose name speaks of a tank, the number column is
    // split. The number is cut before "KL" and before the "E" behind it: AB123, KL00045 and E1.
    // "AB12" has neither and stays in one piece.
    Programm.KundenProfil = QStringLiteral("DRM");
    auswahl().SObjektName = QStringLiteral("Tank 3");
    rows.rows[0].Nummer = QStringLiteral("AB123KL00045E1");
    rows.rows[1].Nummer = QStringLiteral("AB12");
    baue();
    const double top = beginnend(doc, 1, QStringLiteral("AB123"))[0]->box.top();
    for (const auto &[t, x] : {std::pair{"AB123", 165}, {"KL00045", 285}, {"E1", 440}}) {
        const PrintOp *op = einText(doc, 1, QString::fromLatin1(t));
        ASSERT_NE(op, nullptr) << t;
        EXPECT_EQ(op->box.left(), x) << t;
        EXPECT_EQ(op->box.right(), 490) << t;
        EXPECT_EQ(op->box.top(), top) << t;
    }
    EXPECT_NE(einText(doc, 1, QStringLiteral("AB12")), nullptr);
    // The extra rules inside the number column, at 270 and 425, start at 670 among the captions
    // and run down to the frame. The parts stand 15 units to the right of a rule: 165, 285 and 440
    // for 150, 270 and 425.
    EXPECT_TRUE(linie(doc, 1, 270, 670, 270, 1975));
    EXPECT_TRUE(linie(doc, 1, 425, 670, 425, 1975));
}

namespace {

// The rows' lines on page `page` of `doc`, top to bottom, from the header's
// bottom rule (740) on.
std::vector<double> zeilenLinien(const PrintDoc &doc, int page = 1) {
    // The bottom rule of the header is put in by hand because the filter takes only lines below
    // 740. With it, the first row has a line above it like the others.
    std::vector<double> linien = {740};
    for (const PrintOp &op : doc.ops(page))
        if (op.kind == PrintOp::Line && op.line.y1() == op.line.y2() && op.line.x1() == 150 &&
            op.line.y1() > 740)
            linien.push_back(op.line.y1());
    // Callers search the result with upper_bound, which needs ascending order; the drawing order
    // of the lines does not guarantee that.
    std::sort(linien.begin(), linien.end());
    return linien;
}

// The words `w` of the rows on page `page` of `doc` (read from its PDF), by
// row (the row's Meter as printed) and column, in reading order. Each word is
// checked to lie inside its cell's rules and, in the columns of number, type,
// location and comment, to be no smaller than `kleinste` (the height of a
// word at the rows' smallest size).
using Zellen = std::map<QString, std::map<int, QStringList>>;
// A word belongs to the cell that holds its centre, and its edges are then checked against that
// cell's rules, so a word sticking out is reported at its own cell. `st` must come from the build
// that filled `doc`, as the column edges are taken from it. The result is keyed by the printed
// Meter: two rows printing the same Meter on a page would overwrite each other, so callers give
// their rows different ones.
Zellen zellenWoerter(const PrintDoc &doc, const std::vector<Wort> &w, int page,
                     const TableReportState &st, double kleinste) {
    const std::vector<double> linien = zeilenLinien(doc, page);
    const auto &pos = st.spalten.iColPos;
    std::map<int, std::map<int, QStringList>> nachZeile;
    for (const Wort &x : w) {
        const double mitteY = (x.oben + x.unten) / 2;
        // Words of the page header and the captions lie above the rows and are not part of any
        // row's cell.
        if (mitteY < 740)
            continue;
        const std::string was = x.text.toStdString();
        const double mitteX = (x.links + x.rechts) / 2;
        int spalte = 0;
        // Moves right while the next column still begins at or left of the centre. The bound of 17
        // stops at the comment column, whose right edge is iColPos[18], the last entry used.
        while (spalte < 17 && 150 + pos[spalte + 1] <= mitteX)
            ++spalte;
        // `unter` is the first line below the word's centre and the one before it is the line
        // above. At begin there is no line above and at end none below, so both are turned away
        // before either is read.
        const auto unter = std::upper_bound(linien.begin(), linien.end(), mitteY);
        if (unter == linien.begin() || unter == linien.end()) {
            ADD_FAILURE() << "below the rows: " << was;
            continue;
        }
        // Inside the cell's rules (each 2 units wide).
        EXPECT_GE(x.links, 150 + pos[spalte] + 1) << spalte << ": " << was;
        EXPECT_LE(x.rechts, 150 + pos[spalte + 1] - 1) << spalte << ": " << was;
        EXPECT_GE(x.oben, *(unter - 1) + 1) << spalte << ": " << was;
        EXPECT_LE(x.unten, *unter - 1) << spalte << ": " << was;
        if (spalte <= 1 || spalte == 3 || spalte == 17) {
            EXPECT_GE(x.unten - x.oben, kleinste - 0.3) << spalte << ": " << was;
        }
        // The index of the bottom line serves as the row's temporary key. A row that is two slots
        // high has no line in between, so all its text lines end up under one key.
        nachZeile[static_cast<int>(unter - linien.begin())][spalte] << x.text;
    }
    Zellen out;
    // Column 2 is the Meter. Its words are joined into the key, and a row with no Meter printed
    // would appear under an empty one.
    for (auto &[zeile, spalten] : nachZeile)
        out[spalten[2].join(QLatin1Char(' '))] = spalten;
    return out;
}

}  // namespace

// A text that does not fit in one line at the smallest size makes its row higher instead of
// running into the next. The positions are first checked on the recorded operations, which works
// without poppler; the later part checks the actual words in the PDF.
TEST_F(TableReportTest, LongTextsStayInsideTheirRow) {
    ScopedLocale de(ScopedLocale::deutsch());
    rows.rows = {zeile(1, 100), zeile(2, 200), zeile(3, 300), zeile(4, 400)};
    rows.rows[1].Kommentar = QStringLiteral("Schacht überflutet, Messung am Ersatzpunkt");
    rows.rows[2].Ort =
        QStringLiteral("Kreuzung Hauptstraße und Nebenweg am alten Schieber hinter dem Pumpenhaus");
    rows.rows[3].Kommentar = QStringLiteral("kurz");
    ASSERT_EQ(baue(), 1);
    // The rows' bottom lines, top to bottom.
    const std::vector<double> linien = zeilenLinien(doc);
    // The slot-high rows around the two long ones keep their place: row 2
    // starts in slot 2, rows 2 and 3 take two slots each, row 4 follows in slot 6.
    auto oben = [&](const QString &t) { return beginnend(doc, 1, t).at(0)->box.top(); };
    EXPECT_EQ(slotVon(oben(QStringLiteral("   2"))), 2);
    EXPECT_EQ(slotVon(oben(QStringLiteral("   3"))), 4);
    EXPECT_EQ(slotVon(oben(QStringLiteral("   4"))), 6);
    // 740 itself plus 17 slot lines, less the one missing inside each of the two double-height
    // rows: 1 + 17 - 2 = 16.
    EXPECT_EQ(linien.size(), 1u + 17 - 2);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lang.pdf"));
    ASSERT_TRUE(writePdf(doc, pdf));
    pdfPng(pdf, QStringLiteral("table-report-long-texts"));
    const std::vector<Wort> w = woerter(pdf);
    if (w.empty())
        GTEST_SKIP() << "poppler-utils not installed";
    // Each word of the long texts lies between the lines of its own row.
    const struct {
        const char *wort;
        int row;  // the row's first slot
    } cases[] = {
        {"Schacht", 2}, {"Ersatzpunkt", 2}, {"Kreuzung", 4}, {"Pumpenhaus", 4}, {"kurz", 6}};
    for (const auto &c : cases) {
        const auto it = std::find_if(
            w.begin(), w.end(), [&](const Wort &x) { return x.text == QString::fromUtf8(c.wort); });
        ASSERT_NE(it, w.end()) << c.wort;
        // The nearest line at or above the word's top marks the start of its row, and the line
        // after it is the row's bottom, since no line is drawn inside a double-height row.
        const auto unter = std::upper_bound(linien.begin(), linien.end(), it->oben);
        ASSERT_TRUE(unter != linien.begin() && unter != linien.end()) << c.wort;
        // The lines are rounded to whole units, so a row's start can fall just short of its slot.
        // Slot 6 begins at 1103.24 and its line lies at 1103, which slotVon would put in slot 5;
        // one unit further down, 1104 gives 6.
        EXPECT_EQ(slotVon(*(unter - 1) + 1), c.row) << c.wort;
        EXPECT_LE(it->unten, *unter) << c.wort;
    }
}

namespace {

// The header of page 1: the frame's top from the QM line to the double rule
// under the strip.
void kopfPng(const QString &pdf, const QString &name) {
    seitenPng(pdf, name, 120, 140, 2710, 430);
}

}  // namespace

// Fills the page header with texts that are far too long in different ways: with line breaks, with
// many words, as one unbroken word and as a long number. Words may wrap, shrink to 5 points or, if
// nothing else helps, be cut with "…", but they may not cross the rules of their field.
TEST_F(TableReportTest, HeaderTextsStayInTheirFields) {
    // The header's fields, each bounded by its rules: the page data left of
    // the title box's rule at x = 933, the titles, the logo, and the strip
    // under the header box, object left of x = 1475 and series right of it,
    // above the double rule at y = 540.
    const struct {
        const char *name;
        QRectF feld;
    } felder[] = {
        {"Seitenangaben", QRectF(QPointF(150, 200), QPointF(933, 450))},
        {"Titel", QRectF(QPointF(933, 200), QPointF(2017, 450))},
        {"Logo", QRectF(QPointF(2017, 200), QPointF(2800, 450))},
        {"Objekt", QRectF(QPointF(150, 450), QPointF(1475, 540))},
        {"Messreihe", QRectF(QPointF(1475, 450), QPointF(2800, 540))},
    };
    // No text on the page smaller than the QM line's 5 points.
    const double kleinste = wortHoehe(5);
    // The height is measured with the same tools that read the words back. A result of 0 or less
    // means they are not available, so there is nothing to compare.
    if (kleinste <= 0)
        GTEST_SKIP() << "poppler-utils not installed";

    ScopedLocale de(ScopedLocale::deutsch());
    rows.rows = {zeile(1, 100)};
    // 200 characters made of separate words can be wrapped at the spaces. `wort` below has the
    // same length without any space, and that is the case that forces a cut.
    QString lang;
    for (int i = 0; lang.size() < 200; ++i)
        lang += QStringLiteral("Nordabschnitt%1 ").arg(i);
    lang.truncate(200);
    QString langerTitel = QStringLiteral("Herbstmessung");
    for (int i = 0; langerTitel.size() < 150; ++i)
        langerTitel += QStringLiteral(" Herbst%1").arg(i);
    QString wort;  // one word of 200 characters
    while (wort.size() < 200)
        wort += QStringLiteral("NordabschnittGroßSüd");
    wort.truncate(200);
    QString zahl;  // 120 digits
    // The step of 7 runs through all ten digits before it repeats (3, 0, 7, 4, 1, 8, ...). A digit
    // lost or swapped where a line breaks therefore changes the text and is noticed.
    for (int i = 0; i < 120; ++i)
        zahl += QChar('0' + (i * 7 + 3) % 10);
    const struct {
        const char *name;
        QString kommentar, titel;
        // The object and the series one word each, cut with "…".
        bool geschnitten;
    } cases[] = {
        {"zwei-zeilen", QString::fromUtf8("Leitung Nord Süd\r\nNordabschnitt Groß, Nr4711"),
         QStringLiteral("Herbstmessung"), false},
        {"200-zeichen", lang, langerTitel, false},
        {"lange-nummer", QStringLiteral("Nordleitung, Nr") + lang.left(120),
         QStringLiteral("Herbst"), false},
        {"ein-wort", wort, QStringLiteral("Herbst") + wort, true},
        {"zahl-120", QStringLiteral("Nordleitung, ") + zahl, QStringLiteral("Herbst"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auswahl().SObjektKommentar = c.kommentar;
        auswahl().MessreiheTitel = c.titel;
        auswahl().MessreiheDatum = QStringLiteral("14.12.2026");
        // However long the header texts are, they have to fit in the header's fixed height and may
        // not push the single row to a second page.
        ASSERT_EQ(baue(), 1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("kopf.pdf"));
        ASSERT_TRUE(writePdf(doc, pdf));
        pdfPng(pdf, QStringLiteral("table-report-header-") + QString::fromLatin1(c.name));
        kopfPng(pdf, QStringLiteral("table-report-header-") + QString::fromLatin1(c.name) +
                         QStringLiteral("-kopf"));
        const std::vector<Wort> w = woerter(pdf);
        ASSERT_FALSE(w.empty());
        // Collects the words field by field during the bounds checks, so the contents can be put
        // together again and compared below.
        std::map<QString, std::vector<Wort>> inFeld;
        for (const Wort &x : w) {
            const std::string was = x.text.toStdString();
            EXPECT_GE(x.unten - x.oben, kleinste - 0.3) << was;
            // The centre decides which field a word is counted for. A word that crosses a rule is
            // still assigned to a field and then fails the edge checks there.
            const QPointF mitte((x.links + x.rechts) / 2, (x.oben + x.unten) / 2);
            for (const auto &f : felder) {
                if (!f.feld.contains(mitte))
                    continue;
                // Inside the field's rules (each 2 units wide).
                const QRectF innen = f.feld.adjusted(1, 1, -1, -1);
                EXPECT_GE(x.links, innen.left()) << f.name << ": " << was;
                EXPECT_LE(x.rechts, innen.right()) << f.name << ": " << was;
                EXPECT_GE(x.oben, innen.top()) << f.name << ": " << was;
                EXPECT_LE(x.unten, innen.bottom()) << f.name << ": " << was;
                inFeld[QString::fromLatin1(f.name)].push_back(x);
            }
        }
        // Each field's words line by line, top to bottom.
        const auto texte = [&](const char *feld) {
            std::vector<Wort> v = inFeld[QString::fromLatin1(feld)];
            // Sorting by top and then by left edge gives reading order as long as the words of a
            // line share the same top. Inside this loop the lambda's name hides the helper `texte`
            // that searches the recorded operations.
            std::sort(v.begin(), v.end(), [](const Wort &a, const Wort &b) {
                return std::tie(a.oben, a.links) < std::tie(b.oben, b.links);
            });
            QStringList l;
            for (const Wort &x : v)
                l << x.text;
            return l;
        };
        const QString objekt = texte("Objekt").join(QLatin1Char(' '));
        const QString reihe = texte("Messreihe").join(QLatin1Char(' '));
        EXPECT_TRUE(objekt.startsWith(QStringLiteral("Leitung :"))) << objekt.toStdString();
        EXPECT_TRUE(reihe.startsWith(QStringLiteral("Messreihe :"))) << reihe.toStdString();
        const QString auslassung(QChar(0x2026));
        if (c.geschnitten) {
            // "Leitung : Nordab…": the word's beginning and the ellipsis.
            const QString stamm = texte("Objekt").last();
            EXPECT_TRUE(stamm.endsWith(auslassung)) << objekt.toStdString();
            // chopped(1) takes off the ellipsis, a single character. What is left must be the
            // exact beginning of the word, and longer than 40 characters, so that cutting almost
            // everything away would not pass.
            EXPECT_TRUE(wort.startsWith(stamm.chopped(1))) << objekt.toStdString();
            EXPECT_GT(stamm.size(), 40) << objekt.toStdString();
            EXPECT_TRUE(reihe.endsWith(auslassung)) << reihe.toStdString();
        } else {
            EXPECT_FALSE(objekt.contains(auslassung)) << objekt.toStdString();
        }
        // The number whole, on as many lines as it takes.
        const QStringList daten = texte("Seitenangaben");
        // indexOf gives -1 when the label is missing. The check after it stops the case there and
        // prints all the words found, which helps more than a wrong number later on.
        const int nummer = static_cast<int>(daten.indexOf(QStringLiteral("Nummer")));
        ASSERT_GE(nummer, 0) << daten.join(QLatin1Char('|')).toStdString();
        QString gedruckt;
        for (const QString &t : daten)
            if (t != QStringLiteral("Seite") && t != QStringLiteral("Datum") &&
                t != QStringLiteral("Nummer") && t != QStringLiteral(":") &&
                t != QStringLiteral("1") && t != QStringLiteral("14.12.2026"))
                gedruckt += t;
        // The colon may be read as a word of its own, which the loop leaves out, or joined to the
        // value behind it. Removing it here covers the second form.
        gedruckt.remove(QLatin1Char(':'));
        const QString soll = Kommentar_Teilen(c.kommentar).second;
        // The pieces were joined without spaces, so the expected number loses its spaces too.
        // Cases without a comma have no number; with no KartexFile selected to take its place,
        // both sides are empty there.
        EXPECT_EQ(gedruckt, QString(soll).remove(QLatin1Char(' ')));
    }
}

namespace {

// Rows 1 to 8 of page 1.
void zeilenPng(const QString &pdf, const QString &name) {
    seitenPng(pdf, name, 130, 640, 2690, 720);
}

}  // namespace

// The free texts of a row (location, comment) are never drawn below the
// rows' smallest size, 7 points: a word wider than its cell is cut with "…"
// inside it, the words beside it stay whole. Numbers stay whole (a station
// wider than its cell is drawn smaller on its line, a point number broken
// between its characters).
TEST_F(TableReportTest, FreeTextCellsKeepTheirSizeAndStayInTheirCells) {
    // Measures how high a word is at 7 points in the PDF, the smallest size allowed in the rows.
    // The heights of the printed words are compared with this and not with font sizes, which the
    // PDF's word list does not give.
    const double kleinste = wortHoehe(7);
    if (kleinste <= 0)
        GTEST_SKIP() << "poppler-utils not installed";
    ScopedLocale de(ScopedLocale::deutsch());
    QString wort;  // one word of 200 characters
    while (wort.size() < 200)
        wort += QStringLiteral("NordabschnittGroßSüd");
    wort.truncate(200);
    const QString auslassung(QChar(0x2026));
    // The Meter values differ from row to row because they are the keys under which zellenWoerter
    // returns the rows.
    rows.rows = {zeile(1, 100), zeile(2, 200), zeile(3, 300), zeile(4, 400), zeile(5, 500)};
    rows.rows[1].Kommentar = wort;
    rows.rows[2].Ort = wort;
    // The cut word is placed between two short ones. All unbroken pieces used here start at the
    // beginning of `wort`, which lets one comparison recognise each of them after the cut.
    rows.rows[3].Ort = QStringLiteral("Schacht ") + wort.left(90) + QStringLiteral(" überflutet");
    rows.rows[3].Kommentar =
        QStringLiteral("am Ersatzpunkt ") + wort.left(60) + QStringLiteral(" gemessen");
    rows.rows[4].Nummer = QStringLiteral("123456789012345");
    rows.rows[4].Meter = QStringLiteral("1234567890");
    ASSERT_EQ(baue(), 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("zellen.pdf"));
    ASSERT_TRUE(writePdf(doc, pdf));
    pdfPng(pdf, QStringLiteral("table-report-free-text-cells"));
    zeilenPng(pdf, QStringLiteral("table-report-free-text-cells-rows"));

    // Each row's texts by column, in reading order.
    Zellen zellen = zellenWoerter(doc, woerter(pdf), 1, st, kleinste);
    // Five keys mean that no row was lost, merged with a neighbour or split in two by a stray
    // line.
    ASSERT_EQ(zellen.size(), 5u);
    const auto zelle = [&](const char *meter, int spalte) {
        // The map's operator[] adds an empty entry for a Meter or column it does not know. A
        // missing cell therefore shows up as an empty list in the comparison and not as a crash.
        return zellen[QString::fromUtf8(meter)][spalte];
    };
    const auto geschnitten = [&](const QString &t) {
        // Besides the ellipsis at the end, more than 10 characters of the original must remain, so
        // a cell reduced to little more than "…" is rejected.
        return t.endsWith(auslassung) && t.size() > 10 && wort.startsWith(t.chopped(1));
    };
    const struct {
        const char *name;
        const char *meter;
        int spalte;
        QStringList vorne, hinten;  // whole words before and after the cut one
    } faelle[] = {
        {"comment, one word", "200", 17, {}, {}},
        {"location, one word", "300", 3, {}, {}},
        {"location, a word among others", "400", 3, {"Schacht"}, {QString::fromUtf8("überflutet")}},
        {"comment, a word among others", "400", 17, {"am", "Ersatzpunkt"}, {"gemessen"}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        const QStringList t = zelle(f.meter, f.spalte);
        // The count comes first because at() below needs the word behind the leading ones to
        // exist. It also shows that the long word was cut in place and not spread over several
        // lines.
        ASSERT_EQ(t.size(), f.vorne.size() + 1 + f.hinten.size()) << t.join('|').toStdString();
        EXPECT_EQ(t.mid(0, f.vorne.size()), f.vorne) << t.join('|').toStdString();
        EXPECT_TRUE(geschnitten(t.at(f.vorne.size()))) << t.join('|').toStdString();
        EXPECT_EQ(t.mid(f.vorne.size() + 1), f.hinten) << t.join('|').toStdString();
    }
    // Numbers whole: the station on one line, the point number broken
    // between its characters.
    EXPECT_EQ(zelle("1.234.567.890", 0).join(QString()), QStringLiteral("123456789012345"));
    // The long number in row 5 has no effect on the others: the first row still prints its "1" as
    // a single word.
    EXPECT_EQ(zelle("100", 0), QStringList{QStringLiteral("1")});
}

// The point number, the type and the QM line of 8 to 120 characters: no word
// below its smallest size (7 points in the rows, the QM line's 5 points),
// every word inside its cell, the QM line above the frame and no wider than
// it, nothing off the sheet. A number stays whole, broken between its
// characters on as many lines as it needs; a type word wider than its cell is
// cut with "…"; a QM line too long has its fields cut and keeps the
// program's part (revision, profile, date) whole.
TEST_F(TableReportTest, NumberTypeAndQmLineOfEveryLengthStayInTheirFields) {
    // Rows and QM line have different smallest sizes, 7 and 5 points, so their words are measured
    // against separate heights.
    const double kleinsteZeile = wortHoehe(7), kleinsteQm = wortHoehe(5);
    if (kleinsteZeile <= 0)
        GTEST_SKIP() << "poppler-utils not installed";
    ScopedLocale de(ScopedLocale::deutsch());
    // The lengths straddle the point where something has to give. One word of 8 characters fits in
    // the type column and 12 are already cut, while the QM line stays whole up to 30 and is cut at
    // 120.
    const struct {
        int n;
        // The type of one word (letters; digits) cut, or whole; the QM line cut.
        bool wortGeschnitten, qmGeschnitten;
    } faelle[] = {
        {8, false, false},
        {12, true, false},
        {30, true, false},
        {120, true, true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.n);
        const Laengentexte t(f.n);
        // Numbers and types are tried in separate rows, digits and letters each, so that a failure
        // points to one kind of text. The row's Meter tells which it is.
        rows.rows = {zeile(1, 100), zeile(2, 200), zeile(3, 300), zeile(4, 400), zeile(5, 500)};
        rows.rows[0].Nummer = t.ziffern;
        rows.rows[1].Nummer = t.buchstaben;
        rows.rows[2].Typ = t.satz;
        rows.rows[3].Typ = t.wort;
        rows.rows[4].Typ = t.ziffern;
        auswahl().QMInfo = t.qmInfo();
        // The page count is not fixed here: a number of 120 characters needs many lines, which
        // makes its row high and can push later rows to another page. The checks below go through
        // all pages.
        const int seiten = baue();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("laengen.pdf"));
        ASSERT_TRUE(writePdf(doc, pdf));
        if (f.n == 120) {
            const QString name = QStringLiteral("table-report-labels-%1").arg(f.n);
            pdfPngs(pdf, name);
            zeilenPng(pdf, name + QStringLiteral("-rows"));
            seitenPng(pdf, name + QStringLiteral("-qm"), 100, 120, 2800, 120);
        }

        Zellen zellen;
        QStringList qm;
        for (int page = 1; page <= seiten; ++page) {
            const std::vector<Wort> seite = woerter(pdf, page);
            for (const auto &[meter, spalten] : zellenWoerter(doc, seite, page, st, kleinsteZeile))
                zellen[meter] = spalten;
            for (const Wort &w : seite) {
                const std::string was = w.text.toStdString();
                // On the sheet.
                EXPECT_GE(w.links, 0) << was;
                EXPECT_LE(w.rechts, kPageWidth) << was;
                EXPECT_GE(w.oben, 0) << was;
                EXPECT_LE(w.unten, kPageHeight) << was;
                // Above the frame's outer line (y 192), within the frame's width.
                if (w.oben >= 192 - 8)
                    continue;
                // The outer frame's line at 192 is 2 units wide and begins at 191, so the QM line
                // has to end above that. Words starting at 184 or lower were passed over as
                // belonging to the header or the rows.
                EXPECT_LE(w.unten, 191) << was;
                EXPECT_GE(w.links, 150 - 0.5) << was;
                EXPECT_LE(w.rechts, 2800 + 0.5) << was;
                EXPECT_GE(w.unten - w.oben, kleinsteQm - 0.3) << was;
                // The position checks run on all pages, but the words are gathered from the first
                // only; further pages would add the same line again and spoil the comparison.
                if (page == 1)
                    qm << w.text;
            }
        }
        ASSERT_EQ(zellen.size(), 5u);
        // The numbers whole.
        EXPECT_EQ(zellen[QStringLiteral("100")][0].join(QString()), t.ziffern);
        EXPECT_EQ(zellen[QStringLiteral("200")][0].join(QString()), t.buchstaben);
        // The type's words whole; the one word whole or its beginning with "…".
        EXPECT_EQ(zellen[QStringLiteral("300")][1].join(QLatin1Char(' ')), t.satz);
        for (const auto &[meter, typ] : {std::pair{"400", t.wort}, {"500", t.ziffern}}) {
            const QStringList typen = zellen[QString::fromLatin1(meter)][1];
            // A cut or whole word must stay one word. The check comes first because the next line
            // reads the element at index 0.
            ASSERT_EQ(typen.size(), 1) << meter << ": " << typen.join('|').toStdString();
            EXPECT_TRUE(ganzOderGeschnitten(typen[0], typ, f.wortGeschnitten, 5))
                << meter << ": " << typen[0].toStdString();
        }
        EXPECT_TRUE(t.qmZeile(qm, f.qmGeschnitten)) << qm.join(' ').toStdString();
    }
}

// With no comment on the object, the header takes the object's name and the name of its file. The
// test follows this from the database through the selection to the text in the PDF.
TEST_F(TableReportTest, ObjectNameAndNumberInTheHeaderWithoutAComment) {
    PipeFixture fx;
    // The comment is removed only once the fixture is known to work, and before the query is read,
    // so the build already sees the changed object.
    ASSERT_TRUE(fx.ok() && fx.ohneKommentar());
    rows = Lies_ReportRows(fx.query());
    ASSERT_EQ(baue(), 1);
    const QString txt = layoutText(doc, QStringLiteral("table-report-header-from-object"));
    if (txt.isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    EXPECT_TRUE(txt.contains(QString::fromUtf8("Leitung : Leitung Süd"))) << txt.toStdString();
    // The layout text fills the gap between label and value with a varying number of spaces, hence
    // the pattern in place of a fixed string.
    EXPECT_TRUE(txt.contains(QRegularExpression(QStringLiteral("Nummer\\s*: LIN00016"))))
        << txt.toStdString();
}

namespace {

// Adds a window to the report fixture, so the report is built the way the program does it: by a
// PrintTable that asks the builder, reacts to its check boxes and takes its data from the fake
// services.
class TableReportWindowTest : public TableReportTest {
protected:
    PrintTable *open() { return fenster.oeffne(-1); }
    // The builder is declared before the window because the window is handed its address. Members
    // are destroyed in reverse order, so the builder also outlives the window.
    TableReportBuilder builder;
    Hauptfenster fenster{&builder, nullptr};
    // A reference into `fenster`, so it has to stay declared after it.
    testsupport::FakeMainServices &services = fenster.services;
};

}  // namespace

TEST_F(TableReportWindowTest, PipelineProtocolAsPdf) {
    PipeFixture fx;
    ASSERT_TRUE(fx.ok());
    // Query and revision have to be set before open(), since the first rendering already happens
    // while the window opens.
    services.query = fx.query();
    services.revision = 42;
    // Starts with the Meter column off, so a checked box after opening can only come from the
    // decision made on the data.
    printState().bPrintMeter = 0;
    // The placeholder logo the build puts below the program folder.
    ASSERT_TRUE(legeLogo(app, QStringLiteral("tabelle.bmp")));
    PrintTable *w = open();
    // The Meter decision of the first rendering, made without a second rendering.
    EXPECT_TRUE(w->chkPrintCol[2]->isChecked());
    // 0 means the decision has been made and later renderings leave the box alone; -1 means it is
    // still to come, as the test with an empty table shows.
    EXPECT_EQ(w->bFirstPrint, 0);
    // One call switches the busy cursor on and one switches it off, which makes a single
    // rendering. A second rendering with its own pair of calls would raise the count.
    EXPECT_EQ(services.count(QStringLiteral("setBusyCursor")), 2);
    EXPECT_TRUE(services.called(QStringLiteral("setBusyCursor(0)")));
    EXPECT_EQ(w->iPrintPages, 1);
    // There is just one page, so neither of the two paging buttons has anywhere to go.
    EXPECT_FALSE(w->btnPrint[1]->isEnabled());
    EXPECT_FALSE(w->btnPrint[2]->isEnabled());
    const PrintDoc &d = w->doc();
    const PrintOp *hell = einText(d, 1, QStringLiteral("-0.75  "));
    ASSERT_NE(hell, nullptr);
    EXPECT_TRUE(hell->text.bold && hell->text.underline);
    // "-1.00" can stand among the on potentials too. Only the text whose box starts at 1414, the
    // column of the off potentials, is looked at for the highlight.
    for (const PrintOp *op : texte(d, 1, QStringLiteral("-1.00  ")))
        if (op->box.left() == 150 + 1135 + 129) {
            EXPECT_FALSE(op->text.bold || op->text.underline);
        }
    EXPECT_EQ(texte(d, 1, QStringLiteral("-1.00  ")).size(), 3u);
    EXPECT_NE(einText(d, 1, QStringLiteral("7.00 ")), nullptr);
    EXPECT_NE(einText(d, 1, QStringLiteral("1.50 k ")), nullptr);
    // The revision 42 from the services ends up as the last digits of the version in the QM line.
    EXPECT_FALSE(beginnend(d, 1, QStringLiteral("CV 1.0042 ")).empty());
    EXPECT_EQ(bilder(d, 1), 1);

    testsupport::saveWidgetPng(w, QStringLiteral("table-report-preview"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("protokoll.pdf"));
    ASSERT_TRUE(writePdf(d, pdf));
    const QString txt = poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (txt.isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    for (const char *s : {"Messprotokoll für den", "kathodischen Korrosionsschutz",
                          "Leitung : Leitung Nord", "3,456", "-1.25", "Meßstelle", "Potential"})
        EXPECT_TRUE(txt.contains(QString::fromUtf8(s))) << s;
    // The positions in the extracted text stand for the order on paper: the totals come after the
    // last measured row, and the density comes before the resistance.
    const int zeile3 = txt.indexOf(QStringLiteral("-0.75"));
    const int dichte = txt.indexOf(QString::fromUtf8("Schutzstromdichte = 74.27 µA / m²"));
    const int widerstand = txt.indexOf(QString::fromUtf8("Umhüllungswiderstand = 5.05 kΩ x m²"));
    EXPECT_GT(dichte, zeile3);
    EXPECT_GT(widerstand, dichte);
    EXPECT_EQ(pdfSeiten(pdf), 1);
    // The report asks for Arial and Courier New, and the PDF holds Liberation Sans and Liberation
    // Mono, which have the same widths. Finding no Mono font shows that no cell was printed in
    // Courier New without the KLU profile.
    const QString fonts = poppler(QStringLiteral("pdffonts"), {pdf});
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans"))) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains(QStringLiteral("LiberationMono")));
    pdfPng(pdf, QStringLiteral("table-report"));
    EXPECT_TRUE(QFile::exists(QDir(testsupport::artifactDir()).filePath("table-report.png")));

    // The user's Meter choice stays for the next rendering; German numbers.
    ScopedLocale de(ScopedLocale::deutsch());
    // Changing the box draws the report again at once, so the document is fetched from the window
    // anew for the checks. The German locale set above takes effect in this rendering too.
    w->chkPrintCol[2]->setChecked(false);
    EXPECT_TRUE(w->doc().isOpen());
    EXPECT_FALSE(w->chkPrintCol[2]->isChecked());
    EXPECT_TRUE(texte(w->doc(), 1, QStringLiteral("3.456  ")).empty());
    // Setting the profile draws nothing by itself. It takes effect with the rendering that
    // unchecking the next column sets off.
    Programm.KundenProfil = QStringLiteral("KLU");
    w->chkPrintCol[3]->setChecked(false);
    ASSERT_TRUE(writePdf(w->doc(), pdf));
    const QString de_txt = poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(de_txt.contains(QStringLiteral("-1,25")));
    EXPECT_TRUE(de_txt.contains(QString::fromUtf8("Umhüllungswiderstand = 5,05 kΩ x m²")));
    // Now the comment column is in Courier New, so the Mono font that was absent before has to
    // appear in the file.
    EXPECT_TRUE(
        poppler(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral("LiberationMono")));
    w->close();
}

// Two edges of the window's paging: a query without rows, which builds no page, and one with
// enough rows for several pages.
TEST_F(TableReportWindowTest, PageButtonsAndAnEmptyTable) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    // The statement is valid but returns no rows, which separates an empty table from a failed
    // query.
    services.query.sql = QStringLiteral("SELECT 1 AS Nummer WHERE 0");
    PrintTable *w = open();
    // No rows: no page built, the decision waits for a table with rows.
    EXPECT_EQ(w->iPrintPages, 0);
    EXPECT_EQ(w->bFirstPrint, -1);
    EXPECT_TRUE(services.called(QStringLiteral("setBusyCursor(0)")));
    w->close();

    // Makes 40 rows without a table of its own, with the Meter values 10, 20 and so on up to 400.
    services.query.sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
        "SELECT i AS Nummer, i * 10 AS Meter FROM n");
    w = open();
    // 40 rows at 17 to a page fill 17 + 17 + 6 slots, so there are three pages.
    EXPECT_EQ(w->iPrintPages, 3);
    // The first rows have Meter 10 and 20, which are not above 20, so the decision leaves the
    // column off.
    EXPECT_FALSE(w->chkPrintCol[2]->isChecked());
    EXPECT_TRUE(w->btnPrint[1]->isEnabled());
    EXPECT_FALSE(w->btnPrint[2]->isEnabled());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("seiten.pdf"));
    ASSERT_TRUE(writePdf(w->doc(), pdf));
    const int seiten = pdfSeiten(pdf);
    // A negative count means the page count could not be read from the PDF. The check is then left
    // out, and the rest of the test still counts.
    if (seiten >= 0) {
        EXPECT_EQ(seiten, 3);
    }
    w->close();
}

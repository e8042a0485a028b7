/*
 * Checks how a pipeline plot is drawn, by reading back the print operations and, in the later
 * tests, the finished PDF. Most tests turn short point lists into report rows, let the base
 * fixture's baue lay out and draw the pages, then look in doc for lines, texts and boxes at exact
 * sheet coordinates. The state that baue leaves behind (doc, st, seiten, skala) belongs to the
 * latest call, so options are set before it and results read before the next one. Symbol drawing
 * is tested without baue, on a report state filled by hand, and the last test prints through the
 * real window.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>

#include "printing/PlotZeichnung.h"
#include "printing/PrintRender.h"
#include "printing/tests/OpenWindow.h"
#include "printing/tests/PipeFixture.h"
#include "printing/tests/PlotFixture.h"
#include "printing/tests/ReportTestUtil.h"
#include "sitedb/Globals.h"
#include "sitedb/Selection.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/TempAppDir.h"

using namespace printing;
using namespace printing_test;
using testsupport::ScopedLocale;

namespace {

using Linie = std::array<int, 4>;
using Opt = std::optional<double>;

// The upright text ops of `page` whose text is `t` (point labels).
const PrintOp *aufrecht(const PrintDoc &doc, int page, const QString &t) {
    // The same text can stand on the page at other angles too, for instance as a kilometre figure
    // on the axis. The angle tells a point's number from these, and the first match wins.
    for (const PrintOp *op : texte(doc, page, t))
        if (op->text.angle == 2700)
            return op;
    // Null covers both a missing text and one that is only drawn at another angle, so callers
    // assert before they use the pointer.
    return nullptr;
}

// A point of a test series.
struct P {
    // A borrowed pointer, as are typ and text: the strings must live until reihe has copied them
    // into the rows.
    const char *nummer;
    int meter;
    // Unset means not measured and becomes an empty field. That differs from 0, which is a
    // measured value.
    Opt ein = {}, aus = {}, strom = {};
    // 0 stands for no section mark, so a mark of 0 can't be expressed here.
    int section = 0;
    const char *typ = "ST";
    const char *text = "";
};

// Builds the rows as text, the form in which the report takes its values. QString::number writes a
// decimal point in each locale, so the rows are the same in the tests that switch to German.
ReportRows reihe(const std::vector<P> &punkte) {
    ReportRows rs;
    for (const P &p : punkte) {
        ReportRow r;
        r.Nummer = QString::fromUtf8(p.nummer);
        r.Meter = QString::number(p.meter);
        r.Typ = QString::fromUtf8(p.typ);
        // Tests whether a value is present, not whether it is nonzero: 0.0 gives "0", and only an
        // unset one gives an empty string.
        r.Kan1E = p.ein ? QString::number(*p.ein) : QString();
        r.Kan1A = p.aus ? QString::number(*p.aus) : QString();
        r.StromE = p.strom ? QString::number(*p.strom) : QString();
        r.Section = p.section ? QString::number(p.section) : QString();
        // Each point gets the same pipe size, so densities can be computed unless a test
        // overwrites DN afterwards.
        r.DN = QStringLiteral("100");
        r.Ort = QString::fromUtf8(p.text);
        rs.rows.push_back(r);
    }
    return rs;
}

// With alle left at true the colour is ignored, so a caller who wants one colour must pass false
// as well. The result is a set: a line drawn twice counts once, and the drawing order is lost.
// Coordinates are cut to whole units, and each line keeps its direction, so a reversed line
// doesn't match.
std::set<Linie> linienVon(const PrintDoc &doc, int page, QRgb farbe = 0, bool alle = true) {
    std::set<Linie> out;
    for (const PrintOp &op : doc.ops(page))
        if (op.kind == PrintOp::Line && (alle || op.pen.color == farbe))
            out.insert(
                {int(op.line.x1()), int(op.line.y1()), int(op.line.x2()), int(op.line.y2())});
    return out;
}

class PlotZeichnungTest : public PlotReportTest {
protected:
    // The base class sets up first, because this changes the selection and options it prepares. At
    // the scale 10000 one sheet unit is one metre of pipe, which x() relies on.
    void SetUp() override {
        PlotReportTest::SetUp();
        auswahl().SObjektKommentar = QStringLiteral("Leitung Nord, 4711");
        opt.scale = 10000;
        zeichnen = true;
    }
    // Holds only for a page that starts at 3000 m at the scale 10000, where 375 is the left edge
    // of the plot area: 3100 m lies at 475, 3456 m at 831. Tests on later pages or at other scales
    // have to work out their own x.
    int x(int station) const { return station - 3000 + 375; }
};

}  // namespace

TEST_F(PlotZeichnungTest, StationAxisTicksAndKilometres) {
    const struct {
        qint32 scale;
        // These are counts, not flags: on a 200 m station the same short tick is expected twice,
        // at a plain 100 m station once. At 100000 the 100 m ticks drop out and the 200 m ones
        // come once.
        int ticks100,
            ticks200;  // lines (x, 1481)-(x, 1468) at the 100 m not on 200 m, and on 200 m
        bool km;
    } cases[] = {
        {100000, 0, 1, true}, {50000, 1, 2, true}, {25000, 1, 2, true},
        {10000, 1, 2, true},  {5000, 1, 2, true},  {0, 0, 0, false},
    };
    for (const auto &c : cases) {
        opt.scale = c.scale;
        baue(reihe({{"1", 3456}, {"2", 3556}}));
        // With scale 0 the axis is expected to count from 1 instead of 3000, and neither ticks nor
        // kilometre marks may appear at the places computed from that.
        const int start = c.scale ? 3000 : 1;
        // Reads the scale factor from st at the time of the call, so it is right only after baue
        // has run for this case. With a factor of 1, 4000 m gives 1000 + 375 = 1375.
        auto xs = [&](int s) {
            return static_cast<int>(std::nearbyint(st.sngStationScale * (s - start) + 375));
        };
        // Counts exact matches instead of asking whether one exists, because a tick missing from a
        // pair of identical lines would otherwise go unnoticed.
        auto zahl = [&](int s) {
            int n = 0;
            for (const PrintOp &op : doc.ops(1))
                n += op.kind == PrintOp::Line && op.line == QLineF(xs(s), 1481, xs(s), 1468);
            return n;
        };
        EXPECT_EQ(zahl(3100), c.ticks100) << c.scale;
        EXPECT_EQ(zahl(3200), c.ticks200) << c.scale;
        // The kilometre mark reaches 6 units further down and 5 further up than the short ticks
        // (1487 to 1463 against 1481 to 1468), so the two can't be mistaken for each other.
        EXPECT_EQ(linie(doc, 1, xs(4000), 1487, xs(4000), 1463), c.km) << c.scale;
        if (c.scale == 10000) {
            for (const auto &[t, s] : {std::pair{"3", 3000}, {"4", 4000}, {"5", 5000}}) {
                const auto ops = texte(doc, 1, QString::fromLatin1(t));
                // Searches by place, since a bare digit may occur elsewhere on the page. The box
                // starts 100 left of its mark: for 4000 m at 1375 it starts at 1275.
                const bool da = std::any_of(ops.begin(), ops.end(), [&](const PrintOp *op) {
                    return op->box.left() == xs(s) - 100 && op->box.top() == 1425;
                });
                EXPECT_TRUE(da) << t;
            }
        }
        if (!c.km) {
            // The points are numbered 1 and 2, so a "3" could come only from the kilometre
            // figures.
            EXPECT_EQ(einText(doc, 1, QStringLiteral("3")), nullptr);
        }
    }
}

TEST_F(PlotZeichnungTest, LabelsMoveApartAndTextRowsSkipNeighbours) {
    opt.textRow = 1;
    // Distances of 30, 20, 150 and 15 m make the cases: close labels that must move, a point
    // without a text, one with enough room, and one too close for its text.
    baue(reihe({{"1", 3100, {}, {}, {}, 0, "ST", "Nord"},
                {"2", 3130, {}, {}, {}, 0, "ST", "Mitte"},
                {"3", 3150},
                {"4", 3300, {}, {}, {}, 0, "ST", "Süd"},
                {"5", 3315, {}, {}, {}, 0, "ST", "Weg"}}));
    const int Y = 1475;
    // Point 1 straight down; point 2 50 right of it with the kinked leader.
    EXPECT_TRUE(linie(doc, 1, x(3100), Y + 225, x(3100), Y));
    // Labels keep at least 50 between them. Point 2 lies at 505, only 30 right of the first label
    // at 475, so its label moves to 525 and the leader has to lead back to the point.
    const int l2 = x(3100) + 50;
    EXPECT_TRUE(linie(doc, 1, l2, Y + 225, l2, Y + 25));
    EXPECT_TRUE(linie(doc, 1, l2, Y + 25, x(3130), Y + 10));
    EXPECT_TRUE(linie(doc, 1, x(3130), Y + 10, x(3130), Y));
    // Point 3, 20 m later: 50 right of the second label.
    EXPECT_TRUE(linie(doc, 1, l2 + 50, Y + 225, l2 + 50, Y + 25));
    const PrintOp *n3 = aufrecht(doc, 1, QStringLiteral("3"));
    ASSERT_NE(n3, nullptr);
    // The number's box starts 30 left of its label, not of its point: label 3 stands at 575, so
    // the box starts at 545, although the point itself lies at 525.
    EXPECT_EQ(n3->box.left(), l2 + 50 - 30);
    EXPECT_EQ(n3->text.angle, 2700);
    // Texts: 30 apart both, 15 apart only the first.
    for (const char *t : {"Nord", "Mitte", "Süd"})
        EXPECT_NE(einText(doc, 1, QString::fromUtf8(t)), nullptr) << t;
    // "Weg" would start 15 units after "Süd" and is dropped, not moved as the numbers are. The
    // number's label for the same point is unaffected by this rule.
    EXPECT_EQ(einText(doc, 1, QStringLiteral("Weg")), nullptr);
    const PrintOp *nord = einText(doc, 1, QStringLiteral("Nord"));
    EXPECT_EQ(nord->box, QRectF(QPointF(x(3100) - 15, 350), QPointF(x(3100) + 50, 1475)));
    EXPECT_EQ(nord->text.align, Align::Right);
}

TEST_F(PlotZeichnungTest, SymbolsAndArrowsAsLines) {
    using L = std::vector<Linie>;
    // Offsets from the symbol's foot on the axis, with negative y pointing up the sheet.
    const L stem = {{0, 0, 0, -150}};
    const L kreuz = {{-7, -147, 7, -133}, {7, -147, -7, -133}, {0, -130, 0, 0}};
    const struct {
        const char *typ;
        // An empty value and 0 are different cases: 0 on an "LA" still writes "0 A", while an "IB"
        // with 0 draws nothing at all. The sign only turns the arrow, and the text shows the
        // amount without it.
        Opt strom;
        L linien;
        int rechtecke;
        const char *text;
    } cases[] = {
        {"LAF",
         {},
         {{0, 0, 0, -150},
          {-20, -130, 20, -130},
          {0, -130, 20, -110},
          {20, -110, -20, -110},
          {-20, -110, 0, -130}},
         0,
         nullptr},
        {"LAG", 2, {{0, 0, 0, -150}}, 1, "2.00 mA"},
        {"LA", 0, stem, 0, "0 A"},
        {"IB",
         5,
         {{-50, -65, 0, -65}, {0, -65, -15, -72}, {-15, -72, -15, -58}, {-15, -58, 0, -65}},
         0,
         "5.00 mA"},
        {"IB",
         -5,
         {{50, -65, 0, -65}, {0, -65, 15, -72}, {15, -72, 15, -58}, {15, -58, 0, -65}},
         0,
         "5.00 mA"},
        {"IB", 0, {}, 0, nullptr},
        {"B",
         5,
         {{-7, -147, 7, -133},
          {7, -147, -7, -133},
          {0, -130, 0, 0},
          {-25, -145, -25, -110},
          {-25, -145, -32, -130},
          {-32, -130, -18, -130},
          {-18, -130, -25, -145}},
         1,
         "5.00 mA"},
        {"B",
         -5,
         {{-7, -147, 7, -133},
          {7, -147, -7, -133},
          {0, -130, 0, 0},
          {-25, -145, -25, -110},
          {-25, -110, -32, -125},
          {-32, -125, -18, -125},
          {-18, -125, -25, -110}},
         1,
         "5.00 mA"},
        {"LAP",
         1500,
         {{0, 0, 0, -150},
          {0, -150, 20, -130},
          {20, -130, 0, -110},
          {-25, -145, -25, -110},
          {-25, -145, -32, -130},
          {-32, -130, -18, -130},
          {-18, -130, -25, -145}},
         0,
         "1.50 A"},
    };
    // Goes round baue and fills only the state the symbol needs, so nothing else is on the page.
    // That is what allows the lines to be compared as a whole set below.
    for (const auto &c : cases) {
        doc.open();
        PlotReport report(doc, opt);
        PlotSet &s = report.st.sets[0];
        // The point is stored at index 1, not 0: the series count from 1, and the size passed here
        // is the number of points.
        s.resize(1);
        s.anzahl = 1;
        s.station[1] = 3456;
        s.typStd[1] = QString::fromLatin1(c.typ);
        // kPlotKeinWert marks a missing current. Passing 0 instead would turn the cases without a
        // current into those with a zero current.
        s.wert[1][kPlotStrom] = c.strom.value_or(kPlotKeinWert);
        // Page start, scale factor and left edge together place the symbol at 3456 - 3000 + 375 =
        // 831, the x added to the expected offsets below.
        report.st.lPageStart = 3000;
        report.st.sngStationScale = 1;
        report.st.seite.clip.left = 375;
        Draw_MesspunktSymbol(report, 1, 0);
        std::set<Linie> erwartet;
        for (const Linie &l : c.linien)
            erwartet.insert({831 + l[0], 1475 + l[1], 831 + l[2], 1475 + l[3]});
        // Comparing the full sets also catches lines too many, not just missing ones. The order of
        // drawing doesn't matter, but the direction of each line does.
        EXPECT_EQ(linienVon(doc, 1), erwartet) << c.typ << " " << c.strom.value_or(-1);
        int rechtecke = 0;
        for (const PrintOp &op : doc.ops(1))
            rechtecke += op.kind == PrintOp::Rect;
        // Rectangles don't show up in the line set, so they are counted on their own. Their place
        // isn't checked.
        EXPECT_EQ(rechtecke, c.rechtecke) << c.typ;
        if (c.text) {
            // A null text means that nothing is asserted about texts for this case.
            EXPECT_NE(einText(doc, 1, QString::fromLatin1(c.text)), nullptr) << c.typ;
        }
    }
}

TEST_F(PlotZeichnungTest, CurrentAndResistanceTextsWithTheOhmSign) {
    // Stays in force to the end of the test, which is why the resistances further down are
    // expected with a decimal comma too.
    ScopedLocale de(ScopedLocale::deutsch());
    const struct {
        double mA;
        const char *text;
    } stroeme[] = {{1234.5, "1,23 A"}, {47.3, "0,047 A"}, {5.25, "5,25 mA"},
                   {0.25, "0,250 mA"}, {0.0004, "0 A"},   {-47.3, "0,047 A"}};
    // The cases lie on both sides of each change of form: 5.25 stays in mA with two decimals, 0.25
    // gets three, 47.3 is already written in ampere, 0.0004 falls to a plain "0 A", and a negative
    // current loses its sign.
    for (const auto &c : stroeme)
        EXPECT_EQ(PlotStromText(c.mA), QString::fromUtf8(c.text)) << c.mA;

    // Both rounds expect the same resistance texts, and only the point numbers differ by profile.
    for (const char *profil : {"", "QAF"}) {
        Programm.KundenProfil = QString::fromLatin1(profil);
        ReportRows rows = reihe({{"1", 3456}, {"2", 3756}});
        rows.rows[0].Res = QStringLiteral("850");
        rows.rows[1].Res = QStringLiteral("1500");
        baue(rows);
        // The texts end in a blank because the ohm sign isn't part of them: it is drawn as a
        // polyline. From 1000 ohms on the value is written in k, so 1500 becomes "1,50 k " and 850
        // stays as it is.
        for (const auto &[t, stn] : {std::pair{"850,00 ", 3456}, {"1,50 k ", 3756}}) {
            const PrintOp *res = einText(doc, 1, QString::fromUtf8(t));
            ASSERT_NE(res, nullptr) << t;
            EXPECT_EQ(res->box, QRectF(QPointF(x(stn) + 2, 1525), QPointF(x(stn) + 100, 1700)));
            EXPECT_EQ(res->text.points, 6);
            // The ohm sign right after it: 12 points, open, from (labelX + 19, top).
            bool ohm = false;
            // Matching both ends, 16 units apart in height, pins the place of the sign and shows
            // that the curve isn't closed.
            for (const PrintOp &op : doc.ops(1))
                if (op.kind == PrintOp::Polyline && op.points.size() == 12 &&
                    op.points.front() == QPointF(x(stn) + 19, 1525) &&
                    op.points.back() == QPointF(x(stn) + 19, 1509))
                    ohm = true;
            EXPECT_TRUE(ohm) << t;
        }
        const PrintOp *nummer = aufrecht(doc, 1, QStringLiteral("1"));
        ASSERT_NE(nummer, nullptr);
        // Any profile other than the empty one counts as set here, which is enough as the loop has
        // just these two. The smaller type goes with a box that starts 25 instead of 30 left of
        // the point, at 806 instead of 801.
        EXPECT_EQ(nummer->text.points, Programm.KundenProfil.isEmpty() ? 8 : 6);
        EXPECT_EQ(nummer->box.left(), x(3456) - (Programm.KundenProfil.isEmpty() ? 30 : 25));
    }
}

TEST_F(PlotZeichnungTest, PagesEndWhereLabelsNoLongerFit) {
    // 60 points 20 m apart from 3000 m: labels 50 apart need 2.5 times the room.
    std::vector<P> dicht;
    // Keeps the number strings alive for the raw pointers in P. All 60 are added before the first
    // c_str() is taken, because a growing vector moves its strings and would leave earlier
    // pointers dangling.
    static std::vector<std::string> namen;
    // A static vector survives when the test is repeated in one process, so it is emptied first.
    namen.clear();
    for (int i = 0; i < 60; ++i)
        namen.push_back(std::to_string(i + 1));
    for (int i = 0; i < 60; ++i)
        dicht.push_back({namen[size_t(i)].c_str(), 3000 + 20 * i});
    const int n = baue(reihe(dicht));
    ASSERT_GE(seiten.size(), 2u);
    // The first label that does not fit: x + 50 > 2775 with x = 375 + 50 k, k = 48 (3960 m).
    EXPECT_EQ(seiten[0], std::make_pair(3000, 3900));
    // The next page starts at the very station where the last one ended, so that no stretch of
    // pipe is lost between them.
    EXPECT_EQ(seiten[1].first, 3900);
    // Every point stands on some page.
    std::set<qint32> gezeigt;
    // Both page limits count as shown, so the point at 3900 m is met on two pages. The set keeps
    // it from being counted twice.
    for (const auto &[a, b] : seiten)
        for (int i = 0; i < 60; ++i)
            if (3000 + 20 * i >= a && 3000 + 20 * i <= b)
                gezeigt.insert(3000 + 20 * i);
    EXPECT_EQ(gezeigt.size(), 60u);
    // The returned page count and the recorded page ranges must agree, since later tests use the
    // count to walk through the pages.
    EXPECT_EQ(n, static_cast<int>(seiten.size()));

    // A first label that does not fit within the page's first 100 m: the
    // page stays whole, and the run ends.
    opt.scale = 100000;
    // 60 points 1 m apart need 60 · 50 = 3000 units for their labels, more than the 2400 of the
    // plot area. All of them lie below 3100 m, so cutting back to a full 100 m would end the page
    // where it began.
    std::vector<P> eng;
    for (int i = 0; i < 60; ++i)
        eng.push_back({namen[size_t(i)].c_str(), 3000 + i});
    EXPECT_LE(baue(reihe(eng)), 2);
    // A page of no length would never get past its start, so each range must move forward.
    for (const auto &[a, b] : seiten)
        EXPECT_GT(b, a);
}

TEST_F(PlotZeichnungTest, CurvesBreakClipAndCarryTheirMarkers) {
    const QRgb blau = qRgb(0, 0, 255);
    // The vertical scale has -0.2 V on the axis at 1475 and 625 units per volt, more negative
    // values higher up. So -1.20 V lies at 1475 - 625 = 850, and the area's top at 350 stands for
    // -2.00 V.
    auto y = [](double v) { return static_cast<int>(std::nearbyint(1475 + (v + 0.2) * 625)); };
    // A gap: no segment over it, three markers, min and max of the page.
    baue(reihe({{"1", 3100, -1.10}, {"2", 3200}, {"3", 3300, -1.20}, {"4", 3400, -1.15}}));
    std::set<Linie> l = linienVon(doc, 1, blau, false);
    // Point 2 has no reading. Joining its neighbours would show a course that nobody measured.
    EXPECT_FALSE(l.count({x(3100), y(-1.10), x(3300), y(-1.20)}));
    EXPECT_TRUE(l.count({x(3300), y(-1.20), x(3400), y(-1.15)}));
    for (int stn : {3100, 3300, 3400}) {
        const int yy = y(stn == 3100 ? -1.10 : stn == 3300 ? -1.20 : -1.15);
        // One edge of the diamond marker, from its top corner to its right one, stands for the
        // whole marker.
        EXPECT_TRUE(l.count({x(stn), yy - 11, x(stn) + 11, yy})) << stn;
    }
    const PrintOp *lo = einText(doc, 1, QStringLiteral("-1.20 V"));
    const PrintOp *hi = einText(doc, 1, QStringLiteral("-1.10 V"));
    ASSERT_TRUE(lo && hi);
    // Compared with the page state instead of fixed numbers, so the texts may move as long as they
    // stay where the layout puts them.
    EXPECT_EQ(lo->box.top(), st.seite.iMinMaxYMin);
    EXPECT_EQ(hi->box.top(), st.seite.iMinMaxYMax);
    EXPECT_EQ(lo->box.left(), st.seite.iMinMaxXEin);
    EXPECT_EQ(lo->text.color, blau);

    // An off-potential above the axis top is cut there yet sets the minimum.
    baue(reihe({{"1", 3100, -1.0, -1.0}, {"2", 3200, -1.0, -2.5}, {"3", 3300, -1.0, -1.0}}));
    const std::set<Linie> rot = linienVon(doc, 1, qRgb(255, 0, 0), false);
    // -2.5 V would lie far above the plot area, so the segment is cut one unit over its top edge
    // at 350, hence 349. The minimum is taken from the measured value, not from the cut one.
    EXPECT_TRUE(std::any_of(rot.begin(), rot.end(), [](const Linie &a) { return a[3] == 349; }));
    EXPECT_NE(einText(doc, 1, QStringLiteral("-2.50 V")), nullptr);

    // Profiles that break at "_" numbers.
    for (const char *profil : {"BRAMMEL", "HALVERIN", "DRM"}) {
        Programm.KundenProfil = QString::fromLatin1(profil);
        baue(reihe({{"12", 3100, -1.1}, {"13_A", 3200, -1.2}, {"14", 3300, -1.3}}));
        l = linienVon(doc, 1, blau, false);
        // The first two profiles treat "13_A" as standing apart from the line, so neither the
        // segment to it nor the one from it is drawn. The third is the counter-check with both
        // segments.
        const bool getrennt = Programm.KundenProfil != QLatin1String("DRM");
        EXPECT_EQ(l.count({x(3100), y(-1.1), x(3200), y(-1.2)}), getrennt ? 0u : 1u) << profil;
        EXPECT_EQ(l.count({x(3200), y(-1.2), x(3300), y(-1.3)}), getrennt ? 0u : 1u) << profil;
        // Only the joining segments depend on the profile: the point keeps its marker in each
        // case.
        EXPECT_TRUE(l.count({x(3200), y(-1.2) - 11, x(3200) + 11, y(-1.2)})) << profil;
    }
}

TEST_F(PlotZeichnungTest, CurveEntersAndLeavesAtThePageEdges) {
    // A page from 5400 m (page 2 at 1:10000) with points at 5380 and 5420.
    baue(reihe({{"1", 3456, -1.0}, {"2", 5380, -1.0}, {"3", 5420, -1.2}, {"4", 7900, -1.1}}));
    // A page holds 2400 m at this scale, so the second runs from 5400 to 7800 m, and the point at
    // 7900 m needs a third.
    ASSERT_EQ(seiten.size(), 3u);
    const std::set<Linie> l = linienVon(doc, 2, qRgb(0, 0, 255), false);
    auto yv = [](double v) { return static_cast<int>(std::nearbyint(1475 + (v + 0.2) * 625)); };
    // The segment from 5380 m starts one unit left of the plot area.
    const bool herein = std::any_of(l.begin(), l.end(), [&](const Linie &a) {
        // On this page 5420 m lies at 375 + 20 = 395, while 5380 m would be at 355, outside the
        // area. The line is therefore cut at 374, and x() can't be used because it counts from
        // 3000 m.
        return a[0] == 374 && a[2] == 375 + 20 && a[3] == yv(-1.2);
    });
    EXPECT_TRUE(herein);
    // The segment to 7900 m ends one unit right of the plot area, without a marker there.
    const bool hinaus =
        std::any_of(l.begin(), l.end(), [&](const Linie &a) { return a[2] == 2776; });
    EXPECT_TRUE(hinaus);
    // A marker at the cut end would show up as a line starting at 2776 or, from its right corner,
    // at 2776 + 11 = 2787.
    EXPECT_FALSE(std::any_of(l.begin(), l.end(),
                             [&](const Linie &a) { return a[0] == 2776 || a[0] == 2787; }));
    // No marker and no minimum for 5380 m: -1.20 V is minimum and maximum.
    EXPECT_TRUE(texte(doc, 2, QStringLiteral("-1.00 V")).empty());
    // One point lies on the page, so its value is written twice, once as minimum and once as
    // maximum. Values that merely feed a cut segment must not take part.
    EXPECT_EQ(texte(doc, 2, QStringLiteral("-1.20 V")).size(), 2u);
}

TEST_F(PlotZeichnungTest, AcCurveAtATenthOfItsValue) {
    opt.ac = true;
    ReportRows rows = reihe({{"1", 3100, -1.0}, {"2", 3200, -1.0}, {"3", 3300, -1.0}});
    rows.rows[0].Kan1AC = QStringLiteral("5");
    rows.rows[1].Kan1AC = QStringLiteral("1");
    rows.rows[2].Kan1AC = QStringLiteral("6");
    baue(rows);
    const std::set<Linie> g = linienVon(doc, 1, qRgb(0, 255, 0), false);
    // AC values go on the potential scale as a negative tenth: 6 V is plotted like -0.6 V, at 1475
    // - 250 = 1225. For 1 V the result lies below the axis, which makes that point fall outside
    // the area.
    const int y5 = static_cast<int>(std::nearbyint(1475 + (-0.5 + 0.2) * 625));
    const int y1 = static_cast<int>(std::nearbyint(1475 + (-0.1 + 0.2) * 625));
    const int y6 = static_cast<int>(std::nearbyint(1475 + (-0.6 + 0.2) * 625));
    // Square marker at 5 V, none at 1 V (below the area), no segment into it.
    EXPECT_TRUE(g.count({x(3100) - 8, y5 - 8, x(3100) + 8, y5 - 8}));
    EXPECT_FALSE(g.count({x(3200) - 8, y1 - 8, x(3200) + 8, y1 - 8}));
    // Square markers start 8 units beside their point, so a line that starts exactly at the
    // point's x can only be a curve segment.
    EXPECT_FALSE(std::any_of(g.begin(), g.end(),
                             [&](const Linie &a) { return a[0] == x(3100) && a[2] > x(3100); }));
    // From the bottom edge on to 6 V.
    EXPECT_TRUE(std::any_of(g.begin(), g.end(), [&](const Linie &a) {
        // Coming back into the area, the curve starts one unit below the bottom edge at 1475, just
        // as other cuts lie one unit outside.
        return a[1] == 1476 && a[2] == x(3300) && a[3] == y6;
    }));
    // The AC curve gets no minimum and maximum texts, neither with its true values nor with the
    // tenths it is plotted at.
    EXPECT_TRUE(beginnend(doc, 1, QStringLiteral("5.00 V")).empty());
    EXPECT_TRUE(beginnend(doc, 1, QStringLiteral("0.")).empty());
}

TEST_F(PlotZeichnungTest, SectionMarksDensityAndResistance) {
    // Marks 1 at 3 and 7, 3 at 10 of 12 points 100 m apart.
    std::vector<P> punkte;
    static const char *nr[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    for (int i = 0; i < 12; ++i)
        punkte.push_back({nr[i], 3100 + 100 * i, -1.2, -1.0, {}, 0, i == 4 ? "LA" : "ST"});
    // Indexes count from 0, so the marks stand at 3300, 3700 and 4000 m. Each of the two sections
    // gets a current of its own, at 3500 and 3900 m, without which its density would be unknown.
    punkte[2].section = 1;
    punkte[6].section = 1;
    punkte[9].section = 3;
    punkte[4].strom = 10;
    punkte[8].strom = 5;
    punkte[8].typ = "LA";
    baue(reihe(punkte));
    const int T = 350;
    // Dimension lines 3-7 and 7-10, none after 10.
    EXPECT_TRUE(linie(doc, 1, x(3300) + 5, T - 50, x(3700) - 5, T - 50));
    EXPECT_TRUE(linie(doc, 1, x(3700) + 5, T - 50, x(4000) - 5, T - 50));
    int dimension = 0;
    // Counts each horizontal line at this height, so a further one after the closing mark would be
    // noticed wherever it stood.
    for (const PrintOp &op : doc.ops(1))
        dimension += op.kind == PrintOp::Line && op.line.y1() == T - 50 && op.line.y2() == T - 50;
    EXPECT_EQ(dimension, 2);
    // Question marks stand in for values that can't be computed. Here pipe size, potentials and
    // currents are all given, so none may appear.
    EXPECT_EQ(beginnend(doc, 1, QString::fromUtf8("??? ")).size(), 0u);
    EXPECT_EQ(beginnend(doc, 1, QStringLiteral("x m")).size(), 4u);
    // Ticks from T - 70 down to B - 200.
    EXPECT_TRUE(linie(doc, 1, x(3300), 1275, x(3300), T - 70));

    // A section across the page: only its dimension line and density.
    std::vector<P> lang = {{"1", 2000, -1.2, -1.0, {}, 1},
                           {"2", 4000, -1.2, -1.0, 7, 0, "LA"},
                           {"3", 9000, -1.2, -1.0, {}, 3}};
    opt.scale = 10000;
    baue(reihe(lang));
    // Both marks lie off this page, so the line fills the width of the plot area less 5 at each
    // end: 380 to 2770.
    EXPECT_TRUE(linie(doc, 2, x(3000) + 5 - 0, T - 50, 375 + 2400 - 5, T - 50) ||
                linie(doc, 2, 380, T - 50, 2770, T - 50));
    EXPECT_EQ(beginnend(doc, 2, QString::fromUtf8("x m²")).size(), 0u);
    EXPECT_EQ(beginnend(doc, 2, QString::fromUtf8("??? ")).size(), 0u);
    EXPECT_EQ(texte(doc, 2, QString::fromUtf8("x m²")).size(), 0u);

    // Short section at 1:5000, density 0, no current, text row stops the tick.
    const struct {
        const char *name;
        std::vector<P> punkte;
        // At 85 m the first case is too short for a density text but keeps its resistance. Its
        // 0.95 k agrees with a mean Ein/Aus difference of 0.25 V at 7 mA over a pipe surface of π
        // · 0.1 m · 85 m, about 26.7 m²: 0.25 / 0.007 · 26.7 is about 954.
        const char *dichte;  // null: none written
        const char *widerstand;
    } faelle[] = {
        {"under 86 m",
         {{"1", 3000, -1.2, -1.0, {}, 1},
          {"2", 3040, -1.3, -1.0, 7, 0, "LA"},
          {"3", 3085, -1.2, -1.0, {}, 3}},
         nullptr,
         "0.95 k"},
        {"no current",
         {{"1", 3000, -1.2, -1.0, {}, 1},
          {"2", 3400, -1.3, -1.0, {}, 0},
          {"3", 3500, -1.2, -1.0, {}, 3}},
         "??? mA/m²",
         "??? k"},
    };
    opt.scale = 5000;
    for (const auto &f : faelle) {
        baue(reihe(f.punkte));
        int dichten = 0;
        // Both spellings are counted because the unknown density is written "mA/m²" without
        // blanks, the computed one "µA / m²" with them.
        for (const PrintOp &op : doc.ops(1))
            dichten += op.kind == PrintOp::Text && (text(op).contains(QStringLiteral("A/m")) ||
                                                    text(op).contains(QStringLiteral("A / m")));
        EXPECT_EQ(dichten, f.dichte ? 1 : 0) << f.name;
        if (f.dichte) {
            EXPECT_NE(einText(doc, 1, QString::fromUtf8(f.dichte)), nullptr) << f.name;
        }
        // The resistance is expected twice for the one section, known or not.
        EXPECT_EQ(texte(doc, 1, QString::fromUtf8(f.widerstand)).size(), 2u) << f.name;
    }
    ReportRows ohneDn = reihe({{"1", 3000, -1.2, -1.0, {}, 1, "ST", "Anode"},
                               {"2", 3400, -1.3, -1.0, 7, 0, "LA"},
                               {"3", 3500, -1.2, -1.0, {}, 3}});
    // Replaces the size that reihe gives each row. Without a pipe surface the density is written
    // as zero, while the resistance becomes unknown, although a current is there.
    for (ReportRow &row : ohneDn.rows)
        row.DN = QStringLiteral("0");
    opt.textRow = 1;
    baue(ohneDn);
    EXPECT_NE(einText(doc, 1, QString::fromUtf8("0.00 µA / m²")), nullptr);
    EXPECT_EQ(texte(doc, 1, QStringLiteral("??? k")).size(), 2u);
    const int x1 = 375;
    // With a place name in the text row the tick ends at 340, above the plot area. Without one it
    // would run down to 1275, through the name.
    EXPECT_TRUE(linie(doc, 1, x1, T - 10, x1, T - 70));
}

namespace {

// 60 points on 8.5 km from 1000 m, unevenly spaced (about 60 to 230 m), every
// one with a place name; feeding points, resistances and sections "U" and "S".
ReportRows achtKomma5Kilometer() {
    static const char *orte[] = {"Am Gewerbegebiet", "Schieber Nord", "Bahnübergang Waldweg",
                                 "Kreuzung B 27", "Hof Lindenau", "Pumpwerk", "Am Bach",
                                 "Umspannwerk Süd", "Feldweg 3", "Ortsausgang West"};
    ReportRows rs;
    for (int k = 0; k < 60; ++k) {
        ReportRow r;
        r.Nummer = QString::number(k + 1);
        // The sine moves a point by at most 0.45 of a step, so neighbours can come close but never
        // change places.
        const double f = (k + 0.45 * std::sin(k * 1.7)) / 59.0;
        // One step is 8500 / 59, about 144 m. The clamp keeps the stations between 1000 and 9500 m
        // whatever the sine adds at the ends.
        r.Meter = QString::number(1000 + std::lround(8500 * std::clamp(f, 0.0, 1.0)));
        // Feeding points are k = 5, 17, 29, 41 and 53. None of them leaves a remainder of 4 by 9,
        // so they never take the place of an "IB" row.
        const bool anlage = k % 12 == 5;
        r.Typ = QString::fromLatin1(anlage ? "LA" : k % 9 == 4 ? "IB" : "ST");
        r.Kan1E = QString::number(-1.1 - 0.3 * std::cos(k * 0.4), 'f', 3);
        r.Kan1A = QString::number(-0.9 - 0.1 * std::sin(k * 0.3), 'f', 3);
        r.Kan1AC = QString::number(4 + 3 * std::sin(k * 0.2), 'f', 1);
        if (anlage || k % 9 == 4)
            r.StromE = QString::number(k % 2 ? 1250 : -45);
        if (k % 5 == 0)
            r.Res = QString::number(k % 10 ? 850 : 1500);
        r.DN = QStringLiteral("150");
        r.Ort = QString::fromUtf8(orte[k % 10]);
        rs.rows.push_back(r);
    }
    for (const auto &[k, mark] : {std::pair{0, 1}, {14, 1}, {22, 1}, {30, 2}, {41, 1}, {59, 3}})
        rs.rows[size_t(k)].Section = QString::number(mark);
    return rs;
}

}  // namespace

TEST_F(PlotZeichnungTest, LabelsOfTextRowsAndResistancesNeverOverprint) {
    ScopedLocale de(ScopedLocale::deutsch());
    const ReportRows rows = achtKomma5Kilometer();
    opt.textRow = 1;
    // The default scale, a ten times larger one, and the default with the AC
    // curve and its scale.
    for (const auto &[scale, ac] : {std::pair{100000, false}, {10000, false}, {100000, true}}) {
        opt.scale = scale;
        opt.ac = ac;
        const int n = baue(rows);
        // Without a page the loops below would compare nothing and still pass.
        ASSERT_GE(n, 1) << scale;
        int orte = 0, widerstaende = 0;
        for (int page = 1; page <= n; ++page) {
            // Every text of the page against every other, by the glyphs they ink.
            std::vector<std::pair<QRectF, QString>> tinte;
            // Texts that ink nothing are left out, since they can't cover anything.
            for (const PrintOp &op : doc.ops(page))
                if (op.kind == PrintOp::Text && !inkRect(op).isEmpty())
                    tinte.emplace_back(inkRect(op), text(op));
            // Starts b after a, so each pair is compared once and no text with itself.
            for (size_t a = 0; a < tinte.size(); ++a) {
                orte += tinte[a].second.contains(QStringLiteral("Schieber"));
                widerstaende += tinte[a].second.endsWith(QStringLiteral(" k"));
                for (size_t b = a + 1; b < tinte.size(); ++b) {
                    const QRectF both = tinte[a].first.intersected(tinte[b].first);
                    // Both directions must exceed half a unit before it counts as overprinting:
                    // rectangles that only touch or share a thin rim pass, such as a strip 40 wide
                    // and 0.4 high.
                    EXPECT_FALSE(both.width() > 0.5 && both.height() > 0.5)
                        << "1:" << scale << " page " << page << ": \""
                        << tinte[a].second.toStdString() << "\" and \""
                        << tinte[b].second.toStdString() << "\"";
                }
            }
        }
        // Place names and resistance texts are there to be kept apart.
        EXPECT_GT(orte, 0) << scale;
        // Guards against a layout that avoids overlaps simply by leaving the texts out.
        EXPECT_GE(widerstaende, 6) << scale;
        // Likewise, room must not be gained by quietly plotting at another scale.
        EXPECT_EQ(skala, scale) << "the scale stays as chosen";
        // Kept beside the pictures of its pages.
        const QString name =
            QStringLiteral("plot-8_5km-1-%1%2").arg(scale).arg(ac ? QStringLiteral("-ac") : "");
        const QString pdf = QDir(testsupport::artifactDir()).filePath(name + QStringLiteral(".pdf"));
        ASSERT_TRUE(writePdf(doc, pdf));
        pdfPngs(pdf, name);
    }
}

// A point's number and type of 8 to 120 characters, and the QM line: no word
// below its smallest size (7 points for number and type, the QM line's 5),
// every word of a label inside its box under the station axis, clear of the
// leader lines and of the labels beside it, the QM line above the frame and
// no wider than it, nothing off the sheet. A number is broken between its
// characters while its box's two lines hold it, and only then cut with "…";
// a type is broken between words, a word wider than its box cut with "…"; a
// QM line too long has its fields cut and keeps the program's part whole.
TEST_F(PlotZeichnungTest, LabelsAndTheQmLineOfEveryLengthStayInTheirFields) {
    // The smallest permitted heights are measured once from rendered words instead of computed
    // from the point size. A result of 0 or less shows that the tools for it are missing, so the
    // test is skipped before it builds anything.
    const double kleinsteLabel = wortHoehe(7), kleinsteQm = wortHoehe(5);
    if (kleinsteLabel <= 0)
        GTEST_SKIP() << "poppler-utils not installed";
    ScopedLocale de(ScopedLocale::deutsch());
    opt.qm = true;
    const int Y = 1475;
    const struct {
        int n;
        // Tells from which length on a cut is expected for each kind of text. The QM line has the
        // most room and is cut only in the longest case.
        bool nummerGeschnitten, satzGeschnitten, qmGeschnitten;
    } faelle[] = {
        {8, false, false, false},
        {12, false, false, false},
        {30, true, true, false},
        {120, true, true, true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.n);
        const Laengentexte t(f.n);
        // P stores plain pointers, so the UTF-8 bytes are held in named arrays that outlive the
        // list.
        const QByteArray z = t.ziffern.toUtf8(), b = t.buchstaben.toUtf8(),
                         s3 = t.satz.toUtf8(), w = t.wort.toUtf8();
        // The last four 20 m apart: their labels move apart.
        const ReportRows rows = reihe({{z.constData(), 3100},
                                       {b.constData(), 3300},
                                       {"3", 3500, {}, {}, {}, 0, s3.constData()},
                                       {"4", 3520, {}, {}, {}, 0, w.constData()},
                                       {"5", 3540, {}, {}, {}, 0, z.constData()},
                                       {"6", 3560}});
        auswahl().QMInfo = t.qmInfo();
        // Everything below looks at page 1 only, so a second page would leave labels unchecked.
        ASSERT_EQ(baue(rows), 1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        ASSERT_TRUE(writePdf(doc, pdf));
        if (f.n == 120) {
            pdfPng(pdf, QStringLiteral("plot-labels-120"));
            seitenPng(pdf, QStringLiteral("plot-labels-120-axis"), 300, 1420, 1500, 360);
            seitenPng(pdf, QStringLiteral("plot-labels-120-qm"), 150, 150, 2700, 70);
        }

        // The labels' places: the leader lines end at their x, 225 below the
        // axis, or above the number's box.
        std::vector<QRectF> leader;
        std::vector<int> labelX;
        for (const PrintOp &op : doc.ops(1))
            if (op.kind == PrintOp::Line && op.line.x1() == op.line.x2() &&
                (op.line.y1() == Y + 225 || op.line.y1() == Y + 105)) {
                labelX.push_back(static_cast<int>(op.line.x1()));
                // The leader is widened by 1 on each side, because QRectF reports no intersection
                // for a rectangle of zero width.
                leader.push_back(QRectF(QPointF(op.line.x1() - 1, Y),
                                        QPointF(op.line.x1() + 1, op.line.y1())));
            }
        // One leader per row. If a line were missed or taken by mistake, the label indexes below
        // would point to the wrong rows.
        ASSERT_EQ(labelX.size(), 6u);
        // Labels keep the order of their stations, so after sorting, index k belongs to row k.
        std::sort(labelX.begin(), labelX.end());
        // Every line of the labels clear of the others, and each but the first
        // clear of the leader lines (a first line may touch its own leader
        // with a descender, as it always did).
        std::vector<std::pair<QRectF, QString>> zeilen;
        for (const PrintOp &op : doc.ops(1)) {
            if (op.kind != PrintOp::Text || op.text.angle != 2700)
                continue;
            for (size_t l = 0; l < op.lines.size(); ++l) {
                // A copy with a single line is measured, since the ink of the whole text would
                // also cover the gaps between its lines, where a leader may pass.
                PrintOp eine = op;
                eine.lines = {op.lines[l]};
                const QRectF ink = inkRect(eine);
                for (const auto &fremd : zeilen) {
                    const QRectF beide = ink.intersected(fremd.first);
                    EXPECT_FALSE(beide.width() > 0.5 && beide.height() > 0.5)
                        << op.lines[l].text.toStdString() << " and " << fremd.second.toStdString();
                }
                for (const QRectF &linie : leader)
                    EXPECT_FALSE(l > 0 && ink.intersects(linie))
                        << op.lines[l].text.toStdString();
                // Added only after the comparison, so a line isn't compared with itself but is
                // with earlier lines of the same label.
                zeilen.emplace_back(ink, op.lines[l].text);
            }
        }

        // Number (0) and type (1) of each label, word by word.
        std::vector<std::array<QStringList, 2>> label(labelX.size());
        QStringList qm;
        // From here on the words are read back from the PDF, so their real size and place are
        // tested and not only what the layout recorded.
        for (const Wort &x : woerter(pdf)) {
            const std::string was = x.text.toStdString();
            EXPECT_GE(x.links, 0) << was;
            EXPECT_LE(x.rechts, kPageWidth) << was;
            EXPECT_GE(x.oben, 0) << was;
            EXPECT_LE(x.unten, kPageHeight) << was;
            // The centre decides which field a word belongs to. A word that sticks out is thus
            // still assigned to its field and then fails the bounds check there.
            const QPointF mitte((x.links + x.rechts) / 2, (x.oben + x.unten) / 2);
            if (mitte.y() < 200) {
                // The QM line: above the frame, within its width.
                EXPECT_LE(x.unten, 199) << was;
                EXPECT_GE(x.links, 175 - 0.5) << was;
                EXPECT_LE(x.rechts, 2810 + 0.5) << was;
                EXPECT_GE(x.unten - x.oben, kleinsteQm - 0.3) << was;
                qm << x.text;
                continue;
            }
            if (mitte.y() < Y || mitte.y() > Y + 265)
                continue;
            // Upright: the glyphs' height lies across.
            EXPECT_GE(x.rechts - x.links, kleinsteLabel - 0.3) << was;
            bool inBox = false;
            for (size_t k = 0; k < labelX.size() && !inBox; ++k) {
                const int lx = labelX[k];
                // The number's box is 60 wide and the type's 97, so with labels 50 apart
                // neighbouring boxes overlap and a word's centre can lie in two of them.
                const QRectF boxen[2] = {QRectF(QPointF(lx - 30, Y + 105), QPointF(lx + 30, Y + 250)),
                                         QRectF(QPointF(lx - 27, Y), QPointF(lx + 70, Y + 100))};
                for (int teil = 0; teil < 2 && !inBox; ++teil) {
                    if (!boxen[teil].contains(mitte) ||
                        (teil == 1 && k + 1 < labelX.size() && mitte.x() > labelX[k + 1] - 27))
                        continue;
                    inBox = true;
                    const QRectF innen = boxen[teil].adjusted(-0.5, -0.5, 0.5, 0.5);
                    EXPECT_TRUE(innen.contains(QRectF(QPointF(x.links, x.oben),
                                                      QPointF(x.rechts, x.unten))))
                        << was << " in label " << k << " part " << teil;
                    label[k][teil] << x.text;
                }
            }
            // A word in the band under the axis that fits no box would be missing from the texts
            // compared below, so it is an error in itself.
            EXPECT_TRUE(inBox) << was;
        }

        // Numbers whole while two lines hold them; types.
        EXPECT_TRUE(
            ganzOderGeschnitten(label[0][0].join(QString()), t.ziffern, f.nummerGeschnitten, 10))
            << label[0][0].join('|').toStdString();
        // Number parts are joined without a blank, because a number is broken between characters.
        // The type further down gets blanks, since it is broken between words.
        EXPECT_TRUE(
            ganzOderGeschnitten(label[1][0].join(QString()), t.buchstaben, f.nummerGeschnitten, 10))
            << label[1][0].join('|').toStdString();
        EXPECT_TRUE(ganzOderGeschnitten(label[2][1].join(QLatin1Char(' ')), t.satz,
                                        f.satzGeschnitten, 4))
            << label[2][1].join('|').toStdString();
        for (const auto &[k, typ] : {std::pair{3, t.wort}, {4, t.ziffern}}) {
            // One word wider than its box at the smallest size: its beginning.
            EXPECT_TRUE(ganzOderGeschnitten(label[size_t(k)][1].join(QString()), typ, true, 3))
                << label[size_t(k)][1].join('|').toStdString();
        }
        // The last label stands next to overlong ones and must still keep its own short type
        // unchanged.
        EXPECT_EQ(label[5][1], QStringList{QStringLiteral("ST")});

        EXPECT_TRUE(t.qmZeile(qm, f.qmGeschnitten)) << qm.join(' ').toStdString();
    }
}

namespace {

class PlotDruckTest : public PlotZeichnungTest {
protected:
    // Declared before the window, which gets a pointer to it: members are built in this order and
    // destroyed in reverse, so the builder outlives its user.
    PlotReportBuilder builder;
    Hauptfenster fenster{nullptr, &builder};
};

}  // namespace

TEST_F(PlotDruckTest, PipelineWithComparisonPrintedToPdf) {
    PipeFixture fx;
    ASSERT_TRUE(fx.ok());
    // The query and the scale are set before the window opens, so that the plot is built from
    // them.
    fenster.services.query = fx.query();
    printState().lPlotScale = 10000;
    ASSERT_TRUE(legeLogo(app, QStringLiteral("plot.bmp")));
    PrintTable *w = fenster.oeffne(0);
    const int vergleich = w->cboPrintCompare->findData(7);
    // findData gives -1 when no entry carries this value, and setting that index would clear the
    // selection instead of choosing a comparison.
    ASSERT_GE(vergleich, 0);
    w->cboPrintCompare->setCurrentIndex(vergleich);
    // The flag is -1 when set, not 1, so it has to be compared with that value.
    EXPECT_EQ(w->bPlotCompare, -1);
    EXPECT_EQ(w->iPrintPages, 1);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("profil.pdf"));
    QPrinter &printer = appPrinter();
    // The printer is shared by the application, so it is pointed at a file in the temporary
    // directory before printing starts.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Accepts in place of the real dialog, which would wait for a user and block the test.
    setPrintDialogRunner([](QPrintDialog &) { return true; });
    w->btnPrint_Click(0);
    // The runner and the printer outlive this test. Both are put back so that later ones don't
    // print into a directory that has been deleted.
    setPrintDialogRunner(nullptr);
    printer.setOutputFileName(QString());
    w->close();
    const QString txt = poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // No text at all is taken as a sign that the tool is missing, not as a fault of the page.
    if (txt.isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    for (const char *s :
         {"74.27 µA / m²", "5.05 k", "-1.50 V", "-1.00 V", "-0.75 V", "10.10.24", "15.04.24"})
        EXPECT_TRUE(txt.contains(QString::fromUtf8(s))) << s;
    // 1 px = 0.1 mm: the Aus cross of point 1 is red at its centre, the Ein
    // diamond blue at its top corner.
    const QString png = dir.filePath(QStringLiteral("seite"));
    // 254 dots per inch are 10 per millimetre, which makes pixel positions equal to sheet units.
    // With -singlefile the tool adds ".png" to the name but no page number.
    poppler(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("254"),
             QStringLiteral("-singlefile"), pdf, png});
    const QImage bild(png + QStringLiteral(".png"));
    ASSERT_FALSE(bild.isNull());
    testsupport::saveImagePng(bild, QStringLiteral("plot-comparison"));
    // Looks at the 3 by 3 pixels around the place and allows each channel to be off by less than
    // 60, as rendering rounds positions and softens edges.
    auto naheFarbe = [&bild](int px, int py, QRgb farbe) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor c = bild.pixelColor(px + dx, py + dy);
                if (std::abs(c.red() - qRed(farbe)) < 60 &&
                    std::abs(c.green() - qGreen(farbe)) < 60 &&
                    std::abs(c.blue() - qBlue(farbe)) < 60)
                    return true;
            }
        return false;
    };
    // 831 is the x of 3456 m, and 975 is -1.00 V on the potential scale: 1475 - 0.8 · 625.
    EXPECT_TRUE(naheFarbe(831, 975, qRgb(255, 0, 0)));
    // 808 fits a value of -1.25 V: 1475 - 656.25 rounds to 819, and the diamond's top corner lies
    // 11 above that.
    EXPECT_TRUE(naheFarbe(831, 808, qRgb(0, 0, 255)));
}

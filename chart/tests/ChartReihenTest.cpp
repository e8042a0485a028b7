// Drawing one series on a view where a second is a twip in x and a
// microvolt is a twip in y (the plot rectangle 0..12,000 x 0..10,000): gaps,
// lone values, edges, thinning, AC scaling, comment labels, markers.
#include <gtest/gtest.h>

#include <QImage>

#include "chart/ChartState.h"
#include "chart/ChartZeichnen.h"
#include "chart/tests/AufzeichnungsCanvas.h"
#include "chart/tests/ChartTestUtil.h"

using charttest::utc;
using grafik::kLeer;

namespace {

class Reihe : public ::testing::Test {
protected:
    ChartAnsicht a;
    ChartDaten &d = chartDaten();
    grafik::ZeichenEingaben e;
    grafik::ZeichenState z;
    QImage bild{900, 700, QImage::Format_RGB32};
    charttest::AufzeichnungsCanvas c{bild, 15.0f, 15};
    const QDateTime t0 = utc(2026, 12, 7);

    void SetUp() override {
        d.leeren();
        d.ChartAnzahl = 0;
        d.bChartACZehntel = true;
        a.PlotRect = {0, 12000, 10000, 10000, -10000, 0, 0, 0};
        a.dFensterVon = t0;
        a.dFensterBis = t0.addSecs(12000);
        a.lZeitSpanne = 12000;
        a.lWertVon = 0;
        a.lWertSpanne = 10000;
        e.einzelStriche = true;
        e.kommentare = true;
        bild.fill(Qt::white);
    }

    // Point n at second s with the value of series `art` that gives y.
    void punkt(int s, qint32 y, int art = 1, const QString &kommentar = QString()) {
        const int n = ++d.ChartAnzahl;
        d.ChartDatum(n) = t0.addSecs(s);
        d.ChartWerte(art, n) = y == kLeer ? kLeer : 10000 - y;
        d.ChartKommentar(n) = kommentar;
    }

    void zeichne(int art) {
        z.bChartXPosGueltig = false;
        grafik::Graphic_DrawSeries(c, art, a, d, e, z);
    }

    // Centres of the markers of kind 1 drawn (their middle stroke, 4 px long).
    std::vector<QPoint> marken() const {
        std::vector<QPoint> m;
        for (size_t i = 4; i < c.linien.size(); ++i) {
            const charttest::Linie &l = c.linien[i];
            const charttest::Linie &erste = c.linien[i - 4];
            if (l.y1 == l.y2 && l.x2 - l.x1 == 60 && erste.y1 == l.y1 - 15 && erste.x1 == l.x1)
                m.emplace_back(int(l.x1 + 30), int(l.y1));
        }
        return m;
    }
};

TEST_F(Reihe, AGapBreaksTheLineAndALoneValueIsItsMarker) {
    punkt(1000, 5000);
    punkt(2000, kLeer);
    punkt(3000, 5000);
    punkt(4000, 6000);
    zeichne(1);
    for (const charttest::Linie &l : c.linien)
        EXPECT_FALSE(l.x1 <= 1000 && l.x2 >= 3000) << l.x1 << ".." << l.x2;
    const auto m = marken();
    EXPECT_EQ(m, (std::vector<QPoint>{{1000, 5000}, {3000, 5000}, {4000, 6000}}));
    bool verbunden = false;
    for (const charttest::Linie &l : c.linien)
        verbunden |= l.x1 == 3000 && l.y1 == 5000 && l.x2 == 4000 && l.y2 == 6000;
    EXPECT_TRUE(verbunden);
    EXPECT_TRUE(z.bChartXPosGueltig);
}

TEST_F(Reihe, EdgePointsGetMarkersAndCutEndsNone) {
    punkt(-300, 5000);   // before the window: visited, cut, no marker
    punkt(0, 5000);      // on the left edge
    punkt(12000, 0);     // on the upper right corner
    punkt(12300, 5000);  // the first point past the window: cut at right + 1
    punkt(12600, 5000);  // not visited
    zeichne(1);
    EXPECT_EQ(marken(), (std::vector<QPoint>{{0, 5000}, {12000, 0}}));
    bool eintritt = false, austritt = false;
    for (const charttest::Linie &l : c.linien) {
        eintritt |= l.x1 == -1 && l.y1 == 5000 && l.x2 == 0;
        austritt |= l.x1 == 12000 && l.x2 == 12001;
        EXPECT_LE(l.x2, 12001 + 30);
    }
    EXPECT_TRUE(eintritt);
    EXPECT_TRUE(austritt);
}

TEST_F(Reihe, ASegmentAcrossTopAndBottomIsCutAtBoth) {
    a.PlotRect = {0, 12000, 8000, 8000, -6000, 2000, 0, 0};
    a.lWertSpanne = 6000;  // y = 8000 - 6000 * v / 6000
    d.ChartAnzahl = 2;
    d.ChartDatum(1) = t0.addSecs(1000);
    d.ChartWerte(1, 1) = 7000;  // y 1000, above
    d.ChartDatum(2) = t0.addSecs(2000);
    d.ChartWerte(1, 2) = -1000;  // y 9000, below
    zeichne(1);
    ASSERT_FALSE(c.linien.empty());
    const charttest::Linie &l = c.linien.back();
    EXPECT_EQ(l.y1, 1999);
    EXPECT_EQ(l.y2, 8001);
    EXPECT_TRUE(marken().empty());
}

TEST_F(Reihe, ThinningFromTheStartPoint) {
    // The last end point starts at (9999, 0): a first point less than 10
    // twips right of and below it is not drawn.
    struct Fall {
        int x, y;
        bool gezeichnet;
    };
    const Fall faelle[] = {
        {9999, 0, false}, {10008, 9, false}, {10009, 0, true}, {9998, 0, true}, {10000, 10, true}};
    for (const Fall &f : faelle) {
        d.leeren();
        d.ChartAnzahl = 0;
        c.linien.clear();
        punkt(f.x, f.y);
        zeichne(1);
        EXPECT_EQ(!c.linien.empty(), f.gezeichnet) << f.x << "," << f.y;
    }
}

TEST_F(Reihe, AcIsDrawnAtTenTimesItsValueUnlessStoredInTenths) {
    for (const bool zehntel : {false, true}) {
        d.leeren();
        d.ChartAnzahl = 1;
        d.ChartDatum(1) = t0.addSecs(6000);
        d.ChartWerte(5, 1) = 500;
        d.bChartACZehntel = zehntel;
        c.linien.clear();
        zeichne(5);
        EXPECT_EQ(marken(), (std::vector<QPoint>{{6000, zehntel ? 9500 : 5000}})) << zehntel;
    }
}

TEST_F(Reihe, CommentLabelsKeepMoreThanSevenPixelsApart) {
    punkt(1000, kLeer, 1, QStringLiteral("Anode neu"));
    punkt(1105, kLeer, 1, QStringLiteral("zu nah"));
    punkt(1106, kLeer, 1, QStringLiteral("weit"));
    punkt(1200, kLeer, 1, QString());
    punkt(4000, kLeer, 1, QStringLiteral("Rohr"));
    a.PlotRect = {0, 12000, 9000, 9000, -8000, 1000, 0, 0};
    a.lWertSpanne = 8000;
    zeichne(9);
    ASSERT_EQ(c.kommentare.size(), 3u);
    EXPECT_EQ(c.kommentare[0].s, QStringLiteral("Anode neu"));
    // x / 15 - 5 and Len * 4.2 + 10 + top / 15, rounded.
    EXPECT_EQ(c.kommentare[0].x, 62);
    EXPECT_EQ(c.kommentare[0].y, 114);  // 37.8 + 10 + 66.67
    EXPECT_EQ(c.kommentare[1].s, QStringLiteral("weit"));
    EXPECT_EQ(c.kommentare[2].s, QStringLiteral("Rohr"));
    EXPECT_EQ(c.kommentare[2].x, 262);
    // The guide line from below the label down to the plot's lower edge.
    const charttest::Linie &l = c.linien.front();
    EXPECT_EQ(l.x1, 1000);
    EXPECT_DOUBLE_EQ(l.y1, 1000 + 150 + 4.5 * 9 * 15);
    EXPECT_EQ(l.y2, 9000);
    EXPECT_EQ(l.farbe, qRgb(0, 128, 128));
    // No comments box: no labels.
    e.kommentare = false;
    c.kommentare.clear();
    zeichne(9);
    EXPECT_TRUE(c.kommentare.empty());
}

TEST_F(Reihe, NoPointsDrawNothingAndLeaveTheCacheFlag) {
    zeichne(1);
    EXPECT_TRUE(c.linien.empty());
    EXPECT_FALSE(z.bChartXPosGueltig);
}

TEST_F(Reihe, AllPointsBeforeTheWindowVisitTheLastTwoAndShowNothing) {
    punkt(-3000, 5000);
    punkt(-2000, 5000);
    punkt(-1000, 5000);
    zeichne(1);
    EXPECT_EQ(z.lChartErsterPunkt, 2);
    EXPECT_TRUE(marken().empty());
}

TEST(Marken, StrokesOfEachKind) {
    QImage bild(100, 100, QImage::Format_RGB32);
    charttest::AufzeichnungsCanvas c(bild, 15.0f, 15);
    const int striche[] = {0, 5, 5, 4, 0};
    for (int art = 0; art <= 4; ++art) {
        c.linien.clear();
        grafik::Graphic_DrawPointMarker(c, art, 750, 750, qRgb(1, 2, 3));
        EXPECT_EQ(int(c.linien.size()), striche[art]) << art;
    }
    // The diamond: radius 3 px.
    EXPECT_EQ(c.linien.size(), 0u);
    grafik::Graphic_DrawPointMarker(c, 3, 750, 750, qRgb(1, 2, 3));
    EXPECT_EQ(c.linien[0].x1, 750 - 45);
    EXPECT_EQ(c.linien[0].y2, 750 - 45);
}

}  // namespace

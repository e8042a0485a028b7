// Start, restart, layout and hiding of the chart on a bare host window with
// the real drawing: 15 twips a pixel, today 13 December 2026.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "chart/ChartWidget.h"
#include "chart/ChartZoom.h"
#include "chart/tests/ChartTestUtil.h"
#include "platform/ScreenMetrics.h"
#include "sitedb/Globals.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScopedNow.h"

using charttest::utc;

namespace {

// A chart that keeps a copy of its picture as the third drawing of a first
// start finds it (the start notice is on it then).
class StartChart : public Chart {
public:
    using Chart::Chart;
    int zeichnungen = 0;
    QImage mitHinweis;
    void Graphic_Draw() override {
        if (++zeichnungen == 3 && host().picGraphic)
            mitHinweis = host().picGraphic->bildAnsicht().copy();
        Chart::Graphic_Draw();
    }
};

class Start : public ::testing::Test {
protected:
    testsupport::ScopedNow jetzt{utc(2026, 12, 13, 15, 20)};
    charttest::ChartUmgebung u;
    testsupport::BareChartHost &fenster = *u.fenster;
    std::unique_ptr<StartChart> chart;
    ChartAnsicht &a = chartAnsicht();
    ChartDaten &d = chartDaten();
    const QString profil = Programm.KundenProfil;

    void SetUp() override {
        platform::setTwipsPerPixelOverride(15);
        Programm.KundenProfil.clear();
        chart = std::make_unique<StartChart>(fenster.host);
        fenster.chart = chart.get();
        fenster.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    }
    void TearDown() override {
        fenster.chart = nullptr;
        platform::setTwipsPerPixelOverride(0);
        Programm.KundenProfil = profil;
    }

    // A store whose first point lies at `erster`, the last yesterday.
    void daten(const QDateTime &erster, bool sensor = false) {
        d.leeren();
        d.ChartAnzahl = 2;
        d.ChartDatum(1) = erster;
        d.ChartWerte(1, 1) = -900000;
        d.ChartDatum(2) = utc(2026, 12, 12, 8);
        d.ChartWerte(1, 2) = -950000;
        chartState().bGrafikSensor = sensor;
    }
    void erstStart() {
        chartState().bGrafikInit = false;
        chart->Graphic_Init();
    }
    std::vector<QWidget *> steuerelemente() const {
        const ChartHost &h = fenster.host;
        std::vector<QWidget *> w{h.HScroll1,      h.VScroll1,     h.btnZoomXPlus,
                                 h.btnZoomXMinus, h.btnZoomYPlus, h.btnZoomYMinus};
        w.insert(w.end(), h.chkChart.begin(), h.chkChart.end());
        return w;
    }
};

TEST_F(Start, DefaultWindowFromTheFirstPoint) {
    struct Fall {
        const char *name;
        QDateTime erster;
        QDateTime fensterVon;
        qint64 spanne;
        QDateTime datenVon;
    };
    // The rung's window starts no earlier than the data.
    const Fall faelle[] = {
        {"5 March 2024: the 3-year rung", utc(2024, 3, 5, 11), utc(2024, 3, 1), 94608000,
         utc(2024, 3, 1)},
        {"10 December 09:30: the 7-day rung", utc(2026, 12, 10, 9, 30), utc(2026, 12, 10, 9, 30),
         604800, utc(2026, 12, 10, 9, 30)},
        {"1975: the same month of 1980", utc(1975, 6, 15, 10), utc(2016, 12, 16), 315360000,
         utc(1980, 6, 1)},
    };
    for (const Fall &f : faelle) {
        daten(f.erster);
        erstStart();
        EXPECT_EQ(a.dFensterBis, utc(2026, 12, 14)) << f.name;
        EXPECT_EQ(a.dFensterVon, f.fensterVon) << f.name;
        EXPECT_EQ(a.lZeitSpanne, f.spanne) << f.name;
        EXPECT_EQ(a.dDatenVon, f.datenVon) << f.name;
        EXPECT_EQ(a.dDatenBis, utc(2026, 12, 14)) << f.name;
        EXPECT_EQ(a.lWertVon, -5000000) << f.name;
        EXPECT_EQ(a.lWertSpanne, 10000000) << f.name;
        EXPECT_TRUE(chartState().bGrafikInit) << f.name;
        EXPECT_EQ(fenster.iExplorerViewType, 1) << f.name;
        EXPECT_TRUE(fenster.host.picGraphic->isVisible()) << f.name;
        EXPECT_FALSE(fenster.host.Grid1->isVisible()) << f.name;
    }
}

TEST_F(Start, FirstStartShowsTheNoticeAndResetsTheBoxes) {
    daten(utc(2026, 12, 10, 9, 30));
    for (QCheckBox *k : fenster.host.chkChart)
        k->setChecked(true);
    fenster.host.chkChart[3]->setChecked(false);
    chart->zeichnungen = 0;
    erstStart();
    const bool erwartet[9] = {true, true, false, false, false, true, false, false, false};
    const bool gezeigt[9] = {true, true, true, true, true, false, true, true, true};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(fenster.host.chkChart[size_t(i)]->isChecked(), erwartet[i]) << i;
        EXPECT_EQ(fenster.host.chkChart[size_t(i)]->isVisible(), gezeigt[i]) << i;
    }
    EXPECT_EQ(fenster.host.chkChart[0]->text(), QStringLiteral("Ein"));
    EXPECT_EQ(fenster.host.chkChart[8]->text(), QStringLiteral("Diff."));
    EXPECT_EQ(fenster.host.chkGrid->text(), QStringLiteral("nur 00:00-05:00"));
    EXPECT_EQ(fenster.host.chkGrid3->text(), QStringLiteral("Kommentare"));
    EXPECT_TRUE(fenster.host.chkGrid3->isVisible());
    for (QWidget *w : steuerelemente())
        if (w != fenster.host.chkChart[5])
            EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    // The notice in the middle of the picture before the first full drawing.
    const QImage &b = chart->mitHinweis;
    ASSERT_FALSE(b.isNull());
    int schwarz = 0;
    for (int x = b.width() * 2 / 5; x < b.width() * 2 / 5 + 150; ++x)
        for (int y = b.height() / 2; y < b.height() / 2 + 15; ++y)
            schwarz += (b.pixel(x, y) & 0xffffff) == 0;
    EXPECT_GT(schwarz, 20);
    testsupport::saveImagePng(b, QStringLiteral("chart-start-notice"));
}

TEST_F(Start, ARestartKeepsWindowRangeAndTicks) {
    daten(utc(2026, 12, 10, 9, 30));
    erstStart();
    chart->Graphic_ZoomYIn();
    fenster.host.chkChart[2]->setChecked(true);
    fenster.host.chkChart[0]->setChecked(false);
    const QDateTime von = a.dFensterVon, bis = a.dFensterBis;
    const qint32 wertVon = a.lWertVon, spanne = a.lWertSpanne;
    const qint64 teilung = a.lZeitTeilung;
    // Another point whose data start earlier: the span stays, and the
    // window shows the earlier data it now reaches.
    daten(utc(2026, 11, 2, 7));
    chart->Graphic_Init();
    EXPECT_EQ(von, utc(2026, 12, 10, 9, 30));
    EXPECT_EQ(a.dFensterVon, bis.addDays(-7));
    EXPECT_EQ(a.dFensterBis, bis);
    EXPECT_EQ(a.lWertVon, wertVon);
    EXPECT_EQ(a.lWertSpanne, spanne);
    EXPECT_EQ(a.lZeitTeilung, teilung);
    EXPECT_TRUE(fenster.host.chkChart[2]->isChecked());
    EXPECT_FALSE(fenster.host.chkChart[0]->isChecked());
    EXPECT_EQ(a.dDatenVon, utc(2026, 11, 2, 7));
    // A later data start does not move it forward.
    daten(utc(2026, 12, 11));
    chart->Graphic_Init();
    EXPECT_EQ(a.dDatenVon, utc(2026, 11, 2, 7));
}

TEST_F(Start, ProfileAndCorrosionMeterBoxes) {
    Programm.KundenProfil = QStringLiteral("SELVARO_CV");
    daten(utc(2026, 12, 10, 9, 30));
    erstStart();
    const ChartHost &h = fenster.host;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(h.chkChart[size_t(i)]->isVisible(), i == 0 || i == 3 || i == 6) << i;
    EXPECT_EQ(h.chkChart[0]->text(), QStringLiteral("Füllstand"));
    EXPECT_EQ(h.chkChart[3]->text(), QStringLiteral("Füllstand"));
    EXPECT_EQ(h.chkChart[6]->text(), QString());
    EXPECT_EQ(h.chkChart[0]->width(), 80);
    EXPECT_EQ(h.chkChart[6]->width(), 49);  // 735 twips
    EXPECT_EQ(h.chkChart[3]->x(), h.chkChart[0]->x() + 160);
    EXPECT_FALSE(h.chkChart[1]->isChecked());
    for (QCheckBox *f : {h.chkGrid, h.chkGrid2, h.chkGrid3})
        EXPECT_FALSE(f->isVisible());

    Programm.KundenProfil.clear();
    auswahl().Korrosionsmeter = -1;
    erstStart();
    EXPECT_EQ(h.chkChart[3]->text(), QStringLiteral("Rate"));
    EXPECT_FALSE(h.chkChart[4]->isVisible());
    EXPECT_EQ(h.chkChart[0]->width(), 49);
    // At every layout.
    auswahl().Korrosionsmeter = 0;
    chart->Graphic_SizeControls();
    EXPECT_EQ(h.chkChart[3]->text(), QStringLiteral("Ein"));
    EXPECT_TRUE(h.chkChart[4]->isVisible());
}

TEST_F(Start, LayoutOverTheTablesPlace) {
    daten(utc(2026, 12, 10, 9, 30));
    erstStart();
    const ChartHost &h = fenster.host;
    // The table's place is (0, 30) 640 x 370 pixels in a 640 x 400 window.
    EXPECT_EQ(h.picGraphic->geometry(), QRect(17, 0, 623, 383));
    EXPECT_EQ(h.HScroll1->geometry(), QRect(17, 383, 590, 17));
    EXPECT_EQ(h.VScroll1->geometry(), QRect(0, 33, 17, 350));
    // The buttons meet without covering each other or the scroll bars.
    EXPECT_EQ(h.btnZoomYPlus->geometry(), QRect(0, 0, 17, 17));
    EXPECT_EQ(h.btnZoomYMinus->geometry(), QRect(0, 17, 17, 16));
    EXPECT_EQ(h.btnZoomXMinus->geometry(), QRect(607, 383, 16, 17));
    EXPECT_EQ(h.btnZoomXPlus->geometry(), QRect(623, 383, 17, 17));
    const ChartPlotRect &r = a.PlotRect;
    EXPECT_EQ(r.Links, 750);
    EXPECT_EQ(r.Breite, 9350 - 1500);
    EXPECT_EQ(r.Unten, 5750 - 750);
    EXPECT_EQ(r.Hoehe, r.Oben - r.Unten);
    EXPECT_EQ(r.LegendeX, 3300);
    // The title line at the top, the legend's labels 23 px down.
    EXPECT_EQ(r.LegendeY, 23 * 15);
    // Legend origin 130 px right of the picture's left edge as it stood,
    // 5 px below the labels; the rows a box's height apart (the boxes are as
    // high as their captions need, more than the design's 220 twips here).
    const int left0 = h.chkChart[0]->x();
    const int zeile = h.chkChart[0]->height();
    EXPECT_GE(zeile * 15, 220);
    EXPECT_EQ(h.chkChart[0]->y(), 28);
    EXPECT_EQ(h.chkChart[1]->pos(), QPoint(left0, 28 + zeile));
    EXPECT_EQ(h.chkChart[8]->pos(), QPoint(left0 + 340, 28));
    // The filter boxes would reach past the picture's right edge 400 px right
    // of the legend: they take a row of their own below it, side by side.
    const int unterLegende = 28 + 2 * zeile + 3;
    EXPECT_EQ(h.chkGrid2->geometry().topLeft(), QPoint(left0, unterLegende));
    EXPECT_EQ(h.chkGrid2->width(), 140);
    EXPECT_EQ(h.chkGrid3->pos(), QPoint(left0 + 140, unterLegende));
    EXPECT_EQ(h.chkGrid->pos(), QPoint(left0 + 240, unterLegende));
    // They stay left of the right axis' caption: the plot starts 12 px below
    // the lowest of them.
    EXPECT_EQ(r.Oben, (unterLegende + h.chkGrid->height() + 12) * 15);
    // Everything of the chart over the picture.
    EXPECT_EQ(fenster.childAt(h.HScroll1->geometry().center()), h.HScroll1);
    testsupport::saveWidgetPng(&fenster, QStringLiteral("chart-host-started"));
}

TEST_F(Start, FilterBoxesBesideTheLegendWhereTheyFit) {
    daten(utc(2026, 12, 10, 9, 30));
    erstStart();
    fenster.resize(1200, 400);
    fenster.tabelle->setGeometry(0, 30, 1200, 370);
    chart->Graphic_SizeControls();
    const ChartHost &h = fenster.host;
    const int left0 = h.chkChart[0]->x();
    const int zeile = h.chkChart[0]->height();
    // For a point: chkGrid2 and chkGrid3 side by side, chkGrid below.
    EXPECT_EQ(h.chkGrid2->geometry().topLeft(), QPoint(left0 + 400, 28));
    EXPECT_EQ(h.chkGrid2->width(), 140);
    EXPECT_EQ(h.chkGrid3->x(), left0 + 540);
    const int filterZeile = qRound(1.15 * zeile);
    EXPECT_EQ(h.chkGrid->geometry().topLeft(), QPoint(left0 + 400, 28 + filterZeile));
    // Nothing over the right axis' caption: the plot starts 12 px below the
    // lowest box.
    EXPECT_EQ(a.PlotRect.Oben, (28 + filterZeile + h.chkGrid->height() + 12) * 15);
    testsupport::saveWidgetPng(&fenster, QStringLiteral("chart-host-wide"));
}

TEST_F(Start, ASmallWindowDrawsOnlyTheFrame) {
    daten(utc(2026, 12, 10, 9, 30));
    erstStart();
    for (const QSize s : {QSize(40, 30), QSize(10, 10), QSize(120, 50)}) {
        fenster.resize(s);
        fenster.tabelle->setGeometry(0, 0, s.width(), s.height());
        chart->Graphic_SizeControls();
        EXPECT_TRUE(a.PlotRect.Breite <= 0 || a.PlotRect.Hoehe >= 0) << s.width();
    }
}

TEST_F(Start, AnEmptyStoreStartsTwoHoursBeforeTomorrow) {
    // Mend: nothing loaded, the date slot at index 1 still holds an older
    // load's date or the day-zero date.
    for (const QDateTime &alt : {utc(1899, 12, 30), utc(2019, 4, 1)}) {
        d.leeren();
        d.ChartAnzahl = 0;
        d.ChartDatum(1) = alt;
        erstStart();
        EXPECT_EQ(a.dDatenVon, utc(2026, 12, 13, 22)) << alt.toString().toStdString();
        EXPECT_EQ(a.dFensterVon, utc(2026, 12, 13, 22));
        EXPECT_EQ(a.lZeitSpanne, 7200);
    }
    // A restart with nothing loaded keeps the data start.
    daten(utc(2026, 12, 10, 9, 30));
    erstStart();
    d.ChartAnzahl = 0;
    d.ChartDatum(1) = utc(1899, 12, 30);
    chart->Graphic_Init();
    EXPECT_EQ(a.dDatenVon, utc(2026, 12, 10, 9, 30));
}

TEST_F(Start, HidingLeavesNoChartControlShown) {
    daten(utc(2026, 12, 10, 9, 30));
    erstStart();
    fenster.host.chkChart[2]->setChecked(true);
    fenster.host.HScroll1->setValue(fenster.host.HScroll1->value());
    const int h = fenster.host.HScroll1->value();
    for (int mal = 0; mal < 2; ++mal) {
        chart->Chart_Hide();
        for (QWidget *w : steuerelemente())
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }
    EXPECT_TRUE(fenster.host.chkChart[2]->isChecked());
    EXPECT_EQ(fenster.host.HScroll1->value(), h);
    EXPECT_TRUE(fenster.host.chkGrid->isVisible());  // left to the caller
}

TEST_F(Start, ARealPointChartFromTheDatabase) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    auswahl().MPID = db.addMesspunkt(db.addSchutzobjekt(db.addBereich("Nord"), "L1"), "12");
    auswahl().BereichName = QStringLiteral("Nord");
    auswahl().SObjektName = QStringLiteral("L1");
    auswahl().MPNummer = QStringLiteral("12");
    auswahl().Skrit = QStringLiteral("850");
    for (int i = 0; i < 40; ++i) {
        QVariantMap w;
        w.insert(QStringLiteral("MP_ID"), auswahl().MPID);
        w.insert(QStringLiteral("Datum"),
                 charttest::text(utc(2026, 12, 7, 6).addSecs(i * 4 * 3600)));
        w.insert(QStringLiteral("Kan1E"), -1.0 - 0.01 * (i % 7));
        w.insert(QStringLiteral("Kan1A"), -0.86 + 0.005 * (i % 5));
        if (i == 20)
            w.insert(QStringLiteral("Kommentar"), QStringLiteral("Gleichrichter aus"));
        ASSERT_NE(db.insert(QStringLiteral("MP_MW"), w), 0);
    }
    fenster.resize(960, 640);
    fenster.tabelle->setGeometry(0, 30, 960, 610);
    chart->Graphic_LoadMP_MW();
    erstStart();
    EXPECT_EQ(a.lZeitSpanne, 604800);
    EXPECT_EQ(d.ChartAnzahl, 40);
    testsupport::saveWidgetPng(&fenster, QStringLiteral("chart-host-point"));
    // The blue marker of the first value in the window.
    const QImage &b = fenster.host.picGraphic->bildAnsicht();
    int i = 1;
    while (d.ChartDatum(i) < a.dFensterVon)
        ++i;
    const int x = int(std::nearbyint(Graphic_DateToX(a, d.ChartDatum(i)) / 15.0));
    const int y = int(std::nearbyint(Graphic_ValueToY(a, d.ChartWerte(1, i)) / 15.0));
    EXPECT_EQ(b.pixel(x, y) & 0xffffff, 0x0000ffu);
}

}  // namespace

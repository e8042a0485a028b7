// The chart in the real main window: the chart tool on a measuring point
// shows it over the table's place; an area click or the table tool leaves
// none of its controls shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QScrollBar>
#include <QTest>

#include <memory>

#include "TreeFixture.h"
#include "chart/Chart.h"
#include "chart/ChartAnsicht.h"
#include "chart/ChartWidget.h"
#include "mainwindow/ToolRegistry.h"
#include "testsupport/Artifacts.h"
#include "testsupport/ScopedNow.h"
#include "views/engine/GridView.h"

using namespace mainwindow;

namespace {

struct ChartFenster : TreeFixture {
    testsupport::ScopedNow jetzt{QDateTime(QDate(2026, 12, 13), QTime(15, 20), Qt::UTC)};
    qint32 e = 0, so = 0, mp = 0;
    std::unique_ptr<Chart> grafik;

    ChartFenster() {
        e = db.addBereich("Nord");
        so = db.addSchutzobjekt(e, "L1");
        mp = db.addMesspunkt(so, "12", "P", 0);
        for (int i = 0; i < 30; ++i)
            db.insert("MP_MW", {{"MP_ID", mp},
                                {"Datum", QDateTime(QDate(2026, 12, 7), QTime(6, 0), Qt::UTC)
                                              .addSecs(i * 5 * 3600)
                                              .toString("yyyy-MM-dd HH:mm:ss")},
                                {"Kan1E", -1.05 + 0.01 * (i % 4)},
                                {"Kan1A", -0.9 + 0.01 * (i % 3)}});
        start();
        expand(QString("E%1").arg(e));
        expand(QString("SO%1").arg(so));
        grafik = std::make_unique<Chart>(w.chartHost());
        w.setChart(grafik.get());
        w.show();
    }
    ~ChartFenster() { w.setChart(&chart); }

    std::vector<QWidget *> steuerelemente() const {
        const ChartHost &h = w.chartHost();
        std::vector<QWidget *> s{h.HScroll1,      h.VScroll1,     h.btnZoomXPlus,
                                 h.btnZoomXMinus, h.btnZoomYPlus, h.btnZoomYMinus};
        s.insert(s.end(), h.chkChart.begin(), h.chkChart.end());
        return s;
    }
    int gezeigt() const {
        int n = 0;
        for (QWidget *s : steuerelemente())
            n += s->isVisible();
        return n;
    }
    // A click as the user makes it: the node becomes the current one.
    void waehle(const QString &key) {
        tree().setCurrentItem(node(key));
        click(key);
    }
    void werkzeug(const char *key) { emit w.tools().toolClicked(QString::fromLatin1(key)); }
    // The point's view allows a chart (the real view builder says so; the
    // recording builders do not).
    void punktWaehlen() {
        waehle(QString("MP%1").arg(mp));
        viewFlags().bGrafikMoeglich = true;
        w.Menu_Refresh();
    }
};

TEST(WindowChart, ChartToolShowsThePointsChartAndLeavingHidesItsControls) {
    ChartFenster f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.w));
    f.punktWaehlen();
    ASSERT_EQ(f.w.engine().state().GridTyp, 8);
    f.werkzeug("tlViewGraphic");
    EXPECT_EQ(f.w.iExplorerViewType, 1);
    EXPECT_TRUE(f.w.picGraphic()->isVisible());
    EXPECT_FALSE(f.w.Grid1()->isVisible());
    EXPECT_TRUE(chartState().bGrafikInit);
    EXPECT_EQ(chartDaten().ChartAnzahl, 30);
    EXPECT_EQ(f.gezeigt(), 14);  // all but series box 5
    // The picture covers the table's place; the chart's controls lie over it.
    const ChartHost &h = f.w.chartHost();
    EXPECT_GT(h.picGraphic->width(), 500);
    EXPECT_EQ(h.picGraphic->y(), 0);
    EXPECT_TRUE(h.chkGrid2->isVisible());
    EXPECT_EQ(h.chkGrid2->parentWidget(), h.picGraphic->parentWidget());
    // Beside the legend, or in a row below it where the picture is too
    // narrow: on no series box.
    EXPECT_TRUE(h.chkGrid2->x() > h.chkChart[8]->x() ||
                h.chkGrid2->y() > h.chkChart[1]->geometry().bottom());
    for (QCheckBox *k : h.chkChart)
        EXPECT_FALSE(k->isVisible() && k->geometry().intersects(h.chkGrid2->geometry()));
    testsupport::saveWidgetPng(&f.w, QStringLiteral("mainwindow-chart-point"));

    // An area click: its table, no chart control left.
    f.waehle(QString("E%1").arg(f.e));
    EXPECT_EQ(f.gezeigt(), 0);
    EXPECT_FALSE(f.w.picGraphic()->isVisible());
    EXPECT_TRUE(f.w.Grid1()->isVisible());
    EXPECT_EQ(f.w.iExplorerViewType, 2);

    // Back to the point's chart, then the table tool.
    f.punktWaehlen();
    f.werkzeug("tlViewGraphic");
    EXPECT_EQ(f.gezeigt(), 14);
    f.werkzeug("tlViewTable");
    EXPECT_EQ(f.gezeigt(), 0);
    EXPECT_FALSE(f.w.picGraphic()->isVisible());
    EXPECT_TRUE(f.w.Grid1()->isVisible());
    EXPECT_EQ(f.w.iExplorerViewType, 2);
    EXPECT_FALSE(chartState().bGrafikInit);
    EXPECT_EQ(f.w.engine().state().GridTyp, 8);
    // The filter boxes are back in their row, below the header line.
    EXPECT_GT(h.chkGrid2->y(), 0);
    testsupport::saveWidgetPng(&f.w, QStringLiteral("mainwindow-chart-back-to-table"));
}

}  // namespace

namespace {

// The chart's time axis starts at the first value shown, not where the
// span's rung reaches back to; "nur Vantrel" changes only which values it
// shows: the series boxes and the zoomed window stay.
TEST(WindowChart, AxisStartsAtTheFirstValueAndTheRemoteBoxKeepsBoxesAndZoom) {
    ChartFenster f;
    f.db.insert("MP_MW", {{"MP_ID", f.mp}, {"Datum", "2021-03-15 08:00:00"}, {"Kan1E", -1.0}});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.w));
    f.punktWaehlen();
    f.werkzeug("tlViewGraphic");
    const ChartAnsicht &a = chartAnsicht();
    EXPECT_EQ(a.dFensterVon.date().year(), 2021) << a.dFensterVon.toString().toStdString();
    EXPECT_GE(a.dFensterVon, QDateTime(QDate(2021, 3, 1), QTime(0, 0), Qt::UTC));
    EXPECT_GE(a.dFensterVon, a.dDatenVon);

    const ChartHost &h = f.w.chartHost();
    std::vector<bool> kaesten;
    for (QCheckBox *k : h.chkChart)
        kaesten.push_back(k && k->isChecked());
    // The user's choice: a box switched and the time axis zoomed in.
    h.chkChart[2]->setChecked(!h.chkChart[2]->isChecked());
    kaesten[2] = h.chkChart[2]->isChecked();
    QTest::mouseClick(static_cast<QAbstractButton *>(h.btnZoomXPlus), Qt::LeftButton);
    const qint64 spanne = a.lZeitSpanne;
    const QDateTime bis = a.dFensterBis;

    ASSERT_TRUE(h.chkGrid2->isVisible());
    QTest::mouseClick(h.chkGrid2, Qt::LeftButton);
    EXPECT_TRUE(viewFlags().bNurFernwerte);
    std::vector<bool> danach;
    for (QCheckBox *k : h.chkChart)
        danach.push_back(k && k->isChecked());
    EXPECT_EQ(danach, kaesten);
    EXPECT_EQ(a.lZeitSpanne, spanne);
    EXPECT_EQ(a.dFensterBis, bis);
    QTest::mouseClick(h.chkGrid2, Qt::LeftButton);
    EXPECT_FALSE(viewFlags().bNurFernwerte);
    f.w.resize(1024, 768);
    QCoreApplication::processEvents();
    testsupport::saveWidgetPng(&f.w, QStringLiteral("mainwindow-chart-first-value"));
}

}  // namespace

// The chart of a point and of a sensor (Ansicht → Grafik) while another
// program holds the site database (BEGIN EXCLUSIVE under a rollback
// journal), and while a read of the disk fails: the window never waits for
// the lock; the chart shows the wait and then its curves, or a notice with
// the file and the cause in place of the curves (never an empty chart as if
// there were no values). Esc or another view ends the wait; F5 reads again.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <optional>

#include <algorithm>
#include <memory>

#include "BeiJederAnweisung.h"
#include "Leseschichten.h"
#include "TreeFixture.h"
#include "chart/Chart.h"
#include "chart/ChartDaten.h"
#include "chart/ChartWidget.h"
#include "mainwindow/StatusPanels.h"
#include "mainwindow/ToolRegistry.h"
#include "mainwindow/Wartetasten.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "testsupport/Artifacts.h"
#include "testsupport/Schlafzaehler.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/Systemursachen.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"

using namespace mainwindow;

namespace {

// A point with 1500 values and a sensor with 1000 readings, in a rollback
// journal; dbMain opened again after the layers that count its waits and
// fail its reads; the real chart on the shown window.
struct Grafiklage {
    testsupport::ScopedNow jetzt{QDateTime(QDate(2026, 12, 13), QTime(15, 20), Qt::UTC)};
    TreeFixture f;
    qint32 e = 0, so = 0, mp = 0, vl = 0;
    std::optional<Leseschichten> lesen;
    std::unique_ptr<Chart> grafik;

    Grafiklage() {
        e = f.db.addBereich("Nord");
        so = f.db.addSchutzobjekt(e, "L1");
        mp = f.db.addMesspunkt(so, "12", "P", 0);
        vl = f.db.addSensor(1234);
        // Enough values for the load to read many pages.
        QSqlQuery q(dbMain());
        EXPECT_TRUE(q.exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1499) "
                "INSERT INTO MP_MW (MP_ID, Datum, Kan1E, Kan1A) SELECT %1, "
                "strftime('%Y-%m-%d %H:%M:%S', '2026-10-01 06:00:00', '+' || (i * 90) || ' "
                "minutes'), "
                "-1.05 + 0.01 * (i % 4), -0.9 + 0.01 * (i % 3) FROM n")
                .arg(mp)));
        EXPECT_TRUE(q.exec(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
                "INSERT INTO SensorMW (Sensor_ID, Datum, DC1E) SELECT %1, "
                "strftime('%Y-%m-%d %H:%M:%S', '2026-10-01 06:00:00', '+' || (i * 120) || ' "
                "minutes'), "
                "-1.1 + 0.01 * (i % 5) FROM n")
                .arg(vl)));
        lesen.emplace(f);
        f.start();
        f.expand(QString("E%1").arg(e));
        f.expand(QString("SO%1").arg(so));
        grafik = std::make_unique<Chart>(f.w.chartHost());
        f.w.setChart(grafik.get());
        f.w.show();
        f.w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f.w));
        lesen->oeffneFremde();
    }
    ~Grafiklage() {
        f.w.setChart(&f.chart);
        grafik.reset();
    }

    // The node chosen as the user clicks it, its view allowing a chart.
    void waehle(const QString &key) {
        f.tree().setCurrentItem(f.node(key));
        f.click(key);
        viewFlags().bGrafikMoeglich = true;
        f.w.Menu_Refresh();
    }
    void werkzeug(const char *key) { emit f.w.tools().toolClicked(QString::fromLatin1(key)); }
    // The table tool; the node's view allows the chart again (the real
    // view builder says so, the recording one does not).
    void zurTabelle() {
        werkzeug("tlViewTable");
        viewFlags().bGrafikMoeglich = true;
        f.w.Menu_Refresh();
    }
    QString status() const { return f.w.statusPanels().text(QStringLiteral("Help")); }
    // The values the chart must show, counted here.
    int werte(const char *tabelle, const char *spalte, qint32 id) {
        QSqlQuery q(lesen->fremd);
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3")
                          .arg(tabelle, spalte)
                          .arg(id)) &&
                       q.next()
                   ? q.value(0).toInt()
                   : -1;
    }
    void taste(Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f.w, k);
    }
};

// A window timer fires while the chart shows the wait.
bool fensterTaktLaeuft() {
    bool gelaufen = false;
    QTimer::singleShot(1, [&gelaufen] { gelaufen = true; });
    return testsupport::waitUntil([&gelaufen] { return gelaufen; }, 20000);
}

struct Fall {
    const char *name;
    bool sensor;
};
const Fall kFaelle[] = {{"the chart of a point", false}, {"the chart of a sensor", true}};

}  // namespace

TEST(GrafikLesen, TheChartWaitsForAnotherProgramsLockOffTheWindowAndThenShowsItsCurves) {
    for (const Fall &fall : kFaelle) {
        SCOPED_TRACE(fall.name);
        Grafiklage g;
        const QString knoten = fall.sensor ? QString("VL%1").arg(g.vl) : QString("MP%1").arg(g.mp);
        const int wahr =
            fall.sensor ? g.werte("SensorMW", "Sensor_ID", g.vl) : g.werte("MP_MW", "MP_ID", g.mp);
        ASSERT_GT(wahr, 0);
        g.waehle(knoten);
        ASSERT_EQ(g.f.w.engine().state().GridTyp == 8, !fall.sensor);
        const views::RecordSource &tabelle = g.f.w.engine().data();

        // Waited for until the lock goes.
        ASSERT_TRUE(fuehreAus(g.lesen->fremd, "BEGIN EXCLUSIVE"));
        const int vorher = g.lesen->schlaf->schlaefe();
        g.werkzeug("tlViewGraphic");
        EXPECT_EQ(g.lesen->schlaf->schlaefe(), vorher) << "the window waited for the lock";
        EXPECT_TRUE(g.grafik->wartet());
        EXPECT_TRUE(g.f.w.picGraphic()->isVisible());
        EXPECT_TRUE(g.status().contains("kommt von selbst, sobald die Datenbank frei ist (Esc "
                                        "bricht ab)"))
            << g.status().toStdString();
        EXPECT_TRUE(fensterTaktLaeuft());
        EXPECT_TRUE(g.grafik->wartet());
        if (!fall.sensor)
            testsupport::saveWidgetPng(&g.f.w, QStringLiteral("mainwindow-chart-waits-for-lock"));
        EXPECT_EQ(g.lesen->schlaf->schlaefe(), vorher) << "a try waited for the lock";
        ASSERT_TRUE(fuehreAus(g.lesen->fremd, "ROLLBACK"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !g.grafik->wartet(); }, 20000));
        EXPECT_FALSE(g.grafik->ladefehler().vorhanden());
        EXPECT_EQ(chartDaten().ChartAnzahl, wahr);
        EXPECT_TRUE(chartState().bGrafikInit);
        EXPECT_FALSE(g.status().contains("nicht gelesen")) << g.status().toStdString();

        // The table back from the chart.
        ASSERT_TRUE(fuehreAus(g.lesen->fremd, "BEGIN EXCLUSIVE"));
        g.zurTabelle();
        EXPECT_EQ(g.lesen->schlaf->schlaefe(), vorher) << "the table back waited for the lock";
        EXPECT_TRUE(g.f.w.Grid1()->isVisible());
        EXPECT_FALSE(g.f.w.picGraphic()->isVisible());
        ASSERT_TRUE(fuehreAus(g.lesen->fremd, "ROLLBACK"));

        // Esc ends the wait: the values stay not read, which the chart
        // says; F5 reads them.
        ASSERT_TRUE(fuehreAus(g.lesen->fremd, "BEGIN EXCLUSIVE"));
        g.werkzeug("tlViewGraphic");
        ASSERT_TRUE(g.grafik->wartet());
        g.taste(Qt::Key_Escape);
        EXPECT_FALSE(g.grafik->wartet());
        EXPECT_EQ(g.grafik->ladefehler().art, DbFehlerart::Gesperrt);
        EXPECT_EQ(chartDaten().ChartAnzahl, 0);
        EXPECT_EQ(g.status(), "Grafik nicht gelesen – F5 liest sie erneut.");
        EXPECT_TRUE(g.grafik->hinweiszeilen().contains(QDir::toNativeSeparators(g.f.db.path())))
            << g.grafik->hinweiszeilen().join('|').toStdString();
        EXPECT_TRUE(g.grafik->hinweiszeilen().join(' ').contains("Die Datenbank ist gesperrt"))
            << g.grafik->hinweiszeilen().join('|').toStdString();
        if (!fall.sensor)
            testsupport::saveWidgetPng(&g.f.w, QStringLiteral("mainwindow-chart-not-read"));
        ASSERT_TRUE(fuehreAus(g.lesen->fremd, "ROLLBACK"));
        g.taste(Qt::Key_F5);
        EXPECT_FALSE(g.grafik->ladefehler().vorhanden());
        EXPECT_EQ(chartDaten().ChartAnzahl, wahr);

        // Another view ends the wait.
        g.zurTabelle();
        ASSERT_TRUE(fuehreAus(g.lesen->fremd, "BEGIN EXCLUSIVE"));
        g.werkzeug("tlViewGraphic");
        ASSERT_TRUE(g.grafik->wartet());
        g.waehle(QString("D"));
        EXPECT_FALSE(g.grafik->wartet());
        ASSERT_TRUE(fuehreAus(g.lesen->fremd, "ROLLBACK"));
        // The chart's values not read are no sign of the table's view: once
        // that is read, Esc and F5 are the focused widget's own again (F5
        // in the table reads its rows anew).
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !g.f.w.engine().ansichtNichtGelesen() && !tabelle.isReading(); }, 20000));
        EXPECT_FALSE(g.f.w.wartetasten().escAktiv() || g.f.w.wartetasten().f5Aktiv());
        EXPECT_TRUE(g.f.ui.messages().empty()) << g.f.ui.messageTexts().join('|').toStdString();
    }
}

// One read of the disk refused (EIO below SQLite's file layer) at each read
// in turn of the chart's load, its pages read afresh each time: the chart
// shows all of its values, or the notice with the file and the cause and
// no curve; F5 then shows all of them.
TEST(GrafikLesen, AChartWhoseLoadFailsSaysSoAndF5ReadsItWhole) {
    const testsupport::Systemursache &eio = testsupport::systemursache(EIO);
    for (const Fall &fall : kFaelle) {
        SCOPED_TRACE(fall.name);
        Grafiklage g;
        const QString knoten = fall.sensor ? QString("VL%1").arg(g.vl) : QString("MP%1").arg(g.mp);
        const int wahr =
            fall.sensor ? g.werte("SensorMW", "Sensor_ID", g.vl) : g.werte("MP_MW", "MP_ID", g.mp);
        g.waehle(knoten);
        g.werkzeug("tlViewGraphic");
        ASSERT_TRUE(g.f.w.picGraphic()->isVisible());
        const views::RecordSource &tabelle = g.f.w.engine().data();
        ASSERT_TRUE(testsupport::waitUntil(
            [&tabelle] { return !tabelle.isReading() && !tabelle.zaehlt(); }, 20000));
        int gesagt = 0;
        int k = 1;
        for (bool gestoert = true; gestoert; ++k) {
            SCOPED_TRACE(testing::Message() << "read " << k);
            ASSERT_LT(k, 500);
            // dbMain reads every page anew. The
            // chart is started again from its load, as the tool starts it.
            vergissSeiten();
            g.lesen->schicht->stoereLesenAb(k, true, testsupport::SqliteStoerung::Ebene::System);
            g.f.w.ViewGraphic();
            gestoert = g.lesen->schicht->gescheitert() > 0;
            g.lesen->schicht->aufheben();
            // (A refused read may be the table's, on its own connection.)
            if (!g.grafik->ladefehler().vorhanden()) {
                EXPECT_EQ(chartDaten().ChartAnzahl, wahr);
                continue;
            }
            ++gesagt;
            EXPECT_FALSE(g.grafik->wartet());
            EXPECT_EQ(chartDaten().ChartAnzahl, 0);
            EXPECT_EQ(g.status(), "Grafik nicht gelesen – F5 liest sie erneut.");
            const QString hinweis = g.grafik->hinweiszeilen().join('\n');
            EXPECT_TRUE(hinweis.contains(QString::fromUtf8(eio.satz))) << hinweis.toStdString();
            EXPECT_TRUE(hinweis.contains(QDir::toNativeSeparators(g.f.db.path())));
            for (const char *falsch : {"beschädigt", "disk I/O error", "malformed"})
                EXPECT_FALSE(hinweis.contains(QString::fromUtf8(falsch)));
            if (gesagt == 1 && !fall.sensor)
                testsupport::saveWidgetPng(&g.f.w, QStringLiteral("mainwindow-chart-read-failed"));
            g.taste(Qt::Key_F5);
            EXPECT_FALSE(g.grafik->ladefehler().vorhanden());
            EXPECT_EQ(chartDaten().ChartAnzahl, wahr);
            EXPECT_TRUE(chartState().bGrafikInit);
        }
        EXPECT_GT(gesagt, 0);
        // Back in the table, the chart's values not read name no key.
        vergissSeiten();
        g.lesen->schicht->stoereLesenAb(1, true, testsupport::SqliteStoerung::Ebene::System);
        g.f.w.ViewGraphic();
        g.lesen->schicht->aufheben();
        ASSERT_TRUE(g.grafik->ladefehler().vorhanden());
        EXPECT_TRUE(g.f.w.wartetasten().f5Aktiv());
        g.zurTabelle();
        EXPECT_FALSE(g.f.w.wartetasten().f5Aktiv());
        std::cout << "[ fault    ] EIO on one read at each read of " << fall.name
                  << "'s load: " << k - 1 << " loads, " << gesagt << " told as not read"
                  << std::endl;
    }
}

namespace {

// Returns once a window timer due after three of the waits' tries by
// themselves (the table's and the chart's) fired: the window's timers fire
// in the order they are due, however busy the machine is.
bool spaeterAlsDieVersuche() {
    bool gefeuert = false;
    QTimer::singleShot(3 * std::max(views::TableEngine::kNochmalMs, Chart::kNachleseMs),
                       Qt::PreciseTimer, [&gefeuert] { gefeuert = true; });
    return testsupport::waitUntil([&gefeuert] { return gefeuert; }, 60000);
}

}  // namespace

// The chart of the point shown, the user clicks the sensor's node while
// another program holds the file: the node's view and the chart wait
// together, the chart for the sensor's values, and nothing of the point's
// is read meanwhile (the selection names the point again while the node is
// not read). Esc with the focus in the tree ends both waits and neither
// comes back; F5 on the chart once the lock is gone shows the sensor's
// values, and every sign goes. Left to itself, the wait ends with the
// sensor's values once the lock is gone, and every sign goes.
TEST(GrafikLesen, TheNodesViewAndItsChartWaitTogetherAndEscAndF5EndBoth) {
    const testsupport::ScopedLocale deutsch(testsupport::ScopedLocale::deutsch());
    for (const bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc, then F5" : "left to itself");
        Grafiklage g;
        g.f.w.resize(1024, 768);
        const int punktwerte = g.werte("MP_MW", "MP_ID", g.mp);
        const int sensorwerte = g.werte("SensorMW", "Sensor_ID", g.vl);
        ASSERT_NE(punktwerte, sensorwerte);
        g.waehle(QString("MP%1").arg(g.mp));
        g.werkzeug("tlViewGraphic");
        ASSERT_FALSE(g.grafik->wartet());
        ASSERT_EQ(chartDaten().ChartAnzahl, punktwerte);
        // The chart's reads of values other than the sensor's.
        int andereGelesen = 0;
        const QString sensorSql = QString("FROM SensorMW WHERE Sensor_ID = %1 ").arg(g.vl);
        const BeiJederAnweisung spur([&](const QString &sql) {
            andereGelesen += (sql.contains("FROM SensorMW WHERE") && !sql.contains(sensorSql)) ||
                             sql.contains("LEFT JOIN MP_MW");
        });

        ASSERT_TRUE(fuehreAus(g.lesen->fremd, "BEGIN EXCLUSIVE"));
        g.f.tree().setFocus();
        g.waehle(QString("VL%1").arg(g.vl));
        ASSERT_TRUE(g.grafik->wartet());
        ASSERT_TRUE(g.f.w.engine().wartetAufAnsicht());
        EXPECT_TRUE(g.f.w.wartetasten().escAktiv());
        EXPECT_TRUE(g.status().startsWith("Grafik nicht gelesen – kommt von selbst, sobald die "
                                          "Datenbank frei ist (Esc bricht ab)"))
            << g.status().toStdString();
        ASSERT_TRUE(spaeterAlsDieVersuche());
        EXPECT_EQ(andereGelesen, 0) << "other values read for the sensor's node";
        if (esc) {
            testsupport::saveWidgetPng(&g.f.w, "mainwindow-chart-waits-1024x768");
            QTest::keyClick(&g.f.tree(), Qt::Key_Escape);
            EXPECT_FALSE(g.grafik->wartet());
            EXPECT_FALSE(g.f.w.engine().wartetAufAnsicht());
            ASSERT_TRUE(spaeterAlsDieVersuche());
            EXPECT_FALSE(g.grafik->wartet()) << "the wait came back after Esc";
            EXPECT_FALSE(g.f.w.engine().wartetAufAnsicht()) << "the wait came back after Esc";
            EXPECT_EQ(g.grafik->ladefehler().art, DbFehlerart::Gesperrt);
            ASSERT_TRUE(fuehreAus(g.lesen->fremd, "ROLLBACK"));
            QTest::keyClick(g.f.w.picGraphic(), Qt::Key_F5);
        } else {
            ASSERT_TRUE(fuehreAus(g.lesen->fremd, "ROLLBACK"));
            ASSERT_TRUE(testsupport::waitUntil(
                [&] { return !g.grafik->wartet() && !g.f.w.engine().ansichtNichtGelesen(); },
                20000));
        }
        EXPECT_FALSE(g.grafik->ladefehler().vorhanden());
        EXPECT_FALSE(g.f.w.engine().ansichtNichtGelesen());
        EXPECT_EQ(chartDaten().ChartAnzahl, sensorwerte);
        EXPECT_EQ(andereGelesen, 0) << "other values read for the sensor's node";
        EXPECT_EQ(auswahl().SensorID, g.vl);
        EXPECT_TRUE(g.status().isEmpty()) << g.status().toStdString();
        EXPECT_FALSE(g.f.w.statusPanels().text("Tabelle").contains("Nicht gelesen"))
            << g.f.w.statusPanels().text("Tabelle").toStdString();
        EXPECT_FALSE(g.f.w.wartetasten().escAktiv() || g.f.w.wartetasten().f5Aktiv());
        EXPECT_TRUE(g.f.ui.messages().empty()) << g.f.ui.messageTexts().join('|').toStdString();
    }
}

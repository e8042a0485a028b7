// The main window's start and its first screens on the big site database
// (testsupport's BigSiteDb: 100 areas, 1,000 objects, 10,000 points, 500
// sensors, a hundred of them Dualix sensors and a hundred with two
// statistics a day, and the days of readings as they came in), through the
// program's own code:
//   - opening the database (as after a clean end: header, catalogue,
//     version and caches) and building the tree, at two sizes, 400 and
//     1,600 days of readings (some 3 M rows), and on the wide site with the
//     days CORVANE_BENCH_TAGE names (1400: some 30 M rows); beside it the
//     opening that reads every page, as after an unclean end;
//   - the first tick's duplicate removal (the rows added since the last
//     run) with nothing new, and with a day's messages new, some of them
//     received twice;
//   - the object's MESS tab: from the click on the tab to its first screen,
//     with the point list, the series box filled and the latest values
//     loaded, painted in a 1024 x 768 px window.
// On today's site and on one ten times wider (1,000 areas, 10,000 objects,
// 100,000 points, 6,000 sensors, a few days of readings):
//   - the tree at start on the open database, with the statements it runs;
//   - the object's KKS tab: from the click on the tab to its first screen.
// Wall time; counters in ms: median, minimum, 90th percentile, maximum;
// rows and series found.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPixmap>
#include <QSqlQuery>
#include <QTreeWidgetItem>

#include <functional>
#include <memory>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/Hauptfenster.h"
#include "bench/SensorMWDatenbank.h"
#include "bench/Stoppuhr.h"
#include "dialogs/DlgWait.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/NavTree.h"
#include "platform/ScreenMetrics.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Duplikate.h"
#include "sitedb/Globals.h"
#include "testsupport/Anweisungszaehler.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeNeighbours.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewTabs.h"
#include "views/objects/AreaBuilders.h"
#include "views/sensors/SensorBuilders.h"

namespace {

// The big site database with `tage` days of readings.
testsupport::BigSiteDb::Groesse groesse(int tage) {
    testsupport::BigSiteDb::Groesse g;
    g.tage = tage;
    return g;
}

// The wide site with the days of readings CORVANE_BENCH_TAGE names (35
// without it), as a running installation has it.
testsupport::BigSiteDb::Groesse breitMitTagen() {
    const int tage = qEnvironmentVariableIntValue("CORVANE_BENCH_TAGE");
    return testsupport::BigSiteDb::Groesse::breit(tage > 0 ? tage : 35);
}

qint64 zahl(const QString &sql) {
    QSqlQuery q(dbMain());
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

qint64 zeilen() {
    return zahl(QStringLiteral("SELECT (SELECT count(*) FROM SensorMW) + (SELECT count(*) FROM "
                               "SensorStat) + (SELECT count(*) FROM MP_MW)"));
}

using Fenster = bench::Hauptfenster;

void oeffnen(benchmark::State &state, const testsupport::BigSiteDb::Groesse &g,
             DateiPruefung pruefung) {
    testsupport::BigSiteDb big(g, testsupport::BigSiteDb::vorratAusUmgebung());
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    const double dateiMb = double(QFileInfo(big.fixture().path()).size()) / (1024.0 * 1024.0);
    const qint64 anzahl = zeilen();
    Fenster f;
    Programm.sDBPath = big.fixture().path();
    bench::Stoppuhr uhr;
    for (auto _ : state) {
        state.PauseTiming();
        DB_Schliessen();
        state.ResumeTiming();
        uhr.miss([&] {
            if (!Oeffne_Datenbank(pruefung))
                state.SkipWithError("not opened");
            f.w.TreeView1_Build();
        });
    }
    uhr.setzeStreuung(state);
    state.counters["rows"] = double(anzahl);
    state.counters["file_MB"] = dateiMb;
}

void BM_Oeffnen_Baum(benchmark::State &state) {
    oeffnen(state, groesse(int(state.range(0))), DateiPruefung::Kurz);
}
BENCHMARK(BM_Oeffnen_Baum)->Arg(400)->Arg(1600)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_Oeffnen_Baum_JedeSeite(benchmark::State &state) {
    oeffnen(state, groesse(int(state.range(0))), DateiPruefung::Voll);
}
BENCHMARK(BM_Oeffnen_Baum_JedeSeite)
    ->Arg(400)
    ->Arg(1600)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_Oeffnen_Baum_Breit(benchmark::State &state) {
    oeffnen(state, breitMitTagen(), DateiPruefung::Kurz);
}
BENCHMARK(BM_Oeffnen_Baum_Breit)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_Oeffnen_Baum_Breit_JedeSeite(benchmark::State &state) {
    oeffnen(state, breitMitTagen(), DateiPruefung::Voll);
}
BENCHMARK(BM_Oeffnen_Baum_Breit_JedeSeite)->Iterations(3)->Unit(benchmark::kMillisecond);

bool alleDrei(DuplikatUmfang umfang) {
    return Loesche_DoppelteSensorwerte(umfang) && Loesche_DoppelteMesswerte(umfang) &&
           Loesche_DoppelteStatistiken(umfang);
}

// A day's messages after the last day: each table's rows of its last day
// again a day later (point values: the remote ones), and the last `doppelt`
// rows of each table received twice.
bool einTagNeu(int doppelt) {
    const struct {
        const char *name;
        const char *nur;
    } tabellen[] = {{"SensorMW", ""}, {"SensorStat", ""}, {"MP_MW", " AND Messtyp = 2"}};
    for (const auto &t : tabellen) {
        const QString name = QLatin1String(t.name);
        QStringList spalten;
        QSqlQuery q(dbMain());
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(name)))
            return false;
        while (q.next())
            if (q.value(1).toString() != QLatin1String("ID"))
                spalten << q.value(1).toString();
        const QString liste = spalten.join(QStringLiteral(", "));
        QString auswahl = liste;
        auswahl.replace(QStringLiteral("Datum"),
                        QStringLiteral("datetime(Datum, '+1 days') AS Datum"));
        const QString einfuegen =
            QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE Datum >= (SELECT "
                           "substr(max(Datum), 1, 10) FROM %1 WHERE 1%4)%4 ORDER BY ID")
                .arg(name, liste, auswahl, QLatin1String(t.nur));
        if (!q.exec(einfuegen) ||
            !q.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %1 ORDER BY ID DESC "
                                   "LIMIT %3")
                        .arg(name, liste)
                        .arg(doppelt)))
            return false;
    }
    return true;
}

void ersterTick(benchmark::State &state, bool neueNachrichten) {
    testsupport::BigSiteDb big;
    testsupport::ScopedFakeUi ui;
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    installDlgWaitProgress();
    // The removals have run before, at the last start.
    alleDrei(DuplikatUmfang::Alle);
    const qint64 vorher = zeilen();
    qint64 entfernt = 0;
    bench::Stoppuhr uhr;
    for (auto _ : state) {
        state.PauseTiming();
        if (neueNachrichten && !einTagNeu(20))
            state.SkipWithError("new rows not written");
        const qint64 nachFuellen = zeilen();
        state.ResumeTiming();
        uhr.miss([&] {
            if (!alleDrei(DuplikatUmfang::Neu))
                state.SkipWithError("removal failed");
        });
        state.PauseTiming();
        entfernt += nachFuellen - zeilen();
        state.ResumeTiming();
    }
    uhr.setzeStreuung(state);
    state.counters["rows"] = double(vorher);
    state.counters["removed_per_run"] =
        double(entfernt) / double(std::max<size_t>(1, uhr.dauer().size()));
}

void BM_ErsterTick_NichtsNeu(benchmark::State &state) {
    ersterTick(state, false);
}
BENCHMARK(BM_ErsterTick_NichtsNeu)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_ErsterTick_EinTagNeu(benchmark::State &state) {
    ersterTick(state, true);
}
BENCHMARK(BM_ErsterTick_EinTagNeu)->Iterations(30)->Unit(benchmark::kMillisecond);

using bench::grossesObjektGewaehlt;

// The object with 500 points chosen in the tree and its tab `zurueck`
// shown; per iteration the click on its tab `tab` timed up to the painted
// first screen of view `gridTyp`, and tab `zurueck` shown again. `zaehlen`
// adds the counters of the view shown; "statements" counts what the click
// ran.
void tabErsterBildschirm(
    benchmark::State &state, const testsupport::BigSiteDb::Groesse &g, int tab, int zurueck,
    int gridTyp,
    const std::function<void(benchmark::State &, Fenster &, testsupport::BigSiteDb &)> &zaehlen) {
    testsupport::BigSiteDb big(g);
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    Fenster f;
    if (!grossesObjektGewaehlt(f, big)) {
        state.SkipWithError("object not in the tree");
        return;
    }
    f.w.tabs()->select(zurueck);
    QApplication::processEvents();
    bench::Stoppuhr uhr;
    int anweisungen = 0;
    for (auto _ : state) {
        QPixmap bild;  // let go after the timed step
        testsupport::Anweisungszaehler zaehler(big.db());
        uhr.miss([&] {
            f.w.tabs()->select(tab);
            bild = f.w.Grid1()->viewport()->grab();
            benchmark::DoNotOptimize(bild);
        });
        state.PauseTiming();
        anweisungen = zaehler.anzahl();
        if (f.w.engine().state().GridTyp != gridTyp)
            state.SkipWithError("tab not shown");
        state.counters["rows_shown"] = f.w.engine().model().dataRows();
        if (zaehlen)
            zaehlen(state, f, big);
        f.w.tabs()->select(zurueck);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    uhr.setzeStreuung(state);
    state.counters["statements"] = anweisungen;
}

// The MESS tab, with the point list, the series box filled and the latest
// values loaded.
void BM_MessTab_ErsterBildschirm(benchmark::State &state) {
    tabErsterBildschirm(state, testsupport::BigSiteDb::Groesse(), 2, 1, 7,
                        [](benchmark::State &s, Fenster &f, testsupport::BigSiteDb &big) {
                            s.counters["rows_found"] =
                                double(bench::gefundeneZeilen(big.db(), f.w.engine().data().sql()));
                            s.counters["series"] = f.w.cboGrid()->count() - 1;
                        });
}
BENCHMARK(BM_MessTab_ErsterBildschirm)->Iterations(50)->Unit(benchmark::kMillisecond);

// Today's site (0) or the wide one (1); the tree and the tabs read no
// readings, so the wide one gets only a few days of them.
testsupport::BigSiteDb::Groesse breite(int64_t art) {
    return art == 0 ? testsupport::BigSiteDb::Groesse() : testsupport::BigSiteDb::Groesse::breit(3);
}

// The tree built anew on the open database, as at start.
void BM_Baum_Start(benchmark::State &state) {
    testsupport::BigSiteDb big(breite(state.range(0)));
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    Fenster f;
    f.w.TreeView1_Build();
    bench::Stoppuhr uhr;
    int anweisungen = 0;
    for (auto _ : state) {
        testsupport::Anweisungszaehler zaehler(big.db());
        uhr.miss([&] { f.w.TreeView1_Build(); });
        anweisungen = zaehler.anzahl();
    }
    uhr.setzeStreuung(state);
    state.counters["statements"] = anweisungen;
    state.counters["areas"] = f.w.TreeView1()->node(QStringLiteral("D"))->childCount();
    state.counters["sensor_groups"] = f.w.TreeView1()->node(QStringLiteral("S"))->childCount();
}
BENCHMARK(BM_Baum_Start)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMillisecond);

// The KKS tab (the mask data of the object's points).
void BM_KKSTab_ErsterBildschirm(benchmark::State &state) {
    tabErsterBildschirm(state, breite(state.range(0)), 1, 2, 3, {});
}
BENCHMARK(BM_KKSTab_ErsterBildschirm)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);

// The KKS tab of the object with 500 points shown; per iteration the sensor
// drop-down of its first row opened, timed up to the editor with the free
// sensors in it, and closed again without a choice.
void BM_KKSTab_SensorauswahlOeffnen(benchmark::State &state) {
    testsupport::BigSiteDb big(breite(state.range(0)));
    if (!big.ok()) {
        state.SkipWithError("no database");
        return;
    }
    Fenster f;
    if (!grossesObjektGewaehlt(f, big) || f.w.engine().state().GridTyp != 3) {
        state.SkipWithError("KKS tab not shown");
        return;
    }
    QApplication::processEvents();
    views::GridView *grid = f.w.Grid1();
    const QModelIndex zelle =
        f.w.engine().model().index(0, f.w.engine().state().role(views::Role::Sensor));
    grid->setCurrentIndex(zelle);
    bench::Stoppuhr uhr;
    int eintraege = 0;
    for (auto _ : state) {
        uhr.miss([&] { grid->edit(zelle); });
        state.PauseTiming();
        auto *box = qobject_cast<QComboBox *>(grid->indexWidget(zelle));
        if (!box)
            state.SkipWithError("no drop-down");
        else
            eintraege = box->count();
        if (box) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &esc);
        }
        QApplication::processEvents();
        state.ResumeTiming();
    }
    uhr.setzeStreuung(state);
    state.counters["entries"] = eintraege;
}
BENCHMARK(BM_KKSTab_SensorauswahlOeffnen)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    platform::setTwipsPerPixelOverride(15);
    return bench::laufe(argc, argv);
}

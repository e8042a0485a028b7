// The table engine showing the raw readings of all sensors, newest first,
// over a site database of 1 000 000 SensorMW rows of 500 sensors (with the
// index on Datum that the view's order walks). Each iteration builds the
// view (base set-up, columns, query, first block) and paints its first
// screen in a 1000 x 700 px window; the counters give the median, the
// spread and the blocks fetched.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "bench/BenchFenster.h"
#include "bench/BenchMain.h"
#include "bench/SensorMWDatenbank.h"
#include "bench/Stoppuhr.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "views/engine/GridHost.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewBuilders.h"
#include "views/engine/ViewTabs.h"

namespace {

constexpr int kZeilen = 1000000;
constexpr int kSensoren = 500;

views::ViewDef rohwerte() {
    views::ViewDef v = views::viewFrame(10);
    v.gridModus = 1;
    auto spalte = [&](const QString &feld, const QString &titel, int breite,
                      std::optional<views::Role> rolle = std::nullopt) {
        views::ColumnDef c;
        c.dataField = feld;
        c.caption = titel;
        c.width = breite;
        c.alignment = views::Rechts;
        v.addColumn(c, rolle);
    };
    spalte("ID", "ID", 0);
    v.columns.back().visible = false;
    spalte("Datum", "Datum", 90, views::Role::Datum);
    v.columns.back().numberFormat = "dd.MM.yy HH:mm";
    spalte("Serial", "Sensor", 50, views::Role::Sensor);
    v.columns.back().numberFormat = "0000";
    spalte("DC1E", "DC1\rEin", 60, views::Role::Kan1E);
    spalte("DC1A", "DC1\rAus", 60, views::Role::Kan1A);
    spalte("DC2E", "DC2\rEin", 60, views::Role::Kan2E);
    spalte("DC2A", "DC2\rAus", 60, views::Role::Kan2A);
    spalte("AC1", "AC1", 60, views::Role::Kan1AC);
    spalte("AC2", "AC2", 60, views::Role::Kan2AC);
    spalte("MikE", "µV\rEin", 60, views::Role::MikE);
    spalte("MikA", "µV\rAus", 60, views::Role::MikA);
    spalte("MikZ", "Null", 60, views::Role::MikZ);
    v.sql.text = QStringLiteral(
        "SELECT SensorMW.ID, SensorMW.Datum, Sensoren.Serial, SensorMW.DC1E, SensorMW.DC1A, "
        "SensorMW.DC2E, SensorMW.DC2A, SensorMW.AC1, SensorMW.AC2, SensorMW.MikE, SensorMW.MikA, "
        "SensorMW.MikZ FROM SensorMW CROSS JOIN Sensoren ON Sensoren.ID = SensorMW.Sensor_ID "
        "ORDER BY SensorMW.Datum DESC");
    v.deleteTarget = {QStringLiteral("SensorMW"), QStringLiteral("ID")};
    return v;
}

void BM_Rohwerte_ErsterBildschirm(benchmark::State &state) {
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("corvane.mdb"));
    if (!bench::fuelleSensorMW(pfad, kZeilen, kSensoren, 86400)) {
        state.SkipWithError("no database");
        return;
    }
    bench::Fenster fenster;
    fenster.show();
    views::TableEngine engine;
    if (!engine.data().setDatabase(pfad)) {
        state.SkipWithError("no table connection");
        return;
    }
    engine.Grid_Init(&fenster);
    QApplication::processEvents();
    const views::ViewDef def = rohwerte();
    bench::Stoppuhr uhr;
    int bloecke = 0;
    int zeilen = 0;
    for (auto _ : state) {
        QPixmap bild;  // let go after the timed step
        uhr.miss([&] {
            engine.apply(def);
            bild = fenster.grid()->viewport()->grab();
            benchmark::DoNotOptimize(bild);
        });
        bloecke = std::max(bloecke, engine.data().blocksFetched());
        zeilen = engine.model().dataRows();
        // Another view in between, so each build starts from scratch.
        state.PauseTiming();
        engine.apply(views::viewFrame(0));
        state.ResumeTiming();
    }
    if (!uhr.leer()) {
        uhr.setzeStreuung(state);
        state.counters["blocks"] = bloecke;
        state.counters["rows_fetched"] = zeilen;
    }
}
BENCHMARK(BM_Rohwerte_ErsterBildschirm)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}

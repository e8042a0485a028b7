// One screen (50 rows) of the limit analysis view with its clock-mode column
// over a site database of 1 000 000 SensorStat rows of 500 sensors: every
// display text, colour, picture and tip the table asks for, with the clock
// modes looked up afresh (the rows were just loaded). The counters give the
// median and the spread.
#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <QTemporaryDir>

#include <vector>

#include "bench/BenchMain.h"
#include "bench/SensorMWDatenbank.h"
#include "bench/Stoppuhr.h"
#include "views/engine/GridModel.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewBuilders.h"
#include "views/objects/AreaBuilders.h"

namespace {

// Spread over the sensors this makes 1,000,000 / 500 = 2,000 rows for each, one a day from
// 2000-01-01 to 2005-06-22.
constexpr int kZeilen = 1000000;
constexpr int kSensoren = 500;
constexpr int kBildschirm = 50;

// True only if every statement went through: `ok` ends both loops at the first failure and is
// handed back through `neueDatenbank`.
bool fuelle(const QString &pfad) {
    return bench::neueDatenbank(pfad, kSensoren, [](QSqlQuery &q) {
        bool ok = q.prepare(QStringLiteral(
            "INSERT INTO SensorStat (Sensor_ID, Datum, TaktModus) VALUES (?, ?, ?)"));
        const QDate start(2000, 1, 1);
        for (int i = 0; ok && i < kZeilen; ++i) {
            q.addBindValue(1 + i % kSensoren);
            q.addBindValue(start.addDays(i / kSensoren).toString(QStringLiteral("yyyy-MM-dd")) +
                           QStringLiteral(" 00:00:00"));
            // 500 leaves 4 when divided by 8, so a sensor's mode changes from day to day between
            // two values: sensor 1 has 0, 4, 0, 4.
            q.addBindValue(i % 8);
            ok = q.exec();
        }
        // This takes the place of the prepared SensorStat insert in `q`, so the next insert has to
        // be prepared anew.
        ok = ok && q.exec(QStringLiteral(
                       "CREATE TABLE Liste (ID INTEGER PRIMARY KEY, Datum TEXT, VL_ID INTEGER, "
                       "Typ TEXT, Kan1A REAL, Kan1A_Up REAL, Kan1A_Dn REAL, StromE REAL, "
                       "StromE_Up REAL, StromE_Dn REAL)"));
        ok = ok && q.prepare(QStringLiteral(
                       "INSERT INTO Liste VALUES (?, ?, ?, 'LA', ?, -1.2, -0.85, ?, 1, 500)"));
        for (int r = 0; ok && r < kBildschirm; ++r) {
            q.addBindValue(r + 1);
            // The last row falls on day 100 + 49 * 37 = 1913, still within the 2,000 days filled
            // above, so every row's sensor has a SensorStat row on that date.
            q.addBindValue(start.addDays(100 + r * 37).toString(QStringLiteral("yyyy-MM-dd")) +
                           QStringLiteral(" 00:00:00"));
            // Steps of 7 reach 344 at most, so no sensor comes twice on the screen.
            q.addBindValue(1 + (r * 7) % kSensoren);
            // Runs from -0.6 to -1.58 and so passes both limits, -0.85 after row 12 (-0.84) and
            // -1.2 at row 30. StromE likewise starts at 0, below 1, and passes 500 at row 25
            // (512.5).
            q.addBindValue(-0.6 - r * 0.02);
            q.addBindValue(r * 20.5);
            ok = q.exec();
        }
        return ok;
    });
}

views::ViewDef grenzanalyse() {
    views::ViewDef v = views::viewFrame(16);
    v.gridModus = 5;
    auto spalte = [&](const QString &feld, views::Role rolle, const QString &format) {
        views::ColumnDef c;
        c.dataField = feld;
        c.caption = feld;
        c.width = 70;
        c.numberFormat = format;
        c.fetchStyle = true;
        v.addColumn(c, rolle);
    };
    spalte("Datum", views::Role::Datum, QStringLiteral("dd.MM.yy"));
    // No field of the query stands behind this column.
    spalte(QString(), views::Role::Takt, views::kFormatTextEvent);
    spalte("Kan1A", views::Role::Kan1A, QStringLiteral("0.000"));
    spalte("StromE", views::Role::StromE, views::kFormatTextEvent);
    // The limits are read along although no column shows them. The order by ID puts list row r + 1
    // on table row r.
    v.sql.text = QStringLiteral(
        "SELECT ID, Datum, VL_ID, Typ, Kan1A, Kan1A_Up, Kan1A_Dn, StromE, StromE_Up, StromE_Dn "
        "FROM Liste ORDER BY ID");
    return v;
}

void BM_Grenzanalyse_Bildschirm(benchmark::State &state) {
    // Declared before the engine and so destroyed after it: the folder goes only once the engine
    // is gone.
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("corvane.mdb"));
    if (!fuelle(pfad)) {
        state.SkipWithError("no database");
        return;
    }
    views::TableEngine engine;
    if (!engine.data().setDatabase(pfad)) {
        state.SkipWithError("no table connection");
        return;
    }
    // The table starts on the area root view, as in the program.
    views::AreaBuilders area;
    // Holds a pointer to `area`, and must stand before `Grid_Init`, which shows the first view.
    const views::InstalledBuilders installed(&area, nullptr);
    engine.Grid_Init(nullptr);
    engine.apply(grenzanalyse());
    views::GridModel &m = engine.model();
    const int rollen[] = {Qt::DisplayRole, Qt::BackgroundRole, Qt::ForegroundRole,
                          Qt::DecorationRole, Qt::ToolTipRole};
    bench::Stoppuhr uhr;
    for (auto _ : state) {
        state.PauseTiming();
        // Reloads the rows before each pass, outside the measured time, so that no pass profits
        // from the clock modes of the one before.
        engine.refresh();
        state.ResumeTiming();
        uhr.miss([&] {
            for (int r = 0; r < kBildschirm; ++r)
                for (int c = 0; c < m.columnCount(); ++c)
                    for (int rolle : rollen)
                        benchmark::DoNotOptimize(m.data(m.index(r, c), rolle));
        });
    }
    if (!uhr.leer()) {
        uhr.setzeStreuung(state);
        state.counters["queries"] = engine.taktAbfragen();
    }
}
// The count is fixed, so the median comes from 50 passes.
BENCHMARK(BM_Grenzanalyse_Bildschirm)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}

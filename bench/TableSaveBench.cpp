// Saving one edited row of a 10 000-row table view while another connection
// commits a received message every 25 ms: the history of one measuring
// point (10 000 values, newest first) is shown as the table reads it, in
// blocks; each iteration types a comment into one row (a new one each time,
// some of them far down) and writes it. The timed part is taking the value
// into the row and the row's write; the counters give the median, the
// spread and the saves that failed (none may).
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <vector>

#include "bench/BenchMain.h"
#include "bench/SensorMWDatenbank.h"
#include "bench/Stoppuhr.h"
#include "testsupport/TaktSchreiber.h"
#include "views/engine/GridModel.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewBuilders.h"

namespace {

constexpr int kWerte = 10000;
constexpr int kPunkt = 1;
constexpr int kTaktMs = 25;

bool fuelleHistorie(const QString &pfad) {
    return bench::neueDatenbank(pfad, 1, [](QSqlQuery &q) {
        bool ok = q.exec(QStringLiteral("INSERT INTO Eigentuemer (ID, Name) VALUES (1, 'Nord')")) &&
                  q.exec(QStringLiteral("INSERT INTO Schutzobjekte (ID, E_ID, Name) "
                                        "VALUES (1, 1, 'Leitung')")) &&
                  q.exec(QStringLiteral("INSERT INTO Messpunkte (ID, SO_ID, Nummer) "
                                        "VALUES (1, 1, '1')")) &&
                  q.prepare(QStringLiteral("INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kan1E) "
                                           "VALUES (?, ?, 2, ?)"));
        const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
        for (int i = 0; ok && i < kWerte; ++i) {
            q.addBindValue(kPunkt);
            q.addBindValue(start.addSecs(3600LL * i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            q.addBindValue(-0.85 - i * 1e-5);
            ok = q.exec();
        }
        return ok;
    });
}

// The point's history: the value's key (hidden), date, Kan1E and the
// comment, which is written to MP_MW by the value's key.
views::ViewDef historie() {
    views::ViewDef v = views::viewFrame(8);
    v.gridModus = 0;
    v.permissions.allowUpdate = true;
    v.permissions.allowAddNew = false;
    v.permissions.allowDelete = true;
    auto spalte = [&](const QString &feld, int breite) {
        views::ColumnDef c;
        c.dataField = feld;
        c.caption = feld;
        c.width = breite;
        c.locked = true;
        return v.addColumn(c);
    };
    spalte(QStringLiteral("MW_ID"), 0);
    spalte(QStringLiteral("Datum"), 90);
    spalte(QStringLiteral("Kan1E"), 60);
    const int komm = spalte(QStringLiteral("Kommentar"), 150);
    v.columns[static_cast<size_t>(komm)].locked = false;
    v.columns[static_cast<size_t>(komm)].write = views::WriteTarget::to(
        QStringLiteral("MP_MW"), QStringLiteral("Kommentar"), QStringLiteral("MW_ID"));
    v.sql.text = QStringLiteral("SELECT MP_MW.ID AS MW_ID, MP_MW.Datum, MP_MW.Kan1E, "
                                "MP_MW.Kommentar FROM MP_MW WHERE MP_MW.MP_ID = :MP_ID "
                                "ORDER BY MP_MW.Datum DESC");
    v.sql.values = {views::BoundValue::fixed(QStringLiteral("MP_ID"), kPunkt)};
    v.deleteTarget = {QStringLiteral("MP_MW"), QStringLiteral("MW_ID")};
    return v;
}

// What the other connection commits each time: a reading as the receive
// road stores a message (a raw value and the point's value, newest of all).
bool empfangeMessung(QSqlQuery &q, int n) {
    const QString datum = QDateTime(QDate(2030, 1, 1), QTime(0, 0))
                              .addSecs(60LL * n)
                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    auto einfuegen = [&q](const QString &sql, const QVariantList &werte) {
        if (!q.prepare(sql))
            return false;
        for (const QVariant &w : werte)
            q.addBindValue(w);
        return q.exec();
    };
    return einfuegen(QStringLiteral("INSERT INTO SensorMW (Sensor_ID, Datum, DC1E) "
                                    "VALUES (1, ?, 1)"),
                     {datum}) &&
           einfuegen(QStringLiteral("INSERT INTO MP_MW (MP_ID, Datum, Messtyp) VALUES (?, ?, 2)"),
                     {kPunkt, datum});
}

void BM_ZeileSpeichern_WaehrendEmpfang(benchmark::State &state) {
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("corvane.mdb"));
    if (!fuelleHistorie(pfad)) {
        state.SkipWithError("no database");
        return;
    }
    bench::Stoppuhr uhr;
    int fehlgeschlagen = 0;
    int zeilen = 0;
    int commits = 0;
    int empfangsfehler = 0;
    {
        views::TableEngine engine;
        if (!engine.data().setDatabase(pfad)) {
            state.SkipWithError("no table connection");
            return;
        }
        engine.apply(historie());
        views::GridModel &m = engine.model();
        const int komm = 3;
        testsupport::TaktSchreiber empfang(pfad, kTaktMs, empfangeMessung);
        int i = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Rows near the top mostly, every fifth far down the view.
            const int zeile = i % 5 == 4 ? 2000 + (i * 131) % 6000 : (i * 7) % 300;
            engine.data().fetchUpTo(zeile);
            m.syncRows();
            QThread::msleep(3);
            state.ResumeTiming();
            const bool ok = uhr.miss([&] {
                return m.setData(m.index(zeile, komm), QStringLiteral("geprüft %1").arg(i)) &&
                       m.submitRow();
            });
            if (!ok) {
                ++fehlgeschlagen;
                m.revertRow();
            }
            ++i;
        }
        zeilen = m.dataRows();
        commits = empfang.commits();
        empfangsfehler = empfang.fehler();
    }
    uhr.setzeStreuung(state);
    state.counters["failed_saves"] = fehlgeschlagen;
    state.counters["rows_read"] = zeilen;
    state.counters["other_commits"] = commits;
    state.counters["other_failed"] = empfangsfehler;
}
BENCHMARK(BM_ZeileSpeichern_WaehrendEmpfang)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}

// The pipeline potential profile of 5,000 points with a comparison series of
// 5,000 points at 1:5000 (a point every 20 m, 100 km): both series read from
// the database, the pages built with every drawing step and written to a PDF
// file. The counters give the median and the spread of one build plus write,
// and the page count.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include "bench/BerichtMessen.h"
#include "printing/PlotReport.h"
#include "printing/PlotZeichnung.h"
#include "sitedb/Datenbank.h"
#include "testsupport/ScopedSelection.h"
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Rows per series; fuelle writes two series, so W holds 10,000 rows.
constexpr int kPunkte = 5000;

// Creates W and fills it with series 7 and 8; false as soon as the table, an insert or the commit
// fails.
bool fuelle(QSqlDatabase &db) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE TABLE W (ID INTEGER PRIMARY KEY, MessreiheID INTEGER, "
                               "Nummer TEXT, Typ TEXT, Meter REAL, Ort TEXT, Section INTEGER, "
                               "DN REAL, Kan1E REAL, Kan1A REAL, StromE REAL, Res REAL)")))
        return false;
    // One transaction spans all 10,000 inserts; otherwise SQLite would commit each of them on its
    // own.
    db.transaction();
    q.prepare(
        QStringLiteral("INSERT INTO W (MessreiheID, Nummer, Typ, Meter, Ort, Section, DN, "
                       "Kan1E, Kan1A, StromE, Res) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int reihe : {7, 8}) {
        // Lifts series 7 by 0.05 so that its curves don't coincide with those of series 8: at i =
        // 45 Kan1E is -1.15 against -1.2.
        const double verschiebung = reihe == 7 ? 0.05 : 0.0;
        for (int i = 1; i <= kPunkte; ++i) {
            // Values are bound by position, so these calls must keep the order of the column list
            // above.
            q.addBindValue(reihe);
            q.addBindValue(QString::number(i));
            q.addBindValue(i % 10 == 5 ? QStringLiteral("LA") : QStringLiteral("ST"));
            // Runs from 3020 at i = 1 to 103000 at i = 5000.
            q.addBindValue(3000 + 20 * i);
            q.addBindValue(i % 7 == 0 ? QStringLiteral("Flur %1").arg(i) : QString());
            q.addBindValue(i % 10 == 1 ? 1 : 0);
            q.addBindValue(150);
            q.addBindValue(-1.2 - (i % 9) * 0.02 + verschiebung);
            q.addBindValue(-0.9 - (i % 5) * 0.02 + verschiebung);
            // Only the LA points (i = 5, 15, 25 and so on) carry a current; the ST points store
            // NULL.
            q.addBindValue(i % 10 == 5 ? QVariant(12.5) : QVariant());
            q.addBindValue(800 + i % 1200);
            if (!q.exec())
                return false;
        }
    }
    return db.commit();
}

void BM_Potentialplot(benchmark::State &state) {
    // Lies_ReportRows is handed no connection, so the database is registered under the main one's
    // name.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kDbMainName);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open() || !fuelle(db)) {
        state.SkipWithError("database not made");
        return;
    }
    testsupport::ScopedSelection auswahlScope;
    auswahl().SObjektKommentar = QStringLiteral("Leitung Nord, 4711");
    auswahl().Skrit = QStringLiteral("850");
    printing::PlotOptionen opt;
    opt.scale = 5000;
    opt.textRow = 1;
    opt.compare = true;
    opt.compareId = 7;
    // Draws series 8, with 7 as its comparison.
    opt.query.sql =
        QStringLiteral("SELECT * FROM W WHERE MessreiheID = :MessreiheID ORDER BY Meter");
    opt.query.values = {{QStringLiteral("MessreiheID"), 8}};
    size_t zeilen = 0;
    // The rows are read inside the callback, so every call includes the query; zeilen keeps the
    // count of the last call.
    bench::berichtMessen(state, [&opt, &zeilen](printing::PrintDoc &doc) {
        const ReportRows rows = Lies_ReportRows(opt.query);
        zeilen = rows.rows.size();
        printing::PlotReport report(doc, opt);
        report.zeichner = printing::plotZeichnung();
        return report.Print_Plot(rows);
    });
    // Still 0 if the query gave nothing, and an empty plot would be no measurement.
    if (zeilen == 0)
        state.SkipWithError("no row read");
    state.counters["rows"] = double(zeilen);
}

BENCHMARK(BM_Potentialplot)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}

// The area export of an area with 500 points, each with a linked sensor (99
// of them with a second one) and 200 days of remote values (100,000
// values), written with every value marked as exported. The value records
// counted are those the file holds. Each repetition runs once; median,
// minimum, 90th percentile and maximum over the repetitions.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"
#include "bench/Taktluecke.h"

#include <QFile>
#include <QSqlQuery>

#include "exchange/Bereichsexport.h"
#include "sitedb/Datenbank.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"

namespace {

struct Grossbereich {
    testsupport::BigSiteDb big;
    qint64 werte = 0;

    static testsupport::BigSiteDb::Groesse groesse() {
        testsupport::BigSiteDb::Groesse g;
        g.bereiche = 1;
        g.objekte = 1;
        g.punkte = 500;
        g.grossesObjekt = 500;
        g.sensoren = 500;
        g.tage = 200;
        g.reihenJeObjekt = 0;
        return g;
    }

    Grossbereich() : big(groesse()) {
        DBAdd_IsExported();
        // The sensors' own days vary (two channels, some stopped sending):
        // every point gets a remote value on each of the days instead.
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, QStringLiteral("DELETE FROM MP_MW WHERE Messtyp = 2"));
        SqlAusfuehren(
            q,
            QStringLiteral(
                "WITH RECURSIVE t(d) AS (SELECT 0 UNION ALL SELECT d + 1 FROM t WHERE d + 1 < ?) "
                "INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kan1E, Kan1A, Kan2E, Kan2A, StromE, "
                "StromA) SELECT m.ID, date(?, '-' || t.d || ' days') || printf(' 06:%02d:00', "
                "m.ID % 60), 2, -0.5 - ((m.ID * 7 + t.d) % 40) / 100.0, "
                "-0.95 + ((m.ID * 3 + t.d) % 12) / 100.0, -1.1, -0.95, 0.5, 0.4 "
                "FROM Messpunkte AS m CROSS JOIN t WHERE m.SO_ID = ? ORDER BY t.d DESC, m.ID"),
            {groesse().tage, groesse().heute.toString(Qt::ISODate),
             testsupport::BigSiteDb::kGrossesObjekt});
        if (SqlAusfuehren(q, QStringLiteral("SELECT COUNT(*) FROM MP_MW WHERE Messtyp = 2")) &&
            q.next())
            werte = q.value(0).toLongLong();
    }
};

void BM_Bereichsexport(benchmark::State &state) {
    static Grossbereich g;
    testsupport::ScopedFakeUi ui;
    exchange::Bereichsexportoptionen o;
    o.bis = g.big.groesse().heute;
    o.von = o.bis.addDays(1 - g.big.groesse().tage);
    const QString pfad = g.big.fixture().folder() + QStringLiteral("/Bereich.cvd");
    if (g.werte != qint64(g.big.groesse().punkte) * g.big.groesse().tage) {
        state.SkipWithError("the area does not hold a value per point and day");
        return;
    }
    // Every repetition marks every value anew.
    QSqlQuery q(dbMain());
    SqlAusfuehren(q, QStringLiteral("UPDATE MP_MW SET IsExported = NULL"));
    bench::Lebendmessung fenster;
    for (auto _ : state)
        fenster.miss([&] {
            benchmark::DoNotOptimize(exchange::Schreibe_BereichExport(
                testsupport::BigSiteDb::kBereichDesGrossenObjekts, pfad, o));
        });
    if (ui.count(testsupport::UiCall::MsgBox) != 0)
        state.SkipWithError("the export failed");
    // The value records of the last file written.
    qint64 geschrieben = 0;
    QFile datei(pfad);
    if (datei.open(QIODevice::ReadOnly)) {
        const QByteArray inhalt = datei.readAll();
        geschrieben = inhalt.count("\r\n[Values]\r\n") + inhalt.count("\r\n[ValuesMM]\r\n");
    }
    if (geschrieben != g.werte)
        state.SkipWithError("the file does not hold each value once");
    state.counters["werte"] = double(geschrieben);
    fenster.setzeZaehler(state);
    state.SetItemsProcessed(state.iterations() * geschrieben);
}

BENCHMARK(BM_Bereichsexport)->Apply(bench::streuung);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}

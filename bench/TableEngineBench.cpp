// The table engine showing the raw readings of all sensors, newest first,
// over a site database of 1 000 000 SensorMW rows of 500 sensors (with the
// index on Datum that the view's order walks). Each iteration builds the
// view (base set-up, columns, query, first block) and paints its first
// screen in a 1000 x 700 px window; the counters give the median, the
// spread and the blocks fetched.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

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

class Fenster : public QWidget, public views::GridHost {
public:
    Fenster() {
        auto *l = new QVBoxLayout(this);
        m_tabs = new views::ViewTabs(this);
        m_grid = new views::GridView(this);
        l->addWidget(m_tabs);
        l->addWidget(m_grid, 1);
        resize(1000, 700);
    }
    views::GridView *grid() override { return m_grid; }
    views::ViewTabs *tabs() override { return m_tabs; }
    void showHeader(const views::HeaderDef &) override {}
    void setHeadingVisible(bool) override {}
    void setControlVisible(views::GridControl, bool) override {}
    void resetGridControls() override {}
    void Menu_Refresh() override {}
    void TabStrip1_Resize() override {}
    void chkGrid2_Click() override {}
    int Get_MaxColors() override { return 9999; }

private:
    views::GridView *m_grid;
    views::ViewTabs *m_tabs;
};

bool fuelle(const QString &pfad) {
    QString fehler;
    if (!schema::createStartDatabase(pfad, &fehler)) {
        std::fprintf(stderr, "%s\n", qPrintable(fehler));
        return false;
    }
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fuellen");
        db.setDatabaseName(pfad);
        ok = db.open() && schema::configureConnection(db);
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("BEGIN"));
        ok = ok && q.prepare(QStringLiteral("INSERT INTO Sensoren (ID, Serial) VALUES (?, ?)"));
        for (int s = 1; ok && s <= kSensoren; ++s) {
            q.addBindValue(s);
            q.addBindValue(1000 + s);
            ok = q.exec();
        }
        ok = ok && q.prepare(QStringLiteral(
                       "INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, DC2E, DC1A, DC2A, AC1, AC2, "
                       "MikE, MikA, MikZ, Modus, Netz, MWIndex) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        for (int i = 0; ok && i < kZeilen; ++i) {
            // 500 sensors, one reading each per day, a minute apart.
            const int sensor = 1 + i % kSensoren;
            const QDateTime t = start.addSecs(qint64(i / kSensoren) * 86400 + (i % kSensoren) * 60);
            q.addBindValue(sensor);
            q.addBindValue(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            for (int k = 0; k < 6; ++k)
                q.addBindValue(-8501.0 - k * 10 - (i % 7));
            q.addBindValue(120.0);
            q.addBindValue(80.0);
            q.addBindValue(3.0);
            q.addBindValue(64);
            q.addBindValue(-1);
            q.addBindValue(i % 24);
            ok = q.exec();
        }
        ok =
            ok &&
            q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS SensorMW_Datum ON SensorMW (Datum)"));
        ok = ok && q.exec(QStringLiteral("COMMIT")) && q.exec(QStringLiteral("ANALYZE"));
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase("fuellen");
    return ok;
}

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

double perzentil(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

void BM_Rohwerte_ErsterBildschirm(benchmark::State &state) {
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("corvane.mdb"));
    if (!fuelle(pfad)) {
        state.SkipWithError("no database");
        return;
    }
    Fenster fenster;
    fenster.show();
    views::TableEngine engine;
    if (!engine.data().setDatabase(pfad)) {
        state.SkipWithError("no table connection");
        return;
    }
    engine.Grid_Init(&fenster);
    QApplication::processEvents();
    const views::ViewDef def = rohwerte();
    std::vector<double> dauer;
    int bloecke = 0;
    int zeilen = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.apply(def);
        const QPixmap bild = fenster.grid()->viewport()->grab();
        benchmark::DoNotOptimize(bild);
        dauer.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        bloecke = std::max(bloecke, engine.data().blocksFetched());
        zeilen = engine.model().dataRows();
        // Another view in between, so each build starts from scratch.
        state.PauseTiming();
        engine.apply(views::viewFrame(0));
        state.ResumeTiming();
    }
    if (!dauer.empty()) {
        state.counters["median_ms"] = perzentil(dauer, 0.5);
        state.counters["min_ms"] = perzentil(dauer, 0.0);
        state.counters["p90_ms"] = perzentil(dauer, 0.9);
        state.counters["max_ms"] = perzentil(dauer, 1.0);
        state.counters["blocks"] = bloecke;
        state.counters["rows_fetched"] = zeilen;
    }
}
BENCHMARK(BM_Rohwerte_ErsterBildschirm)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

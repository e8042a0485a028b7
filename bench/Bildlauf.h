#pragma once
// A table scrolled down as a user drags the scroll bar's thumb to the
// bottom again and again: each drag lets the view ask for the next block,
// and the next drag comes once that block's rows are shown. A 5 ms timer of
// the window thread runs all the while: its longest gap is the longest time
// the window did not answer. Then the rows shown are compared, field by
// field as text and in order, with the rows of the table's query run whole
// in one statement (read row by row, so the comparison holds no second copy
// of a long list).
//
//   const bench::Bildlauf lauf = bench::bildlauf(tabelle, db);
//   lauf.setzeZaehler(state);      // "scroll_" counters
//   if (!lauf.fehler.empty()) state.SkipWithError(lauf.fehler.c_str());
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchFenster.h"
#include "bench/Stoppuhr.h"
#include "bench/Taktluecke.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/SqlEquivalence.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"

namespace bench {

// The big site of argument `breit`, made once for all benchmarks of that
// size (the benchmarks run size by size; only one site is open at a time)
// and let go with the application. CORVANE_BENCH_TAGE=2000 gives the wide
// site a history as long as a running installation's (some 30 M rows; it
// takes a while to make).
inline testsupport::BigSiteDb &site(bool breit) {
    static std::unique_ptr<testsupport::BigSiteDb> offen;
    static bool offenBreit = false;
    if (!offen || offenBreit != breit) {
        if (!offen)
            qAddPostRoutine([] { offen.reset(); });
        offen.reset();
        const int tage = qEnvironmentVariableIntValue("CORVANE_BENCH_TAGE");
        offen = std::make_unique<testsupport::BigSiteDb>(
            breit ? testsupport::BigSiteDb::Groesse::breit(tage > 0 ? tage : 35)
                  : testsupport::BigSiteDb::Groesse(),
            testsupport::BigSiteDb::vorratAusUmgebung());
        offenBreit = breit;
    }
    return *offen;
}

// The resident memory of the process in MB (Linux; -1 elsewhere).
inline double residentMb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> teile = f.readAll().split(' ');
    if (teile.size() < 2)
        return -1;
    return double(teile.at(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Bildlauf {
    // Per block: ms from the drag to the block's last row shown.
    std::vector<double> bloecke;
    // The longest gap of the window thread's timer in ms, and where it
    // ended (s from the start).
    double luecke = 0;
    double lueckeEndeS = 0;
    double dauerS = 0;
    qint64 zeilen = 0;
    // Drags that asked for nothing (the view did not ask): the block was
    // asked for directly.
    int ohneAnfrage = 0;
    // The resident memory after the list was scrolled.
    double speicherMb = 0;
    // Why the run is refused; empty when the rows are those of the query.
    std::string fehler;

    void setzeZaehler(benchmark::State &state) const {
        state.counters["scroll_rows"] = double(zeilen);
        state.counters["scroll_blocks"] = double(bloecke.size());
        state.counters["scroll_s"] = dauerS;
        state.counters["scroll_gap_ms"] = luecke;
        state.counters["scroll_gap_at_s"] = lueckeEndeS;
        state.counters["scroll_rss_MB"] = speicherMb;
        if (ohneAnfrage > 0)
            state.counters["scroll_direct"] = ohneAnfrage;
        setzeStreuung(state, bloecke, "scroll_block_");
    }
};

// The rows the table shows against the rows of its query run whole on `db`
// (the first rows alone when the table is not at its end): empty when they
// are the same, else where they part.
inline std::string vergleicheMitGanzerAbfrage(const views::RecordSource &s, QSqlDatabase db) {
    const bool ganz = s.atEnd();
    QVariantList werte;
    QStringList fehlend;
    const QString text = s.sql().positional(&werte, &fehlend);
    if (!fehlend.isEmpty())
        return "no value for " + fehlend.join(", ").toStdString();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(text);
    for (const QVariant &v : werte)
        q.addBindValue(v);
    if (!ok || !q.exec())
        return "the list's query did not run whole: " + q.lastError().text().toStdString();
    const int felder = q.record().count();
    qint64 anders = 0;
    qint64 erste = -1;
    qint64 i = 0;
    for (; (ganz || i < s.rowCount()) && q.next(); ++i) {
        std::vector<QVariant> zeile;
        zeile.reserve(static_cast<size_t>(felder));
        for (int f = 0; f < felder; ++f)
            zeile.push_back(q.isNull(f) ? QVariant() : q.value(f));
        if (i < s.rowCount() &&
            testsupport::rowText(zeile) == testsupport::rowText(s.rowValues(int(i))))
            continue;
        ++anders;
        if (erste < 0)
            erste = i;
    }
    if (q.lastError().isValid())
        return "the list's query did not run whole: " + q.lastError().text().toStdString();
    if (ganz && i < s.rowCount()) {
        anders += s.rowCount() - i;
        if (erste < 0)
            erste = i;
    }
    if (anders == 0)
        return std::string();
    return QStringLiteral("scrolled down the list differs from its query run whole in %1 rows "
                          "(%2 shown, %3 in the query), from row %4 on")
        .arg(anders)
        .arg(s.rowCount())
        .arg(i)
        .arg(erste)
        .toStdString();
}

// Scrolls the table `t` shows down to its end (or `hoechstens` rows) and
// compares its rows with its query run whole on `db`.
inline Bildlauf bildlauf(Tabelle &t, QSqlDatabase db,
                         int hoechstens = std::numeric_limits<int>::max()) {
    Bildlauf b;
    views::GridView *g = t.fenster.grid();
    views::GridModel *m = g->gridModel();
    views::RecordSource &s = t.engine.data();
    QScrollBar *leiste = g->verticalScrollBar();
    Taktluecke takt;
    const auto anfang = std::chrono::steady_clock::now();
    takt.start();
    while (!s.atEnd() && s.rowCount() < hoechstens) {
        const int vorher = s.rowCount();
        const auto start = std::chrono::steady_clock::now();
        leiste->setValue(leiste->maximum());
        if (!s.isReading() && !s.atEnd() && s.rowCount() == vorher) {
            ++b.ohneAnfrage;
            m->fetchMore(QModelIndex());
        }
        while (s.isReading() || (s.rowCount() == vorher && !s.atEnd()))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        b.bloecke.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (s.rowCount() == vorher && !s.atEnd()) {
            b.fehler = "a block brought no rows";
            break;
        }
    }
    b.luecke = takt.stopp();
    b.lueckeEndeS = takt.laengsteEnde() / 1000.0;
    b.dauerS = std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
    b.zeilen = s.rowCount();
    b.speicherMb = residentMb();
    if (b.fehler.empty() && !s.lastError().isEmpty())
        b.fehler = "reading the list stopped: " + s.lastError().toStdString();
    if (b.fehler.empty())
        b.fehler = vergleicheMitGanzerAbfrage(s, db);
    return b;
}

}  // namespace bench

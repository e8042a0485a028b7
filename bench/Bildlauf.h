#pragma once
// A long list shown by the table and gone through as a user does: from its
// first screen Ctrl+End to the last rows (the list counted meanwhile), back
// to the top, and then down screen by screen in steps of kSchritt rows, so
// that every row is read (to the end or to `hoechstens` rows). A 5 ms timer
// of the window thread runs all the while: its longest gap is the longest
// time the window did not answer. Every screen's rows are compared, field
// by field as text, with the rows of the table's query run whole in one
// statement (read along as the table goes down, so the comparison holds no
// copy of a long list); the last screen's with the query's last rows.
// The memory: the process's resident memory at the first screen and the
// peak above it while the list is gone through (the kernel's high water
// mark, set back at the first screen), and the rows the table held at most.
//
//   const bench::Bildlauf lauf = bench::bildlauf(tabelle, db);
//   lauf.setzeZaehler(state);      // "scroll_" counters
//   if (!lauf.fehler.empty()) state.SkipWithError(lauf.fehler.c_str());
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench/BenchFenster.h"
#include "bench/GrosseSite.h"
#include "bench/Speicherspitze.h"
#include "bench/Stoppuhr.h"
#include "bench/Taktluecke.h"
#include "testsupport/BigSiteDb.h"
#include "testsupport/SqlEquivalence.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"

namespace bench {

// Resident memory of the process, and its peak since the last reset, in MB
// (Linux; -1 elsewhere).
inline double residentMb() {
    return double(Speicherspitze::kb("VmRSS")) / 1024.0;
}
inline double spitzeMb() {
    return double(Speicherspitze::kb("VmHWM")) / 1024.0;
}
// Sets the peak back to the present; false where it cannot be.
inline bool spitzeZuruecksetzen() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The rows of a query run whole, read along in order: row `i` asked for
// after row `j < i` costs the rows between.
class GanzeAbfrage {
public:
    GanzeAbfrage(QSqlDatabase db, const views::SqlDef &sql, qint64 offset = 0) : m_q(db) {
        QVariantList werte;
        QStringList fehlend;
        QString text = sql.positional(&werte, &fehlend);
        if (!fehlend.isEmpty()) {
            m_fehler = "no value for " + fehlend.join(", ").toStdString();
            return;
        }
        if (offset > 0) {
            text += QStringLiteral(" LIMIT -1 OFFSET ?");
            werte << offset;
        }
        m_pos = offset - 1;
        m_q.setForwardOnly(true);
        bool ok = m_q.prepare(text);
        for (const QVariant &v : werte)
            m_q.addBindValue(v);
        if (!ok || !m_q.exec())
            m_fehler = "the list's query did not run whole: " + m_q.lastError().text().toStdString();
    }
    const std::string &fehler() const { return m_fehler; }
    // Row `i` as text; empty past the query's end.
    QString zeile(qint64 i) {
        while (m_pos < i && m_fehler.empty()) {
            if (!m_q.next()) {
                if (m_q.lastError().isValid())
                    m_fehler = "the list's query did not run whole: " +
                               m_q.lastError().text().toStdString();
                return QString();
            }
            ++m_pos;
        }
        if (m_pos != i)
            return QString();
        std::vector<QVariant> z;
        const int felder = m_q.record().count();
        z.reserve(size_t(felder));
        for (int f = 0; f < felder; ++f)
            z.push_back(m_q.isNull(f) ? QVariant() : m_q.value(f));
        return testsupport::rowText(z);
    }

private:
    QSqlQuery m_q;
    qint64 m_pos = -1;
    std::string m_fehler;
};

struct Bildlauf {
    // Rows a step down goes.
    static constexpr int kSchritt = 4 * views::RecordSource::kBlockSize;

    // Ctrl+End from the first screen to the last rows shown (ms), to the
    // list's length known (counted), and the length it found.
    double endeMs = -1;
    double gezaehltMs = -1;
    qint64 laenge = 0;
    // The query's last block alone: its last kBlockSize rows read in one
    // statement (LIMIT ... OFFSET), as the shell reads them (ms): before
    // Ctrl+End (the first time, the file perhaps not yet in the system's
    // cache) and after it (under the cache Ctrl+End found).
    double letzterBlockVorherMs = -1;
    double letzterBlockMs = -1;
    // Per step down: ms from the scroll to the step's rows shown.
    std::vector<double> schritte;
    // The longest gap of the window thread's timer in ms, and where it
    // ended (s from the start).
    double luecke = 0;
    double lueckeEndeS = 0;
    double dauerS = 0;
    // Rows gone through, and held at most.
    qint64 zeilen = 0;
    int gehalten = 0;
    // Resident memory at the first screen, its peak above that while the
    // list was gone through, and the resident memory afterwards (MB).
    double ersterSchirmMb = 0;
    double spitzeUeberMb = -1;
    double danachMb = 0;
    // Why the run is refused; empty when every screen showed the rows of
    // the query.
    std::string fehler;

    void setzeZaehler(benchmark::State &state) const {
        state.counters["scroll_end_ms"] = endeMs;
        state.counters["scroll_end_counted_ms"] = gezaehltMs;
        state.counters["scroll_last_block_alone_before_ms"] = letzterBlockVorherMs;
        state.counters["scroll_last_block_alone_ms"] = letzterBlockMs;
        state.counters["scroll_length"] = double(laenge);
        state.counters["scroll_rows"] = double(zeilen);
        state.counters["scroll_steps"] = double(schritte.size());
        state.counters["scroll_s"] = dauerS;
        state.counters["scroll_gap_ms"] = luecke;
        state.counters["scroll_gap_at_s"] = lueckeEndeS;
        state.counters["scroll_held_rows"] = gehalten;
        state.counters["scroll_first_screen_rss_MB"] = ersterSchirmMb;
        state.counters["scroll_peak_above_MB"] = spitzeUeberMb;
        state.counters["scroll_rss_after_MB"] = danachMb;
        setzeStreuung(state, schritte, "scroll_step_");
    }
};

// The last `n` rows of the query `sql` of `laenge` rows read alone, in one
// statement with their LIMIT and OFFSET: the time in ms (-1 when it
// failed).
inline double letzteZeilenAllein(QSqlDatabase db, const views::SqlDef &sql, qint64 laenge,
                                 int n = views::RecordSource::kBlockSize) {
    QVariantList werte;
    QStringList fehlend;
    const QString text = sql.positional(&werte, &fehlend);
    if (!fehlend.isEmpty() || laenge <= 0)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(text + QStringLiteral(" LIMIT ? OFFSET ?"));
    for (const QVariant &v : werte)
        q.addBindValue(v);
    q.addBindValue(n);
    q.addBindValue(std::max<qint64>(0, laenge - n));
    ok = ok && q.exec();
    int zeilen = 0;
    while (ok && q.next()) {
        for (int f = 0; f < q.record().count(); ++f)
            benchmark::DoNotOptimize(q.value(f));
        ++zeilen;
    }
    const double dauer =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    return ok && zeilen > 0 ? dauer : -1;
}

// The rows on screen of `g`: first and last (-1, -1 for none).
inline std::pair<int, int> schirm(views::GridView &g) {
    const views::GridModel *m = g.gridModel();
    const int erste = g.rowAt(0);
    int letzte = g.rowAt(g.viewport()->height() - 1);
    if (letzte < 0)
        letzte = m->dataRows() - 1;
    return {erste, std::min(letzte, m->dataRows() - 1)};
}

// Lets the window's events run until `fertig` holds (false after 10 min).
inline bool warte(const std::function<bool()> &fertig) {
    QTimer wecker;
    wecker.start(10);
    const auto bis = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (!fertig()) {
        if (std::chrono::steady_clock::now() > bis)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The rows on screen are shown with their values (or reading them failed).
inline bool schirmDa(views::GridView &g) {
    const views::RecordSource &s = g.gridModel()->source();
    if (!s.lastError().isEmpty())
        return true;
    const auto [erste, letzte] = schirm(g);
    for (int r = std::max(0, erste); r <= letzte; ++r)
        if (!s.hat(r))
            return false;
    return true;
}

// What differs between the screen of `g`, which should show the list's
// last rows, and the last rows of its query run on `db`; empty when
// nothing does.
inline std::string letzterSchirmAnders(views::GridView &g, QSqlDatabase db) {
    const views::RecordSource &s = g.gridModel()->source();
    const auto [erste, letzte] = schirm(g);
    if (!s.laenge() || letzte != *s.laenge() - 1)
        return "the table does not show the last row";
    GanzeAbfrage ende(db, s.sql(), erste);
    for (int r = erste; r <= letzte; ++r)
        if (testsupport::rowText(s.rowValues(r)) != ende.zeile(r))
            return "the last rows differ from those of the query at row " + std::to_string(r);
    return ende.fehler();
}

inline void taste(views::GridView &g, Qt::Key k, Qt::KeyboardModifiers mod) {
    QKeyEvent e(QEvent::KeyPress, k, mod);
    QCoreApplication::sendEvent(&g, &e);
}

// Goes through the list the table `t` shows as described above and
// compares its rows with its query run whole on `db`.
inline Bildlauf bildlauf(Tabelle &t, QSqlDatabase db,
                         int hoechstens = std::numeric_limits<int>::max()) {
    Bildlauf b;
    views::GridView *g = t.fenster.grid();
    views::RecordSource &s = t.engine.data();
    QScrollBar *leiste = g->verticalScrollBar();
    QCoreApplication::processEvents();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    b.ersterSchirmMb = residentMb();
    const bool spitze = spitzeZuruecksetzen();
    const auto anfang = std::chrono::steady_clock::now();
    const auto ms = [](std::chrono::steady_clock::time_point seit) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - seit)
            .count();
    };
    // The window's gaps are timed while the table works, not while the
    // rows are compared (the query run whole takes the window thread a
    // while at its start).
    Taktluecke takt;
    double taktAb = 0;
    const auto startTakt = [&] {
        taktAb = ms(anfang);
        takt.start();
    };
    const auto stoppTakt = [&] {
        const double l = takt.stopp();
        if (l > b.luecke) {
            b.luecke = l;
            b.lueckeEndeS = (taktAb + takt.laengsteEnde()) / 1000.0;
        }
    };
    const auto fehlschlag = [&](const std::string &was) {
        if (b.fehler.empty())
            b.fehler = was + (s.lastError().isEmpty()
                                  ? std::string()
                                  : ": " + s.lastError().toStdString());
    };

    // The query's last block alone, its length counted as the table
    // counts it.
    {
        QSqlQuery q(db);
        QVariantList werte;
        const QString text = s.sql().positional(&werte);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(views::ohneReihenfolge(text)));
        for (const QVariant &v : werte)
            q.addBindValue(v);
        if (q.exec() && q.next())
            b.letzterBlockVorherMs = letzteZeilenAllein(db, s.sql(), q.value(0).toLongLong());
    }

    // Ctrl+End: the last rows, once the list is counted.
    startTakt();
    auto start = std::chrono::steady_clock::now();
    taste(*g, Qt::Key_End, Qt::ControlModifier);
    if (!warte([&] {
            if (b.gezaehltMs < 0 && s.laenge())
                b.gezaehltMs = ms(start);
            return !g->wartetAufsEnde() && schirmDa(*g);
        }) ||
        !s.lastError().isEmpty() || !s.laenge())
        fehlschlag("Ctrl+End did not show the last rows");
    b.endeMs = ms(start);
    stoppTakt();
    b.laenge = s.laenge().value_or(-1);
    b.gehalten = s.gehalteneZeilen();
    if (b.fehler.empty()) {
        const std::string anders = letzterSchirmAnders(*g, db);
        if (!anders.empty())
            fehlschlag("after Ctrl+End " + anders);
        b.letzterBlockMs = letzteZeilenAllein(db, s.sql(), b.laenge);
    }

    // Back to the top, and down screen by screen.
    GanzeAbfrage ganz(db, s.sql());
    startTakt();
    taste(*g, Qt::Key_Home, Qt::ControlModifier);
    warte([&] { return schirmDa(*g); });
    const qint64 bis = std::min<qint64>(b.laenge, hoechstens);
    int geprueft = -1;  // rows compared so far
    for (qint64 oben = 0; b.zeilen < bis && b.fehler.empty(); oben += Bildlauf::kSchritt) {
        // The last step shows the last rows.
        if (oben >= bis && leiste->value() == leiste->maximum())
            break;
        start = std::chrono::steady_clock::now();
        leiste->setValue(int(oben));
        if (!warte([&] { return schirmDa(*g); }) || !s.lastError().isEmpty()) {
            fehlschlag("a screen's rows did not come at row " + std::to_string(oben));
            break;
        }
        b.schritte.push_back(ms(start));
        b.gehalten = std::max(b.gehalten, s.gehalteneZeilen());
        const auto [erste, letzte] = schirm(*g);
        for (int r = std::max(erste, geprueft + 1); r <= letzte && b.fehler.empty(); ++r)
            if (testsupport::rowText(s.rowValues(r)) != ganz.zeile(r))
                fehlschlag("scrolled down the list differs from its query run whole at row " +
                           std::to_string(r));
        geprueft = std::max(geprueft, letzte);
        b.zeilen = letzte + 1;
    }
    stoppTakt();
    if (!ganz.fehler().empty())
        fehlschlag(ganz.fehler());
    b.dauerS = ms(anfang) / 1000.0;
    b.spitzeUeberMb = spitze ? spitzeMb() - b.ersterSchirmMb : -1;
    b.danachMb = residentMb();
    return b;
}

// The thumb of a list's scroll bar pressed on its first screen, dragged to
// the bottom and held there until the scroll bar spans the whole list
// (counted), then let go: the times from the press and from the release
// to the last screen's values (ms), the window timer's longest gap
// meanwhile, and whether the last screen showed the query's last rows.
struct Daumen {
    double gedruecktMs = -1;
    double losgelassenMs = -1;
    double luecke = 0;
    std::string fehler;

    void setzeZaehler(benchmark::State &state) const {
        state.counters["thumb_pressed_ms"] = gedruecktMs;
        state.counters["thumb_released_ms"] = losgelassenMs;
        state.counters["thumb_gap_ms"] = luecke;
    }
};

inline Daumen daumenUnten(Tabelle &t, QSqlDatabase db) {
    Daumen d;
    views::GridView *g = t.fenster.grid();
    views::RecordSource &s = t.engine.data();
    QScrollBar *leiste = g->verticalScrollBar();
    QCoreApplication::processEvents();
    const auto ms = [](std::chrono::steady_clock::time_point seit) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - seit)
            .count();
    };
    Taktluecke takt;
    takt.start();
    const auto start = std::chrono::steady_clock::now();
    leiste->setSliderDown(true);
    leiste->setValue(leiste->maximum());
    if (!warte([&] {
            return (g->gridModel()->laengeBekannt() && leiste->value() == leiste->maximum()) ||
                   !s.lastError().isEmpty();
        }))
        d.fehler = "the scroll bar did not come to span the list";
    const auto los = std::chrono::steady_clock::now();
    leiste->setSliderDown(false);
    if (!warte([&] { return schirmDa(*g); }) || !s.lastError().isEmpty())
        d.fehler = "the last screen's rows did not come: " + s.lastError().toStdString();
    d.gedruecktMs = ms(start);
    d.losgelassenMs = ms(los);
    d.luecke = takt.stopp();
    if (d.fehler.empty()) {
        const std::string anders = letzterSchirmAnders(*g, db);
        if (!anders.empty())
            d.fehler = "with the thumb at the bottom " + anders;
    }
    return d;
}

}  // namespace bench

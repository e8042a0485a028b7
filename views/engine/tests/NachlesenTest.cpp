// Scrolling a table down to its end: every block after the first is read
// off the window thread, a block costs its own rows and not the query up to
// its depth, and the rows scrolled through are those of the query run
// whole, with an edit, a commit of another connection and a refresh in
// between. A read kept between two blocks ends when the table no longer
// needs it, so the write-ahead log can be checkpointed again.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "sitedb/Datenbank.h"
#include "testsupport/Anweisungsspur.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeUi.h"
#include "testsupport/Fenstertakt.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/SqlEquivalence.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"

using namespace views;

namespace {

// The SQL function beobachte(x): true for any x; counts per thread the rows
// a query's WHERE looked at. Registered on every connection opened while a
// Beobachtung lives, the reader's own among them.
class Beobachtung {
public:
    Beobachtung() {
        s_jetzt = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Beobachtung::anmelden));
    }
    ~Beobachtung() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Beobachtung::anmelden));
        s_jetzt = nullptr;
    }
    Beobachtung(const Beobachtung &) = delete;
    Beobachtung &operator=(const Beobachtung &) = delete;

    // Rows looked at since the last call, by thread; then starts again.
    std::map<std::thread::id, qint64> nehmen() {
        const std::lock_guard<std::mutex> sperre(m_mutex);
        return std::exchange(m_zeilen, {});
    }

private:
    static int anmelden(sqlite3 *db, char **, const void *) {
        return sqlite3_create_function(db, "beobachte", 1, SQLITE_UTF8, nullptr,
                                       &Beobachtung::zaehle, nullptr, nullptr);
    }
    static void zaehle(sqlite3_context *ctx, int, sqlite3_value **) {
        if (Beobachtung *b = s_jetzt) {
            const std::lock_guard<std::mutex> sperre(b->m_mutex);
            ++b->m_zeilen[std::this_thread::get_id()];
        }
        sqlite3_result_int(ctx, 1);
    }

    static inline Beobachtung *s_jetzt = nullptr;
    std::mutex m_mutex;
    std::map<std::thread::id, qint64> m_zeilen;
};

bool fuehreAus(const QString &sql, const QVariantList &werte = {}) {
    QSqlQuery q(dbMain());
    return SqlAusfuehren(q, sql, werte);
}

// The rows of the query run whole in one statement.
std::vector<QString> ganz(const SqlDef &sql) {
    std::vector<QString> zeilen;
    QString fehler;
    EXPECT_TRUE(testsupport::readRows(dbMain(), sql, zeilen, &fehler)) << fehler.toStdString();
    return zeilen;
}

std::vector<QString> gezeigt(const RecordSource &s) {
    std::vector<QString> zeilen;
    for (int r = 0; r < s.rowCount(); ++r)
        zeilen.push_back(testsupport::rowText(s.rowValues(r)));
    return zeilen;
}

// More blocks than any list here has: a list that never ends fails the
// test instead of running it to its time limit.
constexpr int kHoechstensBloecke = 500;

// Asks for the block after the rows known, as the view does while it does
// not know the list's length (unless one is on its way), and waits for it;
// false at the end.
bool naechsterBlock(GridModel &m) {
    if (!m.source().isReading() && !m.source().requestMore())
        return false;
    return testsupport::waitUntil([&] { return !m.source().isReading(); }, 20000);
}

TEST(Nachlesen, FurtherBlocksAreReadOffTheWindowThreadAndGoOnWhereTheLastStopped) {
    Beobachtung beobachtung;
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    constexpr int kZeilen = 20000;
    {
        DbTransaktion t(dbMain());
        QSqlQuery q(dbMain());
        ASSERT_TRUE(SqlVorbereiten(q, "INSERT INTO GSM (ID, Nummer) VALUES (?, ?)"));
        for (int i = 1; i <= kZeilen; ++i)
            ASSERT_TRUE(SqlAusfuehren(q, {i, QString::number(i)}));
        ASSERT_TRUE(t.commit());
    }
    RecordSource s;
    ASSERT_TRUE(s.setDatabase(db.path()));
    // Every row held: they are compared whole at the end.
    s.setFensterBloecke(kZeilen / RecordSource::kBlockSize + 2);
    GridModel m(&s);
    const SqlDef sql{"SELECT ID, Nummer FROM GSM WHERE beobachte(ID) ORDER BY ID", {}};
    s.setSql(sql);
    ASSERT_TRUE(s.refresh());
    m.reload();
    ASSERT_EQ(s.rowCount(), RecordSource::kBlockSize);
    const auto fenster = std::this_thread::get_id();
    EXPECT_EQ(beobachtung.nehmen()[fenster], RecordSource::kBlockSize)
        << "the first block on the window thread, its rows alone";

    int bloecke = 0;
    qint64 gelesen = 0;
    for (int i = 0; i < kHoechstensBloecke && naechsterBlock(m); ++i) {
        ++bloecke;
        const int vorher = bloecke == 1 ? RecordSource::kBlockSize : 0;
        for (const auto &[faden, zeilen] : beobachtung.nehmen()) {
            EXPECT_NE(faden, fenster) << "block " << bloecke << " read on the window thread";
            gelesen += zeilen;
            // The first further block runs the query anew up to the last
            // row read; every later one only its own rows.
            EXPECT_LE(zeilen, vorher + 32 * RecordSource::kBlockSize) << "block " << bloecke;
        }
    }
    EXPECT_TRUE(s.atEnd());
    EXPECT_GT(bloecke, 10);
    EXPECT_EQ(m.rowCount(), kZeilen);
    EXPECT_EQ(gezeigt(s), ganz(sql));
    // Every row looked at once, those of the first block twice.
    EXPECT_LE(gelesen, kZeilen + RecordSource::kBlockSize) << bloecke << " blocks";
}

// A row deleted through the table while others committed rows above the
// last row read: the next block runs the query anew and finds its place by
// the last row read, further down than before; every block after it goes
// on with that statement and looks at its own rows alone.
TEST(Nachlesen, AfterRowsCameAboveTheStatementRunAnewIsSteppedOn) {
    Beobachtung beobachtung;
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    constexpr int kZeilen = 20000;
    const auto einfuegen = [](int von, int bis) {
        DbTransaktion t(dbMain());
        QSqlQuery q(dbMain());
        ASSERT_TRUE(SqlVorbereiten(q, "INSERT INTO GSM (ID, Nummer) VALUES (?, ?)"));
        for (int i = von; i <= bis; ++i)
            ASSERT_TRUE(SqlAusfuehren(q, {i, QString::number(i)}));
        ASSERT_TRUE(t.commit());
    };
    einfuegen(1, kZeilen);
    RecordSource s;
    ASSERT_TRUE(s.setDatabase(db.path()));
    // Every row held: they are compared whole at the end.
    s.setFensterBloecke((kZeilen + 300) / RecordSource::kBlockSize + 2);
    GridModel m(&s);
    const SqlDef sql{"SELECT ID, Nummer FROM GSM WHERE beobachte(ID) ORDER BY ID DESC", {}};
    s.setSql(sql);
    ASSERT_TRUE(s.refresh());
    m.reload();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(naechsterBlock(m));
    std::vector<QString> erwartet = gezeigt(s);
    const int gelesen = s.rowCount();
    // Rows of another connection come above the rows read.
    einfuegen(kZeilen + 1, kZeilen + 300);
    ASSERT_TRUE(fuehreAus("DELETE FROM GSM WHERE ID = ?", {s.value(0, 0)}));
    s.removeRow(0);
    erwartet.erase(erwartet.begin());
    beobachtung.nehmen();

    int bloecke = 0;
    for (int i = 0; i < kHoechstensBloecke && naechsterBlock(m); ++i) {
        ++bloecke;
        for (const auto &[faden, zeilen] : beobachtung.nehmen())
            // The first block after the deletion runs the query anew down
            // to the last row read and a little after it.
            EXPECT_LE(zeilen, (bloecke == 1 ? gelesen + 300 + 5 * RecordSource::kBlockSize : 0) +
                                  32 * RecordSource::kBlockSize)
                << "block " << bloecke;
    }
    EXPECT_TRUE(s.atEnd());
    EXPECT_GT(bloecke, 5);
    const std::vector<QString> alle = ganz(sql);
    const auto danach = std::find(alle.begin(), alle.end(), erwartet.back());
    ASSERT_NE(danach, alle.end());
    erwartet.insert(erwartet.end(), danach + 1, alle.end());
    EXPECT_EQ(gezeigt(s), erwartet);
}

// Readings of 12 points, three at each hour, newest first, with the
// location of their point: a point's location shows on its every reading.
struct Verlauf {
    testsupport::ScopedFakeUi ui;
    FixtureDb db;
    RecordSource quelle;
    GridModel modell{&quelle};
    std::vector<qint32> punkte;
    const SqlDef sql{"SELECT MP_MW.ID, MP_MW.MP_ID, MP_MW.Datum, Messpunkte.Ort FROM MP_MW "
                     "JOIN Messpunkte ON Messpunkte.ID = MP_MW.MP_ID "
                     "ORDER BY MP_MW.Datum DESC, MP_MW.ID",
                     {}};
    static constexpr int kSpalteOrt = 3;

    explicit Verlauf(int werte, bool wal = true) {
        EXPECT_TRUE(db.ok());
        const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
        for (int p = 0; p < 12; ++p)
            punkte.push_back(db.addMesspunkt(so, QString::number(p + 1)));
        DbTransaktion t(dbMain());
        QSqlQuery q(dbMain());
        EXPECT_TRUE(SqlVorbereiten(q, "INSERT INTO MP_MW (MP_ID, Datum) VALUES (?, ?)"));
        for (int i = 0; i < werte; ++i)
            EXPECT_TRUE(SqlAusfuehren(
                q, {punkte[static_cast<size_t>(i % 12)], QDateTime(QDate(2025, 1, 1), QTime(0, 0))
                                                             .addSecs(3600LL * (i / 3))
                                                             .toString("yyyy-MM-dd HH:mm:ss")}));
        EXPECT_TRUE(t.commit());
        if (!wal) {
            QSqlQuery j(dbMain());
            EXPECT_TRUE(j.exec("PRAGMA journal_mode=DELETE") && j.next() &&
                        j.value(0).toString() == "delete");
        }
        EXPECT_TRUE(quelle.setDatabase(db.path()));
        quelle.setSql(sql);
        modell.resetColumns(4, Links);
        for (int c = 0; c < 4; ++c) {
            ColumnDef d;
            d.dataField = QStringList{"ID", "MP_ID", "Datum", "Ort"}.at(c);
            d.caption = QStringList{"ID", "Punkt", "Datum", "Örtlichkeit"}.at(c);
            d.width = QList<int>{60, 60, 140, 150}.at(c);
            d.locked = c != kSpalteOrt;
            if (c == kSpalteOrt)
                d.write = WriteTarget::to("Messpunkte", "Ort", "MP_ID");
            modell.setColumn(c, d);
        }
        modell.setAllowUpdate(true);
        EXPECT_TRUE(quelle.refresh());
        modell.reload();
    }
    void bloecke(int n) {
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(naechsterBlock(modell));
    }
    void bisZumEnde() {
        for (int i = 0; i < kHoechstensBloecke && naechsterBlock(modell); ++i) {
        }
        EXPECT_TRUE(quelle.atEnd());
    }
    // The location of the point of shown row `zeile`, typed and saved.
    void ortAendern(int zeile, const QString &ort) {
        EXPECT_TRUE(modell.setData(modell.index(zeile, kSpalteOrt), ort) && modell.submitRow())
            << ui.messageTexts().join(" | ").toStdString();
    }
};

// A row written through the table is read back; the rows shown before stay
// as they were read, and every row read after the write shows the database
// as it is then.
TEST(Nachlesen, RowsScrolledAreTheQueryRunWholeWithAnEditACommitAndARefreshBetween) {
    const struct {
        const char *fall;
        int zeile;       // the row whose location is edited; -1 for none, -2 the last one read
        bool unterwegs;  // the edit while a block is on its way
        bool andere;     // another connection commits, then the table is refreshed
    } faelle[] = {
        {"nothing between", -1, false, false},
        // Rows not read yet show the point's new location.
        {"a location edited in a shown row", 5, false, false},
        {"the last row read edited", -2, false, false},
        {"an edit while a block is on its way", 2, true, false},
        {"rows of another connection, then a refresh", -1, false, true},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.fall);
        Verlauf v(6000);
        v.bloecke(4);
        ASSERT_GT(v.quelle.rowCount(), 4 * RecordSource::kBlockSize);
        std::vector<QString> erwartet;
        if (c.andere) {
            ASSERT_TRUE(fuehreAus("DELETE FROM MP_MW WHERE ID % 7 = 0"));
            ASSERT_TRUE(fuehreAus("INSERT INTO MP_MW (MP_ID, Datum) SELECT MP_ID, "
                                  "datetime(Datum, '+30 minutes') FROM MP_MW WHERE ID % 5 = 0"));
            ASSERT_TRUE(v.quelle.refresh());
            v.modell.reload();
            v.bloecke(2);
            erwartet = ganz(v.sql);
        } else if (c.zeile != -1) {
            const std::vector<QString> vorher = ganz(v.sql);
            if (c.unterwegs) {
                ASSERT_TRUE(v.quelle.requestMore());
            }
            const int gelesen = v.quelle.rowCount();
            const int zeile = c.zeile == -2 ? gelesen - 1 : c.zeile;
            v.ortAendern(zeile, QStringLiteral("Schieber %1").arg(zeile));
            erwartet = ganz(v.sql);
            for (int i = 0; i < gelesen; ++i)
                if (i != zeile)
                    erwartet[static_cast<size_t>(i)] = vorher[static_cast<size_t>(i)];
        } else {
            erwartet = ganz(v.sql);
        }
        v.bisZumEnde();
        EXPECT_EQ(gezeigt(v.quelle), erwartet);
        EXPECT_EQ(v.modell.rowCount(), v.quelle.rowCount());
        EXPECT_TRUE(v.ui.messages().empty()) << v.ui.messageTexts().join(" | ").toStdString();
    }
}

// While the reader reads further blocks and keeps its statement between
// them, the window thread goes on with dbMain and the table's connection
// (its timers, an edit, a refresh): the reader's connection is used by the
// reader's thread alone, the window's connections by the window thread
// alone, and no two threads are ever inside one connection.
TEST(Nachlesen, TheReaderAndTheWindowKeepToTheirOwnConnections) {
    Verlauf v(3000);
    const std::thread::id fenster = std::this_thread::get_id();
    testsupport::Anweisungsspur spur(testsupport::Anweisungsspur::AlleNeuen);
    ASSERT_TRUE(spur.alleNeuen());
    spur.nenneFaden(fenster, QStringLiteral("window thread"));
    const int haupt = spur.beobachte(dbMain());
    const int tabelle = spur.beobachte(v.quelle.database());
    ASSERT_GE(tabelle, 0);
    // Each statement the reader begins waits a little: the window's timers
    // run while it reads.
    spur.bremseAndereFaeden(std::chrono::milliseconds(20));
    const testsupport::Fenstertakt hauptTakt(dbMain());
    const testsupport::Fenstertakt tabellenTakt(v.quelle.database());

    v.bloecke(3);
    // A block on its way while the window writes a row through the table
    // and reads it back.
    ASSERT_TRUE(v.quelle.requestMore());
    v.ortAendern(1, QStringLiteral("Schieber"));
    v.bloecke(2);
    ASSERT_TRUE(v.quelle.refresh());
    v.modell.reload();
    v.bisZumEnde();
    EXPECT_EQ(gezeigt(v.quelle), ganz(v.sql));

    const QStringList befund = spur.befundEigeneVerbindungen(fenster, haupt) +
                               spur.befundEigeneVerbindungen(fenster, tabelle);
    EXPECT_TRUE(befund.isEmpty()) << befund.join('\n').toStdString();
    EXPECT_EQ(spur.faeden(haupt), std::set<std::thread::id>{fenster});
    EXPECT_EQ(spur.faeden(tabelle), std::set<std::thread::id>{fenster});
    // The further blocks were read on a connection of the reader's own,
    // by one thread that is not the window's; the window's timers ran
    // meanwhile.
    const std::vector<int> leser = spur.benutzteNeueVerbindungen();
    ASSERT_EQ(leser.size(), 1u);
    const std::set<std::thread::id> leserFaeden = spur.faeden(leser.front());
    ASSERT_EQ(leserFaeden.size(), 1u);
    EXPECT_NE(*leserFaeden.begin(), fenster);
    EXPECT_TRUE(spur.texte(leser.front()).filter("LIMIT -1 OFFSET").size() >= 2)
        << spur.texte(leser.front()).join('\n').toStdString();
    EXPECT_GT(hauptTakt.laeufe(), 1);
    EXPECT_GT(tabellenTakt.laeufe(), 1);
}

// A list of the readings after a date counted back from today, scrolled
// down while midnight passes: the blocks after the first read the query
// as it was read first, not a day later (with a rollback journal each
// block runs the query anew).
TEST(Nachlesen, MidnightBetweenTwoBlocksLeavesTheListsDatesAsTheyWere) {
    testsupport::ScopedNow jetzt(QDateTime(QDate(2025, 2, 10), QTime(23, 59, 50)));
    Verlauf v(3000, false);
    RecordSource s;
    ASSERT_TRUE(s.setDatabase(v.db.path()));
    GridModel m(&s);
    const SqlDef sql{"SELECT MP_MW.ID, MP_MW.Datum FROM MP_MW WHERE MP_MW.Datum > :ab "
                     "ORDER BY MP_MW.Datum DESC, MP_MW.ID",
                     {BoundValue::daysBeforeToday("ab", 3)}};
    s.setSql(sql);
    ASSERT_TRUE(s.refresh());
    m.reload();
    const std::vector<QString> vorMitternacht = ganz(sql);
    // After 7 February 00:00: 4 days and 15 hours of three readings.
    ASSERT_EQ(vorMitternacht.size(), 3u * (4 * 24 + 15));
    jetzt.advanceSecs(20);
    ASSERT_LT(ganz(sql).size(), vorMitternacht.size());
    for (int i = 0; i < kHoechstensBloecke && naechsterBlock(m); ++i) {
    }
    EXPECT_TRUE(s.atEnd());
    // The query ran again after midnight (how many blocks each run read
    // depends on how fast its first row came: a slow one is read ahead).
    EXPECT_GE(s.runs(), 2);
    EXPECT_EQ(gezeigt(s), vorMitternacht);
    // A row read back runs the same query: the last row is found.
    const int letzte = s.rowCount() - 1;
    EXPECT_TRUE(s.readRow({0}, s.rowValues(letzte)).has_value());
}

// A list is counted without sorting it: the ORDER BY that closes its query
// is left out, nothing else (an order inside brackets or quotes, or one a
// LIMIT follows, changes what is counted or is no order).
TEST(Nachlesen, TheCountLeavesOutTheListsClosingOrderAlone) {
    const struct {
        const char *sql;
        const char *gezaehlt;
    } faelle[] = {
        {"SELECT a FROM t ORDER BY a", "SELECT a FROM t "},
        {"SELECT a FROM t\norder  by a DESC, b COLLATE DE", "SELECT a FROM t\n"},
        {"SELECT a FROM t WHERE b IN (SELECT b FROM u ORDER BY b LIMIT 3) ORDER BY a",
         "SELECT a FROM t WHERE b IN (SELECT b FROM u ORDER BY b LIMIT 3) "},
        {"SELECT a FROM t ORDER BY a LIMIT 10", "SELECT a FROM t ORDER BY a LIMIT 10"},
        {"SELECT a FROM t WHERE b IN (SELECT b FROM u ORDER BY b)",
         "SELECT a FROM t WHERE b IN (SELECT b FROM u ORDER BY b)"},
        {"SELECT 'x ORDER BY y' AS \"ORDER BY\" FROM t", "SELECT 'x ORDER BY y' AS \"ORDER BY\" FROM t"},
        {"SELECT a FROM t ORDER BY a -- newest first", "SELECT a FROM t ORDER BY a -- newest first"},
    };
    for (const auto &c : faelle)
        EXPECT_EQ(ohneReihenfolge(c.sql), QString(c.gezaehlt)) << c.sql;
}

// What the window shows on screen (its backing store as last painted), and
// the same widget painted anew.
QImage bildschirm(QWidget &w) {
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
QImage neuGemalt(QWidget &w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The rows of `v` shown in `grid`, 600 × 400 pixels.
void zeigeIn(GridView &grid, Verlauf &v) {
    grid.setGridModel(&v.modell);
    grid.applyColumnLayout();
    grid.resize(600, 400);
    grid.show();
}

// The rows on screen in `grid`, once their values came.
std::vector<QString> aufDemSchirm(GridView &grid, Verlauf &v) {
    const int erste = grid.rowAt(0);
    int letzte = grid.rowAt(grid.viewport()->height() - 1);
    if (letzte < 0)
        letzte = v.quelle.rowCount() - 1;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            for (int r = erste; r <= letzte; ++r)
                if (!v.quelle.hat(r))
                    return false;
            return true;
        },
        20000));
    std::vector<QString> zeilen;
    for (int r = erste; r <= letzte; ++r)
        zeilen.push_back(testsupport::rowText(v.quelle.rowValues(r)));
    return zeilen;
}

// The last `n` rows of `alle`.
std::vector<QString> letzte(const std::vector<QString> &alle, size_t n) {
    return std::vector<QString>(alle.end() - static_cast<std::ptrdiff_t>(std::min(n, alle.size())),
                                alle.end());
}

// The thumb dragged to the bottom and held there: the list is counted
// meanwhile (the rows read on keep the thumb at the bottom), and once its
// length is known the scroll bar spans the whole list and the table shows
// its last rows. The rows between were not read.
TEST(Nachlesen, TheThumbHeldAtTheBottomReachesTheEndOfTheList) {
    Verlauf v(3000);
    GridView grid;
    zeigeIn(grid, v);
    QScrollBar *leiste = grid.verticalScrollBar();
    leiste->setSliderDown(true);
    leiste->setValue(leiste->maximum());
    // Until the table is laid out anew for the rows counted, the thumb is at
    // the bottom of the first rows' range.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return v.modell.rowCount() == 3000 && leiste->value() == leiste->maximum() &&
                   grid.rowAt(grid.viewport()->height() - 1) == 2999;
        },
        20000));
    leiste->setSliderDown(false);
    const std::vector<QString> schirm = aufDemSchirm(grid, v);
    ASSERT_GT(schirm.size(), 10u);
    EXPECT_EQ(schirm, letzte(ganz(v.sql), schirm.size()));
    EXPECT_LT(v.quelle.gehalteneZeilen(), 2000) << "the rows between were not read";
    QCoreApplication::processEvents();
    EXPECT_EQ(bildschirm(grid), neuGemalt(grid)) << "the screen shows the last rows";
    testsupport::saveImagePng(bildschirm(grid), QStringLiteral("nachlesen-bis-zum-ende"));
}

// Ctrl+End goes to the last row of the list in one press, and so does End
// where there is no column to move to: it waits for the list's count with
// the hourglass while the window's events run. Esc, or the key pressed
// again, ends the wait where it is.
TEST(Nachlesen, CtrlEndGoesToTheLastRowInOnePress) {
    const struct {
        const char *fall;
        Qt::KeyboardModifiers taste;
        int spalte;  // the current column when the key is pressed
    } faelle[] = {
        {"Ctrl+End", Qt::ControlModifier, 1},
        {"End in the last column", Qt::NoModifier, Verlauf::kSpalteOrt},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.fall);
        Verlauf v(3000);
        GridView grid;
        zeigeIn(grid, v);
        grid.setCurrentIndex(v.modell.index(0, c.spalte));
        QTest::keyClick(&grid, Qt::Key_End, c.taste);
        EXPECT_TRUE(grid.wartetAufsEnde());
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !grid.wartetAufsEnde(); }, 20000));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(grid.currentIndex().row(), 2999);
        // As Ctrl+End moves in a table: to its last column as well.
        EXPECT_EQ(grid.currentIndex().column(), Verlauf::kSpalteOrt);
        const std::vector<QString> schirm = aufDemSchirm(grid, v);
        ASSERT_GT(schirm.size(), 10u);
        EXPECT_EQ(schirm, letzte(ganz(v.sql), schirm.size()));
    }
    // Esc before the count came: the table stays where it was.
    Verlauf v(3000);
    GridView grid;
    zeigeIn(grid, v);
    grid.setCurrentIndex(v.modell.index(0, 1));
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(grid.wartetAufsEnde());
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_FALSE(grid.wartetAufsEnde());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return v.modell.laengeBekannt(); }, 20000));
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(grid.firstVisibleRow(), 0);
    // Pressed again once the length is known: at once.
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(grid.wartetAufsEnde());
    EXPECT_EQ(grid.currentIndex().row(), 2999);
}

// A long list counted is told to the view in parts (the view keeps an
// entry for each row it is told of, and millions at once would hold the
// window), the window's events running between them: Ctrl+End waits for
// the last part and goes to the last row of the list, and the add-new row
// comes with the last part, below the list's last row, also where adding
// rows is allowed while the parts are told.
TEST(Nachlesen, RowsCountedAreToldInPartsAndCtrlEndWaitsForTheLast) {
    enum class Neu { Ohne, Von_Anfang, Zwischen_Teilen };
    for (const Neu art : {Neu::Ohne, Neu::Von_Anfang, Neu::Zwischen_Teilen}) {
        const bool neueZeile = art != Neu::Ohne;
        SCOPED_TRACE(art == Neu::Ohne         ? "without the add-new row"
                     : art == Neu::Von_Anfang ? "with the add-new row"
                                              : "the add-new row allowed between two parts");
        Verlauf v(3000);
        v.modell.setZeilenJeSchritt(1000);
        v.modell.setAllowAddNew(art == Neu::Von_Anfang);
        v.modell.reload();
        GridView grid;
        zeigeIn(grid, v);
        std::vector<std::pair<int, int>> teile;
        // The rows told when adding was allowed.
        int erlaubtBei = -1;
        QObject::connect(&v.modell, &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex &, int von, int bis) {
                             teile.emplace_back(von, bis);
                             if (art == Neu::Zwischen_Teilen && erlaubtBei < 0 &&
                                 v.quelle.laenge() && !v.modell.laengeBekannt()) {
                                 erlaubtBei = v.modell.rowCount();
                                 v.modell.setAllowAddNew(true);
                                 // Not below a part while others follow.
                                 EXPECT_EQ(v.modell.rowCount(), erlaubtBei);
                                 EXPECT_FALSE(v.modell.isNewRow(erlaubtBei));
                             }
                         });
        if (neueZeile) {
            v.modell.zaehle();
            ASSERT_TRUE(testsupport::waitUntil([&] { return v.modell.laengeBekannt(); }, 20000));
            EXPECT_TRUE(v.modell.isNewRow(3000));
        } else {
            grid.setCurrentIndex(v.modell.index(0, 1));
            QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
            ASSERT_TRUE(testsupport::waitUntil([&] { return !grid.wartetAufsEnde(); }, 20000));
            EXPECT_EQ(grid.currentIndex().row(), 2999);
            const std::vector<QString> schirm = aufDemSchirm(grid, v);
            ASSERT_GT(schirm.size(), 10u);
            EXPECT_EQ(schirm, letzte(ganz(v.sql), schirm.size()));
        }
        const int zeilen = 3000 + (neueZeile ? 1 : 0);
        EXPECT_EQ(v.modell.rowCount(), zeilen);
        // Every row once, in parts of at most 1,000 rows (the add-new row
        // with the last).
        ASSERT_GE(teile.size(), 3u);
        int naechste = teile.front().first;
        for (const auto &[von, bis] : teile) {
            EXPECT_EQ(von, naechste);
            EXPECT_LE(bis - von + 1, 1000 + (bis == zeilen - 1 && neueZeile ? 1 : 0));
            naechste = bis + 1;
        }
        EXPECT_EQ(naechste, zeilen);
        if (art == Neu::Zwischen_Teilen) {
            EXPECT_GT(erlaubtBei, 0);
            EXPECT_LT(erlaubtBei, 3000);
        }
    }
}

// The row header keeps an entry for every row of a list it was told of,
// and the memory it took for them after they are gone: the header of a
// long list is made anew when the table shows other rows, with the rows'
// height and record selectors that select a row where rows can be
// selected and nothing where they cannot.
TEST(Nachlesen, AfterALongListTheRowHeaderGivesItsRowsBack) {
    testsupport::ScopedFakeUi ui;
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    RecordSource quelle;
    GridModel modell{&quelle};
    const auto zahlen = [](int n) {
        return SqlDef{QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                     "FROM n LIMIT %1) SELECT x FROM n")
                          .arg(n),
                      {}};
    };
    ASSERT_TRUE(quelle.setDatabase(db.path()));
    quelle.setSql(zahlen(150000));
    modell.resetColumns(1, Links);
    ColumnDef d;
    d.dataField = "x";
    d.caption = "Zahl";
    d.width = 80;
    modell.setColumn(0, d);
    ASSERT_TRUE(quelle.refresh());
    modell.reload();
    GridView grid;
    grid.setGridModel(&modell);
    grid.applyColumnLayout();
    grid.verticalHeader()->setDefaultSectionSize(30);
    grid.resize(600, 400);
    grid.show();
    modell.zaehle();
    ASSERT_TRUE(testsupport::waitUntil([&] { return modell.laengeBekannt(); }, 20000));
    ASSERT_EQ(grid.verticalHeader()->count(), 150000);
    const QPointer<QHeaderView> lang(grid.verticalHeader());

    quelle.setSql(zahlen(20));
    ASSERT_TRUE(quelle.refresh());
    modell.reload();
    EXPECT_TRUE(lang.isNull()) << "the long list's header is gone";
    QHeaderView *kopf = grid.verticalHeader();
    EXPECT_EQ(kopf->count(), 20);
    EXPECT_EQ(grid.rowViewportPosition(3), 3 * 30);
    EXPECT_EQ(kopf->sectionResizeMode(0), QHeaderView::Fixed);
    const QPoint zeile2(5, 2 * 30 + 10);
    QTest::mouseClick(kopf->viewport(), Qt::LeftButton, {}, zeile2);
    EXPECT_NE(grid.currentIndex().row(), 2) << "a record selector selects nothing";
    EXPECT_TRUE(grid.selectedRowIndexes().isEmpty());
    // With row selection its record selector selects the row.
    grid.setRowSelect(true, false);
    QTest::mouseClick(kopf->viewport(), Qt::LeftButton, {}, zeile2);
    EXPECT_EQ(grid.selectedRowIndexes(), QList<int>{2});
}

// Holds the rows a reader reads from row `ab` on, so that they come in the
// order a test needs on any machine: with `ersteAllein` the first of them
// comes as a part of its own at once, the rest once the test lets them go;
// without, all of them wait for that. Other reads are handed over whole.
class Teilschleuse {
public:
    Teilschleuse(int ab, bool ersteAllein) : m_zustand(std::make_shared<Zustand>()) {
        Lesekopf::setTeilungFuerTests([z = m_zustand, ab, ersteAllein](const Lieferung &l) {
            if (l.ab < ab)
                return false;
            std::unique_lock<std::mutex> sperre(z->mutex);
            if (ersteAllein && !std::exchange(z->ersteGegeben, true))
                return true;
            z->offenMeldung.wait(sperre, [&] { return z->offen; });
            return false;
        });
    }
    ~Teilschleuse() {
        oeffne();
        Lesekopf::setTeilungFuerTests({});
    }
    Teilschleuse(const Teilschleuse &) = delete;
    Teilschleuse &operator=(const Teilschleuse &) = delete;
    void oeffne() {
        {
            const std::lock_guard<std::mutex> sperre(m_zustand->mutex);
            m_zustand->offen = true;
        }
        m_zustand->offenMeldung.notify_all();
    }

private:
    // Shared with the reading thread, which may still be in the hook when
    // the lock goes.
    struct Zustand {
        std::mutex mutex;
        std::condition_variable offenMeldung;
        bool ersteGegeben = false;
        bool offen = false;
    };
    std::shared_ptr<Zustand> m_zustand;
};

// Going back to a deep row (a tab change, a series loaded anew at its old
// place) holds nothing up: the rows there are read off the window thread,
// the position shows once they came, whatever order their parts come in
// (a first part of a single row far below the screen, the list's count
// between two parts), and the user's click meanwhile takes over. The rows
// above it are not read.
TEST(Nachlesen, GoingBackToADeepRowLetsTheUserActMeanwhile) {
    const struct {
        const char *fall;
        bool ersteAllein;
        bool gezaehlt;
    } faelle[] = {
        {"its rows in one part", false, false},
        {"its first row alone, then the rest", true, false},
        {"its first row alone, the list counted, then the rest", true, true},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.fall);
        Verlauf v(3000);
        GridView grid;
        zeigeIn(grid, v);
        Teilschleuse schleuse(2000, c.ersteAllein);
        bool gelaufen = false;
        QTimer::singleShot(0, [&] { gelaufen = true; });
        grid.geheZu(2500, 2505, 1);
        EXPECT_FALSE(gelaufen) << "the window thread waited for the rows";
        EXPECT_TRUE(grid.wartetAufPosition());
        if (c.ersteAllein) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return v.quelle.rowCount() > 2000; }, 20000));
            QCoreApplication::processEvents();
            EXPECT_TRUE(grid.wartetAufPosition());
            EXPECT_EQ(grid.firstVisibleRow(), 0);
        }
        if (c.gezaehlt) {
            v.modell.zaehle();
            ASSERT_TRUE(testsupport::waitUntil([&] { return v.modell.laengeBekannt(); }, 20000));
        }
        schleuse.oeffne();
        // Once nothing more is read the position shows: its rows came, or
        // were given up.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !v.quelle.isReading() && !v.quelle.zaehlt(); }, 20000));
        ASSERT_FALSE(grid.wartetAufPosition()) << "the rows of the position were given up";
        EXPECT_EQ(grid.firstVisibleRow(), 2500);
        EXPECT_EQ(grid.currentIndex().row(), 2505);
        const std::vector<QString> schirm = aufDemSchirm(grid, v);
        const std::vector<QString> alle = ganz(v.sql);
        ASSERT_GT(schirm.size(), 10u);
        EXPECT_EQ(schirm,
                  std::vector<QString>(alle.begin() + 2500,
                                       alle.begin() + 2500 + static_cast<int>(schirm.size())));
        EXPECT_LT(v.quelle.gehalteneZeilen(), 1000) << "the rows above it were read";
    }

    // A click before the rows came: the table stays at the click.
    Verlauf v(3000);
    GridView grid;
    zeigeIn(grid, v);
    Teilschleuse schleuse(1500, false);
    grid.geheZu(2000, 2003, 1);
    ASSERT_TRUE(grid.wartetAufPosition());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(v.modell.index(3, 1)).center());
    EXPECT_FALSE(grid.wartetAufPosition());
    schleuse.oeffne();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !v.quelle.isReading(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.currentIndex().row(), 3);
    EXPECT_EQ(grid.firstVisibleRow(), 0);
}

// Hands a reader's rows over in parts that end at the rows `enden` (the
// part on its way after each of them, and only there), and reads the first
// row after such a part only once the window thread has taken it: the table
// sees each part before the next comes, on any machine. With `festhalten`
// the rows after the first part wait for oeffne() as well. Other reads are
// handed over whole.
class Teilfolge {
public:
    Teilfolge(GridModel &modell, std::set<int> enden, bool festhalten = false)
        : m_zustand(std::make_shared<Zustand>()) {
        m_zustand->enden = std::move(enden);
        m_zustand->offen = !festhalten;
        // Connected after the table: it has handled the rows when this runs.
        m_genommen = QObject::connect(&modell, &GridModel::lesestandGeaendert,
                                      [z = m_zustand, &modell] {
                                          const std::lock_guard<std::mutex> sperre(z->mutex);
                                          for (const int e : z->gegeben)
                                              if (modell.haeltWerte(e))
                                                  z->genommen.insert(e);
                                          z->meldung.notify_all();
                                      });
        Lesekopf::setTeilungFuerTests([z = m_zustand](const Lieferung &l) {
            std::unique_lock<std::mutex> sperre(z->mutex);
            const int vorher = l.ab - 1;
            if (l.zeilen.size() == 1 && z->gegeben.count(vorher) > 0)
                z->meldung.wait_for(sperre, std::chrono::seconds(20),
                                    [&] { return z->offen && z->genommen.count(vorher) > 0; });
            const int letzte = l.ab + static_cast<int>(l.zeilen.size()) - 1;
            if (z->enden.count(letzte) == 0)
                return false;
            z->gegeben.insert(letzte);
            return true;
        });
    }
    ~Teilfolge() {
        oeffne();
        QObject::disconnect(m_genommen);
        Lesekopf::setTeilungFuerTests({});
    }
    Teilfolge(const Teilfolge &) = delete;
    Teilfolge &operator=(const Teilfolge &) = delete;
    void oeffne() {
        {
            const std::lock_guard<std::mutex> sperre(m_zustand->mutex);
            m_zustand->offen = true;
        }
        m_zustand->meldung.notify_all();
    }

private:
    // Shared with the reading thread, which may still be in the hook when
    // the object goes.
    struct Zustand {
        std::mutex mutex;
        std::condition_variable meldung;
        std::set<int> enden;
        std::set<int> gegeben;
        std::set<int> genommen;
        bool offen = true;
    };
    std::shared_ptr<Zustand> m_zustand;
    QMetaObject::Connection m_genommen;
};

// A jump to a deep row whose rows come in parts, the rows up to the current
// one before those below it (so that the screen's top row cannot yet be
// the row asked: the rows below it are missing): once they came the row
// asked is at the top, the current row as asked. Near the list's end the
// last screen shows.
TEST(Nachlesen, AJumpWhoseRowsComeInPartsEndsWithTheRowAskedAtTheTop) {
    struct Fall {
        std::string wie;
        int erste;
        int zeile;
        // The ends of the parts, as rows after the current one.
        std::vector<int> enden;
    };
    std::vector<Fall> faelle = {
        {"up to the current row, then the rest", 2500, 2505, {0}},
        {"up to the row after it, then the rest", 2500, 2505, {1}},
        {"a part above it, then up to it", 2500, 2505, {-3, 0}},
        {"up to it, then row by row", 2500, 2505, {0, 1, 2, 3}},
        {"the current row at the top, up to it", 2600, 2600, {0}},
        {"near the list's end, up to the row after it", 2990, 2992, {1}},
    };
    // Random part orders, each with a part that ends just after the
    // current row.
    for (unsigned saat = 1; saat <= 8; ++saat) {
        std::mt19937 zufall(saat);
        const int erste = 2000 + static_cast<int>(zufall() % 900);
        Fall f{"seed " + std::to_string(saat), erste, erste + static_cast<int>(zufall() % 12),
               {static_cast<int>(zufall() % 3)}};
        for (unsigned n = zufall() % 4; n > 0; --n)
            f.enden.push_back(static_cast<int>(zufall() % 30) - 10);
        faelle.push_back(f);
    }
    for (const Fall &c : faelle) {
        std::string enden;
        for (const int e : c.enden)
            enden += " " + std::to_string(e);
        SCOPED_TRACE(c.wie + ": rows " + std::to_string(c.erste) + " / " + std::to_string(c.zeile) +
                     ", parts ending at" + enden);
        Verlauf v(3000);
        GridView grid;
        zeigeIn(grid, v);
        std::set<int> ab;
        for (const int e : c.enden)
            ab.insert(c.zeile + e);
        Teilfolge teile(v.modell, ab);
        grid.geheZu(c.erste, c.zeile, 1);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !v.quelle.isReading() && !v.quelle.zaehlt() && !grid.wartetAufPosition(); },
            20000));
        EXPECT_EQ(grid.currentIndex().row(), c.zeile);
        const int zeilenhoehe = grid.verticalHeader()->defaultSectionSize();
        const int schirmZeilen = grid.viewport()->height() / zeilenhoehe;
        ASSERT_GT(schirmZeilen, 10);
        if (c.erste + schirmZeilen <= 3000) {
            EXPECT_EQ(grid.firstVisibleRow(), c.erste);
        } else {
            // The list's last screen.
            EXPECT_TRUE(v.modell.laengeBekannt());
            EXPECT_EQ(grid.verticalScrollBar()->value(), grid.verticalScrollBar()->maximum());
            EXPECT_GE(grid.firstVisibleRow(), 3000 - schirmZeilen - 1);
        }
        const std::vector<QString> schirm = aufDemSchirm(grid, v);
        const std::vector<QString> alle = ganz(v.sql);
        ASSERT_GE(schirm.size(), 10u);
        EXPECT_EQ(schirm, std::vector<QString>(alle.begin() + grid.firstVisibleRow(),
                                               alle.begin() + grid.firstVisibleRow() +
                                                   static_cast<int>(schirm.size())));
    }

    // The user scrolls before the rows below came: the table stays where
    // he went.
    Verlauf v(3000);
    GridView grid;
    zeigeIn(grid, v);
    Teilfolge teile(v.modell, {2506}, true);
    grid.geheZu(2500, 2505, 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return grid.currentIndex().row() == 2505; }, 20000));
    ASSERT_LT(grid.firstVisibleRow(), 2500);
    grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    const int gegangen = grid.firstVisibleRow();
    teile.oeffne();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !v.quelle.isReading(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid.wartetAufPosition());
    EXPECT_EQ(grid.firstVisibleRow(), gegangen);
}

// Scrolled down the whole list and back up again, the table holds a
// window of blocks around the screen, the blocks of its current and
// selected rows, and one row in 1,024 as the place to read after again;
// every screen shows the rows of the query run whole, those let go read
// again. An edit not yet written stays with its row. Leaving the list lets
// go of its rows.
TEST(Nachlesen, TheRowsHeldStayAWindowAroundTheScreenWhereverItIs) {
    constexpr int kFenster = 4;
    Verlauf v(3000);
    v.quelle.setFensterBloecke(kFenster);
    GridView grid;
    zeigeIn(grid, v);
    grid.setRowSelect(true, true);
    grid.setCurrentIndex(v.modell.index(5, 1));
    grid.selectionModel()->select(v.modell.index(100, 1),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(v.modell.setData(v.modell.index(5, Verlauf::kSpalteOrt), "Schieber"));
    v.modell.zaehle();
    ASSERT_TRUE(testsupport::waitUntil([&] { return v.modell.laengeBekannt(); }, 20000));
    ASSERT_EQ(v.modell.rowCount(), 3000);
    const std::vector<QString> alle = ganz(v.sql);
    QScrollBar *leiste = grid.verticalScrollBar();
    int gehalten = 0;
    std::vector<int> zuege;
    for (int zeile = 0; zeile < 3000; zeile += 250)
        zuege.push_back(zeile);
    for (int zeile = 2900; zeile >= 0; zeile -= 333)
        zuege.push_back(zeile);
    for (const int zeile : zuege) {
        SCOPED_TRACE(zeile);
        leiste->setValue(zeile);
        const int oben = grid.firstVisibleRow();
        const std::vector<QString> schirm = aufDemSchirm(grid, v);
        ASSERT_FALSE(schirm.empty());
        if (oben > 5 || oben + static_cast<int>(schirm.size()) <= 5) {
            EXPECT_EQ(schirm, std::vector<QString>(alle.begin() + oben,
                                                   alle.begin() + oben +
                                                       static_cast<int>(schirm.size())));
        }
        gehalten = std::max(gehalten, v.quelle.gehalteneZeilen());
        EXPECT_TRUE(v.quelle.hat(5) && v.quelle.hat(100)) << "the current and selected rows";
    }
    // The window, the current row's block, the selected row's block, the
    // block being read and the rows kept as places.
    EXPECT_LE(gehalten, (kFenster + 3) * RecordSource::kBlockSize + 3000 / 1024 + 1);
    EXPECT_EQ(v.modell.data(v.modell.index(5, Verlauf::kSpalteOrt)).toString(), "Schieber");
    EXPECT_TRUE(v.modell.submitRow()) << v.ui.messageTexts().join(" | ").toStdString();
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Ort FROM Messpunkte WHERE ID = %1")
                           .arg(v.quelle.value(5, 1).toInt())) &&
                q.next());
    EXPECT_EQ(q.value(0).toString(), "Schieber");

    ASSERT_TRUE(v.quelle.refresh());
    v.modell.reload();
    // The first block, its first row kept as a place besides.
    EXPECT_EQ(v.quelle.gehalteneZeilen(), RecordSource::kBlockSize + 1) << "the rows let go";
}

// Rows let go and read again are read after the row kept before them as
// the database gave it: readings another connection committed above them
// meanwhile (newest first, they come on top) do not shift them, so no row
// is shown twice or left out; the new ones show at the next refresh.
TEST(Nachlesen, RowsReadAgainFollowTheRowsKeptThoughOthersCameAbove) {
    Verlauf v(3000);
    v.quelle.setFensterBloecke(4);
    GridView grid;
    zeigeIn(grid, v);
    v.modell.zaehle();
    ASSERT_TRUE(testsupport::waitUntil([&] { return v.modell.laengeBekannt(); }, 20000));
    const std::vector<QString> vorher = ganz(v.sql);
    QScrollBar *leiste = grid.verticalScrollBar();
    for (const int zeile : {900, 1300, 2000, 2600}) {
        leiste->setValue(zeile);
        aufDemSchirm(grid, v);
    }
    ASSERT_FALSE(v.quelle.hat(1100)) << "let go";
    ASSERT_TRUE(fuehreAus("INSERT INTO MP_MW (MP_ID, Datum) SELECT MP_ID, '2030-01-01 00:00:00' "
                          "FROM MP_MW LIMIT 50"));
    for (const int zeile : {1100, 1700}) {
        SCOPED_TRACE(zeile);
        leiste->setValue(zeile);
        const std::vector<QString> schirm = aufDemSchirm(grid, v);
        ASSERT_FALSE(schirm.empty());
        EXPECT_EQ(schirm,
                  std::vector<QString>(vorher.begin() + zeile,
                                       vorher.begin() + zeile + static_cast<int>(schirm.size())));
    }
}

// A wait of the window thread for rows (every row of a list to print)
// shows the hourglass once it lasts longer than a moment; it goes with the
// wait.
TEST(Nachlesen, AWaitForRowsShowsTheHourglass) {
    Verlauf v(3000);
    testsupport::Anweisungsspur spur(testsupport::Anweisungsspur::AlleNeuen);
    ASSERT_TRUE(spur.alleNeuen());
    // Each statement the reader begins waits longer than a moment.
    spur.bremseAndereFaeden(std::chrono::milliseconds(3 * RecordSource::kSanduhrMs));
    std::vector<Qt::CursorShape> gesehen;
    QTimer blick;
    QObject::connect(&blick, &QTimer::timeout, [&] {
        const QCursor *c = QGuiApplication::overrideCursor();
        gesehen.push_back(c ? c->shape() : Qt::ArrowCursor);
    });
    blick.start(20);
    EXPECT_TRUE(v.modell.fetchUpTo(2500));
    blick.stop();
    ASSERT_FALSE(gesehen.empty()) << "the window's timers ran while it waited";
    EXPECT_EQ(gesehen.front(), Qt::ArrowCursor) << "no hourglass for a moment";
    EXPECT_NE(std::find(gesehen.begin(), gesehen.end(), Qt::WaitCursor), gesehen.end());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the hourglass goes with the wait";
}

// Paint events of a widget.
struct Malzaehler : QObject {
    int anzahl = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            ++anzahl;
        return false;
    }
};

// Rows that come below the last row on screen leave the cells on screen as
// they are: the table grows its scroll range without painting them again.
// Rows that come into a screen not yet full are painted.
TEST(Nachlesen, RowsComingBelowTheScreenDoNotRepaintIt) {
    for (const bool voll : {true, false}) {
        SCOPED_TRACE(voll ? "screen full" : "room on screen");
        // Where the screen has room, the list ends with its second block:
        // the view, seeing room left, would otherwise ask for a third.
        Verlauf v(voll ? 3000 : 200);
        GridView grid;
        grid.setGridModel(&v.modell);
        // Room for the first two blocks: no scroll bar comes or goes.
        grid.resize(600, voll ? 400 : 300 * 22 + 100);
        grid.show();
        QCoreApplication::processEvents();
        Malzaehler maler;
        grid.viewport()->installEventFilter(&maler);
        const int vorher = grid.verticalScrollBar()->maximum();
        ASSERT_TRUE(naechsterBlock(v.modell));
        // The layout the rows ask for runs from the event loop.
        testsupport::waitUntil([] { return false; }, 100);
        if (voll) {
            EXPECT_GT(grid.verticalScrollBar()->maximum(), vorher);
            EXPECT_EQ(maler.anzahl, 0);
        } else {
            EXPECT_EQ(grid.verticalScrollBar()->maximum(), 0);
            EXPECT_GT(maler.anzahl, 0);
        }
        // Painted or not, the screen shows what the table holds.
        EXPECT_EQ(bildschirm(grid), neuGemalt(grid));
        grid.viewport()->removeEventFilter(&maler);
    }
}

// What a passive checkpoint leaves in the log: frames not yet written back
// into the file.
int nichtZurueck() {
    QSqlQuery q(dbMain());
    if (!q.exec("PRAGMA wal_checkpoint(PASSIVE)") || !q.next())
        return -1;
    return q.value(1).toInt() - q.value(2).toInt();
}

TEST(Nachlesen, AReadKeptBetweenBlocksEndsWhenTheTableNoLongerNeedsIt) {
    const struct {
        const char *fall;
        std::function<void(Verlauf &)> danach;
    } faelle[] = {
        {"the end reached", [](Verlauf &v) { v.bisZumEnde(); }},
        {"a refresh",
         [](Verlauf &v) {
             ASSERT_TRUE(v.quelle.refresh());
             v.modell.reload();
         }},
        {"a row written", [](Verlauf &v) { v.ortAendern(1, QStringLiteral("neu")); }},
        {"the rows let go", [](Verlauf &v) { v.quelle.clear(); }},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.fall);
        Verlauf v(3000);
        ASSERT_TRUE(fuehreAus("PRAGMA wal_checkpoint(TRUNCATE)"));
        v.bloecke(2);
        // Another connection writes: the read kept keeps the log from being
        // written back.
        ASSERT_TRUE(fuehreAus("UPDATE Messpunkte SET Kommentar = 'x'"));
        EXPECT_GT(nichtZurueck(), 0) << "the reader keeps its statement between blocks";
        c.danach(v);
        EXPECT_TRUE(testsupport::waitUntil([] { return nichtZurueck() == 0; }, 10000));
    }
}

// With a rollback journal a read kept open would keep every writer out:
// the reader keeps none between blocks, and the rows are the same.
TEST(Nachlesen, WithARollbackJournalNoReadIsKeptBetweenBlocks) {
    Verlauf v(3000, false);
    v.bloecke(2);
    {
        // Another connection gets its write through at once.
        QSqlDatabase andere = QSqlDatabase::addDatabase("QSQLITE", "andere");
        andere.setDatabaseName(v.db.path());
        andere.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        ASSERT_TRUE(andere.open());
        QSqlQuery q(andere);
        EXPECT_TRUE(q.exec("UPDATE Messpunkte SET Kommentar = 'x'"))
            << q.lastError().text().toStdString();
        q.finish();
        andere.close();
    }
    QSqlDatabase::removeDatabase("andere");
    v.bisZumEnde();
    EXPECT_EQ(gezeigt(v.quelle), ganz(v.sql));
}

// Rows that repeat (the last digit of each number, in the numbers' order):
// with a rollback journal every block runs the query anew and finds its
// place by the last row read. Of the rows equal to it, the one nearest to
// its old place is the one read: any other doubles rows or leaves some out.
TEST(Nachlesen, AmongEqualRowsTheOneNearestToItsOldPlaceIsTheLastRowRead) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    {
        DbTransaktion t(dbMain());
        QSqlQuery q(dbMain());
        ASSERT_TRUE(SqlVorbereiten(q, "INSERT INTO GSM (ID, Nummer) VALUES (?, ?)"));
        for (int i = 1; i <= 3000; ++i)
            ASSERT_TRUE(SqlAusfuehren(q, {i, QString::number(i % 5)}));
        ASSERT_TRUE(t.commit());
    }
    ASSERT_TRUE(fuehreAus("PRAGMA journal_mode=DELETE"));
    RecordSource s;
    ASSERT_TRUE(s.setDatabase(db.path()));
    GridModel m(&s);
    const SqlDef sql{"SELECT Nummer FROM GSM ORDER BY ID", {}};
    s.setSql(sql);
    ASSERT_TRUE(s.refresh());
    m.reload();
    for (int i = 0; i < kHoechstensBloecke && naechsterBlock(m); ++i) {
    }
    EXPECT_TRUE(s.atEnd());
    EXPECT_GT(s.runs(), 3) << "every block ran the query anew";
    EXPECT_EQ(gezeigt(s), ganz(sql));
}

// The reader keeps its statement between two blocks for a minute after the
// last block was asked for, then lets it go: the write-ahead log can be
// written back into the file again. (The reader's clock is put forward.)
TEST(Nachlesen, AReadKeptIsLetGoAMinuteAfterTheLastBlockWasAskedFor) {
    Verlauf v(3000);
    std::atomic<bool> gekommen{false};
    std::atomic<int> zeilen{0};
    Nachleser leser(
        EigeneVerbindung::vonDbMain(),
        [&](Lieferung &&l) {
            zeilen += static_cast<int>(l.zeilen.size());
            if (l.letzte)
                gekommen = true;
        },
        5000);
    Leseauftrag a;
    a.stand = 1;
    a.sql = v.sql;
    a.anzahl = RecordSource::kBlockSize;
    ASSERT_TRUE(fuehreAus("PRAGMA wal_checkpoint(TRUNCATE)"));
    leser.vergiss(1);
    leser.auftrag(a);
    ASSERT_TRUE(testsupport::waitUntil([&] { return gekommen.load(); }, 10000));
    EXPECT_EQ(zeilen, RecordSource::kBlockSize);
    ASSERT_TRUE(fuehreAus("UPDATE Messpunkte SET Kommentar = 'x'"));
    EXPECT_GT(nichtZurueck(), 0) << "the statement is kept";
    leser.uhrVorstellen(58000);
    EXPECT_FALSE(testsupport::waitUntil([] { return nichtZurueck() == 0; }, 200))
        << "let go before the minute was over";
    leser.uhrVorstellen(3000);
    EXPECT_TRUE(testsupport::waitUntil([] { return nichtZurueck() == 0; }, 10000))
        << "still kept a minute after the last block was asked for";
}

}  // namespace

// A list whose further rows fail to come (another program holds the file
// longer than the wait for its lock, a failing read, a connection of the
// reader that cannot be opened on a full disk) is never shown as if it
// were whole: the status line says so once, the window goes on meanwhile,
// and once the cause is gone the next scroll reads on from the last row
// read, to rows equal to the query run whole. A table going away while its
// reader waits for a lock does not wait with it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cerrno>
#include <functional>
#include <string>
#include <memory>
#include <optional>
#include <vector>

#include <sqlite3.h>

#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "testsupport/Anweisungsspur.h"
#include "testsupport/BareGridHost.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/Schlafzaehler.h"
#include "testsupport/ScopedSelection.h"
#include "testsupport/SqlEquivalence.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/TestViewBuilders.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/engine/TablePreview.h"
#include "views/engine/TablePrinter.h"
#include "views/engine/ViewBuilders.h"

using namespace views;

namespace {

// How long the table's connection (and so its reader) waits for another
// program's lock in these tests.
constexpr int kWarteMs = 150;
// More blocks than any list here has: a list that never ends fails the
// test instead of running it to its time limit.
constexpr int kHoechstensBloecke = 200;

bool fuehreAus(QSqlDatabase db, const QString &sql) {
    QSqlQuery q(db);
    return SqlAusfuehren(q, sql);
}

// Another program's connection to the file.
class Fremd {
public:
    explicit Fremd(const QString &pfad) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fremd");
        db.setDatabaseName(pfad);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        EXPECT_TRUE(db.open());
    }
    ~Fremd() {
        QSqlDatabase::database("fremd", false).close();
        QSqlDatabase::removeDatabase("fremd");
    }
    QSqlDatabase db() const { return QSqlDatabase::database("fremd", false); }
};

// A phone book of 3000 numbers shown by the table engine on a bare window,
// in the order of their IDs. Every connection opened meanwhile goes
// through a file layer that can refuse reads and openings.
struct Telefonliste {
    testsupport::ScopedSelection akt;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedTestViewBuilders builders;
    FixtureDb db;
    std::optional<testsupport::SqliteStoerung> stoerung;
    testsupport::BareGridHost host;
    std::unique_ptr<TableEngine> engine = std::make_unique<TableEngine>();
    const SqlDef sql{"SELECT ID, Nummer FROM GSM ORDER BY ID", {}};

    // `zeigen`: the list is shown (else the area list of the start).
    // `warteMs`: how long the table's connection waits for a lock.
    explicit Telefonliste(bool wal, bool zeigen = true, int warteMs = kWarteMs) {
        EXPECT_TRUE(db.ok());
        {
            DbTransaktion t(dbMain());
            QSqlQuery q(dbMain());
            EXPECT_TRUE(SqlVorbereiten(q, "INSERT INTO GSM (ID, Nummer) VALUES (?, ?)"));
            for (int i = 1; i <= 3000; ++i)
                EXPECT_TRUE(SqlAusfuehren(q, {i, QStringLiteral("0171 %1").arg(i)}));
            EXPECT_TRUE(t.commit());
        }
        if (!wal) {
            QSqlQuery j(dbMain());
            EXPECT_TRUE(j.exec("PRAGMA journal_mode=DELETE") && j.next() &&
                        j.value(0).toString() == "delete");
        }
        stoerung.emplace(db.path());
        EXPECT_TRUE(stoerung->bereit());
        EXPECT_TRUE(engine->data().setDatabase(db.path()));
        QSqlDatabase tabelle = engine->data().database();
        sqlite3_busy_timeout(schema::nativeHandle(tabelle), warteMs);
        host.resize(800, 500);
        host.show();
        engine->Grid_Init(&host);
        if (zeigen) {
            engine->apply(liste());
            EXPECT_EQ(engine->data().rowCount(), RecordSource::kBlockSize);
        }
    }
    ~Telefonliste() {
        // The reader's connection goes through the file layer: it closes
        // first.
        engine.reset();
    }

    ViewDef liste() const {
        ViewDef v = viewFrame(0);
        v.permissions.allowAddNew = false;
        v.permissions.allowUpdate = false;
        for (const char *feld : {"ID", "Nummer"}) {
            ColumnDef c;
            c.dataField = feld;
            c.caption = feld;
            c.width = 120;
            v.addColumn(c);
        }
        v.sql = sql;
        return v;
    }
    GridModel &modell() { return engine->model(); }
    RecordSource &quelle() { return engine->data(); }

    // Asks for the block after the rows known, as the view does while it
    // does not know the list's length (unless the view asked for it
    // already), and waits until it came or failed. The window thread does
    // not wait for the rows: they come while its events run.
    void naechsterBlock() {
        if (!quelle().isReading()) {
            ASSERT_TRUE(quelle().requestMore());
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return !quelle().isReading(); }, 20000));
    }
    // Waits until the rows asked for and a count came or failed.
    void warteAufAlles() {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !quelle().isReading() && !quelle().zaehlt(); }, 20000));
    }
    // What the status line was told of a failed read.
    std::vector<QString> fehlermeldungen() const {
        std::vector<QString> m;
        for (const auto &s : host.tabellenstaende)
            if (s.fehler)
                m.push_back(s.text);
        return m;
    }
    std::vector<QString> gezeigt() {
        std::vector<QString> z;
        for (int r = 0; r < quelle().rowCount(); ++r)
            z.push_back(testsupport::rowText(quelle().rowValues(r)));
        return z;
    }
    std::vector<QString> ganz() {
        std::vector<QString> z;
        QString fehler;
        EXPECT_TRUE(testsupport::readRows(dbMain(), sql, z, &fehler)) << fehler.toStdString();
        return z;
    }
};

// A cause that keeps the reader from reading, while it lives.
using Ursache = std::function<std::shared_ptr<void>(Telefonliste &)>;

// Another program's connection holds the file locked (EXCLUSIVE) while the
// cause lives.
std::shared_ptr<void> sperrtDieDatei(Telefonliste &t) {
    auto f = std::make_shared<Fremd>(t.db.path());
    EXPECT_TRUE(fuehreAus(f->db(), "BEGIN EXCLUSIVE"));
    return std::shared_ptr<void>(f.get(),
                                 [f](void *) { EXPECT_TRUE(fuehreAus(f->db(), "ROLLBACK")); });
}

// The reads of the file fail (EIO) while the cause lives.
std::shared_ptr<void> liestNicht(Telefonliste &t) {
    t.stoerung->stoereLesenAb(1);
    return std::shared_ptr<void>(nullptr, [&t](void *) { t.stoerung->aufheben(); });
}

// The system's reads of the file fail (EIO) below SQLite's own layer, which
// reports them as a damaged file.
std::shared_ptr<void> liestImSystemNicht(Telefonliste &t) {
    t.stoerung->stoereLesenAb(1, false, testsupport::SqliteStoerung::Ebene::System);
    return std::shared_ptr<void>(nullptr, [&t](void *) { t.stoerung->aufheben(); });
}

// A turn of the wheel down over the table.
void dreheRad(GridView &g) {
    QWheelEvent rad(QPointF(10, 10), g.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(g.viewport(), &rad);
}

TEST(Lesefehler, AFailedBlockIsToldOnceAndTheRowsGoOnOnceTheCauseIsGone) {
    const struct {
        const char *fall;
        bool wal;
        // The reader's connection is opened by a first further block
        // before the cause comes.
        bool leserOffen;
        Ursache ursache;
        const char *gesagt;  // what the notice names as the cause
    } faelle[] = {
        {"another program holds the file past the wait (rollback journal)", false, true,
         sperrtDieDatei, "gesperrt"},
        {"a read of the file fails (EIO)", true, true, liestNicht, "Ein-/Ausgabefehler"},
        {"the system's read of the file fails (EIO), which SQLite reports as a damaged file", true,
         true, liestImSystemNicht, "Ein-/Ausgabefehler"},
        {"the reader's connection cannot be opened: the disk is full", true, false,
         [](Telefonliste &t) -> std::shared_ptr<void> {
             t.stoerung->stoereOeffnenAb(1, ENOSPC);
             return std::shared_ptr<void>(nullptr, [&t](void *) { t.stoerung->aufheben(); });
         },
         "voll"},
        {"the file is locked before the reader's first block (rollback journal)", false, false,
         sperrtDieDatei, "gesperrt"},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.fall);
        Telefonliste t(c.wal);
        if (c.leserOffen)
            t.naechsterBlock();
        const int vorher = t.quelle().rowCount();
        GridView *g = t.host.grid();
        QScrollBar *leiste = g->verticalScrollBar();
        {
            const std::shared_ptr<void> ursache = c.ursache(t);
            // Scrolled down again and again while the cause lasts, the last
            // time by the thumb dragged to the bottom.
            for (int versuch = 0; versuch < 2; ++versuch)
                t.naechsterBlock();
            // (The view counts the list meanwhile: that fails as well.)
            for (int zug = 0; zug < 5 && leiste->value() < leiste->maximum(); ++zug) {
                leiste->setValue(leiste->maximum());
                ASSERT_TRUE(t.quelle().isReading());
                t.warteAufAlles();
                QCoreApplication::processEvents();
            }
            EXPECT_FALSE(t.quelle().laenge().has_value());
            // Rows read from the reader's cache before a failing read may
            // have come.
            const int bisher = t.quelle().rowCount();
            EXPECT_LT(bisher, 3000);
            EXPECT_FALSE(t.quelle().atEnd()) << "a failed block is no end";
            EXPECT_TRUE(t.modell().canFetchMore(QModelIndex()));
            const std::vector<QString> gesagt = t.fehlermeldungen();
            ASSERT_EQ(gesagt.size(), 1u) << "told once";
            EXPECT_TRUE(gesagt.front().contains(c.gesagt)) << gesagt.front().toStdString();
            EXPECT_TRUE(gesagt.front().startsWith(
                QStringLiteral("Bisher %L1 Zeilen gelesen; der Rest folgt beim Weiterblättern oder "
                               "Aktualisieren, sobald das behoben ist: ")
                    .arg(bisher)))
                << gesagt.front().toStdString();
        }
        // The next scroll at the end of the rows (a turn of the wheel; the
        // scroll bar stands at its end already) reads on.
        ASSERT_EQ(leiste->value(), leiste->maximum());
        dreheRad(*g);
        ASSERT_TRUE(t.quelle().isReading());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !t.quelle().isReading(); }, 20000));
        EXPECT_GT(t.quelle().rowCount(), vorher);
        for (int i = 0; i < kHoechstensBloecke && !t.quelle().atEnd(); ++i)
            t.naechsterBlock();
        EXPECT_TRUE(t.quelle().atEnd());
        EXPECT_EQ(t.gezeigt(), t.ganz());
        EXPECT_EQ(t.modell().rowCount(), 3000);
        ASSERT_FALSE(t.host.tabellenstaende.empty());
        EXPECT_FALSE(t.host.tabellenstaende.back().fehler) << "the notice goes with the cause";
        EXPECT_EQ(t.fehlermeldungen().size(), 1u)
            << QStringList(t.fehlermeldungen().begin(), t.fehlermeldungen().end())
                   .join(" | ")
                   .toStdString();
        EXPECT_TRUE(t.ui.messages().empty()) << t.ui.messageTexts().join(" | ").toStdString();

        // Every list after it reads past its first block as well.
        t.engine->apply(t.liste());
        for (int i = 0; i < kHoechstensBloecke && !t.quelle().atEnd(); ++i)
            t.naechsterBlock();
        EXPECT_EQ(t.gezeigt(), t.ganz());
    }
}

// A list refused at its first block (another program holds the file past
// the wait for its lock, a failing read) is told as a further block that
// failed: no box, the status line says once that no rows were read and
// why, and the list is not taken for empty. Once the cause is gone a turn
// of the wheel, F5 or a refresh reads it, to the rows of the query run
// whole.
TEST(Lesefehler, AListRefusedAtItsFirstBlockIsReadOnceTheCauseIsGone) {
    const struct {
        const char *fall;
        bool wal;
        Ursache ursache;
        const char *gesagt;
        // The first block is read on a thread with a connection of its own.
        bool imHintergrund = false;
    } ursachen[] = {
        {"another program holds the file past the wait (rollback journal)", false,
         sperrtDieDatei, "gesperrt"},
        {"a read of the file fails (EIO)", true, liestNicht, "Ein-/Ausgabefehler"},
        {"the first block's own connection cannot be opened: the disk is full", true,
         [](Telefonliste &t) -> std::shared_ptr<void> {
             t.stoerung->stoereOeffnenAb(1, ENOSPC);
             return std::shared_ptr<void>(nullptr, [&t](void *) { t.stoerung->aufheben(); });
         },
         "voll", true},
    };
    const struct {
        const char *weg;
        std::function<void(Telefonliste &)> lies;
    } wege[] = {
        {"a turn of the wheel", [](Telefonliste &t) { dreheRad(*t.host.grid()); }},
        {"F5", [](Telefonliste &t) { QTest::keyClick(t.host.grid(), Qt::Key_F5); }},
        {"a refresh", [](Telefonliste &t) { EXPECT_TRUE(t.engine->refresh()); }},
    };
    for (const auto &u : ursachen) {
        for (const auto &w : wege) {
            SCOPED_TRACE(std::string(u.fall) + "; read by " + w.weg);
            Telefonliste t(u.wal, false);
            ViewDef liste = t.liste();
            liste.sql.imHintergrund = u.imHintergrund;
            {
                const std::shared_ptr<void> ursache = u.ursache(t);
                t.engine->apply(liste);
                // The table asks for them again by itself, in vain.
                t.warteAufAlles();
                QCoreApplication::processEvents();
                EXPECT_TRUE(t.ui.messages().empty()) << t.ui.messageTexts().join(" | ").toStdString();
                EXPECT_EQ(t.modell().rowCount(), 0);
                EXPECT_FALSE(t.quelle().laenge().has_value()) << "taken for empty";
                EXPECT_TRUE(t.modell().canFetchMore(QModelIndex()));
                const std::vector<QString> gesagt = t.fehlermeldungen();
                ASSERT_EQ(gesagt.size(), 1u) << "told once";
                EXPECT_TRUE(gesagt.front().startsWith(
                    QStringLiteral("Keine Zeilen gelesen; sie folgen beim Weiterblättern oder "
                                   "Aktualisieren, sobald das behoben ist: ")))
                    << gesagt.front().toStdString();
                EXPECT_TRUE(gesagt.front().contains(u.gesagt)) << gesagt.front().toStdString();
            }
            w.lies(t);
            t.warteAufAlles();
            EXPECT_GE(t.quelle().rowCount(), RecordSource::kBlockSize);
            for (int i = 0; i < kHoechstensBloecke && !t.quelle().atEnd(); ++i)
                t.naechsterBlock();
            EXPECT_TRUE(t.quelle().atEnd());
            EXPECT_EQ(t.gezeigt(), t.ganz());
            ASSERT_EQ(t.modell().rowCount(), 3000);
            EXPECT_EQ(t.modell().data(t.modell().index(2999, 1)).toString(), "0171 3000");
            ASSERT_FALSE(t.host.tabellenstaende.empty());
            EXPECT_FALSE(t.host.tabellenstaende.back().fehler) << "the notice goes with the cause";
            EXPECT_EQ(t.fehlermeldungen().size(), 1u);
            EXPECT_TRUE(t.ui.messages().empty()) << t.ui.messageTexts().join(" | ").toStdString();
        }
    }
}

// A list shown while another program holds the file (a compaction, a long
// import: BEGIN EXCLUSIVE under a rollback journal): the window does not
// wait for the lock. The view changes at once and shows its sign (the
// hourglass, "Zeilen werden gelesen …") while its first rows wait, the
// window's timers run meanwhile, and the wait ends when the lock goes (the
// rows are those of the query run whole), with Esc anywhere in the window,
// with another view, or when the wait for the lock runs out; after Esc and
// after the wait ran out the status line says once that no rows were read
// and why. After Esc the table does not read them again by itself, the
// next scroll does. For a list read on the window thread and one read in
// the background.
TEST(Lesefehler, AListShownWhileAnotherProgramHoldsTheFileLeavesTheWindowFree) {
    const QString warten = QStringLiteral("Zeilen werden gelesen …");
    const QString keineZeilen = QStringLiteral(
        "Keine Zeilen gelesen; sie folgen beim Weiterblättern oder Aktualisieren, sobald das "
        "behoben ist: ");
    enum class Ende {
        SperreGeht,
        Esc,
        AndereAnsicht,
        WartezeitUm
    };
    const struct {
        const char *wie;
        Ende ende;
        // How the rows are read once the lock is gone.
        std::function<void(Telefonliste &, const ViewDef &)> lies;
    } enden[] = {
        {"the lock goes", Ende::SperreGeht, [](Telefonliste &, const ViewDef &) {}},
        {"Esc", Ende::Esc, [](Telefonliste &t, const ViewDef &) { dreheRad(*t.host.grid()); }},
        {"another view", Ende::AndereAnsicht,
         [](Telefonliste &t, const ViewDef &liste) { t.engine->apply(liste); }},
        {"the wait for the lock runs out", Ende::WartezeitUm,
         [](Telefonliste &t, const ViewDef &) { QTest::keyClick(t.host.grid(), Qt::Key_F5); }},
    };
    for (const bool hintergrund : {false, true}) {
        for (const auto &e : enden) {
            SCOPED_TRACE(std::string(hintergrund ? "read in the background" : "read here") +
                         "; ended by " + e.wie);
            // A wait that does not run out while the test runs, unless it is
            // the case.
            constexpr int kLangeMs = 30000;
            const testsupport::Schlafzaehler schlaf;
            Telefonliste t(false, false, e.ende == Ende::WartezeitUm ? kWarteMs : kLangeMs);
            t.host.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&t.host));
            GridView *g = t.host.grid();
            ViewDef liste = t.liste();
            liste.sql.imHintergrund = hintergrund;
            std::shared_ptr<void> sperre = sperrtDieDatei(t);
            bool getickt = false;
            QTimer::singleShot(0, [&] { getickt = true; });
            const int schlaefe = schlaf.schlaefe();
            t.engine->apply(liste);
            EXPECT_EQ(schlaf.schlaefe(), schlaefe) << "the window waited for the lock";
            // The view changed at once.
            EXPECT_EQ(t.modell().columnName(1), "Nummer");
            ASSERT_TRUE(t.quelle().isReading());
            EXPECT_TRUE(g->wartetAufZeilen());
            EXPECT_EQ(g->cursor().shape(), Qt::WaitCursor);
            EXPECT_EQ(t.host.tabellenstaende.back().text, warten);
            // The window answers while the lock is held.
            ASSERT_TRUE(testsupport::waitUntil([&] { return getickt; }, 20000));
            if (e.ende != Ende::WartezeitUm) {
                EXPECT_TRUE(t.quelle().isReading()) << "the wait ended by itself";
                EXPECT_TRUE(t.fehlermeldungen().empty());
            }
            switch (e.ende) {
            case Ende::SperreGeht:
                sperre.reset();
                ASSERT_TRUE(testsupport::waitUntil([&] { return !t.quelle().isReading(); }, 20000));
                EXPECT_EQ(t.quelle().rowCount(), RecordSource::kBlockSize);
                break;
            case Ende::Esc:
                // The click that showed the list left the focus elsewhere.
                t.host.tabs()->setFocus();
                QTest::keyClick(t.host.tabs(), Qt::Key_Escape);
                EXPECT_FALSE(t.quelle().isReading());
                break;
            case Ende::AndereAnsicht:
                t.engine->apply(viewFrame(0));
                EXPECT_FALSE(t.quelle().isReading());
                break;
            case Ende::WartezeitUm:
                ASSERT_TRUE(testsupport::waitUntil([&] { return !t.quelle().isReading(); }, 20000));
                break;
            }
            // The table's events run (a layout of the view asks for rows
            // it lacks).
            g->resize(g->width(), g->height() - 1);
            QCoreApplication::processEvents();
            if (e.ende == Ende::WartezeitUm)
                // As after a further block that failed: asked for again, in
                // vain.
                t.warteAufAlles();
            else
                EXPECT_FALSE(t.quelle().isReading()) << "read again by itself";
            EXPECT_FALSE(g->wartetAufZeilen());
            EXPECT_NE(g->cursor().shape(), Qt::WaitCursor);
            EXPECT_NE(t.host.tabellenstaende.back().text, warten);
            const std::vector<QString> gesagt = t.fehlermeldungen();
            if (e.ende == Ende::Esc || e.ende == Ende::WartezeitUm) {
                EXPECT_EQ(t.modell().rowCount(), 0);
                EXPECT_FALSE(t.quelle().laenge().has_value()) << "taken for empty";
                ASSERT_EQ(gesagt.size(), 1u) << "told once";
                EXPECT_TRUE(gesagt.front().startsWith(keineZeilen)) << gesagt.front().toStdString();
                EXPECT_TRUE(gesagt.front().contains("gesperrt")) << gesagt.front().toStdString();
            } else {
                EXPECT_TRUE(gesagt.empty()) << gesagt.front().toStdString();
            }
            EXPECT_TRUE(t.ui.messages().empty()) << t.ui.messageTexts().join(" | ").toStdString();

            // Once the lock is gone the list's rows are those of its query
            // run whole.
            sperre.reset();
            e.lies(t, liste);
            t.warteAufAlles();
            for (int i = 0; i < kHoechstensBloecke && !t.quelle().atEnd(); ++i)
                t.naechsterBlock();
            EXPECT_EQ(t.gezeigt(), t.ganz());
            EXPECT_EQ(t.modell().rowCount(), 3000);
            EXPECT_FALSE(t.host.tabellenstaende.back().fehler);
        }
    }
}

// With a write-ahead log another program's write (in an EXCLUSIVE
// transaction) keeps no reader out: the list's first block is read on the
// spot, with the rows committed before it.
TEST(Lesefehler, AListShownWhileAnotherProgramWritesIntoTheLogIsReadAtOnce) {
    for (const bool hintergrund : {false, true}) {
        SCOPED_TRACE(hintergrund ? "read in the background" : "read here");
        Telefonliste t(true, false, 30000);
        const std::vector<QString> vorher = t.ganz();
        Fremd f(t.db.path());
        ASSERT_TRUE(fuehreAus(f.db(), "BEGIN EXCLUSIVE"));
        ASSERT_TRUE(fuehreAus(f.db(), "DELETE FROM GSM WHERE ID <= 10"));
        ViewDef liste = t.liste();
        liste.sql.imHintergrund = hintergrund;
        t.engine->apply(liste);
        EXPECT_FALSE(t.quelle().isReading());
        EXPECT_FALSE(t.host.grid()->wartetAufZeilen());
        ASSERT_EQ(t.quelle().rowCount(), RecordSource::kBlockSize);
        EXPECT_EQ(t.gezeigt(),
                  std::vector<QString>(vorher.begin(), vorher.begin() + RecordSource::kBlockSize));
        EXPECT_TRUE(fuehreAus(f.db(), "ROLLBACK"));
    }
}

// Ctrl+End whose count fails (another program holds the file past the
// wait for its lock): the wait and its hourglass end, the table stays
// where it was, and the status line says why the rows were not counted.
// Once the cause is gone, Ctrl+End goes to the last row.
TEST(Lesefehler, CtrlEndWhoseCountFailsEndsItsWaitAndSaysWhy) {
    Telefonliste t(false);
    GridView *g = t.host.grid();
    g->setCurrentIndex(t.modell().index(0, 1));
    {
        const std::shared_ptr<void> ursache = sperrtDieDatei(t);
        QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
        ASSERT_TRUE(g->wartetAufsEnde());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !g->wartetAufsEnde(); }, 20000));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(g->currentIndex().row(), 0);
        EXPECT_EQ(g->firstVisibleRow(), 0);
        EXPECT_FALSE(t.quelle().laenge().has_value());
        const QString stand = t.host.tabellenstaende.back().text;
        EXPECT_TRUE(stand.startsWith(QStringLiteral(
            "Mehr als 128 Zeilen; wie viele, ließ sich nicht ermitteln: ")))
            << stand.toStdString();
        EXPECT_TRUE(stand.contains("gesperrt")) << stand.toStdString();
    }
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !g->wartetAufsEnde() && !g->wartetAufZeilen() && !t.quelle().isReading(); },
        20000));
    EXPECT_EQ(g->currentIndex().row(), 2999);
    EXPECT_EQ(t.modell().data(t.modell().index(2999, 1)).toString(), "0171 3000");
    EXPECT_EQ(t.host.tabellenstaende.back().text, QStringLiteral("%L1 Zeilen").arg(3000));
}

// Rows on screen that are still being read (the reader waits for another
// program's lock): the table shows the hourglass over it and the status
// line says the rows are being read, for the last screen after Ctrl+End as
// for the thumb let go at the bottom. Esc ends the wait: the table is back
// where it was, with its rows. Once the cause is gone the rows come and
// the signs go.
TEST(Lesefehler, RowsOnScreenStillBeingReadShowTheWaitUntilTheyCome) {
    const struct {
        const char *weg;
        std::function<void(GridView &)> geh;
    } wege[] = {
        {"Ctrl+End", [](GridView &g) { QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier); }},
        {"the thumb let go at the bottom",
         [](GridView &g) {
             QScrollBar *leiste = g.verticalScrollBar();
             leiste->setSliderDown(true);
             leiste->setValue(leiste->maximum());
             leiste->setSliderDown(false);
         }},
    };
    const QString gezaehlt = QStringLiteral("%L1 Zeilen").arg(3000);
    for (const auto &w : wege) {
        SCOPED_TRACE(w.weg);
        Telefonliste t(false);
        // The reader, made for the count, waits for a lock as long as it
        // lasts here.
        QSqlDatabase tabelle = t.quelle().database();
        sqlite3_busy_timeout(schema::nativeHandle(tabelle), 60000);
        GridView *g = t.host.grid();
        g->setCurrentIndex(t.modell().index(3, 1));
        t.modell().zaehle();
        ASSERT_TRUE(testsupport::waitUntil([&] { return t.modell().laengeBekannt(); }, 20000));
        EXPECT_FALSE(g->wartetAufZeilen());
        EXPECT_EQ(t.host.tabellenstaende.back().text, gezaehlt);
        t.warteAufAlles();
        {
            const std::shared_ptr<void> ursache = sperrtDieDatei(t);
            w.geh(*g);
            EXPECT_GT(g->firstVisibleRow(), 2900);
            EXPECT_TRUE(g->wartetAufZeilen());
            EXPECT_EQ(g->cursor().shape(), Qt::WaitCursor);
            EXPECT_EQ(t.host.tabellenstaende.back().text, QStringLiteral("Zeilen werden gelesen …"));
            QTest::keyClick(g, Qt::Key_Escape);
            EXPECT_FALSE(g->wartetAufZeilen());
            EXPECT_NE(g->cursor().shape(), Qt::WaitCursor);
            EXPECT_EQ(g->firstVisibleRow(), 0);
            EXPECT_EQ(g->currentIndex().row(), 3);
            EXPECT_EQ(t.host.tabellenstaende.back().text, gezaehlt);
        }
        w.geh(*g);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return !g->wartetAufZeilen() && !t.quelle().isReading(); }, 20000));
        const int oben = g->firstVisibleRow();
        EXPECT_GT(oben, 2900);
        const std::vector<QString> alle = t.ganz();
        for (int r = oben; r < 3000; ++r) {
            ASSERT_TRUE(t.quelle().hat(r)) << r;
            EXPECT_EQ(testsupport::rowText(t.quelle().rowValues(r)), alle[size_t(r)]);
        }
        EXPECT_NE(g->cursor().shape(), Qt::WaitCursor);
        EXPECT_EQ(t.host.tabellenstaende.back().text, gezaehlt);
        EXPECT_TRUE(t.fehlermeldungen().empty());
    }
}

// Once the list is counted the scroll bar spans it whole, and the rows a
// screen shows come as it is shown. Rows of a screen that fail to come
// leave the screen empty there and are told once, however often the user
// scrolls meanwhile; the next scroll after the cause went reads them.
TEST(Lesefehler, RowsOfAScreenThatFailToComeAreToldOnceAndReadWhenScrolledAgain) {
    Telefonliste t(true);
    GridView *g = t.host.grid();
    g->verticalScrollBar()->setSliderDown(true);
    g->verticalScrollBar()->setSliderDown(false);
    t.warteAufAlles();
    ASSERT_EQ(t.quelle().laenge(), std::optional<int>(3000));
    EXPECT_EQ(t.host.tabellenstaende.back().text, QStringLiteral("%L1 Zeilen").arg(3000));
    QScrollBar *leiste = g->verticalScrollBar();
    {
        t.stoerung->stoereLesenAb(1);
        for (const int zeile : {2000, 2001, 2002}) {
            leiste->setValue(zeile);
            t.warteAufAlles();
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(t.quelle().hat(2001));
        EXPECT_TRUE(t.modell().data(t.modell().index(2001, 1)).toString().isEmpty());
        const std::vector<QString> gesagt = t.fehlermeldungen();
        ASSERT_EQ(gesagt.size(), 1u) << "told once";
        EXPECT_TRUE(gesagt.front().contains("Ein-/Ausgabefehler")) << gesagt.front().toStdString();
        EXPECT_TRUE(gesagt.front().contains(QStringLiteral("%L1 Zeilen").arg(3000)))
            << gesagt.front().toStdString();
        t.stoerung->aufheben();
    }
    leiste->setValue(2003);
    t.warteAufAlles();
    QCoreApplication::processEvents();
    const std::vector<QString> alle = t.ganz();
    for (int r = 2003; r < 2013; ++r) {
        ASSERT_TRUE(t.quelle().hat(r)) << r;
        EXPECT_EQ(testsupport::rowText(t.quelle().rowValues(r)), alle[static_cast<size_t>(r)]);
        EXPECT_EQ(t.modell().data(t.modell().index(r, 1)).toString(),
                  QStringLiteral("0171 %1").arg(r + 1));
    }
    EXPECT_FALSE(t.host.tabellenstaende.back().fehler);
    EXPECT_EQ(t.host.tabellenstaende.back().text, QStringLiteral("%L1 Zeilen").arg(3000));
    EXPECT_EQ(t.fehlermeldungen().size(), 1u);
}

// The table goes away (a database switch, compaction, closing) while its
// reader waits for another program's lock: the reader is broken off at
// once, however long the wait for the lock would last.
TEST(Lesefehler, ATableGoingAwayDoesNotWaitForItsReadersLock) {
    Telefonliste t(false);
    {
        // The reader, made with the first further block, waits as long.
        QSqlDatabase tabelle = t.quelle().database();
        sqlite3_busy_timeout(schema::nativeHandle(tabelle), 20000);
    }
    testsupport::Anweisungsspur spur(testsupport::Anweisungsspur::AlleNeuen);
    ASSERT_TRUE(spur.alleNeuen());
    Fremd f(t.db.path());
    ASSERT_TRUE(fuehreAus(f.db(), "BEGIN EXCLUSIVE"));
    const int vorher = spur.verbindungen();
    t.modell().fetchMore(QModelIndex());
    ASSERT_TRUE(t.quelle().isReading());
    // The reader's connection is open: setting it up waits for the lock.
    ASSERT_TRUE(testsupport::waitUntil([&] { return spur.verbindungen() > vorher; }, 10000));
    QElapsedTimer uhr;
    uhr.start();
    t.engine.reset();
    EXPECT_LT(uhr.elapsed(), 1000) << "the reader waited for the lock (20 s)";
    EXPECT_TRUE(fuehreAus(f.db(), "ROLLBACK"));
}

// Printing a table whose rows cannot all be read prints nothing of it and
// says so; once the cause is gone every row of the query is printed.
TEST(Lesefehler, ATableWhoseRowsCannotAllBeReadIsNotPrintedAsIfWhole) {
    Telefonliste t(true);
    t.naechsterBlock();
    int vorschauen = 0;
    setTablePreviewRunner([&](TablePreview &) { ++vorschauen; });
    {
        t.stoerung->stoereLesenAb(1);
        const TabellenDruck teil = TabellenDruck::ausTabelle(*t.host.grid(), QStringLiteral("T"));
        EXPECT_TRUE(teil.unvollstaendig);
        EXPECT_LT(teil.zeilen.size(), 3000u);
        t.ui.clear();
        Grid_Tabellendruck(*t.engine);
        EXPECT_EQ(vorschauen, 0) << "no preview of a part";
        const QStringList gesagt = t.ui.messageTexts();
        ASSERT_EQ(gesagt.size(), 1);
        EXPECT_TRUE(gesagt.front().startsWith(
            QStringLiteral("Die Tabelle kann nicht gedruckt werden: nicht alle ihre Zeilen")))
            << gesagt.front().toStdString();
        t.stoerung->aufheben();
    }
    const TabellenDruck ganz = TabellenDruck::ausTabelle(*t.host.grid(), QStringLiteral("T"));
    EXPECT_FALSE(ganz.unvollstaendig);
    ASSERT_EQ(ganz.zeilen.size(), 3000u);
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(ganz.zeilen[size_t(i)].contains(QStringLiteral("0171 %1").arg(i + 1))) << i;
    Grid_Tabellendruck(*t.engine);
    EXPECT_EQ(vorschauen, 1);
    setTablePreviewRunner({});
}

}  // namespace

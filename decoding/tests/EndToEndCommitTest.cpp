// An import's commit runs on a thread of its own while the window's timer
// goes on ticking the main loop: the modem is served, a forward waits to be
// sent and a message arrives on the SIM. The commit is held inside SQLite
// (a commit hook that waits), and SQLite's statement trace records the
// thread of every statement on the program's connection: no other thread
// may be inside it while the commit is. The tick waits for the commit; the
// forward is sent once and the message stored once afterwards.
#include "EndToEndSupport.h"

#include <QSqlQuery>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "sitedb/Importsperre.h"
#include "sitedb/Schema.h"
#include "testsupport/Anweisungsspur.h"
#include "testsupport/LogCapture.h"

using namespace e2e;

namespace {

// Ticks of the window's timer the commit is held for.
constexpr int kTicksImCommit = 200;

// The commit hook's side: once armed, the next commit on the connection
// waits inside SQLite until the window's timer has ticked kTicksImCommit
// times (at most ten seconds).
struct Halt {
    std::atomic<bool> scharf{false};
    std::atomic<int> ticks{0};
    std::atomic<int> tickteWaehrenddessen{-1};
    std::thread::id faden;

    static int haken(void *p) {
        auto *h = static_cast<Halt *>(p);
        if (!h->scharf.exchange(false))
            return 0;
        h->faden = std::this_thread::get_id();
        const int vorher = h->ticks.load();
        const auto frist = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (h->ticks.load() < vorher + kTicksImCommit &&
               std::chrono::steady_clock::now() < frist)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        h->tickteWaehrenddessen = h->ticks.load() - vorher;
        return 0;  // the commit goes on
    }
};

}  // namespace

TEST(EndToEndCommit, TheMainLoopWaitsWhileAnImportCommitsAndThenSendsAndStoresEachOnce) {
    const SimSms vorher{1,
                        false,
                        kSenderA,
                        {messung(kSerialMitPunkt, 1, 15, 12, 0x0100).text()},
                        QStringLiteral("140315133000")};
    const SimSms waehrenddessen{2,
                                false,
                                kSenderA,
                                {messung(kSerialMitPunkt, 2, 15, 13, 0x0200).text()},
                                QStringLiteral("140315143000")};
    const Referenz ref = referenz({vorher, waehrenddessen});
    ASSERT_EQ(zeilenVon(ref.bestand, QStringLiteral("SensorMW")), 2);
    ASSERT_EQ(ref.weiterleitungen.size(), 2);

    Strecke s;
    ASSERT_TRUE(s.ok);
    s.speichere({vorher});
    ASSERT_TRUE(s.einschalten());
    // The first message stored; its forward waits in the send queue for the
    // modem step of the next tick.
    ASSERT_TRUE(s.tickeBis([] { return GSM_RcvQueueCount() == 0 && GSM_SendQueueCount() == 1; }))
        << s.sim.commands().join(' ').toStdString();
    ASSERT_TRUE(s.sim.sentPdus().isEmpty());
    // The second arrives.
    s.speichere({waehrenddessen});

    const std::thread::id fenster = std::this_thread::get_id();
    testsupport::Anweisungsspur spur;
    const int haupt = spur.beobachte(dbMain());
    ASSERT_GE(haupt, 0);
    spur.nenneFaden(fenster, QStringLiteral("window thread"));
    testsupport::LogCapture log("corvane.sitedb");
    QSqlDatabase db = dbMain();
    sqlite3 *h = schema::nativeHandle(db);
    Halt halt;
    sqlite3_commit_hook(h, &Halt::haken, &halt);

    // The window's timer, ticking the main loop as often as it can.
    QTimer takt;
    takt.setInterval(2);
    QObject::connect(&takt, &QTimer::timeout, [&] {
        ++halt.ticks;
        s.tick();
    });
    takt.start();
    {
        // An import as it writes: its frame keeps the receive step away,
        // its rows go into one transaction, whose commit runs on a thread
        // of its own.
        const Importsperre sperre;
        DbTransaktion t(dbMain());
        ASSERT_TRUE(t.ok());
        QSqlQuery q(dbMain());
        ASSERT_TRUE(SqlAusfuehren(q, QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES (?)"),
                                  {QStringLiteral("Importiert")}));
        halt.scharf = true;
        EXPECT_TRUE(t.commitImHintergrund());
    }
    takt.stop();
    sqlite3_commit_hook(h, nullptr, nullptr);

    // The commit was held inside SQLite on another thread while the timer
    // ticked; the tick kept off the connection meanwhile.
    ASSERT_NE(halt.faden, std::thread::id()) << "the import's commit was not held";
    EXPECT_NE(halt.faden, fenster);
    EXPECT_GE(halt.tickteWaehrenddessen.load(), kTicksImCommit);
    EXPECT_TRUE(spur.ueberschneidungen().isEmpty())
        << spur.ueberschneidungen().join('\n').toStdString();
    const auto anweisungen = spur.anweisungenAuf(haupt);
    EXPECT_TRUE(std::any_of(anweisungen.begin(), anweisungen.end(), [&](const auto &a) {
        return a.text == QLatin1String("RELEASE t") && a.faden == halt.faden;
    }));
    // No statement of the tick was even tried on the lent connection.
    EXPECT_TRUE(log.lines.filter(QStringLiteral("lent to another thread")).isEmpty())
        << log.lines.join('\n').toStdString();
    // Nothing was sent, read or deleted meanwhile.
    EXPECT_TRUE(s.sim.sentPdus().isEmpty());
    EXPECT_TRUE(s.sim.storedIndexes().contains(waehrenddessen.slot));
    EXPECT_EQ(GSM_SendQueueCount(), 1);

    // Afterwards the forward goes once and the message is stored once.
    ASSERT_TRUE(s.bisAllesErledigt()) << s.sim.commands().join(' ').toStdString();
    EXPECT_EQ(bestand(), ref.bestand);
    EXPECT_EQ(sortiert(s.sim.sentPdus()), weiterleitungsPdus(ref.weiterleitungen, 1));
    EXPECT_EQ(sortiert(s.sim.deletedIndexes()), (QList<int>{vorher.slot, waehrenddessen.slot}));
    QSqlQuery q(dbMain());
    ASSERT_TRUE(SqlAusfuehren(q, QStringLiteral("SELECT count(*) FROM Eigentuemer WHERE Name = ?"),
                              {QStringLiteral("Importiert")}) &&
                q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_TRUE(s.ui.messageTexts().isEmpty())
        << s.ui.messageTexts().join(QLatin1Char('|')).toStdString();
}

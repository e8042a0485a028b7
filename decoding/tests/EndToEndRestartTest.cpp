// The program is killed on the receive road and started again: the run is a
// process of its own (e2e_runner) on the site's files and the simulated
// modem's pty; it dies by SIGKILL at a chosen point between listing and
// decoding, and a second run starts from what the first left on disk and on
// the SIM. No message may be lost and none stored or forwarded twice.
#include "EndToEndSupport.h"

#include <QFile>
#include <QProcess>

using namespace e2e;

namespace {

// The records a queue's file holds: its lines, less those a take line ("\d")
// took out of the queue.
QStringList zeilenDerDatei(const QString &pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList saetze;
    for (const QString &z :
         QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (z != QLatin1String("\\d"))
            saetze << z;
        else if (!saetze.isEmpty())
            saetze.removeFirst();
    }
    return saetze;
}

}  // namespace

TEST(EndToEndRestart, ProgramKilledBetweenListingAndDecodingLosesAndDoublesNothing) {
    const std::vector<SimSms> nachrichten = standardNachrichten();
    const Referenz ref = referenz(nachrichten);
    ASSERT_EQ(zeilenVon(ref.bestand, QStringLiteral("SensorMW")), 4);

    struct Fall {
        const char *name;
        QStringList toeten;
        // What the killed run left: records in the receive queue's file,
        // messages on the SIM, readings in the database, forward records
        // waiting in the send queue's file.
        int empfangen;
        int aufDerSim;
        int messwerte;
        int zuSenden;
    };
    const Fall faelle[] = {
        {"the first message queued, not decoded", {"--kill-after-queued", "1"}, 1, 4, 0, 0},
        {"the second message queued, the first decoded but not deleted",
         {"--kill-after-queued", "2"},
         1,
         4,
         2,
         2},
        {"every unread message queued, none decoded",
         {"--hold-decoding", "--kill-after-queued", "3"},
         3,
         4,
         0,
         0},
        {"two messages deleted, none decoded",
         {"--hold-decoding", "--kill-after-deleted", "2"},
         3,
         2,
         0,
         0},
        {"every message deleted, none decoded",
         {"--hold-decoding", "--kill-after-deleted", "4"},
         4,
         0,
         0,
         0},
        {"three decoded, one deleted, forwards waiting", {"--kill-after-deleted", "1"}, 0, 3, 3, 2},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        ProzessAnlage a;
        ASSERT_TRUE(a.ok);
        testsupport::SimModem &sim = a.sim;
        for (const SimSms &n : nachrichten)
            sim.storeSms(n.slot, n.pdu(), n.gelesen);

        const Lauf erster = starte(a, sim, f.toeten);
        ASSERT_TRUE(erster.gestartet);
        ASSERT_TRUE(erster.beendet);
        ASSERT_EQ(erster.status, QProcess::CrashExit) << "not killed: " << erster.code << "\n"
                                                      << erster.ausgabe.toStdString();

        // Where it died.
        EXPECT_EQ(
            zeilenDerDatei(a.app.filePath(QStringLiteral("e2e_runner SMS Receive.tmp"))).size(),
            f.empfangen);
        EXPECT_EQ(sim.storedIndexes().size(), f.aufDerSim);
        EXPECT_EQ(zeilenDerDatei(a.app.filePath(QStringLiteral("SMS Send.tmp"))).size(),
                  f.zuSenden);
        ASSERT_TRUE(a.db.connect());
        EXPECT_EQ(a.db.count(QStringLiteral("SensorMW")), f.messwerte);
        DB_Schliessen();

        const Lauf zweiter = starte(a, sim, {});
        ASSERT_TRUE(zweiter.beendet);
        EXPECT_EQ(zweiter.status, QProcess::NormalExit);
        EXPECT_EQ(zweiter.code, 0) << zweiter.ausgabe.toStdString();
        EXPECT_FALSE(zweiter.ausgabe.contains(QLatin1String("MELDUNG")))
            << zweiter.ausgabe.toStdString();

        ASSERT_TRUE(a.db.connect());
        EXPECT_EQ(bestand(), ref.bestand);
        EXPECT_TRUE(sim.storedIndexes().isEmpty());
        EXPECT_EQ(sortiert(sim.deletedIndexes()), (QList<int>{1, 2, 3, 5}));
        EXPECT_EQ(sortiert(sim.sentPdus()), weiterleitungsPdus(ref.weiterleitungen, 1));
    }
}

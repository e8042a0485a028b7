// The receive road killed again and again: the program (e2e_runner, its own
// process on the site's files and the simulated modem's pty) works through
// many sensor messages and dies by SIGKILL at every named kill point and at
// random moments, and is started again each time; the messages arrive on the
// SIM a few before each start, so every run has work to die in. At the end
// it runs until it finishes. Then every block is in the database exactly
// once, every forward has gone out exactly once (a second time only when
// the run died while it was on its way to the modem), the SIM is empty and
// the receive log holds every message.
//
// A second campaign does the same while the database's disk (a real small
// tmpfs) fills and empties under the program: a forward's outbox row that
// cannot be removed then neither doubles nor loses it.
//
// The size of the campaign comes from the environment, for the long version
// (tools/kill-campaign.sh): CORVANE_KILL_MESSAGES (messages on the SIM),
// CORVANE_KILL_ROUNDS (rounds over all kill points), CORVANE_KILL_RANDOM
// (random kills per round) and CORVANE_KILL_SEED.
#include "EndToEndSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSysInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <iterator>
#include <vector>

#include "gsm/SmsPdu.h"
#include "platform/KillPoint.h"
#include "platform/ProgramLock.h"
#include "sitedb/Empfang.h"
#include "sitedb/Netzlaufwerk.h"
#include "testsupport/Ausgangszeilen.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/Netzfreigabe.h"
#include "testsupport/ScopedZeitzone.h"

using namespace e2e;

namespace {

int ausUmgebung(const char *name, int vorgabe) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : vorgabe;
}

QString zweistellig(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// `anzahl` messages in slots 1 to `anzahl`, of four kinds in turn: two
// readings of the forwarded sensor; a reading and statistics of the new
// sensor; the office information of a sensor of its own; statistics and a
// reading of the forwarded sensor. Each sensor keeps its sender, and no two
// blocks write the same row, so the order of decoding does not matter. The
// last slot holds a copy of an earlier message (same sender, time stamp and
// content), which counts as the same message.
std::vector<SimSms> kampagnenNachrichten(int anzahl) {
    std::vector<SimSms> n;
    for (int i = 0; i < anzahl - 1; ++i) {
        const int tag = 1 + i % 28;
        const int index = 2 * i + 1;
        const QString datum = zweistellig(tag) + QStringLiteral("0314");
        const QString zeit = QStringLiteral("1403") + zweistellig(tag) + zweistellig(i % 24) +
                             zweistellig(i / 24 % 60) + QStringLiteral("00");
        SimSms s{i + 1, i % 7 == 6, kSenderA, {}, zeit};
        switch (i % 4) {
        case 0:
            s.bloecke = {messung(kSerialMitPunkt, index, tag, i % 24, quint16(0x0100 + i)).text(),
                         messung(kSerialMitPunkt, index + 1, tag, i % 24, 0x0200).text()};
            break;
        case 1:
            s.sender = kSenderB;
            s.bloecke = {messung(kSerialNeu, index, tag, i % 24, quint16(0x0400 + i)).text(),
                         statistik(kSerialNeu, datum, index).mitAnhang()};
            break;
        case 2: {
            OfficeInfoblock office;
            office.serial = testsupport::dezText(2000 + i, 6);
            office.mobile[0].ziffern = QStringLiteral("4917199") + testsupport::dezText(i, 5);
            s.sender = QStringLiteral("4917150") + testsupport::dezText(i, 5);
            s.bloecke = {office.text()};
            break;
        }
        default:
            s.bloecke = {statistik(kSerialMitPunkt, datum, index).mitAnhang(),
                         messung(kSerialMitPunkt, index, tag, i % 24, quint16(0x0180 + i)).text()};
            break;
        }
        n.push_back(s);
    }
    SimSms kopie = n[n.size() / 2];
    kopie.slot = anzahl;
    n.push_back(kopie);
    return n;
}

QString dateiText(const QString &pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Forwards the modem took in a run that died before the program had taken
// them off its send queue's file. The next run sends them again: from the
// moment a record's PDU is written to the modem until its removal is in the
// send queue's file, a kill doubles it, as it doubles any record of that
// queue (the modem keeps no record of what it sent). That is the one moment
// at which a forward goes out twice.
class Unterwegs {
public:
    explicit Unterwegs(testsupport::SimModem &sim) : m_sim(sim) {}

    void vorDemLauf() { m_vorher = m_sim.sentPdus().size(); }
    // After a run that was killed: the PDUs the modem took in it whose
    // records the send queue's file still holds.
    void nachDemTod() {
        m_sim.service(0);  // what the run wrote before it died
        GSM_LoadSendQueue();
        QStringList inDerDatei;
        for (int i = 1; i <= GSM_SendQueueCount(); ++i)
            inDerDatei << GSM_SendSlot(i);
        inDerDatei = weiterleitungsPdus(inDerDatei, 1);
        const QStringList &gesendet = m_sim.sentPdus();
        for (qsizetype i = m_vorher; i < gesendet.size(); ++i)
            if (inDerDatei.contains(gesendet.at(i)))
                ++m_nochmal[gesendet.at(i)];
    }
    int nochmal(const QString &pdu) const { return m_nochmal.value(pdu); }
    int anzahl() const {
        int n = 0;
        for (int v : m_nochmal)
            n += v;
        return n;
    }

private:
    testsupport::SimModem &m_sim;
    qsizetype m_vorher = 0;
    QMap<QString, int> m_nochmal;
};

// Every forward of `ref` went out exactly once, once more where a run died
// while it was on its way to the modem.
void jedeWeiterleitungEinmal(const testsupport::SimModem &sim, const Referenz &ref,
                             const Unterwegs &unterwegs) {
    const QStringList gesendet = sim.sentPdus();
    const QStringList erwartet = weiterleitungsPdus(ref.weiterleitungen, 1);
    for (const QString &pdu : erwartet)
        EXPECT_EQ(gesendet.count(pdu), erwartet.count(pdu) + unterwegs.nochmal(pdu))
            << pdu.toStdString();
    EXPECT_EQ(gesendet.size(), erwartet.size() + unterwegs.anzahl());
}

// What a campaign leaves once the program has finished: every block in the
// database exactly once with one receipt per message, the outbox and the
// SIM empty, every forward sent exactly once (once more when it was on its
// way to the modem at a kill, see Unterwegs), every message in the receive
// log.
void pruefeAbschluss(ProzessAnlage &a, testsupport::SimModem &sim,
                     const std::vector<SimSms> &nachrichten, const Referenz &ref,
                     const Unterwegs &unterwegs) {
    ASSERT_TRUE(a.db.connect());
    EXPECT_EQ(bestand(), ref.bestand);
    EXPECT_EQ(a.db.count(QStringLiteral("SMS_Empfang")), int(nachrichten.size()) - 1);
    EXPECT_EQ(a.db.count(QStringLiteral("SMS_Ausgang")), 0);
    EXPECT_TRUE(sim.storedIndexes().isEmpty());

    jedeWeiterleitungEinmal(sim, ref, unterwegs);
    std::cout << "[ campaign ] " << weiterleitungsPdus(ref.weiterleitungen, 1).size()
              << " forwards, " << unterwegs.anzahl() << " on their way to the modem at a kill"
              << std::endl;

    const QString log = dateiText(a.app.filePath(QStringLiteral("SMS Receive.txt")));
    for (const SimSms &n : nachrichten) {
        QString pdu = n.pdu();
        ASSERT_TRUE(GSM_StripServiceCentre(pdu));
        EXPECT_TRUE(log.contains(QLatin1Char(',') + pdu + QStringLiteral("\r\n")))
            << "slot " << n.slot;
    }
}

// The campaign's messages put on the SIM in their order, each in the first
// free slot, a few before each run.
class Lieferung {
public:
    Lieferung(testsupport::SimModem &sim, const std::vector<SimSms> &nachrichten)
        : m_sim(sim), m_nachrichten(nachrichten) {}

    // Puts messages on the SIM until the first `ziel` of them are there.
    void bis(size_t ziel) {
        for (; m_geliefert < std::min(ziel, m_nachrichten.size()); ++m_geliefert) {
            int slot = 1;
            while (m_sim.hasSms(slot))
                ++slot;
            m_sim.storeSms(slot, m_nachrichten[m_geliefert].pdu(),
                           m_nachrichten[m_geliefert].gelesen);
        }
    }

private:
    testsupport::SimModem &m_sim;
    const std::vector<SimSms> &m_nachrichten;
    size_t m_geliefert = 0;
};

struct Plan {
    QStringList argumente;  // --kill-at NAME:N, or none
    int totNachMs = 0;      // a random kill after this time, or 0
};

TEST(KillCampaign, EveryMessageStoredOnceWhateverMomentTheProgramDies) {
    const int anzahl = ausUmgebung("CORVANE_KILL_MESSAGES", 160);
    const int runden = ausUmgebung("CORVANE_KILL_ROUNDS", 2);
    const int zufall = ausUmgebung("CORVANE_KILL_RANDOM", 6);
    const quint32 seed = quint32(ausUmgebung("CORVANE_KILL_SEED", 20240320));
    QRandomGenerator rng(seed);
    SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());

    const std::vector<SimSms> nachrichten = kampagnenNachrichten(anzahl);
    const std::vector<SimSms> verschieden(nachrichten.begin(), nachrichten.end() - 1);
    const Referenz ref = referenz(verschieden);
    ASSERT_GT(ref.weiterleitungen.size(), anzahl / 2);

    ProzessAnlage a;
    ASSERT_TRUE(a.ok);
    testsupport::SimModem &sim = a.sim;
    sim.setSimCapacity(anzahl + 10);

    // Every kill point early and late in a run's work, and random moments,
    // in a shuffled order.
    std::vector<Plan> plaene;
    for (int r = 0; r < runden; ++r) {
        for (const char *punkt : platform::kKillPoints) {
            int spaet = 2 + int(rng.bounded(4));
            // A queue's file is written whole at the first change of each
            // queue in a run, and only now and then after that.
            if (std::strcmp(punkt, platform::kill::kMirrorWritten) == 0)
                spaet = 2;
            for (int durchgang : {1, spaet})
                plaene.push_back(
                    {{QStringLiteral("--kill-at"),
                      QStringLiteral("%1:%2").arg(QLatin1String(punkt)).arg(durchgang)},
                     0});
        }
        // Random moments within the time a run with a few messages takes
        // (mostly under 200 ms).
        for (int z = 0; z < zufall; ++z)
            plaene.push_back({{}, 20 + int(rng.bounded(180))});
    }
    std::shuffle(plaene.begin(), plaene.end(), rng);

    // The messages arrive a few before each run, in the free slots, so that
    // every run has work to be killed in.
    Lieferung lieferung(sim, nachrichten);

    // Ticks enough for all messages in one run.
    const QStringList langsam = {QStringLiteral("--max-ticks"), QStringLiteral("20000")};
    int getoetet = 0;
    size_t nummer = 0;
    QSet<QString> getroffen;  // kill points at which a run died
    Unterwegs unterwegs(sim);
    for (const Plan &plan : plaene) {
        ++nummer;
        lieferung.bis(nachrichten.size() * nummer / plaene.size());
        unterwegs.vorDemLauf();
        const Lauf l = starte(a, sim, plan.argumente + langsam, plan.totNachMs);
        ASSERT_TRUE(l.gestartet);
        if (l.status == QProcess::CrashExit) {
            unterwegs.nachDemTod();
            ++getoetet;
            if (!plan.argumente.isEmpty())
                getroffen.insert(plan.argumente.at(1).section(QLatin1Char(':'), 0, 0));
        } else {
            EXPECT_EQ(l.code, 0) << plan.argumente.join(QLatin1Char(' ')).toStdString() << "\n"
                                 << l.ausgabe.toStdString();
        }
    }
    lieferung.bis(nachrichten.size());
    // A run that died after the modem had deleted a message and before it
    // heard so leaves the slot in its list of slots to delete: two such
    // slots, which the SIM holds no more and which no later message fills.
    const QString loeschListe =
        a.app.filePath(QFileInfo(QStringLiteral(CORVANE_E2E_RUNNER)).completeBaseName() +
                       QStringLiteral(" SMS Delete.tmp"));
    {
        QFile f(loeschListe);
        ASSERT_TRUE(f.open(QIODevice::Append));
        for (int i : {0, 1}) {
            QString pdu = nachrichten[size_t(i)].pdu();
            ASSERT_TRUE(GSM_StripServiceCentre(pdu));
            f.write(QByteArray::number(anzahl + 5 + i) + ',' + pdu.toLatin1() + "\r\n");
        }
    }
    // Enough kills landed inside the work for the campaign to mean something,
    // at every kill point.
    EXPECT_GE(getoetet, int(plaene.size()) / 2);
    for (const char *punkt : platform::kKillPoints)
        EXPECT_TRUE(getroffen.contains(QLatin1String(punkt))) << punkt;

    // Restarted until done.
    Lauf zuletzt;
    for (int i = 0; i < 3 && !(zuletzt.beendet && zuletzt.code == 0); ++i)
        zuletzt = starte(a, sim, langsam);
    ASSERT_EQ(zuletzt.status, QProcess::NormalExit);
    ASSERT_EQ(zuletzt.code, 0) << zuletzt.ausgabe.toStdString();

    pruefeAbschluss(a, sim, nachrichten, ref, unterwegs);
    // With the SIM empty, no slot waits for its deletion.
    EXPECT_TRUE(dateiText(loeschListe).isEmpty()) << qPrintable(dateiText(loeschListe));
}

// The receive road killed again and again while the database's disk fills
// and empties under it: the database lies on a real small file system
// (tmpfs), which the test fills to the last byte before a run or at a random
// moment within it, and gives room again before others; some runs are
// killed at a kill point or at a random moment as well. A run on a full disk
// ends when its ticks are used up. With room again at the end, every block
// is in the database exactly once and every forward went out.
TEST(KillCampaign, EveryMessageStoredOnceWhileTheDatabaseDiskFillsAndEmpties) {
    testsupport::KleinesDateisystem fs(8192);
    if (!fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here; the receive road's full-disk tests use "
                        "the SQLite file layer";
    std::cout << "[ fault    ] " << testsupport::KleinesDateisystem::art() << std::endl;
    const int anzahl = ausUmgebung("CORVANE_KILL_MESSAGES", 160) / 4;
    const int laeufe =
        8 * ausUmgebung("CORVANE_KILL_ROUNDS", 2) + 2 * ausUmgebung("CORVANE_KILL_RANDOM", 6);
    const quint32 seed = quint32(ausUmgebung("CORVANE_KILL_SEED", 20240321));
    QRandomGenerator rng(seed);
    SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());

    const std::vector<SimSms> nachrichten = kampagnenNachrichten(anzahl);
    const std::vector<SimSms> verschieden(nachrichten.begin(), nachrichten.end() - 1);
    const Referenz ref = referenz(verschieden);

    ProzessAnlage a;
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(a.db.moveTo(fs.pfad()));
    DB_Schliessen();
    testsupport::SimModem &sim = a.sim;
    sim.setSimCapacity(anzahl + 10);

    Lieferung lieferung(sim, nachrichten);
    Unterwegs unterwegs(sim);
    const QStringList kurz = {QStringLiteral("--max-ticks"), QStringLiteral("300")};
    int voll = 0;
    qsizetype wartend = 0;
    for (int lauf = 1; lauf <= laeufe; ++lauf) {
        lieferung.bis(nachrichten.size() * size_t(lauf) / size_t(laeufe));
        // Full from the start, full from a random moment after the program
        // opened the database (its shared-memory file is there; the most
        // often), or room.
        static const int kArten[] = {0, 1, 1, 2};
        const int art = kArten[rng.bounded(4)];
        fs.leere();
        if (art == 0) {
            ASSERT_TRUE(fs.fuelle(0));
        }
        // Within the first 100 ms: a run that finds little to do ends soon.
        const qint64 fuellenNachMs = art == 1 ? rng.bounded(400) / 4 : -1;
        qint64 offenSeit = -1;
        bool gefuellt = art == 0;
        const QString shm = a.db.path() + QStringLiteral("-shm");
        const auto waehrend = [&](qint64 ms) {
            if (gefuellt || fuellenNachMs < 0)
                return;
            if (offenSeit < 0 && QFileInfo::exists(shm))
                offenSeit = ms;
            if (offenSeit >= 0 && ms >= offenSeit + fuellenNachMs)
                gefuellt = fs.fuelle(0);
        };
        // Now and then killed at a kill point or at a random moment.
        QStringList argumente = kurz;
        int totNachMs = 0;
        switch (rng.bounded(4)) {
        case 0:
            argumente << QStringLiteral("--kill-at")
                      << QStringLiteral("%1:%2")
                             .arg(QLatin1String(platform::kKillPoints[rng.bounded(
                                 int(std::size(platform::kKillPoints)))]))
                             .arg(1 + rng.bounded(3));
            break;
        case 1: totNachMs = 20 + int(rng.bounded(400)); break;
        default: break;
        }
        unterwegs.vorDemLauf();
        const Lauf l = starte(a, sim, argumente, totNachMs, waehrend);
        ASSERT_TRUE(l.gestartet);
        if (l.status == QProcess::CrashExit)
            unterwegs.nachDemTod();
        voll += gefuellt ? 1 : 0;
        // Told once per run at most that the messages wait.
        const qsizetype hinweise = l.ausgabe.count(QStringLiteral("HINWEIS: Empfangene SMS"));
        EXPECT_LE(hinweise, 1) << l.ausgabe.toStdString();
        wartend += hinweise;
        // A program started on the full disk cannot even open the database
        // (SQLite cannot make its shared-memory file) and says why; one
        // whose disk fills later goes on.
        if (l.status == QProcess::NormalExit && l.code == 2) {
            EXPECT_NE(art, 2) << l.ausgabe.toStdString();
            EXPECT_TRUE(
                l.ausgabe.contains(QStringLiteral("Der Datenträger der Datenbank ist voll")))
                << l.ausgabe.toStdString();
        }
    }
    EXPECT_GE(voll, laeufe / 3);
    // How many runs met the full disk with a message to store (a disk full
    // to the last byte still takes a commit while the write-ahead log has
    // room it wrote before).
    std::cout << "[ campaign ] " << laeufe << " runs, " << voll << " on a full disk, " << wartend
              << " told that messages wait" << std::endl;
    lieferung.bis(nachrichten.size());

    fs.leere();
    const QStringList langsam = {QStringLiteral("--max-ticks"), QStringLiteral("20000")};
    Lauf zuletzt;
    for (int i = 0; i < 3 && !(zuletzt.beendet && zuletzt.code == 0); ++i)
        zuletzt = starte(a, sim, langsam);
    ASSERT_EQ(zuletzt.status, QProcess::NormalExit);
    ASSERT_EQ(zuletzt.code, 0) << zuletzt.ausgabe.toStdString();
    pruefeAbschluss(a, sim, nachrichten, ref, unterwegs);
}

}  // namespace

namespace {

// The outbox of the site's database refuses every `ereignis` ("DELETE",
// "INSERT") with SQLite's text `text` through the trigger `name`, or, with
// `verweigert` false, stops refusing it (the program's process is not
// running meanwhile).
bool ausgangsAusloeser(ProzessAnlage &a, const char *name, const char *ereignis, const char *text,
                       bool verweigert) {
    if (!a.db.connect())
        return false;
    const bool ok = QSqlQuery(dbMain()).exec(
        verweigert ? QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON SMS_Ausgang "
                                    "BEGIN SELECT RAISE(ABORT, '%3'); END")
                         .arg(QLatin1String(name), QLatin1String(ereignis), QLatin1String(text))
                   : QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(name)));
    DB_Schliessen();
    return ok;
}

// The deletion of outbox rows.
bool ausgangVerweigert(ProzessAnlage &a, bool verweigert) {
    return ausgangsAusloeser(a, "bleibt", "DELETE", "Zeile bleibt", verweigert);
}

// Every new outbox row.
bool ausgangNimmtNicht(ProzessAnlage &a, bool verweigert) {
    return ausgangsAusloeser(a, "nimmtNicht", "INSERT", "nimmt nichts", verweigert);
}

}  // namespace

// The forward's road killed at each of its steps, first while the database
// refuses the deletion of every outbox row, then after the refusal has
// ended: the program (e2e_runner) dies at the step, early and late in its
// work, and is started again. While the rows stay, every forward goes out
// exactly once (once more only where the run died between its PDU written to
// the modem and its removal in the send queue's file, see Unterwegs), and
// no run tells more than once that the outbox cannot be cleared. Once the
// refusal has ended, the rows and their keys in the send queue's file go,
// and no forward goes out again.
TEST(KillCampaign, EveryForwardSentOnceAtEveryStepOfItsRoad) {
    const char *const mitVerweigerung[] = {
        platform::kill::kRecordTaken, platform::kill::kForwardQueued, platform::kill::kPduWritten,
        platform::kill::kMirrorAppended, platform::kill::kMirrorWritten};
    const char *const ohneVerweigerung[] = {
        platform::kill::kOutboxRowDeleted, platform::kill::kForwardQueued,
        platform::kill::kPduWritten, platform::kill::kMirrorAppended,
        platform::kill::kMirrorWritten};
    constexpr int kJeLauf = 3;  // messages arriving before each run
    const int anzahl = 2 * 2 * int(std::size(mitVerweigerung)) * kJeLauf + 1;
    const std::vector<SimSms> nachrichten = kampagnenNachrichten(anzahl);
    const size_t haelfte = nachrichten.size() / 2;
    const std::vector<SimSms> ersteHaelfte(nachrichten.begin(), nachrichten.begin() + haelfte);
    const std::vector<SimSms> verschieden(nachrichten.begin(), nachrichten.end() - 1);
    const Referenz refErste = referenz(ersteHaelfte);
    const Referenz refAlle = referenz(verschieden);
    ASSERT_GT(refErste.weiterleitungen.size(), 10);

    ProzessAnlage a;
    ASSERT_TRUE(a.ok);
    testsupport::SimModem &sim = a.sim;
    sim.setSimCapacity(anzahl + 10);
    Lieferung lieferung(sim, nachrichten);
    Unterwegs unterwegs(sim);
    const QStringList langsam = {QStringLiteral("--max-ticks"), QStringLiteral("20000")};
    QSet<QString> getroffen;
    size_t geliefert = 0;
    int gesagt = 0;  // runs that told that the outbox cannot be cleared

    // Told at most once per run that the outbox cannot be cleared.
    const auto hinweise = [&](const Lauf &l) {
        const qsizetype n = l.ausgabe.count(QStringLiteral("HINWEIS: Die Tabelle SMS_Ausgang"));
        EXPECT_LE(n, 1) << l.ausgabe.toStdString();
        gesagt += n > 0 ? 1 : 0;
    };
    const auto laeufe = [&](const char *const *punkte, size_t n, size_t bis) {
        for (size_t i = 0; i < n; ++i) {
            for (int durchgang : {1, 2}) {
                SCOPED_TRACE(std::string(punkte[i]) + " " + std::to_string(durchgang));
                geliefert = std::min(geliefert + kJeLauf, bis);
                lieferung.bis(geliefert);
                unterwegs.vorDemLauf();
                const Lauf l = starte(
                    a, sim,
                    QStringList{
                        QStringLiteral("--kill-at"),
                        QStringLiteral("%1:%2").arg(QLatin1String(punkte[i])).arg(durchgang)} +
                        langsam);
                ASSERT_TRUE(l.gestartet);
                if (l.status == QProcess::CrashExit) {
                    unterwegs.nachDemTod();
                    getroffen.insert(QLatin1String(punkte[i]));
                } else {
                    EXPECT_EQ(l.code, 0) << l.ausgabe.toStdString();
                }
                hinweise(l);
            }
        }
        lieferung.bis(bis);
        Lauf zuletzt;
        for (int i = 0; i < 3 && !(zuletzt.beendet && zuletzt.code == 0); ++i) {
            zuletzt = starte(a, sim, langsam);
            hinweise(zuletzt);
        }
        ASSERT_EQ(zuletzt.status, QProcess::NormalExit);
        ASSERT_EQ(zuletzt.code, 0) << zuletzt.ausgabe.toStdString();
    };

    // The rows stay: each forward out once, its row and its key kept.
    ASSERT_TRUE(ausgangVerweigert(a, true));
    laeufe(mitVerweigerung, std::size(mitVerweigerung), haelfte);
    jedeWeiterleitungEinmal(sim, refErste, unterwegs);
    EXPECT_GE(gesagt, 1);
    gesagt = 0;
    ASSERT_TRUE(a.db.connect());
    const int zeilen = a.db.count(QStringLiteral("SMS_Ausgang"));
    EXPECT_EQ(zeilen, int(refErste.weiterleitungen.size()));
    DB_Schliessen();
    GSM_LoadSendQueue();
    EXPECT_EQ(int(GSM_SendKeys().sent.size()), zeilen);

    // The refusal ends: the old rows go with their keys, the new forwards
    // take the usual road, and nothing goes out twice.
    ASSERT_TRUE(ausgangVerweigert(a, false));
    laeufe(ohneVerweigerung, std::size(ohneVerweigerung), nachrichten.size());
    for (const char *const *liste : {mitVerweigerung, ohneVerweigerung})
        for (size_t i = 0; i < std::size(mitVerweigerung); ++i)
            EXPECT_TRUE(getroffen.contains(QLatin1String(liste[i]))) << liste[i];
    jedeWeiterleitungEinmal(sim, refAlle, unterwegs);
    EXPECT_EQ(gesagt, 0);
    ASSERT_TRUE(a.db.connect());
    EXPECT_EQ(a.db.count(QStringLiteral("SMS_Ausgang")), 0);
    DB_Schliessen();
    GSM_LoadSendQueue();
    EXPECT_TRUE(GSM_SendKeys().sent.isEmpty());
    EXPECT_TRUE(GSM_SendKeys().waiting.isEmpty());
    EXPECT_FALSE(QFile::exists(GSM_SendQueueFile()));
    std::cout << "[ campaign ] " << refAlle.weiterleitungen.size() << " forwards, "
              << unterwegs.anzahl() << " on their way to the modem at a kill" << std::endl;
}

// A site database renamed, moved to another folder or copied (and the copy
// opened) between two runs while its forwards wait in the outbox (their
// deletion refused), and one renamed after a run was killed right after it
// queued a forward (its row not yet deleted): every forward goes out
// exactly once, the rows that stay are known by their keys under any name,
// and the send queue's file holds one key per row, in the database's own
// form.
TEST(KillCampaign, AForwardGoesOnceWhateverTheDatabaseIsCalledAndWhereItLies) {
    enum class Art {
        Umbenannt,
        Verschoben,
        Kopiert
    };
    const struct {
        const char *fall;
        Art art;
        bool getoetet;  // the first run killed right after it queued a forward
    } faelle[] = {
        {"renamed", Art::Umbenannt, false},
        {"moved to another folder", Art::Verschoben, false},
        {"copied, the copy opened and then the original", Art::Kopiert, false},
        {"killed after a forward was queued, then renamed", Art::Umbenannt, true},
    };
    const std::vector<SimSms> nachrichten = kampagnenNachrichten(9);
    const std::vector<SimSms> verschieden(nachrichten.begin(), nachrichten.end() - 1);
    const Referenz ref = referenz(verschieden);
    const size_t haelfte = nachrichten.size() / 2;
    const Referenz refErste =
        referenz(std::vector<SimSms>(nachrichten.begin(), nachrichten.begin() + haelfte));
    const QStringList langsam = {QStringLiteral("--max-ticks"), QStringLiteral("20000")};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        ProzessAnlage a;
        ASSERT_TRUE(a.ok);
        testsupport::SimModem &sim = a.sim;
        sim.setSimCapacity(int(nachrichten.size()) + 10);
        if (!f.getoetet)
            ASSERT_TRUE(ausgangVerweigert(a, true));
        Lieferung lieferung(sim, nachrichten);
        Unterwegs unterwegs(sim);
        const QString original = a.db.path();

        lieferung.bis(haelfte);
        unterwegs.vorDemLauf();
        const Lauf erster =
            starte(a, sim,
                   f.getoetet ? QStringList{QStringLiteral("--kill-at"),
                                            QStringLiteral("%1:1").arg(
                                                QLatin1String(platform::kill::kForwardQueued))} +
                                    langsam
                              : langsam);
        ASSERT_TRUE(erster.gestartet);
        if (f.getoetet) {
            ASSERT_EQ(erster.status, QProcess::CrashExit) << erster.ausgabe.toStdString();
            unterwegs.nachDemTod();
        } else {
            ASSERT_EQ(erster.code, 0) << erster.ausgabe.toStdString();
        }

        QTemporaryDir anderswo;
        const QString neu = f.art == Art::Verschoben
                                ? anderswo.filePath(QStringLiteral("corvane.mdb"))
                                : QFileInfo(original).path() + QStringLiteral("/Standort Nord.mdb");
        ASSERT_TRUE(a.db.benenneUm(neu, f.art == Art::Kopiert));
        lieferung.bis(nachrichten.size());
        unterwegs.vorDemLauf();
        const Lauf zweiter = starte(a, sim, langsam);
        ASSERT_EQ(zweiter.code, 0) << zweiter.ausgabe.toStdString();
        if (f.art == Art::Kopiert) {
            a.db.nimm(original);
            const Lauf dritter = starte(a, sim, langsam);
            ASSERT_EQ(dritter.code, 0) << dritter.ausgabe.toStdString();
        }

        jedeWeiterleitungEinmal(sim, ref, unterwegs);
        ASSERT_TRUE(a.db.connect());
        const int zeilen = a.db.count(QStringLiteral("SMS_Ausgang"));
        QSqlQuery q(dbMain());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Kennung FROM Datenbankkennung")) && q.next());
        const QString kennung = q.value(0).toString();
        DB_Schliessen();
        // The original holds the rows of the first run only.
        EXPECT_EQ(zeilen, f.getoetet              ? 0
                          : f.art == Art::Kopiert ? int(refErste.weiterleitungen.size())
                                                  : int(ref.weiterleitungen.size()));
        GSM_LoadSendQueue();
        EXPECT_EQ(GSM_SendKeys().sent.size(), zeilen);
        for (const QString &k : GSM_SendKeys().sent)
            EXPECT_TRUE(k.endsWith(QLatin1Char('/') + kennung)) << k.toStdString();
    }
}

namespace {

// What the folder `von` holds, copied into `nach`, folders too.
bool kopiereBaum(const QString &von, const QString &nach) {
    const QDir quelle(von);
    for (const QFileInfo &i :
         quelle.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString ziel = nach + QLatin1Char('/') + i.fileName();
        const bool ok = i.isDir() ? QDir().mkpath(ziel) && kopiereBaum(i.filePath(), ziel)
                                  : QFile::copy(i.filePath(), ziel);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

// The program folder on a real small file system (tmpfs) that fills while a
// run stores a message, before its forwards reach the send queue (their
// outbox rows stay: their deletion refused, so a key that never reached the
// send queue's file would show), with no other message waiting on the SIM. The run ends while the disk is full, or
// room comes back before it ends, or it is killed while full; the next run
// starts on the full disk (with the modem free to send: no message waits on
// the SIM), then room is made. Nothing is sent while the file cannot be
// written, the user is told that the SMS wait, and every forward goes out
// exactly once.
TEST(KillCampaign, AForwardGoesOnceWhenTheSendQueuesFileCannotBeWritten) {
    const QString voll = QStringLiteral("%1:1").arg(QLatin1String(platform::kill::kRecordTaken));
    const struct {
        const char *fall;
        QStringList argumente;
        bool raumImLauf;  // room comes back within the first run
    } faelle[] = {
        {"the program ending while the disk is full", {"--full-at", voll}, false},
        {"room again before the program ends", {"--full-at", voll, "--room-after", "20"}, true},
        {"killed while the disk is full", {"--full-at", voll, "--kill-after", "20"}, false},
    };
    const std::vector<SimSms> nachrichten = kampagnenNachrichten(9);
    const std::vector<SimSms> verschieden(nachrichten.begin(), nachrichten.end() - 1);
    const Referenz ref = referenz(verschieden);
    const QStringList langsam = {QStringLiteral("--max-ticks"), QStringLiteral("20000")};
    const QStringList kurz = {QStringLiteral("--max-ticks"), QStringLiteral("300")};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        ProzessAnlage a;
        ASSERT_TRUE(a.ok);
        QTemporaryDir inhalt;
        ASSERT_TRUE(kopiereBaum(a.app.path(), inhalt.path()));
        testsupport::KleinesDateisystem fs(512, a.app.path());
        if (!fs.bereit())
            GTEST_SKIP() << "no tmpfs can be mounted here; the queue's tests use the seam";
        ASSERT_TRUE(kopiereBaum(inhalt.path(), a.app.path()));
        testsupport::SimModem &sim = a.sim;
        sim.setSimCapacity(int(nachrichten.size()) + 10);
        ASSERT_TRUE(ausgangVerweigert(a, true));
        Lieferung lieferung(sim, nachrichten);
        Unterwegs unterwegs(sim);

        // One message (two forwards) first: once it is taken, no message
        // waits on the SIM, which would keep the modem from registering.
        lieferung.bis(1);
        unterwegs.vorDemLauf();
        const Lauf erster = starte(a, sim, f.argumente + (f.raumImLauf ? langsam : kurz));
        ASSERT_TRUE(erster.gestartet);
        if (erster.status == QProcess::CrashExit)
            unterwegs.nachDemTod();
        if (f.raumImLauf) {
            ASSERT_EQ(erster.code, 0) << erster.ausgabe.toStdString();
        } else {
            EXPECT_TRUE(sim.sentPdus().isEmpty());
        }
        if (erster.status == QProcess::NormalExit) {
            const QString &aus = erster.ausgabe;
            EXPECT_EQ(aus.count(QStringLiteral("HINWEIS: Der Datenträger ist voll: Die Datei \"") +
                                GSM_SendQueueFile()),
                      1)
                << aus.toStdString();
            EXPECT_TRUE(aus.contains(QStringLiteral(
                "Die SMS der Sendewarteschlange warten, bis die Datei wieder geschrieben")));
            EXPECT_FALSE(aus.contains(QStringLiteral("noch einmal gesendet")));
        }

        // Started again on the full disk: nothing goes out. Then with room.
        ASSERT_TRUE(fs.fuelle(0));
        const qsizetype gesendet = sim.sentPdus().size();
        unterwegs.vorDemLauf();
        const Lauf zweiter = starte(a, sim, kurz);
        ASSERT_EQ(zweiter.status, QProcess::NormalExit);
        EXPECT_EQ(sim.sentPdus().size(), gesendet);
        fs.leere();
        lieferung.bis(nachrichten.size());
        const Lauf dritter = starte(a, sim, langsam);
        ASSERT_EQ(dritter.code, 0) << dritter.ausgabe.toStdString();

        jedeWeiterleitungEinmal(sim, ref, unterwegs);
        ASSERT_TRUE(a.db.connect());
        const int zeilen = a.db.count(QStringLiteral("SMS_Ausgang"));
        DB_Schliessen();
        EXPECT_EQ(zeilen, int(ref.weiterleitungen.size()));
        GSM_LoadSendQueue();
        EXPECT_EQ(GSM_SendKeys().sent.size(), zeilen);
        EXPECT_EQ(GSM_SendQueueCount(), 0);
    }
}

// The outbox refuses the row of every forward (a trigger) while the messages
// arrive, and runs are killed right after a commit and right after a record
// has left the receive queue; then the refusal ends, and runs are killed so
// again. While the outbox refuses, no message whose reading is forwarded is
// stored (and so none behind it), nothing is sent, and each run tells it at
// most once; afterwards every message is stored once and every forward goes
// out exactly once (a forward kept in memory for the commit was lost with a
// kill after it).
TEST(KillCampaign, AForwardTheOutboxRefusesIsNeitherLostNorSentTwice) {
    const std::vector<SimSms> nachrichten = kampagnenNachrichten(9);
    const std::vector<SimSms> verschieden(nachrichten.begin(), nachrichten.end() - 1);
    const Referenz ref = referenz(verschieden);
    ProzessAnlage a;
    ASSERT_TRUE(a.ok);
    testsupport::SimModem &sim = a.sim;
    sim.setSimCapacity(int(nachrichten.size()) + 10);
    Lieferung lieferung(sim, nachrichten);
    Unterwegs unterwegs(sim);
    const QStringList langsam = {QStringLiteral("--max-ticks"), QStringLiteral("20000")};
    const QStringList kurz = {QStringLiteral("--max-ticks"), QStringLiteral("200")};
    const auto getoetetBei = [](const char *punkt, int durchgang) {
        return QStringList{QStringLiteral("--kill-at"),
                           QStringLiteral("%1:%2").arg(QLatin1String(punkt)).arg(durchgang)};
    };

    ASSERT_TRUE(ausgangNimmtNicht(a, true));
    lieferung.bis(nachrichten.size());
    for (const QStringList &argumente :
         {getoetetBei(platform::kill::kCommitted, 1), getoetetBei(platform::kill::kRecordTaken, 1),
          QStringList()}) {
        SCOPED_TRACE(argumente.join(' ').toStdString());
        const Lauf l = starte(a, sim, argumente + kurz);
        ASSERT_EQ(l.status, QProcess::NormalExit) << l.ausgabe.toStdString();
        EXPECT_EQ(l.code, 3);
        EXPECT_EQ(l.ausgabe.count(QStringLiteral("HINWEIS: Die Tabelle SMS_Ausgang")), 1)
            << l.ausgabe.toStdString();
    }
    EXPECT_TRUE(sim.sentPdus().isEmpty());
    ASSERT_TRUE(a.db.connect());
    EXPECT_EQ(a.db.count(QStringLiteral("SMS_Empfang")), 0);
    DB_Schliessen();

    ASSERT_TRUE(ausgangNimmtNicht(a, false));
    for (const QStringList &argumente :
         {getoetetBei(platform::kill::kCommitted, 1), getoetetBei(platform::kill::kRecordTaken, 1),
          getoetetBei(platform::kill::kCommitted, 3)}) {
        SCOPED_TRACE(argumente.join(' ').toStdString());
        unterwegs.vorDemLauf();
        const Lauf l = starte(a, sim, argumente + langsam);
        ASSERT_EQ(l.status, QProcess::CrashExit) << l.ausgabe.toStdString();
        unterwegs.nachDemTod();
    }
    unterwegs.vorDemLauf();
    const Lauf zuletzt = starte(a, sim, langsam);
    ASSERT_EQ(zuletzt.code, 0) << zuletzt.ausgabe.toStdString();
    pruefeAbschluss(a, sim, nachrichten, ref, unterwegs);
}

// A second program started from the program folder while the first runs
// (the test holds the folder's program lock as the first program does),
// with a modem of its own and the site database of the first: it is told
// that Corvane runs already from this folder, opens no modem, and leaves
// the queues' files, the SIM bookkeeping and the logs as they are; a
// message waiting in the receive queue and a forward waiting in the outbox
// stay for the first. Once the first has ended, a program started again
// stores every message once and sends every forward once.
TEST(KillCampaign, ASecondProgramFromTheSameFolderLeavesTheModemAndTheQueuesAlone) {
    const std::vector<SimSms> nachrichten = kampagnenNachrichten(5);
    const std::vector<SimSms> verschieden(nachrichten.begin(), nachrichten.end() - 1);
    Referenz ref = referenz(verschieden);
    ProzessAnlage a;
    ASSERT_TRUE(a.ok);
    testsupport::SimModem &sim = a.sim;
    sim.setSimCapacity(int(nachrichten.size()) + 10);
    Lieferung lieferung(sim, nachrichten);
    lieferung.bis(nachrichten.size());
    // The first program took the messages from the SIM into its receive
    // queue, and a forward waits in the outbox.
    const Lauf erster = starte(
        a, sim,
        {QStringLiteral("--hold-decoding"), QStringLiteral("--max-ticks"), QStringLiteral("300")});
    ASSERT_EQ(erster.code, 3) << erster.ausgabe.toStdString();
    const QString wartend = QStringLiteral("491717654321,Nr=1234 wartet");
    ASSERT_TRUE(a.db.connect());
    ASSERT_TRUE(Ausgang_Eintragen(wartend));
    DB_Schliessen();
    ref.weiterleitungen << wartend;

    const auto stand = [&] {
        QStringList s;
        for (const QFileInfo &i : QDir(a.app.path()).entryInfoList(QDir::Files | QDir::Hidden))
            s << i.fileName() + QLatin1Char('|') +
                     QString::number(i.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') +
                     dateiText(i.filePath());
        return s;
    };
    {
        platform::ProgramLock ersterLaeuft(a.app.path(), QStringLiteral("corvane"));
        ASSERT_TRUE(ersterLaeuft.tryLock());
        const QStringList vorher = stand();
        ASSERT_TRUE(vorher.join(' ').contains(
            QFileInfo(QStringLiteral(CORVANE_E2E_RUNNER)).completeBaseName() +
            QStringLiteral(" SMS Receive.tmp|")));
        testsupport::SimModem zweites;
        ASSERT_TRUE(zweites.isOpen());
        zweites.setSimPin(QStringLiteral("1234"));
        const Lauf l = starte(a, zweites, {QStringLiteral("--max-ticks"), QStringLiteral("100")});
        EXPECT_EQ(l.code, 4) << l.ausgabe.toStdString();
        EXPECT_TRUE(l.ausgabe.contains(
            QStringLiteral("MELDUNG: Corvane läuft bereits aus diesem Ordner:\r\n%1\r\n")
                .arg(QDir::toNativeSeparators(a.app.path()))))
            << l.ausgabe.toStdString();
        EXPECT_TRUE(l.ausgabe.contains(QStringLiteral("arbeitet deshalb ohne Modem")));
        EXPECT_EQ(l.ausgabe.count(QStringLiteral("MELDUNG:")), 1) << l.ausgabe.toStdString();
        EXPECT_TRUE(zweites.commands().isEmpty());
        EXPECT_EQ(stand(), vorher);
        ASSERT_TRUE(a.db.connect());
        EXPECT_EQ(a.db.count(QStringLiteral("SMS_Empfang")), 0);
        EXPECT_EQ(a.db.count(QStringLiteral("SMS_Ausgang")), 1);
        DB_Schliessen();
    }

    const Lauf zuletzt = starte(a, sim, {QStringLiteral("--max-ticks"), QStringLiteral("20000")});
    ASSERT_EQ(zuletzt.code, 0) << zuletzt.ausgabe.toStdString();
    pruefeAbschluss(a, sim, nachrichten, ref, Unterwegs(sim));
}

// Two offices on one site database, each with its program run from a folder
// of its own with its own modem (e2e_runner twice, side by side); the
// sensors' messages arrive on either SIM. Every message is stored once and
// every forward goes out exactly once, from one of the two modems, whether
// the outbox's rows can be deleted or their deletion is refused for good.
// Then each row stays claimed by the program that sent it, and each
// program's send queue's file keeps the keys of its own rows, and only those.
TEST(KillCampaign, TwoOfficesOnOneDatabaseSendEachForwardOnce) {
    const std::vector<SimSms> nachrichten = kampagnenNachrichten(33);
    // The copy of an earlier message is left out: one SMS reaches one modem.
    const std::vector<SimSms> verschieden(nachrichten.begin(), nachrichten.end() - 1);
    const Referenz ref = referenz(verschieden);
    ASSERT_GE(ref.weiterleitungen.size(), 20);
    const QStringList langsam = {QStringLiteral("--max-ticks"), QStringLiteral("20000")};
    for (const bool verweigert : {false, true}) {
        SCOPED_TRACE(verweigert ? "the deletion refused" : "the rows deleted");
        ProzessAnlage a;
        ASSERT_TRUE(a.ok);
        QTemporaryDir zweiterOrdner;
        ASSERT_TRUE(kopiereBaum(a.app.path(), zweiterOrdner.path()));
        testsupport::SimModem zweiteSim;
        ASSERT_TRUE(zweiteSim.isOpen());
        zweiteSim.setSimPin(QStringLiteral("1234"));
        testsupport::SimModem *const sims[] = {&a.sim, &zweiteSim};
        for (size_t i = 0; i < verschieden.size(); ++i) {
            SimSms n = verschieden[i];
            n.slot = int(i / 2) + 1;
            sims[i % 2]->storeSms(n.slot, n.pdu(), n.gelesen);
        }
        if (verweigert) {
            ASSERT_TRUE(ausgangVerweigert(a, true));
        }

        const std::vector<Lauf> laeufe = starteNebeneinander(
            a, {{a.app.path(), &a.sim, langsam}, {zweiterOrdner.path(), &zweiteSim, langsam}});
        for (const Lauf &l : laeufe) {
            ASSERT_TRUE(l.beendet);
            EXPECT_EQ(l.code, 0) << l.ausgabe.toStdString();
        }
        EXPECT_EQ(sortiert(a.sim.sentPdus() + zweiteSim.sentPdus()),
                  weiterleitungsPdus(ref.weiterleitungen, 1));
        EXPECT_FALSE(a.sim.sentPdus().isEmpty());
        EXPECT_FALSE(zweiteSim.sentPdus().isEmpty());

        ASSERT_TRUE(a.db.connect());
        EXPECT_EQ(bestand(), ref.bestand);
        EXPECT_EQ(a.db.count(QStringLiteral("SMS_Empfang")), int(verschieden.size()));
        QMap<QString, int> zeilenVon;
        QSqlQuery q(dbMain());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Programm FROM SMS_Ausgang")));
        while (q.next())
            ++zeilenVon[q.value(0).toString()];
        DB_Schliessen();
        int zeilen = 0;
        for (int n : std::as_const(zeilenVon))
            zeilen += n;
        EXPECT_EQ(zeilen, verweigert ? int(ref.weiterleitungen.size()) : 0);
        // A program: its computer and folder.
        for (const QString &ordner : {a.app.path(), zweiterOrdner.path()}) {
            const QString programm = QSysInfo::machineHostName() + QLatin1Char(':') +
                                     QDir::toNativeSeparators(QFileInfo(ordner).canonicalFilePath());
            // The keys its send queue's file holds, as that program loads them.
            const QString vorher = Programm.sAppPath;
            Programm.sAppPath = ordner + QLatin1Char('/');
            GSM_LoadSendQueue();
            const GsmSendKeys schluessel = GSM_SendKeys();
            Programm.sAppPath = vorher;
            GSM_LoadSendQueue();
            EXPECT_TRUE(schluessel.waiting.isEmpty());
            EXPECT_EQ(int(schluessel.sent.size()), zeilenVon.value(programm))
                << programm.toStdString() << "\n"
                << schluessel.sent.join(' ').toStdString();
            zeilenVon.remove(programm);
        }
        EXPECT_TRUE(zeilenVon.isEmpty()) << zeilenVon.firstKey().toStdString();
    }
}

// Two offices receiving into one database in the rollback journal, as a
// database on a network share is kept: one program reaches it over the
// share (a FUSE file system whose mount names an sshfs), the other, the
// server's own office, by its local path; where no share can be mounted
// here, both by the local path of a file marked as shared. Every message is
// stored once, each office's SIM is emptied, and the file is in the
// rollback journal at the end.
TEST(KillCampaign, TwoOfficesReceiveOnceIntoOneRollbackJournalDatabase) {
    const std::vector<SimSms> nachrichten = kampagnenNachrichten(33);
    const std::vector<SimSms> verschieden(nachrichten.begin(), nachrichten.end() - 1);
    const Referenz ref = referenz(verschieden);
    ProzessAnlage a;
    ASSERT_TRUE(a.ok);
    testsupport::Netzfreigabe netz;
    QString ueberNetz;
    if (netz.bereit()) {
        ASSERT_TRUE(a.db.benenneUm(netz.lokal() + QStringLiteral("/corvane.mdb")));
        ueberNetz = netz.pfad() + QStringLiteral("/corvane.mdb");
    } else {
        std::cout << "[ share    ] no FUSE file system here (" << netz.grund().toStdString()
                  << "): both programs on the local path" << std::endl;
    }
    // Marked as shared, as the first opening over the share marks it:
    // without the mark the server's office would switch it to WAL.
    ASSERT_TRUE(a.db.connect());
    ASSERT_TRUE(netzlaufwerk::markiere(dbMain()));
    ASSERT_TRUE(QSqlQuery(dbMain()).exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
    DB_Schliessen();
    QTemporaryDir zweiterOrdner;
    ASSERT_TRUE(kopiereBaum(a.app.path(), zweiterOrdner.path()));
    testsupport::SimModem zweiteSim;
    ASSERT_TRUE(zweiteSim.isOpen());
    zweiteSim.setSimPin(QStringLiteral("1234"));
    testsupport::SimModem *const sims[] = {&a.sim, &zweiteSim};
    for (size_t i = 0; i < verschieden.size(); ++i) {
        SimSms n = verschieden[i];
        n.slot = int(i / 2) + 1;
        sims[i % 2]->storeSms(n.slot, n.pdu(), n.gelesen);
    }
    const QStringList langsam = {QStringLiteral("--max-ticks"), QStringLiteral("20000")};
    const std::vector<Lauf> laeufe =
        starteNebeneinander(a, {{a.app.path(), &a.sim, langsam, ueberNetz},
                                {zweiterOrdner.path(), &zweiteSim, langsam, QString()}});
    for (const Lauf &l : laeufe) {
        ASSERT_TRUE(l.beendet);
        EXPECT_EQ(l.code, 0) << l.ausgabe.toStdString();
    }
    // The first took it for the share it reached it over.
    if (netz.bereit())
        EXPECT_TRUE(laeufe[0].ausgabe.contains(QStringLiteral("fuse.sshfs, //buero-server/kks")))
            << laeufe[0].ausgabe.toStdString();
    EXPECT_TRUE(a.sim.storedIndexes().isEmpty());
    EXPECT_TRUE(zweiteSim.storedIndexes().isEmpty());
    // The header's read and write versions: 1 is the rollback journal.
    QFile kopf(a.db.path());
    ASSERT_TRUE(kopf.open(QIODevice::ReadOnly));
    const QByteArray k = kopf.read(20);
    kopf.close();
    ASSERT_EQ(k.size(), 20);
    EXPECT_EQ(int(k.at(18)), 1);
    EXPECT_EQ(int(k.at(19)), 1);
    EXPECT_FALSE(QFileInfo::exists(a.db.path() + QStringLiteral("-wal")));
    ASSERT_TRUE(a.db.connect());
    EXPECT_EQ(bestand(), ref.bestand);
    EXPECT_EQ(a.db.count(QStringLiteral("SMS_Empfang")), int(verschieden.size()));
    DB_Schliessen();
}

namespace {

// Rows written and deleted again, 3,000 point values with a long comment:
// the site's database, open as dbMain, holds as many free pages as the
// values took, which a compaction gives back.
bool aufblaehen(qint32 punkt) {
    QSqlQuery q(dbMain());
    if (!q.exec(QStringLiteral("BEGIN")) ||
        !q.prepare(QStringLiteral(
            "INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kommentar) VALUES (?, ?, 1, ?)")))
        return false;
    for (int i = 0; i < 30000; ++i) {
        q.addBindValue(punkt);
        q.addBindValue(QStringLiteral("2010-01-01 %1:%2")
                           .arg(i / 60, 4, 10, QLatin1Char('0'))
                           .arg(i % 60, 2, 10, QLatin1Char('0')));
        q.addBindValue(QString(300, QLatin1Char('k')));
        if (!q.exec())
            return false;
    }
    return q.exec(QStringLiteral("COMMIT")) &&
           q.exec(QStringLiteral("DELETE FROM MP_MW WHERE Datum LIKE '2010-%'"));
}

// The header of the closed database file `pfad`: its read and write
// versions (bytes 18 and 19, 1 the rollback journal, 2 WAL) and its
// user_version (bytes 60 to 63), which holds the shared file's mark.
QByteArray kopfFelder(const QString &pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray kopf = f.read(64);
    return kopf.mid(18, 2) + kopf.mid(60, 4);
}

// A program of the end-to-end runner started and read while the test
// serves the modem.
struct Programmlauf {
    QProcess prozess;
    QString ausgabe;
    bool beendet = false;

    void starte(const QStringList &argumente) {
        prozess.setProgram(QStringLiteral(CORVANE_E2E_RUNNER));
        prozess.setArguments(argumente);
        prozess.setProcessChannelMode(QProcess::MergedChannels);
        prozess.start();
    }
    // Reads what it wrote; whether it has ended.
    bool schaue() {
        if (!beendet)
            beendet = prozess.waitForFinished(1) || prozess.state() == QProcess::NotRunning;
        ausgabe += QString::fromUtf8(prozess.readAll());
        return beendet;
    }
    bool hatGeschrieben(const QString &zeile) const {
        return ausgabe.split(QLatin1Char('\n')).contains(zeile);
    }
};

}  // namespace

// Two offices on one site database: office B (e2e_runner) receives 40
// messages into it while office A runs what Datenbank > Komprimieren runs
// (e2e_runner --compact, a program of its own). B has stored 4 messages and
// holds the file open when A starts; it goes on either once A is done or at
// the moment A's compaction begins. In the rollback journal (a shared
// database, B over the share and A by the local path or over the share as
// well) and in WAL (one machine, both by the local path): A compacts the
// file without a word, B stores every message once, tells nothing and ends,
// its SIM empty, and starts again on the file; the file is intact, in its
// journal mode and with its mark, and smaller than before.
TEST(KillCampaign, AnOfficesCompactionLosesNothingAnotherOfficeReceives) {
    const std::vector<SimSms> nachrichten = kampagnenNachrichten(41);
    const std::vector<SimSms> verschieden(nachrichten.begin(), nachrichten.end() - 1);
    const Referenz ref = referenz(verschieden);
    testsupport::Netzfreigabe netz;
    struct Fall {
        const char *name;
        bool wal;
        bool bUeberNetz;
        bool aUeberNetz;
    };
    const Fall faelle[] = {
        {"rollback journal, B over the share, A by the local path", false, true, false},
        {"rollback journal, both over the share", false, true, true},
        {"WAL, both by the local path", true, false, false},
    };
    const QStringList langsam = {QStringLiteral("--max-ticks"), QStringLiteral("20000")};
    for (const Fall &f : faelle) {
        for (const bool nebenher : {false, true}) {
            SCOPED_TRACE(testing::Message() << f.name
                                            << (nebenher ? ", B going on as A compacts"
                                                         : ", B going on once A is done"));
            if (f.bUeberNetz && !netz.bereit()) {
                std::cout << "[ share    ] no FUSE file system here (" << netz.grund().toStdString()
                          << "): " << f.name << " left out" << std::endl;
                continue;
            }
            ProzessAnlage a;
            ASSERT_TRUE(a.ok);
            a.sim.setSimCapacity(int(verschieden.size()) + 10);
            QString lokal = a.db.path();
            if (f.bUeberNetz) {
                lokal = netz.lokal() + QStringLiteral("/corvane.mdb");
                for (const char *rest : {"", "-journal", "-wal", "-shm"})
                    QFile::remove(lokal + QLatin1String(rest));
                QFile::remove(DB_Sicherungsname(lokal));
                ASSERT_TRUE(a.db.benenneUm(lokal));
            }
            const QString ueberNetz = netz.pfad() + QStringLiteral("/corvane.mdb");
            ASSERT_TRUE(a.db.connect());
            ASSERT_TRUE(aufblaehen(a.punkt));
            if (!f.wal) {
                // Marked as shared, as the first opening over the share marks it.
                ASSERT_TRUE(netzlaufwerk::markiere(dbMain()));
                ASSERT_TRUE(QSqlQuery(dbMain()).exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
            }
            DB_Schliessen();
            const QByteArray kopf = kopfFelder(lokal);
            ASSERT_EQ(kopf.left(2), f.wal ? QByteArray("\x02\x02") : QByteArray("\x01\x01"));
            const qint64 groesseVorher = QFileInfo(lokal).size();
            for (size_t i = 0; i < verschieden.size(); ++i) {
                const SimSms &n = verschieden[i];
                a.sim.storeSms(int(i) + 1, n.pdu(), n.gelesen);
            }
            QTemporaryDir ordnerA;
            ASSERT_TRUE(kopiereBaum(a.app.path(), ordnerA.path()));
            const QString bPfad = f.bUeberNetz ? ueberNetz : lokal;
            const QString aPfad = f.aUeberNetz ? ueberNetz : lokal;
            const auto argumente = [&](const QString &ordner, const QString &datenbank) {
                return QStringList{ordner, datenbank, a.sim.slavePath(), QStringLiteral("1"),
                                   jetzt().toString(Qt::ISODate)};
            };
            const auto weiter = [&] {
                QFile w(a.app.filePath(QStringLiteral("weiter")));
                ASSERT_TRUE(w.open(QIODevice::WriteOnly));
            };

            Programmlauf b;
            b.starte(argumente(a.app.path(), bPfad) + langsam +
                     QStringList{QStringLiteral("--halt-at-point"),
                                 QLatin1String(platform::kill::kCommitted) + QStringLiteral(":4")});
            const QString halt =
                QStringLiteral("HALT ") + QLatin1String(platform::kill::kCommitted);
            QDeadlineTimer frist(240000);
            while (!b.schaue() && !b.hatGeschrieben(halt) && !frist.hasExpired())
                a.sim.service(1);
            ASSERT_TRUE(b.hatGeschrieben(halt)) << b.ausgabe.toStdString();

            Programmlauf komprimierung;
            komprimierung.starte(argumente(ordnerA.path(), aPfad) +
                                 QStringList{QStringLiteral("--compact")});
            bool losgelassen = false;
            while (!frist.hasExpired()) {
                const bool aFertig = komprimierung.schaue();
                if (!losgelassen &&
                    (aFertig ||
                     (nebenher && komprimierung.hatGeschrieben(QStringLiteral("KOMPRIMIEREN"))))) {
                    weiter();
                    losgelassen = true;
                }
                a.sim.service(1);
                if (b.schaue() && aFertig)
                    break;
            }
            ASSERT_TRUE(komprimierung.beendet && b.beendet) << "not done in four minutes";
            // What B had stored when A opened the file again: 4 where B
            // waited for A, so that its connection stayed open across the
            // compaction with all the rest still to come.
            const QString empfangen = komprimierung.ausgabe.section(QStringLiteral("EMPFANGEN "), 1)
                                          .section(QLatin1Char('\n'), 0, 0);
            if (!nebenher)
                EXPECT_EQ(empfangen, QStringLiteral("4")) << komprimierung.ausgabe.toStdString();
            std::cout << "[ offices  ] " << f.name << (nebenher ? ", B going on: " : ": ")
                      << empfangen.toStdString() << " of " << verschieden.size()
                      << " messages stored when A had compacted" << std::endl;
            EXPECT_EQ(komprimierung.prozess.exitCode(), 0) << komprimierung.ausgabe.toStdString();
            EXPECT_EQ(b.prozess.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(b.prozess.exitCode(), 0) << b.ausgabe.toStdString();
            EXPECT_FALSE(b.ausgabe.contains(QStringLiteral("MELDUNG:"))) << b.ausgabe.toStdString();
            EXPECT_TRUE(a.sim.storedIndexes().isEmpty());

            // B starts again on the file.
            const std::vector<Lauf> wieder =
                starteNebeneinander(a, {{a.app.path(), &a.sim, langsam, bPfad}});
            ASSERT_TRUE(wieder[0].beendet);
            EXPECT_EQ(wieder[0].code, 0) << wieder[0].ausgabe.toStdString();

            EXPECT_FALSE(QFileInfo::exists(DB_Sicherungsname(lokal)));
            EXPECT_EQ(kopfFelder(lokal), kopf);
            EXPECT_LT(QFileInfo(lokal).size(), groesseVorher / 2);
            ASSERT_TRUE(a.db.connect());
            EXPECT_EQ(bestand(), ref.bestand);
            EXPECT_EQ(a.db.count(QStringLiteral("SMS_Empfang")), int(verschieden.size()));
            QSqlQuery q(dbMain());
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
            EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
            q.finish();
            DB_Schliessen();
        }
    }
}

namespace {

// The keys and records the send queue's file of the program folder `ordner`
// holds, as that program loads them: "W" for each waiting record, "K" for
// each key; empty when it holds none.
QStringList sendedateiVon(const QString &ordner) {
    const QString vorher = Programm.sAppPath;
    Programm.sAppPath = ordner + QLatin1Char('/');
    GSM_LoadSendQueue();
    QStringList inhalt;
    for (int i = 1; i <= GSM_SendQueueCount(); ++i)
        inhalt << QStringLiteral("W ") + GSM_SendSlot(i);
    const GsmSendKeys schluessel = GSM_SendKeys();
    for (const QString &k : schluessel.waiting + schluessel.sent)
        inhalt << QStringLiteral("K ") + k;
    Programm.sAppPath = vorher;
    GSM_LoadSendQueue();
    return inhalt;
}

bool sqlAuf(const QString &text) {
    QSqlQuery q(dbMain());
    const bool ok = q.exec(text);
    EXPECT_TRUE(ok) << text.toStdString() << ": " << q.lastError().text().toStdString();
    return ok;
}

}  // namespace

// Two offices on one site database, the program of one without a modem (as
// with /MODEM=0), in a zone other than UTC. Its last run with the modem took
// the sensors' messages from its SIM into its receive queue; started
// without the modem, it stores them alone, and claims nothing: the forwards
// it writes, the rows of the outbox it finds (of the earlier version, or of
// an office gone for 15 days) wait for a program that can send, its send
// queue's file holds nothing, its modem is not touched, and nobody is told
// anything. Then both run side by side: the one with the modem sends every
// forward once, and the outbox is empty at the end.
TEST(KillCampaign, AProgramWithoutAModemLeavesEveryForwardToTheOneThatSends) {
    const testsupport::ScopedZeitzone zone("Europe/Berlin");
    const std::vector<SimSms> nachrichten = kampagnenNachrichten(9);
    const std::vector<SimSms> verschieden(nachrichten.begin(), nachrichten.end() - 1);
    const Referenz ref = referenz(verschieden);
    ASSERT_GE(ref.weiterleitungen.size(), 4);
    const QStringList alt = {QStringLiteral("491717654321,alt 1"),
                             QStringLiteral("491717654322,alt 2"),
                             QStringLiteral("491717654323,alt 3")};
    const QString gegangen = QStringLiteral("BUERO-NORD:C:\\Corvane");
    const QString vor15Tagen = testsupport::ausgangsZeit(jetzt().addDays(-15));
    const QStringList ohneModem = {QStringLiteral("--no-modem"), QStringLiteral("--max-ticks")};
    for (const bool fruehereVersion : {true, false}) {
        SCOPED_TRACE(fruehereVersion ? "an outbox of the earlier version"
                                     : "the rows of an office gone for 15 days");
        ProzessAnlage a;
        ASSERT_TRUE(a.ok);
        QTemporaryDir zweiterOrdner;
        ASSERT_TRUE(kopiereBaum(a.app.path(), zweiterOrdner.path()));
        const QString b = zweiterOrdner.path();
        testsupport::SimModem simB;
        ASSERT_TRUE(simB.isOpen());
        simB.setSimPin(QStringLiteral("1234"));
        simB.setSimCapacity(int(verschieden.size()) + 10);
        for (size_t i = 0; i < verschieden.size(); ++i) {
            SimSms n = verschieden[i];
            n.slot = int(i) + 1;
            simB.storeSms(n.slot, n.pdu(), n.gelesen);
        }
        const Lauf empfangen =
            starteNebeneinander(a, {{b,
                                     &simB,
                                     {QStringLiteral("--hold-decoding"),
                                      QStringLiteral("--max-ticks"), QStringLiteral("300")}}})[0];
        ASSERT_EQ(empfangen.code, 3) << empfangen.ausgabe.toStdString();
        ASSERT_TRUE(simB.storedIndexes().isEmpty());
        const qsizetype befehle = simB.commands().size();

        ASSERT_TRUE(a.db.connect());
        QStringList ausgangVorher;
        if (fruehereVersion) {
            ASSERT_TRUE(sqlAuf(QStringLiteral("DROP TABLE SMS_Ausgang")));
            ASSERT_TRUE(sqlAuf(QStringLiteral("CREATE TABLE SMS_Ausgang (ID INTEGER PRIMARY KEY "
                                              "AUTOINCREMENT, Satz TEXT NOT NULL)")));
            for (const QString &s : alt) {
                ASSERT_TRUE(
                    sqlAuf(QStringLiteral("INSERT INTO SMS_Ausgang (Satz) VALUES ('%1')").arg(s)));
                ausgangVorher << s + QStringLiteral("||");
            }
        } else {
            for (const QString &s : alt) {
                ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(s, gegangen, vor15Tagen));
                ausgangVorher << s + QLatin1Char('|') + gegangen + QLatin1Char('|') + vor15Tagen;
            }
        }
        DB_Schliessen();

        // Without the modem, alone.
        const Lauf allein =
            starteNebeneinander(a, {{b, &simB, ohneModem + QStringList{QStringLiteral("100")}}})[0];
        EXPECT_EQ(allein.code, 3) << allein.ausgabe.toStdString();
        EXPECT_FALSE(allein.ausgabe.contains(QStringLiteral("MELDUNG:")))
            << allein.ausgabe.toStdString();
        EXPECT_FALSE(allein.ausgabe.contains(QStringLiteral("HINWEIS:")))
            << allein.ausgabe.toStdString();
        ASSERT_TRUE(a.db.connect());
        EXPECT_EQ(bestand(), ref.bestand);
        EXPECT_EQ(a.db.count(QStringLiteral("SMS_Empfang")), int(verschieden.size()));
        QStringList ausgang = ausgangVorher;
        for (const QString &w : ref.weiterleitungen)
            ausgang << kMobil + w.mid(w.indexOf(QLatin1Char(','))) + QStringLiteral("||");
        EXPECT_EQ(sortiert(testsupport::ausgangMitAnspruechen()), sortiert(ausgang));
        DB_Schliessen();
        EXPECT_EQ(sendedateiVon(b), QStringList());
        EXPECT_EQ(simB.commands().size(), befehle);

        // Side by side with the program that can send.
        const QStringList langsam = {QStringLiteral("--max-ticks"), QStringLiteral("20000")};
        const std::vector<Lauf> laeufe =
            starteNebeneinander(a, {{a.app.path(), &a.sim, langsam},
                                    {b, &simB, ohneModem + QStringList{QStringLiteral("20000")}}});
        for (const Lauf &l : laeufe) {
            ASSERT_TRUE(l.beendet);
            EXPECT_EQ(l.code, 0) << l.ausgabe.toStdString();
        }
        EXPECT_EQ(sortiert(a.sim.sentPdus()), weiterleitungsPdus(ref.weiterleitungen + alt, 1));
        EXPECT_TRUE(simB.sentPdus().isEmpty());
        EXPECT_EQ(simB.commands().size(), befehle);
        ASSERT_TRUE(a.db.connect());
        EXPECT_EQ(a.db.count(QStringLiteral("SMS_Ausgang")), 0);
        DB_Schliessen();
        EXPECT_EQ(sendedateiVon(b), QStringList());
    }
}

// Two offices on one site database. The program of office B runs with its
// modem and has nothing of its own to send; once it has looked at the
// outbox with its modem running, the program of office A starts without a
// modem (as with /MODEM=0) and leaves forwards to a program that can send:
// it gives free the rows it claimed in a run killed before it could queue
// them, or it stores the messages its last run took from its SIM, writing
// their forwards claimed by none. B, idle all the while, sends every one
// of them once, while both run; A's modem sends nothing and the outbox is
// empty at the end.
TEST(KillCampaign, AnIdleOfficeSendsWhatAnotherLeavesToIt) {
    const std::vector<SimSms> nachrichten = kampagnenNachrichten(5);
    const std::vector<SimSms> verschieden(nachrichten.begin(), nachrichten.end() - 1);
    const Referenz ref = referenz(verschieden);
    ASSERT_GE(ref.weiterleitungen.size(), 2);
    const QStringList beansprucht = {QStringLiteral("491717654321,beansprucht 1"),
                                     QStringLiteral("491717654322,beansprucht 2")};
    for (const bool freigegeben : {true, false}) {
        SCOPED_TRACE(freigegeben ? "rows given free" : "forwards written claimed by none");
        ProzessAnlage a;
        ASSERT_TRUE(a.ok);
        QTemporaryDir zweiterOrdner;
        ASSERT_TRUE(kopiereBaum(a.app.path(), zweiterOrdner.path()));
        const QString b = zweiterOrdner.path();
        testsupport::SimModem simB;
        ASSERT_TRUE(simB.isOpen());
        simB.setSimPin(QStringLiteral("1234"));

        QStringList erwartet;
        if (freigegeben) {
            // A's rows, claimed an hour ago by its run killed since.
            const QString programmA =
                QSysInfo::machineHostName() + QLatin1Char(':') +
                QDir::toNativeSeparators(QFileInfo(a.app.path()).canonicalFilePath());
            ASSERT_TRUE(a.db.connect());
            for (const QString &satz : beansprucht)
                ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(
                    satz, programmA, testsupport::ausgangsZeit(jetzt().addSecs(-3600))));
            DB_Schliessen();
            erwartet = beansprucht;
        } else {
            // A's last run took the messages from its SIM into its receive
            // queue and stored none.
            a.sim.setSimCapacity(int(verschieden.size()) + 10);
            for (size_t i = 0; i < verschieden.size(); ++i) {
                SimSms n = verschieden[i];
                n.slot = int(i) + 1;
                a.sim.storeSms(n.slot, n.pdu(), n.gelesen);
            }
            const Lauf empfangen = starteNebeneinander(
                a, {{a.app.path(),
                     &a.sim,
                     {QStringLiteral("--hold-decoding"), QStringLiteral("--max-ticks"),
                      QStringLiteral("300")}}})[0];
            ASSERT_EQ(empfangen.code, 3) << empfangen.ausgabe.toStdString();
            ASSERT_TRUE(a.sim.storedIndexes().isEmpty());
            erwartet = ref.weiterleitungen;
        }
        const qsizetype befehleA = a.sim.commands().size();

        const std::vector<Lauf> laeufe = starteNebeneinander(
            a, {{b,
                 &simB,
                 {QStringLiteral("--wait-for-sends"), QString::number(erwartet.size()),
                  QStringLiteral("--max-ticks"), QStringLiteral("3000")}},
                {a.app.path(),
                 &a.sim,
                 {QStringLiteral("--no-modem"), QStringLiteral("--max-ticks"),
                  QStringLiteral("3000")},
                 QString(),
                 QStringLiteral("BEREIT")}});
        ASSERT_TRUE(laeufe[1].gestartet) << laeufe[0].ausgabe.toStdString();
        for (const Lauf &l : laeufe) {
            ASSERT_TRUE(l.beendet);
            EXPECT_EQ(l.code, 0) << l.ausgabe.toStdString();
        }
        EXPECT_EQ(sortiert(simB.sentPdus()), weiterleitungsPdus(erwartet, 1));
        EXPECT_EQ(a.sim.commands().size(), befehleA);
        ASSERT_TRUE(a.db.connect());
        EXPECT_EQ(a.db.count(QStringLiteral("SMS_Ausgang")), 0);
        if (!freigegeben) {
            EXPECT_EQ(bestand(), ref.bestand);
        }
        DB_Schliessen();
    }
}

// Two programs started at one instant on a database of the earlier version
// (an outbox without the claim columns), each pausing before it adds a
// column, as a slow disk or a busy machine would (long enough for the other
// to come to the same step meanwhile): both open the database and go on,
// neither is told it lacks exclusive access, and the outbox has its columns
// once, its rows kept.
TEST(KillCampaign, TwoProgramsOpeningAnOlderDatabaseAtOnceBothStart) {
    for (int versuch = 0; versuch < 3; ++versuch) {
        SCOPED_TRACE(versuch);
        ProzessAnlage a;
        ASSERT_TRUE(a.ok);
        ASSERT_TRUE(a.db.connect());
        ASSERT_TRUE(sqlAuf(QStringLiteral("DROP TABLE SMS_Ausgang")));
        ASSERT_TRUE(sqlAuf(QStringLiteral("CREATE TABLE SMS_Ausgang (ID INTEGER PRIMARY KEY "
                                          "AUTOINCREMENT, Satz TEXT NOT NULL)")));
        ASSERT_TRUE(sqlAuf(QStringLiteral("INSERT INTO SMS_Ausgang (Satz) VALUES "
                                          "('491717654321,wartet')")));
        DB_Schliessen();
        QTemporaryDir zweiterOrdner;
        ASSERT_TRUE(kopiereBaum(a.app.path(), zweiterOrdner.path()));
        testsupport::SimModem zweiteSim;
        ASSERT_TRUE(zweiteSim.isOpen());
        const QStringList argumente = {QStringLiteral("--no-modem"), QStringLiteral("--max-ticks"),
                                       QStringLiteral("1"), QStringLiteral("--pause-before-alter"),
                                       QStringLiteral("300")};
        const std::vector<Lauf> laeufe = starteNebeneinander(
            a, {{a.app.path(), &a.sim, argumente}, {zweiterOrdner.path(), &zweiteSim, argumente}});
        for (const Lauf &l : laeufe) {
            ASSERT_TRUE(l.beendet);
            EXPECT_EQ(l.code, 3) << l.ausgabe.toStdString();
            EXPECT_FALSE(l.ausgabe.contains(QStringLiteral("MELDUNG:"))) << l.ausgabe.toStdString();
        }
        ASSERT_TRUE(a.db.connect());
        QSqlQuery q(dbMain());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA table_info(SMS_Ausgang)")));
        QStringList spalten;
        while (q.next())
            spalten << q.value(1).toString();
        EXPECT_EQ(spalten, (QStringList{"ID", "Satz", "Programm", "Beansprucht"}));
        EXPECT_EQ(testsupport::ausgangMitAnspruechen(),
                  QStringList{QStringLiteral("491717654321,wartet||")});
        q = QSqlQuery();
        DB_Schliessen();
    }
}

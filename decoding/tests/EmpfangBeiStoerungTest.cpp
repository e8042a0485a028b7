// The receive road while the site database cannot be written: its disk
// full (a real small tmpfs holding it, or SQLite's writes failing from the
// k-th on), failing to write, or held by another program's lock. No message
// is lost or stored twice: the records wait in the receive queue (or on the
// SIM, when the queue's own file cannot be written either), the user is told
// once, the main loop goes on, and everything is stored once the database
// can be written again.
#include "EndToEndSupport.h"

#include <QDir>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <iostream>
#include <optional>

#include "decoding/Nachrichtenempfang.h"
#include "decoding/Weiterleitungsweg.h"
#include "gsm/SmsPdu.h"
#include "gsm/tests/GsmTestSupport.h"
#include "platform/Schreibmeldung.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/SqliteStoerung.h"

using namespace e2e;

namespace {

// The notices the user got that received messages wait.
int empfangsHinweise(const testsupport::FakeUi &ui) {
    int n = 0;
    for (const auto &c : ui.calls)
        if (c.kind == testsupport::UiCall::Notice &&
            c.text.startsWith(QStringLiteral("Empfangene SMS können zurzeit nicht")))
            ++n;
    return n;
}

// The receive record the modem path queues for a message on the SIM.
QString empfangssatz(const SimSms &n) {
    QString pdu = n.pdu();
    QString record;
    EXPECT_TRUE(GSM_StripServiceCentre(pdu));
    EXPECT_TRUE(GSM_BuildRcvRecord(pdu, false, &record));
    return record;
}

// The files of the program folder (without the calibration folder) copied
// into `ziel`, which becomes the program folder.
bool verlegeProgrammordner(const QString &von, const QString &ziel) {
    const QDir quelle(von);
    for (const QString &name : quelle.entryList(QDir::Files))
        if (!QFile::copy(quelle.filePath(name), ziel + QLatin1Char('/') + name))
            return false;
    Programm.sAppPath = ziel + QLatin1Char('/');
    GSM_LoadQueues();
    return true;
}

}  // namespace

// The whole road on a real full disk: the modem lists the messages while the
// database's file system is full. With the program folder elsewhere the
// records are queued (and so leave the SIM) and wait there; with the program
// folder on the same full disk each waits in the queue or on the SIM. Either
// way nothing is stored until space is made, the user is told once, and
// then every message is stored once.
TEST(EmpfangBeiStoerung, VollerDatentraegerAufDerStrecke) {
    const std::vector<SimSms> nachrichten = standardNachrichten();
    const Referenz ref = referenz(nachrichten);
    for (const bool programmordnerAuch : {false, true}) {
        SCOPED_TRACE(programmordnerAuch ? "program folder on the full disk too"
                                        : "database alone on the full disk");
        testsupport::KleinesDateisystem fs(4096);
        if (!fs.bereit())
            GTEST_SKIP() << "no tmpfs can be mounted here; the SQLite file layer test covers the "
                            "database's full disk";
        std::cout << "[ fault    ] " << testsupport::KleinesDateisystem::art() << std::endl;
        Strecke s;
        ASSERT_TRUE(s.ok);
        ASSERT_TRUE(s.db.moveTo(fs.pfad()));
        if (programmordnerAuch)
            ASSERT_TRUE(verlegeProgrammordner(s.app.path(), fs.pfad()));
        const QStringList vorher = bestand();
        s.speichere(nachrichten);
        ASSERT_TRUE(fs.fuelle(0));

        ASSERT_TRUE(s.einschalten());
        if (programmordnerAuch) {
            // Listed again and again: each message is in the queue or still
            // on the SIM (which keeps it while the queue's file cannot be
            // written), none is lost.
            ASSERT_TRUE(s.tickeBis([&] { return s.befehle("AT+CMGL=0") >= 4; }, 400));
            EXPECT_EQ(GSM_RcvQueueCount() + s.sim.storedIndexes().size(),
                      qsizetype(nachrichten.size()));
        } else {
            ASSERT_TRUE(s.tickeBis(
                [&] {
                    return s.sim.storedIndexes().isEmpty() &&
                           GSM_RcvQueueCount() == int(nachrichten.size());
                },
                400));
            // The main loop goes on; the records wait, tried now and then.
            for (int i = 0; i < 4 * kEmpfangPauseNachStoerung; ++i)
                s.tick();
            EXPECT_EQ(GSM_RcvQueueCount(), int(nachrichten.size()));
            EXPECT_EQ(empfangsHinweise(s.ui), 1);
        }
        EXPECT_EQ(bestand(), vorher);
        EXPECT_TRUE(s.ui.messages().empty()) << s.ui.messageTexts().join('|').toStdString();

        fs.leere();
        ASSERT_TRUE(s.bisAllesErledigt());
        EXPECT_EQ(bestand(), ref.bestand);
        EXPECT_EQ(s.db.count(QStringLiteral("SMS_Empfang")), int(nachrichten.size()));
        EXPECT_EQ(sortiert(s.sim.sentPdus()), weiterleitungsPdus(ref.weiterleitungen, 1));
        EXPECT_LE(empfangsHinweise(s.ui), 1);
        EXPECT_TRUE(s.ui.messages().empty()) << s.ui.messageTexts().join('|').toStdString();
        DB_Schliessen();
    }
}

namespace {

// The messages of `ui` of one kind whose text names `datei`.
int meldungenZu(const testsupport::FakeUi &ui, testsupport::UiCall::Kind art,
                const QString &datei) {
    int n = 0;
    for (const auto &c : ui.calls)
        if (c.kind == art && c.text.contains(datei))
            ++n;
    return n;
}

}  // namespace

// The program folder on a full disk: the send queue's file, which the
// receive step writes when the forwards of the message it stored reach the
// send queue, is told in a message that does not wait, once; it comes as no
// box that stops the main loop. The forwards' rows stay in the outbox until
// the file holds them, and once it can be written they go.
TEST(EmpfangBeiStoerung, DieSendewarteschlangeImEmpfangsschrittWirdOhneWartenGemeldet) {
    testsupport::KleinesDateisystem fs(4096);
    if (!fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    Anlage a;
    ASSERT_TRUE(a.ok);
    MainLoop loop;
    const LaufendesModem modem(loop);
    platform::vergissGemeldete();
    ASSERT_TRUE(verlegeProgrammordner(a.app.path(), fs.pfad()));
    // Two records: the receive queue's file stays (a file removed would give
    // its room to the next one).
    const std::vector<SimSms> n = standardNachrichten();
    ASSERT_TRUE(GSM_PutRcvQueue(empfangssatz(n[0])));  // two forwarded readings
    ASSERT_TRUE(GSM_PutRcvQueue(empfangssatz(n[1])));
    ASSERT_TRUE(fs.fuelle(0));

    EXPECT_TRUE(loop.receiveStep());
    EXPECT_EQ(GSM_SendQueueCount(), 2);
    EXPECT_FALSE(GSM_SendQueueInFile());
    EXPECT_EQ(a.db.count(QStringLiteral("SMS_Ausgang")), 2);
    EXPECT_EQ(meldungenZu(a.ui, testsupport::UiCall::Notice, GSM_SendQueueFile()), 1);
    EXPECT_TRUE(a.ui.messages().empty()) << a.ui.messageTexts().join('|').toStdString();
    // The file on disk lacks the two new records, and nothing is sent until
    // it holds them: the notice says what a program ending before loses.
    for (const auto &c : a.ui.calls)
        if (c.kind == testsupport::UiCall::Notice && c.text.contains(GSM_SendQueueFile())) {
            EXPECT_TRUE(c.text.contains("warten, bis die Datei wieder geschrieben werden kann"));
            EXPECT_TRUE(c.text.contains("fehlen danach die seither eingereihten SMS"));
            EXPECT_TRUE(
                c.text.contains("Weiterleitungen von Messwerten gehen dabei nicht verloren"));
            EXPECT_FALSE(c.text.contains("noch einmal gesendet")) << c.text.toStdString();
        }

    // Room again: the next tick writes the file, the next look at the
    // outbox lets the rows go.
    fs.leere();
    loop.modemStep();
    EXPECT_TRUE(GSM_SendQueueInFile());
    for (int i = 0; i < kAusgangPause; ++i)
        loop.receiveStep();
    EXPECT_EQ(a.db.count(QStringLiteral("SMS_Ausgang")), 0);
    GSM_LoadSendQueue();
    EXPECT_EQ(GSM_SendQueueCount(), 2);
    EXPECT_EQ(GSM_SendKeys().waiting.size(), 2);
}

// A file's failure told while a message is stored whose commit the
// database's full disk then refuses: the message waits and the boxes its
// decoders showed go, but the report of the file (the forward log, told in a
// box as the programs tell a log that cannot be written) is shown, and once
// only, as the file counts as told from then on.
TEST(EmpfangBeiStoerung, DerBerichtEinerDateiBleibtWennDieNachrichtWartet) {
    testsupport::KleinesDateisystem fs(4096);
    if (!fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    Anlage a;
    ASSERT_TRUE(a.ok);
    DB_Schliessen();
    testsupport::SqliteStoerung schicht(a.db.path());
    ASSERT_TRUE(schicht.bereit());
    Programm.sDBPath = a.db.path();
    ASSERT_TRUE(Oeffne_Datenbank());
    const gsmtest::LogFailureMessages protokollfehler;
    platform::vergissGemeldete();
    MainLoop loop;
    const LaufendesModem modem(loop);
    ASSERT_TRUE(verlegeProgrammordner(a.app.path(), fs.pfad()));
    ASSERT_TRUE(GSM_PutRcvQueue(empfangssatz(standardNachrichten()[0])));
    ASSERT_TRUE(fs.fuelle(0));
    const QString log = Programm.sAppPath + QStringLiteral("GSM_Msg.Log");

    schicht.stoereAb(1);
    EXPECT_FALSE(loop.receiveStep());
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
    EXPECT_EQ(empfangsHinweise(a.ui), 1);
    EXPECT_EQ(meldungenZu(a.ui, testsupport::UiCall::MsgBox, log), 1);

    schicht.aufheben();
    for (int i = 0; i < kEmpfangPauseNachStoerung + 2 && GSM_RcvQueueCount() > 0; ++i)
        loop.receiveStep();
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    EXPECT_EQ(a.db.count(QStringLiteral("SMS_Empfang")), 1);
    EXPECT_EQ(meldungenZu(a.ui, testsupport::UiCall::MsgBox, log), 1);
    EXPECT_EQ(a.ui.messages().size(), 1u) << a.ui.messageTexts().join('|').toStdString();
    fs.leere();
    DB_Schliessen();
}

namespace {

enum class Stoerung {
    Voll,        // the disk full from the k-th write of the database's files on
    VollKurz,    // the k-th write alone refused for a full disk (space freed at once)
    EinAusgabe,  // every write failing from the k-th on
    Sperre,      // another program holds the write lock
};

const char *name(Stoerung s) {
    switch (s) {
    case Stoerung::Voll: return "full disk";
    case Stoerung::VollKurz: return "full disk for one write";
    case Stoerung::EinAusgabe: return "I/O error";
    case Stoerung::Sperre: return "lock";
    }
    return "";
}

// Records taken by the main loop (modem off) until the queue is empty or
// `schritte` steps have passed.
void empfange(MainLoop &loop, int schritte) {
    for (int i = 0; i < schritte && GSM_RcvQueueCount() > 0; ++i)
        loop.receiveStep();
}

struct Durchlauf {
    QStringList bestand;
    int quittungen = 0;
    int hinweise = 0;
    QStringList meldungen;
    int schreibvorgaenge = 0;     // of the database's files in the whole run
    QStringList weiterleitungen;  // the send queue at the end, sorted
};

// A site set up once; each run works on a fresh copy of its database, on a
// RAM disk where there is one (a run syncs often).
class Kampagne {
public:
    Kampagne()
        : m_ram(QDir(QStringLiteral("/dev/shm")).exists()
                    ? QStringLiteral("/dev/shm/corvane-XXXXXX")
                    : QDir::tempPath() + QStringLiteral("/corvane-XXXXXX")) {
        DB_Schliessen();
        m_vorlage = m_ram.filePath(QStringLiteral("vorlage.mdb"));
        m_ok = m_a.ok && m_ram.isValid() && QFile::copy(m_a.db.path(), m_vorlage);
    }
    bool ok() const { return m_ok; }

    // The records of `nachrichten` in the receive queue, taken by the main
    // loop while `stoerung` holds (from the k-th write on, or the lock),
    // for as many steps as three tries take; then the cause goes and the
    // loop takes the rest.
    Durchlauf lauf(const std::vector<SimSms> &nachrichten, Stoerung stoerung, int k) {
        const QString pfad = m_ram.filePath(QStringLiteral("lauf.mdb"));
        for (const QString &endung : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(pfad + endung);
        EXPECT_TRUE(QFile::copy(m_vorlage, pfad));
        m_a.ui.clear();
        Durchlauf d;
        std::optional<testsupport::SqliteStoerung> schicht;
        // The layer in place before the opening, so that the connection
        // writes through it.
        if (stoerung != Stoerung::Sperre) {
            schicht.emplace(pfad);
            EXPECT_TRUE(schicht->bereit());
        }
        Programm.sDBPath = pfad;
        EXPECT_TRUE(Oeffne_Datenbank());
        // A page cache of one page: pages are written within the statements
        // (as in a transaction too big for the cache), not only at the
        // commit, so a write can fail in the middle of a message.
        EXPECT_TRUE(QSqlQuery(dbMain()).exec(QStringLiteral("PRAGMA cache_size=1")));
        MainLoop loop;
        const LaufendesModem modem(loop);
        for (const SimSms &n : nachrichten)
            EXPECT_TRUE(GSM_PutRcvQueue(empfangssatz(n)));

        const QString sperrName = QStringLiteral("andere_anwendung");
        if (stoerung == Stoerung::Sperre) {
            QSqlDatabase andere = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), sperrName);
            andere.setDatabaseName(pfad);
            EXPECT_TRUE(andere.open());
            EXPECT_TRUE(QSqlQuery(andere).exec(QStringLiteral("BEGIN IMMEDIATE")));
        } else {
            schicht->stoereAb(k,
                              stoerung == Stoerung::EinAusgabe
                                  ? testsupport::SqliteStoerung::Art::EinAusgabe
                                  : testsupport::SqliteStoerung::Art::Voll,
                              stoerung == Stoerung::VollKurz);
        }
        empfange(loop, 3 * (kEmpfangPauseNachStoerung + 1));
        if (stoerung == Stoerung::Sperre) {
            {
                QSqlDatabase andere = QSqlDatabase::database(sperrName, false);
                EXPECT_TRUE(QSqlQuery(andere).exec(QStringLiteral("ROLLBACK")));
                andere.close();
            }
            QSqlDatabase::removeDatabase(sperrName);
        } else {
            schicht->aufheben();
        }
        empfange(loop, int(nachrichten.size()) * (kEmpfangPauseNachStoerung + 2));
        EXPECT_EQ(GSM_RcvQueueCount(), 0);

        d.bestand = bestand();
        d.quittungen = m_a.db.count(QStringLiteral("SMS_Empfang"));
        d.hinweise = empfangsHinweise(m_a.ui);
        d.meldungen = m_a.ui.messageTexts();
        if (schicht)
            d.schreibvorgaenge = schicht->schreibvorgaenge();
        DB_Schliessen();
        // The forwards queued for sending belong to this run.
        for (int i = 1; i <= GSM_SendQueueCount(); ++i)
            d.weiterleitungen << GSM_SendSlot(i);
        d.weiterleitungen.sort();
        while (GSM_SendQueueCount() > 0)
            GSM_RemoveSendSlot(1);
        return d;
    }

private:
    QTemporaryDir m_ram;
    Anlage m_a;
    QString m_vorlage;
    bool m_ok = false;
};

}  // namespace

// SQLite's writes of the database's files failing from the k-th on (or the
// k-th alone), for every k a clean run writes, as a full disk and as a
// failing one: wherever in a message, its blocks, its commit or the
// checkpoint after it the disk runs full, nothing of the message stays on
// its own, and once the disk takes writes again every message is stored
// exactly once and every forward queued exactly once. No message of the
// decoders ("Zugriff zur Datenbank ist gestört") reaches the user, only the
// one notice.
TEST(EmpfangBeiStoerung, SchreibfehlerAbJedemSchreibvorgang) {
    std::cout << "[ fault    ] " << testsupport::SqliteStoerung::art() << std::endl;
    const std::vector<SimSms> nachrichten = standardNachrichten();
    const Referenz ref = referenz(nachrichten);

    Kampagne kampagne;
    ASSERT_TRUE(kampagne.ok());
    // How many writes a run without a fault makes.
    const Durchlauf sauber = kampagne.lauf(nachrichten, Stoerung::Voll, 0);
    ASSERT_EQ(sauber.bestand, ref.bestand);
    ASSERT_EQ(sauber.weiterleitungen, sortiert(ref.weiterleitungen));
    ASSERT_GT(sauber.schreibvorgaenge, 0);
    std::cout << "[ writes   ] " << sauber.schreibvorgaenge << std::endl;

    for (const Stoerung art : {Stoerung::Voll, Stoerung::VollKurz, Stoerung::EinAusgabe}) {
        for (int k = 1; k <= sauber.schreibvorgaenge; ++k) {
            SCOPED_TRACE(
                QStringLiteral("%1, write %2").arg(QLatin1String(name(art))).arg(k).toStdString());
            const Durchlauf d = kampagne.lauf(nachrichten, art, k);
            ASSERT_EQ(d.bestand, ref.bestand);
            EXPECT_EQ(d.quittungen, int(nachrichten.size()));
            EXPECT_EQ(d.weiterleitungen, sortiert(ref.weiterleitungen));
            EXPECT_LE(d.hinweise, 1);
            EXPECT_TRUE(d.meldungen.isEmpty()) << d.meldungen.join('|').toStdString();
        }
    }
}

// Another program holds the database's write lock: the records wait, the
// user is told once, and once the lock is given back every message is
// stored once.
TEST(EmpfangBeiStoerung, GehalteneSperre) {
    const std::vector<SimSms> nachrichten = standardNachrichten();
    const Referenz ref = referenz(nachrichten);
    DB_Wartezeit(50);
    Kampagne kampagne;
    ASSERT_TRUE(kampagne.ok());
    const Durchlauf d = kampagne.lauf(nachrichten, Stoerung::Sperre, 0);
    DB_Wartezeit(5000);
    EXPECT_EQ(d.bestand, ref.bestand);
    EXPECT_EQ(d.quittungen, int(nachrichten.size()));
    EXPECT_EQ(d.weiterleitungen, sortiert(ref.weiterleitungen));
    EXPECT_EQ(d.hinweise, 1);
    EXPECT_TRUE(d.meldungen.isEmpty()) << d.meldungen.join('|').toStdString();
}

// The forward's road through the real main loop, the real queue files and the
// simulated modem: a forward whose outbox row cannot be deleted is sent once
// and told once; a forward is sent once across a database that is not open,
// a switch of database, and a send queue's file of the earlier version; a
// row another program claimed is left to it until that program is gone for
// long.
#include "EndToEndSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

#include <optional>

#include "decoding/Nachrichtenempfang.h"
#include "decoding/Weiterleitungsweg.h"
#include "sitedb/Empfang.h"
#include "testsupport/Ausgangszeilen.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Zeitfaelle.h"

using namespace e2e;

namespace {

const QString kBleibt = QStringLiteral("CREATE TRIGGER bleibt BEFORE DELETE ON SMS_Ausgang "
                                       "BEGIN SELECT RAISE(ABORT, 'Zeile bleibt'); END");

bool sql(const QString &text) {
    QSqlQuery q(dbMain());
    const bool ok = q.exec(text);
    EXPECT_TRUE(ok) << text.toStdString();
    return ok;
}

QString sha1(const QString &text, int stellen) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(stellen));
}

// The identity the open database keeps inside it.
QString kennung() {
    QSqlQuery q(dbMain());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT Kennung FROM Datenbankkennung")) && q.next());
    return q.value(0).toString();
}

// A forward's key as the send queue's file holds it, worked out here: "W",
// the row's ID, "/", 16 hex digits of its record's SHA-1, "/", the identity
// of the database.
QString schluessel(qint64 id, const QString &satz, const QString &datenbank) {
    return QStringLiteral("W%1/%2/%3").arg(id).arg(sha1(satz, 16), datenbank);
}

// The outbox of the open database as it stands: its rows' keys.
QStringList ausgangsSchluessel() {
    const QString datenbank = kennung();
    QStringList s;
    QSqlQuery q(dbMain());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT ID, Satz FROM SMS_Ausgang ORDER BY ID")));
    while (q.next())
        s << schluessel(q.value(0).toLongLong(), q.value(1).toString(), datenbank);
    return s;
}

// The notices of the forward's road.
QStringList ausgangsHinweise(const testsupport::FakeUi &ui) {
    QStringList h;
    for (const auto &c : ui.calls)
        if (c.kind == testsupport::UiCall::Notice && c.title == QLatin1String("SMS-Weiterleitung"))
            h << c.text;
    return h;
}

// Lines of the logs that speak of the outbox.
int ausgangsZeilen(const testsupport::LogCapture &log) {
    int n = 0;
    for (const QString &z : log.lines)
        if (z.contains(QLatin1String("SMS_Ausgang")) || z.contains(QLatin1String("outbox")))
            ++n;
    return n;
}

QByteArray dateiInhalt(const QString &pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ticks through `zyklen` whole cycles of the driver.
bool zyklen(Strecke &s, int zyklen) {
    const int listen = s.befehle("AT+CMGL=0");
    return s.tickeBis([&] { return s.befehle("AT+CMGL=0") >= listen + zyklen; }, 100 * zyklen);
}

// The record of a received message as the driver queues it.
QString empfangssatz(const SimSms &n) {
    return n.sdu() + QLatin1Char(',') + n.zeit + QStringLiteral(",x");
}

}  // namespace

// The database refuses the deletion of every outbox row, for good: every
// forward is sent exactly once all the same, its key stays in the send
// queue's file as sent, the user is told once and the log says it once,
// however many receive steps try the deletion again. Once the refusal ends
// the rows and the keys go, and nothing is sent again.
TEST(Weiterleitungsweg, AForwardWhoseRowStaysIsSentOnceAndToldOnce) {
    const std::vector<SimSms> alle = standardNachrichten();
    const std::vector<SimSms> nachrichten = {alle[0], alle[3]};  // three forwarded readings
    const Referenz ref = referenz(nachrichten);
    ASSERT_EQ(ref.weiterleitungen.size(), 3);
    testsupport::LogCapture log({"corvane.sitedb", "corvane.decoding"});
    Strecke s;
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(sql(kBleibt));
    s.speichere(nachrichten);
    ASSERT_TRUE(s.einschalten());
    ASSERT_TRUE(s.bisAllesErledigt());

    const QStringList erwartet = weiterleitungsPdus(ref.weiterleitungen, 1);
    EXPECT_EQ(sortiert(s.sim.sentPdus()), erwartet);
    const QStringList zeilen = ausgangsSchluessel();
    ASSERT_EQ(zeilen.size(), 3);
    // Each key kept as sent, in the file, in the form the header names.
    GSM_LoadSendQueue();
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    EXPECT_TRUE(GSM_SendKeys().waiting.isEmpty());
    EXPECT_EQ(sortiert(GSM_SendKeys().sent), sortiert(zeilen));
    for (const QString &k : zeilen)
        EXPECT_TRUE(dateiInhalt(GSM_SendQueueFile()).contains("\\k" + k.toLatin1() + " \r\n"))
            << k.toStdString();

    // Many receive steps later, each trying the deletion again.
    ASSERT_TRUE(zyklen(s, 4));
    EXPECT_EQ(sortiert(s.sim.sentPdus()), erwartet);
    const QStringList hinweise = ausgangsHinweise(s.ui);
    ASSERT_EQ(hinweise.size(), 1) << hinweise.join('|').toStdString();
    EXPECT_TRUE(hinweise[0].contains(QLatin1String("SMS_Ausgang")));
    EXPECT_TRUE(hinweise[0].contains(QDir::toNativeSeparators(s.db.path())));
    EXPECT_TRUE(hinweise[0].contains(QLatin1String("Zeile bleibt")));  // SQLite's text
    EXPECT_TRUE(hinweise[0].contains(QLatin1String("jede einmal")));
    EXPECT_EQ(ausgangsZeilen(log), 1) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(s.ui.messages().empty()) << s.ui.messageTexts().join('|').toStdString();

    // The refusal ends: rows and keys go, nothing is sent again.
    ASSERT_TRUE(sql(QStringLiteral("DROP TRIGGER bleibt")));
    ASSERT_TRUE(s.tickeBis([&] { return s.db.count(QStringLiteral("SMS_Ausgang")) == 0; }));
    ASSERT_TRUE(zyklen(s, 2));
    EXPECT_EQ(sortiert(s.sim.sentPdus()), erwartet);
    EXPECT_TRUE(GSM_SendKeys().sent.isEmpty());
    EXPECT_FALSE(QFile::exists(GSM_SendQueueFile()));
    EXPECT_EQ(ausgangsHinweise(s.ui).size(), 1);
}

// A send queue's file the earlier version wrote: a forward queued with the
// key of that version, its row still in the outbox (the program ended
// before it could delete it), and a row not yet moved. The file loads, the
// queued forward is recognised and each goes out once.
TEST(Weiterleitungsweg, TheFileOfTheEarlierVersionLoads) {
    Strecke s;
    ASSERT_TRUE(s.ok);
    const QString eins = QStringLiteral("491717654321,Nr=1234\n15.03.14\n12:30\nDC1=0.00\r");
    const QString zwei = QStringLiteral("491717654321,Nr=1234\n15.03.14\n13:30\nDC1=0.01\r");
    ASSERT_TRUE(Ausgang_Eintragen(eins));
    ASSERT_TRUE(Ausgang_Eintragen(zwei));
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT MIN(ID) FROM SMS_Ausgang")) && q.next());
    const qint64 id = q.value(0).toLongLong();
    {
        QFile f(GSM_SendQueueFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\\kW" + QByteArray::number(id) + '/' + sha1(eins, 16).toLatin1() + ' ' +
                "491717654321,Nr=1234\\n15.03.14\\n12:30\\nDC1=0.00\\r\r\n");
    }
    GSM_LoadQueues();
    ASSERT_EQ(GSM_SendQueueCount(), 1);

    ASSERT_TRUE(s.einschalten());
    ASSERT_TRUE(s.bisAllesErledigt());
    EXPECT_EQ(sortiert(s.sim.sentPdus()), weiterleitungsPdus({eins, zwei}, 1));
    EXPECT_EQ(s.db.count(QStringLiteral("SMS_Ausgang")), 0);
    EXPECT_TRUE(GSM_SendKeys().sent.isEmpty());
    EXPECT_FALSE(QFile::exists(GSM_SendQueueFile()));
}

// Keyed forwards wait in the send queue while their rows stay (the deletion
// refused) and the database is switched, and while none is open at all, as
// at a start without one; the modem comes on meanwhile. None is held, none
// lost, none sent twice: each forward of either database goes out once, the
// other database's keys are left alone until it is open again, and once
// its rows can go the keys go too. That A's outbox cannot be cleared is told
// once while A is open, and once again when A is open again.
TEST(Weiterleitungsweg, KeyedForwardsAcrossADatabaseSwitchAndWithoutADatabase) {
    const std::vector<SimSms> alle = standardNachrichten();
    const Referenz refA = referenz({alle[0]});  // two forwarded readings
    const Referenz refB = referenz({alle[3]});  // one
    ASSERT_EQ(refA.weiterleitungen.size(), 2);
    ASSERT_EQ(refB.weiterleitungen.size(), 1);
    Strecke s;
    ASSERT_TRUE(s.ok);
    const LaufendesModem modem(s.loop);
    const QString pfadA = s.db.path();
    ASSERT_TRUE(sql(kBleibt));

    // Database A: the message stored, its forwards queued, the rows stay.
    ASSERT_TRUE(GSM_PutRcvQueue(empfangssatz(alle[0])));
    ASSERT_TRUE(s.loop.receiveStep());
    const QStringList schluesselA = ausgangsSchluessel();
    ASSERT_EQ(schluesselA.size(), 2);
    // Beside A's keys while A is not open: since when it is not.
    const QString abwesendA = QStringLiteral("D%1/20240320").arg(kennung());
    EXPECT_EQ(sortiert(GSM_SendKeys().waiting), sortiert(schluesselA));

    {
        // Database B, switched to as the program switches: its own message,
        // its outbox cleared as usual.
        FixtureDb b(QStringLiteral("V1.0"), FixtureDb::FileOnly);
        ASSERT_TRUE(b.ok());
        Programm.sDBPath = b.path();
        ASSERT_TRUE(Oeffne_Datenbank(DateiPruefung::Voll));
        ASSERT_TRUE(GSM_PutRcvQueue(empfangssatz(alle[3])));
        ASSERT_TRUE(s.loop.receiveStep());
        EXPECT_EQ(b.count(QStringLiteral("SMS_Ausgang")), 0);
        ASSERT_EQ(GSM_SendQueueCount(), 3);

        // The modem on: everything goes, A's forwards too.
        ASSERT_TRUE(s.einschalten());
        ASSERT_TRUE(s.bisAllesErledigt());
        EXPECT_EQ(sortiert(s.sim.sentPdus()),
                  weiterleitungsPdus(refA.weiterleitungen + refB.weiterleitungen, 1));
        // A's keys kept as sent; B's went with its rows.
        EXPECT_EQ(sortiert(GSM_SendKeys().sent), sortiert(schluesselA + QStringList{abwesendA}));
    }

    // No database open, then the program started again without one: the
    // file still holds A's keys, and nothing is sent or lost.
    DB_Schliessen();
    ASSERT_TRUE(zyklen(s, 2));
    GSM_LoadQueues();
    Weiterleitungsweg_Zuruecksetzen();
    ASSERT_TRUE(zyklen(s, 2));
    EXPECT_EQ(sortiert(GSM_SendKeys().sent), sortiert(schluesselA + QStringList{abwesendA}));
    EXPECT_EQ(ausgangsHinweise(s.ui).size(), 1) << ausgangsHinweise(s.ui).join('|').toStdString();

    // A again: its rows are recognised, nothing queued, and the user is
    // told again, once, that A's outbox cannot be cleared; once its rows
    // can be deleted, rows and keys go.
    Programm.sDBPath = pfadA;
    ASSERT_TRUE(Oeffne_Datenbank());
    ASSERT_TRUE(zyklen(s, 2));
    EXPECT_EQ(s.db.count(QStringLiteral("SMS_Ausgang")), 2);
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    EXPECT_EQ(sortiert(GSM_SendKeys().sent), sortiert(schluesselA));
    ASSERT_TRUE(sql(QStringLiteral("DROP TRIGGER bleibt")));
    ASSERT_TRUE(s.tickeBis([&] { return s.db.count(QStringLiteral("SMS_Ausgang")) == 0; }));
    ASSERT_TRUE(zyklen(s, 2));
    EXPECT_EQ(sortiert(s.sim.sentPdus()),
              weiterleitungsPdus(refA.weiterleitungen + refB.weiterleitungen, 1));
    EXPECT_TRUE(GSM_SendKeys().sent.isEmpty());
    EXPECT_FALSE(QFile::exists(GSM_SendQueueFile()));
    EXPECT_EQ(ausgangsHinweise(s.ui).size(), 2) << ausgangsHinweise(s.ui).join('|').toStdString();
}

// Forwards left in the outbox (the send queue was full) while no database
// is open wait for one, and are moved once it is open again, without a new
// message.
TEST(Weiterleitungsweg, RowsLeftWaitForADatabaseAndAreMovedOnceOneIsOpen) {
    Anlage a;
    ASSERT_TRUE(a.ok);
    MainLoop loop;
    const LaufendesModem modem(loop);
    while (GSM_SendQueueCount() < SMS_QUEUE_CAPACITY)
        ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4930,x")));
    ASSERT_TRUE(GSM_PutRcvQueue(empfangssatz(standardNachrichten()[0])));
    ASSERT_TRUE(loop.receiveStep());
    EXPECT_EQ(a.db.count(QStringLiteral("SMS_Ausgang")), 2);

    DB_Schliessen();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(GSM_RemoveSendSlot(1));  // sent meanwhile
    for (int i = 0; i < 3 * kAusgangPause; ++i)
        loop.receiveStep();
    EXPECT_EQ(GSM_SendQueueCount(), SMS_QUEUE_CAPACITY - 10);

    ASSERT_TRUE(Oeffne_Datenbank());
    for (int i = 0; i < kAusgangPause; ++i)
        loop.receiveStep();
    EXPECT_EQ(GSM_SendQueueCount(), SMS_QUEUE_CAPACITY - 10 + 2);
    EXPECT_EQ(a.db.count(QStringLiteral("SMS_Ausgang")), 0);
}

namespace {

// The send queue's file as a test lays it out: these lines and nothing
// else, read in as a new run reads it.
void sendedatei(const QByteArray &zeilen) {
    QFile f(GSM_SendQueueFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(zeilen);
    f.close();
    GSM_LoadQueues();
    Weiterleitungsweg_Zuruecksetzen();
}

// The only row of the outbox: its ID.
qint64 ersteZeile() {
    QSqlQuery q(dbMain());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT MIN(ID) FROM SMS_Ausgang")) && q.next());
    return q.value(0).toLongLong();
}

const QString kSatz = QStringLiteral("491717654321,Nr=1234\n15.03.14\n12:30\nDC1=0.00\r");

}  // namespace

// A row left in the outbox (its deletion refused) whose key the send queue's
// file holds in another form than the open database's own: the form without
// a database, the hash of the file's path, the hash of the path the file had
// before it was renamed or moved, the identity of the file it was copied
// from before it had its own. In each the row is known: nothing is queued,
// and from then on the key of the database's own form stands beside the
// other; one of its own earlier forms goes, another database's stays with
// that database. Once the row can go, its keys of its own go with it.
TEST(Weiterleitungsweg, ARowIsKnownByItsKeyInEveryFormAndKeepsItsOwnFromThen) {
    Anlage a;
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(Ausgang_Eintragen(kSatz));
    ASSERT_TRUE(sql(kBleibt));
    const qint64 id = ersteZeile();
    const QString eigener = schluessel(id, kSatz, kennung());
    const QString ohne = QStringLiteral("W%1/%2").arg(id).arg(sha1(kSatz, 16));
    const QString vorher = sha1(QStringLiteral("/alt/x.mdb"), 8);
    const QString original = QStringLiteral("0123456789abcdef");
    const struct {
        const char *fall;
        QString schluessel;
        QString fremd;  // the part of another database; empty: the open one's
    } faelle[] = {
        {"the database's own", eigener, {}},
        {"no database", ohne, {}},
        {"the path of the file",
         ohne + QLatin1Char('/') + sha1(QFileInfo(a.db.path()).canonicalFilePath(), 8),
         {}},
        {"the path before a rename", ohne + QLatin1Char('/') + vorher, vorher},
        {"the identity of the copy's original", schluessel(id, kSatz, original), original},
    };
    const QByteArray satzZeile = "491717654321,Nr=1234\\n15.03.14\\n12:30\\nDC1=0.00\\r";
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        // Kept as sent, and waiting as a record not sent yet.
        for (const bool wartet : {false, true}) {
            SCOPED_TRACE(wartet ? "waiting" : "sent");
            sendedatei("\\k" + f.schluessel.toLatin1() + ' ' + (wartet ? satzZeile : "") + "\r\n");
            EXPECT_EQ(Weiterleitungen_Einreihen(), 0);
            EXPECT_EQ(GSM_SendQueueCount(), wartet ? 1 : 0);
            // The own form waits with the record, or is kept beside it;
            // another database's key stays, with the day since when that
            // database is not open.
            QStringList gehalten;
            if (!(wartet && f.schluessel == eigener))
                gehalten << eigener;
            if (!f.fremd.isEmpty()) {
                if (!wartet)
                    gehalten << f.schluessel;
                gehalten << QStringLiteral("D%1/20240320").arg(f.fremd);
            }
            EXPECT_EQ(sortiert(GSM_SendKeys().sent), sortiert(gehalten));
            GSM_LoadSendQueue();  // and so in the file
            EXPECT_EQ(sortiert(GSM_SendKeys().sent), sortiert(gehalten));
            EXPECT_EQ(a.db.count(QStringLiteral("SMS_Ausgang")), 1);
        }
    }
    ASSERT_TRUE(sql(QStringLiteral("DROP TRIGGER bleibt")));
    sendedatei("\\k" + ohne.toLatin1() + " \r\n\\k" + eigener.toLatin1() + " \r\n");
    EXPECT_EQ(Weiterleitungen_Einreihen(), 0);
    EXPECT_EQ(a.db.count(QStringLiteral("SMS_Ausgang")), 0);
    EXPECT_TRUE(GSM_SendKeys().sent.isEmpty());
    EXPECT_FALSE(QFile::exists(GSM_SendQueueFile()));
}

// The keys of a database that is not open stay until it is open again, or
// until kVergessenNachTagen days after a move first found it not open; the
// day is kept beside them, and begins anew when the database was open in
// between. After that the file no longer holds them, and a row the database
// still holds is queued again when it is opened.
TEST(Weiterleitungsweg, KeysOfADatabaseNotOpenGoOnceItWasNotOpenForTheirTime) {
    Anlage a;
    ASSERT_TRUE(a.ok);
    const QString pfadA = a.db.path();
    ASSERT_TRUE(Ausgang_Eintragen(kSatz));
    ASSERT_TRUE(sql(kBleibt));
    const QString kennungA = kennung();
    const QString schluesselA = schluessel(ersteZeile(), kSatz, kennungA);
    ASSERT_EQ(Weiterleitungen_Einreihen(), 1);
    ASSERT_TRUE(GSM_RemoveSendSlot(1));  // sent
    ASSERT_EQ(GSM_SendKeys().sent, QStringList{schluesselA});

    FixtureDb b(QStringLiteral("V1.0"), FixtureDb::FileOnly);
    ASSERT_TRUE(b.ok());
    const auto oeffne = [](const QString &pfad) {
        Programm.sDBPath = pfad;
        return Oeffne_Datenbank();
    };
    const auto an = [](const QDate &tag) { return QDateTime(tag, QTime(10, 0)); };
    const QDate tag0 = jetzt().date();
    const auto abwesendSeit = [&](const QDate &tag) {
        return QStringLiteral("D%1/%2").arg(kennungA, tag.toString(QStringLiteral("yyyyMMdd")));
    };

    ASSERT_TRUE(oeffne(b.path()));
    EXPECT_EQ(Weiterleitungen_Einreihen(), 0);
    EXPECT_EQ(sortiert(GSM_SendKeys().sent),
              sortiert(QStringList{schluesselA, abwesendSeit(tag0)}));

    // Not yet: a day short of the time.
    const QDate tag1 = tag0.addDays(kVergessenNachTagen - 1);
    a.uhr.set(an(tag1));
    EXPECT_EQ(Weiterleitungen_Einreihen(), 0);
    EXPECT_EQ(sortiert(GSM_SendKeys().sent),
              sortiert(QStringList{schluesselA, abwesendSeit(tag0)}));

    // A open in between: its row known, and its time begins anew.
    ASSERT_TRUE(oeffne(pfadA));
    EXPECT_EQ(Weiterleitungen_Einreihen(), 0);
    EXPECT_EQ(GSM_SendKeys().sent, QStringList{schluesselA});
    ASSERT_TRUE(oeffne(b.path()));
    EXPECT_EQ(Weiterleitungen_Einreihen(), 0);
    EXPECT_EQ(sortiert(GSM_SendKeys().sent),
              sortiert(QStringList{schluesselA, abwesendSeit(tag1)}));
    a.uhr.set(an(tag1.addDays(kVergessenNachTagen - 1)));
    EXPECT_EQ(Weiterleitungen_Einreihen(), 0);
    EXPECT_EQ(GSM_SendKeys().sent.size(), 2);

    // Its time passed: its key goes, from the file too.
    a.uhr.set(an(tag1.addDays(kVergessenNachTagen)));
    EXPECT_EQ(Weiterleitungen_Einreihen(), 0);
    EXPECT_TRUE(GSM_SendKeys().sent.isEmpty());
    EXPECT_FALSE(QFile::exists(GSM_SendQueueFile()));

    // A after that: the row it still holds is queued once more.
    ASSERT_TRUE(oeffne(pfadA));
    EXPECT_EQ(Weiterleitungen_Einreihen(), 1);
    EXPECT_EQ(GSM_SendKeys().waiting, QStringList{schluesselA});
}

// The outbox refuses the forwards of a message (a trigger): the message is
// not stored without them. It waits in the receive queue with the one after
// it, however many receive steps try it again; the user is told once, the
// log says it once. Once the outbox takes rows again both are stored and
// the forwards queued with their keys.
TEST(Weiterleitungsweg, AMessageWhoseForwardTheOutboxRefusesWaitsWithItsForwards) {
    const std::vector<SimSms> alle = standardNachrichten();
    const Referenz ref = referenz({alle[0], alle[1]});  // two forwards, then none
    ASSERT_EQ(ref.weiterleitungen.size(), 2);
    testsupport::LogCapture log({"corvane.sitedb", "corvane.decoding"});
    Anlage a;
    ASSERT_TRUE(a.ok);
    MainLoop loop;
    const LaufendesModem modem(loop);
    ASSERT_TRUE(sql(QStringLiteral("CREATE TRIGGER nimmtNicht BEFORE INSERT ON SMS_Ausgang "
                                   "BEGIN SELECT RAISE(ABORT, 'nimmt nichts'); END")));
    ASSERT_TRUE(GSM_PutRcvQueue(empfangssatz(alle[0])));
    ASSERT_TRUE(GSM_PutRcvQueue(empfangssatz(alle[1])));
    const QStringList vorher = bestand();

    for (int i = 0; i < 3 * kEmpfangPauseNachStoerung; ++i)
        EXPECT_FALSE(loop.receiveStep());
    EXPECT_EQ(bestand(), vorher);
    EXPECT_EQ(a.db.count(QStringLiteral("SMS_Empfang")), 0);
    EXPECT_EQ(GSM_RcvQueueCount(), 2);
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    QStringList hinweise;
    for (const auto &c : a.ui.calls)
        if (c.kind == testsupport::UiCall::Notice)
            hinweise << c.title + QLatin1Char('|') + c.text;
    ASSERT_EQ(hinweise.size(), 1) << hinweise.join('\n').toStdString();
    EXPECT_TRUE(hinweise[0].startsWith(QStringLiteral("SMS-Empfang|")));
    // The database named by its file's path.
    EXPECT_TRUE(hinweise[0].contains(QStringLiteral("Die Tabelle SMS_Ausgang der Datenbank ") +
                                     QDir::toNativeSeparators(a.db.path()) +
                                     QStringLiteral(" nimmt die Weiterleitungen")))
        << hinweise[0].toStdString();
    EXPECT_TRUE(hinweise[0].contains(QStringLiteral("nimmt nichts")));
    EXPECT_TRUE(hinweise[0].contains(QStringLiteral("Es geht keine verloren.")));
    EXPECT_TRUE(a.ui.messages().empty()) << a.ui.messageTexts().join('|').toStdString();
    // The refused statement once, the road's line once.
    EXPECT_EQ(ausgangsZeilen(log), 2) << log.lines.join('\n').toStdString();

    ASSERT_TRUE(sql(QStringLiteral("DROP TRIGGER nimmtNicht")));
    for (int i = 0; i < 2 * kEmpfangPauseNachStoerung && GSM_RcvQueueCount() > 0; ++i)
        loop.receiveStep();
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    EXPECT_EQ(bestand(), ref.bestand);
    EXPECT_EQ(a.db.count(QStringLiteral("SMS_Empfang")), 2);
    QStringList gereiht;
    for (int i = 1; i <= GSM_SendQueueCount(); ++i)
        gereiht << GSM_SendSlot(i);
    EXPECT_EQ(sortiert(gereiht), sortiert(ref.weiterleitungen));
    EXPECT_EQ(GSM_SendKeys().waiting.size(), 2);
}

namespace {

// This program's identity in the outbox, worked out here: the computer and
// the program folder.
QString diesesProgramm(const Anlage &a) {
    return QSysInfo::machineHostName() + QLatin1Char(':') +
           QDir::toNativeSeparators(QFileInfo(a.app.path()).canonicalFilePath());
}

// The records waiting in the send queue.
QStringList gereiht() {
    QStringList l;
    for (int i = 1; i <= GSM_SendQueueCount(); ++i)
        l << GSM_SendSlot(i);
    return l;
}

}  // namespace

namespace {

using testsupport::ImZeitfall;
using testsupport::kZeitfaelle;
using testsupport::Zeitfall;

// The program's clock of the site `a` set to the moment of `z`, in local
// time.
void stelleUhr(Anlage &a, const ImZeitfall &z) {
    a.uhr.set(z.jetzt());
    EXPECT_EQ(testsupport::ausgangsZeit(platform::now()), z.utc());
    EXPECT_EQ(platform::now().timeSpec(), Qt::LocalTime);
}

}  // namespace

// Rows in the outbox of a database other programs use too: a row another
// program claimed is left to it, not queued, not deleted, its claim as it
// was, as long as that program claimed or renewed it within the limit (a
// second short of it too); once the limit has passed it is taken over. A
// row no program claims (an earlier version wrote it) and one this program
// claimed in an earlier run are its own. What it takes is queued once and
// deleted, claimed by it until then. In UTC and in other zones, across
// their clock changes.
TEST(Weiterleitungsweg, ARowAnotherProgramClaimedIsLeftToItUntilThatProgramIsGoneForLong) {
    for (const Zeitfall &z : kZeitfaelle) {
        const ImZeitfall zeitfall(z);
        SCOPED_TRACE(zeitfall.name());
        Anlage a;
        ASSERT_TRUE(a.ok);
        stelleUhr(a, zeitfall);
        const QString ich = diesesProgramm(a);
        const QString anderes = QStringLiteral("BUERO-SUED:C:\\Corvane");
        const QDateTime jetzt = platform::now();
        const QDateTime grenze = jetzt.addDays(-kAnspruchVerfaelltNachTagen);
        const struct {
            QString satz;
            QVariant programm;
            QVariant zeit;
            bool genommen;
        } faelle[] = {
            {QStringLiteral("4930,eben beansprucht"), anderes, testsupport::ausgangsZeit(jetzt),
             false},
            {QStringLiteral("4931,knapp vor der Grenze"), anderes,
             testsupport::ausgangsZeit(grenze.addSecs(1)), false},
            {QStringLiteral("4932,Grenze erreicht"), anderes, testsupport::ausgangsZeit(grenze),
             false},
            {QStringLiteral("4933,Grenze vorbei"), anderes,
             testsupport::ausgangsZeit(grenze.addSecs(-1)), true},
            {QStringLiteral("4934,von keinem"), QVariant(), QVariant(), true},
            {QStringLiteral("4935,eigener Lauf vorher"), ich,
             testsupport::ausgangsZeit(jetzt.addDays(-30)), true},
        };
        QStringList bleiben;
        QStringList genommen;
        for (const auto &f : faelle) {
            ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(f.satz, f.programm, f.zeit));
            if (f.genommen)
                genommen << f.satz;
            else
                bleiben << f.satz + QLatin1Char('|') + f.programm.toString() + QLatin1Char('|') +
                               f.zeit.toString();
        }
        ASSERT_TRUE(sql(kBleibt));
        // This program queued the first row once and sent it, before the
        // other took it over: its key stays while the row is there.
        const QString frueherEigen = schluessel(ersteZeile(), faelle[0].satz, kennung());
        sendedatei("\\k" + frueherEigen.toLatin1() + " \r\n");

        EXPECT_EQ(Weiterleitungen_Einreihen(), genommen.size());
        EXPECT_EQ(gereiht(), genommen);
        EXPECT_EQ(GSM_SendKeys().sent, QStringList{frueherEigen});
        QStringList erwartet = bleiben;
        for (const QString &g : genommen)
            erwartet << g + QLatin1Char('|') + ich + QLatin1Char('|') + zeitfall.utc();
        EXPECT_EQ(sortiert(testsupport::ausgangMitAnspruechen()), sortiert(erwartet));
        // Each taken row waits with its key; a row left has none here.
        EXPECT_EQ(GSM_SendKeys().waiting.size(), genommen.size());

        // Moved again: nothing more queued. Without the refusal the taken
        // rows go, the others stay.
        EXPECT_EQ(Weiterleitungen_Einreihen(), 0);
        ASSERT_TRUE(sql(QStringLiteral("DROP TRIGGER bleibt")));
        EXPECT_EQ(Weiterleitungen_Einreihen(), 0);
        EXPECT_EQ(gereiht(), genommen);
        EXPECT_EQ(sortiert(testsupport::ausgangMitAnspruechen()), sortiert(bleiben));
        GSM_LoadSendQueue();
        EXPECT_EQ(GSM_SendKeys().sent, QStringList{frueherEigen});
        // Told only that the rows could not be deleted while they could not.
        const QStringList hinweise = ausgangsHinweise(a.ui);
        ASSERT_EQ(hinweise.size(), 1) << hinweise.join('|').toStdString();
        EXPECT_TRUE(hinweise[0].contains(QStringLiteral("lässt sich nicht leeren")));
    }
}

// The forwards of a message are claimed by the program that stores it, as
// they are written: queued at once even where the outbox refuses every
// change after that. While their rows stay (their deletion refused) and the
// program runs, the claims are renewed once they are an hour old, not
// before, so no other program takes them over. In UTC and in other zones,
// the hour across their clock changes too.
TEST(Weiterleitungsweg, AForwardIsClaimedAsItIsWrittenAndTheClaimRenewedWhileItsRowStays) {
    const std::vector<SimSms> alle = standardNachrichten();
    for (const Zeitfall &z : kZeitfaelle) {
        const ImZeitfall zeitfall(z);
        SCOPED_TRACE(zeitfall.name());
        const Referenz ref = referenz({alle[0]}, zeitfall.jetzt());  // two forwarded readings
        ASSERT_EQ(ref.weiterleitungen.size(), 2);
        Anlage a;
        ASSERT_TRUE(a.ok);
        stelleUhr(a, zeitfall);
        MainLoop loop;
        const LaufendesModem modem(loop);
        const QString ich = diesesProgramm(a);
        ASSERT_TRUE(sql(kBleibt));
        ASSERT_TRUE(sql(QStringLiteral("CREATE TRIGGER fest BEFORE UPDATE ON SMS_Ausgang "
                                       "BEGIN SELECT RAISE(ABORT, 'Zeile fest'); END")));
        ASSERT_TRUE(GSM_PutRcvQueue(empfangssatz(alle[0])));
        ASSERT_TRUE(loop.receiveStep());
        EXPECT_EQ(sortiert(gereiht()), sortiert(ref.weiterleitungen));
        ASSERT_TRUE(sql(QStringLiteral("DROP TRIGGER fest")));
        // Each row's program and claim time.
        const auto angesprochen = [&](const QString &zeit) {
            return QStringList(ref.weiterleitungen.size(), ich + QLatin1Char('|') + zeit);
        };
        const auto ansprueche = [] {
            QStringList z;
            for (const QString &zeile : testsupport::ausgangMitAnspruechen())
                z << zeile.section(QLatin1Char('|'), 1);
            return z;
        };
        EXPECT_EQ(ansprueche(), angesprochen(zeitfall.utc()));

        const auto schritte = [&] {
            for (int i = 0; i < 2 * kAusgangPause; ++i)
                loop.receiveStep();
        };
        const QDateTime knapp = platform::now().addSecs(60 * kAnspruchErneuernNachMinuten);
        a.uhr.set(knapp);
        schritte();
        EXPECT_EQ(ansprueche(), angesprochen(zeitfall.utc()));
        const QDateTime spaeter = knapp.addSecs(1);
        a.uhr.set(spaeter);
        schritte();
        EXPECT_EQ(ansprueche(),
                  angesprochen(zeitfall.utcNach(60 * kAnspruchErneuernNachMinuten + 1)));
        EXPECT_EQ(sortiert(gereiht()), sortiert(ref.weiterleitungen));
    }
}

// A program whose modem does not run (switched off, as with /MODEM=0; on,
// but not answering yet or no more) leaves the outbox to a program that
// can send, however many receive steps it runs: the forwards of a message
// it stores are written claimed by none and not queued; a row of no
// program (the earlier version's), one of a program gone for long and
// one another program claimed stay as they are; a row it claimed in an
// earlier run that its send queue never held is given free. What its send
// queue holds stays its own: the record waits there to be sent, its row
// deleted as usual. Nobody is told anything. Once its modem runs, the next
// step claims and queues every free row once, the gone program's too, and
// leaves the other's. In UTC and in other zones, across their clock
// changes.
TEST(Weiterleitungsweg, AProgramWhoseModemDoesNotRunClaimsNothing) {
    const std::vector<SimSms> alle = standardNachrichten();
    const struct {
        const char *fall;
        bool eingeschaltet;
        GsmModemState zustand;
    } modems[] = {
        {"switched off", false, GSM_MODEM_READY},
        {"switched on, not answering yet", true, GSM_MODEM_TESTING},
        {"switched on, silent", true, GSM_MODEM_MISSING},
    };
    for (const Zeitfall &z : kZeitfaelle) {
        for (const auto &m : modems) {
            const ImZeitfall zeitfall(z);
            SCOPED_TRACE(zeitfall.name() + ", modem " + m.fall);
            const Referenz ref = referenz({alle[0]}, zeitfall.jetzt());  // two forwards
            ASSERT_EQ(ref.weiterleitungen.size(), 2);
            Anlage a;
            ASSERT_TRUE(a.ok);
            stelleUhr(a, zeitfall);
            MainLoop loop;
            loop.setModemActive(m.eingeschaltet);
            const GsmModemState vorher = gsm::driver().Gsm.ModemState;
            gsm::driver().Gsm.ModemState = m.zustand;
            const QString ich = diesesProgramm(a);
            const QString gegangen = QStringLiteral("BUERO-NORD:C:\\Corvane");
            const QString anderes = QStringLiteral("BUERO-SUED:C:\\Corvane");
            const QDateTime jetzt = platform::now();
            const QString vor15Tagen = testsupport::ausgangsZeit(jetzt.addDays(-15));
            const QString vor2Stunden = testsupport::ausgangsZeit(jetzt.addSecs(-7200));
            const QString vorhin = testsupport::ausgangsZeit(jetzt.addSecs(-300));
            ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(QStringLiteral("4930,von keinem"),
                                                              QVariant(), QVariant()));
            ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(QStringLiteral("4931,gegangen"),
                                                              gegangen, vor15Tagen));
            ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(QStringLiteral("4932,anderes"),
                                                              anderes, vorhin));
            ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(
                QStringLiteral("4933,eigen nie gereiht"), ich, vor2Stunden));
            ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(QStringLiteral("4934,eigen gereiht"),
                                                              ich, vor2Stunden));
            // The send queue holds the last row's record from an earlier run.
            QSqlQuery q(dbMain());
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT MAX(ID) FROM SMS_Ausgang")) && q.next());
            const QString gereihtSchluessel = schluessel(
                q.value(0).toLongLong(), QStringLiteral("4934,eigen gereiht"), kennung());
            ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4934,eigen gereiht"), gereihtSchluessel));
            ASSERT_TRUE(GSM_PutRcvQueue(empfangssatz(alle[0])));

            testsupport::LogCapture log("corvane.decoding");
            for (int i = 0; i < 3 * kAusgangPause; ++i)
                loop.receiveStep();
            // Given free: the row of the earlier run alone, once; the
            // message's forwards were never claimed.
            EXPECT_EQ(log.lines.filter(QStringLiteral("given free")).size(), 1)
                << log.lines.join('\n').toStdString();
            EXPECT_TRUE(log.lines.filter(QStringLiteral("given free"))
                            .value(0)
                            .startsWith(QStringLiteral("1 ")))
                << log.lines.join('\n').toStdString();
            EXPECT_EQ(GSM_RcvQueueCount(), 0);
            EXPECT_EQ(a.db.count(QStringLiteral("SMS_Empfang")), 1);
            QStringList erwartet = {
                "4930,von keinem||", "4931,gegangen|" + gegangen + '|' + vor15Tagen,
                "4932,anderes|" + anderes + '|' + vorhin, "4933,eigen nie gereiht||"};
            // As the forwarding row names the mobile.
            for (const QString &w : ref.weiterleitungen)
                erwartet << kMobil + w.mid(w.indexOf(QLatin1Char(','))) + QStringLiteral("||");
            EXPECT_EQ(sortiert(testsupport::ausgangMitAnspruechen()), sortiert(erwartet));
            EXPECT_EQ(gereiht(), QStringList{QStringLiteral("4934,eigen gereiht")});
            EXPECT_EQ(GSM_SendKeys().waiting, QStringList{gereihtSchluessel});
            EXPECT_TRUE(a.ui.calls.empty()) << a.ui.messageTexts().join('|').toStdString();

            // The modem runs: every free row is claimed and queued once.
            loop.setModemActive(true);
            gsm::driver().Gsm.ModemState = GSM_MODEM_READY;
            for (int i = 0; i < 3 * kAusgangPause; ++i)
                loop.receiveStep();
            QStringList alleGereiht = {"4934,eigen gereiht", "4930,von keinem", "4931,gegangen",
                                       "4933,eigen nie gereiht"};
            alleGereiht << ref.weiterleitungen;
            EXPECT_EQ(sortiert(gereiht()), sortiert(alleGereiht));
            EXPECT_EQ(testsupport::ausgangMitAnspruechen(),
                      QStringList{"4932,anderes|" + anderes + '|' + vorhin});
            EXPECT_TRUE(a.ui.calls.empty()) << a.ui.messageTexts().join('|').toStdString();
            gsm::driver().Gsm.ModemState = vorher;
        }
    }
}

// The rows cannot be claimed (the outbox refuses every change; a row of an
// earlier version waits unclaimed): none is queued, however many receive
// steps try, the user is told once (the table, the database, SQLite's
// text), the log says it once. Once the table can be changed, the row is
// claimed and queued once.
TEST(Weiterleitungsweg, RowsThatCannotBeClaimedWaitAndAreToldOnce) {
    testsupport::LogCapture log({"corvane.sitedb", "corvane.decoding"});
    Anlage a;
    ASSERT_TRUE(a.ok);
    MainLoop loop;
    const LaufendesModem modem(loop);
    ASSERT_TRUE(Ausgang_Eintragen(kSatz));
    ASSERT_TRUE(sql(QStringLiteral("CREATE TRIGGER fest BEFORE UPDATE ON SMS_Ausgang "
                                   "BEGIN SELECT RAISE(ABORT, 'Zeile fest'); END")));
    for (int i = 0; i < 3 * kAusgangPause; ++i)
        loop.receiveStep();
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    EXPECT_EQ(testsupport::ausgangMitAnspruechen(), QStringList{kSatz + QStringLiteral("||")});
    const QStringList hinweise = ausgangsHinweise(a.ui);
    ASSERT_EQ(hinweise.size(), 1) << hinweise.join('|').toStdString();
    EXPECT_TRUE(hinweise[0].startsWith(QStringLiteral("Die Tabelle SMS_Ausgang der Datenbank ") +
                                       QDir::toNativeSeparators(a.db.path()) +
                                       QStringLiteral(" lässt sich nicht ändern.")))
        << hinweise[0].toStdString();
    EXPECT_TRUE(hinweise[0].contains(QLatin1String("Zeile fest")));
    EXPECT_TRUE(hinweise[0].contains(QLatin1String("Es geht keine verloren.")));
    EXPECT_EQ(ausgangsZeilen(log), 1) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(a.ui.messages().empty()) << a.ui.messageTexts().join('|').toStdString();

    ASSERT_TRUE(sql(QStringLiteral("DROP TRIGGER fest")));
    for (int i = 0; i < 2 * kAusgangPause; ++i)
        loop.receiveStep();
    EXPECT_EQ(gereiht(), QStringList{kSatz});
    EXPECT_EQ(a.db.count(QStringLiteral("SMS_Ausgang")), 0);
    EXPECT_EQ(ausgangsHinweise(a.ui).size(), 1);
}

namespace {

// Another program's connection to the database file `pfad`: `text` run
// there and committed, the connection closed again (used by the test's
// thread alone).
bool sqlAnderswo(const QString &pfad, const QString &text) {
    const QString name = QStringLiteral("anderes Programm");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(pfad);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(text);
            EXPECT_TRUE(ok) << text.toStdString() << ": " << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// What only one trigger of the move can bring to the send queue.
enum class Anlass {
    DatenbankGeoeffnet,  // a database holding rows this program claimed lately
    ModemLaeuft,         // rows claimed by none, while the modem did not run
    RestWartet,          // this program's rows left by a full send queue
    Freigegeben,         // another program gives its row free, writes one claimed by none
    AnspruchVerfallen,   // another program's claim lapses while this one idles
};

}  // namespace

// Each trigger of the move brings to the send queue what nothing else
// would: rows this program claimed in a database it opens, in the first
// receive step; rows claimed by none once its modem has come to run, in
// the first step; its rows left by a full send queue, within kAusgangPause
// steps once the queue has room; rows another program gives free or writes
// claimed by none (through a connection of its own), and a row whose claim
// lapses, within kAusgangPause steps, with nothing else happening. A row
// another program claimed lately is never taken.
TEST(Weiterleitungsweg, EachTriggerOfTheMoveBringsWhatOnlyItCan) {
    const QString anderes = QStringLiteral("BUERO-SUED:C:\\Corvane");
    const QString fremd = QStringLiteral("4939,anderes Programm");
    const struct {
        Anlass anlass;
        const char *name;
        int schritte;  // receive steps until the rows are queued, at most
    } faelle[] = {
        {Anlass::DatenbankGeoeffnet, "a database opened", 1},
        {Anlass::ModemLaeuft, "the modem has come to run", 1},
        {Anlass::RestWartet, "rows left by a full send queue", kAusgangPause},
        {Anlass::Freigegeben, "rows given free or written claimed by none", kAusgangPause},
        {Anlass::AnspruchVerfallen, "a claim lapsed", kAusgangPause},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        Anlage a;
        ASSERT_TRUE(a.ok);
        const QString ich = diesesProgramm(a);
        const QString jetzt = testsupport::ausgangsZeit(platform::now());
        MainLoop loop;
        std::optional<LaufendesModem> modem;
        if (f.anlass != Anlass::ModemLaeuft)
            modem.emplace(loop);
        std::optional<FixtureDb> zweite;
        QStringList erwartet;
        QStringList vorher;  // in the send queue before

        // Before the first step: a row another program claimed lately in
        // every case, and what the case needs then.
        ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(fremd, anderes, jetzt));
        if (f.anlass == Anlass::RestWartet) {
            ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(QStringLiteral("4931,eigen"), ich,
                                                              jetzt));
            while (GSM_SendQueueCount() < SMS_QUEUE_CAPACITY)
                ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4930,x")));
            erwartet << QStringLiteral("4931,eigen");
        } else if (f.anlass == Anlass::Freigegeben) {
            ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(QStringLiteral("4932,freigegeben"),
                                                              anderes, jetzt));
        } else if (f.anlass == Anlass::AnspruchVerfallen) {
            ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(
                QStringLiteral("4933,verfaellt"), anderes,
                testsupport::ausgangsZeit(
                    platform::now().addDays(-kAnspruchVerfaelltNachTagen).addSecs(60))));
        }
        loop.receiveStep();
        ASSERT_EQ(GSM_SendQueueCount(),
                  f.anlass == Anlass::RestWartet ? SMS_QUEUE_CAPACITY : 0);

        // Then, with the program idle.
        switch (f.anlass) {
        case Anlass::DatenbankGeoeffnet:
            zweite.emplace(QStringLiteral("V1.0"), FixtureDb::FileOnly);
            ASSERT_TRUE(zweite->ok());
            Programm.sDBPath = zweite->path();
            ASSERT_TRUE(Oeffne_Datenbank(DateiPruefung::Voll));
            ASSERT_TRUE(testsupport::ausgangszeileMitAnspruch(QStringLiteral("4934,dort eigen"),
                                                              ich, jetzt));
            erwartet << QStringLiteral("4934,dort eigen");
            break;
        case Anlass::ModemLaeuft:
            ASSERT_TRUE(sqlAnderswo(a.db.path(), QStringLiteral("INSERT INTO SMS_Ausgang (Satz) "
                                                                "VALUES ('4935,von keinem')")));
            // Without the modem nothing is taken, however long it waits.
            for (int i = 0; i < 3 * kAusgangPause; ++i)
                loop.receiveStep();
            ASSERT_EQ(GSM_SendQueueCount(), 0);
            modem.emplace(loop);
            erwartet << QStringLiteral("4935,von keinem");
            break;
        case Anlass::RestWartet:
            for (int i = 0; i < 3 * kAusgangPause; ++i)
                loop.receiveStep();
            ASSERT_EQ(GSM_SendQueueCount(), SMS_QUEUE_CAPACITY);
            ASSERT_TRUE(GSM_RemoveSendSlot(1));  // sent meanwhile
            vorher = gereiht();
            break;
        case Anlass::Freigegeben:
            ASSERT_TRUE(sqlAnderswo(a.db.path(),
                                    QStringLiteral("UPDATE SMS_Ausgang SET Programm = NULL, "
                                                   "Beansprucht = NULL WHERE Satz = "
                                                   "'4932,freigegeben'")));
            ASSERT_TRUE(sqlAnderswo(a.db.path(), QStringLiteral("INSERT INTO SMS_Ausgang (Satz) "
                                                                "VALUES ('4936,von keinem')")));
            erwartet << QStringLiteral("4932,freigegeben") << QStringLiteral("4936,von keinem");
            break;
        case Anlass::AnspruchVerfallen:
            a.uhr.advanceSecs(120);
            erwartet << QStringLiteral("4933,verfaellt");
            break;
        }

        int schritte = 0;
        while (gereiht().size() < vorher.size() + erwartet.size() && schritte < 5 * kAusgangPause) {
            loop.receiveStep();
            ++schritte;
        }
        EXPECT_EQ(gereiht(), vorher + erwartet);
        EXPECT_LE(schritte, f.schritte);
        // Nothing more: the row another program claimed lately stays its.
        for (int i = 0; i < 3 * kAusgangPause; ++i)
            loop.receiveStep();
        EXPECT_EQ(gereiht(), vorher + erwartet);
        if (f.anlass == Anlass::DatenbankGeoeffnet) {
            EXPECT_EQ(zweite->count(QStringLiteral("SMS_Ausgang")), 0);
            DB_Schliessen();
        } else {
            EXPECT_EQ(testsupport::ausgangMitAnspruechen(),
                      QStringList{fremd + QLatin1Char('|') + anderes + QLatin1Char('|') + jetzt});
        }
    }
}

// The modem is switched off in the instant after it took a forward's PDU
// and answered it, before a tick has handled the answer: while the answer
// is still on the line, and once it has reached the driver. The forward
// leaves the send queue as sent, in its file too, and once the modem is
// switched on again every forward goes out once, none a second time.
TEST(Weiterleitungsweg, TheModemSwitchedOffRightAfterASendSendsNothingTwice) {
    const std::vector<SimSms> alle = standardNachrichten();
    const Referenz ref = referenz({alle[0]});  // two forwarded readings
    ASSERT_EQ(ref.weiterleitungen.size(), 2);
    for (const bool aufDerLeitung : {true, false}) {
        SCOPED_TRACE(aufDerLeitung ? "the answer still on the line"
                                   : "the answer with the driver, not yet handled");
        Strecke s;
        ASSERT_TRUE(s.ok);
        s.speichere({alle[0]});
        ASSERT_TRUE(s.einschalten());
        const auto pduGeschrieben = [] {
            return gsm::driver().Gsm.iPendingCmd == GSM_PENDING_CMGS;
        };
        bool ausgeschaltet = false;
        const auto ausschalten = [&] {
            s.loop.setModemActive(false);
            GSM_CloseModem();
            ausgeschaltet = true;
        };
        if (aufDerLeitung) {
            // Right after the tick that wrote the PDU: the modem takes it
            // and answers, and the switch goes off before the answer is read.
            s.nachDemTick = [&] {
                if (ausgeschaltet || !pduGeschrieben())
                    return;
                // The modem alone, no event of the program meanwhile.
                const qsizetype vorher = s.sim.submittedPdus().size();
                const QDeadlineTimer frist(5000);
                while (s.sim.submittedPdus().size() == vorher && !frist.hasExpired())
                    s.sim.service(50);
                ASSERT_GT(s.sim.submittedPdus().size(), vorher);
                ASSERT_GT(s.sim.bytesSent(), s.empfangen);
                ausschalten();
            };
            ASSERT_TRUE(s.tickeBis([&] { return ausgeschaltet; }));
        } else {
            // The tick that wrote the PDU is followed by the modem's answer
            // (Strecke::tick); the next tick would handle it.
            ASSERT_TRUE(s.tickeBis(pduGeschrieben));
            ASSERT_EQ(s.sim.submittedPdus().size(), 1);
            ASSERT_EQ(s.empfangen, s.sim.bytesSent());
            ausschalten();
        }
        EXPECT_EQ(s.sim.sentPdus().size(), 1);
        EXPECT_EQ(GSM_SendQueueCount(), 1);
        GSM_LoadQueues();
        EXPECT_EQ(GSM_SendQueueCount(), 1);

        // Switched on again: the other forward goes, the first not again.
        s.nachDemTick = {};
        ASSERT_TRUE(s.einschalten());
        ASSERT_TRUE(s.bisAllesErledigt());
        EXPECT_EQ(sortiert(s.sim.submittedPdus()), weiterleitungsPdus(ref.weiterleitungen, 1));
        EXPECT_EQ(sortiert(s.sim.sentPdus()), weiterleitungsPdus(ref.weiterleitungen, 1));
    }
}

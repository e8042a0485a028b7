// The modem driver on a real serial port (a pty) against the simulated modem,
// ticked by the test as the main timer would.
#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>

#include "DriverTestSupport.h"
#include "gsm/Driver.h"

using namespace drivertest;
using testsupport::SimModem;

namespace {

QStringList fileLines(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

struct InitCase {
    int type;
    // Command lines after the opening "AT", and the requests to the main
    // window, in the order they happen, up to the first "AT+CMGL=0".
    QStringList events;
};

const QString kCsca = QStringLiteral("AT+CSCA=\"+491710760000\"");
const QString kPin = QStringLiteral("AT+CPIN=\"1234\"");
const QString kCaption = QStringLiteral("setCaption(Corvane 1.0045-2)");

const InitCase kInitCases[] = {
    {1,
     {"ATE1", "AT+CMEE=1", kPin, "AT", "AT+CBST=0,0,1", "AT+CLIP=1", "ATS0=1", "AT+CMGF=0",
      "AT+CNMI=1,1", kCsca, "AT+CMGF=0", "AT+CMGL=0"}},
    {2,
     {"AT+CMEE=1", "setTimerInterval(15000)", kPin, "setTimerInterval(25000)", "AT+CLIP=1",
      "ATS0=2", kCaption, "AT+CNMI=1,1", "AT+CMGF=0", "AT+CBST=0,0,1", kCsca, "AT", "AT+CMGF=0",
      "AT+CMGL=0"}},
    {3,
     {"ATE1", "AT+CMEE=1", "setTimerInterval(15000)", kPin, "setTimerInterval(25000)", "AT+CLIP=1",
      "ATS0=2", kCaption, "AT+CNMI=1,1", "AT+CMGF=0", "AT+CBST=0,0,1", kCsca, "AT", "AT+CMGF=0",
      "AT+CMGL=0"}},
    {4,
     {"ATE1", kPin, "AT+CMEE=1", "AT+CLIP=1", "ATS0=2", kCaption, "AT+CNMI=1,1", "AT+CMGF=0",
      "AT+CBST=0,0,1", kCsca, "AT", "AT+CMGF=0", "AT+CMGL=0"}},
    {5,
     {"ATE1", kPin, "AT+CMEE=1", "AT+CLIP=1", "ATS0=2", kCaption, "AT+CNMI=1,1", "AT+CMGF=0",
      "AT+CBST=0,0,1", kCsca, "AT", "AT+CMGF=0", "AT+CMGL=0"}},
};

}  // namespace

TEST_F(DriverPty, SetupSequenceAndIntervalRequestsPerModemType) {
    for (const InitCase &c : kInitCases) {
        SCOPED_TRACE(c.type);
        sim.clearLog();
        services.clear();
        open(c.type);
        EXPECT_EQ(sim.commands(), QList<QByteArray>{"AT"});

        // Per tick: the lines the driver wrote, then what it asked of the
        // main window (it asks right after writing the command).
        QStringList events;
        qsizetype seenCommands = sim.commands().size();
        for (int i = 0; i < 200 && !events.contains(QStringLiteral("AT+CMGL=0")); ++i) {
            services.clear();
            tick();
            for (; seenCommands < sim.commands().size(); ++seenCommands)
                events << QString::fromLatin1(sim.commands().at(seenCommands));
            for (const QString &call : services.calls) {
                if (call.startsWith(QLatin1String("setTimerInterval")) ||
                    call.startsWith(QLatin1String("setCaption")))
                    events << call;
            }
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(gsm::driver().Gsm.ModemState, 2);
        EXPECT_EQ(gsm::driver().Gsm.RegState, 2)
            << "not registered before the first registration query";
        RS232_Close();
    }
}

TEST_F(DriverPty, RegistrationAndSignalArePolledOnceIdle) {
    sim.setRegistration(5);
    sim.setSignal(17);
    open(1);
    ASSERT_TRUE(tickThroughSetup());
    ASSERT_TRUE(tickUntilRegistered());
    EXPECT_EQ(gsm::driver().Gsm.RegState, 4);
    EXPECT_TRUE(tickUntil([] { return gsm::driver().Gsm.iSignal == 17; }));
    EXPECT_EQ(commandCount("AT+CREG?"), 1);
    EXPECT_EQ(commandCount("AT+CSQ"), 1);
}

// Three stored messages become three receive records and three deletions,
// each once, also over the cycles that follow.
TEST_F(DriverPty, StoredMessagesAreQueuedAndDeletedOnce) {
    const QByteArray data[] = {QByteArray("\x02\x10\x20", 3), QByteArray("\x02\x11", 2),
                               QByteArray("\x02\x12\xFF", 3)};
    sim.storeSms(1, storedPdu("491701111111", data[0]));
    sim.storeSms(2, storedPdu("491702222222", data[1], QStringLiteral("240316010203")));
    sim.storeSms(3, storedPdu("491703333333", data[2]), true);  // read already: the second listing
    open(1);
    ASSERT_TRUE(tickThroughSetup());
    ASSERT_TRUE(tickUntil([this] { return sim.storedIndexes().isEmpty(); }));
    // Two more whole cycles.
    const int listings = commandCount("AT+CMGL=0");
    ASSERT_TRUE(tickUntil([&] { return commandCount("AT+CMGL=0") == listings + 2; }));

    EXPECT_EQ(sim.deletedIndexes(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(commandCountStartingWith("AT+CMGD="), 3);
    const QStringList records = rcvQueue();
    ASSERT_EQ(records.size(), 3);
    EXPECT_TRUE(records[0].startsWith(rcvRecordPrefix("491701111111", data[0])));
    EXPECT_TRUE(records[1].startsWith(
        rcvRecordPrefix("491702222222", data[1], QStringLiteral("240316010203"))));
    EXPECT_TRUE(records[2].startsWith(rcvRecordPrefix("491703333333", data[2])));
    const QStringList log = fileLines(dir.filePath(QStringLiteral("SMS Receive.txt")));
    ASSERT_EQ(log.size(), 3);
    const QString pdu1 = storedPdu("491701111111", data[0]);
    EXPECT_TRUE(log[0].endsWith(
        QStringLiteral(" 1,0,%1,%2").arg(SimModem::tpduLength(pdu1)).arg(pdu1.mid(16))))
        << log[0].toStdString();
    EXPECT_TRUE(log[2].contains(
        QStringLiteral(" 3,1,%1,").arg(SimModem::tpduLength(storedPdu("491703333333", data[2])))));
    for (bool f : gsm::driver().Queues.bSimDelete)
        EXPECT_FALSE(f);
}

// Replies arrive in pieces of a few bytes, and an unsolicited "+CMTI" sits
// between two entries of a listing: every message is still taken once.
TEST_F(DriverPty, SplitRepliesAndUnsolicitedLinesInsideAListing) {
    sim.storeSms(1, storedPdu("491701111111", QByteArray("\x02\x01", 2)));
    sim.storeSms(2, storedPdu("491702222222", QByteArray("\x02\x02", 2)));
    sim.interleaveNextListing(1, "\r\n+CMTI: \"SM\",3\r\n");
    sim.setChunkSize(5);
    open(1);
    ASSERT_TRUE(tickThroughSetup());
    ASSERT_TRUE(tickUntil(
        [this] { return sim.storedIndexes().isEmpty() && gsm::driver().Gsm.iPendingCmd == 0; },
        1500));
    // The announced message arrives and is taken in the next cycle.
    sim.storeSms(3, storedPdu("491703333333", QByteArray("\x02\x03", 2)));
    ASSERT_TRUE(tickUntil([this] { return sim.storedIndexes().isEmpty(); }, 1500));

    EXPECT_EQ(sim.deletedIndexes(), (QList<int>{1, 2, 3}));
    const QStringList records = rcvQueue();
    ASSERT_EQ(records.size(), 3);
    EXPECT_TRUE(records[0].startsWith(QStringLiteral("491701111111,0201,")));
    EXPECT_TRUE(records[1].startsWith(QStringLiteral("491702222222,0202,")));
    EXPECT_TRUE(records[2].startsWith(QStringLiteral("491703333333,0203,")));
    EXPECT_EQ(gsm::driver().Gsm.ModemState, 2);
}

TEST_F(DriverPty, QueuedSmsGoesOutAndLeavesTheQueueWhenAccepted) {
    open(2);
    ASSERT_TRUE(tickThroughSetup());
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("491711234567,0102A0")));
    ASSERT_TRUE(tickUntilRegistered());
    ASSERT_TRUE(tickUntil([] { return GSM_SendQueueCount() == 0; }));

    const QString pdu =
        GSM_BuildSubmitPdu(QStringLiteral("491711234567"), QStringLiteral("030102A0"), true, 2);
    EXPECT_EQ(sim.sentPdus(), QStringList{pdu});
    EXPECT_EQ(commandCount(QByteArray("AT+CMGS=") + QByteArray::number(pdu.size() / 2 - 1)), 1);
    EXPECT_EQ(gsm::driver().Gsm.SendState, 2);
    const QStringList log = fileLines(dir.filePath(QStringLiteral("SMS Send.txt")));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" 491711234567,0102A0")));
}

// Four refusals give up the SMS that failed; the one queued behind it stays
// and goes out next.
TEST_F(DriverPty, FourErrorsGiveUpOnlyTheFailingSms) {
    open(1);
    ASSERT_TRUE(tickThroughSetup());
    ASSERT_TRUE(tickUntilRegistered());
    sim.failNext("AT+CMGS", 4, "\r\n+CMS ERROR: 500\r\n");
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("491711111111,Erste")));
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("491712222222,Zweite")));

    ASSERT_TRUE(tickUntil([] { return gsm::driver().Gsm.SendState == 3; }));
    EXPECT_EQ(sim.submittedPdus().size(), 4);
    EXPECT_EQ(GSM_SendQueueCount(), 1);
    EXPECT_EQ(GSM_SendSlot(1), QStringLiteral("491712222222,Zweite"));
    const QStringList failed = fileLines(GSM_SendFailedLogFile());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].endsWith(QStringLiteral(" 491711111111,Erste")));

    GSM_ClearSendError();
    ASSERT_TRUE(tickUntil([] { return GSM_SendQueueCount() == 0; }));
    EXPECT_EQ(sim.sentPdus().size(), 1);
    EXPECT_EQ(gsm::driver().Gsm.SendState, 2);
    const QStringList sent = fileLines(dir.filePath(QStringLiteral("SMS Send.txt")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].endsWith(QStringLiteral(" 491712222222,Zweite")));
}

// A modem that falls silent is reported missing at the 66th tick of the wait
// and set up again from the start once it answers.
TEST_F(DriverPty, SilentModemIsReportedAndSetUpAgainWhenItAnswers) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    sim.setSilent(true);
    open(1);
    int ticks = 0;
    while (Gsm.ModemState != 1 && ticks < 100) {
        tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 66);
    // "AT" of the opening, "AT" at 50 and 60, "AT" of the reset.
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{"AT", "AT", "AT", "AT"}));
    EXPECT_EQ(Gsm.RegState, 0);

    sim.setSilent(false);
    sim.clearLog();
    ASSERT_TRUE(tickThroughSetup());
    EXPECT_EQ(Gsm.ModemState, 2);
    EXPECT_EQ(sim.commands().first(), QByteArray("AT"));
    EXPECT_TRUE(sim.commands().contains("ATE1"));
    EXPECT_TRUE(sim.commands().contains("AT+CPIN=\"1234\""));
}

// Silence in the middle of the cycle: the pending command waits, asks "AT"
// and resets; answers of garbage change nothing of that.
TEST_F(DriverPty, ModemAnsweringGarbageIsTreatedAsMissing) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    open(1);
    ASSERT_TRUE(tickThroughSetup());
    sim.setGarbage(true);
    ASSERT_TRUE(tickUntil([&] { return Gsm.ModemState == 1; }, 200));
    EXPECT_EQ(Gsm.iInitStep, 0);
    sim.setGarbage(false);
    sim.clearLog();
    ASSERT_TRUE(tickThroughSetup());
    EXPECT_EQ(Gsm.ModemState, 2);
}

// Modem types 4 and 5 whose modem rejects the read-message listing read
// single slots; each message is queued and deleted once.
TEST_F(DriverPty, RejectedReadListingFallsBackToSingleReads) {
    for (int type : {4, 5}) {
        SCOPED_TRACE(type);
        sim.clearLog();
        sim.storeSms(1, storedPdu("491701111111", QByteArray("\x02\x01", 2)), true);
        sim.storeSms(2, storedPdu("491702222222", QByteArray("\x02\x02", 2)), true);
        open(type);
        ASSERT_TRUE(tickThroughSetup());
        ASSERT_TRUE(tickUntil([this] { return sim.storedIndexes().isEmpty(); }))
            << sim.commands().join(' ').toStdString();
        const int listings = commandCount("AT+CMGL=0");
        ASSERT_TRUE(tickUntil([&] { return commandCount("AT+CMGL=0") == listings + 2; }));

        EXPECT_EQ(sim.deletedIndexes(), (QList<int>{1, 2}));
        EXPECT_GE(commandCount("AT+CMGR=2"), 1);
        EXPECT_EQ(commandCount("AT+CMGD=0"), 0) << "slot 0 holds nothing that was read";
        const QStringList records = rcvQueue();
        ASSERT_EQ(records.size(), 2);
        EXPECT_TRUE(records[0].startsWith(QStringLiteral("491701111111,0201,")));
        EXPECT_TRUE(records[1].startsWith(QStringLiteral("491702222222,0202,")));
        RS232_Close();
    }
}

// A refused deletion keeps the slot's flag: the message, listed again as
// read, is not queued a second time, and its deletion is tried again in the
// next cycle.
TEST_F(DriverPty, RefusedDeletionIsRetriedAndTheMessageNotTakenTwice) {
    sim.storeSms(1, storedPdu("491701111111", QByteArray("\x02\x01", 2)));
    sim.failNext("AT+CMGD=1", 1, "\r\n+CMS ERROR: 500\r\n");
    open(1);
    ASSERT_TRUE(tickThroughSetup());
    ASSERT_TRUE(tickUntil([this] { return sim.storedIndexes().isEmpty(); }));

    EXPECT_EQ(commandCount("AT+CMGD=1"), 2);
    EXPECT_EQ(sim.deletedIndexes(), QList<int>{1});
    EXPECT_GE(commandCount("AT+CMGL=1"), 1) << "the message was listed again before its deletion";
    EXPECT_EQ(rcvQueue().size(), 1);
    EXPECT_EQ(fileLines(dir.filePath(QStringLiteral("SMS Receive.txt"))).size(), 1);
}

// A message delivered directly is queued at once and deletes nothing, not
// even slot 0 of a type 5 modem.
TEST_F(DriverPty, DirectlyDeliveredSmsMarksNoSimSlot) {
    // A message of the modem's own in slot 0 that no listing shows.
    sim.storeSms(0, storedPdu("491709999999", QByteArray("\x02\x09", 2)), true);
    sim.setReply("AT+CMGL=1", "\r\nOK\r\n");
    open(5);
    ASSERT_TRUE(tickThroughSetup());

    const QString pdu = storedPdu("491701234567", QByteArray("\x02\x05\x06", 3));
    sim.injectCmt(pdu);
    const int listings = commandCount("AT+CMGL=0");
    ASSERT_TRUE(tickUntil([&] { return commandCount("AT+CMGL=0") == listings + 2; }));

    EXPECT_EQ(commandCountStartingWith("AT+CMGD="), 0);
    EXPECT_TRUE(sim.hasSms(0));
    EXPECT_FALSE(gsm::driver().Queues.bSimDelete[0]);
    const QStringList records = rcvQueue();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records[0].startsWith(QStringLiteral("491701234567,020506,")));
    const QStringList log = fileLines(dir.filePath(QStringLiteral("SMS Receive.txt")));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].endsWith(
        QStringLiteral(" ,0,%1,%2").arg(SimModem::tpduLength(pdu)).arg(pdu.mid(16))))
        << log[0].toStdString();
}

// The request for waiting SMS goes out as a text to the request service.
TEST_F(DriverPty, RequestForWaitingSmsGoesToTheRequestService) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    GSM_SetSMSC(QStringLiteral("+49 172 2270333"));
    open(1);
    ASSERT_TRUE(tickThroughSetup());
    ASSERT_TRUE(tickUntilRegistered());
    Gsm.bGetNewSMS = true;
    ASSERT_TRUE(tickUntil([this] { return sim.sentPdus().size() == 1; }));
    EXPECT_FALSE(Gsm.bGetNewSMS);
    EXPECT_TRUE(Gsm.bServicePending);
    EXPECT_EQ(sim.sentPdus().first(),
              GSM_BuildSubmitPdu(QStringLiteral("4917100200300"),
                                 QStringLiteral("03") + GSM_Pack7Bit("*N#"), false, 1));
    EXPECT_TRUE(sim.commands().contains("AT+CSCA=\"+491722270333\""));
}

// The modem stops answering while an SMS waits for its reply: the driver
// gives up waiting, starts afresh once the modem answers, and the SMS, still
// queued, goes out then.
TEST_F(DriverPty, SendTimeOutResetsAndTheSmsGoesOutLater) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    open(3);
    ASSERT_TRUE(tickThroughSetup());
    ASSERT_TRUE(tickUntilRegistered());
    ASSERT_TRUE(tickUntil([&] { return Gsm.iPendingCmd == 0; }));
    sim.setSilent(true);
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("491711234567,Hallo")));
    tick();
    ASSERT_EQ(Gsm.iPendingCmd, GSM_PENDING_CMGS);
    ASSERT_EQ(Gsm.SendState, 1);
    ASSERT_TRUE(tickUntil([&] { return Gsm.ModemState == 1; }, 70));
    EXPECT_EQ(GSM_GetWaitTicks(), 0);
    EXPECT_EQ(Gsm.SendState, 0);
    EXPECT_EQ(Gsm.RegState, 0);
    EXPECT_EQ(GSM_SendQueueCount(), 1);
    EXPECT_TRUE(sim.sentPdus().isEmpty());

    sim.setSilent(false);
    ASSERT_TRUE(tickUntil([] { return GSM_SendQueueCount() == 0; }));
    EXPECT_EQ(sim.sentPdus().size(), 1);
    EXPECT_EQ(Gsm.SendState, 2);
    EXPECT_GE(commandCount("ATE1"), 2) << "set up again before sending";
}

// A message on the SIM that cannot be decoded is logged once and left there;
// the cycle keeps polling the registration and the other messages go through.
TEST_F(DriverPty, UnreadableMessageDoesNotStallTheCycle) {
    const QString good = storedPdu("491701111111", QByteArray("\x02\x01", 2));
    sim.storeSms(1, good.left(34));
    sim.storeSms(2, good);
    open(1);
    ASSERT_TRUE(tickThroughSetup());
    ASSERT_TRUE(tickUntilRegistered());
    ASSERT_TRUE(tickUntil([this] { return !sim.hasSms(2); }));
    const int listings = commandCount("AT+CMGL=0");
    ASSERT_TRUE(tickUntil([&] { return commandCount("AT+CMGL=0") == listings + 3; }));

    EXPECT_TRUE(sim.hasSms(1));
    EXPECT_EQ(sim.deletedIndexes(), QList<int>{2});
    EXPECT_EQ(rcvQueue().size(), 1);
    EXPECT_EQ(fileLines(dir.filePath(QStringLiteral("SMS Receive.txt"))).size(), 2);
    EXPECT_GE(commandCount("AT+CREG?"), 2);
}

// A modem with a large message store: every slot it lists, also beyond 99, is
// taken once and deleted, and nothing is taken again in later cycles.
TEST_F(DriverPty, MessagesInSlotsBeyond99AreTakenOnceAndDeleted) {
    constexpr int kCount = 150;
    sim.setSimCapacity(255);
    QStringList expected;
    for (int slot = 1; slot <= kCount; ++slot) {
        const QString sender = QStringLiteral("49170%1").arg(1000000 + slot);
        const QByteArray data = QByteArray("\x02") + char(slot & 0xFF) + char(slot >> 8);
        sim.storeSms(slot, storedPdu(sender, data), slot % 2 == 0);
        expected << rcvRecordPrefix(sender, data);
    }
    open(2);
    ASSERT_TRUE(tickThroughSetup());
    ASSERT_TRUE(tickUntil([this] { return sim.storedIndexes().isEmpty(); }, 4000));
    const int listings = commandCount("AT+CMGL=0");
    ASSERT_TRUE(tickUntil([&] { return commandCount("AT+CMGL=0") == listings + 2; }));

    QList<int> deleted = sim.deletedIndexes();
    std::sort(deleted.begin(), deleted.end());
    QList<int> all;
    for (int slot = 1; slot <= kCount; ++slot)
        all << slot;
    EXPECT_EQ(deleted, all);
    EXPECT_EQ(commandCountStartingWith("AT+CMGD="), kCount);
    QStringList records = rcvQueue();
    ASSERT_EQ(records.size(), kCount);
    for (QString &r : records)
        r = r.section(QLatin1Char(','), 0, 2) + QLatin1Char(',');
    records.sort();
    expected.sort();
    EXPECT_EQ(records, expected);
    EXPECT_EQ(fileLines(dir.filePath(QStringLiteral("SMS Receive.txt"))).size(), kCount);
    for (bool f : gsm::driver().Queues.bSimDelete)
        EXPECT_FALSE(f);
}

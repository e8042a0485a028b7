// The modem driver's reply handlers, wait rules, requests and settings, on an
// in-memory port: the test writes the modem's answers into the reply text.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "DriverTestSupport.h"
#include "gsm/Driver.h"
#include "gsm/DriverInternal.h"
#include "platform/UserSettings.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"

using namespace drivertest;
using testsupport::SimModem;

namespace {

// The two messages differ in sender and in payload, so a queue record shows which one was taken:
// the bytes 02 01 come back as the hex text "0201" and 02 02 as "0202". Several tests rely on that
// difference to tell a message listed again from a new one in the same slot.
const QString kPdu1 = SimModem::deliverPdu("491701111111", QByteArray("\x02\x01", 2));
const QString kPdu2 = SimModem::deliverPdu("491702222222", QByteArray("\x02\x02", 2));

// Builds one entry of a listing; slot 4 with status 1 begins "+CMGL: 4,1,,". The length field
// comes from SimModem::tpduLength and not from the length of the text. No line end follows the
// PDU, so the PDU line is complete only once the next entry or the closing "\r\n\r\nOK\r\n" has
// been appended.
QString listingEntry(int slot, const QString &pdu, int stat = 0) {
    return QStringLiteral("\r\n+CMGL: %1,%2,,%3\r\n%4")
        .arg(slot)
        .arg(stat)
        .arg(SimModem::tpduLength(pdu))
        .arg(pdu);
}

}  // namespace

// Calls the handler directly, without GSM_Poll, so a change in the state comes from the reply
// alone. Levels 0 to 31 are taken over; 32, 99 and an error keep the old level. A reply without
// its final OK must leave both the level and the pending command as they are, since the rest may
// arrive in a later tick.
TEST_F(DriverFake, SignalReply) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    struct Case {
        const char *reply;
        qint16 before;
        qint16 signal;
        bool answered;
    } cases[] = {
        {"AT+CSQ\r\r\n+CSQ: 21,99\r\n\r\nOK\r\n", 5, 21, true},
        {"\r\n+CSQ: 31,0\r\n\r\nOK\r\n", 5, 31, true},
        {"\r\n+CSQ: 0,0\r\n\r\nOK\r\n", 5, 0, true},
        {"\r\n+CSQ: 99,99\r\n\r\nOK\r\n", 7, 7, true},  // not known: the last level stays
        {"\r\n+CSQ: 32,99\r\n\r\nOK\r\n", 7, 7, true},
        {"\r\nOK\r\n", 7, 0, true},  // no level at all reads as 0
        {"\r\n+CME ERROR: 100\r\n", 7, 7, true},
        {"\r\n+CSQ: 21,99\r\n", 7, 7, false},  // the OK is still to come
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        // The starting level differs from the expected one in the rows where the handler must
        // write it. Without that, a handler that ignores the reply would pass too.
        Gsm.iSignal = c.before;
        Gsm.iPendingCmd = GSM_PENDING_CSQ;
        Gsm.sRxText = QString::fromLatin1(c.reply);
        GSM_OnCSQ();
        EXPECT_EQ(Gsm.iSignal, c.signal);
        EXPECT_EQ(Gsm.iPendingCmd == 0, c.answered);
    }
}

// The state comes from the second number of "+CREG:": 1 gives 3, 5 gives 4, and 0, 2 and 3 all
// give 2. The first number must not be mistaken for it: "2,1" with two more fields behind it still
// gives 3.
TEST_F(DriverFake, RegistrationReply) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    struct Case {
        const char *reply;
        qint16 reg;
    } cases[] = {
        {"AT+CREG?\r\r\n+CREG: 0,5\r\n\r\nOK\r\n", 4},
        {"\r\n+CREG: 0,1\r\n\r\nOK\r\n", 3},
        {"\r\n+CREG: 0,0\r\n\r\nOK\r\n", 2},
        {"\r\n+CREG: 0,2\r\n\r\nOK\r\n", 2},
        {"\r\n+CREG: 0,3\r\n\r\nOK\r\n", 2},
        {"\r\n+CREG: 2,1,\"00C3\",\"1A2B\"\r\n\r\nOK\r\n", 3},
        {"\r\n+CREG: 2,5,\"00C3\",\"1A2B\"\r\n\r\nOK\r\n", 4},
        {"\r\nOK\r\n", 9},  // no registration in the answer: RegState stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        Gsm.RegState = GsmRegState(9);  // no such state: shows whether it changed
        // The handler may end the wait but not move the set-up step; the check after the call
        // would show a step changed from 15.
        Gsm.iInitStep = 15;
        Gsm.iPendingCmd = GSM_PENDING_CREG;
        Gsm.sRxText = QString::fromLatin1(c.reply);
        GSM_OnCREG();
        EXPECT_EQ(Gsm.RegState, c.reg);
        EXPECT_EQ(Gsm.iPendingCmd, 0);
        EXPECT_EQ(Gsm.iInitStep, 15);
    }
}

// An error here is more than a failed query: the handler clears registration, send state, signal
// and wait ticks and puts the set-up back to step 0. Each of these starts at a value other than 0
// so that the clearing shows.
TEST_F(DriverFake, RegistrationErrorStartsTheSetupAgain) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    // The second reply spells "error" in small letters, so the match must not depend on upper
    // case.
    for (const char *reply : {"\r\nERROR\r\n", "\r\n+CME error: 30\r\n"}) {
        SCOPED_TRACE(reply);
        Gsm.RegState = GSM_REG_HOME;
        Gsm.SendState = GSM_SEND_SENT;
        Gsm.iSignal = 20;
        Gsm.iInitStep = 15;
        Gsm.iWaitTicks = 4;
        Gsm.iPendingCmd = GSM_PENDING_CREG;
        Gsm.sRxText = QString::fromLatin1(reply);
        GSM_OnCREG();
        EXPECT_EQ(Gsm.iPendingCmd, 0);
        EXPECT_EQ(Gsm.RegState, 0);
        EXPECT_EQ(Gsm.SendState, 0);
        EXPECT_EQ(Gsm.iSignal, 0);
        EXPECT_EQ(Gsm.iInitStep, 0);
        EXPECT_EQ(Gsm.iWaitTicks, 0);
    }
}

// Covers the replies that only end a wait. A cut echo such as "AT+CSCA=\"+49" or an empty text
// keeps the command pending. ModemState shows the difference between the commands: OK to the CMGF
// command raises it from 1 to 2, while OK to a bare "AT" leaves it at 1 and ERROR to it lowers it
// to 0.
TEST_F(DriverFake, PlainReplies) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    struct Case {
        qint32 kind;
        const char *reply;
        bool answered;
        qint16 modemState;  // ModemState was 1 before
    } cases[] = {
        {GSM_PENDING_CMGF, "AT+CMGF=0\r\r\nOK\r\n", true, 2},
        {GSM_PENDING_CPIN, "\r\n+CME ERROR: 16\r\n", true, 1},  // the set-up goes on
        {GSM_PENDING_CSCA, "AT+CSCA=\"+49", false, 1},
        {GSM_PENDING_AT, "AT\r\r\nOK\r\n", true, 1},
        {GSM_PENDING_AT, "\r\nERROR\r\n", true, 0},
        {GSM_PENDING_AT, "", false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        Gsm.ModemState = GSM_MODEM_MISSING;
        Gsm.iPendingCmd = c.kind;
        Gsm.sRxText = QString::fromLatin1(c.reply);
        // "AT" has a handler of its own because its ERROR changes ModemState, while the refused
        // CPIN command handled by GSM_OnReply leaves it alone.
        if (c.kind == GSM_PENDING_AT)
            GSM_OnAT();
        else
            GSM_OnReply();
        EXPECT_EQ(Gsm.iPendingCmd == 0, c.answered);
        EXPECT_EQ(Gsm.ModemState, c.modemState);
    }
}

// With no answer: "AT" at wait tick 12 (short commands only), 50 and 60, the
// reset at 66; a data call hears "NO CARRIER" at 50.
TEST_F(DriverFake, WaitRulesOfAnUnansweredCommand) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    struct Case {
        qint32 kind;
        // The ticks at which a bare "AT" must go out. 66 is among them because the reset opens the
        // modem again, and the opening writes "AT" as well.
        QList<int> atTicks;
        // -1 stands for a wait in which "NO CARRIER" must not turn up at all.
        int noCarrierTick;
    } cases[] = {
        {GSM_PENDING_CMGF, {12, 50, 60, 66}, -1}, {GSM_PENDING_CMGD, {12, 50, 60, 66}, -1},
        {GSM_PENDING_CSQ, {50, 60, 66}, -1},      {GSM_PENDING_CMGS, {50, 60, 66}, -1},
        {GSM_PENDING_DATACALL, {60, 66}, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        int resets = 0;
        int uploads = 0;
        GSM_SetDataCallResetHandler([&] { ++resets; });
        GSM_SetRcvUploadHandler([&] { ++uploads; });
        // These values are far from those of a fresh opening, so the checks after the loop prove
        // that the reset at tick 66 really put them back. With the step at 14 or the index at 20
        // left over, the set-up or the single reads would go on in the middle.
        Gsm.ModemState = GSM_MODEM_READY;
        Gsm.RegState = GSM_REG_HOME;
        Gsm.iInitStep = 14;
        Gsm.bCmgrFallback = true;
        Gsm.iCmgrIndex = 20;
        Gsm.iCmgdIndex = 5;
        Gsm.bDataCall = c.kind == GSM_PENDING_DATACALL;
        Gsm.iPendingCmd = c.kind;
        // The wait counter starts at 0, so the loop variable t equals the wait tick inside the
        // poll.
        Gsm.iWaitTicks = 0;
        link.clearWritten();
        QList<int> atTicks;
        int noCarrier = -1;
        int missingAt = -1;
        for (int t = 1; t <= 66; ++t) {
            // The number of writes is compared as well as the last text. Otherwise an "AT" written
            // at tick 12 would be counted again in the ticks after it, where nothing is written.
            const qsizetype before = link.writes.size();
            GSM_Poll();
            if (link.writes.size() > before && link.writes.last() == "AT\r")
                atTicks << t;
            // The test puts in no answer, so this text comes from the driver: a data call that
            // hears nothing is treated as hung up. Only the first tick is kept, as the text may
            // stay in the buffer.
            if (noCarrier < 0 && Gsm.sRxText.contains(QLatin1String("NO CARRIER")))
                noCarrier = t;
            // The modem counts as missing only from the reset on; the earlier "AT" probes at 12,
            // 50 and 60 must leave ModemState alone.
            if (missingAt < 0 && Gsm.ModemState == 1)
                missingAt = t;
        }
        EXPECT_EQ(atTicks, c.atTicks);
        EXPECT_EQ(noCarrier, c.noCarrierTick);
        EXPECT_EQ(missingAt, 66);
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(uploads, c.kind == GSM_PENDING_DATACALL
                               ? 58
                               : 0);  // ticks 1-59 but 50; then "AT" is pending
        // The reset does not end in an idle driver: it has already sent "AT" and waits for the
        // answer, with the set-up at step 0.
        EXPECT_EQ(Gsm.iPendingCmd, GSM_PENDING_AT);
        EXPECT_EQ(Gsm.iInitStep, 0);
        EXPECT_EQ(Gsm.RegState, 0);
        EXPECT_FALSE(Gsm.bDataCall);
        // The reset is the opening's: the single reads start afresh too.
        EXPECT_FALSE(Gsm.bCmgrFallback);
        EXPECT_EQ(Gsm.iCmgrIndex, 1);
        EXPECT_EQ(Gsm.iCmgdIndex, 0);
    }
}

// While a data call holds the line, a tick with nothing pending must neither write a command nor
// count as idle. A written command would land in the data stream, and a growing idle count would
// bring on the request for waiting SMS.
TEST_F(DriverFake, DataCallWithNothingPendingLeavesTheTickIdle) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    Gsm.bDataCall = true;
    Gsm.iPendingCmd = 0;
    Gsm.iIdleTicks = 3;
    GSM_Poll();
    EXPECT_TRUE(link.written.isEmpty());
    EXPECT_EQ(Gsm.iIdleTicks, 3);
    EXPECT_TRUE(GSM_IsDataCall());
}

// The start of the service centre's number picks the text: 49170, 49171, 49175 and 49160 give
// "*T#", 49172 and 49173 give "*N#". For 49176, a cut number such as "4917" or an empty one there
// is no request, which is an empty text and not an error.
TEST(DriverRequest, RequestTextByServiceCentre) {
    struct Case {
        const char *smsc;
        const char *text;
    } cases[] = {
        {"491750000000", "*T#"},
        {"491710760000", "*T#"},
        {"491700000000", "*T#"},
        {"491600000000", "*T#"},
        {"491722270333", "*N#"},
        {"491730000000", "*N#"},
        {"491760000000", ""},
        {"4917", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GSM_RequestText(QString::fromLatin1(c.smsc)), QString::fromLatin1(c.text))
            << c.smsc;
}

// An idle tick with the request set and the modem idle for more than 20 ticks.
TEST_F(DriverFake, RequestForWaitingSmsIsQueuedOnlyIntoAnEmptySendQueue) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    struct Case {
        const char *smsc;
        bool queueBusy;
        const char *queued;  // the request in the queue, or empty
    } cases[] = {
        {"491722270333", false, "4917100200300,*N#"},
        {"491710760000", false, "4917100200300,*T#"},
        {"491760000000", false, ""},
        {"491710760000", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.smsc);
        // Every case needs an empty send queue. Slot 1 is removed again and again because the
        // entries behind it move up, so the loop ends when the count reaches 0.
        GSM_LoadQueues();
        while (GSM_SendQueueCount() > 0)
            GSM_RemoveSendSlot(1);
        if (c.queueBusy) {
            EXPECT_TRUE(GSM_SendSMS(QStringLiteral("491711234567,Hallo")));
        }
        GSM_SetSMSC(QString::fromLatin1(c.smsc));
        Gsm.RegState = GSM_REG_UNKNOWN;  // not registered: nothing is sent in this tick
        Gsm.iPendingCmd = 0;
        Gsm.iInitStep = 13;
        // The limit is more than 20, so 21 is enough whether or not this tick adds to it.
        Gsm.iIdleTicks = 21;
        Gsm.bGetNewSMS = true;
        Gsm.bServicePending = false;
        GSM_Poll();
        // The wish is dropped in all four cases, also when the queue was busy or no request text
        // exists. It is not kept for a later tick.
        EXPECT_FALSE(Gsm.bGetNewSMS);
        // The mark depends on the empty queue alone. For 491760000000 it is set although there is
        // no request text and nothing was queued.
        EXPECT_EQ(Gsm.bServicePending, !c.queueBusy);
        if (c.queueBusy) {
            EXPECT_EQ(GSM_SendQueueCount(), 1);
            EXPECT_EQ(GSM_SendSlot(1), QStringLiteral("491711234567,Hallo"));
        } else if (*c.queued) {
            EXPECT_EQ(GSM_SendQueueCount(), 1);
            EXPECT_EQ(GSM_SendSlot(1), QString::fromLatin1(c.queued));
        } else {
            EXPECT_EQ(GSM_SendQueueCount(), 0);
        }
    }
}

// The lower edge of the same rule: the tick raises 19 to 20, which is not more than 20. The flag
// must survive, or the request would be lost and not just delayed.
TEST_F(DriverFake, RequestWaitsForMoreThanTwentyIdleTicks) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    GSM_SetSMSC(QStringLiteral("491710760000"));
    Gsm.RegState = GSM_REG_UNKNOWN;
    Gsm.iInitStep = 13;
    Gsm.iIdleTicks = 19;  // the tick makes it 20
    Gsm.bGetNewSMS = true;
    GSM_Poll();
    EXPECT_TRUE(Gsm.bGetNewSMS);
    EXPECT_EQ(GSM_SendQueueCount(), 0);
}

namespace {

// Puts the driver into the state of a sent SMS awaiting its reply.
void sendOne() {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    Gsm.RegState = GSM_REG_HOME;
    // Step 12 is where the set-up cycle turns to the send queue; with the modem registered and
    // nothing pending, one poll is enough to send the head.
    Gsm.iInitStep = 12;
    Gsm.iPendingCmd = 0;
    // A failing ASSERT in a helper leaves only the helper, not the test that called it, so the
    // calling test runs on after the failure is noted.
    ASSERT_TRUE(GSM_SendQueueCount() > 0);
    GSM_Poll();
    ASSERT_EQ(Gsm.iPendingCmd, GSM_PENDING_CMGS);
    ASSERT_EQ(Gsm.SendState, 1);
}

// An idle tick that queues the request for waiting SMS (nothing is sent in it).
void queueRequestSms() {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    GSM_SetSMSC(QStringLiteral("491710760000"));
    // Without registration the queued request stays in the queue in this tick, so the caller can
    // look at it or add another SMS behind it.
    Gsm.RegState = GSM_REG_UNKNOWN;
    Gsm.iInitStep = 13;
    Gsm.iIdleTicks = 21;
    Gsm.bGetNewSMS = true;
    GSM_Poll();
}

// The SMS at the head of the queue is sent and refused four times.
void refuseFourTimes() {
    // Four rounds are exactly one SMS: the first three refusals are retried, the fourth removes it
    // from the queue. A fifth round would already hit the SMS behind it, or fail in sendOne on an
    // empty queue.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        sendOne();
        // The error is appended, not assigned, so whatever sending left in the reply text stays in
        // front of it, as it would with a real port.
        gsm::driver().Gsm.sRxText += QStringLiteral("\r\nERROR\r\n");
        GSM_Poll();
    }
}

// A file that cannot be opened gives an empty list, so a log that was never written counts as one
// without lines. Empty parts are skipped because the line end after the last entry would otherwise
// add one.
QStringList fileLines(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

}  // namespace

// Follows two SMS through the send path. The first is refused three times and stays at the head,
// with iSendRetries going 1, 2, 3. The fourth refusal gives it up: state 3, the counter back to 0,
// the entry moved to the failure log. The second SMS then takes its place and is accepted.
TEST_F(DriverFake, SendRepliesRetriesAndGivingUp) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("491711111111,0102")));
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("491712222222,Text")));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        sendOne();
        // The prompt and the echoed PDU with its end mark stand before the error, so the handler
        // must find the error behind them and not judge by the start of the text.
        answer(QStringLiteral("\r\n> 0011\x1A\r\n+CMS ERROR: 500\r\n"));
        EXPECT_EQ(Gsm.iPendingCmd, 0);
        EXPECT_EQ(Gsm.SendState, 1);
        EXPECT_EQ(Gsm.iSendRetries, attempt);
        EXPECT_EQ(GSM_SendQueueCount(), 2);
    }
    sendOne();
    answer(QStringLiteral("\r\nERROR\r\n"));
    EXPECT_EQ(Gsm.SendState, 3);
    // The counter belongs to the SMS at the head. If it were not set back here, the next SMS would
    // start with the tries of the one given up.
    EXPECT_EQ(Gsm.iSendRetries, 0);
    ASSERT_EQ(GSM_SendQueueCount(), 1);
    EXPECT_EQ(GSM_SendSlot(1), QStringLiteral("491712222222,Text"));
    const QStringList failed = fileLines(GSM_SendFailedLogFile());
    ASSERT_EQ(failed.size(), 1);
    // Only the end is compared, because the log puts text of its own in front of the entry.
    EXPECT_TRUE(failed[0].endsWith(QStringLiteral(" 491711111111,0102")));
    // The failed SMS goes to the failure log alone; the log of sent SMS must stay without a line
    // until one is accepted.
    EXPECT_TRUE(fileLines(dir.filePath(QStringLiteral("SMS Send.txt"))).isEmpty());

    // State 3 remains after giving up until it is cleared, so that the failure can be shown;
    // clearing takes it to 0.
    GSM_ClearSendError();
    EXPECT_EQ(Gsm.SendState, 0);
    sendOne();
    answer(QStringLiteral("\r\n+CMGS: 4\r\n\r\nOK\r\n"));
    EXPECT_EQ(Gsm.SendState, 2);
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    const QStringList sent = fileLines(dir.filePath(QStringLiteral("SMS Send.txt")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].endsWith(QStringLiteral(" 491712222222,Text")));
}

// A request for waiting SMS that fails is given up without a message; any
// other SMS failing later still gives one.
TEST_F(DriverFake, GivingUpTheRequestSmsIsSilentOnly) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    // The request has to come first, since it is queued only into an empty send queue. The
    // ordinary SMS added next stands behind it and is reached after the request is given up.
    queueRequestSms();
    ASSERT_EQ(GSM_SendQueueCount(), 1);
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("491712222222,Text")));
    refuseFourTimes();
    // The fourth refusal of the request ends in state 0 instead of 3, and the pending mark goes
    // with it. If the mark stayed, the failure of the SMS behind it would be silent as well.
    EXPECT_EQ(Gsm.SendState, 0);
    EXPECT_FALSE(Gsm.bServicePending);
    ASSERT_EQ(GSM_SendQueueCount(), 1);

    refuseFourTimes();
    EXPECT_EQ(Gsm.SendState, 3);
    EXPECT_EQ(GSM_SendQueueCount(), 0);
}

// The other way for the mark to end: the request is accepted. Success must clear it too, because a
// mark left over would swallow the failure of the next SMS, which here must end in state 3.
TEST_F(DriverFake, RequestAcceptedThenAnotherSmsFailingIsStillReported) {
    queueRequestSms();
    ASSERT_TRUE(gsm::driver().Gsm.bServicePending);
    sendOne();
    answer(QStringLiteral("\r\n+CMGS: 1\r\n\r\nOK\r\n"));
    ASSERT_EQ(GSM_SendQueueCount(), 0);
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("491712222222,Text")));
    refuseFourTimes();
    EXPECT_EQ(gsm::driver().Gsm.SendState, 3);
}

// A listing split at any byte: an entry is taken only when its header and
// its PDU line are complete; the wait ends only with the final OK.
TEST_F(DriverFake, ListingSplitAnywhere) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    const QString full = QStringLiteral("AT+CMGL=0\r") + listingEntry(1, kPdu1) +
                         listingEntry(2, kPdu2) + QStringLiteral("\r\n\r\nOK\r\n");
    // The cut runs from 0 to the full length inclusive, so the first part may be empty or already
    // the whole listing. Cuts inside "\r\n", inside the length field and inside a PDU are all
    // among them.
    for (int cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE(cut);
        (void)rcvQueue();
        // The messages of the last round count as deleted from the SIM.
        QFile::remove(GSM_SimDeleteFile());
        EXPECT_TRUE(GSM_OpenModem());  // a new run: nothing taken from the SIM yet
        Gsm.iPendingCmd = GSM_PENDING_CMGL0;
        Gsm.sRxText = full.left(cut);
        for (int i = 0; i < 3; ++i)
            GSM_OnCMGL();
        // The rest is added to what the handler left in the buffer. If it dropped or took a half
        // entry in the first round, a record would now be missing, doubled or cut. Three calls are
        // enough: one for each message and one for the OK.
        Gsm.sRxText += full.mid(cut);
        for (int i = 0; i < 3; ++i)
            GSM_OnCMGL();
        EXPECT_EQ(Gsm.iPendingCmd, 0);
        const QStringList records = rcvQueue();
        EXPECT_EQ(records.size(), 2);
        // value() gives an empty text for a missing record, so a failed count above shows as a
        // failed comparison and not as a crash.
        EXPECT_TRUE(records.value(0).startsWith(QStringLiteral("491701111111,0201,")));
        EXPECT_TRUE(records.value(1).startsWith(QStringLiteral("491702222222,0202,")));
        EXPECT_TRUE(gsm::driver().Queues.bSimDelete[1]);
        EXPECT_TRUE(gsm::driver().Queues.bSimDelete[2]);
    }
}

// Each tick takes one message even if the whole listing is already in the buffer. After three
// ticks the queue holds 3 and the listing is still pending; the fourth tick finds the final OK and
// ends the wait.
TEST_F(DriverFake, ListingTakesOneMessagePerTick) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    const QString pdu3 = SimModem::deliverPdu("491701111111", QByteArray("\x02\x03", 2));
    Gsm.iPendingCmd = GSM_PENDING_CMGL0;
    Gsm.sRxText =
        listingEntry(1, kPdu1) + listingEntry(2, kPdu2) + listingEntry(3, pdu3) + "\r\n\r\nOK\r\n";
    for (int t = 1; t <= 3; ++t) {
        GSM_Poll();
        EXPECT_EQ(GSM_RcvQueueCount(), t);
        EXPECT_EQ(Gsm.iPendingCmd, GSM_PENDING_CMGL0);
        // Reading messages is activity, so the idle counter stays at 0 through the listing.
        EXPECT_EQ(Gsm.iIdleTicks, 0);
    }
    GSM_Poll();
    EXPECT_EQ(Gsm.iPendingCmd, 0);
}

// Both errors end the listing, but only 322 raises the flag that later queues the request for
// waiting SMS.
TEST_F(DriverFake, ListingErrors) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    Gsm.iPendingCmd = GSM_PENDING_CMGL0;
    Gsm.sRxText = QStringLiteral("AT+CMGL=0\r\r\n+CMS ERROR: 322\r\n");
    GSM_OnCMGL();
    EXPECT_EQ(Gsm.iPendingCmd, 0);
    EXPECT_TRUE(Gsm.bGetNewSMS);

    // The flag is taken back by hand; otherwise the last check would see the one raised by the
    // first reply.
    Gsm.bGetNewSMS = false;
    Gsm.iPendingCmd = GSM_PENDING_CMGL0;
    Gsm.sRxText = QStringLiteral("\r\n+CMS ERROR: 500\r\n");
    GSM_OnCMGL();
    EXPECT_EQ(Gsm.iPendingCmd, 0);
    EXPECT_FALSE(Gsm.bGetNewSMS);
}

// A slot listed again while its deletion is due is not queued again; a
// different message in that slot is.
TEST_F(DriverFake, SlotAlreadyQueuedIsNotTakenTwice) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    Gsm.iPendingCmd = GSM_PENDING_CMGL1;
    Gsm.sRxText = listingEntry(4, kPdu1, 1) + "\r\n\r\nOK\r\n";
    // The first listing queues the message and marks slot 4. The same text listed again must then
    // leave the queue at 1, while another PDU in slot 4 makes it 2, so the comparison uses the
    // message and not just the slot number.
    GSM_OnCMGR();
    ASSERT_TRUE(gsm::driver().Queues.bSimDelete[4]);
    Gsm.iPendingCmd = GSM_PENDING_CMGL1;
    Gsm.sRxText = listingEntry(4, kPdu1, 1) + "\r\n\r\nOK\r\n";
    GSM_OnCMGR();
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
    Gsm.sRxText = listingEntry(4, kPdu2, 1) + "\r\n\r\nOK\r\n";
    GSM_OnCMGR();
    EXPECT_EQ(GSM_RcvQueueCount(), 2);
    // The repeated listing writes no log line either: three listings, two messages, two lines.
    EXPECT_EQ(fileLines(dir.filePath(QStringLiteral("SMS Receive.txt"))).size(), 2);
}

// A refused deletion keeps the flag; the slot is tried again in the next
// cycle, not in the same one.
TEST_F(DriverFake, RefusedDeletionKeepsTheFlagUntilTheNextCycle) {
    // Slots 4 and 7 are due and step 13 deletes one slot per tick. While the answer is awaited,
    // iCmgdIndex holds the slot in work, so that the answer can be matched to its flag; it goes
    // back to 0 with any answer.
    GsmDriverState &Gsm = gsm::driver().Gsm;
    GsmQueueState &Queues = gsm::driver().Queues;
    Queues.bSimDelete[4] = true;
    Queues.bSimDelete[7] = true;
    Gsm.RegState = GSM_REG_NOT_REGISTERED;
    Gsm.iInitStep = 13;
    GSM_Poll();
    EXPECT_EQ(lines(), QStringList{"AT+CMGD=4"});
    EXPECT_EQ(Gsm.iCmgdIndex, 4);
    answer(QStringLiteral("\r\n+CMS ERROR: 500\r\n"));
    EXPECT_EQ(Gsm.iPendingCmd, 0);
    EXPECT_EQ(Gsm.iCmgdIndex, 0);
    EXPECT_TRUE(Queues.bSimDelete[4]);

    link.clearWritten();
    GSM_Poll();  // step 13 again: slot 7
    answer(QStringLiteral("\r\nOK\r\n"));
    EXPECT_FALSE(Queues.bSimDelete[7]);
    GSM_Poll();  // nothing left in this cycle: step 13 passes
    // Two ticks of step 13 wrote just the command for slot 7. Slot 4 is still marked but was
    // refused in this cycle, so trying it again at once would hold the cycle at step 13.
    EXPECT_EQ(lines(), QStringList{"AT+CMGD=7"});
    EXPECT_EQ(Gsm.iInitStep, 14);

    // The next cycle deletes slot 4.
    Gsm.iInitStep = 12;
    // The tick at step 12 is answered and its output cleared away, so lines() below shows just
    // what step 13 writes.
    GSM_Poll();
    answer(QStringLiteral("\r\nOK\r\n"));
    link.clearWritten();
    GSM_Poll();
    EXPECT_EQ(lines(), QStringList{"AT+CMGD=4"});
    answer(QStringLiteral("\r\nOK\r\n"));
    EXPECT_FALSE(Queues.bSimDelete[4]);
}

// A slot the modem keeps refusing to delete is left on the SIM after three
// cycles; its message is still not taken again.
TEST_F(DriverFake, PersistentlyRefusedDeletionIsGivenUp) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    GsmQueueState &Queues = gsm::driver().Queues;
    Gsm.iPendingCmd = GSM_PENDING_CMGL1;
    Gsm.sRxText = listingEntry(4, kPdu1, 1) + "\r\n\r\nOK\r\n";
    // The message goes in through the handler and not by setting the flag directly, because the
    // driver must also know which message it took from slot 4.
    GSM_OnCMGR();
    ASSERT_TRUE(Queues.bSimDelete[4]);
    for (int cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        Gsm.iPendingCmd = 0;
        Gsm.iInitStep = 12;
        GSM_Poll();
        answer(QStringLiteral("\r\nOK\r\n"));
        link.clearWritten();
        GSM_Poll();
        ASSERT_EQ(lines(), QStringList{"AT+CMGD=4"});
        answer(QStringLiteral("\r\n+CMS ERROR: 500\r\n"));
        // The flag survives refusals 1 and 2 and falls with the third. Without this limit, a slot
        // that cannot be deleted would cost a command in every cycle.
        EXPECT_EQ(Queues.bSimDelete[4], cycle < 3);
    }
    Gsm.iPendingCmd = GSM_PENDING_CMGL1;
    Gsm.sRxText = listingEntry(4, kPdu1, 1) + "\r\n\r\nOK\r\n";
    GSM_OnCMGR();
    // The flag is gone, yet the message is not queued again. The driver must therefore remember
    // what it took from a slot independently of the deletion flag.
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
    EXPECT_FALSE(Queues.bSimDelete[4]);
}

// A message that cannot be decoded stays on the SIM, is logged once, and
// does not count as activity.
TEST_F(DriverFake, UnreadableMessageIsLoggedOnceAndLeftAlone) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    // The first 30 characters are the first 15 octets of a valid PDU, too few for the whole
    // message.
    const QString junk = kPdu1.left(30);
    for (int listing = 0; listing < 3; ++listing) {
        Gsm.iIdleTicks = 15;
        Gsm.iPendingCmd = GSM_PENDING_CMGL1;
        Gsm.sRxText = listingEntry(2, junk, 1) + "\r\n\r\nOK\r\n";
        GSM_OnCMGR();
        // An unreadable message comes back in every listing. If it set the idle counter back each
        // time, the count could not pass the 20 ticks that the request for waiting SMS needs.
        EXPECT_EQ(Gsm.iIdleTicks, 15);
    }
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    EXPECT_FALSE(gsm::driver().Queues.bSimDelete[2]);
    // Three listings give one log line, so the log does not grow with each cycle.
    EXPECT_EQ(fileLines(dir.filePath(QStringLiteral("SMS Receive.txt"))).size(), 1);
    // Another message in that slot later is taken.
    Gsm.sRxText = listingEntry(2, kPdu2, 1) + "\r\n\r\nOK\r\n";
    GSM_OnCMGR();
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
    EXPECT_TRUE(gsm::driver().Queues.bSimDelete[2]);
    EXPECT_EQ(Gsm.iIdleTicks, 0);
}

// With type 5, step 13 also deletes slot 0. With type 1 the same flag causes no command and stays
// set, so a flag on slot 0 has no effect until the type is 5.
TEST_F(DriverFake, DeletionOfSlotZeroOnlyForModemType5) {
    GsmQueueState &Queues = gsm::driver().Queues;
    GSM_SetModemTyp(5);
    Queues.bSimDelete[0] = true;
    gsm::driver().Gsm.iInitStep = 13;
    GSM_Poll();
    EXPECT_EQ(lines(), QStringList{"AT+CMGD=0"});
    answer(QStringLiteral("\r\nOK\r\n"));
    EXPECT_FALSE(Queues.bSimDelete[0]);

    GSM_SetModemTyp(1);
    Queues.bSimDelete[0] = true;
    link.clearWritten();
    gsm::driver().Gsm.iInitStep = 13;
    GSM_Poll();
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_TRUE(Queues.bSimDelete[0]);
}

// A single read's entry marks the slot just read, and only once the message
// is safely queued.
TEST_F(DriverFake, SingleReadMarksTheSlotJustRead) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    GsmQueueState &Queues = gsm::driver().Queues;
    GSM_SetModemTyp(4);
    Gsm.bCmgrFallback = true;
    Gsm.iCmgrIndex = 6;  // slot 5 was read
    Gsm.iPendingCmd = GSM_PENDING_CMGR;
    // The first field of a "+CMGR:" header is the status, here 1, while a "+CMGL:" header starts
    // with the slot. The slot must come from iCmgrIndex, which already points to the next one: 6
    // means that slot 5 was read.
    Gsm.sRxText = QStringLiteral("AT+CMGR=5\r\r\n+CMGR: 1,,%1\r\n%2\r\n\r\nOK\r\n")
                      .arg(SimModem::tpduLength(kPdu1))
                      .arg(kPdu1);
    GSM_OnCMGR();
    EXPECT_TRUE(Queues.bSimDelete[5]);
    EXPECT_FALSE(Queues.bSimDelete[1]) << "the header's status is no slot";
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
    // The first call took the message; the second finds the OK that is left and ends the wait.
    GSM_OnCMGR();
    EXPECT_EQ(Gsm.iPendingCmd, 0);

    // The receive queue cannot take it: the message stays on the SIM.
    GSM_SetMirrorCommitHook([](const QString &) { return false; });
    Gsm.iCmgrIndex = 7;
    Gsm.iPendingCmd = GSM_PENDING_CMGR;
    Gsm.sRxText = QStringLiteral("\r\n+CMGR: 1,,%1\r\n%2\r\n\r\nOK\r\n")
                      .arg(SimModem::tpduLength(kPdu2))
                      .arg(kPdu2);
    GSM_OnCMGR();
    // Here the index 7 means slot 6. With the hook returning false the record is not queued, so
    // marking the slot would delete the message from the SIM while no copy is kept.
    EXPECT_FALSE(Queues.bSimDelete[6]);
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
}

// Shows when the driver changes between the read listing and single reads. A refused listing turns
// the single reads on; type 4 then starts at slot 1, type 2 keeps its index. Error 321 on a single
// read turns them off with the index at 41, while a plain OK for an empty slot or another error
// changes neither value.
TEST_F(DriverFake, ReadListingRejectedOrSlotInvalid) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    struct Case {
        int type;
        const char *reply;
        bool fallbackBefore;
        qint16 indexBefore;
        bool fallback;
        qint16 index;
    } cases[] = {
        {4, "AT+CMGL=1\r\r\n+CMS ERROR: 302\r\n", false, 9, true, 1},
        {2, "AT+CMGL=1\r\r\n+CMS ERROR: 302\r\n", false, 9, true, 9},
        {4, "AT+CMGR=3\r\r\n+CMS ERROR: 321\r\n", true, 4, false, 41},
        {5, "AT+CMGR=3\r\r\nOK\r\n", true, 4, true, 4},
        // Any other refused read ends the wait and the reading goes on.
        {4, "AT+CMGR=3\r\r\n+CMS ERROR: 500\r\n", true, 4, true, 4},
        // Without echo the pending listing is the one refused.
        {2, "\r\n+CMS ERROR: 302\r\n", false, 9, true, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        GSM_SetModemTyp(c.type);
        Gsm.bCmgrFallback = c.fallbackBefore;
        Gsm.iCmgrIndex = c.indexBefore;
        // The listing is the pending command in every row, so where the reply echoes "AT+CMGR=3"
        // the text and the pending code disagree.
        Gsm.iPendingCmd = GSM_PENDING_CMGL1;
        Gsm.sRxText = QString::fromLatin1(c.reply);
        GSM_OnCMGR();
        EXPECT_EQ(Gsm.iPendingCmd, 0);
        EXPECT_EQ(Gsm.bCmgrFallback, c.fallback);
        EXPECT_EQ(Gsm.iCmgrIndex, c.index);
    }
}

// A "+CMGL:" entry in the read listing ends the single reads (except for
// type 5) and marks its own slot, for type 5 too.
TEST_F(DriverFake, ReadListingEntryMarksItsOwnSlot) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    GsmQueueState &Queues = gsm::driver().Queues;
    for (int type : {4, 5}) {
        SCOPED_TRACE(type);
        GSM_SetModemTyp(type);
        for (bool &f : Queues.bSimDelete)
            f = false;
        Gsm.bCmgrFallback = true;
        // An index of 12 would mean slot 11 for a single read. The entry names slot 3 itself, so
        // slot 11 must stay unmarked.
        Gsm.iCmgrIndex = 12;
        Gsm.iPendingCmd = GSM_PENDING_CMGL1;
        // The second round needs another message: kPdu1 was already taken from slot 3 in the first
        // round, and the driver would not take it again even with the flags cleared.
        Gsm.sRxText = listingEntry(3, type == 4 ? kPdu1 : kPdu2, 1) + "\r\n\r\nOK\r\n";
        GSM_OnCMGR();
        EXPECT_TRUE(Queues.bSimDelete[3]);
        EXPECT_FALSE(Queues.bSimDelete[11]);
        EXPECT_EQ(Gsm.bCmgrFallback, type == 5);
        EXPECT_EQ(Gsm.iCmgrIndex, type == 5 ? 12 : 1);
    }
}

// A directly delivered SMS: queued at once, no SIM slot marked, and only its
// own lines leave the reply text.
TEST_F(DriverFake, DirectlyDeliveredSms) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    GSM_SetModemTyp(5);
    const QString block =
        QStringLiteral("+CMT: ,%1\r\n%2\r\n").arg(SimModem::tpduLength(kPdu1)).arg(kPdu1);
    Gsm.iPendingCmd = GSM_PENDING_CSQ;
    // The first 20 characters end inside the PDU line, so the block is not complete. The handler
    // must return false and leave the text alone until the rest has come.
    Gsm.sRxText = QStringLiteral("AT+CSQ\r\r\n") + block.left(20);
    EXPECT_FALSE(GSM_OnCMT());
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    Gsm.sRxText += block.mid(20) + QStringLiteral("\r\n+CSQ: 14,99\r\n\r\nOK\r\n");
    EXPECT_TRUE(GSM_OnCMT());
    // The block has left the buffer with the call before, so a second call finds nothing and the
    // message is not queued twice.
    EXPECT_FALSE(GSM_OnCMT());
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
    // A directly delivered message has no slot on the SIM. A flag set here would delete some other
    // message.
    for (bool f : gsm::driver().Queues.bSimDelete)
        EXPECT_FALSE(f);
    EXPECT_EQ(Gsm.iPendingCmd, GSM_PENDING_CSQ);
    // The delivery came in the middle of the answer to "AT+CSQ". Echo, level and OK must remain in
    // order, with the command still pending, so that GSM_OnCSQ can read the 14 afterwards.
    EXPECT_EQ(Gsm.sRxText, QStringLiteral("AT+CSQ\r\r\n\r\n+CSQ: 14,99\r\n\r\nOK\r\n"));
    GSM_OnCSQ();
    EXPECT_EQ(Gsm.iSignal, 14);
    const QStringList log = fileLines(dir.filePath(QStringLiteral("SMS Receive.txt")));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral(" ,0,%1,").arg(SimModem::tpduLength(kPdu1))));
}

// Every field is first moved away from its opening value, so one that the opening forgets shows up
// in the checks. Both queues hold an entry beforehand, because opening the modem again must not
// lose messages waiting to be sent or read.
TEST_F(DriverFake, OpeningResetsTheDriverButKeepsTheQueues) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    GsmQueueState &Queues = gsm::driver().Queues;
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("491711234567,Hallo")));
    ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("491701111111,0201,240315143000,x")));
    int resets = 0;
    GSM_SetDataCallResetHandler([&] { ++resets; });
    Gsm.RegState = GSM_REG_HOME;
    Gsm.iPendingCmd = GSM_PENDING_CMGS;
    Gsm.SendState = GSM_SEND_FAILED;
    Gsm.iSignal = 20;
    Gsm.iWaitTicks = 30;
    Gsm.iInitStep = 16;
    Gsm.iSendRetries = 2;
    Gsm.iIdleTicks = 50;
    Gsm.bDataCall = true;
    Gsm.bGetNewSMS = true;
    Gsm.bServicePending = true;
    Gsm.bCmgrFallback = true;
    Gsm.sCallerNumber = QStringLiteral("4917");
    Gsm.iCmgdIndex = 5;
    Gsm.iCmgrIndex = 30;
    for (bool &f : Queues.bSimDelete)
        f = true;

    ASSERT_TRUE(GSM_OpenModem());
    EXPECT_EQ(lines(), QStringList{"AT"});
    EXPECT_EQ(Gsm.iPendingCmd, GSM_PENDING_AT);
    EXPECT_EQ(Gsm.RegState, 0);
    EXPECT_EQ(Gsm.SendState, 0);
    EXPECT_EQ(Gsm.iSignal, 0);
    EXPECT_EQ(Gsm.iWaitTicks, 0);
    EXPECT_EQ(Gsm.iInitStep, 0);
    EXPECT_EQ(Gsm.iSendRetries, 0);
    EXPECT_EQ(Gsm.iIdleTicks, 0);
    EXPECT_FALSE(Gsm.bDataCall);
    EXPECT_FALSE(Gsm.bGetNewSMS);
    EXPECT_FALSE(Gsm.bServicePending);
    EXPECT_FALSE(Gsm.bCmgrFallback);
    EXPECT_TRUE(Gsm.sCallerNumber.isEmpty());
    EXPECT_EQ(Gsm.iCmgdIndex, 0);
    // The single reads start at slot 1, so this index goes back to 1 and not to 0 like the others.
    EXPECT_EQ(Gsm.iCmgrIndex, 1);
    EXPECT_EQ(resets, 1);
    // The opening clears the flags of slots 1 to 99 and leaves slot 0 as it was.
    EXPECT_TRUE(Queues.bSimDelete[0]);
    for (int slot = 1; slot <= 99; ++slot)
        EXPECT_FALSE(Queues.bSimDelete[slot]);
    EXPECT_EQ(GSM_SendQueueCount(), 1);
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
}

// When the port does not open, the call returns false with step, registration, pending command and
// deletion flags as before. The opening must therefore get the port first and reset the driver
// only after that.
TEST_F(DriverFake, FailedOpeningChangesNothing) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    RS232_Close();
    link.openResult = false;
    Gsm.iInitStep = 7;
    Gsm.RegState = GSM_REG_HOME;
    Gsm.iPendingCmd = GSM_PENDING_CSQ;
    gsm::driver().Queues.bSimDelete[3] = true;
    EXPECT_FALSE(GSM_OpenModem());
    EXPECT_EQ(Gsm.iInitStep, 7);
    EXPECT_EQ(Gsm.RegState, 3);
    EXPECT_EQ(Gsm.iPendingCmd, GSM_PENDING_CSQ);
    EXPECT_TRUE(gsm::driver().Queues.bSimDelete[3]);
    EXPECT_FALSE(gsm::driver().Rs232.bPortOpen);
}

// Setting the number strips a plus sign and blanks, and the command adds its own plus: "+49 172
// 2270333" is stored as "491722270333". A text with other characters is stored as given, but
// GSM_CmdCSCA then returns false and writes nothing, since a quote and a line end inside it would
// close the command and begin another.
TEST_F(DriverFake, ServiceCentreGoesIntoTheCommandAsDigitsOnly) {
    struct Case {
        const char *given;
        const char *stored;
        const char *command;  // empty: no command written
    } cases[] = {
        {"491710760000", "491710760000", "AT+CSCA=\"+491710760000\""},
        {"+49 172 2270333", "491722270333", "AT+CSCA=\"+491722270333\""},
        {"4917\"\r\nATD110", "4917\"\r\nATD110", ""},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        GSM_SetSMSC(QString::fromLatin1(c.given));
        EXPECT_EQ(GSM_GetSMSC(), QString::fromLatin1(c.stored));
        link.clearWritten();
        // A command left pending by the row before must not influence this one.
        gsm::driver().Gsm.iPendingCmd = 0;
        EXPECT_EQ(GSM_CmdCSCA(), *c.command != 0);
        if (*c.command)
            EXPECT_EQ(lines(), QStringList{QString::fromLatin1(c.command)});
        else
            EXPECT_TRUE(link.written.isEmpty());
    }
}

TEST(DriverSettings, ModemSettingsFromTheUserStore) {
    GsmSettings &GsmConfig = gsm::driver().GsmConfig;
    testsupport::ScopedUserSettings store;
    const QString app = QCoreApplication::applicationName();
    EXPECT_EQ(GSM_ReadSMSCSetting(), QString::fromLatin1(GSM_DEFAULT_SMSC));
    EXPECT_EQ(GSM_ReadSimPinSetting(), QString());
    EXPECT_EQ(GSM_ReadServiceNumberSetting(), QString());

    ASSERT_TRUE(platform::SaveSetting(app, QStringLiteral("Settings"), QStringLiteral("SMSC"),
                                      QStringLiteral("")));
    // An empty entry in the store counts like a missing one, so the default service centre is used
    // in both cases.
    EXPECT_EQ(GSM_ReadSMSCSetting(), QString::fromLatin1(GSM_DEFAULT_SMSC));
    ASSERT_TRUE(platform::SaveSetting(app, QStringLiteral("Settings"), QStringLiteral("SMSC"),
                                      QStringLiteral("491722270333")));
    ASSERT_TRUE(platform::SaveSetting(app, QStringLiteral("Settings"), QStringLiteral("SimPin"),
                                      QStringLiteral("4711")));
    ASSERT_TRUE(platform::SaveSetting(app, QStringLiteral("Settings"),
                                      QStringLiteral("SmsAbrufNummer"),
                                      QStringLiteral("4917100200300")));

    FakeSerialLink link;
    GSM_ConfigureFromSettings(3, &link);
    EXPECT_EQ(GsmConfig.iGsmComPort, 3);
    // The driver keeps the address of the given link, so that object must live as long as the
    // driver uses it.
    EXPECT_EQ(GSM_GetSerialLink(), &link);
    EXPECT_EQ(GsmConfig.sSimPin, QStringLiteral("4711"));
    EXPECT_EQ(GSM_GetSMSC(), QStringLiteral("491722270333"));
    EXPECT_EQ(GsmConfig.sServiceNumber, QStringLiteral("4917100200300"));
    // The store holding the PIN is the user's alone.
    const QFileInfo file(platform::userSettingsFile(app));
    ASSERT_TRUE(file.exists());
    // The mask picks the read and write rights of group and others; the result must be empty,
    // whatever rights the owner has.
    EXPECT_EQ(file.permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // This test runs without the fixture but changes the shared driver, so it puts the state back
    // itself.
    resetDriverState();
}

// The stored SIM PIN goes into "AT+CPIN=" only as 4 to 8 digits; any other
// stored value is reported once and never sent, at set-up or later.
TEST_F(DriverFake, SimPinOfFourToEightDigitsOnly) {
    struct Case {
        const char *stored;
        bool sent;
        bool reported;
    } cases[] = {
        {"1234", true, false},      {"12345678", true, false}, {"12", false, true},
        {"123456789", false, true}, {"12\"4", false, true},    {"12\r4", false, true},
        {"", false, false},
    };
    testsupport::ScopedUserSettings store;
    testsupport::ScopedFakeUi ui;
    const QString app = QCoreApplication::applicationName();
    for (const Case &c : cases) {
        // Some of the values hold a quote or a carriage return, which percent encoding keeps
        // readable in the failure text.
        SCOPED_TRACE(QByteArray(c.stored).toPercentEncoding().toStdString());
        ASSERT_TRUE(platform::SaveSetting(app, QStringLiteral("Settings"), QStringLiteral("SimPin"),
                                          QString::fromLatin1(c.stored)));
        ui.clear();
        GSM_ConfigureFromSettings(1, &link);
        // The message appears when the settings are loaded, once per bad value. An empty PIN means
        // that none is set: it is neither sent nor reported.
        EXPECT_EQ(ui.messageTexts().size(), c.reported ? 1 : 0);
        for (int typ : {1, 2, 4}) {
            SCOPED_TRACE(typ);
            gsm::driver().GsmConfig.lModemTyp = typ;
            services.clear();
            link.clearWritten();
            gsm::driver().Gsm.iPendingCmd = 0;
            // The set-up step that writes the PIN depends on the modem type: step 1 for type 4,
            // step 3 for types 1 and 2.
            GSM_WriteInitCommand(typ == 4 ? 1 : 3);
            const QStringList written = lines();
            EXPECT_EQ(written.contains(QStringLiteral("AT+CPIN=\"") + QLatin1String(c.stored) +
                                       QLatin1Char('"')),
                      c.sent);
            // The check before looks for the exact command; this one also rules out a CPIN command
            // of another form, such as one with a shortened PIN.
            EXPECT_EQ(written.filter(QStringLiteral("CPIN")).size(), c.sent ? 1 : 0);
            // The long wait after the PIN only when one went out.
            if (typ == 2)
                EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(),
                                     QStringLiteral("setTimerInterval(25000)")),
                          c.sent ? 1 : 0);
        }
    }
}

// The reset only shows a progress window: the bar ends at its maximum of 10, the window is shown
// once and hidden again, and the port gets no text.
TEST_F(DriverFake, ModemResetShowsItsProgressAndSendsNothing) {
    services.clear();
    testsupport::FakeProgress progress;
    Modem_Zuruecksetzen();
    EXPECT_TRUE(link.written.isEmpty());
    EXPECT_EQ(progress.shows, 1);
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(progress.texts, QStringList{QStringLiteral("Modem wird zurückgesetzt ...")});
    EXPECT_EQ(progress.maximum(), 10);
    EXPECT_EQ(progress.value(), 10);
    // Other service calls are left out, so the comparison covers just the cursor: switched to busy
    // once, then back, in this order. A missing second call would leave the user with the busy
    // cursor.
    std::vector<QString> cursor;
    for (const QString &c : services.calls)
        if (c.startsWith(QLatin1String("setBusyCursor")))
            cursor.push_back(c);
    EXPECT_EQ(cursor, (std::vector<QString>{"setBusyCursor(1)", "setBusyCursor(0)"}));
}

// Messages on the SIM that are no readable SMS-DELIVER: none is queued or
// marked for deletion, listed again none is logged again, and a readable
// message among them is taken as usual. A directly delivered one is dropped.
TEST_F(DriverFake, UnreadableMessagesStayOnTheSim) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    // The message without its service-centre part, from which the cases below build PDUs with
    // another first octet or a wrong service-centre part. GSM_StripServiceCentre changes its
    // argument, hence the copy.
    const QString tpdu1 = [] {
        QString p = kPdu1;
        EXPECT_TRUE(GSM_StripServiceCentre(p));
        return p;
    }();
    // A stored SMS-SUBMIT as the modem lists it (empty service-centre part).
    const QString submit =
        QStringLiteral("00") +
        GSM_BuildSubmitPdu(QStringLiteral("491701111111"), GSM_DataUserData("0201"), true, 1);
    // A status report: reference, recipient, two time stamps, status.
    const QString report = QStringLiteral("00062A0C91") +
                           GSM_SwapSemiOctets(QStringLiteral("491701111111")) +
                           QStringLiteral("4230514134000042305141340000") + QStringLiteral("00");
    struct Case {
        const char *name;
        QString pdu;
        bool logged;  // the service-centre part could be removed
    } cases[] = {
        {"SMS-SUBMIT", submit, true},
        {"status report", report, true},
        {"reserved message type", QStringLiteral("0003") + tpdu1.mid(2), true},
        {"service-centre part longer than the PDU", QStringLiteral("FF") + tpdu1, false},
        {"service-centre length not hex", QStringLiteral("ZZ") + tpdu1, false},
        {"no PDU at all", QString(), false},
        {"cut inside the user data", kPdu1.left(kPdu1.size() - 2), true},
        {"cut inside the sender", kPdu1.left(24), true},
    };
    GSM_SetModemTyp(2);
    const int good = 2;
    // The same listing comes twice. The second round proves that the readable message is not
    // queued again and that the unreadable ones add no further log lines.
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        QString listing;
        // The unreadable entries take the slots from 3 upwards in table order, and the readable
        // one has slot 2. The log check below counts the slots in the same way.
        int slot = 3;
        for (const Case &c : cases)
            listing += listingEntry(slot++, c.pdu);
        listing.insert(0, listingEntry(good, kPdu1));
        Gsm.iPendingCmd = GSM_PENDING_CMGL0;
        Gsm.sRxText = listing + QStringLiteral("\r\n\r\nOK\r\n");
        // The limit of 20 calls ends the loop even if the handler does not finish the listing; the
        // check after it then fails instead of the test hanging.
        for (int i = 0; i < 20 && Gsm.iPendingCmd != 0; ++i)
            GSM_OnCMGL();
        EXPECT_EQ(Gsm.iPendingCmd, 0);
        EXPECT_EQ(GSM_RcvQueueCount(), 1);
        for (int s = 0; s < 100; ++s)
            EXPECT_EQ(gsm::driver().Queues.bSimDelete[s], s == good) << s;
    }
    const QStringList log = fileLines(dir.filePath(QStringLiteral("SMS Receive.txt")));
    int slot = 3;
    for (const Case &c : cases) {
        // The blank in front fixes the start of the slot number, and the 0 behind it is the status
        // used by listingEntry. For slot 3 the text is " 3,0,".
        const QString head = QStringLiteral(" %1,0,").arg(slot++);
        const auto n = std::count_if(log.begin(), log.end(),
                                     [&](const QString &l) { return l.contains(head); });
        EXPECT_EQ(n, c.logged ? 1 : 0) << c.name;
    }

    // Delivered directly, the same PDUs queue nothing either.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Gsm.sRxText = QStringLiteral("+CMT: ,%1\r\n%2\r\n").arg(c.pdu.size() / 2).arg(c.pdu);
        if (c.pdu.isEmpty())
            continue;
        // The handler returns true although the message is dropped: its lines are used up, so an
        // unreadable delivery cannot block the text behind it. The queue stays at the one message
        // from the listing.
        EXPECT_TRUE(GSM_OnCMT());
        EXPECT_EQ(GSM_RcvQueueCount(), 1);
    }
}

// A directly delivered SMS with a name field: the log line's header is
// "slot,status,length" as a listed message's, the slot empty.
TEST_F(DriverFake, DirectlyDeliveredHeaderHasTheListingLayout) {
    const int len = SimModem::tpduLength(kPdu1);
    for (const QString &name : {QString(), QStringLiteral("\"\""), QStringLiteral("\"+4917\"")}) {
        SCOPED_TRACE(name.toStdString());
        // The log is removed for each name, so the single line read below belongs to this round.
        QFile::remove(dir.filePath(QStringLiteral("SMS Receive.txt")));
        gsm::driver().Gsm.sRxText =
            QStringLiteral("+CMT: %1,%2\r\n%3\r\n").arg(name).arg(len).arg(kPdu1);
        ASSERT_TRUE(GSM_OnCMT());
        const QStringList log = fileLines(dir.filePath(QStringLiteral("SMS Receive.txt")));
        ASSERT_EQ(log.size(), 1);
        // Two parts separated by blanks stand before the header in a log line; what remains is
        // "slot,status,length,PDU".
        const QString fields = log[0].section(QLatin1Char(' '), 2);
        EXPECT_EQ(fields.section(QLatin1Char(','), 0, 2), QStringLiteral(",0,%1").arg(len));
        // Three commas mean four fields. A name such as "+4917" copied from the "+CMT:" header
        // would add a field and shift the length away from its place.
        EXPECT_EQ(fields.count(QLatin1Char(',')), 3);
        EXPECT_EQ(rcvQueue().size(), 1);
    }
}

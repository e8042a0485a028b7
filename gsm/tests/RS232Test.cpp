// The serial link layer over an in-memory port: open, write, close, and the
// port's events.
#include <gtest/gtest.h>

#include "GsmTestSupport.h"
#include "gsm/Driver.h"
#include "testsupport/FakeUi.h"

using namespace gsmtest;

namespace {

// The modem state is set to ready beforehand, so reading 0 afterwards shows that a failed open
// clears it too. The port number still reaches the link, and a write on the closed link puts out
// nothing.
TEST(RS232Open, FailedOpenLeavesTheLinkClosed) {
    CleanDriver clean;
    FakeSerialLink link;
    link.openResult = false;
    gsm::driver().Gsm.ModemState = GSM_MODEM_READY;
    EXPECT_FALSE(RS232_Open(&link, 7));
    EXPECT_FALSE(gsm::driver().Rs232.bPortOpen);
    EXPECT_EQ(gsm::driver().Gsm.ModemState, 0);
    EXPECT_EQ(link.openedPort, 7);
    RS232_Write(QStringLiteral("AT\r"));
    EXPECT_TRUE(link.written.isEmpty());
}

// Opening the same link again is no empty step: one close and two opens are counted, so the port
// is shut before it is opened anew.
TEST(RS232Open, SecondOpenClosesTheOpenPortFirst) {
    Rs232State &Rs232 = gsm::driver().Rs232;
    CleanDriver clean;
    FakeSerialLink link;
    ASSERT_TRUE(RS232_Open(&link, 2));
    EXPECT_TRUE(Rs232.bPortOpen);
    EXPECT_EQ(Rs232.objComm, &link);
    ASSERT_TRUE(RS232_Open(&link, 2));
    EXPECT_EQ(link.closeCalls, 1);
    EXPECT_EQ(link.openCalls, 2);
    EXPECT_TRUE(Rs232.bPortOpen);

    RS232_Close();
    EXPECT_FALSE(Rs232.bPortOpen);
    EXPECT_FALSE(link.isOpen());
    RS232_Write(QStringLiteral("AT\r"));
    EXPECT_TRUE(link.written.isEmpty());
}

// The output buffer is read before and after the pause. Whether it was empty,
// drained a little, or did not move at all, the text goes out behind what is
// waiting; nothing is dropped.
TEST(RS232Write, TextIsNeverDropped) {
    // The counts are what the fake port reports as waiting, read by read: {10, 6} means 10 bytes
    // before the pause and 6 after it.
    struct {
        const char *name;
        QList<qint64> counts;
    } cases[] = {
        {"empty buffer", {0, 0}},
        {"10 waiting, 4 leave", {10, 6}},
        {"10 waiting, none leave", {10, 10}},
        {"buffer grows", {10, 30}},
    };
    // A new driver and link for each case, so that `written` holds the bytes of that case alone.
    for (const auto &c : cases) {
        CleanDriver clean;
        FakeSerialLink link;
        EXPECT_TRUE(RS232_Open(&link, 1)) << c.name;
        link.outCounts = c.counts;
        RS232_Write(QByteArray("AT+CMGS=12\r"));
        EXPECT_EQ(link.written, QByteArray("AT+CMGS=12\r")) << c.name;
    }
}

TEST(RS232Write, TextGoesOutAsLatin1Bytes) {
    CleanDriver clean;
    FakeSerialLink link;
    ASSERT_TRUE(RS232_Open(&link, 1));
    // As UTF-8 the first two characters would take two bytes each, five in all instead of three.
    RS232_Write(QString::fromLatin1("\xE4\xFF\x1A"));
    EXPECT_EQ(link.written, QByteArray("\xE4\xFF\x1A"));
}

TEST(WriteLine, EmptiesTheReplyTextAndAddsACarriageReturn) {
    CleanDriver clean;
    FakeSerialLink link;
    ASSERT_TRUE(RS232_Open(&link, 1));
    // An old "OK" is left standing: if it stayed, it could pass for the answer to the next
    // command.
    gsm::driver().Gsm.sRxText = QStringLiteral("OK\r\n");
    GSM_WriteLine(QStringLiteral("AT+CSQ"));
    EXPECT_TRUE(gsm::driver().Gsm.sRxText.isEmpty());
    // Comparing the list of writes, not the joined bytes, also shows that command and carriage
    // return leave in one write.
    EXPECT_EQ(link.writes, QList<QByteArray>{QByteArray("AT+CSQ\r")});
}

TEST(OnComm, ReceivedBytesReachTheReplyTextAndTheMonitorBuffer) {
    CleanDriver clean;
    FakeSerialLink link;
    ASSERT_TRUE(RS232_Open(&link, 1));
    QObject::connect(&link, &SerialLink::commEvent, [](int e) { GSM_OnComm(e); });
    // The length counts 11 characters, the line end and \xFF, which must arrive as one Latin-1
    // character.
    link.receive(QByteArray("+CSQ: 17,99\r\n\xFF", 14));
    EXPECT_EQ(gsm::driver().Gsm.sRxText, QString::fromLatin1("+CSQ: 17,99\r\n\xFF"));
    EXPECT_EQ(gsm::driver().Rs232.sWatchBuffer, gsm::driver().Gsm.sRxText);
    EXPECT_TRUE(link.input.isEmpty());
}

TEST(OnComm, InstalledHandlerGetsTheBytes) {
    CleanDriver clean;
    FakeSerialLink link;
    ASSERT_TRUE(RS232_Open(&link, 1));
    QList<QByteArray> got;
    // An installed handler takes the place of the reply text, which stays empty. It refers to a
    // local list, so it must not outlive the test; `clean` resets the driver at the end.
    GSM_SetInputHandler([&got](const QByteArray &b) { got << b; });
    link.input = QByteArray("RING\r\n");
    GSM_OnComm(SerialLink::EvReceive);
    EXPECT_EQ(got, QList<QByteArray>{QByteArray("RING\r\n")});
    EXPECT_TRUE(gsm::driver().Gsm.sRxText.isEmpty());
}

TEST(OnComm, DsrTimeoutShowsAMessageOtherEventsNothing) {
    CleanDriver clean;
    testsupport::ScopedFakeUi ui;
    FakeSerialLink link;
    ASSERT_TRUE(RS232_Open(&link, 1));
    GSM_OnComm(SerialLink::EvDsrTimeout);
    GSM_OnComm(1);
    GSM_OnComm(1001);
    // Three events went in and one message came out, so 1 and 1001 were silent.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.last().text, QStringLiteral("Modem nicht bereit"));
    // A failure: the exclamation mark, as the program's other failure boxes.
    EXPECT_EQ(ui.last().style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    EXPECT_TRUE(gsm::driver().Gsm.sRxText.isEmpty());
}

// `CleanDriver` leaves no watch hook set. The bytes still reach the reply text; only the monitor
// buffer stays empty, unlike after GSM_OnComm.
TEST(MSComm1OnComm, WithoutMonitorTheTrafficIsDropped) {
    CleanDriver clean;
    FakeSerialLink link;
    ASSERT_TRUE(RS232_Open(&link, 1));
    link.input = "OK\r\n";
    MSComm1_OnComm(SerialLink::EvReceive);
    EXPECT_TRUE(gsm::driver().Rs232.sWatchBuffer.isEmpty());
    EXPECT_EQ(gsm::driver().Gsm.sRxText, QStringLiteral("OK\r\n"));
}

}  // namespace

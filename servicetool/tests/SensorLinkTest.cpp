// The cable protocol on an in-memory port: pacing of the byte-by-byte sends,
// the one output queue, the wait for the output buffer, Open_ComPort, and the
// EEPROM and RAM commands as they reach the line.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "servicetool/SensorLink.h"
#include "testsupport/FakeSerialLink.h"

namespace {

// An open port whose output buffer holds each write for two queries of its
// count.
struct PacedLink : FakeSerialLink {
    PacedLink() {
        holdQueries = 2;
        open(1);
    }
};

class SensorLinkTest : public ::testing::Test {
protected:
    PacedLink port;
    SentuneState state;
    ShowInput input{state};
    SensorLink link{port, input, state};
};

TEST_F(SensorLinkTest, SlowLineSendsEachByteOnlyAfterTheOneBeforeHasDrained) {
    ASSERT_TRUE(link.Sende_Zeile_Slow(QStringLiteral("DJD2")));
    EXPECT_EQ(port.writes, (QList<QByteArray>{"D", "J", "D", "2"}));
    for (qint64 pending : port.pendingAtWrite)
        EXPECT_EQ(pending, 0);
}

TEST_F(SensorLinkTest, WritesAndReadGoOutAsTheCableCommands) {
    link.EEprom_Write(0x2C2, 5);
    link.RAM_Write(0x180, 1);
    link.EEprom_Write(0x12345, 0xAB);
    EXPECT_EQ(port.written, QByteArray("EW02C2:05MW0180:01EW12345:AB"));
    for (const QByteArray &w : port.writes)
        EXPECT_EQ(w.size(), 1);

    port.clearWritten();
    link.setReadTimeoutMs(0);
    EXPECT_FALSE(link.EEprom_Read(0x110).has_value());
    EXPECT_EQ(port.writes, (QList<QByteArray>{"E", "R", "0", "1", "1", "0"}));
}

TEST_F(SensorLinkTest, ReadWithoutAnswerIsNoAnswerNotThePreviousByte) {
    link.setReadTimeoutMs(200);
    // Answer the first read as soon as its address is complete.
    QObject answerer;
    int reads = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &answerer, [&]() {
        if (port.written.endsWith("ER0110") && reads == 0) {
            ++reads;
            port.receive("ER0110:3A\r\n");
        }
    });
    poll.start(1);
    EXPECT_EQ(link.EEprom_Read(0x110), std::optional<quint8>(0x3A));

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(link.EEprom_Read(0x110), std::nullopt);
    EXPECT_GE(t.elapsed(), 150);
    EXPECT_FALSE(state.bIsEpromRead);
}

TEST_F(SensorLinkTest, SingleOutputWaitsForTheCommandBeingSent) {
    port.holdQueries = 3;
    QTimer::singleShot(0, [&]() { link.sendSingle("MUS"); });
    ASSERT_TRUE(link.Sende_Zeile_Slow(QStringLiteral("EW02C2:05")));
    EXPECT_EQ(port.written, QByteArray("EW02C2:05MUS"));
    EXPECT_EQ(link.queuedOutputs(), 0);

    // Between the pieces of a read as well.
    port.clearWritten();
    link.setReadTimeoutMs(0);
    QTimer::singleShot(0, [&]() { link.sendSingle("MP"); });
    link.EEprom_Read(0x7FF);
    EXPECT_EQ(port.written, QByteArray("ER07FFMP"));
}

TEST_F(SensorLinkTest, LineOfTenOrMoreLetsEventsRunAfterTheTenthUnlessFast) {
    // A zero timer posted before the send fires inside the send exactly when
    // events run; the bytes written by then tell where.
    for (bool fast : {false, true}) {
        state.bIsFast = fast;
        port.holdQueries = 0;
        port.clearWritten();
        int seenAt = -1;
        QTimer::singleShot(0, [&]() { seenAt = int(port.writes.size()); });
        ASSERT_TRUE(link.Sende_Zeile(QStringLiteral(":100000000102030405")));
        EXPECT_EQ(port.written, QByteArray(":100000000102030405"));
        EXPECT_EQ(seenAt, fast ? int(port.writes.size()) : 10) << "fast " << fast;
    }
}

TEST_F(SensorLinkTest, OutputThatNeverDrainsEndsTheSendInsteadOfHanging) {
    port.stuck = true;
    link.setDrainTimeoutMs(100);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(link.Sende_Zeile_Slow(QStringLiteral("EW0110:00")));
    EXPECT_EQ(port.written, QByteArray("E"));
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(link.EEprom_Read(0x110).has_value());
    EXPECT_FALSE(state.bIsEpromRead);
}

TEST_F(SensorLinkTest, OpenComPortResults) {
    port.holdQueries = 0;
    EXPECT_EQ(link.Open_ComPort(1), int(SensorLink::PortOpened));
    EXPECT_EQ(port.written, QByteArray("Z"));
    EXPECT_TRUE(input.monitor().isEmpty());

    port.closeCloses = false;  // still open after closing: no success
    EXPECT_EQ(link.Open_ComPort(2), int(SensorLink::PortStillOpen));
    EXPECT_EQ(input.monitor(), QStringLiteral("ComPort-Fehler"));

    port.closeCloses = true;
    port.openResult = false;
    port.clearWritten();
    EXPECT_EQ(link.Open_ComPort(3), int(SensorLink::PortNotOpened));
    EXPECT_TRUE(port.writes.isEmpty());
    EXPECT_TRUE(input.monitor().isEmpty());
}

TEST_F(SensorLinkTest, EchoIsAwaitedByRepeatingTheWakeAfterEveryGroup) {
    port.holdQueries = 0;
    state.bIsWaitEcho = true;
    port.receive("x");
    port.receive("yy");
    EXPECT_EQ(port.written, QByteArray("ZZ"));
    port.receive("Z");
    port.receive("q");
    EXPECT_EQ(port.written, QByteArray("ZZ"));
    EXPECT_TRUE(state.bWaitMS);
}

TEST(MemorySensorCells, RecordsTheCommandsAndAnswersFromItsImage) {
    MemorySensorCells cells;
    cells.setEeprom(0x110, 0x3A);
    cells.silent.insert(0x111);
    EXPECT_EQ(cells.read(0x110), std::optional<quint8>(0x3A));
    EXPECT_EQ(cells.read(0x111), std::nullopt);
    EXPECT_EQ(cells.read(0x112), std::optional<quint8>(0xFF));
    cells.write(0x2C2, 5);
    cells.ramWrite(0x180, 1);
    EXPECT_EQ(cells.eeprom(0x2C2), 5);
    EXPECT_EQ(cells.ram(0x180), std::optional<quint8>(1));
    EXPECT_EQ(cells.log, (QList<QString>{"ER0110", "ER0111", "ER0112", "EW02C2:05", "MW0180:01"}));
}

}  // namespace

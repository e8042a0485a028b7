/*
 * Tests the pseudo-terminal peer against a real QSerialPort opened on its slave side. The port
 * needs Qt events to receive, so readPort pumps them while it waits; the peer is read directly or
 * answers by its script through serviceOnce. The tests cover raw bytes both ways, scripted
 * answers, requests arriving in pieces and a port opened twice on one peer.
 */
#include <gtest/gtest.h>

#include "testsupport/QtPrinters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSerialPort>

#include "testsupport/PtyPeer.h"

using testsupport::PtyPeer;

namespace {

// Pumps events until the port has `n` bytes or the time is up; returns what it read.
QByteArray readPort(QSerialPort &port, int n, int timeoutMs) {
    // May return fewer than `n` bytes when time runs out, or more, since readAll takes whatever is
    // there. Callers therefore compare the whole content.
    QByteArray got;
    QDeadlineTimer deadline(timeoutMs);
    while (got.size() < n && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        got += port.readAll();
    }
    return got;
}

class PtyPeerTest : public ::testing::Test {
protected:
    // Declared before the port, so it is destroyed after it and the port never outlives its other
    // end.
    PtyPeer peer;
    QSerialPort port;

    void SetUp() override {
        ASSERT_TRUE(peer.isOpen());
        port.setPortName(peer.slavePath());
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
        EXPECT_TRUE(port.setBaudRate(QSerialPort::Baud9600));
        EXPECT_TRUE(port.setDataBits(QSerialPort::Data8));
        EXPECT_TRUE(port.setParity(QSerialPort::NoParity));
        EXPECT_TRUE(port.setStopBits(QSerialPort::OneStop));
        EXPECT_TRUE(port.setFlowControl(QSerialPort::HardwareControl));
        // A pty has no modem lines: these fail, and that is no reason to give up.
        port.setRequestToSend(true);
        port.setDataTerminalReady(true);
        // Drops the error the two calls above may have left, so that a test does not take it for
        // its own.
        port.clearError();
    }
};

}  // namespace

TEST_F(PtyPeerTest, SerialPortAndPeerTalkBothWays) {
    int readyReads = 0;
    QObject::connect(&port, &QSerialPort::readyRead, [&] { ++readyReads; });

    port.write("AT\r");
    EXPECT_EQ(peer.readUntil("\r", 2000), QByteArray("AT\r"));
    ASSERT_TRUE(peer.write("OK\r\n"));
    EXPECT_EQ(readPort(port, 4, 2000), QByteArray("OK\r\n"));
    // Only more than zero: the four bytes may arrive in one piece or several.
    EXPECT_GT(readyReads, 0);

    // Bytes are bytes: every value passes unchanged in both directions.
    QByteArray all;
    // Includes 0, CR, LF and Ctrl-C, which a terminal not in raw mode would translate or act upon.
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    port.write(all);
    port.flush();
    QByteArray got;
    QDeadlineTimer deadline(2000);
    while (got.size() < all.size() && !deadline.hasExpired())
        got += peer.readAvailable(20);
    EXPECT_EQ(got, all);
    ASSERT_TRUE(peer.write(all));
    EXPECT_EQ(readPort(port, all.size(), 2000), all);
}

TEST_F(PtyPeerTest, ScriptAnswersRequestsByPrefix) {
    // The prefixes overlap: "AT+CMGS=23" starts with all three, and the prompt of the first rule
    // is expected. The empty prefix fits any request and serves the PDU, which starts with neither
    // of the others.
    peer.addRule("AT+CMGS=", "\r\n> ");
    peer.addRule("AT", "\r\nOK\r\n");
    peer.addRule("", "+CMGS: 12\r\n\r\nOK\r\n");  // the PDU ends with Ctrl-Z

    port.write("ATE0\r");
    EXPECT_EQ(peer.serviceOnce(2000), QByteArray("ATE0\r"));
    EXPECT_EQ(readPort(port, 6, 2000), QByteArray("\r\nOK\r\n"));

    // Two requests in one write are taken one at a time.
    port.write("AT+CMGS=23\r0011000B\x1a");
    EXPECT_EQ(peer.serviceOnce(2000), QByteArray("AT+CMGS=23\r"));
    EXPECT_EQ(readPort(port, 4, 2000), QByteArray("\r\n> "));
    EXPECT_EQ(peer.serviceOnce(2000), QByteArray("0011000B\x1a"));
    EXPECT_EQ(readPort(port, 17, 2000), QByteArray("+CMGS: 12\r\n\r\nOK\r\n"));

    EXPECT_EQ(peer.requests.size(), 3);
    // Nothing is left over, so a call without waiting time returns empty.
    EXPECT_TRUE(peer.serviceOnce(0).isEmpty());
}

TEST_F(PtyPeerTest, PartialDataWaitsForItsEnd) {
    port.write("AT+C");
    // Running out of time returns nothing but must not consume the bytes: "AT+C" is still pending
    // after both calls and becomes the start of the next request.
    EXPECT_TRUE(peer.readUntil("\r", 100).isEmpty());
    EXPECT_TRUE(peer.serviceOnce(50).isEmpty());
    EXPECT_EQ(peer.pending(), QByteArray("AT+C"));
    port.write("SQ\rAT");
    EXPECT_EQ(peer.readUntil("\r", 2000), QByteArray("AT+CSQ\r"));
    // What followed the CR stayed in the buffer and is handed out without an end mark.
    EXPECT_EQ(peer.readAvailable(0), QByteArray("AT"));
}

TEST(PtyPeer, PortCanBeReopened) {
    PtyPeer peer;
    // The second round shows that the peer survives the closing of its slave side, which the
    // master of a pseudo-terminal can see as a hang-up.
    for (int round = 0; round < 2; ++round) {
        QSerialPort port(peer.slavePath());
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << round;
        port.write("x");
        EXPECT_EQ(peer.readUntil("x", 2000), QByteArray("x")) << round;
        port.close();
    }
}

// The serial link on a real serial device: QSerialPortLink on the slave side
// of a pty, with the test playing the modem on the master side.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "GsmTestSupport.h"
#include "gsm/Driver.h"
#include "platform/UserSettings.h"
#include "testsupport/PtyPeer.h"
#include "testsupport/ScopedUserSettings.h"
#include "testsupport/WaitUntil.h"

using namespace gsmtest;

namespace {

constexpr int kWaitMs = 5000;

// Lets events run until `done` holds or the wait runs out.
bool pumpUntil(const std::function<bool()> &done) {
    return testsupport::waitUntil(done, kWaitMs);
}

class SerialPty : public ::testing::Test {
protected:
    void SetUp() override {
        resetModuleState();
        ASSERT_TRUE(peer.isOpen());
        // Port 1 is mapped to the slave end of the pty; without the override its number would lead
        // to /dev/ttyS0.
        link.setDeviceOverride(1, peer.slavePath());
        // The driver is fed by hand here: each event the link emits goes to MSComm1_OnComm, which
        // the reply test relies on to get bytes into sRxText.
        QObject::connect(&link, &SerialLink::commEvent, [](int e) { MSComm1_OnComm(e); });
    }
    void TearDown() override {
        // RS232_Open was given the address of link, a member that dies with the fixture, so the
        // port is closed while the link still exists.
        RS232_Close();
        resetModuleState();
    }

    testsupport::PtyPeer peer;
    QSerialPortLink link;
};

TEST_F(SerialPty, WritesReachThePeerAndRepliesReachTheReplyText) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    ASSERT_TRUE(RS232_Open(&link, 1));
    EXPECT_TRUE(gsm::driver().Rs232.bPortOpen);
    EXPECT_EQ(link.deviceName(), peer.slavePath());

    GSM_WriteLine(QStringLiteral("AT+CSQ"));
    EXPECT_EQ(peer.readUntil("\r", kWaitMs), QByteArray("AT+CSQ\r"));

    // 0xB5 lies outside ASCII and has to arrive as one Latin-1 character. It is also the last
    // byte, so waiting for it means that the bytes before it have been taken in, however the reply
    // was split.
    ASSERT_TRUE(peer.write(QByteArray("\r\n+CSQ: 21,99\r\n\r\nOK\r\n") + char(0xB5)));
    EXPECT_TRUE(pumpUntil([&Gsm] { return Gsm.sRxText.endsWith(QChar(0xB5)); }))
        << Gsm.sRxText.toLatin1().toHex().constData();
    EXPECT_EQ(Gsm.sRxText, QString::fromLatin1("\r\n+CSQ: 21,99\r\n\r\nOK\r\n\xB5"));
}

TEST_F(SerialPty, PduWithCtrlZGoesOutWhole) {
    ASSERT_TRUE(RS232_Open(&link, 1));
    ASSERT_TRUE(GSM_SendBinary(QStringLiteral("491711234567"), QStringLiteral("0102")));
    // 11 00 0C 91, six octets of number, 00 F5 FF, the length 02 and two data octets make 16.
    EXPECT_EQ(peer.readUntil("\r", kWaitMs), QByteArray("AT+CMGS=16\r"));
    EXPECT_EQ(peer.readUntil("\r", kWaitMs), QByteArray("11000C91947111325476"
                                                        "00F5FF020102\x1A\r"));
}

// The peer reads nothing for a while: the line fills, the port's output
// buffer holds the rest, and every byte still arrives, in order.
TEST_F(SerialPty, WritesThatCannotDrainAreQueued) {
    ASSERT_TRUE(RS232_Open(&link, 1));
    QByteArray sent;
    // Each line has 4 + 1 + 1500 + 1 = 1506 bytes, 301200 in total. The number and the changing
    // letter make a lost or swapped line show up in the comparison.
    for (int i = 0; i < 200; ++i) {
        QByteArray line = QByteArray::number(i).rightJustified(4, '0') + ':' +
                          QByteArray(1500, 'a' + i % 26) + '\r';
        sent += line;
        RS232_Write(line);
    }
    RS232_Write(QByteArray("END\r"));
    sent += "END\r";
    // Has to be read before the peer takes anything, as the buffer may empty once it does.
    EXPECT_GT(link.outBufferCount(), 0) << "the line should have been full";
    EXPECT_EQ(peer.readUntil("END\r", 20000), sent);
}

TEST_F(SerialPty, OpeningADeviceThatDoesNotExistFails) {
    link.setDeviceOverride(3, QStringLiteral("/dev/corvane-no-such-tty"));
    // Set beforehand so that the 0 expected below shows a reset by the failed open.
    gsm::driver().Gsm.ModemState = GSM_MODEM_READY;
    EXPECT_FALSE(RS232_Open(&link, 3));
    EXPECT_FALSE(gsm::driver().Rs232.bPortOpen);
    EXPECT_EQ(gsm::driver().Gsm.ModemState, 0);
    RS232_Write(QStringLiteral("AT\r"));
    EXPECT_TRUE(peer.readAvailable(50).isEmpty());
}

TEST_F(SerialPty, ReopenAndClose) {
    ASSERT_TRUE(RS232_Open(&link, 1));
    // The device is still held by the first open; the same link must be able to open it again and
    // stay usable.
    ASSERT_TRUE(RS232_Open(&link, 1));
    GSM_WriteLine(QStringLiteral("AT"));
    EXPECT_EQ(peer.readUntil("\r", kWaitMs), QByteArray("AT\r"));
    RS232_Close();
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(gsm::driver().Rs232.bPortOpen);
}

TEST(SerialDevice, ComPortNamesItsDeviceUnlessTheUserStoreNamesAnother) {
    testsupport::ScopedUserSettings settings;
    // Port n maps to ttyS(n-1), so 4 gives ttyS3, while 0 has no device and gives an empty name.
    EXPECT_EQ(serialDeviceForPort(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(serialDeviceForPort(4), QStringLiteral("/dev/ttyS3"));
    EXPECT_TRUE(serialDeviceForPort(0).isEmpty());

    testsupport::PtyPeer peer;
    ASSERT_TRUE(platform::SaveSetting(QCoreApplication::applicationName(), QStringLiteral("Ports"),
                                      QStringLiteral("COM2"), peer.slavePath()));
    EXPECT_EQ(serialDeviceForPort(2), peer.slavePath());
    EXPECT_EQ(serialDeviceForPort(1), QStringLiteral("/dev/ttyS0"));

    QSerialPortLink link;
    ASSERT_TRUE(link.open(2));
    EXPECT_EQ(link.deviceName(), peer.slavePath());
    link.write("AT\r");
    EXPECT_EQ(peer.readUntil("\r", kWaitMs), QByteArray("AT\r"));
}

}  // namespace

namespace {

TEST(SerialDevice, DeviceHeldByAnotherPortFailsToOpen) {
    testsupport::PtyPeer peer;
    QSerialPortLink first;
    QSerialPortLink second;
    first.setDeviceOverride(1, peer.slavePath());
    second.setDeviceOverride(1, peer.slavePath());
    ASSERT_TRUE(first.open(1));
    EXPECT_FALSE(second.open(1));
    EXPECT_FALSE(second.isOpen());
    // Opening succeeds once the first link lets go, so the refusal above came from the hold and
    // not from the path.
    first.close();
    EXPECT_TRUE(second.open(1));
}

}  // namespace

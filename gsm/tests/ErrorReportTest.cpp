// Failures the modem code meets on its own (the serial port, the text logs)
// reach the user once, with a message that says what failed, and change
// nothing else.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "DriverTestSupport.h"
#include "gsm/Driver.h"
#include "gsm/ModemReply.h"
#include "platform/TextLog.h"
#include "testsupport/FakeUi.h"
#include "testsupport/PtyPeer.h"
#include "testsupport/WaitUntil.h"

using namespace drivertest;
using testsupport::SimModem;

namespace {

// The driver's values that a failure must leave alone.
struct DriverSnapshot {
    qint32 pending = gsm::driver().Gsm.iPendingCmd;
    GsmModemState modem = gsm::driver().Gsm.ModemState;
    GsmRegState reg = gsm::driver().Gsm.RegState;
    GsmSendState send = gsm::driver().Gsm.SendState;
    qint16 step = gsm::driver().Gsm.iInitStep;
    bool portOpen = gsm::driver().Rs232.bPortOpen;

    void expectUnchanged() const {
        GsmDriverState &Gsm = gsm::driver().Gsm;
        EXPECT_EQ(Gsm.iPendingCmd, pending);
        EXPECT_EQ(Gsm.ModemState, modem);
        EXPECT_EQ(Gsm.RegState, reg);
        EXPECT_EQ(Gsm.SendState, send);
        EXPECT_EQ(Gsm.iInitStep, step);
        EXPECT_EQ(gsm::driver().Rs232.bPortOpen, portOpen);
    }
};

}  // namespace

TEST_F(DriverFake, PortErrorIsShownOncePerOpeningAndChangesNothing) {
    testsupport::ScopedFakeUi ui;
    gsm::driver().Gsm.iInitStep = 14;
    gsm::driver().Gsm.iPendingCmd = GSM_PENDING_CMGL1;
    const DriverSnapshot before;
    emit link.linkError(QStringLiteral("/dev/ttyS0: Input/output error"));
    emit link.linkError(QStringLiteral("/dev/ttyS0: Input/output error"));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("/dev/ttyS0: Input/output error")));
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("Modem")));
    EXPECT_EQ(ui.last().title, QStringLiteral("Modem-Steuerung"));
    before.expectUnchanged();
    EXPECT_EQ(link.closeCalls, 0);
    EXPECT_TRUE(link.written.isEmpty());

    // Opened again, the next error is shown again.
    ASSERT_TRUE(GSM_OpenModem());
    emit link.linkError(QStringLiteral("short write"));
    EXPECT_EQ(ui.messages().size(), 2u);
}

TEST(SerialLinkErrors, OpenFailureKeepsItsReason) {
    gsmtest::resetModuleState();
    testsupport::ScopedFakeUi ui;
    testsupport::TempAppDir dir;
    QSerialPortLink link;
    const QString missing = dir.filePath(QStringLiteral("no-such-tty"));
    link.setDeviceOverride(1, missing);
    GSM_SetSerialLink(&link);
    EXPECT_FALSE(GSM_OpenModem());
    const QString &openError = gsm::driver().Rs232.sOpenError;
    EXPECT_TRUE(openError.startsWith(missing)) << openError.toStdString();
    EXPECT_GT(openError.size(), missing.size() + 2) << "the reason follows the device";
    // The caller shows its own message for a port that does not open.
    EXPECT_TRUE(ui.messages().empty());
    GSM_SetSerialLink(nullptr);
    gsmtest::resetModuleState();
}

// The far end of the line goes away while the port is open: the device error
// reaches the user once.
TEST(SerialLinkErrors, DeviceErrorOfARealPortReachesTheUser) {
    gsmtest::resetModuleState();
    testsupport::ScopedFakeUi ui;
    QSerialPortLink link;
    auto peer = std::make_unique<testsupport::PtyPeer>();
    ASSERT_TRUE(peer->isOpen());
    link.setDeviceOverride(1, peer->slavePath());
    ASSERT_TRUE(RS232_Open(&link, 1));
    peer.reset();
    testsupport::waitUntil([&] { return !ui.messages().empty(); }, 3000);
    RS232_Write(QByteArray("AT\r"));
    testsupport::waitUntil([&] { return ui.messages().size() > 1; }, 200);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.last().text.contains(link.deviceFor(1)));
    RS232_Close();
    gsmtest::resetModuleState();
}

// A log that cannot be written: the message is still taken and the SMS still
// leaves the send queue; the user hears of each log once.
TEST_F(DriverFake, UnwritableLogsAreShownOnceAndChangeNothingElse) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    testsupport::ScopedFakeUi ui;
    gsmtest::LogFailureMessages meldungen;
    for (const char *log : {"SMS Receive.txt", "SMS Send.txt"})
        ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(log)));

    const QString pdu = SimModem::deliverPdu("491701111111", QByteArray("\x02\x01", 2));
    const QString pdu2 = SimModem::deliverPdu("491701111111", QByteArray("\x02\x02", 2));
    Gsm.iPendingCmd = GSM_PENDING_CMGL0;
    Gsm.sRxText = QStringLiteral("\r\n+CMGL: 1,0,,%1\r\n%2\r\n+CMGL: 2,0,,%1\r\n%3\r\n\r\nOK\r\n")
                      .arg(SimModem::tpduLength(pdu))
                      .arg(pdu, pdu2);
    for (int i = 0; i < 3; ++i)
        GSM_OnCMGL();
    EXPECT_EQ(GSM_RcvQueueCount(), 2);
    EXPECT_TRUE(gsm::driver().Queues.bSimDelete[1]);
    EXPECT_TRUE(gsm::driver().Queues.bSimDelete[2]);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("SMS Receive.txt")));

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(GSM_SendSMS(QStringLiteral("491711234567,Hallo")));
        Gsm.RegState = GSM_REG_HOME;
        Gsm.iInitStep = 12;
        Gsm.iPendingCmd = GSM_PENDING_NONE;
        GSM_Poll();
        answer(QStringLiteral("\r\n+CMGS: 4\r\n\r\nOK\r\n"));
        EXPECT_EQ(Gsm.SendState, GSM_SEND_SENT);
        EXPECT_EQ(GSM_SendQueueCount(), 0);
    }
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("SMS Send.txt")));
}

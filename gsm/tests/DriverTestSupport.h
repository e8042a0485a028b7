#pragma once
// Fixtures of the modem driver tests: the driver on an in-memory port (the
// test writes the modem's answers into the reply text) and the driver on a
// real serial port (QSerialPortLink on a pty) with the simulated modem at the
// far end, ticked by the test.
#include <gtest/gtest.h>

#include <QStringList>

#include "GsmTestSupport.h"
#include "gsm/Driver.h"
#include "gsm/GsmDriver.h"
#include "platform/Waiter.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/ScopedUserSettings.h"
#include "testsupport/SimModem.h"
#include "testsupport/WaitUntil.h"

namespace drivertest {

inline void resetDriverState() {
    gsmtest::resetModuleState();
    GSM_SetRcvUploadHandler({});
    GSM_SetDataCallResetHandler({});
    GSM_SetSerialLink(nullptr);
    GSM_SetComPort(1);
    GSM_SetPin(QString());
    GSM_SetSMSC(QStringLiteral("491710760000"));
    GSM_SetServiceNumber(QStringLiteral("4917100200300"));
}

// A received SMS-DELIVER of the simulated modem from `sender` with `data`.
inline QString storedPdu(const QString &sender, const QByteArray &data,
                         const QString &stamp = QStringLiteral("240315143000")) {
    return testsupport::SimModem::deliverPdu(sender, data, stamp);
}

// The receive record the decoder makes of storedPdu(sender, data, stamp).
inline QString rcvRecordPrefix(const QString &sender, const QByteArray &data,
                               const QString &stamp = QStringLiteral("240315143000")) {
    return sender + QLatin1Char(',') + QString::fromLatin1(data.toHex().toUpper()) +
           QLatin1Char(',') + stamp + QLatin1Char(',');
}

inline QStringList rcvQueue() {
    QStringList out;
    while (GSM_RcvQueueCount() > 0)
        out << GSM_GetRcvMsg();
    return out;
}

// The driver opened on an in-memory port; the test plays the modem by
// putting its answers into sRxText.
class DriverFake : public ::testing::Test {
protected:
    void SetUp() override {
        resetDriverState();
        GSM_LoadQueues();
        GSM_SetSerialLink(&link);
        GSM_SetPin(QStringLiteral("1234"));
        ASSERT_TRUE(GSM_OpenModem());
        // The modem has answered the "AT".
        gsm::driver().Gsm.iPendingCmd = 0;
        link.clearWritten();
    }
    void TearDown() override {
        resetDriverState();
        GSM_LoadQueues();
    }

    // Command lines written since the last clearWritten(), without their
    // carriage returns.
    QStringList lines() const {
        QStringList out =
            QString::fromLatin1(link.written).split(QLatin1Char('\r'), Qt::SkipEmptyParts);
        return out;
    }
    // A tick after which the modem's answer `reply` has arrived.
    void answer(const QString &reply) {
        gsm::driver().Gsm.sRxText += reply;
        GSM_Poll();
    }

    testsupport::TempAppDir dir;
    testsupport::ScopedFakeMainServices services;
    FakeSerialLink link;
};

// The driver on QSerialPortLink over a pty, the simulated modem at the far end.
class DriverPty : public ::testing::Test {
protected:
    void SetUp() override {
        resetDriverState();
        GSM_LoadQueues();
        ASSERT_TRUE(sim.isOpen());
        link.setDeviceOverride(1, sim.slavePath());
        QObject::connect(&link, &SerialLink::commEvent, [](int e) { MSComm1_OnComm(e); });
        GSM_SetInputHandler([this](const QByteArray &bytes) {
            received += bytes.size();
            GSM_AppendInput(bytes);
            // What the modem input parser does with a directly delivered SMS.
            while (GSM_OnCMT()) {
            }
        });
        GSM_SetSerialLink(&link);
        GSM_SetComPort(1);
        GSM_SetPin(QStringLiteral("1234"));
        services.revision = 45;
        sim.setSimPin(QStringLiteral("1234"));
    }
    void TearDown() override {
        RS232_Close();
        resetDriverState();
        GSM_LoadQueues();
    }

    void open(int type) {
        GSM_SetModemTyp(type);
        sim.setModemType(type);
        ASSERT_TRUE(GSM_OpenModem());
        settle();
    }
    // The simulated modem answers what the driver wrote, and its answer
    // reaches the reply text.
    void settle() {
        sim.service(0);
        testsupport::waitUntil([this] { return received >= sim.bytesSent(); }, 5000);
        ASSERT_EQ(received, sim.bytesSent()) << "the modem's answer did not arrive";
    }
    void tick() {
        GSM_Poll();
        settle();
    }
    // Ticks until `done` holds; false when it did not within `maxTicks`.
    template <typename F>
    bool tickUntil(F done, int maxTicks = 400) {
        for (int i = 0; i < maxTicks; ++i) {
            if (done())
                return true;
            tick();
        }
        return done();
    }
    // Ticks until the set-up is through and the cycle has begun.
    bool tickThroughSetup() {
        return tickUntil([this] { return commandCount("AT+CMGL=0") > 0; });
    }
    // Ticks until the driver is registered (answer to "AT+CREG?").
    bool tickUntilRegistered() {
        return tickUntil(
            [] { return gsm::driver().Gsm.RegState == 3 || gsm::driver().Gsm.RegState == 4; });
    }
    int commandCount(const QByteArray &cmd) const { return sim.commands().count(cmd); }
    int commandCountStartingWith(const QByteArray &prefix) const {
        int n = 0;
        for (const QByteArray &c : sim.commands())
            n += c.startsWith(prefix) ? 1 : 0;
        return n;
    }

    testsupport::TempAppDir dir;
    testsupport::ScopedUserSettings settings;
    testsupport::ScopedFakeMainServices services;
    testsupport::SimModem sim;
    QSerialPortLink link;
    qint64 received = 0;
};

}  // namespace drivertest

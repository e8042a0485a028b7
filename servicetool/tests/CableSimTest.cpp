// The cable protocol over a real serial device against the simulated sensor:
// frames byte for byte against the sensor's log, the reply search over every
// way an answer can arrive, pauses, the one output queue and reopening.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "platform/Waiter.h"
#include "servicetool/SensorLink.h"
#include "testsupport/SimCableSensor.h"

namespace {

using testsupport::SimCableSensor;

constexpr int kWaitMs = 3000;

// Pauses on for the lifetime of the object.
struct ScopedPauses {
    ScopedPauses() : previous(platform::pausesEnabled()) { platform::setPausesEnabled(true); }
    ~ScopedPauses() { platform::setPausesEnabled(previous); }
    bool previous;
};

class CableSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        port.setDeviceOverride(1, sim.slavePath());
        // Generous on a busy machine; the tests of a missing answer shorten it.
        link.setReadTimeoutMs(3000);
        ASSERT_EQ(link.Open_ComPort(1), int(SensorLink::PortOpened));
        ASSERT_TRUE(sim.waitForCommand("Z", kWaitMs));
        ASSERT_TRUE(waitUntil([&]() { return sim.commandMode(); }));
        sim.clearLog();
    }

    template <typename F>
    bool waitUntil(F done, int ms = kWaitMs) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            platform::pumpEvents();
            QThread::msleep(1);
        }
        return true;
    }

    SimCableSensor sim;
    QSerialPortLink port{sensorLineSettings()};
    SentuneState state;
    ShowInput input{state};
    SensorLink link{port, input, state};
};

TEST_F(CableSimTest, ReadSendsEachByteAndFindsTheAnswer) {
    sim.setEeprom(0x110, 0x3A);
    EXPECT_EQ(link.EEprom_Read(0x110), std::optional<quint8>(58));
    EXPECT_EQ(sim.received(), QByteArray("ER0110"));
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{"ER0110"}));
    EXPECT_TRUE(input.monitor().endsWith(QStringLiteral("ER0110:3A\r\n")));
}

// The port of the fixture with the time of every write noted, so the pause
// is measured where the tool makes it, not where a busy machine happens to
// schedule the sensor's thread.
class StampedLink : public SerialLink {
public:
    explicit StampedLink(SerialLink &inner) : m_inner(inner) { m_clock.start(); }
    bool open(int port) override { return m_inner.open(port); }
    void close() override { m_inner.close(); }
    bool isOpen() const override { return m_inner.isOpen(); }
    qint64 outBufferCount() override { return m_inner.outBufferCount(); }
    void write(const QByteArray &data) override {
        stamps.append({m_clock.nsecsElapsed() / 1000, data});
        m_inner.write(data);
    }
    QByteArray readAll() override { return m_inner.readAll(); }
    QList<QPair<qint64, QByteArray>> stamps;

private:
    SerialLink &m_inner;
    QElapsedTimer m_clock;
};

TEST_F(CableSimTest, WritesReachTheSensorWholeAndAtLeast20msApart) {
    ScopedPauses pauses;
    StampedLink stamped(port);
    SentuneState writerState;
    ShowInput writerInput{writerState};
    SensorLink writer{stamped, writerInput, writerState};
    writer.EEprom_Write(0x2C2, 5);
    writer.RAM_Write(0x180, 1);
    writer.EEprom_Write(0x2C3, 0xFE);
    ASSERT_TRUE(sim.waitForEntries(3, kWaitMs));
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{"EW02C2:05", "MW0180:01", "EW02C3:FE"}));
    EXPECT_EQ(sim.eeprom(0x2C2), 5);
    EXPECT_EQ(sim.eeprom(0x2C3), 0xFE);
    EXPECT_EQ(sim.ram(0x180), std::optional<quint8>(1));

    // Each command's last byte and the next command's first byte.
    ASSERT_EQ(stamped.stamps.size(), 27);
    for (int next : {9, 18}) {
        EXPECT_EQ(stamped.stamps[next - 1].second.size(), 1);
        EXPECT_GE(stamped.stamps[next].first - stamped.stamps[next - 1].first, 20000) << next;
    }
}

TEST_F(CableSimTest, EveryReplyIsFoundWhateverWayItArrives) {
    const struct {
        SimCableSensor::Delivery how;
        const char *name;
    } modes[] = {
        {SimCableSensor::Delivery::Whole, "whole"},
        {SimCableSensor::Delivery::ByteByByte, "byte by byte"},
        {SimCableSensor::Delivery::Merged, "merged with the next reply"},
        {SimCableSensor::Delivery::TrailingGarbage, "trailing garbage"},
        {SimCableSensor::Delivery::NulInside, "byte 0 inside"},
    };
    const int cells[] = {0x000, 0x110, 0x2C2, 0x7FF};
    for (int i = 0; i < 4; ++i)
        sim.setEeprom(cells[i], static_cast<quint8>(0x11 * (i + 1) + 0x40));
    for (const auto &m : modes) {
        sim.setDelivery(m.how);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(link.EEprom_Read(cells[i]), std::optional<quint8>(0x11 * (i + 1) + 0x40))
                << m.name << " cell " << cells[i];
        }
        // The same cell twice: the second read takes its own reply.
        sim.setEeprom(0x110, 0x01);
        EXPECT_EQ(link.EEprom_Read(0x110), std::optional<quint8>(0x01)) << m.name;
        sim.setEeprom(0x110, 0x62);

        // A dropped answer is no answer, and the next read works.
        link.setReadTimeoutMs(300);
        sim.dropAnswers(1);
        EXPECT_EQ(link.EEprom_Read(0x2C2), std::nullopt) << m.name;
        EXPECT_EQ(link.EEprom_Read(0x2C2), std::optional<quint8>(0x73)) << m.name;
        link.setReadTimeoutMs(3000);
    }
}

TEST_F(CableSimTest, ADelayedAnswerWithinTheWaitIsStillTaken) {
    sim.setEeprom(0x120, 0x08);
    sim.setAnswerDelayMs(300);
    EXPECT_EQ(link.EEprom_Read(0x120), std::optional<quint8>(0x08));
    sim.setAnswerDelayMs(0);
}

TEST_F(CableSimTest, QueryDuringASlowWriteReachesTheSensorWhole) {
    // Timer queries fire while the write lets events run between its bytes.
    QTimer ticks;
    int sent = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&]() {
        if (sent < 3) {
            link.sendSingle("MUS");
            ++sent;
        }
    });
    ticks.start(0);
    link.EEprom_Write(0x2C2, 5);
    link.RAM_Write(0x180, 1);
    sim.setEeprom(0x110, 0x3A);
    EXPECT_EQ(link.EEprom_Read(0x110), std::optional<quint8>(0x3A));
    ticks.stop();
    ASSERT_EQ(sent, 3);
    ASSERT_TRUE(sim.waitForEntries(6, kWaitMs));
    QList<QByteArray> commands;
    for (const auto &e : sim.log()) {
        EXPECT_TRUE(e.valid) << e.command.constData();
        if (e.command != "MUS")
            commands.append(e.command);
    }
    EXPECT_EQ(commands, (QList<QByteArray>{"EW02C2:05", "MW0180:01", "ER0110"}));
}

TEST_F(CableSimTest, PortOpensClosesAndReopensOnOneLine) {
    for (int round = 0; round < 3; ++round) {
        port.close();
        EXPECT_FALSE(port.isOpen());
        sim.clearLog();
        ASSERT_EQ(link.Open_ComPort(1), int(SensorLink::PortOpened)) << round;
        ASSERT_TRUE(sim.waitForCommand("Z", kWaitMs)) << round;
        sim.setEeprom(0x100 + round, static_cast<quint8>(round));
        EXPECT_EQ(link.EEprom_Read(0x100 + round), std::optional<quint8>(round)) << round;
    }
}

TEST_F(CableSimTest, SensorThatStopsReadingOrHangsUpGivesNoAnswerAndNoHang) {
    link.setReadTimeoutMs(300);
    link.setDrainTimeoutMs(500);
    sim.setReading(false);
    EXPECT_EQ(link.EEprom_Read(0x110), std::nullopt);
    sim.setReading(true);
    EXPECT_TRUE(waitUntil([&]() { return sim.received().contains("ER0110"); }));

    sim.hangUp();
    EXPECT_EQ(link.EEprom_Read(0x111), std::nullopt);
    link.EEprom_Write(0x111, 1);
    EXPECT_FALSE(state.bIsEpromRead);
}

TEST_F(CableSimTest, SensorLeavesCommandModeWithPowerOff) {
    state.bIsCommandMode = true;
    link.sendSingle("MO");
    EXPECT_TRUE(waitUntil([&]() { return !state.bIsCommandMode; }));
    EXPECT_FALSE(sim.commandMode());
    // Outside command mode it answers nothing but the wake.
    link.setReadTimeoutMs(200);
    EXPECT_EQ(link.EEprom_Read(0x110), std::nullopt);
}

}  // namespace

namespace {

TEST_F(CableSimTest, SimulatedSensorParsesTheCommandTable) {
    // The clock set register by register, then reported.
    for (const char *cmd : {"MUW27:07", "MUW26:15", "MUW25:03", "MUW24:01", "MUW23:14", "MUW22:05",
                            "MUW21:09", "MUW20:80", "MUW10:DC"})
        link.Sende_Zeile_Slow(QString::fromLatin1(cmd));
    link.sendSingle("MUS");
    EXPECT_TRUE(waitUntil(
        [&]() { return input.monitor().contains(QStringLiteral("MUS01.03.15 07 14:05:09\r\n")); }));
    link.Sende_Zeile_Slow(QStringLiteral("DJD0"));
    link.Sende_Zeile(QStringLiteral("DLE:023F400008086F\r:00000001FF\r"));
    link.Sende_Zeile_Slow(QStringLiteral("Q"));
    link.Sende_Zeile_Slow(QStringLiteral("EW01"));
    link.Sende_Zeile_Slow(QStringLiteral("Z"));
    ASSERT_TRUE(sim.waitForEntries(16, kWaitMs));
    QList<QByteArray> valid, invalid;
    for (const auto &e : sim.log())
        (e.valid ? valid : invalid).append(e.command);
    EXPECT_EQ(valid.mid(10), (QList<QByteArray>{"DJD0", "DLE", ":023F400008086F", ":00000001FF"}));
    EXPECT_EQ(invalid, (QList<QByteArray>{"Q", "EW01Z"}));
    // Every byte comes back as its echo.
    EXPECT_TRUE(waitUntil([&]() { return input.monitor().contains(QStringLiteral("DJD0DLE")); }));
}

}  // namespace

// Data calls end to end: the driver on a real serial port (a pty), the
// simulated modem at the far end and the simulated sensor calling through it.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "DataCallTestSupport.h"
#include "FirmwareTestSupport.h"
#include "gsm/Driver.h"
#include "gsm/Firmware.h"

using namespace datacalltest;
using testsupport::SimSensor;

namespace {

QByteArray fileHeader(const QString &serialLine) {
    return SimSensor::recordingHeader(serialLine, 0x10000, 0x1FFFF).chopped(2);
}

}  // namespace

// A recording of three blocks and a short rest: each block is acknowledged
// in turn, the recording lands byte for byte in "Download", it is handed to
// the decoder once, and the next call of the sensor gets the next number.
TEST_F(DataCallPty, RecordingIsAcknowledgedBlockByBlockAndStored) {
    openReady();
    const QByteArray data = recordingBytes(3 * 8192 + 1000, 3);
    SimSensor::Call call;
    call.recording = data;
    sensor.call(call);
    ASSERT_TRUE(runCall());
    EXPECT_EQ(sensor.acks(), (QList<QByteArray>{"2000OK\r\n", "4000OK\r\n", "6000OK\r\n"}));
    EXPECT_TRUE(sensor.afterHandshake().startsWith("2000OK\r\n4000OK\r\n6000OK\r\n"));

    const QString first = dir.filePath(QStringLiteral("Download/12345-1.txt"));
    EXPECT_EQ(gsm::driver().DataCall.sDownloadFile, first);
    EXPECT_TRUE(sameBytes(dir.readFile(QStringLiteral("Download/12345-1.txt")),
                          expectedRecordingFile(fileHeader(call.serialLine), data)));
    QCoreApplication::processEvents();
    EXPECT_EQ(decoded, QStringList{first});

    // The driver goes on with its cycle.
    const int listings = commandCount("AT+CMGL=0");
    ASSERT_TRUE(tickUntil([&] { return commandCount("AT+CMGL=0") > listings; }));

    // The same sensor again, ending with a lower-case "no carrier".
    call.recording = recordingBytes(100, 4);
    call.noCarrier = "no carrier";
    sensor.call(call);
    ASSERT_TRUE(runCall());
    EXPECT_EQ(downloadFiles(), (QStringList{"12345-1.txt", "12345-2.txt"}));
    EXPECT_TRUE(sameBytes(dir.readFile(QStringLiteral("Download/12345-2.txt")),
                          expectedRecordingFile(fileHeader(call.serialLine), call.recording)));
}

// A block with a wrong sum is not acknowledged; the sensor gives up and the
// data received stays in the file.
TEST_F(DataCallPty, BlockWithAWrongSumIsNotAcknowledged) {
    openReady();
    const QByteArray data = recordingBytes(3 * 8192, 8);
    SimSensor::Call call;
    call.recording = data;
    call.badSumBlock = 1;
    call.ackPatience = 10;
    sensor.call(call);
    ASSERT_TRUE(runCall());
    EXPECT_EQ(sensor.acks(), QList<QByteArray>{"2000OK\r\n"});
    EXPECT_TRUE(sameBytes(dir.readFile(QStringLiteral("Download/12345-1.txt")),
                          expectedRecordingFile(fileHeader(call.serialLine), data.left(2 * 8192))));
}

TEST_F(DataCallPty, SerialOfTheHeaderStaysInsideDownload) {
    openReady();
    SimSensor::Call call;
    call.serialLine = QStringLiteral("SERIAL: 0../xy");
    call.recording = recordingBytes(40);
    sensor.call(call);
    ASSERT_TRUE(runCall());
    EXPECT_EQ(gsm::driver().DataCall.sSensorSerial, QStringLiteral("../xy"));
    EXPECT_EQ(downloadFiles(), QStringList{"xy-1.txt"});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("xy-1.txt"))));
}

// A firmware request: the sensor gets exactly the page records, the page
// table and the end record, then says "Upload=OK"; no recording is written.
TEST_F(DataCallPty, FirmwareUploadReachesTheSensorByteForByte) {
    const fwtest::Image img = fwtest::pages(0x40, 0x45);
    dir.writeFile(QStringLiteral("Upload/VL990629_100101.obj"), fwtest::hexFile(img));
    dir.writeFile(QStringLiteral("Upload/VL990629_991231.obj"),
                  fwtest::hexFile(fwtest::pages(0x50, 0x50)));
    openReady();
    SimSensor::Call call;
    call.kind = SimSensor::Kind::Upload;
    sensor.call(call);
    ASSERT_TRUE(runCall());

    const QByteArray expected = fwtest::uploadBytes(img);
    const QByteArray got = sensor.afterHandshake();
    EXPECT_TRUE(sameBytes(got.left(expected.size()), expected));
    EXPECT_EQ(got.mid(expected.size()), QByteArray("AT\r")) << "then only the end of the call";
    EXPECT_EQ(got.count(":10"), 96 + 4);
    EXPECT_TRUE(downloadFiles().isEmpty());
    EXPECT_FALSE(gsm::driver().DataCall.bUploadSession);
    EXPECT_TRUE(decoded.isEmpty());
}

// A firmware file with one bad record: nothing reaches the sensor, and the
// call ends after the quiet wait.
TEST_F(DataCallPty, CorruptFirmwareSendsNothing) {
    QByteArray file = fwtest::hexFile(fwtest::pages(0x40, 0x42));
    file.replace(file.indexOf(":104100"), 1, "?");
    dir.writeFile(QStringLiteral("Upload/VL990629_100101.obj"), file);
    openReady();
    SimSensor::Call call;
    call.kind = SimSensor::Kind::Upload;
    sensor.call(call);
    for (int i = 0; i < 20 && !gsm::driver().DataCall.bUploadSession; ++i)
        callTick();
    ASSERT_TRUE(gsm::driver().DataCall.bCallKind);
    EXPECT_EQ(ui.messages().size(), 1u);
    ASSERT_TRUE(tickUntil([] { return !GSM_IsDataCall(); }, GSM_DATACALL_WAIT_TICKS + 5));
    sensor.service(0);
    EXPECT_FALSE(sensor.afterHandshake().contains(':'))
        << sensor.afterHandshake().left(80).toStdString();
    // The sensor hangs up at last; the modem answers again.
    sim.hangUp();
    settle();
    EXPECT_TRUE(tickUntil(
        [] { return gsm::driver().Gsm.iPendingCmd == 0 && gsm::driver().Gsm.ModemState == 2; }));
}

// A caller who gives up before the modem answers: no "NO CARRIER" comes, the
// call ends after the quiet wait and the driver goes on polling.
TEST_F(DataCallPty, CallThatNeverConnectsEndsAndTheDriverGoesOn) {
    openReady();
    SimSensor::Call call;
    call.answer = false;
    sensor.call(call);
    for (int i = 0; i < 5; ++i)
        callTick();
    ASSERT_EQ(sensor.state(), SimSensor::State::Silent);
    ASSERT_TRUE(GSM_IsDataCall());
    const int listings = commandCount("AT+CMGL=0");
    int ticks = 0;
    while (GSM_IsDataCall() && ticks < 200) {
        tick();
        ++ticks;
    }
    EXPECT_FALSE(GSM_IsDataCall());
    EXPECT_LE(ticks, GSM_DATACALL_WAIT_TICKS);
    EXPECT_TRUE(tickUntil([&] { return commandCount("AT+CMGL=0") > listings; }));
    EXPECT_EQ(gsm::driver().Gsm.ModemState, 2);
}

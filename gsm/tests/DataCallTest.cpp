// The modem input parser and the sensors' data calls on an in-memory port:
// the modem's bytes go through the port event, the test ticks the driver.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "DataCallTestSupport.h"
#include "gsm/Driver.h"

using namespace datacalltest;
using testsupport::SimSensor;

namespace {

const QByteArray kHeader =
    SimSensor::recordingHeader(QStringLiteral("SERIAL: 012345"), 0x10000, 0x1FFFF);
// The header as it stands in the file: up to and including "Data".
const QByteArray kFileHeader = kHeader.left(kHeader.size() - 2);

}  // namespace

TEST(DataCallAck, ByteCountAsFourHexDigits) {
    const struct {
        qint32 count;
        const char *ack;
    } cases[] = {
        {0x2000, "2000OK\r\n"}, {0x4000, "4000OK\r\n"}, {0x12000, "2000OK\r\n"},
        {5, "0005OK\r\n"},      {0, "0000OK\r\n"},      {0xFFFF, "FFFFOK\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GSM_BlockAck(c.count), QString::fromLatin1(c.ack)) << c.count;
}

TEST(DataCallFileName, SerialKeepsLettersAndDigitsOnly) {
    const struct {
        const char *serial;
        const char *name;
    } cases[] = {
        {"12345", "12345"}, {"../x", "x"}, {"..\\..", ""},         {"a/b:c*", "abc"},
        {"AB 12", "AB12"},  {"", ""},      {"\xE4\xF6\x01\r", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GSM_SerialForFileName(QString::fromLatin1(c.serial)), QString::fromLatin1(c.name))
            << c.serial;
}

TEST_F(DataCallFake, ReadyIsAnsweredOnTheNextTick) {
    feed("\r\nRING\r\n");
    EXPECT_TRUE(GSM_IsDataCall());
    EXPECT_EQ(gsm::driver().Gsm.iPendingCmd, 0);
    feed("\r\nCONNECT 9600\r\n");
    feed("Read");
    EXPECT_FALSE(gsm::driver().DataCall.bReadyAnswered);
    feed("y?\r\n");
    EXPECT_TRUE(gsm::driver().DataCall.bReadyAnswered);
    EXPECT_EQ(gsm::driver().Gsm.iPendingCmd, GSM_PENDING_DATACALL);
    EXPECT_TRUE(link.written.isEmpty()) << "answered on the tick, not in the serial event";
    tick();
    EXPECT_EQ(link.written, QByteArray("OK\r\n"));
    tick();
    EXPECT_EQ(link.written, QByteArray("OK\r\n")) << "once";
}

// A block of 8192 bytes and its sum: acknowledged on the tick after the one
// that took the data; a wrong sum gets no answer.
TEST_F(DataCallFake, BlockWithItsSumIsAcknowledged) {
    for (const bool good : {true, false}) {
        SCOPED_TRACE(good);
        clearCallState();
        startRecording();
        link.clearWritten();
        const QByteArray block = recordingBytes(8192, good ? 1 : 2);
        feed(SimSensor::stream(block, good ? -1 : 0));
        tick();
        EXPECT_TRUE(link.written.isEmpty());
        tick();
        EXPECT_EQ(link.written, good ? QByteArray("2000OK\r\n") : QByteArray());
        EXPECT_EQ(gsm::driver().DataCall.lRecordedBytes, 8192) << "a bad block stays in the buffer";
        EXPECT_EQ(gsm::driver().DataCall.bytRecording.left(8192), block);
        feed("\r\nNO CARRIER\r\n");
        EXPECT_FALSE(GSM_IsDataCall());
    }
}

// The file holds the header, a line end and 32 hex digits per 16 bytes up to
// the line holding the byte after the last: a whole number of lines gets one
// line of zeros more, and a call without data still one line.
TEST_F(DataCallFake, RecordingFileLayout) {
    for (const int n : {0, 1, 15, 16, 17, 32, 8192, 8200}) {
        SCOPED_TRACE(n);
        testsupport::TempAppDir appDir;
        clearCallState();
        startRecording();
        const QByteArray data = recordingBytes(n, n + 7);
        feed(SimSensor::stream(data));
        tick();
        feed("\r\nNO CARRIER\r\n");
        const QString path = appDir.filePath(QStringLiteral("Download/12345-1.txt"));
        EXPECT_EQ(gsm::driver().DataCall.sDownloadFile, path);
        EXPECT_TRUE(sameBytes(appDir.readFile(QStringLiteral("Download/12345-1.txt")),
                              expectedRecordingFile(kFileHeader, data)));
    }
    // Thirty-two bytes: two lines of data and one of zeros.
    const QByteArray f = expectedRecordingFile(kFileHeader, recordingBytes(32));
    EXPECT_EQ(f.count("\r\n") - kFileHeader.count("\r\n") - 1, 3);
    EXPECT_TRUE(f.endsWith(QByteArray(32, '0') + "\r\n"));
}

TEST_F(DataCallFake, FileNumbersAndSerials) {
    DataCallState &DataCall = gsm::driver().DataCall;
    struct Call {
        QByteArray header;  // empty: a call that delivers nothing after "Ready?"
        bool clip;
        const char *file;
        const char *serial;
    } calls[] = {
        {kHeader, true, "12345-1.txt", "12345"},
        {kHeader, true, "12345-2.txt", "12345"},
        // No "Reg" in the header: the serial stays as it was, empty after a "+CLIP:".
        {"SERIAL: 054321\r\nData\r\n", true, "-1.txt", ""},
        {"SERIAL: 054321\r\nData\r\n", true, "-2.txt", ""},
        // Without "+CLIP:" the serial of the call before is kept.
        {kHeader, true, "12345-3.txt", "12345"},
        {"SERIAL: 054321\r\nData\r\n", false, "12345-4.txt", "12345"},
        // A serial that is no file name stays inside "Download".
        {SimSensor::recordingHeader(QStringLiteral("SERIAL: 0../xy"), 0x10000, 0x1FFFF), true,
         "xy-1.txt", "../xy"},
        {SimSensor::recordingHeader(QStringLiteral("SERIAL: 0..\\.."), 0x10000, 0x1FFFF), true,
         "-3.txt", "..\\.."},
        // No data at all.
        {QByteArray(), true, "-4.txt", ""},
    };
    for (const Call &c : calls) {
        SCOPED_TRACE(c.file);
        feed("\r\nRING\r\n");
        if (c.clip)
            feed("\r\n+CLIP: \"491701234567\",145\r\n");
        feed("\r\nCONNECT 9600\r\n");
        feed("Ready?\r\n");
        tick();
        if (!c.header.isEmpty()) {
            feed(c.header);
            tick();
            feed(QByteArray(20, '\x33'));
            tick();
        }
        feed("\r\nNO CARRIER\r\n");
        EXPECT_EQ(DataCall.sSensorSerial, QString::fromLatin1(c.serial));
        EXPECT_EQ(QFileInfo(DataCall.sDownloadFile).fileName(), QString::fromLatin1(c.file));
        EXPECT_EQ(QFileInfo(DataCall.sDownloadFile).absolutePath(),
                  QDir(downloadDir()).absolutePath());
    }
    EXPECT_EQ(downloadFiles().size(), static_cast<int>(std::size(calls)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{})
        << "nothing beside the folder";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("xy-1.txt"))));
    // The call without data: the (empty) header and one line of zeros.
    EXPECT_TRUE(sameBytes(downloadFile(QStringLiteral("-4.txt")),
                          QByteArray("\r\n") + QByteArray(32, '0') + "\r\n"));
}

TEST_F(DataCallFake, HeaderFieldsOfARecording) {
    DataCallState &DataCall = gsm::driver().DataCall;
    startRecording(SimSensor::recordingHeader(QStringLiteral("SERIAL: 077777"), 0x10000, 0x11F00));
    EXPECT_TRUE(DataCall.bCallKind);
    EXPECT_FALSE(DataCall.bUploadSession);
    EXPECT_EQ(DataCall.sSensorSerial, QStringLiteral("77777"));
    EXPECT_EQ(DataCall.lRegStart, 0x10000);
    EXPECT_EQ(DataCall.lRegEnd, 0x11F00);
    EXPECT_EQ(progress.maximum(), 0x1F00 + 128);
    EXPECT_EQ(
        DataCall.sCallHeader.toLatin1(),
        SimSensor::recordingHeader(QStringLiteral("SERIAL: 077777"), 0x10000, 0x11F00).chopped(2));
    EXPECT_TRUE(gsm::driver().Gsm.sRxText.isEmpty());
}

TEST_F(DataCallFake, WindowTextsOfACall) {
    feed("\r\nRING\r\n");
    EXPECT_EQ(dlgText(), QStringLiteral("Anruf !"));
    EXPECT_TRUE(progress.isVisible());
    EXPECT_TRUE(progress.barVisible());
    feed("\r\n+CLIP: \"491701234567\",145\r\n");
    EXPECT_EQ(gsm::driver().Gsm.sCallerNumber, QStringLiteral("491701234567"));
    EXPECT_TRUE(shownTexts(progress).contains(QStringLiteral("Anruf von :  +491701234567")))
        << shownTexts(progress).join(QLatin1Char('|')).toStdString();
    // "RING" is still in the collected text: its own text follows.
    EXPECT_EQ(dlgText(), QStringLiteral("Anruf : 491701234567"));
    feed("\r\nCONNECT 9600\r\n");
    EXPECT_EQ(dlgText(), QStringLiteral("Verbindung mit : 491701234567"));
    feed("Ready?\r\n");
    tick();
    feed(kHeader);
    tick();
    feed(QByteArray(50, 'x'));
    tick();
    EXPECT_EQ(
        dlgText(),
        QStringLiteral("Registrierung von : 491701234567  Sensor: 12345\nEmpfangene Bytes : 50"));
    feed(QByteArray(60, 'x'));
    tick();
    EXPECT_TRUE(gsm::driver().DataCall.bRateStarted);
    EXPECT_TRUE(
        dlgText().startsWith(QStringLiteral("Registrierung von : 491701234567  Sensor: 12345\n"
                                            "Empfangene Bytes : 0    ")));
    EXPECT_TRUE(dlgText().endsWith(QStringLiteral(" Byte/s")));
    feed("\r\nNO CARRIER\r\n");
    EXPECT_TRUE(
        shownTexts(progress).contains(QStringLiteral("Dekodiere Registrierung von: 12345")));
    EXPECT_FALSE(progress.isVisible());

    // An unknown caller.
    clearCallState();
    feed("\r\n+CLIP: \"\",128\r\n");
    EXPECT_EQ(dlgText(), QStringLiteral("Anruf von : (unbekannt)"));
    EXPECT_FALSE(progress.barVisible());
    EXPECT_TRUE(GSM_IsDataCall());
    feed("\r\nCONNECT 9600\r\n");
    EXPECT_EQ(dlgText(), QStringLiteral("Verbindung mit : (unbekannt)"));
    feed("\r\nNO CARRIER\r\n");
}

// The call ends with "NO CARRIER" in any case, or with the sensor's "Upload=OK";
// in every case "AT" follows and the progress window goes.
TEST_F(DataCallFake, EndOfACall) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    for (const QByteArray end : {QByteArray("\r\nNO CARRIER\r\n"), QByteArray("\r\nno carrier\r\n"),
                                 QByteArray("No Carrier"), QByteArray("Upload=OK\r\n")}) {
        SCOPED_TRACE(end.toStdString());
        startRecording();
        link.clearWritten();
        feed(end);
        EXPECT_FALSE(GSM_IsDataCall());
        EXPECT_FALSE(gsm::driver().DataCall.bReadyAnswered);
        EXPECT_FALSE(gsm::driver().DataCall.bUploadSession);
        EXPECT_TRUE(Gsm.sCallerNumber.isEmpty());
        EXPECT_EQ(Gsm.iPendingCmd, GSM_PENDING_AT);
        EXPECT_EQ(link.written, QByteArray("AT\r"));
        EXPECT_TRUE(Gsm.sRxText.isEmpty());
        EXPECT_FALSE(progress.isVisible());
    }
    EXPECT_EQ(downloadFiles().size(), 4);

    // Outside a call: only "AT", no file.
    link.clearWritten();
    feed("\r\nNO CARRIER\r\n");
    EXPECT_EQ(link.written, QByteArray("AT\r"));
    EXPECT_EQ(downloadFiles().size(), 4);
}

TEST_F(DataCallFake, DataBeforeTheEndInTheSameChunkIsKept) {
    startRecording();
    const QByteArray data = recordingBytes(8192 + 300, 9);
    const QByteArray s = SimSensor::stream(data);
    feed(s.left(5000));
    tick();
    feed(s.mid(5000) + "\r\nNO CARRIER\r\n");
    EXPECT_TRUE(sameBytes(downloadFile(QStringLiteral("12345-1.txt")),
                          expectedRecordingFile(kFileHeader, data)));
}

TEST_F(DataCallFake, DecodingRunsAfterTheSerialEvent) {
    startRecording();
    feed(recordingBytes(100));
    tick();
    feed("\r\nNO CARRIER\r\n");
    EXPECT_TRUE(decoded.isEmpty()) << "not inside the serial event";
    QCoreApplication::processEvents();
    EXPECT_EQ(decoded, QStringList{gsm::driver().DataCall.sDownloadFile});
    QCoreApplication::processEvents();
    EXPECT_EQ(decoded.size(), 1);

    // No handler installed: written, not decoded.
    GSM_SetRecordingHandler({});
    startRecording();
    feed("\r\nNO CARRIER\r\n");
    QCoreApplication::processEvents();
    EXPECT_EQ(downloadFiles().size(), 2);
}

TEST_F(DataCallFake, RecordingThatCannotBeWritten) {
    dir.writeFile(QStringLiteral("Download"), "a file where the folder belongs");
    startRecording();
    feed(recordingBytes(100));
    tick();
    link.clearWritten();
    feed("\r\nNO CARRIER\r\n");
    QCoreApplication::processEvents();
    EXPECT_TRUE(decoded.isEmpty());
    EXPECT_TRUE(gsm::driver().DataCall.sDownloadFile.isEmpty());
    EXPECT_FALSE(GSM_IsDataCall());
    EXPECT_EQ(link.written, QByteArray("AT\r"));
}

TEST_F(DataCallFake, NewMessageIndicationAndDirectSms) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    Gsm.iIdleTicks = 40;
    Gsm.RegState = GSM_REG_NOT_REGISTERED;
    feed("\r\n+CMTI: \"SM\",3\r\n");
    EXPECT_EQ(Gsm.iIdleTicks, 0);
    EXPECT_EQ(Gsm.RegState, 3);

    const QString pdu = testsupport::SimModem::deliverPdu(QStringLiteral("491709876543"),
                                                          QByteArray("\x02\x01\xAA", 3));
    feed("\r\n+CMT: ,");
    feed(QByteArray::number(testsupport::SimModem::tpduLength(pdu)) + "\r\n" +
         pdu.left(10).toLatin1());
    EXPECT_EQ(GSM_RcvQueueCount(), 0) << "not before the PDU line is complete";
    feed(pdu.mid(10).toLatin1() + "\r\n");
    const QStringList queue = drivertest::rcvQueue();
    ASSERT_EQ(queue.size(), 1);
    EXPECT_TRUE(queue.first().startsWith(QStringLiteral("491709876543,0201AA,")))
        << queue.first().toStdString();
}

TEST_F(DataCallFake, UploadRequestSendsTheFirmware) {
    DataCallState &DataCall = gsm::driver().DataCall;
    dir.writeFile(QStringLiteral("Upload/VL990629_100101.obj"),
                  ":10400000000102030405060708090A0B0C0D0E0F38\r\n:00000001FF\r\n");
    connectCall();
    link.clearWritten();
    feed("SERIAL: 012345\r\nUpl");
    tick();
    EXPECT_FALSE(DataCall.bCallKind);
    feed("oad\r\n");
    tick();
    EXPECT_TRUE(DataCall.bCallKind);
    EXPECT_TRUE(DataCall.bUploadSession);
    EXPECT_FALSE(DataCall.bReadyAnswered);
    EXPECT_EQ(DataCall.sSensorSerial, QStringLiteral("12345"));
    EXPECT_EQ(progress.maximum(), 39000);
    EXPECT_EQ(dlgText(), QStringLiteral("Upload: 704 Bytes\nSensor: 12345"));
    ASSERT_EQ(link.writes.size(), 16 + 6);
    EXPECT_EQ(link.writes.first(), QByteArray(":10400000000102030405060708090A0B0C0D0E0F38\r"));
    EXPECT_EQ(link.writes.last(), QByteArray(":00000001FF\r"));

    feed("Upload=OK\r\n");
    EXPECT_FALSE(GSM_IsDataCall());
    EXPECT_FALSE(DataCall.bUploadSession);
    EXPECT_TRUE(downloadFiles().isEmpty()) << "an upload writes no recording";
}

// A call that rings but never connects, and a call that goes quiet, end after
// 50 ticks without a byte from the modem; the driver then goes on.
TEST_F(DataCallFake, QuietCallsEnd) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    struct Case {
        const char *what;
        std::function<void()> start;
        qint32 recorded;  // -1: no file
    };
    const std::vector<Case> cases = {
        {"rings, never connects",
         [this] { feed("\r\nRING\r\n\r\n+CLIP: \"491701234567\",145\r\n"); }, 0},
        {"connected, no Ready?", [this] { feed("\r\nRING\r\n\r\nCONNECT 9600\r\n"); }, 0},
        {"Ready? answered, no header",
         [this] {
             connectCall();
             feed("SERIAL: 01");
         },
         0},
        // (the line end in between is recording data)
        {"recording stops in a block",
         [this] {
             startRecording();
             feed(recordingBytes(3000));
         },
         3002},
        {"upload sent, sensor says nothing more",
         [this] {
             connectCall();
             feed("SERIAL: 012345\r\nUpload\r\nx");
         },
         -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempAppDir appDir;
        appDir.writeFile(QStringLiteral("Upload/VL990629_100101.obj"),
                         ":10400000000102030405060708090A0B0C0D0E0F38\r\n:00000001FF\r\n");
        clearCallState();
        Gsm.iPendingCmd = 0;
        c.start();
        tick();
        // Bytes in between start the wait again.
        ticks(20);
        feed("\r\n");
        ticks(GSM_DATACALL_WAIT_TICKS - 2);
        EXPECT_TRUE(GSM_IsDataCall());
        link.clearWritten();
        ticks(5);
        EXPECT_FALSE(GSM_IsDataCall());
        EXPECT_FALSE(gsm::driver().DataCall.bUploadSession);
        EXPECT_EQ(link.written, QByteArray("AT\r"));
        const QStringList files =
            QDir(appDir.filePath(QStringLiteral("Download"))).entryList(QDir::Files);
        if (c.recorded < 0) {
            EXPECT_TRUE(files.isEmpty());
        } else {
            EXPECT_EQ(files.size(), 1);
            EXPECT_EQ(gsm::driver().DataCall.lRecordedBytes, c.recorded);
        }
        // The modem answers; the driver is idle again and goes on polling.
        Gsm.sRxText += QLatin1String("\r\nOK\r\n");
        tick();
        EXPECT_EQ(Gsm.iPendingCmd, 0);
        link.clearWritten();
        ticks(3);
        EXPECT_EQ(Gsm.ModemState, 2);
        EXPECT_FALSE(link.written.isEmpty()) << "the set-up and polling cycle goes on";
    }
}

// Above 100000 received bytes the call is ended with the next chunk; the
// marker is not taken as data when a tick comes first.
TEST_F(DataCallFake, LongRecordingIsEndedAndFitsTheBuffer) {
    startRecording();
    const QByteArray data = recordingBytes(13 * 8192, 5);
    const QByteArray s = SimSensor::stream(data);
    qsizetype at = 0;
    while (at < s.size() && gsm::driver().Gsm.sRxText != QLatin1String("NO CARRIER")) {
        feed(s.mid(at, 1000));
        at += 1000;
        tick();
    }
    ASSERT_EQ(gsm::driver().Gsm.sRxText, QStringLiteral("NO CARRIER"));
    const qint32 stored = gsm::driver().DataCall.lRecordedBytes;
    EXPECT_GT(stored, 100000);
    EXPECT_LE(stored, GSM_RECORDING_SIZE);
    tick();
    tick();
    EXPECT_EQ(gsm::driver().DataCall.lRecordedBytes, stored) << "the end marker is no data";
    EXPECT_TRUE(GSM_IsDataCall());
    feed(s.mid(at, 1000));
    EXPECT_FALSE(GSM_IsDataCall());
    const QByteArray file = downloadFile(QStringLiteral("12345-1.txt"));
    // Only data bytes, in order (the sums are not stored).
    EXPECT_EQ(file, expectedRecordingFile(kFileHeader, data.left(stored)));
}

TEST_F(DataCallFake, BufferOverrunIsRefused) {
    startRecording();
    // Far more than the buffer holds, before a single tick takes it.
    const QByteArray data = recordingBytes(GSM_RECORDING_SIZE + 20000, 6);
    feed(SimSensor::stream(data));
    tick();
    EXPECT_EQ(gsm::driver().DataCall.lRecordedBytes, GSM_RECORDING_SIZE);
    EXPECT_EQ(gsm::driver().Gsm.sRxText, QStringLiteral("NO CARRIER"));
    feed("more");
    EXPECT_FALSE(GSM_IsDataCall());
    EXPECT_TRUE(sameBytes(downloadFile(QStringLiteral("12345-1.txt")),
                          expectedRecordingFile(kFileHeader, data.left(GSM_RECORDING_SIZE))));

    // The next call starts with a cleared buffer: its last line is padded
    // with zeros, not with the bytes of the call before.
    startRecording();
    feed(QByteArray(5, '\x01'));
    tick();
    feed("\r\nNO CARRIER\r\n");
    EXPECT_TRUE(sameBytes(downloadFile(QStringLiteral("12345-2.txt")),
                          expectedRecordingFile(kFileHeader, QByteArray(5, '\x01'))));
}

TEST_F(DataCallFake, OpeningAndResetClearTheCall) {
    DataCallState &DataCall = gsm::driver().DataCall;
    startRecording();
    DataCall.sAnswerText = QStringLiteral("2000OK\r\n");
    DataCall.bUploadSession = true;
    ASSERT_TRUE(GSM_OpenModem());
    EXPECT_FALSE(GSM_IsDataCall());
    EXPECT_FALSE(DataCall.bReadyAnswered);
    EXPECT_FALSE(DataCall.bUploadSession);
    EXPECT_TRUE(DataCall.sAnswerText.isEmpty());
}

// Random chunks of modem talk, sensor bytes and garbage with random ticks:
// nothing crashes, every call that ends leaves a whole file or none.
TEST_F(DataCallFake, RandomInputAndTicks) {
    const QList<QByteArray> pieces = {
        "\r\nRING\r\n",
        "\r\n+CLIP: \"491701234567\",145\r\n",
        "\r\n+CLIP: \"",
        "\r\nCONNECT 9600\r\n",
        "Ready?\r\n",
        "Ready?",
        kHeader,
        "SERIAL: 0../..\r\nReg\r\nData\r\n",
        "Upload\r\n",
        "Data\r\n",
        "\r\nNO CARRIER\r\n",
        "Upload=OK",
        "\r\n+CMTI: \"SM\",1\r\n",
        "\r\n+CMT: ,3\r\n0011\r\n",
        "\r\nOK\r\n",
        "Reg\r\n",
        "SERIAL:",
    };
    quint32 seed = 777;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int step = 0; step < 4000; ++step) {
        switch (next() % 4) {
        case 0: feed(pieces.at(static_cast<int>(next() % pieces.size()))); break;
        case 1: {
            QByteArray b;
            const int n = static_cast<int>(next() % 3000);
            for (int i = 0; i < n; ++i)
                b += static_cast<char>(next() & 0xFF);
            feed(b);
            break;
        }
        default: tick(); break;
        }
        if (gsm::driver().Gsm.sRxText.size() > 500000)
            gsm::driver().Gsm.sRxText.clear();
    }
    feed("\r\nNO CARRIER\r\n");
    QCoreApplication::processEvents();
    for (const QString &name : downloadFiles()) {
        const QByteArray f = downloadFile(name);
        ASSERT_TRUE(f.endsWith("\r\n")) << name.toStdString();
        const QByteArray lastLine = f.chopped(2).mid(f.chopped(2).lastIndexOf('\n') + 1);
        EXPECT_EQ(lastLine.size(), 32) << name.toStdString();
        EXPECT_TRUE(QFileInfo(downloadDir() + QLatin1Char('/') + name).absolutePath() ==
                    QDir(downloadDir()).absolutePath());
    }
    EXPECT_EQ(decoded.size(), downloadFiles().size());
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*-*.txt")}, QDir::Files), QStringList{});
}

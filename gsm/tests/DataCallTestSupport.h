#pragma once
// Fixtures of the data-call tests: the modem input parser and the data-call
// handlers installed on the driver, either on an in-memory port (the test
// hands the modem's bytes to the port event itself) or on a pty with the
// simulated modem and sensor at the far end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtGlobal>

#include <QDeadlineTimer>
#include <QDir>
#include <QStringList>

#include "DriverTestSupport.h"
#include "gsm/DataCall.h"
#include "platform/Progress.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/SimSensor.h"

namespace datacalltest {

// The call's progress goes to the progress display the fixture installs
// (a recording one), which the tests look at.
inline void clearCallState() {
    GSM_ResetDataCall();
    platform::Progress &p = platform::progress();
    p.hide();
    p.setRange(0, 100);
    p.setValue(0);
}

// What every data-call test leaves behind: the recording handed on, the
// handlers removed, the call's values back at their start.
inline void endCallTest() {
    QCoreApplication::processEvents();
    GSM_SetRecordingHandler({});
    GSM_SetDataCallTimeoutHandler({});
    clearCallState();
}

// The recording file as the call writes it: the header up to "Data", a line
// end, then 32 hex digits per 16 bytes up to the line that holds the byte
// after the last one (zeros after the data).
inline QByteArray expectedRecordingFile(const QByteArray &headerUpToData, const QByteArray &data) {
    QByteArray out = headerUpToData + "\r\n";
    const qsizetype lines = data.size() / 16 + 1;
    for (qsizetype l = 0; l < lines; ++l) {
        QByteArray row = data.mid(l * 16, 16);
        row += QByteArray(16 - row.size(), '\0');
        out += row.toHex().toUpper() + "\r\n";
    }
    return out;
}

// Equal bytes, or where the first difference lies.
inline ::testing::AssertionResult sameBytes(const QByteArray &actual, const QByteArray &expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual.at(i) == expected.at(i))
        ++i;
    return ::testing::AssertionFailure()
           << "sizes " << actual.size() << " and " << expected.size() << ", first difference at "
           << i << ": actual \"" << actual.mid(qMax<qsizetype>(0, i - 20), 60).toStdString()
           << "\" expected \"" << expected.mid(qMax<qsizetype>(0, i - 20), 60).toStdString()
           << "\"";
}

// Bytes that differ from position to position.
inline QByteArray recordingBytes(int n, int seed = 1) {
    QByteArray b(n, '\0');
    quint32 x = static_cast<quint32>(seed) * 2654435761u;
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        b[i] = static_cast<char>(x >> 24);
    }
    return b;
}

// Every text the display showed when it was redrawn, in order: a text that
// was replaced before the next redraw was never seen.
inline QStringList shownTexts(const testsupport::FakeProgress &p) {
    QStringList shown;
    QString text;
    for (const QString &entry : p.log) {
        if (entry.startsWith(QLatin1String("text ")))
            text = entry.mid(5);
        else if (entry == QLatin1String("repaint") && (shown.isEmpty() || shown.last() != text))
            shown << text;
    }
    return shown;
}

// The driver on an in-memory port with the data-call code installed; the
// modem's bytes arrive through the port event.
class DataCallFake : public drivertest::DriverFake {
protected:
    void SetUp() override {
        DriverFake::SetUp();
        clearCallState();
        GSM_InstallDataCall();
        GSM_SetRecordingHandler([this](const QString &path) { decoded << path; });
    }
    void TearDown() override {
        endCallTest();
        DriverFake::TearDown();
    }

    // Bytes from the modem.
    void feed(const QByteArray &bytes) {
        link.input += bytes;
        GSM_OnComm(SerialLink::EvReceive);
    }
    void tick() { GSM_Poll(); }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            GSM_Poll();
    }
    // Ring, caller number, connection and the sensor's "Ready?", answered.
    void connectCall(const QByteArray &number = "491701234567") {
        feed("\r\nRING\r\n");
        feed("\r\n+CLIP: \"" + number + "\",145\r\n");
        feed("\r\nCONNECT 9600\r\n");
        feed("Ready?\r\n");
        tick();  // "OK"
    }
    // A recording call up to the data: the header is recognised.
    void startRecording(const QByteArray &header = testsupport::SimSensor::recordingHeader(
                            QStringLiteral("SERIAL: 012345"), 0x10000, 0x1FFFF)) {
        connectCall();
        feed(header);
        tick();
    }
    // The folder of the recordings and its files.
    QString downloadDir() const { return dir.filePath(QStringLiteral("Download")); }
    QStringList downloadFiles() const {
        return QDir(downloadDir()).entryList(QDir::Files, QDir::Name);
    }
    QByteArray downloadFile(const QString &name) const {
        return dir.readFile(QStringLiteral("Download/") + name);
    }
    QString dlgText() const { return progress.text(); }

    testsupport::FakeProgress progress;
    testsupport::ScopedFakeUi ui;
    QStringList decoded;
};

// The driver on a pty against the simulated modem, with the simulated sensor
// calling in; ticked by the test as the main timer would.
class DataCallPty : public drivertest::DriverPty {
protected:
    void SetUp() override {
        DriverPty::SetUp();
        clearCallState();
        GSM_InstallDataCall();
        // Count the bytes that reach the parser, so the test knows when the
        // modem's output has arrived.
        GSM_SetInputHandler([this](const QByteArray &bytes) {
            received += bytes.size();
            GSM_ParseInput(bytes);
        });
        GSM_SetRecordingHandler([this](const QString &path) { decoded << path; });
    }
    void TearDown() override {
        endCallTest();
        DriverPty::TearDown();
    }

    // The modem is set up and polling.
    void openReady() {
        open(1);
        ASSERT_TRUE(tickThroughSetup());
    }
    // One tick of the program, one step of the sensor, and everything the
    // modem wrote has reached the program.
    void callTick() {
        GSM_Poll();
        sensor.service(0);
        settle();
    }
    // Ticks until the sensor has hung up or gone silent and the program has
    // ended the call; false when that did not happen within `maxTicks`.
    bool runCall(int maxTicks = 2000) {
        for (int i = 0; i < maxTicks; ++i) {
            callTick();
            if (sensor.finished() && !GSM_IsDataCall())
                return true;
        }
        return false;
    }
    QStringList downloadFiles() const {
        return QDir(dir.filePath(QStringLiteral("Download"))).entryList(QDir::Files, QDir::Name);
    }

    testsupport::FakeProgress progress;
    testsupport::ScopedFakeUi ui;
    testsupport::SimSensor sensor{sim};
    QStringList decoded;
};

}  // namespace datacalltest

#pragma once
// A simulated sensor that calls the office modem (a SimModem on the same pty)
// with a data call, for tests of the data-call code. One service() per tick
// of the program:
//
//   ringing   "RING" (and "+CLIP:") `rings` times, then the modem answers
//             ("CONNECT 9600"), or, without `answer`, the caller gives up
//             silently (no "NO CARRIER", as a modem in command mode does)
//   ready     "Ready?" and a line end; waits for "OK" and a line end
//   header    for a recording: "Sensor bereit", the serial line, "Status OK",
//             "Reg", "1A2B", the start and end address (six hex digits), "Data";
//             for a firmware request: the serial line and "Upload"
//   recording the bytes in blocks of 8192, each full block followed by its
//             8-bit sum and then waiting for the acknowledgement (byte count
//             as four hex digits, "OK", line end); a last short block goes
//             without a sum; then the modem reports "NO CARRIER"
//   upload    collects what the program sends until the end record, then
//             sends "Upload=OK" and the modem reports "NO CARRIER"
//
//   SimModem modem;  SimSensor sensor(modem);
//   SimSensor::Call c;  c.recording = bytes;  sensor.call(c);
//   while (!sensor.finished()) { GSM_Poll(); sensor.service(); settle(); }
#include <QByteArray>
#include <QList>
#include <QString>

#include "testsupport/SimModem.h"

namespace testsupport {

class SimSensor {
public:
    enum class Kind {
        Recording,
        Upload
    };
    enum class State {
        Idle,
        Ringing,
        Connected,  // "Ready?" goes out with the next service
        WaitingForOk,
        Sending,  // streaming the recording
        WaitingForAck,
        ReceivingFirmware,
        Closing,  // "NO CARRIER" with the next service
        HungUp,   // the call is over
        Silent,   // the sensor says nothing more and never hangs up
    };

    struct Call {
        Kind kind = Kind::Recording;
        QString callerNumber = QStringLiteral("491701234567");
        bool clip = true;
        QString serialLine = QStringLiteral("SERIAL: 012345");
        quint32 regStart = 0x10000;
        quint32 regEnd = 0x1FFFF;
        // Replaces the whole header (everything between "OK" and the data).
        QByteArray header;
        QByteArray recording;
        int rings = 2;
        // The modem answers after the rings; false: the caller gives up.
        bool answer = true;
        // Block (from 0) whose sum goes out wrong.
        int badSumBlock = -1;
        // Bytes of the recording stream (sums included) per service.
        int chunk = 1000;
        // The sensor stops after this many stream bytes and stays silent
        // (-1: never).
        int silentAfter = -1;
        // Services to wait for an acknowledgement before hanging up.
        int ackPatience = 30;
        // Spelling of the end of the call.
        QByteArray noCarrier = QByteArray("NO CARRIER");
    };

    explicit SimSensor(SimModem &modem) : m_modem(modem) {}

    void call(const Call &c);
    // Takes what the program sent, takes the next step and writes its output.
    void service(int waitMs = 0);

    State state() const { return m_state; }
    // Hung up or silent for good.
    bool finished() const { return m_state == State::HungUp || m_state == State::Silent; }

    // Acknowledgements received, in order (e.g. "2000OK\r\n").
    const QList<QByteArray> &acks() const { return m_acks; }
    // Everything the program sent after the "OK" of the handshake.
    const QByteArray &afterHandshake() const { return m_afterOk; }
    // Stream bytes sent so far (data and sums).
    qsizetype streamSent() const { return m_pos; }

    // The header of a recording as the sensor sends it (ends with "Data" and
    // a line end).
    static QByteArray recordingHeader(const QString &serialLine, quint32 regStart, quint32 regEnd);
    // The bytes as sent: each full block of 8192 followed by its sum (the sum
    // of `badBlock` made wrong).
    static QByteArray stream(const QByteArray &recording, int badBlock = -1);
    static quint8 sum8(const QByteArray &bytes);

private:
    void send(const QByteArray &bytes);
    void takeAcks();

    SimModem &m_modem;
    Call m_call;
    State m_state = State::Idle;
    int m_ringsSent = 0;
    QByteArray m_inbox;
    QByteArray m_afterOk;
    QByteArray m_stream;
    qsizetype m_pos = 0;
    // Stream positions right after each sum.
    QList<qsizetype> m_sumEnds;
    int m_nextSum = 0;
    int m_waited = 0;
    QList<QByteArray> m_acks;
};

}  // namespace testsupport

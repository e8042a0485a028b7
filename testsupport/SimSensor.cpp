/*
 * Acts out the remote end of a data call on top of a SimModem, taking one step of a state machine
 * per service(). call() loads the scenario and resets all progress; each service() then collects
 * the program's bytes through the modem, acts on the current state and runs the modem again to
 * write the result. m_inbox holds input still to be matched, while m_afterOk keeps everything
 * received since the handshake. While a recording is sent, Sending and WaitingForAck alternate at
 * each block sum.
 */
#include "testsupport/SimSensor.h"

namespace testsupport {

namespace {

constexpr int kBlock = 8192;
const QByteArray kOk("OK\r\n");
// The Intel HEX end-of-file record. The carriage return is part of the match, so the record counts
// only once its line is finished.
const QByteArray kEndRecord(":00000001FF\r");

QByteArray hex6(quint32 v) {
    // Pads short values and cuts long ones to their low 24 bits: 0x10000 becomes "010000".
    return QByteArray::number(v, 16).toUpper().rightJustified(6, '0').right(6);
}

}  // namespace

quint8 SimSensor::sum8(const QByteArray &bytes) {
    quint8 s = 0;
    // The sum wraps at 256: FF and 02 give 01. The inner cast keeps bytes above 7F from being
    // added as negative numbers.
    for (char c : bytes)
        s = static_cast<quint8>(s + static_cast<quint8>(c));
    return s;
}

QByteArray SimSensor::recordingHeader(const QString &serialLine, quint32 regStart, quint32 regEnd) {
    return "Sensor bereit\r\n" + serialLine.toLatin1() + "\r\nStatus OK\r\nReg\r\n1A2B\r\n" +
           hex6(regStart) + "\r\n" + hex6(regEnd) + "\r\nData\r\n";
}

QByteArray SimSensor::stream(const QByteArray &recording, int badBlock) {
    QByteArray out;
    int block = 0;
    for (qsizetype at = 0; at < recording.size(); at += kBlock, ++block) {
        const QByteArray data = recording.mid(at, kBlock);
        out += data;
        // 20000 bytes make blocks of 8192, 8192 and 3616, and the last gets no sum, so the stream
        // has 20002 bytes. A recording of exactly 8192 bytes ends with its sum.
        if (data.size() == kBlock) {
            quint8 s = sum8(data);
            if (block == badBlock)
                s = static_cast<quint8>(s + 1);
            out += static_cast<char>(s);
        }
    }
    return out;
}

void SimSensor::call(const Call &c) {
    m_call = c;
    m_state = State::Ringing;
    m_ringsSent = 0;
    m_inbox.clear();
    m_afterOk.clear();
    m_stream.clear();
    m_pos = 0;
    m_sumEnds.clear();
    m_nextSum = 0;
    m_waited = 0;
    m_acks.clear();
}

void SimSensor::send(const QByteArray &bytes) {
    m_modem.sendRaw(bytes);
}

void SimSensor::takeAcks() {
    for (;;) {
        const qsizetype p = m_inbox.indexOf(kOk);
        if (p < 0)
            return;
        // Keeps up to four characters before "OK" and drops whatever came earlier: "xx2000OK\r\n"
        // is recorded as "2000OK\r\n". An unfinished acknowledgement stays in m_inbox for the next
        // call.
        const qsizetype from = qMax<qsizetype>(0, p - 4);
        m_acks.append(m_inbox.mid(from, p + kOk.size() - from));
        m_inbox.remove(0, p + kOk.size());
    }
}

void SimSensor::service(int waitMs) {
    m_modem.service(waitMs);
    const QByteArray in = m_modem.takeOnlineData();
    // Decided before the switch changes the state. The service that finds the "OK" fills m_afterOk
    // itself, so its bytes are not added twice.
    const bool pastHandshake = m_state == State::Sending || m_state == State::WaitingForAck ||
                               m_state == State::ReceivingFirmware || m_state == State::Closing;
    if (pastHandshake)
        m_afterOk += in;
    m_inbox += in;

    switch (m_state) {
    case State::Idle:
    case State::HungUp:
    case State::Silent: break;
    case State::Ringing:
        // One ring per service, so with two rings the modem answers, or the caller gives up, on
        // the third.
        if (m_ringsSent < m_call.rings) {
            m_modem.ring(m_call.callerNumber, m_call.clip);
            ++m_ringsSent;
        } else if (m_call.answer) {
            m_modem.connectCall();
            m_state = State::Connected;
        } else {
            m_state = State::Silent;
        }
        break;
    case State::Connected:
        // Discards what came before "Ready?", so that an early "OK" cannot pass as the reply.
        m_inbox.clear();
        send("Ready?\r\n");
        m_state = State::WaitingForOk;
        break;
    case State::WaitingForOk: {
        const qsizetype p = m_inbox.indexOf(kOk);
        if (p < 0)
            break;
        // Bytes that arrived behind the "OK" in the same read already belong to the next phase.
        m_afterOk = m_inbox.mid(p + kOk.size());
        m_inbox = m_afterOk;
        if (m_call.kind == Kind::Upload) {
            send(m_call.header.isEmpty() ? m_call.serialLine.toLatin1() + "\r\nUpload\r\n"
                                         : m_call.header);
            m_state = State::ReceivingFirmware;
            break;
        }
        send(m_call.header.isEmpty()
                 ? recordingHeader(m_call.serialLine, m_call.regStart, m_call.regEnd)
                 : m_call.header);
        m_stream = stream(m_call.recording, m_call.badSumBlock);
        // A stream of 20002 bytes gives 8193 and 16386; the short last block adds no entry and so
        // needs no acknowledgement.
        for (qsizetype end = kBlock + 1; end <= m_stream.size(); end += kBlock + 1)
            m_sumEnds.append(end);
        m_state = m_stream.isEmpty() ? State::Closing : State::Sending;
        break;
    }
    case State::Sending: {
        qsizetype limit = m_stream.size();
        // Never sends past the next sum. With chunks of 1000, position 8000 is followed by a piece
        // of only 193 bytes, which ends exactly on the sum at 8193.
        if (m_nextSum < m_sumEnds.size())
            limit = qMin(limit, m_sumEnds.at(m_nextSum));
        if (m_call.silentAfter >= 0)
            limit = qMin<qsizetype>(limit, m_call.silentAfter);
        const qsizetype n = qMin<qsizetype>(m_call.chunk, limit - m_pos);
        if (n > 0) {
            send(m_stream.mid(m_pos, n));
            m_pos += n;
        }
        // Tested first, so a sensor told to stop exactly behind a sum goes silent instead of
        // waiting for the acknowledgement.
        if (m_call.silentAfter >= 0 && m_pos >= m_call.silentAfter) {
            m_state = State::Silent;
        } else if (m_nextSum < m_sumEnds.size() && m_pos == m_sumEnds.at(m_nextSum)) {
            m_state = State::WaitingForAck;
            m_waited = 0;
        } else if (m_pos >= m_stream.size()) {
            m_state = State::Closing;
        }
        break;
    }
    case State::WaitingForAck: {
        const qsizetype before = m_acks.size();
        takeAcks();
        // The running byte count in four hex digits: "2000" after the first block, "4000" after
        // the second, and "0000" after the eighth, where 0x10000 loses its top digit.
        const QByteArray expected = QByteArray::number((m_nextSum + 1) * kBlock, 16)
                                        .toUpper()
                                        .rightJustified(4, '0')
                                        .right(4) +
                                    kOk;
        // Looks only at acknowledgements taken in this step. A wrong one is still recorded, but
        // the wait goes on; with a patience of 30 the 31st service without a match ends the call.
        bool acked = false;
        for (qsizetype i = before; i < m_acks.size(); ++i)
            acked = acked || m_acks.at(i) == expected;
        if (acked) {
            ++m_nextSum;
            m_state = m_pos >= m_stream.size() ? State::Closing : State::Sending;
        } else if (++m_waited > m_call.ackPatience) {
            m_state = State::Closing;  // the sensor gives up
        }
        break;
    }
    case State::ReceivingFirmware:
        // Searches all input since the handshake, so a record split over several services is found
        // too.
        if (m_afterOk.contains(kEndRecord)) {
            send("Upload=OK\r\n");
            m_state = State::Closing;
        }
        break;
    case State::Closing:
        m_modem.hangUp(m_call.noCarrier);
        m_state = State::HungUp;
        break;
    }
    // Writes this step's output in the same tick. With a chunk size set on the modem, one step can
    // therefore release two pieces.
    m_modem.service(0);
}

}  // namespace testsupport

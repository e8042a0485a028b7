/*
 * Drives the serial line to the sensor. Commands go out byte by byte under a Busy guard, and
 * because window events run between the bytes, single outputs asked for meanwhile are queued until
 * the outermost guard ends. Received bytes enter through onComm(), pass the ShowInput parser and
 * are announced with received(), which also wakes a waiting EEprom_Read(). Flags in the shared
 * state tell whether a read is pending and whether "Z" must be repeated.
 */
#include "servicetool/SensorLink.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include "platform/Waiter.h"
#include "servicetool/Log.h"

SerialLineSettings sensorLineSettings() {
    SerialLineSettings s;
    s.baudRate = 9600;
    s.hardwareHandshake = false;
    s.dtr = true;
    s.rts = true;
    return s;
}

// Marks a command on its way to the line; the queue goes out when the
// outermost one ends.
class SensorLink::Busy {
public:
    // A count, not a flag, because guards nest: EEprom_Read() holds one while each
    // Sende_Zeile_Slow() adds its own, so m_busy goes 1, 2, 1 and the queue stays shut between the
    // parts.
    explicit Busy(SensorLink &l) : m_link(&l) { ++m_link->m_busy; }
    ~Busy() { release(); }
    void release() {
        if (m_link) {
            m_link->endCommand();
            m_link = nullptr;
        }
    }

private:
    SensorLink *m_link;
};

SensorLink::SensorLink(SerialLink &port, ShowInput &input, SentuneState &state, QObject *parent)
    : QObject(parent), m_port(port), m_input(input), m_state(state) {
    connect(&m_port, &SerialLink::commEvent, this, &SensorLink::onComm);
}

int SensorLink::Open_ComPort(int number) {
    // Outputs still waiting were meant for the previous connection and must not reach the newly
    // opened port.
    m_queue.clear();
    if (m_port.isOpen()) {
        m_port.close();
        if (m_port.isOpen()) {
            m_input.setMonitor(QStringLiteral("ComPort-Fehler"));
            qCWarning(lcServicetool) << "port" << number << "could not be closed";
            return PortStillOpen;
        }
    }
    if (!m_port.open(number)) {
        m_input.clearMonitor();
        qCInfo(lcServicetool) << "port" << number << "did not open";
        return PortNotOpened;
    }
    sendSingle(QByteArrayLiteral("Z"));
    m_input.clearMonitor();
    return PortOpened;
}

void SensorLink::onComm(int event) {
    if (event != SerialLink::EvReceive)
        return;
    const QByteArray bytes = m_port.readAll();
    if (bytes.isEmpty()) {
        emit emptyReceive();
    } else {
        const int changes = m_input.feed(bytes);
        emit received(changes);
    }
    // The parser and the slots of received() have run by now, so if they end the wait, no further
    // "Z" follows.
    if (m_state.bIsWaitEcho)
        sendSingle(QByteArrayLiteral("Z"));
}

void SensorLink::writeNow(const QByteArray &bytes) {
    m_port.write(bytes);
}

void SensorLink::sendSingle(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return;
    if (m_busy > 0) {
        m_queue.append(bytes);
        return;
    }
    writeNow(bytes);
}

void SensorLink::endCommand() {
    if (--m_busy > 0)
        return;
    m_busy = 0;
    // Should a write start a new command, the flush stops here and the rest of the queue goes out
    // when that command ends.
    while (!m_queue.isEmpty() && m_busy == 0)
        writeNow(m_queue.takeFirst());
}

bool SensorLink::WaitComm() {
    platform::pumpEvents();
    QDeadlineTimer deadline(m_drainTimeoutMs);
    while (m_port.isOpen() && m_port.outBufferCount() > 0) {
        if (deadline.hasExpired()) {
            qCWarning(lcServicetool) << "output buffer did not drain";
            return false;
        }
        platform::pumpEvents();
    }
    return true;
}

bool SensorLink::sendBytes(const QByteArray &bytes, bool slow) {
    Busy busy(*this);
    // A slow line is given up at the first byte that does not drain; otherwise the buffer is
    // checked only once, after the last byte.
    for (int i = 0; i < bytes.size(); ++i) {
        writeNow(bytes.mid(i, 1));
        if (slow) {
            if (!WaitComm())
                return false;
        } else if (i == 9 && !m_state.bIsFast) {
            platform::pumpEvents();
            platform::pumpEvents();
        }
    }
    if (!slow)
        return WaitComm();
    return true;
}

bool SensorLink::Sende_Zeile(const QString &line) {
    return sendBytes(line.toLatin1(), false);
}

bool SensorLink::Sende_Zeile_Slow(const QString &line) {
    return sendBytes(line.toLatin1(), true);
}

std::optional<quint8> SensorLink::EEprom_Read(int address) {
    const QString hex = cellAddressHex(address);
    {
        // "E", "R" and the address are one command: nothing may come between.
        Busy busy(*this);
        // The expected address is set before the first byte goes out, so an answer cannot arrive
        // ahead of it.
        m_input.beginRead(hex);
        bool sent = Sende_Zeile_Slow(QStringLiteral("E"));
        if (sent) {
            platform::pumpEvents();
            sent = Sende_Zeile_Slow(QStringLiteral("R"));
        }
        if (sent) {
            platform::pumpEvents();
            sent = Sende_Zeile_Slow(hex);
        }
        if (!sent) {
            m_input.cancelRead();
            return std::nullopt;
        }
    }
    // The guard has ended above, so queued outputs go out before the wait and are not held up by
    // it.
    QDeadlineTimer deadline(m_readTimeoutMs);
    while (m_state.bIsEpromRead && !deadline.hasExpired()) {
        // Each round ends with received() or after 1 to 20 ms, then the flag is checked again:
        // with 300 ms left it waits at most 20, with none left 1. Window events run meanwhile, so
        // callers must expect other slots to be entered during a read.
        QEventLoop loop;
        QTimer::singleShot(
            static_cast<int>(qBound<qint64>(qint64(1), deadline.remainingTime(), qint64(20))),
            &loop, &QEventLoop::quit);
        connect(this, &SensorLink::received, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The flag decides, not the deadline, so an answer that came in the last round still counts.
    if (m_state.bIsEpromRead) {
        m_input.cancelRead();
        qCInfo(lcServicetool) << "no answer to the read of" << hex;
        return std::nullopt;
    }
    return m_input.readValue();
}

void SensorLink::EEprom_Write(int address, int value) {
    Sende_Zeile_Slow(QStringLiteral("EW") + cellAddressHex(address) + QLatin1Char(':') +
                     cellByteHex(value));
    platform::sleepMs(20);
}

void SensorLink::RAM_Write(int address, int value) {
    Sende_Zeile_Slow(QStringLiteral("MW") + cellAddressHex(address) + QLatin1Char(':') +
                     cellByteHex(value));
    platform::sleepMs(20);
}

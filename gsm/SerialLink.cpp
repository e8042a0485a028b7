/*
 * Implements the modem's serial link on QSerialPort. A port number is resolved to a device through
 * the overrides, the user's setting or the default name; open() then applies the line settings,
 * and arriving data is announced as EvReceive for the receiver to fetch with readAll(). Failures
 * take two paths: those of open() are kept in m_openError, while those of an open port are emitted
 * as linkError. The flag m_inCall keeps the two apart.
 */
#include "gsm/SerialLink.h"

#include <QCoreApplication>
#include <QSerialPort>

#include "platform/UserSettings.h"

QString serialDeviceForPort(int port) {
    if (port < 1)
        return QString();
    const QString configured =
        platform::GetSetting(QCoreApplication::applicationName(), QStringLiteral("Ports"),
                             QStringLiteral("COM%1").arg(port))
            .trimmed();
    // The setting was trimmed, so one that holds only blanks counts as not set.
    if (!configured.isEmpty())
        return configured;
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

QSerialPortLink::QSerialPortLink(QObject *parent) : QSerialPortLink(SerialLineSettings(), parent) {}

// The port is a child of this object and is deleted with it.
QSerialPortLink::QSerialPortLink(const SerialLineSettings &line, QObject *parent)
    : SerialLink(parent), m_port(new QSerialPort(this)), m_line(line) {
    connect(m_port, &QSerialPort::readyRead, this, [this]() { emit commEvent(EvReceive); });
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onPortError(int(e)); });
}

void QSerialPortLink::onPortError(int error) {
    // clearError() reports NoError through the same signal, so the call below re-enters this
    // method and has to end here.
    if (error == QSerialPort::NoError || m_inCall || !m_port->isOpen())
        return;
    // Read first, because clearError() resets the text.
    const QString reason = m_port->errorString();
    m_port->clearError();
    // A device that fails to read is gone (unplugged, hung up): it would
    // report the same error on every event from now on.
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError)
        m_port->close();
    // Emitted last, so receivers already find a lost device closed. m_device keeps its name after
    // closing and can still be shown.
    emit linkError(m_device + QStringLiteral(": ") + reason);
}

QSerialPortLink::~QSerialPortLink() {
    // m_port still exists here, since QObject deletes its children only after this destructor body
    // has run.
    close();
}

void QSerialPortLink::setDeviceOverride(int port, const QString &device) {
    if (device.isEmpty())
        m_overrides.remove(port);
    else
        m_overrides.insert(port, device);
}

QString QSerialPortLink::deviceFor(int port) const {
    const auto it = m_overrides.constFind(port);
    if (it != m_overrides.constEnd())
        return it.value();
    return serialDeviceForPort(port);
}

QString QSerialPortLink::deviceName() const {
    // m_device is not emptied on closing, so the port itself has to be asked.
    return m_port->isOpen() ? m_device : QString();
}

bool QSerialPortLink::open(int port) {
    if (m_port->isOpen())
        m_port->close();
    m_openError.clear();
    const QString device = deviceFor(port);
    if (device.isEmpty()) {
        m_openError = QStringLiteral("kein Gerät für COM%1").arg(port);
        return false;
    }
    // While the flag is set, onPortError ignores what the port reports; a failed open reaches the
    // caller through the return value and m_openError instead of linkError.
    m_inCall = true;
    const bool opened = openDevice(device);
    m_inCall = false;
    return opened;
}

bool QSerialPortLink::openDevice(const QString &device) {
    // The settings are stored while the port is closed and applied by open(), which fails if the
    // device refuses them.
    m_port->setPortName(device);
    m_port->setBaudRate(m_line.baudRate);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(m_line.hardwareHandshake ? QSerialPort::HardwareControl
                                                    : QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_openError = device + QStringLiteral(": ") + m_port->errorString();
        m_port->clearError();
        return false;
    }
    // Set only after success; a failed attempt names its device in m_openError.
    m_device = device;
    // The modem lines. A pty has none, and with the hardware handshake the
    // driver owns RTS; neither failure makes the port unusable.
    m_port->setDataTerminalReady(m_line.dtr);
    m_port->setRequestToSend(m_line.rts);
    // Drops an error left by the two calls above, so it is not taken for a later one.
    m_port->clearError();
    return m_port->isOpen();
}

void QSerialPortLink::close() {
    if (m_port->isOpen())
        m_port->close();
}

bool QSerialPortLink::isOpen() const {
    return m_port->isOpen();
}

qint64 QSerialPortLink::outBufferCount() {
    if (!m_port->isOpen())
        return 0;
    // Nothing leaves the port's buffer while the event loop does not run;
    // hand the device what it takes now so the count reflects the line.
    m_inCall = true;
    // Sends what the device accepts without waiting; the count returned below is what remains.
    m_port->flush();
    m_inCall = false;
    return m_port->bytesToWrite();
}

void QSerialPortLink::write(const QByteArray &data) {
    if (!m_port->isOpen() || data.isEmpty())
        return;
    m_inCall = true;
    // write() puts the bytes in the port's buffer and flush() starts sending. What the device does
    // not take at once stays queued and is no error.
    const qint64 taken = m_port->write(data);
    m_port->flush();
    m_inCall = false;
    // Compares what the buffer accepted, not what was sent. A failed write returns -1, shown as 0:
    // for 20 bytes the text reads "nur 0 von 20".
    if (taken != data.size()) {
        emit linkError(m_device + QStringLiteral(": nur %1 von %2 Bytes geschrieben")
                                      .arg(qMax<qint64>(taken, 0))
                                      .arg(data.size()));
    }
}

QByteArray QSerialPortLink::readAll() {
    // A closed port yields an empty array, so a receive event handled after closing does no harm.
    if (!m_port->isOpen())
        return QByteArray();
    return m_port->readAll();
}

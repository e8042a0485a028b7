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
    if (!configured.isEmpty())
        return configured;
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

QSerialPortLink::QSerialPortLink(QObject *parent) : QSerialPortLink(SerialLineSettings(), parent) {}

QSerialPortLink::QSerialPortLink(const SerialLineSettings &line, QObject *parent)
    : SerialLink(parent), m_port(new QSerialPort(this)), m_line(line) {
    connect(m_port, &QSerialPort::readyRead, this, [this]() { emit commEvent(EvReceive); });
}

QSerialPortLink::~QSerialPortLink() {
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
    return m_port->isOpen() ? m_device : QString();
}

bool QSerialPortLink::open(int port) {
    if (m_port->isOpen())
        m_port->close();
    const QString device = deviceFor(port);
    if (device.isEmpty())
        return false;
    m_port->setPortName(device);
    m_port->setBaudRate(m_line.baudRate);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(m_line.hardwareHandshake ? QSerialPort::HardwareControl
                                                    : QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite))
        return false;
    m_device = device;
    // The modem lines. A pty has none, and with the hardware handshake the
    // driver owns RTS; neither failure makes the port unusable.
    m_port->setDataTerminalReady(m_line.dtr);
    m_port->setRequestToSend(m_line.rts);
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
    m_port->flush();
    return m_port->bytesToWrite();
}

void QSerialPortLink::write(const QByteArray &data) {
    if (!m_port->isOpen() || data.isEmpty())
        return;
    m_port->write(data);
    m_port->flush();
}

QByteArray QSerialPortLink::readAll() {
    if (!m_port->isOpen())
        return QByteArray();
    return m_port->readAll();
}

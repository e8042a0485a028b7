#pragma once
// The serial port as the modem code sees it: open a port by its number with
// the modem's fixed line settings, write bytes, read what arrived, and an
// event for every received chunk. QSerialPortLink is the real port; tests use
// a pty or an in-memory link.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QSerialPort;

// Line settings of QSerialPortLink. The defaults are the modem's: 9600 baud,
// 8 data bits, no parity, 1 stop bit, RTS/CTS handshake, DTR and RTS on.
struct SerialLineSettings {
    qint32 baudRate = 9600;
    // RTS/CTS handshake; false: no handshake at all.
    bool hardwareHandshake = true;
    bool dtr = true;
    bool rts = true;
};

class SerialLink : public QObject {
    Q_OBJECT
public:
    // Event numbers handed to the receive handler.
    enum CommEvent : int {
        EvReceive = 2,        // data received
        EvDsrTimeout = 1003,  // DSR time-out
    };

    explicit SerialLink(QObject *parent = nullptr) : QObject(parent) {}
    ~SerialLink() override = default;

    // Opens port `port` (1, 2, ...) with the link's line settings (the
    // modem's unless the link was made with others). An open port is closed
    // first. False when the device is missing, held by another program or
    // cannot take the line settings.
    virtual bool open(int port) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Bytes written but not yet sent.
    virtual qint64 outBufferCount() = 0;
    // Queues `data` for sending; nothing is dropped while the port is open.
    virtual void write(const QByteArray &data) = 0;
    // Everything received so far (the receive buffer is emptied).
    virtual QByteArray readAll() = 0;
    // Why the last open() failed, for the user; empty after a successful one.
    virtual QString openError() const { return QString(); }

signals:
    // One of CommEvent.
    void commEvent(int event);
    // The open port failed: a device error, or bytes it did not take.
    // `reason` is a text for the user.
    void linkError(const QString &reason);
};

// Device of COM port `port`: the program's per-user setting "Ports"/"COM<n>"
// when it names one (e.g. "/dev/ttyUSB0"), otherwise "/dev/ttyS<n-1>".
// Empty for a port below 1.
QString serialDeviceForPort(int port);

class QSerialPortLink : public SerialLink {
    Q_OBJECT
public:
    explicit QSerialPortLink(QObject *parent = nullptr);
    // A port with other line settings than the modem's (used by open()).
    explicit QSerialPortLink(const SerialLineSettings &line, QObject *parent = nullptr);
    ~QSerialPortLink() override;

    const SerialLineSettings &lineSettings() const { return m_line; }

    // Uses `device` for port `port` instead of the configured one (tests hand
    // in the slave side of a pty). An empty device removes the override.
    void setDeviceOverride(int port, const QString &device);
    // The device that open(port) would use.
    QString deviceFor(int port) const;
    // The device of the open port, or empty.
    QString deviceName() const;

    bool open(int port) override;
    void close() override;
    bool isOpen() const override;
    qint64 outBufferCount() override;
    void write(const QByteArray &data) override;
    QByteArray readAll() override;
    QString openError() const override { return m_openError; }

private:
    bool openDevice(const QString &device);
    void onPortError(int error);

    QSerialPort *m_port;
    SerialLineSettings m_line;
    QString m_device;
    QString m_openError;
    QHash<int, QString> m_overrides;
    // Inside open(), write() or outBufferCount(): an error the port reports
    // meanwhile is the call's own (a failed open, a line that takes no more
    // for now) and no error of the link.
    bool m_inCall = false;
};

#pragma once
// The cable to the sensor: the serial port, the one queue every output goes
// through, the ways of sending (single output, line, slow line), the wait for
// the output buffer and the EEPROM and RAM access. Received bytes go to the
// reply parser (ShowInput); received() tells the window afterwards.
//
// A command sent byte by byte lets window events run between its bytes. A
// single output asked for meanwhile (a timer query, a key, the wake command)
// waits in the queue until the running command is on the line whole.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "gsm/SerialLink.h"
#include "servicetool/SensorCells.h"
#include "servicetool/SentuneState.h"
#include "servicetool/ShowInput.h"

// Line settings of the sensor cable: 9600 baud, 8N1, no handshake, DTR and
// RTS on.
SerialLineSettings sensorLineSettings();

class SensorLink : public QObject, public ISensorCells {
    Q_OBJECT
public:
    // Results of Open_ComPort.
    enum OpenResult : int {
        PortOpened = 1,
        PortNotOpened = 8002,  // missing, held by another program, refused
        PortStillOpen = 8005   // it could not be closed before opening again
    };

    SensorLink(SerialLink &port, ShowInput &input, SentuneState &state = Sentune,
               QObject *parent = nullptr);

    SerialLink &port() { return m_port; }
    ShowInput &input() { return m_input; }

    // Opens port `number` for the sensor: an open port is closed first; then
    // the port is opened, "Z" is sent and the monitor cleared. Returns one of
    // OpenResult; a port that stays open after closing shows "ComPort-Fehler"
    // in the monitor and counts as not opened.
    int Open_ComPort(int number);

    // Writes `bytes` at once (queued behind a command being sent).
    void sendSingle(const QByteArray &bytes);
    // Sends a line byte by byte; after the tenth byte window events run twice
    // (not with /FAST); at the end WaitComm. False when the line did not drain.
    bool Sende_Zeile(const QString &line);
    // Sends a line byte by byte, each byte only after the one before has left
    // the output buffer. False when the line did not drain.
    bool Sende_Zeile_Slow(const QString &line);
    // Lets window events run once, then until the output buffer is empty.
    // Gives up (false) after drainTimeoutMs with bytes still waiting.
    bool WaitComm();

    // Reads EEPROM byte `address`: "E", "R" and the address, then waits for
    // "ER<address>:<byte>" (readTimeoutMs). Nothing when no answer came.
    std::optional<quint8> EEprom_Read(int address);
    // "EW<address>:<byte>" / "MW<address>:<byte>", then 20 ms without events.
    void EEprom_Write(int address, int value);
    void RAM_Write(int address, int value);

    std::optional<quint8> read(int address) override { return EEprom_Read(address); }
    void write(int address, quint8 value) override { EEprom_Write(address, value); }
    void ramWrite(int address, quint8 value) override { RAM_Write(address, value); }

    void setReadTimeoutMs(int ms) { m_readTimeoutMs = ms; }
    int readTimeoutMs() const { return m_readTimeoutMs; }
    void setDrainTimeoutMs(int ms) { m_drainTimeoutMs = ms; }

    // A command is being sent byte by byte.
    bool commandRunning() const { return m_busy > 0; }
    // Single outputs waiting for the running command.
    int queuedOutputs() const { return m_queue.size(); }

signals:
    // A group of received bytes went through the reply parser (Change bits).
    void received(int changes);
    // A receive event that brought no bytes.
    void emptyReceive();

private:
    class Busy;
    void onComm(int event);
    void writeNow(const QByteArray &bytes);
    void endCommand();
    bool sendBytes(const QByteArray &bytes, bool slow);

    SerialLink &m_port;
    ShowInput &m_input;
    SentuneState &m_state;
    int m_busy = 0;
    QList<QByteArray> m_queue;
    int m_readTimeoutMs = 1000;
    int m_drainTimeoutMs = 5000;
};

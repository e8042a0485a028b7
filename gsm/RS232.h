#pragma once
// The link between the modem code and the serial port: open with the modem's
// line settings, write with a short back-pressure pause, close, and turn the
// port's events into calls of the modem input handler.
#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>

#include "gsm/SerialLink.h"

// The serial layer's state (the driver object's `Rs232`, Driver.h).
struct Rs232State {
    // True after a successful RS232_Open, false before, after a failed open
    // and after RS232_Close; RS232_Write does nothing while it is false.
    bool bPortOpen = false;
    // The port handed to the last RS232_Open (null once that port is destroyed).
    QPointer<SerialLink> objComm;
    // Received modem text not yet shown in the traffic monitor.
    QString sWatchBuffer;
    // Why the last RS232_Open failed (empty after a successful one).
    QString sOpenError;
    // A port error has been shown to the user since the port was opened.
    bool bPortErrorShown = false;
};

// Opens `port` on `comm` (an open port is closed and opened again). Sets
// ModemState to GSM_MODEM_TESTING first. True when the port is open
// afterwards; otherwise the reason is logged and kept in Rs232.sOpenError.
// Errors of the open port (SerialLink::linkError) go to RS232_OnLinkError.
bool RS232_Open(SerialLink *comm, int port);

// An error of the open port: logged, and the first one after each opening is
// shown to the user. Nothing else changes: the driver's wait rules deal with
// a modem that no longer answers.
void RS232_OnLinkError(const QString &reason);

// Writes `data` to the modem after a 60 ms pause (no events run meanwhile).
// Data still waiting in the port's output buffer goes first; nothing is
// dropped. Does nothing while bPortOpen is false.
void RS232_Write(const QByteArray &data);
// As above; the text goes out as Latin-1 (one byte per character).
void RS232_Write(const QString &text);

// Closes the port when it is open; bPortOpen becomes false.
void RS232_Close();

// Handles one event of the port: received data goes to the input handler,
// a DSR time-out shows "Modem nicht bereit"; other events are ignored.
void GSM_OnComm(int commEvent);

// The port's event handler of the main window: GSM_OnComm, then the waiting
// traffic goes to the monitor hook (taken and dropped when there is none).
void MSComm1_OnComm(int commEvent);

// Who gets the received bytes. Until the modem input parser is installed,
// GSM_AppendInput is used.
void GSM_SetInputHandler(std::function<void(const QByteArray &)> handler);
// Appends received bytes (as Latin-1 text) to sRxText and sWatchBuffer.
void GSM_AppendInput(const QByteArray &input);

// Hands out sWatchBuffer and empties it (the traffic monitor's source).
QString GSM_TakeWatchBuffer();
// Called by MSComm1_OnComm after every event so the traffic monitor can take
// the waiting text (with GSM_TakeWatchBuffer). Empty: the text is dropped.
void GSM_SetWatchHook(std::function<void()> hook);

// The driver's line writer: empties sRxText, writes `text` and a carriage
// return with RS232_Write, then pauses 30 ms (no events).
void GSM_WriteLine(const QString &text);

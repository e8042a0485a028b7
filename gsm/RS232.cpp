/*
 * Connects the driver to one serial port at a time and carries text both ways. Outgoing commands
 * pass through GSM_WriteLine and RS232_Write to the link; incoming bytes are fetched on a receive
 * event and go to the installed handler or into sRxText and sWatchBuffer. All state lives in the
 * driver object, and RS232_Open has to succeed before anything is written.
 */
#include "gsm/RS232.h"

#include <QCoreApplication>

#include "gsm/Driver.h"
#include "gsm/GsmLog.h"
#include "gsm/GsmState.h"
#include "gsm/SerialLink.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"

namespace {

Rs232State &rs232() {
    return gsm::driver().Rs232;
}

// Returns false in every case, so RS232_Open can record the reason and leave in one statement.
bool openFailed(int port, const QString &reason) {
    Rs232State &Rs232 = rs232();
    Rs232.sOpenError =
        reason.isEmpty() ? QStringLiteral("COM%1 lässt sich nicht öffnen").arg(port) : reason;
    qCWarning(lcGsm) << "serial port not opened:" << Rs232.sOpenError;
    return false;
}

}  // namespace

bool RS232_Open(SerialLink *comm, int port) {
    gsm::Driver &d = gsm::driver();
    Rs232State &Rs232 = d.Rs232;
    // Cleared before anything can fail, so every early return leaves writing switched off.
    Rs232.bPortOpen = false;
    d.Gsm.ModemState = GSM_MODEM_TESTING;
    // The port used before must no longer report its errors here.
    if (Rs232.objComm && Rs232.objComm != comm)
        QObject::disconnect(Rs232.objComm, &SerialLink::linkError, nullptr, nullptr);
    Rs232.objComm = comm;
    if (!comm)
        return openFailed(port, QString());
    if (comm->isOpen())
        comm->close();
    if (!comm->open(port) || !comm->isOpen())
        return openFailed(port, comm->openError());
    Rs232.sOpenError.clear();
    Rs232.bPortErrorShown = false;
    // Opening the same port again would otherwise add a second connection and handle each error
    // twice. The null receiver removes every connection to this signal, not just the one made
    // here.
    QObject::disconnect(comm, &SerialLink::linkError, nullptr, nullptr);
    QObject::connect(comm, &SerialLink::linkError, comm, RS232_OnLinkError);
    Rs232.bPortOpen = true;
    return true;
}

void RS232_OnLinkError(const QString &reason) {
    qCWarning(lcGsm) << "serial port error:" << reason;
    Rs232State &Rs232 = rs232();
    if (Rs232.bPortErrorShown)
        return;
    // Set before the box is shown, so an error arriving while it is open does not bring up
    // another.
    Rs232.bPortErrorShown = true;
    platform::ui().msgBox(QStringLiteral("Fehler an der Schnittstelle zum Modem:\n") + reason +
                              QStringLiteral("\n\nÜberprüfen Sie das Modem und seine Verbindung."),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QStringLiteral("Modem-Steuerung"));
}

void RS232_Write(const QByteArray &data) {
    const Rs232State &Rs232 = rs232();
    if (!Rs232.bPortOpen || !Rs232.objComm)
        return;
    // Give a busy line a moment before adding more. The data is queued behind
    // what is waiting even when nothing drained meanwhile: a command lost here
    // (the PDU after "AT+CMGS=", a block acknowledgement) would stall the
    // dialogue with the modem or the sensor.
    platform::sleepMs(60);
    Rs232.objComm->write(data);
}

void RS232_Write(const QString &text) {
    RS232_Write(text.toLatin1());
}

void RS232_Close() {
    Rs232State &Rs232 = rs232();
    if (Rs232.objComm && Rs232.objComm->isOpen())
        Rs232.objComm->close();
    // Cleared even when the port object is already gone.
    Rs232.bPortOpen = false;
}

void GSM_AppendInput(const QByteArray &input) {
    // Latin-1 maps each byte to one character, so binary data survives the conversion.
    const QString text = QString::fromLatin1(input);
    gsm::driver().Gsm.sRxText += text;
    rs232().sWatchBuffer += text;
}

void GSM_SetInputHandler(std::function<void(const QByteArray &)> handler) {
    gsm::driver().Hooks.inputHandler = std::move(handler);
}

void GSM_OnComm(int commEvent) {
    switch (commEvent) {
    case SerialLink::EvReceive: {
        const QPointer<SerialLink> &comm = rs232().objComm;
        if (!comm)
            return;
        const QByteArray input = comm->readAll();
        // An installed handler takes the place of GSM_AppendInput; the bytes are then not added to
        // sRxText or sWatchBuffer here.
        const auto &handler = gsm::driver().Hooks.inputHandler;
        if (handler)
            handler(input);
        else
            GSM_AppendInput(input);
        break;
    }
    case SerialLink::EvDsrTimeout:
        platform::ui().msgBox(QStringLiteral("Modem nicht bereit"),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION,
                              QCoreApplication::applicationName());
        break;
    default: break;
    }
}

QString GSM_TakeWatchBuffer() {
    QString taken;
    // The swap leaves the shared buffer empty, so no text is handed out twice.
    taken.swap(rs232().sWatchBuffer);
    return taken;
}

void GSM_SetWatchHook(std::function<void()> hook) {
    gsm::driver().Hooks.watchHook = std::move(hook);
}

void MSComm1_OnComm(int commEvent) {
    GSM_OnComm(commEvent);
    // The hook runs after the input has been handled and before the buffer is cleared, the only
    // point at which it can take this event's text.
    const auto &hook = gsm::driver().Hooks.watchHook;
    if (hook)
        hook();
    // Traffic the monitor did not take is not shown later.
    rs232().sWatchBuffer.clear();
}

void GSM_WriteLine(const QString &text) {
    // Emptied before writing, so that what collects afterwards belongs to this command. With the
    // port open the call blocks for about 90 ms: 60 in RS232_Write and 30 here. With it closed,
    // the text is still cleared and the 30 ms still pass.
    gsm::driver().Gsm.sRxText.clear();
    RS232_Write(text + QLatin1Char('\r'));
    platform::sleepMs(30);
}

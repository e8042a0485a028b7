#include "gsm/RS232.h"

#include <QCoreApplication>

#include "gsm/GsmLog.h"
#include "gsm/GsmState.h"
#include "gsm/SerialLink.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"

Rs232State Rs232;
bool &bPortOpen = Rs232.bPortOpen;
QPointer<SerialLink> &objComm = Rs232.objComm;
QString &sWatchBuffer = Rs232.sWatchBuffer;

void RS232_Reset() {
    RS232_Close();
    Rs232 = Rs232State();
}

namespace {

bool openFailed(int port, const QString &reason) {
    Rs232.sOpenError =
        reason.isEmpty() ? QStringLiteral("COM%1 lässt sich nicht öffnen").arg(port) : reason;
    qCWarning(lcGsm) << "serial port not opened:" << Rs232.sOpenError;
    return false;
}

}  // namespace

bool RS232_Open(SerialLink *comm, int port) {
    bPortOpen = false;
    ModemState = GSM_MODEM_TESTING;
    if (objComm && objComm != comm)
        QObject::disconnect(objComm, &SerialLink::linkError, nullptr, nullptr);
    objComm = comm;
    if (!comm)
        return openFailed(port, QString());
    if (comm->isOpen())
        comm->close();
    if (!comm->open(port) || !comm->isOpen())
        return openFailed(port, comm->openError());
    Rs232.sOpenError.clear();
    Rs232.bPortErrorShown = false;
    QObject::disconnect(comm, &SerialLink::linkError, nullptr, nullptr);
    QObject::connect(comm, &SerialLink::linkError, comm, RS232_OnLinkError);
    bPortOpen = true;
    return true;
}

void RS232_OnLinkError(const QString &reason) {
    qCWarning(lcGsm) << "serial port error:" << reason;
    if (Rs232.bPortErrorShown)
        return;
    Rs232.bPortErrorShown = true;
    platform::ui().msgBox(QStringLiteral("Fehler an der Schnittstelle zum Modem:\n") + reason +
                              QStringLiteral("\n\nÜberprüfen Sie das Modem und seine Verbindung."),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QStringLiteral("Modem-Steuerung"));
}

void RS232_Write(const QByteArray &data) {
    if (!bPortOpen || !objComm)
        return;
    // Give a busy line a moment before adding more. The data is queued behind
    // what is waiting even when nothing drained meanwhile: a command lost here
    // (the PDU after "AT+CMGS=", a block acknowledgement) would stall the
    // dialogue with the modem or the sensor.
    platform::sleepMs(60);
    objComm->write(data);
}

void RS232_Write(const QString &text) {
    RS232_Write(text.toLatin1());
}

void RS232_Close() {
    if (objComm && objComm->isOpen())
        objComm->close();
    bPortOpen = false;
}

void GSM_AppendInput(const QByteArray &input) {
    const QString text = QString::fromLatin1(input);
    sRxText += text;
    sWatchBuffer += text;
}

void GSM_SetInputHandler(std::function<void(const QByteArray &)> handler) {
    Rs232.inputHandler = std::move(handler);
}

void GSM_OnComm(int commEvent) {
    switch (commEvent) {
    case SerialLink::EvReceive: {
        if (!objComm)
            return;
        const QByteArray input = objComm->readAll();
        if (Rs232.inputHandler)
            Rs232.inputHandler(input);
        else
            GSM_AppendInput(input);
        break;
    }
    case SerialLink::EvDsrTimeout:
        platform::ui().msgBox(QStringLiteral("Modem nicht bereit"), platform::MB_OK,
                              QCoreApplication::applicationName());
        break;
    default: break;
    }
}

QString GSM_TakeWatchBuffer() {
    QString taken;
    taken.swap(sWatchBuffer);
    return taken;
}

void GSM_SetWatchHook(std::function<void()> hook) {
    Rs232.watchHook = std::move(hook);
}

void MSComm1_OnComm(int commEvent) {
    GSM_OnComm(commEvent);
    if (Rs232.watchHook)
        Rs232.watchHook();
    // Traffic the monitor did not take is not shown later.
    sWatchBuffer.clear();
}

void GSM_WriteLine(const QString &text) {
    sRxText.clear();
    RS232_Write(text + QLatin1Char('\r'));
    platform::sleepMs(30);
}

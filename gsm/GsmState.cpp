#include "gsm/GsmState.h"

#include "gsm/GsmLog.h"

GsmDriverState Gsm;
GsmSettings GsmConfig;

void GSM_ResetDriverState() {
    Gsm = GsmDriverState();
}

void GSM_SetModemTyp(qint32 typ) {
    GsmConfig.lModemTyp = typ;
}

GsmModemState &ModemState = Gsm.ModemState;
qint32 &iPendingCmd = Gsm.iPendingCmd;
GsmRegState &RegState = Gsm.RegState;
GsmSendState &SendState = Gsm.SendState;
qint16 &iInitStep = Gsm.iInitStep;
qint16 &iWaitTicks = Gsm.iWaitTicks;
qint16 &iIdleTicks = Gsm.iIdleTicks;
qint16 &iSignal = Gsm.iSignal;
qint16 &iSendRetries = Gsm.iSendRetries;
qint16 &iCmgrIndex = Gsm.iCmgrIndex;
qint16 &iCmgdIndex = Gsm.iCmgdIndex;
bool &bGetNewSMS = Gsm.bGetNewSMS;
bool &bCmgrFallback = Gsm.bCmgrFallback;
bool &bServicePending = Gsm.bServicePending;
bool &bDataCall = Gsm.bDataCall;
QString &sCallerNumber = Gsm.sCallerNumber;
QString &sRxText = Gsm.sRxText;
qint32 &lModemTyp = GsmConfig.lModemTyp;
qint16 &iGsmComPort = GsmConfig.iGsmComPort;
QString &sSMSC = GsmConfig.sSMSC;
QString &sSimPin = GsmConfig.sSimPin;
QString &sServiceNumber = GsmConfig.sServiceNumber;

Q_LOGGING_CATEGORY(lcGsm, "corvane.gsm")

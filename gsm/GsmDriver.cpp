// The driver's life cycle: opening, the tick with its wait rules, and the
// start afresh when the modem stops answering.
#include "gsm/GsmDriver.h"

#include "gsm/DriverInternal.h"
#include "gsm/GsmLog.h"
#include "gsm/RS232.h"
#include "gsm/SmsQueue.h"
#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/TextLog.h"
#include "platform/Waiter.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"

namespace {

// Every value of the driver and of a data call back to its start.
void resetState() {
    GSM_ResetDriverState();
    if (gsmHooks.dataCallReset)
        gsmHooks.dataCallReset();
}

// The modem stopped answering: everything back to the start; the set-up runs
// again from step 0 once the modem answers the "AT".
void resetDriver() {
    resetState();
    ModemState = GSM_MODEM_MISSING;
    GSM_CmdAT();
}

// The request SMS for waiting messages goes into an empty send queue.
void queueServiceRequest() {
    bGetNewSMS = false;
    if (GSM_SendQueueCount() > 0)
        return;
    const QString text = GSM_RequestText(sSMSC);
    if (!text.isEmpty()) {
        if (GSM_SendSMS(sServiceNumber + QLatin1Char(',') + text))
            Gsm.sRequestRecord = GSM_SendSlot(GSM_SendQueueCount());
        else
            qCWarning(lcGsm)
                << "request for waiting SMS not queued: no valid request-service number";
    }
    bServicePending = true;
}

// A data call with nothing pending: nothing to do, unless it has been quiet
// so long that the caller is gone.
void dataCallIdleTick() {
    ++iWaitTicks;
    if (iWaitTicks >= GSM_DATACALL_WAIT_TICKS && gsmHooks.dataCallTimeout)
        gsmHooks.dataCallTimeout();
}

// The queries of a modem idle for more than 10 ticks. Returns true when the
// tick ends here (a single read was written); *wrote tells whether a command
// was written.
bool idleQueries(bool *wrote) {
    if (iIdleTicks > 20 && bGetNewSMS)
        queueServiceRequest();
    if (iInitStep == 15) {
        GSM_CmdCREG();
        *wrote = true;
    } else if (iInitStep == 16) {
        GSM_CmdCSQ();
        *wrote = true;
    } else if (iInitStep == 17 && (lModemTyp == 4 || lModemTyp == 5) && bCmgrFallback &&
               iCmgrIndex < kLastCmgrSlot) {
        GSM_CmdCMGR(iCmgrIndex);
        ++iCmgrIndex;
        return true;
    }
    return false;
}

// The command of the cycle step; returns true when the tick ends here (a
// deletion was written, step 13 repeats).
bool cycleStep(bool *wrote) {
    if (iInitStep == 12) {
        SIM_StartCycle();
        GSM_CmdCMGL0();
        *wrote = true;
    } else if (iInitStep == 13) {
        if (SIM_DeleteNext())
            return true;
    } else if (iInitStep == 14) {
        GSM_CmdCMGL1();
        *wrote = true;
    } else if (iInitStep >= 1 && iInitStep <= 11) {
        *wrote = GSM_WriteInitCommand(iInitStep);
    }
    return false;
}

// An idle tick: the next step of the set-up or the cycle. True when it wrote
// a command whose reply the rest of the tick looks at.
bool idleTick() {
    ModemState = GSM_MODEM_READY;
    iWaitTicks = 0;
    ++iIdleTicks;
    if (iInitStep < 12)
        RegState = GSM_REG_NOT_REGISTERED;

    if (GSM_SendNextFromQueue())
        return false;

    if (iIdleTicks > 100)
        iIdleTicks = 100;

    bool wrote = false;
    if (iIdleTicks > 10 && idleQueries(&wrote))
        return false;
    if (cycleStep(&wrote))
        return false;

    ++iInitStep;
    if (iInitStep > 17)
        iInitStep = 12;
    return wrote;
}

// The wait rules of a pending command. False when the tick ends here.
bool applyWaitRules() {
    ++iWaitTicks;
    switch (GSM_WaitGroupOf(iPendingCmd)) {
    case GsmWaitGroup::DataCall:
        if (iWaitTicks == GSM_DATACALL_WAIT_TICKS) {
            if (gsmHooks.dataCallTimeout)
                gsmHooks.dataCallTimeout();  // the call has gone quiet: end it
            else
                sRxText += QLatin1String("NO CARRIER");
            return false;
        }
        if (iWaitTicks == 60)
            GSM_CmdAT();
        else if (iWaitTicks > 65)
            resetDriver();
        break;
    case GsmWaitGroup::Long:
        if (iWaitTicks == 50 || iWaitTicks == 60)
            GSM_CmdAT();
        else if (iWaitTicks > 65)
            resetDriver();
        break;
    case GsmWaitGroup::Short:
        if (iWaitTicks == 12 || iWaitTicks == 20)
            GSM_CmdAT();
        else if (iWaitTicks > 30)
            resetDriver();
        break;
    }
    return true;
}

}  // namespace

bool GSM_OpenModem() {
    if (!RS232_Open(gsmHooks.link, iGsmComPort))
        return false;
    resetState();
    SIM_StartRun();
    GSM_CmdAT();
    return true;
}

void Modem_Zuruecksetzen() {
    MainServices *s = mainServices();
    if (s)
        s->setBusyCursor(true);
    platform::Progress &p = platform::progress();
    p.setText(QStringLiteral("Modem wird zurückgesetzt ..."));
    p.setRange(0, 10);
    p.setValue(0);
    p.show();
    for (int i = 0; i <= 10; ++i) {
        platform::sleepMs(150);
        platform::pumpEvents();
        p.setValue(i);
    }
    p.hide();
    if (s)
        s->setBusyCursor(false);
}

void GSM_WriteSendFailedLog(const QString &record) {
    if (Programm.sAppPath.isEmpty())
        return;  // no program folder yet
    const QString stamp = platform::now().toString(QStringLiteral("dd.MM.yyyy HH.mm.ss"));
    platform::appendLogLine(GSM_SendFailedLogFile(), stamp + QLatin1Char(' ') + record);
}

// --- getters --------------------------------------------------------------------------

GsmModemState GSM_GetModemState() {
    return ModemState;
}
GsmRegState GSM_GetRegStatus() {
    return RegState;
}
GsmSendState GSM_GetSendState() {
    return SendState;
}
qint16 GSM_GetSignal() {
    return iSignal;
}
qint16 GSM_GetIdleTicks() {
    return iIdleTicks;
}
qint16 GSM_GetWaitTicks() {
    return iWaitTicks;
}
bool GSM_IsDataCall() {
    return bDataCall;
}

void GSM_ClearSendError() {
    SendState = GSM_SEND_IDLE;
    iSendRetries = 0;
}

QString GSM_RequestText(const QString &smsc) {
    static const char *const kT[] = {"49175", "49171", "49170", "49160"};
    static const char *const kN[] = {"49172", "49173"};
    for (const char *prefix : kT) {
        if (smsc.startsWith(QLatin1String(prefix)))
            return QStringLiteral("*T#");
    }
    for (const char *prefix : kN) {
        if (smsc.startsWith(QLatin1String(prefix)))
            return QStringLiteral("*N#");
    }
    return QString();
}

// --- the tick ----------------------------------------------------------------------------

void GSM_Poll() {
    if (iPendingCmd == GSM_PENDING_NONE) {
        if (bDataCall) {
            dataCallIdleTick();
            return;
        }
        if (!idleTick())
            return;
    }
    if (applyWaitRules())
        GSM_HandleReply(iPendingCmd);
}

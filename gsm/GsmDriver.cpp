// The driver's life cycle: opening, the tick with its wait rules, and the
// start afresh when the modem stops answering.
#include "gsm/GsmDriver.h"

#include <QDeadlineTimer>
#include <QThread>

#include "gsm/Driver.h"
#include "gsm/DriverInternal.h"
#include "gsm/GsmLog.h"
#include "gsm/ModemReply.h"
#include "gsm/RS232.h"
#include "gsm/SmsQueue.h"
#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/TextLog.h"
#include "platform/Waiter.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"

namespace {

GsmDriverState &state() {
    return gsm::driver().Gsm;
}

// Every value of the driver and of a data call back to its start.
void resetState() {
    gsm::Driver &d = gsm::driver();
    d.Gsm = GsmDriverState();
    if (d.Hooks.dataCallReset)
        d.Hooks.dataCallReset();
}

// The modem stopped answering: everything back to the start; the set-up runs
// again from step 0 once the modem answers the "AT".
void resetDriver() {
    resetState();
    state().ModemState = GSM_MODEM_MISSING;
    GSM_CmdAT();
}

// The request SMS for waiting messages goes into an empty send queue.
void queueServiceRequest() {
    gsm::Driver &d = gsm::driver();
    d.Gsm.bGetNewSMS = false;
    if (GSM_SendQueueCount() > 0)
        return;
    const QString text = GSM_RequestText(d.GsmConfig.sSMSC);
    if (!text.isEmpty()) {
        if (GSM_SendSMS(d.GsmConfig.sServiceNumber + QLatin1Char(',') + text))
            d.Gsm.sRequestRecord = GSM_SendSlot(GSM_SendQueueCount());
        else
            qCWarning(lcGsm)
                << "request for waiting SMS not queued: no valid request-service number";
    }
    d.Gsm.bServicePending = true;
}

// A data call with nothing pending: nothing to do, unless it has been quiet
// so long that the caller is gone.
void dataCallIdleTick() {
    gsm::Driver &d = gsm::driver();
    ++d.Gsm.iWaitTicks;
    if (d.Gsm.iWaitTicks >= GSM_DATACALL_WAIT_TICKS && d.Hooks.dataCallTimeout)
        d.Hooks.dataCallTimeout();
}

// The queries of a modem idle for more than 10 ticks. Returns true when the
// tick ends here (a single read was written); *wrote tells whether a command
// was written.
bool idleQueries(bool *wrote) {
    GsmDriverState &Gsm = state();
    const qint32 typ = gsm::driver().GsmConfig.lModemTyp;
    if (Gsm.iIdleTicks > 20 && Gsm.bGetNewSMS)
        queueServiceRequest();
    if (Gsm.iInitStep == 15) {
        GSM_CmdCREG();
        *wrote = true;
    } else if (Gsm.iInitStep == 16) {
        GSM_CmdCSQ();
        *wrote = true;
    } else if (Gsm.iInitStep == 17 && (typ == 4 || typ == 5) && Gsm.bCmgrFallback &&
               Gsm.iCmgrIndex < kLastCmgrSlot) {
        GSM_CmdCMGR(Gsm.iCmgrIndex);
        ++Gsm.iCmgrIndex;
        return true;
    }
    return false;
}

// The command of the cycle step; returns true when the tick ends here (a
// deletion was written, step 13 repeats).
bool cycleStep(bool *wrote) {
    const qint16 step = state().iInitStep;
    if (step == 12) {
        SIM_StartCycle();
        GSM_CmdCMGL0();
        *wrote = true;
    } else if (step == 13) {
        if (SIM_DeleteNext())
            return true;
    } else if (step == 14) {
        GSM_CmdCMGL1();
        *wrote = true;
    } else if (step >= 1 && step <= 11) {
        *wrote = GSM_WriteInitCommand(step);
    }
    return false;
}

// An idle tick: the next step of the set-up or the cycle. True when it wrote
// a command whose reply the rest of the tick looks at.
bool idleTick() {
    GsmDriverState &Gsm = state();
    Gsm.ModemState = GSM_MODEM_READY;
    Gsm.iWaitTicks = 0;
    ++Gsm.iIdleTicks;
    if (Gsm.iInitStep < 12)
        Gsm.RegState = GSM_REG_NOT_REGISTERED;

    if (GSM_SendNextFromQueue())
        return false;

    if (Gsm.iIdleTicks > 100)
        Gsm.iIdleTicks = 100;

    bool wrote = false;
    if (Gsm.iIdleTicks > 10 && idleQueries(&wrote))
        return false;
    if (cycleStep(&wrote))
        return false;

    ++Gsm.iInitStep;
    if (Gsm.iInitStep > 17)
        Gsm.iInitStep = 12;
    return wrote;
}

// The wait rules of a pending command. False when the tick ends here.
bool applyWaitRules() {
    gsm::Driver &d = gsm::driver();
    GsmDriverState &Gsm = d.Gsm;
    ++Gsm.iWaitTicks;
    const qint16 waited = Gsm.iWaitTicks;
    switch (GSM_WaitGroupOf(Gsm.iPendingCmd)) {
    case GsmWaitGroup::DataCall:
        if (waited == GSM_DATACALL_WAIT_TICKS) {
            if (d.Hooks.dataCallTimeout)
                d.Hooks.dataCallTimeout();  // the call has gone quiet: end it
            else
                Gsm.sRxText += QLatin1String("NO CARRIER");
            return false;
        }
        if (waited == 60)
            GSM_CmdAT();
        else if (waited > 65)
            resetDriver();
        break;
    case GsmWaitGroup::Long:
        if (waited == 50 || waited == 60)
            GSM_CmdAT();
        else if (waited > 65)
            resetDriver();
        break;
    case GsmWaitGroup::Short:
        if (waited == 12 || waited == 20)
            GSM_CmdAT();
        else if (waited > 30)
            resetDriver();
        break;
    }
    return true;
}

}  // namespace

bool GSM_OpenModem() {
    gsm::Driver &d = gsm::driver();
    if (GSM_FolderElsewhere()) {
        qCWarning(lcGsm) << "modem not opened: another program runs from the program folder";
        return false;
    }
    if (!RS232_Open(d.Hooks.link, d.GsmConfig.iGsmComPort))
        return false;
    resetState();
    SIM_StartRun();
    GSM_CmdAT();
    return true;
}

void GSM_CloseModem() {
    gsm::Driver &d = gsm::driver();
    GsmDriverState &Gsm = d.Gsm;
    if (Gsm.iPendingCmd == GSM_PENDING_CMGS && d.Rs232.bPortOpen) {
        // The modem may have taken the PDU already: its answer decides
        // whether the record leaves the queue as sent. Dropped with the
        // port, it would send the record again after the switch-on.
        const QDeadlineTimer frist(GSM_CLOSE_WAIT_MS);
        for (;;) {
            const ModemReply r = GSM_ClassifyReply(Gsm.sRxText);
            if (r.ok() || r.error() || frist.hasExpired())
                break;
            // The serial events bring the answer; the user's clicks wait.
            platform::pumpEventsWithoutInput();
            QThread::msleep(2);
        }
        GSM_OnCMGS();
        if (Gsm.iPendingCmd == GSM_PENDING_CMGS)
            qCWarning(lcGsm) << "modem switched off before it answered the SMS sent: it stays "
                                "queued and is sent again once the modem runs";
    }
    RS232_Close();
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
    return state().ModemState;
}
GsmRegState GSM_GetRegStatus() {
    return state().RegState;
}
GsmSendState GSM_GetSendState() {
    return state().SendState;
}
qint16 GSM_GetSignal() {
    return state().iSignal;
}
qint16 GSM_GetIdleTicks() {
    return state().iIdleTicks;
}
qint16 GSM_GetWaitTicks() {
    return state().iWaitTicks;
}
bool GSM_IsDataCall() {
    return state().bDataCall;
}

void GSM_ClearSendError() {
    state().SendState = GSM_SEND_IDLE;
    state().iSendRetries = 0;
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
    const GsmDriverState &Gsm = state();
    if (Gsm.iPendingCmd == GSM_PENDING_NONE) {
        if (Gsm.bDataCall) {
            dataCallIdleTick();
            return;
        }
        if (!idleTick())
            return;
    }
    if (applyWaitRules())
        GSM_HandleReply(Gsm.iPendingCmd);
}

// The reply handlers of the modem driver and the table that routes a pending
// command to its handler. Each handler reads the reply text through
// GSM_ClassifyReply: the final result line decides, never text found
// somewhere in the reply.
#include "gsm/Driver.h"
#include "gsm/DriverInternal.h"
#include "gsm/GsmDriver.h"
#include "gsm/GsmLog.h"
#include "gsm/ModemReply.h"
#include "gsm/SmsQueue.h"

namespace {

// Errors of one SMS after which it is given up.
constexpr int kSendAttempts = 4;

GsmDriverState &state() {
    return gsm::driver().Gsm;
}

qint32 modemTyp() {
    return gsm::driver().GsmConfig.lModemTyp;
}

void runRcvUpload() {
    const auto &handler = gsm::driver().Hooks.rcvUpload;
    if (handler)
        handler();
}

struct ReplyRoute {
    qint32 kind;
    GsmWaitGroup group;
    void (*handler)();
};

const ReplyRoute kRoutes[] = {
    {GSM_PENDING_CSQ, GsmWaitGroup::Long, GSM_OnCSQ},
    {GSM_PENDING_CREG, GsmWaitGroup::Long, GSM_OnCREG},
    {GSM_PENDING_CPIN, GsmWaitGroup::Long, GSM_OnReply},
    {GSM_PENDING_AT, GsmWaitGroup::Long, GSM_OnAT},
    {GSM_PENDING_CMGL0, GsmWaitGroup::Long, GSM_OnCMGL},
    {GSM_PENDING_CMGL1, GsmWaitGroup::Long, GSM_OnCMGR},
    {GSM_PENDING_CMGR, GsmWaitGroup::Long, GSM_OnCMGR},
    {GSM_PENDING_CMGS, GsmWaitGroup::Long, GSM_OnCMGS},
    {GSM_PENDING_CMGF, GsmWaitGroup::Short, GSM_OnReply},
    {GSM_PENDING_CMEE, GsmWaitGroup::Short, GSM_OnReply},
    {GSM_PENDING_CMGD, GsmWaitGroup::Short, GSM_OnCMGD},
    {GSM_PENDING_CNMI, GsmWaitGroup::Short, GSM_OnReply},
    {GSM_PENDING_CSCA, GsmWaitGroup::Short, GSM_OnReply},
    {GSM_PENDING_CBST, GsmWaitGroup::Short, GSM_OnReply},
    {GSM_PENDING_CLIP, GsmWaitGroup::Short, GSM_OnReply},
    {GSM_PENDING_DATACALL, GsmWaitGroup::DataCall, runRcvUpload},
};

const ReplyRoute *routeOf(qint32 kind) {
    for (const ReplyRoute &r : kRoutes) {
        if (r.kind == kind)
            return &r;
    }
    return nullptr;
}

void endWait() {
    state().iPendingCmd = GSM_PENDING_NONE;
}

// Whether an answer to the read-message kinds answers the listing ("AT+CMGL")
// or a single read ("AT+CMGR"): by the echoed command, else by the kind.
bool answersListing(const ModemReply &r) {
    if (r.command.startsWith(QLatin1String("AT+CMGL"), Qt::CaseInsensitive))
        return true;
    if (r.command.startsWith(QLatin1String("AT+CMGR"), Qt::CaseInsensitive))
        return false;
    return state().iPendingCmd == GSM_PENDING_CMGL1;
}

// Takes the first entry with `tag` and the text before it out of the reply
// text when it is complete.
EntryFound takeEntry(const QString &tag, ModemEntry *e) {
    QString &rx = state().sRxText;
    const EntryFound found = GSM_FindEntry(rx, tag, e);
    if (found == EntryFound::Whole)
        rx.remove(0, e->end);
    return found;
}

// The record being sent leaves the queue (accepted, or given up after
// repeated errors).
QString removeCurrentRecord() {
    const qint16 slot = gsm::driver().Queues.iCurSendSlot;
    const QString record = GSM_SendSlot(slot);
    if (!record.isEmpty())
        GSM_RemoveSendSlot(slot);
    return record;
}

void sendAccepted() {
    GsmDriverState &Gsm = state();
    const qint16 slot = gsm::driver().Queues.iCurSendSlot;
    const QString record = GSM_SendSlot(slot);
    if (!record.isEmpty()) {
        GSM_LogSent(record);
        GSM_RemoveSendSlot(slot);
        if (record == Gsm.sRequestRecord)
            Gsm.sRequestRecord.clear();
    }
    Gsm.SendState = GSM_SEND_SENT;
    Gsm.iSendRetries = 0;
}

void sendRefused() {
    GsmDriverState &Gsm = state();
    Gsm.SendState = GSM_SEND_BUSY;
    if (++Gsm.iSendRetries < kSendAttempts)
        return;  // sent again on a later idle tick
    // Given up: only this record leaves the queue; the others stay.
    const QString record = removeCurrentRecord();
    const bool wasRequest = !record.isEmpty() && record == Gsm.sRequestRecord;
    if (!record.isEmpty()) {
        qCWarning(lcGsm) << "SMS given up after" << kSendAttempts << "errors:" << record;
        GSM_WriteSendFailedLog(record);
    }
    Gsm.iSendRetries = 0;
    if (wasRequest)
        Gsm.sRequestRecord.clear();
    if (Gsm.bServicePending && wasRequest) {
        // The request for waiting SMS is not worth a message.
        Gsm.SendState = GSM_SEND_IDLE;
        Gsm.bServicePending = false;
    } else {
        Gsm.SendState = GSM_SEND_FAILED;
    }
}

}  // namespace

GsmWaitGroup GSM_WaitGroupOf(qint32 kind) {
    const ReplyRoute *r = routeOf(kind);
    return r ? r->group : GsmWaitGroup::Short;
}

void GSM_HandleReply(qint32 kind) {
    if (const ReplyRoute *r = routeOf(kind))
        r->handler();
}

void GSM_OnReply() {
    const ModemReply r = GSM_ClassifyReply(state().sRxText);
    if (r.ok()) {
        endWait();
        state().ModemState = GSM_MODEM_READY;
    } else if (r.error()) {
        endWait();
    }
}

void GSM_OnAT() {
    const ModemReply r = GSM_ClassifyReply(state().sRxText);
    if (r.ok()) {
        endWait();
    } else if (r.error()) {
        endWait();
        state().ModemState = GSM_MODEM_TESTING;
    }
}

void GSM_OnCSQ() {
    GsmDriverState &Gsm = state();
    const ModemReply r = GSM_ClassifyReply(Gsm.sRxText);
    if (r.ok()) {
        const int level = GSM_SignalLevel(Gsm.sRxText);
        // 99 ("not known") keeps the last level.
        if (level >= 0 && level < 32)
            Gsm.iSignal = static_cast<qint16>(level);
        endWait();
    } else if (r.error()) {
        endWait();
    }
}

void GSM_OnCREG() {
    GsmDriverState &Gsm = state();
    const ModemReply r = GSM_ClassifyReply(Gsm.sRxText);
    if (r.ok()) {
        Gsm.RegState = GSM_Registration(Gsm.sRxText, Gsm.RegState);
        endWait();
    } else if (r.error()) {
        // Start the set-up again from the beginning.
        endWait();
        Gsm.SendState = GSM_SEND_IDLE;
        Gsm.iSignal = 0;
        Gsm.iWaitTicks = 0;
        Gsm.iInitStep = 0;
        Gsm.RegState = GSM_REG_UNKNOWN;
    }
}

void GSM_OnCMGL() {
    ModemEntry e;
    switch (takeEntry(QStringLiteral("+CMGL:"), &e)) {
    case EntryFound::Whole:
        SIM_TakeMessage(e.header, e.pdu, GSM_HeaderSlot(e.header), true);
        return;  // one message per tick; the wait goes on
    case EntryFound::Partial: return;
    case EntryFound::None: break;
    }
    const ModemReply r = GSM_ClassifyReply(state().sRxText);
    if (r.error()) {
        endWait();
        if (r.cmsError(322))
            state().bGetNewSMS = true;  // SIM storage full
    } else if (r.ok()) {
        endWait();
        SIM_ListingDone(false);
    }
}

void GSM_OnCMGR() {
    GsmDriverState &Gsm = state();
    ModemEntry e;
    EntryFound found = takeEntry(QStringLiteral("+CMGR:"), &e);
    if (found == EntryFound::Whole) {
        // A single read names no slot in its header: it is the one just read.
        const int slot = Gsm.iCmgrIndex - 1;
        SIM_TakeMessage(e.header, e.pdu, (slot >= 0 && slot < SIM_SLOT_COUNT) ? slot : -1, false);
        return;
    }
    if (found == EntryFound::None)
        found = takeEntry(QStringLiteral("+CMGL:"), &e);
    if (found == EntryFound::Whole) {
        if (modemTyp() != 5) {
            Gsm.bCmgrFallback = false;
            Gsm.iCmgrIndex = 1;
        }
        SIM_TakeMessage(e.header, e.pdu, GSM_HeaderSlot(e.header), true);
        return;
    }
    if (found == EntryFound::Partial)
        return;  // not complete yet
    const ModemReply r = GSM_ClassifyReply(Gsm.sRxText);
    if (r.error()) {
        const bool listing = answersListing(r);
        endWait();
        if (listing) {
            // The modem has no read-message listing: read single slots instead.
            Gsm.bCmgrFallback = true;
            if (modemTyp() == 4 || modemTyp() == 5)
                Gsm.iCmgrIndex = 1;
        } else if (r.cmsError(321)) {
            // Invalid slot: the single reads end here.
            Gsm.bCmgrFallback = false;
            Gsm.iCmgrIndex = kLastCmgrSlot + 1;
        }
    } else if (r.ok()) {
        const bool listing = answersListing(r);
        endWait();
        if (listing)
            SIM_ListingDone(true);
        else
            SIM_SlotEmpty(Gsm.iCmgrIndex - 1);
    }
}

void GSM_OnCMGD() {
    GsmDriverState &Gsm = state();
    const ModemReply r = GSM_ClassifyReply(Gsm.sRxText);
    if (r.ok()) {
        endWait();
        SIM_Deleted(Gsm.iCmgdIndex);
    } else if (r.error()) {
        endWait();
        SIM_DeleteRefused(Gsm.iCmgdIndex);
        Gsm.iCmgdIndex = 0;
    }
}

void GSM_OnCMGS() {
    const ModemReply r = GSM_ClassifyReply(state().sRxText);
    if (r.ok()) {
        endWait();
        sendAccepted();
    } else if (r.error()) {
        endWait();
        sendRefused();
    }
}

bool GSM_OnCMT() {
    QString &rx = state().sRxText;
    ModemEntry e;
    if (GSM_FindEntry(rx, QStringLiteral("+CMT:"), &e) != EntryFound::Whole)
        return false;
    // Only the message leaves the reply text; the reply of a pending command
    // around it stays.
    int end = e.end + 1;
    if (end < rx.size() && rx.at(end) == QLatin1Char('\n'))
        ++end;
    rx.remove(e.start, end - e.start);
    // Delivered directly: it sits in no SIM slot, so the slot field is empty;
    // the length is the last field of the modem's header (after an optional
    // name field), as in a listed message's "slot,status,length".
    const QString length = e.header.section(QLatin1Char(','), -1).trimmed();
    QString header = QStringLiteral(",0,") + length;
    QString pdu = e.pdu;
    if (!GSM_LogReceived(header, pdu)) {
        qCWarning(lcGsm) << "received PDU without a readable service-centre part:" << pdu;
        return true;
    }
    GSM_DecodePdu(header, pdu, false);
    return true;
}

#pragma once
// State of the modem driver, shared by the serial link, the queues, the
// driver and the modem input parser; the driver object (Driver.h) holds it.
//
// The values the driver starts afresh from live in one struct, `Gsm`, reset
// as a whole when the modem is opened or stops answering; the settings that
// survive that live in `GsmConfig`.
#include <QString>
#include <QtGlobal>

// SIM storage slots the driver keeps track of: 0 to SIM_SLOT_COUNT - 1. This
// covers the message storage of the modems in use (SIM and modem memory
// together); a listed message in a slot beyond it is left where it is.
constexpr int SIM_SLOT_COUNT = 1000;

// Modem state word.
enum GsmModemState : qint16 {
    GSM_MODEM_TESTING = 0,  // opened, or the modem answered "AT" with an error
    GSM_MODEM_MISSING = 1,  // the driver gave up waiting for an answer
    GSM_MODEM_READY = 2,
};

// Network registration.
enum GsmRegState : qint16 {
    GSM_REG_UNKNOWN = 0,         // no answer yet
    GSM_REG_NOT_REGISTERED = 2,  // searching, denied or unknown
    GSM_REG_HOME = 3,            // registered in the home network
    GSM_REG_ROAMING = 4,
};

// Sending of the SMS at the head of the send queue.
enum GsmSendState : qint16 {
    GSM_SEND_IDLE = 0,
    GSM_SEND_BUSY = 1,    // sending, or retrying after an error
    GSM_SEND_SENT = 2,    // the last SMS was accepted
    GSM_SEND_FAILED = 3,  // an SMS was given up
};

// Kind of the command whose reply is awaited.
enum GsmPendingKind : qint32 {
    GSM_PENDING_NONE = 0,
    GSM_PENDING_CSQ = 1,        // "AT+CSQ"
    GSM_PENDING_CREG = 2,       // "AT+CREG?"
    GSM_PENDING_CPIN = 3,       // "AT+CPIN=" and the PIN
    GSM_PENDING_AT = 5,         // "AT"
    GSM_PENDING_CMGL0 = 7,      // "AT+CMGL=0" (unread messages)
    GSM_PENDING_CMGL1 = 8,      // "AT+CMGL=1" (read messages)
    GSM_PENDING_CMGR = 9,       // "AT+CMGR=" and a slot
    GSM_PENDING_CMGS = 10,      // "AT+CMGS=" and a PDU
    GSM_PENDING_CMGF = 11,      // "AT+CMGF=0" (PDU mode)
    GSM_PENDING_CMEE = 12,      // "AT+CMEE=1" (numeric error codes)
    GSM_PENDING_CMGD = 13,      // "AT+CMGD=" and a slot
    GSM_PENDING_CNMI = 14,      // "AT+CNMI=1,1" (announce new messages)
    GSM_PENDING_CSCA = 15,      // "AT+CSCA=" and the service centre
    GSM_PENDING_CBST = 16,      // "AT+CBST=0,0,1" (data call bearer)
    GSM_PENDING_CLIP = 17,      // "AT+CLIP=1" + "ATS0=", or "ATE1"
    GSM_PENDING_DATACALL = 18,  // a data call in progress
};

// What the driver starts afresh from.
struct GsmDriverState {
    GsmModemState ModemState = GSM_MODEM_TESTING;
    // A GsmPendingKind; GSM_PENDING_NONE when idle.
    qint32 iPendingCmd = GSM_PENDING_NONE;
    GsmRegState RegState = GSM_REG_UNKNOWN;
    GsmSendState SendState = GSM_SEND_IDLE;
    qint16 iInitStep = 0;     // position in the set-up and polling cycle, 0 to 17
    qint16 iWaitTicks = 0;    // ticks the pending command has waited
    qint16 iIdleTicks = 0;    // idle ticks since the last message activity
    qint16 iSignal = 0;       // last signal level from "+CSQ:" (0 to 31)
    qint16 iSendRetries = 0;  // errors of the SMS being sent
    qint16 iCmgrIndex = 1;    // next SIM slot to read with "AT+CMGR=" (types 4, 5)
    qint16 iCmgdIndex = 0;    // SIM slot of the last "AT+CMGD="
    bool bGetNewSMS = false;  // request: ask the network for waiting SMS
    // The modem rejected the read-message listing; single slots are read instead.
    bool bCmgrFallback = false;
    bool bServicePending = false;  // the request SMS has been queued
    bool bDataCall = false;        // a data call is in progress
    QString sCallerNumber;         // number of the calling party of a data call
    // Everything the modem sent since the last command was written.
    QString sRxText;
    // The request SMS for waiting messages as it sits in the send queue.
    QString sRequestRecord;
};

// The driver's settings; kept when the driver starts afresh.
struct GsmSettings {
    // Modem type 1 to 5. Type 1 modems take a PDU without the leading
    // service-centre octet.
    qint32 lModemTyp = 1;
    qint16 iGsmComPort = 1;  // serial port number 1 to 4
    QString sSMSC;           // service centre, digits in international form
    QString sSimPin;         // SIM PIN
    QString sServiceNumber;  // the network service that takes the request SMS
};

// Stores the modem type (1 to 5).
void GSM_SetModemTyp(qint32 typ);

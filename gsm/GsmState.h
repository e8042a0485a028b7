#pragma once
// State of the GSM module shared by the serial link, the SMS coding, the
// queues, the modem driver and the modem input parser. One program-wide set;
// everything runs on the user-interface thread.
#include <QString>
#include <QtGlobal>

// Modem state word: 0 testing, 1 no modem (the driver gave up waiting), 2 ready.
extern qint16 ModemState;
// Modem type 1 to 5 (1 by default). Type 1 modems take a PDU without the
// leading service-centre octet.
extern qint32 lModemTyp;
// Kind of the command whose reply is awaited, 0 when idle.
extern qint32 iPendingCmd;
// Registration: 0 no answer yet, 2 not registered, 3 home network, 4 roaming.
extern qint16 RegState;
// Sending: 0 idle, 1 sending or retrying, 2 last SMS sent, 3 sending failed.
extern qint16 SendState;
// Idle ticks since the last message activity.
extern qint16 iIdleTicks;
// SIM slot of the last "AT+CMGD=".
extern qint16 iCmgdIndex;
// Request: ask the network for waiting SMS.
extern bool bGetNewSMS;
// The modem rejected the read-message listing; single slots are read instead.
extern bool bCmgrFallback;
// Everything the modem sent since the last command was written.
extern QString sRxText;
// Received modem text not yet shown in the traffic monitor.
extern QString sWatchBuffer;

// Pending-command kinds used below the driver.
enum GsmPendingKind : qint32 {
    GSM_PENDING_CMGS = 10,
    GSM_PENDING_CMGD = 13,
};

// Stores the modem type (1 to 5).
void GSM_SetModemTyp(qint32 typ);

#pragma once
// The modem driver: a state machine that the main timer advances by one step
// per tick (GSM_Poll). It keeps the modem in PDU mode and registered, lists,
// reads and deletes the SMS stored on the SIM, sends the send queue one record
// at a time, asks the network for waiting SMS and starts the modem afresh when
// it stops answering. Between ticks the serial events only collect the
// modem's answers in sRxText.
//
// One command is outstanding at a time: its kind is iPendingCmd and its reply
// handler looks at sRxText on every tick until the reply is complete or the
// wait rules give up. Everything runs on the user-interface thread.
#include <QString>
#include <QtGlobal>

#include <functional>

#include "gsm/GsmState.h"

class SerialLink;

// Main timer intervals the driver asks for after the slow SIM steps of modem
// types 2 and 3 (the next tick only; the main window sets its normal interval
// again before every GSM_Poll).
constexpr int GSM_INTERVAL_AFTER_CMEE = 15000;
constexpr int GSM_INTERVAL_AFTER_CPIN = 25000;

// --- per-user settings -----------------------------------------------------------
// Section "Settings" of the program's per-user store. The SIM PIN is never
// written to a log or shown; the store is readable by the user alone.
extern const char *const GSM_SETTINGS_SECTION;   // "Settings"
extern const char *const GSM_KEY_SMSC;           // "SMSC"
extern const char *const GSM_KEY_SIMPIN;         // "SimPin"
extern const char *const GSM_KEY_SERVICENUMBER;  // "SmsAbrufNummer"
// Built-in defaults: the service centre used when the store has none; no PIN
// and no request-service number (no request SMS is sent until one is set).
extern const char *const GSM_DEFAULT_SMSC;
extern const char *const GSM_DEFAULT_SIMPIN;
extern const char *const GSM_DEFAULT_SERVICENUMBER;

QString GSM_ReadSMSCSetting();  // the default when missing or empty
QString GSM_ReadSimPinSetting();
QString GSM_ReadServiceNumberSetting();

// The driver's part of the main window's first-tick set-up: the port number,
// the serial port, the SIM PIN and the request-service number from the store,
// and the service centre from the store (GSM_SetSMSC). A stored PIN that
// GSM_SetPin refuses is reported with a message box.
void GSM_ConfigureFromSettings(int comPort, SerialLink *link);

// --- configuration -----------------------------------------------------------------
void GSM_SetComPort(int port);
// Whether `pin` can be a SIM PIN: 4 to 8 digits.
bool GSM_IsValidPin(const QString &pin);
// Stores the SIM PIN. Anything but a valid PIN (GSM_IsValidPin) is refused:
// no PIN is kept, so none is sent. False when a non-empty value was refused.
bool GSM_SetPin(const QString &pin);
// The serial port that GSM_OpenModem opens (the main window's port).
void GSM_SetSerialLink(SerialLink *link);
SerialLink *GSM_GetSerialLink();
// Stores the service centre; a number that reduces to digits is kept as its
// digits, anything else as given (it then goes into no command).
void GSM_SetSMSC(const QString &number);
QString GSM_GetSMSC();
void GSM_SetServiceNumber(const QString &number);

// Opens the port. False, with the driver's values unchanged, when it cannot be
// opened or another program has the program folder (GSM_FolderElsewhere).
// Otherwise every state, counter and request is reset, the SIM
// deletion flags from slot 1 on cleared (the queues keep their records), the slots
// taken before and not confirmed deleted are read from GSM_SimDeleteFile, "AT"
// is sent and the result is true.
bool GSM_OpenModem();

// Closes the modem's port (the modem switched off, the program ending).
// While an SMS sent is waiting for the modem's answer (its PDU written, the
// answer not yet handled by a tick), the answer is read first, with the
// serial events let in, for at most GSM_CLOSE_WAIT_MS, and handled as the
// tick would: accepted, the record leaves the send queue as sent (its
// removal in the send queue's file); refused, it stays for its next try.
// Only when the modem has not answered by then does the record stay queued
// as it is, to be sent again once the modem runs: the modem keeps no
// record of what it sent.
void GSM_CloseModem();
constexpr int GSM_CLOSE_WAIT_MS = 10000;

// Shows the progress window "Modem wird zurückgesetzt ..." stepping its bar
// from 0 to 10 (a 150 ms pause and pending events before each step), then hides
// it. Sends nothing to the modem. The main window calls it before it marks the
// modem off and closes the port.
void Modem_Zuruecksetzen();

// --- per tick ---------------------------------------------------------------------
void GSM_Poll();

GsmModemState GSM_GetModemState();
GsmRegState GSM_GetRegStatus();
GsmSendState GSM_GetSendState();
qint16 GSM_GetSignal();
qint16 GSM_GetIdleTicks();
qint16 GSM_GetWaitTicks();
bool GSM_IsDataCall();
// SendState 0 and no retries; called after message 11 has been shown.
void GSM_ClearSendError();

// --- commands (each written with GSM_WriteLine; sets iPendingCmd) ------------------
void GSM_CmdAT();
void GSM_CmdATE1();
void GSM_CmdCSQ();
void GSM_CmdCREG();
// "AT+CPIN=" with the PIN in quotes; false, and nothing written, when no
// valid PIN is set.
bool GSM_CmdCPIN();
void GSM_CmdCMGL0();
void GSM_CmdCMGL1();
void GSM_CmdCMGR(int slot);
// "AT+CMGD=" with `slot`: also iCmgdIndex = slot and iIdleTicks = 0.
void GSM_CmdCMGD(int slot);
void GSM_CmdCMGF();
void GSM_CmdCMEE();
void GSM_CmdCNMI();
// False, and nothing written, when the service centre is not a number.
bool GSM_CmdCSCA();
void GSM_CmdCBST();
void GSM_CmdCLIP(int rings);

// --- sending an SMS --------------------------------------------------------------
// Sends hex text as an 8-bit data SMS. False (nothing written, the reason
// logged) when the destination is refused or the payload takes more than
// 140 octets.
bool GSM_SendBinary(const QString &destination, const QString &payloadHex);
// Sends a text in the GSM 7-bit default alphabet. False as above, and when
// the text takes more than 160 septets (an extension character counts two).
bool GSM_SendText(const QString &destination, const QString &text);
// Writes "AT+CMGS=" and, after a pause for the modem's prompt, the
// SMS-SUBMIT (GSM_BuildSubmitPdu) to the modem; the reply is handled later by
// GSM_OnCMGS (pending kind GSM_PENDING_CMGS, send state GSM_SEND_BUSY). False
// (nothing written, nothing changed, the reason logged) when the destination
// is refused or the user data does not fit one SMS.
bool GSM_SubmitPdu(const QString &destination, const QString &userData, bool is8Bit);

// --- reply handlers (each looks at sRxText) ------------------------------------------
void GSM_OnReply();
void GSM_OnAT();
void GSM_OnCSQ();
void GSM_OnCREG();
void GSM_OnCMGL();
void GSM_OnCMGR();
void GSM_OnCMGD();
void GSM_OnCMGS();
// An SMS delivered directly ("+CMT:" in sRxText): once its PDU line is
// complete the message is logged and queued and its text taken out of
// sRxText; it marks no SIM slot and changes no wait state. False while the
// message is not complete yet (or there is none).
bool GSM_OnCMT();

// The text of the request SMS for waiting messages for the service centre
// `smsc`: "*T#" or "*N#" by its prefix; empty when the network has none.
QString GSM_RequestText(const QString &smsc);

// --- the data call's side (the modem input parser installs these) -----------------
// Called by GSM_Poll on every tick while a data call is pending (kind 18).
void GSM_SetRcvUploadHandler(std::function<void()> handler);
// Called whenever the driver resets its state (opening, a modem that stopped
// answering), so the values of a data call are reset with it.
void GSM_SetDataCallResetHandler(std::function<void()> handler);
// Called when a data call has gone quiet: it rang but nothing is pending
// (never connected), or kind 18 has waited GSM_DATACALL_WAIT_TICKS ticks. The
// handler ends the call. Without one, a ringing call waits for "NO CARRIER"
// and kind 18 only hears "NO CARRIER" in sRxText at that tick.
void GSM_SetDataCallTimeoutHandler(std::function<void()> handler);
// Ticks of a quiet data call (see above).
constexpr int GSM_DATACALL_WAIT_TICKS = 50;

// A record given up after repeated errors is appended, with the date and
// time, to this file in the program folder ("SMS Send Fehler.txt").
QString GSM_SendFailedLogFile();

// The SIM slots whose message has been put into the receive queue and whose
// deletion the modem has not confirmed yet, each as a line "slot,PDU" (the
// PDU without its service-centre part): "<program folder><executable name>
// SMS Delete.tmp", next to the receive queue's file, rewritten whole on every
// change and removed when no slot is left. The message may have been decoded
// already, so when the same message is listed again in that slot after a
// restart (or after the modem was switched off and on) it is deleted from the
// SIM and not queued a second time. A slot the SIM turns out not to hold
// any more (listed in neither listing of a cycle, or found empty by a single
// read) leaves the file.
QString GSM_SimDeleteFile();

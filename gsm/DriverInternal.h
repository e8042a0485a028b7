#pragma once
// What the files of the modem driver share among themselves (settings and
// commands, SIM bookkeeping, reply handlers, the tick); not for other code.
#include <QString>

#include "gsm/GsmState.h"

// Highest slot read one by one with "AT+CMGR=" (types 4 and 5).
constexpr int kLastCmgrSlot = 40;

// --- SIM bookkeeping (SimSlots.cpp) ----------------------------------------------
// Forgets every slot and reads the slots taken before and not confirmed
// deleted from GSM_SimDeleteFile (the modem has just been opened).
void SIM_StartRun();
// A new listing cycle: deletions refused in the last one are due again.
void SIM_StartCycle();
// A listing of the unread (`readMessages` false) or the read messages has
// been answered whole. Once both have been in one cycle, every slot taken
// before the modem was switched on and listed in neither is known empty and
// leaves GSM_SimDeleteFile.
void SIM_ListingDone(bool readMessages);
// A single read found `slot` empty: it leaves GSM_SimDeleteFile.
void SIM_SlotEmpty(int slot);
// One "AT+CMGD=" for the first flagged slot not refused in this cycle; true
// when one was sent.
bool SIM_DeleteNext();
// The modem confirmed, or refused, the deletion of `slot`.
void SIM_Deleted(int slot);
void SIM_DeleteRefused(int slot);
// Logs and queues one listed message. `slot` is the SIM slot it sits in; it is
// marked for deletion once the message is queued. A message with a PDU and no
// usable slot (-1) is left on the SIM. With
// `passHeader` the decoder gets the cleaned header, otherwise none (a single
// read's header names no slot).
void SIM_TakeMessage(QString header, QString pdu, int slot, bool passHeader);

// --- commands and settings (GsmCommands.cpp) ---------------------------------------
// The set-up command of `step` (1 to 11) for the modem type; true when a
// command was written.
bool GSM_WriteInitCommand(int step);
// Asks the main window for a timer interval for the next tick.
void GSM_RequestInterval(int ms);

// --- the failed-send log (GsmDriver.cpp) ------------------------------------------
void GSM_WriteSendFailedLog(const QString &record);

// --- reply handling (GsmReplies.cpp) ------------------------------------------------
// How long a pending command may wait for its reply.
enum class GsmWaitGroup {
    Short,     // "AT" at 12 and 20 ticks, reset above 30
    Long,      // "AT" at 50 and 60 ticks, reset above 65
    DataCall,  // the call has gone quiet at 50, "AT" at 60, reset above 65
};
GsmWaitGroup GSM_WaitGroupOf(qint32 kind);
// Calls the reply handler of the pending kind (none for a kind without one).
void GSM_HandleReply(qint32 kind);

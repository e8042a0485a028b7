#pragma once
// The driver's bookkeeping of the SIM slots (SimSlots.cpp): which message was
// taken from which slot and still waits for its deletion, which could not be
// read, and which slot the modem refuses to delete.
#include <QString>

#include "gsm/GsmState.h"

struct SimBook {
    // The PDU (without its service-centre part) queued from each SIM slot in
    // this run, until the modem confirms its deletion: a message listed again
    // before that is not queued twice.
    QString queuedPdu[SIM_SLOT_COUNT];
    // The same, read from GSM_SimDeleteFile when the modem was switched on:
    // taken before (in an earlier run, or before the modem was switched off)
    // and not confirmed deleted. Listed again, such a message is deleted, not
    // taken.
    QString restoredPdu[SIM_SLOT_COUNT];
    // The PDU in each slot that could not be decoded: it stays on the SIM and
    // is logged only once in this run.
    QString rejectedPdu[SIM_SLOT_COUNT];
    // Slots whose deletion the modem refused in this cycle; their flags stay
    // and they are tried again in the next cycle, up to a few times in all.
    bool deleteDeferred[SIM_SLOT_COUNT] = {};
    int deleteFailures[SIM_SLOT_COUNT] = {};
    // Slots listed in this cycle, and whether its listing of the unread
    // messages has been answered whole.
    bool listed[SIM_SLOT_COUNT] = {};
    bool unreadListed = false;
};

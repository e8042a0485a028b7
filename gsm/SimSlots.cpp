// The driver's bookkeeping of the SIM slots (SimBook.h).
#include <QFile>

#include "gsm/Driver.h"
#include "gsm/DriverInternal.h"
#include "gsm/GsmDriver.h"
#include "gsm/GsmLog.h"
#include "gsm/SmsPdu.h"
#include "gsm/SmsQueue.h"
#include "platform/Dateischreiber.h"
#include "platform/KillPoint.h"
#include "platform/Schreibmeldung.h"
#include "sitedb/Globals.h"

namespace {

constexpr int kSlots = SIM_SLOT_COUNT;
// Refused deletions of one SIM slot after which it is left on the SIM.
constexpr int kDeleteAttempts = 3;

SimBook &book() {
    return gsm::driver().SimSlots;
}

bool (&simDelete())[SIM_SLOT_COUNT] {
    return gsm::driver().Queues.bSimDelete;
}

qint32 modemTyp() {
    return gsm::driver().GsmConfig.lModemTyp;
}

bool validSlot(int slot) {
    return slot >= 0 && slot < kSlots;
}

// The slot is marked for deletion with a clean record of refusals.
void markForDeletion(int slot) {
    simDelete()[slot] = true;
    book().deleteDeferred[slot] = false;
    book().deleteFailures[slot] = 0;
}

// Writes the slots taken and not confirmed deleted to GSM_SimDeleteFile (the
// file goes when there are none).
void saveTakenSlots() {
    if (Programm.sAppPath.isEmpty())
        return;
    const SimBook &b = book();
    QByteArray bytes;
    for (int slot = 0; slot < kSlots; ++slot) {
        const QString &pdu = b.queuedPdu[slot].isEmpty() ? b.restoredPdu[slot] : b.queuedPdu[slot];
        if (!pdu.isEmpty())
            bytes += QByteArray::number(slot) + ',' + pdu.toLatin1() + "\r\n";
    }
    const QString path = GSM_SimDeleteFile();
    if (bytes.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            qCWarning(lcGsm) << "cannot remove" << path;
        return;
    }
    platform::Schreibfehler fehler;
    if (platform::schreibeDatei(path, bytes, &fehler)) {
        platform::wiederGeschrieben(path);
        return;
    }
    // The messages are in the receive queue's file already: without the
    // list a restart takes them from the SIM once more, and their keys keep
    // them from being queued twice.
    qCWarning(lcGsm) << "cannot write" << path << fehler.grund;
    platform::meldeHintergrundfehler(fehler, QString());
}

void loadTakenSlots() {
    if (Programm.sAppPath.isEmpty())
        return;
    QFile file(GSM_SimDeleteFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        const int comma = line.indexOf(',');
        if (comma < 1 || comma > 9)
            continue;
        bool ok = false;
        const int slot = line.left(comma).toInt(&ok);
        const QByteArray pdu = line.mid(comma + 1);
        if (ok && validSlot(slot) && !pdu.isEmpty())
            book().restoredPdu[slot] = QString::fromLatin1(pdu);
    }
}

// Before a listed message in `slot` is taken: false when it must not be
// (queued already in this run, known not to be readable, or taken before the
// modem was switched on and now marked for deletion instead).
bool mayTake(int slot, const QString &pdu) {
    QString clean = pdu;
    GSM_StripServiceCentre(clean);
    if (clean == book().queuedPdu[slot] || clean == book().rejectedPdu[slot])
        return false;
    if (book().restoredPdu[slot].isEmpty())
        return true;
    const bool takenBefore = clean == book().restoredPdu[slot];
    book().restoredPdu[slot].clear();
    if (takenBefore) {
        // Taken before the program stopped (or the modem was switched off),
        // and its deletion never confirmed: deleted now.
        book().queuedPdu[slot] = clean;
        markForDeletion(slot);
        return false;
    }
    // Another message sits in the slot now.
    saveTakenSlots();
    return true;
}

// Forgets the slots taken before the modem was switched on for which
// `empty` holds: the SIM no longer has their message, so nothing waits for
// its deletion there.
template <typename Pred>
void forgetRestored(Pred empty) {
    QString(&restored)[SIM_SLOT_COUNT] = book().restoredPdu;
    bool changed = false;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!restored[slot].isEmpty() && empty(slot)) {
            restored[slot].clear();
            changed = true;
        }
    }
    if (changed)
        saveTakenSlots();
}

}  // namespace

void SIM_StartRun() {
    book() = SimBook();
    for (int slot = 1; slot < kSlots; ++slot)
        simDelete()[slot] = false;
    loadTakenSlots();
}

void SIM_StartCycle() {
    for (bool &d : book().deleteDeferred)
        d = false;
    for (bool &l : book().listed)
        l = false;
    book().unreadListed = false;
}

void SIM_ListingDone(bool readMessages) {
    if (!readMessages) {
        book().unreadListed = true;
        return;
    }
    // Both listings of this cycle together show every message on the SIM.
    if (book().unreadListed)
        forgetRestored([](int slot) { return !book().listed[slot]; });
}

void SIM_SlotEmpty(int slot) {
    if (validSlot(slot))
        forgetRestored([slot](int s) { return s == slot; });
}

bool SIM_DeleteNext() {
    for (int slot = (modemTyp() == 5 ? 0 : 1); slot < kSlots; ++slot) {
        if (simDelete()[slot] && !book().deleteDeferred[slot]) {
            GSM_CmdCMGD(slot);
            platform::killPoint(platform::kill::kSimDeleteSent);
            return true;
        }
    }
    return false;
}

void SIM_Deleted(int slot) {
    if (!validSlot(slot) || (slot == 0 && modemTyp() != 5))
        return;
    simDelete()[slot] = false;
    const bool taken = !book().queuedPdu[slot].isEmpty() || !book().restoredPdu[slot].isEmpty();
    book().queuedPdu[slot].clear();
    book().restoredPdu[slot].clear();
    book().deleteDeferred[slot] = false;
    book().deleteFailures[slot] = 0;
    if (taken)
        saveTakenSlots();
}

void SIM_DeleteRefused(int slot) {
    // The message is still on the SIM: its flag stays, so it is deleted in a
    // later cycle; listed meanwhile, it is not taken again. A slot the modem
    // keeps refusing is left alone after a few cycles (the deletions hold off
    // the registration queries).
    if (!validSlot(slot) || (slot == 0 && modemTyp() != 5))
        return;
    if (++book().deleteFailures[slot] >= kDeleteAttempts) {
        qCWarning(lcGsm) << "SIM slot" << slot << "cannot be deleted; the message stays on the SIM";
        simDelete()[slot] = false;
        book().deleteFailures[slot] = 0;
    } else {
        book().deleteDeferred[slot] = true;
    }
}

void SIM_TakeMessage(QString header, QString pdu, int slot, bool passHeader) {
    if (slot < 0 && !pdu.isEmpty()) {
        // Taken, it could never be deleted and would be taken again in every
        // cycle.
        qCWarning(lcGsm) << "listed message in a SIM slot beyond" << kSlots - 1
                         << "left on the SIM:" << header;
        return;
    }
    const bool inSlot = slot >= 0 && !pdu.isEmpty();
    if (inSlot)
        book().listed[slot] = true;
    if (inSlot && !mayTake(slot, pdu))
        return;
    // A PDU whose service-centre part cannot be removed is not readable: it
    // stays on the SIM like any other message that cannot be decoded.
    PduDecodeResult r = PduDecodeResult::Malformed;
    if (GSM_LogReceived(header, pdu))
        r = GSM_DecodePdu(passHeader ? header : QString(), pdu, false);
    else if (!inSlot || book().rejectedPdu[slot] != pdu)
        qCWarning(lcGsm) << "received PDU without a readable service-centre part:" << pdu;
    const bool taken = r == PduDecodeResult::Queued || r == PduDecodeResult::AlreadyReceived;
    if (inSlot && taken) {
        book().queuedPdu[slot] = pdu;
        book().rejectedPdu[slot].clear();
        markForDeletion(slot);
        saveTakenSlots();
        platform::killPoint(platform::kill::kSlotMarked);
    } else if (inSlot && r == PduDecodeResult::Malformed) {
        book().rejectedPdu[slot] = pdu;
    }
    // A message that cannot be read is no activity: it must not hold off the
    // registration and signal queries every cycle.
    if (r != PduDecodeResult::Malformed)
        gsm::driver().Gsm.iIdleTicks = 0;
}

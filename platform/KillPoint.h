#pragma once
// Named places on the receive road where a test may have the program die on
// the spot (SIGKILL, no clean-up of any kind), to show that no received
// message is lost or stored twice whatever moment the process ends.
// Unarmed (the normal case) a kill point costs one comparison.
#include <QString>

#include <functional>

namespace platform {

// The kill points of the receive road, in the order a message passes them.
namespace kill {
// The PDU is in "SMS Receive.txt", not yet in the receive queue.
inline constexpr char kLogged[] = "logged";
// The record is in the receive queue's file, its SIM slot not yet in the file
// of taken slots.
inline constexpr char kQueued[] = "queued";
// The SIM slot is in the file of taken slots and marked for deletion.
inline constexpr char kSlotMarked[] = "slot-marked";
// "AT+CMGD=" is written, the modem's answer not yet read.
inline constexpr char kSimDeleteSent[] = "sim-delete-sent";
// Inside a block's savepoint, its rows written and not yet released.
inline constexpr char kBlockWritten[] = "block-written";
// A block's savepoint released, the message's transaction still open.
inline constexpr char kBlockReleased[] = "block-released";
// The receipt row is written, the message's transaction not yet committed.
inline constexpr char kReceiptWritten[] = "receipt-written";
// The message's transaction is committed, its record still in the queue.
inline constexpr char kCommitted[] = "committed";
// The record has left the receive queue, forwards wait in the outbox.
inline constexpr char kRecordTaken[] = "record-taken";
// A forward is in the send queue's file and still in the outbox.
inline constexpr char kForwardQueued[] = "forward-queued";
// A forward's outbox row is deleted; its key is still kept for it.
inline constexpr char kOutboxRowDeleted[] = "outbox-row-deleted";
// A send record's PDU is written to the modem; its removal is not yet in
// the send queue's file (a kill from here on sends it again).
inline constexpr char kPduWritten[] = "pdu-written";
// A queue's file written whole to its temporary file, not yet in its place
// (on any change of a queue, the first in a run and now and then after).
inline constexpr char kMirrorWritten[] = "mirror-written";
// A change of a queue (records added, records taken) appended to its file.
inline constexpr char kMirrorAppended[] = "mirror-appended";
}  // namespace kill

// Kill points of long work, each with all of its changes made and not yet
// committed: whatever the moment, a killed run leaves the database as it was
// before the run (not in kKillPoints, which lists the receive road's).
namespace kill {
// The duplicate removal of a table: its rows deleted, the bookkeeping written.
inline constexpr char kRemovalWritten[] = "removal-written";
// The area export: the written values marked as exported.
inline constexpr char kExportMarked[] = "export-marked";
// An import of a file: a line's records written (passed at each progress step).
inline constexpr char kImportLine[] = "import-line";
}  // namespace kill

// Every kill point of the receive road above.
inline constexpr const char *kKillPoints[] = {
    kill::kLogged,        kill::kQueued,         kill::kSlotMarked,       kill::kSimDeleteSent,
    kill::kBlockWritten,  kill::kBlockReleased,  kill::kReceiptWritten,   kill::kCommitted,
    kill::kRecordTaken,   kill::kForwardQueued,  kill::kOutboxRowDeleted, kill::kPduWritten,
    kill::kMirrorWritten, kill::kMirrorAppended,
};

// The program dies when the armed point is passed for the `pass`-th time
// (counted from the arming). An empty name, or a pass below 1, disarms.
// With an `action`, the point runs it there instead (once) and the program
// goes on: a test that fills the disk at a chosen moment.
void armKillPoint(const QString &name, int pass, std::function<void()> action = {});

// A kill point: dies here when it is the armed one and its pass has come.
void killPoint(const char *name);

}  // namespace platform

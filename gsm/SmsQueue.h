#pragma once
// The send and receive queues of SMS records, their mirror files in the
// program folder, the SIM deletion flags and the two SMS logs.
//
// Both queues keep their records in the order they came (slot 1 is the
// oldest) and hold at most 998 records. Each queue is mirrored to its file on
// every change and read back from it when the queue is first used in a run
// once the program folder (sAppPath) is known, or by GSM_LoadQueues; so
// queued records survive a restart, and switching the modem off and on
// leaves them alone. A change is appended to the file and on the disk before
// the call returns (new records as lines, a record taken from the front as
// the line "\d"), so it costs the same however long the queue is; the first
// change in a run, a record taken from the middle, a file changed by someone
// else, and one holding more take lines than 64 and than records, are
// written whole to a temporary file that then takes the file's place.
// A send queue's file that cannot be written (a full disk) is told once and
// written again by GSM_SaveSendQueue (each tick of the main loop and the
// program's end) until it can be; meanwhile the queue sends nothing
// (GSM_SendNextFromQueue).
//
// Send record: destination digits, a comma and the payload; a payload that
// begins with "00" or "01" is hex text sent as 8-bit data, any other is a text.
// Receive record: sender, payload hex, time stamp YYMMDDhhmmss and text,
// separated by commas (the text is the last field and may hold commas).
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

#include "gsm/GsmState.h"

namespace platform {
class ProgramLock;
}

// Records a queue holds at most (slots 1 to 998; slot 999 stays empty).
constexpr int SMS_QUEUE_CAPACITY = 998;

// The queues, the SIM deletion flags (`bSimDelete`) and the send slot being
// sent (`iCurSendSlot`) are the driver object's `Queues` (Driver.h).

// --- send queue --------------------------------------------------------------
// Why a send record's payload does not fit one SMS; empty when it does. A
// payload that begins with "00" or "01" takes at most 140 octets of data,
// any other at most 160 septets of text (an extension character counts two).
QString GSM_PayloadTooLong(const QString &payload);
// Queues a send record ("number,payload"). The number is reduced to its
// digits first. False, nothing queued and the reason logged, when the record
// has no comma, the number is refused (GSM_NormalizeNumber), the payload does
// not fit one SMS (GSM_PayloadTooLong), the queue is full or another program
// has the program folder's queues (GSM_FolderElsewhere).
// A record queued with a `key` carries it in the queue and its file. When it
// leaves the queue (sent, or given up) its key stays behind in the file, as
// sent, in the same change of the file, until the key's owner lets it go
// (GSM_LetSendKeysGo); kept keys are no records: they are neither counted
// nor sent. The record is queued also when its file cannot be written
// (GSM_SendQueueInFile tells whether the file holds it).
bool GSM_SendSMS(const QString &record, const QString &key = QString());
// The keys the send queue knows: those of waiting records and those kept of
// records that have left, each oldest first.
struct GsmSendKeys {
    QStringList waiting;
    QStringList sent;
};
GsmSendKeys GSM_SendKeys();
// The owner of `keys` needs them no more: a waiting record with one leaves
// no key behind when it leaves; a key kept as sent is forgotten, in the file
// too (written whole, once for all of them).
void GSM_LetSendKeysGo(const QStringList &keys);
// Keeps `keys` as if records queued with them had left (the owner's own
// bookkeeping beside its keys); a key kept already stays once.
void GSM_KeepSendKeys(const QStringList &keys);
// Whether the send queue's file holds the queue as it is: no change waits
// for a write that failed (true as well before the program folder is known).
bool GSM_SendQueueInFile();
qint16 GSM_SendQueueCount();
// The record in send slot `slot` (1 = oldest); empty when there is none.
QString GSM_SendSlot(int slot);
// A record leaves the send queue (accepted by the modem or given up); the
// mirror file is rewritten. False when the slot holds no record.
bool GSM_RemoveSendSlot(int slot);
// The driver's send step: with the modem registered (home or roaming) and the
// queue's file holding the queue (written first when it does not; while it
// cannot be written nothing is sent), hands the oldest record to
// GSM_SendBinary or GSM_SendText and remembers its slot in iCurSendSlot; the
// record stays queued until it leaves. True when a record was handed over. A
// record whose number the encoder refuses (possible only in an edited mirror
// file) leaves the queue, so it cannot block the rest.
bool GSM_SendNextFromQueue();

// --- receive queue -----------------------------------------------------------
// Every receive record carries a message key. A message taken from the modem
// has the key of its content (GSM_MessageKey): two messages equal in sender,
// user data and the service centre's time stamp are one message. A record
// read in again from the SMS log has a key of its own (GSM_ReadAgainKey), so
// it is decoded again even when its message was stored before. The key goes
// into the mirror file with the record.
qint16 GSM_RcvQueueCount();
// Takes the oldest receive record (empty when the queue is empty) and
// rewrites the mirror file.
QString GSM_GetRcvMsg();
// The oldest receive record, left in the queue.
struct GsmRcvEntry {
    QString record;  // empty: the queue is empty
    QString key;
    bool readAgain = false;  // read in again from the SMS log
};
GsmRcvEntry GSM_PeekRcvMsg();
// Removes the oldest record when it has the key `key` and rewrites the
// mirror file. False when the oldest record has another key or the file could
// not be written (the record is then gone from the queue all the same).
bool GSM_DropRcvMsg(const QString &key);
// Whether a record with the key `key` waits in the receive queue.
bool GSM_RcvQueueHasKey(const QString &key);
// Queues a receive record with its key (empty: the key of its content) and
// rewrites the mirror file. False when the queue is full, the file could not
// be written (the record is then not queued) or another program has the
// program folder's queues.
bool GSM_PutRcvQueue(const QString &record, const QString &key = QString());
// The key of a received message: a hash of the record's sender, user data and
// time stamp (its first three fields; letter case does not count).
QString GSM_MessageKey(const QString &record);
// A key of its own for a record read in again: its message key and a part
// no other record has.
QString GSM_ReadAgainKey(const QString &record);
// Tells whether the message with a key has been stored already. A message
// from the modem whose key it knows, or whose key waits in the receive queue,
// is not queued again (its SIM slot is marked for deletion all the same).
// Empty: none is known. Kept by the driver's reset.
void GSM_SetReceiptCheck(std::function<bool(const QString &key)> check);

// --- the program folder ----------------------------------------------------------
// One program sends and receives from a program folder's queues. Takes the
// folder's program lock (`lock`, held for as long as the program runs). When
// another Corvane holds it, this program leaves the folder to that one for
// the whole run: the queues stay empty and their files untouched (nothing is
// read from them or written to them), nothing is queued (GSM_SendSMS and
// GSM_PutRcvQueue refuse), the modem is not opened (GSM_OpenModem refuses),
// and the user is told so (GSM_FolderElsewhereText), in a box. A lock that
// cannot be taken for another reason (its file cannot be written) is logged
// and the program goes on as the folder's. False when the folder is another
// program's.
bool GSM_TakeProgramFolder(platform::ProgramLock &lock);
// Whether another program has the program folder's queues (see above).
bool GSM_FolderElsewhere();
// What the user is told of it: "Corvane läuft bereits aus diesem Ordner:",
// the folder on a line of its own, when the lock names another machine which
// one and how to free the lock when that machine is gone
// (platform::ProgramLock::otherHostText), and what this program does without
// the modem.
QString GSM_FolderElsewhereText();

// --- mirror files ------------------------------------------------------------
// "<program folder>SMS Send.tmp".
QString GSM_SendQueueFile();
// "<program folder><executable name> SMS Receive.tmp".
QString GSM_RcvQueueFile();
// Writes the send queue's file again when it does not hold the queue (a
// write that failed); an empty queue deletes its file. True when the file
// holds the queue.
bool GSM_SaveSendQueue();
// Replace a queue's records by those of its mirror file (none when the file
// is missing or unreadable). Blank lines are skipped; lines beyond 998 are
// ignored, and so is a last line without its line end (cut short by a write
// that failed; logged).
void GSM_LoadSendQueue();
void GSM_LoadRcvQueue();
// Both of the above: the queues as a new run finds them.
void GSM_LoadQueues();
// Called after a mirror's temporary file is written and before it replaces
// the mirror, and before a change is appended to a mirror; returning false
// abandons the write there. For tests that stop
// a write half-way; empty: no hook.
void GSM_SetMirrorCommitHook(std::function<bool(const QString &path)> hook);

// --- SIM deletion ------------------------------------------------------------
// The first flagged SIM slot from 1 (from 0 with modem type 5) on; -1 when
// none is flagged.
int GSM_NextSimDeleteSlot();
// Sends "AT+CMGD=" (GSM_CmdCMGD) for the first flagged slot. True when one
// was sent.
bool GSM_DeleteNextMsg();

// --- logs --------------------------------------------------------------------
// Every log record is one line: a CR, LF or backslash inside it is written
// as "\r", "\n" or "\\", as in the mirror files.
//
// Prepares a received message for the log and the decoder and appends the
// line "dd.MM.yyyy HH:mm:ss header,pdu" to "SMS Receive.txt": the header is
// cleaned (GSM_CleanReceivedHeader) and the PDU loses its service-centre part
// (GSM_StripServiceCentre). False when that part cannot be removed: nothing
// is logged and the PDU stays as it was. A log file that cannot be written is
// reported (platform::appendLogLine) and passed over.
bool GSM_LogReceived(QString &header, QString &pdu);
// Appends "dd.MM.yyyy HH.mm.ss record" to "SMS Send.txt". False when the file
// cannot be written.
bool GSM_LogSent(const QString &record);

// --- decoding into the receive queue -------------------------------------------
enum class PduDecodeResult {
    Queued,           // the record is in the receive queue
    AlreadyReceived,  // the message waits in the queue or is stored already
    Malformed,        // not an SMS-DELIVER that can be read whole; nothing queued
    NotQueued,        // the receive queue is full or its file could not be written
};

// Decodes one SMS-DELIVER (GSM_BuildRcvRecord) into the receive queue.
// `header` is the modem's header without its "+CMGL: " / "+CMGR: " (slot,
// status, length); its part before the first comma is the SIM slot
// (GSM_HeaderSlot). Only when the record is queued and the queue's file
// written, or its message is known already (AlreadyReceived), and unless
// `fromLog` is set, is the slot marked for deletion (not for modem types 4
// and 5 while single slots are read), and a slot above 9 with modem type 1
// sets the request for waiting SMS. With `fromLog` the record gets a key of
// its own (GSM_ReadAgainKey).
PduDecodeResult GSM_DecodePdu(const QString &header, const QString &pdu, bool fromLog);

#pragma once
// Storing a received message exactly once, whatever moment the program dies.
//
// The oldest record of the receive queue is decoded in one database
// transaction together with its receipt (SMS_Empfang, the record's message
// key); each block inside keeps its own savepoint, so a block that cannot be
// stored leaves nothing of itself while the others are kept. Forward SMS of
// the message go into the outbox (SMS_Ausgang) of the same transaction. Only
// after the commit does the record leave the receive queue, and the outbox is
// then moved into the send queue (the forward's road: Weiterleitungsweg.h). A
// record whose key has a receipt already is only removed. So a process
// killed at any point either finds its record still queued and nothing of it
// stored, or finds the receipt and drops the record.
//
// Message boxes and notices are held back while the transaction is open and
// shown once the record has left the queue, so no window event runs while
// the database is being written; a notice stays a notice. What the message
// changed in the main table is shown after the commit (SduErgebnis).
#include <QString>

enum class Empfangsergebnis {
    Leer,              // no record waits
    Gespeichert,       // the message was decoded and the record has left the queue
    SchonGespeichert,  // the message had a receipt; the record was only removed
    Zurueckgestellt,   // the transaction failed; the record waits for a later try
};

// Handles the oldest record of the receive queue as above and then moves the
// outbox into the send queue; before it, looks at the outbox
// (Weiterleitungen_Nachsehen). The decoder gets the record up to its second
// comma (MainLoop::decoderText). A record read in again from the SMS log is
// decoded whatever receipts exist; it leaves its own receipt and that of its
// message. A receipt that cannot be written (a database without the table)
// is logged and the message stored all the same. When the database takes no
// transaction the
// record is decoded block by block as the decoders do on their own, and
// removed. A transaction that fails to commit is tried again on later calls,
// kEmpfangVersuche times in all; then the record is removed (it stays in "SMS
// Receive.txt"). Not re-entrant: a call while another runs does nothing.
//
// A lock another program holds or a full disk (or a failed read or write of
// the file) is no reason to give a message up: when one cuts the work short,
// wherever in the message, nothing of it stays, the record waits in the
// queue (Zurueckgestellt, however often) and the boxes the decoders showed
// for its blocks are dropped (notices, and the report of a file that could
// not be written, are shown all the same). The user is told once, in a message
// that does not wait, until a record is stored again. The next try comes
// after kEmpfangPauseNachStoerung calls, so a held lock does not hold the
// window up on every tick.
//
// So is an outbox that refuses a forward of the message (a trigger, a
// damaged table): a forward kept in memory only would be lost with the
// program while its message counts as stored. The message's transaction is
// rolled back and its record waits in the queue, with the records after it,
// tried again as after a lock, until the outbox takes its forwards; the user
// is told once (the table, the database, SQLite's text) until a record is
// stored again, and the road logs it once.
Empfangsergebnis Empfange_Naechste();

// Tries of one record whose transaction fails to commit.
inline constexpr int kEmpfangVersuche = 3;
// Calls without a try after a lock or a full disk stopped a record.
inline constexpr int kEmpfangPauseNachStoerung = 10;

// Forgets a lock or full disk met before: the next call tries at once and a
// new one is told again. A new main loop starts so.
void Empfang_StoerungVergessen();

#pragma once
// The road of a forward SMS from the message whose reading it reports to the
// modem, in one place, and the check the modem driver asks of the site
// database.
//
// 1. While a received message is stored in its transaction (Empfange_Naechste),
//    the forwards its readings make (GSM_WriteMsgLog) go into the outbox
//    (SMS_Ausgang) of that transaction (AusgangDerNachricht), so they exist
//    exactly when the message does, each claimed by this program (below).
//    When the outbox refuses one (a trigger, a damaged table), the message
//    is not stored: its transaction is rolled back and it waits in the
//    receive queue, to be stored with its forwards once the outbox takes
//    them (Nachrichtenempfang.h tells the user).
// 2. After the commit the outbox is moved into the send queue
//    (Weiterleitungen_Einreihen): each row this program has claimed is
//    queued with its key (below), and deleted once the send queue's file
//    holds it.
// 3. The driver sends a keyed record like any other. When it leaves the
//    queue its key stays in "SMS Send.tmp" as sent, in the same change of
//    the file, until a move has seen its row gone.
// So a row that stays in the outbox (its deletion refused for good, a kill
// between the queueing and the deletion) is recognised by every later move,
// which queues nothing for it and tries its deletion again; once the row is
// gone its key goes too. Each forward is queued once and sent once, by one
// program however many use the database (the claims, below), and nothing
// holds it back: not a row that cannot be deleted, not a database that is
// not open or is another one. The one span in which a kill sends a
// forward twice is that of every SMS the program sends: from the moment its
// PDU is written to the modem until its removal is in "SMS Send.tmp" (the
// modem keeps no record of what it sent). Switching the modem off in that
// span is no kill: the modem's answer is read before the port closes
// (GSM_CloseModem). While the send queue's file
// cannot be written, the queue sends nothing (GSM_SendNextFromQueue) and
// the rows stay in the outbox; a program that ends before the file can be
// written queues them again at its next start.
//
// A forward's key: "W", the row's ID, "/", the first 16 hex digits of the
// SHA-1 of its record (UTF-8), "/", the database's identity (16 hex digits
// kept inside the file, Empfang_Kennung), e.g.
// "W17/3f2a9c01be22d4e5/9c01be22d4e53f2a". A row's ID is never given twice in
// one database and the text tells a row of the same ID in another database
// apart; the identity stays with the file whatever its name or place, so a
// database renamed, moved or copied between two runs finds its rows known.
// A row is known by a key of any database's part with its ID and text: one
// of the forms before the identity (the first 8 hex digits of the SHA-1 of
// the database file's canonical path, "W17/3f2a9c01be22d4e5/9c01be22", made
// also where the identity cannot be written; none at all,
// "W17/3f2a9c01be22d4e5"), or another identity (a file copied before it had
// one gets its own); a row known so is known by its own database's key from
// then on, which takes the place of an earlier form of its own.
//
// The part tells whose a key is, and a move lets go only keys of the open
// database (its identity, its path, or none): they go with their rows. Keys
// of a database that is not open stay until it is open again, or until
// kVergessenNachTagen days after a move first found it not open (kept
// beside them as "D<part>/<yyyyMMdd>", gone once it is open again): then
// they go, and a row such a database still holds when it is opened after
// that is queued and sent once more. A copy keeps the identity of its
// original, so the two share their keys: a row that stays only in one of
// them loses its key when the other is opened, and is sent again when the
// one is opened after that.
//
// Several programs, each from its own program folder with its own send queue
// and modem, may use one site database (offices on a shared site database):
// the keys of one are not in the file of another, so a row is moved by one
// program only, the one that claimed it. A claim names the program (its
// computer and program folder, the folder whose "SMS Send.tmp" holds its keys)
// and when it was made (Ausgang_Beanspruchen, Empfang.h). A forward is claimed
// as it is written, by the program that stores its message, in the message's
// transaction: the program that received it sends it, and the move after the
// commit has nothing to claim (it writes nothing more than before). A move
// claims, in one write transaction that reads the rows again, every row no
// program claims (one an earlier version wrote), and renews the claims of its
// own rows left (a refused deletion, a full send queue) once they are
// kAnspruchErneuernNachMinuten old, so that they stay its own while it runs. A
// row another program claimed is left alone: neither queued nor deleted, and
// its keys here stay. A claim that was not renewed for
// kAnspruchVerfaelltNachTagen days is of a program gone for long: the next
// move of another program takes it over and queues the row (a row that program
// had queued already and could not delete is then sent once more; one it had
// not yet queued, as when it was killed right after the commit and never
// started again, is sent at last). The claim time is UTC, so offices in other
// time zones agree; clocks wrong by days would take rows over early. A program
// from the same folder finds its claims its own again after a restart. An
// earlier version, which knows no claims, moves every row it finds.
//
// Only a program that can send claims (Weiterleitungsweg_SetSendbereit: its
// modem switched on and answering). One whose modem does not run (/MODEM=0,
// the modem switched off or silent) leaves the outbox to a program that can
// send: the forwards of a message it stores are written claimed by none, a
// move claims no row and takes over none of a program gone, and a row it
// claimed before whose key its send queue does not know is given free again
// (kept so, it would wait for a modem that may never run). What its send
// queue holds already (a record queued, a key of a row whose deletion was
// refused) stays its own: the rows of those keys keep their claims, renewed,
// and the records are sent once its modem runs. The first move after its
// modem has come to run claims what is free then; while it runs, a row that
// becomes free (given free or written unclaimed by a program without a
// modem, its claim lapsed) is claimed within kAusgangPause receive steps
// (Weiterleitungen_Nachsehen), however idle the program is.
//
// The user is told once per episode, in a message that does not wait, when
// the outbox cannot be read, its rows cannot be claimed (a refused update)
// or cannot be deleted (the table, the database, SQLite's text and what it
// means for the forwards); the log says it once per episode, the failing
// statements of the episode are not logged one by one. An episode ends when
// a move reads the outbox and deletes every row it found.
//
// Everything here runs on the window thread: the move in the receive step,
// the checks in the driver's steps.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "sitedb/Datenbank.h"

// What the forwards of one message leave.
struct WeiterleitungenDerNachricht {
    int imAusgang = 0;  // rows put into the outbox
    // The outbox refused a forward (the first refusal): the message must not
    // be stored without it. The forwards after it were not tried.
    std::optional<DbFehler> verweigert;
};

// While it lives, a forward handed over (Weiterleitung_Abgeben) goes into the
// outbox of the transaction that stores a received message. Nothing reaches
// the send queue meanwhile, so a message whose transaction is rolled back
// and stored again later is forwarded once. One at a time.
class AusgangDerNachricht {
public:
    AusgangDerNachricht();
    ~AusgangDerNachricht();
    AusgangDerNachricht(const AusgangDerNachricht &) = delete;
    AusgangDerNachricht &operator=(const AusgangDerNachricht &) = delete;
    // Ends it: what the message's forwards left (forgotten again when the
    // transaction is rolled back).
    WeiterleitungenDerNachricht ende();

private:
    bool m_aktiv = true;
};

// A forward record ("number,text") handed over by GSM_WriteMsgLog: into the
// outbox while an AusgangDerNachricht lives (true, also when the outbox
// refuses it: that is for the message's transaction to answer), else
// straight into the send queue without a key (false when the queue refuses
// it). A refusal is logged once until the outbox takes a row again.
bool Weiterleitung_Abgeben(const QString &satz);

// After the commit of the message: the outbox is moved when it got rows.
void Weiterleitungen_NachDemCommit(const WeiterleitungenDerNachricht &w);

// Moves the outbox into the send queue, oldest first, after claiming the
// rows free to this program: of the rows it has claimed, one whose key the
// send queue does not know (waiting or sent) is queued with its key; each
// is deleted once the send queue's file holds it, and the key of a deleted
// row is let go; keys of the open database whose rows are gone are let go
// as well, and those of databases not open for kVergessenNachTagen days.
// Rows of another program stay as they are. A record the send queue refuses (a number it does not take, a text
// too long) is dropped with a warning; when the send queue is full the rest
// waits. Rows left (the full queue, a file that does not hold them yet, a
// row that could not be deleted, an outbox that could not be read or
// claimed) are
// moved again by Weiterleitungen_Nachsehen. Without an open database nothing
// is moved and the move waits for one; while another program has the
// program folder's send queue (GSM_FolderElsewhere) the rows wait for it.
// Nothing happens while an AusgangDerNachricht lives. Returns the number
// queued.
int Weiterleitungen_Einreihen();

// The receive step's look at the outbox, before each message: moves it when
// a database is open that the last move did not run on (the first step of a
// run, a database opened after none, a switch of database), when this
// program has come to send or stopped (Weiterleitungsweg_SetSendbereit),
// every kAusgangPause calls while rows are left, and, while it can send,
// when a look every kAusgangPause calls finds a row free to it (claimed by
// none: given free or written by a program without a modem, or by an
// earlier version; or claimed by a program gone for long). That look goes
// through the index of the claims (Ausgang_FreieDa): its cost does not grow
// with the outbox. So a row that becomes free to a program that can send
// is queued within kAusgangPause calls, whoever freed or wrote it. Cheap
// otherwise.
void Weiterleitungen_Nachsehen();
// Calls of Weiterleitungen_Nachsehen from one move to the next while rows
// are left, and from one look for free rows to the next.
inline constexpr int kAusgangPause = 10;
// Days the keys of a database that is not open are kept. A year and a bit:
// a site database opened once a year, for its yearly inspection, still finds
// its rows known. Keeping them costs little: a database that is not open
// adds no keys, so its keys are a fixed line per row left in its outbox, and
// only databases given up for good add to the file, until this time has
// passed.
inline constexpr int kVergessenNachTagen = 400;

// Days after which a claim not renewed is taken over: a program that sends
// forwards runs every working day, and one not seen for two weeks (longer
// than a holiday closing) is taken to be gone.
inline constexpr int kAnspruchVerfaelltNachTagen = 14;
// Minutes after which a move renews the claims of its rows left: often
// enough for any clock, rarely enough not to write at every move.
inline constexpr int kAnspruchErneuernNachMinuten = 60;

// Whether this program can send now, asked by each forward written and each
// move: only then does it claim rows (above). The main loop answers while it
// lives (MainLoop: the modem switched on and answering). Empty (no main
// loop, the road on its own): as a program that can send.
void Weiterleitungsweg_SetSendbereit(std::function<bool()> frage);

// Forgets what the road knows of the run (the last move, rows left, an
// episode told): the next Weiterleitungen_Nachsehen moves the outbox. A new
// main loop starts so.
void Weiterleitungsweg_Zuruecksetzen();

// The driver's receipt check (GSM_SetReceiptCheck): whether the message with
// the key has a receipt. False without an open database.
bool Nachricht_Gespeichert(const QString &schluessel);

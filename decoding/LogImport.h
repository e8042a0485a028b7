#pragma once
// Reading an SMS receive log ("SMS Receive.txt", or an older copy of it) in
// again: every line goes back through the PDU decoder into the receive queue,
// and the main loop decodes the records as if they had just arrived
// ("Messwerte in Datenbank einordnen ...").
//
// A log line is "dd.MM.yyyy HH:mm:ss slot,status,length,PDU", or with the two
// header fields of a single read ("status,length"): the text after its last
// comma is the PDU (the whole line when it has none). A stamped line whose
// PDU line held a comma (the modem path logged it as it came and took no
// record of it) is known by the field before its last comma, which is then
// no length (hex that is no number of at most three digits, or a number
// after the length): it makes no record either. A line without the
// time stamp after a stamped one whose PDU is cut short is that line's rest
// (a stray line break an older log wrote raw): the two are one record, which
// makes no message, as the modem path took none.
// The SIM slots named in a log say nothing about what the SIM holds now, so
// a re-import marks no SIM slot for deletion and asks for no waiting SMS.
#include <QString>

// The file-open box "Logdatei lesen" in the program folder
// (Util_FileOpenDialog). Returns the path of an existing file, or an empty
// text when the user cancels or chooses no name. A name that is no file is
// reported (" nicht gefunden!") and the box shown again.
QString Get_LogFile();

// Reads the log `sLogDatei` line by line into the receive queue, with the
// progress window (bar maximum: the file's length in bytes / 10) and the
// hourglass; pending events run after the opening and after every ninth line,
// so the main loop decodes while the file is read. At the end the main timer
// is switched on (MainServices::setTimerEnabled). A file that cannot be
// opened: nothing happens. Lines that are no readable SMS are passed over.
//
// A full receive queue is waited for: the main timer is switched on and
// pending events run (the main loop takes one record per tick) until there
// is room again. When no room comes within kLogImportWarteRunden rounds of
// kLogImportWartePauseMs, or the queue's file cannot be written, the import
// stops and a message box tells from which line on and how many lines were
// not read in. While another program has the program folder's queues
// (GSM_FolderElsewhere) nothing is read in, and a message box says why.
void Dekodiere_LogDatei(const QString &sLogDatei);

inline constexpr int kLogImportWarteRunden = 600;
inline constexpr int kLogImportWartePauseMs = 100;

#pragma once
// Reading what the modem answers: pure functions over the reply text (the
// text the modem sent since the last command was written). Lines end with a
// carriage return, a line feed or both; the text after the last line end is a
// line still arriving.
#include <QString>

#include "gsm/GsmState.h"

// One line of a reply.
enum class ModemLine {
    Empty,
    Ok,           // "OK"
    Error,        // "ERROR"
    CmeError,     // "+CME ERROR: <code>"
    CmsError,     // "+CMS ERROR: <code>"
    Prompt,       // "> ", the modem waits for a PDU
    Unsolicited,  // sent by the modem on its own: "RING", "+CMTI:", "+CLIP:", ...
    Echo,         // a command line echoed back ("AT...")
    Information,  // anything else: a result's data ("+CSQ: 21,99", a PDU, ...)
};

// The kind of `line` (without its line end; blanks around it do not count;
// result codes in any letter case). `errorCode` gets the number of an
// "+CME ERROR" / "+CMS ERROR" line, -1 for any other line.
ModemLine GSM_ClassifyLine(const QString &line, int *errorCode = nullptr);

// The state of a reply as a whole.
struct ModemReply {
    // The final result: the last complete line that is neither empty nor
    // unsolicited, when it is a result code; Prompt when there is none and
    // the modem waits for a PDU; Empty while the reply is not complete.
    ModemLine result = ModemLine::Empty;
    int errorCode = -1;
    // The echoed command line ("AT+CMGL=1"), empty when the modem does not echo.
    QString command;

    bool ok() const { return result == ModemLine::Ok; }
    bool error() const {
        return result == ModemLine::Error || result == ModemLine::CmeError ||
               result == ModemLine::CmsError;
    }
    bool cmsError(int code) const { return result == ModemLine::CmsError && errorCode == code; }
};

ModemReply GSM_ClassifyReply(const QString &text);

// The signal level of the "+CSQ:" line: the number before its first comma; 0
// when the reply has no such line.
int GSM_SignalLevel(const QString &text);

// The registration the "+CREG:" line reports (its status field: 1 home, 5
// roaming, anything else not registered); `current` when there is no such line.
GsmRegState GSM_Registration(const QString &text, GsmRegState current);

// One message in a reply: "<tag> " and the header up to a carriage return,
// then the PDU on the next line up to the next carriage return.
struct ModemEntry {
    int start = -1;  // position of the tag
    int end = -1;    // position of the carriage return after the PDU
    QString header;
    QString pdu;
};

enum class EntryFound {
    None,     // no entry with the tag
    Partial,  // the first one is still arriving
    Whole,    // the first one is complete (in *entry)
};

// The first message entry with `tag` ("+CMGL:", "+CMGR:", "+CMT:") in
// `text`. A last PDU character below "0" (a control character) is cut.
EntryFound GSM_FindEntry(const QString &text, const QString &tag, ModemEntry *entry);

// The SIM slot before the first comma of a message header; -1 when that field
// is not a decimal number below SIM_SLOT_COUNT.
int GSM_HeaderSlot(const QString &header);

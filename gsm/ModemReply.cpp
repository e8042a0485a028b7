/*
 * Turns the raw text of a modem reply into results the driver can act on. The text is cut into
 * complete lines, each line is sorted into a kind, and GSM_ClassifyReply derives the final result
 * from those kinds, while the other readers look for one tagged line or message entry. No state is
 * kept between calls, so the same growing text can be examined again after more of it has arrived.
 */
#include "gsm/ModemReply.h"

#include <QStringList>

#include "gsm/GsmState.h"
#include "platform/Vb.h"

namespace {

// Lines the modem sends on its own, whatever command is pending.
const char *const kUnsolicited[] = {
    "RING", "NO CARRIER", "CONNECT", "+CMTI:", "+CMT:", "+CLIP:", "+CRING:"};

bool startsWith(const QString &line, const char *prefix) {
    return line.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// The code after the colon of an "+CME ERROR:" / "+CMS ERROR:" line.
int errorCodeOf(const QString &line) {
    // Without a colon the index is -1 and mid(0) yields the whole line, which is no number, so the
    // result is -1. "+CMS ERROR: 321" gives 321.
    const int colon = line.indexOf(QLatin1Char(':'));
    bool ok = false;
    const int code = line.mid(colon + 1).trimmed().toInt(&ok);
    return ok ? code : -1;
}

// The complete lines of `text` (split at every CR and LF), and in `rest`
// the part after the last line end.
QStringList completeLines(const QString &text, QString *rest) {
    int from = 0;
    QStringList lines;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A CR LF pair ends two lines, the second of them empty: "OK\r\n" gives "OK" and "".
        // Callers therefore have to skip empty lines.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(from, i - from);
            from = i + 1;
        }
    }
    if (rest)
        *rest = text.mid(from);
    return lines;
}

// The first complete line that holds `tag`, from the tag on; empty when none.
QString lineFrom(const QString &text, const QString &tag) {
    const QStringList lines = completeLines(text, nullptr);
    for (const QString &line : lines) {
        // The tag may stand anywhere in the line and, unlike the result codes, has to match in
        // letter case.
        const int p = line.indexOf(tag);
        if (p >= 0)
            return line.mid(p);
    }
    return QString();
}

}  // namespace

ModemLine GSM_ClassifyLine(const QString &raw, int *errorCode) {
    if (errorCode)
        *errorCode = -1;
    // Tested before trimming, so a ">" with a blank in front of it does not count as the prompt.
    if (raw.startsWith(QLatin1String("> ")) || raw == QLatin1String(">"))
        return ModemLine::Prompt;
    const QString line = raw.trimmed();
    if (line.isEmpty())
        return ModemLine::Empty;
    if (line.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0)
        return ModemLine::Ok;
    if (line.compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0)
        return ModemLine::Error;
    const bool cme = startsWith(line, "+CME ERROR");
    if (cme || startsWith(line, "+CMS ERROR")) {
        if (errorCode)
            *errorCode = errorCodeOf(line);
        return cme ? ModemLine::CmeError : ModemLine::CmsError;
    }
    for (const char *u : kUnsolicited) {
        if (startsWith(line, u))
            return ModemLine::Unsolicited;
    }
    if (startsWith(line, "AT"))
        return ModemLine::Echo;
    return ModemLine::Information;
}

ModemReply GSM_ClassifyReply(const QString &text) {
    ModemReply reply;
    QString rest;
    const QStringList lines = completeLines(text, &rest);
    // Only the first line that is not empty can be the echo; if something else comes first,
    // command stays empty.
    for (const QString &line : lines) {
        if (GSM_ClassifyLine(line) == ModemLine::Empty)
            continue;
        if (GSM_ClassifyLine(line) == ModemLine::Echo)
            reply.command = line.trimmed();
        break;
    }
    // Searched from the end, because the result code closes a reply. Unsolicited lines may follow
    // it: "OK\r\nRING\r\n" still gives Ok. An information or echo line met first means that the
    // result has not arrived yet.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        int code = -1;
        const ModemLine kind = GSM_ClassifyLine(*it, &code);
        if (kind == ModemLine::Empty || kind == ModemLine::Unsolicited)
            continue;
        if (kind == ModemLine::Ok || kind == ModemLine::Error || kind == ModemLine::CmeError ||
            kind == ModemLine::CmsError) {
            reply.result = kind;
            reply.errorCode = code;
            return reply;
        }
        break;
    }
    // The prompt comes without a line end, so it can only be found in the unfinished rest: after
    // "AT+CMGS=23\r\r\n> " the rest is "> ".
    if (GSM_ClassifyLine(rest) == ModemLine::Prompt)
        reply.result = ModemLine::Prompt;
    return reply;
}

int GSM_SignalLevel(const QString &text) {
    const QString line = lineFrom(text, QStringLiteral("+CSQ:"));
    if (line.isEmpty())
        return 0;
    // The 5 skips "+CSQ:"; of " 21,99" the part before the comma is converted, giving 21.
    return vb::CLng(vb::Val(line.mid(5).section(QLatin1Char(','), 0, 0)));
}

GsmRegState GSM_Registration(const QString &text, GsmRegState current) {
    const QString line = lineFrom(text, QStringLiteral("+CREG:"));
    if (line.isEmpty())
        return current;
    const int comma = line.indexOf(QLatin1Char(','));
    // Takes up to three characters after the first comma and cuts them at a comma in second place.
    // "+CREG: 2,1,00C3" gives "1,0" and then "1", so digits of the later fields can't be taken for
    // a status.
    QString stat = comma < 0 ? QString() : line.mid(comma + 1, 3);
    if (stat.size() >= 2 && stat.at(1) == QLatin1Char(','))
        stat.truncate(1);
    GsmRegState reg = GSM_REG_NOT_REGISTERED;
    // The tests run in sequence and a later match replaces an earlier one. With no comma the
    // status is empty and the result is not registered.
    if (stat.contains(QLatin1Char('1')))
        reg = GSM_REG_HOME;
    if (stat.contains(QLatin1Char('2')) || stat.contains(QLatin1Char('3')) ||
        stat.contains(QLatin1Char('4')))
        reg = GSM_REG_NOT_REGISTERED;
    if (stat.contains(QLatin1Char('5')))
        reg = GSM_REG_ROAMING;
    return reg;
}

EntryFound GSM_FindEntry(const QString &text, const QString &tag, ModemEntry *e) {
    const int tagPos = text.indexOf(tag);
    if (tagPos < 0)
        return EntryFound::None;
    // The tag ("+CMGL:", "+CMGR:") and the blank after it, or "+CMT:", its
    // blank and the comma of the empty name field.
    const int headerStart = tagPos + 7;
    if (headerStart > text.size())
        return EntryFound::Partial;
    const int cr1 = text.indexOf(QLatin1Char('\r'), headerStart);
    if (cr1 < 0)
        return EntryFound::Partial;
    // Steps over the CR and the LF that end the header line.
    const int pduStart = cr1 + 2;
    if (pduStart > text.size())
        return EntryFound::Partial;
    // The PDU counts as complete only once its own CR is there. For "+CMGL: 1,0,,23\r\n07AB\r\n"
    // the header runs from 7 to 13, the PDU from 16 to 19, and end is 20. The entry is filled in
    // only from here on, so None and Partial leave it untouched.
    const int cr2 = text.indexOf(QLatin1Char('\r'), pduStart);
    if (cr2 < 0)
        return EntryFound::Partial;
    e->start = tagPos;
    e->end = cr2;
    e->header = text.mid(headerStart, cr1 - headerStart);
    e->pdu = text.mid(pduStart, cr2 - pduStart);
    if (!e->pdu.isEmpty() && e->pdu.back() < QLatin1Char('0'))
        e->pdu.chop(1);
    return EntryFound::Whole;
}

int GSM_HeaderSlot(const QString &header) {
    const QString field = header.section(QLatin1Char(','), 0, 0).trimmed();
    // At most nine digits are let through, so the conversion below can't overflow an int.
    if (field.isEmpty() || field.size() > 9)
        return -1;
    // Checked digit by digit because toInt would also accept a sign, as in "+5".
    for (QChar c : field) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return -1;
    }
    const int slot = field.toInt();
    // "999" gives 999, "1000" gives -1, so a result of 0 or more can index an array of
    // SIM_SLOT_COUNT entries.
    return slot < SIM_SLOT_COUNT ? slot : -1;
}

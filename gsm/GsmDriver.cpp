#include "gsm/GsmDriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QtDebug>

#include "gsm/RS232.h"
#include "gsm/SerialLink.h"
#include "gsm/SmsPdu.h"
#include "gsm/SmsQueue.h"
#include "platform/Clock.h"
#include "platform/UserSettings.h"
#include "platform/Vb.h"
#include "platform/Waiter.h"
#include "sitedb/DlgWait.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"

qint16 iInitStep = 0;
qint16 iWaitTicks = 0;
qint16 iSignal = 0;
qint16 iSendRetries = 0;
qint16 iCmgrIndex = 1;
qint16 iGsmComPort = 1;
QString sSMSC;
QString sSimPin;
QString sServiceNumber;
bool bServicePending = false;
bool bDataCall = false;
QString sCallerNumber;

const char *const GSM_SETTINGS_SECTION = "Settings";
const char *const GSM_KEY_SMSC = "SMSC";
const char *const GSM_KEY_SIMPIN = "SimPin";
const char *const GSM_KEY_SERVICENUMBER = "SmsAbrufNummer";
const char *const GSM_DEFAULT_SMSC = "491710760000";
const char *const GSM_DEFAULT_SIMPIN = "";
const char *const GSM_DEFAULT_SERVICENUMBER = "";

namespace {

// Highest slot read one by one with "AT+CMGR=" (types 4 and 5).
constexpr int kLastCmgrSlot = 40;
// Errors of one SMS after which it is given up.
constexpr int kSendAttempts = 4;
// Refused deletions of one SIM slot after which it is left on the SIM.
constexpr int kDeleteAttempts = 3;

QPointer<SerialLink> g_link;
std::function<void()> g_rcvUpload;
std::function<void()> g_dataCallReset;
std::function<void()> g_dataCallTimeout;

// The PDU (without its service-centre part) queued from each SIM slot in this
// run, until the modem confirms its deletion: a message listed again before
// that is not queued twice.
QString g_queuedPdu[100];
// The same, read from GSM_SimDeleteFile when the modem was switched on: taken
// before (in an earlier run, or before the modem was switched off) and not
// confirmed deleted. Listed again, such a message is deleted, not taken.
QString g_restoredPdu[100];
// The PDU in each slot that could not be decoded: it stays on the SIM and is
// logged only once in this run.
QString g_rejectedPdu[100];
// Slots whose deletion the modem refused in this cycle; their flags stay and
// they are tried again in the next cycle, up to kDeleteAttempts in all.
bool g_deleteDeferred[100] = {};
int g_deleteFailures[100] = {};
// The request SMS for waiting messages as it sits in the send queue.
QString g_requestRecord;

QString settingsApp() {
    return QCoreApplication::applicationName();
}

QString readSetting(const char *key, const char *def) {
    const QString v =
        platform::GetSetting(settingsApp(), QLatin1String(GSM_SETTINGS_SECTION), QLatin1String(key))
            .trimmed();
    return v.isEmpty() ? QString::fromLatin1(def) : v;
}

bool isLongKind(qint32 kind) {
    switch (kind) {
    case GSM_PENDING_CSQ:
    case GSM_PENDING_CREG:
    case GSM_PENDING_CPIN:
    case GSM_PENDING_AT:
    case GSM_PENDING_CMGL0:
    case GSM_PENDING_CMGL1:
    case GSM_PENDING_CMGR:
    case GSM_PENDING_CMGS: return true;
    default: return false;
    }
}

void clearSimBookkeeping() {
    for (int slot = 0; slot < 100; ++slot) {
        g_queuedPdu[slot].clear();
        g_restoredPdu[slot].clear();
        g_rejectedPdu[slot].clear();
        g_deleteDeferred[slot] = false;
        g_deleteFailures[slot] = 0;
    }
}

// Writes the slots taken and not confirmed deleted to GSM_SimDeleteFile (the
// file goes when there are none).
void saveTakenSlots() {
    if (sAppPath.isEmpty())
        return;
    QByteArray bytes;
    for (int slot = 0; slot < 100; ++slot) {
        const QString &pdu = g_queuedPdu[slot].isEmpty() ? g_restoredPdu[slot] : g_queuedPdu[slot];
        if (!pdu.isEmpty())
            bytes += QByteArray::number(slot) + ',' + pdu.toLatin1() + "\r\n";
    }
    const QString path = GSM_SimDeleteFile();
    if (bytes.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            qWarning() << "cannot remove" << path;
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qWarning() << "cannot write" << path << file.errorString();
}

void loadTakenSlots() {
    if (sAppPath.isEmpty())
        return;
    QFile file(GSM_SimDeleteFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        const int comma = line.indexOf(',');
        if (comma < 1 || comma > 2)
            continue;
        bool ok = false;
        const int slot = line.left(comma).toInt(&ok);
        const QByteArray pdu = line.mid(comma + 1);
        if (ok && slot >= 0 && slot <= 99 && !pdu.isEmpty())
            g_restoredPdu[slot] = QString::fromLatin1(pdu);
    }
}

// The modem stopped answering: everything back to the start; the set-up runs
// again from step 0 once the modem answers the "AT".
void resetDriver() {
    iWaitTicks = 0;
    iPendingCmd = 0;
    iInitStep = 0;
    RegState = 0;
    SendState = 0;
    iSignal = 0;
    iSendRetries = 0;
    iIdleTicks = 0;
    bDataCall = false;
    bGetNewSMS = false;
    bServicePending = false;
    sCallerNumber.clear();
    if (g_dataCallReset)
        g_dataCallReset();
    ModemState = 1;
    GSM_CmdAT();
}

void requestInterval(int ms) {
    if (MainServices *s = mainServices())
        s->setTimerInterval(ms);
}

void showVersionCaption() {
    MainServices *s = mainServices();
    if (!s)
        return;
    s->setCaption(
        QStringLiteral("Corvane 1.0%1-2").arg(s->programRevision(), 3, 10, QLatin1Char('0')));
}

// The set-up command of `step` (1 to 11) for the modem type; true when a
// command was written.
bool writeInitCommand(int step) {
    const qint32 typ = (lModemTyp >= 2 && lModemTyp <= 5) ? lModemTyp : 1;
    if (typ == 1) {
        switch (step) {
        case 1: GSM_CmdATE1(); return true;
        case 2: GSM_CmdCMEE(); return true;
        case 3: GSM_CmdCPIN(); return true;
        case 4: return false;
        case 5: GSM_CmdAT(); return true;
        case 6: GSM_CmdCBST(); return true;
        case 7: GSM_CmdCLIP(1); return true;
        case 8: GSM_CmdCMGF(); return true;
        case 9: GSM_CmdCNMI(); return true;
        case 10: return GSM_CmdCSCA();
        case 11: GSM_CmdCMGF(); return true;
        default: return false;
        }
    }
    const bool slowSim = typ == 2 || typ == 3;
    switch (step) {
    case 1:
        if (typ == 2)
            return false;
        GSM_CmdATE1();
        if (typ == 4 || typ == 5)
            GSM_CmdCPIN();
        return true;
    case 2:
        GSM_CmdCMEE();
        if (slowSim)
            requestInterval(GSM_INTERVAL_AFTER_CMEE);
        return true;
    case 3:
        if (!slowSim)
            return false;
        GSM_CmdCPIN();
        requestInterval(GSM_INTERVAL_AFTER_CPIN);
        return true;
    case 4:
        GSM_CmdCLIP(2);
        showVersionCaption();
        return true;
    case 5: GSM_CmdCNMI(); return true;
    case 6: GSM_CmdCMGF(); return true;
    case 7: GSM_CmdCBST(); return true;
    case 8: return GSM_CmdCSCA();
    case 9: return false;
    case 10: GSM_CmdAT(); return true;
    case 11: GSM_CmdCMGF(); return true;
    default: return false;
    }
}

// The request SMS for waiting messages goes into an empty send queue.
void queueServiceRequest() {
    bGetNewSMS = false;
    if (GSM_SendQueueCount() > 0)
        return;
    const QString text = GSM_RequestText(sSMSC);
    if (!text.isEmpty()) {
        if (GSM_SendSMS(sServiceNumber + QLatin1Char(',') + text))
            g_requestRecord = GSM_SendSlot(GSM_SendQueueCount());
        else
            qWarning() << "request for waiting SMS not queued: no valid request-service number";
    }
    bServicePending = true;
}

// Step 13: one "AT+CMGD=" for the first flagged slot not refused in this
// cycle. True when one was sent.
bool deleteNextSimMessage() {
    for (int slot = (lModemTyp == 5 ? 0 : 1); slot <= 99; ++slot) {
        if (bSimDelete[slot] && !g_deleteDeferred[slot]) {
            GSM_CmdCMGD(slot);
            return true;
        }
    }
    return false;
}

void writeSendFailedLog(const QString &record) {
    if (sAppPath.isEmpty())
        return;  // no program folder yet
    QFile file(GSM_SendFailedLogFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning() << "cannot append to" << file.fileName();
        return;
    }
    const QString stamp = platform::now().toString(QStringLiteral("dd.MM.yyyy HH.mm.ss"));
    file.write((stamp + QLatin1Char(' ') + record).toUtf8() + "\r\n");
}

// The SIM slot before the first comma of a listing header; -1 when it is not
// a number from 0 to 99.
int headerSlot(const QString &header) {
    const QString field = header.section(QLatin1Char(','), 0, 0).trimmed();
    if (field.isEmpty() || field.size() > 2)
        return -1;
    for (QChar c : field) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return -1;
    }
    return field.toInt();
}

// One message of a listing or a direct delivery in sRxText: "<tag> " and the
// header up to a carriage return, then the PDU on the next line up to the next
// carriage return.
struct Entry {
    int start = -1;  // position of the tag
    int end = -1;    // position of the carriage return after the PDU
    QString header;
    QString pdu;
};

// The entry whose tag starts at `tagPos`; false while it is not complete.
bool entryAt(int tagPos, Entry *e) {
    // The tag ("+CMGL:", "+CMGR:") and the blank after it, or "+CMT:", its
    // blank and the comma of the empty name field.
    const int headerStart = tagPos + 7;
    if (headerStart > sRxText.size())
        return false;
    const int cr1 = sRxText.indexOf(QLatin1Char('\r'), headerStart);
    if (cr1 < 0)
        return false;
    const int pduStart = cr1 + 2;
    if (pduStart > sRxText.size())
        return false;
    const int cr2 = sRxText.indexOf(QLatin1Char('\r'), pduStart);
    if (cr2 < 0)
        return false;
    e->start = tagPos;
    e->end = cr2;
    e->header = sRxText.mid(headerStart, cr1 - headerStart);
    e->pdu = sRxText.mid(pduStart, cr2 - pduStart);
    if (!e->pdu.isEmpty() && e->pdu.back() < QLatin1Char('0'))
        e->pdu.chop(1);
    return true;
}

// Logs and queues one listed message. `slot` is the SIM slot it sits in (-1:
// none); it is marked for deletion once the message is queued. With
// `passHeader` the decoder gets the cleaned header, otherwise none (a single
// read's header names no slot).
void takeMessage(QString header, QString pdu, int slot, bool passHeader) {
    if (slot >= 0 && !pdu.isEmpty()) {
        QString clean = pdu;
        GSM_StripServiceCentre(clean);
        // Queued already in this run (its deletion is still due), or known
        // not to be readable.
        if (clean == g_queuedPdu[slot] || clean == g_rejectedPdu[slot])
            return;
        if (!g_restoredPdu[slot].isEmpty()) {
            const bool takenBefore = clean == g_restoredPdu[slot];
            g_restoredPdu[slot].clear();
            if (takenBefore) {
                // Taken before the program stopped (or the modem was switched
                // off), and its deletion never confirmed: deleted now.
                g_queuedPdu[slot] = clean;
                bSimDelete[slot] = true;
                g_deleteDeferred[slot] = false;
                g_deleteFailures[slot] = 0;
                return;
            }
            // Another message sits in the slot now.
            saveTakenSlots();
        }
    }
    GSM_LogReceived(header, pdu);
    const PduDecodeResult r = GSM_DecodePdu(passHeader ? header : QString(), pdu, false);
    if (slot >= 0 && !pdu.isEmpty()) {
        if (r == PduDecodeResult::Queued) {
            g_queuedPdu[slot] = pdu;
            g_rejectedPdu[slot].clear();
            bSimDelete[slot] = true;
            g_deleteDeferred[slot] = false;
            g_deleteFailures[slot] = 0;
            saveTakenSlots();
        } else if (r == PduDecodeResult::Malformed) {
            g_rejectedPdu[slot] = pdu;
        }
    }
    // A message that cannot be read is no activity: it must not hold off the
    // registration and signal queries every cycle.
    if (r != PduDecodeResult::Malformed)
        iIdleTicks = 0;
}

}  // namespace

// --- settings ---------------------------------------------------------------------

QString GSM_ReadSMSCSetting() {
    return readSetting(GSM_KEY_SMSC, GSM_DEFAULT_SMSC);
}

QString GSM_ReadSimPinSetting() {
    return readSetting(GSM_KEY_SIMPIN, GSM_DEFAULT_SIMPIN);
}

QString GSM_ReadServiceNumberSetting() {
    return readSetting(GSM_KEY_SERVICENUMBER, GSM_DEFAULT_SERVICENUMBER);
}

void GSM_ConfigureFromSettings(int comPort, SerialLink *link) {
    GSM_SetComPort(comPort);
    GSM_SetPin(GSM_ReadSimPinSetting());
    GSM_SetSerialLink(link);
    GSM_SetServiceNumber(GSM_ReadServiceNumberSetting());
    GSM_SetSMSC(GSM_ReadSMSCSetting());
}

// --- configuration ------------------------------------------------------------------

void GSM_SetComPort(int port) {
    iGsmComPort = static_cast<qint16>(port);
}

void GSM_SetPin(const QString &pin) {
    sSimPin = pin;
}

void GSM_SetSerialLink(SerialLink *link) {
    g_link = link;
}

SerialLink *GSM_GetSerialLink() {
    return g_link;
}

void GSM_SetSMSC(const QString &number) {
    QString digits;
    sSMSC = GSM_NormalizeNumber(number, &digits) ? digits : number.trimmed();
}

QString GSM_GetSMSC() {
    return sSMSC;
}

void GSM_SetServiceNumber(const QString &number) {
    sServiceNumber = number.trimmed();
}

void GSM_SetRcvUploadHandler(std::function<void()> handler) {
    g_rcvUpload = std::move(handler);
}

void GSM_SetDataCallResetHandler(std::function<void()> handler) {
    g_dataCallReset = std::move(handler);
}

void GSM_SetDataCallTimeoutHandler(std::function<void()> handler) {
    g_dataCallTimeout = std::move(handler);
}

QString GSM_SendFailedLogFile() {
    return sAppPath + QStringLiteral("SMS Send Fehler.txt");
}

QString GSM_SimDeleteFile() {
    QString path = GSM_RcvQueueFile();
    path.chop(int(qstrlen("SMS Receive.tmp")));
    return path + QStringLiteral("SMS Delete.tmp");
}

bool GSM_OpenModem() {
    if (!RS232_Open(g_link, iGsmComPort))
        return false;
    RegState = 0;
    iPendingCmd = 0;
    SendState = 0;
    iSignal = 0;
    iWaitTicks = 0;
    iInitStep = 0;
    iSendRetries = 0;
    iIdleTicks = 0;
    bDataCall = false;
    bGetNewSMS = false;
    bServicePending = false;
    bCmgrFallback = false;
    sCallerNumber.clear();
    if (g_dataCallReset)
        g_dataCallReset();
    iCmgdIndex = 0;
    for (int slot = 1; slot <= 99; ++slot)
        bSimDelete[slot] = false;
    clearSimBookkeeping();
    loadTakenSlots();
    g_requestRecord.clear();
    iCmgrIndex = 1;
    GSM_CmdAT();
    return true;
}

void Modem_Zuruecksetzen() {
    MainServices *s = mainServices();
    if (s)
        s->setBusyCursor(true);
    Dlg_Wait &w = dlgWait();
    w.setText(QStringLiteral("Modem wird zurückgesetzt ..."));
    w.setRange(0, 10);
    w.setValue(0);
    w.show();
    for (int i = 0; i <= 10; ++i) {
        platform::sleepMs(150);
        platform::pumpEvents();
        w.setValue(i);
    }
    w.hide();
    if (s)
        s->setBusyCursor(false);
}

// --- getters --------------------------------------------------------------------------

qint16 GSM_GetModemState() {
    return ModemState;
}
qint16 GSM_GetRegStatus() {
    return RegState;
}
qint16 GSM_GetSendState() {
    return SendState;
}
qint16 GSM_GetSignal() {
    return iSignal;
}
qint16 GSM_GetIdleTicks() {
    return iIdleTicks;
}
qint16 GSM_GetWaitTicks() {
    return iWaitTicks;
}
bool GSM_IsDataCall() {
    return bDataCall;
}

void GSM_ClearSendError() {
    SendState = 0;
    iSendRetries = 0;
}

// --- commands -------------------------------------------------------------------------

namespace {
void command(const QString &text, qint32 kind) {
    GSM_WriteLine(text);
    iPendingCmd = kind;
}
}  // namespace

void GSM_CmdAT() {
    command(QStringLiteral("AT"), GSM_PENDING_AT);
}
void GSM_CmdATE1() {
    command(QStringLiteral("ATE1"), GSM_PENDING_CLIP);
}
void GSM_CmdCSQ() {
    command(QStringLiteral("AT+CSQ"), GSM_PENDING_CSQ);
}
void GSM_CmdCREG() {
    command(QStringLiteral("AT+CREG?"), GSM_PENDING_CREG);
}
void GSM_CmdCPIN() {
    command(QStringLiteral("AT+CPIN=\"%1\"").arg(sSimPin), GSM_PENDING_CPIN);
}
void GSM_CmdCMGL0() {
    command(QStringLiteral("AT+CMGL=0"), GSM_PENDING_CMGL0);
}
void GSM_CmdCMGL1() {
    command(QStringLiteral("AT+CMGL=1"), GSM_PENDING_CMGL1);
}
void GSM_CmdCMGR(int slot) {
    command(QStringLiteral("AT+CMGR=%1").arg(slot), GSM_PENDING_CMGR);
}
void GSM_CmdCMGF() {
    command(QStringLiteral("AT+CMGF=0"), GSM_PENDING_CMGF);
}
void GSM_CmdCMEE() {
    command(QStringLiteral("AT+CMEE=1"), GSM_PENDING_CMEE);
}
void GSM_CmdCNMI() {
    command(QStringLiteral("AT+CNMI=1,1"), GSM_PENDING_CNMI);
}
void GSM_CmdCBST() {
    command(QStringLiteral("AT+CBST=0,0,1"), GSM_PENDING_CBST);
}

bool GSM_CmdCSCA() {
    // Only digits go into the command line.
    QString digits;
    if (!GSM_NormalizeNumber(sSMSC, &digits)) {
        qWarning() << "service centre is not a telephone number; AT+CSCA not sent";
        return false;
    }
    command(QStringLiteral("AT+CSCA=\"+%1\"").arg(digits), GSM_PENDING_CSCA);
    return true;
}

void GSM_CmdCLIP(int rings) {
    GSM_WriteLine(QStringLiteral("AT+CLIP=1"));
    command(QStringLiteral("ATS0=%1").arg(rings), GSM_PENDING_CLIP);
}

// --- reply handlers ---------------------------------------------------------------------

void GSM_OnReply() {
    if (sRxText.contains(QLatin1String("OK"))) {
        iPendingCmd = 0;
        ModemState = 2;
    } else if (sRxText.contains(QLatin1String("ERROR"))) {
        iPendingCmd = 0;
    }
}

void GSM_OnAT() {
    if (sRxText.contains(QLatin1String("OK"))) {
        iPendingCmd = 0;
    } else if (sRxText.contains(QLatin1String("ERROR"))) {
        iPendingCmd = 0;
        ModemState = 0;
    }
}

void GSM_OnCSQ() {
    if (sRxText.contains(QLatin1String("OK"))) {
        int level = 0;
        const int p = sRxText.indexOf(QLatin1String("+CSQ:"));
        if (p >= 0) {
            const int from = p + 5;
            const int comma = sRxText.indexOf(QLatin1Char(','), from);
            const QString field = comma < 0 ? sRxText.mid(from) : sRxText.mid(from, comma - from);
            level = vb::CLng(vb::Val(field));
        }
        // 99 ("not known") keeps the last level.
        if (level >= 0 && level < 32)
            iSignal = static_cast<qint16>(level);
        iPendingCmd = 0;
    } else if (sRxText.contains(QLatin1String("ERROR"))) {
        iPendingCmd = 0;
    }
}

void GSM_OnCREG() {
    if (sRxText.contains(QLatin1String("OK"))) {
        const int p = sRxText.indexOf(QLatin1String("+CREG:"));
        if (p >= 0) {
            const int comma = sRxText.indexOf(QLatin1Char(','), p);
            QString stat = comma < 0 ? QString() : sRxText.mid(comma + 1, 3);
            if (stat.size() >= 2 && stat.at(1) == QLatin1Char(','))
                stat.truncate(1);
            RegState = 2;
            if (stat.contains(QLatin1Char('1')))
                RegState = 3;
            if (stat.contains(QLatin1Char('2')) || stat.contains(QLatin1Char('3')) ||
                stat.contains(QLatin1Char('4')))
                RegState = 2;
            if (stat.contains(QLatin1Char('5')))
                RegState = 4;
        }
        iPendingCmd = 0;
    } else if (sRxText.toUpper().contains(QLatin1String("ERROR"))) {
        // Start the set-up again from the beginning.
        iPendingCmd = 0;
        SendState = 0;
        iSignal = 0;
        iWaitTicks = 0;
        iInitStep = 0;
        RegState = 0;
    }
}

void GSM_OnCMGL() {
    const int p = sRxText.indexOf(QLatin1String("+CMGL:"));
    if (p >= 0) {
        Entry e;
        if (!entryAt(p, &e))
            return;  // not complete yet
        sRxText.remove(0, e.end);
        takeMessage(e.header, e.pdu, headerSlot(e.header), true);
        return;  // one message per tick; the wait goes on
    }
    if (sRxText.contains(QLatin1String("ERROR"))) {
        iPendingCmd = 0;
        if (sRxText.contains(QLatin1String("+CMS ERROR: 322")))
            bGetNewSMS = true;  // SIM storage full
    } else if (sRxText.contains(QLatin1String("OK"))) {
        iPendingCmd = 0;
    }
}

void GSM_OnCMGR() {
    const int pr = sRxText.indexOf(QLatin1String("+CMGR:"));
    const int pl = sRxText.indexOf(QLatin1String("+CMGL:"));
    const bool isCmgr = pr >= 0;
    const int p = isCmgr ? pr : pl;
    if (p >= 0) {
        Entry e;
        if (!entryAt(p, &e))
            return;
        sRxText.remove(0, e.end);
        if (isCmgr) {
            // A single read names no slot in its header: it is the one just read.
            const int slot = iCmgrIndex - 1;
            takeMessage(e.header, e.pdu, (slot >= 0 && slot <= 99) ? slot : -1, false);
        } else {
            if (lModemTyp != 5) {
                bCmgrFallback = false;
                iCmgrIndex = 1;
            }
            takeMessage(e.header, e.pdu, headerSlot(e.header), true);
        }
        return;
    }
    if (sRxText.contains(QLatin1String("CMGL")) && sRxText.contains(QLatin1String("ERROR"))) {
        // The modem has no read-message listing: read single slots instead.
        iPendingCmd = 0;
        bCmgrFallback = true;
        if (lModemTyp == 4 || lModemTyp == 5)
            iCmgrIndex = 1;
    } else if (sRxText.contains(QLatin1String("+CMS ERROR: 321"))) {
        // Invalid slot: the single reads end here.
        iPendingCmd = 0;
        if (sRxText.contains(QLatin1String("CMGR"))) {
            bCmgrFallback = false;
            iCmgrIndex = kLastCmgrSlot + 1;
        }
    } else if (sRxText.contains(QLatin1String("OK"))) {
        iPendingCmd = 0;
    }
}

void GSM_OnCMGD() {
    const int slot = iCmgdIndex;
    if (sRxText.contains(QLatin1String("OK"))) {
        iPendingCmd = 0;
        if (slot >= 0 && slot <= 99 && (slot != 0 || lModemTyp == 5)) {
            bSimDelete[slot] = false;
            const bool taken = !g_queuedPdu[slot].isEmpty() || !g_restoredPdu[slot].isEmpty();
            g_queuedPdu[slot].clear();
            g_restoredPdu[slot].clear();
            g_deleteDeferred[slot] = false;
            g_deleteFailures[slot] = 0;
            if (taken)
                saveTakenSlots();
        }
    } else if (sRxText.contains(QLatin1String("ERROR"))) {
        iPendingCmd = 0;
        // The message is still on the SIM: its flag stays, so it is deleted
        // in a later cycle; listed meanwhile, it is not taken again. A slot
        // the modem keeps refusing is left alone after a few cycles (the
        // deletions hold off the registration queries).
        if (slot >= 0 && slot <= 99 && (slot != 0 || lModemTyp == 5)) {
            if (++g_deleteFailures[slot] >= kDeleteAttempts) {
                qWarning() << "SIM slot" << slot
                           << "cannot be deleted; the message stays on the SIM";
                bSimDelete[slot] = false;
                g_deleteFailures[slot] = 0;
            } else {
                g_deleteDeferred[slot] = true;
            }
        }
        iCmgdIndex = 0;
    }
}

void GSM_OnCMGS() {
    if (sRxText.contains(QLatin1String("OK"))) {
        const QString record = GSM_SendSlot(iCurSendSlot);
        if (!record.isEmpty()) {
            GSM_LogSent(record);
            GSM_RemoveSendSlot(iCurSendSlot);
            if (record == g_requestRecord)
                g_requestRecord.clear();
        }
        iPendingCmd = 0;
        SendState = 2;
        iSendRetries = 0;
    } else if (sRxText.contains(QLatin1String("ERROR"))) {
        iPendingCmd = 0;
        SendState = 1;
        ++iSendRetries;
        if (iSendRetries < kSendAttempts)
            return;  // sent again on a later idle tick
        // Given up: only this record leaves the queue; the others stay.
        const QString record = GSM_SendSlot(iCurSendSlot);
        const bool wasRequest = !record.isEmpty() && record == g_requestRecord;
        if (!record.isEmpty()) {
            qWarning() << "SMS given up after" << kSendAttempts << "errors:" << record;
            writeSendFailedLog(record);
            GSM_RemoveSendSlot(iCurSendSlot);
        }
        iSendRetries = 0;
        if (wasRequest) {
            g_requestRecord.clear();
        }
        if (bServicePending && wasRequest) {
            // The request for waiting SMS is not worth a message.
            SendState = 0;
            bServicePending = false;
        } else {
            SendState = 3;
        }
    }
}

bool GSM_OnCMT() {
    const int p = sRxText.indexOf(QLatin1String("+CMT:"));
    if (p < 0)
        return false;
    Entry e;
    if (!entryAt(p, &e))
        return false;
    // Only the message leaves the reply text; the reply of a pending command
    // around it stays.
    int end = e.end + 1;
    if (end < sRxText.size() && sRxText.at(end) == QLatin1Char('\n'))
        ++end;
    sRxText.remove(e.start, end - e.start);
    // Delivered directly: it sits in no SIM slot, so the slot field is empty.
    QString header = QStringLiteral(",0,") + e.header;
    QString pdu = e.pdu;
    GSM_LogReceived(header, pdu);
    GSM_DecodePdu(header, pdu, false);
    return true;
}

QString GSM_RequestText(const QString &smsc) {
    static const char *const kT[] = {"49175", "49171", "49170", "49160"};
    static const char *const kN[] = {"49172", "49173"};
    for (const char *prefix : kT) {
        if (smsc.startsWith(QLatin1String(prefix)))
            return QStringLiteral("*T#");
    }
    for (const char *prefix : kN) {
        if (smsc.startsWith(QLatin1String(prefix)))
            return QStringLiteral("*N#");
    }
    return QString();
}

// --- the tick ----------------------------------------------------------------------------

void GSM_Poll() {
    if (iPendingCmd == 0) {
        if (bDataCall) {
            // A call that rings but is not answered: nothing to do, unless it
            // has been quiet so long that the caller is gone.
            ++iWaitTicks;
            if (iWaitTicks >= GSM_DATACALL_WAIT_TICKS && g_dataCallTimeout)
                g_dataCallTimeout();
            return;
        }

        // An idle tick.
        ModemState = 2;
        iWaitTicks = 0;
        ++iIdleTicks;
        if (iInitStep < 12)
            RegState = 2;

        if (GSM_SendNextFromQueue())
            return;

        if (iIdleTicks > 100)
            iIdleTicks = 100;

        bool wrote = false;
        if (iIdleTicks > 10) {
            if (iIdleTicks > 20 && bGetNewSMS)
                queueServiceRequest();
            if (iInitStep == 15) {
                GSM_CmdCREG();
                wrote = true;
            } else if (iInitStep == 16) {
                GSM_CmdCSQ();
                wrote = true;
            } else if (iInitStep == 17 && (lModemTyp == 4 || lModemTyp == 5) && bCmgrFallback &&
                       iCmgrIndex < kLastCmgrSlot) {
                GSM_CmdCMGR(iCmgrIndex);
                ++iCmgrIndex;
                return;
            }
        }

        if (iInitStep == 12) {
            // A new cycle: deletions refused in the last one are due again.
            for (bool &d : g_deleteDeferred)
                d = false;
            GSM_CmdCMGL0();
            wrote = true;
        } else if (iInitStep == 13) {
            if (deleteNextSimMessage())
                return;  // step 13 again until no slot is left
        } else if (iInitStep == 14) {
            GSM_CmdCMGL1();
            wrote = true;
        } else if (iInitStep >= 1 && iInitStep <= 11) {
            wrote = writeInitCommand(iInitStep);
        }

        ++iInitStep;
        if (iInitStep > 17)
            iInitStep = 12;
        if (!wrote)
            return;
    }

    // A command is pending.
    ++iWaitTicks;
    if (iPendingCmd == GSM_PENDING_DATACALL) {
        if (iWaitTicks == GSM_DATACALL_WAIT_TICKS) {
            if (g_dataCallTimeout)
                g_dataCallTimeout();  // the call has gone quiet: end it
            else
                sRxText += QLatin1String("NO CARRIER");
            return;
        }
        if (iWaitTicks == 60)
            GSM_CmdAT();
        else if (iWaitTicks > 65)
            resetDriver();
    } else if (isLongKind(iPendingCmd)) {
        if (iWaitTicks == 50 || iWaitTicks == 60)
            GSM_CmdAT();
        else if (iWaitTicks > 65)
            resetDriver();
    } else {
        if (iWaitTicks == 12 || iWaitTicks == 20)
            GSM_CmdAT();
        else if (iWaitTicks > 30)
            resetDriver();
    }

    switch (iPendingCmd) {
    case GSM_PENDING_CSQ: GSM_OnCSQ(); break;
    case GSM_PENDING_CREG: GSM_OnCREG(); break;
    case GSM_PENDING_AT: GSM_OnAT(); break;
    case GSM_PENDING_CMGL0: GSM_OnCMGL(); break;
    case GSM_PENDING_CMGL1:
    case GSM_PENDING_CMGR: GSM_OnCMGR(); break;
    case GSM_PENDING_CMGS: GSM_OnCMGS(); break;
    case GSM_PENDING_CMGD: GSM_OnCMGD(); break;
    case GSM_PENDING_CPIN:
    case GSM_PENDING_CMGF:
    case GSM_PENDING_CMEE:
    case GSM_PENDING_CNMI:
    case GSM_PENDING_CSCA:
    case GSM_PENDING_CBST:
    case GSM_PENDING_CLIP: GSM_OnReply(); break;
    case GSM_PENDING_DATACALL:
        if (g_rcvUpload)
            g_rcvUpload();
        break;
    default: break;
    }
}

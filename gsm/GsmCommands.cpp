// The driver's settings and configuration, and the commands it writes.
#include <QCoreApplication>

#include "gsm/Driver.h"
#include "gsm/DriverInternal.h"
#include "gsm/GsmDriver.h"
#include "gsm/GsmLog.h"
#include "gsm/RS232.h"
#include "gsm/SmsPdu.h"
#include "gsm/SmsQueue.h"
#include "platform/KillPoint.h"
#include "platform/UserSettings.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"

// Stored values are found by this section and these key names; if one is changed, readSetting no
// longer finds the old value and gives the default.
const char *const GSM_SETTINGS_SECTION = "Settings";
const char *const GSM_KEY_SMSC = "SMSC";
const char *const GSM_KEY_SIMPIN = "SimPin";
const char *const GSM_KEY_SERVICENUMBER = "SmsAbrufNummer";
const char *const GSM_DEFAULT_SMSC = "491710760000";
const char *const GSM_DEFAULT_SIMPIN = "";
const char *const GSM_DEFAULT_SERVICENUMBER = "";

namespace {

GsmSettings &settings() {
    return gsm::driver().GsmConfig;
}

// A stored value that is empty or only blanks counts as missing and gives the default.
QString readSetting(const char *key, const char *def) {
    const QString v = platform::GetSetting(QCoreApplication::applicationName(),
                                           QLatin1String(GSM_SETTINGS_SECTION), QLatin1String(key))
                          .trimmed();
    return v.isEmpty() ? QString::fromLatin1(def) : v;
}

// Notes which reply is awaited. There is room for one kind only, so a further command replaces the
// kind of the one before.
void command(const QString &text, qint32 kind) {
    GSM_WriteLine(text);
    gsm::driver().Gsm.iPendingCmd = kind;
}

void showVersionCaption() {
    MainServices *s = mainServices();
    if (!s)
        return;
    // The revision is padded to three digits: 7 appears as "1.0007-2".
    s->setCaption(
        QStringLiteral("Corvane 1.0%1-2").arg(s->programRevision(), 3, 10, QLatin1Char('0')));
}

// The set-up of modem type 1, step by step.
bool writeInitCommandType1(int step) {
    // Step 4 has no command here and returns false, as does step 3 without a valid PIN.
    switch (step) {
    case 1: GSM_CmdATE1(); return true;
    case 2: GSM_CmdCMEE(); return true;
    case 3: return GSM_CmdCPIN();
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

// The set-up of modem types 2 to 5; types 2 and 3 need time after the SIM
// steps.
bool writeInitCommandOthers(qint32 typ, int step) {
    // Types 2 and 3 send the PIN in step 3, while types 4 and 5 send it in step 1.
    const bool slowSim = typ == 2 || typ == 3;
    switch (step) {
    case 1:
        if (typ == 2)
            return false;
        GSM_CmdATE1();
        // Two commands go out in one step, and GSM_PENDING_CPIN replaces the kind set by ATE1.
        // Without a valid PIN only ATE1 is written; the step still counts as written.
        if (typ == 4 || typ == 5)
            GSM_CmdCPIN();
        return true;
    case 2:
        GSM_CmdCMEE();
        if (slowSim)
            GSM_RequestInterval(GSM_INTERVAL_AFTER_CMEE);
        return true;
    case 3:
        // The interval is requested only when the PIN command was really written.
        if (!slowSim || !GSM_CmdCPIN())
            return false;
        GSM_RequestInterval(GSM_INTERVAL_AFTER_CPIN);
        return true;
    case 4:
        GSM_CmdCLIP(2);
        showVersionCaption();
        return true;
    case 5: GSM_CmdCNMI(); return true;
    case 6: GSM_CmdCMGF(); return true;
    case 7: GSM_CmdCBST(); return true;
    case 8: return GSM_CmdCSCA();
    case 10: GSM_CmdAT(); return true;
    case 11: GSM_CmdCMGF(); return true;
    default: return false;
    }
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
    // Fails only for a stored PIN that is not empty and not valid. The PIN is then left empty, and
    // the rest of the configuration goes on.
    if (!GSM_SetPin(GSM_ReadSimPinSetting()))
        platform::ui().msgBox(QStringLiteral("Die gespeicherte SIM-PIN ist ungültig: erlaubt sind "
                                             "4 bis 8 Ziffern.\nSie wird nicht an das Modem "
                                             "gesendet."),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION,
                              QStringLiteral("Modem-Steuerung"));
    GSM_SetSerialLink(link);
    GSM_SetServiceNumber(GSM_ReadServiceNumberSetting());
    GSM_SetSMSC(GSM_ReadSMSCSetting());
}

// --- configuration ------------------------------------------------------------------

void GSM_SetComPort(int port) {
    settings().iGsmComPort = static_cast<qint16>(port);
}

// Accepts only the characters 0 to 9, not the digits of other scripts, so a PIN can hold no quote
// or line end that would break the AT+CPIN command line.
bool GSM_IsValidPin(const QString &pin) {
    if (pin.size() < 4 || pin.size() > 8)
        return false;
    for (QChar c : pin) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool GSM_SetPin(const QString &pin) {
    if (GSM_IsValidPin(pin)) {
        settings().sSimPin = pin;
        return true;
    }
    // A refused PIN also removes the one set before. An empty text means that no PIN is wanted and
    // is no error.
    settings().sSimPin.clear();
    if (pin.isEmpty())
        return true;
    // The value itself stays out of the log.
    qCWarning(lcGsm) << "stored SIM PIN refused: not 4 to 8 digits";
    return false;
}

// Only the pointer is stored here, so the link must live as long as the driver uses it.
void GSM_SetSerialLink(SerialLink *link) {
    gsm::driver().Hooks.link = link;
}

SerialLink *GSM_GetSerialLink() {
    return gsm::driver().Hooks.link;
}

void GSM_SetSMSC(const QString &number) {
    QString digits;
    // A text that is no telephone number is kept as typed, so GSM_GetSMSC still returns it;
    // GSM_CmdCSCA checks again and does not send it.
    settings().sSMSC = GSM_NormalizeNumber(number, &digits) ? digits : number.trimmed();
}

QString GSM_GetSMSC() {
    return settings().sSMSC;
}

void GSM_SetServiceNumber(const QString &number) {
    settings().sServiceNumber = number.trimmed();
}

void GSM_SetRcvUploadHandler(std::function<void()> handler) {
    gsm::driver().Hooks.rcvUpload = std::move(handler);
}

void GSM_SetDataCallResetHandler(std::function<void()> handler) {
    gsm::driver().Hooks.dataCallReset = std::move(handler);
}

void GSM_SetDataCallTimeoutHandler(std::function<void()> handler) {
    gsm::driver().Hooks.dataCallTimeout = std::move(handler);
}

QString GSM_SendFailedLogFile() {
    return Programm.sAppPath + QStringLiteral("SMS Send Fehler.txt");
}

QString GSM_SimDeleteFile() {
    QString path = GSM_RcvQueueFile();
    // Cuts off the file name to get its folder. This relies on the path of GSM_RcvQueueFile ending
    // in exactly "SMS Receive.tmp"; if that name changes, this one must follow.
    path.chop(int(qstrlen("SMS Receive.tmp")));
    return path + QStringLiteral("SMS Delete.tmp");
}

void GSM_RequestInterval(int ms) {
    if (MainServices *s = mainServices())
        s->setTimerInterval(ms);
}

bool GSM_WriteInitCommand(int step) {
    const qint32 modemTyp = settings().lModemTyp;
    // A modem type outside 2 to 5, such as 0 or 9, is set up like type 1.
    const qint32 typ = (modemTyp >= 2 && modemTyp <= 5) ? modemTyp : 1;
    return typ == 1 ? writeInitCommandType1(step) : writeInitCommandOthers(typ, step);
}

// --- commands -------------------------------------------------------------------------

void GSM_CmdAT() {
    command(QStringLiteral("AT"), GSM_PENDING_AT);
}
void GSM_CmdATE1() {
    // Waits under the same kind as GSM_CmdCLIP, so both are answered by the same reply handler.
    command(QStringLiteral("ATE1"), GSM_PENDING_CLIP);
}
void GSM_CmdCSQ() {
    command(QStringLiteral("AT+CSQ"), GSM_PENDING_CSQ);
}
void GSM_CmdCREG() {
    command(QStringLiteral("AT+CREG?"), GSM_PENDING_CREG);
}
bool GSM_CmdCPIN() {
    // Only a PIN of digits goes into the command line.
    const QString &pin = settings().sSimPin;
    // Without a valid PIN nothing is written and the pending kind stays as it was.
    if (!GSM_IsValidPin(pin))
        return false;
    command(QStringLiteral("AT+CPIN=\"%1\"").arg(pin), GSM_PENDING_CPIN);
    return true;
}
// Lists the unread messages, GSM_CmdCMGL1 the read ones. The numeric status belongs to PDU mode,
// which GSM_CmdCMGF selects.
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
    if (!GSM_NormalizeNumber(settings().sSMSC, &digits)) {
        qCWarning(lcGsm) << "service centre is not a telephone number; AT+CSCA not sent";
        return false;
    }
    command(QStringLiteral("AT+CSCA=\"+%1\"").arg(digits), GSM_PENDING_CSCA);
    return true;
}

void GSM_CmdCLIP(int rings) {
    // Writes two commands in a row, but only the second one sets a pending kind. ATS0 makes the
    // modem answer a call after `rings` rings.
    GSM_WriteLine(QStringLiteral("AT+CLIP=1"));
    command(QStringLiteral("ATS0=%1").arg(rings), GSM_PENDING_CLIP);
}

void GSM_CmdCMGD(int slot) {
    command(QStringLiteral("AT+CMGD=%1").arg(slot), GSM_PENDING_CMGD);
    GsmDriverState &Gsm = gsm::driver().Gsm;
    // The modem's answer to a deletion does not name the slot, so it is remembered here.
    Gsm.iCmgdIndex = static_cast<qint16>(slot);
    Gsm.iIdleTicks = 0;
}

// --- sending an SMS --------------------------------------------------------------------

bool GSM_SendBinary(const QString &destination, const QString &payloadHex) {
    const QString userData = GSM_DataUserData(payloadHex);
    // Empty user data means that the payload cannot go into one SMS; it is refused before anything
    // reaches the modem.
    if (userData.isEmpty()) {
        qCWarning(lcGsm) << "data SMS refused:" << GSM_DataOctets(payloadHex)
                         << "octets, one SMS holds" << GSM_MAX_DATA_OCTETS;
        return false;
    }
    return GSM_SubmitPdu(destination, userData, true);
}

bool GSM_SendText(const QString &destination, const QString &text) {
    const QString userData = GSM_TextUserData(text);
    if (userData.isEmpty()) {
        qCWarning(lcGsm) << "text SMS refused:" << GSM_TextSeptets(text) << "septets, one SMS holds"
                         << GSM_MAX_TEXT_SEPTETS;
        return false;
    }
    return GSM_SubmitPdu(destination, userData, false);
}

// Everything is checked before the driver's state is touched, so false leaves the pending command
// and the send state unchanged. True means only that the PDU was written; the modem's answer is
// still awaited under GSM_PENDING_CMGS. The call takes at least a second because of the waits.
bool GSM_SubmitPdu(const QString &destination, const QString &userData, bool is8Bit) {
    QString digits;
    if (!GSM_NormalizeNumber(destination, &digits)) {
        qCWarning(lcGsm) << "SMS refused: the destination is not a telephone number";
        return false;
    }
    gsm::Driver &d = gsm::driver();
    const qint32 typ = d.GsmConfig.lModemTyp;
    const QString pdu = GSM_BuildSubmitPdu(digits, userData, is8Bit, typ);
    if (pdu.isEmpty()) {
        qCWarning(lcGsm) << "SMS refused: its user data does not fit one SMS";
        return false;
    }
    // Set before the first write, so the driver already counts as sending during the waits below.
    d.Gsm.iPendingCmd = GSM_PENDING_CMGS;
    d.Gsm.SendState = GSM_SEND_BUSY;
    // The modem is told the length ahead of the PDU. The count is taken from the finished PDU with
    // the same modem type it was built for, since the two must agree.
    RS232_Write(QStringLiteral("AT+CMGS=%1\r").arg(GSM_SubmitOctets(pdu, typ)));
    // Time for the modem's prompt.
    platform::sleepMs(500);
    platform::sleepMs(500);
    // Character 26 (Ctrl+Z) ends the input of the PDU; without it the modem would go on waiting
    // for more.
    GSM_WriteLine(pdu + QChar(26));
    platform::killPoint(platform::kill::kPduWritten);
    return true;
}

// Transitional: the old program-wide names of the driver's fields.
#include "gsm/Driver.h"

namespace {
// These two are bound first because the references below are initialised through them, and
// initialisation within one source file follows the order of definition. Both stay local to this
// file; the names outside the namespace have external linkage.
GsmDriverState &Gsm = gsm::driver().Gsm;
GsmSettings &GsmConfig = gsm::driver().GsmConfig;
}  // namespace

// Each name is a second way to reach the same storage, not a copy: writing iPendingCmd changes
// Gsm.iPendingCmd at once. A reference can't be bound again, so a fresh start has to assign new
// values into the existing struct; a struct put elsewhere would leave these names on the old one.
GsmModemState &ModemState = Gsm.ModemState;
qint32 &iPendingCmd = Gsm.iPendingCmd;
GsmRegState &RegState = Gsm.RegState;
GsmSendState &SendState = Gsm.SendState;
qint16 &iInitStep = Gsm.iInitStep;
qint16 &iWaitTicks = Gsm.iWaitTicks;
qint16 &iIdleTicks = Gsm.iIdleTicks;
qint16 &iSignal = Gsm.iSignal;
qint16 &iSendRetries = Gsm.iSendRetries;
qint16 &iCmgrIndex = Gsm.iCmgrIndex;
qint16 &iCmgdIndex = Gsm.iCmgdIndex;
bool &bGetNewSMS = Gsm.bGetNewSMS;
bool &bCmgrFallback = Gsm.bCmgrFallback;
bool &bServicePending = Gsm.bServicePending;
bool &bDataCall = Gsm.bDataCall;
QString &sCallerNumber = Gsm.sCallerNumber;
QString &sRxText = Gsm.sRxText;
qint32 &lModemTyp = GsmConfig.lModemTyp;
qint16 &iGsmComPort = GsmConfig.iGsmComPort;
QString &sSMSC = GsmConfig.sSMSC;
QString &sSimPin = GsmConfig.sSimPin;
QString &sServiceNumber = GsmConfig.sServiceNumber;

// The data call, serial and queue names below go through gsm::driver() directly, without a local
// alias.
QString &sAnswerText = gsm::driver().DataCall.sAnswerText;
bool &bReadyAnswered = gsm::driver().DataCall.bReadyAnswered;
bool &bCallKind = gsm::driver().DataCall.bCallKind;
bool &bUploadSession = gsm::driver().DataCall.bUploadSession;
QString &sSensorSerial = gsm::driver().DataCall.sSensorSerial;
QString &sCallHeader = gsm::driver().DataCall.sCallHeader;
QByteArray &bytRecording = gsm::driver().DataCall.bytRecording;
qint32 &lRecordedBytes = gsm::driver().DataCall.lRecordedBytes;
quint8 &iBlockSum = gsm::driver().DataCall.iBlockSum;
qint32 &lBlockBytes = gsm::driver().DataCall.lBlockBytes;
qint32 &lShownBytes = gsm::driver().DataCall.lShownBytes;
bool &bRateStarted = gsm::driver().DataCall.bRateStarted;
qint32 &lRegStart = gsm::driver().DataCall.lRegStart;
qint32 &lRegEnd = gsm::driver().DataCall.lRegEnd;
QString &sDownloadFile = gsm::driver().DataCall.sDownloadFile;
DataCallState &DataCall = gsm::driver().DataCall;
bool &bPortOpen = gsm::driver().Rs232.bPortOpen;
// Refers to the QPointer itself, so it follows a port change made by RS232_Open and reads null
// once the port is destroyed.
QPointer<SerialLink> &objComm = gsm::driver().Rs232.objComm;
QString &sWatchBuffer = gsm::driver().Rs232.sWatchBuffer;

// A reference to the whole array keeps its length in the type, so sizeof and range loops still
// cover SIM_SLOT_COUNT entries.
bool (&bSimDelete)[SIM_SLOT_COUNT] = gsm::driver().Queues.bSimDelete;
qint16 &iCurSendSlot = gsm::driver().Queues.iCurSendSlot;


#include "servicetool/SentuneState.h"

#include "platform/Vb.h"
#include "servicetool/Log.h"

Q_LOGGING_CATEGORY(lcServicetool, "corvane.servicetool")

SentuneZustand Sentune;

bool &bIsCommandMode = Sentune.bIsCommandMode;
bool &bIsDCFDlg = Sentune.bIsDCFDlg;
bool &bIsFunkDlg = Sentune.bIsFunkDlg;
bool &bIsMessDlg = Sentune.bIsMessDlg;
bool &bIsKalibDlg = Sentune.bIsKalibDlg;
bool &bIsEpromRead = Sentune.bIsEpromRead;
bool &bSendMUS = Sentune.bSendMUS;
bool &bWaitMUS = Sentune.bWaitMUS;
bool &bIsServiceMode = Sentune.bIsServiceMode;
QDate &dProgrammDatum = Sentune.dProgrammDatum;

void SentuneZustand::resetStatus() {
    bIsButtonActiv = false;
    bIsWaitEcho = false;
    bIsCommandMode = false;
    bSendMS = false;
    bWaitMS = false;
    bIsDCFDlg = false;
    bIsFunkDlg = false;
    bIsMessDlg = false;
    bIsEpromRead = false;
    bIsKalibDlg = false;
    bIsServiceMode = false;
}

void SentuneZustand::clearQueries() {
    bSendMS = bWaitMS = false;
    bSendMP = bWaitMP = false;
    bSendMV = bWaitMV = false;
    bSendMUS = bWaitMUS = false;
}

qint32 SentuneZustand::serialNumber() const {
    return vb::CLng(vb::Val(sSerial));
}

/*
 * Holds the one `Sentune` object and clears its flags in groups; clearQueries() leaves the display
 * and command-mode flags alone.
 */
#include "servicetool/SentuneState.h"

#include "platform/Vb.h"
#include "servicetool/Log.h"

Q_LOGGING_CATEGORY(lcServicetool, "corvane.servicetool")

SentuneState Sentune;

void SentuneState::resetStatus() {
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

void SentuneState::clearQueries() {
    bSendMS = bWaitMS = false;
    bSendMP = bWaitMP = false;
    bSendMV = bWaitMV = false;
    bSendMUS = bWaitMUS = false;
}

// Converted from the text on each call, so it follows sSerial without a second copy to update.
qint32 SentuneState::serialNumber() const {
    return vb::CLng(vb::Val(sSerial));
}

#pragma once
// The program-wide state of the service tool: what the sensor on the cable
// told about itself, where the tool stands in the wake and identification
// chain, and which displays are open. One object, `Sentune`, whose fields
// the dialogs read and set (`Sentune.bIsCommandMode`). The calibration
// folder is `Sentune.sKonsfakPfad` (the name alone is the main program's).
#include <QDate>
#include <QString>

#include "servicetool/Kalibrierschritt.h"

struct SentuneState {
    // Identity of the sensor: the six characters of the "MS" reply, the eight
    // of "MP" (CPU version) and of "MV" (RAM version), and the date of the
    // sensor's program taken from the "MV" reply.
    QString sSerial;
    QString sCpuVersion;
    QString sRamVersion;
    QDate dProgrammDatum;

    // The program folder (with a trailing '/') and the calibration folder.
    QString sPath_App;
    QString sKonsfakPfad;
    // Started with /FAST.
    bool bIsFast = false;

    // A guarded button handler of the main window runs.
    bool bIsButtonActiv = false;
    // "Z" went out and its echo is awaited.
    bool bIsWaitEcho = false;
    bool bIsCommandMode = false;
    // Open displays; each makes the reply parser run its decoder.
    bool bIsDCFDlg = false;
    bool bIsFunkDlg = false;
    bool bIsMessDlg = false;
    bool bIsKalibDlg = false;
    // An EEPROM read waits for its reply.
    bool bIsEpromRead = false;
    // Identification queries: still to be sent / reply awaited.
    bool bSendMS = false;
    bool bWaitMS = false;
    bool bSendMP = false;
    bool bWaitMP = false;
    bool bSendMV = false;
    bool bWaitMV = false;
    bool bSendMUS = false;
    bool bWaitMUS = false;
    bool bIsServiceMode = false;

    // The last decoded measurement reply (range byte and raw values) and the
    // calibrated values last shown; the calibration dialog computes from
    // them.
    KalibMessung messung;

    // Everything back to its default (start of the program, tests).
    void reset() { *this = SentuneState(); }
    // The command-mode flags the main window clears whenever the sensor
    // left command mode or the tool starts; the later identification steps
    // (MP, MV, MUS) keep theirs.
    void resetStatus();
    // Every identification and clock query off: nothing goes out any more.
    void clearQueries();
    // The sensor's serial as a number (0 while unknown).
    qint32 serialNumber() const;
};

extern SentuneState Sentune;

#pragma once
// The modem driver as one object: what the driver starts afresh from, its
// settings, the serial layer, a sensor's data call, the send and receive
// queues with the SIM bookkeeping, the firmware image, and what other parts
// of the program have installed on it. One instance for the program
// (gsm::driver()); everything runs on the user-interface thread.
//
// The driver's operations are the functions of GsmDriver.h, RS232.h,
// SmsQueue.h, DataCall.h and Firmware.h; each works on this instance.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <functional>

#include "gsm/DataCall.h"
#include "gsm/Firmware.h"
#include "gsm/GsmState.h"
#include "gsm/RS232.h"
#include "gsm/SimBook.h"
#include "gsm/SmsQueueFile.h"

class SerialLink;

namespace gsm {

// What other parts of the program install on the driver. Kept by
// Driver::reset(), like the settings.
struct DriverHooks {
    // The port GSM_OpenModem opens (GSM_SetSerialLink).
    QPointer<SerialLink> link;
    // The data call's side: the handler of pending kind 18, the reset of a
    // call's values, the end of a quiet call (GSM_InstallDataCall).
    std::function<void()> rcvUpload;
    std::function<void()> dataCallReset;
    std::function<void()> dataCallTimeout;
    // Who decodes a written recording file (GSM_SetRecordingHandler).
    std::function<void(const QString &path)> recordingHandler;
    // Who gets the bytes the port received (GSM_SetInputHandler), and the
    // traffic monitor's hook (GSM_SetWatchHook).
    std::function<void(const QByteArray &)> inputHandler;
    std::function<void()> watchHook;
    // Whether a message has been stored already (GSM_SetReceiptCheck).
    std::function<bool(const QString &key)> receiptCheck;
    // The tests' hook into the mirror writes (GSM_SetMirrorCommitHook).
    std::function<bool(const QString &path)> commitHook;
};

class Driver {
public:
    Driver();
    ~Driver();
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;

    // What the driver starts afresh from when the modem is opened or stops
    // answering.
    GsmDriverState Gsm;
    // The settings; kept when the driver starts afresh and by reset().
    GsmSettings GsmConfig;
    // The serial layer.
    Rs232State Rs232;
    // The values of a sensor's data call.
    DataCallState DataCall;
    // The firmware is being sent during a data call (Upload_Firmware lets
    // ticks run meanwhile).
    bool bUploadRunning = false;
    // The send and receive queues with their mirror files, the SIM deletion
    // flags and the send slot being sent.
    GsmQueueState Queues;
    // Which message came from which SIM slot and waits for its deletion.
    SimBook SimSlots;
    // The program folder when another program runs from it and has its
    // queues (GSM_TakeProgramFolder); empty: this program has them. Kept by
    // reset().
    QString sFolderElsewhere;
    // The machine that program was started on when it is another one, and
    // the folder's lock file (GSM_TakeProgramFolder); empty otherwise. Kept
    // by reset().
    QString sElsewhereHost;
    QString sElsewhereLockFile;
    // The firmware image sent to a sensor (Firmware.h); every upload clears
    // it first.
    quint8 abFirmware[FIRMWARE_IMAGE_SIZE] = {};
    DriverHooks Hooks;

    // Everything but the settings, the hooks and whose the program folder is
    // as a new run finds it: the port closed and forgotten, the driver's
    // state, the data call, the SIM bookkeeping and the firmware image at
    // their start, the queues empty (their records are read from the mirror
    // files again on their next use).
    void reset();
};

// The program's modem driver.
Driver &driver();

}  // namespace gsm

#pragma once
// Helpers shared by the modem-code tests: a clean module state, an open fake
// port, and SMS-DELIVER PDUs built field by field.
#include <QString>
#include <QStringList>

#include "gsm/Driver.h"
#include "gsm/GsmDriver.h"
#include "gsm/GsmState.h"
#include "gsm/RS232.h"
#include "gsm/SmsPdu.h"
#include "gsm/SmsQueue.h"
#include "platform/TextLog.h"
#include "platform/ui/Ui.h"
#include "testsupport/FakeSerialLink.h"
#include "testsupport/TempAppDir.h"

namespace gsmtest {

// The driver and its settings as a new run finds them (the queues read their
// mirrors again on the next use), without the handlers the tests install on
// the port and the queue mirrors. What the decoder installs stays.
inline void resetModuleState() {
    gsm::Driver &d = gsm::driver();
    d.reset();
    d.GsmConfig = GsmSettings();
    d.Hooks.inputHandler = {};
    d.Hooks.watchHook = {};
    d.Hooks.commitHook = {};
}

// While the object lives, a text log that cannot be written is told through
// platform::ui() as the programs tell it: one box naming the file and the
// reason.
struct LogFailureMessages {
    LogFailureMessages() {
        platform::setLogFailureHandler([](const QString &path, const QString &reason) {
            platform::ui().msgBox(path + QStringLiteral(": ") + reason,
                                  platform::MB_OK | platform::MB_ICONEXCLAMATION,
                                  QStringLiteral("Protokollfehler"));
        });
    }
    ~LogFailureMessages() { platform::setLogFailureHandler({}); }
    LogFailureMessages(const LogFailureMessages &) = delete;
    LogFailureMessages &operator=(const LogFailureMessages &) = delete;
};

// The driver as a new run finds it while the object lives, and again after.
struct CleanDriver {
    CleanDriver() { resetModuleState(); }
    ~CleanDriver() { resetModuleState(); }
    CleanDriver(const CleanDriver &) = delete;
    CleanDriver &operator=(const CleanDriver &) = delete;
};

// A temporary program folder with empty queues and a fake port opened on it.
struct GsmFixture {
    testsupport::TempAppDir dir;
    FakeSerialLink link;

    GsmFixture() {
        resetModuleState();
        GSM_LoadQueues();
        RS232_Open(&link, 1);
    }
    ~GsmFixture() {
        resetModuleState();
        GSM_LoadQueues();
    }
};

// The records of the send queue, oldest first.
inline QStringList sendRecords() {
    QStringList out;
    for (int slot = 1; slot <= GSM_SendQueueCount(); ++slot)
        out << GSM_SendSlot(slot);
    return out;
}

inline QString hex2(int v) {
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// An SMS-DELIVER without service-centre part. `stamp` is YYMMDDhhmmss;
// `userData` is the user-data length octet and the data.
inline QString deliverPdu(const QString &firstOctet, const QString &sender, const QString &dcs,
                          const QString &stamp, const QString &userData) {
    QString digits = sender;
    if (digits.size() % 2)
        digits += QLatin1Char('F');
    return firstOctet + hex2(sender.size()) + QStringLiteral("91") + GSM_SwapSemiOctets(digits) +
           QStringLiteral("00") + dcs + GSM_SwapSemiOctets(stamp) + QStringLiteral("00") + userData;
}

// An SMS-DELIVER of 8-bit data.
inline QString dataPdu(const QString &sender, const QString &payloadHex,
                       const QString &stamp = QStringLiteral("240315143000"),
                       const QString &firstOctet = QStringLiteral("04")) {
    return deliverPdu(firstOctet, sender, QStringLiteral("F5"), stamp,
                      hex2(payloadHex.size() / 2) + payloadHex);
}

}  // namespace gsmtest

#pragma once
// The thin layer over a second-generation handheld's remote interface:
// connect, version, open a device file, copy a file in either direction in
// 2048-byte blocks; and on it the connection test that finds the device's
// Wegmate folder and the listing of the device's measurement files. There
// is no lasting connection: each operation connects, works and disconnects.
#include <QString>

#include <array>

#include "handheld/DeviceList.h"
#include "handheld/device/CeRemote.h"
#include "platform/Dateischreiber.h"

namespace kartex {

class ModRapi {
public:
    explicit ModRapi(CeRemote &ce) : m_ce(ce) {}

    CeRemote &ce() { return m_ce; }

    // True when a device answers (its version text is not empty).
    bool Rapi_Connect();
    void Rapi_Disconnect();
    // "major.minor.build servicepack", or an empty text when no device answers.
    QString Rapi_GetVersion();
    // Opens a device file: mode 1 read, 2 write, 3 both; createNew makes a
    // new file and fails when one is there. kInvalidHandle on failure.
    CeHandle Rapi_OpenFile(const QString &path, int mode, bool createNew, quint32 attributes);

    // Copies the device file to `pcPath` with the copy progress (0..100,
    // scaled by `expectedSize`) in the progress window. The PC file is
    // written through the checked writer and replaced only when the whole
    // file arrived and stands on the disk: a failure leaves the file that
    // was there before (or none). 0 copied, -1 failed; `fehler` tells why
    // when the PC file could not be written (else it stays empty: the
    // device did not deliver the file).
    int Rapi_CopyFromDevice(const QString &devicePath, const QString &pcPath, qint64 expectedSize,
                            platform::Schreibfehler *fehler = nullptr);

    // Copies the PC file to a new device file, with the progress after each
    // full block but the last. True when the whole file is on the device: a
    // block not written whole or a close that fails makes it false, and a
    // partly written device file is deleted again. `error` gets the device's
    // reason (rapiErrorText), 0 when the PC file could not be read.
    bool Rapi_CopyToDevice(const QString &pcPath, const QString &devicePath,
                           quint32 *error = nullptr);

    // The name in a search entry: the code units up to the first zero.
    static QString Rapi_IntArrayToString(const std::array<char16_t, 260> &units);

    static constexpr int kBlock = 2048;

private:
    CeRemote &m_ce;
};

// What a device error of the copy to the device means, for the user;
// `folder` is the device folder the operation worked in, named when the
// device misses a folder of the path.
QString rapiErrorText(quint32 code, const QString &folder);

// True when a second-generation device answers; `sKartex2Folder` then names
// its Wegmate folder ("Program Files\Wegmate" when that is there, else
// "Programme\Wegmate"). Unchanged when no device answers.
bool IsKartex2_Connected(ModRapi &rapi, QString &sKartex2Folder);

// The files matching `pattern` on the device, in the device's order, each
// marked when its copy in `rcvFolder` has the device file's last write time
// (to the minute, local time). Marked lost when no device answers, and
// unreadable when the folder is there but cannot be read; a folder that is
// not there has no files.
DeviceListing listKartex2Files(ModRapi &rapi, const QString &pattern, const QString &rcvFolder);

}  // namespace kartex

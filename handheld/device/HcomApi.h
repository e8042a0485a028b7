#pragma once
// The first-generation handheld (Kartex) as the transfer library presents
// it: a channel on one of the serial ports COM1 to COM4, and operations that
// start on the device and are then polled with HCOMGetResult.
//
// Every operation returns 0 (done), 213 (pending: poll HCOMGetResult) or 210
// (failed). Texts pass as 8-bit bytes of the device's code page 437. A
// buffer is a text of blanks that the device overwrites from its start and
// never makes longer; the caller chooses its length.
#include <QByteArray>
#include <QList>
#include <QString>

#include "handheld/device/DeviceNames.h"
#include "platform/Dateischreiber.h"

namespace kartex {

enum HcomResult : qint32 {
    HCOM_DONE = 0,
    HCOM_FAILED = 210,
    HCOM_PENDING = 213,
    // Never returned by a device: a wait that got no answer in time.
    HCOM_NO_ANSWER = 999,
};

class HcomApi {
public:
    virtual ~HcomApi() = default;

    // A version text into `buffer`; nothing relies on it.
    virtual qint32 HCOMGetVersion(QByteArray &buffer) = 0;
    // 0 and a channel number in `ch`.
    virtual qint32 HCOMGetFreeChannel(qint32 &ch) = 0;
    // 0 when the port ("COM1" to "COM4") is open for the channel.
    virtual qint32 HCOMOpenChannel(qint32 ch, const QByteArray &port) = 0;
    // Starts the test whether a device answers on the channel's port (213);
    // its result comes through HCOMGetResult: 0 device answers, 210 none.
    virtual qint32 HCOMCheckConnect(qint32 ch, qint32 mode) = 0;
    // Frees the port; closing a closed channel does no harm.
    virtual qint32 HCOMCloseChannel(qint32 ch) = 0;
    // Starts the free-space query; its result text holds the free bytes in
    // decimal, right-aligned in its first 7 characters.
    virtual qint32 HCOMGetFreeSpace(qint32 ch, qint32 drive) = 0;
    // Starts a listing of `pattern` (e.g. "C:\OVIN\NEU\*.ovd"); each result 0
    // then delivers one line (see directoryLine), 210 ends the listing. 210
    // at once: the folder is there but cannot be read.
    virtual qint32 HCOMGetDirectory(qint32 ch, const QByteArray &pattern) = 0;
    // Makes `folder` the device's current folder.
    virtual qint32 HCOMSetDirectory(qint32 ch, const QByteArray &folder) = 0;
    // Deletes a file of the current folder, or the file at a device path.
    virtual qint32 HCOMDeleteFile(qint32 ch, const QByteArray &name) = 0;
    // Writes the file of the current device folder that has the name of
    // `pcPath` to `pcPath`, with the device file's date and time.
    virtual qint32 HCOMReceiveFile(qint32 ch, const QString &pcPath) = 0;
    // Writes the file at `pcPath` into the current device folder under its name.
    virtual qint32 HCOMTransmitFile(qint32 ch, const QString &pcPath) = 0;
    // The state of the running operation: 213 while it runs (`progress` the
    // percentage of a transfer, `buffer` starting with it), then its result
    // and its text in `buffer`.
    virtual qint32 HCOMGetResult(qint32 ch, qint32 &progress, QByteArray &buffer) = 0;

    // The files that match the last listing's pattern but that its lines
    // cannot carry, each with why; none where the device cannot hold such
    // files.
    virtual QList<UnlistedFile> unlistedFiles() const { return {}; }
    // Why the last transfer failed, when it was the writing of its file that
    // failed (the PC file of a receive, the device file of a transmit);
    // empty otherwise.
    virtual platform::Schreibfehler lastWriteError() const { return {}; }
};

// Writes `text` over the start of `buffer` without making it longer.
void putResultText(QByteArray &buffer, const QByteArray &text);

}  // namespace kartex

#pragma once
// The link to a first-generation handheld as the transfer dialog holds it:
// the bounded wait for a result, the connection over COM1 to COM4 with its
// two failure messages, the free space and the listing of a device folder.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

#include "handheld/DeviceList.h"
#include "handheld/device/HcomApi.h"

namespace kartex {

class KartexLink {
public:
    explicit KartexLink(HcomApi &api) : m_api(api) {}

    HcomApi &api() { return m_api; }

    // The channel, requested by Connect_Kartex and open from a successful
    // connection until close().
    qint32 lHcomChannel = 0;
    // The last result of the device or of a wait (999: no answer in time).
    qint32 lHcomResult = 0;
    // The pattern of the device folder listed last (e.g. "C:\OVIN\NEU\*.ovd").
    QString sDevicePath;

    // Queries the running operation's result up to 10 times, 100 ms apart
    // (the first at once), until it is 0 or 210; 999 when it is neither by
    // then. `progress` and `buffer` are handed to the device unchanged.
    // Leaves the result in lHcomResult.
    qint32 WaitHCOMResult(qint32 channel, qint32 &progress, QByteArray &buffer);

    // Looks for the device on COM1 to COM4 in this order, with its steps in
    // the progress window, which it hides at its end. True when a device
    // answered; the channel then stays open on that port. A port whose test
    // gets no answer within 10 s counts as a port without device. Tells the
    // user itself why it failed (ShowTransferError).
    bool Connect_Kartex();

    // Message kind 1 (no port) or 2 (no device); the answer of the box.
    static int ShowTransferError(int kind);

    // The device's free space as the list shows it, in whole KB with its
    // thousands set apart ("9 765 KB frei"); nullopt when the device did
    // not deliver it (lHcomResult 210 or 999).
    std::optional<QString> freeSpaceText();
    // The device's free bytes (the first 7 characters of its answer);
    // nullopt when the device did not deliver them.
    std::optional<qint64> freeBytes();

    // sDevicePath for the tab `caption` ("Masken", "Messreihen",
    // "Vergleiche"); unchanged for any other caption.
    void choosePath(const QString &caption);

    // The files of sDevicePath, folders left out; `markReceived` marks the
    // files whose copy in `rcvFolder` has the device file's time. A line
    // that does not come within the bounded wait ends the listing as lost.
    // Each row keeps the device's own name; the list shows it in capitals,
    // files whose names differ only in case in their own spelling, so that
    // each stays a row of its own.
    DeviceListing listFiles(const QString &rcvFolder, bool markReceived);

    // Sets the device folder back to "C:\" (unless the device stopped
    // answering) and closes the channel.
    void close();

    // The result of an operation started with `started`: when it is
    // pending, WaitHCOMResult's. Leaves it in lHcomResult.
    qint32 finish(qint32 started);

    // Polls the transfer started with `started` until it ends (0 or 210),
    // 100 ms apart with pending events let run, its percentage on the
    // progress window's bar. A transfer whose percentage stands still for
    // kStallPolls pauses gives 999 (no answer); with `cancellable` the
    // user's cancel gives 210. Leaves the result in lHcomResult.
    qint32 waitForTransfer(qint32 started, bool cancellable = false);

    // Queries per port before the connection test gives up (10 s).
    static constexpr int kConnectPolls = 100;
    // Pauses of 100 ms without progress after which a transfer counts as
    // lost (30 s).
    static constexpr int kStallPolls = 300;

private:
    qint32 poll(qint32 channel, qint32 &progress, QByteArray &buffer, bool pauseAfterAnswer);
    bool testPort(int n, bool &anyPortOpened);

    HcomApi &m_api;
};

// One listing line read: name (code page 437 letters turned into Windows
// letters, upper case, trailing blanks removed), size text, whether it is a
// folder, and its date text; the name also as the device spells it, in its
// bytes and converted.
struct DirectoryLine {
    QString name;
    QString size;
    bool folder = false;
    QString date;
    QByteArray dosName;
    QString spelled;
};
DirectoryLine readDirectoryLine(const QByteArray &line);
// The date of a listing line's date text "dd.MM.yy HH:mm", its year read
// around `heute` (platform::yearOfTwoDigits: in 2026 "99" is 1999 and "30"
// 2030, in 2090 "99" is 2099 and "00" 2100): the device's wall clock, its digits held without
// a time zone (Qt::UTC), so that a time the local clock skips or runs twice
// (02:30 on the days of the clock changes) is that time all the same;
// invalid when it is not such a date.
QDateTime readDirectoryDate(const QString &text, const QDate &heute);

}  // namespace kartex

#pragma once
// A first-generation handheld kept as a local folder (a mounted or copied
// device): each of the ports COM1 to COM4 may lead to such a folder, which
// stands for the device's drive "C:\". Names are compared without regard to
// letter case, a name's own spelling first ("DUP.OVD" and "dup.ovd" stay two
// files); "NAME." and "NAME" are one DOS name. The device side speaks code
// page 437: a local name that is UTF-8 text is converted, any other local
// name is taken as code page 437 bytes, as a DOS copy of the device keeps
// it. A name the listing lines cannot carry (longer than 12 characters,
// blanks at its ends, characters code page 437 lacks) is left out of the
// listing and reported by unlistedFiles(). Every file is written through
// the program's checked writer: a full disk leaves the old file whole.
//
// A port that leads to a folder that does not exist has no device behind
// it; a port without a folder does not open. A device whose folder goes
// away after the connection falls silent.
//
// Faults can be set for tests: a device that answers only after some polls,
// an operation that fails, a device that falls silent, a full disk, a link
// that breaks in the middle of a transfer, a given free space.
#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

#include "handheld/device/HcomApi.h"

namespace kartex {

enum class HcomOp {
    GetFreeChannel,
    OpenChannel,
    CheckConnect,
    GetFreeSpace,
    GetDirectory,
    SetDirectory,
    DeleteFile,
    ReceiveFile,
    TransmitFile,
};

struct HcomFaults {
    // HCOMGetResult answers 213 this many times before each result (each
    // listing line too).
    int pendingPolls = 0;
    // Operations that fail: the channel ones at once, the others with their
    // result (210).
    QSet<HcomOp> failing;
    // From the start of this operation on, the device answers 213 for ever;
    // a listing delivers `linesBeforeSilence` lines first.
    std::optional<HcomOp> silentFrom;
    int linesBeforeSilence = 0;
    // A transmit fails as on a full disk (lastWriteError tells it) and
    // leaves the device's file as it was.
    bool diskFull = false;
    // A transfer stops half-way with 210 (half of the file written) and the
    // device answers nothing more (210) afterwards.
    bool disconnectMidTransfer = false;
    // Free bytes reported instead of the folder's; a transmit of a larger
    // file fails as on a full disk.
    std::optional<qint64> freeSpace;
};

// One listing line (100 characters): name in columns 1-12, size
// right-aligned in 14-23, attributes from 24 ("D" for a folder), date and
// time "dd.MM.yy HH:mm" in 31-44, blanks to the end.
QByteArray directoryLine(const QByteArray &dosName, qint64 size, bool folder,
                         const QDateTime &modified);

class FolderHcom : public HcomApi {
public:
    FolderHcom();
    ~FolderHcom() override;

    // Port 1..4 leads to `folder` (an empty text: the port does not exist).
    void setPortFolder(int port, const QString &folder);
    QString portFolder(int port) const;

    HcomFaults faults;
    // "open COM<n>" and "close COM<n>" for each port as it is opened and
    // closed, in order.
    QStringList portLog;
    // "send <file>" and "delete <file>" (local file names) for each file
    // the device wrote or deleted, in order.
    QStringList deviceLog;

    qint32 HCOMGetVersion(QByteArray &buffer) override;
    qint32 HCOMGetFreeChannel(qint32 &ch) override;
    qint32 HCOMOpenChannel(qint32 ch, const QByteArray &port) override;
    qint32 HCOMCheckConnect(qint32 ch, qint32 mode) override;
    qint32 HCOMCloseChannel(qint32 ch) override;
    qint32 HCOMGetFreeSpace(qint32 ch, qint32 drive) override;
    qint32 HCOMGetDirectory(qint32 ch, const QByteArray &pattern) override;
    qint32 HCOMSetDirectory(qint32 ch, const QByteArray &folder) override;
    qint32 HCOMDeleteFile(qint32 ch, const QByteArray &name) override;
    qint32 HCOMReceiveFile(qint32 ch, const QString &pcPath) override;
    qint32 HCOMTransmitFile(qint32 ch, const QString &pcPath) override;
    qint32 HCOMGetResult(qint32 ch, qint32 &progress, QByteArray &buffer) override;
    QList<UnlistedFile> unlistedFiles() const override { return m_unlisted; }
    platform::Schreibfehler lastWriteError() const override { return m_writeError; }

    // The largest free space a listing can show (7 digits).
    static constexpr qint64 kMaxFreeSpace = 9999999;

private:
    struct Channel;
    struct Pending;
    struct Found;

    Channel *channel(qint32 ch);
    Channel *connectedChannel(qint32 ch);
    qint32 start(Channel &c, HcomOp op, Pending p);
    qint32 finish(Channel &c, qint32 &progress, QByteArray &buffer);
    qint32 nextLine(Channel &c, QByteArray &buffer);
    qint32 transfer(Channel &c, qint32 &progress);
    // The device file or folder at `devicePath` (local bytes), a path
    // relative to the channel's current folder unless it starts with "C:\"
    // or "\".
    Found resolve(const Channel &c, const QByteArray &devicePath) const;
    // An operation on the existing device file at `devicePath` (failing
    // when there is none).
    Pending onFile(const Channel &c, const QByteArray &devicePath) const;
    QByteArray root(const Channel &c) const;
    QByteArray currentFolder(const Channel &c) const;
    bool deviceThere(const Channel &c) const;
    qint64 freeBytes(const Channel &c) const;

    QString m_ports[4];
    std::map<qint32, Channel> m_channels;
    qint32 m_nextChannel = 1;
    QList<UnlistedFile> m_unlisted;
    platform::Schreibfehler m_writeError;
};

}  // namespace kartex

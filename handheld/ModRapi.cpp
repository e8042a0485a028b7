/*
 * Turns the remote calls of a second-generation handheld into connecting, copying and listing with
 * simple results. IsKartex2_Connected and listKartex2Files open a session themselves and end it on
 * every way out, even after a failed connect. The two copy methods neither connect nor disconnect,
 * so their caller has to put them between Rapi_Connect and Rapi_Disconnect. Each copy cleans up
 * its own unfinished target when it fails.
 */
#include "handheld/ModRapi.h"

#include <QFile>

#include "platform/Progress.h"

namespace kartex {

bool ModRapi::Rapi_Connect() {
    // The version query below decides whether a device is there, not the result of this call.
    m_ce.CeRapiInitEx();
    return !Rapi_GetVersion().isEmpty();
}

void ModRapi::Rapi_Disconnect() {
    m_ce.CeRapiUninit();
}

QString ModRapi::Rapi_GetVersion() {
    CeOsVersionInfo v;
    if (!m_ce.CeGetVersionEx(v))
        return {};
    QString sp = v.servicePack;
    const qsizetype zero = sp.indexOf(QChar(u'\0'));
    // Cuts the text at the first zero, so that nothing behind it gets into the version.
    if (zero >= 0)
        sp.truncate(zero);
    // Never empty once a device has answered, which Rapi_Connect relies on: 4, 2 and 15 without a
    // service pack give "4.2.15 ".
    return QStringLiteral("%1.%2.%3 ").arg(v.major).arg(v.minor).arg(v.build) + sp;
}

CeHandle ModRapi::Rapi_OpenFile(const QString &path, int mode, bool createNew, quint32 attributes) {
    // Mode 3 passes both tests and collects both rights; a mode outside 1 to 3 asks for none.
    quint32 access = 0;
    if (mode == 1 || mode == 3)
        access |= CE_GENERIC_READ;
    if (mode == 2 || mode == 3)
        access |= CE_GENERIC_WRITE;
    return m_ce.CeCreateFile(path, access, createNew ? CE_CREATE_NEW : CE_OPEN_EXISTING,
                             attributes);
}

int ModRapi::Rapi_CopyFromDevice(const QString &devicePath, const QString &pcPath,
                                 qint64 expectedSize, platform::Schreibfehler *fehler) {
    const CeHandle h = Rapi_OpenFile(devicePath, 1, false, CE_ATTRIBUTE_NORMAL);
    if (h == kInvalidHandle)
        return -1;
    platform::Dateischreiber out(pcPath);
    // When the PC file cannot be opened the loop is skipped, but the device handle is still closed
    // below.
    bool ok = out.oeffnen();
    platform::Progress &wait = platform::progress();
    qint64 copied = 0;
    char block[kBlock];
    bool delivered = true;
    while (ok) {
        qint32 got = 0;
        if (!m_ce.CeReadFile(h, block, kBlock, got)) {
            // Clearing `delivered` as well keeps a device failure from being reported as a write
            // error of the PC file.
            ok = delivered = false;
            break;
        }
        // A successful read of 0 bytes is the end of the file.
        if (got == 0)
            break;
        ok = out.write(block, got) == got;
        copied += got;
        // The 1 added on both sides avoids a division by zero for an empty file and still ends at
        // 100: with 4095 bytes expected, 2048 copied give 2049 * 100 / 4096 = 50, and 4095 copied
        // give 100. The upper limit holds when more bytes arrive than expected.
        wait.setValue(static_cast<int>(qMin<qint64>(100, (copied + 1) * 100 / (expectedSize + 1))));
        wait.repaint();
    }
    m_ce.CeCloseHandle(h);
    if (ok && out.abschliessen(copied))
        return 0;
    out.verwerfen();
    if (delivered && fehler)
        *fehler = out.fehler();
    return -1;
}

QString rapiErrorText(quint32 code, const QString &folder) {
    switch (code) {
    case CE_ERROR_PATH_NOT_FOUND:
        return QStringLiteral("Der Ordner \"%1\" fehlt auf der Kartex2.").arg(folder);
    case CE_ERROR_FILE_EXISTS:
        return QStringLiteral("Auf der Kartex2 gibt es bereits eine Datei mit diesem Namen.");
    case CE_ERROR_INVALID_PARAMETER: return QStringLiteral("Ein Parameter war ungültig.");
    case CE_ERROR_DISK_FULL: return QStringLiteral("Der Speicher der Kartex2 ist voll.");
    case CE_ERROR_ACCESS_DENIED:
        return QStringLiteral("Die Kartex2 ist schreibgeschützt (Zugriff verweigert).");
    case CE_ERROR_NOT_CONNECTED:
        return QStringLiteral("Die Verbindung zur Kartex2 brach während der Übertragung ab.");
    default: return QStringLiteral("Ein unbekannter Fehler ist aufgetreten.");
    }
}

bool ModRapi::Rapi_CopyToDevice(const QString &pcPath, const QString &devicePath, quint32 *error) {
    auto failed = [error](quint32 code) {
        if (error)
            *error = code;
        return false;
    };
    QFile in(pcPath);
    if (!in.open(QIODevice::ReadOnly))
        return failed(0);
    // The whole PC file is read before the device file is created, so a read error leaves nothing
    // on the device.
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return failed(0);
    // Fails when the name is taken. The return below comes before the deletion at the end, so a
    // file that was already on the device is never removed.
    const CeHandle h = Rapi_OpenFile(devicePath, 2, true, CE_ATTRIBUTE_NORMAL);
    if (h == kInvalidHandle)
        return failed(m_ce.CeGetLastError());
    platform::Progress &wait = platform::progress();
    const qint64 total = data.size();
    qint64 done = 0;
    bool ok = true;
    while (ok && done < total) {
        // 5000 bytes go out as 2048, 2048 and 904, with the progress at 40 and then 81. An empty
        // file skips the loop, so `total` is never a zero divisor.
        const qint32 n = static_cast<qint32>(qMin<qint64>(kBlock, total - done));
        qint32 written = 0;
        ok = m_ce.CeWriteFile(h, data.constData() + done, n, written) && written == n;
        done += written;
        if (ok && done < total) {
            wait.setValue(static_cast<int>(done * 100 / total));
            wait.repaint();
        }
    }
    // Fetched before the close, which could replace the device's last error.
    quint32 code = ok ? 0 : m_ce.CeGetLastError();
    // The device may take the data only at the close: it counts too.
    if (!m_ce.CeCloseHandle(h) && ok) {
        // Reached only when all blocks were written, so the code of an earlier write error is
        // kept.
        ok = false;
        code = m_ce.CeGetLastError();
    }
    if (ok)
        return true;
    // The handle is closed by now, and the file is the one this call created.
    m_ce.CeDeleteFile(devicePath);
    return failed(code);
}

QString ModRapi::Rapi_IntArrayToString(const std::array<char16_t, 260> &units) {
    QString s;
    for (char16_t u : units) {
        if (u == 0)
            break;
        s += QChar(u);
    }
    return s;
}

bool IsKartex2_Connected(ModRapi &rapi, QString &sKartex2Folder) {
    const bool connected = rapi.Rapi_Connect();
    if (connected) {
        CeFindData data;
        const CeHandle h =
            rapi.ce().CeFindFirstFile(QStringLiteral("Program Files\\Wegmate"), data);
        // Only the existence of the folder matters, so the search is closed again at once.
        if (h != kInvalidHandle) {
            rapi.ce().CeFindClose(h);
            sKartex2Folder = QStringLiteral("Program Files\\Wegmate");
        } else {
            sKartex2Folder = QStringLiteral("Programme\\Wegmate");
        }
    }
    // Also runs after a failed connect, because Rapi_Connect has called the init by then.
    rapi.Rapi_Disconnect();
    return connected;
}

DeviceListing listKartex2Files(ModRapi &rapi, const QString &pattern, const QString &rcvFolder) {
    DeviceListing listing;
    if (!rapi.Rapi_Connect()) {
        rapi.Rapi_Disconnect();
        listing.lost = true;
        return listing;
    }
    CeFindData data;
    const CeHandle h = rapi.ce().CeFindFirstFile(pattern, data);
    if (h == kInvalidHandle) {
        // Has to be asked before any other remote call. The three codes compared below mean that
        // there is nothing to list; any other code marks the folder as unreadable.
        const quint32 why = rapi.ce().CeGetLastError();
        listing.unreadable = why != CE_ERROR_FILE_NOT_FOUND && why != CE_ERROR_PATH_NOT_FOUND &&
                             why != CE_ERROR_NO_MORE_FILES;
    }
    listing.skipped = rapi.ce().unlistedFiles();
    // A successful search start has already filled `data` with the first entry, so the loop
    // handles it before asking for the next.
    bool more = h != kInvalidHandle;
    while (more) {
        const QString name = ModRapi::Rapi_IntArrayToString(data.fileName);
        if (acceptName(listing, name)) {
            // Widened before the shift, since shifting a 32-bit value by 32 is undefined: high 1
            // and low 5 give 4294967301.
            const quint64 size = (quint64(data.sizeHigh) << 32) | data.sizeLow;
            QDateTime t = data.lastWriteTime.toLocalTime();
            // Drops the seconds, so 14:35:59 becomes 14:35; the shown date and the comparison with
            // the received copy use the same value.
            t = QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
            DeviceFileRow row;
            row.name = name;
            row.size = QString::number(size);
            row.date = listDateText(t);
            row.received = isReceived(rcvFolder, name, t);
            listing.rows << row;
        }
        more = rapi.ce().CeFindNextFile(h, data);
    }
    if (h != kInvalidHandle)
        rapi.ce().CeFindClose(h);
    rapi.Rapi_Disconnect();
    return listing;
}

}  // namespace kartex

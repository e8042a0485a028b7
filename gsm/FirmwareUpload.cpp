/*
 * Sends the newest firmware file to the sensor over the open data call. The file is read into the
 * image first, then the pages with data go out as records, and the closing records follow from the
 * lowest and highest page seen.
 */
#include <QtDebug>

#include "gsm/DataCall.h"
#include "gsm/Driver.h"
#include "gsm/Firmware.h"
#include "gsm/RS232.h"
#include "platform/Progress.h"
#include "platform/Waiter.h"
#include "sitedb/Globals.h"

void Upload_Firmware() {
    Firmware_ClearImage();
    // A reference, not a copy: the call can end while window events run, and bUploadSession has to
    // show that at the next record.
    const DataCallState &call = gsm::driver().DataCall;
    int first = 99;
    int last = 0;
    qint32 sent = 0;

    const QString path = Find_Firmware();
    if (path.isEmpty()) {
        qWarning() << "no firmware file in the Upload folder; nothing sent";
        return;
    }
    if (!Read_ObjFile(path).ok())
        return;  // the user has been told why

    platform::Progress &w = platform::progress();
    for (int p = 0; p < FIRMWARE_PAGES; ++p) {
        if (!Firmware_PageHasData(p))
            continue;
        if (p > last)
            last = p;
        if (p < first)
            first = p;
        for (int j = 0; j < 16; ++j) {
            // Each record has 44 characters with its carriage return, so a page adds 16 * 44 = 704
            // to the count.
            const QString record = Make_HexLine(p * FIRMWARE_PAGE_SIZE + 16 * j, 16);
            if (call.bUploadSession)
                RS232_Write(record);
            sent += static_cast<qint32>(record.size());
        }
        platform::pumpEvents();
        const int max = w.maximum();
        w.setValue(max > sent ? sent : max);
        w.setText(QStringLiteral("Upload: %1 Bytes\nSensor: %2").arg(sent).arg(call.sSensorSerial));
        w.repaint();
    }
    if (!call.bUploadSession)
        return;  // the call has ended: no page table, no end record

    const QStringList closing = Firmware_ClosingRecords(first, last);
    for (const QString &record : closing)
        RS232_Write(record);
}

/*
 * Turns the driver's start-then-poll calls into calls that wait, and builds the port search,
 * directory listing, free-space query and transfer supervision on them. A request returns a first
 * code; while it is pending the result is polled, with events pumped in between, until it settles
 * or is given up as HCOM_NO_ANSWER. lHcomChannel, lHcomResult and sDevicePath are shared with the
 * callers, who set the path and read the last outcome there. Connect_Kartex() has to succeed
 * first, since the other device calls use the channel it opened.
 */
#include "handheld/KartexLink.h"

#include <QHash>
#include <QRegularExpression>

#include "exchange/Codepage.h"
#include "handheld/device/DeviceNames.h"
#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/Vb.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"

namespace kartex {

// Asks up to ten times, 100 ms apart, so a silent device costs about a second. Whatever is not
// done or failed by then, a pending code included, becomes HCOM_NO_ANSWER; loops that wait for one
// of these three codes therefore end after one call.
qint32 KartexLink::poll(qint32 channel, qint32 &progress, QByteArray &buffer,
                        bool pauseAfterAnswer) {
    qint32 r = HCOM_NO_ANSWER;
    for (int count = 0; count < 10; ++count) {
        r = m_api.HCOMGetResult(channel, progress, buffer);
        const bool answered = r == HCOM_DONE || r == HCOM_FAILED;
        // Listings fetch their lines without the pause; with it, 50 lines would take 5 seconds
        // longer.
        if (answered && !pauseAfterAnswer)
            break;
        platform::sleepMs(100);
        platform::pumpEvents();
        if (answered)
            break;
    }
    if (r != HCOM_DONE && r != HCOM_FAILED)
        r = HCOM_NO_ANSWER;
    // Several callers ignore the return value and test this member, so it has to hold the settled
    // code.
    lHcomResult = r;
    return r;
}

qint32 KartexLink::WaitHCOMResult(qint32 channel, qint32 &progress, QByteArray &buffer) {
    return poll(channel, progress, buffer, true);
}

int KartexLink::ShowTransferError(int kind) {
    const QString text = kind == 1 ? QStringLiteral("Keine freie serielle Schnittstelle\r\n"
                                                    "für Kartex-Transfer gefunden.")
                                   : QStringLiteral("Kann keine Verbindung zum\r\n"
                                                    "Kartex-Gerät herstellen !");
    return platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION,
                                 QStringLiteral("Kartex-Transfer"));
}

// Opens port n and tests it; true when the device answered there. A port
// whose test fails is closed again.
bool KartexLink::testPort(int n, bool &anyPortOpened) {
    platform::Progress &wait = platform::progress();
    const QString port = QStringLiteral("COM%1").arg(n);
    wait.setText(QStringLiteral("Initialisiere Schnittstelle ") + port + QStringLiteral(" ..."));
    lHcomResult = m_api.HCOMOpenChannel(lHcomChannel, port.toLatin1());
    if (lHcomResult != HCOM_DONE)
        return false;
    wait.setText(QStringLiteral("Teste Kartex-Verbindung an ") + port + QStringLiteral(" ..."));
    wait.setValue(0);
    // Lets Connect_Kartex() tell its two messages apart: no port could be opened at all, or one
    // opened but no device answered.
    anyPortOpened = true;
    lHcomResult = m_api.HCOMCheckConnect(lHcomChannel, 0);
    QByteArray answer(80, ' ');
    // kConnectPolls bounds the wait for a device that never replies. The bar stops one short of
    // its maximum: with a range up to 100 it goes from 98 to 99 and stays there.
    for (int polls = 0; lHcomResult == HCOM_PENDING && polls < kConnectPolls; ++polls) {
        qint32 scratch = 0;
        lHcomResult = m_api.HCOMGetResult(lHcomChannel, scratch, answer);
        platform::pumpEvents();
        platform::sleepMs(100);
        if (wait.maximum() > wait.value() + 1)
            wait.setValue(wait.value() + 1);
    }
    if (lHcomResult == HCOM_DONE)
        return true;
    // The polls ran out. Left as pending, the code would suggest a request still under way on a
    // channel that is closed next.
    if (lHcomResult == HCOM_PENDING)
        lHcomResult = HCOM_NO_ANSWER;
    m_api.HCOMCloseChannel(lHcomChannel);
    return false;
}

// Tries COM1 to COM4 and keeps the first port where the device answers, leaving its channel open
// for the caller. The progress window is hidden on success too, so a caller that goes on has to
// show it again.
bool KartexLink::Connect_Kartex() {
    QByteArray answer(80, ' ');
    m_api.HCOMGetVersion(answer);
    bool anyPortOpened = false;
    lHcomChannel = 0;
    lHcomResult = m_api.HCOMGetFreeChannel(lHcomChannel);
    if (lHcomResult != HCOM_DONE) {
        platform::progress().hide();
        ShowTransferError(1);
        return false;
    }
    bool found = false;
    for (int n = 1; n <= 4 && !found; ++n) {
        platform::pumpEvents();
        found = testPort(n, anyPortOpened);
    }
    platform::progress().hide();
    if (!anyPortOpened) {
        ShowTransferError(1);
        return false;
    }
    if (!found) {
        ShowTransferError(2);
        return false;
    }
    return true;
}

// Needs an open channel. The number is read from the first seven characters of the answer. A
// failure and a missing answer both give nullopt, which keeps them apart from a device that
// reports 0 bytes.
std::optional<qint64> KartexLink::freeBytes() {
    QByteArray buffer(150, ' ');
    qint32 progress = 1;
    lHcomResult = m_api.HCOMGetFreeSpace(lHcomChannel, 1);
    while (lHcomResult != HCOM_DONE && lHcomResult != HCOM_FAILED &&
           lHcomResult != HCOM_NO_ANSWER)
        WaitHCOMResult(lHcomChannel, progress, buffer);
    if (lHcomResult != HCOM_DONE)
        return std::nullopt;
    return static_cast<qint64>(vb::Val(QString::fromLatin1(buffer.left(7))));
}

std::optional<QString> KartexLink::freeSpaceText() {
    const std::optional<qint64> bytes = freeBytes();
    if (!bytes)
        return std::nullopt;
    // 9999999 bytes are 9765 KB and become "9 765 KB frei". The blanks go in from the right, so an
    // insertion does not shift the places still to come. A negative figure is shown as 0.
    QString kb = QString::number(qMax<qint64>(0, *bytes) / 1024);
    for (qsizetype i = kb.size() - 3; i > 0; i -= 3)
        kb.insert(i, QLatin1Char(' '));
    return kb + QStringLiteral(" KB frei");
}

// A caption that matches none of the three leaves sDevicePath as it was, so the previous folder
// and pattern stay in force.
void KartexLink::choosePath(const QString &caption) {
    if (caption.startsWith(QLatin1String("Ma")))
        sDevicePath = QStringLiteral("C:\\OVIN\\NEU\\*.bez");
    else if (caption == QLatin1String("Messreihen"))
        sDevicePath = QStringLiteral("C:\\OVIN\\NEU\\*.ovd");
    else if (caption == QLatin1String("Vergleiche"))
        sDevicePath = QStringLiteral("C:\\OVIN\\ALT\\*.ovd");
}

DirectoryLine readDirectoryLine(const QByteArray &line) {
    const QString text = Konvertiere_DOS2Win(exchange::fromCp1252(line));
    DirectoryLine d;
    // Twelve characters hold an 8.3 name with its dot. dosName keeps the device's own bytes, only
    // without the padding, while spelled and name are converted forms of it.
    QByteArray dos = line.left(12);
    while (dos.endsWith(' '))
        dos.chop(1);
    d.dosName = dos;
    d.spelled = Konvertiere_DOS2Win(fromDosName(dos));
    d.name = upperHandheldName(d.spelled);
    d.size = text.mid(13, 10).trimmed();
    d.folder = text.mid(22, 7).contains(QLatin1Char('D'));
    d.date = text.mid(30, 15).trimmed();
    return d;
}

// "05.03.98 14:07" is read as day, month, year; yearOfTwoDigits() settles the century with the
// help of `heute`. Another form, or an impossible date such as "31.02.98 10:00", gives an invalid
// QDateTime. UTC keeps the clock time as written, with no daylight-saving gap to fall into.
QDateTime readDirectoryDate(const QString &text, const QDate &heute) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d\\d)\\.(\\d\\d)\\.(\\d\\d) (\\d\\d):(\\d\\d)$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    const int jahr = platform::yearOfTwoDigits(m.captured(3).toInt(), heute);
    const QDate date(jahr, m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

DeviceListing KartexLink::listFiles(const QString &rcvFolder, bool markReceived) {
    DeviceListing listing;
    QDateTime compared;
    qint32 progress = 0;
    lHcomResult = m_api.HCOMGetDirectory(lHcomChannel, toDosName(sDevicePath));
    if (lHcomResult == HCOM_FAILED) {
        listing.unreadable = true;
        return listing;
    }
    struct Line {
        DirectoryLine line;
        QDateTime compared;
    };
    // The lines are collected before any row is built, because whether a name is unique in
    // capitals is known only after the last one.
    QList<Line> lines;
    const QDate heute = platform::today();
    while (lHcomResult == HCOM_DONE || lHcomResult == HCOM_PENDING) {
        QByteArray buffer(100, ' ');
        if (poll(lHcomChannel, progress, buffer, false) != HCOM_DONE)
            break;
        const DirectoryLine line = readDirectoryLine(buffer);
        if (line.folder || line.dosName.isEmpty())
            continue;
        const QDateTime date = readDirectoryDate(line.date, heute);
        // A line without a readable date keeps the last valid one before it for the isReceived()
        // comparison; its row still shows the line's own text.
        if (date.isValid())
            compared = date;
        lines << Line{line, compared};
    }
    // A failed poll simply ends the listing; only a missing answer marks it as lost. The lines
    // read until then become rows in both cases.
    listing.lost = lHcomResult == HCOM_NO_ANSWER;
    QHash<QString, int> sameInCapitals;
    for (const Line &l : std::as_const(lines))
        ++sameInCapitals[l.line.name];
    for (const Line &l : std::as_const(lines)) {
        // Two files whose names differ only in capitals would look alike in the list: their count
        // is 2, so each keeps its own spelling. A name that occurs once is shown in its capital
        // form.
        const QString name = sameInCapitals.value(l.line.name) > 1 ? l.line.spelled : l.line.name;
        if (!acceptName(listing, name))
            continue;
        const QDateTime date = readDirectoryDate(l.line.date, heute);
        DeviceFileRow row;
        row.name = name;
        row.size = l.line.size;
        row.date = date.isValid() ? listDateText(date) : l.line.date;
        row.received = markReceived && isReceived(rcvFolder, name, l.compared);
        row.dosName = l.line.dosName;
        listing.rows << row;
    }
    listing.skipped += m_api.unlistedFiles();
    return listing;
}

// Takes the code a start call returned: a pending one is waited for through poll(), a settled one
// is stored and returned unchanged.
qint32 KartexLink::finish(qint32 started) {
    lHcomResult = started;
    if (started == HCOM_PENDING) {
        QByteArray buffer(100, ' ');
        qint32 progress = 0;
        WaitHCOMResult(lHcomChannel, progress, buffer);
    }
    return lHcomResult;
}

qint32 KartexLink::waitForTransfer(qint32 started, bool cancellable) {
    platform::Progress &wait = platform::progress();
    qint32 result = started;
    qint32 progress = 0;
    qint32 last = -1;
    int still = 0;
    QByteArray buffer(80, ' ');
    while (result != HCOM_DONE && result != HCOM_FAILED) {
        // A cancel gives HCOM_FAILED, just like a failed transfer, so the caller cannot tell them
        // apart by the code. The device is told nothing here; closing the channel is up to the
        // caller.
        if (cancellable && wait.cancelRequested()) {
            result = HCOM_FAILED;
            break;
        }
        result = m_api.HCOMGetResult(lHcomChannel, progress, buffer);
        if (progress > 0 && progress <= wait.maximum() && progress != wait.value()) {
            wait.setValue(progress);
            wait.repaint();
        }
        if (result == HCOM_DONE || result == HCOM_FAILED)
            break;
        // The limit is on standstill, not on total time, so a long file may take as long as it
        // needs while its progress changes. `last` starts at -1, so a first progress of 0 counts
        // as a change; after that, kStallPolls unchanged polls in a row give HCOM_NO_ANSWER.
        if (progress != last) {
            last = progress;
            still = 0;
        } else if (++still >= kStallPolls) {
            result = HCOM_NO_ANSWER;
            break;
        }
        platform::sleepMs(100);
        platform::pumpEvents();
    }
    lHcomResult = result;
    return result;
}

void KartexLink::close() {
    // A device already known to be silent is not asked to change folder, which would cost another
    // wait. The result of closing is not stored, so HCOM_NO_ANSWER can still be read afterwards,
    // as KartexFiles::lost() does.
    if (lHcomResult != HCOM_NO_ANSWER) {
        lHcomResult = m_api.HCOMSetDirectory(lHcomChannel, "C:\\");
        QByteArray buffer(100, ' ');
        qint32 progress = 0;
        while (lHcomResult != HCOM_DONE && lHcomResult != HCOM_FAILED &&
               lHcomResult != HCOM_NO_ANSWER)
            WaitHCOMResult(lHcomChannel, progress, buffer);
    }
    m_api.HCOMCloseChannel(lHcomChannel);
}

}  // namespace kartex

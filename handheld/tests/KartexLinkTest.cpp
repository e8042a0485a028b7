/*
 * Tests KartexLink: finding the port with the device, waiting for results, reading the free space
 * and listing device files. The device is a folder behind COM3, or a script of raw directory lines
 * where a folder could not supply the names or times needed. A test sets faults or lines first,
 * connects, and then calls the link, because the free space and the listing need the channel that
 * connecting opens. Result queries are counted to prove that a silent device is given up after a
 * fixed number of them.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>

#include "handheld/KartexLink.h"
#include "handheld/device/FolderHcom.h"
#include "handheld/tests/Devices.h"
#include "sitedb/Globals.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/ScopedZeitzone.h"

using namespace kartex;
using namespace handheld_test;
using testsupport::FakeProgress;
using testsupport::ScopedFakeUi;
using testsupport::ScopedLocale;

namespace {

// Counts the result queries of a device.
struct CountingHcom : FolderHcom {
    // Connecting queries results too, so a test that counts a later call sets this back to 0 after
    // connecting.
    int results = 0;
    qint32 HCOMGetResult(qint32 ch, qint32 &progress, QByteArray &buffer) override {
        ++results;
        return FolderHcom::HCOMGetResult(ch, progress, buffer);
    }
};

// A device that answers a listing with the given lines, when there are any
// (then 210).
struct ScriptedHcom : CountingHcom {
    // Used up from the front, one line for each result query. When the list is empty the folder
    // device answers again, which ends the listing.
    QList<QByteArray> lines;
    // The pattern is ignored while scripted lines are waiting, so they are listed whatever path
    // the link has chosen.
    qint32 HCOMGetDirectory(qint32 ch, const QByteArray &pattern) override {
        return lines.isEmpty() ? FolderHcom::HCOMGetDirectory(ch, pattern) : HCOM_PENDING;
    }
    qint32 HCOMGetResult(qint32 ch, qint32 &progress, QByteArray &buffer) override {
        // Checked anew on each query, so the switch back to the folder device happens in the
        // middle of a listing, right after the last scripted line.
        if (lines.isEmpty())
            return CountingHcom::HCOMGetResult(ch, progress, buffer);
        putResultText(buffer, lines.takeFirst());
        return HCOM_DONE;
    }
};

struct Link {
    Folders f;
    // link is built on hcom, so hcom has to stay declared before it.
    ScriptedHcom hcom;
    KartexLink link{hcom};
    FakeProgress progress;
    ScopedFakeUi ui;

    // COM1 and COM2 can be opened but lead to a folder that does not exist, so no device answers
    // there. COM3 has the device, and COM4 has no folder and counts as a missing port.
    Link() {
        hcom.setPortFolder(1, f.kartex(QStringLiteral("fehlt")));
        hcom.setPortFolder(2, f.kartex(QStringLiteral("fehlt")));
        hcom.setPortFolder(3, f.kartex(QString()));
    }
};

// Shown when no port could be opened at all or no channel was free. If a port opened but no device
// answered, the other text is shown.
const QString kKind1 = QStringLiteral("Keine freie serielle Schnittstelle\r\nfür Kartex-Transfer gefunden.");
const QString kKind2 = QStringLiteral("Kann keine Verbindung zum\r\nKartex-Gerät herstellen !");

}  // namespace

// The tenth query is the last one. With 9 pending answers the tenth brings the result; with 10 the
// tenth is still pending and the wait ends with HCOM_NO_ANSWER. A failure ends the wait at once.
TEST(KartexLink, WaitGivesUpAfterTenQueries) {
    const struct {
        int pending;
        bool fails;
        qint32 result;
        int queries;
    } rows[] = {{0, false, HCOM_DONE, 1},
                {9, false, HCOM_DONE, 10},
                {10, false, HCOM_NO_ANSWER, 10},
                {0, true, HCOM_FAILED, 1}};
    for (const auto &r : rows) {
        Link l;
        l.hcom.faults.pendingPolls = r.pending;
        if (r.fails)
            l.hcom.faults.failing << HcomOp::GetFreeSpace;
        ASSERT_TRUE(l.link.Connect_Kartex());
        // The request is accepted even in the failing row; the failure only shows in the result,
        // which is why the wait has to report it.
        ASSERT_EQ(l.hcom.HCOMGetFreeSpace(l.link.lHcomChannel, 1), HCOM_PENDING);
        l.hcom.results = 0;
        QByteArray buffer(150, ' ');
        qint32 progress = 0;
        EXPECT_EQ(l.link.WaitHCOMResult(l.link.lHcomChannel, progress, buffer), r.result) << r.pending;
        // The result is returned and also kept in the link, where callers that get no return code
        // can read it.
        EXPECT_EQ(l.link.lHcomResult, r.result);
        EXPECT_EQ(l.hcom.results, r.queries) << r.pending;
    }
}

// A port without a device is closed before the next is tried, and the one with the device stays
// open. After a failure no port is left open and a single message tells which kind it was.
TEST(KartexLink, ConnectTriesThePortsInOrder) {
    const struct {
        const char *name;
        std::function<void(FolderHcom &)> setUp;
        bool connected;
        QStringList ports;
        QString message;
    } rows[] = {
        {"device on COM3", [](FolderHcom &) {}, true,
         {"open COM1", "close COM1", "open COM2", "close COM2", "open COM3"}, QString()},
        {"no port", [](FolderHcom &h) { for (int n = 1; n <= 4; ++n) h.setPortFolder(n, {}); },
         false, {}, kKind1},
        {"ports without device", [](FolderHcom &h) { h.setPortFolder(3, h.portFolder(1)); }, false,
         {"open COM1", "close COM1", "open COM2", "close COM2", "open COM3", "close COM3"}, kKind2},
        {"no free channel", [](FolderHcom &h) { h.faults.failing << HcomOp::GetFreeChannel; }, false,
         {}, kKind1},
        {"device never ends its test",
         [](FolderHcom &h) { h.faults.silentFrom = HcomOp::CheckConnect; }, false,
         {"open COM1", "close COM1", "open COM2", "close COM2", "open COM3", "close COM3"}, kKind2},
    };
    for (const auto &r : rows) {
        Link l;
        // Runs after the constructor of Link and so overrides its ports: an empty folder removes a
        // port, and giving COM3 the folder of COM1 takes the device away but leaves the port.
        r.setUp(l.hcom);
        EXPECT_EQ(l.link.Connect_Kartex(), r.connected) << r.name;
        EXPECT_EQ(l.hcom.portLog, r.ports) << r.name;
        if (r.message.isEmpty()) {
            EXPECT_TRUE(l.ui.messages().empty()) << r.name;
        } else {
            ASSERT_EQ(l.ui.messages().size(), 1u) << r.name;
            EXPECT_EQ(l.ui.last().text, r.message) << r.name;
            EXPECT_EQ(l.ui.last().title, QStringLiteral("Kartex-Transfer"));
            EXPECT_EQ(l.ui.last().style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        }
        // The progress window must be gone after success and failure alike.
        EXPECT_FALSE(l.progress.isVisible()) << r.name;
    }
}

TEST(KartexLink, ConnectShowsItsStepsAndGivesUpAPortAfterTenSeconds) {
    Link l;
    // Without COM1 and COM2 the queries counted below all belong to COM3.
    l.hcom.setPortFolder(1, QString());
    l.hcom.setPortFolder(2, QString());
    l.hcom.faults.silentFrom = HcomOp::CheckConnect;
    EXPECT_FALSE(l.link.Connect_Kartex());
    // The whole allowance is spent on one port, as each answer is still pending.
    EXPECT_EQ(l.hcom.results, KartexLink::kConnectPolls);
    // The test text appears for COM3 alone, because the other three ports cannot be opened and are
    // passed over after their first text.
    EXPECT_EQ(l.progress.texts,
              QStringList({"Initialisiere Schnittstelle COM1 ...",
                           "Initialisiere Schnittstelle COM2 ...",
                           "Initialisiere Schnittstelle COM3 ...",
                           "Teste Kartex-Verbindung an COM3 ...",
                           "Initialisiere Schnittstelle COM4 ..."}));
    EXPECT_EQ(l.progress.value(), 99) << "one step per poll up to below the maximum";
}

TEST(KartexLink, FreeSpaceText) {
    // German separates thousands with a dot, so the blank expected in "1 000" cannot come from the
    // locale.
    ScopedLocale de(ScopedLocale::deutsch());
    const struct {
        std::function<void(HcomFaults &)> fault;
        std::optional<QString> text;
        qint32 result;
    } rows[] = {
        // Whole KB, thousands set apart by a blank, whatever the locale.
        {[](HcomFaults &f) { f.freeSpace = 1024; }, QStringLiteral("1 KB frei"), HCOM_DONE},
        {[](HcomFaults &f) { f.freeSpace = 1023; }, QStringLiteral("0 KB frei"), HCOM_DONE},
        {[](HcomFaults &f) { f.freeSpace = 0; }, QStringLiteral("0 KB frei"), HCOM_DONE},
        {[](HcomFaults &f) { f.freeSpace = 999 * 1024 + 1023; }, QStringLiteral("999 KB frei"),
         HCOM_DONE},
        {[](HcomFaults &f) { f.freeSpace = 1000 * 1024; }, QStringLiteral("1 000 KB frei"),
         HCOM_DONE},
        {[](HcomFaults &f) { f.freeSpace = 9999999; }, QStringLiteral("9 765 KB frei"), HCOM_DONE},
        {[](HcomFaults &f) { f.failing << HcomOp::GetFreeSpace; }, std::nullopt, HCOM_FAILED},
        {[](HcomFaults &f) { f.silentFrom = HcomOp::GetFreeSpace; }, std::nullopt, HCOM_NO_ANSWER},
    };
    for (const auto &r : rows) {
        Link l;
        r.fault(l.hcom.faults);
        // The faults are already set here, but they begin with the free space query, so connecting
        // still succeeds.
        ASSERT_TRUE(l.link.Connect_Kartex());
        EXPECT_EQ(l.link.freeSpaceText(), r.text);
        // A refused and an unanswered query both give no text; only the result kept in the link
        // tells them apart.
        EXPECT_EQ(l.link.lHcomResult, r.result);
    }
}

// The device lists times without seconds, so a local copy counts as received when it falls in the
// same minute. 14:07:00 and 14:07:59 both match 14:07, while 14:06:59 does not, though it is only
// a second away.
TEST(KartexLink, ListingMarksFilesReceivedInTheSameMinute) {
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 42));
    // The format is global to the program, so it is put back at the end for the tests that follow.
    const QString saved = Programm.sDateTimeFormat;
    Programm.sDateTimeFormat = QStringLiteral("dd.MM.yy HH:mm");
    const struct {
        const char *tab;
        QDateTime local;  // time of the local copy; invalid: none
        bool marked;
    } rows[] = {
        {"Messreihen", QDateTime(t.date(), QTime(14, 7, 59)), true},
        {"Messreihen", QDateTime(t.date(), QTime(14, 7)), true},
        {"Messreihen", QDateTime(t.date(), QTime(14, 6, 59)), false},  // one second across
        {"Messreihen", QDateTime(), false},
        {"Vergleiche", QDateTime(t.date(), QTime(14, 7)), false},
    };
    for (const auto &r : rows) {
        Link l;
        const QString folder = QString::fromLatin1(r.tab) == QLatin1String("Vergleiche")
                                   ? QStringLiteral("OVIN/ALT/")
                                   : QStringLiteral("OVIN/NEU/");
        // The name is stored in mixed case with an umlaut and must be listed in capitals, which is
        // also how the local copy is looked up.
        writeFile(l.f.kartex(folder + QStringLiteral("Müller.ovd")), "123", t);
        // This folder fits the *.ovd pattern, so the pattern alone would not keep it out of the
        // list.
        QDir().mkpath(l.f.kartex(folder + QStringLiteral("SUB.OVD")));
        if (r.local.isValid())
            writeFile(l.f.rcv(QStringLiteral("MÜLLER.OVD")), "123", r.local);
        ASSERT_TRUE(l.link.Connect_Kartex());
        l.link.choosePath(QString::fromLatin1(r.tab));
        // The second argument turns the comparison with local copies on. It is off for Vergleiche,
        // so that row stays unmarked although its copy has the right minute.
        const DeviceListing listing = l.link.listFiles(receiveFolder(), r.tab[0] != 'V');
        ASSERT_EQ(listing.rows.size(), 1) << "folders are not listed";
        EXPECT_EQ(listing.rows[0].name, QStringLiteral("MÜLLER.OVD"));
        EXPECT_EQ(listing.rows[0].size, QStringLiteral("3"));
        EXPECT_EQ(listing.rows[0].date, QStringLiteral("05.03.24 14:07"));
        EXPECT_EQ(listing.rows[0].received, r.marked) << r.tab << " " << r.local.toString().toStdString();
        EXPECT_FALSE(listing.lost);
    }
    Programm.sDateTimeFormat = saved;
}

// A device's file times are its wall clock. In Berlin, 02:30 on 31.03.2024
// is a time the local clock skips: the file is listed with its own time and
// compared with it, so a copy bearing the previous file's minute is not
// taken for it. 02:30 on 27.10.2024 the clock shows twice: a copy changed
// in either of those minutes counts as received, one a second before them
// does not.
TEST(KartexLink, FileTimesAtTheClockChangesAreReadByTheirDigits) {
    const testsupport::ScopedZeitzone tz("Europe/Berlin");
    const QString saved = Programm.sDateTimeFormat;
    Programm.sDateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm");
    const QDate fruehling(2024, 3, 31), herbst(2024, 10, 27);

    for (const QDate &tag : {fruehling, herbst}) {
        // The second argument is the day taken as today, which settles the century of the
        // two-digit year.
        const QDateTime t =
            readDirectoryDate(tag.toString(u"dd.MM.yy") + QStringLiteral(" 02:30"), tag);
        EXPECT_TRUE(t.isValid()) << tag.toString().toStdString();
        EXPECT_EQ(t.date(), tag);
        EXPECT_EQ(t.time(), QTime(2, 30));
    }

    Link l;
    ASSERT_TRUE(l.link.Connect_Kartex());
    // UTC has no clock changes, so it can carry the digits 02:30 on the day when Berlin has no
    // such time. As local time they would be shifted or invalid.
    const auto zeile = [](const char *name, const QDate &tag, const QTime &zeit) {
        return directoryLine(name, 3, false, QDateTime(tag, zeit, Qt::UTC));
    };
    // Scripted because a file in a folder has a real point in time, and 02:30 on 31.03.2024 is
    // none in Berlin.
    l.hcom.lines = {
        zeile("VORHER.OVD", fruehling, QTime(1, 55)), zeile("FRUEH.OVD", fruehling, QTime(2, 30)),
        zeile("SOMMER.OVD", herbst, QTime(2, 30)), zeile("WINTER.OVD", herbst, QTime(2, 30)),
        zeile("DAVOR.OVD", herbst, QTime(2, 30))};
    // Local copies are set by UTC so that the two passes through 02:30 on 27.10.2024 can be told
    // apart: 00:30 UTC is the first, in summer time, and 01:30 UTC the second, in winter time.
    const auto utc = [](const QDate &tag, int h, int m, int s) {
        return QDateTime(tag, QTime(h, m, s), Qt::UTC);
    };
    // 01:55 in Berlin that day is 00:55 UTC.
    writeFile(l.f.rcv("FRUEH.OVD"), "123", utc(fruehling, 0, 55, 0));
    // 02:30:40 summer time, 02:30:10 and 02:29:59 winter time.
    writeFile(l.f.rcv("SOMMER.OVD"), "123", utc(herbst, 0, 30, 40));
    writeFile(l.f.rcv("WINTER.OVD"), "123", utc(herbst, 1, 30, 10));
    writeFile(l.f.rcv("DAVOR.OVD"), "123", utc(herbst, 1, 29, 59));
    const DeviceListing listing = l.link.listFiles(receiveFolder(), true);
    ASSERT_EQ(listing.rows.size(), 5);
    const struct {
        const char *name, *datum;
        bool marked;
    } rows[] = {{"VORHER.OVD", "31.03.2024 01:55", false},
                {"FRUEH.OVD", "31.03.2024 02:30", false},
                {"SOMMER.OVD", "27.10.2024 02:30", true},
                {"WINTER.OVD", "27.10.2024 02:30", true},
                {"DAVOR.OVD", "27.10.2024 02:30", false}};
    // Rows are compared by position, so the listing must keep the order in which the device sent
    // them.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(listing.rows[i].name, QLatin1String(rows[i].name));
        EXPECT_EQ(listing.rows[i].date, QLatin1String(rows[i].datum));
        EXPECT_EQ(listing.rows[i].received, rows[i].marked);
    }
    Programm.sDateTimeFormat = saved;
}

// The device gives a file's year in two digits: it is read as the year
// ending in them nearest to today (50 years before to 49 after), so that a
// file of 2030 or later is not dated in the last century. The date is the
// one the list shows and the "already received" check compares.
TEST(KartexLink, TwoDigitYearsAreReadNearestToToday) {
    // The edges are the rows to watch. For 2026, 75 is read as 2075, 49 years ahead, and 76 as
    // 1976, 50 years back. For 2090, 39 becomes 2139 and 40 becomes 2040.
    const struct {
        int heute, jahr, gelesen;  // today's year, the file's, the one read
    } rows[] = {
        {2026, 1999, 1999}, {2026, 2029, 2029}, {2026, 2030, 2030}, {2026, 2045, 2045},
        {2026, 2099, 1999}, {2026, 2100, 2000}, {2026, 1976, 1976}, {2026, 2075, 2075},
        {2026, 2076, 1976}, {2090, 1999, 2099}, {2090, 2029, 2129}, {2090, 2030, 2130},
        {2090, 2045, 2045}, {2090, 2099, 2099}, {2090, 2100, 2100}, {2090, 2040, 2040},
        {2090, 2139, 2139}, {2090, 2039, 2139},
    };
    const QString saved = Programm.sDateTimeFormat;
    Programm.sDateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm");
    for (const auto &r : rows) {
        SCOPED_TRACE(std::to_string(r.heute) + ": " + std::to_string(r.jahr));
        // Two digits with a leading zero, as the device writes them: 2100 becomes "00" and, read
        // in 2026, comes back as 2000.
        const QString text =
            QStringLiteral("05.03.%1 14:07").arg(r.jahr % 100, 2, 10, QLatin1Char('0'));
        // The first and the last day of today's year.
        for (const QDate &heute : {QDate(r.heute, 1, 1), QDate(r.heute, 12, 31)})
            EXPECT_EQ(readDirectoryDate(text, heute),
                      QDateTime(QDate(r.gelesen, 3, 5), QTime(14, 7), Qt::UTC));

        // Listed with the program's clock on that day: the copy received
        // has the device file's time, and it is found by the year read.
        const testsupport::ScopedNow jetzt(QDateTime(QDate(r.heute, 6, 1), QTime(12, 0)));
        Link l;
        ASSERT_TRUE(l.link.Connect_Kartex());
        const QDateTime geraet(QDate(r.jahr, 3, 5), QTime(14, 7), Qt::UTC);
        l.hcom.lines = {directoryLine("A.OVD", 3, false, geraet)};
        // The copy keeps the file's full year, which the device line has lost, and 30 seconds,
        // which the comparison by minute ignores.
        ASSERT_TRUE(writeFile(l.f.rcv("A.OVD"), "123",
                              QDateTime(QDate(r.jahr, 3, 5), QTime(14, 7, 30))));
        const DeviceListing listing = l.link.listFiles(receiveFolder(), true);
        ASSERT_EQ(listing.rows.size(), 1);
        EXPECT_EQ(listing.rows[0].date, QStringLiteral("05.03.%1 14:07").arg(r.gelesen));
        // Marked only if the year read is the true one. A file of 2099 listed in 2026 is dated
        // 1999, so its copy from 2099 does not match.
        EXPECT_EQ(listing.rows[0].received, r.gelesen == r.jahr);
    }
    Programm.sDateTimeFormat = saved;
}

TEST(KartexLink, ChoosesTheDeviceFolderByTab) {
    // One link serves all rows, since the last row checks that an unknown caption leaves the path
    // set by the row before it.
    Link l;
    const struct {
        const char *caption;
        const char *path;
    } rows[] = {{"Masken", "C:\\OVIN\\NEU\\*.bez"},
                {"Messreihen", "C:\\OVIN\\NEU\\*.ovd"},
                {"Vergleiche", "C:\\OVIN\\ALT\\*.ovd"},
                {"Andere", "C:\\OVIN\\ALT\\*.ovd"}};  // keeps the path before
    for (const auto &r : rows) {
        l.link.choosePath(QString::fromLatin1(r.caption));
        EXPECT_EQ(l.link.sDevicePath, QString::fromLatin1(r.path)) << r.caption;
    }
}

// The lines that arrived before the silence are kept, and the listing is flagged as lost so that
// it is not taken for complete. Of three files two are listed.
TEST(KartexLink, ASilentDeviceEndsTheListingAsLost) {
    Link l;
    for (const char *n : {"A.OVD", "B.OVD", "C.OVD"})
        writeFile(l.f.kartex(QStringLiteral("OVIN/NEU/") + QLatin1String(n)), "x");
    l.hcom.faults.silentFrom = HcomOp::GetDirectory;
    l.hcom.faults.linesBeforeSilence = 2;
    ASSERT_TRUE(l.link.Connect_Kartex());
    l.link.choosePath(QStringLiteral("Messreihen"));
    // The queries made while connecting must not count in the sum checked below.
    l.hcom.results = 0;
    const DeviceListing listing = l.link.listFiles(receiveFolder(), true);
    EXPECT_TRUE(listing.lost);
    EXPECT_EQ(listing.rows.size(), 2);
    EXPECT_EQ(l.link.lHcomResult, HCOM_NO_ANSWER);
    EXPECT_EQ(l.hcom.results, 2 + 10) << "two lines, then ten queries";
}

// The name comes from the device and is later joined to the receive folder, so a name with a
// separator, a dot name or one with a NUL must not become a row. Such names are collected to be
// reported to the user.
TEST(KartexLink, NamesThatCannotBeLocalFileNamesAreSkipped) {
    Link l;
    ASSERT_TRUE(l.link.Connect_Kartex());
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7));
    // qstrlen stops at the NUL, so the name starting with N gets its length of 5 by hand;
    // otherwise it would arrive as plain NUL.
    for (const char *n : {"..", "..\\X.OVD", "A/B.OVD", ".", "GUT.OVD", "", "NUL\0X"})
        l.hcom.lines << directoryLine(QByteArray(n, n[0] == 'N' ? 5 : qstrlen(n)), 1, false, t);
    const DeviceListing listing = l.link.listFiles(receiveFolder(), true);
    ASSERT_EQ(listing.rows.size(), 1);
    EXPECT_EQ(listing.rows[0].name, QStringLiteral("GUT.OVD"));
    // Seven lines give one row and five skipped names: the empty name is dropped without being
    // reported.
    EXPECT_EQ(namesOf(listing.skipped), QStringList({"..", "..\\X.OVD", "A/B.OVD", ".",
                                            QStringLiteral("NUL") + QChar(u'\0') + "X"}));
    reportSkippedNames(listing.skipped);
    ASSERT_EQ(l.ui.messages().size(), 1u);
    EXPECT_TRUE(l.ui.last().text.contains(QStringLiteral("'..\\X.OVD'")));
    // The NUL is shown as a question mark, so the text after it is still seen in the message.
    EXPECT_TRUE(l.ui.last().text.contains(QStringLiteral("'NUL?X'")));
}

TEST(KartexLink, RandomListingLinesNeitherCrashNorLeaveTheReceiveFolder) {
    Link l;
    ASSERT_TRUE(l.link.Connect_Kartex());
    // The fixed seed repeats the same lines on every run, so a failure can be reproduced.
    QRandomGenerator rng(58);
    const QByteArray alphabet("./\\ .:ADX0123456789\x81\x94\0", 21);
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 5; ++i) {
            // Lengths run from 0 to 119, so empty and cut-off lines occur. About two bytes in
            // three come from the alphabet of separators, dots, blanks and digits, which makes
            // near-valid lines likelier; the rest are arbitrary.
            QByteArray line(int(rng.bounded(120)), ' ');
            for (char &c : line)
                c = rng.bounded(3) ? alphabet[int(rng.bounded(alphabet.size()))]
                                   : char(rng.bounded(256));
            l.hcom.lines << line;
        }
        const DeviceListing listing = l.link.listFiles(receiveFolder(), true);
        for (const DeviceFileRow &row : listing.rows) {
            // cleanPath resolves ".." steps, so a name that climbs out or names a subfolder ends
            // up with a different parent folder and fails the comparison.
            const QString path = QDir::cleanPath(receiveFolder() + row.name);
            EXPECT_EQ(QFileInfo(path).path(), QDir::cleanPath(receiveFolder())) << row.name.toStdString();
        }
    }
}

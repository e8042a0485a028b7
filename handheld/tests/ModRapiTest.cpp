/*
 * Runs the copy, connection and listing functions of ModRapi against a device that is a plain
 * folder on the PC, so a test can look at both ends of a transfer as files. The Rapi fixture joins
 * the folder, a device that counts its writes, the ModRapi on top of it and fakes for progress and
 * messages. A test lays out files, sets the device's faults, connects where it copies, and then
 * compares results, progress values and the files left over. NamingCe replaces the folder search
 * where a test needs names that no real folder could hold.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>

#include <functional>

#include "handheld/ModRapi.h"
#include "handheld/device/FolderCeRemote.h"
#include "handheld/tests/Devices.h"
#include "sitedb/Globals.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"

using namespace kartex;
using namespace handheld_test;
using testsupport::FakeProgress;
using testsupport::ScopedFakeUi;

namespace {

// Counts the writes to the device.
struct CountingCe : FolderCeRemote {
    using FolderCeRemote::FolderCeRemote;
    int writes = 0;
    // The write still goes through to the folder, so the count and the resulting file can be
    // checked in the same run. A failing write is counted too.
    bool CeWriteFile(CeHandle file, const char *data, qint32 size, qint32 &written) override {
        ++writes;
        return FolderCeRemote::CeWriteFile(file, data, size, written);
    }
};

// A device whose search delivers the given names.
struct NamingCe : FolderCeRemote {
    using FolderCeRemote::FolderCeRemote;
    QStringList names;
    qsizetype next = 0;
    // Starting a search rewinds the list, so one device can be listed repeatedly. The first name
    // comes from CeFindNextFile; with no names the search fails with kInvalidHandle. The handle
    // value 1 carries no meaning, as the overrides ignore it.
    CeHandle CeFindFirstFile(const QString &, CeFindData &data) override {
        next = 0;
        return CeFindNextFile(1, data) ? 1 : kInvalidHandle;
    }
    bool CeFindNextFile(CeHandle, CeFindData &data) override {
        if (next >= names.size())
            return false;
        // Clearing the whole record first matters: the loop below copies no end mark, so a short
        // name after a long one would otherwise keep the tail of the old one.
        data = CeFindData{};
        // A name is cut to 259 units, which leaves the zero that ends it in place.
        const QString n = names[next++].left(259);
        for (qsizetype i = 0; i < n.size(); ++i)
            data.fileName[size_t(i)] = n.at(i).unicode();
        data.lastWriteTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7)).toUTC();
        return true;
    }
    bool CeFindClose(CeHandle) override { return true; }
};

// The order of the members is the order of construction: ce needs the folder from f, and rapi
// holds on to ce. Moving them would hand over something not yet built.
struct Rapi {
    Folders f;
    CountingCe ce{f.kartex2(QString())};
    ModRapi rapi{ce};
    FakeProgress progress;
    ScopedFakeUi ui;
};

// Ends in a backslash so that a file name or a pattern can be appended directly. The tests reach
// the same folder on the PC side with forward slashes.
const QString kNeu = QStringLiteral("Program Files\\Wegmate\\Neu\\");

}  // namespace

// The numbers show blocks of 2048 bytes and a progress value after a block only while more is to
// come. 5000 bytes take three writes: 2048 * 100 / 5000 gives 40, 4096 * 100 / 5000 gives 81, and
// the last block reports nothing. 2049 bytes give 99, and an empty file is created without a
// write.
TEST(ModRapi, CopyToTheDeviceInBlocks) {
    const struct {
        int size;
        int writes;
        std::vector<int> progress;
    } rows[] = {{0, 0, {}}, {2048, 1, {}}, {2049, 2, {99}}, {5000, 3, {40, 81}}};
    for (const auto &r : rows) {
        Rapi t;
        const QByteArray bytes(r.size, 'x');
        writeFile(t.f.rcv(QStringLiteral("a.ovd")), bytes);
        ASSERT_TRUE(t.rapi.Rapi_Connect());
        EXPECT_TRUE(t.rapi.Rapi_CopyToDevice(t.f.rcv(QStringLiteral("a.ovd")), kNeu + "a.ovd"));
        EXPECT_EQ(t.ce.writes, r.writes) << r.size;
        EXPECT_EQ(t.progress.values, r.progress) << r.size;
        EXPECT_EQ(readFile(t.f.kartex2(QStringLiteral("Program Files/Wegmate/Neu/a.ovd"))), bytes);
        EXPECT_TRUE(t.ui.messages().empty());
    }
}

TEST(ModRapi, CopyToTheDeviceSaysWhatWentWrongAndLeavesNoPart) {
    const struct {
        const char *name;
        std::function<void(Rapi &)> setUp;
        quint32 error;
        QString text;
        QByteArray device;  // the device file afterwards
    } rows[] = {
        {"file there",
         [](Rapi &t) { writeFile(t.f.kartex2("Program Files/Wegmate/Neu/A.OVD"), "old"); },
         CE_ERROR_FILE_EXISTS,
         QStringLiteral("Auf der Kartex2 gibt es bereits eine Datei mit diesem Namen."), "old"},
        {"disk full", [](Rapi &t) { t.ce.faults.freeSpace = 3000; }, CE_ERROR_DISK_FULL,
         QStringLiteral("Der Speicher der Kartex2 ist voll."), "<missing>"},
        {"link broken", [](Rapi &t) { t.ce.faults.disconnectAfterBytes = 2100; },
         CE_ERROR_NOT_CONNECTED,
         QStringLiteral("Die Verbindung zur Kartex2 brach während der Übertragung ab."),
         "<missing>"},
        {"device refuses", [](Rapi &t) { t.ce.faults.failing << CeOp::CreateFile; },
         CE_ERROR_ACCESS_DENIED,
         QStringLiteral("Die Kartex2 ist schreibgeschützt (Zugriff verweigert)."), "<missing>"},
    };
    for (const auto &r : rows) {
        Rapi t;
        writeFile(t.f.rcv(QStringLiteral("a.ovd")), QByteArray(5000, 'x'));
        r.setUp(t);
        ASSERT_TRUE(t.rapi.Rapi_Connect());
        quint32 error = 0;
        EXPECT_FALSE(
            t.rapi.Rapi_CopyToDevice(t.f.rcv(QStringLiteral("a.ovd")), kNeu + "a.ovd", &error))
            << r.name;
        EXPECT_EQ(error, r.error) << r.name;
        EXPECT_EQ(rapiErrorText(error, QStringLiteral("Program Files\\Wegmate\\Neu")), r.text)
            << r.name;
        EXPECT_TRUE(t.ui.messages().empty()) << "the caller tells: " << r.name;
        // The PC's file system may tell upper from lower case, so the file is looked up in the
        // spelling it was created with.
        const QString dev = t.f.kartex2(r.device == "old" ? "Program Files/Wegmate/Neu/A.OVD"
                                                          : "Program Files/Wegmate/Neu/a.ovd");
        EXPECT_EQ(readFile(dev), r.device) << r.name;
        EXPECT_EQ(
            QDir(t.f.kartex2("Program Files/Wegmate/Neu")).entryList(QDir::Files | QDir::Hidden),
            QStringList(r.device == "old" ? QStringList{"A.OVD"} : QStringList{}))
            << "no part of a file stays: " << r.name;
    }
    Rapi t;
    ASSERT_TRUE(t.rapi.Rapi_Connect());
    // Starts at 99 so that the 0 expected below proves the function wrote it. An error of 0 with a
    // false result tells the caller that the fault lies on the PC side.
    quint32 error = 99;
    EXPECT_FALSE(
        t.rapi.Rapi_CopyToDevice(t.f.rcv(QStringLiteral("nix.ovd")), kNeu + "a.ovd", &error));
    EXPECT_EQ(error, 0u) << "the PC file cannot be read";
    EXPECT_FALSE(t.rapi.Rapi_CopyToDevice(t.f.rcv(QStringLiteral("nix.ovd")), "..\\x"));
}

// 3000 bytes arrive as 2048 and 952, giving 68 and 100 percent. With the link cut after 2500 bytes
// the part that still came counts, 2500 * 100 / 3000 = 83, yet the old local file must keep its
// content. An empty device file is a success and does replace it.
TEST(ModRapi, CopyFromTheDeviceReplacesTheLocalFileOnlyWhenWhole) {
    const struct {
        const char *name;
        int size;
        qint64 breakAfter;
        int result;
        std::vector<int> progress;
    } rows[] = {
        {"empty", 0, -1, 0, {}},
        {"two blocks", 3000, -1, 0, {68, 100}},
        {"link broken", 3000, 2500, -1, {68, 83}},
    };
    for (const auto &r : rows) {
        Rapi t;
        const QByteArray bytes(r.size, 'd');
        writeFile(t.f.kartex2(QStringLiteral("Program Files/Wegmate/Neu/a.ovd")), bytes);
        writeFile(t.f.rcv(QStringLiteral("a.ovd")), "previous");
        t.ce.faults.disconnectAfterBytes = r.breakAfter;
        ASSERT_TRUE(t.rapi.Rapi_Connect());
        EXPECT_EQ(
            t.rapi.Rapi_CopyFromDevice(kNeu + "a.ovd", t.f.rcv(QStringLiteral("a.ovd")), r.size),
            r.result)
            << r.name;
        EXPECT_EQ(readFile(t.f.rcv(QStringLiteral("a.ovd"))), r.result == 0 ? bytes : "previous")
            << r.name;
        EXPECT_EQ(t.progress.values, r.progress) << r.name;
        EXPECT_EQ(QDir(t.f.rcv(QString())).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << "no temporary file left behind: " << r.name;
    }
    Rapi t;
    ASSERT_TRUE(t.rapi.Rapi_Connect());
    EXPECT_EQ(t.rapi.Rapi_CopyFromDevice(kNeu + "nix.ovd", t.f.rcv(QStringLiteral("nix.ovd")), 0),
              -1);
    EXPECT_FALSE(QFileInfo::exists(t.f.rcv(QStringLiteral("nix.ovd"))));
}

TEST(ModRapi, ConnectionTestFindsTheWegmateFolder) {
    const struct {
        const char *name;
        std::function<void(Rapi &)> setUp;
        bool connected;
        const char *folder;
    } rows[] = {
        {"Program Files", [](Rapi &) {}, true, "Program Files\\Wegmate"},
        {"elsewhere", [](Rapi &t) { QDir(t.f.kartex2("Program Files")).removeRecursively(); }, true,
         "Programme\\Wegmate"},
        {"no device", [](Rapi &t) { QDir(t.f.kartex2(QString())).removeRecursively(); }, false,
         "vorher"},
    };
    for (const auto &r : rows) {
        Rapi t;
        r.setUp(t);
        // A value that no search would give: it shows that the folder name stays untouched when
        // there is no device.
        QString folder = QStringLiteral("vorher");
        EXPECT_EQ(IsKartex2_Connected(t.rapi, folder), r.connected) << r.name;
        EXPECT_EQ(folder, QString::fromLatin1(r.folder)) << r.name;
        // The version query serves as a probe: it fails once the connection is closed, so a
        // connection left open by the test function shows up here.
        CeOsVersionInfo v;
        EXPECT_FALSE(t.ce.CeGetVersionEx(v)) << "disconnected again: " << r.name;
    }
}

TEST(ModRapi, ListingMarksFilesReceivedInTheSameMinute) {
    const QString saved = Programm.sDateTimeFormat;
    Programm.sDateTimeFormat = QStringLiteral("dd.MM.yy HH:mm");
    Rapi t;
    // The device files carry second 42. A local copy of 14:07:01 falls in the same minute and
    // counts as received, one of 14:06:59 does not. The sizes differ on purpose (5 bytes and 1),
    // as only the minute decides.
    const QDateTime dev(QDate(2024, 3, 5), QTime(14, 7, 42));
    writeFile(t.f.kartex2(QStringLiteral("Program Files/Wegmate/Neu/Grün.ovd")), "12345", dev);
    writeFile(t.f.kartex2(QStringLiteral("Program Files/Wegmate/Neu/b.ovd")), "", dev);
    writeFile(t.f.kartex2(QStringLiteral("Program Files/Wegmate/Neu/c.ovd")), "", dev);
    writeFile(t.f.rcv(QStringLiteral("Grün.ovd")), "1", QDateTime(dev.date(), QTime(14, 7, 1)));
    writeFile(t.f.rcv(QStringLiteral("b.ovd")), "1", QDateTime(dev.date(), QTime(14, 6, 59)));
    const DeviceListing l = listKartex2Files(t.rapi, kNeu + "*.ovd", receiveFolder());
    ASSERT_EQ(l.rows.size(), 3);
    EXPECT_EQ(l.rows[0].name, QStringLiteral("Grün.ovd"));
    EXPECT_EQ(l.rows[0].size, QStringLiteral("5"));
    EXPECT_EQ(l.rows[0].date, QStringLiteral("05.03.24 14:07"));
    EXPECT_TRUE(l.rows[0].received);
    EXPECT_EQ(l.rows[1].size, QStringLiteral("0"));
    EXPECT_FALSE(l.rows[1].received) << "one second across the minute";
    EXPECT_FALSE(l.rows[2].received) << "no local copy";
    EXPECT_TRUE(
        listKartex2Files(t.rapi, "Programme\\Wegmate\\Neu\\*.ovd", receiveFolder()).rows.isEmpty());
    Programm.sDateTimeFormat = saved;
}

TEST(ModRapi, DeviceNamesEnterLocalPathsOnlyAsPlainNames) {
    Folders f;
    NamingCe ce(f.kartex2(QString()));
    ModRapi rapi(ce);
    ce.names = {
        QStringLiteral(".."),           QStringLiteral("..\\x.ovd"),
        QStringLiteral("../x.ovd"),     QStringLiteral("gut.ovd"),
        QString(300, QLatin1Char('a')), QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")};
    const DeviceListing l = listKartex2Files(rapi, kNeu + "*.ovd", receiveFolder());
    QStringList names;
    for (const auto &row : l.rows)
        names << row.name;
    // The zero ends the name ("a"); 259 units are a name too long for a local file.
    EXPECT_EQ(names, QStringList({"gut.ovd", "a"}));
    EXPECT_EQ(namesOf(l.skipped),
              QStringList({"..", "..\\x.ovd", "../x.ovd", QString(259, QLatin1Char('a'))}));

    // The fixed seed makes a failing name come up again in the next run.
    QRandomGenerator rng(58);
    const QString alphabet = QStringLiteral("./\\ .:aü€") + QChar(u'\0');
    for (int round = 0; round < 300; ++round) {
        QString name;
        // Builds names of 0 to 7 characters, three in four from the alphabet of separators, dots,
        // blanks and the zero. The others stay below 0xD7FF, so no half of a surrogate pair
        // occurs.
        for (int i = int(rng.bounded(8)); i > 0; --i)
            name += rng.bounded(4) ? alphabet[int(rng.bounded(alphabet.size()))]
                                   : QChar(char16_t(rng.bounded(1, 0xD7FF)));
        ce.names = {name};
        for (const auto &row : listKartex2Files(rapi, kNeu + "*.ovd", receiveFolder()).rows)
            EXPECT_EQ(QFileInfo(QDir::cleanPath(receiveFolder() + row.name)).path(),
                      QDir::cleanPath(receiveFolder()));
    }
}

/*
 * Runs Kartex2Files against a device that is really a PC folder: ModRapi talks to FolderCeRemote,
 * which serves that folder and can be told to fail. Gen2 joins such a device with a small site, a
 * fake user and a temporary folder of its own. A test lays out files and queues answers, starts a
 * send, receive or delete, and then reads the folders and the messages. The recurring rule is that
 * a failed run leaves the previous files as they were and tells the user why.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "exchange/Messdateiexport.h"
#include "handheld/Kartex2Files.h"
#include "handheld/ModRapi.h"
#include "handheld/device/FolderCeRemote.h"
#include "handheld/tests/Devices.h"
#include "handheld/tests/SendFixture.h"
#include "sitedb/Meldungen.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedFolderAccess.h"

using namespace kartex;
using namespace handheld_test;

namespace {

const QString kWegmate = QStringLiteral("Program Files\\Wegmate");

// A second-generation device with its storage card's backup folder, over
// a small site with one object "L1" (file "NORD").
struct Gen2 {
    // The order of the members matters: ce is built from f, rapi from ce and tmp from f.app, and
    // members are initialised in the order of their declaration.
    Folders f;
    Site site;
    FolderCeRemote ce{f.kartex2(QString())};
    ModRapi rapi{ce};
    testsupport::FakeProgress progress;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices main;
    qint32 object = 0;

    // The temporary files of the run go to a folder of the test.
    QByteArray tmpBefore = qgetenv("TMPDIR");
    QString tmp = f.app.filePath("tmp");

    // tmpBefore has already read the old TMPDIR when this body runs, so it can be overwritten
    // here. The folder is made first, since no temporary file can be created in one that does not
    // exist.
    Gen2() {
        QDir().mkpath(tmp);
        qputenv("TMPDIR", QFile::encodeName(tmp));
        QDir().mkpath(f.kartex2("Compact Flash/Wegmate/Backup"));
        object = site.object(site.area("Nord"), "L1", "NORD");
        site.point(object, "1");
        site.point(object, "2");
    }
    // A null value means TMPDIR was not set at all, which differs from set but empty. Later tests
    // in the same process must find it as it was.
    ~Gen2() {
        if (tmpBefore.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpBefore);
    }
    QString neu(const QString &name) const {
        return f.kartex2("Program Files/Wegmate/Neu/" + name);
    }
    QString card(const QString &name) const {
        return f.kartex2("Compact Flash/Wegmate/Backup/" + name);
    }
    SendEntry mask() const {
        SendEntry e;
        e.objectId = object;
        e.objectName = QStringLiteral("L1");
        e.file = QStringLiteral("NORD");
        return e;
    }
    void send(const SendEntry &e) {
        Kartex2Files(rapi, kWegmate).sendFiles({e}, SendTab::Masken, 0);
    }
    // Every file below `folder`, relative, sorted.
    static QStringList files(const QString &folder) {
        QStringList r;
        // Hidden files count too, so a hidden leftover cannot pass an emptiness check.
        // QDirIterator promises no order, hence the sort.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            r << QDir(folder).relativeFilePath(it.next());
        r.sort();
        return r;
    }
    QStringList tempFiles() const { return files(tmp); }
};

}  // namespace

// The creation date of wegmate.vb decides: 30 September 2008 is refused, 1 October accepted. 31
// December 2007 shows that the year counts before the month, as month 12 alone would pass. Without
// the file there is no date to object to, and the send goes ahead.
TEST(Kartex2Files, TheWegmateProgramMustBeFromOctober2008On) {
    const struct {
        QDate created;  // invalid: no "wegmate.vb"
        bool sent;
    } rows[] = {
        {QDate(2008, 9, 30), false},
        {QDate(2008, 10, 1), true},
        {QDate(2007, 12, 31), false},
        {QDate(), true},
    };
    for (const auto &r : rows) {
        Gen2 g;
        if (r.created.isValid()) {
            writeFile(g.f.kartex2("Program Files/Wegmate/wegmate.vb"), "exe");
            // 23:30 UTC on 30 September is already 00:30 on 1 October one hour further east, so a
            // check by the local date there would let the first row through.
            ASSERT_TRUE(g.ce.setCreationTime(kWegmate + "\\wegmate.vb",
                                             QDateTime(r.created, QTime(23, 30), Qt::UTC)));
        }
        g.send(g.mask());
        EXPECT_EQ(QFileInfo::exists(g.neu("NORD.ovd")), r.sent)
            << r.created.toString().toStdString();
        EXPECT_EQ(QFileInfo::exists(g.card("NORD.ovd")), r.sent)
            << r.created.toString().toStdString();
        if (!r.sent) {
            ASSERT_EQ(g.ui.messages().size(), 1u);
            EXPECT_EQ(g.ui.last().text, Meldung_Bauen(meldung::Kartex2Version, QString()).text);
        } else {
            EXPECT_TRUE(g.ui.messages().empty()) << r.created.toString().toStdString();
        }
        EXPECT_TRUE(g.tempFiles().isEmpty()) << r.created.toString().toStdString();
        // The last call counts: even a refused send has to end with the main window's timer on.
        EXPECT_EQ(g.main.calls.back(), QStringLiteral("setTimerEnabled(1)"));
    }
}

// With yes, the old file moves to NORD_1.ovd and pushes out the "uralt" that was there, so one
// older generation survives. With no, both the device and the card keep what they had.
TEST(Kartex2Files, AFileOnTheDeviceIsReplacedOnlyWhenTheUserAgrees) {
    const struct {
        int answer;
        QStringList neu;
        QByteArray current;
    } rows[] = {
        {platform::ID_YES, {"NORD.ovd", "NORD_1.ovd"}, "new"},
        {platform::ID_NO, {"NORD.ovd", "NORD_1.ovd"}, "alt"},
    };
    for (const auto &r : rows) {
        Gen2 g;
        writeFile(g.neu("NORD.ovd"), "alt");
        writeFile(g.neu("NORD_1.ovd"), "uralt");
        writeFile(g.card("NORD.ovd"), "alte Sicherung");
        g.ui.answer(r.answer);
        g.send(g.mask());
        ASSERT_EQ(g.ui.messages().size(), 1u);
        EXPECT_EQ(g.ui.last().text, Meldung_Bauen(meldung::Kartex2DateiVorhanden, "NORD.ovd").text);
        // The names are the same after either answer, so this rules out extra files such as
        // NORD_2.ovd; the contents below tell the two cases apart.
        EXPECT_EQ(QDir(g.neu(QString())).entryList(QDir::Files, QDir::Name), r.neu);
        if (r.answer == platform::ID_YES) {
            EXPECT_TRUE(readFile(g.neu("NORD.ovd")).startsWith("V3.4"));
            EXPECT_EQ(readFile(g.neu("NORD_1.ovd")), "alt");
            EXPECT_EQ(readFile(g.card("NORD.ovd")), readFile(g.neu("NORD.ovd")));
        } else {
            EXPECT_EQ(readFile(g.neu("NORD.ovd")), "alt");
            EXPECT_EQ(readFile(g.neu("NORD_1.ovd")), "uralt");
            EXPECT_EQ(readFile(g.card("NORD.ovd")), "alte Sicherung");
        }
        EXPECT_TRUE(g.tempFiles().isEmpty());
    }
}

// The user agrees to the replacement, but the space runs out. The old file must still bear its own
// name, with no NORD_1.ovd beside it, and the card must not receive a backup of a file that did
// not arrive.
TEST(Kartex2Files, AFullDeviceKeepsTheOldFileAndTheOldBackup) {
    Gen2 g;
    writeFile(g.neu("NORD.ovd"), "alt");
    writeFile(g.card("NORD.ovd"), "alte Sicherung");
    g.ce.faults.freeSpace = 10;
    g.ui.answer(platform::ID_YES);
    g.send(g.mask());
    EXPECT_EQ(QDir(g.neu(QString())).entryList(QDir::Files), QStringList({"NORD.ovd"}));
    EXPECT_EQ(readFile(g.neu("NORD.ovd")), "alt");
    EXPECT_EQ(readFile(g.card("NORD.ovd")), "alte Sicherung");
    const QStringList texts = g.ui.messageTexts();
    ASSERT_EQ(texts.size(), 2) << "the question, then what did not go";
    EXPECT_EQ(texts.last(), QStringLiteral("Folgende Dateien konnten nicht zur Kartex2 übertragen "
                                           "werden:\r\n\r\nNORD.ovd: Die Datei \"Program "
                                           "Files\\Wegmate\\Neu\\NORD.ovd\" konnte nicht auf die "
                                           "Kartex2 geschrieben werden. Der Speicher der Kartex2 "
                                           "ist voll. Die bisherige Datei ist unverändert."));
    EXPECT_TRUE(g.tempFiles().isEmpty());
}

// A device whose folders take no file says so by name; nothing is left on
// it or on the PC.
TEST(Kartex2Files, AReadOnlyDeviceIsNamedAsSuch) {
    Gen2 g;
    {
        testsupport::ScopedFolderAccess schreibgeschuetzt(
            g.f.kartex2(QString()), testsupport::ScopedFolderAccess::ReadOnly);
        // If the restriction did not take hold, the send could succeed and the checks below would
        // prove nothing.
        ASSERT_TRUE(schreibgeschuetzt.wirksam());
        g.send(g.mask());
    }
    EXPECT_EQ(g.ui.messageTexts(),
              QStringList{QStringLiteral(
                  "Folgende Dateien konnten nicht zur Kartex2 übertragen werden:\r\n\r\n"
                  "NORD.ovd: Die Datei \"Program Files\\Wegmate\\Neu\\NORD.ovd\" konnte nicht "
                  "auf die Kartex2 geschrieben werden. Die Kartex2 ist schreibgeschützt "
                  "(Zugriff verweigert).")});
    EXPECT_TRUE(QDir(g.neu(QString())).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(g.tempFiles().isEmpty());
}

TEST(Kartex2Files, ASeriesGoesAsItsValuesAndAMissingFolderIsMade) {
    Gen2 g;
    QDir(g.neu(QString())).removeRecursively();
    SendEntry e = g.mask();
    e.seriesId = g.site.series("Herbst", "2025-10-01 00:00:00");
    e.title = QStringLiteral("Herbst");
    e.date = QStringLiteral("01.10.25");
    e.day = QDate(2025, 10, 1);
    Kartex2Files(g.rapi, kWegmate).sendFiles({e}, SendTab::Messreihen, 0);
    const QByteArray sent = readFile(g.neu("NORD.ovd"));
    // The entry carries the short date "01.10.25" as well as the day; in the file the date has a
    // four-digit year and a line of its own.
    EXPECT_TRUE(sent.contains("\r\n01.10.2025\r\n")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("Herbst"));
}

// A received file is marked in the next listing once it is imported; one
// whose import was cancelled at the date question stays on the PC unmarked.
TEST(Kartex2Files, AReceivedFileIsMarkedInTheNextListingOnceImported) {
    for (const bool abbrechen : {false, true}) {
        SCOPED_TRACE(abbrechen ? "cancelled" : "imported");
        Gen2 g;
        const QString pattern = kWegmate + "\\Neu\\*.ovd";
        const QDateTime written(QDate(2025, 3, 4), QTime(9, 41, 17));
        ASSERT_TRUE(exchange::Export_Messdatei(g.object, g.neu("NORD.ovd"), "04.03.25", "Feld", 0,
                                               0, exchange::Messdateiinhalt::Leerformular));
        const QByteArray device = readFile(g.neu("NORD.ovd"));
        writeFile(g.neu("NORD.ovd"), device, written);
        writeFile(g.f.rcv("NORD.ovd"), "vorher");
        // A file of the same name already lies on the PC, yet the row is unmarked: the name alone
        // does not make a file received.
        ASSERT_FALSE(listKartex2Files(g.rapi, pattern, g.f.rcv(QString())).rows[0].received);
        DeviceFileRow row;
        row.name = QStringLiteral("NORD.ovd");
        row.size = QStringLiteral("10");
        // The import asks for the date first and the title second. A null text cancels the first
        // question, and the import ends there.
        g.ui.answerText(abbrechen ? QString() : QStringLiteral("05.03.2025"))
            .answerText(QStringLiteral("Feld"));
        Kartex2Files(g.rapi, kWegmate).receiveFiles({row}, pattern, g.f.rcv(QString()));
        EXPECT_EQ(readFile(g.f.rcv("NORD.ovd")), device);
        EXPECT_EQ(readFile(g.f.rcv("NORD_1.ovd")), "vorher");
        EXPECT_EQ(listKartex2Files(g.rapi, pattern, g.f.rcv(QString())).rows[0].received,
                  !abbrechen);
        // The one object with file name "NORD" imports it: its date is asked.
        EXPECT_GE(g.ui.count(testsupport::UiCall::InputBox), 1);
    }
}

// The device breaks off after 3000 of 5000 bytes. The earlier copy must keep its name and content,
// with no partial file and no NORD_1.ovd beside it, and no import question may come up.
TEST(Kartex2Files, AFailedReceiveKeepsThePreviousFile) {
    Gen2 g;
    writeFile(g.neu("NORD.ovd"), QByteArray(5000, 'n'));
    writeFile(g.f.rcv("NORD.ovd"), "vorher");
    g.ce.faults.disconnectAfterBytes = 3000;
    DeviceFileRow row;
    row.name = QStringLiteral("NORD.ovd");
    row.size = QStringLiteral("5000");
    Kartex2Files(g.rapi, kWegmate)
        .receiveFiles({row}, kWegmate + "\\Neu\\*.ovd", g.f.rcv(QString()));
    EXPECT_EQ(Gen2::files(g.f.rcv(QString())), QStringList({"NORD.ovd"}));
    EXPECT_EQ(readFile(g.f.rcv("NORD.ovd")), "vorher");
    EXPECT_EQ(g.ui.count(testsupport::UiCall::InputBox), 0);
    ASSERT_EQ(g.ui.messages().size(), 1u);
    EXPECT_TRUE(
        g.ui.last().text.endsWith("\r\n\r\nNORD.ovd: Die Kartex2 hat die Datei nicht geliefert."));
}

// A.BAK goes although only A.ovd was chosen. B.ovd shows that the chosen name decides and not the
// listing pattern, which matches B.ovd as well.
TEST(Kartex2Files, DeleteTakesTheBakCompanion) {
    Gen2 g;
    for (const char *n : {"A.ovd", "A.BAK", "B.ovd"})
        writeFile(g.neu(n), "x");
    Kartex2Files(g.rapi, kWegmate).deleteFiles({rowOf("A.ovd")}, kWegmate + "\\Neu\\*.ovd");
    EXPECT_EQ(QDir(g.neu(QString())).entryList(QDir::Files), QStringList({"B.ovd"}));
}

// None of these can be a file name in "Neu": "..\X" climbs out of the folder, "A/B" holds a
// separator, "" leaves no name and "*" is a wildcard. The refusal must come before a file is
// written.
TEST(Kartex2Files, FileNamesThatLeaveTheFolderAreRefused) {
    for (const char *name : {"..\\X", "A/B", "", "*"}) {
        Gen2 g;
        SendEntry e = g.mask();
        e.file = QString::fromLatin1(name);
        g.send(e);
        ASSERT_EQ(g.ui.messages().size(), 1u) << name;
        EXPECT_TRUE(g.ui.last().text.startsWith("Der Kartex-Dateiname '")) << name;
        EXPECT_EQ(Gen2::files(g.f.app.filePath(QString())).filter(".ovd"), QStringList()) << name;
    }
}

// Two entries but one message: the failure to connect ends the run instead of being reported for
// each file.
TEST(Kartex2Files, ALostConnectionIsToldOnceAndEndsTheSend) {
    Gen2 g;
    g.ce.faults.failing << CeOp::Connect;
    Kartex2Files(g.rapi, kWegmate).sendFiles({g.mask(), g.mask()}, SendTab::Masken, 0);
    ASSERT_EQ(g.ui.messages().size(), 1u);
    EXPECT_EQ(g.ui.last().text, Meldung_Bauen(meldung::Kartex2Verbindung, QString()).text);
    EXPECT_EQ(g.main.calls.back(), QStringLiteral("setTimerEnabled(1)"));
    EXPECT_TRUE(g.tempFiles().isEmpty());
}

namespace {

// A device whose reads end early without an error.
struct ShortReadingCe : FolderCeRemote {
    using FolderCeRemote::FolderCeRemote;
    qint64 left = 1000;
    // Cuts the request, not the answer. With 1000 left, a read for 4096 bytes is passed on as 1000
    // and the next one as 0, which succeeds with nothing read and so looks like the normal end of
    // the file.
    bool CeReadFile(CeHandle file, char *buffer, qint32 size, qint32 &read) override {
        const bool ok =
            FolderCeRemote::CeReadFile(file, buffer, qint32(qMin<qint64>(size, left)), read);
        left -= read;
        return ok;
    }
};

}  // namespace

TEST(Kartex2Files, AFileThatArrivesShorterThanTheDeviceFileIsNeitherKeptNorImported) {
    Gen2 g;
    // A second device over the same folder as g.ce; g still lends its folders, site and fake user.
    ShortReadingCe ce(g.f.kartex2(QString()));
    ModRapi rapi(ce);
    writeFile(g.neu("NORD.ovd"), QByteArray(5000, 'n'));
    writeFile(g.f.rcv("NORD.ovd"), "vorher");
    Kartex2Files(rapi, kWegmate)
        .receiveFiles({rowOf("NORD.ovd", 5000)}, kWegmate + "\\Neu\\*.ovd", g.f.rcv(QString()));
    // No read reported an error, so it takes a comparison with the 5000 bytes of the device file
    // to notice the loss. The short copy must not replace the old one.
    EXPECT_EQ(Gen2::files(g.f.rcv(QString())), QStringList({"NORD.ovd"}));
    EXPECT_EQ(readFile(g.f.rcv("NORD.ovd")), "vorher");
    EXPECT_EQ(g.ui.count(testsupport::UiCall::InputBox), 0);
    ASSERT_EQ(g.ui.messages().size(), 1u);
    EXPECT_TRUE(g.ui.last().text.endsWith("NORD.ovd: Die Datei ist 1000 statt 5000 Bytes lang."))
        << g.ui.last().text.toStdString();
}

// A device without its Wegmate folder (neither "Program Files\Wegmate" nor
// "Programme\Wegmate"): the send cannot make the folder "Neu" and tells
// which folder the device misses; nothing is written on it.
TEST(Kartex2Files, ADeviceWithoutItsFolderIsToldWhichFolderIsMissing) {
    Gen2 g;
    ASSERT_TRUE(QDir(g.f.kartex2("Program Files")).removeRecursively());
    QString wegmate;
    // The connection still counts as made, and wegmate comes back as the German path although
    // neither folder exists.
    ASSERT_TRUE(IsKartex2_Connected(g.rapi, wegmate));
    ASSERT_EQ(wegmate, QStringLiteral("Programme\\Wegmate"));
    const QStringList vorher = Gen2::files(g.f.kartex2(QString()));
    Kartex2Files(g.rapi, wegmate).sendFiles({g.mask()}, SendTab::Masken, 0);
    EXPECT_EQ(Gen2::files(g.f.kartex2(QString())), vorher);
    ASSERT_EQ(g.ui.messages().size(), 1u);
    EXPECT_EQ(g.ui.last().text,
              QStringLiteral("Folgende Dateien konnten nicht zur Kartex2 übertragen werden:\r\n\r\n"
                             "NORD.ovd: Die Datei \"Programme\\Wegmate\\Neu\\NORD.ovd\" konnte "
                             "nicht auf die Kartex2 geschrieben werden. Der Ordner "
                             "\"Programme\\Wegmate\\Neu\" fehlt auf der Kartex2."));
}

/*
 * Runs KartexFiles against a first-generation device that is really a PC folder: KartexLink talks
 * to FolderHcom, which serves the folder behind a port and can be told to fail or fall silent.
 * Gen1 connects the link before a test starts. A receive works from rows listed beforehand, while
 * a send works from entries that name objects of the site. Results are read from the device
 * folder, the receive folder, the messages of the fake user and the calls noted by the fake main
 * window.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSqlQuery>

#include "exchange/Messdateiexport.h"
#include "handheld/KartexFiles.h"
#include "handheld/device/FolderHcom.h"
#include "handheld/tests/Devices.h"
#include "handheld/tests/SendFixture.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"

using namespace kartex;
using namespace handheld_test;

namespace {

const QDateTime kDeviceTime(QDate(2024, 3, 5), QTime(14, 7, 42));

// Notes the main window's last timer call whenever a file goes out.
struct TimerWatch : FolderHcom {
    // Must be set before the first file goes out, since HCOMTransmitFile() reads through it. Gen1
    // does so in its constructor body, because its main is declared after hcom.
    testsupport::FakeMainServices *main = nullptr;
    QStringList timerAtTransmit;
    // Walks the calls so far and keeps the latest one about the timer; an empty text means there
    // was none. It is noted before the base class transmits, so it tells the state in which the
    // transfer begins.
    qint32 HCOMTransmitFile(qint32 ch, const QString &pcPath) override {
        QString last;
        for (const QString &c : main->calls) {
            if (c.startsWith(QLatin1String("setTimerEnabled")))
                last = c;
        }
        timerAtTransmit << last;
        return FolderHcom::HCOMTransmitFile(ch, pcPath);
    }
};

// A first-generation device on COM1, connected, over a small site.
struct Gen1 {
    Folders f;
    Site site;
    TimerWatch hcom;
    KartexLink link{hcom};
    testsupport::FakeProgress progress;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices main;

    // The port gets its folder before the link looks for a device, and what connecting told the
    // user is dropped so that a test counts just its own messages. The check is an EXPECT because
    // gtest's ASSERT macros cannot be used in a constructor.
    Gen1() {
        hcom.main = &main;
        hcom.setPortFolder(1, f.kartex(QString()));
        EXPECT_TRUE(link.Connect_Kartex());
        link.sDevicePath = QStringLiteral("C:\\OVIN\\NEU\\*.ovd");
        ui.clear();
    }
    // Turns the timer calls into a string of digits: "setTimerEnabled(" is 16 characters long, so
    // index 16 is the argument. Off and then on again gives "01".
    QString timerCalls() const {
        QStringList t;
        for (const QString &c : main.calls) {
            if (c.startsWith(QLatin1String("setTimerEnabled")))
                t << c.mid(16, 1);
        }
        return t.join(QString());
    }
    // The rows of the listed folder with these names, as the dialog hands
    // them to a run.
    QList<DeviceFileRow> listed(const QStringList &names) {
        // Lists the folder in link.sDevicePath, so that path must be set first. The rows come back
        // in the order of the names asked for, not of the listing, and a name must match exactly,
        // upper case included.
        const DeviceListing listing = link.listFiles(f.rcv(QString()), true);
        QList<DeviceFileRow> rows;
        for (const QString &n : names) {
            for (const DeviceFileRow &r : listing.rows) {
                if (r.name == n)
                    rows << r;
            }
        }
        EXPECT_EQ(rows.size(), names.size()) << names.join(' ').toStdString();
        return rows;
    }
    // No temporary receive folder is left.
    QStringList rcvEntries() const {
        return QDir(f.rcv(QString()))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

SendEntry maskOf(qint32 object, const QString &file) {
    SendEntry e;
    e.objectId = object;
    e.file = file;
    e.objectName = QStringLiteral("Objekt");
    return e;
}

}  // namespace

// A_1.ovd and A_2.ovd are taken, so the older A.OVD moves to A_3.ovd and the numbered copies stay
// as they are. The new file then takes the name that became free.
TEST(KartexFiles, ReceiveKeepsTheOlderCopyUnderTheNextFreeNumber) {
    Gen1 g;
    writeFile(g.f.kartex("OVIN/NEU/A.OVD"), "neu", kDeviceTime);
    writeFile(g.f.rcv("A.OVD"), "alt");
    writeFile(g.f.rcv("A_1.ovd"), "1");
    writeFile(g.f.rcv("A_2.ovd"), "2");
    KartexFiles(g.link).receiveFiles(g.listed({"A.OVD"}), g.f.rcv(QString()));
    EXPECT_EQ(readFile(g.f.rcv("A_3.ovd")), "alt");
    EXPECT_EQ(readFile(g.f.rcv("A.OVD")), "neu");
    EXPECT_EQ(readFile(g.f.rcv("A_1.ovd")), "1");
    EXPECT_EQ(g.rcvEntries(), QStringList({"A.OVD", "A_1.ovd", "A_2.ovd", "A_3.ovd"}));
    // No object claims "A": the copy stays, not marked as received.
    EXPECT_FALSE(isReceived(g.f.rcv(QString()), "A.OVD", kDeviceTime));
    ASSERT_EQ(g.ui.messages().size(), 1u);
    EXPECT_EQ(g.ui.last().text, Meldung_Bauen(meldung::KartexDateiOhneObjekt, "A").text);
    EXPECT_EQ(g.progress.texts.last(), QStringLiteral("Übertrage : A.OVD"));
}

// The listing shows the name in capitals, ü included, and the copy is named after the listing. The
// content passes unchanged.
TEST(KartexFiles, AFileWithUmlautsArrivesUnderItsWindowsName) {
    Gen1 g;
    writeFile(g.f.kartex("OVIN/NEU/Müller.ovd"), "ä", kDeviceTime);
    KartexFiles(g.link).receiveFiles(g.listed({"MÜLLER.OVD"}), g.f.rcv(QString()));
    EXPECT_EQ(g.rcvEntries(), QStringList({"MÜLLER.OVD"}));
    EXPECT_EQ(readFile(g.f.rcv("MÜLLER.OVD")), "ä");
}

// The number of objects with this file name decides: none or two give a message and no question,
// exactly one leads to the date question. The copy on the PC stays in each case, but a series
// appears and the file counts as received only once the date is given.
TEST(KartexFiles, AReceivedFileIsImportedOnlyIntoTheOneObjectClaimingIt) {
    const struct {
        const char *name;
        int claiming;
        int message;  // 0: imported, or cancelled at the date question
        const char *datum;
    } rows[] = {
        {"no object", 0, meldung::KartexDateiOhneObjekt, "02.04.2025"},
        {"one object", 1, 0, "02.04.2025"},
        {"one object, the date question cancelled", 1, 0, ""},
        {"two objects", 2, meldung::KartexDateiMehrdeutig, "02.04.2025"},
    };
    for (const auto &r : rows) {
        Gen1 g;
        const qint32 area = g.site.area("Nord");
        const qint32 quelle = g.site.object(area, "Quelle", "QUELLE");
        const qint32 p = g.site.point(quelle, "1");
        const qint32 reihe = g.site.series("Feldlauf", "2025-04-01 00:00:00");
        g.site.value(reihe, p, 1.25, "2025-04-01 00:00:00");
        ASSERT_TRUE(exchange::Export_Messdatei(quelle, g.f.kartex("OVIN/NEU/IMP.OVD"), "01.04.25",
                                               "Feldlauf", reihe, 0,
                                               exchange::Messdateiinhalt::Messreihe));
        qint32 ziel = 0;
        // The object stores "imp" while the file is called IMP.OVD, so the match has to ignore
        // case.
        for (int i = 0; i < r.claiming; ++i)
            ziel = g.site.object(area, QStringLiteral("Ziel%1").arg(i), "imp");
        if (r.claiming == 1)
            g.site.point(ziel, "1");
        // Queued in the order of the questions, date and then title. The title differs from the
        // exported "Feldlauf", so the query below finds the imported series alone.
        g.ui.answerText(QString::fromUtf8(r.datum)).answerText("Vom Handgerät");
        KartexFiles(g.link).receiveFiles(g.listed({"IMP.OVD"}), g.f.rcv(QString()));

        EXPECT_EQ(readFile(g.f.rcv("IMP.OVD")), readFile(g.f.kartex("OVIN/NEU/IMP.OVD"))) << r.name;
        QSqlQuery q(g.site.db.db());
        q.exec("SELECT COUNT(*) FROM Messreihen WHERE Titel = 'Vom Handgerät'");
        q.next();
        const bool importiert = r.message == 0 && *r.datum;
        EXPECT_EQ(q.value(0).toInt(), importiert ? 1 : 0) << r.name;
        // The list marks the file as received only when it was imported.
        const QDateTime geraet = QFileInfo(g.f.kartex("OVIN/NEU/IMP.OVD")).lastModified();
        EXPECT_EQ(isReceived(g.f.rcv(QString()), "IMP.OVD", geraet), importiert) << r.name;
        if (r.message) {
            ASSERT_EQ(g.ui.messages().size(), 1u) << r.name;
            EXPECT_EQ(g.ui.last().text, Meldung_Bauen(r.message, "IMP").text) << r.name;
            EXPECT_EQ(g.ui.count(testsupport::UiCall::InputBox), 0) << r.name;
        }
    }
}

// When the link breaks, B.OVD is listed as not received because of it, and lost() is true. When
// the device answers but refuses, each file gets its own refusal and lost() stays false. When the
// device falls silent, a message with another title takes the place of the list.
TEST(KartexFiles, AFailedReceiveKeepsThePreviousFileAndImportsNothing) {
    const struct {
        const char *name;
        std::function<void(HcomFaults &)> fault;
        bool lost;
        const char *told;  // the end of the list of files; empty: message 20
    } rows[] = {
        {"link breaks mid-file (210)", [](HcomFaults &f) { f.disconnectMidTransfer = true; }, true,
         "\r\n\r\nA.OVD: Die Verbindung zur Kartex brach während der Übertragung ab.\r\n"
         "B.OVD: Nicht empfangen: Die Verbindung zur Kartex ist unterbrochen."},
        {"the device refuses the file", [](HcomFaults &f) { f.failing << HcomOp::ReceiveFile; },
         false,
         "\r\n\r\nA.OVD: Die Kartex hat die Datei nicht geliefert.\r\n"
         "B.OVD: Die Kartex hat die Datei nicht geliefert."},
        {"transfer stands still", [](HcomFaults &f) { f.silentFrom = HcomOp::ReceiveFile; }, true,
         ""},
    };
    for (const auto &r : rows) {
        Gen1 g;
        // An object claims "A", so importing the failed file all the same would raise the date
        // question that is counted below.
        g.site.object(g.site.area("Nord"), "A", "A");
        writeFile(g.f.kartex("OVIN/NEU/A.OVD"), QByteArray(5000, 'n'), kDeviceTime);
        writeFile(g.f.kartex("OVIN/NEU/B.OVD"), "b", kDeviceTime);
        writeFile(g.f.rcv("A.OVD"), "alt");
        // Listed before the fault is set, as the listing goes over the same device.
        const QList<DeviceFileRow> rows = g.listed({"A.OVD", "B.OVD"});
        r.fault(g.hcom.faults);
        KartexFiles files(g.link);
        files.receiveFiles(rows, g.f.rcv(QString()));
        EXPECT_EQ(readFile(g.f.rcv("A.OVD")), "alt") << r.name;
        EXPECT_EQ(g.rcvEntries(), QStringList({"A.OVD"}))
            << r.name << ": no older copy, no temporary";
        EXPECT_EQ(g.ui.count(testsupport::UiCall::InputBox), 0) << r.name;
        EXPECT_EQ(files.lost(), r.lost) << r.name;
        ASSERT_EQ(g.ui.messages().size(), 1u) << r.name;
        if (!*r.told)
            EXPECT_EQ(g.ui.last().title, QStringLiteral("Kartex HCOM-Problem")) << r.name;
        else
            EXPECT_TRUE(g.ui.last().text.endsWith(QString::fromUtf8(r.told)))
                << r.name << g.ui.last().text.toStdString();
    }
}

// The chosen B.OVD takes B.BAK with it, while the pair of C stays. In the second row the path is
// "C:\OV.IN\NEU\B.OVD": cut at its first dot it would give "C:\OV.BAK", so the extension has to be
// replaced within the file name.
TEST(KartexFiles, DeleteTakesTheBakCompanionOfTheFileNameAndTheTypeMap) {
    const struct {
        const char *folder;
        const char *pattern;
    } rows[] = {
        {"OVIN/NEU", "C:\\OVIN\\NEU\\*.ovd"},
        // A dot in a folder name must not pick "C:\OV.BAK".
        {"OV.IN/NEU", "C:\\OV.IN\\NEU\\*.ovd"},
    };
    for (const auto &r : rows) {
        Gen1 g;
        const QString dir = QString::fromLatin1(r.folder) + QLatin1Char('/');
        for (const char *n : {"B.OVD", "B.BAK", "C.OVD", "C.BAK"})
            writeFile(g.f.kartex(dir + n), "x");
        writeFile(g.f.kartex("TYPEN.TXT"), "t");
        writeFile(g.f.kartex("OV.BAK"), "bleibt");
        g.link.sDevicePath = QString::fromLatin1(r.pattern);
        KartexFiles(g.link).deleteFiles({rowOf("B.OVD")});
        EXPECT_EQ(QDir(g.f.kartex(dir)).entryList(QDir::Files, QDir::Name),
                  QStringList({"C.BAK", "C.OVD"}))
            << r.folder;
        EXPECT_FALSE(QFileInfo::exists(g.f.kartex("TYPEN.TXT"))) << r.folder;
        EXPECT_TRUE(QFileInfo::exists(g.f.kartex("OV.BAK"))) << r.folder;
    }
}

// The tab decides folder and extension: masks go as .BEZ into NEU, series as .OVD into NEU and
// comparisons as .OVD into ALT.
TEST(KartexFiles, SendWritesIntoTheTabsFolderWithTheTimerOff) {
    const struct {
        SendTab tab;
        const char *landed;
    } rows[] = {
        {SendTab::Masken, "OVIN/NEU/OBJ1.BEZ"},
        {SendTab::Messreihen, "OVIN/NEU/OBJ1.OVD"},
        {SendTab::Vergleiche, "OVIN/ALT/OBJ1.OVD"},
    };
    for (const auto &r : rows) {
        Gen1 g;
        const qint32 o = g.site.object(g.site.area("Nord"), "Objekt", "OBJ1");
        const qint32 p = g.site.point(o, "1");
        SendEntry e = maskOf(o, "OBJ1");
        e.seriesId = g.site.series("R", "2025-01-01 00:00:00");
        g.site.value(e.seriesId, p, 2.0, "2025-01-01 00:00:00");
        writeFile(g.f.kartex("OVIN/NEU/TYPEN.TXT"), "t");
        writeFile(g.f.kartex("OVIN/ALT/TYPEN.TXT"), "t");
        KartexFiles(g.link).sendFiles({e}, r.tab, 0);
        EXPECT_TRUE(QFileInfo(g.f.kartex(r.landed)).size() > 0) << r.landed;
        const QString folder = QFileInfo(g.f.kartex(r.landed)).path();
        EXPECT_FALSE(QFileInfo::exists(folder + "/TYPEN.TXT")) << r.landed;
        // One element means that a single file was transmitted, with the timer off at that moment.
        // The "01" below shows that it was switched on again afterwards.
        EXPECT_EQ(g.hcom.timerAtTransmit, QStringList({"setTimerEnabled(0)"})) << r.landed;
        EXPECT_EQ(g.timerCalls(), "01") << r.landed;
        EXPECT_TRUE(g.ui.messages().empty()) << r.landed;
        EXPECT_TRUE(QDir(g.f.app.filePath(QString())).entryList({"*.BEZ", "*.OVD"}).isEmpty());
    }
}

// lost() tells a device that stopped answering from one that refuses. Silence sets it, at the
// folder as well as in the transfer; a missing folder or a full disk does not, as the link still
// works.
TEST(KartexFiles, AFailedSendSwitchesTheTimerOnAgain) {
    const struct {
        const char *name;
        std::function<void(Gen1 &)> fault;
        QString message;
        bool lost;
    } rows[] = {
        // Nothing goes into another folder: the folder is named.
        {"send folder missing", [](Gen1 &g) { QDir(g.f.kartex("OVIN/NEU")).removeRecursively(); },
         QStringLiteral("Kartex-Transfer"), false},
        {"device silent at the folder",
         [](Gen1 &g) { g.hcom.faults.silentFrom = HcomOp::SetDirectory; },
         QStringLiteral("Kartex HCOM-Problem"), true},
        // Told with the file it leaves incomplete.
        {"transfer stands still", [](Gen1 &g) { g.hcom.faults.silentFrom = HcomOp::TransmitFile; },
         QStringLiteral("Kartex-Transfer"), true},
        {"device refuses the file", [](Gen1 &g) { g.hcom.faults.diskFull = true; },
         QStringLiteral("Kartex-Transfer"), false},
    };
    for (const auto &r : rows) {
        Gen1 g;
        const qint32 o = g.site.object(g.site.area("Nord"), "Objekt", "OBJ1");
        g.site.point(o, "1");
        r.fault(g);
        KartexFiles files(g.link);
        // The same file goes in twice: whatever goes wrong, the user gets one message for the run
        // and not one for each entry.
        files.sendFiles({maskOf(o, "OBJ1"), maskOf(o, "OBJ1")}, SendTab::Masken, 0);
        EXPECT_EQ(g.timerCalls(), "01") << r.name;
        EXPECT_EQ(files.lost(), r.lost) << r.name;
        ASSERT_EQ(g.ui.messages().size(), 1u) << r.name;
        EXPECT_EQ(g.ui.last().title, r.message) << r.name;
        EXPECT_FALSE(QFileInfo::exists(g.f.kartex("OVIN/NEU/OBJ1.BEZ"))) << r.name;
    }
}

// The main window shows something else: another object is selected, the latest values are on, and
// the point has a later value of 9.75. The file must still hold the series' own 1.5 for the object
// of the entry.
TEST(KartexFiles, ASeriesIsSentWithItsOwnValuesWhateverTheMainWindowShows) {
    Gen1 g;
    const qint32 area = g.site.area("Nord");
    const qint32 o = g.site.object(area, "Objekt", "OBJ1");
    const qint32 andere = g.site.object(area, "Anderes", "AND");
    const qint32 p = g.site.point(o, "1");
    g.site.point(andere, "1");
    SendEntry e = maskOf(o, "OBJ1");
    e.seriesId = g.site.series("Sommer", "2024-06-01 00:00:00");
    e.title = QStringLiteral("Sommer");
    e.date = QStringLiteral("01.06.24");
    e.day = QDate(2024, 6, 1);
    g.site.value(e.seriesId, p, 1.5, "2024-06-01 00:00:00");
    g.site.db.addMesswert(p, "2026-01-01 00:00:00", 1, 9.75);  // a later value
    MainFlags.bLetzteMesswerte = true;                         // "(letzte Messwerte)" shown
    g.main.sel.SObjektID = andere;
    KartexFiles(g.link).sendFiles({e}, SendTab::Messreihen, 0);
    EXPECT_TRUE(MainFlags.bLetzteMesswerte) << "the selector stays as it was";
    // MainFlags is global, so the flag would carry over into the reference export below and into
    // later tests.
    MainFlags.reset();
    const QString reference = g.f.app.filePath("referenz.ovd");
    ASSERT_TRUE(exchange::Export_Messdatei(o, reference, "01.06.2024", "Sommer", e.seriesId, 0,
                                           exchange::Messdateiinhalt::Messreihe));
    EXPECT_EQ(readFile(g.f.kartex("OVIN/NEU/OBJ1.OVD")), readFile(reference));
}

TEST(KartexFiles, AMaskWithoutQualifyingPointIsStillSent) {
    Gen1 g;
    const qint32 o = g.site.object(g.site.area("Nord"), "Objekt", "OBJ1");
    g.site.point(o, "1", 0, 1);
    g.site.point(o, "2");
    // With 3 as the last argument neither point qualifies; the other sends here pass 0. The user
    // is told, but the run goes on and the file reaches the device.
    KartexFiles(g.link).sendFiles({maskOf(o, "OBJ1")}, SendTab::Masken, 3);
    ASSERT_EQ(g.ui.messages().size(), 1u);
    EXPECT_EQ(g.ui.last().text, Meldung_Bauen(meldung::KartexPrioritaet, QString()).text);
    EXPECT_TRUE(readFile(g.f.kartex("OVIN/NEU/OBJ1.BEZ")).contains("0;P;;;;;"));
}

// A DOS name has at most eight characters before its extension. "NEUNZEHN9" has nine, "A.B" brings
// a dot of its own, "C:X" a drive, "A B" a space, "..\X" a way out of the folder, and "" is no
// name.
TEST(KartexFiles, AFileNameThatIsNoPlainDosNameIsRefused) {
    for (const char *name : {"..\\X", "NEUNZEHN9", "", "A.B", "C:X", "A B"}) {
        Gen1 g;
        const qint32 o = g.site.object(g.site.area("Nord"), "Objekt", QString::fromLatin1(name));
        g.site.point(o, "1");
        KartexFiles(g.link).sendFiles({maskOf(o, QString::fromLatin1(name))}, SendTab::Masken, 0);
        ASSERT_EQ(g.ui.messages().size(), 1u) << name;
        EXPECT_TRUE(g.ui.last().text.startsWith("Der Kartex-Dateiname '")) << name;
        QStringList onDevice;
        QDirIterator it(g.f.app.filePath(QString()), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            onDevice << it.next();
        for (const QString &file : onDevice)
            EXPECT_FALSE(file.endsWith(".BEZ")) << name << file.toStdString();
    }
}

TEST(KartexFiles, AFileThatDoesNotArriveAsLongAsListedIsNeitherKeptNorImported) {
    Gen1 g;
    g.site.object(g.site.area("Nord"), "A", "A");
    writeFile(g.f.kartex("OVIN/NEU/A.OVD"), "neu", kDeviceTime);
    writeFile(g.f.rcv("A.OVD"), "alt");
    const QList<DeviceFileRow> rows = g.listed({"A.OVD"});
    // The rows still say 3 bytes for "neu". The new content has 15, as the ä takes two bytes in
    // UTF-8, and the file time is the same, so the length is what gives the change away.
    writeFile(g.f.kartex("OVIN/NEU/A.OVD"), "neu und länger", kDeviceTime);  // changed since
    KartexFiles(g.link).receiveFiles(rows, g.f.rcv(QString()));
    EXPECT_EQ(g.rcvEntries(), QStringList({"A.OVD"}));
    EXPECT_EQ(readFile(g.f.rcv("A.OVD")), "alt");
    EXPECT_EQ(g.ui.count(testsupport::UiCall::InputBox), 0);
    ASSERT_EQ(g.ui.messages().size(), 1u);
    EXPECT_TRUE(g.ui.last().text.endsWith("A.OVD: Die Datei ist 15 statt 3 Bytes lang."))
        << g.ui.last().text.toStdString();
}

namespace {

// A device that says a file arrived and keeps only its first 10 bytes.
struct CuttingHcom : FolderHcom {
    QString cut;
    // The base class runs first, so the file is there when HCOM_DONE comes back. The size test
    // keeps resize() from padding a shorter file, and a missing file has size 0 and is left alone.
    // The caller still gets the result for success.
    qint32 HCOMGetResult(qint32 ch, qint32 &progress, QByteArray &buffer) override {
        const qint32 r = FolderHcom::HCOMGetResult(ch, progress, buffer);
        if (r == HCOM_DONE && !cut.isEmpty() && QFileInfo(cut).size() > 10)
            QFile::resize(cut, 10);
        return r;
    }
};

}  // namespace

// Built by hand because the device in Gen1 is a TimerWatch. The transfer itself reports success,
// so the loss shows only when the device is asked afterwards how long the file is.
TEST(KartexFiles, ASentFileCountsOnlyWhenTheDeviceListsItWhole) {
    Folders f;
    Site site;
    CuttingHcom hcom;
    KartexLink link(hcom);
    testsupport::FakeProgress progress;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices main;
    hcom.setPortFolder(1, f.kartex(QString()));
    ASSERT_TRUE(link.Connect_Kartex());
    const qint32 o = site.object(site.area("Nord"), "Objekt", "OBJ1");
    site.point(o, "1");
    hcom.cut = f.kartex("OVIN/NEU/OBJ1.BEZ");
    ui.clear();
    KartexFiles(link).sendFiles({maskOf(o, "OBJ1")}, SendTab::Masken, 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.last().text.startsWith(
        "Folgende Dateien konnten nicht zur Kartex übertragen werden:\r\n\r\nOBJ1.BEZ: Auf der "
        "Kartex: Die Datei ist 10 statt "))
        << ui.last().text.toStdString();
}

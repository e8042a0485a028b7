// The handheld transfers of both generations when the disk they write to is
// full or its writes fail: on a real small tmpfs that the test mounts, and
// with the checked writer's k-th system call failing, at every k. The old
// files stay whole, the backup too; nothing is marked received or imported;
// the user is told once, with the path.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cerrno>

#include "exchange/Messdateiexport.h"
#include "handheld/FileTransfer.h"
#include "handheld/Kartex2Files.h"
#include "handheld/KartexFiles.h"
#include "handheld/device/FolderCeRemote.h"
#include "handheld/device/FolderHcom.h"
#include "handheld/tests/Devices.h"
#include "handheld/tests/SendFixture.h"
#include "platform/Dateischreiber.h"
#include "sitedb/Meldungen.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/QtPrinters.h"

using namespace kartex;
using namespace handheld_test;
namespace pruefung = platform::schreibpruefung;

namespace {

const QDateTime kDeviceTime(QDate(2024, 3, 5), QTime(14, 7, 42));
const QString kWegmate = QStringLiteral("Program Files\\Wegmate");

int seriesTitled(Site &site, const QString &title) {
    QSqlQuery q(site.db.db());
    q.prepare("SELECT COUNT(*) FROM Messreihen WHERE Titel = ?");
    q.addBindValue(title);
    q.exec();
    q.next();
    return q.value(0).toInt();
}

// An object "NORD" with `points` measuring points and one series with a
// value at each (232 points: a measurement file of some 7.5 KB).
struct Objekt {
    qint32 id = 0;
    qint32 series = 0;
};

Objekt bigObject(Site &site, int points) {
    Objekt o;
    o.id = site.object(site.area("Nord"), "Nordleitung", "NORD");
    o.series = site.series("Herbst", "2025-10-01 00:00:00");
    for (int i = 1; i <= points; ++i)
        site.value(o.series, site.point(o.id, QString::number(i)), 1.0 + i / 100.0,
                   "2025-10-01 00:00:00");
    return o;
}

// A measurement file of the object, as a handheld holds one.
QByteArray measurementFile(const Objekt &o, const QString &scratch) {
    const QString path = scratch + QStringLiteral("/NORD.OVD");
    EXPECT_TRUE(exchange::Export_Messdatei(o.id, path, "01.10.25", "Herbst", o.series, 0,
                                           exchange::Messdateiinhalt::Messreihe));
    const QByteArray bytes = readFile(path);
    QFile::remove(path);
    return bytes;
}

SendEntry maskEntry(const Objekt &o) {
    SendEntry e;
    e.objectId = o.id;
    e.objectName = QStringLiteral("Nordleitung");
    e.file = QStringLiteral("NORD");
    return e;
}

// The row of `name` in a listing.
std::optional<DeviceFileRow> rowOfListing(const DeviceListing &l, const QString &name) {
    for (const DeviceFileRow &r : l.rows) {
        if (r.name == name)
            return r;
    }
    return std::nullopt;
}

// Where the program folder and the devices live: the program folder on
// `appParent` (empty: a temporary folder), the devices in their own folder
// or on `deviceParent`.
struct Place {
    QString appParent;
    QString deviceParent;
};

// A site, a program folder and both handhelds. The first generation holds
// NORD.OVD in C:\OVIN\NEU, the second NORD.ovd in its folder of new files,
// NORD_1.ovd, and a backup on its storage card; the receive folder holds an
// older NORD.OVD and NORD.ovd.
struct Handhelds {
    QTemporaryDir devices;
    testsupport::TempAppDir app;
    Site site;
    Objekt objekt;
    FolderHcom hcom;
    KartexLink link{hcom};
    std::unique_ptr<FolderCeRemote> ce;
    std::unique_ptr<ModRapi> rapi;
    testsupport::FakeProgress progress;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices main;
    QByteArray onDevice;

    explicit Handhelds(const Place &place, int points = 232)
        : devices(place.deviceParent.isEmpty() ? QDir::tempPath() + "/geraete-XXXXXX"
                                               : place.deviceParent + "/geraete-XXXXXX"),
          app(place.appParent.isEmpty() ? QDir::tempPath() : place.appParent) {
        objekt = bigObject(site, points);
        onDevice = measurementFile(objekt, devices.path());
        writeFile(first("OVIN/NEU/NORD.OVD"), onDevice, kDeviceTime);
        writeFile(first("OVIN/NEU/NORD.BEZ"), "alte Maske");
        writeFile(second("Program Files/Wegmate/Neu/NORD.ovd"), "alt auf der Kartex2", kDeviceTime);
        writeFile(second("Program Files/Wegmate/Neu/NORD_1.ovd"), "uralt");
        writeFile(second("Compact Flash/Wegmate/Backup/NORD.ovd"), "alte Sicherung");
        writeFile(rcv("NORD.OVD"), "vorher 1");
        writeFile(rcv("NORD.ovd"), "vorher 2");
        hcom.setPortFolder(1, first(QString()));
        ce = std::make_unique<FolderCeRemote>(second(QString()));
        rapi = std::make_unique<ModRapi>(*ce);
        EXPECT_TRUE(link.Connect_Kartex());
        ui.clear();
    }
    QString first(const QString &rel) const { return devices.filePath("geraet1/" + rel); }
    QString second(const QString &rel) const { return devices.filePath("geraet2/" + rel); }
    QString rcv(const QString &rel) const { return app.filePath("Kartex/" + rel); }

    DeviceListing listFirst() {
        link.sDevicePath = QStringLiteral("C:\\OVIN\\NEU\\*.ovd");
        return link.listFiles(rcv(QString()), true);
    }
    DeviceListing listSecond() {
        return listKartex2Files(*rapi, kWegmate + "\\Neu\\*.ovd", rcv(QString()));
    }
    void receiveFirst() {
        const auto row = rowOfListing(listFirst(), "NORD.OVD");
        ASSERT_TRUE(row);
        ui.answerText("02.10.2025").answerText("Empfangen 1");
        KartexFiles(link).receiveFiles({*row}, rcv(QString()));
    }
    void receiveSecond() {
        const auto row = rowOfListing(listSecond(), "NORD.ovd");
        ASSERT_TRUE(row);
        // The device file is the measurement file now.
        writeFile(second("Program Files/Wegmate/Neu/NORD.ovd"), onDevice, kDeviceTime);
        DeviceFileRow r = *row;
        r.size = QString::number(onDevice.size());
        ui.answerText("03.10.2025").answerText("Empfangen 2");
        Kartex2Files(*rapi, kWegmate).receiveFiles({r}, kWegmate + "\\Neu\\*.ovd", rcv(QString()));
    }
    void sendSecond() {
        ui.answer(platform::ID_YES);  // message 35: replace the file on the device
        Kartex2Files(*rapi, kWegmate).sendFiles({maskEntry(objekt)}, SendTab::Masken, 0);
    }
    void sendFirst() {
        KartexFiles(link).sendFiles({maskEntry(objekt)}, SendTab::Masken, 0);
    }
    // The failure messages (not the question of message 35).
    QStringList failures() const {
        QStringList texts = ui.messageTexts();
        texts.removeIf([](const QString &t) { return t.startsWith(QLatin1String("Die Datei : ")); });
        return texts;
    }
};

// A receive from the handheld of generation `second` failed: the local
// files as they were (no copy of the older one made), no mark, nothing
// imported, one message that names the file.
void expectReceiveKeptTheOld(Handhelds &h, bool second) {
    EXPECT_EQ(snapshot(h.rcv(QString())),
              Snapshot({{"NORD.OVD", "vorher 1"}, {"NORD.ovd", "vorher 2"}}))
        << show(snapshot(h.rcv(QString())));
    const QString name = second ? QStringLiteral("NORD.ovd") : QStringLiteral("NORD.OVD");
    const DeviceListing listing = second ? h.listSecond() : h.listFirst();
    EXPECT_FALSE(rowOfListing(listing, name)->received) << "no mark";
    EXPECT_EQ(seriesTitled(h.site, second ? "Empfangen 2" : "Empfangen 1"), 0) << "nothing imported";
    EXPECT_EQ(h.ui.count(testsupport::UiCall::InputBox), 0);
    const QStringList texts = h.failures();
    ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Folgende Dateien konnten nicht von der %1 "
                                                   "empfangen werden:\r\n\r\n%2: ")
                                        .arg(second ? "Kartex2" : "Kartex", name)))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QDir::toNativeSeparators(h.rcv(QString())) + "NORD"))
        << texts[0].toStdString();
}

// The temporary files of a test (the site database among them) on a RAM
// disk where the test may mount one: the runs sync their files.
class RamTemp {
public:
    RamTemp() : m_ram(64 * 1024), m_before(qgetenv("TMPDIR")) {
        if (m_ram.bereit())
            qputenv("TMPDIR", QFile::encodeName(m_ram.pfad()));
    }
    ~RamTemp() {
        if (m_before.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_before);
    }

private:
    testsupport::KleinesDateisystem m_ram;
    QByteArray m_before;
};

const Snapshot kSecondBefore = {
    {"Program Files/Wegmate/Neu/NORD.ovd", "alt auf der Kartex2"},
    {"Program Files/Wegmate/Neu/NORD_1.ovd", "uralt"},
    {"Compact Flash/Wegmate/Backup/NORD.ovd", "alte Sicherung"},
};

}  // namespace

TEST(FullDisk, AReceiveOntoAFullDiskKeepsTheOldFileAndImportsNothing) {
    const RamTemp ram;
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second generation" : "first generation");
        testsupport::KleinesDateisystem fs(64);
        if (!fs.bereit())
            GTEST_SKIP() << "no tmpfs can be mounted here; the seam test covers the writer";
        Handhelds h(Place{fs.pfad(), {}});
        ASSERT_GT(h.onDevice.size(), 6 * 1024) << "a file larger than the space left";
        ASSERT_TRUE(fs.fuelle(4096));
        if (second)
            h.receiveSecond();
        else
            h.receiveFirst();
        expectReceiveKeptTheOld(h, second);
        EXPECT_TRUE(h.ui.messageTexts().last().contains(QStringLiteral("Der Datenträger ist voll")));
    }
}

TEST(FullDisk, ASendToAFullSecondGenerationDeviceKeepsTheOldFileAndTheOldBackup) {
    const RamTemp ram;
    for (const qint64 freeKiB : {0, 8, 12}) {
        SCOPED_TRACE(freeKiB);
        testsupport::KleinesDateisystem fs(96);
        if (!fs.bereit())
            GTEST_SKIP() << "no tmpfs can be mounted here; the seam test covers the writer";
        Handhelds h(Place{{}, fs.pfad()}, 500);
        ASSERT_GT(measurementFile(h.objekt, h.app.path()).size(), 16 * 1024);
        ASSERT_TRUE(fs.fuelle(freeKiB * 1024));
        h.sendSecond();
        EXPECT_EQ(snapshot(h.second(QString())), kSecondBefore)
            << show(snapshot(h.second(QString())));
        ASSERT_EQ(h.ui.messageTexts().size(), 2);
        EXPECT_EQ(h.ui.messageTexts()[0],
                  Meldung_Bauen(meldung::Kartex2DateiVorhanden, "NORD.ovd").text);
        EXPECT_EQ(h.failures(),
                  QStringList({QStringLiteral(
                      "Folgende Dateien konnten nicht zur Kartex2 übertragen werden:\r\n\r\n"
                      "NORD.ovd: Die Datei \"Program Files\\Wegmate\\Neu\\NORD.ovd\" konnte nicht "
                      "auf die Kartex2 geschrieben werden. Der Speicher der Kartex2 ist voll. "
                      "Die bisherige Datei ist unverändert.")}));
        EXPECT_EQ(h.main.calls.back(), QStringLiteral("setTimerEnabled(1)"));
    }
}

TEST(FullDisk, ASendToAFullFirstGenerationDeviceKeepsTheOldFile) {
    const RamTemp ram;
    testsupport::KleinesDateisystem fs(64);
    if (!fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here; the seam test covers the writer";
    Handhelds h(Place{{}, fs.pfad()}, 200);
    ASSERT_TRUE(fs.fuelle(2048));
    const Snapshot before = snapshot(h.first(QString()));
    h.sendFirst();
    EXPECT_EQ(snapshot(h.first(QString())), before);
    const QStringList texts = h.failures();
    ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
    EXPECT_TRUE(texts[0].startsWith(
        "Folgende Dateien konnten nicht zur Kartex übertragen werden:\r\n\r\nNORD.BEZ: Der "
        "Datenträger ist voll: Die Datei \"" +
        QDir::toNativeSeparators(h.first("OVIN/NEU/NORD.BEZ"))))
        << texts[0].toStdString();
}

// The checked writer's k-th system call fails, for every k up to the run's
// last call, with a full disk and with an I/O error: each run ends either
// whole or with the old files whole and one message.
TEST(FullDisk, EveryWriteOfAHandheldRunMayFail) {
    struct Run {
        const char *name;
        std::function<void(Handhelds &)> run;
        // Checks the end of a run that met the failure; false when it went
        // through whole instead (then it checks that too).
        std::function<void(Handhelds &, bool failed)> check;
        int calls;  // the writer's calls of a run that goes through, at least
    };
    const Run runs[] = {
        {"first generation, receive", [](Handhelds &h) { h.receiveFirst(); },
         [](Handhelds &h, bool failed) {
             if (failed) {
                 expectReceiveKeptTheOld(h, false);
                 return;
             }
             EXPECT_EQ(snapshot(h.rcv(QString())),
                       Snapshot({{"NORD.OVD", h.onDevice},
                                 {"NORD_1.ovd", "vorher 1"},
                                 {"NORD.ovd", "vorher 2"}}));
             EXPECT_TRUE(rowOfListing(h.listFirst(), "NORD.OVD")->received);
             EXPECT_EQ(seriesTitled(h.site, "Empfangen 1"), 1);
         },
         12},
        {"second generation, receive", [](Handhelds &h) { h.receiveSecond(); },
         [](Handhelds &h, bool failed) {
             if (failed) {
                 expectReceiveKeptTheOld(h, true);
                 return;
             }
             EXPECT_EQ(snapshot(h.rcv(QString())),
                       Snapshot({{"NORD.OVD", "vorher 1"},
                                 {"NORD.ovd", h.onDevice},
                                 {"NORD_1.ovd", "vorher 2"}}));
             EXPECT_TRUE(rowOfListing(h.listSecond(), "NORD.ovd")->received);
             EXPECT_EQ(seriesTitled(h.site, "Empfangen 2"), 1);
         },
         12},
        {"second generation, send over a file there", [](Handhelds &h) { h.sendSecond(); },
         [](Handhelds &h, bool failed) {
             const Snapshot after = snapshot(h.second(QString()));
             const QStringList texts = h.failures();
             if (after == kSecondBefore) {
                 EXPECT_TRUE(failed);
                 ASSERT_EQ(texts.size(), 1) << "told once, by the send or the file's writer";
                 return;
             }
             // Sent: the old file kept as NORD_1.ovd, the new one whole;
             // the backup renewed, or still the old one and told.
             const QByteArray sent = after.count("Program Files/Wegmate/Neu/NORD.ovd")
                                         ? after.at("Program Files/Wegmate/Neu/NORD.ovd")
                                         : QByteArray();
             EXPECT_TRUE(sent.startsWith("V3.4")) << show(after);
             EXPECT_EQ(after.size(), 3u) << show(after);
             EXPECT_EQ(after.at("Program Files/Wegmate/Neu/NORD_1.ovd"), "alt auf der Kartex2");
             const QByteArray backup = after.at("Compact Flash/Wegmate/Backup/NORD.ovd");
             if (backup == "alte Sicherung") {
                 ASSERT_EQ(texts.size(), 1) << show(after);
                 EXPECT_TRUE(texts[0].contains("Sicherungskopie")) << texts[0].toStdString();
             } else {
                 EXPECT_EQ(backup, sent);
                 EXPECT_TRUE(texts.isEmpty()) << texts.join('|').toStdString();
             }
         },
         24},
        {"first generation, send over a file there", [](Handhelds &h) { h.sendFirst(); },
         [](Handhelds &h, bool) {
             const QByteArray mask = readFile(h.first("OVIN/NEU/NORD.BEZ"));
             const QStringList texts = h.failures();
             if (mask == "alte Maske") {
                 ASSERT_EQ(texts.size(), 1) << "told once, by the send or the file's writer";
             } else {
                 EXPECT_TRUE(texts.isEmpty()) << texts.join('|').toStdString();
                 EXPECT_GT(mask.size(), 100);
             }
             EXPECT_EQ(QDir(h.first("OVIN/NEU")).entryList(QDir::Files | QDir::Hidden),
                       QStringList({"NORD.BEZ", "NORD.OVD"}))
                 << "no partial file beside it";
         },
         6},
    };
    const RamTemp ram;
    for (const Run &r : runs) {
        for (const int error : {ENOSPC, EIO}) {
            for (int k = 1;; ++k) {
                SCOPED_TRACE(std::string(r.name) + ", call " + std::to_string(k) + ", errno " +
                             std::to_string(error));
                Handhelds h(Place{}, 3);
                pruefung::stoere(k, error);
                r.run(h);
                const bool hit = pruefung::aufrufe() >= k;
                pruefung::stoere(0, 0);
                r.check(h, hit);
                if (!hit || k > 100) {
                    EXPECT_GT(k, r.calls) << "the run went through after its last call failed";
                    break;
                }
            }
        }
    }
}

// A received file that cannot take its place names the file and the
// system's cause in German, whatever language the system speaks.
TEST(FullDisk, AReceivedFileThatCannotTakeItsPlaceNamesTheCauseInGerman) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString rcv = dir.path() + QLatin1Char('/');
    const QString received = rcv + QStringLiteral(".empfang");
    ASSERT_TRUE(platform::schreibeDatei(received, "Messwerte"));
    // A folder of the file's name, not empty, stands where the file goes.
    ASSERT_TRUE(QDir(rcv).mkpath(QStringLiteral("NORD.OVD/alt")));
    platform::Schreibfehler fehler;
    EXPECT_FALSE(kartex::landReceived(received, rcv, QStringLiteral("NORD.OVD"), &fehler));
    EXPECT_EQ(fehler.pfad, rcv + QStringLiteral("NORD.OVD"));
    EXPECT_EQ(fehler.grund, QStringLiteral("Ist ein Ordner"));
    EXPECT_EQ(readFile(received), QByteArray("Messwerte"));
}

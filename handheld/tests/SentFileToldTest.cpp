// What the user is told about a file sent to a handheld of either
// generation: what the file could not carry is told only once the device
// holds the file whole, and names the device's file, not the temporary one
// on the PC; a transfer that fails is told as failed, with its cause, and
// leaves nothing new on the device and nothing in the temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>

#include <cerrno>
#include <functional>
#include <memory>

#include "exchange/Exportlauf.h"
#include "exchange/Maskenaustausch.h"
#include "exchange/Messdateiexport.h"
#include "handheld/Kartex2Files.h"
#include "handheld/KartexFiles.h"
#include "handheld/ModRapi.h"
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
#include "testsupport/ScopedFolderAccess.h"

using namespace kartex;
using namespace handheld_test;
namespace pruefung = platform::schreibpruefung;

namespace {

const QString kWegmate = QStringLiteral("Program Files\\Wegmate");

// A point number that code page 1252 cannot carry: the file holds "?" for
// it, which the user is told.
const QString kLostNumber = QStringLiteral("Łęg 1");
const QString kLossNote =
    QStringLiteral("1 Text enthält Zeichen, die die Datei nicht darstellen kann: „Łęg 1“.\r\n"
                   "Diese Zeichen stehen in der Datei als „?“.");

// A first-generation device whose own write of the file it receives fails
// as if the system refused it with `refusal` (errno; 0: no fault).
struct RefusingHcom : FolderHcom {
    int refusal = 0;
    qint32 HCOMTransmitFile(qint32 ch, const QString &pcPath) override {
        if (refusal)
            pruefung::stoere(1, refusal);
        return FolderHcom::HCOMTransmitFile(ch, pcPath);
    }
};

// Both handhelds over a small site: object "Nordleitung" (file "NORD") with
// the points kLostNumber and "2" (priority 1), and a series "Herbst" with a
// value at each. The run's temporary files go to a folder of the test.
struct Sender {
    Folders f;
    Site site;
    RefusingHcom hcom;
    KartexLink link{hcom};
    FolderCeRemote ce{f.kartex2(QString())};
    ModRapi rapi{ce};
    testsupport::FakeProgress progress;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices main;
    SendEntry entry;
    QString tmp = f.app.filePath(QStringLiteral("tmp"));
    QByteArray tmpBefore = qgetenv("TMPDIR");

    Sender() {
        QDir().mkpath(tmp);
        QDir().mkpath(f.kartex2(QStringLiteral("Compact Flash/Wegmate/Backup")));
        hcom.setPortFolder(1, f.kartex(QString()));
        EXPECT_TRUE(link.Connect_Kartex());
        entry.objectId = site.object(site.area("Nord"), "Nordleitung", "NORD");
        entry.objectName = QStringLiteral("Nordleitung");
        entry.file = QStringLiteral("NORD");
        entry.seriesId = site.series("Herbst", "2025-10-01 00:00:00");
        entry.title = QStringLiteral("Herbst");
        entry.date = QStringLiteral("01.10.25");
        entry.day = QDate(2025, 10, 1);
        site.value(entry.seriesId, site.point(entry.objectId, kLostNumber), 1.25,
                   "2025-10-01 00:00:00");
        site.value(entry.seriesId, site.point(entry.objectId, "2", 0, 1), 1.5,
                   "2025-10-01 00:00:00");
        qputenv("TMPDIR", QFile::encodeName(tmp));
        ui.clear();
    }
    ~Sender() {
        pruefung::stoere(0, 0);
        if (tmpBefore.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpBefore);
    }

    void send(bool second, SendTab tab, int filter) {
        if (second)
            Kartex2Files(rapi, kWegmate).sendFiles({entry}, tab, filter);
        else
            KartexFiles(link).sendFiles({entry}, tab, filter);
    }

    // The file the run writes, as written on its own by the export the
    // send uses (a first-generation mask, else a measurement file: the
    // second generation's masks are its empty forms).
    QByteArray exported(bool second, SendTab tab, int filter) {
        const QString path = f.app.filePath(QStringLiteral("referenz"));
        exchange::Exporthinweise kept;  // not told here
        using exchange::Messdateiinhalt;
        const bool mask = tab == SendTab::Masken;
        bool ok = false;
        if (mask && !second)
            ok = exchange::Export_Maske(entry.objectId, path, filter, &kept);
        else if (mask)
            ok = exchange::Export_Messdatei(entry.objectId, path, QString(), QString(), 0, filter,
                                            Messdateiinhalt::Leerformular, &kept);
        else
            ok = exchange::Export_Messdatei(entry.objectId, path, "01.10.2025", "Herbst",
                                            entry.seriesId, 0, Messdateiinhalt::Messreihe, &kept);
        EXPECT_TRUE(ok);
        const QByteArray bytes = readFile(path);
        QFile::remove(path);
        return bytes;
    }

    QStringList tempEntries() const {
        return QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

QString written(const QString &deviceFile) {
    return QStringLiteral("Die Datei\r\n%1\r\nwurde geschrieben.\r\n\r\n").arg(deviceFile) +
           kLossNote;
}

}  // namespace

// A file that arrives is told after it is on the device, whole and as the
// export wrote it, by its name there; message 30 of a mask without a point
// of the chosen priority comes after it too.
TEST(SentFileTold, AfterTheTransferByItsNameOnTheDevice) {
    const QString message30 = Meldung_Bauen(meldung::KartexPrioritaet, QString()).text;
    const struct {
        const char *name;
        bool second;
        SendTab tab;
        int filter;
        const char *local;       // below the device's folder
        const char *deviceFile;  // as the device names it
        bool losses;             // the file lost a character (kLostNumber passes the filter)
        bool noPoint;            // message 30 follows
    } rows[] = {
        {"mask", false, SendTab::Masken, 0, "OVIN/NEU/NORD.BEZ", "C:\\OVIN\\NEU\\NORD.BEZ", true,
         false},
        {"series", false, SendTab::Messreihen, 0, "OVIN/NEU/NORD.OVD", "C:\\OVIN\\NEU\\NORD.OVD",
         true, false},
        {"comparison", false, SendTab::Vergleiche, 0, "OVIN/ALT/NORD.OVD",
         "C:\\OVIN\\ALT\\NORD.OVD", true, false},
        {"mask, no point of priority 3", false, SendTab::Masken, 3, "OVIN/NEU/NORD.BEZ",
         "C:\\OVIN\\NEU\\NORD.BEZ", false, true},
        {"second generation, mask", true, SendTab::Masken, 0, "Program Files/Wegmate/Neu/NORD.ovd",
         "Program Files\\Wegmate\\Neu\\NORD.ovd", true, false},
        {"second generation, series", true, SendTab::Messreihen, 0,
         "Program Files/Wegmate/Neu/NORD.ovd", "Program Files\\Wegmate\\Neu\\NORD.ovd", true,
         false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Sender s;
        const QByteArray expected = s.exported(r.second, r.tab, r.filter);
        ASSERT_EQ(expected.contains('?'), r.losses) << "the lost character stands as \"?\"";
        const QString local =
            r.second ? s.f.kartex2(QString::fromLatin1(r.local)) : s.f.kartex(r.local);
        QList<QByteArray> onDeviceWhenTold;
        s.ui.whileOpen = [&] { onDeviceWhenTold << readFile(local); };
        s.send(r.second, r.tab, r.filter);

        QStringList told;
        if (r.losses)
            told << written(QString::fromLatin1(r.deviceFile));
        if (r.noPoint)
            told << message30;
        EXPECT_EQ(s.ui.messageTexts(), told);
        EXPECT_EQ(onDeviceWhenTold.size(), told.size());
        for (const QByteArray &b : std::as_const(onDeviceWhenTold))
            EXPECT_EQ(b, expected) << "told before the device held the file whole";
        EXPECT_EQ(readFile(local), expected);
        EXPECT_EQ(s.tempEntries(), QStringList());
    }
}

// A transfer the device's disk refuses for real: one message, in German,
// naming the file and the cause; the device's folder as it was, no part
// of the file beside the old one; the temporary file gone. A file the
// export cannot write is told with the run's files that did not go, and
// nothing goes.
TEST(SentFileTold, AFailedTransferIsToldAsFailedWithItsCause) {
    enum class Fault {
        DeviceFull,      // a tmpfs on the device's folder, full
        DeviceReadOnly,  // the device's folder takes no file
        DeviceIoError,   // the device's write fails at the system call
        TempFull,        // the PC's temporary folder is full
    };
    const struct {
        const char *name;
        bool second;
        Fault fault;
        int filter;
        const char *folder;  // the device folder the file goes to
        QString title;
        QString startsWith;  // of the one message; "%1": the device folder's local path
        QString cause;
    } rows[] = {
        {"full device", false, Fault::DeviceFull, 0, "OVIN/NEU", "Kartex-Transfer",
         "Folgende Dateien konnten nicht zur Kartex übertragen werden:\r\n\r\nNORD.BEZ: Der "
         "Datenträger ist voll: Die Datei \"%1/NORD.BEZ\" konnte nicht geschrieben werden.",
         "Die bisherige Datei ist unverändert."},
        {"full device, mask without a point of priority 3", false, Fault::DeviceFull, 3, "OVIN/NEU",
         "Kartex-Transfer",
         "Folgende Dateien konnten nicht zur Kartex übertragen werden:\r\n\r\nNORD.BEZ: Der "
         "Datenträger ist voll",
         "Die bisherige Datei ist unverändert."},
        {"read-only device", false, Fault::DeviceReadOnly, 0, "OVIN/NEU", "Kartex-Transfer",
         "Folgende Dateien konnten nicht zur Kartex übertragen werden:\r\n\r\nNORD.BEZ: Die "
         "Datei \"%1/NORD.BEZ\" konnte nicht geschrieben werden",
         "(Keine Berechtigung)"},
        {"I/O error on the device", false, Fault::DeviceIoError, 0, "OVIN/NEU", "Kartex-Transfer",
         "Folgende Dateien konnten nicht zur Kartex übertragen werden:\r\n\r\nNORD.BEZ: Die "
         "Datei \"%1/NORD.BEZ\" konnte nicht geschrieben werden",
         "(Ein-/Ausgabefehler)"},
        {"second generation, full device", true, Fault::DeviceFull, 0, "Program Files/Wegmate/Neu",
         "Kartex2-Transfer",
         "Folgende Dateien konnten nicht zur Kartex2 übertragen werden:\r\n\r\nNORD.ovd: Die "
         "Datei \"Program Files\\Wegmate\\Neu\\NORD.ovd\" konnte nicht auf die Kartex2 "
         "geschrieben werden.",
         "Der Speicher der Kartex2 ist voll."},
        {"second generation, read-only device", true, Fault::DeviceReadOnly, 0,
         "Program Files/Wegmate/Neu", "Kartex2-Transfer",
         "Folgende Dateien konnten nicht zur Kartex2 übertragen werden:\r\n\r\nNORD.ovd: Die "
         "Datei \"Program Files\\Wegmate\\Neu\\NORD.ovd\" konnte nicht auf die Kartex2 "
         "geschrieben werden.",
         "Die Kartex2 ist schreibgeschützt"},
        {"full temporary folder", false, Fault::TempFull, 0, "OVIN/NEU", "Kartex-Transfer",
         "Folgende Dateien konnten nicht zur Kartex übertragen werden:\r\n\r\nNORD.BEZ: Der "
         "Datenträger ist voll: Die Datei \"",
         "NORD.BEZ\" konnte nicht geschrieben werden. Die Datei wurde nicht gesendet; eine Datei "
         "dieses Namens auf der Kartex bleibt unverändert."},
        {"second generation, full temporary folder", true, Fault::TempFull, 0,
         "Program Files/Wegmate/Neu", "Kartex2-Transfer",
         "Folgende Dateien konnten nicht zur Kartex2 übertragen werden:\r\n\r\nNORD.ovd: Der "
         "Datenträger ist voll: Die Datei \"",
         "NORD.ovd\" konnte nicht geschrieben werden. Die Datei wurde nicht gesendet; eine Datei "
         "dieses Namens auf der Kartex2 bleibt unverändert."},
    };
    QStringList leftOut;  // rows that need a tmpfs where none can be mounted
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Sender s;
        const QString folder =
            r.second ? s.f.kartex2(QString::fromLatin1(r.folder)) : s.f.kartex(r.folder);
        const QString root = r.second ? s.f.kartex2(QString()) : s.f.kartex(QString());
        std::unique_ptr<testsupport::KleinesDateisystem> fs;
        if (r.fault == Fault::DeviceFull || r.fault == Fault::TempFull) {
            fs = std::make_unique<testsupport::KleinesDateisystem>(
                64, r.fault == Fault::DeviceFull ? folder : s.tmp);
            if (!fs->bereit()) {
                leftOut << QString::fromLatin1(r.name);
                continue;
            }
        }
        // The first generation's old mask stays whole.
        if (!r.second) {
            ASSERT_TRUE(writeFile(folder + "/NORD.BEZ", "alte Maske"));
        }
        if (fs) {
            ASSERT_TRUE(fs->fuelle(0));
        }
        if (r.fault == Fault::DeviceIoError)
            s.hcom.refusal = EIO;
        const Snapshot before = snapshot(root);
        const QStringList tempBefore = s.tempEntries();
        {
            std::unique_ptr<testsupport::ScopedFolderAccess> readOnly;
            if (r.fault == Fault::DeviceReadOnly) {
                readOnly = std::make_unique<testsupport::ScopedFolderAccess>(
                    folder, testsupport::ScopedFolderAccess::ReadOnly);
                ASSERT_TRUE(readOnly->wirksam());
            }
            s.send(r.second, SendTab::Masken, r.filter);
        }
        pruefung::stoere(0, 0);

        const std::vector<testsupport::UiCall> told = s.ui.messages();
        ASSERT_EQ(told.size(), 1u) << s.ui.messageTexts().join('|').toStdString();
        const QString text = told[0].text;
        EXPECT_EQ(told[0].title, r.title);
        EXPECT_TRUE(text.startsWith(r.startsWith.contains("%1")
                                        ? r.startsWith.arg(QDir::toNativeSeparators(folder))
                                        : r.startsWith))
            << text.toStdString();
        EXPECT_TRUE(text.contains(r.cause)) << text.toStdString();
        EXPECT_FALSE(text.contains("wurde geschrieben")) << text.toStdString();
        EXPECT_EQ(snapshot(root), before) << show(snapshot(root));
        EXPECT_EQ(s.tempEntries(), tempBefore);
    }
    if (!leftOut.isEmpty())
        GTEST_SKIP() << "no tmpfs can be mounted here; left out: "
                     << leftOut.join(QStringLiteral(", ")).toStdString();
}

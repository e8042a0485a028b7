// A send to a handheld of either generation that fails part-way: the file
// the device held under the name before is left whole or put back (or, when
// there was none, no part of the new one stays under the name); where the
// device is gone before that can be done, the user reads that the device's
// file is incomplete and must be sent again. Every failure is told with
// its German cause.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "exchange/Maskenaustausch.h"
#include "exchange/Messdateiexport.h"
#include "handheld/Kartex2Files.h"
#include "handheld/KartexFiles.h"
#include "handheld/ModRapi.h"
#include "handheld/device/FolderCeRemote.h"
#include "handheld/device/FolderHcom.h"
#include "handheld/tests/Devices.h"
#include "handheld/tests/SendFixture.h"
#include "sitedb/Meldungen.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"

using namespace kartex;
using namespace handheld_test;

namespace {

const QString kWegmate = QStringLiteral("Program Files\\Wegmate");
// What the devices held under the name before; longer than any send's file.
const QByteArray kEarlier = QByteArray("alte Datei\r\n").repeated(600);

// Moves the device's folder away, as when the device is unplugged; the
// test reads what it held from the moved folder.
void vanish(const QString &root) {
    const QString folder = QDir::cleanPath(root);
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".weg")));
}

// A first-generation device that, at the end of a transmit, can cut the
// file it wrote in place to half and report the transmit failed while it
// goes on answering (once; at every transmit; or at the first, and at the
// later ones report them done), write only the start of the file over the
// earlier one and fail once, lose its folder while the transmit runs, or
// break off in the middle of its first transmit.
struct HookedHcom : FolderHcom {
    enum class Hook {
        None,
        CutOnce,
        CutAlways,
        CutThenCutQuietly,
        CutQuietly,
        OverStart,
        Vanish,
        BreakAtTransmit
    };
    Hook hook = Hook::None;
    QString deviceFile;  // the local file a cut shortens
    QByteArray earlier;  // what OverStart writes over
    bool transmitting = false;

    qint32 HCOMTransmitFile(qint32 ch, const QString &pcPath) override {
        if (hook == Hook::BreakAtTransmit)
            faults.disconnectMidTransfer = true;
        const qint32 r = FolderHcom::HCOMTransmitFile(ch, pcPath);
        transmitting = r == HCOM_PENDING;
        return r;
    }
    qint32 HCOMGetResult(qint32 ch, qint32 &progress, QByteArray &buffer) override {
        if (transmitting && hook == Hook::Vanish) {
            hook = Hook::None;
            vanish(portFolder(1));
        }
        const qint32 r = FolderHcom::HCOMGetResult(ch, progress, buffer);
        if (!transmitting || r == HCOM_PENDING)
            return r;
        transmitting = false;
        if (r != HCOM_DONE)
            return r;
        switch (hook) {
        case Hook::OverStart:
            hook = Hook::None;
            writeFile(deviceFile, readFile(deviceFile).left(100) + earlier.mid(100));
            return HCOM_FAILED;
        case Hook::CutOnce:
        case Hook::CutAlways:
        case Hook::CutThenCutQuietly:
        case Hook::CutQuietly: {
            QFile::resize(deviceFile, QFileInfo(deviceFile).size() / 2);
            const Hook was = hook;
            if (hook == Hook::CutOnce)
                hook = Hook::None;
            else if (hook == Hook::CutThenCutQuietly)
                hook = Hook::CutQuietly;
            return was == Hook::CutQuietly ? HCOM_DONE : HCOM_FAILED;
        }
        default:
            return r;
        }
    }
};

// A second-generation device whose folder goes away at its n-th write or
// n-th move (from 1).
struct VanishingCe : FolderCeRemote {
    using FolderCeRemote::FolderCeRemote;
    int vanishAtWrite = 0;
    int vanishAtMove = 0;
    int writes = 0;
    int moves = 0;

    bool CeWriteFile(CeHandle file, const char *data, qint32 size, qint32 &written) override {
        if (++writes == vanishAtWrite)
            vanish(root());
        return FolderCeRemote::CeWriteFile(file, data, size, written);
    }
    bool CeMoveFile(const QString &from, const QString &to) override {
        if (++moves == vanishAtMove)
            vanish(root());
        return FolderCeRemote::CeMoveFile(from, to);
    }
};

// Both handhelds over a site with the object "Nordleitung" (file "NORD",
// 150 points: a file of several KB) and "Südleitung" (file "SUED").
struct Devices {
    Folders f;
    Site site;
    HookedHcom hcom;
    KartexLink link{hcom};
    VanishingCe ce{f.kartex2(QString())};
    ModRapi rapi{ce};
    testsupport::FakeProgress progress;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices main;
    SendEntry nord;
    SendEntry sued;
    QString tmp = f.app.filePath(QStringLiteral("tmp"));
    QByteArray tmpBefore = qgetenv("TMPDIR");

    Devices() {
        QDir().mkpath(tmp);
        qputenv("TMPDIR", QFile::encodeName(tmp));
        hcom.setPortFolder(1, f.kartex(QString()));
        hcom.deviceFile = f.kartex(QStringLiteral("OVIN/NEU/NORD.BEZ"));
        EXPECT_TRUE(link.Connect_Kartex());
        const qint32 area = site.area(QStringLiteral("Nord"));
        nord = entry(site.object(area, QStringLiteral("Nordleitung"), QStringLiteral("NORD")),
                     QStringLiteral("NORD"));
        for (int i = 1; i <= 150; ++i)
            site.point(nord.objectId, QStringLiteral("Punkt %1").arg(i));
        sued = entry(site.object(area, QStringLiteral("Südleitung"), QStringLiteral("SUED")),
                     QStringLiteral("SUED"));
        site.point(sued.objectId, QStringLiteral("1"));
        ui.clear();
    }
    ~Devices() {
        if (tmpBefore.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpBefore);
    }
    static SendEntry entry(qint32 id, const QString &file) {
        SendEntry e;
        e.objectId = id;
        e.objectName = file;
        e.file = file;
        return e;
    }
    // The mask of the first generation and the empty form of the second,
    // as the send writes them.
    QByteArray mask(bool second, const SendEntry &e) {
        const QString path = f.app.filePath(QStringLiteral("referenz"));
        const bool ok = second ? exchange::Export_Messdatei(
                                     e.objectId, path, QString(), QString(), 0, 0,
                                     exchange::Messdateiinhalt::Leerformular)
                               : exchange::Export_Maske(e.objectId, path, 0);
        EXPECT_TRUE(ok);
        const QByteArray bytes = readFile(path);
        QFile::remove(path);
        return bytes;
    }
    QStringList tempEntries() const {
        return QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

const QString kFirstHead =
    QStringLiteral("Folgende Dateien konnten nicht zur Kartex übertragen werden:\r\n\r\n");
const QString kSecondHead =
    QStringLiteral("Folgende Dateien konnten nicht zur Kartex2 übertragen werden:\r\n\r\n");
const QString kIncomplete = QStringLiteral(
    "Die Datei \"C:\\OVIN\\NEU\\NORD.BEZ\" auf der Kartex ist unvollständig. Senden Sie sie "
    "erneut");

}  // namespace

// The first generation writes in place. Each fault of the device, with and
// without a file of the name there before: what the device holds after the
// run, and the one message with its cause.
TEST(TransferCutOff, AFailedFirstGenerationSendLeavesOrPutsBackTheDevicesEarlierFile) {
    enum class End {
        Earlier,     // the earlier file byte for byte, or no file
        Incomplete,  // a part of a file under the name, told as incomplete
    };
    using Hook = HookedHcom::Hook;
    const struct {
        const char *name;
        std::function<void(Devices &)> fault;
        bool earlier;
        End end;
        bool lost;  // the run ends and the dialog closes
        // The reason after "NORD.BEZ: "; "%1" the device file's local path.
        QString reason;
    } rows[] = {
        {"link breaks mid-file", [](Devices &d) { d.hcom.hook = Hook::BreakAtTransmit; }, true,
         End::Incomplete, true,
         "Die Verbindung zur Kartex brach während der Übertragung ab. " + kIncomplete +
             ", sobald die Kartex wieder verbunden ist."},
        {"link breaks mid-file, nothing there before",
         [](Devices &d) { d.hcom.hook = Hook::BreakAtTransmit; }, false, End::Incomplete, true,
         "Die Verbindung zur Kartex brach während der Übertragung ab. " + kIncomplete +
             ", sobald die Kartex wieder verbunden ist."},
        {"link breaks while the earlier file is read back",
         [](Devices &d) { d.hcom.faults.disconnectMidTransfer = true; }, true, End::Earlier, true,
         "Die Verbindung zur Kartex brach ab, als die bisherige Datei gelesen wurde. Die Datei "
         "wurde nicht gesendet; die bisherige ist unverändert."},
        {"disk full", [](Devices &d) { d.hcom.faults.diskFull = true; }, true, End::Earlier, false,
         "Der Datenträger ist voll: Die Datei \"%1\" konnte nicht geschrieben werden. Die "
         "bisherige Datei ist unverändert."},
        {"disk full, nothing there before", [](Devices &d) { d.hcom.faults.diskFull = true; },
         false, End::Earlier, false,
         "Der Datenträger ist voll: Die Datei \"%1\" konnte nicht geschrieben werden."},
        {"free space too small", [](Devices &d) { d.hcom.faults.freeSpace = 1000; }, true,
         End::Earlier, false,
         "Der Datenträger ist voll: Die Datei \"%1\" konnte nicht geschrieben werden. Die "
         "bisherige Datei ist unverändert."},
        {"free space too small, nothing there before",
         [](Devices &d) { d.hcom.faults.freeSpace = 1000; }, false, End::Earlier, false,
         "Der Datenträger ist voll: Die Datei \"%1\" konnte nicht geschrieben werden."},
        {"half written, the device answers on", [](Devices &d) { d.hcom.hook = Hook::CutOnce; },
         true, End::Earlier, false,
         "Die Kartex hat die Datei nicht angenommen. Die bisherige Datei wurde auf der Kartex "
         "wiederhergestellt."},
        {"half written, nothing there before", [](Devices &d) { d.hcom.hook = Hook::CutOnce; },
         false, End::Earlier, false, "Die Kartex hat die Datei nicht angenommen."},
        {"every file half written", [](Devices &d) { d.hcom.hook = Hook::CutAlways; }, true,
         End::Incomplete, false,
         "Die Kartex hat die Datei nicht angenommen. " + kIncomplete + QLatin1Char('.')},
        {"every file half written, the put back told done",
         [](Devices &d) { d.hcom.hook = Hook::CutThenCutQuietly; }, true, End::Incomplete, false,
         "Die Kartex hat die Datei nicht angenommen. " + kIncomplete + QLatin1Char('.')},
        {"the start written over the earlier file, its length kept",
         [](Devices &d) {
             d.hcom.hook = Hook::OverStart;
             d.hcom.earlier = kEarlier;
         },
         true, End::Earlier, false,
         "Die Kartex hat die Datei nicht angenommen. Die bisherige Datei wurde auf der Kartex "
         "wiederhergestellt."},
        {"the device's folder goes away mid-file", [](Devices &d) { d.hcom.hook = Hook::Vanish; },
         true, End::Earlier, true,
         "Die Kartex antwortet während der Übertragung nicht mehr. " + kIncomplete +
             ", sobald die Kartex wieder verbunden ist."},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Devices d;
        const QString local = d.f.kartex(QStringLiteral("OVIN/NEU/NORD.BEZ"));
        if (r.earlier) {
            ASSERT_TRUE(writeFile(local, kEarlier));
        }
        const QByteArray sent = d.mask(false, d.nord);
        ASSERT_GT(sent.size(), 2000);
        r.fault(d);
        KartexFiles files(d.link);
        files.sendFiles({d.nord}, SendTab::Masken, 0);

        const QString moved = d.f.kartex(QString()).chopped(1) + QStringLiteral(".weg/");
        const QString held = QFileInfo::exists(moved) ? moved + "OVIN/NEU/NORD.BEZ" : local;
        const QStringList beside =
            QDir(QFileInfo(held).path()).entryList(QDir::Files | QDir::Hidden);
        const QByteArray now = readFile(held);
        if (r.end == End::Earlier && r.earlier) {
            EXPECT_TRUE(now == kEarlier) << "the earlier file byte for byte: " << now.size();
        } else if (r.end == End::Earlier) {
            EXPECT_FALSE(QFileInfo::exists(held)) << "no part of the file under its name";
        } else {
            EXPECT_TRUE(now != kEarlier && now != sent && !now.isEmpty()) << now.size();
        }
        EXPECT_TRUE(beside.isEmpty() || beside == QStringList({"NORD.BEZ"}))
            << beside.join(' ').toStdString();
        EXPECT_EQ(files.lost(), r.lost);
        EXPECT_EQ(d.ui.messageTexts(),
                  QStringList({kFirstHead + "NORD.BEZ: " +
                               (r.reason.contains("%1")
                                    ? r.reason.arg(QDir::toNativeSeparators(local))
                                    : r.reason)}));
        EXPECT_EQ(d.ui.last().title, QStringLiteral("Kartex-Transfer"));
        EXPECT_EQ(d.main.calls.back(), QStringLiteral("setTimerEnabled(1)"));
        EXPECT_EQ(d.tempEntries(), QStringList());
    }
}

// A first-generation send over a file the device holds whole reads it back
// first and tells the new one written only once it is there whole; the
// files after a device that broke off are told as not sent.
TEST(TransferCutOff, AFirstGenerationRunEndsAtABreakAndTellsTheFilesNotSent) {
    Devices d;
    ASSERT_TRUE(writeFile(d.f.kartex(QStringLiteral("OVIN/NEU/SUED.BEZ")), kEarlier));
    KartexFiles(d.link).sendFiles({d.sued}, SendTab::Masken, 0);
    EXPECT_EQ(readFile(d.f.kartex(QStringLiteral("OVIN/NEU/SUED.BEZ"))), d.mask(false, d.sued));
    EXPECT_EQ(d.ui.messageTexts(), QStringList());

    d.hcom.hook = HookedHcom::Hook::BreakAtTransmit;
    KartexFiles files(d.link);
    files.sendFiles({d.nord, d.sued}, SendTab::Masken, 0);
    EXPECT_TRUE(files.lost());
    EXPECT_EQ(d.ui.messageTexts(),
              QStringList({kFirstHead + "NORD.BEZ: Die Verbindung zur Kartex brach während der "
                                        "Übertragung ab. " +
                           kIncomplete +
                           ", sobald die Kartex wieder verbunden ist.\r\nSUED.BEZ: Nicht "
                           "gesendet: Die Verbindung zur Kartex ist unterbrochen."}));
}

// The second generation writes under a temporary name and renames. Each
// fault, with and without a file of the name there before (replaced only
// with the user's consent).
TEST(TransferCutOff, AFailedSecondGenerationSendLeavesTheDevicesEarlierFile) {
    const QString cannotWrite = QStringLiteral(
        "Die Datei \"Program Files\\Wegmate\\Neu\\NORD.ovd\" konnte nicht auf die Kartex2 "
        "geschrieben werden. ");
    const QString broken =
        QStringLiteral("Die Verbindung zur Kartex2 brach während der Übertragung ab.");
    const QString again =
        QStringLiteral(" Senden Sie die Datei erneut, sobald die Kartex2 wieder verbunden ist.");
    const QString full = QStringLiteral("Der Speicher der Kartex2 ist voll.");
    const QString unchanged = QStringLiteral(" Die bisherige Datei ist unverändert.");
    const struct {
        const char *name;
        std::function<void(Devices &)> fault;
        bool earlier;
        QString reason;  // after "NORD.ovd: "
    } rows[] = {
        {"link breaks mid-file", [](Devices &d) { d.ce.faults.disconnectAfterBytes = 3000; }, true,
         cannotWrite + broken + unchanged + again},
        {"link breaks mid-file, nothing there before",
         [](Devices &d) { d.ce.faults.disconnectAfterBytes = 3000; }, false,
         cannotWrite + broken + again},
        {"disk full", [](Devices &d) { d.ce.faults.freeSpace = 0; }, true,
         cannotWrite + full + unchanged},
        {"free space too small", [](Devices &d) { d.ce.faults.freeSpace = 1000; }, true,
         cannotWrite + full + unchanged},
        {"free space too small, nothing there before",
         [](Devices &d) { d.ce.faults.freeSpace = 1000; }, false, cannotWrite + full},
        {"the device's folder goes away mid-file", [](Devices &d) { d.ce.vanishAtWrite = 2; },
         true, cannotWrite + broken + unchanged + again},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Devices d;
        const QString neu = d.f.kartex2(QStringLiteral("Program Files/Wegmate/Neu/"));
        if (r.earlier) {
            ASSERT_TRUE(writeFile(neu + "NORD.ovd", kEarlier));
        }
        ASSERT_GT(d.mask(true, d.nord).size(), 2 * ModRapi::kBlock);
        r.fault(d);
        d.ui.answer(platform::ID_YES);  // replace the file there
        Kartex2Files(d.rapi, kWegmate).sendFiles({d.nord}, SendTab::Masken, 0);

        const QString moved = d.f.kartex2(QString()).chopped(1) + QStringLiteral(".weg/");
        const QString folder =
            QFileInfo::exists(moved) ? moved + "Program Files/Wegmate/Neu/" : neu;
        const Snapshot after = snapshot(folder);
        for (const auto &[name, bytes] : after) {
            if (name == QLatin1String("NORD.ovd"))
                EXPECT_TRUE(bytes == kEarlier) << "the earlier file byte for byte: " << bytes.size();
            else
                EXPECT_TRUE(name.startsWith("NORD.ovd.tmp")) << "no file beside it: " << show(after);
        }
        EXPECT_EQ(after.count(QStringLiteral("NORD.ovd")), r.earlier ? 1u : 0u) << show(after);
        QStringList told;
        if (r.earlier)
            told << Meldung_Bauen(meldung::Kartex2DateiVorhanden, "NORD.ovd").text;
        told << kSecondHead + "NORD.ovd: " + r.reason;
        EXPECT_EQ(d.ui.messageTexts(), told);
        EXPECT_EQ(d.main.calls.back(), QStringLiteral("setTimerEnabled(1)"));
        EXPECT_EQ(d.tempEntries(), QStringList());
    }
}

// A second-generation device that goes away between the two renames keeps
// both files, but none under the name: the message says where they stand.
TEST(TransferCutOff, ASecondGenerationDeviceGoneBetweenTheRenamesNamesWhereTheFilesStand) {
    Devices d;
    const QString neu = d.f.kartex2(QStringLiteral("Program Files/Wegmate/Neu/"));
    ASSERT_TRUE(writeFile(neu + "NORD.ovd", kEarlier));
    const QByteArray sent = d.mask(true, d.nord);
    d.ce.vanishAtMove = 2;  // the first keeps the earlier file as NORD_1.ovd
    d.ui.answer(platform::ID_YES);
    Kartex2Files(d.rapi, kWegmate).sendFiles({d.nord}, SendTab::Masken, 0);
    const QString moved = d.f.kartex2(QString()).chopped(1) + QStringLiteral(".weg/");
    EXPECT_EQ(snapshot(moved + "Program Files/Wegmate/Neu"),
              Snapshot({{"NORD_1.ovd", kEarlier}, {"NORD.ovd.tmp", sent}}));
    const QStringList texts = d.ui.messageTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[1],
              kSecondHead +
                  "NORD.ovd: Die Datei konnte auf der Kartex2 nicht ersetzt werden. Die "
                  "Verbindung zur Kartex2 brach während der Übertragung ab. Auf der Kartex2 "
                  "fehlt die Datei \"Program Files\\Wegmate\\Neu\\NORD.ovd\" nun: die bisherige "
                  "steht als \"Program Files\\Wegmate\\Neu\\NORD_1.ovd\", die neue als "
                  "\"Program Files\\Wegmate\\Neu\\NORD.ovd.tmp\". Senden Sie die Datei erneut.");
}

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

#include "platform/Dateischreiber.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/Schreibprobe.h"

namespace {

using platform::Schreibfehler;
using testsupport::dateiInhalt;
using testsupport::legeDatei;
namespace pruefung = platform::schreibpruefung;

QStringList eintraege(const QString &ordner) {
    return QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray muster(int n) {
    QByteArray b;
    b.reserve(n);
    for (int i = 0; i < n; ++i)
        b.append(char('A' + i % 26));
    return b;
}

struct PruefungAus {
    ~PruefungAus() { pruefung::stoere(0, 0); }
};

// Each writer of the program reaches the disk through one of these.
struct Schreibweg {
    const char *name;
    std::function<bool(const QString &ordner, Schreibfehler *)> schreibe;
    // What the target holds after a successful run, given what it held.
    std::function<QByteArray(const QByteArray &alt)> erwartet;
};

const QByteArray kNeu = muster(150 * 1024);  // more than one buffer

std::vector<Schreibweg> schreibwege() {
    return {
        {"ganze Datei",
         [](const QString &o, Schreibfehler *f) {
             return platform::schreibeDatei(o + "/ziel.ovd", kNeu, f);
         },
         [](const QByteArray &) { return kNeu; }},
        {"Kopie",
         [](const QString &o, Schreibfehler *f) {
             return platform::kopiereDatei(o + "/quelle.bin", o + "/ziel.ovd", f);
         },
         [](const QByteArray &) { return kNeu; }},
        {"Textstrom",
         [](const QString &o, Schreibfehler *f) {
             platform::Dateischreiber d(o + "/ziel.ovd");
             if (!d.oeffnen()) {
                 *f = d.fehler();
                 return false;
             }
             QTextStream s(&d);
             s << QString::fromLatin1(kNeu);
             s.flush();
             const bool ok = d.abschliessen();
             *f = d.fehler();
             return ok;
         },
         [](const QByteArray &) { return kNeu; }},
        {"Anhang",
         [](const QString &o, Schreibfehler *f) {
             return platform::haengeAn(o + "/ziel.ovd", "Zeile\r\n", true, f);
         },
         [](const QByteArray &alt) { return alt + "Zeile\r\n"; }},
    };
}

}  // namespace

TEST(Dateischreiber, ReplacesWholeAndKeepsTheOldFilesMode) {
    QTemporaryDir dir;
    const QString ziel = dir.filePath("ziel.ovd");
    legeDatei(ziel, "alt");
    ::chmod(QFile::encodeName(ziel).constData(), 0640);
    Schreibfehler f;
    ASSERT_TRUE(platform::schreibeDatei(ziel, kNeu, &f)) << f.meldung().toStdString();
    EXPECT_EQ(dateiInhalt(ziel), kNeu);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ziel).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(eintraege(dir.path()), QStringList{"ziel.ovd"});
}

TEST(Dateischreiber, DroppedWithoutFinishingLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString ziel = dir.filePath("ziel.ovd");
    legeDatei(ziel, "alt");
    {
        platform::Dateischreiber d(ziel);
        ASSERT_TRUE(d.oeffnen());
        d.write(kNeu);
    }
    EXPECT_EQ(dateiInhalt(ziel), "alt");
    EXPECT_EQ(eintraege(dir.path()), QStringList{"ziel.ovd"});
}

// Every system call of every way of writing fails once, at each position in
// turn: the old file stays byte for byte, no partial file is left beside it,
// the caller learns the path and the reason.
TEST(Dateischreiber, AFailureAtAnyCallLeavesTheOldFileWhole) {
    PruefungAus aus;
    for (const Schreibweg &weg : schreibwege()) {
        for (const int fehlernummer : {ENOSPC, EIO}) {
            QTemporaryDir dir;
            const QString ziel = dir.filePath("ziel.ovd");
            const QByteArray alt = "alter Inhalt\r\n";
            legeDatei(dir.filePath("quelle.bin"), kNeu);
            legeDatei(ziel, alt);

            // How many calls a successful run makes.
            pruefung::stoere(0, 0);
            Schreibfehler f;
            ASSERT_TRUE(weg.schreibe(dir.path(), &f)) << weg.name;
            const int aufrufe = pruefung::aufrufe();
            ASSERT_GE(aufrufe, 4) << weg.name;
            legeDatei(ziel, alt);

            for (int k = 1; k <= aufrufe; ++k) {
                SCOPED_TRACE(testing::Message() << weg.name << ", errno " << fehlernummer
                                                << ", call " << k << " of " << aufrufe);
                pruefung::stoere(k, fehlernummer);
                Schreibfehler fehler;
                EXPECT_FALSE(weg.schreibe(dir.path(), &fehler));
                pruefung::stoere(0, 0);
                EXPECT_EQ(dateiInhalt(ziel), alt);
                EXPECT_EQ(eintraege(dir.path()), (QStringList{"quelle.bin", "ziel.ovd"}));
                EXPECT_EQ(fehler.pfad, ziel);
                EXPECT_EQ(fehler.fehlernummer, fehlernummer);
                EXPECT_TRUE(fehler.meldung().contains(QDir::toNativeSeparators(ziel)));
            }
            Schreibfehler f2;
            ASSERT_TRUE(weg.schreibe(dir.path(), &f2)) << weg.name;
            EXPECT_EQ(dateiInhalt(ziel), weg.erwartet(alt)) << weg.name;
        }
    }
}

// The same on a real file system that runs full: the kernel refuses, not
// our seam.
TEST(Dateischreiber, OnAFullFileSystemTheOldFileStaysAndTheUserIsToldTheDiskIsFull) {
    for (const Schreibweg &weg : schreibwege()) {
        for (const qint64 freiKiB : {0, 4, 8, 12}) {
            testsupport::KleinesDateisystem fs(512);
            if (!fs.bereit())
                GTEST_SKIP() << "no tmpfs can be mounted here; the seam test covers the writer";
            SCOPED_TRACE(testing::Message() << weg.name << " on " << fs.art() << ", " << freiKiB
                                            << " KiB free");
            const QString ziel = fs.pfad() + "/ziel.ovd";
            const bool anhang = QByteArray(weg.name) == "Anhang";
            // A record appended to a file that ends inside a page would still fit.
            const QByteArray alt = muster(anhang ? 4096 : 3000);
            legeDatei(fs.pfad() + "/quelle.bin", kNeu);
            legeDatei(ziel, alt);
            if (anhang) {
                // An append fails only when the record does not fit at all.
                ASSERT_TRUE(fs.fuelle(0));
                ASSERT_EQ(fs.frei(), 0);
            } else {
                ASSERT_TRUE(fs.fuelle(freiKiB * 1024));
            }
            Schreibfehler f;
            EXPECT_FALSE(weg.schreibe(fs.pfad(), &f));
            EXPECT_TRUE(f.datentraegerVoll()) << f.grund.toStdString();
            EXPECT_TRUE(f.meldung().startsWith("Der Datenträger ist voll"));
            EXPECT_EQ(dateiInhalt(ziel), alt);
            EXPECT_EQ(eintraege(fs.pfad()), (QStringList{".fueller", "quelle.bin", "ziel.ovd"}));

            fs.leere();
            ASSERT_TRUE(weg.schreibe(fs.pfad(), &f)) << f.meldung().toStdString();
            EXPECT_EQ(dateiInhalt(ziel), weg.erwartet(alt));
        }
    }
}

TEST(Dateischreiber, AMissingFolderIsNamedInTheMessage) {
    QTemporaryDir dir;
    const QString ziel = dir.filePath("fehlt/ziel.ovd");
    Schreibfehler f;
    EXPECT_FALSE(platform::schreibeDatei(ziel, "x", &f));
    EXPECT_EQ(f.pfad, ziel);
    EXPECT_EQ(f.fehlernummer, ENOENT);
    EXPECT_TRUE(f.meldung().startsWith("Die Datei \"" + ziel + "\" konnte nicht geschrieben werden ("))
        << f.meldung().toStdString();
    // No file stood there: none is said to be unchanged.
    EXPECT_FALSE(f.meldung().contains("bisherige")) << f.meldung().toStdString();
}

// A copy can take the source's permission bits (the updater's programs stay
// executable), a written file fixed ones (the private settings store).
TEST(Dateischreiber, ACopyOrAFileTakesTheModeItIsGiven) {
    QTemporaryDir dir;
    const QString quelle = dir.filePath("corvane");
    const QString ziel = dir.filePath("ziel");
    legeDatei(quelle, "programm");
    ::chmod(QFile::encodeName(quelle).constData(), 0755);
    legeDatei(ziel, "alt");
    ::chmod(QFile::encodeName(ziel).constData(), 0444);
    const auto modus = [](const QString &p) {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_mode & 0777;
    };

    ASSERT_TRUE(platform::kopiereDatei(quelle, ziel, nullptr, platform::KopieRechte::WieQuelle));
    EXPECT_EQ(modus(ziel), 0755u);
    ASSERT_TRUE(platform::kopiereDatei(quelle, dir.filePath("neu"), nullptr,
                                       platform::KopieRechte::WieQuelle));
    EXPECT_EQ(modus(dir.filePath("neu")), 0755u);

    platform::Dateischreiber d(ziel);
    d.setzeModus(0600);
    ASSERT_TRUE(d.oeffnen());
    d.write("geheim");
    ASSERT_TRUE(d.abschliessen());
    EXPECT_EQ(modus(ziel), 0600u);
    EXPECT_EQ(dateiInhalt(ziel), "geheim");
}

// A file another writer made whole (SQLite's compacted copy) takes the
// place of the target only when it is synced and renamed; a failure at any
// of those calls leaves the target and the finished file as they were.
TEST(Dateischreiber, AFinishedFileTakesThePlaceOfTheTargetOrNothingChanges) {
    PruefungAus aus;
    QTemporaryDir dir;
    const QString ziel = dir.filePath("corvane.mdb");
    const QString fertig = dir.filePath("corvane.BAK");
    legeDatei(ziel, "alt");
    legeDatei(fertig, "kompakt");
    pruefung::stoere(0, 0);
    ASSERT_TRUE(platform::setzeAnStelle(fertig, ziel));
    const int aufrufe = pruefung::aufrufe();
    ASSERT_GE(aufrufe, 3);
    EXPECT_EQ(dateiInhalt(ziel), "kompakt");
    EXPECT_EQ(eintraege(dir.path()), QStringList{"corvane.mdb"});

    for (int k = 1; k <= aufrufe; ++k) {
        SCOPED_TRACE(testing::Message() << "call " << k << " of " << aufrufe);
        legeDatei(ziel, "alt");
        legeDatei(fertig, "kompakt");
        pruefung::stoere(k, EIO);
        Schreibfehler f;
        EXPECT_FALSE(platform::setzeAnStelle(fertig, ziel, &f));
        pruefung::stoere(0, 0);
        EXPECT_EQ(dateiInhalt(ziel), "alt");
        EXPECT_EQ(dateiInhalt(fertig), "kompakt");
        EXPECT_EQ(f.pfad, ziel);
        EXPECT_EQ(f.fehlernummer, EIO);
    }
}

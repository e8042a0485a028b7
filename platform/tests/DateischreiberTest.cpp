#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The temporary files of writes of `ziel` in `ordner`: the target's name, a
// dot and six lower-case hex digits.
QStringList tempDateien(const QString &ordner, const QString &ziel) {
    const QRegularExpression muster(QStringLiteral("^") + QRegularExpression::escape(ziel) +
                                    QStringLiteral("\\.[0-9a-f]{6}$"));
    return eintraege(ordner).filter(muster);
}

// Sets the times of `pfad` (a link itself, not what it points to) two
// minutes back: left there by a run before this one.
void altern(const QString &pfad) {
    timespec t[2];
    ::clock_gettime(CLOCK_REALTIME, &t[0]);
    t[0].tv_sec -= 120;
    t[1] = t[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(pfad).constData(), t, AT_SYMLINK_NOFOLLOW),
              0)
        << pfad.toStdString();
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

// The cause of a failure is named in German whatever language the system's
// own texts are in (the tests run in the C locale, whose texts are
// English): the settings file refused at its first call, for each cause;
// a copy whose source cannot be read names the source and why.
TEST(Dateischreiber, DieUrsacheWirdAufDeutschGenannt) {
    PruefungAus aus;
    QTemporaryDir dir;
    const QString ziel = dir.filePath("Corvane.ini");
    legeDatei(ziel, "[Verzeichnisse]\r\n");
    const struct {
        int fehlernummer;
        const char *grund;
    } faelle[] = {
        {EIO, "Ein-/Ausgabefehler"},
        {EACCES, "Keine Berechtigung"},
        {EROFS, "Der Datenträger ist schreibgeschützt"},
        {EMFILE, "Zu viele Dateien geöffnet"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.grund);
        pruefung::stoere(1, f.fehlernummer);
        Schreibfehler fehler;
        EXPECT_FALSE(platform::schreibeDatei(ziel, "[Verzeichnisse]\r\nDatenbank=x\r\n", &fehler));
        pruefung::stoere(0, 0);
        EXPECT_EQ(fehler.meldung(), "Die Datei \"" + QDir::toNativeSeparators(ziel) +
                                        "\" konnte nicht geschrieben werden (" +
                                        QString::fromUtf8(f.grund) +
                                        "). Die bisherige Datei ist unverändert.");
    }
    const QString quelle = dir.filePath("fehlt.ini");
    Schreibfehler fehler;
    EXPECT_FALSE(platform::kopiereDatei(quelle, ziel, &fehler));
    EXPECT_EQ(fehler.meldung(), "Die Datei \"" + QDir::toNativeSeparators(ziel) +
                                    "\" konnte nicht geschrieben werden (" +
                                    QDir::toNativeSeparators(quelle) +
                                    " ist nicht lesbar: Datei oder Ordner nicht gefunden). Die "
                                    "bisherige Datei ist unverändert.");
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

// The size on the disk must be the bytes written and what the caller
// expects: a file cut or grown by another descriptor after the writer's last
// write, or one that holds other than the caller says, does not take the
// place of the old file.
TEST(Dateischreiber, AFileOfAnotherSizeOnTheDiskDoesNotReplaceTheOldOne) {
    // Two whole buffers: on the disk before abschliessen() is called.
    const qint64 zweiPuffer = 128 * 1024;
    struct Fall {
        const char *was;
        qint64 geschrieben;
        qint64 aufDerPlatte;  // -1: the file is left as written
        qint64 erwartet;      // -1: only the bytes written count
    } faelle[] = {
        {"cut by another descriptor", zweiPuffer, 100 * 1024, -1},
        {"grown by another descriptor", zweiPuffer, zweiPuffer + 1, -1},
        {"fewer bytes than the caller expects", 300, -1, 301},
        {"more bytes than the caller expects", 300, -1, 299},
        {"as written and as expected", 300, -1, 300},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.was);
        QTemporaryDir dir;
        const QString ziel = dir.filePath("ziel.ovd");
        legeDatei(ziel, "alt");
        const QByteArray neu = muster(int(fall.geschrieben));
        platform::Dateischreiber d(ziel);
        ASSERT_TRUE(d.oeffnen());
        ASSERT_EQ(d.write(neu), neu.size());
        if (fall.aufDerPlatte >= 0) {
            const QStringList temp = tempDateien(dir.path(), "ziel.ovd");
            ASSERT_EQ(temp.size(), 1);
            ASSERT_EQ(::truncate(QFile::encodeName(dir.filePath(temp.first())).constData(),
                                 off_t(fall.aufDerPlatte)),
                      0);
        }
        const qint64 platte = fall.aufDerPlatte >= 0 ? fall.aufDerPlatte : fall.geschrieben;
        const qint64 soll = fall.erwartet >= 0 ? fall.erwartet : fall.geschrieben;
        const bool gut = platte == fall.geschrieben && platte == soll;
        EXPECT_EQ(d.abschliessen(fall.erwartet), gut);
        EXPECT_EQ(eintraege(dir.path()), QStringList{"ziel.ovd"});
        if (gut) {
            EXPECT_EQ(dateiInhalt(ziel), neu);
            continue;
        }
        EXPECT_EQ(dateiInhalt(ziel), "alt");
        EXPECT_EQ(d.fehler().pfad, ziel);
        EXPECT_EQ(d.fehler().fehlernummer, EIO);
        EXPECT_TRUE(d.fehler().grund.contains(QString::number(platte)))
            << d.fehler().grund.toStdString();
        EXPECT_TRUE(d.fehler().meldung().contains("Die bisherige Datei ist unverändert."));
    }
}

// A writer of `ziel` killed in the middle of its write (SIGKILL, nothing
// cleaned up); the name of the temporary file it left, empty when none.
QString getoeteterSchreiber(const QString &ziel) {
    const QString ordner = QFileInfo(ziel).absolutePath();
    const QStringList vorher = eintraege(ordner);
    const pid_t kind = ::fork();
    if (kind < 0)
        return QString();
    if (kind == 0) {
        platform::Dateischreiber d(ziel);
        if (d.oeffnen() && d.write(kNeu) == kNeu.size())
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    if (::waitpid(kind, &status, 0) != kind || !WIFSIGNALED(status) ||
        WTERMSIG(status) != SIGKILL)
        return QString();
    QStringList neu = eintraege(ordner);
    for (const QString &n : vorher)
        neu.removeOne(n);
    return neu.size() == 1 ? neu.first() : QString();
}

// A writer killed in the middle of a write leaves its temporary file. The
// next run removes it when it writes that file again. What stays: a killed
// writer's file under a name that is not a temporary file of this target
// (the name alone decides), a user's file of the same form (no writer made
// it), a folder and a link of the form, and a file too new to tell.
TEST(Dateischreiber, AKilledWritersTemporaryFileGoesAtTheNextWriteOfItsFile) {
    QTemporaryDir dir;
    const QString ziel = dir.filePath("ziel.ovd");
    legeDatei(ziel, "alt");

    const QStringList andereNamen{
        "ziel.ovd.3FA09C",     "ziel.ovd.3fa09",  "ziel.ovd.3fa09c0", "ziel.ovd.3fa09g",
        "ziel.ovd.3fa09c.bak", "ziel.ovd3fa09c0", "ziel.ovx.3fa09c",  "xziel.ovd.3fa09c",
    };
    QStringList reste;
    for (int i = 0; i < andereNamen.size() + 2; ++i) {
        reste << getoeteterSchreiber(ziel);
        ASSERT_EQ(tempDateien(dir.path(), "ziel.ovd").filter(reste.last()).size(), 1)
            << "a killed writer leaves its temporary file";
    }
    const QString liegenGeblieben = reste.takeFirst();
    const QString jung = reste.takeFirst();
    for (int i = 0; i < andereNamen.size(); ++i)
        ASSERT_TRUE(QFile::rename(dir.filePath(reste.at(i)), dir.filePath(andereNamen.at(i))));
    legeDatei(dir.filePath("ziel.ovd.202401"), "eine Sicherung des Benutzers");
    ASSERT_TRUE(QDir(dir.path()).mkdir("ziel.ovd.123abc"));
    legeDatei(dir.filePath("fremd.txt"), "fremd");
    ASSERT_TRUE(QFile::link(dir.filePath("fremd.txt"), dir.filePath("ziel.ovd.abc123")));
    const QStringList alle = eintraege(dir.path()) << "ziel.ovd.123abc";
    for (const QString &name : alle) {
        if (name != jung)
            altern(dir.filePath(name));
    }

    QStringList erwartet = eintraege(dir.path());
    erwartet.removeOne(liegenGeblieben);
    Schreibfehler f;
    ASSERT_TRUE(platform::schreibeDatei(ziel, "eins", &f)) << f.meldung().toStdString();
    EXPECT_EQ(eintraege(dir.path()), erwartet);
    EXPECT_EQ(dateiInhalt(ziel), "eins");
    for (const QString &name : andereNamen)
        EXPECT_EQ(dateiInhalt(dir.filePath(name)), kNeu) << name.toStdString();
    EXPECT_EQ(dateiInhalt(dir.filePath("ziel.ovd.202401")), "eine Sicherung des Benutzers");
    EXPECT_TRUE(QFileInfo(dir.filePath("ziel.ovd.123abc")).isDir());
    EXPECT_TRUE(QFileInfo(dir.filePath("ziel.ovd.abc123")).isSymLink());

    // Once it is old, the next write of the file removes that one too.
    altern(dir.filePath(jung));
    ASSERT_TRUE(platform::schreibeDatei(ziel, "zwei", &f)) << f.meldung().toStdString();
    erwartet.removeOne(jung);
    EXPECT_EQ(eintraege(dir.path()), erwartet);
    EXPECT_EQ(dateiInhalt(ziel), "zwei");

    // A finished file carries no mark: renamed to the form by someone, a
    // later run (a folder not yet written in) keeps it.
    ASSERT_TRUE(QFile::rename(ziel, dir.filePath("ziel.ovd.fedcba")));
    altern(dir.filePath("ziel.ovd.fedcba"));
    QTemporaryDir neuerLauf;
    ASSERT_TRUE(QFile::rename(dir.filePath("ziel.ovd.fedcba"), neuerLauf.filePath("ziel.ovd.fedcba")));
    ASSERT_TRUE(platform::schreibeDatei(neuerLauf.filePath("ziel.ovd"), "drei", &f));
    EXPECT_EQ(dateiInhalt(neuerLauf.filePath("ziel.ovd.fedcba")), "zwei");
}

// Another process writing the same file at the same time keeps its
// temporary file, however old, and its write goes through.
TEST(Dateischreiber, ARunningWritersTemporaryFileStays) {
    QTemporaryDir dir;
    const QString ziel = dir.filePath("ziel.ovd");
    int offen[2], weiter[2];
    ASSERT_EQ(::pipe(offen), 0);
    ASSERT_EQ(::pipe(weiter), 0);
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        platform::Dateischreiber d(ziel);
        bool ok = d.oeffnen() && d.write("vom anderen Prozess") == 19;
        char c = '1';
        ok = ::write(offen[1], &c, 1) == 1 && ok;
        ok = ::read(weiter[0], &c, 1) == 1 && ok;
        ::_exit(ok && d.abschliessen() ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(offen[0], &c, 1), 1);
    const QStringList temp = tempDateien(dir.path(), "ziel.ovd");
    ASSERT_EQ(temp.size(), 1);
    altern(dir.filePath(temp.first()));

    Schreibfehler f;
    EXPECT_TRUE(platform::schreibeDatei(ziel, "von hier", &f)) << f.meldung().toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(temp.first())));

    ASSERT_EQ(::write(weiter[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other write failed";
    EXPECT_EQ(dateiInhalt(ziel), "vom anderen Prozess");
    EXPECT_EQ(eintraege(dir.path()), QStringList{"ziel.ovd"});
    for (int fd : {offen[0], offen[1], weiter[0], weiter[1]})
        ::close(fd);
}

// A site database on a network file system is used in rollback-journal
// mode: the mount table decides where a file lies, a mark in the file keeps
// every program on it so (the server's own office, opening it by its local
// path, too), and a file found in WAL mode on a share is switched back when
// no other program holds it, or refused with the reason.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <QtEndian>

#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Netzlaufwerk.h"
#include "sitedb/Schema.h"
#include "testsupport/Anweisungsspur.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/Kindprozess.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/Netzfreigabe.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/Systemursachen.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <iostream>

namespace {

using netzlaufwerk::einhaengungFuer;
using netzlaufwerk::istNetzwerkTyp;

// A mountinfo line of a mount of `typ` from `quelle` on `punkt` (escaped as
// the kernel writes it).
QString mountinfo(const QString &punkt, const QString &typ, const QString &quelle) {
    return QStringLiteral("36 25 0:52 / %1 rw,relatime shared:12 - %2 %3 rw")
        .arg(punkt, typ, quelle);
}

TEST(Netzlaufwerk, DieEinhaengungEinerDateiEntscheidetUeberDasJournal) {
    const QStringList tabelle = {
        mountinfo("/", "ext4", "/dev/sda1"),
        mountinfo("/tmp", "tmpfs", "tmpfs"),
        mountinfo("/home", "btrfs", "/dev/sda2"),
        mountinfo("/srv/nfs", "nfs", "server:/export"),
        mountinfo("/srv/nfs4", "nfs4", "server:/"),
        mountinfo("/mnt/buero", "cifs", "//buero-server/kks"),
        mountinfo("/mnt/smb3", "smb3", "//buero-server/daten"),
        mountinfo("/mnt/buero/lokal", "ext4", "/dev/sdb1"),
        mountinfo("/media/ssh", "fuse.sshfs", "kks@buero-server:/daten"),
        mountinfo("/media/smbnetfs", "fuse.smbnetfs", "smbnetfs"),
        mountinfo("/run/user/1000/gvfs", "fuse.gvfsd-fuse", "gvfsd-fuse"),
        mountinfo("/var/lib/docker/overlay", "overlay", "overlay"),
        mountinfo("/mnt/Freigabe\\040KKS", "cifs", "//buero-server/kks\\040alt"),
        mountinfo("/mnt/USB", "fuse", "/dev/sdc1"),
        mountinfo("/mnt/ntfs", "fuseblk", "/dev/sdd1"),
        // Mounted over the tmpfs on the same point: the later lies on top.
        mountinfo("/tmp", "nfs4", "server:/tmp"),
        // The same table in /proc/mounts form.
        QStringLiteral("//buero-server/pm /mnt/pm cifs rw,relatime 0 0"),
        QStringLiteral("/dev/sde1 /mnt/pm/platte ext4 rw,relatime 0 0"),
    };
    const struct {
        const char *pfad;
        const char *punkt;
        const char *typ;
        bool netz;
    } faelle[] = {
        {"/home/kks/corvane.mdb", "/home", "btrfs", false},
        {"/opt/corvane/Datenbank/corvane.mdb", "/", "ext4", false},
        {"/srv/nfs/corvane.mdb", "/srv/nfs", "nfs", true},
        {"/srv/nfs4/a/corvane.mdb", "/srv/nfs4", "nfs4", true},
        {"/srv/nfsx/corvane.mdb", "/", "ext4", false},  // a name that only begins alike
        {"/mnt/buero/corvane.mdb", "/mnt/buero", "cifs", true},
        {"/mnt/smb3/x/y.mdb", "/mnt/smb3", "smb3", true},
        {"/mnt/buero/lokal/corvane.mdb", "/mnt/buero/lokal", "ext4", false},
        {"/media/ssh/corvane.mdb", "/media/ssh", "fuse.sshfs", true},
        {"/media/smbnetfs/BUERO/kks/corvane.mdb", "/media/smbnetfs", "fuse.smbnetfs", true},
        {"/run/user/1000/gvfs/smb-share:server=buero,share=kks/corvane.mdb", "/run/user/1000/gvfs",
         "fuse.gvfsd-fuse", true},
        {"/var/lib/docker/overlay/corvane.mdb", "/var/lib/docker/overlay", "overlay", false},
        {"/mnt/Freigabe KKS/corvane.mdb", "/mnt/Freigabe KKS", "cifs", true},
        {"/mnt/Freigabe/corvane.mdb", "/", "ext4", false},
        {"/mnt/USB/corvane.mdb", "/mnt/USB", "fuse", false},
        {"/mnt/ntfs/corvane.mdb", "/mnt/ntfs", "fuseblk", false},
        {"/tmp/corvane.mdb", "/tmp", "nfs4", true},
        {"/mnt/pm/corvane.mdb", "/mnt/pm", "cifs", true},
        {"/mnt/pm/platte/corvane.mdb", "/mnt/pm/platte", "ext4", false},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.pfad);
        const auto e = einhaengungFuer(tabelle, QString::fromUtf8(f.pfad));
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->punkt, QString::fromUtf8(f.punkt));
        EXPECT_EQ(e->typ, QString::fromUtf8(f.typ));
        EXPECT_EQ(istNetzwerkTyp(e->typ), f.netz);
    }
    const auto freigabe = einhaengungFuer(tabelle, QStringLiteral("/mnt/Freigabe KKS/a.mdb"));
    ASSERT_TRUE(freigabe.has_value());
    EXPECT_EQ(freigabe->quelle, QStringLiteral("//buero-server/kks alt"));
    // Lines of no known form are passed over; no line, no mount.
    EXPECT_FALSE(
        einhaengungFuer({QStringLiteral("kaputt"), QString()}, QStringLiteral("/a")).has_value());
    EXPECT_TRUE(istNetzwerkTyp(QStringLiteral("NFS4")));
    EXPECT_FALSE(istNetzwerkTyp(QStringLiteral("fuse.portal")));
}

// The header of a database file says WAL mode (read and write versions 2)
// or the rollback journal (1): read from the file, not through SQLite.
int journalImKopf(const QString &pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray kopf = f.read(20);
    if (kopf.size() < 20 || kopf.at(18) != kopf.at(19))
        return -1;
    return kopf.at(18);
}
constexpr int kWal = 2;
constexpr int kRollback = 1;

// SQLite's header field user_version of the closed file `pfad`, read from
// the file itself (bytes 60 to 63, big-endian).
qint64 userVersion(const QString &pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray kopf = f.read(64);
    if (kopf.size() < 64)
        return -1;
    return (quint32(quint8(kopf.at(60))) << 24) | (quint32(quint8(kopf.at(61))) << 16) |
           (quint32(quint8(kopf.at(62))) << 8) | quint32(quint8(kopf.at(63)));
}

// The starting database the installation ships may be put on a share as
// it is: it is made in the rollback journal.
TEST(Netzlaufwerk, DieStartdatenbankIstImRollbackJournal) {
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("corvane.mdb"));
    ASSERT_TRUE(schema::createStartDatabase(datei));
    EXPECT_EQ(journalImKopf(datei), kRollback);
    EXPECT_FALSE(QFileInfo::exists(datei + QStringLiteral("-wal")));
}

QString journalVonDbMain() {
    QSqlQuery q(dbMain());
    return q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next() ? q.value(0).toString()
                                                                     : QString();
}

int eigentuemer() {
    QSqlQuery q(dbMain());
    return q.exec(QStringLiteral("SELECT count(*) FROM Eigentuemer")) && q.next()
               ? q.value(0).toInt()
               : -1;
}

// A connection of the test's own, as another program holds the file.
class Andere {
public:
    explicit Andere(const QString &pfad, const QString &optionen = QString()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(pfad);
        db.setConnectOptions(optionen);
        m_ok = db.open();
    }
    ~Andere() {
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
    }
    bool ok() const { return m_ok; }
    bool ausfuehren(const QString &sql) {
        QSqlQuery q(QSqlDatabase::database(kName, false));
        return q.exec(sql);
    }

private:
    inline static const QString kName = QStringLiteral("test_andere");
    bool m_ok = false;
};

// A site database at the current schema, closed, in WAL mode or in the
// rollback journal, put as `datei`.
::testing::AssertionResult legeAn(const QString &datei, bool wal) {
    FixtureDb quelle;
    if (!quelle.ok())
        return ::testing::AssertionFailure() << "no fixture";
    if (!quelle.insert(QStringLiteral("Eigentuemer"), {{QStringLiteral("Name"), "Nord"}}))
        return ::testing::AssertionFailure() << "no row";
    if (!quelle.kopiereNach(datei))
        return ::testing::AssertionFailure() << "not copied to " << datei.toStdString();
    DB_Schliessen();
    Andere a(datei);
    if (!a.ok() || !a.ausfuehren(wal ? QStringLiteral("PRAGMA journal_mode=WAL")
                                     : QStringLiteral("PRAGMA journal_mode=DELETE")))
        return ::testing::AssertionFailure() << "journal not set";
    return ::testing::AssertionSuccess();
}

// The share mounted, or the test skipped.
#define NETZFREIGABE_ODER_SKIP(netz)                                                               \
    testsupport::Netzfreigabe netz;                                                                \
    if (!netz.bereit())                                                                            \
        GTEST_SKIP() << "no FUSE file system can be mounted here (" << netz.grund().toStdString()  \
                     << ")";

TEST(Netzlaufwerk, AufDerFreigabeImRollbackJournalUndDasBuerosDesServersBehaeltEs) {
    NETZFREIGABE_ODER_SKIP(netz)
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "found in WAL mode" : "found in the rollback journal");
        const QString lokal = netz.lokal() + QStringLiteral("/corvane.mdb");
        const QString ueberNetz = netz.pfad() + QStringLiteral("/corvane.mdb");
        for (const char *rest : {"", "-wal", "-shm", "-journal"})
            QFile::remove(lokal + QLatin1String(rest));
        ASSERT_TRUE(legeAn(lokal, wal));
        ASSERT_EQ(journalImKopf(lokal), wal ? kWal : kRollback);

        // The mount table names the share.
        const auto e = netzlaufwerk::einhaengungVon(ueberNetz);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->typ, QStringLiteral("fuse.sshfs"));
        EXPECT_EQ(e->quelle, QStringLiteral("//buero-server/kks"));

        testsupport::ScopedFakeUi ui;
        const QString vorher = Programm.sDBPath;
        Programm.sDBPath = ueberNetz;
        ASSERT_TRUE(Oeffne_Datenbank(DateiPruefung::Voll));
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_EQ(journalVonDbMain(), QStringLiteral("delete"));
        EXPECT_EQ(eigentuemer(), 1);
        {
            QSqlQuery q(dbMain());
            EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Sued')")));
        }
        // Nobody mapped a WAL index over the share.
        EXPECT_FALSE(QFileInfo::exists(lokal + QStringLiteral("-wal")));
        DB_Schliessen();
        EXPECT_EQ(journalImKopf(lokal), kRollback);
        EXPECT_EQ(userVersion(lokal) & netzlaufwerk::kGeteiltMarke, netzlaufwerk::kGeteiltMarke);

        // The server's own office, another program on the file's local
        // path, keeps it in the rollback journal.
        EXPECT_TRUE(testsupport::imKindprozess([&] {
            Programm.sDBPath = lokal;
            return Oeffne_Datenbank() && journalVonDbMain() == QLatin1String("delete") &&
                   eigentuemer() == 2;
        }));
        EXPECT_EQ(journalImKopf(lokal), kRollback);
        Programm.sDBPath = vorher;
    }
}

// The server's own office: another program that holds the file open by its
// local path in WAL mode, as a program of this one's earlier version does
// (a process of its own: the share's server runs in the test's process,
// whose closing of a file would drop the locks of a connection here). It
// has read the file when bereit() returns, and on ende() writes a row and
// dies without closing, its last commit left in the write-ahead log.
class BueroDesServers {
public:
    explicit BueroDesServers(const QString &pfad) {
        if (::pipe(m_zumKind) != 0 || ::pipe(m_vomKind) != 0)
            return;
        m_kind = ::fork();
        if (m_kind != 0)
            return;
        Andere a(pfad);
        char c = 0;
        const bool ok = a.ok() && a.ausfuehren(QStringLiteral("PRAGMA journal_mode=WAL")) &&
                        a.ausfuehren(QStringLiteral("PRAGMA wal_autocheckpoint=0")) &&
                        a.ausfuehren(QStringLiteral("SELECT count(*) FROM Eigentuemer"));
        c = ok ? 'b' : 'f';
        (void)!::write(m_vomKind[1], &c, 1);
        (void)!::read(m_zumKind[0], &c, 1);
        const bool geschrieben =
            a.ausfuehren(QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Ost')"));
        ::_exit(geschrieben ? 0 : 1);
    }
    ~BueroDesServers() {
        if (m_kind > 0 && !m_beendet)
            ende();
        for (int fd : {m_zumKind[0], m_zumKind[1], m_vomKind[0], m_vomKind[1]})
            if (fd >= 0)
                ::close(fd);
    }
    // Waits until the other program has the file open and read.
    bool bereit() {
        char c = 0;
        return m_kind > 0 && ::read(m_vomKind[0], &c, 1) == 1 && c == 'b';
    }
    // Lets it write its row and end; whether it did.
    bool ende() {
        m_beendet = true;
        const char c = 'e';
        int status = 0;
        return ::write(m_zumKind[1], &c, 1) == 1 && ::waitpid(m_kind, &status, 0) == m_kind &&
               WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    int m_zumKind[2] = {-1, -1};
    int m_vomKind[2] = {-1, -1};
    pid_t m_kind = -1;
    bool m_beendet = false;
};

TEST(Netzlaufwerk, EineWalDateiDieEinAnderesProgrammHaeltWirdNichtUeberDasNetzBenutzt) {
    NETZFREIGABE_ODER_SKIP(netz)
    const QString lokal = netz.lokal() + QStringLiteral("/corvane.mdb");
    const QString ueberNetz = netz.pfad() + QStringLiteral("/corvane.mdb");
    ASSERT_TRUE(legeAn(lokal, true));
    const QString vorher = Programm.sDBPath;
    Programm.sDBPath = ueberNetz;
    {
        BueroDesServers server(lokal);
        ASSERT_TRUE(server.bereit());
        testsupport::ScopedFakeUi ui;
        EXPECT_FALSE(Oeffne_Datenbank());
        EXPECT_FALSE(dbMain().isOpen());
        ASSERT_EQ(ui.messages().size(), 1u);
        const QString text = ui.messages().front().text;
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(ueberNetz))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Netzlaufwerk (fuse.sshfs, //buero-server/kks)")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("WAL-Modus"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Beenden Sie das Programm")))
            << text.toStdString();
        // Left as it was: in WAL mode, unmarked, and the server's office
        // goes on writing in it.
        EXPECT_EQ(journalImKopf(lokal), kWal);
        EXPECT_EQ(userVersion(lokal) & netzlaufwerk::kGeteiltMarke, 0);
        ASSERT_TRUE(server.ende());
    }
    // Its last row only in the write-ahead log it left: read over the share
    // without the log's index, and the file switched back with it.
    ASSERT_GT(QFileInfo(lokal + QStringLiteral("-wal")).size(), 0);
    testsupport::ScopedFakeUi ui;
    ASSERT_TRUE(Oeffne_Datenbank());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(journalVonDbMain(), QStringLiteral("delete"));
    EXPECT_EQ(eigentuemer(), 2);
    DB_Schliessen();
    EXPECT_EQ(journalImKopf(lokal), kRollback);
    EXPECT_FALSE(QFileInfo::exists(lokal + QStringLiteral("-wal")));
    Programm.sDBPath = vorher;
}

// Where the program cannot recognise the share, Corvane.ini says it; a file
// on a local disk without the mark is used in WAL mode.
TEST(Netzlaufwerk, DieEinstellungOderDieMarkeHaltenEineLokaleDateiImRollbackJournal) {
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("corvane.mdb"));
    ASSERT_TRUE(legeAn(datei, false));
    const QString vorher = Programm.sDBPath;
    Programm.sDBPath = datei;
    testsupport::ScopedFakeUi ui;

    ASSERT_TRUE(Oeffne_Datenbank());
    EXPECT_EQ(journalVonDbMain(), QStringLiteral("wal"));
    DB_Schliessen();
    EXPECT_EQ(journalImKopf(datei), kWal);
    EXPECT_EQ(userVersion(datei) & netzlaufwerk::kGeteiltMarke, 0);

    netzlaufwerk::setzeImNetzLautIni(true);
    const bool geoeffnet = Oeffne_Datenbank();
    netzlaufwerk::setzeImNetzLautIni(false);
    ASSERT_TRUE(geoeffnet);
    EXPECT_EQ(journalVonDbMain(), QStringLiteral("delete"));
    DB_Schliessen();
    EXPECT_EQ(journalImKopf(datei), kRollback);
    EXPECT_EQ(userVersion(datei) & netzlaufwerk::kGeteiltMarke, netzlaufwerk::kGeteiltMarke);

    // Without the setting, the mark keeps it so.
    ASSERT_TRUE(Oeffne_Datenbank());
    EXPECT_EQ(journalVonDbMain(), QStringLiteral("delete"));
    DB_Schliessen();
    EXPECT_EQ(journalImKopf(datei), kRollback);
    EXPECT_TRUE(ui.messages().empty());
    Programm.sDBPath = vorher;
}

// --- a WAL file the server's office left ------------------------------------

// The rows the server's office writes before it ends without closing, each
// with a comment long enough that they take pages of their own.
constexpr int kZeilenImLog = 60;

// What the server's office leaves where it ends without closing (killed,
// crashed) after writing in WAL mode: the file, its last rows only in the
// write-ahead log, and the log's index (the shared memory the office mapped
// by the local path).
struct Hinterlassenschaft {
    QByteArray datei;
    QByteArray log;
    QByteArray index;
    int eigentuemer = 0;  // the rows of Eigentuemer, those in the log among them
};

QByteArray inhalt(const QString &pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Hinterlassenschaft hinterlassen(const QString &lokal) {
    Hinterlassenschaft h;
    if (!legeAn(lokal, true))
        return h;
    // A process of its own, as the server's office is; it ends under its
    // connection.
    const bool geschrieben = testsupport::imKindprozess([&] {
        auto *buero = new Andere(lokal);
        bool ok = buero->ok() && buero->ausfuehren(QStringLiteral("PRAGMA wal_autocheckpoint=0")) &&
                  buero->ausfuehren(QStringLiteral("BEGIN"));
        for (int i = 0; ok && i < kZeilenImLog; ++i)
            ok = buero->ausfuehren(
                QStringLiteral("INSERT INTO Eigentuemer (Name, Kommentar) VALUES ('Ost %1', '%2')")
                    .arg(i)
                    .arg(QString(1500, QLatin1Char('k'))));
        return ok && buero->ausfuehren(QStringLiteral("COMMIT"));
    });
    if (!geschrieben)
        return h;
    h.datei = inhalt(lokal);
    h.log = inhalt(lokal + QStringLiteral("-wal"));
    h.index = inhalt(lokal + QStringLiteral("-shm"));
    h.eigentuemer = 1 + kZeilenImLog;
    return h;
}

// The pages of the file, and those the log's last commit counts: read from
// the bytes (the log's header holds the page size at byte 8, each frame's
// header the file's pages after its commit at byte 4, big-endian).
struct Seitenzahlen {
    qint64 datei = 0;
    qint64 nachDemLog = 0;
};
Seitenzahlen seitenzahlen(const Hinterlassenschaft &h) {
    Seitenzahlen z;
    const auto wort = [&h](qsizetype o) {
        return qint64(qFromBigEndian<quint32>(h.log.constData() + o));
    };
    const qint64 seite = h.log.size() >= 32 ? wort(8) : 0;
    if (seite <= 0)
        return z;
    z.datei = h.datei.size() / seite;
    for (qsizetype o = 32; o + 24 + seite <= h.log.size(); o += 24 + seite)
        if (const qint64 n = wort(o + 4); n != 0)
            z.nachDemLog = n;
    return z;
}

// Lays the bytes of `h` out as `lokal` and the files beside it (a log and
// an index only where `h` has them); nothing of a try before stays.
void legeHin(const QString &lokal, const Hinterlassenschaft &h) {
    QFile::remove(lokal + QStringLiteral("-journal"));
    const std::pair<const char *, const QByteArray *> teile[] = {
        {"", &h.datei}, {"-wal", &h.log}, {"-shm", &h.index}};
    for (const auto &[endung, bytes] : teile) {
        QFile f(lokal + QLatin1String(endung));
        if (bytes->isEmpty() && *endung != '\0') {
            f.remove();
            continue;
        }
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(*bytes), bytes->size());
    }
}

// The file is in the rollback journal, marked, and nothing of WAL mode lies
// beside it.
void imRollbackJournalMarkiertOhneReste(const QString &lokal) {
    EXPECT_EQ(journalImKopf(lokal), kRollback);
    EXPECT_EQ(userVersion(lokal) & netzlaufwerk::kGeteiltMarke, netzlaufwerk::kGeteiltMarke);
    for (const char *rest : {"-wal", "-shm"})
        EXPECT_FALSE(QFileInfo::exists(lokal + QLatin1String(rest))) << rest;
}

// The server's office ended without closing and left its last rows in the
// write-ahead log, on pages beyond the file's end. The first opening over
// the share brings them into the file and does not take the file for one
// cut short; afterwards the file is marked, in the rollback journal, and
// nothing of WAL mode lies beside it (an index left on the share would keep
// the compaction off the file for good).
TEST(Netzlaufwerk, DerLogEinesBeendetenBuerosKommtInDieDateiUndNichtsBleibtDaneben) {
    NETZFREIGABE_ODER_SKIP(netz)
    const QString lokal = netz.lokal() + QStringLiteral("/corvane.mdb");
    const QString ueberNetz = netz.pfad() + QStringLiteral("/corvane.mdb");
    const Hinterlassenschaft h = hinterlassen(lokal);
    ASSERT_GT(h.eigentuemer, 0);
    ASSERT_FALSE(h.index.isEmpty());
    const Seitenzahlen z = seitenzahlen(h);
    ASSERT_GT(z.nachDemLog, z.datei) << "the log holds no page beyond the file's end";
    legeHin(lokal, h);

    const QString vorher = Programm.sDBPath;
    Programm.sDBPath = ueberNetz;
    testsupport::ScopedFakeUi ui;
    ASSERT_TRUE(Oeffne_Datenbank()) << ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(eigentuemer(), h.eigentuemer);
    EXPECT_EQ(journalVonDbMain(), QStringLiteral("delete"));
    for (const char *rest : {"-wal", "-shm"})
        EXPECT_FALSE(QFileInfo::exists(lokal + QLatin1String(rest))) << rest;
    DB_Schliessen();
    imRollbackJournalMarkiertOhneReste(lokal);

    // Nobody else holds the file: the compaction over the share does not
    // refuse it as one in use.
    DB_Komprimieren(ueberNetz);
    EXPECT_FALSE(ui.messageTexts().join('|').contains(QStringLiteral("noch verwendet")))
        << ui.messageTexts().join('|').toStdString();
    ASSERT_TRUE(Oeffne_Datenbank());
    EXPECT_EQ(eigentuemer(), h.eigentuemer);
    DB_Schliessen();
    Programm.sDBPath = vorher;
}

// The server's own office, another program that opens the file by its
// local path when asked, once, and closes it again: a process of its own,
// made before the opening it is asked in (the share's server runs in the
// test's process). It waits for a lock a short time only.
class OeffnetLokal {
public:
    enum Ergebnis : char {
        Keins = 0,
        Rollback = 'r',  // opened in the rollback journal
        Wal = 'w',       // opened in WAL mode
        Gesperrt = 'g',  // refused: the file is locked
        Anders = 'a',    // refused for another cause
    };

    explicit OeffnetLokal(const QString &lokal) {
        if (::pipe(m_hin) != 0 || ::pipe(m_zurueck) != 0)
            return;
        m_kind = ::fork();
        // Each keeps its own ends: the child reads the end of the file at
        // the parent's end.
        schliesse(m_kind == 0 ? m_hin[1] : m_hin[0]);
        schliesse(m_kind == 0 ? m_zurueck[0] : m_zurueck[1]);
        if (m_kind != 0)
            return;
        char c = 0;
        if (::read(m_hin[0], &c, 1) != 1)
            ::_exit(0);
        Programm.sDBPath = lokal;
        DB_Wartezeit(50);
        testsupport::ScopedFakeUi ui;
        char e = Anders;
        if (Oeffne_Datenbank())
            e = journalVonDbMain() == QLatin1String("wal") ? Wal : Rollback;
        else if (ui.messageTexts().join('|').contains(QStringLiteral("gesperrt")))
            e = Gesperrt;
        DB_Schliessen();
        (void)!::write(m_zurueck[1], &e, 1);
        ::_exit(0);
    }
    ~OeffnetLokal() {
        for (int *fd : {&m_hin[0], &m_hin[1], &m_zurueck[0], &m_zurueck[1]})
            schliesse(*fd);
        int status = 0;
        if (m_kind > 0)
            ::waitpid(m_kind, &status, 0);
    }
    OeffnetLokal(const OeffnetLokal &) = delete;
    OeffnetLokal &operator=(const OeffnetLokal &) = delete;

    // Lets it open the file now; how that went, once it has closed it.
    Ergebnis oeffne() {
        const char c = 'o';
        char e = Keins;
        if (m_kind <= 0 || ::write(m_hin[1], &c, 1) != 1 || ::read(m_zurueck[0], &e, 1) != 1)
            return Keins;
        return Ergebnis(e);
    }

private:
    static void schliesse(int &fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    int m_hin[2] = {-1, -1};
    int m_zurueck[2] = {-1, -1};
    pid_t m_kind = -1;
};

// The opening over the share of the file the server's office left in WAL
// mode, held before each of its statements in turn while the server's
// office opens the file by its local path. Whenever the file is in the
// rollback journal it carries the mark, and the server's office keeps it
// so (or finds it locked); the opening over the share is never told a disk
// error (the index a WAL file needs cannot be shared over the network) and
// ends with every row, the file marked and in the rollback journal.
TEST(Netzlaufwerk, DasBueroDesServersFindetDieDateiNieOhneMarkeImRollbackJournal) {
    NETZFREIGABE_ODER_SKIP(netz)
    const QString lokal = netz.lokal() + QStringLiteral("/corvane.mdb");
    const QString ueberNetz = netz.pfad() + QStringLiteral("/corvane.mdb");
    const Hinterlassenschaft h = hinterlassen(lokal);
    ASSERT_GT(h.eigentuemer, 0);
    testsupport::Anweisungsspur spur(testsupport::Anweisungsspur::AlleNeuen);
    ASSERT_TRUE(spur.alleNeuen());
    const QString datei = QFileInfo(ueberNetz).absoluteFilePath();
    const QString vorher = Programm.sDBPath;
    Programm.sDBPath = ueberNetz;
    std::map<char, int> antworten;
    int halt = 1;
    for (;; ++halt) {
        SCOPED_TRACE(testing::Message() << "held before statement " << halt);
        ASSERT_LT(halt, 2000) << "the opening never ends";
        legeHin(lokal, h);
        OeffnetLokal server(lokal);
        int n = 0;
        OeffnetLokal::Ergebnis antwort = OeffnetLokal::Keins;
        spur.halteVorJeder([&](int v, const QString &text) {
            if (spur.datei(v) != datei || ++n != halt)
                return;
            SCOPED_TRACE(text.toStdString());
            const bool rollback = journalImKopf(lokal) == kRollback;
            if (rollback) {
                EXPECT_EQ(userVersion(lokal) & netzlaufwerk::kGeteiltMarke,
                          netzlaufwerk::kGeteiltMarke)
                    << "in the rollback journal without the mark";
            }
            antwort = server.oeffne();
            EXPECT_NE(antwort, OeffnetLokal::Keins);
            EXPECT_NE(antwort, OeffnetLokal::Anders);
            if (rollback) {
                EXPECT_NE(antwort, OeffnetLokal::Wal) << "the server's office put it in WAL mode";
            }
        });
        testsupport::ScopedFakeUi ui;
        const bool geoeffnet = Oeffne_Datenbank();
        spur.halteVorJeder({});
        EXPECT_TRUE(geoeffnet);
        EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(eigentuemer(), h.eigentuemer);
        EXPECT_EQ(journalVonDbMain(), QStringLiteral("delete"));
        DB_Schliessen();
        imRollbackJournalMarkiertOhneReste(lokal);
        if (antwort == OeffnetLokal::Keins || HasFailure())
            break;  // held nowhere: the opening ran fewer statements
        ++antworten[antwort];
    }
    std::cout << "[ held     ] " << halt - 1 << " statements; the server's office opened "
              << antworten[OeffnetLokal::Rollback] << "x in the rollback journal, "
              << antworten[OeffnetLokal::Wal] << "x in WAL mode (the file unmarked then), found "
              << antworten[OeffnetLokal::Gesperrt] << "x the file locked" << std::endl;
    EXPECT_GT(antworten[OeffnetLokal::Gesperrt], 0);
    EXPECT_GT(antworten[OeffnetLokal::Rollback], 0);
    Programm.sDBPath = vorher;
}

// Another office writes rows into the shared file while a program opens
// it, before each statement of the opening in turn (a connection of its
// own over the share that does not wait for a lock: where the opening
// holds the file then, it writes nothing). The file grows meanwhile; the
// opening takes it as the whole file it is, with every row.
TEST(Netzlaufwerk, EineDateiDieWaehrendDesOeffnensWaechstWirdGeoeffnet) {
    NETZFREIGABE_ODER_SKIP(netz)
    const QString lokal = netz.lokal() + QStringLiteral("/corvane.mdb");
    const QString ueberNetz = netz.pfad() + QStringLiteral("/corvane.mdb");
    ASSERT_TRUE(legeAn(lokal, false));
    const QString vorher = Programm.sDBPath;
    Programm.sDBPath = ueberNetz;
    int zeilen = 0;
    {
        // Opened once over the share: marked, as a shared file is.
        testsupport::ScopedFakeUi ui;
        ASSERT_TRUE(Oeffne_Datenbank());
        zeilen = eigentuemer();
        DB_Schliessen();
    }
    const QByteArray vorlage = inhalt(lokal);
    ASSERT_GT(zeilen, 0);
    constexpr int kNeue = 20;
    const QString schreiben =
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Eigentuemer (Name, Kommentar) "
            "SELECT 'Buero ' || i, printf('%.1500c', 'k') FROM n")
            .arg(kNeue);
    testsupport::Anweisungsspur spur(testsupport::Anweisungsspur::AlleNeuen);
    ASSERT_TRUE(spur.alleNeuen());
    const QString datei = QFileInfo(ueberNetz).absoluteFilePath();
    int halt = 1;
    int gewachsen = 0;
    for (;; ++halt) {
        SCOPED_TRACE(testing::Message() << "rows written before statement " << halt);
        ASSERT_LT(halt, 2000) << "the opening never ends";
        {
            QFile f(lokal);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(vorlage), vorlage.size());
        }
        Andere buero(ueberNetz, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        ASSERT_TRUE(buero.ok());
        int n = 0;
        bool gehalten = false;
        int geschrieben = 0;
        spur.halteVorJeder([&](int v, const QString &) {
            if (spur.datei(v) != datei || ++n != halt)
                return;
            gehalten = true;
            const qint64 groesse = QFileInfo(lokal).size();
            if (buero.ausfuehren(schreiben)) {
                geschrieben = kNeue;
                EXPECT_GT(QFileInfo(lokal).size(), groesse);
            }
        });
        testsupport::ScopedFakeUi ui;
        const bool geoeffnet = Oeffne_Datenbank();
        spur.halteVorJeder({});
        EXPECT_TRUE(geoeffnet);
        EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(eigentuemer(), zeilen + geschrieben);
        DB_Schliessen();
        if (!gehalten || HasFailure())
            break;
        gewachsen += geschrieben > 0;
    }
    std::cout << "[ held     ] " << halt - 1 << " statements; the file grew before " << gewachsen
              << " of them" << std::endl;
    EXPECT_GT(gewachsen, 0);
    Programm.sDBPath = vorher;
}

// One read of the file or its log the system refuses (EIO below SQLite's
// file layer, which reports a page it cannot read as a damaged database),
// at each read in turn of the opening over the share of the file the
// server's office left in WAL mode: the log's reads while it goes into the
// file among them. Either the opening goes through with every row, or it
// is refused with one message naming the file and the input/output error,
// never as no database here (message 9) nor as a damaged file. Nothing is
// lost: the next opening has every row. The file is never left in the
// rollback journal without the mark.
TEST(Netzlaufwerk, EinLesefehlerBeimUmstellenIstEinLesefehler) {
    NETZFREIGABE_ODER_SKIP(netz)
    const QString lokal = netz.lokal() + QStringLiteral("/corvane.mdb");
    const QString ueberNetz = netz.pfad() + QStringLiteral("/corvane.mdb");
    const Hinterlassenschaft h = hinterlassen(lokal);
    ASSERT_GT(h.eigentuemer, 0);
    legeHin(lokal, h);
    testsupport::SqliteStoerung schicht(ueberNetz);
    ASSERT_TRUE(schicht.bereit());
    const testsupport::Systemursache &eio = testsupport::systemursache(EIO);
    const QString vorher = Programm.sDBPath;
    Programm.sDBPath = ueberNetz;
    int k = 1;
    int verweigert = 0;
    for (bool gestoert = true; gestoert; ++k) {
        SCOPED_TRACE(testing::Message() << "read " << k);
        ASSERT_LT(k, 5000) << "the opening never passes";
        legeHin(lokal, h);
        testsupport::ScopedFakeUi ui;
        schicht.stoereLesenAb(k, true, testsupport::SqliteStoerung::Ebene::System);
        const bool geoeffnet = Oeffne_Datenbank();
        gestoert = schicht.gescheitert() > 0;
        schicht.aufheben();
        if (geoeffnet) {
            EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
            EXPECT_EQ(eigentuemer(), h.eigentuemer);
            DB_Schliessen();
        } else {
            ++verweigert;
            EXPECT_TRUE(gestoert);
            ASSERT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
            const QString text = ui.messages()[0].text;
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(ueberNetz)) &&
                        text.contains(QString::fromUtf8(eio.satz)))
                << text.toStdString();
            for (const char *falsch : {"Keine Datenbank", "beschädigt"})
                EXPECT_FALSE(text.contains(QString::fromUtf8(falsch))) << text.toStdString();
            if (journalImKopf(lokal) == kRollback) {
                EXPECT_EQ(userVersion(lokal) & netzlaufwerk::kGeteiltMarke,
                          netzlaufwerk::kGeteiltMarke);
            }
            // Nothing lost.
            testsupport::ScopedFakeUi danach;
            ASSERT_TRUE(Oeffne_Datenbank()) << danach.messageTexts().join('|').toStdString();
            EXPECT_EQ(eigentuemer(), h.eigentuemer);
            DB_Schliessen();
        }
        imRollbackJournalMarkiertOhneReste(lokal);
        if (HasFailure())
            break;
    }
    EXPECT_GT(verweigert, 0);
    std::cout << "[ fault    ] " << testsupport::SqliteStoerung::art()
              << ", EIO on one system read at each read of the opening over the share: " << k - 1
              << " reads, " << verweigert << " refused" << std::endl;
    Programm.sDBPath = vorher;
}

// A full disk at each write in turn of the opening over the share, of a
// file in the rollback journal not yet marked (the mark's journal and
// header) and of the file the server's office left in WAL mode (the mark,
// the log going into the file, the header's new journal). Faults: SQLite's
// writes failing with ENOSPC from the k-th on, and a real small tmpfs under
// the share filled up to a few pages less each time. Either the opening
// goes through, or it is refused with one message naming the file and the
// full disk, never as an input/output error, a lock or no database here.
// A file that was in WAL mode is never left in the rollback journal
// without the mark, and nothing is lost once there is room again.
TEST(Netzlaufwerk, EinVollerDatentraegerBeimUmstellenUndMarkierenIstVoll) {
    NETZFREIGABE_ODER_SKIP(netz)
    const QString lokal = netz.lokal() + QStringLiteral("/corvane.mdb");
    const QString ueberNetz = netz.pfad() + QStringLiteral("/corvane.mdb");
    ASSERT_TRUE(legeAn(lokal, false));
    const Hinterlassenschaft unmarkiert{inhalt(lokal), {}, {}, 1};
    const Hinterlassenschaft wal = hinterlassen(lokal);
    ASSERT_GT(wal.eigentuemer, 0);
    const testsupport::Systemursache &voll = testsupport::systemursache(ENOSPC);
    const QString vorher = Programm.sDBPath;
    Programm.sDBPath = ueberNetz;
    // One opening on the full disk, then one with room again.
    const auto versuch = [&](const Hinterlassenschaft &h, const std::function<void()> &fuelle,
                             const std::function<void()> &raeume) {
        testsupport::ScopedFakeUi ui;
        fuelle();
        const bool geoeffnet = Oeffne_Datenbank();
        raeume();
        if (geoeffnet) {
            EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('|').toStdString();
            DB_Schliessen();
        } else {
            EXPECT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('|').toStdString();
            const QString text = ui.messageTexts().join('|');
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(ueberNetz)) &&
                        text.contains(QString::fromUtf8(voll.satz)))
                << text.toStdString();
        }
        if (h.eigentuemer == wal.eigentuemer && journalImKopf(lokal) == kRollback) {
            EXPECT_EQ(userVersion(lokal) & netzlaufwerk::kGeteiltMarke,
                      netzlaufwerk::kGeteiltMarke);
        }
        testsupport::ScopedFakeUi danach;
        EXPECT_TRUE(Oeffne_Datenbank()) << danach.messageTexts().join('|').toStdString();
        EXPECT_EQ(eigentuemer(), h.eigentuemer);
        DB_Schliessen();
        imRollbackJournalMarkiertOhneReste(lokal);
        return geoeffnet;
    };
    for (const Hinterlassenschaft *h : {&unmarkiert, &wal}) {
        SCOPED_TRACE(h == &wal ? "left in WAL mode" : "rollback journal, unmarked");
        {
            testsupport::SqliteStoerung schicht(ueberNetz);
            ASSERT_TRUE(schicht.bereit());
            int k = 1;
            int verweigert = 0;
            for (bool gestoert = true; gestoert && !HasFailure(); ++k) {
                SCOPED_TRACE(testing::Message() << "write " << k);
                ASSERT_LT(k, 2000) << "the opening never passes";
                legeHin(lokal, *h);
                const bool geoeffnet = versuch(
                    *h, [&] { schicht.stoereAb(k, testsupport::SqliteStoerung::Art::Voll); },
                    [&] {
                        gestoert = schicht.gescheitert() > 0;
                        schicht.aufheben();
                    });
                verweigert += !geoeffnet;
            }
            EXPECT_GT(verweigert, 0);
            std::cout << "[ fault    ] " << testsupport::SqliteStoerung::art()
                      << ", ENOSPC from each write of the opening over the share: " << k - 1
                      << " writes, " << verweigert << " refused" << std::endl;
        }
        testsupport::KleinesDateisystem platte(2048, netz.lokal());
        if (!platte.bereit())
            continue;
        int verweigert = 0;
        qint64 frei = 0;
        for (bool geoeffnet = false; !geoeffnet && !HasFailure(); frei += 8192) {
            SCOPED_TRACE(testing::Message() << frei << " bytes free");
            ASSERT_LT(frei, 1024 * 1024) << "the opening never passes";
            platte.leere();
            legeHin(lokal, *h);
            geoeffnet = versuch(
                *h, [&] { ASSERT_TRUE(platte.fuelle(frei)); }, [&] { platte.leere(); });
            verweigert += !geoeffnet;
        }
        EXPECT_GT(verweigert, 0);
        std::cout << "[ fault    ] " << testsupport::KleinesDateisystem::art()
                  << " under the share, filled: refused up to " << frei - 16384 << " bytes free"
                  << std::endl;
    }
    Programm.sDBPath = vorher;
}

}  // namespace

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

#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Netzlaufwerk.h"
#include "sitedb/Schema.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/Kindprozess.h"
#include "testsupport/Netzfreigabe.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

using netzlaufwerk::einhaengungFuer;
using netzlaufwerk::istNetzwerkTyp;

// A mountinfo line of a mount of `typ` from `quelle` on `punkt` (escaped as
// the kernel writes it).
QString mountinfo(const QString &punkt, const QString &typ, const QString &quelle) {
    return QStringLiteral("36 25 0:52 / %1 rw,relatime shared:12 - %2 %3 rw").arg(punkt, typ,
                                                                                  quelle);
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
        {"/run/user/1000/gvfs/smb-share:server=buero,share=kks/corvane.mdb",
         "/run/user/1000/gvfs", "fuse.gvfsd-fuse", true},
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
    EXPECT_FALSE(einhaengungFuer({QStringLiteral("kaputt"), QString()}, QStringLiteral("/a"))
                     .has_value());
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
    explicit Andere(const QString &pfad) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(pfad);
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
    if (!a.ok() ||
        !a.ausfuehren(wal ? QStringLiteral("PRAGMA journal_mode=WAL")
                          : QStringLiteral("PRAGMA journal_mode=DELETE")))
        return ::testing::AssertionFailure() << "journal not set";
    return ::testing::AssertionSuccess();
}

// The share mounted, or the test skipped.
#define NETZFREIGABE_ODER_SKIP(netz)                                                         \
    testsupport::Netzfreigabe netz;                                                          \
    if (!netz.bereit())                                                                      \
        GTEST_SKIP() << "no FUSE file system can be mounted here ("                          \
                     << netz.grund().toStdString() << ")";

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
        EXPECT_TRUE(text.contains(QStringLiteral("Beenden Sie das Programm"))) << text.toStdString();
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

}  // namespace

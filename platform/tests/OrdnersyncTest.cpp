// The rename that puts a written file in place is on the disk only once its
// folder is synced. The system's fsync() is wrapped here for the whole test
// program (this definition comes before the C library's): every sync of a
// folder is shown to the test first, which sees what the folder holds at
// that moment and may make the sync fail as the system would.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <dlfcn.h>
#include <functional>
#include <sys/stat.h>
#include <vector>

#include "platform/Dateischreiber.h"
#include "testsupport/Schreibprobe.h"

namespace {

// Called before each sync of a folder with its descriptor; an errno other
// than 0 makes the sync fail with it.
std::function<int(int fd)> g_ordnerSync;

}  // namespace

extern "C" int fsync(int fd) {
    using Echt = int (*)(int);
    static const Echt echt = reinterpret_cast<Echt>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (g_ordnerSync && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        if (const int e = g_ordnerSync(fd)) {
            errno = e;
            return -1;
        }
    }
    return echt(fd);
}

namespace {

using platform::Schreibfehler;
using testsupport::dateiInhalt;
using testsupport::dateienIn;
using testsupport::legeDatei;

struct SyncAus {
    ~SyncAus() { g_ordnerSync = nullptr; }
};

bool gleicherOrdner(int fd, const QString &ordner) {
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::stat(QFile::encodeName(ordner).constData(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The ways a file is put in place; each writes "neu" (or the source's
// bytes, "neu" too) over "alt".
struct Weg {
    const char *name;
    std::function<bool(const QString &ordner, Schreibfehler *)> schreibe;
};

std::vector<Weg> wege() {
    return {
        {"ganze Datei",
         [](const QString &o, Schreibfehler *f) {
             return platform::schreibeDatei(o + "/ziel.ovd", "neu", f);
         }},
        {"Kopie",
         [](const QString &o, Schreibfehler *f) {
             return platform::kopiereDatei(o + "/quelle/neu.bin", o + "/ziel.ovd", f);
         }},
    };
}

void legeAn(const QTemporaryDir &dir) {
    QDir(dir.path()).mkpath("quelle");
    legeDatei(dir.filePath("quelle/neu.bin"), "neu");
    legeDatei(dir.filePath("ziel.ovd"), "alt");
}

}  // namespace

// When the folder is synced the target already holds the new bytes: the
// sync comes after the rename, in the target's own folder.
TEST(Ordnersync, TheFolderIsSyncedAfterTheRename) {
    SyncAus aus;
    for (const Weg &weg : wege()) {
        SCOPED_TRACE(weg.name);
        QTemporaryDir dir;
        legeAn(dir);
        QList<QByteArray> beimSync;
        g_ordnerSync = [&](int fd) {
            if (gleicherOrdner(fd, dir.path()))
                beimSync << dateiInhalt(dir.filePath("ziel.ovd"));
            return 0;
        };
        Schreibfehler f;
        ASSERT_TRUE(weg.schreibe(dir.path(), &f)) << f.meldung().toStdString();
        g_ordnerSync = nullptr;
        ASSERT_FALSE(beimSync.isEmpty()) << "the folder is not synced";
        EXPECT_EQ(beimSync.last(), "neu");
        EXPECT_EQ(dateiInhalt(dir.filePath("ziel.ovd")), "neu");
    }
}

// A folder that cannot be synced: the new file stands, but the caller must
// not rely on it (a received SMS stays on the SIM) and the message does
// not say the old file is unchanged.
TEST(Ordnersync, AFolderThatCannotBeSyncedIsReportedAndTheOldFileIsNotCalledUnchanged) {
    SyncAus aus;
    for (const Weg &weg : wege()) {
        SCOPED_TRACE(weg.name);
        QTemporaryDir dir;
        legeAn(dir);
        g_ordnerSync = [](int) { return EIO; };
        Schreibfehler f;
        const bool ok = weg.schreibe(dir.path(), &f);
        g_ordnerSync = nullptr;
        EXPECT_EQ(dateiInhalt(dir.filePath("ziel.ovd")), "neu");
        EXPECT_FALSE(ok);
        EXPECT_EQ(dateienIn(dir.path()), QStringList{"ziel.ovd"});
        EXPECT_EQ(f.pfad, dir.filePath("ziel.ovd"));
        EXPECT_EQ(f.fehlernummer, EIO);
        EXPECT_FALSE(f.altDa);
        const QString m = f.meldung();
        EXPECT_TRUE(m.contains(dir.filePath("ziel.ovd"))) << m.toStdString();
        EXPECT_TRUE(m.contains("Ordner")) << m.toStdString();
        EXPECT_FALSE(m.contains("unverändert")) << m.toStdString();
    }
}

#include "testsupport/SqliteStoerung.h"

#include <QByteArray>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <type_traits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The layer's state; one layer at a time. What the test sets is set while
// no statement runs; the counts are counted by every thread that reads,
// writes or opens a file of the database.
struct Zustand {
    sqlite3_vfs *echt = nullptr;
    sqlite3_vfs vfs{};
    // The methods of a file, one set for each version the default layer's
    // files may have (1 to 3).
    sqlite3_io_methods methoden[4]{};
    QByteArray pfad;                    // the database file, absolute
    std::atomic<int> ab{0};             // the first write that fails (0: none)
    std::atomic<bool> nurEiner{false};  // that one alone
    std::atomic<int> fehler{SQLITE_FULL};
    std::atomic<int> schreibvorgaenge{0};
    std::atomic<int> gescheitert{0};
    std::atomic<int> lesenAb{0};  // the first read that fails (0: none)
    std::atomic<bool> nurEinerGelesen{false};
    std::atomic<int> lesevorgaenge{0};
    std::atomic<int> oeffnenAb{0};  // the first opening that fails (0: none)
    std::atomic<int> oeffnungen{0};
    std::atomic<int> oeffnenFehler{EMFILE};  // errno of a refused opening
    std::atomic<int> danach{0};              // errno the close of a refused file leaves
    sqlite3_io_methods abgelehnt{};          // of a refused file: its close alone
    // SQLite's system call open(), refused below the layer.
    std::atomic<int> openAb{0};  // the first call refused (0: none)
    std::atomic<int> openFehler{0};
    std::atomic<bool> openNurSchreiben{false};
    std::atomic<bool> openBleibend{false};
    std::atomic<int> openAufrufe{0};
    std::atomic<bool> lesenImSystem{false};  // a read fails below SQLite's file layer
    std::atomic<bool> rechte{false};  // the rights checked as for `uid` and `gid`
    std::atomic<uid_t> uid{0};
    std::atomic<gid_t> gid{0};
    std::mutex verweigertSperre;
    QByteArray verweigert;  // the file of the last call of open() refused
};
Zustand g;

// Whether a layer lives: until then the files of no database count.
std::atomic<bool> g_da{false};

// The system error of the opening the layer refused last on this thread,
// until SQLite asked for it: SQLite asks on the thread whose call failed,
// and an opening of another thread meanwhile has its own.
thread_local int t_letzterFehler = 0;

// Whether `name` is a file of the database (the database itself, its
// journals, the log's index).
bool derDatenbank(const char *name) {
    return name && g_da.load(std::memory_order_acquire) && !g.pfad.isEmpty() &&
           std::strncmp(name, g.pfad.constData(), size_t(g.pfad.size())) == 0;
}

// Whether the user the rights are checked for may do `bits` (4 read, 2
// write, 1 search) on a file of `st`.
bool darf(const struct stat &st, unsigned bits) {
    const unsigned modus = st.st_uid == g.uid   ? (st.st_mode >> 6) & 7u
                           : st.st_gid == g.gid ? (st.st_mode >> 3) & 7u
                                                : st.st_mode & 7u;
    return (modus & bits) == bits;
}

// The system's check of the rights of an opening of `name` with `flags`, as
// for that user: 0 when it may, else EACCES. What the system answers
// anyway (a file not there, say) is left to it.
int rechteFehler(const char *name, int flags) {
    const bool lesen = (flags & O_ACCMODE) != O_WRONLY;
    const bool schreiben = (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC);
    struct stat st {};
    if (::stat(name, &st) == 0)
        return darf(st, (lesen ? 4u : 0u) | (schreiben ? 2u : 0u)) ? 0 : EACCES;
    if (errno != ENOENT || !(flags & O_CREAT))
        return 0;
    // A new file is made in a folder the user may write and search.
    const QByteArray ordner = QFile::encodeName(QFileInfo(QFile::decodeName(name)).absolutePath());
    if (::stat(ordner.constData(), &st) != 0)
        return 0;
    return darf(st, 2u | 1u) ? 0 : EACCES;
}

// SQLite's system call open() as the layer found it, which the refusals
// below the layer pass every call on to.
using Oeffnen = int (*)(const char *, int, int);
Oeffnen g_open = nullptr;

// A call of open() refused with `systemFehler`.
int verweigere(const char *name, int systemFehler) {
    ++g.gescheitert;
    {
        const std::lock_guard<std::mutex> sperre(g.verweigertSperre);
        g.verweigert = QByteArray(name);
    }
    errno = systemFehler;
    return -1;
}

// SQLite's open() below the layer.
int openGestoert(const char *name, int flags, int modus) {
    if (derDatenbank(name)) {
        if (g.rechte) {
            if (const int e = rechteFehler(name, flags))
                return verweigere(name, e);
        }
        if (!g.openNurSchreiben || (flags & O_ACCMODE) != O_RDONLY) {
            const int n = ++g.openAufrufe;
            const int ab = g.openAb;
            if (ab > 0 && (g.openBleibend ? n >= ab : n == ab))
                return verweigere(name, g.openFehler);
        }
    }
    return g_open(name, flags, modus);
}

// The read SQLite's file layer is making for the layer fails in the system
// (set on the thread that reads, for that one call).
thread_local bool t_systemLiestNicht = false;

// Whether the system's read SQLite calls now fails: EIO, as a failing disk
// makes it fail.
bool systemLiestNicht() {
    if (!t_systemLiestNicht)
        return false;
    t_systemLiestNicht = false;
    errno = EIO;
    return true;
}

// SQLite's system calls that read a file, as they were before the layer put
// itself in front of them (the system's own).
using Pread = ssize_t (*)(int, void *, size_t, off_t);
using Lesen = ssize_t (*)(int, void *, size_t);
Pread g_pread = nullptr;
Pread g_pread64 = nullptr;
Lesen g_read = nullptr;

ssize_t preadGestoert(int fd, void *p, size_t n, off_t o) {
    return systemLiestNicht() ? -1 : g_pread(fd, p, n, o);
}
ssize_t pread64Gestoert(int fd, void *p, size_t n, off_t o) {
    return systemLiestNicht() ? -1 : g_pread64(fd, p, n, o);
}
ssize_t readGestoert(int fd, void *p, size_t n) {
    return systemLiestNicht() ? -1 : g_read(fd, p, n);
}

// The refusals are put in front of SQLite's open() and its reads once, as
// the program is loaded, before any file is opened: a hook the program puts
// in front of SQLite's calls at its first opening (the program's watch of
// its openings) then finds them there and passes its calls on to them, and
// so sees what they refuse. Without a layer they pass every call on. They
// stay for the life of the program: a hook put in front of them since
// calls them.
[[maybe_unused]] const bool g_openEingesetzt = [] {
    sqlite3_vfs *unix = sqlite3_vfs_find("unix");
    if (!unix || unix->iVersion < 3 || !unix->xGetSystemCall || !unix->xSetSystemCall)
        return false;
    // A call this build of SQLite does not make (no pread64, say) stays out.
    const auto setze = [unix](const char *name, auto &weiter, auto gestoert) {
        weiter = reinterpret_cast<std::remove_reference_t<decltype(weiter)>>(
            unix->xGetSystemCall(unix, name));
        return weiter && unix->xSetSystemCall(unix, name,
                                               reinterpret_cast<sqlite3_syscall_ptr>(
                                                   gestoert)) == SQLITE_OK;
    };
    setze("pread", g_pread, &preadGestoert);
    setze("pread64", g_pread64, &pread64Gestoert);
    setze("read", g_read, &readGestoert);
    return setze("open", g_open, &openGestoert);
}();

// An open file of the layer: the default layer's file right behind it.
struct Datei {
    sqlite3_file basis;
    bool zaehlt;  // a file of the database
    sqlite3_file *echt() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

Datei *datei(sqlite3_file *f) {
    return reinterpret_cast<Datei *>(f);
}

int xClose(sqlite3_file *f) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods ? e->pMethods->xClose(e) : SQLITE_OK;
}
int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 o) {
    Datei *d = datei(f);
    if (d->zaehlt) {
        const int nr = ++g.lesevorgaenge;
        const int ab = g.lesenAb;
        if (ab > 0 && (g.nurEinerGelesen ? nr == ab : nr >= ab)) {
            ++g.gescheitert;
            if (g.lesenImSystem) {
                // SQLite's own layer meets the failure and says what it says.
                t_systemLiestNicht = true;
                const int rc = d->echt()->pMethods->xRead(d->echt(), p, n, o);
                t_systemLiestNicht = false;
                return rc;
            }
            errno = EIO;
            return SQLITE_IOERR_READ;
        }
    }
    return d->echt()->pMethods->xRead(d->echt(), p, n, o);
}
int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 o) {
    Datei *d = datei(f);
    if (d->zaehlt) {
        const int nr = ++g.schreibvorgaenge;
        const int ab = g.ab;
        if (ab > 0 && (g.nurEiner ? nr == ab : nr >= ab)) {
            ++g.gescheitert;
            const int fehler = g.fehler;
            // As the system's refusal leaves it for SQLite's layer to read.
            errno = fehler == SQLITE_FULL ? ENOSPC : EIO;
            return fehler;
        }
    }
    return d->echt()->pMethods->xWrite(d->echt(), p, n, o);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 n) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods->xTruncate(e, n);
}
int xSync(sqlite3_file *f, int flags) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods->xSync(e, flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *n) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods->xFileSize(e, n);
}
int xLock(sqlite3_file *f, int l) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods->xLock(e, l);
}
int xUnlock(sqlite3_file *f, int l) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods->xUnlock(e, l);
}
int xCheckReservedLock(sqlite3_file *f, int *r) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods->xCheckReservedLock(e, r);
}
int xFileControl(sqlite3_file *f, int op, void *arg) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods->xFileControl(e, op, arg);
}
int xSectorSize(sqlite3_file *f) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods->xSectorSize(e);
}
int xDeviceCharacteristics(sqlite3_file *f) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods->xDeviceCharacteristics(e);
}
int xShmMap(sqlite3_file *f, int i, int n, int ext, void volatile **p) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods->xShmMap(e, i, n, ext, p);
}
int xShmLock(sqlite3_file *f, int o, int n, int flags) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods->xShmLock(e, o, n, flags);
}
void xShmBarrier(sqlite3_file *f) {
    sqlite3_file *e = datei(f)->echt();
    e->pMethods->xShmBarrier(e);
}
int xShmUnmap(sqlite3_file *f, int loeschen) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods->xShmUnmap(e, loeschen);
}
int xFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods->xFetch(e, o, n, p);
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p) {
    sqlite3_file *e = datei(f)->echt();
    return e->pMethods->xUnfetch(e, o, p);
}

// The close of a refused file, which leaves another errno behind.
int xCloseAbgelehnt(sqlite3_file *) {
    errno = g.danach;
    return SQLITE_OK;
}

// The system error SQLite takes for a failure: that of the refused opening
// when one was refused since it last asked, else the default layer's.
int xGetLastError(sqlite3_vfs *, int n, char *text) {
    if (const int e = t_letzterFehler) {
        t_letzterFehler = 0;
        return e;
    }
    return g.echt->xGetLastError(g.echt, n, text);
}

int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags) {
    Datei *d = datei(f);
    d->basis.pMethods = nullptr;
    d->zaehlt = derDatenbank(name);
    sqlite3_file *e = d->echt();
    std::memset(e, 0, size_t(g.echt->szOsFile));
    t_letzterFehler = 0;
    const int ab = g.oeffnenAb;
    if (d->zaehlt && ab > 0 && ++g.oeffnungen >= ab) {
        ++g.gescheitert;
        t_letzterFehler = g.oeffnenFehler;
        errno = g.oeffnenFehler;
        if (g.danach != 0)
            d->basis.pMethods = &g.abgelehnt;
        return SQLITE_CANTOPEN;
    }
    const int rc = g.echt->xOpen(g.echt, name, e, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // The methods of the version the default layer's file has.
    d->basis.pMethods = &g.methoden[e->pMethods ? std::clamp(e->pMethods->iVersion, 1, 3) : 1];
    return SQLITE_OK;
}

}  // namespace

SqliteStoerung::SqliteStoerung(const QString &pfad) {
    if (g.echt)
        return;  // one layer at a time
    sqlite3_initialize();
    sqlite3_vfs *echt = sqlite3_vfs_find(nullptr);
    if (!echt)
        return;
    g.echt = echt;
    const QFileInfo fi(pfad);
    g.pfad = QFile::encodeName(fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath());
    g.ab = 0;
    g.nurEiner = false;
    g.fehler = SQLITE_FULL;
    g.schreibvorgaenge = 0;
    g.gescheitert = 0;
    g.lesenAb = 0;
    g.nurEinerGelesen = false;
    g.lesevorgaenge = 0;
    g.oeffnenAb = 0;
    g.oeffnungen = 0;
    g.oeffnenFehler = EMFILE;
    g.danach = 0;
    g.openAb = 0;
    g.openFehler = 0;
    g.openNurSchreiben = false;
    g.openBleibend = false;
    g.openAufrufe = 0;
    g.rechte = false;
    g.uid = 0;
    g.gid = 0;
    {
        const std::lock_guard<std::mutex> sperre(g.verweigertSperre);
        g.verweigert.clear();
    }
    g.vfs = *echt;
    g.vfs.zName = "corvane-stoerung";
    g.vfs.pNext = nullptr;
    g.vfs.szOsFile = int(sizeof(Datei)) + echt->szOsFile;
    g.vfs.xOpen = xOpen;
    g.vfs.xGetLastError = xGetLastError;
    g.abgelehnt = sqlite3_io_methods{};
    g.abgelehnt.iVersion = 1;
    g.abgelehnt.xClose = xCloseAbgelehnt;
    for (int version = 1; version <= 3; ++version) {
        sqlite3_io_methods &m = g.methoden[version];
        m = sqlite3_io_methods{};
        m.iVersion = version;
        m.xClose = xClose;
        m.xRead = xRead;
        m.xWrite = xWrite;
        m.xTruncate = xTruncate;
        m.xSync = xSync;
        m.xFileSize = xFileSize;
        m.xLock = xLock;
        m.xUnlock = xUnlock;
        m.xCheckReservedLock = xCheckReservedLock;
        m.xFileControl = xFileControl;
        m.xSectorSize = xSectorSize;
        m.xDeviceCharacteristics = xDeviceCharacteristics;
        if (version >= 2) {
            m.xShmMap = xShmMap;
            m.xShmLock = xShmLock;
            m.xShmBarrier = xShmBarrier;
            m.xShmUnmap = xShmUnmap;
        }
        if (version >= 3) {
            m.xFetch = xFetch;
            m.xUnfetch = xUnfetch;
        }
    }
    m_bereit = sqlite3_vfs_register(&g.vfs, 1) == SQLITE_OK;
    if (!m_bereit) {
        g.echt = nullptr;
        return;
    }
    g_da.store(true, std::memory_order_release);
}

SqliteStoerung::~SqliteStoerung() {
    if (!m_bereit)
        return;
    g_da.store(false, std::memory_order_release);
    sqlite3_vfs_unregister(&g.vfs);
    g.echt = nullptr;
}

void SqliteStoerung::stoereAb(int k, Art art, bool nurDieKte) {
    g.ab = k;
    g.nurEiner = nurDieKte;
    g.fehler = art == Art::Voll ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    g.schreibvorgaenge = 0;
    g.gescheitert = 0;
}

void SqliteStoerung::stoereOeffnenAb(int k, int systemFehler, int danach) {
    g.oeffnenAb = k;
    g.oeffnungen = 0;
    g.gescheitert = 0;
    g.oeffnenFehler = systemFehler;
    g.danach = danach;
}

void SqliteStoerung::stoereLesenAb(int k, bool nurDieKte, Ebene ebene) {
    g.lesenAb = k;
    g.nurEinerGelesen = nurDieKte;
    g.lesenImSystem = ebene == Ebene::System;
    g.lesevorgaenge = 0;
    g.gescheitert = 0;
}

void SqliteStoerung::verweigereOpenAb(int k, int systemFehler, Aufrufe welche, bool bleibend) {
    g.openAb = k;
    g.openFehler = systemFehler;
    g.openNurSchreiben = welche == Aufrufe::ZumSchreiben;
    g.openBleibend = bleibend;
    g.openAufrufe = 0;
    g.gescheitert = 0;
}

void SqliteStoerung::pruefeRechteAls(uid_t uid, gid_t gid) {
    g.rechte = true;
    g.uid = uid;
    g.gid = gid;
}

void SqliteStoerung::aufheben() {
    g.ab = 0;
    g.oeffnenAb = 0;
    g.lesenAb = 0;
    g.openAb = 0;
    g.rechte = false;
}

int SqliteStoerung::lesevorgaenge() const {
    return g.lesevorgaenge;
}

int SqliteStoerung::schreibvorgaenge() const {
    return g.schreibvorgaenge;
}

int SqliteStoerung::gescheitert() const {
    return g.gescheitert;
}

QString SqliteStoerung::verweigert() const {
    const std::lock_guard<std::mutex> sperre(g.verweigertSperre);
    return QFile::decodeName(g.verweigert);
}

}  // namespace testsupport

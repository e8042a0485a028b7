#include "testsupport/SqliteStoerung.h"

#include <QByteArray>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace testsupport {

namespace {

// The layer's state; one layer at a time.
struct Zustand {
    sqlite3_vfs *echt = nullptr;
    sqlite3_vfs vfs{};
    sqlite3_io_methods methoden{};
    QByteArray pfad;        // the database file, absolute
    int ab = 0;             // the first write that fails (0: none)
    bool nurEiner = false;  // that one alone
    int fehler = SQLITE_FULL;
    int schreibvorgaenge = 0;
    int gescheitert = 0;
    int lesenAb = 0;  // the first read that fails (0: none)
    bool nurEinerGelesen = false;
    int lesevorgaenge = 0;
    int oeffnenAb = 0;  // the first opening that fails (0: none)
    int oeffnungen = 0;
    int oeffnenFehler = EMFILE;      // errno of a refused opening
    int danach = 0;                  // errno the close of a refused file leaves
    int letzterFehler = 0;           // of the refused opening, until SQLite asked
    sqlite3_io_methods abgelehnt{};  // of a refused file: its close alone
    // SQLite's system call open(), refused below the layer.
    sqlite3_vfs *unix = nullptr;  // the file layer whose calls these are
    int (*open)(const char *, int, int) = nullptr;  // the system's own
    int openAb = 0;                                 // the first call refused (0: none)
    int openFehler = 0;
    bool openNurSchreiben = false;
    bool openBleibend = false;
    int openAufrufe = 0;
    bool rechte = false;  // the rights checked as for `uid` and `gid`
    uid_t uid = 0;
    gid_t gid = 0;
};
Zustand g;

// Whether `name` is a file of the database (the database itself, its
// journals, the log's index).
bool derDatenbank(const char *name) {
    return name && !g.pfad.isEmpty() &&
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

// SQLite's open() below the layer.
int openGestoert(const char *name, int flags, int modus) {
    if (derDatenbank(name)) {
        if (g.rechte) {
            if (const int e = rechteFehler(name, flags)) {
                ++g.gescheitert;
                errno = e;
                return -1;
            }
        }
        if (!g.openNurSchreiben || (flags & O_ACCMODE) != O_RDONLY) {
            const int n = ++g.openAufrufe;
            if (g.openAb > 0 && (g.openBleibend ? n >= g.openAb : n == g.openAb)) {
                ++g.gescheitert;
                errno = g.openFehler;
                return -1;
            }
        }
    }
    return g.open(name, flags, modus);
}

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
        ++g.lesevorgaenge;
        if (g.lesenAb > 0 && (g.nurEinerGelesen ? g.lesevorgaenge == g.lesenAb
                                                : g.lesevorgaenge >= g.lesenAb)) {
            ++g.gescheitert;
            errno = EIO;
            return SQLITE_IOERR_READ;
        }
    }
    return d->echt()->pMethods->xRead(d->echt(), p, n, o);
}
int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 o) {
    Datei *d = datei(f);
    if (d->zaehlt) {
        ++g.schreibvorgaenge;
        if (g.ab > 0 && (g.nurEiner ? g.schreibvorgaenge == g.ab : g.schreibvorgaenge >= g.ab)) {
            ++g.gescheitert;
            // As the system's refusal leaves it for SQLite's layer to read.
            errno = g.fehler == SQLITE_FULL ? ENOSPC : EIO;
            return g.fehler;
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
    if (const int e = g.letzterFehler) {
        g.letzterFehler = 0;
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
    g.letzterFehler = 0;
    if (d->zaehlt && g.oeffnenAb > 0 && ++g.oeffnungen >= g.oeffnenAb) {
        ++g.gescheitert;
        g.letzterFehler = g.oeffnenFehler;
        errno = g.oeffnenFehler;
        if (g.danach != 0)
            d->basis.pMethods = &g.abgelehnt;
        return SQLITE_CANTOPEN;
    }
    const int rc = g.echt->xOpen(g.echt, name, e, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // The methods of the version the default layer's file has.
    g.methoden.iVersion = e->pMethods ? e->pMethods->iVersion : 1;
    d->basis.pMethods = &g.methoden;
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
    g = Zustand();
    g.echt = echt;
    const QFileInfo fi(pfad);
    g.pfad = QFile::encodeName(fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath());
    g.vfs = *echt;
    g.vfs.zName = "corvane-stoerung";
    g.vfs.pNext = nullptr;
    g.vfs.szOsFile = int(sizeof(Datei)) + echt->szOsFile;
    g.vfs.xOpen = xOpen;
    g.vfs.xGetLastError = xGetLastError;
    g.abgelehnt = sqlite3_io_methods{};
    g.abgelehnt.iVersion = 1;
    g.abgelehnt.xClose = xCloseAbgelehnt;
    g.methoden = sqlite3_io_methods{};
    g.methoden.xClose = xClose;
    g.methoden.xRead = xRead;
    g.methoden.xWrite = xWrite;
    g.methoden.xTruncate = xTruncate;
    g.methoden.xSync = xSync;
    g.methoden.xFileSize = xFileSize;
    g.methoden.xLock = xLock;
    g.methoden.xUnlock = xUnlock;
    g.methoden.xCheckReservedLock = xCheckReservedLock;
    g.methoden.xFileControl = xFileControl;
    g.methoden.xSectorSize = xSectorSize;
    g.methoden.xDeviceCharacteristics = xDeviceCharacteristics;
    g.methoden.xShmMap = xShmMap;
    g.methoden.xShmLock = xShmLock;
    g.methoden.xShmBarrier = xShmBarrier;
    g.methoden.xShmUnmap = xShmUnmap;
    g.methoden.xFetch = xFetch;
    g.methoden.xUnfetch = xUnfetch;
    m_bereit = sqlite3_vfs_register(&g.vfs, 1) == SQLITE_OK;
    if (!m_bereit) {
        g.echt = nullptr;
        return;
    }
    // open() of the system's own below the refusals: whatever was put in its
    // place before (a watch of the program's) puts itself in front again
    // when it wants to.
    g.unix = sqlite3_vfs_find("unix");
    if (g.unix && g.unix->iVersion >= 3 && g.unix->xSetSystemCall &&
        g.unix->xSetSystemCall(g.unix, "open", nullptr) == SQLITE_OK) {
        g.open = reinterpret_cast<int (*)(const char *, int, int)>(
            g.unix->xGetSystemCall(g.unix, "open"));
        g.unix->xSetSystemCall(g.unix, "open",
                               reinterpret_cast<sqlite3_syscall_ptr>(&openGestoert));
    } else {
        g.unix = nullptr;
    }
}

SqliteStoerung::~SqliteStoerung() {
    if (!m_bereit)
        return;
    if (g.unix)
        g.unix->xSetSystemCall(g.unix, "open", nullptr);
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

void SqliteStoerung::stoereLesenAb(int k, bool nurDieKte) {
    g.lesenAb = k;
    g.nurEinerGelesen = nurDieKte;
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

}  // namespace testsupport

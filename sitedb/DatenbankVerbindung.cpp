// A connection opened, set up and checked for writing, and why an opening
// failed as the system refused it: SQLite's openings of files are watched
// for the system's refusals, and so are its reads (a read refused is told
// as what it is, and only the failure it caused).
#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <type_traits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sitedb/Datenbank.h"
#include "sitedb/DatenbankIntern.h"
#include "sitedb/Log.h"
#include "sitedb/Schema.h"

namespace {

// SQLite's system call open(), as its file layer calls it.
using Oeffnen = int (*)(const char *, int, int);

// The open() the watch passes each call on to: what stood in SQLite's
// table of system calls when the watch took its place (SQLite's own, or a
// hook put there before, which the watch then calls as it would be called).
std::atomic<Oeffnen> g_weiter{nullptr};

// A refused opening: the file, the system's error number, whether it was
// for writing, and its number among the openings of its thread.
struct Verweigerung {
    QByteArray datei;
    int systemFehler = 0;
    bool schreiben = false;
    quint64 nummer = 0;
};

// The openings of one thread (SQLite opens a connection's files on the
// thread that runs it): how many, and the last refusals.
struct Oeffnungen {
    quint64 anzahl = 0;
    Verweigerung letzte;           // of any opening
    Verweigerung letzteSchreiben;  // of an opening for writing
    // The last refusals of openings for writing (more than one opening of
    // a connection refuses: the database, its log, the log's index), the
    // k-th at [k % size].
    std::array<Verweigerung, 8> schreiben;
    quint64 anzahlSchreiben = 0;
};
thread_local Oeffnungen t_oeffnungen;

// --- reads --------------------------------------------------------------------

// SQLite's system calls that read a file, as its file layer calls them (a
// build of SQLite makes one of them).
using Pread = ssize_t (*)(int, void *, size_t, off_t);
using Lesen = ssize_t (*)(int, void *, size_t);
std::atomic<Pread> g_preadWeiter{nullptr};
std::atomic<Pread> g_pread64Weiter{nullptr};
std::atomic<Lesen> g_readWeiter{nullptr};
// Whether the watch stands in front of SQLite's reads.
std::atomic<bool> g_leseWache{false};

// The system's refusal of the last read of each descriptor SQLite reads
// (its error number; 0 when that read was made), by descriptor. SQLite's
// file layer gives a statement up at a read the system refuses, so the
// refusal stays the descriptor's last until its connection reads again; a
// read made after it (a page read that SQLite then finds damaged, say)
// takes it away. Descriptors beyond the table are not kept: a refusal of
// one is only noted as such.
constexpr int kDeskriptoren = 4096;
std::array<std::atomic<int>, kDeskriptoren> g_letzteLesung{};
std::atomic<bool> g_jenseitsVerweigert{false};

// The reads of one thread the system refused: how many, and the error
// numbers of the last ones, the k-th at [k % size].
struct Leseverweigerungen {
    quint64 anzahl = 0;
    std::array<int, 8> systemFehler{};
};
thread_local Leseverweigerungen t_lesen;

// The descriptors one thread read last, the latest first (-1: none). A
// connection's statements run on one thread at a time, and its failure is
// asked for on that thread when its statement gave up: of the descriptors
// of its file, the one the thread read last is the connection's own, not
// that of another connection of the program on the same file.
struct LetzteDeskriptoren {
    LetzteDeskriptoren() { fd.fill(-1); }
    std::array<int, 8> fd;
};
thread_local LetzteDeskriptoren t_deskriptoren;

void liestVon(int fd) {
    std::array<int, 8> &d = t_deskriptoren.fd;
    if (d[0] == fd)
        return;
    // To the front; the last one kept drops out when `fd` is not kept.
    size_t i = 1;
    while (i + 1 < d.size() && d[i] != fd)
        ++i;
    for (; i > 0; --i)
        d[i] = d[i - 1];
    d[0] = fd;
}

// A descriptor SQLite has just opened: a read refused on a file closed
// before under the same number is no longer its last.
void neueDatei(int fd) {
    if (fd < kDeskriptoren && g_letzteLesung[size_t(fd)].load(std::memory_order_relaxed) != 0)
        g_letzteLesung[size_t(fd)].store(0, std::memory_order_relaxed);
}

// Notes what came of a read of `fd` (`n` bytes, or -1 with errno set) and
// returns it unchanged, errno as it was.
ssize_t gelesen(int fd, ssize_t n) {
    const bool innen = fd >= 0 && fd < kDeskriptoren;
    liestVon(fd);
    if (n >= 0) {
        if (innen && g_letzteLesung[size_t(fd)].load(std::memory_order_relaxed) != 0)
            g_letzteLesung[size_t(fd)].store(0, std::memory_order_relaxed);
        return n;
    }
    const int systemFehler = errno;
    // SQLite makes an interrupted read again.
    if (systemFehler == EINTR)
        return n;
    Leseverweigerungen &t = t_lesen;
    t.systemFehler[++t.anzahl % t.systemFehler.size()] = systemFehler;
    if (innen)
        g_letzteLesung[size_t(fd)].store(systemFehler, std::memory_order_relaxed);
    else
        g_jenseitsVerweigert.store(true, std::memory_order_relaxed);
    errno = systemFehler;
    return n;
}

ssize_t preadBeobachtet(int fd, void *p, size_t n, off_t o) {
    return gelesen(fd, g_preadWeiter.load(std::memory_order_acquire)(fd, p, n, o));
}
ssize_t pread64Beobachtet(int fd, void *p, size_t n, off_t o) {
    return gelesen(fd, g_pread64Weiter.load(std::memory_order_acquire)(fd, p, n, o));
}
ssize_t readBeobachtet(int fd, void *p, size_t n) {
    return gelesen(fd, g_readWeiter.load(std::memory_order_acquire)(fd, p, n));
}

// The device and inode of a file.
struct Kennung {
    dev_t geraet = 0;
    ino_t inode = 0;
    bool operator==(const Kennung &k) const { return geraet == k.geraet && inode == k.inode; }
};

bool istDatei(int fd, const Kennung &k) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && Kennung{st.st_dev, st.st_ino} == k;
}

// The error number of a refusal that is still the last read of a
// descriptor of the file `k`; 0 when there is none.
int verweigertAuf(const Kennung &k) {
    for (int fd = 0; fd < kDeskriptoren; ++fd) {
        const int e = g_letzteLesung[size_t(fd)].load(std::memory_order_relaxed);
        if (e != 0 && istDatei(fd, k))
            return e;
    }
    return 0;
}

// The descriptor of the file `k` the calling thread read last; -1 when it
// read none of those it keeps.
int zuletztGelesen(const Kennung &k) {
    for (const int fd : t_deskriptoren.fd)
        if (fd >= 0 && istDatei(fd, k))
            return fd;
    return -1;
}

// SQLite's open() through the watch: the call itself is passed on
// unchanged, a refusal noted with the system's error number it left (SQLite
// itself forgets it when it tries the file again read-only: that the file
// was then opened read-only, or that a file it could not make is not there
// to be read, is all it tells).
int oeffneBeobachtet(const char *datei, int flags, int modus) {
    Oeffnungen &o = t_oeffnungen;
    const quint64 nummer = ++o.anzahl;
    const int fd = g_weiter.load(std::memory_order_acquire)(datei, flags, modus);
    if (fd >= 0)
        neueDatei(fd);
    if (fd < 0) {
        const int systemFehler = errno;
        o.letzte = {QByteArray(datei), systemFehler, (flags & O_ACCMODE) != O_RDONLY, nummer};
        if (o.letzte.schreiben) {
            o.letzteSchreiben = o.letzte;
            o.schreiben[++o.anzahlSchreiben % o.schreiben.size()] = o.letzte;
        }
        errno = systemFehler;
    }
    return fd;
}

// Puts the watch in front of SQLite's open() and its reads of the unix file
// layer (every connection of the program uses it), once: at the first
// opening, before a connection of another thread exists. A hook put in
// front of the watch later keeps the watch as what it calls, and takes
// itself out by putting the watch back; the watch never takes the place
// again, so that it neither calls such a hook nor is called by it in a
// circle.
void beobachteOeffnungen() {
    static std::once_flag einmal;
    std::call_once(einmal, [] {
        sqlite3_vfs *vfs = sqlite3_vfs_find("unix");
        if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
            return;
        const auto gefunden = reinterpret_cast<Oeffnen>(vfs->xGetSystemCall(vfs, "open"));
        if (!gefunden)
            return;
        g_weiter.store(gefunden, std::memory_order_release);
        if (vfs->xSetSystemCall(
                vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&oeffneBeobachtet)) != SQLITE_OK)
            qCWarning(lcSitedb) << "the openings of SQLite's files are not watched";
        // The reads the same way; a call this build of SQLite does not
        // make stays out.
        const auto setze = [vfs](const char *name, auto &weiter, auto beobachtet) {
            using Zeiger = typename std::remove_reference_t<decltype(weiter)>::value_type;
            const auto da = reinterpret_cast<Zeiger>(vfs->xGetSystemCall(vfs, name));
            if (!da)
                return false;
            weiter.store(da, std::memory_order_release);
            return vfs->xSetSystemCall(
                       vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(beobachtet)) == SQLITE_OK;
        };
        const bool pread = setze("pread", g_preadWeiter, &preadBeobachtet);
        const bool pread64 = setze("pread64", g_pread64Weiter, &pread64Beobachtet);
        const bool read = setze("read", g_readWeiter, &readBeobachtet);
        g_leseWache.store(pread || pread64 || read, std::memory_order_release);
        if (!g_leseWache.load(std::memory_order_relaxed))
            qCWarning(lcSitedb) << "the reads of SQLite's files are not watched";
    });
}

// The first refusal of an opening for writing on this thread after its
// `ab`-th opening; none when there was none.
const Verweigerung *ersteZumSchreiben(quint64 ab) {
    const Oeffnungen &o = t_oeffnungen;
    const quint64 n = o.schreiben.size();
    for (quint64 k = o.anzahlSchreiben > n ? o.anzahlSchreiben - n + 1 : 1; k <= o.anzahlSchreiben;
         ++k) {
        const Verweigerung &v = o.schreiben[k % n];
        if (v.nummer > ab)
            return &v;
    }
    return nullptr;
}

// SQLite's failure `f` whose cause is the refusal `v`, with the file refused.
DbFehler verweigert(const DbFehler &f, const Verweigerung &v) {
    DbFehler e = DB_Systemfehler(f.code, f.text, v.systemFehler);
    e.datei = QFile::decodeName(v.datei);
    return e;
}

// SQLite's own text for a write refused on a read-only connection.
QString nurLesbarText() {
    return QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY));
}

}  // namespace

dbintern::Oeffnungsprotokoll::Oeffnungsprotokoll() {
    beobachteOeffnungen();
    m_ab = t_oeffnungen.anzahl;
}

DbFehler dbintern::Oeffnungsprotokoll::ursache(const DbFehler &f) const {
    // A write refused on a file SQLite opened read-only, or a file it could
    // not make in its folder.
    if ((f.code & 0xff) == SQLITE_READONLY && f.code != SQLITE_READONLY_DBMOVED)
        return nurLesbar(f);
    const Oeffnungen &o = t_oeffnungen;
    // Only where the last opening of the thread was refused is it the one
    // SQLite's failure to open tells of.
    if ((f.code & 0xff) != SQLITE_CANTOPEN || o.letzte.nummer <= m_ab ||
        o.letzte.nummer != o.anzahl)
        return f;
    // A file SQLite could not open for writing is tried again read-only at
    // once: when that fails as well, the first refusal is the cause.
    const Verweigerung &v = !o.letzte.schreiben &&
                                    o.letzteSchreiben.nummer + 1 == o.letzte.nummer &&
                                    o.letzteSchreiben.datei == o.letzte.datei
                                ? o.letzteSchreiben
                                : o.letzte;
    // A file refused for writing before (the database SQLite then opened
    // read-only, so that its log could not be made either) is the cause.
    const Verweigerung *erste = ersteZumSchreiben(m_ab);
    return verweigert(f, erste && erste->nummer < v.nummer ? *erste : v);
}

DbFehler dbintern::Oeffnungsprotokoll::nurLesbar(const DbFehler &f) const {
    // The first refusal since the protocol began: SQLite opens the database
    // before its log and the log's index, and a database it opened
    // read-only (the cause) has them refused as well.
    const Verweigerung *erste = ersteZumSchreiben(m_ab);
    return erste ? verweigert(f, *erste) : f;
}

dbintern::Lesewache::Lesewache() {
    beobachteOeffnungen();
    m_ab = t_lesen.anzahl;
}

DbFehler dbintern::Lesewache::verweigert() const {
    const Leseverweigerungen &t = t_lesen;
    if (t.anzahl <= m_ab)
        return DbFehler();
    // The first since the watch began, or the oldest still kept.
    const quint64 n = t.systemFehler.size();
    const quint64 erste = std::max(m_ab + 1, t.anzahl > n ? t.anzahl - n + 1 : 1);
    const int systemFehler = t.systemFehler[erste % n];
    return DB_Fehler(SQLITE_IOERR_READ, QString::fromUtf8(sqlite3_errstr(SQLITE_IOERR_READ)),
                     systemFehler);
}

int dbintern::nochVerweigert(const QByteArray &pfad, int systemFehler) {
    if (!g_leseWache.load(std::memory_order_acquire))
        return -1;
    struct stat st {};
    if (systemFehler != 0 && ::stat(pfad.constData(), &st) == 0) {
        const Kennung k{st.st_dev, st.st_ino};
        // The failing connection's own descriptor: the one of the file this
        // thread read last (another connection's refused read on the same
        // file is not this failure's cause).
        const int eigener = zuletztGelesen(k);
        if (eigener >= 0 && eigener < kDeskriptoren)
            return g_letzteLesung[size_t(eigener)].load(std::memory_order_relaxed) == systemFehler
                       ? 1
                       : 0;
        // Not read on this thread (the connection ran on another one
        // before): any descriptor of the file whose last read is still
        // refused.
        if (eigener < 0 && verweigertAuf(k) == systemFehler)
            return 1;
    }
    // A refusal on a descriptor beyond the table: what the file layer
    // met last is all there is.
    return g_jenseitsVerweigert.load(std::memory_order_relaxed) ? -1 : 0;
}

bool dbintern::pruefeSchreibbar(QSqlDatabase &db, const Oeffnungsprotokoll &protokoll,
                                DbFehler &fehler) {
    sqlite3 *h = schema::nativeHandle(db);
    if (!h) {
        fehler = DB_Fehler(SQLITE_MISUSE, QStringLiteral("database not open"));
        return false;
    }
    // SQLite opens the database file read-only where the system refuses it
    // for writing, and so its write-ahead log (then the file itself counts
    // as writable, but no write can begin).
    DbFehler f;
    if (sqlite3_db_readonly(h, "main") == 1) {
        f = DB_Fehler(SQLITE_READONLY, nurLesbarText());
    } else {
        // A write lock taken and given back at once; one another connection
        // holds is not waited for: SQLite refuses the lock of a read-only
        // log before it asks for it.
        const DbOhneWarten sofort(db);
        if (sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            return true;
        }
        f = dbintern::fehler(h, sqlite3_extended_errcode(h));
        if (f.art == DbFehlerart::Gesperrt)
            return true;
        // Reading the log or its index failed.
        if ((f.code & 0xff) != SQLITE_READONLY || f.code == SQLITE_READONLY_DBMOVED) {
            fehler = protokoll.ursache(f);
            return false;
        }
    }
    fehler = protokoll.nurLesbar(f);
    return false;
}

bool DB_VerbindungOeffnen(QSqlDatabase &db, DbFehler &fehler, DbZugriff zugriff,
                          const std::function<void(QSqlDatabase &)> &vorbereitung) {
    const dbintern::Oeffnungsprotokoll protokoll;
    if (!dbintern::oeffne(db, fehler)) {
        fehler = protokoll.ursache(fehler);
        return false;
    }
    if (vorbereitung)
        vorbereitung(db);
    QString grund;
    bool ok = schema::configureConnection(db, false, &grund);
    if (!ok) {
        fehler = DB_FehlerDerVerbindung(db);
        if (!fehler.vorhanden())
            fehler = DB_Fehler(SQLITE_ERROR, grund);
        fehler = protokoll.ursache(fehler);
    } else if (zugriff == DbZugriff::Schreiben) {
        ok = dbintern::pruefeSchreibbar(db, protokoll, fehler);
    }
    if (!ok) {
        qCWarning(lcSitedb).noquote() << "connection to" << db.databaseName()
                                      << "refused:" << fehler.meldung();
        db.close();
    }
    return ok;
}

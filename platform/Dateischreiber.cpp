#include "platform/Dateischreiber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

// The writer's own system calls, counted so that a test can make the k-th
// one fail as the system would.
std::atomic<int> g_aufrufe{0};
std::atomic<int> g_stoerung{0};
std::atomic<int> g_stoerFehler{0};

bool gestoert() {
    const int n = ++g_aufrufe;
    const int k = g_stoerung.load();
    if (k > 0 && n == k) {
        errno = g_stoerFehler.load();
        return true;
    }
    return false;
}

QByteArray dateiname(const QString &pfad) { return QFile::encodeName(pfad); }

int sysOpen(const QString &pfad, int flags, mode_t modus) {
    if (gestoert())
        return -1;
    int fd;
    do
        fd = ::open(dateiname(pfad).constData(), flags | O_CLOEXEC, modus);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes all of `len` bytes; false with errno set when the system took fewer.
bool sysWriteAll(int fd, const char *data, qint64 len) {
    while (len > 0) {
        if (gestoert())
            return false;
        const ssize_t n = ::write(fd, data, size_t(len));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        len -= n;
    }
    return true;
}

bool sysSync(int fd) {
    if (gestoert())
        return false;
    // A file system that cannot sync (EINVAL) has nothing more to write.
    return ::fdatasync(fd) == 0 || errno == EINVAL;
}

bool sysClose(int fd) {
    if (gestoert()) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return false;
    }
    // After EINTR the descriptor is gone on Linux; only a real error counts.
    return ::close(fd) == 0 || errno == EINTR;
}

bool sysStat(const QString &pfad, struct stat *st) {
    if (gestoert())
        return false;
    return ::stat(dateiname(pfad).constData(), st) == 0;
}

bool sysFstat(int fd, struct stat *st) {
    if (gestoert())
        return false;
    return ::fstat(fd, st) == 0;
}

bool sysRename(const QString &von, const QString &nach) {
    if (gestoert())
        return false;
    return ::rename(dateiname(von).constData(), dateiname(nach).constData()) == 0;
}

bool sysTruncate(int fd, qint64 groesse) {
    if (gestoert())
        return false;
    return ::ftruncate(fd, off_t(groesse)) == 0;
}

Schreibfehler fehlerAus(const QString &pfad, int fehlernummer) {
    return {pfad, systemGrund(fehlernummer), fehlernummer, true};
}

constexpr qint64 kPuffer = 64 * 1024;

// The folder that holds `pfad` synced, so that a rename or a new name in it
// is on the disk too: 0, or the errno of the failure. A folder this process
// may not read, or a file system that cannot sync a folder, leaves nothing
// more to do.
int syncOrdner(const QString &pfad) {
    const int fd = ::open(dateiname(QFileInfo(pfad).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? 0 : errno;
    const int e = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return e;
}

// A writer's temporary file is named after its target: the target's name,
// a dot and six hexadecimal digits in lower case ("SMS Send.tmp.3fa09c").
constexpr int kTempZiffern = 6;

bool hexZiffer(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// Whether `name` ends in a dot and six such digits after a name of its own.
bool hatTempEndung(const QString &name) {
    const int punkt = int(name.size()) - kTempZiffern - 1;
    if (punkt < 1 || name.at(punkt) != QLatin1Char('.'))
        return false;
    for (int i = punkt + 1; i < name.size(); ++i) {
        if (!hexZiffer(name.at(i)))
            return false;
    }
    return true;
}

// The mark a writer puts on its temporary file (an extended attribute) and
// takes off before the file takes its target's place: a file of the same
// name without it is not one of ours. A file system without such attributes
// keeps what a killed writer left.
constexpr char kTempMarke[] = "user.corvane.temp";

// Whether `name` is a temporary file of a write of the target `ziel`.
bool istTempVon(const QString &name, const QString &ziel) {
    return name.size() == ziel.size() + 1 + kTempZiffern && name.startsWith(ziel) &&
           hatTempEndung(name);
}

// A temporary file unchanged for this long whose lock no writer holds was
// left by a writer that was killed. (The age covers the moment between
// creating a temporary file and locking it.)
constexpr time_t kRestAlterSekunden = 60;

// Removes the temporary file `pfad` when a killed writer left it: a plain
// file with the writer's mark, unchanged for a while, locked by no one. False
// when it is to be looked at again later: a running writer holds it, or it
// is too new to tell.
bool entferneRest(const QString &pfad) {
    const QByteArray n = dateiname(pfad);
    // Not followed when it is a link, never blocked by a pipe.
    const int fd = ::open(n.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true;  // gone, a link, or not to be read: left alone
    bool erledigt = true;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        ::fgetxattr(fd, kTempMarke, nullptr, 0) >= 0) {
        if (::time(nullptr) - st.st_mtime < kRestAlterSekunden) {
            erledigt = false;
        } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // A running writer holds it; a file system without locks
            // cannot tell, and the file stays.
            erledigt = errno != EWOULDBLOCK;
        } else {
            struct stat jetzt {};
            if (::lstat(n.constData(), &jetzt) == 0 && jetzt.st_dev == st.st_dev &&
                jetzt.st_ino == st.st_ino)
                ::unlink(n.constData());
        }
    }
    ::close(fd);
    return erledigt;
}

// The names in each folder written in this run that may be temporary files
// of a killed writer: read at the first write into the folder, each removed
// at a write of its target.
struct Reste {
    std::mutex mutex;
    std::map<QString, QStringList> kandidaten;  // folder -> names
};

Reste &reste() {
    static Reste r;
    return r;
}

QStringList tempNamenIn(const QString &ordner) {
    QStringList namen;
    DIR *d = ::opendir(dateiname(ordner).constData());
    if (!d)
        return namen;
    while (const dirent *e = ::readdir(d)) {
        const QString name = QFile::decodeName(e->d_name);
        if (hatTempEndung(name))
            namen << name;
    }
    ::closedir(d);
    return namen;
}

// Before `ziel` is written: the temporary files of its earlier writes that a
// killed writer left beside it are removed.
void entferneResteVon(const QFileInfo &ziel) {
    const QString ordner = ziel.absolutePath();
    const QString name = ziel.fileName();
    Reste &r = reste();
    std::lock_guard<std::mutex> sperre(r.mutex);
    auto it = r.kandidaten.find(ordner);
    if (it == r.kandidaten.end())
        it = r.kandidaten.emplace(ordner, tempNamenIn(ordner)).first;
    QStringList &namen = it->second;
    for (int i = int(namen.size()) - 1; i >= 0; --i) {
        if (istTempVon(namen.at(i), name) && entferneRest(ordner + QLatin1Char('/') + namen.at(i)))
            namen.removeAt(i);
    }
}

}  // namespace

QString systemGrund(int fehlernummer) {
    switch (fehlernummer) {
    case EIO: return QStringLiteral("Ein-/Ausgabefehler");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("Der Datenträger ist voll");
    case EACCES: return QStringLiteral("Keine Berechtigung");
    case EPERM: return QStringLiteral("Nicht erlaubt");
    case EROFS: return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case EMFILE:
    case ENFILE: return QStringLiteral("Zu viele Dateien geöffnet");
    case ENOENT: return QStringLiteral("Datei oder Ordner nicht gefunden");
    case ENOTDIR: return QStringLiteral("Kein Ordner");
    case EISDIR: return QStringLiteral("Ist ein Ordner");
    case EEXIST: return QStringLiteral("Die Datei ist schon da");
    case ENAMETOOLONG: return QStringLiteral("Der Dateiname ist zu lang");
    case EFBIG: return QStringLiteral("Die Datei ist zu groß");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("Die Datei wird gerade benutzt");
    default: return qt_error_string(fehlernummer);
    }
}

bool Schreibfehler::datentraegerVoll() const {
    return fehlernummer == ENOSPC || fehlernummer == EDQUOT;
}

QString Schreibfehler::meldung() const {
    const QString name = QDir::toNativeSeparators(pfad);
    const QString alt = altDa ? QStringLiteral(" Die bisherige Datei ist unverändert.") : QString();
    if (datentraegerVoll())
        return QStringLiteral("Der Datenträger ist voll: Die Datei \"%1\" konnte nicht "
                              "geschrieben werden.")
                   .arg(name) +
               alt;
    return QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden (%2).")
               .arg(name, grund) +
           alt;
}

Dateischreiber::Dateischreiber(const QString &pfad) : m_pfad(pfad) {}

Dateischreiber::~Dateischreiber() { raeumeAuf(); }

bool Dateischreiber::open(OpenMode mode) {
    if (!(mode & WriteOnly) || (mode & ReadOnly) || (mode & Append)) {
        scheitere(QStringLiteral("nur zum Schreiben zu öffnen"), 0);
        return false;
    }
    if (m_fd >= 0 || m_fehler.vorhanden())
        return false;
    // A new file gets the mode the process would give it; a replaced one
    // keeps its own.
    struct stat alt {};
    const bool altDa = ::stat(dateiname(m_pfad).constData(), &alt) == 0;
    m_altDa = altDa;
    const QFileInfo info(m_pfad);
    const QString ordner = info.absolutePath();
    entferneResteVon(info);
    for (int versuch = 0; versuch < 100 && m_fd < 0; ++versuch) {
        m_temp = ordner + QLatin1Char('/') + info.fileName() + QLatin1Char('.') +
                 QString::number(QRandomGenerator::global()->generate() % 0xFFFFFF, 16)
                     .rightJustified(kTempZiffern, QLatin1Char('0'));
        // A file given a mode is never open to more, not even while empty.
        m_fd = sysOpen(m_temp, O_WRONLY | O_CREAT | O_EXCL,
                       m_modus >= 0 ? mode_t(m_modus) & 0777 : 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        const int e = errno;
        m_temp.clear();
        m_fehler = fehlerAus(m_pfad, e);
        m_fehler.altDa = m_altDa;
        return false;
    }
    // Marked as a writer's, and held while it is written: a writer starting
    // meanwhile leaves it alone.
    ::fsetxattr(m_fd, kTempMarke, "", 0, 0);
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    if (m_modus >= 0)
        ::fchmod(m_fd, mode_t(m_modus) & 07777);
    else if (altDa)
        ::fchmod(m_fd, alt.st_mode & 07777);
    m_geschrieben = 0;
    m_puffer.clear();
    return QIODevice::open(WriteOnly | Unbuffered);
}

bool Dateischreiber::oeffnen() { return open(WriteOnly); }

qint64 Dateischreiber::writeData(const char *data, qint64 len) {
    if (m_fd < 0 || m_fehler.vorhanden())
        return -1;
    m_puffer.append(data, len);
    m_geschrieben += len;
    if (m_puffer.size() >= kPuffer && !leereAus())
        return -1;
    return len;
}

bool Dateischreiber::leereAus() {
    if (m_puffer.isEmpty())
        return true;
    if (!sysWriteAll(m_fd, m_puffer.constData(), m_puffer.size())) {
        scheitere(QString(), errno);
        return false;
    }
    m_puffer.clear();
    return true;
}

void Dateischreiber::scheitere(const QString &grund, int fehlernummer) {
    if (m_fehler.vorhanden())
        return;
    m_fehler = grund.isEmpty() ? fehlerAus(m_pfad, fehlernummer)
                               : Schreibfehler{m_pfad, grund, fehlernummer};
    m_fehler.altDa = m_altDa;
    setErrorString(m_fehler.grund);
}

bool Dateischreiber::abschliessen(qint64 erwarteteGroesse) {
    if (m_fd < 0) {
        if (!m_fehler.vorhanden())
            scheitere(QStringLiteral("nicht geöffnet"), 0);
        raeumeAuf();
        return false;
    }
    bool ok = !m_fehler.vorhanden() && leereAus();
    // The file it becomes is no temporary file.
    ::fremovexattr(m_fd, kTempMarke);
    if (ok && !sysSync(m_fd)) {
        scheitere(QString(), errno);
        ok = false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (!sysClose(fd) && ok) {
        scheitere(QString(), errno);
        ok = false;
    }
    if (ok) {
        struct stat st {};
        if (!sysStat(m_temp, &st)) {
            scheitere(QString(), errno);
            ok = false;
        } else if (qint64(st.st_size) != m_geschrieben ||
                   (erwarteteGroesse >= 0 && qint64(st.st_size) != erwarteteGroesse)) {
            scheitere(QStringLiteral("auf dem Datenträger stehen %1 statt %2 Bytes")
                          .arg(qint64(st.st_size))
                          .arg(erwarteteGroesse >= 0 ? erwarteteGroesse : m_geschrieben),
                      EIO);
            ok = false;
        }
    }
    if (ok && !sysRename(m_temp, m_pfad)) {
        scheitere(QString(), errno);
        ok = false;
    }
    if (ok) {
        m_temp.clear();
        // The new name on the disk too: a caller may rely on the file (a
        // received SMS leaves the SIM once its record is in the queue's
        // file). When that fails the new file stands, the old one is gone.
        if (const int e = syncOrdner(m_pfad)) {
            m_altDa = false;
            scheitere(QStringLiteral("der Ordner ließ sich nicht auf den Datenträger schreiben: ") +
                          systemGrund(e),
                      e);
            ok = false;
        }
    }
    raeumeAuf();
    return ok;
}

void Dateischreiber::verwerfen() {
    if (m_fd < 0 && m_temp.isEmpty())
        return;
    raeumeAuf();
    if (!m_fehler.vorhanden())
        m_fehler = {m_pfad, QStringLiteral("verworfen"), 0, m_altDa};
}

void Dateischreiber::raeumeAuf() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(dateiname(m_temp).constData());
        m_temp.clear();
    }
    m_puffer.clear();
    if (isOpen())
        QIODevice::close();
}

bool schreibeDatei(const QString &pfad, const QByteArray &inhalt, Schreibfehler *fehler) {
    Dateischreiber datei(pfad);
    const bool ok = datei.oeffnen() && datei.write(inhalt) == inhalt.size() && datei.abschliessen();
    if (!ok && fehler)
        *fehler = datei.fehler();
    return ok;
}

bool kopiereDatei(const QString &quelle, const QString &ziel, Schreibfehler *fehler,
                  KopieRechte rechte) {
    // A source that cannot be read is named in the reason (the system's
    // refusal the failed call left); the file that was not written is the
    // target.
    const auto lesefehler = [&](const QFile &ein, int e) {
        if (fehler)
            *fehler = {ziel,
                       QStringLiteral("%1 ist nicht lesbar: %2")
                           .arg(QDir::toNativeSeparators(quelle),
                                e != 0 ? systemGrund(e) : ein.errorString()),
                       e, QFileInfo::exists(ziel)};
        return false;
    };
    QFile ein(quelle);
    errno = 0;
    if (!ein.open(QIODevice::ReadOnly))
        return lesefehler(ein, errno);
    const qint64 groesse = ein.size();
    Dateischreiber aus(ziel);
    if (rechte == KopieRechte::WieQuelle) {
        struct stat st {};
        if (::fstat(ein.handle(), &st) == 0)
            aus.setzeModus(int(st.st_mode & 07777));
    }
    bool ok = aus.oeffnen();
    while (ok && !ein.atEnd()) {
        errno = 0;
        const QByteArray block = ein.read(kPuffer);
        if (block.isEmpty() && ein.error() != QFileDevice::NoError)
            return lesefehler(ein, errno);
        ok = aus.write(block) == block.size();
    }
    ok = ok && aus.abschliessen(groesse);
    if (!ok && fehler)
        *fehler = aus.fehler();
    return ok;
}

bool haengeAn(const QString &pfad, const QByteArray &bytes, bool synchron, Schreibfehler *fehler) {
    const int fd = sysOpen(pfad, O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (fd < 0) {
        if (fehler)
            *fehler = fehlerAus(pfad, errno);
        return false;
    }
    struct stat st {};
    if (!sysFstat(fd, &st)) {
        const int e = errno;
        ::close(fd);
        if (fehler)
            *fehler = fehlerAus(pfad, e);
        return false;
    }
    bool ok = sysWriteAll(fd, bytes.constData(), bytes.size()) && (!synchron || sysSync(fd));
    int e = ok ? 0 : errno;
    // Whether the file is as it was before the call.
    bool wieVorher = true;
    if (!ok) {
        // No part of the record stays; a file that cannot be cut back
        // keeps what the failed write left, the failure is reported anyway.
        wieVorher = sysTruncate(fd, qint64(st.st_size));
        if (wieVorher && synchron)
            ::fdatasync(fd);
    }
    if (!sysClose(fd) && ok) {
        // The record may not have reached the file whole: take it back.
        e = errno;
        ok = false;
        wieVorher = ::truncate(dateiname(pfad).constData(), off_t(st.st_size)) == 0;
    }
    if (!ok && fehler) {
        *fehler = fehlerAus(pfad, e);
        fehler->altDa = wieVorher;
    }
    return ok;
}

namespace schreibpruefung {
void stoere(int k, int fehlernummer) {
    g_aufrufe = 0;
    g_stoerFehler = fehlernummer;
    g_stoerung = k;
}
int aufrufe() { return g_aufrufe.load(); }
}  // namespace schreibpruefung

}  // namespace platform

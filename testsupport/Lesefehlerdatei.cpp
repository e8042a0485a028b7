/*
 * Serves a one-file FUSE file system from within the process, whose reads succeed up to the end of
 * the given bytes and fail with EIO beyond them. The constructor opens /dev/fuse, mounts it on a
 * temporary folder, starts the answering thread and then makes the link; each stage needs the one
 * before. The thread runs beantworte, which takes one kernel request at a time and matches its
 * answer to it by the unique number. It shares with the test's thread the stop flag m_ende and two
 * atomic counters.
 */
#include "testsupport/Lesefehlerdatei.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr uint64_t kWurzel = FUSE_ROOT_ID;
constexpr uint64_t kDatei = 2;
constexpr const char *kName = "datei";

// The attributes of the root folder or of the file (`groesse` bytes).
fuse_attr attribute(uint64_t knoten, uint64_t groesse) {
    fuse_attr a{};
    a.ino = knoten;
    a.nlink = knoten == kWurzel ? 2 : 1;
    // The file is read-only for everyone; the root's type has to agree with the rootmode given at
    // mounting.
    a.mode = knoten == kWurzel ? (S_IFDIR | 0755) : (S_IFREG | 0444);
    a.size = knoten == kWurzel ? 0 : groesse;
    a.blksize = 4096;
    a.uid = ::getuid();
    a.gid = ::getgid();
    return a;
}

}  // namespace

Lesefehlerdatei::Lesefehlerdatei(const QString &pfad, const QByteArray &anfang)
    : m_pfad(pfad), m_anfang(anfang) {
    if (!m_ordner.isValid())
        return;
    // O_CLOEXEC keeps the descriptor out of programs the process starts.
    m_fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (m_fd < 0)
        return;
    // The fd option ties the mount to m_fd. rootmode is octal, and 40000 is S_IFDIR.
    const QByteArray optionen = "fd=" + QByteArray::number(m_fd) +
                                ",rootmode=40000,user_id=" + QByteArray::number(::getuid()) +
                                ",group_id=" + QByteArray::number(::getgid());
    m_eingehaengt = ::mount("corvane-lesefehler", QFile::encodeName(m_ordner.path()).constData(),
                            "fuse", MS_NOSUID | MS_NODEV, optionen.constData()) == 0;
    if (!m_eingehaengt)
        return;
    // The kernel's first request (FUSE_INIT) waits for the thread; every
    // use of the file system waits for that.
    m_antworten = std::thread([this] { beantworte(); });
    // QFile::link fails when `pfad` already exists. m_bereit then stays false, and the destructor
    // leaves that existing file alone.
    m_bereit = QFile::link(m_ordner.path() + QLatin1Char('/') + QLatin1String(kName), m_pfad);
}

Lesefehlerdatei::~Lesefehlerdatei() {
    if (m_bereit)
        QFile::remove(m_pfad);
    // MNT_DETACH takes the mount away even while a file on it is still open.
    if (m_eingehaengt)
        ::umount2(QFile::encodeName(m_ordner.path()).constData(), MNT_DETACH);
    // The thread sees the flag after its current wait of at most 20 ms. The descriptor is closed
    // only after the join, since the thread polls and reads it until then.
    m_ende = true;
    if (m_antworten.joinable())
        m_antworten.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void Lesefehlerdatei::beantworte() {
    std::vector<char> puffer(1 << 20);
    // The reported size is twice the given bytes: with 1000 of them the file claims 2000, so a
    // reader that goes by the size still asks at offset 1000 and meets the error instead of an end
    // of file.
    const uint64_t groesse = uint64_t(m_anfang.size()) * 2;
    while (!m_ende) {
        pollfd p{m_fd, POLLIN, 0};
        // The timeout lets the loop look at m_ende even when no request comes.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::read(m_fd, puffer.data(), puffer.size());
        if (n < 0) {
            // A request the kernel took back meanwhile.
            if (errno == EINTR || errno == EAGAIN || errno == ENOENT)
                continue;
            return;  // the file system is gone
        }
        if (size_t(n) < sizeof(fuse_in_header))
            continue;
        fuse_in_header kopf;
        std::memcpy(&kopf, puffer.data(), sizeof kopf);
        const char *rest = puffer.data() + sizeof kopf;
        // One answer: the error (a negative errno, 0) and what follows it.
        const auto antworte = [&](int fehler, const void *daten = nullptr, size_t laenge = 0) {
            fuse_out_header aus{};
            aus.len = uint32_t(sizeof aus + laenge);
            aus.error = fehler;
            aus.unique = kopf.unique;
            // The kernel takes one write as one whole answer and checks len against its size, so
            // header and data go out together.
            std::vector<char> text(sizeof aus + laenge);
            std::memcpy(text.data(), &aus, sizeof aus);
            if (laenge)
                std::memcpy(text.data() + sizeof aus, daten, laenge);
            (void)!::write(m_fd, text.data(), text.size());
        };
        switch (kopf.opcode) {
        case FUSE_INIT: {
            fuse_init_in ein;
            // A kernel with an older protocol sends a shorter request, so no more is copied than
            // arrived.
            std::memcpy(&ein, rest, std::min(sizeof ein, size_t(n) - sizeof kopf));
            fuse_init_out aus{};
            aus.major = FUSE_KERNEL_VERSION;
            aus.minor = std::min<uint32_t>(ein.minor, FUSE_KERNEL_MINOR_VERSION);
            aus.max_readahead = ein.max_readahead;
            aus.max_background = 4;
            aus.congestion_threshold = 3;
            aus.max_write = 4096;
            aus.time_gran = 1;
            // Before minor 23 the kernel expects the shorter form of this answer.
            antworte(0, &aus, aus.minor < 23 ? size_t(FUSE_COMPAT_22_INIT_OUT_SIZE) : sizeof aus);
            break;
        }
        case FUSE_LOOKUP: {
            if (kopf.nodeid != kWurzel || std::strcmp(rest, kName) != 0) {
                antworte(-ENOENT);
                break;
            }
            // The validity times stay zero, so the kernel does not keep the name or the attributes
            // but asks again.
            fuse_entry_out aus{};
            aus.nodeid = kDatei;
            aus.attr = attribute(kDatei, groesse);
            antworte(0, &aus, sizeof aus);
            break;
        }
        case FUSE_GETATTR: {
            fuse_attr_out aus{};
            aus.attr = attribute(kopf.nodeid, groesse);
            antworte(0, &aus, sizeof aus);
            break;
        }
        case FUSE_OPEN: {
            fuse_open_out aus{};
            aus.fh = 1;
            // Every read as the program makes it, none from a cache.
            aus.open_flags = FOPEN_DIRECT_IO;
            antworte(0, &aus, sizeof aus);
            break;
        }
        case FUSE_READ: {
            fuse_read_in ein;
            std::memcpy(&ein, rest, sizeof ein);
            // Counted before the answer goes out, so the number is already right when the
            // program's read returns.
            if (ein.offset >= uint64_t(m_anfang.size())) {
                ++m_verweigert;
                antworte(-EIO);
                break;
            }
            // A read across the border is cut short: with 1000 bytes, 4096 asked at offset 0 give
            // 1000, and the next read at 1000 is refused.
            const size_t laenge =
                std::min<uint64_t>(ein.size, uint64_t(m_anfang.size()) - ein.offset);
            m_geliefert += qint64(laenge);
            antworte(0, m_anfang.constData() + ein.offset, laenge);
            break;
        }
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT: break;  // no answer
        case FUSE_FLUSH:
        case FUSE_RELEASE:
        case FUSE_ACCESS: antworte(0); break;
        // ENOSYS tells the kernel that the operation is not offered here, so the caller does not
        // wait for an answer.
        default: antworte(-ENOSYS); break;
        }
    }
}

}  // namespace testsupport

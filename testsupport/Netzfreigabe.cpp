/*
 * Mounts a FUSE file system from inside the test process and serves it from a local temporary
 * folder. The constructor opens /dev/fuse, mounts it and starts one thread, which runs
 * beantworte() until the destructor sets m_ende or the connection ends. That loop reads a request,
 * turns its node number into a local path or its file handle into a local descriptor, makes the
 * matching system call and writes back the result or a negative errno. The tables for nodes, open
 * files and locks are local to the loop, so they need no mutex. The destructor's order matters:
 * unmount, stop and join the thread, then close the descriptor.
 */
#include "testsupport/Netzfreigabe.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testsupport {

namespace {

fuse_attr attributeVon(uint64_t knoten, const struct stat &st) {
    fuse_attr a{};
    // The number the kernel sees is the FUSE node, not the inode of the local file, so it stays
    // the same when the local file is replaced under its name.
    a.ino = knoten;
    a.size = uint64_t(st.st_size);
    a.blocks = uint64_t(st.st_blocks);
    a.atime = uint64_t(st.st_atim.tv_sec);
    a.mtime = uint64_t(st.st_mtim.tv_sec);
    a.ctime = uint64_t(st.st_ctim.tv_sec);
    a.atimensec = uint32_t(st.st_atim.tv_nsec);
    a.mtimensec = uint32_t(st.st_mtim.tv_nsec);
    a.ctimensec = uint32_t(st.st_ctim.tv_nsec);
    a.mode = st.st_mode;
    a.nlink = uint32_t(st.st_nlink);
    a.uid = st.st_uid;
    a.gid = st.st_gid;
    a.blksize = 4096;
    return a;
}

}  // namespace

// Each failure returns early with m_bereit still false and the reason in m_grund. What was
// acquired by then is released by the destructor, which checks each piece on its own.
Netzfreigabe::Netzfreigabe(const QString &typ, const QString &quelle) {
    if (!m_ordner.isValid() || !m_einhaengepunkt.isValid()) {
        m_grund = QStringLiteral("no temporary folder");
        return;
    }
    m_fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        m_grund = QStringLiteral("/dev/fuse: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // The mount is tied to the open /dev/fuse descriptor by its number. rootmode is octal, 40000
    // being the file type bits of a directory.
    const QByteArray optionen = "fd=" + QByteArray::number(m_fd) +
                                ",rootmode=40000,user_id=" + QByteArray::number(::getuid()) +
                                ",group_id=" + QByteArray::number(::getgid());
    m_eingehaengt = ::mount(quelle.toUtf8().constData(),
                            QFile::encodeName(m_einhaengepunkt.path()).constData(),
                            typ.toUtf8().constData(), MS_NOSUID | MS_NODEV,
                            optionen.constData()) == 0;
    if (!m_eingehaengt) {
        m_grund = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // The kernel's first request (FUSE_INIT) waits for the thread.
    m_antworten = std::thread([this] { beantworte(); });
    // Set last, so bereit() is true only once the mount stands and the thread that answers it has
    // been started.
    m_bereit = true;
}

// The thread polls m_fd, so it must be joined before the descriptor is closed. It notices m_ende
// after at most one poll timeout of 20 ms, or after the request in hand. MNT_DETACH takes the
// mount away even while a file on it is open. The temporary folders are members and are deleted
// after this body, when the mount no longer covers the mount point.
Netzfreigabe::~Netzfreigabe() {
    if (m_eingehaengt)
        ::umount2(QFile::encodeName(m_einhaengepunkt.path()).constData(), MNT_DETACH);
    m_ende = true;
    if (m_antworten.joinable())
        m_antworten.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

// Runs on the object's own thread and handles one request at a time, so a system call that blocks
// here holds up all users of the share. The members it reads are set before the thread starts;
// m_ende, which changes later, is atomic.
void Netzfreigabe::beantworte() {
    const std::string wurzel = QFile::encodeName(m_ordner.path()).toStdString();
    // The nodes the kernel knows, by their path below the folder; kept
    // until the end (a forget is not needed for so few).
    std::map<uint64_t, std::string> knoten{{FUSE_ROOT_ID, std::string()}};
    // The reverse of knoten; kind() extends both together. An unlinked name keeps its entry, so a
    // file made again under that name gets the same node number.
    std::map<std::string, uint64_t> nachPfad{{std::string(), FUSE_ROOT_ID}};
    uint64_t naechster = FUSE_ROOT_ID + 1;
    // Open files by handle; the descriptions the locks of each owner are
    // taken on, by the file (device and inode) and the owner: a description
    // of its own, opened through a handle's descriptor, so the locks go to
    // the file the handle has open, as a file server's do, also when the
    // file on the server's disk has been replaced meanwhile.
    std::map<uint64_t, int> offen;
    // File handles count up from 1 and are not reused.
    uint64_t naechsteDatei = 1;
    std::map<std::tuple<dev_t, ino_t, uint64_t>, int> sperren;

    // The root's path is empty and the others begin with a slash, so joining the two strings gives
    // a full local path.
    const auto lokal = [&](uint64_t k) { return wurzel + knoten[k]; };
    // Returns the node for a name in a folder and numbers it at first sight, whether or not the
    // file exists. With the root as parent, "a.db" becomes "/a.db" and gets node 2 if it is the
    // first; asking again finds 2 in nachPfad.
    const auto kind = [&](uint64_t eltern, const char *name) {
        const std::string p = knoten[eltern] + '/' + name;
        auto it = nachPfad.find(p);
        if (it != nachPfad.end())
            return it->second;
        const uint64_t k = naechster++;
        knoten[k] = p;
        nachPfad[p] = k;
        return k;
    };

    // One read from /dev/fuse delivers one whole request and fails if the buffer is too small, so
    // 1 MiB leaves ample room above the 128 KiB of data that max_write allows.
    std::vector<char> puffer(1 << 20);
    while (!m_ende) {
        pollfd p{m_fd, POLLIN, 0};
        // The short timeout is what lets the loop test m_ende when no requests come.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::read(m_fd, puffer.data(), puffer.size());
        if (n < 0) {
            // These errors concern this one read: a signal, nothing to fetch, or a request
            // withdrawn before it was read. The connection is still good.
            if (errno == EINTR || errno == EAGAIN || errno == ENOENT)
                continue;
            break;  // the file system is gone
        }
        if (size_t(n) < sizeof(fuse_in_header))
            continue;
        fuse_in_header kopf;
        std::memcpy(&kopf, puffer.data(), sizeof kopf);
        // The body that belongs to the opcode: a fixed structure, a name ending in a zero byte, or
        // a structure followed by a name or data. The structures are copied out with memcpy, as
        // the character buffer promises no alignment for them.
        const char *rest = puffer.data() + sizeof kopf;
        // Sends header and data in a single write, because the kernel takes one write as one whole
        // answer. fehler is 0 or a negative errno, and unique ties the answer to its request. The
        // length counts the header too: a fuse_open_out of 16 bytes after the 16-byte header gives
        // 32.
        const auto antworte = [&](int fehler, const void *daten = nullptr, size_t laenge = 0) {
            fuse_out_header aus{};
            aus.len = uint32_t(sizeof aus + laenge);
            aus.error = fehler;
            aus.unique = kopf.unique;
            std::vector<char> text(sizeof aus + laenge);
            std::memcpy(text.data(), &aus, sizeof aus);
            if (laenge)
                std::memcpy(text.data() + sizeof aus, daten, laenge);
            (void)!::write(m_fd, text.data(), text.size());
        };
        // The validity times stay zero, so the kernel does not keep names or attributes and asks
        // again, which makes changes on the local disk visible at once. lstat describes a symbolic
        // link itself, not its target.
        const auto eintrag = [&](uint64_t k) {
            struct stat st {};
            if (::lstat(lokal(k).c_str(), &st) != 0)
                return std::pair<int, fuse_entry_out>{-errno, {}};
            fuse_entry_out aus{};
            aus.nodeid = k;
            aus.attr = attributeVon(k, st);
            return std::pair<int, fuse_entry_out>{0, aus};
        };
        const auto attribute = [&](uint64_t k) {
            struct stat st {};
            if (::lstat(lokal(k).c_str(), &st) != 0) {
                antworte(-errno);
                return;
            }
            fuse_attr_out aus{};
            aus.attr = attributeVon(k, st);
            antworte(0, &aus, sizeof aus);
        };
        // Takes over the descriptor: from here offen holds it until FUSE_RELEASE or the end of the
        // loop closes it.
        const auto geoeffnet = [&](int fd) {
            const uint64_t fh = naechsteDatei++;
            offen[fh] = fd;
            fuse_open_out aus{};
            aus.fh = fh;
            // Every read and write as the program makes it, none from a
            // cache, as over a network.
            aus.open_flags = FOPEN_DIRECT_IO;
            return aus;
        };
        switch (kopf.opcode) {
        case FUSE_INIT: {
            fuse_init_in ein{};
            // A kernel with an older protocol sends a shorter structure, so no more than the
            // received bytes is copied and the remaining fields stay zero.
            std::memcpy(&ein, rest, std::min(sizeof ein, size_t(n) - sizeof kopf));
            fuse_init_out aus{};
            aus.major = FUSE_KERNEL_VERSION;
            aus.minor = std::min<uint32_t>(ein.minor, FUSE_KERNEL_MINOR_VERSION);
            aus.max_readahead = ein.max_readahead;
            // Of the features the kernel offers, just remote byte-range locks are accepted.
            // Without this flag the kernel would settle the locks itself and they would never
            // reach the local file.
            aus.flags = ein.flags & FUSE_POSIX_LOCKS;
            aus.max_background = 4;
            aus.congestion_threshold = 3;
            aus.max_write = 128 * 1024;
            aus.time_gran = 1;
            // Before protocol minor 23 the kernel expects a shorter answer, so the size follows
            // the version agreed on above.
            antworte(0, &aus, aus.minor < 23 ? size_t(FUSE_COMPAT_22_INIT_OUT_SIZE) : sizeof aus);
            break;
        }
        case FUSE_LOOKUP: {
            // For a missing file the node is numbered all the same, and lstat's error goes back as
            // the answer.
            const auto [fehler, aus] = eintrag(kind(kopf.nodeid, rest));
            fehler ? antworte(fehler) : antworte(0, &aus, sizeof aus);
            break;
        }
        case FUSE_GETATTR: attribute(kopf.nodeid); break;
        case FUSE_SETATTR: {
            fuse_setattr_in ein;
            std::memcpy(&ein, rest, sizeof ein);
            int fehler = 0;
            // The size is changed before the mode, and a failure skips the second step. On success
            // the answer is the file's fresh attributes, not the requested values.
            if ((ein.valid & FATTR_SIZE) && ::truncate(lokal(kopf.nodeid).c_str(),
                                                      off_t(ein.size)) != 0)
                fehler = -errno;
            if (!fehler && (ein.valid & FATTR_MODE) &&
                ::chmod(lokal(kopf.nodeid).c_str(), ein.mode & 07777) != 0)
                fehler = -errno;
            if (fehler)
                antworte(fehler);
            else
                attribute(kopf.nodeid);
            break;
        }
        case FUSE_ACCESS: {
            fuse_access_in ein;
            std::memcpy(&ein, rest, sizeof ein);
            antworte(::access(lokal(kopf.nodeid).c_str(), int(ein.mask)) == 0 ? 0 : -errno);
            break;
        }
        case FUSE_OPEN: {
            fuse_open_in ein;
            std::memcpy(&ein, rest, sizeof ein);
            // Without O_CREAT, a file removed from the disk since its lookup gives an error
            // instead of being made anew.
            const int fd = ::open(lokal(kopf.nodeid).c_str(),
                                  int(ein.flags) & ~(O_CREAT | O_EXCL | O_NOCTTY) | O_CLOEXEC);
            if (fd < 0) {
                antworte(-errno);
                break;
            }
            const fuse_open_out aus = geoeffnet(fd);
            antworte(0, &aus, sizeof aus);
            break;
        }
        case FUSE_CREATE: {
            fuse_create_in ein;
            std::memcpy(&ein, rest, sizeof ein);
            const uint64_t k = kind(kopf.nodeid, rest + sizeof ein);
            // O_EXCL stays in the flags, so an exclusive creation of an existing file fails as it
            // does locally. The caller's umask is applied here: mode 0666 with umask 022 asks for
            // 0644.
            const int fd = ::open(lokal(k).c_str(), int(ein.flags) | O_CREAT | O_CLOEXEC,
                                  mode_t(ein.mode & ~ein.umask & 07777));
            if (fd < 0) {
                antworte(-errno);
                break;
            }
            // The kernel expects the entry and the open answer back to back. The entry is filled
            // after the open, since lstat needs the file to exist.
            struct {
                fuse_entry_out e;
                fuse_open_out o;
            } aus{};
            aus.e = eintrag(k).second;
            aus.o = geoeffnet(fd);
            antworte(0, &aus, sizeof aus);
            break;
        }
        case FUSE_READ: {
            fuse_read_in ein;
            std::memcpy(&ein, rest, sizeof ein);
            std::vector<char> daten(ein.size);
            const ssize_t r = ::pread(offen[ein.fh], daten.data(), ein.size, off_t(ein.offset));
            // Fewer bytes than asked for, down to none, tell the reader that the file ends there.
            r < 0 ? antworte(-errno) : antworte(0, daten.data(), size_t(r));
            break;
        }
        case FUSE_WRITE: {
            fuse_write_in ein;
            std::memcpy(&ein, rest, sizeof ein);
            // The data follow the structure directly. The count written goes back to the program,
            // so a short write shows as one.
            const ssize_t w =
                ::pwrite(offen[ein.fh], rest + sizeof ein, ein.size, off_t(ein.offset));
            if (w < 0) {
                antworte(-errno);
                break;
            }
            fuse_write_out aus{};
            aus.size = uint32_t(w);
            antworte(0, &aus, sizeof aus);
            break;
        }
        case FUSE_FSYNC: {
            fuse_fsync_in ein;
            std::memcpy(&ein, rest, sizeof ein);
            antworte(::fsync(offen[ein.fh]) == 0 ? 0 : -errno);
            break;
        }
        case FUSE_RELEASE: {
            fuse_release_in ein;
            std::memcpy(&ein, rest, sizeof ein);
            ::close(offen[ein.fh]);
            offen.erase(ein.fh);
            antworte(0);
            break;
        }
        case FUSE_UNLINK: {
            // A handle still open on the file goes on working, as reads and writes use its
            // descriptor and not the path.
            const uint64_t k = kind(kopf.nodeid, rest);
            antworte(::unlink(lokal(k).c_str()) == 0 ? 0 : -errno);
            break;
        }
        case FUSE_STATFS: {
            struct statvfs st {};
            if (::statvfs(wurzel.c_str(), &st) != 0) {
                antworte(-errno);
                break;
            }
            fuse_statfs_out aus{};
            aus.st.blocks = st.f_blocks;
            aus.st.bfree = st.f_bfree;
            aus.st.bavail = st.f_bavail;
            aus.st.files = st.f_files;
            aus.st.ffree = st.f_ffree;
            aus.st.bsize = uint32_t(st.f_bsize);
            aus.st.frsize = uint32_t(st.f_frsize);
            aus.st.namelen = uint32_t(st.f_namemax);
            antworte(0, &aus, sizeof aus);
            break;
        }
        case FUSE_GETLK:
        case FUSE_SETLK:
        case FUSE_SETLKW: {
            fuse_lk_in ein;
            std::memcpy(&ein, rest, sizeof ein);
            const auto handle = offen.find(ein.fh);
            struct stat datei {};
            if (handle == offen.end() || ::fstat(handle->second, &datei) != 0) {
                antworte(-EBADF);
                break;
            }
            // A new entry starts as 0, which counts as not opened; a failed open leaves -1, so the
            // next request tries again. Opening through /proc makes a new file description, where
            // dup would share the old one and its locks.
            int &fd = sperren[{datei.st_dev, datei.st_ino, ein.owner}];
            if (fd <= 0) {
                const std::string ueberHandle = "/proc/self/fd/" + std::to_string(handle->second);
                // A write lock needs a descriptor open for writing. The read-only fallback still
                // serves read locks on a file that may not be written.
                fd = ::open(ueberHandle.c_str(), O_RDWR | O_CLOEXEC);
                if (fd < 0)
                    fd = ::open(ueberHandle.c_str(), O_RDONLY | O_CLOEXEC);
            }
            // Zeroed also because the open-file-description commands require l_pid to be 0.
            struct flock f {};
            f.l_type = short(ein.lk.type);
            f.l_whence = SEEK_SET;
            f.l_start = off_t(ein.lk.start);
            // FUSE gives the last byte, fcntl a length: bytes 100 to 109 become start 100, length
            // 10. An end of INT64_MAX means to the end of the file, which fcntl writes as length
            // 0.
            f.l_len = ein.lk.end == uint64_t(INT64_MAX) ? 0 : off_t(ein.lk.end - ein.lk.start + 1);
            // SQLite asks for no lock it would wait for; a wait here would
            // stop the whole file system.
            const int befehl = kopf.opcode == FUSE_GETLK ? F_OFD_GETLK : F_OFD_SETLK;
            // A conflicting lock makes the set command fail at once, and its errno goes back to
            // the program.
            if (fd < 0 || ::fcntl(fd, befehl, &f) != 0) {
                antworte(fd < 0 ? -EIO : -errno);
                break;
            }
            if (kopf.opcode != FUSE_GETLK) {
                antworte(0);
                break;
            }
            // fcntl has overwritten f with the lock in the way, or set its type to F_UNLCK when
            // there is none. The range is turned back the same way: 100 + 10 - 1 = 109.
            fuse_lk_out aus{};
            aus.lk.type = uint32_t(f.l_type);
            aus.lk.start = uint64_t(f.l_start);
            aus.lk.end = f.l_len == 0 ? uint64_t(INT64_MAX) : uint64_t(f.l_start + f.l_len - 1);
            aus.lk.pid = 0;
            antworte(0, &aus, sizeof aus);
            break;
        }
        // No local folder is opened, so handle 0 goes back and FUSE_RELEASEDIR has nothing to
        // close.
        case FUSE_OPENDIR: {
            fuse_open_out aus{};
            antworte(0, &aus, sizeof aus);
            break;
        }
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT: break;  // no answer
        case FUSE_FLUSH:
        case FUSE_RELEASEDIR:
        case FUSE_FSYNCDIR: antworte(0); break;
        // Even an unsupported operation needs its answer, or the calling program would wait for
        // it.
        default: antworte(-ENOSYS); break;
        }
    }
    // Handles whose release did not arrive before the loop ended are still open here.
    for (auto &[fh, fd] : offen)
        ::close(fd);
    // Closing a lock description drops the locks held on it. An entry may hold -1 from a failed
    // open, hence the test.
    for (auto &[datei, fd] : sperren)
        if (fd > 0)
            ::close(fd);
}

}  // namespace testsupport

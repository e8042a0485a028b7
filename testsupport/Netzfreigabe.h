#pragma once
// A folder as a network share shows it: a FUSE file system of the object's
// own (the kernel's FUSE, its requests answered by a thread of the object
// from /dev/fuse) that passes every request through to a local folder, and
// whose mount-table entry names a network client: by default type
// "fuse.sshfs", source "//buero-server/kks". The folder is the server's own
// disk: a program reaches a file there by its local path (lokal()) as the
// server's office does, or over the share (pfad()). Byte-range locks taken
// over the share are taken on the local file the program has open
// (open-file-description locks, one description per file and lock owner;
// a file replaced on the server's disk meanwhile keeps the locks taken on
// it, and the new one gets its own), so they meet the locks another program
// takes by the local path, as a file server's do. (That program must be a
// process of its own: the share's thread opens and closes the local files
// in the test's process, and a closing drops the test process's own
// record locks on the file.) Reads and
// writes go to the local file as the program makes them (no page cache on
// the share's side); a shared memory map of a file on the share is refused,
// as over a network. Mounting needs the right to mount (root, as CI runs)
// and FUSE in the kernel; without them bereit() is false. The mount goes
// with the object.
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace testsupport {

class Netzfreigabe {
public:
    explicit Netzfreigabe(const QString &typ = QStringLiteral("fuse.sshfs"),
                          const QString &quelle = QStringLiteral("//buero-server/kks"));
    ~Netzfreigabe();
    Netzfreigabe(const Netzfreigabe &) = delete;
    Netzfreigabe &operator=(const Netzfreigabe &) = delete;

    bool bereit() const { return m_bereit; }
    // The folder over the share, and the same folder on the server's disk.
    QString pfad() const { return m_einhaengepunkt.path(); }
    QString lokal() const { return m_ordner.path(); }
    // Why it could not be mounted (for the skip).
    QString grund() const { return m_grund; }

private:
    void beantworte();

    QTemporaryDir m_ordner;
    QTemporaryDir m_einhaengepunkt;
    int m_fd = -1;
    bool m_eingehaengt = false;
    bool m_bereit = false;
    QString m_grund;
    std::atomic<bool> m_ende{false};
    std::thread m_antworten;
};

}  // namespace testsupport

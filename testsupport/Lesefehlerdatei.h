#pragma once
// A file whose first bytes read as given and whose every read past them the
// system refuses with EIO, as a failing disk or a share that went away
// refuses it: the one file of a FUSE file system of the object's own (the
// kernel's FUSE, its requests answered by a thread of the object from
// /dev/fuse), reached through a symbolic link the object makes. Each read
// reaches the file system as the program makes it (no page cache between),
// so a read at an offset past the bytes fails in the program's own read().
// Mounting needs the right to mount (root, as CI runs) and FUSE in the
// kernel; without them bereit() is false. The link and the mount go with
// the object.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace testsupport {

class Lesefehlerdatei {
public:
    // The link `pfad` to the file, whose reads give `anfang` and then fail.
    Lesefehlerdatei(const QString &pfad, const QByteArray &anfang);
    ~Lesefehlerdatei();
    Lesefehlerdatei(const Lesefehlerdatei &) = delete;
    Lesefehlerdatei &operator=(const Lesefehlerdatei &) = delete;

    bool bereit() const { return m_bereit; }
    // Reads the file system refused, and the bytes it gave.
    int verweigert() const { return m_verweigert.load(); }
    qint64 geliefert() const { return m_geliefert.load(); }
    // What a test prints about the fault it used.
    static const char *art() { return "FUSE, EIO on every read past the first bytes"; }

private:
    void beantworte();

    QString m_pfad;
    QByteArray m_anfang;
    QTemporaryDir m_ordner;
    int m_fd = -1;
    bool m_eingehaengt = false;
    bool m_bereit = false;
    std::atomic<bool> m_ende{false};
    std::atomic<int> m_verweigert{0};
    std::atomic<qint64> m_geliefert{0};
    std::thread m_antworten;
};

}  // namespace testsupport

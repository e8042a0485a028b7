#pragma once
// A real small file system for the life of the object: a tmpfs of a few KiB
// mounted on a fresh temporary folder, which a test fills until only a given
// number of bytes is free. Mounting needs the right to mount (root, as CI
// runs); without it bereit() is false and the test falls back to making the
// writer's own system calls fail (platform::schreibpruefung), or skips.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/statvfs.h>

namespace testsupport {

class KleinesDateisystem {
public:
    explicit KleinesDateisystem(qint64 groesseKiB = 64) : m_pfad(m_dir.path()) {
        if (m_dir.isValid())
            haengeEin(groesseKiB);
    }
    // Mounted on the existing folder `ordner` (what it holds is hidden
    // meanwhile): a folder the program finds by its name.
    KleinesDateisystem(qint64 groesseKiB, const QString &ordner) : m_pfad(ordner) {
        haengeEin(groesseKiB);
    }
    ~KleinesDateisystem() {
        if (m_bereit)
            ::umount2(QFile::encodeName(m_pfad).constData(), MNT_DETACH);
    }
    KleinesDateisystem(const KleinesDateisystem &) = delete;
    KleinesDateisystem &operator=(const KleinesDateisystem &) = delete;

    // Whether the file system is mounted (else the folder is a plain one).
    bool bereit() const { return m_bereit; }
    QString pfad() const { return m_pfad; }
    // What a test prints about the fault it used.
    static const char *art() { return "tmpfs"; }

    qint64 frei() const {
        struct statvfs st {};
        if (::statvfs(QFile::encodeName(m_pfad).constData(), &st) != 0)
            return -1;
        return qint64(st.f_bavail) * qint64(st.f_frsize);
    }

    // Fills the file system with a filler file until at most `freiBytes`
    // (rounded down to whole pages) stay free. False when it cannot.
    bool fuelle(qint64 freiBytes) {
        QFile f(pfad() + QStringLiteral("/.fueller"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray seite(4096, 'x');
        while (frei() > freiBytes) {
            const qint64 n = qMin<qint64>(seite.size(), frei() - freiBytes);
            if (f.write(seite.constData(), n) != n)
                break;
        }
        f.close();
        return frei() <= freiBytes;
    }
    // Gives the space of the filler back.
    void leere() { QFile::remove(pfad() + QStringLiteral("/.fueller")); }

private:
    void haengeEin(qint64 groesseKiB) {
        const QByteArray optionen = "size=" + QByteArray::number(groesseKiB) + "k,mode=0777";
        m_bereit = ::mount("tmpfs", QFile::encodeName(m_pfad).constData(), "tmpfs", 0,
                           optionen.constData()) == 0;
    }

    QTemporaryDir m_dir;
    QString m_pfad;
    bool m_bereit = false;
};

}  // namespace testsupport

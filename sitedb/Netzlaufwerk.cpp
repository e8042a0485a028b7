#include "sitedb/Netzlaufwerk.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

#include "sitedb/Datenbank.h"

namespace netzlaufwerk {

namespace {

// A field of the mount table with the kernel's escapes undone: a blank,
// tab, line break or backslash in a path is written as a backslash and
// three octal digits.
QString entschluesselt(const QString &feld) {
    const QByteArray roh = feld.toUtf8();
    QByteArray aus;
    aus.reserve(roh.size());
    for (qsizetype i = 0; i < roh.size(); ++i) {
        const auto oktal = [&](qsizetype k) { return roh.at(k) >= '0' && roh.at(k) <= '7'; };
        if (roh.at(i) == '\\' && i + 3 < roh.size() && oktal(i + 1) && oktal(i + 2) &&
            oktal(i + 3)) {
            aus.append(char(((roh.at(i + 1) - '0') << 6) | ((roh.at(i + 2) - '0') << 3) |
                            (roh.at(i + 3) - '0')));
            i += 3;
        } else {
            aus.append(roh.at(i));
        }
    }
    return QFile::decodeName(aus);
}

// Whether the mount point `punkt` holds the path `pfad`.
bool enthaelt(const QString &punkt, const QString &pfad) {
    if (punkt == QLatin1String("/"))
        return pfad.startsWith(QLatin1Char('/'));
    return pfad == punkt || (pfad.startsWith(punkt) && pfad.at(punkt.size()) == QLatin1Char('/'));
}

QStringList zeilenVon(const QString &datei) {
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The kernel makes the file as it is read: it has no size to read up to.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

std::optional<Einhaengung> leseZeile(const QString &zeile) {
    const QStringList f = zeile.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // mountinfo: ID, parent, device, root, mount point, options, optional
    // fields up to "-", then type, source, the super block's options.
    const qsizetype trenner = f.indexOf(QStringLiteral("-"));
    if (trenner >= 6 && trenner + 2 < f.size())
        return Einhaengung{entschluesselt(f.at(4)), entschluesselt(f.at(trenner + 1)),
                           entschluesselt(f.at(trenner + 2))};
    // mounts: source, mount point, type, options, dump, pass.
    if (trenner < 0 && f.size() >= 4 && f.at(1).startsWith(QLatin1Char('/')))
        return Einhaengung{entschluesselt(f.at(1)), entschluesselt(f.at(2)),
                           entschluesselt(f.at(0))};
    return std::nullopt;
}

bool istNetzwerkTyp(const QString &typ) {
    static const QStringList kKernel = {
        QStringLiteral("nfs"),   QStringLiteral("nfs4"),      QStringLiteral("cifs"),
        QStringLiteral("smb3"),  QStringLiteral("smbfs"),     QStringLiteral("ncpfs"),
        QStringLiteral("afs"),   QStringLiteral("ceph"),      QStringLiteral("9p"),
        QStringLiteral("coda"),  QStringLiteral("glusterfs"), QStringLiteral("lustre"),
        QStringLiteral("davfs"), QStringLiteral("ocfs2"),     QStringLiteral("gfs2")};
    // FUSE file systems of network clients, by the name they mount under
    // ("fuse.<name>", "fuseblk.<name>").
    static const QStringList kFuse = {
        QStringLiteral("sshfs"),     QStringLiteral("smbnetfs"),   QStringLiteral("gvfsd-fuse"),
        QStringLiteral("gvfs-fuse-daemon"), QStringLiteral("curlftpfs"), QStringLiteral("rclone"),
        QStringLiteral("s3fs"),      QStringLiteral("glusterfs"),  QStringLiteral("davfs2"),
        QStringLiteral("cephfs"),    QStringLiteral("ceph-fuse"),  QStringLiteral("nfs"),
        QStringLiteral("cifs"),      QStringLiteral("afpfs"),      QStringLiteral("fuse-smb")};
    const QString t = typ.toLower();
    if (kKernel.contains(t))
        return true;
    const qsizetype punkt = t.indexOf(QLatin1Char('.'));
    if (punkt < 0)
        return false;
    const QString art = t.left(punkt);
    return (art == QLatin1String("fuse") || art == QLatin1String("fuseblk")) &&
           kFuse.contains(t.mid(punkt + 1));
}

std::optional<Einhaengung> einhaengungFuer(const QStringList &zeilen, const QString &pfad) {
    std::optional<Einhaengung> beste;
    for (const QString &z : zeilen) {
        const std::optional<Einhaengung> e = leseZeile(z);
        if (!e || !enthaelt(e->punkt, pfad))
            continue;
        if (!beste || e->punkt.size() >= beste->punkt.size())
            beste = e;
    }
    return beste;
}

std::optional<Einhaengung> einhaengungVon(const QString &pfad) {
    const QFileInfo fi(pfad);
    // A file not there yet lies where its folder lies.
    QString kanonisch = fi.canonicalFilePath();
    if (kanonisch.isEmpty())
        kanonisch = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (kanonisch.isEmpty())
        return std::nullopt;
    QStringList zeilen = zeilenVon(QStringLiteral("/proc/self/mountinfo"));
    if (zeilen.isEmpty())
        zeilen = zeilenVon(QStringLiteral("/proc/mounts"));
    return einhaengungFuer(zeilen, kanonisch);
}

namespace {
// Set on the window thread at the start, read by the openings after it.
std::atomic<bool> g_imNetzLautIni{false};
}  // namespace

void setzeImNetzLautIni(bool imNetz) {
    g_imNetzLautIni = imNetz;
}

bool imNetzLautIni() {
    return g_imNetzLautIni;
}

Lage lageVon(const QString &pfad) {
    Lage l;
    if (const std::optional<Einhaengung> e = einhaengungVon(pfad); e && istNetzwerkTyp(e->typ)) {
        l.netz = true;
        l.beschreibung = e->typ + QStringLiteral(", ") + e->quelle;
    } else if (imNetzLautIni()) {
        l.netz = true;
        l.beschreibung = QStringLiteral("Corvane.ini, [Verzeichnisse] DatenbankImNetz");
    }
    return l;
}

std::optional<bool> markiert(QSqlDatabase db) {
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA user_version")) || !q.next())
        return std::nullopt;
    return (q.value(0).toLongLong() & kGeteiltMarke) != 0;
}

bool markiere(QSqlDatabase db) {
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA user_version")) || !q.next())
        return false;
    const qint64 wert = q.value(0).toLongLong();
    q.finish();
    if (wert & kGeteiltMarke)
        return true;
    // A pragma takes no bound value; the number is the program's own.
    return SqlAusfuehren(q, QStringLiteral("PRAGMA user_version=%1")
                                .arg(qint32(quint32(wert) | kGeteiltMarke)));
}

}  // namespace netzlaufwerk

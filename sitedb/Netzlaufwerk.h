#pragma once
// Whether a site database lies on a network file system, and the mark in
// the file that keeps it in rollback-journal mode for every program.
//
// A WAL journal keeps its index in memory shared through the "-shm" file,
// which every user of the file maps: all users must be on one machine. Over
// a network file system the mapping fails or ends the program (SIGBUS), and
// two offices would not see each other's index. A database on such a file
// system (the kernel's NFS and CIFS/SMB, a FUSE file system of a network
// client such as sshfs, smbnetfs or a desktop's share mounts, gvfs), or one
// Corvane.ini says is shared ([Verzeichnisse] DatenbankImNetz=1), is used
// in rollback-journal mode, and so is every file that carries the mark.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace netzlaufwerk {

// One entry of the system's mount table.
struct Einhaengung {
    QString punkt;   // where it is mounted ("/mnt/buero kks"), escapes undone
    QString typ;     // the file system's type ("nfs4", "cifs", "fuse.sshfs")
    QString quelle;  // what is mounted ("//buero-server/kks", "server:/export")
};

// One line of /proc/self/mountinfo, or of /proc/mounts; nullopt for a line
// of neither form. The kernel's octal escapes (\040 a blank, \011, \012,
// \134) are undone.
std::optional<Einhaengung> leseZeile(const QString &zeile);

// Whether a file system of type `typ` reaches its files over the network:
// the kernel's NFS, CIFS/SMB and other network file systems, and FUSE file
// systems of network clients ("fuse.sshfs", "fuse.smbnetfs",
// "fuse.gvfsd-fuse", ...). Local ones (ext4, btrfs, tmpfs, overlay, a FUSE
// file system of another kind) are not.
bool istNetzwerkTyp(const QString &typ);

// The mount among the lines `zeilen` of a mount table that holds the
// canonical path `pfad`: the longest mount point containing it; of two on
// the same point the later, which lies over the earlier. nullopt when no
// line holds it.
std::optional<Einhaengung> einhaengungFuer(const QStringList &zeilen, const QString &pfad);

// The mount that holds the file `pfad` (by its canonical path, links
// resolved), read from /proc/self/mountinfo (or /proc/mounts); nullopt when
// neither can be read.
std::optional<Einhaengung> einhaengungVon(const QString &pfad);

// Where a database file lies, for the choice of its journal.
struct Lage {
    bool netz = false;     // on a network file system, or said so in Corvane.ini
    QString beschreibung;  // for the log and the user ("cifs, //buero-server/kks")
};

// Corvane.ini says the database is shared over a network the program
// cannot recognise as one ([Verzeichnisse] DatenbankImNetz): it is kept in
// rollback-journal mode wherever it lies. Set by the main window when it
// reads its settings; false until then.
void setzeImNetzLautIni(bool imNetz);
bool imNetzLautIni();

// The place of the database file `pfad`: its mount, or the setting.
Lage lageVon(const QString &pfad);

// The mark: a bit of the file's header field user_version (PRAGMA
// user_version), which every version of the program reads at the opening.
// A file marked is kept in rollback-journal mode by every program, also by
// one that opens it by its local path (the server's own office).
constexpr int kGeteiltMarke = 0x1;

// Whether the file open on `db` carries the mark; nullopt when the header
// cannot be read (the failure is noted as every statement's is).
std::optional<bool> markiert(QSqlDatabase db);

// Sets the mark in the file open on `db` (one write of the header; what
// else user_version holds stays). False when it cannot be written.
bool markiere(QSqlDatabase db);

}  // namespace netzlaufwerk

#pragma once
// SQLite's writes (or reads) of one database failing as a full disk (or a
// broken one) makes them fail: a file-system layer (VFS) of SQLite's own, put in front
// of the default one for the life of the object, passes everything through
// to it but the writes to the files of the database `pfad` (the database
// itself, its write-ahead log, its journal). From the k-th such write on
// each fails (or the k-th alone), with SQLITE_FULL as SQLite's own layer
// reports ENOSPC or with SQLITE_IOERR_WRITE as it reports EIO (errno set as
// the system sets it), until aufheben() makes room again. The openings of
// those files can be refused as well.
//
// Connections opened while it lives use it (it is the default layer then),
// Qt's included: they share one SQLite library. A connection opened before
// keeps the layer it was opened with.
//
// Below the layer, SQLite's own system call open() of those files (and of
// the write-ahead log's index, "-shm") can be refused with an error number
// as the system refuses it, for every connection: SQLite then does what it
// does on such a refusal (a file it may not open for writing it opens
// read-only). The system's check of a file's rights can be made as for a
// user who is not root (the tests run as root, whom the system lets write
// every file). A read of a connection opened while it lives can fail there
// too, in the system's read itself, for SQLite's own layer to meet. These
// refusals are put in SQLite's table of system calls once, as the test
// program is loaded, so that the program's watch of its openings, put in
// front of them at its first opening, sees them; without a layer they pass
// every call on.
//
// The counts count the reads, writes and openings of every thread; the
// system error of an opening the layer refused is told to SQLite on the
// thread whose opening it was, whatever other threads open meanwhile.
#include <QString>

#include <cerrno>

#include <sys/types.h>

struct sqlite3_vfs;

namespace testsupport {

class SqliteStoerung {
public:
    enum class Art {
        Voll,        // ENOSPC: SQLITE_FULL
        EinAusgabe,  // EIO: SQLITE_IOERR_WRITE
    };

    // `pfad`: the database file; its "-wal" and "-journal" count with it (a
    // folder: every file in it).
    explicit SqliteStoerung(const QString &pfad);
    ~SqliteStoerung();
    SqliteStoerung(const SqliteStoerung &) = delete;
    SqliteStoerung &operator=(const SqliteStoerung &) = delete;

    bool bereit() const { return m_bereit; }
    // What a test prints about the fault it used.
    static const char *art() { return "SQLite file layer"; }

    // From the k-th write from now on (k >= 1) every write fails as `art`
    // says (with `nurDieKte` only that one: space freed again at once); the
    // count starts again at 0.
    void stoereAb(int k, Art art = Art::Voll, bool nurDieKte = false);
    // From the k-th opening of a file of the database from now on (k >= 1)
    // every opening fails as the system refuses it with `systemFehler`
    // (SQLITE_CANTOPEN; EMFILE: the process has too many files open); the
    // count starts again at 0. With `danach` set a later call leaves that
    // in errno: SQLite closes the refused file (the layer leaves its
    // methods to it, as a layer may), and that close sets errno to
    // `danach`. Asked for the last error (sqlite3_system_errno), the layer
    // answers with the refused opening's.
    void stoereOeffnenAb(int k, int systemFehler = EMFILE, int danach = 0);
    // Where a read fails.
    enum class Ebene {
        Schicht,  // in this layer: SQLITE_IOERR_READ, errno EIO
        // Below SQLite's own file layer, in the system's read (pread) of the
        // file: EIO, and SQLite's layer reports what it reports of it (a
        // read it cannot make at all, SQLITE_IOERR; a page it cannot read
        // while a statement runs, a damaged database, SQLITE_CORRUPT).
        System,
    };
    // From the k-th read of the database's files from now on (k >= 1)
    // every read fails as a failing disk makes it fail (with `nurDieKte`
    // that one alone), where `ebene` says; the count starts again at 0.
    void stoereLesenAb(int k, bool nurDieKte = false, Ebene ebene = Ebene::Schicht);
    // Reads of the database's files since the last stoereLesenAb().
    int lesevorgaenge() const;
    // Which of SQLite's calls of open() count and are refused.
    enum class Aufrufe {
        Alle,
        ZumSchreiben,  // those that open a file for writing (O_WRONLY, O_RDWR)
    };
    // From the k-th call of open() for a file of the database from now on
    // (k >= 1), counting `welche`, that call alone is refused with errno
    // `systemFehler` (a refusal that passes: the next call succeeds), or
    // with `bleibend` every one from the k-th on; the count starts again
    // at 0.
    void verweigereOpenAb(int k, int systemFehler, Aufrufe welche = Aufrufe::Alle,
                          bool bleibend = false);
    // From now on open() checks a file of the database (or the folder a new
    // one is made in) against the rights of the user `uid` in the group
    // `gid`, as the system checks them for a user who is not root: the
    // owner's bits for the owner, the group's for the group, the others'
    // for everyone else; refused with EACCES.
    void pruefeRechteAls(uid_t uid, gid_t gid);
    // Writes, reads and openings succeed again (space made, the disk back,
    // files closed, the rights no longer checked).
    void aufheben();
    // Writes to the database's files since the last stoereAb() (those that
    // failed included).
    int schreibvorgaenge() const;
    // Writes that failed since the last stoereAb(), reads since the last
    // stoereLesenAb(), openings since the last stoereOeffnenAb() or
    // verweigereOpenAb().
    int gescheitert() const;
    // The file of the last call of open() refused below the layer, as SQLite
    // named it (empty when none was).
    QString verweigert() const;

private:
    bool m_bereit = false;
};

}  // namespace testsupport

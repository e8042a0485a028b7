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
#include <QString>

#include <cerrno>

struct sqlite3_vfs;

namespace testsupport {

class SqliteStoerung {
public:
    enum class Art {
        Voll,        // ENOSPC: SQLITE_FULL
        EinAusgabe,  // EIO: SQLITE_IOERR_WRITE
    };

    // `pfad`: the database file; its "-wal" and "-journal" count with it.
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
    // From the k-th read of the database's files from now on (k >= 1)
    // every read fails as a failing disk makes it fail (EIO:
    // SQLITE_IOERR_READ; with `nurDieKte` that one alone); the count
    // starts again at 0.
    void stoereLesenAb(int k, bool nurDieKte = false);
    // Reads of the database's files since the last stoereLesenAb().
    int lesevorgaenge() const;
    // Writes, reads and openings succeed again (space made, the disk back,
    // files closed).
    void aufheben();
    // Writes to the database's files since the last stoereAb() (those that
    // failed included).
    int schreibvorgaenge() const;
    // Writes that failed since the last stoereAb(), openings that failed
    // since the last stoereOeffnenAb().
    int gescheitert() const;

private:
    bool m_bereit = false;
};

}  // namespace testsupport

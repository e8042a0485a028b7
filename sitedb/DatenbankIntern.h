#pragma once
// What the parts of the database layer (opening and upgrades, the table
// rebuild, compaction) share; not for use outside sitedb/Datenbank*.cpp.
#include <QFileInfo>
#include <QSqlDatabase>
#include <QString>
#include <QUrl>

#include "sitedb/Datenbank.h"

struct sqlite3;

namespace dbintern {

inline const QString kProgrammtitel = QStringLiteral("Corvane");

// A file URI for SQLite with the given query ("mode=rw", ...): opening never
// creates the file, and characters such as '?' or '#' in the path stay part
// of the path.
inline QString dateiUri(const QString &pfad, const QString &abfrage) {
    return QUrl::fromLocalFile(QFileInfo(pfad).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           QLatin1Char('?') + abfrage;
}

// How long the program's connections wait for a lock another connection
// holds (milliseconds; DB_Wartezeit).
int wartezeitMs();

// Rebuilds Messpunkte on `db` with Nummer as a text of at most 15 characters
// and sets the version `zielVersion`, in one transaction (inside the
// caller's, which holds the write lock); false, with nothing changed, when
// a step fails, a row or value did not arrive or the foreign key check
// finds a relation broken that was whole before.
bool umbauMesspunkte(QSqlDatabase &db, const QString &zielVersion);

// Opens `db` (its name and options set) as QSqlDatabase::open() does. False,
// with the cause in `fehler`, when the file cannot be opened: SQLite opens it
// on a handle of its own first, with the name and flags Qt uses, and the
// cause is that of this failing call itself (its result code, SQLite's text
// and the system's error number SQLite took at the call). Qt closes its
// handle on a failed opening, and errno read afterwards can be that of a
// later call. Should Qt's opening fail after SQLite's own succeeded, one
// more opening of SQLite's own is asked why.
bool oeffne(QSqlDatabase &db, DbFehler &fehler);

// While it lives, the openings of SQLite's files on the calling thread are
// watched for the system's refusals (made before a connection is opened,
// it sees the refusals of its opening and of its first statements, which
// open the write-ahead log and its index). SQLite does not keep them: a
// file it may not open for writing it opens read-only without a word, and
// one it can neither make nor read it reports as not found.
class Oeffnungsprotokoll {
public:
    Oeffnungsprotokoll();
    // The cause of `f`, a failure met while it lived: where SQLite could
    // not open a file, the system's refusal of the opening itself (of the
    // opening for writing, where SQLite then tried the file read-only in
    // vain); where SQLite refused a write, as nurLesbar(); `f` as it is
    // otherwise. The file refused is named in it (DbFehler::datei).
    DbFehler ursache(const DbFehler &f) const;
    // Why a connection opened while it lived cannot write (SQLite's refusal
    // `f` of a write): the system's refusal of the first opening for
    // writing since, which made SQLite open the file read-only (the
    // database before its log and the log's index); `f` when none was
    // refused.
    DbFehler nurLesbar(const DbFehler &f) const;

private:
    quint64 m_ab = 0;
};

// Whether the open connection `db` can write: SQLite has opened neither the
// database file nor its write-ahead log read-only. A write lock is taken and
// given back at once (one another connection holds is not waited for and
// does not count). False, with the cause in `fehler` (as `protokoll`, which
// watched the connection's opening, knows it), when it cannot.
bool pruefeSchreibbar(QSqlDatabase &db, const Oeffnungsprotokoll &protokoll, DbFehler &fehler);

// The system's error number behind the failure `code` (primary or
// extended) that the open connection `h` has just reported: the one SQLite
// took where the system refused a call (SQLITE_IOERR, SQLITE_CANTOPEN); for
// a file SQLite found damaged, the read the system refused on the
// connection's database file or its journal that SQLite gave up at (EIO and
// the like: SQLite's file layer reports those as a damaged file and keeps no
// number for it), 0 when none did. Every failure of a connection is told by
// it, so a failing disk is never taken for a damaged file, nor a damaged
// page met after a refused read for the disk.
int systemFehler(sqlite3 *h, int code);
// The failure `code` the open connection `h` has just reported, with
// SQLite's text and the system's error number (systemFehler).
DbFehler fehler(sqlite3 *h, int code);

// While it lives, the reads of SQLite's files the system refuses on the
// calling thread are counted (the watch of SQLite's openings stands in front
// of its reads as well). SQLite's file layer keeps only the last error
// number of each file, met whenever; what SQLite's integrity check finds
// wrong after a read refused during it is that read, not the file.
class Lesewache {
public:
    Lesewache();
    // The first read the system refused on this thread since the watch
    // began, as the input/output error it is (the system's error number);
    // none when every read was made.
    DbFehler verweigert() const;

private:
    quint64 m_ab = 0;
};

// A page SQLite's integrity check could not read, as its findings `befund`
// name it ("Page 13: unable to get the page. error code=266": the result
// code of the failed read, an input/output error): that read's failure,
// told as the input/output error it is; none when no finding names one.
// What else it finds is the file's own.
DbFehler lesefehlerImBefund(const QStringList &befund);

// Whether the read of the file `pfad` the system refused with
// `systemFehler` is still the last read of the descriptor of the connection
// that has just failed on the calling thread (the descriptor of the file
// this thread read last; other connections of the program on the file do
// not count): 1 when it is (the connection gave up at it), 0 when that
// descriptor has read since (or never met it), -1 when the reads are not
// watched.
int nochVerweigert(const QByteArray &pfad, int systemFehler);

// True, with the refusal logged and noted as a lock, when the calling thread
// may not run `sql` on the connection `h` now: it is lent to another thread
// (DbLeihe). Every helper that runs a statement asks it first.
bool verweigert(sqlite3 *h, const QString &sql);

}  // namespace dbintern

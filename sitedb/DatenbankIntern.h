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

// Rebuilds Messpunkte on `db` with Nummer as a text of at most 15 characters
// and sets the version `zielVersion`, in one transaction; false, with
// nothing changed, when a step fails or a row or value did not arrive.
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

// True, with the refusal logged and noted as a lock, when the calling thread
// may not run `sql` on the connection `h` now: it is lent to another thread
// (DbLeihe). Every helper that runs a statement asks it first.
bool verweigert(sqlite3 *h, const QString &sql);

}  // namespace dbintern

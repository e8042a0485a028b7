#pragma once
// The site database schema on SQLite: the starting schema "V1.0" (tables,
// the saved query "AB MP_MW Last" as a view, indexes, the version row), the
// column definitions that the upgrade steps and table rebuilds use, and the
// set-up every connection to a site database needs (German collation,
// foreign keys, WAL journal).
//
// Kinds of columns: AutoNumber is INTEGER PRIMARY KEY AUTOINCREMENT; long and
// integer are INTEGER; real is REAL; text is TEXT COLLATE NOCASE (equality
// ignores the case of A to Z; see kFoldCollation for all letters); date/time is TEXT in the form
// "yyyy-MM-dd HH:mm:ss"; yes/no is INTEGER holding -1 or 0 (0 by default).
#include <QString>
#include <QStringList>

struct sqlite3;

class QSqlDatabase;

namespace schema {

// Name of the German-aware, case-insensitive collation registered on every
// connection: ORDER BY Name COLLATE DE sorts "Äpfel" before "Zaun" and puts
// "la" and "LA" together.
inline const QString kGermanCollation = QStringLiteral("DE");

// Name of the collation of point numbers, registered with "DE": numbers by
// their value inside the German collation (Nummernvergleich, Sortierung.h).
inline const QString kNummerCollation = QStringLiteral("NR");

// The version a new database starts at.
inline const QString kStartVersion = QStringLiteral("V1.0");

// Column declarations by kind.
inline const QString kAutoNumber = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
inline const QString kLong = QStringLiteral("INTEGER");
inline const QString kInteger = QStringLiteral("INTEGER");
inline const QString kReal = QStringLiteral("REAL");
inline const QString kText = QStringLiteral("TEXT COLLATE NOCASE");
inline const QString kDatum = QStringLiteral("TEXT");
inline const QString kJaNein = QStringLiteral("INTEGER DEFAULT 0");
// Messpunkte.Nummer after its rebuild as a text of at most 15 characters.
inline const QString kNummer15 = QStringLiteral("TEXT(15) COLLATE NOCASE");

// Name of the collation for text equality as the older database engine had it:
// every letter compares without its case, umlauts and accented capitals
// included ("SÜD" = "Süd", "É" = "é"). The columns keep NOCASE (which folds
// A to Z only) so that other tools can read the file; a lookup that compares
// names, numbers or codes says "= ? COLLATE FOLD".
inline const QString kFoldCollation = QStringLiteral("FOLD");

// Registers on the open connection `db` the collation "FOLD", a LIKE that
// folds case the same way ('%', '_', ESCAPE as usual) and SINGLE(x), which
// rounds a number to 32-bit float precision (Null stays Null).
bool registerTextComparison(QSqlDatabase &db);

// Registers the collations "DE" and "NR" on the open connection `db`. False
// when the connection is not an SQLite connection or a registration failed.
bool registerGermanCollation(QSqlDatabase &db);

// Prepares an open connection to a site database: the collations "DE", "NR"
// and "FOLD" with the folding LIKE and SINGLE(), PRAGMA foreign_keys=ON,
// PRAGMA synchronous=FULL and, when `wal` is set, the WAL journal. Returns
// false (with the reason in `error`) when a step failed.
bool configureConnection(QSqlDatabase &db, bool wal = true, QString *error = nullptr);

// The SQLite handle behind an open Qt connection, or null.
sqlite3 *nativeHandle(QSqlDatabase &db);

// Creates the starting schema "V1.0" on the open, empty connection `db` in
// one transaction: every base table, the view "AB MP_MW Last", the indexes and
// the version row.
bool createStartSchema(QSqlDatabase &db, QString *error = nullptr);

// The indexes of the table views (readings by date, objects by area, types
// by area and order, limits and watchdogs by point): whether every one whose
// table exists is there, and creating the missing ones (CREATE INDEX IF NOT
// EXISTS; tables the database lacks are passed over).
bool viewIndexesPresent(QSqlDatabase db);
bool createViewIndexes(QSqlDatabase db, QString *error = nullptr);

// Creates a new site database file at `path` with the starting schema, in
// rollback-journal mode. Fails, touching nothing, when `path` already exists.
bool createStartDatabase(const QString &path, QString *error = nullptr);

// The declaration of `column` in `table` as this schema defines it (for the
// base columns and those the upgrades add); an empty text for an unknown one.
QString columnDeclaration(const QString &table, const QString &column);

// Tables of the starting schema, in the documented order.
QStringList startTables();

// Quotes an identifier for SQL ("AB MP_MW Last" -> "\"AB MP_MW Last\"").
QString quoted(const QString &identifier);

}  // namespace schema

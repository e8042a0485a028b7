#pragma once
// Writes a minimal Access database file (Jet 4) from tables given as data,
// so that the reading through libmdb can be tested without a file from a
// customer. No Debian package writes Jet files; this one is laid out after
// the Jet format notes of mdbtools (HACKING.md):
//
//   page 0   database definition page: "Standard Jet DB", version 1 (Jet 4),
//            the 128 bytes from 0x18 RC4-masked with the key 0x6b39dac7,
//            database key 0 (not encrypted), sort order 0x409 at 0x6e
//   page 1   data page holding the usage maps (type 0, 64 bytes: type,
//            first page, bitmap) of every table, two rows per table: the
//            pages it owns and the pages with free space
//   page 2   table definition (TDEF) of MSysObjects, then its data pages
//   then     for each table its TDEF page followed by its data pages
//
// A TDEF page: type 0x02, 55-byte table block (row count at 16, column
// counts at 43/45, usage map row pointers at 55/59), 25 bytes per column
// (type, number, variable index, fixed offset, length, flags), the column
// names as 16-bit length + UCS-2, ended by 0xffff. No indexes.
//
// A data page: type 0x01, owning TDEF page at 4, row count at 12, row
// offsets from 14; rows fill the page from its end. A row: column count,
// fixed columns, variable columns, then backwards the end offset, the
// offsets of the variable columns, their count and the null mask (bit set =
// a value).
//
// MSysObjects holds Id (the TDEF page), ParentId, Name, Type (1 = table),
// Flags (0x80000002 for a system table) and LvProp: the properties of each
// user table (its description) as a property block ("MR2": a list of names,
// then a block of typed values), held in the row.
#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <vector>

namespace jetfixture {

// The column types the fixture writes.
enum class Typ {
    Text,   // TEXT (0x0a), UCS-2, at most 255 characters
    Datum,  // DATETIME (0x08), days since 1899-12-30 as a double
    Zahl,   // DOUBLE (0x07)
    Lang,   // LONGINT (0x04)
    Kurz,   // INT (0x03)
    Ole,    // OLE (0x0b), a QByteArray held in the row, or Null
};

struct Spalte {
    QString name;
    Typ typ;
};

struct Tabelle {
    QString name;
    std::vector<Spalte> spalten;
    // One value per column: QString, QDateTime, double or integer; a null
    // QVariant is Null.
    std::vector<QVariantList> zeilen;
};

// The bytes of a Jet 4 file holding `tabellen` (user tables). The usage
// maps name pages 0 to 471, so the file stays below about 1.9 MB.
QByteArray jetDatei(const std::vector<Tabelle> &tabellen);
// Writes it to `pfad`.
bool schreibeJetDatei(const QString &pfad, const std::vector<Tabelle> &tabellen);

// `datei` (as jetDatei() writes it) with 1 to 4 bits flipped in the
// catalogue's data page (page 3: its header and its rows), where and how
// many as a generator seeded with `seed` draws them.
QByteArray kippeKatalog(QByteArray datei, quint32 seed);
// A seed whose flips leave libmdb going round the properties of a table in
// the catalogue for ever, writing a warning each time round: a property
// entry's length becomes 0. Found by trying seeds from 0 up.
constexpr quint32 kSchleifeImKatalog = 5;

// The tables MESS and POTMESS with the given rows (fields as the import's
// column lists; POTMESS: DAT a date/time, K1B a double, the rest texts).
Tabelle messTabelle(const std::vector<QVariantList> &zeilen);
Tabelle potmessTabelle(const std::vector<QVariantList> &zeilen);

}  // namespace jetfixture

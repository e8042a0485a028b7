#pragma once
// The rows of the table (the data control): the view's query on the table's
// own connection to the site database, fetched lazily in blocks. There is no
// row count up front; a row's index is its bookmark until the next refresh.
// Every field of the result can be read, shown or not.
//
// No read stays open between two fetches: each fetch runs the query from the
// first row not yet read on and finishes it before it returns, so the
// connection holds no read while the table (or any other connection) writes.
// Rows that other connections inserted or deleted above that place since the
// last fetch are recognised by the last row read, so no row is shown twice
// or left out.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

#include "views/engine/ViewDef.h"

namespace views {

class RecordSource {
public:
    // Rows fetched per block.
    static constexpr int kBlockSize = 128;
    // When the user scrolls on, a query that takes this long to its first
    // row is read on in the same run, up to kReadAhead rows and for no longer
    // than it took to its first row, as running it again costs as much. The
    // first block of a refresh is never read ahead: the first screen costs
    // only its own rows.
    static constexpr int kCostlyMs = 25;
    static constexpr int kReadAhead = 20000;
    // Name of the table's connection. It is used by the window thread alone
    // (the table's fetches, reads, edits and refreshes); a query read off
    // the window thread (vorlesen) reads on a connection of its own, which
    // that thread alone uses.
    static const QString kConnectionName;

    RecordSource();
    ~RecordSource();
    RecordSource(const RecordSource &) = delete;
    RecordSource &operator=(const RecordSource &) = delete;

    // Opens the table's connection on the database file `path` (set up as the
    // program's connection: collation, foreign keys); the rows are emptied.
    // False, with the reason logged, when it cannot be opened.
    bool setDatabase(const QString &path);
    // Uses an already open connection instead (tests, tools).
    void setConnection(const QSqlDatabase &db);
    QSqlDatabase database() const { return m_db; }
    bool isOpen() const { return m_db.isOpen(); }

    // The record source; refresh() runs it.
    void setSql(const SqlDef &sql) { m_sql = sql; }
    const SqlDef &sql() const { return m_sql; }

    // The first block of a query's rows with its fields, or why it failed.
    struct Lauf {
        std::vector<std::vector<QVariant>> zeilen;
        QStringList felder;
        bool ende = false;  // the result has no rows after these
        bool ok = false;
        QString fehler;
    };
    // Reads the first block of `sql` as refresh() does and changes nothing
    // here: the rows shown so far stay as they are while it reads. A query
    // marked imHintergrund runs on a thread of its own with a connection of
    // its own to the same file while the window thread lets its events run
    // (platform/Hintergrund.h; the main loop takes no message and refreshes
    // no view meanwhile).
    Lauf vorlesen(const SqlDef &sql) const;

    // Runs the query again: the rows read so far are dropped and the first
    // block is fetched. False when the query failed: then there are no rows
    // and no fields, and lastError() tells why.
    bool refresh();
    // The same with the first block read before by vorlesen(sql()).
    bool refresh(Lauf vorab);
    // Forgets the query's rows and the statement.
    void clear();
    QString lastError() const { return m_error; }

    QStringList fieldNames() const { return m_fields; }
    // Index of field `name` (case-insensitive; "Table.Field" also matches a
    // field "Field" when no field has that full name), -1 when absent.
    int fieldIndex(const QString &name) const;

    // Rows fetched so far; more may follow until atEnd().
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool atEnd() const { return m_atEnd; }
    // Fetches the next block (larger ones the more rows are read); returns
    // the number of rows added.
    int fetchMore();
    // Fetches until row `row` is there or the end is reached (in one run
    // unless rows came above the last one read meanwhile).
    bool fetchUpTo(int row);
    // Blocks of kBlockSize rows fetched since the last refresh.
    int blocksFetched() const { return m_blocks; }
    // Runs of the query since the last refresh.
    int runs() const { return m_runs; }

    QVariant value(int row, int field) const;
    void setValue(int row, int field, const QVariant &v);
    const std::vector<QVariant> &rowValues(int row) const { return m_rows.at(row); }
    void setRowValues(int row, const std::vector<QVariant> &values);
    // The row of the query whose fields `keys` hold the values `row` has
    // there (Null as Null; at least one key must be set), read anew through
    // the query itself: every field it works out comes as a refresh gives
    // it. Of several such rows the one most like `row`; unset when the query
    // finds none or fails.
    std::optional<std::vector<QVariant>> readRow(const std::vector<int> &keys,
                                                 const std::vector<QVariant> &row);
    // The query readRow() runs; empty when it has none to run.
    SqlDef rowSql(const std::vector<int> &keys, const std::vector<QVariant> &row) const;
    // Row `row` is gone (after a deletion); later bookmarks move up.
    void removeRow(int row);
    // A row that was inserted through the table is kept at the end.
    void appendRow(const std::vector<QVariant> &values);

private:
    using Zeile = std::vector<QVariant>;
    // Runs `sql` on `db` from row `offset` on and reads at least
    // `mindestens` rows (with `vorauslesen`, more of a costly query as said
    // at kCostlyMs); the statement is finished before it returns. Touches
    // nothing of a RecordSource.
    static Lauf lese(QSqlDatabase db, const SqlDef &sql, int offset, int mindestens,
                     bool vorauslesen);
    // lese() on the table's connection with the record source.
    Lauf lies(int offset, int mindestens, bool vorauslesen);
    // Reads `anzahl` rows after those already read.
    int liesWeiter(int anzahl);
    // The rows after the last one read, found anew when rows above it came
    // or went since it was read; false when it cannot be found any more.
    bool liesNachAnker(int anzahl, Lauf &lauf, int &ab);
    void uebernimm(Lauf &lauf, int ab);

    SqlDef m_sql;
    QSqlDatabase m_db;
    bool m_ownConnection = false;
    QStringList m_fields;
    std::vector<Zeile> m_rows;
    // The last row read as the database gave it (edits do not change it).
    Zeile m_anker;
    bool m_ankerGueltig = false;
    bool m_atEnd = true;
    int m_blocks = 0;
    int m_runs = 0;
    QString m_error;
};

}  // namespace views

#pragma once
// The rows of the table (the data control): the view's query on the table's
// own connection to the site database, fetched lazily in blocks. There is no
// row count up front; a row's index is its bookmark until the next refresh.
// Every field of the result can be read, shown or not.
//
// The first block is read on the table's connection (or, for a list marked
// so, on a thread of its own, see vorlesen()) and finished before it is
// shown: a table whose user only looks at its first screen holds no read.
// Every further block is read by the table's reader (views/engine/
// Nachleser.h) on a thread and a connection of its own, and handed to the
// window thread as it comes: scrolling never waits for a query. The reader
// keeps its statement between blocks, so a block costs its own rows; while
// it keeps one it holds a read of the database, which in WAL mode keeps the
// log from being checkpointed past the read's start (see Nachleser.h for
// when the read ends). Rows that other connections inserted or deleted
// above the last row read since it was read are recognised by that row
// when the query has to run anew, so no row is shown twice or left out.
//
// Threads: the table's connection is used by the window thread only; the
// reader's connection by the reader's thread only.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "sitedb/Importsperre.h"
#include "views/engine/Nachleser.h"
#include "views/engine/ViewDef.h"

class QEventLoop;
class QObject;
struct DbFehler;

namespace views {

class RecordSource {
public:
    // Rows fetched per block.
    static constexpr int kBlockSize = 128;
    // Where the reader cannot keep its statement (a rollback journal, a
    // database in memory) each block runs the query anew: then a query
    // that takes this long to its first row is read on in the same run, up
    // to kReadAhead rows and for no longer than it took to its first row,
    // as running it again costs as much. The first block of a refresh is
    // never read ahead: the first screen costs only its own rows.
    static constexpr int kCostlyMs = Lesekopf::kCostlyMs;
    static constexpr int kReadAhead = Lesekopf::kReadAhead;
    // A wait of the window thread for rows (fetchUpTo, fetchAll) longer
    // than this shows the hourglass.
    static constexpr int kSanduhrMs = 100;
    // Name of the table's connection. It is used by the window thread alone
    // (the table's fetches, reads, edits and refreshes); a query read off
    // the window thread (vorlesen) and the reader's further blocks
    // (Nachleser) read on connections of their own, each used by its own
    // thread alone.
    static const QString kConnectionName;

    RecordSource();
    ~RecordSource();
    RecordSource(const RecordSource &) = delete;
    RecordSource &operator=(const RecordSource &) = delete;

    // Opens the table's connection on the database file `path` (set up as the
    // program's connection: collation, foreign keys) and checks it for
    // writing (the table's edits write through it); the rows are emptied.
    // False, with the reason logged (and in `fehler`), when it cannot be
    // opened or cannot write (DB_VerbindungOeffnen).
    bool setDatabase(const QString &path, DbFehler *fehler = nullptr);
    // Uses an already open connection instead (tests, tools).
    void setConnection(const QSqlDatabase &db);
    QSqlDatabase database() const { return m_db; }
    bool isOpen() const { return m_db.isOpen(); }

    // The record source; refresh() runs it.
    void setSql(const SqlDef &sql);
    const SqlDef &sql() const { return m_sql; }

    // The first block of a query's rows with its fields, or why it failed.
    struct Lauf {
        std::vector<std::vector<QVariant>> zeilen;
        QStringList felder;
        bool ende = false;  // the result has no rows after these
        bool ok = false;
        QString fehler;
        // The query as it was read: a value bound by today's date is fixed
        // to the date of the read, so that the blocks after it read the
        // same query, past midnight as well.
        SqlDef sql;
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
    // Forgets the query's rows; the reader ends and closes its connection.
    void clear();
    QString lastError() const { return m_error; }

    QStringList fieldNames() const { return m_fields; }
    // Index of field `name` (case-insensitive; "Table.Field" also matches a
    // field "Field" when no field has that full name), -1 when absent.
    int fieldIndex(const QString &name) const;

    // Rows fetched so far; more may follow until atEnd().
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool atEnd() const { return m_atEnd; }
    // Asks for the next block (larger ones the more rows are read) and
    // returns at once: the rows come while the window thread runs its
    // events, and setRowsArrived's call tells of them. False when nothing
    // was asked: at the end, without rows, or while a block is on its way.
    bool requestMore();
    // A block asked for is on its way.
    bool isReading() const { return m_liest; }
    // Called on the window thread after rows came, the end was reached or
    // reading failed.
    void setRowsArrived(std::function<void()> f) { m_gekommen = std::move(f); }
    // Fetches the next block and waits for it (the window thread's events
    // run meanwhile, the user's clicks and keys wait, the main loop takes
    // no message and refreshes no view); returns the number of rows added.
    int fetchMore();
    // Fetches until row `row` is there or the end is reached, waiting as
    // fetchMore() does.
    bool fetchUpTo(int row);
    // Fetches every row, waiting as fetchMore() does.
    void fetchAll();
    // Blocks of kBlockSize rows fetched since the last refresh.
    int blocksFetched() const { return m_blocks; }
    // Runs of the query since the last refresh (a statement the reader
    // steps on is one run).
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
    // Asks for `anzahl` rows after those read: of the reader, or read here
    // at once where there is none.
    void frage(int anzahl);
    // Waits until the rows asked for came.
    void warte();
    // Takes rows handed over (on the window thread).
    void annehmen(Lieferung &&l);
    // Takes every part the reader handed over so far.
    void leeren();
    // The rows read so far no longer follow the query as a reader's
    // statement would go on: rows for the old state are not taken, a
    // statement kept for it is let go.
    void neuerStand();
    // Forgets the rows (the reader stays).
    void vergiss();
    // After a row was written through the table.
    void nachSchreiben();
    // Ends the reader: its thread ends and its connection closes.
    void beendeLeser();
    Nachleser *leser();

    SqlDef m_sql;
    // The query as the first block read it (Lauf::sql): further blocks and
    // rows read back run it, until the next refresh.
    SqlDef m_gelesen;
    // The table's connection: used on the window thread only (the first
    // block of a list marked for it and every further block are read on
    // connections of their own, each used by its thread alone).
    QSqlDatabase m_db;
    bool m_ownConnection = false;
    QStringList m_fields;
    // A deque: a list read on to millions of rows grows by pieces, never by
    // moving every row read so far on the window thread at once.
    std::deque<Zeile> m_rows;
    // The last row read as the database gave it (edits do not change it).
    Zeile m_anker;
    bool m_ankerGueltig = false;
    bool m_atEnd = true;
    int m_blocks = 0;
    int m_runs = 0;
    QString m_error;

    // Counts the states of the rows; rows come for the state they were
    // asked in.
    quint64 m_stand = 1;
    bool m_liest = false;
    int m_auftragAnzahl = 0;  // rows asked for the block on its way
    int m_auftragZeilen = 0;  // and taken so far
    // With a rollback journal the reader's read keeps writers out while it
    // runs: meanwhile the main loop takes no message (they are decoded
    // afterwards).
    bool m_leserSperrt = false;
    std::optional<Importsperre> m_sperre;
    std::function<void()> m_gekommen;
    // Reads where there is no reader (a database in memory), on this
    // thread and connection.
    std::unique_ptr<Lesekopf> m_hier;
    // Wakes the window thread for rows handed over; lives on that thread.
    std::unique_ptr<QObject> m_wecker;
    QEventLoop *m_warteschleife = nullptr;
    // Rows handed over by the reader, not yet taken.
    std::mutex m_postMutex;
    std::condition_variable m_postDa;
    std::deque<Lieferung> m_post;
    // Lets go of the rows of a list read on far (see vergiss()).
    std::thread m_loslassen;
    // The reader; declared last, so that it ends before anything it hands
    // rows to goes.
    std::unique_ptr<Nachleser> m_leser;
    bool m_ohneLeser = false;
};

}  // namespace views

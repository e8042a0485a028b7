#pragma once
// The rows of the table (the data control): the view's query on the table's
// own connection to the site database, read in blocks. A row's index is its
// bookmark until the next refresh. Every field of the result can be read,
// shown or not.
//
// The first block is read on the table's connection (or, for a list marked
// so, on a thread of its own, see vorlesen()) and finished before it is
// shown: a table whose user only looks at its first screen holds no read.
// That read does not wait for another program's lock: where another
// program holds the file, the first block is read by the reader as a
// further block is, waiting for the lock off the window thread (refresh()).
// The window goes on meanwhile; the user's Esc (brichAb()) or another
// query ends the wait.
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
// The rows held are bounded whatever the list's length: a window of blocks
// around the rows on screen (sichtbar()), the blocks of the rows the view
// keeps (the current row, a selection: halte()) and, every kMarkenAbstand
// rows, the row an evicted block is read again after (its anchor). The
// blocks farthest from the screen are let go as others come; scrolled
// back, they are read again by their anchor. The list's length is known
// once its rows were counted on a thread of its own (zaehle()) or its last
// row was read.
//
// Threads: the table's connection is used by the window thread only; the
// reader's and the counter's connections by their own threads only.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <set>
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
    // Blocks held at most around the screen (some 10 to 25 MB of rows).
    static constexpr int kFensterBloecke = 128;
    // Every this many rows one row is kept (the list's first among them):
    // the anchor the rows after it are read again after, once let go.
    static constexpr int kMarkenAbstand = 1024;
    // Rows the view keeps beyond the window at most (halte()).
    static constexpr int kHoechstensGehalten = 1024;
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
    // Lets the database go: the rows are emptied, the readers end and the
    // table's own connection is closed; the table reads nothing until it is
    // given a database again.
    void closeDatabase();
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
        // The cause may go by itself (a lock, a failing read): the query
        // is to be read again later as it stands.
        bool voruebergehend = false;
        // Another connection holds a lock the read needed; it was not
        // waited for.
        bool gesperrt = false;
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
    // no view meanwhile). Another program's lock is not waited for (the
    // Lauf says gesperrt).
    Lauf vorlesen(const SqlDef &sql) const;

    // Runs the query again: the rows read so far are dropped and the first
    // block is fetched. False when the query failed: then there are no rows
    // and no fields, and lastError() tells why. A first block refused for a
    // cause that may go by itself is as a further block that failed: the
    // list stays (hatListe()), its length unknown, and the next block asked
    // for reads it from its first row on. One refused for another program's
    // lock is asked of the reader at once (true, no row known yet,
    // isReading()): it comes while the window thread runs its events, or
    // fails as a further block does once the wait for the lock is over.
    bool refresh();
    // The same with the first block read before by vorlesen(sql()).
    bool refresh(Lauf vorab);
    // Ends the wait for the list's first rows, asked of the reader because
    // another program held the file (the user's Esc): they are read when
    // next asked for (a scroll, F5, a refresh), and meanwhile lastError()
    // says why there are none. Nothing happens once rows came or while
    // none are on their way.
    void brichAb();
    // The wait for the first rows was ended so: the view does not ask for
    // them again by itself (GridModel::canFetchMore()); the next block
    // asked for (requestMore()) reads them.
    bool angehalten() const { return m_angehalten; }
    // Forgets the query's rows; the reader ends and closes its connection.
    void clear();
    // Lets go of the query's rows (no rows until the next refresh); the
    // reader stays for the next query.
    void lasseZeilenLos() { vergiss(); }
    // Why the query failed (refresh), or why reading its further rows
    // stopped (in German); empty once rows come again. Rows that failed to
    // come are never taken for the list's end: atEnd() stays false and the
    // next block asked for reads on after the last row read.
    QString lastError() const { return m_error; }

    // A query's rows are there to be read: its first block was read, or
    // refused for a cause that may go by itself. False after a query that
    // failed, and after the rows were let go.
    bool hatListe() const { return !m_gelesen.empty(); }

    QStringList fieldNames() const { return m_fields; }
    // Index of field `name` (case-insensitive; "Table.Field" also matches a
    // field "Field" when no field has that full name), -1 when absent.
    int fieldIndex(const QString &name) const;

    // Rows known so far: those up to the last row read; more may follow
    // until atEnd(). Not every one of them is held (hat()).
    int rowCount() const { return m_bekannt; }
    // The list's length once known: counted (zaehle()) or its last row
    // read.
    std::optional<int> laenge() const { return m_laenge; }
    // No row follows the rows known.
    bool atEnd() const { return m_laenge && m_bekannt >= *m_laenge; }
    // Row `row` is held: its values can be read.
    bool hat(int row) const;
    // Rows held now (the window, the rows kept and the anchors).
    int gehalteneZeilen() const;
    // The rows `erste` to `letzte` are on screen: the blocks around them are
    // kept and those of them not held are read (the rows come as reading
    // on does); those far from them are let go as others come. A read of
    // rows far from them is broken off.
    void sichtbar(int erste, int letzte);
    // The rows `erste` to `letzte` are to be shown (going back to a row
    // of a list shown before), whether rows up to them are known or not:
    // they are read, the list's rows up to them counted as known once they
    // came.
    void springe(int erste, int letzte);
    // Rows the view keeps besides the screen's (its current row, selected
    // rows; at most kHoechstensGehalten): their blocks are not let go.
    void halte(const std::vector<int> &zeilen);
    // Counts the list's rows on a thread and a connection of its own
    // (unless its length is known or they are being counted); the length
    // comes while the window thread runs its events (setRowsArrived).
    void zaehle();
    bool zaehlt() const { return m_zaehlt; }
    // Why the last count failed (in German); empty when it did not.
    QString zaehlFehler() const { return m_zaehlFehler; }
    // Tests: the window holds `bloecke` blocks at most.
    void setFensterBloecke(int bloecke) { m_fensterBloecke = std::max(2, bloecke); }
    // Asks for the next block (larger ones the more rows are read) and
    // returns at once: the rows come while the window thread runs its
    // events, and setRowsArrived's call tells of them. False when nothing
    // was asked: at the end, without rows, or while a block is on its way.
    bool requestMore();
    // A block asked for is on its way.
    bool isReading() const { return m_liest; }
    // Called on the window thread after rows came (those from `von` to
    // before `bis`), the length became known or reading failed.
    void setRowsArrived(std::function<void(int von, int bis)> f) { m_gekommen = std::move(f); }
    // Fetches the next block and waits for it (the window thread's events
    // run meanwhile, the user's clicks and keys wait, the main loop takes
    // no message and refreshes no view); returns the number of rows added.
    int fetchMore();
    // Fetches until row `row` is there or the end is reached, waiting as
    // fetchMore() does.
    bool fetchUpTo(int row);
    // Fetches every row, waiting as fetchMore() does (the rows far from the
    // last ones are let go as they come).
    void fetchAll();
    // Reads the rows `von` to before `bis` not held and waits for them as
    // fetchMore() does (at most half the window at once); false when some
    // of them did not come (the list ends before, reading failed).
    bool fetchRange(int von, int bis);
    // Blocks of kBlockSize rows fetched since the last refresh.
    int blocksFetched() const { return m_blocks; }
    // Runs of the query since the last refresh (a statement the reader
    // steps on is one run).
    int runs() const { return m_runs; }

    // A row's values: empty where the row is not held.
    QVariant value(int row, int field) const;
    void setValue(int row, int field, const QVariant &v);
    const std::vector<QVariant> &rowValues(int row) const;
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
    // What a job of the reader is for.
    enum class Art {
        Weiter,   // rows after those known, in order
        Fuellen,  // rows on screen (or waited for) not held
    };
    // Asks for `anzahl` rows from row `ab` on, after `anker` (the row
    // before them as the database gave it): of the reader, or read here at
    // once where there is none.
    void frage(int ab, int anzahl, std::optional<Zeile> anker, Art art);
    // Asks for `anzahl` rows after those known.
    void frageWeiter(int anzahl);
    // Asks for the rows not held of those from `von` to before `bis`; false
    // when all of them are held.
    bool frageFehlende(int von, int bis);
    // The rows on screen not held are asked for unless a block is on its
    // way.
    void pruefeFuellen();
    // Waits until the rows asked for came.
    void warte();
    // Takes rows handed over (on the window thread).
    void annehmen(Lieferung &&l);
    // Takes the count handed over.
    void annehmenAnzahl(const Lieferung &l);
    // Takes every part the reader and the counter handed over so far.
    void leeren();
    // Puts row `index` into its block (and keeps it as an anchor where it
    // is one).
    void lege(int index, Zeile &&z);
    // Lets go of the blocks farthest from the screen beyond the window.
    void lasseLos();
    // The rows read so far no longer follow the query as a reader's
    // statement would go on: rows for the old state are not taken, a
    // statement kept for it is let go.
    void neuerStand();
    // Forgets the rows (the reader stays).
    void vergiss();
    // After a row was written through the table.
    void nachSchreiben();
    // Ends the reader and the counter: their threads end and their
    // connections close.
    void beendeLeser();
    Nachleser *leser();
    // A reader (or counter) of this table's file handing its parts to
    // `post`; null where the database is in memory.
    std::unique_ptr<Nachleser> neuerLeser();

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
    // The rows held, by block: block b holds rows from b * kBlockSize on
    // (an empty row: not held).
    std::map<int, std::vector<Zeile>> m_bloecke;
    // Every kMarkenAbstand-th row as the database gave it: an anchor to
    // read the rows after it again.
    std::map<int, Zeile> m_marken;
    int m_bekannt = 0;
    std::optional<int> m_laenge;
    // The last row known as the database gave it (edits do not change it).
    Zeile m_anker;
    bool m_ankerGueltig = false;
    int m_blocks = 0;
    int m_runs = 0;
    QString m_error;
    // Why the first block is read by the reader (the lock it met here):
    // what lastError() says once its wait is ended (brichAb()).
    QString m_sperrgrund;
    bool m_angehalten = false;
    int m_fensterBloecke = kFensterBloecke;
    // The rows on screen (-1: none shown) and whether some of them may
    // still be missing.
    int m_sichtErste = -1;
    int m_sichtLetzte = -1;
    bool m_fuellenOffen = false;
    // Rows up to here are read though not known yet (springe()).
    int m_sprungBis = 0;
    // Rows waited for by fetchRange(): not let go meanwhile.
    int m_schutzVon = 0;
    int m_schutzBis = 0;
    std::set<int> m_gehalten;

    // Counts the states of the rows; rows come for the state they were
    // asked in.
    quint64 m_stand = 1;
    bool m_liest = false;
    Art m_auftragArt = Art::Weiter;
    int m_auftragAb = 0;
    int m_auftragAnzahl = 0;  // rows asked for the block on its way
    int m_auftragZeilen = 0;  // and taken so far
    // With a rollback journal the reader's read keeps writers out while it
    // runs: meanwhile the main loop takes no message (they are decoded
    // afterwards).
    bool m_leserSperrt = false;
    int m_warteMs = 5000;
    std::optional<Importsperre> m_sperre;
    std::function<void(int, int)> m_gekommen;
    // Reads where there is no reader (a database in memory), on this
    // thread and connection.
    std::unique_ptr<Lesekopf> m_hier;
    // Wakes the window thread for rows handed over; lives on that thread.
    std::unique_ptr<QObject> m_wecker;
    QEventLoop *m_warteschleife = nullptr;
    // Rows handed over by the reader and counts by the counter, not yet
    // taken.
    std::mutex m_postMutex;
    std::condition_variable m_postDa;
    std::deque<Lieferung> m_post;
    // Lets go of many rows at once (see vergiss()).
    std::thread m_loslassen;
    // The count: its state of the query (a refresh, another query), and
    // whether it runs.
    quint64 m_abfrage = 1;
    bool m_zaehlt = false;
    QString m_zaehlFehler;
    std::optional<Importsperre> m_zaehlSperre;
    // The reader and the counter; declared last, so that they end before
    // anything they hand rows to goes.
    std::unique_ptr<Nachleser> m_leser;
    std::unique_ptr<Nachleser> m_zaehler;
    bool m_ohneLeser = false;
};

}  // namespace views

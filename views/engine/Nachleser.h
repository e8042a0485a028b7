#pragma once
// The rows of a table after its first block, read on a thread of its own
// with a connection of its own to the table's database file, so that no
// block the user scrolls to is read on the window thread.
//
// The reader keeps its statement between two blocks and steps it on: a
// further block costs the rows it reads, not the query up to its depth.
// A statement kept open holds a read of the database:
// - in WAL mode writers go on, but the log cannot be checkpointed past
//   the moment the read began: it grows by what others commit meanwhile
//   and is written back into the file at the first checkpoint after the
//   read ended;
// - with a rollback journal it would keep every writer out, so there the
//   statement is finished after each block.
// The read ends at the query's last row, when the table is refreshed,
// shows another query or writes a row, and kHaltenMs after the last block
// asked for. The block after that runs the query again and finds its place
// by the last row read, off the window thread all the same, as the first
// further block after a refresh does.
//
// A job that fails (another program holds the file longer than the wait
// for its lock, a failed read, a connection that cannot be opened) says
// why and is never taken for the query's end: the next job reads on from
// the last row read, on a connection opened again where it could not be
// opened. A wait for another program's lock looks every few milliseconds
// whether the rows are still wanted: a reader that goes away ends within
// a tenth of a second, whatever it waits for.
//
// Threads: the reader's connection is opened, used and closed on the
// reader's thread alone; no other thread touches it. Jobs go to the thread
// and rows come back through a hand-over guarded by a mutex.
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "sitedb/Datenbank.h"
#include "views/engine/ViewDef.h"

namespace views {

using Tabellenzeile = std::vector<QVariant>;

// What the table asks for: `anzahl` rows of the query `sql` from its row
// `ab` on, the row before them being `anker` as the database gave it
// (unset when the table no longer knows it). `stand` names the state of
// the table the rows are for.
struct Leseauftrag {
    quint64 stand = 0;
    SqlDef sql;
    int ab = 0;
    std::optional<Tabellenzeile> anker;
    int anzahl = 0;
    // A costly query run anew is read on beyond `anzahl` (never for the
    // first screen, which costs only its own rows).
    bool vorauslesen = false;
    // Not rows but their number: the query's rows are counted.
    bool zaehlen = false;
};

// A part of the rows asked for, in their order after the rows the table
// has. The last part of a job is marked `letzte`.
struct Lieferung {
    quint64 stand = 0;
    // The index in the table of the first of `zeilen`.
    int ab = 0;
    std::vector<Tabellenzeile> zeilen;
    QStringList felder;
    bool ende = false;  // the query has no rows after these
    bool letzte = false;
    // False when the query could not run or reading stopped after some
    // rows; `fehler` says why (in German). The rows after these were not
    // read: a failure is never the query's end.
    bool ok = true;
    QString fehler;
    // The cause of the failure may go by itself (DbFehler::voruebergehend).
    bool voruebergehend = false;
    // The cause is a lock another connection holds.
    bool gesperrt = false;
    // Runs of the query started for these rows.
    int laeufe = 0;
    // A count (Leseauftrag::zaehlen): the query's rows when it succeeded.
    bool zaehlung = false;
    std::optional<qint64> anzahl;
};

// `sql` without the ORDER BY that closes it at its outermost level (a
// count needs no order), as it is where it has none or a LIMIT or OFFSET
// follows it.
QString ohneReihenfolge(const QString &sql);

// Reads a query's rows on one connection, keeping the statement for the
// next job when asked to: a job that starts where the last one stopped, or
// a little after it, steps it on; any other runs the query anew (LIMIT -1
// OFFSET) and finds its place by the job's anchor. Used by the thread of
// its connection only.
class Lesekopf {
public:
    // Rows of a costly query read on while the statement is not kept (see
    // RecordSource::kCostlyMs).
    static constexpr int kCostlyMs = 25;
    static constexpr int kReadAhead = 8192;
    // A job that starts this many rows or fewer after where the kept
    // statement stands steps it on over them instead of running the query
    // anew (scrolled down past a few screens).
    static constexpr int kUeberspringen = 8192;
    // While a job runs its rows are handed over this often: each hand-over
    // lets the table insert rows, which repaints the whole table (some 50
    // ms of the window thread for a screen of a list's cells).
    static constexpr int kTeilMs = 250;

    // Takes each part of a job's rows.
    using Teil = std::function<void(Lieferung &&)>;
    // Decides whether the part on its way is handed over now; called on the
    // reading thread after each row read.
    using Teilung = std::function<bool(const Lieferung &unterwegs)>;
    // Says whether the job's rows are wanted no more.
    using Abbruch = std::function<bool()>;

    explicit Lesekopf(QSqlDatabase db) : m_db(std::move(db)) {}
    ~Lesekopf() { loslassen(); }
    Lesekopf(const Lesekopf &) = delete;
    Lesekopf &operator=(const Lesekopf &) = delete;

    // Runs job `a`, handing its rows to `teil` as they come (a count: the
    // number in one part). With `halten` the statement stays open after
    // the rows unless the query ended; without, a costly query is read
    // ahead as RecordSource says when the job asks for it. Stops without a
    // last part when `abgebrochen` says so.
    void lies(const Leseauftrag &a, bool halten, const Teil &teil, const Abbruch &abgebrochen = {});
    // Finishes the kept statement: the connection holds no read after it.
    void loslassen();
    // Tests: `teilung` decides in place of the clock when a part of a
    // job's rows is handed over, for every reader from now on (unset: every
    // kTeilMs). It may hold the reading thread until the test lets it go
    // on, so that parts come in the order a test needs on any machine.
    static void setTeilungFuerTests(Teilung teilung);
    bool haelt() const { return m_q != nullptr; }
    quint64 stand() const { return m_stand; }

private:
    // The rows of a job on their way: handed over in parts.
    class Abgabe;
    // Where the statement stands for a job, or why it stands nowhere.
    enum class Platz {
        Gefunden,     // before the job's first row (its rows after the
                      // anchor may be in the delivery already)
        Verloren,     // the anchor is gone from around its old place
        Ende,         // the query ends before the job's first row
        Fehler,       // the query failed (said in the delivery)
        Abgebrochen,  // the job was broken off
    };
    // How the statement came to stand before a job's first row.
    struct Anlauf {
        // The kept statement was stepped on (not run anew).
        bool fortgesetzt = false;
        // Time from the statement's start to its first row (-1: no row
        // read yet): a statement run anew for a costly query is read on in
        // the same run.
        qint64 bisErsteMs = -1;
    };
    // Puts the statement before job `a`'s first row: steps the kept one on
    // where it stands a little above, else runs the query anew and finds
    // the place by the job's anchor or by the row's number.
    Platz stelleAuf(const Leseauftrag &a, Lieferung &l, const Abbruch &abgebrochen,
                    Anlauf &anlauf);
    // Steps the kept statement on to job `a`'s first row.
    Platz fahreFort(const Leseauftrag &a, Lieferung &l, const Abbruch &abgebrochen);
    // Runs the query anew and looks for the row before job `a` (its
    // anchor) around its old place; found, the rows after it are in `l`,
    // the statement stands after them and `bisErsteMs` holds the time to
    // its first row.
    Platz findePlatz(const Leseauftrag &a, Lieferung &l, const Abbruch &abgebrochen,
                     qint64 &bisErsteMs);
    // Reads job `a`'s rows from where the statement stands, costly ones
    // read ahead.
    void liesZeilen(const Leseauftrag &a, bool halten, Anlauf anlauf, Abgabe &abgabe,
                    const Abbruch &abgebrochen);
    bool starte(const Leseauftrag &a, int offset, Lieferung &l, const Abbruch &abgebrochen);
    void zaehle(const Leseauftrag &a, const Teil &teil);
    // The next row; false at the end or on a failure (noted in `l`).
    bool naechste(Tabellenzeile &z, Lieferung &l, const Abbruch &abgebrochen);

    QSqlDatabase m_db;
    std::unique_ptr<QSqlQuery> m_q;
    quint64 m_stand = 0;
    // Index in the table of the row the statement gives next: where rows
    // came or went above the last row read, its index in the query's
    // result differs by as many.
    int m_pos = 0;
    QStringList m_felder;
    QElapsedTimer m_gestartet;
};

// The reader's thread and its connection, for one database file.
class Nachleser {
public:
    // A kept statement is let go this long after the last job.
    static constexpr int kHaltenMs = 60000;
    // A wait for another program's lock looks this often whether the rows
    // are still wanted.
    static constexpr int kSperreSchrittMs = 10;

    // Called on the reader's thread with each part of rows.
    using Empfang = std::function<void(Lieferung &&)>;

    // `warteMs`: how long a statement waits for another program's lock
    // before it fails (the table's connection's wait).
    Nachleser(const EigeneVerbindung::Ziel &ziel, Empfang empfang, int warteMs);
    // A job running is broken off; the thread ends and closes its
    // connection before this returns.
    ~Nachleser();
    Nachleser(const Nachleser &) = delete;
    Nachleser &operator=(const Nachleser &) = delete;

    // Hands over a job (it replaces one not yet begun).
    void auftrag(Leseauftrag a);
    // Rows for states before `stand` are wanted no more: a job for them is
    // broken off and a statement kept for them let go.
    void vergiss(quint64 stand);
    // Tests: the time a kept statement has been held goes on by `ms`, as
    // if that much time had passed since the last job.
    void uhrVorstellen(int ms);

private:
    void lauf();
    // The thread's connection, opened when there is none: false, with why
    // in `fehler`, when it cannot be opened (the next job tries again).
    bool verbinde(QString &fehler);
    void trenne();
    // The job running is wanted no more.
    bool abzubrechen() const { return m_beenden || m_laufend < m_gueltigAb; }
    static int fortschritt(void *selbst);
    static int gesperrt(void *selbst, int versuche);

    const EigeneVerbindung::Ziel m_ziel;
    const Empfang m_empfang;
    const int m_warteMs;
    // Used by the reader's thread alone.
    std::unique_ptr<EigeneVerbindung> m_verbindung;
    std::unique_ptr<Lesekopf> m_kopf;
    QElapsedTimer m_sperreSeit;
    std::mutex m_mutex;
    std::condition_variable m_wach;
    std::optional<Leseauftrag> m_auftrag;
    std::atomic<quint64> m_gueltigAb{0};
    std::atomic<quint64> m_laufend{0};
    std::atomic<bool> m_beenden{false};
    std::atomic<qint64> m_vorgestellt{0};
    std::thread m_faden;
};

}  // namespace views

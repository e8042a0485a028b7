#pragma once
// The program's connection to the site database (`dbMain`): opening with the
// schema upgrades, the column-present flags, the schema version, closing and
// compaction.
#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Name of the program's connection.
inline const QString kDbMainName = QStringLiteral("dbMain");

// The program's connection (not valid before the first opening). Every query
// of the program runs through it.
// Who uses it when: the window thread (the program's main thread: the
// window's events and timers, the main tick, the modem driver and its hooks,
// the commands), and nobody else; except while it is lent (DbLeihe) to the
// thread of a transaction's commit (DbTransaktion::commitImHintergrund):
// then that thread alone, and the window thread's users wait for the next
// tick (DB_MainVerliehen). Long work on a thread of its own never uses it
// (Qt gives another thread no valid dbMain): it opens a connection of its
// own (EigeneVerbindung).
QSqlDatabase dbMain();

// Qt opens SQLite without its connection mutex, so two threads inside one
// connection are undefined behaviour (wrong rows, a damaged statement cache,
// a crash): a connection is used by one thread at a time. A DbLeihe lends
// the connection `db` to the work of one platform::imHintergrund run: made
// on the thread that owns the connection before the work starts, taken by
// the work's thread (nimm) before its first statement, and given back when
// the object goes, after the work. Meanwhile the statements the helpers
// below run on it from any other thread are refused rather than reaching
// SQLite: logged, and noted as a lock (SQLITE_BUSY), so that the work asking
// is tried again later. Before the work's thread took it, every thread is
// refused.
class DbLeihe {
public:
    explicit DbLeihe(QSqlDatabase db);
    ~DbLeihe();
    DbLeihe(const DbLeihe &) = delete;
    DbLeihe &operator=(const DbLeihe &) = delete;
    // On the work's thread: it alone uses the connection from now on.
    void nimm();

private:
    sqlite3 *m_h = nullptr;
};

// Whether dbMain is lent to another thread now (asked on the window thread,
// dbMain's own: Qt hands dbMain to no other thread): the window thread must
// not touch it. Its users of dbMain (its timers, the main tick's steps, the
// modem driver's receipt check) hold back to the next tick while it is.
bool DB_MainVerliehen();

// Column-present flags of the open database: true when the optional column
// may be read and written. Set by the opening.
struct DbSpaltenState {
    bool bDBHat_bIsNA = false;              // VL_PGM.bIsNA
    bool bDBHat_bIsCorrosionmeter = false;  // MP_DFU.bIsCorrosionmeter
    bool bDBHat_bIsSMSSpare = false;        // VL_PGM.bIsSMSSpare
    bool bDBHat_IsExported = false;         // MP_MW.IsExported

    // No optional column.
    void reset();
};
extern DbSpaltenState DbSpalten;

// How much of the file the opening checks.
enum class DateiPruefung {
    // What the opening reads anyway: the header, the file's length against
    // the pages it counts, the catalogue, the version and the caches. Its
    // time does not grow with the file.
    Kurz,
    // Besides, SQLite's quick check of every page: after a run that did not
    // end cleanly and for a file this run has not opened before.
    Voll,
};

// Opens the database file sDBPath as dbMain and brings its schema up to date
// for the customer profile KundenProfil. Never creates a file. The file is
// opened, checked (SQLite's own open, which replays a write-ahead log left
// behind, then `pruefung`) and upgraded on a connection of its own first,
// which stays open until dbMain is open on the file too (dbMain then finds
// the journal files made and needs no room on the disk); only then does it
// replace dbMain. Each connection (the check's, the table's, dbMain's) must
// be able to write (DB_VerbindungOeffnen). On any failure the database open
// before stays open and usable: when dbMain itself cannot be opened on the
// new file, it is opened on the one before again (a connection held to that
// file meanwhile keeps its journal files).
// Every failure is told once, by what it is: a missing file, or one that is
// no intact site database (a file of another kind, a damaged one), gets
// message 9; a write-protected one (or one the system refuses for lack of
// rights) message 37; a file another program holds so that it cannot even
// be read, a full or failing disk (a read the system refused, which SQLite
// reports as a damaged file, included), too many open files and any other
// failure of SQLite a message naming the file and the cause, with SQLite's
// text; an upgrade step that is due and cannot run gets message 38 (another
// connection holds the file longer than the wait, or the database refuses
// it), or on a full or failing disk a message naming the disk, with SQLite's
// text.
// Each returns false and leaves the file as it was. After a successful
// opening the flags are set and rows 1 to 23 of the type table hold the
// built-in codes. When main-window services are installed, their data
// source is pointed at the file before dbMain is opened (and back at the
// file before when it or dbMain cannot be opened on it); no connection of
// the program stays on a file that was refused. When the file before cannot
// be opened again either, dbMain and the data source are closed (no
// database is open, dbMain().isOpen() is false), which a second message
// says with its cause.
bool Oeffne_Datenbank(DateiPruefung pruefung = DateiPruefung::Kurz);

// How long opening and upgrades wait for a lock another connection holds
// (milliseconds; 5000 unless set).
void DB_Wartezeit(int ms);

// Where an upgrade step of the opening stands: right before its first
// statement (before it asks for the write lock), and right after it holds
// the write lock, before it reads anything.
enum class Umbaupunkt {
    VorDemSchritt,
    Gesperrt,
};
// For tests that hold the opening at an upgrade step (a second program
// then runs meanwhile): `halt` is called at both points of every step with
// the step's name (the function's: "DBUpdate_V11", "DBAdd_bIsNA", ...,
// "Empfang_TabellenAnlegen", "Empfang_KennungAnlegen",
// "Duplikate_TabellenAnlegen", "Ansichtsindexe"). Empty: none.
void DB_SetUmbauHalt(std::function<void(const QString &schritt, Umbaupunkt punkt)> halt);

// Whether the database open on `db` has the table `tabelle` (any letter
// case).
bool DB_TabelleVorhanden(QSqlDatabase db, const QString &tabelle);

// Closes dbMain when it is open (the compaction needs the file closed).
void DB_Schliessen();

// The version text of the first row of table Version (Null reads as "").
// `ok` is false when the table or the row is missing or cannot be read.
QString Get_DBVersion(bool *ok = nullptr);
// Writes `version` into the first row of table Version.
bool Set_DBVersion(const QString &version);

// Upgrade steps. Each runs in one transaction and sets its version only when
// all of its statements succeeded; on failure nothing of it remains. Another
// program may open the database at the same moment: each step takes the
// write lock first (BEGIN IMMEDIATE, waiting for it as long as the
// connection waits for a lock), reads the version and the columns inside
// it, and does only what is still missing; a step whose version another
// program has moved on meanwhile is done and writes nothing (true). Only
// the opening calls them (and fixtures that build a database at a given
// version).
bool DBUpdate_V11();   // "V1.0" to "V1.1"
bool DBUpdate_V11a();  // "V1.1" to "V1.1a"
bool DBUpdate_V12a();  // "V1.2" to "V1.2a"
bool DBUpdate_V11b();  // "V1.1a" to "V1.1b"
bool DBUpdate_V12b();  // "V1.2a" to "V1.2b"
// Rebuilds Messpunkte.Nummer as a text of at most 15 characters, keeping
// every value and every relation, and takes the version from "V1.1",
// "V1.1a" or "V1.1b" to `zielVersion` ("V1.2", "V1.2a", "V1.2b"). Drops
// the index "Nummer". Must run outside any transaction: foreign keys are
// switched off, the write lock taken, the rebuild made and checked
// (PRAGMA foreign_key_check finds nothing it did not find before) and
// committed, and foreign keys switched on again.
bool DBUpdate_NummerText15(const QString &zielVersion = QStringLiteral("V1.2"));

// Guarded column additions; each counts the table's fields under the write
// lock and sets its flag.
bool DBAdd_bIsNA();
bool DBAdd_bIsCorrosionmeter();
bool DBAdd_bIsSMSSpare();
bool DBAdd_IsExported();

// Compacts the database file `path` in place (the program's own connections
// closed by the caller). A compacted copy is written beside it under the
// backup name and checked (every page intact, every table with the rows the
// database has, the copy and the count made while no program can write),
// then SQLite rewrites the file itself (VACUUM) in one transaction under the
// database's exclusive lock, in the journal mode the file has and keeping
// its header fields (the shared file's mark among them); the copy goes
// afterwards. The file is never replaced: other programs may hold it open,
// over a share or by its local path, and go on with it. A lock another
// program holds longer than the wait (DB_Wartezeit) stops it. Any failure
// leaves the database as it was (SQLite rolls a rewrite cut short back)
// and is told once, in a message box naming the database, the step it
// stopped at (with the file the step worked on) and the cause in German.
// The work runs on a thread of its own while the window stays alive, the
// progress window showing its steps.
void DB_Komprimieren(const QString &path);
// The backup name used by the compaction: `path` with its ".mdb" extension
// (the last ".mdb" in the file name, in any case) replaced by ".BAK", or with
// ".BAK" appended when the file name holds none.
QString DB_Sicherungsname(const QString &path);

// What a failed statement means: for what the user is told, and for whether
// the work is worth trying again later.
enum class DbFehlerart {
    Keiner,
    Gesperrt,  // another connection holds the lock (SQLITE_BUSY, SQLITE_LOCKED)
    // The disk of the database is full: SQLITE_FULL, and a failed read,
    // write or opening whose system error is ENOSPC (or EDQUOT).
    Voll,
    // A file of the database could not be read or written (SQLITE_IOERR,
    // an opening that failed with EIO, and SQLITE_CORRUPT where the system
    // refused a read: EIO, ENXIO, ERANGE).
    EinAusgabe,
    // An opening the system refused because too many files are open: in
    // the program (EMFILE) or in the whole system (ENFILE).
    ZuVieleDateien,
    // An opening the system refused because the file is not there (ENOENT).
    NichtGefunden,
    // The file may not be written: SQLITE_READONLY, SQLITE_PERM, and an
    // opening the system refused with EACCES, EPERM or EROFS.
    Schreibschutz,
    // A file of the database could not be opened for another reason
    // (SQLITE_CANTOPEN: a folder in its place, …).
    NichtGeoeffnet,
    // The file is no intact database (SQLITE_CORRUPT with every read
    // made, SQLITE_NOTADB).
    Beschaedigt,
    Regel,        // the change breaks a rule of the database (SQLITE_CONSTRAINT)
    Anderer,
};

// A statement's failure: its kind, SQLite's result code, SQLite's own
// (English) text and, where SQLite's layer met a refusal of the system, the
// system's error number (errno; 0 when not known).
struct DbFehler {
    DbFehlerart art = DbFehlerart::Keiner;
    int code = 0;
    QString text;
    int systemFehler = 0;
    // Where the cause is the system's refusal of an opening: the file it
    // refused (the database, or its write-ahead log or the log's index
    // beside it), as SQLite named it; empty otherwise.
    QString datei;

    bool vorhanden() const { return art != DbFehlerart::Keiner; }
    // The cause may go by itself (a lock given back, space made on the
    // disk): the same work can succeed later as it stands.
    bool voruebergehend() const {
        return art == DbFehlerart::Gesperrt || art == DbFehlerart::Voll ||
               art == DbFehlerart::EinAusgabe;
    }
    // For the user: one German sentence saying what failed ("Der
    // Datenträger der Datenbank ist voll."); a broken rule names its column
    // ("…: in Eigentuemer.Name darf jeder Wert nur einmal stehen."). Each
    // cause has one wording, whichever work met it (the opening, a switch,
    // the compaction, the duplicate removal, …): a refusal of the system is
    // named by its error number. Only a failure of no known kind, or a
    // trigger's refusal, carries its own text after it in brackets. (`text`
    // keeps SQLite's words for the log.)
    QString meldung() const;
};

// The failure of a Qt statement or connection (NoError: none), told by its
// result code and text alone.
DbFehler DB_Fehler(const QSqlError &e);
// The failure of the statement `q` that just failed, with the system's error
// number its connection met.
DbFehler DB_Fehler(const QSqlQuery &q);
// The failure `e` a statement on the connection `db` just met, with the
// system's error number the connection met.
DbFehler DB_Fehler(const QSqlError &e, QSqlDatabase db);
// The failure SQLite reported with result code `code` (primary or extended)
// and `text`; `systemFehler` the system's error number SQLite's layer met
// (sqlite3_system_errno; for a damaged file, the read the system refused),
// 0 when not known.
DbFehler DB_Fehler(int code, const QString &text, int systemFehler = 0);
// The failure SQLite reported with `code` and `text` whose cause is the
// system's refusal `systemFehler` of an opening, whatever the code says:
// a connection SQLite opened read-only after the system refused to open a
// file of it for writing answers every write with SQLITE_READONLY, whether
// the disk was full, failing or write-protected.
DbFehler DB_Systemfehler(int code, const QString &text, int systemFehler);
// The failure the connection `db` met last: SQLite's own while the
// connection is open, else Qt's (told by its result code and text alone).
// Why an opening failed, the system's error number with it, comes from the
// opening itself.
DbFehler DB_FehlerDerVerbindung(QSqlDatabase db);
// The last failure of a statement run through the helpers below (on any
// connection): what a caller tells when a step of its own, a transaction's
// commit say, failed without a query of its own to ask.
DbFehler DB_LetzterFehler();
// Tells once that the database `pfad` cannot be opened because what the
// start reads of it besides the opening (the tree, the lists) could not be
// read, for the failure `f`: as the opening tells its own failures, with
// the file, the cause in German and what the user can do.
void DB_ZeigeOeffnungsfehler(const QString &pfad, const DbFehler &f);

// Watches the statements run through the helpers below while it lives (and
// the transactions, which run through them, and the opening of a connection
// of its own): the first failure, and the first one whose cause may go by
// itself. Watches nest; each sees every failure of its own thread in its
// lifetime (long work on a thread of its own watches its own statements; the
// last failure, DB_LetzterFehler, is kept per thread as well).
class DbFehlerWache {
public:
    DbFehlerWache();
    ~DbFehlerWache();
    DbFehlerWache(const DbFehlerWache &) = delete;
    DbFehlerWache &operator=(const DbFehlerWache &) = delete;
    const DbFehler &erster() const { return m_erster; }
    // A lock, a full disk or a failed read or write was met: the work may
    // have been cut short by it (SQLite may even have rolled back the whole
    // transaction) and is worth trying again as a whole.
    bool gestoert() const { return m_stoerung.vorhanden(); }
    const DbFehler &stoerung() const { return m_stoerung; }
    // For the helpers: a statement failed.
    static void notiere(const DbFehler &f);
    // Whether the innermost watch met a lock or a full disk (false without
    // a watch). No transaction is begun then (DbTransaktion): the work the
    // watch is over is cut short already, and after SQLite rolled back the
    // transaction around, what the new one wrote would stay on its own.
    static bool innersteGestoert();

private:
    DbFehlerWache *m_aussen;
    DbFehler m_erster;
    DbFehler m_stoerung;
};

// While it lives, statements on `db` wait at most `ms` milliseconds for a
// lock another connection holds before they fail (SQLITE_BUSY). The wait set
// before comes back afterwards.
class DbWartezeit {
public:
    DbWartezeit(QSqlDatabase db, int ms);
    ~DbWartezeit();
    DbWartezeit(const DbWartezeit &) = delete;
    DbWartezeit &operator=(const DbWartezeit &) = delete;
    // How long statements on the connection waited before (milliseconds;
    // -1 when it could not be read).
    int wartezeitVorher() const { return m_vorher; }

private:
    sqlite3 *m_h = nullptr;
    int m_vorher = -1;
};

// While it lives, the statements of its thread that fail are not logged;
// they are noted all the same (DB_LetzterFehler, the watches). For a step
// that is tried again and again while its caller logs and tells a lasting
// failure once.
class DbOhneLog {
public:
    DbOhneLog();
    ~DbOhneLog();
    DbOhneLog(const DbOhneLog &) = delete;
    DbOhneLog &operator=(const DbOhneLog &) = delete;
    // Whether a failure of this thread's statements is logged now.
    static bool loggen();
};

// While it lives, statements on `db` do not wait for a lock another
// connection holds: they fail at once (SQLITE_BUSY). For a try that runs
// again and again (a refresh) and must not hold the window up. The wait set
// before comes back afterwards.
class DbOhneWarten : public DbWartezeit {
public:
    explicit DbOhneWarten(QSqlDatabase db) : DbWartezeit(db, 0) {}
};

// The one way a statement runs: prepares `sql` on `q`, binds `werte` in their
// order and runs it. A failure is logged with its reason and the statement
// (category "corvane.sitedb") and kept (DB_LetzterFehler, the watches);
// what the user is told is the caller's part (DbFehler::meldung). On a
// connection lent to another thread (DbLeihe) the statement is refused and
// never reaches SQLite, as by every helper below.
bool SqlAusfuehren(QSqlQuery &q, const QString &sql, const QVariantList &werte = {});
// Prepares `sql` on `q` for running it many times with SqlAusfuehren(q, werte).
bool SqlVorbereiten(QSqlQuery &q, const QString &sql);
// Runs the statement prepared on `q` again with `werte`.
bool SqlAusfuehren(QSqlQuery &q, const QVariantList &werte);
// After q.next() gave false: whether the rows of `q` were read to their
// end. False, logged and kept as a failed statement is, when a row could
// not be read (a page the disk would not give, say): the rows read before
// are not all there are.
bool SqlZuEnde(const QSqlQuery &q);

// A statement prepared straight on SQLite, for loops over a hundred
// thousand rows and more where Qt's result set and binding would cost
// several times the work itself: parameters are bound with sqlite3_bind_*
// on stmt(), rows read with sqlite3_column_*. A failure is logged as by
// SqlAusfuehren. Finalized when the object goes, which must be before its
// connection closes.
class NativeAnweisung {
public:
    NativeAnweisung(QSqlDatabase db, const QString &sql);
    ~NativeAnweisung();
    NativeAnweisung(const NativeAnweisung &) = delete;
    NativeAnweisung &operator=(const NativeAnweisung &) = delete;
    bool ok() const { return m_stmt != nullptr; }
    sqlite3_stmt *stmt() const { return m_stmt; }
    // Runs the statement with its present bindings, `zeile` called for each
    // row, and resets it for the next run (the bindings stay).
    bool ausfuehren(const std::function<void(sqlite3_stmt *)> &zeile = {});
    // The same, but ends the run early when `zeile` returns false.
    bool ausfuehrenSolange(const std::function<bool(sqlite3_stmt *)> &zeile);
    // Runs the statement once for each run of consecutive IDs in `ids`
    // (rising, each once), the run's first and last ID bound to its last two
    // parameters (as in "WHERE ID BETWEEN ? AND ?"): many rows by ID with
    // few statements, each run covering those IDs and no other.
    bool fuerJedenLauf(const std::vector<qint64> &ids);

private:
    bool melde() const;

    QString m_sql;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// A value bound to a statement run straight on SQLite: Null, a whole
// number, a real number or a text (as UTF-8; a null QString is Null, an
// empty one the empty text), as Qt's binding would store it.
class SqlWert {
public:
    SqlWert() = default;
    SqlWert(int v) : m_art(Art::Ganz), m_ganz(v) {}
    SqlWert(qint64 v) : m_art(Art::Ganz), m_ganz(v) {}
    SqlWert(double v) : m_art(Art::Reell), m_reell(v) {}
    SqlWert(const std::optional<double> &v)
        : m_art(v ? Art::Reell : Art::Null), m_reell(v.value_or(0)) {}
    SqlWert(const QString &v) : m_art(v.isNull() ? Art::Null : Art::Text), m_text(v.toUtf8()) {}
    // Binds the value to parameter `stelle` (from 1) of `s`.
    void binde(sqlite3_stmt *s, int stelle) const;

private:
    enum class Art {
        Null,
        Ganz,
        Reell,
        Text
    };
    Art m_art = Art::Null;
    qint64 m_ganz = 0;
    double m_reell = 0;
    QByteArray m_text;
};

// Column `spalte` of the row at `s` as text; Null gives a null QString.
QString SqlSpaltenText(sqlite3_stmt *s, int spalte);

// A statement of a path that runs often, kept prepared on its connection:
// the first use of a text on a connection prepares it, later uses run the
// same prepared statement again. Kept while the connection stays open; after
// it is closed or opened anew the text is prepared afresh. The statement is
// finished (its rows given back) when the object goes out of scope, so a
// reading statement holds no read lock beyond its use. Only one object may
// use a text at a time: one that calls itself with the same text must use
// SqlAusfuehren instead.
class GemerkteAnweisung {
public:
    GemerkteAnweisung(QSqlDatabase db, const QString &sql);
    ~GemerkteAnweisung();
    GemerkteAnweisung(const GemerkteAnweisung &) = delete;
    GemerkteAnweisung &operator=(const GemerkteAnweisung &) = delete;
    // Binds `werte` in their order and runs the statement; false (logged as
    // by SqlAusfuehren) when it could not be prepared or run.
    bool ausfuehren(const QVariantList &werte = {});
    // Runs the same prepared statement straight on SQLite, for the few
    // statements of a message's decoding, where Qt's binding and result set
    // cost more than the statement's own work: `werte` bound in their order
    // (as many as the statement has parameters), `zeile` called for each
    // row until it returns false, then the statement is reset. The query's
    // own result is left alone. False (logged as by SqlAusfuehren) when it
    // could not be prepared or run.
    bool laufe(std::initializer_list<SqlWert> werte,
               const std::function<bool(sqlite3_stmt *)> &zeile = {});
    // The same with values whose number is known only when it runs.
    bool laufe(const std::vector<SqlWert> &werte,
               const std::function<bool(sqlite3_stmt *)> &zeile = {});
    // The rows the last laufe() of an insert, update or delete reached (0
    // after any other statement).
    qint64 geaenderteZeilen() const { return m_geaendert; }
    QSqlQuery *operator->() { return m_q; }
    QSqlQuery &query() { return *m_q; }

private:
    bool laufe(const SqlWert *werte, size_t anzahl,
               const std::function<bool(sqlite3_stmt *)> &zeile);

    QSqlQuery *m_q = nullptr;
    qint64 m_geaendert = 0;
};

// Forgets the kept statements of the connection `verbindung` (every
// connection when empty); the closing of dbMain does it itself.
void SqlGemerkteVergessen(const QString &verbindung = QString());

// What a connection is opened for.
enum class DbZugriff {
    Lesen,
    Schreiben,
};

// Opens the connection `db` (its name and options set) and sets it up as
// dbMain is (foreign keys, the collations and the text comparison). One the
// program writes with (DbZugriff::Schreiben) is checked for writing then:
// where the system refuses a file of the database for writing (a
// write-ahead log another user left, a full or failing disk, too many open
// files at that moment) SQLite opens it read-only without a word, and every
// write would fail from then on. False, with `db` closed and the cause in
// `fehler`, when it cannot be opened, set up or written: a refusal of the
// system named by the system's error number of the refused opening itself.
// `vorbereitung`, where given, runs on `db` right after it opened, before
// it is set up (its first statements may wait for a lock).
bool DB_VerbindungOeffnen(QSqlDatabase &db, DbFehler &fehler,
                          DbZugriff zugriff = DbZugriff::Schreiben,
                          const std::function<void(QSqlDatabase &)> &vorbereitung = {});

// A connection of its own to the database file dbMain has open, set up as
// dbMain is (the same wait for locks, foreign keys, the collations and the
// text comparison), for long work on a thread of its own: the Ziel is taken
// on the window thread, the connection made, used and let go on the work's
// thread, and used by that thread alone (no other knows it). One for writing
// is checked for writing (DB_VerbindungOeffnen). Not open when dbMain was
// not, or the file cannot be opened or written (the reason is logged and
// noted as a statement's failure is: DB_LetzterFehler, the watches).
class EigeneVerbindung {
public:
    // Where dbMain is open now and how.
    struct Ziel {
        QString datei;  // a file URI, or the path
        QString optionen;
        // The path of the file `datei` names.
        QString pfad() const;
    };
    static Ziel vonDbMain();
    // Run on the new connection right after it opened, before it is set up
    // (its first statements may wait for a lock): a wait for locks of the
    // work's own, say.
    using Vorbereitung = std::function<void(QSqlDatabase &)>;

    explicit EigeneVerbindung(const Ziel &ziel, DbZugriff zugriff = DbZugriff::Schreiben,
                              const Vorbereitung &vorbereitung = {});
    ~EigeneVerbindung();
    EigeneVerbindung(const EigeneVerbindung &) = delete;
    EigeneVerbindung &operator=(const EigeneVerbindung &) = delete;
    bool ok() const;
    QSqlDatabase db() const;

private:
    QString m_name;
};

// One transaction on `db` (a savepoint, so it nests inside another one).
// Rolled back on destruction unless commit() succeeded. Not begun (ok()
// false) inside a DbFehlerWache that met a lock or a full disk.
class DbTransaktion {
public:
    explicit DbTransaktion(QSqlDatabase db);
    ~DbTransaktion();
    DbTransaktion(const DbTransaktion &) = delete;
    DbTransaktion &operator=(const DbTransaktion &) = delete;
    // Whether the transaction could be started.
    bool ok() const { return m_aktiv; }
    bool commit();
    // The same for a transaction of long work on the window thread, whose
    // commit writes and syncs much: the commit runs on a thread of its own
    // while the window thread lets its events run (platform/Hintergrund.h).
    // The connection is lent to that thread meanwhile (DbLeihe): the events
    // that run then do not use it (DB_MainVerliehen), and a statement one of
    // them tries on it is refused.
    bool commitImHintergrund();
    void rollback();

private:
    QSqlDatabase m_db;
    bool m_aktiv = false;
};

// A transaction that holds the write lock from its start (BEGIN IMMEDIATE),
// waiting for it as every writer does (the connection's wait for locks):
// what it reads is what it writes on, and no other connection changes that
// meanwhile. For work that looks before it writes (a schema change that
// checks what is there, a claim). A transaction that reads first cannot
// wait so: once another connection has committed since its read, its first
// write fails (SQLITE_BUSY_SNAPSHOT), however long it waits. Inside a
// transaction of the connection already, it is a savepoint of that one,
// whose start decided how the lock is taken. Not begun (ok() false) inside
// a DbFehlerWache that met a lock or a full disk; rolled back on
// destruction unless commit() succeeded.
class DbSchreibtransaktion {
public:
    explicit DbSchreibtransaktion(QSqlDatabase db);
    ~DbSchreibtransaktion();
    DbSchreibtransaktion(const DbSchreibtransaktion &) = delete;
    DbSchreibtransaktion &operator=(const DbSchreibtransaktion &) = delete;
    bool ok() const;
    bool commit();

private:
    QSqlDatabase m_db;
    std::optional<DbTransaktion> m_innen;
    bool m_aktiv = false;
};

#pragma once
// Records the statements SQLite connections run while it lives (SQLite's
// statement trace): on which connection, on which thread, and when each
// began and ended, in one order over all threads. For tests that check that
// a connection is used by one thread at a time (Qt opens SQLite without its
// connection mutex, so two threads inside one connection are undefined
// behaviour), that long work on a thread of its own keeps to its own
// connection, and for counting the statements a piece of work runs
// (Anweisungszaehler).
//
// Watched are the connections given to beobachte() and, made with
// AlleNeuen, every connection opened while it lives, on any thread (the
// connections long work opens for itself among them). Statements run by
// triggers, or from inside a statement on the same thread, are not recorded
// (they belong to that statement). A statement runs from its first step until it
// is done, reset or finalized: a query whose rows are read one by one runs
// until it is finished.
//
//   testsupport::Anweisungsspur spur(testsupport::Anweisungsspur::AlleNeuen);
//   const int haupt = spur.beobachte(dbMain());
//   ... the work, the window's timers running meanwhile ...
//   EXPECT_TRUE(spur.ueberschneidungen().isEmpty())
//       << spur.ueberschneidungen().join('\n').toStdString();
//   EXPECT_EQ(spur.faeden(haupt), std::set{std::this_thread::get_id()});
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

struct sqlite3;

namespace testsupport {

class Anweisungsspur {
public:
    enum Umfang {
        NurBeobachtete,  // the connections given to beobachte() alone
        AlleNeuen,       // and every connection opened while the object lives
    };

    explicit Anweisungsspur(Umfang umfang = NurBeobachtete);
    ~Anweisungsspur();
    Anweisungsspur(const Anweisungsspur &) = delete;
    Anweisungsspur &operator=(const Anweisungsspur &) = delete;

    // Whether the connections opened meanwhile are watched (false when
    // another Anweisungsspur with AlleNeuen lives, or not asked for).
    bool alleNeuen() const { return m_alleNeuen; }

    // Watches the open connection `db` from now on (it must stay open while
    // it is watched, or close before the object goes). Its number for the
    // questions below; -1 when it is no open SQLite connection.
    int beobachte(QSqlDatabase db);

    struct Anweisung {
        int verbindung = -1;     // the connection's number
        std::thread::id faden;   // the thread that began it
        std::thread::id endete;  // the thread that ended it (none while it runs)
        QString text;
        qint64 beginn = 0;  // its begin and end in the order of the recording
        qint64 ende = -1;   // -1 while it runs
    };
    // The statements recorded, in the order they began.
    std::vector<Anweisung> anweisungen() const;
    // Those of connection `verbindung`.
    std::vector<Anweisung> anweisungenAuf(int verbindung) const;
    // Their texts.
    QStringList texte(int verbindung) const;

    // Connections watched so far (numbered from 0 in the order they were
    // watched or opened).
    int verbindungen() const;
    // The file connection `verbindung` was opened on, as SQLite names it.
    QString datei(int verbindung) const;
    // The number of the connection watched last whose handle `db` has; -1
    // when none.
    int verbindung(QSqlDatabase db) const;
    // The connections opened while the object lived (with AlleNeuen), and
    // those of them that ran statements (an opening that only tried the
    // file runs none).
    std::vector<int> neueVerbindungen() const;
    std::vector<int> benutzteNeueVerbindungen() const;
    // The threads that began or ended statements on connection `verbindung`.
    std::set<std::thread::id> faeden(int verbindung) const;

    // Every time two threads were inside one connection at once: two
    // statements on it that overlap in time, begun by different threads, or
    // a statement ended by another thread than the one that began it; one
    // line each, naming both statements and their threads. Empty when every
    // connection was used by one thread at a time. A statement that has not
    // ended counts as running to the end of the recording.
    QStringList ueberschneidungen() const;

    // What speaks against long work that keeps to connections of its own
    // while the thread `fenster` goes on with the connection `haupt` (-1:
    // none watched): a connection opened meanwhile that more than one
    // thread or `fenster` used, `haupt` used by another thread than
    // `fenster`, and ueberschneidungen(). One line each; empty when the work
    // kept to its own.
    QStringList befundEigeneVerbindungen(std::thread::id fenster, int haupt) const;

    // From now on each statement that another thread than the one that
    // made the object begins waits `pause` first (0: none): long work on a
    // thread of its own takes long enough for the window's events and
    // timers to run while it works.
    void bremseAndereFaeden(std::chrono::milliseconds pause);

    // From now on `halt` is called before each statement a watched
    // connection begins (before the statement takes a lock or reads), on
    // the thread that begins it and outside the recorder's lock, with the
    // connection's number and the statement's text: a test holds the work
    // there while another program or connection does something. Statements
    // run from inside `halt` do not call it again. Empty: none.
    using Halt = std::function<void(int verbindung, const QString &text)>;
    void halteVorJeder(Halt halt);

    // Forgets the statements recorded so far (the connections stay watched).
    void leeren();

    // The names of threads in what ueberschneidungen() says: `name` for
    // `faden` (e.g. "window"); others are numbered.
    void nenneFaden(std::thread::id faden, const QString &name);

private:
    struct Verbindung;
    static int mitschreiben(unsigned art, void *kontext, void *p, void *x);
    static int neueVerbindung(sqlite3 *db, const char **fehler, const void *api);
    int nimmAuf(sqlite3 *h, bool neu);
    QString fadenName(std::thread::id faden) const;

    mutable std::mutex m_mutex;
    const std::thread::id m_erzeuger = std::this_thread::get_id();
    bool m_alleNeuen = false;
    std::vector<std::unique_ptr<Verbindung>> m_verbindungen;
    std::vector<Anweisung> m_anweisungen;
    qint64 m_takt = 0;
    std::chrono::milliseconds m_pause{0};
    Halt m_halt;
    std::map<std::thread::id, QString> m_fadennamen;
};

}  // namespace testsupport

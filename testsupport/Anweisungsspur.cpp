/*
 * Hooks SQLite's trace callback into the watched connections and records their statements with
 * begin and end numbers from one shared counter. Connections come in through nimmAuf(), called by
 * beobachte() or by SQLite's auto extension hook when one is opened. mitschreiben() then runs on
 * whichever thread uses the connection and fills m_anweisungen under m_mutex, and the reports are
 * worked out from that list. spurSperre() guards the one global recorder; where both locks are
 * held, it is taken before m_mutex.
 */
#include "testsupport/Anweisungsspur.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "sitedb/Schema.h"

namespace testsupport {

// A watched connection; the trace's context, kept until the object goes.
struct Anweisungsspur::Verbindung {
    // The trace callback is static and gets just this struct as its context, so the way back to
    // the recorder is kept here.
    Anweisungsspur *spur = nullptr;
    int nummer = -1;
    sqlite3 *h = nullptr;
    // Cleared by the close event. From then on h must not be passed to SQLite, and a later
    // connection may get the same address.
    bool offen = true;
    bool neu = false;  // opened while the object lived
    QString datei;
    // The statements begun and not yet ended: their place in m_anweisungen.
    std::map<sqlite3_stmt *, size_t> laufend;
};

namespace {

// The one recorder that takes the connections opened meanwhile, and its
// lock: SQLite calls the entry point below on whichever thread opens one.
std::mutex &spurSperre() {
    static std::mutex m;
    return m;
}
Anweisungsspur *g_alleNeuen = nullptr;

using Einstieg = void (*)();

// Whether the thread runs a halt now: its statements do not halt again.
thread_local bool t_imHalt = false;

// The begin of a statement, its end, and the closing of the connection.
constexpr unsigned kArten = SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE | SQLITE_TRACE_CLOSE;

}  // namespace

Anweisungsspur::Anweisungsspur(Umfang umfang) {
    if (umfang != AlleNeuen)
        return;
    const std::lock_guard<std::mutex> sperre(spurSperre());
    // Another recorder already takes the new connections. This one still works for those given to
    // beobachte(), and alleNeuen() stays false.
    if (g_alleNeuen)
        return;
    sqlite3_initialize();
    if (sqlite3_auto_extension(reinterpret_cast<Einstieg>(&Anweisungsspur::neueVerbindung)) !=
        SQLITE_OK)
        return;
    // A connection opened between the registration and this line waits in neueVerbindung() for the
    // lock held here, so it is not missed.
    g_alleNeuen = this;
    m_alleNeuen = true;
}

Anweisungsspur::~Anweisungsspur() {
    if (m_alleNeuen) {
        const std::lock_guard<std::mutex> sperre(spurSperre());
        sqlite3_cancel_auto_extension(reinterpret_cast<Einstieg>(&Anweisungsspur::neueVerbindung));
        g_alleNeuen = nullptr;
    }
    const std::lock_guard<std::mutex> sperre(m_mutex);
    // The contexts die with m_verbindungen, so connections that are still open must stop calling
    // back first.
    for (const auto &v : m_verbindungen)
        if (v->offen)
            sqlite3_trace_v2(v->h, 0, nullptr, nullptr);
}

int Anweisungsspur::neueVerbindung(sqlite3 *db, const char **, const void *) {
    const std::lock_guard<std::mutex> sperre(spurSperre());
    // An opening may have entered this hook just before the destructor cancelled it; once it gets
    // the lock, it finds null here.
    if (g_alleNeuen)
        g_alleNeuen->nimmAuf(db, true);
    // Any other result would make the opening of the connection fail.
    return SQLITE_OK;
}

int Anweisungsspur::beobachte(QSqlDatabase db) {
    sqlite3 *h = schema::nativeHandle(db);
    return h ? nimmAuf(h, false) : -1;
}

int Anweisungsspur::nimmAuf(sqlite3 *h, bool neu) {
    const std::lock_guard<std::mutex> sperre(m_mutex);
    auto v = std::make_unique<Verbindung>();
    v->spur = this;
    v->neu = neu;
    // The number is also the index in m_verbindungen. Entries are never removed, closed
    // connections included, so numbers stay valid.
    v->nummer = int(m_verbindungen.size());
    v->h = h;
    const char *datei = sqlite3_db_filename(h, "main");
    v->datei = QString::fromUtf8(datei ? datei : "");
    // The struct lies on the heap, so its address holds when the unique_ptr moves into the vector
    // and when the vector grows.
    sqlite3_trace_v2(h, kArten, &Anweisungsspur::mitschreiben, v.get());
    m_verbindungen.push_back(std::move(v));
    return int(m_verbindungen.size()) - 1;
}

int Anweisungsspur::mitschreiben(unsigned art, void *kontext, void *p, void *x) {
    auto *v = static_cast<Verbindung *>(kontext);
    Anweisungsspur &s = *v->spur;
    const std::thread::id faden = std::this_thread::get_id();
    if (art == SQLITE_TRACE_STMT) {
        // SQLite gives a statement that begins while another one runs on
        // the connection as a comment ("-- ..."): a trigger's, or one run
        // from inside a statement of the same thread, belongs to that one.
        // From another thread it is a statement of its own, begun while the
        // other one ran.
        const char *text = static_cast<const char *>(x);
        // Read under the lock but slept outside it, so that other threads can record meanwhile.
        std::chrono::milliseconds pause{0};
        {
            const std::lock_guard<std::mutex> sperre(s.m_mutex);
            // A text that itself starts with "--" is still recorded when this thread has nothing
            // running on the connection.
            if (text && std::strncmp(text, "--", 2) == 0)
                for (const auto &[stmt, i] : v->laufend)
                    if (s.m_anweisungen[i].faden == faden)
                        return 0;
            if (faden != s.m_erzeuger)
                pause = s.m_pause;
        }
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
        auto *stmt = static_cast<sqlite3_stmt *>(p);
        Halt halt;
        // The text as it was prepared, without the "-- " that SQLite puts before a statement begun
        // while another one runs.
        QString sql = QString::fromUtf8(sqlite3_sql(stmt));
        {
            const std::lock_guard<std::mutex> sperre(s.m_mutex);
            Anweisung a;
            a.verbindung = v->nummer;
            a.faden = faden;
            a.text = sql;
            // Counted under the same lock as the push_back below, so m_anweisungen is sorted by
            // beginn.
            a.beginn = ++s.m_takt;
            // An index and not a pointer, because push_back may move the records. The size before
            // the push is the new record's place.
            v->laufend[stmt] = s.m_anweisungen.size();
            s.m_anweisungen.push_back(std::move(a));
            // Copied so that it can be called after the lock is released; a halt may then call the
            // recorder's own methods without a deadlock.
            halt = s.m_halt;
        }
        if (halt && !t_imHalt) {
            t_imHalt = true;
            halt(v->nummer, sql);
            t_imHalt = false;
        }
        return 0;
    }
    const std::lock_guard<std::mutex> sperre(s.m_mutex);
    // Needs m_mutex held. The thread that ends a statement is stored apart from the one that began
    // it, as the two may differ.
    const auto beende = [&](size_t i) {
        s.m_anweisungen[i].ende = ++s.m_takt;
        s.m_anweisungen[i].endete = faden;
    };
    if (art == SQLITE_TRACE_PROFILE) {
        const auto it = v->laufend.find(static_cast<sqlite3_stmt *>(p));
        // Nothing is found for a statement that was left out as part of another, began before the
        // connection was watched, or was forgotten by leeren().
        if (it != v->laufend.end()) {
            beende(it->second);
            v->laufend.erase(it);
        }
    } else if (art == SQLITE_TRACE_CLOSE) {
        // Whatever is still running when the connection closes is given its end here.
        for (const auto &[stmt, i] : v->laufend)
            beende(i);
        v->laufend.clear();
        v->offen = false;
    }
    return 0;
}

std::vector<Anweisungsspur::Anweisung> Anweisungsspur::anweisungen() const {
    const std::lock_guard<std::mutex> sperre(m_mutex);
    return m_anweisungen;
}

std::vector<Anweisungsspur::Anweisung> Anweisungsspur::anweisungenAuf(int verbindung) const {
    std::vector<Anweisung> auf;
    const std::lock_guard<std::mutex> sperre(m_mutex);
    for (const Anweisung &a : m_anweisungen)
        if (a.verbindung == verbindung)
            auf.push_back(a);
    return auf;
}

QStringList Anweisungsspur::texte(int verbindung) const {
    QStringList t;
    // anweisungenAuf() takes m_mutex itself. The mutex is not recursive, so this method must not
    // hold it.
    for (const Anweisung &a : anweisungenAuf(verbindung))
        t << a.text;
    return t;
}

int Anweisungsspur::verbindungen() const {
    const std::lock_guard<std::mutex> sperre(m_mutex);
    return int(m_verbindungen.size());
}

QString Anweisungsspur::datei(int verbindung) const {
    const std::lock_guard<std::mutex> sperre(m_mutex);
    return verbindung >= 0 && verbindung < int(m_verbindungen.size())
               ? m_verbindungen[size_t(verbindung)]->datei
               : QString();
}

int Anweisungsspur::verbindung(QSqlDatabase db) const {
    sqlite3 *h = schema::nativeHandle(db);
    const std::lock_guard<std::mutex> sperre(m_mutex);
    // Searched from the newest back and among open ones, since a handle's address can be used
    // again after a close.
    for (int i = int(m_verbindungen.size()) - 1; h && i >= 0; --i)
        if (m_verbindungen[size_t(i)]->h == h && m_verbindungen[size_t(i)]->offen)
            return i;
    return -1;
}

std::vector<int> Anweisungsspur::neueVerbindungen() const {
    std::vector<int> neue;
    const std::lock_guard<std::mutex> sperre(m_mutex);
    for (const auto &v : m_verbindungen)
        if (v->neu)
            neue.push_back(v->nummer);
    return neue;
}

std::vector<int> Anweisungsspur::benutzteNeueVerbindungen() const {
    std::vector<int> benutzte;
    for (const int v : neueVerbindungen())
        if (!anweisungenAuf(v).empty())
            benutzte.push_back(v);
    return benutzte;
}

std::set<std::thread::id> Anweisungsspur::faeden(int verbindung) const {
    std::set<std::thread::id> f;
    for (const Anweisung &a : anweisungenAuf(verbindung)) {
        f.insert(a.faden);
        // A running statement has no ending thread yet; its empty id would count as one more
        // thread.
        if (a.ende >= 0)
            f.insert(a.endete);
    }
    return f;
}

void Anweisungsspur::nenneFaden(std::thread::id faden, const QString &name) {
    const std::lock_guard<std::mutex> sperre(m_mutex);
    m_fadennamen[faden] = name;
}

// Reads the names and the statements without locking, so the caller must hold m_mutex.
QString Anweisungsspur::fadenName(std::thread::id faden) const {
    const auto it = m_fadennamen.find(faden);
    if (it != m_fadennamen.end())
        return it->second;
    if (faden == m_erzeuger)
        return QStringLiteral("the recorder's thread");
    // Numbered by their first statement.
    std::vector<std::thread::id> reihe;
    for (const Anweisung &a : m_anweisungen)
        if (a.faden != m_erzeuger && std::find(reihe.begin(), reihe.end(), a.faden) == reihe.end())
            reihe.push_back(a.faden);
    const auto stelle = std::find(reihe.begin(), reihe.end(), faden);
    // The recorder's thread counts as the first, so the first other thread to begin a statement is
    // "thread 2", the next "thread 3". Threads with a given name keep their place in this count.
    return QStringLiteral("thread %1").arg(stelle - reihe.begin() + 2);
}

QStringList Anweisungsspur::ueberschneidungen() const {
    constexpr int kHoechstens = 40;
    const std::lock_guard<std::mutex> sperre(m_mutex);
    QStringList befund;
    int weitere = 0;
    const auto melde = [&](const QString &zeile) {
        if (befund.size() < kHoechstens)
            befund << zeile;
        else
            ++weitere;
    };
    const auto beschreibe = [&](const Anweisung &a) {
        return QStringLiteral("\"%1\" (%2, %3..%4)")
            .arg(a.text.left(80), fadenName(a.faden), QString::number(a.beginn),
                 a.ende < 0 ? QStringLiteral("running") : QString::number(a.ende));
    };
    for (const auto &v : m_verbindungen) {
        // The statements of the connection in the order they began, each
        // against those still running when it began.
        std::vector<const Anweisung *> laufend;
        for (const Anweisung &a : m_anweisungen) {
            if (a.verbindung != v->nummer)
                continue;
            // Drops what ended before a began. With b at 1..2 and a beginning at 3, b goes; with b
            // at 1..4 and a beginning at 2, b stays and overlaps. Statements without an end stay.
            laufend.erase(std::remove_if(laufend.begin(), laufend.end(),
                                         [&](const Anweisung *b) {
                                             return b->ende >= 0 && b->ende < a.beginn;
                                         }),
                          laufend.end());
            // Overlaps within one thread are normal, such as a query run while the rows of another
            // are read.
            for (const Anweisung *b : laufend)
                if (b->faden != a.faden)
                    melde(QStringLiteral("connection %1 (%2): %3 began while %4 ran")
                              .arg(QString::number(v->nummer), v->datei, beschreibe(a),
                                   beschreibe(*b)));
            // Reported even without an overlap, since the ending thread was inside the connection
            // too.
            if (a.ende >= 0 && a.endete != a.faden)
                melde(QStringLiteral("connection %1 (%2): %3 was ended by %4")
                          .arg(QString::number(v->nummer), v->datei, beschreibe(a),
                               fadenName(a.endete)));
            // The pointers hold because the lock is kept for the whole call and m_anweisungen
            // cannot change.
            laufend.push_back(&a);
        }
    }
    if (weitere > 0)
        befund << QStringLiteral("... and %1 more").arg(weitere);
    return befund;
}

QStringList Anweisungsspur::befundEigeneVerbindungen(std::thread::id fenster, int haupt) const {
    QStringList befund;
    const auto namen = [&](const std::set<std::thread::id> &faeden) {
        QStringList n;
        // Locked just around fadenName(), because faeden() and datei(), used below, lock for
        // themselves.
        const std::lock_guard<std::mutex> sperre(m_mutex);
        for (const std::thread::id f : faeden)
            n << fadenName(f);
        return n.join(QStringLiteral(", "));
    };
    for (const int v : neueVerbindungen()) {
        const std::set<std::thread::id> f = faeden(v);
        // One thread alone is fine unless it is fenster, which should not touch the work's own
        // connections at all.
        if (f.size() > 1 || f.count(fenster))
            befund << QStringLiteral("connection %1 (%2) opened meanwhile was used by %3")
                          .arg(QString::number(v), datei(v), namen(f));
    }
    if (haupt >= 0) {
        std::set<std::thread::id> f = faeden(haupt);
        // Whatever remains after this is a foreign thread on the main connection.
        f.erase(fenster);
        if (!f.empty())
            befund << QStringLiteral("connection %1 (%2) was used by %3")
                          .arg(QString::number(haupt), datei(haupt), namen(f));
    }
    return befund + ueberschneidungen();
}

void Anweisungsspur::bremseAndereFaeden(std::chrono::milliseconds pause) {
    const std::lock_guard<std::mutex> sperre(m_mutex);
    m_pause = pause;
}

void Anweisungsspur::halteVorJeder(Halt halt) {
    const std::lock_guard<std::mutex> sperre(m_mutex);
    m_halt = std::move(halt);
}

void Anweisungsspur::leeren() {
    const std::lock_guard<std::mutex> sperre(m_mutex);
    m_anweisungen.clear();
    // The places kept in laufend point into the list just emptied, so they must go too. m_takt
    // runs on, and a statement running now leaves no record when it ends.
    for (const auto &v : m_verbindungen)
        v->laufend.clear();
}

}  // namespace testsupport

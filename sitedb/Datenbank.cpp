// The connection dbMain, the one checked way to run SQL (prepared and bound
// statements, kept statements, native statements) and transactions.
#include "sitedb/Datenbank.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Hintergrund.h"
#include "sitedb/DatenbankIntern.h"
#include "sitedb/Log.h"
#include "sitedb/Schema.h"

Q_LOGGING_CATEGORY(lcSitedb, "corvane.sitedb")

DbSpaltenState DbSpalten;

void DbSpaltenState::reset() {
    *this = DbSpaltenState();
}

bool DB_TabelleVorhanden(QSqlDatabase db, const QString &tabelle) {
    QSqlQuery q(db);
    return SqlAusfuehren(q,
                         QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                        "name = ? COLLATE NOCASE"),
                         {tabelle}) &&
           q.next();
}

QSqlDatabase dbMain() {
    return QSqlDatabase::database(kDbMainName, false);
}

// --- lent connections -----------------------------------------------------------

namespace {

struct Leihe {
    sqlite3 *h = nullptr;
    bool genommen = false;
    std::thread::id nehmer;
};

// The connections lent now. Their number is read on every statement without
// the lock: none lent is the common case and costs one load.
std::atomic<int> g_leihen{0};

std::mutex &leihSperre() {
    static std::mutex m;
    return m;
}

std::vector<Leihe> &leihen() {
    static std::vector<Leihe> l;
    return l;
}

// Whether the calling thread may run a statement on `h` now.
bool darfBenutzen(sqlite3 *h) {
    if (g_leihen.load(std::memory_order_acquire) == 0 || !h)
        return true;
    const std::lock_guard<std::mutex> sperre(leihSperre());
    for (const Leihe &l : leihen())
        if (l.h == h)
            return l.genommen && l.nehmer == std::this_thread::get_id();
    return true;
}

// The connection a query works on.
sqlite3 *verbindungVon(const QSqlQuery &q) {
    const QSqlDriver *d = q.driver();
    if (!d)
        return nullptr;
    const QVariant v = d->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

}  // namespace

bool dbintern::verweigert(sqlite3 *h, const QString &sql) {
    if (darfBenutzen(h))
        return false;
    // Noted as a lock, so that the work asking waits and is tried again.
    qCWarning(lcSitedb).noquote() << "refused, the connection is lent to another thread, in:"
                                  << sql;
    DbFehlerWache::notiere(DB_Fehler(
        SQLITE_BUSY, QStringLiteral("the connection is in use by another thread of the program")));
    return true;
}

namespace {

bool verweigert(const QSqlQuery &q, const QString &sql) {
    return g_leihen.load(std::memory_order_acquire) != 0 &&
           dbintern::verweigert(verbindungVon(q), sql);
}

}  // namespace

using dbintern::verweigert;

DbLeihe::DbLeihe(QSqlDatabase db) : m_h(schema::nativeHandle(db)) {
    if (!m_h)
        return;
    const std::lock_guard<std::mutex> sperre(leihSperre());
    leihen().push_back({m_h, false, {}});
    g_leihen.fetch_add(1, std::memory_order_release);
}

DbLeihe::~DbLeihe() {
    if (!m_h)
        return;
    const std::lock_guard<std::mutex> sperre(leihSperre());
    auto &l = leihen();
    for (auto it = l.begin(); it != l.end(); ++it)
        if (it->h == m_h) {
            l.erase(it);
            break;
        }
    g_leihen.fetch_sub(1, std::memory_order_release);
}

void DbLeihe::nimm() {
    if (!m_h)
        return;
    const std::lock_guard<std::mutex> sperre(leihSperre());
    for (Leihe &l : leihen())
        if (l.h == m_h) {
            l.genommen = true;
            l.nehmer = std::this_thread::get_id();
        }
}

bool DB_MainVerliehen() {
    if (g_leihen.load(std::memory_order_acquire) == 0)
        return false;
    QSqlDatabase db = dbMain();
    return !darfBenutzen(schema::nativeHandle(db));
}

void DB_Schliessen() {
    if (!QSqlDatabase::contains(kDbMainName))
        return;
    SqlGemerkteVergessen(kDbMainName);
    QSqlDatabase db = QSqlDatabase::database(kDbMainName, false);
    if (db.isOpen())
        db.close();
}

// --- DbTransaktion ------------------------------------------------------------

// Savepoints nest by name: a RELEASE or ROLLBACK TO reaches the newest
// savepoint of that name, and the objects end in the reverse order of their
// start, so one name serves every level and its statements stay prepared.
DbTransaktion::DbTransaktion(QSqlDatabase db) : m_db(db) {
    m_aktiv = m_db.isOpen() && !DbFehlerWache::innersteGestoert() &&
              GemerkteAnweisung(m_db, QStringLiteral("SAVEPOINT t")).laufe({});
}

DbTransaktion::~DbTransaktion() {
    if (m_aktiv)
        rollback();
}

bool DbTransaktion::commit() {
    if (!m_aktiv)
        return false;
    if (!GemerkteAnweisung(m_db, QStringLiteral("RELEASE t")).laufe({}))
        return false;
    m_aktiv = false;
    return true;
}

bool DbTransaktion::commitImHintergrund() {
    sqlite3 *h = schema::nativeHandle(m_db);
    if (!m_aktiv || !h)
        return false;
    // Straight on SQLite: the connection's Qt objects stay on the window
    // thread. SQLite does not serialize the connection's use (Qt opens it
    // without SQLite's connection mutex): it is lent to the commit's thread,
    // and the window thread, whose events run meanwhile, keeps off it until
    // the commit is done.
    DbLeihe leihe(m_db);
    int rc = SQLITE_OK;
    DbFehler fehler;
    platform::imHintergrund([&](platform::Arbeitsstand &) {
        leihe.nimm();
        rc = sqlite3_exec(h, "RELEASE t", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fehler = dbintern::fehler(h, rc);
        return rc == SQLITE_OK;
    });
    if (rc != SQLITE_OK) {
        // Noted like a failure of any other statement, so that the caller
        // can tell the user why (a full disk, a lock).
        qCWarning(lcSitedb).noquote() << fehler.text << "in: RELEASE t";
        DbFehlerWache::notiere(fehler);
        return false;
    }
    m_aktiv = false;
    return true;
}

void DbTransaktion::rollback() {
    if (!m_aktiv)
        return;
    GemerkteAnweisung(m_db, QStringLiteral("ROLLBACK TO t")).laufe({});
    GemerkteAnweisung(m_db, QStringLiteral("RELEASE t")).laufe({});
    m_aktiv = false;
}

// --- DbSchreibtransaktion -----------------------------------------------------

DbSchreibtransaktion::DbSchreibtransaktion(QSqlDatabase db) : m_db(db) {
    sqlite3 *h = schema::nativeHandle(db);
    if (h && sqlite3_get_autocommit(h) == 0) {
        m_innen.emplace(db);
        return;
    }
    QSqlQuery q(db);
    m_aktiv = h && !DbFehlerWache::innersteGestoert() &&
              SqlAusfuehren(q, QStringLiteral("BEGIN IMMEDIATE"));
}

DbSchreibtransaktion::~DbSchreibtransaktion() {
    sqlite3 *h = schema::nativeHandle(m_db);
    // SQLite may have rolled it back itself after a failure.
    if (m_aktiv && h && sqlite3_get_autocommit(h) == 0) {
        QSqlQuery q(m_db);
        SqlAusfuehren(q, QStringLiteral("ROLLBACK"));
    }
}

bool DbSchreibtransaktion::ok() const {
    return m_innen ? m_innen->ok() : m_aktiv;
}

bool DbSchreibtransaktion::commit() {
    if (m_innen)
        return m_innen->commit();
    QSqlQuery q(m_db);
    if (!m_aktiv || !SqlAusfuehren(q, QStringLiteral("COMMIT")))
        return false;
    m_aktiv = false;
    return true;
}

// --- kept statements ----------------------------------------------------------

namespace {

// The kept statements of one connection, with the handle they were prepared
// on: a connection opened anew has another one.
struct Gemerkte {
    sqlite3 *handle = nullptr;
    std::map<QString, std::unique_ptr<QSqlQuery>> anweisungen;
};

// The list of connections is shared by the window thread and the threads of
// long work (each with a connection of its own): it is changed under this
// lock. The statements of one connection are used by its thread alone.
std::mutex &gemerkteSperre() {
    static std::mutex m;
    return m;
}

std::map<QString, Gemerkte> &gemerkte() {
    static std::map<QString, Gemerkte> g;
    static const bool aufgeraeumt = [] {
        // Before the connections go at the end of the program.
        qAddPostRoutine([] { gemerkte().clear(); });
        return true;
    }();
    Q_UNUSED(aufgeraeumt);
    return g;
}

// The statement handle of a prepared query; null once its connection closed.
sqlite3_stmt *anweisungsHandle(const QSqlQuery &q) {
    if (!q.result())
        return nullptr;
    const QVariant v = q.result()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(v.constData());
}

QSqlQuery *gemerkt(QSqlDatabase db, const QString &sql) {
    sqlite3 *h = schema::nativeHandle(db);
    if (!h || verweigert(h, sql))
        return nullptr;
    const QString verbindung = db.connectionName();
    Gemerkte *eintrag = nullptr;
    {
        const std::lock_guard<std::mutex> sperre(gemerkteSperre());
        auto &alle = gemerkte();
        if (alle.find(verbindung) == alle.end()) {
            // A connection new to the list: those removed since go from it.
            for (auto it = alle.begin(); it != alle.end();)
                it = QSqlDatabase::contains(it->first) ? std::next(it) : alle.erase(it);
        }
        eintrag = &alle[verbindung];
    }
    Gemerkte &g = *eintrag;
    if (g.handle != h) {
        g.anweisungen.clear();
        g.handle = h;
    }
    std::unique_ptr<QSqlQuery> &q = g.anweisungen[sql];
    if (q) {
        sqlite3_stmt *stmt = anweisungsHandle(*q);
        if (stmt && sqlite3_db_handle(stmt) == h)
            return q.get();
    }
    q = std::make_unique<QSqlQuery>(db);
    if (SqlVorbereiten(*q, sql))
        return q.get();
    g.anweisungen.erase(sql);
    return nullptr;
}

}  // namespace

GemerkteAnweisung::GemerkteAnweisung(QSqlDatabase db, const QString &sql) : m_q(gemerkt(db, sql)) {}

bool GemerkteAnweisung::laufe(std::initializer_list<SqlWert> werte,
                              const std::function<bool(sqlite3_stmt *)> &zeile) {
    return laufe(werte.begin(), werte.size(), zeile);
}

bool GemerkteAnweisung::laufe(const std::vector<SqlWert> &werte,
                              const std::function<bool(sqlite3_stmt *)> &zeile) {
    return laufe(werte.data(), werte.size(), zeile);
}

bool GemerkteAnweisung::laufe(const SqlWert *werte, size_t anzahl,
                              const std::function<bool(sqlite3_stmt *)> &zeile) {
    m_geaendert = 0;
    sqlite3_stmt *s = m_q ? anweisungsHandle(*m_q) : nullptr;
    if (!s)
        return false;
    sqlite3 *db = sqlite3_db_handle(s);
    if (verweigert(db, m_q->lastQuery()))
        return false;
    sqlite3_reset(s);
    if (sqlite3_bind_parameter_count(s) != int(anzahl)) {
        qCWarning(lcSitedb).noquote() << "parameter count mismatch in:" << m_q->lastQuery();
        return false;
    }
    for (size_t i = 0; i < anzahl; ++i)
        werte[i].binde(s, int(i) + 1);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        if (!zeile || !zeile(s))
            break;
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        if (DbOhneLog::loggen())
            qCWarning(lcSitedb).noquote() << text << "in:" << m_q->lastQuery();
        DbFehlerWache::notiere(DB_Fehler(rc, text, dbintern::systemFehler(db, rc)));
    } else if (!sqlite3_stmt_readonly(s))
        m_geaendert = sqlite3_changes64(db);
    sqlite3_reset(s);
    return ok;
}

void SqlWert::binde(sqlite3_stmt *s, int stelle) const {
    switch (m_art) {
    case Art::Null: sqlite3_bind_null(s, stelle); break;
    case Art::Ganz: sqlite3_bind_int64(s, stelle, m_ganz); break;
    case Art::Reell: sqlite3_bind_double(s, stelle, m_reell); break;
    case Art::Text:
        sqlite3_bind_text(s, stelle, m_text.constData(), int(m_text.size()), SQLITE_TRANSIENT);
        break;
    }
}

QString SqlSpaltenText(sqlite3_stmt *s, int spalte) {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, spalte));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(s, spalte)) : QString();
}

GemerkteAnweisung::~GemerkteAnweisung() {
    if (m_q)
        m_q->finish();
}

bool GemerkteAnweisung::ausfuehren(const QVariantList &werte) {
    return m_q && SqlAusfuehren(*m_q, werte);
}

void SqlGemerkteVergessen(const QString &verbindung) {
    const std::lock_guard<std::mutex> sperre(gemerkteSperre());
    if (verbindung.isEmpty())
        gemerkte().clear();
    else
        gemerkte().erase(verbindung);
}

namespace {

bool meldeSqlFehler(const QSqlQuery &q, const QString &sql) {
    if (DbOhneLog::loggen())
        qCWarning(lcSitedb).noquote() << q.lastError().text() << "in:" << sql;
    DbFehlerWache::notiere(DB_Fehler(q));
    return false;
}

bool binden(QSqlQuery &q, const QVariantList &werte) {
    if (verweigert(q, q.lastQuery()))
        return false;
    for (int i = 0; i < werte.size(); ++i)
        q.bindValue(i, werte.at(i));
    return q.exec() || meldeSqlFehler(q, q.lastQuery());
}

}  // namespace

bool SqlVorbereiten(QSqlQuery &q, const QString &sql) {
    return !verweigert(q, sql) && (q.prepare(sql) || meldeSqlFehler(q, sql));
}

NativeAnweisung::NativeAnweisung(QSqlDatabase db, const QString &sql)
    : m_sql(sql), m_db(schema::nativeHandle(db)) {
    if (!m_db) {
        qCWarning(lcSitedb).noquote() << "database not open in:" << sql;
        return;
    }
    if (verweigert(m_db, sql)) {
        m_db = nullptr;
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) !=
        SQLITE_OK) {
        melde();
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

NativeAnweisung::~NativeAnweisung() {
    sqlite3_finalize(m_stmt);
}

bool NativeAnweisung::ausfuehren(const std::function<void(sqlite3_stmt *)> &zeile) {
    return ausfuehrenSolange([&zeile](sqlite3_stmt *s) {
        if (zeile)
            zeile(s);
        return true;
    });
}

bool NativeAnweisung::ausfuehrenSolange(const std::function<bool(sqlite3_stmt *)> &zeile) {
    if (!m_stmt || verweigert(m_db, m_sql))
        return false;
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW)
        if (!zeile(m_stmt))
            break;
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW || melde();
    sqlite3_reset(m_stmt);
    return ok;
}

bool NativeAnweisung::fuerJedenLauf(const std::vector<qint64> &ids) {
    if (!m_stmt)
        return false;
    const int letzte = sqlite3_bind_parameter_count(m_stmt);
    for (size_t i = 0; i < ids.size();) {
        size_t j = i + 1;
        while (j < ids.size() && ids[j] == ids[j - 1] + 1)
            ++j;
        sqlite3_bind_int64(m_stmt, letzte - 1, ids[i]);
        sqlite3_bind_int64(m_stmt, letzte, ids[j - 1]);
        if (!ausfuehren())
            return false;
        i = j;
    }
    return true;
}

bool NativeAnweisung::melde() const {
    const QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (DbOhneLog::loggen())
        qCWarning(lcSitedb).noquote() << text << "in:" << m_sql;
    const int code = sqlite3_extended_errcode(m_db);
    DbFehlerWache::notiere(DB_Fehler(code, text, dbintern::systemFehler(m_db, code)));
    return false;
}

bool SqlAusfuehren(QSqlQuery &q, const QVariantList &werte) {
    return binden(q, werte);
}

bool SqlZuEnde(const QSqlQuery &q) {
    return q.lastError().type() == QSqlError::NoError || meldeSqlFehler(q, q.lastQuery());
}

bool SqlAusfuehren(QSqlQuery &q, const QString &sql, const QVariantList &werte) {
    return SqlVorbereiten(q, sql) && binden(q, werte);
}

bool LogFehler(const char *wo, const QString &grund) {
    qCWarning(lcSitedb).noquote() << wo << grund;
    return false;
}

#include "views/engine/RecordSource.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QSqlError>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <iterator>

#include "platform/Hintergrund.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Importsperre.h"
#include "views/engine/EngineLog.h"

Q_LOGGING_CATEGORY(lcEngine, "corvane.views.engine")

namespace views {

const QString RecordSource::kConnectionName = QStringLiteral("Data1");

namespace {

// More rows than this are let go off the window thread.
constexpr size_t kLoslassenAb = 128 * RecordSource::kBlockSize;

// `sql` with each value bound by today's date fixed to its value now.
SqlDef festgelegt(const SqlDef &sql) {
    SqlDef s = sql;
    for (BoundValue &b : s.values)
        if (b.todayMinusDays)
            b = BoundValue::fixed(b.name, b.current());
    return s;
}

// Whether `gelesen` is `sql` with its values fixed.
bool gleicheAbfrage(const SqlDef &gelesen, const SqlDef &sql) {
    if (gelesen.text != sql.text || gelesen.values.size() != sql.values.size())
        return false;
    for (size_t i = 0; i < sql.values.size(); ++i)
        if (gelesen.values[i].name != sql.values[i].name ||
            (!sql.values[i].todayMinusDays && gelesen.values[i].value != sql.values[i].value))
            return false;
    return true;
}

}  // namespace

RecordSource::RecordSource() = default;

RecordSource::~RecordSource() {
    beendeLeser();
    vergiss();
    if (m_loslassen.joinable())
        m_loslassen.join();
    m_hier.reset();
    if (m_ownConnection) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConnectionName);
    }
}

bool RecordSource::setDatabase(const QString &path, DbFehler *fehler) {
    clear();
    m_hier.reset();
    if (m_ownConnection) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConnectionName);
        m_ownConnection = false;
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
    m_ownConnection = true;
    // Never create a file: the database must exist.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    m_db.setDatabaseName(QStringLiteral("file:") + path + QStringLiteral("?mode=rw"));
    DbFehler grund;
    if (!DB_VerbindungOeffnen(m_db, grund)) {
        m_error = grund.meldung();
        qCWarning(lcEngine) << "table connection to" << path << "not opened:" << m_error;
        if (fehler)
            *fehler = grund;
        return false;
    }
    return true;
}

void RecordSource::setConnection(const QSqlDatabase &db) {
    clear();
    m_hier.reset();
    m_db = db;
}

void RecordSource::setSql(const SqlDef &sql) {
    m_sql = sql;
    neuerStand();
}

void RecordSource::neuerStand() {
    ++m_stand;
    m_liest = false;
    m_sperre.reset();
    m_auftragAnzahl = m_auftragZeilen = 0;
    if (m_leser)
        m_leser->vergiss(m_stand);
    // Nothing more comes for what is waited for.
    if (m_warteschleife)
        m_warteschleife->quit();
}

void RecordSource::vergiss() {
    neuerStand();
    m_fields.clear();
    // Freeing the rows of a list read on to millions of rows takes the
    // better part of a second: many rows are let go on a thread of their
    // own (their texts are shared with nothing but atomic counts).
    if (m_rows.size() > kLoslassenAb) {
        if (m_loslassen.joinable())
            m_loslassen.join();
        m_loslassen = std::thread([zeilen = std::move(m_rows)]() mutable { zeilen.clear(); });
    }
    m_rows.clear();
    m_gelesen = SqlDef();
    m_anker.clear();
    m_ankerGueltig = false;
    m_atEnd = true;
    m_blocks = 0;
    m_runs = 0;
}

void RecordSource::clear() {
    vergiss();
    beendeLeser();
}

void RecordSource::beendeLeser() {
    m_leser.reset();
    m_ohneLeser = false;
    const std::lock_guard<std::mutex> sperre(m_postMutex);
    m_post.clear();
}

bool RecordSource::refresh() {
    return refresh(vorlesen(m_sql));
}

bool RecordSource::refresh(Lauf vorab) {
    vergiss();
    m_error.clear();
    if (m_sql.empty())
        return true;
    m_runs = 1;
    m_error = vorab.fehler;
    if (!vorab.ok)
        return false;
    m_gelesen = gleicheAbfrage(vorab.sql, m_sql) ? vorab.sql : festgelegt(m_sql);
    m_fields = vorab.felder;
    m_blocks = 1;
    m_atEnd = vorab.ende;
    if (!vorab.zeilen.empty()) {
        m_anker = vorab.zeilen.back();
        m_ankerGueltig = true;
    }
    m_rows.assign(std::make_move_iterator(vorab.zeilen.begin()),
                  std::make_move_iterator(vorab.zeilen.end()));
    return true;
}

namespace {

// The first block of `sql` read on `db`: finished before it returns, never
// read ahead.
RecordSource::Lauf ersterBlock(QSqlDatabase db, const SqlDef &sql) {
    RecordSource::Lauf lauf;
    Lesekopf kopf(std::move(db));
    Leseauftrag a;
    a.sql = sql;
    a.anzahl = RecordSource::kBlockSize;
    bool fehlgeschlagen = false;
    kopf.lies(a, false, [&](Lieferung &&l) {
        for (auto &z : l.zeilen)
            lauf.zeilen.push_back(std::move(z));
        lauf.felder = l.felder;
        lauf.ende = l.ende;
        if (!l.fehler.isEmpty())
            lauf.fehler = l.fehler;
        fehlgeschlagen = fehlgeschlagen || !l.ok;
    });
    lauf.ok = !fehlgeschlagen;
    lauf.sql = sql;
    return lauf;
}

}  // namespace

RecordSource::Lauf RecordSource::vorlesen(const SqlDef &sql) const {
    Lauf lauf;
    if (sql.empty())
        return lauf;
    if (!m_db.isOpen()) {
        lauf.fehler = QStringLiteral("no database");
        return lauf;
    }
    const SqlDef fest = festgelegt(sql);
    const QString datei = m_db.databaseName();
    if (!sql.imHintergrund || datei.isEmpty() || datei == QLatin1String(":memory:"))
        return ersterBlock(m_db, fest);
    const EigeneVerbindung::Ziel ziel{datei, m_db.connectOptions()};
    // A refresh of the view in the middle would run this again.
    const Importsperre sperre;
    platform::imHintergrund([&](platform::Arbeitsstand &) {
        // Made, used and let go on the work's thread alone; the table's
        // connection stays the window thread's.
        const EigeneVerbindung verbindung(ziel, DbZugriff::Lesen);
        if (!verbindung.ok()) {
            lauf.fehler = QStringLiteral("no connection of its own to %1").arg(datei);
            return false;
        }
        lauf = ersterBlock(verbindung.db(), fest);
        return lauf.ok;
    });
    return lauf;
}

Nachleser *RecordSource::leser() {
    if (m_leser || m_ohneLeser)
        return m_leser.get();
    const QString datei = m_db.databaseName();
    if (datei.isEmpty() || datei == QLatin1String(":memory:") ||
        datei.startsWith(QLatin1String("file::memory:"))) {
        m_ohneLeser = true;
        return nullptr;
    }
    const QCoreApplication *app = QCoreApplication::instance();
    if (!m_wecker && app && QThread::currentThread() == app->thread())
        m_wecker = std::make_unique<QObject>();
    QObject *wecker = m_wecker.get();
    {
        // The journal mode of the file cannot change while this connection
        // holds it.
        QSqlQuery q(m_db);
        m_leserSperrt =
            !(SqlAusfuehren(q, QStringLiteral("PRAGMA journal_mode")) && q.next() &&
              q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0);
    }
    m_leser = std::make_unique<Nachleser>(
        EigeneVerbindung::Ziel{datei, m_db.connectOptions()}, [this, wecker](Lieferung &&l) {
            bool wecken = false;
            {
                const std::lock_guard<std::mutex> sperre(m_postMutex);
                wecken = m_post.empty();
                m_post.push_back(std::move(l));
            }
            m_postDa.notify_all();
            // One wake-up for all parts handed over until the window thread
            // takes them.
            if (wecken && wecker)
                QMetaObject::invokeMethod(
                    wecker, [this] { leeren(); }, Qt::QueuedConnection);
        });
    m_leser->vergiss(m_stand);
    return m_leser.get();
}

void RecordSource::frage(int anzahl) {
    Leseauftrag a;
    a.stand = m_stand;
    a.sql = m_gelesen;
    a.ab = rowCount();
    if (m_ankerGueltig)
        a.anker = m_anker;
    a.anzahl = anzahl;
    a.vorauslesen = true;
    m_liest = true;
    m_auftragAnzahl = anzahl;
    m_auftragZeilen = 0;
    if (Nachleser *l = leser()) {
        if (m_leserSperrt && !m_sperre)
            m_sperre.emplace();
        l->auftrag(std::move(a));
        return;
    }
    // No reader: the rows are read here and now, and no statement is kept.
    if (!m_hier)
        m_hier = std::make_unique<Lesekopf>(m_db);
    m_hier->lies(a, false, [this](Lieferung &&l) { annehmen(std::move(l)); });
}

void RecordSource::leeren() {
    for (;;) {
        std::deque<Lieferung> post;
        {
            const std::lock_guard<std::mutex> sperre(m_postMutex);
            post.swap(m_post);
        }
        if (post.empty())
            break;
        for (Lieferung &l : post)
            annehmen(std::move(l));
    }
    if (!m_liest && m_warteschleife)
        m_warteschleife->quit();
}

void RecordSource::annehmen(Lieferung &&l) {
    // Rows of a state gone (a refresh, another query, a row written).
    if (l.stand != m_stand || !m_liest)
        return;
    m_runs += l.laeufe;
    if (!l.fehler.isEmpty())
        m_error = l.fehler;
    if (m_fields.isEmpty() && l.ok)
        m_fields = l.felder;
    if (!l.zeilen.empty()) {
        m_anker = l.zeilen.back();
        m_ankerGueltig = true;
        m_auftragZeilen += static_cast<int>(l.zeilen.size());
        for (Zeile &z : l.zeilen)
            m_rows.push_back(std::move(z));
    }
    // A failed read keeps the rows read so far; there are no more.
    if (!l.ok || l.ende)
        m_atEnd = true;
    if (l.letzte) {
        m_liest = false;
        m_sperre.reset();
        m_blocks += std::max(1, (m_auftragZeilen + kBlockSize - 1) / kBlockSize);
        m_auftragZeilen = 0;
    }
    if (m_gekommen)
        m_gekommen();
}

void RecordSource::warte() {
    if (!m_liest)
        return;
    // A refresh of the view in the middle would drop what is waited for.
    const Importsperre sperre;
    const QCoreApplication *app = QCoreApplication::instance();
    if (m_wecker && app && QThread::currentThread() == app->thread()) {
        leeren();
        if (!m_liest)
            return;
        QEventLoop schleife;
        m_warteschleife = &schleife;
        // The user's clicks and keys wait for the rows: a wait longer than
        // a moment (rows read on to a deep row) shows the hourglass.
        bool sanduhr = false;
        QTimer zeiger;
        zeiger.setSingleShot(true);
        QObject::connect(&zeiger, &QTimer::timeout, [&sanduhr] {
            if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
                QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
                sanduhr = true;
            }
        });
        zeiger.start(kSanduhrMs);
        schleife.exec(QEventLoop::ExcludeUserInputEvents);
        m_warteschleife = nullptr;
        if (sanduhr)
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    while (m_liest) {
        {
            std::unique_lock<std::mutex> sperre(m_postMutex);
            m_postDa.wait_for(sperre, std::chrono::milliseconds(platform::kTaktMs),
                              [this] { return !m_post.empty(); });
        }
        leeren();
    }
}

int RecordSource::fieldIndex(const QString &name) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    const int punkt = name.lastIndexOf(QLatin1Char('.'));
    if (punkt >= 0)
        return fieldIndex(name.mid(punkt + 1));
    return -1;
}

bool RecordSource::requestMore() {
    if (m_atEnd || m_fields.isEmpty() || m_liest || m_sql.empty())
        return false;
    // Longer blocks the further down: fewer hand-overs.
    const int bloecke = std::min(32, 1 + rowCount() / (8 * kBlockSize));
    frage(bloecke * kBlockSize);
    return true;
}

int RecordSource::fetchMore() {
    const int vorher = rowCount();
    requestMore();
    warte();
    return rowCount() - vorher;
}

bool RecordSource::fetchUpTo(int row) {
    // Rows that came above the last one read take places of the ones asked
    // for: reading goes on until the row is there.
    while (row >= rowCount() && !m_atEnd && !m_fields.isEmpty()) {
        if (!m_liest) {
            const int fehlen = row + 1 - rowCount();
            frage((fehlen + kBlockSize - 1) / kBlockSize * kBlockSize);
        }
        const int vorher = rowCount();
        warte();
        if (rowCount() == vorher && !m_liest && !m_atEnd)
            break;
    }
    return row < rowCount();
}

void RecordSource::fetchAll() {
    while (!m_atEnd && !m_fields.isEmpty()) {
        const int vorher = rowCount();
        if (!m_liest)
            frage(std::min(32, 1 + rowCount() / (8 * kBlockSize)) * kBlockSize);
        warte();
        if (rowCount() == vorher && !m_liest && !m_atEnd)
            break;
    }
}

QVariant RecordSource::value(int row, int field) const {
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return QVariant();
    return m_rows[static_cast<size_t>(row)][static_cast<size_t>(field)];
}

void RecordSource::setValue(int row, int field, const QVariant &v) {
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return;
    m_rows[static_cast<size_t>(row)][static_cast<size_t>(field)] = v;
}

void RecordSource::setRowValues(int row, const std::vector<QVariant> &values) {
    m_rows.at(static_cast<size_t>(row)) = values;
    // The database may hold the last row read otherwise now (worked out
    // fields): the next rows are read on from its place.
    if (row == rowCount() - 1)
        m_ankerGueltig = false;
    nachSchreiben();
}

SqlDef RecordSource::rowSql(const std::vector<int> &keys, const std::vector<QVariant> &row) const {
    const int n = static_cast<int>(m_fields.size());
    if (m_sql.empty() || n == 0 || static_cast<int>(row.size()) != n)
        return {};
    // The query's fields get names of their own: its own names may repeat.
    QStringList namen;
    for (int i = 0; i < n; ++i)
        namen << QStringLiteral("\"f%1\"").arg(i);
    SqlDef s;
    s.values = m_gelesen.empty() ? festgelegt(m_sql).values : m_gelesen.values;
    QStringList bedingungen;
    bool gesetzt = false;
    for (int k : keys) {
        if (k < 0 || k >= n)
            return {};
        const QVariant &v = row[static_cast<size_t>(k)];
        if (v.isNull()) {
            bedingungen << QStringLiteral("\"f%1\" IS NULL").arg(k);
        } else {
            bedingungen << QStringLiteral("\"f%1\" = :_f%1").arg(k);
            s.values.push_back(BoundValue::fixed(QStringLiteral("_f%1").arg(k), v));
            gesetzt = true;
        }
    }
    if (!gesetzt)
        return {};
    s.text = QStringLiteral("WITH \"Zeile\"(%1) AS (%2) SELECT * FROM \"Zeile\" WHERE %3")
                 .arg(namen.join(QStringLiteral(", ")), m_sql.text,
                      bedingungen.join(QStringLiteral(" AND ")));
    return s;
}

std::optional<std::vector<QVariant>> RecordSource::readRow(const std::vector<int> &keys,
                                                           const std::vector<QVariant> &row) {
    const SqlDef sql = rowSql(keys, row);
    if (sql.empty() || !m_db.isOpen())
        return std::nullopt;
    QVariantList werte;
    QStringList fehlend;
    const QString text = sql.positional(&werte, &fehlend);
    if (!fehlend.isEmpty())
        return std::nullopt;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!SqlAusfuehren(q, text, werte)) {
        qCWarning(lcEngine) << "row not read back:" << DB_Fehler(q.lastError()).meldung();
        return std::nullopt;
    }
    const int n = static_cast<int>(m_fields.size());
    std::optional<Zeile> beste;
    int besteGleich = -1;
    while (q.next()) {
        Zeile z(static_cast<size_t>(n));
        int gleich = 0;
        for (int i = 0; i < n; ++i) {
            z[static_cast<size_t>(i)] = q.value(i);
            gleich += z[static_cast<size_t>(i)] == row[static_cast<size_t>(i)] ? 1 : 0;
        }
        if (gleich > besteGleich) {
            besteGleich = gleich;
            beste = std::move(z);
        }
    }
    q.finish();
    return beste;
}

void RecordSource::removeRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    m_rows.erase(m_rows.begin() + row);
    if (row == rowCount())
        m_ankerGueltig = false;
    nachSchreiben();
}

void RecordSource::appendRow(const std::vector<QVariant> &values) {
    std::vector<QVariant> z = values;
    z.resize(static_cast<size_t>(m_fields.size()));
    m_rows.push_back(std::move(z));
    nachSchreiben();
}

void RecordSource::nachSchreiben() {
    // The rows after those read follow from the database as it is now: a
    // write may have changed rows not read yet (another row's field the
    // query shows, rows taken with it). A block on its way is asked for
    // again.
    const int anzahl = std::max(kBlockSize, m_auftragAnzahl - m_auftragZeilen);
    const bool weiter = m_liest;
    neuerStand();
    if (weiter && !m_atEnd)
        frage(anzahl);
}

}  // namespace views

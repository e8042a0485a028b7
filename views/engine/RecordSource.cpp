#include "views/engine/RecordSource.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QSqlError>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <iterator>

#include <sqlite3.h>

#include "platform/Hintergrund.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Importsperre.h"
#include "sitedb/Schema.h"
#include "views/engine/EngineLog.h"

Q_LOGGING_CATEGORY(lcEngine, "corvane.views.engine")

namespace views {

const QString RecordSource::kConnectionName = QStringLiteral("Data1");

namespace {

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

void RecordSource::closeDatabase() {
    clear();
    m_hier.reset();
    if (m_ownConnection) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConnectionName);
        m_ownConnection = false;
    }
    m_db = QSqlDatabase();
}

bool RecordSource::setDatabase(const QString &path, DbFehler *fehler) {
    closeDatabase();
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
    // The count is of the query as it was.
    ++m_abfrage;
    m_zaehlt = false;
    m_zaehlSperre.reset();
    m_zaehlFehler.clear();
    if (m_zaehler)
        m_zaehler->vergiss(m_abfrage);
    m_fields.clear();
    // Freeing the rows of a window and its anchors takes a while: many
    // rows are let go on a thread of its own (their texts are shared with
    // nothing but atomic counts).
    if (gehalteneZeilen() > kFensterBloecke * kBlockSize / 2) {
        if (m_loslassen.joinable())
            m_loslassen.join();
        m_loslassen = std::thread(
            [bloecke = std::move(m_bloecke), marken = std::move(m_marken)]() mutable {
                bloecke.clear();
                marken.clear();
            });
    }
    m_bloecke.clear();
    m_marken.clear();
    m_gehalten.clear();
    m_bekannt = 0;
    m_laenge = 0;
    m_gelesen = SqlDef();
    m_sperrgrund.clear();
    m_angehalten = false;
    m_anker.clear();
    m_ankerGueltig = false;
    m_sichtErste = m_sichtLetzte = -1;
    m_sprungBis = 0;
    m_fuellenOffen = false;
    m_blocks = 0;
    m_runs = 0;
}

void RecordSource::brichAb() {
    if (!m_liest || m_bekannt > 0)
        return;
    neuerStand();
    m_angehalten = true;
    if (m_error.isEmpty())
        m_error =
            m_sperrgrund.isEmpty() ? QStringLiteral("Das Lesen wurde abgebrochen.") : m_sperrgrund;
    if (m_gekommen)
        m_gekommen(0, 0);
}

void RecordSource::clear() {
    vergiss();
    beendeLeser();
}

void RecordSource::beendeLeser() {
    m_leser.reset();
    m_zaehler.reset();
    m_zaehlt = false;
    m_zaehlSperre.reset();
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
    if (!vorab.ok && !vorab.voruebergehend)
        return false;
    m_gelesen = gleicheAbfrage(vorab.sql, m_sql) ? vorab.sql : festgelegt(m_sql);
    if (!vorab.ok) {
        // Refused for a cause that may go by itself (another program's
        // lock, a failing read): as after a further block that failed, the
        // list is not taken for empty, and the next block asked for reads
        // it from its first row on.
        m_laenge.reset();
        m_blocks = 0;
        // Another program holds the file: the window does not wait for it.
        // The reader reads the first block at once, waiting for the lock as
        // long as this connection would.
        if (vorab.gesperrt && leser()) {
            m_error.clear();
            m_sperrgrund = vorab.fehler;
            frageWeiter(kBlockSize);
            return true;
        }
        return false;
    }
    m_fields = vorab.felder;
    m_blocks = 1;
    const int n = static_cast<int>(vorab.zeilen.size());
    if (n > 0) {
        m_anker = vorab.zeilen.back();
        m_ankerGueltig = true;
    }
    for (int i = 0; i < n; ++i)
        lege(i, std::move(vorab.zeilen[static_cast<size_t>(i)]));
    m_bekannt = n;
    if (vorab.ende)
        m_laenge = n;
    else
        m_laenge.reset();
    return true;
}

namespace {

// The first block of `sql` read on `db`: finished before it returns, never
// read ahead, and without waiting for another connection's lock.
RecordSource::Lauf ersterBlock(QSqlDatabase db, const SqlDef &sql) {
    RecordSource::Lauf lauf;
    const DbOhneWarten sofort(db);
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
        if (!l.fehler.isEmpty()) {
            lauf.fehler = l.fehler;
            lauf.voruebergehend = l.voruebergehend;
            lauf.gesperrt = l.gesperrt;
        }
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
        lauf.fehler = QStringLiteral("Es ist keine Datenbank geöffnet.");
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
        const DbFehlerWache wache;
        // Setting the connection up reads the catalogue: another program's
        // lock is not waited for there either.
        const EigeneVerbindung verbindung(ziel, DbZugriff::Lesen, [](QSqlDatabase &neu) {
            if (sqlite3 *h = schema::nativeHandle(neu))
                sqlite3_busy_timeout(h, 0);
        });
        if (!verbindung.ok()) {
            lauf.fehler = wache.erster().vorhanden()
                              ? wache.erster().meldung()
                              : QStringLiteral("Die Datenbank %1 lässt sich nicht öffnen.")
                                    .arg(QDir::toNativeSeparators(ziel.pfad()));
            lauf.voruebergehend = wache.gestoert();
            lauf.gesperrt = wache.erster().art == DbFehlerart::Gesperrt;
            return false;
        }
        lauf = ersterBlock(verbindung.db(), fest);
        return lauf.ok;
    });
    return lauf;
}

std::unique_ptr<Nachleser> RecordSource::neuerLeser() {
    const QString datei = m_db.databaseName();
    if (datei.isEmpty() || datei == QLatin1String(":memory:") ||
        datei.startsWith(QLatin1String("file::memory:")))
        return nullptr;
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
        // The reader waits for another program's lock as long as this
        // connection does.
        QSqlQuery w(m_db);
        if (SqlAusfuehren(w, QStringLiteral("PRAGMA busy_timeout")) && w.next())
            m_warteMs = w.value(0).toInt();
    }
    return std::make_unique<Nachleser>(
        EigeneVerbindung::Ziel{datei, m_db.connectOptions()},
        [this, wecker](Lieferung &&l) {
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
        },
        m_warteMs);
}

Nachleser *RecordSource::leser() {
    if (m_leser || m_ohneLeser)
        return m_leser.get();
    m_leser = neuerLeser();
    m_ohneLeser = !m_leser;
    if (m_leser)
        m_leser->vergiss(m_stand);
    return m_leser.get();
}

void RecordSource::zaehle() {
    if (m_laenge || m_zaehlt || !hatListe() || m_sql.empty() || !leser())
        return;
    if (!m_zaehler) {
        m_zaehler = neuerLeser();
        if (!m_zaehler)
            return;
    }
    m_zaehler->vergiss(m_abfrage);
    Leseauftrag a;
    a.stand = m_abfrage;
    a.sql = m_gelesen;
    a.zaehlen = true;
    m_zaehlt = true;
    m_zaehlFehler.clear();
    // A count holds a read for as long as it runs.
    if (m_leserSperrt)
        m_zaehlSperre.emplace();
    m_zaehler->auftrag(std::move(a));
    if (m_gekommen)
        m_gekommen(0, 0);
}

void RecordSource::frage(int ab, int anzahl, std::optional<Zeile> anker, Art art) {
    Leseauftrag a;
    a.stand = m_stand;
    a.sql = m_gelesen;
    a.ab = ab;
    a.anker = std::move(anker);
    a.anzahl = anzahl;
    // Where no statement is kept, a costly query run anew is read on (the
    // rows far from the screen are let go as they come).
    a.vorauslesen = true;
    m_liest = true;
    m_auftragArt = art;
    m_auftragAb = ab;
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

void RecordSource::frageWeiter(int anzahl) {
    std::optional<Zeile> anker;
    if (m_ankerGueltig)
        anker = m_anker;
    frage(m_bekannt, anzahl, std::move(anker), Art::Weiter);
}

bool RecordSource::frageFehlende(int von, int bis) {
    if (m_laenge)
        bis = std::min(bis, *m_laenge);
    int erste = -1;
    int letzte = -1;
    for (int r = std::max(0, von); r < bis; ++r) {
        const auto b = m_bloecke.find(r / kBlockSize);
        if (b == m_bloecke.end()) {
            // The whole block is missing.
            if (erste < 0)
                erste = r;
            letzte = std::min(bis, (r / kBlockSize + 1) * kBlockSize) - 1;
            r = letzte;
            continue;
        }
        if (!hat(r)) {
            if (erste < 0)
                erste = r;
            letzte = r;
        }
    }
    if (erste < 0)
        return false;
    // After the row before it, as the database gave it: that row held (a
    // reader's statement that stands there steps on), or an anchor kept
    // not far above.
    int ab = erste;
    std::optional<Zeile> anker;
    if (ab > 0 && hat(ab - 1)) {
        anker = rowValues(ab - 1);
    } else if (ab > 0 && ab == m_bekannt && m_ankerGueltig) {
        anker = m_anker;
    } else {
        // After the row kept as a place at or above the first row missing
        // (the list's first row at least): rows that came above it since
        // it was read move nothing.
        const auto m = m_marken.upper_bound(ab);
        if (m != m_marken.begin() && std::prev(m)->first >= ab - kMarkenAbstand) {
            const auto &[platz, zeile] = *std::prev(m);
            if (!hat(platz))
                lege(platz, Zeile(zeile));
            ab = platz + 1;
            anker = zeile;
        }
    }
    int anzahl = letzte + 1 - ab;
    // Read to the counted end: one row more tells whether rows came since.
    if (m_laenge && letzte + 1 >= *m_laenge)
        ++anzahl;
    frage(ab, anzahl, std::move(anker), Art::Fuellen);
    return true;
}

void RecordSource::pruefeFuellen() {
    if (m_liest || !m_fuellenOffen || m_sichtErste < 0 || !hatListe() || m_sql.empty())
        return;
    // A block above the screen and a few below it, whole blocks: scrolling
    // down finds its rows read, and a few rows scrolled ask for no rows of
    // their own.
    const int von = std::max(0, m_sichtErste - kBlockSize);
    const int bis = ((m_sichtLetzte + 1) / kBlockSize + 5) * kBlockSize;
    // Rows past those known only where they were jumped to.
    const int grenze = m_laenge ? *m_laenge : std::max(m_bekannt, m_sprungBis);
    if (!frageFehlende(von, std::min(bis, grenze)))
        m_fuellenOffen = false;
}

void RecordSource::sichtbar(int erste, int letzte) {
    if (erste < 0 || letzte < erste)
        return;
    // The same screen again asks nothing once its rows came; rows that
    // failed to come are asked for again.
    if (erste == m_sichtErste && letzte == m_sichtLetzte && !m_fuellenOffen && m_error.isEmpty())
        return;
    m_sichtErste = erste;
    m_sichtLetzte = letzte;
    m_fuellenOffen = true;
    // A read of rows far from the screen (the thumb dragged elsewhere
    // meanwhile) is broken off: the screen's rows come first.
    if (m_liest && m_auftragArt == Art::Fuellen &&
        (m_auftragAb > letzte + 4 * kBlockSize ||
         m_auftragAb + m_auftragAnzahl < erste - kBlockSize))
        neuerStand();
    pruefeFuellen();
}

void RecordSource::springe(int erste, int letzte) {
    if (erste < 0 || letzte < erste || !hatListe() || m_sql.empty())
        return;
    // As rows on screen, read whether rows up to them are known or not.
    m_sprungBis = letzte + 1;
    sichtbar(erste, letzte);
}

void RecordSource::halte(const std::vector<int> &zeilen) {
    m_gehalten.clear();
    for (int z : zeilen)
        if (z >= 0 && static_cast<int>(m_gehalten.size()) < kHoechstensGehalten)
            m_gehalten.insert(z);
}

bool RecordSource::hat(int row) const {
    if (row < 0)
        return false;
    const auto b = m_bloecke.find(row / kBlockSize);
    if (b == m_bloecke.end())
        return false;
    const size_t i = static_cast<size_t>(row % kBlockSize);
    return i < b->second.size() && !b->second[i].empty();
}

int RecordSource::gehalteneZeilen() const {
    int n = static_cast<int>(m_marken.size());
    for (const auto &[b, zeilen] : m_bloecke)
        n += static_cast<int>(zeilen.size());
    return n;
}

const std::vector<QVariant> &RecordSource::rowValues(int row) const {
    static const Zeile leer;
    if (!hat(row))
        return leer;
    return m_bloecke.at(row / kBlockSize)[static_cast<size_t>(row % kBlockSize)];
}

void RecordSource::lege(int index, Zeile &&z) {
    if (index % kMarkenAbstand == 0)
        m_marken[index] = z;
    std::vector<Zeile> &block = m_bloecke[index / kBlockSize];
    const size_t i = static_cast<size_t>(index % kBlockSize);
    if (block.size() <= i)
        block.resize(i + 1);
    block[i] = std::move(z);
}

void RecordSource::lasseLos() {
    if (static_cast<int>(m_bloecke.size()) <= m_fensterBloecke)
        return;
    // Around the screen, or where rows are read in order without one.
    const int mitte = m_sichtErste >= 0 ? (m_sichtErste + m_sichtLetzte) / 2 : m_bekannt - 1;
    const int lesend = m_liest ? (m_auftragAb + m_auftragZeilen) / kBlockSize : -1;
    std::vector<std::pair<int, int>> fern;  // distance, block
    for (const auto &[b, zeilen] : m_bloecke) {
        const int von = b * kBlockSize;
        const int bis = von + kBlockSize;
        if (b == lesend || (von < m_schutzBis && bis > m_schutzVon))
            continue;
        const auto g = m_gehalten.lower_bound(von);
        if (g != m_gehalten.end() && *g < bis)
            continue;
        fern.emplace_back(std::abs(von + kBlockSize / 2 - mitte), b);
    }
    std::sort(fern.begin(), fern.end(), std::greater<>());
    size_t zuViel = m_bloecke.size() - static_cast<size_t>(m_fensterBloecke);
    for (size_t i = 0; i < fern.size() && zuViel > 0; ++i, --zuViel)
        m_bloecke.erase(fern[i].second);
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
        for (Lieferung &l : post) {
            if (l.zaehlung)
                annehmenAnzahl(l);
            else
                annehmen(std::move(l));
        }
    }
    if (!m_liest && m_warteschleife)
        m_warteschleife->quit();
}

void RecordSource::annehmenAnzahl(const Lieferung &l) {
    if (l.stand != m_abfrage || !m_zaehlt)
        return;
    m_zaehlt = false;
    m_zaehlSperre.reset();
    if (!l.ok || !l.anzahl) {
        m_zaehlFehler = l.fehler;
    } else if (!m_laenge) {
        // Rows read past the count came since it was taken.
        m_laenge = std::max(static_cast<int>(std::min<qint64>(*l.anzahl, INT_MAX)), m_bekannt);
        // The screen may show rows not known before.
        m_fuellenOffen = true;
    }
    if (m_gekommen)
        m_gekommen(0, 0);
    pruefeFuellen();
}

void RecordSource::annehmen(Lieferung &&l) {
    // Rows of a state gone (a refresh, another query, a row written).
    if (l.stand != m_stand || !m_liest)
        return;
    m_runs += l.laeufe;
    // Why reading stopped, until it goes on.
    if (!l.ok)
        m_error = l.fehler;
    else if (!l.zeilen.empty() || l.ende)
        m_error.clear();
    if (m_fields.isEmpty() && l.ok)
        m_fields = l.felder;
    const int n = static_cast<int>(l.zeilen.size());
    const int bis = l.ab + n;
    if (n > 0) {
        if (bis >= m_bekannt) {
            m_anker = l.zeilen.back();
            m_ankerGueltig = true;
            m_bekannt = bis;
        }
        for (int i = 0; i < n; ++i)
            lege(l.ab + i, std::move(l.zeilen[static_cast<size_t>(i)]));
        m_auftragZeilen += n;
        // More rows than were counted: others came since.
        if (m_laenge && bis > *m_laenge && !l.ende)
            m_laenge.reset();
    }
    // A failed read keeps the rows read so far and is never the list's
    // end: the rows after them are read when next asked for.
    if (l.ende && n == 0 && l.ab > m_bekannt) {
        // Rows jumped to past those known are not there: the list ends
        // somewhere before them; its count tells where.
        m_sprungBis = 0;
        zaehle();
    } else if (l.ende) {
        m_laenge = bis;
        if (m_bekannt > bis) {
            // Rows counted or read before are gone since.
            m_bloecke.erase(m_bloecke.lower_bound((bis + kBlockSize - 1) / kBlockSize),
                            m_bloecke.end());
            if (bis % kBlockSize != 0)
                if (auto b = m_bloecke.find(bis / kBlockSize); b != m_bloecke.end())
                    b->second.resize(
                        std::min(b->second.size(), static_cast<size_t>(bis % kBlockSize)));
            m_marken.erase(m_marken.lower_bound(bis), m_marken.end());
            m_bekannt = bis;
            m_ankerGueltig = hat(bis - 1);
            if (m_ankerGueltig)
                m_anker = rowValues(bis - 1);
        }
    }
    if (l.letzte) {
        m_liest = false;
        m_sperre.reset();
        m_blocks += std::max(1, (m_auftragZeilen + kBlockSize - 1) / kBlockSize);
        m_auftragZeilen = 0;
        // A screen whose rows failed to come is read again when next
        // scrolled.
        if (!l.ok)
            m_fuellenOffen = false;
    }
    lasseLos();
    if (m_gekommen)
        m_gekommen(l.ab, bis);
    if (l.letzte)
        pruefeFuellen();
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
        // a moment (every row of a list to print) shows the hourglass.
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
    if (atEnd() || !hatListe() || m_liest || m_sql.empty())
        return false;
    m_angehalten = false;
    // Longer blocks the further down: fewer hand-overs.
    const int bloecke = std::min(32, 1 + m_bekannt / (8 * kBlockSize));
    frageWeiter(bloecke * kBlockSize);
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
    while (row >= rowCount() && !atEnd() && hatListe()) {
        if (!m_liest) {
            const int fehlen = row + 1 - rowCount();
            frageWeiter(std::min((fehlen + kBlockSize - 1) / kBlockSize, 32) * kBlockSize);
        }
        const int vorher = rowCount();
        warte();
        if (rowCount() == vorher && !m_liest && !atEnd())
            break;
    }
    return row < rowCount();
}

void RecordSource::fetchAll() {
    while (!atEnd() && hatListe()) {
        const int vorher = rowCount();
        if (!m_liest)
            frageWeiter(std::min(32, 1 + rowCount() / (8 * kBlockSize)) * kBlockSize);
        warte();
        if (rowCount() == vorher && !m_liest && !atEnd())
            break;
    }
}

bool RecordSource::fetchRange(int von, int bis) {
    bis = std::min(bis, von + m_fensterBloecke * kBlockSize / 2);
    m_schutzVon = von;
    m_schutzBis = bis;
    bool da = false;
    for (int versuch = 0; versuch < 4 && hatListe(); ++versuch) {
        warte();
        if (!frageFehlende(von, bis)) {
            da = true;
            break;
        }
        warte();
    }
    if (da && m_laenge && bis > *m_laenge)
        da = false;
    m_schutzVon = m_schutzBis = 0;
    return da;
}

QVariant RecordSource::value(int row, int field) const {
    if (field < 0 || field >= m_fields.size() || !hat(row))
        return QVariant();
    return rowValues(row)[static_cast<size_t>(field)];
}

void RecordSource::setValue(int row, int field, const QVariant &v) {
    if (field < 0 || field >= m_fields.size() || !hat(row))
        return;
    m_bloecke[row / kBlockSize][static_cast<size_t>(row % kBlockSize)][static_cast<size_t>(field)] =
        v;
}

void RecordSource::setRowValues(int row, const std::vector<QVariant> &values) {
    // A row let go meanwhile is read again as the database holds it now.
    if (hat(row))
        m_bloecke[row / kBlockSize][static_cast<size_t>(row % kBlockSize)] = values;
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
    if (row < 0 || row >= m_laenge.value_or(m_bekannt))
        return;
    // The rows after it move up by one.
    std::map<int, std::vector<Zeile>> bloecke;
    for (auto &[b, zeilen] : m_bloecke)
        for (size_t i = 0; i < zeilen.size(); ++i) {
            const int r = b * kBlockSize + static_cast<int>(i);
            if (r == row || zeilen[i].empty())
                continue;
            const int neu = r > row ? r - 1 : r;
            std::vector<Zeile> &block = bloecke[neu / kBlockSize];
            const size_t j = static_cast<size_t>(neu % kBlockSize);
            if (block.size() <= j)
                block.resize(j + 1);
            block[j] = std::move(zeilen[i]);
        }
    m_bloecke = std::move(bloecke);
    std::map<int, Zeile> marken;
    for (auto &[r, z] : m_marken)
        if (r != row)
            marken.emplace(r > row ? r - 1 : r, std::move(z));
    m_marken = std::move(marken);
    std::set<int> gehalten;
    for (int r : m_gehalten)
        if (r != row)
            gehalten.insert(r > row ? r - 1 : r);
    m_gehalten = std::move(gehalten);
    if (row < m_bekannt) {
        --m_bekannt;
        if (row == m_bekannt)
            m_ankerGueltig = false;
    }
    if (m_laenge)
        --*m_laenge;
    nachSchreiben();
}

void RecordSource::appendRow(const std::vector<QVariant> &values) {
    std::vector<QVariant> z = values;
    z.resize(static_cast<size_t>(m_fields.size()));
    const int index = m_laenge.value_or(m_bekannt);
    lege(index, std::move(z));
    m_bekannt = std::max(m_bekannt, index + 1);
    if (m_laenge)
        ++*m_laenge;
    nachSchreiben();
}

void RecordSource::nachSchreiben() {
    // The rows after those read follow from the database as it is now: a
    // write may have changed rows not read yet (another row's field the
    // query shows, rows taken with it). A block on its way is asked for
    // again.
    const int anzahl = std::max(kBlockSize, m_auftragAnzahl - m_auftragZeilen);
    const bool weiter = m_liest;
    const Art art = m_auftragArt;
    neuerStand();
    if (!weiter)
        return;
    if (art == Art::Weiter && !atEnd()) {
        frageWeiter(anzahl);
    } else {
        m_fuellenOffen = true;
        pruefeFuellen();
    }
}

}  // namespace views

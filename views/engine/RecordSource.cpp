#include "views/engine/RecordSource.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <cstdlib>

#include "platform/Hintergrund.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Importsperre.h"
#include "sitedb/Schema.h"
#include "views/engine/EngineLog.h"

Q_LOGGING_CATEGORY(lcEngine, "corvane.views.engine")

namespace views {

const QString RecordSource::kConnectionName = QStringLiteral("Data1");

RecordSource::RecordSource() = default;

RecordSource::~RecordSource() {
    clear();
    if (m_ownConnection) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConnectionName);
    }
}

bool RecordSource::setDatabase(const QString &path) {
    clear();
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
    QString fehler;
    if (!m_db.open() || !schema::configureConnection(m_db, false, &fehler)) {
        m_error = fehler.isEmpty() ? DB_Fehler(m_db.lastError()).meldung() : fehler;
        qCWarning(lcEngine) << "table connection to" << path << "not opened:" << m_error;
        m_db.close();
        return false;
    }
    return true;
}

void RecordSource::setConnection(const QSqlDatabase &db) {
    clear();
    m_db = db;
}

void RecordSource::clear() {
    m_fields.clear();
    m_rows.clear();
    m_anker.clear();
    m_ankerGueltig = false;
    m_atEnd = true;
    m_blocks = 0;
    m_runs = 0;
}

bool RecordSource::refresh() {
    return refresh(vorlesen(m_sql));
}

bool RecordSource::refresh(Lauf vorab) {
    clear();
    m_error.clear();
    if (m_sql.empty())
        return true;
    m_runs = 1;
    m_error = vorab.fehler;
    if (!vorab.ok)
        return false;
    m_fields = vorab.felder;
    uebernimm(vorab, 0);
    return true;
}

RecordSource::Lauf RecordSource::vorlesen(const SqlDef &sql) const {
    Lauf lauf;
    if (sql.empty())
        return lauf;
    if (!m_db.isOpen()) {
        lauf.fehler = QStringLiteral("no database");
        return lauf;
    }
    const QString datei = m_db.databaseName();
    if (!sql.imHintergrund || datei.isEmpty() || datei == QLatin1String(":memory:"))
        return lese(m_db, sql, 0, kBlockSize, false);
    const EigeneVerbindung::Ziel ziel{datei, m_db.connectOptions()};
    // A refresh of the view in the middle would run this again.
    const Importsperre sperre;
    platform::imHintergrund([&](platform::Arbeitsstand &) {
        // Made, used and let go on the work's thread alone; the table's
        // connection stays the window thread's.
        const EigeneVerbindung verbindung(ziel);
        if (!verbindung.ok()) {
            lauf.fehler = QStringLiteral("no connection of its own to %1").arg(datei);
            return false;
        }
        lauf = lese(verbindung.db(), sql, 0, kBlockSize, false);
        return lauf.ok;
    });
    return lauf;
}

RecordSource::Lauf RecordSource::lies(int offset, int mindestens, bool vorauslesen) {
    ++m_runs;
    Lauf lauf = lese(m_db, m_sql, offset, mindestens, vorauslesen);
    if (!lauf.fehler.isEmpty())
        m_error = lauf.fehler;
    if (lauf.ok && m_fields.isEmpty())
        m_fields = lauf.felder;
    return lauf;
}

RecordSource::Lauf RecordSource::lese(QSqlDatabase db, const SqlDef &sql, int offset,
                                      int mindestens, bool vorauslesen) {
    Lauf lauf;
    QVariantList werte;
    QStringList fehlend;
    const QString text = sql.positional(&werte, &fehlend);
    if (!fehlend.isEmpty()) {
        lauf.fehler = QStringLiteral("no value for :%1").arg(fehlend.join(QStringLiteral(", :")));
        qCWarning(lcEngine) << lauf.fehler;
        return lauf;
    }
    werte << offset;
    QElapsedTimer uhr;
    uhr.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!SqlAusfuehren(q, text + QStringLiteral(" LIMIT -1 OFFSET ?"), werte)) {
        lauf.fehler = DB_Fehler(q.lastError()).meldung();
        qCWarning(lcEngine) << "view query failed:" << lauf.fehler << text;
        return lauf;
    }
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        lauf.felder << rec.fieldName(i);
    const int n = static_cast<int>(lauf.felder.size());
    int bis = mindestens;
    qint64 vorausBisMs = 0;
    while (static_cast<int>(lauf.zeilen.size()) < bis) {
        if (vorausBisMs > 0 && static_cast<int>(lauf.zeilen.size()) >= mindestens &&
            uhr.elapsed() >= vorausBisMs)
            break;
        if (!q.next()) {
            lauf.ende = true;
            if (q.lastError().isValid()) {
                lauf.fehler = DB_Fehler(q.lastError()).meldung();
                qCWarning(lcEngine) << "reading the view's rows stopped:" << lauf.fehler;
            }
            break;
        }
        if (vorauslesen && lauf.zeilen.empty() && uhr.elapsed() >= kCostlyMs) {
            bis = std::max(bis, kReadAhead);
            vorausBisMs = 2 * uhr.elapsed();
        }
        Zeile zeile(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            zeile[static_cast<size_t>(i)] = q.value(i);
        lauf.zeilen.push_back(std::move(zeile));
    }
    // The statement is done: the connection holds no read from here on.
    q.finish();
    lauf.ok = true;
    return lauf;
}

void RecordSource::uebernimm(Lauf &lauf, int ab) {
    const int neu = static_cast<int>(lauf.zeilen.size()) - ab;
    if (neu > 0) {
        m_anker = lauf.zeilen.back();
        m_ankerGueltig = true;
        for (int i = ab; i < static_cast<int>(lauf.zeilen.size()); ++i)
            m_rows.push_back(std::move(lauf.zeilen[static_cast<size_t>(i)]));
    }
    m_blocks += std::max(1, (std::max(0, neu) + kBlockSize - 1) / kBlockSize);
    m_atEnd = lauf.ende;
}

namespace {

// Index of the row equal to `anker` nearest to `erwartet`; -1 for none.
int naechster(const std::vector<std::vector<QVariant>> &zeilen, const std::vector<QVariant> &anker,
              int erwartet) {
    int bester = -1;
    for (int i = 0; i < static_cast<int>(zeilen.size()); ++i)
        if (zeilen[static_cast<size_t>(i)] == anker &&
            (bester < 0 || std::abs(i - erwartet) < std::abs(bester - erwartet)))
            bester = i;
    return bester;
}

}  // namespace

bool RecordSource::liesNachAnker(int anzahl, Lauf &lauf, int &ab) {
    const int start = rowCount();
    // Unless rows came or went above it, the last row read comes first;
    // otherwise it is looked for around its old place.
    int von = start - 1;
    int weite = 0;
    for (int versuch = 0; versuch < 3; ++versuch) {
        lauf = lies(von, anzahl + 2 * weite + 1, true);
        if (!lauf.ok)
            return true;
        const int i = naechster(lauf.zeilen, m_anker, start - 1 - von);
        if (i >= 0) {
            ab = i + 1;
            return true;
        }
        if (von == 0 && lauf.ende)
            break;
        weite = versuch == 0 ? 4 * kBlockSize : 32 * kBlockSize;
        von = std::max(0, start - 1 - weite);
    }
    return false;
}

int RecordSource::liesWeiter(int anzahl) {
    if (m_atEnd || m_fields.isEmpty() || anzahl <= 0)
        return 0;
    const int vorher = rowCount();
    Lauf lauf;
    int ab = 0;
    if (!m_ankerGueltig || !liesNachAnker(anzahl, lauf, ab)) {
        if (m_ankerGueltig)
            qCInfo(lcEngine) << "last row read is gone; the rows go on from row" << vorher;
        ab = 0;
        lauf = lies(vorher, anzahl, true);
    }
    if (!lauf.ok) {
        // The rows read so far stay; there are no more.
        m_atEnd = true;
        return 0;
    }
    uebernimm(lauf, ab);
    return rowCount() - vorher;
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

int RecordSource::fetchMore() {
    // Longer blocks the further down: fewer runs of the query.
    const int bloecke = std::min(32, 1 + rowCount() / (8 * kBlockSize));
    return liesWeiter(bloecke * kBlockSize);
}

bool RecordSource::fetchUpTo(int row) {
    // Rows that came above the last one read take places of the ones asked
    // for: reading goes on until the row is there.
    while (row >= rowCount() && !m_atEnd) {
        const int fehlen = row + 1 - rowCount();
        if (liesWeiter((fehlen + kBlockSize - 1) / kBlockSize * kBlockSize) == 0)
            break;
    }
    return row < rowCount();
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
    s.values = m_sql.values;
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
}

void RecordSource::appendRow(const std::vector<QVariant> &values) {
    std::vector<QVariant> z = values;
    z.resize(static_cast<size_t>(m_fields.size()));
    m_rows.push_back(std::move(z));
}

}  // namespace views

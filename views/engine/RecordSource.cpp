#include "views/engine/RecordSource.h"

#include <QSqlError>
#include <QSqlRecord>

#include "sitedb/Datenbank.h"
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
        m_error = fehler.isEmpty() ? m_db.lastError().text() : fehler;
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
    m_query.reset();
    m_fields.clear();
    m_rows.clear();
    m_atEnd = true;
    m_blocks = 0;
}

bool RecordSource::refresh() {
    clear();
    m_error.clear();
    if (m_sql.empty())
        return true;
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("no database");
        return false;
    }
    QVariantList werte;
    QStringList fehlend;
    const QString text = m_sql.positional(&werte, &fehlend);
    if (!fehlend.isEmpty()) {
        m_error = QStringLiteral("no value for :%1").arg(fehlend.join(QStringLiteral(", :")));
        qCWarning(lcEngine) << m_error;
        return false;
    }
    m_query = std::make_unique<QSqlQuery>(m_db);
    m_query->setForwardOnly(true);
    if (!SqlAusfuehren(*m_query, text, werte)) {
        m_error = m_query->lastError().text();
        qCWarning(lcEngine) << "view query failed:" << m_error << text;
        m_query.reset();
        return false;
    }
    const QSqlRecord rec = m_query->record();
    for (int i = 0; i < rec.count(); ++i)
        m_fields << rec.fieldName(i);
    m_atEnd = false;
    fetchMore();
    return true;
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
    if (m_atEnd || !m_query)
        return 0;
    const int n = m_fields.size();
    int neu = 0;
    while (neu < kBlockSize) {
        if (!m_query->next()) {
            m_atEnd = true;
            if (m_query->lastError().isValid()) {
                m_error = m_query->lastError().text();
                qCWarning(lcEngine) << "reading the view's rows stopped:" << m_error;
            }
            // The statement is done; free it so the connection holds no read.
            m_query.reset();
            break;
        }
        std::vector<QVariant> zeile(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            zeile[static_cast<size_t>(i)] = m_query->value(i);
        m_rows.push_back(std::move(zeile));
        ++neu;
    }
    ++m_blocks;
    return neu;
}

bool RecordSource::fetchUpTo(int row) {
    while (row >= rowCount() && !m_atEnd)
        fetchMore();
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

void RecordSource::removeRow(int row) {
    if (row >= 0 && row < rowCount())
        m_rows.erase(m_rows.begin() + row);
}

void RecordSource::appendRow(const std::vector<QVariant> &values) {
    std::vector<QVariant> z = values;
    z.resize(static_cast<size_t>(m_fields.size()));
    m_rows.push_back(std::move(z));
}

}  // namespace views

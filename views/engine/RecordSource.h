#pragma once
// The rows of the table (the data control): the view's query on the table's
// own connection to the site database, fetched lazily in blocks. There is no
// row count up front; a row's index is its bookmark until the next refresh.
// Every field of the result can be read, shown or not.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

#include "views/engine/ViewDef.h"

namespace views {

class RecordSource {
public:
    // Rows fetched per block.
    static constexpr int kBlockSize = 128;
    // Name of the table's connection.
    static const QString kConnectionName;

    RecordSource();
    ~RecordSource();
    RecordSource(const RecordSource &) = delete;
    RecordSource &operator=(const RecordSource &) = delete;

    // Opens the table's connection on the database file `path` (set up as the
    // program's connection: collation, foreign keys); the rows are emptied.
    // False, with the reason logged, when it cannot be opened.
    bool setDatabase(const QString &path);
    // Uses an already open connection instead (tests, tools).
    void setConnection(const QSqlDatabase &db);
    QSqlDatabase database() const { return m_db; }
    bool isOpen() const { return m_db.isOpen(); }

    // The record source; refresh() runs it.
    void setSql(const SqlDef &sql) { m_sql = sql; }
    const SqlDef &sql() const { return m_sql; }

    // Runs the query again: the rows read so far are dropped and the first
    // block is fetched. False when the query failed: then there are no rows
    // and no fields, and lastError() tells why.
    bool refresh();
    // Forgets the query's rows and the statement.
    void clear();
    QString lastError() const { return m_error; }

    QStringList fieldNames() const { return m_fields; }
    // Index of field `name` (case-insensitive; "Table.Field" also matches a
    // field "Field" when no field has that full name), -1 when absent.
    int fieldIndex(const QString &name) const;

    // Rows fetched so far; more may follow until atEnd().
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool atEnd() const { return m_atEnd; }
    // Fetches the next block; returns the number of rows added.
    int fetchMore();
    // Fetches until row `row` is there or the end is reached.
    bool fetchUpTo(int row);
    // Blocks fetched since the last refresh.
    int blocksFetched() const { return m_blocks; }

    QVariant value(int row, int field) const;
    void setValue(int row, int field, const QVariant &v);
    const std::vector<QVariant> &rowValues(int row) const { return m_rows.at(row); }
    void setRowValues(int row, const std::vector<QVariant> &values) { m_rows.at(row) = values; }
    // Row `row` is gone (after a deletion); later bookmarks move up.
    void removeRow(int row);
    // A row that was inserted through the table is kept at the end.
    void appendRow(const std::vector<QVariant> &values);

private:
    SqlDef m_sql;
    QSqlDatabase m_db;
    bool m_ownConnection = false;
    std::unique_ptr<QSqlQuery> m_query;
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    bool m_atEnd = true;
    int m_blocks = 0;
    QString m_error;
};

}  // namespace views

#pragma once
// The decoders' logging category and their one way to run a statement.
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

Q_DECLARE_LOGGING_CATEGORY(lcDecoding)

namespace decoding {

// Runs `sql` with `werte` bound in their order through SqlAusfuehren. A
// failure is logged with the statement and the database's reason; the caller
// decides what the user is told.
bool sql(QSqlQuery &q, const QString &sql, const QVariantList &werte = {});

}  // namespace decoding

#include "decoding/DecodingLog.h"

#include <QSqlError>

#include "sitedb/Datenbank.h"

Q_LOGGING_CATEGORY(lcDecoding, "corvane.decoding")

namespace decoding {

bool sql(QSqlQuery &q, const QString &sql, const QVariantList &werte) {
    if (SqlAusfuehren(q, sql, werte))
        return true;
    qCWarning(lcDecoding).noquote() << "statement failed:" << sql << "-" << q.lastError().text();
    return false;
}

}  // namespace decoding

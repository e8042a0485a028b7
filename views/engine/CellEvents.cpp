// The table's per-cell events answered from the shown view: unbound values,
// formatted texts, colours and tips.
#include <QSqlQuery>

#include "platform/Progress.h"
#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "views/engine/CellRules.h"
#include "views/engine/GridModel.h"
#include "views/engine/TableEngine.h"

namespace views {

// Three answers are told apart: the stored mode, an empty string for a row whose TaktModus is
// NULL, and an invalid QVariant when no row exists. They are kept in m_taktCache by sensor and
// Julian day, so a repeated call with the same pair needs no query while its entry stays.
QVariant TableEngine::taktModusAm(qint32 sensorId, const QDate &tag) {
    const QPair<qint32, qint64> key(sensorId, tag.toJulianDay());
    auto it = m_taktCache.constFind(key);
    if (it != m_taktCache.constEnd())
        return *it;
    ++m_taktAbfragen;
    QSqlQuery q(db());
    QVariant modus;
    if (SqlAusfuehren(q,
                      QStringLiteral("SELECT TaktModus FROM SensorStat "
                                     "WHERE Sensor_ID = ? AND Datum = ?"),
                      {sensorId, statistikTag(tag)})) {
        if (q.next())
            modus = q.value(0).isNull() ? QVariant(QString()) : q.value(0);
        // "No row" is remembered as well, but a failed query is not, so the next call for that day
        // asks the database again.
        m_taktCache.insert(key, modus);
    }
    return modus;
}

namespace {

// CellKontext keeps a reference to `st`, so a context must not outlive the view state it was made
// from. The callers here build one for each call.
CellKontext kontext(const ViewState &st, const TabellenOptionen &opt) {
    CellKontext k{st};
    k.bOptRunden = opt.bOptRunden;
    k.skrit = auswahl().Skrit;
    return k;
}

}  // namespace

QVariant TableEngine::unboundColumnFetch(const RowRef &row, int col) {
    CellKontext k = kontext(m_state, m_optionen);
    // Only this event sets the callback. The contexts for texts, styles and tips leave it empty,
    // and calling an empty std::function throws, so a rule used there must test it first.
    k.taktModus = [this](qint32 s, const QDate &d) { return taktModusAm(s, d); };
    return Grid_UnboundColumnFetch(k, row, col);
}

QString TableEngine::formatText(const RowRef &row, int col, const QVariant &value) {
    return Grid_FormatText(kontext(m_state, m_optionen), row, col, value);
}

CellStyle TableEngine::fetchCellStyle(const RowRef &row, int col) {
    return Grid_FetchCellStyle(kontext(m_state, m_optionen), row, col);
}

QString TableEngine::fetchCellTips(const RowRef &row, int col) {
    if (platform::progress().isVisible())
        return QString();
    // A cell that could be edited but for the record its row lacks.
    if (!row.isNewRow() && m_model->allowUpdate() && !m_model->column(col).locked &&
        m_model->hasNoRecord(row.row(), col))
        return m_state.GridTyp == 7 || m_state.GridTyp == 8
                   ? QStringLiteral("Zu diesem Messpunkt ist kein Messwert gespeichert: die "
                                    "Zeile kann nicht bearbeitet werden.")
                   : QStringLiteral("Zu dieser Zeile ist kein Datensatz gespeichert: sie kann "
                                    "nicht bearbeitet werden.");
    return Grid_FetchCellTips(kontext(m_state, m_optionen), row, col);
}

}  // namespace views

/*
 * Asks SQLite how it would run a query and judges the answer by the wording of its detail lines.
 * The plan is made first and holds the lines, the query's text and a possible error; the checks
 * then only read these. Finding a table under its alias takes the query's text as well as the
 * lines, so both must belong to the same query.
 */
#include "testsupport/QueryPlan.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace testsupport {

QueryPlan QueryPlan::of(QSqlDatabase db, const views::SqlDef &sql) {
    QueryPlan p;
    p.sqlText = sql.text;
    QVariantList werte;
    QStringList fehlend;
    const QString text = sql.positional(&werte, &fehlend);
    QSqlQuery q(db);
    // A missing value stops here, before the database is asked. A failed prepare also keeps exec()
    // from running, so lastError() still tells of the prepare.
    bool ok = fehlend.isEmpty() && q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + text);
    for (const QVariant &v : werte)
        q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok) {
        p.error = fehlend.isEmpty() ? q.lastError().text()
                                    : QStringLiteral("no value for ") + fehlend.join(", ");
        return p;
    }
    // A row is id, parent, an unused column and the detail text, hence column 3.
    while (q.next())
        p.details << q.value(3).toString();
    return p;
}

bool QueryPlan::scansWithoutIndex(const QString &table) const {
    // A plan line names a table by its alias where the query gives one
    // ("MP_MW w" or "MP_MW AS w" shows as "SCAN w"). An automatic index is
    // built over the whole table first, so it counts as no index.
    QStringList namen{table};
    const QRegularExpression alias(QStringLiteral("\\b%1\\s+(?:AS\\s+)?([A-Za-z_][A-Za-z_0-9]*)")
                                       .arg(QRegularExpression::escape(table)),
                                   QRegularExpression::CaseInsensitiveOption);
    // In "FROM MP_MW WHERE" the pattern captures WHERE as if it were an alias; these words are
    // dropped.
    static const QStringList keinAlias = {"ON",    "WHERE", "LEFT",  "INNER", "RIGHT", "JOIN",
                                          "GROUP", "ORDER", "CROSS", "USING", "LIMIT", "UNION"};
    for (auto it = alias.globalMatch(sqlText); it.hasNext();) {
        const QString a = it.next().captured(1);
        if (!keinAlias.contains(a, Qt::CaseInsensitive))
            namen << a;
    }
    const QRegularExpression zeile(QStringLiteral("^(?:SCAN|SEARCH) (\\S+)(.*)$"));
    for (const QString &d : details) {
        const auto m = zeile.match(d);
        if (!m.hasMatch() || !namen.contains(m.captured(1), Qt::CaseInsensitive))
            continue;
        const QString rest = m.captured(2);
        // A search by the rowid ("USING INTEGER PRIMARY KEY") is a key look-up.
        if (rest.contains(QStringLiteral("INTEGER PRIMARY KEY")))
            continue;
        // "SCAN w" gives true, "SCAN w USING COVERING INDEX i" goes on to the next line, "SEARCH w
        // USING AUTOMATIC COVERING INDEX" gives true.
        if (!rest.contains(QStringLiteral("INDEX")) || rest.contains(QStringLiteral("AUTOMATIC")))
            return true;
    }
    return false;
}

bool QueryPlan::sortsAll() const {
    // A sort of just the last terms, within an order an index already gives, is worded differently
    // and does not count.
    for (const QString &d : details)
        if (d.startsWith(QStringLiteral("USE TEMP B-TREE FOR ORDER BY")))
            return true;
    return false;
}

::testing::AssertionResult QueryPlan::readingsThroughIndex(const QStringList &tables) const {
    // Comes first because a failed plan has no lines, and both checks below would pass on it.
    if (!error.isEmpty())
        return ::testing::AssertionFailure() << "no plan: " << error.toStdString();
    for (const QString &t : tables)
        if (scansWithoutIndex(t))
            return ::testing::AssertionFailure() << t.toStdString() << " scanned:\n" << *this;
    if (sortsAll())
        return ::testing::AssertionFailure() << "whole result sorted:\n" << *this;
    return ::testing::AssertionSuccess();
}

std::ostream &operator<<(std::ostream &os, const QueryPlan &p) {
    for (const QString &d : p.details)
        os << "  " << d.toStdString() << "\n";
    if (!p.error.isEmpty())
        os << "  error: " << p.error.toStdString() << "\n";
    return os;
}

}  // namespace testsupport

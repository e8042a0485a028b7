/*
 * Runs the shown query once and copies its rows into memory as texts, so that reports can go back
 * and forth over them without the database. The query's named values become positional ones before
 * it runs, and columns are matched to ReportRow members by name. A failure at the start or midway
 * leaves no rows, only its reason. The test for a series condition resolves the placeholders in
 * the same way but runs nothing.
 */
#include "printing/ReportRows.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "sitedb/Datenbank.h"
#include "views/engine/ViewDef.h"

namespace {

const QString kSeries = QStringLiteral("MessreiheID");

views::SqlDef toSqlDef(const ShownQuery &query) {
    views::SqlDef def;
    def.text = query.sql;
    for (const auto &[name, value] : query.values)
        def.values.push_back(views::BoundValue::fixed(name, value));
    return def;
}

// A column the query does not deliver has index -1 and reads as empty, just like a Null.
QString text(const QSqlQuery &q, int index) {
    if (index < 0)
        return QString();
    const QVariant v = q.value(index);
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

ReportRows Lies_ReportRows(const ShownQuery &query, const QSqlDatabase &db) {
    ReportRows out;
    // No query or a closed database gives no rows and leaves fehler unset, the same result as a
    // table without rows.
    if (query.empty() || !db.isOpen())
        return out;
    QVariantList werte;
    const QString sql = toSqlDef(query).positional(&werte);
    QSqlQuery q(db);
    // Must be set before the query runs; the rows are read once, in order, so none need to be
    // cached for going back.
    q.setForwardOnly(true);
    if (!SqlAusfuehren(q, sql, werte)) {
        out.fehler = DB_Fehler(q);
        return out;
    }
    const QSqlRecord rec = q.record();
    struct Slot {
        const char *name;
        QString ReportRow::*member;
    };
    static const Slot kFelder[] = {
        {"Nummer", &ReportRow::Nummer},
        {"Typ", &ReportRow::Typ},
        {"Ort", &ReportRow::Ort},
        {"Meter", &ReportRow::Meter},
        {"Section", &ReportRow::Section},
        {"DN", &ReportRow::DN},
        {"ID", &ReportRow::ID},
        {"Kan1E", &ReportRow::Kan1E},
        {"Kan1A", &ReportRow::Kan1A},
        {"Kan1AC", &ReportRow::Kan1AC},
        {"Kan2E", &ReportRow::Kan2E},
        {"Kan2A", &ReportRow::Kan2A},
        {"StromE", &ReportRow::StromE},
        {"StromA", &ReportRow::StromA},
        {"StromD", &ReportRow::StromD},
        {"MikE", &ReportRow::MikE},
        {"MikA", &ReportRow::MikA},
        {"Res", &ReportRow::Res},
        {"Kommentar", &ReportRow::Kommentar},
    };
    // Column positions are looked up once here, not again for each row.
    std::vector<std::pair<int, QString ReportRow::*>> index;
    for (const Slot &s : kFelder)
        index.emplace_back(rec.indexOf(QLatin1String(s.name)), s.member);
    // next() returns false at the end and on a read error alike, so the check after the loop has
    // to stay.
    while (q.next()) {
        ReportRow row;
        for (const auto &[i, member] : index)
            row.*member = text(q, i);
        out.rows.push_back(std::move(row));
    }
    // The rows read before a row that could not be read are not all there
    // are.
    if (!SqlZuEnde(q)) {
        out.rows.clear();
        out.fehler = DB_Fehler(q);
    }
    return out;
}

ReportRows Lies_ReportRows(const ShownQuery &query) {
    return Lies_ReportRows(query, dbMain());
}

bool hatMessreiheBedingung(const ShownQuery &query) {
    views::SqlDef def;
    def.text = query.sql;
    QVariantList ordered;
    QStringList missing;
    // No values are handed to def, so a placeholder shows up as missing even when query.values
    // holds a value for it.
    def.positional(&ordered, &missing);
    return missing.contains(kSeries, Qt::CaseInsensitive);
}

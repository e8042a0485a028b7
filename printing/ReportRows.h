#pragma once
// The rows of the table shown, read once for a report: the shown query run
// on the site database and every row kept with the fields the reports use,
// a Null field as an empty text. A row's position is its cursor.
#include <QSqlDatabase>
#include <QString>

#include <vector>

#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"

struct ReportRow {
    QString Nummer, Typ, Ort;
    QString Meter;    // position along the pipeline in metres
    QString Section;  // empty or 0 none, 1 "U", 2 "S", 3 "N"
    QString DN;       // nominal diameter in mm
    QString ID;
    QString Kan1E, Kan1A, Kan1AC, Kan2E, Kan2A;  // V
    QString StromE, StromA, StromD;              // mA
    QString MikE, MikA;
    QString Res;
    QString Kommentar;
};

struct ReportRows {
    std::vector<ReportRow> rows;
    // Why the rows could not be read (a lock, a read the disk refused, a
    // query that cannot run): then there are none, and no report is made
    // of them. None when they were read to their end.
    DbFehler fehler;

    int count() const { return static_cast<int>(rows.size()); }
    bool empty() const { return rows.empty(); }
    const ReportRow &at(int cursor) const { return rows.at(static_cast<size_t>(cursor)); }
};

// Runs `query` on `db` and reads all its rows. A query that cannot be opened,
// or whose rows cannot all be read, gives no rows and says why (`fehler`).
ReportRows Lies_ReportRows(const ShownQuery &query, const QSqlDatabase &db);
ReportRows Lies_ReportRows(const ShownQuery &query);  // on dbMain

// Whether the query restricts its rows to one series (binds ":MessreiheID").
bool hatMessreiheBedingung(const ShownQuery &query);

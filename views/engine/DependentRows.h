#pragma once
// The rows of other tables that hang on an area, a protected object, a
// measuring point or a sensor. Deleting one of these with "all its ..."
// removes them in the deletion's own transaction, so no orphan rows stay.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace views {

enum class Abhaengig {
    Bereich,       // its types, objects, everything of their points and its series
    Schutzobjekt,  // its points, everything of them and its series
    Messpunkt,     // its values, sensor links, limits and watchdogs
    Sensor,        // its readings, statistics, programming record and links
};

// Deletes what hangs on the row `id` of kind `art` (not the row itself) on
// `db`; the caller holds the transaction. The series of an area or object
// are those whose values all lie at its points; a series with values
// elsewhere as well stays with those. False, with `fehler`, when a statement
// failed.
bool loescheAbhaengige(QSqlDatabase db, Abhaengig art, const QVariant &id, QString *fehler);

}  // namespace views

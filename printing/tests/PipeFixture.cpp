/*
 * Fills a test database with one object, two measurement series and three points that have values
 * in both, then makes that object the current selection. The constructor does all of this and
 * keeps in m_ok whether the inserts of object, series, points and values succeeded, so a test asks
 * ok() before it relies on the ids. query() builds the statement that joins the points with the
 * values of one series, and ohneKommentar() rewrites the object row and selects it anew.
 */
#include "printing/tests/PipeFixture.h"

#include <QSqlQuery>
#include <QVariantMap>

#include "sitedb/Lookups.h"
#include "sitedb/Selection.h"

namespace printing_test {

namespace {

// An empty QVariant stands for a missing value and is not the same as zero: point 2 has stromA 0,
// which gives a difference of 7 - 0 = 7 mA, while points 1 and 3 have no currents at all.
struct Punktdaten {
    const char *nummer, *typ;
    double meter;
    int section;
    QVariant dn;
    double ein, aus;
    QVariant stromE, stromA, res, ort, kommentar;
};

}  // namespace

PipeFixture::PipeFixture() {
    // Without a database objektId and punkt stay 0, m_ok stays false and the selection is left
    // alone.
    if (!db.ok())
        return;
    const qint32 bereich = db.addBereich(QStringLiteral("Nord"));
    objektId =
        db.insert(QStringLiteral("Schutzobjekte"),
                  {{QStringLiteral("E_ID"), bereich},
                   {QStringLiteral("Name"), QStringLiteral("Leitung Nord")},
                   {QStringLiteral("Kommentar"), QStringLiteral("Leitung Nord, 4711, Teil 2")},
                   {QStringLiteral("Skrit"), 850}});
    const bool reihen =
        db.insert(QStringLiteral("Messreihen"),
                  {{QStringLiteral("ID"), 7},
                   {QStringLiteral("Titel"), QString::fromUtf8("Frühjahr")},
                   {QStringLiteral("Datum"), QStringLiteral("2024-04-15 00:00:00")}}) &&
        db.insert(QStringLiteral("Messreihen"),
                  {{QStringLiteral("ID"), 8},
                   {QStringLiteral("Titel"), QStringLiteral("Herbst")},
                   {QStringLiteral("Datum"), QStringLiteral("2024-10-10 00:00:00")}});
    const Punktdaten punkte[3] = {
        {"1", "ST", 3456, 1, 100, -1.25, -1.00, {}, {}, 850, QStringLiteral("Nord"), {}},
        {"2", "LA", 3556, 0, {}, -1.50, -1.00, 7, 0, 1500, {}, QStringLiteral("Einspeisung")},
        {"3", "ST", 3756, 3, {}, -1.00, -0.75, {}, {}, {}, {}, {}},
    };
    bool alle = objektId && reihen;
    for (int i = 0; i < 3; ++i) {
        const Punktdaten &p = punkte[i];
        // Stored under the point number, so punkt[1] to punkt[3] are in use and punkt[0] stays 0.
        punkt[i + 1] = db.insert(QStringLiteral("Messpunkte"),
                                 {{QStringLiteral("SO_ID"), objektId},
                                  {QStringLiteral("Nummer"), QString::fromLatin1(p.nummer)},
                                  {QStringLiteral("Typ"), QString::fromLatin1(p.typ)},
                                  {QStringLiteral("Meter"), p.meter},
                                  {QStringLiteral("Section"), p.section},
                                  {QStringLiteral("DN"), p.dn},
                                  {QStringLiteral("Ort"), p.ort}});
        // The spring series lies 0.05 V more positive.
        for (int series : {7, 8}) {
            // Point 1 thus gets Ein -1.25 + 0.05 = -1.20 V in series 7 and -1.25 V in series 8.
            const double shift = series == 7 ? 0.05 : 0.0;
            // After the first failure the && skips the remaining value rows, and no value row is
            // tried for a point whose own insert gave 0.
            alle = alle && punkt[i + 1] &&
                   db.insert(QStringLiteral("MP_MW"),
                             {{QStringLiteral("MP_ID"), punkt[i + 1]},
                              {QStringLiteral("MessreiheID"), series},
                              {QStringLiteral("Datum"),
                               series == 7 ? QStringLiteral("2024-04-15 10:00:00")
                                           : QStringLiteral("2024-10-10 10:00:00")},
                              {QStringLiteral("Messtyp"), 1},
                              {QStringLiteral("Kan1E"), p.ein + shift},
                              {QStringLiteral("Kan1A"), p.aus + shift},
                              {QStringLiteral("StromE"), p.stromE},
                              {QStringLiteral("StromA"), p.stromA},
                              {QStringLiteral("Res"), p.res},
                              {QStringLiteral("Kommentar"), p.kommentar}});
        }
    }
    m_ok = alle;
    waehle();
}

ShownQuery PipeFixture::query(int series) const {
    ShownQuery q;
    // The series condition belongs to the join: in the WHERE clause it would drop the points that
    // have no values in this series, whereas here they stay with NULL values.
    q.sql = QStringLiteral(
        "SELECT P.ID, P.Nummer, P.Typ, P.Meter, P.Ort, P.DN, P.Section, W.Kan1E, W.Kan1A, "
        "W.Kan1AC, W.Kan2E, W.Kan2A, W.StromE, W.StromA, "
        "CASE WHEN W.StromA IS NULL THEN NULL ELSE W.StromE - W.StromA END AS StromD, "
        "W.MikE, W.MikA, W.Res, W.Kommentar "
        "FROM Messpunkte AS P LEFT JOIN MP_MW AS W "
        "ON W.MP_ID = P.ID AND W.MessreiheID = :MessreiheID "
        "WHERE P.SO_ID = :SO_ID ORDER BY P.Meter, P.ID");
    q.values = {{QStringLiteral("MessreiheID"), series}, {QStringLiteral("SO_ID"), objektId}};
    return q;
}

bool PipeFixture::ohneKommentar() {
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("UPDATE Schutzobjekte SET Kommentar = NULL, Name = ?, "
                             "KartexFile = 'LIN00016' WHERE ID = ?"));
    q.addBindValue(QString::fromUtf8("Leitung Süd"));
    q.addBindValue(objektId);
    if (!q.exec())
        return false;
    // The selection still holds the old name and comment, so it is loaded again, with series 8
    // whatever series was selected before.
    waehle();
    return true;
}

void PipeFixture::waehle(int series) {
    Selection &sel = auswahl();
    sel.SObjektID = objektId;
    sel.MessreiheID = series;
    sel.setzeSchutzobjekt(Get_Schutzobjekt(objektId, series));
}

}  // namespace printing_test

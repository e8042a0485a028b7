/*
 * Splits the text of a series into date and title, and creates or deletes a series together with
 * its rows in MP_MW. Creating and deleting each run in one transaction on the main database, so
 * the series and its point rows change together. Failures come back as 0 or false, with the
 * message in fehler when the caller passed a pointer.
 */
#include "mainwindow/Messreihen.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <vector>

#include "sitedb/Datenbank.h"
#include "sitedb/DbZeit.h"
#include "sitedb/Lookups.h"

namespace mainwindow {

namespace {

const QString kUnbenannt = QStringLiteral("(unbenannt)");

// Returns false so that callers can return it directly; in Neue_Messreihe it converts to 0, the
// value for no new series.
bool scheitern(const QSqlQuery &q, QString *fehler) {
    if (fehler)
        *fehler = DB_Fehler(q.lastError()).meldung();
    return false;
}

struct Punkt {
    QVariant id;
    QVariant rrohr;
    QString kommentar;
};

}  // namespace

// Splits at the first comma, so later commas stay in the title. A front part that Lies_Datum
// accepts gives date and title; one that merely has the shape of a date, such as 45.13.2020, comes
// back alone in the third field. Anything else is all title: "Nord, Halle 3" stays whole.
MessreihenText teileMessreihenText(const QString &text) {
    const int komma = text.indexOf(QLatin1Char(','));
    if (komma < 0)
        return {QString(), text, QString()};
    const QString vorn = text.left(komma);
    QString titel = text.mid(komma + 1);
    // Takes off one space at most; further ones belong to the title.
    if (titel.startsWith(QLatin1Char(' ')))
        titel.remove(0, 1);
    if (Lies_Datum(vorn).isValid())
        return {vorn, titel, QString()};
    static const QRegularExpression datumsform(
        QStringLiteral("^\\s*\\d{1,4}[./-]\\d{1,2}[./-]\\d{1,4}\\s*$"));
    if (datumsform.match(vorn).hasMatch())
        return {QString(), QString(), vorn};
    return {QString(), text, QString()};
}

qint32 Neue_Messreihe(qint32 objektId, const QDate &datum, QString *fehler) {
    QSqlDatabase db = dbMain();
    DbTransaktion t(db);
    if (!t.ok()) {
        if (fehler)
            *fehler = DB_LetzterFehler().meldung();
        return 0;
    }
    // Written from the day's digits: a midnight the local clock skips (in
    // Santiago or Havana on the day of the spring change) is still the day.
    const QString tag = Zeitstempeltext(datum, QTime(0, 0));
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("INSERT INTO Messreihen (Datum, Titel) VALUES (?, ?)"),
                       {tag, kUnbenannt}))
        return scheitern(q, fehler);
    // Read before q runs the SELECT below, since the id belongs to the last statement q executed.
    const qint32 neu = q.lastInsertId().toInt();

    // The points are collected first, so that reading is finished before the inserts start. An
    // object without points still gets its series, with no rows in MP_MW.
    std::vector<Punkt> punkte;
    if (!SqlAusfuehren(
            q, QStringLiteral("SELECT ID, RRohr, Kommentar FROM Messpunkte WHERE SO_ID = ?"),
            {objektId}))
        return scheitern(q, fehler);
    while (q.next())
        punkte.push_back({q.value(0), q.value(1), q.value(2).toString()});

    QSqlQuery einf(db);
    if (!SqlVorbereiten(einf, QStringLiteral("INSERT INTO MP_MW (MP_ID, MessreiheID, Datum, RRohr, "
                                             "Messtyp, Kommentar) VALUES (?, ?, ?, ?, 1, ?)")))
        return scheitern(einf, fehler);
    // One row per point, taking over its RRohr and Kommentar and the same day text as the series.
    // The first failing insert ends the function before the commit.
    for (const Punkt &p : punkte) {
        if (!SqlAusfuehren(einf, {p.id, neu, tag, p.rrohr, p.kommentar}))
            return scheitern(einf, fehler);
    }
    if (!t.commit()) {
        if (fehler)
            *fehler = DB_LetzterFehler().meldung();
        return 0;
    }
    return neu;
}

bool Loesche_Messreihe(qint32 id, QString *fehler) {
    QSqlDatabase db = dbMain();
    DbTransaktion t(db);
    QSqlQuery q(db);
    // The point rows go first, so at no step do they refer to a series already deleted. The ||
    // chain stops at the first failure. An id without rows deletes nothing and still counts as
    // success.
    if (!t.ok() ||
        !SqlAusfuehren(q, QStringLiteral("DELETE FROM MP_MW WHERE MessreiheID = ?"), {id}) ||
        !SqlAusfuehren(q, QStringLiteral("DELETE FROM Messreihen WHERE ID = ?"), {id}))
        return scheitern(q, fehler);
    if (!t.commit()) {
        if (fehler)
            *fehler = DB_LetzterFehler().meldung();
        return false;
    }
    return true;
}

}  // namespace mainwindow

// The rebuild of Messpunkte that makes Nummer a text of at most 15
// characters: every row, index, trigger and the AutoNumber counter stay.
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "sitedb/Datenbank.h"
#include "sitedb/DatenbankIntern.h"
#include "sitedb/Log.h"
#include "sitedb/Schema.h"

namespace {

struct Spalte {
    QString name;
    QString typ;
};

// What the rebuild keeps of the table besides its rows.
struct Bestand {
    std::vector<Spalte> spalten;
    // Indexes and triggers of the table go with it and are made again; the
    // index "Nummer" is not.
    QStringList wiederherstellen;
    // The AutoNumber counter, so that no ID of a deleted point comes back.
    QVariant zaehler;
};

bool istNummer(const QString &spalte) {
    return spalte.compare(QStringLiteral("Nummer"), Qt::CaseInsensitive) == 0;
}

// Reads the columns, indexes, triggers and counter of Messpunkte; false when
// one cannot be read or the table has no column Nummer.
bool leseBestand(QSqlQuery &q, Bestand &b) {
    bool hatNummer = false;
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA table_info(Messpunkte)")))
        return false;
    while (q.next()) {
        Spalte s{q.value(1).toString(), q.value(2).toString()};
        hatNummer |= istNummer(s.name);
        b.spalten.push_back(s);
    }
    if (!hatNummer)
        return false;

    if (!SqlAusfuehren(
            q, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE tbl_name = 'Messpunkte' "
                              "AND type IN ('index', 'trigger') AND sql IS NOT NULL")))
        return false;
    while (q.next())
        if (!istNummer(q.value(0).toString()))
            b.wiederherstellen << q.value(1).toString();

    if (SqlAusfuehren(
            q, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Messpunkte'")) &&
        q.next())
        b.zaehler = q.value(0);
    return true;
}

// The single number a query delivers; -1 when it fails.
qint64 anzahl(QSqlDatabase &db, const QString &sql) {
    QSqlQuery c(db);
    if (!SqlAusfuehren(c, sql) || !c.next())
        return -1;
    return c.value(0).toLongLong();
}

// Copies every row into the new table with Nummer as a text of at most 15
// characters, and checks that every row and every value arrived.
bool kopiereMesspunkte(QSqlDatabase &db, QSqlQuery &q, const std::vector<Spalte> &spalten) {
    QStringList namen, definitionen;
    for (const Spalte &s : spalten) {
        namen << schema::quoted(s.name);
        QString decl = istNummer(s.name)
                           ? schema::kNummer15
                           : schema::columnDeclaration(QStringLiteral("Messpunkte"), s.name);
        if (decl.isEmpty())
            decl = s.typ;
        definitionen << schema::quoted(s.name) + QLatin1Char(' ') + decl;
    }
    const QString liste = namen.join(QStringLiteral(", "));

    if (!SqlAusfuehren(
            q,
            QStringLiteral("CREATE TEMP TABLE Messpunkte_Umbau AS SELECT * FROM main.Messpunkte")))
        return false;
    const qint64 zeilen = anzahl(db, QStringLiteral("SELECT count(*) FROM temp.Messpunkte_Umbau"));
    if (zeilen < 0)
        return false;
    if (!SqlAusfuehren(q, QStringLiteral("DROP TABLE main.Messpunkte")) ||
        !SqlAusfuehren(q, QStringLiteral("CREATE TABLE main.Messpunkte (%1)")
                              .arg(definitionen.join(QStringLiteral(", ")))) ||
        !SqlAusfuehren(
            q,
            QStringLiteral("INSERT INTO main.Messpunkte (%1) SELECT %1 FROM temp.Messpunkte_Umbau")
                .arg(liste)))
        return false;

    return anzahl(db, QStringLiteral("SELECT count(*) FROM main.Messpunkte")) == zeilen &&
           anzahl(db, QStringLiteral("SELECT count(*) FROM (SELECT %1 FROM temp.Messpunkte_Umbau "
                                     "EXCEPT SELECT %1 FROM main.Messpunkte)")
                          .arg(liste)) == 0 &&
           SqlAusfuehren(q, QStringLiteral("DROP TABLE temp.Messpunkte_Umbau"));
}

// Puts the AutoNumber counter back (never below what it is now).
bool setzeZaehler(QSqlQuery &q, const QVariant &zaehler) {
    if (!zaehler.isValid())
        return true;
    if (!SqlAusfuehren(q,
                       QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) "
                                      "WHERE name = 'Messpunkte'"),
                       {zaehler}))
        return false;
    return q.numRowsAffected() != 0 ||
           SqlAusfuehren(
               q,
               QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('Messpunkte', ?)"),
               {zaehler});
}

// What PRAGMA foreign_key_check finds, one text a row; false when it
// cannot be read.
bool fremdschluesselBefund(QSqlQuery &q, QStringList &befund) {
    befund.clear();
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA foreign_key_check")))
        return false;
    while (q.next())
        befund << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString()}
                      .join(QLatin1Char('|'));
    return SqlZuEnde(q);
}

}  // namespace

namespace dbintern {

bool umbauMesspunkte(QSqlDatabase &db, const QString &zielVersion) {
    DbTransaktion t(db);
    if (!t.ok())
        return false;
    QSqlQuery q(db);
    Bestand b;
    if (!leseBestand(q, b))
        return false;

    const bool hatWatchdog = DB_TabelleVorhanden(db, QStringLiteral("MP_Watchdog"));
    const QString watchdogs = QStringLiteral("SELECT count(*) FROM MP_Watchdog");
    const qint64 watchdogsVorher = hatWatchdog ? anzahl(db, watchdogs) : 0;
    // With foreign keys off nothing stops the rebuild from leaving a
    // relation broken: the check after it must find what it found before.
    QStringList befundVorher, befundNachher;
    if (!fremdschluesselBefund(q, befundVorher))
        return false;

    if (!kopiereMesspunkte(db, q, b.spalten))
        return false;
    for (const QString &sql : b.wiederherstellen)
        if (!SqlAusfuehren(q, sql))
            return false;
    if (!setzeZaehler(q, b.zaehler))
        return false;
    if (hatWatchdog && anzahl(db, watchdogs) != watchdogsVorher)
        return false;
    if (!fremdschluesselBefund(q, befundNachher) || befundNachher != befundVorher)
        return false;
    return Set_DBVersion(zielVersion) && t.commit();
}

}  // namespace dbintern

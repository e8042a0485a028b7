#include "sitedb/Empfang.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "sitedb/Datenbank.h"

namespace {

const QString kZeitformat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

}  // namespace

bool Empfang_TabellenVorhanden(QSqlDatabase db) {
    return DB_TabelleVorhanden(db, QStringLiteral("SMS_Empfang")) &&
           DB_TabelleVorhanden(db, QStringLiteral("SMS_Ausgang"));
}

bool Empfang_TabellenAnlegen(QSqlDatabase db) {
    if (Empfang_TabellenVorhanden(db))
        return true;
    DbTransaktion t(db);
    if (!t.ok())
        return false;
    QSqlQuery q(db);
    return SqlAusfuehren(q, QStringLiteral("CREATE TABLE IF NOT EXISTS SMS_Empfang ("
                                           "Schluessel TEXT PRIMARY KEY NOT NULL, "
                                           "Eingang TEXT NOT NULL)")) &&
           SqlAusfuehren(q, QStringLiteral("CREATE INDEX IF NOT EXISTS SMS_Empfang_Eingang "
                                           "ON SMS_Empfang (Eingang)")) &&
           SqlAusfuehren(q, QStringLiteral("CREATE TABLE IF NOT EXISTS SMS_Ausgang ("
                                           "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                           "Satz TEXT NOT NULL)")) &&
           t.commit();
}

int Empfang_Aufraeumen(QSqlDatabase db, const QDateTime &vor) {
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("DELETE FROM SMS_Empfang WHERE Eingang < ?"),
                       {vor.toString(kZeitformat)}))
        return -1;
    return q.numRowsAffected();
}

namespace {

// The identity of `db`; empty when it has none.
QString kennungVon(QSqlDatabase db) {
    if (!DB_TabelleVorhanden(db, QStringLiteral("Datenbankkennung")))
        return QString();
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("SELECT Kennung FROM Datenbankkennung LIMIT 1")) ||
        !q.next())
        return QString();
    return q.value(0).toString();
}

}  // namespace

bool Empfang_KennungAnlegen(QSqlDatabase db) {
    if (!kennungVon(db).isEmpty())
        return true;
    const QString kennung = QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16,
                                                     16, QLatin1Char('0'));
    DbTransaktion t(db);
    if (!t.ok())
        return false;
    QSqlQuery q(db);
    return SqlAusfuehren(q, QStringLiteral("CREATE TABLE IF NOT EXISTS Datenbankkennung ("
                                           "Kennung TEXT NOT NULL)")) &&
           SqlAusfuehren(q,
                         QStringLiteral("INSERT INTO Datenbankkennung (Kennung) SELECT ? "
                                        "WHERE NOT EXISTS (SELECT 1 FROM Datenbankkennung)"),
                         {kennung}) &&
           t.commit();
}

QString Empfang_Kennung() {
    return kennungVon(dbMain());
}

bool Empfang_Bekannt(const QString &schluessel) {
    GemerkteAnweisung q(dbMain(), QStringLiteral("SELECT 1 FROM SMS_Empfang WHERE Schluessel = ?"));
    return q.ausfuehren({schluessel}) && q->next();
}

bool Empfang_Eintragen(const QString &schluessel, const QDateTime &zeit) {
    return GemerkteAnweisung(
               dbMain(),
               QStringLiteral(
                   "INSERT OR IGNORE INTO SMS_Empfang (Schluessel, Eingang) VALUES (?, ?)"))
        .ausfuehren({schluessel, zeit.toString(kZeitformat)});
}

bool Ausgang_Eintragen(const QString &satz) {
    return GemerkteAnweisung(dbMain(), QStringLiteral("INSERT INTO SMS_Ausgang (Satz) VALUES (?)"))
        .ausfuehren({satz});
}

std::optional<QList<AusgangsSatz>> Ausgang_Lesen() {
    QList<AusgangsSatz> saetze;
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q, QStringLiteral("SELECT ID, Satz FROM SMS_Ausgang ORDER BY ID")))
        return std::nullopt;
    while (q.next())
        saetze.append({q.value(0).toLongLong(), q.value(1).toString()});
    // A row that cannot be read ends the rows early: then the rest is not
    // known.
    if (q.lastError().isValid())
        return std::nullopt;
    return saetze;
}

bool Ausgang_Entfernen(qint64 id) {
    return GemerkteAnweisung(dbMain(), QStringLiteral("DELETE FROM SMS_Ausgang WHERE ID = ?"))
        .ausfuehren({id});
}

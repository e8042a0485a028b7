#include "sitedb/Empfang.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>
#include <utility>

#include <sqlite3.h>

#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"

namespace {

const QString kZeitformat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The claim columns of the outbox, which came after it, with their
// declarations.
const struct {
    const char *name;
    const char *deklaration;
} kAnspruchSpalten[] = {
    {"Programm", "TEXT"},
    {"Beansprucht", "TEXT"},
};

// The columns of the outbox on `db`, lower case; empty when it cannot be
// read.
QSet<QString> ausgangSpalten(QSqlDatabase db) {
    QSet<QString> spalten;
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA table_info(SMS_Ausgang)")))
        return spalten;
    while (q.next())
        spalten.insert(q.value(1).toString().toLower());
    return spalten;
}

bool anspruchSpaltenDa(const QSet<QString> &spalten) {
    for (const auto &s : kAnspruchSpalten)
        if (!spalten.contains(QString::fromLatin1(s.name).toLower()))
            return false;
    return true;
}

// The index by claim time, through which a program that can send finds the
// rows free to it without reading the outbox (Ausgang_FreieDa).
const QString kAnspruchIndex = QStringLiteral("SMS_Ausgang_Beansprucht");

bool anspruchIndexDa(QSqlDatabase db) {
    QSqlQuery q(db);
    return SqlAusfuehren(q,
                         QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND "
                                        "name = ?"),
                         {kAnspruchIndex}) &&
           q.next();
}

}  // namespace

bool Empfang_TabellenVorhanden(QSqlDatabase db) {
    return DB_TabelleVorhanden(db, QStringLiteral("SMS_Empfang")) &&
           DB_TabelleVorhanden(db, QStringLiteral("SMS_Ausgang")) &&
           anspruchSpaltenDa(ausgangSpalten(db)) && anspruchIndexDa(db);
}

namespace {

std::function<void()> &vorDemAnfuegen() {
    static std::function<void()> f;
    return f;
}

// The tables and columns are looked at under the write lock.
using Schreibtransaktion = DbSchreibtransaktion;

}  // namespace

void Empfang_SetVorDemSpaltenAnfuegen(std::function<void()> hook) {
    vorDemAnfuegen() = std::move(hook);
}

bool Empfang_TabellenAnlegen(QSqlDatabase db) {
    if (Empfang_TabellenVorhanden(db))
        return true;
    // Another program may be opening the database at the same moment: the
    // tables and columns are looked at under the write lock, and only what
    // is missing then is made, once.
    Schreibtransaktion t(db);
    if (!t.ok())
        return false;
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("CREATE TABLE IF NOT EXISTS SMS_Empfang ("
                                         "Schluessel TEXT PRIMARY KEY NOT NULL, "
                                         "Eingang TEXT NOT NULL)")) ||
        !SqlAusfuehren(q, QStringLiteral("CREATE INDEX IF NOT EXISTS SMS_Empfang_Eingang "
                                         "ON SMS_Empfang (Eingang)")) ||
        !SqlAusfuehren(q, QStringLiteral("CREATE TABLE IF NOT EXISTS SMS_Ausgang ("
                                         "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                         "Satz TEXT NOT NULL, Programm TEXT, Beansprucht TEXT)")))
        return false;
    // An outbox of an earlier version: the columns it lacks. They may stay
    // empty, so the earlier version's writes still fit.
    const QSet<QString> spalten = ausgangSpalten(db);
    if (spalten.isEmpty())
        return false;
    bool erste = true;
    for (const auto &s : kAnspruchSpalten) {
        if (spalten.contains(QString::fromLatin1(s.name).toLower()))
            continue;
        if (erste && vorDemAnfuegen())
            vorDemAnfuegen()();
        erste = false;
        // One there already counts as added (inside a transaction begun
        // before, another program may have added it since).
        if (!SqlAusfuehren(q, QStringLiteral("ALTER TABLE SMS_Ausgang ADD COLUMN %1 %2")
                                  .arg(QLatin1String(s.name), QLatin1String(s.deklaration))) &&
            !q.lastError().databaseText().contains(QLatin1String("duplicate column name"),
                                                   Qt::CaseInsensitive))
            return false;
    }
    if (!SqlAusfuehren(q, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON SMS_Ausgang "
                                         "(Beansprucht)")
                              .arg(kAnspruchIndex)))
        return false;
    return t.commit();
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
    DbSchreibtransaktion t(db);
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

namespace {

QString utcText(const QDateTime &zeit) {
    return zeit.toUTC().toString(kZeitformat);
}

// The rows of the outbox, oldest first, and whether any is free to the
// claim: `frei` is a condition on a row with the parameters `freiWerte`.
std::optional<QList<AusgangsSatz>> ausgangLesen(const QString &frei, const QVariantList &freiWerte,
                                                bool *freieDa) {
    QList<AusgangsSatz> saetze;
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q,
                       QStringLiteral("SELECT ID, Satz, Programm, %1 FROM SMS_Ausgang ORDER BY ID")
                           .arg(frei),
                       freiWerte))
        return std::nullopt;
    while (q.next()) {
        saetze.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
        if (freieDa && q.value(3).toInt() != 0)
            *freieDa = true;
    }
    // A row that cannot be read ends the rows early: then the rest is not
    // known.
    if (q.lastError().isValid())
        return std::nullopt;
    return saetze;
}

}  // namespace

bool Ausgang_Eintragen(const QString &satz, const AusgangsAnspruch &anspruch) {
    if (anspruch.programm.isEmpty())
        return GemerkteAnweisung(dbMain(),
                                 QStringLiteral("INSERT INTO SMS_Ausgang (Satz) VALUES (?)"))
            .ausfuehren({satz});
    return GemerkteAnweisung(
               dbMain(),
               QStringLiteral(
                   "INSERT INTO SMS_Ausgang (Satz, Programm, Beansprucht) VALUES (?, ?, ?)"))
        .ausfuehren({satz, anspruch.programm, utcText(anspruch.zeit)});
}

std::optional<QList<AusgangsSatz>> Ausgang_Lesen() {
    return ausgangLesen(QStringLiteral("0"), {}, nullptr);
}

std::optional<QList<AusgangsSatz>> Ausgang_Beanspruchen(const AusgangsAnspruch &anspruch,
                                                        const QDateTime &verfallen,
                                                        const QDateTime &erneuern,
                                                        AusgangsSchritt *gescheitert,
                                                        AusgangsUmfang umfang) {
    const auto scheitern = [&](AusgangsSchritt schritt) {
        if (gescheitert)
            *gescheitert = schritt;
        return std::nullopt;
    };
    const bool alle = umfang == AusgangsUmfang::Frei;
    const QString frei =
        alle ? QStringLiteral(
                   "(Programm IS NULL OR Programm = '' OR Beansprucht IS NULL OR Beansprucht < ? "
                   "OR (Programm = ? AND Beansprucht < ?))")
             : QStringLiteral("(Programm = ? AND Beansprucht < ?)");
    QVariantList freiWerte = {anspruch.programm, utcText(erneuern)};
    if (alle)
        freiWerte.prepend(utcText(verfallen));
    bool freieDa = false;
    std::optional<QList<AusgangsSatz>> saetze = ausgangLesen(frei, freiWerte, &freieDa);
    if (!saetze)
        return scheitern(AusgangsSchritt::Lesen);
    if (!freieDa)
        return saetze;
    // What is free is decided again under the write lock: another program
    // may have claimed a row since it was read.
    DbTransaktion t(dbMain());
    if (!t.ok())
        return scheitern(AusgangsSchritt::Beanspruchen);
    QSqlQuery q(dbMain());
    if (!SqlAusfuehren(q,
                       QStringLiteral("UPDATE SMS_Ausgang SET Programm = ?, Beansprucht = ? "
                                      "WHERE %1")
                           .arg(frei),
                       QVariantList{anspruch.programm, utcText(anspruch.zeit)} + freiWerte))
        return scheitern(AusgangsSchritt::Beanspruchen);
    saetze = ausgangLesen(QStringLiteral("0"), {}, nullptr);
    if (!saetze)
        return scheitern(AusgangsSchritt::Lesen);
    if (!t.commit())
        return scheitern(AusgangsSchritt::Beanspruchen);
    return saetze;
}

std::optional<bool> Ausgang_FreieDa(const QDateTime &verfallen) {
    // Two looks into the index: a row claimed by none has no claim time
    // (every write of the outbox sets or clears both columns together, and
    // an earlier version leaves both empty), one of a program gone for long
    // an old one.
    GemerkteAnweisung q(
        dbMain(),
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM SMS_Ausgang WHERE Beansprucht IS NULL) OR "
                       "EXISTS (SELECT 1 FROM SMS_Ausgang WHERE Beansprucht < ?)"));
    bool frei = false;
    if (!q.laufe({SqlWert(utcText(verfallen))}, [&frei](sqlite3_stmt *s) {
            frei = sqlite3_column_int(s, 0) != 0;
            return false;
        }))
        return std::nullopt;
    return frei;
}

bool Ausgang_Freigeben(const QString &programm, const QList<qint64> &ids) {
    if (ids.isEmpty())
        return true;
    DbTransaktion t(dbMain());
    if (!t.ok())
        return false;
    GemerkteAnweisung q(dbMain(),
                        QStringLiteral("UPDATE SMS_Ausgang SET Programm = NULL, "
                                       "Beansprucht = NULL WHERE ID = ? AND Programm = ?"));
    for (qint64 id : ids)
        if (!q.ausfuehren({id, programm}))
            return false;
    return t.commit();
}

bool Ausgang_Entfernen(qint64 id) {
    return GemerkteAnweisung(dbMain(), QStringLiteral("DELETE FROM SMS_Ausgang WHERE ID = ?"))
        .ausfuehren({id});
}

#include "sitedb/Datenbank.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/ui/Ui.h"
#include "sitedb/Duplikate.h"
#include "sitedb/Empfang.h"
#include "sitedb/Globals.h"
#include "sitedb/Log.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Schema.h"
#include "sitedb/Sensoren.h"
#include "sitedb/Typen.h"

Q_LOGGING_CATEGORY(lcSitedb, "corvane.sitedb")

bool bDBHat_bIsNA = false;
bool bDBHat_bIsCorrosionmeter = false;
bool bDBHat_bIsSMSSpare = false;
bool bDBHat_IsExported = false;

namespace {

const QString kProgrammtitel = QStringLiteral("Corvane");

// How a failed statement counts for the callers.
enum class Fehlerart {
    Keiner,
    KeinSchreibzugriff,  // the file cannot be written
    FeldExistiert,       // the column to be added exists already
    Gesperrt,            // another connection holds the lock
    Anderer,
};

// How long a statement waits for a lock another connection holds.
int g_wartezeitMs = 5000;

// The connection the opening works on: the new file's own connection while
// it is checked and brought up to date, dbMain otherwise.
QString g_ziel;

QSqlDatabase zielDb() {
    return QSqlDatabase::database(g_ziel.isEmpty() ? kDbMainName : g_ziel, false);
}

Fehlerart einordnen(const QSqlError &e) {
    if (e.type() == QSqlError::NoError)
        return Fehlerart::Keiner;
    if (e.databaseText().contains(QStringLiteral("duplicate column name"), Qt::CaseInsensitive))
        return Fehlerart::FeldExistiert;
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok) & 0xff;
    if (ok) {
        switch (code) {
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN: return Fehlerart::KeinSchreibzugriff;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return Fehlerart::Gesperrt;
        default: break;
        }
    }
    return Fehlerart::Anderer;
}

// A file URI for SQLite with the given query ("mode=rw", ...): opening never
// creates the file, and characters such as '?' or '#' in the path stay part
// of the path.
QString dateiUri(const QString &pfad, const QString &abfrage) {
    return QUrl::fromLocalFile(QFileInfo(pfad).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           QLatin1Char('?') + abfrage;
}

bool spalteVorhanden(QSqlQuery &q, const QString &tabelle, const QString &spalte) {
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA table_info(%1)").arg(schema::quoted(tabelle))))
        return false;
    while (q.next())
        if (q.value(1).toString().compare(spalte, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Adds a column; a column that exists already counts as added (an upgrade
// step met again on a database that has it is not a failure, nor logged as
// one).
bool spalteAnfuegen(QSqlQuery &q, const QString &tabelle, const QString &spalte,
                    QSqlError *fehler = nullptr) {
    if (spalteVorhanden(q, tabelle, spalte))
        return true;
    const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(schema::quoted(tabelle), schema::quoted(spalte),
                                 schema::columnDeclaration(tabelle, spalte));
    if (SqlAusfuehren(q, sql))
        return true;
    if (fehler)
        *fehler = q.lastError();
    return einordnen(q.lastError()) == Fehlerart::FeldExistiert;
}

// Number of fields of `tabelle`; 0 when it cannot be read.
int feldanzahl(const QString &tabelle) {
    QSqlQuery q(zielDb());
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA table_info(%1)").arg(schema::quoted(tabelle))))
        return 0;
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

bool profilIn(std::initializer_list<const char *> profile) {
    for (const char *p : profile)
        if (KundenProfil == QLatin1String(p))
            return true;
    return false;
}

// --- opening ----------------------------------------------------------------

// Whether the file is protected against writing: no write permission for
// this process, or no write bit at all (the read-only attribute, which holds
// for every user).
bool schreibgeschuetzt(const QFileInfo &fi) {
    const QFile::Permissions schreiben = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !fi.isWritable() || !(fi.permissions() & schreiben);
}

// A file that is there but held by another program is reported as locked,
// not as missing.
void zeigeOeffnungsfehler(Fehlerart art, const QString &pfad) {
    const int nummer = art == Fehlerart::KeinSchreibzugriff ? meldung::KeinSchreibzugriff
                       : art == Fehlerart::Gesperrt         ? meldung::KeinExklusiverZugriff
                                                            : meldung::KeineDatenbank;
    Zeige_Meldung(nummer, pfad);
}

// SQLite's own check of the file: "ok" from PRAGMA quick_check.
Fehlerart pruefeIntakt(QSqlDatabase &db) {
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA quick_check"))) {
        const Fehlerart art = einordnen(q.lastError());
        return art == Fehlerart::Keiner ? Fehlerart::Anderer : art;
    }
    QStringList befund;
    while (q.next())
        befund << q.value(0).toString();
    if (befund == QStringList{QStringLiteral("ok")})
        return Fehlerart::Keiner;
    LogFehler("quick_check", befund.join(QLatin1Char(' ')));
    return Fehlerart::Anderer;
}

// The file holds whole pages of the size SQLite reads it with and, unless a
// write-ahead log holds later pages, every page its header counts: a file
// cut short has lost data even where the pages the opening reads are whole.
// A header that cannot be read because another program holds the file is
// reported as such (Gesperrt), not as a damaged file.
Fehlerart pruefeSeiten(QSqlDatabase &db, const QFileInfo &fi) {
    QSqlQuery q(db);
    const auto lesefehler = [&q] {
        const Fehlerart art = einordnen(q.lastError());
        return art == Fehlerart::Keiner ? Fehlerart::Anderer : art;
    };
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA page_size")) || !q.next())
        return lesefehler();
    const qint64 seite = q.value(0).toLongLong();
    if (seite <= 0 || fi.size() % seite != 0)
        return Fehlerart::Anderer;
    if (QFileInfo(fi.filePath() + QStringLiteral("-wal")).size() > 0)
        return Fehlerart::Keiner;
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA page_count")) || !q.next())
        return lesefehler();
    return fi.size() / seite >= q.value(0).toLongLong() ? Fehlerart::Keiner : Fehlerart::Anderer;
}

// The catalogue holds the site tables.
bool istSiteDatenbank(QSqlDatabase &db) {
    return DB_TabelleVorhanden(db, QStringLiteral("Eigentuemer")) &&
           DB_TabelleVorhanden(db, QStringLiteral("Messpunkte"));
}

// Opens `pfad` on `db` for reading and writing as SQLite itself opens a
// file (a write-ahead log left behind is replayed; the file is never
// created) and checks it: whole (with `pruefung` Voll every page read),
// a site database, writable. Shows the message of a failure; the file stays
// as it was.
bool oeffneUndPruefe(QSqlDatabase &db, const QString &pfad, DateiPruefung pruefung) {
    const QFileInfo fi(pfad);
    if (!fi.exists() || !fi.isFile()) {
        Zeige_Meldung(meldung::KeineDatenbank, pfad);
        return false;
    }
    if (schreibgeschuetzt(fi)) {
        Zeige_Meldung(meldung::KeinSchreibzugriff, pfad);
        return false;
    }
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(g_wartezeitMs));
    db.setDatabaseName(dateiUri(pfad, QStringLiteral("mode=rw")));
    if (!db.open()) {
        zeigeOeffnungsfehler(einordnen(db.lastError()), pfad);
        return false;
    }
    Fehlerart art = pruefung == DateiPruefung::Voll ? pruefeIntakt(db) : Fehlerart::Keiner;
    if (art == Fehlerart::Keiner)
        art = pruefeSeiten(db, fi);
    if (art == Fehlerart::Keiner && !istSiteDatenbank(db))
        art = Fehlerart::Anderer;
    sqlite3 *h = schema::nativeHandle(db);
    if (art == Fehlerart::Keiner && (!h || sqlite3_db_readonly(h, "main") == 1))
        art = Fehlerart::KeinSchreibzugriff;
    // A write lock taken and given back at once shows whether the file can
    // be written. A lock held by another installation does not stop the
    // opening (the database is shared); an upgrade that then cannot run
    // fails on its own.
    if (art == Fehlerart::Keiner) {
        QSqlQuery q(db);
        if (SqlAusfuehren(q, QStringLiteral("BEGIN IMMEDIATE")))
            SqlAusfuehren(q, QStringLiteral("ROLLBACK"));
        else if (einordnen(q.lastError()) != Fehlerart::Gesperrt)
            art = einordnen(q.lastError());
    }
    // Foreign keys, the collations and the text comparison are needed; the
    // WAL journal is wanted but cannot be switched on while another
    // connection holds the file.
    if (art == Fehlerart::Keiner && !schema::configureConnection(db, false))
        art = Fehlerart::Anderer;
    if (art != Fehlerart::Keiner) {
        db.close();
        zeigeOeffnungsfehler(art, pfad);
        return false;
    }
    QSqlQuery wal(db);
    SqlAusfuehren(wal, QStringLiteral("PRAGMA journal_mode=WAL"));
    return true;
}

// Opens dbMain on `pfad`, a file checked and brought up to date just before.
bool verbinde(const QString &pfad) {
    QSqlDatabase db = QSqlDatabase::contains(kDbMainName)
                          ? QSqlDatabase::database(kDbMainName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kDbMainName);
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(g_wartezeitMs));
    db.setDatabaseName(dateiUri(pfad, QStringLiteral("mode=rw")));
    if (!db.open() || !schema::configureConnection(db, false)) {
        LogFehler("Oeffne_Datenbank", db.lastError().text());
        db.close();
        Zeige_Meldung(meldung::KeineDatenbank, pfad);
        return false;
    }
    return true;
}

// Reads the version into `v`; when it cannot be read `v` keeps its value.
void lieseVersion(QString &v) {
    bool ok = false;
    const QString gelesen = Get_DBVersion(&ok);
    if (ok)
        v = gelesen;
}

// The guarded additions: the column is added when the table's field count
// meets `bedingung`; a column already present counts as added.
bool fuegeGeschuetztHinzu(bool &flag, const QString &tabelle, const QString &spalte,
                          bool (*bedingung)(int)) {
    flag = false;
    const int anzahl = feldanzahl(tabelle);
    if (!bedingung(anzahl)) {
        flag = true;
        return true;
    }
    QSqlQuery q(zielDb());
    QSqlError fehler;
    if (!spalteAnfuegen(q, tabelle, spalte, &fehler)) {
        Zeige_Meldung(meldung::KeinExklusiverZugriff, QString());
        return false;
    }
    flag = true;
    return true;
}

// The statements of DBUpdate_V11a, without the version.
bool spaltenV11a(QSqlQuery &q) {
    return spalteAnfuegen(q, QStringLiteral("Sensoren"), QStringLiteral("VD")) &&
           spalteAnfuegen(q, QStringLiteral("MP_DFU"), QStringLiteral("VD_X"));
}

// --- Messpunkte rebuild -----------------------------------------------------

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

    if (!kopiereMesspunkte(db, q, b.spalten))
        return false;
    for (const QString &sql : b.wiederherstellen)
        if (!SqlAusfuehren(q, sql))
            return false;
    if (!setzeZaehler(q, b.zaehler))
        return false;
    if (hatWatchdog && anzahl(db, watchdogs) != watchdogsVorher)
        return false;
    return Set_DBVersion(zielVersion) && t.commit();
}

// --- compaction -------------------------------------------------------------

void meldeKomprimierung(const QString &text) {
    platform::ui().msgBox(text, platform::MB_OK, kProgrammtitel);
}

// Row counts of every table of the open connection; false when one cannot
// be read.
bool zeilenzahlen(QSqlDatabase &db, QMap<QString, qint64> &zahlen) {
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return false;
    QStringList tabellen;
    while (q.next())
        tabellen << q.value(0).toString();
    for (const QString &t : tabellen) {
        QSqlQuery c(db);
        if (!SqlAusfuehren(c, QStringLiteral("SELECT count(*) FROM %1").arg(schema::quoted(t))) ||
            !c.next())
            return false;
        zahlen.insert(t, c.value(0).toLongLong());
    }
    return true;
}

QString integritaet(QSqlDatabase &db) {
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA integrity_check")))
        return q.lastError().text();
    QStringList meldungen;
    while (q.next())
        meldungen << q.value(0).toString();
    if (meldungen == QStringList{QStringLiteral("ok")})
        return QString();
    return meldungen.join(QStringLiteral("\r\n"));
}

bool synchronisiere(const QString &pfad, bool ordner) {
    const int fd =
        ::open(QFile::encodeName(pfad).constData(), ordner ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool DB_TabelleVorhanden(QSqlDatabase db, const QString &tabelle) {
    QSqlQuery q(db);
    return SqlAusfuehren(q,
                         QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                        "name = ? COLLATE NOCASE"),
                         {tabelle}) &&
           q.next();
}

QSqlDatabase dbMain() {
    return QSqlDatabase::database(kDbMainName, false);
}

void DB_Schliessen() {
    if (!QSqlDatabase::contains(kDbMainName))
        return;
    SqlGemerkteVergessen(kDbMainName);
    QSqlDatabase db = QSqlDatabase::database(kDbMainName, false);
    if (db.isOpen())
        db.close();
}

QString Get_DBVersion(bool *ok) {
    if (ok)
        *ok = false;
    QSqlQuery q(zielDb());
    if (!SqlAusfuehren(q, QStringLiteral("SELECT Version FROM Version ORDER BY rowid LIMIT 1")) ||
        !q.next())
        return QString();
    if (ok)
        *ok = true;
    return q.value(0).toString();
}

bool Set_DBVersion(const QString &version) {
    QSqlQuery q(zielDb());
    return SqlAusfuehren(q,
                         QStringLiteral("UPDATE Version SET Version = ? WHERE rowid = "
                                        "(SELECT rowid FROM Version ORDER BY rowid LIMIT 1)"),
                         {version}) &&
           q.numRowsAffected() == 1;
}

bool DBUpdate_V11() {
    QSqlDatabase db = zielDb();
    DbTransaktion t(db);
    if (!t.ok())
        return false;
    QSqlQuery q(db);
    const bool ok = spalteAnfuegen(q, QStringLiteral("Sensoren"), QStringLiteral("DX")) &&
                    spalteAnfuegen(q, QStringLiteral("VL_PGM"), QStringLiteral("DX_bIsDefB")) &&
                    spalteAnfuegen(q, QStringLiteral("VL_PGM"), QStringLiteral("TaktDiff")) &&
                    spalteAnfuegen(q, QStringLiteral("MP_DFU"), QStringLiteral("DX_B"))
                    // One sensor may now feed several points.
                    && SqlAusfuehren(q, QStringLiteral("DROP INDEX IF EXISTS \"VL_ID\"")) &&
                    SqlAusfuehren(q, QStringLiteral("CREATE INDEX \"VL_ID\" ON MP_DFU (VL_ID)")) &&
                    Set_DBVersion(QStringLiteral("V1.1"));
    return ok && t.commit();
}

bool DBUpdate_V11a(const QString &zielVersion) {
    QSqlDatabase db = zielDb();
    DbTransaktion t(db);
    if (!t.ok())
        return false;
    QSqlQuery q(db);
    return spaltenV11a(q) && Set_DBVersion(zielVersion) && t.commit();
}

bool DBUpdate_V12a() {
    return DBUpdate_V11a(QStringLiteral("V1.2a"));
}

bool DBUpdate_V11b(const QString &zielVersion) {
    QSqlDatabase db = zielDb();
    DbTransaktion t(db);
    if (!t.ok())
        return false;
    QSqlQuery q(db);
    for (const QString &spalte : {QStringLiteral("LKS"), QStringLiteral("Takt")}) {
        QSqlError fehler;
        if (!spalteAnfuegen(q, QStringLiteral("Messpunkte"), spalte, &fehler)) {
            platform::ui().msgBox(fehler.text(), platform::MB_OK, kProgrammtitel);
            return false;
        }
    }
    // The watchdogs of LKS stations, tied to the station's point by the
    // relation "Watchdog" (cascading update and delete).
    const bool ok =
        SqlAusfuehren(
            q, QStringLiteral("CREATE TABLE IF NOT EXISTS MP_Watchdog ("
                              "ID %1, MP_ID %2, MPWATCH_ID %2, "
                              "CONSTRAINT Watchdog FOREIGN KEY (MP_ID) REFERENCES Messpunkte (ID) "
                              "ON UPDATE CASCADE ON DELETE CASCADE)")
                   .arg(schema::kAutoNumber, schema::kLong)) &&
        SqlAusfuehren(
            q, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS \"ID\" ON MP_Watchdog (ID)")) &&
        Set_DBVersion(zielVersion);
    return ok && t.commit();
}

bool DBUpdate_V12b() {
    return DBUpdate_V11b(QStringLiteral("V1.2b"));
}

bool DBUpdate_NummerText15(const QString &zielVersion) {
    QSqlDatabase db = zielDb();
    sqlite3 *h = schema::nativeHandle(db);
    // Dropping the old table must not cascade into MP_Watchdog, so foreign
    // keys are switched off around the rebuild; that works only outside a
    // transaction.
    if (!h || sqlite3_get_autocommit(h) == 0)
        return false;
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA foreign_keys=OFF")))
        return false;
    const bool aus = SqlAusfuehren(q, QStringLiteral("PRAGMA foreign_keys")) && q.next() &&
                     q.value(0).toInt() == 0;
    const bool ok = aus && umbauMesspunkte(db, zielVersion);
    // Without foreign keys the cascades of the connection would be lost:
    // a connection that cannot switch them on again counts as failed.
    const bool wiederAn = SqlAusfuehren(q, QStringLiteral("PRAGMA foreign_keys=ON")) &&
                          SqlAusfuehren(q, QStringLiteral("PRAGMA foreign_keys")) && q.next() &&
                          q.value(0).toInt() == 1;
    if (!wiederAn)
        LogFehler("DBUpdate_NummerText15", QStringLiteral("foreign keys not switched on again"));
    return ok && wiederAn;
}

bool DBAdd_bIsNA() {
    return fuegeGeschuetztHinzu(bDBHat_bIsNA, QStringLiteral("VL_PGM"), QStringLiteral("bIsNA"),
                                [](int n) { return n == 43; });
}

bool DBAdd_bIsCorrosionmeter() {
    return fuegeGeschuetztHinzu(bDBHat_bIsCorrosionmeter, QStringLiteral("MP_DFU"),
                                QStringLiteral("bIsCorrosionmeter"), [](int n) { return n < 15; });
}

bool DBAdd_bIsSMSSpare() {
    return fuegeGeschuetztHinzu(bDBHat_bIsSMSSpare, QStringLiteral("VL_PGM"),
                                QStringLiteral("bIsSMSSpare"), [](int n) { return n < 46; });
}

bool DBAdd_IsExported() {
    return fuegeGeschuetztHinzu(bDBHat_IsExported, QStringLiteral("MP_MW"),
                                QStringLiteral("IsExported"), [](int n) { return n < 20; });
}

namespace {

// Runs the upgrade steps that are due for the stored version and the
// profile, on the connection the opening works on. A step that is due and
// cannot run (the database busy or refusing it) is reported with message
// 38 and ends the opening: it never goes on with an older schema.
bool bringeAufStand() {
    QString v;
    lieseVersion(v);
    bool ok = true;
    auto schritt = [&](bool faellig, const std::function<bool()> &ausfuehren) {
        if (!ok || !faellig)
            return;
        ok = ausfuehren();
        if (!ok)
            Zeige_Meldung(meldung::KeinExklusiverZugriff, QString());
        lieseVersion(v);
    };
    const auto ist = [&](const char *version) { return v == QLatin1String(version); };
    const bool nummer15 = profilIn({"QAFGAS", "QAF", "DRM"});

    schritt(ist("V1.0"), [] { return DBUpdate_V11(); });
    schritt(ist("V1.1"), [] { return DBUpdate_V11a(); });
    const bool nachV10 = ok && v > QLatin1String("V1.0");
    if (nachV10) {
        // A guarded addition that fails is reported by itself; its column
        // then counts as absent and the opening goes on.
        DBAdd_bIsNA();
        DBAdd_bIsCorrosionmeter();
        DBAdd_bIsSMSSpare();
    }
    bDBHat_IsExported = false;
    if (nachV10 && profilIn({"QAF", "QAFGAS", "BRAMMEL"}))
        DBAdd_IsExported();
    lieseVersion(v);
    schritt(ist("V1.1") && nummer15, [] { return DBUpdate_NummerText15(QStringLiteral("V1.2")); });
    schritt(ist("V1.1a") && nummer15,
            [] { return DBUpdate_NummerText15(QStringLiteral("V1.2a")); });
    schritt(ist("V1.1b") && profilIn({"DRAVENHOLT", "TESSIGAR", "QAF"}),
            [] { return DBUpdate_NummerText15(QStringLiteral("V1.2b")); });
    schritt(ist("V1.2"), [] { return DBUpdate_V12a(); });
    schritt(ist("V1.1a"), [] { return DBUpdate_V11b(); });
    schritt(ist("V1.2a"), [] { return DBUpdate_V12b(); });
    // The receive road's own tables, whatever the version (as every step,
    // not without a readable one).
    const bool versionDa = !v.isEmpty();
    schritt(versionDa && !Empfang_TabellenVorhanden(zielDb()),
            [] { return Empfang_TabellenAnlegen(zielDb()); });
    // What the duplicate removal has checked.
    schritt(versionDa && !Duplikate_TabellenVorhanden(zielDb()),
            [] { return Duplikate_TabellenAnlegen(zielDb()); });
    // The table views' indexes, once, on a database made without them.
    schritt(versionDa && !schema::viewIndexesPresent(zielDb()), [] {
        QSqlDatabase db = zielDb();
        DbTransaktion t(db);
        return t.ok() && schema::createViewIndexes(db) && t.commit();
    });
    // Old receipts go; one that cannot go now goes at a later opening.
    if (ok && versionDa && Empfang_TabellenVorhanden(zielDb()))
        Empfang_Aufraeumen(zielDb(), platform::now().addMonths(-kEmpfangAufbewahrungMonate));
    return ok;
}

// The column-present flags, kept so that a failed opening leaves them as
// they were for the database still open.
struct Spaltenflags {
    bool na = bDBHat_bIsNA;
    bool corr = bDBHat_bIsCorrosionmeter;
    bool spare = bDBHat_bIsSMSSpare;
    bool exported = bDBHat_IsExported;
    void zurueck() const {
        bDBHat_bIsNA = na;
        bDBHat_bIsCorrosionmeter = corr;
        bDBHat_bIsSMSSpare = spare;
        bDBHat_IsExported = exported;
    }
};

// Opens, checks and upgrades `pfad` on a connection of its own; dbMain is
// not touched.
bool pruefeUndErweitere(const QString &pfad, DateiPruefung pruefung) {
    const QString conn =
        QStringLiteral("dbMain_neu_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        if (oeffneUndPruefe(db, pfad, pruefung)) {
            g_ziel = conn;
            ok = bringeAufStand();
            g_ziel.clear();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

}  // namespace

void DB_Wartezeit(int ms) {
    g_wartezeitMs = ms;
}

bool Oeffne_Datenbank(DateiPruefung pruefung) {
    const QString pfad = sDBPath;
    const Spaltenflags vorher;
    // The new file is opened, checked and brought up to date on its own
    // connection; the database open before stays open until that worked.
    if (!pruefeUndErweitere(pfad, pruefung)) {
        vorher.zurueck();
        return false;
    }

    // The bound table reads the same file over its own connection.
    if (MainServices *ms = mainServices())
        ms->setDataSourceDatabase(pfad);
    DB_Schliessen();
    if (!verbinde(pfad))
        return false;

    TypTabelle_Leeren();
    Lade_SensorKanalFlags();
    TypTabelle_Standard();
    return true;
}

QString DB_Sicherungsname(const QString &path) {
    const int trenner =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString ordner = path.left(trenner + 1);
    QString name = path.mid(trenner + 1);
    const int mdb = name.lastIndexOf(QStringLiteral(".mdb"), -1, Qt::CaseInsensitive);
    if (mdb >= 0)
        name.truncate(mdb);
    return ordner + name + QStringLiteral(".BAK");
}

namespace {

// Why the compaction cannot start; empty when it can.
QString komprimierungMoeglich(const QString &path, const QString &kopie) {
    const QFileInfo fi(path);
    const QFileInfo ordner(fi.absolutePath());
    const QFile::Permissions schreiben = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!fi.isFile())
        return QStringLiteral("Die Datenbank %1 wurde nicht gefunden.").arg(path);
    if (!ordner.isWritable() || !(ordner.permissions() & schreiben))
        return QStringLiteral("Im Verzeichnis %1 kann keine komprimierte Kopie angelegt werden.")
            .arg(ordner.filePath());
    if (QFileInfo::exists(kopie))
        return QStringLiteral("Die Datei %1 ist bereits vorhanden.").arg(kopie);
    return QString();
}

// Runs `arbeit` on a connection of its own to `uri` (opened with
// `optionen`, with the German collation); the connection is gone afterwards.
// Returns the error text; empty on success.
QString mitVerbindung(const QString &praefix, const QString &optionen, const QString &uri,
                      const std::function<QString(QSqlDatabase &)> &arbeit) {
    const QString conn = praefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString fehler;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setConnectOptions(optionen);
        db.setDatabaseName(uri);
        if (!db.open()) {
            fehler = db.lastError().text();
        } else {
            schema::registerGermanCollation(db);
            fehler = arbeit(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return fehler;
}

// Checks the database, brings everything into the file itself, counts the
// rows into `vorher` and writes the compacted copy `kopie`.
QString schreibeKopie(const QString &path, const QString &kopie, QMap<QString, qint64> &vorher,
                      bool &kopieAngelegt) {
    return mitVerbindung(
        QStringLiteral("dbKomprimieren_"), QStringLiteral("QSQLITE_OPEN_URI"),
        dateiUri(path, QStringLiteral("mode=rw")), [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            QString fehler = integritaet(db);
            if (fehler.isEmpty() &&
                !SqlAusfuehren(q, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
                fehler = q.lastError().text();
            if (fehler.isEmpty() && !zeilenzahlen(db, vorher))
                fehler = db.lastError().text().isEmpty()
                             ? QStringLiteral("Die Tabellen sind nicht lesbar.")
                             : db.lastError().text();
            if (fehler.isEmpty()) {
                if (SqlAusfuehren(q, QStringLiteral("VACUUM INTO ?"),
                                  {QFileInfo(kopie).absoluteFilePath()}))
                    kopieAngelegt = true;
                else
                    fehler = q.lastError().text();
            }
            q.finish();
            return fehler;
        });
}

// The copy must be whole: intact and with every row of every table.
QString pruefeKopie(const QString &kopie, const QMap<QString, qint64> &vorher) {
    return mitVerbindung(
        QStringLiteral("dbKomprimieren_pruefung_"),
        QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"),
        dateiUri(kopie, QStringLiteral("mode=ro")), [&](QSqlDatabase &db) {
            QString fehler = integritaet(db);
            QMap<QString, qint64> nachher;
            if (fehler.isEmpty() && (!zeilenzahlen(db, nachher) || nachher != vorher))
                fehler = QStringLiteral("Die komprimierte Kopie %1 ist unvollständig.").arg(kopie);
            return fehler;
        });
}

// Puts the checked copy in the place of the original in one step: the file
// is either the old or the compacted database, never missing.
QString ersetzeOriginal(const QString &path, const QString &kopie) {
    const QFileInfo fi(path);
    QFile::setPermissions(kopie, fi.permissions());
    if (!synchronisiere(kopie, false))
        return QStringLiteral("Die komprimierte Kopie %1 konnte nicht gesichert werden.")
            .arg(kopie);
    if (std::rename(QFile::encodeName(kopie).constData(), QFile::encodeName(path).constData()) != 0)
        return QStringLiteral("Die komprimierte Kopie %1 konnte die Datenbank %2 nicht ersetzen.")
            .arg(kopie, path);
    synchronisiere(fi.absolutePath(), true);
    return QString();
}

}  // namespace

void DB_Komprimieren(const QString &path) {
    const QString kopie = DB_Sicherungsname(path);
    QString fehler = komprimierungMoeglich(path, kopie);
    if (!fehler.isEmpty()) {
        meldeKomprimierung(fehler);
        return;
    }

    bool kopieAngelegt = false;
    QMap<QString, qint64> vorher;
    fehler = schreibeKopie(path, kopie, vorher, kopieAngelegt);

    // The last connection to close removes the journal files; when they are
    // still there another connection holds the file, and the copy must not
    // take the place of a file in use.
    if (fehler.isEmpty() && (QFileInfo::exists(path + QStringLiteral("-wal")) ||
                             QFileInfo::exists(path + QStringLiteral("-shm"))))
        fehler = QStringLiteral("Die Datenbank %1 wird noch verwendet.").arg(path);
    if (fehler.isEmpty())
        fehler = pruefeKopie(kopie, vorher);
    if (fehler.isEmpty())
        fehler = ersetzeOriginal(path, kopie);

    if (!fehler.isEmpty()) {
        if (kopieAngelegt)
            QFile::remove(kopie);
        meldeKomprimierung(fehler);
    }
}

// --- DbTransaktion ------------------------------------------------------------

// Savepoints nest by name: a RELEASE or ROLLBACK TO reaches the newest
// savepoint of that name, and the objects end in the reverse order of their
// start, so one name serves every level and its statements stay prepared.
DbTransaktion::DbTransaktion(QSqlDatabase db) : m_db(db) {
    m_aktiv = m_db.isOpen() && GemerkteAnweisung(m_db, QStringLiteral("SAVEPOINT t")).ausfuehren();
}

DbTransaktion::~DbTransaktion() {
    if (m_aktiv)
        rollback();
}

bool DbTransaktion::commit() {
    if (!m_aktiv)
        return false;
    if (!GemerkteAnweisung(m_db, QStringLiteral("RELEASE t")).ausfuehren())
        return false;
    m_aktiv = false;
    return true;
}

void DbTransaktion::rollback() {
    if (!m_aktiv)
        return;
    GemerkteAnweisung(m_db, QStringLiteral("ROLLBACK TO t")).ausfuehren();
    GemerkteAnweisung(m_db, QStringLiteral("RELEASE t")).ausfuehren();
    m_aktiv = false;
}

// --- kept statements ----------------------------------------------------------

namespace {

// The kept statements of one connection, with the handle they were prepared
// on: a connection opened anew has another one.
struct Gemerkte {
    sqlite3 *handle = nullptr;
    std::map<QString, std::unique_ptr<QSqlQuery>> anweisungen;
};

std::map<QString, Gemerkte> &gemerkte() {
    static std::map<QString, Gemerkte> g;
    static const bool aufgeraeumt = [] {
        // Before the connections go at the end of the program.
        qAddPostRoutine([] { gemerkte().clear(); });
        return true;
    }();
    Q_UNUSED(aufgeraeumt);
    return g;
}

// The statement handle of a prepared query; null once its connection closed.
sqlite3_stmt *anweisungsHandle(const QSqlQuery &q) {
    if (!q.result())
        return nullptr;
    const QVariant v = q.result()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(v.constData());
}

QSqlQuery *gemerkt(QSqlDatabase db, const QString &sql) {
    sqlite3 *h = schema::nativeHandle(db);
    if (!h)
        return nullptr;
    auto &alle = gemerkte();
    const QString verbindung = db.connectionName();
    if (alle.find(verbindung) == alle.end()) {
        // A connection new to the list: those removed since go from it.
        for (auto it = alle.begin(); it != alle.end();)
            it = QSqlDatabase::contains(it->first) ? std::next(it) : alle.erase(it);
    }
    Gemerkte &g = alle[verbindung];
    if (g.handle != h) {
        g.anweisungen.clear();
        g.handle = h;
    }
    std::unique_ptr<QSqlQuery> &q = g.anweisungen[sql];
    if (q) {
        sqlite3_stmt *stmt = anweisungsHandle(*q);
        if (stmt && sqlite3_db_handle(stmt) == h)
            return q.get();
    }
    q = std::make_unique<QSqlQuery>(db);
    if (SqlVorbereiten(*q, sql))
        return q.get();
    g.anweisungen.erase(sql);
    return nullptr;
}

}  // namespace

GemerkteAnweisung::GemerkteAnweisung(QSqlDatabase db, const QString &sql) : m_q(gemerkt(db, sql)) {}

GemerkteAnweisung::~GemerkteAnweisung() {
    if (m_q)
        m_q->finish();
}

bool GemerkteAnweisung::ausfuehren(const QVariantList &werte) {
    return m_q && SqlAusfuehren(*m_q, werte);
}

void SqlGemerkteVergessen(const QString &verbindung) {
    if (verbindung.isEmpty())
        gemerkte().clear();
    else
        gemerkte().erase(verbindung);
}

namespace {

bool meldeSqlFehler(const QSqlQuery &q, const QString &sql) {
    qCWarning(lcSitedb).noquote() << q.lastError().text() << "in:" << sql;
    return false;
}

bool binden(QSqlQuery &q, const QVariantList &werte) {
    for (int i = 0; i < werte.size(); ++i)
        q.bindValue(i, werte.at(i));
    return q.exec() || meldeSqlFehler(q, q.lastQuery());
}

}  // namespace

bool SqlVorbereiten(QSqlQuery &q, const QString &sql) {
    return q.prepare(sql) || meldeSqlFehler(q, sql);
}

NativeAnweisung::NativeAnweisung(QSqlDatabase db, const QString &sql)
    : m_sql(sql), m_db(schema::nativeHandle(db)) {
    if (!m_db) {
        qCWarning(lcSitedb).noquote() << "database not open in:" << sql;
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) !=
        SQLITE_OK) {
        melde();
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

NativeAnweisung::~NativeAnweisung() {
    sqlite3_finalize(m_stmt);
}

bool NativeAnweisung::ausfuehren(const std::function<void(sqlite3_stmt *)> &zeile) {
    if (!m_stmt)
        return false;
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW)
        if (zeile)
            zeile(m_stmt);
    const bool ok = rc == SQLITE_DONE || melde();
    sqlite3_reset(m_stmt);
    return ok;
}

bool NativeAnweisung::melde() const {
    qCWarning(lcSitedb).noquote() << QString::fromUtf8(sqlite3_errmsg(m_db)) << "in:" << m_sql;
    return false;
}

bool SqlAusfuehren(QSqlQuery &q, const QVariantList &werte) {
    return binden(q, werte);
}

bool SqlAusfuehren(QSqlQuery &q, const QString &sql, const QVariantList &werte) {
    return SqlVorbereiten(q, sql) && binden(q, werte);
}

bool LogFehler(const char *wo, const QString &grund) {
    qCWarning(lcSitedb).noquote() << wo << grund;
    return false;
}

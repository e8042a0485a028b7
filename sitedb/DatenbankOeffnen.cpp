// Opening the site database: the file is checked and brought up to date on
// a connection of its own before it becomes dbMain; the upgrade steps.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>
#include <functional>

#include "platform/Clock.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/DatenbankIntern.h"
#include "sitedb/Duplikate.h"
#include "sitedb/Empfang.h"
#include "sitedb/Globals.h"
#include "sitedb/Log.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Schema.h"
#include "sitedb/Sensoren.h"
#include "sitedb/Typen.h"

using dbintern::dateiUri;
using dbintern::kProgrammtitel;

namespace {

// How a failed statement counts for the callers.
enum class Fehlerart {
    Keiner,
    KeinSchreibzugriff,  // the file cannot be written
    FeldExistiert,       // the column to be added exists already
    Gesperrt,            // another connection holds the lock
    Datentraeger,        // the disk is full or cannot be read or written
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
        case SQLITE_FULL:
        case SQLITE_IOERR: return Fehlerart::Datentraeger;
        default: break;
        }
    }
    return Fehlerart::Anderer;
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
        if (Programm.KundenProfil == QLatin1String(p))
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

const QString kTitelZugriff = QStringLiteral("Datenbank Zugriffsproblem");

// Where the disk of `pfad` has less room than this, a failed read or write
// of the database (SQLite's "disk I/O error" when it cannot even make its
// shared-memory file) counts as a full disk.
constexpr qint64 kFastVoll = 256 * 1024;

// The failure `f` of the file `pfad`, a failed read or write told as a full
// disk when the disk has no room left.
DbFehler mitDatentraeger(DbFehler f, const QString &pfad) {
    if (f.art == DbFehlerart::EinAusgabe) {
        const QStorageInfo platz(QFileInfo(pfad).absolutePath());
        if (platz.isValid() && platz.bytesAvailable() < kFastVoll)
            f.art = DbFehlerart::Voll;
    }
    return f;
}

// A file that is there but held by another program is reported as locked:
// not as missing (which would send the user to correct the path), nor as an
// upgrade (message 38) when none may be due. A full or failing disk is named
// as such. `f` is the failure, when it is known.
void zeigeOeffnungsfehler(Fehlerart art, const QString &pfad, DbFehler f = DB_LetzterFehler()) {
    if (art == Fehlerart::Gesperrt || art == Fehlerart::Datentraeger) {
        if (art == Fehlerart::Gesperrt && f.art != DbFehlerart::Gesperrt)
            f = DB_Fehler(SQLITE_BUSY, QStringLiteral("database is locked"));
        if (art == Fehlerart::Datentraeger && !f.voruebergehend())
            f = DB_Fehler(SQLITE_IOERR, QStringLiteral("disk I/O error"));
        f = mitDatentraeger(f, pfad);
        const QString was =
            f.art == DbFehlerart::Gesperrt
                ? QStringLiteral("Beenden Sie das Programm, das die Datenbank benutzt, und "
                                 "versuchen Sie es dann erneut.")
            : f.art == DbFehlerart::Voll
                ? QStringLiteral("Schaffen Sie Platz auf dem Datenträger der Datenbank und "
                                 "versuchen Sie es dann erneut.")
                : QStringLiteral("Prüfen Sie den Datenträger der Datenbank und versuchen Sie es "
                                 "dann erneut.");
        platform::ui().msgBox(
            QStringLiteral("Die Datenbank\r\n%1\r\nkann nicht geöffnet werden.\r\n\r\n%2\r\n\r\n%3")
                .arg(QDir::toNativeSeparators(pfad), f.meldung(), was),
            platform::MB_OK | platform::MB_ICONEXCLAMATION, kTitelZugriff);
        return;
    }
    Zeige_Meldung(art == Fehlerart::KeinSchreibzugriff ? meldung::KeinSchreibzugriff
                                                       : meldung::KeineDatenbank,
                  pfad);
}

// An upgrade step that is due could not run: message 38, which sends the
// user to end the other installations. A full or failing disk is no matter
// of other installations: it is named as such, with SQLite's text.
void meldeErweiterungsfehler(const DbFehler &f) {
    if (f.art != DbFehlerart::Voll && f.art != DbFehlerart::EinAusgabe) {
        Zeige_Meldung(meldung::KeinExklusiverZugriff, QString());
        return;
    }
    platform::ui().msgBox(
        QStringLiteral("Corvane will Ihre Datenbank erweitern, kann es aber nicht.\r\n\r\n") +
            f.meldung(),
        platform::MB_OK | platform::MB_ICONEXCLAMATION, kTitelZugriff);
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
        zeigeOeffnungsfehler(einordnen(db.lastError()), pfad, DB_Fehler(db.lastError()));
        return false;
    }
    Fehlerart art = pruefung == DateiPruefung::Voll ? pruefeIntakt(db) : Fehlerart::Keiner;
    if (art == Fehlerart::Keiner)
        art = pruefeSeiten(db, fi);
    if (art == Fehlerart::Keiner) {
        // The catalogue not read for a lock or a full or failing disk is no
        // sign of a file of another kind.
        const DbFehlerWache wache;
        if (!istSiteDatenbank(db))
            art = !wache.gestoert()                               ? Fehlerart::Anderer
                  : wache.stoerung().art == DbFehlerart::Gesperrt ? Fehlerart::Gesperrt
                                                                  : Fehlerart::Datentraeger;
    }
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

}  // namespace

EigeneVerbindung::Ziel EigeneVerbindung::vonDbMain() {
    QSqlDatabase db = dbMain();
    if (!db.isOpen())
        return {};
    return {db.databaseName(), db.connectOptions()};
}

EigeneVerbindung::EigeneVerbindung(const Ziel &ziel) {
    static std::atomic<int> nummer{0};
    m_name = QStringLiteral("eigene_%1").arg(++nummer);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    if (ziel.datei.isEmpty()) {
        qCWarning(lcSitedb) << "no second connection: the database is not open";
        return;
    }
    db.setConnectOptions(ziel.optionen);
    db.setDatabaseName(ziel.datei);
    QString fehler;
    if (!db.open() || !schema::configureConnection(db, false, &fehler)) {
        LogFehler("EigeneVerbindung", fehler.isEmpty() ? db.lastError().text() : fehler);
        db.close();
    }
}

EigeneVerbindung::~EigeneVerbindung() {
    SqlGemerkteVergessen(m_name);
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool EigeneVerbindung::ok() const {
    return QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase EigeneVerbindung::db() const {
    return QSqlDatabase::database(m_name, false);
}

namespace {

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
        meldeErweiterungsfehler(DB_Fehler(fehler));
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

}  // namespace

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
            platform::ui().msgBox(
                QStringLiteral("Die Spalte %1 kann nicht an die Tabelle Messpunkte angefügt "
                               "werden.\r\n\r\n%2")
                    .arg(spalte, DB_Fehler(fehler).meldung()),
                platform::MB_OK, kProgrammtitel);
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
    const bool ok = aus && dbintern::umbauMesspunkte(db, zielVersion);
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
    return fuegeGeschuetztHinzu(DbSpalten.bDBHat_bIsNA, QStringLiteral("VL_PGM"),
                                QStringLiteral("bIsNA"), [](int n) { return n == 43; });
}

bool DBAdd_bIsCorrosionmeter() {
    return fuegeGeschuetztHinzu(DbSpalten.bDBHat_bIsCorrosionmeter, QStringLiteral("MP_DFU"),
                                QStringLiteral("bIsCorrosionmeter"), [](int n) { return n < 15; });
}

bool DBAdd_bIsSMSSpare() {
    return fuegeGeschuetztHinzu(DbSpalten.bDBHat_bIsSMSSpare, QStringLiteral("VL_PGM"),
                                QStringLiteral("bIsSMSSpare"), [](int n) { return n < 46; });
}

bool DBAdd_IsExported() {
    return fuegeGeschuetztHinzu(DbSpalten.bDBHat_IsExported, QStringLiteral("MP_MW"),
                                QStringLiteral("IsExported"), [](int n) { return n < 20; });
}

namespace {

// Runs the upgrade steps that are due for the stored version and the
// profile, on the connection the opening works on. A step that is due and
// cannot run is reported (message 38; a full or failing disk with the
// cause) and ends the opening: it never goes on with an older schema.
bool bringeAufStand() {
    QString v;
    lieseVersion(v);
    bool ok = true;
    auto schritt = [&](bool faellig, const std::function<bool()> &ausfuehren) {
        if (!ok || !faellig)
            return;
        const DbFehlerWache wache;
        ok = ausfuehren();
        if (!ok)
            meldeErweiterungsfehler(wache.gestoert() ? wache.stoerung() : wache.erster());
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
    DbSpalten.bDBHat_IsExported = false;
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
    bool na = DbSpalten.bDBHat_bIsNA;
    bool corr = DbSpalten.bDBHat_bIsCorrosionmeter;
    bool spare = DbSpalten.bDBHat_bIsSMSSpare;
    bool exported = DbSpalten.bDBHat_IsExported;
    void zurueck() const {
        DbSpalten.bDBHat_bIsNA = na;
        DbSpalten.bDBHat_bIsCorrosionmeter = corr;
        DbSpalten.bDBHat_bIsSMSSpare = spare;
        DbSpalten.bDBHat_IsExported = exported;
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
    const QString pfad = Programm.sDBPath;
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

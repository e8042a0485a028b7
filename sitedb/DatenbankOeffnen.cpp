// Opening the site database: the file is checked and brought up to date on
// a connection of its own before it becomes dbMain; the upgrade steps.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <optional>
#include <utility>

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
#include "sitedb/Netzlaufwerk.h"
#include "sitedb/Schema.h"
#include "sitedb/Sensoren.h"
#include "sitedb/Typen.h"

using dbintern::dateiUri;
using dbintern::kProgrammtitel;

namespace {

// How a failure of the opening is told.
enum class Fehlerart {
    Keiner,
    KeineDatenbank,      // no file, or no intact site database: message 9
    KeinSchreibzugriff,  // the file cannot be written: message 37
    Gesperrt,            // another connection holds the lock
    Datentraeger,        // the disk is full or cannot be read or written
    Anderer,             // any other failure of SQLite, told with its text
};

// How long a statement waits for a lock another connection holds.
int g_wartezeitMs = 5000;

// The opening under way: the connection it works on (the new file's own
// while it is checked and brought up to date, dbMain otherwise) and whether
// it has told a full or failing disk already (once per opening: the steps
// after the first that failed for it fail for it as well).
struct Oeffnung {
    QString ziel;
    bool datentraegerGemeldet = false;
};
Oeffnung g_oeffnung;

QSqlDatabase zielDb() {
    return QSqlDatabase::database(g_oeffnung.ziel.isEmpty() ? kDbMainName : g_oeffnung.ziel, false);
}

// The file the opening works on.
QString zielDatei() {
    return EigeneVerbindung::Ziel{zielDb().databaseName(), QString()}.pfad();
}

// The shared classification of a failure, as the opening tells it. A file
// SQLite finds damaged or of another kind is no site database.
Fehlerart einordnen(const DbFehler &f) {
    switch (f.art) {
    case DbFehlerart::Keiner: return Fehlerart::Keiner;
    case DbFehlerart::Gesperrt: return Fehlerart::Gesperrt;
    case DbFehlerart::Voll:
    case DbFehlerart::EinAusgabe: return Fehlerart::Datentraeger;
    case DbFehlerart::Schreibschutz: return Fehlerart::KeinSchreibzugriff;
    case DbFehlerart::Beschaedigt: return Fehlerart::KeineDatenbank;
    default: return Fehlerart::Anderer;
    }
}

// The column to be added exists already.
bool feldExistiert(const QSqlError &e) {
    return e.databaseText().contains(QStringLiteral("duplicate column name"), Qt::CaseInsensitive);
}

bool spalteVorhanden(QSqlQuery &q, const QString &tabelle, const QString &spalte) {
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA table_info(%1)").arg(schema::quoted(tabelle))))
        return false;
    while (q.next())
        if (q.value(1).toString().compare(spalte, Qt::CaseInsensitive) == 0)
            return true;
    SqlZuEnde(q);
    return false;
}

// Adds a column; a column that exists already counts as added (an upgrade
// step met again on a database that has it is not a failure, nor logged as
// one).
bool spalteAnfuegen(QSqlQuery &q, const QString &tabelle, const QString &spalte,
                    DbFehler *fehler = nullptr) {
    if (spalteVorhanden(q, tabelle, spalte))
        return true;
    const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(schema::quoted(tabelle), schema::quoted(spalte),
                                 schema::columnDeclaration(tabelle, spalte));
    if (SqlAusfuehren(q, sql))
        return true;
    if (fehler)
        *fehler = DB_Fehler(q);
    return feldExistiert(q.lastError());
}

// Number of fields of `tabelle`; -1 when it cannot be read.
int feldanzahl(const QString &tabelle) {
    QSqlQuery q(zielDb());
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA table_info(%1)").arg(schema::quoted(tabelle))))
        return -1;
    int n = 0;
    while (q.next())
        ++n;
    return SqlZuEnde(q) ? n : -1;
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
// of the database whose system error is not known (SQLite's "disk I/O
// error" when it cannot even make its shared-memory file) counts as a full
// disk.
constexpr qint64 kFastVoll = 256 * 1024;

// The failure `f` of the file `pfad`, a failed read or write of unknown
// cause told as a full disk when the disk has no room left.
DbFehler mitDatentraeger(DbFehler f, const QString &pfad) {
    if (f.art == DbFehlerart::EinAusgabe && f.systemFehler == 0) {
        const QStorageInfo platz(QFileInfo(pfad).absolutePath());
        if (platz.isValid() && platz.bytesAvailable() < kFastVoll)
            f.art = DbFehlerart::Voll;
    }
    return f;
}

// What the user can do about a failure that may go by itself, after a
// blank line; empty for any other.
QString wasTun(const DbFehler &f) {
    switch (f.art) {
    case DbFehlerart::Gesperrt:
        return QStringLiteral("\r\n\r\nBeenden Sie das Programm, das die Datenbank benutzt, und "
                              "versuchen Sie es dann erneut.");
    case DbFehlerart::Voll:
        return QStringLiteral("\r\n\r\nSchaffen Sie Platz auf dem Datenträger der Datenbank und "
                              "versuchen Sie es dann erneut.");
    case DbFehlerart::EinAusgabe:
        return QStringLiteral("\r\n\r\nPrüfen Sie den Datenträger der Datenbank und versuchen "
                              "Sie es dann erneut.");
    case DbFehlerart::ZuVieleDateien:
        return QStringLiteral("\r\n\r\nBeenden Sie Programme, die Sie nicht brauchen, und "
                              "versuchen Sie es dann erneut.");
    default: return QString();
    }
}

// The file of the database `pfad` the system refused with `f`, named as the
// user names the database: `pfad` itself, or its write-ahead log or the
// log's index beside it (SQLite names them after the database's full path).
QString verweigerteDatei(const QString &pfad, const DbFehler &f) {
    if (f.datei.isEmpty())
        return pfad;
    const QString voll = QFileInfo(pfad).canonicalFilePath();
    if (!voll.isEmpty() && f.datei.startsWith(voll)) {
        const QString rest = f.datei.mid(voll.size());
        for (const char *endung : {"", "-wal", "-shm", "-journal"})
            if (rest == QLatin1String(endung))
                return pfad + rest;
    }
    return f.datei;
}

// Tells the failure of the opening of `pfad` once, by what it is. Message 9
// (which sends the user to correct the path) only where there is no site
// database: no file, a file of another kind or a damaged one; message 37
// where the file may not be written. A file held by another program, a
// full or failing disk and any other failure of SQLite are named as such,
// with the file and SQLite's text: not as missing, nor as an upgrade
// (message 38) when none may be due. `f` is the failure, when it is known.
void zeigeOeffnungsfehler(Fehlerart art, const QString &pfad, DbFehler f) {
    if (!QFileInfo(pfad).isFile())
        art = Fehlerart::KeineDatenbank;
    switch (art) {
    case Fehlerart::Keiner: return;
    case Fehlerart::KeineDatenbank: Zeige_Meldung(meldung::KeineDatenbank, pfad); return;
    case Fehlerart::KeinSchreibzugriff:
        Zeige_Meldung(meldung::KeinSchreibzugriff, verweigerteDatei(pfad, f));
        return;
    case Fehlerart::Gesperrt:
        if (f.art != DbFehlerart::Gesperrt)
            f = DB_Fehler(SQLITE_BUSY, QStringLiteral("database is locked"));
        break;
    case Fehlerart::Datentraeger:
        if (!f.voruebergehend())
            f = DB_Fehler(SQLITE_IOERR, QStringLiteral("disk I/O error"));
        break;
    case Fehlerart::Anderer:
        if (!f.vorhanden())
            f = DB_Fehler(SQLITE_ERROR, QString());
        break;
    }
    f = mitDatentraeger(f, pfad);
    platform::ui().msgBox(
        QStringLiteral("Die Datenbank\r\n%1\r\nkann nicht geöffnet werden.\r\n\r\n")
                .arg(QDir::toNativeSeparators(pfad)) +
            f.meldung() + wasTun(f),
        platform::MB_OK | platform::MB_ICONEXCLAMATION, kTitelZugriff);
}

// The database `pfad` that was open before a refused switch cannot be
// opened again (`f` why): no database is open now. Told once, with the
// cause, and how to open it again once the cause is gone.
void zeigeKeineDatenbankMehr(const QString &pfad, DbFehler f) {
    if (!f.vorhanden())
        f = DB_Fehler(SQLITE_ERROR, QString());
    f = mitDatentraeger(f, pfad);
    platform::ui().msgBox(
        QStringLiteral("Die Datenbank\r\n%1\r\nkann nicht wieder geöffnet werden.\r\n\r\n")
                .arg(QDir::toNativeSeparators(pfad)) +
            f.meldung() +
            QStringLiteral("\r\n\r\nEs ist keine Datenbank geöffnet. Ist die Ursache behoben, "
                           "öffnen Sie die Datenbank in den Optionen oder mit einem Neustart von "
                           "Corvane wieder."),
        platform::MB_OK | platform::MB_ICONEXCLAMATION, kTitelZugriff);
}

// An upgrade step that is due could not run: message 38, which sends the
// user to end the other installations. A full or failing disk is no matter
// of other installations: it is named as such, with the file and SQLite's
// text.
void meldeErweiterungsfehler(const DbFehler &f) {
    if (f.art != DbFehlerart::Voll && f.art != DbFehlerart::EinAusgabe) {
        Zeige_Meldung(meldung::KeinExklusiverZugriff, QString());
        return;
    }
    if (g_oeffnung.datentraegerGemeldet)
        return;
    g_oeffnung.datentraegerGemeldet = true;
    platform::ui().msgBox(
        QStringLiteral("Corvane will Ihre Datenbank erweitern, kann es aber nicht:\r\n%1\r\n\r\n")
                .arg(QDir::toNativeSeparators(zielDatei())) +
            f.meldung() + wasTun(f),
        platform::MB_OK | platform::MB_ICONEXCLAMATION, kTitelZugriff);
}

// How a statement of the opening that failed with `f` is told; a failure
// of no known kind is told as one all the same.
Fehlerart fehlschlag(const DbFehler &f) {
    const Fehlerart art = einordnen(f);
    return art == Fehlerart::Keiner ? Fehlerart::Anderer : art;
}

// SQLite's own check of the file: "ok" from PRAGMA quick_check. What it
// finds wrong after the system refused a read during it is that read (the
// check goes on past a page it cannot read and reports it among its
// findings); only its own findings with every read made are a damaged file.
Fehlerart pruefeIntakt(QSqlDatabase &db, DbFehler &fehler) {
    const dbintern::Lesewache lesen;
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA quick_check"))) {
        fehler = DB_Fehler(q);
        return fehlschlag(fehler);
    }
    QStringList befund;
    while (q.next())
        befund << q.value(0).toString();
    if (!SqlZuEnde(q)) {
        fehler = DB_Fehler(q);
        return fehlschlag(fehler);
    }
    if (befund == QStringList{QStringLiteral("ok")})
        return Fehlerart::Keiner;
    LogFehler("quick_check", befund.join(QLatin1Char(' ')));
    // A page the system would not read is no damage of the file, nor a
    // page the check names as one it could not read.
    fehler = lesen.verweigert();
    if (!fehler.vorhanden())
        fehler = dbintern::lesefehlerImBefund(befund);
    return fehler.vorhanden() ? fehlschlag(fehler) : Fehlerart::KeineDatenbank;
}

// The file holds whole pages of the size SQLite reads it with and, unless a
// write-ahead log holds later pages, every page its header counts: a file
// cut short has lost data even where the pages the opening reads are whole.
// The sizes are those of the files when the header is read, all under one
// read transaction: meanwhile no other program commits into the file (in
// the rollback journal nobody writes it while it is read; in WAL mode the
// pages counted are those of this read's snapshot), so neither another
// office writing (which grows the file) nor a switch of its journal (whose
// log went into it) makes a whole file look cut short. A header that cannot
// be read because another program holds the file is reported as such
// (Gesperrt), not as a damaged file.
Fehlerart pruefeSeiten(QSqlDatabase &db, const QString &pfad, DbFehler &fehler) {
    const DbFehlerWache wache;
    qint64 seiten = 0;
    qint64 seite = 0;
    qint64 groesse = 0;
    qint64 log = 0;
    {
        const DbTransaktion lesen(db);
        QSqlQuery q(db);
        // The count first: its read takes the lock the sizes are read under.
        const auto lies = [&q](const QString &sql, qint64 &wert) {
            if (!SqlAusfuehren(q, sql) || !q.next())
                return false;
            wert = q.value(0).toLongLong();
            q.finish();
            return true;
        };
        if (lesen.ok() && lies(QStringLiteral("PRAGMA page_count"), seiten) &&
            lies(QStringLiteral("PRAGMA page_size"), seite)) {
            groesse = QFileInfo(pfad).size();
            log = QFileInfo(pfad + QStringLiteral("-wal")).size();
        }
    }
    if (wache.erster().vorhanden()) {
        fehler = wache.gestoert() ? wache.stoerung() : wache.erster();
        return fehlschlag(fehler);
    }
    if (seite <= 0 || groesse % seite != 0)
        return Fehlerart::KeineDatenbank;
    return log > 0 || groesse / seite >= seiten ? Fehlerart::Keiner : Fehlerart::KeineDatenbank;
}

// The catalogue holds the site tables.
bool istSiteDatenbank(QSqlDatabase &db) {
    return DB_TabelleVorhanden(db, QStringLiteral("Eigentuemer")) &&
           DB_TabelleVorhanden(db, QStringLiteral("Messpunkte"));
}

// How dbMain and the opening's own connection open `pfad`: as SQLite itself
// opens a file (a write-ahead log left behind is replayed; the file is never
// created), waiting for a lock as long as the opening waits.
EigeneVerbindung::Ziel zielFuer(const QString &pfad) {
    return {dateiUri(pfad, QStringLiteral("mode=rw")),
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(g_wartezeitMs)};
}

// --- the journal ------------------------------------------------------------

// Whether the header of the database file `pfad` says WAL mode (its read
// and write versions, bytes 18 and 19, are 2); read from the file itself,
// which takes no lock.
bool kopfSagtWal(const QString &pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray kopf = f.read(20);
    return kopf.size() == 20 && kopf.at(18) == 2 && kopf.at(19) == 2;
}

// What the first read of a file on a network file system found.
enum class Netzstand {
    Bereit,         // in rollback-journal mode (again)
    Fehler,         // the read failed (the failure in `fehler`)
    WalBeiAnderen,  // in WAL mode, and another program holds it
};

// The write-ahead log and the log's index beside the file `pfad`, which is
// in the rollback journal now and open on `db` in exclusive locking mode.
// SQLite leaves the index of a log it read in that mode (that of a program
// ended without closing), and a log left there would put the next program
// back in WAL mode, with its pages over newer ones. They go while this
// connection holds the file's exclusive lock: a program uses the log and
// its index only while it has the file open in WAL mode, which holds a
// lock on it for as long (SQLite's read lock of a WAL file), and begins to
// only where the file's header or a log beside it says WAL mode, which it
// reads under that lock. The lock is not waited for (another office
// reading now leaves them to a later opening, which removes them as well);
// what stays is logged.
void entferneWalReste(QSqlDatabase &db, const QString &pfad) {
    QStringList reste;
    for (const char *endung : {"-wal", "-shm"})
        if (QFileInfo::exists(pfad + QLatin1String(endung)))
            reste << pfad + QLatin1String(endung);
    if (reste.isEmpty())
        return;
    {
        // Taken, and kept after the commit in exclusive locking mode.
        const DbOhneWarten sofort(db);
        const DbOhneLog still;
        QSqlQuery q(db);
        const bool begonnen = SqlAusfuehren(q, QStringLiteral("BEGIN EXCLUSIVE"));
        if (!begonnen || !SqlAusfuehren(q, QStringLiteral("COMMIT"))) {
            if (begonnen)
                SqlAusfuehren(q, QStringLiteral("ROLLBACK"));
            qCInfo(lcSitedb).noquote()
                << pfad << "cannot be held alone now: its WAL files stay for a later opening";
            return;
        }
    }
    for (const QString &datei : reste)
        if (!QFile::remove(datei))
            qCWarning(lcSitedb).noquote() << datei << "left from WAL mode cannot be removed";
}

// Under the lock of the first read (exclusive locking mode, which keeps
// every lock once taken): the mark set in a site database, and one in WAL
// mode switched back to the rollback journal with what its log holds. The
// mark goes first, into the log (a program ended before the switch leaves
// a marked file in WAL mode, which every program switches back), so the
// file is never in the rollback journal without the mark: no program
// opening it meanwhile, by the share or by its local path, finds it so and
// puts it in WAL mode. Then the log's files go. A file of another kind is
// not written; the checks that follow tell it as what it is. False, with
// the failure in `fehler`, when the catalogue, the mark or the switch
// fails.
bool markiereUndStelleUm(QSqlDatabase &db, const QString &pfad, DbFehler &fehler) {
    const DbFehlerWache wache;
    const auto gescheitert = [&] {
        fehler = wache.gestoert() ? wache.stoerung() : wache.erster();
        return false;
    };
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA journal_mode")) || !q.next())
        return gescheitert();
    const bool wal = q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    q.finish();
    if (!istSiteDatenbank(db)) {
        if (wache.erster().vorhanden())
            return gescheitert();
        if (!wal)
            return true;
        fehler = DB_Fehler(SQLITE_NOTADB, QStringLiteral("no site database"));
        return false;
    }
    if (!netzlaufwerk::markiere(db))
        return gescheitert();
    if (wal) {
        if (!SqlAusfuehren(q, QStringLiteral("PRAGMA journal_mode=DELETE")) || !q.next())
            return gescheitert();
        const QString modus = q.value(0).toString();
        // The header's new journal is committed as the statement ends,
        // after its row.
        if (q.next() || !SqlZuEnde(q))
            return gescheitert();
        if (modus.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
            fehler = DB_Fehler(SQLITE_ERROR, QStringLiteral("journal mode stays %1").arg(modus));
            return false;
        }
        qCInfo(lcSitedb).noquote() << pfad << "switched from WAL back to the rollback journal";
    }
    entferneWalReste(db, pfad);
    return true;
}

// The first read of a file on a network file system, before any other.
// SQLite maps the index of a WAL from the "-shm" file, which over a network
// fails or ends the program (SIGBUS); a connection in exclusive locking mode
// keeps that index in its own memory instead. So the file is read first in
// that mode, and under the lock of that read a site database is marked and,
// found in WAL mode, switched back to the rollback journal
// (markiereUndStelleUm). Where another program holds it in WAL mode (the
// server's own office, say), it cannot be switched, and is not read
// further. The connection is in normal locking mode again afterwards and
// holds no lock. A read the system refused on the way is the failure (one
// SQLite gave up at it reports as a damaged file, and the log it read is
// closed by then; one it got over may have cut the log short).
Netzstand holeAusWal(QSqlDatabase &db, const QString &pfad, DbFehler &fehler) {
    const dbintern::Lesewache lesen;
    const bool wal = kopfSagtWal(pfad);
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"))) {
        fehler = DB_Fehler(q);
        return Netzstand::Fehler;
    }
    q.finish();
    Netzstand stand = Netzstand::Bereit;
    {
        // A program holding the file in WAL mode holds it as long as it
        // has it open: there is nothing to wait for.
        std::optional<DbOhneWarten> sofort;
        if (wal)
            sofort.emplace(db);
        if (!SqlAusfuehren(q, QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next()) {
            fehler = DB_Fehler(q);
            stand = fehler.art == DbFehlerart::Gesperrt && wal ? Netzstand::WalBeiAnderen
                                                               : Netzstand::Fehler;
        }
        q.finish();
    }
    if (stand == Netzstand::Bereit && !markiereUndStelleUm(db, pfad, fehler))
        stand = Netzstand::Fehler;
    // Back to normal locking; the lock held goes at the next read. A file
    // still in WAL mode is not read again on this connection.
    SqlAusfuehren(q, QStringLiteral("PRAGMA locking_mode=NORMAL"));
    q.finish();
    if (stand == Netzstand::Bereit &&
        (!SqlAusfuehren(q, QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())) {
        fehler = DB_Fehler(q);
        stand = Netzstand::Fehler;
    }
    if (fehler.art != DbFehlerart::Gesperrt) {
        if (const DbFehler f = lesen.verweigert(); f.vorhanden()) {
            fehler = f;
            stand = Netzstand::Fehler;
        }
    }
    return stand;
}

// The file `pfad` on the network `lage` is in WAL mode and another program
// holds it so: told once, with what the user can do.
void zeigeWalImNetz(const QString &pfad, const netzlaufwerk::Lage &lage) {
    platform::ui().msgBox(
        QStringLiteral("Die Datenbank\r\n%1\r\nkann nicht geöffnet werden.\r\n\r\n"
                       "Sie liegt auf einem Netzlaufwerk (%2) und ist im WAL-Modus, in dem "
                       "ein anderes Programm sie gerade benutzt. Den Index des WAL-Modus "
                       "teilen nur Programme auf einem Rechner; über das Netz würde Corvane "
                       "die Datenbank beschädigen oder abstürzen. Sobald kein anderes "
                       "Programm sie benutzt, stellt Corvane sie auf das Rollback-Journal um, "
                       "in dem Programme auf mehreren Rechnern sie gemeinsam benutzen "
                       "können.\r\n\r\nBeenden Sie das Programm, das die Datenbank benutzt "
                       "(etwa Corvane auf dem Rechner, auf dem sie liegt), und versuchen Sie "
                       "es dann erneut.")
            .arg(QDir::toNativeSeparators(pfad), lage.beschreibung),
        platform::MB_OK | platform::MB_ICONEXCLAMATION, kTitelZugriff);
}

// The journal of a file the opening has checked: on a network file system
// the rollback journal and the mark, which holeAusWal() has made sure of
// (without the mark the server's own office would switch it to WAL); on a
// local disk WAL, unless the file carries the mark (it is shared over the
// network from this machine). A marked file another program on this
// machine holds in WAL mode stays so until a later opening: WAL works among
// the programs of one machine. False, with the failure in `fehler`, when
// the mark cannot be read or the journal not switched.
bool waehleJournal(QSqlDatabase &db, const netzlaufwerk::Lage &lage, DbFehler &fehler) {
    if (lage.netz)
        return true;
    const DbFehlerWache wache;
    const std::optional<bool> marke = netzlaufwerk::markiert(db);
    if (!marke) {
        fehler = wache.gestoert() ? wache.stoerung() : wache.erster();
        return false;
    }
    // The journal cannot be switched while another connection holds the
    // file: it is then used as it is. Any other failure of the switch (a
    // read the system refused) is the opening's.
    const auto umgestellt = [&](const QString &sql) {
        const DbFehlerWache umstellung;
        QSqlQuery q(db);
        if (SqlAusfuehren(q, sql) || umstellung.erster().art == DbFehlerart::Gesperrt)
            return true;
        fehler = umstellung.gestoert() ? umstellung.stoerung() : umstellung.erster();
        return false;
    };
    if (!*marke)
        return umgestellt(QStringLiteral("PRAGMA journal_mode=WAL"));
    const DbOhneWarten sofort(db);
    return umgestellt(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

// Opens `pfad` on `db` for reading and writing and checks it: whole (with
// `pruefung` Voll every page read), a site database, writable. Shows the
// message of a failure; the file stays as it was.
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
    const EigeneVerbindung::Ziel ziel = zielFuer(pfad);
    db.setConnectOptions(ziel.optionen);
    db.setDatabaseName(ziel.datei);
    // What the system refuses while the file and its journal files are
    // opened names the cause of a failure.
    const dbintern::Oeffnungsprotokoll protokoll;
    if (DbFehler f; !dbintern::oeffne(db, f)) {
        f = protokoll.ursache(f);
        zeigeOeffnungsfehler(fehlschlag(f), pfad, f);
        return false;
    }
    DbFehler fehler;
    Fehlerart art = Fehlerart::Keiner;
    // On a network file system the first read decides whether the file can
    // be read at all.
    const netzlaufwerk::Lage lage = netzlaufwerk::lageVon(pfad);
    if (lage.netz) {
        qCInfo(lcSitedb).noquote()
            << pfad << "is shared over the network (" + lage.beschreibung + "): rollback journal";
        switch (holeAusWal(db, pfad, fehler)) {
        case Netzstand::Bereit: break;
        case Netzstand::Fehler: art = fehlschlag(fehler); break;
        case Netzstand::WalBeiAnderen:
            qCWarning(lcSitedb).noquote()
                << pfad << "is in WAL mode and held by another program: not opened";
            db.close();
            zeigeWalImNetz(pfad, lage);
            return false;
        }
    }
    if (art == Fehlerart::Keiner && pruefung == DateiPruefung::Voll)
        art = pruefeIntakt(db, fehler);
    if (art == Fehlerart::Keiner)
        art = pruefeSeiten(db, pfad, fehler);
    if (art == Fehlerart::Keiner) {
        // The catalogue not read for a lock, a full or failing disk or a
        // file that cannot be opened is no sign of a file of another kind.
        const DbFehlerWache wache;
        if (!istSiteDatenbank(db)) {
            fehler = wache.gestoert() ? wache.stoerung() : wache.erster();
            art = fehler.vorhanden() ? fehlschlag(fehler) : Fehlerart::KeineDatenbank;
        }
    }
    // A refusal of an opening behind the failure is its cause (and names
    // the file); where it is of another kind, it decides how it is told.
    if (fehler.vorhanden()) {
        const DbFehlerart vorher = fehler.art;
        fehler = protokoll.ursache(fehler);
        if (fehler.art != vorher)
            art = fehlschlag(fehler);
    }
    // Foreign keys, the collations and the text comparison are needed.
    if (art == Fehlerart::Keiner) {
        QString grund;
        if (!schema::configureConnection(db, false, &grund)) {
            fehler = DB_FehlerDerVerbindung(db);
            if (!fehler.vorhanden())
                fehler = DB_Fehler(SQLITE_ERROR, grund);
            fehler = protokoll.ursache(fehler);
            art = fehlschlag(fehler);
        }
    }
    // The file and its journal can be written, in the mode the upgrades
    // and dbMain write in. A lock held by another installation does not
    // stop the opening (the database is shared); an upgrade that then
    // cannot run fails on its own.
    // A read the system refused on the way (one SQLite got over, switching
    // the journal, say) ends the opening as well.
    if (art == Fehlerart::Keiner) {
        const dbintern::Lesewache lesen;
        if (!waehleJournal(db, lage, fehler)) {
            fehler = protokoll.ursache(fehler);
            art = fehlschlag(fehler);
        } else if (!dbintern::pruefeSchreibbar(db, protokoll, fehler)) {
            art = fehlschlag(fehler);
        } else if (const DbFehler f = lesen.verweigert(); f.vorhanden()) {
            fehler = f;
            art = fehlschlag(fehler);
        }
    }
    if (art != Fehlerart::Keiner) {
        db.close();
        zeigeOeffnungsfehler(art, pfad, fehler);
        return false;
    }
    return true;
}

// Opens dbMain on `ziel`; false, with dbMain closed and the reason in
// `fehler`, when it cannot be opened.
bool verbinde(const EigeneVerbindung::Ziel &ziel, DbFehler &fehler) {
    QSqlDatabase db = QSqlDatabase::contains(kDbMainName)
                          ? QSqlDatabase::database(kDbMainName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kDbMainName);
    db.setConnectOptions(ziel.optionen);
    db.setDatabaseName(ziel.datei);
    if (DB_VerbindungOeffnen(db, fehler))
        return true;
    LogFehler("Oeffne_Datenbank", fehler.meldung());
    return false;
}

// The flags Qt's driver opens a connection with, from its options.
int oeffnungsFlags(const QString &optionen) {
    bool nurLesen = false;
    bool uri = false;
    bool geteilt = false;
    for (const QString &o : optionen.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = o.trimmed();
        nurLesen = nurLesen || t == QLatin1String("QSQLITE_OPEN_READONLY");
        uri = uri || t == QLatin1String("QSQLITE_OPEN_URI");
        geteilt = geteilt || t == QLatin1String("QSQLITE_ENABLE_SHARED_CACHE");
    }
    return (nurLesen ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
           (geteilt ? SQLITE_OPEN_SHAREDCACHE : SQLITE_OPEN_PRIVATECACHE) |
           (uri ? SQLITE_OPEN_URI : 0) | SQLITE_OPEN_NOMUTEX;
}

}  // namespace

namespace {

// Opens `name` with `flags` on a handle of SQLite's own and closes it again:
// why the opening failed, read from its own handle (none when it opened).
DbFehler oeffnungsversuch(const QByteArray &name, int flags) {
    sqlite3 *h = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &h, flags, nullptr);
    DbFehler f;
    if (rc != SQLITE_OK)
        f = h ? dbintern::fehler(h, sqlite3_extended_errcode(h))
              : DB_Fehler(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_close(h);
    return f;
}

}  // namespace

bool dbintern::oeffne(QSqlDatabase &db, DbFehler &fehler) {
    // The file is opened as Qt will open it, first on a handle of SQLite's
    // own, which is kept until why it failed has been read.
    const QByteArray name = db.databaseName().toUtf8();
    const int flags = oeffnungsFlags(db.connectOptions());
    fehler = oeffnungsversuch(name, flags);
    if (fehler.vorhanden())
        return false;
    if (db.open())
        return true;
    // Qt's opening failed where SQLite's own had just succeeded (a file
    // closed meanwhile, the last free descriptor taken): one more opening
    // of SQLite's own says why; Qt's result code and text when it opens.
    fehler = oeffnungsversuch(name, flags);
    if (!fehler.vorhanden())
        fehler = DB_FehlerDerVerbindung(db);
    if (!fehler.vorhanden())
        fehler = DB_Fehler(SQLITE_CANTOPEN, db.lastError().text());
    return false;
}

QString EigeneVerbindung::Ziel::pfad() const {
    return datei.startsWith(QLatin1String("file:")) ? QUrl(datei).toLocalFile() : datei;
}

EigeneVerbindung::Ziel EigeneVerbindung::vonDbMain() {
    QSqlDatabase db = dbMain();
    if (!db.isOpen())
        return {};
    return {db.databaseName(), db.connectOptions()};
}

EigeneVerbindung::EigeneVerbindung(const Ziel &ziel, DbZugriff zugriff,
                                   const Vorbereitung &vorbereitung) {
    static std::atomic<int> nummer{0};
    m_name = QStringLiteral("eigene_%1").arg(++nummer);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    if (ziel.datei.isEmpty()) {
        qCWarning(lcSitedb) << "no second connection: the database is not open";
        DbFehlerWache::notiere(DB_Fehler(SQLITE_ERROR, QStringLiteral("database not open")));
        return;
    }
    db.setConnectOptions(ziel.optionen);
    db.setDatabaseName(ziel.datei);
    if (DbFehler f; !DB_VerbindungOeffnen(db, f, zugriff, vorbereitung)) {
        LogFehler("EigeneVerbindung", f.meldung());
        // Told as a statement's failure is: the work's watch sees why.
        DbFehlerWache::notiere(f);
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

// Whether the failure `f` of a read says something of the file (a read the
// system refused, a lock, a damaged page) rather than of the statement: a
// table or a column an old file lacks (SQLite refuses such a statement as
// it stands), which is no failure of the read but a part not there.
bool vonDerDatei(const DbFehler &f) {
    return f.vorhanden() && f.art != DbFehlerart::Anderer;
}

// Reads the version into `v` (empty when the table holds no row, or the
// file has no table Version: no step is due then). False, with the failure
// in `fehler`, when it cannot be read: a version not read is not taken for
// an old or a missing one.
bool lieseVersion(QString &v, DbFehler &fehler) {
    QSqlQuery q(zielDb());
    if (!SqlAusfuehren(q, QStringLiteral("SELECT Version FROM Version ORDER BY rowid LIMIT 1"))) {
        const DbFehler f = DB_Fehler(q);
        if (!vonDerDatei(f)) {
            v.clear();
            return true;
        }
        fehler = f;
        return false;
    }
    v = q.next() ? q.value(0).toString() : QString();
    return true;
}

std::function<void(const QString &, Umbaupunkt)> &umbauHalt() {
    static std::function<void(const QString &, Umbaupunkt)> f;
    return f;
}

void halt(const QString &schritt, Umbaupunkt punkt) {
    if (umbauHalt())
        umbauHalt()(schritt, punkt);
}

// Another program may be opening the database at the same moment and doing
// the same step: each step takes the write lock first (BEGIN IMMEDIATE,
// waiting as every writer does), looks inside it at what is there and does
// only what is still missing. A step the other program has done meanwhile
// is found done, and the opening goes on.

// The guarded additions: the column is added when the table's field count
// meets `bedingung`; a column already present counts as added. A table
// with nothing to add needs no lock; otherwise the count and the column are
// read again under the write lock, and only what is read there decides. A
// count that cannot be read, or a lock that cannot be had, is reported as a
// failed addition.
bool fuegeGeschuetztHinzu(const QString &schritt, bool &flag, const QString &tabelle,
                          const QString &spalte, bool (*bedingung)(int)) {
    flag = false;
    const int vorher = feldanzahl(tabelle);
    if (vorher < 0) {
        meldeErweiterungsfehler(DB_LetzterFehler());
        return false;
    }
    {
        QSqlQuery q(zielDb());
        if (!bedingung(vorher) || spalteVorhanden(q, tabelle, spalte)) {
            flag = true;
            return true;
        }
    }
    halt(schritt, Umbaupunkt::VorDemSchritt);
    DbSchreibtransaktion t(zielDb());
    if (!t.ok()) {
        meldeErweiterungsfehler(DB_LetzterFehler());
        return false;
    }
    halt(schritt, Umbaupunkt::Gesperrt);
    const int anzahl = feldanzahl(tabelle);
    if (anzahl < 0) {
        meldeErweiterungsfehler(DB_LetzterFehler());
        return false;
    }
    if (!bedingung(anzahl)) {
        flag = true;
        return true;
    }
    QSqlQuery q(zielDb());
    DbFehler fehler;
    if (!spalteAnfuegen(q, tabelle, spalte, &fehler)) {
        meldeErweiterungsfehler(fehler);
        return false;
    }
    if (!t.commit()) {
        meldeErweiterungsfehler(DB_LetzterFehler());
        return false;
    }
    flag = true;
    return true;
}

// A step of the opening that is no version step (the receive road's
// tables, the database's identity, the duplicate removal's tables, the
// table views' indexes): `arbeit` looks under the write lock at what is
// there and makes what is missing.
bool unterSperre(const QString &schritt, const std::function<bool(QSqlDatabase)> &arbeit) {
    halt(schritt, Umbaupunkt::VorDemSchritt);
    QSqlDatabase db = zielDb();
    DbSchreibtransaktion t(db);
    if (!t.ok())
        return false;
    halt(schritt, Umbaupunkt::Gesperrt);
    return arbeit(db) && t.commit();
}

// A version step from `von` to `nach`: under the write lock the version is
// read; where it is no longer `von`, another program has done the step
// meanwhile and nothing is written. Otherwise `arbeit` adds what is still
// missing and the version is set, in the one transaction. False when the
// lock, the version or a statement fails.
bool versionsschritt(const QString &schritt, const QString &von, const QString &nach,
                     const std::function<bool(QSqlQuery &)> &arbeit) {
    return unterSperre(schritt, [&](QSqlDatabase db) {
        bool gelesen = false;
        const QString v = Get_DBVersion(&gelesen);
        if (!gelesen)
            return false;
        if (v != von)
            return true;
        QSqlQuery q(db);
        return arbeit(q) && Set_DBVersion(nach);
    });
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
    return versionsschritt(
        QStringLiteral("DBUpdate_V11"), QStringLiteral("V1.0"), QStringLiteral("V1.1"),
        [](QSqlQuery &q) {
            return spalteAnfuegen(q, QStringLiteral("Sensoren"), QStringLiteral("DX")) &&
                   spalteAnfuegen(q, QStringLiteral("VL_PGM"), QStringLiteral("DX_bIsDefB")) &&
                   spalteAnfuegen(q, QStringLiteral("VL_PGM"), QStringLiteral("TaktDiff")) &&
                   spalteAnfuegen(q, QStringLiteral("MP_DFU"), QStringLiteral("DX_B"))
                   // One sensor may now feed several points.
                   && SqlAusfuehren(q, QStringLiteral("DROP INDEX IF EXISTS \"VL_ID\"")) &&
                   SqlAusfuehren(q, QStringLiteral("CREATE INDEX \"VL_ID\" ON MP_DFU (VL_ID)"));
        });
}

bool DBUpdate_V11a() {
    return versionsschritt(QStringLiteral("DBUpdate_V11a"), QStringLiteral("V1.1"),
                           QStringLiteral("V1.1a"), spaltenV11a);
}

bool DBUpdate_V12a() {
    return versionsschritt(QStringLiteral("DBUpdate_V12a"), QStringLiteral("V1.2"),
                           QStringLiteral("V1.2a"), spaltenV11a);
}

namespace {

// The statements of DBUpdate_V11b, without the version.
bool spaltenV11b(QSqlQuery &q) {
    for (const QString &spalte : {QStringLiteral("LKS"), QStringLiteral("Takt")}) {
        DbFehler fehler;
        if (!spalteAnfuegen(q, QStringLiteral("Messpunkte"), spalte, &fehler)) {
            platform::ui().msgBox(
                QStringLiteral("Die Spalte %1 kann nicht an die Tabelle Messpunkte der Datenbank"
                               "\r\n%2\r\nangefügt werden.\r\n\r\n%3")
                    .arg(spalte, QDir::toNativeSeparators(zielDatei()), fehler.meldung()),
                platform::MB_OK | platform::MB_ICONEXCLAMATION, kProgrammtitel);
            return false;
        }
    }
    // The watchdogs of LKS stations, tied to the station's point by the
    // relation "Watchdog" (cascading update and delete).
    return SqlAusfuehren(
               q,
               QStringLiteral("CREATE TABLE IF NOT EXISTS MP_Watchdog ("
                              "ID %1, MP_ID %2, MPWATCH_ID %2, "
                              "CONSTRAINT Watchdog FOREIGN KEY (MP_ID) REFERENCES Messpunkte (ID) "
                              "ON UPDATE CASCADE ON DELETE CASCADE)")
                   .arg(schema::kAutoNumber, schema::kLong)) &&
           SqlAusfuehren(
               q, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS \"ID\" ON MP_Watchdog (ID)"));
}

}  // namespace

bool DBUpdate_V11b() {
    return versionsschritt(QStringLiteral("DBUpdate_V11b"), QStringLiteral("V1.1a"),
                           QStringLiteral("V1.1b"), spaltenV11b);
}

bool DBUpdate_V12b() {
    return versionsschritt(QStringLiteral("DBUpdate_V12b"), QStringLiteral("V1.2a"),
                           QStringLiteral("V1.2b"), spaltenV11b);
}

bool DBUpdate_NummerText15(const QString &zielVersion) {
    const QString schritt = QStringLiteral("DBUpdate_NummerText15");
    // The rebuild takes "V1.1", "V1.1a" and "V1.1b" to the same version
    // under "V1.2".
    if (!zielVersion.startsWith(QLatin1String("V1.2")))
        return false;
    const QString von = QStringLiteral("V1.1") + zielVersion.mid(4);
    QSqlDatabase db = zielDb();
    sqlite3 *h = schema::nativeHandle(db);
    // Dropping the old table must not cascade into MP_Watchdog, so foreign
    // keys are switched off around the rebuild; that works only outside a
    // transaction. The write lock is taken right after, and the version
    // looked at inside it: a program that waited for another's rebuild
    // finds it done.
    if (!h || sqlite3_get_autocommit(h) == 0)
        return false;
    halt(schritt, Umbaupunkt::VorDemSchritt);
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA foreign_keys=OFF")))
        return false;
    const bool aus = SqlAusfuehren(q, QStringLiteral("PRAGMA foreign_keys")) && q.next() &&
                     q.value(0).toInt() == 0;
    q.finish();
    bool ok = false;
    if (aus) {
        DbSchreibtransaktion t(db);
        if (t.ok()) {
            halt(schritt, Umbaupunkt::Gesperrt);
            bool gelesen = false;
            const QString v = Get_DBVersion(&gelesen);
            ok =
                gelesen && (v != von || (dbintern::umbauMesspunkte(db, zielVersion) && t.commit()));
        }
    }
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
    return fuegeGeschuetztHinzu(QStringLiteral("DBAdd_bIsNA"), DbSpalten.bDBHat_bIsNA,
                                QStringLiteral("VL_PGM"), QStringLiteral("bIsNA"),
                                [](int n) { return n == 43; });
}

bool DBAdd_bIsCorrosionmeter() {
    return fuegeGeschuetztHinzu(QStringLiteral("DBAdd_bIsCorrosionmeter"),
                                DbSpalten.bDBHat_bIsCorrosionmeter, QStringLiteral("MP_DFU"),
                                QStringLiteral("bIsCorrosionmeter"), [](int n) { return n < 15; });
}

bool DBAdd_bIsSMSSpare() {
    return fuegeGeschuetztHinzu(QStringLiteral("DBAdd_bIsSMSSpare"), DbSpalten.bDBHat_bIsSMSSpare,
                                QStringLiteral("VL_PGM"), QStringLiteral("bIsSMSSpare"),
                                [](int n) { return n < 46; });
}

bool DBAdd_IsExported() {
    return fuegeGeschuetztHinzu(QStringLiteral("DBAdd_IsExported"), DbSpalten.bDBHat_IsExported,
                                QStringLiteral("MP_MW"), QStringLiteral("IsExported"),
                                [](int n) { return n < 20; });
}

void DB_SetUmbauHalt(std::function<void(const QString &schritt, Umbaupunkt punkt)> f) {
    umbauHalt() = std::move(f);
}

namespace {

// Runs the upgrade steps that are due for the stored version and the
// profile, on the connection the opening works on. A step that is due and
// cannot run is reported (message 38; a full or failing disk with the
// cause) and ends the opening: it never goes on with an older schema. Nor
// does it where the version cannot be read: false with the failure in
// `lesefehler`, which the caller tells.
bool bringeAufStand(DbFehler &lesefehler) {
    QString v;
    bool ok = lieseVersion(v, lesefehler);
    const auto version = [&] { ok = lieseVersion(v, lesefehler) && ok; };
    auto schritt = [&](bool faellig, const std::function<bool()> &ausfuehren) {
        if (!ok || !faellig)
            return;
        const DbFehlerWache wache;
        ok = ausfuehren();
        if (!ok)
            meldeErweiterungsfehler(wache.gestoert() ? wache.stoerung() : wache.erster());
        else
            version();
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
    if (ok)
        version();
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
    schritt(versionDa && !Empfang_TabellenVorhanden(zielDb()), [] {
        return unterSperre(QStringLiteral("Empfang_TabellenAnlegen"), Empfang_TabellenAnlegen);
    });
    // The database's identity, made once; one that cannot be written now
    // is made at a later opening (the forward's key names the file's path
    // meanwhile).
    // A file that has its identity needs no write lock for it.
    if (ok && versionDa) {
        if (DB_TabelleVorhanden(zielDb(), QStringLiteral("Datenbankkennung")))
            Empfang_KennungAnlegen(zielDb());
        else
            unterSperre(QStringLiteral("Empfang_KennungAnlegen"), Empfang_KennungAnlegen);
    }
    // What the duplicate removal has checked.
    schritt(versionDa && !Duplikate_TabellenVorhanden(zielDb()), [] {
        return unterSperre(QStringLiteral("Duplikate_TabellenAnlegen"), Duplikate_TabellenAnlegen);
    });
    // The table views' indexes, once, on a database made without them.
    schritt(versionDa && !schema::viewIndexesPresent(zielDb()), [] {
        return unterSperre(QStringLiteral("Ansichtsindexe"),
                           [](QSqlDatabase db) { return schema::createViewIndexes(db); });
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

// The connection a new file is opened, checked and brought up to date on;
// dbMain is not touched. It stays open until dbMain is open on the file as
// well: dbMain then finds the write-ahead log and its index as this one
// made them, and its opening needs no room on the disk. Made, used and
// closed by the window thread alone, within the opening.
class Pruefverbindung {
public:
    Pruefverbindung()
        : m_name(QStringLiteral("dbMain_neu_") +
                 QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    }
    ~Pruefverbindung() { schliesse(); }
    Pruefverbindung(const Pruefverbindung &) = delete;
    Pruefverbindung &operator=(const Pruefverbindung &) = delete;

    // Opens, checks and brings up to date the file `pfad`, and reads the
    // sensors' caches from it into `flags` (before dbMain moves, so that a
    // read that fails ends the opening with nothing changed). A read that
    // fails anywhere, even one a step gets over, is told as the failure it
    // is and ends the opening: nothing read is taken for a part not there.
    bool pruefeUndErweitere(const QString &pfad, DateiPruefung pruefung, SensorKanalFlags &flags) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!oeffneUndPruefe(db, pfad, pruefung))
            return false;
        g_oeffnung = Oeffnung{m_name};
        const dbintern::Lesewache lesen;
        DbFehler lesefehler;
        bool ok = bringeAufStand(lesefehler);
        if (ok) {
            const DbFehlerWache wache;
            if (!Lies_SensorKanalFlags(db, flags) && vonDerDatei(wache.erster()))
                lesefehler = wache.gestoert() ? wache.stoerung() : wache.erster();
        }
        if (ok && !lesefehler.vorhanden())
            lesefehler = lesen.verweigert();
        const bool gemeldet = g_oeffnung.datentraegerGemeldet;
        g_oeffnung = Oeffnung();
        if (lesefehler.vorhanden()) {
            ok = false;
            if (!gemeldet)
                zeigeOeffnungsfehler(fehlschlag(lesefehler), pfad, lesefehler);
        }
        return ok;
    }

    void schliesse() {
        if (m_name.isEmpty())
            return;
        SqlGemerkteVergessen(m_name);
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
    }

private:
    QString m_name;
};

}  // namespace

void DB_ZeigeOeffnungsfehler(const QString &pfad, const DbFehler &f) {
    zeigeOeffnungsfehler(fehlschlag(f), pfad, f);
}

void DB_Wartezeit(int ms) {
    g_wartezeitMs = ms;
}

int dbintern::wartezeitMs() {
    return g_wartezeitMs;
}

bool Oeffne_Datenbank(DateiPruefung pruefung) {
    const QString pfad = Programm.sDBPath;
    const Spaltenflags vorher;
    // The new file is opened, checked and brought up to date on its own
    // connection; the database open before stays open until that worked.
    Pruefverbindung neu;
    SensorKanalFlags flags;
    if (!neu.pruefeUndErweitere(pfad, pruefung, flags)) {
        vorher.zurueck();
        return false;
    }

    // While dbMain moves, a connection holds the file open before: when
    // dbMain cannot be opened on the new file, it goes back to that one,
    // whose journal files are still there. Made, held and let go on the
    // window thread; it runs no statement of its own.
    const EigeneVerbindung::Ziel alt = EigeneVerbindung::vonDbMain();
    std::optional<EigeneVerbindung> halter;
    if (!alt.datei.isEmpty())
        halter.emplace(alt, DbZugriff::Lesen);

    // The bound table reads and writes the same file over its own
    // connection: first it, then dbMain, each checked for writing.
    MainServices *ms = mainServices();
    DbFehler fehler;
    bool ok = !ms || ms->setDataSourceDatabase(pfad, fehler);
    if (ok) {
        DB_Schliessen();
        ok = verbinde(zielFuer(pfad), fehler);
    }
    if (!ok) {
        // Back to the file open before, before anything is shown: the
        // message's event loop runs the timers, which use dbMain. Nothing of
        // the program stays on the refused file: the table's connection,
        // which may be open on it already, goes first.
        neu.schliesse();
        vorher.zurueck();
        if (ms)
            ms->closeDataSource();
        DbFehler zurueck;
        bool wieder = true;
        if (!alt.datei.isEmpty()) {
            if (!dbMain().isOpen())
                wieder = verbinde(alt, zurueck);
            if (wieder && ms)
                wieder = ms->setDataSourceDatabase(alt.pfad(), zurueck);
            // Half the way back is none: a table on a file dbMain is not
            // open on, or dbMain without its table, would write where the
            // user cannot see it. No database is open then.
            if (!wieder) {
                if (ms)
                    ms->closeDataSource();
                DB_Schliessen();
            }
        }
        zeigeOeffnungsfehler(fehlschlag(fehler), pfad, fehler);
        if (!wieder)
            zeigeKeineDatenbankMehr(alt.pfad(), zurueck);
        return false;
    }

    TypTabelle_Leeren();
    sensorKanalFlags() = std::move(flags);
    TypTabelle_Standard();
    return true;
}

// Compaction of the site database in place: a checked, compacted copy is
// written beside the file as its backup, then SQLite rewrites the file
// itself (VACUUM) under its exclusive lock. The file is never replaced:
// other programs that hold it open, over a share or by its local path, go
// on with it afterwards.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <functional>

#include "platform/Hintergrund.h"
#include "platform/Progress.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/DatenbankIntern.h"
#include "sitedb/Log.h"
#include "sitedb/Schema.h"

using dbintern::dateiUri;
using dbintern::kProgrammtitel;

namespace {

// Why the compaction stopped: the step it was at, the file the step worked
// on (when another than the database) and the reason (SQLite's failure in
// German with SQLite's text after it, or the writer's, or what was found).
struct Abbruch {
    QString schritt;
    QString datei;
    QString grund;

    bool vorhanden() const { return !schritt.isEmpty(); }
};

// Tells once that the database `path` was not compacted, at which step,
// on which file and why, and that the database is as it was.
void meldeKomprimierung(const QString &path, const Abbruch &abbruch) {
    QString text = QStringLiteral("Die Datenbank\r\n%1\r\nwurde nicht komprimiert.\r\n\r\n"
                                  "Schritt: %2\r\n")
                       .arg(QDir::toNativeSeparators(path), abbruch.schritt);
    if (!abbruch.datei.isEmpty())
        text += QStringLiteral("Datei: ") + QDir::toNativeSeparators(abbruch.datei) +
                QStringLiteral("\r\n");
    text += QStringLiteral("Grund: ") + abbruch.grund;
    if (QFileInfo(path).isFile())
        text += QStringLiteral("\r\n\r\nDie Datenbank ist unverändert.");
    platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION, kProgrammtitel);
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

// SQLite's check of every page; empty when the file is intact.
QString integritaet(QSqlDatabase &db) {
    const dbintern::Lesewache lesen;
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("PRAGMA integrity_check")))
        return DB_Fehler(q).meldung();
    QStringList meldungen;
    while (q.next())
        meldungen << q.value(0).toString();
    if (!SqlZuEnde(q))
        return DB_Fehler(q).meldung();
    if (meldungen == QStringList{QStringLiteral("ok")})
        return QString();
    // A page the system would not read during the check is no damage of
    // the file, nor one the check names as one it could not read.
    DbFehler lesefehler = lesen.verweigert();
    if (!lesefehler.vorhanden())
        lesefehler = dbintern::lesefehlerImBefund(meldungen);
    if (lesefehler.vorhanden())
        return lesefehler.meldung();
    return QStringLiteral("Die Datei ist beschädigt:\r\n") + meldungen.join(QStringLiteral("\r\n"));
}

}  // namespace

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

// Why the compaction cannot start; none when it can.
Abbruch komprimierungMoeglich(const QString &path, const QString &kopie) {
    const QFileInfo fi(path);
    const QFileInfo ordner(fi.absolutePath());
    const QFile::Permissions schreiben = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const QString anlegen = QStringLiteral("Anlegen der komprimierten Kopie");
    if (!fi.isFile())
        return {QStringLiteral("Öffnen der Datenbank"), QString(),
                QStringLiteral("Die Datenbank wurde nicht gefunden.")};
    if (!ordner.isWritable() || !(ordner.permissions() & schreiben))
        return {anlegen, kopie, QStringLiteral("Im Verzeichnis darf nicht geschrieben werden.")};
    if (QFileInfo::exists(kopie))
        return {anlegen, kopie, QStringLiteral("Die Datei ist bereits vorhanden.")};
    return {};
}

// How the compaction's connections open a file: never creating it, and
// waiting for a lock another program holds as long as the program's other
// connections wait.
QString verbindungsoptionen(bool nurLesen) {
    return QStringLiteral("%1QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%2")
        .arg(nurLesen ? QStringLiteral("QSQLITE_OPEN_READONLY;") : QString())
        .arg(dbintern::wartezeitMs());
}

// Runs `arbeit` on a connection of its own to `uri` (opened with
// `optionen`, set up as dbMain is, for `zugriff`: one to write with is
// checked for writing); the connection is gone afterwards. Made, used and
// closed by the compaction's thread alone (dbMain is closed meanwhile).
// Returns why it stopped; none on success. `oeffnen` is the step (and file)
// the connection's opening belongs to.
Abbruch mitVerbindung(const QString &praefix, const QString &optionen, const QString &uri,
                      DbZugriff zugriff, const Abbruch &oeffnen,
                      const std::function<Abbruch(QSqlDatabase &)> &arbeit) {
    const QString conn = praefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Abbruch abbruch;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setConnectOptions(optionen);
        db.setDatabaseName(uri);
        if (DbFehler fehler; !DB_VerbindungOeffnen(db, fehler, zugriff)) {
            abbruch = oeffnen;
            abbruch.grund = fehler.meldung();
        } else {
            abbruch = arbeit(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return abbruch;
}

// Counts the rows of every table of the database open on `db` into
// `vorher` and writes its compacted copy `kopie`, while no program can
// write to the database (a connection of the compaction's own holds the
// write lock meanwhile, readers go on): the counts and the copy are of the
// same rows.
Abbruch schreibeKopie(QSqlDatabase &db, const QString &path, const QString &kopie,
                      QMap<QString, qint64> &vorher, bool &kopieAngelegt) {
    const QString schreiben = QStringLiteral("Schreiben der komprimierten Kopie");
    return mitVerbindung(QStringLiteral("dbKomprimieren_sperre_"), verbindungsoptionen(false),
                         dateiUri(path, QStringLiteral("mode=rw")), DbZugriff::Schreiben,
                         {QStringLiteral("Öffnen der Datenbank")}, [&](QSqlDatabase &sperre) {
                             const DbSchreibtransaktion keinAndererSchreibt(sperre);
                             if (!keinAndererSchreibt.ok())
                                 return Abbruch{schreiben, kopie, DB_LetzterFehler().meldung()};
                             if (!zeilenzahlen(db, vorher))
                                 return Abbruch{QStringLiteral("Zählen der Zeilen jeder Tabelle"),
                                                QString(), DB_LetzterFehler().meldung()};
                             QSqlQuery q(db);
                             Abbruch abbruch;
                             if (!SqlAusfuehren(q, QStringLiteral("VACUUM INTO ?"),
                                                {QFileInfo(kopie).absoluteFilePath()}))
                                 abbruch = {schreiben, kopie, DB_Fehler(q).meldung()};
                             // A copy broken off on the way is there as well and must go.
                             kopieAngelegt = QFileInfo::exists(kopie);
                             return abbruch;
                         });
}

// The copy must be whole: intact and with every row of every table.
Abbruch pruefeKopie(const QString &kopie, const QMap<QString, qint64> &vorher) {
    const QString pruefen = QStringLiteral("Prüfen der komprimierten Kopie");
    return mitVerbindung(
        QStringLiteral("dbKomprimieren_pruefung_"), verbindungsoptionen(true),
        dateiUri(kopie, QStringLiteral("mode=ro")), DbZugriff::Lesen, {pruefen, kopie},
        [&](QSqlDatabase &db) {
            Abbruch abbruch;
            if (const QString befund = integritaet(db); !befund.isEmpty())
                abbruch = {pruefen, kopie, befund};
            QMap<QString, qint64> nachher;
            if (!abbruch.vorhanden() && !zeilenzahlen(db, nachher))
                abbruch = {pruefen, kopie, DB_LetzterFehler().meldung()};
            if (!abbruch.vorhanden() && nachher != vorher)
                abbruch = {pruefen, kopie, QStringLiteral("Die Kopie ist unvollständig.")};
            return abbruch;
        });
}

// Rewrites the database open on `db` compacted, in its place: SQLite's
// VACUUM, one transaction under the database's exclusive lock, in the
// journal mode the file has and keeping its header fields (the shared
// file's mark among them). A failure (a lock another program holds longer
// than the wait, a full disk) rolls it back whole. Other programs' open
// connections find the file changed and read it anew.
Abbruch komprimiereAnOrt(QSqlDatabase &db) {
    QSqlQuery q(db);
    if (!SqlAusfuehren(q, QStringLiteral("VACUUM")))
        return {QStringLiteral("Komprimieren der Datenbank"), QString(), DB_Fehler(q).meldung()};
    // In WAL mode the rewritten pages are in the log: written back now as
    // far as no other program still reads the pages before, so the file is
    // smaller at once. What is left is written back by a later checkpoint;
    // the compacted database is committed either way.
    QSqlQuery zurueck(db);
    SqlAusfuehren(zurueck, QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    return {};
}

// Checks the database, writes and checks the copy, then compacts the
// database in place, on one connection of the compaction's own; `schritt`
// is told each step done.
Abbruch komprimiere(const QString &path, const QString &kopie, bool &kopieAngelegt,
                    const std::function<void(int)> &schritt) {
    return mitVerbindung(
        QStringLiteral("dbKomprimieren_"), verbindungsoptionen(false),
        dateiUri(path, QStringLiteral("mode=rw")), DbZugriff::Schreiben,
        {QStringLiteral("Öffnen der Datenbank")}, [&](QSqlDatabase &db) {
            Abbruch abbruch;
            if (const QString befund = integritaet(db); !befund.isEmpty())
                abbruch = {QStringLiteral("Prüfen der Datenbank"), QString(), befund};
            QMap<QString, qint64> vorher;
            if (!abbruch.vorhanden())
                abbruch = schreibeKopie(db, path, kopie, vorher, kopieAngelegt);
            schritt(1);
            if (!abbruch.vorhanden())
                abbruch = pruefeKopie(kopie, vorher);
            schritt(2);
            if (!abbruch.vorhanden())
                abbruch = komprimiereAnOrt(db);
            schritt(3);
            return abbruch;
        });
}

}  // namespace

void DB_Komprimieren(const QString &path) {
    const QString kopie = DB_Sicherungsname(path);
    Abbruch abbruch = komprimierungMoeglich(path, kopie);
    if (abbruch.vorhanden()) {
        meldeKomprimierung(path, abbruch);
        return;
    }

    // Checking, copying and compacting take their time on a big file: they
    // run on a thread of their own while the window stays alive, the
    // progress window showing the step.
    platform::Progress &w = platform::progress();
    w.setText(QStringLiteral("Datenbank komprimieren ..."));
    w.setRange(0, 3);
    w.setValue(0);
    w.show();
    platform::imHintergrund([&](platform::Arbeitsstand &stand) {
        bool kopieAngelegt = false;
        abbruch = komprimiere(path, kopie, kopieAngelegt, [&stand](int n) {
            stand.imFenster([n] { platform::progress().setValue(n); });
        });
        // The copy was the backup while the file was rewritten: once the
        // compacted database is committed, or the database is as it was
        // (SQLite rolled the compaction back), it has done its part. Only a
        // compaction cut off by the program's end leaves it.
        if (kopieAngelegt && !QFile::remove(kopie))
            qCWarning(lcSitedb).noquote() << "backup of the compaction not removed:" << kopie;
        return !abbruch.vorhanden();
    });
    w.hide();
    if (abbruch.vorhanden())
        meldeKomprimierung(path, abbruch);
}

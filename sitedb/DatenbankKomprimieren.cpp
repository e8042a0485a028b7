// Compaction of the site database: a checked, compacted copy takes the
// place of the file in one step.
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

#include "platform/Dateischreiber.h"
#include "platform/Hintergrund.h"
#include "platform/Progress.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/DatenbankIntern.h"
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

// Checks the database, brings everything into the file itself, counts the
// rows into `vorher` and writes the compacted copy `kopie`.
Abbruch schreibeKopie(const QString &path, const QString &kopie, QMap<QString, qint64> &vorher,
                      bool &kopieAngelegt) {
    return mitVerbindung(
        QStringLiteral("dbKomprimieren_"), QStringLiteral("QSQLITE_OPEN_URI"),
        dateiUri(path, QStringLiteral("mode=rw")), DbZugriff::Schreiben,
        {QStringLiteral("Öffnen der Datenbank")},
        [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            Abbruch abbruch;
            if (const QString befund = integritaet(db); !befund.isEmpty())
                abbruch = {QStringLiteral("Prüfen der Datenbank"), QString(), befund};
            if (!abbruch.vorhanden() &&
                !SqlAusfuehren(q, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
                abbruch = {QStringLiteral("Übernehmen des Schreibprotokolls in die Datenbank"),
                           path + QStringLiteral("-wal"), DB_Fehler(q).meldung()};
            if (!abbruch.vorhanden() && !zeilenzahlen(db, vorher))
                abbruch = {QStringLiteral("Zählen der Zeilen jeder Tabelle"), QString(),
                           DB_LetzterFehler().meldung()};
            if (!abbruch.vorhanden() && !SqlAusfuehren(q, QStringLiteral("VACUUM INTO ?"),
                                                       {QFileInfo(kopie).absoluteFilePath()}))
                abbruch = {QStringLiteral("Schreiben der komprimierten Kopie"), kopie,
                           DB_Fehler(q).meldung()};
            // A copy broken off on the way is there as well and must go.
            kopieAngelegt = QFileInfo::exists(kopie);
            q.finish();
            return abbruch;
        });
}

// The copy must be whole: intact and with every row of every table.
Abbruch pruefeKopie(const QString &kopie, const QMap<QString, qint64> &vorher) {
    const QString pruefen = QStringLiteral("Prüfen der komprimierten Kopie");
    return mitVerbindung(
        QStringLiteral("dbKomprimieren_pruefung_"),
        QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"),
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

// Puts the checked copy in the place of the original in one step, through
// the one checked writer: the file is either the old or the compacted
// database, never missing.
Abbruch ersetzeOriginal(const QString &path, const QString &kopie) {
    QFile::setPermissions(kopie, QFileInfo(path).permissions());
    platform::Schreibfehler fehler;
    if (!platform::setzeAnStelle(kopie, path, &fehler))
        return {QStringLiteral("Ersetzen der Datenbank durch die komprimierte Kopie"), kopie,
                fehler.meldung()};
    return {};
}

}  // namespace

void DB_Komprimieren(const QString &path) {
    const QString kopie = DB_Sicherungsname(path);
    Abbruch abbruch = komprimierungMoeglich(path, kopie);
    if (abbruch.vorhanden()) {
        meldeKomprimierung(path, abbruch);
        return;
    }

    // Checking, copying and checking again take their time on a big file:
    // they run on a thread of their own while the window stays alive, the
    // progress window showing the step.
    platform::Progress &w = platform::progress();
    w.setText(QStringLiteral("Datenbank komprimieren ..."));
    w.setRange(0, 3);
    w.setValue(0);
    w.show();
    platform::imHintergrund([&](platform::Arbeitsstand &stand) {
        const auto schritt = [&stand](int n) {
            stand.imFenster([n] { platform::progress().setValue(n); });
        };
        bool kopieAngelegt = false;
        QMap<QString, qint64> vorher;
        abbruch = schreibeKopie(path, kopie, vorher, kopieAngelegt);
        schritt(1);

        // The last connection to close removes the journal files; when they
        // are still there another connection holds the file, and the copy
        // must not take the place of a file in use.
        if (!abbruch.vorhanden() && (QFileInfo::exists(path + QStringLiteral("-wal")) ||
                                     QFileInfo::exists(path + QStringLiteral("-shm"))))
            abbruch = {QStringLiteral("Ersetzen der Datenbank durch die komprimierte Kopie"), kopie,
                       QStringLiteral("Die Datenbank wird noch verwendet.")};
        if (!abbruch.vorhanden())
            abbruch = pruefeKopie(kopie, vorher);
        schritt(2);
        if (!abbruch.vorhanden())
            abbruch = ersetzeOriginal(path, kopie);
        schritt(3);
        if (abbruch.vorhanden() && kopieAngelegt)
            QFile::remove(kopie);
        return !abbruch.vorhanden();
    });
    w.hide();
    if (abbruch.vorhanden())
        meldeKomprimierung(path, abbruch);
}

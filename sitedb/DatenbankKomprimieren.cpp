// Compaction of the site database: a checked, compacted copy takes the
// place of the file in one step.
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <cerrno>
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
        return DB_Fehler(q.lastError()).meldung();
    QStringList meldungen;
    while (q.next())
        meldungen << q.value(0).toString();
    if (meldungen == QStringList{QStringLiteral("ok")})
        return QString();
    return meldungen.join(QStringLiteral("\r\n"));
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
            fehler = DB_Fehler(db.lastError()).meldung();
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
                fehler = DB_Fehler(q.lastError()).meldung();
            if (fehler.isEmpty() && !zeilenzahlen(db, vorher))
                fehler = QStringLiteral("Die Tabellen sind nicht lesbar: ") +
                         DB_LetzterFehler().meldung();
            if (fehler.isEmpty() && !SqlAusfuehren(q, QStringLiteral("VACUUM INTO ?"),
                                                   {QFileInfo(kopie).absoluteFilePath()})) {
                // SQLite's own "disk is full" is said as the other writes say it.
                const DbFehler e = DB_Fehler(q.lastError());
                fehler = e.art == DbFehlerart::Voll
                             ? platform::Schreibfehler{kopie, e.text, ENOSPC, false}.meldung()
                             : e.meldung();
            }
            // A copy broken off on the way is there as well and must go.
            kopieAngelegt = QFileInfo::exists(kopie);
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

// Puts the checked copy in the place of the original in one step, through
// the one checked writer: the file is either the old or the compacted
// database, never missing.
QString ersetzeOriginal(const QString &path, const QString &kopie) {
    QFile::setPermissions(kopie, QFileInfo(path).permissions());
    platform::Schreibfehler fehler;
    if (!platform::setzeAnStelle(kopie, path, &fehler))
        return QStringLiteral("Die komprimierte Kopie %1 konnte die Datenbank nicht ersetzen.\r\n")
                   .arg(kopie) +
               fehler.meldung();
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
        fehler = schreibeKopie(path, kopie, vorher, kopieAngelegt);
        schritt(1);

        // The last connection to close removes the journal files; when they
        // are still there another connection holds the file, and the copy
        // must not take the place of a file in use.
        if (fehler.isEmpty() && (QFileInfo::exists(path + QStringLiteral("-wal")) ||
                                 QFileInfo::exists(path + QStringLiteral("-shm"))))
            fehler = QStringLiteral("Die Datenbank %1 wird noch verwendet.").arg(path);
        if (fehler.isEmpty())
            fehler = pruefeKopie(kopie, vorher);
        schritt(2);
        if (fehler.isEmpty())
            fehler = ersetzeOriginal(path, kopie);
        schritt(3);
        if (!fehler.isEmpty() && kopieAngelegt)
            QFile::remove(kopie);
        return fehler.isEmpty();
    });
    w.hide();
    if (!fehler.isEmpty())
        meldeKomprimierung(fehler);
}

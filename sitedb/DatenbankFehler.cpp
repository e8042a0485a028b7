// What a failed statement means, for the user and for a later try: its
// kind from SQLite's result code, a German sentence saying it, the last
// failure and the watches over a piece of work.
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>

#include "platform/Dateischreiber.h"
#include "sitedb/Datenbank.h"
#include "sitedb/DatenbankIntern.h"
#include "sitedb/Schema.h"

namespace {

// Per thread: long work on a thread of its own has its own statements.
thread_local DbFehler g_letzter;
thread_local DbFehlerWache *g_innerste = nullptr;
thread_local int g_ohneLog = 0;

// SQLite's layer reports a refusal of the system with a code of its own
// (SQLITE_IOERR_…, SQLITE_CANTOPEN); the system's error number says what
// it was. A failed read or write sets it only where the system refused
// (a short read does not), so only a full disk is taken from it there; a
// failed opening always comes from the system's refusal. Only a refusal
// of rights or of a read-only file system is write protection.
DbFehlerart artNachSystem(int primaer, int systemFehler) {
    if (systemFehler == ENOSPC || systemFehler == EDQUOT)
        return DbFehlerart::Voll;
    if (primaer == SQLITE_IOERR)
        return DbFehlerart::EinAusgabe;
    switch (systemFehler) {
    case EIO: return DbFehlerart::EinAusgabe;
    case EMFILE:
    case ENFILE: return DbFehlerart::ZuVieleDateien;
    case ENOENT: return DbFehlerart::NichtGefunden;
    case EACCES:
    case EPERM:
    case EROFS: return DbFehlerart::Schreibschutz;
    default: return DbFehlerart::NichtGeoeffnet;
    }
}

// The one wording of each cause, in German: what the user is told of a
// failure of kind `art`, with the system's error number where it named it.
QString ursache(DbFehlerart art, int systemFehler) {
    switch (art) {
    case DbFehlerart::Keiner: return QString();
    case DbFehlerart::Gesperrt:
        return QStringLiteral("Die Datenbank ist gesperrt: ein anderes Programm schreibt gerade "
                              "in sie oder hält sie für sich allein.");
    case DbFehlerart::Voll: return QStringLiteral("Der Datenträger der Datenbank ist voll.");
    case DbFehlerart::EinAusgabe:
        return QStringLiteral("Die Datenbankdatei konnte nicht gelesen oder geschrieben werden "
                              "(Ein-/Ausgabefehler).");
    case DbFehlerart::ZuVieleDateien:
        return QStringLiteral("Eine Datei der Datenbank lässt sich nicht öffnen: es sind zu viele "
                              "Dateien geöffnet.");
    case DbFehlerart::NichtGefunden:
        return QStringLiteral("Eine Datei der Datenbank wurde nicht gefunden.");
    case DbFehlerart::Schreibschutz:
        return QStringLiteral("Die Datenbank ist schreibgeschützt, oder es fehlen die Rechte, in "
                              "sie zu schreiben.");
    case DbFehlerart::NichtGeoeffnet:
        return systemFehler != 0
                   ? QStringLiteral("Eine Datei der Datenbank lässt sich nicht öffnen (%1).")
                         .arg(platform::systemGrund(systemFehler))
                   : QStringLiteral("Eine Datei der Datenbank lässt sich nicht öffnen.");
    case DbFehlerart::Beschaedigt: return QStringLiteral("Die Datenbankdatei ist beschädigt.");
    case DbFehlerart::Regel: return QStringLiteral("Der Wert verletzt eine Regel der Datenbank.");
    case DbFehlerart::Anderer: return QStringLiteral("Die Datenbank meldet einen Fehler.");
    }
    return QString();
}

// The system's errors of a read that SQLite's file layer takes for a file
// system gone wrong and reports as a damaged database (SQLITE_CORRUPT): the
// disk failing (EIO), the device gone (ENXIO), a read past what the file
// system can give (ERANGE). Nothing is wrong with the file's content then.
bool lesefehlerDesSystems(int systemFehler) {
    return systemFehler == EIO || systemFehler == ENXIO || systemFehler == ERANGE;
}

// The read failure of the system the file layer met last on `datei` (a
// file of a connection), 0 when none is known.
int lesefehlerDerDatei(sqlite3_file *datei) {
    int systemFehler = 0;
    if (!datei || !datei->pMethods ||
        datei->pMethods->xFileControl(datei, SQLITE_FCNTL_LAST_ERRNO, &systemFehler) != SQLITE_OK)
        return 0;
    return lesefehlerDesSystems(systemFehler) ? systemFehler : 0;
}

// Whether the read failure `systemFehler` the file layer met last on the
// file `pfad` of a connection is the read the connection gave up at: the
// layer keeps its number across every read made since, so a damaged page
// read after it would be taken for it.
bool zuletztVerweigert(const QByteArray &pfad, int systemFehler) {
    return systemFehler != 0 && dbintern::nochVerweigert(pfad, systemFehler) != 0;
}

// Why the connection `h` found its database damaged, when a read the
// system refused is behind it: SQLite keeps no error number for such a
// failure, but its file layer keeps the last one of each file, the database
// file's and its journal's (the write-ahead log); it counts when that read
// is the last the connection made of the file. 0 when neither met one.
int lesefehlerDerVerbindung(sqlite3 *h) {
    if (!h)
        return 0;
    const char *name = sqlite3_db_filename(h, "main");
    const QByteArray pfad = name ? QByteArray(name) : QByteArray();
    sqlite3_file *datei = nullptr;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &datei) == SQLITE_OK)
        if (const int e = lesefehlerDerDatei(datei); zuletztVerweigert(pfad, e))
            return e;
    datei = nullptr;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_JOURNAL_POINTER, &datei) == SQLITE_OK) {
        const int e = lesefehlerDerDatei(datei);
        for (const char *journal : {"-wal", "-journal"})
            if (zuletztVerweigert(pfad + journal, e))
                return e;
    }
    return 0;
}

DbFehlerart artVon(int code, int systemFehler) {
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return DbFehlerart::Keiner;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return DbFehlerart::Gesperrt;
    case SQLITE_FULL: return DbFehlerart::Voll;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: return artNachSystem(code & 0xff, systemFehler);
    case SQLITE_READONLY:
        // The file was removed or replaced while it was open: no matter of
        // rights.
        return code == SQLITE_READONLY_DBMOVED ? DbFehlerart::Anderer : DbFehlerart::Schreibschutz;
    case SQLITE_PERM: return DbFehlerart::Schreibschutz;
    case SQLITE_CORRUPT:
        return lesefehlerDesSystems(systemFehler) ? DbFehlerart::EinAusgabe
                                                  : DbFehlerart::Beschaedigt;
    case SQLITE_NOTADB: return DbFehlerart::Beschaedigt;
    case SQLITE_CONSTRAINT: return DbFehlerart::Regel;
    default: return DbFehlerart::Anderer;
    }
}

// Without a result code (a failure of the driver's own), SQLite's text
// still tells the kinds that matter for a later try.
DbFehlerart artNachText(const QString &text) {
    if (text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive))
        return DbFehlerart::Gesperrt;
    if (text.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive))
        return DbFehlerart::Voll;
    if (text.contains(QLatin1String("disk I/O error"), Qt::CaseInsensitive))
        return DbFehlerart::EinAusgabe;
    if (text.contains(QLatin1String("unable to open database file"), Qt::CaseInsensitive))
        return DbFehlerart::NichtGeoeffnet;
    return DbFehlerart::Anderer;
}

// A broken rule in German, with what SQLite's text names of it ("UNIQUE
// constraint failed: Eigentuemer.Name": the column); a rule the sentence
// says enough of (CHECK, FOREIGN KEY) adds nothing. Any other text is a
// trigger's refusal in its own words, given in brackets.
QString regelMeldung(const QString &text) {
    const QString satz = QStringLiteral("Der Wert verletzt eine Regel der Datenbank");
    static const QString kFehlt = QStringLiteral(" constraint failed");
    const qsizetype bei = text.indexOf(kFehlt, 0, Qt::CaseInsensitive);
    if (bei < 0)
        return satz + (text.isEmpty() ? QStringLiteral(".")
                                      : QStringLiteral(". (") + text + QLatin1Char(')'));
    const QString art = text.left(bei).trimmed().toUpper();
    QString wo = text.mid(bei + kFehlt.size()).trimmed();
    if (wo.startsWith(QLatin1Char(':')))
        wo = wo.mid(1).trimmed();
    if (!wo.isEmpty() && (art == QLatin1String("UNIQUE") || art == QLatin1String("PRIMARY KEY")))
        return satz + QStringLiteral(": in %1 darf jeder Wert nur einmal stehen.").arg(wo);
    if (!wo.isEmpty() && art == QLatin1String("NOT NULL"))
        return satz + QStringLiteral(": %1 darf nicht leer sein.").arg(wo);
    return satz + QLatin1Char('.');
}

}  // namespace

QString DbFehler::meldung() const {
    switch (art) {
    case DbFehlerart::Regel: return regelMeldung(text.trimmed());
    case DbFehlerart::Anderer: {
        // Only SQLite's own text says what it was.
        const QString was = ursache(art, systemFehler);
        const QString original = text.trimmed();
        return original.isEmpty() ? was : was + QStringLiteral(" (") + original + QLatin1Char(')');
    }
    default:
        // The sentence says what failed; SQLite's English words for it stay
        // in the log.
        return ursache(art, systemFehler);
    }
}

DbFehler DB_Fehler(int code, const QString &text, int systemFehler) {
    DbFehler f;
    f.code = code;
    f.text = text;
    const int primaer = code & 0xff;
    // The number belongs to the failure only where SQLite took it (a
    // refusal of the system), or where a read the system refused made
    // SQLite take the file for damaged; elsewhere it is what an earlier
    // call left.
    if (primaer == SQLITE_IOERR || primaer == SQLITE_CANTOPEN ||
        (primaer == SQLITE_CORRUPT && lesefehlerDesSystems(systemFehler)))
        f.systemFehler = systemFehler;
    f.art = artVon(code, f.systemFehler);
    if (f.art == DbFehlerart::Anderer && code != SQLITE_READONLY_DBMOVED)
        f.art = artNachText(text);
    return f;
}

DbFehler DB_Systemfehler(int code, const QString &text, int systemFehler) {
    DbFehler f = DB_Fehler(code, text);
    if (systemFehler != 0) {
        f.systemFehler = systemFehler;
        f.art = artNachSystem(SQLITE_CANTOPEN, systemFehler);
    }
    return f;
}

DbFehler DB_Fehler(const QSqlError &e) {
    if (e.type() == QSqlError::NoError)
        return DbFehler();
    const QString text = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    DbFehler f = DB_Fehler(ok ? code : SQLITE_ERROR, text);
    if (!f.vorhanden())  // a result code that is none, with an error all the same
        f.art = artNachText(text);
    return f;
}

namespace {

DbFehler fehlerAufDerVerbindung(const QSqlError &e, const QSqlDriver *d) {
    if (e.type() == QSqlError::NoError)
        return DbFehler();
    sqlite3 *h = nullptr;
    if (d) {
        const QVariant v = d->handle();
        if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
            h = *static_cast<sqlite3 *const *>(v.constData());
    }
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    if (!h || !ok)
        return DB_Fehler(e);
    const QString text = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    return DB_Fehler(code, text, dbintern::systemFehler(h, code));
}

}  // namespace

DbFehler DB_Fehler(const QSqlQuery &q) {
    return fehlerAufDerVerbindung(q.lastError(), q.driver());
}

DbFehler DB_Fehler(const QSqlError &e, QSqlDatabase db) {
    return fehlerAufDerVerbindung(e, db.isValid() ? db.driver() : nullptr);
}

DbFehler DB_FehlerDerVerbindung(QSqlDatabase db) {
    if (sqlite3 *h = schema::nativeHandle(db)) {
        const int code = sqlite3_extended_errcode(h);
        if (code != SQLITE_OK)
            return dbintern::fehler(h, code);
    }
    const QSqlError e = db.lastError();
    if (e.type() == QSqlError::NoError)
        return DbFehler();
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    const QString text = e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    DbFehler f = DB_Fehler(ok ? code : SQLITE_ERROR, text);
    if (!f.vorhanden())
        f.art = artNachText(text);
    return f;
}

int dbintern::systemFehler(sqlite3 *h, int code) {
    if (!h)
        return 0;
    return (code & 0xff) == SQLITE_CORRUPT ? lesefehlerDerVerbindung(h) : sqlite3_system_errno(h);
}

DbFehler dbintern::fehler(sqlite3 *h, int code) {
    return DB_Fehler(code, QString::fromUtf8(sqlite3_errmsg(h)), systemFehler(h, code));
}

DbFehler dbintern::lesefehlerImBefund(const QStringList &befund) {
    static const QRegularExpression kSeite(
        QStringLiteral("unable to get the page\\. error code=(\\d+)"));
    for (const QString &zeile : befund) {
        for (auto it = kSeite.globalMatch(zeile); it.hasNext();) {
            const int code = it.next().captured(1).toInt();
            if ((code & 0xff) == SQLITE_IOERR)
                return DB_Fehler(code, QString::fromUtf8(sqlite3_errstr(code)));
        }
    }
    return DbFehler();
}

DbFehler DB_LetzterFehler() {
    return g_letzter;
}

DbFehlerWache::DbFehlerWache() : m_aussen(g_innerste) {
    g_innerste = this;
}

DbFehlerWache::~DbFehlerWache() {
    // Watches end in the reverse order of their start.
    g_innerste = m_aussen;
}

void DbFehlerWache::notiere(const DbFehler &f) {
    if (!f.vorhanden())
        return;
    g_letzter = f;
    for (DbFehlerWache *w = g_innerste; w; w = w->m_aussen) {
        if (!w->m_erster.vorhanden())
            w->m_erster = f;
        if (f.voruebergehend() && !w->m_stoerung.vorhanden())
            w->m_stoerung = f;
    }
}

bool DbFehlerWache::innersteGestoert() {
    return g_innerste && g_innerste->gestoert();
}

DbOhneLog::DbOhneLog() {
    ++g_ohneLog;
}

DbOhneLog::~DbOhneLog() {
    --g_ohneLog;
}

bool DbOhneLog::loggen() {
    return g_ohneLog == 0;
}

DbWartezeit::DbWartezeit(QSqlDatabase db, int ms) : m_h(schema::nativeHandle(db)) {
    if (m_h && dbintern::verweigert(m_h, QStringLiteral("PRAGMA busy_timeout")))
        m_h = nullptr;
    if (!m_h)
        return;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(m_h, "PRAGMA busy_timeout", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        m_vorher = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    if (m_vorher >= 0)
        sqlite3_busy_timeout(m_h, qMax(0, ms));
}

DbWartezeit::~DbWartezeit() {
    if (m_h && m_vorher >= 0)
        sqlite3_busy_timeout(m_h, m_vorher);
}

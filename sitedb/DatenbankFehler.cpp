// What a failed statement means, for the user and for a later try: its
// kind from SQLite's result code, a German sentence with SQLite's text after
// it, the last failure and the watches over a piece of work.
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"

namespace {

DbFehler g_letzter;
DbFehlerWache *g_innerste = nullptr;

DbFehlerart artVon(int code) {
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return DbFehlerart::Keiner;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return DbFehlerart::Gesperrt;
    case SQLITE_FULL: return DbFehlerart::Voll;
    case SQLITE_IOERR: return DbFehlerart::EinAusgabe;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: return DbFehlerart::Schreibschutz;
    case SQLITE_CORRUPT:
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
    return DbFehlerart::Anderer;
}

}  // namespace

QString DbFehler::meldung() const {
    QString was;
    switch (art) {
    case DbFehlerart::Keiner: return QString();
    case DbFehlerart::Gesperrt:
        was = QStringLiteral("Die Datenbank ist gesperrt: ein anderes Programm schreibt gerade in "
                             "sie oder hält sie für sich allein.");
        break;
    case DbFehlerart::Voll: was = QStringLiteral("Der Datenträger der Datenbank ist voll."); break;
    case DbFehlerart::EinAusgabe:
        was = QStringLiteral("Die Datenbankdatei konnte nicht gelesen oder geschrieben werden "
                             "(Ein-/Ausgabefehler).");
        break;
    case DbFehlerart::Schreibschutz:
        was = QStringLiteral("Die Datenbank ist schreibgeschützt, oder es fehlen die Rechte, in "
                             "sie zu schreiben.");
        break;
    case DbFehlerart::Beschaedigt:
        was = QStringLiteral("Die Datenbankdatei ist beschädigt.");
        break;
    case DbFehlerart::Regel:
        was = QStringLiteral("Der Wert verletzt eine Regel der Datenbank.");
        break;
    case DbFehlerart::Anderer: was = QStringLiteral("Die Datenbank meldet einen Fehler."); break;
    }
    const QString original = text.trimmed();
    return original.isEmpty() ? was : was + QStringLiteral(" (") + original + QLatin1Char(')');
}

DbFehler DB_Fehler(int code, const QString &text) {
    DbFehler f;
    f.code = code;
    f.text = text;
    f.art = artVon(code);
    if (f.art == DbFehlerart::Anderer)
        f.art = artNachText(text);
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

DbOhneWarten::DbOhneWarten(QSqlDatabase db) : m_h(schema::nativeHandle(db)) {
    if (!m_h)
        return;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(m_h, "PRAGMA busy_timeout", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        m_vorher = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    if (m_vorher >= 0)
        sqlite3_busy_timeout(m_h, 0);
}

DbOhneWarten::~DbOhneWarten() {
    if (m_h && m_vorher >= 0)
        sqlite3_busy_timeout(m_h, m_vorher);
}

#pragma once
// Small readers of the open dbMain for the schema, opening and type-table
// tests: column lists, index lists, table contents and file bytes.
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "testsupport/LogCapture.h"
#include "testsupport/QtPrinters.h"

namespace dbtest {

// Collects what the data layer logs under its category while it lives.
class LogMitschnitt : public testsupport::LogCapture {
public:
    LogMitschnitt() : testsupport::LogCapture("corvane.sitedb") {}
    QStringList &zeilen = lines;
};

// The first field of the first row `sql` delivers with `werte` bound;
// "<keine Zeile>" when there is none or the query fails.
inline QVariant wert(const QString &sql, const QVariantList &werte) {
    QSqlQuery q(dbMain());
    q.prepare(sql);
    for (const QVariant &w : werte)
        q.addBindValue(w);
    if (!q.exec() || !q.next())
        return QVariant(QStringLiteral("<keine Zeile>"));
    return q.value(0);
}

inline QStringList spalten(const QString &tabelle) {
    QStringList namen;
    QSqlQuery q(dbMain());
    q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(schema::quoted(tabelle)));
    while (q.next())
        namen << q.value(1).toString();
    return namen;
}

inline QString spaltentyp(const QString &tabelle, const QString &spalte) {
    QSqlQuery q(dbMain());
    q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(schema::quoted(tabelle)));
    while (q.next())
        if (q.value(1).toString() == spalte)
            return q.value(2).toString();
    return QString();
}

// Index name -> unique, of one table.
inline QMap<QString, bool> indexe(const QString &tabelle) {
    QMap<QString, bool> m;
    QSqlQuery q(dbMain());
    q.exec(QStringLiteral("PRAGMA index_list(%1)").arg(schema::quoted(tabelle)));
    while (q.next())
        if (q.value(3).toString() == QLatin1String("c"))  // created by CREATE INDEX
            m.insert(q.value(1).toString(), q.value(2).toInt() != 0);
    return m;
}

inline bool tabelleDa(const QString &tabelle) {
    QSqlQuery q(dbMain());
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(tabelle);
    return q.exec() && q.next();
}

// Every row of `tabelle` as "v1|v2|...", Null written as "<null>", in rowid order.
inline QStringList inhalt(const QString &tabelle) {
    QStringList zeilen;
    QSqlQuery q(dbMain());
    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(schema::quoted(tabelle))))
        return {QStringLiteral("<nicht lesbar>")};
    while (q.next()) {
        QStringList werte;
        for (int i = 0; i < q.record().count(); ++i)
            werte << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        zeilen << werte.join(QLatin1Char('|'));
    }
    return zeilen;
}

// The whole content of every table, by table name.
inline QMap<QString, QStringList> alleInhalte() {
    QMap<QString, QStringList> m;
    QStringList tabellen;
    QSqlQuery q(dbMain());
    q.exec(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'"));
    while (q.next())
        tabellen << q.value(0).toString();
    for (const QString &t : tabellen)
        m.insert(t, inhalt(t));
    return m;
}

// The stored definition of an object of the schema.
inline QString definition(const QString &name) {
    QSqlQuery q(dbMain());
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

inline QByteArray bytes(const QString &pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<fehlt>");
    return f.readAll();
}

inline bool ausfuehren(const QString &sql) {
    QSqlQuery q(dbMain());
    return q.exec(sql);
}

}  // namespace dbtest

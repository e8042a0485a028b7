#pragma once
// The outbox's rows with their claims, as the tests of the outbox and of a
// forward's road read and write them beside the program.
#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "sitedb/Datenbank.h"

namespace testsupport {

// A time as the outbox keeps it (UTC), worked out here.
inline QString ausgangsZeit(const QDateTime &t) {
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The outbox of dbMain(): "Satz|Programm|Beansprucht" per row, in their
// order.
inline QStringList ausgangMitAnspruechen() {
    QStringList z;
    QSqlQuery q(dbMain());
    if (!q.exec(QStringLiteral("SELECT Satz, Programm, Beansprucht FROM SMS_Ausgang ORDER BY ID")))
        return {QStringLiteral("(the outbox cannot be read)")};
    while (q.next())
        z << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') +
                 q.value(2).toString();
    return z;
}

// Writes an outbox row with its claim into dbMain() (invalid values: NULL).
inline bool ausgangszeileMitAnspruch(const QString &satz, const QVariant &programm,
                                     const QVariant &zeit) {
    QSqlQuery q(dbMain());
    q.prepare(
        QStringLiteral("INSERT INTO SMS_Ausgang (Satz, Programm, Beansprucht) VALUES (?, ?, ?)"));
    q.addBindValue(satz);
    q.addBindValue(programm);
    q.addBindValue(zeit);
    return q.exec();
}

}  // namespace testsupport

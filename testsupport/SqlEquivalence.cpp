/*
 * Compares two SQL texts by what they return: sameRows() has readRows() run each with the same
 * values, and readRows() turns each fetched row into one string through rowText(). The comparison
 * works on those strings by position, so row order counts, while a number 1 and a text "1" look
 * alike.
 */
#include "testsupport/SqlEquivalence.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>

namespace testsupport {

QString rowText(const std::vector<QVariant> &felder) {
    QStringList texte;
    for (const QVariant &v : felder)
        texte << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    return texte.join(QStringLiteral(" | "));
}

bool readRows(QSqlDatabase db, const views::SqlDef &sql, std::vector<QString> &rows,
              QString *fehler, qint64 hoechstens) {
    rows.clear();
    QVariantList werte;
    QStringList fehlend;
    const QString text = sql.positional(&werte, &fehlend);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A placeholder without a value stops the query before prepare(), and the error then names the
    // missing values instead of asking the driver.
    bool ok = fehlend.isEmpty() && q.prepare(text);
    for (const QVariant &v : werte)
        q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok) {
        if (fehler)
            *fehler = fehlend.isEmpty() ? q.lastError().text()
                                        : QStringLiteral("no value for ") + fehlend.join(", ");
        return false;
    }
    const int anzahl = q.record().count();
    // The limit is tested before next(): with 2 no third row is fetched, with 0 none at all, and a
    // negative limit reads to the end.
    while ((hoechstens < 0 || qint64(rows.size()) < hoechstens) && q.next()) {
        std::vector<QVariant> felder;
        felder.reserve(static_cast<size_t>(anzahl));
        for (int i = 0; i < anzahl; ++i)
            felder.push_back(q.isNull(i) ? QVariant() : q.value(i));
        rows.push_back(rowText(felder));
    }
    // next() returns false at the end and on an error alike; only lastError() tells them apart.
    // Rows read before the error stay in `rows`.
    if (q.lastError().isValid()) {
        if (fehler)
            *fehler = q.lastError().text();
        return false;
    }
    return true;
}

::testing::AssertionResult sameRows(QSqlDatabase db, const QString &a, const QString &b,
                                    const std::vector<views::BoundValue> &values) {
    std::vector<QString> ra;
    std::vector<QString> rb;
    QString fehler;
    if (!readRows(db, {a, values}, ra, &fehler))
        return ::testing::AssertionFailure() << "first text fails: " << fehler.toStdString();
    if (!readRows(db, {b, values}, rb, &fehler))
        return ::testing::AssertionFailure() << "second text fails: " << fehler.toStdString();
    if (ra == rb)
        return ::testing::AssertionSuccess() << ra.size() << " rows alike";
    auto f = ::testing::AssertionFailure();
    f << ra.size() << " rows against " << rb.size() << "\n";
    // Runs to the longer result: with 3 rows against 5, rows 3 and 4 show "(none)" on the first
    // side.
    const size_t n = std::max(ra.size(), rb.size());
    int gezeigt = 0;
    for (size_t i = 0; i < n && gezeigt < 5; ++i) {
        const QString x = i < ra.size() ? ra[i] : QStringLiteral("(none)");
        const QString y = i < rb.size() ? rb[i] : QStringLiteral("(none)");
        if (x == y)
            continue;
        f << "row " << i << ":\n  - " << x.toStdString() << "\n  + " << y.toStdString() << "\n";
        ++gezeigt;
    }
    return f;
}

}  // namespace testsupport

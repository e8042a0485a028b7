// Text compares as the older database engine made them: equality and LIKE ignore
// the case of every letter (umlauts and accented capitals too), and names
// and point numbers sort in the German order.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "sitedb/Datenbank.h"
#include "sitedb/Lookups.h"
#include "sitedb/Selection.h"
#include "sitedb/Sortierung.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"

namespace {

// Returns the first column of the result rows. A failed statement gives the single entry
// "<Fehler>", so that a missing collation cannot pass as an empty result.
QStringList namen(const QString &sql, const QVariantList &werte = {}) {
    QSqlQuery q(dbMain());
    q.prepare(sql);
    for (const QVariant &w : werte)
        q.addBindValue(w);
    QStringList r;
    if (!q.exec())
        return {QStringLiteral("<Fehler>")};
    while (q.next())
        r << q.value(0).toString();
    return r;
}

// Each statement has exactly one placeholder, which takes wert.
struct Fall {
    const char *sql;
    const char *wert;
    QStringList erwartet;
};

TEST(Textvergleich, GleichheitLikeUndReihenfolge) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    for (const char *n : {"Süd", "Nord", "Zaun", "Äpfel", "école", "Öl", "apfel", "SÜDOST"})
        db.addBereich(QString::fromUtf8(n));
    // "_L" finds "Öl" only if Ö counts as one character, although it takes two bytes in UTF-8. In
    // "%!%%" the escaped percent sign is literal, and no name contains one. The last statement
    // compares just the bound value with '', which is true for "x", so it returns all names and
    // shows the order alone.
    const std::vector<Fall> faelle = {
        {"SELECT Name FROM Eigentuemer WHERE Name = ? COLLATE FOLD", "SÜD", {"Süd"}},
        {"SELECT Name FROM Eigentuemer WHERE Name = ? COLLATE FOLD", "äPFEL", {"Äpfel"}},
        {"SELECT Name FROM Eigentuemer WHERE Name = ? COLLATE FOLD", "ÉCOLE", {"école"}},
        // Folding is no accent removal.
        {"SELECT Name FROM Eigentuemer WHERE Name = ? COLLATE FOLD", "Apfel", {"apfel"}},
        {"SELECT Name FROM Eigentuemer WHERE Name LIKE ? ORDER BY Name COLLATE DE",
         "süd%",
         {"Süd", "SÜDOST"}},
        {"SELECT Name FROM Eigentuemer WHERE Name LIKE ? ORDER BY Name COLLATE DE", "_L", {"Öl"}},
        {"SELECT Name FROM Eigentuemer WHERE Name LIKE ? ORDER BY Name COLLATE DE",
         "%É%",
         {"école"}},
        {"SELECT Name FROM Eigentuemer WHERE Name LIKE ? ESCAPE '!' ORDER BY Name COLLATE DE",
         "%!%%",
         {}},
        {"SELECT Name FROM Eigentuemer WHERE ? <> '' ORDER BY Name COLLATE DE",
         "x",
         {"apfel", "Äpfel", "école", "Nord", "Öl", "Süd", "SÜDOST", "Zaun"}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << f.sql << " / " << f.wert);
        EXPECT_EQ(namen(QString::fromUtf8(f.sql), {QString::fromUtf8(f.wert)}), f.erwartet);
    }
    // The lookups of the selection compare the same way.
    EXPECT_NE(Get_EigentuemerID(QStringLiteral("SÜD")), 0);
    // Equal IDs would also result if neither spelling were found; the check before this one rules
    // that out.
    EXPECT_EQ(Get_EigentuemerID(QStringLiteral("SÜD")), Get_EigentuemerID(QStringLiteral("süd")));
}

// The umlauts sort with their base letters and not behind Z, in both directions.
TEST(Textvergleich, PunktreihenfolgeDeutsch) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    const qint32 so = db.addSchutzobjekt(db.addBereich(QStringLiteral("B")), QStringLiteral("L"));
    for (const char *n : {"Z1", "ö5", "A2", "Ä1", "b3"})
        db.addMesspunkt(so, QString::fromUtf8(n));
    // "Ä1" comes before "A2" because A and Ä rank alike at first and the number decides. Code 3 is
    // the exact reverse of code 2.
    for (const auto &[code, erwartet] : std::vector<std::pair<int, QStringList>>{
             {2, {"Ä1", "A2", "b3", "ö5", "Z1"}}, {3, {"Z1", "ö5", "b3", "A2", "Ä1"}}}) {
        // The clause is appended to the statement, hence the blank at the end of the text before
        // it.
        QString sql = QStringLiteral("SELECT Nummer FROM Messpunkte WHERE SO_ID = ? ") +
                      Sortierklausel(code, QStringLiteral("Messpunkte"));
        EXPECT_EQ(namen(sql, {so}), erwartet) << code;
    }
}

}  // namespace

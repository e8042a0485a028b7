// The point order of an object: the ORDER BY clause for each order code, its
// replacement in a query text, and the order the database then delivers.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <vector>

#include "sitedb/Datenbank.h"
#include "sitedb/Selection.h"
#include "sitedb/Sortierung.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedSelection.h"

namespace {

class AktSortCritZurueck {
public:
    AktSortCritZurueck() : m_alt(auswahl().SortCrit) {}
    ~AktSortCritZurueck() { auswahl().SortCrit = m_alt; }

private:
    testsupport::ScopedSelection m_auswahl;
    qint16 m_alt;
};

struct KlauselFall {
    int code;
    QString tabelle;
    QString klausel;
};

TEST(Sortierung, ClauseOfEachOrderCode) {
    const std::vector<KlauselFall> faelle = {
        {0, "Messpunkte",
         "ORDER BY Messpunkte.Sortindex, Messpunkte.Meter, Messpunkte.Nummer COLLATE DE"},
        {2, "Messpunkte", "ORDER BY Messpunkte.Nummer COLLATE DE ASC, Messpunkte.Meter"},
        {3, "Messpunkte", "ORDER BY Messpunkte.Nummer COLLATE DE DESC, Messpunkte.Meter"},
        {4, "Messpunkte", "ORDER BY Messpunkte.Meter ASC, Messpunkte.Nummer COLLATE DE"},
        {5, "Messpunkte", "ORDER BY Messpunkte.Meter DESC, Messpunkte.Nummer COLLATE DE"},
        {0, "[AB MP_MW Last]",
         "ORDER BY [AB MP_MW Last].Sortindex, [AB MP_MW Last].Meter, [AB MP_MW Last].Nummer "
         "COLLATE DE"},
        {5, "[AB MP_MW Last]",
         "ORDER BY [AB MP_MW Last].Meter DESC, [AB MP_MW Last].Nummer COLLATE DE"},
        // Codes that define no order give no clause.
        {1, "Messpunkte", ""},
        {6, "Messpunkte", ""},
        {-1, "Messpunkte", ""},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(Sortierklausel(f.code, f.tabelle), f.klausel)
            << f.code << " " << f.tabelle.toStdString();
}

struct ErsetzFall {
    qint16 code;
    QString sql;
    QString ergebnis;
};

TEST(Sortierung, SetSortOrderReplacesTheClauseInPlace) {
    AktSortCritZurueck zurueck;
    const std::vector<ErsetzFall> faelle = {
        // Appended to a text without order.
        {2, "SELECT * FROM Messpunkte WHERE SO_ID = 3 ",
         "SELECT * FROM Messpunkte WHERE SO_ID = 3 ORDER BY Messpunkte.Nummer COLLATE DE ASC, "
         "Messpunkte.Meter"},
        // A blank goes in front when the text does not end in one.
        {4, "SELECT * FROM Messpunkte",
         "SELECT * FROM Messpunkte ORDER BY Messpunkte.Meter ASC, Messpunkte.Nummer COLLATE DE"},
        // Everything from the first "ORDER BY" on is replaced.
        {3, "SELECT * FROM Messpunkte ORDER BY Messpunkte.ID; ORDER BY x",
         "SELECT * FROM Messpunkte ORDER BY Messpunkte.Nummer COLLATE DE DESC, Messpunkte.Meter"},
        // The saved query of the latest values is ordered on its own columns.
        {0, "SELECT * FROM [AB MP_MW Last] WHERE SO_ID = 1 ORDER BY Datum",
         "SELECT * FROM [AB MP_MW Last] WHERE SO_ID = 1 ORDER BY [AB MP_MW Last].Sortindex, "
         "[AB MP_MW Last].Meter, [AB MP_MW Last].Nummer COLLATE DE"},
        // The old clause is replaced in any letter case.
        {5, "SELECT * FROM Messpunkte order by ID ",
         "SELECT * FROM Messpunkte ORDER BY Messpunkte.Meter DESC, Messpunkte.Nummer COLLATE DE"},
        {2, "SELECT * FROM [AB MP_MW Last] Order By Datum DESC",
         "SELECT * FROM [AB MP_MW Last] ORDER BY [AB MP_MW Last].Nummer COLLATE DE ASC, "
         "[AB MP_MW Last].Meter"},
        // A code without an order removes the old clause and adds none.
        {1, "SELECT * FROM Messpunkte ORDER BY Messpunkte.Meter", "SELECT * FROM Messpunkte "},
    };
    for (const auto &f : faelle) {
        auswahl().SortCrit = f.code;
        QString sql = f.sql;
        const QString r = Grid_SetSortOrder(sql);
        EXPECT_EQ(r, f.ergebnis) << f.sql.toStdString();
        EXPECT_EQ(sql, f.ergebnis) << "written back: " << f.sql.toStdString();
    }
}

// The order the database delivers for each code, on the points table and on
// the saved query of the latest values.
TEST(Sortierung, DatabaseDeliversThePointsInTheViewOrder) {
    AktSortCritZurueck zurueck;
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
    struct Punkt {
        QString nummer;
        double meter;
        int sortIndex;
    };
    // Nummer, Meter, SortIndex; ties on the first field are broken by the second.
    const std::vector<Punkt> punkte = {
        {"C", 300, 1}, {"A", 100, 2}, {"E", 100, 3}, {"B", 200, 4}, {"D", 200, 4}, {"B", 50, 5},
    };
    for (const auto &p : punkte)
        db.insert(
            "Messpunkte",
            {{"SO_ID", so}, {"Nummer", p.nummer}, {"Meter", p.meter}, {"SortIndex", p.sortIndex}});

    const std::vector<std::pair<qint16, QStringList>> erwartet = {
        {0, {"C/300", "A/100", "E/100", "B/200", "D/200", "B/50"}},
        {2, {"A/100", "B/50", "B/200", "C/300", "D/200", "E/100"}},
        {3, {"E/100", "D/200", "C/300", "B/50", "B/200", "A/100"}},
        {4, {"B/50", "A/100", "E/100", "B/200", "D/200", "C/300"}},
        {5, {"C/300", "B/200", "D/200", "A/100", "E/100", "B/50"}},
    };
    for (const auto &[code, folge] : erwartet) {
        auswahl().SortCrit = code;
        for (const QString &basis :
             {QStringLiteral("SELECT Nummer, Meter FROM Messpunkte WHERE SO_ID = ? ORDER BY ID"),
              QStringLiteral("SELECT Nummer, Meter FROM [AB MP_MW Last] WHERE SO_ID = ?")}) {
            QString sql = basis;
            QSqlQuery q(dbMain());
            ASSERT_TRUE(q.prepare(Grid_SetSortOrder(sql))) << q.lastError().text().toStdString();
            q.addBindValue(so);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            QStringList ist;
            while (q.next())
                ist << q.value(0).toString() + "/" + QString::number(q.value(1).toDouble());
            EXPECT_EQ(ist, folge) << "code " << code << ": " << sql.toStdString();
        }
    }
}

}  // namespace

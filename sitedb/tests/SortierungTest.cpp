// The point order of an object: the ORDER BY clause for each order code, its
// replacement in a query text, and the order the database then delivers.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <vector>

#include "sitedb/Datenbank.h"
#include "sitedb/Sortierung.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"

namespace {

struct KlauselFall {
    int code;
    QString tabelle;
    QString klausel;
};

TEST(Sortierung, ClauseOfEachOrderCode) {
    const std::vector<KlauselFall> faelle = {
        {0, "Messpunkte",
         "ORDER BY Messpunkte.Sortindex, Messpunkte.Meter, Messpunkte.Nummer COLLATE NR"},
        {2, "Messpunkte", "ORDER BY Messpunkte.Nummer COLLATE NR ASC, Messpunkte.Meter"},
        {3, "Messpunkte", "ORDER BY Messpunkte.Nummer COLLATE NR DESC, Messpunkte.Meter"},
        {4, "Messpunkte", "ORDER BY Messpunkte.Meter ASC, Messpunkte.Nummer COLLATE NR"},
        {5, "Messpunkte", "ORDER BY Messpunkte.Meter DESC, Messpunkte.Nummer COLLATE NR"},
        {0, "[AB MP_MW Last]",
         "ORDER BY [AB MP_MW Last].Sortindex, [AB MP_MW Last].Meter, [AB MP_MW Last].Nummer "
         "COLLATE NR"},
        {5, "[AB MP_MW Last]",
         "ORDER BY [AB MP_MW Last].Meter DESC, [AB MP_MW Last].Nummer COLLATE NR"},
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
    const std::vector<ErsetzFall> faelle = {
        // Appended to a text without order.
        {2, "SELECT * FROM Messpunkte WHERE SO_ID = 3 ",
         "SELECT * FROM Messpunkte WHERE SO_ID = 3 ORDER BY Messpunkte.Nummer COLLATE NR ASC, "
         "Messpunkte.Meter"},
        // A blank goes in front when the text does not end in one.
        {4, "SELECT * FROM Messpunkte",
         "SELECT * FROM Messpunkte ORDER BY Messpunkte.Meter ASC, Messpunkte.Nummer COLLATE NR"},
        // Everything from the first "ORDER BY" on is replaced.
        {3, "SELECT * FROM Messpunkte ORDER BY Messpunkte.ID; ORDER BY x",
         "SELECT * FROM Messpunkte ORDER BY Messpunkte.Nummer COLLATE NR DESC, Messpunkte.Meter"},
        // The saved query of the latest values is ordered on its own columns.
        {0, "SELECT * FROM [AB MP_MW Last] WHERE SO_ID = 1 ORDER BY Datum",
         "SELECT * FROM [AB MP_MW Last] WHERE SO_ID = 1 ORDER BY [AB MP_MW Last].Sortindex, "
         "[AB MP_MW Last].Meter, [AB MP_MW Last].Nummer COLLATE NR"},
        // The old clause is replaced in any letter case.
        {5, "SELECT * FROM Messpunkte order by ID ",
         "SELECT * FROM Messpunkte ORDER BY Messpunkte.Meter DESC, Messpunkte.Nummer COLLATE NR"},
        {2, "SELECT * FROM [AB MP_MW Last] Order By Datum DESC",
         "SELECT * FROM [AB MP_MW Last] ORDER BY [AB MP_MW Last].Nummer COLLATE NR ASC, "
         "[AB MP_MW Last].Meter"},
        // A code without an order removes the old clause and adds none.
        {1, "SELECT * FROM Messpunkte ORDER BY Messpunkte.Meter", "SELECT * FROM Messpunkte "},
    };
    for (const auto &f : faelle) {
        QString sql = f.sql;
        const QString r = Grid_SetSortOrder(sql, f.code);
        EXPECT_EQ(r, f.ergebnis) << f.sql.toStdString();
        EXPECT_EQ(sql, f.ergebnis) << "written back: " << f.sql.toStdString();
    }
}

// The rows of the point query `sql` (one "?" for the object `so`) in the
// order `code`, their fields joined by "/" (numbers as numbers: 300, 50).
QStringList zeilenInFolge(QString &sql, qint32 so, int code) {
    QSqlQuery q(dbMain());
    QStringList zeilen;
    if (!q.prepare(Grid_SetSortOrder(sql, code))) {
        ADD_FAILURE() << q.lastError().text().toStdString();
        return zeilen;
    }
    q.addBindValue(so);
    if (!q.exec()) {
        ADD_FAILURE() << q.lastError().text().toStdString();
        return zeilen;
    }
    while (q.next()) {
        QStringList felder;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            felder << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble())
                                                       : v.toString());
        }
        zeilen << felder.join('/');
    }
    return zeilen;
}

// The order the database delivers for each code, on the points table and on
// the saved query of the latest values.
TEST(Sortierung, DatabaseDeliversThePointsInTheViewOrder) {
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
        for (const QString &basis :
             {QStringLiteral("SELECT Nummer, Meter FROM Messpunkte WHERE SO_ID = ? ORDER BY ID"),
              QStringLiteral("SELECT Nummer, Meter FROM [AB MP_MW Last] WHERE SO_ID = ?")}) {
            QString sql = basis;
            EXPECT_EQ(zeilenInFolge(sql, so, code), folge)
                << "code " << code << ": " << sql.toStdString();
        }
    }
}

// Point numbers in pipeline order, each list given in its expected order;
// every pair of it is compared both ways, and the database delivers the
// points of an object in that order for the Nummer orders.
TEST(Sortierung, PunktnummernInLeitungsfolge) {
    const QStringList folge = {"",      "001",   "1",      "1a",     "1B",       "2",
                               "9",     "10",    "10a",    "12,35",  "12,4",     "12,400 A",
                               "100",   "A 3",   "ä 4",    "MP 2",   "MP 2,5 b", "MP 10",
                               "mp 10", "MP 11", "Ölwerk", "Zaun 1", "Zaun 01,5"};
    for (int i = 0; i < folge.size(); ++i) {
        EXPECT_EQ(Nummernvergleich(folge[i], folge[i]), 0) << folge[i].toStdString();
        for (int j = i + 1; j < folge.size(); ++j) {
            EXPECT_EQ(Nummernvergleich(folge[i], folge[j]), -1)
                << folge[i].toStdString() << " / " << folge[j].toStdString();
            EXPECT_EQ(Nummernvergleich(folge[j], folge[i]), 1)
                << folge[j].toStdString() << " / " << folge[i].toStdString();
        }
    }

    FixtureDb db;
    ASSERT_TRUE(db.ok());
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
    // Inserted backwards, with equal Meter and SortIndex: only Nummer orders.
    for (int i = folge.size() - 1; i >= 0; --i)
        db.insert("Messpunkte",
                  {{"SO_ID", so}, {"Nummer", folge[i]}, {"Meter", 0}, {"SortIndex", 0}});
    for (const qint16 code : {qint16(0), qint16(2), qint16(3)}) {
        QString sql = QStringLiteral("SELECT Nummer FROM Messpunkte WHERE SO_ID = ?");
        QStringList erwartet = folge;
        if (code == 3)
            std::reverse(erwartet.begin(), erwartet.end());
        EXPECT_EQ(zeilenInFolge(sql, so, code), erwartet) << "code " << code;
    }
}

}  // namespace

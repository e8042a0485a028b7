// The site database's lists in combo boxes and list widgets: old entries go,
// every entry keeps its text and item value.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QStringList>

#include "dialogs/Listen.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"

namespace {

// Reads the entries in display order, so that a single comparison covers number, order and text.
// The overload below does the same for list widgets.
QStringList texte(const QComboBox &c) {
    QStringList r;
    for (int i = 0; i < c.count(); ++i)
        r << c.itemText(i);
    return r;
}

QStringList texte(const QListWidget &l) {
    QStringList r;
    for (int i = 0; i < l.count(); ++i)
        r << l.item(i)->text();
    return r;
}

TEST(Listen, MessreihenMitIhrerIdAlsWert) {
    // The expected entry has a German date, so the locale is set for the length of this test.
    testsupport::ScopedLocale deutsch(testsupport::ScopedLocale::deutsch());
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    const qint32 so =
        db.addSchutzobjekt(db.addBereich(QStringLiteral("Nord")), QStringLiteral("L1"));
    const qint32 mp = db.addMesspunkt(so, QStringLiteral("1"));
    const qint32 reihe =
        db.insert(QStringLiteral("Messreihen"),
                  {{QStringLiteral("Titel"), QStringLiteral("Herbst")},
                   {QStringLiteral("Datum"), QStringLiteral("2023-10-01 00:00:00")}});
    // This row ties the series to the object, since the series itself names none. Its date differs
    // from the series' date on purpose: the entry must show 01.10.2023 and not 01.01.2024.
    db.insert(QStringLiteral("MP_MW"),
              {{QStringLiteral("MP_ID"), mp},
               {QStringLiteral("MessreiheID"), reihe},
               {QStringLiteral("Datum"), QStringLiteral("2024-01-01 00:00:00")},
               {QStringLiteral("Messtyp"), 1}});
    const QStringList erwartet = {QStringLiteral("(letzte Messwerte)"),
                                  QStringLiteral("01.10.2023, Herbst")};

    QComboBox combo;
    // An old entry in each control shows that filling replaces the list and does not append to it.
    combo.addItem(QStringLiteral("alt"));
    QListWidget liste;
    liste.addItem(QStringLiteral("alt"));
    bool ok = false;
    Fill_Messreihen(so, &combo, &ok);
    EXPECT_TRUE(ok);
    Fill_Messreihen(so, &liste);
    EXPECT_EQ(texte(combo), erwartet);
    EXPECT_EQ(texte(liste), erwartet);
    // The entry for the latest values stands for no series and carries 0.
    EXPECT_EQ(combo.itemData(0).toInt(), 0);
    EXPECT_EQ(combo.itemData(1).toInt(), reihe);
    EXPECT_EQ(liste.item(0)->data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(liste.item(1)->data(Qt::UserRole).toInt(), reihe);

    // The cast picks the overload; a bare nullptr would fit both the combo box and the list
    // widget.
    Fill_Messreihen(so, static_cast<QComboBox *>(nullptr), &ok);
    EXPECT_TRUE(ok) << "no control: nothing to fill";
}

TEST(Listen, SensorSerials) {
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    QComboBox combo;
    combo.addItem(QStringLiteral("alt"));
    QListWidget liste;
    liste.addItem(QStringLiteral("alt"));
    Fill_SensorSerials(&liste);
    EXPECT_EQ(liste.count(), 0) << "no sensors: the list stays empty";

    // Added out of order on purpose. The list is ascending and pads to four digits: 7 becomes 0007
    // and 300 becomes 0300, while 12345 keeps its five.
    for (qint32 s : {12345, 7, 300})
        db.addSensor(s);
    Fill_SensorSerials(&combo);
    Fill_SensorSerials(&liste);
    const QStringList erwartet = {"0007", "0300", "12345"};
    EXPECT_EQ(texte(combo), erwartet);
    EXPECT_EQ(texte(liste), erwartet);
}

}  // namespace

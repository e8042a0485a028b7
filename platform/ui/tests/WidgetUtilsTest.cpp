#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QStringList>

#include <vector>

#include "platform/ui/WidgetUtils.h"
#include "testsupport/QtPrinters.h"

namespace {

// --- Util_SelectOrAddItem ---------------------------------------------------

QStringList eintraege(const QComboBox &c) {
    QStringList r;
    for (int i = 0; i < c.count(); ++i)
        r << c.itemText(i);
    return r;
}

QStringList eintraege(const QListWidget &l) {
    QStringList r;
    for (int i = 0; i < l.count(); ++i)
        r << l.item(i)->text();
    return r;
}

struct AuswahlFall {
    const char *text;
    int gewaehlt;           // index selected afterwards
    const char *zugefuegt;  // entry added, or "" when nothing is added
};

// Entries: "0012, Bahnhof Nord", "Sensorgruppe A1B2" (no comma, 17 chars), "7".
const std::vector<AuswahlFall> kAuswahl = {
    {"0012", 0, ""},              // the number alone
    {"0012, Marktplatz", 0, ""},  // the number with other words
    {"0012,", 0, ""},
    {"Sensorgruppe", 1, ""},                        // key of an entry without comma is cut to 12
    {"Sensorgruppe A1B2", 2, "Sensorgruppe A1B2"},  // longer than 12: never equal, added again
    {"Sensorgruppe A1B2, x", 2, "Sensorgruppe A1B2, x"},
    {"7", 2, ""},
    {"7,1", 2, ""},
    {"0013", 3, "0013"},
    {"0012 ", 3, "0012 "},
};

TEST(SelectOrAddItem, ComboBoxOhneSortierungHaengtAn) {
    for (const AuswahlFall &f : kAuswahl) {
        QComboBox c;
        c.addItems({QStringLiteral("0012, Bahnhof Nord"), QStringLiteral("Sensorgruppe A1B2"),
                    QStringLiteral("7")});
        c.setCurrentIndex(1);
        const QStringList vorher = eintraege(c);
        Util_SelectOrAddItem(&c, QString::fromUtf8(f.text));
        SCOPED_TRACE(f.text);
        const QString neu = QString::fromUtf8(f.zugefuegt);
        QStringList erwartet = vorher;
        if (!neu.isEmpty())
            erwartet << neu;
        EXPECT_EQ(eintraege(c), erwartet);
        EXPECT_EQ(c.currentIndex(), neu.isEmpty() ? f.gewaehlt : 3);
    }
}

TEST(SelectOrAddItem, ComboBoxMitSortierungFuegtAmSortiertenPlatzEin) {
    QComboBox c;
    c.setInsertPolicy(QComboBox::InsertAlphabetically);
    c.addItems({QStringLiteral("0012, Bahnhof"), QStringLiteral("0020"), QStringLiteral("Nord")});
    Util_SelectOrAddItem(&c, QStringLiteral("0015, Markt"));
    EXPECT_EQ(eintraege(c), (QStringList{"0012, Bahnhof", "0015, Markt", "0020", "Nord"}));
    EXPECT_EQ(c.currentIndex(), 1);
    Util_SelectOrAddItem(&c, QStringLiteral("abc"));
    EXPECT_EQ(eintraege(c), (QStringList{"0012, Bahnhof", "0015, Markt", "0020", "abc", "Nord"}));
    EXPECT_EQ(c.currentText(), QStringLiteral("abc"));
    Util_SelectOrAddItem(&c, QStringLiteral("zz"));
    EXPECT_EQ(c.currentIndex(), 5);
}

TEST(SelectOrAddItem, LeererTextAendertNichts) {
    QComboBox c;
    c.addItems({QStringLiteral(""), QStringLiteral("a")});
    c.setCurrentIndex(1);
    Util_SelectOrAddItem(&c, QString());
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(c.currentIndex(), 1);

    QListWidget l;
    l.addItems({QStringLiteral("a")});
    Util_SelectOrAddItem(&l, QString());
    EXPECT_EQ(l.count(), 1);
}

TEST(SelectOrAddItem, ListWidgetMitUndOhneSortierung) {
    QListWidget l;
    l.addItems({QStringLiteral("0030"), QStringLiteral("0010, Nord")});
    Util_SelectOrAddItem(&l, QStringLiteral("0010"));
    EXPECT_EQ(l.currentRow(), 1);
    Util_SelectOrAddItem(&l, QStringLiteral("0020"));
    EXPECT_EQ(eintraege(l), (QStringList{"0030", "0010, Nord", "0020"}));
    EXPECT_EQ(l.currentRow(), 2);

    QListWidget s;
    s.setSortingEnabled(true);
    s.addItems({QStringLiteral("0030"), QStringLiteral("0010, Nord")});
    Util_SelectOrAddItem(&s, QStringLiteral("0020, Mitte"));
    EXPECT_EQ(eintraege(s), (QStringList{"0010, Nord", "0020, Mitte", "0030"}));
    EXPECT_EQ(s.currentItem()->text(), QStringLiteral("0020, Mitte"));
    EXPECT_TRUE(s.currentItem()->isSelected());
}

}  // namespace

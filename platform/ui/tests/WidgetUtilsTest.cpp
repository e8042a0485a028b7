/*
 * Checks how Util_SelectOrAddItem selects or adds an entry in combo boxes and list widgets, and
 * where Util_DialogPosition and Util_PlatziereDialog put a dialog over its window. The selection
 * tests fill a widget, make a call and compare entries and selection, so an entry in the wrong
 * place shows up as well as a wrong choice. Placement is checked with plain rectangles and once
 * with real widgets, which need a QApplication to exist before the tests run.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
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
        // Starts on the middle entry, so a row expecting 0 passes only if the call moved the
        // selection.
        c.setCurrentIndex(1);
        const QStringList vorher = eintraege(c);
        Util_SelectOrAddItem(&c, QString::fromUtf8(f.text));
        SCOPED_TRACE(f.text);
        const QString neu = QString::fromUtf8(f.zugefuegt);
        QStringList erwartet = vorher;
        if (!neu.isEmpty())
            erwartet << neu;
        EXPECT_EQ(eintraege(c), erwartet);
        // A new entry goes behind the three old ones and is expected at 3; `gewaehlt` is compared
        // only for rows that add nothing.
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
    // Lower-case "abc" must land before "Nord", so the place is found without regard to case; by
    // character code 'N' (78) would come before 'a' (97).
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
    // A null text is neither selected nor added. The selection stands on 1 beforehand, so a fall
    // back to 0 or -1 would be noticed.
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
    // Checked through the item, as its row depends on the sorting. Current and selected are
    // separate states in a QListWidget, hence the second check.
    EXPECT_EQ(s.currentItem()->text(), QStringLiteral("0020, Mitte"));
    EXPECT_TRUE(s.currentItem()->isSelected());
}

}  // namespace

// --- dialog placement -------------------------------------------------------

TEST(DialogPosition, CentredOrAtOneFifthAndKeptOnTheScreen) {
    const QRect schirm(0, 0, 1024, 768);
    // Mitte adds half the spare space: 12 + (1000 - 600) / 2 = 212 and 34 + (700 - 500) / 2 = 134.
    // Fuenftel adds a fifth of the window: 100 + 500 / 5 = 200 and 100 + 400 / 5 = 180. The result
    // is then kept on the screen: a top of 300 + 100 = 400 becomes 768 - 500 = 268. For the dialog
    // wider than the screen the right-hand limit is 1024 - 1100 = -76, so the limit at 0 has to
    // win.
    const struct {
        const char *fall;
        QSize rahmen;
        QRect fenster;
        DialogLage lage;
        QPoint erwartet;
    } faelle[] = {
        // The programming dialog over the 1000 x 700 window: centred.
        {"centred", {600, 500}, {12, 34, 1000, 700}, DialogLage::Mitte, {212, 134}},
        // A window further down: the dialog's bottom would leave the screen.
        {"kept above the bottom", {600, 500}, {100, 300, 1000, 700}, DialogLage::Mitte, {300, 268}},
        {"kept left of the right edge", {700, 300}, {600, 10, 800, 400}, DialogLage::Mitte,
         {324, 60}},
        {"one fifth", {300, 200}, {100, 100, 500, 400}, DialogLage::Fuenftel, {200, 180}},
        {"one fifth, kept inside", {600, 500}, {0, 0, 1000, 700}, DialogLage::Fuenftel,
         {200, 140}},
        {"one fifth, a window partly off the screen", {300, 200}, {-500, -300, 1000, 600},
         DialogLage::Fuenftel, {0, 0}},
        {"larger than the screen: the top left stays visible", {1100, 800}, {0, 0, 1000, 700},
         DialogLage::Mitte, {0, 0}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        EXPECT_EQ(Util_DialogPosition(f.rahmen, f.fenster, schirm, f.lage), f.erwartet);
    }
}

// A dialog never shown has no size of its own yet; it is placed with the
// size its layout gives it.
TEST(DialogPosition, PlacedWithTheSizeOfItsLayout) {
    QWidget fenster;
    fenster.setGeometry(10, 20, 700, 500);
    // Declared after its parent: locals are destroyed in reverse order, so the dialog has left the
    // parent's child list before `fenster` deletes its children.
    QWidget dialog(&fenster, Qt::Dialog);
    auto *l = new QHBoxLayout(&dialog);
    auto *knopf = new QPushButton(QStringLiteral("Abbrechen"));
    knopf->setMinimumSize(400, 300);
    l->addWidget(knopf);
    Util_PlatziereDialog(&dialog, &fenster, DialogLage::Mitte);
    EXPECT_GE(dialog.width(), 400);
    EXPECT_GE(dialog.height(), 300);
    const QRect f = fenster.frameGeometry();
    // x() counts the window frame, width() does not, and QRect::center() rounds to whole pixels,
    // so the two centres may differ a little.
    EXPECT_NEAR(dialog.x() + dialog.width() / 2.0, f.center().x(), 8);
    EXPECT_NEAR(dialog.y() + dialog.height() / 2.0, f.center().y(), 8);
}

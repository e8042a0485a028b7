// The measured-value column set in its three forms (standard, corrosion
// meter, SELVARO_CV) from two first indexes: every column's field, caption,
// width, format, lock and role, the roles it replaces naming no column.
#include <gtest/gtest.h>

#include "sitedb/Globals.h"
#include "sitedb/Selection.h"
#include "views/engine/ViewBuilders.h"
#include "views/objects/MesswertColumns.h"

using views::Role;

namespace {

enum class Form {
    Standard,
    Korrosion,
    Selvaro
};

// What one column must look like. immerGesperrt marks a column that stays locked even when the
// caller asks for open ones. rolle is read without a check, so every entry has to set it.
struct Erwartet {
    const char *feld;
    const char *titel;
    int breite;
    const char *format;
    bool sichtbar;
    bool immerGesperrt;
    std::optional<Role> rolle;
};

// Starts from the standard set and patches it for the other two forms. The position in the list is
// the column's offset from the first index, so the order of the entries is part of what is tested.
std::vector<Erwartet> erwartet(Form form) {
    const char *fte = "FormatText Event";
    std::vector<Erwartet> e = {
        {"Kan1E", " Pot.\r Ein", 38, "#0.00 ", true, false, Role::Kan1E},
        {"Kan1A", " Pot.\r Aus", 38, "#0.00 ", true, false, Role::Kan1A},
        {"Kan1AC", " Pot.\r  AC", 36, "#0.0 ", true, false, Role::Kan1AC},
        {"Kan2E", " Spg.\r  Ein", 38, "##0.00 ", true, false, Role::Kan2E},
        {"Kan2A", " Spg.\r Aus", 38, "##0.00 ", true, false, Role::Kan2A},
        {"StromE", "Strom\r  Ein", 46, fte, true, false, Role::StromE},
        {"StromA", "Strom\r  Aus", 46, fte, true, false, Role::StromA},
        {"StromD", "Strom\r  Diff.", 46, fte, true, true, Role::StromD},
        {"MikE", "Mikro\r  Ein", 40, "######0 ", true, false, Role::MikE},
        {"MikA", "Mikro\r  Aus", 40, "#####0 ", true, false, Role::MikA},
        {"MikD", "Mikro\r  Diff.", 40, "######0 ", true, true, Role::MikD},
        {"RRohr", "R-Rohr", 50, "0.000 ", true, true, Role::RRohr},
    };
    if (form == Form::Korrosion) {
        // Both corrosion columns read the field Kan2E; only caption and role tell them apart.
        // Offset 4 therefore no longer shows Kan2A.
        e[3] = {"Kan2E", "Korrosions-\rRate", 67, fte, true, false, Role::Korrosion};
        e[4] = {"Kan2E", "Restdicke\rTestelement", 67, fte, true, false, Role::Restdicke};
    }
    if (form == Form::Selvaro) {
        // Hidden columns stay in the set with width 0 and keep their roles, so the offsets do not
        // shift. Together with offset 4 below, nine columns are hidden and only 0, 3 and 5 remain
        // visible, each 55 wide.
        for (int i : {1, 2, 6, 7, 8, 9, 10, 11}) {
            e[i].breite = 0;
            e[i].sichtbar = false;
        }
        e[0].breite = e[3].breite = e[5].breite = 55;
        e[0].titel = " Füllstand\r Sensor 1";
        e[3].titel = " Füllstand\r Sensor 2";
        e[3].format = "";
        e[4] = {"Kan2A", "", 0, "", false, false, Role::Kan2A};
        e[5].titel = " Batterie\r Spg.";
    }
    return e;
}

// Switches the global customer profile for one scope. alt is initialised before the constructor
// body runs, so it still catches the old value, and the destructor puts it back even when a failed
// ASSERT leaves the test early.
struct Profil {
    QString alt = Programm.KundenProfil;
    explicit Profil(const QString &p) { Programm.KundenProfil = p; }
    ~Profil() { Programm.KundenProfil = alt; }
};

TEST(MesswertColumns, EveryFormFromTwoFirstIndexes) {
    struct Fall {
        const char *name;
        QString profil;
        bool korrosion;
        Form form;
    };
    // The last two cases fix the precedence and the comparison: the SELVARO_CV profile beats the
    // corrosion flag, and the same name in lower case counts as no special profile.
    const Fall faelle[] = {
        {"standard", QString(), false, Form::Standard},
        {"corrosion meter", QString(), true, Form::Korrosion},
        {"fill level", QStringLiteral("SELVARO_CV"), false, Form::Selvaro},
        {"fill level wins over the meter", QStringLiteral("SELVARO_CV"), true, Form::Selvaro},
        {"profile compared exactly", QStringLiteral("selvaro_cv"), false, Form::Standard},
    };
    for (const Fall &fall : faelle) {
        // Two first indexes show that positions and roles follow f rather than a fixed number; 3
        // is the one the point history uses.
        for (int f : {3, 8}) {
            for (bool lock : {false, true}) {
                SCOPED_TRACE(std::string(fall.name) + " f=" + std::to_string(f) +
                             (lock ? " locked" : " open"));
                Profil p(fall.profil);
                views::ViewDef v;
                // Stands for the columns a view has added before. With f = 3 the call must return
                // 14 and leave 15 columns.
                v.columns.resize(f);
                EXPECT_EQ(views::Grid_AddMesswertColumns(v, f, lock, fall.korrosion), f + 11);
                // Has to be an ASSERT, because the loop below indexes up to f + 11.
                ASSERT_EQ(v.columns.size(), size_t(f + 12));
                const auto e = erwartet(fall.form);
                for (int i = 0; i < 12; ++i) {
                    SCOPED_TRACE(i);
                    const views::ColumnDef &c = v.columns[f + i];
                    EXPECT_EQ(c.dataField, QString::fromUtf8(e[i].feld));
                    EXPECT_EQ(c.caption, QString::fromUtf8(e[i].titel));
                    EXPECT_EQ(c.width, e[i].breite);
                    EXPECT_EQ(c.numberFormat, QString::fromUtf8(e[i].format));
                    EXPECT_EQ(c.visible, e[i].sichtbar);
                    EXPECT_EQ(c.locked, lock || e[i].immerGesperrt);
                    EXPECT_TRUE(c.allowSizing);
                    EXPECT_FALSE(c.alignment.has_value());
                    // A column has a write target exactly when it is open. With lock false these
                    // are nine of the twelve in every form, as StromD, MikD and RRohr stay locked;
                    // with lock true there are none.
                    EXPECT_EQ(c.write.isSet(), !c.locked);
                    if (!c.locked) {
                        EXPECT_EQ(c.write.table, "MP_MW");
                        EXPECT_EQ(c.write.column, c.dataField);
                        // A view that leaves the columns open must therefore select MP_MW.ID as
                        // MW_ID.
                        EXPECT_EQ(c.write.keyField, "MW_ID");
                    }
                    // Looks the column up the other way round, from role to index.
                    EXPECT_EQ(v.role(*e[i].rolle), f + i);
                }
                // Offsets 3 and 4 carry either the corrosion pair of roles or the Kan2 pair. The
                // pair not in use must name no column, or code that looks up a role would find a
                // column with another meaning.
                const bool korr = fall.form == Form::Korrosion;
                EXPECT_EQ(v.role(Role::Korrosion), korr ? f + 3 : views::kNoColumn);
                EXPECT_EQ(v.role(Role::Restdicke), korr ? f + 4 : views::kNoColumn);
                EXPECT_EQ(v.role(Role::Kan2E), korr ? views::kNoColumn : f + 3);
                EXPECT_EQ(v.role(Role::Kan2A), korr ? views::kNoColumn : f + 4);
            }
        }
    }
}

TEST(MesswertColumns, ValueColoursFromTheTableState) {
    views::ViewState s;
    s.Farbe_Ein = QColor(0, 0, 192);
    s.Farbe_Aus = QColor(192, 0, 0);
    s.Farbe_Diff = QColor(0, 128, 0);
    // The state is handed over by address and s is local, so it has to be taken back before the
    // test ends. The checks run after that, which shows that the colours were copied into the
    // columns during the build.
    views::ViewBuilders::setState(&s);
    views::ViewDef v;
    views::Grid_AddMesswertColumns(v, 0, false, false);
    views::ViewBuilders::setState(nullptr);
    const QColor ein(0, 0, 192), aus(192, 0, 0), diff(0, 128, 0);
    // By offset: the on, off and difference colours repeat through the groups. Kan1AC at offset 2
    // takes the difference colour although it is a reading, and RRohr at 11 has no colour of its
    // own.
    const std::optional<QColor> farben[12] = {ein, aus,  diff, ein, aus,  ein,
                                              aus, diff, ein,  aus, diff, std::nullopt};
    // The style is fetched per cell for the Kan1 and Kan2 on and off values and the three current
    // columns, but not for Kan1AC, the Mik columns or RRohr.
    const bool stil[12] = {true, true, false, true,  true,  true,
                           true, true, false, false, false, false};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v.columns[i].foreColor, farben[i]);
        EXPECT_EQ(v.columns[i].fetchStyle, stil[i]);
    }
}

}  // namespace

// The builder API: placeholders bound by name, live values from the clock,
// the view frames and the installed builders.
#include <gtest/gtest.h>

#include <QDateTime>

#include <vector>

#include "testsupport/ScopedNow.h"
#include "testsupport/TestViewBuilders.h"
#include "views/engine/GridHost.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewBuilders.h"
#include "views/engine/ViewDef.h"

using namespace views;

namespace {

struct PlatzhalterFall {
    QString text;
    QString erwartet;
    QVariantList werte;
    QStringList fehlend;
};

TEST(ViewDef, NamedPlaceholdersBecomePositional) {
    SqlDef s;
    s.values = {BoundValue::fixed("MessreiheID", 7),
                BoundValue::fixed("so", QStringLiteral("x'y"))};
    const std::vector<PlatzhalterFall> faelle = {
        {"SELECT * FROM MP_MW WHERE MessreiheID = :MessreiheID",
         "SELECT * FROM MP_MW WHERE MessreiheID = ?",
         {7},
         {}},
        // Used twice, bound twice; names are matched without regard to case.
        {"WHERE a = :so OR b = :SO AND c = :messreiheid",
         "WHERE a = ? OR b = ? AND c = ?",
         {QStringLiteral("x'y"), QStringLiteral("x'y"), 7},
         {}},
        // Inside quotes, identifiers and brackets nothing is a placeholder.
        {"SELECT ':so', \"a:so\", [AB MP_MW Last].x FROM t WHERE z = :so",
         "SELECT ':so', \"a:so\", [AB MP_MW Last].x FROM t WHERE z = ?",
         {QStringLiteral("x'y")},
         {}},
        // A time literal's colons are no placeholders; an unknown name binds Null.
        {"WHERE t > '12:30:00' AND u = :fehlt AND v = :fehlt",
         "WHERE t > '12:30:00' AND u = ? AND v = ?",
         {QVariant(), QVariant()},
         {"fehlt"}},
    };
    for (const auto &f : faelle) {
        s.text = f.text;
        QVariantList werte;
        QStringList fehlend;
        EXPECT_EQ(s.positional(&werte, &fehlend), f.erwartet) << f.text.toStdString();
        EXPECT_EQ(werte, f.werte) << f.text.toStdString();
        EXPECT_EQ(fehlend, f.fehlend) << f.text.toStdString();
    }
}

TEST(ViewDef, LiveValuesFollowTheClockAtEachRun) {
    testsupport::ScopedNow jetzt(QDateTime(QDate(2026, 3, 1), QTime(14, 5)));
    SqlDef s;
    s.text = "WHERE Datum >= :ab AND ID = :id";
    s.values = {BoundValue::daysBeforeToday("ab", 2), BoundValue::fixed("id", 3)};
    QVariantList werte;
    s.positional(&werte);
    EXPECT_EQ(werte, (QVariantList{QStringLiteral("2026-02-27 00:00:00"), 3}));
    jetzt.set(QDateTime(QDate(2026, 3, 2), QTime(0, 0, 1)));
    werte.clear();
    s.positional(&werte);
    EXPECT_EQ(werte.at(0), QStringLiteral("2026-02-28 00:00:00"));
}

TEST(ViewDef, RolesAreAbsentUntilAViewNamesThem) {
    ViewDef v;
    for (int r = 0; r < kRoleCount; ++r)
        EXPECT_EQ(v.role(static_cast<Role>(r)), kNoColumn)
            << roleName(static_cast<Role>(r)).toStdString();
    v.addColumn(ColumnDef{});
    EXPECT_EQ(v.addColumn(ColumnDef{}, Role::Nummer), 1);
    EXPECT_EQ(v.role(Role::Nummer), 1);
    EXPECT_EQ(roleName(Role::Nummer), "GridCol_Nummer");
    EXPECT_EQ(roleName(Role::VD_X), "GridCol_VD_X");
}

struct RahmenFall {
    int typ;
    std::optional<int> modus;
    Basis basis;
    bool vorher;
    bool u, a, d;
    std::optional<bool> zeilen;
    std::optional<bool> menu;
    bool reiter;
};

TEST(ViewDef, FrameOfEachFamilyFollowsTheViewTable) {
    const std::vector<RahmenFall> faelle = {
        {0, 0, Basis::KKS, true, true, true, true, true, true, false},
        {2, 0, Basis::KKS, true, true, false, true, false, false, false},
        {3, 0, Basis::KKS, true, true, true, true, true, true, true},
        {6, 0, Basis::KKS, true, false, false, false, false, false, true},
        {9, 0, Basis::KKS, true, false, false, true, true, true, true},
        {10, std::nullopt, Basis::Sensor, true, false, false, true, true, true, true},
        {13, 2, Basis::Sensor, false, false, false, false, true, false, true},
        {14, 4, Basis::KKS, false, true, true, true, std::nullopt, std::nullopt, false},
        {17, 5, Basis::KKS, false, false, true, false, false, false, false},
    };
    for (const auto &f : faelle) {
        const ViewDef v = viewFrame(f.typ);
        SCOPED_TRACE(f.typ);
        EXPECT_EQ(v.gridTyp, f.typ);
        EXPECT_EQ(v.gridModus, f.modus);
        EXPECT_EQ(v.basis, f.basis);
        EXPECT_EQ(v.recordBeforeBasis, f.vorher);
        EXPECT_EQ(v.permissions.allowUpdate, f.u);
        EXPECT_EQ(v.permissions.allowAddNew, f.a);
        EXPECT_EQ(v.permissions.allowDelete, f.d);
        EXPECT_EQ(v.permissions.allowRowSelect, f.zeilen);
        EXPECT_EQ(v.permissions.delErlaubt, f.menu);
        EXPECT_EQ(v.tabStripVisible, f.reiter);
        EXPECT_EQ(v.pointTabs, f.typ == 8 || f.typ == 9);
    }
}

// The installed builders answer for both kinds and go with their scope; the
// limit list is rebuilt only while one of the two limit lists is shown.
TEST(ViewBuilders, InstalledBuildersAnswerAndTheLimitListIsRebuiltByItsNumber) {
    AreaViewBuilders *vorherArea = ViewBuilders::setArea(nullptr);
    SensorViewBuilders *vorherSensor = ViewBuilders::setSensor(nullptr);
    {
        testsupport::ScopedTestViewBuilders test;
        EXPECT_EQ(ViewBuilders::area().Grid_ShowMaskendaten(4).columns.size(), 4u);
        ViewBuilders::sensor().Grid_ShowSensorMesswerte("S0_999999");
        EXPECT_EQ(test.calls, (std::vector<QString>{"Grid_ShowMaskendaten(4)",
                                                    "Grid_ShowSensorMesswerte(S0_999999)"}));
        const struct {
            int gridTyp;
            const char *call;  // null: nothing rebuilt
        } faelle[] = {{16, "Grid_ShowGrenzwertanalyse()"},
                      {15, "Grid_ShowGrenzwerte1Stufe()"},
                      {17, nullptr},
                      {10, nullptr}};
        for (const auto &f : faelle) {
            test.clear();
            const std::optional<ViewDef> v = ViewBuilders::sensor().Grid_RefreshGrenzListe(f.gridTyp);
            EXPECT_EQ(v.has_value(), f.call != nullptr) << f.gridTyp;
            if (f.call) {
                EXPECT_EQ(v->gridTyp, f.gridTyp);
                EXPECT_EQ(test.calls, std::vector<QString>{QString::fromLatin1(f.call)});
            } else {
                EXPECT_TRUE(test.calls.empty()) << f.gridTyp;
            }
        }
    }
    EXPECT_EQ(ViewBuilders::setArea(vorherArea), nullptr);
    EXPECT_EQ(ViewBuilders::setSensor(vorherSensor), nullptr);
}

}  // namespace

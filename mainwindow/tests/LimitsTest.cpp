// The limits view (view 5) in the main window: its columns by profile, a
// first limit that makes the point's limit row, directions stepped by
// clicks, the locked point fields, and the watchdog analysis marked stale
// after a change on LKS sites.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "ObjectTabsFixture.h"
#include "decoding/LKS.h"
#include "sitedb/Grenzwerte.h"
#include "testsupport/Artifacts.h"

using views::Role;

namespace {

// The caption of every shown column.
QStringList sichtbareTitel(ObjectTabsFixture &f) {
    QStringList l;
    // A column counts as shown only when it is flagged visible and is wider than 0, so one hidden
    // either way drops out of the list.
    for (int c = 0; c < f.model().columns(); ++c)
        if (f.model().column(c).visible && f.model().column(c).width > 0)
            l << f.model().column(c).caption;
    return l;
}

}  // namespace

// One window goes through all three profiles, showing the same object anew under each, so the
// checks also cover the change from one column set to the other and back.
TEST(Limits, ColumnsByProfile) {
    ObjectTabsFixture f;
    // The empty captions belong to the narrow columns; the first one is the direction Kan1E_GUD in
    // column 7, just before its value in column 8. These 20 captions of 22 columns start at column
    // 2, as columns 0 and 1 are not shown.
    const QStringList standard = {"Nummer",       "Typ", "Sym",        "Meter", "Örtlichkeit",  "",
                                  "Pot.\rEin",    "",    "Pot.\rAus",  "",      " Pot.\r  AC",  "",
                                  "Spg\rEin",     "",    "Spg.\r Aus", "",      "Strom\r  Ein", "",
                                  "Strom\r  Aus", ""};
    // Only 12 captions here, though the model still has 22 columns: this profile hides columns and
    // does not remove them, so the role numbers checked below hold for both sets.
    const QStringList fuellstand = {"Nummer",
                                    "Typ",
                                    "Sym",
                                    "Meter",
                                    "Örtlichkeit",
                                    "",
                                    "Füllstand\rSensor 1",
                                    "",
                                    "Füllstand\rSensor 2",
                                    "",
                                    "Batterie\rSpg.",
                                    ""};
    // The lower-case name expects the standard columns and width 35: the profile's name is matched
    // with its letter case.
    const struct {
        const char *profil;
        QStringList titel;
        int wertBreite;
    } faelle[] = {{"", standard, 35}, {"SELVARO_CV", fuellstand, 55}, {"selvaro_cv", standard, 35}};
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.profil);
        ScopedProfil p(c.profil);
        f.zeigeObjekt(f.so, "GRENZ");
        const views::ViewState &s = f.state();
        ASSERT_EQ(s.GridTyp, 5);
        ASSERT_EQ(f.model().columns(), 22);
        EXPECT_EQ(sichtbareTitel(f), c.titel);
        EXPECT_EQ(f.model().column(s.role(Role::Kan1E)).width, c.wertBreite);
        EXPECT_EQ(f.model().column(s.role(Role::Kan1E_GUD)).width, 16);
        EXPECT_EQ(s.role(Role::Kan1E_GUD), 7);
        EXPECT_EQ(s.role(Role::StromA), 20);
        // The last of the 22 columns is 21, so 23 names no column of this view; don't pass this
        // role to column() here.
        EXPECT_EQ(s.role(Role::StromD), 23);
        EXPECT_EQ(s.role(Role::Ort2), 6);
        EXPECT_EQ(s.role(Role::Ort), views::kNoColumn);
        EXPECT_EQ(f.model().column(1).dataField, "ID");
        // A column that sets no alignment counts as centred.
        for (int col = 0; col < 22; ++col)
            EXPECT_EQ(f.model().column(col).alignment.value_or(views::Zentriert),
                      col == 2 || col == 3 || col == 6 ? views::Links
                      : col == 5                       ? views::Rechts
                                                       : views::Zentriert)
                << col;
        EXPECT_FALSE(f.model().allowAddNew());
        EXPECT_FALSE(f.model().allowDelete());
        EXPECT_FALSE(s.GridDelErlaubt);
        EXPECT_EQ(f.model().rowCount(), 4) << "no new-row line";
        // The points don't come in numeric order, so the other tests find their row with zeileVon
        // and not by a fixed number.
        EXPECT_EQ(f.spalte(2), QStringList({"20", "5", "10", "30"}));
        EXPECT_EQ(f.w.txtGrid(2)->text(), "-850 mV");
    }
}

TEST(Limits, FirstLimitMakesTheRowAndDirectionsStepByClicks) {
    ObjectTabsFixture f;
    ScopedProfil p("ZEB");
    // Written before the view is shown; point A starts with direction 0, while mpOhne gets no
    // limit row.
    f.db.insert("MP_GRENZ", {{"MP_ID", f.mpA}, {"Kan1E_G", -0.85}, {"Kan1E_GUD", 0}});
    f.zeigeObjekt(f.so, "GRENZ");
    testsupport::saveWidgetPng(&f.w, "view5-limits");
    const views::ViewState &s = f.state();
    // Starts at a value other than 0, so that the 0 checked after the edit shows that the edit set
    // it.
    lksZustand().LKS_AnalyseAktuell = -1;

    // A point without a limit row: the first value typed makes it.
    int z = f.zeileVon(f.mpOhne);
    // Typed with a decimal comma, stored as the number -1.2.
    f.tippe(z, s.role(Role::Kan1A), "-1,2");
    EXPECT_EQ(f.wert("SELECT COUNT(*) FROM MP_GRENZ WHERE MP_ID = ?", {f.mpOhne}).toInt(), 1);
    EXPECT_DOUBLE_EQ(f.wert("SELECT Kan1A_G FROM MP_GRENZ WHERE MP_ID = ?", {f.mpOhne}).toDouble(),
                     -1.2);
    EXPECT_EQ(lksZustand().LKS_AnalyseAktuell, 0) << "an accepted change on an LKS site";
    // The next edit of that row goes into the same limit row.
    z = f.zeileVon(f.mpOhne);
    f.tippe(z, s.role(Role::Kan1E), "-0,9");
    EXPECT_EQ(f.wert("SELECT COUNT(*) FROM MP_GRENZ WHERE MP_ID = ?", {f.mpOhne}).toInt(), 1);
    // Its empty direction: off, then up once the row is left.
    z = f.zeileVon(f.mpOhne);
    // The first click turns the empty direction into 0, the second into 1; moving to another
    // point's row then stores it.
    f.klick(z, s.role(Role::Kan1A_GUD));
    f.klick(z, s.role(Role::Kan1A_GUD));
    f.grid()->setCurrentIndex(f.model().index(f.zeileVon(f.mpA), s.role(Role::Nummer)));
    EXPECT_EQ(f.wert("SELECT Kan1A_GUD FROM MP_GRENZ WHERE MP_ID = ?", {f.mpOhne}).toInt(), 1);
    // MP_GRENZ_TEMP is built from the stored rows, so the direction must be stored first.
    // Direction 1 puts the limit -1.2 into the Up column.
    ASSERT_TRUE(Erzeuge_GrenzwertTabelle());
    EXPECT_FLOAT_EQ(
        f.wert("SELECT Kan1A_Up FROM MP_GRENZ_TEMP WHERE MP_ID = ?", {f.mpOhne}).toDouble(), -1.2);

    // Clicks step a direction off, up, down, off; each one is stored as the
    // row is left.
    const int richtung = s.role(Role::Kan1E_GUD);
    // From the stored 0 the clicks give 1, 2, 0 and 1 again. The round ends on 1 because the
    // checks after it expect the limit on the Up side.
    for (int erwartet : {1, 2, 0, 1}) {
        f.klick(f.zeileVon(f.mpA), richtung);
        f.grid()->setCurrentIndex(f.model().index(f.zeileVon(f.mpB), s.role(Role::Nummer)));
        EXPECT_EQ(f.wert("SELECT Kan1E_GUD FROM MP_GRENZ WHERE MP_ID = ?", {f.mpA}).toInt(),
                  erwartet);
    }
    ASSERT_TRUE(Erzeuge_GrenzwertTabelle());
    EXPECT_FLOAT_EQ(
        f.wert("SELECT Kan1E_Up FROM MP_GRENZ_TEMP WHERE MP_ID = ?", {f.mpA}).toDouble(), -0.85);
    // With direction 1 the Dn column holds 999999 and not the limit -0.85.
    EXPECT_DOUBLE_EQ(
        f.wert("SELECT Kan1E_Dn FROM MP_GRENZ_TEMP WHERE MP_ID = ?", {f.mpA}).toDouble(), 999999);
    testsupport::saveWidgetPng(&f.w, "view5-limits-edited");
}

TEST(Limits, KeysOpenNoEditorOnDirectionsAndPointFieldsRefuseInput) {
    ObjectTabsFixture f;
    f.zeigeObjekt(f.so, "GRENZ");
    const views::ViewState &s = f.state();
    const int z = f.zeileVon(f.mpA);
    for (Role r : {Role::Kan1E_GUD, Role::StromA_GUD, Role::Nummer, Role::Typ, Role::Ort2}) {
        SCOPED_TRACE(views::roleName(r).toStdString());
        f.grid()->setFocus();
        f.grid()->setCurrentIndex(f.model().index(z, s.role(r)));
        QTest::keyClicks(f.grid(), "1");
        EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
        // Ends whatever the key may have opened, so that the next role starts from the plain
        // table.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    // The fixture brings no limit rows, so even one here would mean that a typed 1 had been taken
    // as a limit.
    EXPECT_EQ(f.wert("SELECT COUNT(*) FROM MP_GRENZ").toInt(), 0);
    EXPECT_EQ(
        f.wert("SELECT Nummer || Typ || Ort FROM Messpunkte WHERE ID = ?", {f.mpA}).toString(),
        "10LASchacht");
    // Sym and Meter, not typed into above, are checked by their flags alone. The direction columns
    // are left out, since they are no point fields and change by clicks.
    for (Role r : {Role::Nummer, Role::Typ, Role::Sym, Role::Meter, Role::Ort2})
        EXPECT_FALSE(f.model().flags(f.model().index(z, s.role(r))) & Qt::ItemIsEditable)
            << views::roleName(r).toStdString();
}

// The object tabs "DFÜ" (correction values, view 4) and "PGM" (programming
// state, view 6) in the main window: their columns over databases with and
// without the optional fields, the rows an object's assignments give, what
// an edit changes and what it leaves alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QSqlQuery>

#include "AreaFixture.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Sensoren.h"
#include "testsupport/Artifacts.h"
#include "testsupport/SqlEquivalence.h"
#include "views/engine/ValueItems.h"
#include "views/objects/ViewFrame.h"

using views::Role;

namespace {

// One object: a sensor on point "10", a Dualix sensor serving point "20"
// (channel A) and point "30" (channel B), a sensor without programming record
// on point "40", and a point whose assignment names a sensor that is gone.
struct ObjektFixture : AreaFixture {
    qint32 bereich = 0, so = 0;
    qint32 einzel = 0, dualix = 0, ohnePgm = 0;
    qint32 mp10 = 0, mp20 = 0, mp30 = 0, mp40 = 0, mpWeg = 0;

    explicit ObjektFixture(int sortCrit = 2) {
        bereich = db.addBereich("Nord");
        so = db.addSchutzobjekt(bereich, "Leitung", sortCrit);
        einzel = db.addSensor(1234);
        dualix = db.addSensor(2345);
        ohnePgm = db.addSensor(3456);
        exec("UPDATE Sensoren SET DX = -1 WHERE ID = ?", {dualix});
        Lade_SensorKanalFlags();
        mp10 = punkt("10", 100);
        mp20 = punkt("20", 300);
        mp30 = punkt("30", 200);
        mp40 = punkt("40", 50);
        mpWeg = punkt("50", 10);
        zuordnung(einzel, mp10, 0, 1.5);
        zuordnung(dualix, mp20, 0, 2.0);
        zuordnung(dualix, mp30, -1, 3.0);
        zuordnung(ohnePgm, mp40, 0, 0);
        zuordnung(9999, mpWeg, 0, 0);
        programmierung(einzel, "2026-05-02 01:01:00", "2026-05-03 08:30:00");
        programmierung(dualix, "2026-05-02 02:00:00", QString());
    }
    qint32 punkt(const QString &nummer, double meter) {
        const qint32 id = db.addMesspunkt(so, nummer, "P", meter);
        exec("UPDATE Messpunkte SET Ort = ? WHERE ID = ?", {"Ort " + nummer, id});
        return id;
    }
    void zuordnung(qint32 sensor, qint32 mp, int dxB, double faktor) {
        db.insert("MP_DFU", {{"VL_ID", sensor},
                             {"MP_ID", mp},
                             {"DX_B", dxB},
                             {"VD_X", 0},
                             {"Kan1F", faktor},
                             {"bIsCorrosionmeter", -1}});
    }
    void programmierung(qint32 sensor, const QString &datum, const QString &regStart) {
        db.insert("VL_PGM", {{"VL_ID", sensor},
                             {"PgmDatum", datum},
                             {"MZeit1", "1899-12-30 06:15:00"},
                             {"TaktMode", 1},
                             {"TaktEin", 5},
                             {"TaktAus", 10},
                             {"bIsNA", -1},
                             {"bIsSMSSpare", -1},
                             {"RegMode", 1},
                             {"RegStart", regStart.isEmpty() ? QVariant() : QVariant(regStart)}});
    }
    void korrektur() { zeige(area.Grid_ShowKorrekturwerte(so)); }
    void programme() { zeige(area.Grid_ShowProgrammierung(so)); }
    // The shown row of the point numbered `nummer`.
    int zeile(const QString &nummer) {
        for (int r = 0; r < model().dataRows(); ++r)
            if (model().fieldValue(r, "Nummer").toString() == nummer)
                return r;
        return -1;
    }
};

// Restores the three field flags the database opening set.
struct ScopedFlags {
    bool na = DbSpalten.bDBHat_bIsNA, korr = DbSpalten.bDBHat_bIsCorrosionmeter,
         sms = DbSpalten.bDBHat_bIsSMSSpare;
    ~ScopedFlags() {
        DbSpalten.bDBHat_bIsNA = na;
        DbSpalten.bDBHat_bIsCorrosionmeter = korr;
        DbSpalten.bDBHat_bIsSMSSpare = sms;
    }
};

}  // namespace

// Each optional field present or absent (its flag cleared, once with the
// columns really dropped): view 4 keeps its 19 columns; view 6 drops only
// "SMS\rsparen" and moves the later columns; nothing errs, and no absent
// field leaves a trace (tooltip, night switch-off mode, ticks).
TEST(ObjectTabs, OptionalFieldsPresentOrAbsent) {
    ObjektFixture f;
    ScopedFlags flags;
    struct Fall {
        const char *name;
        bool korr, na, sms, entfernt;
    };
    const Fall faelle[] = {
        {"all present", true, true, true, false},
        {"flags cleared", false, false, false, false},
        {"only corrosion meter", true, false, false, false},
        {"only NA and SMS", false, true, true, false},
        {"columns dropped", false, false, false, true},
    };
    const QString smsTip = QStringLiteral(" Wenn markiert, sendet Vantrel nur Montags, "
                                          "Mittwochs und Freitags");
    f.start();
    for (const Fall &c : faelle) {
        SCOPED_TRACE(c.name);
        if (c.entfernt)
            for (const char *sql : {"ALTER TABLE MP_DFU DROP COLUMN bIsCorrosionmeter",
                                    "ALTER TABLE VL_PGM DROP COLUMN bIsNA",
                                    "ALTER TABLE VL_PGM DROP COLUMN bIsSMSSpare"}) {
                QSqlQuery q(f.db.db());
                ASSERT_TRUE(q.exec(QString::fromLatin1(sql)));
            }
        DbSpalten.bDBHat_bIsCorrosionmeter = c.korr;
        DbSpalten.bDBHat_bIsNA = c.na;
        DbSpalten.bDBHat_bIsSMSSpare = c.sms;
        f.ui.clear();

        f.korrektur();
        ASSERT_EQ(f.model().columns(), 19);
        EXPECT_EQ(f.model().column(12).dataField, "bIsCorrosionmeter");
        EXPECT_EQ(f.state().role(Role::Korrosion), 12);
        ASSERT_EQ(f.model().dataRows(), 4);
        EXPECT_EQ(f.model().rawValue(0, 12).toInt(), c.korr ? -1 : 0);
        EXPECT_EQ(f.model().column(12).write.isSet(), c.korr) << "no write to a missing field";

        f.programme();
        const int extra = c.sms ? 1 : 0;
        ASSERT_EQ(f.model().columns(), 30 + extra);
        EXPECT_EQ(f.state().role(Role::SMSSparen), c.sms ? 18 : views::kNoColumn);
        EXPECT_EQ(f.state().role(Role::TaktEin), 18 + extra);
        EXPECT_EQ(f.model().column(18 + extra).caption, "Ein/Aus");
        EXPECT_EQ(f.state().role(Role::NA), 21 + extra);
        EXPECT_EQ(f.model().column(21 + extra).dataField, "bIsNA");
        EXPECT_EQ(f.state().role(Role::RegSend), 24 + extra);
        EXPECT_EQ(f.state().role(Role::DX_bIsDefB), 26 + extra);
        EXPECT_EQ(f.model().column(28 + extra).dataField, "VD_X");
        const int takt = f.state().role(Role::Takt);
        const int r = f.zeile("10");
        EXPECT_EQ(f.model().displayText(r, takt), c.na ? "Dauer NA" : "Mess");
        for (int row = 0; !c.sms && row < f.model().dataRows(); ++row)
            for (int col = 0; col < f.model().columns(); ++col)
                EXPECT_NE(f.model().data(f.model().index(row, col), Qt::ToolTipRole).toString(),
                          smsTip)
                    << row << "," << col;
        EXPECT_TRUE(f.ui.messages().empty()) << f.ui.messageTexts().join("|").toStdString();
    }
}

// Rows and order of view 4; an edit reaches exactly the row's assignment or
// point; the serial cannot be typed over; a factor that is no number is
// refused and the stored one stays.
TEST(ObjectTabs, CorrectionValuesEditTheRowTheyShow) {
    ObjektFixture f(3);
    f.start();
    f.korrektur();
    EXPECT_EQ(f.spalte(0), (QStringList{"40", "30", "20", "10"})) << "by number, descending";
    EXPECT_EQ(f.model().headingStyle(0), views::HeadingStyle::Descending);
    EXPECT_EQ(f.model().headingStyle(3), views::HeadingStyle::Heading);
    f.programme();
    EXPECT_EQ(f.spalte(0), (QStringList{"40", "30", "20", "10"}));
    EXPECT_EQ(f.model().headingStyle(0), views::HeadingStyle::Descending);
    f.korrektur();
    EXPECT_EQ(f.model().displayText(f.zeile("30"), 5).trimmed(), "2345B");
    EXPECT_EQ(f.model().displayText(f.zeile("20"), 5).trimmed(), "2345A");

    const int b = f.zeile("30");
    f.tippe(b, 7, "1,25");
    ASSERT_TRUE(f.model().submitRow());
    const char *faktor = "SELECT Kan1F FROM MP_DFU WHERE MP_ID = ?";
    EXPECT_DOUBLE_EQ(f.wert(faktor, {f.mp30}).toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(f.wert(faktor, {f.mp20}).toDouble(), 2.0) << "the A row of the same sensor";

    f.tippe(f.zeile("30"), 1, "LA");
    ASSERT_TRUE(f.model().submitRow());
    EXPECT_EQ(f.wert("SELECT Typ FROM Messpunkte WHERE ID = ?", {f.mp30}), "LA");
    EXPECT_EQ(f.wert("SELECT Typ FROM Messpunkte WHERE ID = ?", {f.mp20}), "P");

    f.ui.clear();
    f.tippe(f.zeile("30"), 10, "x1");
    EXPECT_EQ(f.ui.messages().size(), 1u);
    f.model().revertRow();
    EXPECT_TRUE(f.wert("SELECT Kan2F FROM MP_DFU WHERE MP_ID = ?", {f.mp30}).isNull());
    f.tippe(f.zeile("30"), 7, "abc");
    f.model().revertRow();
    EXPECT_DOUBLE_EQ(f.wert(faktor, {f.mp30}).toDouble(), 1.25) << "the old factor stays";

    // The serial column opens no editor.
    QApplication::processEvents();
    const int r = f.zeile("10");
    f.grid()->setFocus();
    f.grid()->setCurrentIndex(f.model().index(r, 5));
    f.grid()->edit(f.model().index(r, 5));
    EXPECT_EQ(QApplication::focusWidget(), f.grid()) << "no editor";
    EXPECT_FALSE(f.model().flags(f.model().index(r, 5)) & Qt::ItemIsEditable);
    f.tippe(r, 5, "7777");
    f.model().submitRow();
    EXPECT_EQ(f.wert("SELECT Serial FROM Sensoren WHERE ID = ?", {f.einzel}).toInt(), 1234);
}

// Location width from the series views' remembered width.
TEST(ObjectTabs, LocationWidthFollowsTheSeriesViews) {
    ObjektFixture f;
    f.start();
    for (const auto &[gemerkt, breite] : {std::pair{200, 170}, {0, 70}, {100, 70}}) {
        f.state().GridBreite_Ort[1] = gemerkt;
        f.korrektur();
        EXPECT_EQ(f.model().column(4).width, breite) << gemerkt;
    }
}

// View 6: confirmation picture from the hour of the programming, a sensor
// without programming record, the Dualix sensor twice, the registration
// start as day.month, no text in the filler; a PNG of both views.
TEST(ObjectTabs, ProgrammingRows) {
    ObjektFixture f;
    f.start();
    f.programme();
    EXPECT_EQ(f.spalte(0), (QStringList{"10", "20", "30", "40"}));
    EXPECT_EQ(f.model().rawValue(f.zeile("10"), 4).toString(), "0");
    EXPECT_EQ(f.model().rawValue(f.zeile("20"), 4).toString(), "-1");
    EXPECT_EQ(f.model().rawValue(f.zeile("30"), 4).toString(), "-1");
    EXPECT_EQ(f.model().column(4).values.items.front().picture, "ChkOnB");
    const int ohne = f.zeile("40");
    for (int c = 3; c <= f.state().role(Role::RegSend); ++c)
        EXPECT_EQ(f.model().displayText(ohne, c), "") << c;
    EXPECT_EQ(f.model().displayText(ohne, 2).trimmed(), "3456");
    EXPECT_EQ(f.model().displayText(f.zeile("10"), 8), "06:15");
    const int start = f.state().role(Role::RegStart);
    EXPECT_EQ(f.model().displayText(f.zeile("10"), start), "03.05 08:30");
    EXPECT_EQ(f.model().displayText(f.zeile("10"), f.state().role(Role::TaktEin)), "5/10");
    const int filler = f.model().columns() - 1;
    EXPECT_EQ(f.model().rawValue(0, filler).toString(), "");
    EXPECT_EQ(
        f.model().headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
            Qt::AlignHorizontal_Mask,
        Qt::AlignRight);
    EXPECT_FALSE(f.model().allowUpdate());
    EXPECT_EQ(f.grid()->marqueeStyle(), 5);
    EXPECT_FALSE(f.grid()->rowSelect());
    EXPECT_TRUE(f.w.findChild<QWidget *>("TabStrip1")->isVisibleTo(&f.w));
    EXPECT_EQ(f.w.lblGrid(0)->text(), "Schutzobjekt");
    EXPECT_EQ(f.w.txtGrid(0)->text(), "Leitung");
    EXPECT_EQ(f.w.lblGrid(2)->text(), "Schutz");
    EXPECT_TRUE(f.w.lblGrid(2)->isVisibleTo(&f.w));
    EXPECT_FALSE(f.w.lblGrid(3)->isVisibleTo(&f.w));
    f.w.resize(1500, 500);
    QApplication::processEvents();
    testsupport::saveWidgetPng(&f.w, "object-programming-view6");
    f.korrektur();
    QApplication::processEvents();
    testsupport::saveWidgetPng(&f.w, "object-correction-values-view4");
}

// The inner-join chain of view 4 gives the rows of the bracketed nest.
TEST(ObjectTabs, CorrectionValuesChainMatchesTheNest) {
    ObjektFixture f;
    const QString felder = QStringLiteral(
        "SELECT MP_DFU.VL_ID, Messpunkte.ID, Messpunkte.Nummer, Sensoren.Serial, MP_DFU.Kan1F, "
        "MP_DFU.DX_B ");
    const QString nest =
        felder +
        QStringLiteral("FROM Sensoren INNER JOIN (Messpunkte INNER JOIN MP_DFU ON Messpunkte.ID = "
                       "MP_DFU.MP_ID) "
                       "ON Sensoren.ID = MP_DFU.VL_ID WHERE (((Messpunkte.SO_ID) = :SO_ID)) "
                       "ORDER BY Messpunkte.Nummer");
    QString kette = f.area.Grid_ShowKorrekturwerte(f.so).sql.text;
    kette =
        felder + kette.mid(kette.indexOf("FROM ")) + QStringLiteral("ORDER BY Messpunkte.Nummer");
    EXPECT_TRUE(
        testsupport::sameRows(f.db.db(), nest, kette, {views::BoundValue::fixed("SO_ID", f.so)}));
}

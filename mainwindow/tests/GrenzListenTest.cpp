// The two limit lists in the main window: which readings they list and in
// what order, the date and hour windows, the coloured cells, the heading,
// the hour filter box, the read-only grid and the printed selection.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QIcon>
#include <QRegularExpression>
#include <QLabel>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "AnalyseFixture.h"
#include "mainwindow/ToolRegistry.h"
#include "mainwindow/ViewFlags.h"
#include "sitedb/Globals.h"
#include "sitedb/Grenzwerte.h"
#include "testsupport/Artifacts.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/SqlEquivalence.h"
#include "views/engine/TablePrinter.h"
#include "views/engine/ViewBuilders.h"

using views::Role;

namespace {

const QDateTime k12Mai(QDate(2015, 5, 12), QTime(10, 0));
const QStringList kSchluessel = {"Datum", "Eigentuemer.Name", "Nummer"};

// Two areas; in "Nord" object "L1" with point 1 (sensor 42, an upper Kan1A
// limit of -1.25 and a lower Kan1E limit of -1.5), point 2 (no sensor, the
// Kan1A limit), point 3 (no limits) and point 4 (limits switched off); in
// "Ost" object "A2" with point 1 (sensor 43, the Kan1A limit).
struct GrenzFixture : AnalyseFixture {
    qint32 p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0;

    explicit GrenzFixture(const QString &profil = QString()) : AnalyseFixture(profil) {
        const qint32 l1 = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
        const qint32 a2 = db.addSchutzobjekt(db.addBereich("Ost"), "A2");
        p1 = db.addMesspunkt(l1, "1");
        p2 = db.addMesspunkt(l1, "2");
        p3 = db.addMesspunkt(l1, "3");
        p4 = db.addMesspunkt(l1, "4");
        p5 = db.addMesspunkt(a2, "1");
        db.addZuordnung(db.addSensor(42), p1);
        db.addZuordnung(db.addSensor(43), p5);
        grenze(p1, {{"Kan1A_G", -1.25}, {"Kan1A_GUD", 2}, {"Kan1E_G", -1.5}, {"Kan1E_GUD", 1}});
        grenze(p2, {{"Kan1A_G", -1.25}, {"Kan1A_GUD", 2}});
        grenze(p4, {{"Kan1A_G", -1.25}, {"Kan1A_GUD", 0}, {"Kan1E_G", 5.0}, {"Kan1E_GUD", 0}});
        grenze(p5, {{"Kan1A_G", -1.25}, {"Kan1A_GUD", 2}});

        messwert(p1, "2015-05-08 23:59:59", {{"Kan1A", -1.0}});  // before the window
        messwert(p1, "2015-05-09 00:00:01", {{"Kan1A", -1.0}});
        messwert(p1, "2015-05-10 10:00:00", {{"Kan1A", -1.25}});  // on its bound
        messwert(p1, "2015-05-10 11:00:00", {{"Kan1A", -1.0}, {"Kan1E", -2.0}});
        messwert(p2, "2015-05-10 11:00:00", {{"Kan1A", -1.0}});
        messwert(p5, "2015-05-10 11:00:00", {{"Kan1A", -1.24}, {"Kan1E", -1.0}});
        messwert(p1, "2015-05-11 12:00:00", {{"Kan2E", 9.0}});  // empty Kan1A
        messwert(p3, "2015-05-11 13:00:00", {{"Kan1A", 5.0}});
        messwert(p4, "2015-05-11 13:00:00", {{"Kan1A", 5.0}, {"Kan1E", 9.0}});
        messwert(p2, "2015-05-11 04:59:59", {{"Kan1A", -1.0}});
        messwert(p2, "2015-05-11 05:00:00", {{"Kan1A", -1.0}});
        messwert(p3, "2015-05-11 14:00:00", {{"Kan1A", -0.85}});
        messwert(p3, "2015-05-11 15:00:00", {{"Kan1A", -0.84}});
        start();
    }
    void grenze(qint32 mp, const QVariantMap &felder) {
        QVariantMap f = felder;
        f["MP_ID"] = mp;
        db.insert("MP_GRENZ", f);
    }
    void messwert(qint32 mp, const QString &datum, const QVariantMap &kanaele) {
        QVariantMap f = kanaele;
        f["MP_ID"] = mp;
        f["Datum"] = datum;
        f["Messtyp"] = 2;
        db.insert("MP_MW", f);
    }
    QCheckBox *chkGrid() { return w.findChild<QCheckBox *>("chkGrid"); }
    QString heading() { return w.lblGrid(0)->text(); }
};

QString z(const char *datum, const char *bereich, const char *nummer) {
    return QString("%1|%2|%3").arg(datum, bereich, nummer);
}

TEST(GrenzListen, LimitViolationsOfTheLastThreeDaysNewestFirst) {
    testsupport::ScopedNow jetzt(k12Mai);
    GrenzFixture f;
    // A bound of -0.85 is held in single precision: -0.85 stays inside.
    f.exec("UPDATE MP_GRENZ SET Kan2A_G = -0.85, Kan2A_GUD = 2 WHERE MP_ID = ?", {f.p5});
    f.messwert(f.p5, "2015-05-11 06:00:00", {{"Kan2A", -0.85}});
    f.zeige(f.sensor.Grid_ShowGrenzwertanalyse());
    EXPECT_EQ(f.heading(), "Grenzwertsignale ab 09.05.15");
    EXPECT_EQ(
        f.zeilen(kSchluessel),
        (QStringList{z("2015-05-11 05:00:00", "Nord", "2"), z("2015-05-11 04:59:59", "Nord", "2"),
                     z("2015-05-10 11:00:00", "Nord", "1"), z("2015-05-10 11:00:00", "Nord", "2"),
                     z("2015-05-10 11:00:00", "Ost", "1"), z("2015-05-09 00:00:01", "Nord", "1")}));
    EXPECT_EQ(f.spalte(6), (QStringList{"", "", "0042", "", "0043", "0042"}))
        << "a point without sensor has an empty serial";
    EXPECT_EQ(f.spalte(0)[0], "11.05.15 05:00");

    const QColor alarm(255, 128, 128), orange(255, 192, 0);
    const auto hinten = [&](int r, int c) {
        return f.model().data(f.model().index(r, c), Qt::BackgroundRole).value<QColor>();
    };
    EXPECT_EQ(hinten(2, 8), alarm) << "Kan1A above its upper bound";
    EXPECT_EQ(hinten(2, 7), orange) << "Kan1E below its lower bound, same row";
    EXPECT_EQ(hinten(4, 8), alarm) << "just beyond the bound";
    for (int c : {0, 1, 7, 9, 10, 11, 12, 13})
        EXPECT_NE(hinten(4, c), alarm) << "only the offending cell, column " << c;
    EXPECT_NE(hinten(4, 7), orange);
    testsupport::saveWidgetPng(&f.w, "grenzwertanalyse_view16");

    // The date window follows the clock, the heading keeps its day.
    jetzt.set(QDateTime(QDate(2015, 5, 13), QTime(10, 0)));
    ASSERT_TRUE(f.w.engine().refresh());
    EXPECT_EQ(f.model().dataRows(), 5);
    EXPECT_EQ(f.zeilen(kSchluessel).last(), z("2015-05-10 11:00:00", "Ost", "1"));
    EXPECT_EQ(f.heading(), "Grenzwertsignale ab 09.05.15");
}

// A value on its bound stays inside the band, on either side; a value just
// beyond it is listed. Point 1 has the lower Kan1E bound -1.5 and the upper
// Kan1A bound -1.25, point 5 gets a lower StromE bound of 0.3 (not exact in
// single precision).
TEST(GrenzListen, AValueOnItsBoundIsNoViolation) {
    testsupport::ScopedNow jetzt(k12Mai);
    GrenzFixture f;
    f.exec("UPDATE MP_GRENZ SET StromE_G = 0.3, StromE_GUD = 1 WHERE MP_ID = ?", {f.p5});
    const struct {
        const char *datum;
        bool p5;
        const char *kanal;
        double wert;
        bool gelistet;
    } faelle[] = {
        {"2015-05-11 20:00:00", false, "Kan1E", -1.5, false},   // on the lower bound
        {"2015-05-11 20:01:00", false, "Kan1E", -1.51, true},   // just below it
        {"2015-05-11 20:02:00", false, "Kan1A", -1.25, false},  // on the upper bound
        {"2015-05-11 20:03:00", false, "Kan1A", -1.24, true},   // just above it
        {"2015-05-11 20:04:00", true, "StromE", 0.3, false},    // on the lower bound
        {"2015-05-11 20:05:00", true, "StromE", 0.29, true},
    };
    for (const auto &c : faelle)
        f.messwert(c.p5 ? f.p5 : f.p1, c.datum, {{c.kanal, c.wert}});
    f.zeige(f.sensor.Grid_ShowGrenzwertanalyse());
    const QStringList daten = f.zeilen({"Datum"});
    for (const auto &c : faelle)
        EXPECT_EQ(daten.contains(c.datum), c.gelistet) << c.kanal << " " << c.wert;
}

// The Takt column shows the clock mode of the row's sensor in its first
// statistics of the reading's day, read with the list's rows: no query per
// row, however often the cells are painted.
TEST(GrenzListen, ClockModeComesWithTheRows) {
    testsupport::ScopedNow jetzt(k12Mai);
    GrenzFixture f;
    const qint32 s42 = f.wert("SELECT ID FROM Sensoren WHERE Serial = 42").toInt();
    ASSERT_GT(s42, 0);
    const QString stat = "INSERT INTO SensorStat (Sensor_ID, Datum, TaktModus) VALUES (?, ?, ?)";
    f.exec(stat, {s42, "2015-05-10 00:00:00", 2});
    // a second statistics of the day: the first one counts
    f.exec(stat, {s42, "2015-05-10 00:00:00", 4});
    f.exec(stat, {s42, "2015-05-09 00:00:00", QVariant()});
    f.zeige(f.sensor.Grid_ShowGrenzwertanalyse());
    ASSERT_EQ(f.model().dataRows(), 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.spalte(14), (QStringList{"", "", "Dauer", "", "", ""}));
    EXPECT_EQ(f.model().rawValue(5, 14), QVariant("")) << "statistics without a clock mode";
    EXPECT_EQ(f.model().rawValue(4, 14), QVariant(0)) << "no statistics that day";
    EXPECT_EQ(f.model().rawValue(3, 14), QVariant(0)) << "no sensor";
    EXPECT_EQ(f.w.engine().taktAbfragen(), 0);
}

TEST(GrenzListen, HourFilterBoxKeepsReadingsBeforeFiveAndCarriesOver) {
    testsupport::ScopedNow jetzt(k12Mai);
    GrenzFixture f;
    f.zeige(f.sensor.Grid_ShowGrenzwertanalyse());
    QCheckBox *box = f.chkGrid();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), "nur für streustromarme Zeit (00:00-05:00)");
    EXPECT_FALSE(box->isChecked());

    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->isChecked());
    EXPECT_EQ(f.state().GridTyp, 16);
    EXPECT_EQ(f.zeilen(kSchluessel), (QStringList{z("2015-05-11 04:59:59", "Nord", "2"),
                                                  z("2015-05-09 00:00:01", "Nord", "1")}));

    // The tick carries over to the level-1 list.
    f.zeige(f.sensor.Grid_ShowGrenzwerte1Stufe());
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(f.model().dataRows(), 0) << "no off potential above -0.85 V before 05:00";
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(f.state().GridTyp, 15);
    EXPECT_EQ(f.model().dataRows(), 3);
}

TEST(GrenzListen, LevelOneListsOffPotentialsAboveMinus085) {
    testsupport::ScopedNow jetzt(k12Mai);
    GrenzFixture f;
    f.zeige(f.sensor.Grid_ShowGrenzwerte1Stufe());
    EXPECT_EQ(f.heading(), "Grenzwertsignale Stufe 1 ab 09.05.15");
    EXPECT_EQ(f.zeilen({"Datum", "Nummer", "Kan1A"}),
              (QStringList{"2015-05-11 15:00:00|3|-0.84", "2015-05-11 13:00:00|3|5",
                           "2015-05-11 13:00:00|4|5"}))
        << "-0.85 itself and an empty Kan1A not; limits play no part";
    EXPECT_EQ(f.model().column(14).width, 40);
    EXPECT_EQ(f.model().data(f.model().index(0, 8), Qt::BackgroundRole).value<QColor>(),
              QColor(255, 128, 128));
}

TEST(GrenzListen, OskListsEveryDateUnderAnEmptyHeading) {
    testsupport::ScopedNow jetzt(k12Mai);
    GrenzFixture f("OSK");
    f.zeige(f.sensor.Grid_ShowGrenzwertanalyse());
    EXPECT_EQ(f.heading(), "");
    EXPECT_EQ(f.model().dataRows(), 7);
    EXPECT_EQ(f.zeilen(kSchluessel).last(), z("2015-05-08 23:59:59", "Nord", "1"));
    QTest::mouseClick(f.chkGrid(), Qt::LeftButton);
    EXPECT_EQ(f.model().dataRows(), 2) << "the hour filter holds for OSK as well";
}

// Columns, roles and grid settings of both lists, and the SELVARO_CV
// channel block.
TEST(GrenzListen, ColumnsRolesAndProfiles) {
    for (const char *profil : {"", "SELVARO_CV", "KLU"}) {
        SCOPED_TRACE(profil);
        testsupport::ScopedNow jetzt(k12Mai);
        GrenzFixture f(profil);
        f.zeige(f.sensor.Grid_ShowGrenzwertanalyse());
        const views::ViewState &s = f.state();
        EXPECT_EQ(s.GridModus, 5);
        EXPECT_EQ(f.model().columns(), 17);
        const std::pair<Role, int> rollen[] = {
            {Role::Sym, 4},     {Role::Ort2, 5},    {Role::Sensor, 6}, {Role::Kan1E, 7},
            {Role::Kan1A, 8},   {Role::Kan1AC, 9},  {Role::Kan2E, 10}, {Role::Kan2A, 11},
            {Role::StromE, 12}, {Role::StromA, 13}, {Role::Takt, 14},  {Role::Typ, 15},
            {Role::StromD, 19}};
        for (const auto &[r, c] : rollen)
            EXPECT_EQ(s.role(r), c) << views::roleName(r).toStdString();
        EXPECT_EQ(s.role(Role::Kan2AC), views::kNoColumn);
        EXPECT_EQ(s.role(Role::Korrosion), views::kNoColumn);
        EXPECT_EQ(f.model().column(5).width, 135);
        EXPECT_EQ(f.model().column(14).width, 55);
        EXPECT_FALSE(f.model().column(15).visible);
        EXPECT_EQ(f.model().column(16).width, 1);
        const bool selvaro = QString(profil) == "SELVARO_CV";
        EXPECT_EQ(f.model().column(7).caption, selvaro ? " Füllstand\r Sensor 1" : " Pot.\r Ein");
        EXPECT_EQ(f.model().column(12).caption, selvaro ? " Batterie\r Spg." : "Strom\r  Ein");
        for (int c : {8, 9, 11, 13}) {
            EXPECT_EQ(f.model().column(c).visible, !selvaro);
            EXPECT_EQ(f.model().column(c).width == 0, selvaro);
        }
        const bool klu = QString(profil) == "KLU";
        EXPECT_EQ(f.grid()->rowSelect(), klu);
        EXPECT_EQ(f.grid()->multiSelect(), klu);
        EXPECT_EQ(f.grid()->marqueeStyle(), klu ? 1 : 5);
    }
}

// After the editable area list: no cell takes a key, neither the Delete key
// nor the delete tool removes a row, whatever is selected.
TEST(GrenzListen, ReadOnlyAfterAnEditableView) {
    for (const char *profil : {"", "KLU"}) {
        SCOPED_TRACE(profil);
        testsupport::ScopedNow jetzt(k12Mai);
        GrenzFixture f(profil);
        f.zeige(f.area.Grid_ShowEigentuemer());
        ASSERT_TRUE(f.state().GridDelErlaubt);
        for (auto bau : {&views::SensorBuilders::Grid_ShowGrenzwertanalyse,
                         &views::SensorBuilders::Grid_ShowGrenzwerte1Stufe}) {
            f.zeige((f.sensor.*bau)());
            EXPECT_FALSE(f.state().GridDelErlaubt);
            EXPECT_FALSE(f.model().allowUpdate());
            EXPECT_FALSE(f.model().allowAddNew());
            EXPECT_FALSE(f.model().allowDelete());
            const int zeilen = f.model().dataRows();
            ASSERT_GT(zeilen, 0);
            EXPECT_EQ(f.model().rowCount(), zeilen) << "no new-row line";
            for (int c = 0; c < f.model().columns(); ++c)
                EXPECT_FALSE(f.model().flags(f.model().index(0, c)) & Qt::ItemIsEditable) << c;
            f.klickeZeile(0);
            f.grid()->setCurrentIndex(f.model().index(0, 3));
            QTest::keyClicks(f.grid(), "99");
            QTest::keyClick(f.grid(), Qt::Key_Return);
            QTest::keyClick(f.grid(), Qt::Key_Delete);
            EXPECT_FALSE(f.w.tools().isEnabled("miDel"));
            f.w.engine().refresh();
            EXPECT_EQ(f.model().dataRows(), zeilen);
        }
        EXPECT_EQ(f.wert("SELECT COUNT(*) FROM MP_MW").toInt(), 13);
        EXPECT_EQ(f.wert("SELECT COUNT(*) FROM Messpunkte WHERE Nummer = '99'").toInt(), 0);
    }
}

TEST(GrenzListen, RefreshRebuildsOnlyALimitList) {
    testsupport::ScopedNow jetzt(k12Mai);
    GrenzFixture f;
    EXPECT_FALSE(f.sensor.Grid_RefreshGrenzListe(3));
    f.zeige(f.area.Grid_ShowMaskendaten(1));
    const views::ViewState vorher = f.state();
    const QString sql = f.w.engine().data().sql().text;
    f.chkGrid()->setChecked(true);
    f.w.chkGrid_Click();
    EXPECT_EQ(f.state().GridTyp, vorher.GridTyp);
    EXPECT_EQ(f.w.engine().data().sql().text, sql);
    const auto v = f.sensor.Grid_RefreshGrenzListe(16);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->gridTyp, 16);
    ASSERT_TRUE(f.sensor.Grid_RefreshGrenzListe(15));
    EXPECT_EQ(f.sensor.Grid_RefreshGrenzListe(15)->gridTyp, 15);
}

TEST(GrenzListen, MissingLimitTableShowsAMessageAndAnEmptyList) {
    testsupport::ScopedNow jetzt(k12Mai);
    GrenzFixture f;
    f.exec("DROP TABLE MP_GRENZ");
    f.ui.clear();
    f.zeige(f.sensor.Grid_ShowGrenzwertanalyse());
    EXPECT_EQ(f.ui.messages().size(), 1u);
    EXPECT_EQ(f.state().GridTyp, 16);
    EXPECT_EQ(f.model().dataRows(), 0);
}

// The lists give the rows of the texts as written for the original engine
// (Date() and Hour() in their SQLite forms), run after a rebuild of the
// limit work table: a point with two limit records (two rows per reading),
// values beyond the wide default bounds on a point with a limit, on one
// whose record sets no bound and on one without a limit record, and a work
// table left stale, which the list does not read; with few records that set
// a bound (the list passes over the readings of other points) and with
// many.
TEST(GrenzListen, RewrittenQueriesGiveTheRowsOfTheOriginalTexts) {
    const QString kopf =
        "SELECT Eigentuemer.Name, MP_DFU.VL_ID, Sensoren.Serial, Schutzobjekte.Name, "
        "Messpunkte.Nummer, Messpunkte.Typ, Messpunkte.Ort, MP_MW.Datum, "
        "MP_MW.Kan1E, MP_MW.Kan1A, MP_MW.Kan1AC, MP_MW.Kan2E , MP_MW.Kan2A, MP_MW.Kan2AC, "
        "MP_MW.StromE, MP_MW.StromA, MP_MW.StromE - MP_MW.StromA As StromD, "
        // the clock mode of the Takt column, read with the rows
        "(SELECT IFNULL(SensorStat.TaktModus, '') FROM SensorStat "
        "WHERE SensorStat.Sensor_ID = MP_DFU.VL_ID "
        "AND SensorStat.Datum = substr(MP_MW.Datum, 1, 10) || ' 00:00:00' "
        "ORDER BY SensorStat.ID LIMIT 1) AS TaktModus";
    const QString stunde = "CAST(strftime('%H', MP_MW.Datum) AS INTEGER)";
    // %1: the date and hour window with its closing "AND (", or nothing.
    const QString analyse =
        kopf +
        ", MP_GRENZ_Temp.Kan1E_Dn, MP_GRENZ_Temp.Kan1E_Up, "
        "MP_GRENZ_Temp.Kan1A_Dn, MP_GRENZ_Temp.Kan1A_Up, "
        "MP_GRENZ_Temp.Kan1AC_Dn, MP_GRENZ_Temp.Kan1AC_Up, "
        "MP_GRENZ_Temp.Kan2E_Dn, MP_Grenz_Temp.Kan2E_Up, "
        "MP_GRENZ_Temp.Kan2A_Dn, MP_Grenz_Temp.Kan2A_Up, "
        "MP_GRENZ_Temp.StromE_Dn, MP_Grenz_Temp.StromE_Up, "
        "MP_GRENZ_Temp.StromA_Dn, MP_Grenz_Temp.StromA_Up "
        "FROM Sensoren RIGHT JOIN "
        "((Eigentuemer INNER JOIN Schutzobjekte ON Eigentuemer.ID = Schutzobjekte.E_ID) "
        "INNER JOIN (((MP_GRENZ_Temp RIGHT JOIN Messpunkte ON MP_GRENZ_Temp.MP_ID = "
        "Messpunkte.ID) "
        "LEFT JOIN MP_DFU ON Messpunkte.ID = MP_DFU.MP_ID) "
        "INNER JOIN MP_MW ON Messpunkte.ID = MP_MW.MP_ID) ON Schutzobjekte.ID = "
        "Messpunkte.SO_ID) ON Sensoren.ID = MP_DFU.VL_ID "
        "WHERE (%1"
        "(MP_MW.Kan1E  < [Kan1E_Up]  Or MP_MW.Kan1E  > [Kan1E_Dn])  OR "
        "(MP_MW.Kan1A  < [Kan1A_Up]  Or MP_MW.Kan1A  > [Kan1A_Dn])  OR "
        "(MP_MW.Kan1AC < [Kan1AC_Up] Or MP_MW.Kan1AC > [Kan1AC_Dn]) OR "
        "(MP_MW.Kan2E  < [Kan2E_Up]  Or MP_MW.Kan2E  > [Kan2E_Dn])  OR "
        "(MP_MW.Kan2A  < [Kan2A_Up]  Or MP_MW.Kan2A  > [Kan2A_Dn])  OR "
        "(MP_MW.StromE < [StromE_UP] Or MP_MW.StromE > [StromE_DN]) OR "
        "(MP_MW.StromA < [StromA_UP] Or MP_MW.StromA > [StromA_DN])) "
        "ORDER BY MP_MW.Datum DESC, Eigentuemer.Name, Schutzobjekte.Name, Messpunkte.Nummer";
    const QString stufe1 =
        kopf + " FROM Sensoren RIGHT JOIN "
               "((Eigentuemer INNER JOIN Schutzobjekte ON Eigentuemer.ID = Schutzobjekte.E_ID) "
               "INNER JOIN ((Messpunkte LEFT JOIN MP_DFU ON Messpunkte.ID = MP_DFU.MP_ID) "
               "INNER JOIN MP_MW ON Messpunkte.ID = MP_MW.MP_ID) ON Schutzobjekte.ID = "
               "Messpunkte.SO_ID) ON Sensoren.ID = MP_DFU.VL_ID "
               "WHERE %1"
               "ORDER BY MP_MW.Datum DESC, Eigentuemer.Name, Schutzobjekte.Name, Messpunkte.Nummer";
    const views::BoundValue ab = views::BoundValue::daysBeforeToday("ab", 3);
    for (int lauf = 0; lauf < 4; ++lauf) {
        const bool viele = lauf >= 2;
        const char *profil = lauf % 2 ? "OSK" : "";
        SCOPED_TRACE(viele ? "many records set a bound" : "few records set a bound");
        SCOPED_TRACE(profil);
        testsupport::ScopedNow jetzt(k12Mai);
        GrenzFixture f(profil);
        // Point 2's second limit record bounds Kan1E from above.
        f.grenze(f.p2, {{"Kan1E_G", -1.1}, {"Kan1E_GUD", 2}});
        f.messwert(f.p2, "2015-05-11 21:00:00", {{"Kan1A", -1.3}, {"Kan1E", -1.0}});
        f.messwert(f.p1, "2015-05-11 22:00:00", {{"Kan1A", -1.3}, {"StromE", 2e6}});
        f.messwert(f.p3, "2015-05-11 22:00:00", {{"StromE", 2e6}, {"StromA", -2e6}});
        f.messwert(f.p4, "2015-05-11 22:30:00", {{"StromA", -2e6}, {"Kan1A", 5.0}});
        if (viele) {
            // A point without readings with a thousand records that set a
            // bound.
            const qint32 p6 =
                f.db.addMesspunkt(f.db.addSchutzobjekt(f.db.addBereich("Süd"), "S"), "6");
            for (int i = 0; i < 1000; ++i)
                f.grenze(p6, {{"StromE_G", 1.0}, {"StromE_GUD", 1}});
        }
        for (bool box : {false, true}) {
            SCOPED_TRACE(box);
            f.state().bStundenFilter = box;
            ASSERT_TRUE(Erzeuge_GrenzwertTabelle());
            f.exec("INSERT INTO MP_GRENZ_TEMP (MP_ID, Kan1A_Up, Kan1A_Dn) VALUES (?, 100, 200)",
                   {f.p3});
            f.exec("DELETE FROM MP_GRENZ_TEMP WHERE MP_ID = ?", {f.p5});
            const views::ViewDef v16 = f.sensor.Grid_ShowGrenzwertanalyse();
            std::vector<QString> zeilen;
            ASSERT_TRUE(testsupport::readRows(f.db.db(), v16.sql, zeilen));
            ASSERT_TRUE(Erzeuge_GrenzwertTabelle());
            // OSK lists every date; the hour filter holds for it as well.
            const QString fenster =
                QString(profil).isEmpty()
                    ? "(MP_MW.Datum > :ab) AND (" + stunde + (box ? "<5)) AND (" : "<24)) AND (")
                    : (box ? "(" + stunde + "<5)) AND (" : QString());
            EXPECT_TRUE(testsupport::sameRows(f.db.db(), analyse.arg(fenster), v16.sql.text, {ab}));
            if (QString(profil).isEmpty())
                EXPECT_EQ(zeilen.size(), box ? 2u : 9u);
            const QString wo =
                box ? "(((MP_MW.Datum)>:ab) AND ((MP_MW.Kan1A ) > -0.85) AND ((" + stunde + ")<5)) "
                    : QString("(((MP_MW.Datum)>:ab) AND ((MP_MW.Kan1A ) > -0.85)) ");
            const views::ViewDef v15 = f.sensor.Grid_ShowGrenzwerte1Stufe();
            EXPECT_TRUE(testsupport::sameRows(f.db.db(), stufe1.arg(wo), v15.sql.text, {ab}));
        }
    }
}

bool hatPoppler() {
    return !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

// KLU: three rows picked by their record selectors print alone under the
// list's title.
TEST(GrenzListen, KluPrintsTheRowsPickedByTheirRecordSelectors) {
    if (!hatPoppler())
        GTEST_SKIP() << "pdftotext missing";
    testsupport::ScopedNow jetzt(k12Mai);
    GrenzFixture f("KLU");
    f.click("M");
    f.expand("M");
    QTreeWidgetItem *wurzel = f.node("M");
    QTreeWidgetItem *knoten = nullptr;
    for (int i = 0; i < wurzel->childCount(); ++i)
        if (wurzel->child(i)->text(0) == "Grenzwerte")
            knoten = wurzel->child(i);
    ASSERT_TRUE(knoten);
    f.w.TreeView1_NodeClick(knoten);
    ASSERT_EQ(f.state().GridTyp, 16);
    EXPECT_EQ(viewFlags().sDruckTitel, "Grenzwertsignale ab 09.05.15");
    EXPECT_TRUE(viewFlags().bDruckTabelle);
    for (int r : {0, 2, 4})
        f.klickeZeile(r);
    ASSERT_EQ(f.grid()->selectedRowIndexes().size(), 3);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("liste.pdf");
    {
        QPdfWriter writer(pdf);
        ASSERT_GT(views::TablePrinter(
                      views::TabellenDruck::ausTabelle(*f.grid(), viewFlags().sDruckTitel))
                      .drucken(writer),
                  0);
    }
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Grenzwertsignale ab 09.05.15")) << text.toStdString();
    EXPECT_EQ(text.count("11.05.15 05:00"), 1);
    EXPECT_EQ(text.count("10.05.15 11:00"), 2) << "rows 2 and 4";
    EXPECT_EQ(text.count("11.05.15 04:59"), 0);
    EXPECT_EQ(text.count("09.05.15 00:00"), 0);
    EXPECT_TRUE(text.indexOf("Grenzwertsignale") < text.indexOf("11.05.15 05:00"));
}

// The printed list: the values that break their limits whole, no two cells
// run together, the type pictures printed.
TEST(GrenzListen, PrintedListShowsEveryValueWholeAndItsPictures) {
    if (!hatPoppler())
        GTEST_SKIP() << "pdftotext missing";
    testsupport::ScopedNow jetzt(k12Mai);
    testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    GrenzFixture f;
    f.messwert(f.p1, "2015-05-11 08:00:00", {{"Kan1A", -0.850}, {"Kan1E", -1.234}});
    f.messwert(f.p5, "2015-05-11 07:00:00", {{"Kan1A", -1.234}, {"Kan1E", -0.850}});
    f.exec("UPDATE Messpunkte SET Ort = 'Im Gewerbegebiet' WHERE ID = ?", {f.p1});
    f.zeige(f.sensor.Grid_ShowGrenzwertanalyse());
    const views::TabellenDruck inhalt =
        views::TabellenDruck::ausTabelle(*f.grid(), QStringLiteral("Grenzwertsignale"));
    ASSERT_EQ(inhalt.zeilen.size(), 8u);
    // The limit colours of the screen go to paper, the row colours do not.
    int alarm = 0, zeilenfarbe = 0;
    for (const auto &zeile : inhalt.hintergrund)
        for (const QColor &c : zeile) {
            alarm += c == QColor(255, 128, 128) || c == QColor(255, 192, 0);
            zeilenfarbe += c.isValid() && (c == f.model().rowColour(0) || c == f.model().rowColour(1));
        }
    EXPECT_GT(alarm, 0);
    EXPECT_EQ(zeilenfarbe, 0);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("grenzwerte.pdf");
    {
        QPdfWriter writer(pdf);
        ASSERT_EQ(views::TablePrinter(inhalt).drucken(writer), 1);
    }
    QProcess::execute("pdftoppm", {"-png", "-r", "100", "-singlefile", pdf,
                                   QDir(testsupport::artifactDir()).filePath("grenzwerte-druck")});
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *wert : {"-1,23", "-0,85", "Im Gewerbegebiet", "0042", "0043"})
        EXPECT_TRUE(text.contains(wert)) << wert << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8("…"))) << text.toStdString();
    // Each row's cells in their order with room between them.
    for (const QStringList &zeile : inhalt.zeilen) {
        QStringList teile;
        for (const QString &zelle : zeile)
            if (!zelle.trimmed().isEmpty())
                teile << QRegularExpression::escape(zelle.trimmed());
        const QRegularExpression re(teile.join("\\s+"));
        EXPECT_TRUE(text.contains(re)) << teile.join(" | ").toStdString() << "\n"
                                       << text.toStdString();
    }
    // The type symbols of the points with a sensor are printed as pictures.
    int symbole = 0;
    for (const auto &zeile : inhalt.bilder)
        for (const QIcon &b : zeile)
            symbole += !b.isNull();
    EXPECT_GT(symbole, 0);
    QProcess bilder;
    bilder.start("pdfimages", {"-list", pdf});
    if (bilder.waitForFinished(30000) && bilder.exitCode() == 0) {
        const int gezeichnet =
            QString::fromUtf8(bilder.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size() -
            2;
        EXPECT_GT(gezeichnet, 0);
    }
}

}  // namespace

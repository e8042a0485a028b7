// The sensor tree's views 10 to 13 in the main window: the serial range key,
// which sensors and rows each form lists and in which order, the headings,
// the info fields of one sensor, deleting readings and status rows, the
// master data edits and the programming columns.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

#include <functional>
#include <string>

#include "Kopfzeilentext.h"
#include "SensorFixture.h"
#include "mainwindow/ViewFlags.h"
#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"
#include "sitedb/Selection.h"
#include "sitedb/Sensoren.h"
#include "testsupport/Artifacts.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/SqlEquivalence.h"
#include "views/sensors/SensorViews.h"

using views::Role;

namespace {

// Shortcut to the sensor builders reached through views::ViewBuilders. The tests call a form on it
// directly or apply a member pointer to it, as in (sb().*c.baue)(key), and hand the resulting
// ViewDef to the fixture's zeige().
views::SensorViewBuilders &sb() {
    return views::ViewBuilders::sensor();
}

// The shown texts of the "Sensor" column, once each, in order.
QStringList serials(SensorFixture &f, int col) {
    // Keeps the first occurrence of each text, so the result follows first appearance, not the
    // serial: a column 0150, 0199, 0199, 0150 gives 0150, 0199. A caller that wants serial order
    // from a time-sorted view has to sort the list itself.
    QStringList l;
    for (const QString &s : f.spalte(col))
        if (!l.contains(s))
            l << s;
    return l;
}

// Restores the add-on cache and the database-content flags.
struct ScopedSensorFlags {
    // The two flags are copied when the object is created, so it has to be declared before a test
    // changes them. The Dualix cache is emptied at the end rather than restored; entries made
    // before the scope are gone as well. Declared after the fixture, it is destroyed before it.
    bool na = DbSpalten.bDBHat_bIsNA;
    bool sms = DbSpalten.bDBHat_bIsSMSSpare;
    ~ScopedSensorFlags() {
        DbSpalten.bDBHat_bIsNA = na;
        DbSpalten.bDBHat_bIsSMSSpare = sms;
        sensorKanalFlags().bSensorDualix.leeren();
    }
};

}  // namespace

// A valid key is a capital S, the lower serial, an underscore and the upper serial. Everything
// else has to give an empty optional, not a partly read range.
TEST(SensorRange, KeyParser) {
    // The refused keys cover a missing part (S12, S5_), letters in place of a number, a third
    // part, a small s and a negative serial. S99999999999_1 is refused because its first number
    // does not fit into a qint32, whose largest value is 2147483647. The von and bis of a refused
    // key are placeholders and not compared.
    const struct {
        const char *key;
        bool gueltig;
        qint32 von, bis;
    } faelle[] = {
        {"S0_19999", true, 0, 19999},
        {"S0_999999", true, 0, 999999},
        {"S100_199", true, 100, 199},
        {"S19900_19999", true, 19900, 19999},
        {"S", false, 0, 0},
        {"S12", false, 0, 0},
        {"Sx_5", false, 0, 0},
        {"S5_", false, 0, 0},
        {"", false, 0, 0},
        {"S1_2_3", false, 0, 0},
        {"S99999999999_1", false, 0, 0},
        {"s1_2", false, 0, 0},
        {"S-1_5", false, 0, 0},
    };
    for (const auto &c : faelle) {
        const auto b = views::leseSerienBereich(QString::fromLatin1(c.key));
        // Comparing has_value() first ends the test on a wrong verdict; the block below then reads
        // the optional only where a range was really returned.
        ASSERT_EQ(b.has_value(), c.gueltig) << c.key;
        if (b) {
            EXPECT_EQ(b->von, c.von) << c.key;
            EXPECT_EQ(b->bis, c.bis) << c.key;
        }
    }
}

// Which sensors each range form lists, and its heading.
TEST(SensorRange, EachFormListsItsSerials) {
    SensorFixture f;
    // The sensors are in the database before start(). The expected lists rest on the serials
    // created here: 7, 150, 199, 200, 19950, 25000 and 31500.
    f.sensorenAnlegen();
    f.start();
    using B = views::SensorViewBuilders;
    using Baue = views::ViewDef (B::*)(const QString &);
    // Member pointers let one loop run all four forms. spalte is the column that shows the serial:
    // 0 for readings and status rows, 1 for master data and programming. The headings pad the
    // limits to at least four digits, so 100 becomes 0100 and 0 becomes 0000, while 19900 stays as
    // it is.
    const struct {
        Baue baue;
        const char *key;
        int spalte;
        const char *titel;
        QStringList erwartet;
    } faelle[] = {
        {&B::Grid_ShowSensorMesswerte,
         "S100_199",
         0,
         "Sensoren: Messwerte für 0100 - 0199",
         {"0150", "0199"}},
        {&B::Grid_ShowSensorMesswerte,
         "S19900_19999",
         0,
         "Sensoren: Messwerte für 19900 - 19999",
         {"19950"}},
        {&B::Grid_ShowSensorStatus,
         "S100_199",
         0,
         "Sensoren: Status für 0100 - 0199",
         {"0150", "0199"}},
        {&B::Grid_ShowSensorStatus,
         "S19900_19999",
         0,
         "Sensoren: Status für 19900 - 19999",
         {"19950"}},
        {&B::Grid_ShowSensorBasis,
         "S100_199",
         1,
         "Sensoren : Basisdaten für 0100 - 0199",
         {"0150", "0199"}},
        {&B::Grid_ShowSensorBasis,
         "S0_999999",
         1,
         "Sensoren : Basisdaten für 0000 - 999999",
         {"0007", "0150", "0199", "0200", "19950", "25000", "31500"}},
        {&B::Grid_ShowSensorProgrammierung,
         "S0_999999",
         1,
         "Sensoren: Programmierung für 0000 - 999999",
         {"0007", "0150", "0199", "0200", "19950", "25000", "31500"}},
        {&B::Grid_ShowSensorProgrammierung,
         "S19900_19999",
         1,
         "Sensoren: Programmierung für 19900 - 19999",
         {"19950"}},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.titel);
        f.zeige((sb().*c.baue)(QString::fromLatin1(c.key)));
        QStringList l = serials(f, c.spalte);
        // Views 10 and 11 list their rows by time, so first appearance says nothing about serial
        // order and the list is sorted before it is compared. Views 12 and 13 are left unsorted,
        // which makes their ascending serial order part of the check.
        if (f.state().GridTyp <= 11)
            l.sort();
        EXPECT_EQ(l, c.erwartet);
        EXPECT_EQ(f.heading(), QString::fromUtf8(c.titel));
        // A range view has its heading in label 0 and no info fields. isVisibleTo() asks whether
        // the widget would show if the window did, so the answer does not depend on the window
        // being on the screen.
        EXPECT_TRUE(f.w.lblGrid(0)->isVisibleTo(&f.w));
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(f.w.txtGrid(i)->isVisibleTo(&f.w)) << i;
    }
    EXPECT_TRUE(f.ui.messages().empty());
}

// The root's readings and status rows are those of every serial, newest
// first, equal times by serial; a group's those of its serials.
TEST(SensorRange, RootReadingsOfEverySerialNewestFirst) {
    SensorFixture f;
    f.sensorenAnlegen();
    f.start();
    // Both views run against the same expected list: the fixture's readings and status rows have
    // to agree in the order of their sensors.
    for (int typ : {10, 11}) {
        SCOPED_TRACE(typ);
        f.zeige(typ == 10 ? sb().Grid_ShowSensorMesswerte("S0_999999")
                          : sb().Grid_ShowSensorStatus("S0_999999"));
        // Nine rows for seven sensors: 0150 and 0199 have two each. The column is compared whole,
        // without serials(), so a lost or doubled row is noticed as well as a wrong order.
        EXPECT_EQ(f.spalte(0), (QStringList{"0150", "0199", "31500", "25000", "19950", "0200",
                                            "0199", "0150", "0007"}));
        EXPECT_EQ(f.state().GridTyp, typ);
        // Both views show the serial in column 0, but only the readings view assigns that column
        // the Sensor role; the status view leaves the role at kNoColumn.
        EXPECT_EQ(f.state().role(Role::Sensor), typ == 10 ? 0 : views::kNoColumn);
    }
    // A group, read per sensor and merged, in the same order.
    for (int typ : {10, 11}) {
        SCOPED_TRACE(typ);
        f.zeige(typ == 10 ? sb().Grid_ShowSensorMesswerte("S100_199")
                          : sb().Grid_ShowSensorStatus("S100_199"));
        // This is the root's list with the other sensors taken out, in the same relative order:
        // 0150, 0199 at the top and 0199, 0150 further down. Lists read per sensor and simply
        // appended would give 0150, 0150, 0199, 0199.
        EXPECT_EQ(f.spalte(0), (QStringList{"0150", "0199", "0199", "0150"}));
        testsupport::saveWidgetPng(&f.w, typ == 10 ? "view10-group-readings" : "view11-group-status");
    }
}

TEST(SensorRange, AMalformedKeyGivesAnEmptyViewUnderTheHeading) {
    SensorFixture f;
    f.sensorenAnlegen();
    f.start();
    using B = views::SensorViewBuilders;
    using Baue = views::ViewDef (B::*)(const QString &);
    // Each expected heading ends in the blank after "für", because a key that cannot be read
    // yields no limits to put there.
    const std::pair<Baue, const char *> ansichten[] = {
        {&B::Grid_ShowSensorMesswerte, "Sensoren: Messwerte für "},
        {&B::Grid_ShowSensorStatus, "Sensoren: Status für "},
        {&B::Grid_ShowSensorBasis, "Sensoren : Basisdaten für "},
        {&B::Grid_ShowSensorProgrammierung, "Sensoren: Programmierung für "},
    };
    // One fixture serves all twenty combinations of key and form, so each view also has to replace
    // the one shown before it.
    for (const char *key : {"S", "S12", "Sx_5", "S5_", ""}) {
        for (const auto &[baue, titel] : ansichten) {
            SCOPED_TRACE(std::string(key) + " " + titel);
            f.zeige((sb().*baue)(QString::fromLatin1(key)));
            EXPECT_EQ(f.model().dataRows(), 0);
            // The view keeps its columns although it has no rows: a malformed key empties the
            // data, not the definition of the table.
            EXPECT_GT(f.model().columns(), 10);
            EXPECT_EQ(f.heading(), QString::fromUtf8(titel));
        }
    }
    EXPECT_TRUE(f.ui.messages().empty());
}

// The root forms of views 10 and 11 give the rows and order of the plain
// join the views are described by (with the key the deletion needs).
TEST(SensorRange, RootFormsGiveTheRowsOfThePlainJoin) {
    SensorFixture f;
    // The window is not started in this test. Only the statements are compared, directly on the
    // fixture's database.
    f.sensorenAnlegen();
    // The reference statement is written out by hand instead of being taken from the builders, so
    // it stays an independent measure. MikD is no stored field but the difference of MikE and
    // MikA, computed in the query.
    const QString mw = QStringLiteral(
        "SELECT Sensoren.Serial, SensorMW.ID, SensorMW.Datum, SensorMW.DC1E, SensorMW.DC1A, "
        "SensorMW.DC2E, SensorMW.DC2A, SensorMW.AC1, SensorMW.AC2, "
        "[MikE]-[MikA] As MikD, SensorMW.MikE, SensorMW.MikA, SensorMW.MikZ, SensorMW.Modus, "
        "SensorMW.Netz FROM Sensoren INNER JOIN SensorMW ON Sensoren.ID = SensorMW.Sensor_ID "
        "ORDER BY SensorMW.Datum DESC, Sensoren.Serial ASC");
    // The same reference for the status rows. It carries Sensor_ID and the row's ID next to the
    // serial. A field added to the view's statement has to be added here too, or the two results
    // no longer have the same columns.
    const QString stat = QStringLiteral(
        "SELECT Sensoren.Serial, SensorStat.ID, SensorStat.Sensor_ID, SensorStat.Datum, "
        "SensorStat.STIndex, SensorStat.RST_WD, SensorStat.RST_PWR, SensorStat.RST_RAM, "
        "SensorStat.RTC, SensorStat.DCF_OK, SensorStat.DCF_KO, SensorStat.DCF_DiffMax, "
        "SensorStat.DCF_DiffMin, SensorStat.DCF_SxsMed, SensorStat.PWR_Mess, "
        "SensorStat.PWR_Funk, SensorStat.PWR_Base, SensorStat.Funk_OK, SensorStat.Funk_KO, "
        "SensorStat.Funk_IRMed, SensorStat.Batterie, SensorStat.Temperatur, "
        "SensorStat.Taktmodus, SensorStat.Netz "
        "FROM Sensoren INNER JOIN SensorStat ON Sensoren.ID = SensorStat.Sensor_ID "
        "ORDER BY SensorStat.Datum DESC, Sensoren.Serial ASC");
    // A builder of its own is enough, as only sql.text of the returned definition is used. No
    // bound values are handed on, unlike the range statements in the next test.
    views::SensorBuilders b;
    EXPECT_TRUE(
        testsupport::sameRows(f.db.db(), mw, b.Grid_ShowSensorMesswerte("S0_999999").sql.text));
    EXPECT_TRUE(
        testsupport::sameRows(f.db.db(), stat, b.Grid_ShowSensorStatus("S0_999999").sql.text));
}

// Every way through a range gives the rows of the sorted join in its order:
// along the Datum index, and read per sensor and merged, also after a
// sensor came into the range or left it since the view was built, and for a
// range that had no sensor then.
TEST(SensorRange, EveryWayThroughARangeGivesTheSameRows) {
    SensorFixture f;
    f.sensorenAnlegen();
    // The first range holds two of the fixture's sensors, the second none. Serials 160 and 350,
    // added further down, fall into these two ranges.
    const views::SerienBereich bereich{100, 199};
    const views::SerienBereich leer{300, 399};
    // The sensor lists are read once, here, and used again after the sensors have changed. They
    // stand for what a view knew when it was built.
    const std::optional<std::vector<qint32>> ids = views::sensorenImBereich(bereich);
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, (std::vector<qint32>{f.ids[150], f.ids[199]}));
    const std::optional<std::vector<qint32>> keine = views::sensorenImBereich(leer);
    // A range without sensors is a successful answer with an empty list. An empty optional is
    // something else, which is why both are checked.
    ASSERT_TRUE(keine);
    EXPECT_TRUE(keine->empty());
    // Rows of both sensors between the ones they share a time with.
    for (const char *d : {"2026-05-20 08:00:00", "2026-05-21 08:00:00"}) {
        // Sensor 150 gets two more readings and sensor 199 two more status rows. With the two
        // readings 150 already has, that makes the four counted at the end of the test.
        f.reading(f.ids[150], QString::fromLatin1(d));
        f.status(f.ids[199], QString::fromLatin1(d));
    }
    // Compares each way of reading with the plainly sorted join, for both tables. It captures ids
    // and keine by reference and never reads them anew, so the second call works with lists that
    // no longer match the database.
    const auto vergleiche = [&](const char *wann) {
        for (const char *t : {"SensorMW", "SensorStat"}) {
            views::SensorZeilenAnsicht a;
            a.tabelle = QString::fromLatin1(t);
            a.felder = QString("%1.ID, %1.Datum ").arg(t);
            // The statement with both switches off is the sorted join and serves as the reference;
            // the one with the last switch on is the way along the Datum index.
            const QString sortiert = views::bereichsSql(a, false, false);
            EXPECT_TRUE(testsupport::sameRows(f.db.db(), views::bereichsSql(a, false, true),
                                              sortiert, views::serienGrenzen(bereich)))
                << t << ", " << wann;
            // Each range goes with the list read for it at the start. In the first round the lists
            // are current; in the second, 160 is missing from the first list, 199 is still in it
            // though it has left, and the empty list should have held 350.
            for (const auto &[b, liste] : {std::pair{bereich, *ids}, std::pair{leer, *keine}}) {
                // The statement built from an outdated list must still give the rows of the
                // present range. It therefore cannot rely on the list alone: it has to find
                // sensors that came in and drop those that left.
                const views::SqlDef jeSensor = views::bereichsSqlJeSensor(a, b, liste);
                EXPECT_TRUE(testsupport::sameRows(f.db.db(), jeSensor.text, sortiert,
                                                  jeSensor.values))
                    << t << ", " << wann << ", from " << b.von;
            }
        }
    };
    vergleiche("as built");
    // 160 comes into the range with a reading at the time 150 and 199 share,
    // 199 leaves it, 350 comes into the empty range.
    const qint32 neu = f.addSensor(160);
    f.reading(neu, SensorFixture::kGleicheZeit);
    f.status(neu, SensorFixture::kGleicheZeit);
    // Serial 350 lies in 300 to 399, whose list is empty. This is the case in which a statement
    // made only from listed sensors would return nothing.
    const qint32 dritter = f.addSensor(350);
    f.reading(dritter, QStringLiteral("2026-05-22 08:00:00"));
    f.status(dritter, QStringLiteral("2026-05-22 08:00:00"));
    QSqlQuery q(f.db.db());
    // Serial 250 lies in neither range. The sensor keeps its ID and its rows, so the old list
    // still names it, and only its present serial tells that it is out.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Sensoren SET Serial = 250 WHERE ID = %1")
                           .arg(f.ids[199])));
    vergleiche("after the sensors changed");
    // Independently counted: 150 has four readings, 160 one.
    views::SensorZeilenAnsicht mw;
    mw.tabelle = QStringLiteral("SensorMW");
    mw.felder = QStringLiteral("SensorMW.ID, SensorMW.Datum ");
    std::vector<QString> zeilen;
    // The stale list is used on purpose. This count does not depend on the sorted join, so a
    // mistake shared by both statements would show here. The rows of 199 must be missing and the
    // one of 160 present.
    ASSERT_TRUE(testsupport::readRows(f.db.db(), views::bereichsSqlJeSensor(mw, bereich, *ids),
                                      zeilen));
    EXPECT_EQ(zeilen.size(), 5u);
}

// The info fields of one sensor: a sensor serving no point, a Dualix
// sensor with only channel B on a point, then an ordinary sensor again.
TEST(SensorInfo, FieldsOfOrdinaryAndDualixSensors) {
    SensorFixture f;
    ScopedSensorFlags flags;
    f.sensorenAnlegen();
    f.start();
    // The lambdas fetch the widgets anew on each use. Fields and labels share the index: 0 to 3
    // are the ordinary sensor's, 4 belongs to channel B of a Dualix sensor.
    auto feld = [&](int i) { return f.w.txtGrid(i); };
    auto label = [&](int i) { return f.w.lblGrid(i); };
    auto gezeigt = [&](QWidget *w) { return w->isVisibleTo(&f.w); };

    // The selection is shared by the whole program, so it is emptied first. With only the serial
    // set, the four fields have to appear with their labels and stay blank instead of being
    // hidden.
    auswahl().leeren();
    auswahl().Serial = 7;
    f.zeige(sb().Grid_ShowSensorMesswerteID(f.ids[7]));
    const char *titel[] = {"Bereich/Kunde", "Schutzobjekt", "Messpunkt", "Örtlichkeit"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(label(i)->text(), QString::fromUtf8(titel[i]));
        EXPECT_TRUE(gezeigt(label(i)) && gezeigt(feld(i))) << i;
        EXPECT_TRUE(feld(i)->text().isEmpty()) << i;
    }
    EXPECT_FALSE(gezeigt(label(4)) || gezeigt(feld(4)));
    EXPECT_EQ(feld(3)->width(), 200);
    EXPECT_EQ(f.state().GridModus, 3);
    EXPECT_TRUE(viewFlags().bGrafikMoeglich);
    EXPECT_TRUE(viewFlags().bDruckTabelle);

    // The cache is keyed by the serial, not by the database ID. It has to be set before the view
    // is built, since it decides between the ordinary header and the Dualix one.
    sensorKanalFlags().bSensorDualix.set(150, true);
    auswahl().Serial = 150;
    // Only the channel B members are filled. Field 4 then joins area, object, number and location
    // in one line, while field 0 stays empty for channel A.
    auswahl().BereichName_B = "Nord";
    auswahl().SObjektName_B = "L1";
    auswahl().MPNummer_B = "12";
    auswahl().MPOrt_B = "Schacht";
    f.zeige(sb().Grid_ShowSensorStatusID(f.ids[150]));
    EXPECT_EQ(label(0)->text(), "Dualix A");
    EXPECT_EQ(feld(0)->width(), 300);
    EXPECT_TRUE(feld(0)->text().isEmpty());
    EXPECT_EQ(label(4)->text(), "Dualix B");
    EXPECT_EQ(feld(4)->width(), 300);
    EXPECT_EQ(feld(4)->text(), "Nord   |   L1   |   12   |   Schacht");
    EXPECT_EQ(feld(4)->toolTip(), "Bereich: Nord    Objekt: L1   Messpunkt: 12   Ort: Schacht");
    // The Dualix header needs two wide fields only, so labels and fields 1 to 3 of the view shown
    // before must disappear.
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(gezeigt(label(i)) || gezeigt(feld(i))) << i;
    EXPECT_FALSE(viewFlags().bGrafikMoeglich) << "no chart of status rows";

    // Long names: each channel's field shows area, object, point and
    // location whole.
    auswahl().BereichName = QString::fromUtf8("Fernwärme Hirschtal Süd");
    auswahl().SObjektName = QString::fromUtf8("Chemiepark Erweiterung Hafenbecken");
    auswahl().MPNummer = "999001";
    auswahl().MPOrt = QString::fromUtf8("Schacht an der Straßenbahnwendeschleife");
    // Number and location of channel B keep their earlier values, 12 and Schacht. That is why
    // field 4 ends in Schacht below, while field 0 ends in the long location of channel A.
    auswahl().BereichName_B = auswahl().BereichName;
    auswahl().SObjektName_B = "Leitung B";
    f.zeige(sb().Grid_ShowSensorStatusID(f.ids[150]));
    // Lets pending layout events run before any geometry is read; otherwise the sizes could still
    // be those of the previous view.
    QApplication::processEvents();
    for (int i : {0, 4}) {
        QLineEdit *e = feld(i);
        // The field has to be at least as wide as its text in its own font, so the check holds for
        // whatever font the test machine uses.
        EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(e->text())) << i;
        EXPECT_TRUE(e->text().endsWith(i == 0 ? QString::fromUtf8("Straßenbahnwendeschleife")
                                              : QStringLiteral("Schacht")))
            << e->text().toStdString();
    }
    // Channel B on its own line under channel A: neither covers the other.
    EXPECT_GT(feld(4)->y(), feld(0)->geometry().bottom());
    EXPECT_FALSE(feld(0)->geometry().intersects(feld(4)->geometry()));
    // Table and field are both mapped to window coordinates, because a widget's geometry is
    // relative to its own parent and could not be compared directly.
    const QRect tabelle(f.grid()->mapTo(&f.w, QPoint(0, 0)), f.grid()->size());
    EXPECT_FALSE(tabelle.intersects(QRect(feld(4)->mapTo(&f.w, QPoint(0, 0)), feld(4)->size())));
    testsupport::saveWidgetPng(&f.w, "sensor-view-dualix-header");

    auswahl().leeren();
    auswahl().Serial = 31500;  // beyond the add-on table: an ordinary sensor
    auswahl().BereichName = "Süd";
    auswahl().MPOrt = "Brücke";
    // After the Dualix view everything has to return to the ordinary form: label 0 to its first
    // text, field 0 from 300 to 80 wide, and the channel B pair hidden.
    f.zeige(sb().Grid_ShowSensorMesswerteID(f.ids[31500]));
    EXPECT_EQ(label(0)->text(), "Bereich/Kunde");
    EXPECT_EQ(feld(0)->width(), 80);
    EXPECT_EQ(feld(0)->text(), "Süd");
    EXPECT_EQ(feld(0)->toolTip(), "Süd");
    EXPECT_EQ(feld(3)->text(), "Brücke");
    EXPECT_FALSE(gezeigt(label(4)) || gezeigt(feld(4)));
    EXPECT_EQ(f.model().dataRows(), 1);
}

// The area's name in the header of one sensor's readings and of the area's
// object list ("Bereich / Kunde :"), in a window of 1024×768 under a German
// locale: whole where the line has room, else cut with "…" and whole in its
// tool tip; the other fields stay on the screen beside it.
TEST(Kopfzeile, AreaNameWholeOrCutWithItsTip) {
    testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    SensorFixture f;
    f.w.resize(1024, 768);
    const qint32 e = f.db.addBereich("Nord");
    const QString objekt = QString::fromUtf8("Fernwärmeleitung Süd");
    const QString ort = QString::fromUtf8("Schacht an der Straßenbahnwendeschleife");
    const qint32 so = f.db.addSchutzobjekt(e, objekt);
    const qint32 mp = f.db.addMesspunkt(so, "12");
    // The long location is written after the point is created and before any view is built, so the
    // header reads it from the database like the other names.
    f.exec("UPDATE Messpunkte SET Ort = ? WHERE ID = ?", {ort, mp});
    const qint32 s = f.addSensor(4711);
    // This row ties the sensor to the measuring point. Through the point the sensor's header
    // reaches the object and the area whose names are checked.
    f.db.insert("MP_DFU", {{"VL_ID", s}, {"MP_ID", mp}, {"DX_B", 0}, {"VD_X", 0}});
    f.reading(s, "2026-05-01 10:00:00");
    // letztesFeld is the last info field the view uses: 3 for one sensor, 1 for the area's object
    // list. The lambdas work on the fixture by reference and are run only after it has been
    // started.
    const struct {
        const char *bild;
        std::function<void()> zeige;
        int letztesFeld;
    } ansichten[] = {
        {"sensor-header",
         [&] {
             // The sensor's node lies below a range node, so the root and all of its children are
             // expanded before the sensor is clicked.
             f.expand("S");
             for (int i = 0; i < f.node("S")->childCount(); ++i)
                 f.node("S")->child(i)->setExpanded(true);
             f.click(QString("VL%1").arg(s));
         },
         3},
        {"area-header", [&] { f.click(QString("E%1").arg(e)); }, 1},
    };
    // The second name is long but must still fit in both views; only the third one has to be cut.
    // Two views with three names make six pictures, each named after its pair.
    const struct {
        const char *bild;
        QString name;
        Kopftext soll;
    } namen[] = {
        {"short-name", QString::fromUtf8("Süd"), Kopftext::Ganz},
        {"name", QString::fromUtf8("Stadtwerke Falkenberg-Süd Fernwärme- und Gasnetz"),
         Kopftext::Ganz},
        {"long-name", langerKopftext(), Kopftext::Gekuerzt},
    };
    for (const auto &a : ansichten) {
        for (const auto &n : namen) {
            const std::string bild = std::string(a.bild) + "-" + n.bild;
            SCOPED_TRACE(bild);
            // The name is changed before start(), which is repeated in every round, so tree and
            // header both begin with the new name.
            f.exec("UPDATE Eigentuemer SET Name = ? WHERE ID = ?", {n.name, e});
            f.start();
            a.zeige();
            QApplication::processEvents();
            // A long text could raise the layout's minimum width and widen the window. The name
            // would then fit for the wrong reason, so the round stops here.
            ASSERT_EQ(f.w.width(), 1024) << "the header widens the window";
            ASSERT_EQ(f.w.lblGrid(0)->text().left(7), "Bereich");
            pruefeKopftext(f.w.txtGrid(0), n.name, n.soll);
            pruefeKopfzeileImFenster(f.w, a.letztesFeld);
            if (a.letztesFeld == 3) {
                // The object's name and the point's location beside it:
                // whole beside a name that leaves them room, else cut too.
                const Kopftext daneben =
                    n.soll == Kopftext::Ganz ? Kopftext::Ganz : Kopftext::Beides;
                pruefeKopftext(f.w.txtGrid(1), objekt, daneben);
                pruefeKopftext(f.w.txtGrid(3), ort, daneben);
            }
            testsupport::saveWidgetPng(&f.w, QString::fromStdString(bild));
        }
    }
}

// Two selected readings (then status rows) of one sensor deleted after the
// question: exactly those rows go.
TEST(SensorRows, SelectedReadingsAndStatusRowsDeleted) {
    SensorFixture f;
    f.sensorenAnlegen();
    const qint32 id = f.ids[150];
    f.start();
    for (const char *tabelle : {"SensorMW", "SensorStat"}) {
        SCOPED_TRACE(tabelle);
        const bool mw = QLatin1String(tabelle) == QLatin1String("SensorMW");
        // Dated later than the two rows sensor 150 already has, the new row comes first in the
        // view. Rows 0 and 2 will be deleted and row 1 has to stay.
        const qint32 neu =
            mw ? f.reading(id, "2026-06-20 08:00:00") : f.status(id, "2026-06-20 00:00:00");
        f.zeige(mw ? sb().Grid_ShowSensorMesswerteID(id) : sb().Grid_ShowSensorStatusID(id));
        ASSERT_EQ(f.model().dataRows(), 3);
        EXPECT_TRUE(f.state().GridDelErlaubt);
        // The ID of the middle row is noted before the deletion, as row numbers shift afterwards.
        const QVariant bleibt = f.model().fieldValue(1, "ID");
        const QString alle = QString("SELECT COUNT(*) FROM %1").arg(tabelle);
        // Counted over the whole table, not just this sensor. A difference of exactly two shows
        // that no other sensor lost rows.
        const int vorher = f.wert(alle).toInt();
        // The current cell is set first, because setting it can change the selection; the two rows
        // are then added to it. They are not adjacent, so deleting a continuous block would be
        // noticed.
        f.grid()->setCurrentIndex(f.model().index(0, 1));
        for (int r : {0, 2})
            f.grid()->selectionModel()->select(
                f.model().index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f.ui.clear();
        // The answer is put in place before the key press, since the question is asked while the
        // key is being handled. One question covers both rows.
        f.ui.answer(platform::ID_YES);
        QTest::keyClick(f.grid(), Qt::Key_Delete);
        ASSERT_EQ(f.ui.messages().size(), 1u);
        EXPECT_EQ(f.wert(alle).toInt(), vorher - 2);
        EXPECT_EQ(f.wert(QString("SELECT ID FROM %1 WHERE Sensor_ID = ?").arg(tabelle), {id}),
                  bleibt);
        EXPECT_EQ(
            f.wert(QString("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(tabelle), {neu}).toInt(), 0);
        EXPECT_EQ(f.model().dataRows(), 1);
    }
}

// The master data view: NetzSoll and VD clicks are stored, VD is refused
// on a Dualix row, a sensor never programmed shows empty GSM columns.
TEST(SensorBasis, EditsAndEmptyTargets) {
    SensorFixture f;
    ScopedSensorFlags flags;
    f.sensorenAnlegen();
    // The sensor is marked as Dualix in its record and in the cache, so that both sources agree
    // when the click on VD is judged.
    f.exec("UPDATE Sensoren SET DX = -1 WHERE ID = ?", {f.ids[150]});
    sensorKanalFlags().bSensorDualix.set(150, true);
    f.ids[125000] = f.addSensor(125000);
    // Only sensor 199 gets a programming row. Sensor 7 has none, and the view must still list it,
    // with GSM columns 8 to 11 blank.
    f.db.insert("VL_PGM", {{"VL_ID", f.ids[199]},
                           {"GSM_Service", "+49171"},
                           {"GSM_Ziel1", "0301"},
                           {"GSM_bSenden2", 0}});
    f.start();
    f.state().GridModus = 1;  // as the tree's root node sets it
    f.zeige(sb().Grid_ShowSensorBasis("S0_999999"));
    ASSERT_EQ(f.model().columns(), 14);
    EXPECT_EQ(f.model().displayText(0, 1), "0007");
    // Finds the row by the sensor's database ID, so the checks do not depend on where a serial is
    // sorted.
    auto zeile = [&](qint32 serial) {
        for (int r = 0; r < f.model().dataRows(); ++r)
            if (f.model().fieldValue(r, "ID").toInt() == f.ids[serial])
                return r;
        return -1;
    };
    for (int c = 8; c <= 11; ++c)
        EXPECT_TRUE(f.model().displayText(zeile(7), c).isEmpty()) << c;
    EXPECT_EQ(f.model().displayText(zeile(199), 8), "+49171");
    EXPECT_EQ(f.model().displayText(zeile(199), 9), "0301");
    EXPECT_EQ(f.model().displayText(zeile(125000), 1), "125000") << "a six-digit serial whole";

    // Sends a real mouse click to the middle of the cell, then submits the row so that the value
    // is in the database when sensorWert() reads it.
    auto klick = [&](int row, int col) {
        f.grid()->setCurrentIndex(f.model().index(row, col));
        const QRect r = f.grid()->visualRect(f.model().index(row, col));
        QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, r.center());
        f.model().submitRow();
    };
    auto sensorWert = [&](const char *feld, qint32 serial) {
        return f.wert(QString("SELECT %1 FROM Sensoren WHERE ID = ?").arg(feld), {f.ids[serial]})
            .toInt();
    };
    klick(zeile(7), 3);
    // A ticked box is stored as -1, not 1. The value is read from the table, not from the model,
    // which proves that it was written.
    EXPECT_EQ(sensorWert("NetzSoll", 7), -1);
    klick(zeile(7), 6);
    EXPECT_EQ(sensorWert("VD", 7), -1);
    f.ui.clear();
    // The same click that set VD for sensor 7 must leave 0 here and produce one message.
    klick(zeile(150), 6);
    EXPECT_EQ(sensorWert("VD", 150), 0) << "doubled refused on a Dualix sensor";
    EXPECT_EQ(f.ui.messages().size(), 1u);
    for (int c : {1, 2, 4, 5, 7, 8, 12})
        EXPECT_FALSE(f.model().flags(f.model().index(0, c)) & Qt::ItemIsEditable) << c;
    EXPECT_EQ(f.model().rowCount(), f.model().dataRows()) << "no new-row line";
    QApplication::processEvents();
    EXPECT_GE(f.w.lblGrid(0)->width(), 340);
    testsupport::saveWidgetPng(&f.w, "view12-sensor-master-data");
}

// The programming view with and without the SMS-saving field: the columns
// from it on shift, the table has 27 columns either way and shows nothing
// past the last defined one.
TEST(SensorProgramm, ColumnsWithAndWithoutSmsSaving) {
    SensorFixture f;
    ScopedSensorFlags flags;
    f.sensorenAnlegen();
    // Only sensor 150 has programming data. Row 0, serial 7, therefore serves below as the sensor
    // that was never programmed.
    f.db.insert("VL_PGM", {{"VL_ID", f.ids[150]},
                           {"PgmDatum", "2026-05-02 02:00:00"},
                           {"RegStart", "2026-05-03 08:30:00"},
                           {"RegMode", 3},
                           {"TaktMode", 1},
                           {"TaktEin", 10},
                           {"TaktAus", 20}});
    f.start();
    for (bool sms : {true, false}) {
        SCOPED_TRACE(sms);
        // The flags are set before the view is built, because the builder chooses the columns by
        // them.
        DbSpalten.bDBHat_bIsSMSSpare = sms;
        DbSpalten.bDBHat_bIsNA = sms;
        // Set back in each round, so the value 2 found afterwards was really set by showing this
        // view and not left from the round before.
        f.state().GridModus = 1;
        f.zeige(sb().Grid_ShowSensorProgrammierung("S0_999999"));
        EXPECT_EQ(f.state().GridModus, 2);
        EXPECT_EQ(f.state().GridTyp, 13);
        ASSERT_EQ(f.model().columns(), 27);
        // One extra column moves all that follow it: " NA" stands at 21 with the SMS field and at
        // 20 without it, DX_bIsDefB at 25 or 24. The blank columns at the end are then 26 alone,
        // or 25 and 26.
        const int verschoben = sms ? 1 : 0;
        EXPECT_EQ(f.model().column(17).caption, sms ? "SMS\rsparen" : "Ein/Aus");
        EXPECT_EQ(f.state().role(Role::SMSSparen), sms ? 17 : views::kNoColumn);
        EXPECT_EQ(f.model().column(20 + verschoben).caption, " NA");
        EXPECT_EQ(f.model().column(20 + verschoben).dataField, "bIsNA");
        EXPECT_EQ(f.model().column(6).caption, "Mittel-\rwert");
        EXPECT_EQ(f.model().column(2).caption, "Office\rInfo  ");
        EXPECT_EQ(
            f.model().headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignHorizontal_Mask,
            Qt::AlignRight);
        EXPECT_EQ(f.state().role(Role::DX_bIsDefB), 24 + verschoben);
        int zeile = 0;
        // The row is searched by serial; 150 is among the sensors the fixture creates, so the
        // search ends.
        while (f.model().fieldValue(zeile, "Serial").toInt() != 150)
            ++zeile;
        // The stored start 2026-05-03 08:30:00 is shown without year and seconds.
        EXPECT_EQ(f.model().displayText(zeile, f.state().role(Role::RegStart)), "03.05 08:30");
        for (int c = 25 + verschoben; c < 27; ++c)
            EXPECT_TRUE(f.model().displayText(zeile, c).isEmpty()) << c;
        for (int c = 2; c < 27; ++c)
            if (c != f.state().role(Role::Sensor))
                EXPECT_TRUE(f.model().displayText(0, c).isEmpty()) << "never programmed " << c;
        EXPECT_FALSE(f.model().allowUpdate() || f.model().allowDelete() || f.model().allowAddNew());
        EXPECT_FALSE(f.grid()->multiSelect());
        EXPECT_FALSE(f.state().GridDelErlaubt);
    }
}

// A reading stored after the view was built shows after the main timer's
// refresh, without building the view again.
TEST(SensorRows, NewReadingShowsAfterTheTimersRefresh) {
    SensorFixture f;
    f.sensorenAnlegen();
    f.start();
    auswahl().leeren();
    auswahl().Serial = 200;
    f.zeige(sb().Grid_ShowSensorStatusID(f.ids[200]));
    ASSERT_EQ(f.model().dataRows(), 1);
    QApplication::processEvents();
    testsupport::saveWidgetPng(&f.w, "view11-one-sensor-status");
    f.zeige(sb().Grid_ShowSensorMesswerteID(f.ids[200]));
    ASSERT_EQ(f.model().dataRows(), 1);
    // Written straight to the table, behind the view's back: the model still holds one row until a
    // refresh runs.
    f.reading(f.ids[200], "2026-06-30 09:00:00", -0.95);
    // This flag announces the new data; the refresh has to clear it, which is checked at the end.
    // bFirstTick is turned off so that the ticks below count as ordinary ones.
    MainFlags.bNeueDaten = true;
    f.w.setTimerEnabled(true);
    MainFlags.bFirstTick = false;
    // The first tick after the data counts as quiet; the refresh follows.
    for (int i = 0; i < 3 && f.model().dataRows() < 2; ++i)
        f.w.Timer1_Timer();
    EXPECT_EQ(f.model().dataRows(), 2);
    EXPECT_FALSE(MainFlags.bNeueDaten);
    // The new reading is the latest, so it has to arrive in row 0 and not at the end.
    EXPECT_EQ(f.model().fieldValue(0, "Datum").toString().left(10), "2026-06-30");
}

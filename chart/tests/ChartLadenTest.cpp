// The loaders of the series store on a fixture site database.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSqlQuery>

#include <array>
#include <functional>

#include "chart/ChartLaden.h"
#include "chart/tests/ChartTestUtil.h"
#include "testsupport/FixtureDb.h"

using charttest::utc;
using grafik::kLeer;

namespace {

// The loaders take the selected sensor or point from auswahl() and fill the one store that
// chartDaten() returns, so the helpers below both write rows and set the selection. The order of
// the members matters: fenster is bound through u and has to be declared after it.
class Laden : public ::testing::Test {
protected:
    FixtureDb db;
    charttest::ChartUmgebung u;
    ChartDaten &d = chartDaten();
    testsupport::BareChartHost &fenster = *u.fenster;

    void SetUp() override { ASSERT_TRUE(db.ok()); }

    // Adds a sensor and selects it. Later readings belong to it, so a loop that calls this for
    // each case starts with a sensor without readings.
    qint32 sensor(qint32 serial) {
        auswahl().SensorID = db.addSensor(serial);
        auswahl().Serial = serial;
        return auswahl().SensorID;
    }
    // Adds a measuring point with the area and object it hangs on, and selects it; values inserted
    // afterwards belong to it.
    qint32 punkt() {
        auswahl().MPID = db.addMesspunkt(db.addSchutzobjekt(db.addBereich("Nord"), "L1"), "12");
        return auswahl().MPID;
    }
    // The map is taken by value, so adding the key and date leaves the caller's case table
    // unchanged. A failed ASSERT in a helper leaves only the helper, and the calling test runs on.
    void lesung(const QDateTime &t, QVariantMap werte) {
        werte.insert(QStringLiteral("Sensor_ID"), auswahl().SensorID);
        werte.insert(QStringLiteral("Datum"), charttest::text(t));
        ASSERT_NE(db.insert(QStringLiteral("SensorMW"), werte), 0);
    }
    // The counterpart of lesung for the selected point, with the date passed ready for the column.
    void wert(const QVariant &datum, QVariantMap werte) {
        werte.insert(QStringLiteral("MP_ID"), auswahl().MPID);
        werte.insert(QStringLiteral("Datum"), datum);
        ASSERT_NE(db.insert(QStringLiteral("MP_MW"), werte), 0);
    }
    // `n` readings a minute apart from `start`; reading i (from 1) has
    // DC1E = i / 10 and the Modus that `modus(i)` gives (Null when invalid).
    void lesungen(int n, const QDateTime &start, const std::function<QVariant(int)> &modus) {
        // One transaction and one prepared statement serve all rows, which keeps tens of thousands
        // of inserts from being committed one by one.
        DbTransaktion t(dbMain());
        QSqlQuery q(dbMain());
        ASSERT_TRUE(SqlVorbereiten(
            q, QStringLiteral(
                   "INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, Modus) VALUES (?, ?, ?, ?)")));
        for (int i = 1; i <= n; ++i)
            ASSERT_TRUE(
                SqlAusfuehren(q, {auswahl().SensorID, charttest::text(start.addSecs(60 * (i - 1))),
                                  i / 10.0, modus(i)}));
        ASSERT_TRUE(t.commit());
    }
};

// DC1E is i / 10 and row 1 holds tenths, so the stored value is the number of the reading itself.
// With 30,000 readings the oldest 5000 drop out: slot 1 holds reading 5001 and slot 25,000 holds
// reading 30,000.
TEST_F(Laden, SensorKeepsTheNewest25000OldestFirst) {
    sensor(1234);
    const QDateTime start = utc(2026, 1, 1);
    lesungen(30000, start, [](int) { return QVariant(); });
    grafik::ladeSensorwerte(d, fenster.host);
    EXPECT_EQ(d.ChartAnzahl, 25000);
    EXPECT_EQ(d.ChartDatum(1), start.addSecs(60 * 5000));  // the 5,001st oldest
    EXPECT_EQ(d.ChartWerte(1, 1), 5001);
    EXPECT_EQ(d.ChartWerte(1, 25000), 30000);
    EXPECT_EQ(d.ChartDatum(25000), start.addSecs(60 * 29999));
    EXPECT_TRUE(chartState().bGrafikSensor);
}

TEST_F(Laden, ChannelBReadingsCountInTheCapAndAreSkipped) {
    sensor(1234);
    // Of the newest 25,000, every 1000th is from channel B (bits 32 and 64);
    // bit 32 alone, other bits and a missing Modus are not.
    lesungen(25010, utc(2026, 1, 1), [](int i) {
        if (i % 1000 == 0)
            return QVariant(i % 2000 == 0 ? 96 : 96 + 128 + 1);
        return i % 3 == 0 ? QVariant(32) : i % 3 == 1 ? QVariant() : QVariant(65);
    });
    grafik::ladeSensorwerte(d, fenster.host);
    // The newest 25,000 are readings 11 to 25,010, and 25 of them are multiples of 1000. The
    // skipped ones are not made up from older readings, so 24,975 remain and the first is still
    // number 11.
    EXPECT_EQ(d.ChartAnzahl, 25000 - 25);
    EXPECT_EQ(d.ChartWerte(1, 1), 11);
    for (int n = 1; n <= d.ChartAnzahl; ++n)
        ASSERT_NE(d.ChartWerte(1, n) % 1000, 0) << n;
    EXPECT_EQ(d.ChartWerte(1, d.ChartAnzahl), 25010);
}

// The fields of one reading and what the store should hold for it: reihen[0] is row 1, and kLeer
// marks a slot without a value.
struct SensorFall {
    const char *name;
    qint32 serial;
    QVariantMap felder;
    std::array<qint32, 8> reihen;
    qint32 acMax;
    bool acZehntel;
};

TEST_F(Laden, SensorValuesScaleByRowAndSerial) {
    const QVariant null;
    const SensorFall faelle[] = {
        {"serial 19998 loads AC and micro-volts",
         19998,
         {{"DC1E", -0.85},
          {"DC1A", 0.25},
          {"DC2E", 0.75},
          {"DC2A", null},
          {"AC1", 999999},
          {"MikE", 1.5},
          {"MikA", 0.25}},
         {-8, 2, 8, kLeer, 999999, 1500, 250, 1250},
         999999,
         false},
        {"an AC value of 1,000,000 keeps the tenths",
         19997,
         {{"DC1E", 1}, {"AC1", 1000000}, {"MikE", null}, {"MikA", 2}},
         {10, kLeer, kLeer, kLeer, 1000000, kLeer, 2000, kLeer},
         1000000,
         true},
        {"serial 19999 loads no AC and micro-volts",
         19999,
         {{"DC1E", 1}, {"AC1", 1000000}, {"MikE", 1}, {"MikA", 1}},
         {10, kLeer, kLeer, kLeer, kLeer, kLeer, kLeer, kLeer},
         0,
         false},
        {"a value beyond 32 bits leaves its slot empty",
         100,
         {{"DC1E", 300000000.0}, {"AC1", 5e9}, {"MikE", "x"}},
         {kLeer, kLeer, kLeer, kLeer, kLeer, kLeer, kLeer, kLeer},
         0,
         false},
    };
    for (const SensorFall &f : faelle) {
        SCOPED_TRACE(f.name);
        // A new sensor for each case, so the load finds exactly one reading.
        auswahl().SensorID = db.addSensor(f.serial);
        auswahl().Serial = f.serial;
        lesung(utc(2026, 3, 1, 10), f.felder);
        grafik::ladeSensorwerte(d, fenster.host);
        ASSERT_EQ(d.ChartAnzahl, 1);
        for (int r = 1; r <= 8; ++r)
            EXPECT_EQ(d.ChartWerte(r, 1), f.reihen[r - 1]) << "row " << r;
        // The largest AC value decides the flag: 999,999 leaves it off and 1,000,000 sets it.
        // Drawing multiplies AC by ten while it is off, so the flag and the stored values have to
        // agree.
        EXPECT_EQ(d.lChartACMax, f.acMax);
        EXPECT_EQ(d.bChartACZehntel, f.acZehntel);
        EXPECT_FALSE(d.bChartStromZehntel);
    }
}

// A missing date becomes 1 January 1980, which also puts the reading in front of all dated ones.
TEST_F(Laden, SensorReadingWithoutDateIsDated1980) {
    sensor(100);
    ASSERT_NE(db.insert(QStringLiteral("SensorMW"),
                        {{"Sensor_ID", auswahl().SensorID}, {"Datum", QVariant()}, {"DC1E", 1}}),
              0);
    lesung(utc(2026, 3, 1), {{"DC1E", 2}});
    grafik::ladeSensorwerte(d, fenster.host);
    ASSERT_EQ(d.ChartAnzahl, 2);
    EXPECT_EQ(d.ChartDatum(1), utc(1980, 1, 1));
    EXPECT_EQ(d.ChartWerte(1, 1), 10);
    EXPECT_EQ(d.ChartDatum(2), utc(2026, 3, 1));
}

// As SensorFall, for a point; korrosion selects the reading of Kan2E as a corrosion value.
struct PunktFall {
    const char *name;
    bool korrosion;
    QVariantMap felder;
    std::array<qint32, 8> reihen;
    bool stromZehntel;
};

// The rows do not follow the channel order: Kan1E, Kan1A, Kan2E and Kan2A fill rows 1 to 4, and
// Kan1AC fills row 5. Rows 6 to 8 are StromE, StromA and their difference, times 1000: 150,000
// would give 150,000,000, so all three are divided by 10 and 2.5 becomes 250. With korrosion set,
// Kan2E is turned into a class value by its magnitude and Kan2A is not loaded.
TEST_F(Laden, PointValuesScaleCorrosionClassesAndCurrents) {
    const PunktFall faelle[] = {
        {"potentials in microvolts, AC in tenths",
         false,
         {{"Kan1E", -0.85}, {"Kan1A", -0.5}, {"Kan1AC", 0.5}, {"Kan2E", -1.25}, {"Kan2A", -1}},
         {-850000, -500000, -1250000, -1000000, 50000, kLeer, kLeer, kLeer},
         false},
        {"corrosion 0.7",
         true,
         {{"Kan2E", 0.7}, {"Kan2A", -1}},
         {kLeer, kLeer, 1000000, kLeer, kLeer, kLeer, kLeer, kLeer},
         false},
        {"corrosion -0.3 by magnitude",
         true,
         {{"Kan2E", -0.3}},
         {kLeer, kLeer, 50000, kLeer, kLeer, kLeer, kLeer, kLeer},
         false},
        {"corrosion 0.97: no value",
         true,
         {{"Kan2E", 0.97}},
         {kLeer, kLeer, kLeer, kLeer, kLeer, kLeer, kLeer, kLeer},
         false},
        {"corrosion 0.9: top class",
         true,
         {{"Kan2E", 0.9}},
         {kLeer, kLeer, grafik::kKorrosionOberklasse, kLeer, kLeer, kLeer, kLeer, kLeer},
         false},
        {"corrosion 0.1: lowest class",
         true,
         {{"Kan2E", 0.1}},
         {kLeer, kLeer, 0, kLeer, kLeer, kLeer, kLeer, kLeer},
         false},
        {"a large StromE divides every current by 10",
         false,
         {{"StromE", 150000}, {"StromA", 2.5}},
         {kLeer, kLeer, kLeer, kLeer, kLeer, 15000000, 250, 14999750},
         true},
        {"a large StromD alone divides nothing",
         false,
         {{"StromE", 100000}, {"StromA", -100000}},
         {kLeer, kLeer, kLeer, kLeer, kLeer, 100000000, -100000000, 200000000},
         false},
        {"a potential beyond 32 bits leaves its slot empty",
         false,
         {{"Kan1E", 5000}, {"Kan1A", "kaputt"}},
         {kLeer, kLeer, kLeer, kLeer, kLeer, kLeer, kLeer, kLeer},
         false},
    };
    for (const PunktFall &f : faelle) {
        SCOPED_TRACE(f.name);
        punkt();
        // Set for each case, as the selection would otherwise keep the value of the case before.
        auswahl().Korrosionsmeter = f.korrosion ? -1 : 0;
        wert(charttest::text(utc(2026, 3, 1, 10)), f.felder);
        grafik::ladePunktwerte(d, fenster.host);
        ASSERT_EQ(d.ChartAnzahl, 1);
        for (int r = 1; r <= 8; ++r)
            EXPECT_EQ(d.ChartWerte(r, 1), f.reihen[r - 1]) << "row " << r;
        EXPECT_EQ(d.bChartStromZehntel, f.stromZehntel);
        EXPECT_FALSE(chartState().bGrafikSensor);
        // A corrosion load ticks the box of row 3, where its values are stored.
        if (f.korrosion) {
            EXPECT_TRUE(fenster.host.chkChart[3]->isChecked());
        }
    }
}

// A single large StromE in the second reading also changes the scale of the first, so the division
// can only be settled once all readings are known.
TEST_F(Laden, TheDivisionCoversEveryLoadedCurrent) {
    punkt();
    wert(charttest::text(utc(2026, 3, 1)), {{"StromE", 0.025}, {"StromA", 0.035}});
    wert(charttest::text(utc(2026, 3, 2)), {{"StromE", 150000}});
    grafik::ladePunktwerte(d, fenster.host);
    ASSERT_EQ(d.ChartAnzahl, 2);
    EXPECT_TRUE(d.bChartStromZehntel);
    // 2.5 and 3.5 round half to even.
    EXPECT_EQ(d.ChartWerte(6, 1), 2);
    EXPECT_EQ(d.ChartWerte(7, 1), 4);
    // The difference is divided before it is rounded: (25 - 35) / 10 = -1, not the 2 - 4 = -2 that
    // the two rounded rows would give.
    EXPECT_EQ(d.ChartWerte(8, 1), -1);
    EXPECT_EQ(d.ChartWerte(6, 2), 15000000);
    EXPECT_EQ(d.ChartWerte(8, 2), kLeer);
}

// The limit is exclusive: 04:59:59 stays and 05:00:00 goes. Both loaders obey the same box, so
// each runs on the same four times.
TEST_F(Laden, HourFilterKeepsReadingsBefore5OClock) {
    sensor(100);
    punkt();
    for (const QDateTime &t : {utc(2026, 3, 1, 0), utc(2026, 3, 1, 4, 59, 59), utc(2026, 3, 1, 5),
                               utc(2026, 3, 1, 23, 59, 59)}) {
        lesung(t, {{"DC1E", 1}});
        wert(charttest::text(t), {{"Kan1E", -1}});
    }
    fenster.host.chkGrid->setChecked(true);
    for (bool sensorLaden : {true, false}) {
        SCOPED_TRACE(sensorLaden ? "sensor" : "point");
        if (sensorLaden)
            grafik::ladeSensorwerte(d, fenster.host);
        else
            grafik::ladePunktwerte(d, fenster.host);
        ASSERT_EQ(d.ChartAnzahl, 2);
        EXPECT_EQ(d.ChartDatum(1), utc(2026, 3, 1, 0));
        EXPECT_EQ(d.ChartDatum(2), utc(2026, 3, 1, 4, 59, 59));
    }
}

// The filter comes from the window's bNurSensorwerte, and the load brings chkGrid2 into line with
// it.
TEST_F(Laden, SensorValuesFilterKeepsMesstyp2) {
    punkt();
    wert(charttest::text(utc(2026, 3, 1)), {{"Messtyp", 1}, {"Kan1E", -1}});
    wert(charttest::text(utc(2026, 3, 2)), {{"Messtyp", 2}, {"Kan1E", -2}});
    fenster.bNurSensorwerte = true;
    grafik::ladePunktwerte(d, fenster.host);
    ASSERT_EQ(d.ChartAnzahl, 1);
    EXPECT_EQ(d.ChartWerte(1, 1), -2000000);
    EXPECT_TRUE(fenster.host.chkGrid2->isChecked());
}

// Without a filter, a point that has no values still yields one entry with a default date and
// eight empty slots. Either filter removes that entry, and the count becomes 0.
TEST_F(Laden, PointWithoutValuesGivesOnePointIn1980UnlessFiltered) {
    punkt();
    grafik::ladePunktwerte(d, fenster.host);
    ASSERT_EQ(d.ChartAnzahl, 1);
    EXPECT_EQ(d.ChartDatum(1), utc(1980, 1, 1));
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(d.ChartWerte(r, 1), kLeer);
    EXPECT_TRUE(d.ChartKommentar(1).isEmpty());
    // The one empty entry counts as a load with no large AC value, which turns the flag off; a
    // load without entries never gets that far.
    EXPECT_FALSE(d.bChartACZehntel);

    fenster.host.chkGrid->setChecked(true);
    grafik::ladePunktwerte(d, fenster.host);
    EXPECT_EQ(d.ChartAnzahl, 0);
    fenster.host.chkGrid->setChecked(false);
    fenster.bNurSensorwerte = true;
    grafik::ladePunktwerte(d, fenster.host);
    EXPECT_EQ(d.ChartAnzahl, 0);
    EXPECT_TRUE(d.bChartACZehntel);  // an empty load keeps the start values
}

// A load that finds nothing resets the values, the flag and the scroll range but leaves old dates
// in place. Only ChartAnzahl tells which slots are valid, so a date alone must not be read as a
// point.
TEST_F(Laden, EmptyLoadKeepsEarlierDatesAndClearsValues) {
    sensor(100);
    lesung(utc(2026, 3, 1), {{"DC1E", 1}, {"AC1", 5}});
    grafik::ladeSensorwerte(d, fenster.host);
    ASSERT_EQ(d.ChartAnzahl, 1);
    auswahl().SensorID = 9999;
    grafik::ladeSensorwerte(d, fenster.host);
    EXPECT_EQ(d.ChartAnzahl, 0);
    EXPECT_EQ(d.ChartDatum(1), utc(2026, 3, 1));
    EXPECT_EQ(d.ChartWerte(1, 1), kLeer);
    EXPECT_TRUE(d.bChartACZehntel);
    EXPECT_EQ(d.lScrollWertVon, -100000000);
    EXPECT_EQ(d.lScrollWertBis, 100000000);
}

// Both loaders share the store, so a sensor load has to clear the comments a point left behind, or
// they would appear at the sensor's readings.
TEST_F(Laden, NoCommentsAfterASensorLoad) {
    punkt();
    wert(charttest::text(utc(2026, 3, 1)), {{"Kan1E", -1}, {"Kommentar", "Anode getauscht"}});
    grafik::ladePunktwerte(d, fenster.host);
    EXPECT_EQ(d.ChartKommentar(1), QStringLiteral("Anode getauscht"));
    sensor(100);
    lesung(utc(2026, 3, 1), {{"DC1E", 1}});
    grafik::ladeSensorwerte(d, fenster.host);
    ASSERT_EQ(d.ChartAnzahl, 1);
    EXPECT_TRUE(d.ChartKommentar(1).isEmpty());
}

// The loaders set the boxes from code. If that ran the click handler, a load could set off further
// work in the middle of itself, so the handler's count has to stay at 0.
TEST_F(Laden, FilterBoxesAreSetWithoutRunningTheirHandler) {
    fenster.iExplorerViewType = 1;
    // isVisible() is true only while the parent window is shown as well, so the checks below need
    // this.
    fenster.show();
    punkt();
    sensor(100);
    fenster.bNurSensorwerte = true;
    grafik::ladePunktwerte(d, fenster.host);
    EXPECT_TRUE(fenster.host.chkGrid2->isVisible());
    EXPECT_TRUE(fenster.host.chkGrid2->isChecked());
    EXPECT_EQ(fenster.host.chkGrid2->text(), QStringLiteral("nur Vantrel-Werte"));
    EXPECT_TRUE(fenster.host.chkGrid3->isVisible());
    EXPECT_EQ(fenster.host.chkGrid3->text(), QStringLiteral("Kommentare"));

    grafik::ladeSensorwerte(d, fenster.host);
    EXPECT_FALSE(fenster.host.chkGrid2->isVisible());
    EXPECT_FALSE(fenster.host.chkGrid2->isChecked());
    EXPECT_FALSE(fenster.host.chkGrid3->isVisible());
    EXPECT_EQ(fenster.chkGrid2Aufrufe, 0);
}

// Ticking the corrosion box on a shown chart draws at once, in the middle of the load. The store
// must still be whole at that moment, so the loader may not empty or refill it before it has
// ticked the box.
TEST_F(Laden, TickingTheRateBoxRedrawsAShownChartFromTheOldStore) {
    punkt();
    for (int tag = 1; tag <= 3; ++tag)
        wert(charttest::text(utc(2026, 3, tag)), {{"Kan1E", -1}});
    grafik::ladePunktwerte(d, fenster.host);
    ASSERT_EQ(d.ChartAnzahl, 3);

    // Shown only after the first load, so that the single drawing counted below comes from the
    // second.
    fenster.show();
    wert(charttest::text(utc(2026, 3, 4)), {{"Kan2E", 0.7}});
    auswahl().Korrosionsmeter = -1;
    int anzahlBeimZeichnen = -1;
    // Notes the number of points at the moment of drawing: 3 from the old load, while the store
    // holds 4 once the loader returns.
    u.chart->beimZeichnen = [&] { anzahlBeimZeichnen = d.ChartAnzahl; };
    grafik::ladePunktwerte(d, fenster.host);
    EXPECT_EQ(u.chart->zeichnungen, 1);
    EXPECT_EQ(anzahlBeimZeichnen, 3);
    EXPECT_EQ(d.ChartAnzahl, 4);
    EXPECT_TRUE(fenster.host.chkChart[3]->isChecked());
}

}  // namespace

// The five sensor lists' queries give the rows of the texts written for the
// original engine (GROUP BY/HAVING, RIGHT JOIN nests, Date(), Int(), Yes
// and No in their SQLite forms) on one fixture: a sensor on two points, an
// unassigned sensor, a point whose object is gone and a doubled assignment.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "sitedb/Globals.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/SqlEquivalence.h"
#include "views/engine/ViewBuilders.h"
#include "views/sensors/SensorBuilders.h"

namespace {

using views::BoundValue;

// The RIGHT JOINs all keep the side that holds Sensoren, so a sensor with no assignment, or with a
// point whose object is missing, stays in the result with null names. A sensor with two
// assignments gives each of its SensorStat rows twice. The trailing space matters, because the
// condition is appended directly.
const QString kStat =
    "FROM Eigentuemer RIGHT JOIN (Schutzobjekte RIGHT JOIN (Messpunkte RIGHT JOIN ((Sensoren "
    "LEFT JOIN SensorStat ON Sensoren.ID = SensorStat.Sensor_ID) LEFT JOIN MP_DFU ON "
    "Sensoren.ID = MP_DFU.VL_ID) ON Messpunkte.ID = MP_DFU.MP_ID) ON Schutzobjekte.ID = "
    "Messpunkte.SO_ID) ON Eigentuemer.ID = Schutzobjekte.E_ID ";
// Newest status rows come first; the names, the point number and the serial only order rows with
// the same Datum.
const QString kStatOrdnung =
    "ORDER BY SensorStat.Datum DESC, Eigentuemer.Name, Schutzobjekte.Name, Messpunkte.Nummer, "
    "Sensoren.Serial";

struct SqlFixture : ::testing::Test {
    // Members are built in this order and destroyed in reverse, so the fake UI and the fixed clock
    // are in place before the database and the builders exist and outlast both.
    testsupport::ScopedFakeUi ui;
    // Day limits count back from 9 March 2015, so the fixture can use literal dates around them.
    testsupport::ScopedNow jetzt{QDateTime(QDate(2015, 3, 9), QTime(10, 0))};
    FixtureDb db;
    views::SensorBuilders sensor;

    void SetUp() override {
        // A failed ASSERT in SetUp also keeps the test body from running, so no query meets a
        // half-built database.
        ASSERT_TRUE(db.ok());
        const qint32 nord = db.addBereich("Nord");
        const qint32 l1 = db.addSchutzobjekt(nord, "L1");
        const qint32 p1 = db.addMesspunkt(l1, "1");
        const qint32 p2 = db.addMesspunkt(l1, "2");
        const qint32 p3 = db.addMesspunkt(db.addSchutzobjekt(db.addBereich("Ost"), "A"), "5");
        // No object is inserted with ID 9999, so the outer joins find the point but neither object
        // nor owner.
        const qint32 waise = db.addMesspunkt(9999, "7");
        // serial, NetzSoll, Netz, Modus, points
        const struct {
            // Yes is stored as -1 and no as 0. The Modus values matter by their remainder modulo
            // 8: 2, 10 and 130 leave 2, 4 leaves 4, while 9 and 1 leave 1.
            int serial, soll, netz, modus;
            std::vector<qint32> punkte;
        } sensoren[] = {
            {1, -1, 0, 2, {p1, p2}}, {2, -1, -1, 10, {}},   {3, 0, 0, 4, {waise}},
            {4, -1, 0, 9, {p3, p3}}, {5, 0, -1, 130, {p3}}, {6, -1, 0, 1, {}},
        };
        // Runs on across the sensors, from 0 to 23. With four days per sensor, n % 4 is tied to
        // the day, while n % 3 and n % 5 shift from sensor to sensor and vary the combinations.
        int n = 0;
        for (const auto &s : sensoren) {
            const qint32 id = db.insert("Sensoren", {{"Serial", s.serial},
                                                     {"NetzSoll", s.soll},
                                                     {"Netz", s.netz},
                                                     {"Modus", s.modus},
                                                     {"Telefon", QString("+49%1").arg(s.serial)}});
            for (qint32 p : s.punkte)
                db.addZuordnung(id, p);
            // Serial 6 gets no reading, so an inner join with SensorMW drops it. The others get
            // one each, for example serial 5 on 2015-03-06 at 05:00. The literal zeros in the
            // pattern need a one-digit day and serial.
            if (s.serial != 6)
                db.insert("SensorMW",
                          {{"Sensor_ID", id},
                           {"Datum",
                            QString("2015-03-0%1 0%2:00:00").arg(1 + s.serial % 7).arg(s.serial)}});
            // Only odd serials get a programming date; for the rest a LEFT JOIN yields null.
            if (s.serial % 2)
                db.insert("VL_PGM", {{"VL_ID", id}, {"PgmDatum", "2015-02-01 02:00:00"}});
            // The values sit on both sides of the queries' limits. DCF_DiffMax 106 gives (106 -
            // 56) * 10 = 500, above 490, but 105 gives exactly 490. DCF_DiffMin 6 gives -500,
            // below -490, but 7 gives exactly -490. Batterie 6479 is below 6480, and 6480 is not.
            for (int tag = 6; tag <= 9; ++tag, ++n)
                db.insert("SensorStat",
                          {{"Sensor_ID", id},
                           {"Datum", QString("2015-03-0%1 0%2:00:00").arg(tag).arg(n % 10)},
                           {"DCF_DiffMax", QVariantList{0, 60, 106, 105}[n % 4]},
                           {"DCF_DiffMin", QVariantList{50, 0, 6, 7, 30}[n % 5]},
                           {"Batterie", QVariantList{7000, 6479, 600, 6480}[n % 4]},
                           {"PWR_Base", QVariantList{0, 20000, 2}[n % 3]},
                           {"PWR_Mess", QVariantList{2100, 1000}[n % 2]},
                           {"PWR_Funk", 0}});
        }
    }
    // The view's query gives the rows of `literal` (bound with the view's
    // values and `weitere`), and the fixture gives it several.
    void vergleiche(const QString &literal, const views::ViewDef &v,
                    const std::vector<BoundValue> &weitere = {}) {
        // The literal may use placeholders that the view does not bind under the same name, so the
        // extra values are added to a copy of the view's list.
        std::vector<BoundValue> werte = v.sql.values;
        werte.insert(werte.end(), weitere.begin(), weitere.end());
        EXPECT_TRUE(testsupport::sameRows(db.db(), literal, v.sql.text, werte));
        std::vector<QString> rows;
        EXPECT_TRUE(testsupport::readRows(db.db(), v.sql, rows));
        // Two empty results would also count as equal, so the comparison only means something if
        // the view returns rows.
        EXPECT_GT(rows.size(), 1u);
    }
};

// Besides the fixture's one reading per sensor: a newest reading exactly at
// the limit (serial 1, not failed), one older reading beside the newest
// (serial 2), one in the future (serial 4, not failed), and a recent
// reading of no sensor.
TEST_F(SqlFixture, SensorFailures) {
    // Looks the ID up by serial instead of assuming that the two match; returns 0 if the query
    // fails or finds nothing.
    const auto sensorId = [&](int serial) {
        QSqlQuery q(db.db());
        q.prepare("SELECT ID FROM Sensoren WHERE Serial = ?");
        q.addBindValue(serial);
        return q.exec() && q.next() ? q.value(0).toInt() : 0;
    };
    // With these rows only serials 2 and 3 remain failed. Serial 2's newest reading is still 3
    // March, since Max ignores the February one, and serial 3's is 4 March. Serial 5, at 05:00 on
    // 6 March, is already past the limit. The reading with a null Sensor_ID matches no sensor in
    // the join.
    db.insert("SensorMW", {{"Sensor_ID", sensorId(1)}, {"Datum", "2015-03-06 00:00:00"}});
    db.insert("SensorMW", {{"Sensor_ID", sensorId(2)}, {"Datum", "2015-02-01 08:00:00"}});
    db.insert("SensorMW", {{"Sensor_ID", sensorId(4)}, {"Datum", "2015-04-01 08:00:00"}});
    db.insert("SensorMW", {{"Sensor_ID", QVariant()}, {"Datum", "2015-03-08 08:00:00"}});
    // The limit must be in HAVING: a WHERE on Datum would discard the recent readings first and
    // report every sensor that has an old one. Grouping by point gives a sensor one row per point,
    // but folds a repeated assignment to the same point into one.
    const QString literal =
        "SELECT Sensoren.ID, Sensoren.Serial, Sensoren.Telefon, Max(SensorMW.Datum) AS [Datum], "
        "VL_PGM.PgmDatum, Eigentuemer.Name, Schutzobjekte.Name, Messpunkte.Nummer, MP_DFU.VL_ID, "
        "Messpunkte.Ort, Messpunkte.Typ "
        "FROM ((Sensoren INNER JOIN SensorMW ON Sensoren.ID = SensorMW.Sensor_ID) "
        "LEFT JOIN ((Eigentuemer RIGHT JOIN Schutzobjekte ON Eigentuemer.ID = Schutzobjekte.E_ID) "
        "RIGHT JOIN (Messpunkte RIGHT JOIN MP_DFU ON Messpunkte.ID = MP_DFU.MP_ID) ON "
        "Schutzobjekte.ID = Messpunkte.SO_ID) "
        "ON Sensoren.ID = MP_DFU.VL_ID) LEFT JOIN VL_PGM ON Sensoren.ID = VL_PGM.VL_ID "
        "GROUP BY Sensoren.ID, Sensoren.Serial, Sensoren.Telefon, VL_PGM.PgmDatum, "
        "Eigentuemer.Name, Schutzobjekte.Name, Messpunkte.Nummer, MP_DFU.VL_ID, Messpunkte.Ort, "
        "Messpunkte.Typ "
        "HAVING (((Max(SensorMW.Datum))< :grenze)) "
        "ORDER BY Eigentuemer.Name, Schutzobjekte.Name, Messpunkte.Nummer, Sensoren.Serial";
    // The literal's :grenze is filled from the view's own bound values, so none are added here.
    vergleiche(literal, sensor.Grid_ShowSensorausfaelle());
}

// Serials 1, 4 and 6 should have mains but report none. Serials 1 and 4 appear twice through their
// two assignments, and serial 6 appears without a point.
TEST_F(SqlFixture, MainsFailures) {
    const QString literal =
        "SELECT Sensoren.Serial, Sensoren.NetzSoll, Sensoren.Netz, Messpunkte.Nummer, "
        "Messpunkte.Typ, Messpunkte.Ort, Schutzobjekte.Name, Eigentuemer.Name "
        "FROM (Eigentuemer RIGHT JOIN Schutzobjekte ON Eigentuemer.ID = Schutzobjekte.E_ID) RIGHT "
        "JOIN (Messpunkte RIGHT JOIN (MP_DFU RIGHT JOIN Sensoren ON MP_DFU.VL_ID = Sensoren.ID) ON "
        "Messpunkte.ID = MP_DFU.MP_ID) ON Schutzobjekte.ID = Messpunkte.SO_ID "
        "WHERE (((Sensoren.NetzSoll)=:yes) AND ((Sensoren.Netz)=:no) AND "
        "((Sensoren.NetzSoll)=:yes)) "
        "ORDER BY Eigentuemer.Name, Schutzobjekte.Name, Messpunkte.Nummer, Sensoren.Serial";
    vergleiche(literal, sensor.Grid_ShowNetzausfaelle(),
               {BoundValue::fixed("yes", -1), BoundValue::fixed("no", 0)});
}

TEST_F(SqlFixture, ContinuousClocking) {
    // The expression is the remainder modulo 8: for 130 it is 130 - 16 * 8 = 2, which is listed,
    // and for 9 it is 1, which is not.
    const QString literal =
        "SELECT Sensoren.Serial, Sensoren.Modus, Eigentuemer.Name, Schutzobjekte.Name, "
        "Messpunkte.Nummer, Messpunkte.Typ, Messpunkte.Ort, "
        "(Modus - CAST(Modus / 8 AS INTEGER) * 8) AS Ausdr3 "
        "FROM Sensoren LEFT JOIN ((Eigentuemer RIGHT JOIN Schutzobjekte ON Eigentuemer.ID = "
        "Schutzobjekte.E_ID) RIGHT JOIN (Messpunkte RIGHT JOIN MP_DFU ON Messpunkte.ID = "
        "MP_DFU.MP_ID) ON Schutzobjekte.ID = Messpunkte.SO_ID) ON Sensoren.ID = MP_DFU.VL_ID "
        "Where ((((Modus - CAST(Modus / 8 AS INTEGER) * 8)) >= 2)) "
        "ORDER BY Eigentuemer.Name DESC , Schutzobjekte.Name DESC , Messpunkte.Nummer DESC;";
    vergleiche(literal, sensor.Grid_ShowDauertakt());
}

TEST_F(SqlFixture, DcfProblems) {
    // The test for -560 catches a DCF_DiffMax of 0, as (0 - 56) * 10 = -560, which the test for
    // more than 490 would miss. Each half has its own date limit, so a low DCF_DiffMin must be
    // more recent than a high DCF_DiffMax.
    const QString literal =
        "SELECT Sensoren.Serial, SensorStat.Datum, SensorStat.DCF_OK, SensorStat.DCF_KO, "
        "DCF_DiffMax, DCF_DiffMin, SensorStat.TaktModus, Eigentuemer.Name, Schutzobjekte.Name, "
        "Messpunkte.Nummer, Messpunkte.Typ, Messpunkte.Ort " +
        kStat +
        "Where (((SensorStat.Datum) > :d2) And ((([DCF_DiffMax] - 56) * 10) > 490 Or "
        "(([DCF_DiffMax] - 56) * 10) = -560)) Or (((SensorStat.Datum) > :d1) And "
        "((([DCF_DiffMin] - 56) * 10) < -490 Or (([DCF_DiffMin] - 56) * 10) = -560)) " +
        kStatOrdnung;
    // Under the fixed clock d2 falls on 7 March and d1 on 8 March, so the rows of 6 March drop out
    // whatever their values.
    vergleiche(literal, sensor.Grid_ShowDCFProbleme(),
               {BoundValue::daysBeforeToday("d2", 2), BoundValue::daysBeforeToday("d1", 1)});
}

TEST_F(SqlFixture, BatteryProblems) {
    // Either a low battery or a high power sum is enough. On 9 March Batterie is 6480 and does not
    // qualify, so the sum decides: PWR_Base 20000 and PWR_Mess 1000 give 6500 + 5000 = 11500,
    // above 10500. The parentheses around the OR keep the date limit in force for both.
    const QString literal =
        "SELECT Sensoren.Serial, SensorStat.Datum, SensorStat.Batterie, SensorStat.Temperatur, "
        "Eigentuemer.Name, Schutzobjekte.Name, Messpunkte.Nummer, Messpunkte.Typ, Messpunkte.Ort, "
        "SensorStat.PWR_Mess, SensorStat.PWR_Funk, SensorStat.PWR_Base " +
        kStat +
        "WHERE ( (SensorStat.Datum) > :d2) And (( (SensorStat.Batterie) < 6480) or "
        "((CAST([PWR_Base]*0.325+[PWR_Mess]*5+[PWR_Funk]*0.9 AS INTEGER)>10500)) ) " +
        kStatOrdnung;
    vergleiche(literal, sensor.Grid_ShowBatterieProbleme(), {BoundValue::daysBeforeToday("d2", 2)});
}

}  // namespace

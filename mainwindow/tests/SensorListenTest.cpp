// The five sensor analysis lists in the main window: the failure limit and
// its heading, which sensors and statistics records each list shows and in
// what order, fixed against live date windows, the read-only grid and the
// rewritten queries against the texts written for the older database engine.
#include <gtest/gtest.h>

#include <QLabel>

#include "AnalyseFixture.h"
#include "mainwindow/ToolRegistry.h"
#include "testsupport/Artifacts.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/ScopedZeitzone.h"
#include "testsupport/SqlEquivalence.h"
#include "views/sensors/AnalyseFrame.h"

namespace {

// Monday 9 March 2015: the failure limit is Friday 6 March.
const QDateTime kMontag(QDate(2015, 3, 9), QTime(10, 0));

// Area "Nord" with object "L1" and points "1" to "3", object "L2" with a
// point "1"; a point whose object is gone.
struct SensorFixture : AnalyseFixture {
    qint32 p1 = 0, p2 = 0, p3 = 0, p4 = 0, waise = 0;

    // Inserts the tree rows alone. Tests add their sensors and readings next and then call
    // start(), before they show a list.
    explicit SensorFixture(const QString &profil = QString()) : AnalyseFixture(profil) {
        const qint32 nord = db.addBereich("Nord");
        const qint32 l1 = db.addSchutzobjekt(nord, "L1");
        p1 = db.addMesspunkt(l1, "1");
        p2 = db.addMesspunkt(l1, "2");
        p3 = db.addMesspunkt(l1, "3");
        p4 = db.addMesspunkt(db.addSchutzobjekt(nord, "L2"), "1");
        waise = db.addMesspunkt(9999, "7");
    }
    // Adds a sensor and sets each field by an UPDATE of its own. The column name is pasted into
    // the text because a placeholder can stand only for a value, so the keys must be real columns
    // of Sensoren. An invalid QVariant is stored as NULL. Returns the row's ID, not the serial.
    qint32 neuerSensor(qint32 serial, const QVariantMap &felder = {}) {
        const qint32 id = db.addSensor(serial);
        if (!felder.isEmpty()) {
            QSqlQuery q(db.db());
            for (auto it = felder.begin(); it != felder.end(); ++it) {
                q.prepare(QString("UPDATE Sensoren SET %1 = ? WHERE ID = ?").arg(it.key()));
                q.addBindValue(it.value());
                q.addBindValue(id);
                EXPECT_TRUE(q.exec());
            }
        }
        return id;
    }
    void rohwert(qint32 s, const QString &datum) {
        db.insert("SensorMW", {{"Sensor_ID", s}, {"Datum", datum}});
    }
    // Works on a copy of the fields; sensor and date are set last and replace entries of the same
    // name.
    void statistik(qint32 s, const QString &datum, const QVariantMap &felder) {
        QVariantMap f = felder;
        f["Sensor_ID"] = s;
        f["Datum"] = datum;
        db.insert("SensorStat", f);
    }
    QString heading() { return w.lblGrid(0)->text(); }
};

// The extra day depends on today, not on where the limit lands: on Tuesday the limit is a Sunday
// and stays there.
TEST(SensorListen, FailureLimitIsTwoDaysBackThreeOnAMonday) {
    const struct {
        QDate heute, grenze;
    } faelle[] = {
        {QDate(2015, 3, 9), QDate(2015, 3, 6)},   // Monday -> Friday
        {QDate(2015, 3, 10), QDate(2015, 3, 8)},  // Tuesday -> Sunday
        {QDate(2015, 3, 8), QDate(2015, 3, 6)},   // Sunday -> Friday
        {QDate(2015, 3, 7), QDate(2015, 3, 5)},   // Saturday -> Thursday
    };
    for (const auto &f : faelle)
        EXPECT_EQ(views::Ausfallgrenze(f.heute), f.grenze) << f.heute.toString().toStdString();
}

TEST(SensorListen, SensorFailuresNewestReadingBeforeTheLimit) {
    testsupport::ScopedNow jetzt(kMontag);
    SensorFixture f;
    // Two readings but one row: the newest counts, here a minute before the limit of 6 March
    // 00:00.
    const qint32 alt = f.neuerSensor(11, {{"Telefon", "+4917011"}});
    f.rohwert(alt, "2015-03-01 08:00:00");
    f.rohwert(alt, "2015-03-05 23:59:00");
    f.db.addZuordnung(alt, f.p1);
    // One second past the limit is enough to keep sensor 12 out.
    const qint32 frisch = f.neuerSensor(12);
    f.rohwert(frisch, "2015-03-06 00:00:01");
    f.db.addZuordnung(frisch, f.p2);
    f.db.addZuordnung(f.neuerSensor(13), f.p3);  // never sent a reading
    const qint32 doppelt = f.neuerSensor(14);
    f.rohwert(doppelt, "2015-03-02 08:00:00");
    f.db.addZuordnung(doppelt, f.p4);
    f.db.addZuordnung(doppelt, f.p3);
    f.db.addZuordnung(doppelt, f.p3);  // the same assignment twice
    const qint32 frei = f.neuerSensor(15);
    f.rohwert(frei, "2015-03-04 08:00:00");
    // VL_ID holds the sensor's ID, so this programming belongs to sensor 11, which stands in row 1
    // of the list.
    f.db.insert("VL_PGM", {{"VL_ID", alt}, {"PgmDatum", "2015-02-01 02:00:00"}});
    f.start();

    f.zeige(f.sensor.Grid_ShowSensorausfaelle());
    EXPECT_EQ(f.heading(), "Fehlende Sensoren ohne Werte ab 06.03.15");
    // Rows go by object and point, not by serial or date. Sensor 15 has no point and comes first
    // with empty names. Sensor 14 has a row for each of its two points, and the doubled assignment
    // adds no third. Sensor 13, without any reading, is missing.
    EXPECT_EQ(
        f.zeilen({"Serial", "Datum", "Eigentuemer.Name", "Schutzobjekte.Name", "Nummer"}),
        (QStringList{"15|2015-03-04 08:00:00|||", "11|2015-03-05 23:59:00|Nord|L1|1",
                     "14|2015-03-02 08:00:00|Nord|L1|3", "14|2015-03-02 08:00:00|Nord|L2|1"}));
    // Shown with four digits, while zeilen above gives the plain 11.
    EXPECT_EQ(f.spalte(0)[1], "0011");
    EXPECT_EQ(f.spalte(4)[1], "+4917011");
    EXPECT_EQ(f.model().rawValue(1, 3).toString(), "-1") << "programming confirmed";
    EXPECT_EQ(f.state().role(views::Role::PgmDatum), 2);

    // The limit stays as built after midnight.
    jetzt.set(QDateTime(QDate(2015, 3, 10), QTime(0, 30)));
    // Worked out anew on Tuesday the limit would be 8 March, and sensor 12 with its reading of 6
    // March would come in as a fifth row. Four rows and the old heading show that the refresh
    // keeps the limit.
    ASSERT_TRUE(f.w.engine().refresh());
    EXPECT_EQ(f.model().dataRows(), 4);
    EXPECT_EQ(f.heading(), "Fehlende Sensoren ohne Werte ab 06.03.15");
}

// Where the clock skips the midnight of the limit's day (Santiago on Sunday
// 08.09.2024), the limit is that day's start all the same.
TEST(SensorListen, SensorFailuresWhenTheLimitsMidnightIsSkipped) {
    // The zone is set first, because the QDateTime in the next line is built in local time.
    const testsupport::ScopedZeitzone tz("America/Santiago");
    testsupport::ScopedNow jetzt(QDateTime(QDate(2024, 9, 10), QTime(10, 0)));
    SensorFixture f;
    const qint32 alt = f.neuerSensor(11);
    f.rohwert(alt, "2024-09-07 23:59:00");
    f.db.addZuordnung(alt, f.p1);
    const qint32 frisch = f.neuerSensor(12);
    // With midnight skipped, 01:00 is the first moment of the limit's day, so this reading is no
    // longer before it.
    f.rohwert(frisch, "2024-09-08 01:00:00");
    f.db.addZuordnung(frisch, f.p2);
    f.start();

    f.zeige(f.sensor.Grid_ShowSensorausfaelle());
    EXPECT_EQ(f.heading(), "Fehlende Sensoren ohne Werte ab 08.09.24");
    EXPECT_EQ(f.zeilen({"Serial", "Datum"}), QStringList{"11|2024-09-07 23:59:00"});
}

// Nine sensors, 101 to 109, take every pair of Yes (-1), No (0) and NULL. Just the first three
// have NetzSoll Yes; 101 drops out because its Netz is Yes too, which leaves 102 and 103.
TEST(SensorListen, MainsFailuresTruthTable) {
    testsupport::ScopedNow jetzt(kMontag);
    SensorFixture f;
    const QVariant werte[] = {-1, 0, QVariant()};
    int serial = 100;
    QStringList erwartet;
    for (const QVariant &soll : werte)
        for (const QVariant &netz : werte) {
            f.neuerSensor(++serial, {{"NetzSoll", soll}, {"Netz", netz}});
            // A NULL Netz counts as a failure. In SQL a plain comparison with NULL is not true, so
            // a query that only asked for Netz <> -1 would lose sensor 103.
            if (soll.isValid() && soll.toInt() == -1 && !(netz.isValid() && netz.toInt() == -1))
                erwartet << QString::number(serial);
        }
    f.start();
    f.zeige(f.sensor.Grid_ShowNetzausfaelle());
    EXPECT_EQ(f.heading(), "Netzausfälle");
    EXPECT_EQ(f.zeilen({"Serial"}), erwartet) << "NetzSoll Yes and Netz No or never set";
    EXPECT_EQ(f.model().columns(), 7);
}

// The serial equals Modus for the first eight sensors, so the list shows which values pass. Values
// whose low three bits are 2 to 5 are in: 10 is 8 + 2 and 130 is 128 + 2, both giving 2, while 9
// is 8 + 1, gives 1 and stays out like 1 itself.
TEST(SensorListen, ContinuousClockingByTheLowThreeBits) {
    testsupport::ScopedNow jetzt(kMontag);
    SensorFixture f;
    for (int modus : {1, 2, 3, 4, 5, 9, 10, 130})
        f.db.addZuordnung(f.neuerSensor(modus, {{"Modus", modus}}), f.p1);
    f.db.addZuordnung(f.neuerSensor(200, {{"Modus", 2}}), f.p4);
    f.neuerSensor(201, {{"Modus", 4}});  // serves no point
    f.start();
    f.zeige(f.sensor.Grid_ShowDauertakt());
    EXPECT_EQ(f.heading(), "Dauertakt");
    const QStringList z = f.zeilen({"Serial"});
    EXPECT_EQ(z.first(), "200") << "object L2 first, descending";
    EXPECT_EQ(z.last(), "201") << "no point: last";
    // Eight rows without the first and the last leave six. These share point p1, so their order
    // among themselves is not checked; they are sorted as numbers, since as text "10" would come
    // before "2".
    QStringList mitte = z.mid(1, z.size() - 2);
    std::sort(mitte.begin(), mitte.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(mitte, (QStringList{"2", "3", "4", "5", "10", "130"}));
    EXPECT_EQ(f.model().displayText(0, 6), "Dauer");
}

TEST(SensorListen, DcfProblemsInTheirTwoWindows) {
    testsupport::ScopedNow jetzt(kMontag);  // yesterday 8 March, d-2 7 March
    SensorFixture f;
    const qint32 s = f.neuerSensor(7);
    f.db.addZuordnung(s, f.p1);
    // Values that raise no problem in either window. Each record below changes just what it is
    // about, so a row in the list can be traced to that change.
    const QVariantMap gut{{"DCF_OK", 3}, {"DCF_DiffMax", 60}, {"DCF_DiffMin", 50}};
    const auto rec = [&](const QString &datum, const QVariantMap &aenderung) {
        QVariantMap m = gut;
        for (auto it = aenderung.begin(); it != aenderung.end(); ++it)
            m[it.key()] = it.value();
        f.statistik(s, datum, m);
    };
    rec("2015-03-08 06:00:00", {{"DCF_DiffMax", 106}});  // in
    rec("2015-03-08 07:00:00", {{"DCF_DiffMax", 105}});  // out
    rec("2015-03-08 08:00:00", {{"DCF_DiffMin", 6}});    // in
    rec("2015-03-07 06:00:00", {{"DCF_DiffMin", 0}});    // out: min window is one day
    // The minimum is too old to count on 7 March, so the maximum of 0 alone brings this record in.
    rec("2015-03-07 07:00:00", {{"DCF_DiffMin", 0}, {"DCF_DiffMax", 0}});  // in via max
    rec("2015-03-07 00:00:00", {{"DCF_DiffMax", 0}});  // out: on the window's edge
    rec("2015-03-09 01:00:00", {});                    // in order, no problem
    f.start();
    f.w.resize(1300, 600);
    f.zeige(f.sensor.Grid_ShowDCFProbleme());
    EXPECT_EQ(f.heading(), "DCF-Probleme");
    EXPECT_EQ(f.zeilen({"Datum"}),
              (QStringList{"2015-03-08 08:00:00", "2015-03-08 06:00:00", "2015-03-07 07:00:00"}));
    testsupport::saveWidgetPng(&f.w, "dcf_probleme_view19");

    // The windows follow the clock at a refresh.
    jetzt.set(QDateTime(QDate(2015, 3, 10), QTime(0, 30)));
    ASSERT_TRUE(f.w.engine().refresh());
    // Both windows have moved on a day. The record of 06:00 is still inside the two days for the
    // maximum, the one of 08:00 has left the single day for the minimum, and 7 March is out
    // altogether.
    EXPECT_EQ(f.zeilen({"Datum"}), (QStringList{"2015-03-08 06:00:00"}));
}

// A record is listed for a battery value below 6480 or a consumption above 10500 mAh. The totals
// noted below work out as PWR_Base * 0.325 + PWR_Mess * 5 + PWR_Funk * 0.9, for instance 6500 +
// 5000 + 1800 = 13300. Fractions are cut before the comparison, so 10500.65 does not exceed the
// limit.
TEST(SensorListen, BatteryProblemsLowBatteryOrHighConsumption) {
    testsupport::ScopedNow jetzt(kMontag);
    SensorFixture f;
    const qint32 s = f.neuerSensor(8);
    f.db.addZuordnung(s, f.p1);
    const auto rec = [&](const QString &zeit, int batt, int base, int mess, int funk) {
        f.statistik(s, "2015-03-08 " + zeit,
                    {{"Batterie", batt},
                     {"PWR_Base", base},
                     {"PWR_Mess", mess},
                     {"PWR_Funk", funk},
                     {"Temperatur", 215}});
    };
    rec("01:00:00", 6479, 0, 0, 0);                              // in: low battery
    rec("02:00:00", 6480, 0, 2100, 0);                           // out: 10500 mAh exactly
    rec("03:00:00", 7200, 20000, 1000, 2000);                    // in: 13300 mAh
    rec("04:00:00", 7200, 2, 2100, 0);                           // out: 10500.65 cut to 10500
    rec("05:00:00", 600, 0, 0, 0);                               // in: the old encoding, below 6480
    // The battery value would be low enough; the time alone, exactly on the start of the window,
    // keeps it out.
    f.statistik(s, "2015-03-07 00:00:00", {{"Batterie", 100}});  // out: window edge
    f.start();
    f.zeige(f.sensor.Grid_ShowBatterieProbleme());
    EXPECT_EQ(f.zeilen({"Datum"}),
              (QStringList{"2015-03-08 05:00:00", "2015-03-08 03:00:00", "2015-03-08 01:00:00"}));
    // Newest first, so row 1 is the record of 03:00.
    EXPECT_EQ(f.model().displayText(1, 9), "13300 ");
    EXPECT_EQ(f.model().columns(), 11);
    EXPECT_EQ(f.model().column(10).width, 1);

    jetzt.set(QDateTime(QDate(2015, 3, 10), QTime(0, 30)));
    ASSERT_TRUE(f.w.engine().refresh());
    EXPECT_EQ(f.model().dataRows(), 3) << "8 March is still inside";
    // Two days back from 11 March is 9 March, so all the records of 8 March drop out.
    jetzt.set(QDateTime(QDate(2015, 3, 11), QTime(0, 30)));
    ASSERT_TRUE(f.w.engine().refresh());
    EXPECT_EQ(f.model().dataRows(), 0);
}

// After the sensor master data view, which allows deleting: no cell takes
// a key, the delete tool stays off and the Delete key removes nothing; KLU
// selects rows in views 17 to 20, not in 21.
TEST(SensorListen, ReadOnlyAfterAViewThatDeletes) {
    using B = views::SensorBuilders;
    // Pairs the GridTyp each list must report with the builder that makes it.
    const std::pair<int, views::ViewDef (B::*)()> listen[] = {{17, &B::Grid_ShowSensorausfaelle},
                                                              {18, &B::Grid_ShowNetzausfaelle},
                                                              {19, &B::Grid_ShowDCFProbleme},
                                                              {20, &B::Grid_ShowBatterieProbleme},
                                                              {21, &B::Grid_ShowDauertakt}};
    for (const char *profil : {"", "KLU"}) {
        SCOPED_TRACE(profil);
        testsupport::ScopedNow jetzt(kMontag);
        SensorFixture f(profil);
        // One sensor that fits all five lists: the reading of 1 March lies before the limit, mains
        // is wanted but off, and Modus 2 clocks continuously. The statistics record below adds the
        // DCF and the battery problem. Each list therefore has exactly one row.
        const qint32 s = f.neuerSensor(9, {{"NetzSoll", -1}, {"Netz", 0}, {"Modus", 2}});
        f.db.addZuordnung(s, f.p1);
        f.rohwert(s, "2015-03-01 08:00:00");
        f.statistik(s, "2015-03-08 08:00:00", {{"DCF_DiffMax", 0}, {"Batterie", 100}});
        f.start();
        for (const auto &[typ, bau] : listen) {
            SCOPED_TRACE(typ);
            // Shown again before each list, because the list before it has already switched
            // deleting off. The ASSERT makes sure there is something to switch off.
            f.zeige(f.sensor.Grid_ShowSensorBasis("S0_999999"));
            ASSERT_TRUE(f.state().GridDelErlaubt);
            f.zeige((f.sensor.*bau)());
            EXPECT_EQ(f.state().GridTyp, typ);
            EXPECT_FALSE(f.state().GridDelErlaubt);
            ASSERT_EQ(f.model().dataRows(), 1);
            EXPECT_EQ(f.model().rowCount(), 1) << "no new-row line";
            for (int c = 0; c < f.model().columns(); ++c)
                EXPECT_FALSE(f.model().flags(f.model().index(0, c)) & Qt::ItemIsEditable) << c;
            const bool waehlt = QString(profil) == "KLU" && typ != 21;
            EXPECT_EQ(f.grid()->rowSelect(), waehlt);
            f.klickeZeile(0);
            EXPECT_EQ(f.grid()->selectedRowIndexes().size(), waehlt ? 1 : 0);
            // Pressed after the click on the row, so under KLU it meets a selected row in views 17
            // to 20.
            QTest::keyClick(f.grid(), Qt::Key_Delete);
            EXPECT_FALSE(f.w.tools().isEnabled("miDel"));
            // Reads the rows again, so one deleted behind the grid would be missing now.
            ASSERT_TRUE(f.w.engine().refresh());
            EXPECT_EQ(f.model().dataRows(), 1);
        }
        // Counted in the database after all five lists, apart from what the grid shows.
        EXPECT_EQ(f.wert("SELECT COUNT(*) FROM Sensoren").toInt(), 1);
        EXPECT_EQ(f.wert("SELECT COUNT(*) FROM SensorStat").toInt(), 1);
    }
}

}  // namespace

// Every list of the sensor tree and every analysis list shown while another
// program holds the site database (a compaction, a long import in another
// office: BEGIN EXCLUSIVE under a rollback journal): neither the view's
// build nor its first rows wait for the lock on the window thread. The view
// shows the wait's sign until the lock goes; then its rows are those of its
// query run whole.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "sitedb/Datenbank.h"
#include "sitedb/Schema.h"
#include "sitedb/Selection.h"
#include "testsupport/BareGridHost.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/Schlafzaehler.h"
#include "testsupport/ScopedSelection.h"
#include "testsupport/SqlEquivalence.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/objects/AreaBuilders.h"
#include "views/sensors/SensorBuilders.h"

namespace {

bool fuehreAus(QSqlDatabase db, const QString &sql) {
    QSqlQuery q(db);
    return SqlAusfuehren(q, sql);
}

// Five sensors (serials 1100 to 1104) and one outside their group (1200),
// each with 40 readings and status reports and a programming, three of them
// on points; a rollback journal. The table engine on a bare window with the
// program's builders.
struct Sensorliste {
    // Before any connection opens: each uses it.
    testsupport::Schlafzaehler schlaf;
    testsupport::ScopedSelection akt;
    testsupport::ScopedFakeUi ui;
    FixtureDb db;
    views::AreaBuilders area;
    views::SensorBuilders sensor;
    views::InstalledBuilders builders{&area, &sensor};
    testsupport::BareGridHost host;
    views::TableEngine engine;
    std::vector<qint32> sensoren;

    Sensorliste() {
        EXPECT_TRUE(db.ok());
        const qint32 objekt = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
        DbTransaktion t(dbMain());
        for (const int serial : {1100, 1101, 1102, 1103, 1104, 1200}) {
            const qint32 id = db.addSensor(serial, QStringLiteral("+49171%1").arg(serial));
            sensoren.push_back(id);
            if (serial % 2 == 0)
                db.addZuordnung(id, db.addMesspunkt(objekt, QString::number(serial)));
            db.insert("VL_PGM", {{"VL_ID", id}, {"PgmDatum", "2015-02-01 02:00:00"}});
            for (int tag = 0; tag < 40; ++tag) {
                const QString datum = QDateTime(QDate(2015, 1, 1), QTime(serial % 24, 0))
                                          .addDays(tag)
                                          .toString("yyyy-MM-dd HH:mm:ss");
                db.insert("SensorMW", {{"Sensor_ID", id}, {"Datum", datum}});
                db.insert("SensorStat", {{"Sensor_ID", id},
                                         {"Datum", datum},
                                         {"Batterie", 6000 + tag},
                                         {"DCF_DiffMax", 106},
                                         {"PWR_Base", 0},
                                         {"PWR_Mess", 2100},
                                         {"PWR_Funk", 0}});
            }
        }
        EXPECT_TRUE(t.commit());
        QSqlQuery j(dbMain());
        EXPECT_TRUE(j.exec("PRAGMA journal_mode=DELETE") && j.next() &&
                    j.value(0).toString() == "delete");
        j.finish();
        EXPECT_TRUE(engine.data().setDatabase(db.path()));
        // The table waits for a lock far longer than the test runs.
        QSqlDatabase tabelle = engine.data().database();
        sqlite3_busy_timeout(schema::nativeHandle(tabelle), 60000);
        host.resize(1000, 600);
        host.show();
        engine.Grid_Init(&host);
    }

    views::RecordSource &quelle() { return engine.data(); }
    // Reads the rows after those known, as the view does, to the list's end.
    void bisZumEnde() {
        for (int i = 0; i < 100 && !quelle().atEnd(); ++i) {
            if (!quelle().isReading() && !quelle().requestMore())
                break;
            ASSERT_TRUE(testsupport::waitUntil([&] { return !quelle().isReading(); }, 20000));
        }
    }
    std::vector<QString> gezeigt() {
        std::vector<QString> z;
        for (int r = 0; r < quelle().rowCount(); ++r)
            z.push_back(testsupport::rowText(quelle().rowValues(r)));
        return z;
    }
};

TEST(SensorListenSperre, NoListWaitsForAnotherProgramsLockOnTheWindowThread) {
    const struct {
        const char *liste;
        std::function<views::ViewDef(Sensorliste &)> baue;
    } listen[] = {
        {"root, MESS",
         [](Sensorliste &s) { return s.sensor.Grid_ShowSensorMesswerte(kAlleSensoren); }},
        {"root, STATUS",
         [](Sensorliste &s) { return s.sensor.Grid_ShowSensorStatus(kAlleSensoren); }},
        {"root, BASIS",
         [](Sensorliste &s) { return s.sensor.Grid_ShowSensorBasis(kAlleSensoren); }},
        {"root, PGM",
         [](Sensorliste &s) { return s.sensor.Grid_ShowSensorProgrammierung(kAlleSensoren); }},
        {"group, MESS",
         [](Sensorliste &s) { return s.sensor.Grid_ShowSensorMesswerte("S1100_1104"); }},
        {"group, STATUS",
         [](Sensorliste &s) { return s.sensor.Grid_ShowSensorStatus("S1100_1104"); }},
        {"one sensor, MESS",
         [](Sensorliste &s) { return s.sensor.Grid_ShowSensorMesswerteID(s.sensoren[1]); }},
        {"one sensor, STATUS",
         [](Sensorliste &s) { return s.sensor.Grid_ShowSensorStatusID(s.sensoren[1]); }},
        {"limits of one stage",
         [](Sensorliste &s) { return s.sensor.Grid_ShowGrenzwerte1Stufe(); }},
        {"limit analysis", [](Sensorliste &s) { return s.sensor.Grid_ShowGrenzwertanalyse(); }},
        {"sensor failures", [](Sensorliste &s) { return s.sensor.Grid_ShowSensorausfaelle(); }},
        {"mains failures", [](Sensorliste &s) { return s.sensor.Grid_ShowNetzausfaelle(); }},
        {"DCF problems", [](Sensorliste &s) { return s.sensor.Grid_ShowDCFProbleme(); }},
        {"battery problems", [](Sensorliste &s) { return s.sensor.Grid_ShowBatterieProbleme(); }},
        {"continuous clocking", [](Sensorliste &s) { return s.sensor.Grid_ShowDauertakt(); }},
    };
    for (const auto &l : listen) {
        SCOPED_TRACE(l.liste);
        Sensorliste s;
        QSqlDatabase fremd = QSqlDatabase::addDatabase("QSQLITE", "fremd");
        fremd.setDatabaseName(s.db.path());
        fremd.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        ASSERT_TRUE(fremd.open());
        ASSERT_TRUE(fuehreAus(fremd, "BEGIN EXCLUSIVE"));
        const int vorher = s.schlaf.schlaefe();
        s.engine.apply(l.baue(s));
        EXPECT_EQ(s.schlaf.schlaefe(), vorher) << "the window waited for the lock";
        const bool gelesen = !s.quelle().sql().empty();
        if (gelesen) {
            EXPECT_TRUE(s.quelle().isReading());
            EXPECT_TRUE(s.host.grid()->wartetAufZeilen());
        }
        EXPECT_TRUE(fuehreAus(fremd, "ROLLBACK"));
        fremd.close();
        fremd = QSqlDatabase();
        QSqlDatabase::removeDatabase("fremd");
        ASSERT_TRUE(testsupport::waitUntil([&] { return !s.quelle().isReading(); }, 20000));
        EXPECT_FALSE(s.host.grid()->wartetAufZeilen());
        s.bisZumEnde();
        std::vector<QString> ganz;
        QString fehler;
        ASSERT_TRUE(testsupport::readRows(dbMain(), s.quelle().sql(), ganz, &fehler))
            << fehler.toStdString();
        EXPECT_EQ(s.gezeigt(), ganz);
        EXPECT_TRUE(s.ui.messages().empty()) << s.ui.messageTexts().join(" | ").toStdString();
    }
}

}  // namespace

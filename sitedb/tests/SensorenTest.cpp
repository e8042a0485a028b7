// The sensor registry: get-or-insert with the phone rules and the message
// log, firmware text, the list of serials and the per-serial flag caches,
// also for serials and row IDs beyond 16 bits.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>

#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Lookups.h"
#include "sitedb/MPMesswert.h"
#include "sitedb/Selection.h"
#include "sitedb/Sensoren.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/TempAppDir.h"

using testsupport::ScopedFakeMainServices;

namespace {

// Binds one value and returns the first column of the first row. A failed statement and a missing
// row both give the text "<keine Zeile>", which is not Null, so a Null result here means that the
// row exists and its column is empty.
QVariant feld(const QString &sql, const QVariant &wert) {
    QSqlQuery q(dbMain());
    q.prepare(sql);
    q.addBindValue(wert);
    if (!q.exec() || !q.next())
        return QVariant(QStringLiteral("<keine Zeile>"));
    return q.value(0);
}

// Hands the column on as a QVariant, not as a QString, because the caller still has to tell a
// stored Null from a stored empty text.
QVariant telefonVon(qint32 serial) {
    return feld(QStringLiteral("SELECT Telefon FROM Sensoren WHERE Serial = ?"), serial);
}

// The directory, clock, database and fake services are members, so a test gets fresh ones, built
// in the order of declaration and destroyed in reverse. The current selection and the flag caches
// are reached through global functions instead. The selection is emptied before and after each
// test; SetUp and TearDown do not touch the flag caches, so a test that reads them loads or sets
// them itself.
class SensorenTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs against a database or
    // directory that did not come up. The recorded service calls are dropped last, so that
    // counting starts at zero.
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(app.isValid());
        auswahl().leeren();
        dienste.clear();
    }
    // Runs while the members still exist, and also after a failed ASSERT, so the next test does
    // not inherit a selection.
    void TearDown() override { auswahl().leeren(); }

    testsupport::TempAppDir app;
    // Log lines carry this time: TelefonwechselImProtokoll expects "05.03.2024 14:07:09" at the
    // start of its line.
    testsupport::ScopedNow uhr{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
    FixtureDb db;
    ScopedFakeMainServices dienste;
};

}  // namespace

// Runs the cases against one database and one log file. Each case has a serial of its own, so the
// row left by one case cannot affect the next.
TEST_F(SensorenTest, TelefonRegeln) {
    const QVariant kein;  // no sensor row before the call
    // A QVariant of text type without a value is bound as SQL NULL, unlike an empty string, which
    // is stored as a text of length zero.
    const QVariant null = QVariant(QMetaType::fromType<QString>());
    // gespeichert counts only if vorhanden is true. erwartetGespeichert is compared with the table
    // and erwartetAkt with the returned entry, so a call that updates just one of the two fails.
    // baumAktualisiert is an exact number of calls, not a flag.
    struct Fall {
        const char *name;
        bool vorhanden;
        QVariant gespeichert;
        QString gegeben;
        QString erwartetGespeichert;
        QString erwartetAkt;
        int baumAktualisiert;
        bool protokolliert;
    };
    // The expectations fit a comparison by numeric value: "+49 171 1234567" and "0049 171 1234567"
    // both read as 491711234567, so the stored spelling stays, while "0171 1234567" reads as
    // 1711234567 and replaces it. "unbekannt" reads as 0, the same as a stored Null, so nothing
    // changes. A tree refresh is expected for a new sensor only, a log entry for a changed phone
    // only.
    const std::vector<Fall> faelle = {
        {"new sensor, empty phone", false, kein, "", "", "", 1, false},
        {"new sensor with a phone", false, kein, "+49 171 1234567", "+49 171 1234567",
         "+49 171 1234567", 1, false},
        {"same number, other spelling", true, "+49 171 1234567", "0049 171 1234567",
         "+49 171 1234567", "+49 171 1234567", 0, false},
        {"national form is another number", true, "+49 171 1234567", "0171 1234567", "0171 1234567",
         "0171 1234567", 0, true},
        {"empty phone never changes it", true, "+49 171 1234567", "", "+49 171 1234567",
         "+49 171 1234567", 0, false},
        {"Null stored reads as empty, a number replaces it", true, null, "0171 99", "0171 99",
         "0171 99", 0, true},
        {"Null stored and a phone reading as 0 stays", true, null, "unbekannt", "", "", 0, false},
        {"leading zeros do not count", true, "0171", "171", "0171", "0171", 0, false},
        {"quote and semicolon are stored unchanged", true, "0171", "0172'; DELETE FROM Sensoren;--",
         "0172'; DELETE FROM Sensoren;--", "0172'; DELETE FROM Sensoren;--", 0, true},
    };
    qint32 serial = 100;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        ++serial;
        qint32 id = 0;
        // The row is created directly in the table, past the function under test, and its ID is
        // kept, because the call must find this row and not add a second one.
        if (f.vorhanden) {
            id =
                db.insert(QStringLiteral("Sensoren"), {{QStringLiteral("Serial"), serial},
                                                       {QStringLiteral("Telefon"), f.gespeichert}});
            ASSERT_NE(id, 0);
        }
        // Has to come after the insert and before the call, so that the count below covers
        // Get_SensorEintrag alone.
        dienste.clear();
        // A marker that none of the cases uses as a phone, so any write to the selection would
        // show.
        auswahl().Telefon = QStringLiteral("vorher");
        // The log file grows from case to case, so the sizes before and after the call are
        // compared and not the content.
        const QByteArray logVorher = app.readFile(QStringLiteral("GSM_Msg.Log"));

        bool ok = false;
        const SensorEintrag eintrag = Get_SensorEintrag(serial, f.gegeben, &ok);
        const qint32 r = eintrag.id;
        EXPECT_TRUE(ok);
        if (f.vorhanden)
            EXPECT_EQ(r, id);
        else
            EXPECT_EQ(
                r,
                feld(QStringLiteral("SELECT ID FROM Sensoren WHERE Serial = ?"), serial).toInt());
        // The table lookup above turns a missing row into 0 as well; this check rules out that
        // both sides merely agreed on 0.
        EXPECT_NE(r, 0);
        const QVariant tel = telefonVon(serial);
        // Fails only for a new sensor with a Null phone. An existing row may keep its Null, as in
        // the "unbekannt" case. The text comparison that follows cannot see the difference, since
        // Null also reads as "".
        EXPECT_FALSE(tel.isNull() && !f.vorhanden) << "a new sensor stores an empty text, not Null";
        EXPECT_EQ(tel.toString(), f.erwartetGespeichert);
        EXPECT_EQ(eintrag.telefon, f.erwartetAkt);
        EXPECT_EQ(auswahl().Telefon, QStringLiteral("vorher")) << "the selection is not touched";
        EXPECT_EQ(dienste.count(QStringLiteral("fillSensorTree")), f.baumAktualisiert);
        const QByteArray logNachher = app.readFile(QStringLiteral("GSM_Msg.Log"));
        // Checks both directions: an expected entry must lengthen the file, and without one its
        // size must not grow.
        EXPECT_EQ(logNachher.size() > logVorher.size(), f.protokolliert);
    }
    // One row per case: an existing sensor was updated in place and a new one was inserted just
    // once.
    EXPECT_EQ(db.count(QStringLiteral("Sensoren")), int(faelle.size()));
}

// The line break in the first phone must not split the log entry. CR and LF each become one blank,
// which gives the two blanks before the X.
TEST_F(SensorenTest, TelefonwechselImProtokoll) {
    db.addSensor(4711, QStringLiteral("+49 171 1234567"));
    Get_SensorID(4711, QStringLiteral("0171 1234567\r\nX"));
    Get_SensorID(4711, QStringLiteral("0171 1234567"));  // same number: nothing logged
    // The whole file is compared, so an entry from the second call would fail here too. The umlaut
    // is the single byte E4, which means the log is not written as UTF-8, and the line ends in CR
    // LF.
    EXPECT_EQ(
        app.readFile(QStringLiteral("GSM_Msg.Log")),
        QByteArray("05.03.2024 14:07:09 Sensor 4711: Telefon ge\xe4ndert von \"+49 171 1234567\" "
                   "auf \"0171 1234567  X\"\r\n"));
}

// Without a program folder there is no place for the log, yet the phone change must still reach
// the table.
TEST_F(SensorenTest, OhneProgrammordnerKeinProtokoll) {
    // The path is global and outlives the test. The checks in between are EXPECT and not ASSERT,
    // so a failure still reaches the line that puts the old value back.
    const QString alt = Programm.sAppPath;
    Programm.sAppPath.clear();
    db.addSensor(5, QStringLiteral("1"));
    EXPECT_NE(Get_SensorID(5, QStringLiteral("2")), 0);
    EXPECT_EQ(telefonVon(5).toString(), QStringLiteral("2"));
    Programm.sAppPath = alt;
}

TEST_F(SensorenTest, AbgelehnteZeileGibtNull) {
    // A table the insert cannot write into: the sensor is not created, no
    // refresh, the current phone stays.
    QSqlQuery q(dbMain());
    // The trigger aborts each insert into this table but leaves reading alone, so the lookup of
    // the serial works and just the creation of the row fails.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER nein BEFORE INSERT ON Sensoren "
                                      "BEGIN SELECT RAISE(ABORT, 'nein'); END")));
    auswahl().Telefon = QStringLiteral("vorher");
    // Starts as true, so the false expected below must have been written by the call.
    bool ok = true;
    EXPECT_EQ(Get_SensorID(77, QStringLiteral("0171"), &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(auswahl().Telefon, QStringLiteral("vorher"));
    EXPECT_EQ(dienste.count(QStringLiteral("fillSensorTree")), 0);
}

TEST_F(SensorenTest, GrosseSerialsUndIds) {
    // Row IDs beyond 16 bits: the next AutoNumber follows the highest.
    db.insert(QStringLiteral("Sensoren"),
              {{QStringLiteral("ID"), 70000}, {QStringLiteral("Serial"), 1}});
    // 31000 still fits a signed 16-bit number, 40000 fits only an unsigned one, and 999999 fits
    // neither.
    for (qint32 serial : {31000, 40000, 999999}) {
        SCOPED_TRACE(serial);
        const qint32 id = Get_SensorID(serial, QStringLiteral("0171 555"));
        EXPECT_GT(id, 70000);
        // An empty phone never changes a sensor, so the second call is a plain lookup and must
        // return the ID that the first one created.
        EXPECT_EQ(Get_SensorID(serial, QString()), id);
        QSqlQuery q(dbMain());
        // Written by ID and read back by serial, so the version text is found only if both belong
        // to the same row.
        q.prepare(QStringLiteral("UPDATE Sensoren SET Software = ?, DX = -1 WHERE ID = ?"));
        q.addBindValue(QStringLiteral("990629:0106008"));
        q.addBindValue(id);
        ASSERT_TRUE(q.exec());
        EXPECT_EQ(Get_SensorSoftware(serial), QStringLiteral("990629:0106008"));
    }
    // The row with the preset ID is still found by its serial after the later inserts.
    EXPECT_EQ(Get_SensorID(1, QString()), 70000);

    // Serials are padded with zeros to four digits, so 1 becomes "0001"; longer ones keep their
    // length.
    EXPECT_EQ(SensorSerials(), QStringList({"0001", "31000", "40000", "999999"}));
}

TEST_F(SensorenTest, SoftwareText) {
    const qint32 id = db.addSensor(12);
    // Null and a missing sensor give the same empty text, so a caller cannot tell them apart by
    // the result.
    EXPECT_EQ(Get_SensorSoftware(12), QString()) << "Null reads as empty";
    EXPECT_EQ(Get_SensorSoftware(13), QString()) << "no sensor";
    QSqlQuery q(dbMain());
    q.prepare(QStringLiteral("UPDATE Sensoren SET Software = ? WHERE ID = ?"));
    q.addBindValue(QStringLiteral("20011206"));
    q.addBindValue(id);
    ASSERT_TRUE(q.exec());
    bool ok = false;
    EXPECT_EQ(Get_SensorSoftware(12, &ok), QStringLiteral("20011206"));
    EXPECT_TRUE(ok);
}

TEST_F(SensorenTest, SerialListe) {
    EXPECT_TRUE(SensorSerials().isEmpty()) << "no sensors: the list stays empty";
    for (qint32 s : {12345, 7, 300})
        db.addSensor(s);
    // Inserted as 12345, 7, 300 and delivered in ascending order, so the list does not follow the
    // order of the rows.
    EXPECT_EQ(SensorSerials(), QStringList({"0007", "0300", "12345"}));
}

TEST_F(SensorenTest, KanalFlagsLaden) {
    // dx and vd are the stored columns, where -1 stands for true; dualix and doppelt are what the
    // caches must answer after loading.
    struct Sensor {
        qint32 serial;
        int dx, vd;
        bool dualix, doppelt;
    };
    // Serial 12 has both columns set and must load as add-on only: DX takes precedence over VD.
    // The other rows set one column or none.
    const std::vector<Sensor> sensoren = {
        {10, -1, 0, true, false}, {11, 0, -1, false, true},    {12, -1, -1, true, false},
        {13, 0, 0, false, false}, {30999, 0, -1, false, true}, {31000, -1, 0, true, false},
    };
    for (const Sensor &s : sensoren)
        db.insert(QStringLiteral("Sensoren"), {{QStringLiteral("Serial"), s.serial},
                                               {QStringLiteral("DX"), s.dx},
                                               {QStringLiteral("VD"), s.vd}});
    // Left-overs of an earlier database are cleared.
    sensorKanalFlags().bSensorDualix.set(20, true);
    sensorKanalFlags().bSensorVD.set(21, true);

    // The opening loads the caches.
    ASSERT_TRUE(Oeffne_Datenbank());
    for (const Sensor &s : sensoren) {
        SCOPED_TRACE(s.serial);
        EXPECT_EQ(sensorKanalFlags().bSensorDualix(s.serial), s.dualix);
        EXPECT_EQ(sensorKanalFlags().bSensorVD(s.serial), s.doppelt);
        EXPECT_EQ(sensorKanalFlags().bSensorDualix.wert(s.serial), s.dualix ? -1 : 0);
    }
    // Neither serial has a row here, so a load that only adds flags and does not clear first would
    // leave both set.
    EXPECT_FALSE(sensorKanalFlags().bSensorDualix(20));
    EXPECT_FALSE(sensorKanalFlags().bSensorVD(21));
}

// The caches answer for every serial a row can hold as the table does:
// loaded, changed by Update_SensorDualix, loaded again, emptied. The
// neighbours of each serial stay untouched.
TEST_F(SensorenTest, KanalFlagsJederSerial) {
    // Holds the neighbouring pairs 30999/31000, 99999/100000 and 999999/1000000, where a table of
    // fixed size or a digit limit would show, and also a negative serial and the largest 32-bit
    // one.
    const qint32 serials[] = {1,      30999,   31000,  99999, 100000,
                              123456, 999999, 1000000, -7,    2147483647};
    for (qint32 s : serials)
        db.insert(QStringLiteral("Sensoren"), {{QStringLiteral("Serial"), s},
                                               {QStringLiteral("DX"), -1},
                                               {QStringLiteral("VD"), -1}});
    // Expects the same pair of answers for each listed serial, so it can be called again after
    // each step that changes the caches as a whole.
    const auto pruefe = [&](bool dualix, bool doppelt) {
        for (qint32 s : serials) {
            SCOPED_TRACE(s);
            EXPECT_EQ(sensorKanalFlags().bSensorDualix(s), dualix);
            EXPECT_EQ(sensorKanalFlags().bSensorVD(s), doppelt);
            EXPECT_EQ(sensorKanalFlags().bSensorDualix.wert(s), dualix ? -1 : 0);
            // Neighbours counted wide: the largest serial has none above it.
            for (qint64 wide : {qint64(s) - 1, qint64(s) + 1}) {
                // For 2147483647 the upper neighbour is 2147483648, which the narrowing below
                // could not represent, so it is skipped.
                if (wide > std::numeric_limits<qint32>::max() ||
                    wide < std::numeric_limits<qint32>::min())
                    continue;
                const qint32 n = qint32(wide);
                // A neighbour that is listed itself carries flags of its own: 31000 next to 30999
                // must not be expected to be false.
                if (std::find(std::begin(serials), std::end(serials), n) == std::end(serials)) {
                    EXPECT_FALSE(sensorKanalFlags().bSensorDualix(n)) << n;
                    EXPECT_FALSE(sensorKanalFlags().bSensorVD(n)) << n;
                }
            }
        }
    };
    // The rows were inserted directly, so the caches know them only after this load.
    Lade_SensorKanalFlags();
    pruefe(true, false);  // both set: held as add-on only
    // Clearing the add-on makes the doubled flag visible: the rows still hold VD = -1, which the
    // load had suppressed while DX was set.
    for (qint32 s : serials) {
        EXPECT_TRUE(Update_SensorDualix(s, false));
        EXPECT_EQ(feld(QStringLiteral("SELECT DX FROM Sensoren WHERE Serial = ?"), s).toInt(), 0);
    }
    pruefe(false, true);
    // Loading again must give the same answers from the table, which shows that
    // Update_SensorDualix kept cache and rows in step.
    Lade_SensorKanalFlags();
    pruefe(false, true);
    // Empties the caches only; the rows keep their VD, yet the answer is false until the next
    // load.
    sensorKanalFlags().leeren();
    pruefe(false, false);
}

TEST_F(SensorenTest, DualixSetzen) {
    struct Fall {
        const char *name;
        bool sensor;   // a sensor with the serial exists
        int dx, vd;    // its row before
        bool cacheDx;  // the add-on cache before
        bool cacheVd;
        bool neu;
        bool ergebnis;
        int dxNachher, vdNachher;
        bool cacheDxNachher, cacheVdNachher;
    };
    // If the cache already equals the wanted value, the call succeeds even without a sensor; if it
    // differs and there is no row, the result is false and the cache stays as it was. Setting the
    // add-on turns VD off in row and cache, whereas clearing it leaves VD in the row and takes the
    // cached VD from there.
    const std::vector<Fall> faelle = {
        {"cache already holds the flag, no sensor", false, 0, 0, false, false, false, true, 0, 0,
         false, false},
        {"no sensor, flag differs", false, 0, 0, false, false, true, false, 0, 0, false, false},
        {"add-on set on a doubled sensor clears VD", true, 0, -1, false, true, true, true, -1, 0,
         true, false},
        {"add-on cleared leaves VD alone", true, -1, -1, true, false, false, true, 0, -1, false,
         true},
        {"add-on cleared on a plain sensor", true, -1, 0, true, false, false, true, 0, 0, false,
         false},
        {"table already right, cache behind it", true, -1, 0, false, false, true, true, -1, 0, true,
         false},
    };
    qint32 serial = 500;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        ++serial;
        if (f.sensor)
            db.insert(QStringLiteral("Sensoren"), {{QStringLiteral("Serial"), serial},
                                                   {QStringLiteral("DX"), f.dx},
                                                   {QStringLiteral("VD"), f.vd}});
        // Set directly, so that a case can start with caches that disagree with the row, as in the
        // last one.
        sensorKanalFlags().bSensorDualix.set(serial, f.cacheDx);
        sensorKanalFlags().bSensorVD.set(serial, f.cacheVd);
        bool ok = false;
        EXPECT_EQ(Update_SensorDualix(serial, f.neu, &ok), f.ergebnis);
        // ok is true even where the result is false: a missing sensor is an ordinary outcome and
        // not a database error.
        EXPECT_TRUE(ok);
        // Without a sensor there is no row to read, so the expected column values of those cases
        // are not used.
        if (f.sensor) {
            EXPECT_EQ(
                feld(QStringLiteral("SELECT DX FROM Sensoren WHERE Serial = ?"), serial).toInt(),
                f.dxNachher);
            EXPECT_EQ(
                feld(QStringLiteral("SELECT VD FROM Sensoren WHERE Serial = ?"), serial).toInt(),
                f.vdNachher);
        }
        EXPECT_EQ(sensorKanalFlags().bSensorDualix(serial), f.cacheDxNachher);
        EXPECT_EQ(sensorKanalFlags().bSensorVD(serial), f.cacheVdNachher);
    }
}

TEST_F(SensorenTest, GrosseSerialsEndeZuEnde) {
    // A sensor with serial and ID beyond 16 bits, from its first message to
    // its point value and back to the current selection.
    db.insert(QStringLiteral("Sensoren"),
              {{QStringLiteral("ID"), 65536}, {QStringLiteral("Serial"), 2}});
    // The points of the three passes hang under this one object, so its list grows with each pass.
    const qint32 e = db.addBereich(QStringLiteral("Nord"));
    const qint32 so = db.addSchutzobjekt(e, QStringLiteral("L1"));
    for (qint32 serial : {31000, 40000, 999999}) {
        SCOPED_TRACE(serial);
        const qint32 id =
            Get_SensorID(serial, QStringLiteral("+49 171 ") + QString::number(serial));
        ASSERT_GT(id, 65536);
        const qint32 mp = db.addMesspunkt(so, QString::number(serial));
        ASSERT_TRUE(db.addZuordnung(id, mp));
        EXPECT_TRUE(Update_SensorDualix(serial, true));
        EXPECT_TRUE(sensorKanalFlags().bSensorDualix(serial));

        db.insert(QStringLiteral("SensorMW"),
                  {{QStringLiteral("Sensor_ID"), id},
                   {QStringLiteral("Datum"), QStringLiteral("2024-03-05 08:00:00")},
                   {QStringLiteral("MWIndex"), 1},
                   {QStringLiteral("DC1E"), 1000.0}});
        // Uses the sensor ID and the time of the reading inserted just before; the value must
        // arrive at the point assigned to that sensor.
        ASSERT_TRUE(Speichere_MPMesswert(id, 1, QDateTime(QDate(2024, 3, 5), QTime(8, 0)), 2, false,
                                         false));
        EXPECT_EQ(feld(QStringLiteral("SELECT Kan1E FROM MP_MW WHERE MP_ID = ?"), mp).toDouble(),
                  1000.0);

        // The way back: from the point to its sensor, and with the serial found there to the
        // channels again. Only channel a has a point; b reports 0.
        const SensorVonMP sensor = Get_SensorVonMP(mp);
        EXPECT_EQ(sensor.sensorId, id);
        EXPECT_EQ(sensor.serial, serial);
        EXPECT_EQ(sensor.telefon, QStringLiteral("+49 171 ") + QString::number(serial));
        const SensorKanaele kanaele = Get_MPVonSensor(id, sensor.serial);
        EXPECT_EQ(kanaele.a.mpId, mp);
        EXPECT_EQ(kanaele.b.mpId, 0);

        Fill_MPSensoren(so);
        bool gefunden = false;
        // Row 0 is left out. The pair is searched for and not expected at a fixed row, because
        // earlier passes have already put points under the object.
        for (int k = 1; k < kMPSensorZeilen; ++k)
            gefunden = gefunden || (mpSensorTabelle().lMPSensor[k][0] == mp &&
                                    mpSensorTabelle().lMPSensor[k][1] == id);
        EXPECT_TRUE(gefunden);
    }
}

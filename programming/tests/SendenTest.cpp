// Queueing and recording a programming: all messages or none, the VL_PGM
// row and the sensor's add-on flags, and both kept in step when either side
// refuses.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "gsm/SmsQueue.h"
#include "programming/Senden.h"
#include "programming/tests/Grundwahl.h"
#include "programming/tests/PgmFixture.h"
#include "sitedb/Sensoren.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TempAppDir.h"

using namespace programmierung;
using namespace pgmtest;

namespace {

// A fixed day, so the PgmDatum texts expected below can be written out in full.
const QDate kHeute(2026, 12, 13);

// The site of the dialog's tests with an empty send queue in a program
// folder of its own.
struct SendeFixture : PgmFixture {
    testsupport::TempAppDir dir;
    // Copy of the global column flags, taken before a test body can change them. The destructor
    // puts it back, so a test may switch columns on and off without affecting the next one.
    DbSpaltenState alteSpalten = DbSpalten;

    SendeFixture() {
        // Driver, RegState and queues are global and outlive a test, so they are brought to a
        // known start here. The temporary folder already exists at this point, because members are
        // built before the constructor body runs.
        gsm::driver().reset();
        RegState = GSM_REG_HOME;
        GSM_LoadQueues();
    }
    ~SendeFixture() {
        gsm::driver().reset();
        DbSpalten = alteSpalten;
    }
    // Leaves `frei` slots of the send queue free.
    void fuelleWarteschlange(int frei) {
        // The queue is filled through its file and the loader, not through Einreihen, so this
        // preparation does not lean on the function under test. With frei = 2 the file gets
        // SMS_QUEUE_CAPACITY - 2 lines.
        QByteArray zeilen;
        for (int i = 0; i < SMS_QUEUE_CAPACITY - frei; ++i)
            zeilen += "4930,alt" + QByteArray::number(i) + "\r\n";
        dir.writeFile(QFileInfo(GSM_SendQueueFile()).fileName(), zeilen);
        GSM_LoadSendQueue();
        ASSERT_EQ(GSM_SendQueueCount(), SMS_QUEUE_CAPACITY - frei);
    }
    // The sensor's VL_PGM rows.
    std::vector<QSqlRecord> zeilen(qint32 serial) {
        // VL_ID holds the sensor's database id, not its serial number, so the serial is looked up
        // in the fixture first.
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, QStringLiteral("SELECT * FROM VL_PGM WHERE VL_ID = ? ORDER BY ID"),
                      {sensor.at(serial)});
        std::vector<QSqlRecord> r;
        while (q.next())
            r.push_back(q.record());
        return r;
    }
    // Reads the flags from the table itself, so that a test can hold them against the copies in
    // sensorKanalFlags().
    QSqlRecord sensorZeile(qint32 serial) {
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, QStringLiteral("SELECT DX, VD FROM Sensoren WHERE ID = ?"),
                      {sensor.at(serial)});
        q.next();
        return q.record();
    }
};

// A programming of six messages: firmware fetch, battery reset, Dualix
// steps, command letter, main, numbers.
SendeWahl sechsNachrichten() {
    // Firmware and battery give one message each, hoch = 2 the step message and befehl the letter,
    // both of which need schritteZeigen. The main message is sent in any case, and zieleFrei adds
    // the numbers, which makes six.
    SendeWahl w = grundwahl();
    w.firmware = w.batterie = w.schritteZeigen = w.zieleFrei = true;
    w.hoch = 2;
    w.befehl = QStringLiteral("R");
    w.ziele.ziel = {"0171111", "", ""};
    return w;
}

}  // namespace

TEST(PgmSenden, TheRecordedRow) {
    // nacht and smsSpare are chosen in every case, yet a column that DbSpalten reports as missing
    // is left out and reads 0, while a written true reads -1. The time in PgmDatum depends on
    // holeDaten: 01:01 with it, midnight without.
    const struct {
        bool na, spare, holeDaten;
        int bIsNA, bIsSMSSpare;  // a column not written keeps its default 0
        const char *datum;
    } faelle[] = {
        {false, false, true, 0, 0, "2026-12-13 01:01:00"},
        {true, false, true, -1, 0, "2026-12-13 01:01:00"},
        {true, true, false, -1, -1, "2026-12-13 00:00:00"},
    };
    for (const auto &f : faelle) {
        SendeFixture fx;
        DbSpalten.bDBHat_bIsNA = f.na;
        DbSpalten.bDBHat_bIsSMSSpare = f.spare;
        SendeWahl w = grundwahl();
        w.nacht = w.smsSpare = true;
        w.holeDaten = f.holeDaten;
        w.zeiten.messMode = "2x pro Tag";
        w.reg = true;
        w.regEingabe = {"0", "01.01", "00:00", "01.01", "00:05", 1, {true}};
        // The row is saved directly, without Sende, so this test covers the mapping to columns and
        // leaves the queue alone.
        PgmZeile z = Komponiere(w).zeile;
        ASSERT_TRUE(Save_Programmierung(fx.sensor[4711], z, kHeute));
        const auto r = fx.zeilen(4711);
        ASSERT_EQ(r.size(), 1u);
        const QSqlRecord &z0 = r[0];
        EXPECT_EQ(z0.value("bIsNA").toInt(), f.bIsNA) << f.na;
        EXPECT_EQ(z0.value("bIsSMSSpare").toInt(), f.bIsSMSSpare) << f.spare;
        // The date may come back with a "T" or a blank between day and time, and with fractions of
        // a second. Both are evened out before comparing.
        EXPECT_EQ(z0.value("PgmDatum").toString().replace('T', ' ').left(19), f.datum);
        // Times of day are stored on 1899-12-30, day zero of OLE dates. Two measurements a day
        // fill MZeit1 and MZeit2, so MZeit3 stays null.
        EXPECT_EQ(z0.value("MZeit2").toString().replace('T', ' ').left(19), "1899-12-30 08:00:00");
        EXPECT_TRUE(z0.value("MZeit3").isNull());
        EXPECT_TRUE(z0.value("FZeit5").isNull());
        EXPECT_EQ(z0.value("FZeit1").toString().replace('T', ' ').left(19), "1899-12-30 08:15:00");
        EXPECT_EQ(z0.value("RegStart").toString().left(10), "2000-01-01");
        EXPECT_EQ(z0.value("RegMode").toInt(), 1);
        EXPECT_EQ(z0.value("TaktEin").toInt(), 12);
        EXPECT_EQ(z0.value("FbWorkDay").toInt(), -1);
        EXPECT_EQ(z0.value("GSM_bAllMobil").toInt(), -1);
    }
}

TEST(PgmSenden, SentTwiceLeavesTheSecondRow) {
    SendeFixture fx;
    SendeWahl w = grundwahl();
    QString meldung;
    ASSERT_EQ(Sende(Komponiere(w), fx.sensor[4711], 4711, kHeute, &meldung),
              SendeErgebnis::Gesendet);
    // The averaging has to change with the cycle: 40 + 20 s is a period of 60 s, for which "1
    // Minute" would be refused.
    w.taktZeile = "40 / 20";
    w.messMittel = "2 Minuten";
    ASSERT_EQ(Sende(Komponiere(w), fx.sensor[4711], 4711, kHeute, &meldung),
              SendeErgebnis::Gesendet);
    const auto r = fx.zeilen(4711);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].value("TaktEin").toInt(), 40);
    // The second sending replaces the row but not the message: both programmings stay queued, in
    // contrast to the single row.
    EXPECT_EQ(GSM_SendQueueCount(), 2);
    EXPECT_TRUE(fx.zeilen(7).empty());
}

TEST(PgmSenden, AddOnFlagOfTheSensorAndItsCaches) {
    // The sensor starts with the opposite add-on flag and with VD set, in the table as well as in
    // the caches. Sending must turn DX round in both places; VD is cleared when the add-on comes
    // and left alone when it goes.
    for (bool dx : {true, false}) {
        SendeFixture fx;
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, QStringLiteral("UPDATE Sensoren SET DX = ?, VD = -1 WHERE ID = ?"),
                      {dx ? 0 : -1, fx.sensor[4711]});
        sensorKanalFlags().bSensorVD.set(4711, true);
        sensorKanalFlags().bSensorDualix.set(4711, !dx);
        SendeWahl w = grundwahl();
        w.dualix = dx;
        QString meldung;
        ASSERT_EQ(Sende(Komponiere(w), fx.sensor[4711], 4711, kHeute, &meldung),
                  SendeErgebnis::Gesendet);
        const QSqlRecord s = fx.sensorZeile(4711);
        EXPECT_EQ(s.value("DX").toInt(), dx ? -1 : 0);
        EXPECT_EQ(s.value("VD").toInt(), dx ? 0 : -1);  // kept without the add-on
        EXPECT_EQ(sensorKanalFlags().bSensorDualix(4711), dx);
        EXPECT_EQ(sensorKanalFlags().bSensorVD(4711), !dx);
        sensorKanalFlags().leeren();
    }
}

TEST(PgmSenden, AllMessagesOrNone) {
    // Tries every shortage from a full queue up to exactly enough room. TaktEin tells the rows
    // apart: 57 is the old programming, 12 the one being sent, so 57 with an unchanged count means
    // that neither side was touched.
    for (int frei = 0; frei <= 6; ++frei) {
        SendeFixture fx;
        fx.programmierung(4711, {{"TaktEin", 57}});
        fx.fuelleWarteschlange(frei);
        const Sendung s = Komponiere(sechsNachrichten());
        ASSERT_EQ(s.warteschlange.size(), 6);
        QString meldung;
        const SendeErgebnis e = Sende(s, fx.sensor[4711], 4711, kHeute, &meldung);
        const auto r = fx.zeilen(4711);
        ASSERT_EQ(r.size(), 1u);
        if (frei == 6) {
            EXPECT_EQ(e, SendeErgebnis::Gesendet);
            EXPECT_EQ(GSM_SendQueueCount(), SMS_QUEUE_CAPACITY);
            // Slots count from 1, so the last six of a full queue are SMS_QUEUE_CAPACITY - 5 to
            // SMS_QUEUE_CAPACITY, in the order composed.
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(GSM_SendSlot(SMS_QUEUE_CAPACITY - 5 + i), s.warteschlange[i]);
            EXPECT_EQ(r[0].value("TaktEin").toInt(), 12);
        } else {
            EXPECT_EQ(e, SendeErgebnis::NichtGesendet) << frei;
            EXPECT_EQ(GSM_SendQueueCount(), SMS_QUEUE_CAPACITY - frei);
            EXPECT_TRUE(meldung.contains("keinen Platz")) << meldung.toStdString();
            EXPECT_EQ(r[0].value("TaktEin").toInt(), 57) << frei;
        }
    }
}

TEST(PgmSenden, QueueRefusingOneRecordTakesTheOthersBack) {
    SendeFixture fx;
    fx.programmierung(4711, {{"TaktEin", 57}});
    QString meldung;
    // The queue takes three records, then refuses one that is no SMS.
    const QStringList saetze{kNr + ",R", kNr + ",S", kNr + ",T", "keine Nummer,X"};
    EXPECT_FALSE(Einreihen(saetze));
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    int belegt = 0;
    // The same three records without the bad one go in, which shows that it was the fourth that
    // made the first call fail and empty the queue again.
    EXPECT_TRUE(Einreihen(saetze.mid(0, 3), &belegt));
    EXPECT_EQ(belegt, 3);
}

TEST(PgmSenden, AFailingInsertKeepsTheOldRowAndQueuesNothing) {
    SendeFixture fx;
    fx.programmierung(4711, {{"TaktEin", 57}});
    QSqlQuery q(dbMain());
    // The trigger stops inserts but lets a DELETE through. ABORT undoes just the failing statement
    // and leaves an open transaction open, so an old row already removed would come back only
    // through a rollback.
    ASSERT_TRUE(SqlAusfuehren(q, QStringLiteral("CREATE TRIGGER nein BEFORE INSERT ON VL_PGM "
                                                "BEGIN SELECT RAISE(ABORT, 'nein'); END")));
    QString meldung;
    EXPECT_EQ(Sende(Komponiere(sechsNachrichten()), fx.sensor[4711], 4711, kHeute, &meldung),
              SendeErgebnis::NichtGesendet);
    EXPECT_TRUE(meldung.contains("nicht gesendet")) << meldung.toStdString();
    const auto r = fx.zeilen(4711);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].value("TaktEin").toInt(), 57);
    EXPECT_EQ(GSM_SendQueueCount(), 0);
}

TEST(PgmSenden, SettingsReportIsQueuedAndNotRecorded) {
    SendeFixture fx;
    SendeWahl w = grundwahl();
    w.officeInfo = true;
    QString meldung;
    // Gesendet here means queued; it does not imply that a row was written.
    EXPECT_EQ(Sende(Komponiere(w), fx.sensor[4711], 4711, kHeute, &meldung),
              SendeErgebnis::Gesendet);
    EXPECT_EQ(GSM_SendQueueCount(), 1);
    EXPECT_TRUE(fx.zeilen(4711).empty());
}

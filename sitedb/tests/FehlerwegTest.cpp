// The error path of the data layer as a user meets it: a statement the
// database refuses and a message log that cannot be written each reach the
// user once, clearly, and change nothing else.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSqlQuery>
#include <QtGlobal>

#include "DatenbankTestHilfen.h"
#include "platform/TextLog.h"
#include "platform/ui/Ui.h"
#include "sitedb/AktAuswahl.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Datumsfeld.h"
#include "sitedb/Loeschen.h"
#include "sitedb/Sensoren.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/TempAppDir.h"

namespace {

using dbtest::LogMitschnitt;

class FehlerwegTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(app.isValid());
        AktAuswahl_Leeren();
    }
    void TearDown() override {
        setDeleteValuesDialogRunner({});
        platform::setLogFailureHandler({});
        AktAuswahl_Leeren();
    }

    testsupport::TempAppDir app;
    testsupport::ScopedNow uhr{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices dienste;
    FixtureDb db;
};

TEST_F(FehlerwegTest, VerweigerteAnweisungErreichtDenBenutzerEinmal) {
    for (const char *t : {"2020-03-01 10:00:00", "2020-06-15 12:30:00", "2021-01-01 00:00:00"})
        db.insert("SensorMW", {{"Sensor_ID", 1}, {"Datum", t}});
    ASSERT_TRUE(dbtest::ausfuehren("CREATE TEMP TRIGGER stoerung BEFORE DELETE ON SensorMW "
                                   "BEGIN SELECT RAISE(ABORT, 'Platte voll'); END"));
    const auto vorher = dbtest::alleInhalte();
    setDeleteValuesDialogRunner([](Dlg_DeleteValues &d) {
        d.dtpStart()->setDate(QDate(2020, 1, 1));
        d.dtpEnd()->setDate(QDate(2020, 12, 31));
        d.btnDelete()->click();
    });
    ui.answer(platform::ID_YES);

    LogMitschnitt log;
    Zeige_DeleteValues(true);

    // The question and the one error with the database's reason.
    const auto boxen = ui.messages();
    ASSERT_EQ(boxen.size(), 2u);
    int fehler = 0;
    for (const auto &b : boxen)
        fehler += b.text.contains(QStringLiteral("nicht gelöscht")) ? 1 : 0;
    EXPECT_EQ(fehler, 1);
    EXPECT_TRUE(boxen[1].text.contains(QStringLiteral("Platte voll")))
        << boxen[1].text.toStdString();
    // Logged once, with the statement that failed.
    ASSERT_EQ(log.zeilen.size(), 1) << log.zeilen.join('\n').toStdString();
    EXPECT_TRUE(log.zeilen[0].contains(QStringLiteral("Platte voll")));
    EXPECT_TRUE(log.zeilen[0].contains(QStringLiteral("DELETE FROM SensorMW")));
    EXPECT_EQ(dbtest::alleInhalte(), vorher);
}

TEST_F(FehlerwegTest, UnbeschreibbaresProtokollErreichtDenBenutzerEinmal) {
    // The log's place is taken by a folder: no line can be appended.
    ASSERT_FALSE(app.writeFile(QStringLiteral("GSM_Msg.Log/x"), "x").isEmpty());
    QStringList gemeldet;
    platform::setLogFailureHandler([&](const QString &pfad, const QString &grund) {
        gemeldet << pfad;
        EXPECT_FALSE(grund.isEmpty());
    });
    db.addSensor(4711, QStringLiteral("0171 1"));
    db.addSensor(4712, QStringLiteral("0171 2"));

    bool ok1 = false, ok2 = false;
    const qint32 id1 = Get_SensorID(4711, QStringLiteral("0172 1"), &ok1);
    const qint32 id2 = Get_SensorID(4712, QStringLiteral("0172 2"), &ok2);

    EXPECT_EQ(gemeldet, QStringList{app.filePath(QStringLiteral("GSM_Msg.Log"))});
    EXPECT_TRUE(ui.messages().empty());
    // The phones are stored as without the log.
    EXPECT_TRUE(ok1 && ok2);
    EXPECT_NE(id1, 0);
    EXPECT_NE(id2, 0);
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec("SELECT Serial, Telefon FROM Sensoren ORDER BY Serial"));
    QStringList zeilen;
    while (q.next())
        zeilen << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    EXPECT_EQ(zeilen, (QStringList{"4711=0172 1", "4712=0172 2"}));
    EXPECT_EQ(Akt_Telefon, QStringLiteral("0172 2"));
}

}  // namespace

// The error path of the data layer as a user meets it: a statement the
// database refuses and a message log that cannot be written each reach the
// user once, clearly, and change nothing else.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QtGlobal>

#include "DatenbankTestHilfen.h"
#include "platform/TextLog.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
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
        auswahl().leeren();
    }
    void TearDown() override {
        platform::setLogFailureHandler({});
        auswahl().leeren();
    }

    testsupport::TempAppDir app;
    testsupport::ScopedNow uhr{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices dienste;
    FixtureDb db;
};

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
    const SensorEintrag zwei = Get_SensorEintrag(4712, QStringLiteral("0172 2"), &ok2);
    const qint32 id2 = zwei.id;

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
    EXPECT_EQ(zwei.telefon, QStringLiteral("0172 2"));
}

}  // namespace

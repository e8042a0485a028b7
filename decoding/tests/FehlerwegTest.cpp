// The decoders' one error path: a database that refuses to store and a text
// log that cannot be written each reach the user once, and nothing else
// changes.
#include "SduTestUtil.h"

#include <QDir>
#include <QFileInfo>

#include "decoding/LKS.h"
#include "platform/TextLog.h"

using namespace sdutest;

namespace {

class FehlerwegTest : public SduTest {
protected:
    void SetUp() override {
        SduTest::SetUp();
        // What the program shows the user when a log cannot be written.
        platform::setLogFailureHandler([this](const QString &pfad, const QString &grund) {
            logFehler << QFileInfo(pfad).fileName();
            EXPECT_FALSE(grund.isEmpty());
        });
    }
    void TearDown() override {
        platform::setLogFailureHandler({});
        SduTest::TearDown();
    }

    // Makes the log `name` in the program folder a folder: it cannot be
    // appended to.
    void unbeschreibbar(const QString &name) { ASSERT_TRUE(QDir(app.path()).mkdir(name)); }

    QStringList logFehler;
};

TEST_F(FehlerwegTest, UnwritableForwardLogIsReportedOnceWhileReadingsAreStoredAndForwarded) {
    db.addSensor(1234, sender());
    ASSERT_TRUE(Weiterleitung_Schreiben(1, 1234, QStringLiteral("01711234567")));
    unbeschreibbar(QStringLiteral("GSM_Msg.Log"));
    Messblock a, b;
    b.mwIndex = 2;

    Dekodiere_SDU(sensorNachricht(sender(), {a.text(), b.text()}));

    EXPECT_EQ(logFehler, QStringList{QStringLiteral("GSM_Msg.Log")});
    EXPECT_EQ(anzahl("SensorMW"), 2);
    EXPECT_EQ(GSM_SendQueueCount(), 2);
    EXPECT_TRUE(meldungen().isEmpty());
}

TEST_F(FehlerwegTest, UnwritableLKSLogbookIsReportedOnceWhileTheAnalysisRuns) {
    unbeschreibbar(QStringLiteral("LKS-Logbuch.txt"));
    lksZustand().LKS_AnalyseAktuell = 0;

    LKS_Analyse();  // no stations: two lines for the logbook
    LKS_Reaktion();

    EXPECT_EQ(logFehler, QStringList{QStringLiteral("LKS-Logbuch.txt")});
    EXPECT_EQ(lksZustand().LKS_AnalyseAktuell, -1);
    EXPECT_EQ(lksZustand().LKS_Stationen[0][0], -1);
    EXPECT_TRUE(meldungen().isEmpty());
    EXPECT_EQ(GSM_SendQueueCount(), 0);
}

// A database that refuses every insert: each block of the message is
// reported once, with its own serial, and nothing of it is stored, logged or
// forwarded.
TEST_F(FehlerwegTest, RefusingDatabaseIsReportedOncePerBlock) {
    ASSERT_TRUE(Weiterleitung_Schreiben(1, 1234, QStringLiteral("01711234567")));
    ASSERT_TRUE(schreibeKonsFak(4321));
    const Abweisung sensoren("BEFORE INSERT ON Sensoren");
    ASSERT_TRUE(sensoren.ok());
    const QStringList vorher = inhalt();
    Messblock m;
    Statistikblock s;
    s.serial = QStringLiteral("004321");

    Dekodiere_SDU(sensorNachricht(sender(), {m.text(), s.mitAnhang()}));

    EXPECT_EQ(meldungen(),
              (QStringList{Meldung_Bauen(21, einschub(QStringLiteral("001234"))).text,
                           Meldung_Bauen(23, einschub(QStringLiteral("004321"))).text}));
    EXPECT_EQ(inhalt(), vorher);
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(app.filePath(QStringLiteral("GSM_Msg.Log"))));
    EXPECT_TRUE(logFehler.isEmpty());
}

// A block refused after it added its new sensor leaves no sensor behind; the
// next block of the same message adds the sensor again and stores its
// reading under it.
TEST_F(FehlerwegTest, SensorOfARefusedBlockIsAddedAgainByTheNextBlock) {
    const Abweisung erste("BEFORE INSERT ON SensorMW WHEN NEW.MWIndex = 1");
    ASSERT_TRUE(erste.ok());
    Messblock m1;
    m1.mwIndex = 1;
    Messblock m2 = m1;
    m2.mwIndex = 2;
    m2.minute = 45;

    Dekodiere_SDU(sensorNachricht(sender(), {m1.text(), m2.text()}));

    EXPECT_EQ(meldungen(), QStringList{Meldung_Bauen(21, einschub(QStringLiteral("001234"))).text});
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT s.Serial, m.MWIndex FROM SensorMW AS m "
                                      "INNER JOIN Sensoren AS s ON s.ID = m.Sensor_ID")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1234);
    EXPECT_EQ(q.value(1).toInt(), 2);
    EXPECT_FALSE(q.next());
    EXPECT_EQ(anzahl("Sensoren"), 1);
}

}  // namespace

// A received message is stored in one transaction with its receipt: taken a
// second time it is only removed; read in again from the log it is decoded
// again; a block the database refuses leaves the others stored; forwards go
// through the outbox; a commit that fails keeps the record for a later try.
#include "EndToEndSupport.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "decoding/LogImport.h"
#include "decoding/Nachrichtenempfang.h"
#include "decoding/Weiterleitungsweg.h"
#include "sitedb/Empfang.h"
#include "sitedb/Importsperre.h"
#include "testsupport/FakeProgress.h"

using namespace e2e;

namespace {

class EmpfangTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(anlage.ok); }

    // The record as the driver queues it.
    static QString satz(const SimSms &n) { return n.sdu() + QLatin1Char(',') + n.zeit + ",x"; }

    int zeilen(const char *tabelle) { return anlage.db.count(QLatin1String(tabelle)); }

    bool sql(const QString &text) {
        QSqlQuery q(dbMain());
        return q.exec(text);
    }

    Anlage anlage;
    MainLoop loop;
    const LaufendesModem modem{loop};
};

TEST_F(EmpfangTest, AMessageIsStoredOnceAndReadInAgainOnPurpose) {
    const SimSms n = standardNachrichten()[0];  // two readings and statistics
    const QString record = satz(n);
    ASSERT_TRUE(GSM_PutRcvQueue(record));
    ASSERT_TRUE(GSM_PutRcvQueue(record));

    EXPECT_TRUE(loop.receiveStep());
    EXPECT_EQ(zeilen("SensorMW"), 2);
    EXPECT_EQ(zeilen("SensorStat"), 1);
    EXPECT_EQ(zeilen("SMS_Empfang"), 1);
    EXPECT_TRUE(Empfang_Bekannt(GSM_MessageKey(record)));
    EXPECT_EQ(GSM_SendQueueCount(), 2);  // the forwards of both readings

    MainFlags.bNeueDaten = false;
    EXPECT_FALSE(loop.receiveStep()) << "the same message again";
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    EXPECT_EQ(zeilen("SensorMW"), 2);
    EXPECT_EQ(GSM_SendQueueCount(), 2);
    EXPECT_FALSE(MainFlags.bNeueDaten);
    EXPECT_EQ(loop.smsCount(), 1);

    ASSERT_TRUE(GSM_PutRcvQueue(record, GSM_ReadAgainKey(record)));
    EXPECT_TRUE(loop.receiveStep());
    EXPECT_EQ(zeilen("SensorMW"), 4);
    EXPECT_EQ(zeilen("SMS_Empfang"), 2);
    EXPECT_EQ(GSM_SendQueueCount(), 4);
    EXPECT_EQ(zeilen("SMS_Ausgang"), 0);
    EXPECT_TRUE(anlage.ui.messageTexts().isEmpty());
}

// While an import holds its transaction, the receive step takes no message:
// it stays queued and is stored by the first step after the import.
TEST_F(EmpfangTest, NoMessageIsTakenWhileAnImportRuns) {
    ASSERT_TRUE(GSM_PutRcvQueue(satz(standardNachrichten()[0])));
    {
        const Importsperre sperre;
        EXPECT_FALSE(loop.receiveStep());
        EXPECT_EQ(GSM_RcvQueueCount(), 1);
        EXPECT_EQ(zeilen("SensorMW"), 0);
    }
    EXPECT_TRUE(loop.receiveStep());
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    EXPECT_EQ(zeilen("SensorMW"), 2);
}

// A message from the modem is logged, stored, and not taken again when the
// modem lists it once more; read in again from the log it is decoded again
// (the user deleted its values, say), and once more on a second import.
TEST_F(EmpfangTest, TheLogIsReadInAgainWhateverTheReceipts) {
    testsupport::FakeProgress fortschritt;
    const SimSms n = standardNachrichten()[1];  // one reading of the new sensor
    const auto vomModem = [&] {
        QString kopf = QStringLiteral("2,0,26");
        QString pdu = n.pdu();
        EXPECT_TRUE(GSM_LogReceived(kopf, pdu));
        return GSM_DecodePdu(kopf, pdu, false);
    };
    EXPECT_EQ(vomModem(), PduDecodeResult::Queued);
    EXPECT_TRUE(loop.receiveStep());
    EXPECT_EQ(vomModem(), PduDecodeResult::AlreadyReceived);
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    EXPECT_EQ(zeilen("SensorMW"), 1);

    for (int import = 1; import <= 2; ++import) {
        Dekodiere_LogDatei(Programm.sAppPath + QStringLiteral("SMS Receive.txt"));
        while (loop.receiveStep()) {
        }
    }
    EXPECT_EQ(zeilen("SensorMW"), 1 + 2 * 2);
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
}

// The second reading cannot be stored: it leaves nothing, its message box
// comes once the record has left the queue, and the rest of the message is
// kept with the receipt.
TEST_F(EmpfangTest, ARefusedBlockLeavesTheOthersStored) {
    ASSERT_TRUE(sql(QStringLiteral("CREATE TRIGGER nein BEFORE INSERT ON SensorMW "
                                   "WHEN NEW.MWIndex = 2 BEGIN SELECT RAISE(ABORT, 'nein'); END")));
    const SimSms n = standardNachrichten()[0];
    ASSERT_TRUE(GSM_PutRcvQueue(satz(n)));
    // Records still queued when the box comes up.
    struct ZaehlendeUi : testsupport::FakeUi {
        int wartend = -1;
        int msgBox(const QString &text, int style, const QString &title) override {
            wartend = GSM_RcvQueueCount();
            return FakeUi::msgBox(text, style, title);
        }
    } ui;
    platform::Ui *vorher = platform::setUi(&ui);

    EXPECT_TRUE(loop.receiveStep());
    platform::setUi(vorher);
    EXPECT_EQ(zeilen("SensorMW"), 1);
    EXPECT_EQ(zeilen("SensorStat"), 1);
    EXPECT_EQ(zeilen("SMS_Empfang"), 1);
    EXPECT_EQ(GSM_SendQueueCount(), 1);
    ASSERT_EQ(ui.messageTexts().size(), 1);
    EXPECT_EQ(ui.wartend, 0);
}

// The table reads through a connection of its own: refreshed after an
// office-info block, it finds the block's programming record, as it reads
// only once the receive transaction is committed; while a cell is being
// edited it is left alone.
TEST_F(EmpfangTest, TheTableRefreshedAfterAnOfficeInfoBlockSeesItsRow) {
    struct Tabelle : testsupport::ScopedFakeMainServices {
        QString pfad;
        QList<int> gesehen;  // the programming records found at each refresh
        void refreshData() override {
            FakeMainServices::refreshData();
            const QString name = QStringLiteral("eigene_verbindung_der_tabelle");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(pfad);
                QSqlQuery q(db);
                if (db.open() && q.exec(QStringLiteral("SELECT COUNT(*) FROM VL_PGM")) && q.next())
                    gesehen << q.value(0).toInt();
                else
                    gesehen << -1;
            }
            QSqlDatabase::removeDatabase(name);
        }
    };
    const SimSms office = standardNachrichten()[2];
    for (const bool bearbeitung : {false, true}) {
        SCOPED_TRACE(bearbeitung ? "a cell is being edited" : "no cell edited");
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM VL_PGM")));
        Tabelle tabelle;
        tabelle.pfad = anlage.db.path();
        tabelle.gridEditActive = bearbeitung;
        // Read in again, so that the same message is stored each time.
        ASSERT_TRUE(GSM_PutRcvQueue(satz(office), GSM_ReadAgainKey(satz(office))));

        EXPECT_TRUE(loop.receiveStep());
        EXPECT_EQ(zeilen("VL_PGM"), 1);
        EXPECT_EQ(tabelle.gesehen, bearbeitung ? QList<int>{} : QList<int>{1});
    }
}

// Forwards written with a message that was committed before the program
// stopped are queued by the next run's first step.
TEST_F(EmpfangTest, ForwardsLeftInTheOutboxAreQueuedByTheNextRun) {
    ASSERT_TRUE(Ausgang_Eintragen(QStringLiteral("491717654321,Nr=1")));
    ASSERT_TRUE(Ausgang_Eintragen(QStringLiteral("kein-nummer")));
    MainLoop neu;
    const LaufendesModem modemNeu(neu);
    EXPECT_FALSE(neu.receiveStep());
    ASSERT_EQ(GSM_SendQueueCount(), 1);
    EXPECT_EQ(GSM_SendSlot(1), QStringLiteral("491717654321,Nr=1"));
    EXPECT_EQ(zeilen("SMS_Ausgang"), 0);
}

// A commit the database refuses (here a deferred foreign key) leaves nothing
// of the message and keeps its record; after the last try the record goes.
TEST_F(EmpfangTest, AFailedCommitKeepsTheRecordForLaterTries) {
    ASSERT_TRUE(sql(QStringLiteral("CREATE TABLE Verweis (Ziel INTEGER REFERENCES Sensoren(ID) "
                                   "DEFERRABLE INITIALLY DEFERRED)")));
    ASSERT_TRUE(sql(QStringLiteral("CREATE TRIGGER faul AFTER INSERT ON SMS_Empfang BEGIN "
                                   "INSERT INTO Verweis VALUES (999999); END")));
    const std::vector<SimSms> n = standardNachrichten();
    ASSERT_TRUE(GSM_PutRcvQueue(satz(n[1])));
    ASSERT_TRUE(GSM_PutRcvQueue(satz(n[2])));

    for (int versuch = 1; versuch < kEmpfangVersuche; ++versuch) {
        EXPECT_FALSE(loop.receiveStep());
        EXPECT_EQ(GSM_RcvQueueCount(), 2);
        EXPECT_EQ(zeilen("SensorMW"), 0);
        EXPECT_EQ(zeilen("SMS_Empfang"), 0);
    }
    EXPECT_TRUE(loop.receiveStep());
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
    EXPECT_EQ(zeilen("SensorMW"), 0);

    ASSERT_TRUE(sql(QStringLiteral("DROP TRIGGER faul")));
    EXPECT_TRUE(loop.receiveStep());
    EXPECT_EQ(GSM_RcvQueueCount(), 0);
    EXPECT_EQ(zeilen("VL_PGM"), 1);
    EXPECT_EQ(zeilen("SMS_Empfang"), 1);
}

}  // namespace

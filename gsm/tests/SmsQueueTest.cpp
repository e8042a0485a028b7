// Send and receive queues, their mirror files, the SIM deletion flags and
// the SMS logs.
#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GsmTestSupport.h"
#include "gsm/Driver.h"
#include "platform/KillPoint.h"
#include "platform/ProgramLock.h"
#include "sitedb/Globals.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedNow.h"

using namespace gsmtest;

namespace {

QString rcvMirrorName() {
    return QFileInfo(GSM_RcvQueueFile()).fileName();
}

QStringList takeAllRcv() {
    QStringList out;
    while (GSM_RcvQueueCount() > 0)
        out << GSM_GetRcvMsg();
    return out;
}

// --- send queue --------------------------------------------------------------

struct SendCase {
    const char *record;
    bool queued;
    const char *stored;
};

TEST(SendQueue, AcceptsAndRefusesRecords) {
    const QString longText(161, QLatin1Char('x'));
    const QString longEuro = QString(80, QChar(0x20AC)) + QLatin1Char('x');  // 161 septets
    const QString data140 = QStringLiteral("01") + QString(278, QLatin1Char('A'));
    const QString data141 = QStringLiteral("01") + QString(280, QLatin1Char('A'));
    struct {
        QString record;
        bool queued;
        QString stored;
    } cases[] = {
        {QStringLiteral("491711234567,Nr=12 ok"), true, QStringLiteral("491711234567,Nr=12 ok")},
        {QStringLiteral("+49 171 1234567,B"), true, QStringLiteral("491711234567,B")},
        {QStringLiteral("4930,0102A0"), true, QStringLiteral("4930,0102A0")},
        {QStringLiteral("4930,a,b,c"), true, QStringLiteral("4930,a,b,c")},
        {QStringLiteral("4930,") + QString(160, QLatin1Char('x')), true,
         QStringLiteral("4930,") + QString(160, QLatin1Char('x'))},
        {QStringLiteral("4930,") + data140, true, QStringLiteral("4930,") + data140},
        {QStringLiteral("4930,") + QString(80, QChar(0x20AC)), true,
         QStringLiteral("4930,") + QString(80, QChar(0x20AC))},
        {QStringLiteral("4930,") + data140 + QLatin1Char('A'), false, QString()},
        {QStringLiteral("4930"), false, QString()},
        {QStringLiteral(",text"), false, QString()},
        {QStringLiteral("4930\"\r\nAT+CMGD=1,x"), false, QString()},
        {QStringLiteral("0171abc,x"), false, QString()},
        {QStringLiteral("4930,") + longText, false, QString()},
        {QStringLiteral("4930,") + longEuro, false, QString()},
        {QStringLiteral("4930,") + data141, false, QString()},
    };
    for (const auto &c : cases) {
        GsmFixture f;
        EXPECT_EQ(GSM_SendSMS(c.record), c.queued) << qPrintable(c.record);
        EXPECT_EQ(GSM_SendQueueCount(), c.queued ? 1 : 0) << qPrintable(c.record);
        EXPECT_EQ(GSM_SendSlot(1), c.stored) << qPrintable(c.record);
    }
}

TEST(SendQueue, FullQueueRefusesTheNextRecord) {
    GsmFixture f;
    for (int i = 0; i < SMS_QUEUE_CAPACITY; ++i)
        ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4930,%1").arg(i)));
    EXPECT_FALSE(GSM_SendSMS(QStringLiteral("4930,late")));
    EXPECT_EQ(GSM_SendQueueCount(), SMS_QUEUE_CAPACITY);
    EXPECT_EQ(GSM_SendSlot(SMS_QUEUE_CAPACITY), QStringLiteral("4930,997"));
    EXPECT_TRUE(GSM_SendSlot(SMS_QUEUE_CAPACITY + 1).isEmpty());
}

// An LKS station gets "D" and later "B": they must leave in that order, also
// when the "D" is being sent while the "B" is queued and an earlier record
// has left in between.
TEST(SendQueue, RecordsLeaveInTheOrderTheyCame) {
    GsmQueueState &Queues = gsm::driver().Queues;
    GsmFixture f;
    gsm::driver().Gsm.RegState = GSM_REG_HOME;
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4930,first")));
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4931,D")));
    ASSERT_TRUE(GSM_SendNextFromQueue());
    EXPECT_EQ(Queues.iCurSendSlot, 1);
    ASSERT_TRUE(GSM_RemoveSendSlot(Queues.iCurSendSlot));  // "first" accepted
    ASSERT_TRUE(GSM_SendNextFromQueue());                  // "D" on its way
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4931,B")));
    EXPECT_EQ(sendRecords(), (QStringList{QStringLiteral("4931,D"), QStringLiteral("4931,B")}));
    ASSERT_TRUE(GSM_RemoveSendSlot(Queues.iCurSendSlot));
    EXPECT_EQ(sendRecords(), QStringList{QStringLiteral("4931,B")});
}

TEST(SendQueue, SendStepNeedsRegistration) {
    struct {
        GsmRegState reg;
        bool sends;
    } cases[] = {{GSM_REG_UNKNOWN, false},
                 {GSM_REG_NOT_REGISTERED, false},
                 {GSM_REG_HOME, true},
                 {GSM_REG_ROAMING, true}};
    for (const auto &c : cases) {
        GsmFixture f;
        EXPECT_TRUE(GSM_SendSMS(QStringLiteral("4930,A")));
        gsm::driver().Gsm.RegState = c.reg;
        EXPECT_EQ(GSM_SendNextFromQueue(), c.sends) << c.reg;
        EXPECT_EQ(f.link.writes.isEmpty(), !c.sends) << c.reg;
        EXPECT_EQ(GSM_SendQueueCount(), 1) << "the record stays until the modem accepts it";
    }
}

TEST(SendQueue, PayloadDecidesDataOrText) {
    struct {
        const char *payload;
        const char *dcs;
    } cases[] = {
        {"0102", "F5"}, {"00FF", "F5"}, {"02AB", "F2"}, {"Nr=5", "F2"}, {"01 Alarm", "F5"}};
    for (const auto &c : cases) {
        GsmFixture f;
        gsm::driver().Gsm.RegState = GSM_REG_HOME;
        EXPECT_TRUE(GSM_SendSMS(QStringLiteral("4930,") + QLatin1String(c.payload)));
        EXPECT_TRUE(GSM_SendNextFromQueue());
        const QByteArray pdu = f.link.writes.value(f.link.writes.size() - 1);
        EXPECT_TRUE(pdu.startsWith(QByteArray("110004919403") + "00" + c.dcs))
            << c.payload << " " << pdu.constData();
    }
}

TEST(SendQueue, EmptyQueueSendsNothing) {
    GsmFixture f;
    gsm::driver().Gsm.RegState = GSM_REG_HOME;
    EXPECT_FALSE(GSM_SendNextFromQueue());
    EXPECT_TRUE(f.link.written.isEmpty());
}

// A mirror file edited by hand may hold a number the encoder refuses; that
// record must not block the records behind it.
TEST(SendQueue, RefusedRecordFromTheMirrorDoesNotBlockTheQueue) {
    GsmFixture f;
    f.dir.writeFile(QStringLiteral("SMS Send.tmp"), "49 17x,bad\r\n4930,good\r\n");
    GSM_LoadQueues();
    gsm::driver().Gsm.RegState = GSM_REG_HOME;
    ASSERT_TRUE(GSM_SendNextFromQueue());
    EXPECT_EQ(sendRecords(), QStringList{QStringLiteral("4930,good")});
    EXPECT_EQ(gsm::driver().Queues.iCurSendSlot, 1);
}

// A keyed record that leaves the queue leaves its key behind as sent, in the
// same append as its take line; the key loads back as a key and no record
// (neither counted nor sent), and once it is let go the file is written
// whole without it. A record whose key was let go while it waited leaves
// nothing. A file of the earlier version (keyed records, take lines) loads
// as before, and a key line cut short before its blank is no record.
TEST(SendQueue, AKeyLeftBehindStaysInTheFileUntilItIsLetGo) {
    GsmFixture f;
    gsm::driver().Gsm.RegState = GSM_REG_HOME;
    f.dir.writeFile(QStringLiteral("SMS Send.tmp"), "\\kW1/aaaa 4930,Nr=1\\n\r\n"
                                                    "4931,plain\r\n"
                                                    "\\kW2/bbbb 4932,Nr=2\r\n"
                                                    "\\d\r\n"
                                                    "\\kW9/cut");
    GSM_LoadQueues();
    EXPECT_EQ(sendRecords(), (QStringList{"4931,plain", "4932,Nr=2"}));
    EXPECT_EQ(GSM_SendKeys().waiting, QStringList{"W2/bbbb"});
    EXPECT_TRUE(GSM_SendKeys().sent.isEmpty());

    ASSERT_TRUE(GSM_RemoveSendSlot(1));  // "plain" sent: no key
    const QByteArray ganz = "\\kW2/bbbb 4932,Nr=2\r\n";
    EXPECT_EQ(f.dir.readFile(QStringLiteral("SMS Send.tmp")), ganz);
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4933,Nr=3"), QStringLiteral("W3/cccc")));
    ASSERT_TRUE(GSM_RemoveSendSlot(1));  // W2 sent: its key stays
    EXPECT_EQ(f.dir.readFile(QStringLiteral("SMS Send.tmp")),
              ganz + "\\kW3/cccc 4933,Nr=3\r\n\\kW2/bbbb \r\n\\d\r\n");

    GSM_LoadQueues();
    EXPECT_EQ(sendRecords(), QStringList{"4933,Nr=3"});
    EXPECT_EQ(GSM_SendKeys().waiting, QStringList{"W3/cccc"});
    EXPECT_EQ(GSM_SendKeys().sent, QStringList{"W2/bbbb"});
    GSM_LetSendKeysGo({QStringLiteral("W3/cccc")});  // its owner needs it no more
    ASSERT_TRUE(GSM_SendNextFromQueue());
    EXPECT_EQ(gsm::driver().Queues.iCurSendSlot, 1);
    ASSERT_TRUE(GSM_RemoveSendSlot(1));
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    EXPECT_FALSE(GSM_SendNextFromQueue());
    EXPECT_EQ(f.dir.readFile(QStringLiteral("SMS Send.tmp")), QByteArray("\\kW2/bbbb \r\n"));

    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4934,x")));
    GSM_LetSendKeysGo({QStringLiteral("W2/bbbb"), QStringLiteral("W7/none")});
    EXPECT_TRUE(GSM_SendKeys().sent.isEmpty());
    EXPECT_EQ(f.dir.readFile(QStringLiteral("SMS Send.tmp")), QByteArray("4934,x\r\n"));
    ASSERT_TRUE(GSM_RemoveSendSlot(1));
    EXPECT_FALSE(QFile::exists(GSM_SendQueueFile()));
}

// --- receive queue -----------------------------------------------------------

TEST(RcvQueue, OldestRecordFirstAndTheRestMovesUp) {
    GsmFixture f;
    ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("4930,01,240101000000,a")));
    ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("4931,02,240101000000,b")));
    ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("4932,03,240101000000,c")));
    EXPECT_EQ(GSM_RcvQueueCount(), 3);
    EXPECT_EQ(GSM_GetRcvMsg(), QStringLiteral("4930,01,240101000000,a"));
    EXPECT_EQ(GSM_RcvQueueCount(), 2);
    EXPECT_EQ(GSM_GetRcvMsg(), QStringLiteral("4931,02,240101000000,b"));
    EXPECT_TRUE(QFile::exists(GSM_RcvQueueFile()));
    EXPECT_EQ(GSM_GetRcvMsg(), QStringLiteral("4932,03,240101000000,c"));
    EXPECT_FALSE(QFile::exists(GSM_RcvQueueFile())) << "no record left, no mirror file";
    EXPECT_TRUE(GSM_GetRcvMsg().isEmpty());
}

TEST(RcvQueue, FullQueueRefusesAndLeavesTheSimSlot) {
    GsmFixture f;
    for (int i = 0; i < SMS_QUEUE_CAPACITY; ++i)
        ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("4930,%1").arg(i)));
    EXPECT_FALSE(GSM_PutRcvQueue(QStringLiteral("4930,late")));
    EXPECT_EQ(GSM_DecodePdu(QStringLiteral("5,0,26"),
                            dataPdu(QStringLiteral("4930"), QStringLiteral("01")), false),
              PduDecodeResult::NotQueued);
    EXPECT_FALSE(gsm::driver().Queues.bSimDelete[5]);
    EXPECT_EQ(GSM_RcvQueueCount(), SMS_QUEUE_CAPACITY);
}

// --- mirror files ------------------------------------------------------------

TEST(Mirror, FilesHoldOneRecordPerLineInOrder) {
    GsmFixture f;
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4930,0102")));
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4931,Nr=7")));
    ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("4930,41,240315143005,A")));
    ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("4931,42,240315143006,B")));
    EXPECT_EQ(f.dir.readFile(QStringLiteral("SMS Send.tmp")),
              QByteArray("4930,0102\r\n4931,Nr=7\r\n"));
    EXPECT_EQ(f.dir.readFile(rcvMirrorName()),
              QByteArray("4930,41,240315143005,A\r\n4931,42,240315143006,B\r\n"));
    EXPECT_TRUE(rcvMirrorName().endsWith(QLatin1String(" SMS Receive.tmp")));
}

// A restart (the queues read back from their files) finds every record, in
// order; switching the modem off and on does not touch the queues.
TEST(Mirror, RestartFindsEveryQueuedRecordInOrder) {
    GsmFixture f;
    const QStringList sends{QStringLiteral("4930,D"), QStringLiteral("4930,B"),
                            QStringLiteral("4931,0102")};
    const QStringList rcvs{QStringLiteral("4930,41,240315143005,A"),
                           QStringLiteral("4931,42,240315143006,B")};
    for (const QString &r : sends)
        ASSERT_TRUE(GSM_SendSMS(r));
    for (const QString &r : rcvs)
        ASSERT_TRUE(GSM_PutRcvQueue(r));

    GSM_LoadQueues();

    EXPECT_EQ(sendRecords(), sends);
    EXPECT_EQ(takeAllRcv(), rcvs);
}

// The first use of a queue in a run reads its file; records queued before the
// program folder was known follow the records of the file.
TEST(Mirror, FirstUseReadsTheFileBeforeAnythingIsWritten) {
    GsmFixture f;
    const QString appPath = Programm.sAppPath;
    Programm.sAppPath.clear();
    GSM_LoadQueues();
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4930,early")));
    Programm.sAppPath = appPath;
    f.dir.writeFile(QStringLiteral("SMS Send.tmp"), "4931,older\r\n");
    f.dir.writeFile(rcvMirrorName(), "4931,41,240315143005,A\r\n");

    EXPECT_EQ(GSM_RcvQueueCount(), 1);
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4932,late")));
    EXPECT_EQ(sendRecords(),
              (QStringList{QStringLiteral("4931,older"), QStringLiteral("4930,early"),
                           QStringLiteral("4932,late")}));
    EXPECT_EQ(f.dir.readFile(QStringLiteral("SMS Send.tmp")),
              QByteArray("4931,older\r\n4930,early\r\n4932,late\r\n"));
}

// Texts may hold line breaks (the forward texts do) and backslashes; each
// record still comes back whole.
TEST(Mirror, RecordsWithLineBreaksComeBackWhole) {
    GsmFixture f;
    const QString text = QStringLiteral("4930,Nr=12\nDC1=1,50 V\\x\r");
    const QString rcv = QStringLiteral("4930,0A0D,240315143005,\n\r\\");
    ASSERT_TRUE(GSM_SendSMS(text));
    ASSERT_TRUE(GSM_PutRcvQueue(rcv));
    GSM_LoadQueues();
    EXPECT_EQ(sendRecords(), QStringList{text});
    EXPECT_EQ(GSM_RcvQueueCount(), 1);
    EXPECT_EQ(GSM_GetRcvMsg(), rcv);
}

TEST(Mirror, LoadSkipsBlankLinesAndStopsAtCapacity) {
    GsmFixture f;
    QByteArray bytes = "\r\n4930,a\r\n   \r\n\r\n4930,b\n";
    for (int i = 0; i < SMS_QUEUE_CAPACITY + 5; ++i)
        bytes += "4931,x\r\n";
    f.dir.writeFile(rcvMirrorName(), bytes);
    GSM_LoadQueues();
    EXPECT_EQ(GSM_RcvQueueCount(), SMS_QUEUE_CAPACITY);
    EXPECT_EQ(GSM_GetRcvMsg(), QStringLiteral("4930,a"));
    EXPECT_EQ(GSM_GetRcvMsg(), QStringLiteral("4930,b"));
}

// A crash after the temporary file is written and before it replaces the
// mirror leaves the old mirror whole; the message whose record was being
// added stays on the SIM, so nothing is lost.
TEST(Mirror, CrashBeforeRenameLosesNoRecord) {
    GsmQueueState &Queues = gsm::driver().Queues;
    GsmFixture f;
    const QString a = dataPdu(QStringLiteral("4930"), QStringLiteral("0A"));
    const QString b = dataPdu(QStringLiteral("4931"), QStringLiteral("0B"));
    const QString c = dataPdu(QStringLiteral("4932"), QStringLiteral("0C"));
    ASSERT_EQ(GSM_DecodePdu(QStringLiteral("1,0,26"), a, false), PduDecodeResult::Queued);
    ASSERT_EQ(GSM_DecodePdu(QStringLiteral("2,0,26"), b, false), PduDecodeResult::Queued);
    const QByteArray before = f.dir.readFile(rcvMirrorName());
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4930,kept")));
    const QByteArray sendBefore = f.dir.readFile(QStringLiteral("SMS Send.tmp"));

    QStringList tempFiles;
    GSM_SetMirrorCommitHook([&tempFiles](const QString &path) {
        tempFiles << path;
        return false;  // the program dies here
    });
    EXPECT_EQ(GSM_DecodePdu(QStringLiteral("3,0,26"), c, false), PduDecodeResult::NotQueued);
    EXPECT_TRUE(GSM_SendSMS(QStringLiteral("4930,new")));
    GSM_SetMirrorCommitHook({});
    ASSERT_EQ(tempFiles.size(), 2);

    EXPECT_TRUE(Queues.bSimDelete[1]);
    EXPECT_TRUE(Queues.bSimDelete[2]);
    EXPECT_FALSE(Queues.bSimDelete[3]) << "not on disk: the SIM keeps the message";
    EXPECT_EQ(f.dir.readFile(rcvMirrorName()), before);
    EXPECT_EQ(f.dir.readFile(QStringLiteral("SMS Send.tmp")), sendBefore);

    // A half-written temporary file left by the crash is not read.
    f.dir.writeFile(rcvMirrorName() + QStringLiteral(".Xa81Qz"), "4939,FF,2403");
    GSM_LoadQueues();
    const QStringList rcv = takeAllRcv();
    ASSERT_EQ(rcv.size(), 2);
    EXPECT_TRUE(rcv.at(0).startsWith(QLatin1String("4930,0A,")));
    EXPECT_TRUE(rcv.at(1).startsWith(QLatin1String("4931,0B,")));
    EXPECT_EQ(sendRecords(), QStringList{QStringLiteral("4930,kept")});
}

// A put or take appends to the file rather than writing it whole; a file of
// the earlier kind (records only), a file with take lines and one written
// whole again give the same queue.
TEST(Mirror, ChangesAreAppendedAndReadBackAsTheQueue) {
    GsmFixture f;
    f.dir.writeFile(rcvMirrorName(), "4930,41,240315143005,A\r\n4931,42,240315143006,B\r\n");
    GSM_LoadQueues();
    ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("4932,43,240315143007,C")));
    const QByteArray ganz = f.dir.readFile(rcvMirrorName());
    EXPECT_EQ(ganz, QByteArray("4930,41,240315143005,A\r\n4931,42,240315143006,B\r\n"
                               "4932,43,240315143007,C\r\n"));
    EXPECT_EQ(GSM_GetRcvMsg(), QStringLiteral("4930,41,240315143005,A"));
    ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("4933,44,240315143008,D"), QStringLiteral("own")));
    EXPECT_EQ(f.dir.readFile(rcvMirrorName()), ganz + "\\d\r\n\\kown 4933,44,240315143008,D\r\n");

    GSM_LoadQueues();
    ASSERT_EQ(GSM_RcvQueueCount(), 3);
    EXPECT_EQ(GSM_PeekRcvMsg().record, QStringLiteral("4931,42,240315143006,B"));
    EXPECT_TRUE(GSM_RcvQueueHasKey(QStringLiteral("own")));
    // A record taken from the middle of the send queue: written whole.
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4930,a")));
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4930,b")));
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4930,c")));
    ASSERT_TRUE(GSM_RemoveSendSlot(2));
    EXPECT_EQ(f.dir.readFile(QStringLiteral("SMS Send.tmp")), QByteArray("4930,a\r\n4930,c\r\n"));
}

// Many takes: the file is written whole again once its take lines outnumber
// its records, so it does not grow without end.
TEST(Mirror, TakeLinesAreFoldedIn) {
    GsmFixture f;
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("4930,%1,240315143005,").arg(i)));
        if (i % 4 != 0)
            GSM_GetRcvMsg();
    }
    const QList<QByteArray> zeilen = f.dir.readFile(rcvMirrorName()).split('\n');
    const auto takes = std::count(zeilen.begin(), zeilen.end(), QByteArray("\\d\r"));
    EXPECT_LE(takes, 65 + 100);
    const int anzahl = GSM_RcvQueueCount();
    const QString erster = GSM_PeekRcvMsg().record;
    GSM_LoadQueues();
    EXPECT_EQ(GSM_RcvQueueCount(), anzahl);
    EXPECT_EQ(GSM_PeekRcvMsg().record, erster);
}

// The file changed behind the queue's back (deleted here): the next change
// writes it whole, so no record of the queue goes missing from it.
TEST(Mirror, FileChangedByOthersIsWrittenWhole) {
    GsmFixture f;
    ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("4930,41,240315143005,A")));
    ASSERT_TRUE(QFile::remove(GSM_RcvQueueFile()));
    ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("4931,42,240315143006,B")));
    EXPECT_EQ(f.dir.readFile(rcvMirrorName()),
              QByteArray("4930,41,240315143005,A\r\n4931,42,240315143006,B\r\n"));
}

namespace {

// One step of the kill runs: a put (its record) or a take (empty).
std::vector<QString> queueSchritte() {
    std::vector<QString> schritte;
    quint32 x = 12345;
    int laenge = 0;
    for (int i = 0; i < 420; ++i) {
        x = x * 1103515245u + 12345u;
        const bool put = laenge == 0 || (x >> 16) % 10 < (i < 200 ? 7 : 4);
        if (put) {
            schritte.push_back(QStringLiteral("4930,%1,240315143005,T\n%1").arg(i));
            ++laenge;
        } else {
            schritte.push_back(QString());
            --laenge;
        }
    }
    return schritte;
}

QStringList nachSchritten(const std::vector<QString> &schritte, size_t n) {
    QStringList q;
    for (size_t i = 0; i < n; ++i) {
        if (schritte[i].isEmpty())
            q.removeFirst();
        else
            q << schritte[i];
    }
    return q;
}

}  // namespace

// The receive queue killed (SIGKILL) at its file's kill points, early and
// late: after the restart the queue holds what it held after the last put or
// take that returned, or after the one under way, each record once and in
// order; and it goes on working from there.
TEST(Mirror, KilledAtAnyWriteLosesAndDoublesNoRecord) {
    const std::vector<QString> schritte = queueSchritte();
    const std::pair<const char *, int> faelle[] = {
        {platform::kill::kMirrorWritten, 1},    {platform::kill::kMirrorWritten, 2},
        {platform::kill::kMirrorWritten, 3},    {platform::kill::kMirrorAppended, 1},
        {platform::kill::kMirrorAppended, 64},  {platform::kill::kMirrorAppended, 200},
        {platform::kill::kMirrorAppended, 390},
    };
    for (const auto &[punkt, durchgang] : faelle) {
        SCOPED_TRACE(std::string(punkt) + " " + std::to_string(durchgang));
        GsmFixture f;
        const QString fortschritt = f.dir.filePath(QStringLiteral("fortschritt"));
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            platform::armKillPoint(QLatin1String(punkt), durchgang);
            const int fd = ::open(QFile::encodeName(fortschritt).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC, 0600);
            for (size_t i = 0; i < schritte.size(); ++i) {
                const bool ok = schritte[i].isEmpty() ? !GSM_GetRcvMsg().isEmpty()
                                                      : GSM_PutRcvQueue(schritte[i]);
                const quint32 fertig = ok ? quint32(i + 1) : 0xFFFFFFFFu;
                if (::pwrite(fd, &fertig, sizeof fertig, 0) != sizeof fertig)
                    ::_exit(3);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed";
        const QByteArray stand = f.dir.readFile(QStringLiteral("fortschritt"));
        quint32 fertig = 0;
        if (stand.size() == sizeof fertig)
            std::memcpy(&fertig, stand.constData(), sizeof fertig);
        ASSERT_LT(fertig, schritte.size());

        GSM_LoadQueues();
        QStringList alle;
        const int anzahl = GSM_RcvQueueCount();
        for (int i = 0; i < anzahl; ++i)
            alle << GSM_GetRcvMsg();
        const QStringList vorher = nachSchritten(schritte, fertig);
        const QStringList danach = nachSchritten(schritte, fertig + 1);
        EXPECT_TRUE(alle == vorher || alle == danach)
            << "after " << fertig << " steps: " << alle.size() << " records";
        // Going on from what the kill left: the file follows the queue.
        ASSERT_TRUE(GSM_PutRcvQueue(QStringLiteral("4939,FF,240315143005,Z")));
        GSM_LoadQueues();
        EXPECT_EQ(GSM_RcvQueueCount(), 1);
        EXPECT_EQ(GSM_GetRcvMsg(), QStringLiteral("4939,FF,240315143005,Z"));
    }
}

// --- decoding into the queue and the SIM flags -------------------------------

TEST(DecodeIntoQueue, MarksTheSimSlot) {
    struct {
        const char *name;
        qint32 modemTyp;
        bool fallback;
        bool fromLog;
        const char *header;
        int marked;  // slot expected flagged, -1 none
        bool getNewSMS;
    } cases[] = {
        {"slot 3", 1, false, false, "3,0,26", 3, false},
        {"slot 12, type 1", 1, false, false, "12,1,26", 12, true},
        {"slot 12, type 2", 2, false, false, "12,1,26", 12, false},
        {"slot 0, type 5", 5, false, false, "0,0,26", 0, false},
        {"type 4 reading single slots", 4, true, false, "7,1,26", -1, false},
        {"type 5 reading single slots", 5, true, false, "7,1,26", -1, false},
        {"type 1, fallback has no effect", 1, true, false, "7,1,26", 7, false},
        {"from the log", 1, false, true, "12,0,26", -1, false},
        {"slot 150", 1, false, false, "150,0,26", 150, true},
        {"slot beyond the store", 1, false, false, "1000,0,26", -1, false},
        {"no slot", 1, false, false, ",0,26", -1, false},
        {"slot not a number", 1, false, false, "x3,0,26", -1, false},
    };
    for (const auto &c : cases) {
        GsmFixture f;
        gsm::driver().GsmConfig.lModemTyp = c.modemTyp;
        gsm::driver().Gsm.bCmgrFallback = c.fallback;
        EXPECT_EQ(GSM_DecodePdu(QLatin1String(c.header),
                                dataPdu(QStringLiteral("4930"), QStringLiteral("01")), c.fromLog),
                  PduDecodeResult::Queued)
            << c.name;
        EXPECT_EQ(GSM_RcvQueueCount(), 1) << c.name;
        for (int slot = 0; slot < SIM_SLOT_COUNT; ++slot)
            EXPECT_EQ(gsm::driver().Queues.bSimDelete[slot], slot == c.marked)
                << c.name << " slot " << slot;
        EXPECT_EQ(gsm::driver().Gsm.bGetNewSMS, c.getNewSMS) << c.name;
    }
}

TEST(SimDeletion, ScanOrderByModemType) {
    struct {
        qint32 modemTyp;
        std::vector<int> flagged;
        int first;
    } cases[] = {
        {5, {0, 4}, 0}, {1, {0, 4}, 4}, {1, {0}, -1}, {2, {99, 17}, 17}, {3, {}, -1},
    };
    for (const auto &c : cases) {
        GsmFixture f;
        gsm::driver().GsmConfig.lModemTyp = c.modemTyp;
        for (int s : c.flagged)
            gsm::driver().Queues.bSimDelete[s] = true;
        EXPECT_EQ(GSM_NextSimDeleteSlot(), c.first) << c.modemTyp;
    }
}

TEST(SimDeletion, DeleteNextMsgSendsCmgd) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    GsmQueueState &Queues = gsm::driver().Queues;
    GsmFixture f;
    Queues.bSimDelete[4] = true;
    Gsm.iIdleTicks = 7;
    Gsm.sRxText = QStringLiteral("old");
    ASSERT_TRUE(GSM_DeleteNextMsg());
    EXPECT_EQ(f.link.writes.last(), QByteArray("AT+CMGD=4\r"));
    EXPECT_EQ(Gsm.iPendingCmd, 13);
    EXPECT_EQ(Gsm.iCmgdIndex, 4);
    EXPECT_EQ(Gsm.iIdleTicks, 0);
    EXPECT_TRUE(Gsm.sRxText.isEmpty());
    EXPECT_TRUE(Queues.bSimDelete[4]) << "the flag stays until the modem confirms";

    Queues.bSimDelete[4] = false;
    f.link.clearWritten();
    EXPECT_FALSE(GSM_DeleteNextMsg());
    EXPECT_TRUE(f.link.written.isEmpty());
}

// --- logs --------------------------------------------------------------------

struct LogCase {
    const char *name;
    QString header;
    QString pdu;
    bool prepared;
    QString cleanHeader;
    QString cleanPdu;
};

TEST(ReceiveLog, PreparesHeaderAndPduAndAppendsALine) {
    const QString deliver = dataPdu(QStringLiteral("4930"), QStringLiteral("41"));
    const LogCase cases[] = {
        {"empty third field", QStringLiteral("1,0,,24"),
         QStringLiteral("07919471000000F0") + deliver, true, QStringLiteral("1,0,24"), deliver},
        {"quoted empty field", QStringLiteral("3,1,\"\",24"), QStringLiteral("00") + deliver, true,
         QStringLiteral("3,1,24"), deliver},
        {"plain header", QStringLiteral("3,0,24"), QStringLiteral("00") + deliver, true,
         QStringLiteral("3,0,24"), deliver},
        {"PDU shorter than its service-centre part", QStringLiteral("1,0,,24"),
         QStringLiteral("0791947100"), false, QStringLiteral("1,0,24"),
         QStringLiteral("0791947100")},
    };
    for (const LogCase &c : cases) {
        GsmFixture f;
        testsupport::ScopedNow now(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        QString header = c.header;
        QString pdu = c.pdu;
        EXPECT_EQ(GSM_LogReceived(header, pdu), c.prepared) << c.name;
        EXPECT_EQ(header, c.cleanHeader) << c.name;
        EXPECT_EQ(pdu, c.cleanPdu) << c.name;
        const QByteArray expected = c.prepared
                                        ? ("05.03.2024 14:07:09 " + c.cleanHeader +
                                           QLatin1Char(',') + c.cleanPdu + QStringLiteral("\r\n"))
                                              .toLatin1()
                                        : QByteArray();
        EXPECT_EQ(f.dir.readFile(QStringLiteral("SMS Receive.txt")), expected) << c.name;
    }
}

TEST(Logs, LinesAreAppendedWithTheirTimeFormats) {
    GsmFixture f;
    testsupport::ScopedNow now(QDateTime(QDate(2024, 12, 31), QTime(23, 5, 1)));
    f.dir.writeFile(QStringLiteral("SMS Send.txt"), "older line\r\n");
    ASSERT_TRUE(GSM_LogSent(QStringLiteral("491711234567,0102")));
    now.advanceSecs(3600);
    ASSERT_TRUE(GSM_LogSent(QStringLiteral("4930,Nr=5")));
    EXPECT_EQ(f.dir.readFile(QStringLiteral("SMS Send.txt")),
              QByteArray("older line\r\n"
                         "31.12.2024 23.05.01 491711234567,0102\r\n"
                         "01.01.2025 00.05.01 4930,Nr=5\r\n"));

    QString h1 = QStringLiteral("1,0,24"), p1 = QStringLiteral("00AB");
    QString h2 = QStringLiteral("2,0,24"), p2 = QStringLiteral("00CD");
    ASSERT_TRUE(GSM_LogReceived(h1, p1));
    ASSERT_TRUE(GSM_LogReceived(h2, p2));
    EXPECT_EQ(f.dir.readFile(QStringLiteral("SMS Receive.txt")),
              QByteArray("01.01.2025 00:05:01 1,0,24,AB\r\n01.01.2025 00:05:01 2,0,24,CD\r\n"));
}

}  // namespace

// --- the program folder ----------------------------------------------------------

// A second program from the program folder while the first runs (the test
// holds the folder's program lock as the first does): it reads nothing from
// the queues' files and writes nothing to them, queues nothing, takes no
// message from the SIM, opens no modem, and is told once. A program that
// takes the folder once the first has ended finds the files as they were.
TEST(ProgramFolder, ASecondProgramLeavesTheQueuesAndTheirFilesAlone) {
    testsupport::ScopedFakeUi ui;
    GsmFixture f;
    const QByteArray senden = "4930,wartet\r\n";
    const QByteArray empfangen = "4931,41,240315143005,A\r\n";
    f.dir.writeFile(QStringLiteral("SMS Send.tmp"), senden);
    f.dir.writeFile(rcvMirrorName(), empfangen);
    platform::ProgramLock erster(f.dir.path(), QStringLiteral("corvane"));
    ASSERT_TRUE(erster.tryLock());
    const auto frei = qScopeGuard([&] {
        erster.unlock();
        platform::ProgramLock allein(f.dir.path(), QStringLiteral("corvane"));
        GSM_TakeProgramFolder(allein);
    });
    {
        platform::ProgramLock zweiter(f.dir.path(), QStringLiteral("corvane"));
        resetModuleState();
        EXPECT_FALSE(GSM_TakeProgramFolder(zweiter));
        EXPECT_TRUE(GSM_FolderElsewhere());
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, GSM_FolderElsewhereText());
        EXPECT_TRUE(ui.messages()[0].text.startsWith(
            QStringLiteral("Corvane läuft bereits aus diesem Ordner:\r\n%1\r\n")
                .arg(f.dir.path())));

        GSM_LoadQueues();
        EXPECT_EQ(GSM_SendQueueCount(), 0);
        EXPECT_EQ(GSM_RcvQueueCount(), 0);
        EXPECT_FALSE(GSM_SendSMS(QStringLiteral("4932,neu")));
        EXPECT_FALSE(GSM_PutRcvQueue(QStringLiteral("4933,42,240315143006,B")));
        EXPECT_EQ(GSM_DecodePdu(QStringLiteral("5,0,26"),
                                dataPdu(QStringLiteral("4930"), QStringLiteral("01")), false),
                  PduDecodeResult::NotQueued);
        EXPECT_FALSE(gsm::driver().Queues.bSimDelete[5]);
        EXPECT_FALSE(GSM_OpenModem());
        EXPECT_TRUE(GSM_SaveSendQueue());
        EXPECT_EQ(f.dir.readFile(QStringLiteral("SMS Send.tmp")), senden);
        EXPECT_EQ(f.dir.readFile(rcvMirrorName()), empfangen);
        EXPECT_EQ(ui.messages().size(), 1u);
    }

    erster.unlock();
    platform::ProgramLock dritter(f.dir.path(), QStringLiteral("corvane"));
    EXPECT_TRUE(GSM_TakeProgramFolder(dritter));
    EXPECT_FALSE(GSM_FolderElsewhere());
    GSM_LoadQueues();
    EXPECT_EQ(sendRecords(), QStringList{QStringLiteral("4930,wartet")});
    EXPECT_EQ(takeAllRcv(), QStringList{QStringLiteral("4931,41,240315143005,A")});
    EXPECT_EQ(ui.messages().size(), 1u);
}

// The program folder on a share, Corvane started from it on another machine
// (its lock file names that machine, and no lock of the system's reaches
// this one): this program leaves the queues and the modem to it, and the
// user is told which machine that is and how to free the folder when that
// machine is gone. Once the user has deleted the lock file, the next start
// takes the folder.
TEST(ProgramFolder, AProgramOnAnotherMachineKeepsTheFolderTillTheUserFreesIt) {
    testsupport::ScopedFakeUi ui;
    GsmFixture f;
    const QString sperrdatei =
        platform::ProgramLock::lockFileName(f.dir.path(), QStringLiteral("corvane"));
    {
        QFile lock(sperrdatei);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write("4711\ncorvane\nleitstelle-2\n");
        ASSERT_TRUE(lock.flush());
        // Written a minute ago: no starting program's file.
        ASSERT_TRUE(
            lock.setFileTime(platform::now().addSecs(-60), QFileDevice::FileModificationTime));
        lock.close();
    }
    const auto frei = qScopeGuard([&] {
        QFile::remove(sperrdatei);
        platform::ProgramLock allein(f.dir.path(), QStringLiteral("corvane"));
        GSM_TakeProgramFolder(allein);
    });
    {
        platform::ProgramLock zweiter(f.dir.path(), QStringLiteral("corvane"));
        EXPECT_FALSE(GSM_TakeProgramFolder(zweiter));
        EXPECT_TRUE(GSM_FolderElsewhere());
        EXPECT_FALSE(GSM_SendSMS(QStringLiteral("4932,neu")));
        EXPECT_FALSE(GSM_OpenModem());
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text,
                  QStringLiteral(
                      "Corvane läuft bereits aus diesem Ordner:\r\n%1\r\n\r\n"
                      "Corvane wurde auf dem Rechner „leitstelle-2“ gestartet.\r\n"
                      "Beenden Sie Corvane dort. Läuft jener Rechner nicht mehr, löschen Sie die "
                      "Sperrdatei\r\n%1/corvane.lock\r\n"
                      "Starten Sie danach dieses Corvane neu.\r\n\r\n"
                      "Dieses Corvane arbeitet deshalb ohne Modem und lässt die Sende- und "
                      "Empfangswarteschlange unberührt: Es empfängt und sendet keine SMS, damit "
                      "keine doppelt gesendet wird. SMS empfängt und sendet nur das zuerst "
                      "gestartete Corvane.")
                      .arg(f.dir.path()));
    }

    ASSERT_TRUE(QFile::remove(sperrdatei));
    platform::ProgramLock naechster(f.dir.path(), QStringLiteral("corvane"));
    EXPECT_TRUE(GSM_TakeProgramFolder(naechster));
    EXPECT_FALSE(GSM_FolderElsewhere());
    EXPECT_TRUE(GSM_SendSMS(QStringLiteral("4932,neu")));
    EXPECT_EQ(ui.messages().size(), 1u);
}

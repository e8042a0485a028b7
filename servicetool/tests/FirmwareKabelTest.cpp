// The firmware upload over the cable against the simulated sensor's loader:
// the exact records and their pacing, the file choice and its refusals, the
// parameter move of old sensor programs, refused files and a cable that
// fails halfway.
#include <algorithm>
#include <vector>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

#include "gsm/Driver.h"
#include "gsm/Firmware.h"
#include "platform/IniFile.h"
#include "servicetool/FirmwareKabel.h"
#include "servicetool/tests/SentuneFixture.h"
#include "testsupport/ScopedNow.h"

namespace {

using namespace sentunetest;

// A data record of `data` at `address`, as a HEX file holds it.
QByteArray record(int address, const QByteArray &data) {
    // The layout is length, address high byte, address low byte, type 0, data, then a checksum
    // over all of that.
    QByteArray bytes;
    bytes += char(data.size());
    bytes += char(address >> 8);
    bytes += char(address & 0xFF);
    bytes += char(0);
    bytes += data;
    unsigned sum = 0;
    for (char c : bytes)
        sum += quint8(c);
    // The checksum makes all bytes add up to 0 modulo 256. For 1..16 at 0x4000 the sum is 16 + 64
    // + 136 = 216, so the last byte is 40, hex 28. The outer modulo turns 256 into 0 when the sum
    // is already a multiple of 256.
    bytes += char((256 - sum % 256) % 256);
    return ':' + bytes.toHex().toUpper();
}

// These bytes add up to 136, hex 88, which is the page sum the tests look for at 0x3F08.
QByteArray bytes1to16() {
    QByteArray d;
    for (int i = 1; i <= 16; ++i)
        d += char(i);
    return d;
}

const QByteArray kEnde = ":00000001FF";

// The cable of the one-record file: 0x4000 holds 1..16.
QList<QByteArray> einSatzKabel() {
    // The upload fills a touched page up to 256 bytes, so one record in the file becomes 16 on the
    // cable: this one and 15 of zeros. With "DLE" in front and six closing records behind, the
    // list has 23 entries.
    QList<QByteArray> c{"DLE", ":104000000102030405060708090A0B0C0D0E0F1028"};
    for (int a = 0x4010; a <= 0x40F0; a += 16)
        c.append(record(a, QByteArray(16, '\0')));
    // The two data bytes at 0x3F40 point to the lowest and the highest page sum. Here only page
    // 0x40 is used, so both are 08.
    c.append(":023F400008086F");
    // The ninth data byte, at 0x3F08, is the sum of page 0x40: hex 88.
    c.append(":103F00000000000000000000880000000000000029");
    c.append(":103F100000000000000000000000000000000000A1");
    c.append(":103F20000000000000000000000000000000000091");
    c.append(":103F30000000000000000000000000000000000081");
    c.append(kEnde);
    return c;
}

// Each test drives the real main window. The sim's log shows what arrived on the cable, while takt
// shows what the upload wrote and where it asked for a pause.
class FirmwareKabelTest : public SentuneMainTest {
protected:
    // Identity, command mode and service mode against the sim.
    void bereit(const QByteArray &serial = "003512", const QByteArray &ram = "01.11.07") {
        // Serial and program version have to be set before identify(), which is where the window
        // learns them. A failed ASSERT in here leaves only this helper, not the test.
        sim.setSerial(serial);
        sim.setRamVersion(ram);
        identify(sim);
        QTest::mouseDClick(win->monitor()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_TRUE(win->state().bIsServiceMode);
        // Records are noted without their trailing carriage return and pauses as "P100", in one
        // list, so their order can be compared. The list is not emptied here and grows when a test
        // calls bereit() again.
        win->setTakt({[this](const QString &l) { takt.append(l.trimmed()); },
                      [this](int ms) { takt.append(QStringLiteral("P%1").arg(ms)); }});
        // From here on the log holds only what the test itself causes, so the tests can compare it
        // as a whole.
        sim.clearLog();
    }
    // Writes the lines with CR LF into the test's folder. The file is closed when f goes out of
    // scope, before the upload opens it.
    QString datei(const QString &name, const QList<QByteArray> &lines) {
        const QString path = QDir(m_folder).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray &l : lines)
            f.write(l + "\r\n");
        return path;
    }
    QString einSatz(const QString &name = QStringLiteral("vl990629_071101.obj")) {
        // The first line is an extended address record with upper half 0, so the data stays at
        // 0x4000. The default name carries 071101, a date that needs no parameter move, so the
        // upload starts straight with "DLE".
        return datei(name,
                     {":020000040000FA", ":104000000102030405060708090A0B0C0D0E0F1028", kEnde});
    }
    void upload(const QString &path) {
        // The file dialog opens during the click, so its answer has to be queued first.
        ui.answerText(path);
        QTest::mouseClick(child<QPushButton>("btnUpload"), Qt::LeftButton);
    }
    // Waits for the loader's verdict.
    QString verdict() {
        // If the wait times out, the result is an empty string and the caller's comparison fails.
        waitUntil([&]() { return !sim.downloadVerdict().isEmpty(); });
        return sim.downloadVerdict();
    }

    SimCableSensor sim;
    QStringList takt;
};

TEST_F(FirmwareKabelTest, OneRecordFileGoesOutExactlyWithItsPauses) {
    // The gaps measured at the end of this test need pauses that really pass. The "P100" entries
    // in takt come without this too, as the fast mode test shows.
    ScopedPauses on;
    bereit();
    const QString path = einSatz();
    upload(path);
    EXPECT_EQ(verdict(), QStringLiteral("image ok"));
    // The command list is compared as a whole, so the end record must have reached the log first.
    ASSERT_TRUE(sim.waitForCommand(kEnde, kWaitMs));
    EXPECT_EQ(sim.commands(), einSatzKabel());
    EXPECT_EQ(win->letzterUpload().art, UploadErgebnis::Vollstaendig);
    // 16 page records, the pointer record, four records of page sums and the end record make 22.
    // "DLE" is not counted.
    EXPECT_EQ(win->letzterUpload().saetze, 22);
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Firmware vollständig gesendet.")});

    // "DLE" is written letter by letter and without pauses, although the sim logs it as one
    // command.
    QStringList erwartet{QStringLiteral("D"), QStringLiteral("L"), QStringLiteral("E")};
    const QList<QByteArray> kabel = einSatzKabel();
    for (int i = 1; i < kabel.size(); ++i)
        erwartet << QString::fromLatin1(kabel.at(i)) << QStringLiteral("P100");
    EXPECT_EQ(takt, erwartet);
    // The loader saw the pauses: 100 ms after every record. Its reads may
    // lag behind the writes, on a busy machine by more than half a pause, so
    // one gap may shrink while the next grows: the typical gap and the whole
    // run tell whether the pauses were kept.
    const auto log = sim.log();
    ASSERT_EQ(log.size(), kabel.size());
    // The loop starts at 2 because the first entry is "DLE", which has no pause behind it. The 22
    // records leave 21 gaps.
    std::vector<qint64> luecken;
    for (int i = 2; i < log.size(); ++i)
        luecken.push_back(log.at(i).us - log.at(i - 1).us);
    std::sort(luecken.begin(), luecken.end());
    // The median of the 21 gaps, in microseconds. A few gaps distorted by late reads do not move
    // it.
    EXPECT_GE(luecken.at(luecken.size() / 2), 90 * 1000);
    // 21 pauses take 2.1 s. The limit is 1.95 s, which leaves 150 ms for a first record that was
    // read late.
    EXPECT_GE(log.last().us - log.at(1).us, 20 * 100 * 1000 - 50 * 1000);

    const platform::IniFile ini(QDir(m_folder).filePath(QStringLiteral("sentune.ini")));
    EXPECT_EQ(ini.read(QStringLiteral("Upload"), QStringLiteral("Path")), path);
    const auto &dialog = ui.calls.front();
    EXPECT_EQ(dialog.kind, testsupport::UiCall::OpenFile);
    EXPECT_EQ(dialog.title, QStringLiteral("RAM Upload"));
    EXPECT_EQ(dialog.arg, QStringLiteral("Assemblerdateien (*.OBJ)|*.obj|Alle Dateien (*.*)|*.*"));
    // Nothing has been remembered yet, so the dialog starts in the home folder.
    EXPECT_EQ(dialog.start, QDir::homePath() + QStringLiteral("/*.obj"));
    saveArtifact(win.get(), QStringLiteral("sentune-upload"));

    // The next choice starts at the file remembered.
    ui.clear();
    QTest::mouseClick(child<QPushButton>("btnUpload"), Qt::LeftButton);
    EXPECT_EQ(ui.calls.front().start, path);
}

TEST_F(FirmwareKabelTest, ThreePagesInFastModePauseOnlyAfterTheClosingRecords) {
    bereit();
    win->state().bIsFast = true;
    // The records touch pages 0x40, 0x41 and 0x45. The pages between are not sent, so three pages
    // give 48 records.
    const QString path =
        datei(QStringLiteral("drei.obj"), {record(0x4000, bytes1to16()), record(0x4180, "\x11\x22"),
                                           record(0x45F0, QByteArray(16, '\xFF')), kEnde});
    upload(path);
    EXPECT_EQ(verdict(), QStringLiteral("image ok"));
    const QList<QByteArray> cmds = sim.commands();
    // "DLE", three pages of 16 records and the six closing records.
    ASSERT_EQ(cmds.size(), 1 + 48 + 6);
    // Index 49 follows "DLE" and the 48 page records. The lowest sum is at 0x3F08 for page 0x40,
    // the highest at 0x3F0D for page 0x45.
    EXPECT_EQ(cmds.at(49), QByteArray(":023F4000080D6A"));
    const QByteArray image = sim.downloadImage();
    EXPECT_EQ(quint8(image.at(0x3F08)), 0x88);
    EXPECT_EQ(quint8(image.at(0x3F09)), 0x33);
    // Sums keep only their low byte: 16 * 255 = 4080, hex FF0, is stored as F0.
    EXPECT_EQ(quint8(image.at(0x3F0D)), quint8(16 * 0xFF));
    int pausen = 0;
    for (int i = 0; i < takt.size(); ++i) {
        if (takt.at(i) == QLatin1String("P100")) {
            ++pausen;
            // Three letters, 48 page records and the first closing record take indexes 0 to 51, so
            // the first pause can stand at 52 at the earliest.
            EXPECT_GE(i, 3 + 48 + 1) << "no pause after a page record";
        }
    }
    EXPECT_EQ(pausen, 6);
}

TEST_F(FirmwareKabelTest, OldFirmwareRefusedForSerialsBelow3500) {
    // The cases sit on both sides of the limit: 3499 is refused, 3500 accepted. The file name is
    // compared without regard to case, and the message names the file in lower case.
    const struct {
        const char *serial;
        const char *name;
        bool refused;
    } cases[] = {{"003499", "VL990629_070108.OBJ", true},
                 {"003499", "vl990629_070108.obj", true},
                 {"003500", "vl990629_070108.obj", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serial + std::string(" ") + c.name);
        bereit(c.serial);
        ui.clear();
        upload(einSatz(QString::fromLatin1(c.name)));
        if (c.refused) {
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_TRUE(ui.messageTexts().front().contains(QStringLiteral("vl990629_070108.obj")));
            // The refusal comes before any traffic, so not even "DLE" has gone out.
            EXPECT_TRUE(sim.commands().isEmpty());
        } else {
            EXPECT_EQ(verdict(), QStringLiteral("image ok"));
        }
        // The next round starts with a new window that identifies the sensor under its own serial.
        win.reset();
    }
}

TEST_F(FirmwareKabelTest, OldSensorProgramGetsItsClockingModeMovedFirst) {
    // Of the A7 stored at 0x122 only 07 is to arrive at 0x12C.
    sim.setEeprom(0x122, 0xA7);
    bereit("003512", "31.10.07");
    upload(einSatz(QStringLiteral("vl990629_071220.obj")));
    EXPECT_EQ(verdict(), QStringLiteral("image ok"));
    const QList<QByteArray> cmds = sim.commands();
    ASSERT_GE(cmds.size(), 3);
    // The old cell is read and the new one written before "DLE" hands the sensor over to its
    // loader.
    EXPECT_EQ(cmds.mid(0, 3), (QList<QByteArray>{"ER0122", "EW012C:07", "DLE"}));
    EXPECT_EQ(sim.eeprom(0x12C), 0x07);
}

TEST_F(FirmwareKabelTest, NoMoveForNewProgramsAndNoUploadWithoutAnAnswer) {
    // 1 November 2007 is the first program date that needs no move. The day before, used below,
    // still needs it.
    bereit("003512", "01.11.07");
    upload(einSatz(QStringLiteral("vl990629_071220.obj")));
    EXPECT_EQ(verdict(), QStringLiteral("image ok"));
    EXPECT_EQ(sim.commands().front(), QByteArray("DLE"));
    win.reset();

    bereit("003512", "31.10.07");
    // The short timeout keeps the wait for the lost answer brief. The answer is dropped only after
    // bereit(), since identifying needs its own answers.
    win->link().setReadTimeoutMs(300);
    sim.dropAnswers(1);
    ui.clear();
    upload(einSatz(QStringLiteral("vl990629_071220.obj")));
    // Without the old value the upload stops: no second read, no write to 0x12C and no "DLE".
    EXPECT_EQ(sim.commands(), QList<QByteArray>{"ER0122"});
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messageTexts().front().contains(QStringLiteral("0122")));
    EXPECT_EQ(win->letzterUpload().art, UploadErgebnis::NichtGestartet);
}

// A program dated from 2030 on is newer than the clocking mode's move: a
// newer firmware goes out without reading 0x122 or writing 0x12C, with
// today in 2026 as in 2030.
TEST_F(FirmwareKabelTest, NoMoveForProgramsFrom2030) {
    sim.setEeprom(0x12C, 0x02);
    for (const QDate &heute : {QDate(2026, 6, 1), QDate(2030, 6, 1)}) {
        SCOPED_TRACE(heute.year());
        // The clock has to be set before the sensor is identified, because the two-digit year 30
        // of the program date is read at that point. Under both dates it must become 2030.
        const testsupport::ScopedNow jetzt(QDateTime(heute, QTime(12, 0)));
        win.reset();
        bereit("003512", "15.03.30");
        EXPECT_EQ(win->state().dProgrammDatum, QDate(2030, 3, 15));
        EXPECT_FALSE(brauchtParameterUmzug(win->state().dProgrammDatum,
                                           QStringLiteral("/x/vl990629_300101.obj")));
        upload(einSatz(QStringLiteral("vl990629_300101.obj")));
        ASSERT_TRUE(sim.waitForCommand(kEnde, kWaitMs));
        EXPECT_EQ(sim.downloadVerdict(), QStringLiteral("image ok"));
        EXPECT_EQ(sim.commands().front(), QByteArray("DLE"));
        EXPECT_EQ(sim.eeprom(0x12C), 0x02);
    }
}

TEST_F(FirmwareKabelTest, RefusedFilesSendNothing) {
    // The first checksum is 29 where 28 is right, the second file has no lines and the third lacks
    // its end record. The last one is well-formed, but its only data lies at 0x1000, which does
    // not start an upload either.
    const struct {
        const char *name;
        QList<QByteArray> lines;
    } cases[] = {
        {"kaputt.obj", {":104000000102030405060708090A0B0C0D0E0F1029", kEnde}},
        {"leer.obj", {}},
        {"ohne_ende.obj", {":104000000102030405060708090A0B0C0D0E0F1028"}},
        {"ohne_daten.obj", {record(0x1000, bytes1to16()), kEnde}},
    };
    bereit();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        upload(datei(QString::fromLatin1(c.name), c.lines));
        EXPECT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(win->letzterUpload().art, UploadErgebnis::NichtGestartet);
    }
    // A name that is not there: asked again with it, then cancelled.
    ui.clear();
    const QString fehlt = QDir(m_folder).filePath(QStringLiteral("fehlt.obj"));
    // Only one answer is queued, so the second dialog ends without a file.
    upload(fehlt);
    ASSERT_EQ(ui.messageTexts(), QStringList{fehlt + QStringLiteral(" nicht gefunden!")});
    ASSERT_EQ(ui.count(testsupport::UiCall::OpenFile), 2);
    EXPECT_EQ(ui.calls.back().start, fehlt);
    // The log was last cleared in bereit(), so this covers the refused files above as well as the
    // missing one.
    EXPECT_TRUE(sim.commands().isEmpty());
}

TEST_F(FirmwareKabelTest, CableLostHalfwayIsReportedAndSendsNoEndRecord) {
    // With the pauses the sensor is gone before the next record is written.
    ScopedPauses on;
    bereit();
    // Without a shorter limit the upload would wait longer for the dead cable to take its bytes.
    win->link().setDrainTimeoutMs(500);
    sim.setHangUpAfterRecords(20);
    upload(
        datei(QStringLiteral("drei.obj"), {record(0x4000, bytes1to16()), record(0x4180, "\x11\x22"),
                                           record(0x45F0, QByteArray(16, '\xFF')), kEnde}));
    const UploadErgebnis e = win->letzterUpload();
    EXPECT_EQ(e.art, UploadErgebnis::Abgebrochen);
    // The sensor takes 20 records, but writing may get further before the loss is noticed. The
    // number reported can therefore lie above 20, yet stays below 54, the end record.
    EXPECT_GE(e.satz, 20);
    EXPECT_LT(e.satz, 54);
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral("Upload abgebrochen bei Satz %1 von 54.").arg(e.satz)});
    EXPECT_TRUE(sim.downloadVerdict().isEmpty());
    // The loader kept the 20 records it got and gave no verdict, as it never saw an end record.
    EXPECT_EQ(sim.downloadRecords().size(), 20);
    EXPECT_FALSE(takt.contains(QString::fromLatin1(kEnde)));
}

TEST(FirmwareSaetze, EmptyImageAndTheTopPages) {
    // The image belongs to the one shared driver, so the test clears it before use and again at
    // the end.
    Firmware_ClearImage();
    // Starting at -1 shows that the function really writes the count, even when it is 0.
    int seiten = -1;
    QStringList s = Firmware_Saetze(&seiten);
    EXPECT_EQ(seiten, 0);
    ASSERT_EQ(s.size(), 6);
    // With no page in use the lowest pointer, 2B, lies above the highest, 00. The six closing
    // records are still built.
    EXPECT_EQ(s.at(0), QStringLiteral(":023F40002B0054\r"));
    EXPECT_EQ(s.at(1), QStringLiteral(":103F000000000000000000000000000000000000B1\r"));
    EXPECT_EQ(s.at(5), QStringLiteral(":00000001FF\r"));

    // Pages 0x20 and 0x79: the lowest pointer keeps its byte, the highest is
    // 0x41; the sum of page 0x79 lands on 0x3F41 after its record was built.
    Firmware_ClearImage();
    // The page number is the high byte of the address: 0x2000 is in page 0x20, 0x7900 in page
    // 0x79.
    gsm::driver().abFirmware[0x2000] = 1;
    gsm::driver().abFirmware[0x7900] = 5;
    s = Firmware_Saetze(&seiten);
    EXPECT_EQ(seiten, 2);
    ASSERT_EQ(s.size(), 32 + 6);
    // Nine characters come before the data: the colon, two for the length, four for the address
    // and two for the type. The next four are both pointer bytes.
    EXPECT_EQ(s.at(32).mid(9, 4), QStringLiteral("0041"));
    EXPECT_EQ(gsm::driver().abFirmware[0x3F41], 5);
    Firmware_ClearImage();
}

TEST(FirmwareKabel, ParameterMoveRule) {
    // The two dates lie a day apart, on either side of the limit.
    const QDate alt(2007, 10, 31);
    const QDate neu(2007, 11, 1);
    // A move needs an old program in the sensor and a firmware dated after 1 November 2007. A file
    // name without a date counts as new firmware, and an unknown program date counts as old.
    const struct {
        QDate datum;
        const char *path;
        bool umzug;
    } cases[] = {{alt, "/x/vl990629_071220.obj", true},     {neu, "/x/vl990629_071220.obj", false},
                 {alt, "/x/VL990629_071101.OBJ", false},    {alt, "/x/firmware.obj", true},
                 {QDate(), "/x/vl990629_071220.obj", true}, {alt, "/x/vl990629_070108.obj", false}};
    for (const auto &c : cases)
        EXPECT_EQ(brauchtParameterUmzug(c.datum, QString::fromLatin1(c.path)), c.umzug) << c.path;
}

}  // namespace

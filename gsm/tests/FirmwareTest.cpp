// The firmware image: records, the newest file, reading and checking the HEX
// file, and what goes to the sensor (on an in-memory port).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "FirmwareTestSupport.h"
#include "GsmTestSupport.h"
#include "gsm/DataCall.h"
#include "gsm/Driver.h"
#include "gsm/Firmware.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"

using namespace fwtest;

namespace {

// Returns the driver's own image array by reference with its size kept, so range loops see the
// whole of it and a write changes what Make_HexLine and Upload_Firmware read. The array outlives
// each test, so a test has to set the contents it relies on.
quint8 (&firmware())[FIRMWARE_IMAGE_SIZE] {
    return gsm::driver().abFirmware;
}

bool imageIsEmpty() {
    for (quint8 b : firmware()) {
        if (b != 0)
            return false;
    }
    return true;
}

void fillImage(quint8 v) {
    for (quint8 &b : firmware())
        b = v;
}

// Puts the driver into the state an upload needs: a running upload session and a sensor serial
// number, with a fake port, user interface and progress display. The driver is global, so TearDown
// takes both settings back; otherwise the next test would start inside a call.
class FirmwareFixture : public ::testing::Test {
protected:
    void SetUp() override {
        gsm::driver().DataCall.bUploadSession = true;
        gsm::driver().DataCall.sSensorSerial = QStringLiteral("12345");
        // Drops whatever setting up the port may have written, so that written() and the write
        // counts start from zero.
        fs.link.clearWritten();
    }
    void TearDown() override {
        gsm::driver().DataCall.bUploadSession = false;
        gsm::driver().DataCall.sSensorSerial.clear();
    }
    // Writes `bytes` as Upload/<name> under the program folder.
    QString putFirmware(const QString &name, const QByteArray &bytes) {
        // The returned path goes straight to Read_ObjFile; Upload_Firmware takes no path and has
        // to find the file by itself.
        return fs.dir.writeFile(QStringLiteral("Upload/") + name, bytes);
    }
    // Each write to the port on its own.
    QByteArray written() const { return fs.link.written; }

    gsmtest::GsmFixture fs;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress progress;
};

}  // namespace

TEST(FirmwareRecord, DataRecordOfSixteenZeroBytes) {
    fillImage(0);
    // Make_HexLine takes only an address and a count; the data bytes come from the image. The
    // checksum here is 0x100 - (0x10 + 0x40) = 0xB0.
    const QString r = Make_HexLine(0x4000, 16);
    EXPECT_EQ(r,
              QStringLiteral(":10400000") + QString(32, QLatin1Char('0')) + QStringLiteral("B0\r"));
    // 44 characters: colon, 2 for the count, 4 for the address, 2 for the type, 32 for the data, 2
    // for the checksum and the carriage return. The upload tests count with this length.
    EXPECT_EQ(r.size(), 44);
}

// Compares Make_HexLine with dataRecord, which adds up its checksum separately, so an error in the
// program's sum cannot hide in the expectation. The record at 0x7FF0 ends on the image's last
// byte, 0x7FFF.
TEST(FirmwareRecord, ChecksumsAndRecordsMatchAnIndependentBuild) {
    struct Case {
        int address;
        QByteArray data;
    } cases[] = {
        {0x4000, QByteArray(16, '\0')},
        {0x3F40, QByteArray("\x08\x0D", 2)},
        {0x7FF0, QByteArray(16, '\xFF')},
        {0x2010,
         QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10", 16)},
        {0x4C00, QByteArray("\xB3", 1)},  // sum 0x01+0x4C+0xB3 = 0x100: checksum 00
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        fillImage(0);
        // The case's bytes must be in the image first, because Make_HexLine fetches them from
        // there.
        for (int i = 0; i < c.data.size(); ++i)
            firmware()[c.address + i] = static_cast<quint8>(c.data.at(i));
        EXPECT_EQ(Make_HexLine(c.address, static_cast<qint16>(c.data.size())).toLatin1(),
                  dataRecord(c.address, c.data) + "\r");
    }
    EXPECT_EQ(Make_HexLine(0x4C00, 1), QStringLiteral(":014C0000B300\r"));
    // The argument is count, address and type as raw bytes; these four are the end record, hence
    // the FF in ":00000001FF". With no bytes the sum is 0, and 0x100 - 0 cut to eight bits gives 0
    // again.
    EXPECT_EQ(HexRecordChecksum(QByteArray("\x00\x00\x00\x01", 4)), 0xFF);
    EXPECT_EQ(HexRecordChecksum(QByteArray()), 0);
    // Leaves the shared image zeroed for whichever test runs next.
    fillImage(0);
}

// The key is the date as yyyymmdd, so comparing keys as text orders them by time: "20000115" ranks
// above "19991231", although 000115 sorts below 991231 in the file names. A letter after the date
// does not count, and a name without six date digits gives an empty key, which ranks lowest.
TEST(FirmwareFile, DateKey) {
    struct Case {
        const char *name;
        const char *key;
    } cases[] = {
        {"VL990629_991231.obj", "19991231"},
        {"VL990629_000115.obj", "20000115"},
        {"VL990629_040315b.obj", "20040315"},
        {"vl990629-040315.OBJ", "20040315"},
        {"VL990629_0403.obj", ""},
        {"VL990629_neu.obj", ""},
        {"VL990629.obj", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Firmware_DateKey(QString::fromLatin1(c.name)), QString::fromLatin1(c.key))
            << c.name;
}

// Files are ranked by date key, not by name. On equal keys the first name wins, and that order
// ignores letter case: "vl990629_040315b.obj" stays ahead of "VL990629_040315c.obj", while a plain
// character comparison would put the capital V first.
TEST(FirmwareFile, NewestFileIsFoundUnderItsOwnName) {
    struct Case {
        QStringList files;
        QString expected;  // "" for none
    } cases[] = {
        {{}, QString()},
        {{"VL990629_991231.obj", "VL990629_000115.obj"}, "VL990629_000115.obj"},
        {{"VL990629_000115.obj", "VL990629_991231.obj"}, "VL990629_000115.obj"},
        {{"VL990629_030101.obj", "VL990629_040315b.obj"}, "VL990629_040315b.obj"},
        // Equal keys: the first in name order stays.
        {{"VL990629_040315.obj", "VL990629_040315b.obj"}, "VL990629_040315.obj"},
        {{"vl990629_040315b.obj", "VL990629_040315c.obj"}, "vl990629_040315b.obj"},
        // Other processors and other extensions are not firmware files of it.
        {{"VL990630_100101.obj", "VL990629_100101.hex", "VL990629_050101.obj"},
         "VL990629_050101.obj"},
        {{"VL990630_100101.obj"}, QString()},
        // The letter case of the name does not decide which is newer.
        {{"VL990629_050101.obj", "vl990629_060101.OBJ"}, "vl990629_060101.OBJ"},
        {{"vl990629_000101.obj", "VL990629_040315.obj"}, "VL990629_040315.obj"},
        {{"Vl990629_991231.Obj", "vL990629_000101.obj"}, "vL990629_000101.obj"},
        {{"vl990629_050101.obj", "VL990629_051231.OBJ", "Vl990629_050630.obj"},
         "VL990629_051231.OBJ"},
        // Nor does the character between the processor code and the date.
        {{"VL990629_040315.obj", "VL990629-050101.obj"}, "VL990629-050101.obj"},
        // A name without a date ranks below every dated one.
        {{"VL990629_neu.obj", "VL990629_990101.obj"}, "VL990629_990101.obj"},
        {{"VL990629_neu.obj"}, "VL990629_neu.obj"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.files.join(QLatin1Char(' ')).toStdString());
        // A new program folder for each case, since Find_Firmware would also pick up files left by
        // the case before.
        testsupport::TempAppDir dir;
        // Created even when the case lists no files, so the first case tests an empty folder; the
        // missing folder is tested after the loop.
        QDir().mkpath(dir.filePath(QStringLiteral("Upload")));
        for (const QString &f : c.files)
            dir.writeFile(QStringLiteral("Upload/") + f, endRecord() + "\r\n");
        const QString found = Find_Firmware();
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(found.isEmpty()) << found.toStdString();
        } else {
            // The path must carry the name as it is spelled on disk. A name changed to one letter
            // case would not open on a file system that tells the cases apart.
            EXPECT_EQ(found, dir.filePath(QStringLiteral("Upload/") + c.expected));
            EXPECT_TRUE(QFile::exists(found));
        }
    }
    testsupport::TempAppDir noFolder;
    EXPECT_TRUE(Find_Firmware().isEmpty());
}

// Records below 0x2000 or wholly beyond the image are passed over and reading goes on. The one at
// 0x7FF8 crosses the end: 8 of its 16 bytes are stored and reading stops there with success,
// before the end record is reached.
TEST_F(FirmwareFixture, RecordsAreStoredFromAddress2000OnWithinTheImage) {
    fillImage(0);
    const QByteArray file = dataRecord(0x1FF0, QByteArray(16, '\x11')) + "\r\n" +
                            dataRecord(0x2000, QByteArray(16, '\x22')) + "\r\n" +
                            dataRecord(0x8000, QByteArray(16, '\x33')) + "\r\n" +
                            dataRecord(0xFFF0, QByteArray(16, '\x44')) + "\r\n" +
                            dataRecord(0x7FF8, QByteArray(16, '\x55')) +
                            "\r\n"
                            // not read: the reading ended at the image's end
                            + dataRecord(0x3000, QByteArray(16, '\x66')) + "\r\n" + endRecord() +
                            "\r\n";
    const ObjFileResult r = Read_ObjFile(putFirmware(QStringLiteral("VL990629_100101.obj"), file));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(firmware()[0x1FFF], 0);
    for (int a = 0x2000; a < 0x2010; ++a)
        EXPECT_EQ(firmware()[a], 0x22);
    for (int a = 0x7FF8; a < 0x8000; ++a)
        EXPECT_EQ(firmware()[a], 0x55);
    EXPECT_EQ(firmware()[0x3000], 0);
    // Counting the whole image also catches bytes stored at a wrong address: 16 from the record at
    // 0x2000 and 8 from the one at 0x7FF8, nothing else.
    int nonZero = 0;
    for (quint8 b : firmware())
        nonZero += b != 0;
    EXPECT_EQ(nonZero, 16 + 8);
    EXPECT_TRUE(ui.calls.empty());
}

// False means that the image's end was passed, not that the line was bad: a line that is no record
// still gives true. A record ending exactly on 0x7FFF gives true as well. Of the 8 bytes at 0x7FFC
// the first 4 are stored before the function gives up, and the byte below them keeps its old
// value.
TEST(FirmwareRecord, StoringStopsAtTheImageEnd) {
    fillImage(0);
    EXPECT_TRUE(Store_HexLine(QString::fromLatin1(dataRecord(0x7FF0, QByteArray(16, '\x01')))));
    EXPECT_FALSE(Store_HexLine(QString::fromLatin1(dataRecord(0x7FFC, QByteArray(8, '\x02')))));
    EXPECT_EQ(firmware()[0x7FFB], 0x01);
    EXPECT_EQ(firmware()[0x7FFC], 0x02);
    EXPECT_EQ(firmware()[0x7FFF], 0x02);
    EXPECT_TRUE(Store_HexLine(QStringLiteral("not a record")));
    fillImage(0);
}

// Base records are accepted while their base is zero, start address records with four bytes. The
// type 3 record carries address 0x2000 on purpose: taken for data, it would leave 0x40 at 0x2002
// and the count below would be 5. Text after the end record is not looked at.
TEST_F(FirmwareFixture, StartAndZeroBaseRecordsAreAcceptedAndSkipped) {
    fillImage(0);
    const QByteArray file = record(4, 0, QByteArray(2, '\0')) + "\r\n" +
                            record(2, 0, QByteArray(2, '\0')) + "\r\n" +
                            record(5, 0, QByteArray("\x00\x00\x40\x00", 4)) + "\r\n" +
                            record(3, 0x2000, QByteArray("\x00\x00\x40\x00", 4)) + "\r\n" +
                            dataRecord(0x4000, QByteArray(4, '\x7E')) + "\r\n" + endRecord() +
                            "\r\n" + "anything after the end record\r\n";
    ASSERT_TRUE(Read_ObjFile(putFirmware(QStringLiteral("VL990629_100101.obj"), file)).ok());
    int nonZero = 0;
    for (quint8 b : firmware())
        nonZero += b != 0;
    EXPECT_EQ(nonZero, 4) << "start address records are no data";
}

TEST_F(FirmwareFixture, BadFilesAreRefusedWholeAndTheUserIsTold) {
    const QByteArray good = dataRecord(0x4000, QByteArray(16, '\x5A')) + "\r\n";
    // The status tells the kinds of refusal apart: Fehlerhaft for a malformed line, OhneEnde when
    // the lines run out before an end record, OhneDaten when no non-zero byte was stored. `line`
    // is the bad line, or the number of lines read for OhneEnde, and 0 for OhneDaten. Wrong
    // lengths and types carry a correct checksum so that they fail for their own reason: in
    // ":01000001AA54" the sum 01 + 01 + AA is AC, and 100 - AC is 54.
    struct Case {
        const char *what;
        QByteArray file;
        ObjFileStatus status;
        int line;
    } cases[] = {
        {"bad checksum",
         good + record(0, 0x4010, QByteArray(16, '\x01'), 1) + "\r\n" + endRecord() + "\r\n",
         ObjFileStatus::Fehlerhaft, 2},
        {"no colon",
         good + dataRecord(0x4010, QByteArray(16, '\x01')).mid(1) + "\r\n" + endRecord() + "\r\n",
         ObjFileStatus::Fehlerhaft, 2},
        {"not hex",
         good + QByteArray(":10401000ZZ") + QByteArray(32, '0') + "AA\r\n" + endRecord() + "\r\n",
         ObjFileStatus::Fehlerhaft, 2},
        {"count does not match the length",
         good + dataRecord(0x4010, QByteArray(16, '\x01')).left(20) + "\r\n" + endRecord() + "\r\n",
         ObjFileStatus::Fehlerhaft, 2},
        {"unknown type",
         good + record(6, 0x4010, QByteArray(2, '\x01')) + "\r\n" + endRecord() + "\r\n",
         ObjFileStatus::Fehlerhaft, 2},
        {"linear base beyond 64 KB",
         record(4, 0, QByteArray("\x00\x01", 2)) + "\r\n" + good + endRecord() + "\r\n",
         ObjFileStatus::Fehlerhaft, 1},
        {"segment base",
         record(2, 0, QByteArray("\x10\x00", 2)) + "\r\n" + good + endRecord() + "\r\n",
         ObjFileStatus::Fehlerhaft, 1},
        {"end record with a data byte", good + ":01000001AA54\r\n", ObjFileStatus::Fehlerhaft, 2},
        {"start linear address of two bytes",
         good + record(5, 0, QByteArray(2, '\0')) + "\r\n" + endRecord() + "\r\n",
         ObjFileStatus::Fehlerhaft, 2},
        {"start segment address of five bytes",
         good + record(3, 0, QByteArray(5, '\0')) + "\r\n" + endRecord() + "\r\n",
         ObjFileStatus::Fehlerhaft, 2},
        {"linear base of four zero bytes",
         record(4, 0, QByteArray(4, '\0')) + "\r\n" + good + endRecord() + "\r\n",
         ObjFileStatus::Fehlerhaft, 1},
        {"segment base of one zero byte",
         good + record(2, 0, QByteArray(1, '\0')) + "\r\n" + endRecord() + "\r\n",
         ObjFileStatus::Fehlerhaft, 2},
        {"blank before the record", good + " " + endRecord() + "\r\n", ObjFileStatus::Fehlerhaft,
         2},
        {"text line", QByteArray("; firmware 1.2\r\n") + good + endRecord() + "\r\n",
         ObjFileStatus::Fehlerhaft, 1},
        {"cut inside the end record", good + endRecord().left(9), ObjFileStatus::Fehlerhaft, 2},
        {"cut short, no end record", good + good, ObjFileStatus::OhneEnde, 2},
        {"cut after a whole record", good + good.left(good.size() - 2), ObjFileStatus::OhneEnde, 2},
        {"empty file", QByteArray(), ObjFileStatus::OhneEnde, 0},
        {"only the end record", endRecord() + "\r\n", ObjFileStatus::OhneDaten, 0},
        {"data only below 0x2000",
         dataRecord(0x1000, QByteArray(16, '\x01')) + "\r\n" + endRecord() + "\r\n",
         ObjFileStatus::OhneDaten, 0},
        {"only zero bytes", dataRecord(0x4000, QByteArray(16, '\0')) + "\r\n" + endRecord(),
         ObjFileStatus::OhneDaten, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ui.clear();
        // Old contents that are not zero: the image can only be empty afterwards if the refusal
        // cleared it.
        fillImage(0x99);
        const ObjFileResult r =
            Read_ObjFile(putFirmware(QStringLiteral("VL990629_100101.obj"), c.file));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.zeile, c.line);
        EXPECT_TRUE(imageIsEmpty()) << "nothing of a refused file stays in the image";
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages().front().style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        EXPECT_TRUE(ui.messages().front().text.contains(QStringLiteral("VL990629_100101.obj")))
            << ui.messages().front().text.toStdString();
        // Only for a malformed line is the line number demanded in the message here; the empty
        // file, for example, has no line to name.
        if (c.status == ObjFileStatus::Fehlerhaft) {
            EXPECT_TRUE(
                ui.messages().front().text.contains(QStringLiteral("Zeile %1").arg(c.line)));
        }
    }

    ui.clear();
    fillImage(0x99);
    // A file that cannot be opened is refused like a bad one: image cleared, one message.
    const ObjFileResult missing = Read_ObjFile(fs.dir.filePath(QStringLiteral("Upload/none.obj")));
    EXPECT_EQ(missing.status, ObjFileStatus::NichtLesbar);
    EXPECT_TRUE(imageIsEmpty());
    ASSERT_EQ(ui.messages().size(), 1u);
    // Opening the same path here yields the system's own error text, which differs between
    // platforms, so the expectation is not a fixed string.
    QFile none(fs.dir.filePath(QStringLiteral("Upload/none.obj")));
    ASSERT_FALSE(none.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ui.messages().front().text.contains(QStringLiteral("none.obj")));
    EXPECT_TRUE(ui.messages().front().text.contains(none.errorString()))
        << ui.messages().front().text.toStdString();
}

// Data in image pages 0x40 to 0x45: 96 records, then the first/last record
// (sensor pages 8 and 13), the table with six sums and the end record.
TEST_F(FirmwareFixture, UploadOfSixPages) {
    // Six full pages of 16 rows give the 96 records. A sensor page number is the image page less
    // 56: 0x40 is 64, giving 8, and 0x45 is 69, giving 13.
    const Image img = pages(0x40, 0x45);
    putFirmware(QStringLiteral("VL990629_100101.obj"), hexFile(img));
    Upload_Firmware();

    const QByteArray expected = uploadBytes(img);
    EXPECT_EQ(written(), expected);
    // 96 page records, one for the first and last page, four for the table and the end record, 102
    // in all.
    EXPECT_EQ(fs.link.writes.size(), 96 + 1 + 4 + 1) << "one write per record";
    for (const QByteArray &w : std::as_const(fs.link.writes)) {
        EXPECT_TRUE(w.startsWith(':'));
        EXPECT_TRUE(w.endsWith('\r'));
    }
    // The upload puts the page numbers and the sums into the image itself, where Make_HexLine can
    // turn them into records like any other data.
    EXPECT_EQ(firmware()[0x3F40], 8);
    EXPECT_EQ(firmware()[0x3F41], 13);
    // The table starts at 0x3F00 and is indexed by sensor page, so image page 0x40, sensor page 8,
    // has its sum at 0x3F08.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(firmware()[0x3F08 + k], pageSum(img, 0x40 + k));
    EXPECT_EQ(fs.link.writes.at(96), dataRecord(0x3F40, QByteArray("\x08\x0D", 2)) + "\r");
    EXPECT_EQ(fs.link.writes.last(), QByteArray(":00000001FF\r"));
    // The progress counts the record characters.
    EXPECT_EQ(progress.value(), qMin(96 * 44, progress.maximum()));
}

// A page is sent as 16 records as soon as one of its bytes is not zero, and not at all otherwise.
// The table still runs without a gap from page 0x40 to the last page used, so a skipped page keeps
// its place with sum 0.
TEST_F(FirmwareFixture, PagesWithOneByteGoWholeAndEmptyPagesAreSkippedButSummed) {
    Image img;
    img[0x4000 + 200] = 0x01;  // page 0x40: 255 zeros and one byte
    img[0x4200 + 3] = 0xAB;    // page 0x42; page 0x41 stays empty
    img[0x4200 + 250] = 0xCD;
    putFirmware(QStringLiteral("VL990629_100101.obj"), hexFile(img));
    Upload_Firmware();

    EXPECT_EQ(written(), uploadBytes(img));
    // Two pages of 16 records, then the six closing ones: page numbers, four table records, end
    // record.
    EXPECT_EQ(fs.link.writes.size(), 32 + 6);
    EXPECT_EQ(fs.link.writes.at(0), dataRecord(0x4000, QByteArray(16, '\0')) + "\r");
    EXPECT_EQ(firmware()[0x3F08], 0x01);
    EXPECT_EQ(firmware()[0x3F09], 0x00) << "the empty page's sum";
    // Sums keep only the low eight bits: 0xAB + 0xCD = 0x178 is stored as 0x78.
    EXPECT_EQ(firmware()[0x3F0A], static_cast<quint8>(0xAB + 0xCD));
    EXPECT_EQ(firmware()[0x3F41], 0x42 - 56);
}

// The file is read and checked to its end before the first write, so a valid first record followed
// by a corrupt one sends nothing. Finding no firmware file is silent; a file that is found but
// refused brings one message.
TEST_F(FirmwareFixture, NothingIsSentWithoutAUsableFile) {
    struct Case {
        const char *what;
        QString name;
        QByteArray file;
        int messages;
    } cases[] = {
        {"no firmware file", QStringLiteral("other.obj"), hexFile(pages(0x40, 0x40)), 0},
        {"corrupt record", QStringLiteral("VL990629_100101.obj"),
         dataRecord(0x4000, QByteArray(16, '\x01')) + "\r\n" +
             record(0, 0x4010, QByteArray(16, '\x01'), 3) + "\r\n" + endRecord() + "\r\n",
         1},
        {"cut short", QStringLiteral("VL990629_100101.obj"), hexFile(pages(0x40, 0x45)).left(2000),
         1},
        {"no data for the sensor", QStringLiteral("VL990629_100101.obj"),
         dataRecord(0x1000, QByteArray(16, '\x01')) + "\r\n" + endRecord() + "\r\n", 1},
        {"only the end record", QStringLiteral("VL990629_100101.obj"), endRecord() + "\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case its own folder; a VL990629 file from another case would otherwise be
        // found in the case that must find none.
        testsupport::TempAppDir dir;
        ui.clear();
        fs.link.clearWritten();
        dir.writeFile(QStringLiteral("Upload/") + c.name, c.file);
        Upload_Firmware();
        EXPECT_TRUE(written().isEmpty()) << written().left(60).toStdString();
        EXPECT_EQ(static_cast<int>(ui.messages().size()), c.messages);
    }
}

// A port that drops the call after a number of writes, as the input parser
// does when "NO CARRIER" comes in between two pages.
class DroppingLink : public FakeSerialLink {
public:
    // Compared after the write has been recorded, when the count is at least 1, so 0 and -1 both
    // mean that the call is not dropped.
    int dropAfter = 0;
    void write(const QByteArray &data) override {
        // Recorded first, so the write that triggers the drop is itself part of the count.
        FakeSerialLink::write(data);
        if (writes.size() == dropAfter)
            gsm::driver().DataCall.bUploadSession = false;
    }
};

TEST_F(FirmwareFixture, CallDroppedDuringThePagesStopsEverything) {
    DroppingLink link;
    // A page takes 16 writes, so the 20th is the fourth record of the second page.
    link.dropAfter = 20;  // in the second page
    // Puts this port in place of the fixture's one for the driver.
    ASSERT_TRUE(RS232_Open(&link, 1));
    const Image img = pages(0x40, 0x43);
    putFirmware(QStringLiteral("VL990629_100101.obj"), hexFile(img));
    Upload_Firmware();
    // Exactly 20 shows that the session flag is looked at between records, not just between pages:
    // the remaining 12 records of the second page stay unsent.
    EXPECT_EQ(link.writes.size(), 20);
    EXPECT_EQ(link.written, uploadBytes(img).left(20 * 44)) << "no table, no end record";

    // Not in a call at all: nothing goes out.
    link.clearWritten();
    link.dropAfter = -1;
    gsm::driver().DataCall.bUploadSession = false;
    Upload_Firmware();
    EXPECT_TRUE(link.written.isEmpty());
    // `link` is a local object, so the driver has to let go of it before the test returns.
    RS232_Close();
}

// Random and cut files: reading never crashes; a file is taken whole (with
// its end record, line end or not) or not at all, and an upload then sends
// all or nothing.
TEST_F(FirmwareFixture, RandomAndTruncatedFiles) {
    const QByteArray whole = hexFile(pages(0x40, 0x42), {record(4, 0, QByteArray(2, '\0'))});
    // First length at which a cut file is complete: the end record is whole and only its line end
    // is missing.
    const qsizetype endAt = whole.indexOf(endRecord()) + endRecord().size();  // its carriage return
    ui.setDefaultAnswer(platform::ID_OK);
    // Steps of 37 through the bulk of the file, then single bytes near the end, so that every cut
    // inside the end record and its line end is tried.
    for (qsizetype n = 0; n <= whole.size(); n += (n < endAt - 50 ? 37 : 1)) {
        SCOPED_TRACE(n);
        fillImage(0x77);
        const ObjFileResult r =
            Read_ObjFile(putFirmware(QStringLiteral("VL990629_100101.obj"), whole.left(n)));
        if (n >= endAt) {
            EXPECT_TRUE(r.ok());
            EXPECT_EQ(firmware()[0x4000], byteAt(0x4000));
        } else {
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(imageIsEmpty());
        }
    }

    // A fixed seed makes the 300 rounds the same on every run.
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 300; ++round) {
        QByteArray file = whole;
        const int edits = 1 + static_cast<int>(next() % 4);
        for (int e = 0; e < edits; ++e) {
            // The size cannot reach 0 here: at most four edits remove at most 40 bytes each from a
            // file of over 2000.
            const int at = static_cast<int>(next() % file.size());
            switch (next() % 3) {
            case 0: file[at] = static_cast<char>(next() & 0xFF); break;
            case 1: file.remove(at, 1 + next() % 40); break;
            default:
                file.insert(at, QByteArray(1 + next() % 5, static_cast<char>(next() & 0xFF)));
                break;
            }
        }
        // Every tenth round drops the edited file and uses 500 random bytes instead.
        if (round % 10 == 0) {
            file.clear();
            for (int i = 0; i < 500; ++i)
                file += static_cast<char>(next() & 0xFF);
        }
        fs.link.clearWritten();
        putFirmware(QStringLiteral("VL990629_100101.obj"), file);
        Upload_Firmware();
        const QByteArray out = written();
        // Either outcome is allowed, since an edit can leave the file valid, for example when it
        // falls behind the end record. What must not happen is a partial upload.
        if (!out.isEmpty()) {
            // Sent whole: the end record closes it and every record checks out.
            EXPECT_TRUE(out.endsWith(":00000001FF\r"));
            for (const QByteArray &w : std::as_const(fs.link.writes)) {
                unsigned sum = 0;
                // Starts after the colon and stops before the carriage return, taking two digits
                // at a time. With the checksum included the bytes must add up to a multiple of
                // 256: for the end record 00 + 00 + 00 + 01 + FF = 0x100.
                for (int i = 1; i + 1 < w.size() - 1; i += 2)
                    sum += w.mid(i, 2).toUInt(nullptr, 16);
                EXPECT_EQ(sum & 0xFF, 0u) << w.toStdString();
            }
        }
    }
}

namespace {

// A small deterministic generator, so a failing case can be run again.
struct Lcg {
    quint32 seed;
    quint32 next() {
        seed = seed * 1103515245u + 12345u;
        // Leaves out the low eight bits, which repeat after short periods in a generator of this
        // kind.
        return (seed >> 8) & 0xFFFFFF;
    }
    // Gives 0 to n - 1; n must be above 0.
    int below(int n) { return static_cast<int>(next() % static_cast<quint32>(n)); }
    QByteArray bytes(int n) {
        QByteArray b(n, '\0');
        for (char &c : b)
            c = static_cast<char>(next() & 0xFF);
        // Needs n of at least 1. A first byte of 1 to 255 keeps the file from being refused as
        // OhneDaten, which is what happens when each data byte is zero.
        b[0] = static_cast<char>(1 + below(255));  // never an image without data
        return b;
    }
};

struct LineEnd {
    const char *name;
    QByteArray eol;
};
const LineEnd kLineEnds[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};

// Where random images go and how the files cut them into records.
struct Placement {
    int offset;
    int size;
    int perRecord;
};
// The placements go to the limits: 0x2000 is the lowest address stored, 0x7F00 with 256 bytes ends
// on the last image byte, and 255 is the largest count a record can hold, leaving a second record
// of one byte. Tests pick from six entries by index.
const Placement kPlacements[] = {
    {0x2000, 300, 16}, {0x4000, 4096, 32}, {0x4003, 777, 1},
    {0x3EF9, 530, 7},  {0x7F00, 256, 255}, {0x6ABC, 1000, 20},
};

}  // namespace

// Files as other tools write them: any line end, blanks after a record, with
// or without a line end after the end record. The image read is the source.
TEST_F(FirmwareFixture, FilesInEveryLineEndStyleGiveTheSourceImage) {
    Lcg rng{20};
    const QByteArray blankForms[] = {"", " ", "\t", "  \t "};
    for (const LineEnd &le : kLineEnds) {
        for (const Placement &pl : kPlacements) {
            SCOPED_TRACE(std::string(le.name) + " at " + std::to_string(pl.offset) + " by " +
                         std::to_string(pl.perRecord));
            const QByteArray source = rng.bytes(pl.size);
            QList<QByteArray> lines = dataRecords(pl.offset, source, pl.perRecord);
            // The two placements with an odd offset, 0x4003 and 0x3EF9, get a zero base record in
            // front, so files with and without one are read.
            if (pl.offset % 2)
                lines.prepend(record(4, 0, QByteArray(2, '\0')));
            lines.append(record(5, 0, QByteArray("\x00\x00\x40\x00", 4)));
            lines.append(endRecord());
            // joinLines adds the blanks to every third line only, starting with the second, so one
            // file mixes lines with and without them.
            const QByteArray &blanks = blankForms[rng.below(4)];
            const QByteArray file = joinLines(lines, le.eol, blanks, rng.below(2) == 0);

            ui.clear();
            fillImage(0x99);
            const ObjFileResult r =
                Read_ObjFile(putFirmware(QStringLiteral("VL990629_100101.obj"), file));
            ASSERT_TRUE(r.ok()) << static_cast<int>(r.status) << " line " << r.zeile;
            EXPECT_TRUE(ui.calls.empty());
            // Zero everywhere outside the source bytes, so the comparison also proves that the
            // 0x99 filling was cleared and that the start address record left no data.
            QByteArray expected(FIRMWARE_IMAGE_SIZE, '\0');
            expected.replace(pl.offset, pl.size, source);
            EXPECT_TRUE(QByteArray(reinterpret_cast<const char *>(firmware()),
                                   FIRMWARE_IMAGE_SIZE) == expected);
        }
    }
}

// Each spoiled form of a good file is refused whole, naming the line.
TEST_F(FirmwareFixture, SpoiledFilesAreRefusedNamingTheLine) {
    // Spoils line `at` (0-based) of `lines`; returns the line number the
    // refusal names.
    using Spoil = int (*)(QList<QByteArray> & lines, int at);
    struct Case {
        const char *what;
        Spoil spoil;
        ObjFileStatus status;
    } cases[] = {
        {"checksum flipped",
         [](QList<QByteArray> &l, int at) {
             QByteArray &s = l[at];
             s[s.size() - 1] = s.at(s.size() - 1) == '0' ? '1' : '0';
             return at + 1;
         },
         ObjFileStatus::Fehlerhaft},
        {"data byte changed",
         [](QList<QByteArray> &l, int at) {
             // Index 9 is the first data digit, after the colon and eight digits of count, address
             // and type. Changing this one digit shifts the sum by a multiple of 16 below 256, so
             // the old checksum cannot match.
             QByteArray &s = l[at];
             s[9] = s.at(9) == 'A' ? 'B' : 'A';
             return at + 1;
         },
         ObjFileStatus::Fehlerhaft},
        {"line cut",
         [](QList<QByteArray> &l, int at) {
             // Losing three characters leaves an odd number of digits, which cannot be split into
             // bytes.
             l[at].chop(3);
             return at + 1;
         },
         ObjFileStatus::Fehlerhaft},
        {"end record with a byte",
         [](QList<QByteArray> &l, int at) {
             // The new record moves the old line down and takes its index, so its number counted
             // from 1 is at + 1. Its checksum is right; only the data byte is wrong for an end
             // record.
             l.insert(at, record(1, 0, QByteArray(1, '\0')));
             return at + 1;
         },
         ObjFileStatus::Fehlerhaft},
        {"start address of two bytes",
         [](QList<QByteArray> &l, int at) {
             l.insert(at, record(5, 0, QByteArray(2, '\0')));
             return at + 1;
         },
         ObjFileStatus::Fehlerhaft},
        {"linear base of three bytes",
         [](QList<QByteArray> &l, int at) {
             l.insert(at, record(4, 0, QByteArray(3, '\0')));
             return at + 1;
         },
         ObjFileStatus::Fehlerhaft},
        {"end record missing",
         [](QList<QByteArray> &l, int) {
             // Nothing is wrong with a single line here; the lack shows after the last one, so the
             // number named is the count of lines left.
             l.removeLast();
             return static_cast<int>(l.size());
         },
         ObjFileStatus::OhneEnde},
    };
    Lcg rng{48};
    for (const LineEnd &le : kLineEnds) {
        for (const Case &c : cases) {
            // The 6 has to match the number of entries in kPlacements.
            const Placement &pl = kPlacements[rng.below(6)];
            QList<QByteArray> lines = dataRecords(pl.offset, rng.bytes(pl.size), pl.perRecord);
            lines.append(endRecord());
            // The end record is last and is left out of the choice, so `at` points to a data
            // record, which the lambda for the changed data byte relies on.
            const int at = rng.below(static_cast<int>(lines.size()) - 1);
            const int named = c.spoil(lines, at);
            SCOPED_TRACE(std::string(le.name) + ", " + c.what + ", line " + std::to_string(named));

            ui.clear();
            fillImage(0x99);
            const ObjFileResult r = Read_ObjFile(
                putFirmware(QStringLiteral("VL990629_100101.obj"), joinLines(lines, le.eol, " ")));
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.zeile, named);
            EXPECT_TRUE(imageIsEmpty());
            ASSERT_EQ(ui.messages().size(), 1u);
            // The message names the line for a missing end record too, not only for malformed
            // lines.
            EXPECT_TRUE(ui.messages().front().text.contains(QStringLiteral("Zeile %1").arg(named)))
                << ui.messages().front().text.toStdString();
        }
    }
}

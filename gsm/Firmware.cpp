/*
 * Reads a firmware file in Intel HEX form into the driver's image and turns that image back into
 * records for the sensor. Find_Firmware picks the file; Read_ObjFile checks its lines up to the
 * end record with parseRecord, and only then does Store_HexLine fill the image. The page tests,
 * page sums and Make_HexLine work on whatever the image holds at that moment, so a successful read
 * has to come first. Firmware_ClosingRecords writes page numbers and sums into the same image, so
 * it belongs after the page records have been built.
 */
#include "gsm/Firmware.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtDebug>

#include <cstring>

#include "gsm/Driver.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "sitedb/Globals.h"

const char *const FIRMWARE_PATTERN = "VL990629*.obj";
const char *const FIRMWARE_END_RECORD = ":00000001FF\r";

namespace {

// The driver's firmware image.
quint8 (&image())[FIRMWARE_IMAGE_SIZE] {
    // Handed out as a reference to the array, not as a pointer: sizeof in clearImage and the range
    // loop in imageHasData depend on the full array type.
    return gsm::driver().abFirmware;
}

// Lines read between two rounds of pending window events.
constexpr int kLinesPerPump = 31;

// The values are the type bytes as they stand in a record; parseRecord compares them directly, so
// they must not be renumbered.
enum RecordType : int {
    kData = 0,
    kEnd = 1,
    kSegmentAddress = 2,
    kStartSegment = 3,
    kLinearAddress = 4,
    kStartLinear = 5,
};

// Gives -1 for a character that is no hex digit, which makes parseRecord refuse the whole line.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// One record line, checked. `bytes` holds count, address, type, data and
// checksum.
struct Record {
    int type = -1;
    int address = 0;  // the 16-bit field
    QByteArray bytes;
};

// When this returns false, *r may already hold the fields of the refused line, so use it only
// after true.
bool parseRecord(const QByteArray &line, Record *r) {
    // The shortest record has a colon and five bytes (count, two address bytes, type, checksum),
    // which makes 1 + 10 = 11 characters. After the colon the digits must come in pairs.
    if (line.size() < 11 || line.at(0) != ':' || (line.size() - 1) % 2 != 0)
        return false;
    QByteArray bytes;
    bytes.reserve((line.size() - 1) / 2);
    for (int i = 1; i + 1 < line.size(); i += 2) {
        const int hi = hexDigit(line.at(i));
        const int lo = hexDigit(line.at(i + 1));
        if (hi < 0 || lo < 0)
            return false;
        bytes += static_cast<char>(hi * 16 + lo);
    }
    const int count = static_cast<quint8>(bytes.at(0));
    // The 5 stands for count, two address bytes, type and checksum: a record with 16 data bytes
    // must have 21 bytes, or 43 characters. This check also makes the later access to the data
    // bytes stay in range.
    if (bytes.size() != count + 5)
        return false;
    if (HexRecordChecksum(bytes.left(bytes.size() - 1)) != static_cast<quint8>(bytes.back()))
        return false;
    // The high byte comes first: 3F 40 gives 0x3F40.
    r->address = (static_cast<quint8>(bytes.at(1)) << 8) | static_cast<quint8>(bytes.at(2));
    r->type = static_cast<quint8>(bytes.at(3));
    r->bytes = bytes;
    switch (r->type) {
    case kData: return true;
    case kEnd: return count == 0;
    case kStartSegment:
    case kStartLinear: return count == 4;
    case kSegmentAddress:
    case kLinearAddress:
        // The image lies in the first 64 KB: only a base of 0 fits it.
        return count == 2 && bytes.at(4) == 0 && bytes.at(5) == 0;
    default: return false;
    }
}

// The lines of a file, split at CR LF, LF or a lone CR, with the blanks at
// their ends removed. A last line without a line end is kept as well: a file
// cut inside a record then fails on that line.
QList<QByteArray> splitLines(const QByteArray &content) {
    QList<QByteArray> lines;
    QByteArray line;
    auto finish = [&lines, &line] {
        qsizetype n = line.size();
        while (n > 0 && (line.at(n - 1) == ' ' || line.at(n - 1) == '\t'))
            --n;
        line.truncate(n);
        lines.append(line);
        line.clear();
    };
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content.at(i);
        if (c == '\r') {
            // CR LF counts as one line end. Without the skip each LF would add an empty line and
            // the line numbers in the messages would be doubled.
            if (i + 1 < content.size() && content.at(i + 1) == '\n')
                ++i;
            finish();
        } else if (c == '\n') {
            finish();
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        finish();
    return lines;
}

bool imageHasData() {
    for (quint8 b : image()) {
        if (b != 0)
            return true;
    }
    return false;
}

// Pads with zeros on the left (8 with two digits gives "08") and keeps only the last `digits`
// characters.
QString hex(int value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper().right(digits);
}

void clearImage() {
    std::memset(image(), 0, sizeof image());
}

void refuse(const QString &text) {
    qWarning().noquote() << text;
    platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QCoreApplication::applicationName());
}

}  // namespace

void Firmware_ClearImage() {
    clearImage();
}

quint8 HexRecordChecksum(const QByteArray &bytes) {
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<quint8>(c);
    // For the end record the bytes 00 00 00 01 add up to 1, and 256 - 1 = 255 gives its checksum
    // FF. A sum that is a multiple of 256 gives 0.
    return static_cast<quint8>((256 - sum % 256) % 256);
}

bool Firmware_PageHasData(int page) {
    if (page < 0 || page >= FIRMWARE_PAGES)
        return false;
    // Page 64, for example, starts at 64 * 256 = 0x4000.
    const quint8 *p = image() + page * FIRMWARE_PAGE_SIZE;
    for (int i = 0; i < FIRMWARE_PAGE_SIZE; ++i) {
        if (p[i] != 0)
            return true;
    }
    return false;
}

quint8 Firmware_PageSum(int page) {
    // A page outside the image gives 0, the same result as an empty page.
    if (page < 0 || page >= FIRMWARE_PAGES)
        return 0;
    unsigned sum = 0;
    const quint8 *p = image() + page * FIRMWARE_PAGE_SIZE;
    for (int i = 0; i < FIRMWARE_PAGE_SIZE; ++i)
        sum += p[i];
    return static_cast<quint8>(sum % 256);
}

QString Firmware_DateKey(const QString &fileName) {
    // In "VL990629A010315.obj" the six characters from index 9 are "010315", which gives the key
    // "20010315". A shorter name yields fewer characters and so no key.
    const QString date = fileName.mid(9, 6);
    if (date.size() != 6)
        return QString();
    for (QChar c : date) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    }
    const QString century =
        date.left(2) == QLatin1String("99") ? QStringLiteral("19") : QStringLiteral("20");
    return century + date;
}

QString Find_Firmware() {
    // "Upload" is appended without a separator, so sAppPath has to end with one.
    const QDir dir(Programm.sAppPath + QStringLiteral("Upload"));
    const QStringList names = dir.entryList(QStringList{QString::fromLatin1(FIRMWARE_PATTERN)},
                                            QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (names.isEmpty())
        return QString();
    QString best = names.first();
    QString bestKey = Firmware_DateKey(best);
    for (int i = 1; i < names.size(); ++i) {
        const QString key = Firmware_DateKey(names.at(i));
        // Keys have eight digits with the year first, so comparing them as text compares the
        // dates, and an empty key is below them all. The strict comparison keeps the earlier name
        // when keys are equal.
        if (key > bestKey) {
            bestKey = key;
            best = names.at(i);
        }
    }
    // The file found, under its own name.
    return dir.filePath(best);
}

bool Store_HexLine(const QString &line) {
    Record r;
    if (!parseRecord(line.toLatin1(), &r) || r.type != kData)
        return true;  // nothing to store
    const int count = static_cast<quint8>(r.bytes.at(0));
    for (int i = 0; i < count; ++i) {
        const int at = r.address + i;
        // A 16-byte record at 0x7FF8 stores its first eight bytes, up to 0x7FFF, and then returns
        // false.
        if (at > FIRMWARE_IMAGE_SIZE - 1)
            return false;
        image()[at] = static_cast<quint8>(r.bytes.at(4 + i));
    }
    return true;
}

ObjFileResult Read_ObjFile(const QString &path) {
    ObjFileResult result;
    platform::pumpEvents();
    const QString shownPath = QDir::toNativeSeparators(path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        clearImage();
        result.status = ObjFileStatus::NichtLesbar;
        refuse(QStringLiteral("Die Firmware-Datei kann nicht gelesen werden:\n%1\n%2")
                   .arg(shownPath, file.errorString()));
        return result;
    }
    const QByteArray content = file.readAll();
    file.close();
    const QList<QByteArray> lines = splitLines(content);

    // Every record is checked before anything is stored.
    QList<QByteArray> dataLines;
    bool ended = false;
    int lineNo = 0;
    for (const QByteArray &line : lines) {
        // Empty lines are counted too, so that the number in a message matches the line in the
        // file.
        ++lineNo;
        if (lineNo % kLinesPerPump == 0)
            platform::pumpEvents();
        if (line.isEmpty())
            continue;
        Record r;
        if (!parseRecord(line, &r)) {
            // The image may still hold the data of an earlier upload; clearing it keeps that data
            // from being taken for this file's.
            clearImage();
            result.status = ObjFileStatus::Fehlerhaft;
            result.zeile = lineNo;
            refuse(QStringLiteral(
                       "Die Firmware-Datei ist fehlerhaft (Zeile %1) und wird nicht gesendet:\n%2")
                       .arg(lineNo)
                       .arg(shownPath));
            return result;
        }
        if (r.type == kEnd) {
            ended = true;
            break;
        }
        if (r.type == kData)
            dataLines.append(line);
    }
    if (!ended) {
        clearImage();
        result.status = ObjFileStatus::OhneEnde;
        result.zeile = lineNo;
        refuse(QStringLiteral("Die Firmware-Datei ist unvollständig (kein Endesatz nach Zeile %1) "
                              "und wird nicht gesendet:\n%2")
                   .arg(lineNo)
                   .arg(shownPath));
        return result;
    }

    clearImage();
    for (const QByteArray &line : std::as_const(dataLines)) {
        // The address field as a signed 16-bit number: 8000 to FFFF are
        // negative and so below the image's data area.
        const qint16 address = static_cast<qint16>(line.mid(3, 4).toInt(nullptr, 16));
        // The start address decides for the whole record: one at 0x1FF8 is skipped even if its
        // last bytes reach 0x2000. Skipping instead of stopping lets later records in the valid
        // range still be stored.
        if (address < FIRMWARE_FIRST_ADDRESS)
            continue;
        if (!Store_HexLine(QString::fromLatin1(line)))
            break;  // the reading of the file ends at the image's end
    }
    // Catches a file whose records were all skipped as well as one that stored only zeros. The
    // image is all zeros here, so it needs no further clearing.
    if (!imageHasData()) {
        result.status = ObjFileStatus::OhneDaten;
        refuse(QStringLiteral("Die Firmware-Datei enthält keine Daten für den Sensor und wird "
                              "nicht gesendet:\n%1")
                   .arg(shownPath));
        return result;
    }
    result.status = ObjFileStatus::Gelesen;
    return result;
}

// Builds the record twice side by side: `bytes` in binary for the checksum and `line` as hex text.
// Both must receive the same values in the same order. Addresses outside the image are filled with
// 0.
QString Make_HexLine(qint32 address, qint16 count) {
    QByteArray bytes;
    bytes += static_cast<char>(count & 0xFF);
    bytes += static_cast<char>((address >> 8) & 0xFF);
    bytes += static_cast<char>(address & 0xFF);
    bytes += '\0';
    QString line =
        QLatin1Char(':') + hex(count & 0xFF, 2) + hex(address & 0xFFFF, 4) + QStringLiteral("00");
    for (int i = 0; i < count; ++i) {
        const qint32 at = address + i;
        const quint8 v = (at >= 0 && at < FIRMWARE_IMAGE_SIZE) ? image()[at] : 0;
        bytes += static_cast<char>(v);
        line += hex(v, 2);
    }
    return line + hex(HexRecordChecksum(bytes), 2) + QLatin1Char('\r');
}

// With first = 64 and last = 80 the sensor pages are 8 and 24, and the first record becomes
// ":023F400008185F" and a carriage return. The sums of pages 64 to 80 then go to 0x3F08 to 0x3F18.
QStringList Firmware_ClosingRecords(int first, int last) {
    QStringList records;
    const int firstSensorPage = first - FIRMWARE_SENSOR_PAGE_OFFSET;
    const int lastSensorPage = last - FIRMWARE_SENSOR_PAGE_OFFSET;
    if (firstSensorPage >= 0 && firstSensorPage <= 255)
        image()[FIRMWARE_FIRST_PAGE_BYTE] = static_cast<quint8>(firstSensorPage);
    if (lastSensorPage >= 0 && lastSensorPage <= 255)
        image()[FIRMWARE_LAST_PAGE_BYTE] = static_cast<quint8>(lastSensorPage);
    records.append(Make_HexLine(FIRMWARE_FIRST_PAGE_BYTE, 2));

    // Sums of image pages 0x40 up to the last page (sensor pages 8 on). The
    // pointer record is built first: the sums of the pages from 0x78 on fall
    // on its bytes and beyond and are never sent.
    for (int k = 0; k <= last - 64; ++k)
        image()[FIRMWARE_TABLE + 8 + k] = Firmware_PageSum(0x40 + k);
    for (int a = FIRMWARE_TABLE; a < FIRMWARE_TABLE + 0x40; a += 16)
        records.append(Make_HexLine(a, 16));
    records.append(QString::fromLatin1(FIRMWARE_END_RECORD));
    return records;
}

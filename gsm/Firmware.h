#pragma once
// The firmware image sent to a sensor that asks for new firmware during a data
// call (module Upload).
//
// The newest firmware file "VL990629?YYMMDD.obj" (Intel HEX) of the folder
// "Upload" under the program folder is read into a 32 KB image (addresses
// 0x0000 to 0x7FFF; only records from 0x2000 on are taken). The image is sent
// page by page (256 bytes): every page that holds a non-zero byte goes out as
// sixteen data records of 16 bytes. Then follow the record of the first and
// last sensor page (0x3F40, two bytes), the four records of the page table
// (0x3F00 to 0x3F3F: one 8-bit sum per sensor page) and the end record.
// Sensor page = image page - 56.
//
// Every record of the file is checked (":" at the start, hex digits, length,
// type, the fixed length of the types other than data, checksum) and the file
// must end with an end record; a file that is missing, unreadable, corrupt or
// cut short, or that holds no data for the sensor, is refused with a message
// naming it, and nothing at all is sent. Lines may end with CR LF, LF or CR.
#include <QString>
#include <QStringList>
#include <QtGlobal>

constexpr int FIRMWARE_IMAGE_SIZE = 0x8000;
constexpr int FIRMWARE_PAGE_SIZE = 256;
constexpr int FIRMWARE_PAGES = FIRMWARE_IMAGE_SIZE / FIRMWARE_PAGE_SIZE;
// Image page of sensor page 0.
constexpr int FIRMWARE_SENSOR_PAGE_OFFSET = 56;
// Records from this address on are stored in the image.
constexpr int FIRMWARE_FIRST_ADDRESS = 0x2000;
// The page table: sums at 0x3F00 + sensor page, first and last sensor page.
constexpr int FIRMWARE_TABLE = 0x3F00;
constexpr int FIRMWARE_FIRST_PAGE_BYTE = 0x3F40;
constexpr int FIRMWARE_LAST_PAGE_BYTE = 0x3F41;
// Search pattern of the firmware files in the folder "Upload".
extern const char *const FIRMWARE_PATTERN;  // "VL990629*.obj"
// The end record, carriage return included.
extern const char *const FIRMWARE_END_RECORD;  // ":00000001FF\r"

// The image (the driver object's `abFirmware`, Driver.h) is kept between
// uploads; every upload clears it first.
void Firmware_ClearImage();

// How reading a firmware file went.
enum class ObjFileStatus {
    Gelesen,      // every record checked; the data records stored
    NichtLesbar,  // the file could not be opened (message box with the system's text)
    Fehlerhaft,   // a line is no valid record (message box); the image is cleared
    OhneEnde,     // the end record is missing (file cut short; message box); image cleared
    OhneDaten,    // no byte for the sensor (no data record in 0x2000-0x7FFF; message box)
};

struct ObjFileResult {
    ObjFileStatus status = ObjFileStatus::NichtLesbar;
    // Fehlerhaft: number (from 1) of the first bad line; OhneEnde: number of
    // the last line (0 for an empty file).
    int zeile = 0;
    bool ok() const { return status == ObjFileStatus::Gelesen; }
};

// Full path of the newest firmware file in "Upload" under the program folder,
// or "" when there is none. The name is matched in any letter case; newest by
// the date in the name (see Firmware_DateKey), names without a date rank
// below every dated one, and with equal keys the first name in name order
// (letter case ignored) wins. The path is that of the file found, whatever
// follows the date in its name.
QString Find_Firmware();

// Date key of a firmware file name ("VL990629", one character, YYMMDD, ...):
// "19" when the year is "99" and "20" otherwise, then the six date digits;
// "" when characters 10 to 15 are not six digits.
QString Firmware_DateKey(const QString &fileName);

// Fills abFirmware from the Intel HEX file `path` (lines end with CR LF, LF or
// CR; blanks at a line's end are ignored, empty lines skipped). The image is
// cleared first. Data records whose 16-bit address field,
// read as a signed number, is at least 0x2000 are stored; the reading ends at
// a byte that would fall beyond 0x7FFF. Extended address records must be 0
// (the image lies in the first 64 KB); start address records are skipped.
// Lines after the end record are not read. On any failure, and when no byte
// for the sensor was stored, the image is all zeros afterwards and a message
// box names the file and tells why. Lets pending window events run before reading and every 31 lines.
ObjFileResult Read_ObjFile(const QString &path);

// Stores the data bytes of one (checked) data record line at its address.
// False when a byte would fall beyond 0x7FFF: the bytes before it are stored.
bool Store_HexLine(const QString &line);

// The data record (":" count address "00" data checksum, upper-case hex, a
// carriage return) for `count` image bytes from `address`.
QString Make_HexLine(qint32 address, qint16 count);

// Checksum of a record: the two's complement of the 8-bit sum of its bytes.
quint8 HexRecordChecksum(const QByteArray &bytes);

// 8-bit sum of the 256 bytes of image page `page`.
quint8 Firmware_PageSum(int page);
// Image page `page` holds a byte other than 0 (false outside 0..127).
bool Firmware_PageHasData(int page);

// The records that close an upload, once the pages with data have been sent:
// `first` and `last` are the lowest and highest image page sent (99 and 0
// when none was). Stores first - 56 and last - 56 at 0x3F40/0x3F41 (a value
// outside 0..255 leaves its byte as it was) and builds the record at 0x3F40;
// then stores the sums of image pages 0x40..last at 0x3F08 on and builds the
// four table records 0x3F00..0x3F30; last the end record. Six records in
// sending order.
QStringList Firmware_ClosingRecords(int first, int last);

// Builds the image from the newest firmware file and sends it over the open
// data call with RS232_Write, one record per call: the pages with data (only
// while bUploadSession is set), then, when the call is still up, the first/
// last page record, the page table and the end record. The progress window
// counts the record characters. Sends nothing when there is no usable file.
void Upload_Firmware();

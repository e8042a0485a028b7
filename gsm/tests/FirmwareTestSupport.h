#pragma once
// Intel HEX records and firmware files for the firmware tests, built here
// byte by byte so they do not lean on the code under test.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <map>

namespace fwtest {

inline QByteArray hexByte(int v) {
    return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0');
}

// One record line without its line end. `checksumDelta` spoils the checksum.
inline QByteArray record(int type, int address, const QByteArray &data, int checksumDelta = 0) {
    int sum = data.size() + ((address >> 8) & 0xFF) + (address & 0xFF) + type;
    QByteArray line =
        ":" + hexByte(data.size()) + hexByte(address >> 8) + hexByte(address) + hexByte(type);
    for (char c : data) {
        sum += static_cast<quint8>(c);
        line += hexByte(static_cast<quint8>(c));
    }
    return line + hexByte((0x100 - (sum & 0xFF) + checksumDelta) & 0xFF);
}

inline QByteArray dataRecord(int address, const QByteArray &data) {
    return record(0, address, data);
}

inline const QByteArray &endRecord() {
    static const QByteArray e(":00000001FF");
    return e;
}

// A firmware image as address -> byte (only the bytes set).
using Image = std::map<int, quint8>;

// A file of 16-byte data records covering `image` row by row, the end
// record, CR LF line ends.
inline QByteArray hexFile(const Image &image, const QList<QByteArray> &extraBefore = {}) {
    QByteArray out;
    for (const QByteArray &l : extraBefore)
        out += l + "\r\n";
    std::map<int, QByteArray> rows;
    for (const auto &[a, v] : image) {
        QByteArray &row = rows[a & ~15];
        if (row.isEmpty())
            row = QByteArray(16, '\0');
        row[a & 15] = static_cast<char>(v);
    }
    for (const auto &[a, row] : rows)
        out += dataRecord(a, row) + "\r\n";
    return out + endRecord() + "\r\n";
}

// Bytes that are never 0, different per address.
inline quint8 byteAt(int address) {
    return static_cast<quint8>((address * 7 + address / 256 * 13) % 255 + 1);
}

// Every byte of image pages `first` to `last`.
inline Image pages(int first, int last) {
    Image img;
    for (int a = first * 256; a < (last + 1) * 256; ++a)
        img[a] = byteAt(a);
    return img;
}

// The records the sensor gets for the 16 rows of page `page` of `img`, each
// with a carriage return.
inline QByteArray pageRecords(const Image &img, int page) {
    QByteArray out;
    for (int row = 0; row < 16; ++row) {
        const int a = page * 256 + row * 16;
        QByteArray data(16, '\0');
        for (int i = 0; i < 16; ++i) {
            auto it = img.find(a + i);
            if (it != img.end())
                data[i] = static_cast<char>(it->second);
        }
        out += dataRecord(a, data) + "\r";
    }
    return out;
}

inline quint8 pageSum(const Image &img, int page) {
    unsigned s = 0;
    for (int a = page * 256; a < page * 256 + 256; ++a) {
        auto it = img.find(a);
        if (it != img.end())
            s += it->second;
    }
    return static_cast<quint8>(s & 0xFF);
}

// Everything the sensor gets for `img` (pages 0x40 on only): the pages with
// data, the first/last record, the four table records and the end record.
inline QByteArray uploadBytes(const Image &img) {
    QByteArray out;
    int first = -1, last = -1;
    for (int p = 0; p < 128; ++p) {
        bool any = false;
        for (int a = p * 256; a < p * 256 + 256 && !any; ++a) {
            auto it = img.find(a);
            any = it != img.end() && it->second != 0;
        }
        if (!any)
            continue;
        if (first < 0)
            first = p;
        last = p;
        out += pageRecords(img, p);
    }
    out += dataRecord(0x3F40,
                      QByteArray(1, static_cast<char>(first - 56)) + static_cast<char>(last - 56)) +
           "\r";
    QByteArray table(64, '\0');
    for (int k = 0; k <= last - 64 && 8 + k < 64; ++k)
        table[8 + k] = static_cast<char>(pageSum(img, 0x40 + k));
    for (int r = 0; r < 4; ++r)
        out += dataRecord(0x3F00 + 16 * r, table.mid(16 * r, 16)) + "\r";
    return out + endRecord() + "\r";
}

// Data records for `bytes` placed from `offset` on, `perRecord` bytes each
// (the last one shorter), without line ends.
inline QList<QByteArray> dataRecords(int offset, const QByteArray &bytes, int perRecord) {
    QList<QByteArray> lines;
    for (int i = 0; i < bytes.size(); i += perRecord)
        lines.append(dataRecord(offset + i, bytes.mid(i, perRecord)));
    return lines;
}

// The lines joined into a file with line end `eol`; every third line gets
// `blanks` before its line end. With `lastEol` false the last line has none.
inline QByteArray joinLines(const QList<QByteArray> &lines, const QByteArray &eol,
                            const QByteArray &blanks = {}, bool lastEol = true) {
    QByteArray out;
    for (int i = 0; i < lines.size(); ++i) {
        out += lines.at(i);
        if (i % 3 == 1)
            out += blanks;
        if (i + 1 < lines.size() || lastEol)
            out += eol;
    }
    return out;
}

}  // namespace fwtest

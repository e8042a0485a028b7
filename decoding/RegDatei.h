#pragma once
// Reading a recording file: its lines as the recording's writer ends them,
// its hex and digit fields, and the 32-byte header of a memory block.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <optional>

namespace reglog {

// Channel flags of a block header.
constexpr int kFlagDC1 = 1, kFlagAC1 = 2, kFlagDC2 = 4, kFlagAC2 = 8, kFlagMikro = 16;
constexpr int kKanalFlags = kFlagDC1 | kFlagAC1 | kFlagDC2 | kFlagAC2 | kFlagMikro;

// Lines of a text file as the recording's writer and the Basic run time see
// them: a line ends at a carriage return, and a line feed right after it
// belongs to that end. Bytes are characters of the same code.
class ZeilenLeser {
public:
    explicit ZeilenLeser(QFile &datei) : m_datei(datei) {}

    // The next line; false at the end of the file.
    bool lies(QString *zeile);

private:
    void nachladen();
    // Drops the line feed of a CR LF pair, also when it arrives with the next read.
    void ueberspringeLf();

    QFile &m_datei;
    QByteArray m_puffer;
    int m_pos = 0;
    bool m_ende = false;
    bool m_lfUeberspringen = false;
};

// A whole text of at most eight hex digits (blanks around it allowed).
bool hexZahl(const QString &s, qint64 *wert);

// Sensor times are wall-clock times without a zone: they are kept in UTC so
// that adding seconds never meets a daylight-saving jump. Invalid for a date
// or time that does not exist.
QDateTime wandzeit(int jahr, int monat, int tag, int stunde, int minute, int sekunde);

// The header of a memory block, 64 hex characters (positions from 1):
// 1-4 the address where the samples end, 15-26 date and time DDMMYYhhmmss
// (the two-digit year read around `heute`, platform::yearOfTwoDigits),
// 27-28 channel flags, 29-30 range byte, 31-32 interval code, 33-38 the
// micro-volt zero (only when the micro-volt channel is recorded).
struct BlockKopf {
    qint64 naechste = 0;   // as sent, in the current segment
    QDateTime probenZeit;  // time of the first sample
    QDateTime dateiZeit;   // the header's minute plus one: names the outputs
    int flags = 0;
    int bereich = 0;
    int intervall = 0;
    qint64 mikroNull = 0;
};

// Reads a block header; empty when a field is not what it must be.
std::optional<BlockKopf> liesKopf(const QString &kopf, const QDate &heute);

}  // namespace reglog

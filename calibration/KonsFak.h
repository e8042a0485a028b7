#pragma once
// The calibration constants of one sensor: the table that the conversions read,
// the status word, and the reader and writer of the sensor's calibration file
// "VLKF" + serial + ".txt". Built into Corvane and Sentune alike; QtCore only.
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

#include "platform/Dateischreiber.h"

// Marks a cell of KonsFak_Tab that holds no constant.
constexpr qint32 KonsFakLeer = 999999;
constexpr int KonsFakZeilen = 40;   // rows 1 to 40
constexpr int KonsFakSpalten = 10;  // columns 0 to 10

// Rows of column 1 (the first row of each group; add the range code 0, 1 or 2).
enum KonsFakZeile : int {
    KF_Kanal1_Offset = 1,
    KF_Kanal1_Faktor = 4,
    KF_Kanal2_Offset = 7,
    KF_Kanal2_Faktor = 10,
    KF_AC1_Offset = 13,
    KF_AC1_Faktor = 16,
    KF_AC2_Offset = 19,
    KF_AC2_Faktor = 22,
    KF_Mikro_Offset = 25,
    KF_Mikro_Faktor = 26,
    KF_Batterie_Offset = 27,
    KF_Batterie_Faktor = 28,
    KF_Temperatur_Offset = 29,
    KF_Temperatur_Faktor = 30
};

// Defaults of the battery and temperature factor when the file gives 0.
constexpr qint32 KonsFakBatterieFaktorStandard = 1370;
constexpr qint32 KonsFakTemperaturFaktorStandard = 2771;

// Rows 1 to 40, columns 0 to 10 of signed 32-bit integers. Only column 1 holds
// constants. Reading outside the table gives KonsFakLeer; writing outside it
// does nothing.
class KonsFakTabelle {
public:
    qint32 operator()(int zeile, int spalte = 1) const;
    void setze(int zeile, int spalte, qint32 wert);
    void setze(int zeile, qint32 wert) { setze(zeile, 1, wert); }
    bool operator==(const KonsFakTabelle &o) const { return m_zellen == o.m_zellen; }
    bool operator!=(const KonsFakTabelle &o) const { return !(*this == o); }

private:
    static int index(int zeile, int spalte);
    std::array<qint32, (KonsFakZeilen + 1) * (KonsFakSpalten + 1)> m_zellen{};
};

// The calibration state of the program.
struct KonsFakState {
    // The program's one table; every read replaces its content.
    KonsFakTabelle KonsFak_Tab;
    // Status word of the reader, the writer and KonsFak_Clear:
    //   0 file read / written, 1 file not opened / not created,
    //   2 the file's serial line is not the requested serial.
    qint16 KonsFak_Status = 0;
    // Results of Kalibriere_SDU (service tool): 1-6 the calibrated channels 1
    // to 6, 7 the micro-volt value with current on, 8 with current off, 9 the
    // raw micro-volt zero. Kept between calls.
    std::array<double, 16> KonsFak_Werte{};

    // An empty table, status 0, no results.
    void reset();
};
extern KonsFakState KonsFakDaten;

// What Lese_KonsFak found, in more detail than KonsFak_Status. The first three
// match the status values; the last two leave KonsFak_Status at 0 (the table
// holds what the file gave) but tell the caller not to trust it blindly.
enum class KonsFakLesen : int {
    Gelesen = 0,
    NichtGeoeffnet = 1,
    FalscheSeriennummer = 2,
    // Check requested and the check value did not verify: the channel 1 and
    // AC constants and the micro-volt constants were set to 0.
    PruefwertUngueltig = 3,
    // The file ended before the micro-volt factor line, or a value line held a
    // number outside 32 bits (that cell keeps the empty mark).
    Unvollstaendig = 4
};

// Receives the reader's error box (text and title). The program installs one
// that shows a modal message box with the critical-stop icon and an OK button.
// Without one, the text goes to the Qt warning log.
using KonsFakErrorSink = std::function<void(const QString &text, const QString &title)>;
void setKonsFakErrorSink(KonsFakErrorSink sink);

// Rows 1 to 40, columns 1 to 10 become KonsFakLeer; KonsFak_Status becomes 0.
void KonsFak_Clear();

// The serial as it stands in the file name and on line 2: decimal, left-padded
// with zeros to 4 digits (7 -> "0007", 12345 -> "12345").
QString KonsFak_Seriennummer(qint32 serial);

// The path of the serial's calibration file in `ordner`. When the exact name is
// missing, a file whose name differs from it only in case is taken (files copied
// from Windows); when there is none either, the exact name.
QString KonsFak_Dateipfad(qint32 serial, const QString &ordner);

// Reads the serial's calibration file from `ordner` into KonsFak_Tab and sets
// KonsFak_Status. A file of another serial shows the error box of
// KonsFak_Fehlermeldung(1). With `pruefen` (the main program sets it for the
// customer profile ZEB) the check value on the micro-volt factor line is
// verified; when it does not verify, rows 1-6 and 13-26 become 0 (channel 2 DC
// keeps its constants), the status stays 0 and the result says so. Lines the
// file lacks read as 0; battery and temperature factors of 0 read as 1370 and
// 2771.
KonsFakLesen Lese_KonsFak(qint32 serial, const QString &ordner, bool pruefen);

// Writes column 1 of KonsFak_Tab as the serial's calibration file in `ordner`,
// replacing an existing one. Unless `ohnePruefwert`, the micro-volt factor line
// carries the check value. The file is written whole or not at all; returns
// true and sets KonsFak_Status 0 when it was written, else status 1 and
// `fehler` (when given) says why.
bool Schreibe_KonsFak(qint32 serial, const QString &ordner, bool ohnePruefwert,
                      platform::Schreibfehler *fehler = nullptr);

// Error box of the reader; only n = 1 (serial line does not match) is used.
void KonsFak_Fehlermeldung(qint16 n);

// The number whose decimal digits are those of n in reverse order (the sign is
// dropped, zeros at the end of n vanish): 1200 -> 21, 1007 -> 7001, -12 -> 21.
// 64-bit, so the reversal of any 32-bit number fits; a 19-digit n whose
// reversal does not fit 64 bits gives 0.
qint64 Spiegel_Zahl(qint64 n);

// The check value of a file: Spiegel_Zahl(serial) * Spiegel_Zahl(factor), as
// decimal text (exact; it can exceed 64 bits for 10-digit serials and factors).
QString KonsFak_Pruefwert(qint32 serial, qint32 mikroFaktor);

// A raw value from five hex digits on the sensor's 20-bit scale: above 80000
// hex the value minus FFFFF hex. Each part (digit 1, digits 2-3, digits 4-5) is
// read as its leading run of hex digits; none gives 0.
qint32 Get_HexWert(QStringView s);

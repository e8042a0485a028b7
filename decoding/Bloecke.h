#pragma once
// The three kinds of sensor blocks read into plain values. Reading touches
// neither the database nor a file: each block decoder reads its block into
// one of these, stores it in one transaction and then reports.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace sdu {

// How reading a block ended.
enum class Lesart {
    Gelesen,      // the block is read; its values are in the struct
    Uebergangen,  // a block the decoder passes over without a word
    Laenge,       // a measurement block of another length
    Unlesbar      // a serial that is no number or a value out of range: message 21
};

// ---------------------------------------------------------------------------
// Measurement block (64 characters).

struct Messung {
    QString serialText;
    qint32 serial = 0;
    qint16 mwIndex = 0;
    int tag = 0;
    int monatRoh = 0;  // as sent
    int monat = 0;     // after the correction against today's date
    int jahrCode = 0;
    int jahr = 0;
    int stunde = 0;
    int minute = 0;
    int sekunde = 0;  // 1 at exactly midnight, else 0
    int flags = 0;    // as sent, before the firmware gate of the add-on bits
    bool netz = false;
    // Raw fields on the 20-bit scale of the calibration.
    qint32 rohDC1E = 0, rohAC1 = 0, rohDC2E = 0, rohAC2 = 0;
    qint32 rohMikE = 0, rohMikZ = 0, rohDC1A = 0, rohDC2A = 0, rohMikA = 0;
    // The time of the reading; invalid when the stamp gives no calendar date.
    QDateTime datum;

    // Day 0, month 0 and year code 10: the sensor had no time yet.
    bool leererZeitstempel() const { return tag == 0 && monatRoh == 0 && jahrCode == 10; }
    int bereich1() const { return flags & 0x03; }
    int bereich2() const { return (flags >> 2) & 0x03; }
};

struct MessungGelesen {
    Lesart lesart = Lesart::Unlesbar;
    Messung messung;
};

// Reads a measurement block received on `heute`. Lesart::Laenge for a block
// that is not 64 characters long, Unlesbar for a serial that is not six
// decimal digits.
MessungGelesen liesMessblock(const QString &block, const QDate &heute);

// The calibrated values of a reading.
struct Messwerte {
    double dc1E = 0, dc2E = 0, dc1A = 0, dc2A = 0;
    double ac1 = 0, ac2 = 0;
    double mikE = 0, mikA = 0, mikZ = 0;
    // The calibration file's check value did not verify: only the DC channel
    // 2 values (and the raw micro-volt zero) are worth storing.
    bool nurKanal2 = false;
};

// Converts the reading with the constants in KonsFak_Tab. Empty when a
// conversion fails or the time stamp gives no calendar date.
std::optional<Messwerte> konvertiere(const Messung &m);

// ---------------------------------------------------------------------------
// Statistics block (54 characters).

struct Statistik {
    QString serialText;
    qint32 serial = 0;
    QDate datum;
    int stIndex = 0;
    int rstPwr = 0, rstWd = 0, rstClk = 0, rstRam = 0;
    int pwrFunk = 0, pwrBase = 0, pwrMess = 0;
    int rtc = 0;
    int dcfKo = 0, dcfOk = 0, dcfDiffMax = 0, dcfDiffMin = 0, dcfSxsMed = 0;
    int funkKo = 0, funkOk = 0, funkIrMed = 0;
    qint16 batterieRoh = 0;
    int temperaturRoh = 0;
    int modus = 0;
    int netz = 0;  // -1 or 0
    int regMode = 0;
};

struct StatistikGelesen {
    Lesart lesart = Lesart::Unlesbar;
    Statistik statistik;
};

// Reads a statistics block received on `heute`. Uebergangen for a block of
// another length or with the date characters "000000"; Unlesbar for a serial
// that is no number or a date that does not exist.
StatistikGelesen liesStatistik(const QString &block, const QDate &heute);

// Battery and temperature; a value that cannot be converted is empty.
struct Umrechnung {
    std::optional<qint32> batterie;
    std::optional<qint32> temperatur;
};

// Converts battery and temperature, with the constants in KonsFak_Tab when
// `kalibriert`. Empty on an arithmetic overflow.
std::optional<Umrechnung> rechneUm(const Statistik &s, bool kalibriert);

// ---------------------------------------------------------------------------
// Office-info block (274 characters).

// One list of time entries: their values in seconds after midnight of the
// day zero of stored dates (kLeereZeit for an empty entry) and the count of
// valid entries before the list's end.
struct Zeitliste {
    std::vector<qint64> werte;
    int anzahl = 0;
};

// The empty entry of the time lists: 00:00:01, which no decoded entry gives.
constexpr qint64 kLeereZeit = 1;

struct Nummer {
    QString text;
    int zaehler = 0;
};

struct OfficeInfo {
    qint32 serial = 0;
    QString software;  // CPU identification, ":", firmware date
    bool alteFirmware = false;
    bool dualix = false;
    std::array<Nummer, 4> ziele;
    std::array<Nummer, 4> mobile;
    bool senden2 = false, senden3 = false;
    bool allMobil = false, allOffice = false, smsSpare = false;
    int fDiagnose = 0;
    int mr1 = 0, mr2 = 0;
    int taktMode = 0;
    bool dxIsDefB = false;
    bool workDay = false;
    bool isNA = false;
    int taktEin = 0, taktAus = 0, taktDiff = 0;
    qint16 mMittel = 0;
    Zeitliste messzeiten, funkzeiten, sendezeiten;
    int regDiff = 0, regRate = 0, regKanal = 0, regMode = 0;
    QString regStart, regEnd;
    QDate battNew;
};

struct OfficeInfoGelesen {
    Lesart lesart = Lesart::Unlesbar;
    OfficeInfo info;
};

// Reads an office-info block received on `heute`. Uebergangen for a block of
// another length; Unlesbar for a serial that is no number or an averaging
// value that overflows.
OfficeInfoGelesen liesOfficeInfo(const QString &block, const QDate &heute);

// The registration settings as they are stored, given the registration state
// the programming record holds (`regModeAlt`): a state above 7 resets them,
// and older firmware keeps bits of the stored state.
void passeRegistrierungAn(OfficeInfo &info, int regModeAlt, const QDate &heute);

}  // namespace sdu

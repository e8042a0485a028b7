#pragma once
// Addresses of the sensor's memory cells that the service tool reads and
// writes (EEPROM unless marked RAM). A cell wider than one byte is named by
// its first address.
namespace VLAdr {

constexpr int ErrRtc = 0x110;
constexpr int ErrGsm = 0x111;
constexpr int ErrModem = 0x112;
constexpr int ErrRamCopy = 0x113;
constexpr int Watchdog = 0x114;
constexpr int PowerCounter = 0x115;
constexpr int DiagClear = 0x116;
constexpr int RegSendState = 0x117;
constexpr int InformOffice = 0x118;
constexpr int MobileAny = 0x119;
constexpr int OfficeAny = 0x11A;
constexpr int BatteryMarker = 0x11B;
constexpr int Betriebsart = 0x120;
constexpr int Messbereiche = 0x121;
constexpr int TaktModusAlt = 0x122;
constexpr int Mittelwert = 0x123;
constexpr int FunkMoFr = 0x125;
constexpr int DualixFitted = 0x126;
constexpr int DualixPreset = 0x12A;
constexpr int Nachtabschaltung = 0x12B;
constexpr int TaktModusNeu = 0x12C;
constexpr int QuartzStandard = 0x131;
constexpr int QuartzRegulation = 0x132;
constexpr int QuartzCorrection = 0x133;
constexpr int RamDualixSelect = 0x180;  // RAM
constexpr int RamDualixA = 0x182;       // RAM
constexpr int TaktAus = 0x200;          // 32 cells
constexpr int TaktEin = 0x220;          // 32 cells
constexpr int Messzeiten = 0x240;       // 16 cells
constexpr int Empfangszeiten = 0x250;   // 16 cells
constexpr int Funkzeit = 0x260;         // 16 cells
constexpr int ErrCleared = 0x270;
constexpr int RegIndex = 0x2C0;
constexpr int RegActive = 0x2C2;
constexpr int RegDifference = 0x2C3;
constexpr int RegStart = 0x2C5;
constexpr int RegEnd = 0x2C9;
constexpr int RegRate = 0x2CD;
constexpr int RegChannels = 0x2CE;
constexpr int RegResend = 0x2CF;
constexpr int RegLastAvailable = 0x2D0;
constexpr int MesswertIndex = 0x2F1;
constexpr int StatistikIndex = 0x2F3;
constexpr int ConsumptionRadio = 0x2F4;
constexpr int ConsumptionMeasure = 0x2F8;
constexpr int ConsumptionBase = 0x2FA;
constexpr int BatteryDate = 0x2FC;
constexpr int Office1 = 0x310;
constexpr int Office2 = 0x320;
constexpr int Office3 = 0x330;
constexpr int ServiceCentre = 0x340;
constexpr int Mobile1 = 0x360;
constexpr int Serial = 0x750;

// The cells of a list and of a number.
constexpr int TaktListCells = 32;
constexpr int TimeListCells = 16;

}  // namespace VLAdr

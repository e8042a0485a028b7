#pragma once
// The newest firmware file in the program's Upload folder that fits a
// sensor, and whether it is newer than the sensor's firmware. A file fits
// when its name is "VL", the sensor's CPU text and anything, ending in
// ".obj" (letter case does not count); characters 10 to 15 of its name are
// the firmware date YYMMDD, character 9 takes part in choosing the newest.
#include <QString>

namespace programmierung {

// YYMMDD made comparable: "19" before a date of 99, "20" before any other.
QString mitJahrhundert(const QString &yymmdd);

enum class FirmwareState {
    KeineDatei,  // no fitting file (or a CPU text that is no six digits)
    Neuer,       // the newest file is newer than the sensor's firmware
    NichtNeuer,  // the newest file is not newer
};

struct FirmwareSuche {
    FirmwareState stand = FirmwareState::KeineDatei;
    QString datum;  // the newest file's YYMMDD
};

// Looks in `ordner` for the files of CPU `cpu` (six digits; anything else
// searches nothing) and compares the newest with the firmware date `ram`.
FirmwareSuche Suche_Firmware(const QString &ordner, const QString &cpu, const QString &ram);

}  // namespace programmierung

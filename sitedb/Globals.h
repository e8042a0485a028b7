#pragma once
// Program-wide settings of the main program, set at start-up and read everywhere.
#include <QString>

// Program folder, with a trailing separator.
extern QString sAppPath;
// Full path of the site database file.
extern QString sDBPath;
// Folder of the calibration files.
extern QString sKonsfakPfad;
// Customer-profile key, upper case; empty for the standard behaviour.
extern QString KundenProfil;
// Date and date-time formats of tables, charts and reports.
extern QString sDateFormat;
extern QString sDateTimeFormat;

#pragma once
// Program-wide settings of the main program, set at start-up and read
// everywhere: where the program, its database and the calibration files are,
// which customer it serves and how dates read.
#include <QString>

struct ProgrammState {
    // Program folder, with a trailing separator.
    QString sAppPath;
    // Full path of the site database file.
    QString sDBPath;
    // Folder of the calibration files.
    QString sKonsfakPfad;
    // Customer-profile key, upper case; empty for the standard behaviour.
    QString KundenProfil;
    // Date and date-time formats of tables, charts and reports.
    QString sDateFormat = QStringLiteral("dd.MM.yy");
    QString sDateTimeFormat = QStringLiteral("dd.MM.yy HH:mm");

    // Every field at its start value.
    void reset();
};
extern ProgrammState Programm;

#pragma once
// The program's settings: the settings file "Corvane.ini" in the program
// folder, the per-user store (application "Corvane"), the date formats and
// the command line. Reading is split from applying: each reader returns a
// struct, the main window applies it.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace mainwindow {

// --- settings file -----------------------------------------------------------

// The values "Corvane.ini" sets (and the database path it and /DB= choose).
struct IniSettings {
    bool bStartClrDuplicate = true;
    bool bStartModem = false;
    qint16 iModemTyp = 1;  // 1..5
    qint16 iComPort = 1;   // 1 and up
    bool bOptRunden = false;
    bool bOptZeilenfarbe = false;
    bool bOptWertfarbe = false;
    bool bOptGrafikCursor = false;
    bool bOptAchsenoptimierung = false;
    QString sDBPath;
    // [Verzeichnisse] DatenbankImNetz: the database lies on a network share
    // the program cannot recognise as one (it is kept in rollback-journal
    // mode).
    bool bDBImNetz = false;

    void reset() { *this = IniSettings(); }
};

// The program-wide settings, one object.
IniSettings &iniSettings();

// A flag value of the file: true when its leading number, rounded to an
// integer with halves to even, is not 0 ("2" on, "abc" off, " 1" on).
// `ok` is false (and the result meaningless) when the number does not fit a
// 16-bit integer.
bool iniFlag(const QString &value, bool *ok = nullptr);
// An integer value of the file: its leading number rounded to an integer
// with halves to even. False when the value does not begin with a number or
// the number lies outside [min, max].
bool iniInt(const QString &value, int min, int max, qint16 *out);

// The command line as the program sees it.
struct CommandLine {
    QString raw;  // the arguments joined by blanks
    bool hasDb = false;
    QString db;
    bool hasObject = false;
    QString object;
    bool hasDatum = false;
    QString datum;
    bool modem0 = false;  // "/MODEM=0" anywhere
    bool modem1 = false;  // "/MODEM=1" anywhere
};

// Parses the program's arguments (without the program itself). The shell
// has taken the quotes off, so the arguments joined by blanks are searched:
// an option name (any letter case) directly followed by a double quote
// takes the text up to the next double quote, as typed; the first
// occurrence counts. An argument that is an option name followed by other
// text than a quote takes the rest of that argument. A value without its
// closing quote, an empty value and a value holding a quote are ignored.
CommandLine parseCommandLine(const QStringList &args);

// The file `name` in `folder`; when that exact name is missing, a file
// whose name differs only in letter case (the first in name order); when
// there is none either, the exact name.
QString findFileIgnoringCase(const QString &folder, const QString &name);

// What reading the settings file gives.
struct IniReadResult {
    IniSettings settings;
    // Set when /DB= named a file that does not exist: the path for message 24.
    QString missingDbPath;
    // Set when a settings file is there but cannot be read whole: why, in
    // German, naming the file (the settings are then the defaults, which
    // must not be taken for the file's).
    QString nichtGelesen;
};

// Reads "Corvane.ini" in `appPath` (ending in "/"). `defaultDb` is the
// database path before the file is read. For the profile ZEB the section
// "Schnittstelle" comes from <appPath><exeName>.ini, found without regard
// to letter case. /DB= is applied only when the file names a database.
// Each file is read once, whole; one that cannot be is named in
// `nichtGelesen`.
IniReadResult readIniSettings(const QString &appPath, const QString &exeName,
                              const QString &kundenProfil, const CommandLine &cmd,
                              const QString &defaultDb);

// The file holding the section "Schnittstelle": "Corvane.ini" in `appPath`
// (ending in "/"), for the profile ZEB <exeName>.ini there, found without
// regard to letter case.
QString portIniPath(const QString &appPath, const QString &exeName, const QString &kundenProfil);

// --- per-user store ------------------------------------------------------------

// The date formats: with a "/" in the system's short date, "dd/MM/yy" and
// "dd/MM/yy HH:mm", else "dd.MM.yy" and "dd.MM.yy HH:mm".
struct DateFormats {
    QString date;
    QString dateTime;
};
DateFormats dateFormats(const QString &shortDateText);

// Window placement as stored (texts, as the store holds them; empty = not
// there) and as it is to be applied.
struct StoredPlacement {
    QString state, left, top, width, height, splitter;
};
struct Placement {
    // 0 normal, 1 minimised, 2 maximised.
    int state = 0;
    // The normal-state rectangle in pixels.
    QRect normalPx;
    // lSplitterPos in twips.
    qint32 splitterTwips = 0;
};
// Works out the placement: the state (0..2, else 0); in normal state the
// stored rectangle (twips, 0 for missing or unreadable values); when
// maximised or nothing stored, 795 x 550 pixels (the whole screen side when
// the screen is narrower than 700 or lower than 500 pixels), and 1000 x 700
// on a screen of at least 1024 x 768 pixels, where the tree's names and a
// table have room side by side. The splitter is read in every state;
// `currentSplitter` stays when it is missing.
Placement computePlacement(const StoredPlacement &stored, QSize screenPx, int twipsPerPixel,
                           qint32 currentSplitter);

// Reads the placement keys of the store.
StoredPlacement readStoredPlacement();

// The program's name in the per-user store.
inline const QString kStoreApp = QStringLiteral("Corvane");

}  // namespace mainwindow

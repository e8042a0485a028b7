#pragma once
// The firmware upload over the cable ("Upload" in service mode). The
// technician picks an Intel HEX file; it is read and checked into the
// firmware image (gsm/Firmware), a sensor with an old program gets its
// relay clocking mode moved to the newer program's cell, and then the
// download header "D", "L", "E", the pages with data as records of 16 bytes,
// the page pointer record, the four page-table records and the end record
// go out one by one, paced by fixed pauses. Nothing of the sensor's answers
// is awaited; the outcome of the sending is reported.
#include <QDate>
#include <QString>

#include <functional>

#include "servicetool/SentuneState.h"

class SensorLink;

// Title and filter of the file choice; the settings file in the program
// folder that remembers the last file.
extern const char *const kUploadTitel;   // "RAM Upload"
extern const char *const kUploadFilter;  // "Assemblerdateien (*.OBJ)|*.obj|..."
extern const char *const kUploadIni;     // "sentune.ini"

// What the upload lets a watcher see: every line as it is handed to the
// cable and every pause (milliseconds) as it starts. Both may be empty.
struct UploadTakt {
    std::function<void(const QString &)> zeile;
    std::function<void(int)> pause;
};

struct UploadErgebnis {
    enum Art {
        NichtGestartet,  // cancelled or refused: nothing was sent
        Vollstaendig,    // every record went out
        Abgebrochen      // the cable failed at record `satz`
    };
    Art art = NichtGestartet;
    int satz = 0;    // 1-based; 0 when the header failed
    int saetze = 0;  // records of the whole upload
};

// Asks for the firmware file (start: "Path" of section "Upload" in
// sentune.ini, else "*.obj" in the home folder). Refuses the file
// "VL990629_070108.OBJ" (any case) for serials below "003500" with message 4;
// asks again after " nicht gefunden!" for a missing file; remembers the file
// chosen. Empty when cancelled or refused.
QString Get_ASM_Name(const SentuneState &st);

// A sensor program dated before 1 November 2007 (or not known) that is to
// get a file whose last ten characters, upper-cased, compare greater than
// "071101.OBJ" needs its relay clocking mode moved from cell 0x122 to 0x12C.
bool brauchtParameterUmzug(const QDate &programmDatum, const QString &path);

// The records of the image in gsm/Firmware in sending order: the pages with
// data (16 records each), then the closing records. `seiten` gets the
// number of pages.
QStringList Firmware_Saetze(int *seiten = nullptr);

// The whole upload. Messages go through platform::ui().
UploadErgebnis Sende_Firmware(SensorLink &link, SentuneState &st, const UploadTakt &takt = {});

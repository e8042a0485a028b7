#pragma once
// Takes a customer's own measurement database (tables MESS and POTMESS) over
// into an area of the site database: every object named in MESS becomes a
// protected object of the area, every point a measuring point of its object
// and every usable potential a point value of kind 0. The foreign database
// is only read.
#include <QString>
#include <QStringList>

#include <functional>

#include "exchange/Fremddatenbank.h"

namespace exchange {

// What one run stored and what it left out.
struct FremdErgebnis {
    int objekteNeu = 0;
    int punkteNeu = 0;
    int werte = 0;
    // MESS rows without an object name or point number.
    int ohneSchluessel = 0;
    // Object names held by several objects of the area; their points went to
    // the object with the lowest ID.
    QStringList mehrdeutig;
};

enum class FremdStatus {
    Gespeichert,
    Leer,            // MESS has no row: nothing written
    Lesefehler,      // a table could not be read: nothing written
    Datenbankfehler  // the site database refused: nothing written
};

// Reads MESS and POTMESS once each from `leser` and stores them in area
// `bereichId` in one transaction; `fortschritt` is called with 0 to 100 as
// the MESS rows are worked through. A new object gets its name as name and
// comment, the criterion 850, the order by number and, as handheld file
// name, the name as Kartexname_Text makes it when no other object has that
// one. New points take number, type (BEZEICH) and location; values the day
// of DAT at 00:00:00, Kan1E = -K1B/1000 and Kan1A = -K1F/1000. On any
// failure `fehler` says why (German) and the database is as before.
FremdStatus Uebernimm_Fremddatenbank(FremdLeser &leser, qint32 bereichId,
                                     const std::function<void(int)> &fortschritt,
                                     FremdErgebnis *ergebnis, QString *fehler);

// The menu command: asks for the file, starting at the import place
// `importPfad` (a folder, or a file whose folder and base name are
// proposed), and takes it over into the area `bereichId` selected in the
// main window, with the progress window, a closing note and the tree
// rebuilt. Without an area (0) a message says to choose one.
void Import_FremdDatenbank(const QString &importPfad, qint32 bereichId);

// The same for the chosen file `datei`, read through `leser`.
void Import_FremdDatenbank(const QString &datei, FremdLeser &leser, qint32 bereichId);

}  // namespace exchange

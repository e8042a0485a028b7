#pragma once
// Writes one protected object as a handheld measurement file (Messdatei.h).
#include <QString>

namespace exchange {

struct Exporthinweise;

// What the point lines carry.
enum class Messdateiinhalt {
    Leerformular,  // every point of the object that passes the priority filter, no values
    Messreihe,     // the object's points with their values of one series
    LetzteWerte    // every point of the object with its latest values (none: empty fields)
};

// Writes object `objektId` to `pfad`. `datum` becomes header line 4
// unchanged, `titel` line 5; `messreiheId` is the series of the Messreihe
// content (its QM information becomes line 8 whatever the content);
// `prioritaet` filters the empty form: 1, 2 or 3 keeps points of at least
// that priority, 4 points whose priority is not 3 or missing, any other value
// all. The points come in the object's sort order. The file is replaced only
// when it was written whole; otherwise the file before stays and the user is
// told the path and the reason. True when the file was written. What the
// written file could not carry is told at once, or handed to `hinweise` for
// a caller that tells it once the file is where the user looks for it.
bool Export_Messdatei(qint32 objektId, const QString &pfad, const QString &datum,
                      const QString &titel, qint32 messreiheId, int prioritaet,
                      Messdateiinhalt inhalt, Exporthinweise *hinweise = nullptr);

}  // namespace exchange

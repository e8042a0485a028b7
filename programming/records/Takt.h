#pragma once
// The relay cycle of a programming: the rows of the cycle list, the row a
// stored cycle shows as, and the two cycle records (020000: the start second
// of every period within the minute, 022000: the second the off time after
// each start), each a list of BCD seconds ended by FF.
#include <QString>
#include <QStringList>

namespace programmierung {

// The 13 rows of the cycle list, " 4 / 2" to "57 / 3".
QStringList taktZeilen();

// The row of a stored cycle from its on and off fields as text (Null read as
// empty): an empty on time shows as 12, an empty or zero off time as 3; of
// longer numbers the last two digits count.
QString gespeicherteTaktZeile(const QString &ein, const QString &aus);

// The records and the values they are recorded with.
struct Takt {
    QString saetze;  // 020000, 022000, each followed by "0D"
    int ein = 0;     // on seconds
    int aus = 0;     // off seconds
    int diff = 0;    // shift of every switching instant in seconds (0 to 59)
};

// The records of the row `zeile` ("on / off"; split at "/", each side
// trimmed), every switching instant shifted by `verschiebung` seconds (0 to
// 59).
Takt Kombiniere_Takt(const QString &zeile, int verschiebung);
// The same shifted by 7 s when `plus7`.
inline Takt Kombiniere_Takt(const QString &zeile, bool plus7) {
    return Kombiniere_Takt(zeile, plus7 ? 7 : 0);
}

}  // namespace programmierung

#pragma once
// The kinds of handheld file the object import reads.
#include <QString>

namespace exchange {

enum class Kartexart { Messdatei, Maske, Tank };
// The kind of a handheld file by its suffix, without regard to case:
// ".bez" a mask, ".sld" a tank file, anything else a measurement file.
Kartexart Kartexart_von(const QString &pfad);

}  // namespace exchange

#pragma once

#include <QStringList>

namespace gsm {

// The SMS service centres of the pick lists, in the order they are offered:
// each entry "number, network, country", the number in international form
// without a plus sign. Read from the data file built into the program.
QStringList ServiceCenterListe();

// The number of a pick-list entry or of a typed text: the part before the
// first comma, or the whole text when it has none.
QString ServiceCenterNummer(const QString &eintrag);

}  // namespace gsm

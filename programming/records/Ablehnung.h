#pragma once
// The messages by which a programming is refused before anything reaches a
// sensor, in the words of both programs: the main program's "Senden" and
// Sentune's "Übertragen" say the same for the same input.
#include <QString>
#include <QStringList>

namespace programmierung {

// "Die Programmierung wurde nicht gesendet:" and the reason on the next line.
QString nichtGesendet(const QString &grund);

// The refusal for fields of the tab `karte` whose texts cannot go to the
// sensor, named by their labels ("Startzeit :").
QString feldFehler(const char *karte, const QStringList &felder);

}  // namespace programmierung

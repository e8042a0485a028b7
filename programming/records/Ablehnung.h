#pragma once
// The messages by which a programming is refused before anything reaches a
// sensor, in the words of both programs: the main program's "Senden" and
// Sentune's "Übertragen" say the same for the same input.
#include <QString>
#include <QStringList>

#include "programming/records/Sensorzellen.h"

namespace programmierung {

// "Die Programmierung wurde nicht gesendet:" and the reason on the next line.
QString nichtGesendet(const QString &grund);

// The refusal for fields of the tab `karte` whose texts cannot go to the
// sensor, named by their labels ("Startzeit :").
QString feldFehler(const char *karte, const QStringList &felder);

// The refusal of the averaging chosen as the entry `mittel` ("1 Minute", or
// a held length "200 s") with the cycle `takt`, when the count sent would
// stand for another length than the one chosen and recorded; empty when it
// can be sent (mittelwertZahl). It names the lengths the cycle can carry.
QString mittelwertFehler(const QString &mittel, const sensorzeit::Takt &takt);

}  // namespace programmierung

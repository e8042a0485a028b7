#pragma once
// Files the program writes on its own, without the user asking (the modem's
// queue files, the SIM bookkeeping, a received recording, the logs), may fail
// on every tick while the disk stays full. The user is told once per file;
// a later write of that file that succeeds lets the next failure be told
// again.
#include <QString>

#include "platform/Dateischreiber.h"

namespace platform {

// True the first time a failure of `pfad` is to be told (and marks it told).
bool ersteMeldung(const QString &pfad);
// The file was written again: its next failure is told anew.
void wiederGeschrieben(const QString &pfad);

// Tells the user, once per file, that `fehler.pfad` could not be written:
// fehler.meldung(), then `folge` (what it means for the user) after a blank
// line, in a box that does not stop the program (platform::ui()'s notice).
void meldeHintergrundfehler(const Schreibfehler &fehler, const QString &folge);

// Forgets which files were told (tests).
void vergissGemeldete();

// While one lives, the failure of a file is being told (by
// meldeHintergrundfehler, or by the text log's report): the file counts as
// told from then on, so a Ui that holds its messages back and drops some
// (platform::ui() while a received message is stored) keeps this one and
// shows it (dateimeldungLaeuft()).
class Dateimeldung {
public:
    Dateimeldung();
    ~Dateimeldung();
    Dateimeldung(const Dateimeldung &) = delete;
    Dateimeldung &operator=(const Dateimeldung &) = delete;
};
// Whether a Dateimeldung lives: the message being raised tells a file's
// failure.
bool dateimeldungLaeuft();

}  // namespace platform

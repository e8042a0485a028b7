#pragma once
// Reads the tables of an Access (Jet) database file through the separate
// program "mdbread" (exchange/mdbread/), which uses libmdb (mdbtools). A
// damaged file can crash that program, never Corvane: a crash, a refusal or
// output that is not what the program writes is reported as the file's
// fault, with no rows.
#include "exchange/Fremddatenbank.h"

namespace exchange {

// The reader program's name in the program folder.
inline const QString kMdbLeseprogramm = QStringLiteral("mdbread");

class MdbLeser : public FremdLeser {
public:
    // Reads `datei` with the program `programm` (a full path).
    MdbLeser(const QString &datei, const QString &programm);
    bool lesen(const QString &tabelle, const QStringList &spalten, Fremdzeilen *zeilen,
               QString *fehler) override;

    // How long the program may go without output before it is stopped.
    void setWartezeit(int ms) { m_wartezeit = ms; }

private:
    QString m_datei;
    QString m_programm;
    int m_wartezeit = 60000;
};

}  // namespace exchange

#pragma once
// Reads the tables of an Access (Jet) database file through the separate
// program "mdbread" (exchange/mdbread/), which uses libmdb (mdbtools). A
// damaged file can crash that program or make it loop, never Corvane: a
// crash, a refusal, a program that delivers no row for too long or runs
// too long, and output that is not what the program writes are reported as
// the file's fault, with no rows.
//
// What the program writes is read from both its streams while it runs: its
// rows (at most what a table of the file's size can hold) and, of its
// warnings, only the last 64 KiB, for the log and the message. A library
// caught in a loop may write megabytes of warnings a second.
#include <QByteArray>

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

    // How long the program may go without delivering rows (its warnings do
    // not count) before it is stopped.
    void setWartezeit(int ms) { m_wartezeit = ms; }
    // How long one table may take in all.
    void setGesamtzeit(int ms) { m_gesamtzeit = ms; }

    // The warnings kept of a run.
    static constexpr qsizetype kFehlerausgabe = 64 * 1024;

private:
    QString m_datei;
    QString m_programm;
    int m_wartezeit = 5000;
    int m_gesamtzeit = 10 * 60 * 1000;
};

}  // namespace exchange

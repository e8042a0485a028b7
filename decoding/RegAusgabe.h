#pragma once
// The outputs of a recording's decoding: the value formats of the value table
// and the three files (value table, evaluation file, micro-volt evaluation
// file), collected in memory and each replaced whole at the end.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/Dateischreiber.h"

namespace reglog {

// Two digits with a leading zero.
QString zweistellig(int n);
// The serial in the "0000" form of the file names.
QString serienText(qint32 serial);

// A single-precision value in the form the Basic run time gives it when it
// turns it into text: seven significant digits, exponent form from 1E+07 on
// and below 1E-04, the decimal separator `komma`.
QString einfachText(float v, const QString &komma);

// A channel value as the value table shows it: the conversion result divided
// and formatted by the channel's range code; range code 3 shows nothing.
QString kanalText(float v, int bereich, bool ac);

// kanalText of `v` appended to `zeile` and read back as zurueckGelesen with
// factor 10000 does, in one step by whole-number arithmetic, for the values
// calibration gives: whole numbers below 1E14 in magnitude (below 1E6 for
// range code 0). False, with nothing appended, for any other value or range
// code 3: the caller then takes the general way. `komma` is the decimal
// separator of QLocale().
bool kanalFeld(float v, int bereich, bool ac, const QString &komma, QString *zeile,
               qint32 *zurueck);

// A shown field read back as a number, times `faktor`, to the nearest
// integer; false (and *wert untouched) when the field is empty or the result
// does not fit 32 bits.
bool zurueckGelesen(const QString &komma, const QString &feld, double faktor, qint32 *wert);

// The evaluation values of one sample: DC1, AC1, DC2, AC2, micro-volt. A
// value marked empty is written as an empty field.
struct Auswertungswerte {
    qint32 werte[5] = {0, 0, 0, 0, 0};
    bool leer[5] = {false, false, false, false, false};
    QString text(int i) const { return leer[i] ? QString() : QString::number(werte[i]); }
};

class Ausgabe {
public:
    // Whether the first sample has started the outputs.
    bool begonnen() const { return m_begonnen; }

    // Starts the outputs at the first sample: the value table at
    // `tabellenPfad`, the evaluation files in `logging`, their heading lines
    // from the serial, the file time, the channel flags and the interval code.
    void beginne(qint32 serial, const QDateTime &dateiZeit, int kanalFlags, int intervall,
                 const QString &tabellenPfad, const QString &logging);

    // One line of the value table.
    void tabellenZeile(const QString &zeile);

    // A sample taken at `t0` for the evaluation files, which start with the
    // first sample at or after the file time and count the time in half
    // seconds by the interval code.
    void auswertung(const QDateTime &t0, int intervall, const Auswertungswerte &w);

    // No more evaluation lines (the recording's memory walk has ended).
    void schliesseAuswertung() { m_auswertungOffen = false; }

    // Replaces each file whole; the paths written are added to `dateien`,
    // why a file could not be written to `fehler`. False when one could not
    // (its old content stays; the others are written all the same).
    bool schreibe(QStringList *dateien, std::vector<platform::Schreibfehler> *fehler);

private:
    bool m_begonnen = false;
    bool m_auswertungBegonnen = false;
    bool m_auswertungOffen = false;
    qint64 m_verstrichen = 0;  // half seconds
    bool m_acdc = false;
    bool m_mikroAuswertung = false;
    QDateTime m_dateiZeit;
    QString m_tabellenPfad;
    QString m_auswertungsPfad;
    QString m_mikroPfad;
    QByteArray m_tabelle;
    QByteArray m_auswertung;
    QByteArray m_mikro;
};

}  // namespace reglog

#pragma once
// The records of an area exchange file in the order they stand: each marker
// with its data line, and for a handheld value the QM line of its series.
// Which records the import acts on is its own business; this only splits the
// file into records.
#include <QString>

#include <optional>

#include "exchange/Bereichssaetze.h"
#include "exchange/Zeilen.h"

class QIODevice;

namespace exchange {

struct Bereichssatz {
    Satzart art = Satzart::Keine;  // Keine: a line that is no marker (in `daten`)
    // The data line; missing when the file ends after the marker or the next
    // line is a marker itself (a record cut short does not swallow the next).
    std::optional<QString> daten;
    // "[ValuesMM]" only: the line after its "[ValuesMMQM]" marker; missing
    // when no such marker follows the data line.
    std::optional<QString> qmInfo;
};

class Bereichsleser {
public:
    explicit Bereichsleser(QIODevice *geraet) : m_zeilen(geraet) {}
    // The next record; false at the end of the file or on a read error.
    bool naechster(Bereichssatz *satz);
    // Bytes taken from the file so far (progress).
    qint64 gelesen() const { return m_zeilen.gelesen(); }
    // The read error; empty when the file was read to its end.
    QString fehler() const { return m_zeilen.fehler(); }

private:
    bool zeile(QString *z);
    // The next line when it is no marker; a marker stays for the next record.
    std::optional<QString> datenzeile();

    Zeilenleser m_zeilen;
    std::optional<QString> m_vorrat;  // a line read ahead
};

}  // namespace exchange

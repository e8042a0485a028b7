#pragma once
// Lines and numbers of the handheld files: a streaming reader that splits
// bytes into lines, a writer that ends every line with CR LF and replaces the
// target only when everything was written, and the number forms the files
// use.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>

#include <optional>

#include "exchange/Codepage.h"
#include "platform/Dateischreiber.h"
#include "sitedb/DbZeit.h"

class QIODevice;

namespace exchange {

// Reads a file line by line without holding it whole. CR LF or a lone CR ends
// a line; a lone LF stays inside the line. A last line without an ending is
// still a line; an empty file has none.
class Zeilenleser {
public:
    explicit Zeilenleser(QIODevice *geraet);
    // The next line without its ending (bytes as read); false at the end of
    // the file or on a read error (see fehler()).
    bool naechste(QByteArray *zeile);
    // The next line as text through the code page 1252 table.
    bool naechste(QString *zeile);
    // Bytes taken from the file so far, line endings included.
    qint64 gelesen() const { return m_gelesen; }
    // The device's error text after a failed read; empty otherwise.
    QString fehler() const { return m_fehler; }

private:
    bool fuellen();

    QIODevice *m_geraet;
    QByteArray m_puffer;
    int m_pos = 0;
    qint64 m_gelesen = 0;
    bool m_ende = false;
    QString m_fehler;
};

// Writes a file line by line in code page 1252, each line followed by CR LF,
// through the one checked writer (platform::Dateischreiber): the file takes
// the place of `pfad` only at abschliessen(), and a failure on the way leaves
// the file before as it was.
class Zeilenschreiber {
public:
    explicit Zeilenschreiber(const QString &pfad);
    // False (with fehler() set) when the temporary file cannot be created.
    bool oeffnen();
    void zeile(const QString &text);
    // Puts the written file in place; false with fehler() set when anything
    // failed, and the file before is then unchanged.
    bool abschliessen();
    const platform::Schreibfehler &fehler() const { return m_datei.fehler(); }
    // The texts written that lost characters to the code page.
    const Zeichenverluste &verluste() const { return m_verluste; }

private:
    platform::Dateischreiber m_datei;
    QByteArray m_puffer;
    Zeichenverluste m_verluste;
};

// The number at the start of a field: blanks are skipped, then an optional
// sign, digits and at most one decimal point ("." or ","); the first other
// character ends it. Nothing when the field is empty; 0 when it holds no
// number (a lone sign, letters). With `stellen` the number is divided by 10
// to that power by moving the decimal point in the text ("-2999.9" with 3 is
// the double of -2.9999), so a value written with Zahlfeld(wert, stellen)
// comes back as it was.
std::optional<double> Zahlpraefix(const QString &feld, int stellen = 0);

// The decimal separator of QLocale(), which the files' numbers are written
// with.
QChar trennzeichen();

// A value in plain decimal notation: as many decimals as the value needs
// (up to 15 significant digits), no grouping, the decimal separator of
// QLocale() unless `trenner` is given.
QString Zahltext(double wert, QChar trenner = QChar());

// `wert` as Zahltext() writes it, times 10 to the power `stellen` (the
// decimal point moved in the text, so that no digit changes: -2.9999 with 3
// is "-2999.9"); an empty text for a missing value.
QString Zahlfeld(const std::optional<double> &wert, int stellen = 0);
// A factor is no number of places: Zahlfeld(w, 1000.0) would move the point
// by a thousand.
QString Zahlfeld(const std::optional<double> &wert, double) = delete;

// `wert` as Zahltext() writes it, right-aligned in `breite` characters with
// blanks in front; nothing when its text is longer than the field, which
// would carry another number.
std::optional<QString> Rechtsbuendig(double wert, int breite);

// Field `n` (from 1) of a line split at ";"; empty beyond its end.
QString Feldtext(const QStringList &felder, int n);

// The messages for a file that cannot be read or written: the path and the
// reason.
QString Lesefehler(const QString &pfad, const QString &grund);
QString Schreibfehler(const QString &pfad, const QString &grund);

}  // namespace exchange

#pragma once
// The handheld collectors work in code page 437, the program in Windows code
// page 1252. A handheld file is read and written byte for byte through the
// code page 1252 table below, so a byte from the handheld stands in the
// program's text as the Windows character with the same code. The two
// conversions translate the eleven letters that the two code pages place
// differently (ä ü ö Ä Ü Ö ß µ é è ô) and nothing else.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

namespace exchange {

// The character of code `code` (0..255) in code page 1252. The five codes the
// code page leaves unassigned (129, 141, 143, 144, 157) stand as the control
// characters of the same number.
QChar cp1252Char(int code);
// The code page 1252 code of `c`, or -1 when the code page has no such
// character.
int cp1252Code(QChar c);

// Bytes to text and back through the table above; a character without a
// code becomes "?" (and `verlust`, when given, is set).
QString fromCp1252(const QByteArray &bytes);
QByteArray toCp1252(const QString &text, bool *verlust = nullptr);

// The texts written to a file that held characters without a code page 1252
// code (written as "?"), each named once: the fields of a line (parted at
// ";") that lost any.
class Zeichenverluste {
public:
    void pruefe(const QString &zeile);
    bool leer() const { return m_texte.isEmpty(); }
    // "N Texte enthalten Zeichen, die die Datei nicht darstellen kann: ..."
    // with the first texts named; empty when none lost a character.
    QString meldung() const;

private:
    QStringList m_texte;
};

}  // namespace exchange

// Text from the handheld side: each of the eleven code page 437 letters
// becomes the Windows letter, then every apostrophe is removed.
QString Konvertiere_DOS2Win(const QString &text);
// The letters alone: the eleven code page 437 letters become the Windows
// letters, apostrophes stay (for texts whose every character counts, such as
// a series' encoded QM information).
QString Konvertiere_DOS2Win_Buchstaben(const QString &text);
// Text for the handheld side: each of the eleven Windows letters becomes the
// character of its code page 437 code; everything else is left as it is.
QString Konvertiere_Win2DOS(const QString &text);

#pragma once
// The GSM 7-bit default alphabet with its extension table.
#include <QByteArray>
#include <QString>

// Septet code of the escape to the extension table.
constexpr char GSM_ESCAPE = 0x1B;

// Turns a text into GSM septet codes (one byte per septet, 0 to 127).
// Characters of the extension table take two septets (escape, code); a
// character the alphabet does not have becomes "?".
QByteArray GSM_TextToSeptets(const QString &text);

// Turns septet codes back into a text. An escape followed by a code the
// extension table does not have gives the default character of that code; an
// escape at the end gives a blank.
QString GSM_SeptetsToText(const QByteArray &septets);

#pragma once
// The quality-management text of a measurement series (Messreihen.QMInfo):
// a ";"-separated line as the handheld delivered it, each character shifted
// by an amount that depends on its position (period 4). QM_DecodeInfo
// restores it into 15 fields; QM_Zeile composes the QM line that
// both reports print above their page frame.
#include <QDate>
#include <QString>

#include <array>

// Shift of the character at position p (counted from 1), indexed by p mod 4.
// The handheld's values are not known yet; with zeros the stored text is
// printed as it stands.
using QmShiftTable = std::array<int, 4>;
inline constexpr QmShiftTable kQmShift = {0, 0, 0, 0};

// Fields 1 to 15 (index 0 is unused).
using QmFelder = std::array<QString, 16>;

// Restores `text` in place (handheld codes, shift undone, the first two
// fields cut off, ";" appended) and returns its fields, each with the
// handheld's letters turned back into the program's. A character whose code
// is below its shift, or that has no code, is left unchanged; no text fails.
QmFelder QM_DecodeInfo(QString &text, const QmShiftTable &shift = kQmShift);

// The QM line: "F1 F2 F3 F4" and `blanks` blanks when field 1 is not empty,
// then "CV 1.0", the last three characters of `build`, " ", `profil`, " " and
// `today` in `dateFormat`. The table report uses 2 blanks, the plot 3.
QString QM_Zeile(const QmFelder &felder, int blanks, const QString &build, const QString &profil,
                 const QDate &today, const QString &dateFormat);

// The QM line of the current series (auswahl().QMInfo decoded) for today, with the
// program's revision, KundenProfil and sDateFormat.
QString QM_AktZeile(int blanks);

#pragma once
// The quality-management text of a measurement series (Messreihen.QMInfo):
// a ";"-separated line as the handheld delivered it, each character shifted
// by an amount that depends on its position (period 4). QM_DecodeInfo
// restores it into 15 fields; QM_Zeile composes the QM line that
// both reports print above their page frame (QM_Drucken).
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

// The QM line in its two parts: the fields "F1 F2 F3 F4" (empty when field 1
// is), and the program's part "CV 1.0", the last three characters of
// `build`, " ", `profil`, " " and `today` in `dateFormat`.
struct QmTeile {
    QString felder;
    QString programm;
};
QmTeile QM_Teile(const QmFelder &felder, const QString &build, const QString &profil,
                 const QDate &today, const QString &dateFormat);

// The QM line: the fields and `blanks` blanks when field 1 is not empty, then
// the program's part. The table report uses 2 blanks, the plot 3.
QString QM_Zeile(const QmFelder &felder, int blanks, const QString &build, const QString &profil,
                 const QDate &today, const QString &dateFormat);

// The QM line's parts of the current series (auswahl().QMInfo decoded) for
// today, with the program's revision, KundenProfil and sDateFormat.
QmTeile QM_AktTeile();

namespace printing {
class PrintDoc;
}

// Writes the QM line of the current series (with `blanks` blanks after the
// fields) on one line from (left, top) to `right`, in the font in force and
// never smaller: a line wider than that has its fields cut with "…", the
// program's part, which names the program and the day of the print, stays
// whole at the right end.
void QM_Drucken(printing::PrintDoc &doc, double left, double top, double right, int blanks);

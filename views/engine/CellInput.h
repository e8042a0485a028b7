#pragma once
// Numbers typed into table cells: "," and "." both stand for the decimal
// separator, there is no thousands separator, blanks around are ignored.
// Currents may be typed in A ("0,5 A" is 500 mA) and resistances in kilo-ohm
// ("1,5k" is 1500 ohm).
#include <QChar>
#include <QString>

#include <optional>

namespace views {

// The number `text` stands for; none for an empty text or one that is no
// number.
std::optional<double> zellZahl(const QString &text);

// With the unit letter `einheit` (either case) the text before its first
// occurrence times 1000; without it the text as a number.
std::optional<double> zellZahlMitEinheit(const QString &text, QChar einheit);

}  // namespace views

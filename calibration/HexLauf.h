#pragma once
// Reading of hex digit texts shared by the calibration code.
#include <QStringView>

namespace calibration_intern {

// The leading run of hex digits of `s` as a number (none gives 0); only the
// first seven characters are looked at (the fields are shorter).
int hexLauf(QStringView s);

}  // namespace calibration_intern

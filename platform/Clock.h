#pragma once
// The time as the program sees it. Tests fix it; everything that asks for
// "now" or "today" goes through here.
#include <QDateTime>

namespace platform {

QDateTime now();
QDate today();

// Fixes the clock at `t` (an invalid value returns to the system clock).
void setFixedNow(const QDateTime &t);
// The fixed time, or an invalid value when the system clock runs.
QDateTime fixedNow();

// The year a two-digit year stands for, read around `today`: of the hundred
// years from 50 before today's year to 49 after it, the one ending in those
// digits (today in 2026: "76" is 1976, "75" 2075; in 2030: "80" is 1980,
// "79" 2079). Every date that a sensor, a device or a file gives with two
// digits for its year is read so, with the program's own today().
// `twoDigits` counts modulo 100 (-1 is read as 99).
int yearOfTwoDigits(int twoDigits, const QDate &today);

}  // namespace platform

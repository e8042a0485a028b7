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

}  // namespace platform

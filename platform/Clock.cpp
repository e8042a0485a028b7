/*
 * Supplies the current time from one replaceable source: a valid fixed time wins, otherwise the
 * system clock answers.
 */
#include "platform/Clock.h"

namespace platform {

namespace {
QDateTime g_fixed;
}

QDateTime now() {
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

QDate today() {
    return now().date();
}

void setFixedNow(const QDateTime &t) {
    g_fixed = t;
}

QDateTime fixedNow() {
    return g_fixed;
}

int yearOfTwoDigits(int twoDigits, const QDate &today) {
    const int first = today.year() - 50;
    // The second modulo lifts negative remainders: for 75 in 2026, first is 1976, -1901 % 100 is
    // -1, which becomes 99, giving 2075.
    return first + ((twoDigits - first) % 100 + 100) % 100;
}

}  // namespace platform

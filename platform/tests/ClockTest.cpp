#include <gtest/gtest.h>

#include "platform/Clock.h"

TEST(Clock, FixedNowAndBack) {
    const QDateTime t(QDate(2024, 2, 29), QTime(23, 59, 59));
    platform::setFixedNow(t);
    EXPECT_EQ(platform::now(), t);
    EXPECT_EQ(platform::today(), QDate(2024, 2, 29));
    platform::setFixedNow(QDateTime());
    EXPECT_NE(platform::now(), t);
}

// A two-digit year is the one ending in those digits among the hundred years
// from 50 before today's year to 49 after it. The window's edges by name,
// then every pair of digits against a search through the window's years.
TEST(Clock, TwoDigitYearsAreReadAroundToday) {
    const struct {
        int heute, zweistellig, jahr;
    } kanten[] = {
        {2026, 76, 1976}, {2026, 75, 2075},  {2026, 99, 1999}, {2026, 0, 2000},  {2026, 29, 2029},
        {2026, 30, 2030}, {2026, 26, 2026},  {2030, 80, 1980}, {2030, 79, 2079}, {2030, 30, 2030},
        {2030, 99, 1999}, {2030, 75, 2075},  {2049, 99, 1999}, {2050, 99, 2099}, {2050, 0, 2000},
        {2090, 40, 2040}, {2090, 39, 2139},  {2090, 0, 2100},  {1999, 48, 2048}, {1999, 49, 1949},
        {2026, -1, 1999}, {2026, 100, 2000},
    };
    for (const auto &k : kanten) {
        SCOPED_TRACE(std::to_string(k.heute) + " " + std::to_string(k.zweistellig));
        for (const QDate &heute : {QDate(k.heute, 1, 1), QDate(k.heute, 12, 31)})
            EXPECT_EQ(platform::yearOfTwoDigits(k.zweistellig, heute), k.jahr);
    }

    for (const int heute : {1980, 2026, 2029, 2030, 2031, 2075, 2076, 2100}) {
        for (int yy = 0; yy < 100; ++yy) {
            int gesucht = 0;
            for (int jahr = heute - 50; jahr <= heute + 49; ++jahr)
                if (jahr % 100 == yy)
                    gesucht = jahr;
            EXPECT_EQ(platform::yearOfTwoDigits(yy, QDate(heute, 6, 15)), gesucht)
                << heute << " " << yy;
        }
    }
}

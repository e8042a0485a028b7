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

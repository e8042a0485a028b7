/*
 * Checks how a time of day is stored as a date-time text on the day 1899-12-30 and read back from
 * values of several forms. Writing accepts a clock time or a number of seconds. Reading ignores
 * the date but rejects text that is no valid time, and the last loop sends times in steps of seven
 * minutes through both directions.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "sitedb/Tageszeit.h"

TEST(Tageszeit, StoredFormIsTheDayZero) {
    EXPECT_EQ(Tageszeit_Speicherform(QTime(8, 15)), "1899-12-30 08:15:00");
    // Seconds of a clock time are dropped, whereas a count of seconds keeps them: 1 gives
    // 00:00:01, and 86400 is a full day and moves on to 1899-12-31.
    EXPECT_EQ(Tageszeit_Speicherform(QTime(23, 59, 42)), "1899-12-30 23:59:00");
    EXPECT_EQ(Tageszeit_Speicherform(QTime(0, 0)), "1899-12-30 00:00:00");
    EXPECT_EQ(Tageszeit_Speicherform(qint64(86400)), "1899-12-31 00:00:00");
    EXPECT_EQ(Tageszeit_Speicherform(qint64(1)), "1899-12-30 00:00:01");
}

TEST(Tageszeit, AnyStoredValueReadsAsItsTimeOfDay) {
    const struct {
        QVariant gespeichert;
        const char *text;  // "" = no time
    } cases[] = {
        {QStringLiteral("1899-12-30 07:30:00"), "07:30"},
        {QStringLiteral("1899-12-31 00:00:00"), "00:00"},
        {QStringLiteral("1899-12-30 00:00:01"), "00:00"},
        {QStringLiteral("2024-03-12 16:30:00"), "16:30"},
        {QStringLiteral("2024-03-12T16:30:00.000"), "16:30"},
        {QStringLiteral("1899-12-30 09:30"), "09:30"},
        {QStringLiteral("7:30"), "07:30"},
        {QStringLiteral("09:30:15"), "09:30"},
        {QDateTime(QDate(1899, 12, 30), QTime(17, 15)), "17:15"},
        {QVariant(), ""},
        {QVariant(QMetaType(QMetaType::QString)), ""},
        {QStringLiteral(""), ""},
        {QStringLiteral("abc"), ""},
        {QStringLiteral("24:00"), ""},
        {QStringLiteral("1899-13-30 07:30:00"), ""},
        {QStringLiteral("1899-12-30"), ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Tageszeit_Text(c.gespeichert), QLatin1String(c.text)) << c.gespeichert.toString().toStdString();
        // An empty expected text means that reading must give no value at all, not midnight.
        EXPECT_EQ(Tageszeit_Lesen(c.gespeichert).has_value(), *c.text != 0) << c.gespeichert.toString().toStdString();
    }
    // What is written reads back as the same time.
    for (int m = 0; m < 24 * 60; m += 7)
        EXPECT_EQ(Tageszeit_Lesen(Tageszeit_Speicherform(QTime(m / 60, m % 60))), QTime(m / 60, m % 60));
}

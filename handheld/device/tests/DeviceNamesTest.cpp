#include <gtest/gtest.h>

#include "handheld/device/DeviceNames.h"
#include "testsupport/QtPrinters.h"

using namespace kartex;

TEST(DeviceNames, PlainNames) {
    const struct {
        QString name;
        bool plain;
    } rows[] = {
        {QStringLiteral("MESS1.OVD"), true},
        {QStringLiteral("Müller.ovd"), true},
        {QStringLiteral(".hidden"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("..\\x"), false},
        {QStringLiteral("../x"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a") + QChar(u'\0'), false},
        {QString(255, QLatin1Char('a')), true},
        {QString(256, QLatin1Char('a')), false},
        {QString(128, QChar(u'ü')), false},  // 256 bytes in UTF-8
    };
    for (const auto &r : rows)
        EXPECT_EQ(isPlainName(r.name), r.plain) << r.name.toStdString();
}

TEST(DeviceNames, DosPatternsAndCase) {
    const struct {
        const char *pattern;
        const char *name;
        bool match;
    } rows[] = {
        {"*.ovd", "MESS1.OVD", true},  {"*.OVD", "mess1.ovd", true}, {"*.ovd", "A.BEZ", false},
        {"M?LLER.OVD", "M\x81LLER.OVD", true},                       // ü as one character
        {"m\x81ller.ovd", "M\x9aLLER.OVD", true},                    // ü and Ü fold together
        {"*", "", true},               {"*a*b", "xxaxxb", true},     {"a*b", "ab-", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(dosNameMatches(r.pattern, r.name), r.match) << r.pattern << " " << r.name;
    EXPECT_EQ(toDosName(QStringLiteral("Müller.ovd")), QByteArray("M\x81ller.ovd"));
    EXPECT_TRUE(ceNameMatches(QStringLiteral("*.OVD"), QStringLiteral("Müller.ovd")));
}

TEST(DeviceNames, DevicePathsWithinTheDevice) {
    EXPECT_EQ(splitDevicePath(QStringLiteral("Program Files\\Wegmate")),
              QStringList({"Program Files", "Wegmate"}));
    for (const char *p : {"", "..", "a\\..\\b", "a\\.\\b", "a\\\\b", "C:\\a", "a/b", "\\a"})
        EXPECT_FALSE(splitDevicePath(QString::fromLatin1(p))) << p;
}

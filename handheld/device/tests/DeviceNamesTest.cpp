/*
 * Checks the rules for device names: which names are acceptable, how patterns and letter case
 * compare, how paths are split, how one entry is picked among twins, and how names pass between
 * text and code page 437 bytes. Table rows hold an input with its expected answer, and the input
 * is printed when a row fails. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "handheld/device/DeviceNames.h"
#include "testsupport/QtPrinters.h"

using namespace kartex;

// The last rows fix the limit at 255 bytes, not characters: 128 letters would pass a count of
// characters.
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
    // A pattern has to cover the whole name: "a*b" refuses "ab-" because the "-" is left over,
    // while "*" takes even an empty name.
    for (const auto &r : rows)
        EXPECT_EQ(dosNameMatches(r.pattern, r.name), r.match) << r.pattern << " " << r.name;
    EXPECT_EQ(toDosName(QStringLiteral("Müller.ovd")), QByteArray("M\x81ller.ovd"));
    EXPECT_TRUE(ceNameMatches(QStringLiteral("*.OVD"), QStringLiteral("Müller.ovd")));
}

TEST(DeviceNames, DevicePathsWithinTheDevice) {
    EXPECT_EQ(splitDevicePath(QStringLiteral("Program Files\\Wegmate")),
              QStringList({"Program Files", "Wegmate"}));
    // No part may be empty, "." or "..", and a drive or a leading backslash is refused too, so
    // FolderHcom::resolve strips those two before it asks.
    for (const char *p : {"", "..", "a\\..\\b", "a\\.\\b", "a\\\\b", "C:\\a", "a/b", "\\a"})
        EXPECT_FALSE(splitDevicePath(QString::fromLatin1(p))) << p;
}

TEST(DeviceNames, AnEntryIsFoundByItsOwnNameBeforeATwinInAnotherCase) {
    const auto folded = [](const QString &n) { return n.toCaseFolded(); };
    const struct {
        QStringList names;
        const char *wanted;
        const char *found;  // null: none
    } rows[] = {
        {{"DUP.ovd", "dup.ovd"}, "dup.ovd", "dup.ovd"},
        {{"DUP.ovd", "dup.ovd"}, "DUP.ovd", "DUP.ovd"},
        {{"dup.ovd", "DUP.ovd"}, "DUP.ovd", "DUP.ovd"},  // not the first in the folder
        {{"DUP.ovd", "dup.ovd"}, "Dup.ovd", nullptr},    // two twins, neither is it
        {{"DUP.ovd"}, "dup.ovd", "DUP.ovd"},             // the one in another case
        {{"A.ovd"}, "B.ovd", nullptr},
    };
    for (const auto &r : rows) {
        const auto found = pickName(r.names, QString::fromLatin1(r.wanted), folded);
        EXPECT_EQ(found.has_value(), r.found != nullptr) << r.wanted;
        // Keeps the null of the rows that expect no match out of the comparison; a mismatch has
        // already been reported above.
        if (found && r.found) {
            EXPECT_EQ(*found, QString::fromLatin1(r.found)) << r.wanted;
        }
    }
    // DOS names: case folded over the code page 437 pairs, trailing dots aside.
    const QList<QByteArray> dos = {"TALVIN", "M\x9aHLE.OVD"};
    EXPECT_EQ(pickName(dos, QByteArray("TALVIN."), dosNameKey), QByteArray("TALVIN"));
    EXPECT_EQ(pickName(dos, QByteArray("m\x81hle.ovd"), dosNameKey), QByteArray("M\x9aHLE.OVD"));
    // Dots are ignored at the end of a name alone; ".X" makes another name.
    EXPECT_FALSE(pickName(dos, QByteArray("TALVIN.X"), dosNameKey));
}

TEST(DeviceNames, CapitalsChangeOnlyWhatTheCodePageConversionKeeps) {
    const struct {
        QString name;
        QString upper;
    } rows[] = {
        {QStringLiteral("straße.ovd"), QStringLiteral("STRAßE.OVD")},  // ß stays: no "SS"
        {QStringLiteral("müller_ö-ä"), QStringLiteral("MÜLLER_Ö-Ä")},
        {QStringLiteral("café"), QStringLiteral("CAFé")},  // É is no letter of the conversion
        {QStringLiteral("µbèô9"), QStringLiteral("µBèô9")},
        {QStringLiteral("ÄÖÜ ABC"), QStringLiteral("ÄÖÜ ABC")},
    };
    for (const auto &r : rows) {
        const QString upper = upperHandheldName(r.name);
        EXPECT_EQ(upper, r.upper) << r.name.toStdString();
        // The capital name still reaches its file: one code page 437 byte per
        // character and no character lost to "?".
        const QByteArray dos = toDosName(upper);
        // "straße.ovd" has to give 10 bytes; a capital "SS" would make it 11.
        EXPECT_EQ(dos.size(), r.name.size()) << r.name.toStdString();
        EXPECT_FALSE(dos.contains('?')) << r.name.toStdString();
        EXPECT_EQ(fromDosName(dos), upper) << r.name.toStdString();
    }
}

TEST(DeviceNames, LocalNamesThatAreNoText) {
    EXPECT_EQ(textName(QStringLiteral("Müller.ovd").toUtf8()), QStringLiteral("Müller.ovd"));
    // 0x9a can only continue a UTF-8 sequence, so it cannot follow "M".
    EXPECT_FALSE(textName("M\x9aHLE.OVD")) << "code page 437 bytes";
    // 0xe1 opens a three-byte UTF-8 sequence, which "E" cannot continue. The literal is split so
    // that the "E" is not read as a further hex digit of the escape.
    EXPECT_FALSE(textName("STRA\xe1" "E.OVD"));
    // A missing folder gives no value, which differs from an empty list.
    EXPECT_FALSE(readFolder("/gibt/es/nicht"));
}

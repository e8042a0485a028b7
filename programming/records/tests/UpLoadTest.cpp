/*
 * Checks how programming records are built and wrapped into a message, all as upper-case hex text
 * with two digits per byte. KombiniereUpLoad turns an address and its data into one record,
 * mitTrenner closes it, and ProgrammierSMS sets the prefix, an optional header and the marker
 * before it. Fixed examples pin the exact text, random records the checksum rule.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "programming/records/UpLoad.h"
#include "testsupport/QtPrinters.h"

using namespace programmierung;

// A record holds the number of data bytes, the six address digits, the data and a checksum. For
// OfficeInfo the bytes 01 + 01 + 18 + 01 + 01 add up to 1C hex, and E4 fills that up to 100 hex.
TEST(UpLoad, RecordsOfTheAddressTable) {
    const struct {
        const char *adr;
        const char *inhalt;
        const char *satz;
    } cases[] = {
        {adr::OfficeInfo, "01", "0101180101E4"},
        {adr::Ende, "00", "0103FF0100FC"},
        {adr::Registrierung, "00", "0102C201003A"},
        // the bytes before the checksum add up to exactly 256: "00", never "100"
        {adr::FirmwareHolen, "E2", "01011C00E200"},
        {adr::DualixSchritte, "0909", "020127010909C3"},
        {adr::BatterieDatum, "00000000131226", "0702F80000000000131226B4"},
        {adr::Funkzeit, "0814FFFF", "040260000814FFFF80"},
        {adr::Empfangszeiten, "FFFF", "02025000FFFFAE"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KombiniereUpLoad(QLatin1String(c.adr), QLatin1String(c.inhalt)),
                  QLatin1String(c.satz))
            << c.adr << " " << c.inhalt;
}

// The expected text reads 01, 5545, the record 0101180101E4, 0D and 00: 22 hex digits, so 11
// bytes. The profile changes nothing but the first byte.
TEST(UpLoad, SettingsReportMessageWithBothPrefixes) {
    const QString satz = mitTrenner(KombiniereUpLoad(QLatin1String(adr::OfficeInfo), "01"));
    const struct {
        const char *profil;
        const char *nutzlast;
    } cases[] = {
        {"", "0155450101180101E40D00"},
        {"ZEB", "0155450101180101E40D00"},
        {"BRAMMEL", "0055450101180101E40D00"},
        // the profile is compared exactly
        {"brammel", "0155450101180101E40D00"},
        {"BRAMMEL ", "0155450101180101E40D00"},
    };
    for (const auto &c : cases) {
        const QString sms = ProgrammierSMS(QLatin1String(c.profil), QString(), satz);
        EXPECT_EQ(sms, QLatin1String(c.nutzlast)) << c.profil;
        EXPECT_EQ(laengeInBytes(sms), 11) << c.profil;
    }
}

TEST(UpLoad, HeaderStandsBeforeTheMarkerOfTheMainMessage) {
    const QString sms = ProgrammierSMS(QString(), QStringLiteral("428501040500"),
                                       mitTrenner(KombiniereUpLoad("02C201", "00")));
    EXPECT_EQ(sms, QLatin1String("01428501040500554501") + "02C201003A0D00");
}

TEST(UpLoad, QueueAndCommandRecords) {
    const QString nutzlast = QStringLiteral("0155450101180101E40D00");
    EXPECT_EQ(Warteschlangensatz("01711234567", nutzlast), "01711234567," + nutzlast);
    EXPECT_EQ(KommandoSMS("01711234567", QLatin1Char('R')), "01711234567,R");
    EXPECT_EQ(laengeInBytes(QString()), 0);
}

// The fixed seed gives the same records on each run, so a failure can be repeated.
TEST(UpLoad, EveryRecordSumsWithItsChecksumToZero) {
    QRandomGenerator rng(4711);
    for (int n = 0; n < 1000; ++n) {
        // The length field is one byte, so 255 data bytes are the most a record can state; 0
        // covers a record without data.
        const int laenge = int(rng.bounded(256));
        QString daten;
        for (int i = 0; i < laenge; ++i)
            daten += QStringLiteral("%1").arg(rng.bounded(256), 2, 16, QLatin1Char('0')).toUpper();
        const QString adresse =
            QStringLiteral("%1").arg(rng.bounded(0x10000), 4, 16, QLatin1Char('0')).toUpper() +
            (rng.bounded(2) ? "01" : "00");
        const QString satz = KombiniereUpLoad(adresse, daten);
        ASSERT_EQ(satz.size(), 2 + 6 + daten.size() + 2);
        EXPECT_EQ(satz.left(2).toInt(nullptr, 16), laenge);
        EXPECT_EQ(satz, satz.toUpper());
        int summe = 0;
        for (int i = 0; i < satz.size(); i += 2)
            summe += satz.mid(i, 2).toInt(nullptr, 16);
        EXPECT_EQ(summe % 256, 0) << satz.toStdString();
    }
}

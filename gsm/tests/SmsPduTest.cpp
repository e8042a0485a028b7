// SMS-SUBMIT building, 7-bit packing and SMS-DELIVER decoding.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

#include "GsmTestSupport.h"
#include "gsm/Driver.h"
#include "gsm/GsmAlphabet.h"
#include "testsupport/SmsSubmit.h"

using namespace gsmtest;

namespace {

struct PackCase {
    const char *text;
    const char *packed;
};

TEST(Pack7Bit, PacksSeptetsLeastSignificantBitFirst) {
    // Traced for AB: A is 1000001 and B 1000010. The lowest bit of B, 0, fills the top of the
    // first octet, which stays 41, and the six bits left make 21. Seven letters take 49 bits and
    // eight take 56, so both need seven octets: H, code 48, goes into the seven spare bits and
    // turns the closing 01 into 91.
    const PackCase cases[] = {
        {"A", "41"},
        {"AB", "4121"},
        {"ABCDEFG", "41E19058341E01"},
        {"ABCDEFGH", "41E19058341E91"},
        {"hellohello", "E8329BFD4697D9EC37"},
        {"", ""},
    };
    for (const PackCase &c : cases)
        EXPECT_EQ(GSM_Pack7Bit(QString::fromUtf8(c.text)), QLatin1String(c.packed)) << c.text;
}

TEST(Pack7Bit, UnpackIsTheInverseForEveryLength) {
    QRandomGenerator rng(7);
    for (int n = 1; n <= 160; ++n) {
        QByteArray septets;
        for (int i = 0; i < n; ++i)
            septets.append(static_cast<char>(rng.bounded(128)));
        const QByteArray octets = QByteArray::fromHex(GSM_PackSeptets(septets).toLatin1());
        // Rounds up to whole octets: 7 septets give 56 / 8 = 7, 8 give 63 / 8 = 7 and 9 give 70 /
        // 8 = 8. As 7 and 8 septets fill the same number of octets, unpacking has to be told n.
        EXPECT_EQ(octets.size(), (n * 7 + 7) / 8) << n;
        EXPECT_EQ(GSM_UnpackSeptets(octets, n), septets) << n;
    }
}

// The codes are written in hex because @ is 00, which would end a C string.
struct AlphabetCase {
    const char *text;     // UTF-8
    const char *septets;  // hex
};

TEST(GsmAlphabet, MapsTextsToTheDefaultAlphabet) {
    const AlphabetCase cases[] = {
        {"Az09 ", "417A303920"},
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "5B5C5E7B7C7E1E"},  // ÄÖÜäöüß
        {"@$_\xC2\xA7", "0002115F"},                                                     // @ $ _ §
        {"\r\n", "0D0A"},
        {"\xE2\x82\xAC[]{}\\^~|",
         "1B651B3C1B3E1B281B291B2F1B141B3D1B40"},  // € and the bracket signs
        {"\xC3\xA1`\xF0\x9F\x98\x80", "3F3F3F"},   // á, `, an emoji: no GSM code
    };
    for (const AlphabetCase &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QByteArray septets = QByteArray::fromHex(c.septets);
        EXPECT_EQ(GSM_TextToSeptets(text).toHex().toUpper(), QByteArray(c.septets)) << c.text;
        // A character without a GSM code became 3F, and 3F reads back as a question mark, so such
        // texts cannot make the return trip. The emoji is two UTF-16 units but gives a single 3F.
        if (!septets.contains('?')) {
            EXPECT_EQ(GSM_SeptetsToText(septets), text) << c.text;
        }
    }
}

// The literal is split before the e, which the compiler would otherwise read as one more digit of
// the hex escape.
TEST(GsmAlphabet, UmlautsPackToTheirGsmCodesNotTheCodePage) {
    // "Grüße": ü = 7E, ß = 1E in the GSM alphabet.
    EXPECT_EQ(GSM_Pack7Bit(QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                             "e")),
              GSM_PackSeptets(QByteArray::fromHex("47727E1E65")));
}

TEST(GsmAlphabet, EscapeRulesOnDecoding) {
    // Unknown extension code: the default character; escape at the end: a blank.
    EXPECT_EQ(GSM_SeptetsToText(QByteArray::fromHex("1B41")), QStringLiteral("A"));
    EXPECT_EQ(GSM_SeptetsToText(QByteArray::fromHex("411B")), QStringLiteral("A "));
}

// A number with an odd count of digits ends in the pad F, which the swap moves in front of the
// last digit: 123F becomes 21F3.
TEST(SemiOctets, SwapsEveryPair) {
    EXPECT_EQ(GSM_SwapSemiOctets(QStringLiteral("123F")), QStringLiteral("21F3"));
    EXPECT_EQ(GSM_SwapSemiOctets(QStringLiteral("1234")), QStringLiteral("2143"));
    EXPECT_EQ(GSM_SwapPair(QStringLiteral("9F")), QStringLiteral("F9"));
}

struct NumberCase {
    const char *number;
    bool ok;
    const char *digits;
};

TEST(NormalizeNumber, ReducesToDigitsAndRefusesAnythingElse) {
    // Blanks, slashes and hyphens drop out, and a plus is accepted in front. At least one digit
    // has to remain, and twenty are accepted but twenty-one are not. Other characters, such as a
    // letter, a quote, a comma, a bracket or a line end, refuse the whole number.
    const NumberCase cases[] = {
        {"491711234567", true, "491711234567"},
        {"+49 171 1234567", true, "491711234567"},
        {"49171/123-4567", true, "491711234567"},
        {" 4917112 ", true, "4917112"},
        {"12345678901234567890", true, "12345678901234567890"},
        {"123456789012345678901", false, ""},
        {"", false, ""},
        {"+", false, ""},
        {"4917a1", false, ""},
        {"49171\r\nAT+CMGD=1", false, ""},
        {"49171\"", false, ""},
        {"49,171", false, ""},
        {"49+171", false, ""},
        {"+49 (0) 171", false, ""},
    };
    for (const NumberCase &c : cases) {
        QString digits = QStringLiteral("unchanged");
        EXPECT_EQ(GSM_NormalizeNumber(QString::fromUtf8(c.number), &digits), c.ok) << c.number;
        EXPECT_EQ(digits, c.ok ? QString::fromLatin1(c.digits) : QStringLiteral("unchanged"))
            << c.number;
    }
}

TEST(SubmitPdu, DestinationFields) {
    // Octet by octet: 11, 00, 03 digits, type 91, the swapped number 21F3, 00, F2 for 7-bit text,
    // FF, then the user data as given. The length is the count of digits, without the pad. Modem
    // type 2 puts one more 00 in front.
    EXPECT_EQ(GSM_BuildSubmitPdu(QStringLiteral("123"), QStringLiteral("0141"), false, 1),
              QStringLiteral("1100039121F300F2FF0141"));
    EXPECT_EQ(GSM_BuildSubmitPdu(QStringLiteral("1234"), QStringLiteral("0141"), false, 2),
              QStringLiteral("001100049121430"
                             "0F2FF0141"));
}

struct WriteCase {
    const char *name;
    qint32 modemTyp;
    bool binary;
    const char *payload;
    const char *cmgs;
    const char *pdu;
};

// What goes to the modem: "AT+CMGS=" with the octet count (without the
// service-centre octet), then the PDU, Ctrl-Z and a carriage return.
TEST(SubmitPdu, WritesCommandAndPdu) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    // The count for the data cases is 11 00 04 91 21 43 00 F5 FF 02 01 02, twelve octets; types 2
    // and 3 lead with 00, which is written but not counted. Seven and eight letters both pack into
    // seven octets, so both give 10 + 7 = 17 and differ in the length octet and the last one.
    const WriteCase cases[] = {
        {"data type 1", 1, true, "0102", "AT+CMGS=12\r",
         "1100049121430"
         "0F5FF020102"},
        {"data type 2", 2, true, "0102", "AT+CMGS=12\r",
         "001100049121430"
         "0F5FF020102"},
        {"7 letters", 3, false, "ABCDEFG", "AT+CMGS=17\r",
         "001100049121430"
         "0F2FF0741E19058341E01"},
        {"8 letters", 1, false, "ABCDEFGH", "AT+CMGS=17\r",
         "1100049121430"
         "0F2FF0841E19058341E91"},
    };
    for (const WriteCase &c : cases) {
        // A new fixture for each case starts with an empty list of writes, so the two counted
        // below belong to this case.
        GsmFixture f;
        gsm::driver().GsmConfig.lModemTyp = c.modemTyp;
        // Stands for text left over from an earlier command; sending must clear it, or the old
        // text would run into the new reply.
        Gsm.sRxText = QStringLiteral("old reply");
        const bool ok = c.binary ? GSM_SendBinary(QStringLiteral("1234"), QLatin1String(c.payload))
                                 : GSM_SendText(QStringLiteral("1234"), QLatin1String(c.payload));
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(f.link.writes.size(), 2) << c.name;
        EXPECT_EQ(f.link.writes.value(0), QByteArray(c.cmgs)) << c.name;
        EXPECT_EQ(f.link.writes.value(1), QByteArray(c.pdu) + "\x1A\r") << c.name;
        EXPECT_EQ(Gsm.iPendingCmd, 10) << c.name;
        EXPECT_EQ(Gsm.SendState, 1) << c.name;
        EXPECT_TRUE(Gsm.sRxText.isEmpty()) << c.name;
    }
}

// A refusal must come before the first write and before the state changes; a command without its
// PDU, or a pending mark with nothing sent, would be half a send.
TEST(SubmitPdu, RefusedDestinationWritesNothing) {
    GsmFixture f;
    EXPECT_FALSE(GSM_SendText(QStringLiteral("49171\rATD110"), QStringLiteral("x")));
    EXPECT_FALSE(GSM_SendBinary(QString(), QStringLiteral("0102")));
    EXPECT_TRUE(f.link.written.isEmpty());
    EXPECT_EQ(gsm::driver().Gsm.iPendingCmd, 0);
    EXPECT_EQ(gsm::driver().Gsm.SendState, 0);
}

TEST(SubmitPdu, NumberWithPlusAndBlanksGoesOutAsDigits) {
    GsmFixture f;
    // 4917123 has seven digits: length 07, and padded to 4917123F it swaps to 947121F3.
    ASSERT_TRUE(GSM_SendText(QStringLiteral("+49 171 23"), QStringLiteral("A")));
    EXPECT_EQ(f.link.writes.at(1), QByteArray("110007919471"
                                              "21F3"
                                              "00F2FF0141\x1A\r"));
}

// --- decoding ----------------------------------------------------------------

QStringList fields(const QString &record) {
    // sender, payload, stamp, text (the text may hold commas)
    QStringList f = record.split(QLatin1Char(','));
    // A text with a comma gives more than four pieces: a record ending in "Hallo, ä" splits into
    // five, and the pieces from the fourth on are joined again as the text.
    if (f.size() > 4)
        f = QStringList{f.at(0), f.at(1), f.at(2), QStringList(f.mid(3)).join(QLatin1Char(','))};
    return f;
}

struct DecodeCase {
    const char *name;
    QString pdu;
    bool fromLog;
    QString record;
};

TEST(DecodeDeliver, Records) {
    const QString stamp = QStringLiteral("240315143005");
    // 8-bit data also gets a text: its octets are read as packed septets, as many as there are
    // octets, so 41 21 gives 41 and 42, AB. With a first octet of 24 or 44 the leading 49 of the
    // sender turns into 2499. A user-data length of 0 gives the short record with 00 and a blank,
    // without a time stamp.
    const DecodeCase cases[] = {
        {"8-bit data", dataPdu(QStringLiteral("491711234567"), QStringLiteral("4121"), stamp),
         false, QStringLiteral("491711234567,4121,240315143005,AB")},
        {"odd sender, pad cut", dataPdu(QStringLiteral("4917112345"), QStringLiteral("41"), stamp),
         false, QStringLiteral("4917112345,41,240315143005,A")},
        {"odd sender length 11",
         dataPdu(QStringLiteral("49171123456"), QStringLiteral("41"), stamp), false,
         QStringLiteral("49171123456,41,240315143005,A")},
        {"user-data length 0",
         deliverPdu(QStringLiteral("04"), QStringLiteral("491711234567"), QStringLiteral("F5"),
                    stamp, QStringLiteral("00")),
         false, QStringLiteral("491711234567,00, ")},
        {"first octet 24: 2499",
         dataPdu(QStringLiteral("4917112345"), QStringLiteral("41"), stamp, QStringLiteral("24")),
         false, QStringLiteral("249917112345,41,240315143005,A")},
        {"first octet 44: 2499",
         dataPdu(QStringLiteral("4917112345"), QStringLiteral("41"), stamp, QStringLiteral("44")),
         true, QStringLiteral("249917112345,41,240315143005,A")},
        {"7-bit text",
         deliverPdu(QStringLiteral("04"), QStringLiteral("4930"), QStringLiteral("00"), stamp,
                    QStringLiteral("08") + GSM_Pack7Bit(QString::fromUtf8("Hallo, \xC3\xA4"))),
         false,
         QStringLiteral("4930,") + GSM_Pack7Bit(QString::fromUtf8("Hallo, \xC3\xA4")) +
             QString::fromUtf8(",240315143005,Hallo, \xC3\xA4")},
        {"logged PDU with service-centre part 07",
         QStringLiteral("07919471000000F0") +
             dataPdu(QStringLiteral("4930"), QStringLiteral("41"), stamp),
         true, QStringLiteral("4930,41,240315143005,A")},
    };
    for (const DecodeCase &c : cases) {
        QString record;
        EXPECT_TRUE(GSM_BuildRcvRecord(c.pdu, c.fromLog, &record)) << c.name;
        EXPECT_EQ(record, c.record) << c.name;
    }
}

// Hand-built PDUs (each checked with a PDU decoder of its own) of senders
// and codings beyond the sensors' 8-bit data. The payload is the user data
// as it stands, a header included; only the text follows the coding.
TEST(DecodeDeliver, SendersAndCodings) {
    // The type octet D0 marks a sender in packed letters, whose length counts half octets: 0E is
    // 56 bits, eight letters, while 0D is 52 bits, seven letters. A comma in the name becomes a
    // blank, as commas part the fields. In the 7-bit case with a header, hex 10 is 16 septets; the
    // header's six octets use 48 bits, one fill bit rounds them up to seven septets, and nine
    // letters are left.
    const DecodeCase cases[] = {
        {"alphanumeric sender",
         QStringLiteral("040ED0D637396C7EBBCB00004230514103500005C8309BFD06"), false,
         QStringLiteral("Vodafone,C8309BFD06,240315143005,Hallo")},
        {"alphanumeric sender of seven characters, 8-bit data",
         QStringLiteral("040DD04F1928E936BF0100F542305141035000020201"), true,
         QStringLiteral("O2 Info,0201,240315143005,$$")},
        {"alphanumeric sender with a comma", QStringLiteral("0406D041961000F542305141035000020201"),
         false, QStringLiteral("A B,0201,240315143005,$$")},
        {"user-data header, 7-bit text",
         QStringLiteral("440C91947111325476000042305141035000100500032A0201A8E5341B544EBBE7"),
         false,
         QStringLiteral("24991711234567,0500032A0201A8E5341B544EBBE7,240315143005,Teil eins")},
        {"user-data header, UCS2 text",
         QStringLiteral("440C91947111325476000842305141035000140500032A02010047007200FC00DF006500"
                        "2020AC"),
         false,
         QStringLiteral("24991711234567,0500032A02010047007200FC00DF0065002020AC,240315143005,") +
             QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                               "e \xE2\x82\xAC")},
        {"UCS2 text",
         QStringLiteral("040791940321F30008423051410350000E0047007200FC00DF0065002020AC"), true,
         QStringLiteral("4930123,0047007200FC00DF0065002020AC,240315143005,") +
             QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                               "e \xE2\x82\xAC")},
        {"8-bit data with a header: read as septets as it stands",
         QStringLiteral("440C9194711132547600F542305141035000090500032A02010201FF"), false,
         QStringLiteral("24991711234567,0500032A02010201FF,240315143005,") +
             QString::fromUtf8("\xC3\xA9@\xC3\xB8P\" @\xC2\xA3\xC2\xA3")},
        {"8-bit data without a header",
         QStringLiteral("040C9194711132547600F5423051410350000302FF10"), false,
         QStringLiteral("491711234567,02FF10,240315143005,") + QString::fromUtf8("$\xC3\xBC"
                                                                                 "C")},
        {"user-data length 0 with a header",
         QStringLiteral("440C91947111325476000842305141035000") + QStringLiteral("00"), false,
         QStringLiteral("24991711234567,00, ")},
        {"a header longer than the user data leaves no text",
         QStringLiteral("440C919471113254760008423051410350000209AB"), false,
         QStringLiteral("24991711234567,09AB,240315143005,")},
    };
    // The stamp is stored with swapped digits: 42305141035000 reads as 240315143005, and its
    // seventh octet is left out of the record. The nine octets with a header would hold ten
    // septets, but the text has nine, since the length octet is taken as the number of septets.
    // Where the header length 09 exceeds the two octets present, the payload stays and the text is
    // empty.
    for (const DecodeCase &c : cases) {
        QString record;
        EXPECT_TRUE(GSM_BuildRcvRecord(c.pdu, c.fromLog, &record)) << c.name;
        EXPECT_EQ(record, c.record) << c.name;
    }
}

// A logged PDU is read as it stands whenever it reads as an SMS-DELIVER, so
// first octets whose hex digits read as 5 to 19 are not taken for the length
// of a service-centre part; a part that older logs kept is still removed.
TEST(DecodeDeliver, LoggedPduGivesTheRecordOfTheModem) {
    const QString sender = QStringLiteral("491711234567");
    const QString stamp = QStringLiteral("240315143005");
    const QString expected = QStringLiteral("491711234567,0201,240315143005,$$");
    // These octets are multiples of four, so their two lowest bits are 0, the mark of an
    // SMS-DELIVER. 5C and 7C include the bit 40 that 44 has, yet the sender is expected without
    // 2499.
    for (const char *first : {"04", "08", "0C", "10", "14", "18", "1C", "5C", "7C", "9C"}) {
        SCOPED_TRACE(first);
        const QString pdu = dataPdu(sender, QStringLiteral("0201"), stamp, QLatin1String(first));
        QString live;
        QString logged;
        ASSERT_TRUE(GSM_BuildRcvRecord(pdu, false, &live));
        ASSERT_TRUE(GSM_BuildRcvRecord(pdu, true, &logged));
        EXPECT_EQ(live, expected);
        EXPECT_EQ(logged, expected);
    }
    // Length octets read as decimal numbers, as older logs were read.
    const QString deliver = dataPdu(sender, QStringLiteral("0201"), stamp);
    // Part 10 is followed by ten octets. Read in hex it would claim sixteen and take six octets of
    // the PDU behind it.
    for (const char *part : {"0791947101670000", "08919471016700000F", "1091947101670000000000",
                             "149194710167000000000000000000"}) {
        SCOPED_TRACE(part);
        QString record;
        ASSERT_TRUE(GSM_BuildRcvRecord(QLatin1String(part) + deliver, true, &record));
        EXPECT_EQ(record, expected);
    }
}

// A log line of a message that is no SMS-DELIVER (a stored SMS-SUBMIT, a
// status report) whose first two characters read as 5 to 19 makes no
// record: what follows the first octet is no service centre's address, so
// nothing is cut off, even where an SMS-DELIVER stands behind it.
TEST(DecodeDeliver, LoggedNonDeliverIsNoRecordWhateverItsFirstOctet) {
    const QString deliver = dataPdu(QStringLiteral("491711234567"), QStringLiteral("0201"),
                                    QStringLiteral("240315143005"));
    struct Fall {
        const char *name;
        QString vorn;  // what the rule for older logs would take for a service-centre part
        bool record;
    };
    // The cases differ in whether the front has the form of an address. 00 and 2A lack the high
    // bit of a type octet such as 91 or 81; 15 has type 91, but the 0C after it is no pair of
    // digits; F1 puts the pad F ahead of the last pair. The last two have a type octet, digits,
    // and the pad in the closing pair, so they are cut off.
    const Fall faelle[] = {
        {"SMS-SUBMIT 11, message reference 00", QStringLiteral("1100") + QString(20, u'1'), false},
        {"status report 06, reference 2A", QStringLiteral("062A9471123456"), false},
        {"SMS-SUBMIT 15, type 91, a length octet 0C",
         QStringLiteral("15910C9194711234567800000000000000000000000000"), false},
        {"SMS-SUBMIT 05, type 91, a pad before the last pair", QStringLiteral("0591F1214365"),
         false},
        {"service centre 05, international, pad in the last pair", QStringLiteral("0591214365F7"),
         true},
        {"service centre 07, unknown type", QStringLiteral("07819471000000F0"), true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        QString record;
        EXPECT_EQ(GSM_BuildRcvRecord(f.vorn + deliver, true, &record), f.record)
            << qPrintable(record);
        if (f.record)
            EXPECT_EQ(record, QStringLiteral("491711234567,0201,240315143005,$$"));
        // From the modem such a PDU is never decoded.
        EXPECT_FALSE(GSM_BuildRcvRecord(f.vorn + deliver, false, &record));
    }
}

TEST(DecodeDeliver, TenDigitSenderBecomesTwelveWithFirstOctet24) {
    QString record;
    ASSERT_TRUE(GSM_BuildRcvRecord(dataPdu(QStringLiteral("4917112345"), QStringLiteral("41"),
                                           QStringLiteral("240315143005"), QStringLiteral("24")),
                                   false, &record));
    EXPECT_EQ(fields(record).at(0).size(), 12);
}

struct StripCase {
    const char *name;
    QString modemPdu;
    bool ok;
    QString rest;
};

// The service-centre part of a modem PDU is counted by its first octet in hex.
TEST(ServiceCentre, RemovedByItsHexLengthOctet) {
    const QString deliver = dataPdu(QStringLiteral("491711234567"), QStringLiteral("0102"));
    // 0A, then ten octets: the type 91 and nine of digits, 22 characters in all. Hex and decimal
    // part ways here, as 0A has no decimal reading.
    const QString sc10 = QStringLiteral("0A91") + QStringLiteral("1032547698103254769F").left(18);
    // On refusal the PDU has to stay as it was: 0791947100 claims seven octets and brings four.
    const StripCase cases[] = {
        {"usual 07", QStringLiteral("07919471000000F0") + deliver, true, deliver},
        {"empty 00", QStringLiteral("00") + deliver, true, deliver},
        {"length 0A is ten octets", sc10 + deliver, true, deliver},
        {"shorter than its part", QStringLiteral("0791947100"), false,
         QStringLiteral("0791947100")},
        {"not hex", QStringLiteral("G7919471"), false, QStringLiteral("G7919471")},
        {"empty", QString(), false, QString()},
    };
    for (const StripCase &c : cases) {
        QString pdu = c.modemPdu;
        EXPECT_EQ(GSM_StripServiceCentre(pdu), c.ok) << c.name;
        EXPECT_EQ(pdu, c.rest) << c.name;
    }
}

TEST(ServiceCentre, EmptyPartFromTheModemDecodesProperly) {
    GsmFixture f;
    QString header = QStringLiteral("2,0,,26");
    QString pdu =
        QStringLiteral("00") + dataPdu(QStringLiteral("491711234567"), QStringLiteral("0102"));
    // Order matters: GSM_LogReceived rewrites both arguments, taking the service-centre part off
    // the PDU and, as the next test shows, the empty field out of the header. GSM_DecodePdu then
    // gets the stripped PDU with fromLog false.
    ASSERT_TRUE(GSM_LogReceived(header, pdu));
    ASSERT_EQ(GSM_DecodePdu(header, pdu, false), PduDecodeResult::Queued);
    EXPECT_EQ(fields(GSM_GetRcvMsg()).mid(0, 3),
              (QStringList{QStringLiteral("491711234567"), QStringLiteral("0102"),
                           QStringLiteral("240315143000")}));
}

// A PDU from a modem line, decoded as the reply handlers do it: log, then decode.
TEST(ServiceCentre, ModemPduWithUsualPartLosesSixteenCharacters) {
    GsmFixture f;
    const QString deliver = dataPdu(QStringLiteral("4930"), QStringLiteral("AB"));
    QString header = QStringLiteral("1,0,,24");
    QString pdu = QStringLiteral("07919471000000F0") + deliver;
    ASSERT_TRUE(GSM_LogReceived(header, pdu));
    EXPECT_EQ(header, QStringLiteral("1,0,24"));
    EXPECT_EQ(pdu, deliver);
}

// --- round trips -------------------------------------------------------------

using testsupport::submitToDeliver;

// Returns the PDU of the latest send without its closing Ctrl-Z and carriage return. At least one
// write must have happened, since last needs a non-empty list.
QString writtenPdu(const FakeSerialLink &link) {
    QByteArray line = link.writes.last();
    EXPECT_TRUE(line.endsWith("\x1A\r"));
    line.chop(2);
    return QString::fromLatin1(line);
}

TEST(RoundTrip, DataPayloadsOfEveryLength) {
    QRandomGenerator rng(140);
    for (int n = 1; n <= 140; ++n) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes.append(static_cast<char>(rng.bounded(256)));
        const QString payload = QString::fromLatin1(bytes.toHex().toUpper());
        // The 2 adds a leading 00, and submitToDeliver has to be given the same type to match the
        // layout. The payload is in capitals because the record is compared as text and gives hex
        // in capitals.
        const QString submit =
            GSM_BuildSubmitPdu(QStringLiteral("491711234567"), GSM_DataUserData(payload), true, 2);
        QString record;
        EXPECT_TRUE(GSM_BuildRcvRecord(submitToDeliver(submit, 2), false, &record)) << n;
        const QStringList fl = fields(record);
        EXPECT_EQ(fl.value(0), QStringLiteral("491711234567")) << n;
        EXPECT_EQ(fl.value(1), payload) << n;
        EXPECT_EQ(fl.value(2), QStringLiteral("240315143005")) << n;
    }
}

TEST(RoundTrip, TextsOfEveryLength) {
    // Every character of the default alphabet but the escape.
    QString alphabet;
    QByteArray all;
    // The escape is left out because it would join with the character after it; the other 127
    // codes each give one character, so n characters are n septets.
    for (int i = 0; i < 128; ++i) {
        if (i != 0x1B)
            all.append(static_cast<char>(i));
    }
    alphabet = GSM_SeptetsToText(all);
    QRandomGenerator rng(160);
    for (int n = 1; n <= 160; ++n) {
        QString text;
        for (int i = 0; i < n; ++i)
            text.append(alphabet.at(rng.bounded(alphabet.size())));
        const QString submit =
            GSM_BuildSubmitPdu(QStringLiteral("4930123"), GSM_TextUserData(text), false, 1);
        QString record;
        // When n is 7, 15 and so on, seven spare bits remain in the last octet, enough to pass for
        // an extra @; the exact comparison below rules that out.
        EXPECT_TRUE(GSM_BuildRcvRecord(submitToDeliver(submit, 1), false, &record)) << n;
        EXPECT_EQ(fields(record).value(0), QStringLiteral("4930123")) << n;
        EXPECT_EQ(fields(record).value(3), text) << n;
    }
}

// Random texts around the limit of one SMS, half of them with characters of
// the extension table (two septets each): a PDU goes out exactly when the
// text takes at most 160 septets, its user data then takes at most 140
// octets, and the recipient reads the text back.
TEST(RoundTrip, TextsAroundTheLimitOfOneSms) {
    QByteArray codes;
    for (int i = 0; i < 128; ++i) {
        if (i != 0x1B)
            codes.append(static_cast<char>(i));
    }
    const QString plain = GSM_SeptetsToText(codes);
    const QString extension = QString::fromUtf8("\xE2\x82\xAC[]{}\\^~|\f");
    GsmFixture f;
    gsm::driver().GsmConfig.lModemTyp = 1;
    QRandomGenerator rng(161);
    int sent = 0;
    for (int i = 0; i < 2000; ++i) {
        QString text;
        int septets = 0;
        // Lengths run from 150 to 170, so in even rounds 11 of the 21 lengths fit. Odd rounds mix
        // in extension characters at about one in forty, which moves the limit: 158 plain
        // characters and one of these make 160 and fit, 159 and one make 161 and do not.
        const int length = 150 + rng.bounded(21);
        for (int k = 0; k < length; ++k) {
            if (i % 2 && rng.bounded(40) == 0) {
                text.append(extension.at(rng.bounded(extension.size())));
                septets += 2;
            } else {
                text.append(plain.at(rng.bounded(plain.size())));
                ++septets;
            }
        }
        SCOPED_TRACE(i);
        // A send leaves iPendingCmd at 10 and no reply comes here to end it, so the state is put
        // back by hand; with the list emptied, isEmpty below speaks for this round alone.
        f.link.writes.clear();
        gsm::driver().Gsm.iPendingCmd = 0;
        const bool fits = septets <= GSM_MAX_TEXT_SEPTETS;
        ASSERT_EQ(GSM_SendText(QStringLiteral("4930"), text), fits) << septets;
        ASSERT_EQ(f.link.writes.isEmpty(), !fits);
        ASSERT_EQ(GSM_TextUserData(text).isEmpty(), !fits);
        if (!fits)
            continue;
        ++sent;
        // "11 00 04 91 9403 00 F2 FF" and the length octet come before the data.
        const QString pdu = writtenPdu(f.link);
        EXPECT_LE(pdu.size() / 2 - 10, GSM_MAX_DATA_OCTETS);
        QString record;
        ASSERT_TRUE(GSM_BuildRcvRecord(submitToDeliver(pdu, 1), false, &record));
        EXPECT_EQ(fields(record).value(3), text);
    }
    // Both sides of the limit were met often.
    EXPECT_GT(sent, 400);
    EXPECT_LT(sent, 1600);
}

TEST(SubmitPdu, UserDataBeyondOneSmsBuildsNoPdu) {
    // Both the length octet and the data behind it are held to the limit. 8C is 140 and fits 280
    // hex characters; the same 8C before 282 is refused. A0 is 160, allowed for septets, which
    // pack into 140 octets, but too long as a count of 8-bit octets. 161 septets need 1127 bits
    // and so 141 octets.
    struct {
        const char *name;
        QString userData;
        bool is8Bit;
        bool built;
    } cases[] = {
        {"140 octets of data", QStringLiteral("8C") + QString(280, QLatin1Char('A')), true, true},
        {"141 octets of data", QStringLiteral("8D") + QString(282, QLatin1Char('A')), true, false},
        {"length 140, 141 octets", QStringLiteral("8C") + QString(282, QLatin1Char('A')), true,
         false},
        {"160 septets", QStringLiteral("A0") + QString(280, QLatin1Char('A')), false, true},
        {"161 septets", QStringLiteral("A1") + QString(282, QLatin1Char('A')), false, false},
        {"length 160, 141 octets", QStringLiteral("A0") + QString(282, QLatin1Char('A')), false,
         false},
        {"length 160 as 8-bit data", QStringLiteral("A0") + QString(280, QLatin1Char('A')), true,
         false},
        {"no user data", QString(), true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GSM_BuildSubmitPdu(QStringLiteral("4930"), c.userData, c.is8Bit, 1).isEmpty(),
                  !c.built)
            << c.name;
    // 281 hex characters are 140 octets and a half, already too many.
    EXPECT_TRUE(GSM_DataUserData(QString(281, QLatin1Char('A'))).isEmpty());
    EXPECT_FALSE(GSM_DataUserData(QString(280, QLatin1Char('A'))).isEmpty());
}

TEST(SubmitPdu, OverLongPayloadWritesNothing) {
    GsmFixture f;
    // 282 hex characters are 141 octets, one over. In the text, eighty euro signs take two septets
    // each, 160 together, and the x is the one too many.
    EXPECT_FALSE(GSM_SendBinary(QStringLiteral("4930"), QString(282, QLatin1Char('A'))));
    EXPECT_FALSE(
        GSM_SendText(QStringLiteral("4930"), QString(80, QChar(0x20AC)) + QLatin1Char('x')));
    EXPECT_TRUE(f.link.written.isEmpty());
    EXPECT_EQ(gsm::driver().Gsm.iPendingCmd, 0);
    EXPECT_EQ(gsm::driver().Gsm.SendState, 0);
}

TEST(RoundTrip, TextWithExtensionCharacters) {
    GsmFixture f;
    const QString text = QString::fromUtf8("Preis: 5\xE2\x82\xAC [Gr\xC3\xB6\xC3\x9F"
                                           "e] {x|y}");
    ASSERT_TRUE(GSM_SendText(QStringLiteral("4930"), text));
    QString record;
    // The type given here is 1 because the fixture's setting writes no leading 00, as the PDU in
    // NumberWithPlusAndBlanksGoesOutAsDigits shows.
    ASSERT_TRUE(GSM_BuildRcvRecord(submitToDeliver(writtenPdu(f.link), 1), false, &record));
    EXPECT_EQ(fields(record).at(3), text);
}

}  // namespace

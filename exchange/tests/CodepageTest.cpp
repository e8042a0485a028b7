/*
 * Checks the conversion of text between the desktop's letters and the handheld's codes, and the
 * byte table beneath it. A converted text is still a QString: each handheld code stands in it as
 * the character that code page 1252 gives the same byte, so ä becomes the character of byte 132.
 * The tests build such characters with cp1252Char and read them back with cp1252Code.
 */
#include <gtest/gtest.h>

#include "exchange/Codepage.h"
#include "testsupport/QtPrinters.h"

using exchange::cp1252Char;
using exchange::cp1252Code;

namespace {

QString codes(std::initializer_list<int> cs) {
    QString s;
    for (int c : cs)
        s.append(cp1252Char(c));
    return s;
}

}  // namespace

TEST(Codepage, EachLetterGoesToItsHandheldCodeAndBack) {
    const struct {
        const char *letter;
        int dos;
    } rows[] = {{"ä", 132}, {"ü", 129}, {"ö", 148}, {"Ä", 142}, {"Ü", 154}, {"Ö", 153},
                {"ß", 225}, {"µ", 230}, {"é", 130}, {"è", 138}, {"ô", 147}};
    for (const auto &r : rows) {
        const QString win = QString::fromUtf8(r.letter);
        const QString dos = Konvertiere_Win2DOS(win);
        // Stops the test here on an empty result, because dos[0] is read next.
        ASSERT_EQ(dos.size(), 1) << r.letter;
        EXPECT_EQ(cp1252Code(dos[0]), r.dos) << r.letter;
        EXPECT_EQ(Konvertiere_DOS2Win(dos), win) << r.letter;
    }
}

TEST(Codepage, ApostrophesAndOtherCharacters) {
    EXPECT_EQ(Konvertiere_Win2DOS(QString()), QString());
    EXPECT_EQ(Konvertiere_DOS2Win(QString()), QString());

    // ü ' ß: codes 129 and 225, apostrophe kept; back again without it.
    const QString win = QString::fromUtf8("Grüß'e");
    const QString dos = Konvertiere_Win2DOS(win);
    EXPECT_EQ(dos, QStringLiteral("Gr") + codes({129, 225}) + QStringLiteral("'e"));
    EXPECT_EQ(Konvertiere_DOS2Win(dos), QString::fromUtf8("Grüße"));

    EXPECT_EQ(Konvertiere_DOS2Win(QStringLiteral("'''")), QString());
    EXPECT_EQ(Konvertiere_Win2DOS(QStringLiteral("'''")), QStringLiteral("'''"));

    // Characters outside the table pass: à (224) to the handheld, Ç (128) back.
    EXPECT_EQ(Konvertiere_Win2DOS(QString::fromUtf8("à")), QString::fromUtf8("à"));
    EXPECT_EQ(Konvertiere_DOS2Win(codes({128})), codes({128}));
}

// The input mixes plain letters with codes, so each direction meets text that is already
// converted. This holds because no code is itself a letter of the table: ß gives 225, which is á
// in 1252 and passes unchanged.
TEST(Codepage, TwiceIsOnce) {
    const QString mixed =
        QString::fromUtf8("äüöÄÜÖßµéèô ") + codes({132, 129, 225, 147}) + QStringLiteral("x'y");
    for (auto f : {&Konvertiere_Win2DOS, &Konvertiere_DOS2Win})
        EXPECT_EQ(f(f(mixed)), f(mixed));
}

TEST(Codepage, BytesRoundTripThroughTheTable) {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    const QString text = exchange::fromCp1252(all);
    EXPECT_EQ(exchange::toCp1252(text), all);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    // Byte 0x81 has no character in 1252 and keeps its number, so the code for ü (129) survives
    // the way to bytes.
    EXPECT_EQ(text[0x81], QChar(0x81));
    EXPECT_EQ(exchange::toCp1252(QString::fromUtf8("a\u4e2d")), QByteArray("a?"));
}

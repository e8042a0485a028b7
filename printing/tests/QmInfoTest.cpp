/*
 * Checks how a stored QM text is turned back into its fields and how the QM line of the reports is
 * put together from them. The helpers build the stored form by converting and shifting a plain
 * text, and the decoder has to reverse both steps. It drops the first two parts and returns the
 * following ones from index 1, up to 15. It also rewrites the text it is given, so tests that
 * don't look at that text pass a copy.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "exchange/Codepage.h"
#include "printing/QmInfo.h"
#include "testsupport/QtPrinters.h"

namespace {

// Four different values, so a decoder that starts at the wrong place in the cycle gives wrong
// letters.
const QmShiftTable kTestShift = {3, 1, 4, 2};

// What the handheld stores for a program text: its letters in code page 437,
// each character shifted by the table, read back into the program.
QString speichere(const QString &text, const QmShiftTable &shift = kTestShift) {
    QString s = Konvertiere_Win2DOS(text);
    // Positions count from 1, so the first character takes entry 1 and the fourth entry 0. "a;b;"
    // is shifted by 1, 4, 2 and 3 and becomes "b?d>".
    for (int i = 0; i < s.size(); ++i)
        s[i] = exchange::cp1252Char(exchange::cp1252Code(s[i]) + shift[(i + 1) % 4]);
    return Konvertiere_DOS2Win(s);
}

QmFelder decode(const QString &stored, const QmShiftTable &shift = kTestShift) {
    QString copy = stored;
    return QM_DecodeInfo(copy, shift);
}

}  // namespace

TEST(QmInfo, FieldsOfStoredTexts) {
    const struct {
        const char *name;
        const char *plain;
        std::vector<const char *> felder;  // 1..n, the rest empty
    } rows[] = {
        {"empty", "", {}},
        {"three fields", "K1;K2;Prüfer", {"Prüfer"}},
        {"empty middle field", "a;b;Meier;;Nord;X12", {"Meier", "", "Nord", "X12"}},
        {"umlauts", "x;y;Müller;Größe µA;été ô;ÄÖÜß", {"Müller", "Größe µA", "été ô", "ÄÖÜß"}},
        {"no separator", "ganz", {"ganz"}},
    };
    for (const auto &r : rows) {
        const QmFelder f = decode(speichere(QString::fromUtf8(r.plain)));
        // Runs past the expected fields up to 15, so leftovers in the unused ones are found too.
        for (size_t n = 1; n <= 15; ++n) {
            const QString want =
                n <= r.felder.size() ? QString::fromUtf8(r.felder[n - 1]) : QString();
            EXPECT_EQ(f[n], want) << r.name << " field " << n;
        }
    }
}

TEST(QmInfo, CallersTextIsRestoredCutAndClosed) {
    QString text = speichere(QStringLiteral("a;b;c;d"));
    const QmFelder f = QM_DecodeInfo(text, kTestShift);
    // The first two parts are gone and a separator closes the last field.
    EXPECT_EQ(text, QStringLiteral("c;d;"));
    EXPECT_EQ(f[1], QStringLiteral("c"));
}

TEST(QmInfo, WithoutShiftTheStoredTextPrintsAsItStands) {
    EXPECT_EQ(decode(QString::fromUtf8("x;y;Prüfung;Süd"), kQmShift)[2], QString::fromUtf8("Süd"));
}

TEST(QmInfo, CharactersBelowTheirShiftStayUnchanged) {
    // Separators and "A" stored shifted by 10; the codes 1 and 2 lie below it.
    QString text = QStringLiteral("EE") + QChar(1) + QStringLiteral("KE") + QChar(2);
    // 'E' (69) becomes ';' (59) and 'K' (75) becomes 'A' (65). Codes 1 and 2 would fall below zero
    // and stay, so the text reads as two separators, code 1, "A", a separator and code 2.
    const QmFelder f = QM_DecodeInfo(text, {10, 10, 10, 10});
    EXPECT_EQ(f[1], QChar(1) + QStringLiteral("A"));
    EXPECT_EQ(f[2], QString(QChar(2)));
    // Characters without a code page 1252 code are kept as they are.
    QString other = QStringLiteral(";;\u4e2d");
    EXPECT_EQ(QM_DecodeInfo(other)[1], QStringLiteral("\u4e2d"));
}

TEST(QmInfo, HandheldUmlautCodePrintsAsTheLetter) {
    // The handheld stored "ü" as code 129, unshifted with zeros.
    QString text = QStringLiteral(";;Pr") + exchange::cp1252Char(129) + QStringLiteral("fer");
    EXPECT_EQ(QM_DecodeInfo(text)[1], QString::fromUtf8("Prüfer"));
}

TEST(QmInfo, RandomAndCutTextsGiveFifteenFields) {
    // The fixed seed makes a failing round repeatable.
    QRandomGenerator rng(4711);
    const QString full = speichere(QStringLiteral("a;b;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17"));
    for (int round = 0; round < 500; ++round) {
        QString text;
        if (round % 2) {
            // bounded() excludes its limit, so the + 1 lets the uncut text occur as well.
            text = full.left(static_cast<int>(rng.bounded(full.size() + 1)));
        } else {
            const int len = static_cast<int>(rng.bounded(80));
            for (int i = 0; i < len; ++i)
                text.append(QChar(static_cast<char16_t>(rng.bounded(i % 3 ? 0x100 : 0x3000))));
        }
        QmShiftTable shift;
        for (int &s : shift)
            s = static_cast<int>(rng.bounded(300)) - 20;
        const QmFelder f = decode(text, round % 3 ? kTestShift : shift);
        EXPECT_EQ(f.size(), 16u);
        EXPECT_TRUE(f[0].isEmpty());
    }
    const QmFelder f = decode(full);
    EXPECT_EQ(f[1], QStringLiteral("1"));
    // The text holds 17 fields after the first two parts; the last two find no place and are
    // dropped.
    EXPECT_EQ(f[15], QStringLiteral("15"));
}

TEST(QmInfo, QmLineOfBothReports) {
    const QDate today(2026, 12, 14);
    const QString dd = QStringLiteral("dd.MM.yy");
    QmFelder f;
    // With empty fields the line starts at the program's part, without leading blanks.
    EXPECT_EQ(QM_Zeile(f, 2, QStringLiteral("Build 007"), QStringLiteral("DRM"), today, dd),
              QStringLiteral("CV 1.0007 DRM 14.12.26"));
    f[1] = QStringLiteral("K1");
    f[3] = QStringLiteral("Nord");
    f[4] = QStringLiteral("X");
    f[5] = QStringLiteral("unused");
    // Fields 1 to 4 are joined by single blanks, so the empty field 2 leaves two in a row, as does
    // the empty profile. Field 5 is ignored.
    EXPECT_EQ(QM_Zeile(f, 2, QStringLiteral("Build 007"), QString(), today, dd),
              QStringLiteral("K1  Nord X  CV 1.0007  14.12.26"));
    // The number is the count of blanks before "CV", here 3. Build 1007 prints as 0007, just like
    // build 007.
    EXPECT_EQ(QM_Zeile(f, 3, QStringLiteral("Build 1007"), QStringLiteral("QAF"), today,
                       QStringLiteral("dd/MM/yy")),
              QStringLiteral("K1  Nord X   CV 1.0007 QAF 14/12/26"));
}

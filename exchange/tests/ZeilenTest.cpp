// Lines and numbers of the handheld files: line endings, the atomic writer,
// number prefixes, the plain number form and the stored date-time form.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtNumeric>

#include <vector>

#include "exchange/Dezimalzahl.h"
#include "exchange/Zeilen.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"

using namespace exchange;
using testsupport::ScopedLocale;

namespace {

// Exercises the text layer of the handheld files without a database: byte lines are read and
// written, number texts become doubles or exact decimals and back, and stored date-times are
// parsed and formed again. The helper runs a reader over bytes in memory until it reports no
// further line, and can hand back the count of bytes consumed. Tests of number texts that follow
// the user's separator run under German and English locales; their expected texts are noted with a
// point and turned to commas for German.
std::vector<QByteArray> zeilen(const QByteArray &bytes, qint64 *gelesen = nullptr) {
    QBuffer puffer;
    puffer.setData(bytes);
    puffer.open(QIODevice::ReadOnly);
    Zeilenleser leser(&puffer);
    std::vector<QByteArray> out;
    QByteArray z;
    while (leser.naechste(&z))
        out.push_back(z);
    if (gelesen)
        *gelesen = leser.gelesen();
    return out;
}

}  // namespace

TEST(Zeilenleser, LineEndings) {
    // In the sixth row the first CR ends a and the following CR LF pair ends an empty line, which
    // makes three lines. An ending at the close of the data starts no further line, while a last
    // line without one still counts.
    const struct {
        QByteArray bytes;
        std::vector<QByteArray> lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\nb\r\nc", {"a\nb", "c"}},  // a lone LF stays inside the line
        {"\r\n\r\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"x\n", {"x\n"}},
    };
    for (const auto &c : cases) {
        qint64 gelesen = 0;
        EXPECT_EQ(zeilen(c.bytes, &gelesen), c.lines) << c.bytes.toStdString();
        EXPECT_EQ(gelesen, c.bytes.size()) << c.bytes.toStdString();
    }
}

TEST(Zeilenleser, EndingsAcrossTheReadBlocks) {
    // A CR LF pair split between two blocks of the reader is one ending.
    for (int vorne : {65535, 65536, 65534}) {
        // With blocks of 65536 bytes, 65535 puts the CR last in one block and the LF first in the
        // next; 65536 moves the whole pair into the second block, and 65534 lets it end the first.
        const QByteArray erste(vorne, 'x');
        const QByteArray bytes = erste + "\r\nzwei\rdrei";
        const std::vector<QByteArray> z = zeilen(bytes);
        ASSERT_EQ(z.size(), 3u) << vorne;
        EXPECT_EQ(z[0], erste);
        EXPECT_EQ(z[1], "zwei");
        EXPECT_EQ(z[2], "drei");
    }
}

TEST(Zeilenschreiber, EveryLineEndsWithCrLfAndFailuresKeepTheOldFile) {
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("A.OVD"));
    {
        QFile alt(pfad);
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        alt.write("alt");
    }
    Zeilenschreiber s(pfad);
    ASSERT_TRUE(s.oeffnen());
    s.zeile(QStringLiteral("V3.4"));
    s.zeile(QString());
    s.zeile(QString::fromUtf8("Grün"));
    // Until it is finished, the file before stays.
    QFile vorher(pfad);
    ASSERT_TRUE(vorher.open(QIODevice::ReadOnly));
    EXPECT_EQ(vorher.readAll(), "alt");
    vorher.close();
    ASSERT_TRUE(s.abschliessen()) << s.fehler().meldung().toStdString();
    QFile datei(pfad);
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    EXPECT_EQ(datei.readAll(), QByteArray("V3.4\r\n\r\nGr\xfcn\r\n"));

    // A target that is a folder cannot be written: the reason is given.
    Zeilenschreiber ordner(dir.path());
    // Either step may be the one that fails; the && keeps abschliessen() from running on a writer
    // that did not open.
    EXPECT_FALSE(ordner.oeffnen() && ordner.abschliessen());
    EXPECT_EQ(ordner.fehler().pfad, dir.path());
}

TEST(Zahlen, NumberPrefix) {
    // An empty field means no value, but one with unreadable text gives 0. Reading stops at the
    // first character that does not fit: 1.2.2026 gives 1.2 at the second point, and 1e5 gives 1
    // because exponents are not read.
    const struct {
        const char *feld;
        std::optional<double> wert;
    } cases[] = {
        {"", std::nullopt},       {"-850,4", -850.4}, {"-850.4", -850.4},  {" 12 ", 12.0},
        {"abc", 0.0},             {"-", 0.0},         {"1.2.2026", 1.2},   {"-1200 mV", -1200.0},
        {"+5", 5.0},              {"12,5,3", 12.5},   {",5", 0.5},         {"  -0", 0.0},
        {"90001", 90001.0},       {"1e5", 1.0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Zahlpraefix(QString::fromLatin1(c.feld)), c.wert) << c.feld;
}

TEST(Zahlen, PlainNumberFormDiffersOnlyInTheSeparator) {
    // Texts hold the value to 15 significant digits without trailing zeros, so 1/3 ends after 15
    // threes. Large and small values are written out in full rather than with an exponent, and
    // -0.0 loses its sign.
    const struct {
        double wert;
        const char *c;
    } cases[] = {
        {-850.0, "-850"},  {0.25, "0.25"},    {1.0 / 3.0, "0.333333333333333"},
        {0.00005, "0.00005"}, {1e15, "1000000000000000"}, {-0.85 * 1000, "-850"},
        {0.0, "0"},        {-0.0, "0"},       {125.0, "125"}, {1.25 * 100 - 0.5 * 100, "75"},
        {999999999999999.0, "999999999999999"}, {-2.0, "-2"},
    };
    for (const auto &c : cases) {
        {
            const ScopedLocale de(ScopedLocale::deutsch());
            EXPECT_EQ(Zahltext(c.wert), QString::fromLatin1(c.c).replace('.', ',')) << c.c;
            EXPECT_EQ(Zahltext(c.wert, QLatin1Char('.')), QLatin1String(c.c)) << c.c;
        }
        const ScopedLocale en(ScopedLocale::englisch());
        EXPECT_EQ(Zahltext(c.wert), QLatin1String(c.c)) << c.c;
    }
}

// A scaled field is read by moving the decimal point in its text: one
// rounding, to the double the literal on the right is too.
TEST(Zahlen, ScaledPrefixIsTheDecimalOfTheText) {
    const QString neunhundert = QString(400, QLatin1Char('9'));
    // stellen shifts the point to the left, so -2999.9 with 3 gives -2.9999; a negative count
    // shifts right, so 1.5 with -3 gives 1500. The 1 with 400 zeros needs the shift to come before
    // the conversion: converted first, it would overflow.
    const struct {
        QString feld;
        int stellen;
        std::optional<double> wert;
    } cases[] = {
        {"-2999.9", 3, -2.9999},    {"-2999,9", 3, -2.9999},  {"123.4", 2, 1.234},
        {"-852,3", 3, -0.8523},     {"12345", 2, 123.45},     {"0.5", 3, 0.0005},
        {"  -0012.30 mV", 1, -1.23}, {"1.5", -3, 1500.0},     {",7", 1, 0.07},
        {"", 3, std::nullopt},      {"abc", 3, 0.0},          {"-", 3, 0.0},
        {"-0.000", 3, 0.0},         {"1" + QString(400, QLatin1Char('0')), 400, 1.0},
        {neunhundert, 0, 0.0},      // beyond a double: 0, as an unreadable number
        {"0." + neunhundert, 0, 1.0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Zahlpraefix(c.feld, c.stellen), c.wert)
            << c.feld.left(20).toStdString() << " " << c.stellen;
}

// Sums and differences of two texts are exact, whatever their decimals.
TEST(Zahlen, DecimalSumsAndDifferencesAreExact) {
    // The long row needs 42 digits for its sum, where a double holds about 17, so passing through
    // a double at any point would fail it. Zeros left at the end are dropped: 99.99 + 0.01 is 100.
    const struct {
        const char *a, *b, *summe, *differenz;
    } cases[] = {
        {"73.4", "50", "123.4", "23.4"},
        {"-0.0000000001", "1000", "999.9999999999", "-1000.0000000001"},
        {"-50", "50", "0", "-100"},
        {"0.1", "-0.35", "-0.25", "0.45"},
        {"99.99", "0.01", "100", "99.98"},
        {"-1", "0.999", "-0.001", "-1.999"},
        {"100000000000000000000", "0.000000000000000000001",
         "100000000000000000000.000000000000000000001",
         "99999999999999999999.999999999999999999999"},
        {"0", "-2.5", "-2.5", "2.5"},
    };
    for (const auto &c : cases) {
        const Dezimalzahl a = *Dezimalzahl::praefix(QLatin1String(c.a));
        const Dezimalzahl b = *Dezimalzahl::praefix(QLatin1String(c.b));
        EXPECT_EQ((a + b).text(QLatin1Char('.')), QLatin1String(c.summe)) << c.a << " + " << c.b;
        EXPECT_EQ((a - b).text(QLatin1Char(',')), QString::fromLatin1(c.differenz).replace('.', ','))
            << c.a << " - " << c.b;
    }
}

// A value written scaled keeps its digits: the decimal point moves, in the
// user's separator.
TEST(Zahlen, ScaledFieldMovesTheDecimalPoint) {
    // The opposite of the scaled reading: stellen moves the point to the right here, so -2.9999
    // with 3 is written as -2999.9. No value and infinity both give an empty field.
    const struct {
        std::optional<double> wert;
        int stellen;
        const char *text;
    } cases[] = {
        {-2.9999, 3, "-2999.9"},   {0.00005, 3, "0.05"},      {1.0 / 3.0, 3, "333.333333333333"},
        {-0.0, 3, "0"},            {1234.5, -2, "12.345"},     {0.0125, 3, "12.5"},
        {1e15, 2, "100000000000000000"}, {-0.85, 0, "-0.85"}, {std::nullopt, 3, ""},
        {qInf(), 3, ""},
        // The digits are the value's own 15 ("-2.89521061304354"), not those
        // of the rounded product -2895.210613043535.
        {-2.895210613043535, 3, "-2895.21061304354"},
    };
    for (const auto &c : cases) {
        {
            const ScopedLocale de(ScopedLocale::deutsch());
            EXPECT_EQ(Zahlfeld(c.wert, c.stellen), QString::fromLatin1(c.text).replace('.', ','))
                << c.text;
        }
        const ScopedLocale en(ScopedLocale::englisch());
        EXPECT_EQ(Zahlfeld(c.wert, c.stellen), QLatin1String(c.text)) << c.text;
    }
}

TEST(Zeitstempel, StoredFormReadAndWritten) {
    // A bare date counts as midnight, but a date with hours and minutes only is refused, as are a
    // leading space, a T in the middle, year 0, hour 24 and 30 February.
    const struct {
        const char *text;
        QDate datum;  // invalid: not the stored form
        QTime zeit;
    } cases[] = {
        {"2024-03-05 06:07:08", {2024, 3, 5}, {6, 7, 8}},
        {"0001-01-01 00:00:00", {1, 1, 1}, {0, 0}},
        {"0987-12-31 23:59:59", {987, 12, 31}, {23, 59, 59}},
        {"9999-12-31 23:59:59", {9999, 12, 31}, {23, 59, 59}},
        {"2024-03-05", {2024, 3, 5}, {0, 0}},
        {"2024-02-30 00:00:00", {}, {}},
        {"2024-03-05 24:00:00", {}, {}},
        {"0000-03-05 00:00:00", {}, {}},
        {"-024-03-05 00:00:00", {}, {}},
        {"2024-03-05T06:07:08", {}, {}},
        {"2024-03-05 06:07", {}, {}},
        {" 2024-03-05", {}, {}},
    };
    for (const auto &c : cases) {
        QDate d;
        QTime t;
        ASSERT_EQ(Lies_Zeitstempel(QString::fromLatin1(c.text), &d, &t), c.datum.isValid())
            << c.text;
        if (!c.datum.isValid())
            continue;
        EXPECT_EQ(d, c.datum) << c.text;
        EXPECT_EQ(t, c.zeit) << c.text;
        QString ganz = QString::fromLatin1(c.text);
        // Writing adds the time even for midnight, so the expected text of the 10-character bare
        // date gets it appended before the comparison.
        if (ganz.size() == 10)
            ganz += QStringLiteral(" 00:00:00");
        EXPECT_EQ(Zeitstempeltext(d, t), ganz);
    }
}

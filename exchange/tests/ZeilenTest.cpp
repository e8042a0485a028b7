// Lines and numbers of the handheld files: line endings, the atomic writer,
// number prefixes, the plain number form and the stored date-time form.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "exchange/Zeilen.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"

using namespace exchange;
using testsupport::ScopedLocale;

namespace {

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
    EXPECT_FALSE(ordner.oeffnen() && ordner.abschliessen());
    EXPECT_EQ(ordner.fehler().pfad, dir.path());
}

TEST(Zahlen, NumberPrefix) {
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

TEST(Zeitstempel, StoredFormReadAndWritten) {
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
        if (ganz.size() == 10)
            ganz += QStringLiteral(" 00:00:00");
        EXPECT_EQ(Zeitstempeltext(d, t), ganz);
    }
}

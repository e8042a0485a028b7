// The measurement file's text forms: versions, header lines, point lines as
// read and as written, the metre pre-scan, and the code page letters.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "exchange/Codepage.h"
#include "exchange/Messdatei.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"

using namespace exchange;
using testsupport::ScopedLocale;

namespace {

using V = Messdateiversion;

// A point line with `felder` at their numbers (from 1), 22 fields.
QString punktzeile(std::initializer_list<std::pair<int, const char *>> felder) {
    QStringList f;
    for (int i = 0; i < 22; ++i)
        f << QString();
    for (const auto &[n, text] : felder)
        f[n - 1] = QString::fromUtf8(text);
    return f.join(';') + ';';
}

}  // namespace

TEST(Messdatei, VersionLines) {
    const struct {
        const char *zeile;
        V version;
    } cases[] = {
        {"V3.1", V::V31},      {"V3.2", V::V32},      {"V3.3", V::V33},  {"V3.4", V::V34},
        {"V3.5", V::V35},      {"V3.6", V::Neuer},    {"V4.0", V::Neuer}, {"v3.4", V::Neuer},
        {"V3.4 ", V::Ungueltig}, {"V3.0", V::Ungueltig}, {"", V::Ungueltig}, {"V3.5x", V::Neuer},
        {"3.4", V::Ungueltig},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Lies_Messdateiversion(QString::fromLatin1(c.zeile)), c.version) << c.zeile;
}

TEST(Messdatei, HeaderLines) {
    const struct {
        const char *kommentar, *zeile2, *zeile3;
    } teile[] = {
        {"Hauptstr. 5, Nordstadt", "Hauptstr. 5", "Nordstadt"},
        {"Hauptstr. 5,Nordstadt", "Hauptstr. 5", "Nordstadt"},
        {"a, b, c", "a", "b"},
        {"ohne Komma", "ohne Komma", ""},
        {"a,  b", "a", " b"},
        {"", "", ""},
    };
    for (const auto &c : teile) {
        const Kommentarteile k = Teile_Kommentar(QString::fromLatin1(c.kommentar));
        EXPECT_EQ(k.zeile2, QLatin1String(c.zeile2)) << c.kommentar;
        EXPECT_EQ(k.zeile3, QLatin1String(c.zeile3)) << c.kommentar;
    }

    // The whole line's number counts, not its first four characters.
    EXPECT_EQ(Lies_Schutzkriterium(QStringLiteral("-850 mV")), 850.0);
    EXPECT_EQ(Lies_Schutzkriterium(QStringLiteral("-1200 mV")), 1200.0);
    EXPECT_EQ(Lies_Schutzkriterium(QString()), std::nullopt);
    EXPECT_EQ(Schutzkriteriumzeile(850.0), QStringLiteral("-850 mV"));
    EXPECT_EQ(Schutzkriteriumzeile(std::nullopt), QStringLiteral("- mV"));

    const QDate heute(2024, 3, 5);
    EXPECT_EQ(Lies_Datumsvorschlag(QString(), heute), heute);
    EXPECT_EQ(Lies_Datumsvorschlag(QStringLiteral("  "), heute), heute);
    EXPECT_EQ(Lies_Datumsvorschlag(QStringLiteral("05.11.07"), heute), QDate(2007, 11, 5));
    EXPECT_EQ(Lies_Datumsvorschlag(QStringLiteral("05.11.2007"), heute), QDate(2007, 11, 5));
    EXPECT_EQ(Lies_Datumsvorschlag(QStringLiteral("24.12.95"), heute), QDate(1995, 12, 24));
    EXPECT_EQ(Lies_Datumsvorschlag(QStringLiteral(" 01.02.2030 "), heute), QDate(2030, 2, 1));

    // A series date with its time of day, in either date form the program
    // writes: the time does not reach the year.
    const struct {
        const char *zeile;
        QDate datum;
    } mitZeit[] = {
        {"31.03.2024 02:30", {2024, 3, 31}},    {"15.06.2023 14:07", {2023, 6, 15}},
        {"15.06.2023 14:07:00", {2023, 6, 15}}, {"29.06.26 07:00", {2026, 6, 29}},
        {"29.06.26 00:00", {2026, 6, 29}},      {"29/06/26 07:00", {2026, 6, 29}},
        {"05/03/2024 10:00:00", {2024, 3, 5}},  {"05/03/2024", {2024, 3, 5}},
        {"05/11/07", {2007, 11, 5}},            {"24-12-95", {1995, 12, 24}},
        {" 31.03.2024  02:30 ", {2024, 3, 31}},
    };
    for (const auto &c : mitZeit)
        EXPECT_EQ(Lies_Datumsvorschlag(QLatin1String(c.zeile), heute), c.datum) << c.zeile;
}

// What line 4 proposes, read by its digits: the file's own layout, what
// people type and what earlier versions wrote in the system's short date
// where its order is plain. Beside each text what the reader by character
// positions made of it.
TEST(Messdatei, Line4ProposesTheDayItHolds) {
    const QDate heute(2026, 7, 14);
    const struct {
        const char *zeile;
        QDate datum;
    } cases[] = {
        {"31.03.2024", {2024, 3, 31}},
        {"31.03.2024 02:30:00", {2024, 3, 31}},
        {"2024-03-31", {2024, 3, 31}},            // was 20.04.1931
        {"2024-03-31 02:30:00", {2024, 3, 31}},   // was 20.04.1931
        {"1.3.2024", {2024, 3, 1}},               // was 01.12.2023
        {"31.03.2024 2:30", {2024, 3, 31}},       // was 31.03.1930
        {"31.03.2024 02:30 Uhr", {2024, 3, 31}},  // was 31.03.2000
        {"31.03.2024 2:30 uhr", {2024, 3, 31}},
        {"1.3.24 7:05", {2024, 3, 1}},
        // Two-digit years around today: 1976 to 2075.
        {"01.01.29", {2029, 1, 1}},
        {"01.01.30", {2030, 1, 1}},
        {"01.01.75", {2075, 1, 1}},
        {"01.01.76", {1976, 1, 1}},
        // The file's own layout carries numbers out of range over.
        {"31.02.2025", {2025, 3, 3}},
        {"31-03-2024", {2024, 3, 31}},
        // Slash dates as earlier versions wrote them: US month first ...
        {"3/31/2024", {2024, 3, 31}},  // was 03.01.2024
        {"3/31/2024 14:30:00", {2024, 3, 31}},
        {"3/5/2024", {2024, 3, 5}},
        {"12/1/2024", {2024, 12, 1}},
        // ... 12 beside 13 is the month, whichever stands first ...
        {"12/13/2024", {2024, 12, 13}},
        {"13/12/2024", {2024, 12, 13}},
        // ... the padded day-first forms day first ...
        {"05/03/2024", {2024, 3, 5}},
        {"31/03/2024 10:00:00", {2024, 3, 31}},
        {"29/06/26", {2026, 6, 29}},
        {"11/11/2024", {2024, 11, 11}},
        // ... and what could be either, or no day, is not read.
        {"10/11/2024", heute},
        {"2/30/2024", heute},
        {"13/13/2024", heute},
        {"2024-02-30", heute},
        // Anything else proposes today, as an empty line does.
        {"", heute},
        {"31.03.2024 25:00", heute},
        {"31.03.2024 abc", heute},
        {"31 Mar 2024", heute},
        {"Frühjahr 2024", heute},
        {"1.x.6.2026", heute},
        {"31.03.2024.", heute},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Lies_Datumsvorschlag(QString::fromUtf8(c.zeile), heute), c.datum) << c.zeile;
}

// The file's own form of a stored date, whatever the locale.
TEST(Messdatei, SeriesDateInTheFilesForm) {
    const testsupport::ScopedLocale us(testsupport::ScopedLocale::englisch());
    EXPECT_EQ(Dateidatum({QDate(2024, 3, 31), QTime(2, 30)}), "31.03.2024 02:30:00");
    EXPECT_EQ(Dateidatum({QDate(2024, 3, 5), QTime(0, 0)}), "05.03.2024");
    EXPECT_EQ(Dateidatum({QDate(2024, 3, 5), QTime(0, 0, 1)}), "05.03.2024 00:00:01");
    EXPECT_EQ(Dateidatum({QDate(999, 1, 2), QTime(0, 0)}), "02.01.0999");
    EXPECT_EQ(Dateidatum({}), "");
    // From what the selection holds, in the user's form.
    EXPECT_EQ(Dateidatum_Aus("3/31/2024 02:30:00"), "31.03.2024 02:30:00");
    EXPECT_EQ(Dateidatum_Aus("10/11/2024"), "11.10.2024");
    EXPECT_EQ(Dateidatum_Aus("2024-03-31 02:30:00"), "31.03.2024 02:30:00");
    EXPECT_EQ(Dateidatum_Aus("Herbst"), "Herbst");
    EXPECT_EQ(Dateidatum_Aus(""), "");
}

TEST(Messdatei, HandheldNameFromTheFileName) {
    const struct {
        const char *pfad, *name;
    } cases[] = {
        {"/daten/leitung1.ovd", "LEITUNG1"},
        {"/daten/Nordleitung.OVD", "NORDLEIT"},
        {"/daten/a.b.ovd", "A"},
        {"/x/%2F x_y-z.ovd", "2FX_Y-Z"},
        {"/x/../..\\y.ovd", "Y"},
        {"C:\\kartex\\Grün 7.OVD", "GRN7"},
        {"/daten/.ovd", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Kartexname(QString::fromUtf8(c.pfad)), QLatin1String(c.name)) << c.pfad;
}

TEST(Messdatei, ReadingValuesByVersion) {
    const QString marker = punktzeile({{1, "7"}, {5, "-10000"}, {10, "1000000"}, {20, "50"}});
    const Messdateipunkt v32 = Lies_Punktzeile(marker, V::V32);
    EXPECT_EQ(v32.kan1E, std::nullopt);
    EXPECT_EQ(v32.stromE, std::nullopt);
    EXPECT_EQ(v32.stromA, std::nullopt);
    const Messdateipunkt v34 = Lies_Punktzeile(marker, V::V34);
    EXPECT_EQ(v34.kan1E, -10.0);
    EXPECT_EQ(v34.stromE, 10000.0 + 0.5);
    EXPECT_EQ(v34.stromA, 0.5);

    const QString werte = punktzeile({{1, " 12 "}, {2, " P "}, {3, "150,5"}, {4, "Ort'x"},
                                      {5, "-850,4"}, {6, "90001"}, {7, "-1200"}, {9, "123,4"},
                                      {10, "75"}, {11, "3"}, {12, "5,0"}, {13, "100"},
                                      {14, "250"}, {15, "S"}, {17, "gut"}, {19, ""},
                                      {20, "50"}, {21, "1"}, {22, "2"}});
    const Messdateipunkt p = Lies_Punktzeile(werte, V::V34);
    EXPECT_EQ(p.nummer, QStringLiteral(" 12 "));
    EXPECT_EQ(p.typ, QStringLiteral("P"));
    EXPECT_EQ(p.meter, QStringLiteral("150,5"));
    EXPECT_EQ(p.meterWert, 150.5);
    EXPECT_EQ(p.ort, QStringLiteral("Ortx"));
    EXPECT_EQ(p.kan1E, -0.8504);
    EXPECT_EQ(p.kan1A, std::nullopt);  // above 90000
    EXPECT_EQ(p.kan2E, -1.2);
    EXPECT_EQ(p.res, 1.234);
    EXPECT_EQ(p.stromE, 1.25);
    EXPECT_EQ(p.stromA, 0.5);
    EXPECT_EQ(p.mikE, 4.0);
    EXPECT_EQ(p.mikA, 1.0);
    EXPECT_EQ(p.rrohr, 5.0);
    EXPECT_EQ(p.dn, 100.0);
    EXPECT_EQ(p.kan1AC, 0.25);
    EXPECT_EQ(p.section, 2);
    EXPECT_EQ(p.kommentar, QStringLiteral("gut"));
    EXPECT_EQ(p.qm, 0.0);
    EXPECT_EQ(p.prioritaet, 2.0);

    // "V3.3" has no priority; "V3.5" currents in thousandths; "V3.1" pipe
    // resistance in hundredths and on-values with off-values 0.
    EXPECT_EQ(Lies_Punktzeile(werte, V::V33).prioritaet, std::nullopt);
    EXPECT_EQ(Lies_Punktzeile(werte, V::V35).stromA, 0.05);
    const Messdateipunkt v31 = Lies_Punktzeile(werte, V::V31);
    EXPECT_EQ(v31.rrohr, 0.05);
    EXPECT_EQ(v31.stromE, 0.75);
    EXPECT_EQ(v31.stromA, 0.0);
    EXPECT_EQ(v31.mikA, 0.0);

    // A short line reads its missing fields as empty; a lone minus reads 0;
    // an off-value without a difference leaves both missing.
    const Messdateipunkt kurz = Lies_Punktzeile(QStringLiteral("9;P;;;-;;;;;;;;;;x;;;;;7"), V::V34);
    EXPECT_EQ(kurz.kan1E, 0.0);
    EXPECT_EQ(kurz.section, std::nullopt);
    EXPECT_EQ(kurz.stromE, std::nullopt);
    EXPECT_EQ(kurz.stromA, std::nullopt);
    EXPECT_EQ(kurz.prioritaet, std::nullopt);
}

TEST(Messdatei, WritingPointLines) {
    const ScopedLocale de(ScopedLocale::deutsch());
    Messdateiwerte w;
    w.nummer = QStringLiteral(" 12");
    w.typ = QString::fromUtf8(" Pü ");
    w.meter = 150.5;
    w.ort = QStringLiteral("Weg;1\r\nHaus\r2");
    w.kan1E = -0.85;
    w.res = 1.235;
    w.stromE = 1.25;
    w.stromA = 0.5;
    w.mikE = 4.0;
    w.rrohr = 5.0;
    w.dn = 100.0;
    w.section = 3.0;
    w.kommentar = QStringLiteral("a;b");
    w.qm = QStringLiteral("2");
    w.prioritaet = 1.0;
    const QString z = Schreibe_Punktzeile(w);
    EXPECT_EQ(z, QStringLiteral(" 12;P") + QChar(0x81) +
                     QStringLiteral(";150,5;Weg1Haus2;-850;;;;124;75;4;5,0;100;;N;;ab;;2;50;;1;"));
    EXPECT_EQ(z.count(';'), 22);

    // Current without an off-value; pipe resistances; sections as stored.
    const struct {
        std::optional<double> stromE, stromA, rrohr, section;
        const char *f10, *f12, *f15, *f20;
    } cases[] = {
        {1.25, std::nullopt, 12.0, 1.0, "125", "12", "U", ""},
        {std::nullopt, 0.5, 0.25, 2.0, "-50", "0,25", "S", "50"},
        {std::nullopt, std::nullopt, std::nullopt, 7.0, "", "", "7", ""},
    };
    for (const auto &c : cases) {
        Messdateiwerte v;
        v.stromE = c.stromE;
        v.stromA = c.stromA;
        v.rrohr = c.rrohr;
        v.section = c.section;
        const QStringList f = Schreibe_Punktzeile(v).split(';');
        EXPECT_EQ(f[9], QLatin1String(c.f10));
        EXPECT_EQ(f[11], QLatin1String(c.f12));
        EXPECT_EQ(f[14], QLatin1String(c.f15));
        EXPECT_EQ(f[19], QLatin1String(c.f20));
    }
}

TEST(Messdatei, MetrePrescan) {
    const struct {
        std::vector<const char *> meter;
        int code;
    } cases[] = {
        {{"", "10", "20"}, 1}, {{"0", "10", "20", "30"}, 2}, {{"0", "10", "25"}, 3},
        {{"15"}, 3},           {{"10", ""}, 1},             {{}, 2},
        {{"30", "20", "10,4"}, 3}, {{"10", "0", "-10"}, 2},
    };
    for (const auto &c : cases) {
        Meterpruefung m;
        for (const char *f : c.meter)
            m.zeile(QLatin1String(f));
        EXPECT_EQ(m.code(), c.code) << c.meter.size();
    }
}

TEST(Codepage, BackAndForthGivesTheTextLessItsApostrophes) {
    // Texts without the code page 437 side's characters.
    QString verboten;
    for (const char *dos : {"\x84", "\x81", "\x94", "\x8e", "\x9a", "\x99", "\xe1", "\xe6",
                            "\x82", "\x8a", "\x93"})
        verboten += exchange::fromCp1252(QByteArray(dos));
    auto *zufall = QRandomGenerator::global();
    for (int runde = 0; runde < 500; ++runde) {
        QString text;
        const int laenge = int(zufall->bounded(40));
        while (text.size() < laenge) {
            const QChar c = exchange::cp1252Char(int(zufall->bounded(256)));
            if (!verboten.contains(c))
                text += c;
        }
        QString ohne = text;
        ohne.remove('\'');
        EXPECT_EQ(Konvertiere_DOS2Win(Konvertiere_Win2DOS(text)), ohne);
        EXPECT_EQ(Konvertiere_DOS2Win_Buchstaben(Konvertiere_Win2DOS(text)), text);
    }
    const QString qm = QStringLiteral("a'") + exchange::cp1252Char(129) + QChar(0x9D);
    EXPECT_EQ(Konvertiere_DOS2Win_Buchstaben(qm),
              QStringLiteral("a'") + QString::fromUtf8("ü") + QChar(0x9D));
}

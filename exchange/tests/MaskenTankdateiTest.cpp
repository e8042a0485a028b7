// The mask and tank files' text forms: header lines, point and data lines as
// written and as read, the tank number split and the date proposal.
#include <gtest/gtest.h>

#include "exchange/Codepage.h"
#include "exchange/Maskendatei.h"
#include "exchange/Messdatei.h"
#include "exchange/Tankdatei.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"

using namespace exchange;
using testsupport::ScopedLocale;

namespace {

// Stands in the tables for a field with no value. An empty optional is not the same as 0.0: the
// writers give an empty field for the one and "0" for the other, so each row has to say which it
// means.
std::optional<double> leer() {
    return std::nullopt;
}

}  // namespace

TEST(Maskendatei, HeaderLines) {
    ScopedLocale de(ScopedLocale::deutsch());
    // The comment is split at its commas and the parts are trimmed. The first two fill lines two
    // and three, a third part such as "Nord" is dropped, and line four stays empty. The criterion
    // is written with a minus sign and its unit.
    EXPECT_EQ(Maskenkopf(true, QStringLiteral("Tank 3, Halle 2, Nord"), 850.0),
              (QStringList{"Maske", "Tank 3", "Halle 2", "", "-850 mV", "Daten V2.0"}));
    // An object that exists but has no criterion still gets the sign and the unit. "- mV" then
    // reads back as 0, as the table below shows.
    EXPECT_EQ(Maskenkopf(true, QString(), std::nullopt),
              (QStringList{"Maske", "", "", "", "- mV", "Daten V2.0"}));
    // A missing object leaves comment and criterion lines empty.
    EXPECT_EQ(Maskenkopf(false, QString(), std::nullopt),
              (QStringList{"Maske", "", "", "", "", "Daten V2.0"}));
    // Umlauts go over in the handheld's code page.
    EXPECT_EQ(Maskenkopf(true, QString::fromUtf8("Brücke"), 1.0).at(1),
              Konvertiere_Win2DOS(QString::fromUtf8("Brücke")));

    // Only the first four characters count, and the sign is dropped: "-850 mV" gives "-850" and so
    // 850, "-1200 mV" gives "-120" and so 120, and "-85,5 mV" gives "-85," and so 85. Text without
    // digits reads as 0.
    const struct {
        const char *zeile;
        double kriterium;
    } kriterien[] = {{"-850 mV", 850}, {"-1200 mV", 120}, {"", 0}, {"- mV", 0}, {"850", 850},
                     {"-85,5 mV", 85}};
    for (const auto &c : kriterien)
        EXPECT_EQ(Lies_Kurzkriterium(QLatin1String(c.zeile)), c.kriterium) << c.zeile;

    // Only the start of the line has to match, with exact case and no leading blank. Whatever
    // follows "Daten", such as a version, is not compared.
    EXPECT_TRUE(Ist_Maskendatenkopf(QStringLiteral("Daten V9")));
    EXPECT_TRUE(Ist_Maskendatenkopf(QStringLiteral("Daten")));
    EXPECT_FALSE(Ist_Maskendatenkopf(QStringLiteral("daten V2.0")));
    EXPECT_FALSE(Ist_Maskendatenkopf(QStringLiteral(" Daten")));
    // A point number may begin with a single "#". A line of two, the end line and an empty line
    // are not points.
    EXPECT_TRUE(Ist_Maskenpunkt(QStringLiteral("#1;P")));
    EXPECT_FALSE(Ist_Maskenpunkt(QStringLiteral("##")));
    EXPECT_FALSE(Ist_Maskenpunkt(kMaskeEnde));
    EXPECT_FALSE(Ist_Maskenpunkt(QString()));
}

// The number is cut to 15 characters, the type is padded to five (an empty one becomes four
// blanks) and the diameter is right-aligned in four. Sections 1, 2 and 3 become U, S and N, while
// another value such as 7 is written as a digit. Semicolons, CR LF and a lone CR are taken out of
// the location, but a lone LF stays.
TEST(Maskendatei, PointLinesAsWritten) {
    const struct {
        Maskenpunkt p;
        const char *de, *c;
    } cases[] = {
        {{"1", "LA", "", "Weg", 12.5, 5.0, 100.0, 1.0, 2.0},
         "1;LA   ;12,5;Weg;5; 100;U;2;", "1;LA   ;12.5;Weg;5; 100;U;2;"},
        {{"MP 0123456789ABCDEF", "LAA", "", "a;b\r\nc\rd\ne", leer(), 2.25, 12345.0, 2.0, leer()},
         "MP 0123456789AB;LAA  ;;abcd\ne;2,25;;S;;", "MP 0123456789AB;LAA  ;;abcd\ne;2.25;;S;;"},
        {{"7", "", "", "", 0.0, leer(), 50.0, leer(), 0.0}, "7;    ;0;;;  50; ;0;", "7;    ;0;;;  50; ;0;"},
        {{"8", "KKS-1", "", "", leer(), leer(), leer(), 3.0, leer()}, "8;KKS-1;;;;;N;;",
         "8;KKS-1;;;;;N;;"},
        {{"9", "P", "", "", leer(), leer(), leer(), 7.0, leer()}, "9;P    ;;;;;7;;", "9;P    ;;;;;7;;"},
    };
    // Each point is written under both locales, because metre and pipe resistance fields follow
    // the decimal separator. The inner braces destroy the German locale object before the English
    // one is made, so the two never overlap.
    for (const auto &c : cases) {
        {
            ScopedLocale de(ScopedLocale::deutsch());
            EXPECT_EQ(Schreibe_Maskenzeile(c.p), QString::fromLatin1(c.de)) << c.de;
        }
        ScopedLocale en(ScopedLocale::englisch());
        EXPECT_EQ(Schreibe_Maskenzeile(c.p), QString::fromLatin1(c.c)) << c.c;
    }
}

// No locale is set here, since comma and point are both read as the decimal separator. The metre
// is kept twice, as the text in the file and as a number: "abc" stays as text and counts as 0.0,
// while an empty field has no number at all. A priority that is no number, such as "x", is read as
// missing. Lines with too few fields leave the rest empty.
TEST(Maskendatei, PointLinesAsRead) {
    const struct {
        const char *zeile;
        const char *nummer, *typ, *meter, *ort;
        std::optional<double> meterWert, rrohr, dn, section, prioritaet;
    } cases[] = {
        {"1;LA   ;12,5;Weg  ;5,5; 100;U;2;", "1", "LA", "12,5", "Weg", 12.5, 5.5, 100.0, 1.0, 2.0},
        {"1250,5 ;P;1250,5;;2.5;;S;;", "1250,5", "P", "1250,5", "", 1250.5, 2.5, leer(), 2.0, leer()},
        {"0;P;;;;;", "0", "P", "", "", leer(), leer(), leer(), leer(), leer()},
        {"3;P;;;;;N;x", "3", "P", "", "", leer(), leer(), leer(), 3.0, leer()},
        {"4;P;abc;;;;1;", "4", "P", "abc", "", 0.0, leer(), leer(), 1.0, leer()},
        {"5", "5", "", "", "", leer(), leer(), leer(), leer(), leer()},
        // Sections: lower case letters, a padded or zero-led number, a blank
        // and a fraction are no section.
        {"6;;;;;;u;", "6", "", "", "", leer(), leer(), leer(), leer(), leer()},
        {"6;;;;;;01;", "6", "", "", "", leer(), leer(), leer(), leer(), leer()},
        {"6;;;;;; 1;", "6", "", "", "", leer(), leer(), leer(), leer(), leer()},
        {"6;;;;;; ;", "6", "", "", "", leer(), leer(), leer(), leer(), leer()},
        {"6;;;;;;1.0;", "6", "", "", "", leer(), leer(), leer(), leer(), leer()},
        {"6;;;;;;12;", "6", "", "", "", leer(), leer(), leer(), 12.0, leer()},
        // An apostrophe in the location is dropped on reading.
        {"7;P;;O'Brien ;;;;", "7", "P", "", "OBrien", leer(), leer(), leer(), leer(), leer()},
    };
    for (const auto &c : cases) {
        const Maskenpunkt p = Lies_Maskenzeile(QString::fromLatin1(c.zeile));
        EXPECT_EQ(p.nummer, QLatin1String(c.nummer)) << c.zeile;
        EXPECT_EQ(p.typ, QLatin1String(c.typ)) << c.zeile;
        EXPECT_EQ(p.meter, QLatin1String(c.meter)) << c.zeile;
        EXPECT_EQ(p.ort, QLatin1String(c.ort)) << c.zeile;
        // The optionals are compared whole, so a field read as 0.0 does not pass for a missing
        // one.
        EXPECT_EQ(p.meterWert, c.meterWert) << c.zeile;
        EXPECT_EQ(p.rrohr, c.rrohr) << c.zeile;
        EXPECT_EQ(p.dn, c.dn) << c.zeile;
        EXPECT_EQ(p.section, c.section) << c.zeile;
        EXPECT_EQ(p.prioritaet, c.prioritaet) << c.zeile;
    }
}

// The values are chosen to survive the trip: the number is shorter than 15 characters, the
// diameter 150 fits its four and section 2 goes out as "S" and comes back as 2. The metre text is
// not compared, because the writer takes the number and the reader fills the text from the file.
TEST(Maskendatei, WrittenLineReadsBack) {
    for (const QLocale &l : {ScopedLocale::deutsch(), ScopedLocale::englisch()}) {
        ScopedLocale locale(l);
        const Maskenpunkt p{"A 12", QString::fromUtf8("Pö"), "", QString::fromUtf8("Straße Nord"),
                            1250.5, 0.75, 150.0, 2.0, 3.0};
        const Maskenpunkt r = Lies_Maskenzeile(Schreibe_Maskenzeile(p));
        EXPECT_EQ(r.nummer, p.nummer);
        // The type comes back from the handheld's code page as it was.
        EXPECT_EQ(r.typ, p.typ);
        EXPECT_EQ(r.ort, p.ort);
        EXPECT_EQ(r.meterWert, p.meterWert);
        EXPECT_EQ(r.rrohr, p.rrohr);
        EXPECT_EQ(r.dn, p.dn);
        EXPECT_EQ(r.section, p.section);
        EXPECT_EQ(r.prioritaet, p.prioritaet);
    }
}

TEST(Tankdatei, HeaderLines) {
    ScopedLocale de(ScopedLocale::deutsch());
    // The tank header always spans 13 lines here, with six blank ones between the criterion and
    // "[DATEN]". Unlike the mask's, the criterion has no sign or unit and keeps its decimals.
    const QStringList kopf = Tankkopf(QStringLiteral("Tank 3,Halle 2"), QStringLiteral("05.03.2024"),
                                      850.5);
    EXPECT_EQ(kopf, (QStringList{"V1.0", "[KOPF]", "Tank 3", "Halle 2", "05.03.2024", "850,5", "",
                                 "", "", "", "", "", "[DATEN]"}));
    // A comment that begins with a comma keeps its second part on the second line; it does not
    // move up.
    EXPECT_EQ(Tankkopf(QStringLiteral(", Halle 2"), QString(), std::nullopt).mid(2, 4),
              (QStringList{"", "Halle 2", "", ""}));
    EXPECT_EQ(Tankkopf(QStringLiteral("Tank 3"), QString(), std::nullopt).mid(2, 2),
              (QStringList{"Tank 3", ""}));

    // Both lines have to match exactly. One trailing blank or a change of case is enough to refuse
    // the file.
    const struct {
        const char *z1, *z2;
        bool gilt;
    } koepfe[] = {{"V1.0", "[KOPF]", true},   {"V1.0 ", "[KOPF]", false}, {"v1.0", "[KOPF]", false},
                  {"V1.0", "[kopf]", false},  {"V1.0", "[KOPF] ", false}, {"", "", false}};
    for (const auto &c : koepfe)
        EXPECT_EQ(Ist_Tankkopf(QLatin1String(c.z1), QLatin1String(c.z2)), c.gilt) << c.z1 << c.z2;
    EXPECT_EQ(Lies_Kurzkriterium(QStringLiteral("-850 mV")), 850.0);
    EXPECT_EQ(Lies_Kurzkriterium(QString()), 0.0);
}

// Characters 1 to 4 form the first field, the fifth is taken as a separator and lost, the next
// seven follow a blank in the second field and the last two fill the third. "1234-567890123"
// therefore comes back with a blank instead of the hyphen, "12345" loses its 5, and anything past
// 14 characters is cut.
TEST(Tankdatei, NumberSplit) {
    const struct {
        const char *nummer, *f1, *f2, *f3, *zurueck;
    } cases[] = {
        {"1234 567890123", "1234", " 5678901", "23", "1234 567890123"},
        {"1234-567890123", "1234", " 5678901", "23", "1234 567890123"},
        {"12", "12", " ", "", "12 "},
        {"", "", " ", "", " "},
        {"1234 5678901234567", "1234", " 5678901", "23", "1234 567890123"},
        {"12345", "1234", " ", "", "1234 "},
    };
    for (const auto &c : cases) {
        const QStringList f = Teile_Tanknummer(QLatin1String(c.nummer));
        EXPECT_EQ(f, (QStringList{c.f1, c.f2, c.f3})) << c.nummer;
        // Joining the three fields again must give a number the reader can rebuild, including the
        // trailing blank of "12 ".
        EXPECT_EQ(Lies_Tankzeile(f.join(';')).nummer, QLatin1String(c.zurueck)) << c.nummer;
    }
}

TEST(Tankdatei, DataLinesAsWritten) {
    Tankpunkt stamm{"1234 567890123", "P", "Tank Nord", "", {}, {}, {}, {}, {}, {}, 100.0};
    Tankpunkt werte{"1234 567890123", " P ", "Tank Nord", "", -0.852, -1.012, leer(), leer(),
                    0.0125, 0.0025, 50.0};
    // Potentials and current are written in thousandths. The current field holds the difference of
    // the two values: 0.0125 less 0.0025 gives 10. A missing one counts as zero, so only 0.002 on
    // the second gives -2.
    const struct {
        Tankpunkt p;
        const char *zeile;
    } cases[] = {
        {stamm, "1234; 5678901;23;P;;;;;;100;Tank Nord;"},
        {werte, "1234; 5678901;23;P;-852;-1012;;;10; 50;Tank Nord;"},
        {{"1", "P", "", "", {}, {}, {}, {}, leer(), 0.002, 1000.0}, "1; ;;P;;;;;-2;;;"},
        {{"1", "P", "", "", {}, {}, -1.1, -1.05, 0.5, leer(), leer()}, "1; ;;P;;;-1100;-1050;500;;;"},
        // Separators and line breaks inside texts would break the twelve fields.
        {{"1", "P;1", "a;b\r\nc", "x\ny", {}, {}, {}, {}, {}, {}, {}}, "1; ;;P1;;;;;;;abc;xy"},
    };
    ScopedLocale de(ScopedLocale::deutsch());
    for (const auto &c : cases) {
        const QString z = Schreibe_Tankzeile(c.p);
        EXPECT_EQ(z, QLatin1String(c.zeile));
        EXPECT_EQ(z.count(';'), 11) << c.zeile;
    }
    // Fractions keep the user's decimal separator.
    Tankpunkt bruch = stamm;
    bruch.kan1E = -0.8523;
    EXPECT_EQ(Schreibe_Tankzeile(bruch).section(';', 4, 4), QStringLiteral("-852,3"));
}

// A diameter goes into its field whole or not at all: a longer number is
// left out, never cut to its last characters (1000 to "000", 150.5 to
// "0.5"), and the writer says so.
TEST(Tankdatei, DiameterFitsItsFieldOrIsLeftEmpty) {
    const struct {
        std::optional<double> dn;
        const char *tank, *maske;  // with a decimal point; a comma under de_DE
    } cases[] = {
        {50.0, " 50", "  50"},   {100.0, "100", " 100"},  {999.0, "999", " 999"},
        {0.0, "  0", "   0"},    {0.5, "0.5", " 0.5"},    {-12.0, "-12", " -12"},
        {1000.0, "", "1000"},    {1200.0, "", "1200"},    {12345.0, "", ""},
        {150.5, "", ""},         {12.5, "", "12.5"},      {-12.5, "", ""},
        {leer(), "", ""},
    };
    for (const QLocale &l : {ScopedLocale::deutsch(), ScopedLocale::englisch()}) {
        const ScopedLocale locale(l);
        // The expected texts are stored with a decimal point and changed to the separator of the
        // locale under test.
        const QChar trenner = l.decimalPoint().at(0);
        for (const auto &c : cases) {
            const QString tank = QString::fromLatin1(c.tank).replace('.', trenner);
            const QString maske = QString::fromLatin1(c.maske).replace('.', trenner);
            Tankpunkt t;
            t.nummer = QStringLiteral("1");
            t.dn = c.dn;
            bool tankLeer = false;
            const QString tz = Schreibe_Tankzeile(t, &tankLeer);
            EXPECT_EQ(tz.section(';', 9, 9), tank) << c.tank;
            // The flag reports a diameter that was present but did not fit. The optional is tested
            // for presence, not for its value, so 0.0 counts as present and a missing diameter
            // raises no flag.
            EXPECT_EQ(tankLeer, c.dn && tank.isEmpty()) << c.tank;
            EXPECT_EQ(tz.count(';'), 11);
            Maskenpunkt m;
            m.nummer = QStringLiteral("1");
            m.dn = c.dn;
            bool maskeLeer = false;
            EXPECT_EQ(Schreibe_Maskenzeile(m, &maskeLeer).section(';', 5, 5), maske) << c.maske;
            EXPECT_EQ(maskeLeer, c.dn && maske.isEmpty()) << c.maske;
        }
    }
}

TEST(Tankdatei, DataLinesAsRead) {
    // Values are read in thousandths. On channel 1 a reading of 90000 is still taken, but 95000
    // and 99999 count as missing; channel 2 keeps them. Text that is no number gives 0.0, an empty
    // field gives nothing.
    const struct {
        const char *feld;
        std::optional<double> kan1, kan2;
    } zahlen[] = {
        {"99999", leer(), 99.999}, {"90000", 90.0, 90.0},   {"95000", leer(), 95.0},
        {"-850", -0.85, -0.85},    {"-852,3", -0.8523, -0.8523}, {"-852.3", -0.8523, -0.8523},
        {"", leer(), leer()},      {"abc", 0.0, 0.0},     {"  -5", -0.005, -0.005},
    };
    for (const auto &c : zahlen) {
        const QString f = QLatin1String(c.feld);
        // The same text goes into all four potential fields, so one row checks both channels, each
        // with both of its values.
        const Tankpunkt p = Lies_Tankzeile(QStringLiteral("1;;;P;%1;%1;%1;%1").arg(f));
        EXPECT_EQ(p.kan1E, c.kan1) << c.feld;
        EXPECT_EQ(p.kan1A, c.kan1) << c.feld;
        EXPECT_EQ(p.kan2E, c.kan2) << c.feld;
        EXPECT_EQ(p.kan2A, c.kan2) << c.feld;
    }
    const Tankpunkt p = Lies_Tankzeile(QStringLiteral("1234; 5678901;23; P ;;;;;10; 50;Nord;gut"));
    EXPECT_EQ(p.nummer, QStringLiteral("1234 567890123"));
    EXPECT_EQ(p.typ, QStringLiteral("P"));
    // The file holds only the difference of the currents, so the reader puts it in the first value
    // and sets the second to zero. Writing the point again gives the same 10.
    EXPECT_EQ(p.stromE, 0.01);
    EXPECT_EQ(p.stromA, 0.0);
    EXPECT_EQ(p.dn, 50.0);
    EXPECT_EQ(p.ort, QStringLiteral("Nord"));
    EXPECT_EQ(p.kommentar, QStringLiteral("gut"));
    // A short line reads the missing fields as empty.
    const Tankpunkt kurz = Lies_Tankzeile(QStringLiteral("7;;"));
    EXPECT_EQ(kurz.nummer, QStringLiteral("7"));
    EXPECT_FALSE(kurz.stromE || kurz.stromA || kurz.dn || kurz.kan1E);
    EXPECT_TRUE(kurz.ort.isEmpty());
    EXPECT_TRUE(Ist_Punktzeile(QStringLiteral("1;")));
    EXPECT_FALSE(Ist_Punktzeile(kMessdateiEnde));
}

// Today's date is passed in, so the results do not depend on the day of the run. Empty or
// malformed text proposes today. Days outside the month roll over: 31.02.2025 is three days past
// 28 February, hence 3 March, and day 0 is the last day of the month before. The two-digit year 26
// means 2026, but 95 means 1995.
TEST(Tankdatei, DateProposal) {
    const QDate heute(2024, 6, 1);
    const struct {
        const char *zeile;
        QDate datum;
    } cases[] = {
        {"13.12.26", QDate(2026, 12, 13)}, {"13.12.2026", QDate(2026, 12, 13)},
        {"1.2.2026", QDate(2026, 2, 1)},   {"", heute},
        {"31.02.2025", QDate(2025, 3, 3)}, {"00.01.2025", QDate(2024, 12, 31)},
        {"05.03.95", QDate(1995, 3, 5)},   {"1.x.6.2026", heute},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Lies_Datumsvorschlag(QLatin1String(c.zeile), heute), c.datum) << c.zeile;
}

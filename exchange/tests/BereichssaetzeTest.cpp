// The records of the area exchange file read back: what the writer's field
// forms produce comes back as the stored values, and lines that are cut,
// padded or garbled are refused whole.
#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

#include <map>

#include "BereichsexportFixture.h"
#include "exchange/Bereichsdatei.h"
#include "exchange/Bereichssaetze.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedZeitzone.h"

using namespace exchange;
using testsupport::ScopedLocale;

namespace {

// An invalid QVariant, used both for a stored NULL and for a value expected to come back as none.
// It is not the same as an empty QString, which the tests expect from empty text fields.
const QVariant kNull;

QLocale schweiz() {
    return QLocale(QLocale::German, QLocale::Switzerland);
}

// The locales the files are written and read under: decimal point, decimal
// comma, and the program's fallback.
const QLocale kOrte[] = {QLocale(QLocale::German, QLocale::Switzerland),
                         QLocale(QLocale::German, QLocale::Germany), QLocale::c()};

// Used in failure messages only, where a NULL and an empty text would otherwise print alike.
QString feldText(const QVariant &v) {
    return v.isNull() ? QStringLiteral("<Null>") : v.toString();
}

// The type of the expected value picks the comparison: doubles are compared as numbers, the others
// by their text, so an int 850 matches an 850 of another integer type. The ASSERT on the sizes
// ends only this helper; the calling test runs on.
void erwarteGleich(const std::vector<QVariant> &ist, const std::vector<QVariant> &soll,
                   const char *was) {
    ASSERT_EQ(ist.size(), soll.size()) << was;
    for (size_t i = 0; i < soll.size(); ++i) {
        // NULL is compared before the value, because toString() gives an empty text for both a
        // NULL and an empty QString and would hide the difference.
        EXPECT_EQ(ist[i].isNull(), soll[i].isNull())
            << was << " field " << i << ": " << feldText(ist[i]).toStdString();
        if (soll[i].isNull())
            continue;
        // The doubles are compared exactly, without a tolerance, since a value must not change by
        // being written and read.
        if (soll[i].typeId() == QMetaType::Double) {
            EXPECT_EQ(ist[i].toDouble(), soll[i].toDouble()) << was << " field " << i;
        } else {
            EXPECT_EQ(ist[i].toString(), soll[i].toString()) << was << " field " << i;
        }
    }
}

}  // namespace

// A marker has to match to the letter: a blank on either side, lower case or a missing bracket
// gives Keine, so such a line counts as ordinary text.
TEST(BereichssaetzeTest, MarkersOnlyAsTheyStand) {
    const struct {
        const char *zeile;
        Satzart art;
    } faelle[] = {
        {"[Type]", Satzart::Typ},           {"[Version]", Satzart::Version},
        {"[Section]", Satzart::Bereich},    {"[Object]", Satzart::Objekt},
        {"[MP]", Satzart::Punkt},           {"[MPDFU]", Satzart::Kanal},
        {"[MPPGM]", Satzart::Programm},     {"[MPGRENZ]", Satzart::Grenzen},
        {"[Values]", Satzart::Fernwert},    {"[ValuesMM]", Satzart::Reihenwert},
        {"[ValuesMMQM]", Satzart::ReihenQm}, {"[MP] ", Satzart::Keine},
        {" [MP]", Satzart::Keine},          {"[mp]", Satzart::Keine},
        {"[Values", Satzart::Keine},        {"", Satzart::Keine},
        {"MP", Satzart::Keine},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(Lies_Satzart(QString::fromUtf8(f.zeile)), f.art) << f.zeile;

    // The version comes back as a number that can be compared, "V1.1" as 11; Lies_Wertsatz takes
    // it in this form and uses the QM field from 11 on.
    EXPECT_EQ(Lies_Dateiversion(QStringLiteral("V1.0")), 10);
    EXPECT_EQ(Lies_Dateiversion(QStringLiteral("V1.1")), 11);
    EXPECT_EQ(Lies_Dateiversion(kBereichVersion), 12);
    // A version text that is not known, or known but for case or a trailing blank, gives no number
    // at all rather than the nearest version.
    for (const char *anders : {"V1.3", "v1.2", "V1.2 ", "", "1.2"})
        EXPECT_FALSE(Lies_Dateiversion(QString::fromUtf8(anders))) << anders;
}

// The result must not depend on the running locale: point and comma both work as the decimal sign
// everywhere, though only one of them may occur. Blanks around the number are dropped, a unit
// behind it is not. Infinity, NaN and an overflow such as "1e999" count as no number.
TEST(BereichssaetzeTest, NumbersWithEitherDecimalPoint) {
    const struct {
        const char *feld;
        std::optional<double> zahl;
    } faelle[] = {
        {"1.5", 1.5},     {"1,5", 1.5},     {" -0,85 ", -0.85}, {"850", 850.0},
        {"-3", -3.0},     {"0", 0.0},       {"", std::nullopt}, {"abc", std::nullopt},
        {"1.2.3", std::nullopt}, {"1,2,3", std::nullopt}, {"1.5V", std::nullopt},
        {"inf", std::nullopt},   {"nan", std::nullopt},   {"1e999", std::nullopt},
    };
    for (const auto &f : faelle) {
        for (const QLocale &ort : kOrte) {
            ScopedLocale l(ort);
            EXPECT_EQ(Lies_Zahl(QString::fromUtf8(f.feld)), f.zahl)
                << f.feld << " under " << ort.name().toStdString();
        }
    }
}

// Every form the writer has: its text, under each locale, reads back as the
// stored value, numbers to the last bit.
TEST(BereichssaetzeTest, FieldFormsReadBackWhatTheWriterWrote) {
    // What is read differs from what was stored where the form cannot hold it: a NULL text comes
    // back empty, a NULL Flag as 0, a NULL FlagSonstEins as -1, and Ganz gives whole numbers with
    // halves going away from zero, so -2.5 becomes -3. The Dezimal forms keep all digits, as
    // -0.853 under Dezimal1 shows.
    const struct {
        QVariant wert;
        Feldform form;
        QVariant gelesen;
    } faelle[] = {
        {QString::fromUtf8("Grün 1.5"), Feldform::Text, QString::fromUtf8("Grün 1.5")},
        {kNull, Feldform::Text, QString()},
        {1250.5, Feldform::Zahl, 1250.5},
        {-0.85, Feldform::Zahl, -0.85},
        {850, Feldform::Zahl, 850},
        {0, Feldform::Zahl, 0},
        {kNull, Feldform::Zahl, kNull},
        {-0.853, Feldform::Dezimal1, -0.853},
        {-0.847, Feldform::Dezimal1, -0.847},
        {0.0123456, Feldform::Dezimal1, 0.0123456},
        {1.23456, Feldform::Dezimal3, 1.23456},
        {-12.3456, Feldform::Dezimal2, -12.3456},
        {100000.0, Feldform::Dezimal5, 100000},
        {0.00125, Feldform::Dezimal5, 0.00125},
        // What a calibration makes of a reading: every bit of it comes back.
        {0.1 + 0.2, Feldform::Zahl, 0.1 + 0.2},
        {-0.847 * double(1.234f) + double(-0.05f), Feldform::Dezimal1,
         -0.847 * double(1.234f) + double(-0.05f)},
        {1e-7, Feldform::Dezimal1, 1e-7},
        {12.6, Feldform::Ganz, 13},
        {-2.5, Feldform::Ganz, -3},
        {0, Feldform::Ganz, 0},  // "#" writes 0 as nothing
        {-1, Feldform::Flag, -1},
        {0, Feldform::Flag, 0},
        {kNull, Feldform::Flag, 0},
        {0, Feldform::FlagSonstEins, 0},
        {kNull, Feldform::FlagSonstEins, -1},
        {QStringLiteral("2024-03-06 06:00:09"), Feldform::DatumZeit,
         QStringLiteral("2024-03-06 06:00:09")},
        {QStringLiteral("2024-03-31 02:30:00"), Feldform::DatumZeit,  // skipped by the clock
         QStringLiteral("2024-03-31 02:30:00")},
        {kNull, Feldform::DatumZeit, kNull},
        {QStringLiteral("1899-12-30 06:15:00"), Feldform::Uhrzeit,
         QStringLiteral("1899-12-30 06:15:00")},
        {kNull, Feldform::Uhrzeit, kNull},
        {QStringLiteral("2024-03-05 00:00:00"), Feldform::DatumAllgemein,
         QStringLiteral("2024-03-05 00:00:00")},
        {QStringLiteral("2024-03-05 10:15:00"), Feldform::DatumAllgemein,
         QStringLiteral("2024-03-05 10:15:00")},
    };
    for (const QLocale &ort : kOrte) {
        ScopedLocale l(ort);
        for (const auto &f : faelle) {
            // Writing and reading happen under the same locale within one pass. The text itself is
            // not checked here, only what it reads back as.
            const QString text = Feldtext(f.wert, f.form);
            const std::optional<QVariant> v = Lies_Feldtext(text, f.form);
            ASSERT_TRUE(v) << text.toStdString() << " under " << ort.name().toStdString();
            // The helper compares lists, so the single value goes in as a list of one. The text
            // behind qPrintable lives until the call is over, which is as long as the helper needs
            // it.
            erwarteGleich({*v}, {f.gelesen}, qPrintable(text + QLatin1Char(' ') + ort.name()));
        }
    }
}

// The date and time form wants two-digit days and months, seconds, points and a single blank, and
// a day that exists; a sign inside the year is refused as well. "-1" does not read as
// FlagSonstEins although -1 is what a NULL comes back as there: the stored value and its text in
// the file are different things.
TEST(BereichssaetzeTest, FieldTextsThatDoNotReadInTheirForm) {
    const struct {
        const char *text;
        Feldform form;
    } faelle[] = {
        {"abc", Feldform::Zahl},
        {"1.5", Feldform::Ganz},
        {"2", Feldform::Flag},
        {"-1", Feldform::FlagSonstEins},
        {"31.02.2024 10:00:00", Feldform::DatumZeit},
        {"5.3.2024 10:00:00", Feldform::DatumZeit},
        {"05.03.2024 10:00", Feldform::DatumZeit},
        {"05.03.2024T10:00:00", Feldform::DatumZeit},
        {"05.03.-024 10:00:00", Feldform::DatumZeit},
        {"05.03.2024 1a:00:00", Feldform::DatumZeit},
        {"05/03/2024 10:00:00", Feldform::DatumZeit},
        {"25:00", Feldform::Uhrzeit},
        {"6 Uhr", Feldform::Uhrzeit},
        {"gestern", Feldform::DatumAllgemein},
    };
    for (const auto &f : faelle)
        EXPECT_FALSE(Lies_Feldtext(QString::fromUtf8(f.text), f.form)) << f.text;
}

// A general date field comes as German installations write it, in the ISO
// form, or (from an installation that wrote its own locale's form) in the
// running locale's form; read by its digits, so that a time the clock skips
// where the file is read comes through.
TEST(BereichssaetzeTest, GeneralDatesInEveryFormTheyCome) {
    // In this zone the clock goes from 02:00 to 03:00 on 31 March 2024, so 02:30 does not exist
    // there that day. The rows with that time would come out shifted or empty if the text went
    // through a local point in time.
    const testsupport::ScopedZeitzone berlin("Europe/Berlin");
    // The point and ISO forms read under the C locale too, so they need no help from the running
    // one. "3/5/2024" is 5 March under the English locale only; under C and German it is refused
    // instead of guessed. A two-digit year is read in the German form, "31.03.24" as 2024.
    const struct {
        QLocale ort;
        const char *text;
        const char *gespeichert;  // nullptr: no date
    } faelle[] = {
        {QLocale::c(), "05.03.2024", "2024-03-05 00:00:00"},
        {QLocale::c(), "05.03.2024 10:15:00", "2024-03-05 10:15:00"},
        {QLocale::c(), "31.03.2024 02:30:00", "2024-03-31 02:30:00"},
        {QLocale::c(), "2024-03-05", "2024-03-05 00:00:00"},
        {QLocale::c(), "2024-03-31 02:30:00", "2024-03-31 02:30:00"},
        {QLocale::c(), "2024-03-31T02:30:00", "2024-03-31 02:30:00"},
        {ScopedLocale::englisch(), "3/5/2024", "2024-03-05 00:00:00"},
        {ScopedLocale::englisch(), "3/31/2024 2:30:00", "2024-03-31 02:30:00"},
        {ScopedLocale::deutsch(), "5.3.2024 2:30:00", "2024-03-05 02:30:00"},
        {ScopedLocale::deutsch(), "31.03.24", "2024-03-31 00:00:00"},
        {QLocale::c(), "3/5/2024", nullptr},
        {ScopedLocale::deutsch(), "3/5/2024", nullptr},
        {ScopedLocale::deutsch(), "31.02.2024", nullptr},
        {ScopedLocale::deutsch(), "05.03.2024 25:00:00", nullptr},
    };
    for (const auto &f : faelle) {
        const ScopedLocale l(f.ort);
        const std::optional<QString> s = Lies_Allgemeindatum(QLatin1String(f.text));
        if (f.gespeichert)
            EXPECT_EQ(s.value_or(QStringLiteral("<none>")), QLatin1String(f.gespeichert))
                << f.text << " under " << f.ort.name().toStdString();
        else
            EXPECT_FALSE(s) << f.text << " under " << f.ort.name().toStdString();
    }
}

TEST(BereichssaetzeTest, ObjectRecordRoundTrip) {
    for (const QLocale &ort : kOrte) {
        ScopedLocale l(ort);
        // The blanks around the file name are written out but gone after reading; "LTG7.kmz" is
        // expected below.
        const QVariant objekt[] = {QString::fromUtf8("Ölleitung Nord"), QStringLiteral("Haupt"),
                                   QStringLiteral(" LTG7.kmz "), -850.5, 4};
        QString fehler;
        const auto s = Lies_Objektsatz(Datenzeile(Objektfelder(), objekt), &fehler);
        ASSERT_TRUE(s) << fehler.toStdString();
        EXPECT_EQ(s->name, QString::fromUtf8("Ölleitung Nord"));
        EXPECT_EQ(s->kommentar, QStringLiteral("Haupt"));
        EXPECT_EQ(s->kartexFile, QStringLiteral("LTG7.kmz"));
        EXPECT_DOUBLE_EQ(s->skrit.toDouble(), -850.5);
        EXPECT_EQ(s->sortCrit, 4);
    }
    // A point order the program does not know comes as 0; an empty one too.
    const struct {
        const char *feld;
        int sortCrit;
    } ordnungen[] = {{"5", 5}, {"0", 0}, {"7", 0}, {"-1", 0}, {"", 0}, {"2,4", 2}};
    for (const auto &o : ordnungen) {
        QString fehler;
        // The four semicolons make the five fields an object needs, so only the last one varies.
        // "2,4" passes as a number and ends up as the order 2, and the empty fourth field leaves
        // skrit as NULL.
        const auto s = Lies_Objektsatz(QStringLiteral("A;;;;") + QString::fromUtf8(o.feld), &fehler);
        ASSERT_TRUE(s) << o.feld;
        EXPECT_EQ(s->sortCrit, o.sortCrit) << o.feld;
        EXPECT_TRUE(s->skrit.isNull());
    }
}

TEST(BereichssaetzeTest, PointRecordRoundTripWithEverySensorReference) {
    // The reference is the serial with up to two letters behind it: first N or X, which goes to
    // haelfte, then A or B, which goes to kanal. "1234XB" gives 1234, X and B. A 0 in the table
    // means that the letter is missing.
    const struct {
        const char *verweis;
        const char *serial;
        char kanal, haelfte;
    } faelle[] = {
        {"1234A", "1234", 'A', 0}, {"1234B", "1234", 'B', 0}, {"1234N", "1234", 0, 'N'},
        {"1234X", "1234", 0, 'X'}, {"1234", "1234", 0, 0},    {"", "", 0, 0},
        {"1234XB", "1234", 'B', 'X'},
    };
    for (const QLocale &ort : kOrte) {
        ScopedLocale l(ort);
        // The ten values take up fields 1 to 10; the reference and the phone number follow as 11
        // and 12. The blank in front of "12a" has to come back, as the point number is not
        // trimmed.
        const std::vector<QVariant> punkt = {QStringLiteral(" 12a"), QStringLiteral("KKS"),
                                             1250.5, QStringLiteral("Schacht"), 0.5, 3, 150,
                                             kNull, 7, 2};
        for (const auto &f : faelle) {
            const QString zeile = Punktzeile(punkt.data(), QString::fromUtf8(f.verweis),
                                             QStringLiteral("+49 170 1"));
            QString fehler;
            const auto s = Lies_Punktsatz(zeile, &fehler);
            ASSERT_TRUE(s) << zeile.toStdString() << ": " << fehler.toStdString();
            // The expectation starts as a copy of what was written; only the NULL at index 7 is
            // changed, because a text field has no way to tell NULL from empty.
            std::vector<QVariant> soll = punkt;
            soll[7] = QString();  // an empty text field
            erwarteGleich(s->werte, soll, f.verweis);
            EXPECT_EQ(s->serial, QString::fromUtf8(f.serial));
            // A missing letter is a null QChar, which neuGeschrieben below relies on when it puts
            // the reference together again.
            EXPECT_EQ(s->kanal, f.kanal ? QChar(QLatin1Char(f.kanal)) : QChar()) << f.verweis;
            EXPECT_EQ(s->haelfte, f.haelfte ? QChar(QLatin1Char(f.haelfte)) : QChar()) << f.verweis;
            EXPECT_EQ(s->telefon, QStringLiteral("+49 170 1"));
        }
    }
}

TEST(BereichssaetzeTest, ChannelDataRoundTrip) {
    ScopedLocale de(ScopedLocale::deutsch());
    // Field 1 is the serial and leaves the list: it comes back as text in s->serial, and werte
    // holds the other ten. The NULL at the end is expected as -1.
    const QVariant kanal[] = {4321,   QStringLiteral("U"), 1.234, -12.35, QStringLiteral("I"),
                              0.5,    0,                    QStringLiteral("M"), 0.00012, 12,
                              kNull};
    QString fehler;
    const auto s = Lies_Kanalsatz(Datenzeile(Kanalfelder(), kanal), &fehler);
    ASSERT_TRUE(s) << fehler.toStdString();
    EXPECT_EQ(s->serial, QStringLiteral("4321"));
    erwarteGleich(s->werte,
                  {QStringLiteral("U"), 1.234, -12.35, QStringLiteral("I"), 0.5, 0,
                   QStringLiteral("M"), 0.00012, 12, -1},
                  "[MPDFU]");

    // With ten semicolons the field count is right, so a record with nothing but a serial still
    // reads. An empty last field gives 0 here, whereas the NULL written above came back as -1: the
    // writer does not leave that field empty.
    const auto leer = Lies_Kanalsatz(QStringLiteral("4321;;;;;;;;;;"), &fehler);
    ASSERT_TRUE(leer) << fehler.toStdString();
    erwarteGleich(leer->werte,
                  {QString(), kNull, kNull, QString(), kNull, kNull, QString(), kNull, 0, 0},
                  "empty [MPDFU]");
}

namespace {

// A programming record as the writer has it: field 1 the serial, then the
// VL_PGM columns, then the sensor's.
std::vector<QVariant> programmwerte() {
    // Times of day are stored as a date and time on the fixed day 1899-12-30, so the two values
    // differ in the clock time only.
    const QVariant t0800 = QStringLiteral("1899-12-30 08:00:00");
    const QVariant t2000 = QStringLiteral("1899-12-30 20:00:00");
    // The order is that of the fields in the file: field n stands at index n - 1, so TaktMode,
    // field 18, is the 3 at index 17. The tests below change single fields by number, so a value
    // put in or taken out here shifts them all.
    return {4321, QStringLiteral("2024-05-17 09:30:00"), 3, 0, 2, 12, t0800, t2000, kNull,
            kNull, 1, t0800, kNull, kNull, kNull, 0, -1, 3, 20, 10, 0,
            QStringLiteral("+49170"), -1, QStringLiteral("Ziel 1"), QString(), QString(), 0,
            -1, 0, -1, QStringLiteral("0170 1"), QString(), QString(), QString(),
            QStringLiteral("V2.14"), QStringLiteral("2023-11-02 00:00:00"), -1, 0,
            QStringLiteral("Schacht 3"), -1, 0};
}

}  // namespace

TEST(BereichssaetzeTest, ProgrammingRecordRoundTrip) {
    for (const QLocale &ort : kOrte) {
        ScopedLocale l(ort);
        const std::vector<QVariant> werte = programmwerte();
        QString fehler;
        const auto s = Lies_Programmsatz(Datenzeile(Programmfelder(), werte.data()), &fehler);
        ASSERT_TRUE(s) << fehler.toStdString();
        EXPECT_EQ(s->serial, QStringLiteral("4321"));
        // Three countings meet here. Field n is werte[n - 1], but since the serial at index 0 is
        // left out, it is programm[n - 2]. The range ends before the element of kErstesSensorfeld,
        // the field the sensor part starts with.
        std::vector<QVariant> programm(werte.begin() + 1, werte.begin() + kErstesSensorfeld - 1);
        programm[9 - 2] = kNull;  // times of day without a value stay without
        erwarteGleich(s->programm, programm, "VL_PGM");
        // The sensor part runs from field kErstesSensorfeld to the end of the line, so both parts
        // and the serial together cover the record without a gap.
        erwarteGleich(s->sensor,
                      std::vector<QVariant>(werte.begin() + kErstesSensorfeld - 1, werte.end()),
                      "Sensoren");
    }
}

TEST(BereichssaetzeTest, ProgrammingRecordEmptyCountsAndUnknownClockMode) {
    std::vector<QVariant> werte = programmwerte();
    // The counts ("#") read an empty field as 0, the times of day as none.
    for (int feld : {3, 4, 5, 6, 7, 11, 16, 19, 20, 21})
        werte[size_t(feld - 1)] = kNull;
    // 7 is not a clock mode the reader knows, and 1 is expected in its place below; the record is
    // not refused for it.
    werte[18 - 1] = 7;  // TaktMode
    QString fehler;
    const auto s = Lies_Programmsatz(Datenzeile(Programmfelder(), werte.data()), &fehler);
    ASSERT_TRUE(s) << fehler.toStdString();
    // Turns a field number into its place in programm, which begins with field 2.
    const auto feld = [&](int n) { return s->programm[size_t(n - 2)]; };
    for (int n : {3, 4, 5, 6, 11, 16, 19, 20, 21})
        EXPECT_EQ(feld(n), QVariant(0)) << "field " << n;
    // Field 7 was emptied along with the counts but is a time of day: a 0 here would turn "no
    // time" into a time.
    EXPECT_TRUE(feld(7).isNull());
    EXPECT_EQ(feld(18), QVariant(1));
    // 0 and 4 have to come through unchanged, so that replacing an unknown mode does not catch the
    // valid ones. Index 16 below is field 18 again. The other fields are still empty from above.
    for (int takt : {0, 4}) {
        werte[18 - 1] = takt;
        const auto t = Lies_Programmsatz(Datenzeile(Programmfelder(), werte.data()), &fehler);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->programm[16].toInt(), takt == 0 ? 0 : 4);
    }
}

TEST(BereichssaetzeTest, LimitsRecordKeepsOnlyQuantitiesWithADirection) {
    ScopedLocale de(ScopedLocale::deutsch());
    // Behind the serial stand eight pairs of limit and direction, fields 2 and 3 the first. The
    // pairs cover the cases: both set, direction 0 (5, 0), direction without limit (NULL, 1),
    // limit without direction (0.5, NULL) and both empty.
    const QVariant grenzen[] = {4321, -0.85, 2, 1.2, 1, 5, 0, kNull, 1, 0.5, kNull,
                                kNull, kNull, 0.25, 2, 3, 1};
    QString fehler;
    const auto s = Lies_Grenzsatz(Datenzeile(Grenzfelder(), grenzen), &fehler);
    ASSERT_TRUE(s) << fehler.toStdString();
    EXPECT_EQ(s->serial, QStringLiteral("4321"));
    // A direction that is missing works like direction 0: the 0.5 in field 10 comes back as NULL.
    // The pairs keep their places, so the columns behind a dropped limit do not move up.
    erwarteGleich(s->werte,
                  {-0.85, 2, 1.2, 1,
                   kNull, kNull,  // a limit with direction 0 is not kept
                   kNull, 1,      // a direction without limit is
                   kNull, kNull, kNull, kNull, 0.25, 2, 3, 1},
                  "[MPGRENZ]");
}

TEST(BereichssaetzeTest, ValueRecordsRoundTripByVersion) {
    for (const QLocale &ort : kOrte) {
        ScopedLocale l(ort);
        // Field 1 is the date, 2 to 13 are the twelve measured values, then come the comment, the
        // kind and the QM state. The reader's werte holds just the twelve, as the list further
        // down shows.
        const QVariant wert[] = {QStringLiteral("2009-03-05 14:30:00"), -0.853, kNull, 0.0, 1.5,
                                 -1.25, 0.4, 0.0123456, kNull, 12.5, kNull, 3, 0.5,
                                 QStringLiteral("nach Umbau"), 1, QStringLiteral("3")};
        const QVariant reihe[] = {17, QStringLiteral("Jahresmessung 2009"),
                                  QStringLiteral("2009-03-05 00:00:00")};
        const QString ohneReihe = Datenzeile(Wertfelder(), wert);
        // The series adds fields 17 to 19 to the sixteen of the value itself; a line may end after
        // 16.
        const QString mitReihe =
            ohneReihe + QLatin1Char(';') + Datenzeile(Reihenfelder(), reihe);
        const std::vector<QVariant> werte = {-0.853, kNull, 0.0, 1.5, -1.25, 0.4, 0.0123456,
                                             kNull, 12.5, kNull, 3, 0.5};
        QString fehler;
        // The same line is read under each version, so a difference in the result can only come
        // from the version number handed in.
        for (int version : {0, 10, 11, 12}) {
            const auto s = Lies_Wertsatz(mitReihe, version, &fehler);
            ASSERT_TRUE(s) << mitReihe.toStdString() << ": " << fehler.toStdString();
            EXPECT_EQ(s->datum, QStringLiteral("2009-03-05 14:30:00"));
            erwarteGleich(s->werte, werte, "values");
            EXPECT_EQ(s->kommentar, QStringLiteral("nach Umbau"));
            // Below version 11 the "3" in field 16 is passed over and the QM state is "0".
            EXPECT_EQ(s->qm, version >= 11 ? QStringLiteral("3") : QStringLiteral("0"));
            EXPECT_EQ(s->reihe, 17);
            EXPECT_EQ(s->reihenTitel, QStringLiteral("Jahresmessung 2009"));
            EXPECT_EQ(s->reihenDatum, QVariant(QStringLiteral("2009-03-05 00:00:00")));
        }
        // A line without the series fields is complete even in version 12. It has to give an empty
        // reihe rather than a series number 0.
        const auto ohne = Lies_Wertsatz(ohneReihe, 12, &fehler);
        ASSERT_TRUE(ohne) << fehler.toStdString();
        EXPECT_FALSE(ohne->reihe);
        EXPECT_TRUE(ohne->reihenDatum.isNull());
    }
}

TEST(BereichssaetzeTest, ValueRecordSeriesFieldThatIsNoSeries) {
    // The head ends with the semicolon behind field 16, so the text added next is the series
    // number in field 17.
    const QString kopf = QStringLiteral("05.03.2009 14:30:00;1;;;;;;;;;;;;;1;0;");
    // A number that names no series costs the value its series but not the record. "1.5" is no
    // whole number, and "1e99" is one that no integer type holds.
    for (const char *reihe : {"", "abc", "1.5", "1e99"}) {
        QString fehler;
        const auto s =
            Lies_Wertsatz(kopf + QString::fromUtf8(reihe) + QStringLiteral(";T;gestern"), 12, &fehler);
        ASSERT_TRUE(s) << reihe << ": " << fehler.toStdString();
        EXPECT_FALSE(s->reihe) << reihe;
        EXPECT_TRUE(s->reihenDatum.isNull());
    }
}

namespace {

// The records of the tests below, read by kind.
enum Art { Objekt, Punkt, Kanal, Programm, Grenzen, Wert };

// The fields left empty, or the reason the line was refused.
struct Lesart {
    // Either side of the result is filled, never both: with gelesen true fehler is empty, with
    // false the list unlesbar is.
    bool gelesen = false;
    Feldfehlerliste unlesbar;
    QString fehler;
};

// Works for the record types alike, since each has a member unlesbar. A reason left in fehler is
// dropped when the record did read.
template <class Satz>
Lesart lesart(const std::optional<Satz> &s, const QString &fehler) {
    return s ? Lesart{true, s->unlesbar, QString()} : Lesart{false, {}, fehler};
}

// In these calls fehler is passed as a reference to f, so it does not matter whether the compiler
// evaluates it before or after the reading call: lesart looks at the text only once both are done.
Lesart lies(Art art, const QString &zeile) {
    QString f;
    switch (art) {
    case Objekt: return lesart(Lies_Objektsatz(zeile, &f), f);
    case Punkt: return lesart(Lies_Punktsatz(zeile, &f), f);
    case Kanal: return lesart(Lies_Kanalsatz(zeile, &f), f);
    case Programm: return lesart(Lies_Programmsatz(zeile, &f), f);
    case Grenzen: return lesart(Lies_Grenzsatz(zeile, &f), f);
    case Wert: return lesart(Lies_Wertsatz(zeile, 12, &f), f);
    }
    // Reached only with a value outside the enum. It counts as refused without a reason, which the
    // tests for refused lines would report.
    return {};
}

// A programming, a limits and a value line as the writer writes them, for
// the damaged lines made of them below.
struct Musterzeilen {
    // The lines are written when the object is made, under the locale running then, so a
    // ScopedLocale has to be set before it. The temporary vector lives until Datenzeile has
    // returned.
    QString programm = Datenzeile(Programmfelder(), programmwerte().data());
    // Datenzeile needs an array, which a member initializer cannot declare, hence the lambda
    // called on the spot.
    QString grenzen = [] {
        const QVariant g[] = {4321, -0.85, 2, 1.2, 1, 5, 0, kNull, 1, 0.5, kNull,
                              kNull, kNull, 0.25, 2, 3, 1};
        return Datenzeile(Grenzfelder(), g);
    }();
    // A value of sixteen fields without a series, written out by hand with a decimal point. Tests
    // append the series fields to it.
    QString wert = QStringLiteral("05.03.2009 14:30:00;-0.85;;;;;;;;;;;;;2;0");
};

// The field number counts from 1 and must exist in the line. The number of fields stays the same
// as long as the new text has no semicolon, so the damage is in that one field only.
QString ersetzt(const QString &z, int feld, const QString &text) {
    QStringList t = z.split(QLatin1Char(';'));
    t[feld - 1] = text;
    return t.join(QLatin1Char(';'));
}

}  // namespace

// Lines that a cut file or a marker in the wrong place give: the record is
// refused with a reason, never read in part; so is a value without a date it
// can be stored at.
TEST(BereichssaetzeTest, CutLinesAndValuesWithoutADateAreRefusedWhole) {
    // Comes before the sample lines because they are written under the running locale.
    ScopedLocale ch(schweiz());
    const Musterzeilen m;
    const QString &programm = m.programm, &grenzen = m.grenzen, &wert = m.wert;
    // Takes off the last field together with its semicolon, which leaves the line one field short.
    // A line that only lost the text of its last field would still have the right count.
    const auto ohneLetztes = [](const QString &z) { return z.left(z.lastIndexOf(QLatin1Char(';'))); };
    // Most lines here fail on their number of fields: an object has 5, a point 12, channel data
    // 11, and a value 16, or up to 19 with its series. The date of a value is the exception among
    // fields: if it does not read, the whole record is refused, as there is nothing to store the
    // value under.
    const struct {
        Art art;
        QString zeile;
        const char *was;
    } faelle[] = {
        {Objekt, QStringLiteral("A;B;C;850"), "object cut"},
        {Objekt, QStringLiteral("A;B;C;850;0;x"), "object with an extra field"},
        {Objekt, QStringLiteral("[MP]"), "marker in place of an object"},
        {Punkt, QStringLiteral("12;KKS;;;;;;;;;1234"), "point cut"},
        {Kanal, QStringLiteral("4321;U;1.2;0;I;1;0;M;1;0"), "channel data cut"},
        {Programm, ohneLetztes(programm), "programming cut"},
        {Programm, programm + QStringLiteral(";0"), "programming with an extra field"},
        {Programm, programm.left(programm.size() / 2), "programming cut inside a field"},
        {Programm, QStringLiteral("[MPGRENZ]"), "marker in place of programming"},
        {Grenzen, ohneLetztes(grenzen), "limits cut"},
        {Grenzen, grenzen + QLatin1Char(';'), "limits with an extra field"},
        {Wert, QStringLiteral("05.03.2009 14:30:00;-0.85;;;;;;;;;;;"), "value cut"},
        {Wert, wert + QStringLiteral(";1;T;01.01.2009;x"), "value with an extra field"},
        {Wert, ersetzt(wert, 1, QString()), "value without date"},
        {Wert, ersetzt(wert, 1, QStringLiteral("32.03.2009 14:30:00")), "value on no day"},
        {Wert, ersetzt(wert, 1, QStringLiteral("05.03.09 14:30:00")), "value short year"},
        {Wert, ersetzt(wert, 1, QStringLiteral("3/5/2009 2:30:00 PM")), "value in another form"},
        {Wert, QStringLiteral("[ValuesMMQM]"), "marker in place of a value"},
    };
    for (const auto &f : faelle) {
        const Lesart l = lies(f.art, f.zeile);
        EXPECT_FALSE(l.gelesen) << f.was << ": " << f.zeile.toStdString();
        // A refused line has to come with a reason, or the user could not be told why it is
        // missing.
        EXPECT_FALSE(l.fehler.isEmpty()) << f.was;
    }
}

// A field that does not read in its form leaves its value empty and is
// named with its number, column and text; the rest of the record stands.
TEST(BereichssaetzeTest, FieldsThatDoNotReadAreNamedAndTheRecordStands) {
    ScopedLocale ch(schweiz());
    const Musterzeilen m;
    const QString &programm = m.programm, &grenzen = m.grenzen, &wert = m.wert;
    // Each line is damaged in one field only and has the right number of fields. A serial that is
    // not made of digits, has no digits before its letter, carries a sign or has ten digits is
    // named like any other field, and the point itself still reads.
    const struct {
        Art art;
        QString zeile;
        int feld;
        const char *spalte;
    } faelle[] = {
        {Objekt, QStringLiteral("A;B;C;viel;0"), 4, "Skrit"},
        {Punkt, QStringLiteral("12;KKS;1,5m;;;;;;;;;"), 3, "Meter"},
        {Punkt, QStringLiteral("12;KKS;;;;;;;;;12a34;"), 11, "Serial"},
        {Punkt, QStringLiteral("12;KKS;;;;;;;;;B;"), 11, "Serial"},
        {Punkt, QStringLiteral("12;KKS;;;;;;;;;-1234;"), 11, "Serial"},
        {Punkt, QStringLiteral("12;KKS;;;;;;;;;1234567890A;"), 11, "Serial"},
        {Kanal, QStringLiteral("4321;U;x;0;I;1;0;M;1;0;0"), 3, "Kan1F"},
        {Kanal, QStringLiteral("4321;U;1;0;I;1;0;M;1;0;2"), 11, "DX_B"},
        {Programm, ersetzt(programm, 2, QStringLiteral("17.05.2024")), 2, "PgmDatum"},
        {Programm, ersetzt(programm, 7, QStringLiteral("8 Uhr")), 7, "MZeit1"},
        {Programm, ersetzt(programm, 17, QStringLiteral("ja")), 17, "FbWorkDay"},
        {Programm, ersetzt(programm, 36, QStringLiteral("bald")), 36, "BattNew"},
        {Grenzen, ersetzt(grenzen, 3, QStringLiteral("oben")), 3, "Kan1E_GUD"},
        {Grenzen, ersetzt(grenzen, 2, QStringLiteral("-0.85V")), 2, "Kan1E_G"},
        {Wert, ersetzt(wert, 2, QStringLiteral("-0.85.1")), 2, "Kan1E"},
        {Wert, wert + QStringLiteral(";7;Herbst;bald"), 19, "Messreihen.Datum"},
    };
    for (const auto &f : faelle) {
        const Lesart l = lies(f.art, f.zeile);
        ASSERT_TRUE(l.gelesen) << f.zeile.toStdString() << ": " << l.fehler.toStdString();
        // Exactly one entry: a bad field must not make its neighbours count as unreadable too.
        ASSERT_EQ(l.unlesbar.size(), 1u) << f.zeile.toStdString();
        EXPECT_EQ(l.unlesbar[0].feld, f.feld) << f.zeile.toStdString();
        EXPECT_EQ(l.unlesbar[0].spalte, QLatin1String(f.spalte)) << f.zeile.toStdString();
        // The text is reported as it stands in the line, with no change from the attempt to read
        // it, so it can be found again in the file.
        EXPECT_EQ(l.unlesbar[0].text, f.zeile.split(QLatin1Char(';')).value(f.feld - 1));
    }
}

namespace {

// `werte` behind the serial of field 1, as one record's values.
std::vector<QVariant> mitSerial(const QString &serial, std::vector<QVariant> werte) {
    // The reader hands the serial back as text, while the writer is given a number. An empty
    // serial becomes NULL instead of the 0 that toLongLong() would give.
    werte.insert(werte.begin(), serial.isEmpty() ? QVariant() : QVariant(serial.toLongLong()));
    return werte;
}

// The element type of the second list is left open; it only has to convert to QVariant.
template <class T>
std::vector<QVariant> anhaengen(std::vector<QVariant> a, const std::vector<T> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The data line of the record at `marke` read and written again; an error
// text when it does not read.
QString neuGeschrieben(Satzart marke, const QString &zeile, int version) {
    // A record that does not read leaves the switch by break and ends at the last line, which
    // returns the reason in angle brackets. That text never equals a data line, so the comparison
    // fails and shows why.
    QString fehler;
    switch (marke) {
    case Satzart::Objekt: {
        const auto s = Lies_Objektsatz(zeile, &fehler);
        if (!s)
            break;
        // The order has to match Objektfelder, since Datenzeile pairs value and field by position.
        const QVariant w[] = {s->name, s->kommentar, s->kartexFile, s->skrit, s->sortCrit};
        return Datenzeile(Objektfelder(), w);
    }
    case Satzart::Punkt: {
        const auto s = Lies_Punktsatz(zeile, &fehler);
        if (!s)
            break;
        QString verweis = s->serial;
        // haelfte goes before kanal, as in "1234XB"; the other way round the reference would not
        // match the line read.
        for (QChar c : {s->haelfte, s->kanal})
            if (!c.isNull())
                verweis += c;
        return Punktzeile(s->werte.data(), verweis, s->telefon);
    }
    case Satzart::Kanal: {
        const auto s = Lies_Kanalsatz(zeile, &fehler);
        if (!s)
            break;
        return Datenzeile(Kanalfelder(), mitSerial(s->serial, s->werte).data());
    }
    case Satzart::Programm: {
        const auto s = Lies_Programmsatz(zeile, &fehler);
        if (!s)
            break;
        // Puts the serial, the programming part and the sensor part back in file order, undoing
        // the split made by Lies_Programmsatz.
        return Datenzeile(Programmfelder(),
                          anhaengen(mitSerial(s->serial, s->programm), s->sensor).data());
    }
    case Satzart::Grenzen: {
        const auto s = Lies_Grenzsatz(zeile, &fehler);
        if (!s)
            break;
        return Datenzeile(Grenzfelder(), mitSerial(s->serial, s->werte).data());
    }
    case Satzart::Fernwert:
    case Satzart::Reihenwert: {
        const auto s = Lies_Wertsatz(zeile, version, &fehler);
        if (!s)
            break;
        std::vector<QVariant> w = {s->datum};
        w = anhaengen(w, s->werte);
        w.push_back(s->kommentar);
        // The kind in field 15 is not taken from the record but follows from the marker: 1 under
        // [ValuesMM], 2 under [Values]. A line whose kind contradicts its marker would thus show
        // as a difference.
        w.push_back(marke == Satzart::Reihenwert ? 1 : 2);
        w.push_back(s->qm);
        QString text = Datenzeile(Wertfelder(), w.data());
        // The three series fields are written only if there is a series; without this check a line
        // of 16 fields would come back with 19.
        if (s->reihe) {
            const QVariant r[] = {*s->reihe, s->reihenTitel, s->reihenDatum};
            text += QLatin1Char(';') + Datenzeile(Reihenfelder(), r);
        }
        return text;
    }
    default: return QStringLiteral("<no record>");
    }
    return QStringLiteral("<refused: ") + fehler + QLatin1Char('>');
}

}  // namespace

// A file the export writes reads back record by record, and writing what was
// read gives every data line again: nothing is lost or changed on the way.
TEST(BereichssaetzeTest, ExportedFileReadsBackLineForLine) {
    BereichsexportFixture d;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    d.grenzen(d.punkt);
    // Together with the fixture's own point this covers a point without a sensor and one bound to
    // a second sensor, so both the empty and the filled reference are read back.
    const qint32 ohneSensor = d.punktIn(d.objekt, {{"Nummer", "13"}, {"Meter", 1300}});
    const qint32 doppelt = d.punktIn(d.objekt, {{"Nummer", "14"}, {"RRohr", 0.25}});
    const qint32 zweiter = d.db.insert(QStringLiteral("Sensoren"),
                                       {{"Serial", 4321}, {"VD", -1}, {"Telefon", "0170 9"}});
    d.db.insert(QStringLiteral("MP_DFU"),
                {{"VL_ID", zweiter}, {"MP_ID", doppelt}, {"Kan1F", 1.5}, {"Kan1K", -0.25},
                 {"Kan1T", "U"}, {"MikK", 3}, {"DX_B", 0}, {"VD_X", -1}});
    d.programm(zweiter, {{"TaktEin", 12}, {"MZeiten", 0}});
    // The title has an umlaut and an apostrophe, to take both through the file's encoding and the
    // record's text fields.
    const qint32 reihe = d.db.insert(
        QStringLiteral("Messreihen"),
        {{"Titel", QString::fromUtf8("Frühjahr's")}, {"Datum", "2024-03-05 00:00:00"},
         {"QMInfo", "QM"}});
    d.messwert(ohneSensor, QStringLiteral("2024-03-10 08:00:00"), 1, -0.9, reihe);
    d.messwert(doppelt, QStringLiteral("2024-03-11 08:00:00"), 1, -1.05, reihe);
    // A time of day that the clock skips in Central Europe; its line must come back with 02:30
    // like the others.
    d.messwert(doppelt, QStringLiteral("2024-03-31 02:30:00"), 2, -1.1);

    for (const QLocale &ort : kOrte) {
        ScopedLocale l(ort);
        ASSERT_TRUE(Schreibe_BereichExport(d.bereich, d.pfad(), BereichsexportFixture::maerz(true, true)));
        const QStringList z = BereichsexportFixture::zeilen(d.pfad());
        std::map<Satzart, int> gelesen;
        // Goes on line by line, not in pairs, so data lines are tried as markers too and have to
        // fall through below. The bound leaves out the last line, which has none behind it.
        for (int i = 0; i + 1 < z.size(); ++i) {
            const Satzart marke = Lies_Satzart(z[i]);
            // Depends on the order of Satzart: what ranks before Objekt is skipped, among it the
            // file's head and lines that are no marker. The QM line ranks later but is no record
            // of its own, so it is named.
            if (marke < Satzart::Objekt || marke == Satzart::ReihenQm)
                continue;
            EXPECT_EQ(neuGeschrieben(marke, z[i + 1], 12), z[i + 1])
                << z[i].toStdString() << " under " << ort.name().toStdString();
            ++gelesen[marke];
        }
        const std::map<Satzart, int> soll = {
            {Satzart::Objekt, 1},   {Satzart::Punkt, 3},   {Satzart::Kanal, 2},
            {Satzart::Programm, 2}, {Satzart::Grenzen, 1}, {Satzart::Fernwert, 2},
            {Satzart::Reihenwert, 2}};
        // Without the counts the loop would also pass on a file with no records in it. They show
        // that each kind was there and was compared as often as it was stored.
        EXPECT_EQ(gelesen, soll) << ort.name().toStdString();
    }
}

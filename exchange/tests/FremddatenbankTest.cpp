// A customer's measurement database as rows of texts: the reader program's
// output format, the numbers and dates of POTMESS, and the plan the import
// stores.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QRandomGenerator>

#include "exchange/Fremddatenbank.h"
#include "exchange/Messdatei.h"

using namespace exchange;

namespace {

// The table fixes the limits of the parser: blanks around the number, a sign, an exponent and a
// separator at either end are accepted. A second separator, a unit, inf, nan and a value beyond
// the range of double (1e999) give no number, not zero or infinity.
TEST(Fremdzahl, DecimalPointOrCommaOnlyNumbersCount) {
    struct Fall {
        const char *text;
        std::optional<double> wert;
    } faelle[] = {
        {"850", 850.0},   {"850,5", 850.5},   {"850.5", 850.5}, {" 920 ", 920.0},
        {"-12", -12.0},   {"+7", 7.0},        {",5", 0.5},      {"850.0000000000", 850.0},
        {"1e3", 1000.0},  {"", std::nullopt}, {"abc", std::nullopt},
        {"1.000,5", std::nullopt},            {"850 mV", std::nullopt},
        {"inf", std::nullopt},                {"nan", std::nullopt},
        {",", std::nullopt},                  {"1e999", std::nullopt},
        {"5.", 5.0},      {"-,5", -0.5},      {"-", std::nullopt}, {"1,2,3", std::nullopt},
        {"12-3", std::nullopt},               {"0.1", 0.1},
    };
    for (const Fall &f : faelle) {
        const std::optional<double> v = Fremdzahl(QString::fromUtf8(f.text));
        // This check has to be fatal: once both sides agree on having a value, testing v alone
        // also covers the access to *f.wert below.
        ASSERT_EQ(v.has_value(), f.wert.has_value()) << f.text;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *f.wert) << f.text;
        }
    }
}

// An invalid tag means the whole text is refused: 25:00:00 does not fall back to midnight of that
// day, and 30 February does not roll over into March. A date without a time gets 00:00.
TEST(Fremddatum, IsoAndGermanFormsWithOrWithoutTime) {
    struct Fall {
        const char *text;
        QDate tag;  // invalid: no date
        QTime zeit;
    } faelle[] = {
        {"2003-03-14 10:20:00", {2003, 3, 14}, {10, 20}},
        {"1925-06-01 00:00:00", {1925, 6, 1}, {0, 0}},
        {"2003-03-14", {2003, 3, 14}, {0, 0}},
        {"14.03.2003 10:20", {2003, 3, 14}, {10, 20}},
        {"1.3.2003", {2003, 3, 1}, {0, 0}},
        // The hour the clocks skip in spring is still a time of that day.
        {"2024-03-31 02:30:00", {2024, 3, 31}, {2, 30}},
        {"2003-02-30 00:00:00", {}, {}},
        {"2003-03-14 25:00:00", {}, {}},
        {"", {}, {}},
        {"gestern", {}, {}},
        {"2003-03-14 10:20:00 x", {}, {}},
        {" 2003-03-14 10:20:00", {2003, 3, 14}, {10, 20}},
        {"2003-03-14 10:20", {2003, 3, 14}, {10, 20}},
        {"0000-03-14 10:20:00", {}, {}},
        {"-003-03-14 10:20:00", {}, {}},
    };
    for (const Fall &f : faelle) {
        const std::optional<QDateTime> d = Fremddatum(QString::fromUtf8(f.text));
        ASSERT_EQ(d.has_value(), f.tag.isValid()) << f.text;
        if (d) {
            // Day and time are compared apart, as plain calendar values. In a time zone that skips
            // 02:30 on 31 March 2024, a QDateTime built in local time could shift the hour, and
            // this would show it.
            EXPECT_EQ(d->date(), f.tag) << f.text;
            EXPECT_EQ(d->time(), f.zeit) << f.text;
        }
    }
}

// Characters outside the safe set are dropped, not replaced, and the cut to eight comes after
// that: "Süd-West_1" loses its ü, becomes SD-WEST_1 and then loses the 1.
TEST(Kartexname, TextUpperCaseSafeCharactersAtMostEight) {
    const std::pair<const char *, const char *> faelle[] = {
        {"Leitung Nord", "LEITUNGN"}, {"abc", "ABC"},        {"..\\..\\x", "X"},
        {"a/b:c*d?", "ABCD"},         {"Süd-West_1", "SD-WEST_"}, {"", ""},
    };
    for (const auto &[text, name] : faelle)
        EXPECT_EQ(Kartexname_Text(QString::fromUtf8(text)), QString::fromUtf8(name)) << text;
}

// Tabs separate the fields and a newline ends each row; a tab, newline, return or backslash inside
// a field arrives as a backslash pair. The marker \N for Null becomes an empty text, so Null and
// empty cannot be told apart afterwards.
TEST(Mdbausgabe, RowsWithEscapesAndNull) {
    Fremdzeilen z;
    QString fehler;
    ASSERT_TRUE(Lies_Mdbausgabe(QByteArray("a\\tb\tx\\\\y\t\\N\n"
                                           "O'Brien \xc3\xbc\t1\\n2\\r\t\n"),
                                3, &z, &fehler))
        << fehler.toStdString();
    ASSERT_EQ(z.size(), 2u);
    EXPECT_EQ(z[0], QStringList({"a\tb", "x\\y", ""}));
    EXPECT_EQ(z[1], QStringList({QString::fromUtf8("O'Brien ü"), "1\n2\r", ""}));
    // No output at all is a valid table without rows. z still holds the two rows from above, so
    // this also shows that the call discards old content.
    ASSERT_TRUE(Lies_Mdbausgabe(QByteArray(), 3, &z, &fehler));
    EXPECT_TRUE(z.empty());
}

TEST(Mdbausgabe, DamagedOutputIsRefused) {
    const char *faelle[] = {
        "a\tb\n",                 // too few fields
        "a\tb\tc\td\n",           // too many
        "a\tb\tc",                // last line not ended
        "a\\x\tb\tc\n",           // unknown escape
        "a\tb\tc\\\n",            // backslash at the end of a field
        "a\t\xff\xfe\tc\n",       // no UTF-8
        "a\tb\tc\n\n",            // an empty line is a row of one field
    };
    for (const char *f : faelle) {
        Fremdzeilen z;
        QString fehler;
        EXPECT_FALSE(Lies_Mdbausgabe(QByteArray(f), 3, &z, &fehler)) << f;
        EXPECT_FALSE(fehler.isEmpty()) << f;
        // In the last case the first line is a valid row and only the second is wrong; rows read
        // before the damage must not be handed out either.
        EXPECT_TRUE(z.empty()) << f;
    }
}

// Random bytes and random recombinations of valid lines: every answer is
// either rows of exactly the asked width or a refusal with a reason.
TEST(Mdbausgabe, FuzzedLinesNeverGiveRowsOfAnotherWidth) {
    // The fixed seed makes each run try the same inputs, so a failure can be repeated.
    QRandomGenerator zufall(4711);
    // Pieces of the format itself, including the lone first byte of a two-byte character, which is
    // broken UTF-8 unless a fitting byte happens to follow.
    const QByteArray teile[] = {"\t", "\n", "\\", "\\N", "\\t", "a", "\xc3\xbc", "\xc3", "0"};
    for (int lauf = 0; lauf < 3000; ++lauf) {
        QByteArray b;
        const int n = int(zufall.bounded(40));
        for (int i = 0; i < n; ++i) {
            // One step in four adds a random byte, the others a piece from the list; purely random
            // bytes would hardly ever form an accepted row.
            if (zufall.bounded(4) == 0)
                b.append(char(zufall.bounded(256)));
            else
                b.append(teile[zufall.bounded(int(std::size(teile)))]);
        }
        Fremdzeilen z;
        QString fehler;
        const int spalten = 1 + int(zufall.bounded(5));
        if (Lies_Mdbausgabe(b, spalten, &z, &fehler)) {
            // An escaped newline consists of a backslash and the letter n, so a real newline byte
            // can only end a row, and counting those bytes gives the number of rows.
            EXPECT_EQ(qsizetype(z.size()), b.count('\n'));
            for (const QStringList &r : z)
                ASSERT_EQ(r.size(), spalten);
        } else {
            EXPECT_TRUE(z.empty());
            EXPECT_FALSE(fehler.isEmpty());
        }
    }
}

TEST(SpeicherLeser, ColumnsByNameInTheAskedOrderAndMissingOnesRefused) {
    // The stored columns have another order, another case and one column too many, and the second
    // row lacks its last two cells. The reader has to match names without regard to case and fill
    // missing cells with empty texts.
    SpeicherLeser l;
    l.tabelle("Mess", {"ORT", "msnumm", "INV_OBJ", "BEZEICH", "X"},
              {{"Weg", "1", "A", "P", "-"}, {"", "2", "A"}});
    Fremdzeilen z;
    QString fehler;
    ASSERT_TRUE(l.lesen("MESS", kMessSpalten, &z, &fehler));
    ASSERT_EQ(z.size(), 2u);
    EXPECT_EQ(z[0], QStringList({"A", "1", "P", "Weg"}));
    EXPECT_EQ(z[1], QStringList({"A", "2", "", ""}));
    EXPECT_FALSE(l.lesen("MESS", {"INV_OBJ", "DAT"}, &z, &fehler));
    EXPECT_TRUE(fehler.contains("DAT"));
    EXPECT_FALSE(l.lesen("POTMESS", kPotmessSpalten, &z, &fehler));
    EXPECT_TRUE(fehler.contains("POTMESS"));
    // The read refused for the missing column DAT counts as well, so the counter tells attempts on
    // a table, not successes.
    EXPECT_EQ(l.lesungen("mess"), 2);
}

TEST(Fremdplan, PointsSortedValuesGroupedAndOrderedByDate) {
    // Three rows lack an object or a number, counting a blank object as missing, and make up
    // ohneSchluessel. The other five become points, with a and A treated as one object.
    const Fremdzeilen mess = {
        {"b", "2", "P", "Weg"}, {"", "9", "P", ""},   {"A", "10", "S", ""},
        {"a", "1", "P", ""},    {"B", "", "P", ""},   {"B", "1", "P", ""},
        {"a", "1", "P", "2x"},  {" ", "3", "P", ""},
    };
    // Only a readable date and a readable fourth column make a value; an unreadable fifth column
    // merely leaves kan1A empty. Of the five rows for A/1 two remain, and the row for Z is dropped
    // because MESS has no such point.
    const Fremdzeilen potmess = {
        {"A", "1", "2003-03-14 10:20:00", "850", "920"},
        {"a", "1", "2001-01-01 00:00:00", "800,5", ""},
        {"A", "1", "kein Datum", "850", "920"},
        {"A", "1", "2002-01-01 00:00:00", "", "920"},
        {"A", "1", "2002-06-01 00:00:00", "x", "920"},
        {"B", "2", "1925-05-05 08:00:00", "1000", "y"},
        {"Z", "1", "2002-01-01 00:00:00", "850", "920"},
    };
    const FremdPlan plan = Plane_Fremdimport(mess, potmess);
    EXPECT_EQ(plan.ohneSchluessel, 3);
    QStringList reihe;
    for (const FremdPunkt &p : plan.punkte)
        reihe << p.objekt + "/" + p.nummer + "/" + p.ort;
    EXPECT_EQ(reihe, QStringList({"a/1/", "a/1/2x", "A/10/", "B/1/", "b/2/Weg"}));

    const std::vector<FremdWert> &a1 = plan.werte(plan.punkte[0]);
    ASSERT_EQ(a1.size(), 2u);
    EXPECT_EQ(a1[0].tag, QDate(2001, 1, 1));
    // Values are divided by 1000 and negated: "800,5" becomes -0.8005.
    EXPECT_DOUBLE_EQ(a1[0].kan1E, -0.8005);
    EXPECT_FALSE(a1[0].kan1A.has_value());
    EXPECT_EQ(a1[1].tag, QDate(2003, 3, 14));
    EXPECT_DOUBLE_EQ(a1[1].kan1E, -0.85);
    EXPECT_DOUBLE_EQ(*a1[1].kan1A, -0.92);
    EXPECT_EQ(&plan.werte(plan.punkte[1]), &a1);  // the same point listed twice

    // The point is written "b" in MESS and "B" in POTMESS, so the values are found without regard
    // to case.
    const std::vector<FremdWert> &b2 = plan.werte(plan.punkte[4]);
    ASSERT_EQ(b2.size(), 1u);
    EXPECT_EQ(b2[0].tag, QDate(1925, 5, 5));
    EXPECT_DOUBLE_EQ(b2[0].kan1E, -1.0);
    EXPECT_FALSE(b2[0].kan1A.has_value());
    // A/10 has no row in POTMESS; asking for its values gives an empty list, not an error.
    EXPECT_TRUE(plan.werte(plan.punkte[2]).empty());
}

}  // namespace

// What a cell shows: display texts, colours, tips and unbound values, each
// a table of (view, roles, row, options -> answer), under a comma and a
// point decimal separator.
#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>

#include <map>

#include "decoding/LKS.h"
#include "sitedb/Lookups.h"
#include "sitedb/Sensoren.h"
#include "sitedb/Typen.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/TestViewBuilders.h"
#include "views/engine/CellRules.h"
#include "views/engine/Pictures.h"
#include "views/engine/ViewBuilders.h"

using namespace views;

namespace {

// A row of the table: cell values by column, display texts by column (where
// a test gives them; else the engine's formatting) and the fields of the
// query's result.
struct Zeile : RowRef {
    std::map<int, QVariant> werte;
    // An entry wins over formatting even when its string is empty, so a test can fix the displayed
    // text without building the value behind it.
    std::map<int, QString> texte;
    QVariantMap felder;
    // Borrowed, not owned: the context must outlive the calls made on this row. When it is null,
    // text() falls back to the plain string of the value.
    const CellKontext *k = nullptr;

    int row() const override { return 0; }
    bool isNewRow() const override { return false; }
    QVariant value(int col) const override {
        auto it = werte.find(col);
        return it == werte.end() ? QVariant() : it->second;
    }
    // Passing *this on lets the formatter read neighbouring cells and fields, on which a serial or
    // an off current depends.
    QString text(int col) const override {
        auto it = texte.find(col);
        if (it != texte.end())
            return it->second;
        return k ? Grid_FormatText(*k, *this, col, value(col)) : value(col).toString();
    }
    // QVariantMap keys are case-sensitive, so find() would miss "datum" for "Datum"; hence the
    // linear search. A missing field and an empty one both give an invalid QVariant, and
    // hasField() tells them apart.
    QVariant field(const QString &name) const override {
        for (auto it = felder.begin(); it != felder.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        return QVariant();
    }
    bool hasField(const QString &name) const override {
        for (auto it = felder.begin(); it != felder.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
};

using Rollen = std::vector<std::pair<Role, int>>;

// setzePalette() fills just the cell palette, so the three text colours are set by hand. Roles not
// listed keep kNoColumn from the fresh ViewState. A maxColors of 256 is below the bound of 1024
// and selects the palette for few colours.
ViewState ansicht(int typ, int modus, const Rollen &rollen, int maxColors = 9999) {
    ViewState st;
    st.GridTyp = typ;
    st.GridModus = modus;
    st.setzePalette(maxColors);
    st.Farbe_Ein = QColor(0, 0, 192);
    st.Farbe_Aus = QColor(192, 0, 0);
    st.Farbe_Diff = QColor(0, 128, 0);
    for (const auto &[r, c] : rollen)
        st.roles[static_cast<int>(r)] = c;
    return st;
}

// The expected text with the locale's decimal separator for ".".
QString sep(const char *t) {
    // Reads the default locale at the moment of the call, so it belongs inside a test body, after
    // SetUp() has run. It replaces every dot: "0.60 A" becomes "0,60 A" for de_DE.
    QString s = QString::fromUtf8(t);
    return s.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

class CellRulesTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        // QLocale() without arguments takes this default, which is how the test parameter reaches
        // sep() and the formatting under test.
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
        sensorKanalFlags().leeren();
        TypTabelle_Leeren();
        TypTabelle_Standard();
    }
    void TearDown() override {
        // The default locale is process-wide, so it is put back to C for tests that do not use
        // this fixture, such as the picture test below.
        QLocale::setDefault(QLocale::c());
        sensorKanalFlags().leeren();
    }
};

// ---------------------------------------------------------------------------
// Display texts

struct TextFall {
    const char *name;
    int typ, modus;
    Rollen rollen;
    int col;
    QVariant wert;
    std::map<int, QVariant> andere;  // other cells of the row
    QVariantMap felder;
    bool runden;
    const char *erwartet;  // "." is the locale's separator
};

TEST_P(CellRulesTest, DisplayTexts) {
    // 4711 carries both flags and 815 just the doubled one, which shows the precedence: with the
    // Dualix flag set the doubled column is ignored, so 4711 with DX_B 0 and VD -1 ends in A and
    // not in X.
    sensorKanalFlags().bSensorDualix.set(4711, true);
    sensorKanalFlags().bSensorVD.set(4711, true);
    sensorKanalFlags().bSensorVD.set(815, true);
    // Just the ends of the channel run are named, yet columns 2 to 5 are expected to be formatted
    // as raw readings too. The last decimal digit modulo 4 gives the range code: 200006 has digit
    // 6, so code 2, and reads "2.00 V "; 12348 has digit 8, so code 0, and its 123.48 mV round to
    // "123.5 mV ". Code 0 counts hundredths of a millivolt and is over from 100000; code 3 means
    // over range whatever the number.
    const Rollen roh{{Role::Datum, 0}, {Role::Kan1E, 1}, {Role::Kan2AC, 6},
                     {Role::MikE, 7},  {Role::MikD, 9},  {Role::DX, 10}};
    // Clock deviations are stored so that (value - 56) * 10 gives ms: 68 is + 120 ms, 50 is - 60
    // ms, and 0 means no value. A Takt cell of 128 or 130 adds the G to DCF columns but not to the
    // radio count. Battery numbers above 1000 are millivolts; 300 and 1000 both fit 0.0115 * n +
    // 0.23 volts, so 1000 reads 11.73 V and 1001 reads 1.00 V.
    const Rollen status{{Role::DCFOK, 1},      {Role::DCFKO, 2},  {Role::DCFDiffMax, 3},
                        {Role::DCFDiffMin, 4}, {Role::FunkOK, 5}, {Role::Batterie, 6},
                        {Role::Temperatur, 7}, {Role::Takt, 8}};
    // The sensor cell's own 9 is not displayed; the text comes from SerialHidden, filled with
    // zeros to four digits and with blanks to seven characters before the mark. The symbol is 3, 5
    // or 8 for LA and LAF and 4, 6 or 7 for P, going from no sensor over a small serial to a large
    // one.
    const Rollen maske{{Role::Sensor, 2}, {Role::SerialHidden, 4}, {Role::DX_B, 5}, {Role::VD, 6},
                       {Role::RRohr, 7},  {Role::Sym, 1},          {Role::Typ, 8}};
    // Here the sensor cell holds the serial itself, and the B comes from the query field DX_B
    // instead of a column. 31000 shows no mark because no flag was set for it, not because of its
    // size. LAA gets symbol 4 as P does, though its name begins with LA.
    const Rollen korr{{Role::Kan1F, 1},  {Role::MikF, 2}, {Role::Kan1K, 3}, {Role::MikK, 4},
                      {Role::Sensor, 5}, {Role::Sym, 6},  {Role::Typ, 7}};
    // The on current picks the unit for both columns: an off current of 20 beside an on current of
    // 150 reads "0.02 A". The sign does not matter, as -99.99 becomes "-0.10 A" while 50 stays in
    // mA.
    const Rollen grenz{{Role::Kan1A, 1}, {Role::StromE, 2}, {Role::StromA, 3}};
    // Clocking joins the cell with two fields: 10, TaktAus 50 and TaktDiff 5 give "10/50 +5". The
    // plus is fixed text, so a shift of -3 reads "+-3". A set NA cell raises clock mode 2 to 4.
    const Rollen pgm{{Role::Sensor, 1},   {Role::Diagnose, 2}, {Role::DX_bIsDefB, 3},
                     {Role::RegAktiv, 4}, {Role::RegSend, 5},  {Role::TaktEin, 6},
                     {Role::Takt, 7},     {Role::NA, 8}};
    // Remaining thickness is (value - 1.5) * 100 percent: 2.0 gives 50%, 2.508 rounds to 101%, and
    // 1.49 leaves the cell empty. A current of 0.0016 keeps a third decimal, since two would show
    // zero; -0.0004 is zero even then and loses its sign.
    const Rollen mess{{Role::StromE, 1},    {Role::StromA, 2}, {Role::Res, 3}, {Role::Korrosion, 4},
                      {Role::Restdicke, 5}, {Role::Sym, 6},    {Role::Typ, 7}, {Role::Takt, 8}};
    const QVariantMap juni{{"Datum", "2001-06-01 00:00:00"}};
    // Trailing blanks in the expected texts count, as the comparison is exact. For the Dualix
    // channel 64 marks its presence and a further 32 makes it B: 96 gives B, 64 gives A, 32 alone
    // nothing. Column 0 holds the date that decides whether this is shown. Clock codes depend on
    // the view: 6 is "Offen" in views 11 and 16 but "Dauer" in view 21.
    const std::vector<TextFall> faelle = {
        // raw readings: range codes 0 to 3, and last digits 5 to 9
        {"code 0", 10, 1, roh, 1, 85000, {}, {}, false, "850.0 mV "},
        {"code 0 rounded", 10, 1, roh, 1, 85000, {}, {}, true, "850 mV "},
        {"code 0 negative", 10, 1, roh, 2, -85000, {}, {}, false, "-850.0 mV "},
        {"code 0 top", 10, 1, roh, 3, 99990, {}, {}, false, "999.9 mV "},
        {"code 0 over", 10, 1, roh, 4, 100000, {}, {}, false, "Over "},
        {"code 1", 10, 1, roh, 5, 500001, {}, {}, false, "5.000 V "},
        {"code 1 rounded", 10, 1, roh, 5, 500001, {}, {}, true, "5.00 V "},
        {"code 1 over", 10, 1, roh, 5, 999999 + 2, {}, {}, false, "Over "},
        {"code 2", 10, 1, roh, 6, 15000002, {}, {}, false, "150.00 V "},
        {"code 2 rounded", 10, 1, roh, 6, 15000002, {}, {}, true, "150.0 V "},
        {"code 3", 10, 1, roh, 1, -4713, {}, {}, false, "Over "},
        {"digit 5 is code 1", 10, 1, roh, 1, 1234565, {}, {}, false, "Over "},
        {"digit 5 small", 10, 1, roh, 1, 200005, {}, {}, false, "2.000 V "},
        {"digit 6 is code 2", 10, 1, roh, 1, 200006, {}, {}, false, "2.00 V "},
        {"digit 7 is code 3", 10, 1, roh, 1, 17, {}, {}, false, "Over "},
        {"digit 8 is code 0", 10, 1, roh, 1, 12348, {}, {}, false, "123.5 mV "},
        {"digit 9 is code 1", 10, 1, roh, 1, -300009, {}, {}, false, "-3.000 V "},
        {"micro-volt", 10, 1, roh, 7, 99999, {}, {}, false, "99999 "},
        {"micro-volt over", 10, 1, roh, 9, -100000, {}, {}, false, "Over "},
        {"raw empty", 10, 1, roh, 1, QVariant(), {}, {}, false, ""},
        // Dualix channel around the 31.05.2001 cut-off
        {"DX B", 10, 1, roh, 10, 96, {{0, "2001-06-01 00:00:00"}}, {}, false, "B"},
        {"DX A", 10, 1, roh, 10, 64, {{0, "2001-06-01 00:00:00"}}, {}, false, "A"},
        {"DX none", 10, 1, roh, 10, 32, {{0, "2001-06-01 00:00:00"}}, {}, false, ""},
        {"DX on cut-off", 10, 1, roh, 10, 96, {{0, "2001-05-31 00:00:00"}}, {}, false, "B"},
        {"DX before", 10, 1, roh, 10, 96, {{0, "2001-05-30 23:59:59"}}, {}, false, ""},
        // statistics
        {"DCF +", 11, 1, status, 3, 68, {}, {}, false, "+ 120 ms "},
        {"DCF -", 11, 1, status, 4, 50, {}, {}, false, "- 60 ms "},
        {"DCF 0", 11, 1, status, 3, 56, {}, {}, false, "0 ms "},
        {"DCF none", 11, 1, status, 3, 0, {}, {}, false, ""},
        {"DCF GPS", 11, 1, status, 3, 68, {{8, 130}}, {}, false, "+ 120 ms  G"},
        {"DCF_OK over 14", 11, 1, status, 1, 15, {}, {}, false, "> 14 "},
        {"DCF_OK 14 GPS", 11, 1, status, 1, 14, {{8, 128}}, {}, false, "14  G"},
        {"Funk_OK no GPS", 11, 1, status, 5, 9, {{8, 130}}, {}, false, "9 "},
        {"battery mV", 11, 1, status, 6, 3600, {}, {}, false, "3.60 V "},
        {"battery 1001", 11, 1, status, 6, 1001, {}, {}, false, "1.00 V "},
        {"battery count 1000", 11, 1, status, 6, 1000, {}, {}, false, "11.73 V "},
        {"battery count 300", 20, 5, status, 6, 300, {}, {}, false, "3.68 V "},
        {"temperature", 11, 1, status, 7, 215, {}, {}, false, "21.5  "},
        {"temperature below 0", 11, 1, status, 7, -35, {}, {}, false, "-3.5  "},
        {"clock 6 status", 11, 1, status, 8, 6, {}, {}, false, "Offen"},
        {"clock 1 status", 19, 5, status, 8, 1, {}, {}, false, "Mess"},
        {"clock 3 status", 11, 1, status, 8, 3, {}, {}, false, "Dauer NA"},
        {"clock 6 continuous", 21, 5, {{Role::Takt, 1}}, 1, 6, {}, {}, false, "Dauer"},
        {"clock 1 continuous", 21, 5, {{Role::Takt, 1}}, 1, 1, {}, {}, false, ""},
        {"clock 5 continuous", 21, 5, {{Role::Takt, 1}}, 1, 5, {}, {}, false, "Offen"},
        {"clock 6 limits", 16, 5, mess, 8, 6, {}, {}, false, "Offen"},
        {"clock 7 limits", 15, 5, mess, 8, 7, {}, {}, false, "Dauer NA"},
        // serials in the mask data view
        {"serial 123", 3, 0, maske, 2, 9, {{4, 123}}, {}, false, "   0123"},
        {"serial 20001", 3, 0, maske, 2, 9, {{4, 20001}}, {}, false, "  20001"},
        {"serial six digits", 3, 0, maske, 2, 9, {{4, 123456}}, {}, false, " 123456"},
        {"no sensor", 3, 0, maske, 2, QVariant(), {{4, 0}}, {}, false, ""},
        {"serial B", 3, 0, maske, 2, 9, {{4, 4711}, {5, -1}, {6, 0}}, {}, false, "   4711B"},
        {"serial A", 3, 0, maske, 2, 9, {{4, 4711}, {5, 0}, {6, -1}}, {}, false, "   4711A"},
        {"serial X", 3, 0, maske, 2, 9, {{4, 815}, {6, -1}}, {}, false, "   0815X"},
        {"serial N", 3, 0, maske, 2, 9, {{4, 815}, {6, 0}}, {}, false, "   0815N"},
        {"RRohr", 3, 0, maske, 7, 1.5, {}, {}, false, "1.500  "},
        {"RRohr empty", 3, 0, maske, 7, QVariant(), {}, {}, false, ""},
        {"symbol LA none", 3, 0, maske, 1, QVariant(), {{8, "LA"}}, {}, false, "3"},
        {"symbol TP none", 3, 0, maske, 1, QVariant(), {{8, "P"}}, {}, false, "4"},
        {"symbol LA small", 3, 0, maske, 1, 9, {{8, "LA"}, {4, 123}}, {}, false, "5"},
        {"symbol TP small", 3, 0, maske, 1, 9, {{8, "P"}, {4, 123}}, {}, false, "6"},
        {"symbol TP large", 3, 0, maske, 1, 9, {{8, "P"}, {4, 19999}}, {}, false, "7"},
        {"symbol LA large", 3, 0, maske, 1, 9, {{8, "LAF"}, {4, 20001}}, {}, false, "8"},
        {"symbol LAA", 4, 0, korr, 6, QVariant(), {{7, "LAA"}}, {}, false, "4"},
        // corrections
        {"factor 0", 4, 0, korr, 1, 0, {}, {}, false, ""},
        {"factor word", 4, 0, korr, 1, "x", {}, {}, false, ""},
        {"factor empty", 4, 0, korr, 1, QVariant(), {}, {}, false, ""},
        {"factor large", 4, 0, korr, 1, 100000, {}, {}, false, "100000.000  "},
        {"micro factor", 4, 0, korr, 2, 0.5, {}, {}, false, "0.50000  "},
        {"constant", 4, 0, korr, 3, 1.234, {}, {}, false, "1.23  "},
        {"constant 0", 4, 0, korr, 3, 0, {}, {}, false, ""},
        {"micro constant", 4, 0, korr, 4, 12.5, {}, {}, false, "13"},
        {"sensor column", 4, 0, korr, 5, 7, {}, {}, false, "   0007"},
        {"sensor column B", 4, 0, korr, 5, 4711, {}, {{"DX_B", -1}}, false, "   4711B"},
        {"no flags past 30999", 4, 0, korr, 5, 31000, {}, {}, false, "  31000"},
        // limits
        {"limit rounded", 5, 0, grenz, 1, -0.85, {}, {}, true, "-0.85"},
        {"limit", 5, 0, grenz, 1, -0.85, {}, {}, false, "-0.850"},
        {"limit empty", 5, 0, grenz, 1, QVariant(), {}, {}, false, ""},
        {"limit current mA", 5, 0, grenz, 2, 50, {}, {}, false, "50.00 "},
        {"limit current A", 5, 0, grenz, 2, -99.99, {}, {}, false, "-0.10 A"},
        {"limit off current by on", 5, 0, grenz, 3, 20, {{2, 150}}, {}, false, "0.02 A"},
        // programming state
        {"diagnosis B", 6, 0, pgm, 2, 2, {{1, 4711}, {3, -1}}, {}, false, "5/60B"},
        {"diagnosis A", 6, 0, pgm, 2, 5, {{1, 4711}, {3, 0}}, {}, false, "120A"},
        {"diagnosis plain", 6, 0, pgm, 2, 7, {{1, 12}}, {}, false, "7"},
        {"diagnosis off", 6, 0, pgm, 2, 0, {{1, 4711}, {3, -1}}, {}, false, ""},
        {"RegMode 5 active", 6, 0, pgm, 4, 5, {}, {}, false, "-1"},
        {"RegMode 5 sent", 6, 0, pgm, 5, 5, {}, {}, false, "-1"},
        {"RegMode 2 active", 6, 0, pgm, 4, 2, {}, {}, false, "0"},
        {"RegMode 2 sent", 13, 1, pgm, 5, 2, {}, {}, false, "0"},
        {"RegMode 0", 6, 0, pgm, 4, 0, {}, {}, false, "0"},
        {"clocking", 6, 0, pgm, 6, 10, {}, {{"TaktAus", 50}, {"TaktDiff", 5}}, false, "10/50 +5"},
        {"clocking TaktDiff -3",
         6,
         0,
         pgm,
         6,
         10,
         {},
         {{"TaktAus", 50}, {"TaktDiff", -3}},
         false,
         "10/50 +-3"},
        {"clocking no shift", 13, 1, pgm, 6, 10, {}, {{"TaktAus", 50}}, false, "10/50"},
        {"clock mode NA", 6, 0, pgm, 7, 2, {{8, -1}}, {}, false, "4"},
        {"clock mode", 6, 0, pgm, 7, 2, {{8, 0}}, {}, false, "2"},
        // measured values
        {"current tiny", 7, 0, mess, 1, 0.0004, {}, {}, false, "0.00 "},
        {"current tiny negative", 7, 0, mess, 1, -0.0004, {}, {}, false, "0.00 "},
        {"current small", 7, 0, mess, 1, 0.0016, {}, {}, false, "0.002 "},
        {"current", 7, 0, mess, 1, 12.346, {}, {}, false, "12.35 "},
        {"current A", 7, 0, mess, 1, 600, {}, {}, false, "0.60 A"},
        {"off current A by on", 7, 0, mess, 2, 3, {{1, 600}}, {}, false, "0.00 A"},
        {"current view 16", 16, 5, mess, 2, 3, {{1, 10}}, {}, false, "3.00 "},
        {"resistance K", 7, 0, mess, 3, 999.99, {}, {}, false, "1.00 K"},
        {"resistance", 7, 0, mess, 3, 999.98, {}, {}, false, "999.98 "},
        {"rate none", 7, 0, mess, 4, 0.95, {}, {}, false, ""},
        {"rate top", 8, 0, mess, 4, 0.9499, {}, {}, false, "> 3000 "},
        {"rate 50", 7, 0, mess, 4, 0.35, {}, {}, false, "50 - 100 "},
        {"rate low", 7, 0, mess, 4, 0.1, {}, {}, false, "< 10 "},
        {"thickness out", 7, 0, mess, 5, 1.49, {}, {}, false, ""},
        {"thickness 101", 7, 0, mess, 5, 2.508, {}, {}, false, "101%"},
        {"thickness 50", 7, 0, mess, 5, 2.0, {}, {}, false, "50%"},
        {"thickness 0", 8, 0, mess, 5, 1.5, {}, {}, false, "0%"},
        {"symbol without serial", 7, 0, mess, 6, 12, {{7, "LA"}}, {}, false, "5"},
        {"symbol no sensor", 7, 0, mess, 6, "", {{7, "LA"}}, {}, false, "3"},
        // views without formatting
        {"view 12", 12, 1, {{Role::Takt, 1}}, 1, 6, {}, {}, false, "6"},
        {"view 7 in sensor context", 7, 1, mess, 1, 600, {}, {}, false, "600"},
    };
    for (const TextFall &f : faelle) {
        const ViewState st = ansicht(f.typ, f.modus, f.rollen);
        CellKontext k{st};
        k.bOptRunden = f.runden;
        Zeile z;
        z.werte = f.andere;
        // Written after the neighbours, so the tested value wins if `andere` names the same
        // column.
        z.werte[f.col] = f.wert;
        z.felder = f.felder;
        EXPECT_EQ(Grid_FormatText(k, z, f.col, f.wert), sep(f.erwartet)) << f.name;
    }
}

// b counts just with dx set, and x just with vd set. dx goes before vd, so at most one letter
// follows the number.
TEST_P(CellRulesTest, SensorNumberFlags) {
    struct {
        const char *serial;
        bool dx, b, vd, x;
        const char *erwartet;
    } faelle[] = {
        {"7", false, false, false, false, "   0007"},
        {"12345", false, false, false, false, "  12345"},
        {"7", true, true, true, true, "   0007B"},
        {"7", true, false, true, true, "   0007A"},
        {"7", false, true, true, true, "   0007X"},
        {"7", false, true, true, false, "   0007N"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(Format_SensorNr(QLatin1String(f.serial), f.dx, f.b, f.vd, f.x),
                  QLatin1String(f.erwartet))
            << f.serial;
}

// The marks of the sensor column come from the caches for every serial: A or
// B for an add-on sensor, N or X for a doubled one.
TEST_P(CellRulesTest, SensorMarksOfEverySerial) {
    const Rollen maske{{Role::Sensor, 2}, {Role::SerialHidden, 4}, {Role::DX_B, 5},
                       {Role::VD_X, 6}};
    const ViewState st = ansicht(3, 0, maske);
    // The serials lie on both sides of 30999/31000 and 99999/100000, so a flag cache that ended at
    // such a bound would lose a mark here.
    const struct {
        qint32 serial;
        const char *text;
    } faelle[] = {{1, "   0001"},      {30999, "  30999"},  {31000, "  31000"}, {99999, "  99999"},
                  {100000, " 100000"}, {123456, " 123456"}, {999999, " 999999"}};
    // Column 2 holds 9 so that the cell counts as having a sensor; the number shown comes from
    // column 4. In the two flag cells -1 means true.
    const auto zelle = [&](qint32 serial, int dxB, int vdX) {
        Zeile z;
        z.werte = {{2, 9}, {4, serial}, {5, dxB}, {6, vdX}};
        return Grid_FormatText(CellKontext{st}, z, 2, 9);
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.serial);
        const QString t = QLatin1String(f.text);
        // Cleared before each kind of flag: a Dualix flag still set would hide the N and X checked
        // below.
        sensorKanalFlags().leeren();
        sensorKanalFlags().bSensorDualix.set(f.serial, true);
        EXPECT_EQ(zelle(f.serial, -1, 0), t + 'B');
        EXPECT_EQ(zelle(f.serial, 0, 0), t + 'A');
        sensorKanalFlags().leeren();
        sensorKanalFlags().bSensorVD.set(f.serial, true);
        EXPECT_EQ(zelle(f.serial, 0, -1), t + 'X');
        EXPECT_EQ(zelle(f.serial, 0, 0), t + 'N');
        // With both flags gone the cells DX_B and VD_X are still set but give no letter: the cache
        // decides whether a mark appears, the cells just which one.
        sensorKanalFlags().leeren();
        EXPECT_EQ(zelle(f.serial, -1, -1), t);
    }
}

// ---------------------------------------------------------------------------
// Colours

struct StilFall {
    const char *name;
    int typ, modus;
    Rollen rollen;
    int col;
    std::map<int, QVariant> werte;
    std::map<int, QString> texte;
    QVariantMap felder;
    int maxColors;
    // No value means that the style must leave this colour unset, which differs from expecting
    // black or white.
    std::optional<QColor> bg, fg;
    bool hide;
};

TEST_P(CellRulesTest, CellColours) {
    // These repeat the numbers of setzePalette() and ansicht(), so a changed palette must be
    // changed here as well. gelb stands for four palette entries of one colour, which these cases
    // cannot tell apart.
    const QColor rot(255, 128, 128), reinrot(255, 0, 0), orange(255, 192, 0), gelb(255, 255, 96),
        gruen(0, 255, 0), schwarz(0, 0, 0), ein(0, 0, 192), aus(192, 0, 0), diff(0, 128, 0);
    const std::nullopt_t nix = std::nullopt;
    // In view 16 the text colour follows the kind of value. On few colours the off value's text
    // turns black on the pure red, while AC keeps its own colour. An empty cell gets neither
    // colour, and column 0 stays plain even with -9.0 far outside the band.
    const Rollen analyse{
        {Role::Kan1E, 1}, {Role::Kan1A, 2}, {Role::Kan1AC, 3}, {Role::Takt, 4}, {Role::StromA, 5}};
    // The _Up field is the numerically lower edge and _Dn the upper one, and both belong to the
    // band: Kan1E stays plain at -2.0 and -1.0. Below the band, at -2.5, it is orange; above it
    // the alarm colour applies.
    const QVariantMap band{{"Kan1E_Up", -2.0}, {"Kan1E_Dn", -1.0}, {"Kan1A_Up", -1.2},
                           {"Kan1A_Dn", -0.9}, {"Kan1AC_Up", 0.0}, {"Kan1AC_Dn", 4.0},
                           {"StromA_Up", 10},  {"StromA_Dn", 20}};
    // The criterion reads the field Kan1A in volts and compares whole millivolts: -0.8496 rounds
    // to -850 and passes, -0.8494 rounds to -849 and is red. Red goes before the QM mark, so QM 2
    // shows yellow just in the first case. An empty Kan1A gets no colour even with QM 2.
    const Rollen werte{{Role::Kan1E, 1}, {Role::Kan1A, 2}, {Role::Res, 3}, {Role::StromD, 4}};
    // On the (value - 56) * 10 ms scale 16 and 96 are -400 and +400 ms and still pass; 15 and 97
    // are red. If the deviation or DCF_OK is 0, the deviation cell is red with its text hidden.
    // Consumption comes as text with a trailing blank, as the unbound column delivers it.
    const Rollen status{{Role::DCFOK, 1},     {Role::DCFDiffMax, 2}, {Role::DCFDiffMin, 3},
                        {Role::FunkOK, 4},    {Role::FunkKO, 5},     {Role::Batterie, 6},
                        {Role::Verbrauch, 7}, {Role::Takt, 8}};
    // The cases fit RegMode as a sum of 1 for waiting, 2 for transferring and 4 for sent: 3 turns
    // the sent cell yellow, while 6 leaves it plain because it contains 4. A diagnosis other than
    // 0 hides the times.
    const Rollen pgm{{Role::RegAktiv, 1}, {Role::RegStart, 2}, {Role::RegSend, 3},
                     {Role::MZeit1, 4},   {Role::Diagnose, 5}, {Role::Takt, 6}};
    // Takes the place of the clock. Day and month of the start are compared without the year:
    // 2019-12-14 counts as today and is green, 2030-12-13 counts as yesterday and is red.
    const QDate heute(2026, 12, 14);
    const QVariantMap skrit850{{"QM", 0}};
    // Empty and 0 are told apart: GSM_bSenden2 of 0 greys the Office 2 text, an empty GSM_bSenden3
    // leaves Office 3 alone. In view 10 the raw reading 13 is red because its last digit is range
    // code 3; 12 has code 2 and stays plain.
    const std::vector<StilFall> faelle = {
        // view 16: band edges, 8-bit display
        {"band lower edge", 16, 5, analyse, 1, {{1, -2.0}}, {}, band, 9999, nix, ein, false},
        {"band upper edge", 16, 5, analyse, 1, {{1, -1.0}}, {}, band, 9999, nix, ein, false},
        {"band below", 16, 5, analyse, 1, {{1, -2.5}}, {}, band, 9999, orange, ein, false},
        {"band above", 16, 5, analyse, 2, {{2, -0.5}}, {}, band, 9999, rot, aus, false},
        {"band above 8 bit",
         16,
         5,
         analyse,
         2,
         {{2, -0.5}},
         {},
         band,
         256,
         reinrot,
         schwarz,
         false},
        {"AC keeps its colour 8 bit",
         16,
         5,
         analyse,
         3,
         {{3, 5.0}},
         {},
         band,
         256,
         reinrot,
         diff,
         false},
        {"current band", 16, 5, analyse, 5, {{5, 25}}, {}, band, 9999, rot, aus, false},
        {"empty text", 16, 5, analyse, 1, {{1, QVariant()}}, {}, band, 9999, nix, nix, false},
        {"column 0", 16, 5, {{Role::Kan1E, 0}}, 0, {{0, -9.0}}, {}, band, 9999, nix, nix, false},
        {"clock Dauer", 16, 5, analyse, 4, {}, {{4, "Dauer"}}, {}, 9999, gelb, nix, false},
        {"clock Offen", 16, 5, analyse, 4, {}, {{4, "Offen"}}, {}, 9999, rot, nix, false},
        {"clock Mess", 16, 5, analyse, 4, {}, {{4, "Mess"}}, {}, 9999, nix, nix, false},
        // view 15
        {"level 1 edge", 15, 5, {{Role::Kan1A, 1}}, 1, {{1, -0.85}}, {}, {}, 9999, nix, aus, false},
        {"level 1 above",
         15,
         5,
         {{Role::Kan1A, 1}},
         1,
         {{1, -0.84}},
         {},
         {},
         9999,
         rot,
         aus,
         false},
        {"level 1 8 bit",
         15,
         5,
         {{Role::Kan1A, 1}},
         1,
         {{1, -0.84}},
         {},
         {},
         256,
         reinrot,
         schwarz,
         false},
        // views 7/8 with a protection criterion of 850 mV
        {"criterion -850",
         7,
         0,
         werte,
         2,
         {},
         {},
         {{"QM", 0}, {"Kan1A", -0.8496}},
         9999,
         nix,
         nix,
         false},
        {"criterion -849",
         7,
         0,
         werte,
         2,
         {},
         {},
         {{"QM", 0}, {"Kan1A", -0.8494}},
         9999,
         rot,
         nix,
         false},
        {"criterion before QM",
         8,
         0,
         werte,
         2,
         {},
         {},
         {{"QM", 2}, {"Kan1A", -0.8494}},
         9999,
         rot,
         nix,
         false},
        {"QM off value",
         7,
         0,
         werte,
         2,
         {},
         {},
         {{"QM", 2}, {"Kan1A", -0.8496}},
         9999,
         gelb,
         nix,
         false},
        {"empty Kan1A",
         7,
         0,
         werte,
         2,
         {},
         {},
         {{"QM", 2}, {"Kan1A", QVariant()}},
         9999,
         nix,
         nix,
         false},
        {"QM on value", 7, 0, werte, 1, {}, {}, {{"QM", 1}}, 9999, gelb, nix, false},
        {"QM resistance view 8", 8, 0, werte, 3, {}, {}, {{"QM", 16}}, 9999, nix, nix, false},
        {"QM current", 7, 0, werte, 4, {}, {}, {{"QM", 32}}, 9999, gelb, nix, false},
        {"no QM field", 7, 0, werte, 1, {}, {}, {}, 9999, nix, nix, false},
        // views 11/19: clock deviations, radio, battery
        {"DCF 15", 11, 1, status, 2, {{1, 3}, {2, 15}}, {}, {}, 9999, rot, nix, false},
        {"DCF 16", 11, 1, status, 2, {{1, 3}, {2, 16}}, {}, {}, 9999, nix, nix, false},
        {"DCF 96", 19, 5, status, 3, {{1, 3}, {3, 96}}, {}, {}, 9999, nix, nix, false},
        {"DCF 97", 19, 5, status, 3, {{1, 3}, {3, 97}}, {}, {}, 9999, rot, nix, false},
        {"DCF 0", 11, 1, status, 2, {{1, 3}, {2, 0}}, {}, {}, 9999, rot, nix, true},
        {"DCF_OK 0", 11, 1, status, 2, {{1, 0}, {2, 60}}, {}, {}, 9999, rot, nix, true},
        {"DCF_OK cell 0", 11, 1, status, 1, {{1, 0}}, {}, {}, 9999, rot, nix, false},
        {"radio equal", 11, 1, status, 4, {{4, 5}, {5, 5}}, {}, {}, 9999, nix, nix, false},
        {"radio less", 11, 1, status, 4, {{4, 4}, {5, 5}}, {}, {}, 9999, rot, nix, false},
        {"radio failures", 11, 1, status, 5, {{5, 1}}, {}, {}, 9999, gelb, nix, false},
        {"radio view 20", 20, 5, status, 5, {{5, 1}}, {}, {}, 9999, nix, nix, false},
        {"battery low", 20, 5, status, 6, {{6, 6479}}, {}, {}, 9999, gelb, nix, false},
        {"battery ok", 11, 1, status, 6, {{6, 6480}}, {}, {}, 9999, nix, nix, false},
        {"consumption", 11, 1, status, 7, {{7, "10501 "}}, {}, {}, 9999, gelb, nix, false},
        {"consumption ok", 20, 5, status, 7, {{7, "10500 "}}, {}, {}, 9999, nix, nix, false},
        // views 6/13: registration with the clock fixed on 14.12.2026
        {"start today",
         6,
         0,
         pgm,
         2,
         {{2, "2019-12-14"}},
         {},
         {{"RegMode", 1}},
         9999,
         gruen,
         nix,
         false},
        {"start yesterday",
         13,
         1,
         pgm,
         1,
         {{2, "2030-12-13 00:00:00"}},
         {},
         {{"RegMode", 1}},
         9999,
         rot,
         nix,
         false},
        {"start not waiting",
         6,
         0,
         pgm,
         1,
         {{2, "2026-12-13"}},
         {},
         {{"RegMode", 4}},
         9999,
         nix,
         nix,
         false},
        {"start hidden",
         6,
         0,
         pgm,
         2,
         {{2, "2026-12-13"}},
         {},
         {{"RegMode", 0}},
         9999,
         nix,
         nix,
         true},
        {"start transferring",
         6,
         0,
         pgm,
         2,
         {{2, "2026-12-13"}},
         {},
         {{"RegMode", 2}},
         9999,
         gelb,
         nix,
         false},
        {"sent transferring", 6, 0, pgm, 3, {}, {}, {{"RegMode", 3}}, 9999, gelb, nix, false},
        {"sent", 6, 0, pgm, 3, {}, {}, {{"RegMode", 6}}, 9999, nix, nix, false},
        {"times in diagnosis", 6, 0, pgm, 4, {{5, 2}}, {}, {}, 9999, nix, nix, true},
        {"times", 6, 0, pgm, 4, {{5, 0}}, {}, {}, 9999, nix, nix, false},
        {"clock NA", 13, 1, pgm, 6, {}, {{6, "Dauer NA"}}, {}, 9999, gelb, nix, false},
        // view 12, 10, 9
        {"Office 2 off",
         12,
         1,
         {{Role::Ziel2, 1}},
         1,
         {},
         {},
         {{"GSM_bSenden2", 0}},
         9999,
         nix,
         kFarbeGrauText,
         false},
        {"Office 2 on",
         12,
         1,
         {{Role::Ziel2, 1}},
         1,
         {},
         {},
         {{"GSM_bSenden2", -1}},
         9999,
         nix,
         nix,
         false},
        {"Office 3 empty",
         12,
         1,
         {{Role::Ziel3, 1}},
         1,
         {},
         {},
         {{"GSM_bSenden3", QVariant()}},
         9999,
         nix,
         nix,
         false},
        {"mains missing",
         12,
         1,
         {{Role::Netz, 1}},
         1,
         {},
         {},
         {{"Netz", 0}, {"NetzSoll", -1}},
         9999,
         rot,
         nix,
         false},
        {"over range",
         10,
         1,
         {{Role::Kan1E, 1}, {Role::Kan2AC, 6}},
         1,
         {{1, 13}},
         {},
         {},
         9999,
         rot,
         nix,
         false},
        {"in range",
         10,
         1,
         {{Role::Kan1E, 1}, {Role::Kan2AC, 6}},
         1,
         {{1, 12}},
         {},
         {},
         9999,
         nix,
         nix,
         false},
        {"watchdog error",
         9,
         0,
         {{Role::Watchdog, 1}},
         1,
         {{1, "FEHLER"}},
         {},
         {},
         9999,
         nix,
         kFarbeWatchFehler,
         false},
        {"watchdog ok",
         9,
         0,
         {{Role::Watchdog, 1}},
         1,
         {{1, "OK"}},
         {},
         {},
         9999,
         nix,
         kFarbeWatchOK,
         false},
        {"no colours in view 5",
         5,
         0,
         {{Role::Kan1A, 1}},
         1,
         {{1, 5}},
         {},
         {},
         9999,
         nix,
         nix,
         false},
    };
    for (const StilFall &f : faelle) {
        const ViewState st = ansicht(f.typ, f.modus, f.rollen, f.maxColors);
        CellKontext k{st};
        k.skrit = QStringLiteral("850");
        k.heute = heute;
        Zeile z;
        z.werte = f.werte;
        z.texte = f.texte;
        z.felder = f.felder;
        // Needed for cases that give no text: without the context text() would return the raw
        // string, and a rule that goes by the display would judge something the user does not see.
        z.k = &k;
        const CellStyle s = Grid_FetchCellStyle(k, z, f.col);
        EXPECT_EQ(s.background, f.bg) << f.name;
        EXPECT_EQ(s.foreground, f.fg) << f.name;
        EXPECT_EQ(s.hideText, f.hide) << f.name;
    }
}

// A context made without a date judges the registration start by the
// program's clock, as it stands when the cell is asked.
TEST_P(CellRulesTest, RegistrationStartByTheProgramsClock) {
    const ViewState st = ansicht(6, 0, {{Role::RegAktiv, 1}, {Role::RegStart, 2}});
    Zeile z;
    // The year lies behind the clock's, which does not matter: the same cell is green on the 14th
    // and red on the 15th.
    z.werte = {{2, "2019-12-14"}};
    z.felder = {{"RegMode", 1}};
    const struct {
        QDate heute;
        QColor farbe;
    } faelle[] = {{QDate(2026, 12, 14), QColor(0, 255, 0)},
                  {QDate(2026, 12, 15), QColor(255, 128, 128)}};
    for (const auto &f : faelle) {
        // Has to be in force while the style is fetched, since the context below gets no date of
        // its own. One minute before midnight shows that the time of day does not make today's
        // start late.
        const testsupport::ScopedNow jetzt(QDateTime(f.heute, QTime(23, 59)));
        const CellKontext k{st};
        z.k = &k;
        EXPECT_EQ(Grid_FetchCellStyle(k, z, 2).background, f.farbe)
            << f.heute.toString().toStdString();
    }
}

TEST_P(CellRulesTest, CriterionNeedsAnObjectCriterionAndTypePictureNeedsAText) {
    const ViewState st = ansicht(7, 0, {{Role::Kan1A, 1}});
    CellKontext k{st};
    Zeile z;
    // -0.5 would fail a criterion of 850 mV, but this context has none, so nothing turns red. The
    // QM mark set next works without one.
    z.felder = {{"QM", 0}, {"Kan1A", -0.5}};
    EXPECT_FALSE(Grid_FetchCellStyle(k, z, 1).background);
    z.felder["QM"] = 2;
    EXPECT_EQ(Grid_FetchCellStyle(k, z, 1).background, st.Farbe_Gelb);

    // In view 2 the text of the symbol column is the key of its picture and is not drawn itself.
    // With an empty text there is no picture, and pictureOnly must be false too.
    const ViewState typen = ansicht(2, 0, {{Role::Symbol, 2}});
    CellKontext kt{typen};
    Zeile t;
    t.texte = {{2, "RA"}};
    const CellStyle s = Grid_FetchCellStyle(kt, t, 2);
    EXPECT_EQ(s.picture, QStringLiteral("RA"));
    EXPECT_TRUE(s.pictureOnly);
    t.texte = {{2, ""}};
    EXPECT_TRUE(Grid_FetchCellStyle(kt, t, 2).picture.isEmpty());
    EXPECT_FALSE(Grid_FetchCellStyle(kt, t, 2).pictureOnly);
}

// ---------------------------------------------------------------------------
// Tips

struct TipFall {
    const char *name;
    int typ;
    Rollen rollen;
    int col;
    QString text;  // display text of the cell
    const char *erwartet;
};

TEST_P(CellRulesTest, Tips) {
    // Column 3, right of PgmDatum, has no role but must show the same tip. The Takt column carries
    // the NA tip, while the NA column has none. SMSSparen is missing here, and an absent role must
    // not match column 0.
    const Rollen pgm{{Role::PgmDatum, 2}, {Role::Takt, 4},     {Role::NA, 5},
                     {Role::Werktag, 6},  {Role::RegStart, 7}, {Role::TaktEin, 8}};
    // The tip of a current follows the unit in the displayed text: "0.60 A" gives Ampere, "0.002 "
    // gives mA. Others depend on the view: resistance has a tip in view 7 but not in view 8.
    const Rollen werte{{Role::Kan1E, 1}, {Role::Kan2E, 2}, {Role::StromE, 3},
                       {Role::RRohr, 4}, {Role::Res, 5},   {Role::Kan1AC, 6}};
    // Restdicke and Kan2A share column 3, so the thickness tip has to win over the voltage tip.
    const Rollen korrosion{
        {Role::Kan1E, 1}, {Role::Korrosion, 2}, {Role::Restdicke, 3}, {Role::Kan2A, 3}};
    // For the DCF columns of view 11 the G in the text separates the GPS tip from the DCF tip.
    const std::vector<TipFall> faelle = {
        {"GPS", 11, {{Role::DCFOK, 1}}, 1, "14  G", "GPS-Wert"},
        {"DCF", 11, {{Role::DCFDiffMin, 1}}, 1, "+ 120 ms ", "DCF-Wert"},
        {"DCF in view 19", 19, {{Role::DCFDiffMin, 1}}, 1, "+ 120 ms ", ""},
        {"mains due", 12, {{Role::NetzSoll, 3}}, 3, "", "Sollzustand Netzversorgung"},
        {"doubling",
         12,
         {{Role::VD, 3}},
         3,
         "",
         "Sensornummer verdoppeln für doppelte und verkreuzte Messtellenbelegung: Ja/Nein"},
        {"Dualix flag", 12, {{Role::DX, 3}}, 3, "", "Dualix angeschlossen: Ja/Nein"},
        {"shunt", 4, {{Role::MikF, 3}}, 3, "", " bei Shuntmessung: Faktor = (1/Shuntwert[mOhm]) "},
        {"corrosion flag",
         4,
         {{Role::Korrosion, 3}},
         3,
         "",
         "Korrosionsmeter von Metricorr angeschlossen ?"},
        {"mains", 10, {{Role::Netz, 3}}, 3, "", "Messwert mit Netzversorgung: Ja/Nein"},
        {"Dualix channel", 10, {{Role::DX, 3}}, 3, "", "Messung mit Dualix-Kanal: A/B"},
        {"zero", 10, {{Role::MikZ, 3}}, 3, "", "Wert der Nullpunktkalibrierung"},
        {"programmed", 6, pgm, 2, "",
         " Datum der letzten Programmierung ohne/mit erfolgter "
         "Bestätigung "},
        {"confirmed", 17, pgm, 3, "",
         " Datum der letzten Programmierung ohne/mit erfolgter "
         "Bestätigung "},
        {"NA over clock mode", 13, pgm, 4, "",
         "NA=Nachtabschaltung:   Kein Takt in der Nacht und am Wochenende"},
        {"NA column", 6, pgm, 5, "", ""},
        {"working days", 6, pgm, 6, "", " Wenn markiert, sendet Vantrel am Wochenende nicht "},
        {"working days view 17", 17, pgm, 6, "", ""},
        {"SMS saving",
         6,
         {{Role::SMSSparen, 3}},
         3,
         "",
         " Wenn markiert, sendet Vantrel nur Montags, Mittwochs und Freitags"},
        {"no SMS saving column", 6, pgm, 0, "", ""},
        {"start", 6, pgm, 7, "",
         "Start der Registrierung, rot wenn Datum bereits überschritten, grün wenn Vantrel auf "
         "Datum wartet"},
        {"waiting",
         13,
         {{Role::RegAktiv, 3}},
         3,
         "",
         " Wenn markiert, wartet Vantrel noch auf den Start der Registrierung "},
        {"sent",
         13,
         {{Role::RegSend, 3}},
         3,
         "",
         " Wenn markiert, wurde Registrierung korrekt übertragen "},
        {"clocking", 6, pgm, 8, "", "Einschalttakt / Ausschalttakt + evtl. Verschiebung"},
        {"pipe", 3, {{Role::RRohr, 3}}, 3, "", " Widerstand in Milli-Ohm "},
        {"diameter", 3, {{Role::DN, 3}}, 3, "", " Durchmesser in Millimeter "},
        {"section",
         3,
         {{Role::Section, 3}},
         3,
         "",
         " Berechnungsabschnitt:  U=Umhüllungswiderstand/Schutzstromdichte,  "
         "S=Schutzstromdichte,  N=Abschnittsende"},
        {"priority", 3, {{Role::Priority, 3}}, 3, "", " Priorität: leer bzw. 1, 2 oder 3 "},
        {"sensor",
         3,
         {{Role::Sensor, 3}},
         3,
         "",
         " Seriennummer des Funksensors, A/B für Dualix, N/X für verdoppelte Sensoren "},
        {"type", 3, {{Role::Typ, 3}}, 3, "", " Art der Meßstelle "},
        {"LKS",
         3,
         {{Role::LKS, 3}},
         3,
         "",
         " Wenn markiert, ist Messpunkt eine abschaltbare LKS-Anlage mit einem Vantrel-Watchdog"},
        {"potential", 16, werte, 1, "", "Potential in Volt"},
        {"voltage", 5, werte, 2, "", "Spannung in Volt"},
        {"AC", 16, werte, 6, "", "Wechselspannung in Volt"},
        {"current A", 7, werte, 3, sep("0.60 A"), "Strom in Ampere"},
        {"current mA", 15, werte, 3, sep("0.002 "), "Strom in mA"},
        {"pipe values", 8, werte, 4, "", "Rohrwiderstand in Milli-Ohm"},
        {"pipe limits", 5, werte, 4, "", ""},
        {"resistance", 7, werte, 5, "", "Widerstand in Ohm"},
        {"resistance view 8", 8, werte, 5, "", ""},
        {"rate", 7, korrosion, 2, "", "Korrosionsrate in µm / Jahr"},
        {"thickness", 8, korrosion, 3, "", "Korrionsmeter, verbleibende Dicke in %"},
        {"no voltage with corrosion", 7, {{Role::Korrosion, 2}, {Role::Kan2E, 4}}, 4, "", ""},
        {"AC of view 16 only", 16, {{Role::Kan1AC, 3}}, 6, "", ""},
        {"no tip in view 9", 9, {{Role::Kan1E, 1}}, 1, "", ""},
    };
    for (const TipFall &f : faelle) {
        const ViewState st = ansicht(f.typ, f.typ >= 15 ? 5 : 0, f.rollen);
        CellKontext k{st};
        Zeile z;
        z.texte[f.col] = f.text;
        EXPECT_EQ(Grid_FetchCellTips(k, z, f.col), QString::fromUtf8(f.erwartet)) << f.name;
    }
}

// ---------------------------------------------------------------------------
// Unbound columns

class Zaehler : public testsupport::TestViewBuilders {
public:
    // Object 7 has 12 points, 5 of them with a sensor and 3 of type LA. For another ID there is no
    // count, which the column must show as "0".
    std::optional<ObjektZaehler> SO_Zaehler(qint32 id) const override {
        if (id == 7)
            return ObjektZaehler{12, 5, 3};
        return std::nullopt;
    }
};

struct UnboundFall {
    const char *name;
    int typ, modus;
    Rollen rollen;
    int col;
    QVariantMap felder;
    // Compared as a string, so 12 and "12" are equal, while "0 " and "0" differ.
    QVariant erwartet;
};

TEST_P(CellRulesTest, UnboundColumns) {
    Zaehler zaehler;
    // The builder is global and now points to a local object, so the previous one must be put back
    // before this test ends. The checks in between are EXPECTs, which do not leave the function
    // early.
    AreaViewBuilders *vorher = ViewBuilders::setArea(&zaehler);
    mpSensorTabelle().leeren();
    // A row holds a point's ID and its sensor. Row 2 stays free and ends the search, so point 300
    // in row 3 is not found although it is there.
    mpSensorTabelle().lMPSensor[1][0] = 100;
    mpSensorTabelle().lMPSensor[1][1] = 55;
    mpSensorTabelle().lMPSensor[3][0] = 300;
    mpSensorTabelle().lMPSensor[3][1] = 77;
    lksZustand().tabellenLeeren();
    // A row holds a watch point's ID and its error flag: 4 has the flag and reads "FEHLER", 9 is
    // without it and reads "OK", and 5 is in no row and reads "?".
    lksZustand().LKS_Watchpunkte[0][0] = 4;
    lksZustand().LKS_Watchpunkte[0][1] = 1;
    lksZustand().LKS_Watchpunkte[1][0] = 9;
    const Rollen anzahl{{Role::AnzahlMP, 1}, {Role::AnzahlDFU, 2}, {Role::AnzahlLA, 3}};
    // The symbol is a picture key: type LA gives RA and B gives M. P has a description but no
    // picture, and an unknown type gives an empty text.
    const Rollen typen{{Role::Beschreibung, 1}, {Role::Symbol, 2}};
    // Missing power fields count as 0, so an empty row reads "0 ". The overflowing 2000000000
    // reads "0" without the blank, which tells it from a real zero.
    const QVariantMap pwr{{"PWR_Base", 1000}, {"PWR_Funk", 100}, {"PWR_Mess", 10}};
    // The hour of PgmDatum carries a state: hour 1 gives "0" for programmed, hour 2 gives "-1" for
    // confirmed, and hours 3 and 0 let the date through unchanged. In view 6 the answer belongs to
    // the column right of PgmDatum, so column 9 stays empty.
    const std::vector<UnboundFall> faelle = {
        {"points", 1, 0, anzahl, 1, {{"ID", 7}}, 12},
        {"sensor points", 1, 0, anzahl, 2, {{"ID", 7}}, 5},
        {"LA points", 1, 0, anzahl, 3, {{"ID", 7}}, 3},
        {"unknown object", 1, 0, anzahl, 1, {{"ID", 8}}, "0"},
        {"type LA", 2, 0, typen, 2, {{"Standard", "LA"}}, "RA"},
        {"type B", 2, 0, typen, 2, {{"Standard", "B"}}, "M"},
        {"type P symbol", 2, 0, typen, 2, {{"Standard", "P"}}, ""},
        {"type P", 2, 0, typen, 1, {{"Standard", "P"}}, "Potential"},
        {"unknown type", 2, 0, typen, 1, {{"Standard", "QQ"}}, ""},
        {"point sensor", 5, 0, {{Role::Sym, 1}}, 1, {{"ID", 100}}, 55},
        {"point without sensor", 7, 0, {{Role::Sym, 1}}, 1, {{"ID", 200}}, ""},
        {"point after a free row", 7, 0, {{Role::Sym, 1}}, 1, {{"ID", 300}}, ""},
        {"consumption", 11, 1, {{Role::Verbrauch, 1}}, 1, pwr, "465 "},
        {"consumption empty", 20, 5, {{Role::Verbrauch, 1}}, 1, {}, "0 "},
        {"consumption overflow", 20, 5, {{Role::Verbrauch, 1}}, 1, {{"PWR_Mess", 2000000000}}, "0"},
        {"programmed", 6, 0, {{Role::PgmDatum, 2}}, 3, {{"PgmDatum", "2026-12-14 01:01:00"}}, "0"},
        {"view 6 filler", 6, 0, {{Role::PgmDatum, 2}}, 9, {{"PgmDatum", "2026-12-14 01:01"}}, ""},
        {"confirmed", 13, 1, {}, 0, {{"PgmDatum", "2026-12-14 02:00:00"}}, "-1"},
        {"other hour", 17, 5, {}, 3, {{"PgmDatum", "2026-12-14 03:00:00"}}, "2026-12-14 03:00:00"},
        {"midnight", 17, 5, {}, 3, {{"PgmDatum", "2026-12-14 00:00:00"}}, "2026-12-14 00:00:00"},
        {"never programmed", 6, 0, {{Role::PgmDatum, 2}}, 3, {{"PgmDatum", QVariant()}}, ""},
        {"watchdog error", 9, 0, {{Role::Watchdog, 1}}, 1, {{"MPWATCH_ID", 4}}, "FEHLER"},
        {"watchdog ok", 9, 0, {{Role::Watchdog, 1}}, 1, {{"MPWATCH_ID", 9}}, "OK"},
        {"watchdog unknown", 9, 0, {{Role::Watchdog, 1}}, 1, {{"MPWATCH_ID", 5}}, "?"},
    };
    for (const UnboundFall &f : faelle) {
        const ViewState st = ansicht(f.typ, f.modus, f.rollen);
        CellKontext k{st};
        Zeile z;
        z.felder = f.felder;
        const QVariant v = Grid_UnboundColumnFetch(k, z, f.col);
        EXPECT_EQ(v.toString(), f.erwartet.toString()) << f.name;
    }
    ViewBuilders::setArea(vorher);
}

TEST_P(CellRulesTest, ClockModeAsksOncePerSensorAndDayAndNotWithoutSensor) {
    const ViewState st = ansicht(16, 5, {{Role::Takt, 2}});
    CellKontext k{st};
    std::vector<std::pair<qint32, QDate>> fragen;
    // Records each question and has an answer for March alone; the empty answer for another month
    // must become mode 0.
    k.taktModus = [&](qint32 s, const QDate &d) {
        fragen.emplace_back(s, d);
        return d.month() == 3 ? QVariant(2) : QVariant();
    };
    Zeile z;
    // Sensor 0 and an empty sensor both mean no sensor: the cell shows 0 and the callback is not
    // asked, which the empty list confirms.
    z.felder = {{"VL_ID", 0}, {"Datum", "2006-03-12 00:00:00"}};
    EXPECT_EQ(Grid_UnboundColumnFetch(k, z, 2), QVariant(0));
    z.felder["VL_ID"] = QVariant();
    EXPECT_EQ(Grid_UnboundColumnFetch(k, z, 2), QVariant(0));
    EXPECT_TRUE(fragen.empty());
    z.felder = {{"VL_ID", 31}, {"Datum", "2006-03-12 14:30:00"}};
    EXPECT_EQ(Grid_UnboundColumnFetch(k, z, 2).toString(), QStringLiteral("2"));
    // This is 12 March with day and month swapped. Both are valid dates, so a mix-up would show in
    // the recorded question and in the answer.
    z.felder["Datum"] = "2006-12-03 00:00:00";
    EXPECT_EQ(Grid_UnboundColumnFetch(k, z, 2), QVariant(0));
    // Ends the test if the count is wrong, since the next lines index the list. Two fetches with a
    // sensor make two questions.
    ASSERT_EQ(fragen.size(), 2u);
    EXPECT_EQ(fragen[0], std::make_pair(31, QDate(2006, 3, 12)));
    EXPECT_EQ(fragen[1], std::make_pair(31, QDate(2006, 12, 3)));
    EXPECT_EQ(statistikTag(QDate(2006, 3, 12)), QStringLiteral("2006-03-12 00:00:00"));
}

// Test names must be unique within a suite. The name goes by the first letter of the locale, so a
// third locale would clash with Komma or Punkt unless the naming is extended too.
INSTANTIATE_TEST_SUITE_P(Locales, CellRulesTest, ::testing::Values("de_DE", "en_US"),
                         [](const auto &info) {
                             return std::string(info.param[0] == 'd' ? "Komma" : "Punkt");
                         });

}  // namespace

// Every picture key of the views has a picture of its own: the point types
// of the type list, the handheld and the mains; none of them is the dot of
// a key without one, and no two types share a picture.
TEST(TablePictures, EveryKeyOfTheViewsHasItsOwnPicture) {
    // One size and one pixel format make the comparison a matter of pixels alone. Pixmaps need a
    // running QGuiApplication, which the test program has to provide.
    auto bild = [](const char *key) {
        return tablePicture(QString::fromLatin1(key)).pixmap(16, 16).toImage().convertToFormat(
            QImage::Format_ARGB32);
    };
    const QImage punkt = bild("KeinBildSchluessel");
    const char *typen[] = {"RA", "LAF", "LAS", "LAG", "LAD", "LAA", "LAP", "M"};
    for (const char *key : typen) {
        EXPECT_NE(bild(key), punkt) << key;
        for (const char *andere : typen)
            if (andere != key)
                EXPECT_NE(bild(key), bild(andere)) << key << " " << andere;
    }
    // These are checked against the dot alone, so two of them could share a picture unnoticed;
    // just Kartex and Netz are compared with each other.
    for (const char *key : {"Kartex", "Netz", "ChkOn", "ChkOff", "ChkUp", "ChkDn", "SortUp"})
        EXPECT_NE(bild(key), punkt) << key;
    EXPECT_NE(bild("Kartex"), bild("Netz"));
}

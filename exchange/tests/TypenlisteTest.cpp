// The type map file: which lines count, where it is looked for, and what the
// answers to the question do.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "exchange/Typenliste.h"
#include "MessdateiFixture.h"
#include "sitedb/Typen.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"

using namespace exchange;

// Checks how a type map file becomes translations in the database: a line is split into standard
// and user code, the file is looked for in its own folder and then further up, and loading asks
// the user before the table changes. The last test joins these stages on a temporary tree. Loading
// works on a database table and on the global Typen, and both carry over from one case to the
// next.
TEST(Typenliste, UsableLines) {
    // The first = splits the line, so P=A=B gives A=B as user code, and a side left empty drops
    // the line. Spaces at the ends go and letters become capitals, but a tab stays part of the
    // code.
    const struct {
        const char *zeile, *standard, *user;  // null: ignored
    } cases[] = {
        {"P=PX", "P", "PX"}, {"p = px", "P", "PX"}, {"P=A=B", "P", "A=B"}, {"P=", nullptr, nullptr},
        {"=PX", nullptr, nullptr}, {"P PX", nullptr, nullptr}, {"", nullptr, nullptr},
        {" la\t= x", "LA\t", "X"},
    };
    for (const auto &c : cases) {
        const auto z = Lies_Typenzeile(QLatin1String(c.zeile));
        ASSERT_EQ(z.has_value(), c.standard != nullptr) << c.zeile;
        if (z) {
            EXPECT_EQ(z->standard, QLatin1String(c.standard)) << c.zeile;
            EXPECT_EQ(z->user, QLatin1String(c.user)) << c.zeile;
        }
    }
}

TEST(Typenliste, PlacesLookedAt) {
    // Only the first case climbs two folders; the others climb one at most. A relative path gives
    // an empty list.
    const struct {
        const char *pfad;
        QStringList orte;
    } cases[] = {
        {"/ovin/MASKEN/TYPEN.TXT", {"/ovin/MASKEN/TYPEN.TXT", "/ovin/TYPEN.TXT", "/TYPEN.TXT"}},
        {"/daten/kartex/TYPEN.TXT", {"/daten/kartex/TYPEN.TXT", "/daten/TYPEN.TXT"}},
        {"/daten/Masken/TYPEN.TXT", {"/daten/Masken/TYPEN.TXT", "/daten/TYPEN.TXT"}},
        {"/daten/TYPEN.TXT", {"/daten/TYPEN.TXT", "/TYPEN.TXT"}},
        {"/TYPEN.TXT", {"/TYPEN.TXT"}},  // from the root nothing further, nothing relative
        {"TYPEN.TXT", {}},
        {"daten/TYPEN.TXT", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Typen_Suchorte(QLatin1String(c.pfad)), c.orte) << c.pfad;
}

TEST(Typenliste, FoundInTheFoldersOfATemporaryTree) {
    MessdateiFixture f;
    testsupport::ScopedFakeUi ui;
    const QString wurzel = f.dir.path();
    QDir(wurzel).mkpath(QStringLiteral("ovin/MASKEN"));
    QDir(wurzel).mkpath(QStringLiteral("daten/kartex"));
    MessdateiFixture::schreibe(wurzel + QStringLiteral("/ovin/TYPEN.TXT"), "P=OV\r\n");
    MessdateiFixture::schreibe(wurzel + QStringLiteral("/daten/Typen.txt"), "P=DA\r\n");
    // The rows build on each other. /leer/ is never created and its parent holds no file, so no
    // question comes; the table keeps OV from the row before, and only the flag goes off.
    const struct {
        const char *ordner;
        int antwort;
        const char *user;  // user code of P afterwards
        bool inKraft;
    } cases[] = {
        {"/ovin/MASKEN/", platform::ID_YES, "OV", true},
        {"/daten/kartex/", platform::ID_YES, "DA", true},
        {"/daten/kartex/", platform::ID_NO, "DA", true},  // No: table unchanged, flag set
        {"/ovin/", platform::ID_YES, "OV", true},
        {"/leer/", platform::ID_YES, "OV", false},  // nothing found: translations off
    };
    for (const auto &c : cases) {
        ui.clear();
        ui.answer(c.antwort);
        Lade_TypenTxt(wurzel + QLatin1String(c.ordner) + kTypenDatei, f.bereich);
        EXPECT_EQ(Typen.bTypenGeladen, c.inKraft) << c.ordner;
        EXPECT_EQ(ui.messages().size(), c.inKraft ? 1u : 0u) << c.ordner;
        QSqlQuery q(f.db.db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT \"User\" FROM Typen WHERE Standard = 'P' AND "
                                          "E_ID = %1")
                               .arg(f.bereich)));
        ASSERT_TRUE(q.next()) << c.ordner;
        EXPECT_EQ(q.value(0).toString(), QLatin1String(c.user)) << c.ordner;
    }
    TypTabelle_Leeren();
    TypTabelle_Standard();
}

// The area import command: where its open dialog starts, what it remembers
// and what it does around the import.
#include <gtest/gtest.h>

#include <QFile>

#include "exchange/ExchangeState.h"
#include "exchange/ui/Bereichsimportbefehl.h"
#include "sitedb/Globals.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"

using namespace exchangeui;

TEST(BereichsimportBefehlTest, StartsAtTheRememberedPlace) {
    const struct {
        const char *importPfad, *exportPfad, *bereich, *erwartet;
    } faelle[] = {
        {"/daten/alt.cvd", "/aus/x.cvd", "Nord", "/daten/alt.cvd"},
        {"", "/aus/x.cvd", "Nord", "/aus/"},
        {"", "", "N/o:r*d?\\", "/prog/Kartex/Nord.cvd"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(Bereichsimport_Startpfad(QLatin1String(f.importPfad), QLatin1String(f.exportPfad),
                                           QString::fromUtf8(f.bereich), QStringLiteral("/prog/")),
                  QLatin1String(f.erwartet))
            << f.importPfad << f.exportPfad;
}

TEST(BereichsimportBefehlTest, ImportsTheChosenFileIntoTheSelectedArea) {
    FixtureDb db;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    testsupport::ScopedFakeMainServices fenster;
    ExchangeState &s = exchangeState();
    const ExchangeState alt = s;
    s.sImportPath.clear();
    s.letzterImportVon(Austauschdatei::Bereich).clear();
    s.letzterExportVon(Austauschdatei::Bereich) = db.folder() + QStringLiteral("/aus/Nord.cvd");
    // A handheld file exported since is not where area files are looked for.
    s.sExportPath = db.folder() + QStringLiteral("/feld/OBJA.OVD");

    // No area: nothing is asked.
    Import_Bereich(0, QStringLiteral("Nord"));
    EXPECT_TRUE(ui.calls.empty());

    const qint32 nord = db.addBereich(QStringLiteral("Nord"));
    const QString pfad = db.folder() + QStringLiteral("/Nord.cvd");
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Type]\r\nCorvane Section Export\r\n[Section]\r\nNord\r\n[Object]\r\nL1;;;;0\r\n");
    f.close();
    ui.answerText(pfad);
    Import_Bereich(nord, QStringLiteral("Nord"));
    ASSERT_GE(ui.calls.size(), 2u);
    EXPECT_EQ(ui.calls[0].kind, testsupport::UiCall::OpenFile);
    EXPECT_EQ(ui.calls[0].title, QStringLiteral("Bereich/Kunde importieren"));
    EXPECT_EQ(ui.calls[0].arg,
              QStringLiteral("Bereichsdatei (*.cvd)|*.cvd|Alle Dateien (*.*)|*.*"));
    EXPECT_EQ(ui.calls[0].start, db.folder() + QStringLiteral("/aus/.cvd"));
    // A question, not a failure: its title names the import alone.
    EXPECT_EQ(ui.calls[1].title, QStringLiteral("Bereich/Kunde Import"));  // message 27
    EXPECT_EQ(db.count(QStringLiteral("Schutzobjekte")), 1);
    EXPECT_EQ(s.letzterImportVon(Austauschdatei::Bereich), pfad);
    EXPECT_TRUE(s.sImportPath.isEmpty()) << "the handheld import does not start at an area file";
    EXPECT_TRUE(fortschritt.texts.contains(QStringLiteral("Bereich/Kunde importieren ...")));
    // Busy from before the import until the tree is built again.
    const auto &calls = fenster.calls;
    const auto baum = std::find(calls.begin(), calls.end(), QStringLiteral("buildTree()"));
    ASSERT_NE(baum, calls.end());
    EXPECT_EQ(std::count(calls.begin(), baum, QStringLiteral("setBusyCursor(1)")),
              std::count(calls.begin(), baum, QStringLiteral("setBusyCursor(0)")) + 1);
    EXPECT_EQ(calls.back(), QStringLiteral("setBusyCursor(0)"));

    // The next import starts at the file chosen; cancelling keeps it.
    ui.clear();
    Import_Bereich(nord, QStringLiteral("Nord"));
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].start, pfad);
    EXPECT_EQ(s.letzterImportVon(Austauschdatei::Bereich), pfad);
    s = alt;
}

// The object import and export commands with scripted dialogs and window
// services: no object, the reader by suffix, tank installations, the
// remembered folders, the series outside the measured-values view and the
// tree refresh after an import.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "exchange/Dateidialoge.h"
#include "exchange/ExchangeState.h"
#include "exchange/Kartexart.h"
#include "exchange/Kartexbefehle.h"
#include "MessdateiFixture.h"
#include "sitedb/Globals.h"
#include "sitedb/Lookups.h"
#include "sitedb/Meldungen.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedNow.h"

using namespace exchange;
using testsupport::UiCall;

namespace {

class KartexbefehleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.db.ok());
        mpSuchCache().leeren();
        exchangeState().reset(QDate(2024, 6, 1));
        profil = Programm.KundenProfil;
        appPfad = Programm.sAppPath;
        Programm.sAppPath = f.pfad(QString()) + QLatin1Char('/');
        fenster.sel.SObjektID = f.objektA;
        fenster.sel.SObjektName = QStringLiteral("A");
        fenster.sel.KartexFile = QStringLiteral("OBJA");
    }
    void TearDown() override {
        Programm.KundenProfil = profil;
        Programm.sAppPath = appPfad;
        MainFlags.bLetzteMesswerte = false;
        exchangeState().reset(QDate::currentDate());
        mpSuchCache().leeren();
    }
    const UiCall *dialog(UiCall::Kind art) const {
        for (const UiCall &c : ui.calls)
            if (c.kind == art)
                return &c;
        return nullptr;
    }

    MessdateiFixture f;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    testsupport::ScopedFakeMainServices fenster;
    QString profil, appPfad;
};

}  // namespace

TEST(Kartexart, BySuffixWithoutRegardToCase) {
    const struct {
        const char *pfad;
        Kartexart art;
    } cases[] = {
        {"/d/PUNKTE.BEZ", Kartexart::Maske},      {"/d/punkte.bez", Kartexart::Maske},
        {"/d/T.Sld", Kartexart::Tank},            {"/d/T.sld", Kartexart::Tank},
        {"/d/DATEN.BEZUG/PUNKTE.OVD", Kartexart::Messdatei},
        {"/d/x.SLD.OVD", Kartexart::Messdatei},   {"/d/ohne", Kartexart::Messdatei},
        {"D:\\DATEN.BEZUG\\PUNKTE.OVD", Kartexart::Messdatei},
    };
    for (const auto &c : cases)
        EXPECT_EQ(int(Kartexart_von(QLatin1String(c.pfad))), int(c.art)) << c.pfad;
}

TEST_F(KartexbefehleTest, NoObjectShowsMessage3) {
    fenster.sel.SObjektID = 0;
    Import_KartexDatei(fenster.sel);
    Export_KartexDatei(fenster.sel);
    const Meldung m = Meldung_Bauen(meldung::MaskeOhneObjekt, QString());
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages().at(0).text, m.text);
    EXPECT_EQ(ui.messages().at(1).text, m.text);
    EXPECT_EQ(ui.count(UiCall::OpenFile) + ui.count(UiCall::SaveFile), 0);
    // The export has already set its default folder.
    EXPECT_EQ(exchangeState().sExportPath, Programm.sAppPath + QStringLiteral("Kartex"));
}

TEST_F(KartexbefehleTest, ExportRemembersTheFileAndImportItsFolder) {
    QDir().mkpath(f.pfad(QStringLiteral("Feld")));
    const QString ziel = f.pfad(QStringLiteral("Feld/ABC.OVD"));
    ui.answerText(ziel);
    Export_KartexDatei(fenster.sel);
    ASSERT_NE(dialog(UiCall::SaveFile), nullptr);
    EXPECT_EQ(dialog(UiCall::SaveFile)->title, QStringLiteral("Kartex-Datei exportieren"));
    EXPECT_TRUE(dialog(UiCall::SaveFile)->arg.startsWith(QStringLiteral("Kartex-Messdateien")));
    EXPECT_EQ(dialog(UiCall::SaveFile)->start,
              QDir(Programm.sAppPath + "Kartex").filePath("OBJA.OVD"));
    EXPECT_TRUE(MessdateiFixture::lies(ziel).startsWith("V3.4\r\n"));
    EXPECT_EQ(exchangeState().sExportPath, ziel);

    // Import of the written file: its folder is remembered, the export's is not.
    exchangeState().sImportPath = f.pfad(QStringLiteral("alt"));
    ui.clear();
    ui.answerText(ziel);  // the file; every question after it is cancelled
    Import_KartexDatei(fenster.sel);
    EXPECT_EQ(dialog(UiCall::OpenFile)->start, f.pfad(QStringLiteral("alt")));
    EXPECT_TRUE(dialog(UiCall::OpenFile)->arg.startsWith(QStringLiteral("Ovinta-Dateien")));
    EXPECT_EQ(exchangeState().sImportPath, f.pfad(QStringLiteral("Feld")));
    // The points are refilled and the node clicked, in that order.
    const auto &c = fenster.calls;
    const auto fill = std::find(c.begin(), c.end(), QStringLiteral("fillPoints(%1,0)").arg(f.objektA));
    ASSERT_NE(fill, c.end());
    EXPECT_NE(std::find(fill, c.end(), QStringLiteral("clickSelectedNode()")), c.end());

    ui.clear();
    ui.answerText(QString());
    Export_KartexDatei(fenster.sel);
    EXPECT_EQ(dialog(UiCall::SaveFile)->start, f.pfad(QStringLiteral("Feld/OBJA.OVD")));
    // An object without a handheld file name proposes none.
    fenster.sel.KartexFile.clear();
    ui.clear();
    Export_KartexDatei(fenster.sel);
    EXPECT_EQ(dialog(UiCall::SaveFile)->start, f.pfad(QStringLiteral("Feld")));
}

TEST_F(KartexbefehleTest, SeriesIsClearedOutsideTheMeasuredValuesView) {
    const QString ziel = f.pfad(QStringLiteral("S.OVD"));
    for (const bool ansicht : {true, false}) {
        fenster.sel.MessreiheID = f.reihe;
        fenster.sel.MessreiheTitel = QStringLiteral("Frühjahr");
        fenster.sel.MessreiheDatum = QStringLiteral("05.03.2024 10:00:00");
        fenster.seriesViewShown = ansicht;
        ui.answerText(ziel);
        // Outside the view the window is told to clear the series.
        EXPECT_EQ(Export_KartexDatei(fenster.sel), !ansicht);
        EXPECT_EQ(fenster.sel.MessreiheID, f.reihe) << "the command leaves the selection alone";
        const QStringList z = QString::fromLatin1(MessdateiFixture::lies(ziel)).split("\r\n");
        ASSERT_GT(z.size(), 12);
        if (ansicht) {
            EXPECT_EQ(z.at(3), QStringLiteral("05.03.2024 10:00:00"));
            EXPECT_EQ(z.mid(11).filter(QStringLiteral("-850")).size(), 1);  // point 1's value
        } else {
            EXPECT_TRUE(z.at(3).isEmpty());
            EXPECT_EQ(z.mid(11).filter(QStringLiteral("-850")).size(), 0);  // the empty form
        }
    }
}

// The measurement file the export writes, read back, proposes the date its
// line 4 holds, under either short date form: the series' date for a
// series, today for the latest values and the empty form (line 4 empty).
// Line 4 has the file's own form whatever the locale; the proposal is shown
// in the user's.
TEST_F(KartexbefehleTest, AnExportedFileReadBackProposesItsOwnDate) {
    testsupport::ScopedNow jetzt(QDateTime(QDate(2026, 7, 14), QTime(9, 30)));
    const struct {
        QLocale locale;
        const char *zeile4, *reihe, *heute;
    } formen[] = {
        {testsupport::ScopedLocale::deutsch(), "05.03.2024 10:00:00", "05.03.2024", "14.07.2026"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "05.03.2024 10:00:00", "05/03/2024",
         "14/07/2026"},
    };
    enum Inhalt { Reihe, LetzteWerte, Leerformular };
    const QString ziel = f.pfad(QStringLiteral("OBJA.OVD"));
    for (const auto &form : formen) {
        const testsupport::ScopedLocale sprache(form.locale);
        for (const Inhalt inhalt : {Reihe, LetzteWerte, Leerformular}) {
            SCOPED_TRACE(form.locale.name().toStdString() + " " + std::to_string(inhalt));
            // The selection as the measured-values view leaves it.
            fenster.sel.MessreiheID = inhalt == Reihe ? f.reihe : 0;
            fenster.sel.MessreiheTitel.clear();
            fenster.sel.MessreiheDatum.clear();
            fenster.sel.setzeSchutzobjekt(Get_Schutzobjekt(f.objektA, fenster.sel.MessreiheID));
            MainFlags.bLetzteMesswerte = inhalt == LetzteWerte;
            fenster.seriesViewShown = inhalt != Leerformular;
            ui.clear();
            ui.answerText(ziel);
            Export_KartexDatei(fenster.sel);
            const QStringList z = QString::fromLatin1(MessdateiFixture::lies(ziel)).split("\r\n");
            ASSERT_GT(z.size(), 4);
            EXPECT_EQ(z.at(3), inhalt == Reihe ? QLatin1String(form.zeile4) : QLatin1String(""));

            ui.clear();
            ui.answerText(ziel);  // the file; the date question is cancelled
            Import_KartexDatei(fenster.sel);
            const UiCall *frage = dialog(UiCall::InputBox);
            ASSERT_NE(frage, nullptr);
            EXPECT_EQ(frage->title, QStringLiteral("Messdaten importieren"));
            EXPECT_EQ(frage->arg, QLatin1String(inhalt == Reihe ? form.reihe : form.heute));
        }
    }
}

TEST_F(KartexbefehleTest, TankInstallationGetsTankFiltersAndTheTankWriter) {
    Programm.KundenProfil = QStringLiteral("DRM");
    fenster.sel.SObjektName = QStringLiteral("Nordtanklager");
    const QString ziel = f.pfad(QStringLiteral("T.SLD"));
    ui.answerText(ziel);
    Export_KartexDatei(fenster.sel);
    EXPECT_TRUE(dialog(UiCall::SaveFile)->arg.startsWith(QStringLiteral("Kartex-Sildordateien")));
    EXPECT_TRUE(MessdateiFixture::lies(ziel).startsWith("V1.0\r\n[KOPF]\r\n"));

    ui.clear();
    ui.answerText(ziel);
    Import_KartexDatei(fenster.sel);
    EXPECT_TRUE(dialog(UiCall::OpenFile)->arg.startsWith(QStringLiteral("Sildor-Dateien (*.SLD)|*.sld|Ovinta")));
    // The tank reader asked for the date with the file's empty date line.
    EXPECT_EQ(ui.count(UiCall::InputBox), 1);
    EXPECT_TRUE(fenster.called(QStringLiteral("clickSelectedNode()")));
}

// Each kind of file keeps its own last place: an area file read before never
// becomes the handheld import's proposal, a handheld file exported never the
// area export's folder; a name typed without extension gets its kind's.
TEST_F(KartexbefehleTest, EachKindStartsFromItsOwnLastFileAndKeepsItsExtension) {
    QDir().mkpath(f.pfad(QStringLiteral("Bereiche")));
    QDir().mkpath(f.pfad(QStringLiteral("Feld")));
    ExchangeState &stand = exchangeState();
    stand.letzterImportVon(Austauschdatei::Bereich) =
        f.pfad(QStringLiteral("Bereiche/Fernwärme Hirschtal.cvd"));

    // The export: the object's name with ".OVD"; typed without it, the file
    // still gets it and the import's filter finds it.
    ui.answerText(f.pfad(QStringLiteral("Feld/HOH00135")));
    Export_KartexDatei(fenster.sel);
    ASSERT_NE(dialog(UiCall::SaveFile), nullptr);
    EXPECT_TRUE(dialog(UiCall::SaveFile)->start.endsWith(QStringLiteral("/OBJA.OVD")));
    const QString geschrieben = f.pfad(QStringLiteral("Feld/HOH00135.OVD"));
    EXPECT_TRUE(QFileInfo::exists(geschrieben));
    EXPECT_FALSE(QFileInfo::exists(f.pfad(QStringLiteral("Feld/HOH00135"))));
    EXPECT_EQ(stand.sExportPath, geschrieben);
    EXPECT_EQ(stand.letzterExportVon(Austauschdatei::Messdatei), geschrieben);
    EXPECT_TRUE(stand.letzterExportVon(Austauschdatei::Bereich).isEmpty());

    // The import starts in no area file's folder and proposes no file.
    ui.clear();
    ui.answerText(QString());
    Import_KartexDatei(fenster.sel);
    ASSERT_NE(dialog(UiCall::OpenFile), nullptr);
    EXPECT_FALSE(dialog(UiCall::OpenFile)->start.contains(QStringLiteral(".cvd")));
    EXPECT_FALSE(dialog(UiCall::OpenFile)->start.contains(QStringLiteral("Bereiche")));

    // A measurement file read: the next import starts in its folder, the
    // tank export keeps its own (none yet: the last export's folder).
    ui.clear();
    ui.answerText(geschrieben);
    Import_KartexDatei(fenster.sel);
    EXPECT_EQ(stand.letzterImportVon(Austauschdatei::Messdatei), geschrieben);
    ui.clear();
    ui.answerText(QString());
    Import_KartexDatei(fenster.sel);
    EXPECT_EQ(dialog(UiCall::OpenFile)->start, f.pfad(QStringLiteral("Feld")));
    EXPECT_EQ(stand.letzterImportVon(Austauschdatei::Bereich),
              f.pfad(QStringLiteral("Bereiche/Fernwärme Hirschtal.cvd")));
}

// The save dialog's extension rule: the first pattern's extension, in the
// proposal's spelling when it has the same one; a name with any extension
// stays as chosen.
TEST(GetPathSave, ANameWithoutExtensionGetsTheFirstPatterns) {
    testsupport::ScopedFakeUi ui;
    const struct {
        const char *gewaehlt;
        const char *vorschlag;
        const char *filter;
        const char *erwartet;
    } faelle[] = {
        {"/d/HOH00135", "HOH00135.OVD", "Kartex-Messdateien (*.OVD)|*.ovd|Alle Dateien (*.*)|*.*",
         "/d/HOH00135.OVD"},
        {"/d/T1", "", "Kartex-Sildordateien (*.SLD)|*.sld|Alle Dateien (*.*)|*.*", "/d/T1.sld"},
        {"/d/Nord", "Nord.cvd", "Bereichsdatei (*.cvd)|*.cvd", "/d/Nord.cvd"},
        {"/d/abc.txt", "X.OVD", "Kartex-Messdateien (*.OVD)|*.ovd", "/d/abc.txt"},
        {"/d/abc", "", "Alle Dateien (*.*)|*.*", "/d/abc"},
        {"", "X.OVD", "Kartex-Messdateien (*.OVD)|*.ovd", ""},
    };
    for (const auto &fall : faelle) {
        SCOPED_TRACE(fall.gewaehlt);
        ui.answerText(QString::fromUtf8(fall.gewaehlt));
        QString vorschlag = QString::fromUtf8(fall.vorschlag);
        EXPECT_EQ(GetPathSave(QStringLiteral("t"), QString::fromUtf8(fall.filter),
                              QStringLiteral("/d"), vorschlag),
                  QString::fromUtf8(fall.erwartet));
    }
}

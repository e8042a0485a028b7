// The closing notes of the area exchange in their box, as the user sees them
// (pictures for a person to look at, de_DE).
#include <gtest/gtest.h>

#include <QFile>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTest>

#include "exchange/Bereichsimport.h"
#include "exchange/Codepage.h"
#include "exchange/tests/BereichsexportFixture.h"
#include "platform/ui/QtUi.h"
#include "sitedb/MesspunktSuche.h"
#include "sitedb/Sensoren.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ModalBox.h"
#include "testsupport/ScopedLocale.h"

using namespace exchange;
using testsupport::ScopedLocale;

namespace {

// Shows `note` in the program's real message box and keeps its picture.
QString bildDerMeldung(const testsupport::UiCall &note, const QString &name) {
    // Stays empty when no box comes up, which the callers' isEmpty() checks turn into a failed
    // test.
    QString bild;
    // Has to be in place before msgBox() is called: a modal box holds that call until it is
    // closed, so the picture and the Return key must come from this callback.
    testsupport::BeiMeldung bei([&](QMessageBox *box) {
        bild = testsupport::saveWidgetPng(box, name);
        // Closes the box; without it msgBox() would wait for a user and the test would hang. The
        // picture is taken first, while the box is still up.
        QTest::keyClick(box, Qt::Key_Return);
    });
    platform::QtUi().msgBox(note.text, note.style, note.title);
    return bild;
}

}  // namespace

TEST(Hinweisbilder, AreaExportNamesTheTextsTheFileCannotCarry) {
    const ScopedLocale de(ScopedLocale::deutsch());
    BereichsexportFixture f;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    QSqlQuery q(dbMain());
    // Windows-1252 has no Ł and no ź, though it has ó. Without a WHERE the text goes into every
    // measuring point already there.
    ASSERT_TRUE(q.exec(QString::fromUtf8("UPDATE Messpunkte SET Ort = 'Łódź Ost'")));
    // Only the ☃ is outside Windows-1252; the Ö is in it, so one text mixes both cases.
    ASSERT_TRUE(
        q.exec(QString::fromUtf8("UPDATE Schutzobjekte SET Kommentar = 'Schnee ☃, Ölhafen'")));
    // Added after the UPDATE, so it has to bring the same Ort itself.
    f.punktIn(f.objekt, {{"Nummer", "13"}, {"Ort", QString::fromUtf8("Łódź Ost")}});
    ASSERT_TRUE(Schreibe_BereichExport(f.bereich, f.pfad(), BereichsexportFixture::maerz()));
    // The losses are told in one message, not one for each text; the ASSERT also guards the [0]
    // below.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.contains(QString::fromUtf8("„Schnee ☃, Ölhafen“")));
    EXPECT_FALSE(
        bildDerMeldung(ui.messages()[0], QStringLiteral("area-export-characters-lost")).isEmpty());
}

TEST(Hinweisbilder, AreaImportClosingNote) {
    const ScopedLocale de(ScopedLocale::deutsch());
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    testsupport::ScopedFakeUi ui;
    ui.setDefaultAnswer(platform::ID_YES);
    testsupport::FakeProgress fortschritt;
    const qint32 bereich = db.addBereich(QStringLiteral("Nordnetz"));
    // The same values as the [Object] line of the file below: Leitung 7, Hauptleitung, LTG7, 850,
    // 0.
    const qint32 l7 = db.insert(QStringLiteral("Schutzobjekte"), {{"E_ID", bereich},
                                                                  {"Name", "Leitung 7"},
                                                                  {"Kommentar", "Hauptleitung"},
                                                                  {"KartexFile", "LTG7"},
                                                                  {"Skrit", 850},
                                                                  {"SortCrit", 0}});
    // Point 12 with P and 100 matches the [MP] line, and sensor 123456 the [MPPGM] line; 654321 of
    // [MPDFU] is not added here.
    ASSERT_TRUE(db.addZuordnung(
        db.addSensor(123456), db.addMesspunkt(l7, QStringLiteral("12"), QStringLiteral("P"), 100)));
    const QStringList zeilen{"[Type]",
                             "Corvane Section Export",
                             "[Version]",
                             "V1.2",
                             "[Section]",
                             "Nordnetz",
                             "[Object]",
                             "Leitung 7;Hauptleitung;LTG7;850;0",
                             "[MP]",
                             "12;P;100;;;;;;;;;",
                             "[MPPGM]",
                             "123456;3/5/2024 10:15:00 AM;1;1;2;;06:00;18:00;00:00;00:00;1;"
                             "12:00;00:00;00:00;00:00;;0;1;;;;;0;;;;0;0;0;0;;;;;"
                             "091120:100101;3/5/2024;1;0;;0;0",
                             "[MPDFU]",
                             "654321;Rohr;1.000;0.00;;1.000;0.00;;1.00000;;0",
                             "[ValuesMM]",
                             "10.03.2024 09:30:00;-1;;;;;;;;;;;;;1;1;5;Herbst;3/10/2024",
                             "[ValuesMMQM]",
                             "QM",
                             "[Values]",
                             "3/6/2024 6:00:00 AM;-0.9;;;;;;;;;;;;;2;1"};
    const QString pfad = db.folder() + QStringLiteral("/Nordnetz.cvd");
    {
        // The inner block destroys the QFile, which flushes and closes it before the import reads
        // the path.
        QFile datei(pfad);
        ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
        // join() puts line ends only between the lines, so the last one gets its own.
        datei.write(toCp1252(zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    // The cache outlives a single test; entries from an earlier database must not answer for this
    // one.
    mpSuchCache().leeren();
    Import_Bereichsdatei(bereich, pfad);
    mpSuchCache().leeren();
    // Emptied before the ASSERT below, which would leave the test early and skip it.
    sensorKanalFlags().leeren();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("3 Felder sind nicht lesbar")));
    EXPECT_FALSE(
        bildDerMeldung(ui.messages()[0], QStringLiteral("area-import-closing-note")).isEmpty());
}

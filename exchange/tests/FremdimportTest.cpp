// A customer's measurement database taken over into an area, read from
// tables in memory: objects, points and values, what is left out, the
// refusals, and that a failed run leaves the site database as it was.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "exchange/Fremdimport.h"
#include "FremdimportFixture.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"

using namespace exchange;
using namespace fremdfixture;

namespace {

// The tables come from the SpeicherLeser; the tests look for this path in the messages.
const QString kDatei = QStringLiteral("/daten/kunde.mdb");

// Gives each test a fresh site database, fakes for messages, main window and progress, and a
// reader filled with both fixture tables. A test changes a table by calling leser.tabelle() again
// under the same name, which replaces the rows set here.
class FremdimportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.db.ok());
        bereich = site.nord;
        leser.tabelle(kMessTabelle, kMessSpalten, alsTexte(mess()));
        leser.tabelle(kPotmessTabelle, kPotmessSpalten, alsTexte(potmess()));
    }
    // The search cache is not a member of the fixture, so it has to be emptied by hand; point ids
    // remembered from one site database would mean other points, or none, in the next.
    void TearDown() override { mpSuchCache().leeren(); }

    // The objects of the name: area, comment, file name, criterion, order.
    QString objekt(const QString &name) const {
        // Objects of the same name follow each other by ID, five fields each with Null as "-", so
        // two objects give one string of ten fields.
        QSqlQuery q(site.db.db());
        q.prepare(QStringLiteral("SELECT E_ID, Kommentar, KartexFile, Skrit, SortCrit "
                                 "FROM Schutzobjekte WHERE Name = ? ORDER BY ID"));
        q.addBindValue(name);
        q.exec();
        QStringList r;
        while (q.next())
            for (int i = 0; i < 5; ++i)
                r << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
        return r.join('|');
    }

    fremdfixture::SiteDb site;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices fenster;
    testsupport::FakeProgress fortschritt;
    SpeicherLeser leser;
    // The area selected in the main window.
    qint32 bereich = 0;
};

TEST_F(FremdimportTest, ObjectsPointsAndValuesOfTheTables) {
    Import_FremdDatenbank(kDatei, leser, bereich);

    EXPECT_EQ(site.werte(), erwarteteWerte());
    // In the string expected below, the first five fields are the untouched object of area Süd.
    // The other five are the new one: its comment repeats the name, its file name stays Null
    // because SD-LEITU is taken, and its criterion is 850.
    const QString neu = QString::fromUtf8("Süd-Leitung 'A'");
    // A new object of the area; its handheld file name is taken in area Süd.
    EXPECT_EQ(objekt(neu), QStringLiteral("%1|-|SD-LEITU|-|0|%2|%3|-|850|2")
                               .arg(site.sued)
                               .arg(site.nord)
                               .arg(neu));
    // The existing object and its point are used unchanged.
    EXPECT_EQ(objekt("Alt"), QStringLiteral("%1|bleibt|ALT|1000|0").arg(site.nord));
    QSqlQuery q(site.db.db());
    q.exec(QStringLiteral("SELECT o.Name, p.Nummer, ifnull(p.Typ, '-'), ifnull(p.Ort, '-'), "
                          "ifnull(p.Meter, '-') FROM Messpunkte p JOIN Schutzobjekte o "
                          "ON o.ID = p.SO_ID ORDER BY p.ID"));
    QStringList punkte;
    while (q.next())
        punkte << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), q.value(4).toString()}
                      .join('/');
    // The order by ID shows the order of insertion: new points follow the sorted plan, not the
    // rows of MESS. Alt/7 is listed twice but stored once, and Alt/1 keeps type P and metre 5
    // although MESS gives it type X.
    EXPECT_EQ(punkte, QStringList({"Alt/1/P/-/5", "Alt/7/P/Feld/-", "Doppel/1/P/-/-",
                                   neu + QString::fromUtf8("/1/P/Weg über Brücke/-"),
                                   neu + "/2/S/-/-"}));
    // The points of the second "doppel" went to the first.
    q.exec(QStringLiteral("SELECT count(*) FROM Messpunkte WHERE SO_ID = %1").arg(site.doppel2));
    q.next();
    EXPECT_EQ(q.value(0).toInt(), 0);

    // Each table read once; progress from 0 up, closed; the tree rebuilt.
    EXPECT_EQ(leser.lesungen(kMessTabelle), 1);
    EXPECT_EQ(leser.lesungen(kPotmessTabelle), 1);
    EXPECT_EQ(fortschritt.texts, QStringList({"Importiere TIRV-Datenbank ..."}));
    EXPECT_EQ(fortschritt.ranges, (std::vector<std::pair<int, int>>{{0, 100}}));
    EXPECT_EQ(fortschritt.values.front(), 0);
    // Equal neighbours are allowed; the progress may stand still but not go back.
    EXPECT_TRUE(std::is_sorted(fortschritt.values.begin(), fortschritt.values.end()));
    EXPECT_FALSE(fortschritt.isVisible());
    EXPECT_EQ(std::count(fenster.calls.begin(), fenster.calls.end(), "buildTree()"), 1);

    // The closing note counts the row without object and names "Doppel".
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.contains("1 Zeile(n) der Tabelle MESS")) <<
        ui.messages()[0].text.toStdString();
    EXPECT_TRUE(ui.messages()[0].text.contains("Doppel"));
}

TEST_F(FremdimportTest, NoticeOnlyWhenSomethingWasLeftOut) {
    // POTMESS keeps its full content, so it now has rows for points that MESS does not list. Those
    // are passed over without a notice.
    leser.tabelle(kMessTabelle, kMessSpalten, {{"Alt", "1", "P", ""}});
    Import_FremdDatenbank(kDatei, leser, bereich);
    EXPECT_TRUE(ui.messages().empty());
    // The fixture gives this value the time 12:00; only the day is stored, with midnight as its
    // time.
    EXPECT_EQ(site.werte(), QStringList({"Alt/1/2020-01-01 00:00:00/-1.0/-"}));
}

TEST_F(FremdimportTest, NoAreaChosenIsRefusedBeforeAnythingIsRead) {
    bereich = 0;
    const QString vorher = site.stand();
    Import_FremdDatenbank(kDatei, leser, bereich);
    // The second overload would ask for the file first. It has to refuse as well, before any
    // dialog opens, which the OpenFile count below checks.
    Import_FremdDatenbank(site.db.folder(), bereich);
    EXPECT_EQ(site.stand(), vorher);
    EXPECT_EQ(leser.lesungen(kMessTabelle), 0);
    EXPECT_EQ(ui.count(testsupport::UiCall::OpenFile), 0);
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith(QString::fromUtf8("Kein Bereich gewählt")));
}

TEST_F(FremdimportTest, EmptyMessEndsWithTheProgressClosedAndNothingWritten) {
    leser.tabelle(kMessTabelle, kMessSpalten, {});
    const QString vorher = site.stand();
    Import_FremdDatenbank(kDatei, leser, bereich);
    EXPECT_EQ(site.stand(), vorher);
    // Without points no value could be stored, so the second table is not even read.
    EXPECT_EQ(leser.lesungen(kPotmessTabelle), 0);
    // The window must have been shown at least once; otherwise the next check would also pass for
    // a progress that never opened.
    EXPECT_GE(fortschritt.shows, 1);
    EXPECT_FALSE(fortschritt.isVisible());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(std::count(fenster.calls.begin(), fenster.calls.end(), "buildTree()"), 0);
    // The busy cursor has to be switched off on this early way out too, as the last call to the
    // main window.
    EXPECT_EQ(fenster.calls.back(), "setBusyCursor(0)");
}

TEST_F(FremdimportTest, MissingTableOrColumnIsReportedWithTheFileAndNothingWritten) {
    const QString vorher = site.stand();
    SpeicherLeser ohnePotmess;
    ohnePotmess.tabelle(kMessTabelle, kMessSpalten, alsTexte(mess()));
    SpeicherLeser ohneSpalte;
    ohneSpalte.tabelle(kMessTabelle, {"INV_OBJ", "MSNUMM", "ORT"}, {{"A", "1", ""}});
    // Both refusals must look alike to the user: one message with the file and the statement that
    // nothing was imported. Clearing the messages first keeps the count at one for each pass.
    for (SpeicherLeser *l : {&ohnePotmess, &ohneSpalte}) {
        ui.clear();
        Import_FremdDatenbank(kDatei, *l, bereich);
        EXPECT_EQ(site.stand(), vorher);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("/daten/kunde.mdb")));
        EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("nichts importiert")));
    }
    // Only the message of the last pass, the table without BEZEICH, is left at this point.
    EXPECT_TRUE(ui.messages()[0].text.contains("BEZEICH"));
}

TEST_F(FremdimportTest, DatabaseFailureKeepsNothingOfTheRun) {
    QSqlQuery q(site.db.db());
    // The text "810" below is stored as -0.81 and meets this condition, while the "1" of Alt/7
    // becomes -0.001 and passes. The failure thus comes when part of the run is already written.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "CREATE TRIGGER nein BEFORE INSERT ON MP_MW WHEN NEW.Kan1E = -0.81 "
        "BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END")));
    // The last value of the run is refused, after objects and points are in.
    leser.tabelle(kPotmessTabelle, kPotmessSpalten,
                  {{"Doppel", "1", "2022-01-01", "810", ""}, {"Alt", "7", "2022-01-01", "1", ""}});
    leser.tabelle(kMessTabelle, kMessSpalten,
                  {{"Alt", "7", "P", ""}, {"Zzz", "1", "P", ""}, {"Doppel", "1", "P", ""}});
    const QString vorher = site.stand();
    Import_FremdDatenbank(kDatei, leser, bereich);
    // stand() compares the row count and the sum of the ids of each table, so a leftover object or
    // point would show as well as a leftover value.
    EXPECT_EQ(site.stand(), vorher);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.contains("abgelehnt"));
    // Another run without the refusal stores and finds its points anew.
    q.exec(QStringLiteral("DROP TRIGGER nein"));
    // The rollback removed the points of the first run. Ids still held in the search cache would
    // attach the values to rows that no longer exist, and the joins in werte() would then not list
    // them.
    Import_FremdDatenbank(kDatei, leser, bereich);
    EXPECT_EQ(site.werte(), QStringList({"Alt/7/2022-01-01 00:00:00/-0.001/-",
                                         "Doppel/1/2022-01-01 00:00:00/-0.81/-"}));
}

TEST_F(FremdimportTest, TheCommandAsksForTheFileBesideTheImportPlace) {
    const QString importPfad = site.db.folder() + QStringLiteral("/Nord.cvd");
    ui.answerText(QString());  // cancelled
    Import_FremdDatenbank(importPfad, bereich);
    ASSERT_EQ(ui.count(testsupport::UiCall::OpenFile), 1);
    const testsupport::UiCall &c = ui.calls.front();
    EXPECT_EQ(c.title, QStringLiteral("TIRV-Datenbank importieren"));
    EXPECT_EQ(c.arg, QStringLiteral("Access-Datenbank (*.mdb)|*.mdb|Alle Dateien (*.*)|*.*"));
    // The suggestion is the import path with its suffix exchanged: Nord.cvd becomes Nord.mdb in
    // the same folder.
    EXPECT_EQ(c.start, site.db.folder() + QStringLiteral("/Nord.mdb"));
    // Cancelling the dialog ends the command before any progress is started.
    EXPECT_TRUE(fortschritt.texts.isEmpty());
}

}  // namespace

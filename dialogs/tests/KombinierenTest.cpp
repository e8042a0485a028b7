// Merging two series: the new series' title, date and rows, which source row
// each point takes, the dialog driven through its controls, and a merge the
// database refuses half-way.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include "dialogs/Kombinieren.h"
#include "dialogs/Listen.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Lookups.h"
#include "sitedb/Selection.h"
#include "sitedb/tests/DatenbankTestHilfen.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FixtureDb.h"

namespace {

// How the test answers the dialog.
enum class Antwort {
    OK,
    Abbrechen,
    Escape,
    Schliessfeld
};

class KombinierenTest : public ::testing::Test {
protected:
    // The selection is shared by the whole program. It is emptied before and after each test, so
    // that no object chosen elsewhere leaks in.
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        auswahl().leeren();
        objekt = db.addSchutzobjekt(db.addBereich("Nord"), "Leitung 1");
        auswahl().SObjektID = objekt;
        // The expected dialog position follows from these numbers: 100 + 1000 / 5 = 300 and 50 +
        // 500 / 5 = 150.
        hauptfenster.setGeometry(100, 50, 1000, 500);
        dienste.windowWidget = &hauptfenster;
        dienste.seriesCombo = &cboGrid;
    }
    void TearDown() override {
        // The runner set by antworte() holds a pointer to this fixture and must not outlive it.
        setCombineDialogRunner({});
        auswahl().leeren();
    }

    // A series made here has no rows yet and no link to an object; both come from the rows added
    // with wert().
    qint32 reihe(const QVariant &titel, const QString &datum, const QVariant &qm = QVariant()) {
        return db.insert("Messreihen", {{"Titel", titel}, {"Datum", datum}, {"QMInfo", qm}});
    }
    // Adds one row for point `mp` to series `reihe`. The point, series and date given as arguments
    // replace entries of the same name in `werte`.
    qint32 wert(qint32 mp, qint32 reihe, const QVariantMap &werte,
                const QString &datum = "2019-04-05 10:15:00") {
        QVariantMap w = werte;
        w.insert("MP_ID", mp);
        w.insert("MessreiheID", reihe);
        w.insert("Datum", datum);
        // Keeps a Messtyp the caller passed and puts 1 where there is none.
        w.insert("Messtyp", w.value("Messtyp", 1));
        return db.insert("MP_MW", w);
    }
    // Chooses series `id` in cboGrid as the user would.
    void waehle(qint32 id) {
        // The list is filled anew because the tests add series after the fixture is set up. A
        // series missing from it would give index -1, which leaves nothing chosen.
        Fill_Messreihen(objekt, &cboGrid);
        cboGrid.setCurrentIndex(cboGrid.findData(id));
    }
    // Answers the dialog with `antwort`, choosing the entry `eintrag` first;
    // notes what the dialog showed.
    void antworte(Antwort antwort, const QString &eintrag = QString()) {
        // The runner is called later, from within Kombiniere_Messreihen(), when antworte() has
        // long returned. The answer and the entry are therefore captured by value.
        setCombineDialogRunner([this, antwort, eintrag](Dlg_Combine &d) {
            ++gezeigt;
            d.show();
            position = d.pos();
            titel = d.windowTitle();
            erste = d.txtMessreihe1()->text();
            liste.clear();
            for (int i = 0; i < d.cboMessreihe2()->count(); ++i)
                liste << d.cboMessreihe2()->itemText(i);
            // Read before `eintrag` is chosen, so this is the entry the dialog preselects by
            // itself.
            gewaehlt = d.cboMessreihe2()->currentText();
            if (!eintrag.isEmpty())
                d.cboMessreihe2()->setCurrentIndex(d.cboMessreihe2()->findText(eintrag));
            switch (antwort) {
            case Antwort::OK: d.btnOK()->click(); break;
            case Antwort::Abbrechen: d.btnCancel()->click(); break;
            case Antwort::Escape: QTest::keyClick(&d, Qt::Key_Escape); break;
            case Antwort::Schliessfeld: d.close(); break;
            }
            // ASSERT leaves just this lambda; the test goes on, but is marked as failed.
            ASSERT_FALSE(d.isVisible());
        });
    }
    // MP_MW rows of series `id`: MP_ID -> row.
    std::map<qint32, QSqlRecord> zeilen(qint32 id) {
        std::map<qint32, QSqlRecord> r;
        QSqlQuery q(dbMain());
        q.prepare("SELECT * FROM MP_MW WHERE MessreiheID = ?");
        q.addBindValue(id);
        q.exec();
        // A later row of the same point would replace an earlier one, so the size of the map is
        // the number of points and not of rows.
        while (q.next())
            r[q.value("MP_ID").toInt()] = q.record();
        return r;
    }
    // Gives the merged series as long as the merge was the last to add one. For an empty table MAX
    // yields a single NULL, which reads as 0.
    qint32 neueste() {
        QSqlQuery q(dbMain());
        q.exec("SELECT MAX(ID) FROM Messreihen");
        return q.next() ? q.value(0).toInt() : 0;
    }

    testsupport::ScopedFakeMainServices dienste;
    FixtureDb db;
    QWidget hauptfenster;
    QComboBox cboGrid;
    qint32 objekt = 0;
    // From here on the fields are written by the runner in antworte() and read by the tests once
    // Kombiniere_Messreihen() has returned.
    int gezeigt = 0;
    QPoint position;
    QString titel, erste, gewaehlt;
    QStringList liste;
};

TEST_F(KombinierenTest, NewSeriesTakesTheFirstSeriesValuesAndFillsGapsFromTheSecond) {
    // The export mark (present for some customer profiles) is not carried over.
    ASSERT_TRUE(dbtest::ausfuehren("ALTER TABLE MP_MW ADD COLUMN IsExported INTEGER DEFAULT 0"));
    // p1 has a row in Nord alone, p2 in both series, p3 in Süd alone and p4 in a third series that
    // is not merged. The result must therefore have rows for p1, p2 and p3.
    const qint32 p1 = db.addMesspunkt(objekt, "1");
    const qint32 p2 = db.addMesspunkt(objekt, "2");
    const qint32 p3 = db.addMesspunkt(objekt, "3");
    const qint32 p4 = db.addMesspunkt(objekt, "4");
    const qint32 nord = reihe("Nord", "2019-04-05 00:00:00", "QM-Nord");
    const qint32 sued = reihe("Süd", "2019-05-01 00:00:00", "QM-Süd");
    // Kan2AC, Messtyp 2 and the export mark are set so that carrying them over would show: the
    // merged row is expected to have NULL, 1 and 0 there.
    wert(p1, nord,
         {{"Kan1E", -1.1},
          {"Kan2AC", 9.9},
          {"Kommentar", "n1"},
          {"QM", "q"},
          {"Messtyp", 2},
          {"IsExported", -1}});
    // p2 has a value in Kan1A in the first series, so its row comes from there and the -2.2 of the
    // second must not turn up.
    wert(p2, nord, {{"Kan1A", -1.2}, {"StromE", 0.5}, {"MikE", 7.0}, {"Res", 3.0}, {"RRohr", 4.0}});
    wert(p2, sued, {{"Kan1A", -2.2}});
    wert(p3, sued, {{"Kan2E", -2.3}, {"Kommentar", "s3"}});
    wert(p4, reihe("Andere", "2019-01-01 00:00:00"), {{"Kan1E", -3.0}});
    // Taken after the last insert, so that each later difference comes from the merge.
    const auto vorher = dbtest::alleInhalte();

    waehle(nord);
    antworte(Antwort::OK, "01.05.2019, Süd");
    ASSERT_TRUE(Kombiniere_Messreihen());

    // The dialog: placed a fifth inside the main window, the first series
    // shown, the others listed newest first.
    EXPECT_EQ(gezeigt, 1);
    EXPECT_EQ(position, QPoint(300, 150));
    EXPECT_EQ(titel, QStringLiteral("Messreihen zusammenführen"));
    EXPECT_EQ(erste, QStringLiteral("05.04.2019, Nord"));
    EXPECT_EQ(liste, (QStringList{"01.05.2019, Süd", "01.01.2019, Andere"}));
    EXPECT_EQ(KombinierDialog.sMessreihe1, QStringLiteral("05.04.2019, Nord"));
    EXPECT_EQ(KombinierDialog.lMessreihe1ID, nord);
    EXPECT_EQ(KombinierDialog.sMessreihe2, QStringLiteral("01.05.2019, Süd"));
    EXPECT_EQ(KombinierDialog.lMessreihe2ID, sued);
    EXPECT_FALSE(KombinierDialog.bCombineAktiv);

    const qint32 neu = neueste();
    QSqlQuery q(dbMain());
    q.prepare("SELECT Titel, Datum, QMInfo FROM Messreihen WHERE ID = ?");
    q.addBindValue(neu);
    ASSERT_TRUE(q.exec() && q.next());
    // The title is joined from both series, while date and QM text come from the first alone.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Nord+Süd"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2019-04-05 00:00:00"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("QM-Nord"));

    const auto z = zeilen(neu);
    ASSERT_EQ(z.size(), 3u);
    for (const auto &[mp, r] : z) {
        SCOPED_TRACE(mp);
        EXPECT_EQ(r.value("Messtyp").toInt(), 1);
        // The source rows were taken at 10:15; the merged rows carry the date of the new series
        // with the time at midnight.
        EXPECT_EQ(r.value("Datum").toString(), QStringLiteral("2019-04-05 00:00:00"));
        EXPECT_TRUE(r.value("Kan2AC").isNull());
        EXPECT_EQ(r.value("IsExported").toInt(), 0);
    }
    EXPECT_DOUBLE_EQ(z.at(p1).value("Kan1E").toDouble(), -1.1);
    EXPECT_EQ(z.at(p1).value("Kommentar").toString(), QStringLiteral("n1"));
    EXPECT_EQ(z.at(p1).value("QM").toString(), QStringLiteral("q"));
    EXPECT_DOUBLE_EQ(z.at(p2).value("Kan1A").toDouble(), -1.2);
    EXPECT_DOUBLE_EQ(z.at(p2).value("StromE").toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(z.at(p2).value("MikE").toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(z.at(p2).value("Res").toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(z.at(p2).value("RRohr").toDouble(), 4.0);
    // A column that is empty in the source row stays NULL and does not become 0.
    EXPECT_TRUE(z.at(p2).value("Kan1E").isNull());
    EXPECT_DOUBLE_EQ(z.at(p3).value("Kan2E").toDouble(), -2.3);
    EXPECT_EQ(z.at(p3).value("Kommentar").toString(), QStringLiteral("s3"));

    // The sources stay; cboGrid lists the new series and has it chosen.
    auto nachher = dbtest::alleInhalte();
    // The merge has no business in these tables, so they are compared whole.
    for (const char *t : {"Eigentuemer", "Schutzobjekte", "Messpunkte"})
        EXPECT_EQ(nachher.value(t), vorher.value(t));
    // MP_MW may only grow. Its leading part, as long as the table was before, must be unchanged.
    EXPECT_EQ(nachher.value("MP_MW").mid(0, vorher.value("MP_MW").size()), vorher.value("MP_MW"));
    EXPECT_EQ(cboGrid.currentData().toInt(), neu);
    EXPECT_EQ(cboGrid.currentText(), QStringLiteral("05.04.2019, Nord+Süd"));
    EXPECT_EQ(cboGrid.itemText(0), QStringLiteral("(letzte Messwerte)"));
}

// Titles are variants so that a missing title (NULL) can be told from an empty one; both leave
// their side of the plus sign empty.
struct TitelFall {
    QVariant titel1, titel2;
    QString ergebnis;
};

// Each title is cut to 15 characters before the two are joined, so no result is longer than 15 + 1
// + 15 = 31. "Nordabschnitt 2019" loses its last three characters and becomes "Nordabschnitt 2",
// while a title of exactly 15 stays whole.
TEST_F(KombinierenTest, TitleTakesFifteenCharactersOfEach) {
    const QVariant null;
    const std::vector<TitelFall> faelle = {
        {"Nordabschnitt 2019", "Südabschnitt 2019", "Nordabschnitt 2+Südabschnitt 20"},
        {"Genau15Zeichen!", "Kurz", "Genau15Zeichen!+Kurz"},
        {null, "Süd", "+Süd"},
        {"Nord", null, "Nord+"},
        {"", "", "+"},
    };
    const qint32 p = db.addMesspunkt(objekt, "1");
    // Goes up with each series, so each has its own date: the first pair gets 01.02.2020 and
    // 02.01.2020. Without this, two series with empty titles would have the same entry text and
    // the second would be missing from the dialog's list.
    int tag = 1;
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.ergebnis.toStdString());
        const qint32 a = reihe(
            f.titel1, QStringLiteral("2020-02-%1 00:00:00").arg(tag++, 2, 10, QLatin1Char('0')));
        const qint32 b = reihe(
            f.titel2, QStringLiteral("2020-01-%1 00:00:00").arg(tag++, 2, 10, QLatin1Char('0')));
        wert(p, a, {{"Kan1E", 1.0}});
        wert(p, b, {{"Kan1E", 2.0}});
        waehle(a);
        // The dialog names a series by the same text as the grid's list, so the entry to choose
        // can be read from there.
        const QString zweite = cboGrid.itemText(cboGrid.findData(b));
        antworte(Antwort::OK, zweite);
        ASSERT_TRUE(Kombiniere_Messreihen());
        QSqlQuery q(dbMain());
        q.exec("SELECT Titel FROM Messreihen ORDER BY ID DESC LIMIT 1");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), f.ergebnis);
        EXPECT_LE(q.value(0).toString().size(), 31);
    }
}

// One measuring point: which series have a row for it, what the first one measured, and whose row
// the merge must take. An empty `werte1` with `hat1` set is a row that has just a comment.
struct QuellenFall {
    const char *name;
    bool hat1;
    QVariantMap werte1;
    bool hat2;
    int erwartet;  // 1, 2, or 0 for no row
};

// The row of the first series is taken if it has a value in a column that counts. In these cases
// Kan1E, Kan2A and StromA count, even with 0.0, while Kan1AC, MikE and RRohr do not. Otherwise the
// second series' row is taken, and if there is none, the first's after all, without values. A
// point with no row in either series gets none.
TEST_F(KombinierenTest, SourceRowOfEachPoint) {
    const std::vector<QuellenFall> faelle = {
        {"only Kan1AC in the first", true, {{"Kan1AC", 1.0}}, true, 2},
        {"only MikE in the first", true, {{"MikE", 1.0}}, true, 2},
        {"only RRohr in the first", true, {{"RRohr", 1.0}}, true, 2},
        {"nothing in the first", true, {}, true, 2},
        {"Kan1E in the first", true, {{"Kan1E", 1.0}}, true, 1},
        {"Kan2A in the first", true, {{"Kan2A", 0.0}}, true, 1},
        {"StromA in the first", true, {{"StromA", 1.0}}, true, 1},
        {"first without values, no second", true, {}, false, 1},
        {"only a second", false, {}, true, 2},
        {"neither", false, {}, false, 0},
    };
    const qint32 a = reihe("A", "2021-06-01 00:00:00");
    const qint32 b = reihe("B", "2021-05-01 00:00:00");
    // Points into `faelle`, which is const and lives to the end of the test, so the pointers stay
    // valid.
    std::map<qint32, const QuellenFall *> punkte;
    for (const auto &f : faelle) {
        const qint32 p = db.addMesspunkt(objekt, f.name);
        punkte[p] = &f;
        if (f.hat1) {
            QVariantMap w = f.werte1;
            // The comment tells later which row was copied. It does not count as a value itself:
            // in the case "nothing in the first" the second row still wins.
            w.insert("Kommentar", "erste");
            wert(p, a, w);
        }
        if (f.hat2)
            wert(p, b, {{"Kommentar", "zweite"}, {"Kan1E", 2.0}});
    }
    // A value of another object in the first series is not merged.
    wert(db.addMesspunkt(db.addSchutzobjekt(1, "fremd"), "x"), a, {{"Kan1E", 5.0}});
    // A point's second row in a series is not taken.
    const qint32 doppelt = db.addMesspunkt(objekt, "doppelt");
    // Both rows have a Kan1E that would do, so the comment alone shows which was taken: the one
    // inserted first.
    wert(doppelt, a, {{"Kan1E", 1.0}, {"Kommentar", "erste"}});
    wert(doppelt, a, {{"Kan1E", 1.5}, {"Kommentar", "spätere"}});

    waehle(a);
    // No entry is named, so the dialog's preselection is confirmed as it stands; `gewaehlt` shows
    // below that this was B.
    antworte(Antwort::OK);
    ASSERT_TRUE(Kombiniere_Messreihen());
    EXPECT_EQ(gewaehlt, QStringLiteral("01.05.2021, B"));
    const auto z = zeilen(neueste());
    for (const auto &[p, f] : punkte) {
        SCOPED_TRACE(f->name);
        if (f->erwartet == 0) {
            EXPECT_EQ(z.count(p), 0u);
            continue;
        }
        ASSERT_EQ(z.count(p), 1u);
        EXPECT_EQ(z.at(p).value("Kommentar").toString(), f->erwartet == 1 ? "erste" : "zweite");
    }
    ASSERT_EQ(z.count(doppelt), 1u);
    EXPECT_EQ(z.at(doppelt).value("Kommentar").toString(), QStringLiteral("erste"));
    // Nine of the ten cases give a row and the doubled point adds one. The other object's point
    // would make it eleven.
    EXPECT_EQ(z.size(), 10u);
}

TEST_F(KombinierenTest, CancelWritesNothing) {
    const qint32 p = db.addMesspunkt(objekt, "1");
    const qint32 a = reihe("A", "2021-06-01 00:00:00");
    const qint32 b = reihe("B", "2021-05-01 00:00:00");
    wert(p, a, {{"Kan1E", 1.0}});
    wert(p, b, {{"Kan1E", 2.0}});
    // The three ways out of the dialog without OK must have the same effect.
    for (Antwort antwort : {Antwort::Abbrechen, Antwort::Escape, Antwort::Schliessfeld}) {
        SCOPED_TRACE(int(antwort));
        waehle(a);
        const auto vorher = dbtest::alleInhalte();
        gezeigt = 0;
        // Empties the list of recorded calls, so that the count at the end belongs to this round.
        dienste.clear();
        // An entry is chosen before leaving, so the empty sMessreihe2 below shows that a cancelled
        // choice is not kept.
        antworte(antwort, "01.05.2021, B");
        // Cancelling is no error: the result is true here, and false when the database refuses the
        // merge.
        ASSERT_TRUE(Kombiniere_Messreihen());
        EXPECT_EQ(gezeigt, 1);
        EXPECT_TRUE(KombinierDialog.sMessreihe2.isEmpty());
        EXPECT_FALSE(KombinierDialog.bCombineAktiv);
        EXPECT_EQ(dbtest::alleInhalte(), vorher);
        EXPECT_EQ(cboGrid.currentData().toInt(), a);
        // The busy cursor belongs to the merge itself, which a cancelled dialog never reaches.
        EXPECT_EQ(dienste.count("setBusyCursor"), 0);
    }
}

TEST_F(KombinierenTest, NoDialogWithoutAnotherSeries) {
    const qint32 p = db.addMesspunkt(objekt, "1");
    const qint32 a = reihe("A", "2021-06-01 00:00:00");
    wert(p, a, {{"Kan1E", 1.0}});
    // Same date and title: left out of the list with the first.
    const qint32 gleich = reihe("A", "2021-06-01 00:00:00");
    wert(p, gleich, {{"Kan1E", 2.0}});
    waehle(a);
    // The entry for the latest values and both series: the grid lists the two although their texts
    // are equal. The dialog leaves out whatever reads like the first series and would have nothing
    // to offer.
    ASSERT_EQ(cboGrid.count(), 3);
    antworte(Antwort::OK);
    const auto vorher = dbtest::alleInhalte();
    ASSERT_TRUE(Kombiniere_Messreihen());
    // A runner is set, so 0 means that the dialog was never brought up, not that nobody answered
    // it.
    EXPECT_EQ(gezeigt, 0);
    EXPECT_FALSE(KombinierDialog.bCombineAktiv);
    EXPECT_EQ(dbtest::alleInhalte(), vorher);

    // Nothing is merged while the latest values are chosen.
    cboGrid.setCurrentIndex(0);
    ASSERT_TRUE(Kombiniere_Messreihen());
    EXPECT_EQ(gezeigt, 0);
}

TEST_F(KombinierenTest, RefusedValueLeavesEveryTableAsItWas) {
    const qint32 a = reihe("A", "2021-06-01 00:00:00");
    const qint32 b = reihe("B", "2021-05-01 00:00:00");
    // Four points would give four merged rows. Two are written before the third is refused, so
    // there is something to undo.
    for (int i = 0; i < 4; ++i) {
        const qint32 p = db.addMesspunkt(objekt, QString::number(i));
        wert(p, a, {{"Kan1E", 1.0}});
        wert(p, b, {{"Kan1E", 2.0}});
    }
    waehle(a);
    // Notes the grid's entries before the attempt, because a failed merge must not add one.
    const QStringList eintraege = [&] {
        QStringList l;
        for (int i = 0; i < cboGrid.count(); ++i)
            l << cboGrid.itemText(i);
        return l;
    }();
    const auto vorher = dbtest::alleInhalte();
    // The third merged value is refused.
    ASSERT_TRUE(dbtest::ausfuehren(
        "CREATE TEMP TRIGGER stoerung BEFORE INSERT ON MP_MW "
        "WHEN (SELECT COUNT(*) FROM MP_MW WHERE MessreiheID = NEW.MessreiheID) = 2 "
        "BEGIN SELECT RAISE(ABORT, 'Störung'); END"));
    antworte(Antwort::OK);
    // The refusal is reported through the result, and the comparison after it covers the new
    // series as well as its rows.
    EXPECT_FALSE(Kombiniere_Messreihen());
    EXPECT_EQ(dbtest::alleInhalte(), vorher);
    EXPECT_EQ(cboGrid.currentData().toInt(), a);
    EXPECT_EQ(cboGrid.count(), eintraege.size());
    // The last call switches the busy cursor off, so a failed merge does not leave it on.
    EXPECT_EQ(dienste.calls.back(), QStringLiteral("setBusyCursor(0)"));
}

// Needs neither database nor runner: the constructor alone sets up the controls and the shared
// KombinierDialog. A choice left from before ("alt") is cleared and the active flag is set for as
// long as the dialog exists.
TEST(DlgCombine, ControlsAfterLoading) {
    KombinierDialog.sMessreihe1 = QStringLiteral("05.04.2019, Nord");
    KombinierDialog.sMessreihe2 = QStringLiteral("alt");
    KombinierDialog.bCombineAktiv = false;
    {
        // The inner block ends the dialog's life, so that the check after it sees what the
        // destructor does to the flag.
        Dlg_Combine d;
        EXPECT_TRUE(KombinierDialog.bCombineAktiv);
        EXPECT_TRUE(KombinierDialog.sMessreihe2.isEmpty());
        EXPECT_EQ(d.txtMessreihe1()->text(), KombinierDialog.sMessreihe1);
        EXPECT_TRUE(d.txtMessreihe1()->isReadOnly());
        EXPECT_EQ(d.lblCombine(0)->text(), QStringLiteral("Aktuelle Messreihe :"));
        EXPECT_EQ(d.lblCombine(1)->text(), QStringLiteral("Zusammenführen mit Messreihe :"));
        EXPECT_EQ(d.btnOK()->text(), QStringLiteral("OK"));
        EXPECT_EQ(d.btnCancel()->text(), QStringLiteral("Abbrechen"));
        EXPECT_FALSE(d.cboMessreihe2()->isEditable());
    }
    EXPECT_FALSE(KombinierDialog.bCombineAktiv);
    // KombinierDialog is global; the text set above must not stay for other tests.
    KombinierDialog.sMessreihe1.clear();
}

}  // namespace

// Deleting old values: the day bounds of the range in both tables, what each
// command leaves alone, the dialog driven through its controls (swapped
// dates, typed dates, No, cancel, Esc, close box), the question and advice
// texts, and a deletion the database refuses.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dialogs/Datumsfeld.h"
#include "dialogs/Loeschen.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/tests/DatenbankTestHilfen.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/ScopedZeitzone.h"

namespace {

using namespace platform;

// Gives the distinct texts in the first column of the result. Equal times fall together, so this
// tells which times are left and not how many rows have them.
std::set<QString> zeiten(const QString &sql) {
    std::set<QString> r;
    QSqlQuery q(dbMain());
    q.exec(sql);
    while (q.next())
        r.insert(q.value(0).toString());
    return r;
}

// One step of the test user at the dialog.
enum class Schritt {
    Loeschen,
    Abbrechen,
    Schliessfeld,
    Escape
};

// What one showing of the dialog displayed, noted before the test user changes anything.
struct Anzeige {
    QString titel;
    QDate von, bis;
    QPoint position;
};

class LoeschenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        // The expected dialog position follows from these numbers: 90 + 900 / 3 = 390 and 60 + 600
        // / 3 = 260.
        hauptfenster.setGeometry(90, 60, 900, 600);
        dienste.windowWidget = &hauptfenster;
        // LoeschDialog is global and keeps the range of the last use, so each test starts from the
        // same known one.
        LoeschDialog.dDelVon = QDate(1900, 1, 1);
        LoeschDialog.dDelBis = QDate(2023, 12, 31);
        LoeschDialog.bDelSensorwerte = LoeschDialog.bDelMesswerte = false;
    }
    void TearDown() override {
        // The runner set by schritte() holds a pointer to this fixture and must not outlive it.
        setDeleteValuesDialogRunner({});
        LoeschDialog.bDelSensorwerte = LoeschDialog.bDelMesswerte = false;
        // The default locale belongs to the whole process. Some tests make it German, so it goes
        // back to C here.
        QLocale::setDefault(QLocale::c());
    }

    // The user's steps, one per showing of the dialog: optionally new dates,
    // then a button. Notes what each showing displayed.
    void schritte(std::vector<std::tuple<QDate, QDate, Schritt>> folge) {
        // The steps are captured by value, because the runner is called long after schritte() has
        // returned.
        setDeleteValuesDialogRunner([this, folge](Dlg_DeleteValues &d) {
            // The number of showings so far picks the step. That is why a test clears `anzeigen`
            // before it sets a new sequence; otherwise the new one would start in the middle.
            const size_t n = anzeigen.size();
            d.show();
            anzeigen.push_back(
                {d.windowTitle(), d.dtpStart()->date(), d.dtpEnd()->date(), d.pos()});
            // One showing too many is a failure. The flags are cleared and the dialog is closed so
            // that the command can end, and the return keeps folge[n] from being read past the
            // end.
            if (n >= folge.size()) {
                ADD_FAILURE() << "dialog shown more often than expected";
                LoeschDialog.bDelSensorwerte = LoeschDialog.bDelMesswerte = false;
                d.close();
                return;
            }
            const auto &[von, bis, schritt] = folge[n];
            // An invalid date means that the field keeps what the dialog put there.
            if (von.isValid())
                d.dtpStart()->setDate(von);
            if (bis.isValid())
                d.dtpEnd()->setDate(bis);
            switch (schritt) {
            case Schritt::Loeschen: d.btnDelete()->click(); break;
            case Schritt::Abbrechen: d.btnCancel()->click(); break;
            case Schritt::Schliessfeld: d.close(); break;
            case Schritt::Escape: QTest::keyClick(&d, Qt::Key_Escape); break;
            }
            // Each of the four steps is expected to close the dialog; the tests for refused dates
            // therefore use a runner of their own.
            EXPECT_FALSE(d.isVisible());
        });
    }

    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices dienste;
    FixtureDb db;
    QWidget hauptfenster;
    std::vector<Anzeige> anzeigen;
};

// For the range 01.01.2020 to 31.12.2020 these are the last second before it, its first second, a
// time inside, its last second and the first second after it. An error of one second at either
// bound shows up in what is left.
const char *const kZeiten[] = {"2019-12-31 23:59:59", "2020-01-01 00:00:00", "2020-06-15 12:30:00",
                               "2020-12-31 23:59:59", "2021-01-01 00:00:00"};

TEST_F(LoeschenTest, WholeDaysOfTheRangeInEachTable) {
    const qint32 sensor = db.addSensor(1234);
    const qint32 punkt = db.addMesspunkt(db.addSchutzobjekt(db.addBereich("Nord"), "L1"), "1");
    // `sensorwerte` chooses the command; the two sets are the times expected to be left in each
    // table.
    struct Fall {
        bool sensorwerte;
        std::set<QString> sensorMW;   // what stays
        std::set<QString> fernwerte;  // remote values that stay
    };
    const std::set<QString> alle(std::begin(kZeiten), std::end(kZeiten));
    const std::set<QString> aussen = {"2019-12-31 23:59:59", "2021-01-01 00:00:00"};
    // Each command takes the three inner times from its own table and leaves the other one whole.
    const std::vector<Fall> faelle = {{true, aussen, alle}, {false, alle, aussen}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.sensorwerte ? "sensor readings" : "remote values");
        // Both rounds start from the same rows, so what the first one left is removed.
        ASSERT_TRUE(dbtest::ausfuehren("DELETE FROM SensorMW"));
        ASSERT_TRUE(dbtest::ausfuehren("DELETE FROM MP_MW"));
        ASSERT_TRUE(dbtest::ausfuehren("DELETE FROM SensorStat"));
        // SensorStat gets the same times as the readings, and MP_MW has each time with three kinds
        // of value. A deletion that reached too far would show in the counts and sets below.
        for (const char *t : kZeiten) {
            db.insert("SensorMW", {{"Sensor_ID", sensor}, {"Datum", t}});
            db.insert("SensorStat", {{"Sensor_ID", sensor}, {"Datum", t}});
            for (int messtyp : {0, 1, 2})
                db.addMesswert(punkt, t, messtyp);
        }
        anzeigen.clear();
        ui.clear();
        // No answer is set for the question, so this test relies on the fake confirming it by
        // default.
        schritte({{QDate(2020, 1, 1), QDate(2020, 12, 31), Schritt::Loeschen}});
        Zeige_DeleteValues(f.sensorwerte);

        EXPECT_EQ(zeiten("SELECT Datum FROM SensorMW"), f.sensorMW);
        EXPECT_EQ(zeiten("SELECT Datum FROM MP_MW WHERE Messtyp = 2"), f.fernwerte);
        // Just the values with Messtyp 2 may go; the other two kinds have the same times and must
        // stay in both rounds.
        EXPECT_EQ(zeiten("SELECT Datum FROM MP_MW WHERE Messtyp = 1"), alle);
        EXPECT_EQ(zeiten("SELECT Datum FROM MP_MW WHERE Messtyp = 0"), alle);
        EXPECT_EQ(db.count("SensorStat"), 5);
        EXPECT_EQ(anzeigen.size(), 1u);
        EXPECT_FALSE(LoeschDialog.bDelSensorwerte || LoeschDialog.bDelMesswerte);
        // The range chosen in the dialog is kept for its next showing.
        EXPECT_EQ(LoeschDialog.dDelVon, QDate(2020, 1, 1));
        EXPECT_EQ(LoeschDialog.dDelBis, QDate(2020, 12, 31));
        EXPECT_TRUE(dienste.called("refreshData()"));
        EXPECT_TRUE(dienste.called("setBusyCursor(1)"));
    }
}

TEST_F(LoeschenTest, QuestionAndAdviceTexts) {
    // The texts compared below have German dates. TearDown sets the locale back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (bool sensorwerte : {true, false}) {
        ui.clear();
        anzeigen.clear();
        schritte({{QDate(2020, 1, 1), QDate(2020, 12, 31), Schritt::Loeschen}});
        Zeige_DeleteValues(sensorwerte);
        const auto m = ui.messages();
        // Question and advice. No values are added in this test, so the advice does not depend on
        // rows having been found. ASSERT protects the indexing that follows.
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m[0].text,
                  QStringLiteral("Sind Sie sicher, daß Sie die Messwerte\r\n") +
                      (sensorwerte ? "aus der Sensor-Datenbank" : "aus der KKS-Datenbank") +
                      QStringLiteral(
                          "\r\nvom 01.01.2020 bis zum 31.12.2020\r\nendgültig löschen wollen ?"));
        // The second button, No, is the default, so pressing Enter without reading deletes
        // nothing.
        EXPECT_EQ(m[0].style, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
        EXPECT_EQ(m[0].title, QStringLiteral("Corvane"));
        EXPECT_EQ(m[1].text,
                  QStringLiteral(
                      "Nach dem Löschen der Messwerte\r\nsollten Sie die Datenbank komprimieren!"));
        EXPECT_EQ(m[1].style, MB_OK | MB_ICONINFORMATION);
        EXPECT_EQ(m[1].title, QStringLiteral("Corvane"));
        ASSERT_EQ(anzeigen.size(), 1u);
        EXPECT_EQ(anzeigen[0].titel, sensorwerte ? QStringLiteral("Lösche alte Sensorwerte")
                                                 : QStringLiteral("Lösche alte Messwerte"));
        // A third of the main window's size inside its top left corner.
        EXPECT_EQ(anzeigen[0].position, QPoint(390, 260));
    }
}

TEST_F(LoeschenTest, LaterStartIsExchangedAndShownNextTime) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    db.insert("SensorMW", {{"Sensor_ID", 1}, {"Datum", "2020-03-01 08:00:00"}});
    // With No the row stays, and the test can look at the range alone.
    ui.answer(ID_NO);
    schritte({{QDate(2020, 12, 31), QDate(2020, 1, 1), Schritt::Loeschen}});
    Zeige_DeleteValues(true);
    // The exchanged dates are stored although the question was answered with No, so the exchange
    // comes before the question.
    EXPECT_EQ(LoeschDialog.dDelVon, QDate(2020, 1, 1));
    EXPECT_EQ(LoeschDialog.dDelBis, QDate(2020, 12, 31));
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_TRUE(ui.messages()[0].text.contains("vom 01.01.2020 bis zum 31.12.2020"));

    anzeigen.clear();
    // Invalid dates leave the fields alone; the dialog is cancelled and `anzeigen` has what it
    // showed by itself.
    schritte({{QDate(), QDate(), Schritt::Abbrechen}});
    Zeige_DeleteValues(true);
    ASSERT_EQ(anzeigen.size(), 1u);
    EXPECT_EQ(anzeigen[0].von, QDate(2020, 1, 1));
    EXPECT_EQ(anzeigen[0].bis, QDate(2020, 12, 31));

    // The question's years have four digits: a start of 1900 is no 2000.
    ui.clear();
    ui.answer(ID_NO);
    anzeigen.clear();
    schritte({{QDate(1900, 1, 1), QDate(2020, 1, 1), Schritt::Loeschen}});
    Zeige_DeleteValues(true);
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_TRUE(ui.messages()[0].text.contains("vom 01.01.1900 bis zum 01.01.2020"));
}

// A range from a day whose midnight the clock skips (Santiago on
// 08.09.2024) is asked about with that day.
TEST_F(LoeschenTest, QuestionNamesADayWhoseMidnightTheClockSkips) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // On that day the clock there jumps from midnight to one o'clock, so 00:00 does not exist. A
    // question text made from a point in time instead of the plain date could name another day.
    const testsupport::ScopedZeitzone tz("America/Santiago");
    ui.answer(ID_NO);
    schritte({{QDate(2024, 9, 8), QDate(2024, 9, 10), Schritt::Loeschen}});
    Zeige_DeleteValues(true);
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_TRUE(ui.messages()[0].text.contains("vom 08.09.2024 bis zum 10.09.2024"))
        << ui.messages()[0].text.toStdString();
}

// No at the question ends the command: nothing deleted, nothing more said.
TEST_F(LoeschenTest, NoDeletesNothingAndSaysNothingMore) {
    for (const char *t : kZeiten)
        db.insert("SensorMW", {{"Sensor_ID", 1}, {"Datum", t}});
    // A snapshot of the whole database, so that a change in another table would be noticed too.
    const auto vorher = dbtest::alleInhalte();
    ui.answer(ID_NO);
    // The range covers each of the five times, so a deletion in spite of the No could not go
    // unseen.
    schritte({{QDate(2000, 1, 1), QDate(2030, 1, 1), Schritt::Loeschen}});
    Zeige_DeleteValues(true);
    EXPECT_EQ(dbtest::alleInhalte(), vorher);
    // Just the question: the advice to compact belongs to a deletion that was carried out.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Sind Sie sicher"));
    EXPECT_EQ(anzeigen.size(), 1u);
    EXPECT_FALSE(LoeschDialog.bDelSensorwerte || LoeschDialog.bDelMesswerte);
}

// Dates typed into the fields: four-digit years shown; a two-digit year is
// one of 2000 to 2099 in both fields; a day the calendar does not have is
// named with its field and the dialog stays open with the text as typed.
TEST_F(LoeschenTest, TypedDatesAreTakenOrNamedWithTheirField) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // For accepted input dVon and dBis are the dates to be stored and feldImText is null. For
    // refused input the dates are invalid and feldImText is set.
    struct Fall {
        const char *von, *bis;
        QDate dVon, dBis;        // invalid: refused
        const char *feldImText;  // the field the message names
    };
    const std::vector<Fall> faelle = {
        {"01.07.21", "31.07.21", QDate(2021, 7, 1), QDate(2021, 7, 31), nullptr},
        {"15.03.2026", "1.4.26", QDate(2026, 3, 15), QDate(2026, 4, 1), nullptr},
        {"31.02.2026", "15.03.2026", QDate(), QDate(), "„Von“"},
        {"01.01.2020", "abc", QDate(), QDate(), "„Bis“"},
        {"", "01.01.2020", QDate(), QDate(), "„Von“"},
    };
    db.insert("SensorMW", {{"Sensor_ID", 1}, {"Datum", "2019-03-01 08:00:00"}});
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.von + std::string(" / ") + f.bis);
        ui.clear();
        // An accepted range leads to the question, and No keeps the one row for the rounds that
        // follow.
        ui.answer(ID_NO);
        // Set anew in each round, because an accepted case stores its dates and the next one
        // checks what the fields show at first.
        LoeschDialog.dDelVon = QDate(1900, 1, 1);
        LoeschDialog.dDelBis = QDate(2023, 12, 31);
        QStringList gezeigt;
        // With -1 the check for exactly one message fails as well if the runner is never called.
        int meldungenNachKlick = -1;
        bool offenNachKlick = false;
        // Capturing by reference works here because Zeige_DeleteValues() calls the runner further
        // down in the same round, while these locals still exist.
        setDeleteValuesDialogRunner([&](Dlg_DeleteValues &d) {
            d.show();
            gezeigt << d.dtpStart()->eingabe()->text() << d.dtpEnd()->eingabe()->text();
            // Typing adds to the text in the field, so the date shown has to go first.
            d.dtpStart()->eingabe()->clear();
            QTest::keyClicks(d.dtpStart()->eingabe(), QString::fromUtf8(f.von));
            d.dtpEnd()->eingabe()->clear();
            QTest::keyClicks(d.dtpEnd()->eingabe(), QString::fromUtf8(f.bis));
            // True for 31.02.2026 alone. The last case names the same field but types nothing, and
            // the picture is meant to show typed text.
            if (f.feldImText && QString::fromUtf8(f.feldImText) == "„Von“" && *f.von)
                testsupport::saveWidgetPng(&d, QStringLiteral("dlg-delete-values-typed"));
            d.btnDelete()->click();
            // Read directly after the click: the message about a bad date and the question about a
            // good one both come up while the click is handled.
            meldungenNachKlick = int(ui.messages().size());
            offenNachKlick = d.isVisible();
            // A refused date leaves the dialog open with the text as typed. It must then be
            // cancelled, or the command would not end.
            if (offenNachKlick) {
                EXPECT_EQ(d.dtpStart()->eingabe()->text(), QString::fromUtf8(f.von));
                EXPECT_EQ(d.dtpEnd()->eingabe()->text(), QString::fromUtf8(f.bis));
                d.btnCancel()->click();
            }
        });
        Zeige_DeleteValues(true);
        EXPECT_EQ(gezeigt, (QStringList{"01.01.1900", "31.12.2023"}));
        EXPECT_EQ(db.count("SensorMW"), 1);
        if (f.feldImText) {
            EXPECT_TRUE(offenNachKlick);
            ASSERT_EQ(meldungenNachKlick, 1);
            EXPECT_TRUE(ui.messages()[0].text.contains(QString::fromUtf8(f.feldImText)))
                << ui.messages()[0].text.toStdString();
            EXPECT_EQ(LoeschDialog.dDelVon, QDate(1900, 1, 1)) << "nothing stored";
            EXPECT_EQ(LoeschDialog.dDelBis, QDate(2023, 12, 31));
        } else {
            EXPECT_FALSE(offenNachKlick);
            ASSERT_EQ(meldungenNachKlick, 1);
            EXPECT_TRUE(ui.messages()[0].text.startsWith("Sind Sie sicher"));
            // Two-digit years have become 20xx: "01.07.21" is stored as 1 July 2021 and "1.4.26",
            // without leading zeros, as 1 April 2026.
            EXPECT_EQ(LoeschDialog.dDelVon, f.dVon);
            EXPECT_EQ(LoeschDialog.dDelBis, f.dBis);
        }
    }
}

// "Abbrechen", Esc and the window's close box each end the command at the
// first showing, whatever was typed: nothing deleted, the range as stored,
// the flags cleared, the table refreshed.
TEST_F(LoeschenTest, CancelEscAndCloseBoxEndTheCommand) {
    for (const char *t : kZeiten)
        db.insert("SensorMW", {{"Sensor_ID", 1}, {"Datum", t}});
    const auto vorher = dbtest::alleInhalte();
    const struct {
        const char *name;
        Schritt schritt;
    } faelle[] = {
        {"Abbrechen", Schritt::Abbrechen},
        {"Esc", Schritt::Escape},
        {"close box", Schritt::Schliessfeld},
    };
    for (const auto &f : faelle) {
        // Both commands share the dialog, so each way out is tried with each of them, which makes
        // six rounds.
        for (const bool sensorwerte : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (sensorwerte ? ", Sensorwerte" : ", Messwerte"));
            anzeigen.clear();
            dienste.clear();
            // Just the start is changed, to 05.05.2020. The stored range must still begin in 1900
            // afterwards, so cancelling drops what was entered.
            schritte({{QDate(2020, 5, 5), QDate(), f.schritt}});
            Zeige_DeleteValues(sensorwerte);
            EXPECT_EQ(anzeigen.size(), 1u);
            // EXPECT does not stop the test, so this guards the access to the first element.
            if (anzeigen.empty())
                continue;
            EXPECT_EQ(anzeigen[0].von, QDate(1900, 1, 1));
            EXPECT_EQ(anzeigen[0].titel, sensorwerte ? QStringLiteral("Lösche alte Sensorwerte")
                                                     : QStringLiteral("Lösche alte Messwerte"));
            EXPECT_EQ(LoeschDialog.dDelVon, QDate(1900, 1, 1));
            EXPECT_EQ(LoeschDialog.dDelBis, QDate(2023, 12, 31));
            EXPECT_FALSE(LoeschDialog.bDelSensorwerte || LoeschDialog.bDelMesswerte);
            // The messages are not cleared between the rounds, so the list must stay empty through
            // all six.
            EXPECT_TRUE(ui.messages().empty());
            EXPECT_EQ(dbtest::alleInhalte(), vorher);
            EXPECT_TRUE(dienste.called("refreshData()"));
        }
    }
}

TEST_F(LoeschenTest, FirstUseShowsTheStartRange) {
    // The clock is fixed because the end of the start range is expected to follow from the current
    // date.
    testsupport::ScopedNow jetzt(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    // A range that is plainly neither default shows that Init_DelDatum() really sets both ends.
    LoeschDialog.dDelVon = LoeschDialog.dDelBis = QDate(2000, 2, 2);
    Init_DelDatum();
    schritte({{QDate(), QDate(), Schritt::Abbrechen}});
    Zeige_DeleteValues(true);
    ASSERT_EQ(anzeigen.size(), 1u);
    EXPECT_EQ(anzeigen[0].von, QDate(1900, 1, 1));
    // With the clock at 15.03.2024 this is the last day of the year before.
    EXPECT_EQ(anzeigen[0].bis, QDate(2023, 12, 31));
}

TEST_F(LoeschenTest, DialogControls) {
    // Must be set before the dialog is built, since the window title checked at the end depends on
    // it. TearDown clears it again.
    LoeschDialog.bDelSensorwerte = true;
    Dlg_DeleteValues d;
    EXPECT_EQ(d.frmDateSize()->title(), QStringLiteral("Datumsgrenzen"));
    EXPECT_EQ(d.lblDate(0)->text(), QStringLiteral("Von :"));
    EXPECT_EQ(d.lblDate(1)->text(), QStringLiteral("Bis :"));
    EXPECT_EQ(d.btnDelete()->text(), QStringLiteral("Löschen"));
    EXPECT_EQ(d.btnCancel()->text(), QStringLiteral("Abbrechen"));
    for (Datumsfeld *feld : {d.dtpStart(), d.dtpEnd()})
        EXPECT_NE(feld->kalenderKnopf()->menu(), nullptr);
    // These are the names by which a message about a bad date refers to its field.
    EXPECT_EQ(d.dtpStart()->feldname(), QStringLiteral("Von"));
    EXPECT_EQ(d.dtpEnd()->feldname(), QStringLiteral("Bis"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Lösche alte Sensorwerte"));
}

TEST_F(LoeschenTest, RefusedDeletionLeavesEveryTableAsItWas) {
    const qint32 punkt = db.addMesspunkt(db.addSchutzobjekt(db.addBereich("Nord"), "L1"), "1");
    for (const char *t : kZeiten) {
        db.insert("SensorMW", {{"Sensor_ID", 1}, {"Datum", t}});
        db.addMesswert(punkt, t, 2);
    }
    // The rows are added once for both rounds: the refused deletion of the first must leave them
    // in place for the second.
    for (const char *tabelle : {"SensorMW", "MP_MW"}) {
        SCOPED_TRACE(tabelle);
        ui.clear();
        anzeigen.clear();
        const auto vorher = dbtest::alleInhalte();
        // The second row of the range is refused.
        ASSERT_TRUE(
            dbtest::ausfuehren(QStringLiteral("CREATE TEMP TRIGGER stoerung BEFORE DELETE ON %1 "
                                              "WHEN OLD.Datum = '2020-06-15 12:30:00' "
                                              "BEGIN SELECT RAISE(ABORT, 'Störung'); END")
                                   .arg(tabelle)));
        schritte({{QDate(2020, 1, 1), QDate(2020, 12, 31), Schritt::Loeschen}});
        // The flag follows from the table with the trigger, so the command always meets the
        // refusal.
        Zeige_DeleteValues(QString(tabelle) == "SensorMW");
        // One row of the range comes before the refused one and may already be deleted by then; it
        // has to be back.
        EXPECT_EQ(dbtest::alleInhalte(), vorher);
        const auto m = ui.messages();
        // The reason, and no advice to compact after nothing was deleted.
        ASSERT_EQ(m.size(), 2u);
        EXPECT_TRUE(m[1].text.startsWith("Die Messwerte konnten nicht gelöscht werden:"));
        EXPECT_EQ(m[1].style, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_FALSE(LoeschDialog.bDelSensorwerte || LoeschDialog.bDelMesswerte);
        // The table is refreshed after a failure too, and as the last step.
        EXPECT_EQ(dienste.calls.back(), QStringLiteral("refreshData()"));
        // The next round creates a trigger of the same name, which would fail while this one still
        // exists.
        ASSERT_TRUE(dbtest::ausfuehren("DROP TRIGGER stoerung"));
    }
}

// A deletion the database refuses reaches the user once and is logged once.
class LoeschFehlerwegTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.ok()); }
    // The runner is kept outside the fixture; left in place, it would answer the dialogs of later
    // tests.
    void TearDown() override { setDeleteValuesDialogRunner({}); }

    testsupport::ScopedNow uhr{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices dienste;
    FixtureDb db;
};

TEST_F(LoeschFehlerwegTest, VerweigerteAnweisungErreichtDenBenutzerEinmal) {
    // Two rows lie in the range chosen below and one is the first second after it.
    for (const char *t : {"2020-03-01 10:00:00", "2020-06-15 12:30:00", "2021-01-01 00:00:00"})
        db.insert("SensorMW", {{"Sensor_ID", 1}, {"Datum", t}});
    // Without a condition the trigger refuses the very first row.
    ASSERT_TRUE(dbtest::ausfuehren("CREATE TEMP TRIGGER stoerung BEFORE DELETE ON SensorMW "
                                   "BEGIN SELECT RAISE(ABORT, 'Platte voll'); END"));
    const auto vorher = dbtest::alleInhalte();
    setDeleteValuesDialogRunner([](Dlg_DeleteValues &d) {
        d.dtpStart()->setDate(QDate(2020, 1, 1));
        d.dtpEnd()->setDate(QDate(2020, 12, 31));
        d.btnDelete()->click();
    });
    // Yes is set explicitly, since the test is about what happens after the question.
    ui.answer(platform::ID_YES);

    // Created after the setup and before the command, so that what it collects comes from the
    // deletion.
    dbtest::LogMitschnitt log;
    Zeige_DeleteValues(true);

    // The question and the one error with the database's reason.
    const auto boxen = ui.messages();
    ASSERT_EQ(boxen.size(), 2u);
    // Counts the boxes that report the failure. The size check alone would also accept a second
    // box that says something else.
    int fehler = 0;
    for (const auto &b : boxen)
        fehler += b.text.contains(QStringLiteral("nicht gelöscht")) ? 1 : 0;
    EXPECT_EQ(fehler, 1);
    // The reason given by the database must reach the user and not just the log.
    EXPECT_TRUE(boxen[1].text.contains(QStringLiteral("Platte voll")))
        << boxen[1].text.toStdString();
    // Logged once, with the statement that failed.
    ASSERT_EQ(log.zeilen.size(), 1) << log.zeilen.join('\n').toStdString();
    EXPECT_TRUE(log.zeilen[0].contains(QStringLiteral("Platte voll")));
    // The user gets the reason, while the log has the statement as well, so that the failing step
    // can be found.
    EXPECT_TRUE(log.zeilen[0].contains(QStringLiteral("DELETE FROM SensorMW")));
    EXPECT_EQ(dbtest::alleInhalte(), vorher);
}

}  // namespace

// The relay cycle and the averaging as the sensor gets them: "Senden"
// composes the programming, the simulated sensor takes its messages and
// reports its settings, and the settings report's decoder reads them. What
// the programming records is what the report gives back, for every cycle
// row with and without "+ 7s" and every averaging; what cannot be sent as
// recorded is refused before anything is queued.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabBar>
#include <QTest>

#include "decoding/Bloecke.h"
#include "programming/Sendung.h"
#include "programming/records/Takt.h"
#include "programming/records/Zeiten.h"
#include "programming/records/tests/Mittelung.h"
#include "programming/tests/Grundwahl.h"
#include "programming/tests/PgmFixture.h"
#include "testsupport/Artifacts.h"
#include "testsupport/ProgrammedSensor.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedNow.h"

using namespace programmierung;

namespace {

const QDate kHeute(2026, 12, 13);

}  // namespace

// Every row of the cycle list and two stored cycles the loader adds as rows,
// with and without "+ 7s", with every averaging: either the sensor's report
// gives back the cycle, its shift and the averaging recorded, and the count
// the sensor got stands for the minutes recorded; or the programming is
// refused with a message naming averaging and cycle, nothing queued and
// nothing recorded.
TEST(PgmTaktMittelwert, WhatIsRecordedIsWhatTheSensorReports) {
    QStringList zeilen = taktZeilen();
    zeilen << QStringLiteral("30 / 10") << QStringLiteral("35 / 15");
    int abgelehnt = 0;
    for (const QString &zeile : std::as_const(zeilen)) {
        const QStringList teile = zeile.split(QLatin1Char('/'));
        const int an = teile.at(0).trimmed().toInt(), aus = teile.at(1).trimmed().toInt();
        for (const bool plus7 : {false, true}) {
            for (const QString &mittel : mittelwertZeilen()) {
                SCOPED_TRACE((zeile + (plus7 ? " + 7s, " : ", ") + mittel).toStdString());
                const mittelungtest::Mittelung m = mittelungtest::mittelung(zeile, mittel);
                SendeWahl w = pgmtest::grundwahl();
                w.taktZeile = zeile;
                w.plus7 = plus7;
                w.messMittel = mittel;
                const Sendung s = Komponiere(w);
                if (m.bedeutet != m.minuten) {
                    ++abgelehnt;
                    EXPECT_TRUE(s.warteschlange.isEmpty());
                    EXPECT_FALSE(s.aufzeichnen);
                    EXPECT_TRUE(s.fehler.startsWith(
                        QStringLiteral("Die Programmierung wurde nicht gesendet:\nDer Mittelwert "
                                       "\"%1\" passt nicht zum Takt \"%2\": ")
                            .arg(mittel, zeile.trimmed())))
                        << s.fehler.toStdString();
                    continue;
                }
                ASSERT_TRUE(s.fehler.isEmpty()) << s.fehler.toStdString();
                ASSERT_TRUE(s.aufzeichnen);
                EXPECT_EQ(s.zeile.MMittel, m.minuten);
                EXPECT_EQ(s.zeile.TaktEin, an);
                EXPECT_EQ(s.zeile.TaktAus, aus);
                EXPECT_EQ(s.zeile.TaktDiff, plus7 ? 7 : 0);

                testsupport::ProgrammedSensor sensor(4711, pgmtest::kNr);
                for (const QString &satz : s.warteschlange)
                    ASSERT_TRUE(sensor.empfangeDaten(satz.mid(satz.indexOf(QLatin1Char(',')) + 1)))
                        << sensor.fehler().join('\n').toStdString();
                EXPECT_EQ(sensor.einstellungen().mittel, m.zahl);
                const sdu::OfficeInfoGelesen g =
                    sdu::liesOfficeInfo(sensor.bericht().text(), kHeute);
                ASSERT_EQ(g.lesart, sdu::Lesart::Gelesen);
                EXPECT_EQ(g.info.mMittel, s.zeile.MMittel);
                EXPECT_EQ(g.info.taktEin, s.zeile.TaktEin);
                EXPECT_EQ(g.info.taktAus, s.zeile.TaktAus);
                EXPECT_EQ(g.info.taktDiff, s.zeile.TaktDiff);
            }
        }
    }
    // "1 Minute" with the three 60 s rows; 30 / 10 (40 s) with 1 and 2
    // minutes; 35 / 15 (50 s) with 1, 4 and 8 minutes; each with and
    // without the shift.
    EXPECT_EQ(abgelehnt, 2 * (3 + 2 + 3));
}

// A programming recorded with "1 Minute" and "57 / 3" (a count of 0 went
// out): the dialog shows it, "Senden" refuses it with the message and
// leaves queue and row as they were; with "2 Minuten" it goes and is
// recorded.
TEST(PgmTaktMittelwert, TheDialogRefusesAnAveragingItCannotSend) {
    SendeKlickFixture f;
    testsupport::ScopedNow jetzt{QDateTime(kHeute, QTime(10, 0))};
    f.db.insert(QStringLiteral("VL_PGM"), {{"VL_ID", f.sensor.at(4711)},
                                           {"TaktEin", 57},
                                           {"TaktAus", 3},
                                           {"TaktMode", 1},
                                           {"MMittel", 1},
                                           {"MZeiten", 4},
                                           {"FZeiten", 3}});
    auswahl().SensorID = f.sensor.at(4711);
    auto dlg = f.oeffne();
    ASSERT_EQ(dlg->cboTakt->currentText(), "57 / 3");
    ASSERT_EQ(dlg->cboMessMW->currentText(), "1 Minute");
    dlg->btnOK->click();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    EXPECT_EQ(f.pgmZeile(4711).value("MMittel").toInt(), 1);
    EXPECT_EQ(f.ui.messageTexts(),
              QStringList{QStringLiteral(
                  "Die Programmierung wurde nicht gesendet:\nDer Mittelwert \"1 Minute\" passt "
                  "nicht zum Takt \"57 / 3\": Der Sensor mittelt über eine gerade Zahl von "
                  "Perioden zu je 60 s, für \"1 Minute\" wären das 0 Perioden, also keine "
                  "Mittelung.\nMit diesem Takt möglich: \"( ohne )\", \"2 Minuten\", "
                  "\"4 Minuten\", \"8 Minuten\".")});

    dlg->cboMessMW->setCurrentIndex(dlg->cboMessMW->findText("2 Minuten"));
    dlg->btnOK->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted) << f.ui.messageTexts().join('|').toStdString();
    ASSERT_EQ(GSM_SendQueueCount(), 1);
    const QString satz = GSM_SendSlot(1);
    EXPECT_EQ(satz.mid(satz.indexOf(',') + 1).mid(8, 2), "02");  // the header's count
    EXPECT_EQ(f.pgmZeile(4711).value("MMittel").toInt(), 2);
}

// A shift recorded from the bench, any second and not only 7: the dialog
// shows it as "+ <n>s" ticked, and "Senden" with nothing changed sends the
// lists shifted by it and records it again.
TEST(PgmTaktMittelwert, ARecordedShiftIsShownAndSentAsItIs) {
    const struct {
        int an, aus, diff;
        const char *box;
    } faelle[] = {{12, 3, 3, "+ 3s"},
                  {12, 3, 0, "+ 7s"},
                  {12, 3, 7, "+ 7s"},
                  {24, 6, 20, "+ 20s"},
                  {40, 20, 35, "+ 35s"}};
    // The seconds from `start` on, one period apart, as BCD, then FF.
    const auto liste = [](int start, int periode) {
        QByteArray b;
        for (int t = start; t < 60; t += periode)
            b.append(char(((t / 10) << 4) | (t % 10)));
        return b.append(char(0xFF));
    };
    for (const auto &fall : faelle) {
        SCOPED_TRACE(fall.box +
                     QStringLiteral(" on %1 / %2").arg(fall.an).arg(fall.aus).toStdString());
        SendeKlickFixture f;
        testsupport::ScopedNow jetzt{QDateTime(kHeute, QTime(10, 0))};
        f.db.insert(QStringLiteral("VL_PGM"), {{"VL_ID", f.sensor.at(4711)},
                                               {"TaktEin", fall.an},
                                               {"TaktAus", fall.aus},
                                               {"TaktMode", 1},
                                               {"TaktDiff", fall.diff},
                                               {"MMittel", 0},
                                               {"MZeiten", 4},
                                               {"FZeiten", 3}});
        auswahl().SensorID = f.sensor.at(4711);
        auto dlg = f.oeffne();
        EXPECT_EQ(dlg->chkTakt7s->text(), QLatin1String(fall.box));
        EXPECT_EQ(dlg->chkTakt7s->isChecked(), fall.diff != 0);
        dlg->btnOK->click();
        ASSERT_EQ(dlg->result(), QDialog::Accepted) << f.ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(f.pgmZeile(4711).value("TaktDiff").toInt(), fall.diff);
        ASSERT_EQ(GSM_SendQueueCount(), 1);
        const QString satz = GSM_SendSlot(1);
        testsupport::ProgrammedSensor sensor(4711, pgmtest::kNr);
        ASSERT_TRUE(sensor.empfangeDaten(satz.mid(satz.indexOf(QLatin1Char(',')) + 1)))
            << sensor.fehler().join('\n').toStdString();
        const int periode = fall.an + fall.aus;
        const QByteArray ab = liste(fall.diff, periode), ein = liste(fall.diff + fall.aus, periode);
        EXPECT_EQ(sensor.zellen(0x200, int(ab.size())).toHex(), ab.toHex());
        EXPECT_EQ(sensor.zellen(0x220, int(ein.size())).toHex(), ein.toHex());
    }
}

namespace {

// The main message's averaging byte (the header's fourth byte) of a queue
// record "number,payload".
int kopfMittel(const QString &satz) {
    return satz.mid(satz.indexOf(QLatin1Char(',')) + 1).mid(8, 2).toInt(nullptr, 16);
}

}  // namespace

// A length no row of the list names, as a settings report records it, over
// every cycle row: the dialog shows it as an entry of its own, the length in
// seconds, and "Senden" with nothing changed sends the count of periods that
// is exactly that length, records the same minutes, and the sensor's report
// of what it got gives them back.
TEST(PgmTaktMittelwert, AHeldLengthNoRowNamesIsSentBackAsHeld) {
    SendeKlickFixture f;
    testsupport::ScopedNow jetzt{QDateTime(kHeute, QTime(10, 0))};
    auswahl().SensorID = f.sensor.at(4711);
    int faelle = 0;
    for (const QString &zeile : taktZeilen()) {
        const QStringList teile = zeile.split(QLatin1Char('/'));
        const int an = teile.at(0).trimmed().toInt(), aus = teile.at(1).trimmed().toInt();
        const int periode = an + aus < 10 ? 2 * (an + aus) : an + aus;
        for (const int minuten : {3, 5, 6, 10, 16}) {
            SCOPED_TRACE(QStringLiteral("%1 with %2 min").arg(zeile).arg(minuten).toStdString());
            // Every row's period divides a minute, and no count goes past 96.
            ASSERT_EQ(minuten * 60 % periode, 0);
            const int zahl = minuten * 60 / periode;
            QSqlQuery leeren(dbMain());
            ASSERT_TRUE(SqlAusfuehren(leeren, QStringLiteral("DELETE FROM VL_PGM")));
            f.programmierung(4711, {{"TaktEin", an},
                                    {"TaktAus", aus},
                                    {"TaktMode", 1},
                                    {"MMittel", minuten},
                                    {"MZeiten", 4},
                                    {"FZeiten", 3}});
            auto dlg = f.oeffne();
            ASSERT_EQ(dlg->cboTakt->currentText(), zeile);
            EXPECT_EQ(dlg->cboMessMW->currentText(), QStringLiteral("%1 s").arg(minuten * 60));
            EXPECT_EQ(dlg->cboMessMW->count(), 6) << "the five rows and the held length";
            dlg->btnOK->click();
            ASSERT_EQ(dlg->result(), QDialog::Accepted)
                << f.ui.messageTexts().join('|').toStdString();
            EXPECT_EQ(f.pgmZeile(4711).value("MMittel").toInt(), minuten);
            ASSERT_EQ(GSM_SendQueueCount(), 1);
            const QString satz = GSM_SendSlot(1);
            ASSERT_TRUE(GSM_RemoveSendSlot(1));
            EXPECT_EQ(kopfMittel(satz), zahl);

            testsupport::ProgrammedSensor sensor(4711, pgmtest::kNr);
            ASSERT_TRUE(sensor.empfangeDaten(satz.mid(satz.indexOf(QLatin1Char(',')) + 1)))
                << sensor.fehler().join('\n').toStdString();
            EXPECT_EQ(sensor.einstellungen().mittel, zahl);
            const sdu::OfficeInfoGelesen g = sdu::liesOfficeInfo(sensor.bericht().text(), kHeute);
            ASSERT_EQ(g.lesart, sdu::Lesart::Gelesen);
            EXPECT_EQ(g.info.mMittel, minuten);
            ++faelle;
        }
    }
    EXPECT_EQ(faelle, 13 * 5);
}

// A held length the cycle cannot carry in whole periods: three minutes with
// a stored "35 / 15" (50 s periods). "Senden" refuses it in German and
// leaves queue and row as they were; a row picked instead goes through the
// rows' refusal; with another cycle the same length goes as its periods.
TEST(PgmTaktMittelwert, AHeldLengthTheCycleCannotCarryIsRefused) {
    testsupport::ScopedLocale de(QLocale(QLocale::German, QLocale::Germany));
    SendeKlickFixture f;
    testsupport::ScopedNow jetzt{QDateTime(kHeute, QTime(10, 0))};
    f.programmierung(4711, {{"TaktEin", 35},
                            {"TaktAus", 15},
                            {"TaktMode", 1},
                            {"MMittel", 3},
                            {"MZeiten", 4},
                            {"FZeiten", 3}});
    auswahl().SensorID = f.sensor.at(4711);
    auto dlg = f.oeffne();
    ASSERT_EQ(dlg->cboTakt->currentText(), "35 / 15");
    ASSERT_EQ(dlg->cboMessMW->currentText(), "180 s");
    dlg->resize(1024, 768);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    dlg->TabStrip1->setCurrentIndex(1);
    EXPECT_FALSE(testsupport::saveWidgetPng(dlg.get(), "Pgm_Mittelwert_gehalten").isEmpty());
    dlg->cboMessMW->showPopup();
    ASSERT_TRUE(dlg->cboMessMW->view()->isVisible());
    EXPECT_FALSE(
        testsupport::saveWidgetPng(dlg->cboMessMW->view()->window(), "Pgm_Mittelwert_Liste")
            .isEmpty());
    dlg->cboMessMW->hidePopup();

    dlg->btnOK->click();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    EXPECT_EQ(f.pgmZeile(4711).value("MMittel").toInt(), 3);
    const QString moeglich =
        QStringLiteral("\nMit diesem Takt möglich: \"( ohne )\", \"2 Minuten\".");
    EXPECT_EQ(
        f.ui.messageTexts(),
        QStringList{
            QStringLiteral(
                "Die Programmierung wurde nicht gesendet:\nDer Mittelwert \"180 s\" passt nicht "
                "zum Takt \"35 / 15\": Der Sensor mittelt über ganze Perioden zu je 50 s, "
                "höchstens 255; 180 s sind keine solche Zahl von Perioden.") +
            moeglich});

    dlg->cboMessMW->setCurrentIndex(dlg->cboMessMW->findText("4 Minuten"));
    dlg->btnOK->click();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    ASSERT_EQ(f.ui.messageTexts().size(), 2);
    EXPECT_EQ(f.ui.messageTexts().at(1),
              QStringLiteral("Die Programmierung wurde nicht gesendet:\nDer Mittelwert \"4 "
                             "Minuten\" passt nicht zum Takt \"35 / 15\": Der Sensor mittelt über "
                             "eine gerade Zahl von Perioden zu je 50 s, für \"4 Minuten\" wären "
                             "das 4 Perioden, also 200 s.") +
                  moeglich);

    dlg->cboMessMW->setCurrentIndex(dlg->cboMessMW->findText("180 s"));
    dlg->cboTakt->setCurrentIndex(dlg->cboTakt->findText("12 / 3"));
    dlg->btnOK->click();
    ASSERT_EQ(dlg->result(), QDialog::Accepted) << f.ui.messageTexts().join('|').toStdString();
    ASSERT_EQ(GSM_SendQueueCount(), 1);
    EXPECT_EQ(kopfMittel(GSM_SendSlot(1)), 180 / 15);
    EXPECT_EQ(f.pgmZeile(4711).value("MMittel").toInt(), 3);
    EXPECT_EQ(f.pgmZeile(4711).value("TaktEin").toInt(), 12);
}

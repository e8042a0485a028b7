// "Senden" clicked in the dialog: what is recorded is what was sent, for
// every sensor. The add-on of six-digit serials, a sensor without a stored
// programming after another one, the registration left off, times and
// numbers the sensor cannot take, and a sensor that is not there.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlRecord>
#include <QTabBar>

#include "programming/records/Registrierung.h"
#include "programming/records/Sensorzellen.h"
#include "programming/records/tests/RegistrierungsFaelle.h"
#include "programming/records/tests/SatzTeile.h"
#include "programming/tests/PgmFixture.h"
#include "sitedb/Sensoren.h"
#include "testsupport/Artifacts.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/ScopedZeitzone.h"

namespace {

// The dialog's site, with the optional columns of VL_PGM.
struct Fixture : SendeKlickFixture {
    DbSpaltenState alteSpalten = DbSpalten;
    testsupport::ScopedNow jetzt{QDateTime(QDate(2026, 1, 10), QTime(10, 0))};

    Fixture() { DbSpalten.bDBHat_bIsNA = DbSpalten.bDBHat_bIsSMSSpare = true; }
    ~Fixture() {
        DbSpalten = alteSpalten;
        sensorKanalFlags().leeren();
    }
    // A sensor whose software shows every control, with its add-on and
    // doubled flags.
    void sensorZeile(qint32 serial, const char *software, bool dx, bool vd) {
        if (!sensor.count(serial))
            sensor[serial] = db.addSensor(serial, QStringLiteral("0171%1").arg(serial));
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, "UPDATE Sensoren SET Software = ?, DX = ?, VD = ? WHERE Serial = ?",
                      {QLatin1String(software), dx ? -1 : 0, vd ? -1 : 0, serial});
    }
    QSqlRecord sensorDaten(qint32 serial) {
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, "SELECT DX, VD FROM Sensoren WHERE Serial = ?", {serial});
        return q.next() ? q.record() : QSqlRecord();
    }
    std::unique_ptr<Dlg_Pgmieren> zeige(qint32 serial) {
        auswahl().SensorID = sensor.at(serial);
        return oeffne();
    }
};

const char kAktuell[] = "990629:080928";

// The payload of queue slot `slot`, without "number,".
QString nutzlast(int slot) {
    const QString s = GSM_SendSlot(slot);
    return s.mid(s.indexOf(',') + 1);
}

// The flag byte of the main message, the last one queued.
QString flagByte() {
    return nutzlast(GSM_SendQueueCount()).mid(10, 2);
}

}  // namespace

// The box "Dualix installiert" follows the sensor's own row for every
// serial; "Senden" sends the add-on bit, records it in the row and keeps the
// caches in step. The steps frame is offered, so its command would go too.
TEST(PgmAufzeichnung, TheAddOnOfEverySerialFromItsRow) {
    for (qint32 serial : {1, 30999, 31000, 99999, 100000, 123456, 999999}) {
        for (bool dx : {true, false}) {
            SCOPED_TRACE(std::to_string(serial) + (dx ? " with the add-on" : " without"));
            Fixture f;
            f.sensorZeile(serial, kAktuell, dx, true);
            Lade_SensorKanalFlags();  // as the opening of the database does
            auto dlg = f.zeige(serial);
            EXPECT_EQ(dlg->chkDX->isChecked(), dx);
            EXPECT_EQ(sichtbar(*dlg, dlg->fraLADX), dx);
            dlg->btnOK->click();
            ASSERT_EQ(dlg->result(), QDialog::Accepted) << f.ui.messageTexts().join('|').toStdString();
            ASSERT_EQ(GSM_SendQueueCount(), 1);
            EXPECT_EQ(flagByte(), dx ? "15" : "05");
            const QSqlRecord s = f.sensorDaten(serial);
            EXPECT_EQ(s.value("DX").toInt(), dx ? -1 : 0);
            EXPECT_EQ(s.value("VD").toInt(), dx ? 0 : -1);
            EXPECT_EQ(sensorKanalFlags().bSensorDualix(serial), dx);
            EXPECT_EQ(sensorKanalFlags().bSensorVD(serial), !dx);
            EXPECT_EQ(f.pgmZeile(serial).value("VL_ID").toInt(), f.sensor.at(serial));
        }
    }
}

// A sensor without a stored programming opens with the defaults and what
// its own row says: nothing of the sensor shown before is sent or recorded.
TEST(PgmAufzeichnung, NothingCarriesOverFromTheSensorBefore) {
    const QVariantMap gespeichert{{"bIsSMSSpare", -1}, {"DX_bIsDefB", -1}, {"TaktMode", 2},
                                  {"bIsNA", -1},       {"FbWorkDay", 0}};
    {
        SCOPED_TRACE("an add-on sensor without a row after one without the add-on");
        Fixture f;
        f.sensorZeile(4711, kAktuell, false, false);
        f.programmierung(4711, gespeichert);
        f.sensorZeile(7, kAktuell, true, false);
        auto dlg = f.zeige(4711);
        EXPECT_TRUE(dlg->chkSMSSpare->isChecked());
        EXPECT_TRUE(dlg->chkNachtabschaltung->isChecked());
        dlg->cboSensor->setCurrentIndex(dlg->cboSensor->findData(f.sensor[7]));
        EXPECT_TRUE(dlg->chkDX->isChecked());
        EXPECT_TRUE(dlg->optDX[0]->isChecked());
        EXPECT_TRUE(sichtbar(*dlg, dlg->fraLADX));
        EXPECT_FALSE(dlg->chkSMSSpare->isChecked());
        EXPECT_TRUE(sichtbar(*dlg, dlg->chkSMSSpare));
        EXPECT_FALSE(dlg->chkNachtabschaltung->isChecked());
        EXPECT_EQ(dlg->txtTelefon->text(), "01717");
        dlg->btnOK->click();
        ASSERT_EQ(GSM_SendQueueCount(), 1);
        EXPECT_TRUE(GSM_SendSlot(1).startsWith("01717,01428501" "0015"));
        const QSqlRecord r = f.pgmZeile(7);
        EXPECT_EQ(r.value("bIsSMSSpare").toInt(), 0);
        EXPECT_EQ(r.value("bIsNA").toInt(), 0);
        EXPECT_EQ(r.value("DX_bIsDefB").toInt(), 0);
        EXPECT_EQ(f.sensorDaten(7).value("DX").toInt(), -1);
        // An empty number is an empty text, the fifth mobile too.
        for (const char *spalte : {"GSM_Ziel1", "GSM_Service", "GSM_Mobil1", "GSM_Mobil5"}) {
            EXPECT_FALSE(r.value(spalte).isNull()) << spalte;
            EXPECT_EQ(r.value(spalte).toString(), "") << spalte;
        }
    }
    {
        SCOPED_TRACE("a sensor without the add-on and without a row after an add-on sensor");
        Fixture f;
        f.sensorZeile(4711, kAktuell, true, false);
        f.programmierung(4711, gespeichert);
        f.sensorZeile(7, "", false, false);
        auto dlg = f.zeige(4711);
        EXPECT_TRUE(dlg->chkDX->isChecked());
        EXPECT_TRUE(dlg->chkSMSSpare->isChecked());
        EXPECT_EQ(dlg->txtServiceRam->text(), "080928");
        dlg->cboSensor->setCurrentIndex(dlg->cboSensor->findData(f.sensor[7]));
        EXPECT_FALSE(dlg->chkDX->isChecked());
        EXPECT_FALSE(sichtbar(*dlg, dlg->chkDX));
        EXPECT_FALSE(sichtbar(*dlg, dlg->fraLADX));
        EXPECT_FALSE(dlg->chkSMSSpare->isChecked());
        EXPECT_FALSE(sichtbar(*dlg, dlg->chkSMSSpare));
        EXPECT_FALSE(dlg->chkNachtabschaltung->isEnabled());
        EXPECT_EQ(dlg->txtServiceRam->text(), "");
        EXPECT_EQ(dlg->software(), "");
        dlg->udLA[0]->setValue(3);  // hidden frame: no steps
        dlg->btnOK->click();
        ASSERT_EQ(GSM_SendQueueCount(), 1);
        EXPECT_TRUE(GSM_SendSlot(1).startsWith("01717,01428501" "0005"));
        EXPECT_EQ(f.pgmZeile(7).value("bIsSMSSpare").toInt(), 0);
        EXPECT_EQ(f.sensorDaten(7).value("DX").toInt(), 0);
    }
}

// With "Registrierung aktivieren" unticked only "off" is sent, and the row
// keeps the registration as stored, also where the tab had to change what
// it shows, and after the tab was ticked, edited and unticked again.
TEST(PgmAufzeichnung, RegistrationOffRecordsTheStoredRegistration) {
    const struct {
        const char *name;
        int mode;
        QVariant kanal, rate, diff, start, ende;
        int modeDanach;
    } faelle[] = {
        {"Diff above the limit of 2 s", 2, 5, 4, 5, "2000-02-20 20:00:00", "2000-02-20 22:00:00",
         2},
        {"Diff above the limit of 30 s", 2, 1, 60, 45, "2000-07-01 06:00:00",
         "2000-07-03 06:00:00", 2},
        {"Mikro at 0.5 s", 6, 16, 1, 0, "2000-02-20 20:00:00", "2000-02-20 21:00:00", 6},
        {"Mikro at 1 s", 2, 17, 2, 0, "2000-02-20 20:00:00", "2000-02-20 20:30:00", 2},
        {"start 20:03", 2, 1, 4, 0, "2000-02-20 20:03:00", "2000-02-20 20:08:00", 2},
        {"over New Year", 4, 1, 20, 3, "2000-12-31 22:00:00", "2000-01-01 02:00:00", 4},
        {"nothing stored", 0, {}, {}, {}, {}, {}, 0},
    };
    for (bool bearbeitet : {false, true}) {
        for (const auto &fall : faelle) {
            SCOPED_TRACE(std::string(fall.name) + (bearbeitet ? ", ticked, edited, unticked" : ""));
            Fixture f;
            f.programmierung(4711, {{"RegMode", fall.mode},
                                    {"RegKanal", fall.kanal},
                                    {"RegRate", fall.rate},
                                    {"RegDiff", fall.diff},
                                    {"RegStart", fall.start},
                                    {"RegEnd", fall.ende}});
            auto dlg = f.zeige(4711);
            ASSERT_FALSE(dlg->chkReg->isChecked());
            if (bearbeitet) {
                dlg->chkReg->setChecked(true);
                dlg->chkRegK[3]->setChecked(true);
                dlg->optRZ[4]->setChecked(true);
                dlg->txtRegDiff->setText("7");
                dlg->txtRegStart[0]->setText("03.04");
                dlg->txtRegStart[1]->setText("05:10");
                dlg->chkReg->setChecked(false);
            }
            dlg->btnOK->click();
            ASSERT_EQ(GSM_SendQueueCount(), 1) << f.ui.messageTexts().join('|').toStdString();
            EXPECT_TRUE(nutzlast(1).endsWith("0102C201003A0D00"));
            const QSqlRecord r = f.pgmZeile(4711);
            EXPECT_EQ(r.value("RegMode").toInt(), fall.modeDanach);
            const std::pair<const char *, QVariant> spalten[] = {
                {"RegKanal", fall.kanal}, {"RegRate", fall.rate},   {"RegDiff", fall.diff},
                {"RegStart", fall.start}, {"RegEnd", fall.ende}};
            for (const auto &[spalte, wert] : spalten) {
                EXPECT_EQ(r.value(spalte).isNull(), wert.isNull()) << spalte;
                EXPECT_EQ(r.value(spalte).toString(), wert.toString()) << spalte;
            }
        }
    }
}

// The registration's minute before the start and its end are those of the
// year it runs in; the row keeps the year-2000 form.
TEST(PgmAufzeichnung, RegistrationInTheCalendarOfItsYear) {
    const struct {
        QDate heute;
        const char *endDatum;
        const char *gesendet;  // start a minute early, end: ddMMhhmm each
        const char *ende;      // RegEnd
    } faelle[] = {
        {{2026, 1, 10}, "01.03", "28021159" "01031200", "2000-03-01 12:00:00"},
        {{2028, 1, 10}, "29.02", "28021159" "29021200", "2000-02-29 12:00:00"},
    };
    for (const auto &fall : faelle) {
        SCOPED_TRACE(fall.heute.year());
        Fixture f;
        f.jetzt.set(QDateTime(fall.heute, QTime(10, 0)));
        auto dlg = f.zeige(4711);
        dlg->chkReg->setChecked(true);
        dlg->txtRegStart[0]->setText("28.02");
        dlg->txtRegStart[1]->setText("12:00");
        dlg->cboRegLength->setCurrentIndex(dlg->cboRegLength->findText("24 h"));
        EXPECT_EQ(dlg->txtRegEnd[0]->text(), QLatin1String(fall.endDatum));
        EXPECT_EQ(dlg->txtRegEnd[1]->text(), "12:00");
        dlg->btnOK->click();
        ASSERT_EQ(GSM_SendQueueCount(), 1) << f.ui.messageTexts().join('|').toStdString();
        const QString haupt = nutzlast(1);
        const auto saetze = satzteile::zerlege(haupt.mid(18, haupt.size() - 20));
        ASSERT_EQ(saetze.back().first, "02C201");
        EXPECT_EQ(saetze.back().second.mid(6, 16), QLatin1String(fall.gesendet));
        const QSqlRecord r = f.pgmZeile(4711);
        EXPECT_EQ(r.value("RegStart").toString(), "2000-02-28 12:00:00");
        EXPECT_EQ(r.value("RegEnd").toString(), QLatin1String(fall.ende));
    }
}

// A start the year of the registration does not have (29.02 in a common
// year) or a text that is no day and time shows no end and stops "Senden"
// with the message Sentune's transfer gives too (shared cases): nothing is
// queued or recorded, the dialog stays open with the text as typed.
TEST(PgmAufzeichnung, StartTextsThatAreNoDayOfTheYearAreRefused) {
    Fixture f;
    auto dlg = f.zeige(4711);
    dlg->show();
    dlg->chkReg->setChecked(true);
    for (const regfaelle::Abgelehnt &a : regfaelle::kAbgelehnt) {
        SCOPED_TRACE(regfaelle::name(a));
        f.jetzt.set(QDateTime(a.heute, QTime(10, 0)));
        dlg->txtRegStart[0]->setText(QLatin1String(a.startDatum));
        dlg->txtRegStart[1]->setText(QLatin1String(a.startZeit));
        EXPECT_EQ(dlg->txtRegEnd[0]->text(), "");
        EXPECT_EQ(dlg->txtRegEnd[1]->text(), "");
        const int vorher = f.ui.messageTexts().size();
        dlg->btnOK->click();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(GSM_SendQueueCount(), 0);
        EXPECT_EQ(f.vlPgm(4711), 0);
        ASSERT_EQ(f.ui.messageTexts().size(), vorher + 1);
        EXPECT_EQ(f.ui.messageTexts().last(), QString::fromUtf8(regfaelle::kStartAbgelehnt));
        EXPECT_EQ(dlg->txtRegStart[0]->text(), QLatin1String(a.startDatum));
        EXPECT_EQ(dlg->txtRegStart[1]->text(), QLatin1String(a.startZeit));
    }
}

// Start texts typed with blanks (shared cases) are read without them: the
// end shown is counted from the start read, the message carries the minute
// before it and that end, the row the start read. With blanks inside they
// are refused as Sentune refuses them, with no end shown. The same in every
// zone.
TEST(PgmAufzeichnung, BlanksAroundTheStartTextsDoNotCount) {
    for (const char *zone : regfaelle::kZonen) {
        const testsupport::ScopedZeitzone tz(zone);
        Fixture f;
        for (const regfaelle::Getippt &g : regfaelle::kGetippt) {
            SCOPED_TRACE(std::string(zone) + " " + regfaelle::name(g));
            f.jetzt.set(QDateTime(g.heute, QTime(10, 0)));
            const QString laenge = regfaelle::laengeAus(programmierung::regLaengen(), g.minuten,
                                                        sensorzeit::regLaengeMinuten);
            auto dlg = f.zeige(4711);
            dlg->chkReg->setChecked(true);
            const int i = dlg->cboRegLength->findText(laenge);
            ASSERT_GE(i, 0);
            dlg->cboRegLength->setCurrentIndex(i);
            dlg->txtRegStart[0]->setText(QLatin1String(g.startDatum));
            dlg->txtRegStart[1]->setText(QLatin1String(g.startZeit));
            const int vorher = GSM_SendQueueCount();
            const int gezeigt = f.ui.messageTexts().size();
            if (!g.gesendet) {
                EXPECT_EQ(dlg->txtRegEnd[0]->text(), "");
                EXPECT_EQ(dlg->txtRegEnd[1]->text(), "");
                dlg->btnOK->click();
                EXPECT_EQ(GSM_SendQueueCount(), vorher);
                ASSERT_EQ(f.ui.messageTexts().size(), gezeigt + 1);
                EXPECT_EQ(f.ui.messageTexts().last(),
                          QString::fromUtf8(regfaelle::kStartAbgelehnt));
                continue;
            }
            EXPECT_EQ(dlg->txtRegEnd[0]->text(), QLatin1String(g.endDatum));
            EXPECT_EQ(dlg->txtRegEnd[1]->text(), QLatin1String(g.endZeit));
            if (&g == &regfaelle::kGetippt[0] && zone == regfaelle::kZonen[0]) {
                // As the user sees it: " 09:00" whole, the end two hours on.
                dlg->resize(1024, 768);
                dlg->show();
                for (int t = 0; t < dlg->TabStrip1->count(); ++t)
                    if (dlg->TabStrip1->tabText(t) == QLatin1String("Registrierung"))
                        dlg->TabStrip1->setCurrentIndex(t);
                EXPECT_FALSE(
                    testsupport::saveWidgetPng(dlg.get(), "Pgm_Registrierung_Leerzeichen").isEmpty());
            }
            dlg->btnOK->click();
            ASSERT_EQ(GSM_SendQueueCount(), vorher + 1)
                << f.ui.messageTexts().join('|').toStdString();
            const QString haupt = nutzlast(vorher + 1);
            const auto saetze = satzteile::zerlege(haupt.mid(18, haupt.size() - 20));
            ASSERT_EQ(saetze.back().first, "02C201");
            EXPECT_EQ(saetze.back().second.mid(6, 16), QLatin1String(g.gesendet));
            const QString d = QLatin1String(g.datum);
            EXPECT_EQ(f.pgmZeile(4711).value("RegStart").toString(),
                      QStringLiteral("2000-%1-%2 %3:00")
                          .arg(d.mid(3, 2), d.left(2), QLatin1String(g.zeit)));
        }
    }
}

// An end shown for a start on 28.02 of a leap year, sent once that start
// runs in the common year after (the dialog left open over 29.02), is a
// day of neither year: refused with the message Sentune gives too.
TEST(PgmAufzeichnung, AnEndTheYearOfTheStartLacksIsRefused) {
    Fixture f;
    f.jetzt.set(QDateTime(QDate(2028, 1, 10), QTime(10, 0)));
    auto dlg = f.zeige(4711);
    dlg->chkReg->setChecked(true);
    dlg->cboRegLength->setCurrentIndex(dlg->cboRegLength->findText("2 h"));
    dlg->txtRegStart[0]->setText("28.02");
    dlg->txtRegStart[1]->setText("23:00");
    EXPECT_EQ(dlg->txtRegEnd[0]->text(), "29.02");
    EXPECT_EQ(dlg->txtRegEnd[1]->text(), "01:00");
    f.jetzt.set(QDateTime(QDate(2028, 3, 1), QTime(10, 0)));
    const int gezeigt = f.ui.messageTexts().size();
    dlg->btnOK->click();
    EXPECT_EQ(GSM_SendQueueCount(), 0);
    EXPECT_EQ(f.vlPgm(4711), 0);
    ASSERT_EQ(f.ui.messageTexts().size(), gezeigt + 1);
    EXPECT_EQ(f.ui.messageTexts().last(), QString::fromUtf8(regfaelle::kEndeAbgelehnt));
}

// A registration typed and sent, then opened again and sent unchanged: the
// dialog shows the length and end it was sent with, and the second message
// and the row are those of the first, over the end of February in a common
// and in a leap year.
TEST(PgmAufzeichnung, AStoredRegistrationIsSentAgainAsItWasSent) {
    const struct {
        int jahr;
        const char *startDatum, *startZeit, *laenge;
        const char *endDatum, *endZeit;  // start plus length in that year
    } faelle[] = {
        {2026, "28.02", "23:00", "2 h", "01.03", "01:00"},
        {2026, "28.02", "00:00", "2 h", "28.02", "02:00"},
        {2026, "28.02", "23:00", "24 h", "01.03", "23:00"},
        {2026, "28.02", "00:00", "24 h", "01.03", "00:00"},
        {2026, "01.03", "23:00", "2 h", "02.03", "01:00"},
        {2026, "01.03", "00:00", "2 h", "01.03", "02:00"},
        {2026, "01.03", "23:00", "24 h", "02.03", "23:00"},
        {2026, "01.03", "00:00", "24 h", "02.03", "00:00"},
        {2028, "28.02", "23:00", "2 h", "29.02", "01:00"},
        {2028, "28.02", "00:00", "2 h", "28.02", "02:00"},
        {2028, "28.02", "23:00", "24 h", "29.02", "23:00"},
        {2028, "28.02", "00:00", "24 h", "29.02", "00:00"},
        {2028, "01.03", "23:00", "2 h", "02.03", "01:00"},
        {2028, "01.03", "00:00", "2 h", "01.03", "02:00"},
        {2028, "01.03", "23:00", "24 h", "02.03", "23:00"},
        {2028, "01.03", "00:00", "24 h", "02.03", "00:00"},
    };
    const char *const spalten[] = {"RegMode", "RegKanal", "RegRate", "RegDiff", "RegStart",
                                   "RegEnd"};
    // One site for all: each registration is typed over the one before.
    Fixture f;
    for (const auto &fall : faelle) {
        SCOPED_TRACE(std::to_string(fall.jahr) + " " + fall.startDatum + " " + fall.startZeit +
                     " + " + fall.laenge);
        f.jetzt.set(QDateTime(QDate(fall.jahr, 1, 10), QTime(10, 0)));
        const int vorher = GSM_SendQueueCount();
        QString erste;
        QSqlRecord ersteZeile;
        {
            auto dlg = f.zeige(4711);
            dlg->chkReg->setChecked(true);
            dlg->txtRegStart[0]->setText(QLatin1String(fall.startDatum));
            dlg->txtRegStart[1]->setText(QLatin1String(fall.startZeit));
            const int i = dlg->cboRegLength->findText(QLatin1String(fall.laenge));
            ASSERT_GE(i, 0);
            dlg->cboRegLength->setCurrentIndex(i);
            EXPECT_EQ(dlg->txtRegEnd[0]->text(), QLatin1String(fall.endDatum));
            EXPECT_EQ(dlg->txtRegEnd[1]->text(), QLatin1String(fall.endZeit));
            dlg->btnOK->click();
            ASSERT_EQ(GSM_SendQueueCount(), vorher + 1)
                << f.ui.messageTexts().join('|').toStdString();
            erste = nutzlast(vorher + 1);
            ersteZeile = f.pgmZeile(4711);
        }
        auto dlg = f.zeige(4711);
        EXPECT_TRUE(dlg->chkReg->isChecked());
        EXPECT_EQ(dlg->txtRegStart[0]->text(), QLatin1String(fall.startDatum));
        EXPECT_EQ(dlg->txtRegStart[1]->text(), QLatin1String(fall.startZeit));
        EXPECT_EQ(dlg->cboRegLength->currentText(), QLatin1String(fall.laenge));
        EXPECT_EQ(dlg->txtRegEnd[0]->text(), QLatin1String(fall.endDatum));
        EXPECT_EQ(dlg->txtRegEnd[1]->text(), QLatin1String(fall.endZeit));
        dlg->btnOK->click();
        ASSERT_EQ(GSM_SendQueueCount(), vorher + 2) << f.ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(nutzlast(vorher + 2), erste);
        const QSqlRecord zweite = f.pgmZeile(4711);
        for (const char *spalte : spalten) {
            EXPECT_FALSE(zweite.value(spalte).isNull()) << spalte;
            EXPECT_EQ(zweite.value(spalte).toString(), ersteZeile.value(spalte).toString())
                << spalte;
        }
    }
}

// A stored registration at a wall time the Berlin clock skipped (26.03.2000
// 02:30) or ran twice (29.10.2000 02:30) opens as stored, in Berlin as in
// coordinated time.
TEST(PgmAufzeichnung, AStoredRegistrationAtAClockChangeOpensAsStored) {
    const struct {
        const char *start, *ende;
        const char *tag, *von, *bis;
    } faelle[] = {
        {"2000-03-26 02:30:00", "2000-03-26 04:30:00", "26.03", "02:30", "04:30"},
        {"2000-03-26 00:30:00", "2000-03-26 02:30:00", "26.03", "00:30", "02:30"},
        {"2000-10-29 02:30:00", "2000-10-29 04:30:00", "29.10", "02:30", "04:30"},
    };
    for (const char *zone : {"Europe/Berlin", "UTC"}) {
        const testsupport::ScopedZeitzone tz(zone);
        for (const auto &fall : faelle) {
            SCOPED_TRACE(std::string(zone) + " " + fall.start);
            Fixture f;
            f.programmierung(4711, {{"RegMode", 1},
                                    {"RegKanal", 1},
                                    {"RegRate", 2},
                                    {"RegDiff", 0},
                                    {"RegStart", fall.start},
                                    {"RegEnd", fall.ende}});
            auto dlg = f.zeige(4711);
            EXPECT_TRUE(dlg->chkReg->isChecked());
            EXPECT_EQ(dlg->txtRegStart[0]->text(), QLatin1String(fall.tag));
            EXPECT_EQ(dlg->txtRegStart[1]->text(), QLatin1String(fall.von));
            EXPECT_EQ(dlg->cboRegLength->currentText(), "2 h");
            EXPECT_EQ(dlg->txtRegEnd[0]->text(), QLatin1String(fall.tag));
            EXPECT_EQ(dlg->txtRegEnd[1]->text(), QLatin1String(fall.bis));
        }
    }
}

// The end the tab shows, for the registrations Sentune's tab is tested with
// too: start plus length in the calendar of the year the registration runs
// in.
TEST(PgmAufzeichnung, EndShownAsSentuneShowsIt) {
    Fixture f;
    auto dlg = f.zeige(4711);
    dlg->chkReg->setChecked(true);
    for (const regfaelle::Fall &fall : regfaelle::kFaelle) {
        SCOPED_TRACE(regfaelle::name(fall));
        f.jetzt.set(QDateTime(fall.heute, QTime(10, 0)));
        const QString laenge = regfaelle::laengeAus(programmierung::regLaengen(), fall.minuten,
                                                    sensorzeit::regLaengeMinuten);
        const int i = dlg->cboRegLength->findText(laenge);
        ASSERT_GE(i, 0);
        dlg->cboRegLength->setCurrentIndex(i);
        for (QLineEdit *e : dlg->txtRegStart)
            e->clear();
        dlg->txtRegStart[0]->setText(QLatin1String(fall.startDatum));
        dlg->txtRegStart[1]->setText(QLatin1String(fall.startZeit));
        EXPECT_EQ(dlg->txtRegEnd[0]->text(), QLatin1String(fall.endDatum));
        EXPECT_EQ(dlg->txtRegEnd[1]->text(), QLatin1String(fall.endZeit));
    }
}

// A typed time that is not "H:mm" stops "Senden" with a message naming the
// tab and the field; nothing is queued or recorded, the dialog stays open.
TEST(PgmAufzeichnung, TypedTimesThatAreNoTimes) {
    for (const char *text : {"12.30", "8", "0800", "24:00", "", "7 Uhr"}) {
        for (bool funk : {false, true}) {
            SCOPED_TRACE(std::string("\"") + text + (funk ? "\" as radio time" : "\""));
            Fixture f;
            auto dlg = f.zeige(4711);
            dlg->show();
            (funk ? dlg->cboFunk[0] : dlg->cboMesszeit[2])->setEditText(QString::fromUtf8(text));
            dlg->btnOK->click();
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(GSM_SendQueueCount(), 0);
            EXPECT_EQ(f.vlPgm(4711), 0);
            ASSERT_EQ(f.ui.messageTexts().size(), 1);
            EXPECT_TRUE(f.ui.messageTexts()[0].contains(
                funk ? "Auf der Karte \"Funkzeiten\" ist kein gültiger Wert in Sende- und "
                       "Empfangszeit"
                     : "Auf der Karte \"Messzeiten\" ist kein gültiger Wert in 3. Messzeit"))
                << f.ui.messageTexts()[0].toStdString();
        }
    }
}

// Stored numbers in the notation the destination box takes do not stop a
// programming whose number tabs are not released; released, they go out as
// their digits, and what went out is recorded.
TEST(PgmAufzeichnung, NumbersInTheNotationOfTheDestinationBox) {
    for (bool frei : {false, true}) {
        SCOPED_TRACE(frei ? "released" : "not released");
        Fixture f;
        f.telefonbuch("0171 / 555-66", "Büro");
        f.programmierung(4711, {{"GSM_Ziel1", "+491711234567"},
                                {"GSM_Service", "+49 171 0760000"},
                                {"GSM_Mobil1", "0171-123/45"},
                                {"GSM_bAllMobil", 0}});
        auto dlg = f.zeige(4711);
        dlg->cboGSMZiel[1]->setCurrentIndex(dlg->cboGSMZiel[1]->findText("0171 / 555-66, Büro"));
        dlg->chkGSMEnabled->setChecked(frei);
        dlg->chkMobilEnabled->setChecked(frei);
        dlg->btnOK->click();
        ASSERT_EQ(dlg->result(), QDialog::Accepted) << f.ui.messageTexts().join('|').toStdString();
        ASSERT_EQ(GSM_SendQueueCount(), frei ? 2 : 1);
        if (frei) {
            const QString n = nutzlast(2);
            QStringList daten;
            for (const auto &s : satzteile::zerlege(n.mid(6, n.size() - 8)))
                daten << s.second;
            // target 2 without send release: 0x10 on its count
            EXPECT_EQ(daten.mid(0, 4), (QStringList{"0C491711234567FF", "19017155566FFF", "FFFF",
                                                    "0C491710760000FF"}));
            EXPECT_EQ(daten.at(5), "09017112345FFFFF");
        }
        const QSqlRecord r = f.pgmZeile(4711);
        EXPECT_EQ(r.value("GSM_Ziel1").toString(), "491711234567");
        EXPECT_EQ(r.value("GSM_Ziel2").toString(), "017155566");
        EXPECT_EQ(r.value("GSM_Service").toString(), "491710760000");
        EXPECT_EQ(r.value("GSM_Mobil1").toString(), "017112345");
    }
}

// "Senden" needs a sensor: none in the database offers nothing to send; a
// point whose assignment names a sensor that is gone cannot be chosen, the
// sensor shown stays and is the one recorded.
TEST(PgmAufzeichnung, SendingNeedsASensor) {
    {
        FixtureDb db;
        testsupport::ScopedFakeMainServices main;
        testsupport::ScopedSelection akt;
        testsupport::ScopedFakeUi ui;
        GsmRegState &reg = gsm::driver().Gsm.RegState;
        const GsmRegState alt = reg;
        reg = GSM_REG_HOME;
        Dlg_Pgmieren dlg(&main);
        EXPECT_FALSE(dlg.btnOK->isEnabled());
        reg = alt;
        MainFlags.bIsPgmDlg = false;
    }
    Fixture f;
    const qint32 mp4 = f.db.addMesspunkt(f.objekt, QStringLiteral("MP4"));
    f.db.insert("MP_DFU", {{"VL_ID", 99999}, {"MP_ID", mp4}});
    f.main.tree[QStringLiteral("SO%1").arg(f.objekt)].push_back(
        {QStringLiteral("MP%1").arg(mp4), "MP4", "TP_VL", false});
    auto dlg = f.zeige(4711);
    ASSERT_EQ(dlg->cboMesspunkt->currentText(), "MP1");
    dlg->cboMesspunkt->setCurrentIndex(dlg->cboMesspunkt->findText("MP4"));
    ASSERT_EQ(f.ui.messageTexts().size(), 1);
    EXPECT_EQ(f.ui.messageTexts()[0],
              "Der Sensor des Messpunkts \"MP4\" ist nicht in der Datenbank.\n"
              "Es bleibt der Sensor 4711 gewählt.");
    EXPECT_EQ(dlg->cboMesspunkt->currentText(), "MP1");
    EXPECT_EQ(dlg->cboSensor->currentText(), " 4711");
    EXPECT_EQ(dlg->sensorwahl().sensorId, f.sensor[4711]);
    EXPECT_EQ(auswahl().SensorID, f.sensor[4711]);
    dlg->btnOK->click();
    ASSERT_EQ(GSM_SendQueueCount(), 1);
    EXPECT_TRUE(GSM_SendSlot(1).startsWith("01714711,"));
    EXPECT_EQ(f.vlPgm(4711), 1);
    EXPECT_EQ(f.db.count("VL_PGM"), 1);
}

#pragma once
// Fixture of the sensor message tests: a temporary program folder with
// calibration files, a fixture site database, scripted dialogs and
// main-window services, empty SMS queues and a fixed clock.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "calibration/KonsFak.h"
#include "decoding/Dekodiere.h"
#include "decoding/Weiterleiten.h"
#include "gsm/SmsQueue.h"
#include "gsm/Weiterleitung.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Sensoren.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/SensorMessages.h"
#include "testsupport/TempAppDir.h"

namespace sdutest {

// The sensor message builders every decoder test uses.
using testsupport::Messblock;
using testsupport::OfficeInfoblock;
using testsupport::sensorNachricht;
using testsupport::Statistikblock;

// The calibration used by the tests: offsets 0 and channel factors that make
// every DC value ten times its raw count plus the range code, AC values 1.128
// times that, micro-volt values the raw difference to the zero.
struct Kalibrierung {
    qint32 mikroFaktor = 50000;
    qint32 batterieOffset = 0;
    qint32 batterieFaktor = 1370;
    qint32 temperaturOffset = 0;
    qint32 temperaturFaktor = 2771;
    bool mitPruefwert = true;
};

inline bool schreibeKonsFak(qint32 serial, const Kalibrierung &k = Kalibrierung()) {
    KonsFak_Clear();
    for (int z = 1; z <= 30; ++z)
        KonsFakDaten.KonsFak_Tab.setze(z, 0);
    for (int kanal : {KF_Kanal1_Faktor, KF_Kanal2_Faktor}) {
        KonsFakDaten.KonsFak_Tab.setze(kanal, 100000);
        KonsFakDaten.KonsFak_Tab.setze(kanal + 1, 10000);
        KonsFakDaten.KonsFak_Tab.setze(kanal + 2, 1000);
    }
    KonsFakDaten.KonsFak_Tab.setze(KF_Mikro_Faktor, k.mikroFaktor);
    KonsFakDaten.KonsFak_Tab.setze(KF_Batterie_Offset, k.batterieOffset);
    KonsFakDaten.KonsFak_Tab.setze(KF_Batterie_Faktor, k.batterieFaktor);
    KonsFakDaten.KonsFak_Tab.setze(KF_Temperatur_Offset, k.temperaturOffset);
    KonsFakDaten.KonsFak_Tab.setze(KF_Temperatur_Faktor, k.temperaturFaktor);
    const bool ok = Schreibe_KonsFak(serial, Programm.sKonsfakPfad, !k.mitPruefwert);
    KonsFak_Clear();
    return ok;
}

// Calibrated values as the test calibration gives them for a 16-bit raw
// field (read as value x 16, negative from 8001 hex on).
inline double roh16(quint16 feld) {
    const qint64 v = qint64(feld) * 16;
    return double(v > 0x80000 ? v - 0xFFFFF : v);
}
inline double dc(quint16 feld, int bereich) {
    const double v = roh16(feld);
    const double w = v * 10;
    return w >= 0 ? w + bereich : w - bereich;
}
inline double ac(quint16 feld, int bereich) {
    const double v = roh16(feld);
    double w = std::floor(std::fabs(v) * 1.128 + 0.5) * (v < 0 ? -1 : 1);
    if (w < 0)
        w = 0;
    return w * 10 + bereich;
}

// The first row of `sql` (values bound in order) as column -> value; empty
// when there is none.
inline QVariantMap zeile(const QString &sql, const QVariantList &werte = {}) {
    QSqlQuery q(dbMain());
    q.prepare(sql);
    for (const QVariant &w : werte)
        q.addBindValue(w);
    QVariantMap m;
    if (!q.exec()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return m;
    }
    if (!q.next())
        return m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        m.insert(r.fieldName(i), q.value(i));
    return m;
}

// All values of the first column of `sql`.
inline QVariantList spalte(const QString &sql, const QVariantList &werte = {}) {
    QSqlQuery q(dbMain());
    q.prepare(sql);
    for (const QVariant &w : werte)
        q.addBindValue(w);
    QVariantList l;
    if (!q.exec()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return l;
    }
    while (q.next())
        l << q.value(0);
    return l;
}

inline bool ausfuehren(const QString &sql) {
    QSqlQuery q(dbMain());
    const bool ok = q.exec(sql);
    if (!ok)
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return ok;
}

// The whole content of the tables a decoder writes, one text per table, to
// compare before and after.
inline QStringList inhalt() {
    QStringList tabellen;
    for (const char *t : {"Sensoren", "SensorMW", "SensorStat", "VL_PGM", "MP_MW"}) {
        QSqlQuery q(dbMain());
        QString s = QLatin1String(t) + QLatin1Char(':');
        if (q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(t))))
            while (q.next()) {
                for (int i = 0; i < q.record().count(); ++i)
                    s += q.value(i).toString() + QLatin1Char('|');
                s += QLatin1Char('\n');
            }
        tabellen << s;
    }
    return tabellen;
}

constexpr const char *kSender = "491711234567";

// A trigger that makes the database refuse one step of storing (for example
// "BEFORE INSERT ON SensorMW") while it exists.
class Abweisung {
public:
    explicit Abweisung(const char *wann)
        : m_ok(ausfuehren(
              QStringLiteral("CREATE TRIGGER abweisen %1 BEGIN SELECT RAISE(ABORT, 'nein'); END")
                  .arg(QLatin1String(wann)))) {}
    ~Abweisung() {
        if (m_ok)
            ausfuehren(QStringLiteral("DROP TRIGGER abweisen"));
    }
    Abweisung(const Abweisung &) = delete;
    Abweisung &operator=(const Abweisung &) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};

// One row of a forced-failure table: the step refused and the serial of the
// block that meets it.
struct Ablehnung {
    const char *name;
    const char *trigger;
    const char *serial;
};

class SduTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.isValid());
        ASSERT_TRUE(db.ok());
        Programm.KundenProfil.clear();
        GSM_LoadQueues();
        MainFlags.bNeueDaten = false;
        setKonsFakErrorSink(
            [this](const QString &text, const QString &) { konsFakFehler << text; });
        ASSERT_TRUE(schreibeKonsFak(1234));
        dienste.clear();
        ui.clear();
    }
    void TearDown() override {
        setKonsFakErrorSink(nullptr);
        Programm.KundenProfil.clear();
        sensorKanalFlags().leeren();
    }

    static QString sender() { return QString::fromLatin1(kSender); }
    // "sender,block" as the dispatcher hands it to a block decoder.
    static QString sdu(const QString &block) { return sender() + QLatin1Char(',') + block; }

    int anzahl(const char *tabelle) const { return db.count(QLatin1String(tabelle)); }
    QStringList meldungen() const { return ui.messageTexts(); }

    // The insert of messages 21 and 23 for a block of `serial`.
    static QString einschub(const QString &serial) {
        return serial + QStringLiteral("\rMobil: +") + sender();
    }

    // For each row: with its step refused, decoding the block of its serial
    // (`dekodiere(serial)`) leaves the decoder's tables as they were and tells
    // the user once, with message `meldung`; `danach()` checks the rest.
    template <typename Dekodiere, typename Danach>
    void erwarteNichtsGespeichert(std::initializer_list<Ablehnung> faelle, int meldung,
                                  Dekodiere dekodiere, Danach danach) {
        for (const Ablehnung &f : faelle) {
            SCOPED_TRACE(f.name);
            const Abweisung abweisung(f.trigger);
            ASSERT_TRUE(abweisung.ok());
            const QStringList vorher = inhalt();
            ui.clear();
            dienste.clear();
            const QString serial = QLatin1String(f.serial);
            dekodiere(serial);
            EXPECT_EQ(inhalt(), vorher);
            EXPECT_EQ(meldungen(), QStringList{Meldung_Bauen(meldung, einschub(serial)).text});
            danach();
        }
    }

    testsupport::TempAppDir app;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices dienste;
    FixtureDb db;
    testsupport::ScopedNow jetzt{QDateTime(QDate(2024, 3, 20), QTime(10, 0))};
    QStringList konsFakFehler;
};

}  // namespace sdutest

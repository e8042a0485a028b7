#pragma once
// Fixture of the LKS supervision tests: a program folder, a site database,
// empty SMS queues, scripted dialogs and main-window services and a fixed
// clock, with builders for stations, watched points, limits and values.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "decoding/LKS.h"
#include "gsm/SmsQueue.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Selection.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/TempAppDir.h"

namespace lkstest {

// Lines of the LKS log, without their CR LF.
inline QStringList logbuch() {
    QFile f(LKS_LogbuchDatei());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList zeilen = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    if (!zeilen.isEmpty() && zeilen.last().isEmpty())
        zeilen.removeLast();
    return zeilen;
}

// The texts of the log lines (after the time stamp and " :  ").
inline QStringList logtexte() {
    QStringList texte;
    for (const QString &z : logbuch())
        texte << z.mid(QStringLiteral("dd.MM.yyyy HH:mm:ss :  ").size());
    return texte;
}

inline void leereLogbuch() {
    QFile::remove(LKS_LogbuchDatei());
}

inline QStringList sendequeue() {
    QStringList s;
    for (int i = 1; i <= GSM_SendQueueCount(); ++i)
        s << GSM_SendSlot(i);
    return s;
}

inline QVariant wert(const QString &sql, const QVariantList &werte = {}) {
    QSqlQuery q(dbMain());
    q.prepare(sql);
    for (const QVariant &w : werte)
        q.addBindValue(w);
    if (!q.exec()) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

inline bool ausfuehren(const QString &sql, const QVariantList &werte = {}) {
    QSqlQuery q(dbMain());
    q.prepare(sql);
    for (const QVariant &w : werte)
        q.addBindValue(w);
    const bool ok = q.exec();
    if (!ok)
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return ok;
}

// Rows (ID, state) of a result table up to its first free row.
template <int N>
std::vector<std::pair<qint32, qint32>> gefuellt(const qint32 (&t)[N][2]) {
    std::vector<std::pair<qint32, qint32>> v;
    for (const auto &z : t) {
        if (z[0] == -1)
            break;
        v.emplace_back(z[0], z[1]);
    }
    return v;
}

template <int N>
bool ganzLeer(const qint32 (&t)[N][2]) {
    for (const auto &z : t)
        if (z[0] != -1 || z[1] != 0)
            return false;
    return true;
}

class LKSTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.isValid());
        ASSERT_TRUE(db.ok());
        GSM_LoadQueues();
        ASSERT_EQ(GSM_SendQueueCount(), 0);
        bereich = db.addBereich(QStringLiteral("Nord"));
        objekt = db.addSchutzobjekt(bereich, QStringLiteral("Leitung Nord"));
    }
    void TearDown() override { GSM_LoadQueues(); }

    struct Station {
        qint32 mp = 0;
        qint32 sensor = 0;
    };

    // A station point `nummer` with a sensor of `serial` and `telefon`, and,
    // unless `taktMode` is -1, a programming record with that TaktMode.
    Station station(const QString &nummer, qint32 serial, const QString &telefon,
                    int taktMode = 1) {
        Station s;
        s.mp = db.addMesspunkt(objekt, nummer);
        s.sensor = db.addSensor(serial, telefon);
        EXPECT_TRUE(db.addZuordnung(s.sensor, s.mp));
        if (taktMode != -1) {
            EXPECT_NE(
                db.insert(QStringLiteral("VL_PGM"),
                          {{QStringLiteral("VL_ID"), s.sensor},
                           {QStringLiteral("TaktMode"), taktMode},
                           {QStringLiteral("PgmDatum"), QStringLiteral("2013-01-02 02:01:01")}}),
                0);
        }
        return s;
    }
    qint32 punkt(const QString &nummer) { return db.addMesspunkt(objekt, nummer); }
    // A limit of `groesse` for point `mp`: direction 1 lower, 2 upper.
    void grenze(qint32 mp, const QString &groesse, double g, int richtung) {
        if (!wert(QStringLiteral("SELECT count(*) FROM MP_GRENZ WHERE MP_ID = ?"), {mp}).toInt()) {
            EXPECT_NE(db.insert(QStringLiteral("MP_GRENZ"), {{QStringLiteral("MP_ID"), mp}}), 0);
        }
        EXPECT_TRUE(ausfuehren(
            QStringLiteral("UPDATE MP_GRENZ SET %1_G = ?, %1_GUD = ? WHERE MP_ID = ?").arg(groesse),
            {g, richtung, mp}));
    }
    // A value row of point `mp` at `datum` with `groesse` = `v`.
    void messwert(qint32 mp, const QString &datum, const QString &groesse, double v) {
        EXPECT_NE(db.insert(QStringLiteral("MP_MW"), {{QStringLiteral("MP_ID"), mp},
                                                      {QStringLiteral("Datum"), datum},
                                                      {QStringLiteral("Messtyp"), 2},
                                                      {groesse, v}}),
                  0);
    }
    QVariant taktMode(qint32 sensor) {
        return wert(QStringLiteral("SELECT TaktMode FROM VL_PGM WHERE VL_ID = ?"), {sensor});
    }
    QVariant pgmDatum(qint32 sensor) {
        return wert(QStringLiteral("SELECT PgmDatum FROM VL_PGM WHERE VL_ID = ?"), {sensor});
    }

    testsupport::TempAppDir app;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices dienste;
    testsupport::FakeProgress fortschritt;
    FixtureDb db;
    testsupport::ScopedNow jetzt{QDateTime(QDate(2013, 5, 7), QTime(14, 24, 5))};
    qint32 bereich = 0;
    qint32 objekt = 0;
};

}  // namespace lkstest

// The statistics block (hex unless noted):
//
//   1-6   serial (decimal)          33-34 RTC
//   7-8   type 02                   35 DCF77 failures, 36 successes
//   9-10  index                     37-38 DCF77 deviation max (decimal)
//   11-16 date DDMMYY (decimal)     39-40 DCF77 deviation min (decimal)
//   17 power-on resets, 18 watchdog 41-42 DCF77 value
//   19 clock resets, 20 RAM resets  43 radio failures, 44 successes
//   21-24 energy radio              45-46 radio value
//   25-28 energy base load          47-50 battery, raw (signed 16-bit)
//   29-32 energy measurements       51-52 temperature, raw
//                                   53-54 mode byte
//
// Mode byte: the whole byte is the clocking mode (TaktModus, Sensoren.Modus),
// bit 3 mains, bits 6/5/4 the registration state.
#include "decoding/Dekodiere.h"

#include <QMetaType>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include <cmath>
#include <limits>
#include <optional>

#include "calibration/KonsFak.h"
#include "platform/Clock.h"
#include "platform/Vb.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Sensoren.h"

namespace {

bool passt32(qint64 v) {
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

// (wert - offset) * 1000 / faktor, rounded half to even; the difference and
// the product are 32-bit integer operations. False on an overflow or a
// factor of 0.
bool skaliere(qint64 wert, qint32 offset, qint32 faktor, qint32 *ergebnis) {
    const qint64 differenz = wert - offset;
    if (!passt32(differenz))
        return false;
    const qint64 produkt = differenz * 1000;
    if (!passt32(produkt) || faktor == 0)
        return false;
    return vb::toCLng(double(produkt) / double(faktor), ergebnis);
}

bool belegt(int zeile) {
    return KonsFak_Tab(zeile) != KonsFakLeer;
}

QVariant alsFeld(const std::optional<qint32> &v) {
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
}

}  // namespace

void Dekodiere_SDUStatistik(const QString &sSDU) {
    QString sender;
    QString block;
    if (!sdu::teile(sSDU, &sender, &block))
        return;
    if (block.size() != 54)
        return;
    if (block.mid(10, 6) == QLatin1String("000000"))
        return;

    const QString serialText = block.left(6);
    const QString einschub = sdu::meldungsEinschub(block, sender);

    // Date: DDMMYY; years up to 80 are 2000 and later. Statistics carry no
    // time of day.
    const int tag = sdu::dez(block, 11, 2);
    const int monat = sdu::korrigiereMonat(sdu::dez(block, 13, 2), tag, platform::today());
    const int jj = sdu::dez(block, 15, 2);
    const int jahr = jj <= 80 ? 2000 + jj : 1900 + jj;
    const QDate datum = vb::DateSerial(jahr, monat, tag);

    qint32 serial = 0;
    if (!sdu::seriennummer(block, &serial) || !datum.isValid()) {
        Zeige_Meldung(meldung::SmsUngueltig, einschub);
        return;
    }

    const int stIndex = sdu::hex(block, 9, 2);
    const int rstPwr = sdu::hex(block, 17, 1);
    const int rstWd = sdu::hex(block, 18, 1);
    const int rstClk = sdu::hex(block, 19, 1);
    const int rstRam = sdu::hex(block, 20, 1);
    const int pwrFunk = sdu::hex(block, 21, 4);
    const int pwrBase = sdu::hex(block, 25, 4);
    const int pwrMess = sdu::hex(block, 29, 4);
    const int rtc = sdu::hex(block, 33, 2);
    int dcfKo = sdu::hex(block, 35, 1);
    int dcfOk = sdu::hex(block, 36, 1);
    int dcfDiffMax = sdu::dez(block, 37, 2);
    int dcfDiffMin = sdu::dez(block, 39, 2);
    const int dcfSxsMed = sdu::hex(block, 41, 2);
    const int funkKo = sdu::hex(block, 43, 1);
    const int funkOk = sdu::hex(block, 44, 1);
    const int funkIrMed = sdu::hex(block, 45, 2);
    const qint16 batterieRoh = sdu::hexInt16(block, 47);
    const int temperaturRoh = sdu::hex(block, 51, 2);
    const int modus = sdu::hex(block, 53, 2);

    // Sensors above 20000 have no DCF77 receiver.
    if (serial > 20000) {
        dcfOk = 1;
        dcfKo = 1;
        dcfDiffMax = 56;
        dcfDiffMin = 56;
    }

    const int netz = (modus & 0x08) ? -1 : 0;
    int regMode = 0;
    if (modus & 0x40)
        regMode += 1;
    if (modus & 0x20)
        regMode += 2;
    if ((modus & 0x30) == 0x30)
        regMode += 4;

    // Calibration: the file of serial 1 stands in for a missing one.
    KonsFakLesen gelesen = Lese_KonsFak(serial, sKonsfakPfad, false);
    if (KonsFak_Status != 0)
        gelesen = Lese_KonsFak(1, sKonsfakPfad, false);
    const bool kalibriert = KonsFak_Status == 0;
    if (!kalibriert)
        qWarning("Keine Kalibrierdatei für Sensor %s: Batterie und Temperatur nicht umgerechnet",
                 qPrintable(serialText));
    else if (gelesen == KonsFakLesen::Unvollstaendig)
        qWarning("Kalibrierdatei für Sensor %s unvollständig", qPrintable(serialText));

    // Battery: a raw value above 4095 is converted; up to 4095 the sensor
    // sent it converted already. Temperature: always converted. A value
    // whose constants are missing is stored Null.
    std::optional<qint32> batterie;
    bool ok = true;
    if (batterieRoh > 4095) {
        if (kalibriert && belegt(KF_Batterie_Offset) && belegt(KF_Batterie_Faktor)) {
            qint32 b = 0;
            ok = skaliere(batterieRoh, KonsFak_Tab(KF_Batterie_Offset),
                          KonsFak_Tab(KF_Batterie_Faktor), &b);
            batterie = b;
        }
    } else {
        batterie = batterieRoh;
    }
    std::optional<qint32> temperatur;
    if (ok && kalibriert && belegt(KF_Temperatur_Offset) && belegt(KF_Temperatur_Faktor)) {
        qint32 t = 0;
        ok = skaliere(qint64(temperaturRoh) * 16 + 6400, KonsFak_Tab(KF_Temperatur_Offset),
                      KonsFak_Tab(KF_Temperatur_Faktor), &t);
        const qint64 zehntelGrad = qint64(t) - 2732;
        ok = ok && passt32(zehntelGrad);
        temperatur = qint32(vb::Fix(double(zehntelGrad) / 5.0)) * 5;
    }
    if (!ok) {
        Zeige_Meldung(meldung::SmsUngueltig, einschub);
        return;
    }

    // Storing.
    DbTransaktion tr(dbMain());
    auto fehler = [&]() {
        tr.rollback();
        Zeige_Meldung(meldung::DatenbankZugriff, einschub);
    };
    if (!tr.ok())
        return fehler();

    const qint32 sensorId = Get_SensorID(serial, sender, &ok);
    if (!ok || sensorId == 0)
        return fehler();

    QSqlQuery ins(dbMain());
    ins.prepare(QStringLiteral(
        "INSERT INTO SensorStat (Sensor_ID, Datum, RST_WD, RST_PWR, RST_RAM, RST_CLK, RTC, DCF_OK, "
        "DCF_KO, "
        "DCF_DiffMax, DCF_DiffMin, DCF_SxsMed, PWR_Mess, PWR_Funk, PWR_Base, Funk_OK, Funk_KO, "
        "Funk_IRMed, "
        "Batterie, Temperatur, TaktModus, Netz, STIndex) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    ins.addBindValue(sensorId);
    ins.addBindValue(datum.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
    for (int v : {rstWd, rstPwr, rstRam, rstClk, rtc, dcfOk, dcfKo, dcfDiffMax, dcfDiffMin,
                  dcfSxsMed, pwrMess, pwrFunk, pwrBase, funkOk, funkKo, funkIrMed})
        ins.addBindValue(v);
    ins.addBindValue(alsFeld(batterie));
    ins.addBindValue(alsFeld(temperatur));
    ins.addBindValue(modus);
    ins.addBindValue(netz);
    ins.addBindValue(stIndex);
    if (!ins.exec())
        return fehler();

    // The sensor's mode byte; a Modus without value stays so.
    QSqlQuery q(dbMain());
    q.prepare(QStringLiteral("SELECT Modus FROM Sensoren WHERE ID = ?"));
    q.addBindValue(sensorId);
    if (!q.exec())
        return fehler();
    if (q.next() && !q.value(0).isNull() && q.value(0).toInt() != modus) {
        q.finish();
        QSqlQuery upd(dbMain());
        upd.prepare(QStringLiteral("UPDATE Sensoren SET Modus = ? WHERE ID = ?"));
        upd.addBindValue(modus);
        upd.addBindValue(sensorId);
        if (!upd.exec())
            return fehler();
    }
    q.finish();

    // Registration state in the programming record.
    QSqlQuery pgm(dbMain());
    pgm.prepare(QStringLiteral("SELECT ID FROM VL_PGM WHERE VL_ID = ? ORDER BY ID LIMIT 1"));
    pgm.addBindValue(sensorId);
    if (!pgm.exec())
        return fehler();
    QSqlQuery schreibe(dbMain());
    if (pgm.next()) {
        const QVariant pgmId = pgm.value(0);
        pgm.finish();
        schreibe.prepare(QStringLiteral("UPDATE VL_PGM SET RegMode = ? WHERE ID = ?"));
        schreibe.addBindValue(regMode);
        schreibe.addBindValue(pgmId);
    } else {
        pgm.finish();
        schreibe.prepare(QStringLiteral("INSERT INTO VL_PGM (VL_ID, RegMode) VALUES (?, ?)"));
        schreibe.addBindValue(sensorId);
        schreibe.addBindValue(regMode);
    }
    if (!schreibe.exec())
        return fehler();

    if (!tr.commit())
        return fehler();

    if (!kalibriert)
        Zeige_Meldung(meldung::KeineVlkfDatei, serialText);
}

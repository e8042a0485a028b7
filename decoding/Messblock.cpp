// The measurement block:
//
//   1-6   serial (decimal)          31-34 DC channel 2, current on
//   7-8   type 01                   35-38 AC channel 2
//   9-12  index (signed 16-bit)     40-44 micro-volt, current on (20-bit)
//   13-20 time stamp (4 bytes)      46-50 micro-volt zero (20-bit)
//   21-22 flags                     51-54 DC channel 1, current off
//   23-26 DC channel 1, current on  55-58 DC channel 2, current off
//   27-30 AC channel 1              60-64 micro-volt, current off (20-bit)
//
// 16-bit fields are read on the 20-bit scale of the calibration (the four
// digits followed by "0"). Time stamp bits: day b1 7-3; month b1 2-0 and b2 7;
// year code b2 6-1; hour b2 0 and b3 7-4; minute b3 3-0 and b4 7-6.
// Flags: 80 mains, 40 reading through the Dualix add-on, 20 (with 40) its
// channel B, bits 3-2 range code of channel 2, bits 1-0 of channel 1.
#include "decoding/Dekodiere.h"

#include <QMetaType>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include "calibration/Kalibrierung.h"
#include "calibration/KonsFak.h"
#include "decoding/Weiterleiten.h"
#include "platform/Clock.h"
#include "platform/Vb.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/MPMesswert.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Sensoren.h"

namespace {

// Firmware from which the add-on bits of the flags byte are honoured.
const QString kDualixFirmware = QStringLiteral("990629:0106008");

qint32 roh16(const QString &block, int pos) {
    return Get_HexWert(block.mid(pos - 1, 4) + QLatin1Char('0'));
}

qint32 roh20(const QString &block, int pos) {
    return Get_HexWert(block.mid(pos - 1, 5));
}

const char *grund(KonsFakLesen r) {
    switch (r) {
    case KonsFakLesen::Gelesen: return "gelesen";
    case KonsFakLesen::NichtGeoeffnet: return "nicht vorhanden";
    case KonsFakLesen::FalscheSeriennummer: return "von einem anderen Sensor";
    case KonsFakLesen::PruefwertUngueltig: return "Prüfwert ungültig";
    case KonsFakLesen::Unvollstaendig: return "unvollständig";
    }
    return "";
}

// The two cache entries of one serial, to be put back when the block's
// transaction is rolled back.
struct CacheStand {
    qint32 serial;
    bool dualix;
    bool vd;
    explicit CacheStand(qint32 s) : serial(s), dualix(bSensorDualix(s)), vd(bSensorVD(s)) {}
    void zurueck() const {
        bSensorDualix.set(serial, dualix);
        bSensorVD.set(serial, vd);
    }
};

}  // namespace

void DekodiereSDU_Typ1(const QString &sSDU) {
    QString sender;
    QString block;
    if (!sdu::teile(sSDU, &sender, &block))
        return;

    if (block.size() != 64) {
        if (KundenProfil != QLatin1String("KLU"))
            platform::ui().msgBox(
                QStringLiteral("Unvollständige Messwertübertragung.\r\nTelefon: +") + sender,
                platform::MB_OK, QStringLiteral("Übertragungsfehler"));
        return;
    }

    const QString serialText = block.left(6);
    const QString einschub = sdu::meldungsEinschub(block, sender);
    const qint16 mwIndex = sdu::hexInt16(block, 9);

    // Time stamp.
    const int b1 = sdu::hex(block, 13, 2);
    const int b2 = sdu::hex(block, 15, 2);
    const int b3 = sdu::hex(block, 17, 2);
    const int b4 = sdu::hex(block, 19, 2);
    const int tag = b1 >> 3;
    const int monatRoh = ((b1 & 0x07) << 1) | (b2 >> 7);
    const int jahrCode = (b2 >> 1) & 0x3F;
    const int stunde = ((b2 & 0x01) << 4) | (b3 >> 4);
    const int minute = ((b3 & 0x0F) << 2) | (b4 >> 6);
    const int monat = sdu::korrigiereMonat(monatRoh, tag, platform::today());
    int jahr = 1990 + jahrCode;
    if (jahr < 2000)
        jahr = 2001;

    int flags = sdu::hex(block, 21, 2);
    const bool netz = (flags & 0x80) != 0;

    qint32 serial = 0;
    if (!sdu::seriennummer(block, &serial)) {
        Zeige_Meldung(meldung::SmsUngueltig, einschub);
        return;
    }

    // Calibration constants. Read before the transaction: a file of another
    // serial makes the reader show its own box.
    const bool pruefen = KundenProfil == QLatin1String("ZEB");
    const KonsFakLesen gelesen = Lese_KonsFak(serial, sKonsfakPfad, pruefen);
    const bool kalibrierbar = KonsFak_Status == 0 && gelesen == KonsFakLesen::Gelesen;
    if (!kalibrierbar)
        qWarning("Kalibrierdatei für Sensor %s %s: Messwert nicht gespeichert",
                 qPrintable(serialText), grund(gelesen));

    const CacheStand cache(serial);
    DbTransaktion t(dbMain());
    auto fehler = [&]() {
        t.rollback();
        cache.zurueck();
        Zeige_Meldung(meldung::SmsUngueltig, einschub);
    };
    if (!t.ok()) {
        Zeige_Meldung(meldung::SmsUngueltig, einschub);
        return;
    }

    // Add-on bits: honoured only from sensors with recent firmware; an older
    // one is recorded as a sensor without the add-on.
    if (flags & 0x40) {
        bool ok = true;
        const QString software = Get_SensorSoftware(serial, &ok);
        if (!ok)
            return fehler();
        if (software < kDualixFirmware) {
            flags &= ~0x60;
            Update_SensorDualix(serial, false, &ok);
            if (!ok)
                return fehler();
        }
    } else {
        flags &= ~0x20;
    }

    const bool leererZeitstempel = tag == 0 && monatRoh == 0 && jahrCode == 10;
    if (!kalibrierbar || leererZeitstempel) {
        // Nothing of the reading is stored; the add-on record above stays.
        if (!t.commit()) {
            fehler();
            return;
        }
        if (!kalibrierbar)
            Zeige_Meldung(meldung::KeineVlkfDatei, serialText);
        return;
    }

    // Raw fields.
    const qint32 rohDC1E = roh16(block, 23);
    const qint32 rohAC1 = roh16(block, 27);
    const qint32 rohDC2E = roh16(block, 31);
    const qint32 rohAC2 = roh16(block, 35);
    const qint32 rohMikE = roh20(block, 40);
    const qint32 rohMikZ = roh20(block, 46);
    const qint32 rohDC1A = roh16(block, 51);
    const qint32 rohDC2A = roh16(block, 55);
    const qint32 rohMikA = roh20(block, 60);

    // Readings at exactly midnight are stored one second later.
    const int sekunde = (stunde == 0 && minute == 0) ? 1 : 0;
    const QDateTime datum = vb::DateTimeSerial(jahr, monat, tag, stunde, minute, sekunde);
    if (!datum.date().isValid())
        return fehler();

    // Conversion.
    const int bereich1 = flags & 0x03;
    const int bereich2 = (flags >> 2) & 0x03;
    bool ok = true;
    auto kanal = [&ok](int k, int bereich, qint32 roh) {
        bool k_ok = true;
        const double w = Kalibriere_Kanal(k, bereich, roh, &k_ok);
        ok = ok && k_ok;
        return w;
    };
    const double dc1E = kanal(1, bereich1, rohDC1E);
    const double dc2E = kanal(2, bereich2, rohDC2E);
    const double dc1A = kanal(3, bereich1, rohDC1A);
    const double dc2A = kanal(4, bereich2, rohDC2A);
    double ac1 = kanal(5, bereich1, rohAC1);
    double ac2 = kanal(6, bereich2, rohAC2);
    if (KonsFak_Tab(KF_Mikro_Faktor) == 0) {
        ac1 = bereich1;
        ac2 = bereich2;
    }
    double mikZ = rohMikZ;
    bool m1 = true;
    bool m2 = true;
    double mikE = Kalibriere_Mikrovolt(rohMikE, rohMikZ, &m1);
    double mikA = Kalibriere_Mikrovolt(rohMikA, rohMikZ, &m2);
    if (serial > 19999) {
        // Sensors from 20000 on have no micro-volt and AC channels.
        mikE = 0;
        mikA = 0;
        mikZ = 0;
        ac1 = bereich1;
        ac2 = bereich2;
    } else if (!m1 || !m2) {
        ok = false;
    }
    if (!ok)
        return fehler();

    // Storing.
    const qint32 sensorId = Get_SensorID(serial, sender, &ok);
    if (!ok || sensorId == 0)
        return fehler();

    const QString datumText = datum.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const bool ohneMikro = serial >= 19999;
    const QVariant leer(QMetaType::fromType<double>());
    QSqlQuery ins(dbMain());
    ins.prepare(QStringLiteral(
        "INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, DC2E, DC1A, DC2A, AC1, AC2, MikE, "
        "MikA, MikZ, Modus, Netz, MWIndex) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    ins.addBindValue(sensorId);
    ins.addBindValue(datumText);
    ins.addBindValue(dc1E);
    ins.addBindValue(dc2E);
    ins.addBindValue(dc1A);
    ins.addBindValue(dc2A);
    ins.addBindValue(ohneMikro ? leer : QVariant(ac1));
    ins.addBindValue(ohneMikro ? leer : QVariant(ac2));
    ins.addBindValue(ohneMikro ? leer : QVariant(mikE));
    ins.addBindValue(ohneMikro ? leer : QVariant(mikA));
    ins.addBindValue(ohneMikro ? leer : QVariant(mikZ));
    ins.addBindValue(flags);
    ins.addBindValue(netz ? -1 : 0);
    ins.addBindValue(int(mwIndex));
    if (!ins.exec())
        return fehler();

    // Point values.
    if ((flags & 0x60) == 0x60) {
        if (netz && !Speichere_MPMesswert(sensorId, mwIndex, datum, 2, true, false))
            return fehler();
    } else {
        if (bSensorVD(serial) && !bSensorDualix(serial) &&
            !Speichere_MPMesswert(sensorId, mwIndex, datum, 2, false, true))
            return fehler();
        if (!Speichere_MPMesswert(sensorId, mwIndex, datum, 2, false, false))
            return fehler();
    }

    // Mains state of the sensor (a Netz without value stays).
    bool netzGeaendert = false;
    QSqlQuery sel(dbMain());
    sel.prepare(QStringLiteral("SELECT Netz FROM Sensoren WHERE ID = ?"));
    sel.addBindValue(sensorId);
    if (!sel.exec())
        return fehler();
    if (sel.next() && !sel.value(0).isNull() && (sel.value(0).toInt() != 0) != netz) {
        sel.finish();
        QSqlQuery upd(dbMain());
        upd.prepare(QStringLiteral("UPDATE Sensoren SET Netz = ? WHERE ID = ?"));
        upd.addBindValue(netz ? -1 : 0);
        upd.addBindValue(sensorId);
        if (!upd.exec())
            return fehler();
        netzGeaendert = true;
    }
    sel.finish();

    if (!t.commit())
        return fehler();

    // The reading is stored: now the summary goes to the forwarding and the
    // tree shows the new mains state.
    GSM_WriteMsgLog(serialText, QStringLiteral("#%1/%2/%3#").arg(tag).arg(monat).arg(jahr),
                    QStringLiteral("%1:%2:%3").arg(stunde).arg(minute).arg(sekunde), dc1E, dc1A,
                    dc2E, dc2A, ac1, ac2, mikE, mikA, netz);
    if (netzGeaendert)
        if (MainServices *ms = mainServices())
            ms->fillSensorTree();
}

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
#include "decoding/Bloecke.h"
#include "decoding/Dekodiere.h"

#include <QMetaType>
#include <QSqlQuery>
#include <QVariant>

#include <limits>

#include "calibration/KonsFak.h"
#include "decoding/DecodingLog.h"
#include "platform/Clock.h"
#include "platform/Vb.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Sensoren.h"

namespace sdu {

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
    return KonsFakDaten.KonsFak_Tab(zeile) != KonsFakLeer;
}

void liesZaehler(const QString &block, Statistik &s) {
    s.stIndex = hex(block, 9, 2);
    s.rstPwr = hex(block, 17, 1);
    s.rstWd = hex(block, 18, 1);
    s.rstClk = hex(block, 19, 1);
    s.rstRam = hex(block, 20, 1);
    s.pwrFunk = hex(block, 21, 4);
    s.pwrBase = hex(block, 25, 4);
    s.pwrMess = hex(block, 29, 4);
    s.rtc = hex(block, 33, 2);
    s.dcfKo = hex(block, 35, 1);
    s.dcfOk = hex(block, 36, 1);
    s.dcfDiffMax = dez(block, 37, 2);
    s.dcfDiffMin = dez(block, 39, 2);
    s.dcfSxsMed = hex(block, 41, 2);
    s.funkKo = hex(block, 43, 1);
    s.funkOk = hex(block, 44, 1);
    s.funkIrMed = hex(block, 45, 2);
    s.batterieRoh = hexInt16(block, 47);
    s.temperaturRoh = hex(block, 51, 2);
    s.modus = hex(block, 53, 2);
}

}  // namespace

StatistikGelesen liesStatistik(const QString &block, const QDate &heute) {
    StatistikGelesen g;
    if (block.size() != 54 || block.mid(10, 6) == QLatin1String("000000")) {
        g.lesart = Lesart::Uebergangen;
        return g;
    }
    Statistik &s = g.statistik;
    s.serialText = block.left(6);

    // Date: DDMMYY, the two-digit year read around today. Statistics carry
    // no time of day.
    const int tag = dez(block, 11, 2);
    const int monat = korrigiereMonat(dez(block, 13, 2), tag, heute);
    s.datum = vb::DateSerial(platform::yearOfTwoDigits(dez(block, 15, 2), heute), monat, tag);
    if (!seriennummer(block, &s.serial) || !s.datum.isValid()) {
        g.lesart = Lesart::Unlesbar;
        return g;
    }

    liesZaehler(block, s);
    // Sensors above 20000 have no DCF77 receiver.
    if (s.serial > 20000) {
        s.dcfOk = 1;
        s.dcfKo = 1;
        s.dcfDiffMax = 56;
        s.dcfDiffMin = 56;
    }
    s.netz = (s.modus & 0x08) ? -1 : 0;
    if (s.modus & 0x40)
        s.regMode += 1;
    if (s.modus & 0x20)
        s.regMode += 2;
    if ((s.modus & 0x30) == 0x30)
        s.regMode += 4;
    g.lesart = Lesart::Gelesen;
    return g;
}

std::optional<Umrechnung> rechneUm(const Statistik &s, bool kalibriert) {
    // Battery: a raw value above 4095 is converted; up to 4095 the sensor
    // sent it converted already. Temperature: always converted. A value
    // whose constants are missing stays empty.
    Umrechnung u;
    if (s.batterieRoh > 4095) {
        if (kalibriert && belegt(KF_Batterie_Offset) && belegt(KF_Batterie_Faktor)) {
            qint32 b = 0;
            if (!skaliere(s.batterieRoh, KonsFakDaten.KonsFak_Tab(KF_Batterie_Offset),
                          KonsFakDaten.KonsFak_Tab(KF_Batterie_Faktor), &b))
                return std::nullopt;
            u.batterie = b;
        }
    } else {
        u.batterie = s.batterieRoh;
    }
    if (kalibriert && belegt(KF_Temperatur_Offset) && belegt(KF_Temperatur_Faktor)) {
        qint32 t = 0;
        if (!skaliere(qint64(s.temperaturRoh) * 16 + 6400,
                      KonsFakDaten.KonsFak_Tab(KF_Temperatur_Offset),
                      KonsFakDaten.KonsFak_Tab(KF_Temperatur_Faktor), &t))
            return std::nullopt;
        const qint64 zehntelGrad = qint64(t) - 2732;
        if (!passt32(zehntelGrad))
            return std::nullopt;
        u.temperatur = qint32(vb::Fix(double(zehntelGrad) / 5.0)) * 5;
    }
    return u;
}

}  // namespace sdu

namespace {

using sdu::Statistik;
using sdu::Umrechnung;

QVariant alsFeld(const std::optional<qint32> &v) {
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
}

// Reads the sensor's calibration file; the file of serial 1 stands in for a
// missing one. True when one of them was read.
bool leseKalibrierung(const Statistik &s) {
    KonsFakLesen gelesen = Lese_KonsFak(s.serial, Programm.sKonsfakPfad, false);
    if (KonsFakDaten.KonsFak_Status != 0)
        gelesen = Lese_KonsFak(1, Programm.sKonsfakPfad, false);
    const bool kalibriert = KonsFakDaten.KonsFak_Status == 0;
    if (!kalibriert)
        qCWarning(lcDecoding,
                  "Keine Kalibrierdatei für Sensor %s: Batterie und Temperatur nicht umgerechnet",
                  qPrintable(s.serialText));
    else if (gelesen == KonsFakLesen::Unvollstaendig)
        qCWarning(lcDecoding, "Kalibrierdatei für Sensor %s unvollständig",
                  qPrintable(s.serialText));
    return kalibriert;
}

bool speichereZeile(const Statistik &s, const Umrechnung &u, qint32 sensorId) {
    QVariantList werte{sensorId, s.datum.toString(QStringLiteral("yyyy-MM-dd")) +
                                     QStringLiteral(" 00:00:00")};
    for (int v : {s.rstWd, s.rstPwr, s.rstRam, s.rstClk, s.rtc, s.dcfOk, s.dcfKo, s.dcfDiffMax,
                  s.dcfDiffMin, s.dcfSxsMed, s.pwrMess, s.pwrFunk, s.pwrBase, s.funkOk, s.funkKo,
                  s.funkIrMed})
        werte << v;
    werte << alsFeld(u.batterie) << alsFeld(u.temperatur) << s.modus << s.netz << s.stIndex;
    GemerkteAnweisung ins(
        dbMain(),
        QStringLiteral("INSERT INTO SensorStat (Sensor_ID, Datum, RST_WD, RST_PWR, RST_RAM, "
                       "RST_CLK, RTC, DCF_OK, DCF_KO, DCF_DiffMax, DCF_DiffMin, DCF_SxsMed, "
                       "PWR_Mess, PWR_Funk, PWR_Base, Funk_OK, Funk_KO, Funk_IRMed, Batterie, "
                       "Temperatur, TaktModus, Netz, STIndex) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?)"));
    return ins.ausfuehren(werte);
}

// The sensor's mode byte; a Modus without value stays so.
bool speichereModus(qint32 sensorId, int modus) {
    GemerkteAnweisung upd(dbMain(),
                          QStringLiteral("UPDATE Sensoren SET Modus = ? WHERE ID = ? AND Modus IS "
                                         "NOT NULL AND Modus <> ?"));
    return upd.ausfuehren({modus, sensorId, modus});
}

// Registration state in the first programming record of the sensor (added
// when it has none).
bool speichereRegMode(qint32 sensorId, int regMode) {
    {
        GemerkteAnweisung upd(dbMain(), QStringLiteral("UPDATE VL_PGM SET RegMode = ? WHERE ID = "
                                                       "(SELECT ID FROM VL_PGM WHERE VL_ID = ? "
                                                       "ORDER BY ID LIMIT 1)"));
        if (!upd.ausfuehren({regMode, sensorId}))
            return false;
        if (upd->numRowsAffected() > 0)
            return true;
    }
    GemerkteAnweisung ins(dbMain(),
                          QStringLiteral("INSERT INTO VL_PGM (VL_ID, RegMode) VALUES (?, ?)"));
    return ins.ausfuehren({sensorId, regMode});
}

// Stores the block in one transaction; false when nothing of it stays.
bool speichere(const Statistik &s, const Umrechnung &u, const QString &sender) {
    return sdu::inEinerTransaktion([&] {
        const qint32 id = sdu::sensorId(s.serial, sender);
        return id != 0 && speichereZeile(s, u, id) && speichereModus(id, s.modus) &&
               speichereRegMode(id, s.regMode);
    });
}

}  // namespace

void Dekodiere_SDUStatistik(const QString &sSDU) {
    QString sender;
    QString block;
    if (!sdu::teile(sSDU, &sender, &block))
        return;
    const sdu::StatistikGelesen gelesen = sdu::liesStatistik(block, platform::today());
    const QString einschub = sdu::meldungsEinschub(block, sender);
    if (!sdu::angenommen(gelesen.lesart, einschub))
        return;
    const Statistik &s = gelesen.statistik;

    const bool kalibriert = leseKalibrierung(s);
    const std::optional<Umrechnung> u = sdu::rechneUm(s, kalibriert);
    if (!u) {
        Zeige_Meldung(meldung::SmsUngueltig, einschub);
        return;
    }

    if (!speichere(s, *u, sender))
        Zeige_Meldung(meldung::DatenbankZugriff, einschub);
    else if (!kalibriert)
        sdu::meldeKalibrierung(s.serialText);
}

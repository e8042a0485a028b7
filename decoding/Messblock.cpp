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
#include "decoding/Bloecke.h"
#include "decoding/Dekodiere.h"

#include "calibration/Kalibrierung.h"
#include "calibration/KonsFak.h"
#include "decoding/DecodingLog.h"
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

namespace sdu {

namespace {

qint32 roh16(const QString &block, int pos) {
    return Get_HexWert(block.mid(pos - 1, 4) + QLatin1Char('0'));
}

qint32 roh20(const QString &block, int pos) {
    return Get_HexWert(block.mid(pos - 1, 5));
}

void liesZeitstempel(const QString &block, const QDate &heute, Messung &m) {
    const int b1 = hex(block, 13, 2);
    const int b2 = hex(block, 15, 2);
    const int b3 = hex(block, 17, 2);
    const int b4 = hex(block, 19, 2);
    m.tag = b1 >> 3;
    m.monatRoh = ((b1 & 0x07) << 1) | (b2 >> 7);
    m.jahrCode = (b2 >> 1) & 0x3F;
    m.stunde = ((b2 & 0x01) << 4) | (b3 >> 4);
    m.minute = ((b3 & 0x0F) << 2) | (b4 >> 6);
    m.monat = korrigiereMonat(m.monatRoh, m.tag, heute);
    m.jahr = 1990 + m.jahrCode;
    if (m.jahr < 2000)
        m.jahr = 2001;
    // Readings at exactly midnight are stored one second later.
    m.sekunde = (m.stunde == 0 && m.minute == 0) ? 1 : 0;
    m.datum = vb::DateTimeSerial(m.jahr, m.monat, m.tag, m.stunde, m.minute, m.sekunde);
}

}  // namespace

MessungGelesen liesMessblock(const QString &block, const QDate &heute) {
    MessungGelesen g;
    if (block.size() != 64) {
        g.lesart = Lesart::Laenge;
        return g;
    }
    Messung &m = g.messung;
    m.serialText = block.left(6);
    m.mwIndex = hexInt16(block, 9);
    liesZeitstempel(block, heute, m);
    m.flags = hex(block, 21, 2);
    m.netz = (m.flags & 0x80) != 0;
    if (!seriennummer(block, &m.serial)) {
        g.lesart = Lesart::Unlesbar;
        return g;
    }
    m.rohDC1E = roh16(block, 23);
    m.rohAC1 = roh16(block, 27);
    m.rohDC2E = roh16(block, 31);
    m.rohAC2 = roh16(block, 35);
    m.rohMikE = roh20(block, 40);
    m.rohMikZ = roh20(block, 46);
    m.rohDC1A = roh16(block, 51);
    m.rohDC2A = roh16(block, 55);
    m.rohMikA = roh20(block, 60);
    g.lesart = Lesart::Gelesen;
    return g;
}

std::optional<Messwerte> konvertiere(const Messung &m) {
    if (!m.datum.date().isValid())
        return std::nullopt;
    bool ok = true;
    auto kanal = [&ok](int k, int bereich, qint32 roh) {
        bool k_ok = true;
        const double w = Kalibriere_Kanal(k, bereich, roh, &k_ok);
        ok = ok && k_ok;
        return w;
    };
    Messwerte w;
    w.dc1E = kanal(1, m.bereich1(), m.rohDC1E);
    w.dc2E = kanal(2, m.bereich2(), m.rohDC2E);
    w.dc1A = kanal(3, m.bereich1(), m.rohDC1A);
    w.dc2A = kanal(4, m.bereich2(), m.rohDC2A);
    w.ac1 = kanal(5, m.bereich1(), m.rohAC1);
    w.ac2 = kanal(6, m.bereich2(), m.rohAC2);
    if (KonsFakDaten.KonsFak_Tab(KF_Mikro_Faktor) == 0) {
        w.ac1 = m.bereich1();
        w.ac2 = m.bereich2();
    }
    w.mikZ = m.rohMikZ;
    bool m1 = true;
    bool m2 = true;
    w.mikE = Kalibriere_Mikrovolt(m.rohMikE, m.rohMikZ, &m1);
    w.mikA = Kalibriere_Mikrovolt(m.rohMikA, m.rohMikZ, &m2);
    if (m.serial > 19999) {
        // Sensors from 20000 on have no micro-volt and AC channels.
        w.mikE = 0;
        w.mikA = 0;
        w.mikZ = 0;
        w.ac1 = m.bereich1();
        w.ac2 = m.bereich2();
    } else if (!m1 || !m2) {
        ok = false;
    }
    if (!ok)
        return std::nullopt;
    return w;
}

}  // namespace sdu

namespace {

using sdu::Messung;
using sdu::Messwerte;

// Firmware from which the add-on bits of the flags byte are honoured.
const QString kDualixFirmware = QStringLiteral("990629:0106008");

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

enum class Kalibrierung {
    Brauchbar,
    Fehlt,              // missing, of another serial or cut short
    PruefwertUngueltig  // only the constants the check leaves may be used
};

// Reads the sensor's calibration file. Read before the transaction: a file
// of another serial makes the reader show its own box.
Kalibrierung leseKalibrierung(const Messung &m) {
    const bool pruefen = Programm.KundenProfil == QLatin1String("ZEB");
    const KonsFakLesen gelesen = Lese_KonsFak(m.serial, Programm.sKonsfakPfad, pruefen);
    if (KonsFakDaten.KonsFak_Status == 0 && gelesen == KonsFakLesen::Gelesen)
        return Kalibrierung::Brauchbar;
    if (KonsFakDaten.KonsFak_Status == 0 && gelesen == KonsFakLesen::PruefwertUngueltig) {
        qCWarning(lcDecoding,
                  "Kalibrierdatei für Sensor %s: Prüfwert ungültig, nur Kanal 2 gespeichert",
                  qPrintable(m.serialText));
        return Kalibrierung::PruefwertUngueltig;
    }
    qCWarning(lcDecoding, "Kalibrierdatei für Sensor %s %s: Messwert nicht gespeichert",
              qPrintable(m.serialText), grund(gelesen));
    return Kalibrierung::Fehlt;
}

// The two cache entries of one serial, to be put back when the block's
// transaction is rolled back.
struct CacheState {
    qint32 serial;
    bool dualix;
    bool vd;
    explicit CacheState(qint32 s)
        : serial(s), dualix(sensorKanalFlags().bSensorDualix(s)),
          vd(sensorKanalFlags().bSensorVD(s)) {}
    void zurueck() const {
        sensorKanalFlags().bSensorDualix.set(serial, dualix);
        sensorKanalFlags().bSensorVD.set(serial, vd);
    }
};

// Add-on bits: honoured only from sensors with recent firmware; an older one
// is recorded as a sensor without the add-on. The flags byte as stored.
bool firmwareSchranke(qint32 serial, int *flags) {
    if (!(*flags & 0x40)) {
        *flags &= ~0x20;
        return true;
    }
    bool ok = true;
    const QString software = Get_SensorSoftware(serial, &ok);
    if (!ok)
        return false;
    if (software < kDualixFirmware) {
        *flags &= ~0x60;
        Update_SensorDualix(serial, false, &ok);
    }
    return ok;
}

// The reading's values as its row holds them: a value whose constants a
// failed check voided, and the micro-volt and AC values of a sensor without
// those channels, are stored without value.
MPRohwerte zeilenwerte(const Messung &m, const Messwerte &w) {
    const bool ohneMikro = m.serial >= 19999;
    auto geprueft = [&](double v) { return w.nurKanal2 ? std::nullopt : std::optional<double>(v); };
    auto wert = [&](double v) { return ohneMikro ? std::nullopt : geprueft(v); };
    MPRohwerte r;
    r.w[0] = geprueft(w.dc1E);
    r.w[1] = geprueft(w.dc1A);
    r.w[2] = w.dc2E;
    r.w[3] = w.dc2A;
    r.w[4] = wert(w.ac1);
    r.w[5] = wert(w.ac2);
    r.w[6] = wert(w.mikE);
    r.w[7] = wert(w.mikA);
    return r;
}

bool speichereRohwert(const Messung &m, const Messwerte &w, const MPRohwerte &r, qint32 sensorId,
                      int flags) {
    const bool ohneMikro = m.serial >= 19999;
    GemerkteAnweisung ins(
        dbMain(),
        QStringLiteral("INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, DC2E, DC1A, DC2A, AC1, AC2, "
                       "MikE, MikA, MikZ, Modus, Netz, MWIndex) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    return ins.laufe({sensorId, m.datum.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), r.w[0],
                      r.w[2], r.w[1], r.w[3], r.w[4], r.w[5], r.w[6], r.w[7],
                      ohneMikro ? std::nullopt : std::optional<double>(w.mikZ), flags,
                      m.netz ? -1 : 0, int(m.mwIndex)});
}

// The point values of the reading just stored, whose values are `r`.
bool speicherePunktwerte(const Messung &m, const MPRohwerte &r, qint32 sensorId, int flags) {
    if ((flags & 0x60) == 0x60)
        return !m.netz || Speichere_MPMesswert(sensorId, m.datum, 2, true, false, r);
    if (sensorKanalFlags().bSensorVD(m.serial) && !sensorKanalFlags().bSensorDualix(m.serial) &&
        !Speichere_MPMesswert(sensorId, m.datum, 2, false, true, r))
        return false;
    return Speichere_MPMesswert(sensorId, m.datum, 2, false, false, r);
}

// Mains state of the sensor (a Netz without value stays). `geaendert` tells
// whether the column was changed.
bool speichereNetz(qint32 sensorId, bool netz, bool *geaendert) {
    GemerkteAnweisung upd(dbMain(),
                          QStringLiteral("UPDATE Sensoren SET Netz = ? WHERE ID = ? AND Netz IS "
                                         "NOT NULL AND (Netz <> 0) <> ?"));
    if (!upd.laufe({netz ? -1 : 0, sensorId, netz ? 1 : 0}))
        return false;
    if (upd.geaenderteZeilen() > 0)
        *geaendert = true;
    return true;
}

struct Gespeichert {
    bool ok = false;
    bool netzGeaendert = false;
};

// Stores the block in one transaction: the add-on record of the firmware
// gate and, when there are values, the reading, its point values and the
// sensor's mains state. On failure nothing of it stays, the caches included.
Gespeichert speichere(const Messung &m, const Messwerte *werte, const QString &sender) {
    Gespeichert g;
    const CacheState cache(m.serial);
    g.ok = sdu::inEinerTransaktion([&] {
        int flags = m.flags;
        if (!firmwareSchranke(m.serial, &flags))
            return false;
        if (!werte)
            return true;
        const qint32 id = sdu::sensorId(m.serial, sender);
        const MPRohwerte zeile = zeilenwerte(m, *werte);
        return id != 0 && speichereRohwert(m, *werte, zeile, id, flags) &&
               speicherePunktwerte(m, zeile, id, flags) &&
               speichereNetz(id, m.netz, &g.netzGeaendert);
    });
    if (!g.ok) {
        cache.zurueck();
        g.netzGeaendert = false;
    }
    return g;
}

// The reading is stored: the summary goes to the forwarding, and a new mains
// state is reported for the tree.
void melde(const Messung &m, const Messwerte &w, bool netzGeaendert) {
    GSM_WriteMsgLog(m.serialText, QStringLiteral("#%1/%2/%3#").arg(m.tag).arg(m.monat).arg(m.jahr),
                    QStringLiteral("%1:%2:%3").arg(m.stunde).arg(m.minute).arg(m.sekunde), w.dc1E,
                    w.dc1A, w.dc2E, w.dc2A, w.ac1, w.ac2, w.mikE, w.mikA, m.netz);
    if (netzGeaendert)
        MainFlags.bSensorbaumNeu = true;
}

}  // namespace

void DekodiereSDU_Typ1(const QString &sSDU) {
    QString sender;
    QString block;
    if (!sdu::teile(sSDU, &sender, &block))
        return;

    const sdu::MessungGelesen gelesen = sdu::liesMessblock(block, platform::today());
    if (gelesen.lesart == sdu::Lesart::Laenge) {
        if (Programm.KundenProfil != QLatin1String("KLU"))
            platform::ui().msgBox(
                QStringLiteral("Unvollständige Messwertübertragung.\r\nTelefon: +") + sender,
                platform::MB_OK, QStringLiteral("Übertragungsfehler"));
        return;
    }
    const QString einschub = sdu::meldungsEinschub(block, sender);
    if (!sdu::angenommen(gelesen.lesart, einschub))
        return;
    const Messung &m = gelesen.messung;

    // Without usable constants, or with the sensor's empty time stamp, only
    // the add-on record is kept.
    const Kalibrierung kalibrierung = leseKalibrierung(m);
    std::optional<Messwerte> werte;
    if (kalibrierung != Kalibrierung::Fehlt && !m.leererZeitstempel()) {
        werte = sdu::konvertiere(m);
        if (!werte) {
            Zeige_Meldung(meldung::SmsUngueltig, einschub);
            return;
        }
        werte->nurKanal2 = kalibrierung == Kalibrierung::PruefwertUngueltig;
    }

    const Gespeichert g = speichere(m, werte ? &*werte : nullptr, sender);
    if (!g.ok) {
        Zeige_Meldung(meldung::SmsUngueltig, einschub);
        return;
    }
    if (kalibrierung != Kalibrierung::Brauchbar)
        sdu::meldeKalibrierung(m.serialText);
    // A summary of a reading without its voided values would show them as 0.
    if (werte && !werte->nurKanal2)
        melde(m, *werte, g.netzGeaendert);
    else if (g.netzGeaendert)
        MainFlags.bSensorbaumNeu = true;
}

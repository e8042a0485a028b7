// The office-info block: the sensor's settings as it reports them.
//
//   1-6    serial (decimal)        7-8 type 03
//   9-14   CPU identification      15-20 firmware date YYMMDD
//   21 + W*k   target slots k = 0..3 (service centre, office targets 1-3)
//   85 + W*k   mobile slots k = 0..3
//   S = 133 + W: flags 1, diagnostic mode, ranges, clocking byte, averaging
//   value, flags 2 (hex, two characters each); S+12..S+19 clocking lists;
//   S+20 measuring times (7 x 4), S+48 radio times (7 x 4), S+76 send and
//   receive times (3 x 4), S+88 four characters not read; S+92 R0, S+94
//   RegDiff, S+96 R1 (decimal); S+98 registration start, S+106 end (DDMMhhmm);
//   S+114 RegRate, S+116 RegKanal, S+118 R2 (hex); S+120 battery change DDMMYY.
//
// W is 16 for firmware later than 6 December 2001, else 14. A number slot is
// a count byte followed by the digits, padded with F.
#include "decoding/Bloecke.h"
#include "decoding/Dekodiere.h"

#include <QMetaType>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <sqlite3.h>

#include "decoding/DecodingLog.h"
#include "platform/Clock.h"
#include "platform/Vb.h"
#include "programming/records/Registrierung.h"
#include "programming/records/Sensorzellen.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Sensoren.h"
#include "sitedb/Tageszeit.h"
#include "sitedb/Utils.h"

namespace {

const QString kDatumsformat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString datumText(const QDate &d) {
    return QDateTime(d, QTime(0, 0), Qt::UTC).toString(kDatumsformat);
}

}  // namespace

namespace sdu {

namespace {

Zeitliste zeitliste(const QString &block, int pos, int eintraege) {
    Zeitliste l;
    bool ende = false;
    for (int i = 0; i < eintraege; ++i, pos += 4) {
        qint64 wert = kLeereZeit;
        if (block.mid(pos - 1, 2) == QLatin1String("FF"))
            ende = true;
        const int stunde = dez(block, pos, 2);
        const int minute = dez(block, pos + 2, 2);
        // An entry gives its time plus one minute; a minute of 0 ends the list.
        if (minute != 0 && !ende)
            wert = qint64(stunde) * 3600 + qint64(minute + 1) * 60;
        else
            ende = true;
        l.werte.push_back(wert);
        if (!ende)
            ++l.anzahl;
    }
    return l;
}

// Registration start or end from DDMMhhmm, values out of range corrected; a
// day the month does not have gives today's date. The end is the cell; the
// start is the minute after its cell, counted in the calendar of the year
// the registration runs in from `heute` (28.02 23:59 starts on 01.03 in a
// common year, on 29.02 in a leap year). Both in their stored form: day,
// month, hour and minute in the year 2000.
QString registrierZeit(const QString &block, int pos, bool start, const QDate &heute) {
    int tag = dez(block, pos, 2);
    int monat = dez(block, pos + 2, 2);
    int stunde = dez(block, pos + 4, 2);
    int minute = dez(block, pos + 6, 2);
    if (tag < 1 || tag > 31)
        tag = 1;
    if (monat < 1 || monat > 12)
        monat = 1;
    if (stunde > 23)
        stunde = 0;
    if (minute > 59)
        minute = 0;
    if (!QDate::isValid(2000, monat, tag))
        return datumText(heute);
    QDateTime t = sensorzeit::regZeit(tag, monat, stunde, minute);
    if (start) {
        const QDateTime imJahr = programmierung::regStartAusZelle(t, heute);
        t = sensorzeit::regZeit(imJahr.date().day(), imJahr.date().month(), imJahr.time().hour(),
                                imJahr.time().minute());
    }
    return t.toString(kDatumsformat);
}

// A number slot at `pos`: count byte L, then the digits. Target slots: L
// above 31 no number, 16-31 gives L - 16 digits; mobile slots: L above 16 no
// number.
Nummer nummer(const QString &block, int pos, bool ziel) {
    Nummer n;
    n.zaehler = hex(block, pos, 2);
    int laenge = n.zaehler;
    if (ziel) {
        if (laenge > 31)
            return n;
        if (laenge >= 16)
            laenge -= 16;
    } else if (laenge > 16) {
        return n;
    }
    n.text = block.mid(pos + 1, laenge);
    return n;
}

int diagnose(int wert) {
    switch (wert) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 5: return 4;
    case 6: return 5;
    default: return 0;  // 8 is normal operation, as is anything unknown
    }
}

int messbereich(int code) {
    static const int bereich[4] = {1, 2, 3, 0};
    return bereich[code & 3];
}

// The settings bytes at S. False when the averaging value overflows.
bool liesEinstellungen(const QString &block, int S, bool mitDualix, OfficeInfo &o) {
    const int flags1 = hex(block, S, 2);
    o.fDiagnose = diagnose(hex(block, S + 2, 2));
    const int bereiche = hex(block, S + 4, 2);
    const int takt = hex(block, S + 6, 2);
    const int mittelRoh = hex(block, S + 8, 2);
    const int flags2 = hex(block, S + 10, 2);

    o.allMobil = flags1 & 0x01;
    o.allOffice = flags1 & 0x02;
    o.smsSpare = (flags1 & 0x04) && o.fDiagnose == 0;
    o.mr1 = messbereich(bereiche);
    o.mr2 = messbereich(bereiche >> 2);
    o.taktMode = (takt & 0x04) ? 3 : (takt & 0x02) ? 2 : (takt & 0x01) ? 1 : 0;
    o.dualix = mitDualix && (takt & 0x10);
    o.dxIsDefB = mitDualix && (takt & 0x30) == 0x30;
    o.workDay = flags2 & 0x01;
    o.isNA = flags2 & 0x80;

    // Clocking: the lists read as Sentune reads them from the cells.
    const sensorzeit::TaktLage t = sensorzeit::taktAusListen(
        dez(block, S + 12, 2), dez(block, S + 14, 2), dez(block, S + 16, 2));
    o.taktAus = t.takt.aus;
    o.taktEin = t.takt.an;
    o.taktDiff = t.verschiebung;
    const int zyklus = sensorzeit::mittelPeriode(t.takt);
    if (mittelRoh <= 0)
        return true;
    const int produkt = mittelRoh * zyklus;
    return produkt >= -32768 && produkt <= 32767 && vb::toCInt(produkt / 60.0, &o.mMittel);
}

void liesRegistrierung(const QString &block, int S, bool mitR1, const QDate &heute, OfficeInfo &o) {
    const int r0 = dez(block, S + 92, 2);
    o.regDiff = dez(block, S + 94, 2);
    int r1 = mitR1 ? dez(block, S + 96, 2) : 0;
    o.regStart = registrierZeit(block, S + 98, true, heute);
    o.regEnd = registrierZeit(block, S + 106, false, heute);
    o.regRate = hex(block, S + 114, 2);
    o.regKanal = hex(block, S + 116, 2);
    int r2 = hex(block, S + 118, 2);
    if (o.alteFirmware && r2 == 1 && r0 == 0)
        r1 = 1;
    if (r0 == 1) {
        r2 = 0;
        r1 = 0;
    }
    if (r1 == 0)
        r2 = 0;
    o.regMode = r0 | (r1 * 2) | (r2 * 4);
}

}  // namespace

OfficeInfoGelesen liesOfficeInfo(const QString &block, const QDate &heute) {
    OfficeInfoGelesen g;
    if (block.size() != 274) {
        g.lesart = Lesart::Uebergangen;
        return g;
    }
    OfficeInfo &o = g.info;
    const QString firmware = block.mid(14, 6);
    o.software = block.mid(8, 6) + QLatin1Char(':') + firmware;
    const QString fw =
        (firmware.left(2) == QLatin1String("99") ? QStringLiteral("19") : QStringLiteral("20")) +
        firmware;
    const QString fw19991101 = QStringLiteral("19991101");
    const bool mitR1 = fw > fw19991101;
    o.alteFirmware = fw < fw19991101;
    const bool mitDualix = fw > QLatin1String("20010427");
    const int W = fw > QLatin1String("20011205") ? 16 : 14;
    const int S = 133 + W;

    if (!seriennummer(block, &o.serial))
        return g;
    for (int k = 0; k < 4; ++k) {
        o.ziele[k] = nummer(block, 21 + W * k, true);
        o.mobile[k] = nummer(block, 85 + W * k, false);
    }
    o.senden2 = o.ziele[2].zaehler < 16;
    o.senden3 = o.ziele[3].zaehler < 16;
    if (!liesEinstellungen(block, S, mitDualix, o))
        return g;
    o.messzeiten = zeitliste(block, S + 20, 7);
    o.funkzeiten = zeitliste(block, S + 48, 7);
    o.sendezeiten = zeitliste(block, S + 76, 3);
    liesRegistrierung(block, S, mitR1, heute, o);

    // Battery change: the two-digit year read around today.
    o.battNew = vb::DateSerial(platform::yearOfTwoDigits(dez(block, S + 124, 2), heute),
                               dez(block, S + 122, 2), dez(block, S + 120, 2));
    g.lesart = Lesart::Gelesen;
    return g;
}

void passeRegistrierungAn(OfficeInfo &o, int regModeAlt, const QDate &heute) {
    if (o.regMode > 7) {
        o.regRate = 1;
        o.regMode = 0;
        o.regDiff = 0;
        o.regKanal = 1;
        o.regStart = datumText(heute);
        o.regEnd = datumText(heute);
    }
    if (o.alteFirmware) {
        o.regMode = (regModeAlt & 0xFA) | o.regMode;
        if (!(o.regMode & 0x02))
            o.regMode &= ~0x04;
    }
}

}  // namespace sdu

namespace {

using sdu::OfficeInfo;
using sdu::Zeitliste;

int flag(bool b) {
    return b ? -1 : 0;
}

// The columns of the programming record and their values.
struct Spalten {
    QStringList namen;
    std::vector<SqlWert> werte;
    void setze(const char *spalte, SqlWert wert) {
        namen << QLatin1String(spalte);
        werte.push_back(std::move(wert));
    }
};

void setzeZeiten(Spalten &s, const OfficeInfo &o) {
    auto zeit = [&](const Zeitliste &l, int i) {
        const qint64 w = l.werte[size_t(i)];
        return w == sdu::kLeereZeit ? SqlWert() : SqlWert(Tageszeit_Speicherform(w));
    };
    s.setze("MZeiten", o.messzeiten.anzahl);
    s.setze("MZeit1", zeit(o.messzeiten, 0));
    s.setze("MZeit2", zeit(o.messzeiten, 1));
    s.setze("MZeit3", zeit(o.messzeiten, 2));
    s.setze("MZeit4", zeit(o.messzeiten, 3));
    s.setze("FZeiten", o.funkzeiten.anzahl);
    s.setze("FZeit1", Tageszeit_Speicherform(o.sendezeiten.werte[0]));
    s.setze("FZeit2", zeit(o.funkzeiten, 0));
    s.setze("FZeit3", zeit(o.funkzeiten, 1));
    s.setze("FZeit4", zeit(o.funkzeiten, 2));
    s.setze("FZeit5", zeit(o.funkzeiten, 3));
}

Spalten programmierSpalten(const OfficeInfo &o, const QDate &heute) {
    Spalten s;
    s.setze("PgmDatum", heute.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 02:01:01"));
    s.setze("GSM_Service", o.ziele[0].text);
    s.setze("GSM_Ziel1", o.ziele[1].text);
    s.setze("GSM_Ziel2", o.ziele[2].text);
    s.setze("GSM_Ziel3", o.ziele[3].text);
    s.setze("GSM_bSenden2", flag(o.senden2));
    s.setze("GSM_bSenden3", flag(o.senden3));
    s.setze("GSM_Mobil1", o.mobile[0].text);
    s.setze("GSM_Mobil2", o.mobile[1].text);
    s.setze("GSM_Mobil3", o.mobile[2].text);
    s.setze("GSM_Mobil4", o.mobile[3].text);
    s.setze("GSM_bAllMobil", flag(o.allMobil));
    s.setze("GSM_bAllOffice", flag(o.allOffice));
    s.setze("MR1", o.mr1);
    s.setze("MR2", o.mr2);
    setzeZeiten(s, o);
    s.setze("FDiagnose", o.fDiagnose);
    s.setze("FbWorkDay", flag(o.workDay));
    s.setze("TaktMode", o.taktMode);
    s.setze("TaktEin", o.taktEin);
    s.setze("TaktAus", o.taktAus);
    s.setze("MMittel", int(o.mMittel));
    s.setze("TaktDiff", o.taktDiff);
    s.setze("RegRate", o.regRate);
    s.setze("RegMode", o.regMode);
    s.setze("RegDiff", o.regDiff);
    s.setze("RegKanal", o.regKanal);
    s.setze("RegStart", o.regStart);
    s.setze("RegEnd", o.regEnd);
    s.setze("DX_bIsDefB", flag(o.dxIsDefB));
    if (DbSpalten.bDBHat_bIsNA)
        s.setze("bIsNA", flag(o.isNA));
    if (DbSpalten.bDBHat_bIsSMSSpare)
        s.setze("bIsSMSSpare", flag(o.smsSpare));
    return s;
}

// The programming record: edited in place, or added when the sensor has none.
bool speichereProgrammierung(OfficeInfo o, qint32 sensorId, const QDate &heute) {
    bool vorhanden = false;
    qint64 pgmId = 0;
    int regModeAlt = 0;
    {
        GemerkteAnweisung pgm(
            dbMain(),
            QStringLiteral("SELECT ID, RegMode FROM VL_PGM WHERE VL_ID = ? ORDER BY ID LIMIT 1"));
        if (!pgm.laufe({sensorId}, [&](sqlite3_stmt *z) {
                vorhanden = true;
                pgmId = sqlite3_column_int64(z, 0);
                regModeAlt = int(vb::Val(SqlSpaltenText(z, 1)));
                return false;
            }))
            return false;
    }

    sdu::passeRegistrierungAn(o, regModeAlt, heute);
    Spalten s = programmierSpalten(o, heute);
    QString sql;
    if (vorhanden) {
        sql = QStringLiteral("UPDATE VL_PGM SET ") + s.namen.join(QStringLiteral(" = ?, ")) +
              QStringLiteral(" = ? WHERE ID = ?");
        s.werte.push_back(pgmId);
    } else {
        s.namen.prepend(QStringLiteral("VL_ID"));
        s.werte.insert(s.werte.begin(), sensorId);
        sql = QStringLiteral("INSERT INTO VL_PGM (") + s.namen.join(QStringLiteral(", ")) +
              QStringLiteral(") VALUES (") +
              QStringList(s.namen.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
              QLatin1Char(')');
    }
    return GemerkteAnweisung(dbMain(), sql).laufe(s.werte);
}

// What the add-on flags leave in the caches once the block is stored.
struct Zusatz {
    bool sensorDa = false;
    bool vd = false;
};

// Add-on flags: a sensor with the add-on is not doubled.
bool speichereZusatz(qint32 sensorId, bool dualix, Zusatz *z) {
    {
        GemerkteAnweisung dx(dbMain(), QStringLiteral("SELECT VD FROM Sensoren WHERE ID = ?"));
        if (!dx.laufe({sensorId}, [&](sqlite3_stmt *zeile) {
                z->sensorDa = true;
                z->vd = !dualix && sqlite3_column_int(zeile, 0) != 0;
                return false;
            }))
            return false;
    }
    if (!z->sensorDa)
        return true;
    return GemerkteAnweisung(
               dbMain(), dualix ? QStringLiteral("UPDATE Sensoren SET DX = -1, VD = 0 WHERE ID = ?")
                                : QStringLiteral("UPDATE Sensoren SET DX = 0 WHERE ID = ?"))
        .laufe({sensorId});
}

// Stores the block in one transaction; false when nothing of it stays.
bool speichere(const OfficeInfo &o, const QString &sender, const QDate &heute, Zusatz *z) {
    return sdu::inEinerTransaktion([&] {
        const qint32 id = sdu::sensorId(o.serial, sender);
        return id != 0 &&
               GemerkteAnweisung(
                   dbMain(),
                   QStringLiteral("UPDATE Sensoren SET Software = ?, BattNew = ? WHERE ID = ?"))
                   .laufe({o.software, datumText(o.battNew), id}) &&
               speichereProgrammierung(o, id, heute) && speichereZusatz(id, o.dualix, z);
    });
}

}  // namespace

bool Dekodiere_SDUOfficeInfo(const QString &sSDU) {
    QString sender;
    QString block;
    if (!sdu::teile(sSDU, &sender, &block))
        return false;
    const QDate heute = platform::today();
    const sdu::OfficeInfoGelesen gelesen = sdu::liesOfficeInfo(block, heute);
    const QString einschub = sdu::meldungsEinschub(block, sender);
    if (!sdu::angenommen(gelesen.lesart, einschub))
        return false;
    const OfficeInfo &o = gelesen.info;

    Zusatz z;
    if (!speichere(o, sender, heute, &z)) {
        Zeige_Meldung(meldung::DatenbankZugriff, einschub);
        return false;
    }
    // The caches follow the table once it is written.
    if (z.sensorDa) {
        sensorKanalFlags().bSensorDualix.set(o.serial, o.dualix);
        sensorKanalFlags().bSensorVD.set(o.serial, z.vd);
    }
    return true;
}

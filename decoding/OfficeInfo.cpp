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
#include "decoding/Dekodiere.h"

#include <QDateTime>
#include <QMetaType>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "platform/Clock.h"
#include "platform/Vb.h"
#include "sitedb/Datenbank.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Sensoren.h"
#include "sitedb/Utils.h"

namespace {

const QString kDatumsformat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Times of day are date-times on the day zero of the stored dates.
const QDateTime &tagNull() {
    static const QDateTime t(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return t;
}

// The empty entry of the time lists: 00:00:01, which no decoded entry gives.
const qint64 kLeereZeit = 1;

QString zeitText(qint64 sekunden) {
    return tagNull().addSecs(sekunden).toString(kDatumsformat);
}

QString datumText(const QDate &d) {
    return QDateTime(d, QTime(0, 0), Qt::UTC).toString(kDatumsformat);
}

QVariant flag(bool b) {
    return b ? -1 : 0;
}

// One list of time entries: their values (seconds after midnight of day
// zero, kLeereZeit for an empty entry) and the count of valid entries before
// the list's end.
struct Zeitliste {
    std::vector<qint64> werte;
    int anzahl = 0;
};

Zeitliste zeitliste(const QString &block, int pos, int eintraege) {
    Zeitliste l;
    bool ende = false;
    for (int i = 0; i < eintraege; ++i, pos += 4) {
        qint64 wert = kLeereZeit;
        if (block.mid(pos - 1, 2) == QLatin1String("FF"))
            ende = true;
        const int stunde = sdu::dez(block, pos, 2);
        const int minute = sdu::dez(block, pos + 2, 2);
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

// Registration start or end from DDMMhhmm in the year 2000, values out of
// range corrected; a day the month does not have gives today's date.
QString registrierZeit(const QString &block, int pos, int plusMinuten, const QDate &heute) {
    int tag = sdu::dez(block, pos, 2);
    int monat = sdu::dez(block, pos + 2, 2);
    int stunde = sdu::dez(block, pos + 4, 2);
    int minute = sdu::dez(block, pos + 6, 2);
    if (tag < 1 || tag > 31)
        tag = 1;
    if (monat < 1 || monat > 12)
        monat = 1;
    if (stunde > 23)
        stunde = 0;
    if (minute > 59)
        minute = 0;
    const QDate d(2000, monat, tag);
    if (!d.isValid())
        return datumText(heute);
    return QDateTime(d, QTime(stunde, minute), Qt::UTC)
        .addSecs(60 * plusMinuten)
        .toString(kDatumsformat);
}

struct Nummer {
    QString text;
    int zaehler = 0;
};

// A number slot at `pos`: count byte L, then the digits. Target slots: L
// above 31 no number, 16-31 gives L - 16 digits; mobile slots: L above 16 no
// number.
Nummer nummer(const QString &block, int pos, bool ziel) {
    Nummer n;
    n.zaehler = sdu::hex(block, pos, 2);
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

}  // namespace

void Dekodiere_SDUOfficeInfo(const QString &sSDU) {
    QString sender;
    QString block;
    if (!sdu::teile(sSDU, &sender, &block))
        return;
    if (block.size() != 274)
        return;

    const QString einschub = sdu::meldungsEinschub(block, sender);
    const QString cpu = block.mid(8, 6);
    const QString firmware = block.mid(14, 6);
    const QString fw =
        (firmware.left(2) == QLatin1String("99") ? QStringLiteral("19") : QStringLiteral("20")) +
        firmware;
    const QString fw19991101 = QStringLiteral("19991101");
    const bool mitR1 = fw > fw19991101;
    const bool alteFirmware = fw < fw19991101;
    const bool mitDualix = fw > QLatin1String("20010427");
    const int W = fw > QLatin1String("20011205") ? 16 : 14;
    const int S = 133 + W;
    const QDate heute = platform::today();

    qint32 serial = 0;
    if (!sdu::seriennummer(block, &serial)) {
        Zeige_Meldung(meldung::SmsUngueltig, einschub);
        return;
    }

    // Numbers.
    Nummer ziele[4];
    Nummer mobile[4];
    for (int k = 0; k < 4; ++k) {
        ziele[k] = nummer(block, 21 + W * k, true);
        mobile[k] = nummer(block, 85 + W * k, false);
    }
    const bool senden2 = ziele[2].zaehler < 16;
    const bool senden3 = ziele[3].zaehler < 16;

    // Settings bytes.
    const int flags1 = sdu::hex(block, S, 2);
    const int fDiagnose = diagnose(sdu::hex(block, S + 2, 2));
    const int bereiche = sdu::hex(block, S + 4, 2);
    const int takt = sdu::hex(block, S + 6, 2);
    const int mittelRoh = sdu::hex(block, S + 8, 2);
    const int flags2 = sdu::hex(block, S + 10, 2);

    const bool allMobil = flags1 & 0x01;
    const bool allOffice = flags1 & 0x02;
    const bool smsSpare = (flags1 & 0x04) && fDiagnose == 0;
    const int mr1 = messbereich(bereiche);
    const int mr2 = messbereich(bereiche >> 2);
    const int taktMode = (takt & 0x04) ? 3 : (takt & 0x02) ? 2 : (takt & 0x01) ? 1 : 0;
    const bool dualix = mitDualix && (takt & 0x10);
    const bool dxIsDefB = mitDualix && (takt & 0x30) == 0x30;
    const bool workDay = flags2 & 0x01;
    const bool isNA = flags2 & 0x80;

    // Clocking.
    const int a1 = sdu::dez(block, S + 12, 2);
    const int a2 = sdu::dez(block, S + 14, 2);
    const int b1 = sdu::dez(block, S + 16, 2);
    const int taktAus = b1 - a1;
    int taktEin = a2 - b1;
    if (taktEin < 0)
        taktEin = 60 - taktAus;
    int zyklus = taktEin + taktAus;
    if (zyklus < 10)
        zyklus *= 2;
    qint16 mMittel = 0;
    if (mittelRoh > 0) {
        const int produkt = mittelRoh * zyklus;
        if (produkt < -32768 || produkt > 32767 || !vb::toCInt(produkt / 60.0, &mMittel)) {
            Zeige_Meldung(meldung::SmsUngueltig, einschub);
            return;
        }
    }
    const int taktDiff = a1;

    // Time lists.
    const Zeitliste messzeiten = zeitliste(block, S + 20, 7);
    const Zeitliste funkzeiten = zeitliste(block, S + 48, 7);
    const Zeitliste sendezeiten = zeitliste(block, S + 76, 3);

    // Registration.
    const int r0 = sdu::dez(block, S + 92, 2);
    int regDiff = sdu::dez(block, S + 94, 2);
    int r1 = mitR1 ? sdu::dez(block, S + 96, 2) : 0;
    QString regStart = registrierZeit(block, S + 98, 1, heute);
    QString regEnd = registrierZeit(block, S + 106, 0, heute);
    int regRate = sdu::hex(block, S + 114, 2);
    int regKanal = sdu::hex(block, S + 116, 2);
    int r2 = sdu::hex(block, S + 118, 2);
    if (alteFirmware && r2 == 1 && r0 == 0)
        r1 = 1;
    if (r0 == 1) {
        r2 = 0;
        r1 = 0;
    }
    if (r1 == 0)
        r2 = 0;
    int regMode = r0 | (r1 * 2) | (r2 * 4);

    // Battery change: two-digit years 00-29 are 2000-2029.
    const int jj = sdu::dez(block, S + 124, 2);
    const QDate battNew = vb::DateSerial(jj <= 29 ? 2000 + jj : 1900 + jj,
                                         sdu::dez(block, S + 122, 2), sdu::dez(block, S + 120, 2));

    // Storing.
    DbTransaktion tr(dbMain());
    auto fehler = [&]() {
        tr.rollback();
        Zeige_Meldung(meldung::DatenbankZugriff, einschub);
    };
    if (!tr.ok())
        return fehler();

    bool ok = true;
    const qint32 sensorId = Get_SensorID(serial, sender, &ok);
    if (!ok || sensorId == 0)
        return fehler();

    QSqlQuery sens(dbMain());
    sens.prepare(QStringLiteral("UPDATE Sensoren SET Software = ?, BattNew = ? WHERE ID = ?"));
    sens.addBindValue(cpu + QLatin1Char(':') + firmware);
    sens.addBindValue(datumText(battNew));
    sens.addBindValue(sensorId);
    if (!sens.exec())
        return fehler();

    // The programming record.
    QSqlQuery pgm(dbMain());
    pgm.prepare(
        QStringLiteral("SELECT ID, RegMode FROM VL_PGM WHERE VL_ID = ? ORDER BY ID LIMIT 1"));
    pgm.addBindValue(sensorId);
    if (!pgm.exec())
        return fehler();
    const bool vorhanden = pgm.next();
    const QVariant pgmId = vorhanden ? pgm.value(0) : QVariant();
    const int regModeAlt = vorhanden ? int(vb::Val(NullToStr(pgm.value(1)).toString())) : 0;
    pgm.finish();

    if (regMode > 7) {
        regRate = 1;
        regMode = 0;
        regDiff = 0;
        regKanal = 1;
        regStart = datumText(heute);
        regEnd = datumText(heute);
    }
    if (alteFirmware) {
        regMode = (regModeAlt & 0xFA) | regMode;
        if (!(regMode & 0x02))
            regMode &= ~0x04;
    }

    const QVariant keineZeit(QMetaType::fromType<QString>());
    auto zeitOderNull = [&](const Zeitliste &l, int i) {
        return l.werte[size_t(i)] == kLeereZeit ? keineZeit
                                                : QVariant(zeitText(l.werte[size_t(i)]));
    };

    QStringList spalten;
    QVariantList werte;
    auto setze = [&](const char *spalte, const QVariant &wert) {
        spalten << QLatin1String(spalte);
        werte << wert;
    };
    setze("PgmDatum", heute.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 02:01:01"));
    setze("GSM_Service", ziele[0].text);
    setze("GSM_Ziel1", ziele[1].text);
    setze("GSM_Ziel2", ziele[2].text);
    setze("GSM_Ziel3", ziele[3].text);
    setze("GSM_bSenden2", flag(senden2));
    setze("GSM_bSenden3", flag(senden3));
    setze("GSM_Mobil1", mobile[0].text);
    setze("GSM_Mobil2", mobile[1].text);
    setze("GSM_Mobil3", mobile[2].text);
    setze("GSM_Mobil4", mobile[3].text);
    setze("GSM_bAllMobil", flag(allMobil));
    setze("GSM_bAllOffice", flag(allOffice));
    setze("MR1", mr1);
    setze("MR2", mr2);
    setze("MZeiten", messzeiten.anzahl);
    setze("MZeit1", zeitOderNull(messzeiten, 0));
    setze("MZeit2", zeitOderNull(messzeiten, 1));
    setze("MZeit3", zeitOderNull(messzeiten, 2));
    setze("MZeit4", zeitOderNull(messzeiten, 3));
    setze("FZeiten", funkzeiten.anzahl);
    setze("FZeit1", zeitText(sendezeiten.werte[0]));
    setze("FZeit2", zeitOderNull(funkzeiten, 0));
    setze("FZeit3", zeitOderNull(funkzeiten, 1));
    setze("FZeit4", zeitOderNull(funkzeiten, 2));
    setze("FZeit5", zeitOderNull(funkzeiten, 3));
    setze("FDiagnose", fDiagnose);
    setze("FbWorkDay", flag(workDay));
    setze("TaktMode", taktMode);
    setze("TaktEin", taktEin);
    setze("TaktAus", taktAus);
    setze("MMittel", int(mMittel));
    setze("TaktDiff", taktDiff);
    setze("RegRate", regRate);
    setze("RegMode", regMode);
    setze("RegDiff", regDiff);
    setze("RegKanal", regKanal);
    setze("RegStart", regStart);
    setze("RegEnd", regEnd);
    setze("DX_bIsDefB", flag(dxIsDefB));
    if (bDBHat_bIsNA)
        setze("bIsNA", flag(isNA));
    if (bDBHat_bIsSMSSpare)
        setze("bIsSMSSpare", flag(smsSpare));

    QSqlQuery schreibe(dbMain());
    if (vorhanden) {
        QStringList zuweisungen;
        for (const QString &s : std::as_const(spalten))
            zuweisungen << s + QStringLiteral(" = ?");
        schreibe.prepare(QStringLiteral("UPDATE VL_PGM SET ") +
                         zuweisungen.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ?"));
        werte << pgmId;
    } else {
        spalten.prepend(QStringLiteral("VL_ID"));
        werte.prepend(sensorId);
        schreibe.prepare(
            QStringLiteral("INSERT INTO VL_PGM (") + spalten.join(QStringLiteral(", ")) +
            QStringLiteral(") VALUES (") +
            QStringList(spalten.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
            QLatin1Char(')'));
    }
    for (const QVariant &w : std::as_const(werte))
        schreibe.addBindValue(w);
    if (!schreibe.exec())
        return fehler();

    // Add-on flags: a sensor with the add-on is not doubled.
    QSqlQuery dx(dbMain());
    dx.prepare(QStringLiteral("SELECT VD FROM Sensoren WHERE ID = ?"));
    dx.addBindValue(sensorId);
    if (!dx.exec())
        return fehler();
    bool sensorDa = false;
    bool vd = false;
    if (dx.next()) {
        sensorDa = true;
        vd = !dualix && dx.value(0).toInt() != 0;
    }
    dx.finish();
    if (sensorDa) {
        QSqlQuery upd(dbMain());
        upd.prepare(dualix ? QStringLiteral("UPDATE Sensoren SET DX = -1, VD = 0 WHERE ID = ?")
                           : QStringLiteral("UPDATE Sensoren SET DX = 0 WHERE ID = ?"));
        upd.addBindValue(sensorId);
        if (!upd.exec())
            return fehler();
    }

    if (!tr.commit())
        return fehler();

    // The caches follow the table once it is written.
    if (sensorDa) {
        bSensorDualix.set(serial, dualix);
        bSensorVD.set(serial, vd);
    }
    if (MainServices *ms = mainServices())
        if (!ms->isGridEditActive())
            ms->refreshData();
}

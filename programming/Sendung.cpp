#include "programming/Sendung.h"

#include <QtGlobal>

#include "gsm/SmsPdu.h"
#include "gsm/SmsQueue.h"
#include "programming/records/Ablehnung.h"
#include "programming/records/Sensorzellen.h"
#include "programming/records/Takt.h"
#include "programming/records/UpLoad.h"

namespace programmierung {

namespace {

QString hex2(int byte) {
    return QStringLiteral("%1").arg(byte & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// The cycle mode code of the option index.
int taktCode(int modus) {
    return sensorzeit::kTaktCodes[qBound(0, modus, 3)];
}

QString satz(const char *adr, const QString &daten) {
    return mitTrenner(KombiniereUpLoad(QLatin1String(adr), daten));
}

// The records of the firmware fetch and of the battery reset.
QString firmwareSaetze(int modus) {
    return satz(adr::FirmwareHolen, QStringLiteral("09")) +
           satz(adr::FirmwareTakt, hex2(taktCode(modus)));
}
QString batterieSaetze(const QDate &heute) {
    return satz(adr::BatterieZaehler, QStringLiteral("0000")) +
           satz(adr::BatterieDatum, QStringLiteral("00000000") + heute.toString(u"ddMMyy")) +
           satz(adr::BatterieEnde, QStringLiteral("00"));
}

// The registration: its record when it is on, and the values recorded. While
// it is off only "off" is sent, and the row keeps the registration as it was
// loaded, whatever the tab shows.
QString registrierung(const SendeWahl &w, PgmZeile &z, QString *fehler) {
    if (!w.reg) {
        z.RegKanal = w.geladeneReg.kanal;
        z.RegRate = w.geladeneReg.rate;
        z.RegDiff = w.geladeneReg.diff;
        z.RegStart = w.geladeneReg.start;
        z.RegEnd = w.geladeneReg.ende;
        z.RegMode = w.geladenerRegMode & ~1;
        if (w.regNochmal)
            z.RegMode &= ~4;
        return satz(adr::Registrierung, QStringLiteral("00"));
    }
    const Registrierung r = Kombiniere_Registrierung(w.regEingabe, w.heute);
    if (!r.fehler.isEmpty()) {
        *fehler = feldFehler("Registrierung", {r.fehler});
        return {};
    }
    const auto zeitpunkt = [](const QDateTime &t) {
        return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    z.RegMode = 1;
    z.RegKanal = r.kanal;
    z.RegRate = r.rate;
    z.RegDiff = r.diff;
    z.RegStart = zeitpunkt(r.start);
    z.RegEnd = zeitpunkt(r.ende);
    return r.satz;
}

// The main message's records; fills the row's ranges, times and cycle.
QString hauptSaetze(const SendeWahl &w, PgmZeile &z, QString *fehler) {
    const Takt t = Kombiniere_Takt(w.taktZeile, w.plus7 ? w.verschiebung : 0);
    // The averaging is recorded in minutes and sent as a count of periods:
    // a length the count cannot carry is refused, never recorded apart. The
    // minutes recorded are those the count stands for, as the sensor's
    // settings report gives them back.
    const sensorzeit::Takt takt{t.ein, t.aus};
    const std::optional<quint8> mittel = mittelwertZahl(w.messMittel, takt);
    if (!mittel) {
        *fehler = mittelwertFehler(w.messMittel, takt);
        return {};
    }
    const Zeiten zt = Kombiniere_Zeiten(w.zeiten);
    if (!zt.fehlerMesszeiten.isEmpty()) {
        *fehler = feldFehler("Messzeiten", zt.fehlerMesszeiten);
        return {};
    }
    if (!zt.fehlerFunkzeiten.isEmpty()) {
        *fehler = feldFehler("Funkzeiten", zt.fehlerFunkzeiten);
        return {};
    }
    z.MR1 = w.bereich1 + 1;
    z.MR2 = w.bereich2 + 1;
    z.MZeiten = zt.mZeiten;
    z.MZeit = zt.mZeit;
    z.FZeiten = zt.fZeiten;
    z.FZeit = zt.fZeit;
    z.MMittel = sensorzeit::mittelwertMinutes(*mittel, takt);
    z.FDiagnose = w.diagnose;
    z.FbWorkDay = w.diagnose == 0 && w.nurWerktags;
    z.TaktMode = qBound(0, w.taktMode, 3);
    z.TaktEin = t.ein;
    z.TaktAus = t.aus;
    z.TaktDiff = t.diff;
    z.bIsNA = w.nacht;
    z.bIsSMSSpare = w.smsSpare;
    z.DX = w.dualix;
    z.DX_bIsDefB = w.dualix && w.dualixB;
    z.holeDaten = w.holeDaten;
    return t.saetze + zt.saetze + registrierung(w, z, fehler);
}

// The numbers message's records; fills the row's numbers. Both builders run:
// the numbers shown are recorded even when they are not sent. A number is
// checked only where it is sent, on a released tab.
QString nummernSaetze(const SendeWahl &w, PgmZeile &z, QString *fehler) {
    const ZielNummern ziele = Kombiniere_GSMNummern(alsRufnummern(w.ziele));
    const MobilNummern mobile = Kombiniere_MobilNummern(alsRufnummern(w.mobile));
    if (w.zieleFrei && !ziele.fehler.isEmpty()) {
        *fehler = feldFehler("GSM", ziele.fehler);
        return {};
    }
    if (w.mobileFrei && !mobile.fehler.isEmpty()) {
        *fehler = feldFehler("Handy", mobile.fehler);
        return {};
    }
    z.GSM_Service = ziele.service;
    z.GSM_Ziel = ziele.ziel;
    z.GSM_bSenden2 = ziele.bSenden2;
    z.GSM_bSenden3 = ziele.bSenden3;
    z.GSM_bAllOffice = ziele.bAllOffice;
    z.GSM_Mobil = mobile.mobil;
    z.GSM_bAllMobil = mobile.bAllMobil;
    QString saetze = w.zieleFrei ? ziele.saetze : QString();
    if (w.mobileFrei)
        saetze += mobile.saetze;
    else if (!saetze.isEmpty())
        saetze += satz(adr::Ende, QStringLiteral("00"));
    return saetze;
}

// The Dualix step record (counts held to 0 to 9); empty when both are 0.
QString schrittSatz(int hoch, int runter) {
    hoch = qBound(0, hoch, 9);
    runter = qBound(0, runter, 9);
    if (hoch == 0 && runter == 0)
        return {};
    return satz(adr::DualixSchritte,
                QStringLiteral("0%1").arg(hoch) + QStringLiteral("0%1").arg(runter));
}

// Refuses a message that does not fit one SMS; the numbers message is named.
QString zuLang(const QStringList &nutzlasten, const QString &nummern) {
    if (!nummern.isEmpty() && !GSM_PayloadTooLong(nummern).isEmpty())
        return nichtGesendet(
            QStringLiteral("Die Nummern ergeben eine SMS von %1 Bytes, eine SMS fasst "
                           "höchstens %2. Bitte Zielnummern und Handynummern "
                           "getrennt senden.")
                .arg(laengeInBytes(nummern))
                .arg(GSM_MAX_DATA_OCTETS));
    for (const QString &n : nutzlasten)
        if (!GSM_PayloadTooLong(n).isEmpty())
            return nichtGesendet(
                QStringLiteral("Eine Nachricht von %1 Bytes passt nicht in eine SMS.")
                    .arg(laengeInBytes(n)));
    return {};
}

}  // namespace

QString rufnummer(const QString &eintrag) {
    const QString n = nummerAusEintrag(eintrag);
    QString ziffern;
    return GSM_NormalizeNumber(n, &ziffern) ? ziffern : n;
}

ZielEingabe alsRufnummern(ZielEingabe e) {
    e.service = rufnummer(e.service);
    for (QString &n : e.ziel)
        n = rufnummer(n);
    return e;
}

MobilEingabe alsRufnummern(MobilEingabe e) {
    for (QString &n : e.mobil)
        n = rufnummer(n);
    return e;
}

QString Programmierkopf(const SendeWahl &w, int taktEin, int taktAus) {
    // The range byte with the operating mode in its high four bits.
    const int diagnose = qBound(0, w.diagnose, 5);
    const int modus =
        diagnose == 0 ? sensorzeit::kNormalbetrieb : sensorzeit::kDiagCodes[diagnose - 1];
    const int bereich = sensorzeit::encodeBereiche(w.bereich1, w.bereich2) + (modus << 4);
    const int takt = taktCode(w.taktMode) + (w.nacht ? 0x80 : 0);
    // An averaging the cycle cannot carry is refused before the header is
    // built.
    const int mittel = mittelwertZahl(w.messMittel, {taktEin, taktAus}).value_or(0);
    int flags = 0;
    if (w.diagnose == 0 && w.nurWerktags)
        flags |= 0x01;
    if (!w.reg && w.regNochmal)
        flags |= 0x02;
    if (w.holeDaten)
        flags |= 0x04;
    if (w.dualix && w.dualixB)
        flags |= 0x08;
    if (w.dualix)
        flags |= 0x10;
    if (w.smsSpare)
        flags |= 0x20;
    return QStringLiteral("42") + hex2(bereich) + hex2(takt) + hex2(mittel) + hex2(flags) +
           QStringLiteral("00");
}

namespace {

// The messages before the main one: firmware fetch, battery reset, Dualix
// steps.
QStringList serviceNachrichten(const SendeWahl &w) {
    QStringList n;
    if (w.firmware)
        n << ProgrammierSMS(w.kundenProfil, {}, firmwareSaetze(w.taktMode));
    if (w.batterie)
        n << ProgrammierSMS(w.kundenProfil, {}, batterieSaetze(w.heute));
    const QString schritte = w.schritteZeigen ? schrittSatz(w.hoch, w.runter) : QString();
    if (!schritte.isEmpty())
        n << ProgrammierSMS(w.kundenProfil, {}, schritte);
    return n;
}

Sendung abgelehnt(const QString &fehler) {
    Sendung s;
    s.fehler = fehler;
    return s;
}

}  // namespace

Sendung Komponiere(const SendeWahl &w) {
    QString nummer;
    if (!GSM_NormalizeNumber(w.telefon, &nummer))
        return abgelehnt(nichtGesendet(
            QStringLiteral("Die Telefonnummer des Sensors \"%1\" ist keine gültige Rufnummer.")
                .arg(w.telefon)));
    Sendung s;
    if (w.officeInfo) {
        const QString n =
            ProgrammierSMS(w.kundenProfil, {}, satz(adr::OfficeInfo, QStringLiteral("01")));
        s.warteschlange << Warteschlangensatz(w.telefon, n);
        return s;
    }
    const QString haupt = hauptSaetze(w, s.zeile, &s.fehler);
    const QString nummern = s.fehler.isEmpty() ? nummernSaetze(w, s.zeile, &s.fehler) : QString();
    if (!s.fehler.isEmpty())
        return abgelehnt(s.fehler);
    const QStringList vorher = serviceNachrichten(w);
    const QString hauptSMS =
        ProgrammierSMS(w.kundenProfil, Programmierkopf(w, s.zeile.TaktEin, s.zeile.TaktAus), haupt);
    const QString nummernSMS =
        nummern.isEmpty() ? QString() : ProgrammierSMS(w.kundenProfil, {}, nummern);
    const QString zuLangText = zuLang(vorher + QStringList{hauptSMS}, nummernSMS);
    if (!zuLangText.isEmpty())
        return abgelehnt(zuLangText);
    for (const QString &n : std::as_const(vorher))
        s.warteschlange << Warteschlangensatz(w.telefon, n);
    if (w.schritteZeigen && !w.befehl.isEmpty())
        s.warteschlange << KommandoSMS(w.telefon, w.befehl.at(0));
    s.warteschlange << Warteschlangensatz(w.telefon, hauptSMS);
    if (!nummernSMS.isEmpty())
        s.warteschlange << Warteschlangensatz(w.telefon, nummernSMS);
    s.aufzeichnen = true;
    return s;
}

}  // namespace programmierung

#pragma once
// What "Senden" makes of the dialog's choices: the queue records of one
// programming in send order (firmware fetch, battery reset, Dualix steps,
// Dualix command, main, numbers) and the VL_PGM row recorded for it; or,
// with the settings-report box ticked, the one request and nothing recorded.
// Pure: a plain snapshot in, text out. Whatever cannot be sent is found
// here, before the first record reaches the queue.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

#include "programming/records/Nummern.h"
#include "programming/records/Registrierung.h"
#include "programming/records/Zeiten.h"

namespace programmierung {

// The registration columns of a sensor's VL_PGM row as the registration tab
// loaded them: the stored values as they stand (Null stays Null), or, for a
// sensor without a stored programming, the tab's defaults.
struct RegSpalten {
    QVariant kanal = 1, rate = 2, diff = 0;
    QVariant start, ende;
};

// The dialog's choices as "Senden" reads them.
struct SendeWahl {
    QString kundenProfil;
    QString telefon;  // destination, as typed
    bool officeInfo = false;
    // Tab 1.
    int bereich1 = 1, bereich2 = 1;  // option index: 1000 mV, 10 V, 200 V
    bool dualix = false;             // "Dualix installiert"
    bool dualixB = false;            // "Kanäle B"
    // Tabs 2 and 3.
    QString messMittel;  // averaging entry ("( ohne )", "8 Minuten", a held "180 s")
    ZeitenEingabe zeiten;
    int diagnose = 0;  // 0 normal operation, 1 to 5 the diagnosis option + 1
    bool nurWerktags = false;
    bool smsSpare = false;
    // Tab 4.
    int taktMode = 1;  // 0 Kein Takt ... 3 Schutzanlage abschalten
    bool nacht = false;
    QString taktZeile;
    bool plus7 = false;
    int verschiebung = 7;         // the shift in seconds the ticked "+ 7s" box stands for
    bool schritteZeigen = false;  // the Dualix step frame is not hidden
    int hoch = 0, runter = 0;
    QString befehl;  // the command list's text
    // Tab 5.
    bool reg = false;
    bool regNochmal = false;  // "Letzte Registrierung erneut senden"
    int geladenerRegMode = 0;
    RegSpalten geladeneReg;  // recorded unchanged while the registration is off
    RegEingabe regEingabe;
    // Tabs 6 and 7.
    bool zieleFrei = false;
    ZielEingabe ziele;
    bool mobileFrei = false;
    MobilEingabe mobile;
    bool holeDaten = true;  // either "Hole Daten vom Sensor" box
    // Tab 8.
    bool firmware = false;
    bool batterie = false;
    QDate heute;  // the battery date; the registration runs from this day on
};

// The VL_PGM row of a programming, column by column (times "HH:mm" or
// empty; a registration sent has its points in the year 2000 as
// "yyyy-MM-dd HH:mm:ss", one left off keeps its columns as loaded).
struct PgmZeile {
    int MR1 = 2, MR2 = 2;
    int MZeiten = 4;
    int MMittel = 0;
    std::array<QString, 4> MZeit;
    int FDiagnose = 0;
    bool FbWorkDay = false;
    int FZeiten = 3;
    std::array<QString, 5> FZeit;
    int TaktMode = 1, TaktEin = 0, TaktAus = 0;
    QString GSM_Service;
    std::array<QString, 3> GSM_Ziel;
    bool GSM_bSenden2 = false, GSM_bSenden3 = false, GSM_bAllOffice = false;
    std::array<QString, 5> GSM_Mobil;
    bool GSM_bAllMobil = true;
    int RegMode = 0;
    QVariant RegKanal = 1, RegRate = 2, RegDiff = 0;
    QVariant RegStart, RegEnd;
    bool DX_bIsDefB = false;
    int TaktDiff = 0;
    bool bIsNA = false;
    bool bIsSMSSpare = false;
    // Not columns of VL_PGM: the fetch flag (the recorded date's time) and
    // the add-on flag of the sensor's row.
    bool holeDaten = false;
    bool DX = false;
};

struct Sendung {
    QStringList warteschlange;  // queue records ("number,payload"), in send order
    bool aufzeichnen = false;   // false in the settings-report mode
    PgmZeile zeile;
    // Why nothing may be sent (German, for the user); the rest is empty then.
    QString fehler;
};

// The number of a list entry ("number, comment" or a bare number) in the
// notation the destination box takes: a leading "+", blanks, "-" and "/" go.
// A text with any other character, or with more than 20 digits, stays as it
// is, for the number cell to refuse.
QString rufnummer(const QString &eintrag);
// The entries of the target and mobile tabs as such numbers.
ZielEingabe alsRufnummern(ZielEingabe e);
MobilEingabe alsRufnummern(MobilEingabe e);

// The six header bytes of the main message as hex text; the averaging byte
// is the count mittelwertZahl gives the averaging entry with the cycle (0
// for one it cannot carry, which Komponiere refuses before).
QString Programmierkopf(const SendeWahl &w, int taktEin, int taktAus);

Sendung Komponiere(const SendeWahl &w);

}  // namespace programmierung

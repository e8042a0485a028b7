#pragma once
// A small site for the programming dialog: sensors with the serials 7, 123,
// 4711, 12345 and 123456; area "Nord" with the object "Leitung 1", whose
// points MP1 (sensor 4711) and MP2 (sensor 12345) have a sensor and MP3 has
// none; the main window's tree as the fake services answer it.
#include <QComboBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>

#include <map>
#include <memory>

#include "gsm/Driver.h"
#include "gsm/GsmState.h"
#include "gsm/SmsQueue.h"
#include "programming/Dlg_Pgmieren.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScopedSelection.h"
#include "testsupport/TempAppDir.h"

struct PgmFixture {
    FixtureDb db;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices main;
    testsupport::ScopedSelection akt;
    std::map<qint32, qint32> sensor;  // serial -> Sensoren.ID
    qint32 bereich = 0, objekt = 0, mp1 = 0, mp2 = 0, mp3 = 0;
    QString altesProfil = Programm.KundenProfil;
    GsmRegState &RegState = gsm::driver().Gsm.RegState;
    GsmRegState alterReg = RegState;

    PgmFixture() {
        for (qint32 s : {4711, 123456, 7, 12345, 123})
            sensor[s] = db.addSensor(s, QStringLiteral("0171%1").arg(s));
        bereich = db.addBereich(QStringLiteral("Nord"));
        objekt = db.addSchutzobjekt(bereich, QStringLiteral("Leitung 1"));
        mp1 = db.addMesspunkt(objekt, QStringLiteral("MP1"));
        mp2 = db.addMesspunkt(objekt, QStringLiteral("MP2"));
        mp3 = db.addMesspunkt(objekt, QStringLiteral("MP3"));
        db.addZuordnung(sensor[4711], mp1);
        db.addZuordnung(sensor[12345], mp2);
        const QString e = QStringLiteral("E%1").arg(bereich);
        const QString so = QStringLiteral("SO%1").arg(objekt);
        main.tree["D"] = {{e, "Nord", "bookclosed", false},
                          {QStringLiteral("E%1").arg(bereich + 100), "Süd", "bookclosed", false}};
        main.tree[e] = {{QStringLiteral("TYP%1").arg(bereich), "Typen", "list", false},
                        {so, "Leitung 1", "SO", false}};
        main.tree[so] = {{QStringLiteral("MP%1").arg(mp1), "MP1", "TP_VL", false},
                         {QStringLiteral("MP%1").arg(mp3), "MP3", "TP", false},
                         {QStringLiteral("MP%1").arg(mp2), "MP2", "LA_VLL", false}};
        auswahl().SensorID = 0;
        RegState = GSM_REG_HOME;
        Programm.KundenProfil.clear();
    }
    ~PgmFixture() {
        Programm.KundenProfil = altesProfil;
        RegState = alterReg;
        MainFlags.bIsPgmDlg = false;
    }

    std::unique_ptr<Dlg_Pgmieren> oeffne() {
        return std::make_unique<Dlg_Pgmieren>(&main);
    }
    // The software text of the sensor with `serial`.
    void software(qint32 serial, const QString &text) {
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, QStringLiteral("UPDATE Sensoren SET Software = ? WHERE Serial = ?"),
                      {text, serial});
    }
    // Sensoren.DX of the sensor with `serial`: the Dualix add-on fitted.
    void dualix(qint32 serial, bool fitted) {
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, QStringLiteral("UPDATE Sensoren SET DX = ? WHERE Serial = ?"),
                      {fitted ? -1 : 0, serial});
    }
    // A row of the phone book.
    void telefonbuch(const QString &nummer, const QString &kommentar) {
        db.insert(QStringLiteral("GSM"), {{"Nummer", nummer}, {"Kommentar", kommentar}});
    }
    // A VL_PGM row for the sensor with `serial`.
    void programmierung(qint32 serial, const QVariantMap &werte) {
        QVariantMap w = werte;
        w.insert(QStringLiteral("VL_ID"), sensor.at(serial));
        db.insert(QStringLiteral("VL_PGM"), w);
    }
};

// The dialog's site in a program folder of its own, with an empty send
// queue: "Senden" clicked queues and records for real.
struct SendeKlickFixture : PgmFixture {
    testsupport::TempAppDir dir;
    SendeKlickFixture() {
        gsm::driver().reset();
        RegState = GSM_REG_HOME;
        GSM_LoadQueues();
    }
    ~SendeKlickFixture() { gsm::driver().reset(); }
    // The number of the sensor's VL_PGM rows.
    int vlPgm(qint32 serial) {
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, QStringLiteral("SELECT COUNT(*) FROM VL_PGM WHERE VL_ID = ?"),
                      {sensor.at(serial)});
        return q.next() ? q.value(0).toInt() : -1;
    }
    // The sensor's VL_PGM row (the first), empty when it has none.
    QSqlRecord pgmZeile(qint32 serial) {
        QSqlQuery q(dbMain());
        SqlAusfuehren(q, QStringLiteral("SELECT * FROM VL_PGM WHERE VL_ID = ? ORDER BY ID"),
                      {sensor.at(serial)});
        return q.next() ? q.record() : QSqlRecord();
    }
};

// Shown on its own page, whichever page lies in front (the stack hides the
// others).
inline bool sichtbar(const Dlg_Pgmieren &d, const QWidget *w) {
    for (const QWidget *seite : d.Picture1)
        if (seite->isAncestorOf(w))
            return w->isVisibleTo(seite);
    return w->isVisibleTo(&d);
}

// The sensor 4711, after the sensor 7 was shown first (so the controls that
// keep their state from one sensor to the next start from a loaded tab).
inline std::unique_ptr<Dlg_Pgmieren> zeige4711(PgmFixture &f) {
    auswahl().SensorID = f.sensor[7];
    auto dlg = f.oeffne();
    dlg->cboSensor->setCurrentIndex(dlg->cboSensor->findData(f.sensor[4711]));
    return dlg;
}

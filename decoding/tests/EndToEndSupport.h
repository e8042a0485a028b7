#pragma once
// The whole receive road for tests: a site with a fixture database, the
// calibration files of its sensors and a forwarding row; sensor messages
// stored on the SIM of the simulated modem; the driver on a real serial port
// (a pty) with the modem input parser the main window installs, and the main
// loop ticking it all.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "SduTestUtil.h"
#include "decoding/MainLoop.h"
#include "gsm/DataCall.h"
#include "gsm/Driver.h"
#include "gsm/GsmAlphabet.h"
#include "gsm/tests/DriverTestSupport.h"
#include "platform/Waiter.h"
#include "testsupport/SimModem.h"
#include "testsupport/WaitUntil.h"

namespace e2e {

using testsupport::Messblock;
using testsupport::OfficeInfoblock;
using testsupport::Statistikblock;

// The clock of every test: the messages were sent in March 2014.
inline QDateTime jetzt() {
    return QDateTime(QDate(2024, 3, 20), QTime(10, 0));
}

constexpr qint32 kSerialMitPunkt = 1234;  // in the database, serves one point, forwarded
constexpr qint32 kSerialNeu = 1235;       // not in the database yet
const QString kSenderA = QStringLiteral("491711234567");
const QString kSenderB = QStringLiteral("491711235000");
// The mobile of the forwarding row as the table holds it, and its digits.
const QString kMobil = QStringLiteral("+49 171 7654321");

// A sensor message stored in a SIM slot.
struct SimSms {
    int slot;
    bool gelesen;  // stored as read (listed by "AT+CMGL=1")
    QString sender;
    QStringList bloecke;  // the blocks after "02"
    QString zeit;         // time stamp of the service centre, YYMMDDhhmmss

    // The user data as the sensor sends it: "02" and the blocks.
    QString nutzdaten() const { return QStringLiteral("02") + bloecke.join(QString()); }
    QString pdu() const {
        return testsupport::SimModem::deliverPdu(sender,
                                                 QByteArray::fromHex(nutzdaten().toLatin1()), zeit);
    }
    // What the main loop hands to the decoder.
    QString sdu() const { return sender + QLatin1Char(',') + nutzdaten(); }
};

inline Messblock messung(qint32 serial, int index, int tag, int stunde, quint16 dc1E) {
    Messblock m;
    m.serial = testsupport::dezText(serial, 6);
    m.mwIndex = index;
    m.tag = tag, m.monat = 3, m.jahrCode = 24, m.stunde = stunde, m.minute = 30;
    m.flags = 0x80 | 0x04 | 0x01;  // mains, ranges 1 and 1
    m.dc1E = dc1E;
    m.ac1 = 0x0010;
    m.dc2E = 0x0300;
    m.dc1A = dc1E / 2;
    m.dc2A = 0xFF00;
    m.mikE = 0x00800;
    m.mikZ = 0x00100;
    m.mikA = 0x00200;
    return m;
}

inline Statistikblock statistik(qint32 serial, const QString &datum, int index) {
    Statistikblock s;
    s.serial = testsupport::dezText(serial, 6);
    s.index = index;
    s.datum = datum;
    s.pwrFunk = 0x0123;
    s.pwrMess = 0x0045;
    s.funkOk = 3;
    s.batterie = 0x0A00;
    s.temperatur = 0x40;
    return s;
}

// Four messages in four SIM slots, three unread and one read: measurement and
// statistics blocks of the sensor the database knows, a measurement and the
// office information of a new sensor.
inline std::vector<SimSms> standardNachrichten() {
    OfficeInfoblock office;
    office.serial = testsupport::dezText(kSerialNeu, 6);
    office.mobile[0].ziffern = QStringLiteral("491719999999");
    office.messzeiten = {QStringLiteral("0600"), QStringLiteral("1800")};
    return {
        {1,
         false,
         kSenderA,
         {messung(kSerialMitPunkt, 1, 15, 12, 0x0100).text(),
          messung(kSerialMitPunkt, 2, 15, 13, 0x0200).text(),
          statistik(kSerialMitPunkt, QStringLiteral("150314"), 1).mitAnhang()},
         QStringLiteral("140315133000")},
        {2,
         false,
         kSenderB,
         {messung(kSerialNeu, 7, 15, 14, 0x0400).text()},
         QStringLiteral("140315143000")},
        {3, false, kSenderB, {office.text()}, QStringLiteral("140315143100")},
        {5,
         true,
         kSenderA,
         {statistik(kSerialMitPunkt, QStringLiteral("160314"), 2).mitAnhang(),
          messung(kSerialMitPunkt, 3, 16, 8, 0x0180).text()},
         QStringLiteral("140316083000")},
    };
}

// The rows the decoders write, one text per row, without the row IDs and
// with the sensor's serial in place of its ID, sorted: equal lists mean the
// same rows, each as often.
inline QStringList bestand() {
    struct Quelle {
        const char *name;
        const char *sql;
    };
    const Quelle quellen[] = {
        {"Sensoren", "SELECT * FROM Sensoren"},
        {"SensorMW", "SELECT s.Serial AS SensorSerial, m.* FROM SensorMW m JOIN Sensoren s ON s.ID "
                     "= m.Sensor_ID"},
        {"SensorStat", "SELECT s.Serial AS SensorSerial, m.* FROM SensorStat m JOIN Sensoren s ON "
                       "s.ID = m.Sensor_ID"},
        {"VL_PGM",
         "SELECT s.Serial AS SensorSerial, p.* FROM VL_PGM p JOIN Sensoren s ON s.ID = p.VL_ID"},
        {"MP_MW", "SELECT * FROM MP_MW"},
    };
    QStringList zeilen;
    for (const Quelle &q : quellen) {
        QSqlQuery query(dbMain());
        if (!query.exec(QLatin1String(q.sql))) {
            ADD_FAILURE() << q.sql << ": " << query.lastError().text().toStdString();
            continue;
        }
        while (query.next()) {
            const QSqlRecord r = query.record();
            QString z = QLatin1String(q.name);
            for (int i = 0; i < r.count(); ++i) {
                const QString feld = r.fieldName(i);
                if (feld == QLatin1String("ID") || feld == QLatin1String("Sensor_ID") ||
                    feld == QLatin1String("VL_ID"))
                    continue;
                z += QLatin1Char('|') + feld + QLatin1Char('=') + query.value(i).toString();
            }
            zeilen << z;
        }
    }
    zeilen.sort();
    return zeilen;
}

// The rows of one table in `bestand`.
inline int zeilenVon(const QStringList &b, const QString &tabelle) {
    return int(std::count_if(b.begin(), b.end(), [&](const QString &z) {
        return z.startsWith(tabelle + QLatin1Char('|'));
    }));
}

// A site: program folder with calibration files for both sensors and the
// forwarding row for the first, a database in which the first sensor serves
// one measuring point, scripted dialogs and main-window services, empty
// queues, the fixed clock.
struct Anlage {
    testsupport::TempAppDir app;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices dienste;
    testsupport::ScopedNow uhr{jetzt()};
    FixtureDb db;
    qint32 objekt = 0;
    qint32 punkt = 0;
    bool ok = false;

    Anlage() {
        Programm.KundenProfil.clear();
        MainFlags.bNeueDaten = false;
        GSM_LoadQueues();
        if (!app.isValid() || !db.ok())
            return;
        const qint32 sensor = db.addSensor(kSerialMitPunkt, kSenderA);
        objekt =
            db.addSchutzobjekt(db.addBereich(QStringLiteral("Nord")), QStringLiteral("Leitung 1"));
        punkt = db.addMesspunkt(objekt, QStringLiteral("12"));
        ok = sensor > 0 && punkt > 0 &&
             db.insert(QStringLiteral("MP_DFU"), {{QStringLiteral("VL_ID"), sensor},
                                                  {QStringLiteral("MP_ID"), punkt},
                                                  {QStringLiteral("Kan1F"), 100000.0},
                                                  {QStringLiteral("Kan2F"), 100000.0}}) > 0 &&
             sdutest::schreibeKonsFak(kSerialMitPunkt) && sdutest::schreibeKonsFak(kSerialNeu) &&
             Weiterleitung_Schreiben(1, kSerialMitPunkt, kMobil);
    }
    ~Anlage() {
        while (GSM_RcvQueueCount() > 0)
            GSM_GetRcvMsg();
        while (GSM_SendQueueCount() > 0)
            GSM_RemoveSendSlot(1);
        sensorKanalFlags().leeren();
        MainFlags.bNeueDaten = false;
        Programm.KundenProfil.clear();
    }
    Anlage(const Anlage &) = delete;
    Anlage &operator=(const Anlage &) = delete;
};

// A site whose program runs as a process of its own: the database closed
// for it, and the simulated modem, expecting the SIM PIN the program uses.
struct ProzessAnlage : Anlage {
    testsupport::SimModem sim;
    ProzessAnlage() {
        DB_Schliessen();
        ok = ok && sim.isOpen();
        sim.setSimPin(QStringLiteral("1234"));
    }
};

// One run of the program's receive road as its own process (e2e_runner) on
// the site's files and the simulated modem, which answers it meanwhile.
struct Lauf {
    bool gestartet = false;
    bool beendet = false;  // ended by itself (done, killed at a point, or failed)
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QString ausgabe;
};

#ifdef CORVANE_E2E_RUNNER
// Runs the program with modem type 1 and the arguments `extra` until it
// ends, or, with `totNachMs` above 0, until that time has passed, when it is
// killed (SIGKILL). `waehrend` is called again and again while it runs, with
// the milliseconds since its start (a test that fills a disk under it).
inline Lauf starte(const Anlage &a, testsupport::SimModem &sim, const QStringList &extra,
                   int totNachMs = 0, const std::function<void(qint64 ms)> &waehrend = {}) {
    QProcess p;
    p.setProgram(QStringLiteral(CORVANE_E2E_RUNNER));
    p.setArguments(QStringList{a.app.path(), a.db.path(), sim.slavePath(), QStringLiteral("1"),
                               jetzt().toString(Qt::ISODate)} +
                   extra);
    p.setProcessChannelMode(QProcess::MergedChannels);
    Lauf l;
    p.start();
    l.gestartet = p.waitForStarted(30000);
    if (!l.gestartet)
        return l;
    QDeadlineTimer frist(totNachMs > 0 ? totNachMs : 240000);
    QElapsedTimer uhr;
    uhr.start();
    while (!frist.hasExpired()) {
        sim.service(2);
        if (waehrend)
            waehrend(uhr.elapsed());
        if (p.waitForFinished(1) || p.state() == QProcess::NotRunning) {
            l.beendet = true;
            break;
        }
    }
    if (!l.beendet) {
        p.kill();
        p.waitForFinished(5000);
    }
    l.status = p.exitStatus();
    l.code = p.exitCode();
    l.ausgabe = QString::fromUtf8(p.readAll());
    return l;
}

// An office's program on the site's database: its own program folder, its
// own simulated modem, and its arguments.
struct Buero {
    QString ordner;
    testsupport::SimModem *sim = nullptr;
    QStringList extra;
    // The path it opens the site's database by (empty: the site's own).
    QString datenbank;
    // Started once the program before it in the list has written this line
    // (empty: at once); never when that one ends without it.
    QString startNach;
};

// Runs the programs side by side, each with modem type 1 on its folder and
// modem and the site's database, until each has ended (at most four
// minutes, then it is killed); the modems answer meanwhile.
inline std::vector<Lauf> starteNebeneinander(const Anlage &a, const std::vector<Buero> &programme) {
    std::vector<std::unique_ptr<QProcess>> prozesse;
    std::vector<Lauf> laeufe(programme.size());
    for (const Buero &p : programme) {
        auto prozess = std::make_unique<QProcess>();
        prozess->setProgram(QStringLiteral(CORVANE_E2E_RUNNER));
        prozess->setArguments(QStringList{p.ordner,
                                          p.datenbank.isEmpty() ? a.db.path() : p.datenbank,
                                          p.sim->slavePath(),
                                          QStringLiteral("1"), jetzt().toString(Qt::ISODate)} +
                              p.extra);
        prozess->setProcessChannelMode(QProcess::MergedChannels);
        prozesse.push_back(std::move(prozess));
    }
    std::vector<bool> offen(programme.size(), true);  // not started yet
    // Those started at once, all at one instant.
    for (size_t i = 0; i < prozesse.size(); ++i) {
        if (i == 0 || programme[i].startNach.isEmpty()) {
            offen[i] = false;
            prozesse[i]->start();
        }
    }
    for (size_t i = 0; i < prozesse.size(); ++i)
        if (!offen[i])
            laeufe[i].gestartet = prozesse[i]->waitForStarted(30000);
    const auto starten = [&](size_t i) {
        offen[i] = false;
        prozesse[i]->start();
        laeufe[i].gestartet = prozesse[i]->waitForStarted(30000);
    };
    QDeadlineTimer frist(240000);
    for (;;) {
        bool alleBeendet = true;
        for (size_t i = 0; i < prozesse.size(); ++i) {
            if (offen[i]) {
                const Lauf &vorher = laeufe[i - 1];
                if (vorher.ausgabe.split(QLatin1Char('\n')).contains(programme[i].startNach)) {
                    starten(i);
                } else if (vorher.beendet || !vorher.gestartet) {
                    offen[i] = false;
                    continue;
                } else {
                    alleBeendet = false;
                    continue;
                }
            }
            if (!laeufe[i].gestartet || laeufe[i].beendet)
                continue;
            programme[i].sim->service(1);
            laeufe[i].ausgabe += QString::fromUtf8(prozesse[i]->readAll());
            if (prozesse[i]->waitForFinished(1) || prozesse[i]->state() == QProcess::NotRunning)
                laeufe[i].beendet = true;
            else
                alleBeendet = false;
        }
        if (alleBeendet || frist.hasExpired())
            break;
    }
    for (size_t i = 0; i < prozesse.size(); ++i) {
        QProcess &p = *prozesse[i];
        if (!laeufe[i].gestartet)
            continue;
        if (!laeufe[i].beendet) {
            p.kill();
            p.waitForFinished(5000);
        }
        laeufe[i].status = p.exitStatus();
        laeufe[i].code = p.exitCode();
        laeufe[i].ausgabe += QString::fromUtf8(p.readAll());
    }
    return laeufe;
}

#endif

// What decoding the messages straight away gives: the rows and the forward
// records queued for sending.
struct Referenz {
    QStringList bestand;
    QStringList weiterleitungen;
};

// `uhr`: the program's clock then, when not the tests' own (jetzt()).
inline Referenz referenz(const std::vector<SimSms> &nachrichten, const QDateTime &uhr = {}) {
    Referenz r;
    Anlage a;
    EXPECT_TRUE(a.ok);
    if (uhr.isValid())
        a.uhr.set(uhr);
    for (const SimSms &n : nachrichten)
        Dekodiere_SDU(n.sdu());
    r.bestand = bestand();
    for (int i = 1; i <= GSM_SendQueueCount(); ++i)
        r.weiterleitungen << GSM_SendSlot(i);
    EXPECT_TRUE(a.ui.messageTexts().isEmpty())
        << a.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    return r;
}

// The SMS-SUBMIT PDUs in which the forward records leave the modem, sorted.
inline QStringList weiterleitungsPdus(const QStringList &records, int modemTyp) {
    QStringList pdus;
    for (const QString &rec : records) {
        const int komma = rec.indexOf(QLatin1Char(','));
        const QByteArray septets = GSM_TextToSeptets(rec.mid(komma + 1));
        pdus << GSM_BuildSubmitPdu(rec.left(komma),
                                   gsmtest::hex2(septets.size()) + GSM_PackSeptets(septets), false,
                                   modemTyp);
    }
    pdus.sort();
    return pdus;
}

inline void resetModem() {
    drivertest::resetDriverState();
    GSM_SetDataCallTimeoutHandler({});
    GSM_ResetDataCall();
}

// While it lives, the main loop's modem runs as far as the forward's road
// asks (switched on, the driver answering), without a modem step: the
// program can send, so it claims the outbox's rows.
class LaufendesModem {
public:
    explicit LaufendesModem(MainLoop &loop) : m_vorher(gsm::driver().Gsm.ModemState) {
        loop.setModemActive(true);
        gsm::driver().Gsm.ModemState = GSM_MODEM_READY;
    }
    ~LaufendesModem() { gsm::driver().Gsm.ModemState = m_vorher; }
    LaufendesModem(const LaufendesModem &) = delete;
    LaufendesModem &operator=(const LaufendesModem &) = delete;

private:
    GsmModemState m_vorher;
};

// The road: a site, the simulated modem at the far end of a pty, the driver
// on QSerialPortLink with the modem input parser, and the main loop. Each
// tick is followed by the modem's answer, as the serial events would bring
// it before the next tick.
struct Strecke : Anlage {
    testsupport::SimModem sim;
    QSerialPortLink link;
    MainLoop loop;
    qint64 empfangen = 0;
    // Runs after the loop's tick and before the modem answers.
    std::function<void()> nachDemTick;

    explicit Strecke(int modemTyp = 1) {
        resetModem();
        if (!ok || !sim.isOpen()) {
            ok = false;
            return;
        }
        link.setDeviceOverride(1, sim.slavePath());
        QObject::connect(&link, &SerialLink::commEvent, [](int e) { MSComm1_OnComm(e); });
        GSM_InstallDataCall();
        GSM_SetInputHandler([this](const QByteArray &bytes) {
            empfangen += bytes.size();
            GSM_ParseInput(bytes);
        });
        GSM_SetSerialLink(&link);
        GSM_SetComPort(1);
        GSM_SetModemTyp(modemTyp);
        GSM_SetPin(QStringLiteral("1234"));
        sim.setSimPin(QStringLiteral("1234"));
        sim.setModemType(modemTyp);
    }
    ~Strecke() {
        RS232_Close();
        resetModem();
    }

    void speichere(const std::vector<SimSms> &nachrichten) {
        for (const SimSms &n : nachrichten)
            sim.storeSms(n.slot, n.pdu(), n.gelesen);
    }

    // The modem switch.
    bool einschalten() {
        if (!GSM_OpenModem())
            return false;
        loop.setModemActive(true);
        return antworten();
    }

    // The modem answers what was written and the answer reaches the driver.
    bool antworten() {
        sim.service(0);
        testsupport::waitUntil([&] { return empfangen >= sim.bytesSent(); }, 5000);
        EXPECT_EQ(empfangen, sim.bytesSent()) << "the modem's answer did not arrive";
        return empfangen == sim.bytesSent();
    }

    void tick() {
        loop.tick();
        if (nachDemTick)
            nachDemTick();
        antworten();
    }

    template <typename F>
    bool tickeBis(F erfuellt, int maxTicks = 1500) {
        for (int i = 0; i < maxTicks; ++i) {
            if (erfuellt())
                return true;
            tick();
        }
        return erfuellt();
    }

    int befehle(const QByteArray &befehl) const { return int(sim.commands().count(befehl)); }
    int befehleMit(const QByteArray &anfang) const {
        return int(std::count_if(sim.commands().begin(), sim.commands().end(),
                                 [&](const QByteArray &c) { return c.startsWith(anfang); }));
    }

    // Everything received is decoded, deleted from the SIM, forwarded and
    // shown.
    bool alles_erledigt() const {
        return sim.storedIndexes().isEmpty() && GSM_RcvQueueCount() == 0 &&
               GSM_SendQueueCount() == 0 && !MainFlags.bNeueDaten && gsm::driver().Gsm.iPendingCmd == 0;
    }

    // Ticks until everything is done and then through two more whole cycles
    // of the driver, in which nothing more may happen.
    bool bisAllesErledigt(int maxTicks = 1500) {
        if (!tickeBis([this] { return alles_erledigt(); }, maxTicks))
            return false;
        const int listen = befehle("AT+CMGL=0");
        return tickeBis([&] { return befehle("AT+CMGL=0") >= listen + 2; }, 200);
    }
};

// The list in ascending order, for comparing what arrived in any order.
inline QList<int> sortiert(QList<int> l) {
    std::sort(l.begin(), l.end());
    return l;
}

inline QStringList sortiert(QStringList l) {
    l.sort();
    return l;
}

}  // namespace e2e

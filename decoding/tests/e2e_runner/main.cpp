// One run of the program's receive road as its own process: the site
// database and the program folder of a test, the modem on a serial device
// (the slave side of the test's pty), the modem input parser and the main
// loop, ticked until everything received is decoded, deleted from the SIM
// and forwarded. The restart tests kill it at a chosen point of its work
// (SIGKILL, no clean-up of any kind) and start it again on the same files.
//
//   e2e_runner <program folder> <database> <serial device> <modem type> <now>
//              [--hold-decoding] [--kill-after-queued N] [--kill-after-deleted N]
//              [--max-ticks N] [--kill-at NAME:N] [--full-at NAME:N]
//              [--room-after N] [--kill-after N] [--no-modem]
//              [--pause-before-alter MS] [--halt-at STEP] [--profile NAME]
//              [--wait-for-sends N] [--halt-at-point NAME:N] [--compact]
//
// <now> is the fixed clock, "yyyy-MM-ddTHH:mm:ss".
// --hold-decoding       the main loop takes no received message
// --kill-after-queued N dies in the tick in which the N-th message of this run
//                       reached the receive queue, after the modem step and
//                       before the message could be decoded
// --kill-after-deleted N dies right after the modem confirmed the N-th deletion
// --kill-at NAME:N      dies the N-th time the run passes the kill point NAME
//                       (platform/KillPoint.h); a run that does not get there
//                       ends as without it
// --full-at NAME:N      fills the file system of the program folder the N-th
//                       time the run passes the kill point NAME (a file
//                       ".fueller" in the folder, written until the disk is
//                       full) and goes on; the file is topped up at every
//                       tick, so the disk stays full
// --room-after N        removes that file N ticks after it was written
// --kill-after N        dies N ticks after that file was written
// --no-modem            runs as with /MODEM=0: the folder and its queues are
//                       its own, but it opens no modem and its main loop's
//                       modem is off; it is done once its receive queue and
//                       the site's outbox are empty, and lets 10 ms pass
//                       between its ticks, as the program's timer would
// --pause-before-alter MS
//                       the opening waits MS milliseconds right before it
//                       adds a missing claim column to the outbox
// --halt-at STEP        the opening stops at the upgrade step STEP (its name
//                       as DB_SetUmbauHalt gives it), right before its first
//                       statement and again right after it holds the write
//                       lock: each time it prints "HALT STEP VOR" or
//                       "HALT STEP GESPERRT" and waits until a file "weiter"
//                       appears in the program folder, which it removes
// --halt-at-point NAME:N
//                       stops the N-th time the run passes the kill point
//                       NAME, prints "HALT NAME" and waits there, as
//                       --halt-at does, until a file "weiter" appears in the
//                       program folder (another program works on the
//                       database meanwhile)
// --compact             instead of the receive road, runs what the database
//                       menu's Komprimieren runs once the database is open
//                       (closed, compacted, opened again), printing
//                       "KOMPRIMIEREN" right before the compaction and
//                       "EMPFANGEN N" after it, N the messages the database
//                       holds as received then, and ends
// --profile NAME        runs with the customer profile NAME (none otherwise)
// --wait-for-sends N    writes the line "BEREIT" once its modem runs and
//                       its receive step has looked at the outbox with it,
//                       and is done only once N SMS have left its send
//                       queue (sent or given up) besides the rest
//
// At its end the run writes the send queue's file when it does not hold the
// queue, as the program does when it ends.
//
// Like the program, the run takes the program folder's lock ("corvane.lock");
// when another program holds it, the run goes without the modem and leaves
// the queues alone (GSM_TakeProgramFolder), ticks its ticks and ends with 4.
//
// Exit code 0: everything done; 2: bad arguments or set-up failed; 3: not done
// (or not killed) within the ticks allowed; 4: another program has the folder;
// 5: the compaction (--compact) showed a message or the database did not
// open again. Every message box the run showed
// (also one that ended the set-up) is printed as a line "MELDUNG: <text>",
// every message that did not wait for the user as "HINWEIS: <text>".
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>

#include "decoding/MainLoop.h"
#include "gsm/DataCall.h"
#include "gsm/Driver.h"
#include "gsm/GsmDriver.h"
#include "gsm/RS232.h"
#include "gsm/SerialLink.h"
#include "gsm/SmsQueue.h"
#include "platform/Clock.h"
#include "platform/KillPoint.h"
#include "platform/ProgramLock.h"
#include "platform/UserSettings.h"
#include "platform/Waiter.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Empfang.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeUi.h"

namespace {

// The modem has finished answering the command written last (every write
// empties the reply text).
bool antwortKomplett() {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    return Gsm.sRxText.endsWith(QLatin1String("\r\n")) &&
           (Gsm.sRxText.contains(QLatin1String("OK\r\n")) ||
            Gsm.sRxText.contains(QLatin1String("ERROR")));
}

// Lets the serial events bring the modem's answer to the pending command
// before the next tick (nothing to wait for when no command is pending).
void warten() {
    QDeadlineTimer frist(3000);
    while (gsm::driver().Gsm.iPendingCmd != 0 && !antwortKomplett() && !frist.hasExpired()) {
        platform::pumpEvents();
        QThread::usleep(200);
    }
    platform::pumpEvents();
}

int flaggedSlots() {
    int n = 0;
    for (bool f : gsm::driver().Queues.bSimDelete)
        n += f ? 1 : 0;
    return n;
}

void sterben() {
    std::fflush(nullptr);
    std::raise(SIGKILL);
}

// The file that fills the file system of `ordner`.
QString fuellerIn(const QString &ordner) {
    return ordner + QStringLiteral("/.fueller");
}

// Writes the filler until the disk takes no more.
void fuelle(const QString &ordner) {
    QFile f(fuellerIn(ordner));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    const QByteArray seite(4096, 'x');
    for (qint64 n = seite.size(); n > 0;) {
        const qint64 geschrieben = f.write(seite.constData(), n);
        if (geschrieben <= 0)
            n /= 2;
    }
}

// Waits until the test puts a file "weiter" into the program folder
// `ordner`, and removes it; a test that is gone leaves the run to end.
void warteAufWeiter(const QString &ordner) {
    const QString weiter = ordner + QStringLiteral("/weiter");
    QDeadlineTimer frist(120000);
    while (!QFile::exists(weiter) && !frist.hasExpired())
        QThread::msleep(2);
    QFile::remove(weiter);
}

// "NAME:N" as a kill point's name and pass; false when it is not of that form.
bool punktUndDurchgang(const QString &text, QString *name, int *durchgang) {
    const int doppelpunkt = text.lastIndexOf(QLatin1Char(':'));
    if (doppelpunkt < 1)
        return false;
    *name = text.left(doppelpunkt);
    *durchgang = text.mid(doppelpunkt + 1).toInt();
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    GsmDriverState &Gsm = gsm::driver().Gsm;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("CorvaneTest"));
    QLocale::setDefault(QLocale::c());
    platform::setPausesEnabled(false);
    QTemporaryDir benutzer;
    platform::setUserSettingsRoot(benutzer.path());

    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 6)
        return 2;
    const QString ordner = args[1];
    const QString datenbank = args[2];
    const QString geraet = args[3];
    const int modemTyp = args[4].toInt();
    const QDateTime jetzt = QDateTime::fromString(args[5], Qt::ISODate);
    bool halten = false;
    int killQueued = 0;
    int killDeleted = 0;
    int maxTicks = 3000;
    QString killAt;
    QString fullAt;
    int raumNach = 0;
    int todNach = 0;
    bool ohneModem = false;
    int pauseVorAnfuegen = 0;
    QString haltBei;
    QString haltAn;
    QString profil;
    int sendenBis = 0;
    bool komprimieren = false;
    for (int i = 6; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--hold-decoding"))
            halten = true;
        else if (a == QLatin1String("--kill-after-queued") && i + 1 < args.size())
            killQueued = args[++i].toInt();
        else if (a == QLatin1String("--kill-after-deleted") && i + 1 < args.size())
            killDeleted = args[++i].toInt();
        else if (a == QLatin1String("--max-ticks") && i + 1 < args.size())
            maxTicks = args[++i].toInt();
        else if (a == QLatin1String("--kill-at") && i + 1 < args.size())
            killAt = args[++i];
        else if (a == QLatin1String("--full-at") && i + 1 < args.size())
            fullAt = args[++i];
        else if (a == QLatin1String("--room-after") && i + 1 < args.size())
            raumNach = args[++i].toInt();
        else if (a == QLatin1String("--kill-after") && i + 1 < args.size())
            todNach = args[++i].toInt();
        else if (a == QLatin1String("--no-modem"))
            ohneModem = true;
        else if (a == QLatin1String("--pause-before-alter") && i + 1 < args.size())
            pauseVorAnfuegen = args[++i].toInt();
        else if (a == QLatin1String("--halt-at") && i + 1 < args.size())
            haltBei = args[++i];
        else if (a == QLatin1String("--halt-at-point") && i + 1 < args.size())
            haltAn = args[++i];
        else if (a == QLatin1String("--compact"))
            komprimieren = true;
        else if (a == QLatin1String("--profile") && i + 1 < args.size())
            profil = args[++i];
        else if (a == QLatin1String("--wait-for-sends") && i + 1 < args.size())
            sendenBis = args[++i].toInt();
        else
            return 2;
    }
    if (!jetzt.isValid() || modemTyp < 1 || modemTyp > 5)
        return 2;
    const bool toeten = killQueued > 0 || killDeleted > 0;
    QString punkt;
    int durchgang = 0;
    // One kill point is armed at a time.
    if (int(!killAt.isEmpty()) + int(!fullAt.isEmpty()) + int(!haltAn.isEmpty()) > 1)
        return 2;
    if (!killAt.isEmpty()) {
        if (!punktUndDurchgang(killAt, &punkt, &durchgang))
            return 2;
        platform::armKillPoint(punkt, durchgang);
    }
    // The tick the disk was filled in; -1: not yet.
    int vollSeit = -1;
    int tick = 0;
    if (!fullAt.isEmpty()) {
        if (!punktUndDurchgang(fullAt, &punkt, &durchgang))
            return 2;
        platform::armKillPoint(punkt, durchgang, [&] {
            fuelle(ordner);
            vollSeit = tick;
        });
    }

    if (!haltAn.isEmpty()) {
        if (!punktUndDurchgang(haltAn, &punkt, &durchgang))
            return 2;
        platform::armKillPoint(punkt, durchgang, [punkt, ordner] {
            std::printf("HALT %s\n", punkt.toUtf8().constData());
            std::fflush(stdout);
            warteAufWeiter(ordner);
        });
    }

    testsupport::FakeUi ui;
    platform::Ui *vorherUi = platform::setUi(&ui);
    testsupport::FakeMainServices dienste;
    setMainServices(&dienste);

    // As the program: the folder's program lock; another program that holds
    // it keeps the modem and the queues. Taken on the system's clock, as the
    // program takes it; the run's fixed clock holds from then on.
    platform::ProgramLock laeuft(ordner, QStringLiteral("corvane"));
    const bool ordnerEigen = GSM_TakeProgramFolder(laeuft);
    platform::setFixedNow(jetzt);
    Programm.sAppPath = ordner + QLatin1Char('/');
    Programm.sKonsfakPfad = ordner + QStringLiteral("/Konsfak");
    Programm.sDBPath = datenbank;
    Programm.KundenProfil = profil;
    if (pauseVorAnfuegen > 0)
        Empfang_SetVorDemSpaltenAnfuegen([pauseVorAnfuegen] { QThread::msleep(pauseVorAnfuegen); });
    if (!haltBei.isEmpty()) {
        DB_SetUmbauHalt([haltBei, ordner](const QString &schritt, Umbaupunkt punkt) {
            if (schritt != haltBei)
                return;
            std::printf("HALT %s %s\n", schritt.toUtf8().constData(),
                        punkt == Umbaupunkt::VorDemSchritt ? "VOR" : "GESPERRT");
            std::fflush(stdout);
            warteAufWeiter(ordner);
        });
    }
    if (!Oeffne_Datenbank()) {
        for (const QString &t : ui.messageTexts())
            std::printf("MELDUNG: %s\n", t.toUtf8().constData());
        return 2;
    }
    if (komprimieren) {
        std::printf("KOMPRIMIEREN\n");
        std::fflush(stdout);
        DB_Schliessen();
        DB_Komprimieren(Programm.sDBPath);
        const bool wieder = Oeffne_Datenbank();
        QSqlQuery q(dbMain());
        if (wieder && q.exec(QStringLiteral("SELECT count(*) FROM SMS_Empfang")) && q.next())
            std::printf("EMPFANGEN %lld\n", q.value(0).toLongLong());
        q.finish();
        for (const QString &t : ui.messageTexts())
            std::printf("MELDUNG: %s\n", t.toUtf8().constData());
        std::fflush(stdout);
        DB_Schliessen();
        setMainServices(nullptr);
        platform::setUi(vorherUi);
        return wieder && ui.messageTexts().isEmpty() ? 0 : 5;
    }
    GSM_LoadQueues();

    QSerialPortLink link;
    link.setDeviceOverride(1, geraet);
    QObject::connect(&link, &SerialLink::commEvent, [](int e) { MSComm1_OnComm(e); });
    GSM_InstallDataCall();
    GSM_SetSerialLink(&link);
    GSM_SetComPort(1);
    GSM_SetModemTyp(modemTyp);
    GSM_SetPin(QStringLiteral("1234"));
    GSM_SetSMSC(QStringLiteral("491710760000"));
    const bool modem = ordnerEigen && !ohneModem;
    if (modem && !GSM_OpenModem())
        return 2;
    MainLoop loop;
    loop.setModemActive(modem);
    warten();

    int queued = 0;
    int deleted = 0;
    int ruhigeZyklen = 0;
    int gesendet = 0;
    bool bereitGesagt = false;
    int ergebnis = 3;
    for (; tick < maxTicks; ++tick) {
        if (vollSeit >= 0) {
            if (raumNach > 0 && tick >= vollSeit + raumNach)
                QFile::remove(fuellerIn(ordner));
            else
                fuelle(ordner);
        }
        if (todNach > 0 && vollSeit >= 0 && tick >= vollSeit + todNach)
            sterben();
        const qint32 vorherBefehl = Gsm.iPendingCmd;
        const int loeschSlot = Gsm.iCmgdIndex;
        const bool loeschungOffen = vorherBefehl == GSM_PENDING_CMGD && loeschSlot >= 0 &&
                                    loeschSlot < SIM_SLOT_COUNT &&
                                    gsm::driver().Queues.bSimDelete[loeschSlot];
        const int vorherEmpfang = GSM_RcvQueueCount();
        const int vorherSenden = GSM_SendQueueCount();

        loop.modemStep();
        bool aktiv = false;
        if (GSM_SendQueueCount() < vorherSenden)
            gesendet += vorherSenden - GSM_SendQueueCount();
        if (GSM_RcvQueueCount() > vorherEmpfang) {
            queued += GSM_RcvQueueCount() - vorherEmpfang;
            aktiv = true;
        }
        if (loeschungOffen && !gsm::driver().Queues.bSimDelete[loeschSlot]) {
            ++deleted;
            aktiv = true;
        }
        if ((killQueued > 0 && queued >= killQueued) || (killDeleted > 0 && deleted >= killDeleted))
            sterben();

        if (!halten)
            loop.receiveStep();
        loop.sendErrorStep();
        loop.refreshStep();
        if (sendenBis > 0 && !bereitGesagt && modem && GSM_GetModemState() == GSM_MODEM_READY) {
            std::printf("BEREIT\n");
            std::fflush(stdout);
            bereitGesagt = true;
        }

        if (GSM_SendQueueCount() < vorherSenden)
            aktiv = true;
        if (aktiv)
            ruhigeZyklen = 0;
        else if (Gsm.iPendingCmd == GSM_PENDING_CMGL0 && vorherBefehl != GSM_PENDING_CMGL0)
            ++ruhigeZyklen;

        if (!ordnerEigen) {
            warten();
            continue;
        }
        if (ohneModem) {
            const std::optional<QList<AusgangsSatz>> ausgang = Ausgang_Lesen();
            if (GSM_RcvQueueCount() == 0 && ausgang && ausgang->isEmpty()) {
                ergebnis = 0;
                break;
            }
            QThread::msleep(10);
            continue;
        }
        if (!toeten && !halten && ruhigeZyklen >= 3 && GSM_RcvQueueCount() == 0 &&
            GSM_SendQueueCount() == 0 && flaggedSlots() == 0 && !MainFlags.bNeueDaten &&
            gesendet >= sendenBis) {
            ergebnis = 0;
            break;
        }
        warten();
    }

    for (const QString &t : ui.messageTexts())
        std::printf("MELDUNG: %s\n", t.toUtf8().constData());
    for (const testsupport::UiCall &c : ui.calls)
        if (c.kind == testsupport::UiCall::Notice)
            std::printf("HINWEIS: %s\n", c.text.toUtf8().constData());
    std::fflush(stdout);
    RS232_Close();
    GSM_SaveSendQueue();
    DB_Schliessen();
    if (!ordnerEigen)
        ergebnis = 4;
    setMainServices(nullptr);
    platform::setUi(vorherUi);
    return ergebnis;
}

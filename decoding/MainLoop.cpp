#include "decoding/MainLoop.h"

#include <utility>

#include "decoding/Dekodiere.h"
#include "decoding/LKS.h"
#include "decoding/Nachrichtenempfang.h"
#include "decoding/Registrierung.h"
#include "decoding/Weiterleitungsweg.h"
#include "gsm/DataCall.h"
#include "gsm/GsmDriver.h"
#include "gsm/SmsQueue.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Importsperre.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"

MainLoop::MainLoop() {
    GSM_SetRecordingHandler([this](const QString &path) {
        if (Importsperre::aktiv() || DB_MainVerliehen())
            m_pendingRecordings << path;
        else
            Dekodiere_Registrierung(path);
    });
    // It asks dbMain. While that is lent to a commit's thread the driver is
    // not stepped (modemStep), so it is not asked; should it be asked all
    // the same, it answers as a check that cannot read: the message is not
    // known (it is queued, and the receive step finds it stored and drops
    // it).
    GSM_SetReceiptCheck(
        [](const QString &key) { return !DB_MainVerliehen() && Nachricht_Gespeichert(key); });
    // Forwards are claimed only while the modem runs: switched on, this
    // program's (not another's from the same folder) and answering.
    Weiterleitungsweg_SetSendbereit([this] {
        return m_modemActive && !GSM_FolderElsewhere() && GSM_GetModemState() == GSM_MODEM_READY;
    });
    Empfang_StoerungVergessen();
    Weiterleitungsweg_Zuruecksetzen();
}

MainLoop::~MainLoop() {
    GSM_SetRecordingHandler({});
    GSM_SetReceiptCheck({});
    Weiterleitungsweg_SetSendbereit({});
}

void MainLoop::tick() {
    // dbMain lent to a commit's thread: the whole tick waits for the next.
    if (DB_MainVerliehen())
        return;
    modemStep();
    receiveStep();
    sendErrorStep();
    refreshStep();
}

void MainLoop::setInterval(int ms) {
    if (MainServices *s = mainServices())
        s->setTimerInterval(ms);
}

void MainLoop::modemStep() {
    // The send queue's file that could not be written is written again as
    // soon as it can be, modem or not; it needs no database.
    GSM_SaveSendQueue();
    if (!m_modemActive) {
        setInterval(kIntervalNormal);
        return;
    }
    // The driver's step asks the receipts and the outbox on dbMain (and
    // sends and deletes on their answers): while dbMain is lent to a
    // commit's thread it waits for the next tick, and nothing is sent or
    // deleted from the SIM meanwhile.
    if (DB_MainVerliehen())
        return;
    // Set before the driver's step, so a longer interval the driver asks for
    // holds for the next tick only.
    setInterval(GSM_IsDataCall() ? kIntervalDataCall : kIntervalNormal);
    if (m_driverStep)
        m_driverStep();
    else
        GSM_Poll();
}

bool MainLoop::receiveStep() {
    if (Importsperre::aktiv() || DB_MainVerliehen())
        return false;
    // Recordings that ended while an import was running.
    const QStringList recordings = std::exchange(m_pendingRecordings, {});
    for (const QString &path : recordings)
        Dekodiere_Registrierung(path);
    switch (Empfange_Naechste()) {
    case Empfangsergebnis::Leer:
    case Empfangsergebnis::Zurueckgestellt: ++m_quietTicks; return false;
    case Empfangsergebnis::SchonGespeichert:
        m_quietTicks = 0;
        setInterval(kIntervalAfterMessage);
        return false;
    case Empfangsergebnis::Gespeichert: break;
    }
    m_quietTicks = 0;
    ++m_smsCount;
    setInterval(kIntervalAfterMessage);
    return true;
}

bool MainLoop::sendErrorStep() {
    if (GSM_GetSendState() != GSM_SEND_FAILED)
        return false;
    // The report does not wait for the user: the modem is served meanwhile.
    Zeige_Hinweis(meldung::SmsNichtGesendet, QString());
    GSM_ClearSendError();
    return true;
}

bool MainLoop::refreshStep() {
    if (!MainFlags.bNeueDaten || Importsperre::aktiv() || DB_MainVerliehen())
        return false;
    // With the modem off the driver counts no idle ticks: the first tick
    // that received nothing shows what was decoded before.
    const bool ruhig =
        m_modemActive ? GSM_GetIdleTicks() >= kIdleTicksBeforeRefresh : m_quietTicks > 0;
    if (!ruhig)
        return false;
    MainServices *s = mainServices();
    if (s && !s->prepareRefresh())
        return false;
    if (s)
        s->refreshData();
    MainFlags.bSensorbaumNeu = true;
    MainFlags.bNeueDaten = false;
    m_smsCount = 0;
    if (Programm.KundenProfil == QLatin1String("ZEB")) {
        // Switching needs whole tables: not while an analysis runs.
        if (LKS_Analyse())
            LKS_Reaktion();
    }
    return true;
}

QString MainLoop::decoderText(const QString &record) {
    const int first = record.indexOf(QLatin1Char(','));
    if (first < 0)
        return record;
    const int second = record.indexOf(QLatin1Char(','), first + 1);
    return second < 0 ? record : record.left(second);
}

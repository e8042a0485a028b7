#include "decoding/Nachrichtenempfang.h"

#include <QList>

#include "decoding/DecodingLog.h"
#include "decoding/Dekodiere.h"
#include "decoding/MainLoop.h"
#include "decoding/Weiterleiten.h"
#include "gsm/SmsQueue.h"
#include "platform/Clock.h"
#include "platform/DateiStand.h"
#include "platform/KillPoint.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Empfang.h"

namespace {

// Holds back the message boxes shown while it is installed; zeigen() puts the
// program's dialogs back and shows them in their order. Every other dialog
// goes straight through.
class ZurueckgehalteneMeldungen : public platform::Ui {
public:
    ZurueckgehalteneMeldungen() : m_vorher(platform::setUi(this)) {}
    ~ZurueckgehalteneMeldungen() override { zeigen(); }
    ZurueckgehalteneMeldungen(const ZurueckgehalteneMeldungen &) = delete;
    ZurueckgehalteneMeldungen &operator=(const ZurueckgehalteneMeldungen &) = delete;

    void zeigen() {
        if (!m_aktiv)
            return;
        m_aktiv = false;
        platform::setUi(m_vorher);
        for (const Meldung &m : std::as_const(m_meldungen))
            platform::ui().msgBox(m.text, m.stil, m.titel);
        m_meldungen.clear();
    }

    int msgBox(const QString &text, int style, const QString &title) override {
        m_meldungen.append({text, style, title});
        return platform::ID_OK;
    }
    QString inputBox(const QString &prompt, const QString &title,
                     const QString &defaultText) override {
        return vorher().inputBox(prompt, title, defaultText);
    }
    QString openFile(const QString &title, const QString &filter, const QString &start) override {
        return vorher().openFile(title, filter, start);
    }
    QString saveFile(const QString &title, const QString &filter, const QString &start) override {
        return vorher().saveFile(title, filter, start);
    }
    QString browseFolder(const QString &title, const QString &start) override {
        return vorher().browseFolder(title, start);
    }
    QWidget *owner() const override { return m_vorher ? m_vorher->owner() : nullptr; }

private:
    struct Meldung {
        QString text;
        int stil;
        QString titel;
    };
    platform::Ui &vorher() {
        platform::setUi(m_vorher);
        platform::Ui &u = platform::ui();
        platform::setUi(this);
        return u;
    }

    platform::Ui *m_vorher;
    QList<Meldung> m_meldungen;
    bool m_aktiv = true;
};

// The record whose commit failed, and how often.
struct Fehlversuche {
    QString schluessel;
    int anzahl = 0;
};
Fehlversuche g_fehlversuche;
bool g_laeuft = false;

enum class Ablauf {
    KeineTransaktion,
    Gespeichert,
    Fehlgeschlagen
};

// Forwards were put into the outbox by the message just stored.
bool g_ausgangGefuellt = false;

// Decodes the record with its receipt in one transaction. Fehlgeschlagen
// when the transaction could not be committed (nothing of it stays).
Ablauf speichereMitQuittung(const GsmRcvEntry &e) {
    DbTransaktion t(dbMain());
    if (!t.ok())
        return Ablauf::KeineTransaktion;
    GSM_WeiterleitungInAusgang(true);
    Dekodiere_SDU(MainLoop::decoderText(e.record));
    g_ausgangGefuellt = GSM_WeiterleitungInAusgang(false) > 0;
    const QDateTime jetzt = platform::now();
    bool quittiert = Empfang_Eintragen(e.key, jetzt);
    // Read in again: the message counts as received from now on as well.
    if (e.readAgain)
        quittiert = Empfang_Eintragen(GSM_MessageKey(e.record), jetzt) && quittiert;
    if (!quittiert)
        qCWarning(lcDecoding) << "receipt of a received message not written:" << e.key;
    platform::killPoint(platform::kill::kReceiptWritten);
    if (t.commit())
        return Ablauf::Gespeichert;
    t.rollback();
    return Ablauf::Fehlgeschlagen;
}

// Whether a record whose commit failed waits for another try.
bool nochEinVersuch(const QString &schluessel) {
    if (g_fehlversuche.schluessel != schluessel)
        g_fehlversuche = {schluessel, 0};
    return ++g_fehlversuche.anzahl < kEmpfangVersuche;
}

Empfangsergebnis verarbeite(const GsmRcvEntry &e) {
    if (!e.readAgain && Nachricht_Gespeichert(e.key))
        return Empfangsergebnis::SchonGespeichert;
    switch (speichereMitQuittung(e)) {
    case Ablauf::KeineTransaktion:
        // No transaction to be had: the blocks are stored one by one, as far
        // as the database takes them.
        Dekodiere_SDU(MainLoop::decoderText(e.record));
        return Empfangsergebnis::Gespeichert;
    case Ablauf::Fehlgeschlagen:
        if (nochEinVersuch(e.key))
            return Empfangsergebnis::Zurueckgestellt;
        qCWarning(lcDecoding) << "received message given up, it stays in the SMS log:" << e.record;
        return Empfangsergebnis::Gespeichert;
    case Ablauf::Gespeichert: platform::killPoint(platform::kill::kCommitted); break;
    }
    return Empfangsergebnis::Gespeichert;
}

}  // namespace

Empfangsergebnis Empfange_Naechste() {
    if (g_laeuft)
        return Empfangsergebnis::Leer;
    const GsmRcvEntry e = GSM_PeekRcvMsg();
    if (e.record.isEmpty())
        return Empfangsergebnis::Leer;
    g_laeuft = true;
    // The calibration and settings files the message uses are looked at
    // once for it.
    platform::neueDateiRunde();
    ZurueckgehalteneMeldungen meldungen;
    const Empfangsergebnis ergebnis = verarbeite(e);
    if (ergebnis != Empfangsergebnis::Zurueckgestellt) {
        g_fehlversuche = {};
        GSM_DropRcvMsg(e.key);
        platform::killPoint(platform::kill::kRecordTaken);
        if (g_ausgangGefuellt)
            Weiterleitungen_Einreihen();
    }
    g_ausgangGefuellt = false;
    g_laeuft = false;
    meldungen.zeigen();
    return ergebnis;
}

int Weiterleitungen_Einreihen() {
    int bewegt = 0;
    if (!dbMain().isOpen())
        return bewegt;
    for (const AusgangsSatz &a : Ausgang_Lesen()) {
        if (GSM_SendQueueCount() >= SMS_QUEUE_CAPACITY)
            break;
        if (GSM_SendSMS(a.satz))
            ++bewegt;
        else
            qCWarning(lcDecoding) << "forward not taken by the send queue:" << a.satz;
        platform::killPoint(platform::kill::kForwardQueued);
        Ausgang_Entfernen(a.id);
    }
    return bewegt;
}

bool Nachricht_Gespeichert(const QString &schluessel) {
    return dbMain().isOpen() && Empfang_Bekannt(schluessel);
}

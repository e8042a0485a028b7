#include "decoding/Nachrichtenempfang.h"

#include <QDir>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

#include <sqlite3.h>

#include "decoding/DecodingLog.h"
#include "decoding/Dekodiere.h"
#include "decoding/MainLoop.h"
#include "decoding/Weiterleitungsweg.h"
#include "gsm/SmsQueue.h"
#include "platform/Clock.h"
#include "platform/DateiState.h"
#include "platform/KillPoint.h"
#include "platform/Schreibmeldung.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Empfang.h"
#include "sitedb/MainServices.h"
#include "sitedb/Schema.h"

namespace {

// Holds back the message boxes and the messages that do not wait (notices)
// shown while it is installed; zeigen() puts the program's dialogs back and
// shows them in their order, a notice as a notice. Every other dialog goes
// straight through.
class ZurueckgehalteneMeldungen : public platform::Ui {
public:
    ZurueckgehalteneMeldungen() : m_vorher(platform::setUi(this)) {}
    ~ZurueckgehalteneMeldungen() override { zeigen(); }
    ZurueckgehalteneMeldungen(const ZurueckgehalteneMeldungen &) = delete;
    ZurueckgehalteneMeldungen &operator=(const ZurueckgehalteneMeldungen &) = delete;

    // Forgets the boxes of the decoders: the message will be decoded again
    // and they come again with it. Notices and the report of a file that
    // could not be written stay: the file counts as told already, and no
    // second report of it would come.
    void verwerfen() {
        m_meldungen.erase(std::remove_if(m_meldungen.begin(), m_meldungen.end(),
                                         [](const Meldung &m) { return !m.bleibt; }),
                          m_meldungen.end());
    }

    void zeigen() {
        if (!m_aktiv)
            return;
        m_aktiv = false;
        platform::setUi(m_vorher);
        for (const Meldung &m : std::as_const(m_meldungen)) {
            if (m.hinweis)
                platform::ui().notice(m.text, m.stil, m.titel);
            else
                platform::ui().msgBox(m.text, m.stil, m.titel);
        }
        m_meldungen.clear();
    }

    int msgBox(const QString &text, int style, const QString &title) override {
        m_meldungen.append({text, style, title, false, platform::dateimeldungLaeuft()});
        return platform::ID_OK;
    }
    void notice(const QString &text, int style, const QString &title) override {
        m_meldungen.append({text, style, title, true, true});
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
        bool hinweis;  // a notice: shown without waiting for the user
        bool bleibt;   // kept by verwerfen()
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

// The database could not be written for a cause that goes by itself (a
// lock another program holds, a full disk), or the outbox refused a forward
// of the message: the records wait in the queue and are tried again now and
// then; the user is told once of each until a record is stored again.
struct Stoerung {
    bool aktiv = false;
    bool gemeldet = false;         // that the database cannot be written
    bool ausgangGemeldet = false;  // that the outbox refuses forwards
    int pause = 0;                 // calls left before the next try
};
Stoerung g_stoerung;

enum class Ablauf {
    KeineTransaktion,
    Gespeichert,
    Fehlgeschlagen,
    Gestoert,  // a lock or a full disk: nothing of the message stays
    // The outbox refused a forward: nothing of the message stays, which
    // waits until the outbox takes its forwards.
    AusgangVerweigert,
};

// The transaction of `db` is still open (SQLite rolls back a whole
// transaction on some failures; what runs after that would be written on
// its own).
bool transaktionOffen(QSqlDatabase db) {
    sqlite3 *h = schema::nativeHandle(db);
    return h && sqlite3_get_autocommit(h) == 0;
}

// What the message just stored leaves for after its commit.
struct NachDemCommit {
    WeiterleitungenDerNachricht weiterleitungen;
    bool tabelleNeu = false;  // the main table shows what it changed
};
NachDemCommit g_nachher;
// The outbox's refusal that held the message just tried back.
std::optional<DbFehler> g_ausgangVerweigert;

// Decodes the record with its receipt in one transaction. Fehlgeschlagen
// when the transaction could not be committed, Gestoert when a lock or a
// full disk cut it short (nothing of it stays either way).
Ablauf speichereMitQuittung(const GsmRcvEntry &e, const DbFehlerWache &wache) {
    DbTransaktion t(dbMain());
    if (!t.ok())
        return wache.gestoert() ? Ablauf::Gestoert : Ablauf::KeineTransaktion;
    AusgangDerNachricht ausgang;
    const SduErgebnis sdu = Dekodiere_SDU(MainLoop::decoderText(e.record));
    g_nachher.weiterleitungen = ausgang.ende();
    g_nachher.tabelleNeu = sdu.tabelleNeu;
    // A block refused for a lock or a full disk is not refused for good:
    // the whole message waits, none of its blocks is kept without the others.
    if (wache.gestoert() || !transaktionOffen(dbMain())) {
        t.rollback();
        g_nachher = {};
        return Ablauf::Gestoert;
    }
    // A forward the outbox did not take would live in memory only: the
    // message waits with it, in the receive queue.
    if (g_nachher.weiterleitungen.verweigert) {
        t.rollback();
        g_ausgangVerweigert = g_nachher.weiterleitungen.verweigert;
        g_nachher = {};
        return Ablauf::AusgangVerweigert;
    }
    const QDateTime jetzt = platform::now();
    bool quittiert = Empfang_Eintragen(e.key, jetzt);
    // Read in again: the message counts as received from now on as well.
    if (e.readAgain)
        quittiert = Empfang_Eintragen(GSM_MessageKey(e.record), jetzt) && quittiert;
    if (!quittiert)
        qCWarning(lcDecoding) << "receipt of a received message not written:" << e.key;
    platform::killPoint(platform::kill::kReceiptWritten);
    if (!wache.gestoert() && transaktionOffen(dbMain()) && t.commit())
        return Ablauf::Gespeichert;
    t.rollback();
    g_nachher = {};
    return wache.gestoert() ? Ablauf::Gestoert : Ablauf::Fehlgeschlagen;
}

// Whether a record whose commit failed waits for another try.
bool nochEinVersuch(const QString &schluessel) {
    if (g_fehlversuche.schluessel != schluessel)
        g_fehlversuche = {schluessel, 0};
    return ++g_fehlversuche.anzahl < kEmpfangVersuche;
}

// Tells the user, once until a record is stored again, that received
// messages wait, and why.
void meldeStoerung(const DbFehler &f) {
    if (g_stoerung.gemeldet)
        return;
    g_stoerung.gemeldet = true;
    qCWarning(lcDecoding).noquote()
        << "received messages wait, the database cannot be written:" << f.text;
    platform::ui().notice(
        QStringLiteral("Empfangene SMS können zurzeit nicht in der Datenbank gespeichert "
                       "werden.\r\n\r\n") +
            f.meldung() +
            QStringLiteral("\r\n\r\nDie SMS bleiben in der Empfangswarteschlange und werden "
                           "gespeichert, sobald die Datenbank wieder geschrieben werden kann. "
                           "Es geht keine verloren."),
        platform::MB_OK | platform::MB_ICONEXCLAMATION, QStringLiteral("SMS-Empfang"));
}

// Tells the user, once until a record is stored again, that received
// messages wait for the outbox (the road logs it).
void meldeAusgangVerweigert(const DbFehler &f) {
    if (g_stoerung.ausgangGemeldet)
        return;
    g_stoerung.ausgangGemeldet = true;
    platform::ui().notice(
        QStringLiteral("Die Tabelle SMS_Ausgang der Datenbank %1 nimmt die Weiterleitungen "
                       "einer empfangenen SMS nicht an.\r\n\r\n%2\r\n\r\nDie SMS wird "
                       "deshalb noch nicht gespeichert: Sie bleibt mit den SMS nach ihr in der "
                       "Empfangswarteschlange, und Corvane versucht es immer wieder. Sobald die "
                       "Tabelle die Weiterleitungen annimmt, werden die SMS gespeichert und die "
                       "Weiterleitungen gesendet. Es geht keine verloren.")
            .arg(QDir::toNativeSeparators(EigeneVerbindung::vonDbMain().pfad()), f.meldung()),
        platform::MB_OK | platform::MB_ICONEXCLAMATION, QStringLiteral("SMS-Empfang"));
}

Empfangsergebnis verarbeite(const GsmRcvEntry &e, const DbFehlerWache &wache) {
    // A receipt that cannot be read (the database locked) says nothing.
    const bool bekannt = !e.readAgain && Nachricht_Gespeichert(e.key);
    if (wache.gestoert())
        return Empfangsergebnis::Zurueckgestellt;
    if (bekannt)
        return Empfangsergebnis::SchonGespeichert;
    switch (speichereMitQuittung(e, wache)) {
    case Ablauf::Gestoert:
    case Ablauf::AusgangVerweigert: return Empfangsergebnis::Zurueckgestellt;
    case Ablauf::KeineTransaktion:
        // No transaction to be had: the blocks are stored one by one, as far
        // as the database takes them.
        g_nachher.tabelleNeu = Dekodiere_SDU(MainLoop::decoderText(e.record)).tabelleNeu;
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

// The main table is read again once what a message changed is committed,
// unless a cell is being edited (the main loop's refresh shows it later).
void tabelleZeigen() {
    if (MainServices *ms = mainServices())
        if (!ms->isGridEditActive())
            ms->refreshData();
}

// What the stored message left for after its commit: the forwards into the
// send queue, the table shown again.
void nachDemCommit() {
    Weiterleitungen_NachDemCommit(g_nachher.weiterleitungen);
    if (g_nachher.tabelleNeu)
        tabelleZeigen();
}

}  // namespace

Empfangsergebnis Empfange_Naechste() {
    if (g_laeuft)
        return Empfangsergebnis::Leer;
    Weiterleitungen_Nachsehen();
    const GsmRcvEntry e = GSM_PeekRcvMsg();
    if (e.record.isEmpty())
        return Empfangsergebnis::Leer;
    if (g_stoerung.aktiv && g_stoerung.pause > 0) {
        --g_stoerung.pause;
        return Empfangsergebnis::Zurueckgestellt;
    }
    g_laeuft = true;
    // The calibration and settings files the message uses are looked at
    // once for it.
    platform::neueDateiRunde();
    ZurueckgehalteneMeldungen meldungen;
    const DbFehlerWache wache;
    const Empfangsergebnis ergebnis = verarbeite(e, wache);
    const std::optional<DbFehler> ausgangVerweigert = std::exchange(g_ausgangVerweigert, {});
    const bool gestoertJetzt =
        ergebnis == Empfangsergebnis::Zurueckgestellt && (wache.gestoert() || ausgangVerweigert);
    if (ergebnis != Empfangsergebnis::Zurueckgestellt) {
        g_fehlversuche = {};
        g_stoerung = {};
        GSM_DropRcvMsg(e.key);
        platform::killPoint(platform::kill::kRecordTaken);
        nachDemCommit();
    }
    g_nachher = {};
    g_laeuft = false;
    if (gestoertJetzt) {
        // What the decoders said of the blocks holds no more: the message
        // is decoded again once the database can be written.
        meldungen.verwerfen();
        meldungen.zeigen();
        g_stoerung.aktiv = true;
        g_stoerung.pause = kEmpfangPauseNachStoerung;
        if (wache.gestoert())
            meldeStoerung(wache.stoerung());
        else
            meldeAusgangVerweigert(*ausgangVerweigert);
        return ergebnis;
    }
    meldungen.zeigen();
    return ergebnis;
}

void Empfang_StoerungVergessen() {
    g_stoerung = {};
}

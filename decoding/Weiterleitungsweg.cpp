#include "decoding/Weiterleitungsweg.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <optional>

#include <sqlite3.h>

#include "decoding/DecodingLog.h"
#include "gsm/SmsQueue.h"
#include "platform/KillPoint.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Empfang.h"
#include "sitedb/Schema.h"

namespace {

// --- the key ------------------------------------------------------------------

const QChar kMarke(QLatin1Char('W'));
constexpr int kTextStellen = 16;
constexpr int kDatenbankStellen = 8;

QString hashText(const QString &text, int stellen) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(stellen));
}

bool hexZiffern(const QString &s, int anzahl) {
    if (s.size() != anzahl)
        return false;
    for (QChar c : s)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

// A forward's key, as the header describes it.
struct Schluessel {
    qint64 id = 0;
    QString text;       // hash of the record
    QString datenbank;  // hash of the database's path; empty in the earlier form

    static Schluessel von(const AusgangsSatz &a, const QString &datenbank) {
        return {a.id, hashText(a.satz, kTextStellen), datenbank};
    }

    static std::optional<Schluessel> lesen(const QString &s) {
        if (!s.startsWith(kMarke))
            return std::nullopt;
        const QStringList teile = s.mid(1).split(QLatin1Char('/'));
        if (teile.size() < 2 || teile.size() > 3)
            return std::nullopt;
        Schluessel k;
        bool zahl = false;
        k.id = teile.at(0).toLongLong(&zahl);
        k.text = teile.at(1);
        if (teile.size() == 3)
            k.datenbank = teile.at(2);
        if (!zahl || !hexZiffern(k.text, kTextStellen) ||
            (teile.size() == 3 && !hexZiffern(k.datenbank, kDatenbankStellen)))
            return std::nullopt;
        return k;
    }

    QString alsText() const {
        QString s = kMarke + QString::number(id) + QLatin1Char('/') + text;
        if (!datenbank.isEmpty())
            s += QLatin1Char('/') + datenbank;
        return s;
    }
    // The same key in the form of the versions before the path part.
    QString fruehereForm() const { return Schluessel{id, text, QString()}.alsText(); }
    // The row it names, in whichever database.
    QString zeile() const { return QString::number(id) + QLatin1Char('/') + text; }
};

// --- the road's state -----------------------------------------------------------

struct Weg {
    // The forwards of the message being stored (AusgangDerNachricht).
    std::optional<WeiterleitungenDerNachricht> nachricht;
    // The database file the last move ran on (SQLite's name of it) and its
    // part of the key; empty: none was open.
    QByteArray datei;
    QString datenbank;
    // The part of the key of the file SQLite last named (kept, as working it
    // out reads the file system).
    QByteArray gesehenDatei;
    QString gesehenTeil;
    // Rows left by the last move, moved again after `pause` calls.
    bool rest = false;
    int pause = 0;
    // The outbox could not be read or cleared: logged, and told the user
    // (a lock is not told).
    bool gestoert = false;
    bool gesagt = false;
};

Weg &weg() {
    static Weg w;
    return w;
}

// The file SQLite has open as dbMain; empty when none is open.
QByteArray offeneDatei() {
    QSqlDatabase db = dbMain();
    sqlite3 *h = schema::nativeHandle(db);
    const char *datei = h ? sqlite3_db_filename(h, "main") : nullptr;
    return datei ? QByteArray(datei) : QByteArray();
}

// The key's part of the open database; empty when none is open.
QString datenbankTeil(const QByteArray &datei) {
    Weg &w = weg();
    if (datei.isEmpty())
        return QString();
    if (datei != w.gesehenDatei) {
        const QFileInfo info(QString::fromUtf8(datei));
        const QString pfad = info.canonicalFilePath();
        w.gesehenDatei = datei;
        w.gesehenTeil =
            hashText(pfad.isEmpty() ? info.absoluteFilePath() : pfad, kDatenbankStellen);
    }
    return w.gesehenTeil;
}

// --- an outbox that cannot be cleared ------------------------------------------------

enum class Stoerung {
    Lesen,
    Loeschen
};

// Told once per episode: the log, and the user unless it is a lock, which
// goes by itself.
void meldeStoerung(Stoerung art, const DbFehler &f, const QByteArray &datei) {
    Weg &w = weg();
    const QString pfad = QDir::toNativeSeparators(QString::fromUtf8(datei));
    if (!w.gestoert)
        qCWarning(lcDecoding).noquote()
            << (art == Stoerung::Lesen ? "the outbox cannot be read:"
                                       : "the outbox cannot be cleared:")
            << f.text << "- database" << pfad
            << (art == Stoerung::Lesen
                    ? "- its forwards wait"
                    : "- forwards are sent all the same, their keys kept as sent");
    w.gestoert = true;
    if (w.gesagt || f.art == DbFehlerart::Gesperrt)
        return;
    w.gesagt = true;
    const QString text =
        art == Stoerung::Lesen
            ? QStringLiteral("Die Tabelle SMS_Ausgang der Datenbank %1 lässt sich nicht "
                             "lesen.\r\n\r\n%2\r\n\r\nDie Weiterleitungen darin warten und werden "
                             "gesendet, sobald die Tabelle wieder gelesen werden kann. Es geht "
                             "keine verloren.")
            : QStringLiteral("Die Tabelle SMS_Ausgang der Datenbank %1 lässt sich nicht "
                             "leeren.\r\n\r\n%2\r\n\r\nDie Weiterleitungen werden trotzdem "
                             "gesendet, jede einmal. Ihre Zeilen bleiben in SMS_Ausgang und ihre "
                             "Schlüssel in der Datei \"SMS Send.tmp\", bis die Zeilen gelöscht "
                             "werden können; dann gehen beide von selbst.");
    platform::ui().notice(text.arg(pfad, f.meldung()),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QStringLiteral("SMS-Weiterleitung"));
}

void stoerungVorbei() {
    Weg &w = weg();
    if (!w.gestoert)
        return;
    w.gestoert = false;
    w.gesagt = false;
    qCInfo(lcDecoding) << "the outbox can be cleared again";
}

}  // namespace

// --- the forwards of one message -------------------------------------------------

AusgangDerNachricht::AusgangDerNachricht() {
    Q_ASSERT(!weg().nachricht);
    weg().nachricht = WeiterleitungenDerNachricht();
}

AusgangDerNachricht::~AusgangDerNachricht() {
    ende();
}

WeiterleitungenDerNachricht AusgangDerNachricht::ende() {
    if (!m_aktiv)
        return {};
    m_aktiv = false;
    WeiterleitungenDerNachricht w = weg().nachricht.value_or(WeiterleitungenDerNachricht());
    weg().nachricht.reset();
    return w;
}

bool Weiterleitung_Abgeben(const QString &satz) {
    std::optional<WeiterleitungenDerNachricht> &nachricht = weg().nachricht;
    if (!nachricht)
        return GSM_SendSMS(satz);
    if (Ausgang_Eintragen(satz))
        ++nachricht->imAusgang;
    else
        nachricht->ohneAusgang << satz;
    return true;
}

void Weiterleitungen_NachDemCommit(const WeiterleitungenDerNachricht &w) {
    for (const QString &satz : w.ohneAusgang)
        if (!GSM_SendSMS(satz))
            qCWarning(lcDecoding) << "forward not taken by the send queue:" << satz;
    if (w.imAusgang > 0)
        Weiterleitungen_Einreihen();
}

// --- the move ---------------------------------------------------------------------

int Weiterleitungen_Einreihen() {
    Weg &w = weg();
    if (w.nachricht)
        return 0;  // inside a message's transaction: after its commit
    const QByteArray datei = offeneDatei();
    const QString datenbank = datenbankTeil(datei);
    w.datei = datei;
    w.datenbank = datenbank;
    w.rest = true;
    w.pause = kAusgangPause;
    if (datenbank.isEmpty())
        return 0;  // moved once a database is open

    // Tried again and again while it fails: a lock makes it wait, not the
    // window, and a lasting failure is told once (meldeStoerung).
    const DbOhneWarten ohneWarten(dbMain());
    const DbOhneLog ohneLog;
    const DbFehlerWache wache;
    const std::optional<QList<AusgangsSatz>> zeilen = Ausgang_Lesen();
    if (!zeilen) {
        meldeStoerung(Stoerung::Lesen, wache.erster(), datei);
        return 0;
    }

    const GsmSendKeys bekannt = GSM_SendKeys();
    const QSet<QString> bekannteSchluessel =
        QSet<QString>(bekannt.waiting.begin(), bekannt.waiting.end()) +
        QSet<QString>(bekannt.sent.begin(), bekannt.sent.end());
    QSet<QString> vorhanden;
    for (const AusgangsSatz &a : *zeilen)
        vorhanden.insert(Schluessel::von(a, datenbank).zeile());

    int bewegt = 0;
    bool voll = false;
    QStringList loslassen;
    std::optional<DbFehler> verweigert;
    for (const AusgangsSatz &a : *zeilen) {
        const Schluessel s = Schluessel::von(a, datenbank);
        const QString schluessel = s.alsText();
        const QString frueher = s.fruehereForm();
        // Queued before (a row whose deletion failed, a kill in between):
        // only its deletion is tried again.
        if (!bekannteSchluessel.contains(schluessel) && !bekannteSchluessel.contains(frueher)) {
            if (GSM_SendQueueCount() >= SMS_QUEUE_CAPACITY) {
                voll = true;
                break;
            }
            if (GSM_SendSMS(a.satz, schluessel))
                ++bewegt;
            else
                qCWarning(lcDecoding) << "forward not taken by the send queue:" << a.satz;
            platform::killPoint(platform::kill::kForwardQueued);
        }
        if (!Ausgang_Entfernen(a.id)) {
            if (!verweigert)
                verweigert = DB_LetzterFehler();
            continue;
        }
        platform::killPoint(platform::kill::kOutboxRowDeleted);
        loslassen << schluessel;
        if (bekannteSchluessel.contains(frueher))
            loslassen << frueher;
    }

    // Keys of this database whose rows are gone (deleted by a run that died
    // before it let them go, or by someone else).
    for (const QStringList *liste : {&bekannt.waiting, &bekannt.sent}) {
        for (const QString &text : *liste) {
            const std::optional<Schluessel> s = Schluessel::lesen(text);
            if (s && (s->datenbank.isEmpty() || s->datenbank == datenbank) &&
                !vorhanden.contains(s->zeile()))
                loslassen << text;
        }
    }
    GSM_LetSendKeysGo(loslassen);

    if (verweigert)
        meldeStoerung(Stoerung::Loeschen, *verweigert, datei);
    else
        stoerungVorbei();
    w.rest = voll || verweigert.has_value();
    return bewegt;
}

void Weiterleitungen_Nachsehen() {
    Weg &w = weg();
    const QByteArray datei = offeneDatei();
    if (datei.isEmpty()) {
        // Rows left wait for a database; the one opened next is moved.
        w.datei.clear();
        return;
    }
    if (datei != w.datei || (w.rest && --w.pause <= 0))
        Weiterleitungen_Einreihen();
}

void Weiterleitungsweg_Zuruecksetzen() {
    Weg &w = weg();
    const std::optional<WeiterleitungenDerNachricht> nachricht = w.nachricht;
    w = Weg();
    w.nachricht = nachricht;  // a message being stored keeps its forwards
}

// --- the driver's checks -----------------------------------------------------------

bool Weiterleitung_Freigegeben(const QString &schluessel) {
    Q_UNUSED(schluessel);
    return true;
}

bool Nachricht_Gespeichert(const QString &schluessel) {
    return dbMain().isOpen() && Empfang_Bekannt(schluessel);
}

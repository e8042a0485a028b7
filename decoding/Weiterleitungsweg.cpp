#include "decoding/Weiterleitungsweg.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMultiHash>
#include <QSet>
#include <QSysInfo>

#include <functional>
#include <optional>
#include <utility>

#include <sqlite3.h>

#include "decoding/DecodingLog.h"
#include "gsm/SmsQueue.h"
#include "platform/Clock.h"
#include "platform/KillPoint.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Empfang.h"
#include "sitedb/Globals.h"
#include "sitedb/Schema.h"

namespace {

// --- the key ------------------------------------------------------------------

const QChar kMarke(QLatin1Char('W'));
const QChar kAbwesendMarke(QLatin1Char('D'));
constexpr int kTextStellen = 16;
constexpr int kKennungStellen = 16;
// The earlier form's part: the database's path.
constexpr int kPfadStellen = 8;
const QString kTagFormat = QStringLiteral("yyyyMMdd");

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

// A database's part of a key: its identity, or the hash of its path.
bool datenbankTeil(const QString &s) {
    return hexZiffern(s, kKennungStellen) || hexZiffern(s, kPfadStellen);
}

// A forward's key, as the header describes it.
struct Schluessel {
    qint64 id = 0;
    QString text;       // hash of the record
    QString datenbank;  // the database's part; empty in the form without it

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
            (teile.size() == 3 && !datenbankTeil(k.datenbank)))
            return std::nullopt;
        return k;
    }

    QString alsText() const {
        QString s = kMarke + QString::number(id) + QLatin1Char('/') + text;
        if (!datenbank.isEmpty())
            s += QLatin1Char('/') + datenbank;
        return s;
    }
    // The row it names, whichever database's part it carries.
    QString zeile() const { return QString::number(id) + QLatin1Char('/') + text; }
};

// Since when the database of a key's part has not been open, kept beside
// the keys: "D", the part, "/", the day (yyyyMMdd), e.g. "D9c01be22d4e53f2a/20240320".
struct Abwesend {
    QString teil;
    QDate seit;

    static std::optional<Abwesend> lesen(const QString &s) {
        if (!s.startsWith(kAbwesendMarke))
            return std::nullopt;
        const QStringList teile = s.mid(1).split(QLatin1Char('/'));
        if (teile.size() != 2 || !datenbankTeil(teile.at(0)))
            return std::nullopt;
        const QDate seit = QDate::fromString(teile.at(1), kTagFormat);
        if (!seit.isValid())
            return std::nullopt;
        return Abwesend{teile.at(0), seit};
    }

    QString alsText() const {
        return kAbwesendMarke + teil + QLatin1Char('/') + seit.toString(kTagFormat);
    }
};

// The open database's parts of a key: its identity (empty when it has none)
// and the hash of its path.
struct OffeneDatenbank {
    QString kennung;
    QString pfad;

    // The part of the keys made now.
    QString teil() const { return kennung.isEmpty() ? pfad : kennung; }
    // Whether a key with the part `t` is the open database's: its identity,
    // its path, or no part (the form before both).
    bool eigen(const QString &t) const {
        return t.isEmpty() || t == pfad || (!kennung.isEmpty() && t == kennung);
    }
};

// --- the road's state -----------------------------------------------------------

struct Weg {
    // The forwards of the message being stored (AusgangDerNachricht).
    std::optional<WeiterleitungenDerNachricht> nachricht;
    // The database file the last move ran on (SQLite's name of it); empty:
    // none was open.
    QByteArray datei;
    // The hash of the path of the file SQLite last named (kept, as working
    // it out reads the file system).
    QByteArray gesehenDatei;
    QString gesehenPfad;
    // The outbox refused a forward: logged, and not again until it takes one.
    bool eintragenVerweigert = false;
    // Rows left by the last move, moved again after `pause` calls.
    bool rest = false;
    int pause = 0;
    // Calls until the outbox is looked at for rows that became free to this
    // program since the last move (another program gave them free or wrote
    // them claimed by none, or its claim lapsed).
    int freiPause = 0;
    // The outbox could not be read, claimed or cleared: logged, and told
    // the user (a lock is not told).
    bool gestoert = false;
    bool gesagt = false;
    // The program folder whose identity was worked out last, and the
    // identity (kept, as working it out reads the file system).
    QString programmOrdner;
    QString programm;
    // Programs whose rows a move left to them, logged once each.
    QSet<QString> fremdeGemeldet;
    // Whether the last move could send (Weiterleitungsweg_SetSendbereit).
    bool sendbereit = false;
    // Rows of no program left for want of a modem, logged until a move
    // can send again.
    bool ohneModemGemeldet = false;
};

Weg &weg() {
    static Weg w;
    return w;
}

std::function<bool()> &sendbereitFrage() {
    static std::function<bool()> f;
    return f;
}

// Whether this program can send now.
bool sendbereit() {
    const std::function<bool()> &f = sendbereitFrage();
    return !f || f();
}

// The file SQLite has open as dbMain; empty when none is open.
QByteArray offeneDatei() {
    QSqlDatabase db = dbMain();
    sqlite3 *h = schema::nativeHandle(db);
    const char *datei = h ? sqlite3_db_filename(h, "main") : nullptr;
    return datei ? QByteArray(datei) : QByteArray();
}

// The hash of the canonical path of `datei`.
QString pfadTeil(const QByteArray &datei) {
    Weg &w = weg();
    if (datei != w.gesehenDatei) {
        const QFileInfo info(QString::fromUtf8(datei));
        const QString pfad = info.canonicalFilePath();
        w.gesehenDatei = datei;
        w.gesehenPfad = hashText(pfad.isEmpty() ? info.absoluteFilePath() : pfad, kPfadStellen);
    }
    return w.gesehenPfad;
}

// This program's identity in the outbox's claims: the computer and the
// program folder, whose "SMS Send.tmp" holds the keys of what it queued
// ("<computer>:<folder>"). One program runs from a folder at a time
// (GSM_TakeProgramFolder).
QString programm() {
    Weg &w = weg();
    if (w.programm.isEmpty() || w.programmOrdner != Programm.sAppPath) {
        const QFileInfo ordner(Programm.sAppPath.isEmpty() ? QStringLiteral(".")
                                                           : Programm.sAppPath);
        const QString pfad = ordner.canonicalFilePath();
        w.programmOrdner = Programm.sAppPath;
        w.programm = QSysInfo::machineHostName() + QLatin1Char(':') +
                     QDir::toNativeSeparators(pfad.isEmpty() ? ordner.absoluteFilePath() : pfad);
    }
    return w.programm;
}

// This program's claim, made now.
AusgangsAnspruch anspruchJetzt() {
    return {programm(), platform::now()};
}

// Every key the send queue knows, by the row it names: a row is known
// whichever database's part its key carries (the form of an earlier
// version, the path the file had before it was renamed or moved, a copy of
// the file).
QMultiHash<QString, QString> schluesselJeZeile(const GsmSendKeys &bekannt) {
    QMultiHash<QString, QString> zeilen;
    for (const QStringList *liste : {&bekannt.waiting, &bekannt.sent})
        for (const QString &text : *liste)
            if (const std::optional<Schluessel> s = Schluessel::lesen(text))
                zeilen.insert(s->zeile(), text);
    return zeilen;
}

// Keys of the open database whose rows (`vorhanden`, by Schluessel::zeile())
// are gone: deleted by a run that died before it let them go, or by someone
// else.
QStringList ohneZeile(const GsmSendKeys &bekannt, const OffeneDatenbank &db,
                      const QSet<QString> &vorhanden) {
    QStringList weg;
    for (const QStringList *liste : {&bekannt.waiting, &bekannt.sent}) {
        for (const QString &text : *liste) {
            const std::optional<Schluessel> s = Schluessel::lesen(text);
            if (s && db.eigen(s->datenbank) && !vorhanden.contains(s->zeile()))
                weg << text;
        }
    }
    return weg;
}

// The keys of databases that are not open: since when each has not been
// open is kept beside its keys (Abwesend, from the first move that finds it
// not open; gone again once it is open or its keys are gone). Once that is
// kVergessenNachTagen days ago its keys go too. What is let go and what is
// kept is added to the lists; what is let go already counts as gone.
void nichtOffene(const GsmSendKeys &bekannt, const OffeneDatenbank &db, QStringList &loslassen,
                 QStringList &behalten) {
    const QSet<QString> gehen(loslassen.begin(), loslassen.end());
    QMap<QString, QStringList> schluesselVon;
    QMap<QString, Abwesend> abwesend;
    QMap<QString, QString> abwesendText;
    for (const QStringList *liste : {&bekannt.waiting, &bekannt.sent}) {
        for (const QString &text : *liste) {
            if (gehen.contains(text))
                continue;
            if (const std::optional<Schluessel> s = Schluessel::lesen(text)) {
                if (!db.eigen(s->datenbank))
                    schluesselVon[s->datenbank] << text;
            } else if (const std::optional<Abwesend> a = Abwesend::lesen(text)) {
                abwesend.insert(a->teil, *a);
                abwesendText.insert(a->teil, text);
            }
        }
    }
    for (auto it = abwesendText.cbegin(); it != abwesendText.cend(); ++it)
        if (!schluesselVon.contains(it.key()))
            loslassen << it.value();
    const QDate heute = platform::now().date();
    for (auto it = schluesselVon.cbegin(); it != schluesselVon.cend(); ++it) {
        if (!abwesend.contains(it.key()))
            behalten << Abwesend{it.key(), heute}.alsText();
        else if (abwesend.value(it.key()).seit.daysTo(heute) >= kVergessenNachTagen)
            loslassen << it.value() << abwesendText.value(it.key());
    }
}

// --- an outbox that cannot be cleared ------------------------------------------------

enum class Stoerung {
    Lesen,
    Beanspruchen,
    Loeschen
};

// Told once per episode: the log, and the user unless it is a lock, which
// goes by itself.
void meldeStoerung(Stoerung art, const DbFehler &f, const QByteArray &datei) {
    Weg &w = weg();
    const QString pfad = QDir::toNativeSeparators(QString::fromUtf8(datei));
    if (!w.gestoert)
        qCWarning(lcDecoding).noquote()
            << (art == Stoerung::Lesen          ? "the outbox cannot be read:"
                : art == Stoerung::Beanspruchen ? "the outbox's rows cannot be claimed:"
                                                : "the outbox cannot be cleared:")
            << f.text << "- database" << pfad
            << (art == Stoerung::Loeschen
                    ? "- forwards are sent all the same, their keys kept as sent"
                    : "- its forwards wait");
    w.gestoert = true;
    if (w.gesagt || f.art == DbFehlerart::Gesperrt)
        return;
    w.gesagt = true;
    QString text;
    switch (art) {
    case Stoerung::Lesen:
        text = QStringLiteral("Die Tabelle SMS_Ausgang der Datenbank %1 lässt sich nicht "
                              "lesen.\r\n\r\n%2\r\n\r\nDie Weiterleitungen darin warten und werden "
                              "gesendet, sobald die Tabelle wieder gelesen werden kann. Es geht "
                              "keine verloren.");
        break;
    case Stoerung::Beanspruchen:
        text = QStringLiteral("Die Tabelle SMS_Ausgang der Datenbank %1 lässt sich nicht "
                              "ändern.\r\n\r\n%2\r\n\r\nCorvane vermerkt dort jede Weiterleitung "
                              "für sich, bevor es sie sendet, damit sie nur einmal gesendet wird, "
                              "auch wenn mehrere Programme mit Modem die Datenbank benutzen. Die "
                              "Weiterleitungen darin warten und werden gesendet, sobald die "
                              "Tabelle wieder geändert werden kann. Es geht keine verloren.");
        break;
    case Stoerung::Loeschen:
        text = QStringLiteral("Die Tabelle SMS_Ausgang der Datenbank %1 lässt sich nicht "
                              "leeren.\r\n\r\n%2\r\n\r\nDie Weiterleitungen werden trotzdem "
                              "gesendet, jede einmal. Ihre Zeilen bleiben in SMS_Ausgang und ihre "
                              "Schlüssel in der Datei \"SMS Send.tmp\", bis die Zeilen gelöscht "
                              "werden können; dann gehen beide von selbst.");
        break;
    }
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
    Weg &w = weg();
    std::optional<WeiterleitungenDerNachricht> &nachricht = w.nachricht;
    if (!nachricht)
        return GSM_SendSMS(satz);
    if (nachricht->verweigert)
        return true;  // the message waits as it is
    bool ok;
    {
        std::optional<DbOhneLog> ohneLog;
        if (w.eintragenVerweigert)
            ohneLog.emplace();
        // Claimed by this program only when it can send it.
        ok = Ausgang_Eintragen(satz, sendbereit() ? anspruchJetzt() : AusgangsAnspruch());
    }
    if (ok) {
        ++nachricht->imAusgang;
        if (w.eintragenVerweigert)
            qCInfo(lcDecoding) << "the outbox takes forwards again";
        w.eintragenVerweigert = false;
        return true;
    }
    nachricht->verweigert = DB_LetzterFehler();
    // A lock or a full disk stops the whole message, which waits for it as
    // for any of its writes.
    if (nachricht->verweigert->voruebergehend())
        return true;
    if (!w.eintragenVerweigert)
        qCWarning(lcDecoding).noquote()
            << "the outbox refuses a forward:" << nachricht->verweigert->text
            << "- its message waits in the receive queue";
    w.eintragenVerweigert = true;
    return true;
}

void Weiterleitungen_NachDemCommit(const WeiterleitungenDerNachricht &w) {
    if (w.imAusgang > 0)
        Weiterleitungen_Einreihen();
}

// --- the move ---------------------------------------------------------------------

namespace {

// The outbox's rows, those free to this program claimed for it first (those
// of a program gone for long too; with AusgangsUmfang::NurEigene only its
// own are renewed); nothing when they cannot be read or claimed, which is
// told (meldeStoerung) by what `wache` saw first.
std::optional<QList<AusgangsSatz>> beanspruche(const AusgangsAnspruch &anspruch,
                                               AusgangsUmfang umfang, const QByteArray &datei,
                                               const DbFehlerWache &wache) {
    AusgangsSchritt schritt = AusgangsSchritt::Lesen;
    std::optional<QList<AusgangsSatz>> zeilen = Ausgang_Beanspruchen(
        anspruch, anspruch.zeit.addDays(-kAnspruchVerfaelltNachTagen),
        anspruch.zeit.addSecs(-60 * kAnspruchErneuernNachMinuten), &schritt, umfang);
    if (!zeilen)
        meldeStoerung(schritt == AusgangsSchritt::Lesen ? Stoerung::Lesen : Stoerung::Beanspruchen,
                      wache.erster(), datei);
    return zeilen;
}

// A program that cannot send: its rows whose keys the send queue does not
// know (claimed as a message was stored while the modem ran, or before the
// modem stopped) are given free to a program that can send them, and count
// as no program's from then on. Those it knows stay its own, to be sent
// once its modem runs. Rows that cannot be given free now stay out of this
// move; false then (told by what `wache` saw first).
bool gibFrei(QList<AusgangsSatz> &zeilen, const QString &programm, const OffeneDatenbank &db,
             const QMultiHash<QString, QString> &bekannteZeilen, const QByteArray &datei,
             const DbFehlerWache &wache) {
    QList<qint64> frei;
    for (const AusgangsSatz &a : std::as_const(zeilen))
        if (a.programm == programm &&
            !bekannteZeilen.contains(Schluessel::von(a, db.teil()).zeile()))
            frei << a.id;
    if (frei.isEmpty())
        return true;
    const bool ok = Ausgang_Freigeben(programm, frei);
    if (ok)
        qCInfo(lcDecoding) << frei.size()
                           << "outbox rows claimed before are given free: the modem does not run";
    else
        meldeStoerung(Stoerung::Beanspruchen, wache.erster(), datei);
    for (AusgangsSatz &a : zeilen)
        if (frei.contains(a.id))
            a.programm.clear();
    return ok;
}

// Every row there by its key's row part, whoever claimed it: the keys of a
// row another program has taken over stay, should it come back to this
// one. The programs whose rows are left to them are logged once each.
QSet<QString> vorhandeneZeilen(const QList<AusgangsSatz> &zeilen, const OffeneDatenbank &db,
                               const QString &programm) {
    Weg &w = weg();
    QSet<QString> vorhanden;
    for (const AusgangsSatz &a : zeilen) {
        vorhanden.insert(Schluessel::von(a, db.teil()).zeile());
        if (a.programm.isEmpty()) {
            if (!w.sendbereit && !w.ohneModemGemeldet)
                qCInfo(lcDecoding)
                    << "outbox rows of no program are left to a program that can send:"
                    << "the modem does not run";
            w.ohneModemGemeldet = !w.sendbereit;
        } else if (a.programm != programm && !w.fremdeGemeldet.contains(a.programm)) {
            w.fremdeGemeldet.insert(a.programm);
            qCInfo(lcDecoding).noquote()
                << "outbox rows claimed by" << a.programm << "are left to it";
        }
    }
    return vorhanden;
}

// What a move did with this program's rows.
struct Bewegung {
    int bewegt = 0;
    bool voll = false;                   // the send queue took no more
    bool nichtInDerDatei = false;        // the send queue's file lacks what was queued
    QStringList loslassen;               // keys whose rows are gone
    QStringList behalten;                // keys a row is known by from now on
    std::optional<DbFehler> verweigert;  // a row's deletion refused
};

// Queues the rows of `zeilen` this program claimed that the send queue does
// not know yet, and deletes each row once the send queue's file holds it.
Bewegung reiheEigeneEin(const QList<AusgangsSatz> &zeilen, const QString &programm,
                        const OffeneDatenbank &db,
                        const QMultiHash<QString, QString> &bekannteZeilen) {
    Bewegung b;
    for (const AusgangsSatz &a : zeilen) {
        if (a.programm != programm)
            continue;
        const Schluessel s = Schluessel::von(a, db.teil());
        const QString schluessel = s.alsText();
        const QStringList frueher = bekannteZeilen.values(s.zeile());
        if (frueher.isEmpty()) {
            if (GSM_SendQueueCount() >= SMS_QUEUE_CAPACITY) {
                b.voll = true;
                break;
            }
            if (GSM_SendSMS(a.satz, schluessel))
                ++b.bewegt;
            else
                qCWarning(lcDecoding) << "forward not taken by the send queue:" << a.satz;
            platform::killPoint(platform::kill::kForwardQueued);
        } else if (!frueher.contains(schluessel)) {
            // Queued before under another form: from now on known by this
            // database's own as well, whatever becomes of that one.
            b.behalten << schluessel;
        }
        // The earlier forms that are this database's own give way to its
        // own key; another database's stay with that database (a copy of
        // this one may still hold the row).
        QStringList eigeneFruehere;
        for (const QString &k : frueher)
            if (k != schluessel && db.eigen(Schluessel::lesen(k)->datenbank))
                eigeneFruehere << k;
        // A row goes only once the send queue's file holds what it was
        // queued as: what only memory holds would be lost with the program.
        if (!GSM_SendQueueInFile()) {
            b.nichtInDerDatei = true;
            continue;
        }
        if (!Ausgang_Entfernen(a.id)) {
            if (!b.verweigert)
                b.verweigert = DB_LetzterFehler();
            b.loslassen << eigeneFruehere;
            continue;
        }
        platform::killPoint(platform::kill::kOutboxRowDeleted);
        b.loslassen << schluessel << eigeneFruehere;
    }
    return b;
}

}  // namespace

int Weiterleitungen_Einreihen() {
    Weg &w = weg();
    if (w.nachricht)
        return 0;  // inside a message's transaction: after its commit
    if (GSM_FolderElsewhere())
        return 0;  // the rows wait for the program that has the send queue
    const QByteArray datei = offeneDatei();
    w.datei = datei;
    w.rest = true;
    w.pause = kAusgangPause;
    w.freiPause = kAusgangPause;
    if (datei.isEmpty())
        return 0;  // moved once a database is open

    // Tried again and again while it fails: a lock makes it wait, not the
    // window, and a lasting failure is told once (meldeStoerung).
    const DbOhneWarten ohneWarten(dbMain());
    const DbOhneLog ohneLog;
    const DbFehlerWache wache;
    const AusgangsAnspruch anspruch = anspruchJetzt();
    // Only a program that can send claims rows; one that cannot keeps the
    // rows of the records its send queue holds.
    w.sendbereit = sendbereit();
    std::optional<QList<AusgangsSatz>> zeilen = beanspruche(
        anspruch, w.sendbereit ? AusgangsUmfang::Frei : AusgangsUmfang::NurEigene, datei, wache);
    if (!zeilen)
        return 0;
    const OffeneDatenbank db{Empfang_Kennung(), pfadTeil(datei)};
    const GsmSendKeys bekannt = GSM_SendKeys();
    const QMultiHash<QString, QString> bekannteZeilen = schluesselJeZeile(bekannt);
    const bool freigegeben =
        w.sendbereit || gibFrei(*zeilen, anspruch.programm, db, bekannteZeilen, datei, wache);
    const QSet<QString> vorhanden = vorhandeneZeilen(*zeilen, db, anspruch.programm);
    Bewegung b = reiheEigeneEin(*zeilen, anspruch.programm, db, bekannteZeilen);

    b.loslassen << ohneZeile(bekannt, db, vorhanden);
    nichtOffene(bekannt, db, b.loslassen, b.behalten);
    for (const QString &k : std::as_const(b.loslassen))
        b.behalten.removeAll(k);
    GSM_KeepSendKeys(b.behalten);
    GSM_LetSendKeysGo(b.loslassen);

    if (b.verweigert)
        meldeStoerung(Stoerung::Loeschen, *b.verweigert, datei);
    else if (freigegeben)
        stoerungVorbei();
    w.rest = b.voll || b.nichtInDerDatei || b.verweigert.has_value() || !freigegeben;
    return b.bewegt;
}

namespace {

// Whether the outbox holds rows free to this program, through the claims'
// index alone. A lock another program holds counts as none: the next look
// comes after kAusgangPause calls. Any other failure counts as rows, so that
// the move tells it.
bool freieZeilen() {
    const DbOhneWarten ohneWarten(dbMain());
    const DbOhneLog ohneLog;
    const DbFehlerWache wache;
    const std::optional<bool> frei =
        Ausgang_FreieDa(platform::now().addDays(-kAnspruchVerfaelltNachTagen));
    if (frei)
        return *frei;
    return wache.erster().art != DbFehlerart::Gesperrt;
}

}  // namespace

void Weiterleitungen_Nachsehen() {
    Weg &w = weg();
    if (GSM_FolderElsewhere())
        return;
    const QByteArray datei = offeneDatei();
    if (datei.isEmpty()) {
        // Rows left wait for a database; the one opened next is moved.
        w.datei.clear();
        return;
    }
    // A modem that has come to run (or stopped) changes what is this
    // program's to move.
    if (datei != w.datei || sendbereit() != w.sendbereit || (w.rest && --w.pause <= 0)) {
        Weiterleitungen_Einreihen();
        return;
    }
    // Rows free to a program that can send appear without a sign here:
    // another office gives its rows free or writes its forwards claimed by
    // none, a claim lapses.
    if (w.sendbereit && --w.freiPause <= 0) {
        w.freiPause = kAusgangPause;
        if (freieZeilen())
            Weiterleitungen_Einreihen();
    }
}

void Weiterleitungsweg_SetSendbereit(std::function<bool()> frage) {
    sendbereitFrage() = std::move(frage);
}

void Weiterleitungsweg_Zuruecksetzen() {
    Weg &w = weg();
    const std::optional<WeiterleitungenDerNachricht> nachricht = w.nachricht;
    w = Weg();
    w.nachricht = nachricht;  // a message being stored keeps its forwards
}

// --- the driver's check ------------------------------------------------------------

bool Nachricht_Gespeichert(const QString &schluessel) {
    return dbMain().isOpen() && Empfang_Bekannt(schluessel);
}

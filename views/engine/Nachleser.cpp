#include "views/engine/Nachleser.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "sitedb/Schema.h"
#include "views/engine/EngineLog.h"

namespace views {

namespace {

constexpr int kBlock = 128;

// The tests' decision when a part is handed over (Lesekopf::setTeilungFuerTests).
std::mutex s_teilungMutex;
Lesekopf::Teilung s_teilung;
std::atomic<bool> s_mitTeilung{false};

// Index of the row equal to `anker` nearest to `erwartet`; -1 for none.
int naechster(const std::vector<Tabellenzeile> &zeilen, const Tabellenzeile &anker, int erwartet) {
    int bester = -1;
    for (int i = 0; i < static_cast<int>(zeilen.size()); ++i)
        if (zeilen[static_cast<size_t>(i)] == anker &&
            (bester < 0 || std::abs(i - erwartet) < std::abs(bester - erwartet)))
            bester = i;
    return bester;
}

}  // namespace

QString ohneReihenfolge(const QString &sql) {
    // Text in quotes and in brackets is blanked out: what is left is the
    // outermost level.
    QString aussen = sql;
    QChar bis;
    int tiefe = 0;
    for (int i = 0; i < aussen.size(); ++i) {
        const QChar c = aussen.at(i);
        if (!bis.isNull()) {
            if (c == bis)
                bis = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            bis = c;
        } else if (c == QLatin1Char('[')) {
            bis = QLatin1Char(']');
        } else if (c == QLatin1Char('(')) {
            ++tiefe;
        } else if (c == QLatin1Char(')')) {
            --tiefe;
        } else if (tiefe == 0) {
            continue;
        }
        aussen[i] = QLatin1Char(' ');
    }
    static const QRegularExpression reihenfolge(QStringLiteral("\\bORDER\\s+BY\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression danach(QStringLiteral("\\b(LIMIT|OFFSET)\\b|--|/\\*"),
                                           QRegularExpression::CaseInsensitiveOption);
    qsizetype letzte = -1;
    for (auto it = reihenfolge.globalMatch(aussen); it.hasNext();)
        letzte = it.next().capturedStart();
    if (letzte < 0 || danach.match(aussen, letzte).hasMatch())
        return sql;
    return sql.left(letzte);
}

void Lesekopf::setTeilungFuerTests(Teilung teilung) {
    const std::lock_guard<std::mutex> sperre(s_teilungMutex);
    s_mitTeilung = static_cast<bool>(teilung);
    s_teilung = std::move(teilung);
}

void Lesekopf::loslassen() {
    if (!m_q)
        return;
    m_q->finish();
    m_q.reset();
}

bool Lesekopf::starte(const Leseauftrag &a, int offset, Lieferung &l,
                      const Abbruch &abgebrochen) {
    loslassen();
    QVariantList werte;
    QStringList fehlend;
    const QString text = a.sql.positional(&werte, &fehlend);
    if (!fehlend.isEmpty()) {
        l.ok = false;
        l.fehler = QStringLiteral("no value for :%1").arg(fehlend.join(QStringLiteral(", :")));
        qCWarning(lcEngine) << l.fehler;
        return false;
    }
    werte << offset;
    m_gestartet.start();
    auto q = std::make_unique<QSqlQuery>(m_db);
    q->setForwardOnly(true);
    ++l.laeufe;
    bool ok = false;
    {
        // A query broken off (its rows wanted no more) is no failure to log.
        const DbOhneLog still;
        ok = SqlAusfuehren(*q, text + QStringLiteral(" LIMIT -1 OFFSET ?"), werte);
    }
    if (!ok) {
        const DbFehler fehler = DB_Fehler(*q);
        l.ok = false;
        l.fehler = fehler.meldung();
        l.voruebergehend = fehler.voruebergehend();
        l.gesperrt = fehler.art == DbFehlerart::Gesperrt;
        if (!(abgebrochen && abgebrochen()))
            qCWarning(lcEngine) << "view query failed:" << l.fehler << text;
        return false;
    }
    m_felder.clear();
    const QSqlRecord rec = q->record();
    for (int i = 0; i < rec.count(); ++i)
        m_felder << rec.fieldName(i);
    m_q = std::move(q);
    m_stand = a.stand;
    m_pos = offset;
    return true;
}

bool Lesekopf::naechste(Tabellenzeile &z, Lieferung &l, const Abbruch &abgebrochen) {
    if (!m_q)
        return false;
    if (!m_q->next()) {
        if (m_q->lastError().isValid() && !(abgebrochen && abgebrochen())) {
            const DbFehler fehler = DB_Fehler(*m_q);
            l.ok = false;
            l.fehler = fehler.meldung();
            l.voruebergehend = fehler.voruebergehend();
            l.gesperrt = fehler.art == DbFehlerart::Gesperrt;
            qCWarning(lcEngine) << "reading the view's rows stopped:" << l.fehler;
        }
        // The statement is done: the connection holds no read from here on.
        loslassen();
        return false;
    }
    const int n = static_cast<int>(m_felder.size());
    z.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        z[static_cast<size_t>(i)] = m_q->value(i);
    ++m_pos;
    return true;
}

Lesekopf::Platz Lesekopf::findePlatz(const Leseauftrag &a, Lieferung &l,
                                     const Abbruch &abgebrochen, qint64 &bisErsteMs) {
    // Unless rows came or went above it, the last row read comes first;
    // otherwise it is looked for around its old place.
    const int start = a.ab;
    int von = start - 1;
    int weite = 0;
    for (int versuch = 0; versuch < 3; ++versuch) {
        if (!starte(a, von, l, abgebrochen))
            return Platz::Fehler;
        std::vector<Tabellenzeile> fenster;
        Tabellenzeile z;
        const int laenge = a.anzahl + 2 * weite + 1;
        while (static_cast<int>(fenster.size()) < laenge && naechste(z, l, abgebrochen))
            fenster.push_back(std::move(z));
        if (abgebrochen && abgebrochen())
            return Platz::Abgebrochen;
        if (!l.fehler.isEmpty())
            return Platz::Fehler;
        const int i = naechster(fenster, *a.anker, start - 1 - von);
        if (i >= 0) {
            bisErsteMs = m_gestartet.elapsed();
            // The rows after the last row read follow on in the table from
            // row `start` on.
            m_pos = start + static_cast<int>(fenster.size()) - (i + 1);
            for (size_t k = static_cast<size_t>(i) + 1; k < fenster.size(); ++k)
                l.zeilen.push_back(std::move(fenster[k]));
            return Platz::Gefunden;
        }
        if (von == 0 && !m_q)
            break;
        weite = versuch == 0 ? 4 * kBlock : 32 * kBlock;
        von = std::max(0, start - 1 - weite);
    }
    return Platz::Verloren;
}

void Lesekopf::zaehle(const Leseauftrag &a, const Teil &teil) {
    loslassen();
    Lieferung l;
    l.stand = a.stand;
    l.letzte = true;
    l.zaehlung = true;
    QVariantList werte;
    QStringList fehlend;
    const QString text = a.sql.positional(&werte, &fehlend);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    ++l.laeufe;
    if (!fehlend.isEmpty()) {
        l.ok = false;
        l.fehler = QStringLiteral("no value for :%1").arg(fehlend.join(QStringLiteral(", :")));
    } else if (!SqlAusfuehren(
                   q, QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(ohneReihenfolge(text)),
                   werte) ||
               !q.next()) {
        l.ok = false;
        l.fehler = DB_Fehler(q).meldung();
        qCWarning(lcEngine) << "the view's rows were not counted:" << l.fehler;
    } else {
        l.anzahl = q.value(0).toLongLong();
    }
    q.finish();
    teil(std::move(l));
}

class Lesekopf::Abgabe {
public:
    Abgabe(const Leseauftrag &a, const Teil &teil) : m_stand(a.stand), m_teil(teil) {
        l.stand = a.stand;
        l.ab = a.ab;
        m_uhr.start();
    }
    // Hands the rows read since the last part over, with `felder`; the
    // next part follows on after them.
    void gib(bool letzte, const QStringList &felder) {
        l.felder = felder;
        l.letzte = letzte;
        const int naechsteAb = l.ab + static_cast<int>(l.zeilen.size());
        m_teil(std::move(l));
        l = Lieferung();
        l.stand = m_stand;
        l.ab = naechsteAb;
        m_letzterTeil = m_uhr.elapsed();
    }
    // The rows read are due to be handed over.
    bool faellig() const {
        if (s_mitTeilung) {
            Teilung teilung;
            {
                const std::lock_guard<std::mutex> sperre(s_teilungMutex);
                teilung = s_teilung;
            }
            if (teilung)
                return teilung(l);
        }
        return m_uhr.elapsed() - m_letzterTeil >= kTeilMs;
    }
    // Time since the job began.
    qint64 ms() const { return m_uhr.elapsed(); }

    // The part on its way.
    Lieferung l;

private:
    const quint64 m_stand;
    const Teil &m_teil;
    QElapsedTimer m_uhr;
    qint64 m_letzterTeil = 0;
};

void Lesekopf::lies(const Leseauftrag &a, bool halten, const Teil &teil,
                    const Abbruch &abgebrochen) {
    if (a.zaehlen) {
        zaehle(a, teil);
        return;
    }
    Abgabe abgabe(a, teil);
    Anlauf anlauf;
    switch (stelleAuf(a, abgabe.l, abgebrochen, anlauf)) {
    case Platz::Abgebrochen:
        loslassen();
        return;
    case Platz::Fehler:
        abgabe.gib(true, m_felder);
        return;
    case Platz::Ende:
        abgabe.l.ende = true;
        abgabe.l.ab = m_pos;
        abgabe.gib(true, m_felder);
        return;
    case Platz::Gefunden:
    case Platz::Verloren:
        break;
    }
    // Unless the query ended within the rows read to find the place.
    if (m_q)
        liesZeilen(a, halten, anlauf, abgabe, abgebrochen);
    if (abgebrochen && abgebrochen()) {
        loslassen();
        return;
    }
    // A statement that failed is done as well, but the query goes on.
    abgabe.l.ende = !m_q && abgabe.l.ok;
    if (!halten)
        loslassen();
    abgabe.gib(true, m_felder);
}

Lesekopf::Platz Lesekopf::stelleAuf(const Leseauftrag &a, Lieferung &l,
                                    const Abbruch &abgebrochen, Anlauf &anlauf) {
    anlauf.fortgesetzt =
        m_q && m_stand == a.stand && m_pos <= a.ab && a.ab - m_pos <= kUeberspringen;
    const Platz fort = anlauf.fortgesetzt ? fahreFort(a, l, abgebrochen) : Platz::Verloren;
    if (abgebrochen && abgebrochen())
        return Platz::Abgebrochen;
    if (anlauf.fortgesetzt)
        return fort;
    const Platz platz =
        a.anker ? findePlatz(a, l, abgebrochen, anlauf.bisErsteMs) : Platz::Verloren;
    if (platz != Platz::Verloren)
        return platz;
    if (a.anker)
        qCInfo(lcEngine) << "last row read is gone; the rows go on from row" << a.ab;
    return starte(a, a.ab, l, abgebrochen) ? Platz::Gefunden : Platz::Fehler;
}

Lesekopf::Platz Lesekopf::fahreFort(const Leseauftrag &a, Lieferung &l,
                                    const Abbruch &abgebrochen) {
    // The rows between where the statement stands and the job's first row
    // are stepped over.
    Tabellenzeile z;
    while (m_pos < a.ab && naechste(z, l, abgebrochen)) {
    }
    if (m_pos >= a.ab)
        return Platz::Gefunden;
    // The query ended before the job's first row, or failed.
    return l.ok ? Platz::Ende : Platz::Fehler;
}

void Lesekopf::liesZeilen(const Leseauftrag &a, bool halten, Anlauf anlauf, Abgabe &abgabe,
                          const Abbruch &abgebrochen) {
    // Rows found with the place count among the job's.
    int gelesen = static_cast<int>(abgabe.l.zeilen.size());
    int bis = a.anzahl;
    qint64 vorausBisMs = 0;
    // A statement run anew that took long to its first row is read on for
    // as long again: running it once more would cost as much.
    const auto vorausPruefen = [&] {
        if (!anlauf.fortgesetzt && !halten && a.vorauslesen &&
            anlauf.bisErsteMs >= kCostlyMs) {
            bis = std::max(bis, kReadAhead);
            vorausBisMs = abgabe.ms() + anlauf.bisErsteMs;
        }
    };
    if (anlauf.bisErsteMs >= 0)
        vorausPruefen();
    Tabellenzeile z;
    while (gelesen < bis) {
        if (vorausBisMs > 0 && gelesen >= a.anzahl && abgabe.ms() >= vorausBisMs)
            break;
        if (!naechste(z, abgabe.l, abgebrochen))
            break;
        if (anlauf.bisErsteMs < 0) {
            anlauf.bisErsteMs = m_gestartet.elapsed();
            vorausPruefen();
        }
        abgabe.l.zeilen.push_back(std::move(z));
        ++gelesen;
        if (abgabe.faellig())
            abgabe.gib(false, m_felder);
    }
}

Nachleser::Nachleser(const EigeneVerbindung::Ziel &ziel, Empfang empfang, int warteMs)
    : m_ziel(ziel), m_empfang(std::move(empfang)), m_warteMs(std::max(0, warteMs)) {
    m_faden = std::thread([this] { lauf(); });
}

Nachleser::~Nachleser() {
    {
        const std::lock_guard<std::mutex> sperre(m_mutex);
        m_beenden = true;
    }
    m_wach.notify_all();
    m_faden.join();
}

void Nachleser::auftrag(Leseauftrag a) {
    {
        const std::lock_guard<std::mutex> sperre(m_mutex);
        m_auftrag = std::move(a);
    }
    m_wach.notify_all();
}

void Nachleser::vergiss(quint64 stand) {
    {
        const std::lock_guard<std::mutex> sperre(m_mutex);
        m_gueltigAb = stand;
        if (m_auftrag && m_auftrag->stand < stand)
            m_auftrag.reset();
    }
    m_wach.notify_all();
}

void Nachleser::uhrVorstellen(int ms) {
    {
        const std::lock_guard<std::mutex> sperre(m_mutex);
        m_vorgestellt += ms;
    }
    m_wach.notify_all();
}

int Nachleser::fortschritt(void *selbst) {
    // Called by SQLite on the reader's thread while a statement runs: a
    // query for rows no longer wanted is broken off.
    return static_cast<const Nachleser *>(selbst)->abzubrechen() ? 1 : 0;
}

int Nachleser::gesperrt(void *selbst, int versuche) {
    // Called by SQLite on the reader's thread while another connection
    // holds a lock the statement needs (SQLite's own wait would not look
    // at the progress handler): the wait goes on in short steps for as
    // long as the table's connection waits, and ends at once when the rows
    // are wanted no more.
    auto *n = static_cast<Nachleser *>(selbst);
    if (versuche == 0)
        n->m_sperreSeit.start();
    const qint64 rest = n->m_warteMs - n->m_sperreSeit.elapsed();
    if (rest <= 0 || n->abzubrechen())
        return 0;
    std::unique_lock<std::mutex> sperre(n->m_mutex);
    n->m_wach.wait_for(sperre,
                       std::chrono::milliseconds(std::min<qint64>(rest, kSperreSchrittMs)),
                       [n] { return n->abzubrechen(); });
    return n->abzubrechen() ? 0 : 1;
}

bool Nachleser::verbinde(QString &fehler) {
    if (m_kopf)
        return true;
    const DbFehlerWache wache;
    // Setting the connection up reads the catalogue, which may wait for a
    // lock already.
    auto verbindung = std::make_unique<EigeneVerbindung>(m_ziel, DbZugriff::Lesen, [this](QSqlDatabase &neu) {
        if (sqlite3 *h = schema::nativeHandle(neu)) {
            sqlite3_progress_handler(h, 1000, &Nachleser::fortschritt, this);
            sqlite3_busy_handler(h, &Nachleser::gesperrt, this);
        }
    });
    QSqlDatabase db = verbindung->db();
    if (!verbindung->ok() || !schema::nativeHandle(db)) {
        fehler = wache.erster().vorhanden()
                     ? wache.erster().meldung()
                     : QStringLiteral("Die Datenbank %1 lässt sich nicht öffnen.").arg(m_ziel.datei);
        qCWarning(lcEngine) << "the reader's connection was not opened:" << fehler;
        return false;
    }
    m_verbindung = std::move(verbindung);
    m_kopf = std::make_unique<Lesekopf>(db);
    return true;
}

void Nachleser::trenne() {
    if (!m_kopf)
        return;
    m_kopf.reset();
    {
        QSqlDatabase db = m_verbindung->db();
        if (sqlite3 *h = schema::nativeHandle(db)) {
            sqlite3_progress_handler(h, 0, nullptr, nullptr);
            sqlite3_busy_handler(h, nullptr, nullptr);
        }
    }
    m_verbindung.reset();
}

void Nachleser::lauf() {
    // The connection of this thread (m_verbindung): made, used and closed
    // here only; made when a job comes and there is none.
    QElapsedTimer seitAuftrag;
    seitAuftrag.start();
    const auto haelt = [this] { return m_kopf && m_kopf->haelt(); };
    for (;;) {
        std::optional<Leseauftrag> a;
        {
            std::unique_lock<std::mutex> sperre(m_mutex);
            const auto bereit = [&] {
                return m_beenden || m_auftrag || (haelt() && m_kopf->stand() < m_gueltigAb);
            };
            bool loslassen = false;
            if (!haelt()) {
                m_wach.wait(sperre, bereit);
            } else {
                // Nobody asked for more rows for a while: the read ends.
                while (!bereit() && !loslassen) {
                    const qint64 rest = kHaltenMs - seitAuftrag.elapsed() - m_vorgestellt;
                    loslassen = rest <= 0;
                    if (!loslassen)
                        m_wach.wait_for(sperre, std::chrono::milliseconds(rest));
                }
            }
            if (m_beenden)
                break;
            if (loslassen) {
                sperre.unlock();
                m_kopf->loslassen();
                continue;
            }
            a = std::exchange(m_auftrag, std::nullopt);
            if (a) {
                seitAuftrag.start();
                m_vorgestellt = 0;
            }
        }
        if (!a || a->stand < m_gueltigAb) {
            if (m_kopf)
                m_kopf->loslassen();
            continue;
        }
        m_laufend = a->stand;
        const auto scheitern = [&](const QString &fehler) {
            Lieferung l;
            l.stand = a->stand;
            l.ok = false;
            l.letzte = true;
            l.zaehlung = a->zaehlen;
            l.fehler = fehler;
            m_empfang(std::move(l));
        };
        QString fehler;
        if (!verbinde(fehler)) {
            scheitern(fehler);
            continue;
        }
        // A read kept open keeps writers out unless the log is a WAL.
        bool wal = false;
        {
            QSqlQuery q(m_verbindung->db());
            if (!SqlAusfuehren(q, QStringLiteral("PRAGMA journal_mode")) || !q.next()) {
                if (!abzubrechen())
                    scheitern(DB_Fehler(q).meldung());
                continue;
            }
            wal = q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        }
        const quint64 stand = a->stand;
        m_kopf->lies(*a, wal, m_empfang, [this, stand] { return m_beenden || stand < m_gueltigAb; });
    }
    trenne();
}

}  // namespace views

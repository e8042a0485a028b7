#include "views/engine/Nachleser.h"

#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "sitedb/Schema.h"
#include "views/engine/EngineLog.h"

namespace views {

namespace {

constexpr int kBlock = 128;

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

void Lesekopf::loslassen() {
    if (!m_q)
        return;
    m_q->finish();
    m_q.reset();
}

bool Lesekopf::starte(const Leseauftrag &a, int offset, Lieferung &l) {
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
    if (!SqlAusfuehren(*q, text + QStringLiteral(" LIMIT -1 OFFSET ?"), werte)) {
        l.ok = false;
        l.fehler = DB_Fehler(q->lastError()).meldung();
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

bool Lesekopf::naechste(Tabellenzeile &z, Lieferung &l, const std::function<bool()> &abgebrochen) {
    if (!m_q)
        return false;
    if (!m_q->next()) {
        const QSqlError e = m_q->lastError();
        if (e.isValid() && !(abgebrochen && abgebrochen())) {
            l.fehler = DB_Fehler(e).meldung();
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
                                     const std::function<bool()> &abgebrochen, qint64 &bisErsteMs) {
    // Unless rows came or went above it, the last row read comes first;
    // otherwise it is looked for around its old place.
    const int start = a.ab;
    int von = start - 1;
    int weite = 0;
    for (int versuch = 0; versuch < 3; ++versuch) {
        if (!starte(a, von, l))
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

void Lesekopf::lies(const Leseauftrag &a, bool halten,
                    const std::function<void(Lieferung &&)> &teil,
                    const std::function<bool()> &abgebrochen) {
    const auto ab = [&] { return abgebrochen && abgebrochen(); };
    QElapsedTimer uhr;
    uhr.start();
    qint64 letzterTeil = 0;
    Lieferung l;
    l.stand = a.stand;
    int gelesen = 0;  // rows of the job read so far, handed over or not
    const auto abgeben = [&](bool letzte) {
        l.felder = m_felder;
        l.letzte = letzte;
        teil(std::move(l));
        l = Lieferung();
        l.stand = a.stand;
        letzterTeil = uhr.elapsed();
    };
    const auto fertig = [&] {
        l.ende = !m_q;
        if (!halten)
            loslassen();
        abgeben(true);
    };

    // Time from the statement's start to the first row the job reads: a
    // statement run anew for a costly query is read on in the same run.
    qint64 bisErsteMs = -1;
    const bool fortsetzen = m_q && m_stand == a.stand && m_pos == a.ab;
    if (!fortsetzen) {
        const Platz platz = a.anker ? findePlatz(a, l, abgebrochen, bisErsteMs) : Platz::Verloren;
        if (platz == Platz::Abgebrochen)
            return;
        if (platz == Platz::Fehler) {
            abgeben(true);
            return;
        }
        if (platz == Platz::Gefunden) {
            gelesen = static_cast<int>(l.zeilen.size());
        } else {
            if (a.anker)
                qCInfo(lcEngine) << "last row read is gone; the rows go on from row" << a.ab;
            if (!starte(a, a.ab, l)) {
                abgeben(true);
                return;
            }
        }
    }
    if (!m_q) {
        // The query ended within the rows read to find the place.
        fertig();
        return;
    }

    int bis = a.anzahl;
    qint64 vorausBisMs = 0;
    // A statement run anew that took long to its first row is read on for
    // as long again: running it once more would cost as much.
    const auto vorausPruefen = [&] {
        if (!fortsetzen && !halten && a.vorauslesen && bisErsteMs >= kCostlyMs) {
            bis = std::max(bis, kReadAhead);
            vorausBisMs = uhr.elapsed() + bisErsteMs;
        }
    };
    if (bisErsteMs >= 0)
        vorausPruefen();
    Tabellenzeile z;
    while (gelesen < bis) {
        if (vorausBisMs > 0 && gelesen >= a.anzahl && uhr.elapsed() >= vorausBisMs)
            break;
        if (!naechste(z, l, abgebrochen))
            break;
        if (bisErsteMs < 0) {
            bisErsteMs = m_gestartet.elapsed();
            vorausPruefen();
        }
        l.zeilen.push_back(std::move(z));
        ++gelesen;
        if (uhr.elapsed() - letzterTeil >= kTeilMs)
            abgeben(false);
    }
    if (ab()) {
        loslassen();
        return;
    }
    fertig();
}

Nachleser::Nachleser(const EigeneVerbindung::Ziel &ziel, Empfang empfang)
    : m_ziel(ziel), m_empfang(std::move(empfang)) {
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

int Nachleser::fortschritt(void *selbst) {
    // Called by SQLite on the reader's thread while a statement runs: a
    // query for rows no longer wanted is broken off.
    const auto *n = static_cast<const Nachleser *>(selbst);
    return n->m_beenden || n->m_laufend < n->m_gueltigAb ? 1 : 0;
}

void Nachleser::lauf() {
    // The connection of this thread: made, used and closed here only.
    const EigeneVerbindung verbindung(m_ziel, DbZugriff::Lesen);
    QSqlDatabase db = verbindung.db();
    sqlite3 *h = verbindung.ok() ? schema::nativeHandle(db) : nullptr;
    if (h)
        sqlite3_progress_handler(h, 1000, &Nachleser::fortschritt, this);
    Lesekopf kopf(db);
    for (;;) {
        std::optional<Leseauftrag> a;
        {
            std::unique_lock<std::mutex> sperre(m_mutex);
            const auto bereit = [&] {
                return m_beenden || m_auftrag || (kopf.haelt() && kopf.stand() < m_gueltigAb);
            };
            if (!kopf.haelt()) {
                m_wach.wait(sperre, bereit);
            } else if (!m_wach.wait_for(sperre, std::chrono::milliseconds(kHaltenMs), bereit)) {
                // Nobody asked for more rows for a while: the read ends.
                sperre.unlock();
                kopf.loslassen();
                continue;
            }
            if (m_beenden)
                break;
            a = std::exchange(m_auftrag, std::nullopt);
        }
        if (!a || a->stand < m_gueltigAb) {
            kopf.loslassen();
            continue;
        }
        m_laufend = a->stand;
        if (!h) {
            Lieferung l;
            l.stand = a->stand;
            l.ok = false;
            l.letzte = true;
            l.fehler = QStringLiteral("no connection of its own to %1").arg(m_ziel.datei);
            m_empfang(std::move(l));
            continue;
        }
        // A read kept open keeps writers out unless the log is a WAL.
        bool wal = false;
        {
            QSqlQuery q(db);
            wal = SqlAusfuehren(q, QStringLiteral("PRAGMA journal_mode")) && q.next() &&
                  q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        }
        const quint64 stand = a->stand;
        kopf.lies(*a, wal, m_empfang, [this, stand] { return m_beenden || stand < m_gueltigAb; });
    }
    kopf.loslassen();
    if (h)
        sqlite3_progress_handler(h, 0, nullptr, nullptr);
}

}  // namespace views

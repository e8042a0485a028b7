// Decoding and storing received sensor messages, one per main-loop tick,
// against the bare writes of the same messages. The site has 200 sensors,
// each with a calibration file, a measuring point and a programming record;
// one of them is forwarded to a mobile. The site database already holds
// 1 000 000 raw readings and 1 000 000 point values. Three kinds of message,
// 5 000 of each (sensor n % 200, days and hours running on):
//   - two measurement blocks;
//   - a measurement and a statistics block;
//   - a measurement and an office-info block.
// The bare reference performs exactly the writes the measured road performs
// for each message: the database writes are captured beforehand (untimed)
// from SQLite's statement trace of that road on a copy of the site (every
// statement that writes, with the values it ran with: the decoder's, and on
// the whole receive step its receipt too) and replayed through the SQLite C
// API with each statement prepared once, the writes of a message in one
// transaction, on a connection set up as the program's (synchronous commit,
// WAL, or the rollback journal with CORVANE_BENCH_JOURNAL=rollback, see
// bench/BenchMain.h) to another copy of the same site. On the whole receive step the bare
// side also does to a file of its own what the step did to the receive
// queue's file: the same bytes with one plain write and a sync of the data
// (appended where the step appended, the whole file where it wrote it
// whole), or the file removed where the step removed it (the queue empty).
// Each message is measured
//   - through the decoder in one transaction ("Dekodiere"): what the receive
//     step does inside its transaction, without the receipt and the queue;
//   - or through the whole receive step ("Empfange_Naechste"): receipt looked
//     up, the message decoded in one transaction with its receipt, the record
//     taken from the receive queue's file;
// and right after it its bare writes, so that both meet the same load of the
// machine (reading what the queue's file got lies between the two, untimed). Wall clock (it waits on the disk). Counters in milliseconds: the
// median, 90th percentile and maximum of each, and the ratio of the medians
// ("ratio"), beside it the ratio of the medians of the thread's CPU time
// ("cpu_ratio", without the waits for the disk); with
// --benchmark_repetitions each repetition is a round of its own with its
// own ratios.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/Stoppuhr.h"
#include "sitedb/Netzlaufwerk.h"
#include "calibration/KonsFak.h"
#include "decoding/Dekodiere.h"
#include "decoding/MainLoop.h"
#include "decoding/Nachrichtenempfang.h"
#include "gsm/SmsQueue.h"
#include "gsm/Weiterleitung.h"
#include "platform/DateiState.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Schema.h"
#include "testsupport/FakeUi.h"
#include "testsupport/SensorMessages.h"

namespace {

constexpr int kSensoren = 200;
constexpr int kErsteSerial = 1001;
constexpr int kNachrichten = 5000;

enum class Art {
    ZweiMessungen,
    MessungStatistik,
    MessungOffice
};

// A measurement block of `serial` at day `tag` of March 2024, hh:mm: mains,
// range codes 1 and 1.
QString messblock(int serial, int index, int tag, int stunde, int minute) {
    testsupport::Messblock m;
    m.serial = testsupport::dezText(serial, 6);
    m.mwIndex = index;
    m.tag = tag;
    m.monat = 3;
    m.jahrCode = 34;
    m.stunde = stunde;
    m.minute = minute;
    m.flags = 0x85;
    m.dc1E = quint16(0x0FA0 + index % 50);
    m.ac1 = 0x0020;
    m.dc2E = 0x0100;
    m.ac2 = 0x0030;
    m.mikE = 0x01200;
    m.mikZ = 0x01000;
    m.dc1A = 0x0F00;
    m.dc2A = 0x00F0;
    m.mikA = 0x01100;
    return m.text();
}

QString statistikblock(int serial, int index, int tag) {
    testsupport::Statistikblock s;
    s.serial = testsupport::dezText(serial, 6);
    s.index = index & 0xFF;
    s.datum = testsupport::dezText(tag, 2) + QStringLiteral("0324");
    s.rstPwr = 1;
    s.pwrFunk = 0x0123;
    s.pwrBase = 0x0456;
    s.pwrMess = 0x0789;
    s.rtc = 3;
    s.dcfOk = 5;
    s.funkOk = 7;
    s.funkIrMed = 0x20;
    s.batterie = 0x3A00;
    s.temperatur = 0x40;
    s.modus = 0x08;
    return s.mitAnhang();
}

QString officeblock(int serial, int n) {
    testsupport::OfficeInfoblock o;
    o.serial = testsupport::dezText(serial, 6);
    o.ziele[0].ziffern = QStringLiteral("491720000");
    o.mobile[0].ziffern = QStringLiteral("4917199") + testsupport::dezText(n % 100000, 5);
    o.messzeiten = {QStringLiteral("0600"), QStringLiteral("1800")};
    o.funkzeiten = {QStringLiteral("0700")};
    o.sendezeiten = {QStringLiteral("0800")};
    return o.text();
}

// The receive records of `art`, as the receive queue holds them, with the
// time stamps of the service centre running on.
std::vector<QString> nachrichten(Art art) {
    std::vector<QString> n;
    n.reserve(kNachrichten);
    const QDateTime gesendet(QDate(2024, 3, 1), QTime(0, 0));
    for (int i = 0; i < kNachrichten; ++i) {
        const int serial = kErsteSerial + i % kSensoren;
        const int runde = i / kSensoren;
        const int tag = 1 + runde % 28;
        const int stunde = (runde / 28) % 12 * 2;
        QString bloecke = messblock(serial, 2 * runde, tag, stunde, 15);
        switch (art) {
        case Art::ZweiMessungen:
            bloecke += messblock(serial, 2 * runde + 1, tag, stunde + 1, 15);
            break;
        case Art::MessungStatistik: bloecke += statistikblock(serial, runde, tag); break;
        case Art::MessungOffice: bloecke += officeblock(serial, i); break;
        }
        n.push_back(QStringLiteral("491711234567,02") + bloecke + QLatin1Char(',') +
                    gesendet.addSecs(60 * i).toString(QStringLiteral("yyMMddHHmmss")) +
                    QStringLiteral(",text"));
    }
    return n;
}

bool ausfuehren(const QString &sql) {
    QSqlQuery q(dbMain());
    return q.exec(sql);
}

bool schreibeKalibrierungen() {
    for (int i = 0; i < kSensoren; ++i) {
        KonsFak_Clear();
        for (int z = 1; z <= 30; ++z)
            KonsFakDaten.KonsFak_Tab.setze(z, 0);
        KonsFakDaten.KonsFak_Tab.setze(KF_Kanal1_Faktor + 1, 10000);
        KonsFakDaten.KonsFak_Tab.setze(KF_Kanal2_Faktor + 1, 10000);
        KonsFakDaten.KonsFak_Tab.setze(KF_Mikro_Faktor, 50000);
        KonsFakDaten.KonsFak_Tab.setze(KF_Batterie_Faktor, 1370);
        KonsFakDaten.KonsFak_Tab.setze(KF_Temperatur_Faktor, 2771);
        if (!Schreibe_KonsFak(kErsteSerial + i, Programm.sKonsfakPfad, false))
            return false;
    }
    return true;
}

bool legeStammdatenAn() {
    bool ok = ausfuehren(QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Nord')")) &&
              ausfuehren(QStringLiteral("INSERT INTO Schutzobjekte (E_ID, Name) VALUES (1, 'L1')"));
    QSqlQuery s(dbMain()), p(dbMain()), d(dbMain()), g(dbMain());
    ok = ok &&
         s.prepare(QStringLiteral(
             "INSERT INTO Sensoren (Serial, Telefon, Netz) VALUES (?, '491711234567', -1)")) &&
         p.prepare(
             QStringLiteral("INSERT INTO Messpunkte (SO_ID, Nummer, Typ) VALUES (1, ?, 'P')")) &&
         d.prepare(QStringLiteral("INSERT INTO MP_DFU (VL_ID, MP_ID, Kan1F, Kan2F, MikF) VALUES "
                                  "(?, ?, 100000, 100000, 1)")) &&
         g.prepare(QStringLiteral("INSERT INTO VL_PGM (VL_ID, RegMode) VALUES (?, 0)"));
    for (int i = 0; ok && i < kSensoren; ++i) {
        s.addBindValue(kErsteSerial + i);
        p.addBindValue(QString::number(i + 1));
        d.addBindValue(i + 1);
        d.addBindValue(i + 1);
        g.addBindValue(i + 1);
        ok = s.exec() && p.exec() && d.exec() && g.exec();
    }
    return ok;
}

// The site database with its 200 sensors, points, assignments and
// programming records, and the million readings and point values that came
// before.
bool bereiteDatenbankVor(const QString &pfad) {
    Programm.sDBPath = pfad;
    if (!schema::createStartDatabase(Programm.sDBPath) || !Oeffne_Datenbank())
        return false;
    DbTransaktion t(dbMain());
    bool ok = legeStammdatenAn();
    ok = ok &&
         ausfuehren(QStringLiteral(
             "INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, DC2E, DC1A, DC2A, AC1, AC2, MikE, "
             "MikA, MikZ, Modus, Netz, MWIndex) "
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
             "SELECT i % 200 + 1, strftime('%Y-%m-%d %H:%M:%S', '2014-01-01', '+' || (i * 300) || "
             "' seconds'), i, i, i, i, 10, 10, 5, 5, 100, 133, -1, i % 32768 FROM n")) &&
         ausfuehren(QStringLiteral(
             "INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kan1E, Kan1A, Kan2E, Kan2A) "
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
             "SELECT i % 200 + 1, strftime('%Y-%m-%d %H:%M:%S', '2014-01-01', '+' || (i * 300) || "
             "' seconds'), 2, i, i, i, i FROM n"));
    ok = ok && t.commit() && ausfuehren(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    DB_Schliessen();
    return ok;
}

// The site made once per run (folder, calibration files, database), copied
// for each benchmark.
struct Vorlage {
    QTemporaryDir dir;
    bool ok = false;
    QString db() const { return dir.filePath(QStringLiteral("vorlage.mdb")); }
    QString konsfak() const { return dir.filePath(QStringLiteral("Konsfak")); }
};

const Vorlage &vorlage() {
    static const std::unique_ptr<Vorlage> v = [] {
        auto neu = std::make_unique<Vorlage>();
        Programm.sKonsfakPfad = neu->konsfak();
        QDir().mkpath(Programm.sKonsfakPfad);
        neu->ok = schreibeKalibrierungen() && bereiteDatenbankVor(neu->db());
        return neu;
    }();
    return *v;
}

// A copy of the site as a running installation has it: the program and
// settings folder, the calibration files, the site database open as dbMain,
// one sensor forwarded, the settings file written long before the messages
// come (a file changed in the last seconds is read again at every use, as
// its time may not yet show a further change). Every box is answered with
// OK; a message means a block was not stored as it should have been.
struct Standort {
    QTemporaryDir dir;
    testsupport::ScopedFakeUi ui;
    bool ok = false;

    Standort() {
        ui.setDefaultAnswer(platform::ID_OK);
        const Vorlage &v = vorlage();
        Programm.sAppPath = dir.path() + QLatin1Char('/');
        Programm.sKonsfakPfad = v.konsfak();
        Programm.sDBPath = dir.filePath(QStringLiteral("corvane.mdb"));
        GSM_LoadQueues();
        QFile ini(Weiterleitung_Datei());
        ok = v.ok && QFile::copy(v.db(), Programm.sDBPath) && Oeffne_Datenbank() &&
             Weiterleitung_Schreiben(1, kErsteSerial, QStringLiteral("01711234567")) &&
             ini.open(QIODevice::ReadWrite) &&
             ini.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                             QFileDevice::FileModificationTime);
    }
    ~Standort() {
        DB_Schliessen();
        Programm.sAppPath.clear();
        Programm.sKonsfakPfad.clear();
        GSM_LoadQueues();
    }
    // The forwarded sensor's SMS leave the send queue as the modem would
    // send them.
    static void versende() {
        while (GSM_SendQueueCount() > 0)
            GSM_RemoveSendSlot(1);
    }
};

// The decoder in one transaction, as the receive step runs it (a message
// is a round of its own for the files it reads).
void dekodiere(const QString &nachricht) {
    platform::neueDateiRunde();
    DbTransaktion t(dbMain());
    Dekodiere_SDU(MainLoop::decoderText(nachricht));
    t.commit();
}

// --- the writes of the decoder ------------------------------------------------

// A value a statement ran with, and the parameter it was bound to.
struct Wert {
    int stelle = 0;
    int art = SQLITE_NULL;
    sqlite3_int64 ganz = 0;
    double reell = 0;
    std::string bytes;
};

// One writing statement: its text with parameters, and their values.
struct Schreiben {
    std::string sql;
    std::vector<Wert> werte;
};

// The writes of each message, in order.
using Mitschnitt = std::vector<std::vector<Schreiben>>;

bool leseText(const char *&p, std::string &text) {
    ++p;
    while (*p) {
        if (*p == '\'' && p[1] == '\'') {
            text += '\'';
            p += 2;
        } else if (*p == '\'') {
            ++p;
            return true;
        } else {
            text += *p++;
        }
    }
    return false;
}

// Reads at `p` a bound value as sqlite3_expanded_sql writes it: NULL, a
// number, a text in quotes or a blob x'...'.
bool leseLiteral(const char *&p, Wert &w) {
    if (std::strncmp(p, "NULL", 4) == 0) {
        w.art = SQLITE_NULL;
        p += 4;
        return true;
    }
    if (*p == '\'') {
        w.art = SQLITE_TEXT;
        return leseText(p, w.bytes);
    }
    if ((*p == 'x' || *p == 'X') && p[1] == '\'') {
        ++p;
        std::string hex;
        if (!leseText(p, hex))
            return false;
        w.art = SQLITE_BLOB;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            w.bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        return true;
    }
    std::string zahl;
    while (*p && std::strchr("+-0123456789.eEInf", *p))
        zahl += *p++;
    if (zahl.empty())
        return false;
    if (zahl.find_first_of(".eEI") != std::string::npos) {
        w.art = SQLITE_FLOAT;
        w.reell = std::strtod(zahl.c_str(), nullptr);
    } else {
        w.art = SQLITE_INTEGER;
        w.ganz = std::strtoll(zahl.c_str(), nullptr, 10);
    }
    return true;
}

bool istNamensteil(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The values of the statement `stmt` from its text with parameters and its
// expanded text, where each parameter is replaced by its value.
bool zerlege(sqlite3_stmt *stmt, const char *vorlage, const char *erweitert, Schreiben &s) {
    s.sql = vorlage;
    const char *v = vorlage;
    const char *e = erweitert;
    char anfuehrung = 0;
    int hoechste = 0;
    while (*v) {
        const bool parameter =
            !anfuehrung && (*v == '?' || (std::strchr(":@$", *v) && istNamensteil(v[1])));
        if (!parameter) {
            if (*v != *e)
                return false;
            if (anfuehrung && *v == anfuehrung)
                anfuehrung = 0;
            else if (!anfuehrung && (*v == '\'' || *v == '"'))
                anfuehrung = *v;
            ++v;
            ++e;
            continue;
        }
        const char *name = v++;
        while (istNamensteil(*v))
            ++v;
        const std::string token(name, size_t(v - name));
        Wert w;
        if (token == "?")
            w.stelle = hoechste + 1;
        else if (token[0] == '?')
            w.stelle = std::atoi(token.c_str() + 1);
        else
            w.stelle = sqlite3_bind_parameter_index(stmt, token.c_str());
        hoechste = std::max(hoechste, w.stelle);
        if (w.stelle <= 0 || !leseLiteral(e, w))
            return false;
        s.werte.push_back(std::move(w));
    }
    return *e == 0;
}

// Where the statement trace writes: the writes of the message under way.
struct Mitschreiber {
    std::vector<Schreiben> *nachricht = nullptr;
    bool fehler = false;
};

int mitschreiben(unsigned art, void *kontext, void *p, void *x) {
    auto *m = static_cast<Mitschreiber *>(kontext);
    auto *stmt = static_cast<sqlite3_stmt *>(p);
    const char *text = static_cast<const char *>(x);
    // Statements of triggers come as comments; reading statements and
    // transaction control are no writes.
    if (art != SQLITE_TRACE_STMT || !m->nachricht || (text && std::strncmp(text, "--", 2) == 0) ||
        sqlite3_stmt_readonly(stmt))
        return 0;
    char *erweitert = sqlite3_expanded_sql(stmt);
    Schreiben s;
    if (!erweitert || !zerlege(stmt, sqlite3_sql(stmt), erweitert, s))
        m->fehler = true;
    else
        m->nachricht->push_back(std::move(s));
    sqlite3_free(erweitert);
    return 0;
}

enum class Weg {
    Dekodiere,
    Empfange
};

// The database writes of every message of `art` as `weg` performs them on a
// copy of the site; empty when they could not be captured.
const Mitschnitt &mitschnitt(Art art, Weg weg) {
    static std::map<std::pair<Art, Weg>, Mitschnitt> schon;
    const auto gefunden = schon.find({art, weg});
    if (gefunden != schon.end())
        return gefunden->second;
    Mitschnitt &z = schon[{art, weg}];
    Standort ort;
    QSqlDatabase db = dbMain();
    sqlite3 *h = schema::nativeHandle(db);
    if (!ort.ok || !h)
        return z;
    Mitschreiber m;
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, mitschreiben, &m);
    for (const QString &nachricht : nachrichten(art)) {
        z.emplace_back();
        if (weg == Weg::Empfange)
            GSM_PutRcvQueue(nachricht);
        m.nachricht = &z.back();
        if (weg == Weg::Dekodiere)
            dekodiere(nachricht);
        else
            Empfange_Naechste();
        m.nachricht = nullptr;
        Standort::versende();
    }
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    if (m.fehler || !ort.ui.calls.empty())
        z.clear();
    return z;
}

// The bare writes on a connection of their own to another copy of the site,
// set up as the program's: each statement prepared once, the writes of a
// message in one transaction.
class Referenz {
public:
    explicit Referenz(const QString &pfad) : m_datei(pfad + QStringLiteral(".queue")) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(pfad);
        if (QFile::copy(vorlage().db(), pfad) && db.open() &&
            schema::configureConnection(db, !netzlaufwerk::imNetzLautIni()))
            m_h = schema::nativeHandle(db);
    }
    ~Referenz() {
        for (auto &[sql, s] : m_vorbereitet)
            sqlite3_finalize(s);
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
    }
    bool ok() const { return m_h != nullptr; }

    bool schreibe(const std::vector<Schreiben> &nachricht) {
        bool ok = lauf(anweisung("BEGIN"));
        for (const Schreiben &s : nachricht) {
            sqlite3_stmt *st = anweisung(s.sql);
            for (const Wert &w : s.werte)
                binde(st, w);
            ok = lauf(st) && ok;
        }
        return lauf(anweisung("COMMIT")) && ok;
    }

    // What the receive queue's file went through, done to a file of the
    // reference's own: the same bytes appended, or written whole, with one
    // plain write and a sync of the data; or the file removed.
    struct Dateiaenderung {
        enum Art {
            Keine,
            Anhaengen,
            Ganz,
            Entfernen
        } art = Keine;
        QByteArray bytes;
    };
    // The file as the queue's was before the step, on the disk as its bytes
    // are (not timed).
    bool bereiteDateiVor(const QByteArray &vorher) {
        const int fd = ::open(QFile::encodeName(m_datei).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, vorher.constData(), size_t(vorher.size())) == vorher.size() &&
                        ::fdatasync(fd) == 0;
        return ::close(fd) == 0 && ok;
    }
    bool aendereDatei(const Dateiaenderung &a) {
        if (a.art == Dateiaenderung::Keine)
            return true;
        const QByteArray name = QFile::encodeName(m_datei);
        if (a.art == Dateiaenderung::Entfernen)
            return ::unlink(name.constData()) == 0;
        const int fd = ::open(name.constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC |
                                  (a.art == Dateiaenderung::Ganz ? O_TRUNC : O_APPEND),
                              0644);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, a.bytes.constData(), size_t(a.bytes.size())) == a.bytes.size() &&
                        ::fdatasync(fd) == 0;
        return ::close(fd) == 0 && ok;
    }

private:
    inline static const QString kName = QStringLiteral("referenz");

    sqlite3_stmt *anweisung(const std::string &sql) {
        sqlite3_stmt *&s = m_vorbereitet[sql];
        if (!s)
            sqlite3_prepare_v3(m_h, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                               nullptr);
        return s;
    }
    static void binde(sqlite3_stmt *s, const Wert &w) {
        if (!s)
            return;
        switch (w.art) {
        case SQLITE_INTEGER: sqlite3_bind_int64(s, w.stelle, w.ganz); break;
        case SQLITE_FLOAT: sqlite3_bind_double(s, w.stelle, w.reell); break;
        case SQLITE_TEXT:
            sqlite3_bind_text(s, w.stelle, w.bytes.data(), int(w.bytes.size()), SQLITE_STATIC);
            break;
        case SQLITE_BLOB:
            sqlite3_bind_blob(s, w.stelle, w.bytes.data(), int(w.bytes.size()), SQLITE_STATIC);
            break;
        default: sqlite3_bind_null(s, w.stelle); break;
        }
    }
    static bool lauf(sqlite3_stmt *s) {
        const int rc = s ? sqlite3_step(s) : SQLITE_ERROR;
        if (s)
            sqlite3_reset(s);
        return rc == SQLITE_DONE;
    }

    QString m_datei;
    sqlite3 *m_h = nullptr;
    std::map<std::string, sqlite3_stmt *> m_vorbereitet;
};

// The receive queue's file as it is now; none when it is not there.
std::optional<QByteArray> queueDatei() {
    QFile f(GSM_RcvQueueFile());
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// What became of the receive queue's file between `vorher` and `nachher`.
Referenz::Dateiaenderung aenderung(const std::optional<QByteArray> &vorher,
                                   const std::optional<QByteArray> &nachher) {
    using A = Referenz::Dateiaenderung;
    if (!nachher)
        return {vorher ? A::Entfernen : A::Keine, {}};
    if (vorher && *nachher == *vorher)
        return {A::Keine, {}};
    if (vorher && nachher->startsWith(*vorher))
        return {A::Anhaengen, nachher->mid(vorher->size())};
    return {A::Ganz, *nachher};
}

// --- the measured runs ----------------------------------------------------------

void zaehle(benchmark::State &state, const char *name, const std::vector<double> &dauer) {
    const std::string n(name);
    state.counters[n + "_median_ms"] = bench::perzentil(dauer, 0.5);
    state.counters[n + "_p90_ms"] = bench::perzentil(dauer, 0.9);
    state.counters[n + "_max_ms"] = bench::perzentil(dauer, 1.0);
}

// One round on fresh copies of the site: each message through `weg`, then
// its bare writes.
void miss(benchmark::State &state, Art art, Weg weg) {
    const Mitschnitt &schreiben = mitschnitt(art, weg);
    Standort ort;
    Referenz referenz(ort.dir.filePath(QStringLiteral("referenz.mdb")));
    if (schreiben.empty() || !ort.ok || !referenz.ok()) {
        state.SkipWithError("set-up failed");
        return;
    }
    const std::vector<QString> liste = nachrichten(art);
    // Wall time and the thread's CPU time of each.
    std::vector<double> dauer, bar, rechnen, barRechnen;
    dauer.reserve(liste.size());
    bar.reserve(liste.size());
    bool ok = true;
    size_t n = 0;
    std::optional<QByteArray> vorher;
    qint64 dateiBytes = 0;
    std::map<int, int> dateiAenderungen;
    for (auto _ : state) {
        const size_t i = n++ % liste.size();
        if (weg == Weg::Empfange) {
            state.PauseTiming();
            GSM_PutRcvQueue(liste[i]);
            vorher = queueDatei();
            ok = referenz.bereiteDateiVor(vorher.value_or(QByteArray())) && ok;
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        const double rechenStart = bench::rechenzeit();
        if (weg == Weg::Dekodiere)
            dekodiere(liste[i]);
        else
            Empfange_Naechste();
        const auto mitte = std::chrono::steady_clock::now();
        const double rechenMitte = bench::rechenzeit();
        // What the step did to the queue's file.
        Referenz::Dateiaenderung datei;
        if (weg == Weg::Empfange) {
            datei = aenderung(vorher, queueDatei());
            dateiBytes += datei.bytes.size();
            ++dateiAenderungen[datei.art];
        }
        const auto barStart = std::chrono::steady_clock::now();
        const double barRechenStart = bench::rechenzeit();
        ok = referenz.schreibe(schreiben[i]) && ok;
        ok = referenz.aendereDatei(datei) && ok;
        const auto ende = std::chrono::steady_clock::now();
        dauer.push_back(std::chrono::duration<double, std::milli>(mitte - start).count());
        bar.push_back(std::chrono::duration<double, std::milli>(ende - barStart).count());
        rechnen.push_back(rechenMitte - rechenStart);
        barRechnen.push_back(bench::rechenzeit() - barRechenStart);
        state.PauseTiming();
        Standort::versende();
        state.ResumeTiming();
    }
    if (!ort.ui.calls.empty())
        state.SkipWithError("a block was not stored");
    if (!ok)
        state.SkipWithError("a bare write failed");
    if (dauer.empty())
        return;
    zaehle(state, weg == Weg::Dekodiere ? "decoder" : "receive", dauer);
    zaehle(state, "bare", bar);
    state.counters["ratio"] = bench::perzentil(dauer, 0.5) / bench::perzentil(bar, 0.5);
    state.counters["cpu_ratio"] =
        bench::perzentil(rechnen, 0.5) / bench::perzentil(barRechnen, 0.5);
    state.counters["cpu_median_ms"] = bench::perzentil(rechnen, 0.5);
    state.counters["bare_cpu_median_ms"] = bench::perzentil(barRechnen, 0.5);
    state.counters["writes_per_msg"] = double(schreiben[0].size());
    state.counters["messages"] = double(dauer.size());
    if (weg == Weg::Empfange) {
        state.counters["queue_bytes_per_msg"] = double(dateiBytes) / double(dauer.size());
        state.counters["queue_appends"] = dateiAenderungen[Referenz::Dateiaenderung::Anhaengen];
        state.counters["queue_rewrites"] = dateiAenderungen[Referenz::Dateiaenderung::Ganz];
        state.counters["queue_removals"] = dateiAenderungen[Referenz::Dateiaenderung::Entfernen];
    }
}

void BM_Dekodiere(benchmark::State &state, Art art) {
    miss(state, art, Weg::Dekodiere);
}

void BM_Empfange_Naechste(benchmark::State &state, Art art) {
    miss(state, art, Weg::Empfange);
}

#define DEKODIERE_BENCH(funktion)                                                                  \
    BENCHMARK_CAPTURE(funktion, ZweiMessbloecke, Art::ZweiMessungen)                               \
        ->Iterations(kNachrichten)                                                                 \
        ->UseRealTime()                                                                            \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(funktion, MessungStatistik, Art::MessungStatistik)                           \
        ->Iterations(kNachrichten)                                                                 \
        ->UseRealTime()                                                                            \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(funktion, MessungOffice, Art::MessungOffice)                                 \
        ->Iterations(kNachrichten)                                                                 \
        ->UseRealTime()                                                                            \
        ->Unit(benchmark::kMillisecond)

DEKODIERE_BENCH(BM_Dekodiere);
DEKODIERE_BENCH(BM_Empfange_Naechste);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}

// Decoding and storing received sensor messages, one per main-loop tick. The
// site has 200 sensors, each with a calibration file, a measuring point and a
// programming record; one of them is forwarded to a mobile. The site database
// already holds 1 000 000 raw readings and 1 000 000 point values. Three kinds
// of message, 5 000 of each (sensor n % 200, days and hours running on):
//   - two measurement blocks;
//   - a measurement and a statistics block;
//   - a measurement and an office-info block.
// Each is measured
//   - through the decoder in one transaction ("Dekodiere"): what the receive
//     step does inside its transaction, without the receipt and the queue;
//   - through the receive step (Empfange_Naechste): receipt looked up, the
//     message decoded in one transaction with its receipt, the record taken
//     from the receive queue's file;
// and beside them, in the same process on a copy of the same database, the
// bare reference: the rows the decoder writes for the message (the same
// tables, indexes and kinds of values), written with statements prepared
// once, one transaction per message, through Qt Sql and through the SQLite C
// API.
// Every step is timed on its own (wall clock, it waits on the disk): the
// counters give its median, 99th percentile and maximum in milliseconds.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/Stoppuhr.h"
#include "calibration/KonsFak.h"
#include "decoding/Dekodiere.h"
#include "decoding/MainLoop.h"
#include "decoding/Nachrichtenempfang.h"
#include "gsm/SmsQueue.h"
#include "gsm/Weiterleitung.h"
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
            KonsFak_Tab.setze(z, 0);
        KonsFak_Tab.setze(KF_Kanal1_Faktor + 1, 10000);
        KonsFak_Tab.setze(KF_Kanal2_Faktor + 1, 10000);
        KonsFak_Tab.setze(KF_Mikro_Faktor, 50000);
        KonsFak_Tab.setze(KF_Batterie_Faktor, 1370);
        KonsFak_Tab.setze(KF_Temperatur_Faktor, 2771);
        if (!Schreibe_KonsFak(kErsteSerial + i, sKonsfakPfad, false))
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
    sDBPath = pfad;
    if (!schema::createStartDatabase(sDBPath) || !Oeffne_Datenbank())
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
        sKonsfakPfad = neu->konsfak();
        QDir().mkpath(sKonsfakPfad);
        neu->ok = schreibeKalibrierungen() && bereiteDatenbankVor(neu->db());
        return neu;
    }();
    return *v;
}

// One measured run on a fresh copy of the site: `schritt` handles message n,
// `vorher` (untimed) prepares it. The forwarded sensor's SMS leave the send
// queue as the modem would send them (untimed).
void miss(benchmark::State &state, Art art, const std::function<void(const QString &)> &vorher,
          const std::function<void(const QString &)> &schritt) {
    const Vorlage &v = vorlage();
    QTemporaryDir dir;
    // Every box is answered with OK; a message means a block was not
    // stored as it should have been.
    testsupport::ScopedFakeUi ui;
    ui.setDefaultAnswer(platform::ID_OK);
    sAppPath = dir.path() + QLatin1Char('/');
    sKonsfakPfad = v.konsfak();
    sDBPath = dir.filePath(QStringLiteral("corvane.mdb"));
    GSM_LoadQueues();
    if (!v.ok || !QFile::copy(v.db(), sDBPath) || !Oeffne_Datenbank() ||
        !Weiterleitung_Schreiben(1, kErsteSerial, QStringLiteral("01711234567"))) {
        state.SkipWithError("set-up failed");
        return;
    }
    // The settings file as on a running installation, written long before
    // the messages come (a file changed in the last seconds is read again
    // at every use, as its time may not yet show a further change).
    QFile ini(Weiterleitung_Datei());
    if (!ini.open(QIODevice::ReadWrite) ||
        !ini.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                         QFileDevice::FileModificationTime)) {
        state.SkipWithError("settings file not aged");
        return;
    }
    ini.close();
    const std::vector<QString> liste = nachrichten(art);

    bench::Stoppuhr uhr;
    uhr.reserve(kNachrichten);
    size_t n = 0;
    for (auto _ : state) {
        const QString &nachricht = liste[n++ % liste.size()];
        state.PauseTiming();
        vorher(nachricht);
        state.ResumeTiming();
        uhr.miss([&] { schritt(nachricht); });
        if (GSM_SendQueueCount() > 0) {
            state.PauseTiming();
            GSM_RemoveSendSlot(1);
            state.ResumeTiming();
        }
    }
    if (!ui.calls.empty())
        state.SkipWithError("a block was not stored");
    if (!uhr.leer()) {
        state.counters["median_ms"] = bench::perzentil(uhr.dauer(), 0.5);
        state.counters["p99_ms"] = bench::perzentil(uhr.dauer(), 0.99);
        state.counters["max_ms"] = bench::perzentil(uhr.dauer(), 1.0);
    }

    DB_Schliessen();
    sAppPath.clear();
    sKonsfakPfad.clear();
    GSM_LoadQueues();
}

void ohneVorbereitung(const QString &) {}

// The decoder in one transaction, as the receive step runs it.
void dekodiere(const QString &nachricht) {
    DbTransaktion t(dbMain());
    Dekodiere_SDU(MainLoop::decoderText(nachricht));
    t.commit();
}

void empfange(const QString &) {
    Empfange_Naechste();
}

void einreihen(const QString &nachricht) {
    GSM_PutRcvQueue(nachricht);
}

// --- the bare reference --------------------------------------------------------

QString zeitText(int i) {
    return QDateTime(QDate(2024, 3, 1), QTime(0, 15))
        .addSecs(qint64(i) * 3600)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

const QString kSensorMW = QStringLiteral(
    "INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, DC2E, DC1A, DC2A, AC1, AC2, MikE, MikA, MikZ, "
    "Modus, Netz, MWIndex) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kMPMW = QStringLiteral(
    "INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kan1E, Kan1A, Kan2E, Kan2A, Kan1AC, Kan2AC, MikE, "
    "MikA, StromE, StromA, RRohr) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kSensorStat = QStringLiteral(
    "INSERT INTO SensorStat (Sensor_ID, Datum, RST_WD, RST_PWR, RST_RAM, RST_CLK, RTC, DCF_OK, "
    "DCF_KO, DCF_DiffMax, DCF_DiffMin, DCF_SxsMed, PWR_Mess, PWR_Funk, PWR_Base, Funk_OK, "
    "Funk_KO, Funk_IRMed, Batterie, Temperatur, TaktModus, Netz, STIndex) VALUES (?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kRegMode = QStringLiteral("UPDATE VL_PGM SET RegMode = ? WHERE ID = ?");
const QString kSoftware =
    QStringLiteral("UPDATE Sensoren SET Software = ?, BattNew = ? WHERE ID = ?");
const QString kDX = QStringLiteral("UPDATE Sensoren SET DX = 0 WHERE ID = ?");

// The columns of the programming record the office-info block writes.
const char *const kPgmSpalten[] = {
    "PgmDatum",       "GSM_Service", "GSM_Ziel1",  "GSM_Ziel2",  "GSM_Ziel3",  "GSM_bSenden2",
    "GSM_bSenden3",   "GSM_Mobil1",  "GSM_Mobil2", "GSM_Mobil3", "GSM_Mobil4", "GSM_bAllMobil",
    "GSM_bAllOffice", "MR1",         "MR2",        "MZeiten",    "MZeit1",     "MZeit2",
    "MZeit3",         "MZeit4",      "FZeiten",    "FZeit1",     "FZeit2",     "FZeit3",
    "FZeit4",         "FZeit5",      "FDiagnose",  "FbWorkDay",  "TaktMode",   "TaktEin",
    "TaktAus",        "MMittel",     "TaktDiff",   "RegRate",    "RegMode",    "RegDiff",
    "RegKanal",       "RegStart",    "RegEnd",     "DX_bIsDefB"};

QString pgmUpdate() {
    QStringList s;
    for (const char *spalte : kPgmSpalten)
        s << QLatin1String(spalte) + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE VL_PGM SET ") + s.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ID = ?");
}

QVariantList pgmWerte(int i, int id) {
    QVariantList w;
    for (const char *spalte : kPgmSpalten) {
        const QByteArray name(spalte);
        if (name.startsWith("GSM_b") || name.startsWith("Fb") || name.startsWith("DX"))
            w << 0;
        else if (name.startsWith("GSM_"))
            w << QStringLiteral("4917199") + QString::number(i % 100000);
        else if (name == "RegStart" || name == "RegEnd")
            w << QStringLiteral("0101");
        else if (name.contains("Zeit") && !name.endsWith("en"))
            w << QStringLiteral("1899-12-30 06:00:00");
        else if (name == "PgmDatum")
            w << QStringLiteral("2024-03-01 02:01:01");
        else
            w << i % 7;
    }
    w << id;
    return w;
}

// The statements and values of message `i` of `art`.
std::vector<std::pair<QString, QVariantList>> zeilen(Art art, int i) {
    const int id = 1 + i % kSensoren;
    const QString datum = zeitText(i);
    const double v = 1000.0 + i % 50;
    std::vector<std::pair<QString, QVariantList>> z;
    z.push_back(
        {kSensorMW, {id, datum, v, 12.5, -850.25, 11.0, 0.5, 0.75, 3.5, 2.5, 4096.0, 133, -1, i}});
    z.push_back({kMPMW,
                 {id, datum, 2, v, -850.25, 12.5, 11.0, 0.5, 0.75, QVariant(), QVariant(), 3.5, 2.5,
                  QVariant()}});
    if (art == Art::MessungStatistik) {
        QVariantList s{id, datum.left(10) + QStringLiteral(" 00:00:00")};
        for (int k = 0; k < 16; ++k)
            s << (i + k) % 100;
        s << 3584 << 215 << 8 << -1 << i % 256;
        z.push_back({kSensorStat, s});
        z.push_back({kRegMode, {0, id}});
    } else if (art == Art::MessungOffice) {
        z.push_back(
            {kSoftware, {QStringLiteral("990629:020315"), QStringLiteral("2004-03-15"), id}});
        z.push_back({pgmUpdate(), pgmWerte(i, id)});
        z.push_back({kDX, {id}});
    } else {
        z.push_back(
            {kSensorMW,
             {id, datum, v, 12.5, -850.25, 11.0, 0.5, 0.75, 3.5, 2.5, 4096.0, 133, -1, i + 1}});
        z.push_back({kMPMW,
                     {id, datum, 2, v, -850.25, 12.5, 11.0, 0.5, 0.75, QVariant(), QVariant(), 3.5,
                      2.5, QVariant()}});
    }
    return z;
}

// The rows through Qt Sql: each statement prepared once, values bound by
// position.
void missBlankQt(benchmark::State &state, Art art) {
    std::map<QString, std::unique_ptr<QSqlQuery>> vorbereitet;
    auto anweisung = [&](const QString &sql) -> QSqlQuery & {
        std::unique_ptr<QSqlQuery> &q = vorbereitet[sql];
        if (!q) {
            q = std::make_unique<QSqlQuery>(dbMain());
            q->prepare(sql);
        }
        return *q;
    };
    bool ok = true;
    int i = 0;
    miss(state, art, ohneVorbereitung, [&](const QString &) {
        const auto z = zeilen(art, i++);
        QSqlQuery &beginn = anweisung(QStringLiteral("BEGIN"));
        ok = beginn.exec() && ok;
        for (const auto &[sql, werte] : z) {
            QSqlQuery &q = anweisung(sql);
            for (int k = 0; k < werte.size(); ++k)
                q.bindValue(k, werte.at(k));
            ok = q.exec() && ok;
        }
        ok = anweisung(QStringLiteral("COMMIT")).exec() && ok;
    });
    vorbereitet.clear();
    if (!ok)
        state.SkipWithError("a statement failed");
}

void binde(sqlite3_stmt *s, int k, const QVariant &w) {
    switch (w.typeId()) {
    case QMetaType::Int: sqlite3_bind_int(s, k, w.toInt()); break;
    case QMetaType::Double: sqlite3_bind_double(s, k, w.toDouble()); break;
    case QMetaType::QString: {
        const QByteArray t = w.toString().toUtf8();
        sqlite3_bind_text(s, k, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    default: sqlite3_bind_null(s, k); break;
    }
}

// The rows through the SQLite C API on the same connection: each statement
// prepared once, values bound by position.
void missBlankC(benchmark::State &state, Art art) {
    std::map<QString, sqlite3_stmt *> vorbereitet;
    sqlite3 *h = nullptr;
    auto anweisung = [&](const QString &sql) {
        sqlite3_stmt *&s = vorbereitet[sql];
        if (!s) {
            const QByteArray t = sql.toUtf8();
            sqlite3_prepare_v3(h, t.constData(), int(t.size()), SQLITE_PREPARE_PERSISTENT, &s,
                               nullptr);
        }
        return s;
    };
    auto lauf = [](sqlite3_stmt *s) {
        const int rc = s ? sqlite3_step(s) : SQLITE_ERROR;
        if (s)
            sqlite3_reset(s);
        return rc == SQLITE_DONE;
    };
    bool ok = true;
    int i = 0;
    miss(state, art, ohneVorbereitung, [&](const QString &) {
        if (!h) {
            QSqlDatabase db = dbMain();
            h = schema::nativeHandle(db);
        }
        const auto z = zeilen(art, i++);
        ok = lauf(anweisung(QStringLiteral("BEGIN"))) && ok;
        for (const auto &[sql, werte] : z) {
            sqlite3_stmt *s = anweisung(sql);
            for (int k = 0; s && k < werte.size(); ++k)
                binde(s, k + 1, werte.at(k));
            ok = lauf(s) && ok;
        }
        ok = lauf(anweisung(QStringLiteral("COMMIT"))) && ok;
    });
    for (auto &[sql, s] : vorbereitet)
        sqlite3_finalize(s);
    if (!ok)
        state.SkipWithError("a statement failed");
}

void BM_Dekodiere(benchmark::State &state, Art art) {
    miss(state, art, ohneVorbereitung, dekodiere);
}

void BM_Empfange_Naechste(benchmark::State &state, Art art) {
    miss(state, art, einreihen, empfange);
}

void BM_Blank_Qt(benchmark::State &state, Art art) {
    missBlankQt(state, art);
}

void BM_Blank_C(benchmark::State &state, Art art) {
    missBlankC(state, art);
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
DEKODIERE_BENCH(BM_Blank_Qt);
DEKODIERE_BENCH(BM_Blank_C);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}

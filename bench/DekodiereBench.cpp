// Decoding and storing received sensor messages, one per main-loop tick: each
// message carries two measurement blocks of one of 200 sensors, each with
// a calibration file and a measuring point; one of them is forwarded to a
// mobile. The site database already holds 1 000 000 raw readings and
// 1 000 000 point values. Every iteration is one message (calibration file
// reads, sensor lookup, two readings, two point values, mains state): through
// the decoder alone (each block in its own transaction), through the receive
// step as it was (record taken from the queue, then decoded) and through the
// receive step with receipts (one transaction with the receipt, the record
// leaving the queue after it); the counters give the median and the 99th
// percentile per message.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "bench/BenchMain.h"
#include "calibration/KonsFak.h"
#include "decoding/Dekodiere.h"
#include "decoding/MainLoop.h"
#include "decoding/Nachrichtenempfang.h"
#include "gsm/SmsQueue.h"
#include "gsm/Weiterleitung.h"
#include "platform/ui/Ui.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Schema.h"

namespace {

constexpr int kSensoren = 200;
constexpr int kErsteSerial = 1001;
constexpr int kNachrichten = 5000;

// Answers every message box with OK and counts them: a message means a block
// was not stored as it should have been.
class StilleUi : public platform::Ui {
public:
    int meldungen = 0;
    int msgBox(const QString &, int, const QString &) override {
        ++meldungen;
        return platform::ID_OK;
    }
    QString inputBox(const QString &, const QString &, const QString &) override {
        return QString();
    }
    QString openFile(const QString &, const QString &, const QString &) override {
        return QString();
    }
    QString saveFile(const QString &, const QString &, const QString &) override {
        return QString();
    }
    QString browseFolder(const QString &, const QString &) override { return QString(); }
};

QString hex(quint32 v, int stellen) {
    return QStringLiteral("%1").arg(v, stellen, 16, QLatin1Char('0')).toUpper();
}

// A measurement block of `serial` at day `tag` of March 2024, hh:mm.
QString messblock(int serial, int index, int tag, int stunde, int minute) {
    const int monat = 3, jahrCode = 34;
    const int b1 = (tag << 3) | (monat >> 1);
    const int b2 = ((monat & 1) << 7) | (jahrCode << 1) | (stunde >> 4);
    const int b3 = ((stunde & 15) << 4) | (minute >> 2);
    const int b4 = (minute & 3) << 6;
    return QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0')) + QStringLiteral("01") +
           hex(quint32(index), 4) + hex(quint32(b1), 2) + hex(quint32(b2), 2) +
           hex(quint32(b3), 2) + hex(quint32(b4), 2) +
           QStringLiteral("85")  // mains, ranges 1 and 1
           + hex(0x0FA0u + quint32(index % 50), 4) + QStringLiteral("0020") +
           QStringLiteral("0100") + QStringLiteral("0030") + QStringLiteral("0") + hex(0x01200, 5) +
           QStringLiteral("0") + hex(0x01000, 5) + QStringLiteral("0F00") + QStringLiteral("00F0") +
           QStringLiteral("0") + hex(0x01100, 5);
}

bool ausfuehren(const QString &sql) {
    QSqlQuery q(dbMain());
    return q.exec(sql);
}

// The site database with its 200 sensors, points and assignments and the
// million readings and point values that came before.
bool bereiteDatenbankVor(const QTemporaryDir &dir) {
    sDBPath = dir.filePath(QStringLiteral("corvane.mdb"));
    if (!schema::createStartDatabase(sDBPath) || !Oeffne_Datenbank())
        return false;
    DbTransaktion t(dbMain());
    bool ok = ausfuehren(QStringLiteral("INSERT INTO Eigentuemer (Name) VALUES ('Nord')")) &&
              ausfuehren(QStringLiteral("INSERT INTO Schutzobjekte (E_ID, Name) VALUES (1, 'L1')"));
    for (int i = 0; ok && i < kSensoren; ++i) {
        QSqlQuery q(dbMain());
        q.prepare(QStringLiteral(
            "INSERT INTO Sensoren (Serial, Telefon, Netz) VALUES (?, '491711234567', -1)"));
        q.addBindValue(kErsteSerial + i);
        ok = q.exec();
        q.prepare(QStringLiteral("INSERT INTO Messpunkte (SO_ID, Nummer, Typ) VALUES (1, ?, 'P')"));
        q.addBindValue(QString::number(i + 1));
        ok = ok && q.exec();
        q.prepare(QStringLiteral(
            "INSERT INTO MP_DFU (VL_ID, MP_ID, Kan1F, Kan2F, MikF) VALUES (?, ?, 100000, "
            "100000, 1)"));
        q.addBindValue(i + 1);
        q.addBindValue(i + 1);
        ok = ok && q.exec();
    }
    ok = ok &&
         ausfuehren(QStringLiteral(
             "INSERT INTO SensorMW (Sensor_ID, Datum, DC1E, DC2E, DC1A, DC2A, AC1, AC2, MikE, "
             "MikA, MikZ, Modus, "
             "Netz, MWIndex) "
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
             "SELECT i % 200 + 1, strftime('%Y-%m-%d %H:%M:%S', '2014-01-01', '+' || (i * 300) || "
             "' seconds'), "
             "i, i, i, i, 10, 10, 5, 5, 100, 133, -1, i % 32768 FROM n")) &&
         ausfuehren(QStringLiteral(
             "INSERT INTO MP_MW (MP_ID, Datum, Messtyp, Kan1E, Kan1A, Kan2E, Kan2A) "
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
             "SELECT i % 200 + 1, strftime('%Y-%m-%d %H:%M:%S', '2014-01-01', '+' || (i * 300) || "
             "' seconds'), "
             "2, i, i, i, i FROM n"));
    ok = ok && t.commit();
    return ok && ausfuehren(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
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

double perzentil(std::vector<double> werte, double p) {
    std::sort(werte.begin(), werte.end());
    const size_t i = std::min(werte.size() - 1, size_t(p * double(werte.size() - 1) + 0.5));
    return werte[i];
}

// One measured run: the site and the messages are made before timing; the
// forwarded sensor's SMS leave the send queue as the modem would send them.
// `schritt` handles message n; `vorher` (untimed) prepares it.
void miss(benchmark::State &state, const std::function<void(const QString &)> &vorher,
          const std::function<void(const QString &)> &schritt) {
    QTemporaryDir dir;
    sAppPath = dir.path() + QLatin1Char('/');
    sKonsfakPfad = dir.filePath(QStringLiteral("Konsfak"));
    QDir().mkpath(sKonsfakPfad);
    StilleUi ui;
    platform::Ui *vorherUi = platform::setUi(&ui);
    GSM_LoadQueues();
    if (!schreibeKalibrierungen() || !bereiteDatenbankVor(dir) ||
        !Weiterleitung_Schreiben(1, kErsteSerial, QStringLiteral("01711234567"))) {
        state.SkipWithError("set-up failed");
        platform::setUi(vorherUi);
        return;
    }

    // The messages as the receive queue holds them: sensor n % 200, two
    // readings an hour apart, days and hours running on, and the time stamp
    // of the service centre.
    std::vector<QString> nachrichten;
    nachrichten.reserve(kNachrichten);
    const QDateTime gesendet(QDate(2024, 3, 1), QTime(0, 0));
    for (int n = 0; n < kNachrichten; ++n) {
        const int serial = kErsteSerial + n % kSensoren;
        const int runde = n / kSensoren;
        const int tag = 1 + runde % 28;
        const int stunde = (runde / 28) % 12 * 2;
        nachrichten.push_back(
            QStringLiteral("491711234567,02") + messblock(serial, 2 * runde, tag, stunde, 15) +
            messblock(serial, 2 * runde + 1, tag, stunde + 1, 15) + QLatin1Char(',') +
            gesendet.addSecs(60 * n).toString(QStringLiteral("yyMMddHHmmss")) +
            QStringLiteral(",text"));
    }

    std::vector<double> dauer;
    dauer.reserve(kNachrichten);
    size_t n = 0;
    for (auto _ : state) {
        const QString &nachricht = nachrichten[n++ % nachrichten.size()];
        state.PauseTiming();
        vorher(nachricht);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        schritt(nachricht);
        dauer.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (GSM_SendQueueCount() > 0) {
            state.PauseTiming();
            GSM_RemoveSendSlot(1);
            state.ResumeTiming();
        }
    }
    if (ui.meldungen)
        state.SkipWithError("a block was not stored");
    if (!dauer.empty()) {
        state.counters["median_ms"] = perzentil(dauer, 0.5);
        state.counters["p99_ms"] = perzentil(dauer, 0.99);
        state.counters["max_ms"] = perzentil(dauer, 1.0);
    }

    platform::setUi(vorherUi);
    DB_Schliessen();
    sAppPath.clear();
    sKonsfakPfad.clear();
    GSM_LoadQueues();
}

// The decoder alone, each block in its own transaction.
void BM_Dekodiere_SDU_ZweiMessbloecke(benchmark::State &state) {
    miss(
        state, [](const QString &) {},
        [](const QString &nachricht) { Dekodiere_SDU(MainLoop::decoderText(nachricht)); });
}
BENCHMARK(BM_Dekodiere_SDU_ZweiMessbloecke)
    ->Iterations(kNachrichten)
    ->Unit(benchmark::kMillisecond);

// The main loop's receive step as it was without receipts: the record taken
// from the receive queue (its file rewritten), then decoded block by block,
// each block in its own transaction. Queueing the record is not timed.
void BM_Empfang_OhneQuittung_ZweiMessbloecke(benchmark::State &state) {
    miss(
        state, [](const QString &nachricht) { GSM_PutRcvQueue(nachricht); },
        [](const QString &) { Dekodiere_SDU(MainLoop::decoderText(GSM_GetRcvMsg())); });
}
BENCHMARK(BM_Empfang_OhneQuittung_ZweiMessbloecke)
    ->Iterations(kNachrichten)
    ->Unit(benchmark::kMillisecond);

// The main loop's receive step: the receipt looked up, the message decoded in
// one transaction with its receipt and its forward in the outbox, the record
// taken from the queue (its file rewritten) and the forward moved into the
// send queue. Queueing the record (the modem's part) is not timed.
void BM_Empfange_Naechste_ZweiMessbloecke(benchmark::State &state) {
    miss(
        state, [](const QString &nachricht) { GSM_PutRcvQueue(nachricht); },
        [](const QString &) { Empfange_Naechste(); });
}
BENCHMARK(BM_Empfange_Naechste_ZweiMessbloecke)
    ->Iterations(kNachrichten)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return bench::laufe(argc, argv);
}

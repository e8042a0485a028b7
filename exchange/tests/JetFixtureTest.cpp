// A customer's database as a real Jet 4 file, written by JetFixture: first
// checked with mdbtools' own programs (a fault of the generator fails
// there), then read by the import through mdbread with the same result as
// from memory, a file without POTMESS, and damaged copies of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "exchange/Fremdimport.h"
#include "exchange/MdbLeser.h"
#include "FremdimportFixture.h"
#include "JetFixture.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"

using namespace exchange;
using namespace jetfixture;

namespace {

const QString kMdbread = QStringLiteral(CORVANE_MDBREAD);

// The standard output of an mdbtools program; empty and a failure when it
// does not end with status 0.
QString werkzeug(const QString &programm, const QStringList &argumente) {
    QProcess p;
    p.start(programm, argumente);
    const bool fertig = p.waitForFinished(30000);
    EXPECT_TRUE(fertig && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << programm.toStdString() << ": " << p.readAllStandardError().toStdString();
    return fertig ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

class JetFixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        if (QStringLiteral(CORVANE_MDB_EXPORT).isEmpty() ||
            QStringLiteral(CORVANE_MDB_TABLES).isEmpty())
            GTEST_SKIP() << "mdb-tables/mdb-export not installed (tools/deps.sh)";
    }
    void TearDown() override { mpSuchCache().leeren(); }

    QString datei(const QString &name, const std::vector<Tabelle> &tabellen) const {
        const QString p = dir.filePath(name);
        EXPECT_TRUE(schreibeJetDatei(p, tabellen));
        return p;
    }
    QString kundendatei() const {
        return datei(QStringLiteral("kunde.mdb"), {messTabelle(fremdfixture::mess()),
                                                   potmessTabelle(fremdfixture::potmess())});
    }
    QString export_(const QString &pfad, const QString &tabelle) const {
        return werkzeug(QStringLiteral(CORVANE_MDB_EXPORT),
                        {"-T", "%Y-%m-%d %H:%M:%S", pfad, tabelle});
    }

    QTemporaryDir dir;
};

TEST_F(JetFixtureTest, MdbToolsListAndExportTheGeneratedFile) {
    const QString f = kundendatei();
    EXPECT_EQ(werkzeug(QStringLiteral(CORVANE_MDB_TABLES), {"-1", f}),
              QStringLiteral("MESS\nPOTMESS\n"));
    EXPECT_EQ(export_(f, "MESS"), QString::fromUtf8(
        "INV_OBJ,MSNUMM,BEZEICH,ORT\n"
        "\"Süd-Leitung 'A'\",\"2\",\"S\",\n"
        "\"Alt\",\"7\",\"P\",\"Feld\"\n"
        "\"Süd-Leitung 'A'\",\"1\",\"P\",\"Weg über Brücke\"\n"
        ",\"3\",\"P\",\"ohne Objekt\"\n"
        "\"Alt\",\"1\",\"X\",\"anders\"\n"
        "\"Alt\",\"7\",\"P\",\"Feld\"\n"
        "\"Doppel\",\"1\",\"P\",\n"));
    EXPECT_EQ(export_(f, "POTMESS"), QString::fromUtf8(
        "INV_OBJ,MSNUMM,DAT,K1B,K1F\n"
        "\"Süd-Leitung 'A'\",\"1\",\"2003-03-14 10:20:00\",850,\"920\"\n"
        "\"Süd-Leitung 'A'\",\"1\",\"1925-05-05 00:00:00\",850.5,\"850,5\"\n"
        "\"Süd-Leitung 'A'\",\"2\",\"2004-01-01 00:00:00\",,\"900\"\n"
        "\"Süd-Leitung 'A'\",\"2\",,900,\"900\"\n"
        "\"Alt\",\"1\",\"2020-01-01 12:00:00\",1000,\n"
        "\"Alt\",\"7\",\"2021-02-03 04:05:06\",700,\"710\"\n"
        "\"Doppel\",\"1\",\"2022-01-01 00:00:00\",800,\"810\"\n"
        ",\"3\",\"2022-01-01 00:00:00\",800,\"810\"\n"
        "\"Fremd\",\"1\",\"2022-01-01 00:00:00\",800,\"810\"\n"));

    // Without POTMESS only MESS is listed.
    const QString ohne = datei(QStringLiteral("ohne.mdb"), {messTabelle({{"A", "1", "P", "x"}})});
    EXPECT_EQ(werkzeug(QStringLiteral(CORVANE_MDB_TABLES), {"-1", ohne}),
              QStringLiteral("MESS\n"));
}

// Rows over several data pages arrive whole and in order.
TEST_F(JetFixtureTest, ATableOverSeveralPages) {
    std::vector<QVariantList> zeilen;
    for (int i = 0; i < 1500; ++i)
        zeilen.push_back({QStringLiteral("Objekt %1").arg(i / 10), QString::number(i), "P",
                          QStringLiteral("Ort %1").arg(i)});
    const QString f = datei(QStringLiteral("gross.mdb"), {messTabelle(zeilen)});
    ASSERT_GT(QFileInfo(f).size(), 6 * 4096);
    const QStringList export_Zeilen = export_(f, "MESS").split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(export_Zeilen.size(), 1501);
    EXPECT_EQ(export_Zeilen.last(), QStringLiteral("\"Objekt 149\",\"1499\",\"P\",\"Ort 1499\""));

    MdbLeser l(f, kMdbread);
    Fremdzeilen gelesen;
    QString fehler;
    ASSERT_TRUE(l.lesen(kMessTabelle, kMessSpalten, &gelesen, &fehler)) << fehler.toStdString();
    EXPECT_EQ(gelesen, fremdfixture::alsTexte(zeilen));
}

// Every row of the tables the import writes, all columns, in ID order.
QString inhalt(const QSqlDatabase &db) {
    QString s;
    for (const char *t : {"Schutzobjekte", "Messpunkte", "MP_MW"}) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(t))));
        while (q.next()) {
            QStringList felder;
            for (int i = 0; i < q.record().count(); ++i)
                felder << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
            s += QLatin1String(t) + ": " + felder.join('|') + "\n";
        }
    }
    return s;
}

// One import into area "Nord" of a fresh site database.
struct Ergebnis {
    QStringList werte;
    QString inhalt;
    QStringList meldungen;
    int baumNeu = 0;
};
Ergebnis importiere(FremdLeser &leser) {
    fremdfixture::SiteDb site;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices fenster;
    testsupport::FakeProgress fortschritt;
    Import_FremdDatenbank(QStringLiteral("/daten/kunde.mdb"), leser, site.nord);
    Ergebnis e{site.werte(), inhalt(site.db.db()), {}, 0};
    for (const testsupport::UiCall &m : ui.messages())
        e.meldungen << m.text;
    e.baumNeu = int(std::count(fenster.calls.begin(), fenster.calls.end(), "buildTree()"));
    mpSuchCache().leeren();
    return e;
}

// The case table of the import (FremdimportFixture.h), once from memory and
// once from the Jet file through mdbread: the same objects, points, values
// and closing note.
TEST_F(JetFixtureTest, TheImportReadsTheFileAsItReadsTheTablesInMemory) {
    SpeicherLeser speicher;
    speicher.tabelle(kMessTabelle, kMessSpalten, fremdfixture::alsTexte(fremdfixture::mess()));
    speicher.tabelle(kPotmessTabelle, kPotmessSpalten,
                     fremdfixture::alsTexte(fremdfixture::potmess()));
    MdbLeser jet(kundendatei(), kMdbread);

    const Ergebnis ausSpeicher = importiere(speicher);
    const Ergebnis ausDatei = importiere(jet);
    EXPECT_EQ(ausSpeicher.werte, fremdfixture::erwarteteWerte());
    EXPECT_EQ(ausDatei.werte, ausSpeicher.werte);
    EXPECT_EQ(ausDatei.inhalt, ausSpeicher.inhalt);
    EXPECT_EQ(ausDatei.meldungen, ausSpeicher.meldungen);
    EXPECT_EQ(ausDatei.baumNeu, 1);
}

// A damaged or foreign file: one message naming the file, nothing written.
class JetFixtureImportTest : public JetFixtureTest {
protected:
    void SetUp() override {
        JetFixtureTest::SetUp();
        ASSERT_TRUE(site.db.ok());
    }
    // True when the run refused the file and left the database as it was.
    ::testing::AssertionResult abgelehnt(const QString &pfad) {
        ui.clear();
        const QString vorher = inhalt(site.db.db());
        MdbLeser l(pfad, kMdbread);
        Import_FremdDatenbank(pfad, l, site.nord);
        if (inhalt(site.db.db()) != vorher)
            return ::testing::AssertionFailure() << "database changed";
        if (ui.messages().size() != 1)
            return ::testing::AssertionFailure() << ui.messages().size() << " messages";
        const QString text = ui.messages()[0].text;
        if (!text.contains(QDir::toNativeSeparators(pfad)) || !text.contains("nichts importiert"))
            return ::testing::AssertionFailure() << text.toStdString();
        return ::testing::AssertionSuccess() << text.toStdString();
    }

    fremdfixture::SiteDb site;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedFakeMainServices fenster;
    testsupport::FakeProgress fortschritt;
};

TEST_F(JetFixtureImportTest, AFileWithoutPotmess) {
    const QString f = datei(QStringLiteral("ohne.mdb"), {messTabelle(fremdfixture::mess())});
    const ::testing::AssertionResult r = abgelehnt(f);
    ASSERT_TRUE(r);
    EXPECT_TRUE(ui.messages()[0].text.contains("Die Tabelle POTMESS fehlt."));
    EXPECT_EQ(std::count(fenster.calls.begin(), fenster.calls.end(), "buildTree()"), 0);
}

// Cut off anywhere, the file is refused: libmdb itself ends a table quietly
// at a page it cannot read.
TEST_F(JetFixtureImportTest, ACutOffFileIsRefused) {
    QFile ganz(kundendatei());
    ASSERT_TRUE(ganz.open(QIODevice::ReadOnly));
    const QByteArray b = ganz.readAll();
    std::vector<int> laengen{0, 31, int(b.size()) - 1};
    for (int k = 1; k * 4096 < b.size(); ++k)
        laengen.insert(laengen.end(), {k * 4096, k * 4096 + 1000});
    for (int n : laengen) {
        QFile f(dir.filePath(QStringLiteral("kurz.mdb")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b.left(n));
        f.close();
        EXPECT_TRUE(abgelehnt(f.fileName())) << n << " bytes";
    }
}

namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when missing.
qint64 statusKb(const char *feld) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &zeile : f.readAll().split('\n'))
        if (zeile.startsWith(QByteArray(feld) + ':'))
            return zeile.mid(int(qstrlen(feld)) + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

}  // namespace

// A copy whose catalogue leaves libmdb going round in circles, writing a
// warning each time round (megabytes a second): refused within 10 s with
// the file named and nothing written, and Corvane's memory does not grow
// with the warnings.
// The address sanitizer keeps freed blocks in its quarantine (256 MB unless
// its options say otherwise) before it reuses them: with the warnings
// flowing through the pipe at megabytes a second, that quarantine fills and
// shows as resident memory that is not Corvane's.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kQuarantaeneKb = 256 * 1024;
#else
constexpr qint64 kQuarantaeneKb = 0;
#endif

TEST_F(JetFixtureImportTest, ALoopingCatalogueIsRefusedQuickly) {
    QFile ganz(kundendatei());
    ASSERT_TRUE(ganz.open(QIODevice::ReadOnly));
    QFile f(dir.filePath(QStringLiteral("schleife.mdb")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kippeKatalog(ganz.readAll(), kSchleifeImKatalog));
    f.close();
    // The peak is counted afresh from here (Linux: "5" to clear_refs).
    QFile spitze(QStringLiteral("/proc/self/clear_refs"));
    const bool zurueckgesetzt = spitze.open(QIODevice::WriteOnly) && spitze.write("5") == 1;
    spitze.close();
    const qint64 vorher = statusKb(zurueckgesetzt ? "VmRSS" : "VmHWM");
    // The circle comes from a property length libmdb reads out of a fresh
    // heap block, which the C library hands out zeroed. The address
    // sanitizer's allocator fills such blocks with 0xbe instead, and the
    // reader then ends; the reader started here gets zeroed blocks as in the
    // normal build. (The variable means nothing to a normal build.)
    const QByteArray asanVorher = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", asanVorher + (asanVorher.isEmpty() ? "" : ":") + "malloc_fill_byte=0");
    const auto asanZurueck = qScopeGuard([&] {
        if (asanVorher.isEmpty())
            qunsetenv("ASAN_OPTIONS");
        else
            qputenv("ASAN_OPTIONS", asanVorher);
    });
    QElapsedTimer uhr;
    uhr.start();
    const ::testing::AssertionResult r = abgelehnt(f.fileName());
    const qint64 ms = uhr.elapsed();
    const qint64 zuwachs = statusKb("VmHWM") - vorher;
    RecordProperty("refused_after_ms", int(ms));
    RecordProperty("peak_growth_kib", int(zuwachs));
    std::cout << "refused after " << ms << " ms, peak memory grew by " << zuwachs << " KiB\n";
    ASSERT_TRUE(r);
    // The reader was stopped: the file does send libmdb round in circles.
    EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("antwortet nicht mehr")))
        << ui.messages()[0].text.toStdString();
    EXPECT_LT(ms, 10000);
    EXPECT_LE(zuwachs, 100 * 1024 + kQuarantaeneKb);
}

// Flipped bits: Corvane does not crash; a file it refuses changes nothing.
// (A flip inside a value gives another value: Jet files hold no checksum.)
TEST_F(JetFixtureImportTest, FlippedBits) {
    QFile ganz(kundendatei());
    ASSERT_TRUE(ganz.open(QIODevice::ReadOnly));
    const QByteArray b = ganz.readAll();
    // The bytes in use: each page's header and definitions at its start, the
    // rows at its end; the rest of the small file's pages is zero.
    std::vector<int> belegt;
    for (int i = 0; i < b.size(); ++i)
        if (i % 4096 < 320 || i % 4096 >= 4096 - 640)
            belegt.push_back(i);
    QRandomGenerator zufall(66);
    int abgelehnte = 0;
    for (int lauf = 0; lauf < 150; ++lauf) {
        QByteArray kaputt = b;
        for (int k = 1 + int(zufall.bounded(4)); k > 0; --k) {
            const int at = belegt[zufall.bounded(quint32(belegt.size()))];
            kaputt[at] = char(kaputt[at] ^ (1 << zufall.bounded(8)));
        }
        QFile f(dir.filePath(QStringLiteral("kippt.mdb")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(kaputt);
        f.close();
        ui.clear();
        const QString vorher = inhalt(site.db.db());
        MdbLeser l(f.fileName(), kMdbread);
        Import_FremdDatenbank(f.fileName(), l, site.nord);
        const bool refused = !ui.messages().empty() &&
                             ui.messages().back().text.contains("nichts importiert");
        if (refused) {
            ++abgelehnte;
            ASSERT_EQ(inhalt(site.db.db()), vorher) << "run " << lauf;
        }
    }
    EXPECT_GT(abgelehnte, 0);
    QSqlQuery q(site.db.db());
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
}

}  // namespace

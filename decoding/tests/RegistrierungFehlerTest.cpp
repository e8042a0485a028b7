// What the recording decoder does with recordings that end early or are
// damaged, without a usable calibration file, when cancelled or called again
// while it runs; and random input.
#include "decoding/tests/RegistrierungTestUtil.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <random>

#include "sitedb/Meldungen.h"
#include "testsupport/Schreibprobe.h"

using reggen::Aufzeichnung;
using reggen::Block;

namespace {

const QString kTabelle = QStringLiteral("Log1234_070513_1424.txt");
const QString kAuswertung = QStringLiteral("1234_0705_1424.log");
const QString kMikro = QStringLiteral("1234M0705_1424.log");

// Five blocks with DC1 and micro-volt samples, one minute apart.
Aufzeichnung fuenfBloecke() {
    Aufzeichnung a;
    for (int n = 0; n < 5; ++n) {
        Block b;
        b.flags = 0x11;
        b.intervall = 20;
        b.minute = 23 + n;
        b.sekunde = 30;
        for (int i = 0; i < 6; ++i)
            b.proben.push_back(
                {static_cast<quint16>(100 * n + i + 1), 0, 0, 0, static_cast<quint32>(500 + i), 0});
        a.bloecke.push_back(b);
    }
    return a;
}

QString meldungstext(const QString &erste, const QString &stelle) {
    return erste +
           QStringLiteral("\r\n\nAbhilfe: Lassen Sie den Sensor 1234\r\n"
                          "die Übertragung der Registrierung wiederholen.\r\n\n") +
           stelle;
}

}  // namespace

class RegistrierungFehler : public RegistrierungTest {
protected:
    // The outputs of the whole recording, to compare the outputs of a damaged
    // one with.
    void SetUp() override {
        RegistrierungTest::SetUp();
        ASSERT_EQ(dekodiere(fuenfBloecke()).status, RegistrierungStatus::Dekodiert);
        ganzTabelle = zeilenVon(logging(kTabelle));
        ganzAuswertung = zeilenVon(logging(kAuswertung));
        ganzMikro = zeilenVon(logging(kMikro));
        ASSERT_EQ(ganzTabelle.size(), 2 + 30);
        QDir(app.filePath(QStringLiteral("Logging"))).removeRecursively();
        ui.clear();
    }

    // The outputs hold exactly the first `bloecke` blocks of the whole recording.
    void erwarteBloecke(int bloecke) {
        if (bloecke == 0) {
            EXPECT_TRUE(loggingDateien().isEmpty()) << loggingDateien().join(' ').toStdString();
            return;
        }
        EXPECT_EQ(loggingDateien(), QStringList({kMikro, kAuswertung, kTabelle}));
        EXPECT_EQ(zeilenVon(logging(kTabelle)), ganzTabelle.mid(0, 2 + 6 * bloecke));
        // Evaluation starts at 14:24:00, the fourth sample of block 1.
        const int auswertung = std::max(0, 6 * bloecke - 3);
        EXPECT_EQ(zeilenVon(logging(kAuswertung)), ganzAuswertung.mid(0, 6 + auswertung));
        EXPECT_EQ(zeilenVon(logging(kMikro)), ganzMikro.mid(0, 4 + auswertung));
    }

    QStringList ganzTabelle, ganzAuswertung, ganzMikro;
};

// The file ends inside the fourth block: the three blocks before it are
// written, then the message tells where it stopped.
TEST_F(RegistrierungFehler, FileEndingInsideABlockKeepsTheWholeBlocksBeforeIt) {
    const reggen::Datei d = reggen::erzeuge(fuenfBloecke());
    const int b4 = d.blockZeile[3];
    struct Fall {
        const char *name;
        int zeilen;
    };
    const std::vector<Fall> faelle = {{"header half", b4 + 1},
                                      {"header only", b4 + 2},
                                      {"in the samples", b4 + 2 + 1},
                                      {"in the rest of the block", b4 + 100},
                                      {"last line of the block missing", b4 + 127}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        QDir(app.filePath(QStringLiteral("Logging"))).removeRecursively();
        ui.clear();
        const RegistrierungErgebnis e = Dekodiere_Registrierung(schreibe(d.ersteZeilen(f.zeilen)));
        EXPECT_EQ(e.status, RegistrierungStatus::Unvollstaendig);
        EXPECT_EQ(e.bloecke, 3);
        EXPECT_EQ(e.abbruchBlock, 4);
        EXPECT_EQ(e.abbruchAdresse, 0x11800);
        erwarteBloecke(3);
        EXPECT_EQ(ui.messages().size(), 1u);
        if (ui.messages().size() != 1u)
            continue;
        const testsupport::UiCall m = ui.messages().front();
        EXPECT_EQ(m.text, meldungstext(QStringLiteral("Unvollständige Datenübertragung !"),
                                       QStringLiteral("Abbruch bei Block 4 (Adresse 011800).")));
        EXPECT_EQ(m.style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        EXPECT_EQ(m.title, QStringLiteral("Dekodiere Registrierung"));
        EXPECT_FALSE(fortschritt.isVisible());
        EXPECT_EQ(dienste.calls.back(), QStringLiteral("setBusyCursor(0)"));
    }
}

// A recording cut after every one of its lines: never a half block, never a
// temporary file left behind.
TEST_F(RegistrierungFehler, CutAfterAnyLineWritesOnlyWholeBlocks) {
    const reggen::Datei d = reggen::erzeuge(fuenfBloecke());
    for (int n = 0; n <= d.zeilen.size(); ++n) {
        SCOPED_TRACE(n);
        QDir(app.filePath(QStringLiteral("Logging"))).removeRecursively();
        const RegistrierungErgebnis e = Dekodiere_Registrierung(schreibe(d.ersteZeilen(n)));
        int ganze = 0;
        // The last block ends with the file's last line (its samples end at
        // the end address).
        while (ganze < 5 && (ganze == 4 ? d.zeilen.size() : d.blockZeile[ganze + 1]) <= n)
            ++ganze;
        if (n <= d.datenZeile - 1) {
            EXPECT_EQ(e.status, RegistrierungStatus::KeineDaten);
        } else if (ganze == 5) {
            EXPECT_EQ(e.status, RegistrierungStatus::Dekodiert);
        } else {
            EXPECT_EQ(e.status, RegistrierungStatus::Unvollstaendig);
            EXPECT_EQ(e.abbruchBlock, ganze + 1);
        }
        erwarteBloecke(ganze);
        if (HasFailure())
            break;
    }
}

// A block header that cannot be read stops the decoding before that block.
TEST_F(RegistrierungFehler, UnreadableBlockHeaderStopsBeforeTheBlock) {
    struct Fall {
        const char *name;
        std::function<void(Block &)> block;               // change of the description
        std::function<void(reggen::Datei &, int)> datei;  // change of the file text (header line)
    };
    const std::vector<Fall> faelle = {
        {"samples end beyond the block", [](Block &b) { b.naechsteFeld = 4128 + 2017; }, nullptr},
        {"samples end before they begin", [](Block &b) { b.naechsteFeld = 4000; }, nullptr},
        {"samples without a channel",
         [](Block &b) {
             b.flags = 0x20;
             b.proben.clear();
             b.naechsteFeld = 4128 + 20;
         },
         nullptr},
        {"month 13", [](Block &b) { b.monat = 13; }, nullptr},
        {"day 0", [](Block &b) { b.tag = 0; }, nullptr},
        {"31 April",
         [](Block &b) {
             b.tag = 31;
             b.monat = 4;
         },
         nullptr},
        {"hour 24", [](Block &b) { b.stunde = 24; }, nullptr},
        {"day not decimal",
         [](Block &b) {
             b.kopfBytes = {{7, 0x1A}};
         },
         nullptr},
        {"next address not hex", nullptr,
         [](reggen::Datei &d, int z) { d.zeilen[z].replace(0, 4, "00G0"); }},
        {"flags not hex", nullptr,
         [](reggen::Datei &d, int z) { d.zeilen[z].replace(26, 2, " 1"); }},
        {"micro-volt zero not hex", nullptr,
         [](reggen::Datei &d, int z) { d.zeilen[z + 1].replace(0, 6, "00X000"); }},
        {"short header line", nullptr, [](reggen::Datei &d, int z) { d.zeilen[z].truncate(12); }},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        QDir(app.filePath(QStringLiteral("Logging"))).removeRecursively();
        ui.clear();
        Aufzeichnung a = fuenfBloecke();
        if (f.block)
            f.block(a.bloecke[2]);
        reggen::Datei d = reggen::erzeuge(a);
        if (f.datei)
            f.datei(d, d.blockZeile[2]);
        const RegistrierungErgebnis e = Dekodiere_Registrierung(schreibe(d.bytes()));
        EXPECT_EQ(e.status, RegistrierungStatus::Fehlerhaft);
        EXPECT_EQ(e.bloecke, 2);
        EXPECT_EQ(e.abbruchBlock, 3);
        erwarteBloecke(2);
        EXPECT_EQ(ui.messages().size(), 1u);
        if (ui.messages().size() != 1u)
            continue;
        EXPECT_EQ(ui.messages().front().text,
                  meldungstext(QStringLiteral("Fehlerhafte Datenübertragung !"),
                               QStringLiteral("Abbruch bei Block 3 (Adresse 011000).")));
        EXPECT_EQ(ui.messages().front().style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }
}

// Without a usable calibration file the values would be meaningless: message
// 10, and nothing is written or deleted.
TEST_F(RegistrierungFehler, MissingOrForeignCalibrationFileWritesNothing) {
    struct Fall {
        const char *name;
        QByteArray datei;  // content of VLKF1234.txt; empty: no file
        int reiterFehler;  // error boxes of the calibration reader
    };
    QFile vlkf(QDir(Programm.sKonsfakPfad).filePath("VLKF1234.txt"));
    ASSERT_TRUE(vlkf.open(QIODevice::ReadOnly));
    QByteArray fremd = vlkf.readAll();
    vlkf.close();
    fremd.replace("\r\n1234\r\n", "\r\n4321\r\n");
    const std::vector<Fall> faelle = {{"missing", QByteArray(), 0},
                                      {"of another serial", fremd, 1}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        ui.clear();
        konsFakFehler.clear();
        QFile::remove(vlkf.fileName());
        if (!f.datei.isEmpty())
            app.writeFile(QStringLiteral("Konsfak/VLKF1234.txt"), f.datei);
        app.writeFile(QStringLiteral("Logging/") + kTabelle, "alt");
        app.writeFile(QStringLiteral("Logging/") + kMikro, "alt");

        const RegistrierungErgebnis e = dekodiere(fuenfBloecke());
        EXPECT_EQ(e.status, RegistrierungStatus::KonsFakFehlt);
        EXPECT_EQ(e.bloecke, 0);
        EXPECT_EQ(loggingDateien(), QStringList({kMikro, kTabelle}));
        EXPECT_EQ(logging(kTabelle), QByteArray("alt"));
        EXPECT_EQ(logging(kMikro), QByteArray("alt"));
        EXPECT_EQ(konsFakFehler.size(), f.reiterFehler);
        EXPECT_EQ(ui.messages().size(), 1u);
        if (ui.messages().size() != 1u)
            continue;
        EXPECT_EQ(ui.messages().front().title, QStringLiteral("Datei-Fehler"));
        EXPECT_EQ(
            ui.messages().front().text,
            QStringLiteral("Für den Sensor mit der Seriennummer: 1234\r\nist im Verzeichnis: ") +
                Programm.sKonsfakPfad +
                QStringLiteral("\r\nkeine VLKF-Datei vorhanden.\r\n\r\n"
                               "Kopieren Sie die benötigte Datei in den Konsfak-Ordner !"));
        EXPECT_FALSE(fortschritt.isVisible());
    }
}

// The calibration file is read with the check value verified for the profile
// ZEB only. A check value that does not verify voids the constants of DC
// channel 1, AC and micro-volt: their fields stay empty (never 0), in the
// evaluation files too; DC channel 2 is converted; message 10 once for the
// whole recording.
TEST_F(RegistrierungTest, CheckValueIsVerifiedForProfileZEB) {
    struct Fall {
        const char *profil;
        const char *zeile;
        const char *auswertung;
        const char *mikro;
        bool meldung;
    };
    const std::vector<Fall> faelle = {
        {"", "14:23:45;1.6;;3.2;;300", "0;16000;32000", "0;3000", false},
        {"QAF", "14:23:45;1.6;;3.2;;300", "0;16000;32000", "0;3000", false},
        {"ZEB", "14:23:45;;;3.2;;", "0;;32000", "0;", true},
    };
    KonsFak_Clear();
    for (int z = 1; z <= 40; ++z)
        KonsFakDaten.KonsFak_Tab.setze(z, 0);
    for (const auto &[z, v] : reggen::einfacheKonstanten())
        KonsFakDaten.KonsFak_Tab.setze(z, v);
    ASSERT_TRUE(Schreibe_KonsFak(1234, Programm.sKonsfakPfad, true));
    Block b;
    b.flags = 0x15;  // DC1, DC2 and micro-volt
    b.intervall = 2;
    for (int i = 0; i < 12; ++i) {
        reggen::Probe p;
        p.dc1 = 1;
        p.dc2 = 2;
        p.mikro = 300;
        p.nullpunkt = 100;
        b.proben.push_back(p);
    }
    // The second block starts after the file time (14:24): its samples make
    // the evaluation lines.
    Block b2 = b;
    b2.minute = 24;
    Aufzeichnung zwei;
    zwei.bloecke = {b, b2};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.profil);
        Programm.KundenProfil = QString::fromLatin1(f.profil);
        ui.clear();
        const RegistrierungErgebnis e = dekodiere(zwei);
        EXPECT_EQ(e.status, RegistrierungStatus::Dekodiert);
        EXPECT_EQ(e.bloecke, 2);
        EXPECT_EQ(e.pruefwertUngueltig, f.meldung);
        EXPECT_EQ(zeilenVon(logging(kTabelle)).value(2), QLatin1String(f.zeile));
        EXPECT_EQ(zeilenVon(logging(kAuswertung)).value(6), QLatin1String(f.auswertung));
        EXPECT_EQ(zeilenVon(logging(kMikro)).value(4), QLatin1String(f.mikro));
        const QStringList meldung{Meldung_Bauen(10, QStringLiteral("1234")).text};
        EXPECT_EQ(ui.messageTexts(), f.meldung ? meldung : QStringList());
    }
}

// Closing the progress window cancels: nothing is written, older files stay.
TEST_F(RegistrierungFehler, ClosingTheProgressWindowCancels) {
    app.writeFile(QStringLiteral("Logging/") + kTabelle, "alt");
    QTimer::singleShot(0, [this] { fortschritt.cancel = true; });
    const RegistrierungErgebnis e = dekodiere(fuenfBloecke());
    EXPECT_EQ(e.status, RegistrierungStatus::Abgebrochen);
    EXPECT_EQ(e.bloecke, 0);
    EXPECT_EQ(loggingDateien(), QStringList({kTabelle}));
    EXPECT_EQ(logging(kTabelle), QByteArray("alt"));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(dienste.calls.back(), QStringLiteral("setBusyCursor(0)"));
}

// A decoding asked for while one runs (a data call ending between two blocks)
// waits for the running one instead of sharing its state.
TEST_F(RegistrierungFehler, DecodingAskedForWhileOneRunsFollowsIt) {
    Aufzeichnung zweite;
    Block b = dc1Block(3, 7);
    b.stunde = 9;
    b.minute = 0;
    zweite.bloecke = {b};
    const QString zweitePfad =
        schreibe(reggen::erzeuge(zweite).bytes(), QStringLiteral("Download/1234-2.txt"));
    RegistrierungErgebnis innen;
    QTimer::singleShot(0, [&] { innen = Dekodiere_Registrierung(zweitePfad); });
    const RegistrierungErgebnis e = dekodiere(fuenfBloecke());
    EXPECT_EQ(innen.status, RegistrierungStatus::Eingereiht);
    EXPECT_EQ(e.status, RegistrierungStatus::Dekodiert);
    EXPECT_EQ(loggingDateien(), QStringList({kMikro, "1234_0705_0901.log", kAuswertung,
                                             "Log1234_070513_0901.txt", kTabelle}));
    EXPECT_EQ(zeilenVon(logging(kTabelle)), ganzTabelle);
    EXPECT_EQ(logging("Log1234_070513_0901.txt"),
              crlf({"1234;07.05.2013", "Time;DC1;AC1;DC2;AC2;Micro", "09:00:45;11.2;;;;",
                    "09:00:46;12.8;;;;", "09:00:47;14.4;;;;"}));
}

// A file that cannot be opened: the progress window closes, no message.
TEST_F(RegistrierungTest, FileThatCannotBeOpenedWritesNothing) {
    const RegistrierungErgebnis e =
        Dekodiere_Registrierung(app.filePath(QStringLiteral("Download/fehlt.txt")));
    EXPECT_EQ(e.status, RegistrierungStatus::DateiFehlt);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(fortschritt.isVisible());
    EXPECT_EQ(dienste.calls.back(), QStringLiteral("setBusyCursor(0)"));
    EXPECT_FALSE(QDir(app.filePath(QStringLiteral("Logging"))).exists());
}

// Without a "Data" line, or without a "SERIAL" line before it, nothing is
// decoded; the serial of an earlier recording is not taken over.
TEST_F(RegistrierungTest, RecordingWithoutSerialOrDataLineWritesNothing) {
    Aufzeichnung a;
    a.bloecke = {dc1Block(3)};
    ASSERT_EQ(dekodiere(a).status, RegistrierungStatus::Dekodiert);
    QDir(app.filePath(QStringLiteral("Logging"))).removeRecursively();

    reggen::Datei ohneSerial = reggen::erzeuge(a);
    ohneSerial.zeilen[1] = "SENSOR 001234";
    reggen::Datei ohneDaten = reggen::erzeuge(a);
    ohneDaten.zeilen[ohneDaten.datenZeile - 1] = "Daten";
    reggen::Datei serialDanach = reggen::erzeuge(a);
    serialDanach.zeilen.move(1, serialDanach.datenZeile - 1);
    for (const reggen::Datei *d : {&ohneSerial, &ohneDaten, &serialDanach}) {
        const RegistrierungErgebnis e = Dekodiere_Registrierung(schreibe(d->bytes()));
        EXPECT_EQ(e.status, RegistrierungStatus::KeineDaten);
        EXPECT_TRUE(loggingDateien().isEmpty());
    }
    EXPECT_TRUE(ui.messages().empty());
}

// An output file that cannot be replaced keeps what it held and is reported
// in the result; the others are written.
TEST_F(RegistrierungTest, OutputThatCannotBeWrittenIsReported) {
    ASSERT_TRUE(QDir().mkpath(app.filePath(QStringLiteral("Logging/Log1234_070513_1424.txt"))));
    Aufzeichnung a;
    Block b = dc1Block(20);
    b.flags = 0x11;
    a.bloecke = {b};
    const RegistrierungErgebnis e = dekodiere(a);
    EXPECT_EQ(e.status, RegistrierungStatus::Dekodiert);
    EXPECT_TRUE(e.schreibfehler);
    EXPECT_EQ(e.dateien.size(), 2);
    EXPECT_EQ(loggingDateien(), QStringList({"1234M0705_1424.log", "1234_0705_1424.log"}));
    EXPECT_TRUE(QFileInfo(app.filePath(QStringLiteral("Logging/Log1234_070513_1424.txt"))).isDir());
}

// Fault: the one writer's seam, at every system call of the outputs. The
// output met by the failure keeps what it held, the others are written
// whole, no temporary file is left, and one message names the file.
TEST_F(RegistrierungFehler, AnOutputThatCannotBeWrittenKeepsItsFileAndIsToldOnce) {
    const QStringList namen = {kMikro, kAuswertung, kTabelle};
    const QByteArray alt = "alte Auswertung\r\n";
    RegistrierungErgebnis e;
    testsupport::jedenAufrufStoeren({
        [&] {
            for (const QString &n : namen)
                app.writeFile(QStringLiteral("Logging/") + n, alt);
            ui.clear();
        },
        [&] {
            e = dekodiere(fuenfBloecke());
            return !e.schreibfehler;
        },
        [&](bool ok, int, int) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(e.status, RegistrierungStatus::Dekodiert);
            EXPECT_EQ(loggingDateien(), namen);
            QStringList alte;
            for (const QString &n : namen) {
                if (logging(n) == alt)
                    alte << n;
            }
            ASSERT_EQ(alte.size(), 1) << alte.join(' ').toStdString();
            EXPECT_EQ(e.dateien.size(), 2);
            if (alte[0] != kTabelle)
                EXPECT_EQ(zeilenVon(logging(kTabelle)), ganzTabelle);
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_EQ(ui.messages()[0].title, QStringLiteral("Dekodiere Registrierung"));
            EXPECT_TRUE(
                ui.messages()[0].text.contains(app.filePath(QStringLiteral("Logging/") + alte[0])))
                << ui.messages()[0].text.toStdString();
        },
    });
}

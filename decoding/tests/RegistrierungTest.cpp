// The outputs of the recording decoder: file names, value table, evaluation
// files, time stamps, value formats and the memory walk over both segments.
#include "decoding/tests/RegistrierungTestUtil.h"

#include <QLocale>

#include "calibration/Kalibrierung.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/ZweistelligeJahre.h"

using reggen::Aufzeichnung;
using reggen::Block;
using reggen::Probe;

// Serial 1234, first header 07.05.13 14:23:45, interval code 2, DC1 and
// micro-volt recorded; the tenth micro-volt sample brings a new zero.
TEST_F(RegistrierungTest, WritesValueTableAndBothEvaluationFilesExactly) {
    Block b;
    b.flags = 0x11;
    b.intervall = 2;
    for (int i = 0; i < 18; ++i) {
        Probe p;
        p.dc1 = static_cast<quint16>(i + 1);
        p.mikro = static_cast<quint32>(300 + i);
        p.nullpunkt = 100;
        b.proben.push_back(p);
    }
    Aufzeichnung a;
    a.bloecke = {b};

    const RegistrierungErgebnis e = dekodiere(a);
    EXPECT_EQ(e.status, RegistrierungStatus::Dekodiert);
    EXPECT_EQ(e.bloecke, 1);
    EXPECT_EQ(e.proben, 18);
    EXPECT_TRUE(ui.messages().empty());

    EXPECT_EQ(loggingDateien(),
              QStringList({"1234M0705_1424.log", "1234_0705_1424.log", "Log1234_070513_1424.txt"}));
    EXPECT_EQ(logging("Log1234_070513_1424.txt"),
              crlf({"1234;07.05.2013",      "Time;DC1;AC1;DC2;AC2;Micro", "14:23:45;1.6;;;;300",
                    "14:23:46;3.2;;;;301",  "14:23:47;4.8;;;;302",        "14:23:48;6.4;;;;303",
                    "14:23:49;8.0;;;;304",  "14:23:50;9.6;;;;305",        "14:23:51;11.2;;;;306",
                    "14:23:52;12.8;;;;307", "14:23:53;14.4;;;;308",       "14:23:54;16.0;;;;209",
                    "14:23:55;17.6;;;;210", "14:23:56;19.2;;;;211",       "14:23:57;20.8;;;;212",
                    "14:23:58;22.4;;;;213", "14:23:59;24.0;;;;214",       "14:24:00;25.6;;;;215",
                    "14:24:01;27.2;;;;216", "14:24:02;28.8;;;;217"}));
    EXPECT_EQ(
        logging("1234_0705_1424.log"),
        crlf({";Umfang;175000", ";2 Kanaele", ";DruckKom;Vantrel: 1234;;", ";Kanal1;DC-Messung",
              ";Kanal2;DC-Messung", "2;2013;5;7;14;24", "0;256000;0", "1;272000;0", "2;288000;0"}));
    EXPECT_EQ(
        logging("1234M0705_1424.log"),
        crlf({";Umfang;175000", ";DruckKom;Vantrel: 1234;Mikrovoltmessung;",
              ";Kanal1;Mikrovolt-Messung", "2;2013;5;7;14;24", "0;2150", "1;2160", "2;2170"}));

    // The progress window was shown with its text and closed again, the
    // pointer switched to waiting and back.
    EXPECT_EQ(fortschritt.text(), QStringLiteral("Dekodiere Registrierung ..."));
    EXPECT_FALSE(fortschritt.isVisible());
    EXPECT_TRUE(dienste.called(QStringLiteral("setBusyCursor(1)")));
    EXPECT_EQ(dienste.calls.back(), QStringLiteral("setBusyCursor(0)"));
}

// Names and heading lines follow the serial and the first header's time.
TEST_F(RegistrierungTest, NamesAndHeadingsFollowSerialAndFileTime) {
    struct Fall {
        qint32 serial;
        int tag, monat, jahr, stunde, minute, sekunde;
        const char *tabelle, *zeile1, *auswertung, *kopf3, *start;
    };
    const std::vector<Fall> faelle = {
        {1234, 7, 5, 13, 14, 23, 0, "Log1234_070513_1424.txt", "1234;07.05.2013",
         "1234_0705_1424.log", ";DruckKom;Vantrel: 1234;;", "60;2013;5;7;14;24"},
        {12345, 7, 5, 13, 14, 23, 45, "Log12345_070513_1424.txt", "12345;07.05.2013",
         "12345_0705_1424.log", ";DruckKom;Vantrel: 12345;;", "60;2013;5;7;14;24"},
        {103508, 7, 5, 13, 14, 23, 45, "Log103508_070513_1424.txt", "103508;07.05.2013",
         "103508_0705_1424.log", ";DruckKom;Vantrel: 103508;;", "60;2013;5;7;14;24"},
        {7, 7, 5, 13, 14, 23, 45, "Log0007_070513_1424.txt", "0007;07.05.2013",
         "0007_0705_1424.log", ";DruckKom;Vantrel: 0007;;", "60;2013;5;7;14;24"},
        // The added minute carries into the next year; 99 is 1999.
        {1234, 31, 12, 99, 23, 59, 30, "Log1234_010100_0000.txt", "1234;01.01.2000",
         "1234_0101_0000.log", ";DruckKom;Vantrel: 1234;;", "60;2000;1;1;0;0"},
        // 29 is 2029, 30 is 2030 (read around today, 2026).
        {1234, 1, 2, 29, 8, 0, 0, "Log1234_010229_0801.txt", "1234;01.02.2029",
         "1234_0102_0801.log", ";DruckKom;Vantrel: 1234;;", "60;2029;2;1;8;1"},
        {1234, 1, 2, 30, 8, 0, 0, "Log1234_010230_0801.txt", "1234;01.02.2030",
         "1234_0102_0801.log", ";DruckKom;Vantrel: 1234;;", "60;2030;2;1;8;1"},
    };
    const testsupport::ScopedNow jetzt(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.tabelle);
        QDir(app.filePath(QStringLiteral("Logging"))).removeRecursively();
        ASSERT_TRUE(
            reggen::schreibeKonsFak(f.serial, Programm.sKonsfakPfad, reggen::einfacheKonstanten()));
        Block b = dc1Block(1);
        b.tag = f.tag, b.monat = f.monat, b.jahr = f.jahr;
        b.stunde = f.stunde, b.minute = f.minute, b.sekunde = f.sekunde;
        b.intervall = 60;
        Aufzeichnung a;
        a.serialZeile = QStringLiteral("SERIAL: %1").arg(f.serial, 6, 10, QLatin1Char('0'));
        a.bloecke = {b};
        EXPECT_EQ(dekodiere(a).status, RegistrierungStatus::Dekodiert);
        EXPECT_EQ(loggingDateien(), QStringList({f.auswertung, f.tabelle}));
        EXPECT_EQ(zeilenVon(logging(f.tabelle)).value(0), QString::fromLatin1(f.zeile1));
        const QStringList kopf = zeilenVon(logging(f.auswertung));
        EXPECT_EQ(kopf.value(2), QString::fromLatin1(f.kopf3));
        EXPECT_EQ(kopf.value(5), QString::fromLatin1(f.start));
    }
}

// The first sample's date is DDMMYY in the block header; the year is read
// around the program's today, in the value table's heading and in the
// evaluation's start alike.
TEST_F(RegistrierungTest, HeaderYearIsReadAroundToday) {
    for (const testsupport::ZweistelligesJahr &j : testsupport::zweistelligeJahre()) {
        SCOPED_TRACE(j.name());
        const testsupport::ScopedNow jetzt(QDateTime(j.heute, QTime(12, 0)));
        QDir(app.filePath(QStringLiteral("Logging"))).removeRecursively();
        Block b = dc1Block(1);
        b.tag = 15, b.monat = 3, b.jahr = j.jahr % 100;
        b.stunde = 8, b.minute = 0, b.sekunde = 0;
        b.intervall = 60;
        Aufzeichnung a;
        a.bloecke = {b};
        ASSERT_EQ(dekodiere(a).status, RegistrierungStatus::Dekodiert);
        const QString tabelle = QStringLiteral("Log1234_1503%1_0801.txt").arg(j.ziffern());
        EXPECT_EQ(loggingDateien(), QStringList({"1234_1503_0801.log", tabelle}));
        EXPECT_EQ(zeilenVon(logging(tabelle)).value(0),
                  QStringLiteral("1234;15.03.%1").arg(j.erwartet));
        EXPECT_EQ(zeilenVon(logging(QStringLiteral("1234_1503_0801.log"))).value(5),
                  QStringLiteral("60;%1;3;15;8;1").arg(j.erwartet));
    }
    EXPECT_TRUE(ui.messages().empty());
}

// The time column and the elapsed seconds of the evaluation for each
// interval code.
TEST_F(RegistrierungTest, IntervalCodesStepTheClockAndTheElapsedSeconds) {
    struct Fall {
        int intervall;
        int stunde, minute, sekunde;
        int proben;
        QStringList zeiten;
        QStringList sekunden;  // first column of the evaluation lines
    };
    const std::vector<Fall> faelle = {
        {1, 12, 0, 0, 4, {"12:00:00:00", "12:00:00:50", "12:00:01:00", "12:00:01:50"}, {}},
        {4, 12, 0, 0, 3, {"12:00:00", "12:00:02", "12:00:04"}, {}},
        {2,
         14,
         23,
         58,
         5,
         {"14:23:58", "14:23:59", "14:24:00", "14:24:01", "14:24:02"},
         {"0", "1", "2"}},
        {1,
         14,
         23,
         59,
         7,
         {"14:23:59:00", "14:23:59:50", "14:24:00:00", "14:24:00:50", "14:24:01:00", "14:24:01:50",
          "14:24:02:00"},
         {"0", "0", "1", "1", "2"}},
        {10, 14, 23, 50, 4, {"14:23:50", "14:23:55", "14:24:00", "14:24:05"}, {"0", "5"}},
        {20, 14, 23, 50, 3, {"14:23:50", "14:24:00", "14:24:10"}, {"0", "10"}},
        {60, 14, 23, 30, 3, {"14:23:30", "14:24:00", "14:24:30"}, {"0", "30"}},
        // A code outside the table keeps the step of the block before, which
        // is none at the first block: the clock stands still.
        {3, 14, 23, 30, 2, {"14:23:30", "14:23:30"}, {}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.intervall);
        QDir(app.filePath(QStringLiteral("Logging"))).removeRecursively();
        Block b = dc1Block(f.proben);
        b.intervall = f.intervall;
        b.stunde = f.stunde, b.minute = f.minute, b.sekunde = f.sekunde;
        Aufzeichnung a;
        a.bloecke = {b};
        const RegistrierungErgebnis e = dekodiere(a);
        EXPECT_EQ(e.status, RegistrierungStatus::Dekodiert);
        const QString zeit = QStringLiteral("%1%2")
                                 .arg(f.stunde, 2, 10, QLatin1Char('0'))
                                 .arg(f.minute + 1, 2, 10, QLatin1Char('0'));
        QStringList zeiten;
        const QStringList tabelle =
            zeilenVon(logging(QStringLiteral("Log1234_070513_") + zeit + ".txt"));
        for (int i = 2; i < tabelle.size(); ++i)
            zeiten << tabelle[i].section(QLatin1Char(';'), 0, 0);
        EXPECT_EQ(zeiten, f.zeiten);
        QStringList sekunden;
        const QStringList auswertung =
            zeilenVon(logging(QStringLiteral("1234_0705_") + zeit + ".log"));
        EXPECT_GE(auswertung.size(), 6);
        if (auswertung.size() < 6)
            continue;
        EXPECT_EQ(
            auswertung[5],
            QStringLiteral("%1;2013;5;7;%2;%3").arg(f.intervall).arg(f.stunde).arg(f.minute + 1));
        for (int i = 6; i < auswertung.size(); ++i)
            sekunden << auswertung[i].section(QLatin1Char(';'), 0, 0);
        EXPECT_EQ(sekunden, f.sekunden);
    }
}

// Each channel's field by range code, and the evaluation value read back from it.
TEST_F(RegistrierungTest, ChannelValuesAreFormattedByRangeCode) {
    struct Fall {
        const char *name;
        int flags;
        int bereich;
        std::vector<std::pair<int, qint32>> konstanten;
        Probe probe;
        const char *zeile;       // value table line of the third sample
        const char *auswertung;  // its evaluation line
        bool deutsch = false;
    };
    const auto einfach = reggen::einfacheKonstanten();
    const std::vector<Fall> faelle = {
        // Result 12345671 in range 1: 123.457, evaluation 1234570.
        {"DC1 range 1",
         1,
         1,
         {{KF_Kanal1_Offset + 1, 1000007}, {KF_Kanal1_Faktor + 1, 10000}},
         {0x3944, 0, 0, 0, 0, 0},
         "14:24:00;123.457;;;;",
         "0;1234570;0"},
        {"DC1 range 1, decimal comma",
         1,
         1,
         {{KF_Kanal1_Offset + 1, 1000007}, {KF_Kanal1_Faktor + 1, 10000}},
         {0x3944, 0, 0, 0, 0, 0},
         "14:24:00;123,457;;;;",
         "0;1234570;0",
         true},
        // Result 85030 in range 0: 850.3, evaluation 8503000.
        {"DC1 range 0",
         1,
         0,
         {{KF_Kanal1_Offset, 7}, {KF_Kanal1_Faktor, 100000}},
         {0x0213, 0, 0, 0, 0, 0},
         "14:24:00;850.3;;;;",
         "0;8503000;0"},
        // Range 0 is single precision: seven significant digits are shown
        // (1234567.875 as a single reads 1234568); the evaluation value does
        // not fit 32 bits and stays 0.
        {"DC1 range 0, seven digits",
         1,
         0,
         {{KF_Kanal1_Offset, 12345663}, {KF_Kanal1_Faktor, 100000}},
         {0x0001, 0, 0, 0, 0, 0},
         "14:24:00;1234568.0;;;;",
         "0;0;0"},
        // Range 2: DC "0.00"; a negative raw value (8A3F0 is -482319).
        {"DC1 range 2, negative",
         1,
         2,
         einfach,
         {0x8A3F, 0, 0, 0, 0, 0},
         "14:24:00;-48.23;;;;",
         "0;-482300;0"},
        // Range 3 shows nothing; the evaluation value stays 0.
        {"DC1 range 3, DC2 range 0",
         5,
         3 | (0 << 2),
         einfach,
         {0x0010, 0, 0x0020, 0, 0, 0},
         "14:24:00;;;51.2;;",
         "0;0;512000"},
        // DC2 takes its range code from bits 2-3.
        {"DC2 range 1",
         4,
         1 << 2,
         einfach,
         {0, 0, 0x0100, 0, 0, 0},
         "14:24:00;;;0.410;;",
         "0;0;4100"},
        // AC: the factor times 1.128; formats "0.0", "0.00", "0.0".
        {"AC1 range 0",
         3,
         0,
         einfach,
         {0x1000, 0x1000, 0, 0, 0, 0},
         "14:24:00;6553.6;7392.5;;;",
         "0;73925000;65536000"},
        {"AC1 range 1",
         3,
         1,
         einfach,
         {0x1000, 0x1000, 0, 0, 0, 0},
         "14:24:00;6.554;7.39;;;",
         "0;73900;65540"},
        {"AC1 range 2",
         3,
         2,
         einfach,
         {0x1000, 0x1000, 0, 0, 0, 0},
         "14:24:00;6.55;7.4;;;",
         "0;74000;65500"},
        {"AC2 range 0", 8, 0, einfach, {0, 0, 0, 0x1000, 0, 0}, "14:24:00;;;;7392.5;", "0;0;0"},
        // Negative AC is cut to 0.
        {"AC1 negative",
         3,
         0,
         einfach,
         {0x1000, 0xFF00, 0, 0, 0, 0},
         "14:24:00;6553.6;0.0;;;",
         "0;0;65536000"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        QDir(app.filePath(QStringLiteral("Logging"))).removeRecursively();
        ASSERT_TRUE(reggen::schreibeKonsFak(1234, Programm.sKonsfakPfad, f.konstanten));
        if (f.deutsch)
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Block b;
        b.flags = f.flags;
        b.bereich = f.bereich;
        b.intervall = 60;
        b.stunde = 14, b.minute = 23, b.sekunde = 0;
        b.proben = {f.probe, f.probe, f.probe};
        Aufzeichnung a;
        a.bloecke = {b};
        const RegistrierungErgebnis e = dekodiere(a);
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(e.status, RegistrierungStatus::Dekodiert);
        const QStringList tabelle = zeilenVon(logging("Log1234_070513_1424.txt"));
        EXPECT_EQ(tabelle.size(), 5);
        EXPECT_EQ(tabelle.value(4), QString::fromLatin1(f.zeile));
        const QStringList auswertung = zeilenVon(logging("1234_0705_1424.log"));
        EXPECT_EQ(auswertung.size(), 7);
        EXPECT_EQ(auswertung.value(6), QString::fromLatin1(f.auswertung));
    }
}

// Evaluation kind: AC1 and DC1 give the AC/DC declarations and the order
// AC1, DC1; without AC1 two DC channels.
TEST_F(RegistrierungTest, EvaluationKindFollowsTheFirstBlockWithSamples) {
    Block leer = dc1Block(0);
    leer.flags = 0x1F;
    leer.minute = 20;
    Block b;
    b.flags = 3;
    b.intervall = 60;
    b.minute = 23, b.sekunde = 30;
    b.proben = {{0x0010, 0x0100, 0, 0, 0, 0}, {0x0010, 0x0100, 0, 0, 0, 0}};
    Aufzeichnung a;
    a.bloecke = {leer, b};
    ASSERT_EQ(dekodiere(a).status, RegistrierungStatus::Dekodiert);
    // The empty first block decides nothing: no micro-volt file, file time of the second.
    EXPECT_EQ(loggingDateien(), QStringList({"1234_0705_1424.log", "Log1234_070513_1424.txt"}));
    EXPECT_EQ(
        logging("1234_0705_1424.log"),
        crlf({";Umfang;175000", ";2 Kanaele", ";DruckKom;Vantrel: 1234;;", ";Kanal1;AC-Messung",
              ";Kanal2;DC-Messung", "60;2013;5;7;14;24", "0;4620000;256000"}));
}

// A micro-volt field 3FFFFF shows nothing and the evaluation repeats the
// value before it, 0 at the start of a block.
TEST_F(RegistrierungTest, MicroVoltWithoutValue) {
    Block b1;
    b1.flags = 0x10;
    b1.intervall = 60;
    b1.minute = 23, b1.sekunde = 30;
    b1.proben = {{0, 0, 0, 0, 0x3FFFFF, 0},
                 {0, 0, 0, 0, 0x3FFFFF, 0},
                 {0, 0, 0, 0, 250, 0},
                 {0, 0, 0, 0, 0x3FFFFF, 0}};
    Block b2 = b1;
    b2.minute = 25, b2.sekunde = 0;
    b2.mikroNull = 50;
    b2.proben = {{0, 0, 0, 0, 0x3FFFFF, 0}, {0, 0, 0, 0, 260, 0}};
    Aufzeichnung a;
    a.bloecke = {b1, b2};
    ASSERT_EQ(dekodiere(a).status, RegistrierungStatus::Dekodiert);
    EXPECT_EQ(
        logging("Log1234_070513_1424.txt"),
        crlf({"1234;07.05.2013", "Time;DC1;AC1;DC2;AC2;Micro", "14:23:30;;;;;", "14:24:00;;;;;",
              "14:24:30;;;;;250", "14:25:00;;;;;", "14:25:00;;;;;", "14:25:30;;;;;210"}));
    EXPECT_EQ(logging("1234M0705_1424.log"),
              crlf({";Umfang;175000", ";DruckKom;Vantrel: 1234;Mikrovoltmessung;",
                    ";Kanal1;Mikrovolt-Messung", "60;2013;5;7;14;24", "0;0", "30;2500", "60;2500",
                    "90;0", "120;2100"}));
}

// Small micro-volt values get the stepwise correction.
TEST_F(RegistrierungTest, MicroVoltValuesAreCorrected) {
    Block b;
    b.flags = 0x10;
    b.intervall = 60;
    b.mikroNull = 0x000100;
    b.proben = {
        {0, 0, 0, 0, 0x000100 + 10, 0}, {0, 0, 0, 0, 0x000100 + 79, 0}, {0, 0, 0, 0, 0x0000FB, 0}};
    Aufzeichnung a;
    a.bloecke = {b};
    ASSERT_EQ(dekodiere(a).status, RegistrierungStatus::Dekodiert);
    const QStringList z = zeilenVon(logging("Log1234_070513_1424.txt"));
    ASSERT_EQ(z.size(), 5);
    EXPECT_EQ(z[2].section(';', 5), QStringLiteral("11"));
    EXPECT_EQ(z[3].section(';', 5), QStringLiteral("85"));
    EXPECT_EQ(z[4].section(';', 5), QStringLiteral("-5"));
}

// In the tenth micro-volt sample of a block the six digits after the value are
// the new zero before that value is converted; the next sample starts 12
// digits on. A second block counts from 1 again.
TEST_F(RegistrierungTest, EveryTenthMicroVoltSampleBringsANewZero) {
    Block b;
    b.flags = 0x11;
    b.intervall = 60;
    for (int i = 0; i < 12; ++i)
        b.proben.push_back(
            {static_cast<quint16>(i + 1), 0, 0, 0, 1000, static_cast<quint32>(i == 9 ? 400 : 900)});
    Block b2 = b;
    b2.minute = 40;
    b2.proben.resize(10);
    b2.proben[9].nullpunkt = 700;
    Aufzeichnung a;
    a.bloecke = {b, b2};
    ASSERT_EQ(dekodiere(a).status, RegistrierungStatus::Dekodiert);
    const QStringList z = zeilenVon(logging("Log1234_070513_1424.txt"));
    ASSERT_EQ(z.size(), 2 + 22);
    QStringList mikro, dc1;
    for (int i = 2; i < z.size(); ++i) {
        dc1 << z[i].section(';', 1, 1);
        mikro << z[i].section(';', 5);
    }
    EXPECT_EQ(mikro, QStringList({"1000", "1000", "1000", "1000", "1000", "1000", "1000", "1000",
                                  "1000", "600",  "600",  "600",  "1000", "1000", "1000", "1000",
                                  "1000", "1000", "1000", "1000", "1000", "300"}));
    EXPECT_EQ(dc1.mid(9, 4), QStringList({"16.0", "17.6", "19.2", "1.6"}));
}

// Blocks follow each other; a block whose data start plus 2016 is 65536 is
// followed by the block at 98304, and samples that end at 65520 or beyond
// move the position on by 32768.
TEST_F(RegistrierungTest, WalksFromTheFirstIntoTheSecondSegment) {
    struct Fall {
        const char *name;
        int proben;  // DC1 samples of the last block of the first segment
    };
    const std::vector<Fall> faelle = {
        {"ends at FFF0", 1000}, {"ends at FFF8", 1004}, {"ends at FFFE", 1007}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        QDir(app.filePath(QStringLiteral("Logging"))).removeRecursively();
        Block vorher = dc1Block(1008, 1);
        vorher.intervall = 2;
        vorher.minute = 0, vorher.sekunde = 0;
        Block letzter = dc1Block(f.proben, 2000);
        letzter.intervall = 2;
        letzter.minute = 30, letzter.sekunde = 0;
        Block zweiter = dc1Block(5, 4000);
        zweiter.intervall = 2;
        zweiter.minute = 50, zweiter.sekunde = 0;
        Aufzeichnung a;
        a.startAdresse = 0x1F000;
        a.bloecke = {vorher, letzter, zweiter};
        const reggen::Datei d = reggen::erzeuge(a);
        // The third block's header directly follows the line at FFF0 in the file.
        ASSERT_EQ(d.blockZeile[2], d.blockZeile[1] + 128);
        const RegistrierungErgebnis e = Dekodiere_Registrierung(schreibe(d.bytes()));
        EXPECT_EQ(e.status, RegistrierungStatus::Dekodiert);
        EXPECT_EQ(e.bloecke, 3);
        EXPECT_TRUE(ui.messages().empty());
        const QStringList z = zeilenVon(logging("Log1234_070513_1401.txt"));
        EXPECT_EQ(z.size(), 2 + 1008 + f.proben + 5);
        EXPECT_EQ(z.value(2 + 1007), QStringLiteral("14:16:47;1612.8;;;;"));
        EXPECT_EQ(z.value(2 + 1008), QStringLiteral("14:30:00;3200.0;;;;"));
        EXPECT_EQ(z.value(2 + 1008 + f.proben - 1).section(';', 1, 1),
                  QString::number((2000 + f.proben - 1) * 16 / 10.0, 'f', 1));
        EXPECT_EQ(z.value(2 + 1008 + f.proben), QStringLiteral("14:50:00;6400.0;;;;"));
        EXPECT_EQ(z.value(z.size() - 1), QStringLiteral("14:50:04;6406.4;;;;"));
    }
}

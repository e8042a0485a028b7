#include "KonsFakTestUtil.h"

#include <QFileInfo>

#include "testsupport/Schreibprobe.h"

#include <functional>

namespace {

// The line break inside the text is CR LF and is compared as such.
const QString kFehlerText = QStringLiteral("Die Seriennummer in der VLKF-Datei\r\nist ungültig.");
const QString kFehlerTitel = QStringLiteral("Dateifehler");

// ---------------------------------------------------------------------------
// Small utilities

TEST(SpiegelZahl, ReversesTheDecimalDigits) {
    struct Fall {
        qint64 n;
        qint64 erwartet;
    };
    // Zeros at the end vanish because they would lead the reversed number, so 12, 1200 and 12000
    // share the reversal 21 and cannot be told apart by it. The smallest 32-bit number is written
    // as a difference because its digits alone do not fit an int.
    const Fall faelle[] = {
        {0, 0},
        {5, 5},
        {1200, 21},
        {1007, 7001},
        {12, 21},
        {340, 43},
        {12000, 21},
        {-12, 21},  // the sign does not survive the reversal
        {123457, 754321},
        {2147483647, 7463847412LL},  // beyond 32 bits
        {1000000009, 9000000001LL},
        {-2147483647 - 1, 8463847412LL},
        {1999999999999999999LL, 0},  // reversal beyond 64 bits
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(Spiegel_Zahl(f.n), f.erwartet) << f.n;
}

TEST(GetHexWert, TwentyBitScale) {
    struct Fall {
        const char *text;
        qint32 erwartet;
    };
    // Exactly 80000 hex stays positive; one more gives 524289 - 1048575 = -524286. FFFFE and FFFFF
    // become -1 and 0, so zero has two spellings. Text after the fifth character is ignored, and a
    // short text is filled part by part: "12" is digit 1 plus a middle part of 2, which counts 200
    // hex.
    const Fall faelle[] = {
        {"80000", 524288},
        {"80001", -524286},
        {"FFFFE", -1},
        {"FFFFF", 0},
        {"00100", 256},
        {"00000", 0},
        {"7FFFF", 524287},
        {"fffff", 0},
        {"01234", 4660},
        {"FFF38", -199},
        // each part is read as its leading run of hex digits
        {"0G123", 0x23},
        {"1x2y3", 0x10000 + 0x000 + 0x00},
        {"12", 0x10000 + 0x200},
        {"", 0},
        {"123456789", 0x12345},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(Get_HexWert(QString::fromLatin1(f.text)), f.erwartet) << f.text;
}

TEST(KonsFakSeriennummer, PaddedToFourDigits) {
    struct Fall {
        qint32 serial;
        const char *text;
    };
    // Four digits are the minimum, not the width: 12345 is neither cut nor padded.
    const Fall faelle[] = {{0, "0000"},    {7, "0007"},      {123, "0123"},
                           {3512, "3512"}, {12345, "12345"}, {99999, "99999"}};
    for (const Fall &f : faelle)
        EXPECT_EQ(KonsFak_Seriennummer(f.serial), QString::fromLatin1(f.text));
}

TEST(KonsFakTabelle, ClearSetsColumnsOneToTenAndStatus) {
    // Column 0 holds no constant; the 42 is there to show that clearing starts at column 1.
    KonsFakDaten.KonsFak_Tab.setze(5, 0, 42);
    KonsFakDaten.KonsFak_Status = 2;
    KonsFak_Clear();
    EXPECT_EQ(KonsFakDaten.KonsFak_Status, 0);
    EXPECT_TRUE(tabelleLeer());
    EXPECT_EQ(KonsFakDaten.KonsFak_Tab(5, 0), 42);  // column 0 is not touched
    // Outside the table: reads give the empty mark, writes do nothing.
    KonsFakDaten.KonsFak_Tab.setze(41, 1, 7);
    // Rows start at 1, so row 0 is rejected although the array has room for it.
    KonsFakDaten.KonsFak_Tab.setze(0, 1, 7);
    // The cells lie in one flat array, so the column needs its own limit: with rows laid end to
    // end, column 11 of row 1 would still be a valid place in the array, but in the next row.
    KonsFakDaten.KonsFak_Tab.setze(1, 11, 7);
    EXPECT_EQ(KonsFakDaten.KonsFak_Tab(41), KonsFakLeer);
    EXPECT_EQ(KonsFakDaten.KonsFak_Tab(0), KonsFakLeer);
    EXPECT_EQ(KonsFakDaten.KonsFak_Tab(1, -1), KonsFakLeer);
    EXPECT_TRUE(tabelleLeer());
}

// ---------------------------------------------------------------------------
// Writer

using KonsFakSchreiben = KonsFakOrdner;

// Builds the expected file by hand instead of reading it back, so that an error made alike in
// writer and reader cannot hide.
TEST_F(KonsFakSchreiben, WritesTheLayoutWithCheckValue) {
    KonsFak_Clear();
    for (int r = 1; r <= 30; ++r)
        KonsFakDaten.KonsFak_Tab.setze(r, musterWert(r));
    // A factor whose check value is easy to follow: 340 reversed is 43, the serial 12 reversed is
    // 21.
    KonsFakDaten.KonsFak_Tab.setze(KF_Mikro_Faktor, 340);

    ASSERT_TRUE(Schreibe_KonsFak(12, ordner(), false));
    EXPECT_EQ(KonsFakDaten.KonsFak_Status, 0);
    // The file must be the only entry in the folder, so no helper file may remain from the write.
    EXPECT_EQ(dateien(), QStringList{QStringLiteral("VLKF0012.txt")});

    QByteArray erwartet = "V1.2\r\n0012\r\nKanal 1\r\n";
    auto w = [](int r) { return QByteArray::number(r == 26 ? 340 : musterWert(r)) + "\r\n"; };
    for (int r = 1; r <= 6; ++r)
        erwartet += w(r);
    erwartet += "Kanal 2\r\n";
    for (int r = 7; r <= 12; ++r)
        erwartet += w(r);
    erwartet += "AC 1\r\n";
    for (int r = 13; r <= 18; ++r)
        erwartet += w(r);
    erwartet += "AC 2\r\n";
    for (int r = 19; r <= 24; ++r)
        erwartet += w(r);
    erwartet += "Mikrovolt\r\n" + w(25) + "340,903\r\n";  // 21 x 43
    erwartet += "Batterie\r\n" + w(27) + w(28);
    erwartet += "Temperatur\r\n" + w(29) + w(30);
    EXPECT_EQ(lies(QStringLiteral("VLKF0012.txt")), erwartet);
    // 30 values, 7 titles, the version and the serial make 39 lines, the last one ended as well.
    EXPECT_EQ(erwartet.count("\r\n"), 39);
}

TEST_F(KonsFakSchreiben, WithoutCheckValueAndReplacingAnOldFile) {
    // Longer than the new file, so a write over the old content without cutting it would leave a
    // tail of x.
    schreibe(QStringLiteral("VLKF0007.txt"), QByteArray(5000, 'x'));
    KonsFak_Clear();
    KonsFakDaten.KonsFak_Tab.setze(KF_Mikro_Faktor, 340);
    ASSERT_TRUE(Schreibe_KonsFak(7, ordner(), true));
    const QList<QByteArray> zeilen = lies(QStringLiteral("VLKF0007.txt")).split('\n');
    ASSERT_EQ(zeilen.size(), 40);  // 39 lines and the empty rest after the last LF
    // Splitting at LF leaves the CR on each line, which checks both halves of the line end.
    EXPECT_EQ(zeilen[1], "0007\r");
    EXPECT_EQ(zeilen[32], "340\r");
    EXPECT_EQ(zeilen[3], "999999\r");  // empty cells are written as they stand
}

TEST_F(KonsFakSchreiben, FolderThatCannotBeWrittenLeavesStatusOneAndNoFile) {
    KonsFak_Clear();
    // The writer does not create the missing folder; the check below makes sure none appeared.
    EXPECT_FALSE(Schreibe_KonsFak(12, pfad(QStringLiteral("fehlt")), false));
    EXPECT_EQ(KonsFakDaten.KonsFak_Status, 1);
    EXPECT_FALSE(QFileInfo::exists(pfad(QStringLiteral("fehlt"))));

    // A directory in the file's place: nothing is written, it stays.
    QDir(ordner()).mkdir(QStringLiteral("VLKF0013.txt"));
    EXPECT_FALSE(Schreibe_KonsFak(13, ordner(), false));
    EXPECT_EQ(KonsFakDaten.KonsFak_Status, 1);
    // A replacing write must not remove or rename the directory that has the file's name.
    EXPECT_TRUE(QFileInfo(pfad(QStringLiteral("VLKF0013.txt"))).isDir());
}

// Fault: the one writer's seam, at every system call of the write. The
// file before stays byte for byte, nothing stands beside it, the status is 1
// and the reason names the file (Sentune shows its message).
TEST_F(KonsFakSchreiben, AFailureAtAnyCallLeavesTheFileBefore) {
    const QByteArray alt = "V1.2\r\n0012\r\nalt\r\n";
    platform::Schreibfehler fehler;
    // Takes three functions: one that prepares, one that writes, and one that checks the outcome
    // of the disturbed write.
    testsupport::jedenAufrufStoeren({
        [&] {
            schreibe(QStringLiteral("VLKF0012.txt"), alt);
            // Sets the status back to 0, so the 1 found afterwards comes from this write.
            KonsFak_Clear();
            // An error left from an earlier round could otherwise pass for the one expected now.
            fehler = {};
        },
        [&] { return Schreibe_KonsFak(12, ordner(), false, &fehler); },
        [&](bool ok, int, int fehlernummer) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(KonsFakDaten.KonsFak_Status, 1);
            EXPECT_EQ(lies(QStringLiteral("VLKF0012.txt")), alt);
            // A partly written helper file beside the target would show up here.
            EXPECT_EQ(dateien(), QStringList{QStringLiteral("VLKF0012.txt")});
            EXPECT_EQ(fehler.pfad, pfad(QStringLiteral("VLKF0012.txt")));
            // The error number of the disturbed call must reach the caller unchanged, not be
            // overwritten by later tidying.
            EXPECT_EQ(fehler.fehlernummer, fehlernummer);
        },
    });
}

TEST_F(KonsFakSchreiben, ReplacesAFileWhoseNameDiffersOnlyInCase) {
    schreibe(QStringLiteral("vlkf0012.TXT"), "alt\r\n");
    KonsFak_Clear();
    ASSERT_TRUE(Schreibe_KonsFak(12, ordner(), false));
    // The old spelling of the name stays. A second file under the exact name would leave two for
    // one serial, where case counts in file names.
    EXPECT_EQ(dateien(), QStringList{QStringLiteral("vlkf0012.TXT")});
    EXPECT_TRUE(lies(QStringLiteral("vlkf0012.TXT")).startsWith("V1.2\r\n0012\r\n"));
}

// The service tool writes, the main program reads with the check on: the same
// table comes back for realistic and large serials and factors (the check
// value needs more than 32 bits for most of them).
TEST_F(KonsFakSchreiben, WriteThenReadWithCheckGivesTheSameTable) {
    // Covers 0, serials that are padded and serials longer than four digits. 30999 with 123457
    // gives 99903 x 754321 = 75358930863, far beyond 32 bits.
    const qint32 serials[] = {0, 7, 12, 123, 30999, 32767, 99999};
    // 0 gives the check value 0, and 340 and 12000 lose their zeros in the reversal; all must
    // still verify.
    const qint32 faktoren[] = {0, 340, 12000, 123457};
    for (qint32 serial : serials) {
        for (qint32 faktor : faktoren) {
            SCOPED_TRACE(testing::Message() << "serial " << serial << " factor " << faktor);
            KonsFak_Clear();
            // Adding the serial makes each table differ, so a file or table from another round
            // cannot match.
            for (int r = 1; r <= 30; ++r)
                KonsFakDaten.KonsFak_Tab.setze(r, musterWert(r) + serial);
            KonsFakDaten.KonsFak_Tab.setze(KF_Mikro_Faktor, faktor);
            const KonsFakTabelle geschrieben = KonsFakDaten.KonsFak_Tab;
            ASSERT_TRUE(Schreibe_KonsFak(serial, ordner(), false));

            // Empties the table so that a match below can only come from the read.
            KonsFak_Clear();
            EXPECT_EQ(Lese_KonsFak(serial, ordner(), true), KonsFakLesen::Gelesen);
            EXPECT_EQ(KonsFakDaten.KonsFak_Status, 0);
            // Compares all cells, including the empty rows 31 to 40 and the columns beside the
            // constants.
            EXPECT_TRUE(KonsFakDaten.KonsFak_Tab == geschrieben);
            EXPECT_TRUE(meldungen.empty());
        }
    }
}

// ---------------------------------------------------------------------------
// Reader

using KonsFakLesenTest = KonsFakOrdner;

TEST_F(KonsFakLesenTest, ReadsEveryRowFromItsLine) {
    schreibe(QStringLiteral("VLKF0012.txt"),
             crlf(konsFakZeilen(QStringLiteral("0012"), musterWert)));
    EXPECT_EQ(Lese_KonsFak(12, ordner(), false), KonsFakLesen::Gelesen);
    EXPECT_EQ(KonsFakDaten.KonsFak_Status, 0);
    for (int r = 1; r <= 30; ++r)
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(r), musterWert(r)) << "row " << r;
    // The file has no lines for these rows; they keep the empty mark and do not become 0.
    for (int r = 31; r <= 40; ++r)
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(r), KonsFakLeer);
    for (int s = 2; s <= 10; ++s)
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(1, s), KonsFakLeer);
    EXPECT_TRUE(meldungen.empty());
}

TEST_F(KonsFakLesenTest, MissingFileGivesStatusOneWithoutMessage) {
    // A leftover value shows that the reader empties the table even when it finds no file, so
    // constants of an earlier sensor cannot stay in use.
    KonsFakDaten.KonsFak_Tab.setze(1, 5);
    EXPECT_EQ(Lese_KonsFak(12, ordner(), true), KonsFakLesen::NichtGeoeffnet);
    EXPECT_EQ(KonsFakDaten.KonsFak_Status, 1);
    EXPECT_TRUE(tabelleLeer());
    EXPECT_TRUE(meldungen.empty());
}

// Line 2 must be the serial text exactly: a mismatch shows the error box and
// leaves the table empty with status 2.
TEST_F(KonsFakLesenTest, SerialLineMustMatchExactly) {
    struct Fall {
        const char *zeile2;
        bool gilt;
    };
    // The comparison is between texts, not numbers: "7" and "00007" fail although both mean 7, and
    // blanks are not trimmed.
    const Fall faelle[] = {{"0007", true},  {"7", false}, {"0007 ", false}, {" 0007", false},
                           {"0008", false}, {"", false},  {"00007", false}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.zeile2);
        // Messages add up within a test, and the count below is meant for one read.
        meldungen.clear();
        schreibe(QStringLiteral("VLKF0007.txt"),
                 crlf(konsFakZeilen(QString::fromLatin1(f.zeile2), musterWert)));
        const KonsFakLesen e = Lese_KonsFak(7, ordner(), false);
        if (f.gilt) {
            EXPECT_EQ(e, KonsFakLesen::Gelesen);
            EXPECT_EQ(KonsFakDaten.KonsFak_Status, 0);
            EXPECT_TRUE(meldungen.empty());
        } else {
            EXPECT_EQ(e, KonsFakLesen::FalscheSeriennummer);
            EXPECT_EQ(KonsFakDaten.KonsFak_Status, 2);
            EXPECT_TRUE(tabelleLeer());
            // Stops the test if no message came, since the next lines access the first one.
            ASSERT_EQ(meldungen.size(), 1u);
            EXPECT_EQ(meldungen[0].first, kFehlerText);
            EXPECT_EQ(meldungen[0].second, kFehlerTitel);
        }
    }
}

// The file opens but has no second line, which cannot equal the serial; that is status 2 with the
// error box, not status 1.
TEST_F(KonsFakLesenTest, EmptyAndOneLineFilesAreOfAnotherSerial) {
    for (const QByteArray &inhalt : {QByteArray(), QByteArray("V1.2\r\n"), QByteArray("V1.2")}) {
        meldungen.clear();
        schreibe(QStringLiteral("VLKF0012.txt"), inhalt);
        EXPECT_EQ(Lese_KonsFak(12, ordner(), true), KonsFakLesen::FalscheSeriennummer);
        EXPECT_EQ(KonsFakDaten.KonsFak_Status, 2);
        EXPECT_EQ(meldungen.size(), 1u);
        EXPECT_TRUE(tabelleLeer());
    }
}

// Battery and temperature factors of 0, or a file that ends before them, give
// the defaults 1370 and 2771.
TEST_F(KonsFakLesenTest, BatteryAndTemperatureDefaults) {
    // Only the two factors are 0. Their offsets keep sample values, which shows that the default
    // replaces a factor and leaves the offset alone.
    const QStringList voll = konsFakZeilen(
        QStringLiteral("0012"), [](int r) { return (r == 28 || r == 30) ? 0 : musterWert(r); });
    struct Fall {
        int zeilen;
        qint32 b0, b1, t0, t1;
    };
    const Fall faelle[] = {
        {39, musterWert(27), 1370, musterWert(29), 2771},  // factor lines hold 0
        {33, 0, 1370, 0, 2771},                            // file ends after line 33
        {34, 0, 1370, 0, 2771},
        {36, musterWert(27), 1370, 0, 2771},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.zeilen);
        schreibe(QStringLiteral("VLKF0012.txt"), crlf(voll, f.zeilen));
        EXPECT_EQ(Lese_KonsFak(12, ordner(), false), KonsFakLesen::Gelesen);
        EXPECT_EQ(KonsFakDaten.KonsFak_Status, 0);
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(KF_Batterie_Offset), f.b0);
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(KF_Batterie_Faktor), f.b1);
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(KF_Temperatur_Offset), f.t0);
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(KF_Temperatur_Faktor), f.t1);
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(KF_Mikro_Faktor), musterWert(26));
    }
}

// A value line is read by its leading number, rounded halves to even; a
// number beyond 32 bits leaves the cell empty and the file counts as damaged.
TEST_F(KonsFakLesenTest, ValueLinesAreReadByTheirLeadingNumber) {
    struct Fall {
        const char *zeile;
        qint32 erwartet;
        KonsFakLesen ergebnis;
    };
    // Blanks inside a number are skipped, a comma ends it, and text without a number reads as 0.
    // 2.5 becomes 2 and 3.5 becomes 4, each the even neighbour. 2147483647 still fits; one more
    // leaves 999999 in the cell.
    const Fall faelle[] = {
        {"123", 123, KonsFakLesen::Gelesen},
        {"-4711", -4711, KonsFakLesen::Gelesen},
        {" 1 2 3 ", 123, KonsFakLesen::Gelesen},
        {"2.5", 2, KonsFakLesen::Gelesen},
        {"3.5", 4, KonsFakLesen::Gelesen},
        {"-2.5", -2, KonsFakLesen::Gelesen},
        {"17,5", 17, KonsFakLesen::Gelesen},
        {"abc", 0, KonsFakLesen::Gelesen},
        {"", 0, KonsFakLesen::Gelesen},
        {"1E3", 1000, KonsFakLesen::Gelesen},
        {"2147483647", 2147483647, KonsFakLesen::Gelesen},
        {"2147483648", KonsFakLeer, KonsFakLesen::Unvollstaendig},
        {"99999999999999999999", KonsFakLeer, KonsFakLesen::Unvollstaendig},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.zeile);
        QStringList z = konsFakZeilen(QStringLiteral("0012"), musterWert);
        z[4] = QString::fromLatin1(f.zeile);  // line 5: row 2
        schreibe(QStringLiteral("VLKF0012.txt"), crlf(z));
        EXPECT_EQ(Lese_KonsFak(12, ordner(), false), f.ergebnis);
        EXPECT_EQ(KonsFakDaten.KonsFak_Status, 0);
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(2), f.erwartet);
        // The row after the odd line must be intact: a bad value neither shifts the lines nor
        // stops the read.
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(3), musterWert(3));
    }
}

// Lines ended by CR LF as written; a lone CR or LF ends a line too, and the
// last line needs no line end.
TEST_F(KonsFakLesenTest, LineEnds) {
    const QStringList z = konsFakZeilen(QStringLiteral("0012"), musterWert);
    const QByteArray varianten[] = {
        z.join(QStringLiteral("\n")).toLatin1() + "\n",
        z.join(QStringLiteral("\r")).toLatin1(),
        z.join(QStringLiteral("\r\n")).toLatin1(),
    };
    for (const QByteArray &inhalt : varianten) {
        schreibe(QStringLiteral("VLKF0012.txt"), inhalt);
        EXPECT_EQ(Lese_KonsFak(12, ordner(), false), KonsFakLesen::Gelesen);
        // The first and the last row suffice to show a wrong line count. If CR LF counted as two
        // ends, row 1 would come from the wrong line.
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(1), musterWert(1));
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(30), musterWert(30));
    }
}

TEST_F(KonsFakLesenTest, FileEndingBeforeTheFactorLineIsDamagedButLoads) {
    const QStringList z = konsFakZeilen(QStringLiteral("0012"), musterWert);
    // From the head alone up to 32 lines, the last length that lacks the factor line.
    for (int n : {2, 3, 10, 20, 32}) {
        SCOPED_TRACE(n);
        schreibe(QStringLiteral("VLKF0012.txt"), crlf(z, n));
        // The check is on, yet the result names the short file and not the check value. A factor
        // of 0 passes without a check value, so only the line count gives the damage away.
        EXPECT_EQ(Lese_KonsFak(12, ordner(), true), KonsFakLesen::Unvollstaendig);
        EXPECT_EQ(KonsFakDaten.KonsFak_Status, 0);
        EXPECT_TRUE(meldungen.empty());
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(KF_Mikro_Faktor), 0);
        // The defaults apply to missing lines just as to lines that hold 0.
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(KF_Batterie_Faktor), 1370);
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(KF_Temperatur_Faktor), 2771);
    }
}

TEST_F(KonsFakLesenTest, CaseOfTheFileName) {
    const QStringList z = konsFakZeilen(QStringLiteral("0007"), musterWert);
    schreibe(QStringLiteral("vlkf0007.TXT"), crlf(z));
    EXPECT_EQ(Lese_KonsFak(7, ordner(), false), KonsFakLesen::Gelesen);
    EXPECT_EQ(KonsFakDaten.KonsFak_Tab(1), musterWert(1));

    // The exact name wins over one that differs only in case.
    schreibe(QStringLiteral("VLKF0007.txt"),
             crlf(konsFakZeilen(QStringLiteral("0007"), [](int r) { return r; })));
    // This file holds the row number in each row, so row 1 reading as 1 tells which of the two
    // files was taken.
    EXPECT_EQ(Lese_KonsFak(7, ordner(), false), KonsFakLesen::Gelesen);
    EXPECT_EQ(KonsFakDaten.KonsFak_Tab(1), 1);
    EXPECT_EQ(KonsFak_Dateipfad(7, ordner()), pfad(QStringLiteral("VLKF0007.txt")));
    // With no file in any spelling the result is the exact name, which gives the writer a path for
    // a new file.
    EXPECT_EQ(KonsFak_Dateipfad(8, ordner()), pfad(QStringLiteral("VLKF0008.txt")));
}

// ---------------------------------------------------------------------------
// Check value

struct PruefFall {
    const char *name;
    qint32 serial;
    const char *zeile33;
    bool pruefen;
    // Only the result code shows a failed check; the status is 0 in every case of this group.
    KonsFakLesen ergebnis;
    qint32 faktor;  // row 26 after reading
};

// The folder fixture already is a test class, so the parameter comes in through the interface;
// TestWithParam would bring a second test base.
class KonsFakPruefung : public KonsFakOrdner, public ::testing::WithParamInterface<PruefFall> {};

TEST_P(KonsFakPruefung, VerifiesTheFactorLine) {
    const PruefFall &f = GetParam();
    const QString text = KonsFak_Seriennummer(f.serial);
    schreibe(QStringLiteral("VLKF") + text + QStringLiteral(".txt"),
             crlf(konsFakZeilen(text, musterWert, QString::fromLatin1(f.zeile33))));
    EXPECT_EQ(Lese_KonsFak(f.serial, ordner(), f.pruefen), f.ergebnis);
    EXPECT_EQ(KonsFakDaten.KonsFak_Status, 0);
    EXPECT_TRUE(meldungen.empty());
    EXPECT_EQ(KonsFakDaten.KonsFak_Tab(KF_Mikro_Faktor), f.faktor);

    const bool genullt = f.ergebnis == KonsFakLesen::PruefwertUngueltig;
    for (int r = 1; r <= 25; ++r) {
        // Rows 7 to 12, the DC constants of channel 2, survive a failed check. Rows 1 to 6 and 13
        // to 25 become 0, and row 26 is covered by the factor above.
        const bool betroffen = r <= 6 || r >= 13;
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(r), genullt && betroffen ? 0 : musterWert(r))
            << "row " << r;
    }
    // Battery and temperature constants are kept whatever the check says.
    for (int r = 27; r <= 30; ++r)
        EXPECT_EQ(KonsFakDaten.KonsFak_Tab(r), musterWert(r));
}

// The check value is divided by the reversed serial, rounded and reversed again, and the factor
// must be that number with or without zeros behind it. So 34, 340 and 3400 all pass with 903,
// while 350 would need 21 x 53 = 1113. For serial 7 and factor 12000 the writer's value is 7 x 21
// = 147, not 12. A missing check value is accepted only with factor 0.
INSTANTIATE_TEST_SUITE_P(
    Faelle, KonsFakPruefung,
    ::testing::Values(
        // 903 / 21 = 43, reversed 34; 340 = 10 x 34
        PruefFall{"Serial12Factor340", 12, "340,903", true, KonsFakLesen::Gelesen, 340},
        PruefFall{"FactorChangedTo350", 12, "350,903", true, KonsFakLesen::PruefwertUngueltig, 0},
        PruefFall{"FactorChangedTo34", 12, "34,903", true, KonsFakLesen::Gelesen, 34},
        PruefFall{"FactorChangedTo3400", 12, "3400,903", true, KonsFakLesen::Gelesen, 3400},
        // more zeros at the end: the check value is still the writer's own
        PruefFall{"FactorChangedTo34000", 12, "34000,903", true, KonsFakLesen::Gelesen, 34000},
        PruefFall{"FactorChangedTo34001", 12, "34001,903", true, KonsFakLesen::PruefwertUngueltig,
                  0},
        // 904 / 21 rounds to 43 as well
        PruefFall{"CheckValueRounded", 12, "340,904", true, KonsFakLesen::Gelesen, 340},
        PruefFall{"NoComma", 12, "340", true, KonsFakLesen::PruefwertUngueltig, 0},
        PruefFall{"NoCommaFactorZero", 12, "0", true, KonsFakLesen::Gelesen, 0},
        PruefFall{"EmptyCheckValue", 12, "340,", true, KonsFakLesen::PruefwertUngueltig, 0},
        PruefFall{"CheckValueNotANumber", 12, "340,90x3", true, KonsFakLesen::PruefwertUngueltig,
                  0},
        PruefFall{"CheckValueWithBlanks", 12, "340, 903 ", true, KonsFakLesen::Gelesen, 340},
        // a factor ending in three zeros with a check value other than the writer's
        PruefFall{"Factor12000WrongCheck", 7, "12000,12", true, KonsFakLesen::PruefwertUngueltig,
                  0},
        // check values beyond 32 bits: 99903 x 754321
        PruefFall{"LargeCheckValue", 30999, "123457,75358930863", true, KonsFakLesen::Gelesen,
                  123457},
        PruefFall{"LargeCheckValueWrong", 30999, "123457,75358000000", true,
                  KonsFakLesen::PruefwertUngueltig, 0},
        PruefFall{"CheckValueTooLong", 12, "340,903903903903903903903903903903903903903", true,
                  KonsFakLesen::PruefwertUngueltig, 0},
        // with the check off the rest of the line is ignored
        PruefFall{"CheckOff", 12, "340,903", false, KonsFakLesen::Gelesen, 340},
        PruefFall{"CheckOffWrongValue", 12, "350,1", false, KonsFakLesen::Gelesen, 350},
        PruefFall{"CheckOffNoComma", 12, "340", false, KonsFakLesen::Gelesen, 340}),
    [](const ::testing::TestParamInfo<PruefFall> &i) { return std::string(i.param.name); });

// Serial 0 makes the product 0 whatever the factor is.
TEST(KonsFakPruefwert, IsTheProductOfTheReversals) {
    EXPECT_EQ(KonsFak_Pruefwert(12, 340), QStringLiteral("903"));
    EXPECT_EQ(KonsFak_Pruefwert(0, 340), QStringLiteral("0"));
    EXPECT_EQ(KonsFak_Pruefwert(30999, 123457), QStringLiteral("75358930863"));
    // 7463847412 x 7463847412 does not fit 64 bits
    EXPECT_EQ(KonsFak_Pruefwert(2147483647, 2147483647), QStringLiteral("55709018189619097744"));
}

}  // namespace

// A file read before is remembered while it stands unchanged; a changed one
// is read again (also two quick edits of the same size), and a file of
// another serial is reported on every read.
TEST_F(KonsFakLesenTest, UnchangedFileIsReadOnceChangedFileAgain) {
    const QString datei = QStringLiteral("VLKF0012.txt");
    // Gives the file a chosen modification time, so the test need not wait for the clock. A failed
    // assertion in here leaves only the lambda, not the test.
    const auto setzeZeit = [&](const QDateTime &t) {
        QFile f(pfad(datei));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    };
    // A day back is old enough for the reader to remember the file; one with a fresh time is read
    // again.
    const QDateTime gestern = QDateTime::currentDateTime().addDays(-1);
    schreibe(datei, crlf(konsFakZeilen(QStringLiteral("0012"), musterWert)));
    setzeZeit(gestern);
    ASSERT_EQ(Lese_KonsFak(12, ordner(), false), KonsFakLesen::Gelesen);
    const KonsFakTabelle erste = KonsFakDaten.KonsFak_Tab;

    // Emptied first, so the second read has to fill the table again, whether or not it opens the
    // file.
    KonsFak_Clear();
    ASSERT_EQ(Lese_KonsFak(12, ordner(), false), KonsFakLesen::Gelesen);
    EXPECT_TRUE(KonsFakDaten.KonsFak_Tab == erste);

    // Other content of the same size at another time: read again.
    QStringList zeilen = konsFakZeilen(QStringLiteral("0012"), musterWert);
    zeilen[3] = QString(zeilen[3]).replace(QLatin1Char('1'), QLatin1Char('2'));
    schreibe(datei, crlf(zeilen));
    // One second is the only outward difference from the file read before.
    setzeZeit(gestern.addSecs(1));
    ASSERT_EQ(Lese_KonsFak(12, ordner(), false), KonsFakLesen::Gelesen);
    EXPECT_FALSE(KonsFakDaten.KonsFak_Tab == erste);

    // A file written just now is never remembered: two quick edits of the
    // same size are both seen.
    schreibe(datei, crlf(konsFakZeilen(QStringLiteral("0012"), musterWert)));
    ASSERT_EQ(Lese_KonsFak(12, ordner(), false), KonsFakLesen::Gelesen);
    EXPECT_TRUE(KonsFakDaten.KonsFak_Tab == erste);
    // No time is set here: both versions carry the current time and may even share it, so neither
    // time nor size is a reliable sign of the change.
    schreibe(datei, crlf(zeilen));
    ASSERT_EQ(Lese_KonsFak(12, ordner(), false), KonsFakLesen::Gelesen);
    EXPECT_FALSE(KonsFakDaten.KonsFak_Tab == erste);

    // Of another serial: the message on every read.
    schreibe(datei, crlf(konsFakZeilen(QStringLiteral("0013"), musterWert)));
    // Old enough to be remembered, and still the second read has to compare the serial and show
    // the box again.
    setzeZeit(gestern);
    EXPECT_EQ(Lese_KonsFak(12, ordner(), false), KonsFakLesen::FalscheSeriennummer);
    EXPECT_EQ(Lese_KonsFak(12, ordner(), false), KonsFakLesen::FalscheSeriennummer);
    // One message for each of the two reads; the good reads before added none.
    EXPECT_EQ(meldungen.size(), 2u);
}

// Random, truncated and damaged calibration files and measurement lines: the
// reader must not crash, must report what it found through the status and its
// result, and must never write to the calibration folder.
#include "calibration/Kalibrierung.h"

#include "KonsFakTestUtil.h"

#include <QCryptographicHash>

#include <random>

namespace {

class KonsFakFuzz : public KonsFakOrdner {
protected:
    // Fingerprint of the folder: names and contents of every file.
    QByteArray ordnerStand() const {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const QString &n : dateien()) {
            h.addData(n.toUtf8());
            h.addData(lies(n));
        }
        return h.result();
    }

    // Reads the file of serial 12 and checks what holds for every input.
    KonsFakLesen liesUndPruefe(bool pruefen) {
        meldungen.clear();
        const QByteArray vorher = ordnerStand();
        const KonsFakLesen e = Lese_KonsFak(12, ordner(), pruefen);
        EXPECT_EQ(ordnerStand(), vorher) << "the reader changed the folder";

        EXPECT_TRUE(KonsFakDaten.KonsFak_Status == 0 || KonsFakDaten.KonsFak_Status == 2)
            << KonsFakDaten.KonsFak_Status;
        if (KonsFakDaten.KonsFak_Status == 2) {
            EXPECT_EQ(e, KonsFakLesen::FalscheSeriennummer);
            EXPECT_EQ(meldungen.size(), 1u);
            EXPECT_TRUE(tabelleLeer());
        } else {
            EXPECT_NE(e, KonsFakLesen::FalscheSeriennummer);
            EXPECT_NE(e, KonsFakLesen::NichtGeoeffnet);
            EXPECT_TRUE(meldungen.empty());
            EXPECT_NE(KonsFakDaten.KonsFak_Tab(KF_Batterie_Faktor), 0);
            EXPECT_NE(KonsFakDaten.KonsFak_Tab(KF_Temperatur_Faktor), 0);
            for (int r = 31; r <= 40; ++r)
                EXPECT_EQ(KonsFakDaten.KonsFak_Tab(r), KonsFakLeer);
            // A row left empty by an unreadable number is never reported as read.
            bool leereZeile = false;
            for (int r = 1; r <= 30; ++r)
                leereZeile = leereZeile || KonsFakDaten.KonsFak_Tab(r) == KonsFakLeer;
            if (leereZeile) {
                EXPECT_NE(e, KonsFakLesen::Gelesen);
            }
        }
        return e;
    }

    QByteArray gueltigeDatei() const {
        return crlf(
            konsFakZeilen(QStringLiteral("0012"), musterWert,
                          QString::number(340) + QLatin1Char(',') + KonsFak_Pruefwert(12, 340)));
    }

    std::mt19937 zufall{20240611u};
};

TEST_F(KonsFakFuzz, RandomBytesAreAFileOfAnotherSerial) {
    std::uniform_int_distribution<int> laenge(0, 3000);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 300; ++i) {
        QByteArray b(laenge(zufall), '\0');
        for (char &c : b)
            c = static_cast<char>(byte(zufall));
        schreibe(QStringLiteral("VLKF0012.txt"), b);
        EXPECT_EQ(liesUndPruefe(i % 2 == 0), KonsFakLesen::FalscheSeriennummer);
        EXPECT_EQ(KonsFakDaten.KonsFak_Status, 2);
    }
}

// Every prefix of a good file: before the serial line is complete the file is
// of another serial; before the factor line is complete it is never reported
// as read, with the check on.
TEST_F(KonsFakFuzz, EveryTruncation) {
    const QByteArray voll = gueltigeDatei();
    const int nachSerial = voll.indexOf("0012") + 4;
    int endeZeile33 = 0;
    for (int i = 0; i < 33; ++i)
        endeZeile33 = voll.indexOf("\r\n", endeZeile33) + 2;
    endeZeile33 -= 2;  // the last character of line 33's text

    for (int n = 0; n <= voll.size(); ++n) {
        SCOPED_TRACE(n);
        schreibe(QStringLiteral("VLKF0012.txt"), voll.left(n));
        const KonsFakLesen e = liesUndPruefe(true);
        if (n < nachSerial)
            EXPECT_EQ(e, KonsFakLesen::FalscheSeriennummer);
        else if (n < endeZeile33)
            EXPECT_NE(e, KonsFakLesen::Gelesen);
        else
            EXPECT_EQ(KonsFakDaten.KonsFak_Tab(KF_Mikro_Faktor), 340);
    }
}

TEST_F(KonsFakFuzz, DamagedBytes) {
    const QByteArray voll = gueltigeDatei();
    std::uniform_int_distribution<int> anzahl(1, 6);
    std::uniform_int_distribution<int> art(0, 2);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 400; ++i) {
        QByteArray b = voll;
        for (int k = anzahl(zufall); k > 0 && !b.isEmpty(); --k) {
            const int pos = std::uniform_int_distribution<int>(0, b.size() - 1)(zufall);
            switch (art(zufall)) {
            case 0: b[pos] = static_cast<char>(byte(zufall)); break;
            case 1: b.remove(pos, 1); break;
            default: b.insert(pos, static_cast<char>(byte(zufall))); break;
            }
        }
        schreibe(QStringLiteral("VLKF0012.txt"), b);
        liesUndPruefe(i % 2 == 0);
    }
}

// A good head and lines of random tokens: numbers of every size, signs,
// decimal points, exponents, commas, letters, blanks.
TEST_F(KonsFakFuzz, RandomValueLines) {
    const char *teile[] = {"0",           "7",          "-",          "+",           ".",  ",",
                           " ",           "E",          "e5",         "D",           "&H", "&O",
                           "99999999999", "2147483647", "2147483648", "-2147483648", "x",  "1E400",
                           "\t",          "340",        "903"};
    const int n = static_cast<int>(sizeof(teile) / sizeof(teile[0]));
    std::uniform_int_distribution<int> wahl(0, n - 1);
    std::uniform_int_distribution<int> laenge(0, 5);
    std::uniform_int_distribution<int> zeilen(2, 45);
    for (int i = 0; i < 300; ++i) {
        QByteArray b = "V1.2\r\n0012\r\n";
        for (int z = zeilen(zufall); z > 2; --z) {
            for (int k = laenge(zufall); k > 0; --k)
                b += teile[wahl(zufall)];
            b += "\r\n";
        }
        schreibe(QStringLiteral("VLKF0012.txt"), b);
        liesUndPruefe(i % 2 == 0);
        EXPECT_EQ(KonsFakDaten.KonsFak_Status, 0);
    }
}

// The service tool's measurement line from random characters of every length.
TEST_F(KonsFakFuzz, RandomMeasurementLines) {
    schreibe(QStringLiteral("VLKF0012.txt"), gueltigeDatei());
    const QString zeichen = QStringLiteral("0123456789ABCDEFabcdefGZ -+.,&H\r\n\xFC");
    std::uniform_int_distribution<int> wahl(0, zeichen.size() - 1);
    std::uniform_int_distribution<int> laenge(0, 120);
    for (int i = 0; i < 500; ++i) {
        QString sdu;
        for (int k = laenge(zufall); k > 0; --k)
            sdu += zeichen[wahl(zufall)];
        if (i % 3 == 0 && sdu.size() >= 88)
            sdu.replace(82, 6, QStringLiteral("000012"));
        Kalibriere_SDU(sdu, ordner());
        EXPECT_TRUE(KonsFakDaten.KonsFak_Status == 0 || KonsFakDaten.KonsFak_Status == 1 ||
                    KonsFakDaten.KonsFak_Status == 2);
    }
    EXPECT_EQ(dateien(), QStringList{QStringLiteral("VLKF0012.txt")});
}

}  // namespace

#include <gtest/gtest.h>

#include "programming/records/Sensorzellen.h"
#include "programming/records/Takt.h"
#include "programming/records/Zeitkodierung.h"
#include "programming/records/tests/SatzTeile.h"
#include "testsupport/QtPrinters.h"

using namespace programmierung;

TEST(Takt, CycleRecordsOfListRows) {
    const struct {
        const char *zeile;
        bool plus7;
        int ein, aus, diff;
        const char *start, *aus_;
    } faelle[] = {
        {"12 / 3", false, 12, 3, 0, "00 15 30 45 FF", "03 18 33 48 FF"},
        {"12 / 3", true, 12, 3, 7, "07 22 37 52 FF", "10 25 40 55 FF"},
        {" 4 / 2", false, 4, 2, 0, "00 06 12 18 24 30 36 42 48 54 FF",
         "02 08 14 20 26 32 38 44 50 56 FF"},
        {"40 / 20", false, 40, 20, 0, "00 FF", "20 FF"},
        {"57 / 3", true, 57, 3, 7, "07 FF", "10 FF"},
    };
    for (const auto &f : faelle) {
        const Takt t = Kombiniere_Takt(QLatin1String(f.zeile), f.plus7);
        EXPECT_EQ(t.ein, f.ein) << f.zeile;
        EXPECT_EQ(t.aus, f.aus) << f.zeile;
        EXPECT_EQ(t.diff, f.diff) << f.zeile;
        const auto saetze = satzteile::zerlege(t.saetze);
        ASSERT_EQ(saetze.size(), 2u) << f.zeile;
        EXPECT_EQ(saetze[0].first, "020000");
        EXPECT_EQ(saetze[1].first, "022000");
        EXPECT_EQ(saetze[0].second, QString::fromLatin1(f.start).remove(' ')) << f.zeile;
        EXPECT_EQ(saetze[1].second, QString::fromLatin1(f.aus_).remove(' ')) << f.zeile;
    }
}

TEST(Takt, StoredCyclesShowInTheListsOwnForm) {
    const struct {
        const char *ein, *aus, *zeile;
    } faelle[] = {
        {"12", "3", "12 / 3"},   {"40", "20", "40 / 20"}, {"30", "10", "30 / 10"},
        {"5", "0", " 5 / 3"},    {"", "", "12 / 3"},      {"4", "2", " 4 / 2"},
        {"123", "5", "23 / 5"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(gespeicherteTaktZeile(QLatin1String(f.ein), QLatin1String(f.aus)),
                  QLatin1String(f.zeile))
            << f.ein << "/" << f.aus;

    // A stored 40/20 selects the list's row and is sent and recorded whole.
    const QStringList zeilen = taktZeilen();
    ASSERT_EQ(zeilen.size(), 13);
    EXPECT_EQ(zeilen.at(1), " 5 / 5");
    EXPECT_TRUE(zeilen.contains(gespeicherteTaktZeile("40", "20")));
    const Takt t = Kombiniere_Takt(gespeicherteTaktZeile("40", "20"), false);
    EXPECT_EQ(t.aus, 20);
    EXPECT_EQ(satzteile::daten(t.saetze), (QStringList{"00FF", "20FF"}));
    // Every row reads back to its own text.
    for (const QString &z : zeilen) {
        const Takt k = Kombiniere_Takt(z, false);
        EXPECT_EQ(sensorzeit::taktText({k.ein, k.aus}), z);
    }
}

// The averaging byte counts whole cycle periods within the averaging minutes,
// made even; a period below 10 s counts doubled. Each count worked out here
// as 2 x floor(M x 60 / P / 2).
TEST(Takt, AveragingByteCountsWholePeriods) {
    const struct {
        const char *zeile;
        int minuten;
        int byte;
    } faelle[] = {
        {" 4 / 2", 8, 0x28},   // P = 6, doubled 12: 480 / 12 = 40
        {"57 / 3", 1, 0},      // P = 60: half a pair of periods is none
        {"12 / 3", 0, 0},      // no averaging
        {" 5 / 5", 1, 6},      // P = 10 is not doubled: 60 / 10 = 6
        {" 8 / 2", 8, 48},     // P = 10: 480 / 10 = 48
        {" 4 / 5", 3, 10},     // P = 9, doubled 18: 180 / 18 = 10
        {"12 / 3", 1, 4},      // P = 15: 60 / 15 = 4
        {"25 / 5", 1, 2},      // P = 30: 60 / 30 = 2
        {"40 / 20", 2, 2},     // P = 60: 120 / 60 = 2
    };
    for (const auto &f : faelle) {
        const Takt t = Kombiniere_Takt(QLatin1String(f.zeile), false);
        EXPECT_EQ(sensorzeit::mittelwertCount(f.minuten, {t.ein, t.aus}), f.byte)
            << f.zeile << ", " << f.minuten << " min";
    }
}

// Lists written for any cycle a user can type and any shift a first
// switch-off cell can hold are read by the rule both programs read them
// with as a cycle that writes them again byte for byte. Where the second
// switch-off still lies in the minute, or the period is the whole minute,
// that cycle is the one written; otherwise the single switch-off comes
// round once a minute and reads so.
TEST(Takt, ListsReadBackAsTheyWereWritten) {
    using sensorzeit::TaktLage;
    const auto sekunde = [](const QByteArray &liste, int i) {
        const quint8 b = quint8(liste.at(i));
        return b == 0xFF ? 0 : (b >> 4) * 10 + (b & 0x0F);
    };
    int wieGeschrieben = 0, einmalJeMinute = 0;
    for (int an = 1; an < 60; ++an)
        for (int aus = 1; an + aus <= 60; ++aus)
            for (int shift = 0; shift < 40 && shift + aus < 60; ++shift) {
                const TaktLage t{{an, aus}, shift};
                const sensorzeit::TaktListen l = sensorzeit::taktListen(t);
                ASSERT_EQ(quint8(l.abschalten.at(0)), sensorzeit::bcdEncode(shift));
                ASSERT_EQ(quint8(l.einschalten.at(0)), sensorzeit::bcdEncode(shift + aus));
                const TaktLage r = sensorzeit::taktAusListen(
                    sekunde(l.abschalten, 0), sekunde(l.abschalten, 1), sekunde(l.einschalten, 0));
                const sensorzeit::TaktListen w = sensorzeit::taktListen(r);
                ASSERT_EQ(w.abschalten, l.abschalten) << an << " / " << aus << " + " << shift;
                ASSERT_EQ(w.einschalten, l.einschalten) << an << " / " << aus << " + " << shift;
                if (shift + an + aus < 60 || an + aus == 60) {
                    EXPECT_EQ(r, t) << an << " / " << aus << " + " << shift;
                    ++wieGeschrieben;
                } else {
                    EXPECT_EQ(r, (TaktLage{{60 - aus, aus}, shift}));
                    ++einmalJeMinute;
                }
            }
    EXPECT_GT(wieGeschrieben, 0);
    EXPECT_GT(einmalJeMinute, 0);
}

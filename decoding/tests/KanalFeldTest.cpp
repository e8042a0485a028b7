// The whole-number way of the value table fields gives exactly what the
// general number pattern and the read-back give, over the values calibration
// produces, exact halves included.
#include <gtest/gtest.h>

#include <QLocale>

#include <random>

#include "decoding/RegAusgabe.h"

namespace {

using reglog::kanalFeld;
using reglog::kanalText;
using reglog::zurueckGelesen;

class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale &l) { QLocale::setDefault(l); }
    ~ScopedLocale() { QLocale::setDefault(m_vorher); }

private:
    QLocale m_vorher;
};

// Both ways for one value; an empty text when the fast way declines.
void vergleiche(float v, int bereich, bool ac) {
    const QString komma = QLocale().decimalPoint();
    QString schnell = QStringLiteral("x");
    qint32 schnellWert = -7;
    if (!kanalFeld(v, bereich, ac, komma, &schnell, &schnellWert)) {
        ASSERT_EQ(schnell, QStringLiteral("x"));
        return;
    }
    const QString feld = kanalText(v, bereich, ac);
    qint32 wert = -7;
    zurueckGelesen(komma, feld, 10000.0, &wert);
    ASSERT_EQ(schnell, QStringLiteral("x") + feld)
        << "v=" << double(v) << " range=" << bereich << " ac=" << ac;
    ASSERT_EQ(schnellWert, wert) << "v=" << double(v) << " range=" << bereich << " ac=" << ac;
}

TEST(KanalFeldTest, RangeZeroEveryWholeNumberOfTheFastRange) {
    for (int v = -999999; v <= 999999; ++v)
        ASSERT_NO_FATAL_FAILURE(vergleiche(float(v), 0, false));
}

TEST(KanalFeldTest, RangesOneAndTwoRandomWholeNumbersAndHalves) {
    for (const QLocale &l : {QLocale(QLocale::English), QLocale(QLocale::German)}) {
        ScopedLocale s(l);
        std::mt19937_64 zufall(21);
        for (int i = 0; i < 200000; ++i) {
            // Magnitudes spread over 1 to 1E15, some at an exact half of the
            // last shown digit, some just beside it.
            const int stellen = int(zufall() % 16);
            qint64 grenze = 1;
            for (int k = 0; k < stellen; ++k)
                grenze *= 10;
            qint64 a = qint64(zufall() % quint64(grenze)) + 1;
            // The divisors of the four shown forms: 10, 100, 1000, 10000.
            qint64 t = 10;
            for (int k = 0; k < i % 4; ++k)
                t *= 10;
            if (i % 3 != 2)
                a = a / t * t + t / 2 + (i % 3 == 0 ? qint64(zufall() % 3) - 1 : 0);
            const float v = float(i % 2 ? -a : a);
            for (int bereich = 0; bereich <= 3; ++bereich)
                for (bool ac : {false, true})
                    ASSERT_NO_FATAL_FAILURE(vergleiche(v, bereich, ac));
        }
    }
}

TEST(KanalFeldTest, DeclinesWhatItDoesNotCover) {
    QString z;
    qint32 w = 0;
    const QString komma = QLocale().decimalPoint();
    for (const auto &[v, bereich] : std::vector<std::pair<float, int>>{
             {0.5f, 1}, {1e6f, 0}, {2e14f, 1}, {12.0f, 3}, {qInf(), 2}, {qQNaN(), 1}})
        EXPECT_FALSE(kanalFeld(v, bereich, false, komma, &z, &w)) << v << " " << bereich;
    EXPECT_TRUE(z.isEmpty());
}

}  // namespace

/*
 * Turns raw converter counts into calibrated values, using offsets and factors from the global
 * KonsFakDaten. Kalibriere_SDU drives a whole measurement line: it loads the constants first,
 * sends the channel counts through Kalibriere_Kanal and then the two micro-volt counts through
 * Kalibriere_Mikrovolt, which ends in Korrigiere_Mikro. Called directly, the two Kalibriere
 * functions use whatever table is loaded at that moment. Kompensiere_Mikro and Berechne_Verbrauch
 * work on their arguments alone.
 */
#include "calibration/Kalibrierung.h"

#include "calibration/HexLauf.h"
#include "calibration/KonsFak.h"
#include "platform/Vb.h"

#include <cmath>
#include <limits>

namespace {

bool passt32(qint64 v) {
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

bool passt32(double v) {
    // NaN fails both comparisons, so it counts as not fitting.
    return v >= -2147483648.0 && v <= 2147483647.0;
}

void melde(bool *ok, bool wert) {
    if (ok)
        *ok = wert;
}

// First offset and factor row of each channel 1 to 6; the AC channels take the
// factor of their channel's DC rows.
constexpr int offsetZeile[7] = {0,
                                KF_Kanal1_Offset,
                                KF_Kanal2_Offset,
                                KF_Kanal1_Offset,
                                KF_Kanal2_Offset,
                                KF_AC1_Offset,
                                KF_AC2_Offset};
constexpr int faktorZeile[7] = {0,
                                KF_Kanal1_Faktor,
                                KF_Kanal2_Faktor,
                                KF_Kanal1_Faktor,
                                KF_Kanal2_Faktor,
                                KF_Kanal1_Faktor,
                                KF_Kanal2_Faktor};

}  // namespace

double Kalibriere_Kanal(int kanal, int bereich, qint32 roh, bool *ok) {
    if (kanal < 1 || kanal > 6 || bereich < 0 || bereich > 3) {
        melde(ok, false);
        return 0.0;
    }
    bool gut = true;
    const qint64 offset = KonsFakDaten.KonsFak_Tab(offsetZeile[kanal] + bereich);
    qint64 faktor = KonsFakDaten.KonsFak_Tab(faktorZeile[kanal] + bereich);
    // Factors count in 1/100000, and ranges 1 and 2 scale them by 10 and 100. Example: count 1000,
    // offset 0, factor 25000, range 1 gives 1000 * 250000 / 100000 = 2500, returned as 25001.
    if (bereich == 1)
        faktor *= 10;
    else if (bereich == 2)
        faktor *= 100;
    gut = gut && passt32(faktor);

    const bool ac = kanal >= 5;
    if (ac) {
        // The AC factor is made whole again here, before it is multiplied with the count, so this
        // rounding affects the result.
        const double f = std::nearbyint(static_cast<double>(faktor) * 1.128);
        gut = gut && passt32(f);
        faktor = static_cast<qint64>(f);
    }

    const qint64 v = static_cast<qint64>(roh) + offset;
    gut = gut && passt32(v);

    // The sign is taken off and put back after rounding, so halves go away from zero: -2.5 becomes
    // -3, where a plain floor of x + 0.5 would give -2.
    const double vorzeichen = v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
    double w =
        std::floor(std::fabs(static_cast<double>(v)) * static_cast<double>(faktor) / 100000.0 +
                   0.5) *
        vorzeichen;
    if (ac && w < 0)
        w = 0.0;
    // Multiplying by ten frees the last decimal digit for the range code; -2500 in range 1 becomes
    // -25001. Zero takes the positive branch.
    w *= 10.0;
    w = w >= 0 ? w + bereich : w - bereich;
    melde(ok, gut);
    return w;
}

double Korrigiere_Mikro(double wert, bool *ok) {
    const double boden = std::floor(wert);
    // This must come before the cast to qint32, which is undefined for a value that does not fit.
    if (!passt32(boden)) {
        melde(ok, false);
        return boden;
    }
    melde(ok, true);
    const qint32 a = static_cast<qint32>(boden);
    qint32 zuschlag = 0;
    // The steps apply to the floored value: 14.9 counts as 14 and gives 15, while 15 gives 17.
    if (a < 10 || a >= 200)
        zuschlag = 0;
    else if (a <= 14)
        zuschlag = 1;  // 10 to 14
    else if (a <= 18)
        zuschlag = 2;  // 15 to 18
    else if (a <= 20)
        zuschlag = 3;  // 19, 20
    else if (a <= 24)
        zuschlag = 4;  // 21 to 24
    else if (a <= 29)
        zuschlag = 5;  // 25 to 29
    else if (a <= 79)
        zuschlag = 6;  // 30 to 79
    else if (a <= 129)
        zuschlag = 5;  // 80 to 129
    else
        zuschlag = 3;  // 130 to 199
    return static_cast<double>(a) + zuschlag;
}

double Kalibriere_Mikrovolt(qint32 roh, qint32 nullpunkt, bool *ok) {
    const qint64 v =
        static_cast<qint64>(roh) + KonsFakDaten.KonsFak_Tab(KF_Mikro_Offset) - nullpunkt;
    bool gut = passt32(v);
    // |v| < 2^33, so the product stays far inside 128 bits; the floor of the
    // quotient fits 64 bits.
    const __int128 produkt =
        static_cast<__int128>(v) * 2 * KonsFakDaten.KonsFak_Tab(KF_Mikro_Faktor);
    __int128 q = produkt / 100000;
    // Integer division cuts towards zero, so a negative quotient with a remainder needs one less
    // to be the floor: -150000 / 100000 gives -1 and becomes -2.
    if (produkt % 100000 != 0 && produkt < 0)
        --q;
    bool korrekturGut = true;
    const double w = Korrigiere_Mikro(static_cast<double>(static_cast<qint64>(q)), &korrekturGut);
    melde(ok, gut && korrekturGut);
    return w;
}

// Range 1 adds nothing. `mikro` keeps its fraction and grows with each call, while only the result
// is floored: d1 = 50000 in range 3 adds 0.2.
double Kompensiere_Mikro(double d1, int r1, double d2, int r2, double &mikro) {
    if (r1 == 3)
        mikro = mikro + d1 * 4 / 1000000;
    if (r2 == 3)
        mikro = mikro + d2 * 4 / 1000000;
    if (r1 == 2)
        mikro = mikro + d1 * 3 / 1000000;
    if (r2 == 2)
        mikro = mikro + d2 * 3 / 1000000;
    return std::floor(mikro);
}

qint32 Berechne_Verbrauch(qint32 basis, qint32 funk, qint32 mess, bool *ok) {
    const qint64 mess5 = static_cast<qint64>(mess) * 5;
    bool gut = passt32(mess5);
    // Example: 1001, 100 and 10 give 325.325 + 90 + 50 = 465.325, so 465.
    const double w = std::floor(basis * 0.325 + funk * 0.9 + static_cast<double>(mess5));
    if (!passt32(w)) {
        melde(ok, false);
        return 0;
    }
    melde(ok, gut);
    return static_cast<qint32>(w);
}

bool Kalibriere_SDU(const QString &text, const QString &konsfakPfad) {
    qint32 serial = 0;
    vb::toCLng(vb::Val(text.mid(82, 6)), &serial);
    Lese_KonsFak(serial, konsfakPfad, false);
    // The constants are already replaced at this point, but KonsFak_Werte keeps its earlier
    // contents.
    if (text.mid(10, 6) == QLatin1String("000000"))
        return true;

    const int bereiche = calibration_intern::hexLauf(text.mid(22, 2));
    // Raw value of field 1 to 9: characters 2 to 6 of the six at 25 + 6 (n - 1).
    auto feld = [&text](int n) { return Get_HexWert(text.mid(24 + 6 * (n - 1) + 1, 5)); };
    // Field of channel 1 to 6.
    static constexpr int feldVonKanal[7] = {0, 1, 3, 7, 8, 2, 4};

    bool gut = true;
    for (int kanal = 1; kanal <= 6; ++kanal) {
        // Odd channels take the low two bits, even ones the next two: "06" means range 2 for
        // channels 1, 3 and 5 and range 1 for 2, 4 and 6.
        const int bereich = (kanal % 2 == 1) ? (bereiche & 3) : (bereiche & 12) / 4;
        bool k = true;
        KonsFakDaten.KonsFak_Werte[static_cast<size_t>(kanal)] =
            Kalibriere_Kanal(kanal, bereich, feld(feldVonKanal[kanal]), &k);
        gut = gut && k;
    }
    KonsFakDaten.KonsFak_Werte[9] = feld(6);
    bool m1 = true;
    bool m2 = true;
    // Entry 9 has to be set before this, as both micro-volt values are measured against it.
    const qint32 nullpunkt = static_cast<qint32>(KonsFakDaten.KonsFak_Werte[9]);
    KonsFakDaten.KonsFak_Werte[7] = Kalibriere_Mikrovolt(feld(5), nullpunkt, &m1);
    KonsFakDaten.KonsFak_Werte[8] = Kalibriere_Mikrovolt(feld(9), nullpunkt, &m2);
    return gut && m1 && m2;
}

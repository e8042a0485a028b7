/*
 * Works out new calibration table rows from one measurement, without writing to the table itself.
 * Nullpunkt derives offsets from the raw readings; Faktor takes the calibrated readings and scales
 * the present factors by reference / reading. The range index is added to the first row of a block
 * to pick the row. The returned map holds just the rows that change, so an empty map means that no
 * channel qualified.
 */
#include "servicetool/Kalibrierschritt.h"

#include <cmath>

#include "calibration/KonsFak.h"
#include "platform/Vb.h"

namespace {

// -Int(raw / 10) * 10: the offset that cancels a raw reading to a step of ten.
qint64 gegenwert(qint32 roh) {
    // Floor, not truncation, sets the step: 47 gives -40, while -47 gives 50.
    return -static_cast<qint64>(std::floor(static_cast<double>(roh) / 10.0)) * 10;
}

qint64 acRest(int bereich) {
    return bereich == 0 ? 20 : 130;
}

// 65000, 650000, 6500000 for range index 0, 1, 2.
double referenz(int bereich) {
    return 65000.0 * std::pow(10.0, bereich);
}

// The negated comparison also catches NaN, which comes out as the positive limit. Other values are
// rounded by way of the format "0".
qint64 ganz(double v) {
    // Far beyond any table value; the transfer refuses such a box anyway.
    if (!(std::fabs(v) < 1e18))
        return v < 0 ? -1000000000000000000LL : 1000000000000000000LL;
    return static_cast<qint64>(vb::Val(vb::Format(v, QStringLiteral("0"))));
}

}  // namespace

KalibAenderungen Nullpunkt(const KalibMessung &m) {
    KalibAenderungen a;
    const int r1 = m.bereich1();
    const int r2 = m.bereich2();
    if (r1 <= 2) {
        a.insert(KF_Kanal1_Offset + r1, gegenwert(m.lRohDC1E));
        a.insert(KF_AC1_Offset + r1, gegenwert(m.lRohAC1) + acRest(r1));
    }
    if (r1 == 1)
        a.insert(KF_Mikro_Offset, static_cast<qint64>(m.lRohMikZ) - m.lRohMikE);
    if (r2 <= 2) {
        a.insert(KF_Kanal2_Offset + r2, gegenwert(m.lRohDC2E));
        a.insert(KF_AC2_Offset + r2, gegenwert(m.lRohAC2) + acRest(r2));
    }
    return a;
}

bool imReferenzfenster(int bereich, double wert) {
    if (bereich < 0 || bereich > 2)
        return false;
    const double skala = std::pow(10.0, bereich);
    // The strict lower limit also keeps zero readings out of the division in Faktor.
    return wert > 60000.0 * skala && wert < 70000.0 * skala;
}

bool imMikroFenster(double wert) {
    return wert > 25000 && wert < 35000;
}

KalibAenderungen Faktor(const KalibMessung &m, const std::function<double(int row)> &faktor) {
    KalibAenderungen a;
    const int r1 = m.bereich1();
    const int r2 = m.bereich2();
    if (imReferenzfenster(r1, m.dMessDC1E)) {
        const int row = KF_Kanal1_Faktor + r1;
        // In range 1, a reading of 640000 and a factor of 1000 give 1015.625, stored as 1016.
        a.insert(row, ganz(referenz(r1) / m.dMessDC1E * faktor(row)));
    }
    if (imReferenzfenster(r2, m.dMessDC2E)) {
        const int row = KF_Kanal2_Faktor + r2;
        a.insert(row, ganz(referenz(r2) / m.dMessDC2E * faktor(row)));
    }
    if (imMikroFenster(m.dMessMikE))
        a.insert(KF_Mikro_Faktor, ganz(30000.0 / m.dMessMikE * faktor(KF_Mikro_Faktor)));
    return a;
}

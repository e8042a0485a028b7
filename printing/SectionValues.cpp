/*
 * Computes current density and coating resistance for the section ending at a given point or row.
 * Each function first searches backwards for the section's start, then walks forward to the end.
 * Density divides the summed current by the pipe's surface; resistance takes the length-weighted
 * mean of on minus off potential. The PlotSet variants work on numbers with marker values for
 * missing data, the table variants on texts where empty means missing. All read their input
 * without changing it.
 */
#include "printing/SectionValues.h"

#include "platform/Vb.h"
#include "sitedb/Typen.h"

namespace {

constexpr double kPi = 3.141592654;

// The section current: the first current with its sign (plus when feeding),
// later feeding currents added, the last non-feeding current after them.
template <typename T>
struct StromSumme {
    T summe = 0;
    T offen = 0;
    bool begonnen = false;

    // Feeding 10, others 4 and 3, feeding 5, another 2: summe goes 10, then 15, offen goes 4, 3,
    // 0, 2, and ende() gives 17. A non-feeding current counts only until the next one replaces it
    // or a feeding one clears it, except the very first, which enters summe as negative.
    void add(T strom, bool einspeisung) {
        if (!begonnen) {
            summe = einspeisung ? strom : -strom;
            begonnen = true;
        } else if (einspeisung) {
            summe += strom;
            offen = 0;
        } else {
            offen = strom;
        }
    }
    T ende() const { return summe + offen; }
};

bool fehlt(double v) {
    // Exact comparison works because the marker is a whole number that a double holds exactly.
    return v == kPlotKeinWert;
}

qint32 ganz(const QString &t) {
    return vb::CLng(vb::Val(t));
}

}  // namespace

void PlotSet::resize(int n) {
    // One more than n because points count from 1. Existing entries keep their values, and anzahl
    // is left to the caller.
    const size_t size = static_cast<size_t>(n) + 1;
    station.resize(size, kPlotKeineStation);
    meter.resize(size, kPlotKeineStation);
    nummer.resize(size);
    typ.resize(size);
    typStd.resize(size);
    text.resize(size);
    res.resize(size, kPlotKeinWert);
    std::array<double, 6> leer;
    leer.fill(kPlotKeinWert);
    wert.resize(size, leer);
    section.resize(size, 0);
    dn.resize(size, 0);
}

bool istEinspeisung(const QString &typStd) {
    return typStd.contains(QLatin1String("RA")) || typStd.contains(QLatin1String("LA")) ||
           typStd.contains(QLatin1Char('M'));
}

double Schutzstromdichte(const PlotSet &s, int iIndex) {
    if (iIndex < 2 || iIndex > s.anzahl)
        return -1;
    int start = 1;
    // Starts before iIndex, since a mark on the end point itself may already open the next
    // section. Without any mark, start stays 1 and the check below returns -1.
    for (int i = iIndex - 1; i >= 1; --i) {
        if (s.section[i] != 0) {
            start = i;
            break;
        }
    }
    if (s.section[start] != 1 && s.section[start] != 2)
        return -1;
    StromSumme<double> strom;
    for (int i = start; i <= iIndex; ++i) {
        const double c = s.wert[i][kPlotStrom];
        if (!fehlt(c))
            strom.add(c, istEinspeisung(s.typStd[i]));
    }
    if (!strom.begonnen)
        return -1;
    // A start point without a diameter uses that of point 1.
    const double dn = s.dn[start] != 0 ? s.dn[start] : s.dn[1];
    const double laenge = static_cast<double>(s.meter[iIndex]) - s.meter[start];
    // Surface in m²: DN 200 over 1000 m gives 0.2 * pi * 1000, about 628, so 10 mA make about
    // 0.016 mA/m². Without a positive surface the density is 0, not -1.
    const double d = (dn / 1000.0) * kPi * laenge;
    return d > 0 ? strom.ende() / d : 0.0;
}

double Umhuellungswiderstand(const PlotSet &s, int iIndex) {
    if (iIndex < 2 || iIndex > s.anzahl)
        return 0;
    int start = 1;
    for (int i = iIndex - 1; i >= 1; --i) {
        // Marks of 2 are passed over here, so an "S" inside a "U" section does not cut it short.
        if (s.section[i] == 1 || s.section[i] == 3) {
            start = i;
            break;
        }
    }
    auto ein = [&](int i) { return s.wert[i][kPlotEin]; };
    auto aus = [&](int i) { return s.wert[i][kPlotAus]; };
    if (s.section[start] != 1 || fehlt(ein(start)) || fehlt(aus(start)))
        return 0;
    float summe = 0;
    int p = start;
    for (int k = start + 1; k <= iIndex; ++k) {
        // An unusable point is bridged: p stays at the last usable one and the next step spans the
        // gap. The end point must be usable itself, or the result is 0.
        const bool brauchbar = !fehlt(ein(k)) && !fehlt(aus(k)) && s.meter[k] != s.meter[p];
        if (!brauchbar) {
            if (k < iIndex)
                continue;
            return 0;
        }
        const float e = static_cast<float>(ein(p)) + static_cast<float>(ein(k));
        const float a = static_cast<float>(aus(p)) + static_cast<float>(aus(k));
        // Trapezoid step: on -1.5 and -1.7, off -1.0 and -1.1 give e = -3.2, a = -2.1 and a mean
        // of -0.55, times 100 m = -55.
        summe += (e - a) / 2 * static_cast<float>(s.meter[k] - s.meter[p]);
        p = k;
    }
    const double laenge = static_cast<double>(s.meter[iIndex]) - s.meter[start];
    const float mittel = laenge > 0 ? static_cast<float>(summe / laenge) : 0.0f;
    // The sign is kept: -0.55 becomes -0.00055, and TableReport::summenZeile turns it positive
    // with its factor of -1000.
    return mittel / 1000.0f;
}

namespace {

// Start of the section that ends at `cursor`: the nearest row before it
// marked 1 or 2, rows marked 0, empty or 3 passed over; -1 when none.
int tabellenStart(const ReportRows &rs, int cursor) {
    for (int i = cursor - 1; i >= 0; --i) {
        const QString &m = rs.at(i).Section;
        const qint32 mark = ganz(m);
        if (!m.isEmpty() && mark != 0 && mark != 3)
            return i;
    }
    return -1;
}

// Tests for text, not value: "0" counts as present.
bool vollstaendig(const ReportRow &r) {
    return !r.Kan1E.isEmpty() && !r.Kan1A.isEmpty() && !r.Meter.isEmpty();
}

}  // namespace

float PrintTable_SchutzstromDichte(const ReportRows &rs, int cursor) {
    if (cursor < 0 || cursor >= rs.count())
        return -1;
    qint32 dn = rs.empty() ? 0 : ganz(rs.at(0).DN);
    const int start = tabellenStart(rs, cursor);
    if (start < 0)
        return -1;
    const qint32 startMeter = ganz(rs.at(start).Meter);
    // Only an empty DN falls back to the first row; a "0" is taken and leads to density 0.
    if (!rs.at(start).DN.isEmpty())
        dn = ganz(rs.at(start).DN);
    StromSumme<float> strom;
    for (int i = start; i <= cursor; ++i) {
        const ReportRow &r = rs.at(i);
        if (r.StromD.isEmpty())
            continue;
        if (!strom.begonnen && i == cursor)
            return -1;
        // The row holds the user's type, while istEinspeisung looks for the letters of the
        // standard type.
        strom.add(static_cast<float>(vb::Val(r.StromD)), istEinspeisung(Typ_UserZuStandard(r.Typ)));
    }
    if (!strom.begonnen)
        return -1;
    const qint32 endMeter = ganz(rs.at(cursor).Meter);
    const float d = (static_cast<float>(dn) / 1000.0f) * static_cast<float>(kPi) *
                    static_cast<float>(endMeter - startMeter);
    return d > 0 ? strom.ende() / d : 0.0f;
}

float PrintTable_Umhuellungswiderstand(const ReportRows &rs, int cursor) {
    if (cursor < 0 || cursor >= rs.count())
        return 0;
    int start = tabellenStart(rs, cursor);
    // Unlike the density, the resistance then runs from the first row.
    if (start < 0)
        start = 0;
    if (start >= cursor || !vollstaendig(rs.at(start)))
        return 0;
    const qint32 startMeter = ganz(rs.at(start).Meter);
    float summe = 0;
    int p = start;
    for (int k = start + 1; k <= cursor; ++k) {
        const ReportRow &r = rs.at(k);
        // Metres are compared as whole numbers, so "10.2" and "10.4" count as the same place and
        // the later row is skipped.
        const bool brauchbar = vollstaendig(r) && ganz(r.Meter) != ganz(rs.at(p).Meter);
        if (!brauchbar) {
            if (k < cursor)
                continue;
            return 0;
        }
        const ReportRow &rp = rs.at(p);
        const float e =
            static_cast<float>(vb::Val(rp.Kan1E)) + static_cast<float>(vb::Val(r.Kan1E));
        const float a =
            static_cast<float>(vb::Val(rp.Kan1A)) + static_cast<float>(vb::Val(r.Kan1A));
        summe += (e - a) / 2 * static_cast<float>(ganz(r.Meter) - ganz(rp.Meter));
        p = k;
    }
    const qint32 laenge = ganz(rs.at(cursor).Meter) - startMeter;
    const float mittel = laenge >= 1 ? summe / static_cast<float>(laenge) : 0.0f;
    return mittel / 1000.0f;
}

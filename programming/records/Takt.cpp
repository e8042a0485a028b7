#include "programming/records/Takt.h"

#include <cmath>

#include "platform/Vb.h"
#include "programming/records/Sensorzellen.h"
#include "programming/records/UpLoad.h"

namespace programmierung {

namespace {

// A stored number as its last two digits; nothing for an empty text.
int zweiStellen(const QString &feld, int leer) {
    if (feld.trimmed().isEmpty())
        return leer;
    return int(std::fmod(vb::Fix(vb::Val(feld)), 100.0));
}

// The seconds of one side of a row; rows come from the list, so anything
// beyond a minute is cut to keep the arithmetic whole.
int sekunden(const QString &seite) {
    return int(qBound(-60.0, vb::Fix(vb::Val(seite.trimmed())), 60.0));
}

QString liste(const QByteArray &sekunden) {
    return QString::fromLatin1(sekunden.toHex().toUpper());
}

}  // namespace

QStringList taktZeilen() {
    static const int kZeilen[13][2] = {{4, 2},   {5, 5},  {6, 6},  {8, 2},  {10, 5},
                                       {12, 3},  {15, 5}, {24, 6}, {25, 5}, {27, 3},
                                       {40, 20}, {54, 6}, {57, 3}};
    QStringList l;
    for (const auto &z : kZeilen)
        l << sensorzeit::taktText({z[0], z[1]});
    return l;
}

QString gespeicherteTaktZeile(const QString &ein, const QString &aus) {
    const int an = zweiStellen(ein, 12);
    int ab = zweiStellen(aus, 3);
    if (ab == 0)
        ab = 3;
    return sensorzeit::taktText({an, ab});
}

Takt Kombiniere_Takt(const QString &zeile, int verschiebung) {
    Takt t;
    const int p = int(zeile.indexOf(QLatin1Char('/')));
    t.ein = sekunden(zeile.left(qMax(p, 0)));
    t.aus = p < 0 ? 0 : sekunden(zeile.mid(p + 1));
    t.diff = verschiebung;
    const sensorzeit::TaktListen l = sensorzeit::taktListen({{t.ein, t.aus}, t.diff});
    t.saetze = mitTrenner(KombiniereUpLoad(QLatin1String(adr::TaktStart), liste(l.abschalten)));
    t.saetze += mitTrenner(KombiniereUpLoad(QLatin1String(adr::TaktAus), liste(l.einschalten)));
    return t;
}

}  // namespace programmierung

/*
 * Converts between tank points and the text lines of a tank file, without touching files or the
 * database. Writing shortens the number to three fields and turns volts and amperes into
 * thousandths; reading reverses the units, but it cannot restore the dropped characters of the
 * number or the separate on and off currents.
 */
#include "exchange/Tankdatei.h"

#include "exchange/Codepage.h"
#include "exchange/Messdatei.h"
#include "exchange/Zeilen.h"
#include "sitedb/Utils.h"

namespace exchange {

namespace {

// A text of the handheld side that cannot break the line into more fields.
QString einzeilig(const QString &text) {
    // Removal comes after the conversion, so it applies to the characters that are really written.
    QString s = Konvertiere_Win2DOS(text);
    s.remove(QLatin1Char(';'));
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

// A field in thousandths, divided by moving the decimal point in the text.
std::optional<double> tausendstel(const QString &feld, bool grenze) {
    // The limit is tested on the raw thousandths: 90000 is kept and gives 90, 90001 counts as
    // missing. A field "-850" becomes -0.85.
    const std::optional<double> roh = Zahlpraefix(feld);
    if (!roh || (grenze && *roh > 90000.0))
        return std::nullopt;
    return Zahlpraefix(feld, 3);
}

}  // namespace

QStringList Tankkopf(const QString &kommentar, const QString &datum,
                     const std::optional<double> &skrit) {
    const Kommentarteile teile = Teile_Kommentar(kommentar);
    QStringList z = {kTankVersion,
                     kTankKopf,
                     Konvertiere_Win2DOS(teile.zeile2),
                     Konvertiere_Win2DOS(teile.zeile3),
                     datum,
                     Zahlfeld(skrit)};
    // Six filled lines, six empty ones and "[DATEN]" make thirteen, which puts the first data line
    // at kTankErsteDatenzeile.
    for (int i = 0; i < 6; ++i)
        z << QString();
    z << kTankDaten;
    return z;
}

bool Ist_Tankkopf(const QString &zeile1, const QString &zeile2) {
    return zeile1 == kTankVersion && zeile2 == kTankKopf;
}

QStringList Teile_Tanknummer(const QString &nummer) {
    // The blank stands even for short numbers: "12" gives "12", " " and an empty field, joined "12
    // ".
    return {nummer.left(4), QLatin1Char(' ') + nummer.mid(5, 7), nummer.mid(12, 2)};
}

QString Tanknummer(const QString &nummer) {
    return Teile_Tanknummer(nummer).join(QString());
}

QString Schreibe_Tankzeile(const Tankpunkt &p, bool *dnLeer) {
    // Three cases: no diameter gives an empty text, 80 gives " 80", and 1000 gives no text at all.
    // Only the last sets `dnLeer`.
    const std::optional<QString> dn = p.dn ? Rechtsbuendig(*p.dn, kTankDnBreite) : QString();
    if (dnLeer)
        *dnLeer = !dn;
    QStringList f = Teile_Tanknummer(p.nummer);
    f << einzeilig(p.typ).trimmed() << Zahlfeld(p.kan1E, 3) << Zahlfeld(p.kan1A, 3)
      << Zahlfeld(p.kan2E, 3) << Zahlfeld(p.kan2A, 3) << Differenztext(p.stromE, p.stromA, 3)
      << dn.value_or(QString()) << einzeilig(p.ort) << einzeilig(p.kommentar);
    return f.join(QLatin1Char(';'));
}

Tankpunkt Lies_Tankzeile(const QString &zeile) {
    const QStringList f = zeile.split(QLatin1Char(';'));
    Tankpunkt p;
    p.nummer = Feldtext(f, 1) + Feldtext(f, 2) + Feldtext(f, 3);
    p.typ = Trim_Links(Trim_Rechts(Konvertiere_DOS2Win(Feldtext(f, 4))));
    p.kan1E = tausendstel(Feldtext(f, 5), true);
    p.kan1A = tausendstel(Feldtext(f, 6), true);
    p.kan2E = tausendstel(Feldtext(f, 7), false);
    p.kan2A = tausendstel(Feldtext(f, 8), false);
    // The file holds only the difference, so an off current of 0 keeps it intact: 0.015 on and
    // 0.003 off are written as 12 and read back as 0.012 and 0. Without a number both currents
    // stay missing.
    p.stromE = tausendstel(Feldtext(f, 9), false);
    if (p.stromE)
        p.stromA = 0.0;
    p.dn = Zahlpraefix(Feldtext(f, 10));
    p.ort = Konvertiere_DOS2Win(Feldtext(f, 11));
    p.kommentar = Konvertiere_DOS2Win(Feldtext(f, 12));
    return p;
}

}  // namespace exchange

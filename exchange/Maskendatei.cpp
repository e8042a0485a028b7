/*
 * Translates between the text lines of a mask and the values of a point, without touching file or
 * database. Writing and reading mirror each other: texts are converted to the handheld's code page
 * and back, and a missing value becomes a field that reads as missing again. The import also
 * relies on the number form given here to match shortened numbers with stored ones.
 */
#include "exchange/Maskendatei.h"

#include "exchange/Codepage.h"
#include "exchange/Messdatei.h"
#include "exchange/Zeilen.h"
#include "sitedb/Lookups.h"
#include "sitedb/Utils.h"

namespace exchange {

namespace {

// Field 7 as read: "U", "S" and "N" (upper case only), else a plain whole
// number ("1", not "01", " 1" or "1.0"); anything else is no section.
std::optional<double> section(const QString &f) {
    if (f == QLatin1String("U"))
        return 1.0;
    if (f == QLatin1String("S"))
        return 2.0;
    if (f == QLatin1String("N"))
        return 3.0;
    // toInt() alone would also accept "+1"; comparing with the number written back rejects such
    // spellings.
    bool ok = false;
    const int wert = f.toInt(&ok);
    if (ok && QString::number(wert) == f)
        return double(wert);
    return std::nullopt;
}

// Field 8 as read: the priority is a whole number; other text is none.
std::optional<double> prioritaet(const QString &f) {
    // More lenient than the section: blanks around the number and leading zeros pass, so " 02"
    // gives 2, while "1.5" gives none.
    bool ok = false;
    const int wert = f.trimmed().toInt(&ok);
    return ok ? std::optional<double>(wert) : std::nullopt;
}

}  // namespace

QStringList Maskenkopf(bool objektGefunden, const QString &kommentar,
                       const std::optional<double> &skrit) {
    const Kommentarteile teile = Teile_Kommentar(kommentar);
    // The import finds the comment and criterion by line number, so empty lines must keep their
    // place.
    return {kMaskeKennung,
            Konvertiere_Win2DOS(teile.zeile2),
            Konvertiere_Win2DOS(teile.zeile3),
            QString(),
            objektGefunden ? Konvertiere_Win2DOS(Schutzkriteriumzeile(skrit)) : QString(),
            kMaskeDaten};
}

bool Ist_Maskendatenkopf(const QString &zeile) {
    return zeile.startsWith(QLatin1String("Daten"));
}

bool Ist_Maskenpunkt(const QString &zeile) {
    return !zeile.isEmpty() && !zeile.startsWith(QLatin1String("##"));
}

// Must stay in step with the cut in Schreibe_Maskenzeile and the trimming in Lies_Maskenzeile.
// "Messpunkt Nord 12" is cut after the blank at place fifteen and comes back as "Messpunkt Nord".
QString Maskennummer(const QString &nummer) {
    return Trim_Rechts(nummer.left(15));
}

QString Schreibe_Maskenzeile(const Maskenpunkt &p, bool *dnLeer) {
    const QString typ = (Konvertiere_Win2DOS(p.typ) + QStringLiteral("    ")).left(5);
    // An empty text stands for a missing diameter, no value for one too wide for the field. Both
    // leave the field empty, but only the second sets dnLeer.
    const std::optional<QString> dn = p.dn ? Rechtsbuendig(*p.dn, kMaskeDnBreite) : QString();
    if (dnLeer)
        *dnLeer = !dn;
    // The single blank for a missing section is read back as none.
    const QString sec = p.section ? Sectiontext(p.section) : QStringLiteral(" ");
    const QStringList f = {p.nummer.left(15),
                           typ,
                           Zahlfeld(p.meterWert),
                           Bereinige_Ort(Konvertiere_Win2DOS(p.ort)),
                           Zahlfeld(p.rrohr),
                           dn.value_or(QString()),
                           sec,
                           Zahlfeld(p.prioritaet)};
    return f.join(QLatin1Char(';')) + QLatin1Char(';');
}

Maskenpunkt Lies_Maskenzeile(const QString &zeile) {
    const QStringList f = zeile.split(QLatin1Char(';'));
    Maskenpunkt p;
    p.nummer = Trim_Rechts(Feldtext(f, 1));
    p.typ = Trim_Links(Trim_Rechts(Konvertiere_DOS2Win_Buchstaben(Feldtext(f, 2))));
    // Kept as text beside the number because the import decides on metre order by whether this
    // field is empty.
    p.meter = Feldtext(f, 3);
    p.meterWert = Zahlpraefix(p.meter);
    p.ort = Trim_Rechts(Konvertiere_DOS2Win(Feldtext(f, 4)));
    p.rrohr = Zahlpraefix(Feldtext(f, 5));
    p.dn = Zahlpraefix(Feldtext(f, 6));
    p.section = section(Feldtext(f, 7));
    p.prioritaet = prioritaet(Feldtext(f, 8));
    return p;
}

}  // namespace exchange

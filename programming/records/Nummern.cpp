/*
 * Turns the texts of the number boxes into upload records and, beside them, the cleaned numbers to
 * be recorded. Both Kombiniere functions work alike: a box is cleaned by nummerAusEintrag, encoded
 * as a hex cell and handed to satz, which appends a record or notes the label. One bad number
 * empties the whole record text but leaves the cleaned numbers in place, so a caller has to look
 * at fehler before using saetze.
 */
#include "programming/records/Nummern.h"

#include <algorithm>
#include <optional>

#include "programming/records/Sensorzellen.h"
#include "programming/records/UpLoad.h"

namespace programmierung {

using sensorzeit::NummerArt;

namespace {

QString hex(const QByteArray &b) {
    return QString::fromLatin1(b.toHex().toUpper());
}

// The cell of a target or the service centre; nothing for a number that is
// no 1 to 15 digits.
std::optional<QString> zielZelle(const QString &nummer, bool gesperrt) {
    // Empty is settled before the encoder is asked, so an unused target is no error and its
    // release flag has no effect.
    if (nummer.isEmpty())
        return QStringLiteral("FFFF");
    const auto z = sensorzeit::encodeNummer({nummer, gesperrt}, NummerArt::Office);
    return z ? std::optional<QString>(hex(*z)) : std::nullopt;
}

std::optional<QString> mobilZelle(const QString &nummer) {
    const auto z = sensorzeit::encodeNummer({nummer, false}, NummerArt::Mobil);
    return z ? std::optional<QString>(hex(*z)) : std::nullopt;
}

// Appends the record of `adresse` with the cell, or notes the field.
void satz(QString *saetze, QStringList *fehler, const char *adresse,
          const std::optional<QString> &zelle, const QString &feld) {
    // A bad field does not end the run: the later ones are still tried, so fehler names all bad
    // boxes at once.
    if (!zelle) {
        fehler->append(feld);
        return;
    }
    *saetze += mitTrenner(KombiniereUpLoad(QLatin1String(adresse), *zelle));
}

}  // namespace

QString nummerAusEintrag(const QString &eintrag) {
    const int komma = int(eintrag.indexOf(QLatin1Char(',')));
    QString n = komma < 0 ? eintrag : eintrag.left(komma);
    // Blanks inside the number go too: "12 34, Lager" becomes "1234".
    n.erase(std::remove_if(n.begin(), n.end(), [](QChar c) { return c.isSpace(); }), n.end());
    return n;
}

QString nummerFeld(int i) {
    return QStringLiteral("Nr. %1 :").arg(i + 1);
}

ZielNummern Kombiniere_GSMNummern(const ZielEingabe &e) {
    ZielNummern z;
    z.service = nummerAusEintrag(e.service);
    for (size_t i = 0; i < 3; ++i)
        z.ziel[i] = nummerAusEintrag(e.ziel[i]);
    z.bSenden2 = e.senden2;
    z.bSenden3 = e.senden3;
    z.bAllOffice = !e.nurProgrammierte;
    satz(&z.saetze, &z.fehler, adr::Ziel1, zielZelle(z.ziel[0], false), nummerFeld(0));
    satz(&z.saetze, &z.fehler, adr::Ziel2, zielZelle(z.ziel[1], !e.senden2), nummerFeld(1));
    satz(&z.saetze, &z.fehler, adr::Ziel3, zielZelle(z.ziel[2], !e.senden3), nummerFeld(2));
    satz(&z.saetze, &z.fehler, adr::Servicezentrale, zielZelle(z.service, false),
         QLatin1String(kServiceFeld));
    // The switch cell is a constant and cannot be missing, so its label may stay empty.
    satz(&z.saetze, &z.fehler, adr::ZielAnnahme,
         QLatin1String(e.nurProgrammierte ? "00" : "01"), QString());
    if (!z.fehler.isEmpty())
        z.saetze.clear();
    return z;
}

MobilNummern Kombiniere_MobilNummern(const MobilEingabe &e) {
    static const char *const kAdresse[4] = {adr::Mobil1, adr::Mobil2, adr::Mobil3, adr::Mobil4};
    MobilNummern m;
    for (size_t i = 0; i < 4; ++i) {
        m.mobil[i] = nummerAusEintrag(e.mobil[i]);
        satz(&m.saetze, &m.fehler, kAdresse[i], mobilZelle(m.mobil[i]), nummerFeld(int(i)));
    }
    // The restriction needs a number in the first box; with only the second one filled, spezielle
    // has no effect and the switch goes out as 01.
    m.bAllMobil = !(e.spezielle && !m.mobil[0].isEmpty());
    satz(&m.saetze, &m.fehler, adr::MobilAnnahme, QLatin1String(m.bAllMobil ? "01" : "00"),
         QString());
    if (!m.fehler.isEmpty())
        m.saetze.clear();
    return m;
}

}  // namespace programmierung

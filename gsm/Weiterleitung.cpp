#include "gsm/Weiterleitung.h"

#include <array>

#include "platform/DateiState.h"
#include "platform/IniFile.h"
#include "platform/Vb.h"
#include "sitedb/Globals.h"

namespace {

const QString kSektionSensoren = QStringLiteral("SMS Sensoren");
const QString kSektionNummern = QStringLiteral("SMS Nummern");

// Values are read as through a 50-character buffer.
constexpr int kMaxWertLaenge = 49;

// The table as last read from its file, kept while the file stands
// unchanged. A file written in the last seconds is read on every use (file
// times are coarse); the program's own writer forgets what is kept.
struct Gemerkt {
    bool gueltig = false;
    QString pfad;
    bool vorhanden = false;
    platform::DateiState stand;
    // The round in which the file was last looked at.
    quint64 runde = 0;
    std::array<WeiterleitungZeile, kWeiterleitungZeilen> zeilen;
};
Gemerkt g_gemerkt;

const std::array<WeiterleitungZeile, kWeiterleitungZeilen> &tabelle() {
    const QString pfad = Weiterleitung_Datei();
    const quint64 runde = platform::dateiRunde();
    if (g_gemerkt.gueltig && g_gemerkt.pfad == pfad && runde != 0 && g_gemerkt.runde == runde)
        return g_gemerkt.zeilen;
    g_gemerkt.runde = runde;
    platform::DateiState stand;
    const bool vorhanden = platform::dateiStand(pfad, &stand);
    if (g_gemerkt.gueltig && g_gemerkt.pfad == pfad && g_gemerkt.vorhanden == vorhanden &&
        g_gemerkt.stand == stand)
        return g_gemerkt.zeilen;
    for (int zeile = 1; zeile <= kWeiterleitungZeilen; ++zeile)
        g_gemerkt.zeilen[size_t(zeile - 1)] = Weiterleitung_Lesen(zeile);
    g_gemerkt.pfad = pfad;
    g_gemerkt.vorhanden = vorhanden;
    g_gemerkt.stand = stand;
    g_gemerkt.gueltig = !vorhanden || !platform::kuerzlichGeaendert(stand);
    return g_gemerkt.zeilen;
}

}  // namespace

QString Weiterleitung_Datei() {
    return Programm.sAppPath + QStringLiteral("Corvane.ini");
}

bool WeiterleitungZeile::aktiv() const {
    return !sSerial.isEmpty() && !sNummer.isEmpty() && !sNummer.startsWith(QLatin1Char('#'));
}

WeiterleitungZeile Weiterleitung_Lesen(int zeile) {
    const platform::IniFile ini(Weiterleitung_Datei());
    const QString key = QString::number(zeile);
    WeiterleitungZeile z;
    z.sSerial = ini.read(kSektionSensoren, key, QString(), kMaxWertLaenge);
    z.sNummer = ini.read(kSektionNummern, key, QString(), kMaxWertLaenge);
    return z;
}

bool Weiterleitung_Schreiben(const std::vector<WeiterleitungEintrag> &zeilen,
                             platform::Schreibfehler *fehler) {
    g_gemerkt.gueltig = false;
    // Each row's serial, then its number: the order the rows were always
    // written in, so the file comes out as it always did.
    std::vector<platform::IniFile::Entry> werte;
    for (const WeiterleitungEintrag &z : zeilen) {
        const QString key = QString::number(z.zeile);
        werte.push_back({kSektionSensoren, key, QString::number(z.serial)});
        werte.push_back({kSektionNummern, key, z.nummer});
    }
    platform::IniFile ini(Weiterleitung_Datei());
    const bool ok = ini.write(werte);
    if (fehler && !fehler->vorhanden())
        *fehler = ini.fehler();
    return ok;
}

bool Weiterleitung_Schreiben(int zeile, qint64 serial, const QString &nummer,
                             platform::Schreibfehler *fehler) {
    return Weiterleitung_Schreiben({{zeile, serial, nummer}}, fehler);
}

double Weiterleitung_SerialWert(const QString &serialText) {
    return vb::Val(serialText);
}

QString TestIfMsgToSend(qint32 iSearchNummer) {
    for (const WeiterleitungZeile &z : tabelle()) {
        if (z.aktiv() && Weiterleitung_SerialWert(z.sSerial) == double(iSearchNummer))
            return z.sNummer;
    }
    return QString();
}

bool Weiterleitung_NummerGueltig(const QString &nummer) {
    if (nummer.isEmpty())
        return true;
    QString rest = nummer;
    rest.remove(QLatin1Char(' '));
    if (rest.startsWith(QLatin1Char('+')))
        rest.remove(0, 1);
    if (rest.isEmpty())
        return false;
    for (QChar c : rest)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

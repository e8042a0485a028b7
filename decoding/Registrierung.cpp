/*
 * Decodes a stored sensor recording into a value table and evaluation files and tells the user why
 * it stopped. One Reglog object serves one recording: it reads addresses and serial from the
 * preamble, then walks the memory block by block, passing a Halt value up to beende, which turns
 * it into status, files and messages. In a block the header sets time, flags and ranges, the
 * sample text is gathered whole, and the samples are then calibrated into Ausgabe, which writes at
 * the end. Line reads and m_pos must stay in step. Requests arriving during a run are queued.
 */
#include "decoding/Registrierung.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "calibration/Kalibrierung.h"
#include "calibration/KonsFak.h"
#include "decoding/Dekodiere.h"
#include "decoding/RegAusgabe.h"
#include "decoding/RegDatei.h"
#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/Vb.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Utils.h"

using namespace reglog;

namespace {

// Position frame of the decoder: sensor address minus 10000 hex. The first
// segment holds positions 0 to 65535, the second starts at 98304.
constexpr qint64 kRahmen = 65536;
// 65536 + 32768: position 98304 is sensor address 28000 hex.
constexpr qint64 kZweiterAbschnitt = 98304;
constexpr qint64 kAbschnittSprung = 32768;
constexpr qint64 kLetzteZeileErsterAbschnitt = 65520;
// A block is 32 + 2016 = 2048 bytes, or 128 text lines of 16 bytes; a byte takes two hex
// characters.
constexpr qint64 kKopfBytes = 32;
constexpr qint64 kProbenBytes = 2016;
constexpr qint64 kZeilenBytes = 16;

// A raw micro-volt reading that stands for no value; probenZeile leaves its field empty.
constexpr qint32 kMikroOhneWert = 0x3FFFFF;

// 67584 becomes 010800.
QString adressText(qint64 adresse) {
    return QStringLiteral("%1").arg(adresse, 6, 16, QLatin1Char('0')).toUpper();
}

QString loggingOrdner() {
    return QDir(Programm.sAppPath).filePath(QStringLiteral("Logging"));
}

// Any value but Weiter ends the block loop and the preamble loop. DateiEnde and Fehlerhaft keep
// the samples decoded so far, KonsFak and Abbruch write no files.
enum class Halt {
    Weiter,
    DateiEnde,
    Fehlerhaft,
    KonsFak,
    Abbruch
};

struct Kanal {
    int flag;
    int nummer;    // channel number of the conversion
    int index;     // place among the evaluation values
    bool zweiter;  // range code from bits 2-3
    bool ac;
};

// The order is that of the values in a sample: probenZeile walks this table and takes four digits
// for each flag set, so reordering it would give digits to the wrong channel.
constexpr Kanal kKanaele[4] = {
    {kFlagDC1, 1, 0, false, false},
    {kFlagAC1, 5, 1, false, true},
    {kFlagDC2, 2, 2, true, false},
    {kFlagAC2, 6, 3, true, true},
};

// The time step of each interval code; any other code keeps the step before.
int schritt(int intervall, int bisher) {
    // The codes count half seconds, so 20 means 10 s. Code 1 does not fit whole seconds: it
    // returns 1, and zeitText applies that after every second sample.
    switch (intervall) {
    case 1: return 1;
    case 2: return 1;
    case 4: return 2;
    case 10: return 5;
    case 20: return 10;
    case 60: return 30;
    default: return bisher;
    }
}

class Reglog {
public:
    RegistrierungErgebnis dekodiere(const QString &path);

private:
    Halt liesVorspann(ZeilenLeser &leser, bool *datenGelesen);
    void beende(Halt halt, bool datenGelesen);
    void serialLesen(const QString &zeile);
    Halt dekodiereDaten(ZeilenLeser &leser);
    Halt dekodiereBlock(ZeilenLeser &leser);
    Halt uebernimmKopf(const QString &kopf);
    Halt liesProben(ZeilenLeser &leser, QString *proben);
    Halt dekodiereMesswerte(const QString &proben);
    QString probenZeile(const QString &proben, int *p, const QString &komma,
                        Auswertungswerte *werte);
    QString zeitText();
    void fortschrittSchliessen();
    void schreibeAusgabe();
    void meldePruefwert();

    RegistrierungErgebnis m_erg;
    // The day the headers' two-digit years are read around.
    const QDate m_heute = platform::today();

    // From the preamble.
    qint32 m_serial = 0;
    bool m_serialGelesen = false;
    QString m_basisName;
    qint64 m_startPos = 0;
    qint64 m_endPos = 0;
    bool m_ersterAbschnitt = false;

    // Current block.
    qint64 m_pos = 0;
    // Where the current block's header starts. It stands still while m_pos moves through the
    // block, so a stop can name the block's address.
    qint64 m_blockPos = 0;
    qint64 m_datenStart = 0;
    qint64 m_naechsteAdresse = 0;
    qint64 m_blockEnde = 0;
    int m_blockNr = 0;
    int m_kanalFlags = 0;
    int m_bereichsByte = 0;
    int m_intervall = 0;
    int m_schrittSek = 0;
    QDateTime m_probenZeit;
    QDateTime m_dateiZeit;
    QString m_tabellenPfad;
    // 0 or 50, the hundredths shown for interval code 1; it runs on from block to block.
    int m_halbeSek = 0;
    qint32 m_mikroNull = 0;
    // Samples since the last micro-volt zero, 0 to 9 between two samples.
    int m_mikroZaehler = 0;
    // The calibration file's check value did not verify for this block.
    bool m_nurKanal2 = false;

    Ausgabe m_ausgabe;
};

RegistrierungErgebnis Reglog::dekodiere(const QString &path) {
    platform::Progress &fortschritt = platform::progress();
    fortschritt.setText(QStringLiteral("Dekodiere Registrierung ..."));
    // A cancel left over from an earlier run would otherwise stop this one at its first block.
    fortschritt.clearCancel();
    fortschritt.show();
    if (MainServices *ms = mainServices())
        ms->setBusyCursor(true);

    QFile datei(path);
    if (!datei.open(QIODevice::ReadOnly)) {
        fortschrittSchliessen();
        m_erg.status = RegistrierungStatus::DateiFehlt;
        return m_erg;
    }
    ZeilenLeser leser(datei);
    bool datenGelesen = false;
    const Halt halt = liesVorspann(leser, &datenGelesen);
    // Closed first, since beende may show message boxes and the file is no longer needed.
    datei.close();
    beende(halt, datenGelesen);
    return m_erg;
}

// The preamble up to the "Data" line, then the memory after it.
Halt Reglog::liesVorspann(ZeilenLeser &leser, bool *datenGelesen) {
    QString zeile;
    int nr = 0;
    Halt halt = Halt::Weiter;
    while (halt == Halt::Weiter && leser.lies(&zeile)) {
        ++nr;
        qint64 wert = 0;
        if (nr == 6) {
            // Address 10800 hex becomes position 2048. A line that is no hex number leaves the
            // position as it was.
            if (hexZahl(zeile, &wert))
                m_startPos = wert - kRahmen;
            m_ersterAbschnitt = true;
        } else if (nr == 7) {
            // An end address below 10000 hex lacks its segment: 8800 hex gives 34816 + 65536 =
            // 100352, the same position as 28800 hex.
            if (hexZahl(zeile, &wert))
                m_endPos = wert < kRahmen ? wert + kRahmen : wert - kRahmen;
        }
        if (zeile.contains(QLatin1String("SERIAL")))
            serialLesen(zeile);
        // Without a serial the recording belongs to no known sensor.
        if (zeile.contains(QLatin1String("Data")) && m_serialGelesen) {
            *datenGelesen = true;
            // serialLesen must have run by now, because the table path is built from m_basisName.
            // Data without a serial before them are passed over, and the status becomes
            // KeineDaten.
            halt = dekodiereDaten(leser);
        }
    }
    return halt;
}

// Closes the progress window, writes what is to be kept and tells the user
// why decoding stopped.
void Reglog::beende(Halt halt, bool datenGelesen) {
    fortschrittSchliessen();
    if (halt != Halt::Weiter) {
        m_erg.abbruchBlock = m_blockNr;
        // Back from the decoder's position to the sensor's address.
        m_erg.abbruchAdresse = m_blockPos + kRahmen;
    }
    switch (halt) {
    case Halt::Weiter:
        schreibeAusgabe();
        meldePruefwert();
        m_erg.status =
            datenGelesen ? RegistrierungStatus::Dekodiert : RegistrierungStatus::KeineDaten;
        break;
    case Halt::DateiEnde:
    case Halt::Fehlerhaft: {
        // The whole blocks are kept, then the user learns where it stopped.
        schreibeAusgabe();
        meldePruefwert();
        const bool ende = halt == Halt::DateiEnde;
        m_erg.status = ende ? RegistrierungStatus::Unvollstaendig : RegistrierungStatus::Fehlerhaft;
        const QString stelle = QStringLiteral("Abbruch bei Block %1 (Adresse %2).")
                                   .arg(m_blockNr)
                                   .arg(adressText(m_erg.abbruchAdresse));
        Registrierung_Fehler(ende ? 1 : 2, serienText(m_serial), stelle);
        break;
    }
    // Neither here nor on a cancel is anything written, even if whole blocks were decoded: files
    // of an earlier decoding stay as they are.
    case Halt::KonsFak:
        m_erg.status = RegistrierungStatus::KonsFakFehlt;
        Zeige_Meldung(meldung::KeineVlkfDatei, serienText(m_serial));
        break;
    case Halt::Abbruch: m_erg.status = RegistrierungStatus::Abgebrochen; break;
    }
}

// The output files; those that cannot be written are told in one message.
void Reglog::schreibeAusgabe() {
    std::vector<platform::Schreibfehler> fehler;
    // When no sample was decoded the outputs never began; schreibe then returns true and touches
    // no file.
    m_erg.schreibfehler = !m_ausgabe.schreibe(&m_erg.dateien, &fehler);
    if (fehler.empty())
        return;
    QStringList texte;
    for (const platform::Schreibfehler &f : fehler)
        texte << f.meldung();
    platform::ui().msgBox(texte.join(QStringLiteral("\r\n\r\n")),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION,
                          QStringLiteral("Dekodiere Registrierung"));
}

// Once per recording: values the check voided were left empty.
void Reglog::meldePruefwert() {
    if (m_erg.pruefwertUngueltig)
        sdu::meldeKalibrierung(serienText(m_serial));
}

// Undoes the cursor and window set up in dekodiere; both ways out of it come through here.
void Reglog::fortschrittSchliessen() {
    if (MainServices *ms = mainServices())
        ms->setBusyCursor(false);
    platform::progress().hide();
}

void Reglog::serialLesen(const QString &zeile) {
    m_serial = Get_SerialNr(zeile);
    m_serialGelesen = true;
    const QString logging = loggingOrdner();
    Util_MakeDir(logging);
    m_basisName = QDir(logging).filePath(QStringLiteral("Log") + serienText(m_serial));
}

Halt Reglog::dekodiereDaten(ZeilenLeser &leser) {
    m_pos = m_startPos;
    m_halbeSek = 0;

    platform::Progress &fortschritt = platform::progress();
    const auto balkenWert = [](qint64 pos) {
        // A start address below 10000 hex gives a negative position, which the bar shows as 0.
        return static_cast<int>(
            qBound<qint64>(0, pos / 10, qint64(std::numeric_limits<int>::max())));
    };
    fortschritt.setRange(0, balkenWert(m_endPos));
    fortschritt.setValue(0);

    Halt halt = Halt::Weiter;
    // A block that does not stop the loop has moved m_pos by at least its header, so the walk
    // ends. A start at or past the end decodes nothing.
    while (m_pos < m_endPos) {
        fortschritt.setValue(std::max(0, balkenWert(m_pos) - 1));
        halt = dekodiereBlock(leser);
        if (halt != Halt::Weiter)
            break;
    }
    m_ausgabe.schliesseAuswertung();
    return halt;
}

Halt Reglog::dekodiereBlock(ZeilenLeser &leser) {
    // Counted before reading, so a stop names the block it happened in, while m_erg.bloecke counts
    // those decoded to the end.
    ++m_blockNr;
    m_blockPos = m_pos;

    QString z1, z2;
    // Two lines of 32 characters make the 64 of a header.
    if (!leser.lies(&z1) || !leser.lies(&z2))
        return Halt::DateiEnde;
    m_pos += kKopfBytes;
    // A header that cannot be read leaves the block's place and content
    // unknown: decoding stops before it.
    Halt halt = uebernimmKopf(z1 + z2);
    if (halt != Halt::Weiter)
        return halt;

    QString proben;
    halt = liesProben(leser, &proben);
    if (halt != Halt::Weiter)
        return halt;

    m_mikroZaehler = 0;
    // Lets the user's cancel through. It can also let in another decoding request, which
    // Dekodiere_Registrierung only queues. A cancel seen here comes before any sample of this
    // block is decoded.
    platform::pumpEvents();
    if (platform::progress().cancelRequested())
        return Halt::Abbruch;
    halt = dekodiereMesswerte(proben);
    if (halt == Halt::Weiter)
        ++m_erg.bloecke;
    return halt;
}

Halt Reglog::uebernimmKopf(const QString &text) {
    m_datenStart = m_pos;
    const std::optional<BlockKopf> kopf = liesKopf(text, m_heute);
    if (!kopf)
        return Halt::Fehlerhaft;
    // The header's four digits carry no segment: in the second one 8020 hex becomes 32800 + 65536
    // = 98336, just past the first header there.
    m_naechsteAdresse = kopf->naechste + (m_ersterAbschnitt ? 0 : kRahmen);
    m_blockEnde = m_datenStart + kProbenBytes;
    // The last block of the first segment starts at 63488 and would end at 65536. Positions go on
    // at 98304, so its end is put there.
    if (m_blockEnde == kRahmen)
        m_blockEnde = kZweiterAbschnitt;
    // The samples end inside the block; a block with samples names at least
    // one channel (without one a sample would have no length).
    if (m_naechsteAdresse < m_datenStart || m_naechsteAdresse > m_datenStart + kProbenBytes)
        return Halt::Fehlerhaft;
    // With such a header probenZeile would not move its position, and the loop in
    // dekodiereMesswerte would not end.
    if (m_naechsteAdresse > m_datenStart && (kopf->flags & kKanalFlags) == 0)
        return Halt::Fehlerhaft;

    m_probenZeit = kopf->probenZeit;
    // The names are fixed once the first sample has started the outputs. A block without samples
    // before it leaves the file time to a later header.
    if (!m_ausgabe.begonnen()) {
        m_dateiZeit = kopf->dateiZeit;
        m_tabellenPfad = m_basisName + QLatin1Char('_') +
                         m_dateiZeit.toString(QStringLiteral("ddMMyy_hhmm")) +
                         QStringLiteral(".txt");
    }
    m_kanalFlags = kopf->flags;
    m_bereichsByte = kopf->bereich;
    m_intervall = kopf->intervall;
    m_schrittSek = schritt(m_intervall, m_schrittSek);
    m_mikroNull = static_cast<qint32>(kopf->mikroNull);
    return Halt::Weiter;
}

// The block's samples up to the next address, then the rest of the block.
Halt Reglog::liesProben(ZeilenLeser &leser, QString *proben) {
    // Whole lines are read, so m_pos may run past the end of the samples.
    while (m_pos < m_naechsteAdresse) {
        QString z;
        if (!leser.lies(&z))
            return Halt::DateiEnde;
        *proben += z;
        m_pos += kZeilenBytes;
    }
    if (m_pos > m_naechsteAdresse) {
        // Two characters a byte: samples that end 40 bytes in take three lines, 48 bytes, so 8 * 2
        // = 16 characters are cut off. Short lines may have delivered fewer, hence the limit.
        const qint64 weg = 2 * (m_pos - m_naechsteAdresse);
        proben->chop(static_cast<int>(std::min<qint64>(weg, proben->size())));
    }
    // Change of segment: from 65536 the jump lands on 98304, the block end. From 65520 it lands on
    // 98288, and the loop below has one line left to read. Later headers then get kRahmen added to
    // their address.
    if (m_pos >= kLetzteZeileErsterAbschnitt && m_ersterAbschnitt) {
        m_pos += kAbschnittSprung;
        m_ersterAbschnitt = false;
    }
    // Unused lines are read and dropped, or the next header would be taken from the middle of this
    // block. At the end of the recording m_endPos may stop this earlier.
    while (m_pos < m_blockEnde && m_pos < m_endPos) {
        QString z;
        if (!leser.lies(&z))
            return Halt::DateiEnde;
        m_pos += kZeilenBytes;
    }
    return Halt::Weiter;
}

Halt Reglog::dekodiereMesswerte(const QString &proben) {
    // The calibration file is read for every block, so an edit between two
    // decodings is seen. Without a usable file the values would be meaningless.
    const KonsFakLesen gelesen = Lese_KonsFak(m_serial, Programm.sKonsfakPfad,
                                              Programm.KundenProfil == QLatin1String("ZEB"));
    if (KonsFakDaten.KonsFak_Status != 0)
        return Halt::KonsFak;
    m_nurKanal2 = gelesen == KonsFakLesen::PruefwertUngueltig;
    // Once set it stays set, so one message covers the whole recording.
    m_erg.pruefwertUngueltig = m_erg.pruefwertUngueltig || m_nurKanal2;

    const QString komma = QLocale().decimalPoint();  // the system's decimal separator
    // Kept across the samples of a block: when a field cannot be read back, its number stays that
    // of the sample before, at first 0.
    Auswertungswerte werte;                          // DC1, AC1, DC2, AC2, micro-volt
    int p = 0;
    // probenZeile moves p; a single leftover character makes no sample.
    while (p + 1 < proben.size()) {
        // Taken first, because probenZeile moves m_probenZeit on.
        const QDateTime t0 = m_probenZeit;
        const QString zeile = probenZeile(proben, &p, komma, &werte);
        // Starting here and not at the header means that a recording without samples creates no
        // files. The headings follow the flags and interval of this first block.
        if (!m_ausgabe.begonnen())
            m_ausgabe.beginne(m_serial, m_dateiZeit, m_kanalFlags, m_intervall, m_tabellenPfad,
                              loggingOrdner());
        m_ausgabe.tabellenZeile(zeile);
        ++m_erg.proben;
        m_ausgabe.auswertung(t0, m_intervall, werte);
    }
    return Halt::Weiter;
}

// The time text of the current sample; the sample time moves on by the step
// (by half of it for interval code 1).
QString Reglog::zeitText() {
    const QTime uhr = m_probenZeit.time();
    char16_t z[11];
    const auto zwei = [&z](int stelle, int wert) {
        z[stelle] = char16_t(u'0' + wert / 10);
        z[stelle + 1] = char16_t(u'0' + wert % 10);
    };
    zwei(0, uhr.hour());
    z[2] = u':';
    zwei(3, uhr.minute());
    z[5] = u':';
    zwei(6, uhr.second());
    if (m_intervall != 1) {
        m_probenZeit = m_probenZeit.addSecs(m_schrittSek);
        return QString(reinterpret_cast<const QChar *>(z), 8);
    }
    z[8] = u':';
    zwei(9, m_halbeSek);
    QString zeit(reinterpret_cast<const QChar *>(z), 11);
    // The clock moves only after the second half: 12:00:00:00, 12:00:00:50, 12:00:01:00.
    if (m_halbeSek == 50) {
        m_halbeSek = 0;
        m_probenZeit = m_probenZeit.addSecs(m_schrittSek);
    } else {
        m_halbeSek = 50;
    }
    return zeit;
}

// One line of the value table from the sample at `*p`, which moves past it.
QString Reglog::probenZeile(const QString &proben, int *p, const QString &komma,
                            Auswertungswerte *werte) {
    QString zeile = zeitText();
    zeile.reserve(64);
    zeile += QLatin1Char(';');
    for (const Kanal &k : kKanaele) {
        // A channel that was not recorded takes no digits but keeps its semicolon, so the columns
        // stay in place.
        if (m_kanalFlags & k.flag) {
            // The four digits (fewer at the end) and a "0": the 20-bit scale.
            QChar roh[5];
            const int n = int(QStringView(proben).mid(*p, 4).size());
            // 1A2B turns into 1A2B0, sixteen times the value.
            std::copy_n(proben.constData() + *p, n, roh);
            roh[n] = QLatin1Char('0');
            *p += 4;
            // The position has already moved past the digits, so the next channel is read from the
            // right place although this field stays empty.
            if (m_nurKanal2 && !sdu::ohnePruefwertBrauchbar(k.nummer)) {
                werte->leer[k.index] = true;
                zeile += QLatin1Char(';');
                continue;
            }
            werte->leer[k.index] = false;
            bool ok = false;
            const float v = Kalibriere_Wert(k.nummer, m_bereichsByte, QStringView(roh, n + 1),
                                            m_mikroNull, &ok);
            // Range byte 9, binary 1001, gives code 1 for DC1 and AC1 and code 2 for DC2 and AC2.
            // Kalibriere_Wert splits the byte the same way.
            const int code = k.zweiter ? (m_bereichsByte >> 2) & 3 : m_bereichsByte & 3;
            // The quick way makes the field and its number in one step. When it refuses it has
            // appended nothing, so the general way below can start afresh.
            if (ok && kanalFeld(v, code, k.ac, komma, &zeile, &werte->werte[k.index])) {
                zeile += QLatin1Char(';');
                continue;
            }
            // A failed conversion gives an empty field, and the evaluation number is left
            // untouched.
            const QString feld = ok ? kanalText(v, code, k.ac) : QString();
            zeile += feld;
            zurueckGelesen(komma, feld, 10000.0, &werte->werte[k.index]);
        }
        zeile += QLatin1Char(';');
    }
    if (!(m_kanalFlags & kFlagMikro))
        return zeile;
    ++m_mikroZaehler;
    qint64 w = 0;
    // Every tenth sample of a block carries six more digits, a new zero. It is taken before the
    // conversion and so already applies to this sample; when it is no hex number the old zero
    // stays.
    if (m_mikroZaehler == 10 && hexZahl(proben.mid(*p + 6, 6), &w))
        m_mikroNull = static_cast<qint32>(w);
    werte->leer[4] = m_nurKanal2;
    if (!m_nurKanal2 && hexZahl(proben.mid(*p, 6), &w) && w != kMikroOhneWert) {
        // Its low 20 bits as five hex digits.
        char16_t roh[5];
        // Filled from the last digit backwards: 123456 hex keeps 23456.
        for (int i = 4, rest = int(w & 0xFFFFF); i >= 0; --i, rest >>= 4)
            roh[i] = char16_t(u"0123456789ABCDEF"[rest & 15]);
        bool ok = false;
        const float v = Kalibriere_Wert(7, m_bereichsByte, QStringView(roh, 5), m_mikroNull, &ok);
        if (ok) {
            const QString feld = einfachText(v, komma);
            zeile += feld;
            // The factor sets the unit of the evaluation file: 12.3 is stored as 123, while a
            // channel field of 1.234 becomes 12340.
            zurueckGelesen(komma, feld, 10.0, &werte->werte[4]);
        }
    }
    *p += 6;
    // Steps over the zero as well, twelve digits in all for this sample, or the next one would
    // start inside it.
    if (m_mikroZaehler == 10) {
        *p += 6;
        m_mikroZaehler = 0;
    }
    return zeile;
}

// Decodings asked for while one runs (events are let through between blocks).
bool g_laeuft = false;
// Filled by nested calls and emptied by the outermost one. No lock guards it or the flag, so calls
// must come from one thread.
std::deque<QString> g_warteschlange;

}  // namespace

// The result is that of `path` alone. A nested call gets Eingereiht at once, and the outcome of
// its decoding is not returned to it.
RegistrierungErgebnis Dekodiere_Registrierung(const QString &path) {
    if (g_laeuft) {
        g_warteschlange.push_back(path);
        RegistrierungErgebnis e;
        e.status = RegistrierungStatus::Eingereiht;
        return e;
    }
    g_laeuft = true;
    RegistrierungErgebnis erg = Reglog().dekodiere(path);
    // g_laeuft is still true here, so requests arriving now join the end. The path is copied and
    // popped before decoding, as that run may add to the queue.
    while (!g_warteschlange.empty()) {
        const QString naechster = g_warteschlange.front();
        g_warteschlange.pop_front();
        Reglog().dekodiere(naechster);
    }
    g_laeuft = false;
    return erg;
}

// The serial stands in a fixed column, characters 9 to 14 of the line.
qint32 Get_SerialNr(const QString &line) {
    return vb::CLng(vb::Val(line.mid(8, 6)));
}

// Channels 1 to 6 are converted by range, 7 to 9 as micro-volts against the zero; any other number
// fails. A failure returns 0, which can also be a real value, so callers must look at *ok.
float Kalibriere_Wert(int kanal, int bereichsByte, QStringView roh, qint32 mikroNullpunkt,
                      bool *ok) {
    bool gut = false;
    double v = 0.0;
    if (kanal >= 1 && kanal <= 6) {
        const bool zweiter = kanal == 2 || kanal == 4 || kanal == 6;
        const int bereich = zweiter ? (bereichsByte & 12) / 4 : bereichsByte & 3;
        v = Kalibriere_Kanal(kanal, bereich, Get_HexWert(roh), &gut);
    } else if (kanal >= 7 && kanal <= 9) {
        v = Kalibriere_Mikrovolt(Get_HexWert(roh), mikroNullpunkt, &gut);
    }
    // A larger double would not fit the float returned below.
    if (!std::isfinite(v) || std::fabs(v) > 3.4e38)
        gut = false;
    if (ok)
        *ok = gut;
    return gut ? static_cast<float>(v) : 0.0f;
}

// Codes 1 and 2 choose the first sentence; any other code shows nothing and returns ID_OK. An
// empty `stelle` is left out of the text.
int Registrierung_Fehler(int code, const QString &serial, const QString &stelle) {
    QString erste;
    if (code == 1)
        erste = QStringLiteral("Unvollständige Datenübertragung !");
    else if (code == 2)
        erste = QStringLiteral("Fehlerhafte Datenübertragung !");
    else
        return platform::ID_OK;
    QString text = erste + QStringLiteral("\r\n\nAbhilfe: Lassen Sie den Sensor ") + serial +
                   QStringLiteral("\r\ndie Übertragung der Registrierung wiederholen.");
    if (!stelle.isEmpty())
        text += QStringLiteral("\r\n\n") + stelle;
    return platform::ui().msgBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION,
                                 QStringLiteral("Dekodiere Registrierung"));
}

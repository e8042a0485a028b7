#include "decoding/Registrierung.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProgressBar>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "calibration/Kalibrierung.h"
#include "calibration/KonsFak.h"
#include "platform/Vb.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "sitedb/DlgWait.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Utils.h"

namespace {

const QByteArray CRLF("\r\n");

// Position frame of the decoder: sensor address minus 10000 hex. The first
// segment holds positions 0 to 65535, the second starts at 98304.
constexpr qint64 kRahmen = 65536;
constexpr qint64 kZweiterAbschnitt = 98304;
constexpr qint64 kAbschnittSprung = 32768;
constexpr qint64 kLetzteZeileErsterAbschnitt = 65520;
constexpr qint64 kKopfBytes = 32;
constexpr qint64 kProbenBytes = 2016;
constexpr qint64 kZeilenBytes = 16;

constexpr int kFlagDC1 = 1, kFlagAC1 = 2, kFlagDC2 = 4, kFlagAC2 = 8, kFlagMikro = 16;
constexpr int kKanalFlags = kFlagDC1 | kFlagAC1 | kFlagDC2 | kFlagAC2 | kFlagMikro;
constexpr qint32 kMikroOhneWert = 0x3FFFFF;

// ---------------------------------------------------------------------------
// Lines of a text file as the recording's writer and the Basic run time see
// them: a line ends at a carriage return, and a line feed right after it
// belongs to that end. Bytes are characters of the same code.
class ZeilenLeser {
public:
    explicit ZeilenLeser(QFile &datei) : m_datei(datei) {}

    // The next line; false at the end of the file.
    bool lies(QString *zeile) {
        for (;;) {
            const int cr = m_puffer.indexOf('\r', m_pos);
            if (cr >= 0) {
                *zeile = QString::fromLatin1(m_puffer.constData() + m_pos, cr - m_pos);
                m_pos = cr + 1;
                m_lfUeberspringen = true;
                ueberspringeLf();
                return true;
            }
            if (m_ende) {
                if (m_pos >= m_puffer.size())
                    return false;
                *zeile = QString::fromLatin1(m_puffer.constData() + m_pos, m_puffer.size() - m_pos);
                m_pos = m_puffer.size();
                return true;
            }
            nachladen();
        }
    }

private:
    void nachladen() {
        m_puffer.remove(0, m_pos);
        m_pos = 0;
        const QByteArray neu = m_datei.read(64 * 1024);
        if (neu.isEmpty())
            m_ende = true;
        m_puffer.append(neu);
        ueberspringeLf();
    }

    // Drops the line feed of a CR LF pair, also when it arrives with the next read.
    void ueberspringeLf() {
        if (!m_lfUeberspringen || m_pos >= m_puffer.size())
            return;
        if (m_puffer.at(m_pos) == '\n')
            ++m_pos;
        m_lfUeberspringen = false;
    }

    QFile &m_datei;
    QByteArray m_puffer;
    int m_pos = 0;
    bool m_ende = false;
    bool m_lfUeberspringen = false;
};

// ---------------------------------------------------------------------------
// Text helpers.

bool istHex(const QString &s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

// A whole text of at most eight hex digits (blanks around it allowed).
bool hexZahl(const QString &s, qint64 *wert) {
    const QString t = s.trimmed();
    if (t.size() > 8 || !istHex(t))
        return false;
    *wert = t.toLongLong(nullptr, 16);
    return true;
}

// A header field of exactly `laenge` hex digits.
bool hexFeld(const QString &s, int laenge, qint64 *wert) {
    if (s.size() != laenge || !istHex(s))
        return false;
    *wert = s.toLongLong(nullptr, 16);
    return true;
}

// Two decimal digits.
bool zweiZiffern(const QString &s, int *wert) {
    const auto ziffer = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; };
    if (s.size() != 2 || !ziffer(s.at(0)) || !ziffer(s.at(1)))
        return false;
    *wert = (s.at(0).unicode() - '0') * 10 + (s.at(1).unicode() - '0');
    return true;
}

QString zweistellig(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Sensor times are wall-clock times without a zone: they are kept in UTC so
// that adding seconds never meets a daylight-saving jump.
QDateTime wandzeit(int jahr, int monat, int tag, int stunde, int minute, int sekunde) {
    const QDate d(jahr, monat, tag);
    const QTime t(stunde, minute, sekunde);
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t, Qt::UTC);
}

// A single-precision value in the form the Basic run time gives it when it
// turns it into text: seven significant digits, exponent form from 1E+07 on
// and below 1E-04, the decimal separator of QLocale().
QString einfachText(float v, const QString &komma) {
    if (v == 0.0f)
        return QStringLiteral("0");
    QString s = QString::asprintf("%.7G", static_cast<double>(v));
    s.replace(QLatin1Char('.'), komma);
    return s;
}

// The value a single-precision number has in its seven-digit decimal form.
double einfachWert(float v) {
    return QByteArray::number(static_cast<double>(v), 'G', 7).toDouble();
}

// A channel value as the value table shows it: the conversion result divided
// and formatted by the channel's range code; range code 3 shows nothing.
QString kanalText(float v, int bereich, bool ac) {
    switch (bereich) {
    case 0:
        // Single precision divided by 100 stays single precision.
        return vb::Format(einfachWert(v / 100.0f), QStringLiteral("0.0"));
    case 1:
        return vb::Format(static_cast<double>(v) / 100000.0,
                          ac ? QStringLiteral("0.00") : QStringLiteral("0.000"));
    case 2:
        return vb::Format(static_cast<double>(v) / 100000.0,
                          ac ? QStringLiteral("0.0") : QStringLiteral("0.00"));
    default: return QString();
    }
}

// The number of a field as this module writes it: an optional "-", digits,
// optionally `komma` and more digits; anything else (an exponent form) is
// read by the general reader. False when it is no number.
bool feldZahl(const QString &komma, const QString &feld, double *wert) {
    qint64 ziffern = 0;
    int stellen = 0;     // digits read
    int nachKomma = -1;  // digits after the separator, -1 before it
    int i = 0;
    const bool minus = feld.startsWith(QLatin1Char('-'));
    if (minus)
        ++i;
    for (; i < feld.size(); ++i) {
        const ushort c = feld.at(i).unicode();
        if (c >= '0' && c <= '9' && stellen < 15) {
            ziffern = ziffern * 10 + (c - '0');
            ++stellen;
            if (nachKomma >= 0)
                ++nachKomma;
        } else if (nachKomma < 0 && feld.mid(i, komma.size()) == komma) {
            nachKomma = 0;
            i += komma.size() - 1;
        } else {
            // Not the plain form: the general reader decides.
            QString t = feld;
            t.replace(komma, QLatin1String("."));
            bool ok = false;
            *wert = t.toDouble(&ok);
            return ok;
        }
    }
    if (stellen == 0)
        return false;
    static const double zehner[] = {1.0, 10.0, 100.0, 1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9,  1e10,  1e11, 1e12, 1e13, 1e14, 1e15};
    // Both numbers are exact, so the quotient is the correctly rounded value.
    const double w = static_cast<double>(ziffern) / zehner[std::max(0, nachKomma)];
    *wert = minus ? -w : w;
    return true;
}

// A shown field read back as a number, times `faktor`, to the nearest integer;
// false when the field is empty or the result does not fit 32 bits.
bool zurueckGelesen(const QString &komma, const QString &feld, double faktor, qint32 *wert) {
    double d = 0.0;
    if (feld.isEmpty() || !feldZahl(komma, feld, &d))
        return false;
    return vb::toCLng(d * faktor, wert);
}

QString serienText(qint32 serial) {
    return vb::Format(serial, QStringLiteral("0000"));
}

QString adressText(qint64 adresse) {
    return QStringLiteral("%1").arg(adresse, 6, 16, QLatin1Char('0')).toUpper();
}

// ---------------------------------------------------------------------------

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

constexpr Kanal kKanaele[4] = {
    {kFlagDC1, 1, 0, false, false},
    {kFlagAC1, 5, 1, false, true},
    {kFlagDC2, 2, 2, true, false},
    {kFlagAC2, 6, 3, true, true},
};

class Reglog {
public:
    RegistrierungErgebnis dekodiere(const QString &path);

private:
    void serialLesen(const QString &zeile);
    Halt dekodiereDaten(ZeilenLeser &leser);
    Halt dekodiereBlock(ZeilenLeser &leser);
    Halt dekodiereMesswerte(const QString &proben);
    void beginneAusgabe();
    void schreibeAusgaben();
    void fortschrittSchliessen();

    RegistrierungErgebnis m_erg;

    // From the preamble.
    qint32 m_serial = 0;
    bool m_serialGelesen = false;
    QString m_basisName;
    qint64 m_startPos = 0;
    qint64 m_endPos = 0;
    bool m_ersterAbschnitt = false;

    // Current block.
    qint64 m_pos = 0;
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
    int m_halbeSek = 0;
    qint32 m_mikroNull = 0;
    int m_mikroZaehler = 0;

    // Outputs.
    bool m_ausgabeBegonnen = false;
    bool m_auswertungBegonnen = false;
    bool m_auswertungOffen = false;
    qint64 m_verstrichen = 0;  // half seconds
    bool m_acdc = false;
    bool m_mikroAuswertung = false;
    QString m_tabellenPfad;
    QString m_auswertungsPfad;
    QString m_mikroPfad;
    QByteArray m_tabelle;
    QByteArray m_auswertung;
    QByteArray m_mikro;
};

RegistrierungErgebnis Reglog::dekodiere(const QString &path) {
    Dlg_Wait &wait = dlgWait();
    wait.setText(QStringLiteral("Dekodiere Registrierung ..."));
    wait.bIsCancel = false;
    wait.show();
    if (MainServices *ms = mainServices())
        ms->setBusyCursor(true);

    QFile datei(path);
    if (!datei.open(QIODevice::ReadOnly)) {
        fortschrittSchliessen();
        m_erg.status = RegistrierungStatus::DateiFehlt;
        return m_erg;
    }

    ZeilenLeser leser(datei);
    QString zeile;
    int nr = 0;
    bool datenGelesen = false;
    Halt halt = Halt::Weiter;
    while (halt == Halt::Weiter && leser.lies(&zeile)) {
        ++nr;
        qint64 wert = 0;
        if (nr == 6) {
            if (hexZahl(zeile, &wert))
                m_startPos = wert - kRahmen;
            m_ersterAbschnitt = true;
        } else if (nr == 7) {
            if (hexZahl(zeile, &wert))
                m_endPos = wert < kRahmen ? wert + kRahmen : wert - kRahmen;
        }
        if (zeile.contains(QLatin1String("SERIAL")))
            serialLesen(zeile);
        // Without a serial the recording belongs to no known sensor.
        if (zeile.contains(QLatin1String("Data")) && m_serialGelesen) {
            datenGelesen = true;
            halt = dekodiereDaten(leser);
        }
    }
    datei.close();

    switch (halt) {
    case Halt::Weiter:
        fortschrittSchliessen();
        schreibeAusgaben();
        m_erg.status =
            datenGelesen ? RegistrierungStatus::Dekodiert : RegistrierungStatus::KeineDaten;
        break;
    case Halt::DateiEnde:
    case Halt::Fehlerhaft: {
        // The whole blocks are kept, then the user learns where it stopped.
        fortschrittSchliessen();
        schreibeAusgaben();
        const bool ende = halt == Halt::DateiEnde;
        m_erg.status = ende ? RegistrierungStatus::Unvollstaendig : RegistrierungStatus::Fehlerhaft;
        m_erg.abbruchBlock = m_blockNr;
        m_erg.abbruchAdresse = m_blockPos + kRahmen;
        const QString stelle = QStringLiteral("Abbruch bei Block %1 (Adresse %2).")
                                   .arg(m_blockNr)
                                   .arg(adressText(m_erg.abbruchAdresse));
        Registrierung_Fehler(ende ? 1 : 2, serienText(m_serial), stelle);
        break;
    }
    case Halt::KonsFak:
        fortschrittSchliessen();
        m_erg.status = RegistrierungStatus::KonsFakFehlt;
        m_erg.abbruchBlock = m_blockNr;
        m_erg.abbruchAdresse = m_blockPos + kRahmen;
        Zeige_Meldung(meldung::KeineVlkfDatei, serienText(m_serial));
        break;
    case Halt::Abbruch:
        fortschrittSchliessen();
        m_erg.status = RegistrierungStatus::Abgebrochen;
        m_erg.abbruchBlock = m_blockNr;
        m_erg.abbruchAdresse = m_blockPos + kRahmen;
        break;
    }
    return m_erg;
}

void Reglog::fortschrittSchliessen() {
    if (MainServices *ms = mainServices())
        ms->setBusyCursor(false);
    if (Dlg_Wait *w = dlgWaitIfCreated())
        w->close();
}

void Reglog::serialLesen(const QString &zeile) {
    m_serial = Get_SerialNr(zeile);
    m_serialGelesen = true;
    const QString logging = QDir(sAppPath).filePath(QStringLiteral("Logging"));
    Util_MakeDir(logging);
    m_basisName = QDir(logging).filePath(QStringLiteral("Log") + serienText(m_serial));
}

Halt Reglog::dekodiereDaten(ZeilenLeser &leser) {
    m_pos = m_startPos;
    m_halbeSek = 0;

    Dlg_Wait *wait = dlgWaitIfCreated();
    const auto balkenWert = [](qint64 pos) {
        return static_cast<int>(
            qBound<qint64>(0, pos / 10, qint64(std::numeric_limits<int>::max())));
    };
    if (wait) {
        wait->ProgressBar->setRange(0, balkenWert(m_endPos));
        wait->ProgressBar->setValue(0);
    }

    Halt halt = Halt::Weiter;
    while (m_pos < m_endPos) {
        if (wait) {
            wait->ProgressBar->setValue(std::max(0, balkenWert(m_pos) - 1));
            wait->ProgressBar->repaint();
        }
        halt = dekodiereBlock(leser);
        if (halt != Halt::Weiter)
            break;
    }
    m_auswertungOffen = false;
    return halt;
}

Halt Reglog::dekodiereBlock(ZeilenLeser &leser) {
    ++m_blockNr;
    m_blockPos = m_pos;

    QString z1, z2;
    if (!leser.lies(&z1) || !leser.lies(&z2))
        return Halt::DateiEnde;
    const QString kopf = z1 + z2;
    m_pos += kKopfBytes;

    // The header. A field that cannot be read leaves the block's place and
    // content unknown: decoding stops before it.
    m_datenStart = m_pos;
    qint64 naechste = 0;
    if (!hexFeld(kopf.mid(0, 4), 4, &naechste))
        return Halt::Fehlerhaft;
    if (!m_ersterAbschnitt)
        naechste += kRahmen;
    m_naechsteAdresse = naechste;
    m_blockEnde = m_datenStart + kProbenBytes;
    if (m_blockEnde == kRahmen)
        m_blockEnde = kZweiterAbschnitt;

    int tag = 0, monat = 0, jahr = 0, stunde = 0, minute = 0, sekunde = 0;
    if (!zweiZiffern(kopf.mid(14, 2), &tag) || !zweiZiffern(kopf.mid(16, 2), &monat) ||
        !zweiZiffern(kopf.mid(18, 2), &jahr) || !zweiZiffern(kopf.mid(20, 2), &stunde) ||
        !zweiZiffern(kopf.mid(22, 2), &minute) || !zweiZiffern(kopf.mid(24, 2), &sekunde))
        return Halt::Fehlerhaft;
    jahr += jahr < 30 ? 2000 : 1900;
    const QDateTime probenZeit = wandzeit(jahr, monat, tag, stunde, minute, sekunde);
    if (!probenZeit.isValid())
        return Halt::Fehlerhaft;

    qint64 flags = 0, bereich = 0, intervall = 0;
    if (!hexFeld(kopf.mid(26, 2), 2, &flags) || !hexFeld(kopf.mid(28, 2), 2, &bereich) ||
        !hexFeld(kopf.mid(30, 2), 2, &intervall))
        return Halt::Fehlerhaft;
    qint64 mikroNull = 0;
    if ((flags & kFlagMikro) && !hexFeld(kopf.mid(32, 6), 6, &mikroNull))
        return Halt::Fehlerhaft;
    // The samples end inside the block; a block with samples names at least
    // one channel (without one a sample would have no length).
    if (m_naechsteAdresse < m_datenStart || m_naechsteAdresse > m_datenStart + kProbenBytes)
        return Halt::Fehlerhaft;
    if (m_naechsteAdresse > m_datenStart && (flags & kKanalFlags) == 0)
        return Halt::Fehlerhaft;

    m_probenZeit = probenZeit;
    if (!m_ausgabeBegonnen) {
        m_dateiZeit = wandzeit(jahr, monat, tag, stunde, minute, 0).addSecs(60);
        m_tabellenPfad = m_basisName + QLatin1Char('_') +
                         m_dateiZeit.toString(QStringLiteral("ddMMyy_hhmm")) +
                         QStringLiteral(".txt");
    }
    m_kanalFlags = static_cast<int>(flags);
    m_bereichsByte = static_cast<int>(bereich);
    m_intervall = static_cast<int>(intervall);
    switch (m_intervall) {
    case 1: m_schrittSek = 1; break;
    case 2: m_schrittSek = 1; break;
    case 4: m_schrittSek = 2; break;
    case 10: m_schrittSek = 5; break;
    case 20: m_schrittSek = 10; break;
    case 60: m_schrittSek = 30; break;
    default: break;  // the step of the block before stays
    }
    m_mikroNull = static_cast<qint32>(mikroNull);

    QString proben;
    while (m_pos < m_naechsteAdresse) {
        QString z;
        if (!leser.lies(&z))
            return Halt::DateiEnde;
        proben += z;
        m_pos += kZeilenBytes;
    }
    if (m_pos > m_naechsteAdresse) {
        const qint64 weg = 2 * (m_pos - m_naechsteAdresse);
        proben.chop(static_cast<int>(std::min<qint64>(weg, proben.size())));
    }
    if (m_pos >= kLetzteZeileErsterAbschnitt && m_ersterAbschnitt) {
        m_pos += kAbschnittSprung;
        m_ersterAbschnitt = false;
    }
    while (m_pos < m_blockEnde && m_pos < m_endPos) {
        QString z;
        if (!leser.lies(&z))
            return Halt::DateiEnde;
        m_pos += kZeilenBytes;
    }

    m_mikroZaehler = 0;
    platform::pumpEvents();
    if (Dlg_Wait *w = dlgWaitIfCreated(); w && w->bIsCancel)
        return Halt::Abbruch;
    const Halt halt = dekodiereMesswerte(proben);
    if (halt == Halt::Weiter)
        ++m_erg.bloecke;
    return halt;
}

Halt Reglog::dekodiereMesswerte(const QString &proben) {
    // The calibration file is read for every block, so an edit between two
    // decodings is seen. Without a usable file the values would be meaningless.
    Lese_KonsFak(m_serial, sKonsfakPfad, KundenProfil == QLatin1String("ZEB"));
    if (KonsFak_Status != 0)
        return Halt::KonsFak;

    const QString komma = QLocale().decimalPoint();  // the system's decimal separator
    qint32 werte[5] = {0, 0, 0, 0, 0};               // DC1, AC1, DC2, AC2, micro-volt
    const int laenge = proben.size();
    int p = 0;
    while (p + 1 < laenge) {
        const QDateTime t0 = m_probenZeit;
        const QTime uhr = t0.time();
        QString zeit = zweistellig(uhr.hour()) + QLatin1Char(':') + zweistellig(uhr.minute()) +
                       QLatin1Char(':') + zweistellig(uhr.second());
        if (m_intervall == 1) {
            zeit += QLatin1Char(':') + zweistellig(m_halbeSek);
            if (m_halbeSek == 50) {
                m_halbeSek = 0;
                m_probenZeit = m_probenZeit.addSecs(m_schrittSek);
            } else {
                m_halbeSek = 50;
            }
        } else {
            m_probenZeit = m_probenZeit.addSecs(m_schrittSek);
        }

        QString zeile = zeit + QLatin1Char(';');
        for (const Kanal &k : kKanaele) {
            if (m_kanalFlags & k.flag) {
                const QString roh = proben.mid(p, 4) + QLatin1Char('0');
                p += 4;
                bool ok = false;
                const float v = Kalibriere_Wert(k.nummer, m_bereichsByte, roh, m_mikroNull, &ok);
                const int code = k.zweiter ? (m_bereichsByte >> 2) & 3 : m_bereichsByte & 3;
                const QString feld = ok ? kanalText(v, code, k.ac) : QString();
                zeile += feld;
                zurueckGelesen(komma, feld, 10000.0, &werte[k.index]);
            }
            zeile += QLatin1Char(';');
        }
        if (m_kanalFlags & kFlagMikro) {
            ++m_mikroZaehler;
            qint64 w = 0;
            if (m_mikroZaehler == 10) {
                if (hexZahl(proben.mid(p + 6, 6), &w))
                    m_mikroNull = static_cast<qint32>(w);
            }
            const QString mText = proben.mid(p, 6);
            if (hexZahl(mText, &w) && w != kMikroOhneWert) {
                const QString roh =
                    QStringLiteral("%1").arg(w & 0xFFFFF, 5, 16, QLatin1Char('0')).toUpper();
                bool ok = false;
                const float v = Kalibriere_Wert(7, m_bereichsByte, roh, m_mikroNull, &ok);
                if (ok) {
                    const QString feld = einfachText(v, komma);
                    zeile += feld;
                    zurueckGelesen(komma, feld, 10.0, &werte[4]);
                }
            }
            p += 6;
            if (m_mikroZaehler == 10) {
                p += 6;
                m_mikroZaehler = 0;
            }
        }

        if (!m_ausgabeBegonnen)
            beginneAusgabe();
        m_tabelle += zeile.toLatin1() + CRLF;
        ++m_erg.proben;

        if (t0 >= m_dateiZeit)
            m_auswertungBegonnen = true;
        if (m_auswertungBegonnen) {
            const QString sek = QString::number(m_verstrichen / 2);
            if (m_auswertungOffen) {
                const qint32 erster = m_acdc ? werte[1] : werte[0];
                const qint32 zweiter = m_acdc ? werte[0] : werte[2];
                m_auswertung += (sek + QLatin1Char(';') + QString::number(erster) +
                                 QLatin1Char(';') + QString::number(zweiter))
                                    .toLatin1() +
                                CRLF;
                if (m_mikroAuswertung)
                    m_mikro +=
                        (sek + QLatin1Char(';') + QString::number(werte[4])).toLatin1() + CRLF;
            }
            m_verstrichen += m_intervall;
        }
    }
    return Halt::Weiter;
}

void Reglog::beginneAusgabe() {
    m_ausgabeBegonnen = true;
    const QString serial = serienText(m_serial);
    m_tabelle = (serial + QLatin1Char(';') + m_dateiZeit.toString(QStringLiteral("dd.MM.yyyy")))
                    .toLatin1() +
                CRLF + QByteArray("Time;DC1;AC1;DC2;AC2;Micro") + CRLF;

    m_auswertungBegonnen = false;
    m_verstrichen = 0;
    m_acdc = (m_kanalFlags & kFlagAC1) != 0;
    m_mikroAuswertung = (m_kanalFlags & kFlagMikro) != 0;

    const QString logging = QDir(sAppPath).filePath(QStringLiteral("Logging"));
    const QString zeit = m_dateiZeit.toString(QStringLiteral("ddMM_hhmm")) + QStringLiteral(".log");
    m_auswertungsPfad = QDir(logging).filePath(serial + QLatin1Char('_') + zeit);
    m_mikroPfad = QDir(logging).filePath(serial + QLatin1Char('M') + zeit);

    const QString vier = serial.right(4);
    const QString start = QStringLiteral("%1;%2;%3;%4;%5;%6")
                              .arg(m_intervall)
                              .arg(m_dateiZeit.date().year())
                              .arg(m_dateiZeit.date().month())
                              .arg(m_dateiZeit.date().day())
                              .arg(m_dateiZeit.time().hour())
                              .arg(m_dateiZeit.time().minute());
    QStringList kopf{QStringLiteral(";Umfang;175000"), QStringLiteral(";2 Kanaele"),
                     QStringLiteral(";DruckKom;Vantrel: ") + vier + QStringLiteral(";;")};
    if (m_acdc)
        kopf << QStringLiteral(";Kanal1;AC-Messung") << QStringLiteral(";Kanal2;DC-Messung");
    else
        kopf << QStringLiteral(";Kanal1;DC-Messung") << QStringLiteral(";Kanal2;DC-Messung");
    kopf << start;
    m_auswertung.clear();
    for (const QString &z : kopf)
        m_auswertung += z.toLatin1() + CRLF;
    m_auswertungOffen = true;

    m_mikro.clear();
    if (m_mikroAuswertung) {
        const QStringList mkopf{QStringLiteral(";Umfang;175000"),
                                QStringLiteral(";DruckKom;Vantrel: ") + vier +
                                    QStringLiteral(";Mikrovoltmessung;"),
                                QStringLiteral(";Kanal1;Mikrovolt-Messung"), start};
        for (const QString &z : mkopf)
            m_mikro += z.toLatin1() + CRLF;
    }
}

bool ersetzeDatei(const QString &pfad, const QByteArray &inhalt) {
    QSaveFile f(pfad);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(inhalt) != inhalt.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

void Reglog::schreibeAusgaben() {
    if (!m_ausgabeBegonnen)
        return;
    const auto schreibe = [this](const QString &pfad, const QByteArray &inhalt) {
        if (ersetzeDatei(pfad, inhalt)) {
            m_erg.dateien << pfad;
        } else {
            m_erg.schreibfehler = true;
            qWarning("Registrierung: %s kann nicht geschrieben werden", qPrintable(pfad));
        }
    };
    schreibe(m_tabellenPfad, m_tabelle);
    schreibe(m_auswertungsPfad, m_auswertung);
    if (m_mikroAuswertung)
        schreibe(m_mikroPfad, m_mikro);
    else
        QFile::remove(m_mikroPfad);  // an older one of the same name no longer belongs
}

// Decodings asked for while one runs (events are let through between blocks).
bool g_laeuft = false;
std::deque<QString> g_warteschlange;

}  // namespace

RegistrierungErgebnis Dekodiere_Registrierung(const QString &path) {
    if (g_laeuft) {
        g_warteschlange.push_back(path);
        RegistrierungErgebnis e;
        e.status = RegistrierungStatus::Eingereiht;
        return e;
    }
    g_laeuft = true;
    RegistrierungErgebnis erg = Reglog().dekodiere(path);
    while (!g_warteschlange.empty()) {
        const QString naechster = g_warteschlange.front();
        g_warteschlange.pop_front();
        Reglog().dekodiere(naechster);
    }
    g_laeuft = false;
    return erg;
}

qint32 Get_SerialNr(const QString &line) {
    return vb::CLng(vb::Val(line.mid(8, 6)));
}

float Kalibriere_Wert(int kanal, int bereichsByte, const QString &roh, qint32 mikroNullpunkt,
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
    if (!std::isfinite(v) || std::fabs(v) > 3.4e38)
        gut = false;
    if (ok)
        *ok = gut;
    return gut ? static_cast<float>(v) : 0.0f;
}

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

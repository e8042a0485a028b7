#include "decoding/LogImport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "gsm/SmsPdu.h"
#include "gsm/SmsQueue.h"
#include "platform/Progress.h"
#include "platform/Waiter.h"
#include "platform/ui/Ui.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Utils.h"

namespace {

const QString kTitelVerwaltung = QStringLiteral("Datenbankverwaltung");

// One line of the log without its line end.
QString liesZeile(QFile &f) {
    QByteArray b = f.readLine();
    while (b.endsWith('\n') || b.endsWith('\r'))
        b.chop(1);
    return QString::fromLatin1(b);
}

// Whether a line begins as the log writes every record: "dd.MM.yyyy
// HH:mm:ss " (kStempelLaenge characters).
constexpr int kStempelLaenge = 20;

bool hatZeitstempel(const QString &zeile) {
    static const QRegularExpression stempel(
        QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d "));
    return stempel.match(zeile).hasMatch();
}

// Whether `s` is a decimal number of one to `stellen` digits.
bool istZahl(QStringView s, int stellen) {
    if (s.isEmpty() || s.size() > stellen)
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool istHex(QStringView s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f')))
            return false;
    }
    return true;
}

// Whether the PDU of a stamped line held a comma, the text before its last
// comma (`vorn`, the stamp and the header) being no header that ends there.
// The header's last field is the PDU's length, a number of at most three
// digits, and before it stands the status (one digit), an empty field or
// what is left of a name; a line the modem path took always ends its header
// so, whatever else the header held (a name with commas, a line break). A
// field of hex digits that is no such number is a piece of the PDU; so is a
// number, or an empty field, after a number of two or more digits, which is
// the length.
bool kommaImPdu(QStringView vorn) {
    const int k = int(vorn.lastIndexOf(QLatin1Char(',')));
    const QStringView laenge = vorn.mid(k + 1);
    if (istHex(laenge) && !istZahl(laenge, 3))
        return true;
    if (k < 0 || !(laenge.isEmpty() || istZahl(laenge, 3)))
        return false;
    const QStringView davor = vorn.left(k);
    const QStringView feld = davor.mid(davor.lastIndexOf(QLatin1Char(',')) + 1);
    return feld.size() >= 2 && istZahl(feld, 3);
}

// The header fields and the PDU of a log line: the PDU is the text after the
// last comma (hex holds no comma), whatever number of fields the modem's
// header had; without a comma it is the whole line. A stamped line is what
// the modem path wrote, its header and the PDU line as the modem sent it:
// when that line held a comma (kommaImPdu), the PDU is the text after the
// header's length with the comma in it, which no decoder takes, as the
// modem path took none.
void teileZeile(const QString &zeile, QString *kopf, QString *pdu) {
    const int letztes = zeile.lastIndexOf(QLatin1Char(','));
    if (letztes < 0) {
        kopf->clear();
        *pdu = zeile;
        return;
    }
    *pdu = zeile.mid(letztes + 1);
    // Date and time stand before the fields, separated by blanks.
    const QString vorn = zeile.left(letztes);
    const int blank = vorn.lastIndexOf(QLatin1Char(' '));
    *kopf = vorn.mid(blank + 1);
    if (hatZeitstempel(zeile) && kommaImPdu(QStringView(vorn).mid(kStempelLaenge))) {
        const int ende = vorn.lastIndexOf(QLatin1Char(','));
        *pdu = zeile.mid(qMax(ende + 1, kStempelLaenge));
    }
}

// The records of a log, each with the lines it took. A record that a line
// break inside it split (a stray LF the modem sent within a PDU, logged raw
// before such breaks were escaped) is put together again: a line without
// the time stamp is the rest of the line before it when that one has the
// stamp and its PDU is no message as it stands (cut short). The PDU then
// holds the break, as the modem path saw it, and makes no record; its rest
// never passes for a message of its own. Any other line without the stamp
// (a log without stamps, a line of another form) is read on its own.
class Logleser {
public:
    explicit Logleser(QFile &f) : m_f(f) {}
    bool amEnde() const { return !m_vorgelesen && m_f.atEnd(); }
    // The next record and the number of lines it took.
    QString naechster(int *zeilen) {
        QString satz = zeile();
        *zeilen = 1;
        if (!hatZeitstempel(satz))
            return satz;
        while (!amEnde() && !istNachricht(satz)) {
            const QString weiter = zeile();
            if (hatZeitstempel(weiter)) {
                m_naechste = weiter;
                m_vorgelesen = true;
                break;
            }
            satz += QLatin1Char('\n') + weiter;
            ++*zeilen;
        }
        return satz;
    }

private:
    static bool istNachricht(const QString &satz) {
        QString kopf, pdu, record;
        teileZeile(satz, &kopf, &pdu);
        return GSM_BuildRcvRecord(pdu, true, &record);
    }
    QString zeile() {
        if (m_vorgelesen) {
            m_vorgelesen = false;
            return m_naechste;
        }
        return liesZeile(m_f);
    }
    QFile &m_f;
    QString m_naechste;
    bool m_vorgelesen = false;
};

void sanduhr(bool an) {
    if (MainServices *s = mainServices())
        s->setBusyCursor(an);
}

void zeitgeberAn() {
    if (MainServices *s = mainServices())
        s->setTimerEnabled(true);
}

enum class Platz {
    Da,
    Voll,
    Schreibfehler
};

// Waits until the receive queue has room: the main loop takes one record per
// tick while pending events run.
Platz warteAufPlatz() {
    if (GSM_RcvQueueCount() < SMS_QUEUE_CAPACITY)
        return Platz::Schreibfehler;
    zeitgeberAn();
    for (int runde = 0; runde < kLogImportWarteRunden; ++runde) {
        platform::pumpEvents();
        if (GSM_RcvQueueCount() < SMS_QUEUE_CAPACITY)
            return Platz::Da;
        platform::sleepMs(kLogImportWartePauseMs);
    }
    return GSM_RcvQueueCount() < SMS_QUEUE_CAPACITY ? Platz::Da : Platz::Voll;
}

}  // namespace

QString Get_LogFile() {
    return Util_FileOpenDialog(QStringLiteral("Logdatei lesen"),
                               QStringLiteral("Text-Dateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*"),
                               Programm.sAppPath);
}

void Dekodiere_LogDatei(const QString &sLogDatei) {
    // The records would go into the receive queue, which is another
    // program's.
    if (GSM_FolderElsewhere()) {
        platform::ui().msgBox(GSM_FolderElsewhereText() +
                                  QStringLiteral("\r\n\r\nDie Logdatei\r\n%1\r\nwurde nicht "
                                                 "eingelesen.")
                                      .arg(sLogDatei),
                              platform::MB_OK | platform::MB_ICONINFORMATION, kTitelVerwaltung);
        return;
    }
    QFile f(sLogDatei);
    if (!f.open(QIODevice::ReadOnly))
        return;

    platform::Progress &w = platform::progress();
    w.setText(QStringLiteral("Messwerte in Datenbank einordnen ..."));
    sanduhr(true);
    w.setRange(0, int(f.size() / 10));
    w.setValue(0);
    w.show();
    platform::pumpEvents();

    qint64 zeilen = 0;
    qint64 zeichen = 0;
    qint64 nichtGelesen = 0;
    Platz grund = Platz::Da;
    Logleser leser(f);
    while (!leser.amEnde()) {
        int genommen = 0;
        const QString zeile = leser.naechster(&genommen);
        zeichen += zeile.size();
        const qint64 ersteZeile = zeilen + 1;
        zeilen += genommen;

        QString kopf, pdu;
        teileZeile(zeile, &kopf, &pdu);
        PduDecodeResult r = GSM_DecodePdu(kopf, pdu, true);
        while (r == PduDecodeResult::NotQueued) {
            grund = warteAufPlatz();
            if (grund != Platz::Da)
                break;
            r = GSM_DecodePdu(kopf, pdu, true);
        }
        if (grund != Platz::Da) {
            // This record and every line after it.
            nichtGelesen = zeilen - ersteZeile + 1;
            zeilen = ersteZeile;
            while (!leser.amEnde()) {
                int n = 0;
                leser.naechster(&n);
                nichtGelesen += n;
            }
            break;
        }

        if (zeilen % 9 < genommen) {
            w.setValue(int(zeichen / 10));
            platform::pumpEvents();
        }
    }

    zeitgeberAn();
    w.hide();
    sanduhr(false);
    f.close();

    if (nichtGelesen > 0) {
        const QString warum =
            grund == Platz::Voll
                ? QStringLiteral("Die Empfangswarteschlange ist voll")
                : QStringLiteral("Die Empfangswarteschlange konnte nicht gespeichert werden");
        platform::ui().msgBox(
            warum + QStringLiteral(
                        ": ab Zeile %1 wurden %2 Zeilen der Logdatei\r\n%3\r\nnicht eingelesen.")
                        .arg(zeilen)
                        .arg(nichtGelesen)
                        .arg(sLogDatei),
            platform::MB_OK | platform::MB_ICONEXCLAMATION, kTitelVerwaltung);
    }
}

/*
 * Sends a firmware file to the sensor over the serial cable. Sende_Firmware() lets the user choose
 * the file, reads it into the shared firmware image, carries over one parameter cell if the
 * program change needs it, and then sends three opening lines and the records. Firmware_Saetze()
 * builds the records from that image, so the file has to be read before it runs. Kabel sends the
 * lines and remembers port errors; the first failure ends the upload with a message.
 */
#include "servicetool/FirmwareKabel.h"

#include <QDir>
#include <QFileInfo>

#include "gsm/Firmware.h"
#include "gsm/SerialLink.h"
#include "platform/IniFile.h"
#include "platform/Waiter.h"
#include "platform/ui/SettingsMessage.h"
#include "platform/ui/Ui.h"
#include "servicetool/Fehlermeldung.h"
#include "servicetool/Log.h"
#include "servicetool/SensorLink.h"

const char *const kUploadTitel = "RAM Upload";
const char *const kUploadFilter = "Assemblerdateien (*.OBJ)|*.obj|Alle Dateien (*.*)|*.*";
const char *const kUploadIni = "sentune.ini";

namespace {

constexpr int kZelleTaktAlt = 0x122;
constexpr int kZelleTaktNeu = 0x12C;
constexpr int kPauseMs = 100;
// Together with the record length of 16 bytes this covers 256 bytes of a page; it also tells
// Sende_Firmware() where the page records end.
constexpr int kSaetzeJeSeite = 16;
const QDate kNeuesProgramm(2007, 11, 1);

void melde(const QString &text, int icon) {
    qCInfo(lcServicetool).noquote() << text;
    platform::ui().msgBox(text, platform::MB_OK | icon, QString::fromLatin1(kUploadTitel));
}

// Sends one line and tells whether it went out whole on a port that is
// still open and reported no error meanwhile.
class Kabel {
public:
    // Keeps references to link and takt, so both have to outlive this object. Errors count only
    // from here on, and once one is reported, every later sende() returns false.
    Kabel(SensorLink &link, const UploadTakt &takt) : m_link(link), m_takt(takt) {
        m_verbindung =
            QObject::connect(&link.port(), &SerialLink::linkError, [this](const QString &why) {
                m_fehler = true;
                qCWarning(lcServicetool).noquote() << why;
            });
    }
    // The connected lambda uses this object, so the connection must not survive it.
    ~Kabel() { QObject::disconnect(m_verbindung); }

    // The hook sees the line before it is sent, even if sending then fails. An error reported
    // during a pause shows up in the result of the next call.
    bool sende(const QString &zeile) {
        if (m_takt.zeile)
            m_takt.zeile(zeile);
        const bool ok = m_link.Sende_Zeile(zeile);
        return ok && !m_fehler && m_link.port().isOpen();
    }
    void pause(int ms) {
        if (m_takt.pause)
            m_takt.pause(ms);
        // The wait takes place whether or not a hook is set.
        platform::sleepMs(ms);
    }

private:
    SensorLink &m_link;
    const UploadTakt &m_takt;
    QMetaObject::Connection m_verbindung;
    bool m_fehler = false;
};

}  // namespace

QString Get_ASM_Name(const SentuneState &st) {
    // The file name is joined on directly, so sPath_App has to end with a separator.
    platform::IniFile ini(st.sPath_App + QLatin1String(kUploadIni));
    QString start = ini.read(QStringLiteral("Upload"), QStringLiteral("Path"), QString(), 150);
    if (start.isEmpty())
        start = QDir::homePath() + QStringLiteral("/*.obj");
    // Asks again until an existing file is chosen. Cancelling and the refusal of box 4 both return
    // an empty path, which the caller treats as no upload.
    for (;;) {
        const QString path = platform::ui().openFile(QString::fromLatin1(kUploadTitel),
                                                     QString::fromLatin1(kUploadFilter), start);
        if (path.isEmpty())
            return QString();
        // This compares text, not numbers, so it relies on six digits with leading zeros: "003499"
        // sorts below "003500".
        if (QString::compare(st.sSerial, QLatin1String("003500"), Qt::CaseSensitive) < 0 &&
            path.toUpper().contains(QLatin1String("VL990629_070108.OBJ"))) {
            Fehlermeldung(4, QString());
            return QString();
        }
        const QFileInfo info(path);
        if (info.isFile()) {
            const QString full = info.absoluteFilePath();
            // A failed write only costs the remembered folder; the chosen file is still used.
            if (!ini.write(QStringLiteral("Upload"), QStringLiteral("Path"), full)) {
                qCWarning(lcServicetool) << "cannot remember the firmware file in" << ini.path();
                platform::reportSettingsNotSaved(ini.path(), ini.fehler());
            }
            return full;
        }
        platform::ui().msgBox(path + QStringLiteral(" nicht gefunden!"),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION,
                              QString::fromLatin1(kUploadTitel));
        start = path;
    }
}

// Tells whether the sensor goes from a program before November 2007 to a later one; an unknown
// program date counts as old. The file name has to end in yymmdd.obj, where text order is date
// order: "080215.OBJ" sorts after "071101.OBJ" and gives true, "070108.OBJ" gives false.
bool brauchtParameterUmzug(const QDate &programmDatum, const QString &path) {
    if (programmDatum.isValid() && programmDatum >= kNeuesProgramm)
        return false;
    return QString::compare(path.toUpper().right(10), QLatin1String("071101.OBJ"),
                            Qt::CaseSensitive) > 0;
}

// Pages without data are left out, but the closing records get the lowest and highest page used.
// With data in pages 2 and 5 there are 32 page records, `seiten` is 2, and the range is 2 to 5.
// The page records have to come first, because the sender tells the kinds apart by position.
QStringList Firmware_Saetze(int *seiten) {
    QStringList saetze;
    int lowest = 99;
    int highest = 0;
    int n = 0;
    for (int p = 0; p < FIRMWARE_PAGES; ++p) {
        if (!Firmware_PageHasData(p))
            continue;
        ++n;
        highest = qMax(highest, p);
        lowest = qMin(lowest, p);
        for (int k = 0; k < kSaetzeJeSeite; ++k)
            saetze.append(Make_HexLine(p * FIRMWARE_PAGE_SIZE + 16 * k, 16));
    }
    if (seiten)
        *seiten = n;
    return saetze + Firmware_ClosingRecords(lowest, highest);
}

UploadErgebnis Sende_Firmware(SensorLink &link, SentuneState &st, const UploadTakt &takt) {
    UploadErgebnis e;
    // Keeps bytes of an earlier file out of the new upload.
    Firmware_ClearImage();
    const QString path = Get_ASM_Name(st);
    if (path.isEmpty())
        return e;
    // The reader checks every record and tells the user what is wrong.
    if (!Read_ObjFile(path).ok())
        return e;

    if (brauchtParameterUmzug(st.dProgrammDatum, path)) {
        const std::optional<quint8> alt = link.EEprom_Read(kZelleTaktAlt);
        if (!alt) {
            melde(QStringLiteral("Der Sensor antwortet nicht (Zelle 0122). Die Firmware wird "
                                 "nicht gesendet."),
                  platform::MB_ICONEXCLAMATION);
            return e;
        }
        // Only the low four bits are carried over: 0x37 becomes 0x07. This happens before the
        // opening lines, so a sensor that does not answer stops the job with none of the upload
        // sent.
        link.EEprom_Write(kZelleTaktNeu, *alt & 0x0F);
    }

    int seiten = 0;
    const QStringList saetze = Firmware_Saetze(&seiten);
    const int seitenSaetze = seiten * kSaetzeJeSeite;
    e.saetze = static_cast<int>(saetze.size());
    // Set in advance so that each early return below reports an aborted upload; only the end of
    // the record loop changes it.
    e.art = UploadErgebnis::Abgebrochen;
    Kabel kabel(link, takt);
    for (const char *kopf : {"D", "L", "E"}) {
        if (!kabel.sende(QString::fromLatin1(kopf))) {
            melde(QStringLiteral("Upload abgebrochen vor dem ersten Satz."),
                  platform::MB_ICONEXCLAMATION);
            return e;
        }
    }
    for (int n = 0; n < e.saetze; ++n) {
        // Counted before sending, so after a failure it names the record that did not get through.
        e.satz = n + 1;
        if (!kabel.sende(saetze.at(n))) {
            melde(
                QStringLiteral("Upload abgebrochen bei Satz %1 von %2.").arg(e.satz).arg(e.saetze),
                platform::MB_ICONEXCLAMATION);
            return e;
        }
        if (n < seitenSaetze) {
            // The fast mode drops only the pauses between page records; the records after them
            // keep theirs. For two pages, the 32 pauses of 100 ms add up to at least 3.2 seconds.
            if (!st.bIsFast) {
                platform::pumpEvents();
                kabel.pause(kPauseMs);
                platform::pumpEvents();
            }
        } else if (n == seitenSaetze) {  // the page pointer record
            platform::pumpEvents();
            kabel.pause(kPauseMs);
            platform::pumpEvents();
            platform::pumpEvents();
        } else {  // table records and the end record
            kabel.pause(kPauseMs);
        }
    }
    e.art = UploadErgebnis::Vollstaendig;
    melde(QStringLiteral("Firmware vollständig gesendet."), platform::MB_ICONINFORMATION);
    return e;
}

/*
 * Builds the numbered error boxes from a text, a title and an icon chosen by the same number. The
 * text decides whether a box appears at all: an empty one means the number is unknown. A new
 * number therefore needs its case in the text function and its place in the title's range.
 */
#include "servicetool/Fehlermeldung.h"

#include "platform/ui/Ui.h"
#include "servicetool/SentuneState.h"

QString fehlermeldungText(int iError, const QString &zusatz) {
    switch (iError) {
    case 1:
        // The insert is used twice, as the serial number and inside the file name: "003712" gives
        // vlkf003712.txt. It has to be written exactly as in the file name. The folder is read
        // from the global state at the time of the call.
        return QStringLiteral("Sentune kann die Kalibrierungsdatei für den Funksensor\r\n"
                              "mit der Seriennummer ") +
               zusatz +
               QStringLiteral(" nicht finden !\r\n\nAbhilfe: Kopieren Sie die Datei vlkf") +
               zusatz + QStringLiteral(".txt in das\r\nVerzeichnis ' ") +
               Sentune.sKonsfakPfad.toLower() + QStringLiteral(" '.");
    case 2:
        return QStringLiteral("Sentune kann die serielle\r\nSchnittstelle ") + zusatz +
               QStringLiteral(" nicht finden !");
    case 3:
        return zusatz + QStringLiteral(" ist bereits belegt.\r\n\r\n\nAbhilfe:\r\n\r\n"
                                       "Beenden Sie die andere Anwendung\r\n"
                                       "und starten Sie Sentune erneut.\r\n");
    case 4:
        // Ignores the insert; callers pass an empty string.
        return QStringLiteral("Die Firmware:  vl990629_070108.obj\r\n"
                              "darf nicht für Vantrel Sensoren mit\r\n"
                              "Seriennummern < 3500 verwendet werden.\r\n\n"
                              "Abhilfe:\rWählen Sie eine aktuellere Firmware!\r\n\r\n");
    case 5:
        return QStringLiteral("Die COM-Ports 1 bis ") + zusatz +
               QStringLiteral(" sind alle belegt.\r\n\r\n"
                              "Beenden Sie eine andere COM Anwendung\r\n"
                              "und starten Sie Sentune erneut.\r\n");
    default: return QString();
    }
}

QString fehlermeldungTitel(int iError) {
    if (iError == 5)
        return QStringLiteral("Sentune Schnittstellen-Warnung");
    if (iError >= 1 && iError <= 4)
        return QStringLiteral("Fehlermeldung");
    return QString();
}

int Fehlermeldung(int iError, const QString &zusatz) {
    const QString text = fehlermeldungText(iError, zusatz);
    // Unknown numbers end here with 0, before a box without text could open.
    if (text.isEmpty())
        return 0;
    // Only the firmware refusal gets the exclamation mark; box 5 keeps the stop icon although its
    // title speaks of a warning.
    const int icon = iError == 4 ? platform::MB_ICONEXCLAMATION : platform::MB_ICONSTOP;
    return platform::ui().msgBox(text, platform::MB_OK | icon, fehlermeldungTitel(iError));
}

#include "sitedb/Meldungen.h"

#include <QStringList>

#include "platform/ui/Ui.h"
#include "sitedb/DlgWait.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString QUOTE = QStringLiteral("\"");

// Joins the lines of a message with CR LF; an empty entry is an empty line.
QString zeilen(const QStringList &lines) {
    return lines.join(CRLF);
}

// The program folder without its trailing separator.
QString programmordner() {
    QString p = sAppPath;
    if (p.endsWith(QLatin1Char('\\')) || p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

}  // namespace

Meldung Meldung_Bauen(int nummer, const QString &text) {
    const QString &s = text;
    Meldung m;
    switch (nummer) {
    case 1:
        m.style = 36;
        m.title = QStringLiteral("Datenbank-Update");
        // The question stands after a CR LF and a lone LF.
        m.text = QStringLiteral("Die Telefon-Nummer des Funksensors mit") + CRLF +
                 QStringLiteral("der Seriennummer ") + s + QStringLiteral(" hat sich geändert.") +
                 CRLF + QStringLiteral("\n") +
                 QStringLiteral("Soll die Datenbank aktualisiert werden ?");
        break;
    case 2:
        m.style = 48;
        m.title = QStringLiteral("Masken-Import");
        m.text = zeilen({QStringLiteral("Ungültiges Datenformat !"),
                         QStringLiteral("Die Maske kann nicht importiert werden."), QString(),
                         QStringLiteral("Laden und Speichern Sie die Maske"),
                         QStringLiteral("mit 'Ovinta 2.0' und wiederholen"),
                         QStringLiteral("Sie dann den Import-Vorgang.")});
        break;
    case 3:
        m.style = 48;
        m.title = QStringLiteral("Kartex-Import");
        m.text = zeilen({QStringLiteral("Kein Schutzobjekt gewählt !"), QString(),
                         QStringLiteral("Bitte wählen Sie vor dem Import"),
                         QStringLiteral("einer Kartex-Maske ein Schutzobjekt"),
                         QStringLiteral("mit dem Corvane-Explorer aus.")});
        break;
    case 4:
        m.style = 48;
        m.title = QStringLiteral("Kartex-Import");
        m.text = zeilen({QStringLiteral("Kein Schutzobjekt gewählt !"), QString(),
                         QStringLiteral("Bitte wählen Sie vor dem Import"),
                         QStringLiteral("einer Kartex-Messung ein Schutzobjekt"),
                         QStringLiteral("mit dem Corvane-Explorer aus.")});
        break;
    case 5:
        m.style = 48;
        m.title = QStringLiteral("Messdatei-Import");
        m.text = zeilen({QStringLiteral("Ungültiges Datenformat !"),
                         QStringLiteral("Die Messdatei kann nicht importiert werden."), QString(),
                         QStringLiteral("Laden und Speichern Sie die Messdatei"),
                         QStringLiteral("mit 'Ovinta 2.0' und wiederholen"),
                         QStringLiteral("Sie dann den Import-Vorgang.")});
        break;
    case 6:
        m.style = 48;
        m.title = QStringLiteral("Modem-Steuerung");
        m.text = zeilen(
            {QStringLiteral("COM") + s + QStringLiteral(" ist nicht vorhanden oder belegt."),
             QString(), QStringLiteral("Wählen Sie einen anderen Com-Port, oder beenden"),
             QStringLiteral("Sie alle Programme, die COM") + s + QStringLiteral(" verwenden.")});
        break;
    case 7:
        m.style = 51;
        m.title = QStringLiteral("Kartex-Import");
        m.text = zeilen({QStringLiteral("Die Meßstelle mit der Nummer: ") + s,
                         QStringLiteral("ist noch nicht eingerichtet."), QString(),
                         QStringLiteral("Soll die Meßstelle ") + s + QStringLiteral(" und alle"),
                         QStringLiteral("weiteren neu eingerichtet werden ?")});
        break;
    case 8:
        m.style = 36;
        m.title = QStringLiteral("Kartex-Import");
        m.text = zeilen(
            {QStringLiteral("Es existiert eine alte Typentabelle in ") + s + QStringLiteral(" !"),
             QStringLiteral("Soll die vorhandene Typentabelle durch die ") +
                 QStringLiteral("alte Typentabelle ersetzt werden ?")});
        break;
    case 9:
        m.style = 16;
        m.title = QStringLiteral("Datenbank-Fehler");
        m.text = zeilen({QStringLiteral("Keine Datenbank im Verzeichnis:"),
                         QStringLiteral(" '") + s + QStringLiteral("' gefunden."), QString(),
                         QStringLiteral("Korrigieren Sie den entsprechenden Datenbankpfad"),
                         QStringLiteral("in der Datei: '") + programmordner() +
                             QStringLiteral("\\Corvane.ini'.")});
        break;
    case 10:
        m.style = 16;
        m.title = QStringLiteral("Datei-Fehler");
        m.text =
            zeilen({QStringLiteral("Für den Sensor mit der Seriennummer: ") + s,
                    QStringLiteral("ist im Verzeichnis: ") + sKonsfakPfad,
                    QStringLiteral("keine VLKF-Datei vorhanden."), QString(),
                    QStringLiteral("Kopieren Sie die benötigte Datei in den Konsfak-Ordner !")});
        break;
    case 11:
        m.style = 16;
        m.title = QStringLiteral("GSM Sendefehler");
        m.text = zeilen({QStringLiteral("Die SMS konnte nicht gesendet werden."), QString(),
                         QStringLiteral("Überprüfen Sie das Modem. Schalten Sie es aus und"),
                         QStringLiteral("wieder ein. Wiederholen Sie dann den Sendevorgang.")});
        break;
    case 12:
        m.style = 48;
        m.title = QStringLiteral("Kartex Importfehler");
        m.text = zeilen(
            {QStringLiteral("Die Kartex-Datei '") + s + QStringLiteral("' kann nicht automatisch"),
             QStringLiteral("in die Datenbank importiert werden. Es existiert"),
             QStringLiteral("kein Schutzobjekt mit diesem Kartex-Dateinamen."), QString(),
             QStringLiteral("Importieren Sie die Datei manuell aus dem"),
             QStringLiteral("Kartex-Ordner im Corvane-Verzeichnis.")});
        break;
    case 13:
        m.style = 48;
        m.title = QStringLiteral("Eingabefehler");
        m.text = zeilen({QStringLiteral("Es existiert bereits ein Schutzobjekt"),
                         QStringLiteral("mit dem Kartex-Namen '") + s + QStringLiteral("'."),
                         QString(), QStringLiteral("Kartex-Namen müssen eindeutig sein.")});
        break;
    case 14:
        m.style = 48;
        m.title = QStringLiteral("Eingabefehler");
        m.text = zeilen({QStringLiteral("Es existiert bereits eine Messreihe"),
                         QStringLiteral("vom ") + s + QStringLiteral("."), QString(),
                         QStringLiteral("Messreihen müssen eindeutig sein.")});
        break;
    case 15:
        m.style = 52;
        m.title = QStringLiteral("Messreihe löschen");
        m.text = zeilen(
            {QStringLiteral("Soll die Messreihe"), QStringLiteral("wirklich gelöscht werden ?")});
        break;
    case 16:
        m.style = 52;
        m.title = QStringLiteral("Messreihe löschen");
        m.text = zeilen({s, QStringLiteral("wirklich gelöscht werden ?")});
        break;
    case 17:
        m.style = 52;
        m.title = QStringLiteral("Neue Kilometrierung");
        m.text = zeilen({QStringLiteral("Soll die Kilometrierung vollständig "),
                         QStringLiteral("gelöscht und neu nummeriert werden ?")});
        break;
    case 18:
        m.style = 36;
        m.title = QStringLiteral("Import Warnung");
        m.text =
            zeilen({QStringLiteral("Die Messtelle ") + s + QStringLiteral(" ist schon mit einem"),
                    QStringLiteral("anderen Messmeter in der Datenbank !"), QString(),
                    QStringLiteral("Trotzdem als neue Meßstelle einfügen ?")});
        break;
    case 19:
        m.style = 48;
        m.title = QStringLiteral("Kartex Importfehler");
        m.text = zeilen(
            {QStringLiteral("Die Kartex-Datei '") + s + QStringLiteral("' kann nicht automatisch"),
             QStringLiteral("in die Datenbank importiert werden. Es existieren mindestens"),
             QStringLiteral("zwei Schutzobjekte mit diesem Kartex-Dateinamen."), QString(),
             QStringLiteral("Importieren Sie die Datei manuell aus dem"),
             QStringLiteral("Kartex-Ordner im Corvane-Verzeichnis.")});
        break;
    case 20:
        m.style = 48;
        m.title = QStringLiteral("Kartex HCOM-Problem");
        m.text = zeilen({QStringLiteral("Verbindung zur Kartex gestört!"),
                         QStringLiteral("Wiederholen Sie den gesamten Vorgang.")});
        break;
    case 21:
        m.style = 48;
        m.title = QStringLiteral("SMS-Übertragungsfehler");
        m.text = zeilen({QStringLiteral("Eine SMS vom Sensor ") + s,
                         QStringLiteral("enthält ungültige Daten."), QString(),
                         QStringLiteral("Die Daten werden ignoriert.")});
        break;
    case 22:
        m.style = 36;
        m.title = QStringLiteral("Verschieben");
        m.text = s;
        break;
    case 23:
        m.style = 48;
        m.title = QStringLiteral("Datenbank Zugriffsfehler");
        m.text = zeilen({QStringLiteral("Der Zugriff zur Datenbank ist gestört."), QString(),
                         QStringLiteral("Die Daten des Sensor ") + s,
                         QStringLiteral("können nicht gespeichert werden.")});
        break;
    case 24:
        m.style = 48;
        m.title = QStringLiteral("Corvane Kommandozeilenfehler");
        m.text = zeilen({QStringLiteral("Im Pfad ") + s,
                         QStringLiteral("existiert keine gültige Datenbank."), QString(),
                         QStringLiteral("Ändern Sie den Pfad in der Kommandozeile.")});
        break;
    case 25:
        m.style = 48;
        m.title = QStringLiteral("Bereich/Kunde Import Fehler");
        m.text = zeilen({QStringLiteral("Die zu importierende Datei:"), QStringLiteral(" ") + s,
                         QStringLiteral("hat kein gültiges Format."),
                         QStringLiteral("Versuchen Sie ein Update von Corvane."), QString(),
                         QStringLiteral("Der Import wird abgebrochen.")});
        break;
    case 26:
        m.style = 35;
        m.title = QStringLiteral("Import Inkonsistenz Schutzobjekt");
        m.text = zeilen({QStringLiteral("Die Maskendaten des Schutzobjekt: ") + QUOTE + s + QUOTE,
                         QStringLiteral("sind nicht mit den zu importierenden"),
                         QStringLiteral("Maskendaten identisch."), QString(),
                         QStringLiteral("Sollen die vorhandenen Maskendaten durch"),
                         QStringLiteral("die zu importierenden Maskendaten ersetzt werden ?")});
        break;
    case 27:
        m.style = 35;
        m.title = QStringLiteral("Bereich/Kunde Import Fehler");
        m.text = zeilen({QStringLiteral("Das Schutzobjekt ") + QUOTE + s + QUOTE,
                         QStringLiteral("ist noch nicht in der Datenbank vorhanden."), QString(),
                         QStringLiteral("Schutzobjekt neu anlegen ?")});
        break;
    case 28:
        m.style = 35;
        m.title = QStringLiteral("Bereich/Kunde Import Fehler");
        m.text = zeilen({QStringLiteral("Der Messpunkt ") + QUOTE + s + QUOTE,
                         QStringLiteral("ist noch nicht in der Datenbank vorhanden."), QString(),
                         QStringLiteral("Diesen Messpunkt und alle weiteren fehlenden"),
                         QStringLiteral("Messpunkte automatisch in die Datenbank einfügen ?")});
        break;
    case 29:
        m.style = 36;
        m.title = QStringLiteral("Bereich/Kunde Import Fehler");
        m.text = zeilen({QStringLiteral("Der Name des zu importierenden"),
                         QStringLiteral("Bereiches : ") + QUOTE + s + QUOTE,
                         QStringLiteral("stimmt nicht mit dem Name des markierten"),
                         QStringLiteral("Bereiches aus der Datenbank überein."), QString(),
                         QStringLiteral("Trotzdem importieren ?")});
        break;
    case 30:
        m.style = 49;
        m.title = QStringLiteral("Kartex-Transfer Fehler");
        m.text = zeilen({QStringLiteral("Keine der Messtellen besitzt die"),
                         QStringLiteral("von Ihnen gewünschte Priorität!"), QString(),
                         QStringLiteral("Löschen Sie die Maske auf der Kartex"),
                         QStringLiteral("und wählen Sie eine andere Priorität.")});
        break;
    case 31: {
        // The insert is the point and the detail, separated by the first ";".
        // Without a ";" the whole insert is the point and the detail is empty.
        const int pos = s.indexOf(QLatin1Char(';'));
        const QString punkt = pos < 0 ? s : s.left(pos);
        const QString detail = pos < 0 ? QString() : s.mid(pos + 1);
        m.style = 36;
        m.title = QStringLiteral("Import Warnung");
        m.text = zeilen(
            {QStringLiteral("Die Importdatei besitzt für die Messtelle") + punkt,
             QStringLiteral("einen geänderten Meter, Typ, Örtlichkeit oder Widerstand!"), QString(),
             detail + QStringLiteral("Datenbank mit den neuen Importdaten überschreiben?")});
        break;
    }
    case 32:
        m.style = 36;
        m.title = QStringLiteral("Import Warnung");
        m.text = zeilen(
            {QStringLiteral("Die Messtelle ") + s + QStringLiteral(" in der Datenbank besitzt"),
             QStringLiteral("einen anderen Rohrstromwiderstand als in der Import-Datei."),
             QString(),
             QStringLiteral("Widerstand mit dem neuen Wert aus der Importdatei überschreiben?")});
        break;
    case 33:
        m.style = 36;
        m.title = QStringLiteral("Import Warnung");
        m.text = zeilen(
            {QStringLiteral("Die Messtelle ") + s + QStringLiteral(" in der Datenbank besitzt"),
             QStringLiteral("einen anderen Messtellentyp als in der Import-Datei."), QString(),
             QStringLiteral(
                 "Messtellentyp mit dem neuen Wert aus der Importdatei überschreiben?")});
        break;
    case 34:
        m.style = 48;
        m.title = QStringLiteral("Messdatei-Import");
        m.text = zeilen({QStringLiteral("Ungültiges Datenformat !"),
                         QStringLiteral("Die Messdatei kann nicht importiert werden."), QString(),
                         QStringLiteral("Laden und Speichern Sie die Messdatei"),
                         QStringLiteral("mit 'Sildor 2.0' und wiederholen"),
                         QStringLiteral("Sie dann den Import-Vorgang.")});
        break;
    case 35:
        m.style = 292;
        m.title = QStringLiteral("Kartex2-Transfer");
        m.text = zeilen({QStringLiteral("Die Datei : ") + s,
                         QStringLiteral("ist bereits auf dieser Kartex2 vorhanden!"), QString(),
                         QStringLiteral("Möchten Sie die Datei überschreiben ?")});
        break;
    case 36:
        m.style = 48;
        m.title = QStringLiteral("Kartex2 ActiveSync Problem");
        m.text = zeilen({QStringLiteral("Verbindung zur Kartex2 gestört!"),
                         QStringLiteral("Wiederholen Sie den gesamten Vorgang.")});
        break;
    case 37:
        m.style = 16;
        m.title = QStringLiteral("Datenbank Fehler");
        m.text = zeilen({QStringLiteral("Kein Zugriff auf die Datenbank!"), QString(),
                         QStringLiteral("Entfernen Sie den Schreibschutz und sichern"),
                         QStringLiteral("Sie sich die Rechte für die Datenbank im Pfad:"), s});
        break;
    case 38:
        m.style = 48;
        m.title = QStringLiteral("Datenbank Zugriffsproblem");
        m.text =
            zeilen({QStringLiteral("Corvane will Ihre Datenbank erweitern, hat aber"),
                    QStringLiteral("keinen exklusiven Zugriff auf Ihre Datenbank."), QString(),
                    QStringLiteral("Bitte beenden Sie alle Corvane Anwendungen in Ihrem Netzwerk"),
                    QStringLiteral("und starten Sie dann Ihre Corvane Software neu.")});
        break;
    case 39:
        m.style = 48;
        m.title = QStringLiteral("Messdatei-Import");
        m.text =
            zeilen({QStringLiteral("Ungültiges Datenformat !"),
                    QStringLiteral("Die Messdatei kann nicht importiert werden."), QString(),
                    QStringLiteral("Das neue Kartex2 Datenformat ist inkompatibel zu Corvane."),
                    QStringLiteral("Führen Sie unbedingt ein Update für Corvane durch.")});
        break;
    case 40:
        m.style = 48;
        m.title = QStringLiteral("Kartex2 Transfer");
        m.text = zeilen({QStringLiteral("Die Wegmate Version der Kartex2 ist nicht mehr aktuell !"),
                         QString(), QStringLiteral("Die Messdatei kann nicht übertragen werden."),
                         QStringLiteral("Verwenden Sie mindestens Wegmate Build 027."),
                         QStringLiteral("Führen Sie ein Update auf der Kartex2 durch.")});
        break;
    default:
        m.style = 0;
        m.title = QStringLiteral("Corvane");
        break;
    }
    return m;
}

int Zeige_Meldung(int nummer, const QString &text) {
    // A message is never hidden behind the progress window: hide it while
    // the message is up and bring it back afterwards.
    Dlg_Wait *wait = dlgWaitIfCreated();
    const bool warSichtbar = wait && wait->isVisible();
    if (warSichtbar)
        wait->hide();

    const Meldung m = Meldung_Bauen(nummer, text);
    const int antwort = platform::ui().msgBox(m.text, m.style, m.title);

    if (warSichtbar)
        dlgWait().show();
    return antwort;
}

bool Ist_Hauptfenster_aktiv() {
    MainServices *ms = mainServices();
    if (!ms)
        return false;
    return ms->isActiveWindow() && !ms->isForwardingDialogVisible() &&
           !ms->isOptionsDialogVisible() && !bIsPgmDlg;
}

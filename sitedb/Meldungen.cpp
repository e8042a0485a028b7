/*
 * Turns a message number and an insert into a finished text, style and title and shows them to the
 * user. A fixed catalogue holds the wordings; Meldung_Bauen looks the number up, and fuellen
 * replaces the placeholders by the insert or by folders read from Programm at that moment.
 * Zeige_Meldung and Zeige_Hinweis both build their message this way; the first also moves the
 * progress window out of the way and returns an answer, the second does neither. Apart from that,
 * Ist_Hauptfenster_aktiv combines the installed services with MainFlags to tell whether the main
 * window is the one in use.
 */
#include "sitedb/Meldungen.h"

#include "platform/Progress.h"
#include "platform/ui/Ui.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"

namespace {

// One message of the catalogue. In the text, "{s}" stands for the insert,
// "{app}" for the program folder, "{konsfak}" for the calibration folder, and
// "{punkt}"/"{detail}" for the two parts of an insert "point;detail".
struct Vorlage {
    // Search key of Meldung_Bauen, which takes the first match from the top, so a second entry
    // with the same number would never be shown.
    int nummer;
    // Handed on unchanged as the style argument of msgBox or notice; nothing here interprets it.
    int style;
    // UTF-8 like the text, but not run through fuellen: a placeholder written here would appear
    // literally.
    const char *title;
    // Decoded with fromUtf8, so the umlauts must be stored as UTF-8. A placeholder may occur more
    // than once, as "COM{s}" does in ComPortBelegt; each occurrence is replaced.
    const char *text;
};

// clang-format off
const Vorlage kKatalog[] = {
    {meldung::TelefonGeaendert, 36, "Datenbank-Update",
         "Die Telefon-Nummer des Funksensors mit\r\n"
         "der Seriennummer {s} hat sich geändert.\r\n"
         "\n"
         "Soll die Datenbank aktualisiert werden ?"},
    {meldung::MaskeFormat, 48, "Masken-Import",
         "Ungültiges Datenformat !\r\n"
         "Die Maske kann nicht importiert werden.\r\n"
         "\r\n"
         "Laden und Speichern Sie die Maske\r\n"
         "mit 'Ovinta 2.0' und wiederholen\r\n"
         "Sie dann den Import-Vorgang."},
    {meldung::MaskeOhneObjekt, 48, "Kartex-Import",
         "Kein Schutzobjekt gewählt !\r\n"
         "\r\n"
         "Bitte wählen Sie vor dem Import\r\n"
         "einer Kartex-Maske ein Schutzobjekt\r\n"
         "mit dem Corvane-Explorer aus."},
    {meldung::MessungOhneObjekt, 48, "Kartex-Import",
         "Kein Schutzobjekt gewählt !\r\n"
         "\r\n"
         "Bitte wählen Sie vor dem Import\r\n"
         "einer Kartex-Messung ein Schutzobjekt\r\n"
         "mit dem Corvane-Explorer aus."},
    {meldung::MessdateiFormat, 48, "Messdatei-Import",
         "Ungültiges Datenformat !\r\n"
         "Die Messdatei kann nicht importiert werden.\r\n"
         "\r\n"
         "Laden und Speichern Sie die Messdatei\r\n"
         "mit 'Ovinta 2.0' und wiederholen\r\n"
         "Sie dann den Import-Vorgang."},
    {meldung::ComPortBelegt, 48, "Modem-Steuerung",
         "COM{s} ist nicht vorhanden oder belegt.\r\n"
         "\r\n"
         "Wählen Sie einen anderen Com-Port, oder beenden\r\n"
         "Sie alle Programme, die COM{s} verwenden."},
    {meldung::MessstelleFehlt, 51, "Kartex-Import",
         "Die Meßstelle mit der Nummer: {s}\r\n"
         "ist noch nicht eingerichtet.\r\n"
         "\r\n"
         "Soll die Meßstelle {s} und alle\r\n"
         "weiteren neu eingerichtet werden ?"},
    {meldung::AlteTypentabelle, 36, "Kartex-Import",
         "Es existiert eine alte Typentabelle in {s} !\r\n"
         "Soll die vorhandene Typentabelle durch die alte Typentabelle ersetzt werden ?"},
    {meldung::KeineDatenbank, 16, "Datenbank-Fehler",
         "Keine Datenbank im Verzeichnis:\r\n"
         " '{s}' gefunden.\r\n"
         "\r\n"
         "Korrigieren Sie den entsprechenden Datenbankpfad\r\n"
         "in der Datei: '{app}/Corvane.ini'."},
    {meldung::KeineVlkfDatei, 16, "Datei-Fehler",
         "Für den Sensor mit der Seriennummer: {s}\r\n"
         "ist im Verzeichnis: {konsfak}\r\n"
         "keine VLKF-Datei vorhanden.\r\n"
         "\r\n"
         "Kopieren Sie die benötigte Datei in den Konsfak-Ordner !"},
    {meldung::SmsNichtGesendet, 16, "GSM Sendefehler",
         "Die SMS konnte nicht gesendet werden.\r\n"
         "\r\n"
         "Überprüfen Sie das Modem. Schalten Sie es aus und\r\n"
         "wieder ein. Wiederholen Sie dann den Sendevorgang."},
    {meldung::KartexDateiOhneObjekt, 48, "Kartex Importfehler",
         "Die Kartex-Datei '{s}' kann nicht automatisch\r\n"
         "in die Datenbank importiert werden. Es existiert\r\n"
         "kein Schutzobjekt mit diesem Kartex-Dateinamen.\r\n"
         "\r\n"
         "Importieren Sie die Datei manuell aus dem\r\n"
         "Kartex-Ordner im Corvane-Verzeichnis."},
    {meldung::KartexNameDoppelt, 48, "Eingabefehler",
         "Es existiert bereits ein Schutzobjekt\r\n"
         "mit dem Kartex-Namen '{s}'.\r\n"
         "\r\n"
         "Kartex-Namen müssen eindeutig sein."},
    {meldung::MessreiheDoppelt, 48, "Eingabefehler",
         "Es existiert bereits eine Messreihe\r\n"
         "vom {s}.\r\n"
         "\r\n"
         "Messreihen müssen eindeutig sein."},
    {meldung::MessreiheLoeschen, 52, "Messreihe löschen",
         "Soll die Messreihe\r\n"
         "wirklich gelöscht werden ?"},
    {meldung::MessreiheLoeschenFrage, 52, "Messreihe löschen",
         "{s}\r\n"
         "wirklich gelöscht werden ?"},
    {meldung::NeueKilometrierung, 52, "Neue Kilometrierung",
         "Soll die Kilometrierung vollständig \r\n"
         "gelöscht und neu nummeriert werden ?"},
    {meldung::MessstelleAndererMeter, 36, "Import Warnung",
         "Die Messtelle {s} ist schon mit einem\r\n"
         "anderen Messmeter in der Datenbank !\r\n"
         "\r\n"
         "Trotzdem als neue Meßstelle einfügen ?"},
    {meldung::KartexDateiMehrdeutig, 48, "Kartex Importfehler",
         "Die Kartex-Datei '{s}' kann nicht automatisch\r\n"
         "in die Datenbank importiert werden. Es existieren mindestens\r\n"
         "zwei Schutzobjekte mit diesem Kartex-Dateinamen.\r\n"
         "\r\n"
         "Importieren Sie die Datei manuell aus dem\r\n"
         "Kartex-Ordner im Corvane-Verzeichnis."},
    {meldung::KartexVerbindung, 48, "Kartex HCOM-Problem",
         "Verbindung zur Kartex gestört!\r\n"
         "Wiederholen Sie den gesamten Vorgang."},
    {meldung::SmsUngueltig, 48, "SMS-Übertragungsfehler",
         "Eine SMS vom Sensor {s}\r\n"
         "enthält ungültige Daten.\r\n"
         "\r\n"
         "Die Daten werden ignoriert."},
    {meldung::Verschieben, 36, "Verschieben",
         "{s}"},
    {meldung::DatenbankZugriff, 48, "Datenbank Zugriffsfehler",
         "Der Zugriff zur Datenbank ist gestört.\r\n"
         "\r\n"
         "Die Daten des Sensor {s}\r\n"
         "können nicht gespeichert werden."},
    {meldung::KommandozeileOhneDatenbank, 48, "Corvane Kommandozeilenfehler",
         "Im Pfad {s}\r\n"
         "existiert keine gültige Datenbank.\r\n"
         "\r\n"
         "Ändern Sie den Pfad in der Kommandozeile."},
    {meldung::ImportFormat, 48, "Bereich/Kunde Import Fehler",
         "Die zu importierende Datei:\r\n"
         " {s}\r\n"
         "hat kein gültiges Format.\r\n"
         "Versuchen Sie ein Update von Corvane.\r\n"
         "\r\n"
         "Der Import wird abgebrochen."},
    {meldung::ImportMaskendaten, 35, "Import Inkonsistenz Schutzobjekt",
         "Die Maskendaten des Schutzobjekt: \"{s}\"\r\n"
         "sind nicht mit den zu importierenden\r\n"
         "Maskendaten identisch.\r\n"
         "\r\n"
         "Sollen die vorhandenen Maskendaten durch\r\n"
         "die zu importierenden Maskendaten ersetzt werden ?"},
    // The import's questions are no failures: their title names the import
    // alone.
    {meldung::ImportObjektFehlt, 35, "Bereich/Kunde Import",
         "Das Schutzobjekt \"{s}\"\r\n"
         "ist noch nicht in der Datenbank vorhanden.\r\n"
         "\r\n"
         "Schutzobjekt neu anlegen ?"},
    {meldung::ImportMesspunktFehlt, 35, "Bereich/Kunde Import",
         "Der Messpunkt \"{s}\"\r\n"
         "ist noch nicht in der Datenbank vorhanden.\r\n"
         "\r\n"
         "Diesen Messpunkt und alle weiteren fehlenden\r\n"
         "Messpunkte automatisch in die Datenbank einfügen ?"},
    {meldung::ImportBereichAnders, 36, "Bereich/Kunde Import",
         "Der Name des zu importierenden\r\n"
         "Bereiches : \"{s}\"\r\n"
         "stimmt nicht mit dem Name des markierten\r\n"
         "Bereiches aus der Datenbank überein.\r\n"
         "\r\n"
         "Trotzdem importieren ?"},
    {meldung::KartexPrioritaet, 49, "Kartex-Transfer Fehler",
         "Keine der Messtellen besitzt die\r\n"
         "von Ihnen gewünschte Priorität!\r\n"
         "\r\n"
         "Löschen Sie die Maske auf der Kartex\r\n"
         "und wählen Sie eine andere Priorität."},
    {meldung::ImportAenderung, 36, "Import Warnung",
         "Die Importdatei besitzt für die Messtelle{punkt}\r\n"
         "einen geänderten Meter, Typ, Örtlichkeit oder Widerstand!\r\n"
         "\r\n"
         "{detail}Datenbank mit den neuen Importdaten überschreiben?"},
    {meldung::ImportWiderstand, 36, "Import Warnung",
         "Die Messtelle {s} in der Datenbank besitzt\r\n"
         "einen anderen Rohrstromwiderstand als in der Import-Datei.\r\n"
         "\r\n"
         "Widerstand mit dem neuen Wert aus der Importdatei überschreiben?"},
    {meldung::ImportTyp, 36, "Import Warnung",
         "Die Messtelle {s} in der Datenbank besitzt\r\n"
         "einen anderen Messtellentyp als in der Import-Datei.\r\n"
         "\r\n"
         "Messtellentyp mit dem neuen Wert aus der Importdatei überschreiben?"},
    {meldung::MessdateiFormatSildor, 48, "Messdatei-Import",
         "Ungültiges Datenformat !\r\n"
         "Die Messdatei kann nicht importiert werden.\r\n"
         "\r\n"
         "Laden und Speichern Sie die Messdatei\r\n"
         "mit 'Sildor 2.0' und wiederholen\r\n"
         "Sie dann den Import-Vorgang."},
    {meldung::Kartex2DateiVorhanden, 292, "Kartex2-Transfer",
         "Die Datei : {s}\r\n"
         "ist bereits auf dieser Kartex2 vorhanden!\r\n"
         "\r\n"
         "Möchten Sie die Datei überschreiben ?"},
    {meldung::Kartex2Verbindung, 48, "Kartex2 ActiveSync Problem",
         "Verbindung zur Kartex2 gestört!\r\n"
         "Wiederholen Sie den gesamten Vorgang."},
    {meldung::KeinSchreibzugriff, 16, "Datenbank Fehler",
         "Kein Zugriff auf die Datenbank!\r\n"
         "\r\n"
         "Entfernen Sie den Schreibschutz und sichern\r\n"
         "Sie sich die Rechte für die Datenbank im Pfad:\r\n"
         "{s}"},
    {meldung::KeinExklusiverZugriff, 48, "Datenbank Zugriffsproblem",
         "Corvane will Ihre Datenbank erweitern, hat aber\r\n"
         "keinen exklusiven Zugriff auf Ihre Datenbank.\r\n"
         "\r\n"
         "Bitte beenden Sie alle Corvane Anwendungen in Ihrem Netzwerk\r\n"
         "und starten Sie dann Ihre Corvane Software neu."},
    {meldung::Kartex2Format, 48, "Messdatei-Import",
         "Ungültiges Datenformat !\r\n"
         "Die Messdatei kann nicht importiert werden.\r\n"
         "\r\n"
         "Das neue Kartex2 Datenformat ist inkompatibel zu Corvane.\r\n"
         "Führen Sie unbedingt ein Update für Corvane durch."},
    {meldung::Kartex2Version, 48, "Kartex2 Transfer",
         "Die Wegmate Version der Kartex2 ist nicht mehr aktuell !\r\n"
         "\r\n"
         "Die Messdatei kann nicht übertragen werden.\r\n"
         "Verwenden Sie mindestens Wegmate Build 027.\r\n"
         "Führen Sie ein Update auf der Kartex2 durch."},
};
// clang-format on

// The program folder without its trailing separator.
QString programmordner() {
    // Works on a copy, so the path in Programm keeps its separator.
    QString p = Programm.sAppPath;
    // The catalogue writes its own slash after the placeholder, as in "{app}/Corvane.ini"; a path
    // "C:/Prog/" left as it is would give "C:/Prog//Corvane.ini". Both kinds of separator are
    // recognised, but just one character is cut.
    if (p.endsWith(QLatin1Char('\\')) || p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

// The value of placeholder `name` for insert `s`. The insert of a point
// message is the point and the detail, separated by the first ";"; without a
// ";" the whole insert is the point and the detail is empty.
QString platzhalter(QStringView name, const QString &s) {
    // Only the first ";" parts the insert: "12;alt;neu" gives the point "12" and the detail
    // "alt;neu". ImportAenderung has no blank before {punkt} and no line break after {detail}, so
    // an insert for it has to bring both itself.
    const int pos = s.indexOf(QLatin1Char(';'));
    // The whole insert, any ";" included, so a file name or path containing one is shown uncut in
    // the messages that use {s}.
    if (name == u"s")
        return s;
    if (name == u"app")
        return programmordner();
    // Inserted as stored, with no separator removed: in the catalogue this folder ends its line
    // and nothing is appended to it.
    if (name == u"konsfak")
        return Programm.sKonsfakPfad;
    if (name == u"punkt")
        return pos < 0 ? s : s.left(pos);
    // With pos -1 there is no detail, and the sentence after {detail} then starts directly at the
    // beginning of its line. The + 1 skips the ";" itself.
    if (name == u"detail")
        return pos < 0 ? QString() : s.mid(pos + 1);
    // An unknown name, also the empty one of "{}", yields an empty text, so a mistyped placeholder
    // vanishes from the message together with its braces.
    return QString();
}

// Fills the placeholders of `vorlage` in one pass, so that an insert that
// looks like a placeholder stays as it is.
QString fuellen(const QString &vorlage, const QString &s) {
    // Finished output. It is only appended to and never searched again, which is why an insert
    // such as "{app}" survives literally.
    QString r;
    // Position of the first template character not yet handled; everything before it is already in
    // r.
    int i = 0;
    while (i < vorlage.size()) {
        const int auf = vorlage.indexOf(QLatin1Char('{'), i);
        // Without an opening brace the search for the closing one must not run: indexOf takes a
        // negative start as counted from the end, so with auf = -1 it would look at the last
        // character and could find a "}" there.
        const int zu = auf < 0 ? -1 : vorlage.indexOf(QLatin1Char('}'), auf);
        // Covers both a template without further placeholders and a "{" that is never closed. In
        // either case the rest is copied as it stands, the lone brace included, and the loop ends.
        if (zu < 0) {
            r += QStringView(vorlage).mid(i);
            break;
        }
        // The literal part before the brace. It is empty when a placeholder starts the template or
        // directly follows another one, as in Verschieben, whose text is just "{s}".
        r += QStringView(vorlage).mid(i, auf - i);
        // The name without its braces. For "COM{s} ist" auf is 3 and zu is 5, so one character is
        // taken from position 4, which is "s".
        r += platzhalter(QStringView(vorlage).mid(auf + 1, zu - auf - 1), s);
        // Continues behind the closing brace, at 6 in that example. As zu is greater than auf, i
        // grows on every pass; a template ending in "}" leaves i equal to its size, which ends the
        // loop.
        i = zu + 1;
    }
    return r;
}

}  // namespace

// Builds the message without showing it, so it can be used where only the wording is needed. The
// catalogue is searched linearly, and the initialiser relies on Meldung having its members in the
// order text, style, title.
Meldung Meldung_Bauen(int nummer, const QString &text) {
    for (const Vorlage &v : kKatalog)
        if (v.nummer == nummer)
            return {fuellen(QString::fromUtf8(v.text), text), v.style, QString::fromUtf8(v.title)};
    // A number missing from the catalogue is not reported as an error: the caller gets an empty
    // text with style 0 and the program's name as title, and the two functions below would show
    // just that. An empty text alone does not prove an unknown number, since Verschieben with an
    // empty insert gives one too.
    return {QString(), 0, QStringLiteral("Corvane")};
}

// Shows the message through platform::ui() and returns what msgBox returned, uninterpreted;
// callers asking one of the catalogue's questions decide by this value.
int Zeige_Meldung(int nummer, const QString &text) {
    // A message is never hidden behind the progress window: hide it while
    // the message is up and bring it back afterwards.
    platform::Progress &fortschritt = platform::progress();
    // Remembered before hiding, because afterwards the window no longer tells whether it had been
    // up. Without this a message outside any progress run would bring up a progress window at the
    // end.
    const bool warSichtbar = fortschritt.isVisible();
    if (warSichtbar)
        fortschritt.hide();

    const Meldung m = Meldung_Bauen(nummer, text);
    const int antwort = platform::ui().msgBox(m.text, m.style, m.title);

    // Restored before returning, so a caller that continues its work after the answer finds the
    // progress window as it left it.
    if (warSichtbar)
        fortschritt.show();
    return antwort;
}

// Same wording as Zeige_Meldung for the same number, but shown with notice(): no answer comes back
// and the progress window is left alone. The catalogue's questions therefore belong to
// Zeige_Meldung, as their answer would be lost here.
void Zeige_Hinweis(int nummer, const QString &text) {
    const Meldung m = Meldung_Bauen(nummer, text);
    platform::ui().notice(m.text, m.style, m.title);
}

// True only when the window is active and none of the three dialogs is open. The options and
// forwarding dialogs are asked for through the services, while the programming dialog is known
// only by the flag in MainFlags, so the result depends on that flag being kept up to date.
bool Ist_Hauptfenster_aktiv() {
    MainServices *ms = mainServices();
    // Before setMainServices has been called, or after it was given null, there is no window that
    // could be active.
    if (!ms)
        return false;
    return ms->isActiveWindow() && !ms->isForwardingDialogVisible() &&
           !ms->isOptionsDialogVisible() && !MainFlags.bIsPgmDlg;
}

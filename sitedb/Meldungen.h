#pragma once
// The numbered message catalogue of the main program (messages 1 to 40) and
// the test whether the main window is the one the user is working in.
#include <QString>

// One catalogue message as it is shown: text, message-box style (buttons,
// icon and default button, platform::MsgStyle bits) and title.
struct Meldung {
    QString text;
    int style = 0;
    QString title;
};

namespace meldung {
// The messages of the catalogue by name; the values are their numbers.
enum Nummer : int {
    TelefonGeaendert = 1,
    MaskeFormat = 2,
    MaskeOhneObjekt = 3,
    MessungOhneObjekt = 4,
    MessdateiFormat = 5,
    ComPortBelegt = 6,
    MessstelleFehlt = 7,
    AlteTypentabelle = 8,
    KeineDatenbank = 9,
    KeineVlkfDatei = 10,
    SmsNichtGesendet = 11,
    KartexDateiOhneObjekt = 12,
    KartexNameDoppelt = 13,
    MessreiheDoppelt = 14,
    MessreiheLoeschen = 15,
    MessreiheLoeschenFrage = 16,
    NeueKilometrierung = 17,
    MessstelleAndererMeter = 18,
    KartexDateiMehrdeutig = 19,
    KartexVerbindung = 20,
    SmsUngueltig = 21,
    Verschieben = 22,
    DatenbankZugriff = 23,
    KommandozeileOhneDatenbank = 24,
    ImportFormat = 25,
    ImportMaskendaten = 26,
    ImportObjektFehlt = 27,
    ImportMesspunktFehlt = 28,
    ImportBereichAnders = 29,
    KartexPrioritaet = 30,
    ImportAenderung = 31,
    ImportWiderstand = 32,
    ImportTyp = 33,
    MessdateiFormatSildor = 34,
    Kartex2DateiVorhanden = 35,
    Kartex2Verbindung = 36,
    KeinSchreibzugriff = 37,
    KeinExklusiverZugriff = 38,
    Kartex2Format = 39,
    Kartex2Version = 40,
};
}  // namespace meldung

// Builds message `nummer` with `text` as its insert. A number outside 1..40
// gives an empty text, style 0 (OK only) and the title "Corvane".
Meldung Meldung_Bauen(int nummer, const QString &text);

// Shows message `nummer` with `text` as its insert and returns the button the
// user pressed (1 OK, 2 Cancel, 6 Yes, 7 No). The progress window is hidden
// while the message is up and shown again afterwards when it was visible.
int Zeige_Meldung(int nummer, const QString &text);

// Shows message `nummer` with `text` as its insert without waiting for the
// user (the box stays open while the program goes on).
void Zeige_Hinweis(int nummer, const QString &text);

// True when the main window is the program's active window and neither the
// SMS forwarding table, the options dialog nor the sensor programming dialog
// is open.
bool Ist_Hauptfenster_aktiv();

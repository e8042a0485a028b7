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

// Builds message `nummer` with `text` as its insert. A number outside 1..40
// gives an empty text, style 0 (OK only) and the title "Corvane".
Meldung Meldung_Bauen(int nummer, const QString &text);

// Shows message `nummer` with `text` as its insert and returns the button the
// user pressed (1 OK, 2 Cancel, 6 Yes, 7 No). The progress window is hidden
// while the message is up and shown again afterwards when it was visible.
int Zeige_Meldung(int nummer, const QString &text);

// True when the main window is the program's active window and neither the
// SMS forwarding table, the options dialog nor the sensor programming dialog
// is open.
bool Ist_Hauptfenster_aktiv();

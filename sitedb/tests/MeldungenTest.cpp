/*
 * Checks the numbered user messages against a table holding the expected text, style and title of
 * each one, and then the step that shows them. Meldung_Bauen turns a number and an insert into a
 * Meldung, and Zeige_Meldung puts that result on screen and hands back the user's answer; a fake
 * UI takes the boxes and supplies the answers. Two of the messages also read folder paths from the
 * global Programm, so the fixture pins those paths for each test. The last test is separate and
 * covers the check for an active main window, which depends on the registered main services and a
 * flag in MainFlags.
 */
#include <gtest/gtest.h>

#include "platform/Progress.h"
#include "sitedb/Globals.h"
#include "sitedb/MainServices.h"
#include "sitedb/Meldungen.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeUi.h"

namespace {

// Pins the two paths that messages 9 and 10 print, so that the expected texts in kKatalog can
// spell them out. A test that changes a path itself need not put it back, because TearDown does
// so.
class MeldungenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old values must be saved before the assignments below. Programm is global and
        // outlives the fixture, so a path left changed would reach every later test in the same
        // program.
        altAppPath = Programm.sAppPath;
        altKonsfak = Programm.sKonsfakPfad;
        // Ends in a separator on purpose: message 9 is expected to show '/opt/corvane/Corvane.ini'
        // with a single slash, so the row in kKatalog also covers dropping the separator.
        Programm.sAppPath = QStringLiteral("/opt/corvane/");
        Programm.sKonsfakPfad = QStringLiteral("/opt/corvane/Konsfak");
    }
    void TearDown() override {
        Programm.sAppPath = altAppPath;
        Programm.sKonsfakPfad = altKonsfak;
    }
    QString altAppPath, altKonsfak;
};

// One call of Meldung_Bauen and its expected result. The strings hold UTF-8 and must be decoded
// with QString::fromUtf8, or the umlauts would not compare equal. An insert of "ignoriert" marks a
// message that has no place for it: the word appears in none of those expected texts, so a message
// that began to print its insert would fail here.
struct Fall {
    int nummer;
    const char *insert;
    int style;
    const char *title;
    const char *text;
};

// Every message of the catalogue with the insert it shows.
const std::vector<Fall> kKatalog = {
    {1, "004711", 36, "Datenbank-Update",
     "Die Telefon-Nummer des Funksensors mit\r\nder Seriennummer 004711 hat sich geändert.\r\n\n"
     "Soll die Datenbank aktualisiert werden ?"},
    {2, "ignoriert", 48, "Masken-Import",
     "Ungültiges Datenformat !\r\nDie Maske kann nicht importiert werden.\r\n\r\n"
     "Laden und Speichern Sie die Maske\r\nmit 'Ovinta 2.0' und wiederholen\r\nSie dann den "
     "Import-Vorgang."},
    {3, "ignoriert", 48, "Kartex-Import",
     "Kein Schutzobjekt gewählt !\r\n\r\nBitte wählen Sie vor dem Import\r\n"
     "einer Kartex-Maske ein Schutzobjekt\r\nmit dem Corvane-Explorer aus."},
    {4, "ignoriert", 48, "Kartex-Import",
     "Kein Schutzobjekt gewählt !\r\n\r\nBitte wählen Sie vor dem Import\r\n"
     "einer Kartex-Messung ein Schutzobjekt\r\nmit dem Corvane-Explorer aus."},
    {5, "ignoriert", 48, "Messdatei-Import",
     "Ungültiges Datenformat !\r\nDie Messdatei kann nicht importiert werden.\r\n\r\n"
     "Laden und Speichern Sie die Messdatei\r\nmit 'Ovinta 2.0' und wiederholen\r\nSie dann den "
     "Import-Vorgang."},
    {6, "3", 48, "Modem-Steuerung",
     "COM3 ist nicht vorhanden oder belegt.\r\n\r\nWählen Sie einen anderen Com-Port, oder "
     "beenden\r\n"
     "Sie alle Programme, die COM3 verwenden."},
    {7, "12.5", 51, "Kartex-Import",
     "Die Meßstelle mit der Nummer: 12.5\r\nist noch nicht eingerichtet.\r\n\r\n"
     "Soll die Meßstelle 12.5 und alle\r\nweiteren neu eingerichtet werden ?"},
    {8, "/x/TYPEN.TXT", 36, "Kartex-Import",
     "Es existiert eine alte Typentabelle in /x/TYPEN.TXT !\r\n"
     "Soll die vorhandene Typentabelle durch die alte Typentabelle ersetzt werden ?"},
    {9, "/data/corvane.mdb", 16, "Datenbank-Fehler",
     "Keine Datenbank im Verzeichnis:\r\n '/data/corvane.mdb' gefunden.\r\n\r\n"
     "Korrigieren Sie den entsprechenden Datenbankpfad\r\nin der Datei: "
     "'/opt/corvane/Corvane.ini'."},
    {10, "004711", 16, "Datei-Fehler",
     "Für den Sensor mit der Seriennummer: 004711\r\nist im Verzeichnis: /opt/corvane/Konsfak\r\n"
     "keine VLKF-Datei vorhanden.\r\n\r\nKopieren Sie die benötigte Datei in den Konsfak-Ordner !"},
    {11, "ignoriert", 16, "GSM Sendefehler",
     "Die SMS konnte nicht gesendet werden.\r\n\r\nÜberprüfen Sie das Modem. Schalten Sie es aus "
     "und\r\n"
     "wieder ein. Wiederholen Sie dann den Sendevorgang."},
    {12, "K0815.DAT", 48, "Kartex Importfehler",
     "Die Kartex-Datei 'K0815.DAT' kann nicht automatisch\r\n"
     "in die Datenbank importiert werden. Es existiert\r\n"
     "kein Schutzobjekt mit diesem Kartex-Dateinamen.\r\n\r\n"
     "Importieren Sie die Datei manuell aus dem\r\nKartex-Ordner im Corvane-Verzeichnis."},
    {13, "NORD", 48, "Eingabefehler",
     "Es existiert bereits ein Schutzobjekt\r\nmit dem Kartex-Namen 'NORD'.\r\n\r\n"
     "Kartex-Namen müssen eindeutig sein."},
    {14, "01.02.2003", 48, "Eingabefehler",
     "Es existiert bereits eine Messreihe\r\nvom 01.02.2003.\r\n\r\nMessreihen müssen eindeutig "
     "sein."},
    {15, "ignoriert", 52, "Messreihe löschen", "Soll die Messreihe\r\nwirklich gelöscht werden ?"},
    {16, "Soll die Messreihe vom 01.02.2003", 52, "Messreihe löschen",
     "Soll die Messreihe vom 01.02.2003\r\nwirklich gelöscht werden ?"},
    {17, "ignoriert", 52, "Neue Kilometrierung",
     "Soll die Kilometrierung vollständig \r\ngelöscht und neu nummeriert werden ?"},
    {18, "12", 36, "Import Warnung",
     "Die Messtelle 12 ist schon mit einem\r\nanderen Messmeter in der Datenbank !\r\n\r\n"
     "Trotzdem als neue Meßstelle einfügen ?"},
    {19, "K0815.DAT", 48, "Kartex Importfehler",
     "Die Kartex-Datei 'K0815.DAT' kann nicht automatisch\r\n"
     "in die Datenbank importiert werden. Es existieren mindestens\r\n"
     "zwei Schutzobjekte mit diesem Kartex-Dateinamen.\r\n\r\n"
     "Importieren Sie die Datei manuell aus dem\r\nKartex-Ordner im Corvane-Verzeichnis."},
    {20, "ignoriert", 48, "Kartex HCOM-Problem",
     "Verbindung zur Kartex gestört!\r\nWiederholen Sie den gesamten Vorgang."},
    {21, "004711\rMobil: +491701234567", 48, "SMS-Übertragungsfehler",
     "Eine SMS vom Sensor 004711\rMobil: +491701234567\r\nenthält ungültige Daten.\r\n\r\n"
     "Die Daten werden ignoriert."},
    {22, "Objekt A nach B verschieben ?", 36, "Verschieben", "Objekt A nach B verschieben ?"},
    {23, "004711\rMobil: +491701234567", 48, "Datenbank Zugriffsfehler",
     "Der Zugriff zur Datenbank ist gestört.\r\n\r\nDie Daten des Sensor 004711\rMobil: "
     "+491701234567\r\n"
     "können nicht gespeichert werden."},
    {24, "/data/x.mdb", 48, "Corvane Kommandozeilenfehler",
     "Im Pfad /data/x.mdb\r\nexistiert keine gültige Datenbank.\r\n\r\n"
     "Ändern Sie den Pfad in der Kommandozeile."},
    {25, "kunde.dat", 48, "Bereich/Kunde Import Fehler",
     "Die zu importierende Datei:\r\n kunde.dat\r\nhat kein gültiges Format.\r\n"
     "Versuchen Sie ein Update von Corvane.\r\n\r\nDer Import wird abgebrochen."},
    {26, "Leitung Nord", 35, "Import Inkonsistenz Schutzobjekt",
     "Die Maskendaten des Schutzobjekt: \"Leitung Nord\"\r\nsind nicht mit den zu "
     "importierenden\r\n"
     "Maskendaten identisch.\r\n\r\nSollen die vorhandenen Maskendaten durch\r\n"
     "die zu importierenden Maskendaten ersetzt werden ?"},
    {27, "Leitung Nord", 35, "Bereich/Kunde Import",
     "Das Schutzobjekt \"Leitung Nord\"\r\nist noch nicht in der Datenbank vorhanden.\r\n\r\n"
     "Schutzobjekt neu anlegen ?"},
    {28, "12", 35, "Bereich/Kunde Import",
     "Der Messpunkt \"12\"\r\nist noch nicht in der Datenbank vorhanden.\r\n\r\n"
     "Diesen Messpunkt und alle weiteren fehlenden\r\nMesspunkte automatisch in die Datenbank "
     "einfügen ?"},
    {29, "Stadtwerke", 36, "Bereich/Kunde Import",
     "Der Name des zu importierenden\r\nBereiches : \"Stadtwerke\"\r\n"
     "stimmt nicht mit dem Name des markierten\r\nBereiches aus der Datenbank überein.\r\n\r\n"
     "Trotzdem importieren ?"},
    {30, "ignoriert", 49, "Kartex-Transfer Fehler",
     "Keine der Messtellen besitzt die\r\nvon Ihnen gewünschte Priorität!\r\n\r\n"
     "Löschen Sie die Maske auf der Kartex\r\nund wählen Sie eine andere Priorität."},
    {31, " 12;Meter 100 -> 120. ", 36, "Import Warnung",
     "Die Importdatei besitzt für die Messtelle 12\r\n"
     "einen geänderten Meter, Typ, Örtlichkeit oder Widerstand!\r\n\r\n"
     "Meter 100 -> 120. Datenbank mit den neuen Importdaten überschreiben?"},
    {32, "12", 36, "Import Warnung",
     "Die Messtelle 12 in der Datenbank besitzt\r\n"
     "einen anderen Rohrstromwiderstand als in der Import-Datei.\r\n\r\n"
     "Widerstand mit dem neuen Wert aus der Importdatei überschreiben?"},
    {33, "12", 36, "Import Warnung",
     "Die Messtelle 12 in der Datenbank besitzt\r\n"
     "einen anderen Messtellentyp als in der Import-Datei.\r\n\r\n"
     "Messtellentyp mit dem neuen Wert aus der Importdatei überschreiben?"},
    {34, "ignoriert", 48, "Messdatei-Import",
     "Ungültiges Datenformat !\r\nDie Messdatei kann nicht importiert werden.\r\n\r\n"
     "Laden und Speichern Sie die Messdatei\r\nmit 'Sildor 2.0' und wiederholen\r\nSie dann den "
     "Import-Vorgang."},
    {35, "NORD.MSK", 292, "Kartex2-Transfer",
     "Die Datei : NORD.MSK\r\nist bereits auf dieser Kartex2 vorhanden!\r\n\r\n"
     "Möchten Sie die Datei überschreiben ?"},
    {36, "ignoriert", 48, "Kartex2 ActiveSync Problem",
     "Verbindung zur Kartex2 gestört!\r\nWiederholen Sie den gesamten Vorgang."},
    {37, "/data/corvane.mdb", 16, "Datenbank Fehler",
     "Kein Zugriff auf die Datenbank!\r\n\r\nEntfernen Sie den Schreibschutz und sichern\r\n"
     "Sie sich die Rechte für die Datenbank im Pfad:\r\n/data/corvane.mdb"},
    {38, "ignoriert", 48, "Datenbank Zugriffsproblem",
     "Corvane will Ihre Datenbank erweitern, hat aber\r\nkeinen exklusiven Zugriff auf Ihre "
     "Datenbank.\r\n\r\n"
     "Bitte beenden Sie alle Corvane Anwendungen in Ihrem Netzwerk\r\n"
     "und starten Sie dann Ihre Corvane Software neu."},
    {39, "ignoriert", 48, "Messdatei-Import",
     "Ungültiges Datenformat !\r\nDie Messdatei kann nicht importiert werden.\r\n\r\n"
     "Das neue Kartex2 Datenformat ist inkompatibel zu Corvane.\r\n"
     "Führen Sie unbedingt ein Update für Corvane durch."},
    {40, "ignoriert", 48, "Kartex2 Transfer",
     "Die Wegmate Version der Kartex2 ist nicht mehr aktuell !\r\n\r\n"
     "Die Messdatei kann nicht übertragen werden.\r\nVerwenden Sie mindestens Wegmate Build "
     "027.\r\n"
     "Führen Sie ein Update auf der Kartex2 durch."},
    // Message 31: without ";" the whole insert follows "Messtelle"; a second ";"
    // stays part of the detail text.
    {31, "12", 36, "Import Warnung",
     "Die Importdatei besitzt für die Messtelle12\r\n"
     "einen geänderten Meter, Typ, Örtlichkeit oder Widerstand!\r\n\r\n"
     "Datenbank mit den neuen Importdaten überschreiben?"},
    {31, " 12;Typ; Meter. ", 36, "Import Warnung",
     "Die Importdatei besitzt für die Messtelle 12\r\n"
     "einen geänderten Meter, Typ, Örtlichkeit oder Widerstand!\r\n\r\n"
     "Typ; Meter. Datenbank mit den neuen Importdaten überschreiben?"},
    {31, "", 36, "Import Warnung",
     "Die Importdatei besitzt für die Messtelle\r\n"
     "einen geänderten Meter, Typ, Örtlichkeit oder Widerstand!\r\n\r\n"
     "Datenbank mit den neuen Importdaten überschreiben?"},
    // Numbers outside the catalogue.
    {0, "x", 0, "Corvane", ""},
    {41, "x", 0, "Corvane", ""},
    {-3, "x", 0, "Corvane", ""},
};

// Compares each row exactly, line breaks and blanks included. Message 31 is the one that takes its
// insert apart: " 12;Meter 100 -> 120. " is cut at the first semicolon, " 12" goes directly behind
// "Messtelle" and brings its own blank, and "Meter 100 -> 120. " goes in front of "Datenbank",
// again with its own blank. A caller therefore has to supply both blanks. Numbers outside the
// catalogue give an empty text, style 0 and the title "Corvane".
TEST_F(MeldungenTest, KatalogTextStilUndTitel) {
    for (const Fall &f : kKatalog) {
        // The checks below all sit on the same lines for every row, so the trace is what tells
        // which message and insert failed.
        SCOPED_TRACE(testing::Message() << "Meldung " << f.nummer << " mit \"" << f.insert << "\"");
        const Meldung m = Meldung_Bauen(f.nummer, QString::fromUtf8(f.insert));
        EXPECT_EQ(m.text, QString::fromUtf8(f.text));
        EXPECT_EQ(m.style, f.style);
        EXPECT_EQ(m.title, QString::fromUtf8(f.title));
    }
}

// Finds a gap in the catalogue even if kKatalog lacks a row for it. An unknown number yields an
// empty text, style 0 and the title "Corvane", so a message that differs from all three has an
// entry of its own.
TEST_F(MeldungenTest, JedeNummerVon1Bis40HatTextUndTitel) {
    for (int n = 1; n <= 40; ++n) {
        // The insert has no line break and no semicolon, so the line feeds counted below come from
        // the message's own wording.
        const Meldung m = Meldung_Bauen(n, QStringLiteral("x"));
        EXPECT_FALSE(m.text.isEmpty()) << n;
        EXPECT_NE(m.style, 0) << n;
        EXPECT_NE(m.title, QStringLiteral("Corvane")) << n;
        // Lines are joined with CR LF only; message 1 alone has one lone LF and
        // messages 21 and 23 carry the insert's lone CR.
        const int lf = m.text.count(QLatin1Char('\n'));
        // Every CR LF pair also contains a line feed, so the difference of the two counts is the
        // number of lone ones. Message 1 has "mit\r\n" and "geändert.\r\n\n", which makes 3 line
        // feeds and 2 pairs, hence 1.
        const int crlf = m.text.count(QStringLiteral("\r\n"));
        EXPECT_EQ(lf - crlf, n == 1 ? 1 : 0) << n;
    }
}

// Message 9 joins the program folder and "/Corvane.ini". A closing slash or backslash is dropped
// first, and a folder without one is taken as it is, so all three spellings end in one separator.
TEST_F(MeldungenTest, Meldung9NimmtDenProgrammordnerOhneSchlusstrenner) {
    struct Ordner {
        const char *appPath;
        const char *endet;
    };
    // Only the closing separator changes. In the second case the backslashes inside the path stay
    // and the last one gives way to the slash, which leads to C:\Programme\Corvane/Corvane.ini
    // with mixed separators.
    const std::vector<Ordner> faelle = {
        {"/opt/corvane/", "in der Datei: '/opt/corvane/Corvane.ini'."},
        {"C:\\Programme\\Corvane\\", "in der Datei: 'C:\\Programme\\Corvane/Corvane.ini'."},
        {"/opt/corvane", "in der Datei: '/opt/corvane/Corvane.ini'."},
    };
    for (const Ordner &o : faelle) {
        Programm.sAppPath = QString::fromUtf8(o.appPath);
        // The insert lands in the first part of the message, so its apostrophe and semicolon must
        // not disturb the end of the text, which is the part compared here.
        const QString text = Meldung_Bauen(9, QStringLiteral("'; egal")).text;
        EXPECT_TRUE(text.endsWith(QString::fromUtf8(o.endet))) << text.toStdString();
    }
}

// The folder in message 10 has to be read at each call. If it were kept from the first call, the
// second box would still name /erst after the setting had changed.
TEST_F(MeldungenTest, Meldung10NenntDenKalibrierordnerBeimZeigen) {
    testsupport::ScopedFakeUi fake;
    Programm.sKonsfakPfad = QStringLiteral("/erst");
    // No answer is queued and the return value is dropped, since this test looks only at the
    // recorded texts.
    Zeige_Meldung(meldung::KeineVlkfDatei, QStringLiteral("000001"));
    Programm.sKonsfakPfad = QStringLiteral("/dann/Konsfak");
    Zeige_Meldung(meldung::KeineVlkfDatei, QStringLiteral("000001"));
    const QStringList texte = fake.messageTexts();
    // Has to stop the test on a wrong count, because the next lines index both entries.
    ASSERT_EQ(texte.size(), 2);
    // The line break after the folder belongs to the check: it proves that the path ends there and
    // that nothing, such as a separator, was added to it.
    EXPECT_TRUE(texte[0].contains(QStringLiteral("ist im Verzeichnis: /erst\r\n")));
    EXPECT_TRUE(texte[1].contains(QStringLiteral("ist im Verzeichnis: /dann/Konsfak\r\n")));
}

// Follows three boxes from call to answer. What Zeige_Meldung shows must equal what Meldung_Bauen
// builds for the same number and insert, and what it returns must be the button the user chose.
TEST_F(MeldungenTest, ZeigeMeldungZeigtDenBauUndGibtDieAntwortZurueck) {
    testsupport::ScopedFakeUi fake;
    // Answers are used up in the order they are queued, one for each box. Three different values
    // make a swapped or fixed return value show up.
    fake.answer(platform::ID_NO).answer(platform::ID_CANCEL).answer(platform::ID_YES);
    EXPECT_EQ(Zeige_Meldung(meldung::MessreiheLoeschen, QString()), platform::ID_NO);
    EXPECT_EQ(Zeige_Meldung(meldung::ImportMaskendaten, QStringLiteral("A")), platform::ID_CANCEL);
    // A number outside the catalogue still opens a box, with an empty text and the title
    // "Corvane", and its answer is returned like any other.
    EXPECT_EQ(Zeige_Meldung(99, QStringLiteral("A")), platform::ID_YES);
    const auto boxen = fake.messages();
    ASSERT_EQ(boxen.size(), 3u);
    // Building number 26 directly also ties the constant ImportMaskendaten, used in the second
    // call above, to that number.
    const Meldung m = Meldung_Bauen(26, QStringLiteral("A"));
    EXPECT_EQ(boxen[1].text, m.text);
    EXPECT_EQ(boxen[1].style, 35);
    EXPECT_EQ(boxen[1].title, m.title);
    EXPECT_EQ(boxen[2].text, QString());
    EXPECT_EQ(boxen[2].style, 0);
    EXPECT_EQ(boxen[2].title, QStringLiteral("Corvane"));
}

// The result is true only if the window is active and none of the three dialogs is open. The first
// case meets all four conditions and each later one breaks exactly one of them, so a condition
// that was dropped from the function fails in its own row.
TEST(HauptfensterAktiv, NurWennAktivUndKeinDialogOffen) {
    struct Lage {
        bool aktiv, optionen, weiterleitung, pgm;
        bool erwartet;
    };
    const std::vector<Lage> faelle = {
        {true, false, false, false, true}, {false, false, false, false, false},
        {true, true, false, false, false}, {true, false, true, false, false},
        {true, false, false, true, false},
    };
    // The flag for the third dialog lives in the global MainFlags, not in the fake, so it has to
    // be saved and put back by hand.
    const bool altPgm = MainFlags.bIsPgmDlg;
    {
        // The inner block limits the life of the fake. It must be gone before the check after the
        // block, which needs a state without any main services.
        testsupport::ScopedFakeMainServices hf;
        for (const Lage &l : faelle) {
            // The same fake serves all rows, so the function has to ask for the window state on
            // each call instead of remembering it.
            hf.activeWindow = l.aktiv;
            hf.optionsDialogVisible = l.optionen;
            hf.forwardingDialogVisible = l.weiterleitung;
            MainFlags.bIsPgmDlg = l.pgm;
            EXPECT_EQ(Ist_Hauptfenster_aktiv(), l.erwartet)
                << l.aktiv << l.optionen << l.weiterleitung << l.pgm;
        }
        // The last row leaves the flag set. Left that way it would reach later tests, and the
        // final check could then get its false from the flag and not from the absent main window.
        MainFlags.bIsPgmDlg = altPgm;
    }
    // Makes sure that the next call really runs without main services; with a window still
    // registered, a false result would prove nothing about the null case.
    ASSERT_EQ(mainServices(), nullptr);
    EXPECT_FALSE(Ist_Hauptfenster_aktiv()) << "no main window at all";
}

}  // namespace

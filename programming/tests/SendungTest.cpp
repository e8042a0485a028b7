// What "Senden" composes from the dialog's choices: the messages in send
// order, byte for byte, the row recorded, and the refusals that keep
// anything from being queued.
#include <gtest/gtest.h>

#include "programming/Sendung.h"
#include "programming/records/Takt.h"
#include "programming/records/UpLoad.h"
#include "programming/records/tests/SatzTeile.h"
#include "programming/tests/Grundwahl.h"
#include "testsupport/QtPrinters.h"

using namespace programmierung;
using namespace pgmtest;

namespace {

// The payloads of the queue records, without "number,".
QStringList nutzlasten(const Sendung &s) {
    // A wrong prefix is reported but does not stop the loop, so the list has as many entries as
    // the queue and a test can still index it.
    QStringList l;
    for (const QString &r : s.warteschlange) {
        EXPECT_TRUE(r.startsWith(kNr + ',')) << r.toStdString();
        l << r.mid(kNr.size() + 1);
    }
    return l;
}

// The records of a programming message (between marker and end byte).
std::vector<std::pair<QString, QString>> saetze(const QString &sms, bool mitKopf = false) {
    // Positions count hex digits, two to a byte: one marker byte, then six header bytes if mitKopf
    // is set, then "5545". The main message has the header; the battery and numbers messages do
    // not.
    const int anfang = 2 + (mitKopf ? 12 : 0);
    EXPECT_EQ(sms.mid(anfang, 4), "5545") << sms.toStdString();
    EXPECT_TRUE(sms.endsWith("00"));
    // The 6 digits taken off are the 4 of "5545" and the 2 of the end byte. For the 22 digits of
    // "0155450101180101E40D00" that leaves 22 - 2 - 6 = 14 digits from position 6, a single
    // record.
    return satzteile::zerlege(sms.mid(anfang + 4, sms.size() - anfang - 6));
}

}  // namespace

TEST(Sendung, MainMessageOfTheDefaultProgramming) {
    const Sendung s = Komponiere(grundwahl());
    ASSERT_TRUE(s.fehler.isEmpty()) << s.fehler.toStdString();
    // Compared as a whole, so a change to any record, its place or its checksum shows up here. The
    // tests below look at single parts.
    ASSERT_EQ(nutzlasten(s),
              QStringList{"0142850104050055450502000000153045FF700D0502200003183348FF440D0A02400001"
                          "59075913591959FFFF1E0D08025000101412141714FFFF330D040260000814FFFF800D"
                          "0102C201003A0D00"});
    // The length counts bytes, not characters: the 158 hex digits above are 79 bytes.
    EXPECT_EQ(laengeInBytes(nutzlasten(s)[0]), 79);
    EXPECT_TRUE(s.aufzeichnen);
}

TEST(Sendung, HeaderBytes) {
    // kopf is the six bytes after the marker. Rows that change one choice show where it lands:
    // regNochmal alone turns the fifth byte from 05 into 07, and taktMode 3 turns the third from
    // 01 into 04.
    const struct {
        const char *fall;
        void (*aendere)(SendeWahl &);
        const char *kopf;
    } faelle[] = {
        {"default", [](SendeWahl &) {}, "428501040500"},
        {"continuous cycling at night, diagnosis 60 min, Dualix on B",
         [](SendeWahl &w) {
             w.taktMode = 2;
             w.nacht = true;
             w.diagnose = 4;
             w.dualix = true;
             // dualixB counts only together with dualix; the row further down that sets it alone
             // expects the default header.
             w.dualixB = true;
         },
         "42558204" "1C00"},
        {"ranges 1000 mV / 200 V, no cycle, SMS Mo/Mi/Fr",
         [](SendeWahl &w) {
             w.bereich1 = 0;
             w.bereich2 = 2;
             w.taktMode = 0;
             w.smsSpare = true;
         },
         "428800042500"},
        {"channel B without the add-on is no flag",
         [](SendeWahl &w) { w.dualixB = true; }, "428501040500"},
        {"registration off, send the last one again",
         [](SendeWahl &w) { w.regNochmal = true; }, "428501040700"},
        {"registration on: no send-again flag",
         [](SendeWahl &w) {
             // With the registration on, its input is checked too, so the boxes need values that
             // pass, or the message would be refused before there is a header to compare.
             w.reg = true;
             w.regNochmal = true;
             w.regEingabe.diff = "0";
             w.regEingabe.startDatum = "01.01";
             w.regEingabe.startZeit = "00:00";
             w.regEingabe.endDatum = "01.01";
             w.regEingabe.endZeit = "00:05";
         },
         "428501040500"},
        {"no fetch box, diagnosis every 5 min",
         [](SendeWahl &w) {
             w.holeDaten = false;
             w.diagnose = 1;
         },
         "421501040000"},
        {"Schutzanlage abschalten", [](SendeWahl &w) { w.taktMode = 3; }, "428504040500"},
        {" 4 / 2 and 8 minutes", [](SendeWahl &w) {
             // 4 + 2 s is below 10 s and counts double, as 12 s. 8 minutes are 40 such periods,
             // sent as 28 hex.
             w.taktZeile = " 4 / 2";
             w.messMittel = "8 Minuten";
         }, "428501280500"},
        {"57 / 3 and 2 minutes", [](SendeWahl &w) {
             // 57 + 3 s is 60 s, so 2 minutes are two periods and the byte is 02.
             w.taktZeile = "57 / 3";
             w.messMittel = "2 Minuten";
         }, "428501020500"},
        {"( ohne )", [](SendeWahl &w) { w.messMittel = "( ohne )"; }, "428501000500"},
    };
    for (const auto &f : faelle) {
        SendeWahl w = grundwahl();
        f.aendere(w);
        const Sendung s = Komponiere(w);
        ASSERT_TRUE(s.fehler.isEmpty()) << f.fall << ": " << s.fehler.toStdString();
        // With both number tabs locked no numbers message follows, so the last message is the main
        // one.
        const QString haupt = nutzlasten(s).last();
        EXPECT_EQ(haupt.mid(2, 12), f.kopf) << f.fall;
    }
}

TEST(Sendung, SettingsReportIsTheOnlyMessageAndIsNotRecorded) {
    // The profile decides the marker byte: one customer name gives 00, the others and the empty
    // one 01. The comparison minds upper and lower case, as the last row shows.
    const struct {
        const char *profil;
        const char *sms;
    } faelle[] = {
        {"", "0155450101180101E40D00"},
        {"HUV", "0155450101180101E40D00"},
        {"BRAMMEL", "0055450101180101E40D00"},
        {"brammel", "0155450101180101E40D00"},
    };
    for (const auto &f : faelle) {
        SendeWahl w = grundwahl();
        w.kundenProfil = f.profil;
        w.officeInfo = true;
        // Choices that would each add a message of their own; the report has to suppress them as
        // well as the main message.
        w.firmware = w.batterie = w.schritteZeigen = w.zieleFrei = true;
        w.hoch = 3;
        w.befehl = "R";
        const Sendung s = Komponiere(w);
        EXPECT_EQ(nutzlasten(s), QStringList{f.sms}) << f.profil;
        EXPECT_FALSE(s.aufzeichnen);
    }
}

TEST(Sendung, ServiceAndDualixMessagesInSendOrder) {
    // This profile also turns the marker of the other hex messages to 00; compare n[0] and n[2]
    // with the "01" in the second table.
    SendeWahl w = grundwahl();
    w.kundenProfil = "BRAMMEL";
    w.firmware = w.batterie = true;
    w.taktMode = 3;
    w.schritteZeigen = true;
    w.hoch = 3;
    w.befehl = "R";
    // Five messages: firmware, battery, steps, command letter, main. The number tabs are locked,
    // so there is no sixth.
    const QStringList n = nutzlasten(Komponiere(w));
    ASSERT_EQ(n.size(), 5);
    EXPECT_EQ(n[0], "005545" "01011C0009D90D" "01012C0104CD0D" "00");
    const auto batterie = saetze(n[1]);
    ASSERT_EQ(batterie.size(), 3u);
    EXPECT_EQ(batterie[0], std::make_pair(QString("02F400"), QString("0000")));
    // 131226 is the day of the battery change, 13.12.26, written as digit pairs.
    EXPECT_TRUE(n[1].contains("0702F80000000000131226B40D"));
    EXPECT_EQ(batterie[2], std::make_pair(QString("011B01"), QString("00")));
    EXPECT_EQ(n[2], "005545020127010300D20D00");
    EXPECT_EQ(n[3], "R");  // the command letter as a text SMS
    EXPECT_EQ(n[4].mid(2, 12), "428504040500");

    // The two step counts are held to 0 to 9 and sent one byte each, up before down: 12 and 15 go
    // out as 0909, -1 and 2 as 0002. With both at 0 there is no step message, but a command letter
    // still goes.
    const struct {
        bool zeigen;
        int hoch, runter;
        const char *befehl;
        QStringList vorHaupt;
    } faelle[] = {
        {true, 0, 0, "R", {"R"}},
        {true, 0, 0, "", {}},
        {true, 12, 15, "", {"015545020127010909C30D00"}},
        {true, -1, 2, "", {"015545020127010002D30D00"}},
        {false, 3, 0, "R", {}},  // the step frame hidden: neither
    };
    for (const auto &f : faelle) {
        SendeWahl d = grundwahl();
        d.schritteZeigen = f.zeigen;
        d.hoch = f.hoch;
        d.runter = f.runter;
        d.befehl = f.befehl;
        QStringList n2 = nutzlasten(Komponiere(d));
        // Takes off the main message, so what remains is what was put before it. For a plain
        // programming that is an empty list.
        n2.removeLast();
        EXPECT_EQ(n2, f.vorHaupt) << f.hoch << "/" << f.runter << f.befehl;
    }
}

TEST(Sendung, NumbersMessageAndItsEndRecord) {
    // Each released tab sends a record for every one of its boxes, empty ones included, followed
    // by a record of its own: 011A00 after the four targets, 011901 after the four mobiles.
    const struct {
        bool ziele, mobile;
        QStringList adressen;  // of the numbers message; empty: none sent
    } faelle[] = {
        {true, false, {"031000", "032000", "033000", "034000", "011A00", "03FF01"}},
        {false, true, {"036000", "037000", "038000", "039000", "011901"}},
        {true, true,
         {"031000", "032000", "033000", "034000", "011A00", "036000", "037000", "038000",
          "039000", "011901"}},
        {false, false, {}},
    };
    for (const auto &f : faelle) {
        SendeWahl w = grundwahl();
        w.zieleFrei = f.ziele;
        w.mobileFrei = f.mobile;
        w.ziele.ziel = {"0171111", "", ""};
        w.mobile.mobil = {"0172222", "", "", ""};
        const Sendung s = Komponiere(w);
        const QStringList n = nutzlasten(s);
        // The main message stands at n[0] and the numbers message, if there is one, after it at
        // n[1].
        ASSERT_EQ(n.size(), f.adressen.isEmpty() ? 1 : 2);
        if (!f.adressen.isEmpty()) {
            QStringList adressen;
            for (const auto &r : saetze(n[1]))
                adressen << r.first;
            EXPECT_EQ(adressen, f.adressen);
        }
        // The record at 03FF ends the message only when the targets go alone. As soon as mobiles
        // are sent, with or without targets, it is left out.
        if (f.ziele && !f.mobile)
            EXPECT_TRUE(n[1].endsWith("0103FF0100FC0D00"));
        // The numbers shown are recorded whether sent or not.
        EXPECT_EQ(s.zeile.GSM_Ziel[0], "0171111");
        EXPECT_EQ(s.zeile.GSM_Mobil[0], "0172222");
    }
}

TEST(Sendung, RegistrationOffAndTheRecordedMode) {
    // geladen is the mode read from the last row. With the registration off its 1 is dropped, and
    // its 4 as well when the last one is sent again: 5 becomes 4, or 0 with nochmal. The 2 is
    // kept.
    const struct {
        int geladen;
        bool nochmal;
        int recorded;
    } faelle[] = {{5, true, 0}, {5, false, 4}, {2, true, 2}, {0, false, 0}};
    for (const auto &f : faelle) {
        SendeWahl w = grundwahl();
        w.geladenerRegMode = f.geladen;
        w.regNochmal = f.nochmal;
        const Sendung s = Komponiere(w);
        // The message is the same in all four cases; the loaded mode changes the recorded row and
        // not this record.
        EXPECT_TRUE(nutzlasten(s)[0].endsWith("0102C201003A0D00"));
        EXPECT_EQ(s.zeile.RegMode, f.recorded) << f.geladen << f.nochmal;
    }
    SendeWahl w = grundwahl();
    w.reg = true;
    // A loaded 4 must not survive once the registration is switched on: the row gets 1, not 5.
    w.geladenerRegMode = 4;
    w.regEingabe = {"0", "01.01", "00:00", "01.01", "00:05", 1, {true, false, false, false, false}};
    const Sendung s = Komponiere(w);
    ASSERT_TRUE(s.fehler.isEmpty()) << s.fehler.toStdString();
    // On or off, the registration record sits at the same address and comes last in the main
    // message.
    EXPECT_EQ(saetze(nutzlasten(s)[0], true).back().first, "02C201");
    EXPECT_EQ(s.zeile.RegMode, 1);
    // The boxes hold day and month without a year; the row stores them in the year 2000.
    EXPECT_EQ(s.zeile.RegStart, QVariant("2000-01-01 00:00:00"));
    EXPECT_EQ(s.zeile.RegEnd, QVariant("2000-01-01 00:05:00"));
}

// The averaging byte for every row of the cycle list: 2 x floor(M x 60 / P /
// 2) with P the row's on and off seconds, doubled below 10 s. The bytes are
// worked out here from that rule by hand. "1 Minute" with a 60 s period
// would be 0 periods, no averaging at all: refused (nullptr).
TEST(Sendung, AveragingByteOfEveryCycleRow) {
    // An odd number of periods is rounded down to an even one. With "15 / 5" one minute is 60 / 20
    // = 3 periods, half of that is 1.5, floored to 1, and the byte is 02. " 4 / 2" at two minutes
    // gives 120 / 12 = 10, sent as 0A.
    const struct {
        const char *zeile;
        const char *minuten1, *minuten2, *minuten4, *minuten8;
    } faelle[] = {
        {" 4 / 2", "04", "0A", "14", "28"},   // P 6, doubled to 12
        {" 5 / 5", "06", "0C", "18", "30"},   // P 10, not doubled
        {" 6 / 6", "04", "0A", "14", "28"},   // P 12
        {" 8 / 2", "06", "0C", "18", "30"},   // P 10, not doubled
        {"10 / 5", "04", "08", "10", "20"},   // P 15
        {"12 / 3", "04", "08", "10", "20"},   // P 15
        {"15 / 5", "02", "06", "0C", "18"},   // P 20
        {"24 / 6", "02", "04", "08", "10"},   // P 30
        {"25 / 5", "02", "04", "08", "10"},   // P 30
        {"27 / 3", "02", "04", "08", "10"},   // P 30
        {"40 / 20", nullptr, "02", "04", "08"},  // P 60
        {"54 / 6", nullptr, "02", "04", "08"},  // P 60
        {"57 / 3", nullptr, "02", "04", "08"},  // P 60
    };
    // Equal length here and contains() for each row below tie the table to the list: a row added
    // to taktZeilen() fails the test until its bytes are worked out.
    ASSERT_EQ(std::size(faelle), size_t(taktZeilen().size()));
    for (const auto &f : faelle) {
        const QString zeile = QLatin1String(f.zeile);
        EXPECT_TRUE(taktZeilen().contains(zeile)) << f.zeile;
        const std::pair<const char *, const char *> mittel[] = {
            {"( ohne )", "00"},      {"1 Minute", f.minuten1},  {"2 Minuten", f.minuten2},
            {"4 Minuten", f.minuten4}, {"8 Minuten", f.minuten8}};
        for (const auto &[text, byte] : mittel) {
            SendeWahl w = grundwahl();
            w.taktZeile = zeile;
            w.messMittel = QLatin1String(text);
            const Sendung s = Komponiere(w);
            // A null byte marks a refusal. "( ohne )" has the real byte "00", so no averaging
            // chosen on purpose is told apart from an averaging time that would come out as none.
            if (!byte) {
                EXPECT_TRUE(s.warteschlange.isEmpty()) << f.zeile << " " << text;
                EXPECT_FALSE(s.aufzeichnen);
                EXPECT_TRUE(s.fehler.contains(
                    QStringLiteral("Der Mittelwert \"%1\" passt nicht").arg(QLatin1String(text))))
                    << s.fehler.toStdString();
                continue;
            }
            ASSERT_TRUE(s.fehler.isEmpty()) << s.fehler.toStdString();
            // Two digits of marker and three header bytes come first, so digit 8 starts the fourth
            // header byte, the averaging.
            EXPECT_EQ(nutzlasten(s).last().mid(8, 2), QLatin1String(byte)) << f.zeile << " " << text;
        }
    }
}

// A time box that is no time stops the programming with a message naming
// the tab and the field; nothing is queued or recorded.
TEST(Sendung, ATimeThatIsNoTimeIsRefused) {
    // One case each for a dot instead of the colon, a missing colon and an hour past 23. Index 0
    // of funkzeiten is the shared send and receive time, so index 3 is named "3. Empfangszeit",
    // whereas messzeiten[1] is the second measurement.
    const struct {
        void (*aendere)(SendeWahl &);
        const char *meldung;
    } faelle[] = {
        {[](SendeWahl &w) { w.zeiten.messzeiten[1] = "12.30"; },
         "Auf der Karte \"Messzeiten\" ist kein gültiger Wert in 2. Messzeit"},
        {[](SendeWahl &w) { w.zeiten.funkzeiten[0] = "0800"; },
         "Auf der Karte \"Funkzeiten\" ist kein gültiger Wert in Sende- und Empfangszeit"},
        {[](SendeWahl &w) { w.zeiten.funkzeiten[3] = "24:00"; },
         "Auf der Karte \"Funkzeiten\" ist kein gültiger Wert in 3. Empfangszeit"},
    };
    for (const auto &f : faelle) {
        SendeWahl w = grundwahl();
        f.aendere(w);
        const Sendung s = Komponiere(w);
        EXPECT_TRUE(s.warteschlange.isEmpty()) << f.meldung;
        EXPECT_FALSE(s.aufzeichnen) << f.meldung;
        // The expected texts contain umlauts and are UTF-8 in the source, hence fromUtf8 and not
        // QLatin1String.
        EXPECT_TRUE(s.fehler.contains(QString::fromUtf8(f.meldung))) << s.fehler.toStdString();
    }
}

// Numbers are checked only on a released tab; a "+", blanks, "-" and "/"
// go as in the destination box, what is left must be 1 to 15 digits. What
// is recorded is what was sent, or, on a tab not released, the number shown.
TEST(Sendung, NumbersInTheNotationOfTheDestinationBox) {
    // From a comma on the text is dropped, so a name may follow the number. On a locked tab
    // nothing is refused, yet "+" and blanks are still taken out: "0171 (privat)" is recorded as
    // "0171(privat)". The cell starts with the number of digits in hex, 0A for 10 and 0C for 12;
    // an empty number is all FF.
    const struct {
        const char *nummer;
        bool frei;
        const char *erfasst;  // nullptr: refused
        const char *zelle;    // mobile 1, as sent
    } faelle[] = {
        {"+49 171/123-45", true, "4917112345", "0A4917112345FFFF"},
        {"+49 171 1234567, Meier", true, "491711234567", "0C491711234567FFFF"},
        {"0171 (privat)", true, nullptr, nullptr},
        {"+4917112345678901", true, nullptr, nullptr},  // 16 digits
        {"0171 (privat)", false, "0171(privat)", nullptr},
        {"+491711234567", false, "491711234567", nullptr},
        {"", true, "", "FFFFFFFF"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(std::string(f.nummer) + (f.frei ? " released" : ""));
        // The same input goes once into the service number and once into the first mobile, so that
        // both tabs follow one rule and differ just in the name used by the message.
        for (bool mobil : {false, true}) {
            SendeWahl w = grundwahl();
            (mobil ? w.mobileFrei : w.zieleFrei) = f.frei;
            if (mobil)
                w.mobile.mobil[0] = QString::fromUtf8(f.nummer);
            else
                w.ziele.service = QString::fromUtf8(f.nummer);
            const Sendung s = Komponiere(w);
            if (!f.erfasst) {
                EXPECT_TRUE(s.warteschlange.isEmpty());
                EXPECT_TRUE(s.fehler.contains(mobil ? "\"Handy\" ist kein gültiger Wert in Nr. 1 :"
                                                    : "\"GSM\" ist kein gültiger Wert in SMSC :"))
                    << s.fehler.toStdString();
                continue;
            }
            ASSERT_TRUE(s.fehler.isEmpty()) << s.fehler.toStdString();
            EXPECT_EQ(mobil ? s.zeile.GSM_Mobil[0] : s.zeile.GSM_Service, QLatin1String(f.erfasst));
            // A released tab adds the numbers message even when its boxes are empty; a locked one
            // leaves the main message alone.
            EXPECT_EQ(nutzlasten(s).size(), f.frei ? 2 : 1);
            if (f.frei && mobil)
                EXPECT_EQ(saetze(nutzlasten(s)[1]).at(0).second, QLatin1String(f.zelle));
        }
    }
}

TEST(Sendung, TheRowRecorded) {
    SendeWahl w = grundwahl();
    w.taktMode = 2;
    w.nacht = true;
    w.diagnose = 4;
    w.dualix = true;
    w.dualixB = true;
    w.smsSpare = true;
    w.plus7 = true;
    w.bereich1 = 2;
    w.bereich2 = 0;
    const PgmZeile z = Komponiere(w).zeile;
    // The row counts the ranges from 1 and the dialog from 0, so 2 is stored as 3 and 0 as 1.
    EXPECT_EQ(z.MR1, 3);
    EXPECT_EQ(z.MR2, 1);
    EXPECT_EQ(z.FDiagnose, 4);
    EXPECT_FALSE(z.FbWorkDay);  // no weekday rule in diagnosis
    EXPECT_EQ(z.TaktMode, 2);
    // On and off seconds come from the cycle row chosen, "12 / 3", and TaktDiff is the 7 of plus7.
    EXPECT_EQ(z.TaktEin, 12);
    EXPECT_EQ(z.TaktAus, 3);
    EXPECT_EQ(z.TaktDiff, 7);
    EXPECT_EQ(z.MMittel, 1);
    EXPECT_TRUE(z.bIsNA);
    EXPECT_TRUE(z.bIsSMSSpare);
    EXPECT_TRUE(z.DX);
    EXPECT_TRUE(z.DX_bIsDefB);
    EXPECT_TRUE(z.holeDaten);
    EXPECT_EQ(z.MZeit[1], "08:00");
    EXPECT_EQ(z.FZeit[0], "08:15");
    // An unused time is an empty string in the row; Save_Programmierung stores it as null.
    EXPECT_EQ(z.FZeit[4], "");
}

TEST(Sendung, RefusedBeforeAnythingIsQueued) {
    const QString nr13 = QStringLiteral("4917112345678");
    // A queue record is "number,payload", so a comma in the destination would shift the border
    // between the two. The settings report skips the other messages but not the check of the
    // destination.
    const struct {
        const char *fall;
        void (*aendere)(SendeWahl &);
        const char *steht;  // in the message
    } faelle[] = {
        {"no destination", [](SendeWahl &w) { w.telefon.clear(); }, "Telefonnummer"},
        {"comma in the destination", [](SendeWahl &w) { w.telefon = "0171,4711"; },
         "Telefonnummer"},
        {"letters as destination", [](SendeWahl &w) { w.telefon = "Zentrale"; },
         "Telefonnummer"},
        {"settings report to nobody",
         [](SendeWahl &w) {
             w.telefon.clear();
             w.officeInfo = true;
         },
         "Telefonnummer"},
        {"a released target that is no number",
         [](SendeWahl &w) {
             w.zieleFrei = true;
             w.ziele.ziel[1] = "+49 171a";
         },
         "\"GSM\" ist kein gültiger Wert in Nr. 2 :"},
        {"a released mobile that is no number",
         [](SendeWahl &w) {
             w.mobileFrei = true;
             w.mobile.mobil[0] = "abc";
         },
         "\"Handy\" ist kein gültiger Wert in Nr. 1 :"},
        {"Diff out of range with the registration on",
         [](SendeWahl &w) {
             w.reg = true;
             // The values stand for Diff, start day and time, end day and time, a mode and the
             // channels. 100 is the one that is out of range.
             w.regEingabe = {"100", "01.01", "00:00", "01.01", "00:05", 2, {true}};
         },
         "\"Registrierung\" ist kein gültiger Wert in Diff [s] :"},
        {"eight numbers of 13 digits",
         [](SendeWahl &w) {
             // A copy of its own, because a lambda that captured nr13 would not convert to the
             // function pointer in the table.
             const QString n = "4917112345678";
             w.zieleFrei = w.mobileFrei = true;
             w.ziele.service = n;
             w.ziele.ziel = {n, n, n};
             w.mobile.mobil = {n, n, n, n};
             w.mobile.spezielle = true;
         },
         "142 Bytes"},
    };
    for (const auto &f : faelle) {
        SendeWahl w = grundwahl();
        // The firmware message comes first in send order, so an empty queue shows that a fault
        // found in a later part holds back the earlier messages too.
        w.firmware = true;
        f.aendere(w);
        const Sendung s = Komponiere(w);
        EXPECT_TRUE(s.warteschlange.isEmpty()) << f.fall;
        EXPECT_FALSE(s.aufzeichnen) << f.fall;
        EXPECT_TRUE(s.fehler.contains(f.steht)) << f.fall << ": " << s.fehler.toStdString();
    }

    // The same numbers, targets and mobiles sent one after the other, fit.
    SendeWahl w = grundwahl();
    // One tab at a time is half as many numbers, four per message, and stays within the length
    // that eight exceeded.
    w.ziele.service = nr13;
    w.ziele.ziel = {nr13, nr13, nr13};
    w.mobile.mobil = {nr13, nr13, nr13, nr13};
    w.zieleFrei = true;
    EXPECT_TRUE(Komponiere(w).fehler.isEmpty());
    w.zieleFrei = false;
    w.mobileFrei = true;
    EXPECT_TRUE(Komponiere(w).fehler.isEmpty());
    // A Diff that cannot be sent does not matter while the registration is
    // off, nor a number on a tab that is not released.
    w.regEingabe.diff = "100";
    w.mobileFrei = false;
    // Both tabs are locked at this point, so neither bad number is checked. This shows that
    // locking decides, not the content of the boxes.
    w.ziele.ziel[2] = "abc";
    w.mobile.mobil[3] = "abc";
    EXPECT_TRUE(Komponiere(w).fehler.isEmpty());
}

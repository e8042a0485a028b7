// Area exchange files written from a site database: the lines, their order,
// the value range and kinds, and the export mark.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <functional>
#include <iostream>
#include <map>
#include <thread>

#include "BereichsexportFixture.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Utils.h"
#include "testsupport/Anweisungsspur.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/Fenstertakt.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedReadOnlyFolder.h"
#include "testsupport/SqliteStoerung.h"
#include "testsupport/Todesstoss.h"

using namespace exchange;
using testsupport::ScopedLocale;

namespace {

QLocale schweiz() {
    return QLocale(QLocale::German, QLocale::Switzerland);
}

const QStringList kKopf = {"[Type]", "Corvane Section Export", "[Version]", "V1.2", "[Section]"};

// The short example of the format, written with a decimal point.
const QStringList kBeispiel =
    kKopf +
    QStringList{"Nordnetz",
                "[Object]",
                "Leitung 7;Hauptleitung;LTG7;850;0",
                "[MP]",
                "12;P;1250.5;Feldweg;;1;200;;1;2;1234A;",
                "[MPDFU]",
                "1234;;100000.000;0.00;;100000.000;0.00;;100000.00000;;0",
                "[MPPGM]",
                "1234;05.03.2024 "
                "10:15:00;1;1;2;;06:00;18:00;00:00;00:00;1;12:00;00:00;00:00;00:00;;0;1;;;;;0;;"
                ";;0;0;0;0;;;;;;05.03.2024;0;0;;1;0",
                "[Values]",
                "06.03.2024 06:00:00;-0.95;-0.85;0.2;;;;0.012;0.0;;;;;;2;"};

// Every data line has the field count of its record (read back with
// Get_Feld: the last field is there, one more is not).
void pruefeFeldzahlen(const QStringList &z) {
    const std::map<QString, std::vector<int>> anzahl = {
        {"[Object]", {5}},   {"[MP]", {12}},     {"[MPDFU]", {11}},       {"[MPPGM]", {41}},
        {"[MPGRENZ]", {17}}, {"[Values]", {16}}, {"[ValuesMM]", {16, 19}}};
    for (int i = 5; i + 1 < z.size(); i += 2) {
        const auto it = anzahl.find(z[i]);
        if (it == anzahl.end())
            continue;
        const int n = int(z[i + 1].count(QLatin1Char(';'))) + 1;
        EXPECT_TRUE(std::find(it->second.begin(), it->second.end(), n) != it->second.end())
            << z[i].toStdString() << " " << z[i + 1].toStdString();
        EXPECT_EQ(Get_Feld(z[i + 1], n), z[i + 1].section(QLatin1Char(';'), -1));
        EXPECT_EQ(Get_Feld(z[i + 1] + QStringLiteral(";x"), n + 1), QStringLiteral("x"));
    }
}

class BereichsexportTest : public ::testing::Test {
protected:
    QStringList export_(qint32 bereich, const Bereichsexportoptionen &o) {
        EXPECT_TRUE(Schreibe_BereichExport(bereich, f.pfad(), o));
        const QStringList z = BereichsexportFixture::zeilen(f.pfad());
        pruefeFeldzahlen(z);
        return z;
    }
    int markiert() { return BereichsexportFixture::markiert(); }

    BereichsexportFixture f;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
};

}  // namespace

TEST_F(BereichsexportTest, ExampleFileByteForByte) {
    {
        ScopedLocale ch(schweiz());
        EXPECT_TRUE(Schreibe_BereichExport(f.bereich, f.pfad(), BereichsexportFixture::maerz()));
        EXPECT_EQ(BereichsexportFixture::lies(f.pfad()),
                  toCp1252(kBeispiel.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    // A decimal comma changes the numbers and nothing else.
    QStringList komma = kBeispiel;
    komma[9] = "12;P;1250,5;Feldweg;;1;200;;1;2;1234A;";
    komma[11] = "1234;;100000,000;0,00;;100000,000;0,00;;100000,00000;;0";
    komma[15] = "06.03.2024 06:00:00;-0,95;-0,85;0,2;;;;0,012;0,0;;;;;;2;";
    ScopedLocale de(ScopedLocale::deutsch());
    EXPECT_EQ(export_(f.bereich, BereichsexportFixture::maerz()), komma);
    EXPECT_TRUE(ui.messages().empty());
    // One object: the progress shows from 0, and is hidden at the end.
    fortschritt.texts.removeDuplicates();
    EXPECT_EQ(fortschritt.texts, QStringList{"Bereich/Kunde exportieren ..."});
    EXPECT_EQ(fortschritt.values.front(), 0);
    EXPECT_GE(fortschritt.hides, 1);
}

namespace {

// A data line of `n` fields, empty but for `gesetzt` (field number → text).
QString zeile(int n, const std::map<int, QString> &gesetzt) {
    QStringList f;
    for (int i = 1; i <= n; ++i) {
        const auto it = gesetzt.find(i);
        f << (it == gesetzt.end() ? QString() : it->second);
    }
    return f.join(QLatin1Char(';'));
}

// The example's programming line with `aenderung` applied.
QString programmzeile(const std::map<int, QString> &aenderung) {
    QStringList f = kBeispiel[13].split(QLatin1Char(';'));
    for (const auto &[nr, text] : aenderung)
        f[nr - 1] = text;
    return f.join(QLatin1Char(';'));
}

}  // namespace

TEST_F(BereichsexportTest, RecordsOfEveryKindOfObjectPointAndValue) {
    ScopedLocale ch(schweiz());
    BereichsexportFixture &d = f;
    const qint32 kanten = d.db.addBereich(QStringLiteral("Kanten"));
    const qint32 leer = d.db.addBereich(QStringLiteral("Leer"));
    auto objekt = [&](const char *name, const QVariant &sortCrit) {
        return d.db.insert(QStringLiteral("Schutzobjekte"),
                           {{"E_ID", kanten}, {"Name", name}, {"SortCrit", sortCrit}});
    };
    objekt("Zaun", 2);
    // A code that names no order lists the points by sort index.
    const qint32 oel = objekt("\xc3\x96lleitung", 7);
    objekt("Anlage", 0);
    auto punkt = [&](const char *nr, int sortIndex, const QVariant &ort = QVariant()) {
        return d.punktIn(oel, {{"Nummer", nr},
                               {"Typ", "P"},
                               {"Meter", 0},
                               {"Ort", ort},
                               {"SortIndex", sortIndex},
                               {"Priority", 1}});
    };
    const qint32 p4 = punkt("4", 4);
    const qint32 p3 = punkt("3", 3);
    const qint32 p2 = punkt("2", 2);
    const qint32 p1 = punkt("1", 1, QString::fromUtf8("Weg; links\r\nRand"));
    d.grenzen(p1);  // no link: no limits record
    const qint32 ohneProgramm = d.sensorMit(555, false);
    d.link(ohneProgramm, p2, false);
    d.grenzen(p2);
    const qint32 dualix = d.sensorMit(4321, true);
    d.link(dualix, p3, false);
    d.link(dualix, p4, true);
    d.programm(dualix, {{"MZeiten", 0}, {"TaktEin", 12.6}});
    d.grenzen(p3);
    const qint32 reihe =
        d.db.insert(QStringLiteral("Messreihen"), {{"Titel", QString::fromUtf8("Frühjahr")},
                                                   {"Datum", "2024-03-05 00:00:00"},
                                                   {"QMInfo", "QM;1\r\n"}});
    d.messwert(p3, QStringLiteral("2024-03-09 08:00:00"), 1, -0.9, 999);
    d.messwert(p3, QStringLiteral("2024-03-10 08:00:00"), 1, -0.9, reihe);
    d.db.insert(QStringLiteral("MP_MW"), {{"MP_ID", p3},
                                          {"Datum", "2024-03-05 00:00:00"},
                                          {"Messtyp", 2},
                                          {"Kan1E", -0.853},
                                          {"StromE", 0.0123456}});
    d.messwert(p3, QStringLiteral("2024-03-05 00:00:00"), 0);  // taken over: never exported
    // Two sensors on one point: the point with its values once, then its
    // second sensor in a record of its own.
    const qint32 p5 = punkt("5", 5);
    const qint32 erster = d.sensorMit(123456, false);
    d.link(erster, p5, false);
    d.programm(erster);
    const qint32 zweiter =
        d.db.insert(QStringLiteral("Sensoren"), {{"Serial", 654321}, {"DX", 0}, {"VD", -1}});
    d.link(zweiter, p5, false);
    QSqlQuery(dbMain()).exec(
        QStringLiteral("UPDATE MP_DFU SET VD_X = -1 WHERE VL_ID = %1").arg(zweiter));
    d.grenzen(p5);
    d.messwert(p5, QStringLiteral("2024-03-11 08:00:00"), 2, -1.1);

    const QString grenze = QStringLiteral(";-0.85;1;;;;;;;10;2;;;;;;");
    const QString wert1 = zeile(16, {{1, "10.03.2024 08:00:00"}, {2, "-0.9"}, {15, "1"}});
    const QString wert2 = zeile(16, {{1, "09.03.2024 08:00:00"}, {2, "-0.9"}, {15, "1"}});
    const QStringList erwartet =
        kKopf + QStringList{"Kanten",
                            "[Object]",
                            "Anlage;;;;0",  // no points: the next object follows
                            "[Object]",
                            QString::fromUtf8("Ölleitung;;;;7"),
                            "[MP]",
                            QString::fromUtf8("1;P;0;Weg linksRand;;;;;1;1;;"),
                            "[MP]",
                            "2;P;0;;;;;;2;1;555;",
                            "[MPGRENZ]",
                            "555" + grenze,  // no programming: limits only
                            "[MP]",
                            "3;P;0;;;;;;3;1;4321A;",
                            "[MPDFU]",
                            "4321;;100000.000;0.00;;100000.000;0.00;;100000.00000;;0",
                            "[MPPGM]",
                            programmzeile({{1, "4321"}, {5, ""}, {19, "13"}}),
                            "[MPGRENZ]",
                            "4321" + grenze,
                            "[ValuesMM]",
                            wert1 + QStringLiteral(";%1;Frühjahr;05.03.2024").arg(reihe),
                            "[ValuesMMQM]",
                            "QM;1",
                            "[ValuesMM]",
                            wert2,  // its series is missing
                            "[ValuesMMQM]",
                            "",
                            "[Values]",
                            zeile(16, {{1, "05.03.2024 00:00:00"},
                                       {2, "-0.853"},
                                       {8, "0.0123456"},
                                       {15, "2"}}),  // earlier versions: -0.85 and 0.01235
                            "[MP]",
                            "4;P;0;;;;;;4;1;4321B;",
                            "[MPDFU]",
                            "4321;;100000.000;0.00;;100000.000;0.00;;100000.00000;;1",
                            "[MPPGM]",
                            programmzeile({{1, "4321"}, {5, ""}, {19, "13"}}),
                            "[MP]",
                            "5;P;0;;;;;;5;1;123456;",
                            "[MPDFU]",
                            "123456;;100000.000;0.00;;100000.000;0.00;;100000.00000;;0",
                            "[MPPGM]",
                            programmzeile({{1, "123456"}, {40, "0"}}),
                            "[MPGRENZ]",
                            "123456" + grenze,
                            "[Values]",
                            zeile(16, {{1, "11.03.2024 08:00:00"}, {2, "-1.1"}, {15, "2"}}),
                            "[MP]",
                            "5;P;0;;;;;;5;1;654321X;",  // not programmed: no records under it
                            "[Object]",
                            "Zaun;;;;2"};
    EXPECT_EQ(export_(kanten, BereichsexportFixture::maerz(true, true)), erwartet);

    // An area without objects: the head alone, no progress shown.
    fortschritt.shows = 0;
    EXPECT_EQ(export_(leer, BereichsexportFixture::maerz()), kKopf + QStringList{"Leer"});
    EXPECT_EQ(fortschritt.shows, 0);
}

// Texts with characters code page 1252 has not go in as "?" and are named
// once after the export; everything else is written as always.
TEST_F(BereichsexportTest, TextsTheFileCannotCarryAreNamedOnce) {
    const ScopedLocale de(ScopedLocale::deutsch());
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec(QString::fromUtf8("UPDATE Messpunkte SET Ort = 'Łódź Ost'")));
    ASSERT_TRUE(
        q.exec(QString::fromUtf8("UPDATE Schutzobjekte SET Kommentar = 'Schnee ☃, Ölhafen'")));
    f.punktIn(f.objekt, {{"Nummer", "13"}, {"Ort", QString::fromUtf8("Łódź Ost")}});
    const QStringList z = export_(f.bereich, BereichsexportFixture::maerz());
    EXPECT_EQ(z[7], QString::fromUtf8("Leitung 7;Schnee ?, Ölhafen;LTG7;850;0"));
    ASSERT_EQ(ui.messages().size(), 1u);
    const QString text = ui.messages()[0].text;
    EXPECT_TRUE(text.contains(QString::fromUtf8(
        "2 Texte enthalten Zeichen, die die Datei nicht darstellen kann: „Schnee ☃, Ölhafen“, "
        "„Łódź Ost“.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(f.pfad())));
}

TEST_F(BereichsexportTest, DayRangeIncludesBothDaysWholeEitherWayRound) {
    ScopedLocale ch(schweiz());
    QSqlQuery(dbMain()).exec(QStringLiteral("DELETE FROM MP_MW"));
    for (const char *datum : {"2024-04-30 23:59:59", "2024-05-01 00:00:00", "2024-05-31 23:59:59",
                              "2024-06-01 00:00:00"})
        f.messwert(f.punkt, QString::fromLatin1(datum), 2);
    Bereichsexportoptionen o;
    o.von = QDate(2024, 5, 31);
    o.bis = QDate(2024, 5, 1);
    const QStringList z = export_(f.bereich, o);
    QStringList tage;
    for (int i = 0; i + 1 < z.size(); ++i)
        if (z[i] == QStringLiteral("[Values]"))
            tage << z[i + 1].section(QLatin1Char(';'), 0, 0);
    EXPECT_EQ(tage, (QStringList{"31.05.2024 23:59:59", "01.05.2024 00:00:00"}));
}

TEST_F(BereichsexportTest, KindsSwitchedOffLeaveTheirValuesOut) {
    ScopedLocale ch(schweiz());
    f.messwert(f.punkt, QStringLiteral("2024-03-07 08:00:00"), 1);
    const struct {
        bool fern, reihen;
        QStringList marken;
    } faelle[] = {
        {true, true, {"[ValuesMM]", "[ValuesMMQM]", "[Values]"}},
        {true, false, {"[Values]"}},
        {false, true, {"[ValuesMM]", "[ValuesMMQM]"}},
        {false, false, {}},
    };
    for (const auto &c : faelle) {
        QStringList z = export_(f.bereich, BereichsexportFixture::maerz(c.fern, c.reihen));
        QStringList marken;
        for (const QString &l : z.mid(kBeispiel.size() - 2))
            if (l.startsWith(QLatin1Char('[')))
                marken << l;
        EXPECT_EQ(marken, c.marken) << c.fern << c.reihen;
        // Everything above the values is written whatever the kinds.
        EXPECT_EQ(z.mid(0, kBeispiel.size() - 2), kBeispiel.mid(0, kBeispiel.size() - 2));
    }
}

TEST_F(BereichsexportTest, OnlyWrittenValuesAreMarkedAndOnlyNewLeavesThemOut) {
    ASSERT_TRUE(DBAdd_IsExported());
    ScopedLocale ch(schweiz());
    const qint32 reihenwert = f.messwert(f.punkt, QStringLiteral("2024-03-07 08:00:00"), 1);
    Bereichsexportoptionen o = BereichsexportFixture::maerz();
    o.nurNeue = true;

    // Both kinds off: nothing written, nothing marked.
    export_(f.bereich, BereichsexportFixture::maerz(false, false));
    EXPECT_EQ(markiert(), 0);

    // The remote value is written and marked; the series value of the kind
    // switched off stays unmarked.
    EXPECT_EQ(export_(f.bereich, o).count(QStringLiteral("[Values]")), 1);
    EXPECT_EQ(markiert(), 1);

    // A second only-new export writes no value; one stored since then is
    // written; the series value comes once its kind is switched on.
    EXPECT_EQ(export_(f.bereich, o).count(QStringLiteral("[Values]")), 0);
    f.messwert(f.punkt, QStringLiteral("2024-03-08 08:00:00"), 2);
    EXPECT_EQ(export_(f.bereich, o).count(QStringLiteral("[Values]")), 1);
    o.messreihen = true;
    const QStringList z = export_(f.bereich, o);
    EXPECT_EQ(z.count(QStringLiteral("[Values]")), 0);
    EXPECT_EQ(z.count(QStringLiteral("[ValuesMM]")), 1);
    QSqlQuery q(dbMain());
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT IsExported FROM MP_MW WHERE ID = %1").arg(reihenwert)) &&
        q.next());
    EXPECT_NE(q.value(0).toInt(), 0);
    EXPECT_EQ(markiert(), 3);

    // Without the option every value of the range is written again.
    o.nurNeue = false;
    EXPECT_EQ(export_(f.bereich, o).count(QStringLiteral("[Values]")), 2);
}

// The file is read out and its values marked on a thread of its own with a
// connection of its own: that thread uses no other connection, and no
// other thread its own, while the window's timers go on reading dbMain.
TEST_F(BereichsexportTest, TheExportKeepsToItsOwnConnectionWhileTheWindowReadsDbMain) {
    ASSERT_TRUE(DBAdd_IsExported());
    testsupport::Anweisungsspur spur(testsupport::Anweisungsspur::AlleNeuen);
    ASSERT_TRUE(spur.alleNeuen());
    const std::thread::id fenster = std::this_thread::get_id();
    spur.nenneFaden(fenster, QStringLiteral("window thread"));
    const int haupt = spur.beobachte(dbMain());
    // Slowed down, so that the window's timer runs while the work does.
    spur.bremseAndereFaeden(std::chrono::milliseconds(5));
    int laeufe = 0;
    {
        const testsupport::Fenstertakt takt(dbMain());
        export_(f.bereich, BereichsexportFixture::maerz());
        laeufe = takt.laeufe();
    }
    EXPECT_GT(laeufe, 0) << "the window's timer did not run while the export worked";
    EXPECT_EQ(spur.benutzteNeueVerbindungen().size(), 1u);
    const QStringList befund = spur.befundEigeneVerbindungen(fenster, haupt);
    EXPECT_TRUE(befund.isEmpty()) << befund.join('\n').toStdString();
    EXPECT_EQ(markiert(), 1);
}

TEST_F(BereichsexportTest, ValuesLeftOutBetweenWrittenOnesStayUnmarked) {
    ASSERT_TRUE(DBAdd_IsExported());
    // Values in a row: written, left out by its kind, left out by its day,
    // written, written.
    const struct {
        const char *datum;
        int messtyp;
        bool markiert;
    } werte[] = {{"2024-03-07 08:00:00", 2, true},
                 {"2024-03-07 09:00:00", 1, false},
                 {"2024-04-01 00:00:00", 2, false},
                 {"2024-03-08 08:00:00", 2, true},
                 {"2024-03-09 08:00:00", 2, true}};
    std::vector<qint32> ids;
    for (const auto &w : werte)
        ids.push_back(f.messwert(f.punkt, QLatin1String(w.datum), w.messtyp));
    export_(f.bereich, BereichsexportFixture::maerz());
    QSqlQuery q(dbMain());
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(
            q.exec(QStringLiteral("SELECT IsExported FROM MP_MW WHERE ID = %1").arg(ids[i])) &&
            q.next());
        EXPECT_EQ(q.value(0).toInt() != 0, werte[i].markiert) << werte[i].datum;
    }
}

TEST_F(BereichsexportTest, ValueStoredWhileExportingStaysUnmarked) {
    ASSERT_TRUE(DBAdd_IsExported());
    // A second object after the example's: while the export turns to it,
    // a value comes in for the point already written.
    const qint32 spaeter =
        f.db.insert(QStringLiteral("Schutzobjekte"), {{"E_ID", f.bereich}, {"Name", "Zweite"}});
    f.punktIn(spaeter, {{"Nummer", "1"}});
    qint32 neu = 0;
    struct Einspeiser : testsupport::FakeProgress {
        std::function<void()> beiWert;
        void setValue(int v) override {
            FakeProgress::setValue(v);
            if (v > 0 && beiWert)
                beiWert();
        }
    };
    Einspeiser tick;
    tick.beiWert = [&] {
        if (!neu)
            neu = f.messwert(f.punkt, QStringLiteral("2024-03-20 08:00:00"), 2);
    };
    export_(f.bereich, BereichsexportFixture::maerz());
    ASSERT_NE(neu, 0);
    EXPECT_EQ(markiert(), 1);
    QSqlQuery q(dbMain());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT IsExported FROM MP_MW WHERE ID = %1").arg(neu)) &&
                q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_F(BereichsexportTest, UnwritableTargetKeepsOldFileAndMarksNothing) {
    ASSERT_TRUE(DBAdd_IsExported());
    const QString ordner = f.db.folder() + QStringLiteral("/ziel");
    ASSERT_TRUE(QDir().mkpath(ordner));
    const QString pfad = ordner + QStringLiteral("/alt.cvd");
    {
        QFile alt(pfad);
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        alt.write("alt\r\n");
    }
    {
        testsupport::ScopedReadOnlyFolder schreibschutz(ordner);
        EXPECT_FALSE(Schreibe_BereichExport(f.bereich, pfad, BereichsexportFixture::maerz()));
    }
    EXPECT_EQ(BereichsexportFixture::lies(pfad), QByteArray("alt\r\n"));
    EXPECT_EQ(markiert(), 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.contains(QDir::toNativeSeparators(pfad)));
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("Bereich/Kunde exportieren"));
}

// The export's own connection to the database refused by the system (too
// many open files): told once, naming the export file, that the database
// cannot be read, and why, with SQLite's text; nothing is written.
TEST_F(BereichsexportTest, DatabaseTheExportCannotOpenIsToldWithItsReason) {
    const QString pfad = f.pfad();
    testsupport::SqliteStoerung schicht(f.db.path());
    ASSERT_TRUE(schicht.bereit());
    std::cout << "[ fault    ] " << testsupport::SqliteStoerung::art() << " (EMFILE)" << std::endl;
    schicht.stoereOeffnenAb(1);
    EXPECT_FALSE(Schreibe_BereichExport(f.bereich, pfad, BereichsexportFixture::maerz()));
    schicht.aufheben();
    EXPECT_FALSE(QFile::exists(pfad));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              QStringLiteral("Die Datei\r\n") + QDir::toNativeSeparators(pfad) +
                  QStringLiteral("\r\nkann nicht geschrieben werden:\r\nDie Datenbank kann nicht "
                                 "gelesen werden. Eine Datei der Datenbank lässt sich nicht "
                                 "öffnen: es sind zu viele Dateien geöffnet. (Datenbank: ") +
                  QDir::toNativeSeparators(f.db.path()) +
                  QStringLiteral(")\r\n\r\nEine Datei dieses Namens bleibt unverändert."));
}

// The program killed with the written values marked and the marks not yet
// committed: the file is in place whole, and after the restart no value is
// marked, so the next export offers them again.
TEST_F(BereichsexportTest, KilledWhileMarkingLeavesEveryValueUnmarked) {
    ASSERT_TRUE(DBAdd_IsExported());
    for (int tag = 10; tag < 20; ++tag)
        f.messwert(f.punkt, QStringLiteral("2024-03-%1 06:00:00").arg(tag), 2);
    // The opening sees the mark's column only under the profiles that use
    // it: it is there.
    const auto oeffne = [] {
        const bool ok = Oeffne_Datenbank();
        DbSpalten.bDBHat_IsExported = true;
        return ok;
    };
    DB_Schliessen();
    EXPECT_TRUE(testsupport::stirbtBei(platform::kill::kExportMarked, 1, [&] {
        if (oeffne())
            Schreibe_BereichExport(f.bereich, f.pfad(), BereichsexportFixture::maerz());
    }));
    ASSERT_TRUE(oeffne());
    EXPECT_EQ(markiert(), 0);
    const QByteArray geschrieben = BereichsexportFixture::lies(f.pfad());
    EXPECT_EQ(export_(f.bereich, BereichsexportFixture::maerz()).size(), kBeispiel.size() + 20);
    EXPECT_EQ(BereichsexportFixture::lies(f.pfad()), geschrieben);
    EXPECT_EQ(markiert(), 11);
}

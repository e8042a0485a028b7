// Tank files to and from a site database: the data lines of both contents,
// the round trip into a fresh tank object, refused and short files, the
// handheld file name, the questions and a cancelled import.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include <tuple>

#include "exchange/Codepage.h"
#include "exchange/Tankaustausch.h"
#include "MessdateiFixture.h"
#include "sitedb/Lookups.h"
#include "sitedb/Meldungen.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"

using namespace exchange;
using testsupport::ScopedLocale;

namespace {

// Carries tank data from a database through a real file and back, checking the bytes written, the
// rows stored and the questions put to the user. SetUp stores one object with one point and one
// value row, which the export tests write out and compare with the expected text. The import tests
// build a file with kopf() and datei(), queue answers in the fake UI and then read the database
// through stand(), werte() or a query. Answers are used up in the order the import asks, so they
// have to be queued before the call and in that order.
class TankaustauschTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.db.ok());
        // The cache lives outside the fixture, so what it learned from one test's database has to
        // go before the next test fills its own.
        mpSuchCache().leeren();
        tank = objekt(QStringLiteral("Tank 3, Halle 2, Nord"), 850);
        // The 14 characters of the number fill all three number fields of a data line: 4 in the
        // first, 8 with the leading space in the second and the last 2 in the third, giving 1234,
        // then 5678901 after a space, then 23.
        punkt = f.db.insert(QStringLiteral("Messpunkte"),
                            {{"SO_ID", tank}, {"Nummer", "1234 567890123"}, {"Typ", "P"},
                             {"DN", 50}, {"Ort", "Tank Nord"}, {"SortIndex", 0}});
        // The currents differ by 0.0125 - 0.0025 = 0.01, the single figure the file keeps of them.
        // Potentials and current are written times 1000, hence -852, -1012 and 10.
        f.db.insert(QStringLiteral("MP_MW"),
                    {{"MP_ID", punkt}, {"MessreiheID", f.reihe}, {"Datum", "2024-03-05 10:00:00"},
                     {"Messtyp", 1}, {"Kan1E", -0.852}, {"Kan1A", -1.012}, {"StromE", 0.0125},
                     {"StromA", 0.0025}});
    }
    void TearDown() override { mpSuchCache().leeren(); }

    qint32 objekt(const QVariant &kommentar = QVariant(), const QVariant &skrit = QVariant()) {
        return f.db.insert(QStringLiteral("Schutzobjekte"),
                           {{"E_ID", f.bereich}, {"Name", "T"}, {"Kommentar", kommentar},
                            {"Skrit", skrit}, {"SortCrit", 0}});
    }
    QString datei(const QStringList &zeilen, const QString &name = QStringLiteral("T.SLD")) {
        const QString p = f.pfad(name);
        MessdateiFixture::schreibe(p, toCp1252(zeilen.join(QStringLiteral("\r\n")) +
                                               QStringLiteral("\r\n")));
        return p;
    }
    static QStringList kopf(const char *zeile2 = "[KOPF]") {
        return {"V1.0", QLatin1String(zeile2), "Tank 3", "Halle 2", "05.03.2024", "-850 mV", "",
                "", "", "", "", "", "[DATEN]"};
    }
    // Condenses the database into one string, so that the states before and after an import can be
    // compared. Only the columns named here and three row counts go in; a changed diameter would
    // not show.
    QString stand() const {
        QString s;
        for (const char *t : {"Messreihen", "MP_MW", "Messpunkte"})
            s += QStringLiteral("%1 ").arg(f.db.count(QLatin1String(t)));
        QSqlQuery q(f.db.db());
        // Concatenation with null gives null, and group_concat leaves nulls out, so without ifnull
        // an object with one empty column would vanish from the text. The left join keeps objects
        // that have no point yet.
        q.exec(QStringLiteral("SELECT group_concat(ifnull(S.Kommentar,'-') || ifnull(S.Skrit,'-') || "
                              "ifnull(S.KartexFile,'-') || ifnull(Ort,'-') || ifnull(Typ,'-'), '|') "
                              "FROM Schutzobjekte AS S "
                              "LEFT JOIN Messpunkte ON Messpunkte.SO_ID = S.ID"));
        EXPECT_TRUE(q.next());
        return s + q.value(0).toString();
    }
    QString werte(qint32 objektId) const {
        QSqlQuery q(f.db.db());
        q.exec(QStringLiteral(
                   "SELECT group_concat(P.Nummer || '|' || P.Typ || '|' || ifnull(P.DN,'-') || '|' "
                   "|| ifnull(P.Ort,'-') || '|' || ifnull(W.Kan1E,'-') || '|' || ifnull(W.Kan1A,'-') "
                   "|| '|' || ifnull(W.Kan2E,'-') || '|' || ifnull(W.StromE,'-') || '|' || "
                   "ifnull(W.StromA,'-') || '|' || W.Messtyp || '|' || ifnull(W.Kommentar,'-'), '/') "
                   "FROM Messpunkte AS P JOIN MP_MW AS W ON W.MP_ID = P.ID WHERE P.SO_ID = %1")
                   .arg(objektId));
        q.next();
        return q.value(0).toString();
    }
    int meldungen(int nummer) const {
        // The message is built with a marker character as its argument, and section() keeps the
        // text before that marker. A shown message thus counts whichever point it names, as long
        // as its title and opening words agree.
        const Meldung m = Meldung_Bauen(nummer, QStringLiteral("\x01"));
        int n = 0;
        for (const auto &c : ui.messages())
            n += c.title == m.title && c.text.startsWith(m.text.section('\x01', 0, 0));
        return n;
    }

    MessdateiFixture f;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    qint32 tank = 0, punkt = 0;
};

}  // namespace

TEST_F(TankaustauschTest, DataLinesOfBothContents) {
    ScopedLocale de(ScopedLocale::deutsch());
    const QString p = f.pfad(QStringLiteral("TANK.SLD"));
    ASSERT_TRUE(Export_Tankdatei(tank, p, QStringLiteral("05.03.2024"), 0,
                                 Messdateiinhalt::LetzteWerte));
    // The diameter field is three characters wide, so 50 gets a space in front. The empty fields
    // between -1012 and 10 belong to the second channel, for which the value row holds nothing.
    EXPECT_EQ(MessdateiFixture::lies(p),
              QByteArray("V1.0\r\n[KOPF]\r\nTank 3\r\nHalle 2\r\n05.03.2024\r\n850\r\n\r\n\r\n\r\n"
                         "\r\n\r\n\r\n[DATEN]\r\n"
                         "1234; 5678901;23;P;-852;-1012;;;10; 50;Tank Nord;\r\n"
                         "ENDE;;;;;;;;;;;;;;;;\r\n"));
    QSqlQuery q(f.db.db());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Messpunkte SET DN = 100 WHERE ID = %1").arg(punkt)));
    ASSERT_TRUE(Export_Tankdatei(tank, p, QString(), 0, Messdateiinhalt::Leerformular));
    EXPECT_TRUE(MessdateiFixture::lies(p).endsWith(
        "[DATEN]\r\n1234; 5678901;23;P;;;;;;100;Tank Nord;\r\nENDE;;;;;;;;;;;;;;;;\r\n"));
    // The series content leaves points without a value out; without a row
    // the file holds the header alone.
    ASSERT_TRUE(Export_Tankdatei(tank, p, QString(), f.reihe + 1, Messdateiinhalt::Messreihe));
    EXPECT_TRUE(MessdateiFixture::lies(p).endsWith("\r\n[DATEN]\r\n"));
    EXPECT_TRUE(ui.messages().empty());
}

// Diameters the three characters cannot hold are left empty, and one box
// names their points, together with a text the code page lost.
TEST_F(TankaustauschTest, DiametersTheFieldCannotHoldAreLeftEmptyAndNamedOnce) {
    ScopedLocale de(ScopedLocale::deutsch());
    QSqlQuery q(f.db.db());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Messpunkte SET DN = 1000 WHERE ID = %1").arg(punkt)));
    // 999 is the largest whole number that fits three characters; 150.5 would need five. The null
    // diameter of point 4 also leaves an empty field but is not counted as one that failed to fit,
    // so the box speaks of 2 points.
    for (const auto &[nummer, dn, ort] :
         {std::tuple{"2", QVariant(150.5), QString::fromUtf8("Schnee ☃")},
          std::tuple{"3", QVariant(999), QString()}, std::tuple{"4", QVariant(), QString()}})
        f.db.insert(QStringLiteral("Messpunkte"),
                    {{"SO_ID", tank}, {"Nummer", nummer}, {"Typ", "P"}, {"DN", dn}, {"Ort", ort},
                     {"SortIndex", QString::fromLatin1(nummer).toInt()}});
    const QString p = f.pfad(QStringLiteral("DN.SLD"));
    ASSERT_TRUE(Export_Tankdatei(tank, p, QString(), 0, Messdateiinhalt::Leerformular));
    EXPECT_TRUE(MessdateiFixture::lies(p).endsWith("[DATEN]\r\n"
                                                   "1234; 5678901;23;P;;;;;;;Tank Nord;\r\n"
                                                   "2; ;;P;;;;;;;Schnee ?;\r\n"
                                                   "3; ;;P;;;;;;999;;\r\n"
                                                   "4; ;;P;;;;;;;;\r\n"
                                                   "ENDE;;;;;;;;;;;;;;;;\r\n"));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages().at(0).title, QStringLiteral("Tankdatei-Export"));
    EXPECT_EQ(ui.messages().at(0).text,
              QStringLiteral("Die Datei\r\n%1\r\nwurde geschrieben.\r\n\r\n").arg(p) +
                  QString::fromUtf8("1 Text enthält Zeichen, die die Datei nicht darstellen kann: "
                                    "„Schnee ☃“.\r\nDiese Zeichen stehen in der Datei als „?“."
                                    "\r\n\r\n2 Messpunkte haben einen Nenndurchmesser, der nicht "
                                    "in die 3 Zeichen seines Felds passt; diese Felder sind leer "
                                    "geblieben: „1234 567890123“ (DN 1000), „2“ (DN 150,5)."));
}

TEST_F(TankaustauschTest, ExportedValuesComeBackInAFreshObject) {
    for (const QLocale &l : {ScopedLocale::deutsch(), ScopedLocale::englisch()}) {
        ScopedLocale locale(l);
        const QString p = f.pfad(QStringLiteral("RUND.SLD"));
        ASSERT_TRUE(Export_Tankdatei(tank, p, QStringLiteral("05.03.2024"), f.reihe,
                                     Messdateiinhalt::Messreihe));
        const qint32 frisch = objekt();
        mpSuchCache().leeren();
        ui.clear();
        ui.answerText(QStringLiteral("07.03.2024")).answerText(QStringLiteral("Rund"));
        ui.answer(platform::ID_YES);
        Import_Tankdatei(p, frisch);
        // The file carries one current, so the difference of 0.01 returns as StromE and StromA
        // becomes 0.0 rather than null; the stored 0.0125 and 0.0025 cannot be recovered. The two
        // dashes are the nulls of Kan2E and Kommentar.
        EXPECT_EQ(werte(frisch),
                  QStringLiteral("1234 567890123|P|50.0|Tank Nord|-0.852|-1.012|-|0.01|0.0|1|-"));
        // The proposals: the file's date and line 4 as the title.
        ASSERT_EQ(ui.count(testsupport::UiCall::InputBox), 2);
        EXPECT_EQ(ui.calls.at(0).arg, Datum_Allgemein(QDateTime(QDate(2024, 3, 5), QTime(0, 0))));
        EXPECT_EQ(ui.calls.at(1).arg, QStringLiteral("Halle 2"));
        EXPECT_EQ(meldungen(7), 1);
    }
}

TEST_F(TankaustauschTest, RefusedAndShortFilesStoreNothing) {
    const QString vorher = stand();
    // The section name is matched with its case: [kopf] is refused with message 34 before either
    // input box appears.
    Import_Tankdatei(datei(kopf("[kopf]")), tank);
    EXPECT_EQ(meldungen(34), 1);
    EXPECT_EQ(ui.count(testsupport::UiCall::InputBox), 0);
    ui.clear();
    ui.answerText(QStringLiteral("08.03.2024")).answerText(QStringLiteral("Neun"));
    // Nine lines stop short of [DATEN], the thirteenth. The date is still asked for, but the title
    // box does not come and the second queued answer stays unused.
    Import_Tankdatei(datei(kopf().mid(0, 9)), tank);
    EXPECT_EQ(ui.count(testsupport::UiCall::InputBox), 1);
    EXPECT_EQ(stand(), vorher);
}

TEST_F(TankaustauschTest, HeaderFillAndHandheldName) {
    const struct {
        const char *datei;
        const char *kartex;
    } cases[] = {{"tank07.sld", "TANK07"}, {"behaelter_nord.sld", "BEHAELTE"}};
    // The file name without its extension goes to KartexFile in capitals and cut to 8 characters:
    // behaelter_nord becomes BEHAELTE.
    for (const auto &c : cases) {
        const qint32 leer = objekt();
        ui.answerText(QStringLiteral("09.03.2024")).answerText(QStringLiteral("T"));
        Import_Tankdatei(datei(kopf(), QLatin1String(c.datei)), leer);
        QSqlQuery q(f.db.db());
        q.exec(QStringLiteral("SELECT Kommentar, Skrit, KartexFile FROM Schutzobjekte WHERE ID = %1")
                   .arg(leer));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("Tank 3, "));
        // The header says -850 mV; the number is stored without its sign, and the unit is dropped.
        EXPECT_EQ(q.value(1).toDouble(), 850.0);
        EXPECT_EQ(q.value(2).toString(), QLatin1String(c.kartex));
    }
}

TEST_F(TankaustauschTest, QuestionsOnMissingAndChangedPoints) {
    ui.answerText(QStringLiteral("10.03.2024")).answerText(QStringLiteral("T"));
    // Changed location after the 20th character: no question; a changed type
    // asks (No keeps it); the first missing point No, the next Yes creates it
    // and every later one.
    ui.answer(platform::ID_NO).answer(platform::ID_NO).answer(platform::ID_YES);
    // Of the seven lines, five are stored: A is declined and ENDE holds no point. ENDE does not
    // stop the reading either, since B and C come after it.
    Import_Tankdatei(datei(kopf() + QStringList{
                                        "1234; 5678901;23;P;-850;;;;;;Tank Nord;a",
                                        "1234; 5678901;23;K;-851;;;;;;Tank Nord;b",
                                        "A;;;P;-1;;;;;;;",
                                        "ENDE",
                                        "B;;;P;-2;;;;; 80;Ost;",
                                        "C;;;P;-3;;;;;;;",
                                        "B;;;P;-4;;;;;;Ost;",
                                    }),
                     tank);
    EXPECT_EQ(meldungen(31), 1);
    // Asked for A and for B; the Yes at B covers C, and the second B line finds the point just
    // made.
    EXPECT_EQ(meldungen(7), 2);
    QSqlQuery q(f.db.db());
    q.exec(QStringLiteral("SELECT Nummer, SortIndex, ifnull(DN,'-') FROM Messpunkte WHERE SO_ID = %1 "
                          "ORDER BY ID").arg(tank));
    QStringList p;
    while (q.next())
        p << q.value(0).toString() + '|' + q.value(1).toString() + '|' + q.value(2).toString();
    // A declined point uses up no sort index: the new ones get 0 and then 10. B takes its diameter
    // from the padded field, while C, whose field is empty, stays null.
    EXPECT_EQ(p, (QStringList{"1234 567890123|0|50", "B|0|80", "C|10|-"}));
    // 4 rows come with the fixture, 1 from SetUp and 5 from the file. The line whose type change
    // was turned down is stored all the same.
    EXPECT_EQ(f.db.count(QStringLiteral("MP_MW")) , 4 + 1 + 5);
}

TEST_F(TankaustauschTest, APointSeenAgainIsComparedWithWhatTheRunLeftIt) {
    ui.answerText(QStringLiteral("12.03.2024")).answerText(QStringLiteral("T"));
    // D is created before the first comparison, E after it; 1234 takes the
    // new type at its first line.
    ui.answer(platform::ID_YES)   // 7: D, and every later one
        .answer(platform::ID_NO)  // 31: D as M
        .answer(platform::ID_YES) // 31: 1234 as K
        .answer(platform::ID_NO); // 31: E as K
    // Once type K is accepted at the third line, the fourth no longer differs and asks nothing. D
    // kept P when M was turned down, so its next line, the fifth, agrees as well.
    Import_Tankdatei(datei(kopf() + QStringList{
                                        "D;;;P;-1;;;;;;West;",
                                        "D;;;M;-2;;;;;;West;",
                                        "1234; 5678901;23;K;-3;;;;;;Tank Nord;",
                                        "1234; 5678901;23;K;-4;;;;;;Tank Nord;",
                                        "D;;;P;-5;;;;;;West;",
                                        "E;;;P;-6;;;;;;Nord;",
                                        "E;;;K;-7;;;;;;Nord;",
                                    }),
                     tank);
    EXPECT_EQ(meldungen(7), 1);
    // The points asked about, in order.
    const QString titel31 = Meldung_Bauen(31, QString()).title;
    QStringList gefragt;
    for (const auto &c : ui.messages())
        if (c.title == titel31)
            gefragt << c.text;
    EXPECT_EQ(gefragt, (QStringList{Meldung_Bauen(31, QStringLiteral("D;")).text,
                                    Meldung_Bauen(31, QStringLiteral("1234 567890123;")).text,
                                    Meldung_Bauen(31, QStringLiteral("E;")).text}));
    QSqlQuery q(f.db.db());
    q.exec(QStringLiteral("SELECT Nummer || '|' || Typ FROM Messpunkte WHERE SO_ID = %1 "
                          "ORDER BY ID").arg(tank));
    QStringList p;
    while (q.next())
        p << q.value(0).toString();
    EXPECT_EQ(p, (QStringList{"1234 567890123|K", "D|P", "E|P"}));
    EXPECT_EQ(f.db.count(QStringLiteral("MP_MW")), 4 + 1 + 7);
}

TEST_F(TankaustauschTest, CancelAtAMissingPointLeavesTheDatabaseUnchanged) {
    const qint32 leer = objekt();
    const QString vorher = stand();
    ui.answerText(QStringLiteral("11.03.2024")).answerText(QStringLiteral("T"));
    ui.answer(platform::ID_CANCEL);
    // Number 1234 exists under the other object but not under this one, so the first line already
    // asks. Cancel ends the run there: X is not asked about, and neither a series nor the header
    // data remain.
    Import_Tankdatei(datei(kopf() + QStringList{"1234; 5678901;23;P;-850;;;;;;Tank Nord;",
                                                "X;;;P;-1;;;;;;;"},
                           QStringLiteral("neu.sld")),
                     leer);
    EXPECT_EQ(meldungen(7), 1);
    EXPECT_EQ(stand(), vorher);
}

// Measurement files read into a site database: the round trip through a
// file, refused versions, the questions and their answers, the object's
// header fields, and that a cancelled or failed import leaves nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>
#include <QVariant>

#include "exchange/Codepage.h"
#include "exchange/Messdateiexport.h"
#include "exchange/Messdateiimport.h"
#include "MessdateiFixture.h"
#include "sitedb/Importsperre.h"
#include "sitedb/Meldungen.h"
#include "sitedb/MesspunktSuche.h"
#include "sitedb/Typen.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedZeitzone.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/ZweistelligeJahre.h"

using namespace exchange;
using platform::ID_CANCEL;
using platform::ID_NO;
using platform::ID_YES;
using testsupport::ScopedLocale;

namespace {

QStringList kopf(const char *version = "V3.4") {
    return {QLatin1String(version), "Bahnhofstr. 1", "", "05.03.2024", "Herbst", "-850 mV", "",
            "QM", "", "V3.4", ""};
}

// A test writes a file with datei(), queues the answers in the order the import asks for them,
// runs the import, and then checks the messages through meldungen() and the database through
// stand() or its own queries. The German locale is needed for decimal commas in the files.
class MessdateiImportTest : public ::testing::Test {
protected:
    // The search cache outlives the fixture, while each test starts a new database. Points
    // remembered from an earlier one could otherwise be taken for points of this one, so it is
    // emptied before and after.
    void SetUp() override {
        ASSERT_TRUE(f.db.ok());
        mpSuchCache().leeren();
    }
    void TearDown() override { mpSuchCache().leeren(); }

    // Every line gets a CR LF, the last one too. An empty list therefore gives a file with one
    // empty line.
    QString datei(const QStringList &zeilen, const QString &name = QStringLiteral("NEU.OVD")) {
        const QString p = f.pfad(name);
        MessdateiFixture::schreibe(p, toCp1252(zeilen.join(QStringLiteral("\r\n")) +
                                               QStringLiteral("\r\n")));
        return p;
    }
    // The answers to date and title, in that order.
    void datumUndTitel(const QString &datum = QStringLiteral("06.03.2024 12:00"),
                       const QString &titel = QStringLiteral("Herbst  ")) {
        ui.answerText(datum).answerText(titel);
    }
    // A count of every table the import writes, to see that nothing changed.
    QString stand() const {
        // Added or removed rows and changed object headers show up here, but not a changed field
        // inside an existing point. A test that overwrites points has to query them itself.
        QString s;
        for (const char *t : {"Messreihen", "MP_MW", "Messpunkte", "Typen"})
            s += QStringLiteral("%1 ").arg(f.db.count(QLatin1String(t)));
        QSqlQuery q(f.db.db());
        // In SQL a NULL joined with || makes the whole text NULL, and group_concat leaves such
        // rows out. The ifnull calls keep objects with empty header fields visible.
        q.exec(QStringLiteral("SELECT group_concat(ifnull(Kommentar,'-') || ifnull(Skrit,'-') || "
                              "ifnull(KartexFile,'-') || SortCrit, '|') FROM Schutzobjekte"));
        q.next();
        return s + q.value(0).toString();
    }
    // The catalogue numbers of the messages shown, told by title and the
    // text before the insert.
    std::vector<int> meldungen() const {
        // Messages come back in the order shown. Those whose number is not in the list below are
        // passed over, so a test that must rule out any further message also checks
        // ui.messages().size().
        std::vector<int> out;
        for (const auto &c : ui.messages()) {
            for (int n : {5, 7, 8, 14, 18, 31, 39}) {
                // The control character stands in for the inserted text and marks where it begins;
                // the comparison stops there, because the real insert differs from call to call.
                const Meldung m = Meldung_Bauen(n, QStringLiteral("\x01"));
                if (c.title == m.title && c.text.startsWith(m.text.section('\x01', 0, 0)))
                    out.push_back(n);
            }
        }
        return out;
    }

    MessdateiFixture f;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    ScopedLocale de{ScopedLocale::deutsch()};
};

}  // namespace

TEST_F(MessdateiImportTest, SeriesRoundTripIntoAnotherObject) {
    const QString p = f.pfad(QStringLiteral("OBJA.OVD"));
    ASSERT_TRUE(Export_Messdatei(f.objektA, p, QStringLiteral("05.03.2024"),
                                 QStringLiteral("Frühjahr"), f.reihe, 0, Messdateiinhalt::Messreihe));
    // A new object has no points and no header data, so the import must create the points and fill
    // the header from the file.
    const qint32 ziel = f.db.addSchutzobjekt(f.bereich, QStringLiteral("Ziel"));
    datumUndTitel();
    ui.answer(ID_YES);  // create the missing points
    Import_Messdatei(p, ziel);
    EXPECT_EQ(meldungen(), std::vector<int>{7});

    QSqlQuery q(f.db.db());
    // The row a is the original of object A and b its copy, paired by point number. IS treats two
    // NULLs as equal, where = would give NULL and fail the check. The condition on pa.SO_ID keeps
    // out object B's value in the same series.
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT a.Kan1E = b.Kan1E OR (a.Kan1E IS NULL AND b.Kan1E IS NULL), "
        "a.Kan1A IS b.Kan1A, a.Kan2E IS b.Kan2E, a.Kan2A IS b.Kan2A, a.Kan1AC IS b.Kan1AC, "
        "a.StromE IS b.StromE, a.StromA IS b.StromA, a.MikE IS b.MikE, a.MikA IS b.MikA, "
        "a.Res IS b.Res, a.RRohr IS b.RRohr, ifnull(a.Kommentar,'') = ifnull(b.Kommentar,''), "
        "ifnull(a.QM,'0') = b.QM, n.SortIndex, n.Nummer, b.Messtyp, b.Datum "
        "FROM MP_MW a JOIN Messpunkte pa ON pa.ID = a.MP_ID "
        "JOIN Messpunkte n ON n.Nummer = pa.Nummer AND n.SO_ID = %1 "
        "JOIN MP_MW b ON b.MP_ID = n.ID WHERE a.MessreiheID = %2 AND pa.SO_ID = %3 "
        "ORDER BY n.SortIndex")
                            .arg(ziel)
                            .arg(f.reihe)
                            .arg(f.objektA)));
    int zeilen = 0;
    while (q.next()) {
        // The file has no field for StromE, so the import must rebuild it: 50 and 75 hundredths
        // give 0.5 + 0.75 = 1.25. MikE comes back the same way as 1 + 2 = 3.
        for (int i = 0; i < 13; ++i)
            EXPECT_TRUE(q.value(i).toBool()) << "column " << i << " of point " << zeilen;
        // Created points are ordered in steps of ten as they stand in the file: 0, then 10.
        EXPECT_EQ(q.value(13).toInt(), 10 * zeilen);
        EXPECT_EQ(q.value(15).toInt(), 1);
        // The typed moment counts, not the 05.03.2024 of the file.
        EXPECT_EQ(q.value(16).toString(), QStringLiteral("2024-03-06 12:00:00"));
        ++zeilen;
    }
    // Without this count an empty result would pass, since the loop would check nothing.
    EXPECT_EQ(zeilen, 2);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT QMInfo, Titel FROM Messreihen ORDER BY ID DESC")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Q'") + QString::fromUtf8("ü") + QChar(0x9D));
    // The answer was "Herbst" with two blanks behind it; the title is stored trimmed.
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Herbst"));
    // The target's empty header fields came from the file.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Kommentar, Skrit, KartexFile, SortCrit FROM "
                                      "Schutzobjekte WHERE ID = %1")
                           .arg(ziel)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Hauptstr. 5, Nordstadt"));
    // The file says "-850 mV"; the criterion is stored without its sign.
    EXPECT_EQ(q.value(1).toDouble(), 850.0);
    EXPECT_TRUE(q.value(2).isNull());  // "OBJA" belongs to object A
    EXPECT_EQ(q.value(3).toInt(), 4);  // the file has metres
}

TEST_F(MessdateiImportTest, RefusedVersionsStoreNothing) {
    // The version must match exactly: a small v or a blank at the end is enough for a refusal,
    // though with different messages.
    const struct {
        const char *version;
        int meldung;
    } cases[] = {{"V3.6", 39}, {"v3.4", 39}, {"V3.4 ", 5}, {"V3.0", 5}};
    const QString vorher = stand();
    for (const auto &c : cases) {
        ui.clear();
        QStringList z = kopf();
        z[0] = QLatin1String(c.version);
        z << felder({"1", "P", "0"});
        datumUndTitel();
        Import_Messdatei(datei(z), f.objektA);
        EXPECT_EQ(meldungen(), std::vector<int>{c.meldung}) << c.version;
        // The refusal comes before the first question, so the queued date and title stay unused.
        EXPECT_EQ(ui.count(testsupport::UiCall::InputBox), 0) << c.version;
        EXPECT_EQ(stand(), vorher) << c.version;
    }
    // An empty file is no measurement file either.
    ui.clear();
    Import_Messdatei(datei({}), f.objektA);
    EXPECT_EQ(meldungen(), std::vector<int>{5});
    EXPECT_EQ(stand(), vorher);
}

TEST_F(MessdateiImportTest, PrescanCodes) {
    // The results fit this pattern: 1 when a point has no metre, 2 when the metres are multiples
    // of ten, 3 when one is not, as with 25 or 15.
    const struct {
        std::vector<const char *> meter;
        int code;
    } cases[] = {{{"", "10"}, 1}, {{"0", "10", "20", "30"}, 2}, {{"0", "10", "25"}, 3}, {{"15"}, 3}};
    for (const auto &c : cases) {
        QStringList z = kopf();
        for (const char *m : c.meter)
            z << felder({"1", "P", m});
        // Lines after the end line still count.
        z << QStringLiteral("ENDE;;;;;;;;;;;;;;;;") << QString()
          << felder({"9", "P", c.meter.back()});
        EXPECT_EQ(Pruefe_Messdatei(datei(z)), c.code);
    }
    // A file that cannot be opened gives 0, a code no readable case returns, and one message
    // naming it.
    EXPECT_EQ(Pruefe_Messdatei(f.pfad(QStringLiteral("fehlt.OVD"))), 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("fehlt.OVD")));
}

TEST_F(MessdateiImportTest, CancelAtAMissingPointLeavesTheDatabaseAsItWas) {
    const QString vorher = stand();
    // Point 1 exists and differs (overwritten on Yes), point 77 is missing.
    const QString p = datei(kopf() + QStringList{felder({"1", "K", "0", "Neu", "-850"}),
                                                 felder({"77", "P", "5", "", "-900"})});
    datumUndTitel();
    // Yes accepts the new type and location of point 1 before the cancel arrives at point 77, so
    // the cancel has to undo an overwrite already agreed to.
    ui.answer(ID_YES).answer(ID_CANCEL);
    Import_Messdatei(p, f.objektA);
    EXPECT_EQ(meldungen(), (std::vector<int>{31, 7}));
    EXPECT_EQ(stand(), vorher);
    // stand() does not see a point's fields, so the type is read directly: still P, not the K of
    // the file.
    QSqlQuery q(f.db.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Typ, Ort FROM Messpunkte WHERE ID = %1").arg(f.p1)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("P"));

    // The same file again with the same date is accepted (no message 14).
    ui.clear();
    datumUndTitel();
    ui.answer(ID_NO).answer(ID_NO);  // keep point 1, skip point 77
    Import_Messdatei(p, f.objektA);
    EXPECT_EQ(meldungen(), (std::vector<int>{31, 7}));
    EXPECT_EQ(f.db.count(QStringLiteral("Messreihen")), 2);
    // Four values from the fixture plus one for point 1. Keeping the point's stored data does not
    // discard its measured value; the skipped point 77 brings none.
    EXPECT_EQ(f.db.count(QStringLiteral("MP_MW")), 5);
}

TEST_F(MessdateiImportTest, DateQuestionRepeatsForBadAndTakenDates) {
    const QString p = datei(kopf() + QStringList{felder({"1", "P", "0", "Weg", "-850"})});
    // Not a date, then the date of A's series, then a free one; point 1
    // matches as it is stored (metre, type, location, pipe resistance).
    ui.answerText(QStringLiteral("gestern"))
        .answerText(QStringLiteral("05.03.2024 10:00"))
        .answerText(QStringLiteral("05.03.2024 10:00:01"))
        .answerText(QString());  // no title: cancelled
    // Three date questions and one for the title: a bad or taken date asks again, while an empty
    // title ends the import. One second after the stored series is already a free moment.
    Import_Messdatei(p, f.objektA);
    EXPECT_EQ(meldungen(), std::vector<int>{14});
    const auto eingaben = [&] {
        std::vector<testsupport::UiCall> out;
        for (const auto &c : ui.calls)
            if (c.kind == testsupport::UiCall::InputBox)
                out.push_back(c);
        return out;
    }();
    // The entries are read by index below, so the count is asserted first.
    ASSERT_EQ(eingaben.size(), 4u);
    EXPECT_EQ(eingaben[0].title, QStringLiteral("Messdaten importieren"));
    EXPECT_EQ(eingaben[0].arg, QStringLiteral("05.03.2024"));  // the proposal of line 4
    EXPECT_EQ(eingaben[3].arg, QStringLiteral("Herbst"));
    EXPECT_EQ(f.db.count(QStringLiteral("Messreihen")), 1);
    // The text that is no date was named, with the form a date takes.
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("„gestern“")));
    EXPECT_TRUE(ui.messages()[0].text.contains(QStringLiteral("TT.MM.JJJJ")));

    // The same moment for another object is no conflict.
    ui.clear();
    ui.answerText(QStringLiteral("05.03.2024 10:00")).answerText(QStringLiteral("x"));
    ui.answer(ID_YES);
    Import_Messdatei(p, f.db.addSchutzobjekt(f.bereich, QStringLiteral("C")));
    EXPECT_EQ(meldungen(), std::vector<int>{7});
    // The fixture's series and this one; the cancelled attempt before it stored none.
    EXPECT_EQ(f.db.count(QStringLiteral("Messreihen")), 2);

    // A time the clock skips where the office is (the spring change) is
    // taken as typed.
    {
        // In Berlin the clock jumps from 02:00 to 03:00 on this day, so 02:30 does not exist
        // there. A conversion through local time would move or reject it.
        const testsupport::ScopedZeitzone berlin("Europe/Berlin");
        ui.clear();
        ui.answerText(QStringLiteral("31.03.2024 02:30")).answerText(QStringLiteral("Nacht"));
        ui.answer(ID_YES);
        Import_Messdatei(p, f.db.addSchutzobjekt(f.bereich, QStringLiteral("D")));
        EXPECT_EQ(meldungen(), std::vector<int>{7});
        // The total is checked as well, because a complaint about the date would not appear in
        // meldungen().
        EXPECT_EQ(ui.messages().size(), 1u) << ui.messageTexts().join('\n').toStdString();
        QSqlQuery q(f.db.db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT Datum FROM Messreihen WHERE Titel = 'Nacht'")) &&
                    q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("2024-03-31 02:30:00"));
    }
}

// Line 4 gives the series date with a two-digit year ("15.03.30"): the
// date proposed is read around the program's today, and a user who takes
// the proposal stores the series on that day.
TEST_F(MessdateiImportTest, TwoDigitYearOfLine4IsReadAroundToday) {
    // With this set the fake user confirms what each input box proposes, so the stored date is the
    // one the import worked out itself.
    ui.takesProposals = true;
    for (const testsupport::ZweistelligesJahr &j : testsupport::zweistelligeJahre()) {
        SCOPED_TRACE(j.name());
        const testsupport::ScopedNow jetzt(QDateTime(j.heute, QTime(12, 0)));
        QStringList zeilen = kopf();
        zeilen[3] = QStringLiteral("15.03.") + j.ziffern();
        const QString p = datei(zeilen << felder({"1", "P", "0", "Weg", "-850"}));
        // A new object for every case, so that no date can collide with a series stored in an
        // earlier round.
        const qint32 objekt = f.db.addSchutzobjekt(f.bereich, QStringLiteral("J") + j.ziffern());
        ui.clear();
        ASSERT_TRUE(Import_Messdatei(p, objekt));
        ASSERT_FALSE(ui.calls.empty());
        EXPECT_EQ(ui.calls.front().kind, testsupport::UiCall::InputBox);
        EXPECT_EQ(ui.calls.front().arg, QStringLiteral("15.03.%1").arg(j.erwartet));
        QSqlQuery q(f.db.db());
        // The way through MP_MW and the object's points also proves that a value was stored.
        // DISTINCT with the second next() below shows that they all carry one date.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT DISTINCT r.Datum FROM Messreihen r "
                                          "JOIN MP_MW w ON w.MessreiheID = r.ID "
                                          "JOIN Messpunkte p ON p.ID = w.MP_ID "
                                          "WHERE p.SO_ID = %1")
                               .arg(objekt)));
        ASSERT_TRUE(q.next());
        // A date without a time is stored as midnight, not as the noon of the simulated clock.
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("%1-03-15 00:00:00").arg(j.erwartet));
        EXPECT_FALSE(q.next());
    }
}

TEST_F(MessdateiImportTest, MissingValueMarkersAndHeaderFill) {
    // Only area and name are given, so the import finds the header fields unfilled.
    const qint32 ziel =
        f.db.insert(QStringLiteral("Schutzobjekte"), {{"E_ID", f.bereich}, {"Name", "Leer"}});
    QStringList z = kopf("V3.2");
    z[2] = QString();
    z[5] = QStringLiteral("-1200 mV");
    // -10000 in field 5 and 1000000 in field 10 mark missing values. Taken as numbers they would
    // be stored as -10 V and a current of 10000; both StromE and StromA must stay NULL. The pipe
    // resistance 5 beside them is a real value.
    z << felder({"1", "P", "", "", "-10000", "", "", "", "", "1000000", "", "5"});
    datumUndTitel();
    ui.answer(ID_YES);
    Import_Messdatei(datei(z, QStringLiteral("Leitung-Nord.x.OVD")), ziel);
    QSqlQuery q(f.db.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Kan1E, StromE, StromA, RRohr FROM MP_MW "
                                      "WHERE MessreiheID = (SELECT MAX(ID) FROM Messreihen)")));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).isNull());
    EXPECT_TRUE(q.value(1).isNull());
    EXPECT_TRUE(q.value(2).isNull());
    EXPECT_EQ(q.value(3).toDouble(), 5.0);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Kommentar, Skrit, KartexFile, SortCrit FROM "
                                      "Schutzobjekte WHERE ID = %1")
                           .arg(ziel)));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Bahnhofstr. 1, "));
    EXPECT_EQ(q.value(1).toDouble(), 1200.0);
    // The card name comes from the file name, cut to eight characters and in capitals:
    // "Leitung-Nord.x" becomes "LEITUNG-".
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("LEITUNG-"));
    EXPECT_EQ(q.value(3).toInt(), 0);  // no metre in the file
}

TEST_F(MessdateiImportTest, TypeMapTranslatesCreatedComparedAndOverwrittenPoints) {
    // The lines test the parsing: blanks and small letters ("p = px" gives P to PX), an empty
    // target for S, a line without a source type, and a second equals sign, which belongs to the
    // target, so LA becomes "A=B".
    MessdateiFixture::schreibe(f.pfad(QStringLiteral("typen.txt")),
                               "p = px\r\nS=\r\n=K\r\nLA=A=B\r\n");
    // Point 1 is stored as "PX" already: with the map it does not differ.
    QSqlQuery q(f.db.db());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Messpunkte SET Typ = 'PX' WHERE ID = %1").arg(f.p1)));
    const QString p = datei(kopf() + QStringList{felder({"1", "P", "0", "Weg", "", "", "", "", "",
                                                         "", "", "5,0"}),
                                                 felder({"50", "LA", "3"})});
    datumUndTitel();
    ui.answer(ID_YES).answer(ID_YES);  // message 8, then message 7
    Import_Messdatei(p, f.objektA);
    // Message 31, the one for a point that differs, is absent: P from the file was translated to
    // PX before the comparison.
    EXPECT_EQ(meldungen(), (std::vector<int>{8, 7}));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Typ FROM Messpunkte WHERE Nummer = '50'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("A=B"));
    // The map is stored for the object's area. Sorted by Standard the rows are LA, P and S, which
    // gives the order expected below.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT \"User\" FROM Typen WHERE E_ID = %1 AND "
                                      "Standard IN ('P', 'S', 'LA') ORDER BY Standard")
                           .arg(f.bereich)));
    QStringList user;
    while (q.next())
        user << q.value(0).toString();
    EXPECT_EQ(user, (QStringList{"A=B", "PX", ""}));
    TypTabelle_Leeren();
    TypTabelle_Standard();
}

// The main loop's ticks go on while the import asks; the import holds the
// lock under which they take no received message, and lets it go at its end.
TEST_F(MessdateiImportTest, NoMessageIsTakenWhileTheImportAsks) {
    int fragen = 0;
    bool gesperrt = false;
    // The hook runs while a message is open, the moment at which a tick of the main loop could
    // come in between.
    ui.whileOpen = [&] {
        ++fragen;
        gesperrt = Importsperre::aktiv();
    };
    const QString vorher = stand();
    datumUndTitel();
    ui.answer(ID_CANCEL);
    Import_Messdatei(datei(kopf() + QStringList{felder({"88", "P"})}), f.objektA);
    // The date and title boxes do not call the hook, so the one call comes from the question about
    // the missing point 88, answered with cancel.
    EXPECT_EQ(fragen, 1);
    EXPECT_TRUE(gesperrt);
    EXPECT_FALSE(Importsperre::aktiv());
    EXPECT_EQ(stand(), vorher);
    // The hook refers to local variables of this test, while ui lives on in the fixture until
    // after the body has ended.
    ui.whileOpen = {};
}

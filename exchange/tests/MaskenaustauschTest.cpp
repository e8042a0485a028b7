// Masks to and from a site database: the golden file of the fixture object,
// the priority filters, the placeholder, the round trip into an empty
// object, the pre-scan, refused files and how the object's header is filled.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

#include "exchange/Codepage.h"
#include "exchange/Maskenaustausch.h"
#include "exchange/Messdatei.h"
#include "MessdateiFixture.h"
#include "sitedb/Meldungen.h"
#include "sitedb/MesspunktSuche.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"

using namespace exchange;
using testsupport::ScopedLocale;

namespace {

// Gives each test its own fixture database, a fake user interface that records the message boxes,
// and helpers to write mask files and read back what was stored. The point search cache lives
// outside the fixture, so it is emptied before and after each test; otherwise points found in one
// test's database could answer for another's.
class MaskenaustauschTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running on a database that did not open.
        ASSERT_TRUE(f.db.ok());
        mpSuchCache().leeren();
    }
    void TearDown() override { mpSuchCache().leeren(); }

    // Writes the lines as a Windows-1252 file, each ended by CR LF, and returns its path. An empty
    // list still gives one CR LF. The name matters to tests that look at the header, because the
    // import derives the object's file name from it.
    QString datei(const QStringList &zeilen, const QString &name = QStringLiteral("NEU.BEZ")) {
        const QString p = f.pfad(name);
        MessdateiFixture::schreibe(p, toCp1252(zeilen.join(QStringLiteral("\r\n")) +
                                               QStringLiteral("\r\n")));
        return p;
    }
    // Comment, criterion and file name are left unset, so an import is free to fill them.
    qint32 leeresObjekt(const QString &name = QStringLiteral("Leer")) {
        return f.db.insert(QStringLiteral("Schutzobjekte"),
                           {{"E_ID", f.bereich}, {"Name", name}, {"SortCrit", 0}});
    }
    // The points of `objekt` as "Nummer|Typ|Meter|Ort|RRohr|DN|Section|Priority|SortIndex",
    // in ID order.
    QStringList punkte(qint32 objekt) const {
        QSqlQuery q(f.db.db());
        // Each column goes through ifnull because a single NULL would turn the whole joined text
        // into NULL. The "-" also tells a NULL from an empty string.
        q.prepare(QStringLiteral(
            "SELECT ifnull(Nummer,'-') || '|' || ifnull(Typ,'-') || '|' || ifnull(Meter,'-') || "
            "'|' || ifnull(Ort,'-') || '|' || ifnull(RRohr,'-') || '|' || ifnull(DN,'-') || '|' || "
            "ifnull(Section,'-') || '|' || ifnull(Priority,'-') || '|' || ifnull(SortIndex,'-') "
            "FROM Messpunkte WHERE SO_ID = ? ORDER BY ID"));
        q.addBindValue(objekt);
        q.exec();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // The list order is comment, criterion, file name and sort criterion; the expected lists in
    // the tests rely on it.
    QVariantList kopf(qint32 objekt) const {
        QSqlQuery q(f.db.db());
        q.prepare(QStringLiteral(
            "SELECT Kommentar, Skrit, KartexFile, SortCrit FROM Schutzobjekte WHERE ID = ?"));
        q.addBindValue(objekt);
        q.exec();
        q.next();
        return {q.value(0), q.value(1), q.value(2), q.value(3)};
    }
    // Counts the boxes whose title and text both equal the message built with an empty insert. A
    // message that carries a point number has to be compared separately, as the last test does for
    // number 18.
    int meldungen(int nummer) const {
        const Meldung m = Meldung_Bauen(nummer, QString());
        int n = 0;
        for (const auto &c : ui.messages())
            n += c.title == m.title && c.text == m.text;
        return n;
    }
    // Returns the file's lines without the empty piece after the last CR LF. The six header lines
    // come first, so the points start at index 6.
    QStringList geschrieben(const QString &pfad) const {
        QStringList z = fromCp1252(MessdateiFixture::lies(pfad)).split(QStringLiteral("\r\n"));
        EXPECT_EQ(z.takeLast(), QString());  // the last line ends with CR LF too
        return z;
    }

    MessdateiFixture f;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
};

// A header the import accepts: "Maske" on the first line and "Daten" at the start of the sixth.
// Tests append their point lines to it.
const QStringList kKopf = {"Maske", "Bahnhofstr. 1", "", "", "-850 mV", "Daten V2.0"};

}  // namespace

TEST_F(MaskenaustauschTest, GoldenMaskOfTheFixtureObject) {
    ScopedLocale de(ScopedLocale::deutsch());
    const QString p = f.pfad(QStringLiteral("OBJA.BEZ"));
    ASSERT_TRUE(Export_Maske(f.objektA, p, 0));
    EXPECT_EQ(MessdateiFixture::lies(p),
              QByteArray("Maske\r\nHauptstr. 5\r\nNordstadt\r\n\r\n-850 mV\r\nDaten V2.0\r\n"
                         "1;P    ;0;Weg;5; 100;U;1;\r\n"
                         "2;S    ;12,5;;;; ;2;\r\n"
                         "3;LA   ;20;;;; ;3;\r\n"
                         "4;P    ;30;;;; ;;\r\n"
                         "######;P   ;;;;;\r\n"));
    // An export that leaves nothing out shows no box.
    EXPECT_EQ(ui.messages().size(), 0u);
}

// Diameters the four characters cannot hold are left empty and named in one
// box; one that fits is written whole.
TEST_F(MaskenaustauschTest, DiametersTheFieldCannotHoldAreLeftEmptyAndNamedOnce) {
    ScopedLocale de(ScopedLocale::deutsch());
    QSqlQuery q(f.db.db());
    // Points 1 and 3 get diameters of five characters, point 2 gets one of exactly four. Only the
    // first two may be named in the message.
    for (const auto &[id, dn] : {std::pair{f.p1, 12345.0}, std::pair{f.p2, 1000.0},
                                 std::pair{f.p3, -12.5}})
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Messpunkte SET DN = %1 WHERE ID = %2")
                               .arg(dn)
                               .arg(id)));
    const QString p = f.pfad(QStringLiteral("DN.BEZ"));
    // Leaving a diameter out does not make the export fail; the file is written and the result is
    // still true.
    ASSERT_TRUE(Export_Maske(f.objektA, p, 0));
    EXPECT_EQ(geschrieben(p).mid(6, 3), (QStringList{"1;P    ;0;Weg;5;;U;1;",
                                                     "2;S    ;12,5;;;1000; ;2;",
                                                     "3;LA   ;20;;;; ;3;"}));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages().at(0).title, QStringLiteral("Masken-Export"));
    EXPECT_EQ(ui.messages().at(0).text,
              QStringLiteral("Die Datei\r\n%1\r\nwurde geschrieben.\r\n\r\n").arg(p) +
                  QString::fromUtf8("2 Messpunkte haben einen Nenndurchmesser, der nicht in die 4 "
                                    "Zeichen seines Felds passt; diese Felder sind leer geblieben: "
                                    "„1“ (DN 12345), „3“ (DN -12,5)."));
}

TEST_F(MaskenaustauschTest, PriorityFiltersAndThePlaceholder) {
    // The fixture's points 1 to 3 have priorities 1 to 3 and point 4 has none. Filters 1, 2 and 3
    // keep points of at least that priority, so 2 gives "23". Filter 4 keeps all but priority 3,
    // including the point without one. The unlisted value 9 filters nothing, just like 0.
    const struct {
        int filter;
        const char *nummern;
    } cases[] = {{0, "1234"}, {1, "123"}, {2, "23"}, {3, "3"}, {4, "124"}, {9, "1234"}};
    const QString p = f.pfad(QStringLiteral("F.BEZ"));
    for (const auto &c : cases) {
        ASSERT_TRUE(Export_Maske(f.objektA, p, c.filter));
        QString nummern;
        // Skips the six header lines and the closing line, seven in all, so that only point
        // numbers are collected.
        for (const QString &z : geschrieben(p).mid(6, geschrieben(p).size() - 7))
            nummern += z.section(';', 0, 0);
        EXPECT_EQ(nummern, QLatin1String(c.nummern)) << c.filter;
    }
    EXPECT_EQ(ui.messages().size(), 0u);

    // Filter 3 on points of priorities 1 and 2: the placeholder and message 30.
    const qint32 objekt = leeresObjekt();
    f.db.insert(QStringLiteral("Messpunkte"), {{"SO_ID", objekt}, {"Nummer", "A"}, {"Priority", 1}});
    f.db.insert(QStringLiteral("Messpunkte"), {{"SO_ID", objekt}, {"Nummer", "B"}, {"Priority", 2}});
    ASSERT_TRUE(Export_Maske(objekt, p, 3));
    // With no point left, one placeholder line with number 0 and type P stands in for them, and
    // the closing line follows as usual.
    EXPECT_EQ(geschrieben(p).mid(6), (QStringList{"0;P;;;;;", "######;P   ;;;;;"}));
    EXPECT_EQ(meldungen(30), 1);
    // A missing object leaves comment and criterion lines empty.
    ASSERT_TRUE(Export_Maske(99999, p, 0));
    EXPECT_EQ(geschrieben(p).mid(0, 6), (QStringList{"Maske", "", "", "", "", "Daten V2.0"}));
}

TEST_F(MaskenaustauschTest, ExportedMaskRecreatesEveryPointField) {
    for (const QLocale &l : {ScopedLocale::deutsch(), ScopedLocale::englisch()}) {
        ScopedLocale locale(l);
        QSqlQuery q(f.db.db());
        // Puts umlauts and fractions into point 2, so that both code page and decimal separator
        // are put to the test on the way out and back.
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Messpunkte SET Meter = 1250.5, RRohr = 0.75, "
                                          "Ort = 'Straße Nord', Typ = 'Ü' WHERE ID = %1")
                               .arg(f.p2)));
        // The locale name is part of the file name because the import does not reuse a name
        // another object already has. With one shared name the second object would get none and
        // the header check would fail.
        const QString p = f.pfad(QStringLiteral("RUND_%1.BEZ").arg(l.name()));
        ASSERT_TRUE(Export_Maske(f.objektA, p, 0));
        const qint32 ziel = leeresObjekt(l.name());
        // The points were just changed by direct SQL and the target object is new, so the cache is
        // emptied to make the import look at the database as it now stands.
        mpSuchCache().leeren();
        Import_MaskenDatei(p, ziel);
        QStringList erwartet = punkte(f.objektA);
        // The sort index follows the file: 1, 11, 21, 31.
        for (int i = 0; i < erwartet.size(); ++i)
            erwartet[i] = erwartet[i].section('|', 0, 7) + QStringLiteral("|%1").arg(1 + 10 * i);
        EXPECT_EQ(punkte(ziel), erwartet) << l.name().toStdString();
        // The two comment lines are joined again with ", " and the criterion loses its sign. The
        // sort criterion becomes 4 because the file has metres; without any it stays 0, as other
        // tests here show.
        EXPECT_EQ(kopf(ziel),
                  (QVariantList{"Hauptstr. 5, Nordstadt", 850, Kartexname(p), 4}));
    }
}

// Code 1 means a point has no metre, 3 that the chainage jumps and 2 that neither was found. A
// step from 5 to 15.4 still gives 2, but a single point at 11 already gives 3.
TEST_F(MaskenaustauschTest, PreScanCodes) {
    const struct {
        std::vector<const char *> meter;
        int code;
    } cases[] = {
        {{"0", "10", "20", "30"}, 2},
        {{"0", "150", "420"}, 3},
        {{"0", "", "20"}, 1},
        {{"5", "15,4"}, 2},
        {{"11"}, 3},
        {{}, 2},
    };
    for (const auto &c : cases) {
        QStringList z = kKopf;
        int n = 0;
        for (const char *m : c.meter)
            z << QStringLiteral("P%1;P;%2;;;;;;").arg(++n).arg(QLatin1String(m));
        // The blank line and the closing line must not count as points without a metre. The case
        // with no points shows it: it gives 2, not 1.
        z << QString() << QStringLiteral("######;P   ;;;;;");
        EXPECT_EQ(Pruefe_MaskenDatei(datei(z)), c.code) << z.join(QLatin1Char('/')).toStdString();
    }
    EXPECT_EQ(Pruefe_MaskenDatei(f.pfad(QStringLiteral("FEHLT.BEZ"))), 0);
    // The count covers the whole test, so it also proves that the scans of readable files showed
    // no box.
    EXPECT_EQ(ui.messages().size(), 1u);  // the file that cannot be read
}

TEST_F(MaskenaustauschTest, RefusedFilesStoreNothing) {
    // Each file breaks one header rule: case, position or a trailing blank of "Maske", or a sixth
    // line that does not start with "Daten". The last is empty but for a line end. Most carry a
    // point 9 that would show up if it were stored.
    const QStringList faelle[] = {
        {"maske", "", "", "", "", "Daten V2.0", "9;P;;;;;;;"},
        {"", "Maske", "", "", "", "Daten V2.0", "9;P;;;;;;;"},
        {"Maske ", "", "", "", "", "Daten V2.0", "9;P;;;;;;;"},
        {"Maske", "", "", "", "", "Werte", "9;P;;;;;;;"},
        {},
    };
    const QVariantList vorher = kopf(f.objektB);
    for (const QStringList &z : faelle) {
        // Clears the recorded boxes so that the counts below belong to this file alone.
        ui.clear();
        Import_MaskenDatei(datei(z), f.objektB);
        EXPECT_EQ(meldungen(2), 1) << z.join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(ui.messages().size(), 1u) << z.join(QLatin1Char('/')).toStdString();
    }
    EXPECT_EQ(punkte(f.objektB).size(), 1);
    EXPECT_EQ(kopf(f.objektB), vorher);
}

TEST_F(MaskenaustauschTest, ExistingPointsStayAndTheFifthLineGetsSortIndex41) {
    const QStringList vorher = punkte(f.objektA);
    // Numbers 1 to 4 already exist and are passed over, even where the line has another type or
    // location. They still use up a sort index, while "##" and the blank line use none: 1, 11, 21
    // and 31 go to known points, so the first line for 5 gets 41.
    Import_MaskenDatei(datei(kKopf + QStringList{"1;K;;Neu;;;;;", "2;;;;;;", "##", "3;;;;;;", "",
                                                 "4;;;;;;", "5;LA;;Ost;;;N;2;", "5;LA;;;;;;;"}),
                       f.objektA);
    const QStringList nachher = punkte(f.objektA);
    ASSERT_EQ(nachher.size(), vorher.size() + 2);
    EXPECT_EQ(nachher.mid(0, vorher.size()), vorher);
    // The same number twice gives two points: the lookup holds the points
    // from before the import.
    EXPECT_EQ(nachher.at(4), QStringLiteral("5|LA|-|Ost|-|-|3|2|41"));
    EXPECT_EQ(nachher.at(5), QStringLiteral("5|LA|-|-|-|-|-|-|51"));
    // No line had a metre: the order stays; the filled header stays.
    EXPECT_EQ(kopf(f.objektA), (QVariantList{"Hauptstr. 5, Nordstadt", 850, "OBJA", 0}));
}

TEST_F(MaskenaustauschTest, HeaderFillRules) {
    // Two empty comment lines give ", "; the criterion its first four
    // characters; the file name sanitised.
    const qint32 leer = leeresObjekt();
    // The name loses its blank, is cut at the first dot and put in capitals: "nord ost.x.bez"
    // becomes NORDOST.
    Import_MaskenDatei(datei({"Maske", "", "", "", "-1200 mV", "Daten"}, QStringLiteral("nord ost.x.bez")),
                       leer);
    EXPECT_EQ(kopf(leer), (QVariantList{", ", 120, "NORDOST", 0}));
    // A name another object has already stays unused; comment lines come
    // back from the handheld's code page.
    const qint32 zweites = leeresObjekt(QStringLiteral("Zwei"));
    // "Nord Ost.BEZ" also reduces to NORDOST, which the first object now holds, so this object's
    // file name stays NULL. The empty criterion line reads as 0, and the one point with a metre
    // sets the sort criterion to 4.
    Import_MaskenDatei(datei({"Maske", Konvertiere_Win2DOS(QString::fromUtf8("Brücke")), "Süd", "",
                              "", "Daten V2.0", "1;P;5;;;;;;"},
                             QStringLiteral("Nord Ost.BEZ")),
                       zweites);
    const QVariantList k = kopf(zweites);
    EXPECT_EQ(k.mid(0, 2), (QVariantList{QString::fromUtf8("Brücke, Süd"), 0}));
    EXPECT_TRUE(k.at(2).isNull());
    EXPECT_EQ(k.at(3), 4);
    // An object whose header is filled keeps it.
    Import_MaskenDatei(datei({"Maske", "X", "Y", "", "-100", "Daten V2.0"}), f.objektA);
    EXPECT_EQ(kopf(f.objektA), (QVariantList{"Hauptstr. 5, Nordstadt", 850, "OBJA", 0}));
}

TEST_F(MaskenaustauschTest, ChainageJumpsAskWhetherAPointIsNew) {
    // Point 2 is stored at 12.5; the file has it at 150 and jumps: message 18.
    ui.answer(platform::ID_YES);
    Import_MaskenDatei(datei(kKopf + QStringList{"1;P;0;;;;;;", "2;S;150;;;;;;", "9;P;420;;;;;;"}),
                       f.objektA);
    int frage18 = 0;
    // Message 18 names the point, so it is built with "2" and compared by its text.
    const Meldung m = Meldung_Bauen(18, QStringLiteral("2"));
    for (const auto &c : ui.messages())
        frage18 += c.text == m.text;
    EXPECT_EQ(frage18, 1);
    const QStringList p = punkte(f.objektA);
    // Four stored points plus two new ones. The old point 2 stays and a second one is added at
    // 150. Point 1 matches the stored one but still takes index 1, which leaves 11 and 21 for the
    // new points.
    ASSERT_EQ(p.size(), 6);
    EXPECT_EQ(p.at(4), QStringLiteral("2|S|150.0|-|-|-|-|-|11"));
    EXPECT_EQ(p.at(5), QStringLiteral("9|P|420.0|-|-|-|-|-|21"));
}

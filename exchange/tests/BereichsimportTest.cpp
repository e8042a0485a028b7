// Area files read into a site database: an area carried to a fresh database
// row for row, a second import of the same file, the questions and their
// answers, the records that are left out, and damaged files.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <iostream>
#include <memory>

#include "BereichsexportFixture.h"
#include "exchange/Bereichsimport.h"
#include "exchange/Codepage.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Importsperre.h"
#include "sitedb/Meldungen.h"
#include "sitedb/MesspunktSuche.h"
#include "sitedb/Sensoren.h"
#include "testsupport/FakeProgress.h"
#include "testsupport/FakeUi.h"
#include "testsupport/Kindprozess.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/ScopedZeitzone.h"
#include "testsupport/Todesstoss.h"

using namespace exchange;
using platform::ID_CANCEL;
using platform::ID_NO;
using platform::ID_YES;
using testsupport::ScopedLocale;

namespace {

// The rows of `sql`, one a line, each as its values joined by "|": Null and
// an empty text alike as nothing (the file cannot tell them apart), numbers
// by value, to the last bit.
QString zeilen(const QString &sql) {
    // Reads whatever database dbMain names at the moment, so the same helper serves the source
    // while it is open and the target afterwards.
    QSqlQuery q(dbMain());
    // A statement that fails returns its own text in angle brackets, so a mistyped column shows up
    // in the output instead of passing for an empty table.
    if (!q.exec(sql))
        return QStringLiteral("<%1>").arg(sql);
    QStringList out;
    // Rows stay in the order the statement gives, so each caller needs an ORDER BY that does not
    // rest on IDs; IDs differ between source and target.
    while (q.next()) {
        QStringList werte;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Numbers are told by the type the driver delivers. An integer 850 in one database and
            // a real 850.0 in the other both come out as "850".
            const bool zahl = v.typeId() == QMetaType::Double ||
                              v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
            // FloatingPointShortest gives the fewest digits that still read back to the same
            // double: -0.847 stays "-0.847", while a double one bit away prints a longer number
            // and makes the comparison fail.
            werte << (zahl ? QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest)
                           : v.toString());
        }
        out << werte.join(QLatin1Char('|'));
    }
    // No rows give an empty text, which AreaArrivesInAFreshDatabaseRowForRow uses to check that
    // the source fills every table.
    return out.join(QLatin1Char('\n'));
}

// Everything an area file carries, one entry a table, with the rows told
// apart by names, numbers and serials instead of IDs.
QStringList inhalt() {
    // Every statement about a point starts from this join, so a row is identified by object name
    // and point number.
    const QString punkt =
        QStringLiteral("FROM Messpunkte P JOIN Schutzobjekte O ON O.ID = P.SO_ID ");
    QStringList s;
    // The order of the entries is fixed: objects, points, sensors, links, programming, limits,
    // series, values. SecondImportFindsEverythingAndAddsTheValuesAgain relies on the first six
    // being those a repeated import leaves alone.
    s << zeilen(QStringLiteral("SELECT Name, Kommentar, KartexFile, Skrit, SortCrit "
                               "FROM Schutzobjekte ORDER BY Name"));
    s << zeilen(QStringLiteral("SELECT O.Name, P.Nummer, P.Typ, P.Meter, P.Ort, P.RRohr, "
                               "P.Section, P.DN, P.Kommentar, P.SortIndex, P.Priority ") +
                punkt + QStringLiteral("ORDER BY O.Name, P.Nummer"));
    s << zeilen(QStringLiteral("SELECT Serial, Telefon, Software, BattNew, NetzSoll, Netz, "
                               "Kommentar, DX, VD FROM Sensoren ORDER BY Serial"));
    // A link with Null in DX_B or VD_X means the same as one with 0, but zeilen() would print ""
    // for the one and "0" for the other; coalesce makes them equal.
    s << zeilen(QStringLiteral("SELECT O.Name, P.Nummer, S.Serial, D.Kan1T, D.Kan1F, D.Kan1K, "
                               "D.Kan2T, D.Kan2F, D.Kan2K, D.MikT, D.MikF, D.MikK, "
                               "coalesce(D.DX_B, 0), coalesce(D.VD_X, 0) ") +
                punkt +
                QStringLiteral("JOIN MP_DFU D ON D.MP_ID = P.ID JOIN Sensoren S ON S.ID = D.VL_ID "
                               "ORDER BY O.Name, P.Nummer, S.Serial"));
    // Programming hangs on the sensor and not on a point, so the serial alone identifies the row
    // here.
    s << zeilen(QStringLiteral(
        "SELECT S.Serial, G.PgmDatum, G.MR1, G.MR2, G.MZeiten, G.MMittel, G.MZeit1, G.MZeit2, "
        "G.MZeit3, G.MZeit4, G.FZeiten, G.FZeit1, G.FZeit2, G.FZeit3, G.FZeit4, G.FDiagnose, "
        "G.FbWorkDay, G.TaktMode, G.TaktEin, G.TaktAus, G.TaktDiff, G.GSM_Service, "
        "G.GSM_bAllOffice, G.GSM_Ziel1, G.GSM_Ziel2, G.GSM_Ziel3, G.GSM_bSenden2, "
        "G.GSM_bSenden3, G.DX_bIsDefB, G.GSM_bAllMobil, G.GSM_Mobil1, G.GSM_Mobil2, "
        "G.GSM_Mobil3, G.GSM_Mobil4 FROM VL_PGM G JOIN Sensoren S ON S.ID = G.VL_ID "
        "ORDER BY S.Serial"));
    s << zeilen(QStringLiteral("SELECT O.Name, P.Nummer, G.Kan1E_G, G.Kan1E_GUD, G.Kan1A_G, "
                               "G.Kan1A_GUD, G.Kan2E_G, G.Kan2E_GUD, G.Kan2A_G, G.Kan2A_GUD, "
                               "G.Kan1AC_G, G.Kan1AC_GUD, G.Kan2AC_G, G.Kan2AC_GUD, G.StromE_G, "
                               "G.StromE_GUD, G.StromA_G, G.StromA_GUD ") +
                punkt +
                QStringLiteral("JOIN MP_GRENZ G ON G.MP_ID = P.ID ORDER BY O.Name, P.Nummer"));
    s << zeilen(QStringLiteral("SELECT Titel, Datum, QMInfo FROM Messreihen ORDER BY Titel"));
    // The series is compared by title because its ID changes on import. The LEFT JOIN keeps the
    // values without a series; an inner join would drop the remote ones from the comparison
    // unnoticed.
    s << zeilen(QStringLiteral("SELECT O.Name, P.Nummer, W.Datum, W.Messtyp, W.Kan1E, W.Kan1A, "
                               "W.Kan1AC, W.Kan2E, W.Kan2A, W.Kan2AC, W.StromE, W.StromA, W.MikE, "
                               "W.MikA, W.Res, W.RRohr, W.Kommentar, W.QM, R.Titel ") +
                punkt +
                QStringLiteral("JOIN MP_MW W ON W.MP_ID = P.ID "
                               "LEFT JOIN Messreihen R ON R.ID = W.MessreiheID "
                               "ORDER BY O.Name, P.Nummer, W.Datum, W.Messtyp"));
    return s;
}

// The export fixture grown to every kind of record: a Dualix sensor on both
// channels, a doubled sensor on both halves, a point without sensor, a point
// with two sensors of six-digit serials, corrections, limits, a series shared
// by points of two objects, values of both kinds, umlauts, and dates in the
// hour the clock skips in spring. Values to the millivolt and finer, and
// values as a calibration computes them, with every bit a double has; the
// series value at point 12 of "Leitung 7" (criterion 850 mV) is off by
// -0.847 V, worse than the criterion.
struct Quellbereich : BereichsexportFixture {
    // IDs in the source database. They mean nothing in the target, where rows have to be found by
    // name, number or serial.
    qint32 punkt13 = 0, punkt1 = 0, punkt2 = 0, punkt3 = 0, punkt4 = 0, doppel = 0, reihe = 0;

    // Builds on the object, point, sensor and value the base fixture has already stored. The order
    // matters: links must exist before the updates that set their VD_X, and a series before the
    // values that name it.
    Quellbereich() {
        QSqlQuery q(db.db());
        // The doubled quotes are SQL for a single one, so the stored comment reads Schacht 'A'. An
        // import that pasted texts into its statements would stumble over it.
        q.exec(QStringLiteral("UPDATE Sensoren SET Telefon = '+491711234567', "
                              "Software = '091120:100101', Kommentar = 'Schacht ''A''' "
                              "WHERE ID = %1")
                   .arg(sensor));
        // Seven significant digits in the channel factors: a file with three decimals would bring
        // 1.2345678 back as 1.235 and 0.001234567 as 0.001.
        q.exec(QStringLiteral("UPDATE MP_DFU SET Kan1T = 'Rohr', Kan1F = 1.2345678, "
                              "Kan1K = -0.0525, MikF = 0.001234567, MikK = 3 WHERE MP_ID = %1")
                   .arg(punkt));
        // Three decimals on purpose: rounded to two, -1.256 would arrive as -1.26 and -0.884 as
        // -0.88.
        q.exec(QStringLiteral("UPDATE MP_MW SET Kan1E = -1.256, Kan1A = -0.884, StromE = 0.0123456 "
                              "WHERE ID = %1")
                   .arg(wert));
        punkt13 = punktIn(objekt, {{"Nummer", "13"},
                                   {"Typ", "S"},
                                   {"Meter", 1400},
                                   {"RRohr", 2.5},
                                   {"Kommentar", "Kreuzung"}});
        // The third argument chooses channel B. The base fixture's sensor now serves point 12 on
        // one channel and point 13 on the other, which makes it a Dualix sensor.
        link(sensor, punkt13, true);
        grenzen(punkt13);
        const qint32 objekt8 = db.insert(
            QStringLiteral("Schutzobjekte"),
            {{"E_ID", bereich},
             {"Name", "Leitung 8"},
             {"Kommentar", QString::fromUtf8("Straße über Gräben, Ölhafen")},
             {"KartexFile", "LTG8"},
             {"Skrit", 900},
             {"SortCrit", 2}});
        // Point 1 gets no sensor, yet it takes a series value below, so a point record with an
        // empty serial has to carry values too.
        punkt1 = punktIn(objekt8, {{"Nummer", "1"}, {"Typ", "P"}, {"Meter", 0}});
        punkt2 = punktIn(objekt8, {{"Nummer", "2"}, {"Typ", "P"}, {"Meter", 100}});
        punkt3 = punktIn(objekt8, {{"Nummer", "3"}, {"Typ", "P"}, {"Meter", 200}});
        // VD marks the sensor itself as doubled; which half serves which point is set on the links
        // further down.
        doppel = db.insert(QStringLiteral("Sensoren"), {{"Serial", 2000},
                                                        {"Telefon", "0171 2000"},
                                                        {"DX", 0},
                                                        {"VD", -1},
                                                        {"NetzSoll", -1},
                                                        {"Netz", -1}});
        link(doppel, punkt2, false);
        link(doppel, punkt3, false);
        // In SQLite a comparison yields 1 or 0, so the negated one sets -1 on the link of point 3
        // and 0 on that of point 2. One statement thus marks exactly one of the two halves.
        q.exec(QStringLiteral("UPDATE MP_DFU SET VD_X = -(MP_ID = %1) WHERE VL_ID = %2")
                   .arg(punkt3)
                   .arg(doppel));
        // The pairs replace single columns of the fixture's standard programming, so this sensor's
        // record differs from the others and a mix-up between sensors would show.
        programm(
            doppel,
            {{"TaktMode", 3}, {"TaktEin", 30}, {"GSM_Ziel1", "+49171"}, {"GSM_bAllMobil", -1}});
        grenzen(punkt2);
        // Title and quality text hold an apostrophe, the field separator and U+0081, a code that
        // page 1252 leaves unassigned. All of them must come back unchanged.
        reihe =
            db.insert(QStringLiteral("Messreihen"), {{"Titel", "Herbst '24"},
                                                     {"Datum", "2024-03-10 00:00:00"},
                                                     {"QMInfo", QStringLiteral("QM'1;\u0081x")}});
        // One point of "Leitung 7" and one of "Leitung 8" take a value of the same series. The
        // import must recognise the series across objects and store it once. MikE is a product
        // with a float factor, about 15.4249996, which has no short decimal form.
        for (qint32 mp : {punkt, punkt1})
            db.insert(QStringLiteral("MP_MW"), {{"MP_ID", mp},
                                                {"Datum", "2024-03-10 09:30:00"},
                                                {"Messtyp", 1},
                                                {"Kan1E", -1.05},
                                                {"Kan1A", -0.847},
                                                {"Kan2A", 0.25},
                                                {"MikE", 12.5 * double(1.234f)},
                                                {"Res", 3},
                                                {"Kommentar", "nass"},
                                                {"QM", "1"},
                                                {"MessreiheID", reihe}});
        // In Europe/Berlin the clock jumps from 02:00 to 03:00 on this day, so 02:30 does not
        // exist there. Code that went through local time would shift it by an hour.
        messwert(punkt2, QStringLiteral("2024-03-31 02:30:00"), 2, -0.75);
        // A measured 0 is a value and not an empty field; zeilen() prints "0" for it and nothing
        // for Null, so losing it would show.
        messwert(punkt3, QStringLiteral("2024-03-01 00:00:00"), 2, 0);

        // Two sensors on one point: a plain one and the X half of a doubled one.
        punkt4 = punktIn(objekt8, {{"Nummer", "4"},
                                   {"Typ", "KKS"},
                                   {"Meter", 312.75},
                                   {"Ort", QString::fromUtf8("Brücke Süd")}});
        // The largest six-digit serial, with a battery date inside the skipped hour, so that dates
        // on the sensor are put to the same proof as those of values.
        const qint32 gross = db.insert(QStringLiteral("Sensoren"),
                                       {{"Serial", 999999},
                                        {"Telefon", "+491719999999"},
                                        {"Software", "230101:200101"},
                                        {"BattNew", "2024-03-31 02:30:00"},
                                        {"Kommentar", QString::fromUtf8("Mast Nördlich")},
                                        {"DX", 0},
                                        {"VD", 0},
                                        {"NetzSoll", -1},
                                        {"Netz", 0}});
        // On 29 October 2023 the clock went back in Europe/Berlin, so 02:30 occurred twice that
        // night. The stored text must survive whichever of the two is meant.
        const qint32 halb = db.insert(QStringLiteral("Sensoren"), {{"Serial", 100001},
                                                                   {"Telefon", "0171 100001"},
                                                                   {"BattNew", "2023-10-29 02:30:00"},
                                                                   {"DX", 0},
                                                                   {"VD", -1},
                                                                   {"NetzSoll", 0},
                                                                   {"Netz", 0}});
        link(gross, punkt4, false);
        link(halb, punkt4, false);
        // Runs after both links are made and picks the one of the doubled sensor by its ID; the
        // plain sensor on the same point keeps its link as it is.
        q.exec(QStringLiteral("UPDATE MP_DFU SET VD_X = -1, Kan2T = 'Anode' WHERE VL_ID = %1")
                   .arg(halb));
        // Each of the two sensors gets programming of its own, so the two records under one point
        // must be assigned by serial and not by point.
        programm(gross, {{"PgmDatum", "2024-03-31 02:45:00"}, {"MZeiten", 4}});
        programm(halb, {{"GSM_Mobil1", "+4917100001"}});
        grenzen(punkt4);
        // A second series, used by a single value. inhalt() compares Datum as stored, so its time
        // of day in the skipped hour has to arrive as well.
        const qint32 fruehjahr = db.insert(QStringLiteral("Messreihen"),
                                           {{"Titel", QString::fromUtf8("Frühjahr ß")},
                                            {"Datum", "2024-03-31 02:30:00"}});
        // Kan2E is computed as value times factor plus offset with float constants, about -1.0952.
        // Its double has no short decimal form, so it arrives equal only if the file carries all
        // its digits.
        db.insert(QStringLiteral("MP_MW"), {{"MP_ID", punkt4},
                                            {"Datum", "2024-03-31 02:40:00"},
                                            {"Messtyp", 1},
                                            {"Kan1E", -0.9134},
                                            {"Kan1A", -0.8502},
                                            {"Kan2E", -0.847 * double(1.234f) + double(-0.05f)},
                                            {"StromE", 0.0123456},
                                            {"Kommentar", QString::fromUtf8("Grün")},
                                            {"MessreiheID", fruehjahr}});
        // The very first moment of the skipped hour, and below it the last second of the day
        // before: a shift in either direction changes a row.
        messwert(punkt4, QStringLiteral("2024-03-31 02:00:00"), 2, -1.25);
        messwert(punkt4, QStringLiteral("2024-03-30 23:59:59"), 2, -1.5);
    }

    // Both kinds of values switched on, remote and series; with either one off, inhalt() would
    // differ after the import.
    static Bereichsexportoptionen alles() { return maerz(true, true); }
};

// The catalogue numbers of the messages shown (0 for any other box).
std::vector<int> meldungen(const testsupport::FakeUi &ui) {
    // Recognises a message by its catalogue wording: each candidate is built with \x01 as its
    // inserted text, and the shown text must begin with whatever stands before that mark. Object
    // names and numbers put into the message therefore do not matter.
    std::vector<int> out;
    for (const auto &c : ui.messages()) {
        int nummer = 0;
        for (int n : {18, 25, 26, 27, 28, 29}) {
            const Meldung m = Meldung_Bauen(n, QStringLiteral("\x01"));
            if (c.title == m.title && c.text.startsWith(m.text.section(u'\x01', 0, 0)))
                nummer = n;
        }
        // A box that matches none of the candidates keeps 0. The expected lists use that for the
        // closing note, so the length of the result always equals the number of boxes shown.
        out.push_back(nummer);
    }
    return out;
}

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this helper, and the
// caller goes on.
void schreibe(const QString &pfad, const QByteArray &bytes) {
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The last line gets its line end too, as in an exported file. Cases that want a record cut off at
// the end of the file leave out the data line instead.
QByteArray cvd(const QStringList &zeilen) {
    return toCp1252(zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The area exported from a fresh source database under the current locale,
// with what it holds.
struct Ausfuhr {
    // The file together with the contents it was written from, so a target can be compared after
    // the source database is gone.
    QByteArray datei;
    QStringList inhalt;
};
// File and contents are both read while the source still lives: inhalt() goes through dbMain, and
// the database and its folder vanish with the local object on return.
Ausfuhr ausfuhr() {
    Quellbereich a;
    EXPECT_TRUE(a.db.ok());
    EXPECT_TRUE(Schreibe_BereichExport(a.bereich, a.pfad(), Quellbereich::alles()));
    return {BereichsexportFixture::lies(a.pfad()), inhalt()};
}

// Each test starts with an empty target area and answers Yes to every question it does not answer
// otherwise. Source and target cannot be open side by side, since both use dbMain, so the helpers
// below always finish with the one before they open the other.
class BereichsimportTest : public ::testing::Test {
protected:
    // With Yes as default a test queues answers only where it wants something else, or where the
    // number of questions is the point.
    void SetUp() override {
        neueDatenbank();
        ui.setDefaultAnswer(ID_YES);
    }
    // A fresh target database with the empty area "Nordnetz".
    void neueDatenbank() {
        // The old database must be gone before the new one is built. In a single assignment
        // make_unique would construct the new one first, and the old one would be torn down after
        // it, with dbMain already in use.
        db.reset();
        db = std::make_unique<FixtureDb>();
        ASSERT_TRUE(db->ok());
        // The point search keeps its finds outside the database. Without this, a point found in
        // the previous database could be taken for one of the new.
        mpSuchCache().leeren();
        bereich = db->addBereich(QStringLiteral("Nordnetz"));
    }
    // The source area exported under the current locale; the target
    // database is fresh afterwards.
    Ausfuhr ausfuhrInNeueDatenbank() {
        // Leaves db empty until neueDatenbank() fills it again, so nothing may use the fixture's
        // database between the two.
        db.reset();  // the source database takes dbMain meanwhile
        Ausfuhr a = ausfuhr();
        neueDatenbank();
        return a;
    }
    // Both caches outlive the fixture; emptied here, they cannot carry points or sensor flags into
    // the next test.
    void TearDown() override {
        mpSuchCache().leeren();
        sensorKanalFlags().leeren();
    }
    // The file lies in the folder of the current database under a fixed name. A later call
    // overwrites it, and after neueDatenbank() the path is a different one.
    QString datei(const QByteArray &bytes) {
        const QString p = db->folder() + QStringLiteral("/Nordnetz.cvd");
        schreibe(p, bytes);
        return p;
    }
    void importiere(const QByteArray &bytes) {
        const QString p = datei(bytes);
        // Starts every import with an empty search cache, as tests change the database by their
        // own statements in between.
        mpSuchCache().leeren();
        Import_Bereichsdatei(bereich, p);
    }
    // Imports the exported area into the fresh target: both objects are new
    // (and asked for), and every table arrives as it left.
    void importiereNeu(const Ausfuhr &a) {
        // Earlier boxes are dropped so that the message list holds only those of this import.
        ui.clear();
        importiere(a.datei);
        // Two questions of number 27, one for "Leitung 7" and one for "Leitung 8". The points
        // below a new object come in without being asked for.
        EXPECT_EQ(meldungen(ui), (std::vector<int>{27, 27}))
            << ui.messageTexts().join('\n').toStdString();
        const QStringList b = inhalt();
        // Guards the index below: with lists of unequal length the loop would read past the end of
        // one of them.
        ASSERT_EQ(b.size(), a.inhalt.size());
        // Compared table by table, so a failure prints the one table that differs and its index in
        // inhalt().
        for (int i = 0; i < b.size(); ++i)
            EXPECT_EQ(b[i], a.inhalt[i]);
    }
    // A statement that fails or yields no row gives -1, which no count can equal, so it never
    // passes as "nothing found".
    int anzahl(const QString &sql) {
        QSqlQuery q(dbMain());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

    // Held by pointer because tests replace the database midway or do without it while the source
    // is open.
    std::unique_ptr<FixtureDb> db;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeProgress fortschritt;
    qint32 bereich = 0;
};

}  // namespace

TEST_F(BereichsimportTest, AreaArrivesInAFreshDatabaseRowForRow) {
    // One locale with a decimal comma and one with a point, each for export and import alike.
    for (const QLocale &l : {ScopedLocale::deutsch(), QLocale::c()}) {
        SCOPED_TRACE(l.name().toStdString());
        const ScopedLocale gebiet(l);
        const Ausfuhr a = ausfuhrInNeueDatenbank();
        // Two empty tables would compare equal and prove nothing, so every kind of record must be
        // present in the source.
        for (const QString &tabelle : a.inhalt)
            ASSERT_FALSE(tabelle.isEmpty());
        importiereNeu(a);
        // The flags kept in memory must follow the import as well: 1234 serves two channels, 2000
        // is a doubled sensor.
        EXPECT_TRUE(sensorKanalFlags().bSensorDualix(1234));
        EXPECT_TRUE(sensorKanalFlags().bSensorVD(2000));
    }
}

// Exported under one locale and time zone and imported under another, as
// between two offices: every carried table arrives equal, no value doubled,
// both sensors of the point with two.
TEST_F(BereichsimportTest, AreaTravelsWholeBetweenLocalesAndTimeZones) {
    // Three locales and two zones make 6 exports. Each is read under the 2 other locales in both
    // zones, so 24 imports run in all.
    const char *const orte[] = {"C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"};
    const char *const zonen[] = {"Europe/Berlin", "UTC"};
    // The date form is a global of the program and is not put back by the scoped locale, so it is
    // saved here and restored at the end.
    const QString datumsformat = Programm.sDateFormat;
    // The program takes its date form from the locale it starts under.
    const auto wieBeimStart = [] {
        Programm.sDateFormat = QLocale().dateFormat(QLocale::ShortFormat);
    };
    for (const char *ausOrt : orte) {
        for (const char *ausZone : zonen) {
            // Declared outside the block: the writer's zone and locale end with the block, the
            // exported file lives on for all readers.
            Ausfuhr a;
            {
                const testsupport::ScopedZeitzone zone(ausZone);
                const testsupport::ScopedGebietsschema ort(ausOrt);
                // Must come after the locale is set, since it reads the date form from the default
                // locale of that moment.
                wieBeimStart();
                a = ausfuhrInNeueDatenbank();
            }
            for (const char *einOrt : orte) {
                // The same locale on both sides is left out here;
                // AreaArrivesInAFreshDatabaseRowForRow covers that.
                if (einOrt == ausOrt)
                    continue;
                for (const char *einZone : zonen) {
                    SCOPED_TRACE(std::string(ausOrt) + ' ' + ausZone + " -> " + einOrt + ' ' +
                                 einZone);
                    neueDatenbank();
                    const testsupport::ScopedZeitzone zone(einZone);
                    const testsupport::ScopedGebietsschema ort(einOrt);
                    wieBeimStart();
                    importiereNeu(a);
                    // The base fixture's value, two in the shared series, one each at points 2 and
                    // 3, and three at point 4: 1 + 2 + 2 + 3 = 8. A value lost or doubled changes
                    // the count.
                    EXPECT_EQ(db->count(QStringLiteral("MP_MW")), 8);
                    // Point 4 is the one with two sensors; a second link refused on import would
                    // leave 1.
                    EXPECT_EQ(anzahl(QStringLiteral(
                                  "SELECT count(*) FROM MP_DFU D JOIN Messpunkte P ON P.ID = "
                                  "D.MP_ID WHERE P.Nummer = '4'")),
                              2);
                }
            }
        }
    }
    Programm.sDateFormat = datumsformat;
}

// An area written by another run of the program, under German or US
// settings in its own time zone, and read here under the other: every value
// arrives as it was stored, to the last bit, in a file with the writer's
// decimal separator. The point at -0.847 V (earlier versions wrote -0.85,
// on the criterion) stays beyond the criterion.
TEST_F(BereichsimportTest, EveryValueArrivesAsStoredFromAnotherRunOfTheProgram) {
    // The settings of one run of the program, with the text its file must contain.
    struct Lauf {
        const char *ort, *zone, *kan1A;  // the point's off potential as the file holds it
    };
    // The text spans two neighbouring fields, the on and the off potential of the series value, so
    // it is not found in some other number by chance.
    const Lauf de{"de_DE.UTF-8", "Europe/Berlin", ";-1,05;-0,847;"};
    const Lauf us{"en_US.UTF-8", "America/New_York", ";-1.05;-0.847;"};
    // Writer first, reader second. Both ways are run, so each separator is once read under the
    // other locale.
    const std::pair<Lauf, Lauf> wege[] = {{de, us}, {us, de}};
    // Both locales are made ready here: the child starts no program.
    for (const Lauf &l : {de, us}) {
        const testsupport::ScopedGebietsschema bereit(l.ort);
    }
    // One source, written by a child process under each locale.
    Ausfuhr a[2];
    {
        // The fixture's own target has to go first, as the source is about to take dbMain.
        db.reset();
        Quellbereich quelle;
        ASSERT_TRUE(quelle.db.ok());
        // Read before the connection is closed below; it stands for both files, since they come
        // from the same source.
        const QStringList gesendet = inhalt();
        // An SQLite connection must not be carried into a child process. It is closed here, and
        // each child opens its own.
        DB_Schliessen();
        for (int i = 0; i < 2; ++i) {
            const Lauf &aus = wege[i].first;
            const QString pfad = quelle.db.folder() + QLatin1Char('/') + aus.ort + ".cvd";
            // The child's verdict comes back as the return value. Zone and locale are set inside
            // it before the database is opened, as at a start of the program, and the parent's
            // settings stay as they are.
            ASSERT_TRUE(testsupport::imKindprozess([&] {
                const testsupport::ScopedZeitzone zone(aus.zone);
                const testsupport::ScopedGebietsschema ort(aus.ort);
                return Oeffne_Datenbank() &&
                       Schreibe_BereichExport(quelle.bereich, pfad, Quellbereich::alles());
            }));
            a[i] = {BereichsexportFixture::lies(pfad), gesendet};
            // Checks the writer's separator in the file itself. Without this, a file written with
            // the wrong one could still read back equal.
            EXPECT_TRUE(a[i].datei.contains(aus.kan1A)) << a[i].datei.toStdString();
        }
    }
    for (int i = 0; i < 2; ++i) {
        const Lauf &ein = wege[i].second;
        SCOPED_TRACE(std::string(wege[i].first.ort) + " -> " + ein.ort);
        neueDatenbank();
        const testsupport::ScopedZeitzone zone(ein.zone);
        const testsupport::ScopedGebietsschema ort(ein.ort);
        importiereNeu(a[i]);
        // Criterion and value side by side: 847 mV falls 3 mV short of 850 mV. Rounded to -0.85
        // the value would sit exactly on the criterion and the point would no longer count as
        // beyond it.
        EXPECT_EQ(zeilen(QStringLiteral("SELECT O.Skrit, W.Kan1A FROM MP_MW W "
                                        "JOIN Messpunkte P ON P.ID = W.MP_ID "
                                        "JOIN Schutzobjekte O ON O.ID = P.SO_ID "
                                        "WHERE P.Nummer = '12' AND W.Messtyp = 1")),
                  QStringLiteral("850|-0.847"));
    }
}

TEST_F(BereichsimportTest, SecondImportFindsEverythingAndAddsTheValuesAgain) {
    const Ausfuhr a = ausfuhrInNeueDatenbank();
    importiere(a.datei);
    // The contents after one import are the measure for the second; the file is not changed in
    // between.
    const QStringList einmal = inhalt();
    // Gives one text per table, such as "MP_MW 8", so a failing comparison names the table. The
    // order is that of the indices used below.
    const auto zaehle = [&] {
        QStringList n;
        for (const char *t : {"Schutzobjekte", "Messpunkte", "MP_DFU", "Sensoren", "VL_PGM",
                              "MP_GRENZ", "Messreihen", "MP_MW"})
            n << QStringLiteral("%1 %2").arg(QLatin1String(t)).arg(db->count(QLatin1String(t)));
        return n;
    };
    // Takes the counts after the first import and doubles only the last two: "MP_MW 8" becomes
    // "MP_MW 16". For the other six tables the same number is expected again.
    QStringList erwartet = zaehle();
    for (int i : {6, 7})  // series and values come again
        erwartet[i] = erwartet[i].section(' ', 0, 0) + ' ' +
                      QString::number(2 * erwartet[i].section(' ', 1).toInt());
    ui.clear();
    importiere(a.datei);
    // No box at all: objects and points are found again with equal master data, so there is
    // nothing to ask.
    EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join('\n').toStdString();
    EXPECT_EQ(zaehle(), erwartet);
    // Equal counts could hide changed rows, so the first six tables are compared by content too.
    // Series and values are left out, as they now stand twice.
    EXPECT_EQ(inhalt().mid(0, 6), einmal.mid(0, 6));
}

// The program killed in the middle of an import, with some of the file's
// records written: after the restart the database is as before the import,
// and the import then runs whole.
TEST_F(BereichsimportTest, KilledImportLeavesTheDatabaseAsItWas) {
    const Ausfuhr a = ausfuhrInNeueDatenbank();
    // Written before the database is closed, so the child processes and the final import read the
    // same file.
    const QString p = datei(a.datei);
    // Records: a header line each, the series' QM line belongs to its value.
    const int saetze = int(a.datei.count("\r\n[")) + 1 - int(a.datei.count("[ValuesMMQM]"));
    // With too few records the three points of death below would fall together or lie outside the
    // file.
    ASSERT_GT(saetze, 10);
    const QStringList vorher = inhalt();
    // Dies once near the start, once in the middle and once just before the last record, when
    // almost everything has been written.
    for (int durchgang : {2, saetze / 2, saetze - 1}) {
        SCOPED_TRACE(durchgang);
        // The child opens the database for itself; the parent must not hold a connection while it
        // does so and dies.
        DB_Schliessen();
        EXPECT_TRUE(testsupport::stirbtBei(platform::kill::kImportLine, durchgang, [&] {
            if (Oeffne_Datenbank())
                Import_Bereichsdatei(bereich, p);
        }));
        // Opening the file again lets SQLite undo the transaction the dead process left open,
        // which is what the comparison after it rests on.
        ASSERT_TRUE(Oeffne_Datenbank());
        EXPECT_EQ(inhalt(), vorher);
    }
    // The three broken runs left nothing behind, so the import now finds a fresh database and
    // gives exactly the source's contents.
    importiere(a.datei);
    EXPECT_EQ(inhalt(), a.inhalt);
}

namespace {

// The opening lines of a file. An empty version leaves out the [Version] record altogether, which
// is not the same as a record with an empty value.
QStringList kopf(const QString &version = QStringLiteral("V1.2"),
                 const QString &bereich = QStringLiteral("Nordnetz")) {
    QStringList z{"[Type]", "Corvane Section Export"};
    if (!version.isEmpty())
        z << "[Version]" << version;
    return z << "[Section]" << bereich;
}
// The defaults repeat the master data QuestionsAnswersAndRecordsLeftOut stores for "Leitung 7".
// objekt("Leitung 7") therefore asks nothing, and a changed comment or file name brings question
// 26.
QStringList objekt(const QString &name, const QString &kommentar = QStringLiteral("Hauptleitung"),
                   const QString &kartex = QStringLiteral("LTG7")) {
    return {"[Object]", name + ';' + kommentar + ';' + kartex + ";850;0"};
}
// A point record of 12 fields with the serial in field 11. The position 100 is that of the stored
// point 12, so punkt("12") finds it without question 18.
QStringList punkt(const QString &nummer, const QString &serial = QString()) {
    return {"[MP]", nummer + ";P;100;;;;;;;;" + serial + ';'};
}
// A remote value: field 15 holds the kind 2 and field 16 the QM mark, which counts only from
// version V1.1 on.
QStringList fernwert(const QString &qm = QStringLiteral("1")) {
    return {"[Values]", "06.03.2024 06:00:00;-0.9;;;;;;;;;;;;;2;" + qm};
}
// A series value of kind 1. Title and date are the same in every call, so only the number in field
// 17 tells one series from another. The quality text contains the number, which shows whose text
// was stored.
QStringList reihenwert(const QString &reihe, bool mitQm = true) {
    QStringList z{"[ValuesMM]",
                  "10.03.2024 09:30:00;-1;;;;;;;;;;;;;1;1;" + reihe + ";Herbst;10.03.2024"};
    if (mitQm)
        z << "[ValuesMMQM]"
          << "QM " + reihe;
    return z;
}
// Fills only the first limit and its flag. The default -0.85 differs from the stored -1.2, so a
// query can tell the old row from the new.
QStringList grenzen(const QString &serial, const QString &kan1E = QStringLiteral("-0.85")) {
    return {"[MPGRENZ]", serial + ';' + kan1E + ";1;;;;;;;;;;;;;;"};
}

// One run of the import over a small file into the area "Nordnetz", which
// holds object "Leitung 7" with point "12" on sensor 1234 and its limits.
struct Ablauf {
    // The name goes into SCOPED_TRACE, so a failing case is reported by it.
    const char *name;
    QStringList zeilen;
    // Answers are used up in this order; any question after them gets the default Yes.
    std::vector<int> antworten;
    std::vector<int> meldungen;  // catalogue numbers, 0 the closing note
    const char *abfrage;         // what is then in the database
    // Compared as text with the first column of the first row, so each query packs all it checks
    // into one value.
    const char *erwartet;
    const char *vorher = "";  // run on the database first
};

// Objects, points and values in one text. Before an import it reads "1/1/0", so a case that must
// change nothing expects just that.
const char *const kZaehlung =
    "SELECT (SELECT count(*) FROM Schutzobjekte) || '/' || (SELECT count(*) FROM Messpunkte) "
    "|| '/' || (SELECT count(*) FROM MP_MW)";

// Every case starts from the same stored object, point, sensor and limits, rebuilt by the test.
// The cases do not depend on one another and can be reordered.
std::vector<Ablauf> ablaeufe() {
    const QStringList l7 = objekt("Leitung 7");
    // 301 series with equal title and date and different numbers. Each must become a row of its
    // own, and the value read last must still find its series.
    QStringList dreihundertEins = kopf() + l7 + punkt("12");
    for (int i = 1; i <= 301; ++i)
        dreihundertEins += reihenwert(QString::number(i));
    // Two cases show how answers reach. No to point 98 skips it with its value, Yes to 99 also
    // lets 97 in without a third question: points 12, 99 and 97 with one value, "1/3/1". Cancel at
    // point 99 takes back even the value already read for point 12, so the count returns to
    // "1/1/0".
    return {
        {"wrong type",
         QStringList{"[Type]", "Corvane Export"} + objekt("Neu") + punkt("1"),
         {},
         {25},
         kZaehlung,
         "1/1/0"},
        {"later version", kopf("V1.3") + objekt("Neu"), {}, {25}, kZaehlung, "1/1/0"},
        {"other area, No",
         kopf("V1.2", "Suednetz") + objekt("Neu"),
         {ID_NO},
         {29},
         kZaehlung,
         "1/1/0"},
        {"other area, Yes",
         kopf("V1.2", "Suednetz") + objekt("Neu", "", "NEU") + punkt("1"),
         {ID_YES, ID_YES},
         {29, 27},
         kZaehlung,
         "2/2/0"},
        {"new object gets its points unasked",
         kopf() + objekt("Neu", "", "NEU") + punkt("1") + punkt("2") + fernwert(),
         {},
         {27},
         kZaehlung,
         "2/3/1"},
        {"object refused with its points",
         kopf() + objekt("Neu") + punkt("1") + fernwert() + l7 + punkt("12") + fernwert(),
         {ID_NO},
         {27},
         kZaehlung,
         "1/1/1"},
        {"Cancel to a point takes back what came before",
         kopf() + l7 + punkt("12") + fernwert() + punkt("99") + fernwert() + punkt("12") +
             fernwert(),
         {ID_CANCEL},
         {28},
         kZaehlung,
         "1/1/0"},
        {"No to a point skips it, the next one asks again",
         kopf() + l7 + punkt("98") + fernwert() + punkt("99") + fernwert() + punkt("97"),
         {ID_NO, ID_YES},
         {28, 28},
         kZaehlung,
         "1/3/1"},
        {"other master data, Yes",
         kopf() + objekt("Leitung 7", "Neue Leitung"),
         {ID_YES},
         {26},
         "SELECT Kommentar || '/' || KartexFile FROM Schutzobjekte",
         "Neue Leitung/LTG7"},
        {"other master data, Cancel",
         kopf() + objekt("Leitung 7", "Neu") + punkt("12") + fernwert(),
         {ID_CANCEL},
         {26},
         kZaehlung,
         "1/1/0"},
        {"handheld file name made safe",
         kopf() + objekt("Neu", "", "../a b*c") + objekt("Zwei", "", "LTG7"),
         {},
         {27, 27},
         "SELECT group_concat(ifnull(KartexFile, '-'), '/') FROM Schutzobjekte",
         "LTG7/ABC/-"},
        {"several objects of the name: the oldest, named in the note",
         kopf() + objekt("Leitung 9") + punkt("5") + fernwert(),
         {},
         {26, 28, 0},
         "SELECT group_concat(SO_ID - (SELECT min(ID) FROM Schutzobjekte WHERE Name = "
         "'Leitung 9'), '/') FROM Messpunkte WHERE Nummer = '5'",
         "0",
         "INSERT INTO Schutzobjekte (E_ID, Name) SELECT ID, 'Leitung 9' FROM Eigentuemer "
         "UNION ALL SELECT ID, 'LEITUNG 9' FROM Eigentuemer"},
        {"V1.0 carries no QM",
         kopf("V1.0") + l7 + punkt("12") + fernwert("1"),
         {},
         {},
         "SELECT QM FROM MP_MW",
         "0"},
        {"no version carries no QM",
         kopf("") + l7 + punkt("12") + fernwert("1"),
         {},
         {},
         "SELECT QM FROM MP_MW",
         "0"},
        {"V1.1 carries QM",
         kopf("V1.1") + l7 + punkt("12") + fernwert("1"),
         {},
         {},
         "SELECT QM FROM MP_MW",
         "1"},
        {"headers with a blank or in small letters are skipped with their data",
         kopf() + l7 + QStringList{"[MP] ", "77;P;100;;;;;;;;;", "[mp]", "78;P;100;;;;;;;;;"} +
             punkt("12") + QStringList{"[Values] ", "06.03.2024 06:00:00;-0.9;;;;;;;;;;;;;2;1"},
         {},
         {},
         kZaehlung,
         "1/1/0"},
        {"same number at another position, No takes the point there",
         kopf() + l7 + QStringList{"[MP]", "12;P;300;;;;;;;;;"} + fernwert(),
         {ID_NO},
         {18},
         kZaehlung,
         "1/1/1"},
        {"points before any object are skipped",
         kopf() + punkt("1") + fernwert(),
         {},
         {},
         kZaehlung,
         "1/1/0"},
        {"limits belong to the point whatever sensor the file names",
         kopf() + l7 + punkt("12") + grenzen("999"),
         {},
         {},
         "SELECT Kan1E_G FROM MP_GRENZ",
         "-0.85"},
        {"limits of a point whose link could not be made",
         kopf() + l7 + punkt("13", "1234A") + grenzen("1234", "-0.7"),
         {ID_YES},
         {28},
         "SELECT group_concat(P.Nummer || ':' || G.Kan1E_G, ' ') FROM MP_GRENZ G "
         "JOIN Messpunkte P ON P.ID = G.MP_ID",
         "12:-1.2 13:-0.7"},
        {"channel data of a sensor the point is not linked to are left out and named",
         kopf() + l7 + punkt("12") +
             QStringList{"[MPDFU]", "999;Rohr;1.5;0.00;;1.000;0.00;;1.00000;;0"},
         {},
         {0},
         "SELECT ifnull(Kan1T, '-') FROM MP_DFU",
         "-"},
        {"a new point written once for each of its sensors gets both, its values once",
         kopf() + l7 + punkt("13", "1234B") + fernwert() + grenzen("1234") + punkt("13", "4321") +
             fernwert() + grenzen("1234"),
         {ID_YES},
         {28},
         "SELECT (SELECT group_concat(S.Serial, '/') FROM MP_DFU D JOIN Sensoren S "
         "ON S.ID = D.VL_ID JOIN Messpunkte P ON P.ID = D.MP_ID WHERE P.Nummer = '13') || ' ' || "
         "(SELECT count(*) FROM MP_MW) || ' ' || (SELECT count(*) FROM MP_GRENZ)",
         "1234/4321 1 2"},
        {"a point that had a sensor gets no second one",
         kopf() + l7 + punkt("12", "1234") + punkt("12", "4321") + fernwert(),
         {},
         {},
         "SELECT count(*) || ' ' || (SELECT count(*) FROM Sensoren) FROM MP_DFU",
         "1 1"},
        {"a field that does not read is left empty and named, the record applies",
         kopf() + l7 + punkt("12") +
             QStringList{"[MPPGM]", "1234;05.03.2024 10:15:00;1;1;2;;06:00;18:00;00:00;00:00;1;"
                                    "12:00;00:00;00:00;00:00;;0;1;;;;;0;;;;0;0;0;0;;;;;"
                                    "091120:100101;bald;1;0;;1;0"},
         {},
         {0},
         "SELECT S.Software || ' ' || ifnull(S.BattNew, '-') || ' ' || S.DX || ' ' || "
         "G.PgmDatum FROM Sensoren S JOIN VL_PGM G ON G.VL_ID = S.ID",
         "091120:100101 - -1 2024-03-05 10:15:00"},
        {"a value whose date does not read is left out and named",
         kopf() + l7 + punkt("12") +
             QStringList{"[Values]", "3/6/2024 6:00:00 AM;-0.9;;;;;;;;;;;;;2;1"} + fernwert(),
         {},
         {0},
         kZaehlung,
         "1/1/1"},
        {"limits cut short leave the old row",
         kopf() + l7 + punkt("12") + QStringList{"[MPGRENZ]", "1234;-0.85;1"},
         {},
         {0},
         "SELECT Kan1E_G FROM MP_GRENZ",
         "-1.2"},
        {"limits on the last line leave the old row",
         kopf() + l7 + punkt("12") + QStringList{"[MPGRENZ]"},
         {},
         {},
         "SELECT Kan1E_G FROM MP_GRENZ",
         "-1.2"},
        {"limits replaced",
         kopf() + l7 + punkt("12") + grenzen("1234"),
         {},
         {},
         "SELECT Kan1E_G || '/' || count(*) FROM MP_GRENZ",
         "-0.85/1"},
        {"channel B of a sensor is linked",
         kopf() + l7 + punkt("13", "1234B"),
         {ID_YES},
         {28},
         "SELECT count(*) || '/' || sum(DX_B) FROM MP_DFU",
         "2/-1"},
        {"channel A already serves a point",
         kopf() + l7 + punkt("13", "1234A"),
         {ID_YES},
         {28},
         "SELECT count(*) FROM MP_DFU",
         "1"},
        {"a sensor without letter links only when it serves no point",
         kopf() + l7 + punkt("13", "1234") + punkt("14", "4321X"),
         {ID_YES},
         {28},
         "SELECT group_concat(S.Serial || '/' || VD_X) FROM MP_DFU JOIN Sensoren S "
         "ON S.ID = VL_ID",
         "1234/0,4321/-1"},
        {"a point keeps its sensor",
         kopf() + l7 + punkt("12", "5555"),
         {},
         {},
         "SELECT count(*) FROM Sensoren",
         "1"},
        {"handheld value without series",
         kopf() + l7 + punkt("12") +
             QStringList{"[ValuesMM]", "10.03.2024 09:30:00;-1;;;;;;;;;;;;;1;1", "[ValuesMMQM]",
                         "QM"} +
             fernwert(),
         {},
         {},
         "SELECT (SELECT count(*) FROM Messreihen) || '/' || group_concat(ifnull(MessreiheID, "
         "'-') || Messtyp) FROM MP_MW",
         "0/-1,-2"},
        {"two points share the file's series",
         kopf() + l7 + punkt("12") + reihenwert("5") + punkt("13") + reihenwert("5"),
         {ID_YES},
         {28},
         "SELECT (SELECT count(*) || '/' || QMInfo FROM Messreihen) || '/' || "
         "count(DISTINCT MessreiheID) || '/' || count(*) FROM MP_MW",
         "1/QM 5/1/2"},
        {"a known series without its QM lines swallows no record",
         kopf() + l7 + punkt("12") + reihenwert("5") +
             QStringList{"[ValuesMM]",
                         "10.03.2024 09:45:00;-1;;;;;;;;;;;;;1;1;5;Herbst;10.03.2024"} +
             fernwert(),
         {},
         {},
         "SELECT count(*) FROM MP_MW",
         "3"},
        {"301 series",
         dreihundertEins,
         {},
         {},
         "SELECT (SELECT count(*) FROM Messreihen) || '/' || count(DISTINCT MessreiheID) FROM "
         "MP_MW",
         "301/301"},
    };
}

}  // namespace

TEST_F(BereichsimportTest, QuestionsAnswersAndRecordsLeftOut) {
    for (const Ablauf &a : ablaeufe()) {
        SCOPED_TRACE(a.name);
        // A fresh database for each case, since many of them change or add rows that the next
        // one's counts would include.
        neueDatenbank();
        // Must agree field for field with the defaults of objekt(); any difference would add
        // question 26 to nearly every case.
        const qint32 l7 =
            db->insert(QStringLiteral("Schutzobjekte"), {{"E_ID", bereich},
                                                         {"Name", "Leitung 7"},
                                                         {"Kommentar", "Hauptleitung"},
                                                         {"KartexFile", "LTG7"},
                                                         {"Skrit", 850},
                                                         {"SortCrit", 0}});
        const qint32 p12 = db->addMesspunkt(l7, QStringLiteral("12"), QStringLiteral("P"), 100);
        // Sensor 1234 serves point 12 without a channel letter. Cases that link it again to point
        // 13 depend on this link being there.
        ASSERT_TRUE(db->addZuordnung(db->addSensor(1234), p12));
        // The old limit -1.2 is the witness for files with damaged limits: it may only vanish when
        // a complete record replaces it.
        db->insert(QStringLiteral("MP_GRENZ"),
                   {{"MP_ID", p12}, {"Kan1E_G", -1.2}, {"Kan1E_GUD", 1}});
        QSqlQuery q(dbMain());
        // Runs after the common rows are stored, so the statement can build on them, for instance
        // by taking the area from Eigentuemer.
        if (*a.vorher)
            ASSERT_TRUE(q.exec(QLatin1String(a.vorher)));
        ui.clear();
        // Queued in the order the questions will come. The list of shown messages checked below
        // tells whether exactly these were asked.
        for (int antwort : a.antworten)
            ui.answer(antwort);
        importiere(cvd(a.zeilen));
        EXPECT_EQ(meldungen(ui), a.meldungen) << ui.messageTexts().join('\n').toStdString();
        // The query must also deliver a row; otherwise the comparison would be made with an
        // invalid value.
        ASSERT_TRUE(q.exec(QLatin1String(a.abfrage)) && q.next()) << a.abfrage;
        EXPECT_EQ(q.value(0).toString(), QLatin1String(a.erwartet));
    }
}

// A file of the earlier form writes a point once for each of its sensors,
// each time with the channel data and programming of every link, the limits
// once per link and all the values: the point gets both sensors, each its
// own channel data, and every value once.
TEST_F(BereichsimportTest, FileOfTheEarlierFormWithAPointPerSensor) {
    // The last field is the doubled mark of the sensor: 1 for serial 654321, which the database
    // stores as -1 in VD.
    const auto programmzeile = [](const char *serial, const char *vd) {
        return QString::fromLatin1(serial) +
               ";05.03.2024 10:15:00;1;1;2;;06:00;18:00;00:00;00:00;1;12:00;00:00;00:00;00:00;;0;"
               "1;;;;;0;;;;0;0;0;0;;;;;;05.03.2024;0;0;;0;" + vd;
    };
    // Everything that belongs to the point, for both sensors. The same block stands under both
    // point records below, so each record is read twice.
    QStringList unterPunkt = {
        "[MPDFU]", "123456;Rohr;1.000;0.00;;1.000;0.00;;1.00000;;0",
        "[MPPGM]", programmzeile("123456", "0"),
        "[MPDFU]", "654321;;1.000;0.00;Anode;1.000;0.00;;1.00000;;0",
        "[MPPGM]", programmzeile("654321", "1"),
        "[MPGRENZ]", "123456;-0.85;1;;;;;;;;;;;;;;",
        "[MPGRENZ]", "654321;-0.85;1;;;;;;;;;;;;;;",
        "[ValuesMM]", "10.03.2024 09:30:00;-1.05;;;;0.25;;;;12.5;;3;;nass;1;1;7;Herbst;10.03.2024",
        "[ValuesMMQM]", "QM",
        "[Values]", "06.03.2024 06:00:00;-0.95;-0.85;0.2;;;;0.012;0.0;;;;;;2;",
        "[Values]", "05.03.2024 06:00:00;-0.95;-0.85;0.2;;;;0.012;0.0;;;;;;2;"};
    // The first point record names the plain sensor, the second the same point with the X half of
    // the other one. Under the first, the records of 654321 come before the point is linked to
    // that sensor.
    const QStringList datei = kopf() + objekt("Neu", "", "NEU") +
                              QStringList{"[MP]", "13;P;100;;;;;;;;123456;"} + unterPunkt +
                              QStringList{"[MP]", "13;P;100;;;;;;;;654321X;"} + unterPunkt;
    importiere(cvd(datei));
    // Only the question for the new object: the repeated point and the records that came ahead of
    // their link bring neither a question nor a closing note.
    EXPECT_EQ(meldungen(ui), std::vector<int>{27}) << ui.messageTexts().join('\n').toStdString();
    // "Rohr" and "Anode" must not spread to the other sensor's link, and the X of the serial gives
    // VD_X = -1 on the second link only.
    EXPECT_EQ(zeilen(QStringLiteral("SELECT S.Serial, ifnull(D.Kan1T, ''), ifnull(D.Kan2T, ''), "
                                    "D.VD_X, S.VD FROM MP_DFU D JOIN Sensoren S ON S.ID = D.VL_ID "
                                    "ORDER BY S.Serial")),
              QStringLiteral("123456|Rohr||0|0\n654321||Anode|-1|-1"));
    EXPECT_EQ(db->count(QStringLiteral("VL_PGM")), 2);
    // Six value records in the file, three rows in the database. The last column is 1 only for the
    // value that has a series.
    EXPECT_EQ(zeilen(QStringLiteral("SELECT Datum, Messtyp, ifnull(MessreiheID, 0) > 0 FROM MP_MW "
                                    "ORDER BY Datum")),
              QStringLiteral("2024-03-05 06:00:00|2|0\n2024-03-06 06:00:00|2|0\n"
                             "2024-03-10 09:30:00|1|1"));
    // Series number 7 appears under both point records and is still stored once.
    EXPECT_EQ(db->count(QStringLiteral("Messreihen")), 1);
    // Four limits records in the file, two for each sensor and all equal, leave one row, because
    // limits belong to the point.
    EXPECT_EQ(db->count(QStringLiteral("MP_GRENZ")), 1);
}

// A file as earlier versions wrote it, with two decimals and a decimal
// comma, reads its values as they stand.
TEST_F(BereichsimportTest, FileOfAnEarlierVersionReadsItsTwoDecimals) {
    // An English locale takes the comma for a thousands separator: there "1,235" would be 1235 and
    // "100000,000" a hundred million. The file must be read by its own form.
    const ScopedLocale us(ScopedLocale::englisch());
    importiere(cvd(kopf() + QStringList{
        "[Object]", "Alt;;ALT;850;0",
        "[MP]", "1;P;100;;;;;;;;1234;",
        "[MPDFU]", "1234;;1,235;-0,05;;100000,000;0,00;;0,00123;;0",
        "[MPPGM]", "1234;05.03.2024 10:15:00;1;1;2;;06:00;18:00;00:00;00:00;1;12:00;00:00;00:00;"
                   "00:00;;0;1;;;;;0;;;;0;0;0;0;;;;;;05.03.2024;0;0;;0;0",
        "[Values]", "06.03.2024 06:00:00;-1,26;-0,85;0,2;;;;0,01235;0,0;;;;;;2;1"}));
    // A trailing ",000" adds nothing, so 100000,000 arrives as 100000, and the empty text fields
    // between the numbers do not shift them.
    EXPECT_EQ(zeilen(QStringLiteral("SELECT Kan1F, Kan1K, Kan2F, Kan2K, MikF FROM MP_DFU")),
              QStringLiteral("1.235|-0.05|100000|0|0.00123"));
    // The two decimals are taken as the value: -1,26 becomes -1.26, with no attempt at a finer
    // one.
    EXPECT_EQ(zeilen(QStringLiteral("SELECT Kan1E, Kan1A, Kan1AC, StromE, StromA FROM MP_MW")),
              QStringLiteral("-1.26|-0.85|0.2|0.01235|0"));
}

// The closing note of a file from an installation that wrote its own
// locale's dates: the fields left empty named with their record, the records
// left out counted (its picture is taken in exchange/ui's tests).
TEST_F(BereichsimportTest, ClosingNoteNamesWhatWasNotRead) {
    const ScopedLocale de(ScopedLocale::deutsch());
    // Stored just as the file has it, so no question comes and the closing note is the only box.
    const qint32 l7 = db->insert(QStringLiteral("Schutzobjekte"), {{"E_ID", bereich},
                                                                  {"Name", "Leitung 7"},
                                                                  {"Kommentar", "Hauptleitung"},
                                                                  {"KartexFile", "LTG7"},
                                                                  {"Skrit", 850},
                                                                  {"SortCrit", 0}});
    // The point is linked to 123456 only. The channel data for 654321 in the file therefore have
    // no place to go and are counted in the note.
    ASSERT_TRUE(db->addZuordnung(db->addSensor(123456),
                                 db->addMesspunkt(l7, QStringLiteral("12"), QStringLiteral("P"), 100)));
    // Three dates in US form sit in fields and are left empty: programming, battery and series.
    // The fourth is the date of a value, without which the value cannot be stored, so that whole
    // record is left out.
    importiere(cvd(
        kopf() + objekt("Leitung 7") + punkt("12") +
        QStringList{"[MPPGM]", "123456;3/5/2024 10:15:00 AM;1;1;2;;06:00;18:00;00:00;00:00;1;"
                               "12:00;00:00;00:00;00:00;;0;1;;;;;0;;;;0;0;0;0;;;;;"
                               "091120:100101;3/5/2024;1;0;;0;0",
                    "[MPDFU]", "654321;Rohr;1.000;0.00;;1.000;0.00;;1.00000;;0",
                    "[ValuesMM]", "10.03.2024 09:30:00;-1;;;;;;;;;;;;;1;1;5;Herbst;3/10/2024",
                    "[ValuesMMQM]", "QM",
                    "[Values]", "3/6/2024 6:00:00 AM;-0.9;;;;;;;;;;;;;2;1"}));
    // An ASSERT because the next line takes the first element.
    ASSERT_EQ(ui.messages().size(), 1u);
    const auto note = ui.messages()[0];
    // One record of a foreign sensor, one record not readable, three fields not readable; each
    // field is named with its record, its number and the text found.
    for (const char *teil :
         {"1 Datensatz (Kanaldaten, Programmierung) gehört zu einem Sensor",
          "1 Datensatz ist nicht lesbar", "3 Felder sind nicht lesbar",
          "[MPPGM] Feld 2 (PgmDatum): „3/5/2024 10:15:00 AM“", "[MPPGM] Feld 36 (BattNew): „3/5/2024“",
          "[ValuesMM] Feld 19 (Messreihen.Datum): „3/10/2024“"})
        EXPECT_TRUE(note.text.contains(QString::fromUtf8(teil))) << teil << "\n"
                                                                 << note.text.toStdString();
    // The programming was taken with what it holds.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT count(*) FROM VL_PGM WHERE PgmDatum IS NULL")), 1);
    // Both sensor fields come from the same record: the readable software version is stored
    // although the battery date next to it is not.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT count(*) FROM Sensoren WHERE Software = '091120:100101' "
                                    "AND BattNew IS NULL")),
              1);
}

// Lets an insert fail inside the import, once late with the values and once early with the
// sensors, after objects and points may already have been written.
TEST_F(BereichsimportTest, FailingDatabaseKeepsNothingAndSaysSo) {
    const struct {
        // The text the last message must contain: for MP_MW the trigger's own, for Sensoren the
        // name of the sensor that could not be stored.
        const char *tabelle, *grund;
    } faelle[] = {
        {"MP_MW", "voll"},
        {"Sensoren", "Der Sensor 1234 ist nicht lesbar"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.tabelle);
        const Ausfuhr a = ausfuhrInNeueDatenbank();
        // Created anew in each round, after the fresh database is open, so that it belongs to the
        // current connection.
        QSqlQuery q(dbMain());
        // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so the
        // earlier rows disappear only if the import itself rolls back. The trigger goes with its
        // database.
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER kaputt BEFORE INSERT ON %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'voll'); END")
                               .arg(QLatin1String(f.tabelle))));
        ui.clear();
        importiere(a.datei);
        // The fresh target holds nothing but the area, so every one of these tables must be empty
        // again.
        for (const char *t : {"Schutzobjekte", "Messpunkte", "MP_DFU", "Sensoren", "VL_PGM",
                              "MP_GRENZ", "Messreihen", "MP_MW"})
            EXPECT_EQ(db->count(QLatin1String(t)), 0) << t;
        // The questions for new objects come first; the failure is told in the last box.
        ASSERT_FALSE(ui.messages().empty());
        const QString text = ui.messages().back().text;
        EXPECT_TRUE(text.contains(QLatin1String(f.grund))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Es wurde nichts gespeichert.")));
        // The flags in memory must not know a sensor whose row was taken back.
        EXPECT_FALSE(sensorKanalFlags().bSensorDualix(1234));
    }
}

// The database on a real full disk (a small tmpfs): the import is rolled
// back whole and the user reads what failed in German, SQLite's own text
// after it; with room again the same file arrives whole.
TEST_F(BereichsimportTest, FullDiskKeepsNothingAndSaysWhy) {
    testsupport::KleinesDateisystem fs(4096);
    // Mounting needs rights that not every machine gives; without them the test is skipped and not
    // failed.
    if (!fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    std::cout << "[ fault    ] " << testsupport::KleinesDateisystem::art() << std::endl;
    const Ausfuhr a = ausfuhrInNeueDatenbank();
    // Moved after the export, so the disk holds the target database alone and the export has room
    // elsewhere.
    ASSERT_TRUE(db->moveTo(fs.pfad()));
    const QStringList vorher = inhalt();
    // Uses up the free space after the move; the database is complete, but it cannot grow.
    ASSERT_TRUE(fs.fuelle(0));
    ui.clear();
    importiere(a.datei);
    // Reading still works on a full disk, so the contents can be compared before any room is made.
    EXPECT_EQ(inhalt(), vorher);
    EXPECT_FALSE(sensorKanalFlags().bSensorDualix(1234));
    ASSERT_FALSE(ui.messages().empty());
    const QString text = ui.messages().back().text;
    // The line end belongs to the check: the German reason stands on a line of its own, ahead of
    // SQLite's text.
    EXPECT_TRUE(text.contains(QStringLiteral("Der Datenträger der Datenbank ist voll.\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Es wurde nichts gespeichert.")))
        << text.toStdString();

    // The same open connection goes on after the failure, so this also shows that no half-open
    // transaction was left behind.
    fs.leere();
    ui.clear();
    importiere(a.datei);
    EXPECT_EQ(inhalt(), a.inhalt);
}

namespace {

// The rows per point of MP_GRENZ and per sensor of VL_PGM.
QString ersetzbareZeilen() {
    // Gives lines such as "G5|1". The letter keeps point and sensor IDs apart where the numbers
    // are equal. A point without limits has no line at all, so a loss shows as a missing line.
    return zeilen(QStringLiteral("SELECT 'G' || MP_ID, count(*) FROM MP_GRENZ GROUP BY MP_ID "
                                 "UNION ALL SELECT 'P' || VL_ID, count(*) FROM VL_PGM "
                                 "GROUP BY VL_ID ORDER BY 1"));
}

}  // namespace

TEST_F(BereichsimportTest, DamagedFilesLoseNoLimitsOrProgramming) {
    const Ausfuhr a = ausfuhrInNeueDatenbank();
    // The intact file comes first, so there are limits and programming to lose. All damaged files
    // are then read into this same database, one on top of the other.
    importiere(a.datei);
    const QString vorher = ersetzbareZeilen();
    ASSERT_FALSE(vorher.isEmpty());
    const QByteArray &gut = a.datei;
    std::vector<QByteArray> dateien;
    // One file for every line end, cut right after it: each header once stands as the last line
    // without its data.
    for (qsizetype i = gut.indexOf('\n'); i >= 0; i = gut.indexOf('\n', i + 1))
        dateien.push_back(gut.left(i + 1));
    // A fixed seed gives the same damaged files on every run, so an index reported by SCOPED_TRACE
    // can be looked at again.
    QRandomGenerator zufall(64);
    const QList<QByteArray> zeilenDerDatei = gut.split('\n');
    // Each round makes three files: one cut at any byte, one with up to six bytes overwritten, one
    // with four lines put in.
    for (int i = 0; i < 30; ++i) {
        dateien.push_back(gut.left(zufall.bounded(int(gut.size()))));
        // A copy of its own; writing to it leaves the intact bytes for the next round.
        QByteArray b = gut;
        for (int k = 0; k < 6; ++k)
            b[zufall.bounded(int(b.size()))] = char(zufall.bounded(256));
        dateien.push_back(b);
        QList<QByteArray> z = zeilenDerDatei;
        // By turns a line of the file itself, which puts headers and data in the wrong place, and
        // an invented line of a number, a text and any byte. Splitting at \n left the \r on each
        // line, so the invented one gets its own.
        for (int k = 0; k < 4; ++k) {
            QByteArray fremd = zeilenDerDatei[zufall.bounded(int(zeilenDerDatei.size()))];
            if (k % 2)
                fremd = QByteArray::number(zufall.generate()) + ";x;" + char(zufall.bounded(256)) +
                        "\r";
            z.insert(zufall.bounded(int(z.size())), fremd);
        }
        dateien.push_back(z.join('\n'));
    }
    QSqlQuery q(dbMain());
    for (size_t i = 0; i < dateien.size(); ++i) {
        SCOPED_TRACE(i);
        // Thousands of questions could add up over all files; only those of the current one are
        // kept.
        ui.clear();
        importiere(dateien[i]);
        // A damaged point number may make a new point with limits of its own.
        const QStringList nachher = ersetzbareZeilen().split(QLatin1Char('\n'));
        // Each old line must still be there with the same count: a deleted row would remove it, a
        // doubled one turn "G5|1" into "G5|2". Extra lines are allowed.
        for (const QString &zeile : vorher.split(QLatin1Char('\n')))
            EXPECT_TRUE(nachher.contains(zeile)) << zeile.toStdString();
        // Returns one row for each reference that points nowhere, so no row means that no value,
        // link or limit lost its parent.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA foreign_key_check")));
        EXPECT_FALSE(q.next());
        // SQLite answers with the single row "ok" if the file's structure is sound, otherwise with
        // what it found.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
    }
}

// The main loop's ticks go on while the import asks; the import holds the
// lock under which they take no received message, and lets it go at its end.
TEST_F(BereichsimportTest, NoMessageIsTakenWhileTheImportAsks) {
    int fragen = 0;
    bool gesperrt = false;
    // Called while a box is open, which is the moment the lock is needed: the import waits for an
    // answer and the main loop runs on.
    ui.whileOpen = [&] {
        ++fragen;
        gesperrt = Importsperre::aktiv();
    };
    // A new object, so exactly one question comes; its point and value follow unasked.
    importiere(cvd(kopf() + objekt("Neu", "", "NEU") + punkt("1") + fernwert()));
    EXPECT_EQ(fragen, 1);
    EXPECT_TRUE(gesperrt);
    // Checked after the import has returned: a lock left behind would keep received messages
    // waiting for good.
    EXPECT_FALSE(Importsperre::aktiv());
    EXPECT_EQ(db->count(QStringLiteral("MP_MW")), 1);
    // The callback refers to local variables of this test, while ui lives until the fixture is
    // destroyed.
    ui.whileOpen = {};
}

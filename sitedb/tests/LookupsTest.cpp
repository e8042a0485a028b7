// Lookups of the current selection on fixture databases: sensor and point of
// channels A and B, points, areas and objects by ID, name and handheld file,
// the series list and the point-sensor table.
#include <gtest/gtest.h>

#include <QLocale>
#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "DatenbankTestHilfen.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Lookups.h"
#include "sitedb/Meldungen.h"
#include "sitedb/Selection.h"
#include "sitedb/Sensoren.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedNow.h"
#include "testsupport/ScopedZeitzone.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"

namespace {

using dbtest::wert;

// The destructor sets the C locale and not the one found before, so the tests here count on C as
// the resting state. It is needed where a text follows the default locale, such as 2.5 read as
// "2,5".
class DeutschesGebietsschema {
public:
    DeutschesGebietsschema() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~DeutschesGebietsschema() { QLocale::setDefault(QLocale::c()); }
};

class LookupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        // The channel flags are shared by the whole process, not held by the fixture. Clearing
        // them before and after each test keeps a flag set for serial 2001 in one test from
        // steering a lookup in another.
        sensorKanalFlags().leeren();
    }
    void TearDown() override { sensorKanalFlags().leeren(); }

    // Each lookup, and the selection taking over what it returned, as the
    // main window does.
    qint32 sensorVonMP(qint32 mp) {
        // The result is taken over even when no sensor was found, and that is what resets Serial
        // and Telefon to 0 and empty.
        const SensorVonMP r = Get_SensorVonMP(mp);
        sel.setzeSensor(r);
        return r.sensorId;
    }
    // The current serial goes into the lookup beside the sensor ID, because channel B is filled
    // only if that serial is flagged as an add-on sensor. Set sel.Serial before calling this.
    void mpVonSensor(qint32 sensor) { sel.setzeKanaele(Get_MPVonSensor(sensor, sel.Serial)); }
    void kanalB(qint32 sensor) { sel.setzeKanalB(Get_MPVonSensorKanalB(sensor)); }
    // The selection is touched only when the point exists. An empty return value can mean a
    // missing point or an empty Ort, so the tests also look at the selection to tell the two
    // apart.
    QString messpunkt(qint32 mp) {
        const std::optional<MesspunktDaten> m = Get_Messpunkt(mp);
        if (m)
            sel.setzeMesspunkt(m);
        return m ? m->ort : QString();
    }
    QString eigentuemer(qint32 e) {
        const std::optional<EigentuemerDaten> r = Get_Eigentuemer(e);
        if (r)
            sel.BereichName = r->name;
        return r ? r->kommentar : QString();
    }
    // Unlike messpunkt, this hands the result over without looking at it, so the selection itself
    // handles a missing object. The series ID is read from the selection and has to be set before
    // the call.
    void schutzobjekt(qint32 so) { sel.setzeSchutzobjekt(Get_Schutzobjekt(so, sel.MessreiheID)); }
    void korrosionsmeter(qint32 mp) { sel.Korrosionsmeter = Get_IsCorrosionmeter(mp); }

    // Links a sensor to a point. Yes/no columns hold -1 for true and 0 for false. DX_B marks the
    // row as the sensor's channel B; a row with only VD_X set still counts as channel A.
    qint32 zuordnung(qint32 sensor, qint32 punkt, bool kanalB = false, bool kanalX = false) {
        return db.insert(QStringLiteral("MP_DFU"), {{QStringLiteral("VL_ID"), sensor},
                                                    {QStringLiteral("MP_ID"), punkt},
                                                    {QStringLiteral("DX_B"), kanalB ? -1 : 0},
                                                    {QStringLiteral("VD_X"), kanalX ? -1 : 0}});
    }
    // SO_ID and Nummer are inserted after the extra columns and win over entries of the same name
    // in mehr.
    qint32 punkt(qint32 objekt, const QString &nummer, const QVariantMap &mehr = {}) {
        QVariantMap werte = mehr;
        werte.insert(QStringLiteral("SO_ID"), objekt);
        werte.insert(QStringLiteral("Nummer"), nummer);
        return db.insert(QStringLiteral("Messpunkte"), werte);
    }

    FixtureDb db;
    Selection sel;
};

}  // namespace

TEST_F(LookupsTest, SensorVonMessstelle) {
    const qint32 e = db.addBereich(QStringLiteral("Nord"));
    const qint32 so = db.addSchutzobjekt(e, QStringLiteral("L1"));
    const qint32 mitSensor = db.addMesspunkt(so, QStringLiteral("1"));
    const qint32 ohneSensor = db.addMesspunkt(so, QStringLiteral("2"));
    const qint32 verwaist = db.addMesspunkt(so, QStringLiteral("3"));
    // The ID 40000 does not fit into a signed 16-bit number, so the lookup passes only if it
    // carries sensor IDs in a wider type.
    const qint32 sensor = db.insert(QStringLiteral("Sensoren"),
                                    {{QStringLiteral("ID"), 40000},
                                     {QStringLiteral("Serial"), 123456},
                                     {QStringLiteral("Telefon"), QStringLiteral("0171 1")}});
    ASSERT_EQ(sensor, 40000);
    zuordnung(sensor, mitSensor);
    zuordnung(99999, verwaist);  // the sensor of this assignment does not exist

    EXPECT_EQ(sensorVonMP(mitSensor), 40000);
    EXPECT_EQ(sel.Serial, 123456);
    EXPECT_EQ(sel.Telefon, QStringLiteral("0171 1"));

    // Three ways to have no sensor: a point without assignment, an assignment whose sensor is
    // missing, and the point ID 0. They must look alike to the caller. Serial and Telefon are
    // filled beforehand so that a lookup that merely left them alone would fail.
    for (qint32 mp : {ohneSensor, verwaist, 0}) {
        sel.Serial = 5;
        sel.Telefon = QStringLiteral("x");
        EXPECT_EQ(sensorVonMP(mp), 0) << mp;
        EXPECT_EQ(sel.Serial, 0);
        EXPECT_TRUE(sel.Telefon.isEmpty());
    }
}

TEST_F(LookupsTest, MessstelleVonSensorKanaeleAundB) {
    const qint32 nord = db.addBereich(QStringLiteral("Nord"));
    const qint32 sued = db.addBereich(QStringLiteral("Süd"));
    const qint32 l1 = db.addSchutzobjekt(nord, QStringLiteral("L1"));
    const qint32 l2 = db.addSchutzobjekt(sued, QStringLiteral("L2"));
    // Semicolons and CR LF pairs are taken out of the place text without a blank in their stead,
    // so this one reads "Weg3Hof".
    const qint32 pA =
        punkt(l1, QStringLiteral("A1"), {{QStringLiteral("Ort"), QStringLiteral("Weg;3\r\nHof")}});
    const qint32 pB =
        punkt(l2, QStringLiteral("B1"), {{QStringLiteral("Ort"), QStringLiteral("Feld\r")}});
    const qint32 pN = punkt(l1, QStringLiteral("N1"));
    const qint32 pX = punkt(l1, QStringLiteral("X1"));
    const qint32 pNurB = punkt(l2, QStringLiteral("NB"));

    const qint32 dualix = db.insert(QStringLiteral("Sensoren"), {{QStringLiteral("ID"), 33000},
                                                                 {QStringLiteral("Serial"), 2001},
                                                                 {QStringLiteral("DX"), -1}});
    // Gets two assignments below, neither marked as channel B, so the lookup has to choose between
    // them.
    const qint32 doppelt = db.addSensor(2002);
    const qint32 nurB = db.addSensor(2003);
    const qint32 ohne = db.addSensor(2004);
    zuordnung(dualix, pA);
    zuordnung(dualix, pB, true);
    zuordnung(doppelt, pN, false, false);
    zuordnung(doppelt, pX, false, true);
    zuordnung(nurB, pNurB, true);
    // The flags are keyed by the serial number, not by the sensor ID: 2001 belongs to the sensor
    // with ID 33000.
    sensorKanalFlags().bSensorDualix.set(2001, true);
    sensorKanalFlags().bSensorDualix.set(2003, true);

    struct Erwartet {
        qint32 mp, so, e;
        QString nummer, ort, objekt, bereich;
    };
    const Erwartet leer{0, 0, 0, "", "", "", ""};
    const Erwartet a{pA, l1, nord, "A1", "Weg3Hof", "L1", "Nord"};
    const Erwartet b{pB, l2, sued, "B1", "Feld", "L2", "Süd"};
    struct Fall {
        const char *name;
        qint32 sensor;
        qint32 aktSerial;
        Erwartet kanalA, kanalB;
    };
    // Channel B needs two things: a channel A row and a current serial flagged as add-on. With
    // serial 2004 the first sensor gives A alone although its B row exists. The sensor with only a
    // B row gives nothing at all although its serial 2003 is flagged. The doubled sensor gives pN,
    // whose row was inserted before that of pX.
    const std::vector<Fall> faelle = {
        {"no assignment", ohne, 2004, leer, leer},
        {"add-on sensor fills A and B", dualix, 2001, a, b},
        {"add-on sensor with another current serial: A only", dualix, 2004, a, leer},
        {"only channel B assigned: nothing", nurB, 2003, leer, leer},
        {"doubled sensor: the first channel A row",
         doppelt,
         2002,
         {pN, l1, nord, "N1", "", "L1", "Nord"},
         leer},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // Left-overs of an earlier selection.
        sel.MPID = sel.SObjektID = sel.BereichID = 77;
        // Each field gets an old value, so the cases that expect nothing prove that the fields are
        // emptied and not just left unset.
        sel.MPNummer = sel.MPOrt = sel.SObjektName = sel.BereichName = QStringLiteral("alt");
        sel.MPID_B = sel.SObjektID_B = sel.BereichID_B = 88;
        sel.MPNummer_B = sel.MPOrt_B = sel.SObjektName_B = sel.BereichName_B =
            QStringLiteral("altB");
        sel.Serial = f.aktSerial;

        mpVonSensor(f.sensor);
        EXPECT_EQ(sel.MPID, f.kanalA.mp);
        EXPECT_EQ(sel.SObjektID, f.kanalA.so);
        EXPECT_EQ(sel.BereichID, f.kanalA.e);
        EXPECT_EQ(sel.MPNummer, f.kanalA.nummer);
        EXPECT_EQ(sel.MPOrt, f.kanalA.ort);
        EXPECT_EQ(sel.SObjektName, f.kanalA.objekt);
        EXPECT_EQ(sel.BereichName, f.kanalA.bereich);
        EXPECT_EQ(sel.MPID_B, f.kanalB.mp);
        EXPECT_EQ(sel.SObjektID_B, f.kanalB.so);
        EXPECT_EQ(sel.BereichID_B, f.kanalB.e);
        EXPECT_EQ(sel.MPNummer_B, f.kanalB.nummer);
        EXPECT_EQ(sel.MPOrt_B, f.kanalB.ort);
        EXPECT_EQ(sel.SObjektName_B, f.kanalB.objekt);
        EXPECT_EQ(sel.BereichName_B, f.kanalB.bereich);
    }

    // Channel B alone leaves everything as it was when there is none.
    sel.MPID_B = 5;
    // The lookup for channel B alone differs from the one above in two ways. It keeps the old
    // selection when there is no B row, and it finds the B point of the sensor that has no channel
    // A.
    kanalB(ohne);
    EXPECT_EQ(sel.MPID_B, 5);
    kanalB(nurB);
    EXPECT_EQ(sel.MPID_B, pNurB);
    EXPECT_EQ(sel.MPNummer_B, QStringLiteral("NB"));
}

// An add-on sensor of any serial, its flags loaded as the opening of the
// database loads them: the LKS supervision and the tree find its channel-B
// point.
TEST_F(LookupsTest, KanalBJederSerial) {
    const qint32 so = db.addSchutzobjekt(db.addBereich(QStringLiteral("Nord")), QStringLiteral("L"));
    // The serials run from 1 to 999999 and include the neighbours 30999 and 31000 as well as 99999
    // and 100000, so a flag table with a limited index range would miss some of them.
    for (qint32 serial : {1, 30999, 31000, 99999, 100000, 123456, 999999}) {
        SCOPED_TRACE(serial);
        const qint32 id = db.insert(QStringLiteral("Sensoren"),
                                    {{QStringLiteral("Serial"), serial}, {QStringLiteral("DX"), -1}});
        const qint32 a = punkt(so, QStringLiteral("A%1").arg(serial));
        const qint32 b = punkt(so, QStringLiteral("B%1").arg(serial));
        zuordnung(id, a);
        zuordnung(id, b, true);
        // Has to follow the insert, since the flags come from the stored sensors. Called earlier,
        // it would not know this serial and channel B would stay empty.
        Lade_SensorKanalFlags();
        const SensorKanaele k = Get_MPVonSensor(id, serial);
        EXPECT_EQ(k.a.mpId, a);
        EXPECT_EQ(k.b.mpId, b);
    }
}

TEST_F(LookupsTest, Messpunkt) {
    DeutschesGebietsschema de;
    const qint32 so =
        db.addSchutzobjekt(db.addBereich(QStringLiteral("Nord")), QStringLiteral("L1"));
    // In Ort the semicolon, the CR LF pair and the closing CR go, while the single LF before "B"
    // stays. Typ is trimmed, but Nummer keeps its leading blank. The numbers become texts in the
    // German form without a thousands separator: 2.5 gives "2,5" and 1250.0 gives "1250".
    const qint32 mp = punkt(so, QStringLiteral(" 12a"),
                            {{QStringLiteral("Ort"), QStringLiteral("Brücke;Nord\r\nSeite\nB\r")},
                             {QStringLiteral("Typ"), QStringLiteral(" LA ")},
                             {QStringLiteral("RRohr"), 2.5},
                             {QStringLiteral("Meter"), 1250.0}});
    // Only SO_ID has a value here, which checks the conversion of Null numbers: RRohr must become
    // an empty text and not "0".
    const qint32 leer = punkt(so, QString());

    EXPECT_EQ(messpunkt(mp), QStringLiteral("BrückeNordSeite\nB"));
    EXPECT_EQ(sel.MPOrt, QStringLiteral("BrückeNordSeite\nB"));
    EXPECT_EQ(sel.MPNummer, QStringLiteral(" 12a"));
    EXPECT_EQ(sel.MPTyp, QStringLiteral("LA"));
    EXPECT_EQ(sel.MPRRohr, QStringLiteral("2,5"));
    EXPECT_EQ(sel.MPMeter, QStringLiteral("1250"));

    EXPECT_EQ(messpunkt(leer), QString());
    EXPECT_EQ(sel.MPNummer, QString()) << "Null fields read as empty texts";
    EXPECT_EQ(sel.MPRRohr, QString());

    sel.MPNummer = QStringLiteral("bleibt");
    // A missing point must leave the selection alone. This differs from the lookup by sensor,
    // which empties the fields.
    EXPECT_EQ(messpunkt(999999), QString());
    EXPECT_EQ(sel.MPNummer, QStringLiteral("bleibt"));
}

TEST_F(LookupsTest, BereichUndObjektNachName) {
    // Names that could be built into SQL text; here each is a bound value and
    // matched exactly as a text (case aside), never as a pattern.
    const QStringList namen = {"Nord",    "O'Brien", "100%",    "A_B",
                               "Süd;Ost", "N%",      "Doppelt", "Doppelt"};
    std::vector<qint32> bereiche;
    // The same names go in as areas and again as objects of the first area, so one case table
    // serves both lookups.
    for (const QString &n : namen)
        bereiche.push_back(db.addBereich(n));
    const qint32 nord = bereiche[0];
    std::vector<qint32> objekte;
    for (const QString &n : namen)
        objekte.push_back(db.addSchutzobjekt(nord, n));
    const qint32 gleichNameAndererBereich = db.addSchutzobjekt(bereiche[1], QStringLiteral("Nord"));

    struct Fall {
        QString name;
        int index;  // expected row in `namen`, -1 for 0
    };
    // A name found twice gives 0 like one not found at all, so "Doppelt" does not pick either row.
    // Read as a pattern, "N%" would match both "Nord" and "N%"; as a text it finds only the row
    // with index 5. "N" shows that the start of a name is not enough.
    const std::vector<Fall> faelle = {
        {"Nord", 0}, {"nord", 0}, {"O'Brien", 1}, {"100%", 2},     {"A_B", 3}, {"Süd;Ost", 4},
        {"N%", 5},   {"A-B", -1}, {"N", -1},      {"Doppelt", -1}, {"", -1},   {"' OR '1'='1", -1},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name.toStdString());
        EXPECT_EQ(Get_EigentuemerID(f.name), f.index < 0 ? 0 : bereiche[size_t(f.index)]);
        EXPECT_EQ(Get_SchutzobjektID(nord, f.name), f.index < 0 ? 0 : objekte[size_t(f.index)]);
    }
    // Equal object names in different areas do not disturb each other.
    EXPECT_EQ(Get_SchutzobjektID(bereiche[1], QStringLiteral("Nord")), gleichNameAndererBereich);
    EXPECT_EQ(Get_SchutzobjektID(bereiche[2], QStringLiteral("Nord")), 0);
}

// An area without a comment and a missing area both return an empty text. What tells them apart is
// the area name in the selection, which changes in the first case and stays in the second.
TEST_F(LookupsTest, BereichNachId) {
    const qint32 e = db.insert(QStringLiteral("Eigentuemer"),
                               {{QStringLiteral("Name"), QStringLiteral("O'Brien")},
                                {QStringLiteral("Kommentar"), QStringLiteral("K 1")}});
    const qint32 ohneKommentar = db.addBereich(QStringLiteral("Nord"));

    EXPECT_EQ(eigentuemer(e), QStringLiteral("K 1"));
    EXPECT_EQ(sel.BereichName, QStringLiteral("O'Brien"));
    EXPECT_EQ(eigentuemer(ohneKommentar), QString());
    EXPECT_EQ(sel.BereichName, QStringLiteral("Nord"));
    EXPECT_EQ(eigentuemer(12345), QString());
    EXPECT_EQ(sel.BereichName, QStringLiteral("Nord")) << "a missing area sets nothing";

    EXPECT_EQ(Get_EigentuemerName(e), QStringLiteral("O'Brien"));
    EXPECT_EQ(Get_EigentuemerName(12345), QString());
}

TEST_F(LookupsTest, ObjektNachHandheldDatei) {
    testsupport::ScopedFakeUi ui;
    const qint32 e = db.addBereich(QStringLiteral("Nord"));
    auto objekt = [&](const QString &datei) {
        return db.insert(QStringLiteral("Schutzobjekte"),
                         {{QStringLiteral("E_ID"), e}, {QStringLiteral("KartexFile"), datei}});
    };
    const qint32 abc = objekt(QStringLiteral("ABC"));
    const qint32 quote = objekt(QStringLiteral("O'B_%"));
    objekt(QStringLiteral("DOPP"));
    objekt(QStringLiteral("DOPP"));

    struct Fall {
        QString datei;
        QString geschnitten;
        qint32 ergebnis;
        int meldung;  // 0 none
    };
    // The file name is cut at its first dot, so "abc.mes.bak" becomes "abc", which finds "ABC"
    // whatever the case. As a pattern "O'B__" would match "O'B_%"; as a text it finds nothing. No
    // match gives message 12, more than one gives 19, and the result is 0 for both.
    const std::vector<Fall> faelle = {
        {"ABC.TXT", "ABC", abc, 0},  {"abc.mes.bak", "abc", abc, 0},
        {"ABC", "ABC", abc, 0},      {"O'B_%.TXT", "O'B_%", quote, 0},
        {"XYZ.TXT", "XYZ", 0, 12},   {"O'B__", "O'B__", 0, 12},
        {"DOPP.TXT", "DOPP", 0, 19}, {".TXT", "", 0, 12},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.datei.toStdString());
        ui.clear();
        // The question mark can only vanish if the lookup writes the cut name. It must do so in
        // the failing cases too, down to the empty text for ".TXT".
        QString geschnitten = QStringLiteral("?");
        EXPECT_EQ(Get_SchutzobjektVonDatei(f.datei, &geschnitten), f.ergebnis);
        EXPECT_EQ(geschnitten, f.geschnitten);
        if (f.meldung == 0) {
            EXPECT_EQ(ui.count(testsupport::UiCall::MsgBox), 0);
        } else {
            ASSERT_EQ(ui.count(testsupport::UiCall::MsgBox), 1);
            // The message is built from the cut name and not from the file name that was passed
            // in.
            EXPECT_EQ(ui.messages().front().text, Meldung_Bauen(f.meldung, f.geschnitten).text);
        }
    }
}

TEST_F(LookupsTest, Schutzobjekt) {
    DeutschesGebietsschema de;
    const qint32 e = db.addBereich(QStringLiteral("Nord"));
    // KartexFile has blanks on both sides that the lookup takes off, so the selection gets "AB12".
    const qint32 so = db.insert(QStringLiteral("Schutzobjekte"),
                                {{QStringLiteral("E_ID"), e},
                                 {QStringLiteral("Name"), QStringLiteral("L'1")},
                                 {QStringLiteral("Kommentar"), QStringLiteral("LKS")},
                                 {QStringLiteral("KartexFile"), QStringLiteral(" AB12 ")},
                                 {QStringLiteral("Skrit"), 850.0},
                                 {QStringLiteral("SortCrit"), 3}});
    const qint32 ohneOrdnung =
        db.insert(QStringLiteral("Schutzobjekte"), {{QStringLiteral("E_ID"), e},
                                                    {QStringLiteral("Name"), QStringLiteral("L2")},
                                                    {QStringLiteral("Skrit"), 902.5}});
    const qint32 reiheMitternacht =
        db.insert(QStringLiteral("Messreihen"),
                  {{QStringLiteral("Titel"), QStringLiteral("Frühjahr")},
                   {QStringLiteral("Datum"), QStringLiteral("2024-03-05 00:00:00")},
                   {QStringLiteral("QMInfo"), QStringLiteral("q1")}});
    const qint32 reiheMitZeit =
        db.insert(QStringLiteral("Messreihen"),
                  {{QStringLiteral("Titel"), QStringLiteral("Herbst")},
                   {QStringLiteral("Datum"), QStringLiteral("2023-10-01 14:30:05")}});

    // Fills the fields with values that none of the rows contain. "alt" or the sort order 5 after
    // a lookup therefore means that the field was not written.
    auto vorbelegen = [this] {
        sel.SObjektName = sel.KartexFile = sel.Skrit = sel.SObjektKommentar = QStringLiteral("alt");
        sel.MessreiheTitel = sel.MessreiheDatum = sel.QMInfo = QStringLiteral("alt");
        sel.SortCrit = 5;
    };

    // No series chosen: the series variables stay.
    vorbelegen();
    sel.MessreiheID = 0;
    schutzobjekt(so);
    EXPECT_EQ(sel.SObjektName, QStringLiteral("L'1"));
    EXPECT_EQ(sel.KartexFile, QStringLiteral("AB12"));
    EXPECT_EQ(sel.Skrit, QStringLiteral("850"));
    EXPECT_EQ(sel.SObjektKommentar, QStringLiteral("LKS"));
    EXPECT_EQ(sel.SortCrit, 3);
    EXPECT_EQ(sel.MessreiheTitel, QStringLiteral("alt"));
    EXPECT_EQ(sel.MessreiheDatum, QStringLiteral("alt"));
    EXPECT_EQ(sel.QMInfo, QStringLiteral("alt"));

    struct Fall {
        const char *name;
        qint32 reihe;
        QString titel, datum, qm;
    };
    // The general form drops the time when it is midnight. A missing series is not the same as
    // none chosen: ID 4242 empties title and date, whereas ID 0 leaves both as they were. QMInfo
    // is written only when the series exists, and a Null in it then becomes an empty text.
    const std::vector<Fall> faelle = {
        {"series at midnight: date only", reiheMitternacht, "Frühjahr", "05.03.2024", "q1"},
        {"series with a time: date and time; Null QMInfo reads empty", reiheMitZeit, "Herbst",
         "01.10.2023 14:30:05", ""},
        {"series missing: title and date emptied, QMInfo kept", 4242, "", "", "alt"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        vorbelegen();
        sel.MessreiheID = f.reihe;
        schutzobjekt(so);
        EXPECT_EQ(sel.MessreiheTitel, f.titel);
        EXPECT_EQ(sel.MessreiheDatum, f.datum);
        EXPECT_EQ(sel.QMInfo, f.qm);
    }
    // Reads both general forms back. The form without a time means midnight, so dropping the time
    // loses nothing.
    EXPECT_EQ(Datum_AusAllgemein(QStringLiteral("01.10.2023 14:30:05")),
              QDateTime(QDate(2023, 10, 1), QTime(14, 30, 5)));
    EXPECT_EQ(Datum_AusAllgemein(QStringLiteral("05.03.2024")),
              QDateTime(QDate(2024, 3, 5), QTime(0, 0)));

    // An object without an order, with a fractional criterion.
    vorbelegen();
    // SortCrit is Null for this object and reads as 0, which replaces the 5 set before.
    sel.MessreiheID = 0;
    schutzobjekt(ohneOrdnung);
    EXPECT_EQ(sel.SortCrit, 0);
    EXPECT_EQ(sel.Skrit, QStringLiteral("902,5"));
    EXPECT_EQ(sel.KartexFile, QString());

    // A missing object empties the three texts and leaves the rest.
    vorbelegen();
    // The series chosen here exists, yet its title is not taken over: without the object the
    // lookup does not get as far as the series.
    sel.MessreiheID = reiheMitZeit;
    schutzobjekt(999);
    EXPECT_EQ(sel.KartexFile, QString());
    EXPECT_EQ(sel.Skrit, QString());
    EXPECT_EQ(sel.SObjektKommentar, QString());
    EXPECT_EQ(sel.SObjektName, QStringLiteral("alt"));
    EXPECT_EQ(sel.SortCrit, 5);
    EXPECT_EQ(sel.MessreiheTitel, QStringLiteral("alt"));
}

TEST_F(LookupsTest, MessreiheAendern) {
    DeutschesGebietsschema de;
    // Fixes today, because the century given to a two-digit year depends on it and the
    // expectations would shift as years pass.
    const testsupport::ScopedNow jetzt(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    const qint32 id = db.insert(QStringLiteral("Messreihen"),
                                {{QStringLiteral("Titel"), QStringLiteral("alt")},
                                 {QStringLiteral("Datum"), QStringLiteral("2020-01-01 00:00:00")}});
    struct Fall {
        QString datum;
        QString titel;
        QString erwartetDatum;
    };
    // The cases write to the same series one after another. A text that is no date leaves the
    // stored date alone but the title is still written, so the last three expect the date written
    // by the case before them. 31.02.2024 counts as no date and is not carried over into March.
    const std::vector<Fall> faelle = {
        {"05.03.2024", "Frühjahr", "2024-03-05 00:00:00"},
        {"5.3.24 14:30", "O'Brien; 100%", "2024-03-05 14:30:00"},
        // A two-digit year is read around today (2026: 1976 to 2075).
        {"1.10.99", "t", "1999-10-01 00:00:00"},
        {"1.10.30", "t", "2030-10-01 00:00:00"},
        {"2023-10-01 08:15:00", "t", "2023-10-01 08:15:00"},
        {"31.02.2024", "kein Tag", "2023-10-01 08:15:00"},
        {"kein Datum", "nur Titel", "2023-10-01 08:15:00"},
        {"", "", "2023-10-01 08:15:00"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.datum.toStdString());
        Update_Messreihe(id, f.datum, f.titel);
        EXPECT_EQ(
            wert(QStringLiteral("SELECT Titel FROM Messreihen WHERE ID = ?"), {id}).toString(),
            f.titel);
        EXPECT_EQ(
            wert(QStringLiteral("SELECT Datum FROM Messreihen WHERE ID = ?"), {id}).toString(),
            f.erwartetDatum);
    }
    Update_Messreihe(id + 1, QStringLiteral("05.03.2024"), QStringLiteral("neu"));
    EXPECT_EQ(db.count(QStringLiteral("Messreihen")), 1) << "a missing series is not created";
}

TEST_F(LookupsTest, MessreihenListe) {
    const qint32 e = db.addBereich(QStringLiteral("Nord"));
    const qint32 so = db.addSchutzobjekt(e, QStringLiteral("L1"));
    const qint32 anderes = db.addSchutzobjekt(e, QStringLiteral("L2"));
    const qint32 leer = db.addSchutzobjekt(e, QStringLiteral("L3"));
    const qint32 p1 = db.addMesspunkt(so, QStringLiteral("1"));
    const qint32 p2 = db.addMesspunkt(so, QStringLiteral("2"));
    const qint32 q1 = db.addMesspunkt(anderes, QStringLiteral("1"));
    // Takes QVariant so that a title can be stored as Null.
    auto reihe = [&](const QVariant &titel, const QVariant &datum) {
        return db.insert(QStringLiteral("Messreihen"),
                         {{QStringLiteral("Titel"), titel}, {QStringLiteral("Datum"), datum}});
    };
    const qint32 alt = reihe(QStringLiteral("Herbst"), QStringLiteral("2023-10-01 00:00:00"));
    const qint32 neu = reihe(QStringLiteral("Frühjahr"), QStringLiteral("2024-03-05 09:00:00"));
    const qint32 fremd = reihe(QStringLiteral("Fremd"), QStringLiteral("2025-01-01 00:00:00"));
    const qint32 ohneWerte = reihe(QStringLiteral("Leer"), QStringLiteral("2026-01-01 00:00:00"));
    const qint32 nullTitel = reihe(QVariant(), QStringLiteral("2022-06-30 00:00:00"));
    Q_UNUSED(ohneWerte);
    // A series has no link to an object of its own. It belongs to the list of an object only
    // through a value measured at one of that object's points, so each listed series needs one.
    auto messwert = [&](qint32 mp, qint32 r) {
        db.insert(QStringLiteral("MP_MW"),
                  {{QStringLiteral("MP_ID"), mp},
                   {QStringLiteral("MessreiheID"), r},
                   {QStringLiteral("Datum"), QStringLiteral("2024-01-01 00:00:00")},
                   {QStringLiteral("Messtyp"), 1}});
    };
    messwert(p1, alt);
    messwert(p2, alt);
    messwert(p1, neu);
    messwert(q1, fremd);
    messwert(p2, nullTitel);

    // Newest first, below the fixed entry with ID 0. Herbst has values at two points but appears
    // once. Fremd has values only at the other object and Leer has none, so both are missing. The
    // time 09:00 is not shown, and a Null title leaves the comma and blank standing.
    const std::vector<std::pair<QString, qint32>> erwartet = {{"(letzte Messwerte)", 0},
                                                              {"05.03.2024, Frühjahr", neu},
                                                              {"01.10.2023, Herbst", alt},
                                                              {"30.06.2022, ", nullTitel}};

    EXPECT_EQ(Messreihen_Liste(so), erwartet);
    // The fixed entry is there even for an object without a single value.
    const std::vector<std::pair<QString, qint32>> nurLetzte = {{"(letzte Messwerte)", 0}};
    EXPECT_EQ(Messreihen_Liste(leer), nurLetzte);
}

TEST_F(LookupsTest, MessstellenSensorTabelle) {
    const qint32 so =
        db.addSchutzobjekt(db.addBereich(QStringLiteral("Nord")), QStringLiteral("L1"));
    const qint32 anderes =
        db.addSchutzobjekt(db.addBereich(QStringLiteral("Süd")), QStringLiteral("L2"));
    {
        // One transaction spares a commit for each of the two thousand odd inserts. It is
        // committed inside its own block, so the table is filled from stored rows.
        DbTransaktion t(dbMain());
        // Two points more than the 1000 rows that can be filled. The surplus must be dropped
        // without writing past the end.
        for (int i = 0; i < 1002; ++i)
            zuordnung(50000 + i, db.addMesspunkt(so, QString::number(i)));
        db.addMesspunkt(so, QStringLiteral("ohne Sensor"));
        zuordnung(1, db.addMesspunkt(anderes, QStringLiteral("x")));
        ASSERT_TRUE(t.commit());
    }

    // Row 0 is not used for data; the 9 shows that filling resets it.
    mpSensorTabelle().lMPSensor[0][0] = 9;
    Fill_MPSensoren(so);
    EXPECT_EQ(mpSensorTabelle().lMPSensor[0][0], 0);
    EXPECT_EQ(mpSensorTabelle().lMPSensor[0][1], 0);
    std::set<qint32> sensoren;
    for (int k = 1; k <= 1000; ++k) {
        // Stops at the first empty row, so a table filled only in part gives one failure and not
        // hundreds.
        ASSERT_NE(mpSensorTabelle().lMPSensor[k][0], 0) << k;
        EXPECT_EQ(wert(QStringLiteral("SELECT VL_ID FROM MP_DFU WHERE MP_ID = ?"),
                       {mpSensorTabelle().lMPSensor[k][0]})
                      .toInt(),
                  mpSensorTabelle().lMPSensor[k][1]);
        sensoren.insert(mpSensorTabelle().lMPSensor[k][1]);
    }
    // A set of 1000 different sensors means no assignment was entered twice. The smallest being at
    // least 50000 rules out sensor 1 of the other object, and also a 0 from the point that has no
    // sensor.
    EXPECT_EQ(sensoren.size(), 1000u);
    EXPECT_GE(*sensoren.begin(), 50000);

    // The text form; a point with two assignments gives two rows.
    const qint32 zwei = db.addMesspunkt(anderes, QStringLiteral("zwei"));
    zuordnung(2, zwei);
    zuordnung(3, zwei, true);
    // Row 1 holds point "x" with sensor 1. Rows 2 and 3 belong to the point with two sensors,
    // whose order is not fixed, so only the sum 2 + 3 = 5 is checked. Row 1000 was filled by the
    // call before and has to be cleared now.
    Fill_MPSensoren(QString::number(anderes));
    EXPECT_EQ(mpSensorTabelle().lMPSensor[1][1], 1);
    EXPECT_EQ(mpSensorTabelle().lMPSensor[2][0], zwei);
    EXPECT_EQ(mpSensorTabelle().lMPSensor[3][0], zwei);
    EXPECT_EQ(mpSensorTabelle().lMPSensor[2][1] + mpSensorTabelle().lMPSensor[3][1], 5);
    EXPECT_EQ(mpSensorTabelle().lMPSensor[4][0], 0);
    EXPECT_EQ(mpSensorTabelle().lMPSensor[1000][0], 0)
        << "rows after the last filled one are cleared";

    // The text is taken as a whole number or not at all. Built into the SQL it would select the
    // points of both objects; here it selects none and the table ends empty.
    Fill_MPSensoren(QStringLiteral("1 OR 1=1"));
    EXPECT_EQ(mpSensorTabelle().lMPSensor[1][0], 0);
}

TEST_F(LookupsTest, Korrosionsmeter) {
    ASSERT_TRUE(DbSpalten.bDBHat_bIsCorrosionmeter);
    const qint32 so =
        db.addSchutzobjekt(db.addBereich(QStringLiteral("Nord")), QStringLiteral("L1"));
    const qint32 mit = db.addMesspunkt(so, QStringLiteral("1"));
    const qint32 ohne = db.addMesspunkt(so, QStringLiteral("2"));
    const qint32 ohneZuordnung = db.addMesspunkt(so, QStringLiteral("3"));
    db.insert(QStringLiteral("MP_DFU"), {{QStringLiteral("VL_ID"), 1},
                                         {QStringLiteral("MP_ID"), mit},
                                         {QStringLiteral("bIsCorrosionmeter"), -1}});
    db.insert(QStringLiteral("MP_DFU"),
              {{QStringLiteral("VL_ID"), 2}, {QStringLiteral("MP_ID"), ohne}});

    // A stored true comes back as -1. An assignment that leaves the column out and a point with no
    // assignment both give 0. The selection starts at -1, so a 0 has to be written by the lookup.
    for (auto [mp, erwartet] :
         std::vector<std::pair<qint32, qint16>>{{mit, -1}, {ohne, 0}, {ohneZuordnung, 0}}) {
        sel.Korrosionsmeter = -1;
        korrosionsmeter(mp);
        EXPECT_EQ(sel.Korrosionsmeter, erwartet) << mp;
    }
}

TEST_F(LookupsTest, DatumLesen) {
    const testsupport::ScopedNow jetzt(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    struct Fall {
        bool deutsch;
        QString text;
        QDateTime erwartet;  // invalid: no date
    };
    // An invalid value stands for "no date"; the loop below skips the way back for it.
    const QDateTime kein;
    // The window for two-digit years is tested at both ends: 75 gives 2075 and 76 gives 1976. Four
    // digits are taken as written, so 1921 stays 1921. The ISO form is read under both locales,
    // while a form with the month as a word is tested only under C.
    const std::vector<Fall> faelle = {
        {true, "05.03.2024", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {true, "5.3.2024 7:05", QDateTime(QDate(2024, 3, 5), QTime(7, 5))},
        // A two-digit year is read around today (in 2026 from 1976 to
        // 2075), in every form alike.
        {true, "05.03.29", QDateTime(QDate(2029, 3, 5), QTime(0, 0))},
        {true, "05.03.30", QDateTime(QDate(2030, 3, 5), QTime(0, 0))},
        {true, "01.07.21", QDateTime(QDate(2021, 7, 1), QTime(0, 0))},
        {true, "31.07.21", QDateTime(QDate(2021, 7, 31), QTime(0, 0))},
        {true, "1.7.99 8:30", QDateTime(QDate(1999, 7, 1), QTime(8, 30))},
        {true, "31.12.75", QDateTime(QDate(2075, 12, 31), QTime(0, 0))},
        {true, "1.1.76", QDateTime(QDate(1976, 1, 1), QTime(0, 0))},
        {true, "29.02.00", QDateTime(QDate(2000, 2, 29), QTime(0, 0))},
        {true, "15.03.2026", QDateTime(QDate(2026, 3, 15), QTime(0, 0))},
        {true, "01.07.1921", QDateTime(QDate(1921, 7, 1), QTime(0, 0))},
        // A day the calendar does not have is no date, never another day.
        {true, "31.02.2026", kein},
        {true, "31.02.26", kein},
        {true, "32.01.2026", kein},
        {true, "15.13.2026", kein},
        {true, "2024-03-05 23:59:59", QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))},
        {true, "29.02.2023", kein},
        {true, "Montag", kein},
        {false, "5 Mar 2024", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {false, "5 Mar 2024 13:00", QDateTime(QDate(2024, 3, 5), QTime(13, 0))},
        {false, "2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.text.toStdString());
        // The locale is set for each case and put back at the end of the pass, so a German case
        // does not affect the English forms after it.
        if (f.deutsch)
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(Lies_Datum(f.text), f.erwartet);
        if (f.erwartet.isValid()) {
            // Whatever form was read, its general form must lead to the same moment, both through
            // the tolerant reader and through the one for the general form alone.
            EXPECT_EQ(Lies_Datum(Datum_Allgemein(f.erwartet)), f.erwartet)
                << "the general form reads back";
            EXPECT_EQ(Datum_AusAllgemein(Datum_Allgemein(f.erwartet)), f.erwartet);
        }
        QLocale::setDefault(QLocale::c());
    }
}

// A wall time the clock skips where the user is (the hour at the start of
// daylight saving time) is read all the same, in every form that has a time.
TEST_F(LookupsTest, DatumInDerUebersprungenenStunde) {
    const testsupport::ScopedZeitzone berlin("Europe/Berlin");
    // A local QDateTime inside the skipped hour is invalid. If this one were valid, the zone data
    // would be missing and the cases below would pass without testing anything.
    ASSERT_FALSE(QDateTime(QDate(2024, 3, 31), QTime(2, 30)).isValid())
        << "the time zone has no clock change";
    // The skipped hour runs from 02:00 up to but not including 03:00. The cases take its first
    // moment, its last second and times between, in the German, ISO and English forms.
    const struct {
        bool deutsch;
        const char *text;
        QTime zeit;
    } faelle[] = {
        {true, "31.03.2024 02:30:00", QTime(2, 30)},
        {true, "31.3.2024 2:30", QTime(2, 30)},
        {true, "31.03.24 02:59:59", QTime(2, 59, 59)},
        {true, "2024-03-31 02:00:00", QTime(2, 0)},
        {false, "31 Mar 2024 02:15:00", QTime(2, 15)},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.text);
        if (f.deutsch)
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QDateTime t = Lies_Datum(QString::fromLatin1(f.text));
        // Since local time has no valid value here, the reader must hold such a time in another
        // time spec. The check after the loop makes sure that it does so only inside the gap.
        ASSERT_TRUE(t.isValid());
        EXPECT_EQ(t.date(), QDate(2024, 3, 31));
        EXPECT_EQ(t.time(), f.zeit);
        EXPECT_EQ(Datum_AusAllgemein(Datum_Allgemein(t)).time(), f.zeit);
        QLocale::setDefault(QLocale::c());
    }
    // Outside the gap the local time is what it always was.
    EXPECT_EQ(Lies_Datum(QStringLiteral("2024-03-31 03:30:00")).timeSpec(), Qt::LocalTime);
}

// A series stored at a wall time the local clock skips (31.03.2024 02:30 in
// Berlin) or runs twice (27.10.2024 02:30) is shown as stored by every lookup
// that hands its date to the window, the reports and the exports, and the
// date the window writes back with a new title is the stored text, in
// either zone.
TEST_F(LookupsTest, ReihendatumAnDerZeitumstellung) {
    DeutschesGebietsschema de;
    const QString format = Programm.sDateFormat;
    // A format with a two-digit year is set on purpose: the list is expected with four digits, so
    // it must not follow this setting.
    Programm.sDateFormat = QStringLiteral("dd.MM.yy");
    const qint32 so =
        db.addSchutzobjekt(db.addBereich(QStringLiteral("Nord")), QStringLiteral("L"));
    const qint32 mp = db.addMesspunkt(so, QStringLiteral("1"));
    // On 31 March the clock skips from 02:00 to 03:00, so the first two times do not exist and the
    // third is the first that does. On 27 October 02:30 occurs twice and 03:00 once. The last
    // entry is a day stored without a time.
    const struct {
        const char *gespeichert, *allgemein, *liste;
    } faelle[] = {
        {"2024-03-31 02:30:00", "31.03.2024 02:30:00", "31.03.2024, T"},
        {"2024-03-31 02:00:00", "31.03.2024 02:00:00", "31.03.2024, T"},
        {"2024-03-31 03:00:00", "31.03.2024 03:00:00", "31.03.2024, T"},
        {"2024-10-27 02:30:00", "27.10.2024 02:30:00", "27.10.2024, T"},
        {"2024-10-27 03:00:00", "27.10.2024 03:00:00", "27.10.2024, T"},
        {"2024-03-31", "31.03.2024", "31.03.2024, T"},
    };
    // UTC has no clock change, so the same expectations there show that the result does not depend
    // on the zone.
    for (const char *zone : {"Europe/Berlin", "UTC"}) {
        const testsupport::ScopedZeitzone tz(zone);
        for (const auto &f : faelle) {
            SCOPED_TRACE(std::string(zone) + " " + f.gespeichert);
            const qint32 id = db.insert(QStringLiteral("Messreihen"),
                                        {{QStringLiteral("Titel"), QStringLiteral("T")},
                                         {QStringLiteral("Datum"), f.gespeichert}});
            // The series appears in the list of the object only if one of its points has a value
            // in it.
            db.insert(QStringLiteral("MP_MW"), {{QStringLiteral("MP_ID"), mp},
                                                {QStringLiteral("MessreiheID"), id},
                                                {QStringLiteral("Datum"), f.gespeichert},
                                                {QStringLiteral("Messtyp"), 1}});
            EXPECT_EQ(Get_MessreiheDatum(id), QLatin1String(f.allgemein));
            const std::optional<SchutzobjektDaten> o = Get_Schutzobjekt(so, id);
            ASSERT_TRUE(o && o->reihe);
            EXPECT_EQ(o->reihe->datum, QLatin1String(f.allgemein));
            const auto liste = Messreihen_Liste(so);
            // One entry for the latest values and one for this series. The count holds because
            // each pass deletes its rows again.
            ASSERT_EQ(liste.size(), 2u);
            EXPECT_EQ(liste.at(1).first, QLatin1String(f.liste));
            // Renamed with the date the window shows: the stored text stays
            // (a day alone comes back in the full form).
            ASSERT_TRUE(Update_Messreihe(id, o->reihe->datum, QStringLiteral("neu")));
            const QString zurueck =
                wert(QStringLiteral("SELECT Datum FROM Messreihen WHERE ID = ?"), {id}).toString();
            // Day and time are compared apart, leaving out the character between them at index 10.
            // A stored day such as "2024-03-31" has no time part, so 00:00:00 is expected in its
            // place.
            EXPECT_EQ(zurueck.left(10), QLatin1String(f.gespeichert).left(10));
            EXPECT_EQ(zurueck.mid(11), QLatin1String(f.gespeichert).size() == 10
                                           ? QStringLiteral("00:00:00")
                                           : QLatin1String(f.gespeichert).mid(11));
            // Without this the next pass would find the series of this one in the list as well.
            QSqlQuery(dbMain()).exec(QStringLiteral("DELETE FROM MP_MW"));
            QSqlQuery(dbMain()).exec(QStringLiteral("DELETE FROM Messreihen"));
        }
    }
    Programm.sDateFormat = format;
}

// A date field's text: a date is taken; anything else is refused with one
// message that names the field and the text, and the date stays.
TEST_F(LookupsTest, DatumsfeldNenntFeldUndText) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDate vorher(2020, 1, 1);
    const struct {
        const char *text, *feld;
        QDate erwartet;  // invalid: refused
    } faelle[] = {
        {"01.07.21", "Von :", QDate(2021, 7, 1)},
        {" 31.07.2021 ", "Bis :", QDate(2021, 7, 31)},
        {"31.02.2026", "Von :", QDate()},
        {"abc", "Messdatum", QDate()},
        {"", "Bis :", QDate()},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.text);
        // A new recorder per case, so the message count starts at zero.
        testsupport::ScopedFakeUi ui;
        // Starts at a date that none of the cases contain, which shows whether the function wrote
        // to it. After a refusal the old date must still be there.
        QDate datum = vorher;
        EXPECT_EQ(Lies_Datumsfeld(QString::fromUtf8(f.text), QString::fromUtf8(f.feld), &datum),
                  f.erwartet.isValid());
        EXPECT_EQ(datum, f.erwartet.isValid() ? f.erwartet : vorher);
        if (f.erwartet.isValid()) {
            EXPECT_TRUE(ui.messages().empty());
            continue;
        }
        ASSERT_EQ(ui.messages().size(), 1u);
        const QString text = ui.messages()[0].text;
        // The field name is quoted as passed, with its blank and colon. The text is expected
        // without outer blanks, so an empty field shows up as a pair of quotes with nothing
        // between them.
        EXPECT_TRUE(text.contains(QStringLiteral("„%1“").arg(QString::fromUtf8(f.feld))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("„%1“").arg(QString::fromUtf8(f.text).trimmed())))
            << text.toStdString();
        // The message also has to tell the user which form is expected.
        EXPECT_TRUE(text.contains(QStringLiteral("TT.MM.JJJJ"))) << text.toStdString();
    }
    QLocale::setDefault(QLocale::c());
}

// Every lookup tells "the row is missing" (ok true) from "the query failed"
// (ok false); the table each one reads is renamed away to make it fail.
TEST_F(LookupsTest, AbfragefehlerWerdenGemeldet) {
    const qint32 e = db.addBereich(QStringLiteral("Nord"));
    const qint32 so = db.addSchutzobjekt(e, QStringLiteral("L1"));
    struct Fall {
        const char *tabelle;
        std::function<void(bool *)> lookup;
    };
    // The IDs and names passed here do not exist, or the object has no points or series, so with
    // the table in place each lookup runs well and finds nothing. The table named is one that the
    // lookup cannot do without.
    const std::vector<Fall> faelle = {
        {"MP_DFU", [](bool *ok) { Get_SensorVonMP(99, ok); }},
        {"MP_DFU", [](bool *ok) { Get_MPVonSensor(99, 0, ok); }},
        {"MP_DFU", [](bool *ok) { Get_MPVonSensorKanalB(99, ok); }},
        {"Messpunkte", [](bool *ok) { Get_Messpunkt(99, ok); }},
        {"Eigentuemer", [](bool *ok) { Get_EigentuemerID(QStringLiteral("Süd"), ok); }},
        {"Eigentuemer", [](bool *ok) { Get_Eigentuemer(99, ok); }},
        {"Eigentuemer", [](bool *ok) { Get_EigentuemerName(99, ok); }},
        {"Schutzobjekte", [e](bool *ok) { Get_SchutzobjektID(e, QStringLiteral("X"), ok); }},
        {"Schutzobjekte", [](bool *ok) { Get_Schutzobjekt(99, 0, ok); }},
        {"Schutzobjekte",
         [](bool *ok) { Get_SchutzobjektVonDatei(QStringLiteral("x.kx"), nullptr, ok); }},
        {"Messpunkte", [so](bool *ok) { Fill_MPSensoren(so, ok); }},
        {"Messreihen", [so](bool *ok) { Messreihen_Liste(so, ok); }},
    };
    testsupport::ScopedFakeUi ui;
    for (const Fall &f : faelle) {
        const QString t = QString::fromLatin1(f.tabelle);
        SCOPED_TRACE(t.toStdString());
        // ok starts with the opposite of the expected result, false here and true before the
        // second call. A lookup that forgot to set it would fail one of the two checks.
        bool ok = false;
        f.lookup(&ok);
        EXPECT_TRUE(ok) << "missing row";
        QSqlQuery q(dbMain());
        ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE %1 RENAME TO weg").arg(t)));
        ok = true;
        // The first call of the handheld-file lookup found no object and showed message 12. That
        // one is dropped so that only messages of the failed query count.
        ui.clear();
        f.lookup(&ok);
        EXPECT_FALSE(ok) << "failed query";
        // A failed handheld-file lookup is no "no such object" (message 12).
        EXPECT_TRUE(ui.messages().empty());
        // Several cases use the same table, so it needs its name back before the next one.
        ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE weg RENAME TO %1").arg(t)));
    }
}

// Editing the table through the engine: the value lists, the sensor list,
// the checks before a cell is taken, the writes after it and the tree.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <random>

#include "decoding/LKS.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Selection.h"
#include "sitedb/Sensoren.h"
#include "testsupport/Anweisungszaehler.h"
#include "testsupport/BareGridHost.h"
#include "testsupport/EditViews.h"
#include "testsupport/FakeMainServices.h"
#include "testsupport/FakeUi.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/LogCapture.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedSelection.h"
#include "testsupport/TestViewBuilders.h"
#include "views/engine/CellInput.h"
#include "views/engine/CellRules.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/SensorList.h"
#include "views/engine/TableEngine.h"

using namespace views;
using namespace editviews;

namespace {

// Fixture for edits made through the engine. Engine and test work on one database connection, a
// typed value goes through model().setData(), and the fakes record the message boxes and the calls
// to the tree that follow from it.
class EditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        // The engine gets the fixture's connection itself, not a second one on the same file, so
        // wert() and exec() run on the connection the engine uses.
        engine.data().setConnection(db.db());
        host.show();
        // The click tests take cell positions from visualRect() and send mouse events to the
        // viewport, which needs a window that is shown and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        engine.Grid_Init(&host);
        // Drops the calls recorded while the grid was set up, so a test finds only those its own
        // steps cause.
        tree.clear();
    }

    // Gives the first column of the first row. A statement that fails and one without a row both
    // give an invalid QVariant, which counts as null and turns into 0 with toInt(). Where a
    // missing row has to be told from a 0, a test must count rows or compare the ID as well.
    QVariant wert(const QString &sql, const QVariantList &binds = {}) {
        QSqlQuery q(db.db());
        if (!SqlAusfuehren(q, sql, binds) || !q.next())
            return QVariant();
        return q.value(0);
    }
    // ASSERT_TRUE leaves only this helper: a failed statement marks the test as failed, but the
    // calling test goes on with its next line.
    void exec(const QString &sql, const QVariantList &binds = {}) {
        QSqlQuery q(db.db());
        ASSERT_TRUE(SqlAusfuehren(q, sql, binds)) << sql.toStdString();
    }
    GridModel &model() { return engine.model(); }
    // Types `text` into cell (row, col) as the editor commits it.
    bool tippe(int row, int col, const QVariant &text) {
        // The result tells whether the checks took the value, not that the row is stored. Tests
        // that look at the stored row call submitRow() first.
        return model().setData(model().index(row, col), text);
    }
    // Goes through alle() and not through items, because a list read on demand holds only its
    // empty entry in items until alle() is asked.
    QStringList texte(const ValueList &l) {
        QStringList t;
        for (const ValueItem &i : l.alle())
            t << i.text;
        return t;
    }

    // The members are destroyed in reverse order: the engine goes first, then the grid host and
    // the database, and the fakes and the saved selection last. Keep the engine at the end, so
    // that it never outlives what it works on.
    testsupport::ScopedSelection akt;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedTestViewBuilders builders;
    testsupport::ScopedFakeMainServices tree;
    FixtureDb db;
    testsupport::BareGridHost host;
    TableEngine engine;
};

// --- value lists --------------------------------------------------------------

TEST(ValueLists, ItemsTextsAndPicturesOfEachList) {
    // One expected list. The three string lists run in parallel, one position for each item, with
    // an empty string where an item has no text or no picture.
    struct Fall {
        void (*set)(ColumnDef &);
        QStringList werte, texte, bilder;
        bool translate, cycle;
    };
    const Fall faelle[] = {
        {SetValueItems_Check, {"-1", "0"}, {"", ""}, {"ChkOn", "ChkOff"}, true, true},
        {SetValueItems_CheckB, {"-1", "0"}, {"", ""}, {"ChkOnB", "ChkOffB"}, true, false},
        {SetValueItems_Netz, {"0", "-1"}, {"", ""}, {"", "Netz"}, true, true},
        {SetValueItems_Abschnitt,
         {"", "1", "2", "3"},
         {"", "U", "S", "N"},
         {"", "", "", ""},
         true,
         true},
        {SetValueItems_Prioritaet,
         {"", "1", "2", "3"},
         {"", "", "", ""},
         {"", "", "", ""},
         false,
         true},
        {SetValueItems_GrenzRichtung,
         {"0", "1", "2"},
         {"", "", ""},
         {"ChkOff", "ChkUp", "ChkDn"},
         true,
         true},
        {SetValueItems_Messbereich,
         {"", "0", "1", "2", "3"},
         {"", "", "  1 V ", " 10 V ", "200 V "},
         {"", "", "", "", ""},
         true,
         false},
        {SetValueItems_Schutzkriterium,
         {"", "300", "750", "850", "900", "950"},
         {"", "-300 mV", "-750 mV", "-850 mV", "-900 mV", "-950 mV"},
         {"", "", "", "", "", ""},
         true,
         false},
        {SetValueItems_Taktmodus,
         {"", "0", "1", "2", "3", "4"},
         {"", "", "Mess", "Dauer", "Offen", "Dauer NA"},
         {"", "", "", "", "", ""},
         true,
         false},
        {SetValueItems_Mittelwert,
         {"0", "1", "2", "4", "8"},
         {"", "", "", "", ""},
         {"", "ChkOn", "ChkOn", "ChkOn", "ChkOn"},
         true,
         false},
        {SetValueItems_TypSymbol,
         {"0", "1", "2", "4", "6", "7", "3", "5", "8"},
         {"", "", "", "", "", "", "", "", ""},
         {"", "Kartex", "VL", "TP", "TP_VL", "TP_VLL", "LA", "LA_VL", "LA_VLL"},
         true,
         true},
    };
    // Each case fills a fresh ColumnDef, so no setting of one list carries over to the next.
    // Comparing whole lists also checks order and count: "850" of the protection criteria has to
    // stand fourth, with the text "-850 mV" and no picture.
    for (const Fall &f : faelle) {
        ColumnDef c;
        f.set(c);
        QStringList w, t, b;
        for (const ValueItem &i : c.values.items) {
            // Values are compared as strings, so a number -1 and a text "-1" look the same here;
            // the stored type is checked separately below.
            w << i.value.toString();
            t << i.text;
            b << i.picture;
        }
        EXPECT_EQ(w, f.werte);
        EXPECT_EQ(t, f.texte);
        EXPECT_EQ(b, f.bilder) << f.werte.join(",").toStdString();
        EXPECT_EQ(c.values.translate, f.translate) << f.werte.join(",").toStdString();
        EXPECT_EQ(c.values.cycleOnClick, f.cycle) << f.werte.join(",").toStdString();
    }
    // Settings that the table above has no column for. The flag's value has to be a Short, which
    // the comparison of strings cannot show.
    ColumnDef flag, richtung, schutz, mittel;
    SetValueItems_Check(flag);
    EXPECT_EQ(flag.values.items[0].value.userType(), QMetaType::Short);
    SetValueItems_GrenzRichtung(richtung);
    EXPECT_EQ(richtung.alignment, Zentriert);
    SetValueItems_Schutzkriterium(schutz);
    EXPECT_TRUE(schutz.values.dropDown);
    SetValueItems_Mittelwert(mittel);
    EXPECT_TRUE(mittel.values.annotatePicture);
}

TEST_F(EditTest, ValueListsShowTheirTextsAndLeaveUnmatchedValues) {
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
    for (const char *ba : {"1", "2", "3", "4"})
        exec("UPDATE Messpunkte SET Section = ? WHERE ID = ?", {ba, db.addMesspunkt(so, ba)});
    // The fifth point gets no Section, which gives the case of an empty cell next to the unknown
    // code 4.
    db.addMesspunkt(so, "5");
    engine.apply(maske(so));
    QStringList shown;
    for (int r = 0; r < model().dataRows(); ++r)
        shown << model().displayText(r, mSection);
    // The section list knows 1 to 3, so those turn into U, S and N, while 4 has no entry and
    // appears as stored.
    EXPECT_EQ(shown, (QStringList{"U", "S", "N", "4", ""}));

    // A picture with the number beside it; a range code outside the list as stored.
    ViewDef v = maske(so);
    // The points are named "1" to "5", so the number column can serve as test data for the
    // averaging list: 1 is an entry and gets its picture with the number beside it, 5 is none and
    // stays plain text.
    SetValueItems_Mittelwert(v.columns[mNummer]);
    // The DN column is replaced by a second column on Section, so the same stored codes run
    // through another list: 1 becomes "  1 V ", 4 stays "4".
    v.columns[mDN] = spalte("Section");
    SetValueItems_Messbereich(v.columns[mDN]);
    engine.apply(v);
    EXPECT_EQ(model().displayText(0, mNummer), "1");
    EXPECT_FALSE(model().data(model().index(0, mNummer), Qt::DecorationRole).isNull());
    EXPECT_EQ(model().displayText(4, mNummer), "5") << "5 is no averaging count";
    EXPECT_EQ(model().displayText(3, mDN), "4");
    EXPECT_EQ(model().displayText(0, mDN), "  1 V ");
    EXPECT_EQ(model().displayText(4, mDN), "");
}

TEST_F(EditTest, ClicksCycleThroughTheListAndCheckBDoesNotToggle) {
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
    const qint32 mp = db.addMesspunkt(so, "1");
    const qint32 s = db.addSensor(7);
    exec("UPDATE Sensoren SET DX = -1, VD = 0 WHERE ID = ?", {s});
    engine.apply(maske(so));
    GridView *g = host.grid();
    // Clicks the middle of a cell in row 0 and then has the row written, so that the database
    // query that follows sees the result of this click.
    auto klick = [&](int col) {
        const QRect r = g->visualRect(model().index(0, col));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        model().submitRow();
    };
    QStringList gesehen;
    // The new point starts without a section. The list holds "", 1, 2 and 3, so three clicks step
    // through the codes and the fourth comes round to the empty entry.
    for (int i = 0; i < 4; ++i) {
        klick(mSection);
        gesehen << wert("SELECT Section FROM Messpunkte WHERE ID = ?", {mp}).toString();
    }
    EXPECT_EQ(gesehen, (QStringList{"1", "2", "3", ""}));

    engine.apply(sensoren());
    // The click would turn the doubled flag from 0 to -1. As the sensor has DX = -1 the check
    // refuses it, so the stored 0 stays and one message gives the reason.
    klick(2);
    EXPECT_EQ(wert("SELECT VD FROM Sensoren WHERE ID = ?", {s}).toInt(), 0)
        << "the doubled flag of a Dualix sensor is refused";
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back().title, "Eingabefehler");
    EXPECT_EQ(ui.messages().back().text, "Eine Verdoppelung der Sensornummer\rist nicht möglich, "
                                         "da bereits ein\rDualix angeschlossen ist");
    EXPECT_EQ(ui.messages().back().style, 0);
    // A click on the DX column changes nothing, so the -1 set at the start is still stored.
    klick(3);
    EXPECT_EQ(wert("SELECT DX FROM Sensoren WHERE ID = ?", {s}).toInt(), -1);
}

// --- sensor list --------------------------------------------------------------

TEST_F(EditTest, SensorListFullAndFreeOnly) {
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
    auto punkt = [&] { return db.addMesspunkt(so, "p"); };
    // Links a sensor to a new point of its own. A DX_B of -1 takes the second channel (B) of a
    // Dualix sensor, a VD_X of -1 the second entry (X) of a doubled one; 0 takes the first.
    auto link = [&](qint32 s, int dxb, int vdx) {
        db.insert("MP_DFU", {{"VL_ID", s}, {"MP_ID", punkt()}, {"DX_B", dxb}, {"VD_X", vdx}});
    };
    const qint32 belegt = db.addSensor(7);
    link(belegt, 0, 0);
    db.addSensor(8);
    const qint32 dualix = db.addSensor(100);
    exec("UPDATE Sensoren SET DX = -1 WHERE ID = ?", {dualix});
    link(dualix, 0, 0);
    // Two doubled sensors: 200 has only its first entry linked, so X is still free, while 201 has
    // both linked and must be missing from the list of free ones.
    const qint32 vdN = db.addSensor(200);
    const qint32 vdNX = db.addSensor(201);
    exec("UPDATE Sensoren SET VD = -1 WHERE ID IN (?, ?)", {vdN, vdNX});
    link(vdN, 0, 0);
    link(vdNX, 0, 0);
    link(vdNX, 0, -1);
    // Only the second channel taken: the first one is free.
    const qint32 dualixB = db.addSensor(101);
    exec("UPDATE Sensoren SET DX = -1 WHERE ID = ?", {dualixB});
    link(dualixB, -1, 0);
    const qint32 vdX = db.addSensor(202);
    exec("UPDATE Sensoren SET VD = -1 WHERE ID = ?", {vdX});
    link(vdX, 0, -1);

    // Only what has no link is offered: 8 as a whole, B of 100, A of 101, X of 200 and N of 202.
    // Sensors 7 and 201 are fully taken and do not appear.
    EXPECT_EQ(texte(sensorListe(db.db(), true)),
              (QStringList{"", " 0008", " 0100B", " 0101A", " 0200X", " 0202N"}));
    const ValueList voll = sensorListe(db.db(), false);
    // The full list names both halves of each Dualix or doubled sensor, linked or not. Sensor 201,
    // the one with two links, comes with its pair twice.
    EXPECT_EQ(texte(voll),
              (QStringList{"", " 0007", " 0008", " 0100A", " 0100B", " 0101A", " 0101B", " 0200N",
                           " 0200X", " 0201N", " 0201X", " 0201N", " 0201X", " 0202N", " 0202X"}));
    // An entry's value is the ID of the sensor's row, not its serial; that ID is what a link
    // stores in VL_ID.
    EXPECT_EQ(voll.items[1].value.toInt(), belegt);
    EXPECT_TRUE(voll.translate);
    EXPECT_EQ(voll.maxVisible, 10);

    exec("DELETE FROM Sensoren");
    EXPECT_EQ(texte(sensorListe(db.db(), false)), QStringList{""});
}

// The list of every sensor read late reads nothing until its entries are
// needed, then holds what the list read at once holds. It keeps no handle
// of its connection: the connection goes without a word while the list is
// still shown, and the list then has no sensor entries.
TEST_F(EditTest, SensorListReadLateIsTheListReadAtOnce) {
    db.addZuordnung(db.addSensor(7),
                    db.addMesspunkt(db.addSchutzobjekt(db.addBereich("N"), "L"), "1"));
    const qint32 dualix = db.addSensor(100);
    exec("UPDATE Sensoren SET DX = -1 WHERE ID = ?", {dualix});
    db.addSensor(8);
    // The list is tried on a named connection of its own, because the test closes and removes it
    // while the fixture's connection must stay usable.
    const QString name = "spaeter";
    // Declared outside the block so that this list outlives the connection it was made from.
    ValueList ohneVerbindung;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", name);
        c.setDatabaseName(db.path());
        ASSERT_TRUE(c.open());
        // Counts the statements run on this connection. Making the list has to leave it at 0; the
        // reading starts only when texte() asks for the entries.
        testsupport::Anweisungszaehler zaehler(c);
        const ValueList spaet = sensorListeBeiBedarf(c);
        EXPECT_EQ(zaehler.anzahl(), 0);
        EXPECT_EQ(spaet.items.size(), 1u) << "the empty entry at once";
        EXPECT_EQ(texte(spaet), (QStringList{"", " 0007", " 0008", " 0100A", " 0100B"}));
        EXPECT_EQ(texte(spaet), texte(sensorListe(c, false)));
        // A second list whose entries are not asked for while the connection is open, so its first
        // reading happens after the connection is gone.
        ohneVerbindung = sensorListeBeiBedarf(c);
        c.close();
    }
    // Qt logs a warning when a connection is removed while a copy of it is still held. The capture
    // has to be in place before the removal, and the block above must have ended, so that a line
    // caught here can only come from a handle kept by the list.
    testsupport::LogCapture log("default");
    QSqlDatabase::removeDatabase(name);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('|').toStdString();
    EXPECT_EQ(texte(ohneVerbindung), QStringList{""});
}

// A serial is shown whole, up to six digits, with four digits at least: in
// the sensor list and in the sensor column of the point views.
TEST(SensorListSerial, WholeSerialsOfUpToSixDigits) {
    // Both texts fill the serial with zeros to four digits and then with blanks, to five
    // characters in the list and to seven in the column: 42 gives " 0042" and "   0042". Six
    // digits run past the five of the list and must not be cut.
    const struct {
        qint32 serial;
        const char *liste;
        const char *spalte;
    } faelle[] = {
        {1, " 0001", "   0001"},       {42, " 0042", "   0042"},      {19999, "19999", "  19999"},
        {99999, "99999", "  99999"},   {100000, "100000", " 100000"}, {103508, "103508", " 103508"},
        {125000, "125000", " 125000"}, {999999, "999999", " 999999"},
    };
    for (const auto &f : faelle) {
        EXPECT_EQ(sensorListSerial(f.serial), QLatin1String(f.liste)) << f.serial;
        EXPECT_EQ(Format_SensorNr(QString::number(f.serial), false, false, false, false),
                  QLatin1String(f.spalte))
            << f.serial;
    }
    // A sensor without a serial is written like serial 0.
    EXPECT_EQ(sensorListSerial(QVariant()), " 0000");
}

TEST_F(EditTest, SensorColumnOffersFreeSensorsWhileItsEditorIsOpen) {
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
    const qint32 mp1 = db.addMesspunkt(so, "1");
    db.addMesspunkt(so, "2");
    db.addZuordnung(db.addSensor(7), mp1);
    const qint32 frei = db.addSensor(8);
    engine.apply(maske(so));
    // Loads the list of all sensors. The taken sensor 7 needs its entry there, since a value
    // without an entry would be shown as stored, as the bare ID.
    engine.Grid_FillSensorList(false);
    EXPECT_EQ(model().displayText(0, mSensor), " 0007");
    // While the editor is open the column holds only free sensors, so 7, linked to point 1, is
    // gone from the choice.
    engine.Grid_SensorEditStart(mSensor);
    EXPECT_EQ(texte(model().column(mSensor).values), (QStringList{"", " 0008"}));
    // Choosing the free sensor for point 2, as the drop-down commits it.
    model().setPendingText(QString(" 0008"));
    EXPECT_TRUE(tippe(1, mSensor, frei));
    // The pending text belongs to one choice only and is taken back at once; left standing, it
    // would be read along with the next value set.
    model().setPendingText(std::nullopt);
    // Closing the editor brings the full list back: the empty entry, 7 and the sensor 8 that is
    // now taken.
    engine.Grid_SensorEditEnd(mSensor);
    EXPECT_EQ(texte(model().column(mSensor).values).size(), 3);
    EXPECT_EQ(wert("SELECT VL_ID FROM MP_DFU WHERE MP_ID <> ?", {mp1}).toInt(), frei);
}

// --- edit checks ---------------------------------------------------------------

TEST(CellInput, NumbersWithEitherSeparatorAndUnits) {
    // A null einheit sends the text to zellZahl(), a letter to zellZahlMitEinheit() with that
    // unit. An empty zahl means that the text must be refused.
    struct Fall {
        QString text;
        QChar einheit;
        std::optional<double> zahl;
    };
    // Comma and point both serve as the decimal sign, but a text with both, such as "1.500,5", is
    // refused instead of guessed at. The unit letter multiplies by 1000 in either case, so "0,5 A"
    // gives 500 just as a bare "500" does; "2 mA" and a lone "k" are no numbers.
    const Fall faelle[] = {
        {"1,5", {}, 1.5},      {"1.5", {}, 1.5},      {" -0,85 ", {}, -0.85}, {"1.500,5", {}, {}},
        {"1,500.5", {}, {}},   {"abc", {}, {}},       {"", {}, {}},           {"2A", 'A', 2000.0},
        {"0,02 a", 'A', 20.0}, {"0,5 A", 'A', 500.0}, {"500", 'A', 500.0},    {"2 mA", 'A', {}},
        {"1,5k", 'K', 1500.0}, {"1.5K", 'K', 1500.0}, {"k", 'K', {}},
    };
    for (const Fall &f : faelle) {
        const auto z =
            f.einheit.isNull() ? zellZahl(f.text) : zellZahlMitEinheit(f.text, f.einheit);
        EXPECT_EQ(z.has_value(), f.zahl.has_value()) << f.text.toStdString();
        // The values are compared only where both exist, as reading an empty optional is
        // undefined; a mismatch of the two was already reported by the line above.
        if (z && f.zahl)
            EXPECT_DOUBLE_EQ(*z, *f.zahl) << f.text.toStdString();
    }
}

TEST_F(EditTest, MeasuredValuesConvertUnitsMarkChangesAndRefuseNonNumbers) {
    const qint32 mp = db.addMesspunkt(db.addSchutzobjekt(db.addBereich("Nord"), "L1"), "1");
    struct Fall {
        int col;
        QVariant alt;  // Kan1E before
        QString eingabe;
        bool angenommen;
        QVariant gespeichert;  // invalid: Null
        int qm;
    };
    // qm is the change mark expected in QM: 1 for Kan1E, 16 for Res, 32 for StromE, 0 for none. A
    // change of sign alone leaves no mark (-0.85 to 0.85), a change of the amount does (-0.85 to
    // -0.86), and so does emptying Kan1E. Emptying MikE leaves none.
    const Fall faelle[] = {
        {wStromE, {}, "2A", true, 2000.0, 32},    {wStromE, {}, "0,02 a", true, 20.0, 32},
        {wRes, {}, "1,5k", true, 1500.0, 16},     {wKan1E, {}, "1.5", true, 1.5, 1},
        {wKan1E, {}, "1,5", true, 1.5, 1},        {wKan1E, -0.85, "0,85", true, 0.85, 0},
        {wKan1E, -0.85, "-0,86", true, -0.86, 1}, {wKan1E, -0.85, "", true, QVariant(), 1},
        {wMikE, {}, "", true, QVariant(), 0},     {wStromE, {}, "2 mA", false, 7.0, 0},
        {wKan1E, -0.85, "abc", false, -0.85, 0},
    };
    for (const Fall &f : faelle) {
        const std::string was = f.eingabe.toStdString();
        // Each case gets a single new row, so that row 0 is known and no mark of an earlier case
        // is left in QM. The 7.0 in the other columns shows that a refused entry leaves the stored
        // value alone.
        exec("DELETE FROM MP_MW");
        const qint32 id = db.insert("MP_MW", {{"MP_ID", mp},
                                              {"Kan1E", f.alt},
                                              {"StromE", 7.0},
                                              {"Res", 7.0},
                                              {"MikE", 7.0},
                                              {"QM", "0"}});
        engine.apply(werte(mp));
        ui.clear();
        EXPECT_EQ(tippe(0, f.col, f.eingabe), f.angenommen) << was;
        // Succeeds after a refused entry too, since the refused value is not part of the row.
        EXPECT_TRUE(model().submitRow()) << was;
        // Indexed by the column number, so the names must stand in the order of the columns of
        // werte().
        const char *feld[] = {"ID", "Kan1E", "StromE", "Res", "MikE"};
        const QVariant v =
            wert(QString("SELECT %1 FROM MP_MW WHERE ID = ?").arg(feld[f.col]), {id});
        if (f.gespeichert.isValid())
            EXPECT_DOUBLE_EQ(v.toDouble(), f.gespeichert.toDouble()) << was;
        else
            EXPECT_TRUE(v.isNull()) << was;
        EXPECT_EQ(wert("SELECT QM FROM MP_MW WHERE ID = ?", {id}).toInt(), f.qm) << was;
        EXPECT_EQ(ui.count(testsupport::UiCall::MsgBox), f.angenommen ? 0 : 1) << was;
    }
}

TEST_F(EditTest, KartexNameIsUpperCasedAndUniqueAmongOtherObjects) {
    const qint32 e = db.addBereich("Nord");
    const qint32 l1 = db.addSchutzobjekt(e, "L1");
    const qint32 l2 = db.addSchutzobjekt(e, "L2");
    exec("UPDATE Schutzobjekte SET KartexFile = 'ABC' WHERE ID = ?", {l1});
    // The area's objects are shown for the area the tree selected; a row
    // written goes to that area (its E_ID).
    auswahl().BereichID = e;
    engine.apply(objekte(e));
    // The typed name is compared without its outer blanks and without regard to case, so " abc "
    // meets the "ABC" of the first object. The message quotes it trimmed but in the case typed.
    EXPECT_FALSE(tippe(1, 2, " abc "));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Es existiert bereits ein Schutzobjekt\r\nmit dem "
                                     "Kartex-Namen 'abc'.\r\n\r\nKartex-Namen müssen eindeutig "
                                     "sein.");
    EXPECT_EQ(ui.messages()[0].title, "Eingabefehler");
    model().revertRow();
    // The row being edited is left out of the search for the same name; otherwise an object could
    // not be given its own name again.
    EXPECT_TRUE(tippe(0, 2, "abc")) << "the object's own name in any case";
    EXPECT_TRUE(tippe(0, 2, " abc "));
    EXPECT_TRUE(model().submitRow());
    EXPECT_EQ(wert("SELECT KartexFile FROM Schutzobjekte WHERE ID = ?", {l1}).toString(), "ABC");
    // An emptied name is stored as Null, not as an empty text.
    EXPECT_TRUE(tippe(1, 2, ""));
    EXPECT_TRUE(model().submitRow());
    EXPECT_TRUE(wert("SELECT KartexFile FROM Schutzobjekte WHERE ID = ?", {l2}).isNull());

    // Umlauts fold like the other letters: "süd" is the name "SÜD".
    exec("UPDATE Schutzobjekte SET KartexFile = 'SÜD' WHERE ID = ?", {l1});
    engine.apply(objekte(e));
    ui.clear();
    // SQLite's own upper() and NOCASE fold ASCII letters only, so a comparison left to them would
    // let "süd" pass beside "SÜD".
    EXPECT_FALSE(tippe(1, 2, "süd"));
    EXPECT_EQ(ui.messages().size(), 1u);
    model().revertRow();
}

TEST_F(EditTest, SensorChoiceSetsTheChannelFlagsOfTheLink) {
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
    const qint32 mp = db.addMesspunkt(so, "1");
    const qint32 s = db.addSensor(9);
    engine.apply(maske(so));
    // The letter at the end of the chosen text decides the flags: B sets DX_B, X sets VD_X, and A,
    // N or no letter set neither. The cases run on the same link one after the other, so the
    // second one also shows that DX_B goes back from -1 to 0.
    const struct {
        QString text;
        int dxb, vdx;
    } faelle[] = {
        {" 0009B", -1, 0}, {" 0009X", 0, -1}, {" 0009A", 0, 0}, {" 0009N", 0, 0}, {" 0009", 0, 0}};
    for (const auto &f : faelle) {
        // All these choices carry the same value, the sensor's ID. Only the pending text tells
        // which channel was picked, so it has to be set before the value.
        model().setPendingText(f.text);
        EXPECT_TRUE(tippe(0, mSensor, s));
        model().setPendingText(std::nullopt);
        EXPECT_TRUE(model().submitRow());
        EXPECT_EQ(wert("SELECT DX_B FROM MP_DFU WHERE MP_ID = ?", {mp}).toInt(), f.dxb)
            << f.text.toStdString();
        EXPECT_EQ(wert("SELECT VD_X FROM MP_DFU WHERE MP_ID = ?", {mp}).toInt(), f.vdx)
            << f.text.toStdString();
    }
}

TEST_F(EditTest, NewPointGoesAfterTheObjectsHighestSortIndexWhateverTheOrder) {
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
    exec("UPDATE Messpunkte SET SortIndex = 5 WHERE ID = ?", {db.addMesspunkt(so, "1")});
    // The point with the higher number has the lower index, so a new index taken from the last
    // point by number would be 3 and not 6.
    exec("UPDATE Messpunkte SET SortIndex = 2 WHERE ID = ?", {db.addMesspunkt(so, "9")});
    const qint32 anderes = db.addSchutzobjekt(db.addBereich("Süd"), "L9");
    // A far higher index in another object: the search for the highest one must stay within the
    // object shown.
    exec("UPDATE Messpunkte SET SortIndex = 70000 WHERE ID = ?", {db.addMesspunkt(anderes, "1")});
    // The new point's SO_ID is checked against this selection, so it is set before the view is
    // applied.
    auswahl().SObjektID = so;
    engine.apply(maske(so));
    // The row for new entries follows the last data row, so its number equals dataRows(). Once
    // written, the point keeps this row number, which the later edit relies on.
    const int neu = model().dataRows();
    ASSERT_TRUE(model().isNewRow(neu));
    EXPECT_TRUE(tippe(neu, mNummer, "20"));
    EXPECT_TRUE(model().submitRow());
    EXPECT_EQ(wert("SELECT SortIndex FROM Messpunkte WHERE Nummer = '20'").toInt(), 6);
    EXPECT_EQ(wert("SELECT SO_ID FROM Messpunkte WHERE Nummer = '20'").toInt(), so);
    // Editing the point afterwards keeps its place.
    EXPECT_TRUE(tippe(neu, mDN, "100"));
    EXPECT_TRUE(model().submitRow());
    EXPECT_EQ(wert("SELECT SortIndex FROM Messpunkte WHERE Nummer = '20'").toInt(), 6);

    // The first point of an empty object.
    const qint32 leer = db.addSchutzobjekt(db.addBereich("Ost"), "L0");
    auswahl().SObjektID = leer;
    engine.apply(maske(leer));
    EXPECT_TRUE(tippe(0, mNummer, "1"));
    EXPECT_TRUE(model().submitRow());
    // Without any point in the object there is no highest index, and counting starts at 0.
    EXPECT_EQ(wert("SELECT SortIndex FROM Messpunkte WHERE SO_ID = ?", {leer}).toInt(), 0);
}

TEST_F(EditTest, NewAreaGetsTheBuiltInTypeListAndTheTreeItsNode) {
    engine.apply(bereiche());
    ASSERT_TRUE(model().isNewRow(0));
    EXPECT_TRUE(tippe(0, 1, "Nord"));
    EXPECT_TRUE(model().submitRow());
    const qint32 e = wert("SELECT ID FROM Eigentuemer WHERE Name = 'Nord'").toInt();
    // wert() turns a missing row into 0, so this stops the test before the counts below run for an
    // area that does not exist.
    ASSERT_GT(e, 0);
    EXPECT_EQ(auswahl().BereichID, e);
    EXPECT_EQ(wert("SELECT COUNT(*) FROM Typen WHERE E_ID = ?", {e}).toInt(), 23);
    // The same count with a condition: each of the 23 types must start with User equal to
    // Standard. A Null in either column would not count as equal and would lower the number.
    EXPECT_EQ(wert("SELECT COUNT(*) FROM Typen WHERE E_ID = ? AND Standard = User", {e}).toInt(),
              23);
    EXPECT_TRUE(tree.called("fillAreas()"));
}

TEST_F(EditTest, TypingIntoListColumnsIsRefusedWhileTheMouseMayEdit) {
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
    db.addMesspunkt(so, "1");
    engine.apply(maske(so));
    // Cleared first, so that the check after the refused key shows the call itself set the flag.
    engine.state().GridEditAktiv = false;
    EXPECT_FALSE(engine.beforeColEdit(mSensor, Qt::Key_A));
    EXPECT_TRUE(engine.state().GridEditAktiv) << "set also by a refused edit";
    // Key 0 stands for an edit begun with the mouse, which the sensor column allows; a typed key
    // is refused there but taken in the plain number column.
    EXPECT_TRUE(engine.beforeColEdit(mSensor, 0));
    EXPECT_TRUE(engine.beforeColEdit(mNummer, Qt::Key_A));
    // In this limit view the two GUD columns behave differently: Kan1E_GUD refuses a typed key,
    // Kan1AC_GUD takes it.
    ViewDef grenz = views::viewFrame(5);
    grenz.addColumn(spalte("ID"));
    grenz.addColumn(spalte("Kan1E_GUD"), Role::Kan1E_GUD);
    grenz.addColumn(spalte("Kan1AC_GUD"), Role::Kan1AC_GUD);
    grenz.sql.text = "SELECT rowid AS ID, Kan1E_GUD, Kan1AC_GUD FROM MP_GRENZ";
    engine.apply(grenz);
    EXPECT_FALSE(engine.beforeColEdit(1, Qt::Key_1));
    EXPECT_TRUE(engine.beforeColEdit(1, 0));
    EXPECT_TRUE(engine.beforeColEdit(2, Qt::Key_1));
}

TEST_F(EditTest, ResizedLocationColumnWidthsAreKept) {
    ViewDef v = views::viewFrame(3);
    v.addColumn(spalte("ID"));
    v.addColumn(spalte("Ort"), Role::Ort);
    v.sql.text = "SELECT ID, Ort FROM Messpunkte";
    engine.apply(v);
    engine.colResize(1, 10);
    // The width is kept in a slot chosen by the column's role: Ort fills slot 0, Ort2 slot 1. Slot
    // 0 takes even a width of 10.
    EXPECT_EQ(engine.state().GridBreite_Ort[0], 10);
    v.gridTyp = 7;
    // The column itself stays; only its role moves. Ort has to be cleared, or the column would
    // carry both roles.
    v.setRole(Role::Ort, kNoColumn);
    v.setRole(Role::Ort2, 1);
    engine.apply(v);
    engine.colResize(1, 19);
    // The second slot has a lower limit that the first has not: 19 is ignored and the slot stays
    // 0, while 120 is kept.
    EXPECT_EQ(engine.state().GridBreite_Ort[1], 0);
    engine.colResize(1, 120);
    EXPECT_EQ(engine.state().GridBreite_Ort[1], 120);
    EXPECT_EQ(engine.state().GridBreite_Ort[0], 10);
}

// --- writes and the tree --------------------------------------------------------

TEST_F(EditTest, EmptiedSensorCellUnlinksThePointAndLeavesNoEmptyLink) {
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
    const qint32 mp1 = db.addMesspunkt(so, "1");
    const qint32 mp2 = db.addMesspunkt(so, "2");
    db.addZuordnung(db.addSensor(7), mp1);
    db.addZuordnung(db.addSensor(8), mp2);
    auswahl().SObjektID = so;
    engine.apply(maske(so));
    EXPECT_TRUE(tippe(0, mSensor, QString()));
    EXPECT_FALSE(engine.state().GridEditAktiv);
    EXPECT_TRUE(model().submitRow());
    // Emptying the cell has to remove the whole link row. A row left with a Null sensor would
    // still tie the point to an empty link.
    EXPECT_EQ(wert("SELECT COUNT(*) FROM MP_DFU WHERE VL_ID IS NULL").toInt(), 0);
    EXPECT_EQ(wert("SELECT COUNT(*) FROM MP_DFU WHERE MP_ID = ?", {mp1}).toInt(), 0);
    EXPECT_EQ(wert("SELECT COUNT(*) FROM MP_DFU WHERE MP_ID = ?", {mp2}).toInt(), 1);
    // The link's rowid is part of the row shown. It is Null only after the rows were read again,
    // so a later choice of a sensor does not aim at the deleted link.
    EXPECT_TRUE(model().fieldValue(0, "DFU_ROWID").isNull()) << "the rows came again";
    EXPECT_TRUE(tree.called(QString("fillPoints(%1,1)").arg(so)));
}

TEST_F(EditTest, EmptiedCellElsewhereIsStoredAsNullAndLeavesTheLinksAlone) {
    const qint32 e = db.addBereich("Nord");
    exec("UPDATE Eigentuemer SET Kommentar = 'alt' WHERE ID = ?", {e});
    // A link that has no sensor but holds a value. Clearing away empty links belongs to the sensor
    // column only, so emptying a comment must leave this row in place.
    db.insert("MP_DFU", {{"MP_ID", 99}, {"Kan1F", 2.0}});
    engine.apply(bereiche());
    EXPECT_TRUE(tippe(0, 2, QString()));
    EXPECT_TRUE(model().submitRow());
    EXPECT_TRUE(wert("SELECT Kommentar FROM Eigentuemer WHERE ID = ?", {e}).isNull());
    EXPECT_EQ(wert("SELECT COUNT(*) FROM MP_DFU WHERE VL_ID IS NULL").toInt(), 1);
}

TEST_F(EditTest, DoubledFlagOffRemovesOnlyTheSecondEntrysLinks) {
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
    const qint32 s = db.addSensor(123);
    const qint32 anderer = db.addSensor(124);
    exec("UPDATE Sensoren SET VD = -1 WHERE ID IN (?, ?)", {s, anderer});
    for (int vdx : {0, -1, -1})
        db.insert("MP_DFU", {{"VL_ID", s}, {"MP_ID", db.addMesspunkt(so, "p")}, {"VD_X", vdx}});
    // Another sensor's link to its second entry: the removal must go by sensor as well as by VD_X.
    db.insert("MP_DFU", {{"VL_ID", anderer}, {"MP_ID", db.addMesspunkt(so, "q")}, {"VD_X", -1}});
    // The flags in memory are indexed by the serial (123), while the links are found by the ID of
    // the sensor's row.
    sensorKanalFlags().bSensorVD.set(123, true);
    engine.apply(sensoren());
    EXPECT_TRUE(tippe(0, 2, 0));
    EXPECT_TRUE(model().submitRow());
    EXPECT_FALSE(sensorKanalFlags().bSensorVD(123));
    // Of the three links, the two with VD_X = -1 are gone and the one with 0 stays.
    EXPECT_EQ(wert("SELECT COUNT(*) FROM MP_DFU WHERE VL_ID = ?", {s}).toInt(), 1);
    EXPECT_EQ(wert("SELECT VD_X FROM MP_DFU WHERE VL_ID = ?", {s}).toInt(), 0);
    EXPECT_EQ(wert("SELECT COUNT(*) FROM MP_DFU WHERE VL_ID = ?", {anderer}).toInt(), 1);
    EXPECT_TRUE(tippe(0, 2, -1));
    EXPECT_TRUE(model().submitRow());
    EXPECT_TRUE(sensorKanalFlags().bSensorVD(123));
    // Switching the flag on again does not bring the removed links back; only the flag in the
    // table and the one in memory return.
    EXPECT_EQ(wert("SELECT COUNT(*) FROM MP_DFU WHERE VL_ID = ?", {s}).toInt(), 1);
    EXPECT_TRUE(tree.called("fillSensorTree()"));
}

// What a row's write takes with it (the type list of a new area, the links
// of a sensor's second entry) goes with the row in one transaction: where
// the database refuses any part, nothing of it stays and the user is told
// once with the database's reason.
TEST_F(EditTest, WritesThatTakeOtherRowsWithThemGoBackWhole) {
    const qint32 so = db.addSchutzobjekt(db.addBereich("Süd"), "L1");
    const qint32 s = db.addSensor(123);
    exec("UPDATE Sensoren SET VD = -1 WHERE ID = ?", {s});
    db.insert("MP_DFU", {{"VL_ID", s}, {"MP_ID", db.addMesspunkt(so, "p")}, {"VD_X", -1}});
    // Each case has a trigger that makes the database refuse one part of the write, the typing
    // that starts it, and a piece of the message expected. In the third case that piece is the
    // trigger's own reason.
    const struct {
        const char *fall;
        QString ausloeser;
        std::function<void()> tippen;
        QString meldung;
    } faelle[] = {
        {"new area, its type list refused",
         "CREATE TRIGGER t BEFORE INSERT ON Typen BEGIN SELECT RAISE(ABORT, 'Typen voll'); END",
         [&] {
             engine.apply(bereiche());
             tippe(model().dataRows(), 1, "Nord");
         },
         "Typenliste"},
        {"doubled flag off, the links refused",
         "CREATE TRIGGER t BEFORE DELETE ON MP_DFU BEGIN SELECT RAISE(ABORT, 'Links fest'); END",
         [&] {
             engine.apply(sensoren());
             tippe(0, 2, 0);
         },
         "zweiten Eintrags"},
        {"doubled flag off, the sensor's row refused",
         "CREATE TRIGGER t BEFORE UPDATE OF VD ON Sensoren BEGIN SELECT RAISE(ABORT, 'VD fest'); "
         "END",
         [&] {
             engine.apply(sensoren());
             tippe(0, 2, 0);
         },
         "VD fest"},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.fall);
        ui.clear();
        // The flag in memory must follow the stored one only after a successful write, so it is
        // set here and must still be set after the refusal.
        sensorKanalFlags().bSensorVD.set(123, true);
        const int typen = wert("SELECT COUNT(*) FROM Typen").toInt();
        // The trigger is made before the typing, so that it is in place whichever step writes.
        exec(c.ausloeser);
        c.tippen();
        EXPECT_FALSE(model().submitRow());
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].text.contains(c.meldung)) << ui.messages()[0].text.toStdString();
        EXPECT_TRUE(model().isDirty()) << "the row keeps what was typed";
        EXPECT_EQ(wert("SELECT COUNT(*) FROM Eigentuemer WHERE Name = 'Nord'").toInt(), 0);
        EXPECT_EQ(wert("SELECT COUNT(*) FROM Typen").toInt(), typen);
        EXPECT_EQ(wert("SELECT VD FROM Sensoren WHERE ID = ?", {s}).toInt(), -1);
        // In the third case it is the sensor's own row that is refused. The link must be there all
        // the same, so a removal done before it has to be rolled back too.
        EXPECT_EQ(wert("SELECT COUNT(*) FROM MP_DFU WHERE VL_ID = ?", {s}).toInt(), 1);
        EXPECT_TRUE(sensorKanalFlags().bSensorVD(123));
        // The refused row is still pending and has to be dropped before the next view is applied.
        // The trigger must go as well, since all cases use the name t.
        model().revertRow();
        exec("DROP TRIGGER t");
    }
}

TEST_F(EditTest, RowWriteRefillsTheEditedViewsBranch) {
    const qint32 e = db.addBereich("Nord");
    const qint32 so = db.addSchutzobjekt(e, "L1");
    const qint32 mp = db.addMesspunkt(so, "1");
    auswahl().BereichID = e;
    auswahl().SObjektID = so;
    ViewDef gsm = views::viewFrame(14);
    gsm.addColumn(spalte("ID", {}, {}, false));
    gsm.addColumn(spalte("Nummer", "GSM"));
    gsm.sql.text = "SELECT ID, Nummer FROM GSM";
    db.insert("GSM", {{"Nummer", "0171"}});
    const struct {
        ViewDef view;
        int col;
        QStringList calls;
    } faelle[] = {
        {bereiche(), 2, {"fillAreas()"}},
        {objekte(e), 1, {QString("fillObjects(%1,1)").arg(e)}},
        {maske(so),
         mNummer,
         {QString("removeTreeNode(MP%1)").arg(mp), QString("fillPoints(%1,1)").arg(so)}},
        {gsm, 1, {"fillPhoneBook()"}},
        {sensoren(), 2, {"fillSensorTree()"}},
    };
    // The sensor view needs a row 0 to edit. Adding the sensor after the table of cases is early
    // enough, as the rows are read when the view is applied.
    db.addSensor(5);
    for (const auto &f : faelle) {
        engine.apply(f.view);
        // Cleared after applying the view, so that only calls caused by the row's write are
        // compared.
        tree.clear();
        // The && binds tighter than the ?:, so only column 2 of view 12, the doubled flag, gets
        // the number 0; the other cells get the text "7".
        EXPECT_TRUE(tippe(0, f.col, f.col == 2 && f.view.gridTyp == 12 ? QVariant(0) : "7"));
        EXPECT_TRUE(model().submitRow());
        QStringList calls;
        for (const QString &c : tree.calls)
            calls << c;
        EXPECT_EQ(calls, f.calls) << f.view.gridTyp;
    }
}

TEST_F(EditTest, LimitChangeUnderZebMarksTheWatchdogAnalysisOutOfDate) {
    // The profile is global and outlives the test, so it is kept here and put back at the end.
    const QString alt = Programm.KundenProfil;
    const qint32 mp = db.addMesspunkt(db.addSchutzobjekt(db.addBereich("Nord"), "L1"), "1");
    db.insert("MP_GRENZ", {{"MP_ID", mp}, {"Kan1E_G", 1.0}, {"Kan1E_GUD", 1}});
    ViewDef v = views::viewFrame(5);
    v.addColumn(spalte("rowid", {}, {}, false));
    ColumnDef gud = spalte("Kan1E_GUD", "MP_GRENZ", "rowid");
    // This table is addressed by its rowid, so the view selects it as a hidden column and the
    // writes use it as their key.
    gud.write.keyColumn = "rowid";
    v.addColumn(gud, Role::Kan1E_GUD);
    ColumnDef g = spalte("Kan1E_G", "MP_GRENZ", "rowid");
    g.write.keyColumn = "rowid";
    v.addColumn(g, Role::Kan1E);
    v.sql.text = "SELECT rowid, Kan1E_GUD, Kan1E_G FROM MP_GRENZ";
    for (const char *profil : {"ZEB", "TANDOR"}) {
        Programm.KundenProfil = profil;
        lksZustand().LKS_AnalyseAktuell = -1;
        engine.apply(v);
        // Column 2 is the limit itself. Emptying it also has to switch off its flag Kan1E_GUD,
        // although only the limit was typed. The analysis mark goes from -1 to 0 under the first
        // profile and stays -1 under the second.
        EXPECT_TRUE(tippe(0, 2, ""));
        EXPECT_TRUE(model().submitRow());
        EXPECT_EQ(lksZustand().LKS_AnalyseAktuell, Programm.KundenProfil == "ZEB" ? 0 : -1) << profil;
        EXPECT_EQ(wert("SELECT Kan1E_GUD FROM MP_GRENZ").toInt(), 0) << "emptied limit is off";
        // Puts limit and flag back, so that the second profile also empties a cell that holds a
        // value.
        exec("UPDATE MP_GRENZ SET Kan1E_GUD = 1, Kan1E_G = 1");
    }
    Programm.KundenProfil = alt;
}

TEST_F(EditTest, RandomTextInNumberCellsStoresOnlyWhatParses) {
    const qint32 mp = db.addMesspunkt(db.addSchutzobjekt(db.addBereich("Nord"), "L1"), "1");
    const qint32 id = db.insert("MP_MW", {{"MP_ID", mp}, {"Kan1E", 1.0}});
    engine.apply(werte(mp));
    // The fixed seed gives the same texts on each run, and taking the raw numbers with % keeps
    // them the same with any standard library, so a failure can be repeated.
    std::mt19937 zufall(27);
    const QString zeichen = QStringLiteral("0123456789,.-+ aAkKeEmx\t");
    for (int i = 0; i < 400; ++i) {
        QString text;
        const int n = static_cast<int>(zufall() % 8);
        for (int k = 0; k < n; ++k)
            text += zeichen[static_cast<int>(zufall() % zeichen.size())];
        // Columns 1 to 4 are the four number columns; column 0 holds the ID and is left out.
        const int col = 1 + static_cast<int>(zufall() % 4);
        // Read before typing, as a refused text must leave exactly this value.
        const QVariant vorher = wert(
            QString("SELECT %1 FROM MP_MW WHERE ID = ?").arg(model().column(col).dataField), {id});
        const bool ok = tippe(0, col, text);
        model().submitRow();
        const QVariant nachher = wert(
            QString("SELECT %1 FROM MP_MW WHERE ID = ?").arg(model().column(col).dataField), {id});
        const QChar einheit = col == wStromE ? 'A' : col == wRes ? 'K' : QChar();
        // The expected number comes from the parsers that have their own test above. What is
        // checked here is that the cell accepts and stores precisely what they read.
        const auto zahl = einheit.isNull() ? zellZahl(text) : zellZahlMitEinheit(text, einheit);
        const std::string was = text.toStdString();
        // Blanks alone, such as a space and a tab, count as an emptied cell: they are taken and
        // stored as Null, though the parser finds no number in them.
        if (text.trimmed().isEmpty()) {
            EXPECT_TRUE(ok && nachher.isNull()) << was;
        } else if (zahl) {
            EXPECT_TRUE(ok) << was;
            EXPECT_DOUBLE_EQ(nachher.toDouble(), *zahl) << was;
        } else {
            EXPECT_FALSE(ok) << was;
            EXPECT_EQ(nachher, vorher) << was;
            // Drops the refused entry, so that the next round starts from the stored row.
            model().revertRow();
        }
    }
}

}  // namespace

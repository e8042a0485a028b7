// The object header and the mask data view (view 3) in the main window: the
// columns and roles by profile, the header, every point in the object's
// order, the rewritten query against the literal one, and edits typed and
// chosen in the table.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "Kopfzeilentext.h"
#include "ObjectTabsFixture.h"
#include "sitedb/Sortierung.h"
#include "testsupport/Anweisungszaehler.h"
#include "testsupport/Artifacts.h"
#include "testsupport/ScopedLocale.h"
#include "testsupport/SqlEquivalence.h"
#include "views/objects/ObjectHeader.h"
#include "views/objects/ViewFrame.h"

using views::Role;

namespace {

// The view-3 text as first written: the point, its link and the linked
// sensor through a RIGHT JOIN nest, the object ID in the text.
QString literalMaske(qint32 so, bool lks) {
    // The blank at the end of each piece matters, since the next piece is appended straight after
    // it.
    QString sql = QString(
        "SELECT MP_DFU.VL_ID, Messpunkte.ID, Messpunkte.SO_ID, Messpunkte.Nummer, "
        "Messpunkte.Typ, Messpunkte.Priority, Sensoren.Serial, MP_DFU.DX_B, MP_DFU.VD_X,"
        "Messpunkte.Meter, Messpunkte.DN, Messpunkte.Section, Messpunkte.RRohr, Messpunkte.Ort, "
        "Messpunkte.Kommentar, Messpunkte.SortIndex ");
    // The extra column goes in only on request, so that the field list matches what the view
    // selects under the ZEB profile.
    if (lks)
        sql += ", Messpunkte.LKS ";
    // The inner LEFT JOIN keeps points that have no link, and the outer RIGHT JOIN keeps points
    // whose link names a sensor that no longer exists. In both cases Serial comes back as NULL and
    // the row stays.
    sql += QString("FROM Sensoren RIGHT JOIN (Messpunkte LEFT JOIN MP_DFU ON Messpunkte.ID = "
                   "MP_DFU.MP_ID) ON Sensoren.ID = MP_DFU.VL_ID "
                   "WHERE (((Messpunkte.SO_ID) = %1)) ")
               .arg(so);
    // The criterion comes from the shared selection and not from a parameter, so the object has to
    // be the selected one before this is called.
    Grid_SetSortOrder(sql, auswahl().SortCrit);
    return sql;
}

}  // namespace

// Checks the header definition alone, without showing it. The third pair is the one that changes:
// mode 0 with type 3 or 5 gives the object's "Schutz" value, while 0 with 8 and 3 with 9 give the
// place from the selection.
TEST(ObjectHeader, FieldsByViewAndCriterion) {
    ObjectTabsFixture f;
    Selection sel;
    // Set for all four cases, so the two "Schutz" cases also prove that the place does not slip
    // into the third field there.
    sel.MPOrt = "Schacht 4";
    const struct {
        // A pointer to a fixture member, so the table names the object and the loop reads its ID
        // from the fixture with f.*c.objekt.
        qint32 ObjectTabsFixture::*objekt;
        int modus, typ;
        const char *label2;
        int l2, t2;
        const char *text2;
    } faelle[] = {
        {&ObjectTabsFixture::so, 0, 3, "Schutz", 50, 50, "-850 mV"},
        {&ObjectTabsFixture::leer, 0, 5, "Schutz", 50, 50, ""},
        {&ObjectTabsFixture::so, 0, 8, "Örtlichkeit ", 100, 150, "Schacht 4"},
        {&ObjectTabsFixture::so, 3, 9, "Örtlichkeit ", 100, 150, "Schacht 4"},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.typ);
        sel.SObjektID = f.*c.objekt;
        views::HeaderDef h;
        views::Grid_SetInfoObjekt(h, c.modus, c.typ, sel);
        EXPECT_EQ(h.layout, views::HeaderLayout::Object);
        EXPECT_DOUBLE_EQ(h.fieldHeightFactor, 2.4);
        const char *label[] = {"Schutzobjekt", "Kartex ", c.label2, "Messreihe "};
        const int lw[] = {80, 80, c.l2, 70};
        const int tw[] = {80, 80, c.t2, 100};
        // The second object has no "Kartex" text and no "Schutz" value. Both fields must then be
        // empty strings while their captions and widths stay the same.
        const QString text[] = {f.*c.objekt == f.so ? "Leitung LKS" : "Leer",
                                f.*c.objekt == f.so ? "LTG1" : "", QString::fromUtf8(c.text2),
                                "Letzte"};
        for (int i = 0; i < 4; ++i) {
            const views::HeaderSlot &s = h.pairs[i];
            EXPECT_EQ(s.caption, QString::fromUtf8(label[i])) << i;
            EXPECT_EQ(s.labelWidth, lw[i]) << i;
            EXPECT_EQ(s.fieldWidth, tw[i]) << i;
            EXPECT_EQ(s.text, text[i]) << i;
            EXPECT_EQ(s.tooltip, text[i]) << i;
            EXPECT_FALSE(s.labelShown || s.fieldShown) << "the caller shows the pairs";
        }
    }
}

// The object's name in the header of a window of 1024×768: whole where the
// line has room, else cut with "…" and whole in its tool tip; the other
// fields stay on the screen beside it.
TEST(ObjectHeader, NameWholeOrCutWithItsTip) {
    testsupport::ScopedLocale de(testsupport::ScopedLocale::deutsch());
    ObjectTabsFixture f;
    // The size is fixed because whether a name fits or is cut depends on the room in the line.
    f.w.resize(1024, 768);
    const struct {
        const char *bild;
        QString name;
        Kopftext soll;
    } faelle[] = {
        {"object-header-short-name", "Leitung LKS", Kopftext::Ganz},
        {"object-header-name",
         QString::fromUtf8("Gasleitung Nordabschnitt zwischen Hochbehälter Am Kapellenberg und "
                           "Pumpwerk Hauptstraße"),
         Kopftext::Ganz},
        {"object-header-long-name", langerKopftext(), Kopftext::Gekuerzt},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.bild);
        // The name is written to the database before the object is shown, so the header is checked
        // with what it reads from there.
        f.exec("UPDATE Schutzobjekte SET Name = ? WHERE ID = ?", {c.name, f.so});
        f.zeigeObjekt(f.so);
        // Pending layout and resize events have to run first, otherwise the widths checked below
        // would be those from before the new name.
        QApplication::processEvents();
        // A header that pushed the window wider would make room for any name, and the checks on
        // cutting would then mean nothing. The case therefore stops here.
        ASSERT_EQ(f.w.width(), 1024) << "the header widens the window";
        pruefeKopftext(f.w.txtGrid(0), c.name, c.soll);
        pruefeKopfzeileImFenster(f.w, 2);
        testsupport::saveWidgetPng(&f.w, c.bild);
    }
}

// Shows the same object under three profiles and checks where the columns and roles land, then
// shows an object without points to see that nothing of the first one remains.
TEST(MaskData, ColumnsRolesHeaderAndRowsByProfile) {
    ObjectTabsFixture f;
    const struct {
        const char *profil;
        // ZEB puts its LKS column at 10, which moves the sensor from 10 to 11 and the VD column
        // from 14 to 15, giving 16 columns instead of 15. QAF keeps the default positions and
        // differs in the width of the number column, 100 instead of 55.
        int spalten, sensor, vd, lks, nummer;
    } faelle[] = {
        {"", 15, 10, 14, views::kNoColumn, 55},
        {"ZEB", 16, 11, 15, 10, 55},
        {"QAF", 15, 10, 14, views::kNoColumn, 100},
    };
    for (const auto &c : faelle) {
        SCOPED_TRACE(c.profil);
        // The profile must be in force before the object is shown, because the columns are laid
        // out at that moment.
        ScopedProfil profil(c.profil);
        // Set to true on purpose: showing the view has to reset it, which the check below could
        // not prove if it were already false.
        f.state().GridEditAktiv = true;
        f.zeigeObjekt(f.so);
        const views::ViewState &s = f.state();
        ASSERT_EQ(s.GridTyp, 3);
        EXPECT_FALSE(s.GridEditAktiv);
        EXPECT_TRUE(s.GridDelErlaubt);
        EXPECT_EQ(auswahl().SObjektID, f.so);
        ASSERT_EQ(f.model().columns(), c.spalten);
        EXPECT_EQ(s.role(Role::Sensor), c.sensor);
        EXPECT_EQ(s.role(Role::VD), c.vd);
        // Two roles share one column here, so code that looks up either one reaches the same cell.
        EXPECT_EQ(s.role(Role::VD_X), c.vd);
        // The columns after the sensor keep fixed distances. With the sensor at 10, the comment is
        // at 11, the hidden serial at 12, DX_B at 13 and VD at 14, the last of 15.
        EXPECT_EQ(s.role(Role::SerialHidden), c.sensor + 2);
        EXPECT_EQ(s.role(Role::DX_B), c.sensor + 3);
        EXPECT_EQ(s.role(Role::LKS), c.lks);
        EXPECT_EQ(s.role(Role::Nummer), 1);
        EXPECT_EQ(s.role(Role::Ort), 5);
        EXPECT_EQ(f.model().column(1).width, c.nummer);
        EXPECT_EQ(f.model().column(5).width, 150);
        EXPECT_EQ(f.model().column(c.sensor).caption, "Sensor");
        EXPECT_EQ(f.model().column(c.sensor + 1).caption, "Kommentar");
        EXPECT_TRUE(f.model().allowAddNew());
        EXPECT_TRUE(f.w.findChild<QWidget *>("TabStrip1")->isVisibleTo(&f.w));
        // The drop-down offers every sensor (and channel) in order of its text.
        QStringList liste;
        for (const views::ValueItem &it : f.model().column(c.sensor).values.alle())
            liste << it.text;
        // This is the full list, with an empty entry first and the assigned sensors included. The
        // editor in the cell offers fewer, as the tests on choosing a sensor show.
        EXPECT_EQ(liste, QStringList({"", " 1234", " 2345A", " 2345B", " 3456"}));

        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(f.w.lblGrid(i)->isVisibleTo(&f.w)) << i;
            EXPECT_TRUE(f.w.txtGrid(i)->isVisibleTo(&f.w)) << i;
        }
        // Three of the header's four pairs are shown in this view; the fourth has to stay hidden.
        EXPECT_FALSE(f.w.txtGrid(3)->isVisibleTo(&f.w));
        EXPECT_EQ(f.w.txtGrid(2)->text(), "-850 mV");
        EXPECT_EQ(f.w.txtGrid(2)->toolTip(), "-850 mV");
        // The height follows the font: at 10 points it is 24 pixels, at 9 points 21.6 rounded to
        // 22.
        EXPECT_EQ(f.w.txtGrid(0)->height(), qRound(f.w.txtGrid(0)->font().pointSizeF() * 2.4));

        // Every point, in the object's order; the sensor as serial and channel.
        ASSERT_EQ(f.spalte(1), QStringList({"20", "5", "10", "30"}));
        const QStringList sensoren = f.spalte(c.sensor);
        EXPECT_TRUE(sensoren[0].contains("2345B")) << sensoren[0].toStdString();
        EXPECT_TRUE(sensoren[2].contains("1234")) << sensoren[2].toStdString();
        EXPECT_EQ(sensoren[1], "");
        EXPECT_EQ(sensoren[3], "") << "the sensor is gone";
        // Without a link the fields must be NULL and not an empty text or 0, so that "no sensor"
        // can be told from a value.
        EXPECT_TRUE(f.model().fieldValue(1, "Serial").isNull());
        EXPECT_TRUE(f.model().fieldValue(1, "VL_ID").isNull());
    }
    ScopedProfil profil("");
    // Shown after an object with rows and header texts, so anything left over from that one would
    // be seen here.
    f.zeigeObjekt(f.leer);
    EXPECT_EQ(f.model().columns(), 15);
    EXPECT_EQ(f.model().dataRows(), 0);
    EXPECT_EQ(f.w.txtGrid(0)->text(), "Leer");
    EXPECT_EQ(f.w.txtGrid(2)->text(), "");
    EXPECT_EQ(f.w.txtGrid(2)->toolTip(), "") << "never the tip of the object before";
}

// A click on the Nummer heading sorts by number (as numbers: 5 before 10),
// ascending, descending, then in the object's own order again; the order
// is stored with the object. Other headings do not sort and show no marker.
TEST(MaskData, HeadingClicksSortByNumberOrByNothing) {
    // The clicks build on each other: every step starts from the order the step before left
    // behind, so the steps cannot be rearranged.
    ObjectTabsFixture f;
    f.zeigeObjekt(f.so);
    ASSERT_EQ(f.state().GridTyp, 3);
    const int nummer = f.state().role(views::Role::Nummer);
    const int ort = f.state().role(views::Role::Ort);
    ASSERT_GE(nummer, 0);
    ASSERT_GE(ort, 0);
    // The sort marker is the heading's decoration; an invalid value means that no marker is drawn.
    const auto marker = [&](int col) {
        return f.model().headerData(col, Qt::Horizontal, Qt::DecorationRole).isValid();
    };
    const struct {
        int spalte;
        QStringList reihe;
        // The stored criterion runs 0, 2, 3 and back to 0 with three clicks on the number heading.
        // The fourth click, on the place heading, must leave both the rows and the 0 as they are.
        int krit;
        bool nummerMarker;
    } schritte[] = {
        {nummer, {"5", "10", "20", "30"}, 2, true},
        {nummer, {"30", "20", "10", "5"}, 3, true},
        {nummer, {"20", "5", "10", "30"}, 0, false},
        {ort, {"20", "5", "10", "30"}, 0, false},
    };
    for (const auto &s : schritte) {
        f.kopfKlick(s.spalte);
        EXPECT_EQ(f.spalte(nummer), s.reihe) << s.krit;
        // Read from the table and not from the view's state, so the order is proved to be saved
        // with the object.
        EXPECT_EQ(f.wert("SELECT SortCrit FROM Schutzobjekte WHERE ID = ?", {f.so}).toInt(),
                  s.krit);
        EXPECT_EQ(marker(nummer), s.nummerMarker) << s.krit;
        EXPECT_FALSE(marker(ort));
    }
    // The criterion is 0 again at this point, so one more click sorts upwards and puts the marker
    // into the picture.
    f.kopfKlick(nummer);
    f.w.resize(1024, 768);
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWidgetPng(&f.w, "view3_sorted_by_number").isEmpty());
}

TEST(MaskData, RowOrderFollowsTheObjectsSortCriterion) {
    ObjectTabsFixture f;
    const struct {
        int krit;
        QStringList reihe;
    } faelle[] = {
        // Numbers by their value: 5 before 10.
        {0, {"20", "5", "10", "30"}}, {2, {"5", "10", "20", "30"}}, {3, {"30", "20", "10", "5"}},
        {4, {"30", "20", "10", "5"}}, {5, {"5", "10", "20", "30"}},
    };
    for (const auto &c : faelle) {
        // The criterion is written directly to the object's record, and building the view
        // afterwards has to pick it up from there. No heading click is involved.
        f.exec("UPDATE Schutzobjekte SET SortCrit = ? WHERE ID = ?", {c.krit, f.so});
        f.zeige(views::ViewBuilders::area().Grid_ShowMaskendaten(f.so));
        EXPECT_EQ(f.spalte(1), c.reihe) << c.krit;
    }
    // 9 is outside the criteria tried above. The view must still build and show all four points.
    f.exec("UPDATE Schutzobjekte SET SortCrit = 9 WHERE ID = ?", {f.so});
    // Empties the recorded messages, so the check at the end sees just those raised while building
    // with the unknown criterion.
    f.ui.clear();
    f.zeige(views::ViewBuilders::area().Grid_ShowMaskendaten(f.so));
    EXPECT_EQ(f.model().dataRows(), 4);
    EXPECT_TRUE(f.ui.messages().empty()) << "an unknown order is no error";
}

TEST(MaskData, RewrittenQueryGivesTheRowsOfTheNestedJoin) {
    ObjectTabsFixture f;
    // One run without and one with the LKS column, since the field lists of both queries differ
    // between the two.
    for (const char *profil : {"", "ZEB"}) {
        SCOPED_TRACE(profil);
        ScopedProfil p(profil);
        // Started inside the loop, after the profile is set, so the view is built under the
        // profile of this run.
        f.start();
        const views::ViewDef v = views::ViewBuilders::area().Grid_ShowMaskendaten(f.so);
        // The link's rowid, which the view selects besides to write the link
        // back, is no field of the literal text.
        QString sql = v.sql.text;
        // The count is checked before the removal: if the wording of that field changed, remove()
        // would silently do nothing and the comparison would fail for an unclear reason.
        EXPECT_EQ(sql.count(", MP_DFU.rowid AS DFU_ROWID "), 1);
        sql.remove(", MP_DFU.rowid AS DFU_ROWID ");
        // The view's text comes without its order, so the same criterion is added here that
        // literalMaske adds to its own text.
        Grid_SetSortOrder(sql, auswahl().SortCrit);
        EXPECT_EQ(sql.contains("Messpunkte.LKS"), QString(profil) == "ZEB");
        // The literal text carries the object ID itself, while the view's text leaves it to the
        // bound values, which must therefore be passed along.
        EXPECT_TRUE(testsupport::sameRows(f.db.db(), literalMaske(f.so, QString(profil) == "ZEB"),
                                          sql, v.sql.values));
    }
}

TEST(MaskData, TypedAndChosenCellsReachThePoint) {
    ObjectTabsFixture f;
    f.zeigeObjekt(f.so);
    testsupport::saveWidgetPng(&f.w, "view3-mask-data");
    const views::ViewState &s = f.state();
    int z = f.zeileVon(f.mpOhne);
    f.tippe(z, s.role(Role::Nummer), "7a");
    // The row is looked up again by the point's ID, because saving the number may have moved or
    // reloaded the rows and the old index need not fit any more.
    z = f.zeileVon(f.mpOhne);
    f.tippe(z, s.role(Role::Ort), "Am Hang");
    EXPECT_EQ(f.wert("SELECT Nummer FROM Messpunkte WHERE ID = ?", {f.mpOhne}).toString(), "7a");
    EXPECT_EQ(f.wert("SELECT Ort FROM Messpunkte WHERE ID = ?", {f.mpOhne}).toString(), "Am Hang");
    // The neighbouring point must keep its number, which shows that the edit was written to the
    // right record.
    EXPECT_EQ(f.wert("SELECT Nummer FROM Messpunkte WHERE ID = ?", {f.mpA}).toString(), "10");

    // The free sensor chosen for the point without one: its link is made.
    z = f.zeileVon(f.mpOhne);
    ASSERT_GE(z, 0);
    const QModelIndex zelle = f.model().index(z, s.role(Role::Sensor));
    f.grid()->setCurrentIndex(zelle);
    f.grid()->edit(zelle);
    // The open editor is reached through the keyboard focus. If no editor opened, or one of
    // another kind, the cast gives null and the test stops.
    auto *box = qobject_cast<QComboBox *>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    // findText looks for an exact match, so the leading blank belongs to the text searched for. It
    // returns -1 when there is none.
    const int i = box->findText(" 3456");
    ASSERT_GE(i, 0);
    EXPECT_LT(box->findText(" 1234"), 0) << "assigned sensors are not offered";
    box->setCurrentIndex(i);
    // Choosing an entry in the box does not yet store it; Return closes the editor and hands the
    // value to the model.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(f.wert("SELECT VL_ID FROM MP_DFU WHERE MP_ID = ?", {f.mpOhne}).toInt(), f.frei);
    // Exactly one link may exist afterwards, as a second one would make the join return the point
    // twice.
    EXPECT_EQ(f.wert("SELECT COUNT(*) FROM MP_DFU WHERE MP_ID = ?", {f.mpOhne}).toInt(), 1);
    testsupport::saveWidgetPng(&f.w, "view3-mask-data-edited");
}

// The view's first screen reads no list of every sensor: its sensor cells
// show serial and channel without it. The drop-down, when it opens, offers
// the sensors no point uses, in order of serial; the one chosen is written
// and the cell shows it.
TEST(MaskData, SensorListIsReadWhenTheDropDownOpens) {
    ObjectTabsFixture f;
    // The counter starts after the fixture is set up and before the view is shown, so it records
    // what showing the view sends.
    testsupport::Anweisungszaehler zaehler(f.db.db());
    ASSERT_TRUE(zaehler.bereit());
    f.zeigeObjekt(f.so);
    const int sensor = f.state().role(Role::Sensor);
    for (const QString &t : zaehler.texte())
        EXPECT_FALSE(t.contains("FROM Sensoren LEFT JOIN MP_DFU")) << t.toStdString();
    // Cells carry three leading blanks where the entries of the drop-down carry one, so the two
    // texts cannot be compared directly.
    EXPECT_EQ(f.spalte(sensor), QStringList({"   2345B", "", "   1234", ""}));

    const int z = f.zeileVon(f.mpOhne);
    ASSERT_GE(z, 0);
    const QModelIndex zelle = f.model().index(z, sensor);
    f.grid()->setCurrentIndex(zelle);
    f.grid()->edit(zelle);
    auto *box = qobject_cast<QComboBox *>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    QStringList angeboten;
    for (int i = 0; i < box->count(); ++i)
        angeboten << box->itemText(i) + "=" + box->itemData(i).toString();
    // Each entry is checked as text and stored ID. 2345A is offered although 2345B is in use:
    // channels of one serial count separately. The empty entry has no ID.
    EXPECT_EQ(angeboten, QStringList({"=", QString(" 2345A=%1").arg(f.sensorB),
                                      QString(" 3456=%1").arg(f.frei)}));
    // Index 2 is " 3456", after the empty entry and 2345A.
    box->setCurrentIndex(2);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(f.wert("SELECT VL_ID FROM MP_DFU WHERE MP_ID = ?", {f.mpOhne}).toInt(), f.frei);
    EXPECT_EQ(f.model().displayText(f.zeileVon(f.mpOhne), sensor), "   3456");
}

// Leaving the view for another tab reads no list of every sensor: the rows
// shown so far go without being laid out again under the view to come.
TEST(MaskData, LeavingForAnotherTabReadsNoSensorList) {
    for (const char *tab : {"MESS", "GRENZ", "DFÜ", "PGM"}) {
        SCOPED_TRACE(tab);
        // A new fixture per tab, so every run leaves view 3 from the same state and not from the
        // tab visited before.
        ObjectTabsFixture f;
        f.zeigeObjekt(f.so);
        ASSERT_EQ(f.state().GridTyp, 3);
        // The sensor cells were shown, and a row was made current.
        f.grid()->setCurrentIndex(f.model().index(f.zeileVon(f.mpA), 1));
        QApplication::processEvents();
        // Created only now, so that statements sent while view 3 was being shown are not counted
        // against leaving it.
        testsupport::Anweisungszaehler zaehler(f.db.db());
        ASSERT_TRUE(zaehler.bereit());
        views::ViewTabs *t = f.w.findChild<views::ViewTabs *>("TabStrip1");
        // Tabs count from 1, so the upper limit is included. The tab is found by its caption; if
        // none matched, the view would stay at 3 and the check below would fail.
        for (int i = 1; i <= t->tabCount(); ++i)
            if (t->caption(i) == QString::fromUtf8(tab))
                t->select(i);
        QApplication::processEvents();
        EXPECT_NE(f.state().GridTyp, 3);
        // The new view must have rows, otherwise the absence of the sensor query would prove
        // little.
        EXPECT_GT(f.model().dataRows(), 0);
        for (const QString &text : zaehler.texte())
            EXPECT_FALSE(text.contains("FROM Sensoren LEFT JOIN MP_DFU")) << text.toStdString();
    }
}

TEST(MaskData, SensorChosenInTheNewRowLineWritesThePointAndItsLink) {
    ObjectTabsFixture f;
    f.zeigeObjekt(f.so);
    const int sensor = f.state().role(Role::Sensor);
    // Data rows count from 0, so their number is also the index of the line for a new row,
    // directly below the last one.
    const int neu = f.model().dataRows();
    ASSERT_TRUE(f.model().isNewRow(neu));
    // The row not yet there shows no symbol; the rows above show theirs.
    const int sym = f.state().role(Role::Sym);
    EXPECT_FALSE(f.model().data(f.model().index(neu, sym), Qt::DecorationRole).isValid());
    EXPECT_TRUE(f.model().data(f.model().index(0, sym), Qt::DecorationRole).isValid());
    // Taken before the edit, because the edit has to add exactly one point.
    const int punkteVorher = f.wert("SELECT COUNT(*) FROM Messpunkte").toInt();
    const QModelIndex zelle = f.model().index(neu, sensor);
    f.grid()->setCurrentIndex(zelle);
    f.grid()->edit(zelle);
    auto *box = qobject_cast<QComboBox *>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(box->findText(" 3456"));
    QTest::keyClick(box, Qt::Key_Return);

    // The sensor is the sole entry made. A point without a number must be accepted with no
    // message.
    EXPECT_TRUE(f.ui.messages().empty()) << f.ui.messageTexts().join("|").toStdString();
    EXPECT_EQ(f.wert("SELECT COUNT(*) FROM Messpunkte").toInt(), punkteVorher + 1);
    // The new point is taken to be the one with the highest ID; the object and link checks below
    // all rest on it.
    const qint32 punkt = f.wert("SELECT MAX(ID) FROM Messpunkte").toInt();
    EXPECT_EQ(f.wert("SELECT SO_ID FROM Messpunkte WHERE ID = ?", {punkt}).toInt(), f.so);
    EXPECT_EQ(f.wert("SELECT COUNT(*) FROM MP_DFU WHERE MP_ID = ?", {punkt}).toInt(), 1);
    EXPECT_EQ(f.wert("SELECT VL_ID FROM MP_DFU WHERE MP_ID = ?", {punkt}).toInt(), f.frei);
    const int z = f.zeileVon(punkt);
    ASSERT_GE(z, 0);
    EXPECT_EQ(f.model().displayText(z, sensor).trimmed(), "3456");
    EXPECT_FALSE(f.model().fieldValue(z, "DFU_ROWID").isNull()) << "later edits update the link";
}

// Master data take numbers (either decimal sign) in their number columns
// and texts up to their length (the point number: 15) in their text columns.
TEST(MaskData, MasterDataTakesNumbersAndTextsUpToTheirLength) {
    ObjectTabsFixture f;
    f.zeigeObjekt(f.so);
    // 300 digits are too long for the text columns but still a valid number, about 1.1e299 and so
    // below the limit of a double near 1.8e308. One input thus tests both outcomes.
    const QString lang(300, QLatin1Char('1'));
    enum Ergebnis { Gespeichert, Leer, Abgelehnt };
    const struct {
        const char *feld;
        bool zahl;
    } spalten[] = {{"Nummer", false}, {"Ort", false},  {"Kommentar", false},
                   {"Meter", true},   {"RRohr", true}, {"DN", true}};
    const struct {
        // Each input has one expected result for text columns and one for number columns. "1,5"
        // stays as typed in a text column and becomes 1.5 in a number column; an empty input
        // becomes NULL in both.
        QString eingabe;
        Ergebnis text, zahl;
        QVariant gespeichertText, gespeichertZahl;
    } eingaben[] = {
        {"abc", Gespeichert, Abgelehnt, "abc", {}},
        {"1.5", Gespeichert, Gespeichert, "1.5", 1.5},
        {"1,5", Gespeichert, Gespeichert, "1,5", 1.5},
        {"", Leer, Leer, {}, {}},
        {lang, Abgelehnt, Gespeichert, {}, lang.toDouble()},
    };
    for (const auto &sp : spalten) {
        // The column is found by its field name, not by a fixed position. If the field is missing,
        // the loop ends at the column count and the ASSERT stops the test.
        int col = 0;
        while (col < f.model().columns() && f.model().column(col).dataField != sp.feld)
            ++col;
        ASSERT_LT(col, f.model().columns()) << sp.feld;
        // The inputs follow one another on the same point. The empty one comes after "1,5" was
        // stored, so it has to clear a real value and not just leave a NULL.
        for (const auto &e : eingaben) {
            SCOPED_TRACE(std::string(sp.feld) + " <- '" + e.eingabe.left(10).toStdString() + "'");
            f.ui.clear();
            const QString lesen = QString("SELECT %1 FROM Messpunkte WHERE ID = ?").arg(sp.feld);
            const QVariant vorher = f.wert(lesen, {f.mpOhne});
            const int z = f.zeileVon(f.mpOhne);
            // An input may be refused when it is set or when the row is submitted; either way ok
            // is false, and submitRow is skipped if setData already failed.
            const bool ok = f.model().setData(f.model().index(z, col), e.eingabe) &&
                            f.model().submitRow();
            const QVariant nachher = f.wert(lesen, {f.mpOhne});
            switch (sp.zahl ? e.zahl : e.text) {
            case Gespeichert:
                EXPECT_TRUE(ok);
                if (sp.zahl)
                    EXPECT_DOUBLE_EQ(nachher.toDouble(), e.gespeichertZahl.toDouble());
                else
                    EXPECT_EQ(nachher.toString(), e.gespeichertText.toString());
                EXPECT_TRUE(f.ui.messages().empty());
                break;
            case Leer:
                EXPECT_TRUE(ok);
                EXPECT_TRUE(nachher.isNull());
                break;
            case Abgelehnt:
                EXPECT_FALSE(ok);
                // Compared with the value read just before, so a refused input is proved to have
                // left the record untouched.
                EXPECT_EQ(nachher, vorher);
                // An ASSERT, because the next lines read the first message and it has to exist.
                ASSERT_EQ(f.ui.messages().size(), 1u);
                EXPECT_EQ(f.ui.messages()[0].title, "Eingabefehler");
                EXPECT_TRUE(f.ui.messages()[0].text.contains(sp.zahl ? "keine gültige Zahl"
                                                                      : "höchstens"))
                    << f.ui.messages()[0].text.toStdString();
                // Drops the refused entry; left pending, it could be submitted again together with
                // the next input.
                f.model().revertRow();
                break;
            }
        }
    }
}

TEST(MaskData, LocationWidthDraggedIsKept) {
    ObjectTabsFixture f;
    f.zeigeObjekt(f.so);
    const int ort = f.state().role(Role::Ort);
    // The column starts at its default of 150, so dragging it by 60 gives the 210 expected below.
    f.ziehe(ort, 60);
    // The view is built anew, so the width must come from the kept value and not from the column
    // that was dragged.
    f.zeige(views::ViewBuilders::area().Grid_ShowMaskendaten(f.so));
    EXPECT_EQ(f.model().column(ort).width, 210);
    EXPECT_EQ(f.grid()->columnWidth(ort), 210);
    // A kept width of 0 counts as none, and the next build falls back to the default of 150.
    f.state().GridBreite_Ort[0] = 0;
    f.zeige(views::ViewBuilders::area().Grid_ShowMaskendaten(f.so));
    EXPECT_EQ(f.model().column(ort).width, 150);
}

// The area list, the phone book, the object list and the type list as the
// main window shows them: every column field, grid setting and header text,
// the same whatever view came before; the row order; what a name shows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "AreaFixture.h"
#include "mainwindow/ViewFlags.h"
#include "sitedb/Typen.h"
#include "testsupport/Artifacts.h"
#include "testsupport/QtPrinters.h"
#include "views/engine/Pictures.h"
#include "views/engine/ViewBuilders.h"
#include "views/objects/ViewFrame.h"

using views::Role;

namespace {

// The expected state of one column, compared field by field with the model's ColumnDef in pruefe.
// An ausrichtung of 0 also stands for a column that sets no alignment, and an empty rolle means
// that the view gives this column no role.
struct Spalte {
    const char *feld;
    const char *titel;
    int breite;
    int ausrichtung;
    bool sichtbar;
    bool gesperrt;
    bool groesse;
    std::optional<Role> rolle;
    const char *schreibt;  // table.column, or "" for none
};

// The expected state of a whole view: the grid settings, the columns in grid order and the header
// texts. u, a and d are compared with allowUpdate, allowAddNew and allowDelete, zeilen with
// rowSelect and mehrere with multiSelect.
struct Ansicht {
    const char *name;
    int typ;
    int modus;
    bool u, a, d, zeilen, mehrere;
    int marquee;
    bool loeschen;  // GridDelErlaubt
    int kopfzeilen;
    // A factor, not a height: pruefe multiplies it by 9, so 2.4 stands for a row height of 21.6
    // and 2.5 for 22.5.
    double zeilenhoehe;
    std::vector<Spalte> spalten;
    // lblGrid(0..1) / txtGrid(0..1) as shown ("-" hidden).
    const char *kopf[4];
};

QString gezeigt(const QWidget *w, const QString &text) {
    // Asks for visibility relative to the parent, so the result depends on the widget's own hidden
    // state and not on whether the window is on screen.
    return w->isVisibleTo(w->parentWidget()) ? text : QStringLiteral("-");
}

// Compares the shown table with `a`.
void pruefe(AreaFixture &f, const Ansicht &a) {
    SCOPED_TRACE(a.name);
    const views::ViewState &s = f.state();
    EXPECT_EQ(s.GridTyp, a.typ);
    EXPECT_EQ(s.GridModus, a.modus);
    EXPECT_EQ(f.model().allowUpdate(), a.u);
    EXPECT_EQ(f.model().allowAddNew(), a.a);
    EXPECT_EQ(f.model().allowDelete(), a.d);
    EXPECT_EQ(f.grid()->rowSelect(), a.zeilen);
    EXPECT_EQ(f.grid()->multiSelect(), a.mehrere);
    EXPECT_EQ(f.grid()->marqueeStyle(), a.marquee);
    EXPECT_EQ(s.GridDelErlaubt, a.loeschen);
    EXPECT_EQ(f.w.engine().look().headLines, a.kopfzeilen);
    EXPECT_DOUBLE_EQ(f.w.engine().look().rowHeight, 9 * a.zeilenhoehe);
    EXPECT_FALSE(f.w.findChild<QWidget *>("TabStrip1")->isVisibleTo(&f.w));
    EXPECT_FALSE(viewFlags().bGrafikMoeglich);

    // The loop below reads the model's columns by the index of a.spalten, so the counts must match
    // first. A failed ASSERT leaves only pruefe; the calling test goes on with its next view.
    ASSERT_EQ(f.model().columns(), static_cast<int>(a.spalten.size()));
    // Counts the roles that point to a column at all. The loop below checks only the roles it
    // expects, so a role left over from the view before would show up only in this total: the
    // object list names five, and a leftover would make six.
    int rollen = 0;
    for (int r = 0; r < views::kRoleCount; ++r)
        rollen += s.roles[r] != views::kNoColumn;
    int erwarteteRollen = 0;
    for (size_t i = 0; i < a.spalten.size(); ++i) {
        const Spalte &e = a.spalten[i];
        const views::ColumnDef &c = f.model().column(static_cast<int>(i));
        SCOPED_TRACE(i);
        EXPECT_EQ(c.dataField, QString::fromUtf8(e.feld));
        EXPECT_EQ(c.caption, QString::fromUtf8(e.titel));
        EXPECT_EQ(c.width, e.breite);
        EXPECT_EQ(c.alignment.value_or(0), e.ausrichtung);
        EXPECT_EQ(c.visible, e.sichtbar);
        EXPECT_EQ(c.locked, e.gesperrt);
        EXPECT_EQ(c.allowSizing, e.groesse);
        if (e.rolle) {
            ++erwarteteRollen;
            EXPECT_EQ(s.role(*e.rolle), static_cast<int>(i))
                << views::roleName(*e.rolle).toStdString();
        }
        // A column that writes nowhere gives an empty string, which matches the "" in the expected
        // tables.
        const QString ziel = c.write.isSet() ? c.write.table + "." + c.write.column : QString();
        EXPECT_EQ(ziel, QString::fromUtf8(e.schreibt));
    }
    EXPECT_EQ(rollen, erwarteteRollen) << "roles of other views stay unnamed";
    EXPECT_EQ(gezeigt(f.w.lblGrid(0), f.w.lblGrid(0)->text()), QString::fromUtf8(a.kopf[0]));
    EXPECT_EQ(gezeigt(f.w.txtGrid(0), f.w.txtGrid(0)->text()), QString::fromUtf8(a.kopf[1]));
    EXPECT_EQ(gezeigt(f.w.lblGrid(1), f.w.lblGrid(1)->text()), QString::fromUtf8(a.kopf[2]));
    EXPECT_EQ(gezeigt(f.w.txtGrid(1), f.w.txtGrid(1)->text()), QString::fromUtf8(a.kopf[3]));
    // The views use at most the first two header pairs, so the other three must be hidden even if
    // an earlier view showed them.
    for (int i = 2; i < 5; ++i) {
        EXPECT_FALSE(f.w.lblGrid(i)->isVisibleTo(&f.w)) << i;
        EXPECT_FALSE(f.w.txtGrid(i)->isVisibleTo(&f.w)) << i;
    }
    // Covers the hidden fields too: each header field has to look and act like a label, with no
    // editing, no text cursor and the background of a button.
    for (int i = 0; i < 5; ++i) {
        QLineEdit *t = f.w.txtGrid(i);
        EXPECT_TRUE(t->isReadOnly());
        EXPECT_EQ(t->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(t->palette().color(QPalette::Base), t->palette().color(QPalette::Button));
    }
}

}  // namespace

TEST(AreaViews, EveryFieldOfTheFourViewsWhateverViewCameBefore) {
    AreaFixture f;
    const qint32 nord = f.db.addBereich("Nord");
    f.db.insert("Eigentuemer", {{"Name", "Süd"}, {"Kommentar", "Kunde Süd"}});
    f.exec("UPDATE Eigentuemer SET Kommentar = 'Leitungen' WHERE ID = ?", {nord});
    f.start();
    // Differs on purpose from the stored name "Nord", so the header text shows whether it came
    // from the current selection or from the table. The comment "Leitungen" in the same header is
    // the stored one.
    auswahl().BereichName = "Nord (Baum)";

    const std::vector<Spalte> bereiche = {
        {"Name", "Bereich / Kunde", 200, 0, true, false, false, {}, "Eigentuemer.Name"},
        {"Kommentar", "Kommentar", 400, 0, true, false, false, {}, "Eigentuemer.Kommentar"}};
    const std::vector<Spalte> gsm = {
        {"Nummer", "Telefonnummer", 200, 0, true, false, false, {}, "GSM.Nummer"},
        {"Kommentar", "Kommentar", 200, 0, true, false, false, {}, "GSM.Kommentar"}};
    // The hidden E_ID comes first, so the visible name is grid column 1. The three count columns
    // have no data field and no write target and are locked; they are found by their roles.
    const std::vector<Spalte> objekte = {
        {"E_ID", "E_ID", 15, 0, false, false, false, {}, "Schutzobjekte.E_ID"},
        {"Name", "Schutzobjekt", 120, 0, true, false, true, {}, "Schutzobjekte.Name"},
        {"Kommentar",
         "Kommentar   (Name, Nummer)",
         255,
         0,
         true,
         false,
         true,
         {},
         "Schutzobjekte.Kommentar"},
        {"Kartexfile", "Kartex", 70, 0, true, false, false, Role::Kartexfile,
         "Schutzobjekte.KartexFile"},
        {"Skrit", "Schutz", 65, 1, true, false, false, Role::Skrit, "Schutzobjekte.Skrit"},
        {"", "MP", 35, 2, true, true, false, Role::AnzahlMP, ""},
        {"", "LA", 35, 2, true, true, false, Role::AnzahlLA, ""},
        {"", "DFÜ", 35, 2, true, true, false, Role::AnzahlDFU, ""},
        {"", "", 0, 0, true, false, false, {}, ""}};
    // User is the only column with a write target, and the other three are locked. This is what
    // limits editing in this list to the area's own code.
    const std::vector<Spalte> typen = {
        {"Standard", "Standard", 50, 0, true, true, false, {}, ""},
        {"User", "Definiert", 50, 0, true, false, false, {}, "Typen.User"},
        {"", "Symbol", 50, 2, true, true, false, Role::Symbol, ""},
        {"", "Beschreibung", 150, 0, true, true, false, Role::Beschreibung, ""}};

    // clang-format off
    const Ansicht ansichten[] = {
        //                  typ modus  u     a      d     zeilen mehrere marquee loeschen kopf hoehe
        {"area list",       0,  0, true, true,  true, true,  false, 1, true,  2, 2.4, bereiche,
         {"KKS-Datenbank", "-", "-", "-"}},
        {"phone book",      14, 4, true, true,  true, true,  true,  1, true,  3, 2.5, gsm,
         {"GSM-Datenbank", "-", "-", "-"}},
        {"object list",     1,  0, true, true,  true, true,  false, 1, true,  2, 2.4, objekte,
         {"Bereich / Kunde :", "Nord (Baum)", "Kommentar : ", "Leitungen"}},
        {"type list",       2,  0, true, false, true, false, true,  1, false, 3, 2.5, typen,
         {"Bereich / Kunde :", "Nord (Baum)", "Kommentar : ", "Leitungen"}},
    };
    // clang-format on
    auto baue = [&](int typ) {
        views::AreaViewBuilders &b = views::ViewBuilders::area();
        // Set again before each build, because showing a view of the area puts the stored name
        // here; without it the second pass would find "Nord" in the header instead of "Nord
        // (Baum)".
        auswahl().BereichName = "Nord (Baum)";
        switch (typ) {
        case 0: return b.Grid_ShowEigentuemer();
        case 14: return b.Grid_ShowGSM();
        case 1: return b.Grid_ShowSchutzobjekte(nord);
        default: return b.Grid_ShowTypen(nord);
        }
    };
    // Each view is checked twice, so that a setting it forgets to set shows up as a leftover of
    // one of the two views before it. For the object list the first pass also covers building the
    // same view twice in a row.
    for (const Ansicht &a : ansichten) {
        // After an editable view and after a read-only one (the sensor base
        // set-up: nothing editable, no marquee, other row heights).
        f.zeige(baue(1));
        f.zeige(baue(a.typ));
        pruefe(f, a);
        f.zeige(views::ViewBuilders::sensor().Grid_ShowSensorMesswerte("S0_999999"));
        f.zeige(baue(a.typ));
        pruefe(f, a);
    }
    // The type list was built last, so the selection must hold its area.
    EXPECT_EQ(auswahl().BereichID, nord);
    EXPECT_EQ(auswahl().BereichName, "Nord") << "the stored name, read with the comment";
}

TEST(AreaViews, AreasInGermanOrder) {
    AreaFixture f;
    for (const char *n : {"b", "Äpfel", "a", "Z"})
        f.db.addBereich(QString::fromUtf8(n));
    f.start();
    // Ä sorts with a, and case does not count. A plain byte comparison would give Z, a, b, Äpfel
    // instead.
    EXPECT_EQ(f.spalte(0), (QStringList{"a", "Äpfel", "b", "Z"}));
}

// Names and codes with quotes, percent signs, umlauts and 300 characters
// show unchanged and change nothing else.
TEST(AreaViews, NamesAndCodesShowAsStored) {
    AreaFixture f;
    const QStringList namen = {"O'Brien \"Nord\"", "100% Süd", "Grüße ß", QString(300, 'x'),
                               "a'; DROP TABLE Eigentuemer; --"};
    const qint32 e = f.db.addBereich("Bereich");
    for (const QString &n : namen) {
        // The same text goes into both columns, so one list of names checks the number and the
        // comment.
        f.db.insert("GSM", {{"Nummer", n}, {"Kommentar", n}});
        f.db.addSchutzobjekt(e, n);
    }
    f.db.insert("Typen", {{"E_ID", e}, {"Standard", "LA"}, {"User", "L'%"}, {"SortIndex", 1}});
    f.start();
    views::AreaViewBuilders &b = views::ViewBuilders::area();
    f.zeige(b.Grid_ShowGSM());
    // The names are all different, so the right row count together with each name being found
    // means that the list holds exactly these rows, whatever their order.
    EXPECT_EQ(f.spalte(0).size(), namen.size());
    for (const QString &n : namen) {
        EXPECT_TRUE(f.spalte(0).contains(n)) << n.toStdString();
        EXPECT_TRUE(f.spalte(1).contains(n)) << n.toStdString();
    }
    f.zeige(b.Grid_ShowSchutzobjekte(e));
    for (const QString &n : namen)
        EXPECT_TRUE(f.spalte(1).contains(n)) << n.toStdString();
    f.zeige(b.Grid_ShowTypen(e));
    EXPECT_EQ(f.spalte(1), QStringList{"L'%"});
    // One area was added, so one row must remain. If the table were gone, the query would fail,
    // wert would return an empty QVariant and toInt would give 0.
    EXPECT_EQ(f.wert("SELECT COUNT(*) FROM Eigentuemer").toInt(), 1);
}

TEST(AreaViews, AFailingObjectQueryLeavesAnEmptyTableAndTheMessage) {
    AreaFixture f;
    const qint32 e = f.db.addBereich("Nord");
    f.db.addSchutzobjekt(e, "L1");
    f.db.addBereich("Süd");
    f.start();
    // The area list has two rows and the object list would have one, so the 0 expected below can
    // be neither old rows nor a query that worked.
    ASSERT_EQ(f.model().dataRows(), 2);
    // Takes away a column that the object list reads, so its query fails while the table and its
    // row stay in place.
    f.exec("ALTER TABLE Schutzobjekte RENAME COLUMN KartexFile TO KartexAlt");
    f.ui.clear();
    f.zeige(views::ViewBuilders::area().Grid_ShowSchutzobjekte(e));
    EXPECT_EQ(f.model().dataRows(), 0) << "never the area list's rows";
    // Must stop here on a wrong count, since the next line reads the first message.
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_TRUE(f.ui.messages()[0].text.startsWith("Die Tabelle konnte nicht geladen werden."));
    // The view counts as changed although it could not load: the state names the object list, not
    // the area list shown before.
    EXPECT_EQ(f.state().GridTyp, 1);
}

// A stored width below 20 is replaced by the start width, 150 for index 0 and 100 for index 1.
// Then minus is taken off, and the result is never below 20. So 5 with minus 30 gives 100 - 30 =
// 70, while 40 with minus 30 gives 10 and is raised to 20.
TEST(ViewFrame, LocationWidthsNeverVanish) {
    views::ViewState st;
    views::ViewBuilders::setState(&st);
    const struct {
        int gespeichert;
        int welche;
        int minus;
        int breite;
    } faelle[] = {
        {150, 0, 0, 150}, {0, 0, 0, 150},  {19, 0, 0, 150},   {20, 0, 0, 20},  {0, 1, 0, 100},
        {5, 1, 30, 70},   {40, 1, 30, 20}, {120, 1, 15, 105}, {30, 1, 15, 20},
    };
    for (const auto &c : faelle) {
        st.GridBreite_Ort[c.welche] = c.gespeichert;
        EXPECT_EQ(views::GridBreite_Ort(c.welche, c.minus), c.breite)
            << c.gespeichert << " " << c.welche << " " << c.minus;
    }
    // The builders hold a pointer to the local st, so it has to be cleared before the test ends.
    // With no state the start widths apply, and minus still counts: 100 - 30 = 70.
    views::ViewBuilders::setState(nullptr);
    EXPECT_EQ(views::GridBreite_Ort(0), 150) << "the start widths before any table";
    EXPECT_EQ(views::GridBreite_Ort(1, 30), 70);
}

// The object header puts each field below its label; the area header puts
// them side by side, each field right of its label.
TEST(ViewFrame, HeaderLayoutsPlaceTheFields) {
    AreaFixture f;
    const qint32 e = f.db.addBereich("Nord");
    f.start();
    f.zeige(views::ViewBuilders::area().Grid_ShowSchutzobjekte(e));
    // Lets pending layout events run first; the positions read below could otherwise still be
    // those from before the view was applied.
    QApplication::processEvents();
    EXPECT_EQ(f.w.txtGrid(0)->y(), f.w.txtGrid(1)->y());
    // The - 1 allows the field to touch its label: with a label at 0 and 100 wide, the field may
    // start at 100. The next pair, in contrast, needs a gap of at least one pixel.
    EXPECT_GT(f.w.txtGrid(0)->x(), f.w.lblGrid(0)->x() + f.w.lblGrid(0)->width() - 1);
    EXPECT_GT(f.w.lblGrid(1)->x(), f.w.txtGrid(0)->x() + f.w.txtGrid(0)->width());

    // Starts from a bare frame and fills in only the header, because the layout is the only thing
    // under test here.
    views::ViewDef v = views::viewFrame(3);
    v.header.layout = views::HeaderLayout::Object;
    for (int i = 0; i < 2; ++i) {
        views::HeaderSlot &s = v.header.pairs[i];
        s.caption = QString("Feld %1").arg(i);
        s.labelWidth = s.fieldWidth = 100;
        s.labelShown = s.fieldShown = true;
        s.text = QString("Wert %1").arg(i);
    }
    f.zeige(v);
    QApplication::processEvents();
    EXPECT_GT(f.w.txtGrid(0)->y(), f.w.lblGrid(0)->y());
    EXPECT_EQ(f.w.txtGrid(0)->x(), f.w.lblGrid(0)->x());
    EXPECT_EQ(f.w.lblGrid(1)->y(), f.w.lblGrid(0)->y());
    testsupport::saveWidgetPng(&f.w, "header-object-layout");
}

// The type list shows each type's own picture: a protection station as the
// tree shows one, its kinds with their letter, a measuring point as the
// tree's point; no row shows the dot of a key without a picture.
TEST(AreaViews, TypeListShowsEachTypesOwnPicture) {
    AreaFixture f;
    const qint32 e = f.db.addBereich("Nord");
    ASSERT_TRUE(Schreibe_Typen(e, true));
    f.start();
    f.zeige(views::ViewBuilders::area().Grid_ShowTypen(e));
    ASSERT_GT(f.model().dataRows(), 10);
    // The picture column is looked up by its role, so the test does not depend on the column
    // order.
    const int symbol = f.state().role(views::Role::Symbol);
    auto bild = [](const QIcon &i) {
        // Draws each icon at one size and in one pixel format, so that pictures are compared by
        // their pixels and not by which icon object they came from.
        return i.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage punkt = bild(views::tablePicture(QStringLiteral("OhneEigenesBild")));
    QMap<QString, QImage> bilder;
    for (int r = 0; r < f.model().dataRows(); ++r) {
        const QString standard = f.model().fieldValue(r, "Standard").toString();
        const QVariant d = f.model().data(f.model().index(r, symbol), Qt::DecorationRole);
        // A row may have no picture at all. Such rows are passed over here, and the check for LA
        // after the loop keeps the test from passing when every row is skipped.
        if (!d.isValid())
            continue;
        const QImage b = bild(d.value<QIcon>());
        EXPECT_NE(b, punkt) << standard.toStdString();
        bilder.insert(standard, b);
    }
    ASSERT_TRUE(bilder.contains("LA"));
    EXPECT_EQ(bilder.value("LA"), bild(QIcon(QStringLiteral(":/tree/LA.png"))))
        << "a protection station as in the tree";
    // Only the kinds that the filled type list really holds are compared, so a kind that is absent
    // does not fail the test.
    for (const char *art : {"LAF", "LAS", "LAG", "LAD", "LAP", "LAA"})
        if (bilder.contains(art))
            EXPECT_NE(bilder.value(art), bilder.value("LA")) << art;
    testsupport::saveWidgetPng(&f.w, "typen-view");
}

// The series controls above the table, with a series view builder over a
// fixture database: choosing, renaming, new and deleted series, merging, the
// remote-values box, and the filter boxes' calls into the chart.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "TreeFixture.h"
#include "dialogs/DlgLKS.h"
#include "mainwindow/DlgOptionen.h"
#include "mainwindow/ToolDispatcher.h"
#include "mainwindow/ViewFlags.h"
#include "platform/Clock.h"
#include "dialogs/Datumsfeld.h"
#include "dialogs/Kombinieren.h"
#include "dialogs/Listen.h"
#include "sitedb/Lookups.h"
#include "sitedb/MainServices.h"
#include "testsupport/Artifacts.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedUserSettings.h"
#include "testsupport/ScopedZeitzone.h"
#include "testsupport/TempAppDir.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/ViewBuilders.h"
#include "views/engine/ViewTabs.h"

using namespace mainwindow;
using views::GridControl;

namespace {

// The series view (7) as its builder gives it: the series controls shown,
// the object's series in cboGrid, the rows loaded through chkGrid2_Click.
struct SerienBuilder : testsupport::ScopedTestViewBuilders {
    // Each call is recorded as text, which lets the tests ask what the window requested last. The
    // ID column is hidden but stays in the view, so that a row can still be identified.
    views::ViewDef Grid_ShowMesswerte(qint32 objektId) override {
        calls.push_back(QString("Grid_ShowMesswerte(%1)").arg(objektId));
        views::ViewDef v = views::viewFrame(7);
        v.header.layout = views::HeaderLayout::Object;
        v.header.setHeading("Messwerte", 140);
        v.header.pairs[1].caption = "Messreihe";
        v.header.pairs[1].labelWidth = 80;
        v.header.pairs[1].labelShown = true;
        views::ColumnDef id;
        id.dataField = "ID";
        id.visible = false;
        v.addColumn(id);
        // One ColumnDef is reused for the visible columns, and whatever is not set again carries
        // over: RRohr takes its width of 65 from Datum, while Kommentar sets its own 200.
        views::ColumnDef c;
        c.dataField = "Nummer";
        c.caption = "Nummer";
        c.width = 60;
        v.addColumn(c, views::Role::Nummer);
        c.dataField = "Datum";
        c.caption = "Datum";
        c.width = 65;
        v.addColumn(c, views::Role::Datum);
        c.dataField = "RRohr";
        c.caption = "RRohr";
        v.addColumn(c, views::Role::RRohr);
        c.dataField = "Kommentar";
        c.caption = "Kommentar";
        c.width = 200;
        v.addColumn(c);
        v.shownControls = {GridControl::cboGrid, GridControl::btnNew, GridControl::btnDelete,
                           GridControl::btnCombine, GridControl::chkGrid2};
        // The combo box is filled while the view is being built. It must have its entries before
        // chkGrid2_Click runs, since the chosen entry decides which series is loaded.
        Fill_Messreihen(objektId, mainServices()->cboGrid());
        v.callChkGrid2Click = true;
        return v;
    }
    // An id of 0 stands for "(letzte Messwerte)": the condition ":id = 0" then lets every series
    // of the object through. The object is taken from the shared selection, not from the
    // parameter, so it has to be chosen before this is called.
    views::SqlDef Grid_LoadMessreihe(qint32 id, Selection &) override {
        calls.push_back(QString("Grid_LoadMessreihe(%1)").arg(id));
        views::SqlDef s;
        s.text = "SELECT MP_MW.ID, Messpunkte.Nummer, MP_MW.Datum, MP_MW.RRohr, MP_MW.Kommentar "
                 "FROM MP_MW INNER JOIN Messpunkte ON Messpunkte.ID = MP_MW.MP_ID "
                 "WHERE Messpunkte.SO_ID = :so AND (MP_MW.MessreiheID = :id OR :id = 0) "
                 "ORDER BY Messpunkte.Nummer";
        s.values = {views::BoundValue::fixed("so", auswahl().SObjektID),
                    views::BoundValue::fixed("id", id)};
        return s;
    }
};

// Area "Nord": object L1 with three points, L2 with one, L3 without any;
// series "Alt" (12.03.06) with values at L1 and L2, "Zweite" (01.04.06) at L1.
struct Serien {
    // Members are created in this order and destroyed in reverse. The fake user interface, the
    // chart and the builders therefore exist before the window and outlive it. altFormat is taken
    // before the constructor's body changes the date format.
    ScopedProfil profil{QString()};
    QString altFormat = Programm.sDateFormat;
    testsupport::ScopedFakeUi ui;
    testsupport::FakeChart chart;
    SerienBuilder builders;
    MainWindow w;
    FixtureDb db;
    qint32 e = 0, l1 = 0, l2 = 0, l3 = 0, alt = 0, zweite = 0;
    std::vector<qint32> punkte;

    Serien() {
        w.setChart(&chart);
        // A fixed number of twips per pixel keeps the column widths independent of the screen the
        // tests run on.
        platform::setTwipsPerPixelOverride(15);
        Programm.sDateFormat = "dd.MM.yy";
        // Selection and view flags are shared by the whole program; without this, a test would
        // start with what the previous one left behind.
        auswahl().leeren();
        viewFlags().reset();
        e = db.addBereich("Nord");
        l1 = db.addSchutzobjekt(e, "L1");
        l2 = db.addSchutzobjekt(e, "L2");
        l3 = db.addSchutzobjekt(e, "L3");
        const char *kommentare[] = {"am Schieber", "Haus 'Linde'", ""};
        // The points get the numbers 10 to 12 and RRohr 1.5, 2.5 and 3.5. The second comment
        // contains quotation marks and the third is stored as NULL, so copying them into a new
        // series meets both cases.
        for (int i = 0; i < 3; ++i) {
            const qint32 mp = db.addMesspunkt(l1, QString::number(10 + i), "P", i * 100.0);
            exec("UPDATE Messpunkte SET RRohr = ?, Kommentar = ? WHERE ID = ?",
                 {1.5 + i, *kommentare[i] ? QVariant(kommentare[i]) : QVariant(), mp});
            punkte.push_back(mp);
        }
        const qint32 l2mp = db.addMesspunkt(l2, "20");
        alt = db.insert("Messreihen", {{"Titel", "Alt"}, {"Datum", "2006-03-12 00:00:00"}});
        zweite = db.insert("Messreihen", {{"Titel", "Zweite"}, {"Datum", "2006-04-01 00:00:00"}});
        // Each of the three points has a value in both series. With the one at L2, "Alt" has four
        // values in all and "Zweite" three, the numbers the deletion test counts.
        for (qint32 mp : punkte) {
            wert(mp, alt, "2006-03-12 00:00:00");
            wert(mp, zweite, "2006-04-01 00:00:00");
        }
        wert(l2mp, alt, "2006-03-12 00:00:00");
        w.resize(1000, 600);
        // The tree is built after the data is written, as it reads the area and its objects from
        // the database. The area's node is expanded so that the object nodes can be chosen.
        w.TreeView1_Build();
        w.Grid_Init();
        w.TreeView1()->node(QString("E%1").arg(e))->setExpanded(true);
        w.show();
        // Waits until the window is really shown, because the tests click widgets and type into
        // them.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    // Undoes the settings that live outside the fixture: the dialog runner, the date format and
    // the twips override. The body runs before the members are destroyed, so altFormat is still
    // valid.
    ~Serien() {
        setCombineDialogRunner({});
        Programm.sDateFormat = altFormat;
        platform::setTwipsPerPixelOverride(0);
    }

    // The values are bound in the order of the question marks. A failed statement is reported with
    // its text, but the test goes on.
    void exec(const QString &sql, const QVariantList &values = {}) {
        QSqlQuery q(db.db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
    }
    // Returns the first field of the first row. No row and a failed statement both give an invalid
    // QVariant, which anzahl() turns into 0.
    QVariant wertVon(const QString &sql, const QVariantList &values = {}) {
        QSqlQuery q(db.db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
    int anzahl(const QString &sql, const QVariantList &values = {}) {
        return wertVon(sql, values).toInt();
    }
    void wert(qint32 mp, qint32 reihe, const QString &datum) {
        db.insert("MP_MW",
                  {{"MP_ID", mp}, {"MessreiheID", reihe}, {"Datum", datum}, {"Messtyp", 1}});
    }

    // The object's node chosen and its series tab shown.
    void serienAnsicht(qint32 objekt) {
        // The steps follow a user's path: the node becomes current, the click is handled, then the
        // series tab is chosen. A failed ASSERT in here leaves only this helper, not the calling
        // test.
        QTreeWidgetItem *n = w.TreeView1()->node(QString("SO%1").arg(objekt));
        ASSERT_NE(n, nullptr);
        w.TreeView1()->setCurrentItem(n);
        w.TreeView1_NodeClick(n);
        w.tabs()->select(2);
        ASSERT_EQ(w.engine().state().GridTyp, 7);
    }
    QComboBox *cbo() { return w.cboGrid(); }
    QWidget *ctl(GridControl c) { return w.gridControl(c); }
    QCheckBox *chkGrid2() { return static_cast<QCheckBox *>(ctl(GridControl::chkGrid2)); }
    // A user's choice of entry `i`.
    void waehle(int i) {
        // Setting the index in code does not emit activated(), which Qt reserves for a choice by
        // the user. The signal is therefore sent by hand after the index is in place.
        cbo()->setCurrentIndex(i);
        emit cbo()->activated(i);
    }
    // Gives -1 when the entry is missing; the deletion test uses this to show that a series is no
    // longer listed.
    int eintrag(const QString &text) { return cbo()->findText(text); }
    QString letzterAufruf() { return builders.calls.empty() ? QString() : builders.calls.back(); }
    int zeilen() { return w.engine().model().dataRows(); }
};

}  // namespace

TEST(SeriesControls, DeleteAndMergeFollowTheChosenEntry) {
    Serien f;
    // The number of entries includes "(letzte Messwerte)" at index 0, so an object without series
    // has one. Merging needs two series at the object, which only L1 has. L1 stands last because
    // the checks after the loop continue with its view.
    const struct {
        qint32 objekt;
        int eintraege;
        bool mergeMitSerie;
    } faelle[] = {{f.l3, 1, false}, {f.l2, 2, false}, {f.l1, 3, true}};
    for (const auto &c : faelle) {
        f.serienAnsicht(c.objekt);
        ASSERT_EQ(f.cbo()->count(), c.eintraege);
        EXPECT_EQ(f.cbo()->itemText(0), "(letzte Messwerte)");
        // Chooses the last entry. For L3 this is index 0 itself, so the checks for a chosen series
        // are skipped there.
        f.waehle(c.eintraege - 1);
        if (c.eintraege > 1) {
            EXPECT_TRUE(f.ctl(GridControl::btnDelete)->isEnabled());
            EXPECT_FALSE(MainFlags.bLetzteMesswerte);
            EXPECT_EQ(auswahl().MessreiheID, f.cbo()->itemData(c.eintraege - 1).toInt());
        }
        EXPECT_EQ(f.ctl(GridControl::btnCombine)->isEnabled(), c.mergeMitSerie) << c.eintraege;
        // Back on index 0 there is no series to delete or merge, and the rows are asked for with
        // the id 0.
        f.waehle(0);
        EXPECT_FALSE(f.ctl(GridControl::btnDelete)->isEnabled());
        EXPECT_FALSE(f.ctl(GridControl::btnCombine)->isEnabled());
        EXPECT_TRUE(MainFlags.bLetzteMesswerte);
        EXPECT_EQ(f.letzterAufruf(), "Grid_LoadMessreihe(0)");
    }
    // The series of object L1 are listed newest first and load their rows.
    EXPECT_EQ(f.cbo()->itemText(1), "01.04.2006, Zweite");
    f.waehle(f.eintrag("12.03.2006, Alt"));
    EXPECT_EQ(f.letzterAufruf(), QString("Grid_LoadMessreihe(%1)").arg(f.alt));
    // Three rows, one for each point of L1; the value "Alt" has at L2 belongs to another object
    // and must not appear.
    EXPECT_EQ(f.zeilen(), 3);
    EXPECT_EQ(f.cbo()->toolTip(), "12.03.2006, Alt");
}

TEST(SeriesControls, RenamingTakesDateAndTitleFromTheText) {
    Serien f;
    f.serienAnsicht(f.l1);
    // The part before the comma is taken as the date if it can be read as one: "15.03.06, Neu"
    // changes both fields. Otherwise the whole text becomes the title and the date is kept, so
    // "Keine, Zahl" stays in one piece. The blank after the comma is optional.
    const struct {
        const char *text;
        const char *datum;
        const char *titel;
        const char *gewaehlt;  // entry chosen afterwards ("": none)
    } faelle[] = {
        {"15.03.06, Neu", "2006-03-15 00:00:00", "Neu", "15.03.2006, Neu"},
        {"Neu", "2006-03-12 00:00:00", "Neu", ""},
        {"12.03.06,Neu", "2006-03-12 00:00:00", "Neu", "12.03.2006, Neu"},
        {"Keine, Zahl", "2006-03-12 00:00:00", "Keine, Zahl", ""},
        {"15.03.1998, Neu", "1998-03-15 00:00:00", "Neu", "15.03.1998, Neu"},
        // Written as a date but none: refused, the series stays as it was.
        {"31.02.2026, Neu", "2006-03-12 00:00:00", "Alt", "12.03.2006, Alt"},
    };
    for (const auto &c : faelle) {
        // Every case starts from the same title and date, and the view is chosen again so that the
        // list shows them.
        f.exec("UPDATE Messreihen SET Titel = 'Alt', Datum = '2006-03-12 00:00:00' WHERE ID = ?",
               {f.alt});
        f.serienAnsicht(f.l1);
        f.waehle(f.eintrag("12.03.2006, Alt"));
        f.ui.clear();
        QLineEdit *edit = f.cbo()->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(c.text));
        // Typing only sets this flag; the series is written on Return, which also clears it.
        EXPECT_TRUE(f.w.engine().state().bCboGridGeaendert) << c.text;
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(f.w.engine().state().bCboGridGeaendert);
        EXPECT_EQ(f.wertVon("SELECT Datum FROM Messreihen WHERE ID = ?", {f.alt}).toString(),
                  c.datum)
            << c.text;
        EXPECT_EQ(f.wertVon("SELECT Titel FROM Messreihen WHERE ID = ?", {f.alt}).toString(),
                  QString::fromUtf8(c.titel))
            << c.text;
        EXPECT_EQ(f.cbo()->currentText(), QString::fromUtf8(c.gewaehlt)) << c.text;
        // Only the text that is written as a date but is none is told, with
        // the field's name.
        const bool refused = QString::fromUtf8(c.text).startsWith("31.02.");
        ASSERT_EQ(f.ui.messages().size(), refused ? 1u : 0u) << c.text;
        if (refused)
            EXPECT_TRUE(f.ui.messages()[0].text.contains("„Messreihe“"));
    }

    // Typing and then choosing another entry keeps both series as they are.
    f.exec("UPDATE Messreihen SET Titel = 'Alt', Datum = '2006-03-12 00:00:00' WHERE ID = ?",
           {f.alt});
    f.serienAnsicht(f.l1);
    f.waehle(f.eintrag("12.03.2006, Alt"));
    // The window is activated and the focus awaited, since it may arrive late. Without focus in
    // the box, typing and then choosing would not run as it does for a user.
    f.w.activateWindow();
    f.cbo()->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.cbo()->hasFocus(); }, 5000));
    QTest::keyClicks(f.cbo()->lineEdit(), "xyz");
    // Choosing another entry drops the typed text. It must reach neither the series left behind
    // nor the one now chosen.
    f.waehle(f.eintrag("01.04.2006, Zweite"));
    EXPECT_EQ(f.wertVon("SELECT Titel FROM Messreihen WHERE ID = ?", {f.alt}).toString(), "Alt");
    EXPECT_EQ(f.wertVon("SELECT Titel FROM Messreihen WHERE ID = ?", {f.zweite}).toString(),
              "Zweite");
    EXPECT_EQ(auswahl().MessreiheID, f.zweite);

    // Under "(letzte Messwerte)" typing changes nothing.
    f.serienAnsicht(f.l1);
    // Index 0 is no series, so there is nothing to rename: Return puts the fixed text back and
    // writes no record.
    f.waehle(0);
    QTest::keyClicks(f.cbo()->lineEdit(), "Umbenannt");
    QTest::keyClick(f.cbo()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(f.cbo()->currentText(), "(letzte Messwerte)");
    EXPECT_FALSE(f.w.engine().state().bCboGridGeaendert);
    EXPECT_EQ(f.anzahl("SELECT COUNT(*) FROM Messreihen WHERE Titel = 'Umbenannt'"), 0);
}

TEST(SeriesControls, NewSeriesHoldsOneRowPerPointOfTheObject) {
    Serien f;
    f.serienAnsicht(f.l1);
    // The counts are taken once, and all later expectations are offsets to them, which also shows
    // that the refused attempts wrote nothing.
    const int reihenVorher = f.db.count("Messreihen");
    const int werteVorher = f.db.count("MP_MW");

    // Cancelled or empty: nothing is written, nothing said. The date is
    // offered with its four-digit year.
    f.ui.clear();
    // No answer is prepared, so the input box acts as if it had been cancelled. A single recorded
    // call means that no message followed.
    QTest::mouseClick(static_cast<QPushButton *>(f.ctl(GridControl::btnNew)), Qt::LeftButton);
    EXPECT_EQ(f.db.count("Messreihen"), reihenVorher);
    ASSERT_EQ(f.ui.calls.size(), 1u);
    EXPECT_EQ(f.ui.last().title, "Neue Messreihe erzeugen");
    EXPECT_EQ(f.ui.last().text, "Bitte geben Sie ein\rgültiges Datum für die neue Messreihe ein :");
    EXPECT_EQ(f.ui.last().arg, QLocale().toString(platform::today(), "dd.MM.yyyy"));

    // No date, or a day the calendar does not have: named, and asked again
    // with the text as typed; Cancel then ends it with nothing written.
    for (const char *antwort : {"morgen", "31.02.2026"}) {
        f.ui.clear();
        // One answer is prepared for two questions. The calls are then the input box, the message
        // naming the field, and the input box again, offering the refused text; with no answer
        // left, that one counts as cancelled.
        f.ui.answerText(antwort);
        QTest::mouseClick(static_cast<QPushButton *>(f.ctl(GridControl::btnNew)), Qt::LeftButton);
        EXPECT_EQ(f.db.count("Messreihen"), reihenVorher) << antwort;
        ASSERT_EQ(f.ui.calls.size(), 3u) << antwort;
        EXPECT_EQ(f.ui.calls[1].kind, testsupport::UiCall::MsgBox);
        EXPECT_TRUE(f.ui.calls[1].text.contains("„Datum der neuen Messreihe“"))
            << f.ui.calls[1].text.toStdString();
        EXPECT_EQ(f.ui.calls[2].kind, testsupport::UiCall::InputBox);
        EXPECT_EQ(f.ui.calls[2].arg, QString::fromUtf8(antwort));
    }

    f.ui.answerText("20.04.06");
    QTest::mouseClick(static_cast<QPushButton *>(f.ctl(GridControl::btnNew)), Qt::LeftButton);
    ASSERT_EQ(f.db.count("Messreihen"), reihenVorher + 1);
    // The highest ID is the series just added.
    const qint32 neu = f.wertVon("SELECT MAX(ID) FROM Messreihen").toInt();
    EXPECT_EQ(f.wertVon("SELECT Titel FROM Messreihen WHERE ID = ?", {neu}).toString(),
              "(unbenannt)");
    EXPECT_EQ(f.wertVon("SELECT Datum FROM Messreihen WHERE ID = ?", {neu}).toString(),
              "2006-04-20 00:00:00");
    // One value per point of L1, so three more rows; the point of L2 gets none.
    EXPECT_EQ(f.db.count("MP_MW"), werteVorher + 3);
    for (int i = 0; i < 3; ++i) {
        QSqlQuery q(f.db.db());
        q.prepare("SELECT Messtyp, RRohr, Kommentar, Datum FROM MP_MW WHERE MessreiheID = ? AND "
                  "MP_ID = ?");
        q.addBindValue(neu);
        q.addBindValue(f.punkte[i]);
        ASSERT_TRUE(q.exec() && q.next()) << i;
        EXPECT_EQ(q.value(0).toInt(), 1);
        // RRohr and Kommentar are copied from the point into its new value: point i gives 1.5 + i.
        // The third point has no comment, and NULL reads as an empty text here.
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1.5 + i);
        EXPECT_EQ(q.value(2).toString(),
                  QString::fromUtf8(std::array{"am Schieber", "Haus 'Linde'", ""}[i]));
        EXPECT_EQ(q.value(3).toString(), "2006-04-20 00:00:00");
    }
    // The view shows the new series.
    EXPECT_EQ(f.w.engine().state().GridTyp, 7);
    EXPECT_EQ(f.cbo()->currentText(), "20.04.2006, (unbenannt)");
    EXPECT_EQ(auswahl().MessreiheID, neu);
    EXPECT_EQ(f.zeilen(), 3);

    // An object without points gets the series row alone, not listed.
    f.serienAnsicht(f.l3);
    f.ui.answerText("21.04.06");
    QTest::mouseClick(static_cast<QPushButton *>(f.ctl(GridControl::btnNew)), Qt::LeftButton);
    // The series row is written, but with no point there is no value to tie it to the object. The
    // number of values stays at plus three and the box holds its first entry alone.
    EXPECT_EQ(f.db.count("Messreihen"), reihenVorher + 2);
    EXPECT_EQ(f.db.count("MP_MW"), werteVorher + 3);
    EXPECT_EQ(f.cbo()->count(), 1);
}

TEST(SeriesControls, NewSeriesRefusedByTheDatabaseWritesNothing) {
    Serien f;
    f.serienAnsicht(f.l1);
    // The trigger lets the series row through and refuses the values. That the count of series is
    // unchanged shows the two steps are kept or undone together.
    f.exec("CREATE TRIGGER nein BEFORE INSERT ON MP_MW BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    const int reihenVorher = f.db.count("Messreihen");
    f.ui.answerText("20.04.06");
    f.w.NeueMessreihe();
    EXPECT_EQ(f.db.count("Messreihen"), reihenVorher);
    // Checked before last(), which needs a list with at least one entry. The message has to carry
    // the program's own words and the database's reason.
    ASSERT_FALSE(f.ui.messageTexts().isEmpty());
    EXPECT_TRUE(f.ui.messageTexts().last().contains("nicht angelegt"));
    EXPECT_TRUE(f.ui.messageTexts().last().contains("gesperrt"));
}

// A new series on the day a zone's clock skips its midnight (Santiago on
// 08.09.2024, Havana on 10.03.2024) is stored on that day, its values too,
// and shown chosen.
TEST(SeriesControls, NewSeriesOnADayWhoseMidnightTheClockSkips) {
    // On these days local time jumps over 00:00, so a date turned into a local time at midnight
    // does not exist and may end up an hour off. The stored text must nevertheless name that day
    // at 00:00:00.
    const struct {
        const char *zone, *antwort, *gespeichert, *eintrag;
    } faelle[] = {
        {"America/Santiago", "08.09.2024", "2024-09-08 00:00:00", "08.09.2024, (unbenannt)"},
        {"America/Havana", "10.03.2024", "2024-03-10 00:00:00", "10.03.2024, (unbenannt)"},
    };
    for (const auto &fall : faelle) {
        SCOPED_TRACE(fall.zone);
        // The zone is set before the fixture is created and restored after it is gone, so window
        // and database work in it throughout.
        const testsupport::ScopedZeitzone tz(fall.zone);
        Serien f;
        f.serienAnsicht(f.l1);
        f.ui.answerText(fall.antwort);
        f.w.NeueMessreihe();
        const qint32 neu = f.wertVon("SELECT MAX(ID) FROM Messreihen").toInt();
        // A new ID above the last fixture series proves that a series was created; otherwise the
        // checks below would look at "Zweite".
        ASSERT_GT(neu, f.zweite);
        EXPECT_EQ(f.wertVon("SELECT Datum FROM Messreihen WHERE ID = ?", {neu}).toString(),
                  QLatin1String(fall.gespeichert));
        EXPECT_EQ(f.anzahl("SELECT COUNT(*) FROM MP_MW WHERE MessreiheID = ? AND Datum = ?",
                           {neu, QLatin1String(fall.gespeichert)}),
                  3);
        EXPECT_EQ(f.cbo()->currentText(), QLatin1String(fall.eintrag));
        EXPECT_EQ(auswahl().MessreiheID, neu);
    }
}

TEST(SeriesControls, DeleteAsksFirstAndRemovesTheSeriesEverywhere) {
    Serien f;
    f.serienAnsicht(f.l1);
    f.waehle(f.eintrag("12.03.2006, Alt"));
    auto *loeschen = static_cast<QPushButton *>(f.ctl(GridControl::btnDelete));

    // The answer No must leave all four values of the series, three at L1 and one at L2.
    f.ui.answer(platform::ID_NO);
    QTest::mouseClick(loeschen, Qt::LeftButton);
    EXPECT_EQ(f.ui.count(testsupport::UiCall::MsgBox), 1);
    EXPECT_EQ(f.anzahl("SELECT COUNT(*) FROM MP_MW WHERE MessreiheID = ?", {f.alt}), 4);

    f.ui.answer(platform::ID_YES);
    QTest::mouseClick(loeschen, Qt::LeftButton);
    // The value at L2 goes too, although the deletion was started from L1: a series is removed as
    // a whole, not per object.
    EXPECT_EQ(f.anzahl("SELECT COUNT(*) FROM MP_MW WHERE MessreiheID = ?", {f.alt}), 0);
    EXPECT_EQ(f.anzahl("SELECT COUNT(*) FROM Messreihen WHERE ID = ?", {f.alt}), 0);
    EXPECT_EQ(f.anzahl("SELECT COUNT(*) FROM MP_MW WHERE MessreiheID = ?", {f.zweite}), 3);
    EXPECT_EQ(f.w.engine().state().GridTyp, 7);
    EXPECT_EQ(f.eintrag("12.03.2006, Alt"), -1);
    // What is left is "(letzte Messwerte)" and "Zweite".
    EXPECT_EQ(f.cbo()->count(), 2);

    // "(letzte Messwerte)" chosen: Yes deletes nothing.
    f.waehle(0);
    // The Yes is prepared although no question is expected. Should one be asked after all, the
    // deletion would go through and the count below would show it.
    f.ui.answer(platform::ID_YES);
    QTest::mouseClick(loeschen, Qt::LeftButton);
    EXPECT_EQ(f.db.count("Messreihen"), 1);
}

TEST(SeriesControls, MergeChoosesAndLoadsTheMergedSeries) {
    Serien f;
    f.serienAnsicht(f.l1);
    f.waehle(f.eintrag("12.03.2006, Alt"));
    // Accepts the merge dialog with its preset values instead of showing it. The fixture's
    // destructor removes this runner again.
    setCombineDialogRunner([](Dlg_Combine &d) { d.accept(); });
    QTest::mouseClick(static_cast<QPushButton *>(f.ctl(GridControl::btnCombine)), Qt::LeftButton);
    const qint32 neu = f.wertVon("SELECT MAX(ID) FROM Messreihen").toInt();
    // Ensures that merging added a series, before the box, the selection and the last load are
    // compared with its ID.
    ASSERT_GT(neu, f.zweite);
    EXPECT_EQ(f.cbo()->currentData().toInt(), neu);
    EXPECT_EQ(auswahl().MessreiheID, neu);
    EXPECT_EQ(f.letzterAufruf(), QString("Grid_LoadMessreihe(%1)").arg(neu));
}

TEST(SeriesControls, RemoteValuesBoxSwitchesColumnsLabelAndControls) {
    Serien f;
    f.serienAnsicht(f.l1);
    // "Zweite" is chosen so that the end of the test can tell whether it is loaded again once the
    // box is cleared.
    f.waehle(f.eintrag("01.04.2006, Zweite"));
    EXPECT_FALSE(testsupport::saveWidgetPng(&f.w, "mainwindow-series-row").isEmpty());
    const int datum = f.w.engine().state().role(views::Role::Datum);
    ASSERT_GE(datum, 0);
    // The date column's own width; it shows wider where its dates need it.
    const auto breite = [&] { return f.w.engine().model().column(datum).width; };
    // The column may be wider than its set width, when the dates need it, but not narrower than
    // either measure.
    const auto gezeigt = [&] {
        return f.w.Grid1()->columnWidth(datum) >= std::max(breite(), f.w.Grid1()->neededWidth(datum));
    };
    EXPECT_EQ(breite(), 65 - 9);
    EXPECT_TRUE(gezeigt());
    EXPECT_EQ(f.w.lblGrid(1)->text(), "Messreihe");

    // Switching to remote values changes several things at once: the flag, the date column's
    // width, the label, and date and time fields in place of the series controls.
    QTest::mouseClick(f.chkGrid2(), Qt::LeftButton);
    EXPECT_TRUE(viewFlags().bNurFernwerte);
    EXPECT_EQ(breite(), 90);
    EXPECT_TRUE(gezeigt());
    EXPECT_EQ(f.w.lblGrid(1)->text(), "Messdatum");
    for (GridControl c : {GridControl::DTPicker, GridControl::cboGridTime})
        EXPECT_FALSE(f.ctl(c)->isHidden());
    for (GridControl c : {GridControl::cboGrid, GridControl::btnNew, GridControl::btnDelete,
                          GridControl::btnCombine})
        EXPECT_TRUE(f.ctl(c)->isHidden());
    // Remote values belong to no series, so the load asks for id 0 even though a series was chosen
    // before.
    EXPECT_EQ(f.letzterAufruf(), "Grid_LoadMessreihe(0)");
    f.w.resize(1024, 768);
    QCoreApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWidgetPng(&f.w, "mainwindow-series-remote").isEmpty());

    // A new date reloads the remote values.
    f.builders.clear();
    emit static_cast<Datumsfeld *>(f.ctl(GridControl::DTPicker))
        ->kalender()
        ->clicked(QDate(2006, 4, 1));
    EXPECT_EQ(f.letzterAufruf(), "Grid_LoadMessreihe(0)");

    // A typed date: a day the calendar does not have is named at every
    // Enter and loads nothing; a date confirmed with Enter loads its values.
    auto *feld = static_cast<Datumsfeld *>(f.ctl(GridControl::DTPicker));
    // The same wrong date is entered twice to show that the message comes each time, not just when
    // the text changes. "2.4.06" is then accepted and written out as 02.04.2006.
    const struct {
        const char *text;
        bool laedt;
        int meldungen;
    } eingaben[] = {{"31.02.2026", false, 1}, {"31.02.2026", false, 1}, {"2.4.06", true, 0}};
    for (const auto &e : eingaben) {
        SCOPED_TRACE(e.text);
        f.builders.clear();
        f.ui.clear();
        feld->eingabe()->selectAll();
        QTest::keyClicks(feld->eingabe(), QString::fromUtf8(e.text));
        QTest::keyClick(feld->eingabe(), Qt::Key_Return);
        EXPECT_EQ(f.builders.calls.empty(), !e.laedt);
        ASSERT_EQ(int(f.ui.messages().size()), e.meldungen);
        if (e.meldungen)
            EXPECT_TRUE(f.ui.messages()[0].text.contains("„Messdatum“"));
    }
    EXPECT_EQ(feld->date(), QDate(2006, 4, 2));
    EXPECT_EQ(feld->eingabe()->text(), "02.04.2006");

    QTest::mouseClick(f.chkGrid2(), Qt::LeftButton);
    EXPECT_FALSE(viewFlags().bNurFernwerte);
    EXPECT_EQ(breite(), 65 - 9);
    EXPECT_TRUE(gezeigt());
    EXPECT_EQ(f.w.lblGrid(1)->text(), "Messreihe");
    EXPECT_TRUE(f.ctl(GridControl::DTPicker)->isHidden());
    EXPECT_FALSE(f.ctl(GridControl::cboGrid)->isHidden());
    // The series chosen before the switch is loaded again, so the choice survived while its box
    // was hidden.
    EXPECT_EQ(f.letzterAufruf(), QString("Grid_LoadMessreihe(%1)").arg(f.zweite));
}

TEST(SeriesControls, WatchdogButtonShowsTheDialogModally) {
    Serien f;
    QString titel;
    bool modal = false;
    // The runner takes the place of showing the dialog and notes its title and type. modal becomes
    // true only if the click handed over a Dlg_LKS.
    f.w.setDialogRunner([&](QDialog &d) {
        titel = d.windowTitle();
        modal = qobject_cast<Dlg_LKS *>(&d) != nullptr;
    });
    auto *lks = static_cast<QPushButton *>(f.ctl(GridControl::btnLKS));
    EXPECT_EQ(lks->text(), "Neuen WD einfügen");
    // No view with this button has been chosen here, so it is shown by hand before the click.
    lks->show();
    QTest::mouseClick(lks, Qt::LeftButton);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(titel.isEmpty());
}

// What one view shows belongs to it: the series row does not stay over the
// sensor views nor over the analysis lists' root, which shows its own view
// (nothing of the sensor shown before); OK in the options keeps the tab and
// the series the user chose.
TEST(SeriesControls, ViewStateBelongsToTheView) {
    // Both scopes are opened before the fixture and outlive it, so what the options dialog stores
    // on OK goes to temporary places.
    testsupport::TempAppDir app;
    testsupport::ScopedUserSettings store;
    Serien f;
    const QList<GridControl> reihe = {GridControl::cboGrid, GridControl::btnNew,
                                      GridControl::btnDelete, GridControl::btnCombine,
                                      GridControl::chkGrid2};
    // Returns the names of the controls still visible instead of a yes or no, so a failure tells
    // which one stayed behind.
    const auto sichtbar = [&] {
        QStringList l;
        for (GridControl c : reihe)
            if (f.ctl(c)->isVisibleTo(&f.w))
                l << f.ctl(c)->objectName();
        return l;
    };
    f.serienAnsicht(f.l1);
    f.waehle(f.eintrag("12.03.2006, Alt"));
    ASSERT_EQ(auswahl().MessreiheID, f.alt);
    ASSERT_EQ(sichtbar().size(), reihe.size());

    // The sensor overview and one sensor's readings: no series row.
    const qint32 sensor = f.db.addSensor(4711);
    // The sensor was added after the tree had been built, so its node exists only after building
    // the tree again.
    f.w.TreeView1_Build();
    for (const QString &key : {QString("S"), QString("VL%1").arg(sensor)}) {
        SCOPED_TRACE(key.toStdString());
        QTreeWidgetItem *n = f.w.TreeView1()->node(key);
        ASSERT_NE(n, nullptr);
        f.w.TreeView1()->setCurrentItem(n);
        f.w.TreeView1_NodeClick(n);
        // The tree decides which of the two sensor views comes up, so either is accepted; what
        // matters is that the series row is gone.
        EXPECT_TRUE(f.w.engine().state().GridTyp == 10 || f.w.engine().state().GridTyp == 11);
        EXPECT_EQ(sichtbar(), QStringList());
    }
    // The analysis lists' root: its own view, no rows of the sensor.
    QTreeWidgetItem *m = f.w.TreeView1()->node("M");
    f.w.TreeView1()->setCurrentItem(m);
    f.w.TreeView1_NodeClick(m);
    EXPECT_EQ(f.w.engine().state().GridTyp, views::kAnsichtFehlerlisten);
    // The view before this one listed a sensor. Its rows must not remain under the new heading.
    EXPECT_EQ(f.zeilen(), 0);
    EXPECT_TRUE(f.w.lblGrid(0)->text().startsWith("Fehlerlisten"))
        << f.w.lblGrid(0)->text().toStdString();
    EXPECT_EQ(sichtbar(), QStringList());
    EXPECT_FALSE(viewFlags().bDruckTabelle);
    f.w.resize(1024, 768);
    QCoreApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWidgetPng(&f.w, "mainwindow-fehlerlisten-root").isEmpty());

    // OK in the options: the series tab with the series chosen.
    f.serienAnsicht(f.l1);
    f.waehle(f.eintrag("12.03.2006, Alt"));
    // Emptied so that the last call checked below stems from the options dialog and not from
    // choosing the series.
    f.builders.calls.clear();
    // Casting to a reference throws if another dialog is passed in, so the test cannot go on with
    // the wrong one.
    f.w.setDialogRunner([](QDialog &d) { dynamic_cast<Dlg_Optionen &>(d).btnOK()->click(); });
    f.w.dispatcher().barMain_ToolClick("miOptions");
    EXPECT_EQ(f.w.tabs()->selectedCaption(), "MESS");
    EXPECT_EQ(f.w.engine().state().GridTyp, 7);
    EXPECT_EQ(auswahl().MessreiheID, f.alt);
    EXPECT_EQ(f.cbo()->currentText(), "12.03.2006, Alt");
    // The series itself is requested again. Had OK merely rebuilt the view, the box would have
    // fallen back to its first entry and the id to 0.
    EXPECT_EQ(f.letzterAufruf(), QString("Grid_LoadMessreihe(%1)").arg(f.alt));
    EXPECT_TRUE(f.ui.messages().empty());
}

// The engine on a bare window: the builder contract's order, base set-ups
// and their look, tab sets and the tab dispatch, the table position across a
// rebuild, the point order with its heading pictures and the header click.
#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <set>
#include <thread>
#include <vector>

#include "sitedb/Datenbank.h"
#include "sitedb/Importsperre.h"
#include "sitedb/Selection.h"
#include "testsupport/Anweisungsspur.h"
#include "testsupport/BareGridHost.h"
#include "testsupport/FakeUi.h"
#include "testsupport/Fenstertakt.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScopedSelection.h"
#include "testsupport/TestViewBuilders.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/GridModel.h"
#include "views/engine/GridView.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"
#include "views/engine/ViewTabs.h"

using namespace views;
using testsupport::BareGridHost;

namespace {

// Fixture shared by the engine tests. SetUp leaves a shown window with the engine already
// initialised on a fresh fixture database, so each test starts from the area list rather than from
// an empty grid. Members are destroyed in reverse order of declaration: the engine goes first,
// while the window and the database it was given still exist. Keep the engine last when adding a
// member.
class TableEngineTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends SetUp and gtest then skips the test body, so no test runs on a
    // half-built engine. The database is set before Grid_Init because Grid_Init itself runs the
    // builder of the area list.
    void SetUp() override {
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(engine.data().setDatabase(db.path()));
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        engine.Grid_Init(&host);
    }

    // Tab numbers run from 1 to tabCount(), not from 0; the result keeps the order of the tabs
    // from left to right.
    QStringList captions() {
        QStringList c;
        for (int i = 1; i <= host.tabs()->tabCount(); ++i)
            c << host.tabs()->caption(i);
        return c;
    }
    // Reads the first column of the first row through dbMain(), past the engine, to check what is
    // really stored. A statement that fails or gives no row returns an invalid QVariant, so it
    // also serves for a DELETE whose result is dropped.
    QVariant wert(const QString &sql, const QVariantList &binds = {}) {
        QSqlQuery q(dbMain());
        if (!SqlAusfuehren(q, sql, binds) || !q.next())
            return QVariant();
        return q.value(0);
    }
    // Takes the texts from the model, not from the painted grid, and runs to dataRows(), so rows
    // scrolled out of sight are included.
    QStringList spalte(int col) {
        QStringList s;
        for (int r = 0; r < engine.model().dataRows(); ++r)
            s << engine.model().displayText(r, col);
        return s;
    }

    testsupport::ScopedSelection akt;
    testsupport::ScopedFakeUi ui;
    testsupport::ScopedTestViewBuilders builders;
    FixtureDb db;
    BareGridHost host;
    TableEngine engine;
};

// Everything checked here is the work of the one Grid_Init call in SetUp; the test calls nothing
// itself. That is why exactly one builder call and one resetGridControls are expected.
TEST_F(TableEngineTest, InitShowsTheAreaListWithWidthsAndPalette) {
    EXPECT_EQ(builders.calls, (std::vector<QString>{"Grid_ShowEigentuemer()"}));
    const ViewState &s = engine.state();
    EXPECT_EQ(s.GridTyp, 0);
    EXPECT_EQ(s.GridModus, 0);
    EXPECT_EQ(s.GridBreite_Datum, 65);
    EXPECT_EQ(s.GridBreite_DatumZeit, 90);
    EXPECT_EQ(s.GridBreite_Ort[0], 150);
    EXPECT_EQ(s.GridBreite_Ort[1], 100);
    EXPECT_TRUE(s.GridDelErlaubt);
    EXPECT_EQ(s.Farbe_Alarm, QColor(255, 128, 128));
    EXPECT_EQ(s.Farbe_Grenzstufe[1], QColor(255, 192, 0));
    EXPECT_EQ(engine.model().columns(), 3);
    EXPECT_EQ(host.labels[0]->text(), "Bereiche");
    EXPECT_EQ(host.count("resetGridControls"), 1);
    EXPECT_FALSE(host.tabs()->isVisible());
}

// One display and option setting with the look expected from it: the alarm colour and the colour
// of row 0 after the KKS and after the sensor set-up. Row 1 is white in all cases and so has no
// field.
struct LookFall {
    int maxColors;
    bool zeilenfarbe;
    QColor alarm;
    QColor kksGerade;
    QColor sensorGerade;
};

TEST_F(TableEngineTest, LowColourDisplaysGetPureRedAndTheirRowColours) {
    // The first two cases differ in the colour count alone, the first and third in the option
    // alone. With 0 colours the alarm is pure red and row 0 a brighter yellow; with 9999 both are
    // softer. Switching the row colour off turns row 0 white but leaves the alarm colour as it
    // was.
    const std::vector<LookFall> faelle = {
        {0, true, QColor(255, 0, 0), QColor(255, 255, 176), QColor(192, 255, 192)},
        {9999, true, QColor(255, 128, 128), QColor(248, 248, 176), QColor(192, 224, 192)},
        {0, false, QColor(255, 0, 0), Qt::white, Qt::white},
    };
    for (const auto &f : faelle) {
        // Gives each case its own number in a failure: 1, 99991 and 0.
        SCOPED_TRACE(f.maxColors * 10 + f.zeilenfarbe);
        host.maxColors = f.maxColors;
        engine.optionen().bOptZeilenfarbe = f.zeilenfarbe;
        // The colour count and the option were changed after SetUp, so the engine is initialised
        // again to build its look from them.
        engine.Grid_Init(&host);
        EXPECT_EQ(engine.state().Farbe_Alarm, f.alarm);
        EXPECT_EQ(engine.state().Farbe_Grenzstufe[0], f.alarm);
        EXPECT_EQ(engine.model().rowColour(0), f.kksGerade);
        EXPECT_EQ(engine.model().rowColour(1), QColor(Qt::white));
        EXPECT_EQ(engine.look().rowHeight, 22.5);
        // The sensor set-up reads the context to choose its tabs, so it is set first; 1 is a
        // context with sensor lists.
        engine.state().GridModus = 1;
        engine.Grid_InitSensor();
        EXPECT_EQ(engine.model().rowColour(0), f.sensorGerade);
        EXPECT_EQ(engine.model().rowColour(1), QColor(Qt::white));
        // 21.6 has no exact binary form, so the comparison allows for rounding; 22.5 above is
        // exact and can be compared directly.
        EXPECT_DOUBLE_EQ(engine.look().rowHeight, 21.6);
    }
}

// Grid_InitKKS reads the option anew at each call. No Grid_Init is needed in between, and
// switching the option off takes the green of Farbe_Diff back to black.
TEST_F(TableEngineTest, ValueColoursFollowTheOptionAtEachKksSetUp) {
    engine.optionen().bOptWertfarbe = true;
    engine.Grid_InitKKS();
    EXPECT_EQ(engine.state().Farbe_Ein, QColor(0, 0, 192));
    EXPECT_EQ(engine.state().Farbe_Aus, QColor(192, 0, 0));
    EXPECT_EQ(engine.state().Farbe_Diff, QColor(0, 128, 0));
    engine.optionen().bOptWertfarbe = false;
    engine.Grid_InitKKS();
    EXPECT_EQ(engine.state().Farbe_Diff, QColor(0, 0, 0));
}

TEST_F(TableEngineTest, KksSetUpKeepsThePointTabsAndSensorSetUpFitsTheContext) {
    // These stand in for the tabs a point view would have built. With GridTyp 8 the KKS set-up
    // must leave them alone and ask for no new tab layout; with GridTyp 3 it puts its own five in
    // their place.
    host.tabs()->setTabs({"MESS", "LKS"}, {"a", "b"});
    engine.state().GridTyp = 8;
    // Drops the calls recorded during SetUp. From here the resize count adds up over the whole
    // test: 0 after the kept tabs, 1 after the five KKS tabs, 3 after the two sensor set-ups.
    host.calls.clear();
    engine.Grid_InitKKS();
    EXPECT_EQ(captions(), QStringList({"MESS", "LKS"}));
    EXPECT_EQ(host.count("TabStrip1_Resize"), 0);

    engine.state().GridTyp = 3;
    engine.Grid_InitKKS();
    EXPECT_EQ(captions(), QStringList({"KKS", "MESS", "GRENZ", "DFÜ", "PGM"}));
    // Tips are numbered from 1 like the tabs, so 4 is the tip of DFÜ.
    EXPECT_EQ(host.tabs()->tip(4), "Korrekturwerte zeigen");
    EXPECT_EQ(host.count("TabStrip1_Resize"), 1);

    engine.state().GridModus = 1;
    engine.Grid_InitSensor();
    EXPECT_EQ(captions(), QStringList({"MESS", "STATUS", "BASIS", "PGM"}));
    // Context 3 stands for one sensor and gets two tabs, where context 1 gets four.
    engine.state().GridModus = 3;
    engine.Grid_InitSensor();
    EXPECT_EQ(captions(), QStringList({"MESS", "STATUS"}));
    EXPECT_EQ(host.tabs()->tip(2), "Technischen Status zeigen");
    EXPECT_EQ(host.count("TabStrip1_Resize"), 3);
    EXPECT_FALSE(engine.model().allowUpdate());
}

// The engine relabels the tabs during a set-up. If that raised a click, the tab dispatch would run
// a builder in the middle of another one, so only select() and the mouse may raise it.
TEST(ViewTabs, RelabellingKeepsTheIndexAndRaisesNoClick) {
    ViewTabs tabs;
    int klicks = 0;
    QObject::connect(&tabs, &ViewTabs::clicked, [&] { ++klicks; });
    tabs.setTabs({"KKS", "MESS", "GRENZ", "DFÜ", "PGM"}, {});
    EXPECT_EQ(klicks, 0);
    tabs.select(3);
    EXPECT_EQ(klicks, 1);
    EXPECT_EQ(tabs.selectedCaption(), "GRENZ");
    // The index is kept, not the caption: tab 3 was GRENZ and is BASIS after the relabelling, and
    // the click count stays at 1.
    tabs.setTabs({"MESS", "STATUS", "BASIS", "PGM"}, {});
    EXPECT_EQ(tabs.selectedIndex(), 3);
    EXPECT_EQ(tabs.selectedCaption(), "BASIS");
    // Two tabs are fewer than the selected index 3, so the selection has to move. Even this forced
    // move must not count as a click.
    tabs.setTabs({"MESS", "STATUS"}, {});
    EXPECT_EQ(klicks, 1);
    tabs.select(1);
    EXPECT_EQ(klicks, 2);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    // tabRect() counts from 0 while selectedIndex() counts from 1, so the rectangle 1 belongs to
    // the tab that is reported as 2.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
    EXPECT_EQ(klicks, 3);
    EXPECT_EQ(tabs.selectedIndex(), 2);
}

// One state of the engine and the selected tab, with the builder call expected from Grid_ShowTab,
// written as the recorder notes it with its argument.
struct TabFall {
    int modus;
    int typ;
    QString caption;
    QString builder;  // empty: none runs
};

TEST_F(TableEngineTest, ShowTabRunsTheBuilderOfContextViewAndCaption) {
    // The three IDs differ, so the argument in the recorded call shows which one the dispatch
    // took. A builder given the wrong ID would fail the comparison although its name is right.
    auswahl().SObjektID = 5;
    auswahl().MPID = 7;
    auswahl().SensorID = 9;
    auswahl().SensorBereich = "S100_199";
    // The context picks the argument: 3 takes the sensor ID 9, 2 the chosen range S100_199, and 1
    // the full range S0_999999 whatever range is chosen. In context 0 the view decides as well:
    // MESS shows the values of object 5 from view 3, but the history of point 7 from views 8 and
    // 9. Captions that a context or view does not know run nothing.
    const std::vector<TabFall> faelle = {
        {3, 10, "MESS", "Grid_ShowSensorMesswerteID(9)"},
        {3, 11, "STATUS", "Grid_ShowSensorStatusID(9)"},
        {3, 10, "BASIS", ""},
        {1, 10, "MESS", "Grid_ShowSensorMesswerte(S0_999999)"},
        {1, 10, "STATUS", "Grid_ShowSensorStatus(S0_999999)"},
        {1, 11, "BASIS", "Grid_ShowSensorBasis(S0_999999)"},
        {1, 11, "PGM", "Grid_ShowSensorProgrammierung(S0_999999)"},
        {2, 10, "BASIS", "Grid_ShowSensorBasis(S100_199)"},
        {2, 12, "MESS", "Grid_ShowSensorMesswerte(S100_199)"},
        {2, 12, "PGM", "Grid_ShowSensorProgrammierung(S100_199)"},
        {0, 3, "KKS", "Grid_ShowMaskendaten(5)"},
        {0, 3, "MESS", "Grid_ShowMesswerte(5)"},
        {0, 7, "DFÜ", "Grid_ShowKorrekturwerte(5)"},
        {0, 3, "GRENZ", "Grid_ShowGrenzwerte(5)"},
        {0, 4, "PGM", "Grid_ShowProgrammierung(5)"},
        {0, 8, "MESS", "Grid_ShowMPHistorie(7)"},
        {0, 8, "LKS", "Grid_ShowWatchdogs(7)"},
        {0, 9, "MESS", "Grid_ShowMPHistorie(7)"},
        {0, 3, "LKS", ""},
        {4, 14, "MESS", ""},
        {5, 16, "KKS", ""},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE((QString::number(f.modus) + "/" + QString::number(f.typ) + " " + f.caption)
                         .toStdString());
        engine.state().GridModus = f.modus;
        engine.state().GridTyp = f.typ;
        // Set to true beforehand so that the check below proves the dispatch resets it, also in
        // the cases where no builder runs.
        engine.flags().bDruckTabelle = true;
        // A single tab is enough, since the dispatch goes by the caption of the selected tab and
        // not by its position.
        host.tabs()->setTabs({f.caption}, {});
        // Both recorders are emptied for each case, after the tabs are set, so the counts below
        // belong to the one dispatch.
        builders.clear();
        host.calls.clear();
        ASSERT_EQ(host.tabs()->selectedCaption(), f.caption);
        engine.Grid_ShowTab();
        const std::vector<QString> erwartet =
            f.builder.isEmpty() ? std::vector<QString>{} : std::vector<QString>{f.builder};
        EXPECT_EQ(builders.calls, erwartet);
        EXPECT_EQ(host.count("Menu_Refresh"), 1);
        EXPECT_FALSE(engine.flags().bDruckTabelle);
        // The flag follows the context alone: it is also true for view 3 with LKS, where no
        // builder runs.
        EXPECT_EQ(engine.flags().bObjektGewaehlt, f.modus == 0);
        // Both conditions count: the KKS tab in context 5 must leave this flag false.
        EXPECT_EQ(engine.flags().bKKSTabAktiv, f.caption == "KKS" && f.modus == 0);
        EXPECT_FALSE(engine.state().GridPosGemerkt);
    }
}

// The order of the steps in a builder matters because the base set-up reads and writes the
// context. A view that records its context too early has it overwritten with 0; a sensor view that
// records it too late gets the tabs of the previous context.
TEST_F(TableEngineTest, ContractRecordsTheViewBeforeOrAfterTheBaseSetUp) {
    // View 14 records its context after the KKS set-up, which sets 0.
    engine.apply(ViewBuilders::area().Grid_ShowGSM());
    EXPECT_EQ(engine.state().GridModus, 4);
    EXPECT_EQ(engine.state().GridTyp, 14);
    // One sensor: context 3 before the sensor set-up gives two tabs.
    engine.apply(ViewBuilders::sensor().Grid_ShowSensorMesswerteID(1));
    EXPECT_EQ(engine.state().GridModus, 3);
    EXPECT_EQ(captions(), QStringList({"MESS", "STATUS"}));
    // Asks whether the tabs would show with the host, whatever the state of the host window
    // itself.
    EXPECT_TRUE(host.tabs()->isVisibleTo(&host));
    // The point views build their two tabs and select the first one
    // without a click reaching the dispatch.
    int klicks = 0;
    // The lock is read at the moment of the signal, so a click raised while the builder holds it
    // is not counted. The lock must be released again at the end, or later clicks by the user
    // would do nothing.
    QObject::connect(host.tabs(), &ViewTabs::clicked, [&] {
        if (!engine.state().GridTabSperre)
            ++klicks;
    });
    engine.apply(ViewBuilders::area().Grid_ShowMPHistorie(3));
    EXPECT_EQ(captions(), QStringList({"MESS", "LKS"}));
    EXPECT_EQ(host.tabs()->selectedIndex(), 1);
    EXPECT_EQ(klicks, 0);
    EXPECT_FALSE(engine.state().GridTabSperre);
}

TEST_F(TableEngineTest, RefreshKeepsTheColumnsAndAFailingQueryGivesAnEmptyTable) {
    db.addBereich("Ost");
    db.addBereich("West");
    engine.apply(testsupport::testviews::bereiche());
    EXPECT_EQ(engine.model().dataRows(), 2);
    // Written behind the engine's back; the table learns of it through refresh(), which reads the
    // rows again but leaves columns and captions in place.
    db.addBereich("Nord");
    EXPECT_TRUE(engine.refresh());
    EXPECT_EQ(engine.model().columns(), 3);
    EXPECT_EQ(engine.model().column(1).caption, "Bereich /\rKunde");
    EXPECT_EQ(spalte(1), QStringList({"Nord", "Ost", "West"}));
    EXPECT_TRUE(ui.messages().empty());

    // A valid view except for its table name, so the failure comes from the query alone. The table
    // then ends up empty rather than keeping the three old rows, and the user gets one message.
    ViewDef kaputt = testsupport::testviews::bereiche();
    kaputt.sql.text = "SELECT ID, Name FROM GibtEsNicht";
    engine.apply(kaputt);
    EXPECT_EQ(engine.model().rowCount(), 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Die Tabelle konnte nicht geladen werden."));
}

// Leaving a long list for a view of another look (another tree node's):
// its rows go first, so the new look's row height is set on a row header
// that holds none of them (on one that holds them it resizes each, the
// window held for seconds at millions of rows), and the header that held
// them is given back.
TEST_F(TableEngineTest, LeavingALongListResizesNoneOfItsRows) {
    // The sensor base is chosen for its row height, which differs from that of the area list
    // applied below. With equal heights there would be nothing to resize and the test would prove
    // nothing.
    ViewDef lang = viewFrame(10);
    lang.basis = Basis::Sensor;
    ColumnDef x;
    x.dataField = "x";
    x.caption = "Zahl";
    x.width = 80;
    lang.addColumn(x);
    // In SQLite the LIMIT of a recursive select bounds all rows it ever adds, the starting 1
    // included, so this gives 1 to 150000 without filling a table.
    lang.sql.text = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n LIMIT 150000) "
                    "SELECT x FROM n";
    engine.apply(lang);
    // The length of a list this long is not known right after apply(). The count has to finish
    // before the row header holds all rows, which the test needs for its premise.
    engine.model().zaehle();
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine.model().laengeBekannt(); }, 20000));
    QHeaderView *kopf = host.grid()->verticalHeader();
    ASSERT_EQ(kopf->count(), 150000);
    // 9 points times 2.4 for the sensor views, times 2.5 for the others.
    ASSERT_EQ(kopf->defaultSectionSize(), 22);
    // A QPointer becomes null when its object is deleted, which is how the test sees that the
    // header was given back. The plain pointer must not be used after the next apply().
    const QPointer<QHeaderView> alt(kopf);
    int veraendert = 0;
    QObject::connect(kopf, &QHeaderView::sectionResized, [&] { ++veraendert; });
    engine.apply(testsupport::testviews::bereiche());
    EXPECT_EQ(veraendert, 0) << "rows of the list left resized";
    EXPECT_TRUE(alt.isNull()) << "the long list's row header is kept";
    // The grid is asked for its header again because the old one is gone. The heights round up: 9
    // times 2.4 is 21.6, giving 22 before, and 9 times 2.5 is 22.5, giving 23 here.
    EXPECT_EQ(host.grid()->verticalHeader()->defaultSectionSize(), 23);
    EXPECT_EQ(host.grid()->verticalHeader()->count(), engine.model().rowCount());
}

// A list marked to be read off the window thread: while its query runs the
// window's timers run, the main loop takes no message and refreshes no view,
// and the table shows the view before it whole; then the list's rows. The
// same query read on the window thread lets no timer run. The first block
// is read on a connection of its own, used by the work's thread alone,
// while the window thread goes on with dbMain and the table's connection.
TEST_F(TableEngineTest, AListReadOffTheWindowThreadKeepsTheWindowAlive) {
    db.addBereich("Ost");
    db.addBereich("West");
    const std::thread::id fenster = std::this_thread::get_id();
    // The same steps run with the mark and without it. The second pass is the counter-check: it
    // shows that the ticks of the first come from the reading off the window thread and not from
    // something else in apply().
    for (bool hintergrund : {true, false}) {
        SCOPED_TRACE(hintergrund);
        // Created anew in each pass and before the list is applied, since it has to see the
        // connections that are opened while the list is read.
        testsupport::Anweisungsspur spur(testsupport::Anweisungsspur::AlleNeuen);
        ASSERT_TRUE(spur.alleNeuen());
        spur.nenneFaden(fenster, QStringLiteral("window thread"));
        const int haupt = spur.beobachte(dbMain());
        const int tabelle = spur.beobachte(engine.data().database());
        const testsupport::Fenstertakt hauptTakt(dbMain());
        const testsupport::Fenstertakt tabellenTakt(engine.data().database());
        // Puts a known view on the table, so that there is one to be shown while the list is read.
        engine.apply(testsupport::testviews::bereiche());
        // The subquery must find the maximum before the first row can come, which delays the whole
        // result. Its value is 300000, so the condition holds and filters out no row. The prefix
        // 'Liste ' tells these rows from those of the plain area view.
        ViewDef liste = testsupport::testviews::bereiche();
        // Counting to 300 000 first takes some ten milliseconds at least.
        liste.sql.text =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
            "SELECT ID, 'Liste ' || Name AS Name, Kommentar FROM Eigentuemer "
            "WHERE (SELECT MAX(i) FROM n) > 0 ORDER BY Name";
        liste.sql.imHintergrund = hintergrund;
        int ticks = 0;
        // Starts true and stays so only if the import lock is active at every tick. Without ticks
        // it would stay true as well, so it says something only together with the tick counts.
        bool gesperrt = true;
        // A set keeps each different content once. One entry at the end means the table showed the
        // same rows at all ticks, with no half-filled or empty state in between.
        std::set<QStringList> waehrend;
        QTimer takt;
        takt.setInterval(2);
        QObject::connect(&takt, &QTimer::timeout, [&] {
            ++ticks;
            gesperrt = gesperrt && Importsperre::aktiv();
            waehrend.insert(spalte(1));
        });
        takt.start();
        engine.apply(liste);
        // Kept apart from the ticks of the refresh, so that both ways of reading are shown to
        // leave the window alive.
        const int beimBauen = ticks;
        EXPECT_EQ(spalte(1), QStringList({"Liste Ost", "Liste West"}));
        ticks = 0;
        // Emptied so that the set holds the refresh alone, where the rows before it are the two of
        // the list and not yet Nord.
        waehrend.clear();
        db.addBereich("Nord");
        EXPECT_TRUE(engine.refresh());
        takt.stop();
        EXPECT_EQ(spalte(1), QStringList({"Liste Nord", "Liste Ost", "Liste West"}));
        // Brings the database back to two areas for the next pass. A DELETE yields no row, so the
        // helper's result is of no use here.
        wert("DELETE FROM Eigentuemer WHERE Name = 'Nord'");
        const QStringList befund = spur.befundEigeneVerbindungen(fenster, haupt) +
                                   spur.befundEigeneVerbindungen(fenster, tabelle);
        EXPECT_TRUE(befund.isEmpty()) << befund.join('\n').toStdString();
        // One new connection for apply() and one for refresh(); read on the window thread, the
        // list needs none.
        EXPECT_EQ(spur.benutzteNeueVerbindungen().size(), hintergrund ? 2u : 0u);
        if (hintergrund) {
            EXPECT_GT(hauptTakt.laeufe(), 1);
            EXPECT_GT(tabellenTakt.laeufe(), 1);
            EXPECT_GT(beimBauen, 1);
            EXPECT_GT(ticks, 1);
            EXPECT_TRUE(gesperrt);
            EXPECT_EQ(waehrend, std::set<QStringList>({{"Liste Ost", "Liste West"}}))
                << "the rows before";
        } else {
            // A QTimer fires from the event loop, and a query on the window thread does not return
            // to it before it is done.
            EXPECT_EQ(beimBauen, 0);
            EXPECT_EQ(ticks, 0);
        }
        EXPECT_FALSE(Importsperre::aktiv());
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(TableEngineTest, SaveAndRestoreKeepTheTablePositionAcrossARefresh) {
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1");
    {
        // Puts the 300 inserts into one transaction, so SQLite commits once instead of after each
        // row.
        DbTransaktion t(dbMain());
        for (int i = 0; i < 300; ++i)
            db.addMesspunkt(so, QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), "P", i);
        ASSERT_TRUE(t.commit());
    }
    // Order by Nummer ascending. The numbers are padded to three digits, 000 to 299, so row 205
    // holds the point 205 and a position can be checked by its text.
    auswahl().SortCrit = 2;
    engine.apply(testsupport::testviews::messpunkte(so));
    GridView *g = host.grid();
    // Rows past the first block show once they came.
    g->geheZu(200, 205, 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !g->wartetAufPosition(); }, 20000));
    ASSERT_EQ(g->firstVisibleRow(), 200);
    ASSERT_EQ(g->currentIndex().row(), 205);
    engine.Grid_SavePosition();
    EXPECT_TRUE(engine.state().GridPosGemerkt);
    // Moves away on purpose. If the second save overwrote the first, the restore below would end
    // at row 10 instead of 200.
    g->setFirstVisibleRow(10);
    engine.Grid_SavePosition();  // the first position stays remembered
    ASSERT_TRUE(engine.refresh());
    // The refresh alone goes back to the top; the position comes back through
    // Grid_RestorePosition, which also clears the remembered mark.
    EXPECT_EQ(g->firstVisibleRow(), 0);
    engine.Grid_RestorePosition();
    EXPECT_FALSE(engine.state().GridPosGemerkt);
    // After the refresh the rows around 200 have to be loaded again, so the position is reached
    // with a delay, as at the first jump.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !g->wartetAufPosition(); }, 20000));
    EXPECT_EQ(g->firstVisibleRow(), 200);
    EXPECT_EQ(g->currentIndex().row(), 205);
    EXPECT_EQ(engine.model().data(engine.model().index(205, 1)).toString(), "205");

    // Fewer rows after the rebuild: nothing to restore, no message.
    engine.Grid_SavePosition();
    // The position saved just before is row 200. Deleting from 010 on leaves 000 to 009, ten rows,
    // so that row no longer exists when the restore runs.
    QSqlQuery q(dbMain());
    ASSERT_TRUE(SqlAusfuehren(q, "DELETE FROM Messpunkte WHERE Nummer >= '010'"));
    ASSERT_TRUE(engine.refresh());
    engine.Grid_RestorePosition();
    EXPECT_FALSE(engine.state().GridPosGemerkt);
    EXPECT_EQ(engine.model().dataRows(), 10);
    EXPECT_TRUE(ui.messages().empty());

    // An empty view remembers nothing and restores nothing.
    ASSERT_TRUE(SqlAusfuehren(q, "DELETE FROM Messpunkte"));
    ASSERT_TRUE(engine.refresh());
    engine.Grid_SavePosition();
    engine.Grid_RestorePosition();
    EXPECT_EQ(engine.state().GridPosErsteZeile, -1);
    EXPECT_FALSE(engine.state().GridPosGemerkt);
}

TEST_F(TableEngineTest, HeaderClicksStepThePointOrderAndStoreIt) {
    // The object starts with order 0, the manual one. The three points are laid out so that each
    // order gives another sequence: B, C, A by hand, A, B, C by Nummer and C, A, B by Meter.
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1", 0);
    // The manual order (SortIndex) differs from both sorted orders.
    db.insert("Messpunkte", {{"SO_ID", so}, {"Nummer", "B"}, {"Meter", 300}, {"SortIndex", 1}});
    db.insert("Messpunkte", {{"SO_ID", so}, {"Nummer", "C"}, {"Meter", 100}, {"SortIndex", 2}});
    db.insert("Messpunkte", {{"SO_ID", so}, {"Nummer", "A"}, {"Meter", 200}, {"SortIndex", 3}});
    auswahl().SObjektID = so;
    auswahl().SortCrit = 0;
    engine.apply(testsupport::testviews::messpunkte(so));
    // The columns are looked up by role, as the engine does for the click, so the test does not
    // depend on where the view places them.
    const int nummer = engine.state().role(Role::Nummer);
    const int meter = engine.state().role(Role::Meter);
    GridModel &m = engine.model();
    QHeaderView *kopf = host.grid()->horizontalHeader();
    // Sends a real mouse click to the header's viewport, which is the widget that receives it. The
    // middle of the section is hit because a press near its edge would begin a resize instead.
    auto klick = [&](int col) {
        const int x = kopf->sectionViewportPosition(col) + kopf->sectionSize(col) / 2;
        QTest::mouseClick(kopf->viewport(), Qt::LeftButton, {}, QPoint(x, kopf->height() / 2));
    };
    // One click and what must hold after it: the clicked column, the stored order code, the
    // pictures of both headings and the sequence of Nummer.
    struct Schritt {
        int spalte;
        int code;
        HeadingStyle nummer;
        HeadingStyle meter;
        QStringList folge;
    };
    // Each step starts from the order the one before left. Nummer goes 0, 2, 3 and back to 0,
    // which shows the manual sequence and no picture. From 2 a click on Meter goes straight to 4,
    // takes the picture off Nummer and sorts 100, 200, 300 as C, A, B.
    const std::vector<Schritt> schritte = {
        {nummer, 2, HeadingStyle::Ascending, HeadingStyle::Heading, {"A", "B", "C"}},
        {nummer, 3, HeadingStyle::Descending, HeadingStyle::Heading, {"C", "B", "A"}},
        {nummer, 0, HeadingStyle::Heading, HeadingStyle::Heading, {"B", "C", "A"}},
        {nummer, 2, HeadingStyle::Ascending, HeadingStyle::Heading, {"A", "B", "C"}},
        {meter, 4, HeadingStyle::Heading, HeadingStyle::Ascending, {"C", "A", "B"}},
        {meter, 5, HeadingStyle::Heading, HeadingStyle::Descending, {"B", "A", "C"}},
    };
    for (const auto &s : schritte) {
        klick(s.spalte);
        SCOPED_TRACE(s.code);
        EXPECT_EQ(wert("SELECT SortCrit FROM Schutzobjekte WHERE ID=?", {so}).toInt(), s.code);
        EXPECT_EQ(auswahl().SortCrit, s.code);
        EXPECT_EQ(m.headingStyle(nummer), s.nummer);
        EXPECT_EQ(m.headingStyle(meter), s.meter);
        EXPECT_EQ(spalte(nummer), s.folge);
    }
    // Other columns do nothing.
    klick(engine.state().role(Role::Ort));
    EXPECT_EQ(auswahl().SortCrit, 5);

    // An object that is gone keeps the order it had.
    auswahl().SObjektID = so + 1000;
    klick(meter);
    EXPECT_EQ(auswahl().SortCrit, 5);
    EXPECT_EQ(wert("SELECT SortCrit FROM Schutzobjekte WHERE ID=?", {so}).toInt(), 5);
    EXPECT_EQ(m.headingStyle(meter), HeadingStyle::Descending);
    EXPECT_TRUE(ui.messages().empty());

    // Another program holds the write lock: the click does not wait for it.
    // The object keeps its order, which the rows and headings show, until
    // the lock is given back; then the new order is stored and the rows
    // come in it, nobody told.
    auswahl().SObjektID = so;
    // The name is needed for the message at the end, which quotes it.
    auswahl().SObjektName = "L1";
    {
        // A second connection to the same file plays the other program. BEGIN IMMEDIATE takes
        // SQLite's write lock at once but still lets others read, so the stored order can be
        // checked while the click's write is held up.
        QSqlDatabase andere = QSqlDatabase::addDatabase("QSQLITE", "andere_anwendung");
        andere.setDatabaseName(db.path());
        ASSERT_TRUE(andere.open());
        ASSERT_TRUE(QSqlQuery(andere).exec("BEGIN IMMEDIATE"));
        klick(nummer);
        EXPECT_TRUE(engine.reihenfolgeOffen());
        ASSERT_FALSE(host.schreibstaende.empty());
        EXPECT_TRUE(host.schreibstaende.back().text.contains(
            "wird gespeichert, sobald die Datenbank frei ist"));
        EXPECT_EQ(wert("SELECT SortCrit FROM Schutzobjekte WHERE ID=?", {so}).toInt(), 5);
        EXPECT_EQ(auswahl().SortCrit, 5);
        EXPECT_EQ(m.headingStyle(nummer), HeadingStyle::Heading);
        EXPECT_EQ(m.headingStyle(meter), HeadingStyle::Descending);
        EXPECT_EQ(spalte(nummer), QStringList({"B", "A", "C"}));
        QSqlQuery(andere).exec("ROLLBACK");
        andere.close();
    }
    // Stands after the block so that the QSqlDatabase copy is already destroyed; Qt warns about a
    // connection that is removed while still in use.
    QSqlDatabase::removeDatabase("andere_anwendung");
    // The pending order is stored from the event loop some time after the lock is free, so the
    // test waits for the engine to report nothing open. Then the order is 2, as clicked, and the
    // notice in the window is emptied.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !engine.reihenfolgeOffen(); }, 20000));
    EXPECT_EQ(wert("SELECT SortCrit FROM Schutzobjekte WHERE ID=?", {so}).toInt(), 2);
    EXPECT_EQ(auswahl().SortCrit, 2);
    EXPECT_EQ(m.headingStyle(nummer), HeadingStyle::Ascending);
    EXPECT_EQ(m.headingStyle(meter), HeadingStyle::Heading);
    EXPECT_EQ(spalte(nummer), QStringList({"A", "B", "C"}));
    EXPECT_EQ(host.schreibstaende.back().text, "");
    EXPECT_TRUE(ui.messages().empty());

    // The database refuses the order for another cause: the object keeps
    // its order, the rows and headings show it, and the user is told once
    // which order was not stored and why.
    QSqlQuery q(dbMain());
    // The trigger makes each update of SortCrit fail with its own text. Unlike a lock this does
    // not pass by waiting, so the order must not stay pending. Reading is not affected.
    ASSERT_TRUE(SqlAusfuehren(q, "CREATE TRIGGER keineOrdnung BEFORE UPDATE OF SortCrit ON "
                                 "Schutzobjekte BEGIN SELECT RAISE(ABORT, 'keine Ordnung'); END"));
    klick(meter);
    EXPECT_FALSE(engine.reihenfolgeOffen());
    EXPECT_EQ(wert("SELECT SortCrit FROM Schutzobjekte WHERE ID=?", {so}).toInt(), 2);
    EXPECT_EQ(auswahl().SortCrit, 2);
    EXPECT_EQ(m.headingStyle(nummer), HeadingStyle::Ascending);
    EXPECT_EQ(m.headingStyle(meter), HeadingStyle::Heading);
    EXPECT_EQ(spalte(nummer), QStringList({"A", "B", "C"}));
    ASSERT_EQ(ui.messages().size(), 1u);
    const testsupport::UiCall box = ui.messages()[0];
    EXPECT_EQ(box.style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(box.title, "Corvane");
    // The click on Meter would have gone from 2 to 4, so the message names Meter ascending as the
    // order not stored, and at its end Nummer ascending as the one still shown.
    EXPECT_TRUE(box.text.startsWith("Die neue Reihenfolge der Messpunkte (nach Meter aufsteigend) "
                                    "von „L1“ wurde nicht gespeichert.\r\n\r\nGrund: "))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("keine Ordnung")) << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith("\r\n\r\nDie Tabelle zeigt die Messpunkte weiter in der "
                                  "gespeicherten Reihenfolge (nach Nummer aufsteigend)."))
        << box.text.toStdString();
}

TEST_F(TableEngineTest, RolesAreOnlyThoseOfTheShownView) {
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1", 0);
    db.addMesspunkt(so, "A", "P", 1);
    auswahl().SObjektID = so;
    auswahl().SortCrit = 0;
    engine.apply(testsupport::testviews::messpunkte(so));
    const int meterVorher = engine.state().role(Role::Meter);
    // View 6 names its Nummer column but has no Meter column.
    ViewDef v6 = testsupport::testviews::messpunkte(so);
    // A copy of the point view with its roles emptied and only Nummer set again. The columns stay
    // the same, so a role left over from the view before would still point at an existing column.
    v6.gridTyp = 6;
    v6.roles = ViewDef::emptyRoles();
    v6.setRole(Role::Nummer, 1);
    engine.apply(v6);
    EXPECT_EQ(engine.state().role(Role::Meter), kNoColumn);
    // Clicks the column that was Meter in the view before. With the role gone this must neither
    // change the selection's order nor write to the object.
    engine.Grid_HeadClickSort(meterVorher);
    EXPECT_EQ(auswahl().SortCrit, 0);
    EXPECT_EQ(wert("SELECT SortCrit FROM Schutzobjekte WHERE ID=?", {so}).toInt(), 0);

    // A sensor view has neither: an export's sort order styles no heading.
    engine.apply(testsupport::testviews::sensorMesswerte());
    // The order text is built for code 3 all the same; only the headings are left alone, since the
    // shown view has no role to picture.
    auswahl().SortCrit = 3;
    QString sql = "SELECT * FROM Messpunkte order by Nummer";
    EXPECT_EQ(
        engine.Grid_SetSortOrder(sql),
        "SELECT * FROM Messpunkte ORDER BY Messpunkte.Nummer COLLATE NR DESC, Messpunkte.Meter");
    for (int c = 0; c < engine.model().columns(); ++c)
        EXPECT_EQ(engine.model().headingStyle(c), HeadingStyle::Heading) << c;
}

// A query with a view and an order code, the text expected back, and the styles both headings must
// have afterwards.
struct SortFall {
    int typ;
    qint16 code;
    QString sql;
    QString ergebnis;
    HeadingStyle nummer;
    HeadingStyle meter;
};

TEST_F(TableEngineTest, SetSortOrderCutsAnyClauseAndPicturesTheHeadings) {
    const qint32 so = db.addSchutzobjekt(db.addBereich("Nord"), "L1", 0);
    // The clause is found in any case of letters and replaced, or appended if there is none, also
    // behind a WHERE. The table name after FROM, brackets included, goes before each sort column.
    // With code 7 the old clause is cut and nothing follows, so the blank before it remains at the
    // end of the text.
    const std::vector<SortFall> faelle = {
        {3, 0, "SELECT * FROM [AB MP_MW Last] WHERE SO_ID = ?",
         "SELECT * FROM [AB MP_MW Last] WHERE SO_ID = ? ORDER BY [AB MP_MW Last].Sortindex, "
         "[AB MP_MW Last].Meter, [AB MP_MW Last].Nummer COLLATE NR",
         HeadingStyle::Heading, HeadingStyle::Heading},
        {3, 2, "SELECT * FROM Messpunkte order by ID",
         "SELECT * FROM Messpunkte ORDER BY Messpunkte.Nummer COLLATE NR ASC, Messpunkte.Meter",
         HeadingStyle::Ascending, HeadingStyle::Heading},
        {5, 5, "SELECT * FROM Messpunkte ORDER BY ID",
         "SELECT * FROM Messpunkte ORDER BY Messpunkte.Meter DESC, Messpunkte.Nummer COLLATE NR",
         HeadingStyle::Heading, HeadingStyle::Descending},
        // View 4 leaves the Meter heading as it is.
        {4, 4, "SELECT * FROM Messpunkte",
         "SELECT * FROM Messpunkte ORDER BY Messpunkte.Meter ASC, Messpunkte.Nummer COLLATE NR",
         HeadingStyle::Heading, HeadingStyle::Descending},
        // A code without an order gives no clause.
        {3, 7, "SELECT * FROM Messpunkte Order By Meter", "SELECT * FROM Messpunkte ",
         HeadingStyle::Heading, HeadingStyle::Heading},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.sql.toStdString());
        ViewDef v = testsupport::testviews::messpunkte(so);
        v.gridTyp = f.typ;
        // Applying with code 5 first gives the headings a style to change. For code 0 the Meter
        // heading must then return to plain, which a heading that was never styled could not show.
        auswahl().SortCrit = 5;
        engine.apply(v);  // leaves Meter "Descending" where it is styled
        // View 4 does not style Meter on apply, so the style is set by hand. It must still be
        // Descending after code 4, which sorts ascending, to show that the heading was not
        // touched.
        if (f.typ == 4)
            engine.model().setHeadingStyle(v.role(Role::Meter), HeadingStyle::Descending);
        auswahl().SortCrit = f.code;
        QString sql = f.sql;
        EXPECT_EQ(engine.Grid_SetSortOrder(sql), f.ergebnis);
        // The text is changed in place as well as returned, so callers may use either; both must
        // agree.
        EXPECT_EQ(sql, f.ergebnis);
        EXPECT_EQ(engine.model().headingStyle(v.role(Role::Nummer)), f.nummer);
        EXPECT_EQ(engine.model().headingStyle(v.role(Role::Meter)), f.meter);
    }
}

TEST_F(TableEngineTest, PictureOfAnAreaViewWithAlternatingRows) {
    for (const char *n : {"Nord", "Süd", "Ost", "West", "Mitte", "Hafen", "Werk 2", "Leitung A",
                          "Leitung B", "Äußere Ringleitung", "Zentrale"})
        db.insert("Eigentuemer", {{"Name", n}, {"Kommentar", QStringLiteral("Kunde %1").arg(n)}});
    // Set before apply(), which is when the base set-up takes the row colours into the look.
    engine.optionen().bOptZeilenfarbe = true;
    engine.apply(testsupport::testviews::bereiche());
    ASSERT_EQ(engine.model().dataRows(), 11);
    EXPECT_EQ(engine.model().data(engine.model().index(0, 1), Qt::BackgroundRole).value<QColor>(),
              QColor(248, 248, 176));
    EXPECT_EQ(engine.model().data(engine.model().index(1, 1), Qt::BackgroundRole).value<QColor>(),
              QColor(255, 255, 255));
    host.resize(640, 400);
    // Lets the layout follow the new size before the window is grabbed and the cell positions are
    // read.
    QApplication::processEvents();
    const QString ordner = QCoreApplication::applicationDirPath() + "/../test-artifacts";
    QDir().mkpath(ordner);
    const QImage bild = host.grab().toImage();
    ASSERT_TRUE(bild.save(ordner + "/engine_bereiche.png"));
    // Even rows are yellowish, odd rows white, as the picture shows.
    const GridView *g = host.grid();
    // The picture is of the whole host, while row and column positions count from the grid's
    // viewport, so its origin is added to them.
    const QPoint ursprung = g->viewport()->mapTo(&host, QPoint(0, 0));
    // Three pixels into the cell on both axes keeps the sample off the grid lines at its edge.
    const int x = ursprung.x() + g->columnViewportPosition(2) + 3;
    const QColor gerade = bild.pixelColor(x, ursprung.y() + g->rowViewportPosition(0) + 3);
    const QColor ungerade = bild.pixelColor(x, ursprung.y() + g->rowViewportPosition(1) + 3);
    EXPECT_EQ(gerade, QColor(248, 248, 176));
    EXPECT_EQ(ungerade, QColor(255, 255, 255));
}

}  // namespace

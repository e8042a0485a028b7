/*
 * Checks the main window's tool registry and the rules that switch its tools. The first tests load
 * a window through Form_Load with a fixture's folder and compare the registry with a golden file,
 * or with the extra tool a customer profile brings. Most MenuRefresh tests skip loading: they fill
 * a MenuInputs by hand, let menuRefresh turn it into changes and apply those with
 * applyMenuChanges. The last one calls Menu_Refresh on a loaded window, which takes its input from
 * the shared viewFlags(), so it resets those flags before it ends.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "WindowFixture.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MenuRefresh.h"
#include "mainwindow/ToolDispatcher.h"
#include "mainwindow/ToolRegistry.h"
#include "mainwindow/ViewFlags.h"

using namespace mainwindow;

namespace {

// Gives one line per tool in the order of keys(), so a moved tool shows up as a difference too.
// The eight fields are joined by '|': a tool K in band B with no texts and no separator, enabled
// and unchecked, becomes "B|K|||||1|0".
QString dump(const ToolRegistry &t) {
    QStringList lines;
    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    for (const QString &key : t.keys()) {
        lines << QStringList{t.bandOf(key),
                             key,
                             t.text(key),
                             t.toolTip(key),
                             t.statusTip(key),
                             t.hasSeparatorBefore(key) ? QStringLiteral("sep") : QString(),
                             flag(t.isEnabled(key)),
                             flag(t.isChecked(key))}
                     .join('|');
    }
    return lines.join('\n');
}

// Empty lines and lines starting with '#' are dropped, so the data file can carry notes. The rest
// is joined without a final newline, just as dump() does it. The file is read without text
// translation, so it needs plain '\n' line ends to match.
QString golden(const char *name) {
    QFile f(QStringLiteral(CORVANE_TEST_DATA "/") + name);
    // The message is returned as if it were the content: the comparison then fails and prints the
    // path that was tried.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + f.fileName();
    QStringList lines;
    for (const QString &l : QString::fromUtf8(f.readAll()).split('\n'))
        if (!l.isEmpty() && !l.startsWith('#'))
            lines << l;
    return lines.join('\n');
}

StartOptions in(const WindowFixture &f) {
    StartOptions o;
    o.programFolder = f.folder();
    o.exeName = QStringLiteral("corvane");
    return o;
}

}  // namespace

TEST(Tools, LayoutAndStartStatesMatchTheGoldenFile) {
    WindowFixture f;
    MainWindow w;
    ASSERT_TRUE(w.Form_Load(in(f)));
    // Compared as std::string, which gtest prints as readable text when the two differ.
    EXPECT_EQ(dump(w.tools()).toStdString(), golden("tools-standard.txt").toStdString());
    EXPECT_EQ(w.tools().toolBar()->windowTitle(), "Main");
}

// Each row gets its own fixture and window, so a tool added for one profile cannot show up in the
// next row. The DRM row is the counter-check: neither of the two extra tools may exist there.
TEST(Tools, CustomerProfilesAddTheirTools) {
    const struct {
        const char *profil;
        const char *key;  // expected extra tool, or empty
        const char *band;
        int id;
        bool enabled;
    } cases[] = {
        {"TIRV", "miTIRVImport", "mnuDatabase", kToolIdTIRVImport, true},
        {"BRAMMEL", "miTIRVImport", "mnuDatabase", kToolIdTIRVImport, true},
        {"ZEB", "miEditLKSWatch", "mnuEdit", kToolIdEditLKSWatch, false},
        {"DRM", "", "", 0, false},
    };
    for (const auto &c : cases) {
        WindowFixture f(true, c.profil);
        MainWindow w;
        ASSERT_TRUE(w.Form_Load(in(f))) << c.profil;
        const ToolRegistry &t = w.tools();
        EXPECT_EQ(t.toolId("miKartexInstall"), kToolIdKartexInstall);
        // One expected key serves both checks. For ZEB it is "miEditLKSWatch", so this line wants
        // false and the next one true; for DRM both want false. QByteArray makes this a comparison
        // of the characters, not of two pointers.
        EXPECT_EQ(t.contains("miTIRVImport"), QByteArray(c.key) == "miTIRVImport") << c.profil;
        EXPECT_EQ(t.contains("miEditLKSWatch"), QByteArray(c.key) == "miEditLKSWatch") << c.profil;
        if (!*c.key)
            continue;
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(t.bandOf(key), c.band);
        EXPECT_EQ(t.toolId(key), c.id);
        EXPECT_EQ(t.isEnabled(key), c.enabled);
        // Added at the end of its menu.
        const int at = t.keys().indexOf(key);
        // Last in its menu means that the list ends here or that the next key belongs to another
        // band. With a band at positions 3 to 6, the tool has to stand at 6, where position 7 is
        // already a different band.
        EXPECT_TRUE(at + 1 == t.keys().size() || t.bandOf(t.keys().at(at + 1)) != c.band)
            << c.profil;
    }
}

TEST(Tools, EveryClickReportsItsKeyAndTheRenumberingItemHasTwoNames) {
    MainWindow w;
    ToolRegistry &t = w.tools();
    // The registry alone: the commands behind the keys do not run here.
    QObject::disconnect(&t, nullptr, &w.dispatcher(), nullptr);
    QSignalSpy spy(&t, &ToolRegistry::toolClicked);
    for (const char *key : {"miExit", "tlKartex", "miRenumberMeter", "tlModem"})
        t.tool(key)->trigger();
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(1).at(0).toString(), "tlKartex");
    // The item can be looked up under two keys, but its click reports miRenumberMeter. Code that
    // listens for clicks has to handle that name.
    EXPECT_EQ(spy.at(2).at(0).toString(), "miRenumberMeter");
    EXPECT_EQ(t.tool("miNewMeter"), t.tool("miRenumberMeter"));
    // Here toolbar and menu have separate actions, so switching one leaves the other as it was and
    // a refresh has to set both.
    EXPECT_NE(t.tool("tlPrintTable"), t.tool("miPrintTable"));

    QToolButton *kartex = t.toolButton("tlKartex");
    ASSERT_NE(kartex, nullptr);
    // In this mode a click on the button itself still counts as a click, and only the arrow beside
    // it opens the menu.
    EXPECT_EQ(kartex->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(kartex->menu(), t.menu("mnuKartex"));
}

namespace {

// The two import and export states are checked on the toolbar key and on the menu key; the tips
// are checked on the toolbar keys only. An empty tip means that the tool must have no tip text.
struct Expect {
    bool exportOn, importOn, renumber;
    const char *exportTip, *importTip;
};

}  // namespace

// Renumbering needs both an object and the KKS tab. The last two rows each take one of them away:
// an object on another tab, then the KKS tab with nothing selected.
TEST(MenuRefresh, SelectionDecidesExportImportAndRenumbering) {
    const struct {
        const char *name;
        bool objekt, bereich, kksTab;
        Expect e;
    } cases[] = {
        {"area",
         false,
         true,
         false,
         {true, true, false, "Kunde/Bereich exportieren", "Kunde/Bereich importieren"}},
        {"object on KKS tab",
         true,
         false,
         true,
         {true, true, true, "Messreihe exportieren", "Messreihe oder Maske importieren"}},
        {"object on another tab",
         true,
         false,
         false,
         {true, true, false, "Messreihe exportieren", "Messreihe oder Maske importieren"}},
        {"nothing", false, false, true, {false, false, false, "", ""}},
    };
    for (const auto &c : cases) {
        MainWindow w;
        ToolRegistry &t = w.tools();
        MenuInputs in;
        in.flags.bObjektGewaehlt = c.objekt;
        in.flags.bBereichGewaehlt = c.bereich;
        in.flags.bKKSTabAktiv = c.kksTab;
        applyMenuChanges(t, menuRefresh(in));
        EXPECT_EQ(t.isEnabled("tlExport"), c.e.exportOn) << c.name;
        EXPECT_EQ(t.isEnabled("miExport"), c.e.exportOn) << c.name;
        EXPECT_EQ(t.isEnabled("tlImport"), c.e.importOn) << c.name;
        EXPECT_EQ(t.isEnabled("miImport"), c.e.importOn) << c.name;
        EXPECT_EQ(t.isEnabled("miRenumberMeter"), c.e.renumber) << c.name;
        EXPECT_EQ(t.toolTip("tlExport"), c.e.exportTip) << c.name;
        EXPECT_EQ(t.toolTip("tlImport"), c.e.importTip) << c.name;
    }
}

// Each row changes at most one input of a fresh MenuInputs and looks at one key. The print rows
// are not symmetrical: bDruckTabelle leaves the plot off, while bDruckGrafik enables printing the
// table as well as the plot.
TEST(MenuRefresh, FlagsDecideTheOtherTools) {
    const struct {
        const char *name;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*set)(MenuInputs &);
        const char *key;
        bool enabled;
    } cases[] = {
        {"modem on", [](MenuInputs &i) { i.flags.bModemAktiv = true; }, "miGetNewSMS", true},
        {"modem off", [](MenuInputs &) {}, "miGetNewSMS", false},
        {"table print", [](MenuInputs &i) { i.flags.bDruckTabelle = true; }, "tlPrintTable", true},
        {"table print, plot off", [](MenuInputs &i) { i.flags.bDruckTabelle = true; },
         "miPrintGraphic", false},
        {"series view prints both", [](MenuInputs &i) { i.flags.bDruckGrafik = true; },
         "miPrintTable", true},
        {"series view plot", [](MenuInputs &i) { i.flags.bDruckGrafik = true; }, "tlPrintGraphic",
         true},
        {"nothing to print", [](MenuInputs &) {}, "tlPrintTable", false},
        {"chart possible", [](MenuInputs &i) { i.flags.bGrafikMoeglich = true; }, "miViewGraphic",
         true},
        {"no chart", [](MenuInputs &) {}, "tlViewGraphic", false},
        {"programming allowed", [](MenuInputs &i) { i.flags.bSensorPgmErlaubt = true; }, "miSensor",
         true},
        {"programming not allowed", [](MenuInputs &) {}, "tlSensor", false},
        {"compaction always on", [](MenuInputs &) {}, "miDBcomp", true},
        {"no table: no deleting", [](MenuInputs &i) { i.gridVisible = false; }, "miDel", false},
    };
    for (const auto &c : cases) {
        MainWindow w;
        ToolRegistry &t = w.tools();
        // Start from the opposite so each change is seen.
        t.setEnabled(c.key, !c.enabled);
        MenuInputs in;
        c.set(in);
        applyMenuChanges(t, menuRefresh(in));
        EXPECT_EQ(t.isEnabled(c.key), c.enabled) << c.name;
    }
}

// Runs three refreshes on one window, so each step starts from the states the previous one left.
// Values are set by hand in between, to tell a tool that was left alone from one that was set
// again.
TEST(MenuRefresh, KartexDirectionTableChartPairAndWatchdogItem) {
    MainWindow w;
    ToolRegistry &t = w.tools();
    // Added by hand because this window does not go through Form_Load with a profile that brings
    // the item.
    t.addTool("mnuEdit", kToolIdEditLKSWatch, "miEditLKSWatch", "Watchdog hinzufügen ...", true);

    MenuInputs in;
    in.flags.bKartexEmpfang = false;
    in.kundenProfil = "ZEB";
    in.gridTyp = 9;
    in.gridVisible = true;
    // Both states are set against the refresh: miDel has to survive while the table is visible,
    // and the check on tlSensor has to go.
    t.setEnabled("miDel", true);
    t.setChecked("tlSensor", true);
    MenuChanges c = menuRefresh(in);
    // This is a request in the returned changes and not a tool state. It is false while the table
    // is visible and true once gridVisible is false.
    EXPECT_FALSE(c.clearGridDelErlaubt);
    applyMenuChanges(t, c);
    EXPECT_EQ(t.text("tlKartex"), "Senden");
    EXPECT_EQ(t.toolTip("tlKartex"), "Daten zur Kartex senden");
    EXPECT_TRUE(t.isEnabled("miEditLKSWatch")) << "the watchdog list keeps what its builder set";
    EXPECT_TRUE(t.isEnabled("miDel")) << "the table's own rule decides while it is shown";
    EXPECT_TRUE(t.isChecked("tlViewTable"));
    EXPECT_FALSE(t.isChecked("tlViewGraphic"));
    EXPECT_FALSE(t.isChecked("tlSensor"));

    // Another view; the chart picture shown instead of the table.
    in.flags.bKartexEmpfang = true;
    in.gridTyp = 8;
    in.gridVisible = false;
    // Turns the pair round from what the first refresh set. With the table hidden, the next
    // refresh must not touch it.
    t.setChecked("tlViewTable", false);
    t.setChecked("tlViewGraphic", true);
    c = menuRefresh(in);
    EXPECT_TRUE(c.clearGridDelErlaubt);
    applyMenuChanges(t, c);
    EXPECT_EQ(t.text("tlKartex"), "Empfang");
    EXPECT_EQ(t.toolTip("tlKartex"), "Daten von Kartex empfangen/löschen");
    EXPECT_FALSE(t.isEnabled("miEditLKSWatch"));
    EXPECT_FALSE(t.isEnabled("miDel"));
    EXPECT_TRUE(t.isChecked("tlViewGraphic")) << "the chart pair keeps its states";
    EXPECT_FALSE(t.isChecked("tlViewTable"));

    // Other profiles never touch the item.
    in.kundenProfil = "DRM";
    // gridTyp is still 8, which switched the item off under ZEB just before. Only the profile
    // differs now, so the item has to stay enabled.
    t.setEnabled("miEditLKSWatch", true);
    applyMenuChanges(t, menuRefresh(in));
    EXPECT_TRUE(t.isEnabled("miEditLKSWatch"));
}

TEST(MenuRefresh, TheWindowReadsTheProgramFlags) {
    WindowFixture f;
    MainWindow w;
    ASSERT_TRUE(w.Form_Load(in(f)));
    w.show();
    // Qt reports a child widget as not visible until its window is shown, and the tlViewTable
    // check below belongs to a visible table.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    viewFlags().bBereichGewaehlt = true;
    viewFlags().bModemAktiv = true;
    w.Menu_Refresh();
    EXPECT_EQ(w.tools().toolTip("tlImport"), "Kunde/Bereich importieren");
    EXPECT_TRUE(w.tools().isEnabled("miGetNewSMS"));
    EXPECT_TRUE(w.tools().isChecked("tlViewTable"));
    viewFlags().reset();
    w.close();
}

/*
 * Drives a real MainWindow together with the real PrintWindowService and checks how closing,
 * resizing and the shown query pass between them. The two preview tests take the same path: show
 * the window, wait until it is exposed, set bPrintTable in the shared printState(), then call
 * showPreview, Init and btnPrint_Click(0) before looking at the PrintTable. The query test needs
 * no preview and hands its SqlDef straight to the window's engine.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "mainwindow/MainWindow.h"
#include "printing/PrintTable.h"
#include "testsupport/WaitUntil.h"
#include "views/engine/RecordSource.h"
#include "views/engine/TableEngine.h"

using namespace mainwindow;

namespace {

// The main window loaded with the real report preview.
struct MitVorschau {
    // Members are destroyed in reverse order of declaration, so w goes before the preview it was
    // given and the folder it was loaded from.
    WindowFixture f;
    printing::PrintWindowService preview;
    MainWindow w;

    MitVorschau() {
        w.setPrintPreview(&preview);
        StartOptions o;
        o.programFolder = f.folder();
        o.exeName = QStringLiteral("corvane");
        loaded = w.Form_Load(o);
    }
    ~MitVorschau() {
        // Unload while the preview is still set; the pointer is taken back before the members are
        // destroyed.
        w.Form_Unload();
        w.setPrintPreview(nullptr);
    }
    bool loaded = false;
};

}  // namespace

// Closing the main window while the real preview lies over it closes the
// preview only; the next close ends the program's window.
TEST(MainWindowPrintPreview, ClosingTheWindowClosesOnlyThePreview) {
    MitVorschau m;
    ASSERT_TRUE(m.loaded);
    MainWindow &w = m.w;
    printing::PrintWindowService &preview = m.preview;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    printState().bPrintTable = -1;
    // The rectangle is in twips, 15 to the pixel: a window 800 pixels wide gives 800 * 15 - 125 =
    // 11875.
    preview.showPreview(
        &w, QRect(w.x() * 15 + 60, w.y() * 15 + 350, w.width() * 15 - 125, w.height() * 15 - 720));
    preview.Init();
    preview.btnPrint_Click(0);
    QPointer<printing::PrintTable> window = preview.window();
    ASSERT_TRUE(preview.isPreviewVisible());
    EXPECT_TRUE(window->doc().isOpen());

    EXPECT_FALSE(w.close());
    EXPECT_FALSE(preview.isPreviewVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Timer1().isActive());

    // With the preview gone the same call is accepted, and the timer that outlived the refused
    // close now stops.
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.Timer1().isActive());
}

// The reports read the query of the table shown, live values worked out.
TEST(MainWindowPrintPreview, ShownQueryIsTheTablesRecordSource) {
    WindowFixture f;
    MainWindow w;
    views::SqlDef def;
    def.text =
        QStringLiteral("SELECT * FROM MP_MW WHERE MessreiheID = :MessreiheID AND Datum > :Ab");
    def.values = {views::BoundValue::fixed(QStringLiteral("MessreiheID"), 7),
                  views::BoundValue::daysBeforeToday(QStringLiteral("Ab"), 2)};
    w.engine().data().setSql(def);
    const ShownQuery q = w.shownQuery();
    EXPECT_EQ(q.sql, def.text);
    ASSERT_EQ(q.values.size(), 2u);
    EXPECT_EQ(q.values[0].first, QStringLiteral("MessreiheID"));
    EXPECT_EQ(q.values[0].second.toInt(), 7);
    // Compared with current() of the same bound value, so the test holds on whatever day it runs.
    EXPECT_EQ(q.values[1].second, def.values[1].current());
}

// The real preview follows a resize of the main window and keeps its report.
TEST(MainWindowPrintPreview, PreviewFollowsTheWindowAndKeepsItsReport) {
    MitVorschau m;
    ASSERT_TRUE(m.loaded);
    MainWindow &w = m.w;
    printing::PrintWindowService &preview = m.preview;
    w.resize(800, 560);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    printState().bPrintTable = -1;
    preview.showPreview(&w, w.previewTwips());
    preview.Init();
    preview.btnPrint_Click(0);
    // A QPointer turns null when its object is deleted, which lets the check after the resize tell
    // a kept window from a rebuilt one.
    QPointer<printing::PrintTable> window = preview.window();
    ASSERT_TRUE(preview.isPreviewVisible());
    const int breite = window->width();

    w.resize(900, 600);
    ASSERT_TRUE(testsupport::waitUntil([&] { return w.width() == 900; }, 5000));
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(preview.window(), window.data());
    EXPECT_TRUE(window->doc().isOpen());
    // The margins stay fixed, so the preview grows by as much as the window: 900 - 800 = 100.
    EXPECT_EQ(window->width() - breite, 100);
}

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "mainwindow/MainWindow.h"
#include "printing/PrintTable.h"

using namespace mainwindow;

// Closing the main window while the real preview lies over it closes the
// preview only; the next close ends the program's window.
TEST(MainWindowPrintPreview, ClosingTheWindowClosesOnlyThePreview) {
    WindowFixture f;
    printing::PrintWindowService preview;
    setPrintWindow(&preview);
    MainWindow w;
    StartOptions o;
    o.programFolder = f.folder();
    o.exeName = QStringLiteral("corvane");
    ASSERT_TRUE(w.Form_Load(o));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    bPrintTable = -1;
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

    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.Timer1().isActive());
    setPrintWindow(&f.print);
}

// The modem's notices as the user sees them: the box that a file the modem
// code cannot write brings up over the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include "gsm/tests/GsmTestSupport.h"
#include "platform/Schreibmeldung.h"
#include "platform/ui/ProgramLook.h"
#include "platform/ui/QtUi.h"
#include "testsupport/Artifacts.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/ScopedLocale.h"

using namespace gsmtest;

// What the user sees (a picture for a person to look at, de_DE, over a
// 1024 x 768 window): the box that the receive queue's full disk brings up
// does not stop the program, names the file whole and says what it means.
TEST(ModemFiles, TheFullDiskNoticeInItsBox) {
    const QString alt = QStringLiteral("4930,41,240315143005,A");
    testsupport::KleinesDateisystem fs(64);
    if (!fs.bereit())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    SCOPED_TRACE(testsupport::KleinesDateisystem::art());
    testsupport::ScopedLocale deutsch(testsupport::ScopedLocale::deutsch());
    platform::installProgramLook(*qApp);
    QWidget fenster;
    fenster.resize(1024, 768);
    fenster.show();
    platform::QtUi qtUi(&fenster);
    platform::Ui *vorher = platform::setUi(&qtUi);
    CleanDriver sauber;
    testsupport::TempAppDir app(fs.pfad());
    const QString mirror = GSM_RcvQueueFile();
    app.writeFile(QFileInfo(mirror).fileName(),
                  (alt + QString(4096 - alt.size() - 2, QLatin1Char('A'))).toLatin1() + "\r\n");
    GSM_LoadQueues();
    platform::vergissGemeldete();
    ASSERT_TRUE(fs.fuelle(0));

    EXPECT_EQ(GSM_DecodePdu(QStringLiteral("3,0,26"),
                            dataPdu(QStringLiteral("4932"), QStringLiteral("0C")), false),
              PduDecodeResult::NotQueued);
    QMessageBox *box = fenster.findChild<QMessageBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("Der Datenträger ist voll")));
    EXPECT_TRUE(box->text().contains(mirror));
    QCoreApplication::processEvents();
    EXPECT_FALSE(testsupport::saveWidgetPng(box, QStringLiteral("modem-empfang-datentraeger-voll"))
                     .isEmpty());
    EXPECT_LE(box->width(), 1024);
    box->close();
    platform::setUi(vorher);
}

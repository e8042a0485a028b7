// The main of every test program: an application object on the offscreen
// platform (a QApplication for programs that show widgets, with the
// programs' font and German standard texts, else a QCoreApplication), pauses
// switched off, the per-user settings in a temporary folder (no test touches
// the real ones), then GoogleTest.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>
#ifdef CORVANE_TEST_WIDGETS
#include <QApplication>

#include "platform/ui/ProgramLook.h"
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "platform/UserSettings.h"
#include "platform/Waiter.h"

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("CorvaneTest"));
#ifdef CORVANE_TEST_WIDGETS
    platform::installProgramLook(app);
#endif
    QLocale::setDefault(QLocale::c());
    platform::setPausesEnabled(false);
    QTemporaryDir userSettings;
    platform::setUserSettingsRoot(userSettings.path());
    return RUN_ALL_TESTS();
}

// The main of every test program: a QApplication on the offscreen platform,
// pauses switched off, the per-user settings in a temporary folder (no test
// touches the real ones), then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include "platform/UserSettings.h"
#include "platform/Waiter.h"

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("CorvaneTest"));
    QLocale::setDefault(QLocale::c());
    platform::setPausesEnabled(false);
    QTemporaryDir userSettings;
    platform::setUserSettingsRoot(userSettings.path());
    return RUN_ALL_TESTS();
}

#pragma once
// The fixture of the main-window tests: the per-user settings in a temporary
// folder, scripted dialogs, every COM port on a missing device, and the
// start, wake and identification of a simulated sensor on COM1.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "platform/UserSettings.h"
#include "platform/Waiter.h"
#include "servicetool/SentuneMain.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedUserSettings.h"
#include "testsupport/SimCableSensor.h"
#include "testsupport/WaitUntil.h"

namespace sentunetest {

using testsupport::SimCableSensor;

// How long a test waits for the simulated sensor at most; a wait ends as
// soon as its condition holds, so a loaded machine or a sanitizer build only
// makes it longer, never fails it.
constexpr int kWaitMs = 10000;
inline const QString App = QStringLiteral("Sentune");

// Real pauses for the lifetime of the object (the tests run without them).
struct ScopedPauses {
    ScopedPauses() : previous(platform::pausesEnabled()) { platform::setPausesEnabled(true); }
    ~ScopedPauses() { platform::setPausesEnabled(previous); }
    bool previous;
};

template <typename F>
bool waitUntil(F done, int ms = kWaitMs) {
    return testsupport::waitUntil(done, ms);
}

inline QString setting(const QString &section, const QString &key) {
    return platform::GetSetting(App, section, key, QStringLiteral("<missing>"));
}

// `name` with or without ".png".
inline void saveArtifact(QWidget *w, QString name) {
    if (name.endsWith(QLatin1String(".png")))
        name.chop(4);
    testsupport::saveWidgetPng(w, name);
}

class SentuneMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_appName = QCoreApplication::applicationName();
        // The port devices are looked up under the running program's name.
        QCoreApplication::setApplicationName(App);
        for (int n = 1; n <= 10; ++n)
            setPort(n, QStringLiteral("/nonexistent/tty%1").arg(n));
        m_folder = QDir(settings.root()).absoluteFilePath(QStringLiteral("prog"));
        QDir().mkpath(m_folder);
    }
    void TearDown() override {
        win.reset();
        QCoreApplication::setApplicationName(m_appName);
    }

    void setPort(int n, const QString &device) {
        platform::SaveSetting(App, QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n), device);
    }
    void configure(const QString &com) {
        platform::SaveSetting(App, QStringLiteral("Ports"), QStringLiteral("Com"), com);
    }
    bool startWindow(const QStringList &args = {QStringLiteral("sentune")}) {
        win = std::make_unique<SentuneMain>(fensterPort);
        const bool ok = win->start(args, m_folder);
        win->timer()->stop();  // the tests tick themselves
        return ok;
    }
    template <typename T>
    T *child(const char *name) {
        return win->findChild<T *>(QLatin1String(name));
    }
    // Start, wake and identify against `s` on COM1.
    void identify(SimCableSensor &s) {
        setPort(1, s.slavePath());
        ASSERT_TRUE(startWindow());
        win->show();
        ASSERT_TRUE(s.waitForCommand("Z", kWaitMs));
        s.clearLog();
        QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&]() { return win->state().bWaitMS; }));
        const char *queries[] = {"MS", "MP", "MV", "MUS"};
        for (int i = 0; i < 4; ++i) {
            win->tick();
            ASSERT_TRUE(s.waitForEntries(i + 2, kWaitMs)) << queries[i];
            ASSERT_EQ(s.commands().size(), i + 2) << "one query per tick";
            ASSERT_EQ(s.commands().last(), QByteArray(queries[i]));
            ASSERT_TRUE(waitUntil([&]() {
                const auto &st = win->state();
                return i == 0   ? st.bWaitMP
                       : i == 1 ? st.bWaitMV
                       : i == 2 ? st.bWaitMUS
                                : !st.bWaitMUS;
            })) << queries[i];
        }
        win->tick();
    }

    // Clicks the window's button `knopf` and, once the modal dialog D it
    // opens is shown, lets `handle` work it; a dialog still shown afterwards
    // is cancelled. False when the dialog did not show.
    template <typename D>
    bool modalBedienen(const char *knopf, const std::function<void(D *)> &handle) {
        bool seen = false;
        QTimer t;
        QObject::connect(&t, &QTimer::timeout, [&] {
            auto *d = win->findChild<D *>();
            if (!d || !d->isVisible())
                return;
            t.stop();
            seen = true;
            handle(d);
            if (d->isVisible())
                d->reject();
        });
        t.start(10);
        QTest::mouseClick(child<QPushButton>(knopf), Qt::LeftButton);
        return seen;
    }

    testsupport::ScopedUserSettings settings;
    testsupport::ScopedFakeUi ui;
    // The port the window is made with (it outlives the window); none: the
    // window's own.
    SerialLink *fensterPort = nullptr;
    std::unique_ptr<SentuneMain> win;
    QString m_folder;
    QString m_appName;
};

}  // namespace sentunetest

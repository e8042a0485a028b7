#pragma once
// A program folder with a starting site database and everything the main
// window's start touches kept apart: per-user store, dialogs, neighbours.
#include <QDir>

#include "platform/ScreenMetrics.h"
#include "platform/UserSettings.h"
#include "sitedb/Datenbank.h"
#include "sitedb/Globals.h"
#include "sitedb/Schema.h"
#include "testsupport/FakeNeighbours.h"
#include "testsupport/FakeUi.h"
#include "testsupport/ScopedUserSettings.h"
#include "testsupport/TempAppDir.h"
#include "views/objects/AreaBuilders.h"
#include "views/sensors/SensorBuilders.h"

// The program's view builders, as main() installs them, for each kind the
// test has not installed its own of; what was installed before comes back.
struct ProgramViewBuilders {
    views::AreaBuilders area;
    views::SensorBuilders sensor;
    views::AreaViewBuilders *areaBefore = views::ViewBuilders::setArea(nullptr);
    views::SensorViewBuilders *sensorBefore = views::ViewBuilders::setSensor(nullptr);

    ProgramViewBuilders() {
        views::ViewBuilders::setArea(areaBefore ? areaBefore : &area);
        views::ViewBuilders::setSensor(sensorBefore ? sensorBefore : &sensor);
    }
    ~ProgramViewBuilders() {
        views::ViewBuilders::setArea(areaBefore);
        views::ViewBuilders::setSensor(sensorBefore);
    }
    ProgramViewBuilders(const ProgramViewBuilders &) = delete;
    ProgramViewBuilders &operator=(const ProgramViewBuilders &) = delete;
};

struct WindowFixture {
    testsupport::ScopedUserSettings store;
    testsupport::ScopedFakeUi ui;
    testsupport::FakePrintWindow print;
    ProgramViewBuilders builders;
    testsupport::TempAppDir app;
    QString oldDb = Programm.sDBPath;
    QString oldProfil = Programm.KundenProfil;

    explicit WindowFixture(bool withDatabase = true, const QString &profil = QString()) {
        platform::setTwipsPerPixelOverride(15);
        if (withDatabase) {
            QDir().mkpath(app.filePath("Datenbank"));
            schema::createStartDatabase(app.filePath("Datenbank/corvane.mdb"));
        }
        if (!profil.isEmpty())
            platform::SaveSetting("Corvane", "Settings", "KundenProfil", profil);
    }
    ~WindowFixture() {
        DB_Schliessen();
        Programm.sDBPath = oldDb;
        Programm.KundenProfil = oldProfil;
        platform::setTwipsPerPixelOverride(0);
    }
    QString folder() const { return app.path(); }
    QString setting(const char *key) const {
        return platform::GetSetting("Corvane", "Settings", QString::fromLatin1(key));
    }
};

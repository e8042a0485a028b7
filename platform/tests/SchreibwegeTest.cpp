// The settings file, the per-user store and the text logs on a disk that
// refuses a write: at every system call of the write (the one writer's
// seam) and on a real small file system that runs full (tmpfs), the file
// stays byte for byte as it was, nothing partial stands beside it, the
// caller gets false and learns the path and the reason.
#include <gtest/gtest.h>

#include "testsupport/QtPrinters.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "platform/IniFile.h"
#include "platform/TextLog.h"
#include "platform/UserSettings.h"
#include "testsupport/KleinesDateisystem.h"
#include "testsupport/Schreibprobe.h"
#include "testsupport/ScopedUserSettings.h"

using platform::Schreibfehler;
using testsupport::dateiInhalt;
using testsupport::legeDatei;

namespace {

// One writer: where its file lies in the folder `ordner`, what the file held
// before, the write, and the failure it reports (for the text log: the
// path its handler was told, which stands for the message the programs
// show).
struct Weg {
    const char *name;
    QString datei;  // relative to the folder
    QByteArray alt;
    std::function<bool(const QString &ordner, Schreibfehler *f)> schreibe;
};

struct LogMelder {
    QStringList pfade;
    LogMelder() {
        platform::setLogFailureHandler(
            [this](const QString &pfad, const QString &) { pfade << pfad; });
    }
    ~LogMelder() { platform::setLogFailureHandler({}); }
};

std::vector<Weg> wege(LogMelder &log) {
    return {
        {"settings file", QStringLiteral("Corvane.ini"),
         "; Kommentar\r\n[Schnittstelle]\r\nCom= 2\r\nModemtyp= 1\r\n",
         [](const QString &o, Schreibfehler *f) {
             platform::IniFile ini(o + QStringLiteral("/Corvane.ini"));
             const bool ok = ini.write(QStringLiteral("Schnittstelle"), QStringLiteral("Com"),
                                       QStringLiteral(" 3"));
             *f = ini.fehler();
             return ok;
         }},
        {"settings file, several keys", QStringLiteral("Corvane.ini"),
         "; Kommentar\r\n[Schnittstelle]\r\nCom= 2\r\nModemtyp= 1\r\n",
         [](const QString &o, Schreibfehler *f) {
             platform::IniFile ini(o + QStringLiteral("/Corvane.ini"));
             const QString port = QStringLiteral("Schnittstelle");
             const bool ok = ini.write(
                 {{port, QStringLiteral("Modemtyp"), QStringLiteral(" 3")},
                  {port, QStringLiteral("Com"), QStringLiteral(" 4")},
                  {QStringLiteral("SMS Sensoren"), QStringLiteral("1"), QStringLiteral("7")}});
             *f = ini.fehler();
             return ok;
         }},
        {"per-user store", QStringLiteral("Corvane/Corvane.ini"),
         "[Folders]\nKonsfak=/opt/corvane/Konsfak\n\n[Settings]\nPIN=4711\n",
         [](const QString &o, Schreibfehler *f) {
             platform::setUserSettingsRoot(o);
             return platform::SaveSetting(QStringLiteral("Corvane"), QStringLiteral("Folders"),
                                          QStringLiteral("Konsfak"), QStringLiteral("/srv/k"), f);
         }},
        {"per-user store, several keys", QStringLiteral("Corvane/Corvane.ini"),
         "[Folders]\nKonsfak=/opt/corvane/Konsfak\n\n[Settings]\nPIN=4711\n",
         [](const QString &o, Schreibfehler *f) {
             platform::setUserSettingsRoot(o);
             return platform::SaveSettings({{QStringLiteral("Corvane"), QStringLiteral("Folders"),
                                             QStringLiteral("Konsfak"), QStringLiteral("/srv/k")},
                                            {QStringLiteral("Corvane"), QStringLiteral("Settings"),
                                             QStringLiteral("SMSC"), QStringLiteral("49172")}},
                                           f);
         }},
        {"text log", QStringLiteral("SMS Receive.txt"),
         "01.03.2024 10:00:00 3,0,24,0791\r\n",
         [&log](const QString &o, Schreibfehler *f) {
             const QString pfad = o + QStringLiteral("/SMS Receive.txt");
             const int vorher = int(log.pfade.size());
             const bool ok = platform::appendLogLine(pfad, QStringLiteral("02.03.2024 neu"));
             if (!ok && log.pfade.size() == vorher + 1)
                 *f = {log.pfade.last(), QStringLiteral("gemeldet"), 0};
             return ok;
         }},
    };
}

}  // namespace

// Fault: the one writer's seam, at every system call of each write.
TEST(Schreibwege, AFailureAtAnyCallLeavesTheFileAndNamesIt) {
    testsupport::ScopedUserSettings store;
    LogMelder log;
    for (const Weg &w : wege(log)) {
        SCOPED_TRACE(w.name);
        QTemporaryDir dir;
        const QString ziel = dir.filePath(w.datei);
        const QString ordner = QFileInfo(ziel).absolutePath();
        QDir().mkpath(ordner);
        Schreibfehler gemeldet;
        testsupport::jedenAufrufStoeren({
            [&] {
                legeDatei(ziel, w.alt);
                gemeldet = {};
                // Re-armed: each failed run is told once.
                platform::setLogFailureHandler(
                    [&log](const QString &pfad, const QString &) { log.pfade << pfad; });
            },
            [&] { return w.schreibe(dir.path(), &gemeldet); },
            [&](bool ok, int, int) {
                EXPECT_FALSE(ok);
                EXPECT_EQ(dateiInhalt(ziel), w.alt);
                EXPECT_EQ(testsupport::dateienIn(ordner), QStringList{QFileInfo(ziel).fileName()});
                EXPECT_EQ(gemeldet.pfad, ziel);
            },
        });
    }
}

// Fault: a real tmpfs filled until nothing is free.
TEST(Schreibwege, OnAFullFileSystemTheFileStaysUntilThereIsRoomAgain) {
    testsupport::ScopedUserSettings store;
    LogMelder log;
    for (const Weg &w : wege(log)) {
        SCOPED_TRACE(w.name);
        testsupport::KleinesDateisystem fs(64);
        if (!fs.bereit())
            GTEST_SKIP() << "no tmpfs can be mounted here; the seam test covers these writers";
        SCOPED_TRACE(testsupport::KleinesDateisystem::art());
        const QString ziel = fs.pfad() + QLatin1Char('/') + w.datei;
        QDir().mkpath(QFileInfo(ziel).absolutePath());
        // A whole page, so that an appended line needs a new one.
        QByteArray alt = w.alt;
        if (alt.endsWith("\r\n"))
            alt = alt.leftJustified(4094, 'x') + "\r\n";
        legeDatei(ziel, alt);
        ASSERT_TRUE(fs.fuelle(0));
        platform::setLogFailureHandler(
            [&log](const QString &pfad, const QString &) { log.pfade << pfad; });
        Schreibfehler f;
        EXPECT_FALSE(w.schreibe(fs.pfad(), &f));
        EXPECT_EQ(f.pfad, ziel);
        EXPECT_EQ(dateiInhalt(ziel), alt);
        EXPECT_EQ(testsupport::dateienIn(QFileInfo(ziel).absolutePath()).size(),
                  w.datei.contains(QLatin1Char('/')) ? 1 : 2);  // with the filler
        fs.leere();
        EXPECT_TRUE(w.schreibe(fs.pfad(), &f));
        EXPECT_NE(dateiInhalt(ziel), alt);
    }
}

// The per-user store keeps the form Qt's QSettings gave it: a store Qt
// wrote reads back here, and one written here reads back in Qt, value for
// value.
TEST(UserSettings, TheStoreReadsAndWritesTheFormQtsSettingsUse) {
    testsupport::ScopedUserSettings store;
    const QString app = QStringLiteral("Corvane");
    const QString datei = platform::userSettingsFile(app);
    QDir().mkpath(QFileInfo(datei).absolutePath());
    const std::vector<std::pair<QString, QString>> werte = {
        {QStringLiteral("Folders/Konsfak"), QStringLiteral("/home/m\u00fcller/Konsfak")},
        {QStringLiteral("SMS Nummern/1"), QStringLiteral(" +49 171 1234567 ")},
        {QStringLiteral("Settings/Liste"), QStringLiteral("a , b")},
        {QStringLiteral("Settings/Zuweisung"), QStringLiteral("b;c=d")},
        {QStringLiteral("Settings/Zeichen"), QStringLiteral("\"x\"\\y\t1\x01" "2\u20ac\U0001F600")},
        {QStringLiteral("Settings/Klammeraffe"), QStringLiteral("@Invalid()")},
        {QStringLiteral("Settings/Leer"), QString()},
        {QStringLiteral("Gro\u00df/Stra\u00dfe 5"), QStringLiteral("\r\n")},
        {QStringLiteral("General/Name"), QStringLiteral("x")},
    };
    {
        QSettings qt(datei, QSettings::IniFormat);
        for (const auto &[k, v] : werte)
            qt.setValue(k, v);
    }
    for (const auto &[k, v] : werte) {
        const qsizetype strich = k.indexOf(QLatin1Char('/'));
        EXPECT_EQ(platform::GetSetting(app, k.left(strich), k.mid(strich + 1), QStringLiteral("?")),
                  v)
            << k.toStdString();
    }

    QFile::remove(datei);
    for (const auto &[k, v] : werte) {
        const qsizetype strich = k.indexOf(QLatin1Char('/'));
        ASSERT_TRUE(platform::SaveSetting(app, k.left(strich), k.mid(strich + 1), v));
    }
    QSettings qt(datei, QSettings::IniFormat);
    for (const auto &[k, v] : werte)
        EXPECT_EQ(qt.value(k).toString(), v) << k.toStdString();
    EXPECT_EQ(qt.allKeys().size(), qsizetype(werte.size()));

    // A list a user typed by hand reads as its items joined by commas.
    legeDatei(datei, "[Ports]\nCom=1, 2 ,3\n");
    EXPECT_EQ(platform::GetSetting(app, QStringLiteral("Ports"), QStringLiteral("Com")),
              QStringLiteral("1,2,3"));
}

/*
 * Exercises the per-user settings store through its public functions: single and grouped saves,
 * exact and case-blind reads, deletion, file permissions and the choice of the file's place.
 * Values go in with SaveSetting or SaveSettings and come back through GetSetting, or the file's
 * bytes are compared directly. The root folder is state shared by these functions, so each test
 * starts with a ScopedUserSettings object before it touches the store. The grouped save is also
 * measured in system calls, with a counter that has to be restarted before each measurement.
 */
#include <gtest/gtest.h>

#include "testsupport/QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <vector>

#include "platform/UserSettings.h"
#include "testsupport/ScopedUserSettings.h"

using namespace platform;

TEST(UserSettings, ValuesComeBackExactly) {
    testsupport::ScopedUserSettings store;
    EXPECT_EQ(
        GetSetting(QStringLiteral("Corvane"), QStringLiteral("Folders"), QStringLiteral("Konsfak")),
        QString());
    // The default is returned only because the key is missing; without a default the result is an
    // empty string.
    EXPECT_EQ(GetSetting(QStringLiteral("Corvane"), QStringLiteral("Folders"),
                         QStringLiteral("Konsfak"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));

    // Several of these collide with the syntax of an INI file: the comma separates list items, the
    // semicolon starts a comment, the equals sign ends a key, and @Invalid() is the mark QSettings
    // uses for a value without content. A leading blank and a line break would be lost if written
    // unquoted.
    const std::vector<QString> values = {
        QString(),
        QStringLiteral(" 2"),
        QStringLiteral("a,b"),
        QStringLiteral("x=y"),
        QStringLiteral("M\u00fcller"),
        QStringLiteral("C:\\Programme\\Corvane\\Konsfak"),
        QStringLiteral("/dev/ttyUSB0"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("semi;colon #1"),
        QStringLiteral("line1\r\nline2"),
        QStringLiteral("true"),
        QStringLiteral("@Invalid()"),
    };
    // Each value replaces the previous one under the same key. The default differs from all of
    // them, so a lost value shows up, and a stored empty string has to come back as empty and not
    // as the default.
    for (const QString &v : values) {
        ASSERT_TRUE(SaveSetting(QStringLiteral("Corvane"), QStringLiteral("SMS Nummern"),
                                QStringLiteral("Wert"), v));
        EXPECT_EQ(GetSetting(QStringLiteral("Corvane"), QStringLiteral("SMS Nummern"),
                             QStringLiteral("Wert"), QStringLiteral("dflt")),
                  v)
            << v.toStdString();
    }
}

TEST(UserSettings, ApplicationsAndKeySpellingsAreSeparate) {
    testsupport::ScopedUserSettings store;
    ASSERT_TRUE(SaveSetting(QStringLiteral("Corvane"), QStringLiteral("Folders"),
                            QStringLiteral("Konsfak"), QStringLiteral("/a")));
    ASSERT_TRUE(SaveSetting(QStringLiteral("Sentune"), QStringLiteral("Folders"),
                            QStringLiteral("KonsFak"), QStringLiteral("/b")));
    EXPECT_EQ(
        GetSetting(QStringLiteral("Corvane"), QStringLiteral("Folders"), QStringLiteral("Konsfak")),
        QStringLiteral("/a"));
    // GetSetting compares the key's case: Corvane holds only "Konsfak", and the "KonsFak" of the
    // other application must not show through.
    EXPECT_EQ(
        GetSetting(QStringLiteral("Corvane"), QStringLiteral("Folders"), QStringLiteral("KonsFak")),
        QString());
    EXPECT_EQ(
        GetSetting(QStringLiteral("Sentune"), QStringLiteral("Folders"), QStringLiteral("KonsFak")),
        QStringLiteral("/b"));
    EXPECT_NE(userSettingsFile(QStringLiteral("Corvane")),
              userSettingsFile(QStringLiteral("Sentune")));
    EXPECT_TRUE(
        userSettingsFile(QStringLiteral("Corvane")).startsWith(store.root() + QLatin1Char('/')));
}

TEST(UserSettings, KeysReadWithoutRegardToCase) {
    testsupport::ScopedUserSettings store;
    const QString app = QStringLiteral("Sentune");
    ASSERT_TRUE(SaveSetting(app, QStringLiteral("Folders"), QStringLiteral("KonsFak"),
                            QStringLiteral("/b")));
    ASSERT_TRUE(SaveSetting(app, QStringLiteral("Folders"), QStringLiteral("Sentune"),
                            QStringLiteral("/p")));
    // The same key in another section, spelled exactly as the first lookup asks for it. A search
    // that put spelling before section would return /x in place of /b.
    ASSERT_TRUE(
        SaveSetting(app, QStringLiteral("Other"), QStringLiteral("Konsfak"), QStringLiteral("/x")));
    // The expected "-" is the default passed below and stands for not found. "Folder" checks that
    // the beginning of a section name is not enough for a match.
    struct Case {
        const char *section;
        const char *key;
        const char *expected;
    } cases[] = {
        {"Folders", "Konsfak", "/b"}, {"Folders", "KONSFAK", "/b"}, {"folders", "konsfak", "/b"},
        {"Folders", "Sentune", "/p"}, {"Folders", "Corvane", "-"},  {"Folder", "Konsfak", "-"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetSettingAnyCase(app, QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                    QStringLiteral("-")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }
    // An exact spelling wins over another one.
    ASSERT_TRUE(SaveSetting(app, QStringLiteral("Folders"), QStringLiteral("Konsfak"),
                            QStringLiteral("/exact")));
    // Both spellings now stand in the section, and a case-blind search alone could stop at
    // "KonsFak" and return /b.
    EXPECT_EQ(GetSettingAnyCase(app, QStringLiteral("Folders"), QStringLiteral("Konsfak")),
              QStringLiteral("/exact"));
}

TEST(UserSettings, DeleteKeyOrSection) {
    testsupport::ScopedUserSettings store;
    const QString app = QStringLiteral("Corvane");
    SaveSetting(app, QStringLiteral("Settings"), QStringLiteral("PIN"), QStringLiteral("1234"));
    SaveSetting(app, QStringLiteral("Settings"), QStringLiteral("SMSC"), QStringLiteral("+49171"));
    SaveSetting(app, QStringLiteral("Folders"), QStringLiteral("Konsfak"), QStringLiteral("/k"));

    EXPECT_TRUE(DeleteSetting(app, QStringLiteral("Settings"), QStringLiteral("PIN")));
    EXPECT_EQ(
        GetSetting(app, QStringLiteral("Settings"), QStringLiteral("PIN"), QStringLiteral("-")),
        QStringLiteral("-"));
    // Deleting one key leaves its neighbour in the same section alone.
    EXPECT_EQ(GetSetting(app, QStringLiteral("Settings"), QStringLiteral("SMSC")),
              QStringLiteral("+49171"));

    // Without a key the whole section goes, here with SMSC as its last entry.
    EXPECT_TRUE(DeleteSetting(app, QStringLiteral("Settings")));
    EXPECT_EQ(
        GetSetting(app, QStringLiteral("Settings"), QStringLiteral("SMSC"), QStringLiteral("-")),
        QStringLiteral("-"));
    // An empty section name is refused and does not mean "delete everything"; the Folders entry
    // must survive the call.
    EXPECT_FALSE(DeleteSetting(app, QString()));
    EXPECT_EQ(GetSetting(app, QStringLiteral("Folders"), QStringLiteral("Konsfak")),
              QStringLiteral("/k"));
}

TEST(UserSettings, FileIsPrivateToTheUser) {
    testsupport::ScopedUserSettings store;
    ASSERT_TRUE(SaveSetting(QStringLiteral("Corvane"), QStringLiteral("Settings"),
                            QStringLiteral("PIN"), QStringLiteral("4711")));
    const QString file = userSettingsFile(QStringLiteral("Corvane"));
    ASSERT_TRUE(QFile::exists(file));
    const auto perms = QFile::permissions(file);
    EXPECT_TRUE(perms.testFlag(QFile::ReadOwner) && perms.testFlag(QFile::WriteOwner));
    // The store can hold a PIN, so neither the group nor others may read or write the file.
    EXPECT_FALSE(perms &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    // And stays so when rewritten.
    ASSERT_TRUE(SaveSetting(QStringLiteral("Corvane"), QStringLiteral("Settings"),
                            QStringLiteral("PIN"), QStringLiteral("0815")));
    // The PIN saved before this check differs from the stored one, so the file's content really
    // had to change.
    EXPECT_FALSE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther));
}

// Keys saved together are one write of each program's file (a file with
// all of them stored already is not written at all), and the file is the
// one their single saves gave.
TEST(UserSettings, KeysSavedTogetherAreOneWriteOfEachFile) {
    testsupport::ScopedUserSettings store;
    const QString corvane = userSettingsFile(QStringLiteral("Corvane"));
    ASSERT_TRUE(SaveSetting(QStringLiteral("Corvane"), QStringLiteral("Folders"),
                            QStringLiteral("Konsfak"), QStringLiteral("/alt")));
    ASSERT_TRUE(SaveSetting(QStringLiteral("Corvane"), QStringLiteral("Settings"),
                            QStringLiteral("PIN"), QStringLiteral("4711")));
    // The marker for a file that cannot be opened keeps a missing file apart from an empty one.
    const auto inhalt = [](const QString &datei) {
        QFile f(datei);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
    };
    ASSERT_EQ(inhalt(corvane), "[Folders]\nKonsfak=/alt\n\n[Settings]\nPIN=4711\n");

    // What one key's write costs in system calls.
    schreibpruefung::stoere(0, 0);
    // Measured on an application of its own, so the Corvane file compared below stays as it is.
    // Restarting the counter just before leaves only this save in the count.
    ASSERT_TRUE(SaveSetting(QStringLiteral("Zaehler"), QStringLiteral("A"), QStringLiteral("k"),
                            QStringLiteral("1")));
    const int einSchreiben = schreibpruefung::aufrufe();
    ASSERT_GT(einSchreiben, 0);

    // The two Corvane entries are deliberately not neighbours: they must be gathered by
    // application, or the file would be written twice.
    const std::vector<Einstellung> werte = {
        {QStringLiteral("Corvane"), QStringLiteral("Folders"), QStringLiteral("Konsfak"),
         QStringLiteral("/srv/k")},
        {QStringLiteral("Sentune"), QStringLiteral("Ports"), QStringLiteral("Com"),
         QStringLiteral("2")},
        {QStringLiteral("Corvane"), QStringLiteral("Settings"), QStringLiteral("SMSC"),
         QStringLiteral("49172")},
    };
    schreibpruefung::stoere(0, 0);
    ASSERT_TRUE(SaveSettings(werte));
    // Three values but two files: if one write costs n calls, the group costs 2n and not 3n.
    EXPECT_EQ(schreibpruefung::aufrufe(), 2 * einSchreiben);
    // A changed key keeps its place, and a new one goes to the end of its section.
    EXPECT_EQ(inhalt(corvane), "[Folders]\nKonsfak=/srv/k\n\n[Settings]\nPIN=4711\nSMSC=49172\n");
    EXPECT_EQ(inhalt(userSettingsFile(QStringLiteral("Sentune"))), "[Ports]\nCom=2\n");

    schreibpruefung::stoere(0, 0);
    // The same values again: they are compared with what is stored, and no system call of a write
    // is made.
    ASSERT_TRUE(SaveSettings(werte));
    EXPECT_EQ(schreibpruefung::aufrufe(), 0);
}

TEST(UserSettings, UnwritableStoreIsReported) {
    testsupport::ScopedUserSettings store;
    QTemporaryFile notAFolder;
    // The file gets its name and exists on disk only once it has been opened.
    ASSERT_TRUE(notAFolder.open());
    // The root is a regular file, so no application folder can be made beneath it. Unlike
    // withdrawn write permission, this also stops a process running as root.
    setUserSettingsRoot(notAFolder.fileName());
    EXPECT_FALSE(SaveSetting(QStringLiteral("Corvane"), QStringLiteral("Folders"),
                             QStringLiteral("Konsfak"), QStringLiteral("/x")));
}

TEST(UserSettings, WithoutARootTheUsersConfigurationFolderIsUsed) {
    testsupport::ScopedUserSettings store;
    // An empty root selects the user's own configuration folder. The name then ends in .conf,
    // whereas under a root that was set the file is Corvane/Corvane.ini.
    setUserSettingsRoot(QString());
    // Only the name is asked for; nothing is written to the real store.
    EXPECT_TRUE(userSettingsFile(QStringLiteral("Corvane"))
                    .endsWith(QStringLiteral("/Corvane/Corvane.conf")))
        << userSettingsFile(QStringLiteral("Corvane")).toStdString();
}

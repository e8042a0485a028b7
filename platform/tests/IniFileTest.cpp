/*
 * Checks at the level of bytes how an ini file is read and rewritten. A test puts exact bytes at
 * the fixture's path, calls IniFile or IniStand on that path, and compares the values read or the
 * whole file afterwards. An IniFile sees the file as it is at each call, also after its own
 * writes, while an IniStand keeps what it read once. Failures are provoked by refused names and
 * values, a read-only folder and files whose reading breaks off; there the tests ask for the error
 * as well as for an untouched file.
 */
#include <gtest/gtest.h>

#include "testsupport/QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <iostream>
#include <optional>
#include <vector>

#include "platform/IniFile.h"
#include "testsupport/Lesefehlerdatei.h"
#include "testsupport/LogCapture.h"
#include "testsupport/ScopedReadOnlyFolder.h"

using platform::IniFile;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Must stand before path: members are initialized in the order of their declaration, and path
    // is formed from dir. Each test gets a fixture of its own, so it begins in an empty folder
    // without a Corvane.ini.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Corvane.ini"));

    // Replaces the whole file, since WriteOnly alone truncates. QIODevice::Text is left out so
    // that CRLF and LF reach the disk as given on every platform. The QFile closes at the end of
    // the function, so the bytes are written out before the code under test opens the path.
    void put(const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives the same empty array as an empty file. Where that
    // difference counts, the tests ask QFile::exists as well.
    QByteArray get() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// A file as the Windows program left it: CRLF, Latin-1 umlauts, a comment, an
// unknown line, a value with a leading blank and one with trailing blanks.
const QByteArray kWindowsFile = "; Weiterleitung f\xfcr Messwerte\r\n"
                                "[Allgemein]\r\n"
                                "Pfad=C:\\Programme\\Corvane\\\r\n"
                                "\r\n"
                                "[SMS Sensoren]\r\n"
                                "1=12345\r\n"
                                "2= 2\r\n"
                                "3=0\r\n"
                                "Unbekannte Zeile\r\n"
                                "\r\n"
                                "[SMS Nummern]\r\n"
                                "1=+49 171 1234567\r\n"
                                "2=#0171 7654321   \r\n"
                                "Name=M\xfcller\r\n";

}  // namespace

TEST_F(IniFileTest, ReadsAWindowsFileWithoutRegardToCase) {
    put(kWindowsFile);
    IniFile ini(path);
    struct Case {
        const char *section, *key;
        QString expected;
    };
    // The expected values show which blanks count: the one after "=" belongs to the value ("2= 2"
    // reads as " 2"), while the three at the end of "#0171 7654321   " are dropped. The byte FC is
    // read as Latin-1. The last three rows give the default for three different reasons: no such
    // key, a line without "=", and no such section.
    const std::vector<Case> cases = {
        {"sms sensoren", "1", QStringLiteral("12345")},
        {"SMS SENSOREN", "2", QStringLiteral(" 2")},
        {"Sms Nummern", "1", QStringLiteral("+49 171 1234567")},
        {"SMS Nummern", "2", QStringLiteral("#0171 7654321")},
        {"sms nummern", "NAME", QStringLiteral("M\u00fcller")},
        {"allgemein", "pfad", QStringLiteral("C:\\Programme\\Corvane\\")},
        {"SMS Sensoren", "4", QStringLiteral("dflt")},
        {"SMS Sensoren", "Unbekannte Zeile", QStringLiteral("dflt")},
        {"Fehlt", "1", QStringLiteral("dflt")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.read(QLatin1String(c.section), QLatin1String(c.key), QStringLiteral("dflt")),
                  c.expected)
            << c.section << '/' << c.key;
    // The line "Unbekannte Zeile" stands in this section too, but without "=" it is not listed as
    // a key.
    EXPECT_EQ(ini.keys(QStringLiteral("sms sensoren")),
              QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_TRUE(ini.keys(QStringLiteral("Fehlt")).isEmpty());
}

TEST_F(IniFileTest, RewritingOneKeyLeavesEveryOtherByte) {
    put(kWindowsFile);
    IniFile ini(path);
    ASSERT_TRUE(
        ini.write(QStringLiteral("sms sensoren"), QStringLiteral("3"), QStringLiteral("20001")));
    // The expectation is made from the original bytes by exchanging one line, so a lost comment, a
    // trimmed blank or a changed line end elsewhere shows up as a difference. QByteArray::replace
    // changes every occurrence, so the text searched for has to occur just once in the file, as
    // "3=0" with its CRLF does.
    QByteArray expected = kWindowsFile;
    expected.replace("3=0\r\n", "3=20001\r\n");
    EXPECT_EQ(get(), expected);

    // The trailing blanks of the old value go with it; the key keeps its spelling.
    ASSERT_TRUE(ini.write(QStringLiteral("SMS NUMMERN"), QStringLiteral("2"), QStringLiteral("#")));
    // The umlaut has to go out as the single Latin-1 byte E4, as the comparison below spells out;
    // as UTF-8 it would take two bytes and no longer match the rest of the file.
    ASSERT_TRUE(ini.write(QStringLiteral("sms nummern"), QStringLiteral("name"),
                          QStringLiteral("J\u00e4ger")));
    expected.replace("2=#0171 7654321   \r\n", "2=#\r\n");
    expected.replace("Name=M\xfcller\r\n", "Name=J\xe4ger\r\n");
    EXPECT_EQ(get(), expected);
    EXPECT_EQ(ini.read(QStringLiteral("SMS Nummern"), QStringLiteral("Name")),
              QStringLiteral("J\u00e4ger"));
}

// New lines take the line end the file already uses, LF or CRLF, and an empty file gets CRLF. A
// key goes behind the last line of its section that is not blank, and a section that is missing
// goes to the end of the file.
TEST_F(IniFileTest, NewKeysAndSectionsKeepTheFilesLineEnds) {
    struct Case {
        const char *name;
        QByteArray before;
        const char *section, *key, *value;
        QByteArray after;
    };
    // In "[A]\r\nx=1" the last line must first get its missing line end, or the new key would join
    // it as "x=1y=2". In "  Key = old " everything up to and including "=" stays and the new value
    // follows directly: its own blank makes "  Key = 2", where keeping the old blank too would
    // give two. Where a section name occurs twice, the first one is changed, and a "k=1" above the
    // first section does not count as the key k of [A].
    const std::vector<Case> cases = {
        {"key added after the last line of its section, before the blank line", kWindowsFile,
         "SMS Sensoren", "4", "777",
         QByteArray(kWindowsFile).replace("Unbekannte Zeile\r\n", "Unbekannte Zeile\r\n4=777\r\n")},
        {"key added to the last section of a file without a final line end", "[A]\r\nx=1", "a", "y",
         "2", "[A]\r\nx=1\r\ny=2\r\n"},
        {"key added to an empty section", "[A]\r\n[B]\r\n", "A", "k", "v", "[A]\r\nk=v\r\n[B]\r\n"},
        {"section appended to an LF file", "[A]\nx=1\n", "SMS Nummern", "1", "0",
         "[A]\nx=1\n[SMS Nummern]\n1=0\n"},
        {"section appended to a file without a final line end", "[A]\r\nx=1", "B", "1", "",
         "[A]\r\nx=1\r\n[B]\r\n1=\r\n"},
        {"empty file gets CRLF", "", "SMS Sensoren", "1", "0", "[SMS Sensoren]\r\n1=0\r\n"},
        {"blanks around = and the line end stay", "[A]\r\n  Key = old \r\n", "a", "KEY", " 2",
         "[A]\r\n  Key = 2\r\n"},
        {"first of two like-named sections", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "A", "k", "9",
         "[A]\r\nk=9\r\n[a]\r\nk=2\r\n"},
        {"lines before the first section are no keys", "k=1\r\n[A]\r\n", "A", "k", "2",
         "k=1\r\n[A]\r\nk=2\r\n"},
    };
    for (const auto &c : cases) {
        // Every row starts from its own bytes, as put() overwrites what the row before left at the
        // same path.
        put(c.before);
        EXPECT_TRUE(IniFile(path).write(QLatin1String(c.section), QLatin1String(c.key),
                                        QLatin1String(c.value)))
            << c.name;
        EXPECT_EQ(get(), c.after) << c.name;
    }
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsCreatedOnWrite) {
    IniFile ini(path);
    EXPECT_EQ(ini.read(QStringLiteral("SMS Sensoren"), QStringLiteral("1")), QString());
    EXPECT_EQ(ini.read(QStringLiteral("SMS Sensoren"), QStringLiteral("1"), QStringLiteral("0")),
              QStringLiteral("0"));
    // Removing a key from a missing file counts as done, because the key is not there afterwards
    // either, and it must not create an empty file on the way.
    EXPECT_TRUE(ini.removeKey(QStringLiteral("SMS Sensoren"), QStringLiteral("1")));
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(
        ini.write(QStringLiteral("SMS Sensoren"), QStringLiteral("1"), QStringLiteral(" 2")));
    // The leading blank of the value is written directly behind "=", so the reading below gets it
    // back unchanged.
    EXPECT_EQ(get(), QByteArray("[SMS Sensoren]\r\n1= 2\r\n"));
    EXPECT_EQ(ini.read(QStringLiteral("sms sensoren"), QStringLiteral("1")), QStringLiteral(" 2"));

    // A folder that does not exist cannot take the file.
    IniFile nowhere(dir.filePath(QStringLiteral("fehlt/Corvane.ini")));
    EXPECT_FALSE(nowhere.write(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
}

TEST_F(IniFileTest, RejectsWhatCouldNotBeReadBackAsWritten) {
    put(kWindowsFile);
    IniFile ini(path);
    struct Case {
        QString section, key, value;
    };
    // Written as they stand, these would change the structure of the file or come back different.
    // The first value would start a line of its own that reads as the section [Neu]; the key "a=b"
    // would give the line "a=b=1", with two places to split it; blanks before a key are not part
    // of it when read; "[x" and ";x" would begin like a section and a comment. The euro sign has
    // no Latin-1 byte.
    const std::vector<Case> cases = {
        {QStringLiteral("SMS Nummern"), QStringLiteral("1"), QStringLiteral("0171\r\n[Neu]")},
        {QStringLiteral("SMS Nummern"), QStringLiteral("1"), QStringLiteral("a\nb")},
        {QStringLiteral("SMS Nummern"), QStringLiteral("a=b"), QStringLiteral("1")},
        {QStringLiteral("SMS Nummern"), QStringLiteral(" 1"), QStringLiteral("1")},
        {QStringLiteral("SMS Nummern"), QStringLiteral(""), QStringLiteral("1")},
        {QStringLiteral("SMS Nummern"), QStringLiteral("[x"), QStringLiteral("1")},
        {QStringLiteral("SMS Nummern"), QStringLiteral(";x"), QStringLiteral("1")},
        {QStringLiteral("SMS]Nummern"), QStringLiteral("1"), QStringLiteral("1")},
        {QStringLiteral(""), QStringLiteral("1"), QStringLiteral("1")},
        {QStringLiteral("SMS Nummern"), QStringLiteral("1"), QStringLiteral("\u20ac 5")},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(ini.write(c.section, c.key, c.value))
            << c.section.toStdString() << '/' << c.key.toStdString();
    // Compared once after all rows: a single refused write that touched the file would still show
    // here.
    EXPECT_EQ(get(), kWindowsFile);
}

TEST_F(IniFileTest, ReadLimitAndRemoval) {
    // The value of 60 digits is longer than the limit of 49 used below and must come back cut to
    // 49 characters. The short "#" comes back whole under the same limit, and a read without a
    // limit gives all 60.
    put("[SMS Nummern]\r\n1=" + QByteArray(60, '7') + "\r\n2=#\r\n3=0\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.read(QStringLiteral("SMS Nummern"), QStringLiteral("1"), {}, 49),
              QString(49, QLatin1Char('7')));
    EXPECT_EQ(ini.read(QStringLiteral("SMS Nummern"), QStringLiteral("2"), {}, 49),
              QStringLiteral("#"));
    EXPECT_EQ(ini.read(QStringLiteral("SMS Nummern"), QStringLiteral("1")).size(), 60);

    EXPECT_TRUE(ini.removeKey(QStringLiteral("sms nummern"), QStringLiteral("2")));
    // A key that is not there is no failure, just as with a missing file. The comparison below
    // shows that removing key 2 took its line end along and that this call changed nothing.
    EXPECT_TRUE(ini.removeKey(QStringLiteral("sms nummern"), QStringLiteral("9")));
    EXPECT_EQ(get(), "[SMS Nummern]\r\n1=" + QByteArray(60, '7') + "\r\n3=0\r\n");
}

TEST_F(IniFileTest, RewriteKeepsTheFilePermissions) {
    put("[A]\r\nk=1\r\n");
    // Narrowed to the owner before the write, so a rewrite that gave the file default permissions
    // would show as rights for the group or others.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(IniFile(path).write(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2")));
    // Single bits are tested because QFile::permissions also reports the rights of the current
    // user as separate flags, so comparing the whole set with the two flags set above would fail.
    const auto perms = QFile::permissions(path);
    EXPECT_TRUE(perms.testFlag(QFile::ReadOwner) && perms.testFlag(QFile::WriteOwner));
    EXPECT_FALSE(perms &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

// A settings file whose read fails (a flaky disk or share: here the
// process's memory at an address never mapped, which the kernel answers
// with EIO, and a file of a FUSE file system of the test's own that answers
// every read past its first 16 KiB with EIO), at its first read or past
// its first 16 KiB, is not rewritten from what could be read: every
// write leaves it where it is, and the reason names the file and the read
// error in German. Nor is a key read from the part read before: its
// reading is no reading (the system's error and a German sentence naming
// the file), and every key gives its default, even one in that part.
TEST_F(IniFileTest, AFileThatFailsToReadIsNotRewrittenFromAPart) {
    QByteArray anfang = "[Verzeichnisse]\r\nDatenbank=/daten/site.mdb\r\n[SMS Sensoren]\r\n";
    // One long comment line fills the text up to exactly 16384 bytes: the three lines above take
    // 60, the CRLF takes 2, which leaves 16322 semicolons. The key asked for below therefore
    // stands entirely in the part that can be read, and that part ends at a line end, so nothing
    // in it looks cut off.
    anfang += QByteArray(16384 - anfang.size() - 2, ';') + "\r\n";
    ASSERT_EQ(anfang.size(), 16384);
    const struct {
        const char *wo;
        bool nachTeil;  // the first 16 KiB read
    } dateien[] = {
        {"at its first read", false},
        {"past its first 16 KiB", true},
    };
    // Each way of changing the file is tried: one key, several entries with a section the file
    // lacks, and a removal. With the second file all of them could be carried out on the first 16
    // KiB alone, and the rest of the file would be lost.
    const struct {
        const char *was;
        std::function<bool(IniFile &)> schreibe;
    } faelle[] = {
        {"write", [](IniFile &i) { return i.write("Verzeichnisse", "Datenbank", "x"); }},
        {"write entries",
         [](IniFile &i) {
             return i.write({{"Verzeichnisse", "Datenbank", "x"}, {"Optionen", "Port", "2"}});
         }},
        {"removeKey", [](IniFile &i) { return i.removeKey("Verzeichnisse", "Datenbank"); }},
    };
    for (const auto &d : dateien) {
        SCOPED_TRACE(d.wo);
        // Lives for one round of the loop and is filled only for the file that fails late, so
        // asking whether it holds a value also tells the two kinds of fault apart further down.
        std::optional<testsupport::Lesefehlerdatei> teil;
        if (d.nachTeil) {
            teil.emplace(path, anfang);
            if (!teil->bereit())
                GTEST_SKIP() << "no FUSE file system can be mounted here";
            std::cout << "[ fault    ] " << testsupport::Lesefehlerdatei::art() << std::endl;
        } else {
            ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));
        }
        for (const auto &f : faelle) {
            SCOPED_TRACE(f.was);
            IniFile ini(path);
            EXPECT_FALSE(f.schreibe(ini));
            // A rewrite that put a new file in the place of the old one would leave a regular file
            // here, so the link still standing shows that nothing was replaced.
            EXPECT_TRUE(QFileInfo(path).isSymLink());
            EXPECT_EQ(ini.fehler().fehlernummer, EIO);
            EXPECT_EQ(
                ini.fehler().meldung(),
                QStringLiteral("Die Datei \"") + path +
                    QStringLiteral("\" konnte nicht geschrieben werden (sie ist nicht lesbar: "
                                   "Ein-/Ausgabefehler). Die bisherige Datei ist unverändert."));
        }
        // The writes above have already read from the same file, so the count is taken here and
        // only the difference is credited to the one reading that follows.
        const qint64 vorher = teil ? teil->geliefert() : 0;
        const platform::IniStand stand(path);
        if (teil) {
            // Its first 16 KiB read, then the read past them refused.
            EXPECT_EQ(teil->geliefert() - vorher, anfang.size());
            EXPECT_GT(teil->verweigert(), 0);
        }
        EXPECT_FALSE(stand.ok());
        EXPECT_EQ(stand.fehlernummer(), EIO);
        EXPECT_EQ(stand.meldung(), QStringLiteral("Die Datei \"") + path +
                                       QStringLiteral("\" kann nicht gelesen werden "
                                                      "(Ein-/Ausgabefehler)."));
        EXPECT_EQ(stand.read("Verzeichnisse", "Datenbank", "vorgabe"), QStringLiteral("vorgabe"));
        EXPECT_EQ(IniFile(path).read("Verzeichnisse", "Datenbank", "vorgabe"),
                  QStringLiteral("vorgabe"));
        // Takes away the link itself, not what it points to, and frees the path for the next
        // round.
        if (!teil)
            QFile::remove(path);
    }
}

// A file read whole is one reading: its keys as IniFile reads them; a
// missing file reads as an empty one.
TEST_F(IniFileTest, AReadingOfTheWholeFile) {
    put(kWindowsFile);
    const platform::IniStand stand(path);
    ASSERT_TRUE(stand.ok());
    EXPECT_TRUE(stand.meldung().isEmpty());
    // Changed after the reading: the reading keeps what it read.
    ASSERT_TRUE(IniFile(path).write("SMS Sensoren", "1", "999"));
    // The file says 999 by now, so 12345 can only come from what the reading holds.
    EXPECT_EQ(stand.read("sms sensoren", "1"), QStringLiteral("12345"));
    EXPECT_EQ(stand.read("SMS Sensoren", "2"), QStringLiteral(" 2"));
    // The limit counts characters from the start of the value: five of "#0171 7654321" are
    // "#0171".
    EXPECT_EQ(stand.read("SMS Nummern", "2", {}, 5), QStringLiteral("#0171"));
    EXPECT_EQ(stand.read("SMS Nummern", "9", "vorgabe"), QStringLiteral("vorgabe"));
    // A missing file is told apart from an unreadable one: ok() stays true and the error number 0,
    // although both give defaults for every key.
    const platform::IniStand fehlt(dir.filePath(QStringLiteral("fehlt.ini")));
    EXPECT_TRUE(fehlt.ok());
    EXPECT_EQ(fehlt.fehlernummer(), 0);
    EXPECT_EQ(fehlt.read("Verzeichnisse", "Datenbank", "vorgabe"), QStringLiteral("vorgabe"));
}

// A write the folder refuses, and one refused for its key: each is false,
// logged with the file and the reason, and the file stays byte for byte.
TEST_F(IniFileTest, RefusedWritesAreLoggedAndLeaveTheFile) {
    put(kWindowsFile);
    IniFile ini(path);
    {
        // The capture and the read-only folder live only inside these braces; the file is compared
        // after both have ended.
        testsupport::LogCapture log("corvane.platform.settings");
        testsupport::ScopedReadOnlyFolder readOnly(dir.path());
        EXPECT_FALSE(
            ini.write(QStringLiteral("SMS Sensoren"), QStringLiteral("1"), QStringLiteral("999")));
        EXPECT_FALSE(ini.write(QStringLiteral("Neu"), QStringLiteral("k"), QStringLiteral("1")));
        EXPECT_FALSE(ini.removeKey(QStringLiteral("SMS Sensoren"), QStringLiteral("2")));
        EXPECT_FALSE(
            ini.write(QStringLiteral("SMS Sensoren"), QStringLiteral("a=b"), QStringLiteral("1")));
        // Four refused calls must give one line each. An ASSERT is needed because lines[3] is read
        // below, and the order of the calls makes that line the one for the refused key "a=b",
        // whose reason speaks of the name and not of the folder.
        ASSERT_EQ(log.lines.size(), 4) << log.lines.join('\n').toStdString();
        for (const QString &line : log.lines)
            EXPECT_TRUE(line.contains(path)) << line.toStdString();
        EXPECT_TRUE(log.lines[3].contains(QStringLiteral("name"))) << log.lines[3].toStdString();
    }
    EXPECT_EQ(get(), kWindowsFile);
}

// Several keys in one write come out byte for byte as the writes of one key
// after the other gave them (the files other installations read): spelled
// out here, and checked against those single writes.
TEST_F(IniFileTest, SeveralKeysInOneWriteGiveTheFileOfTheirSingleWrites) {
    using Entry = IniFile::Entry;
    struct Case {
        const char *name;
        QByteArray before;
        std::vector<Entry> entries;
        QByteArray after;
    };
    const QString sensoren = QStringLiteral("SMS Sensoren");
    const QString nummern = QStringLiteral("SMS Nummern");
    // Entries may jump between sections, yet the file stays grouped. In the first case the first
    // two entries create the two sections in that order, and "2=4711" then goes back to the end of
    // [SMS Sensoren] instead of opening a second section of that name. Likewise "z=3" lands in [A]
    // above the [B] added just before it. Names are matched without regard to case, so "NAME"
    // changes the line "Name=" and keeps its spelling.
    const std::vector<Case> cases = {
        {"two rows of the forwarding table into a new file",
         "",
         {{sensoren, "1", "0"}, {nummern, "1", "#"}, {sensoren, "2", "4711"}, {nummern, "2", "#"}},
         "[SMS Sensoren]\r\n1=0\r\n2=4711\r\n[SMS Nummern]\r\n1=#\r\n2=#\r\n"},
        {"rows changed and added in a Windows file: comments, unknown lines and blank lines stay",
         kWindowsFile,
         {{sensoren, "1", "7"},
          {nummern, "1", "0170111"},
          {sensoren, "4", "0"},
          {nummern, "4", "#"},
          {"sms nummern", "NAME", "J\u00e4ger"}},
         "; Weiterleitung f\xfcr Messwerte\r\n"
         "[Allgemein]\r\n"
         "Pfad=C:\\Programme\\Corvane\\\r\n"
         "\r\n"
         "[SMS Sensoren]\r\n"
         "1=7\r\n"
         "2= 2\r\n"
         "3=0\r\n"
         "Unbekannte Zeile\r\n"
         "4=0\r\n"
         "\r\n"
         "[SMS Nummern]\r\n"
         "1=0170111\r\n"
         "2=#0171 7654321   \r\n"
         "Name=J\xe4ger\r\n"
         "4=#\r\n"},
        {"an LF file without a final line end, a section added between two keys of another",
         "[A]\nx=1",
         {{"A", "y", "2"}, {"B", "k", "v"}, {"a", "z", "3"}},
         "[A]\nx=1\ny=2\nz=3\n[B]\nk=v\n"},
        {"one key twice: the last value stays",
         "[A]\r\nk=1\r\n",
         {{"a", "K", "2"}, {"A", "k", "3"}},
         "[A]\r\nk=3\r\n"},
        {"the options' seven keys into a file holding the database path",
         "[Verzeichnisse]\r\nDatenbank=/daten/site.mdb\r\n",
         {{"Startoptionen", "ClrDuplicate", "0"},
          {"Startoptionen", "Modem", "1"},
          {"Tabellenoptionen", "Rundung", "1"},
          {"Tabellenoptionen", "Zeilenfarbe", "0"},
          {"Tabellenoptionen", "Wertfarbe", "1"},
          {"Grafikoptionen", "Achsenoptimierung", "0"},
          {"Grafikoptionen", "Cursor", "0"}},
         "[Verzeichnisse]\r\nDatenbank=/daten/site.mdb\r\n"
         "[Startoptionen]\r\nClrDuplicate=0\r\nModem=1\r\n"
         "[Tabellenoptionen]\r\nRundung=1\r\nZeilenfarbe=0\r\nWertfarbe=1\r\n"
         "[Grafikoptionen]\r\nAchsenoptimierung=0\r\nCursor=0\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        put(c.before);
        IniFile ini(path);
        ASSERT_TRUE(ini.write(c.entries));
        EXPECT_EQ(get(), c.after);
        EXPECT_FALSE(ini.fehler().vorhanden());

        // Back to the starting bytes; otherwise the single writes would run on the finished result
        // and could hide a difference between the two ways.
        put(c.before);
        // A new IniFile for each entry, so nothing but the file carries over from one single write
        // to the next.
        for (const Entry &e : c.entries)
            ASSERT_TRUE(IniFile(path).write(e.section, e.key, e.value));
        EXPECT_EQ(get(), c.after) << "the single writes";
    }

    // One refused value refuses them all: the file stays as it was.
    put(kWindowsFile);
    // The refused value stands between two good ones: writing key by key would already have left
    // "1=7" in the file before reaching it, so the entries have to be checked before the file is
    // changed.
    EXPECT_FALSE(IniFile(path).write(
        {{sensoren, "1", "7"}, {nummern, "1", "0170\r\n[Neu]"}, {sensoren, "2", "8"}}));
    EXPECT_EQ(get(), kWindowsFile);
    // Nothing to write leaves a missing file missing.
    QFile::remove(path);
    EXPECT_TRUE(IniFile(path).write(std::vector<Entry>{}));
    EXPECT_FALSE(QFile::exists(path));
}

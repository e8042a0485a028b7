/*
 * Exercises the main window from start to shutdown: opening the database, reading settings,
 * placing the window, closing, and the services it offers to other code. A typical test builds a
 * WindowFixture with its own program folder, then a MainWindow, calls Form_Load with the options
 * from in(), and checks the messages collected in f.ui, the globals such as Programm and
 * MainFlags, and the stored settings. Screen data has to be injected before Form_Load, because the
 * placement is worked out there. Failures of the system are produced by wrappers around open() and
 * open64(), by unreadable files and by disturbed writes. The database connection, the settings and
 * the send queue outlive a single window, so several tests close or empty them by hand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSplitter>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <optional>

#include <dlfcn.h>
#include <fcntl.h>

#include "WindowFixture.h"
#include "gsm/SmsQueue.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/NavTree.h"
#include "mainwindow/Splash.h"
#include "mainwindow/ToolRegistry.h"
#include "mainwindow/ViewFlags.h"
#include "platform/ProgramLock.h"
#include "sitedb/Meldungen.h"
#include "testsupport/Artifacts.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/Lesefehlerdatei.h"
#include "testsupport/Schreibprobe.h"
#include "testsupport/Systemursachen.h"
#include "views/engine/TableEngine.h"

using namespace mainwindow;

namespace {

// Points the start at the fixture's folder, with "corvane" as program name and the given command
// line. A test that needs another program name or the flag of an unclean end changes the returned
// copy before Form_Load.
StartOptions in(const WindowFixture &f, const QStringList &args = {}) {
    StartOptions o;
    o.programFolder = f.folder();
    o.exeName = QStringLiteral("corvane");
    o.arguments = args;
    return o;
}

// The files (their path begins with it) every opening of which the system
// refuses, and the error number it refuses them with (0: none).
char g_verweigerterPfad[4096];
// Doubles as the switch for the path buffer: the path is read only after a number other than 0 was
// seen here. The release store and the acquire load make the path written before it visible to
// whatever thread calls open().
std::atomic<int> g_verweigertMit{0};

// While it lives, every call of open() for the files of `pfad` is refused
// with `nummer`, whoever calls it (Qt, SQLite).
struct OeffnenVerweigert {
    // Only one of these may live at a time: path and number are global, and the destructor sets
    // the number to 0 instead of bringing back an earlier one.
    OeffnenVerweigert(const QString &pfad, int nummer) {
        // The wrappers compare raw bytes, so the path is encoded the way Qt encodes it for the
        // system.
        const QByteArray p = QFile::encodeName(pfad);
        // At most 4095 bytes are copied. The last byte of the global buffer is zero from the
        // program's start and is never written, so the string stays terminated even for a path
        // that is cut off.
        std::strncpy(g_verweigerterPfad, p.constData(), sizeof g_verweigerterPfad - 1);
        // Stored last, so that no caller sees the number together with an unfinished path.
        g_verweigertMit.store(nummer, std::memory_order_release);
    }
    // The path may stay in the buffer, since the number 0 alone lets all calls through again.
    ~OeffnenVerweigert() { g_verweigertMit.store(0, std::memory_order_release); }
};

using Oeffnen = int (*)(const char *, int, ...);

// The system's open() or open64() `echt`, the files of g_verweigerterPfad
// refused.
int oeffne(Oeffnen echt, const char *pfad, int flags, va_list rest) {
    // Stays 0 when the caller passed no mode; the system ignores the argument then.
    mode_t modus = 0;
    // A third argument exists only when a file may be created, and reading one that was not passed
    // is undefined. O_TMPFILE consists of several bits, one of them shared with O_DIRECTORY, so
    // all of them are compared; a plain test for any bit would take the opening of a directory for
    // a creation.
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE)
        modus = va_arg(rest, mode_t);
    // Compares only the beginning, so refusing ".../corvane.mdb" also refuses
    // ".../corvane.mdb-journal", which SQLite opens beside the database. The number is tested
    // first, which keeps the buffer unread while nothing is refused, and a null path goes on to
    // the system.
    if (const int nummer = g_verweigertMit.load(std::memory_order_acquire);
        nummer != 0 && pfad &&
        std::strncmp(pfad, g_verweigerterPfad, std::strlen(g_verweigerterPfad)) == 0) {
        // Fails the way the system call does, with -1 and the cause in errno, so callers take
        // their usual error path.
        errno = nummer;
        return -1;
    }
    return echt(pfad, flags, modus);
}

}  // namespace

// The system's open() is wrapped here for the whole test program (these
// definitions come before the C library's).
extern "C" int open(const char *pfad, int flags, ...) {
    // RTLD_NEXT finds the next definition after this one; a plain lookup by name could find this
    // wrapper again and recurse without end. The static keeps the address after the first call.
    static const auto echt = reinterpret_cast<Oeffnen>(::dlsym(RTLD_NEXT, "open"));
    va_list rest;
    va_start(rest, flags);
    const int fd = oeffne(echt, pfad, flags, rest);
    va_end(rest);
    return fd;
}

// A symbol of its own, used by code built for large files. Without this second wrapper such
// callers would get past the refusal.
extern "C" int open64(const char *pfad, int flags, ...) {
    static const auto echt = reinterpret_cast<Oeffnen>(::dlsym(RTLD_NEXT, "open64"));
    va_list rest;
    va_start(rest, flags);
    const int fd = oeffne(echt, pfad, flags, rest);
    va_end(rest);
    return fd;
}

TEST(MainWindowStart, OpensOnTheProgramFoldersDatabase) {
    WindowFixture f;
    MainWindow w;
    // A fixed screen keeps the test independent of the display it runs on.
    w.setScreenInfo({QSize(1024, 768), 24});
    ASSERT_TRUE(w.Form_Load(in(f)));

    // The program path ends in a slash, while the folder from the fixture does not.
    EXPECT_EQ(Programm.sAppPath, f.folder() + "/");
    EXPECT_EQ(Programm.sDBPath, f.folder() + "/Datenbank/corvane.mdb");
    EXPECT_EQ(w.windowTitle(), "Corvane 1.0000");
    EXPECT_EQ(w.version().sBuild, "Build 000");
    EXPECT_EQ(w.version().sVersion, "1.0");
    EXPECT_EQ(w.splash()->Label3->text(), "Build 000");
    // By the end of Form_Load the splash window must be hidden again, though its label keeps the
    // build text.
    EXPECT_FALSE(w.splash()->isVisible());
    for (const char *sub : {"Upload", "Kartex", "Backup"})
        EXPECT_TRUE(QFileInfo(f.app.filePath(sub)).isDir()) << sub;
    EXPECT_TRUE(w.Timer1().isActive());
    EXPECT_EQ(w.Timer1().interval(), 1100);
    EXPECT_TRUE(MainFlags.bFirstTick);
    EXPECT_FALSE(MainFlags.bNeueDaten);
    EXPECT_EQ(w.iExplorerViewType, 2);
    // A start without trouble asks and tells the user nothing; if it did, the texts appear in the
    // failure output.
    EXPECT_TRUE(f.ui.calls.empty()) << f.ui.messageTexts().join("\n").toStdString();
    EXPECT_EQ(mainServices(), &w);
    EXPECT_EQ(platform::GetSetting("Corvane", "Folders", "Corvane"), f.folder());
    EXPECT_EQ(platform::GetSetting("Corvane", "Folders", "Konsfak"), f.folder() + "/Konsfak");

    // The window is shown only for the pictures, since Form_Load does not depend on it being
    // visible. An empty result from saving fails the test.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(testsupport::saveWidgetPng(&w, "mainwindow-start").isEmpty());
    EXPECT_FALSE(testsupport::saveWidgetPng(w.splash(), "mainwindow-splash").isEmpty());
    w.close();
}

// Both locales give day, month and year in two digits each and a 24-hour time. Only the separator
// follows the locale, so even the American one, which writes the month first, yields dd/MM/yy.
TEST(MainWindowStart, DateFormatsFollowTheDefaultLocale) {
    const struct {
        QLocale locale;
        const char *date, *dateTime;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "dd/MM/yy", "dd/MM/yy HH:mm"},
        {QLocale(QLocale::German, QLocale::Germany), "dd.MM.yy", "dd.MM.yy HH:mm"},
    };
    // A QLocale made without arguments is a copy of the current default, kept here to put it back
    // after the loop.
    const QLocale before;
    for (const auto &c : cases) {
        // The default must be set before the window starts, as the formats are checked right after
        // Form_Load.
        QLocale::setDefault(c.locale);
        WindowFixture f;
        MainWindow w;
        ASSERT_TRUE(w.Form_Load(in(f)));
        EXPECT_EQ(Programm.sDateFormat, c.date);
        EXPECT_EQ(Programm.sDateTimeFormat, c.dateTime);
    }
    QLocale::setDefault(before);
}

TEST(MainWindowStart, SplashIsTheStartUpWindow) {
    Splash s;
    EXPECT_EQ(s.size(), QSize(520, 317));
    EXPECT_EQ(s.Label3->pos(), QPoint(330, 212));
    EXPECT_EQ(s.Picture1->geometry(), QRect(0, 0, 520, 317));
    EXPECT_TRUE(s.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Half the space left over on either side: (1040 - 520) / 2 = 260 and (717 - 317) / 2 = 200.
    s.centreOn(QRect(0, 0, 1040, 717));
    EXPECT_EQ(s.pos(), QPoint(260, 200));
}

TEST(MainWindowStart, MissingDatabaseEndsTheProgramWithMessage9) {
    // The argument false leaves the fixture without a database file.
    WindowFixture f(false);
    MainWindow w;
    EXPECT_FALSE(w.Form_Load(in(f)));

    const QString path = f.folder() + "/Datenbank/corvane.mdb";
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_EQ(f.ui.messages()[0].text, Meldung_Bauen(9, path).text);
    EXPECT_TRUE(f.ui.messages()[0].text.contains(path));
    EXPECT_FALSE(w.Timer1().isActive());
    // SQLite by default creates a file that is missing when it opens it. The failed start must not
    // leave such an empty database behind, or the next start would find a file there.
    EXPECT_FALSE(QFileInfo::exists(path));
    // The shutdown ran: the placement was saved.
    EXPECT_EQ(f.setting("MainState"), "0");
}

// A database file that is there but that the system will not open, every
// call refused (a read error that lasts, a full disk, no rights, too many
// open files): the start names the file and the cause and ends, not with
// message 9, which would send the user to correct the path of a file that
// is there.
TEST(MainWindowStart, ADatabaseTheSystemWillNotOpenEndsTheProgramWithItsCause) {
    for (const int nummer : testsupport::kOpenVerweigerungen) {
        const testsupport::Systemursache &u = testsupport::systemursache(nummer);
        SCOPED_TRACE(u.name);
        // A new folder and new message list for each error number, so that the count of one
        // message below holds for this cause alone.
        WindowFixture f;
        const QString path = f.folder() + "/Datenbank/corvane.mdb";
        MainWindow w;
        {
            // The refusal covers Form_Load only. The window is built before it, and the checks and
            // the clean-up after it open files normally again.
            const OeffnenVerweigert verweigert(path, nummer);
            EXPECT_FALSE(w.Form_Load(in(f)));
        }
        ASSERT_EQ(f.ui.messages().size(), 1u) << f.ui.messageTexts().join("|").toStdString();
        EXPECT_TRUE(testsupport::istOeffnungsmeldung(f.ui.messages()[0].text, path, u));
        EXPECT_FALSE(w.Timer1().isActive());
        EXPECT_FALSE(dbMain().isOpen());
        // The refused start must leave the file in its place.
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
}

// A settings file the system reads in part only, or not at all (a failing
// disk, a share gone: its reads refused with EIO past its first 16 KiB, by
// a FUSE file system of the test's own, or at the first, the process's
// memory at an address never mapped), whose unread part names a site
// database of its own: the start ends with one message naming the file and
// the cause in German; neither that database nor the program folder's own
// is opened, and the window's stored placement stays. The same for the
// file of the interface settings (profile ZEB: <program>.ini).
TEST(MainWindowStart, ASettingsFileThatCannotBeReadWholeEndsTheStart) {
    // The loop stops adding once 16344 bytes are reached. By then a line such as "1600=6311" with
    // its line end takes 11 bytes, so the text has at most 16354 bytes: it stays below 16 KiB and
    // ends with a whole line.
    QByteArray anfang = "[Startoptionen]\r\nModem=0\r\n[SMS Sensoren]\r\n";
    for (int i = 1; anfang.size() < 16384 - 40; ++i)
        anfang += QByteArray::number(i) + "=" + QByteArray::number(4711 + i) + "\r\n";
    const struct {
        const char *was;
        bool nachTeil;  // the first 16 KiB read
        const char *profil;
        const char *datei;
    } faelle[] = {
        {"Corvane.ini, past its first 16 KiB", true, "", "Corvane.ini"},
        {"Corvane.ini, at its first read", false, "", "Corvane.ini"},
        {"the interface file of the profile ZEB, past its first 16 KiB", true, "ZEB",
         "corvane_zeb.ini"},
    };
    for (const auto &fall : faelle) {
        SCOPED_TRACE(fall.was);
        WindowFixture f(true, QString::fromLatin1(fall.profil));
        // A known value to find again at the end; a shutdown that saved the placement would
        // overwrite it.
        platform::SaveSetting("Corvane", "Settings", "MainState", "2");
        const QString datei = f.app.filePath(QString::fromLatin1(fall.datei));
        // In the profile's case Corvane.ini itself is readable and names the other database, so
        // the interface file alone must stop the start.
        if (QString::fromLatin1(fall.datei) != QLatin1String("Corvane.ini"))
            f.app.writeFile("Corvane.ini", "[Verzeichnisse]\r\nDatenbank=" +
                                               QFile::encodeName(f.app.filePath("site.mdb")) +
                                               "\r\n");
        // A real copy that could be opened, so that a closed database below comes from the
        // unreadable settings and not from a missing file.
        ASSERT_TRUE(
            QFile::copy(f.app.filePath("Datenbank/corvane.mdb"), f.app.filePath("site.mdb")));
        // Declared after the fixture and before the window, so it is destroyed after the window
        // and before the program folder it lies in.
        std::optional<testsupport::Lesefehlerdatei> teil;
        if (fall.nachTeil) {
            teil.emplace(datei, anfang);
            // Skipping returns from the whole test, so the cases after this one are not run
            // either.
            if (!teil->bereit())
                GTEST_SKIP() << "no FUSE file system can be mounted here";
        } else {
            // The link opens like an ordinary file and fails only when read, which separates this
            // case from a refused opening.
            ASSERT_TRUE(QFile::link("/proc/self/mem", datei));
        }
        MainWindow w;
        StartOptions o = in(f);
        // The interface file is named after the program, hence corvane_zeb.ini in the third case;
        // the other cases fail in Corvane.ini, whatever the program's name.
        o.exeName = QStringLiteral("corvane_zeb");
        EXPECT_FALSE(w.Form_Load(o));
        ASSERT_EQ(f.ui.messages().size(), 1u) << f.ui.messageTexts().join("|").toStdString();
        const testsupport::UiCall m = f.ui.messages()[0];
        EXPECT_EQ(m.text, QStringLiteral("Corvane kann seine Einstellungen nicht lesen und wird "
                                         "beendet.\r\n\r\nDie Datei \"") +
                              QDir::toNativeSeparators(datei) +
                              QStringLiteral("\" kann nicht gelesen werden (Ein-/Ausgabefehler)."
                                             "\r\n\r\nPrüfen Sie den Datenträger oder die "
                                             "Freigabe der Datei und starten Sie Corvane dann "
                                             "erneut."));
        EXPECT_EQ(m.title, QStringLiteral("Corvane Zugriffsfehler"));
        EXPECT_FALSE(dbMain().isOpen());
        EXPECT_FALSE(w.Timer1().isActive());
        // Called by hand, since the stored state must survive a shutdown after a start that never
        // read the settings.
        w.Form_Unload();
        EXPECT_EQ(f.setting("MainState"), "2");
        // Removes the link itself, not what it points to.
        if (!teil)
            QFile::remove(datei);
    }
}

// The program lock tells how the run before ended. After a crash (its lock
// left behind) the start reads every page of the database and refuses a
// damaged one with message 9; after a clean end it reads only what it needs
// and the same file opens.
TEST(MainWindowStart, AfterAnUncleanEndTheDatabaseIsCheckedPageByPage) {
    // The same damaged file is used both times and only the lock differs, so the lock alone must
    // decide whether the start succeeds.
    for (bool absturz : {false, true}) {
        SCOPED_TRACE(absturz);
        WindowFixture f;
        const QString path = f.app.filePath("Datenbank/corvane.mdb");
        {
            // A connection of its own name, apart from the program's. The braces end the lives of
            // db and q before removeDatabase() below, which Qt requires, as a connection still in
            // use must not be removed.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fuellen");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // One transaction for all rows; otherwise SQLite would commit 2000 times, writing to
            // disk at each one.
            ASSERT_TRUE(q.exec("BEGIN"));
            for (int i = 0; i < 2000; ++i)
                ASSERT_TRUE(q.exec(QString("INSERT INTO SensorMW (Sensor_ID, Datum, DC1E) VALUES "
                                           "(%1, '2024-03-01 06:15:00', %2)")
                                       .arg(i % 9)
                                       .arg(i)));
            ASSERT_TRUE(q.exec("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase("fuellen");
        ASSERT_TRUE(FixtureDb::damageTable(path, "SensorMW"));
        if (absturz) {
            // A short-lived process supplies a process number that was real and no longer runs.
            // The number has to be read before waitForFinished(), because QProcess gives 0 once
            // the process has ended.
            QProcess p;
            p.start("true", {});
            ASSERT_TRUE(p.waitForStarted());
            const qint64 toterProzess = p.processId();
            ASSERT_TRUE(p.waitForFinished());
            // The lock as a crashed run leaves it: process number, program name and this machine's
            // name, one to a line.
            QFile lock(platform::ProgramLock::lockFileName(f.folder(), "corvane"));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write(QByteArray::number(toterProzess) + "\ncorvane\n" +
                       QSysInfo::machineHostName().toUtf8() + "\n");
        }
        // Taken before the start, as leftBehind() is asked only after tryLock() has dealt with the
        // old file. Its answer reaches the window through the start options.
        platform::ProgramLock running(f.folder(), "corvane");
        ASSERT_TRUE(running.tryLock());
        StartOptions o = in(f);
        o.unsauberBeendet = running.leftBehind();

        MainWindow w;
        EXPECT_EQ(w.Form_Load(o), !absturz);
        if (absturz) {
            ASSERT_EQ(f.ui.messages().size(), 1u);
            EXPECT_EQ(f.ui.messages()[0].text, Meldung_Bauen(9, path).text);
        } else {
            EXPECT_TRUE(f.ui.calls.empty()) << f.ui.messageTexts().join("\n").toStdString();
            // Only a start that succeeded is shut down here.
            w.Form_Unload();
        }
    }
}

// A wrong option does not end the start: the window tells of it and goes on with the database from
// Corvane.ini. The command line still holds the path as given, without its quotes.
TEST(MainWindowStart, DbOptionNamingNoFileShowsMessage24AndKeepsTheFilesDatabase) {
    WindowFixture f;
    f.app.writeFile(
        "Corvane.ini",
        ("[Verzeichnisse]\r\nDatenbank=" + f.folder() + "/Datenbank/corvane.mdb\r\n").toUtf8());
    MainWindow w;
    ASSERT_TRUE(w.Form_Load(in(f, {"/DB=\"/nowhere/site.mdb\""})));
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_EQ(f.ui.messages()[0].text, Meldung_Bauen(24, "/nowhere/site.mdb").text);
    EXPECT_EQ(Programm.sDBPath, f.folder() + "/Datenbank/corvane.mdb");
    EXPECT_EQ(w.commandLine().db, "/nowhere/site.mdb");
}

TEST(MainWindowStart, UnwritableBackupShowsTheAccessMessageOnce) {
    WindowFixture f;
    // No folder can be made where a file of that name exists, so the start cannot create Backup.
    f.app.writeFile("Backup", "a file where the folder belongs");
    const QByteArray log(50001, 'r');
    f.app.writeFile("SMS Receive.txt", log);
    f.app.writeFile("SMS Send.txt", log);
    MainWindow w;
    ASSERT_TRUE(w.Form_Load(in(f)));
    // One message in all, although two logs lie in the folder as well; both must keep their
    // content byte for byte.
    ASSERT_EQ(f.ui.messages().size(), 1u);
    EXPECT_EQ(f.ui.messages()[0].title, "Corvane Zugriffsfehler");
    EXPECT_EQ(f.ui.messages()[0].style, 16);
    EXPECT_TRUE(f.ui.messages()[0].text.contains(f.folder() + "/Backup"));
    EXPECT_EQ(f.app.readFile("SMS Receive.txt"), log);
    EXPECT_EQ(f.app.readFile("SMS Send.txt"), log);
}

TEST(MainWindowStart, SettingsReachTheWindowsVariables) {
    WindowFixture f;
    // The blanks after the equals signs are intended: " 2" and " 3" must still be read as numbers.
    f.app.writeFile("Corvane.ini", "[Schnittstelle]\r\nModemtyp= 2\r\nCom= 3\r\n"
                                   "[Tabellenoptionen]\r\nRundung=1\r\n");
    MainWindow w;
    // /MODEM=1 sets only the command line's own flag, and the modem type stays at the 2 from the
    // file.
    ASSERT_TRUE(w.Form_Load(in(f, {"/MODEM=1", "/OBJECT=\"Nord\""})));
    EXPECT_EQ(w.iModemTyp, 2);
    EXPECT_EQ(w.iComPort, 3);
    EXPECT_TRUE(iniSettings().bOptRunden);
    EXPECT_TRUE(w.engine().optionen().bOptRunden);
    // The file has no entry for this one, so true is what a missing entry yields.
    EXPECT_TRUE(iniSettings().bStartClrDuplicate);
    EXPECT_TRUE(w.commandLine().modem1);
    EXPECT_EQ(w.commandLine().object, "Nord");
}

// Placement on an injected screen, and what the shutdown stores.
TEST(MainWindowPlacement, FirstStartUsesTheDefaultSize) {
    // The default shrinks with the screen: 1000 x 700 and 795 x 550 leave a margin, and on 640 x
    // 480 the window takes the whole screen.
    const struct {
        QSize screen;
        QRect rect;
    } cases[] = {{QSize(1024, 768), QRect(0, 0, 1000, 700)},
                 {QSize(800, 600), QRect(0, 0, 795, 550)},
                 {QSize(640, 480), QRect(0, 0, 640, 480)}};
    for (const auto &c : cases) {
        WindowFixture f;
        MainWindow w;
        w.setScreenInfo({c.screen, 24});
        ASSERT_TRUE(w.Form_Load(in(f)));
        EXPECT_EQ(w.normalGeometry(), c.rect);
        EXPECT_FALSE(w.isMaximized());
    }
}

TEST(MainWindowPlacement, FirstStartGivesTheTreeTheWidthOfItsNames) {
    WindowFixture f;
    {
        // The long name is written before the start, so that the tree already contains it when the
        // window works out its first width. The connection has its own name and is removed once db
        // and q are gone.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bereich");
        db.setDatabaseName(f.app.filePath("Datenbank/corvane.mdb"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("INSERT INTO Eigentuemer (Name) VALUES "
                           "('Stadtwerke Nordhausen-Süd Fernwärme')"));
    }
    QSqlDatabase::removeDatabase("bereich");
    {
        MainWindow w;
        w.setScreenInfo({QSize(1024, 768), 24});
        ASSERT_TRUE(w.Form_Load(in(f)));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const int namen = w.TreeView1()->namesWidth();
        // 2000 twips are about 133 pixels. The long name must need more than that, otherwise a
        // narrow tree would pass the checks that follow.
        EXPECT_GT(namen, platform::twipsToPixels(2000));
        EXPECT_GE(w.TreeView1()->width(), namen);
        EXPECT_EQ(w.lSplitterPos(), platform::pixelsToTwips(namen));
        EXPECT_FALSE(testsupport::saveWidgetPng(&w, "mainwindow-first-start").isEmpty());
        w.close();
    }
    // From then on the stored position counts.
    platform::SaveSetting("Corvane", "Settings", "MainSplitter", "2500");
    MainWindow again;
    again.setScreenInfo({QSize(1024, 768), 24});
    ASSERT_TRUE(again.Form_Load(in(f)));
    EXPECT_EQ(again.lSplitterPos(), 2500);
}

TEST(MainWindowPlacement, NormalCloseStoresAndTheNextStartRestores) {
    WindowFixture f;
    {
        MainWindow w;
        w.setScreenInfo({QSize(1024, 768), 24});
        ASSERT_TRUE(w.Form_Load(in(f)));
        // The settings hold twips, 15 to a pixel: 20 becomes 300, 30 becomes 450, 700 becomes
        // 10500 and 500 becomes 7500.
        w.setGeometry(20, 30, 700, 500);
        w.close();
    }
    EXPECT_EQ(f.setting("MainLeft"), "300");
    EXPECT_EQ(f.setting("MainTop"), "450");
    EXPECT_EQ(f.setting("MainWidth"), "10500");
    EXPECT_EQ(f.setting("MainHeight"), "7500");
    EXPECT_EQ(f.setting("MainState"), "0");
    // The connection is global and outlives the window, so it is closed before the second start
    // opens it anew.
    DB_Schliessen();

    MainWindow again;
    again.setScreenInfo({QSize(1024, 768), 24});
    ASSERT_TRUE(again.Form_Load(in(f)));
    EXPECT_EQ(again.normalGeometry(), QRect(20, 30, 700, 500));
}

// Closing on a disk that refuses any one system call of the store's write:
// the placement is the old one or the whole new one, never part of each, and
// a store left as it was is told as unchanged.
TEST(MainWindowPlacement, CloseOnAFailingDiskKeepsThePlacementWhole) {
    WindowFixture f;
    const QString store = platform::userSettingsFile("Corvane");
    // The order matters: the old and the new values below are matched to these keys by position.
    const char *const keys[] = {"MainLeft", "MainTop", "MainWidth", "MainHeight", "MainSplitter",
                                "MainState"};
    // The old values differ from the new ones in the window's position, size and state, so a file
    // mixing both would show.
    const QStringList alt = {"1", "2", "3", "4", "5", "2"};
    std::unique_ptr<MainWindow> w;
    QByteArray vorher;
    // Brings about the same starting point before every attempt. The old values are stored only
    // after Form_Load, so nothing the start does can alter them; then the file's bytes are kept
    // for comparison and the messages cleared, so that later ones come from the shutdown.
    const auto oeffnen = [&] {
        w = std::make_unique<MainWindow>();
        w->setScreenInfo({QSize(1024, 768), 24});
        ASSERT_TRUE(w->Form_Load(in(f)));
        w->setGeometry(20, 30, 700, 500);
        std::vector<platform::Einstellung> werte;
        for (int i = 0; i < 6; ++i)
            werte.push_back({"Corvane", "Settings", keys[i], alt[i]});
        ASSERT_TRUE(platform::SaveSettings(werte));
        vorher = testsupport::dateiInhalt(store);
        f.ui.clear();
    };
    oeffnen();
    // 20, 30, 700 x 500 px at 15 twips a pixel, the splitter, normal state.
    const QStringList neu = {"300", "450", "10500", "7500", QString::number(w->lSplitterPos()),
                             "0"};
    const auto gespeichert = [&] {
        QStringList l;
        for (const char *k : keys)
            l << f.setting(k);
        return l;
    };
    // One undisturbed shutdown first, whose file serves as the pattern for a complete write.
    w->Form_Unload();
    ASSERT_EQ(gespeichert(), neu);
    const QByteArray nachher = testsupport::dateiInhalt(store);

    int fehlgeschlagen = 0;
    // Takes three steps for each disturbed call: prepare, shut down, check. A shutdown counts as
    // successful when it shows no message.
    testsupport::jedenAufrufStoeren({
        [&] { oeffnen(); },
        [&] {
            w->Form_Unload();
            return f.ui.messages().empty();
        },
        [&](bool ok, int, int) {
            const QByteArray disk = testsupport::dateiInhalt(store);
            // Compares whole files, so a half-written or emptied store fails as surely as a mixed
            // placement.
            EXPECT_TRUE(disk == vorher || disk == nachher) << disk.toStdString();
            const QStringList texte = f.ui.messageTexts();
            EXPECT_EQ(texte.size(), ok ? 0 : 1);
            // A failure can also come after the new file has taken the old one's place. The
            // sentence must therefore appear exactly when the old bytes are still there, and not
            // merely whenever something failed.
            for (const QString &t : texte)
                EXPECT_EQ(t.contains("Die bisherige Datei ist unverändert."), disk == vorher)
                    << t.toStdString();
            fehlgeschlagen += ok ? 0 : 1;
        },
    });
    // Without at least one failed write the loop would have shown nothing about failing disks.
    EXPECT_GT(fehlgeschlagen, 0);
    w.reset();
}

// A maximised window ignores the stored rectangle: it starts with the default of 1000 x 700 as its
// normal size, not the stored 700 x 500. Closing it must not write that default over the stored
// values, so they remain for a later normal start.
TEST(MainWindowPlacement, MaximisedCloseKeepsThePlacementAndTheSplitterComesBack) {
    WindowFixture f;
    platform::SaveSetting("Corvane", "Settings", "MainLeft", "300");
    platform::SaveSetting("Corvane", "Settings", "MainTop", "450");
    platform::SaveSetting("Corvane", "Settings", "MainWidth", "10500");
    platform::SaveSetting("Corvane", "Settings", "MainHeight", "7500");
    platform::SaveSetting("Corvane", "Settings", "MainState", "2");
    platform::SaveSetting("Corvane", "Settings", "MainSplitter", "3600");
    {
        MainWindow w;
        w.setScreenInfo({QSize(1024, 768), 24});
        ASSERT_TRUE(w.Form_Load(in(f)));
        EXPECT_TRUE(w.windowState().testFlag(Qt::WindowMaximized));
        EXPECT_EQ(w.normalGeometry(), QRect(0, 0, 1000, 700));
        EXPECT_EQ(w.lSplitterPos(), 3600) << "read in the maximised state as well";
        w.close();
    }
    EXPECT_EQ(f.setting("MainLeft"), "300");
    EXPECT_EQ(f.setting("MainHeight"), "7500");
    EXPECT_EQ(f.setting("MainState"), "2");
    EXPECT_EQ(f.setting("MainSplitter"), "3600");
}

// The first close only closes the preview and is refused, with the window visible, the timer
// running and nothing stored. The second one shuts the program down.
TEST(MainWindowClose, OpenPreviewClosesFirst) {
    WindowFixture f;
    MainWindow w;
    w.setPrintPreview(&f.print);
    ASSERT_TRUE(w.Form_Load(in(f)));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Set after the start, as if the user had opened a preview in the meantime.
    f.print.previewVisible = true;

    EXPECT_FALSE(w.close());
    EXPECT_TRUE(f.print.called("closePreview()"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Timer1().isActive());
    EXPECT_TRUE(f.setting("MainState").isEmpty()) << "no shutdown yet";

    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.Timer1().isActive());
    EXPECT_EQ(f.setting("MainState"), "0");
}

// A change of the send queue whose file could not be written (the disk
// refused the write's first call) is written when the program ends, so the
// next start finds the queue as this run left it.
TEST(MainWindowClose, TheSendQueuesFileThatCouldNotBeWrittenIsWrittenAtTheEnd) {
    WindowFixture f;
    MainWindow w;
    ASSERT_TRUE(w.Form_Load(in(f)));
    // Refuses the first system call of the next write with a full disk.
    platform::schreibpruefung::stoere(1, ENOSPC);
    // Succeeds although the file cannot be written, because the message is already in the queue in
    // memory.
    ASSERT_TRUE(GSM_SendSMS(QStringLiteral("4930,Nr=1")));
    // Lifts the disturbance, so the write at the shutdown can succeed.
    platform::schreibpruefung::stoere(0, 0);
    ASSERT_FALSE(GSM_SendQueueInFile());
    ASSERT_FALSE(QFile::exists(GSM_SendQueueFile()));

    w.Form_Unload();
    EXPECT_TRUE(GSM_SendQueueInFile());
    EXPECT_EQ(testsupport::dateiInhalt(GSM_SendQueueFile()), QByteArray("4930,Nr=1\r\n"));
    // The queue belongs to the process, not to the window, so it is emptied here for the tests
    // that follow. Slot 1 is removed again and again until the count is 0.
    GSM_LoadQueues();
    while (GSM_SendQueueCount() > 0)
        GSM_RemoveSendSlot(1);
}

TEST(MainWindowServices, ColoursFollowTheScreenDepth) {
    MainWindow w;
    // The limit lies between 8 and 9 bits: up to 8 the answer is 0, above it 9999. Neither a
    // fixture nor Form_Load is needed, as only the injected depth counts.
    const struct {
        int depth;
        int colours;
    } cases[] = {{32, 9999}, {24, 9999}, {16, 9999}, {9, 9999}, {8, 0}, {4, 0}};
    for (const auto &c : cases) {
        w.setScreenInfo({QSize(1024, 768), c.depth});
        EXPECT_EQ(w.Get_MaxColors(&w), c.colours) << c.depth;
    }
}

TEST(MainWindowServices, TimerAndCaptionThroughTheServices) {
    MainWindow w;
    // Calls go through the interface, as other code makes them, and the effects are checked on the
    // window itself.
    MainServices &s = w;
    s.setTimerInterval(280);
    s.setTimerEnabled(true);
    EXPECT_EQ(w.Timer1().interval(), 280);
    EXPECT_TRUE(w.Timer1().isActive());
    s.setTimerEnabled(false);
    EXPECT_FALSE(w.Timer1().isActive());
    s.setCaption("Corvane 1.0000 - Nord");
    EXPECT_EQ(w.windowTitle(), "Corvane 1.0000 - Nord");
    EXPECT_EQ(s.window(), &w);
    EXPECT_EQ(s.programRevision(), 0);
}

namespace {

// The sensor programming dialog as the window opens it: a new one over the
// window, shown modally where the test's timer finds it.
struct Programmierdialog {
    // Values are copied while the dialog is open, because it is gone by the time they are checked.
    // An empty title means that no dialog was found.
    QString titel;
    QWidget *eltern = nullptr;
    QRect rahmen;
    QSize groesse, mindestens;
};

Programmierdialog oeffneProgrammierdialog(MainWindow &w) {
    Programmierdialog d;
    // Queued before the dialog is opened, because Sensor_programmieren() returns only once the
    // dialog is closed. The timer fires inside the dialog's own event loop, reads it and rejects
    // it, which lets the call below return.
    QTimer::singleShot(0, &w, [&d] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        d.titel = dlg->windowTitle();
        d.eltern = dlg->parentWidget();
        d.rahmen = dlg->frameGeometry();
        d.groesse = dlg->size();
        d.mindestens = dlg->minimumSizeHint();
        dlg->reject();
    });
    w.Sensor_programmieren();
    return d;
}

}  // namespace

TEST(MainWindowServices, ProgrammingDialogIsCentredOverTheWindow) {
    WindowFixture f;
    MainWindow w;
    ASSERT_TRUE(w.Form_Load(in(f)));
    // Stopped so that no tick of the program runs while the dialog's event loop is turning.
    w.Timer1().stop();
    const QRect schirm = w.screen()->availableGeometry();
    // Nearly fills the screen, so the dialog has room around the window's centre and need not be
    // shifted to stay visible.
    w.setGeometry(schirm.x() + 20, schirm.y() + 20, schirm.width() - 40, schirm.height() - 60);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const Programmierdialog d = oeffneProgrammierdialog(w);
    EXPECT_EQ(d.titel, QStringLiteral("Sensor programmieren"));
    EXPECT_EQ(d.eltern, &w);
    EXPECT_FALSE(MainFlags.bIsPgmDlg) << "closed with the dialog";
    // The dialog's frame centred on the window's frame.
    const QRect m = w.frameGeometry();
    // One pixel of tolerance, as halving an odd difference has to round.
    EXPECT_NEAR(d.rahmen.x() + d.rahmen.width() / 2.0, m.x() + m.width() / 2.0, 1);
    EXPECT_NEAR(d.rahmen.y() + d.rahmen.height() / 2.0, m.y() + m.height() / 2.0, 1);
    w.close();
}

// The dialog is centred with the size its layout gives it and kept inside
// the screen, even over a window that reaches past its edge.
TEST(MainWindowServices, ProgrammingDialogIsPlacedWhenLaidOutAndStaysOnTheScreen) {
    WindowFixture f;
    MainWindow w;
    ASSERT_TRUE(w.Form_Load(in(f)));
    w.Timer1().stop();
    const QRect schirm = w.screen()->availableGeometry();
    // The second window begins at the middle of the screen, so it reaches past the edge on screens
    // narrower than 1600 or lower than 1200 pixels.
    const struct {
        const char *fall;
        QRect fenster;
    } faelle[] = {
        {"centred", {schirm.x() + 10, schirm.y() + 10, 700, 560}},
        {"window past the lower right", {schirm.x() + schirm.width() / 2,
                                         schirm.y() + schirm.height() / 2, 800, 600}},
    };
    for (const auto &fall : faelle) {
        SCOPED_TRACE(fall.fall);
        w.setGeometry(fall.fenster);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const Programmierdialog d = oeffneProgrammierdialog(w);
        ASSERT_FALSE(d.titel.isEmpty()) << "no dialog shown";
        // A dialog placed before its layout was done could be smaller than its contents need.
        EXPECT_GE(d.groesse.width(), d.mindestens.width());
        EXPECT_GE(d.groesse.height(), d.mindestens.height());
        const QRect gesehen = d.rahmen;
        EXPECT_TRUE(schirm.contains(gesehen))
            << gesehen.x() << "," << gesehen.y() << " " << gesehen.width() << "x" << gesehen.height();
        // The centres are compared only when the window's frame lies wholly on the screen.
        // Otherwise keeping the dialog inside the screen may move it off the window's centre, and
        // only the check above applies.
        if (QRect(w.frameGeometry()).intersected(schirm) == w.frameGeometry()) {
            const QPoint mitte = w.frameGeometry().center();
            EXPECT_NEAR(gesehen.center().x(), mitte.x(), 4);
            EXPECT_NEAR(gesehen.center().y(), mitte.y(), 4);
        }
    }
    w.close();
}

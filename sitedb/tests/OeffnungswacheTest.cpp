// The watch of SQLite's openings beside another hook of SQLite's open():
// one put in front of it the usual way (keeping what it found there and
// passing each call on to it) is called at every opening and calls the
// watch in turn, neither of them twice; once it has taken itself out (by
// putting back what it found) the watch no longer calls it. The watch
// sees the system's refusals all along.
#include <gtest/gtest.h>

#include <QSqlDatabase>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>

#include <fcntl.h>

#include "sitedb/Datenbank.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/SqliteStoerung.h"

namespace {

// Another library's hook of SQLite's open().
struct FremderHaken {
    using Oeffnen = int (*)(const char *, int, int);
    static inline Oeffnen gefunden = nullptr;
    static inline std::atomic<int> aufrufe{0};
    static inline std::atomic<bool> imKreis{false};
    static inline thread_local int tiefe = 0;

    static int oeffne(const char *name, int flags, int modus) {
        if (tiefe > 0) {
            // Called again from within its own call: the calls go round in
            // a circle (the system's open() ends it here).
            imKreis = true;
            return ::open(name, flags, modus);
        }
        ++tiefe;
        ++aufrufe;
        const int fd = gefunden(name, flags, modus);
        const int e = errno;
        --tiefe;
        errno = e;
        return fd;
    }
    static sqlite3_vfs *unix() { return sqlite3_vfs_find("unix"); }
    static bool einsetzen() {
        gefunden = reinterpret_cast<Oeffnen>(unix()->xGetSystemCall(unix(), "open"));
        return gefunden &&
               unix()->xSetSystemCall(unix(), "open",
                                      reinterpret_cast<sqlite3_syscall_ptr>(&oeffne)) == SQLITE_OK;
    }
    static void herausnehmen() {
        unix()->xSetSystemCall(unix(), "open", reinterpret_cast<sqlite3_syscall_ptr>(gefunden));
    }
};

}  // namespace

TEST(Oeffnungswache, EinHakenDavorWirdEinmalGerufenUndNachDemHerausnehmenNichtMehr) {
    // dbMain is open: the watch is in place.
    FixtureDb db;
    ASSERT_TRUE(db.ok());
    const QString pfad = db.path();
    testsupport::SqliteStoerung schicht(pfad);
    ASSERT_TRUE(schicht.bereit());
    // A connection of its own to the database whose first opening of a file
    // for writing the system refuses (too many open files): SQLite opens
    // the file read-only, and the connection is refused for the cause the
    // watch saw, naming the file.
    const auto oeffne = [&] {
        schicht.verweigereOpenAb(1, EMFILE, testsupport::SqliteStoerung::Aufrufe::ZumSchreiben);
        DbFehler f;
        {
            QSqlDatabase c =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wache"));
            c.setDatabaseName(pfad);
            EXPECT_FALSE(DB_VerbindungOeffnen(c, f));
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("wache"));
        EXPECT_EQ(schicht.gescheitert(), 1);
        schicht.aufheben();
        EXPECT_EQ(f.art, DbFehlerart::ZuVieleDateien) << f.meldung().toStdString();
        EXPECT_EQ(f.systemFehler, EMFILE);
        EXPECT_EQ(f.datei, schicht.verweigert());
    };
    {
        SCOPED_TRACE("no hook in front");
        oeffne();
    }

    ASSERT_TRUE(FremderHaken::einsetzen());
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(testing::Message() << "the hook in front, opening " << i);
        const int vorher = FremderHaken::aufrufe;
        oeffne();
        EXPECT_GT(FremderHaken::aufrufe, vorher);
        EXPECT_FALSE(FremderHaken::imKreis);
    }

    FremderHaken::herausnehmen();
    const int danach = FremderHaken::aufrufe;
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(testing::Message() << "the hook taken out, opening " << i);
        oeffne();
        EXPECT_EQ(FremderHaken::aufrufe, danach);
        EXPECT_FALSE(FremderHaken::imKreis);
    }
}

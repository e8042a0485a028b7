// The test layer below SQLite used from several threads at once, as the
// table's reader and its count use it: each thread is told the system error
// of its own refused opening, whatever another thread opens or is refused
// meanwhile, and the reads of all threads are counted, none lost.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cerrno>
#include <future>
#include <thread>
#include <vector>

#include "testsupport/SqliteStoerung.h"

namespace {

// A file opened through SQLite's default file layer (the test layer while
// it lives), as SQLite opens a database.
class LayerDatei {
public:
    explicit LayerDatei(const QString &pfad)
        : m_vfs(sqlite3_vfs_find(nullptr)),
          m_name(sqlite3_create_filename(QFile::encodeName(pfad).constData(), "", "", 0, nullptr)),
          m_speicher(size_t(m_vfs->szOsFile)) {
        int aus = 0;
        m_rc =
            m_vfs->xOpen(m_vfs, m_name, datei(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_DB, &aus);
    }
    ~LayerDatei() {
        if (datei()->pMethods)
            datei()->pMethods->xClose(datei());
        sqlite3_free_filename(m_name);
    }
    int rc() const { return m_rc; }
    int lies(sqlite3_int64 wo) {
        char c = 0;
        return datei()->pMethods->xRead(datei(), &c, 1, wo);
    }
    // The system error SQLite is told of, asked on the calling thread.
    int letzterFehler() {
        errno = 0;
        return m_vfs->xGetLastError(m_vfs, 0, nullptr);
    }

private:
    sqlite3_file *datei() { return reinterpret_cast<sqlite3_file *>(m_speicher.data()); }

    sqlite3_vfs *m_vfs;
    sqlite3_filename m_name;
    std::vector<char> m_speicher;
    int m_rc = SQLITE_ERROR;
};

struct Datenbankdatei {
    QTemporaryDir ordner;
    QString pfad = ordner.filePath(QStringLiteral("corvane.mdb"));
    Datenbankdatei() {
        QFile f(pfad);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(QByteArray(4096, 'x')), 4096);
    }
};

}  // namespace

// One thread's opening is refused with EMFILE; then another's with ENFILE,
// before either has asked why: each learns its own.
TEST(SqliteStoerung, JederFadenErfaehrtDieUrsacheSeinerVerweigertenOeffnung) {
    Datenbankdatei db;
    testsupport::SqliteStoerung schicht(db.pfad);
    ASSERT_TRUE(schicht.bereit());

    schicht.stoereOeffnenAb(1, EMFILE);
    LayerDatei meine(db.pfad);
    ASSERT_EQ(meine.rc(), SQLITE_CANTOPEN);

    std::promise<void> andereVerweigert;
    std::promise<void> meineGefragt;
    int andererFehler = -1;
    std::thread anderer([&] {
        schicht.stoereOeffnenAb(1, ENFILE);
        LayerDatei seine(db.pfad);
        EXPECT_EQ(seine.rc(), SQLITE_CANTOPEN);
        andereVerweigert.set_value();
        meineGefragt.get_future().wait();
        andererFehler = seine.letzterFehler();
    });
    andereVerweigert.get_future().wait();
    EXPECT_EQ(meine.letzterFehler(), EMFILE);
    meineGefragt.set_value();
    anderer.join();
    EXPECT_EQ(andererFehler, ENFILE);
    schicht.aufheben();
}

// Four threads read at once; the reads of all of them are counted, and of
// the reads from the 1000th on only that one fails.
TEST(SqliteStoerung, DieLesevorgaengeAllerFaedenWerdenGezaehlt) {
    Datenbankdatei db;
    testsupport::SqliteStoerung schicht(db.pfad);
    ASSERT_TRUE(schicht.bereit());
    constexpr int kFaeden = 4;
    constexpr int kJeFaden = 20000;
    schicht.stoereLesenAb(1000, true);
    std::vector<std::thread> faeden;
    std::atomic<int> fehlschlaege{0};
    for (int i = 0; i < kFaeden; ++i)
        faeden.emplace_back([&] {
            LayerDatei d(db.pfad);
            ASSERT_EQ(d.rc(), SQLITE_OK);
            for (int n = 0; n < kJeFaden; ++n)
                if (d.lies(n % 4096) != SQLITE_OK)
                    ++fehlschlaege;
        });
    for (std::thread &t : faeden)
        t.join();
    EXPECT_EQ(schicht.lesevorgaenge(), kFaeden * kJeFaden);
    EXPECT_EQ(schicht.gescheitert(), 1);
    EXPECT_EQ(fehlschlaege, 1);
    schicht.aufheben();
}

#pragma once
// Counts SQLite's own waits for a lock: the sleeps of its busy timeout
// between two tries. A file-system layer (VFS) of SQLite's in front of the
// default one for the life of the object passes everything through and
// counts the sleeps. Connections opened while it lives use it (a
// SqliteStoerung made later passes its sleeps on to it); one opened before
// keeps the layer it was opened with.
//
// A connection whose own handler waits for a lock (the table's reader,
// views/engine/Nachleser.h) sleeps elsewhere: in a test of the window, a
// sleep counted is a wait of the window thread, or of work the window
// thread waits for.
//
//   const testsupport::Schlafzaehler schlaf;
//   ... the connections opened ...
//   const int vorher = schlaf.schlaefe();
//   engine.apply(liste);
//   EXPECT_EQ(schlaf.schlaefe(), vorher) << "the window waited for a lock";
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>

namespace testsupport {

class Schlafzaehler {
public:
    Schlafzaehler() {
        sqlite3_initialize();
        s_unten = sqlite3_vfs_find(nullptr);
        m_vfs = *s_unten;
        m_vfs.zName = "schlafzaehler";
        m_vfs.pNext = nullptr;
        m_vfs.xSleep = [](sqlite3_vfs *, int mikrosekunden) {
            ++s_schlaefe;
            return s_unten->xSleep(s_unten, mikrosekunden);
        };
        EXPECT_EQ(sqlite3_vfs_register(&m_vfs, 1), SQLITE_OK);
    }
    ~Schlafzaehler() { sqlite3_vfs_unregister(&m_vfs); }
    Schlafzaehler(const Schlafzaehler &) = delete;
    Schlafzaehler &operator=(const Schlafzaehler &) = delete;

    // Sleeps so far, of every thread.
    int schlaefe() const { return s_schlaefe; }

private:
    static inline sqlite3_vfs *s_unten = nullptr;
    static inline std::atomic<int> s_schlaefe{0};
    sqlite3_vfs m_vfs{};
};

}  // namespace testsupport

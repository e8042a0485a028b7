#pragma once
// Another program on a site database: a process of its own (forked from the
// test) with one SQLite connection to the file, which runs the statements
// the test sends it, one at a time, and answers each. Its locks are those
// of another process, as another office's are: a transaction it begins
// holds its lock until the test ends it. (A process of its own is needed
// where the test's process serves a network share, testsupport/
// Netzfreigabe.h: the share's closing of a file would drop a connection's
// locks in the test's own process.)
//
//   testsupport::AnderesProgramm b(pfad);
//   ASSERT_TRUE(b.bereit());
//   ASSERT_TRUE(b.fuehreAus("BEGIN IMMEDIATE"));   // holds the write lock
//   ...
//   EXPECT_EQ(b.wert("SELECT count(*) FROM Eigentuemer"), "2");
#include <QString>

#include <optional>

#include <sys/types.h>

namespace testsupport {

class AnderesProgramm {
public:
    // Opens `pfad` (a path or, with `uri`, a file URI) in the child,
    // waiting `warteMs` for a lock another connection holds.
    explicit AnderesProgramm(const QString &pfad, int warteMs = 5000, bool uri = false);
    // Ends the child (its connection closed) and waits for it.
    ~AnderesProgramm();
    AnderesProgramm(const AnderesProgramm &) = delete;
    AnderesProgramm &operator=(const AnderesProgramm &) = delete;

    // Whether the child runs with its connection open.
    bool bereit() const { return m_bereit; }
    // Runs `sql` in the child: the first value of its first row as text
    // (empty when it has none), nothing when the statement failed.
    std::optional<QString> fuehreAus(const QString &sql);
    // The same as text to compare: a failure gives "<Fehler: SQLite's text>".
    QString wert(const QString &sql);
    // SQLite's text of the last statement that failed there.
    QString letzterFehler() const { return m_fehler; }
    // Ends the child; whether it ended by itself with its connection closed.
    bool ende();

private:
    void kind(const QString &pfad, int warteMs, bool uri);

    int m_zumKind[2] = {-1, -1};
    int m_vomKind[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_bereit = false;
    QString m_fehler;
};

}  // namespace testsupport

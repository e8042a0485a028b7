#pragma once
// Counts the statements a connection runs while the object lives (SQLite's
// statement trace, through Anweisungsspur): for tests and benchmarks that
// pin how many round trips a piece of work makes, e.g. that a fill reads
// each level in one query however many areas there are. Statements run by
// triggers are not counted.
//
//   testsupport::Anweisungszaehler z(db.db());
//   w.TreeView1_Build();
//   EXPECT_EQ(z.anzahl(), 6);
#include <QSqlDatabase>
#include <QStringList>

#include "testsupport/Anweisungsspur.h"

namespace testsupport {

class Anweisungszaehler {
public:
    explicit Anweisungszaehler(QSqlDatabase db) : m_nummer(m_spur.beobachte(db)) {}
    Anweisungszaehler(const Anweisungszaehler &) = delete;
    Anweisungszaehler &operator=(const Anweisungszaehler &) = delete;

    // False when the connection is no SQLite connection.
    bool bereit() const { return m_nummer >= 0; }
    // Statements run since the start or the last leeren().
    int anzahl() const { return int(m_spur.anweisungenAuf(m_nummer).size()); }
    // Their texts in the order they ran.
    QStringList texte() const { return m_spur.texte(m_nummer); }
    void leeren() { m_spur.leeren(); }

private:
    Anweisungsspur m_spur;
    int m_nummer;
};

}  // namespace testsupport
